/*
 * Looks for breaks in a stem's stroke and parts a stem shared by two voices into two records.
 * SplitTwoVoiceStem chooses a dividing row, or leaves the work to SplitByHeadKind when solid and
 * hollow heads are mixed. Either way StartLowerGroup resets the lower record and shares out the
 * stroke and beams, MoveNoteToGroup then carries the notes over, and FinishSplit rebuilds
 * rectangles, directions and order in both. The reset has to come before the first note is moved,
 * or that note would be lost.
 */
#include "Recognition/Locators/StemSplit.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

int FindStemGap(const CLocStem& stem, bool bStrict, int from, int to, int left, int right, int& first, int& last)
{
    first = last = -1;
    if (std::abs(to - from) <= 1 || stem.pLocator == nullptr)
        return 0;
    const CRunImage& runs = stem.pLocator->Runs();
    const int dir = to > from ? 1 : -1;
    const int centre = (left + right + 1) / 2;
    int gapRows = 0, gapStart = -1, gapEnd = -1;
    bool stemSeen = false;
    for (int y = from + dir; y != to; y += dir) {
        // Set anew for each row, since the call takes x by reference and the tests below read x
        // and end as the limits of the run.
        int16_t x = int16_t(left), end = 0;
        const bool white = runs.FindRunInRow(x, end, y) != 0;
        bool gap;
        if (bStrict)
            gap = white && x <= left && end >= right;
        else
            gap = white ? end > centre : end < centre;
        if (gap) {
            if (gapRows++ == 0)
                gapStart = y;
            gapEnd = y;
            continue;
        }
        // A gap is reported when a stem row follows it, so one still open at the end of the range
        // does not count. Single white rows are forgotten, and so is white met before the first
        // stem row.
        if (gapRows >= 2 && stemSeen) {
            first = gapStart;
            last = gapEnd;
            return 1;
        }
        gapRows = 0;
        stemSeen = true;
    }
    return 0;
}

namespace {

int CentreY(const CLocNote& note) { return (note.HeadRect.top + note.HeadRect.bottom) / 2; }

// The new record takes the stem's columns from top on, the stem's bottom
// end with its beams, and the stem ends at bottom.
void StartLowerGroup(CLocStem& stem, CLocStem& lower, int top, int bottom)
{
    CPageLocator* pLocator = stem.pLocator;
    lower = CLocStem(pLocator);
    lower.NotesLocated = 1;
    lower.CrossStaffCandidate = stem.CrossStaffCandidate;
    // The rectangle and the bounds are copied while the stem still has its full length; the stem
    // is shortened just after.
    lower.StemRect = stem.StemRect;
    lower.StemRect.top = top;
    lower.Bounds = stem.StemRect;
    stem.StemRect.bottom = bottom;
    lower.Ends[1] = stem.Ends[1];
    lower.EndSegmentRaw(1) = stem.EndSegmentRaw(1);
    // The bottom beams now belong to the lower group, so the stem's own end is emptied. The fresh
    // segment needs its locator set again.
    stem.Ends[1].leftCount = stem.Ends[1].rightCount = 0;
    stem.EndSegmentRaw(1) = BeamSegment{};
    stem.EndSegmentRaw(1).pLocator = pLocator;
}

} // namespace

void MoveNoteToGroup(CLocStem& stem, CLocStem& lower, int i)
{
    if (lower.NoteCount >= kMaxSearchedNotes)
        throw CLocExc_NoEmptyNote();
    CLocNote& target = lower.Note(lower.NoteCount);
    // The copy is made before RemoveNote, which shifts the next note into slot i; callers
    // therefore do not advance i after a move.
    target = stem.Note(i);
    ++lower.NoteCount;
    ++(target.LeftOfStem ? lower.LeftCount : lower.RightCount);
    RemoveNote(stem, i, false);
}

namespace {

void FinishSplit(CLocStem& stem, CLocStem& lower)
{
    stem.UpdateNoteRects();
    lower.UpdateNoteRects();
    // The upper group keeps its heads at the bottom with the stem up, the lower one the reverse.
    // SortNotes is needed because the moves left NoteOrder stale.
    stem.Direction = 0;
    lower.Direction = 1;
    SortNotes(stem);
    SortNotes(lower);
}

} // namespace

void SplitByHeadKind(CLocStem& stem, CLocStem& lower)
{
    const int n = stem.NoteCount;
    int sum = 0, sl = 0, sr = 0, left = 0, right = 0;
    IntRect S, H;
    for (int i = 0; i < n; ++i) {
        const CLocNote& note = stem.Note(i);
        sum += note.HeadRect.Height();
        UniteRect(note.Solid ? S : H, note.HeadRect);
        ++(note.LeftOfStem ? left : right);
        if (note.Solid)
            ++(note.LeftOfStem ? sl : sr);
    }
    // Without both kinds there is nothing to part, and lower is left untouched. The test on sum
    // also guards the division by n.
    if (sum == 0 || S.IsEmpty() || H.IsEmpty())
        return;
    const int a = (sum + n / 2) / n;
    bool moveSolid;
    int topUsed, bottomUsed;
    // In two-voice notation heads left of a stem usually belong to the upward stem and heads on
    // the right to the downward one. Solids found just on the left therefore stay and the hollow
    // heads move; when the sides do not decide, the kind reaching lower moves.
    if (sr == 0 || sl == left) {
        moveSolid = false;
    } else if (sl > 0 && sr != right) {
        moveSolid = !(S.bottom < H.bottom);
    } else {
        moveSolid = true;
    }
    if (moveSolid) {
        topUsed = S.top;
        bottomUsed = H.bottom;
    } else {
        topUsed = H.top;
        bottomUsed = S.bottom;
    }
    // Each stroke ends half a mean head inside its outer head. With the moving heads' top at 100,
    // the staying heads' bottom at 140 and a mean height of 16, the lower stem starts at 108 and
    // the upper one ends at 132.
    StartLowerGroup(stem, lower, topUsed + a / 2, bottomUsed - a / 2);
    for (int i = 0; i < stem.NoteCount;) {
        if ((stem.Note(i).Solid != 0) == moveSolid)
            MoveNoteToGroup(stem, lower, i);
        else
            ++i;
    }
    FinishSplit(stem, lower);
}

void SplitTwoVoiceStem(CLocStem& stem, CLocStem& lower)
{
    int solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        solid += stem.Note(i).Solid != 0;
    if (solid > 0 && solid < stem.NoteCount) {
        SplitByHeadKind(stem, lower);
        return;
    }
    int y = 0, unisonPos = -1;
    bool found = false;
    // Two heads at one position are the surest sign of two voices, so they are tried before the
    // gap.
    for (int j = 1; j < stem.NoteCount && !found; ++j)
        for (int k = 0; k < j; ++k)
            if (stem.Note(k).NotePos == stem.Note(j).NotePos) {
                y = (CentreY(stem.Note(k)) + CentreY(stem.Note(j)) + 1) / 2;
                unisonPos = stem.Note(j).NotePos;
                found = true;
                break;
            }
    if (!found) {
        int first = -1, last = -1;
        stem.UpdateNoteRects();
        if (FindStemGap(stem, true, stem.NotesRect.top, stem.NotesRect.bottom, stem.StemRect.left, stem.StemRect.right,
                        first, last)) {
            y = (first + last) / 2;
            int smallest = CentreY(stem.Note(0)), largest = smallest;
            bool anyAbove = false, allAbove = true;
            for (int i = 0; i < stem.NoteCount; ++i) {
                const int c = CentreY(stem.Note(i));
                smallest = std::min(smallest, c);
                largest = std::max(largest, c);
                anyAbove = anyAbove || c <= y;
                allAbove = allAbove && c <= y;
            }
            // Each group must get a head. With centres 100 and 130 and a gap at 135 the row
            // becomes 129, so the head at 130 moves down.
            if (!anyAbove)
                y = smallest + 1;
            else if (allAbove)
                y = largest - 1;
            found = true;
        }
    }
    if (!found && stem.NoteCount == 2) {
        y = (CentreY(stem.Note(1)) + CentreY(stem.Note(0)) + 1) / 2;
        found = true;
    }
    // The last resort cuts between the two closest neighbours: centres 100, 116, 124 and 140 give
    // row 120. On equal distances the upper pair wins.
    if (!found) {
        std::vector<int> centres;
        for (int i = 0; i < stem.NoteCount; ++i)
            centres.push_back(CentreY(stem.Note(i)));
        std::sort(centres.begin(), centres.end());
        std::size_t best = 0;
        for (std::size_t i = 1; i + 1 < centres.size(); ++i)
            if (centres[i + 1] - centres[i] < centres[best + 1] - centres[best])
                best = i;
        y = centres.size() >= 2 ? (centres[best] + centres[best + 1]) / 2 : centres.empty() ? stem.StemRect.bottom : centres[0];
    }
    StartLowerGroup(stem, lower, y + 1, y);
    bool unisonMoved = false;
    for (int i = 0; i < stem.NoteCount;) {
        const CLocNote& note = stem.Note(i);
        // The two unison heads may have the same centre, which the row cannot part, so the first
        // one right of the stem is moved regardless of its centre.
        const bool atUnison = !unisonMoved && note.NotePos == unisonPos && !note.LeftOfStem;
        if (CentreY(note) > y || atUnison) {
            unisonMoved = unisonMoved || atUnison;
            MoveNoteToGroup(stem, lower, i);
        } else
            ++i;
    }
    FinishSplit(stem, lower);
}

} // namespace qv

