/*
 * Keeps one stem's note group consistent and works out where noteheads may sit along the stem.
 * BuildTries lays out candidate places from the staff and ledger lines and the beam summaries in
 * Ends, and MeasureTries turns those that hold a head into notes. The box and direction methods
 * then derive their results from the notes, so they must run after any change to them.
 * StavePosCode maps a point to the same position codes that the candidates carry. Records are
 * copied freely when a stave shifts its table, so Assign has to leave no pointer into the source.
 */
#include "Recognition/Locators/LocStem.h"

#include "Recognition/Locators/LedgerLines.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

// Moves each edge of a outwards to take in b, whatever either holds.
void GrowEdges(IntRect& a, const IntRect& b)
{
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

} // namespace

void UniteRect(IntRect& a, const IntRect& b)
{
    if (b.IsEmpty())
        return;
    // An empty a is replaced, not grown; growing a zeroed rectangle would stretch the result to
    // the page origin.
    if (a.IsEmpty())
        a = b;
    else
        GrowEdges(a, b);
}

void CLocNote::Reset()
{
    // The assignment below clears every field, so the locator is held aside and put back.
    CPageLocator* const p = pLocator;
    *this = CLocNote{};
    pLocator = p;
}

void CLocNote::Take(int nNotePos, const IntRect& head)
{
    // Must come first, since it would wipe the fields set below.
    Reset();
    NotePos = nNotePos;
    HeadRect = head;
    Taken = 1;
}

CLocStem::CLocStem(CPageLocator* pPageLocator)
{
    pLocator = pPageLocator;
    for (BeamSegment& beam : m_beams)
        beam.pLocator = pPageLocator;
    // Set before Reset, which keeps each note's locator as it finds it.
    for (CLocNote& note : Notes)
        note.pLocator = pPageLocator;
    Reset();
}

// Brings the record back to an unused state but leaves pLocator alone, so the stem can be filled
// again at once.
void CLocStem::Reset()
{
    NotesLocated = CrossStaffCandidate = 0;
    Direction = 0;
    LedgerCount = NoteCount = TryCount = GroupDotCount = DotsRight = MarkFlags = FlagCount = 0;
    AddedByDispatcher = Breve = LeftCount = RightCount = Emitted = 0;
    QuickSearch = 0;
    // The one flag here that starts at 1, matching its default in the class.
    HasSolid = 1;
    StemRect = Bounds = NotesRect = NotesAccRect = LedgerRect = FlagsRect = IntRect{};
    for (IntRect& r : MarkRects)
        r = IntRect{};
    for (NoteTry& t : Tries)
        t = NoteTry{};
    for (EndSummary& end : Ends)
        end = EndSummary{};
    for (BeamSegment& beam : m_beams)
        beam.Reset();
    for (CLocNote& note : Notes)
        note.Reset();
    std::fill(std::begin(NoteOrder), std::end(NoteOrder), nullptr);
}

void CLocStem::Assign(const CLocStem& source)
{
    // Besides saving work, this keeps std::copy from being given a destination that is its own
    // source, which it does not allow.
    if (&source == this)
        return;
    NotesLocated = source.NotesLocated;
    CrossStaffCandidate = source.CrossStaffCandidate;
    StemRect = source.StemRect;
    Bounds = source.Bounds;
    Direction = source.Direction;
    pLocator = source.pLocator;
    std::copy(std::begin(source.Ends), std::end(source.Ends), std::begin(Ends));
    std::copy(std::begin(source.m_beams), std::end(source.m_beams), std::begin(m_beams));
    std::copy(std::begin(source.Tries), std::end(source.Tries), std::begin(Tries));
    TryCount = source.TryCount;
    std::copy(std::begin(source.Notes), std::end(source.Notes), std::begin(Notes));
    // Turns each pointer into an index in the source's Notes and back into a pointer here: one to
    // source note 3 becomes one to this stem's note 3. Copied as they are, the pointers would
    // follow the old record, which may be overwritten or reset next.
    for (int i = 0; i < kMaxStemNotes; ++i)
        NoteOrder[i] = source.NoteOrder[i] ? &Notes[source.NoteOrder[i] - source.Notes] : nullptr;
    NoteCount = source.NoteCount;
    NotesRect = source.NotesRect;
    NotesAccRect = source.NotesAccRect;
    HasSolid = source.HasSolid;
    AddedByDispatcher = source.AddedByDispatcher;
    Breve = source.Breve;
    LeftCount = source.LeftCount;
    RightCount = source.RightCount;
    LedgerCount = source.LedgerCount;
    LedgerRect = source.LedgerRect;
    GroupDotCount = source.GroupDotCount;
    DotsRight = source.DotsRight;
    std::copy(std::begin(source.MarkRects), std::end(source.MarkRects), std::begin(MarkRects));
    MarkFlags = source.MarkFlags;
    FlagCount = source.FlagCount;
    FlagsRect = source.FlagsRect;
    Emitted = source.Emitted;
    QuickSearch = source.QuickSearch;
}

CLocNote& CLocStem::Note(int i)
{
    // The limit is the table size and not NoteCount, because AddNote and MeasureTries fetch the
    // record just past the last note to fill it.
    if (unsigned(i) >= unsigned(kMaxStemNotes))
        throw CLocExc_BadNumNote(i);
    return Notes[i];
}

const CLocNote& CLocStem::Note(int i) const
{
    // Shares the range check with the other overload; the cast is harmless because that one
    // changes nothing.
    return const_cast<CLocStem*>(this)->Note(i);
}

bool CLocStem::HasNotePos(int nNotePos) const
{
    for (int i = 0; i < NoteCount; ++i)
        if (Note(i).NotePos == nNotePos)
            return true;
    return false;
}

CLocNote& CLocStem::AddNote(int nNotePos, const IntRect& head)
{
    // The table has 16 entries: a 17th note would be written past it.
    if (NoteCount >= kMaxStemNotes)
        throw CLocExc_NoEmptyNote();
    CLocNote& note = Note(NoteCount);
    note.Take(nNotePos, head);
    ++NoteCount;
    AddedByDispatcher = 1;
    // The first head replaces whatever box was there instead of growing it.
    if (NoteCount == 1)
        Bounds = head;
    else
        GrowEdges(Bounds, head);
    // A group built this way takes its heads' common box as its stem rectangle, so an earlier
    // StemRect is lost.
    NotesRect = StemRect = Bounds;
    NotesLocated = 1;
    return note;
}

BeamSegment& CLocStem::EndSegment(int nEnd)
{
    BeamSegment& segment = EndSegmentRaw(nEnd);
    if (!segment.valid)
        throw CLocExc_NotRecognizedBeam();
    return segment;
}

int CLocStem::BuildTries(const StaveParams& params)
{
    // The tries double as a cache; Reset empties them, and a search that found no lines leaves
    // them empty and is repeated on the next call.
    if (TryCount > 0)
        return TryCount;
    const CRunImage& runs = pLocator->Runs();
    const int pageWidth = runs.Width();
    const int pageHeight = runs.Height();
    const int cx = (StemRect.left + StemRect.right + 1) / 2;
    StaveBreakpoint lines;
    lines.x = cx;
    StaffEntryLinesAtX(lines, *params.staff);
    // The width allowed for a head: the mean flagged head width plus an eighth.
    const int w = 9 * params.flaggedHeadWidth.mean / 8;
    const int step = LineStep(lines, params);

    // An eighth of the staff height, rounded: 80 gives 10 rows past each end of the stem, kept on
    // the page.
    const int margin = (params.staffHeight + 4) / 8;
    int upper = std::max(0, StemRect.top - margin);
    int lower = std::min(pageHeight - 1, StemRect.bottom + margin);

    // The rows of the beam lines at the stem's ends, where no head sits.
    IntRect beamZone{StemRect.left, 0, StemRect.right, 0};
    for (const EndSummary& end : Ends)
        for (const int side : {0, 1}) {
            if ((side == 0 ? end.leftCount : end.rightCount) <= 0)
                continue;
            const int inner = side == 0 ? end.leftInnerY : end.rightInnerY;
            // The inner line may lie above or below the stack's start, so the two are ordered
            // before they form a rectangle.
            UniteRect(beamZone, IntRect{StemRect.left, std::min(end.stackStartY, inner), StemRect.right,
                                        std::max(end.stackStartY, inner)});
        }

    int32_t leftPositions[32], rightPositions[32];
    LedgerResult left, right;
    // Each strip reaches about 5/4 of w to its own side and 1/4 across the stem. With cx 200 and w
    // 16, the left one runs from 181 to 202 and the right one from 196 to 220.
    const IntRect leftStrip{std::max(0, cx - (5 * w + 2) / 4 + 1), upper,
                            std::min(pageWidth - 1, cx + (w + 2) / 4 - 2), lower};
    const IntRect rightStrip{std::max(0, cx - (w + 2) / 4), upper, std::min(pageWidth - 1, cx + (5 * w + 2) / 4),
                             lower};
    const int leftNew = LedgerLines(leftStrip, lines, leftPositions, 32, left, params, runs, beamZone);
    const int rightNew = LedgerLines(rightStrip, lines, rightPositions, 32, right, params, runs, beamZone);
    // More new lines win; on equal numbers the right side wins only with fewer lines in all, and a
    // full tie goes to the left.
    const bool rightWins = rightNew > leftNew || (rightNew == leftNew && right.count < left.count);
    const LedgerResult& won = rightWins ? right : left;
    const int32_t* positions = rightWins ? rightPositions : leftPositions;
    LedgerCount = rightWins ? rightNew : leftNew;
    LedgerRect = won.newLines;
    if (won.count == 0)
        return 0;

    // Heads stay clear of the beam lines.
    for (const int side : {0, 1}) {
        // Done after the line search, which still needed the whole range. Thickness is negative at
        // the bottom end, so the same addition moves both limits inwards: 300 with 10 gives 305,
        // 500 with -10 gives 495.
        if ((side == 0 ? Ends[0].leftCount : Ends[0].rightCount) > 0)
            upper = std::max(upper, (side == 0 ? Ends[0].leftInnerY : Ends[0].rightInnerY) + Ends[0].thickness / 2);
        if ((side == 0 ? Ends[1].leftCount : Ends[1].rightCount) > 0)
            lower = std::min(lower, (side == 0 ? Ends[1].leftInnerY : Ends[1].rightInnerY) + Ends[1].thickness / 2);
    }

    try {
        for (const int side : {0, 1}) {
            const int x0 = side == 0 ? std::max(0, StemRect.left - w) : StemRect.right;
            const int x1 = side == 0 ? StemRect.left : std::min(pageWidth, StemRect.right + w);
            auto store = [&](int top, int bottom, int code) {
                if (TryCount >= kMaxNoteTries)
                    throw CLocExc_NoEmptyNoteTry();
                Tries[TryCount++] = NoteTry{IntRect{x0, top, x1, bottom}, side, code};
            };
            int code = won.topCode;
            int k = 0;
            // Each line passed lowers the code by 2, so code stays that of line k.
            while (k < won.count && positions[k] < upper) {
                code -= 2;
                ++k;
            }
            // No line lies at or below the upper limit, so this side gets no places.
            if (k == won.count)
                continue;
            int gap = step;
            int height = gap - 2;
            int line = positions[k];
            int centre = line;
            // There is room for a head in the space above the first line. With the line at 400 and
            // a gap of 20, upper must be below 385, and the place covers 381 to 399 with the code
            // one higher.
            if (upper < centre - 3 * gap / 4) {
                if (k > 0) {
                    gap = centre - positions[k - 1];
                    height = gap - 2;
                }
                store(centre - gap / 2 - height / 2, centre - gap / 2 - height / 2 + height, code + 1);
            }
            // The limit is too close for a head on the line itself, so the walk starts in the
            // space below it, half a gap down and one code lower.
            if (upper >= centre - gap / 4) {
                if (k + 1 < won.count) {
                    gap = positions[k + 1] - centre;
                    height = (7 * gap + 4) / 8;
                }
                --code;
                centre += gap / 2;
            }
            while (centre < lower - height / 4) {
                const int bottom = centre + height - height / 2;
                store(centre - height / 2, bottom, code);
                if (bottom >= pageHeight)
                    break;
                // Even codes are lines, so the next place is the space half a gap below; from a
                // space the walk goes on to the next line. Lines at 400 and 420 give centres 400,
                // 410, 420 with codes such as 136, 135, 134.
                if (code % 2 == 0) {
                    centre = line + gap / 2;
                } else {
                    // The next line position, or one step on past the last.
                    ++k;
                    line = k < won.count ? positions[k] : line + gap;
                    if (k + 1 < won.count)
                        gap = positions[k + 1] - positions[k];
                    // Seven eighths of the gap, rounded, so a gap of 20 gives a height of 18.
                    height = (7 * gap + 4) / 8;
                    centre = line;
                }
                --code;
            }
        }
    } catch (const CLocExc_NoEmptyNoteTry&) {
        // The places stored so far stand.
    }
    return TryCount;
}

void CLocStem::MeasureTries(const StaveParams& params)
{
    for (int t = 0; t < TryCount; ++t) {
        const NoteTry& candidate = Tries[t];
        // Checked before measuring, so a candidate still waiting when 15 notes are held ends the
        // search even if no head is there.
        if (NoteCount >= kMaxSearchedNotes)
            throw CLocExc_NoEmptyNote();
        // The next record is claimed in advance; a failed measurement gives it back and resets it
        // below.
        CLocNote& note = Note(NoteCount++);
        note.Reset();
        note.ClassifyHollow = note.FirstAttempt = QuickSearch == 0 ? 1 : 0;
        const bool left = candidate.side == 0;
        int found = MeasureNotehead(*pLocator, note, left, candidate.NotePos, candidate.rect, params);
        if (!found && pLocator->ThinStemPage()) {
            // A thin stem may have been found a little off its head's edge.
            note.FirstAttempt = 0;
            IntRect shifted = candidate.rect;
            // Moves the place away from the stem, to the left for a left head and to the right for
            // a right one.
            shifted.left += left ? -3 : 3;
            shifted.right += left ? -3 : 3;
            found = MeasureNotehead(*pLocator, note, left, candidate.NotePos, shifted, params);
        }
        if (found) {
            ++(left ? LeftCount : RightCount);
            continue;
        }
        if (NoteCount == 0)
            throw CLocExc_NoTakenNote();
        --NoteCount;
        note.Reset();
    }
}

int CLocStem::LocateNotes(StaveParams& params)
{
    // With 0 here, MeasureTries marks its notes for hollow classification and as a first attempt.
    QuickSearch = 0;
    return LocateStemNotes(*this, params);
}

void CLocStem::UpdateNoteRects()
{
    // Rebuilt from nothing, so notes removed since the last call no longer count. Bounds is only
    // grown here; UpdateBounds is what can shrink it.
    NotesRect = NotesAccRect = IntRect{};
    for (int i = 0; i < NoteCount; ++i) {
        const CLocNote& note = Note(i);
        UniteRect(NotesRect, note.HeadRect);
        if (note.AccidentalKind != -1)
            UniteRect(NotesAccRect, note.AccidentalRect);
    }
    UniteRect(NotesAccRect, NotesRect);
    if (!NotesAccRect.IsEmpty())
        GrowEdges(Bounds, NotesAccRect);
}

void CLocStem::UpdateBounds(bool bRecompute)
{
    if (bRecompute && NoteCount > 0)
        UpdateNoteRects();
    // Starts over from the stem so that parts which are gone drop out. Without bRecompute, or
    // without notes, NotesAccRect is used as it stands and must be current.
    Bounds = StemRect;
    UniteRect(Bounds, NotesAccRect);
    if (GroupDotCount > 0)
        Bounds.right = std::max(Bounds.right, DotsRight);
    UniteRect(Bounds, MarkRects[0]);
    if (FlagCount > 0)
        UniteRect(Bounds, FlagsRect);
}

void CLocStem::UpdateDirection()
{
    // Beams decide first, the top end before the bottom. Otherwise heads on the right only mean 1
    // and on the left only 0; a stem with no heads also gets 1.
    if (Ends[0].HasLines())
        Direction = 0;
    else if (Ends[1].HasLines())
        Direction = 1;
    else if (LeftCount == 0)
        Direction = 1;
    else if (RightCount == 0)
        Direction = 0;
    else
        Direction = (NotesRect.top - StemRect.top) > (StemRect.bottom - NotesRect.bottom) ? 0 : 1;
}

int StavePosCode(const StaveParams& params, const IntRect& rect)
{
    StaveBreakpoint lines;
    lines.x = (rect.left + rect.right) / 2;
    StaffEntryLinesAtX(lines, *params.staff);
    const int n = std::clamp(lines.lineCount, 1, kMaxStaveLines);
    const int* y = lines.lineY;
    const int probe = (rect.top + rect.bottom) / 2;
    const double h = params.staff->lineSpacing / 2.0;
    // No usable spacing would mean dividing by zero below, so the answer is the space under the
    // bottom line.
    if (h <= 0)
        return 132 - n;
    // The codes are centred on 132, the middle of the staff for any line count. With five lines
    // from 400 to 480, h is 10, and a probe at 380 gives 135 + 3 = 138.
    if (probe < y[0] - h)
        return 130 + n + int(std::trunc((y[0] + h - probe) / h));
    // On the same staff a probe at 500 gives 127 - trunc(1.5) = 126, the first ledger line below.
    if (probe > y[n - 1] + h)
        return 132 - n - int(std::trunc((probe - y[n - 1] - h / 2) / h));
    // Nearer the middle of the space below the staff than its bottom line:
    // that space (the scan below starts at the line and never looks under it).
    if (probe > y[n - 1] && std::abs(probe - (y[n - 1] + h)) < probe - y[n - 1])
        return 132 - n;
    int code = 132 - n;
    double best = std::abs(probe - y[n - 1]);
    // Climbs from the bottom line by half spaces and stops once the next position is further away
    // than the last. A probe at 475 is as near to the line at 480 as to the space at 470, and gets
    // the space, 129.
    for (int i = n - 1; i >= 0; --i) {
        const double d = std::abs(probe - y[i]);
        if (best < d)
            return code;
        best = std::abs(probe - (y[i] - h));
        if (d < best)
            return code + 1;
        code += 2;
    }
    // Reached when the space above the top line is at least as near as that line, which is 137
    // with five lines.
    return code;
}

} // namespace qv
