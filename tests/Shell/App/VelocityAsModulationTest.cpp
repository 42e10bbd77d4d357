// The application's switch that sends each chord's loudness as the
// modulation wheel: while it is on, a score's MIDI model carries a
// controller at every chord, taken before accents change the velocities;
// a file written as notated leaves it out.
#include "../../MIDI/MidiScoreDocument.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPerformance.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;

namespace {

constexpr int kVelocityAsModulation = 1825;

// The switch goes back off whatever the test found.
struct ModulationSwitch {
    explicit ModulationSwitch(bool bOn) { SetApplicationBoolProperty(kVelocityAsModulation, bOn); }
    ~ModulationSwitch() { SetApplicationBoolProperty(kVelocityAsModulation, false); }
};

// The modulation controllers a measure carries: (tick, value, written in
// a performed file, written in a notated one).
std::vector<std::vector<int>> Modulation(const CMidiMeasure* pMeasure)
{
    std::vector<std::vector<int>> controls;
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        if (auto* pControl = dynamic_cast<CMidiControlEvent*>(pEvent);
            pControl != nullptr && GetGeneratingKind(pControl) == NOTE_GROUP_VELOCITY_AS_MOD)
            controls.push_back({pControl->GetTime(), pControl->GetController(), pControl->GetControlValue(),
                                pControl->IsWritable(MIDI_MODE_PERFORMED), pControl->IsWritable(MIDI_MODE_NOMINAL)});
    }
    return controls;
}

TEST(VelocityAsModulationTest, EachChordSendsItsLoudnessWhileTheSwitchIsOn)
{
    ASSERT_FALSE(ApplicationBoolProperty(kVelocityAsModulation, true)) << "off for a new user";
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMeasure* pMeasure = document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    CMidiMeasure* pMidiMeasure = document.GetMidi()->GetPart(0)->GetTrack(1)->GetMeasure(0);
    auto* pChord = dynamic_cast<CStemChunk*>(pMeasure->FindNextMainEvent(nullptr)->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    EXPECT_TRUE(Modulation(pMidiMeasure).empty());

    const ModulationSwitch on(true);
    ResyncMidiMeasure(pMeasure, pMidiMeasure);
    std::vector<int> velocities;
    for (CNoteChunk* pHead : pChord->GetNotes())
        velocities.push_back(static_cast<CMidiNote*>(pHead->GetMidiNote())->GetVelocity());
    ASSERT_EQ(velocities.size(), 2u);
    const int nValue = PerformModulationValue(velocities);
    const std::vector<std::vector<int>> expected{{0, 1, nValue, 1, 0}};
    EXPECT_EQ(Modulation(pMidiMeasure), expected) << "the E and G at the bar's start; the half rest sends none";

    // An accent makes the notes louder, not the modulation.
    pChord->ChangeArticulationUndoable(document.GetTransaction(), 3, true);
    EXPECT_GT(static_cast<CMidiNote*>(pChord->GetNotes().front()->GetMidiNote())->GetVelocity(), velocities.front());
    EXPECT_EQ(Modulation(pMidiMeasure), expected);

    // Switched off, the measure filled again carries none.
    SetApplicationBoolProperty(kVelocityAsModulation, false);
    ResyncMidiMeasure(pMeasure, pMidiMeasure);
    EXPECT_TRUE(Modulation(pMidiMeasure).empty());
}

} // namespace
