// SmallIntVector<N>: a vector of ints that holds up to N of them inside
// itself and goes to the heap only beyond. Every object of a score keeps a
// few stored ids and every chunk a few drawn-item indices; opening a large
// score made an allocation for each of those few, which cost more than
// reading them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace qv {

template <std::size_t N>
class SmallIntVector {
    static_assert(N >= 2, "room for at least a pointer's worth of ints");

public:
    SmallIntVector() = default;
    SmallIntVector(std::initializer_list<int> values) { Assign(values.begin(), values.size()); }
    SmallIntVector(const SmallIntVector& other) { Assign(other.data(), other.size()); }
    SmallIntVector(SmallIntVector&& other) noexcept { TakeFrom(other); }
    SmallIntVector& operator=(const SmallIntVector& other)
    {
        if (this != &other)
            Assign(other.data(), other.size());
        return *this;
    }
    SmallIntVector& operator=(SmallIntVector&& other) noexcept
    {
        if (this != &other) {
            FreeHeap();
            TakeFrom(other);
        }
        return *this;
    }
    ~SmallIntVector() { FreeHeap(); }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    std::size_t capacity() const { return m_nCapacity; }
    int* data() { return OnHeap() ? m_pHeap : m_inline; }
    const int* data() const { return OnHeap() ? m_pHeap : m_inline; }
    int* begin() { return data(); }
    int* end() { return data() + m_nSize; }
    const int* begin() const { return data(); }
    const int* end() const { return data() + m_nSize; }
    int& operator[](std::size_t nIndex) { return data()[nIndex]; }
    int operator[](std::size_t nIndex) const { return data()[nIndex]; }
    int front() const { return data()[0]; }

    // Keeps the room, as a vector does.
    void clear() { m_nSize = 0; }
    void reserve(std::size_t nCount)
    {
        if (nCount > m_nCapacity)
            MoveToHeap(nCount);
    }
    void resize(std::size_t nCount, int nValue = 0)
    {
        if (nCount > m_nSize)
            insert(m_nSize, nCount - m_nSize, nValue);
        else
            m_nSize = std::uint32_t(nCount);
    }
    void assign(std::size_t nCount, int nValue)
    {
        m_nSize = 0;
        insert(0, nCount, nValue);
    }
    void push_back(int nValue) { insert(m_nSize, 1, nValue); }
    // Puts nCount copies of nValue before the place nAt.
    void insert(std::size_t nAt, std::size_t nCount, int nValue)
    {
        if (m_nSize + nCount > m_nCapacity)
            MoveToHeap(std::max<std::size_t>(m_nSize + nCount, 2 * std::size_t(m_nCapacity)));
        int* pCells = data();
        // Mostly the values go at the end: nothing to move then.
        if (nAt < m_nSize)
            std::memmove(pCells + nAt + nCount, pCells + nAt, (m_nSize - nAt) * sizeof(int));
        std::fill(pCells + nAt, pCells + nAt + nCount, nValue);
        m_nSize += std::uint32_t(nCount);
    }
    // Takes out the places from nFirst up to nLast.
    void erase(std::size_t nFirst, std::size_t nLast)
    {
        if (nLast < m_nSize) {
            int* pCells = data();
            std::memmove(pCells + nFirst, pCells + nLast, (m_nSize - nLast) * sizeof(int));
        }
        m_nSize -= std::uint32_t(nLast - nFirst);
    }
    // Takes out every place that holds the value.
    void erase_value(int nValue) { m_nSize = std::uint32_t(std::remove(begin(), end(), nValue) - begin()); }

    friend bool operator==(const SmallIntVector& a, const SmallIntVector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    bool OnHeap() const { return m_nCapacity > N; }
    void FreeHeap()
    {
        if (OnHeap())
            delete[] m_pHeap;
    }
    void MoveToHeap(std::size_t nCapacity)
    {
        int* pCells = new int[nCapacity];
        std::copy(begin(), end(), pCells);
        FreeHeap();
        m_pHeap = pCells;
        m_nCapacity = std::uint32_t(nCapacity);
    }
    void Assign(const int* pValues, std::size_t nCount)
    {
        m_nSize = 0;
        reserve(nCount);
        std::copy(pValues, pValues + nCount, data());
        m_nSize = std::uint32_t(nCount);
    }
    void TakeFrom(SmallIntVector& other)
    {
        m_nSize = other.m_nSize;
        m_nCapacity = other.m_nCapacity;
        if (other.OnHeap())
            m_pHeap = other.m_pHeap;
        else
            std::copy(other.m_inline, other.m_inline + other.m_nSize, m_inline);
        other.m_nSize = 0;
        other.m_nCapacity = N;
    }

    std::uint32_t m_nSize = 0;
    std::uint32_t m_nCapacity = N;
    union {
        int m_inline[N];
        int* m_pHeap;
    };
};

} // namespace qv
