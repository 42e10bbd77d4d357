// CDrawnItemPool: index-addressed records that layout and drawing take and
// give back by the thousand on every relayout, without an allocation per
// record. Records are named by index: everything outside the pool keeps
// indices, never addresses.
#pragma once

#include <climits>
#include <memory>
#include <vector>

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
        if (m_free.empty() && !Grow())
            return -1;
        const int index = m_free.back();
        m_free.pop_back();
        return index;
    }
    // Gives a record back; the user has cleared it. An index outside the
    // pool, or a pool whose every index is free, is ignored.
    void Release(int nIndex)
    {
        if (nIndex < 0 || nIndex >= GetCapacity() || m_free.size() >= size_t(GetCapacity()))
            return;
        m_free.push_back(nIndex);
    }

    Record& operator[](int nIndex) { return m_blocks[size_t(nIndex) >> kBlockShift][size_t(nIndex) & kBlockMask]; }
    const Record& operator[](int nIndex) const
    {
        return m_blocks[size_t(nIndex) >> kBlockShift][size_t(nIndex) & kBlockMask];
    }
    int GetCapacity() const { return m_nCapacity; }
    int GetFreeCount() const { return int(m_free.size()); }

private:
    // Records live in blocks of 1024 that never move, so a layout taking a
    // million records neither copies nor clears the ones it has, and only
    // the blocks it uses are ever written.
    static constexpr size_t kBlockShift = 10;
    static constexpr size_t kBlockMask = (size_t(1) << kBlockShift) - 1;

    // kGrowth more fresh records: the old free indices stay below the new
    // ones, which follow in ascending order.
    bool Grow()
    {
        if (m_nCapacity > INT_MAX - kGrowth)
            return false;
        const int first = m_nCapacity;
        m_nCapacity += kGrowth;
        while (m_blocks.size() << kBlockShift < size_t(m_nCapacity))
            m_blocks.push_back(std::make_unique<Record[]>(kBlockMask + 1));
        for (int index = first; index < m_nCapacity; ++index)
            m_free.push_back(index);
        return true;
    }

    std::vector<std::unique_ptr<Record[]>> m_blocks;
    std::vector<int> m_free;
    int m_nCapacity = 0;
};

} // namespace qv
