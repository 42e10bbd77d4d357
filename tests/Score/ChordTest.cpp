// Chords, their notes and articulation sets: the records as the
// independent builder writes them, the order of the notes, and the pitch
// a note sounds.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Score/ArticulationSet.h"
#include "Score/DrumSetMap.h"
#include "Score/Clef.h"
#include "Score/Note.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

using ChordRecordsTest = LoadedRecordsTest;

std::vector<DWORD> ChordNoteIds(const CStemChunk& stem)
{
    std::vector<DWORD> ids;
    for (const CNoteChunk* pNote : stem.GetNotes())
        ids.push_back(pNote->GetId());
    return ids;
}

// A chord of one note in the first measure of a one-staff grid.
struct OneNote {
    explicit OneNote(ScoreGrid& grid, DWORD nWord, BYTE nAccidental = ACCIDENTAL_NONE, int nCode = 4)
    {
        pEvent = grid.InsertEvent(grid.Measure(0, 0), 0);
        pStem = new CStemChunk(grid.NewId(), nCode, 0);
        pStem->SetVoice(0);
        pStem->SetVerticalEvent(pEvent);
        pNote = new CNoteChunk(grid.NewId(), nWord, nAccidental);
        pStem->AddNote(pNote);
    }
    CVerticalEventChunk* pEvent = nullptr;
    CStemChunk* pStem = nullptr;
    CNoteChunk* pNote = nullptr;
};

} // namespace

TEST(ArticulationSetTest, SidesAndClearing)
{
    struct Case {
        const char* name;
        int byte;
        int value;
        bool above;
        bool below;
        bool keptByClearAbove;
    };
    const Case cases[] = {
        {"down bow above", ArticulationSet::BOWING, -1, true, false, false},
        {"up bow below", ArticulationSet::BOWING, 2, false, false, false},
        {"sforzato", ArticulationSet::SFORZATO, 1, true, false, true},
        {"staccato above", ArticulationSet::STACCATO, -1, true, false, false},
        {"turn below", ArticulationSet::TURN, 1, false, true, true},
        {"tremolo strokes", ArticulationSet::TREMOLO_STROKES, 3, false, false, true},
    };
    for (const Case& c : cases) {
        ArticulationSet set;
        set.Init();
        set[c.byte] = static_cast<signed char>(c.value);
        EXPECT_EQ(set.HasAbove(), c.above) << c.name;
        EXPECT_EQ(set.HasBelow(), c.below) << c.name;
        ArticulationSet cleared = set;
        cleared.ClearAbove();
        EXPECT_EQ(cleared[c.byte] == c.value, c.keptByClearAbove) << c.name;
        cleared = set;
        cleared.ClearBelow();
        EXPECT_EQ(cleared.HasBelow(), false) << c.name;
    }
    ArticulationSet fresh;
    fresh.Init();
    EXPECT_EQ(fresh[ArticulationSet::AMOUNT_10], 50);
    EXPECT_EQ(fresh[ArticulationSet::AMOUNT_11], 30);
    EXPECT_EQ(fresh[ArticulationSet::AMOUNT_12], 15);
}

TEST_F(ChordRecordsTest, Version512ChordLacksTheLaterArticulationBytesAndTheHookSide)
{
    Load("stem-512", 512);
    // A chord without its event or notes is still read whole.
    auto* pStem = Find<CStemChunk>(20);
    ASSERT_NE(pStem, nullptr);
    EXPECT_EQ(pStem->GetVoice(), 1);
    EXPECT_EQ(pStem->GetDurationCode(), 5);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_EQ(pStem->GetStemHeight(), -1500);
    EXPECT_TRUE(pStem->IsStemDown());
    EXPECT_EQ(pStem->GetHookRight(), 1);
    const ArticulationSet& set = pStem->GetArticulations();
    EXPECT_EQ(set[ArticulationSet::STACCATO], -1);
    EXPECT_EQ(set[ArticulationSet::SOFT_ACCENT], 1);
    EXPECT_EQ(set[ArticulationSet::TREMOLO_STROKES], 2);
    EXPECT_EQ(set[ArticulationSet::BOWING], -1);
    // Bytes 12, 10, 11 follow byte 8 directly; 9, 13 and 14 are absent.
    EXPECT_EQ(set[ArticulationSet::AMOUNT_10], 40);
    EXPECT_EQ(set[ArticulationSet::AMOUNT_11], 20);
    EXPECT_EQ(set[ArticulationSet::AMOUNT_12], 10);
    EXPECT_EQ(set[ArticulationSet::SFORZATO], 0);
    EXPECT_EQ(set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE], 0);
    EXPECT_EQ(set[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW], 0);
    const CLinkIdRow spanners = pStem->GetLinkIds()[2];
    EXPECT_EQ(std::vector<int>(spanners.begin(), spanners.end()), (std::vector<int>{21, 22}));
    EXPECT_FALSE(pStem->IsValid());
}

TEST_F(ChordRecordsTest, Version578NoteHasNoStoredSoundingPitch)
{
    Load("note-578", 578);
    // The note's record is read to its end; without a chord nobody owns it.
    auto pReader = FixtureReader("note-578", 578);
    ASSERT_NE(pReader, nullptr);
    const RozRecordFrame frame = pReader->ReadRecordFrame();
    CNoteChunk note(frame.id, 0, 0);
    note.Read(pReader.get());
    EXPECT_EQ(pReader->GetPosition(), frame.End());
    EXPECT_EQ(note.GetPitchWord(), 0x88002u);
    EXPECT_EQ(note.GetAccidental(), ACCIDENTAL_SHARP);
    EXPECT_EQ(note.GetDiatonicStep(), 39);
    EXPECT_EQ(note.GetAlteration(), 1);
    EXPECT_EQ(note.GetCachedSoundingPitch(), 0);
    EXPECT_EQ(note.GetVelocity(), 100);
    EXPECT_EQ(note.GetHeadKind(), 2);
    EXPECT_EQ(note.GetRecogRect().right, 30);
    const CLinkIdRow stem = note.GetLinkIds()[0];
    EXPECT_EQ(std::vector<int>(stem.begin(), stem.end()), (std::vector<int>{20}));
    EXPECT_EQ(Alive(), 0);
}

TEST_F(ChordRecordsTest, ChordWithItsNotesSavesAgainByteForByte)
{
    Load("chord-measure", 0, true);
    auto* pStem = Find<CStemChunk>(3);
    ASSERT_NE(pStem, nullptr);
    EXPECT_EQ(ChordNoteIds(*pStem), (std::vector<DWORD>{30, 32, 31}));
    EXPECT_EQ(pStem->GetBottomPitch(), 0x88000u);
    EXPECT_EQ(pStem->GetTopPitch(), 0x88004u);
    EXPECT_EQ(pStem->GetFermata(), -1);
    EXPECT_EQ(pStem->GetHookRight(), 0);
    for (const auto& [id, pitch] : {std::pair{30u, 64}, {31u, 70}, {32u, 67}})
        EXPECT_EQ(Find<CNoteChunk>(id)->GetSoundingPitch(false), pitch) << id;
    EXPECT_EQ(Find<CNoteChunk>(31)->GetEffectiveVelocity(), 90);
    EXPECT_EQ(Find<CNoteChunk>(32)->GetHeadKind(), 3);
    // Thirds: every head left of the up stem.
    for (DWORD id : {30u, 31u, 32u})
        EXPECT_TRUE(Find<CNoteChunk>(id)->IsLeftOfStem()) << id;
    EXPECT_FALSE(pStem->HasShiftedNotes());

    const Bytes fixture = FixtureBytes("chord-measure");
    const Bytes written = WriteRoots();
    ASSERT_GT(fixture.size(), 6u);
    EXPECT_EQ(written, Bytes(fixture.begin() + 6, fixture.end()));
}

// A longa's record stores a breve and the mark after the kind's fields:
// the chord, rest and tablature chord with the mark are longas (sixteen
// quarters, dots adding as for any value), the breve without it is still a
// breve, and all of them save again byte for byte.
TEST_F(ChordRecordsTest, ALongaKeepsItsMarkAndABreveWritesNone)
{
    Load("longa-measure", 0, true);
    constexpr int kQuarter = 43008;
    const struct {
        DWORD id;
        int code;
        int quarters4; // quarters times four
    } cases[] = {{3, kLongaCode, 64}, {6, kLongaCode, 96}, {9, 1, 32}, {13, kLongaCode, 112}};
    for (const auto& c : cases) {
        const auto* pChunk = Find<CDurationChunk>(c.id);
        ASSERT_NE(pChunk, nullptr) << c.id;
        EXPECT_EQ(pChunk->GetDurationCode(), c.code) << c.id;
        EXPECT_EQ(pChunk->GetTicks(true), c.quarters4 * kQuarter / 4) << c.id;
        EXPECT_EQ(pChunk->GetDurationInUnits(4), c.quarters4) << c.id;
    }
    const Bytes fixture = FixtureBytes("longa-measure");
    ASSERT_GT(fixture.size(), 6u);
    EXPECT_EQ(WriteRoots(), Bytes(fixture.begin() + 6, fixture.end()));
}

TEST_F(ChordRecordsTest, NotesLinkedInAnyOrderEndUpLowestFirst)
{
    Load("chord-unsorted", 0, true);
    EXPECT_EQ(ChordNoteIds(*Find<CStemChunk>(3)), (std::vector<DWORD>{30, 32, 31}));
}

TEST_F(ChordRecordsTest, NotesBefore579GetTheirSoundingPitchFromClefAndPlace)
{
    Load("chord-measure-578", 0, true);
    for (const auto& [id, pitch] : {std::pair{30u, 64}, {31u, 70}, {32u, 67}})
        EXPECT_EQ(Find<CNoteChunk>(id)->GetCachedSoundingPitch(), pitch) << id;
}

TEST_F(ChordRecordsTest, StrayBitsOfADamagedPitchWordAreNoPartOfItsPlace)
{
    Load("note-pitch-word-stray-bits", 0, true);
    CNoteChunk* pNote = Find<CNoteChunk>(4);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetSoundingPitch(false), 71);
    EXPECT_EQ(pNote->RefreshDiatonicStep(), 41);
    EXPECT_EQ(pNote->RefreshAlteration(), 0);
    // The chord's extents (which stems and beams multiply by 256) hold no
    // stray bits either.
    CStemChunk* pChord = Find<CStemChunk>(3);
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(pChord->GetTopPitch(), 0x88004u);
    EXPECT_EQ(pChord->GetBottomPitch(), 0x88004u);
}

TEST(NotePitchTest, SoundingPitchByClefAndAccidental)
{
    struct Case {
        int clef;
        DWORD word;
        BYTE accidental;
        int pitch;
    };
    const Case cases[] = {
        {CClefChunk::TYPE_TREBLE, 0x88004, ACCIDENTAL_NONE, 71},
        {CClefChunk::TYPE_TREBLE, 0x88004, ACCIDENTAL_FLAT, 70},
        // In parentheses the sign is drawn but the context decides.
        {CClefChunk::TYPE_TREBLE, 0x88004, ACCIDENTAL_FLAT | ACCIDENTAL_PARENTHESIS, 71},
        {CClefChunk::TYPE_TREBLE, 0x88004, ACCIDENTAL_DOUBLE_SHARP, 73},
        // Bits 0x01 and 0x02 play no part.
        {CClefChunk::TYPE_TREBLE, 0x88004, ACCIDENTAL_SHARP | 0x03, 72},
        {CClefChunk::TYPE_TREBLE, 0x87FFE, ACCIDENTAL_NONE, 60},
        {CClefChunk::TYPE_BASS, 0x88004, ACCIDENTAL_NONE, 50},
        {4, 0x88004, ACCIDENTAL_NONE, 60},
        // A tablature clef has no middle C: the middle line plays the B4
        // it shows on a treble staff, a sign of its own added.
        {CClefChunk::TYPE_TABLATURE, 0x88004, ACCIDENTAL_NONE, 71},
        {CClefChunk::TYPE_TABLATURE, 0x88004, ACCIDENTAL_FLAT, 70},
        // Far below the lowest C of the accidental context: no row to read.
        {CClefChunk::TYPE_TREBLE, 0x80000, ACCIDENTAL_NONE, 0},
        {CClefChunk::TYPE_TREBLE, 0x87FD9, ACCIDENTAL_NONE, 0},
    };
    for (const Case& c : cases) {
        ScoreGrid grid(1, 1);
        OneNote chord(grid, c.word, c.accidental);
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CClefChunk* pClef = grid.Transaction()->InsertClef(grid.Measure(0, 0), 0, grid.NewId());
        grid.Transaction()->End();
        ASSERT_NE(pClef, nullptr);
        pClef->SetType(c.clef);
        ASSERT_EQ(chord.pEvent->GetClefForStaff(PITCH_WORD_OWN_STAFF), pClef);
        EXPECT_EQ(chord.pNote->GetSoundingPitch(false), c.pitch) << std::hex << c.word << " " << int(c.accidental);
        // The context after the event holds the note's own sign.
        const int own = (c.accidental & ACCIDENTAL_PARENTHESIS) != 0 ? 0 : AccidentalAlteration(c.accidental);
        EXPECT_EQ(chord.pNote->RefreshAlteration(), own);
    }
}

TEST(NotePitchTest, EffectiveVelocityIsAPlayableMidiVelocity)
{
    ScoreGrid grid(1, 1);
    OneNote chord(grid, 0x88004);
    EXPECT_EQ(chord.pNote->GetEffectiveVelocity(), 85);
    chord.pEvent->SetGraceKind(GRACE_ACCIACCATURA);
    EXPECT_EQ(chord.pNote->GetEffectiveVelocity(), 106);
    // The stored byte's largest value on a grace note would give 318.
    chord.pNote->SetParam(CNoteBaseChunk::PARAM_VELOCITY, 255);
    EXPECT_EQ(chord.pNote->GetEffectiveVelocity(), 127);
    chord.pNote->SetParam(CNoteBaseChunk::PARAM_VELOCITY, 0);
    EXPECT_EQ(chord.pNote->GetEffectiveVelocity(), 1);
}

TEST(ChordTest, NotesJoinSortedAndOnlyNotesJoin)
{
    ScoreGrid grid(1, 1);
    OneNote chord(grid, 0x88004);
    CStemChunk* pStem = chord.pStem;
    CRestChunk rest(grid.NewId(), 4, 0);
    EXPECT_FALSE(pStem->AddNote(&rest));
    EXPECT_FALSE(pStem->AddNote(nullptr));
    CNoteChunk* pLow = pStem->CreateNote(grid.NewId());
    EXPECT_EQ(pLow->GetStem(), pStem);
    EXPECT_EQ(pStem->GetFirstNote(), pLow);
    pLow->SetParam(CNoteChunk::PARAM_PITCH, 0x88006);
    EXPECT_EQ(pStem->GetLastNote(), pLow);
    EXPECT_EQ(pStem->GetTopPitch(), 0x88006u);
    EXPECT_EQ(pStem->FindNoteByPitch(0x88004), chord.pNote);
    EXPECT_EQ(pStem->GetNextNote(chord.pNote), pLow);
    EXPECT_EQ(pStem->GetNextNote(pLow), nullptr);
    pStem->RemoveNote(chord.pNote);
    EXPECT_EQ(chord.pNote->GetStem(), nullptr);
    delete chord.pNote;
    pStem->RemoveNote(pLow);
    delete pLow;
    // Both pitches stay as they were when the last note leaves.
    EXPECT_FALSE(pStem->IsValid());
    EXPECT_EQ(pStem->GetTopPitch(), 0x88006u);
    EXPECT_EQ(pStem->GetBottomPitch(), 0x88006u);
}

TEST(ChordTest, TheUpperHeadOfASecondStandsAcrossTheStem)
{
    ScoreGrid grid(1, 1);
    OneNote chord(grid, 0x88004);
    CStemChunk* pStem = chord.pStem;
    CNoteChunk* pSecond = pStem->CreateNote(grid.NewId());
    CNoteChunk* pThird = pStem->CreateNote(grid.NewId());
    pSecond->SetParam(CNoteChunk::PARAM_PITCH, 0x88005);
    pThird->SetParam(CNoteChunk::PARAM_PITCH, 0x88006);
    // Stem up: a cluster of three has its middle head right of the stem.
    EXPECT_TRUE(chord.pNote->IsLeftOfStem());
    EXPECT_FALSE(pSecond->IsLeftOfStem());
    EXPECT_TRUE(pThird->IsLeftOfStem());
    EXPECT_TRUE(pStem->HasShiftedNotes());
    EXPECT_EQ(pStem->GetRightExtent(), 8);
    // Stem down: walked from the top, the middle head moves left.
    pStem->SetStemHeight(-1792);
    EXPECT_FALSE(chord.pNote->IsLeftOfStem());
    EXPECT_TRUE(pSecond->IsLeftOfStem());
    EXPECT_FALSE(pThird->IsLeftOfStem());
    EXPECT_EQ(pStem->GetBottomExtent(false), 0x88004 * 256 - 1792);
    EXPECT_EQ(pStem->GetTopExtent(false), 0x88006 * 256);
}

TEST(ChordTest, AStemAsLongAsAnIntHoldsKeepsItsExtentsWithinAnInt)
{
    // A damaged file can give a stem any length: the upper extent and the
    // tip of a stem up stop at the top of an int instead of overflowing.
    ScoreGrid grid(1, 1);
    OneNote chord(grid, 0x88004);
    CStemChunk* pStem = chord.pStem;
    pStem->SetStemHeight(INT_MAX);
    EXPECT_EQ(pStem->GetTopExtent(false), INT_MAX);
    EXPECT_EQ(pStem->GetTopExtent(true), INT_MAX);
    EXPECT_EQ(pStem->GetStemTip(), INT_MAX);
    EXPECT_EQ(pStem->GetBottomExtent(false), 0x88004 * 256);
}

namespace {

// Voice 0 of the first measure filled with four quarter chords; the
// system's meter as given.
struct FourQuarters {
    FourQuarters(ScoreGrid& grid, int nNumerator, int nDenominator)
        : meter(grid.NewId())
    {
        meter.Set(nNumerator, nDenominator, false);
        grid.System(0)->SetTimeSignature(&meter);
        pMeasure = grid.Measure(0, 0);
        CTransaction* pTransaction = grid.Transaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        for (int i = 0; i < 4; ++i) {
            CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(pMeasure, 1000 + i * 8000);
            pTransaction->InsertNote(pTransaction->InsertStem(pEvent, 0, 4), 0x88004);
        }
        pTransaction->End();
    }
    CTimeSignatureChunk meter;
    CMeasure* pMeasure = nullptr;
};

} // namespace

TEST(MeasureRhythmTest, FourQuartersFillFourFour)
{
    ScoreGrid grid(1, 1);
    FourQuarters bar(grid, 4, 4);
    std::vector<int> times;
    for (CMeasureChunk* pChunk : bar.pMeasure->GetChunks())
        times.push_back(static_cast<CVerticalEventChunk*>(pChunk)->GetEventTime());
    EXPECT_EQ(times, (std::vector<int>{0, 43008, 86016, 129024}));
    EXPECT_EQ(bar.pMeasure->GetContentLength(), 172032);
    EXPECT_FALSE(bar.pMeasure->HasRhythmError());
    grid.System(0)->SetTimeSignature(nullptr);
}

TEST(MeasureRhythmTest, AVoiceMoreThanFiftyTicksShortIsAnError)
{
    // A meter of 172032 + n ticks (n over 172032 of a whole note) leaves the
    // four quarters n ticks short.
    for (const auto& [shortBy, error] : {std::pair{50, false}, {51, true}, {0, false}}) {
        ScoreGrid grid(1, 1);
        FourQuarters bar(grid, 172032 + shortBy, 172032);
        ASSERT_EQ(bar.pMeasure->GetMeasureLength(), 172032 + shortBy);
        bar.pMeasure->RebuildVerticalEvents(0);
        EXPECT_EQ(bar.pMeasure->HasRhythmError(), error) << shortBy;
        grid.System(0)->SetTimeSignature(nullptr);
    }
}

TEST(MeasureRhythmTest, AColumnWithoutMeterMarksEveryMeasureWhenOneIsShort)
{
    // Staff 1 has two quarters, then staff 0 gets four: without a meter the
    // column's longest content is what every measure must fill, so the
    // short measure marks the whole column; with one each measure answers
    // for itself.
    for (const bool bMeter : {false, true}) {
        ScoreGrid grid(2, 1);
        CTimeSignatureChunk meter(grid.NewId());
        meter.Set(4, 4, false);
        if (bMeter)
            grid.System(0)->SetTimeSignature(&meter);
        CTransaction* pTransaction = grid.Transaction();
        for (const auto& [nStaff, nCount] : {std::pair{1, 2}, {0, 4}}) {
            pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            for (int i = 0; i < nCount; ++i) {
                CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(grid.Measure(nStaff, 0), 1000 + i * 8000);
                pTransaction->InsertNote(pTransaction->InsertStem(pEvent, 0, 4), 0x88004);
            }
            pTransaction->End();
        }
        EXPECT_EQ(grid.Measure(0, 0)->HasRhythmError(), !bMeter) << bMeter;
        EXPECT_TRUE(grid.Measure(1, 0)->HasRhythmError()) << bMeter;
        grid.System(0)->SetTimeSignature(nullptr);
    }
}

TEST(MeasureRhythmTest, AWholeRestAloneFitsAnyMeasure)
{
    ScoreGrid grid(1, 1);
    CTimeSignatureChunk threeFour(grid.NewId());
    threeFour.Set(3, 4, false);
    grid.System(0)->SetTimeSignature(&threeFour);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CTransaction* pTransaction = grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(pMeasure, 1000);
    CRestChunk* pRest = pTransaction->InsertRest(pEvent, 0, 2);
    pTransaction->End();
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pMeasure->RebuildVerticalEvents(0), 0);
    EXPECT_FALSE(pMeasure->HasRhythmError());
    // Not once a second event stands beside it: the rest is longer than 3/4.
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pSecond = pTransaction->InsertVerticalEvent(pMeasure, 20000);
    pTransaction->InsertNote(pTransaction->InsertStem(pSecond, 1, 4), 0x88004);
    pTransaction->End();
    EXPECT_TRUE(pMeasure->HasRhythmError());
    grid.System(0)->SetTimeSignature(nullptr);
}

TEST(NotePitchTest, PercussionNotesTakeTheirDrumFromTheStaffMap)
{
    ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    CMeasure* pMeasure = grid.Measure(0, 0);
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pClef = pTransaction->InsertClef(pMeasure, 0, grid.NewId());
    CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(pMeasure, 4000);
    CStemChunk* pStem = pTransaction->InsertStem(pEvent, 0, 4);
    CNoteChunk* pBottom = pTransaction->InsertNote(pStem, 0x88000);
    CNoteChunk* pFar = pTransaction->InsertNote(pStem, 0x88020);
    pTransaction->End();
    pClef->SetType(CClefChunk::TYPE_PERCUSSION);
    EXPECT_EQ(pBottom->GetSoundingPitch(false), 46);
    // Outside the map's 25 positions there is no drum.
    EXPECT_EQ(pFar->GetSoundingPitch(false), 0);
}

TEST(DrumSetMapTest, LookupsByLineCount)
{
    CDrumSetMap map;
    struct Case {
        int lines;
        DWORD word;
        int note;
    };
    const Case cases[] = {
        {5, 557056, 46}, {1, 557056, 46}, {5, 557048, 36}, {1, 557048, 0}, {4, 557050, 60},
        // Counts above five wrap; no visible line reads the row of one line.
        {6, 557056, 46}, {6, 557048, 0}, {0, 557060, 49}, {0, 557048, 0},
        {5, 557047, 0}, {5, 557073, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.GetNote(c.lines, c.word), c.note) << c.lines << " " << c.word;
    EXPECT_EQ(map.FindPosition(5, 49), 557060);
    EXPECT_EQ(map.FindPosition(1, 36), -1);
    // Assigning a note the row holds elsewhere swaps the two cells.
    map.AssignNote(2, 10, 36);
    EXPECT_EQ(map.GetCell(1, 10), 36);
    map.AssignNote(2, 14, 36);
    EXPECT_EQ(map.GetCell(1, 14), 36);
    EXPECT_EQ(map.GetCell(1, 10), 53);
    map.SetNote(5, 557072, 99);
    EXPECT_EQ(map.GetNote(5, 557072), 99);
}

TEST(MeasureRhythmTest, TimesToPlacesBetweenTheEvents)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    // No events: the measure's start and end are the anchors.
    EXPECT_EQ(pMeasure->TimeToX(43008), 43008 * 32768 / 172032);
    FourQuarters bar(grid, 4, 4);
    // Events at x 1000, 9000, 17000, 25000 and times a quarter apart.
    EXPECT_EQ(pMeasure->TimeToX(43008), 9000);
    EXPECT_EQ(pMeasure->TimeToX(43008 + 21504), 13000);
    EXPECT_EQ(pMeasure->TimeToX(172032), 32768);
    EXPECT_EQ(pMeasure->TimeToX(129024 + 21504), 25000 + (32768 - 25000) / 2);
    EXPECT_EQ(pMeasure->TimeToXClamped(0), 1000);
    EXPECT_EQ(pMeasure->TimeToXClamped(43008), 9000);
    EXPECT_EQ(pMeasure->TimeToXClamped(21504), 5000);
    grid.System(0)->SetTimeSignature(nullptr);
}
