#include "Recognition/Locators/LocMgrBarline.h"

#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/Arpeggio.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/StaveMap.h"
#include "Score/Barline.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qv {

namespace {

IntRect ToIntRect(const SizeRect& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

int IntersectionArea(const SizeRect& a, const SizeRect& b)
{
    const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// A group's column, widened by 2 pixels on both sides, meets the
// candidate's: pieces of one barline a scan broke or stepped aside.
bool MeetsColumn(const SizeRect& box, const SizeRect& c)
{
    return box.x - 2 < c.x + c.width && c.x < box.x + box.width + 2;
}

// A line's closing barline and the next line's opening one are one object:
// a repeat start at a line's start keeps the end the line before gave it.
int CombinedBarlineType(int current, int type)
{
    if (type != CBarlineChunk::TYPE_REPEAT_START)
        return type;
    switch (current) {
    case CBarlineChunk::TYPE_DOUBLE:
        return CBarlineChunk::TYPE_DOUBLE_REPEAT_START;
    case CBarlineChunk::TYPE_FINAL:
        return CBarlineChunk::TYPE_FINAL_REPEAT_START;
    case CBarlineChunk::TYPE_REPEAT_END:
    case CBarlineChunk::TYPE_REPEAT_BOTH:
        return CBarlineChunk::TYPE_REPEAT_BOTH;
    default:
        return type;
    }
}

struct RowPart {
    int from = 0, to = 0; // rows, both inclusive
};

// The parts of rows start..end that no piece covers, where a barline would
// stop short of the staff's outer lines. A gap between two pieces wholly
// inside the rows does not count: a barline broken between the lines still
// reaches the staff.
std::vector<RowPart> UncoveredParts(std::vector<SizeRect> pieces, int start, int end)
{
    std::vector<RowPart> parts;
    if (pieces.empty() || end < start) {
        parts.push_back({start, end});
        return parts;
    }
    std::sort(pieces.begin(), pieces.end(), [](const SizeRect& a, const SizeRect& b) { return a.y < b.y; });
    std::vector<RowPart> merged; // rows top .. bottom exclusive
    for (const SizeRect& p : pieces) {
        if (!merged.empty() && p.y <= merged.back().to)
            merged.back().to = std::max(merged.back().to, p.y + p.height);
        else
            merged.push_back({p.y, p.y + p.height});
    }
    if (merged.front().from > start)
        parts.push_back({start, std::min(end, merged.front().from - 1)});
    for (std::size_t k = 1; k < merged.size(); ++k) {
        const int from = merged[k - 1].to, to = merged[k].from - 1;
        if ((from <= start && start <= to) || (from <= end && end <= to))
            parts.push_back({std::max(start, from), std::min(end, to)});
    }
    if (merged.back().to <= end)
        parts.push_back({std::max(start, merged.back().to), end});
    return parts;
}

} // namespace

bool CLocMgrBarline::BarlineGroup::Add(const SizeRect& piece, int nStaff)
{
    if (count >= kMaxGroupPieces)
        return false;
    pieces[std::size_t(count++)] = piece;
    staff = std::min(staff, std::min(nStaff, kMaxGroupStaff));
    if (box.width <= 0 || box.height <= 0) {
        box = piece;
    } else {
        const int right = std::max(box.x + box.width, piece.x + piece.width);
        const int bottom = std::max(box.y + box.height, piece.y + piece.height);
        box.x = std::min(box.x, piece.x);
        box.y = std::min(box.y, piece.y);
        box.width = right - box.x;
        box.height = bottom - box.y;
    }
    return true;
}

CLocMgrBarline::TBarlineData& CLocMgrBarline::AddBarline(int nStaff, const IntRect& r, bool bNoEmit, int nKind)
{
    auto pItem = std::make_unique<TBarlineData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    pItem->kind = nKind;
    pItem->noEmit = bNoEmit ? 1 : 0;
    TBarlineData& item = *pItem;
    auto at = m_items.end();
    while (at != m_items.begin()) {
        const TLocMgrData& before = **(at - 1);
        if (before.staff < nStaff || (before.staff == nStaff && before.rect.left <= r.left))
            break;
        --at;
    }
    m_items.insert(at, std::move(pItem));
    return item;
}

void CLocMgrBarline::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    const TBarlineData& item = static_cast<const TBarlineData&>(GetAt(i));
    const StaveMapSystem* pSystem = builder.CurrentSystem(nCursor);
    if (item.noEmit != 0 || pSystem == nullptr)
        return;
    // The last barline of a line may stand before the next line's courtesy
    // clef, key or time signature: a few spaces holding no note are no bar
    // of their own, and that barline ends the line's last bar.
    int tolerance = -1;
    bool last = true;
    for (int j = 0; j < GetCount() && last; ++j) {
        const TBarlineData& other = static_cast<const TBarlineData&>(GetAt(j));
        last = j == i || other.noEmit != 0 || other.staff != item.staff || other.rect.left <= item.rect.left;
    }
    const StaffTable* pTable = m_pOwner != nullptr ? m_pOwner->Table() : nullptr;
    const int right = item.rect.right - 1;
    if (last && pTable != nullptr) {
        int space = 0;
        for (const StaveMapEntry* pEntry : pSystem->staves)
            if (int(pEntry->pageStave) < std::min(pTable->staffCount, kMaxStaves))
                space = std::max<int>(space, pTable->entries[pEntry->pageStave].lineSpacing);
        int tail = pSystem->rect.right - right;
        if (tail > 8 * space)
            tail = -1;
        for (const StaveMapEntry* pEntry : pSystem->staves) {
            const int s = int(pEntry->pageStave);
            CLocStave* pStave = s < m_pOwner->StaveCount() ? m_pOwner->GetStave(s) : nullptr;
            for (int n = 0; pStave != nullptr && n < pStave->StemCount() && tail >= 0; ++n)
                if (pStave->GetStem(n).NoteCount > 0 && pStave->GetStem(n).StemRect.left > right)
                    tail = -1;
        }
        if (tail >= 0)
            tolerance = tail + space;
    }
    CBarlineChunk* pBarline = builder.EmitBarline(nCursor, (item.rect.left + right) / 2 - pSystem->rect.left, tolerance);
    if (pBarline != nullptr && item.kind != CBarlineChunk::TYPE_SINGLE)
        pBarline->SetParam(CBarlineChunk::PARAM_TYPE, CombinedBarlineType(pBarline->GetType(), item.kind));
}

void CLocMgrBarline::Clear()
{
    CLocMgr::Clear();
    m_candidates.clear();
    m_groups.clear();
}

void CLocMgrBarline::Finalize()
{
    const StaffTable* pTable = m_pOwner != nullptr ? m_pOwner->Table() : nullptr;
    if (pTable == nullptr) {
        m_groups.clear();
        return;
    }
    const int total = std::min({pTable->staffCount, kMaxStaves, m_pOwner->StaveCount()});
    std::vector<int> systemOf(std::size_t(std::max(total, 0)), 0);
    for (int first = 0; first < total;) {
        const int last = std::min(LastStaffOfSystem(*pTable, first), total - 1);
        for (int s = first; s <= last; ++s)
            systemOf[std::size_t(s)] = first;
        first = last + 1;
    }
    // A stroke beside a barline the system already has is a piece of it.
    auto beside = [&](const SizeRect& c, int system) {
        for (int i = 0; i < GetCount(); ++i) {
            const TBarlineData& item = ItemAt(i);
            const int space = pTable->entries[system].lineSpacing;
            if (item.noEmit == 0 && item.staff == system && c.x < item.rect.right + space &&
                item.rect.left - space < c.x + c.width)
                return true;
        }
        return false;
    };
    int32_t staves[kMaxLocStaves];
    std::vector<SizeRect> aside;
    for (const SizeRect& c : m_candidates) {
        const int n = m_pOwner->StavesOverlapping(c, staves);
        if (n == 0) {
            aside.push_back(c);
            continue;
        }
        if (staves[0] >= total || beside(c, systemOf[std::size_t(staves[0])]))
            continue;
        // Strokes of one column on other systems are other symbols: a
        // group keeps to its system, and does not grow across the page.
        const int system = systemOf[std::size_t(staves[0])];
        auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const BarlineGroup& g) {
            return systemOf[std::size_t(g.staff)] == system && MeetsColumn(g.box, c);
        });
        if (group == m_groups.end()) {
            BarlineGroup fresh;
            fresh.Add(c, staves[0]);
            m_groups.push_back(fresh);
        } else {
            group->Add(c, staves[0]);
        }
    }
    // A piece between the staves of a system continues a barline of it
    // that its column meets.
    for (const SizeRect& c : aside) {
        auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const BarlineGroup& g) {
            const int first = systemOf[std::size_t(g.staff)];
            const int last = LastStaffOfSystem(*pTable, first);
            const int centre = (2 * c.x + c.width - 1) / 2;
            return MeetsColumn(g.box, c) && m_pOwner->GetStave(first)->StaffSpanAt(centre).top < c.y &&
                   c.y + c.height <= m_pOwner->GetStave(std::min(last, total - 1))->StaffSpanAt(centre).bottom + 1;
        });
        if (group != m_groups.end()) {
            const int staff = group->staff;
            group->Add(c, staff);
        }
    }
    std::vector<BarlineGroup> verified;
    for (const BarlineGroup& g : m_groups) {
        const int first = systemOf[std::size_t(g.staff)];
        const int last = std::min(LastStaffOfSystem(*pTable, first), total - 1);
        // The system is a target when the group's box meets every one of
        // its staves.
        const int n = m_pOwner->StavesOverlapping(g.box, staves);
        const bool target =
            std::count_if(staves, staves + n, [&](int32_t s) { return s >= first && s <= last; }) == last - first + 1;
        if (!target || !VerifySystem(g, first, last))
            continue;
        const int centre = (2 * g.box.x + g.box.width - 1) / 2;
        const StaffSpan top = m_pOwner->GetStave(first)->StaffSpanAt(centre);
        const StaffSpan bottom = m_pOwner->GetStave(last)->StaffSpanAt(centre);
        BarlineGroup line;
        line.Add(SizeRect{g.box.x, top.top, g.box.width, bottom.bottom - top.top + 1}, first);
        verified.push_back(line);
    }
    std::stable_sort(verified.begin(), verified.end(),
                     [](const BarlineGroup& a, const BarlineGroup& b) { return a.staff < b.staff; });
    m_groups = std::move(verified);
}

bool CLocMgrBarline::VerifySystem(const BarlineGroup& group, int first, int last) const
{
    const int centre = (2 * group.box.x + group.box.width - 1) / 2;
    const std::vector<SizeRect> pieces(group.pieces.begin(), group.pieces.begin() + group.count);
    const CRunImage& runs = m_pOwner->Runs();
    for (int s = first; s <= last; ++s) {
        const CLocStave* pStave = m_pOwner->GetStave(s);
        if (pStave == nullptr || pStave->Params().staff == nullptr)
            return false;
        const StaffSpan span = pStave->StaffSpanAt(centre);
        // A barline meets the outer lines; a quarter space at either end
        // leaves room for a line's thickness and a slight slant.
        const int space = pStave->Params().staff->lineSpacing;
        const int q = (space + 2) / 4;
        const int start = span.top + q, end = span.bottom - q;
        // A stem through the staff whose head was not read is no barline:
        // the head hangs at one of its ends, inside the outer spaces, as
        // ink wider than a line and shorter than a stave line.
        for (int y = span.top; y <= span.bottom; ++y) {
            if (y > span.top + space && y < span.bottom - space)
                continue;
            for (int x = group.box.x; x < group.box.x + group.box.width; ++x) {
                int16_t from = int16_t(x), to = 0;
                if (runs.FindRunInRow(from, to, y) == 0 && 5 * (to - from) >= 4 * space && to - from <= 3 * space)
                    return false;
            }
        }
        const std::vector<RowPart> parts = UncoveredParts(pieces, start, end);
        if (parts.empty())
            continue;
        const int length = parts[0].to - parts[0].from + 1;
        if (parts.size() != 1 || length >= (end - start + 1) - length)
            return false;
        // A short stretch the strokes missed may still be black in a
        // column beside them, where the stroke finder cut the line. The
        // ink there must be a line's, not the head a stem stops at: rows
        // where it runs half a space wide or more count only on a stave
        // line, which runs on far past a head.
        bool black = false;
        for (int x = std::max(0, centre - 3); x <= std::min(runs.Width() - 1, centre + 3) && !black; ++x) {
            int count = 0;
            for (int y = parts[0].from; y <= parts[0].to; ++y) {
                int16_t from = int16_t(x), to = 0;
                if (runs.FindRunInRow(from, to, y) == 0 && (2 * (to - from) < space || to - from > 3 * space))
                    ++count;
            }
            black = count * 1000 > 900 * length;
        }
        if (!black)
            return false;
    }
    return true;
}

void CLocMgrBarline::EmitAll(CScoreBuilder& builder, int nCursor)
{
    CLocMgr::EmitAll(builder, nCursor);
    for (int s = 0; s < builder.SystemCount(); ++s) {
        if (!builder.StepSystem(nCursor, s))
            break;
        const StaveMapSystem* pSystem = builder.CurrentSystem(nCursor);
        if (pSystem == nullptr || pSystem->staves.empty())
            continue;
        const int first = int(pSystem->staves.front()->pageStave);
        for (BarlineGroup& g : m_groups)
            if (g.staff == first)
                if (CBarlineChunk* pBarline =
                        builder.EmitBarline(nCursor, (2 * g.box.x + g.box.width - 1) / 2 - pSystem->rect.left, -1))
                    g.kind = pBarline->GetType();
    }
    builder.ResetCursor(nCursor);
}

void CLocMgrBarline::MarkAreas(AreaMask& mask) const
{
    CLocMgr::MarkAreas(mask);
    for (const BarlineGroup& g : m_groups)
        for (int k = 0; k < g.count; ++k)
            mask.FillRect(ToIntRect(g.pieces[std::size_t(k)]));
}

int CLocMgrBarline::MaxOverlap(const SizeRect& r) const
{
    int best = CLocMgr::MaxOverlap(r);
    for (const BarlineGroup& g : m_groups)
        for (int k = 0; k < g.count; ++k)
            best = std::max(best, IntersectionArea(r, g.pieces[std::size_t(k)]));
    return best;
}

void CLocMgrBarline::RemoveGroupsHitBy(const ArpeggioList& arpeggios)
{
    for (int i = 0; i < arpeggios.Count(); ++i) {
        const IntRect& a = arpeggios.Segment(i);
        auto hit = std::find_if(m_groups.begin(), m_groups.end(), [&](const BarlineGroup& g) {
            return a.left < g.box.x + g.box.width && g.box.x < a.right && a.top < g.box.y + g.box.height &&
                   g.box.y < a.bottom;
        });
        if (hit != m_groups.end())
            m_groups.erase(hit);
    }
}

} // namespace qv
