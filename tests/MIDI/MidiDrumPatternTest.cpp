// A measure filled from a drum pattern style: the steps as notes of the
// percussion instrument at the score measure's beats, a pass per repeat,
// the first measure's channel set-up kept.
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "MidiScoreDocument.h"
#include "Score/DrumData.h"
#include "Score/DrumPatternList.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace qv {
namespace {

// Start, length, key and velocity of every note; (controller, value) of
// every control change.
using Played = std::vector<std::tuple<int, int, int, int>>;

Played NotesOf(const CMidiMeasure* pMeasure)
{
    Played notes;
    for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
        if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
            notes.emplace_back(pNote->GetTimeOffset(), pNote->GetDuration(), pNote->GetPitch(), pNote->GetVelocity());
    return notes;
}

DrumStep Step(WORD measure, BYTE beat, WORD offset, BYTE key, WORD length, BYTE velocity)
{
    return DrumStep{measure, beat, offset, key, length, velocity};
}

// One part of three systems: 4/4, 3/4 played twice, 4/4 (120 ticks a quarter).
struct DrumPatternModel {
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = nullptr;
    CMidiTrack* pTrack = nullptr;

    DrumPatternModel()
    {
        pMidi->MakeOwnInstrumentList();
        pPart = pMidi->InsertNewPart(0);
        pTrack = new CMidiTrack(0, pPart, false);
        pPart->AppendTrack(pTrack);
        for (int numerator : {4, 3, 4})
            pPart->AppendSystem(true)->SetMetrum(numerator, 4, 24, 8);
        pPart->GetSystem(1)->SetBarCount(2);
    }
    CMidiMeasure* Measure(int nSystem) const { return pPart->GetSystem(nSystem)->GetTrackMeasure(pTrack); }
};

TEST(MidiDrumPatternTest, StepsPlayAtTheScoreMeasuresBeatsAndEndAtItsBarLine)
{
    DrumPatternModel model;
    ASSERT_EQ(model.pMidi->GetDivision(), 120);
    CDrumData style;
    style.SetName("Test");
    // Pattern measure 0: the worked example, a step of length 0, a step on
    // beat 3 (past a 3/4 bar), then one that would fit but comes after it.
    style.AddStep(Step(0, 2, 500, 38, 489, 100));
    style.AddStep(Step(0, 1, 0, 36, 0, 90));
    style.AddStep(Step(0, 3, 0, 42, 1000, 80));
    style.AddStep(Step(0, 0, 0, 49, 1000, 200));
    // Pattern measure 1: a long note cut at the bar line.
    style.AddStep(Step(1, 2, 0, 46, 4000, 70));

    // Measure index 0: pattern measure 0 in 4/4; beat 3 fits, the late
    // step too (velocity above 127 held).
    model.Measure(0)->FillFromDrumPattern(&style);
    EXPECT_EQ(NotesOf(model.Measure(0)),
              (Played{{0, 120, 49, 127}, {120, 1, 36, 90}, {300, 58, 38, 100}, {360, 120, 42, 80}}));
    // The 3/4 system plays bars 1 and 2: pattern measure 1, then 0 one bar
    // later, where beat 3 reaches the bar line and ends the pass.
    model.Measure(1)->FillFromDrumPattern(&style);
    EXPECT_EQ(NotesOf(model.Measure(1)), (Played{{240, 120, 46, 70}, {360 + 120, 1, 36, 90}, {360 + 300, 58, 38, 100}}));
    // Bar 3 with the range starting at bar 2: pattern measure 1.
    style.SetStartMeasure(2);
    model.Measure(2)->FillFromDrumPattern(&style);
    EXPECT_EQ(NotesOf(model.Measure(2)), (Played{{240, 240, 46, 70}}));

    // Every note sounds on the model's percussion instrument.
    CMidiInstrument* pPercussion = model.pMidi->GetInstrumentList()->GetPercussionInstrument();
    ASSERT_TRUE(pPercussion->IsPercussion());
    for (const CMidiTrackEvent* pEvent : model.Measure(1)->GetEvents())
        EXPECT_EQ(static_cast<const CMidiEvent*>(pEvent)->GetInstrument(), pPercussion);
}

TEST(MidiDrumPatternTest, AFirstMeasureKeepsItsChannelSetUpAndNoPatternEmptiesIt)
{
    DrumPatternModel model;
    CDrumData style;
    style.AddStep(Step(0, 0, 0, 36, 500, 100));
    const auto controls = [](const CMidiMeasure* pMeasure) {
        std::vector<std::pair<int, int>> values;
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
            if (const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent))
                values.emplace_back(pControl->GetController(), pControl->GetCoarseValue());
        return values;
    };
    // A first measure gets pan and volume from the instrument, later ones
    // none.
    CMidiInstrument* pPercussion = model.pMidi->GetInstrumentList()->GetPercussionInstrument();
    model.Measure(0)->FillFromDrumPattern(&style);
    model.Measure(2)->FillFromDrumPattern(&style);
    EXPECT_EQ(controls(model.Measure(0)),
              (std::vector<std::pair<int, int>>{{10, pPercussion->GetPan()}, {7, pPercussion->GetVolume()}}));
    EXPECT_TRUE(controls(model.Measure(2)).empty());

    // A changed volume survives a refill: it is kept, not made again. No
    // pattern leaves a measure empty.
    for (CMidiTrackEvent* pEvent : model.Measure(0)->GetEvents())
        if (auto* pControl = dynamic_cast<CMidiControlEvent*>(pEvent); pControl != nullptr && pControl->GetController() == 7)
            pControl->SetCoarseValue(55);
    model.Measure(0)->FillFromDrumPattern(&style);
    EXPECT_EQ(controls(model.Measure(0)), (std::vector<std::pair<int, int>>{{10, pPercussion->GetPan()}, {7, 55}}));
    EXPECT_EQ(NotesOf(model.Measure(0)).size(), 1u);
    for (int nSystem : {0, 2}) {
        model.Measure(nSystem)->FillFromDrumPattern(nullptr);
        EXPECT_EQ(model.Measure(nSystem)->GetEventCount(), 0) << nSystem;
    }
}

// A score's drum track takes each measure's style from the entry whose
// range holds it (a silent range plays nothing), plays through the model's
// own percussion instrument, and is filled again when a column's time
// signature changes.
TEST(MidiDrumPatternTest, AScoresDrumTrackFollowsTheRangesOfItsPatterns)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CScore* pScore = document.GetScore();
    CMidiPart* pPart = document.GetMidi()->GetPart(0);
    ASSERT_EQ(pPart->GetSystemCount(), 2);
    const auto entry = [](int nStart, int nEnd, std::initializer_list<DrumStep> steps) {
        CDrumData style;
        style.SetName(steps.size() != 0 ? "Test" : "");
        for (const DrumStep& step : steps)
            style.AddStep(step);
        style.SetStartMeasure(nStart);
        style.SetEndMeasure(nEnd);
        return style;
    };
    const CDrumData twoNotes = entry(1, DRUM_RANGE_OPEN_END, {Step(0, 0, 0, 38, 500, 90), Step(0, 2, 0, 42, 500, 80)});
    // Bar 0: one note; from bar 1 two notes a bar.
    CDrumPatternList patterns;
    patterns.Append(entry(0, 0, {Step(0, 0, 0, 36, 1000, 100)}));
    patterns.Append(twoNotes);
    pScore->SetDrumTrack(&patterns, pScore->GetPart(0));
    const CMidiTrack* pDrums = pPart->GetDrumTrack();
    ASSERT_NE(pDrums, nullptr);
    EXPECT_EQ(NotesOf(pDrums->GetMeasure(0)), (Played{{0, kQuarter, 36, 100}}));
    EXPECT_EQ(NotesOf(pDrums->GetMeasure(1)), (Played{{0, kQuarter / 2, 38, 90}, {2 * kQuarter, kQuarter / 2, 42, 80}}));
    const CMidiNote* pFirst = nullptr;
    for (const CMidiTrackEvent* pEvent : pDrums->GetMeasure(0)->GetEvents())
        if (pFirst == nullptr)
            pFirst = dynamic_cast<const CMidiNote*>(pEvent);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetInstrument(), document.GetMidi()->GetPercussionInstrument());
    EXPECT_TRUE(pFirst->GetInstrument()->IsPercussion());

    // 2/4 in the second column: a bar of two quarters keeps only the first note.
    pPart->GetSystem(1)->SetMetrum(2, 4, 24, 8);
    EXPECT_EQ(NotesOf(pDrums->GetMeasure(1)), (Played{{0, kQuarter / 2, 38, 90}}));

    // A silent first bar.
    patterns = CDrumPatternList();
    patterns.Append(entry(0, 0, {}));
    patterns.Append(twoNotes);
    pScore->SetDrumTrack(&patterns, pScore->GetPart(0));
    ASSERT_EQ(pPart->GetDrumTrack(), pDrums);
    EXPECT_TRUE(NotesOf(pDrums->GetMeasure(0)).empty());
    EXPECT_EQ(NotesOf(pDrums->GetMeasure(1)), (Played{{0, kQuarter / 2, 38, 90}}));

    // No style with steps: no drum track.
    pScore->SetDrumTrack(nullptr, pScore->GetPart(0));
    EXPECT_EQ(pPart->GetDrumTrack(), nullptr);
}

} // namespace
} // namespace qv
