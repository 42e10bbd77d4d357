// How the score's MIDI model performs the notation: the arithmetic of each
// modifier, and the modifiers of an opened score placed in its model,
// followed by edits, withdrawn when their score object goes, and written
// to files as performed (mode 0) or as written (mode 1).
#include "Ids/StringIds.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MidiScoreDocument.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPerformance.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Accelerando.h"
#include "Score/Arpeggio.h"
#include "Score/Crescendo.h"
#include "Score/DurationChunk.h"
#include "Score/DynamicsSpanner.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

using namespace qv;

namespace {

using Ornament = std::vector<MidiOrnamentNote>;

// ---------------------------------------------------------------- planners

TEST(MidiPerformancePlanTest, ArticulationsChangeLengthAndVelocity)
{
    struct Case {
        int nLength, nPercent, nStaccato, nTenuto;
    };
    for (const Case& c : {Case{120, 50, 60, 180}, Case{120, 0, 1, 120}, Case{240, 30, 72, 312}, Case{1, 50, 1, 1}})
    {
        EXPECT_EQ(PerformStaccatoLength(c.nLength, c.nPercent), c.nStaccato) << c.nLength << " " << c.nPercent;
        EXPECT_EQ(PerformTenutoLength(c.nLength, c.nPercent), c.nTenuto) << c.nLength << " " << c.nPercent;
    }
    EXPECT_EQ(PerformAccentVelocity(100, 15), 115);
    EXPECT_EQ(PerformAccentVelocity(120, 30), 127);
    EXPECT_EQ(PerformAccentVelocity(0, 30), 0);
}

TEST(MidiPerformancePlanTest, SlurredNotesOverlapButStopWithTheLastOne)
{
    struct Case {
        int nLength, nPercent, nStart, nEnd, nPerformed;
    };
    // Four slurred quarters ending at 480: the first three 25 % longer, the
    // last as written; a staccato last note (60) cuts the third; no
    // lengthening when it is off (-1); a note past the end cannot sound.
    for (const Case& c : {Case{120, 25, 0, 480, 150}, Case{120, 25, 240, 480, 150}, Case{120, 25, 360, 480, 120},
                          Case{120, 25, 240, 420, 150}, Case{120, 25, 300, 420, 120}, Case{120, -1, 0, 480, 120},
                          Case{120, 0, 0, 480, 120}, Case{240, 127, 0, 960, 544}, Case{60, 25, 480, 480, 0}})
        EXPECT_EQ(PerformSlurLength(c.nLength, c.nPercent, c.nStart, c.nEnd), c.nPerformed)
            << c.nLength << " " << c.nPercent << " " << c.nStart << " " << c.nEnd;
}

TEST(MidiPerformancePlanTest, TrillsAlternateFromTheMainNote)
{
    // (rate, written length) -> notes, each length, the last one's length.
    struct Case {
        int nRate, nLength;
        size_t nCount;
        int nEach, nLast;
    };
    for (const Case& c : {Case{8, 480, 32, 15, 15}, Case{8, 240, 16, 15, 15}, Case{8, 120, 8, 15, 15},
                          Case{8, 60, 4, 15, 15}, Case{8, 30, 2, 15, 15}, Case{8, 180, 12, 15, 15},
                          Case{8, 100, 8, 12, 16}, Case{32, 30, 10, 3, 3}}) {
        const Ornament notes = PlanMidiTrill(c.nRate, c.nLength, 120);
        ASSERT_EQ(notes.size(), c.nCount) << c.nRate << " " << c.nLength;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].nStart, int(i) * c.nEach);
            EXPECT_EQ(notes[i].nLength, i + 1 == notes.size() ? c.nLast : c.nEach);
            EXPECT_EQ(notes[i].nStep, int(i % 2)) << "main note first, then the upper one";
        }
    }
    // Too short for one alternation: the written note alone.
    EXPECT_EQ(PlanMidiTrill(8, 1, 120), (Ornament{{0, 1, 0}}));
}

TEST(MidiPerformancePlanTest, ATrillRateOfZeroPlaysAtTheDefaultRate)
{
    // A rate of 0 read from a file once divided by zero.
    EXPECT_EQ(PlanMidiTrill(0, 120, 120), PlanMidiTrill(kDefaultMidiTrillRate, 120, 120));
    EXPECT_EQ(PlanMidiTrill(0, 120, 120).size(), 8u);
    EXPECT_EQ(PlanMidiTrill(-3, 480, 120).size(), 32u);
}

TEST(MidiPerformancePlanTest, MordentsTurnsAndTremolos)
{
    EXPECT_EQ(PlanMidiMordent(120, false), (Ornament{{0, 15, 0}, {15, 15, 1}, {30, 90, 0}}));
    EXPECT_EQ(PlanMidiMordent(120, true), (Ornament{{0, 15, 0}, {15, 15, -1}, {30, 90, 0}}));
    EXPECT_EQ(PlanMidiMordent(7, false), (Ornament{{0, 7, 0}}));
    EXPECT_EQ(PlanMidiTurn(120), (Ornament{{0, 24, 0}, {24, 24, -1}, {48, 24, 0}, {72, 24, 1}, {96, 24, 0}}));
    EXPECT_EQ(PlanMidiTurn(123).back().nStart + PlanMidiTurn(123).back().nLength, 120) << "the remainder is silent";
    EXPECT_EQ(PlanMidiTurn(4), (Ornament{{0, 4, 0}}));

    // Three strokes on a quarter: slots of 15, each sounding 10.
    const Ornament tremolo = PlanMidiTremolo(120, 3, 120);
    ASSERT_EQ(tremolo.size(), 8u);
    for (size_t i = 0; i < tremolo.size(); ++i)
        EXPECT_EQ(tremolo[i], (MidiOrnamentNote{int(i) * 15, 10, 0}));
    EXPECT_EQ(PlanMidiTremolo(60, 1, 120), (Ornament{{0, 60, 0}})) << "no longer than one slot";
    EXPECT_EQ(PlanMidiTremolo(100, 1, 120), (Ornament{{0, 40, 0}})) << "shorter than two slots";
}

TEST(MidiPerformancePlanTest, TwoNoteTremolosAlternateOverBothNotes)
{
    // One stroke over two halves: slots of 60 sounding 40, the second note
    // first after the written one, the second note itself moved to the
    // last slot.
    const Ornament halves = PlanMidiTwoNoteTremolo(240, 240, 1, 120);
    ASSERT_EQ(halves.size(), 8u);
    for (size_t i = 0; i < halves.size(); ++i)
        EXPECT_EQ(halves[i], (MidiOrnamentNote{int(i) * 60, 40, i == 7 ? 1 : int(i % 2)})) << i;
    // Three strokes over two eighths: slots of 15 sounding 10.
    EXPECT_EQ(PlanMidiTwoNoteTremolo(60, 60, 3, 120).size(), 8u);
    EXPECT_EQ(PlanMidiTwoNoteTremolo(60, 60, 3, 120).back(), (MidiOrnamentNote{105, 10, 1}));
    // No slot fits, or strokes that would sound for less than a tick (a
    // file's count, no dialog's): both notes as written, quickly.
    EXPECT_TRUE(PlanMidiTwoNoteTremolo(30, 30, 1, 120).empty());
    EXPECT_TRUE(PlanMidiTwoNoteTremolo(240, 240, 30, 120).empty());
    EXPECT_EQ(PlanMidiTremolo(120, 30, 120), (Ornament{{0, 120, 0}}));
    EXPECT_EQ(PlanMidiTremolo(120, 6, 120).size(), 64u) << "1.875-tick slots still sound a tick";
}

TEST(MidiPerformancePlanTest, GlissandiFillTheSpanChromatically)
{
    const std::vector<MidiGlissandoStep> steps = PlanMidiGlissando(60, 67, 80, 80, 420);
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0], (MidiGlissandoStep{0, 60, 60, 80})) << "the start note shortened";
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(steps[size_t(i)], (MidiGlissandoStep{60 * i, 60, 60 + i, 80}));
    // Downward, velocities stepping toward the end note's; the first step
    // keeps the start velocity.
    const std::vector<MidiGlissandoStep> down = PlanMidiGlissando(67, 60, 100, 30, 420);
    ASSERT_EQ(down.size(), 7u);
    EXPECT_EQ(down[1].nPitch, 66);
    EXPECT_EQ(down[1].nVelocity, 100);
    EXPECT_EQ(down[2].nVelocity, 90);
    // A span shortened to 360 (the end note starts another glissando).
    EXPECT_EQ(PlanMidiGlissando(60, 67, 80, 80, 360).size(), 7u);
    EXPECT_TRUE(PlanMidiGlissando(60, 61, 80, 80, 420).empty());
    EXPECT_TRUE(PlanMidiGlissando(60, 67, 80, 80, 0).empty());
}

TEST(MidiPerformancePlanTest, ArpeggiosDelayEachFurtherPitch)
{
    EXPECT_EQ(PlanMidiArpeggio({60, 64, 67}, 120, 32), (std::vector<int>{0, 10, 20}));
    // Downward the top note is first and starts on time.
    EXPECT_EQ(PlanMidiArpeggio({67, 64, 60}, 120, 32), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(PlanMidiArpeggio({60, 60, 64}, 120, 32), (std::vector<int>{0, 0, 15}));
    EXPECT_TRUE(PlanMidiArpeggio({60, 60}, 120, 32).empty());
    EXPECT_TRUE(PlanMidiArpeggio({60, 64}, 120, 0).empty());
}

TEST(MidiPerformancePlanTest, AccelerandoRampsInTenStepsAndRestores)
{
    const std::vector<MidiTempoStep> steps = PlanMidiAccelerando(0, 1200, 120, 100, 150, 0, 1920);
    ASSERT_EQ(steps.size(), 10u);
    const int expected[] = {126, 133, 140, 146, 153, 160, 166, 173, 180};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(steps[size_t(i)].nTick, 120 * (i + 1));
        EXPECT_EQ(steps[size_t(i)].nBpm, expected[i]);
        EXPECT_FALSE(steps[size_t(i)].bRestore);
    }
    EXPECT_EQ(steps[9].nTick, 1200);
    EXPECT_TRUE(steps[9].bRestore) << "back to the base tempo at the end";

    // Over two columns each places its own grid points; only the one that
    // holds the end restores.
    const std::vector<MidiTempoStep> first = PlanMidiAccelerando(0, 1200, 120, 100, 150, 0, 960);
    const std::vector<MidiTempoStep> second = PlanMidiAccelerando(0, 1200, 120, 100, 150, 960, 1920);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_FALSE(first.back().bRestore);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].nTick, 1080);
    EXPECT_TRUE(second[1].bRestore);

    EXPECT_TRUE(PlanMidiAccelerando(0, 9, 120, 100, 150, 0, 1920).empty()) << "shorter than 10 ticks";
    EXPECT_TRUE(PlanMidiAccelerando(0, 1200, 120, 100, 100, 0, 1920).empty()) << "no change of tempo";
    EXPECT_TRUE(PlanMidiAccelerando(1200, 1200, 120, 100, 150, 0, 1920).empty());
}

TEST(MidiPerformancePlanTest, FermataAndCrescendo)
{
    EXPECT_EQ(PerformFermataTempo(100, 50), 50);
    EXPECT_EQ(PerformFermataTempo(120, 50), 60);
    EXPECT_EQ(PerformFermataTempo(1, 10), 1) << "at least 1";
    const int velocities[] = {64, 74, 85, 96};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PerformCrescendoVelocity(64, 96, 120 * i, 0, 360), velocities[i]);
    EXPECT_EQ(PerformCrescendoVelocity(64, 96, 0, 0, 0), 64) << "notes that all start together";
    EXPECT_EQ(PerformCrescendoVelocity(100, 200, 360, 0, 360), 127);
}

TEST(MidiPerformancePlanTest, AChordsLoudnessBecomesTheModulationWheel)
{
    struct Case {
        std::vector<int> velocities;
        int nValue;
    };
    // The average, truncated, times 16383 / 128; none without a note.
    for (const Case& c : {Case{{80, 100}, 11519}, Case{{64}, 8191}, Case{{127, 127, 127}, 16255}, Case{{0}, 0},
                          Case{{80, 81}, 10239}, Case{{}, -1}})
        EXPECT_EQ(PerformModulationValue(c.velocities), c.nValue) << ::testing::PrintToString(c.velocities);
}

// ------------------------------------------------------------ in the model

// The notation fixture: E and G as half notes and a half rest in the first
// bar, a whole note in the second.
class MidiPerformanceScoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenMidiScoreDocument(&m_document, "score-notation")); }
    CMidi* Midi() { return m_document.GetMidi(); }
    CTransaction* T() { return m_document.GetTransaction(); }
    CMeasure* ScoreMeasure(int nSystem)
    {
        return m_document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(nSystem)->GetMeasure(0);
    }
    CStemChunk* Chord(int nSystem)
    {
        return dynamic_cast<CStemChunk*>(ScoreMeasure(nSystem)->FindNextMainEvent(nullptr)->GetVoiceChunk(0));
    }
    static CMidiNote* MidiNote(const CNoteBaseChunk* pNote)
    {
        return pNote != nullptr ? dynamic_cast<CMidiNote*>(pNote->GetMidiNote()) : nullptr;
    }
    CMidiMeasure* StaffMeasure(int nIndex) { return Midi()->GetPart(0)->GetTrack(1)->GetMeasure(nIndex); }
    CMidiMeasure* ControlMeasure(int nIndex) { return Midi()->GetPart(0)->GetTrack(0)->GetMeasure(nIndex); }
    // The notes of a measure by start: (performed start, length, pitch, kind).
    std::vector<std::vector<int>> Notes(CMidiMeasure* pMeasure)
    {
        std::vector<std::vector<int>> notes;
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
                notes.push_back({pNote->GetTime(), pNote->GetDuration(), pNote->GetPitch(), GetGeneratingKind(pNote)});
        }
        return notes;
    }
    // The tempo events a fermata or accelerando made: (tick, bpm).
    std::vector<std::pair<int, int>> PerformedTempi(CMidiMeasure* pMeasure)
    {
        std::vector<std::pair<int, int>> tempi;
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (auto* pTempo = dynamic_cast<CMidiTempo*>(pEvent); pTempo != nullptr && GetGeneratingKind(pTempo) >= 0)
                tempi.emplace_back(pTempo->GetTime(), MidiTempoBpm(pTempo->GetMicrosecondsPerQuarter()));
        }
        return tempi;
    }
    void Articulate(CStemChunk* pChord, int nKind) { pChord->ChangeArticulationUndoable(T(), nKind, true); }
    // A hairpin louder from the first bar's chord to the second bar's note.
    CDynamicCommonChunkData* Crescendo()
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CLongChunkData* pData = T()->CreateDynamicsSpannerUndoable(ScoreMeasure(0), 0, ScoreMeasure(1), 30000,
                                                                   TAG_HAIRPIN, DYNAMICS_LOUDER);
        T()->End();
        return dynamic_cast<CDynamicCommonChunkData*>(pData);
    }
    void SetFermata(CStemChunk* pChord, int nValue)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pChord->SetFermataUndoable(T(), nValue);
        T()->End();
    }

    CQuavermill4Doc m_document;
};

TEST_F(MidiPerformanceScoreTest, StaccatoAndTenutoChangeThePerformedLengthOnly)
{
    CStemChunk* pChord = Chord(0);
    Articulate(pChord, 1);
    for (CNoteChunk* pHead : pChord->GetNotes()) {
        CMidiNote* pNote = MidiNote(pHead);
        ASSERT_NE(pNote, nullptr);
        EXPECT_EQ(pNote->GetDuration(), kQuarter) << "half of the half note";
        EXPECT_EQ(pNote->GetDurationByMode(MIDI_MODE_NOMINAL), 2 * kQuarter);
    }
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(MidiNote(pChord->GetNotes().front())->GetDuration(), 2 * kQuarter);

    // Tenuto adds 30 %; the whole note of the track's last bar is cut at
    // the bar's end.
    Articulate(pChord, 2);
    EXPECT_EQ(MidiNote(pChord->GetNotes().front())->GetDuration(), 2 * kQuarter * 13 / 10);
    Articulate(Chord(1), 2);
    EXPECT_EQ(MidiNote(Chord(1)->GetNotes().front())->GetDuration(), 4 * kQuarter);
}

TEST_F(MidiPerformanceScoreTest, AccentsRaiseThePerformedVelocity)
{
    CStemChunk* pChord = Chord(0);
    CMidiNote* pNote = MidiNote(pChord->GetNotes().front());
    ASSERT_NE(pNote, nullptr);
    const int nVelocity = pNote->GetVelocity();
    Articulate(pChord, 3);
    pNote = MidiNote(pChord->GetNotes().front());
    EXPECT_EQ(pNote->GetVelocity(), PerformAccentVelocity(nVelocity, 15));
    EXPECT_EQ(pNote->GetNominalVelocity(), nVelocity);
    Articulate(pChord, 11); // sforzando adds 30 % whatever the accent amount
    EXPECT_EQ(MidiNote(pChord->GetNotes().front())->GetVelocity(), PerformAccentVelocity(nVelocity, 30));
}

TEST_F(MidiPerformanceScoreTest, AMordentAddsNotesThatGoWithIt)
{
    CStemChunk* pChord = Chord(0);
    Articulate(pChord, 14);
    auto* pHead = dynamic_cast<CNoteChunk*>(pChord->GetLastNote());
    ASSERT_NE(pHead, nullptr);
    const int nPitch = MidiNote(pHead)->GetPitch();
    const int nOther = pHead == pChord->GetNotes().front() ? pChord->GetNotes().back()->GetSoundingPitch(false)
                                                            : pChord->GetNotes().front()->GetSoundingPitch(false);
    // The written G plays a 16th, A a 16th (the step above in C), G the
    // dotted quarter left; the E is left alone.
    std::vector<std::vector<int>> expected{{0, kQuarter / 4, nPitch, -1},
                                           {kQuarter / 4, kQuarter / 4, nPitch + 2, NOTE_GROUP_MORDENT},
                                           {kQuarter / 2, 3 * kQuarter / 2, nPitch, NOTE_GROUP_MORDENT}};
    expected.insert(nOther < nPitch ? expected.begin() : expected.begin() + 1, {0, 2 * kQuarter, nOther, -1});
    EXPECT_EQ(Notes(StaffMeasure(0)), expected);

    // Applying the measure again makes the same notes.
    ResyncMidiMeasure(ScoreMeasure(0), StaffMeasure(0));
    EXPECT_EQ(Notes(StaffMeasure(0)).size(), 4u);
    // The mark gone, its notes go.
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Notes(StaffMeasure(0)).size(), 2u);
}

// An arpeggio on the first bar's chord: the lower note on time, the upper
// one later by the spread, both ending together; the written times stay, and
// the arpeggio gone, the chord sounds together again.
TEST_F(MidiPerformanceScoreTest, AnArpeggioSpreadsItsChordInPlaybackOnly)
{
    CStemChunk* pChord = Chord(0);
    ASSERT_EQ(pChord->GetNotes().size(), 2u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CArpeggioChunk* pArpeggio = T()->InsertArpeggio(ScoreMeasure(0)->FindNextMainEvent(nullptr), 0);
    T()->End();
    ASSERT_NE(pArpeggio, nullptr);
    std::vector<int> pitches;
    for (CNoteChunk* pHead : pChord->GetNotes())
        pitches.push_back(MidiNote(pHead)->GetPitch());
    std::sort(pitches.begin(), pitches.end());
    const std::vector<int> starts = PlanMidiArpeggio(pitches, 2 * kQuarter, pArpeggio->GetPlaybackSpread());
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_GT(starts[1], 0);
    const std::vector<std::vector<int>> spread{{0, 2 * kQuarter, pitches[0], -1}, {starts[1], 2 * kQuarter - starts[1], pitches[1], -1}};
    EXPECT_EQ(Notes(StaffMeasure(0)), spread);
    for (CNoteChunk* pHead : pChord->GetNotes())
        EXPECT_EQ(MidiNote(pHead)->GetNominalTimeOffset(), 0);

    ASSERT_TRUE(m_document.GetHistory().Undo());
    const std::vector<std::vector<int>> together{{0, 2 * kQuarter, pitches[0], -1}, {0, 2 * kQuarter, pitches[1], -1}};
    std::vector<std::vector<int>> notes = Notes(StaffMeasure(0));
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, together);
}

// A glissando between two half notes of the second voice in the first bar
// fills the fifth chromatically; the start note is cut to the first step, the
// written notes keep their times, and Undo takes the steps away.
TEST_F(MidiPerformanceScoreTest, AGlissandoFillsItsSpanBetweenTwoNotesOfABar)
{
    constexpr int kHalfNote = 1 << 8;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pFrom = ScoreMeasure(0)->InsertNoteAt(T(), 60, 0, kHalfNote, 1);
    CNoteChunk* pTo = ScoreMeasure(0)->InsertNoteAt(T(), 67, 0.5, kHalfNote, 1);
    T()->End();
    ASSERT_NE(pFrom, nullptr);
    ASSERT_NE(pTo, nullptr);
    ASSERT_EQ(pFrom->GetGlissTarget(), pTo);
    const std::vector<std::vector<int>> before = Notes(StaffMeasure(0));
    const int nFromVelocity = MidiNote(pFrom)->GetVelocity();
    const int nToVelocity = MidiNote(pTo)->GetVelocity();

    pFrom->CreateGlissandoUndoable(T());
    const std::vector<MidiGlissandoStep> steps = PlanMidiGlissando(60, 67, nFromVelocity, nToVelocity, 2 * kQuarter);
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(MidiNote(pFrom)->GetDuration(), steps[0].nLength);
    EXPECT_EQ(MidiNote(pFrom)->GetDurationByMode(MIDI_MODE_NOMINAL), 2 * kQuarter);
    std::vector<std::vector<int>> glissando;
    for (const std::vector<int>& note : Notes(StaffMeasure(0)))
        if (note[3] == NOTE_GROUP_GLISSANDO)
            glissando.push_back(note);
    ASSERT_EQ(glissando.size(), steps.size() - 1);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(glissando[i - 1], (std::vector<int>{steps[i].nStart, steps[i].nLength, steps[i].nPitch,
                                                      NOTE_GROUP_GLISSANDO}))
            << i;
    EXPECT_EQ(MidiNote(pTo)->GetTime(), 2 * kQuarter);

    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(Notes(StaffMeasure(0)), before);
}

TEST_F(MidiPerformanceScoreTest, AFermataPlaysItsChordAtHalfTempoAndGoesWithItsMark)
{
    const int nBpm = MidiTempoBpm(Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter());
    SetFermata(Chord(1), 1);
    // The whole note from its bar's start to its end at half tempo, then the
    // tempo before.
    EXPECT_EQ(PerformedTempi(ControlMeasure(1)),
              (std::vector<std::pair<int, int>>{{4 * kQuarter, PerformFermataTempo(nBpm, 50)}, {8 * kQuarter, nBpm}}));
    // Filling the measure again keeps one pair.
    ResyncMidiMeasure(ScoreMeasure(1), StaffMeasure(1));
    EXPECT_EQ(PerformedTempi(ControlMeasure(1)).size(), 2u);
    SetFermata(Chord(1), 0);
    EXPECT_TRUE(PerformedTempi(ControlMeasure(1)).empty());

    // The half rest of the first bar holds as a chord does.
    CVerticalEventChunk* pRestEvent = ScoreMeasure(0)->FindNextMainEvent(ScoreMeasure(0)->FindNextMainEvent(nullptr));
    ASSERT_NE(pRestEvent, nullptr);
    CDurationChunk* pRest = pRestEvent->GetVoiceChunk(0);
    ASSERT_NE(pRest, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pRest->SetFermataUndoable(T(), 1);
    T()->End();
    EXPECT_EQ(PerformedTempi(ControlMeasure(0)),
              (std::vector<std::pair<int, int>>{{2 * kQuarter, PerformFermataTempo(nBpm, 50)}, {4 * kQuarter, nBpm}}));
}

TEST_F(MidiPerformanceScoreTest, AnAccelerandoRampsTheTempoAcrossColumnsAndRestoresIt)
{
    CAccelerandoChunkData* pRamp = InsertMidiTestRamp(&m_document, ScoreMeasure(0), ScoreMeasure(1));
    ASSERT_NE(pRamp, nullptr);
    ASSERT_TRUE(BuildMidiFromScore(m_document.GetScore(), Midi()));
    ASSERT_EQ(pRamp->GetEndTick(), 8 * kQuarter);

    // Steps of 96 ticks: each column places the grid points it holds, the
    // second one the return to the tempo before the ramp at its end.
    const int nBase = MidiTempoBpm(Midi()->GetTempoEvent()->GetMicrosecondsPerQuarter());
    const std::vector<MidiTempoStep> plan =
        PlanMidiAccelerando(0, 8 * kQuarter, nBase, pRamp->GetBeginValue(), pRamp->GetEndValue(), 0, 8 * kQuarter);
    ASSERT_EQ(plan.size(), 10u);
    std::vector<std::pair<int, int>> expected;
    for (const MidiTempoStep& step : plan)
        expected.emplace_back(step.nTick, step.bRestore ? nBase : step.nBpm);
    std::vector<std::pair<int, int>> placed = PerformedTempi(ControlMeasure(0));
    const std::vector<std::pair<int, int>> second = PerformedTempi(ControlMeasure(1));
    EXPECT_EQ(placed.size(), 5u);
    placed.insert(placed.end(), second.begin(), second.end());
    EXPECT_EQ(placed, expected);

    // Filling a measure again places the same events once.
    ResyncMidiMeasure(ScoreMeasure(1), StaffMeasure(1));
    EXPECT_EQ(PerformedTempi(ControlMeasure(1)), second);
}

TEST_F(MidiPerformanceScoreTest, ATrillWithoutRateTrillsAtTheDefaultRate)
{
    CStaff* pStaff = ScoreMeasure(1)->GetStaff();
    const DWORD nId = T()->NewObjectId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    T()->Execute(new COpLongChunkCreate(pStaff, TAG_TRILL, nId, 0));
    auto* pTrill = dynamic_cast<CTrillChunkData*>(pStaff->FindLongChunkData(nId));
    ASSERT_NE(pTrill, nullptr);
    T()->Execute(new COpLongChunkEndCreate(pTrill, ScoreMeasure(1), pTrill->GetStartTag(), T()->NewObjectId(), 0));
    T()->Execute(new COpLongChunkEndCreate(pTrill, ScoreMeasure(1), pTrill->GetEndTag(), T()->NewObjectId(), 30000));
    T()->End();
    ASSERT_EQ(pTrill->GetStems(), std::vector<CStemChunk*>{Chord(1)});

    // As a file may hold it.
    pTrill->SetSpeed(0);
    ResyncMidiMeasure(ScoreMeasure(1), StaffMeasure(1));
    const std::vector<std::vector<int>> notes = Notes(StaffMeasure(1));
    ASSERT_EQ(notes.size(), 32u);
    EXPECT_EQ(notes[0][3], -1) << "the written note first";
    EXPECT_EQ(notes[1][0] - notes[0][0], kQuarter / 8);
    EXPECT_EQ(notes[1][2], notes[0][2] + 2);
    EXPECT_EQ(notes[1][3], NOTE_GROUP_TRILL);

    // A trill that is gone withdraws its notes.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTrill->DeleteUndoable(T(), 0);
    T()->End();
    EXPECT_EQ(Notes(StaffMeasure(1)).size(), 1u);
}

TEST_F(MidiPerformanceScoreTest, ATwoNoteTremoloAlternatesItsChordsInPlaybackOnly)
{
    // A second half-note chord (the E and G a step higher) after the first.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(ScoreMeasure(0), 14000);
    ASSERT_NE(pEvent, nullptr);
    CStemChunk* pSecond = T()->InsertStem(pEvent, 0, 3);
    ASSERT_NE(pSecond, nullptr);
    T()->InsertNote(pSecond, 0x88002);
    T()->InsertNote(pSecond, 0x88004);
    T()->End();
    const std::vector<std::vector<int>> written = Notes(StaffMeasure(0));
    ASSERT_EQ(written.size(), 4u);
    ASSERT_EQ(written[2][0], 2 * kQuarter);
    const std::vector<int> lower{MidiNote(Chord(0)->GetNotes()[0])->GetPitch(),
                                 MidiNote(pSecond->GetNotes()[0])->GetPitch()};
    const std::vector<int> upper{MidiNote(Chord(0)->GetNotes()[1])->GetPitch(),
                                 MidiNote(pSecond->GetNotes()[1])->GetPitch()};

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(T()->CreateLongTremolo(Chord(0), pSecond), nullptr);
    T()->End();
    // The two halves of a tremolo share one half's time (each written
    // length halved). One stroke: every eighth a note of a third of a quarter, from the
    // first chord to the second and back, head by head; the second chord
    // plays the last slot.
    std::vector<std::vector<int>> expected;
    for (int i = 0; i < 4; ++i) {
        const int nKind = i == 0 || i == 3 ? -1 : NOTE_GROUP_TWO_NOTE_TREMOLO;
        const size_t nChord = i == 3 ? 1 : size_t(i % 2);
        expected.push_back({i * kQuarter / 2, kQuarter / 3, lower[nChord], nKind});
        expected.push_back({i * kQuarter / 2, kQuarter / 3, upper[nChord], nKind});
    }
    std::vector<std::vector<int>> notes = Notes(StaffMeasure(0));
    std::sort(notes.begin(), notes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notes, expected);
    // The written notes keep their written place and length.
    const CMidiNote* pMoved = MidiNote(pSecond->GetNotes()[0]);
    EXPECT_EQ(pMoved->GetNominalTimeOffset(), kQuarter);
    EXPECT_EQ(pMoved->GetDurationByMode(MIDI_MODE_NOMINAL), kQuarter);
    ResyncMidiMeasure(ScoreMeasure(0), StaffMeasure(0));
    EXPECT_EQ(Notes(StaffMeasure(0)).size(), 8u);

    // The tremolo gone, its notes go and the chords sound their written
    // halves again.
    ASSERT_TRUE(m_document.GetHistory().Undo());
    notes = Notes(StaffMeasure(0));
    ASSERT_EQ(notes.size(), 4u);
    for (const std::vector<int>& note : notes) {
        EXPECT_EQ(note[1], 2 * kQuarter);
        EXPECT_EQ(note[3], -1);
    }
}

TEST_F(MidiPerformanceScoreTest, ACrescendoRampsPerformedAndWrittenVelocities)
{
    CDynamicCommonChunkData* pHairpin = Crescendo();
    ASSERT_NE(pHairpin, nullptr);
    ASSERT_EQ(pHairpin->GetChords(), (std::vector<CStemChunk*>{Chord(0), Chord(1)}));
    const int vs = pHairpin->GetBeginVelocity();
    const int ve = pHairpin->GetEndVelocity();
    ASSERT_NE(vs, ve);
    for (CNoteChunk* pHead : Chord(0)->GetNotes()) {
        EXPECT_EQ(MidiNote(pHead)->GetVelocity(), vs);
        EXPECT_EQ(MidiNote(pHead)->GetNominalVelocity(), vs);
    }
    CMidiNote* pLast = MidiNote(Chord(1)->GetNotes().front());
    EXPECT_EQ(pLast->GetVelocity(), ve);
    EXPECT_EQ(pLast->GetNominalVelocity(), ve) << "written files carry the crescendo";
    EXPECT_EQ(pLast->GetNominalOffVelocity(), ve);
}

// Standard MIDI files of both modes read by python3-mido: per file the
// note-ons, the length of the lowest note that starts first, the tempo
// changes and the velocity of the note that starts last.
std::string ReadWithMido(const QString& strPath)
{
    QProcess process;
    process.start("/usr/bin/python3", {"-c",
                                       "import sys, mido\n"
                                       "f = mido.MidiFile(sys.argv[1])\n"
                                       "ons = 0; tempi = 0; t = 0; open = {}; notes = []\n"
                                       "for m in mido.merge_tracks(f.tracks):\n"
                                       "    t += m.time\n"
                                       "    if m.type == 'set_tempo': tempi += 1\n"
                                       "    if m.type == 'note_on' and m.velocity > 0:\n"
                                       "        ons += 1; open[m.note] = (t, m.velocity)\n"
                                       "    elif m.type in ('note_off', 'note_on') and m.note in open:\n"
                                       "        start, velocity = open.pop(m.note)\n"
                                       "        notes.append((start, m.note, t - start, velocity))\n"
                                       "print(ons, min(notes)[2], tempi, max(notes)[3])\n",
                                       strPath});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "mido failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

TEST_F(MidiPerformanceScoreTest, PerformedFilesCarryTheEffectsAndWrittenOnesDoNot)
{
    // Staccato E and G with a mordent on the last, a fermata on the whole note.
    Articulate(Chord(0), 1);
    Articulate(Chord(0), 14);
    SetFermata(Chord(1), 1);
    CDynamicCommonChunkData* pHairpin = Crescendo();
    ASSERT_NE(pHairpin, nullptr);
    const std::string strEnd = " " + std::to_string(pHairpin->GetEndVelocity());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string results[2];
    for (int nMode : {MIDI_MODE_PERFORMED, MIDI_MODE_NOMINAL}) {
        const QString strPath = dir.filePath(QString("mode%1.mid").arg(nMode));
        CMidiFileWriter writer(Midi());
        ASSERT_TRUE(writer.Write(nMode, CString(strPath.toStdString().c_str())));
        results[nMode] = ReadWithMido(strPath);
    }
    // Performed: five notes, the E sounding a quarter (staccato), the initial
    // tempo and the fermata's two. Written: three notes as notated, the
    // initial tempo alone. Both end the crescendo at its end velocity.
    EXPECT_EQ(results[MIDI_MODE_PERFORMED], "5 960 3" + strEnd);
    EXPECT_EQ(results[MIDI_MODE_NOMINAL], "3 1920 1" + strEnd);
}

TEST_F(MidiPerformanceScoreTest, ASlurLengthensItsNotesInPlaybackOnly)
{
    // From the first bar's chord to the second bar's whole note.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CSlurChunkData* pSlur = CreateSlurUndoable(T(), ScoreMeasure(0), 0, ScoreMeasure(1), 30000);
    T()->End();
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(pSlur->GetStems(), (std::vector<CStemChunk*>{Chord(0), Chord(1)}));
    ASSERT_EQ(pSlur->GetLegatoExtension(), 25);
    for (CNoteChunk* pHead : Chord(0)->GetNotes()) {
        EXPECT_EQ(MidiNote(pHead)->GetDuration(), 5 * kQuarter / 2) << "the half note 25 % longer";
        EXPECT_EQ(MidiNote(pHead)->GetDurationByMode(MIDI_MODE_NOMINAL), 2 * kQuarter);
    }
    EXPECT_EQ(MidiNote(Chord(1)->GetNotes().front())->GetDuration(), 4 * kQuarter) << "the last note as written";

    // Staccato first, the slur on the shortened notes; filled again alike.
    Articulate(Chord(0), 1);
    EXPECT_EQ(MidiNote(Chord(0)->GetNotes().front())->GetDuration(), 5 * kQuarter / 4);
    ResyncMidiMeasure(ScoreMeasure(0), StaffMeasure(0));
    EXPECT_EQ(MidiNote(Chord(0)->GetNotes().front())->GetDuration(), 5 * kQuarter / 4);
    ASSERT_TRUE(m_document.GetHistory().Undo());

    // Written files leave the legato out; performed ones carry it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strVelocity = " " + std::to_string(MidiNote(Chord(1)->GetNotes().front())->GetVelocity());
    for (int nMode : {MIDI_MODE_PERFORMED, MIDI_MODE_NOMINAL}) {
        const QString strPath = dir.filePath(QString("slur%1.mid").arg(nMode));
        ASSERT_TRUE(CMidiFileWriter(Midi()).Write(nMode, CString(strPath.toStdString().c_str())));
        EXPECT_EQ(ReadWithMido(strPath), (nMode == MIDI_MODE_PERFORMED ? "3 2400 1" : "3 1920 1") + strVelocity);
    }

    // Legato switched off, then the slur gone: the notes as written.
    ASSERT_TRUE(pSlur->SetLegatoExtensionUndoable(T(), 25, false));
    EXPECT_EQ(MidiNote(Chord(0)->GetNotes().front())->GetDuration(), 2 * kQuarter);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(MidiNote(Chord(0)->GetNotes().front())->GetDuration(), 5 * kQuarter / 2);
    ASSERT_TRUE(m_document.GetHistory().Undo());
    EXPECT_EQ(MidiNote(Chord(0)->GetNotes().front())->GetDuration(), 2 * kQuarter);
}

} // namespace
