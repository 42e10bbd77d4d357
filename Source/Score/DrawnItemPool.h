// CDrawnItemPool: index-addressed records that layout and drawing take and
// give back by the thousand on every relayout, without an allocation per
// record. Records are named by index, never by address: growing the pool
// moves the array.
#pragma once

#include <algorithm>
#include <climits>
#include <memory>

namespace qv {

template <class Record>
class CDrawnItemPool {
public:
    static constexpr int kGrowth = 1000;

    // kGrowth records, every index free; the first one taken is the highest.
    CDrawnItemPool() { Grow(); }
    CDrawnItemPool(const CDrawnItemPool&) = delete;
    CDrawnItemPool& operator=(const CDrawnItemPool&) = delete;

    // Takes a free record (the highest free index first), growing the pool by
    // kGrowth when none is free. The user initialises the record. -1 only
    // when the pool cannot grow any further.
    int Allocate()
    {
        if (m_nFree == 0 && !Grow())
            return -1;
        return m_pFree[size_t(--m_nFree)];
    }
    // Gives a record back; the user has cleared it. An index outside the
    // pool, or a pool whose every index is free, is ignored.
    void Release(int nIndex)
    {
        if (nIndex < 0 || nIndex >= m_nCapacity || m_nFree >= m_nCapacity)
            return;
        m_pFree[size_t(m_nFree++)] = nIndex;
    }

    Record& operator[](int nIndex) { return m_pRecords[size_t(nIndex)]; }
    const Record& operator[](int nIndex) const { return m_pRecords[size_t(nIndex)]; }
    int GetCapacity() const { return m_nCapacity; }
    int GetFreeCount() const { return m_nFree; }

private:
    // New capacity + kGrowth: the old free indices stay below the new ones,
    // which follow in ascending order, and the new records are fresh. The
    // storage underneath grows by half its size at least, so that a layout
    // taking a hundred thousand records copies them a few times, not once per
    // thousand taken; the records are carried over when it moves.
    bool Grow()
    {
        if (m_nCapacity > INT_MAX - kGrowth)
            return false;
        const int capacity = m_nCapacity + kGrowth;
        if (capacity > m_nStored) {
            const int stored = m_nStored <= INT_MAX - kGrowth - m_nStored / 2
                                   ? std::max(capacity, m_nStored + m_nStored / 2)
                                   : capacity;
            auto pRecords = std::make_unique<Record[]>(size_t(stored));
            auto pFree = std::make_unique<int[]>(size_t(stored));
            std::copy(m_pRecords.get(), m_pRecords.get() + m_nCapacity, pRecords.get());
            std::copy(m_pFree.get(), m_pFree.get() + m_nFree, pFree.get());
            m_pRecords = std::move(pRecords);
            m_pFree = std::move(pFree);
            m_nStored = stored;
        } else {
            std::fill(m_pRecords.get() + m_nCapacity, m_pRecords.get() + capacity, Record{});
        }
        for (int index = m_nCapacity; index < capacity; ++index)
            m_pFree[size_t(m_nFree++)] = index;
        m_nCapacity = capacity;
        return true;
    }

    std::unique_ptr<Record[]> m_pRecords;
    std::unique_ptr<int[]> m_pFree;
    int m_nCapacity = 0;
    // Records and free-stack slots allocated, m_nCapacity of them in use.
    int m_nStored = 0;
    int m_nFree = 0;
};

} // namespace qv
