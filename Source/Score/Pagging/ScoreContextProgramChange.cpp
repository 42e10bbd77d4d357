// Program changes in the score: the program-change tool puts a mark at the
// click and lets the event dialog choose its instrument, all in one step
// "Insert midi event"; the Properties tool opens the same dialog on a mark
// in a step "Properties". A cancelled dialog changes nothing.
#include "Score/Pagging/ScoreContext.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Pagging/ToolPalette.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kProgramChangeTool = 16576;
constexpr int kProgramChangeUndoProperties = 44164;
// New marks play through the staff's first voice.
constexpr int kProgramChangeVoice = 0;

// The program the track plays at the tick: that of the last program change
// up to it, else the instrument's.
int ProgramInForce(CMidiTrack* pTrack, int nTick, const CMidiInstrument* pInstrument)
{
    int nProgram = pInstrument != nullptr ? pInstrument->GetProgram() & 0x7F : 0;
    int nLatest = -1;
    for (CMidiMeasure* pMeasure = pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr; pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pChange = dynamic_cast<const CMidiProgramChange*>(pEvent);
            if (pChange != nullptr && pChange->GetTime() <= nTick && pChange->GetTime() >= nLatest) {
                nLatest = pChange->GetTime();
                nProgram = pChange->GetProgram() & 0x7F;
            }
        }
    }
    return nProgram;
}

// The mark of the measure at the score time, if there is one.
CProgramChangeChunk* ProgramChangeAt(CMeasure* pMeasure, int nTime)
{
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        auto* pMark = dynamic_cast<CProgramChangeChunk*>(pChunk);
        if (pMark != nullptr && pMark->GetEventTime() == nTime)
            return pMark;
    }
    return nullptr;
}

} // namespace

void ScoreContext::InsertProgramChange(const ScorePointerRecord& click)
{
    if (!IsPaletteToolPressed(kProgramChangeTool) || m_pLine == nullptr || m_pTransaction == nullptr ||
        m_pScore == nullptr || m_pView == nullptr)
        return;
    CMidi* pMidi = m_pScore->GetMidi();
    CMeasure* pMeasure = nullptr;
    int nOffset = 0;
    if (pMidi == nullptr || !m_pLine->MeasureAt(click.point.x, true, &pMeasure, &nOffset) || pMeasure == nullptr)
        return;
    auto* pMidiMeasure = dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner());
    CStaff* pStaff = pMeasure->GetStaff();
    if (pMidiMeasure == nullptr || pStaff == nullptr)
        return;
    const int nTime =
        std::clamp(pMeasure->XToTicks(pMeasure->PositionFromX(nOffset)), 0, pMeasure->GetMeasureLength());
    CProgramChangeChunk* pMark = ProgramChangeAt(pMeasure, nTime);
    const bool bExisting = pMark != nullptr;
    CTransaction* pStep = nullptr;
    if (!bExisting) {
        CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(kProgramChangeVoice);
        const int nProgram =
            ProgramInForce(pMidiMeasure->GetTrack(), pMidiMeasure->GetSystem() != nullptr ?
                                                           pMidiMeasure->GetSystem()->GetStart() +
                                                               pMidiMeasure->ScoreToMidiTicks(nTime) :
                                                           0,
                           pInstrument);
        m_pTransaction->Begin(IDS_UNDO_INSERT_MIDI_EVENT);
        pStep = m_pTransaction;
        if (!pMeasure->IsVisible())
            pMeasure->SetVisibleUndoable(m_pTransaction, true);
        pMark = m_pTransaction->InsertProgramChange(pMeasure, m_pTransaction->NewObjectId(), nTime,
                                                    kProgramChangeVoice, nProgram);
    }
    // The dialog edits the mark's event, which the model needs at once.
    CMidiProgramChange* pEvent = SyncMidiProgramChange(pMark, pMidiMeasure);
    m_pView->EditMidiEvent(pMidi, pEvent, pStep);
    RecalcCurrentPart();
}

void ScoreContext::EditProgramChangeProperties(CProgramChangeChunk* pMark)
{
    CMidi* pMidi = m_pScore != nullptr ? m_pScore->GetMidi() : nullptr;
    if (pMark == nullptr || pMidi == nullptr || m_pTransaction == nullptr || m_pView == nullptr)
        return;
    auto* pMidiMeasure = pMark->GetMeasure() != nullptr ? dynamic_cast<CMidiMeasure*>(pMark->GetMeasure()->GetMidiPartner()) : nullptr;
    auto* pEvent = dynamic_cast<CMidiProgramChange*>(pMark->GetMidiPartner());
    if (pEvent == nullptr)
        pEvent = SyncMidiProgramChange(pMark, pMidiMeasure);
    m_pTransaction->Begin(kProgramChangeUndoProperties);
    m_pView->EditMidiEvent(pMidi, pEvent, m_pTransaction);
    RecalcCurrentPart();
}

} // namespace qv
