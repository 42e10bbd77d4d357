// Doubly linked lists whose nodes come from blocks with a free list: the
// CList template, the pointer lists CPtrList and CObList built on it, and the
// CTypedPtrList wrapper that gives a pointer list its element type.
//
// A position (POSITION) is a node's address. Positions belong to the caller:
// a null position reads as no element, and reading or removing from an empty
// list gives an empty value instead of failing.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Collections/Plex.h"

#include <new>

namespace qv {

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };
    static_assert(alignof(CNode) <= alignof(CPlex), "nodes are placed right after a block's link");

public:
    explicit CList(int nBlockSize = kDefaultBlockSize) : m_nBlockSize(ValidBlockSize(nBlockSize)) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    POSITION GetHeadPosition() const { return m_pNodeHead; }
    POSITION GetTailPosition() const { return m_pNodeTail; }
    TYPE& GetHead() { return m_pNodeHead ? m_pNodeHead->data : ScratchElement<TYPE>(); }
    TYPE& GetTail() { return m_pNodeTail ? m_pNodeTail->data : ScratchElement<TYPE>(); }

    // The element at the position; the position moves to the next (previous)
    // node, null after the last (first) one.
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* node = static_cast<CNode*>(rPosition);
        if (!node)
            return ScratchElement<TYPE>();
        rPosition = node->pNext;
        return node->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* node = static_cast<CNode*>(rPosition);
        if (!node)
            return ScratchElement<TYPE>();
        rPosition = node->pPrev;
        return node->data;
    }
    TYPE& GetAt(POSITION position)
    {
        CNode* node = static_cast<CNode*>(position);
        return node ? node->data : ScratchElement<TYPE>();
    }
    void SetAt(POSITION position, ARG_TYPE newElement)
    {
        if (CNode* node = static_cast<CNode*>(position))
            node->data = newElement;
    }

    // A new node after the tail holding the element; returns its position.
    POSITION AddTail(ARG_TYPE newElement)
    {
        CNode* node = NewNode(m_pNodeTail, nullptr);
        node->data = newElement;
        if (m_pNodeTail)
            m_pNodeTail->pNext = node;
        else
            m_pNodeHead = node;
        m_pNodeTail = node;
        return node;
    }

    // The first node after startAfter (from the head when it is null) whose
    // element equals searchValue; null when there is none.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* node = startAfter ? static_cast<CNode*>(startAfter)->pNext : m_pNodeHead;
        for (; node; node = node->pNext) {
            if (node->data == searchValue)
                return node;
        }
        return nullptr;
    }

    void RemoveAt(POSITION position)
    {
        CNode* node = static_cast<CNode*>(position);
        if (!node)
            return;
        if (node == m_pNodeHead)
            m_pNodeHead = node->pNext;
        else
            node->pPrev->pNext = node->pNext;
        if (node == m_pNodeTail)
            m_pNodeTail = node->pPrev;
        else
            node->pNext->pPrev = node->pPrev;
        FreeNode(node);
    }

    TYPE RemoveHead()
    {
        CNode* node = m_pNodeHead;
        if (!node)
            return TYPE{};
        TYPE data = node->data;
        m_pNodeHead = node->pNext;
        if (m_pNodeHead)
            m_pNodeHead->pPrev = nullptr;
        else
            m_pNodeTail = nullptr;
        FreeNode(node);
        return data;
    }

    TYPE RemoveTail()
    {
        CNode* node = m_pNodeTail;
        if (!node)
            return TYPE{};
        TYPE data = node->data;
        m_pNodeTail = node->pPrev;
        if (m_pNodeTail)
            m_pNodeTail->pNext = nullptr;
        else
            m_pNodeHead = nullptr;
        FreeNode(node);
        return data;
    }

    // Empties the list and frees every block.
    void RemoveAll()
    {
        for (CNode* node = m_pNodeHead; node; node = node->pNext)
            node->data.~TYPE();
        m_nCount = 0;
        m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
        if (m_pBlocks)
            m_pBlocks->FreeDataChain();
        m_pBlocks = nullptr;
    }

protected:
    CNode* NewNode(CNode* pPrev, CNode* pNext)
    {
        CNode* node = TakeFreeNode(m_pNodeFree, m_pBlocks, m_nBlockSize);
        node->pPrev = pPrev;
        node->pNext = pNext;
        ::new (static_cast<void*>(&node->data)) TYPE{};
        ++m_nCount;
        return node;
    }

    // Returns the node to the free list; the last node out clears the list,
    // which frees its blocks.
    void FreeNode(CNode* node)
    {
        node->data.~TYPE();
        node->pNext = m_pNodeFree;
        m_pNodeFree = node;
        if (--m_nCount == 0)
            RemoveAll();
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    CNode* m_pNodeFree = nullptr;
    CPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
};

// A list of untyped pointers.
class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int nBlockSize = kDefaultBlockSize) : CList(nBlockSize) {}
    ~CPtrList() override;
};

// A list of objects of the class library; it can be created by name.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int nBlockSize = kDefaultBlockSize) : CList(nBlockSize) {}
    ~CObList() override;

    // Storing: the count, then every element from head to tail as an object
    // reference. Loading: the count, then that many references appended at the
    // tail; the list is not emptied first, and the objects read belong to the
    // caller.
    void Serialize(CArchive& ar) override;
};

// A CPtrList or CObList whose elements are read and written as TYPE, a pointer type.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(int nBlockSize = kDefaultBlockSize) : BASE_CLASS(nBlockSize) {}

    TYPE GetHead() { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE GetNext(POSITION& rPosition) { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetAt(POSITION position) { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION position, TYPE newElement) { BASE_CLASS::SetAt(position, newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const { return BASE_CLASS::Find(searchValue, startAfter); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
};

} // namespace qv
