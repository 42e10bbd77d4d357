#include "Recognition/Locators/LocStem.h"

#include "Recognition/PageAnalysis/LocExceptions.h"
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
    if (a.IsEmpty())
        a = b;
    else
        GrowEdges(a, b);
}

void CLocNote::Reset()
{
    CPageLocator* const p = pLocator;
    *this = CLocNote{};
    pLocator = p;
}

void CLocNote::Take(int nNotePos, const IntRect& head)
{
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
    for (CLocNote& note : Notes)
        note.pLocator = pPageLocator;
    Reset();
}

void CLocStem::Reset()
{
    NotesLocated = CrossStaffCandidate = 0;
    Direction = 0;
    LedgerCount = NoteCount = TryCount = GroupDotCount = DotsRight = MarkFlags = FlagCount = 0;
    AddedByDispatcher = LeftCount = RightCount = Emitted = 0;
    QuickSearch = 0;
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
    for (int i = 0; i < kMaxStemNotes; ++i)
        NoteOrder[i] = source.NoteOrder[i] ? &Notes[source.NoteOrder[i] - source.Notes] : nullptr;
    NoteCount = source.NoteCount;
    NotesRect = source.NotesRect;
    NotesAccRect = source.NotesAccRect;
    HasSolid = source.HasSolid;
    AddedByDispatcher = source.AddedByDispatcher;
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
    if (unsigned(i) >= unsigned(kMaxStemNotes))
        throw CLocExc_BadNumNote(i);
    return Notes[i];
}

const CLocNote& CLocStem::Note(int i) const
{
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
    if (NoteCount == 1)
        Bounds = head;
    else
        GrowEdges(Bounds, head);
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

void CLocStem::UpdateNoteRects()
{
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
    if (h <= 0)
        return 132 - n;
    if (probe < y[0] - h)
        return 130 + n + int(std::trunc((y[0] + h - probe) / h));
    if (probe > y[n - 1] + h)
        return 132 - n - int(std::trunc((probe - y[n - 1] - h / 2) / h));
    // Nearer the middle of the space below the staff than its bottom line:
    // that space (the scan below starts at the line and never looks under it).
    if (probe > y[n - 1] && std::abs(probe - (y[n - 1] + h)) < probe - y[n - 1])
        return 132 - n;
    int code = 132 - n;
    double best = std::abs(probe - y[n - 1]);
    for (int i = n - 1; i >= 0; --i) {
        const double d = std::abs(probe - y[i]);
        if (best < d)
            return code;
        best = std::abs(probe - (y[i] - h));
        if (d < best)
            return code + 1;
        code += 2;
    }
    return code;
}

} // namespace qv
