// Movable-memory handles and the small memory and rectangle functions of the
// Win32 interface.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstddef>
#include <cstring>

namespace qv {

// A movable-memory handle points to this record, which owns its block.
struct GlobalMemoryBlock {
    void* pData;
    std::size_t nSize;
};
using HGLOBAL = GlobalMemoryBlock*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;

// A new handle with a block of nBytes, cleared with GMEM_ZEROINIT; null when
// memory runs out.
HGLOBAL GlobalAlloc(UINT uFlags, std::size_t nBytes);
// Gives the handle a block of nBytes holding the old block's bytes as far as
// both reach; with GMEM_ZEROINIT a grown tail is cleared. Returns the same
// handle; null, leaving the handle as it was, when memory runs out.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, std::size_t nBytes, UINT uFlags);
// Frees the block and the handle; null.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The size of the block; 0 for a null handle.
DWORD GlobalSize(HGLOBAL hMem);
// The address of the block. Blocks never move, so there is no lock count and
// nothing to unlock.
void* GlobalLock(HGLOBAL hMem);

inline void CopyMemory(void* pDestination, const void* pSource, std::size_t nLength)
{
    std::memcpy(pDestination, pSource, nLength);
}

inline void ZeroMemory(void* pDestination, std::size_t nLength)
{
    std::memset(pDestination, 0, nLength);
}

// Copies the four edges; FALSE when either rectangle is missing.
BOOL CopyRect(RECT* lprcDst, const RECT* lprcSrc);

} // namespace qv
