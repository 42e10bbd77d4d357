// The edits a printed line makes to the systems and measures under it:
// widths, layout parameters, staff spacing, shown and cleared staves, and a
// split of the line in two. Each goes through the caller's transaction.

#include "Score/Pagging/SystemLayout.h"
#include "Score/Measure.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The systems from pFirst to the part's end.
template <typename Fn>
void ForSystemsFrom(CSystem* pFirst, Fn fn)
{
    // GetNext is read only after fn has run, so fn must leave the system linked in its part. A
    // null pFirst simply does nothing.
    for (CSystem* pSystem = pFirst; pSystem != nullptr; pSystem = pSystem->GetNext())
        fn(pSystem);
}

} // namespace

// The callbacks change systems and measures, not this line's own copies such as m_nExtraSpace or
// m_nAvailableWidth. Those keep their old values until the layout pass builds the lines again.
template <typename Fn>
void CSystemLayout::ForColumnsOrToEnd(bool bToEnd, Fn fn) const
{
    // The run to the end begins at the line's first column, not after its last, so the line's own
    // columns are always part of it.
    if (bToEnd) {
        ForSystemsFrom(GetSystem(), fn);
        return;
    }
    for (const ColumnEntry& column : m_columns)
        fn(column.system);
}

void CSystemLayout::WidenBy(CTransaction* pTransaction, int nAmount)
{
    // The right edge the line is shown with moves by the amount.
    const int shown = GetJustifiedWidth();
    // The shown width is the divisor below, so a line without width is left alone.
    if (shown <= 0)
        return;
    // The cast to double keeps the division from being an integer one. A line shown 12000 wide and
    // widened by 3000 gets the factor 1.25, so a column displayed at 4000 is stored at 5000. The
    // conversion back to int drops fractions, and a negative amount narrows the columns.
    const double factor = (double(nAmount) + shown) / shown;
    for (const ColumnEntry& column : m_columns)
        column.system->ResizeUndoable(pTransaction, int(factor * column.system->GetJustifiedWidth()));
}

void CSystemLayout::FreezeWidths(CTransaction* pTransaction)
{
    for (const ColumnEntry& column : m_columns)
        column.system->ResizeUndoable(pTransaction, column.system->GetJustifiedWidth());
}

void CSystemLayout::CopyLayoutParameters(CTransaction* pTransaction)
{
    const CSystem* pLast = GetLastSystem();
    if (pLast == nullptr)
        return;
    // The system after the line opens the next line, so its layout is what the later columns
    // should carry. At the part's end there is none, and the first column stands in for it.
    const CSystem* pReference = pLast->GetNext() != nullptr ? pLast->GetNext() : GetSystem();
    // Starts at 1 because the first column holds this line's own parameters and must keep them. A
    // line of one column therefore copies nothing.
    for (size_t i = 1; i < m_columns.size(); ++i)
        pReference->CopyLayoutTo(m_columns[i].system, pTransaction, false);
}

void CSystemLayout::SetLeftIndent(CTransaction* pTransaction, int nValue)
{
    // The copy has to come before the new indent is set: at the part's end the first column is
    // itself the reference, and the other columns would otherwise inherit the new value.
    CopyLayoutParameters(pTransaction);
    if (CSystem* pFirst = GetSystem())
        pFirst->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_LEFT_INDENT, nValue);
}

void CSystemLayout::SetRightIndent(CTransaction* pTransaction, int nValue)
{
    // Copied first for the same reason as in SetLeftIndent: the new indent must stay on the first
    // column alone.
    CopyLayoutParameters(pTransaction);
    if (CSystem* pFirst = GetSystem())
        pFirst->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_RIGHT_INDENT, nValue);
}

void CSystemLayout::SetLabelOffset(CTransaction* pTransaction, int nValue)
{
    // Every column gets the value, so no CopyLayoutParameters is needed here, and whichever column
    // opens a line later brings the same offset.
    ForColumnsOrToEnd(false, [&](CSystem* pSystem) {
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_OFFSET, nValue);
    });
}

void CSystemLayout::SetVerticalMargin(CTransaction* pTransaction, int nValue, bool bToEnd)
{
    ForColumnsOrToEnd(bToEnd, [&](CSystem* pSystem) {
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_SPACING, nValue);
    });
}

void CSystemLayout::SetExtraSpace(CTransaction* pTransaction, int nValue)
{
    if (CSystem* pFirst = GetSystem())
        pFirst->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_SPACE_ABOVE, nValue);
}

void CSystemLayout::SetExtraSpaceAll(CTransaction* pTransaction, int nValue)
{
    ForColumnsOrToEnd(false, [&](CSystem* pSystem) {
        pSystem->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_SPACE_ABOVE, nValue);
    });
}

void CSystemLayout::SetStaffSpacing(CTransaction* pTransaction, int nLineIndex, int nAbove, int nBelow, int nSpace,
                                    bool bToEnd)
{
    const CStaffLine* pLine = GetLine(nLineIndex);
    if (pLine == nullptr)
        return;
    // Lines exist only for shown staves, so the line index can differ from the staff index. The
    // measures of a system are looked up by the latter.
    const int staff = pLine->GetStaffIndex();
    ForColumnsOrToEnd(bToEnd, [&](CSystem* pSystem) {
        if (CMeasure* pMeasure = pSystem->GetMeasure(staff))
            pMeasure->SetSpacingUndoable(pTransaction, nAbove, nBelow, nSpace);
    });
}

void CSystemLayout::ShowStaff(CTransaction* pTransaction, int nStaffIndex, bool bToEnd)
{
    ForColumnsOrToEnd(bToEnd, [&](CSystem* pSystem) {
        if (CMeasure* pMeasure = pSystem->GetMeasure(nStaffIndex))
            pMeasure->SetVisibleUndoable(pTransaction, true);
    });
}

void CSystemLayout::ClearStaffGroup(CTransaction* pTransaction, int nStaffIndex, bool bToEnd)
{
    const CSystemManager* pManager = GetSystemManager();
    if (pManager == nullptr || pManager->GetStaff(nStaffIndex) == nullptr)
        return;
    // A missing staff has the kind -1, which matches no ossia kind. This is what stops the walks
    // below at either end of the part.
    const auto kindOf = [&](int i) {
        const CStaff* pStaff = pManager->GetStaff(i);
        return pStaff != nullptr ? pStaff->GetOssiaKind() : -1;
    };
    // The staff with the ossia staves directly above and below it.
    int first = nStaffIndex;
    // With the kinds above, normal, below, above, normal on staves 0 to 4, clearing staff 1 covers
    // 0 to 2. Staff 3 is an ossia above staff 4, so it belongs to that group and stays.
    while (kindOf(first - 1) == CStaff::KIND_OSSIA_ABOVE)
        --first;
    int last = nStaffIndex;
    while (kindOf(last + 1) == CStaff::KIND_OSSIA_BELOW)
        ++last;
    ForColumnsOrToEnd(bToEnd, [&](CSystem* pSystem) {
        for (int i = first; i <= last; ++i) {
            if (CMeasure* pMeasure = pSystem->GetMeasure(i))
                pMeasure->DeleteContentsUndoable(pTransaction, true);
        }
    });
}

namespace {

// Tells whether the line shows an ossia passage at x, both ends of a range included. A null line,
// meaning the staff is not shown here, covers nothing, so a hidden ossia staff can be used again.
bool OssiaCovers(const CStaffLine* pLine, int x)
{
    if (pLine == nullptr)
        return false;
    const std::vector<OssiaRange>& ranges = pLine->GetOssiaRanges();
    return std::any_of(ranges.begin(), ranges.end(),
                       [x](const OssiaRange& range) { return range.start <= x && x <= range.end; });
}

// The hidden measures before the staff's first shown one take its spacing,
// so that showing them later does not change the staff's look.
void CopySpacingToLeadingHidden(CTransaction* pTransaction, const CStaff* pStaff)
{
    // Finds the first visible measure, skipping missing ones. If measures 0 to 2 are hidden and 3
    // is shown, 0 to 2 take the spacing of 3; if measure 0 is shown already, nothing changes.
    int shown = 0;
    while (shown < pStaff->GetMeasureCount()
           && (pStaff->GetMeasure(shown) == nullptr || !pStaff->GetMeasure(shown)->IsVisible()))
        ++shown;
    const CMeasure* pModel = pStaff->GetMeasure(shown);
    if (pModel == nullptr)
        return;
    for (int i = 0; i < shown; ++i) {
        if (CMeasure* pMeasure = pStaff->GetMeasure(i))
            pMeasure->SetSpacingUndoable(pTransaction, pModel->GetSpaceAbove(), pModel->GetSpaceBelow(),
                                         pModel->GetStaffSpace());
    }
}

} // namespace

// Either picks an existing staff to use again (pReused) or works out the index d at which a new
// one is inserted. Returns null, without inserting, when the part, the line or its staff is
// missing.
CStaff* CSystemLayout::InsertStaffNear(CTransaction* pTransaction, const CStaffLine* pLine, bool bAfter, int nKind,
                                       int x)
{
    CSystemManager* pManager = GetSystemManager();
    CPart* pPart = pManager != nullptr ? pManager->GetOwner() : nullptr;
    if (pPart == nullptr || pLine == nullptr || pLine->m_pStaff == nullptr)
        return nullptr;
    const int s = pLine->GetStaffIndex();
    const int count = pManager->GetStaffCount();
    const auto kindOf = [&](int i) {
        const CStaff* pStaff = pManager->GetStaff(i);
        return pStaff != nullptr ? pStaff->GetOssiaKind() : -1;
    };
    CStaff* pReused = nullptr;
    // The fallback is the end or the start of the part, used when the search below finds neither a
    // neighbouring regular staff nor an edge.
    int d = bAfter ? count : 0;
    if (nKind == CStaff::KIND_NORMAL) {
        // A regular staff goes between the neighbouring staff's ossia group
        // and this staff's, or takes the neighbour's place in this line when
        // the neighbour is hidden here.
        const int step = bAfter ? 1 : -1;
        // Walking down, the neighbour's group begins with its ossias above; walking up, it begins
        // with its ossias below. Ossias of the other kind met on the way belong to this staff and
        // are passed over.
        const int ossiaOfNeighbour = bAfter ? CStaff::KIND_OSSIA_ABOVE : CStaff::KIND_OSSIA_BELOW;
        int boundary = -1;
        int i = s + step;
        for (; i >= 0 && i < count && kindOf(i) != CStaff::KIND_NORMAL; i += step) {
            // The first ossia of the neighbour's group met marks the group's edge.
            if (kindOf(i) == ossiaOfNeighbour && boundary < 0)
                boundary = bAfter ? i : i + 1;
        }
        // Take the kinds normal, below, above, normal on staves 0 to 3. Inserting after staff 0
        // passes its own ossia 1, sets the boundary to 2 and stops at staff 3. If this line shows
        // staff 3, d becomes 2, between the two groups; if not, staff 3 is used again. Inserting
        // before staff 3 also arrives at 2, from ossia 1 plus one.
        if (i >= 0 && i < count) {
            if (!HasStaff(pManager->GetStaff(i)))
                pReused = pManager->GetStaff(i);
            else
                d = boundary >= 0 ? boundary : (bAfter ? i : i + 1);
        } else if (boundary >= 0) {
            // No regular staff lies beyond, but ossias of the neighbour's kind do, so the new
            // staff goes ahead of them rather than at the end of the part.
            d = boundary;
        }
    } else if (nKind == CStaff::KIND_OSSIA_ABOVE || nKind == CStaff::KIND_OSSIA_BELOW) {
        const bool bAbove = nKind == CStaff::KIND_OSSIA_ABOVE;
        d = bAfter ? s + 1 : s;
        // Beside the staff, on its own side, an ossia staff already there is
        // used again unless this line shows a passage of it at x.
        const int neighbour = bAbove ? s - 1 : s + 1;
        // True for an ossia above placed before the staff or an ossia below placed after it. In
        // the other two combinations a new staff is always inserted.
        if (bAbove != bAfter && kindOf(neighbour) == nKind) {
            CStaff* pOssia = pManager->GetStaff(neighbour);
            if (!OssiaCovers(FindLine(pOssia), x))
                pReused = pOssia;
        }
    }
    // d matters only when nothing is used again. After an insertion, indices taken earlier, such
    // as s, may no longer fit, so the chosen staff's index is looked up afresh below.
    CStaff* pChosen = pReused != nullptr ? pReused : pPart->InsertStaffUndoable(pTransaction, nKind, d);
    if (pChosen == nullptr)
        return nullptr;
    if (nKind == CStaff::KIND_NORMAL)
        ShowStaff(pTransaction, pManager->IndexOfStaff(pChosen), false);
    // Runs after ShowStaff, because the measures just shown may include the staff's first visible
    // one, whose spacing serves as the model.
    CopySpacingToLeadingHidden(pTransaction, pChosen);
    return pChosen;
}

bool CSystemLayout::ApplyStaffOrder(const int* pOrder, int nCount, CTransaction* pTransaction, bool bWithOssias)
{
    // A line without columns reports false. In the loop the call stands before && so that the
    // remaining columns are still reordered after one has refused.
    bool bApplied = !m_columns.empty();
    for (const ColumnEntry& column : m_columns)
        bApplied = column.system->ApplyStaffOrder(pOrder, nCount, pTransaction, bWithOssias) && bApplied;
    return bApplied;
}

void CSystemLayout::RemoveUnusedVoices(CTransaction* pTransaction, const std::array<int, 400>& table, bool bToEnd)
{
    for (const auto& pLine : m_lines) {
        const int staff = pLine->GetStaffIndex();
        // The table holds 100 staves of four voices, so staff 99 with voice 3 reaches its last
        // index, 399. Staves outside that range keep their voices.
        if (staff < 0 || staff >= 100)
            continue;
        for (int voice = 0; voice < 4; ++voice) {
            if (table[size_t(staff * 4 + voice)] == 0)
                pLine->RemoveVoiceUndoable(pTransaction, voice, bToEnd);
        }
    }
}

bool CSystemLayout::SplitAt(CTransaction* pTransaction, CSystem* pLeftEnd, CSystem* pRightStart, int x)
{
    CSystem* pFirst = GetSystem();
    if (pFirst == nullptr || pLeftEnd == nullptr || pRightStart == nullptr)
        return false;
    // Each piece gives up a margin of kSplitGap at the split: the right piece
    // starts where the left one ends, at the height of this line.
    const int rightIndent = pFirst->GetLayoutParam(CSystem::PARAM_LINE_RIGHT_INDENT);
    // x is measured from the notes' left edge, so the line's left indent is added to count from
    // the page's. With a left indent of 1000 and x at 8000, the right piece is indented by 10800.
    pRightStart->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_LEFT_INDENT, x + m_nLeftIndent + kSplitGap);
    // Uses the right indent read before this overwrites it. With 20000 available, a right indent
    // of 500 and x at 8000, the new indent is 14300. On the same page width of 21500, less the
    // left indent of 1000, the left piece keeps 6200, which is x less kSplitGap.
    pFirst->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_RIGHT_INDENT,
                                   m_nAvailableWidth + rightIndent - x + kSplitGap);
    // Each piece has lost kSplitGap of room, and only the column next to the split gives it up in
    // stored width.
    pLeftEnd->ResizeUndoable(pTransaction, pLeftEnd->GetWidth() - kSplitGap);
    pRightStart->ResizeUndoable(pTransaction, pRightStart->GetWidth() - kSplitGap);
    // A negative extra space lifts the right piece by the whole height of this line, extra space
    // included. With an extra space of 300 and a height of 5000 it is -4700, so both pieces have
    // their staves at the same level.
    pRightStart->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_SPACE_ABOVE, m_nExtraSpace - GetHeight());
    for (int staff = 0; staff < pFirst->GetMeasureCount(); ++staff) {
        const CMeasure* pFrom = pFirst->GetMeasure(staff);
        CMeasure* pTo = pRightStart->GetMeasure(staff);
        // The two are the same measure when the right piece starts with the line's first system,
        // and then there is nothing to copy.
        if (pFrom == nullptr || pTo == nullptr || pFrom == pTo)
            continue;
        for (int param : {CMeasure::PARAM_SPACE_ABOVE, CMeasure::PARAM_STAFF_SPACE, CMeasure::PARAM_SPACE_BELOW,
                          CMeasure::PARAM_LYRICS_POS})
            pTo->SetParamUndoable(pTransaction, param, pFrom->GetParam(param));
    }
    return true;
}

namespace {

// Each column of the lower line merges into the column of the upper line at
// its index. The pairs are taken first: every merge deletes a lower column.
bool MergeLines(const CSystemLayout* pUpper, const CSystemLayout* pLower, CTransaction* pTransaction)
{
    if (pUpper == nullptr || pLower == nullptr || pUpper == pLower
        || pUpper->GetColumnCount() != pLower->GetColumnCount())
        return false;
    std::vector<std::pair<CSystem*, CSystem*>> pairs;
    for (int i = 0; i < pUpper->GetColumnCount(); ++i)
        pairs.emplace_back(pLower->GetColumnSystem(i), pUpper->GetColumnSystem(i));
    for (const auto& [pFrom, pInto] : pairs) {
        // Pairs merged before a refusal are not rolled back here, so false can come with part of
        // the edit already in the transaction.
        if (!pFrom->MergeInto(pInto, pTransaction))
            return false;
    }
    return true;
}

} // namespace

bool CSystemLayout::MergeWithNext(CTransaction* pTransaction)
{
    // This line is the upper one and stays; without a next line MergeLines gets null and returns
    // false.
    return MergeLines(this, GetNextLayout(), pTransaction);
}

bool CSystemLayout::MergeWithPrevious(CTransaction* pTransaction)
{
    // The roles are reversed here: the previous line takes the measures, and this line's columns
    // are the ones that go.
    return MergeLines(GetPreviousLayout(), this, pTransaction);
}

} // namespace qv
