// The import over the public MusicXML test suite: every file gives the result
// the import promises, and what a reader can count in each file (staves,
// measure columns, note heads, rests and ties) arrives in the score.
#include "MissingPrerequisite.h"
#include "MusicXmlImportSupport.h"

#include "Score/Beam.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Ottava.h"
#include "Score/PedalMark.h"
#include "Score/TabStem.h"
#include "Score/Tuplet.h"

#include <QFileInfo>

#include <map>
#include <string>

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct SuiteFile {
    const char* pszName;
    int nStaves;
    int nColumns;
    int nNotes;
    int nRests;
    int nTies;
};

// Counted from the files: staves of the listed parts (a part's largest
// staves value, a listed part without music one staff), measures of the
// longest part, note elements with and without a rest, tie stops. The
// rests count the hidden ones too that fill a voice's gap where it begins
// later on its staff (03b, 43d, 46e). A run of bars rest the file shows
// as one multi-measure rest is one column without rests (02a, 02d).
const SuiteFile kSuite[] = {
    {"01a-Pitches-Pitches.xml", 1, 28, 110, 0, 0},
    // Compressed: the score its container names, beside a PDF of it.
    {"90a-Compressed-MusicXML.mxl", 1, 1, 4, 0, 0},
    {"01b-Pitches-Intervals.xml", 1, 41, 82, 0, 0},
    {"01c-Pitches-NoVoiceElement.xml", 1, 1, 1, 0, 0},
    {"01e-Pitches-EditorialCautionaryAccidentals.xml", 1, 4, 16, 0, 0},
    {"01ea-Pitches-Parenthesis-Changed-Accidentals.xml", 1, 6, 9, 0, 0},
    {"01f-Pitches-ParenthesizedMicrotoneAccidentals.xml", 1, 4, 16, 0, 0},
    {"01h-Pitches-TurkishPersian.musicxml", 1, 7, 14, 0, 0},
    {"02a-Rests-Durations.xml", 1, 5, 0, 25, 0},
    {"02b-Rests-PitchedRests.xml", 1, 1, 0, 5, 0},
    {"02d-Rests-Multimeasure-TimeSignatures.xml", 1, 5, 1, 0, 0},
    {"02e-Rests-NoType.xml", 2, 2, 3, 1, 0},
    {"03aa-Rhythm-Durations.xml", 1, 3, 25, 0, 0},
    {"03b-Rhythm-Backup.xml", 1, 1, 4, 1, 0},
    {"03c-Rhythm-DivisionChange.xml", 1, 2, 6, 0, 0},
    {"03d-Rhythm-DottedDurations-Factors.xml", 1, 17, 11, 8, 0},
    {"11a-TimeSignatures.xml", 1, 11, 12, 0, 1},
    {"11b-TimeSignatures-NoTime.xml", 2, 1, 2, 0, 0},
    {"11c-TimeSignatures-CompoundSimple.xml", 1, 2, 9, 0, 0},
    {"11e-TimeSignatures-CompoundMixed.xml", 1, 1, 8, 0, 0},
    {"11f-TimeSignatures-SymbolMeaning.xml", 1, 3, 5, 0, 0},
    {"11g-TimeSignatures-SingleNumber.xml", 1, 1, 3, 0, 0},
    {"12aa-Clefs_Pitch_Traditional.xml", 1, 4, 4, 0, 0},
    {"12ab-Clefs-Percussion-NonTrad.xml", 1, 10, 10, 0, 0},
    {"12ac-Clefs-TAB-Switch.xml", 1, 3, 3, 0, 0},
    {"12b-Clefs-NoKeyOrClef.xml", 1, 2, 2, 0, 0},
    {"13a-KeySignatures.xml", 1, 30, 30, 0, 0},
    {"13aa-KeySignatures-Extreme.xml", 1, 10, 10, 0, 0},
    {"13ac-KeySignatures-Octaves.xml", 1, 3, 3, 0, 0},
    {"13b-KeySignatures-ChurchModes.xml", 1, 9, 9, 0, 0},
    {"13c-KeySignatures-NonTraditional.xml", 1, 2, 2, 0, 0},
    {"13e-KeySignatures-MidMeasure-Change.xml", 1, 1, 4, 0, 0},
    {"14a-StaffDetails-LineChanges.xml", 2, 3, 8, 0, 0},
    {"21a-Chord-Basic.xml", 1, 1, 2, 1, 0},
    {"21c-Chords-ThreeNotesDuration.xml", 1, 2, 20, 0, 0},
    {"21d-Chords-SchubertStabatMater.xml", 1, 2, 9, 0, 0},
    {"21e-Chords-PickupMeasures.xml", 1, 2, 6, 0, 0},
    {"21g-Chords-Tremolos.musicxml", 1, 1, 19, 1, 0},
    {"22a-Noteheads.xml", 1, 33, 118, 0, 0},
    {"22b-Staff-Notestyles.xml", 1, 3, 10, 0, 0},
    {"22d-Parenthesized-Noteheads.xml", 1, 1, 8, 2, 0},
    {"23a-Tuplets.xml", 1, 4, 31, 0, 0},
    {"23b-Tuplets-Styles.xml", 1, 4, 68, 0, 0},
    {"23d-Tuplets-Nested.xml", 1, 1, 9, 0, 0},
    {"23e-Tuplets-Tremolo.xml", 1, 5, 20, 0, 0},
    {"23f-Tuplets-DurationButNoBracket.xml", 2, 1, 20, 0, 0},
    {"24b-ChordAsGraceNote.xml", 1, 1, 8, 0, 0},
    {"24c-GraceNote-MeasureEnd.xml", 1, 1, 4, 0, 0},
    {"24d-AfterGrace.xml", 1, 1, 7, 0, 0},
    {"24f-GraceNote-Slur.xml", 1, 1, 3, 0, 0},
    {"31a-Directions.xml", 1, 14, 53, 2, 0},
    {"31c-MetronomeMarks.xml", 1, 3, 12, 0, 0},
    {"32aa-Notations2_Ornaments.xml", 1, 4, 14, 1, 0},
    {"32ab-Notations3.xml", 1, 11, 40, 2, 0},
    {"32ac-Notations4.xml", 1, 2, 6, 0, 0},
    {"32ae-Notations6.musicxml", 1, 2, 8, 0, 0},
    {"32b-Articulations-Texts.xml", 1, 3, 3, 0, 0},
    {"32c-MultipleNotationChildren.xml", 1, 1, 3, 0, 0},
    {"32e-Fermatas.musicxml", 1, 7, 7, 0, 0},
    {"33a-Spanners.xml", 1, 23, 61, 8, 0},
    {"33b-Spanners-Tie.xml", 1, 2, 2, 0, 1},
    {"33d-Spanners-OctaveShifts.xml", 1, 1, 9, 0, 0},
    {"33e-Spanners-OctaveShifts-InvalidSize.xml", 1, 1, 3, 0, 0},
    {"33f-Trill-EndingOnGraceNote.xml", 2, 1, 7, 0, 0},
    {"33h-Spanners-Glissando.xml", 1, 5, 20, 0, 0},
    {"33i-Ties-NotEnded.xml", 1, 5, 5, 0, 1},
    {"41a-MultiParts-Partorder.xml", 4, 1, 4, 8, 0},
    {"41c-StaffGroups.xml", 30, 1, 30, 60, 0},
    {"41d-StaffGroups-Nested.xml", 5, 3, 10, 5, 0},
    {"41e-StaffGroups-InstrumentNames-Linebroken.xml", 1, 23, 22, 1, 0},
    {"41g-PartNoId.xml", 1, 1, 0, 1, 0},
    {"41h-TooManyParts.xml", 1, 1, 0, 1, 0},
    {"41i-PartNameDisplay-Override.xml", 2, 2, 4, 0, 0},
    {"42b-MultiVoice-MidMeasureClefChange.xml", 2, 2, 22, 3, 0},
    {"43a-PianoStaff.xml", 2, 1, 2, 0, 0},
    {"43b-MultiStaff-DifferentKeys.xml", 2, 1, 2, 0, 0},
    {"43d-MultiStaff-StaffChange.xml", 2, 2, 23, 3, 0},
    {"43e-Multistaff-ClefDynamics.xml", 2, 4, 24, 2, 0},
    {"45a-SimpleRepeat.xml", 1, 2, 0, 2, 0},
    {"45c-RepeatMultipleTimes.xml", 1, 8, 0, 8, 0},
    {"45d-Repeats-Nested-Alternatives.xml", 1, 12, 0, 12, 0},
    {"45e-Repeats-Nested-Alternatives.xml", 1, 10, 0, 10, 0},
    {"45g-Repeats-NotEnded.xml", 1, 2, 2, 0, 0},
    {"46a-Barlines.xml", 1, 13, 0, 13, 0},
    {"46b-MidmeasureBarline.xml", 1, 1, 4, 0, 0},
    {"46d-PickupMeasure-ImplicitMeasures.xml", 1, 4, 8, 1, 0},
    {"46e-PickupMeasure-SecondVoiceStartsLater.xml", 1, 2, 6, 1, 0},
    {"46f-IncompleteMeasures.xml", 1, 4, 12, 0, 0},
    {"51b-Header-Quotes.xml", 1, 1, 0, 1, 0},
    {"51c-MultipleRights.xml", 1, 1, 0, 1, 0},
    {"51d-EmptyTitle.xml", 1, 1, 0, 1, 0},
    {"52b-Breaks.xml", 1, 3, 3, 0, 0},
    {"61a-Lyrics.xml", 1, 3, 11, 0, 0},
    {"61b-MultipleLyrics.xml", 1, 2, 8, 0, 0},
    {"61d-Lyrics-Melisma.xml", 1, 2, 10, 0, 1},
    {"61e-Lyrics-Chords.xml", 1, 1, 8, 0, 0},
    {"61f-Lyrics-GracedNotes.xml", 1, 2, 13, 0, 1},
    {"61h-Lyrics-BeamsMelismata.xml", 1, 4, 28, 4, 0},
    {"61i-Lyrics-Chords.xml", 1, 1, 3, 0, 0},
    {"61j-Lyrics-Elisions.xml", 1, 1, 4, 0, 0},
    {"71a-Chordnames.xml", 1, 2, 8, 0, 0},
    {"71c-ChordsFrets.xml", 1, 2, 8, 0, 0},
    {"71d-ChordsFrets-Multistaff.xml", 2, 1, 16, 0, 0},
    {"71f-AllChordTypes.xml", 1, 10, 37, 1, 0},
    {"71g-MultipleChordnames.xml", 1, 1, 2, 0, 0},
    {"72a-TransposingInstruments.xml", 3, 2, 24, 0, 0},
    {"72c-TransposingInstruments-Change.xml", 1, 3, 3, 0, 0},
    {"72d-TransposingInstruments-scorePitch.xml", 11, 1, 11, 0, 0},
    {"73a-Percussion.xml", 3, 2, 9, 0, 1},
    {"75a-AccordionRegistrations.xml", 1, 4, 16, 0, 0},
    {"99a-Sibelius5-IgnoreBeaming.xml", 1, 1, 6, 0, 0},
    {"99c-Wavy-Lines-No-Numbers.xml", 1, 1, 3, 0, 0},
    {"99d-AccordionInvalid.xml", 1, 1, 4, 0, 0},
};

struct Counts {
    int nStaves = 0;
    int nColumns = 0;
    int nNotes = 0;
    int nRests = 0;
    int nTies = 0;
};

Counts CountScore(CScore& score)
{
    Counts counts;
    const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    counts.nStaves = pManager->GetStaffCount();
    counts.nColumns = pManager->GetSystemCount();
    for (const CSystem* pSystem : pManager->GetSystems()) {
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            for (const CMeasureChunk* pChunk : pSystem->GetMeasure(i)->GetChunks()) {
                const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
                for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                    const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
                    if (const auto* pStem = dynamic_cast<const CStemChunk*>(pVoice)) {
                        for (const CNoteChunk* pNote : pStem->GetNotes()) {
                            ++counts.nNotes;
                            counts.nTies += pNote->GetTiedPrevNote() != nullptr ? 1 : 0;
                        }
                    } else if (const auto* pTab = dynamic_cast<const CTabulatureStemChunk*>(pVoice)) {
                        counts.nNotes += int(pTab->GetNotes().size());
                    } else if (pVoice != nullptr)
                        ++counts.nRests;
                }
            }
        }
    }
    return counts;
}

std::string SuitePath(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite/" + pszName;
}

// The chords of the first staff in score order, each by its first note's
// written staff position and the pitch it plays, and the staff's octave
// lines by kind with the number of chords each covers.
struct OctaveReading {
    std::vector<int> positions;
    std::vector<int> pitches;
    std::vector<std::pair<int, size_t>> lines;
};

OctaveReading ReadOctaves(CScore& score)
{
    OctaveReading reading;
    const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    for (const CSystem* pSystem : pManager->GetSystems()) {
        for (const CVerticalEventChunk* pEvent : pSystem->GetMeasure(0)->CollectEvents()) {
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot));
                if (pChord == nullptr || pChord->GetNotes().empty())
                    continue;
                const CNoteChunk* pNote = pChord->GetNotes()[0];
                reading.positions.push_back(int(pNote->GetPitchWord() & PITCH_WORD_POSITION_MASK));
                reading.pitches.push_back(pNote->GetSoundingPitch(false));
            }
        }
    }
    for (const CLongChunkData* pData : pManager->GetStaff(0)->GetLongChunks()) {
        if (const auto* pLine = dynamic_cast<const CAll8ChunkData*>(pData))
            reading.lines.emplace_back(pLine->GetCreationParameter(), pLine->GetStems().size());
    }
    return reading;
}

} // namespace

TEST(MusicXmlSuite, EveryFileImportsWithWhatItHolds)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    for (const SuiteFile& file : kSuite) {
        CScore score;
        ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath(file.pszName).c_str())) << file.pszName;
        const Counts counts = CountScore(score);
        EXPECT_EQ(counts.nStaves, file.nStaves) << file.pszName;
        EXPECT_EQ(counts.nColumns, file.nColumns) << file.pszName;
        EXPECT_EQ(counts.nNotes, file.nNotes) << file.pszName;
        EXPECT_EQ(counts.nRests, file.nRests) << file.pszName;
        EXPECT_EQ(counts.nTies, file.nTies) << file.pszName;
    }
}

TEST(MusicXmlSuite, PitchesStandWhereTheTrebleClefPutsThem)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // The file climbs from G2 by steps: G2 A2 B2 C3 in the first measure,
    // D3 in the next, each a quarter apart.
    CScore score;
    ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath("01a-Pitches-Pitches.xml").c_str()));
    std::vector<DWORD> words;
    std::vector<int> places;
    const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    for (int column = 0; column < 2; ++column) {
        for (const CMeasureChunk* pChunk : pManager->GetSystem(column)->GetMeasure(0)->GetChunks()) {
            if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk)) {
                places.push_back(pEvent->GetPosition());
                words.push_back(static_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0))->GetNotes()[0]->GetPitchWord());
            }
        }
    }
    EXPECT_EQ(words, (std::vector<DWORD>{0x87FF4, 0x87FF5, 0x87FF6, 0x87FF7, 0x87FF8, 0x87FF9, 0x87FFA, 0x87FFB}));
    // The import spaces its columns: the four quarters of each measure
    // stand evenly, and both measures alike.
    ASSERT_EQ(places.size(), 8u);
    EXPECT_EQ(std::vector<int>(places.begin(), places.begin() + 4), std::vector<int>(places.begin() + 4, places.end()));
    for (size_t i = 2; i < 4; ++i)
        EXPECT_NEAR(places[i] - places[i - 1], places[1] - places[0], 1);
}

TEST(MusicXmlSuite, BeamsJoinTheChordsTheFilesBeam)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // Counted from the files: level-1 beams from begin to end per part and
    // voice (grace notes apart) that join at least two chords, and the
    // chords they join (chord notes and rests left out). A beam never
    // ended stops before the first note of its voice that has no level-1
    // beam (99a: three chords, then an eighth without one).
    struct BeamedFile {
        const char* pszName;
        int nBeams;
        int nChords;
    };
    const BeamedFile kBeamed[] = {
        {"11c-TimeSignatures-CompoundSimple.xml", 2, 5}, {"11e-TimeSignatures-CompoundMixed.xml", 2, 5},
        {"11g-TimeSignatures-SingleNumber.xml", 1, 3},   {"21g-Chords-Tremolos.musicxml", 1, 2},
        {"23d-Tuplets-Nested.xml", 3, 9},                {"23e-Tuplets-Tremolo.xml", 4, 12},
        {"23f-Tuplets-DurationButNoBracket.xml", 2, 5},  {"24c-GraceNote-MeasureEnd.xml", 1, 2},
        {"24d-AfterGrace.xml", 1, 2},                    {"33d-Spanners-OctaveShifts.xml", 3, 9},
        {"33f-Trill-EndingOnGraceNote.xml", 2, 4},       {"42b-MultiVoice-MidMeasureClefChange.xml", 4, 13},
        {"43d-MultiStaff-StaffChange.xml", 3, 12},       {"61f-Lyrics-GracedNotes.xml", 1, 2},
        {"61h-Lyrics-BeamsMelismata.xml", 2, 6},         {"99a-Sibelius5-IgnoreBeaming.xml", 1, 3},
        {"01a-Pitches-Pitches.xml", 0, 0},
    };
    for (const BeamedFile& file : kBeamed) {
        CScore score;
        ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath(file.pszName).c_str())) << file.pszName;
        int nBeams = 0;
        int nChords = 0;
        const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
        for (int i = 0; i < pManager->GetStaffCount(); ++i) {
            for (const CLongChunkData* pData : pManager->GetStaff(i)->GetLongChunks()) {
                if (const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pData)) {
                    ++nBeams;
                    nChords += pBeam->GetStemCount();
                    for (const CDurationChunk* pStem : pBeam->GetStems())
                        EXPECT_EQ(pStem->GetBeam(), pBeam) << file.pszName;
                }
            }
        }
        EXPECT_EQ(nBeams, file.nBeams) << file.pszName;
        EXPECT_EQ(nChords, file.nChords) << file.pszName;
    }
}

TEST(MusicXmlSuite, PedalMarksStandInTheMeasuresThatPedal)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // Read from the files: the measure column of the pedal directions and
    // their marks in order ('P' pressed, '*' lifted); a change presses again.
    struct PedalledFile {
        const char* pszName;
        int nColumn;
        const char* pszMarks;
    };
    const PedalledFile kPedalled[] = {
        {"31a-Directions.xml", 10, "PP*"},
        {"33a-Spanners.xml", 22, "PP*"},
        {"43e-Multistaff-ClefDynamics.xml", -1, ""},
    };
    for (const PedalledFile& file : kPedalled) {
        CScore score;
        ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath(file.pszName).c_str())) << file.pszName;
        std::map<int, std::string> marks;
        const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
        for (int column = 0; column < pManager->GetSystemCount(); ++column) {
            for (const CMeasureChunk* pChunk : pManager->GetSystem(column)->GetMeasure(0)->GetChunks()) {
                if (const auto* pMark = dynamic_cast<const CPedalChunk*>(pChunk))
                    marks[column] += pMark->IsPedalDown() ? 'P' : '*';
            }
        }
        const std::map<int, std::string> expected =
            file.nColumn < 0 ? std::map<int, std::string>{} : std::map<int, std::string>{{file.nColumn, file.pszMarks}};
        EXPECT_EQ(marks, expected) << file.pszName;
    }
}

TEST(MusicXmlSuite, NestedTupletsShowTheirOwnNumbersAndFillTheirMeasure)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // 23d: a 5:2 of eighths in the time of the middle two eighths of a
    // 3:2; the inner notes' time modification is the product, 15:4. The
    // inner tuplet showed "15:4" and scaled its notes twice over.
    CScore score;
    ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath("23d-Tuplets-Nested.xml").c_str()));
    std::map<size_t, std::string> numbersByMembers;
    const CTupletChunkData* pOuter = nullptr;
    for (const CLongChunkData* pData : score.GetPart(0)->GetSystemManager()->GetStaff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData)) {
            numbersByMembers[pTuplet->GetMembers().size()] = pTuplet->GetText().ToStdString();
            if (pOuter == nullptr || pTuplet->GetMembers().size() > pOuter->GetMembers().size())
                pOuter = pTuplet;
        }
    }
    EXPECT_EQ(numbersByMembers, (std::map<size_t, std::string>{{5, "5"}, {9, "3"}}));
    ASSERT_NE(pOuter, nullptr);
    // The nine eighths fill the 2/4 measure (less the ticks the scaling
    // truncates).
    int nTicks = 0;
    for (const CDurationChunk* pMember : pOuter->GetMembers())
        nTicks += pMember->GetTicks(true);
    EXPECT_NEAR(nTicks, DurationTicks(3, 0), 9); // a half note
}

TEST(MusicXmlSuite, NotesUnderOctaveLinesAreWrittenTheirOctavesFromWhatTheyPlay)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // MusicXML gives the pitches that sound. 33d: A4 C5, then 15ma over
    // A6, 15mb over C3 B2, 8va over A5 A5, 8vb over B3 C4; 33e: A4, then
    // shifts of the sizes 27 (down, over A7) and 11 (up, over C3), which
    // MusicXML does not know and which come in as 8va and 8vb. The notes
    // are written their line's octaves nearer the staff than they sound,
    // and they still play the file's pitches.
    constexpr int k15ma = OTTAVA_ALTA | OTTAVA_TWO_OCTAVES;
    constexpr int k15mb = OTTAVA_BASSA | OTTAVA_TWO_OCTAVES;
    struct OctaveFile {
        const char* pszName;
        std::vector<int> pitches;
        std::vector<int> stepsFromTheFirst;
        std::vector<std::pair<int, size_t>> lines;
    };
    const OctaveFile kFiles[] = {
        {"33d-Spanners-OctaveShifts.xml",
         {69, 72, 93, 48, 47, 81, 81, 59, 60},
         {0, 2, 0, 2, 1, 0, 0, 1, 2},
         {{k15ma, 1}, {k15mb, 2}, {OTTAVA_ALTA, 2}, {OTTAVA_BASSA, 2}}},
        {"33e-Spanners-OctaveShifts-InvalidSize.xml",
         {69, 105, 48},
         {0, 14, -5},
         {{OTTAVA_ALTA, 1}, {OTTAVA_BASSA, 1}}},
    };
    for (const OctaveFile& file : kFiles) {
        CScore score;
        ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath(file.pszName).c_str())) << file.pszName;
        const OctaveReading read = ReadOctaves(score);
        EXPECT_EQ(read.pitches, file.pitches) << file.pszName;
        ASSERT_FALSE(read.positions.empty()) << file.pszName;
        std::vector<int> steps;
        for (int position : read.positions)
            steps.push_back(position - read.positions.front());
        EXPECT_EQ(steps, file.stepsFromTheFirst) << file.pszName;
        EXPECT_EQ(read.lines, file.lines) << file.pszName;

        // The export writes the lines and the sounding pitches back: read
        // again, the same lines over the same written notes.
        test::ImportedScore again(test::ExportedText(&score));
        ASSERT_TRUE(again.Result()) << file.pszName;
        const OctaveReading back = ReadOctaves(again.Score());
        EXPECT_EQ(back.pitches, read.pitches) << file.pszName;
        EXPECT_EQ(back.positions, read.positions) << file.pszName;
        EXPECT_EQ(back.lines, read.lines) << file.pszName;
    }
}

TEST(MusicXmlSuite, KeysKeepTheModesTheFileNamesThroughExportAndImport)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // 13b: nine keys, each with the mode it names.
    const auto modes = [](const CScore& score) {
        std::vector<std::string> names;
        const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
        for (int i = 0; i < pManager->GetSystemCount(); ++i) {
            const CMeasure* pMeasure = pManager->GetSystem(i)->GetMeasure(0);
            if (pMeasure->OwnsKeySignature() && pMeasure->GetKeySignature() != nullptr)
                names.push_back(MusicXmlModeName(pMeasure->GetKeySignature()->GetMode()));
        }
        return names;
    };
    CScore score;
    ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath("13b-KeySignatures-ChurchModes.xml").c_str()));
    const std::vector<std::string> kModes = {"major",  "minor",      "ionian",  "dorian", "phrygian",
                                             "lydian", "mixolydian", "aeolian", "locrian"};
    EXPECT_EQ(modes(score), kModes);
    test::ImportedScore again(test::ExportedText(&score));
    ASSERT_TRUE(again.Result());
    EXPECT_EQ(modes(again.Score()), kModes);
}

TEST(MusicXmlSuite, EveryAlternativeEndingIsAMeasureOfItsOwnNumber)
{
    if (!QFileInfo::exists(QString::fromStdString(SuitePath(""))))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // 45d: twelve measures, endings over 2, 3-5, 6-9, 10 and 11, each
    // measure numbered one after the one before it, as engraved.
    CScore score;
    ASSERT_TRUE(ImportMusicXmlFile(&score, SuitePath("45d-Repeats-Nested-Alternatives.xml").c_str()));
    const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 12);
    std::vector<int> numbers;
    for (const CSystem* pSystem : pManager->GetSystems())
        numbers.push_back(pSystem->GetMeasureNumber() - pManager->GetSystem(0)->GetMeasureNumber() + 1);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}
