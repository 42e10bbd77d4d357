/*
 * Keeps one kind of located symbol in a list of owned records and passes them to the score builder
 * in order. Locators append items and ask about overlaps while the list is unsorted; EmitAll then
 * sorts it and walks it once, calling the virtual EmitItem for each. Index access goes through
 * GetAt, which throws on a bad index. Sorting and removal change indices, so none should be kept
 * across them.
 */
#include "Recognition/Locators/LocMgr.h"
#include "Recognition/Locators/AreaMask.h"

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Clef.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

glyphon::SymbolBox ToSymbolBox(const SizeRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

glyphon::SymbolBox ToSymbolBox(const IntRect& r)
{
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

// On one staff, an item with left 300 goes before one with left 100. Equal positions give 0, and a
// later staff gives 0 or 1, which Sort treats alike.
int CLocMgr::Compare(int i, int j) const
{
    const TLocMgrData& a = GetAt(i);
    const TLocMgrData& b = GetAt(j);
    if (a.staff < b.staff)
        return -1;
    if (a.staff == b.staff)
        return a.rect.left > b.rect.left ? -1 : 0;
    return a.rect.left == b.rect.left ? 0 : 1;
}

void CLocMgr::Swap(int i, int j)
{
    // Called only for the range check, so a bad index throws before anything moves.
    GetAt(i);
    GetAt(j);
    std::swap(m_items[std::size_t(i)], m_items[std::size_t(j)]);
}

void CLocMgr::EmitItem(int, CScoreBuilder&, int) {}

void CLocMgr::Clear()
{
    m_items.clear();
    m_items.shrink_to_fit();
}

// Goes through the virtual Compare and Swap, so a derived manager can change the order or move
// data of its own along with the items.
void CLocMgr::Sort()
{
    const int n = GetCount();
    for (int i = 0; i < n - 1; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (Compare(j, best) < 0)
                best = j;
        if (best != i)
            Swap(best, i);
    }
}

void CLocMgr::EmitAll(CScoreBuilder& builder, int nCursor)
{
    // Sorting brings the items of a staff together, so the loop selects each staff just once.
    Sort();
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        // A staff beyond the page's systems leaves the cursor where it was.
        if (i == 0 || GetAt(i).staff != GetAt(i - 1).staff)
            builder.SelectStave(nCursor, GetAt(i).staff);
        EmitItem(i, builder, nCursor);
    }
}

void CLocMgr::MarkAreas(AreaMask& mask) const
{
    for (const auto& pItem : m_items)
        mask.FillRect(pItem->rect);
}

// The largest overlap with a single item, not a sum: two items covering 40% each still count as
// 40%.
int CLocMgr::MaxOverlap(const SizeRect& r) const
{
    int best = 0;
    for (const auto& item : m_items)
        best = std::max(best, glyphon::IntersectionArea(ToSymbolBox(r), ToSymbolBox(item->rect)));
    return best;
}

CLocMgr::TLocMgrData& CLocMgr::GetAt(int i) const
{
    if (i < 0 || i >= int(m_items.size()))
        throw CLocExc_BadNum(i);
    return *m_items[std::size_t(i)];
}

std::unique_ptr<CLocMgr::TLocMgrData> CLocMgr::RemoveAt(int i)
{
    GetAt(i);
    // Ownership is moved out before the erase, which would otherwise destroy the item. Later items
    // move down by one index.
    std::unique_ptr<TLocMgrData> item = std::move(m_items[std::size_t(i)]);
    m_items.erase(m_items.begin() + i);
    return item;
}

int CLocMgr::FindOverlapping(IntRect& r) const
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        const IntRect& item = m_items[std::size_t(i)]->rect;
        if (r.bottom >= item.top && item.bottom >= r.top && item.right >= r.left && r.right >= item.left) {
            // The caller's rectangle is overwritten on a hit and left alone on a miss.
            r = item;
            return i;
        }
    }
    return -1;
}

int CLocMgr::OverlapPermille(const SizeRect& r, int nThreshold, bool* pReached) const
{
    int permille = 0;
    // 64-bit, because an overlap of about 2.2 million pixels times 1000 already overflows an int.
    if (r.width != 0 && r.height != 0)
        permille = int(int64_t(MaxOverlap(r)) * 1000 / (int64_t(r.width) * r.height));
    // An empty r never reaches the threshold, not even a threshold of 0.
    if (pReached)
        *pReached = r.width != 0 && r.height != 0 && permille >= nThreshold;
    return permille;
}

bool CLocMgr::AddIfFree(int nStaff, const IntRect& r)
{
    bool bTaken = false;
    // A 20 x 10 box is refused once a single item covers 140 of its 200 pixels.
    OverlapPermille(SizeRect{r.left, r.top, r.Width(), r.Height()}, 700, &bTaken);
    if (bTaken)
        return false;
    auto pItem = std::make_unique<TLocMgrData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    Append(std::move(pItem));
    return true;
}

// The reference survives growth and sorting of the list, since each record has its own allocation;
// it ends when the item is destroyed.
CLocMgr::TValueData& CLocMgr::AddValueItem(int nStaff, const IntRect& r, int nValue)
{
    auto pItem = std::make_unique<TValueData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    pItem->value = nValue;
    return Append(std::move(pItem));
}

// In list order, and a staff appears once per matching clef, so it can repeat.
std::vector<int> CLocMgrClef::PitchedStaves() const
{
    std::vector<int> staves;
    for (int i = 0; i < GetCount(); ++i) {
        const int code = CodeAt(i);
        if ((code & kClefPlaced) == 0 && code != 0 && code != CClefChunk::TYPE_PERCUSSION &&
            code != CClefChunk::TYPE_TABLATURE)
            staves.push_back(GetAt(i).staff);
    }
    return staves;
}

void CLocMgrClef::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    // The cast is unchecked: clefs have to be added as value items, through AddValueItem, and not
    // through AddIfFree.
    const TValueData& item = static_cast<const TValueData&>(GetAt(i));
    builder.EmitClef(nCursor, item.rect, item.value);
}

} // namespace qv
