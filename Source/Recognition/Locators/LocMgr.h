// CLocMgr: the collection of one kind of located symbol on a page (clefs,
// rests, barlines, ...). Locators add items while the page is analysed; at
// the end of the page the manager sorts them by staff and, within a staff,
// from right to left, and emits them into the score builder, selecting the
// builder's stave each time the staff changes. Managers also answer whether
// an area is already taken by a symbol of their kind.
//
// One set of managers belongs to each page locator; they are emptied and
// filled again for every page, only ever on the thread of that locator.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class AreaMask;
class CPageLocator;
class CScoreBuilder;

class CLocMgr {
public:
    // An item: the page staff (0 the top staff) and the symbol's box in page
    // pixels, right and bottom exclusive. Managers with more to keep derive
    // their own record from it.
    struct TLocMgrData {
        virtual ~TLocMgrData() = default;
        int32_t staff = 0;
        IntRect rect;
    };
    // An item with one number (a clef code, a count of measures).
    struct TValueData : TLocMgrData {
        int32_t value = 0;
    };

    explicit CLocMgr(CPageLocator* pOwner = nullptr) : m_pOwner(pOwner) {}
    virtual ~CLocMgr() = default;
    CLocMgr(const CLocMgr&) = delete;
    CLocMgr& operator=(const CLocMgr&) = delete;

    // The emission order: negative when item i goes before item j (an
    // earlier staff, or the same staff further right). Only a negative
    // answer is ever used.
    virtual int Compare(int i, int j) const;
    virtual void Swap(int i, int j);
    virtual int GetCount() const { return int(m_items.size()); }
    // Emits item i through the builder's cursor; the base emits nothing.
    virtual void EmitItem(int i, CScoreBuilder& builder, int nCursor);
    virtual void Clear();
    // The step after all locating and before emission; the base sorts.
    virtual void Finalize() { Sort(); }
    // Sorts, then emits every item, selecting the item's staff on the
    // cursor whenever it differs from the item before.
    virtual void EmitAll(CScoreBuilder& builder, int nCursor);
    // The largest overlap area of r (x, y, width, height) with an item.
    virtual int MaxOverlap(const SizeRect& r) const;
    // Paints every item's box into the mask, so that later passes leave
    // its pixels alone.
    virtual void MarkAreas(AreaMask& mask) const;

    // Selection sort by Compare, in place (not stable).
    void Sort();
    // Item i; CLocExc_BadNum(i) outside the list.
    TLocMgrData& GetAt(int i) const;
    // Takes item i out of the list and hands it to the caller;
    // CLocExc_BadNum(i) outside the list.
    std::unique_ptr<TLocMgrData> RemoveAt(int i);
    // The first item whose box touches r (closed intervals: boxes that only
    // share an edge touch); its box is copied into r. -1 when none.
    int FindOverlapping(IntRect& r) const;
    bool HasOverlapping(IntRect& r) const { return FindOverlapping(r) >= 0; }
    // MaxOverlap(r) in per mille of r's area (0 for an empty r); *pReached
    // tells whether it is at least the threshold.
    int OverlapPermille(const SizeRect& r, int nThreshold, bool* pReached) const;
    // Appends {staff, rect} unless 700 per mille of it already lie in an item.
    bool AddIfFree(int nStaff, const IntRect& r);
    TValueData& AddValueItem(int nStaff, const IntRect& r, int nValue);

    CPageLocator* Owner() const { return m_pOwner; }

protected:
    template <typename Record>
    Record& Append(std::unique_ptr<Record> pItem)
    {
        Record& item = *pItem;
        m_items.push_back(std::move(pItem));
        return item;
    }

    std::vector<std::unique_ptr<TLocMgrData>> m_items;
    CPageLocator* m_pOwner;
};

// Clefs: value items holding the clef code; a code with 0x80 set stands
// inside its measure.
class CLocMgrClef : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
    int CodeAt(int i) const { return static_cast<const TValueData&>(GetAt(i)).value; }
    // The staves whose start shows a treble, bass or C clef.
    std::vector<int> PitchedStaves() const;
};

// Kinds that are kept only to be asked about (areas to ignore, chord
// diagrams, text, ossia staves): never emitted.
class CLocMgrTrash : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void Finalize() override {}
};
using CLocMgrGuitar = CLocMgrTrash;
using CLocMgrText = CLocMgrTrash;

class CLocMgrOssia : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
};

} // namespace qv
