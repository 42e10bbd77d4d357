/*
 * Keeps each memory block behind a small handle record, so a block can be replaced while the
 * handle stays the same. Blocks come from malloc or calloc and records from new, and each must be
 * released by its own counterpart.
 */
#include "Mac/MacMFC/WinApi/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace qv {

namespace {

// A block that is never null, so that a handle of size 0 still has an address.
void* AllocateBlock(std::size_t nBytes, bool bZero)
{
    // malloc(0) may return null, which the callers would take for running out of memory. The
    // handle still records the requested size of 0.
    const std::size_t nAllocated = std::max<std::size_t>(nBytes, 1);
    return bZero ? std::calloc(nAllocated, 1) : std::malloc(nAllocated);
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, std::size_t nBytes)
{
    void* pData = AllocateBlock(nBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (pData == nullptr)
        return nullptr;
    auto* hMem = new (std::nothrow) GlobalMemoryBlock{pData, nBytes};
    // The block has no owner yet when the record cannot be made, so it is released here.
    if (hMem == nullptr)
        std::free(pData);
    return hMem;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, std::size_t nBytes, UINT uFlags)
{
    if (hMem == nullptr)
        return nullptr;
    if (nBytes == hMem->nSize)
        return hMem;

    void* pData = AllocateBlock(nBytes, false);
    if (pData == nullptr)
        return nullptr;
    // Growing from 10 to 16 bytes keeps 10 and, with GMEM_ZEROINIT, clears 6; shrinking to 4 keeps
    // 4.
    const std::size_t nKept = std::min(nBytes, hMem->nSize);
    std::memcpy(pData, hMem->pData, nKept);
    if ((uFlags & GMEM_ZEROINIT) != 0 && nBytes > nKept)
        std::memset(static_cast<char*>(pData) + nKept, 0, nBytes - nKept);
    std::free(hMem->pData);
    // An address obtained from GlobalLock before a change of size is dead from here on and must be
    // fetched again.
    hMem->pData = pData;
    hMem->nSize = nBytes;
    return hMem;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (hMem != nullptr) {
        std::free(hMem->pData);
        delete hMem;
    }
    return nullptr;
}

DWORD GlobalSize(HGLOBAL hMem)
{
    return hMem != nullptr ? DWORD(hMem->nSize) : 0;
}

void* GlobalLock(HGLOBAL hMem)
{
    return hMem != nullptr ? hMem->pData : nullptr;
}

BOOL CopyRect(RECT* lprcDst, const RECT* lprcSrc)
{
    if (lprcDst == nullptr || lprcSrc == nullptr)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

} // namespace qv
