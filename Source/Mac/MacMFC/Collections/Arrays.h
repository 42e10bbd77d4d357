// Growable arrays: the CArray template and the arrays of untyped pointers
// (CPtrArray) and of strings (CStringArray) built on it.
//
// Slots beyond the size hold nothing; a slot is zero-filled and constructed
// when the size grows over it and destroyed when the size shrinks below it.
// An index outside 0..size-1 reaches element 0 (an empty stand-in when the
// array is empty), and changes at a negative index do nothing.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/Collections/Plex.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace qv {

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray() override { SetSize(0); }

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    int GetUpperBound() const { return m_nSize - 1; }
    TYPE* GetData() { return m_pData; }
    const TYPE* GetData() const { return m_pData; }

    TYPE& ElementAt(INT_PTR nIndex)
    {
        if (nIndex >= 0 && nIndex < m_nSize)
            return m_pData[nIndex];
        return m_nSize > 0 ? m_pData[0] : ScratchElement<TYPE>();
    }
    const TYPE& GetAt(INT_PTR nIndex) const { return const_cast<CArray*>(this)->ElementAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex >= 0 && nIndex < m_nSize)
            m_pData[nIndex] = newElement;
    }

    // Changes the size, keeping the elements below the new size. A grow-by of 0
    // or more replaces the growth step (0: an eighth of the size, from 4 to 1024
    // elements); -1 keeps it. Size 0 frees the storage.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nGrowBy >= 0)
            m_nGrowBy = int(nGrowBy);
        const int newSize = int(std::max<INT_PTR>(nNewSize, 0));

        if (newSize == 0) {
            std::destroy(m_pData, m_pData + m_nSize);
            ::operator delete(m_pData);
            m_pData = nullptr;
            m_nSize = m_nMaxSize = 0;
            return;
        }
        if (!m_pData) {
            m_pData = static_cast<TYPE*>(::operator new(sizeof(TYPE) * size_t(newSize)));
            m_nMaxSize = newSize;
            ConstructElements(0, newSize);
        } else if (newSize <= m_nMaxSize) {
            if (newSize > m_nSize)
                ConstructElements(m_nSize, newSize);
            else
                std::destroy(m_pData + newSize, m_pData + m_nSize);
        } else {
            const int growBy = m_nGrowBy > 0 ? m_nGrowBy : std::clamp(m_nSize / 8, 4, 1024);
            const int newMax = std::max(newSize, m_nMaxSize + growBy);
            TYPE* newData = static_cast<TYPE*>(::operator new(sizeof(TYPE) * size_t(newMax)));
            std::uninitialized_move(m_pData, m_pData + m_nSize, newData);
            std::destroy(m_pData, m_pData + m_nSize);
            ::operator delete(m_pData);
            m_pData = newData;
            m_nMaxSize = newMax;
            ConstructElements(m_nSize, newSize);
        }
        m_nSize = newSize;
    }

    void RemoveAll() { SetSize(0); }

    // Only the element count is archived; loading resizes the array to it.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nSize));
            return;
        }
        const DWORD_PTR nCount = ar.ReadCount();
        if (nCount > DWORD_PTR(INT_MAX))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        SetSize(INT_PTR(nCount), -1);
    }

    // Appends the element; returns its index.
    INT_PTR Add(ARG_TYPE newElement)
    {
        const int index = m_nSize;
        SetAtGrow(index, newElement);
        return index;
    }

    // Stores the element, first growing the array to hold the index.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            return;
        if (nIndex < m_nSize) {
            m_pData[nIndex] = newElement;
            return;
        }
        const TYPE element(newElement); // the argument may refer into the array
        SetSize(nIndex + 1, -1);
        m_pData[nIndex] = element;
    }

    // Stores nCount copies of the element from nIndex on: within the array the
    // later elements move up; beyond its end the gap is filled with empty elements.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
            return;
        const TYPE element(newElement); // the argument may refer into the array
        if (nIndex < m_nSize) {
            const int oldSize = m_nSize;
            SetSize(m_nSize + nCount, -1);
            std::move_backward(m_pData + nIndex, m_pData + oldSize, m_pData + oldSize + nCount);
        } else {
            SetSize(nIndex + nCount, -1);
        }
        std::fill(m_pData + nIndex, m_pData + nIndex + nCount, element);
    }

    // Removes nCount elements from nIndex on (as many as there are); the later
    // elements move down.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nIndex >= m_nSize || nCount <= 0)
            return;
        const int count = int(std::min<INT_PTR>(nCount, m_nSize - nIndex));
        std::move(m_pData + nIndex + count, m_pData + m_nSize, m_pData + nIndex);
        SetSize(m_nSize - count, -1);
    }

protected:
    // New slots are zero-filled before they are constructed, so that records
    // whose constructors leave fields alone start from zero.
    void ConstructElements(int nFrom, int nTo)
    {
        std::memset(static_cast<void*>(m_pData + nFrom), 0, sizeof(TYPE) * size_t(nTo - nFrom));
        for (int i = nFrom; i < nTo; ++i)
            ::new (static_cast<void*>(m_pData + i)) TYPE();
    }

    TYPE* m_pData = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;
};

// An array of untyped pointers; new slots hold null.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray() = default;
    ~CPtrArray() override;
};

// An array of strings; new slots hold the empty string. It can be created by name.
class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;
    ~CStringArray() override;

    // Stores and loads nothing, not even the count.
    void Serialize(CArchive& ar) override;
};

} // namespace qv
