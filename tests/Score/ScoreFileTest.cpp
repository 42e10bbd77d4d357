// Whole score files made by the fixture builder: each version of the score
// body opens with its settings and saves again; the current form saves byte
// for byte; damaged files fail with the messages a user sees.

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/TimeSignature.h"
#include "Score/DrumPatternList.h"
#include "Score/Part.h"
#include "Score/RozFixtures.h"
#include "Score/ScoreFileFixture.h"
#include "Score/Measure.h"
#include "Score/Score.h"
#include "Score/ScoreGrid.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Tuplet.h"
#include "Score/benchmarks/YardstickScore.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::Bytes;
using test::FixtureBytes;
using test::FixturePath;
using test::WrittenBytes;

class ScoreFileTest : public test::ScoreFileFixture {};

TEST_F(ScoreFileTest, CurrentFileOpensAndSavesByteForByte)
{
    for (const char* name : {"score-586", "score-zavi"}) {
        SCOPED_TRACE(name);
        CScore score;
        ASSERT_TRUE(Open(name, &score));
        EXPECT_STREQ(score.GetTitle().GetString(), "Sonate");
        EXPECT_STREQ(score.GetComposer().GetString(), "Anon");
        int unit = 0, dots = 0, rate = 0;
        score.GetDefaultTempo(&unit, &dots, &rate);
        EXPECT_EQ(unit, 4);
        EXPECT_EQ(dots, 1);
        EXPECT_EQ(rate, 96);
        EXPECT_EQ(score.GetParam(CScore::PARAM_RECOGNISED_LAYOUT), 1);
        ASSERT_EQ(score.GetPartCount(), 1);
        EXPECT_EQ(score.GetDrumPart(), score.GetPart(0));
        EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetStaffCount(), 2);
        EXPECT_EQ(score.GetTextStyles().GetSize(), 6);
        EXPECT_TRUE(Messages().empty());
        // The writer stores "ROZ ", so only that file is its own save.
        if (std::string(name) == "score-586") {
            EXPECT_EQ(Saved(&score), FixtureBytes(name));
        }
    }
}

TEST_F(ScoreFileTest, EachVersionOfTheBodyOpensAndSavesStably)
{
    struct Case {
        const char* name;
        bool drumPart, recognised;
    };
    const Case cases[] = {
        {"score-512", false, false}, {"score-513", true, false}, {"score-515", true, false},
        {"score-516", true, true},   {"score-522", true, true},  {"score-523", true, true},
        {"score-524", true, true},   {"score-525", true, true},  {"score-527", true, true},
        {"score-528", true, true},   {"score-529", true, true},  {"score-530", true, true},
        {"score-575", true, true},
        {"score-576", true, true},   {"score-580", true, true},  {"score-581", true, true},
        {"score-582", true, true},   {"score-583", true, true},  {"score-optional-block", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScore score;
        ASSERT_TRUE(Open(c.name, &score));
        EXPECT_STREQ(score.GetTitle().GetString(), "Sonate");
        ASSERT_EQ(score.GetPartCount(), 1);
        EXPECT_EQ(score.GetDrumPart() != nullptr, c.drumPart);
        EXPECT_EQ(score.GetParam(CScore::PARAM_RECOGNISED_LAYOUT), c.recognised ? 1 : 0);
        // Every version reads the rehearsal marks in as the sixth style.
        EXPECT_EQ(score.GetTextStyles().GetSize(), 6);
        EXPECT_GE(score.GetDrumPatternList().GetCount(), 1);
        EXPECT_EQ(score.GetFirstOutputLevels()[0], 0xFFFFu);
        // Saved in the current form, it reads back to the same bytes.
        const Bytes saved = Saved(&score);
        EXPECT_EQ(Reloaded(saved), saved);
    }
}

TEST_F(ScoreFileTest, DamagedFilesFailWithTheirMessages)
{
    struct Case {
        const char* name;
        const char* message;  // null: refused without a message
    };
    const Case cases[] = {
        {"score-bad-magic", nullptr},
        {"score-587", "Incorrect file version"},
        {"score-part-listed-twice", "File corrupted"},
        {"score-part-missing", "File corrupted"},
        {"score-zero-length-record", "File corrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clear();
        CScore score;
        EXPECT_FALSE(Open(c.name, &score));
        EXPECT_EQ(score.GetPartCount(), 0);
        if (c.message == nullptr) {
            EXPECT_TRUE(Messages().empty());
        } else {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0], c.message);
        }
    }

    // A file that cannot be read at all is no score file either.
    CScore score;
    CRozReader missing(CString("no-such-score.roz"), nullptr);
    missing.Load();
    EXPECT_FALSE(score.OpenRoz(nullptr, &missing));
}

// Objects of the score by tag.
std::map<DWORD, int> CountByTag(CScore* pScore)
{
    CScoreObjectList objects;
    pScore->CollectObjects(&objects);
    std::map<DWORD, int> counts;
    for (CScoreObject* pObject : objects)
        ++counts[pObject->GetTag()];
    return counts;
}

// Opens the bytes into a new score of the document, as the document opens a file.
bool OpenInto(CQuavermill4Doc* pDocument, const Bytes& bytes)
{
    pDocument->SetScore(new CScore);
    pDocument->CreateTransaction();
    CRozWriter source;
    source.WriteBytes(bytes.data(), int(bytes.size()));
    CRozReader reader(source, pDocument);
    return pDocument->GetScore()->OpenRoz(pDocument, &reader);
}

TEST_F(ScoreFileTest, BuilderScoreWithNotationSavesByteForByte)
{
    // Clef, key and time signature, a two-note chord, a rest and a whole note.
    CScore score;
    ASSERT_TRUE(Open("score-notation", &score));
    const std::map<DWORD, int> counts = CountByTag(&score);
    EXPECT_EQ(counts.at(TAG_NOTE), 3);
    EXPECT_EQ(counts.at(TAG_REST), 1);
    EXPECT_EQ(counts.at(TAG_CLEF), 1);
    EXPECT_EQ(counts.at(TAG_KEY_SIGNATURE), 1);
    EXPECT_EQ(counts.at(TAG_TIME_SIGNATURE), 1);
    EXPECT_EQ(Saved(&score), FixtureBytes("score-notation"));
}

TEST_F(ScoreFileTest, ScoreWithNotationKeepsEveryObjectOnTheWayRound)
{
    // Three parts (the last with two staves) of twelve measures: chords,
    // rests, clefs, key and time changes.
    CQuavermill4Doc source;
    const int notes = BuildYardstickScore(&source, 7, YardstickSize{3, 12});
    const std::map<DWORD, int> built = CountByTag(source.GetScore());
    ASSERT_EQ(built.at(TAG_NOTE), notes);
    ASSERT_GT(built.at(TAG_REST), 0);
    ASSERT_EQ(built.at(TAG_TIME_SIGNATURE), 9);
    ASSERT_EQ(built.at(TAG_KEY_SIGNATURE), 8);
    const Bytes first = Saved(source.GetScore());

    CQuavermill4Doc opened;
    ASSERT_TRUE(OpenInto(&opened, first));
    EXPECT_EQ(CountByTag(opened.GetScore()), built);
    const Bytes second = Saved(opened.GetScore());
    CQuavermill4Doc reopened;
    ASSERT_TRUE(OpenInto(&reopened, second));
    EXPECT_EQ(Saved(reopened.GetScore()), second);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ScoreFileTest, StaffListingTooFewMeasuresTakesTheColumnsMeasures)
{
    // The systems hold a measure for the second staff, whose damaged record
    // lists none: the staff takes them, so that what is saved opens as it was.
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenInto(&document, FixtureBytes("score-staff-listing-no-measures")));
    const CSystemManager* pManager = document.GetScore()->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    const CStaff* pStaff = pManager->GetStaff(1);
    ASSERT_EQ(pStaff->GetMeasureCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pStaff->GetMeasure(i), pManager->GetSystem(i)->GetMeasure(1));
        EXPECT_EQ(pStaff->GetMeasure(i)->GetStaff(), pStaff);
    }
    const Bytes first = Saved(document.GetScore());
    CQuavermill4Doc reopened;
    ASSERT_TRUE(OpenInto(&reopened, first));
    EXPECT_EQ(Saved(reopened.GetScore()), first);
}

TEST_F(ScoreFileTest, PartNamingAStaffManyTimesHoldsItOnce)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenInto(&document, FixtureBytes("score-part-naming-a-staff-again-and-again")));
    const CSystemManager* pManager = document.GetScore()->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    EXPECT_STREQ(pManager->GetStaff(0)->GetName().GetString(), "Flute");
    EXPECT_EQ(pManager->GetStaff(1)->GetMeasureCount(), 2);
    // Saved, the part names each staff once.
    CQuavermill4Doc reopened;
    ASSERT_TRUE(OpenInto(&reopened, Saved(document.GetScore())));
    EXPECT_EQ(Saved(reopened.GetScore()), Saved(document.GetScore()));
}

TEST_F(ScoreFileTest, StaffNamingItsBeamTwiceSavesItOnce)
{
    // Saved twice, the beam would drop on the next open and be lost.
    const auto beams = [](CScore* pScore) { return CountByTag(pScore)[MakeTag("bea-")]; };
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenInto(&document, FixtureBytes("score-beam-listed-twice")));
    EXPECT_EQ(beams(document.GetScore()), 1);
    const Bytes first = Saved(document.GetScore());
    CQuavermill4Doc reopened;
    ASSERT_TRUE(OpenInto(&reopened, first));
    EXPECT_EQ(beams(reopened.GetScore()), 1);
    EXPECT_EQ(Saved(reopened.GetScore()), first);
    CQuavermill4Doc once;
    ASSERT_TRUE(OpenInto(&once, FixtureBytes("score-beam-across-barline")));
    EXPECT_EQ(first, Saved(once.GetScore()));
}

TEST_F(ScoreFileTest, AnOpenedFilesTupletsTakeTheirBeamsAndFitTheirBrackets)
{
    // Four beamed eighths, a quintuplet over the first three only, and a
    // bracket left at a height that fits nothing.
    test::ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    CMeasure* pMeasure = grid.Measure(0, 0);
    std::vector<CStemChunk*> stems;
    for (int i = 0; i < 4; ++i) {
        CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, 1000 + 5000 * i);
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        stems.push_back(pTransaction->InsertStem(pEvent, 0, 5));
        pTransaction->InsertNote(stems.back(), 0x88004);
        pTransaction->End();
    }
    CBeamChunkData* pBeam = CreateBeamUndoable(nullptr, pMeasure->GetStaff());
    for (CStemChunk* pStem : stems)
        pBeam->AddStem(pStem);
    CTupletChunkData* pTuplet = CreateTupletUndoable(nullptr, pMeasure, 999, pMeasure, 11001);
    ASSERT_NE(pTuplet, nullptr);
    ASSERT_TRUE(pTuplet->SetRatio(5, 4, CString("5")));
    for (int end : {0, 1})
        pTuplet->SetBracketPitch(end, 0x08803000);
    CRozWriter writer;
    ASSERT_TRUE(grid.Score()->Write(&writer, false));
    // What the loaded tuplet should be: the same one normalised.
    pTuplet->NormalizeToBeams();
    ASSERT_EQ(pTuplet->GetMembers().size(), 4u);
    ASSERT_NE(pTuplet->GetBracketPitch(0), 0x08803000u);

    CQuavermill4Doc document;
    document.SetScore(new CScore);
    document.CreateTransaction();
    CRozReader reader(writer, &document);
    ASSERT_TRUE(document.GetScore()->OpenRoz(&document, &reader));
    CStaff* pStaff = document.GetScore()->GetPart(0)->GetSystemManager()->GetStaff(0);
    CTupletChunkData* pLoaded = nullptr;
    for (CLongChunkData* pData : pStaff->GetLongChunks()) {
        if (auto* pFound = dynamic_cast<CTupletChunkData*>(pData))
            pLoaded = pFound;
    }
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetMembers().size(), 4u);
    EXPECT_EQ(pLoaded->GetBracketPitch(0), pTuplet->GetBracketPitch(0));
    EXPECT_EQ(pLoaded->GetBracketPitch(1), pTuplet->GetBracketPitch(1));
}

TEST_F(ScoreFileTest, OnlySelectedPartsAreWrittenWhenAsked)
{
    CScore score;
    ASSERT_TRUE(Open("score-586", &score));
    CRozWriter writer;
    ASSERT_TRUE(score.Write(&writer, true));
    // Nothing selected: the 'scor' record lists no part and nothing follows it.
    CRozReader reader(writer, nullptr);
    reader.ReadHeader();
    const RozRecordFrame frame = reader.ReadRecordFrame();
    EXPECT_EQ(frame.tag, MakeTag("scor"));
    EXPECT_EQ(ReadScalar<WORD>(&reader), 0);
    EXPECT_EQ(frame.End(), writer.GetLength());
}

} // namespace
} // namespace qv
