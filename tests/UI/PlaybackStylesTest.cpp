// Swing and the randomiser of a score's playback: beamed eighths of 60
// ticks play 80 + 40 (the third of three starts a new pair), the written
// times and lengths stay, and each switch is one undo step that undo takes
// back; the randomiser moves starts and velocities within its amounts.
#include "ScoreWindowKit.h"

#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "MIDI/MidiTrack.h"
#include "Score/Operations/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {
namespace {

using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

struct PlayedNote {
    int nTime;
    int nLength;
    int nNominalTime;
    int nNominalLength;
    int nVelocity;
    int nNominalVelocity;
};

// The notes of the first measure of the first track that has any, by time.
std::vector<PlayedNote> FirstMeasureNotes(CMidi* pMidi)
{
    std::vector<PlayedNote> notes;
    for (CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr && notes.empty();
         pTrack = pMidi->GetNextTrack(pTrack)) {
        CMidiMeasure* pMeasure = pTrack->GetMeasure(0);
        if (pMeasure == nullptr)
            continue;
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents())
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
                notes.push_back({pNote->GetTimeOffset(), pNote->GetDuration(), pNote->GetNominalTimeOffset(),
                                 pNote->GetNominalDuration(), pNote->GetVelocity(), pNote->GetNominalVelocity()});
    }
    std::sort(notes.begin(), notes.end(), [](const PlayedNote& a, const PlayedNote& b) { return a.nNominalTime < b.nNominalTime; });
    return notes;
}

TEST(PlaybackStyles, PlansOfSwingAndTheRandomiser)
{
    EXPECT_EQ(PlanMidiSwing(60, 60), (MidiSwingPair{80, 40, 20}));
    EXPECT_EQ(PlanMidiSwing(90, 90), (MidiSwingPair{120, 60, 30}));
    // A draw of 0 changes neither time nor velocity.
    EXPECT_EQ(PerformRandomTimeOffset(0.0, 5), 0);
    EXPECT_EQ(PerformRandomVelocityChange(0.0, 15), 0);
    // The extremes: -5..+4 ticks, at most 19 of velocity.
    EXPECT_EQ(PerformRandomTimeOffset(-1.0, 5), -5);
    EXPECT_EQ(PerformRandomTimeOffset(0.99, 5), 4);
    EXPECT_EQ(std::abs(PerformRandomVelocityChange(-1.0, 15)), 19);
    EXPECT_LE(std::abs(PerformRandomVelocityChange(0.99, 15)), 19);
}

TEST(PlaybackStyles, SwingPlaysBeamedEighthsLongShortAsOneStepThatUndoTakesBack)
{
    ScoreWindowScene scene;
    // Three beamed eighths open the piece (3/8).
    CQuavermill4Doc* pDocument = scene.Open(SuiteFile("11g-TimeSignatures-SingleNumber.xml"));
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetMidi(), nullptr);
    // The ticks of a quarter, and of the eighths swung two thirds to one.
    const int q = pDocument->GetMidi()->GetDivision();
    ASSERT_EQ(q, CMidi::kScoreDivision);
    const int nLong = 2 * q / 3;
    const int nShort = q / 3;
    const std::vector<PlayedNote> straight = FirstMeasureNotes(pDocument->GetMidi());
    ASSERT_EQ(straight.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(straight[i].nTime, int(i) * q / 2);
        EXPECT_EQ(straight[i].nLength, q / 2);
    }
    const int nSteps = pDocument->GetHistory().GetUndoCount();

    pDocument->OnSwing();
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    EXPECT_NE(pDocument->GetLocalBool(PROP_SWING_STYLE), FALSE);
    const std::vector<PlayedNote> swung = FirstMeasureNotes(pDocument->GetMidi());
    ASSERT_EQ(swung.size(), 3u);
    EXPECT_EQ(swung[0].nTime, 0);
    EXPECT_EQ(swung[0].nLength, nLong);
    EXPECT_EQ(swung[1].nTime, nLong);
    EXPECT_EQ(swung[1].nLength, nShort);
    // The third starts a new pair, which has no second eighth here.
    EXPECT_EQ(swung[2].nTime, q);
    EXPECT_EQ(swung[2].nLength, q / 2);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(swung[i].nNominalTime, int(i) * q / 2);
        EXPECT_EQ(swung[i].nNominalLength, q / 2);
    }

    pDocument->GetHistory().Undo();
    EXPECT_EQ(pDocument->GetLocalBool(PROP_SWING_STYLE), FALSE);
    const std::vector<PlayedNote> back = FirstMeasureNotes(pDocument->GetMidi());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].nLength, q / 2);
    EXPECT_EQ(back[1].nTime, q / 2);
    EXPECT_EQ(back[1].nLength, q / 2);
}

TEST(PlaybackStyles, TheRandomiserKeepsEachNoteNearItsWrittenStartAndVelocity)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(SuiteFile("11g-TimeSignatures-SingleNumber.xml"));
    ASSERT_NE(pDocument, nullptr);
    const int nSteps = pDocument->GetHistory().GetUndoCount();
    pDocument->OnRandomizer();
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    const MidiPlaybackStyles& styles = pDocument->GetMidi()->GetPlaybackStyles();
    ASSERT_TRUE(styles.bRandom);
    const std::vector<PlayedNote> notes = FirstMeasureNotes(pDocument->GetMidi());
    ASSERT_EQ(notes.size(), 3u);
    for (const PlayedNote& note : notes) {
        // A note at 0 moved earlier plays as much later.
        EXPECT_LE(std::abs(note.nTime - note.nNominalTime), styles.nTimeAmount);
        EXPECT_LE(std::abs(note.nVelocity - note.nNominalVelocity), styles.nVelocityAmount * 127 / 100);
        EXPECT_EQ(note.nLength, note.nNominalLength);
    }
    pDocument->GetHistory().Undo();
    EXPECT_FALSE(pDocument->GetMidi()->GetPlaybackStyles().bRandom);
    for (const PlayedNote& note : FirstMeasureNotes(pDocument->GetMidi())) {
        EXPECT_EQ(note.nTime, note.nNominalTime);
        EXPECT_EQ(note.nVelocity, note.nNominalVelocity);
    }
}

} // namespace
} // namespace qv
