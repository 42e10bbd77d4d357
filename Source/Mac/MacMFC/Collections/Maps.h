// Hash maps whose associations come from blocks with a free list: the CMap
// template and the map from pointer to pointer, CMapPtrToPtr, built on it.
//
// A key goes to bucket (key >> 4, truncated to 32 bits) modulo the number of
// buckets; a new association is linked at the head of its bucket.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Collections/Plex.h"

#include <new>
#include <type_traits>

namespace qv {

inline constexpr UINT kDefaultHashTableSize = 17;

template <class ARG_KEY>
UINT HashKey(ARG_KEY key)
{
    if constexpr (std::is_pointer_v<std::remove_cvref_t<ARG_KEY>>)
        return UINT(reinterpret_cast<UINT_PTR>(key) >> 4);
    else
        return UINT(UINT_PTR(key) >> 4);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext;
        KEY key;
        VALUE value;
    };
    static_assert(alignof(CAssoc) <= alignof(CPlex), "associations are placed right after a block's link");

public:
    explicit CMap(int nBlockSize = kDefaultBlockSize) : m_nBlockSize(ValidBlockSize(nBlockSize)) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Replaces the bucket table: with bAllocNow a zeroed table of nHashSize
    // buckets (17 for 0) is made at once, otherwise on first insertion. The
    // associations already present are moved into the new buckets.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE)
    {
        CAssoc** oldTable = m_pHashTable;
        const UINT oldSize = m_nHashTableSize;
        m_pHashTable = nullptr;
        m_nHashTableSize = nHashSize ? nHashSize : kDefaultHashTableSize;
        if (bAllocNow || m_nCount > 0)
            AllocHashTable();
        if (oldTable) {
            for (UINT bucket = 0; bucket < oldSize; ++bucket) {
                for (CAssoc* assoc = oldTable[bucket]; assoc;) {
                    CAssoc* next = assoc->pNext;
                    LinkAssoc(assoc);
                    assoc = next;
                }
            }
            delete[] oldTable;
        }
    }

    // The value stored under the key, created empty when the key is not present.
    VALUE& operator[](ARG_KEY key)
    {
        if (CAssoc* assoc = FindAssoc(key))
            return assoc->value;
        if (!m_pHashTable)
            AllocHashTable();
        CAssoc* assoc = NewAssoc(key);
        LinkAssoc(assoc);
        return assoc->value;
    }

    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* assoc = FindAssoc(key);
        if (!assoc)
            return FALSE;
        rValue = assoc->value;
        return TRUE;
    }

    // Frees the bucket table and every block.
    void RemoveAll()
    {
        if (m_pHashTable) {
            for (UINT bucket = 0; bucket < m_nHashTableSize; ++bucket) {
                for (CAssoc* assoc = m_pHashTable[bucket]; assoc; assoc = assoc->pNext) {
                    assoc->key.~KEY();
                    assoc->value.~VALUE();
                }
            }
            delete[] m_pHashTable;
            m_pHashTable = nullptr;
        }
        m_nCount = 0;
        m_pFreeList = nullptr;
        if (m_pBlocks)
            m_pBlocks->FreeDataChain();
        m_pBlocks = nullptr;
    }

protected:
    UINT BucketOf(ARG_KEY key) const { return HashKey<ARG_KEY>(key) % m_nHashTableSize; }

    CAssoc* FindAssoc(ARG_KEY key) const
    {
        if (!m_pHashTable)
            return nullptr;
        for (CAssoc* assoc = m_pHashTable[BucketOf(key)]; assoc; assoc = assoc->pNext) {
            if (assoc->key == key)
                return assoc;
        }
        return nullptr;
    }

    void AllocHashTable() { m_pHashTable = new CAssoc*[m_nHashTableSize](); }

    void LinkAssoc(CAssoc* assoc)
    {
        CAssoc*& head = m_pHashTable[BucketOf(assoc->key)];
        assoc->pNext = head;
        head = assoc;
    }

    CAssoc* NewAssoc(ARG_KEY key)
    {
        CAssoc* assoc = TakeFreeNode(m_pFreeList, m_pBlocks, m_nBlockSize);
        ::new (static_cast<void*>(&assoc->key)) KEY(key);
        ::new (static_cast<void*>(&assoc->value)) VALUE();
        ++m_nCount;
        return assoc;
    }

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = kDefaultHashTableSize;
    int m_nCount = 0;
    CAssoc* m_pFreeList = nullptr;
    CPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
};

// A map from untyped pointers to untyped pointers; keys are compared by address.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int nBlockSize = kDefaultBlockSize) : CMap(nBlockSize) {}
    ~CMapPtrToPtr() override;
};

} // namespace qv
