/*
 * Implements what chords and rests share: the written duration with its dots, the length that
 * follows from tuplets, tremolo and grace kind, the place in a vertical event, and the common part
 * of the record. Measure, time and x are reached through the vertical event, so without one they
 * come out as null or 0. Links to events and tuplets are held on both sides and are changed
 * through SetVerticalEvent, Detach, AddTuplet and RemoveTuplet. The methods ending in Undoable
 * hand an operation to a transaction, and some of them set the value directly when there is no
 * history. Tuplets scale a length first, then tremolo, then the grace kind.
 */
#include "Score/DurationChunk.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Score/ApplicationProperty.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Operations/OpDurationChunk.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace qv {

namespace {

constexpr int kDefaultFermataValue = 50;
// The code a longa's record stores, and the mark after the kind's fields
// that makes it a longa.
constexpr WORD kLongaStoredCode = 1;
constexpr BYTE kLongaMark = 1;

// Asked once for each chunk that is constructed, so a changed setting leaves existing chunks as
// they are.
int ApplicationFermataValue()
{
    return ApplicationIntProperty(PROP_FERMATA_VALUE, kDefaultFermataValue);
}

// Lengths are worked out in long long and limited here, because a plain cast of a value too large
// for int would give an unrelated number.
int SaturateToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The tuplets' scaling, one tuplet after the other with truncation; a
// tuplet without a ratio (refused when it is loaded) scales nothing.
long long ScaleByTuplets(long long ticks, const std::vector<CTupletChunkData*>& tuplets)
{
    // Multiplying before dividing loses at most one fraction per tuplet: 43008 ticks in a 3:2
    // tuplet give 28672, and a further 5:4 tuplet gives 22937 (from 22937.6).
    for (const CTupletChunkData* pTuplet : tuplets) {
        if (pTuplet->HasValidRatio())
            ticks = ticks * pTuplet->GetNormalNotes() / pTuplet->GetActualNotes();
    }
    return ticks;
}

} // namespace

int DurationTicks(int nCode, int nDots)
{
    // 0x54000 >> (code - 1), with the shift count taken modulo 32 as a
    // 32-bit shift does, so that no code is undefined.
    const unsigned shift = (unsigned(nCode) - 1u) & 31u;
    // Each code is half as long as the one before: code 1 gives 344064 ticks, code 4 gives 43008.
    // The longa is twice code 1 and is handled apart from the shift.
    const int base = nCode == kLongaCode ? 0xA8000 : int(0x54000u >> shift);
    int ticks = base;
    // Each dot adds half of what the previous one added: code 4 with two dots is 43008 + 21504 +
    // 10752 = 75264. The loop ends once nothing is left to add, so a huge dot count costs no time.
    for (int addition = base / 2, dot = 0; dot < nDots && addition > 0; ++dot, addition /= 2)
        ticks += addition;
    return ticks;
}

CDurationChunk::CDurationChunk(DWORD nTag, DWORD nId, int nDurationCode, int nDots)
    : CChunk(nTag, nId)
    , m_nDurationCode(nDurationCode)
    , m_nDots(nDots)
    , m_nFermataValue(BYTE(ApplicationFermataValue()))
{
}

CDurationChunk::~CDurationChunk()
{
    // The list is emptied before the tuplets are told, so a call back into this chunk cannot
    // change the vector being walked. The vertical event is not told here; Detach leaves it before
    // deleting.
    std::vector<CTupletChunkData*> tuplets;
    tuplets.swap(m_tuplets);
    for (CTupletChunkData* pTuplet : tuplets)
        pTuplet->RemoveChunk(this);
    m_nFermata = 0;
}

bool CDurationChunk::IsMarked() const
{
    return CChunk::IsMarked() || (m_pVerticalEvent != nullptr && m_pVerticalEvent->IsMarked());
}

// Answers whether the beam changed. The pointer is set before AddStem, so a call back with the
// same beam would end at the first test. The former beam is not told here.
bool CDurationChunk::SetBeam(CBeamChunkData* pBeam)
{
    if (m_pBeam == pBeam)
        return false;
    m_pBeam = pBeam;
    if (pBeam != nullptr)
        pBeam->AddStem(this);
    return true;
}

void CDurationChunk::LeaveBeamUndoable(CTransaction* pTransaction)
{
    auto* pBeam = dynamic_cast<CBeamChunkData*>(m_pBeam);
    if (pBeam == nullptr || pTransaction == nullptr)
        return;
    // The stem has to leave first: the beam it was in may now have a single stem, which is what
    // the staff looks for next.
    pTransaction->Execute(new COpLongChunkDeassociate(pBeam, this));
    if (CStaff* pStaff = GetMeasure() != nullptr ? GetMeasure()->GetStaff() : nullptr) {
        pStaff->DissolveSingleStemBeamsUndoable(pTransaction);
        pStaff->RecalcAndPurgeLongChunks(pTransaction);
    }
}

void CDurationChunk::PrepareLinkIds()
{
    // A chord or rest being read has no rows yet.
    if (m_linkIds.empty()) {
        // Row 0 has one slot, for the id of the vertical event; rows 1 and 2 start empty and grow
        // through AddLinkId1 and AddLinkId2.
        m_linkIds.LayOut({1, 0, 0});
        return;
    }
    CChunk::PrepareLinkIds();
    // Read and SetLinkId0 write to this slot by index, so it must exist whatever the base class
    // laid out.
    m_linkIds[0].resize(1, 0);
}

// The order and widths of the fields must match WriteBody.
void CDurationChunk::Read(CRozReader* pReader)
{
    CChunk::Read(pReader);
    // The event's id is only kept as a number here; m_pVerticalEvent is not set.
    pReader->ReadRaw(&m_linkIds[0][0], 4);
    // Read through signed bytes so that a stored -1, meaning no voice, does not turn into 255.
    signed char voice = -1;
    signed char permanentVoice = -1;
    WORD code = 0;
    BYTE dots = 0;
    BYTE hidden = 0;
    pReader->ReadRaw(&voice, 1);
    pReader->ReadRaw(&permanentVoice, 1);
    pReader->ReadRaw(&code, 2);
    pReader->ReadRaw(&dots, 1);
    pReader->ReadRaw(&m_nLayer, 1);
    pReader->ReadRaw(&m_nFermata, 1);
    pReader->ReadRaw(&m_nFermataValue, 1);
    pReader->ReadRaw(&hidden, 1);
    m_recogRect.Read(pReader);
    m_nVoice = voice;
    m_nPermanentVoice = permanentVoice;
    m_nDurationCode = code;
    m_nDots = dots;
    m_bHidden = hidden != 0;
}

void CDurationChunk::Link(CScoreObject*)
{
}

// To be called after the kind's own fields, where the mark stands. A record that ends before it
// leaves the mark at 0, and the chunk keeps code 1.
void CDurationChunk::ReadLongaMark(CRozReader* pReader)
{
    BYTE mark = 0;
    if (m_nDurationCode == kLongaStoredCode && pReader->InRecord())
        pReader->ReadRaw(&mark, 1);
    if (mark == kLongaMark)
        m_nDurationCode = kLongaCode;
}

// A plain code 1 gets no byte at all, which ReadLongaMark takes as "no longa".
void CDurationChunk::WriteLongaMark(CRozWriter* pWriter) const
{
    if (m_nDurationCode == kLongaCode)
        pWriter->WriteRaw(&kLongaMark, 1);
}

void CDurationChunk::WriteBody(CRozWriter* pWriter, bool)
{
    const DWORD eventId = m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetId() : 0;
    const signed char voice = static_cast<signed char>(m_nVoice);
    const signed char permanentVoice = static_cast<signed char>(m_nPermanentVoice);
    // The longa shares the stored code of the next shorter duration, so the difference is lost
    // unless WriteLongaMark follows later in the same record.
    const WORD code = m_nDurationCode == kLongaCode ? kLongaStoredCode : WORD(m_nDurationCode);
    const BYTE dots = BYTE(m_nDots);
    const BYTE hidden = m_bHidden ? 1 : 0;
    pWriter->WriteRaw(&eventId, 4);
    pWriter->WriteRaw(&voice, 1);
    pWriter->WriteRaw(&permanentVoice, 1);
    pWriter->WriteRaw(&code, 2);
    pWriter->WriteRaw(&dots, 1);
    pWriter->WriteRaw(&m_nLayer, 1);
    pWriter->WriteRaw(&m_nFermata, 1);
    pWriter->WriteRaw(&m_nFermataValue, 1);
    pWriter->WriteRaw(&hidden, 1);
    m_recogRect.Write(pWriter);
}

void CDurationChunk::SetVoice(int nVoice)
{
    m_nVoice = nVoice;
    // Layer 0 counts as not yet chosen: the first voice sets it, voice 2 giving layer 3, and later
    // voice changes leave it alone.
    if (m_nLayer == 0)
        m_nLayer = BYTE(nVoice + 1);
}

void CDurationChunk::SetVoiceUndoable(CTransaction* pTransaction, int nVoice)
{
    if (nVoice == m_nVoice && nVoice == m_nPermanentVoice)
        return;
    // Without a history the change is applied at once; otherwise each chord gets its own
    // operation.
    const auto move = [pTransaction, nVoice](CDurationChunk* pChord) {
        if (pTransaction == nullptr || !pTransaction->HasHistory())
            COpDurationChunkVoice::ApplyTo(pChord, nVoice);
        else
            pTransaction->Execute(new COpDurationChunkVoice(pChord, nVoice));
    };
    move(this);
    // Notes tied across chords sound on: the tied chords take the voice too,
    // along the chain up to a chord that has it. Each column gives the voice
    // to one chord of the chain: a chord taking a slot pushes the slot's
    // chord into the one it left, so two chords of one column tied to each
    // other (a tie read between two voices' heads) would push each other
    // back and forth without end.
    std::vector<CDurationChunk*> moved{this};
    // Chords without a vertical event share no column, hence the null test; the pointer comparison
    // keeps a chord from being moved twice.
    const auto columnTaken = [&moved](const CDurationChunk* pChord) {
        return std::any_of(moved.begin(), moved.end(), [pChord](const CDurationChunk* p) {
            return p == pChord || (p->GetVerticalEvent() != nullptr && p->GetVerticalEvent() == pChord->GetVerticalEvent());
        });
    };
    // Walked by index because the loop appends to the vector, which may move its elements. Newly
    // moved chords are visited in turn, so the change spreads along the ties in both directions.
    for (std::size_t i = 0; i < moved.size(); ++i)
        for (int direction : {0, 1}) {
            CDurationChunk* pTied = moved[i]->GetTiedChord(direction);
            if (pTied == nullptr || pTied->GetVoice() == nVoice || columnTaken(pTied))
                continue;
            move(pTied);
            moved.push_back(pTied);
        }
}

int CDurationChunk::GetEventPosition() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetPosition() : 0;
}

CChunk* CDurationChunk::GetNextNote(const CChunk*) const
{
    return nullptr;
}

int CDurationChunk::GetX(int) const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetX() : 0;
}

void CDurationChunk::TransposeUndoable(CTransaction*, int, int) {}

int CDurationChunk::GetParam(int nIndex) const
{
    switch (nIndex) {
    case PARAM_DOTS:
        return m_nDots;
    case PARAM_LAYER:
        return m_nLayer;
    case PARAM_DURATION_CODE:
        return m_nDurationCode;
    case PARAM_FERMATA:
        return m_nFermata;
    case PARAM_FERMATA_VALUE:
        // Kept as an unsigned byte but given out signed: 0xFF reads as -1.
        return static_cast<signed char>(m_nFermataValue);
    default:
        return 0;
    }
}

void CDurationChunk::SetParam(int nIndex, int nValue)
{
    switch (nIndex) {
    case PARAM_DOTS:
        SetDots(nValue);
        break;
    case PARAM_LAYER:
        m_nLayer = BYTE(nValue);
        if (m_pVerticalEvent != nullptr)
            m_pVerticalEvent->ArrangeVoices();
        break;
    case PARAM_DURATION_CODE:
        SetDurationCode(nValue);
        break;
    case PARAM_FERMATA:
        SetFermata(nValue);
        break;
    case PARAM_FERMATA_VALUE:
        m_nFermataValue = BYTE(nValue);
        break;
    default:
        break;
    }
}

// A dot changes the length GetTicks gives, so the measure rebuilds its vertical events; a chunk
// outside a measure only takes the number. The limit to kMaxDots is applied in SetDotsUndoable,
// not here.
void CDurationChunk::SetDots(int nDots)
{
    m_nDots = nDots;
    if (CMeasure* pMeasure = GetMeasure())
        pMeasure->RebuildVerticalEvents(0);
}

void CDurationChunk::SetDurationCode(int nCode)
{
    m_nDurationCode = nCode;
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->ArrangeVoices();
}

void CDurationChunk::SetFermata(int nValue)
{
    // The fermata's playback group joins once the MIDI model exists.
    m_nFermata = static_cast<signed char>(nValue);
}

void CDurationChunk::SetDotsUndoable(CTransaction* pTransaction, int nDots, bool bRelative)
{
    // Limited after the relative step, so taking two dots from a chunk with one gives 0 and not
    // -1.
    const int dots = std::clamp(bRelative ? m_nDots + nDots : nDots, 0, kMaxDots);
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        SetParam(PARAM_DOTS, dots);
        return;
    }
    pTransaction->Begin(IDS_UNDO_CHANGE_DOTS);
    pTransaction->Execute(new COpStemParamChg(this, PARAM_DOTS, dots));
    pTransaction->End();
}

// The layer is a byte field, and the mask gives both paths the value that will be stored: 256
// becomes 0, which SetVoice treats as not chosen.
void CDurationChunk::SetLayerUndoable(CTransaction* pTransaction, int nValue)
{
    if (pTransaction == nullptr || !pTransaction->HasHistory()) {
        SetParam(PARAM_LAYER, nValue & 0xFF);
        return;
    }
    pTransaction->Execute(new COpStemParamChg(this, PARAM_LAYER, nValue & 0xFF));
}

// Does nothing without a transaction, whereas SetVoiceUndoable then sets the voice directly.
void CDurationChunk::SetPermanentVoiceUndoable(CTransaction* pTransaction, int nVoice)
{
    if (nVoice == m_nPermanentVoice || pTransaction == nullptr)
        return;
    pTransaction->Execute(new COpDurationChunkPermanentVoice(this, nVoice));
}

void CDurationChunk::ClearPermanentVoiceUndoable(CTransaction* pTransaction)
{
    SetPermanentVoiceUndoable(pTransaction, -1);
}

void CDurationChunk::SetHiddenUndoable(CTransaction* pTransaction, bool bHidden)
{
    if (pTransaction == nullptr)
        return;
    pTransaction->Begin(IDS_UNDO_CHUNK_VISIBILITY);
    pTransaction->Execute(new COpHideDurationChunk(this, bHidden));
    pTransaction->End();
}

void CDurationChunk::SetDurationCodeUndoable(CTransaction* pTransaction, int nCode)
{
    SetParamByIdUndoable(pTransaction, PARAM_DURATION_CODE, nCode);
}

void CDurationChunk::SetFermataUndoable(CTransaction* pTransaction, int nValue)
{
    // Narrowed the same way as in SetFermata, so the operation carries the value that will be
    // stored.
    SetParamByIdUndoable(pTransaction, PARAM_FERMATA, static_cast<signed char>(nValue));
}

void CDurationChunk::SetParamByIdUndoable(CTransaction* pTransaction, int nIndex, int nValue)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpStemParamChg(this, nIndex, nValue));
}

void CDurationChunk::ToggleHookUndoable(CTransaction* pTransaction)
{
    SetParamByIdUndoable(pTransaction, PARAM_HOOK_RIGHT, m_nHookRight == 0 ? 1 : 0);
}

void CDurationChunk::ChangeVerticalEventUndoable(CTransaction* pTransaction, CVerticalEventChunk* pEvent)
{
    if (pTransaction == nullptr || pEvent == nullptr || pEvent == m_pVerticalEvent)
        return;
    // The slot is looked up before anything changes; when the event has none free, the chunk stays
    // where it is and no operation is recorded.
    const int slot = pEvent->FindFreeVoice();
    if (slot >= 0)
        pTransaction->Execute(new COpDurationChunkChangeVe(this, pEvent, slot));
}

// Widens the event's box by the items from nFirst on. The y axis points upwards here: bottom takes
// the smaller value and top the larger. The references hold because nothing is added to the pool
// meanwhile.
void CDurationChunk::GrowEventEntry(CGraphicEntryPool* pPool, int nEventEntry, const std::vector<int>& indices,
                                    size_t nFirst)
{
    ChunkGraphicEntry& event = (*pPool)[nEventEntry];
    for (size_t i = nFirst; i < indices.size(); ++i) {
        const int index = indices[i];
        const ChunkGraphicEntry& item = (*pPool)[index];
        event.left = std::min(event.left, item.left);
        event.right = std::max(event.right, item.right);
        event.bottom = std::min(event.bottom, item.bottom);
        event.top = std::max(event.top, item.top);
    }
}

// ------------------------------------------------------- vertical event

bool CDurationChunk::SetVerticalEvent(CVerticalEventChunk* pEvent)
{
    // The result tells whether the chunk stands in an event, not whether something changed.
    if (pEvent == m_pVerticalEvent)
        return pEvent != nullptr;
    // Detach also sets the voice to -1, so a chunk coming from another event asks the new one with
    // slot -1 and not with its former voice.
    if (m_pVerticalEvent != nullptr)
        Detach(false);
    if (pEvent == nullptr)
        return false;
    m_pVerticalEvent = pEvent;
    int slot = m_nVoice;
    // The event may hand back another slot than the one asked for. When it refuses, the pointer is
    // taken back, and the chunk is then in no event at all, not even its old one.
    if (!pEvent->AddDurationChunk(this, &slot)) {
        m_pVerticalEvent = nullptr;
        return false;
    }
    m_nVoice = slot;
    return true;
}

// The event lets go of the chunk before the pointer is cleared and before any deletion. With
// bDestroy the object must have come from new, and the caller may not touch it afterwards.
void CDurationChunk::Detach(bool bDestroy)
{
    if (m_pVerticalEvent != nullptr)
        m_pVerticalEvent->RemoveDurationChunk(this);
    m_pVerticalEvent = nullptr;
    m_nVoice = -1;
    if (bDestroy)
        delete this;
}

CMeasure* CDurationChunk::GetMeasure() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetMeasure() : nullptr;
}

int CDurationChunk::GetTime() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetEventTime() : 0;
}

// --------------------------------------------------------------- lengths

int CDurationChunk::GetTicks(bool bNominal) const
{
    // The nominal length of code 5 is 21504 ticks; as an acciaccatura it counts 21504 * 6 / 15 =
    // 8601, as an appoggiatura 7168. Both grace kinds return before the event's time shift is
    // taken off.
    long long ticks = ScaleByTuplets(DurationTicks(m_nDurationCode, m_nDots), m_tuplets);
    if (IsInTremolo())
        ticks /= 2;
    switch (GetGraceKind()) {
    case GRACE_ACCIACCATURA:
        return SaturateToInt(ticks * 6 / 15);
    case GRACE_APPOGGIATURA:
        return SaturateToInt(ticks / 3);
    default:
        break;
    }
    if (!bNominal && m_pVerticalEvent != nullptr)
        ticks -= m_pVerticalEvent->GetTimeShift();
    return SaturateToInt(ticks);
}

int CDurationChunk::GetDurationInUnits(int nUnitsPerQuarter) const
{
    // Codes outside kLongaCode and 1..9 come only from damaged files; their
    // shifts are kept in range.
    const long long units = nUnitsPerQuarter;
    const int code = m_nDurationCode == kLongaCode ? kLongaCode : std::clamp(m_nDurationCode, 1, 40);
    const int doublings = QuarterDoublings(code);
    // Zero doublings is the quarter itself. With 480 units and -1 doublings the length is 240, a
    // dot makes it 360, and a 3:2 tuplet brings it back to 240. Units too coarse for the duration
    // are cut, down to 0.
    long long duration = doublings >= 0 ? units << doublings : units >> std::min(-doublings, 62);
    long long addition = duration;
    for (int dot = 0; dot < m_nDots && addition > 0; ++dot) {
        addition /= 2;
        duration += addition;
    }
    duration = ScaleByTuplets(duration, m_tuplets);
    if (IsInTremolo())
        duration /= 2;
    return SaturateToInt(duration);
}

// Gives a number of divisions per quarter with which code, dots and tuplets come out whole; it
// need not be the smallest. Code 5 with one dot in a 3:2 tuplet gives 2 * 2 * 3 = 12, in which the
// note lasts (6 + 3) * 2 / 3 = 6.
int CDurationChunk::GetDivisionsNeeded() const
{
    const int code = std::clamp(m_nDurationCode, 0, 34);
    long long divisions = code < 5 ? 1 : 1LL << (code - 4);
    // The limits on code and dots keep the two shifts at 60 bits together, which long long still
    // holds.
    divisions <<= std::clamp(m_nDots, 0, 30);
    for (const CTupletChunkData* pTuplet : m_tuplets) {
        if (pTuplet->HasValidRatio())
            divisions = std::min<long long>(divisions * pTuplet->GetActualNotes(), INT_MAX);
    }
    return SaturateToInt(divisions);
}

// Nested tuplets multiply: 3:2 inside 5:4 gives 15:8, and a tremolo doubles the first number to
// 30:8. When the answer is false the three outputs are left untouched.
bool CDurationChunk::GetTimeModification(int* pActual, int* pNormal, int* pKind) const
{
    if (m_tuplets.empty() && !IsInTremolo())
        return false;
    long long actual = 1;
    long long normal = 1;
    for (const CTupletChunkData* pTuplet : m_tuplets) {
        actual = std::min<long long>(actual * pTuplet->GetActualNotes(), INT_MAX);
        normal = std::min<long long>(normal * pTuplet->GetNormalNotes(), INT_MAX);
    }
    if (IsInTremolo())
        actual *= 2;
    *pActual = SaturateToInt(actual);
    *pNormal = SaturateToInt(normal);
    *pKind = 2;
    return true;
}

// --------------------------------------------------------------- tuplets

void CDurationChunk::AddTuplet(CTupletChunkData* pTuplet)
{
    // Adding the same tuplet twice is not caught here: it would stand in the list twice and
    // GetTicks would scale by it twice.
    m_tuplets.push_back(pTuplet);
    pTuplet->AddChunk(this);
}

void CDurationChunk::RemoveTuplet(CTupletChunkData* pTuplet)
{
    // Takes out every entry of this tuplet before the tuplet itself is told.
    std::erase(m_tuplets, pTuplet);
    pTuplet->RemoveChunk(this);
}

CTupletChunkData* CDurationChunk::GetTupletAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_tuplets.size()) ? m_tuplets[size_t(nIndex)] : nullptr;
}

// -------------------------------------------------- link ids of old files

void CDurationChunk::SetLinkId0(DWORD nId)
{
    // Ids may be set before the rows have been laid out, so the rows are made on first use.
    if (m_linkIds.size() != 3)
        PrepareLinkIds();
    m_linkIds[0][0] = int(nId);
}

void CDurationChunk::AddLinkId1(DWORD nId)
{
    if (m_linkIds.size() != 3)
        PrepareLinkIds();
    m_linkIds[1].push_back(int(nId));
}

void CDurationChunk::AddLinkId2(DWORD nId)
{
    if (m_linkIds.size() != 3)
        PrepareLinkIds();
    m_linkIds[2].push_back(int(nId));
}

// ---------------------------------------------------- spanners and paste

void CDurationChunk::MoveSpannerMarkerUndoable(CTransaction* pTransaction, CLongChunkData* pSpanner, bool bStart,
                                               int x, bool bAnyMeasure, bool bOnlyIfNeeded, bool bCoversOne)
{
    // A spanner whose end is not a measure chunk has no marker to move, and the cast then gives
    // null.
    auto* pMarker = dynamic_cast<CMeasureChunk*>(bStart ? pSpanner->GetStart() : pSpanner->GetEnd());
    CMeasure* pMeasure = GetMeasure();
    if (pMarker == nullptr || pMeasure == nullptr)
        return;
    if (!bAnyMeasure && pMarker->GetMeasure() != pMeasure)
        return;
    if (pMarker->GetMeasure() == pMeasure) {
        // Already on the outer side of x.
        const bool bOutside = bStart ? pMarker->GetPosition() <= x : pMarker->GetPosition() >= x;
        // With bOnlyIfNeeded a start marker at 100 stays for x = 120, while one at 130 moves to
        // 120. Without it a marker already outside moves as well, except the start of a spanner
        // over a single chunk.
        if (bOutside && (bOnlyIfNeeded || (bStart && bCoversOne)))
            return;
    }
    pMarker->MoveToMeasureUndoable(pTransaction, pMeasure, x);
}

void CDurationChunk::MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure,
                                               bool bOnlyIfNeeded)
{
    // Works on a copy, so the loop is unaffected if moving a marker changes this chunk's own list.
    const std::vector<CTupletChunkData*> tuplets = m_tuplets;
    for (CTupletChunkData* pTuplet : tuplets) {
        const std::vector<CDurationChunk*>& members = pTuplet->GetMembers();
        // Compares events and not chunks, so any chunk in the first member's column moves the
        // start marker.
        if (!members.empty() && members.front()->GetVerticalEvent() == m_pVerticalEvent)
            MoveSpannerMarkerUndoable(pTransaction, pTuplet, true, x, bAnyMeasure, bOnlyIfNeeded, members.size() < 2);
    }
}

void CDurationChunk::MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure, bool bOnlyIfNeeded)
{
    const std::vector<CTupletChunkData*> tuplets = m_tuplets;
    for (CTupletChunkData* pTuplet : tuplets) {
        const std::vector<CDurationChunk*>& members = pTuplet->GetMembers();
        // The last argument only matters for start markers, so it is simply false here.
        if (!members.empty() && members.back()->GetVerticalEvent() == m_pVerticalEvent)
            MoveSpannerMarkerUndoable(pTransaction, pTuplet, false, x, bAnyMeasure, bOnlyIfNeeded, false);
    }
}

void CDurationChunk::PasteInto(CVerticalEventChunk*, int, CTransaction*, CPasteAssociationsMap*, const BYTE*) {}

} // namespace qv
