// What the symbols of a measure and a system draw for their placements:
// barlines with their endings and measure numbers, clefs (with the string
// names of a tuned tablature clef), key signatures with the naturals of a
// change, time signatures, jumps and metronome marks.
// Each pushes its state colour around the drawing context's routine.
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/Jump.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "Score/Staff.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"

#include <algorithm>

namespace qv {

namespace {

// The name of a MIDI pitch by its pitch class, sharps for the black keys.
const char* PitchClassName(int nPitch)
{
    static constexpr const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return kNames[((nPitch % 12) + 12) % 12];
}

// Stored staff positions (32768 the bottom line) as position words of the
// current staff.
std::vector<int> PositionWords(const std::vector<int>& positions)
{
    std::vector<int> words;
    words.reserve(positions.size());
    for (int position : positions)
        words.push_back(POSITION_CURRENT_STAFF | (position & 0xFFFF));
    return words;
}

// The barline after pFrom on the same staff line that an ending running
// on from pFrom stops at: the first that closes an ending or starts one,
// else the line's last. Null when pFrom is the line's last.
const ChunkGraphicEntry* EndingStopOnLine(const CStaffLine* pLine, const ChunkGraphicEntry& from)
{
    const ChunkGraphicEntry* pStop = nullptr;
    const ChunkGraphicEntry* pLast = nullptr;
    for (int index : pLine->GetBarlineEntries()) {
        const ChunkGraphicEntry* pEntry = pLine->GetEntry(index);
        const auto* pBarline = dynamic_cast<const CBarlineChunk*>(pEntry->chunk);
        if (pBarline == nullptr || pEntry->anchor <= from.anchor
            || (pEntry->entryFlags & ENTRY_REPEAT_START_COPY) != 0)
            continue;
        if (pLast == nullptr || pEntry->anchor > pLast->anchor)
            pLast = pEntry;
        if ((pBarline->GetEndingStops() || pBarline->GetEndingNumbers() != 0)
            && (pStop == nullptr || pEntry->anchor < pStop->anchor))
            pStop = pEntry;
    }
    return pStop != nullptr ? pStop : pLast;
}

} // namespace

// ------------------------------------------------------------------ barlines

int CBarlineChunk::GetEndingLineLength(const ChunkGraphicEntry& entry, bool bOpening, bool bSystemEnd) const
{
    const CStaffLine* pLine = entry.owner;
    if (pLine == nullptr || bSystemEnd)
        return 0;
    // An ending begun here runs to the barline it stops at, or on to the
    // line's end; one begun on an earlier line runs on from the line's
    // first barline.
    bool bRuns = m_nEndingNumbers != 0;
    const ChunkGraphicEntry* pStop = EndingStopOnLine(pLine, entry);
    if (!bRuns && bOpening && pStop != nullptr) {
        const auto* pClose = static_cast<const CBarlineChunk*>(pStop->chunk);
        CBarlineChunk* pStart = nullptr;
        bRuns = pClose->GetEndingStops() && pClose->GetClosingEndingNumbers(&pStart) != 0 && pStart != nullptr
                && pStart != this && pStart->FindDrawnItemOnLine(pLine) == nullptr;
    }
    return bRuns && pStop != nullptr ? pStop->anchor - entry.anchor : 0;
}

void CBarlineChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    // A barline's strokes run down through the staves of its system from the
    // first one, which draws it once for all of them with its endings and
    // measure number.
    const DrawStaffEntry* pStaff = pContext->GetCurrentStaffEntry();
    if (pStaff == nullptr || (pStaff->flags & STAFF_FIRST_OF_SYSTEM) == 0)
        return;
    // The copy after a system start's clef, key and time is a start repeat.
    const bool bCopy = (pEntry->entryFlags & ENTRY_REPEAT_START_COPY) != 0;
    const bool bOpening = !bCopy && (pEntry->entryFlags & ENTRY_FIRST_COLUMN) != 0;
    const bool bSystemEnd = !bCopy && (pEntry->entryFlags & ENTRY_LAST_COLUMN) != 0;
    pContext->PushStateColor(UINT(nFlags) | DRAW_ACTIVE | (IsHidden() ? DRAW_HIDDEN : 0), -1, 0);
    pContext->PushOrigin();
    pContext->SetOriginX(pContext->GetOriginX() + pEntry->anchor);
    pContext->DrawBarline(bCopy ? int(TYPE_REPEAT_START) : m_nType, bOpening, bSystemEnd);
    if (!bCopy) {
        pContext->DrawBarlineExtras(bOpening, bSystemEnd, UINT(m_nEndingNumbers),
                                    m_bEndingStops != 0 && !IsEndingLeftOpen());
        pContext->DrawEndingLine(GetEndingLineLength(*pEntry, bOpening, bSystemEnd));
        if (DrawsMeasureNumber(*pEntry)) {
            const NumberPlace place = GetMeasureNumberPlace(*pEntry);
            pContext->SetOriginX(pContext->GetOriginX() + place.shift);
            pContext->DrawMeasureNumber(m_nMeasureNumber, place.baseline);
        }
    }
    pContext->PopOrigin();
    pContext->PopColor(1);
}

bool CBarlineChunk::DrawsMeasureNumber(const ChunkGraphicEntry& entry) const
{
    const bool bCopy = (entry.entryFlags & ENTRY_REPEAT_START_COPY) != 0;
    const bool bOpening = !bCopy && (entry.entryFlags & ENTRY_FIRST_COLUMN) != 0;
    const bool bSystemEnd = !bCopy && (entry.entryFlags & ENTRY_LAST_COLUMN) != 0;
    if (bCopy || bSystemEnd || m_nMeasureNumber <= 0 || m_nEndingNumbers != 0)
        return false;
    const IPropertiesOwner* pDocument =
        m_pPart != nullptr && m_pPart->GetScore() != nullptr ? m_pPart->GetScore()->GetDocumentProperties() : nullptr;
    // The document's own settings (as the page's labels and the first
    // number read them), not the application-wide ones.
    const int numbering = pDocument != nullptr ? pDocument->GetLocalInt(PropertyId(PROP_MEASURE_NUMBERS))
                                               : kMeasureNumbersEveryBar;
    const bool bNumberOutside =
        pDocument == nullptr || pDocument->GetLocalBool(PropertyId(PROP_NUMBER_FIRST_MEASURE)) != FALSE;
    // The interval of numbers every N bars; a document that sets none numbers every fifth bar.
    const int given = pDocument != nullptr ? pDocument->GetLocalInt(PropertyId(PROP_MEASURE_NUMBER_INTERVAL)) : 0;
    const int interval = given > 0 ? given : kDefaultMeasureNumberInterval;
    // The part's first barline follows no measure: numbered only on request.
    const bool bInMeasure = m_pLeftSystem != nullptr;
    const bool bAsked = numbering == kMeasureNumbersEveryBar || (numbering == kMeasureNumbersAtLineStarts && bOpening)
                        || (numbering == kMeasureNumbersEveryInterval && m_nMeasureNumber % interval == 0);
    return bAsked && (bInMeasure || bNumberOutside);
}

bool CBarlineChunk::DrawsClosingHook(const ChunkGraphicEntry& entry) const
{
    const bool bCopy = (entry.entryFlags & ENTRY_REPEAT_START_COPY) != 0;
    return !bCopy && (entry.entryFlags & ENTRY_FIRST_COLUMN) == 0 && m_bEndingStops != 0 && !IsEndingLeftOpen();
}

CBarlineChunk::NumberPlace CBarlineChunk::GetMeasureNumberPlace(const ChunkGraphicEntry& entry) const
{
    const CStaffLine* pLine = entry.owner;
    const int space = pLine != nullptr ? pLine->m_nSpace : 1;
    const int topLine = pLine != nullptr ? pLine->m_nTopLinePos : 0x8008;
    int digits = 1;
    for (int n = m_nMeasureNumber; n >= 10; n /= 10)
        ++digits;
    NumberPlace place;
    place.halfWidth = digits * space * 3 / 10 + space / 4;
    place.baseline = topLine + 1;
    // The closing hook of an ending comes down just left of the barline:
    // the number stands right of it, a quarter space clear.
    if (DrawsClosingHook(entry))
        place.shift = place.halfWidth + space / 4;
    if (pLine == nullptr)
        return place;
    // The sharps and flats of a key change right of the barline, and the
    // clef that starts a line, rise above the staff: the number keeps half
    // a space clear of them.
    // Every barline of the line looks through the line's entries: the cheap
    // test of the place comes before the test of the kind.
    for (int index : pLine->GetChunkEntries()) {
        const ChunkGraphicEntry* pOther = pLine->GetEntry(index);
        if (pOther == nullptr || pOther->right <= entry.anchor + place.shift - place.halfWidth
            || pOther->left >= entry.anchor + place.shift + place.halfWidth)
            continue;
        if (const auto* pKey = dynamic_cast<const CKeySignatureChunk*>(pOther->chunk))
            place.baseline = std::max(place.baseline, pKey->GetInkTopPosition(*pOther) + 1);
        else if (const auto* pClef = dynamic_cast<const CClefChunk*>(pOther->chunk))
            place.baseline = std::max(place.baseline, pClef->GetInkTopPosition(*pOther) + 1);
    }
    return place;
}

// ------------------------------------------------------------------ clefs

void CClefChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    // The copy at a system's start is full size, a change inside a line small.
    const bool bSmall = (pEntry->entryFlags & 0x1) == 0;
    const bool bTuned = m_nType == TYPE_TABLATURE && !m_tabStringPitches.empty();
    int pitch = 0;
    // A two-octave clef is drawn as its octave clef with a 15 for the 8.
    const int type = CDrawContext::ClefDrawType(BaseType(m_nType), bTuned, &pitch) | (m_nType & TWO_OCTAVES);
    pContext->PushStateColor(UINT(nFlags), -1, 0);
    if (!bTuned) {
        pContext->DrawClef(type, pEntry->anchor, POSITION_CURRENT_STAFF | pitch, bSmall);
    } else {
        // The name of each string on its line, bottom line first.
        const DrawStaffEntry* pStaff = pContext->GetCurrentStaffEntry();
        const int lines = pStaff != nullptr ? pStaff->lineCount : 6;
        const int bottom = pStaff != nullptr ? pStaff->bottomLinePos : 0x8000;
        for (int string = 0; string < lines; ++string)
            pContext->DrawTabClef(pEntry->anchor, POSITION_CURRENT_STAFF | (bottom + 2 * string),
                                  PitchClassName(GetTabStringPitch(string)));
    }
    pContext->PopColor(1);
}

// ------------------------------------------------------------------ key signatures

void CKeySignatureChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    const int clefType = int(pEntry->spare);
    // At a line's start (flag bit 0) the key stands alone; a change inside
    // a line cancels what the previous key had more.
    const std::vector<int> naturals =
        (pEntry->entryFlags & 0x1) == 0 ? PositionWords(GetNaturalPositions(clefType)) : std::vector<int>{};
    const std::vector<int> accidentals = PositionWords(GetAccidentalPositions(clefType));
    pContext->PushStateColor(UINT(nFlags) | (IsHidden() ? DRAW_HIDDEN : 0), -1, 0);
    pContext->DrawKeySignature(pEntry->left, m_nKind, naturals, accidentals);
    pContext->PopColor(1);
}

// ------------------------------------------------------------------ time signatures

void CTimeSignatureChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    UINT flags = UINT(nFlags);
    if (IsPendingSelected() || IsSelected())
        flags |= DRAW_SELECTED;
    if (IsHidden())
        flags |= DRAW_HIDDEN;
    const CStaff* pStaff = pEntry->owner != nullptr ? pEntry->owner->m_pStaff : nullptr;
    const bool bTablature = pStaff != nullptr && pStaff->IsTablature();
    if (bTablature && !pContext->ShowsTabRhythm(&flags))
        return;
    pContext->PushStateColor(flags, -1, 0);
    if (m_composite.empty())
        pContext->DrawTimeSignature((pEntry->left + pEntry->right) / 2, m_nNumerator, m_nDenominator, bTablature);
    else
        pContext->DrawCompositeTimeSignature(pEntry->left, pEntry->right, m_composite, bTablature);
    pContext->PopColor(1);
}

// ------------------------------------------------------------------ jumps and metronome marks

void CJumpChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr)
        return;
    pContext->PushStateColor(UINT(nFlags) | (IsHidden() ? DRAW_HIDDEN : 0), -1, 0);
    // The line may have moved the sign clear of another mark (a segno and
    // a coda at one barline): it stands where its entry does.
    pContext->DrawJump(pEntry->anchor, pEntry->bottom + 256, m_nType);
    pContext->PopColor(1);
}

void CTempoMarkChunk::Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int)
{
    if (pContext == nullptr || pEntry == nullptr || !m_bShowMetronome)
        return;
    pContext->PushStateColor(UINT(nFlags), -1, 0);
    // The line may have lifted the mark clear of another: it stands where
    // its entry does.
    pContext->DrawTempoMark(pEntry->anchor, pEntry->bottom, m_nBeatUnit, m_nBeatDots, m_nBpm);
    pContext->PopColor(1);
}

} // namespace qv
