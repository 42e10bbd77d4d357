// The block allocator behind the list and map nodes, and the stand-in element
// that the collections hand out for a position or index that holds nothing.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

// One heap block: a link to the next block of its chain (newest first),
// followed by room for the elements. Blocks are never freed one by one; a
// chain is freed as a whole.
struct CPlex {
    CPlex* pNext;

    void* data() { return this + 1; }

    // Allocates a block for nMax elements of cbElement bytes and links it at the
    // head of the chain.
    static CPlex* Create(CPlex*& pHead, UINT_PTR nMax, UINT_PTR cbElement);
    // Frees this block and every block after it.
    void FreeDataChain();
};

// Takes a node from a free list of nodes linked through their pNext field.
// When the list is empty, a new block of nBlockSize nodes is made and its
// nodes go onto the list so that the block's first node is taken first.
template <class NODE>
NODE* TakeFreeNode(NODE*& pFreeList, CPlex*& pBlocks, int nBlockSize)
{
    if (!pFreeList) {
        NODE* nodes = static_cast<NODE*>(CPlex::Create(pBlocks, UINT_PTR(nBlockSize), sizeof(NODE))->data());
        for (int i = nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = pFreeList;
            pFreeList = &nodes[i];
        }
    }
    NODE* node = pFreeList;
    pFreeList = node->pNext;
    return node;
}

// The element a collection returns for a position or an index that reaches no
// element: a value-initialised TYPE of the calling thread, reset on every call,
// so a careless read gets an empty value and a careless write is lost.
template <class TYPE>
TYPE& ScratchElement()
{
    thread_local TYPE scratch{};
    scratch = TYPE{};
    return scratch;
}

// Block size of list and map nodes when none (or no positive one) is given.
inline constexpr int kDefaultBlockSize = 10;

inline int ValidBlockSize(int nBlockSize)
{
    return nBlockSize > 0 ? nBlockSize : kDefaultBlockSize;
}

} // namespace qv
