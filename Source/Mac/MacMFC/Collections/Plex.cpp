/*
 * Allocates raw blocks onto a chain and frees whole chains; callers construct and destroy the
 * elements.
 */
#include "Mac/MacMFC/Collections/Plex.h"

#include <new>

namespace qv {

static_assert(sizeof(CPlex) == 8, "a block's header is one link");

CPlex* CPlex::Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement)
{
    CPlex* block = static_cast<CPlex*>(::operator new(sizeof(CPlex) + nMax * cbElement));
    block->pNext = pHead;
    pHead = block;
    return block;
}

void CPlex::FreeDataChain()
{
    CPlex* block = this;
    while (block) {
        // The link lies inside the block, so it is read before the delete.
        CPlex* next = block->pNext;
        ::operator delete(block);
        block = next;
    }
}

} // namespace qv
