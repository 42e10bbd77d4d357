/*
 * Turns a bare stem stroke into a note group. LocateStemNotes drives the work: CollectStemNotes
 * fills the note table from the stem's two lists of candidates, then the direction is checked
 * against where the heads lie, the stroke is lengthened to broken-off flags, and the flags are
 * counted. All steps share the CLocStem record, whose Notes table is packed from index 0 to
 * NoteCount - 1, while NoteOrder holds pointers into that table. Removing a note shifts the table,
 * so SortNotes has to run again before NoteOrder is read.
 */
#include "Recognition/Locators/StemNotes.h"

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Locators/BeamLines.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/NoteGroupChecks.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/ProfileExtent.h"
#include "Recognition/Locators/StemFlags.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/NoteheadTests.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace qv {

namespace {

glyphon::SymbolBox BoxOf(const IntRect& r)
{
    return {r.left, r.top, r.Width(), r.Height()};
}

// On a page whose stems a scan left as beads, a flagged stem's stroke can
// stop short of its flags: the scan broke the stem for a few rows between
// the last bead and the flags' roots. Past the end away from the heads, a
// gap of at most a space in the stem's columns followed by ink there
// that runs on for a space at least, with ink beside it on the right but
// for a few rows (a flag leaves the stem rightwards at either end), is the stem's
// flagged end: the stroke reaches on to its end.
void ReachFlagsPastBeadedEnd(CLocStem& stem, const StaveParams& params)
{
    if (stem.pLocator == nullptr || !stem.pLocator->BeadedStrokes() || params.staff == nullptr ||
        stem.NoteCount == 0 || stem.Ends[0].HasLines() || stem.Ends[1].HasLines())
        return;
    const CRunImage& runs = stem.pLocator->Runs();
    IntRect& r = stem.StemRect;
    const int s = params.staff->lineSpacing;
    // The stem is followed at the end that stands farther out from the heads. With a stem from 100
    // to 180 and heads from 98 to 112 the distances are -2 and 68, so the search goes down.
    const bool down = stem.NotesRect.top - r.top < r.bottom - stem.NotesRect.bottom;
    const int step = down ? 1 : -1;
    const auto inked = [&](int y, int from, int to) {
        return y >= 0 && y < runs.Height() &&
               runs.CountBlackInRow(y, std::max(0, from), std::min(runs.Width(), to)) > 0;
    };
    // The bottom is exclusive and the top inclusive, so either choice is the first row outside the
    // stroke.
    int y = down ? r.bottom : r.top - 1;
    int gap = 0;
    // Rows off the image count as white, so the walk ends after at most s + 1 steps even at the
    // page edge. One extra column on each side lets the stroke drift slightly across the gap.
    while (gap <= s && !inked(y, r.left - 1, r.right + 1)) {
        y += step;
        ++gap;
    }
    // Without a gap the stroke is not broken here, and with more than a space of white the ink
    // beyond is taken for something else.
    if (gap == 0 || gap > s)
        return;
    const int first = y;
    int last = y, white = 0;
    // A row counts when both the stem's columns and the space right of them have ink. The white
    // count restarts at each such row, so at a spacing of 20 five failing rows in a row are
    // bridged and the sixth ends the walk. The cap of three spaces keeps the stroke from running
    // into distant ink.
    for (; y >= 0 && y < runs.Height() && std::abs(y - first) < 3 * s; y += step) {
        if (inked(y, r.left - 1, r.right + 1) && inked(y, r.right, r.right + s)) {
            last = y;
            white = 0;
        } else if (++white > s / 4) {
            break;
        }
    }
    // Both end rows are included: at a spacing of 20 the last good row must lie at least 19 rows
    // from the first.
    if (std::abs(last - first) + 1 < s)
        return;
    if (down)
        r.bottom = last + 1;
    else
        r.top = last;
}

} // namespace

int MeasureNotehead(CPageLocator& locator, CLocNote& note, bool bLeftOfStem, int nNotePos, const IntRect& rect,
                    const StaveParams& params)
{
    HeadMeasure measure;
    const bool found = MeasureNoteheadBeside(locator.Runs(), params, measure, bLeftOfStem, nNotePos, rect);
    note.LeftOfStem = bLeftOfStem ? 1 : 0;
    note.NotePos = nNotePos;
    note.FitScore = measure.score;
    note.Taken = found ? 1 : 0;
    // On a miss the side, position and score are still written, but HeadRect and Solid keep what
    // the note held before.
    if (!found)
        return 0;
    note.HeadRect = measure.candidate;
    note.Solid = measure.confirmed;
    // The network needs the line spacing for its square, so without a staff the measured verdict
    // stands. It also stands for a code other than the two tested below.
    if (note.ClassifyHollow && !note.Solid && params.staff) {
        const IntRect& h = note.HeadRect;
        const SizeRect square = CenteredSquare(SizeRect{h.left, h.top, h.Width(), h.Height()}, params.staff->lineSpacing);
        const int code = locator.ClassifyNotehead({square.x, square.y, square.width, square.height});
        if (code == kCodeSolidHead)
            note.Solid = 1;
        else if (code == kCodeNoHead)
            note.Taken = 0;
    }
    return note.Taken;
}

int LocateStemNotes(CLocStem& stem, StaveParams& params)
{
    if (stem.StemRect.IsEmpty())
        throw CLocExc_BadRect(stem.StemRect);
    // Cleared first, so that each early return leaves the stem marked as no group.
    stem.NotesLocated = 0;
    EndSummaryRecheck(stem, 0, params);
    EndSummaryRecheck(stem, 1, params);
    if (CollectStemNotes(stem, params) == 0)
        return 0;
    stem.UpdateDirection();
    // The heads hang at the end the direction names; a stem that reaches on
    // past them at the other end carries no group there.
    const int dTop = stem.NotesRect.top - stem.StemRect.top;
    const int dBottom = stem.StemRect.bottom - stem.NotesRect.bottom;
    // Direction 0 means heads at the bottom. A stem from 100 to 170 with heads from 96 to 112
    // gives dTop -4 and dBottom 58, which contradicts direction 0, so the group is dissolved.
    if ((stem.Direction == 0 && dTop <= 0 && dBottom > 0) || (stem.Direction == 1 && dTop > 0 && dBottom <= 0)) {
        for (int i = 0; i < kMaxStemNotes; ++i)
            stem.Notes[i].Reset();
        std::fill(std::begin(stem.NoteOrder), std::end(stem.NoteOrder), nullptr);
        stem.NoteCount = stem.LeftCount = stem.RightCount = 0;
        stem.NotesRect = stem.NotesAccRect = IntRect{};
        return 0;
    }
    // This must precede CountFlags, which searches along StemRect and stretches FlagsRect to its
    // end.
    ReachFlagsPastBeadedEnd(stem, params);
    CountFlags(stem, params);
    stem.UpdateBounds(true);
    stem.NotesLocated = 1;
    return 1;
}

void CountFlags(CLocStem& stem, const StaveParams& params)
{
    if (!stem.HasSolid || stem.Ends[0].leftCount > 0 || stem.Ends[0].rightCount > 0 || stem.Ends[1].leftCount > 0 ||
        stem.Ends[1].rightCount > 0 || stem.pLocator == nullptr)
        return;
    // The box has to start empty, because the hymnal count unites its blocks into it and the other
    // count leaves it alone when it finds nothing.
    stem.FlagsRect = IntRect{};
    // Flags hang at the end away from the heads.
    const int side = stem.Direction == 0 ? 1 : 0;
    stem.FlagCount = stem.pLocator->HymnalFlags()
                         ? CountHymnalFlags(stem.pLocator->Runs(), stem.StemRect, side, stem.FlagsRect, params)
                         : CountStemFlags(*stem.pLocator, stem.StemRect, side, stem.FlagsRect, params);
    if (stem.FlagCount <= 0)
        return;
    if (stem.Direction == 1)
        stem.FlagsRect.bottom = stem.StemRect.bottom;
    else
        stem.FlagsRect.top = stem.StemRect.top;
}

int CollectStemNotes(CLocStem& stem, StaveParams& params)
{
    stem.NoteCount = stem.LeftCount = stem.RightCount = 0;
    if (stem.BuildTries(params) == 0)
        return 0;
    // The inner handlers end one step when the table is full and let the next one run. The outer
    // handler catches the other locator exceptions, which skip the remaining checks but still
    // reach the sorting below.
    try {
        try {
            stem.MeasureTries(params);
        } catch (const CLocExc_NoEmptyNote&) {
            // A full group keeps the heads it has.
        }
        try {
            VerifySecondTries(stem, params);
        } catch (const CLocExc_NoEmptyNote&) {
        }
        if (stem.NoteCount > 0) {
            ResolveNoteConflicts(stem, params);
            stem.UpdateNoteRects();
        }
    } catch (const CLocExc&) {
        // The heads found so far stand.
    }
    SortNotes(stem);
    const int height = stem.StemRect.Height();
    // The sum is three quarters of the staff height, rounded: 80 gives 60 and 81 gives 61. Shorter
    // stems and quick searches still return their heads but add nothing to the head width
    // statistics in params.
    if (stem.QuickSearch || height < (3 * params.staffHeight + 2) / 4)
        return stem.NoteCount;
    for (int i = 0; i < stem.NoteCount; ++i) {
        const CLocNote& note = stem.Note(i);
        if (note.Solid)
            AddFlaggedHeadWidth(params, note.HeadRect.Width());
        else
            AddPlainHeadWidth(params, note.HeadRect.Width());
    }
    return stem.NoteCount;
}

void VerifySecondTries(CLocStem& stem, const StaveParams& params)
{
    for (int t = 0; t < stem.SecondTryCount;) {
        const glyphon::SymbolBox candidate = BoxOf(stem.SecondTries[t].rect);
        bool repeat = false;
        for (int i = 0; i < stem.NoteCount && !repeat; ++i) {
            const glyphon::SymbolBox head = BoxOf(stem.Note(i).HeadRect);
            const long smaller = std::min(long(candidate.width) * candidate.height, long(head.width) * head.height);
            // A candidate repeats a head when they share at least 60 percent of the smaller box.
            // For boxes of 20 by 16 and 24 by 16 the smaller area is 320, so 192 shared pixels are
            // enough.
            repeat = smaller > 0 && long(glyphon::IntersectionArea(candidate, head)) * 1000 >= 600 * smaller;
        }
        if (!repeat) {
            ++t;
            continue;
        }
        // The later candidates close up and t stays, since its slot now holds the next one.
        std::copy(stem.SecondTries + t + 1, stem.SecondTries + stem.SecondTryCount, stem.SecondTries + t);
        --stem.SecondTryCount;
    }
    const int s = params.staff ? params.staff->lineSpacing : 0;
    for (int t = 0; t < stem.SecondTryCount; ++t) {
        // Tested before the network is asked; CollectStemNotes catches this and keeps the notes
        // added so far.
        if (stem.NoteCount >= kMaxSearchedNotes)
            throw CLocExc_NoEmptyNote();
        const NoteTry& c = stem.SecondTries[t];
        const int d = 3 * s + 1;
        // The window is centred on the candidate's middle pixel. At a spacing of 20 its side is
        // 61, and a candidate at left 100 with width 24 has its middle at 111, so the window
        // starts at 81.
        const glyphon::SymbolBox window{(2 * c.rect.left + c.rect.Width() - 1) / 2 - d / 2,
                                        (2 * c.rect.top + c.rect.Height() - 1) / 2 - d / 2, d, d};
        const int code = stem.pLocator->ClassifySolidNotehead(window);
        if (code != kCodeSolidHead && code != kCodeHollowHead)
            continue;
        CLocNote& note = stem.Note(stem.NoteCount++);
        note.Take(c.NotePos, c.rect);
        note.FromSecondList = 1;
        note.LeftOfStem = c.side == 0 ? 1 : 0;
        note.Solid = code == kCodeSolidHead ? 1 : 0;
        ++(c.side == 0 ? stem.LeftCount : stem.RightCount);
    }
}

void RemoveNote(CLocStem& stem, int n, bool bAlsoOrder)
{
    if (n < 0 || n >= stem.NoteCount)
        throw CLocExc_BadNumNote(n);
    CLocNote* const pNote = &stem.Note(n);
    if (bAlsoOrder) {
        CLocNote** const end = std::end(stem.NoteOrder);
        CLocNote** const at = std::find(std::begin(stem.NoteOrder), end, pNote);
        if (at != end) {
            std::copy(at + 1, end, at);
            *(end - 1) = nullptr;
        }
    }
    // The side has to be read before the shift, after which this slot holds the next note.
    --(pNote->LeftOfStem ? stem.LeftCount : stem.RightCount);
    for (int i = n; i + 1 < stem.NoteCount; ++i)
        stem.Note(i) = stem.Note(i + 1);
    --stem.NoteCount;
    stem.Note(stem.NoteCount).Reset();
}

void RemoveNotesOfKind(CLocStem& stem, int nKey)
{
    bool removed = false;
    for (int i = 0; i < stem.NoteCount;) {
        // Solid equal to 0 is compared with the key, so key 1 matches hollow notes and another key
        // solid ones. After a removal i stays, because the next note has moved into its place.
        if ((stem.Note(i).Solid == 0) == (nKey == 1)) {
            RemoveNote(stem, i, false);
            removed = true;
        } else {
            ++i;
        }
    }
    if (!removed)
        return;
    stem.UpdateNoteRects();
    stem.UpdateBounds(false);
}

void SortNotes(CLocStem& stem)
{
    // The notes stay where they are and just the pointers are sorted. Slots past the count are
    // null, and copying the whole array wipes old pointers from NoteOrder.
    CLocNote* order[kMaxStemNotes] = {};
    const int count = std::min(stem.NoteCount, kMaxStemNotes);
    stem.LeftCount = stem.RightCount = 0;
    for (int i = 0; i < count; ++i) {
        order[i] = &stem.Note(i);
        ++(order[i]->LeftOfStem ? stem.LeftCount : stem.RightCount);
    }
    // Top of the page first; at one position the head right of the stem.
    std::stable_sort(order, order + count, [](const CLocNote* a, const CLocNote* b) {
        if (a->NotePos != b->NotePos)
            return a->NotePos > b->NotePos;
        return !a->LeftOfStem && b->LeftOfStem;
    });
    std::copy(std::begin(order), std::end(order), std::begin(stem.NoteOrder));
}

void SetGroupDots(CLocStem& stem)
{
    int counts[4] = {};
    for (int i = 0; i < stem.NoteCount; ++i)
        if (stem.Note(i).DotCount >= 0 && stem.Note(i).DotCount <= 3)
            ++counts[stem.Note(i).DotCount];
    // The first maximum wins, so two notes with one dot and two with none give 0. Dot counts
    // outside 0 to 3 have no vote.
    stem.GroupDotCount = int32_t(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
    if (stem.GroupDotCount < 1)
        return;
    // Starting from the heads' edge keeps DotsRight from falling left of it.
    stem.DotsRight = stem.NotesRect.right;
    for (int i = 0; i < stem.NoteCount; ++i)
        if (stem.Note(i).DotCount == stem.GroupDotCount)
            stem.DotsRight = std::max(stem.DotsRight, stem.Note(i).DotRect.right);
    stem.Bounds.right = std::max(stem.Bounds.right, stem.DotsRight);
}

} // namespace qv
