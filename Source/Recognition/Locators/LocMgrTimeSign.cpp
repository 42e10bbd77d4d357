/*
 * Collects time signature readings into one item per system and place, settles conflicting
 * readings, then emits the survivors and marks their ink. Readings from the systems' starts go
 * straight into m_items; the staff scan fills a separate list that is appended behind them before
 * duplicates are resolved. An item keeps one part per reading, and the parts' origins and number
 * decide which of two conflicting items stays. System membership is looked up through the owner's
 * staves, by the staff an item was created with.
 */
#include "Recognition/Locators/LocMgrTimeSign.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/DarkBands.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qv {

namespace {

// Edges that only touch do not count: spans 10 to 20 and 20 to 30 give false.
bool OverlapX(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right;
}

bool OverlapY(const IntRect& a, const IntRect& b)
{
    return a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TimeSignatureItem::TimeSignatureItem(int nStaff, const IntRect& r, int nNumerator, int nDenominator, int nOrigin)
    : numerator(nNumerator), denominator(nDenominator)
{
    staff = nStaff;
    rect = r;
    AddPart({r, uint8_t(nOrigin), nStaff});
}

void TimeSignatureItem::AddPart(const TimeSignaturePart& part)
{
    parts.push_back(part);
    // The first part sets rect outright, so a default rectangle is never united into it.
    rect = parts.size() == 1 ? part.rect : IntRectUnion(rect, part.rect);
}

// One part of origin 0 is enough, so an item keeps this status after scan parts have joined it.
bool TimeSignatureItem::ReportedAtSystemStart() const
{
    return std::any_of(parts.begin(), parts.end(), [](const TimeSignaturePart& p) { return p.origin == 0; });
}

// An empty function leaves that kind of window to the owner's engine.
void CLocMgrTimeSign::SetClassifiers(Classifier numbers, Classifier semicircle)
{
    m_numbers = std::move(numbers);
    m_semicircle = std::move(semicircle);
}

// Gives code 0 when there is neither a set classifier nor an engine to ask.
int CLocMgrTimeSign::ClassifyNumber(const glyphon::SymbolBox& box) const
{
    if (m_numbers)
        return m_numbers(box);
    glyphon::Glyphon* pEngine = Owner() != nullptr ? Owner()->Engine() : nullptr;
    return pEngine != nullptr ? pEngine->ClassifyTimeSignNumber(box).code : 0;
}

int CLocMgrTimeSign::ClassifySemicircle(const glyphon::SymbolBox& box) const
{
    if (m_semicircle)
        return m_semicircle(box);
    glyphon::Glyphon* pEngine = Owner() != nullptr ? Owner()->Engine() : nullptr;
    return pEngine != nullptr ? pEngine->ClassifySemicircleTimeSign(box).code : 0;
}

void CLocMgrTimeSign::AddFromSystemStart(bool bFirst, int nStaff, const IntRect& r, uint8_t nNumerator,
                                         uint8_t nDenominator)
{
    // The last item is taken to belong to the same system, so each system's first call must pass
    // bFirst and these calls must come before the scan's items are appended. With no items yet, a
    // later staff's reading starts one.
    if (!bFirst && !m_items.empty()) {
        auto& last = static_cast<TimeSignatureItem&>(*m_items.back());
        if (last.numerator == nNumerator && last.denominator == nDenominator)
            last.AddPart({r, 0, nStaff});
        return;
    }
    Append(std::make_unique<TimeSignatureItem>(nStaff, r, nNumerator, nDenominator, 0));
}

void CLocMgrTimeSign::AddCandidate(int nNumerator, int nDenominator, const SizeRect& box, const CLocStave& stave,
                                   TimeSignatureList& list) const
{
    const IntRect R{box.x, box.y, box.x + box.width, box.y + box.height};
    const int system = stave.SystemIndex();
    CPageLocator* pLocator = stave.Locator();
    // The first match takes the part and its rect widens to the union, so a staff further down may
    // overlap the candidate through any of the earlier parts.
    for (TimeSignatureItem& c : list) {
        CLocStave* pOther = pLocator->GetStave(c.staff);
        if (pOther == nullptr || pOther->SystemIndex() != system || !OverlapX(c.rect, R) ||
            c.numerator != nNumerator || c.denominator != nDenominator)
            continue;
        c.AddPart({R, 1, stave.StaffIndex()});
        return;
    }
    list.emplace_back(stave.StaffIndex(), R, nNumerator, nDenominator, 1);
}

// Needs an owner, unlike the classifiers and OneSystem, which cope without one.
void CLocMgrTimeSign::Locate()
{
    CPageLocator& locator = *Owner();
    TimeSignatureList list;
    for (int i = 0; i < locator.StaveCount(); ++i)
        ScanStave(*locator.ObtainStave(i), list);
    TakeCandidates(std::move(list));
}

void CLocMgrTimeSign::TakeCandidates(TimeSignatureList list)
{
    // Appending keeps start readings at lower indices, so when both read the same the start item
    // absorbs the scan's parts.
    for (TimeSignatureItem& c : list)
        Append(std::make_unique<TimeSignatureItem>(std::move(c)));
    ResolveDuplicates();
}

void CLocMgrTimeSign::ResolveDuplicates()
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        for (std::size_t j = i + 1; j < m_items.size();) {
            const int r = CompareItems(static_cast<TimeSignatureItem&>(*m_items[i]),
                                       static_cast<const TimeSignatureItem&>(*m_items[j]));
            if (r == -1) {
                m_items.erase(m_items.begin() + std::ptrdiff_t(i));
                // The next item has slid into position i and has been compared with none of those
                // after it, so its comparisons start over.
                j = i + 1;
                continue;
            }
            if (r == 1) {
                m_items.erase(m_items.begin() + std::ptrdiff_t(j));
                // Without advancing j, as the following item now stands there.
                continue;
            }
            ++j;
        }
    }
}

// False when either staff cannot be found, so such items never displace each other.
bool CLocMgrTimeSign::OneSystem(int nStaffA, int nStaffB) const
{
    CPageLocator* pLocator = Owner();
    const CLocStave* a = pLocator != nullptr ? pLocator->GetStave(nStaffA) : nullptr;
    const CLocStave* b = pLocator != nullptr ? pLocator->GetStave(nStaffB) : nullptr;
    return a != nullptr && b != nullptr && a->SystemIndex() == b->SystemIndex();
}

// The outcome depends on the order of the arguments, and p may gain parts even though the call
// reads as a comparison.
int CLocMgrTimeSign::CompareItems(TimeSignatureItem& p, const TimeSignatureItem& q) const
{
    if (!OneSystem(p.staff, q.staff) || !OverlapX(p.rect, q.rect))
        return 0;
    if (p.numerator == q.numerator && p.denominator == q.denominator) {
        for (const TimeSignaturePart& part : q.parts)
            if (std::none_of(p.parts.begin(), p.parts.end(), [&](const TimeSignaturePart& mine) {
                    // Both axes must overlap for a part to be a repeat: parts on different staves
                    // share columns but not rows. Skipping repeats keeps parts.size() a fair count
                    // of staves for later conflicts.
                    return OverlapX(mine.rect, part.rect) && OverlapY(mine.rect, part.rect);
                }))
                p.AddPart(part);
        return 1;
    }
    // What the scan read at a place wins over a different reading reported
    // from the system's start; between two of a kind the one fewer staves
    // show goes.
    const bool reportedP = p.ReportedAtSystemStart(), reportedQ = q.ReportedAtSystemStart();
    // With equal counts p, the earlier item, stays: 2 parts against 3 gives -1, 2 against 2 gives
    // 1.
    if (reportedP == reportedQ)
        return p.parts.size() < q.parts.size() ? -1 : 1;
    // A 3/4 from the system's start against a 4/4 from the scan gives -1, however many parts the
    // 3/4 has.
    return reportedP ? -1 : 1;
}

bool CLocMgrTimeSign::IsEndOfLine(int i) const
{
    const TimeSignatureItem& item = ItemAt(i);
    CPageLocator* pLocator = Owner();
    const StaffTable* pTable = pLocator != nullptr ? pLocator->Table() : nullptr;
    const CLocStave* pStave = pLocator != nullptr ? pLocator->GetStave(item.staff) : nullptr;
    if (pTable == nullptr || pStave == nullptr)
        return false;
    const int system = pStave->SystemIndex();
    // Index of the item reaching furthest right in this system; on equal right edges the earlier
    // one holds.
    int last = -1;
    for (int k = 0; k < GetCount(); ++k) {
        const CLocStave* pOther = pLocator->GetStave(ItemAt(k).staff);
        if (pOther != nullptr && pOther->SystemIndex() == system &&
            (last < 0 || ItemAt(k).rect.right > ItemAt(last).rect.right))
            last = k;
    }
    if (last != i)
        return false;
    const StaffEntry& entry = pTable->entries[item.staff];
    const int R = entry.right;
    const StaveLinesAt lines(entry, R - 10);
    // Even positions are lines, so five lines give Y(0) and Y(8); a staff with fewer than four is
    // measured as if it had four.
    const int top = lines.Y(0), bottom = lines.Y(2 * (std::max(lines.count, 4) - 1));
    if (item.rect.bottom <= top || item.rect.top > bottom)
        return false;
    // With the staff ending at 1000 and 40 high, the item must start before 1000 and end beyond
    // 960.
    return item.rect.left < R && item.rect.right > R - (bottom - top);
}

void CLocMgrTimeSign::RemoveStemsInside(CPageLocator& locator) const
{
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave* pStave = locator.GetStave(i);
        for (int k = 0; k < GetCount(); ++k)
            for (const TimeSignaturePart& part : ItemAt(k).parts)
                for (int l = 0; l < pStave->StemCount();) {
                    // The index moves on only when the stem stays, because a removal changes the
                    // table being walked. Parts of all items are tested against every stave, so
                    // the vertical overlap is what confines a part to its own staff's stems.
                    const IntRect& stem = pStave->GetStem(l).StemRect;
                    if (OverlapX(part.rect, stem) && OverlapY(part.rect, stem))
                        locator.RemoveStem(i, l);
                    else
                        ++l;
                }
    }
}

// One call per item with the union of its parts, so a signature shown on three staves reaches the
// builder once.
void CLocMgrTimeSign::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    // The next line's courtesy signature at this line's end is not this
    // line's.
    if (IsEndOfLine(i))
        return;
    const TimeSignatureItem& item = ItemAt(i);
    builder.EmitTimeSignature(nCursor, item.rect, item.numerator, item.denominator);
}

// Gives the parts' rectangles rather than the item's union, which would also claim the ink between
// the staves.
std::vector<TimeSignatureArea> CLocMgrTimeSign::Areas() const
{
    std::vector<TimeSignatureArea> areas;
    for (int i = 0; i < GetCount(); ++i)
        for (const TimeSignaturePart& part : ItemAt(i).parts)
            areas.push_back({part.staff, part.rect});
    return areas;
}

void CLocMgrTimeSign::MarkAreas(AreaMask& mask) const
{
    for (const TimeSignatureArea& area : Areas())
        mask.FillRect(area.rect);
}

} // namespace qv
