// What chords, rests and beam pieces draw for their placements: each picks
// its drawing state, pushes its state colour and hands its values to the
// drawing context's routines. Heads and accidentals are the notes' own.
//
// x values of graphic entries are staff-line x; the page drawing has moved
// the context's origin to the line, so they pass straight through.
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

namespace {

UINT SelectionFlags(const CChunk* pChunk, int nFlags)
{
    UINT flags = UINT(nFlags);
    if (pChunk->IsPendingSelected() || pChunk->IsSelected())
        flags |= DRAW_SELECTED;
    if (pChunk->IsHidden())
        flags |= DRAW_HIDDEN;
    return flags;
}

// The dots of a rest stand this far right of it, in eighths of a staff space.
int RestDotEighths(int nCode)
{
    if (nCode == kLongaCode || (nCode >= 1 && nCode <= 3))
        return 6;
    if (nCode >= 4 && nCode <= 6)
        return 4;
    if (nCode == 7)
        return 0;
    if (nCode == 8 || nCode == 9)
        return 2;
    return 8;
}

bool IsBeamed(const CStemChunk* pChord)
{
    const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
    return pBeam != nullptr && pBeam->GetStemCount() > 1;
}

// A chord written wholly on the neighbouring staff (cross-staff voicing)
// outside any tuplet and beam: a beam already shows where the voice goes,
// and a line beside it crossed its stems.
bool IsCrossStaffChord(const CStemChunk* pChord)
{
    return pChord != nullptr && pChord->GetTuplets().empty() && !pChord->GetNotes().empty() && !IsBeamed(pChord) &&
           (pChord->IsOnStaffAbove() || pChord->IsOnStaffBelow());
}

// One staff space beyond the chord's notes on the side that faces its own
// staff: under the lowest note of a chord above, over the highest of one below.
int FacingFine(const CStemChunk* pChord)
{
    return pChord->IsOnStaffAbove() ? int(pChord->GetBottomPitch()) * 256 - 512
                                    : int(pChord->GetTopPitch()) * 256 + 512;
}

// How much farther right than a black head's (1.30 spaces from the stem) the
// head of a whole note (1.96 wide), a breve or a longa (2.35) reaches when it
// stands right of the stem, written from a quarter space left of it
// (GlyphWholeHead) and a pen's width further right than a black head
// (DrawNoteHead), in hundredths of a staff space: their dots keep the black
// head's distance from the ink.
int WideHeadReach(int nDurationCode)
{
    if (nDurationCode == 2)
        return 46;
    return nDurationCode == 1 || nDurationCode == kLongaCode ? 85 : 0;
}

// Document property: the line style of cross-staff voicing (0 solid).
constexpr int kCrossStaffLineStyle = 8248;

} // namespace

// ------------------------------------------------------------------ chords

void CStemChunk::DrawLedgerLines(CDrawContext* pContext, int nStaffOffset)
{
    const ChunkGraphicEntry* pEntry = GetFirstDrawnItem();
    const DrawStaffEntry* pStaff = pContext != nullptr ? pContext->GetCurrentStaffEntry() : nullptr;
    if (pEntry == nullptr || pStaff == nullptr || m_notes.empty() || nStaffOffset < -1 || nStaffOffset > 1)
        return;
    // The note columns hold, per side of the stem, the highest and the
    // lowest head of the staff above, the own staff and the staff below.
    const size_t staff = size_t(nStaffOffset + 1);
    const int headSize = GetGraceKind() != GRACE_NONE ? 1 : m_nDurationCode <= 2 ? 2 : 0;
    pContext->DrawLedgerLines(pEntry->anchor, m_noteColumns[3 + staff], m_noteColumns[staff], m_noteColumns[9 + staff],
                              m_noteColumns[6 + staff], headSize, pStaff->bottomLinePos, pStaff->topLinePos);
}

void CStemChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    // The articulation entries only widen the chord's hit area: everything
    // is drawn with its main entry.
    if (pContext == nullptr || pEntry == nullptr || pEntry != GetFirstDrawnItem() || m_notes.empty())
        return;
    const DrawStaffEntry* pStaff = pContext->GetCurrentStaffEntry();
    if (pStaff == nullptr)
        return;
    pContext->PushStateColor(SelectionFlags(this, nFlags), GetVoice(), 0);
    const int x = pEntry->anchor;
    const int s = pContext->GetStaffSpaceUnits();
    const BYTE grace = GetGraceKind();
    const bool anyRight = std::any_of(m_notes.begin(), m_notes.end(),
                                      [](const CNoteChunk* pNote) { return !pNote->IsLeftOfStem(); });

    // The stem: beamed chords get no flags.
    const bool bBeamed = IsBeamed(this);
    const int length = GetEffectiveStemLength();
    pContext->DrawStem(x, bBeamed && m_nDurationCode > 4 ? 4 : m_nDurationCode, m_nBottomPitch, m_nTopPitch, length,
                       grace, m_articulations[ArticulationSet::TREMOLO_STROKES]);

    if (m_nDots > 0) {
        std::vector<int> positions;
        for (const CNoteChunk* pNote : m_notes) {
            // A head on a line puts its dot in the space above.
            const int word = int(pNote->GetPitchWord()) | 1;
            if (positions.empty() || positions.back() != word)
                positions.push_back(word);
        }
        pContext->DrawDots(x + s * 3 / 4 + (anyRight ? s + s * WideHeadReach(m_nDurationCode) / 100 : 0), m_nDots,
                           positions);
    }

    // Articulations over the heads, beyond the stem on its side.
    const MarkStack stack = GetMarkStack();
    pContext->DrawArticulations(GetMarkX(x, s), stack.firstAbove, stack.firstBelow,
                                reinterpret_cast<const BYTE*>(m_articulations.bytes.data()), m_nFermata,
                                m_articulations.further.data());
    // Lines into the heads and away from them, clear of the dots.
    pContext->DrawHeadLines(pEntry->left, pEntry->right + GetDotRoom(s), m_nTopPitch, m_articulations.further.data());
    pContext->PopColor(1);
    DrawCrossStaffLink(pContext, *pEntry, SelectionFlags(this, nFlags));
}

void CStemChunk::DrawCrossStaffLink(CDrawContext* pContext, const ChunkGraphicEntry& entry, UINT nFlags) const
{
    // A line leads from a cross-staff chord to the next chord of its voice
    // in the measure when that one is written across as well.
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr || !IsCrossStaffChord(this))
        return;
    CDurationChunk* pPrevious = nullptr;
    CDurationChunk* pNext = nullptr;
    pMeasure->FindVoiceNeighbours(this, GetVoice(), &pPrevious, &pNext);
    const auto* pNextChord = dynamic_cast<const CStemChunk*>(pNext);
    const ChunkGraphicEntry* pNextEntry = pNextChord != nullptr ? pNextChord->GetFirstDrawnItem() : nullptr;
    if (!IsCrossStaffChord(pNextChord) || pNextEntry == nullptr || pNextEntry->owner != entry.owner)
        return;
    const IPropertiesOwner* pDocument =
        m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetDocumentProperties() : nullptr;
    const bool bDotted = pDocument != nullptr && pDocument->GetInt(PropertyId(kCrossStaffLineStyle)) > 0;
    pContext->DrawCrossStaffLine(entry.right, FacingFine(this), pNextEntry->left, FacingFine(pNextChord), bDotted,
                                 GetVoice(), nFlags);
}

// ------------------------------------------------------------------ rests

void CRestChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr || pEntry != GetFirstDrawnItem())
        return;
    UINT flags = SelectionFlags(this, nFlags);
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure != nullptr && pMeasure->IsOnTablatureStaff()) {
        if (!pContext->ShowsTabRhythm(&flags))
            return;
        pContext->PushStateColor(flags, GetVoice(), 0);
        pContext->DrawTabRest(pEntry->anchor, m_nDurationCode, m_nDots, GetVoice() == 0);
        pContext->PopColor(1);
        return;
    }
    pContext->PushStateColor(flags, GetVoice(), 0);
    const int s = pContext->GetStaffSpaceUnits();
    const int base = int(GetShownBasePitch());
    const int code = GetShownDurationCode();
    pContext->DrawRest(pEntry->left, code, base);
    if (const int dots = GetShownDots(); dots > 0) {
        const int position = base + 1 + (code >= 7 ? 3 : 0);
        pContext->DrawDots(pEntry->right + s * RestDotEighths(code) / 8, dots, {position});
    }
    if (m_nFermata != 0) {
        const MarkStack stack = GetMarkStack();
        pContext->DrawArticulations((pEntry->left + pEntry->right) / 2, stack.firstAbove, stack.firstBelow, nullptr,
                                    m_nFermata);
    }
    pContext->PopColor(1);
}

// ------------------------------------------------------------------ beams

void CBeamChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    const CBeamChunkData* pData = GetKindData();
    if (pContext == nullptr || pEntry == nullptr || pData == nullptr || m_stems.empty() ||
        m_records.size() != m_stems.size() + 2)
        return;
    UINT flags = UINT(nFlags);
    const CMeasure* pMeasure = m_stems.front()->GetMeasure();
    const bool bTablature = pMeasure != nullptr && pMeasure->IsOnTablatureStaff();
    if (bTablature && !pContext->ShowsTabRhythm(&flags))
        return;
    const bool bSmall = bTablature || pData->IsGrace();
    // The rhythm of a tablature staff's voice 0 stands above the lines, that
    // of the other voices below them.
    const bool bTabAbove = bTablature && m_stems.front()->GetVoice() == 0;
    const bool bStackUp = bTablature ? !bTabAbove : pData->IsStemDown();
    const int spacing = CDrawContext::BeamSpacing(bSmall);
    const int space = pContext->GetStaffSpaceUnits();
    const int head = space * (bSmall ? 9 : 18) / 16;

    // The outer beam line: fine position at a line x, through the first
    // stem of the piece with the beam's slope.
    const auto stemX = [bTablature, bTabAbove, space](const CDurationChunk* pStem) {
        const ChunkGraphicEntry* pStemEntry = pStem->GetFirstDrawnItem();
        if (bTablature)
            return (pStemEntry != nullptr ? pStemEntry->anchor : pStem->GetX(-1)) + (bTabAbove ? space / 2 : 0);
        const auto* pChord = dynamic_cast<const CStemChunk*>(pStem);
        if (pStemEntry != nullptr)
            return pStemEntry->anchor;
        return pChord != nullptr ? pChord->GetStemX(-1) : pStem->GetX(-1);
    };
    // A tablature staff's beam is level, five steps beyond the outer line
    // at the ends of the rhythm's stems. A beam not measured yet (or from a
    // damaged file) is drawn level too.
    const double slope = !bTablature && pData->GetTotalWidth() > 0
                             ? double(int(pData->GetEndPitch()) - int(pData->GetStartPitch())) /
                                   double(pData->GetTotalWidth())
                             : 0.0;
    int startWord = int(pData->GetStartPitch());
    if (bTablature) {
        const int lowest = pMeasure->GetLowestLinePos();
        const int position = bTabAbove ? lowest + 2 * TabStringCount(pMeasure) + 3 : lowest - 5;
        startWord = int(PITCH_POS_OWN_STAFF | ((DWORD(position) & 0xFFFF) << 8));
    }
    const int d = m_nLengthBefore != 0 ? 0 : m_stems.front()->GetX(-1);
    const int firstX = stemX(m_stems.front());
    // Heights stay within a fine position's range whatever the stored values.
    const auto rise = [slope](double dx) { return int(std::clamp(dx * slope, -double(0x1000000), double(0x1000000))); };
    const int firstFine = startWord + rise(double(m_nLengthBefore) + m_stems.front()->GetX(-1) - d);
    const auto lineAt = [&](int x) { return firstFine + rise(double(x) - firstX); };
    const int segmentStart = pEntry->left;
    const int segmentEnd = pEntry->right;
    // Bars from level `from` up to `to` - 1 between two x values.
    const auto bars = [&](int from, int to, int x0, int x1) {
        if (to <= from || x1 <= x0)
            return;
        const int f = lineAt(x0) + (bStackUp ? from * spacing : -from * spacing);
        pContext->DrawBeam(to - from, x1 - x0, lineAt(x1) - lineAt(x0), x0, segmentStart, segmentEnd, f, bStackUp,
                           bSmall);
    };

    pContext->PushStateColor(flags, pData->GetVoice(), 0);
    const size_t n = m_stems.size();
    for (size_t i = 1; i <= n; ++i) {
        const BeamStemRecord& record = m_records[i];
        const int x = stemX(m_stems[i - 1]);
        // Full bars to the next stem of the piece, or on towards the piece's
        // end when the beam goes on into the next measure.
        const BeamStemRecord& next = m_records[i + 1];
        const int shared = next.JoinedLeft;
        if (i < n)
            bars(0, shared, x, stemX(m_stems[i]));
        else if (next.Levels > 0)
            bars(0, shared, x, segmentEnd);
        if (i == 1 && m_records[0].Levels > 0)
            bars(0, record.JoinedLeft, segmentStart, x);
        // Stubs: the levels this chord has beyond what joins it to a side.
        if (record.RightLevels > shared)
            bars(shared, record.RightLevels, x, x + head);
        if (record.LeftLevels > record.JoinedLeft)
            bars(record.JoinedLeft, record.LeftLevels, x - head, x);
    }
    pContext->PopColor(1);
}

} // namespace qv
