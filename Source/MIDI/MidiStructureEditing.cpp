// The undoable edits of a MIDI model's frame: the time signature, tempo and
// key of a column, the key of a measure, the deletion and copying of tempo,
// time- and key-signature events, the model's ticks per quarter, and what a
// change of the ticks per quarter does to the tracks. In a model
// that plays a score the frame belongs to the score: these edits change the
// score through its own atoms and the model follows it when the step ends.
// A model standing alone changes through MIDI atoms.
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpMidiStructure.h"
#include "Score/Operations/OpMidiValue.h"
#include "Score/Operations/Transaction.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

constexpr int kMetaStatus = 0xFF;
constexpr int kEndOfTrack = 0x2F;
// The kinds of a score key signature.
constexpr int kScoreKeySharps = CKeySignatureChunk::KIND_SHARPS;
constexpr int kScoreKeyFlats = CKeySignatureChunk::KIND_FLATS;

// Whether the measure is of a part that plays a score.
bool PlaysScore(const CMidiMeasure* pMeasure)
{
    const CMidiTrack* pTrack = pMeasure->GetTrack();
    return pTrack != nullptr && pTrack->GetPart() != nullptr && pTrack->GetPart()->GetScorePart() != nullptr;
}

// Ticks of a bar of the metrum at the division, held within an int.
int BarTicks(const MidiMetrum& metrum, int nDivision)
{
    if (metrum.denominator <= 0)
        return 0;
    const long long nTicks = static_cast<long long>(nDivision) * metrum.numerator * 4 / metrum.denominator;
    return int(std::clamp<long long>(nTicks, 0, 0x7FFFFFFF));
}

// Deletes a tempo, time- or key-signature event. What the score has for
// an event of the score deletes itself, and the event goes with it when
// the step ends; nothing when the score has nothing of its own there (a
// bar that follows an earlier key or metre). Any other event goes as one
// step "Delete midi event".
void DeleteFrameEvent(CMidiTrackEvent* pEvent, CTransaction* pTransaction, bool bOfScore, CChunk* pScoreChunk)
{
    if (pTransaction == nullptr || pEvent->GetMeasure() == nullptr)
        return;
    if (bOfScore) {
        if (pScoreChunk != nullptr)
            pScoreChunk->DeleteUndoable(pTransaction);
        return;
    }
    pTransaction->Begin(IDS_UNDO_DELETE_MIDI_EVENT);
    pEvent->CMidiTrackEvent::Delete(pTransaction);
    pTransaction->End();
}

} // namespace

// ------------------------------------------------------------ CMidiTempo

void CMidiTempo::ChangeTempo(CTransaction* pTransaction, int nMicroseconds)
{
    if (pTransaction == nullptr || nMicroseconds == m_nMicroseconds)
        return;
    const int nQuarterRate = nMicroseconds > 0 ? 60000000 / nMicroseconds : 0;
    if (auto* pSymbol = dynamic_cast<ITempoChange*>(GetScorePartner())) {
        pSymbol->SetQuarterTempoUndoable(pTransaction, nQuarterRate);
        return;
    }
    CMidi* pMidi = m_pModel != nullptr ? m_pModel : GetMidi();
    CScore* pScore = pMidi != nullptr && pMidi->GetTempoEvent() == this ? pMidi->GetScore() : nullptr;
    if (pScore != nullptr) {
        // The piece's opening tempo is the score's default tempo, written in
        // its own beat.
        int nUnit = 4;
        int nDots = 0;
        int nRate = 0;
        pScore->GetDefaultTempo(&nUnit, &nDots, &nRate);
        pScore->SetDefaultTempoUndoable(pTransaction, nUnit, nDots, FromQuarterNoteTempo(nQuarterRate, nUnit, nDots));
        return;
    }
    pTransaction->Execute(new COpMidiTempoChg(this, nMicroseconds));
}

void CMidiTempo::ChangeTime(CTransaction* pTransaction, int nTime)
{
    CMidiMeasure* pMeasure = GetMeasure();
    if (pTransaction == nullptr || pMeasure == nullptr || nTime == GetTime())
        return;
    auto* pSymbol = dynamic_cast<ITempoChange*>(GetScorePartner());
    if (pSymbol == nullptr) {
        pTransaction->Execute(new COpMidiEventTimeChg(this, nTime, 0));
        return;
    }
    // The symbol goes to the column that holds the time, at the time's
    // place in its measure; the event follows through the synchronisation.
    CMidiPart* pPart = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetPart() : nullptr;
    CMidiSystem* pSystem = pPart != nullptr ? pPart->FindSystemAt(nTime, false) : nullptr;
    if (pSystem != nullptr)
        pSymbol->MoveToTimeUndoable(pTransaction, pSystem, pSystem->MidiToScoreTicks(nTime - pSystem->GetStart()));
}

void CMidiTempo::Delete(CTransaction* pTransaction)
{
    // A score's opening tempo is its default tempo, which is changed but
    // never taken away.
    CMidi* pMidi = m_pModel != nullptr ? m_pModel : GetMidi();
    if (pMidi != nullptr && pMidi->GetTempoEvent() == this && pMidi->GetScore() != nullptr)
        return;
    const bool bOfScore = dynamic_cast<ITempoChange*>(GetScorePartner()) != nullptr;
    DeleteFrameEvent(this, pTransaction, bOfScore, dynamic_cast<CChunk*>(GetScorePartner()));
}

CMidiTrackEvent* CMidiTempo::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    return pTransaction != nullptr ? pTransaction->InsertMidiTempo(pMeasure, nOffset, m_nMicroseconds) : nullptr;
}

bool CMidiTempo::SetParam(CTransaction* pTransaction, CMidiParam* pParam)
{
    if (pParam == nullptr || pTransaction == nullptr)
        return false;
    if (pParam->GetKind() == 5) {
        const auto* pRate = dynamic_cast<const CMidiNumericParam*>(pParam);
        const int nRate = pRate != nullptr ? pRate->GetIntValue() : 0;
        if (nRate < 1 || 60000000 / nRate < 1)
            return false;
        pTransaction->Begin(IDS_UNDO_TEMPO_PROPERTIES);
        ChangeTempo(pTransaction, 60000000 / nRate);
        pTransaction->End();
        return true;
    }
    const auto* pTime = dynamic_cast<const CMidiTimeParam*>(pParam);
    if (pParam->GetKind() == 2 && pTime != nullptr && dynamic_cast<const CMidiDurationParam*>(pParam) == nullptr
        && dynamic_cast<ITempoChange*>(GetScorePartner()) != nullptr) {
        pTransaction->Begin(IDS_UNDO_CHANGE_NOTE_START_TIME);
        ChangeTime(pTransaction, pTime->GetIntValue());
        pTransaction->End();
        return true;
    }
    return CMidiMetaEvent::SetParam(pTransaction, pParam);
}

// ------------------------------------------ meta events kept as values

CMidiTrackEvent* CMidiMetaData::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    return pTransaction != nullptr ? pTransaction->InsertMidiMetaData(GetType(), pMeasure, nOffset, m_data) : nullptr;
}

CMidiTrackEvent* CMidiMetaNumber::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    return pTransaction != nullptr ? pTransaction->InsertMidiMetaNumber(GetType(), pMeasure, nOffset, m_nValue)
                                   : nullptr;
}

CMidiTrackEvent* CMidiMetaSMPTE::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    return pTransaction != nullptr ? pTransaction->InsertMidiSMPTE(pMeasure, nOffset, m_offset) : nullptr;
}

// ---------------------------------------------------- CMidiTimeSignature

void CMidiTimeSignature::ChangeMetrum(CTransaction* pTransaction, const MidiMetrum& metrum)
{
    CMidiSystem* pSystem = GetMeasure() != nullptr ? GetMeasure()->GetSystem() : nullptr;
    if (pTransaction == nullptr || pSystem == nullptr || metrum == pSystem->GetMetrum())
        return;
    // The score keeps its time signatures; clocks and 32nds are the model's.
    if (pSystem->GetScoreSystem() != nullptr)
        pSystem->SetTimeSignatureUndoable(pTransaction, metrum.numerator, metrum.denominator);
    else
        pTransaction->Execute(new COpMidiTimeSignatureChg(pSystem, metrum));
}

void CMidiTimeSignature::Delete(CTransaction* pTransaction)
{
    // A column standing alone keeps its metre: the event holds no values.
    const CMidiSystem* pSystem = GetMeasure() != nullptr ? GetMeasure()->GetSystem() : nullptr;
    const CSystem* pColumn = pSystem != nullptr ? pSystem->GetScoreSystem() : nullptr;
    DeleteFrameEvent(this, pTransaction, pColumn != nullptr,
                     pColumn != nullptr && pColumn->OwnsTimeSignature() ? pColumn->GetTimeSignature() : nullptr);
}

CMidiTrackEvent* CMidiTimeSignature::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    return pTransaction != nullptr ? pTransaction->InsertMidiTimeSignature(pMeasure, nOffset, GetMetrum()) : nullptr;
}

// -------------------------------------------------- CMidiMetaKeySignature

void CMidiMetaKeySignature::Delete(CTransaction* pTransaction)
{
    const CMeasure* pScoreMeasure = GetMeasure() != nullptr ? GetMeasure()->GetScoreMeasure() : nullptr;
    DeleteFrameEvent(this, pTransaction, pScoreMeasure != nullptr,
                     pScoreMeasure != nullptr && pScoreMeasure->OwnsKeySignature() ? pScoreMeasure->GetKeySignature()
                                                                                    : nullptr);
}

CMidiTrackEvent* CMidiMetaKeySignature::InsertCopy(CTransaction* pTransaction, CMidiMeasure* pMeasure, int nOffset)
{
    return pTransaction != nullptr ? pTransaction->InsertMidiKeySignature(pMeasure, nOffset, m_nSharpsFlats, m_nMode)
                                   : nullptr;
}

void CMidiMetaKeySignature::ChangeKey(CTransaction* pTransaction, int nSharpsFlats, int nMode)
{
    CMidiMeasure* pMeasure = GetMeasure();
    if (pTransaction == nullptr || pMeasure == nullptr || (nSharpsFlats == m_nSharpsFlats && nMode == m_nMode))
        return;
    if (CMeasure* pScoreMeasure = pMeasure->GetScoreMeasure()) {
        pScoreMeasure->SetKeySignatureUndoable(pTransaction, std::abs(nSharpsFlats),
                                               nSharpsFlats > 0 ? kScoreKeySharps : kScoreKeyFlats, false);
    }
    pTransaction->Execute(new COpMidiKeySignatureChg(this, nSharpsFlats, nMode));
}

// ---------------------------------------------------------- CMidiMeasure

CMidiMetaKeySignature* CMidiMeasure::FindKeySignature() const
{
    for (CMidiTrackEvent* pEvent : m_events) {
        if (pEvent->GetTimeOffset() > 0)
            break;
        if (auto* pKey = dynamic_cast<CMidiMetaKeySignature*>(pEvent))
            return pKey;
    }
    return nullptr;
}

CMidiMetaKeySignature* CMidiMeasure::SetKeySignatureUndoable(CTransaction* pTransaction, int nSharpsFlats, int nMode)
{
    if (pTransaction == nullptr)
        return nullptr;
    nSharpsFlats = std::clamp(nSharpsFlats, -7, 7);
    nMode = std::clamp(nMode, 0, 1);
    CMidiMetaKeySignature* pKey = FindKeySignature();
    if (CMeasure* pScoreMeasure = GetScoreMeasure()) {
        // The score holds the key; the mode lives only in the event the
        // model makes of it.
        const int nKind = nSharpsFlats > 0 ? kScoreKeySharps : nSharpsFlats < 0 ? kScoreKeyFlats : 0;
        pScoreMeasure->SetKeySignatureUndoable(pTransaction, std::abs(nSharpsFlats), nKind, false);
        if (pKey != nullptr && pKey->GetMode() != nMode)
            pTransaction->Execute(new COpMidiKeySignatureChg(pKey, pKey->GetSharpsFlats(), nMode));
        return pKey;
    }
    // A measure of a score's model without a score measure (the control
    // track's) is made from the score again when the step ends.
    if (PlaysScore(this))
        return pKey;
    if (pKey == nullptr)
        return pTransaction->InsertMidiKeySignature(this, 0, nSharpsFlats, nMode);
    pKey->ChangeKey(pTransaction, nSharpsFlats, nMode);
    return pKey;
}

// ----------------------------------------------------------- CMidiSystem

CMidiMetaKeySignature* CMidiSystem::FindKeySignature() const
{
    for (CMidiMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        if (CMidiMetaKeySignature* pKey = pMeasure->FindKeySignature())
            return pKey;
    }
    return nullptr;
}

void CMidiSystem::SetTimeSignatureUndoable(CTransaction* pTransaction, int nNumerator, int nDenominator)
{
    if (pTransaction == nullptr || !CTimeSignatureChunk::IsValidMeter(nNumerator, nDenominator) || nDenominator < 1)
        return;
    if (CSystem* pScoreSystem = GetScoreSystem()) {
        CTimeSignatureChunk* pTime = pScoreSystem->OwnsTimeSignature() ? pScoreSystem->GetTimeSignature() : nullptr;
        if (pTime != nullptr && pTime->GetNumerator() == nNumerator && pTime->GetDenominator() == nDenominator)
            return;
        const bool bCourtesy = pTime == nullptr || pTime->GetShowCourtesy();
        if (pTime == nullptr)
            pTime = pTransaction->InsertTimeSignature(pScoreSystem, pTransaction->NewObjectId());
        if (pTime != nullptr)
            pTime->ChangeUndoable(pTransaction, nNumerator, nDenominator, bCourtesy);
        return;
    }
    MidiMetrum metrum = m_metrum;
    metrum.numerator = nNumerator;
    metrum.denominator = nDenominator;
    pTransaction->InsertMidiTimeSignature(GetFirstMeasure(), 0, metrum);
}

void CMidiSystem::SetTempoUndoable(CTransaction* pTransaction, int nMicroseconds)
{
    CMidi* pMidi = GetMidi();
    if (pTransaction == nullptr || pMidi == nullptr)
        return;
    if (CMidiTempo* pTempo = pMidi->GetTempoEventAt(m_nStart + 1)) {
        pTempo->ChangeTempo(pTransaction, nMicroseconds);
        return;
    }
    pTransaction->InsertMidiTempo(GetFirstMeasure(), 0, nMicroseconds);
}

void CMidiSystem::SetKeySignatureUndoable(CTransaction* pTransaction, int nSharpsFlats, int nMode)
{
    const std::vector<CMidiMeasure*> measures = m_measures;
    for (CMidiMeasure* pMeasure : measures) {
        if (pMeasure != nullptr)
            pMeasure->SetKeySignatureUndoable(pTransaction, nSharpsFlats, nMode);
    }
}

// ------------------------------------------------------------------ CMidi

void CMidi::ChangeDivision(CTransaction* pTransaction, int nDivision)
{
    if (pTransaction == nullptr || nDivision < 1 || nDivision == m_nDivision)
        return;
    if (GetScore() == nullptr) {
        // Events keep their ticks: a smaller division makes the bars
        // shorter, and the part needs columns enough to reach its end.
        for (CMidiPart* pPart : m_parts) {
            CMidiSystem* pLast = pPart->GetLastSystem();
            if (pLast == nullptr)
                continue;
            long long nNewEnd = 0;
            for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext())
                nNewEnd += static_cast<long long>(BarTicks(pSystem->GetMetrum(), nDivision)) * pSystem->GetBarCount();
            const int nEnd = pPart->GetEndTime();
            if (nNewEnd < nEnd && BarTicks(pLast->GetMetrum(), nDivision) > 0) {
                // Appended columns take the last one's metre at the present
                // division; enough of them for the end under the new one.
                const long long nMissing = nEnd - nNewEnd;
                const long long nNewBar = BarTicks(pLast->GetMetrum(), nDivision);
                const long long nBars = (nMissing + nNewBar - 1) / nNewBar;
                const long long nOldBar = BarTicks(pLast->GetMetrum(), m_nDivision);
                pTransaction->AppendMidiSystemsUpTo(pPart, int(std::min<long long>(
                                                               0x7FFFFFFF, nEnd + (nBars - 1) * nOldBar + 1)));
            }
        }
    }
    pTransaction->Execute(new COpMidiDivisionChg(this, nDivision));
}

void CMidi::SetDivision(int nDivision)
{
    StopPlayback();
    const int nOld = m_nDivision;
    m_nDivision = std::max(1, nDivision);
    if (m_nDivision == nOld)
        return;
    for (CMidiPart* pPart : m_parts) {
        // The start ticks of the columns under the old division, which the
        // tracks standing alone keep their events at.
        std::vector<int> oldStarts;
        long long nStart = 0;
        for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
            oldStarts.push_back(int(std::min<long long>(nStart, 0x7FFFFFFF)));
            nStart += static_cast<long long>(BarTicks(pSystem->GetMetrum(), nOld)) * pSystem->GetBarCount();
        }
        if (CMidiSystem* pFirst = pPart->GetFirstSystem())
            pFirst->RecalcStartTimes();
        const bool bPartOfScore = pPart->GetScorePart() != nullptr;
        for (int i = 0; i < pPart->GetTrackCount(); ++i) {
            CMidiTrack* pTrack = pPart->GetTrack(i);
            if (bPartOfScore || pTrack->GetStaff() != nullptr)
                continue;
            // Every event but note-offs and the tied-on pieces (they follow
            // their chain), at its tick under the old division.
            std::vector<std::pair<CMidiTrackEvent*, int>> events;
            for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext()) {
                const CMidiSystem* pSystem = pMeasure->GetSystem();
                if (pSystem == nullptr || pSystem->GetIndex() < 0 || pSystem->GetIndex() >= int(oldStarts.size()))
                    continue;
                for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                    const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
                    if (pEvent->GetStoredStatus() == 0x80 || (pNote != nullptr && pNote->GetTiePrevious() != nullptr))
                        continue;
                    events.emplace_back(pEvent, oldStarts[size_t(pSystem->GetIndex())] + pEvent->GetTimeOffset());
                }
            }
            for (const auto& [pEvent, nTick] : events) {
                const bool bEnd = pEvent->GetStoredStatus() == kMetaStatus && pEvent->GetType() == kEndOfTrack;
                pTrack->MoveEventTo(pEvent, nTick, bEnd);
            }
        }
        if (bPartOfScore) {
            // The score's tracks take their times from the score again.
            for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext())
                pSystem->ResyncMeasures();
        }
    }
}

} // namespace qv
