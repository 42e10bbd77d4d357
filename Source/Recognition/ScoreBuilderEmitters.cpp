// CScoreBuilder's emitters: each takes one located symbol in page pixels,
// finds the measure (or column) under it through a cursor and creates the
// notation objects there. An emitter that finds no place creates nothing.
#include "Recognition/ScoreBuilder.h"

#include "Recognition/PageAnalysis/StaffTable.h"
#include "Score/Arpeggio.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Recognition/Lexicon.h"
#include "Score/Accelerando.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/GuchLibrary.h"
#include "Score/GuitarChord.h"
#include "Score/GuitarChunkData.h"
#include "Score/Jump.h"
#include "Score/LongPedal.h"
#include "Score/ETextStyleMgr.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Ossia.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Ottava.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/Tie.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Half of the 0..0x8000 range that XToPosition gives. On a special staff EmitClef takes a clef
// beyond this point as one placed inside the bar.
constexpr int kHalfPosition = 0x4000;
// Flag kept above the low 16 bits of a pitch word, which hold the stave step. EmitRest sets it on
// its rests and EmitNote on notes with nSide 0; FindTieNote masks it off before it compares
// heights.
constexpr DWORD kOwnStaffBit = 0x80000;
// A point is 1/72 inch and a layout unit 1/9144 inch, so 9144 / 72 = 127 units make one point.
// EmitFingering divides by it.
constexpr int kPointsPerLayoutUnit = 127; // layout units per point

// Measures the system's first stave alone, as a yardstick in pixels for the whole system. A system
// without staves gives 0, so callers must accept a zero distance.
int HalfStaveHeight(const StaveMapSystem* pSystem)
{
    const StaveMapEntry* pFirst = pSystem->staves.empty() ? nullptr : pSystem->staves.front();
    return pFirst != nullptr ? (pFirst->rect.bottom - pFirst->rect.top) / 2 : 0;
}

// On a stave of five lines a quarter of the height is one space between lines. The arc emitters
// measure their tolerances in it, so these grow with the size of the print.
int StaveQuarter(const StaveMapEntry* pEntry)
{
    return (pEntry->rect.bottom - pEntry->rect.top) / 4;
}

} // namespace

// ---------------------------------------------------------------- barlines

CBarlineChunk* CScoreBuilder::EmitBarline(int k, int x, int nTolerance)
{
    // Unlike the page x of most emitters, x counts here from the printed system's left edge,
    // because FindColumn expects that origin. Symbols are looked up in the columns that stand at
    // that moment, so barlines must be emitted before the symbols if these are to land in their
    // own bars.
    const StaveMapSystem* pRecord = CurrentSystem(k);
    if (pRecord == nullptr)
        return nullptr;
    int inside = 0;
    CSystem* pColumn = FindColumn(k, ToLayout(x), &inside);
    if (pColumn == nullptr)
        return nullptr;
    // The snap distance is half a stave height in layout units. A stave 40 pixels high at 300 dpi
    // is about 1219 units, so a line within about 609 units of either column edge is taken as the
    // barline already there and splits nothing.
    const int d = ToLayout(HalfStaveHeight(pRecord) * 2) / 2;
    const int width = pColumn->GetWidth();
    // The first barline of a system and the last reuse the column's own.
    if (inside < d)
        return pColumn->GetLeftBarline();
    // The last column of a line can have a wider catch at its right edge, given in pixels by
    // nTolerance; a negative value switches that extra test off.
    if (width - inside < d || (nTolerance >= 0 && IsLastColumn(pColumn) && width - inside < ToLayout(nTolerance)))
        return pColumn->GetRightBarline();

    // Any other barline ends a measure: the column splits there.
    CSystemManager* pManager = m_pPart->GetSystemManager();
    // Both ids are drawn in statements of their own because C++ leaves the order of evaluating
    // call arguments open; inside the call below, which id came first could differ between builds.
    const DWORD barlineId = NextId();
    const DWORD systemId = NextId();
    // The new column goes in right behind the old one and takes the part right of the barline. The
    // old object remains the left part, so a line's first column is still the one m_pageSystems
    // holds.
    CSystem* pNew = pManager->CreateSystem(systemId, barlineId, pColumn->GetIndex() + 1, true);
    // Every staff of the manager gets a measure in the new column, including staves the printed
    // system does not show. Where the old column has no measure, the new one keeps its default
    // settings.
    for (CStaff* pStaff : pManager->GetStaves()) {
        CMeasure* pOld = pColumn->GetMeasure(pStaff->GetIndex());
        auto* pMeasure = new CMeasure(NextId());
        pMeasure->AttachToStaff(pNew, pStaff);
        if (pOld == nullptr)
            continue;
        pMeasure->SetParam(CMeasure::PARAM_SPACE_ABOVE, pOld->GetSpaceAbove());
        pMeasure->SetParam(CMeasure::PARAM_SPACE_BELOW, pOld->GetSpaceBelow());
        pMeasure->SetParam(CMeasure::PARAM_STAFF_SPACE, pOld->GetStaffSpace());
        pMeasure->SetLineCount(pOld->GetLineCount());
        const int* region = pOld->GetRecogRect();
        // The barline's place is carried over to the source region in proportion. With a region
        // from 100 to 500, inside 1500 and width 6000, the split falls at 100 + 1500 * 400 / 6000
        // = 200. The max keeps a column of zero width from dividing by zero.
        const int split = region[0] + inside * (region[2] - region[0]) / std::max(1, width);
        // The right half is stored first: region is a pointer obtained from the old measure, and
        // its right edge is still needed before that measure is cut back to the split.
        pMeasure->SetRecogRect(pOld->GetRecogPage(), split, region[1], region[2], region[3]);
        pOld->SetRecogRect(pOld->GetRecogPage(), region[0], region[1], split, region[3]);
    }
    // Both widths derive from the width read before the split and add up to it again, except where
    // a part is raised to the minimum of 1.
    pNew->SetWidth(std::max(1, width - inside));
    pColumn->SetWidth(std::max(1, inside));
    // The new column needs its own marks for the staves this printed system shows, since
    // FindMeasure searches a column's shown measures.
    if (const StaveMapSystem* pSystem = CurrentSystem(k))
        MarkShownMeasures(pNew, *pSystem);
    return pNew->GetLeftBarline();
}

// ------------------------------------------------- clefs, keys and times

CClefChunk* CScoreBuilder::EmitClef(int k, const IntRect& r, int nCode)
{
    // The clef's left edge picks the measure. Without kClefPlaced the clef goes to place 0 and
    // pushes the measure's content to the right; with it the clef takes its own place and leaves
    // the indent alone.
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, r.left, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    const int position = std::max(0, XToPosition(pMeasure, inside));
    // On a special staff a clef past the middle of the usable width is treated as a clef change
    // even if the caller did not flag it, so it cannot widen the indent across half the bar.
    if (pMeasure->IsOnSpecialStaff() && position > kHalfPosition)
        nCode |= kClefPlaced;
    int place = 0;
    // The indent grows to the clef's right edge, inside being its left edge. The max keeps a wider
    // indent set by an earlier symbol, so clef, key and time signature may each push it further
    // but none pulls it back.
    if ((nCode & kClefPlaced) != 0)
        place = position;
    else
        pMeasure->SetContentLeft(std::max(pMeasure->GetContentLeft(), inside + ToLayout(r.right - r.left)));
    CClefChunk* pClef = m_pTransaction->InsertClef(pMeasure, place, NextId());
    // The flag only steers the placing above and is stripped here, so the stored type is the bare
    // clef code.
    if (pClef != nullptr)
        pClef->SetType(nCode & ~kClefPlaced);
    return pClef;
}

CKeySignatureChunk* CScoreBuilder::EmitKeySignature(int k, const IntRect& r, int nKind, int nCount)
{
    // The box's middle, not its left edge, selects the measure, so a key whose box begins slightly
    // before the barline still falls into the bar it belongs to.
    const int h = (r.left + r.right) / 2;
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, h, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    CKeySignatureChunk* pKey = m_pTransaction->InsertKeySignature(NextId(), pMeasure);
    if (pKey != nullptr)
        pKey->Set(nCount, nKind, false);
    // inside belongs to the box's middle, so the right half of the box is added to reach its right
    // edge, where the measure's content may begin at the earliest.
    pMeasure->SetContentLeft(std::max(pMeasure->GetContentLeft(), inside + ToLayout(r.right) - ToLayout(h)));
    return pKey;
}

CTimeSignatureChunk* CScoreBuilder::EmitTimeSignature(int k, const IntRect& r, int nNumerator, int nDenominator)
{
    const StaveMapSystem* pRecord = CurrentSystem(k);
    if (pRecord == nullptr || pRecord->staves.empty())
        return nullptr;
    const StaveMapEntry* pFirst = pRecord->staves.front();
    // A time signature hard at the system's end is the courtesy one of
    // the next line.
    if (r.right + (pFirst->rect.bottom - pFirst->rect.top) / 4 > pRecord->rect.right)
        return nullptr;
    int inside = 0;
    // The right edge selects the column, and inside then serves directly as the indent. FindColumn
    // counts from the system's left edge, so that edge is subtracted first.
    CSystem* pColumn = FindColumn(k, ToLayout(r.right - pRecord->rect.left), &inside);
    if (pColumn == nullptr)
        return nullptr;
    CTimeSignatureChunk* pTime = m_pTransaction->InsertTimeSignature(pColumn, NextId());
    if (pTime == nullptr)
        return nullptr;
    // With a numerator of 0, nDenominator carries the whole value and moves to the first argument,
    // with 0 as the second.
    if (nNumerator == 0)
        pTime->Set(nDenominator, 0, true);
    else
        pTime->Set(nNumerator, nDenominator, true);
    // The signature belongs to the column, so every measure in it is indented alike, whichever
    // stave the cursor is on. The old indent is saved before it is widened; in the other order the
    // saved value would already contain the time signature.
    for (int i = 0; i < pColumn->GetMeasureCount(); ++i) {
        if (CMeasure* pMeasure = pColumn->GetMeasure(i)) {
            pMeasure->SetSavedContentLeft(pMeasure->GetContentLeft());
            pMeasure->SetContentLeft(std::max(pMeasure->GetContentLeft(), inside));
        }
    }
    return pTime;
}

// ------------------------------------------------------- rests and chords

CRestChunk* CScoreBuilder::EmitRest(int k, int x, int nCode, int nDots, const IntRect& r)
{
    const StaveMapEntry* pEntry = CurrentStaff(k);
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, x, &inside);
    if (pEntry == nullptr || pMeasure == nullptr)
        return nullptr;
    // Codes up to 3 take their height from the lower edge of the box, higher codes from its
    // middle.
    const int y = nCode <= 3 ? r.bottom : (r.top + r.bottom) / 2;
    // YToStavePos counts in 1/256 of a stave step, and adding 119 before the shift rounds to a
    // whole step, turning up from a fraction of 137: 0x800488 gives 0x8004 and 0x800489 gives
    // 0x8005. One step either side of the middle 0x8004 is then pulled onto it, which absorbs
    // small errors in the box.
    int p = (pEntry->YToStavePos(y) + 119) >> 8;
    if (p >= 0x8003 && p <= 0x8005)
        p = 0x8004;
    // A rest far off the stave belongs to no staff of this measure.
    const int lines = pMeasure->GetLineCount();
    // The limits lie 20 steps beyond the outer lines. With five lines these stand at 0x8008 and
    // 0x8000, so a rest above 0x801C or below 0x7FEC is refused before anything is created.
    if (p - (0x8003 + lines) > 20 || (0x8005 - lines) - p > 20)
        return nullptr;
    CVerticalEventChunk* pEvent =
        m_pTransaction->InsertVerticalEvent(pMeasure, std::max(0, XToPosition(pMeasure, inside)));
    CRestChunk* pRest = pEvent != nullptr ? m_pTransaction->InsertRest(pEvent, 0, nCode) : nullptr;
    if (pRest == nullptr)
        return nullptr;
    pRest->SetDots(nDots);
    int stored = p;
    // Rests with codes above 3 that stand clear of the middle are stored one step further out:
    // 0x8007 becomes 0x8008 and 0x8001 becomes 0x8000, while 0x8002 to 0x8006 stay as they are.
    if (nCode > 3) {
        if (p < 0x8002)
            stored = p - 1;
        else if (p > 0x8006)
            stored = p + 1;
    }
    pRest->SetBasePitch(DWORD(stored) | kOwnStaffBit);
    pRest->SetRecogRect(SourceRegion(r));
    return pRest;
}

// The chord is created without notes and remembered in m_pLastChord; EmitNote then hangs its heads
// on it. All notes of one chord must therefore be emitted before the next EmitChord call.
CStemChunk* CScoreBuilder::EmitChord(int k, int x, int nCode, int nDots, int nStemFlag, CBeamChunkData* pBeam)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, x, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    // The place shifts by one layout unit, to the right for stem flag 0 and to the left otherwise,
    // before it is turned into a position.
    inside += nStemFlag == 0 ? 1 : -1;
    CVerticalEventChunk* pEvent =
        m_pTransaction->InsertVerticalEvent(pMeasure, std::max(0, XToPosition(pMeasure, inside)));
    CStemChunk* pChord = pEvent != nullptr ? m_pTransaction->InsertStem(pEvent, 0, nCode) : nullptr;
    if (pChord == nullptr)
        return nullptr;
    pChord->SetDots(nDots);
    m_pLastChord = pChord;
    if (pBeam != nullptr) {
        // The same chord may be offered for a beam more than once, so the list is searched first;
        // a second entry would count it twice towards the two stems EndBeam asks for.
        const std::vector<CDurationChunk*>& beamed = pBeam->GetStems();
        if (std::find(beamed.begin(), beamed.end(), pChord) == beamed.end())
            pBeam->AssociateUndoable(m_pTransaction.get(), pChord);
    }
    return pChord;
}

// Opens the sequence for a beamed group: this call makes the empty beam, EmitChord adds each chord
// to it and EndBeam decides whether it stays. A beam belongs to a staff and not to a bar, so no x
// is needed; the staff is read from the first column of the cursor's printed system.
CBeamChunkData* CScoreBuilder::EmitBeamData(int k, int nStartY, int nEndY)
{
    const int i = m_systemCursor[k];
    if (i < 0 || i >= int(m_pageSystems.size()))
        return nullptr;
    CMeasure* pMeasure = ShownMeasure(m_pageSystems[size_t(i)], m_staveCursor[k]);
    if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr)
        return nullptr;
    CBeamChunkData* pBeam = CreateBeamUndoable(m_pTransaction.get(), pMeasure->GetStaff());
    if (pBeam != nullptr) {
        // The line is described by its height at both ends on the cursor's stave, so unequal
        // values give a sloping beam.
        pBeam->SetStartPitch(DWORD(FinePos(k, nStartY)));
        pBeam->SetEndPitch(DWORD(FinePos(k, nEndY)));
    }
    return pBeam;
}

// The count is meaningful only once the chords have joined, because EmitBeamData starts with none.
// After a false result the caller must treat pBeam as gone; the chords themselves are not deleted
// here.
bool CScoreBuilder::EndBeam(CBeamChunkData* pBeam)
{
    if (pBeam == nullptr)
        return false;
    if (pBeam->GetStemCount() >= 2)
        return true;
    pBeam->DeleteUndoable(m_pTransaction.get(), 0);
    return false;
}

CNoteChunk* CScoreBuilder::EmitNote(int nStep, int nAccidental, int nSide, const IntRect& r)
{
    if (m_pLastChord == nullptr)
        return nullptr;
    // The code is the accidental printed before the head: a note's
    // accidental byte (its head kinds are 0 to 5, none of these).
    const int accidental = nAccidental == ACCIDENTAL_NATURAL || nAccidental == ACCIDENTAL_FLAT ||
                                   nAccidental == ACCIDENTAL_DOUBLE_FLAT || nAccidental == ACCIDENTAL_SHARP ||
                                   nAccidental == ACCIDENTAL_DOUBLE_SHARP
                               ? nAccidental
                               : ACCIDENTAL_NONE;
    // The offset turns the caller's step into the stave step of the pitch word: nStep 132 (0x84)
    // gives 0x8004, the middle that EmitRest uses too. The bit for nSide sits above those 16 bits:
    // a negative value, zero and a positive value each set a different one.
    DWORD word = DWORD(nStep + 0x7F80);
    word |= nSide < 0 ? 0x200000 : nSide == 0 ? kOwnStaffBit : 0x10000;
    CNoteChunk* pNote = m_pTransaction->InsertNote(m_pLastChord, word);
    if (pNote == nullptr)
        return nullptr;
    if (accidental != ACCIDENTAL_NONE)
        pNote->SetAccidentalUndoable(m_pTransaction.get(), BYTE(accidental));
    // The head's box on the page is kept with the note; EmitArpeggio later finds chords by such
    // boxes.
    pNote->SetRecogRect(SourceRegion(r));
    return pNote;
}

void CScoreBuilder::SetStemLength(int k, CStemChunk* pChord, bool bUp, const IntRect& r)
{
    // The stem runs from the outermost head's centre to its far end; the
    // chord keeps that length in stave steps, negative for a stem down.
    const StaveMapEntry* pEntry = CurrentStaff(k);
    if (pEntry == nullptr || pChord == nullptr)
        return;
    // y grows downwards while stave positions grow upwards, so the difference is made absolute and
    // the sign comes from bUp alone. The value stays in 1/256 of a step, since it is not shifted
    // down here.
    const int length = std::abs(pEntry->YToStavePos(r.top) - pEntry->YToStavePos(r.bottom));
    pChord->SetStemHeight(bUp ? length : -length);
}

// ---------------------------------------------------------- ties and slurs

CNoteChunk* CScoreBuilder::FindTieNote(CMeasure* pMeasure, int nInside, int nStavePos) const
{
    // The chord nearest the arc's end, and of its notes the one nearest
    // the end's height.
    const int position = XToPosition(pMeasure, nInside);
    CStemChunk* pChord = nullptr;
    int best = 0x7FFFFFFF;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
        if (pEvent == nullptr)
            continue;
        // Only voice chunk 0 is looked at, the slot in which EmitChord puts its stems. Rests and
        // chords still without notes are passed over, so notes must be emitted before arcs.
        auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
        const int distance = std::abs(pEvent->GetPosition() - position);
        if (pStem != nullptr && !pStem->GetNotes().empty() && distance < best) {
            best = distance;
            pChord = pStem;
        }
    }
    if (pChord == nullptr)
        return nullptr;
    // The shift brings the arc's height to the whole steps of a pitch word's low 16 bits. An end
    // at 0x800480 becomes 0x8004, so of heads at 0x8002 and 0x8005 the second wins with a distance
    // of 1. On equal distances the earlier note stays.
    const int step = nStavePos >> 8;
    CNoteChunk* pNote = nullptr;
    int nearest = 0x7FFFFFFF;
    for (CNoteChunk* pCandidate : pChord->GetNotes()) {
        const int distance = std::abs(int(pCandidate->GetPitchWord() & 0xFFFF) - step);
        if (distance < nearest) {
            nearest = distance;
            pNote = pCandidate;
        }
    }
    return pNote;
}

CTieChunkData* CScoreBuilder::EmitTie(int k, const RecognizedArc& arc)
{
    const StaveMapEntry* pEntry = CurrentStaff(k);
    if (pEntry == nullptr)
        return nullptr;
    // A tie joins two heads of one pitch: its ends lie level, within a
    // space of each other (a slur between two notes of one pitch three
    // spaces apart in height is no tie).
    const int q = StaveQuarter(pEntry);
    // With a stave 40 pixels high q is 10: the ends may differ by up to 10 pixels in height and
    // the box may be up to 50 high.
    if (std::abs(arc.y1 - arc.y2) > q || arc.box.bottom - arc.box.top > 5 * q)
        return nullptr;
    int startInside = 0;
    int endInside = 0;
    CMeasure* pStartMeasure = MeasureAtPixel(k, arc.x1, &startInside);
    CMeasure* pEndMeasure = MeasureAtPixel(k, arc.x2, &endInside);
    CNoteChunk* pStart =
        pStartMeasure != nullptr ? FindTieNote(pStartMeasure, startInside, pEntry->YToStavePos(arc.y1)) : nullptr;
    CNoteChunk* pEnd =
        pEndMeasure != nullptr ? FindTieNote(pEndMeasure, endInside, pEntry->YToStavePos(arc.y2)) : nullptr;
    // Finding one note for both ends means the arc spans no second chord, which is what half a tie
    // at a line's turn looks like. Both measures exist here, since a note was found through each
    // of them.
    if (pStart != nullptr && pStart == pEnd)
        return EmitLineBreakTie(pStart, pStartMeasure, XToPosition(pStartMeasure, startInside),
                                XToPosition(pEndMeasure, endInside), !arc.above);
    // The whole pitch words must agree, not just the steps, so two heads at one height but with
    // different side bits are not tied.
    if (pStart == nullptr || pEnd == nullptr || pStart == pEnd || pStart->GetPitchWord() != pEnd->GetPitchWord())
        return nullptr;
    return pStart->CreateTieUndoable(m_pTransaction.get(), pEnd, false, !arc.above);
}

CTieChunkData* CScoreBuilder::EmitLineBreakTie(CNoteChunk* pNote, CMeasure* pMeasure, int nStart, int nEnd,
                                               bool bBelow)
{
    // A tie across a line's turn is printed in two halves: from the line's
    // last chord to the staff's end, and from the next line's start to its
    // first chord. Both ends of such a half are nearest one chord.
    const CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    // The places nStart and nEnd count within pMeasure, so they can be compared with the chord's
    // place only if the chord stands in that measure.
    if (pEvent == nullptr || pEvent->GetMeasure() != pMeasure)
        return nullptr;
    const CVerticalEventChunk* pFirst = nullptr;
    const CVerticalEventChunk* pLast = nullptr;
    // Events with a grace kind are left out, so a grace note before the first chord or after the
    // last does not hide it. Taking the first and last met relies on the chunks being listed from
    // left to right.
    for (CMeasureChunk* pChunk : pMeasure->GetChunks())
        if (auto* pEach = dynamic_cast<CVerticalEventChunk*>(pChunk); pEach != nullptr && pEach->GetGraceKind() == 0) {
            pFirst = pFirst != nullptr ? pFirst : pEach;
            pLast = pEach;
        }
    const int place = pEvent->GetPosition();
    // First half: the chord is the last of the line's last column and the arc runs on to its
    // right. The partner must stand in one of the columns in m_pageSystems, the first columns of
    // the page's printed lines; otherwise no tie is made.
    if (pEvent == pLast && nEnd > place && IsLastColumn(pMeasure->GetSystem())) {
        CNoteChunk* pNext = pNote->GetTieTarget();
        if (pNext != nullptr && pNext->GetMeasure() != nullptr && pNext->GetMeasure()->GetSystem() != nullptr &&
            std::find(m_pageSystems.begin(), m_pageSystems.end(), pNext->GetMeasure()->GetSystem()) !=
                m_pageSystems.end())
            return pNote->CreateTieUndoable(m_pTransaction.get(), pNext, false, bBelow);
        return nullptr;
    }
    // Second half: the chord opens a line and the arc starts to its left. If the first half
    // already made the tie, that tie is returned, so the caller sees the arc as handled and no
    // double arises. Otherwise the tie starts at the previous note, provided it stands in the last
    // column of its line.
    if (pEvent == pFirst && nStart < place && IsPageSystem(pMeasure)) {
        // The second half of a tie the first one made already.
        if (auto* pTie = dynamic_cast<CTieChunkData*>(pNote->GetTie(0)))
            return pTie;
        CNoteChunk* pPrevious = pNote->GetTieSource();
        if (pPrevious != nullptr && pPrevious->GetMeasure() != nullptr &&
            IsLastColumn(pPrevious->GetMeasure()->GetSystem()))
            return pPrevious->CreateTieUndoable(m_pTransaction.get(), pNote, false, bBelow);
    }
    return nullptr;
}

CSlurChunkData* CScoreBuilder::EmitSlur(int k, const RecognizedArc& arc)
{
    const StaveMapEntry* pEntry = CurrentStaff(k);
    if (pEntry == nullptr)
        return nullptr;
    const int q = StaveQuarter(pEntry);
    int startInside = 0;
    int endInside = 0;
    // A slur is looked up slightly wider than it was printed, so that the chords under its ends
    // fall within it: with q at 10 the start moves 10 pixels left and the end 2 pixels right.
    CMeasure* pStartMeasure = MeasureAtPixel(k, arc.x1 - q, &startInside);
    CMeasure* pEndMeasure = MeasureAtPixel(k, arc.x2 + q / 4, &endInside);
    if (pStartMeasure == nullptr || pEndMeasure == nullptr)
        return nullptr;
    CSlurChunkData* pSlur = CreateSlurUndoable(m_pTransaction.get(), pStartMeasure,
                                               std::max(0, XToPosition(pStartMeasure, startInside)), pEndMeasure,
                                               std::max(0, XToPosition(pEndMeasure, endInside)));
    if (pSlur != nullptr)
        pSlur->SetCurveSideUndoable(m_pTransaction.get(), arc.above);
    return pSlur;
}

bool CScoreBuilder::EmitArc(int k, const RecognizedArc& arc, bool bSlurAllowed, int* pToolId)
{
    // The tie is tried first because its conditions are the stricter ones; an arc that fails them
    // can still be a slur. *pToolId is written only when the result is true, so a caller must not
    // read it after false.
    if (EmitTie(k, arc) != nullptr) {
        *pToolId = kToolTie;
        return true;
    }
    if (!bSlurAllowed)
        return false;
    EmitSlur(k, arc);
    *pToolId = kToolLegato;
    return true;
}

// ------------------------------------------------------- marks and texts

CDynaSymbolChunk* CScoreBuilder::EmitDynamic(int k, const IntRect& r, int nKind)
{
    // The left edge gives the place along the bar and the middle of the box the height, so the
    // mark keeps its printed distance from the stave.
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, r.left, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    CDynaSymbolChunk* pMark =
        m_pTransaction->InsertDynamicsSymbol(pMeasure, nKind, std::max(0, XToPosition(pMeasure, inside)));
    if (pMark != nullptr)
        pMark->SetPitchPosUndoable(m_pTransaction.get(), FinePos(k, (r.top + r.bottom) / 2));
    return pMark;
}

CPedalChunk* CScoreBuilder::EmitPedal(int k, const IntRect& r, bool bDown)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, r.left, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    // The box's left edge sets the place along the bar for both kinds of mark; the middle of the
    // box gives the height alone.
    CPedalChunk* pMark = m_pTransaction->InsertPedalMark(pMeasure, bDown ? PEDAL_MARK_DOWN : PEDAL_MARK_UP,
                                                         std::max(0, XToPosition(pMeasure, inside)));
    if (pMark != nullptr)
        pMark->SetPitchPos(FinePos(k, (r.top + r.bottom) / 2));
    return pMark;
}

CLongPedalChunkData* CScoreBuilder::EmitLongPedal(int k, const IntRect& r, const std::vector<int>& changes)
{
    int startInside = 0, endInside = 0;
    CMeasure* pStart = MeasureAtPixel(k, r.left, &startInside);
    CMeasure* pEnd = MeasureAtPixel(k, r.right, &endInside);
    if (pStart == nullptr || pEnd == nullptr)
        return nullptr;
    CLongPedalChunkData* pPedal =
        m_pTransaction->CreateLongPedal(LONG_PEDAL_LINE, pStart, std::max(0, XToPosition(pStart, startInside)), pEnd,
                                        std::max(0, XToPosition(pEnd, endInside)));
    if (pPedal == nullptr)
        return nullptr;
    // The bottom edge is the pedal line itself, and the hooks are stored relative to it. As stave
    // positions grow upwards, top minus line is positive for hooks that rise from the line.
    const int line = FinePos(k, r.bottom);
    pPedal->SetValue(line);
    pPedal->SetProperty0(FinePos(k, r.top) - line);
    // The ends do not count as changes: for a line from 100 to 400 the list 100, 250, 400 yields
    // one step, at 250. The first x without a measure ends the loop, and the steps made so far
    // stay.
    for (int x : changes) {
        // A notch lies on the line: one beyond its ends would become a
        // change in whatever measure the page ends with.
        if (x <= r.left || x >= r.right)
            continue;
        int inside = 0;
        CMeasure* pMeasure = MeasureAtPixel(k, x, &inside);
        if (pMeasure == nullptr)
            break;
        m_pTransaction->InsertPedalStep(pMeasure, std::max(0, XToPosition(pMeasure, inside)), pPedal);
    }
    // Recalc comes after the loop so that it works on the full set of steps.
    pPedal->Recalc();
    return pPedal;
}

bool CScoreBuilder::EmitMeasureRepeat(int k, const IntRect& r, bool bLowConfidence)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, (r.left + r.right) / 2, &inside);
    // A doubtful sign counts only in an empty measure, since symbols found there speak against a
    // repeat. This test makes sense only after the measure's other symbols have been emitted.
    if (pMeasure == nullptr || (bLowConfidence && !pMeasure->GetChunks().empty()))
        return false;
    pMeasure->SetRepeatFlag(true);
    return true;
}

CTextChunk* CScoreBuilder::EmitText(int k, const IntRect& r, const CString& strText, int nSizePixels,
                                    int nStyleFlag)
{
    // The text reader spells a flat as '%'.
    CString text = strText;
    // Flats are restored before the word list is consulted, so that its words are compared with a
    // real "b" and not with the reader's sign.
    text.Replace("%", "b");
    // Text without a word list and without any of the four class signs skips the conversion and
    // passes on unchanged. When the word list is used, it runs before the signs are stripped, so
    // it still sees which letters the reader left open.
    if (m_pLexicon != nullptr || text.FindOneOf("*@^~") >= 0) {
        std::string words = text.ToStdString();
        if (m_pLexicon != nullptr)
            m_pLexicon->CorrectText(words);
        Lexicon::StripWildcards(words, true);
        text = CString(words);
    }
    // EmitFingering does the placing and styling for both kinds of text; the only difference is
    // that fingerings skip the corrections above.
    return EmitFingering(k, r, text, nSizePixels, nStyleFlag);
}

CTextChunk* CScoreBuilder::EmitFingering(int k, const IntRect& r, const CString& text, int nSizePixels,
                                         int nStyleFlag)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, r.left, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    // Pixels become layout units and then whole points: 50 pixels at 300 dpi are 1524 units, and
    // 1524 / 127 = 12 points. The rounding down lets texts of nearly the same height share one
    // style.
    const int points = ToLayout(nSizePixels) / kPointsPerLayoutUnit;
    CETextStyleMgr& styles = m_pScore->GetTextStyles();
    // A style is added only if none fits the size and flag, so the score does not gain a new style
    // with each text.
    int style = styles.FindRecognitionStyle(points, nStyleFlag != 0);
    if (style < 0)
        style = styles.AddRecognitionStyle(points, nStyleFlag != 0);
    CTextChunk* pText = m_pTransaction->InsertText(pMeasure, std::max(0, XToPosition(pMeasure, inside)));
    if (pText == nullptr)
        return nullptr;
    pText->SetTextData(CTextLines(text, style));
    pText->SetPitchPosUndoable(m_pTransaction.get(), FinePos(k, r.top));
    return pText;
}

CGuitarChordChunk* CScoreBuilder::EmitChordSymbol(int k, const IntRect& r, const CGuitarChunkData& chord, bool bLookUp,
                                                  int nDisplay)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, (r.left + r.right) / 2, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    // The look-up writes into this copy, so the caller's chord stays as it was read.
    CGuitarChunkData record = chord;
    if (bLookUp) {
        // One library for all pages: it is only read here.
        static const CGuchLibrary* const s_pLibrary = [] {
            auto* pLibrary = new CGuchLibrary;
            pLibrary->LoadDefault();
            return pLibrary;
        }();
        const int found = s_pLibrary->FindLabel(record, 0);
        // If the label is unknown or its entry cannot be fetched, the diagram is cleared, so the
        // symbol shows its name and no fingering that does not belong to it.
        if (found < 0 || s_pLibrary->GetAt(found, &record) < 0)
            record.ClearDiagram();
    }
    CGuitarChordChunk* pChord = CGuitarChordChunk::InsertUndoable(
        m_pTransaction.get(), pMeasure, std::max(0, XToPosition(pMeasure, inside)), record, nDisplay);
    if (pChord != nullptr)
        pChord->SetPitchPos(DWORD(FinePos(k, r.bottom)));
    return pChord;
}

CTempoSymbolChunk* CScoreBuilder::EmitTempoWord(int k, const IntRect& r, int nWord)
{
    // The word starts at the box's left edge and takes its height from the bottom edge, near the
    // baseline of the printed letters.
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, r.left, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    CTempoSymbolChunk* pWord =
        m_pTransaction->InsertTempoWord(pMeasure, nWord, std::max(0, XToPosition(pMeasure, inside)), NextId());
    if (pWord != nullptr)
        pWord->SetPitchPosUndoable(m_pTransaction.get(), FinePos(k, r.bottom));
    return pWord;
}

// Common path of the trill, crescendo, hairpin, accelerando and ottava emitters, which differ in
// tag, kind and the treatment of the end. Both measures are found before anything is created, so a
// missing end leaves no half-made spanner.
CLongChunkData* CScoreBuilder::EmitSpanner(int k, const IntRect& r, DWORD nTag, int nKind, bool bWholeMeasureEnd)
{
    int startInside = 0;
    int endInside = 0;
    CMeasure* pStart = MeasureAtPixel(k, r.left, &startInside);
    CMeasure* pEnd = MeasureAtPixel(k, r.right, &endInside);
    if (pStart == nullptr || pEnd == nullptr)
        return nullptr;
    const int startX = std::max(0, XToPosition(pStart, startInside));
    int endX = std::max(0, XToPosition(pEnd, endInside));
    // A tempo change inside one bar lasts to the bar's end.
    if (bWholeMeasureEnd && pStart == pEnd && endX < 0x7FFF)
        endX = 0x7FFF;
    CLongChunkData* pData =
        CreateSpannerWithMarkersUndoable(m_pTransaction.get(), pStart, startX, pEnd, endX, nTag, nKind);
    if (pData != nullptr)
        pData->SetValue(FinePos(k, (r.top + r.bottom) / 2));
    return pData;
}

CLongChunkData* CScoreBuilder::EmitTrill(int k, const IntRect& r)
{
    return EmitSpanner(k, r, TAG_TRILL, 0, false);
}

CLongChunkData* CScoreBuilder::EmitCrescendo(int k, const IntRect& r, int nKind)
{
    return EmitSpanner(k, r, TAG_CRESCENDO, nKind, false);
}

CLongChunkData* CScoreBuilder::EmitHairpin(int k, const IntRect& r, bool bCrescendo)
{
    // The wedge's direction travels as the kind: 1 opens and 2 closes.
    return EmitSpanner(k, r, TAG_HAIRPIN, bCrescendo ? 1 : 2, false);
}

bool CScoreBuilder::EmitEnding(int k, const IntRect& r, bool bLeftHook, bool bRightHook, int nNumbers)
{
    bool taken = false;
    int inside = 0;
    // Without a number the left hook marks nothing, but the right hook is still handled. The
    // numbers are bits, so 3 stands for endings 1 and 2 together.
    if (bLeftHook && nNumbers != 0) {
        CMeasure* pStart = MeasureAtPixel(k, r.left, &inside);
        CSystem* pColumn = pStart != nullptr ? pStart->GetSystem() : nullptr;
        if (CBarlineChunk* pBarline = pColumn != nullptr ? pColumn->GetLeftBarline() : nullptr) {
            pBarline->SetEndingNumbersUndoable(m_pTransaction.get(), nNumbers & 0xFF);
            taken = true;
        }
    }
    if (bRightHook) {
        // One pixel is taken off because a bracket often ends right on the barline, where its
        // right edge could already fall into the next bar and close the ending one bar late.
        CMeasure* pEnd = MeasureAtPixel(k, r.right - 1, &inside);
        CSystem* pColumn = pEnd != nullptr ? pEnd->GetSystem() : nullptr;
        if (CBarlineChunk* pBarline = pColumn != nullptr ? pColumn->GetRightBarline() : nullptr) {
            pBarline->SetEndingStopsUndoable(m_pTransaction.get(), true);
            taken = true;
        }
    }
    return taken;
}

CLongChunkData* CScoreBuilder::EmitAccelerando(int k, const IntRect& r, int nKind)
{
    // This is the one spanner that asks for an end at the bar's end when it starts and stops
    // within a single bar.
    return EmitSpanner(k, r, TAG_ACCELERANDO, nKind, true);
}

CLongChunkData* CScoreBuilder::EmitOttava(int k, const IntRect& r)
{
    const StaveMapEntry* pEntry = CurrentStaff(k);
    if (pEntry == nullptr)
        return nullptr;
    // The middle line lies at step 0x8004, that is 0x800400 in 1/256 of a step, so the limit
    // 0x800401 puts a box centred exactly on the line with those below it.
    const int kind = pEntry->YToStavePos((r.top + r.bottom) / 2) < 0x800401 ? OTTAVA_BASSA : OTTAVA_ALTA;
    return EmitSpanner(k, r, TAG_OTTAVA, kind, false);
}

CTupletChunkData* CScoreBuilder::EmitTuplet(int k, const IntRect& r, int nNumber, int nSide)
{
    if (nNumber < 2 || nNumber > 10)
        return nullptr;
    int startInside = 0;
    int endInside = 0;
    CMeasure* pStart = MeasureAtPixel(k, r.left, &startInside);
    CMeasure* pEnd = MeasureAtPixel(k, r.right, &endInside);
    if (pStart == nullptr || pEnd == nullptr)
        return nullptr;
    // A chord stands at its leftmost head's left edge, and a bracket begins
    // over that head (over its middle or stem side, by some engravers): the
    // group starts a space further left, never before its measure, or its
    // first chord was left out and the group began one chord late.
    if (const StaveMapEntry* pEntry = CurrentStaff(k))
        startInside -= ToLayout(int(pEntry->lineDistance));
    CTupletChunkData* pTuplet = CreateTupletUndoable(m_pTransaction.get(), pStart, std::max(0, XToPosition(pStart, startInside)),
                                                     pEnd, std::max(0, XToPosition(pEnd, endInside)));
    if (pTuplet == nullptr)
        return nullptr;
    pTuplet->SetFromRecognisedNumber(nNumber);
    // A number under the notes puts the bracket below the middle line: the
    // staff's passes take the tuplet's voice from its outermost member on
    // the bracket's side, and with the bracket left over the notes a group
    // under a lower voice took the upper voice's chords.
    if (nSide > 0) {
        // Mirrors the default bracket height about the middle line: twice the middle minus the
        // default lies as far below as the default lies above. Both ends get the same value, so
        // the bracket stays level.
        const DWORD below = DWORD(2 * 0x08800401LL - CTupletChunkData::kDefaultBracketPitch);
        pTuplet->SetBracketPitchUndoable(m_pTransaction.get(), 0, below);
        pTuplet->SetBracketPitchUndoable(m_pTransaction.get(), 1, below);
    }
    // Members are collected only after number, range and bracket side are set, because the side
    // decides which voice's chords belong to the group.
    pTuplet->RebuildMembers();
    // A number over no chord groups nothing.
    if (pTuplet->GetMembers().empty()) {
        pTuplet->DeleteUndoable(m_pTransaction.get(), 0);
        return nullptr;
    }
    return pTuplet;
}

int CScoreBuilder::EmitOssiaRanges(const StaffTable& table)
{
    // Cursor 3 is borrowed for the loop and reset at the end, so a caller must not expect a
    // selection in it to survive this call.
    constexpr int cursor = 3;
    int emitted = 0;
    // The clamp keeps a bad staff count from reading outside the table. The index i also serves as
    // the page stave number for SelectStave, so the table and the stave map must number their
    // staves alike.
    for (int i = 0; i < std::clamp(table.staffCount, 0, kMaxStaves); ++i) {
        const StaffEntry& entry = table.entries[i];
        if (entry.ossiaMark == 0 || !SelectStave(cursor, i))
            continue;
        // The measures under the ossia's ends, a space inside them: an
        // ossia covers whole bars.
        const int a = std::max(1, int(entry.lineSpacing));
        int inside = 0;
        CMeasure* pFirst = MeasureAtPixel(cursor, entry.left + a, &inside);
        CMeasure* pLast = MeasureAtPixel(cursor, std::max(entry.left + a, entry.right - a), &inside);
        // Both ends must lie on one and the same special staff. The range then runs from place 0
        // of the first bar to the end of the last, whatever the exact printed ends.
        if (pFirst != nullptr && pLast != nullptr && pFirst->GetStaff() == pLast->GetStaff() &&
            pFirst->IsOnSpecialStaff() &&
            m_pTransaction->CreateOssia(pFirst, 0, pLast, COssiaChunkData::kEndX) != nullptr)
            ++emitted;
    }
    ResetCursor(cursor);
    return emitted;
}

bool CScoreBuilder::EmitMultiRest(int k, const IntRect& r, int nCount)
{
    if (nCount < 2)
        return false;
    int inside = 0;
    // The measure only leads to its column; the rest applies to the column as a whole and so to
    // every staff in it.
    CMeasure* pMeasure = MeasureAtPixel(k, (r.left + r.right) / 2, &inside);
    CSystem* pColumn = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pColumn == nullptr)
        return false;
    pColumn->SetMultiRestUndoable(m_pTransaction.get(), nCount);
    return true;
}

CArpeggioChunk* CScoreBuilder::EmitArpeggio(int k, const IntRect& r, int nReach, CArpeggioChunk* pUpper)
{
    int inside = 0;
    // The search covers only the measure under the line's right edge, so a chord beyond the next
    // barline is not found even within nReach.
    CMeasure* pMeasure = MeasureAtPixel(k, r.right, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    // The chords' places are their heads' boxes on the page.
    CVerticalEventChunk* pEvent = nullptr;
    // Starting from nReach makes the limit and the search for the minimum one test. With r.right
    // at 300 and a reach of 40, heads starting at 310 win over those at 330, and heads at 345 are
    // out of reach.
    int nearest = nReach;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        auto* pCandidate = dynamic_cast<CVerticalEventChunk*>(pChunk);
        if (pCandidate == nullptr)
            continue;
        const CSubRecord box = pCandidate->GetRecogRect();
        // A chord without a box, one that ends left of the line's right edge, or one that shares
        // no rows with the line is skipped. Notes must be emitted beforehand, since their boxes
        // are what is compared.
        if (!box.IsPresent() || box.right <= r.right || box.bottom <= r.top || box.top >= r.bottom)
            continue;
        const int distance = box.left - r.right;
        if (distance < nearest) {
            nearest = distance;
            pEvent = pCandidate;
        }
    }
    // If the nearest chord already has an arpeggio the search stops there; the next chord is not
    // taken instead, so a line found twice does not spill over to its neighbour.
    if (pEvent == nullptr || pEvent->GetArpeggio() != nullptr)
        return nullptr;
    CArpeggioChunk* pArpeggio = m_pTransaction->InsertArpeggio(pEvent, ARPEGGIO_PLAIN);
    // The link runs from the upper staff's arpeggio to the new one, so callers must emit the
    // staves from top to bottom and pass each result on.
    if (pArpeggio != nullptr && pUpper != nullptr)
        pUpper->ConnectUndoable(m_pTransaction.get(), pArpeggio);
    return pArpeggio;
}

// The chord is returned and not stored in m_pLastChord, so tablature and ordinary chords do not
// disturb each other. The caller hands it to AddTabNote for each fret.
CTabulatureStemChunk* CScoreBuilder::AddTabChord(int k, const IntRect& r, int nCode)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, r.left, &inside);
    if (pMeasure == nullptr)
        return nullptr;
    CVerticalEventChunk* pEvent =
        m_pTransaction->InsertVerticalEvent(pMeasure, std::max(0, XToPosition(pMeasure, inside)));
    return pEvent != nullptr ? m_pTransaction->InsertTabStem(pEvent, 0, nCode) : nullptr;
}

CTabulatureNoteChunk* CScoreBuilder::AddTabNote(CTabulatureStemChunk* pChord, int nString, int nFret)
{
    // The limits are checked before anything is inserted, so a misread string or fret leaves the
    // chord unchanged.
    if (pChord == nullptr || nString < 0 || nString >= kMaxTabStrings || nFret < 0 || nFret > kMaxTabFret)
        return nullptr;
    CTabulatureNoteChunk* pNote = m_pTransaction->InsertTabNote(pChord, nString);
    if (pNote != nullptr)
        pNote->SetParam(CTabulatureNoteChunk::PARAM_FRET, nFret);
    return pNote;
}

CJumpChunk* CScoreBuilder::EmitJump(int k, const IntRect& r, int nType)
{
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, (r.left + r.right) / 2, &inside);
    CSystem* pColumn = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pColumn == nullptr)
        return nullptr;
    // The column's middle decides between its two barlines, and a centre exactly on it goes to the
    // right one. At a width of 6000, inside 2999 takes the left barline and 3000 the right.
    CBarlineChunk* pBarline = inside < pColumn->GetWidth() / 2 ? pColumn->GetLeftBarline() : pColumn->GetRightBarline();
    if (pBarline == nullptr)
        return nullptr;
    CJumpChunk* pCoda = nullptr;
    // A jump of the same type is returned as it stands, so repeated readings of one sign give one
    // object. A coda in the list is only noted here, because detaching it at once could change the
    // list while the loop still runs over it.
    for (CJumpChunk* pJump : pBarline->GetJumps()) {
        if (pJump->GetType() == nType)
            return pJump;
        if (nType == CJumpChunk::TYPE_CODA && pJump->GetType() == CJumpChunk::TYPE_TO_CODA)
            return nullptr;
        if (pJump->GetType() == CJumpChunk::TYPE_CODA)
            pCoda = pJump;
    }
    // "To Coda" read beside a coda sign is one mark.
    if (nType == CJumpChunk::TYPE_TO_CODA && pCoda != nullptr)
        pCoda->Detach(true);
    auto* pJump = new CJumpChunk(NextId(), nType);
    pJump->AttachToBarline(pBarline);
    return pJump;
}

} // namespace qv
