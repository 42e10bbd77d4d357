/*
 * Gathers heads without stems into chords for each stave and enters them in the stave's stem table
 * beside the stemmed groups. InsertWholeNoteGroups runs the sequence: AddHeads starts or extends a
 * group, MarkBreve and SetAccidental find heads again by their exact rectangle, and Finish cleans
 * each group, finds its marks and dots, and inserts it. The breve and accidental steps come before
 * Finish, since that is where the groups go to the staves. Until then the groups are owned here,
 * in one list per stave.
 */
#include "Recognition/Locators/StemlessGroups.h"

#include "Recognition/Locators/GroupMarks.h"
#include "Recognition/Locators/LedgerLines.h"
#include "Recognition/Locators/LocMgrBeam.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/NoteDots.h"
#include "Recognition/Locators/NoteGroupChecks.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/Locators/WholeNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

StemlessGroups::StemlessGroups(CPageLocator& locator) : m_locator(locator)
{
    // One list per stave exists from the start, so a staff number indexes m_groups directly once
    // its range is checked.
    m_groups.resize(std::size_t(std::max(0, locator.StaveCount())));
}

int StemlessGroups::GroupCount(int nStaff) const
{
    return nStaff >= 0 && std::size_t(nStaff) < m_groups.size() ? int(m_groups[std::size_t(nStaff)].size()) : 0;
}

bool StemlessGroups::AddHeads(int nStaff, const std::vector<WholeNoteHit>& heads)
{
    if (heads.empty() || nStaff < 0 || std::size_t(nStaff) >= m_groups.size())
        return false;
    std::vector<std::unique_ptr<CLocStem>>& groups = m_groups[std::size_t(nStaff)];
    // The first head stands for the whole chord when looking for a group to join.
    const IntRect& first = heads.front().box;
    const int w = first.Width();
    const int c = (first.left + first.right) / 2;
    for (std::unique_ptr<CLocStem>& group : groups) {
        // The centres must lie less than two head widths apart: heads 30 wide join a group whose
        // centre is under 60 pixels away. The first group that fits takes the chord.
        if (std::abs((group->Bounds.left + group->Bounds.right) / 2 - c) >= 2 * w)
            continue;
        for (const WholeNoteHit& head : heads) {
            // A position already in the group, or a full table, skips the head without failing the
            // chord; the result is still true.
            if (group->HasNotePos(head.notePos) || group->NoteCount >= kMaxStemNotes)
                continue;
            group->AddNote(head.notePos, head.box);
            group->LedgerCount = std::max<int32_t>(group->LedgerCount, LedgerCountFor(head.notePos, head.box, nStaff));
            if (group->LedgerRect.IsEmpty())
                group->LedgerRect = head.box;
        }
        return true;
    }
    auto group = std::make_unique<CLocStem>(&m_locator);
    // InsertIntoStave reads this mark to place the entry by its heads instead of its stem
    // rectangle.
    group->AddedByDispatcher = 1;
    group->HasSolid = 0;
    int highest = 0;
    for (const WholeNoteHit& head : heads) {
        if (group->HasNotePos(head.notePos) || group->NoteCount >= kMaxStemNotes)
            continue;
        group->AddNote(head.notePos, head.box);
        highest = std::max(highest, head.notePos);
        group->LedgerCount = LedgerCountFor(highest, head.box, nStaff);
        group->LedgerRect = head.box;
    }
    groups.push_back(std::move(group));
    return true;
}

int StemlessGroups::LedgerCountFor(int nNotePos, const IntRect& rect, int nStaff) const
{
    // Positions count upward in steps of half a space, with 128 on the bottom line and 136 on the
    // top one, so this range needs no ledger lines.
    if (nNotePos >= 128 && nNotePos <= 136)
        return 0;
    CLocStave* pStave = nStaff >= 0 && nStaff < m_locator.StaveCount() ? m_locator.GetStave(nStaff) : nullptr;
    if (pStave == nullptr || pStave->Params().staff == nullptr)
        return 0;
    const StaveParams& params = pStave->Params();
    const bool above = nNotePos > 136;
    // The number of steps beyond the outer line: position 140 gives 4, and so does 124.
    const int b = above ? nNotePos - 136 : 128 - nNotePos;
    StaveBreakpoint lines;
    lines.x = (rect.left + rect.right) / 2;
    StaffEntryLinesAtX(lines, *params.staff);
    // At least one line is assumed and the table size is the upper limit, so the index n - 1 below
    // stays in range.
    const int n = std::clamp<int>(lines.lineCount, 1, kMaxStaveLines);
    const double s = params.staff->lineSpacing;
    IntRect strip = rect;
    strip.left -= int(0.1 * rect.Width());
    // The width already includes the widening on the left; a head 30 wide gains 3 pixels on each
    // side.
    strip.right += int(0.1 * strip.Width());
    if (above) {
        // The strip stops half a space short of the outer staff line, which would otherwise be
        // counted as a ledger line. At a spacing of 20 it ends 10 pixels above the top line, and
        // its outer edge is drawn in by 6.
        strip.bottom = int(lines.lineY[0] - 0.5 * s);
        strip.top += int(0.3 * s);
    } else {
        strip.top = int(lines.lineY[n - 1] + 0.5 * s);
        strip.bottom -= int(0.3 * s);
    }
    if (strip.IsEmpty())
        return 0;
    int32_t positions[20];
    LedgerResult result;
    try {
        // The number of lines sought grows with the distance, from b = 4 giving 4, and is capped
        // at the 20 entries of positions.
        return LedgerLines(strip, lines, positions, std::min(b / 2 + 2, 20), result, params, m_locator.Runs(),
                           IntRect{});
    } catch (const CLocExc&) {
        return 0;
    }
}

void StemlessGroups::FinishGroup(CLocStem& group, int nStaff, bool bBowings)
{
    const StaveParams& params = m_locator.GetStave(nStaff)->Params();
    SortNotes(group);
    // One head read twice, on a line and in the space beside it: the
    // space holds it.
    for (int d = 0; d < group.NoteCount; ++d)
        for (int i = d + 1; i < group.NoteCount;) {
            const CLocNote& a = group.Note(d);
            const CLocNote& b = group.Note(i);
            // Neighbouring positions whose left edges differ by at most a quarter of a head width
            // are one head. The two heads of a real second normally stand side by side, so they
            // are kept.
            if (std::abs(a.NotePos - b.NotePos) != 1 ||
                std::abs(a.HeadRect.left - b.HeadRect.left) > a.HeadRect.Width() / 4) {
                ++i;
                continue;
            }
            // Even positions are lines, as 128 is the bottom line: of 131 and 132 the note at 132
            // goes.
            const bool dGoes = a.NotePos % 2 == 0;
            RemoveNote(group, dGoes ? d : i, false);
            // Another note has moved into slot d, so the comparison starts over from its
            // neighbour.
            if (dGoes)
                i = d + 1;
        }
    // The removals left NoteOrder stale, and the rectangles must shrink to the remaining heads
    // before marks and dots are sought around them.
    SortNotes(group);
    group.UpdateNoteRects();
    group.UpdateBounds(false);
    FindGroupMarks(group, params, bBowings);
    // A whole note's dot stands right of its head as a stem's note's does;
    // the chord takes the most dots any head shows.
    FindNoteDots(group, params);
    group.GroupDotCount = 0;
    for (int k = 0; k < group.NoteCount; ++k)
        group.GroupDotCount = std::max(group.GroupDotCount, group.Note(k).DotCount);
    group.DotsRight = group.NotesRect.right;
    for (int k = 0; k < group.NoteCount; ++k)
        if (group.Note(k).DotCount > 0)
            group.DotsRight = std::max(group.DotsRight, group.Note(k).DotRect.right);
    // Runs after FindGroupMarks, because it works on the marks found there.
    if (group.LedgerCount > 0)
        DropTenutoOnLedger(group, group.LedgerRect, params);
    group.UpdateBounds(true);
}

bool StemlessGroups::Finish(bool bBowings)
{
    if (m_groups.empty())
        return false;
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        for (std::unique_ptr<CLocStem>& group : m_groups[i]) {
            // The handler sits inside the loop, so a failing group is left out without stopping
            // the others. A group without notes is not inserted.
            try {
                FinishGroup(*group, int(i), bBowings);
                if (group->NoteCount > 0)
                    InsertIntoStave(int(i), *group);
            } catch (const CLocExc&) {
                // The next group goes on.
            }
        }
    return true;
}

void StemlessGroups::InsertIntoStave(int nStaff, const CLocStem& group)
{
    CLocStave* pStave = m_locator.GetStave(nStaff);
    // One slot of the stave's table is always left free by this test.
    if (pStave == nullptr || pStave->StemCount() >= kMaxStaveStems - 1)
        return;
    // The table runs right to left; a stemless group stands where its heads
    // begin.
    int at = 0;
    // The group goes before the first entry that starts further left. With left edges 900, 600 and
    // 300 a group at 450 gets index 2; at an equal edge it goes after the existing entry.
    while (at < pStave->StemCount()) {
        const CLocStem& stem = pStave->GetStem(at);
        const int left = stem.AddedByDispatcher ? stem.NotesRect.left : stem.StemRect.left;
        if (left < group.NotesRect.left)
            break;
        ++at;
    }
    try {
        pStave->InsertStemAt(at, group);
        // The beams' references to the stems from here on move up by one.
        m_locator.Beams().StemInserted(nStaff, at, false);
    } catch (const CLocExc&) {
    }
}

void StemlessGroups::MarkBreve(int nStaff, const IntRect& head)
{
    // The head must equal the rectangle stored in the note, edge for edge; a box that matches no
    // note changes nothing.
    if (nStaff < 0 || std::size_t(nStaff) >= m_groups.size())
        return;
    for (std::unique_ptr<CLocStem>& group : m_groups[std::size_t(nStaff)])
        for (int k = 0; k < group->NoteCount; ++k)
            if (group->Note(k).HeadRect == head)
                group->Breve = 1;
}

void StemlessGroups::SetAccidental(int nStaff, const IntRect& head, int nKind)
{
    if (nStaff < 0 || std::size_t(nStaff) >= m_groups.size())
        return;
    for (std::unique_ptr<CLocStem>& group : m_groups[std::size_t(nStaff)])
        for (int k = 0; k < group->NoteCount; ++k)
            if (group->Note(k).HeadRect == head)
                group->Note(k).AccidentalKind = nKind;
}

void StemlessGroups::Free()
{
    // The lists are emptied but not removed, so staff numbers stay valid and AddHeads can be used
    // again.
    for (std::vector<std::unique_ptr<CLocStem>>& groups : m_groups)
        groups.clear();
}

void InsertWholeNoteGroups(const std::vector<std::vector<WholeNoteHit>>& chords, CPageLocator& locator,
                           bool bBowings, const std::vector<std::pair<IntRect, int>>& signs,
                           const std::function<bool(const WholeNoteHit&)>& isBreve)
{
    StemlessGroups groups(locator);
    for (const std::vector<WholeNoteHit>& chord : chords) {
        // The first head's staff decides where the whole chord goes.
        if (chord.empty() || !groups.AddHeads(chord.front().staff, chord))
            continue;
        // The callback may be empty, in which case no breve is marked; otherwise the first head
        // answers for the chord.
        if (isBreve && isBreve(chord.front()))
            groups.MarkBreve(chord.front().staff, chord.front().box);
        // Signs are paired with heads by equal rectangles, and if two signs name one head the
        // later one wins.
        for (const WholeNoteHit& head : chord)
            for (const std::pair<IntRect, int>& sign : signs)
                if (sign.first == head.box)
                    groups.SetAccidental(head.staff, head.box, sign.second);
    }
    groups.Finish(bBowings);
}

} // namespace qv
