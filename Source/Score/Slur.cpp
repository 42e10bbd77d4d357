/*
 * Keeps a slur's control points, the chords it covers and the place of its end marker, and gives
 * the pieces in the measures their rectangles, curves and handles. Points 0 and 3 hold the heights
 * of the ends, while points 1 and 2 hold distances from the end next to them, so moving an end
 * carries its inner point along. CollectCovered gathers the chords and then snaps the end marker
 * behind the last one, recording the move if an edit is being recorded. Fitting and pasting
 * recalculate before they read the covered chords. The pieces hold no shape themselves and ask the
 * shared data for it.
 */
#include "Score/Slur.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ApplicationProperty.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpSlur.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// In percent; used when the application property is not set or does not fit in a byte.
constexpr int kDefaultLegatoExtension = 25;
// Ends and inner points keep at least a step from their end height.
constexpr int kStep = 256;
// Two steps between an end of a fitted slur and its note. ClearCoveredUndoable asks for half of
// this over the events in between.
constexpr int kFitClearance = 512;
// How far a fitted slur's inner points rise at most to clear the notes it
// spans: three spaces.
constexpr int kMaxInnerLift = 1536;

// The document of the score this staff belongs to, when the staff's part
// is in the document's score (not a copy of a part being read, which is not
// yet in the score and shares its ids); null otherwise.
IScoreDocument* SlurDocument(const CStaff* pStaff)
{
    CPart* pPart = pStaff != nullptr ? pStaff->GetPart() : nullptr;
    CScore* pScore = pPart != nullptr ? pPart->GetScore() : nullptr;
    IScoreDocument* pDocument = pScore != nullptr ? pScore->GetDocument() : nullptr;
    if (pDocument == nullptr || pDocument->GetScore() != pScore || pScore->IndexOfPart(pPart) < 0)
        return nullptr;
    return pDocument;
}

// The document's transaction while it records an edit of this staff's
// score; null otherwise (no document, undo and redo, a part being read).
CTransaction* RecordingTransaction(IScoreDocument* pDocument)
{
    CTransaction* pTransaction = pDocument != nullptr ? pDocument->GetTransaction() : nullptr;
    if (pTransaction == nullptr || !pTransaction->IsOpen() || !pTransaction->HasHistory())
        return nullptr;
    return pTransaction;
}

// The value is taken as the whole stored byte, off bit included: 25 means 25 percent, 153 (0x80 +
// 25) means 25 percent switched off. Anything above 255 falls back to the default.
BYTE ApplicationLegatoExtension()
{
    const int value = ApplicationIntProperty(PROP_LEGATO_EXTENSION, kDefaultLegatoExtension);
    return value > 0xFF ? BYTE(kDefaultLegatoExtension) : BYTE(value);
}

// The least bottom or greatest top extent of the event's four voices.
int EventExtent(const CVerticalEventChunk* pEvent, bool bBottom)
{
    int extent = bBottom ? INT_MAX : 0;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
        if (pVoice == nullptr)
            continue;
        extent = bBottom ? std::min(extent, pVoice->GetBottomExtent(false)) : std::max(extent, pVoice->GetTopExtent(false));
    }
    // INT_MAX is left only when a bottom was asked for and no voice was found; an event without
    // voices thus gives 0 for either side.
    return extent == INT_MAX ? 0 : extent;
}

} // namespace

// ========================================================= CSlurChunkData

CSlurChunkData::CSlurChunkData(DWORD nId)
    : CArcChunkData(MakeTag("slu-"), nId)
    , m_nLegatoExtension(ApplicationLegatoExtension())
{
    // The ends hold absolute pitch heights. The inner points are relative: 600 units inward from
    // their end and 375 above its height.
    m_points[0] = {0, int(kDefaultEndPitch)};
    m_points[1] = {600, 375};
    m_points[2] = {600, 375};
    m_points[3] = {0, int(kDefaultEndPitch)};
}

CSlurChunkData::~CSlurChunkData()
{
    // The covered chords list this slur, so they must let it go before it is destroyed, or they
    // would keep a dangling pointer.
    ClearStems();
}

void CSlurChunkData::Read(CRozReader* pReader)
{
    CArcChunkData::Read(pReader);
    // Only the two ends are treated: the y of an inner point is a distance from its end and
    // carries no staff bits.
    for (int index : {0, 3}) {
        if ((DWORD(m_points[size_t(index)].y) & PITCH_POS_STAFF_MASK) == 0)
            m_points[size_t(index)].y = int(DWORD(m_points[size_t(index)].y) | PITCH_POS_OWN_STAFF);
    }
    // Voice -1, meaning every voice, is written as the byte 255; the cast through signed char
    // turns it back into -1.
    m_nVoice = static_cast<signed char>(ReadScalar<BYTE>(pReader));
    m_nLegatoExtension = ReadScalar<BYTE>(pReader);
    m_bSlurFlag = ReadScalar<BYTE>(pReader) != 0;
    // Older files end the record here: their slurs are solid.
    const BYTE lineType = pReader->InRecord() ? ReadScalar<BYTE>(pReader) : BYTE(LINE_SOLID);
    // A value that is neither dashed nor dotted is taken as solid, so m_nLineType holds one of the
    // three known types after reading.
    m_nLineType = lineType == LINE_DASHED || lineType == LINE_DOTTED ? LineType(lineType) : LINE_SOLID;
}

void CSlurChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CArcChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<BYTE>(pWriter, BYTE(m_nVoice));
    WriteScalar<BYTE>(pWriter, m_nLegatoExtension);
    WriteScalar<BYTE>(pWriter, m_bSlurFlag ? 1 : 0);
    // Read takes the end of the record as solid, so this optional byte must stay the last one
    // written.
    if (m_nLineType != LINE_SOLID)
        WriteScalar<BYTE>(pWriter, BYTE(m_nLineType));
}

CLongChunk* CSlurChunkData::NewPiece(DWORD nId)
{
    return new CSlurChunk(nId, this);
}

int CSlurChunkData::GetStartExtension(int nStaffSpace) const
{
    // Negative, since callers subtract it from the left edge to move the start to the right: a
    // staff space of 16 gives 144 / -16 = -9.
    return nStaffSpace * 9 / -16;
}

int CSlurChunkData::GetEndExtension(int nStaffSpace) const
{
    // Integer arithmetic from left to right: a staff space of 16 gives 144 / 8 = 18, then 54 / 4 =
    // 13. Reordering the factors would change the rounding.
    return nStaffSpace * 9 / 8 * 3 / 4;
}

void CSlurChunkData::AfterChange()
{
    // A slur without pieces keeps its old length; otherwise the x of the end point is refreshed
    // from the layout.
    if (!m_pieces.empty())
        m_points[3].x = LayOutPieces(GetStartLineX(), GetEndLineX());
}

// --------------------------------------------------------- covered chords

void CSlurChunkData::AddStem(CStemChunk* pStem)
{
    // A chord is listed once, and new ones go to the back. That order matters: front and back are
    // read elsewhere as the first and last covered chord.
    if (std::find(m_stems.begin(), m_stems.end(), pStem) == m_stems.end())
        m_stems.push_back(pStem);
}

void CSlurChunkData::RemoveStem(CStemChunk* pStem)
{
    std::erase(m_stems, pStem);
}

void CSlurChunkData::ClearStems()
{
    // The loop runs over a copy, because RemoveSlur leads back to RemoveStem, which erases from
    // m_stems.
    const std::vector<CStemChunk*> stems = m_stems;
    for (CStemChunk* pStem : stems)
        pStem->RemoveSlur(this);
    m_stems.clear();
}

void CSlurChunkData::CoverChords()
{
    // Old links go first, so that a chord the slur no longer reaches does not keep listing it.
    ClearStems();
    ForEachCoveredEvent([this](CVerticalEventChunk* pEvent) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (m_nVoice != -1 && slot != m_nVoice)
                continue;
            // Being a stem chunk is not enough, the tag must be that of a chord. The link is made
            // through the chord, so that both sides know of each other.
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot));
                pStem != nullptr && pStem->GetTag() == TAG_CHORD)
                pStem->AddSlur(this);
        }
    });
}

void CSlurChunkData::CollectCovered()
{
    CoverChords();
    // The end marker stands one unit after the last covered event.
    auto* pEnd = dynamic_cast<CLongChunkEnd*>(m_pEnd);
    // When no chord is covered there is nothing to snap to, and the marker stays where it is.
    const CVerticalEventChunk* pLast = m_stems.empty() ? nullptr : m_stems.back()->GetVerticalEvent();
    if (pEnd == nullptr || pLast == nullptr || pLast->GetMeasure() == nullptr)
        return;
    CMeasure* pMeasure = pLast->GetMeasure();
    const int place = pLast->GetPosition() + 1;
    // A marker already in place records nothing, so repeated recalculation adds no operations to
    // an open step.
    if (pEnd->GetMeasure() == pMeasure && pEnd->GetPosition() == place) {
        pMeasure->SortChunks();
        return;
    }
    // While undo or redo replays a step its atoms put the marker where it
    // stood; a snap in between (to a chord not yet back) would lose that.
    IScoreDocument* pDocument = SlurDocument(m_pStaff);
    if (pDocument != nullptr && pDocument->GetHistory().IsReplaying())
        return;
    // The move loses where the marker stood: an edit being recorded keeps
    // it, or undo of the edit would give the slur back shorter.
    CTransaction* pTransaction = RecordingTransaction(pDocument);
    // The direct move serves when no edit is being recorded, when the marker is in no measure and
    // so has no old place to keep, and when the operation fails.
    if (pTransaction == nullptr || pEnd->GetMeasure() == nullptr
        || !pTransaction->Execute(new COpSlurEndPlace(pEnd, pMeasure, place)))
        PlaceEnd(pMeasure, place);
}

void CSlurChunkData::PlaceEnd(CMeasure* pMeasure, int nPlace)
{
    auto* pEnd = dynamic_cast<CMeasureChunk*>(m_pEnd);
    if (pEnd == nullptr || pMeasure == nullptr)
        return;
    // Taken before anything changes, since it decides whether the marker must change measures and
    // the pieces be rebuilt.
    CMeasure* pOld = pEnd->GetMeasure();
    pEnd->SetPosition(nPlace);
    if (pMeasure != pOld) {
        if (pOld != nullptr)
            pEnd->RemoveFromMeasure(pOld, false, nullptr);
        // The marker joins its new measure before the pieces are rebuilt, so that the range asked
        // for below is the new one.
        pEnd->SetMeasure(pMeasure);
        // The slur now ends in another measure.
        RebuildPieces(GetStartMeasure(), GetEndMeasure());
    }
    // The position was set directly, so the chunks are sorted again even when the marker stayed in
    // its measure.
    pMeasure->SortChunks();
}

bool CSlurChunkData::MoveEndTo(CMeasure* pMeasure, int nPlace)
{
    const auto* pEnd = dynamic_cast<const CMeasureChunk*>(m_pEnd);
    // A marker that is in a measure may only move within that measure's staff; one that is in no
    // measure yet may go to any.
    if (pEnd == nullptr || pMeasure == nullptr
        || (pEnd->GetMeasure() != nullptr && pEnd->GetMeasure()->GetStaff() != pMeasure->GetStaff()))
        return false;
    PlaceEnd(pMeasure, nPlace);
    // Not CollectCovered: that would snap the marker away from the place it has just been given.
    CoverChords();
    AfterChange();
    return true;
}

void CSlurChunkData::MarkCovered(bool bMark)
{
    for (CStemChunk* pStem : m_stems) {
        if (bMark)
            pStem->SetMarked();
        else
            pStem->ClearMarked();
    }
}

bool CSlurChunkData::IsFirstCoveredEvent(const CVerticalEventChunk* pEvent) const
{
    return !m_stems.empty() && m_stems.front()->GetVerticalEvent() == pEvent;
}

bool CSlurChunkData::IsLastCoveredEvent(const CVerticalEventChunk* pEvent) const
{
    return !m_stems.empty() && m_stems.back()->GetVerticalEvent() == pEvent;
}

int CSlurChunkData::CountCoveredEvents() const
{
    int count = 0;
    const CVerticalEventChunk* pPrevious = nullptr;
    for (const CStemChunk* pStem : m_stems) {
        // Chords of several voices at one event follow each other, so events A, A, B count as 2.
        // The test for 0 lets the first chord count even if its event is null, which equals the
        // starting value of pPrevious.
        if (count == 0 || pStem->GetVerticalEvent() != pPrevious)
            ++count;
        pPrevious = pStem->GetVerticalEvent();
    }
    return count;
}

void CSlurChunkData::FitToNotesUndoable(CTransaction* pTransaction, bool bBelow, bool bWholeStaff)
{
    if (m_pStaff != nullptr && bWholeStaff)
        m_pStaff->RecalcLongChunks();
    else
        Recalc();
    // The recalculation above may have changed the covered chords; a slur that covers none keeps
    // its shape.
    if (m_stems.empty())
        return;
    const CVerticalEventChunk* pFirst = m_stems.front()->GetVerticalEvent();
    const CVerticalEventChunk* pLast = m_stems.back()->GetVerticalEvent();
    if (pFirst == nullptr || pLast == nullptr)
        return;
    SetCurveSideUndoable(pTransaction, !bBelow);
    // Above the notes a top extent of 2560 puts the end at 3072; below them a bottom extent of
    // 1024 puts it at 512.
    const int offset = bBelow ? -kFitClearance : kFitClearance;
    SetPointUndoable(pTransaction, 0, {m_points[0].x, EventExtent(pFirst, bBelow) + offset});
    SetPointUndoable(pTransaction, 3, {m_points[3].x, EventExtent(pLast, bBelow) + offset});
    // Both ends are set by now, as the curvature is fitted to them. The last step then measures
    // the finished curve against the notes, so these calls must keep their order.
    AdjustCurvatureUndoable(pTransaction);
    ClearCoveredUndoable(pTransaction, bBelow);
}

void CSlurChunkData::ClearCoveredUndoable(CTransaction* pTransaction, bool bBelow)
{
    // The covered events in order; the curve's parameter at each is taken
    // as its share of them (the columns are not spaced yet when a slur is
    // fitted, and notes under one slur stand about evenly).
    std::vector<const CVerticalEventChunk*> events;
    for (const CStemChunk* pStem : m_stems) {
        const CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
        // Chords of different voices at one event are neighbours in m_stems, so comparing with the
        // last entry is enough to keep each event once.
        if (pEvent != nullptr && (events.empty() || events.back() != pEvent))
            events.push_back(pEvent);
    }
    // With fewer than three events none lies between the ends, and the division by last below is
    // never reached with 0.
    if (events.size() < 3)
        return;
    // Heights upward (mirrored below the notes): the curve at t is
    // a u^3 + 3 u^2 t c1 + 3 u t^2 c2 + b t^3, and raising both inner points
    // by h raises it by 3 u t h.
    const double sign = bBelow ? -1.0 : 1.0;
    const double a = sign * m_points[0].y;
    const double b = sign * m_points[3].y;
    // The stored inner heights are relative, so the height of their end is added to get the
    // control points of the formula.
    const double c1 = a + sign * m_points[1].y;
    const double c2 = b + sign * m_points[2].y;
    double lift = 0;
    double rise = 0;
    const size_t last = events.size() - 1;
    for (size_t i = 1; i < last; ++i) {
        // With five events the three inner ones are tested at 0.25, 0.5 and 0.75. The ends are
        // left out, which also keeps u and t above 0 for the division below.
        const double t = double(i) / double(last);
        const double u = 1.0 - t;
        const double curve = a * u * u * u + 3 * u * u * t * c1 + 3 * u * t * t * c2 + b * t * t * t;
        // How far the curve is short of passing 256 units, half the clearance, beyond this event;
        // zero or less means it is already clear.
        const double need = sign * EventExtent(events[i], bBelow) + kFitClearance / 2 - curve;
        if (need <= 0)
            continue;
        // The inner points rise at most three spaces; the ends take the rest.
        const double wanted = need / (3 * u * t);
        // The middle one of three events has 3 u t = 0.75. If it needs 1500, the inner points
        // would have to rise 2000 and are held at 1536, which yields 1152, so the ends must supply
        // the other 348. The maximum over all events is kept for both values.
        lift = std::max(lift, std::min(wanted, double(kMaxInnerLift)));
        rise = std::max(rise, need - 3 * u * t * kMaxInnerLift);
    }
    // No event needed more room, so nothing is recorded.
    if (lift <= 0)
        return;
    // The sign turns the upward amounts back into real heights: below the notes both become
    // negative.
    const int inner = int(std::lround(sign * lift));
    const int ends = int(std::lround(sign * std::max(0.0, rise)));
    // The inner points are stored relative to the ends, so an equal shift of both ends moves the
    // whole curve by that amount. The changes to points 1 and 2 come on top of it.
    SetPointUndoable(pTransaction, 0, {m_points[0].x, m_points[0].y + ends});
    SetPointUndoable(pTransaction, 3, {m_points[3].x, m_points[3].y + ends});
    SetPointUndoable(pTransaction, 1, {m_points[1].x, m_points[1].y + inner});
    SetPointUndoable(pTransaction, 2, {m_points[2].x, m_points[2].y + inner});
}

// ------------------------------------------------------- legato extension

void CSlurChunkData::SetLegatoExtension(int nPercent, bool bOn)
{
    // The percent has seven bits, 0 to 127, and the top bit means off: 25 percent switched off is
    // stored as 0x99. The number survives switching off, so it is there when the extension is
    // switched on again.
    m_nLegatoExtension = BYTE((nPercent & 0x7F) | (bOn ? 0 : kExtensionOff));
    SyncMidi();
}

bool CSlurChunkData::SetLegatoExtensionUndoable(CTransaction* pTransaction, int nPercent, bool bOn)
{
    // Refused without a transaction; SetLegatoExtension is the direct way.
    if (pTransaction == nullptr)
        return false;
    pTransaction->Begin(IDS_UNDO_SLUR_PROPERTIES);
    const bool bResult = pTransaction->Execute(new COpSlurExtendDurationValue(this, nPercent, bOn));
    pTransaction->End();
    return bResult;
}

void CSlurChunkData::CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther)
{
    auto* pSlur = dynamic_cast<CSlurChunkData*>(pOther);
    if (pSlur == nullptr || pTransaction == nullptr)
        return;
    for (int i = 0; i < kPoints; ++i)
        SetPointUndoable(pTransaction, i, pSlur->GetPoint(i));
    // The operation takes "on" while the slur stores "off", hence the negation.
    pTransaction->Execute(
        new COpSlurExtendDurationValue(this, pSlur->GetLegatoExtension(), !pSlur->IsLegatoExtensionOff()));
    // The copy is new in this step: undo takes it away with its line.
    m_nLineType = pSlur->m_nLineType;
}

namespace {

// The pitch word of the chord's first note without its staff bits.
long long FirstNoteWord(const CStemChunk* pStem)
{
    const CNoteChunk* pNote = pStem->GetNotes().empty() ? nullptr : pStem->GetNotes().front();
    // A chord without notes counts as 0.
    return pNote != nullptr ? static_cast<long long>(pNote->GetPitchWord() & 0xFFD0FFFF) : 0;
}

} // namespace

CLongChunkData* CSlurChunkData::CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction,
                                                   CPasteAssociationsMap* pMap, int, int nOffsetX)
{
    if (pStaff == nullptr || pStaff->IsTablature())
        return nullptr;
    auto* pCopy = dynamic_cast<CSlurChunkData*>(PasteWithMarkersUndoable(pStaff, pTransaction, pMap, nOffsetX));
    if (pCopy == nullptr)
        return nullptr;
    // The copy has to know its own chords before its first note can be compared with that of the
    // source.
    pCopy->Recalc();
    if (!pCopy->m_stems.empty() && !m_stems.empty()) {
        // If the first notes' words differ by 3, both ends move by 768, three steps of 256, so the
        // copy keeps its distance from the notes. Without covered chords on either side the copied
        // heights stay.
        const long long shift = (FirstNoteWord(pCopy->m_stems.front()) - FirstNoteWord(m_stems.front())) * 256;
        pCopy->SetEndPitchUndoable(pTransaction, true, int(m_points[0].y + shift));
        pCopy->SetEndPitchUndoable(pTransaction, false, int(m_points[3].y + shift));
    }
    return pCopy;
}

// --------------------------------------------------------------- deleting

bool CSlurChunkData::DeleteUndoable(CTransaction* pTransaction, int nExtra)
{
    if (pTransaction == nullptr)
        return false;
    const bool bHistory = pTransaction->HasHistory();
    pTransaction->Begin(IDS_UNDO_DELETE_SLUR);
    if (bHistory) {
        // Voice and hidden state are put back to their defaults as recorded changes while the slur
        // still exists, so that undo can restore the old values. Without history there is nothing
        // to keep, and this is skipped.
        SetVoiceUndoable(pTransaction, -1);
        SetHiddenUndoable(pTransaction, false);
    }
    CArcChunkData::DeleteUndoable(pTransaction, nExtra);
    // Records the extension (the whole byte: percent and off bit) and the flag.
    pTransaction->Execute(new COpSlurExtendDurationValue(this, GetLegatoExtension(), !IsLegatoExtensionOff()));
    // Comes last, because the operations above work on the slur itself. Its result alone is
    // returned.
    const bool bResult = DeleteMarkersAndData(pTransaction);
    pTransaction->End();
    return bResult;
}

// ------------------------------------------------------------------ curve

void CSlurChunkData::ComputeCurve(const CLongChunk* pPiece, int nEntryLeft, int nEntryRight, int nStaffSpace,
                                  bool bClip, ArcPoint* pPoints) const
{
    ArcPoint& q0 = pPoints[0];
    ArcPoint& q1 = pPoints[1];
    ArcPoint& q2 = pPoints[2];
    ArcPoint& q3 = pPoints[3];
    // The entry's edges are widened by the lengths of the slur before and after this piece, so
    // each piece works with the whole curve. An entry from 100 to 200 with 300 before it and 50
    // after it gives ends at -200 and 250.
    q0 = {nEntryLeft - pPiece->GetLengthBeforeRaw(), m_points[0].y};
    q3 = {nEntryRight + pPiece->GetLengthAfterRaw(), m_points[3].y};
    if (bClip) {
        // The start extension is negative, so subtracting it moves the start to the right, by 9
        // for a staff space of 16.
        if (!IsFirstPiece(pPiece))
            q0.x -= GetStartExtension(nStaffSpace);
        if (!IsLastPiece(pPiece))
            q3.x += GetEndExtension(nStaffSpace);
    }
    // The x of both inner points counts inward: from the start to the right, and from the end to
    // the left.
    q1 = {q0.x + m_points[1].x, m_points[0].y + m_points[1].y};
    q2 = {q3.x - m_points[2].x, m_points[3].y + m_points[2].y};
    if (!bClip)
        return;
    // On a short slur the inner points can pass each other; both then take the middle, so 120 and
    // 80 meet at 100.
    if (q2.x < q1.x) {
        q1.x = (q1.x + q2.x) / 2;
        q2.x = q1.x;
    }
    // The order matters. Everything, the end included, is first kept from lying left of the start;
    // only then can the end serve as the right limit. Afterwards both inner points lie between q0
    // and q3 even if the ends were inverted.
    q1.x = std::max(q1.x, q0.x);
    q2.x = std::max(q2.x, q0.x);
    q3.x = std::max(q3.x, q0.x);
    q1.x = std::min(q1.x, q3.x);
    q2.x = std::min(q2.x, q3.x);
}

void CSlurChunkData::DragHandle(int nHandle, int x, int y, int nHandleX, int nOffset, CTransaction* pTransaction)
{
    // Inner points keep at least a step from their end height.
    const auto awayFromEnd = [](int d) { return std::abs(d) < kStep ? (d <= 0 ? -kStep : kStep) : d; };
    switch (nHandle) {
    case SLUR_HANDLE_START:
        // Only the height goes into the point. The horizontal part of the drag belongs to the
        // marker, from which the layout works out the length.
        SetPointUndoable(pTransaction, 0, {m_points[0].x, y});
        // The handle stands an extension away from its marker, and adding the negative offset
        // leads back: with an offset of -9, a handle dragged to 109 puts the marker at 100.
        if (auto* pMarker = dynamic_cast<CLongChunkEnd*>(m_pStart))
            pMarker->DragMarker(x + nOffset, pTransaction);
        break;
    case SLUR_HANDLE_FIRST_INNER:
        // The handle's travel is added to the stored distance, not x itself; the limit of 0 keeps
        // the point from passing its end.
        SetPointUndoable(pTransaction, 1,
                         {std::max(0, m_points[1].x + x - nHandleX), awayFromEnd(y - m_points[0].y)});
        break;
    case SLUR_HANDLE_SECOND_INNER:
        // Mirrored against the first inner point: its distance counts leftwards from the end, so
        // dragging to the left makes it larger.
        SetPointUndoable(pTransaction, 2,
                         {std::max(0, m_points[2].x + nHandleX - x), awayFromEnd(y - m_points[3].y)});
        break;
    case SLUR_HANDLE_END:
        SetPointUndoable(pTransaction, 3, {m_points[3].x, y});
        // The end extension is positive and was added to the right, so here it is subtracted to
        // find the marker's place.
        if (auto* pMarker = dynamic_cast<CLongChunkEnd*>(m_pEnd))
            pMarker->DragMarker(x - nOffset, pTransaction);
        break;
    default:
        break;
    }
}

// ============================================================= CSlurChunk

CSlurChunk::CSlurChunk(DWORD nId, CSlurChunkData* pData)
    : CArcChunk(MakeTag("slu~"), nId, pData)
{
}

// The pending selection is kept in the shared data, so all pieces of one slur are selected and
// cleared together, whichever measure was hit.
bool CSlurChunk::IsPendingSelected() const
{
    return m_pData != nullptr && m_pData->IsPendingSelected();
}

void CSlurChunk::SetPendingSelected()
{
    if (m_pData != nullptr)
        m_pData->SetPendingSelected();
}

void CSlurChunk::ClearPendingSelected()
{
    if (m_pData != nullptr)
        m_pData->ClearPendingSelected();
}

void CSlurChunk::DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction)
{
    // The kind and offset are those AddHitItems gave the handle, and DragHandle needs both to tell
    // which point moves and where its marker belongs.
    if (m_pData != nullptr && pItem != nullptr)
        GetKindData()->DragHandle(int(pItem->handleKind), x, y, pItem->anchorX, pItem->spare[0], pTransaction);
}

void CSlurChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (m_pData == nullptr || pEntry == nullptr)
        return;
    const int space = GetEntryStaffSpace(pEntry);
    ArcPoint points[CArcChunkData::kPoints];
    // Not clipped, so the handles stand at the true control points. Dragging changes the stored
    // distances, which would not match positions that had been pushed together.
    GetKindData()->ComputeCurve(this, pEntry->left, pEntry->right, space, false, points);
    // AddHandle may yield a negative index; the two are linked only when both handles exist.
    const auto pair = [pPool](int a, int b) {
        if (a >= 0 && b >= 0) {
            (*pPool)[a].partner = b;
            (*pPool)[b].partner = a;
        }
    };
    // A slur over several measures thus shows each handle once, while a slur with a single piece
    // gets all four from it.
    if (IsFirstPiece()) {
        const int offset = GetStartExtension(space);
        const int start = AddHandle(pPool, pIndices, points[0].x, points[0].y, 3, SLUR_HANDLE_START, offset, 0);
        const int inner = AddHandle(pPool, pIndices, points[1].x, points[1].y, 3, SLUR_HANDLE_FIRST_INNER, offset, 0);
        pair(start, inner);
    }
    if (IsLastPiece()) {
        const int offset = GetEndExtension(space);
        const int inner = AddHandle(pPool, pIndices, points[2].x, points[2].y, 3, SLUR_HANDLE_SECOND_INNER, offset, 0);
        const int end = AddHandle(pPool, pIndices, points[3].x, points[3].y, 3, SLUR_HANDLE_END, offset, 0);
        pair(inner, end);
    }
}

bool CSlurChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    // Four independent ways to match. Bit 1 of nOption is enough by itself, and so is any of
    // 0x100, 0x400 and 0x100000 in nMode. Bit 0x40 needs no tool or the legato tool, and the last
    // case needs both bits of 0x10010 and no tool.
    return (nOption & 1) != 0 || ((nMode & 0x40) != 0 && (nTool == 0 || nTool == ID_TOOL_LEGATO))
           || (nMode & (0x100 | 0x400 | 0x100000)) != 0 || ((nMode & 0x10010) == 0x10010 && nTool == 0);
}

void CSlurChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices, int)
{
    if (m_pData == nullptr)
        return;
    const CSlurChunkData* pData = GetKindData();
    int left = nOriginX + m_nPieceLeft - GetStartExtension(nStaffSpace);
    int right = nOriginX + m_nPieceRight + GetEndExtension(nStaffSpace);
    if (right < left) {
        left = nOriginX + m_nPieceLeft;
        right = left;
    }
    // A cubic curve stays within the range of its control points, so their lowest and highest
    // heights enclose it. The inner ones are first made absolute by adding the height of their
    // end.
    const int heights[] = {pData->GetPoint(0).y, pData->GetPoint(0).y + pData->GetPoint(1).y, pData->GetPoint(3).y,
                           pData->GetPoint(3).y + pData->GetPoint(2).y};
    const int index = TakeGraphicEntry(pPool);
    // Without a free entry the piece is left out, and no index is passed on.
    if (index < 0)
        return;
    (*pPool)[index].Set(this, left, *std::min_element(std::begin(heights), std::end(heights)), right,
                        *std::max_element(std::begin(heights), std::end(heights)), left);
    pIndices->push_back(index);
}

// ================================================================ creation

void SnapSlurEndsUndoable(CScore* pScore)
{
    for (int p = 0; pScore != nullptr && p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        for (int s = 0; s < pManager->GetStaffCount(); ++s) {
            // A snap moves a marker, never a spanner: the list stands.
            for (CLongChunkData* pData : pManager->GetStaff(s)->GetLongChunks()) {
                // The list holds other kinds of spanners too, which are passed over.
                if (auto* pSlur = dynamic_cast<CSlurChunkData*>(pData))
                    pSlur->CollectCovered();
            }
        }
    }
}

CSlurChunkData* CreateSlurUndoable(CTransaction* pTransaction, CMeasure* pStartMeasure, int nStartX,
                                   CMeasure* pEndMeasure, int nEndX)
{
    // The tag selects the kind of spanner to make; a failed creation comes through the cast as
    // null.
    return dynamic_cast<CSlurChunkData*>(CreateSpannerWithMarkersUndoable(pTransaction, pStartMeasure, nStartX,
                                                                          pEndMeasure, nEndX, MakeTag("slu-"), 0));
}

} // namespace qv
