// The records of measures and their chunks, read from fixtures the
// independent builder wrote from the record tables.
#include "LoadedRecords.h"
#include "Ids/ToolIds.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Rest.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Stem.h"
#include "Score/TempoMark.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

using ChunkRecordsTest = LoadedRecordsTest;

TEST_F(ChunkRecordsTest, MeasureWithItsChunksSavesAgainByteForByte)
{
    Load("measure-chunks", 0, true);
    auto* pMeasure = Find<CMeasure>(100);
    ASSERT_NE(pMeasure, nullptr);
    // Chunks in x order; each knows its measure, the rests their events and slots.
    ASSERT_EQ(pMeasure->GetChunks().size(), 4u);
    EXPECT_EQ(pMeasure->GetChunks()[0]->GetId(), 101u);
    EXPECT_EQ(pMeasure->GetChunks()[3]->GetId(), 105u);
    EXPECT_EQ(pMeasure->GetStaffSpace(), 700);
    EXPECT_EQ(pMeasure->GetRecogPage(), 3);
    EXPECT_EQ(pMeasure->GetRecogRect()[1], 20); // stored left, right, top, bottom
    EXPECT_EQ(pMeasure->GetRecogRect()[2], 30);
    auto* pClef = Find<CClefChunk>(101);
    EXPECT_EQ(pClef->GetType(), CClefChunk::TYPE_TABLATURE);
    EXPECT_EQ(pClef->GetTabStringPitches(), (std::vector<int>{40, 45, 50}));
    auto* pEvent = Find<CVerticalEventChunk>(104);
    EXPECT_EQ(pEvent->GetGraceKind(), 2);
    EXPECT_EQ(pEvent->GetVoiceChunk(1)->GetId(), 106u);
    EXPECT_EQ(pEvent->GetVoiceChunk(3)->GetId(), 107u);
    EXPECT_EQ(Find<CVerticalEventChunk>(102)->GetLyrics().size(), 3u);
    EXPECT_TRUE(Find<CVerticalEventChunk>(102)->GetLyrics()[1].IsEmpty);
    auto* pRest = Find<CRestChunk>(103);
    EXPECT_EQ(pRest->GetVerticalEvent()->GetId(), 102u);
    EXPECT_EQ(pRest->GetPermanentVoice(), -1); // a stored 0xFF
    EXPECT_EQ(pRest->GetFermata(), -1);
    EXPECT_EQ(pRest->GetParam(CDurationChunk::PARAM_FERMATA_VALUE), -123); // 0x85 sign-extended
    EXPECT_TRUE(pRest->IsHidden());
    EXPECT_EQ(Find<CTempoMarkChunk>(105)->GetPitchPos(), 0x20800A00);

    CRozWriter writer;
    writer.WriteHeader();
    WriteRecordTree(pMeasure, &writer, false);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("measure-chunks"));
}

TEST_F(ChunkRecordsTest, ARestsBasePitchKeepsOnlyItsPositionAndStaff)
{
    // Found by fuzzing: the stray bits of a damaged word overflowed the
    // rest's extents (the word times 256).
    Load("rest-base-pitch-stray-bits", ROZ_CURRENT_VERSION, true);
    struct Case {
        DWORD nId;
        DWORD nBasePitch;
    };
    for (const Case& c : {Case{102, 0x88006}, Case{103, 0x2FFFFF}, Case{104, 0x20800A}}) {
        const auto* pRest = Find<CRestChunk>(c.nId);
        ASSERT_NE(pRest, nullptr) << c.nId;
        EXPECT_EQ(pRest->GetBasePitch(), c.nBasePitch) << c.nId;
        // A quarter rest's top stands three steps above its base.
        EXPECT_EQ(pRest->GetTopExtent(false), int(c.nBasePitch + 3) * 256) << c.nId;
    }
}

TEST_F(ChunkRecordsTest, AStemLongerThanAnyNoteCanReachIsReadAsTheLongest)
{
    // Found by fuzzing: a damaged stem height made the chord's top extent
    // the largest int, and placing the chord overflowed it.
    Load("chord-stem-height-beyond-the-staves", ROZ_CURRENT_VERSION, true);
    constexpr int kLongest = 0x2FFFFF00; // every position a note can stand at, times 256
    struct Case {
        DWORD nId;
        int nHeight;
    };
    for (const Case& c : {Case{102, kLongest}, Case{104, -kLongest}, Case{106, kLongest}, Case{108, 1792}}) {
        const auto* pChord = Find<CStemChunk>(c.nId);
        ASSERT_NE(pChord, nullptr) << c.nId;
        EXPECT_EQ(pChord->GetStoredStemHeight(), c.nHeight) << c.nId;
        // The note stands at 0x88004: the stem's far end is that much away.
        if (c.nHeight > 0)
            EXPECT_EQ(pChord->GetTopExtent(false), 0x88004 * 256 + c.nHeight) << c.nId;
        else
            EXPECT_EQ(pChord->GetBottomExtent(false), 0x88004 * 256 + c.nHeight) << c.nId;
    }
}

TEST_F(ChunkRecordsTest, OlderMeasureRecordsKeepTheDefaultsOfFieldsTheyLack)
{
    struct Case {
        const char* fixture;
        WORD version;
        int lyricsPos, lowestLine, lines;
        DWORD hiddenLines;
    };
    const Case cases[] = {
        {"meas-517", 517, CMeasure::kDefaultLyricsPos, 0x8000, 5, 0},
        {"meas-575", 575, 0x087FF000, 0x8000, 5, 0},
        {"meas-579", 579, 0x087FF000, 0x7FFE, 4, 0},
        {"meas-586", 586, 0x087FF000, 0x7FFE, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Load(c.fixture, c.version);
        auto* pMeasure = Find<CMeasure>(7);
        ASSERT_NE(pMeasure, nullptr);
        EXPECT_EQ(pMeasure->GetSpaceAbove(), 1000);
        EXPECT_EQ(pMeasure->GetStaffSpace(), 555);
        EXPECT_EQ(pMeasure->GetLyricsPos(), c.lyricsPos);
        EXPECT_EQ(pMeasure->GetLowestLinePos(), c.lowestLine);
        EXPECT_EQ(pMeasure->GetLineCount(), c.lines);
        EXPECT_EQ(pMeasure->GetHiddenLines(), c.hiddenLines);
        // Page index -1: the two flag bytes follow at once.
        EXPECT_EQ(pMeasure->GetRecogPage(), -1);
        EXPECT_FALSE(pMeasure->IsVisible());
        EXPECT_TRUE(pMeasure->GetRepeatLast());
        EXPECT_TRUE(pMeasure->GetChunks().empty());
        DeleteRecordTrees(&m_objects);
    }
    // The current version writes every field: the 586 record comes back whole.
    Load("meas-586");
    EXPECT_EQ(WriteRoots(), FixtureBytes("meas-586"));
}

TEST_F(ChunkRecordsTest, EventsWithoutVoicesAreDropped)
{
    Load("vert-without-voices");
    auto* pMeasure = Find<CMeasure>(1);
    ASSERT_NE(pMeasure, nullptr);
    // The event without voice ids and the one whose voice has no record are gone.
    ASSERT_EQ(pMeasure->GetChunks().size(), 1u);
    EXPECT_EQ(pMeasure->GetChunks()[0]->GetId(), 4u);
    EXPECT_EQ(Alive(), 3);
}

TEST_F(ChunkRecordsTest, DamagedLinksGiveEveryChunkOneOwnerAtMost)
{
    Load("damaged-links");
    auto* pFirst = Find<CMeasure>(1);
    auto* pSecond = Find<CMeasure>(2);
    // Ids listed twice give one entry; a clef that names another measure,
    // and the ids 0 and 77, bind nothing.
    ASSERT_EQ(pFirst->GetChunks().size(), 2u);
    EXPECT_EQ(pFirst->GetChunks()[0]->GetId(), 10u);
    EXPECT_EQ(pFirst->GetChunks()[1]->GetId(), 12u);
    EXPECT_TRUE(pSecond->GetChunks().empty());
    EXPECT_EQ(Find<CClefChunk>(11)->GetMeasure(), nullptr);
    // The rest named in two slots stands in the first; the second event,
    // which names it too, has no voice and is dropped.
    auto* pEvent = Find<CVerticalEventChunk>(12);
    EXPECT_EQ(pEvent->CountVoiceChunks(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(0)->GetId(), 13u);
    EXPECT_EQ(Find<CVerticalEventChunk>(14), nullptr);
}

TEST_F(ChunkRecordsTest, PositionedSymbolsOfVersion581)
{
    Load("temk-581", 581);
    auto* pMark = Find<CTempoMarkChunk>(3);
    ASSERT_NE(pMark, nullptr);
    // No hidden byte before 582 (the trailing byte of the mark's own body
    // counts); the own-staff bits are added to a bare position.
    EXPECT_EQ(pMark->GetPitchPos(), 0x08800C00);
    EXPECT_TRUE(pMark->IsHidden());
    EXPECT_FALSE(pMark->IsShown());
    // Written again it stores the hidden byte of the current version.
    CRozWriter writer;
    pMark->Write(&writer, false);
    EXPECT_EQ(writer.GetLength(), int(FixtureBytes("temk-581").size()) + 1);
}

TEST_F(ChunkRecordsTest, TupletsWithAZeroNumberAreRefusedAsDamaged)
{
    Load("tuplets");
    EXPECT_EQ(Alive(), 1);
    auto* pTuplet = Find<CTupletChunkData>(1);
    ASSERT_NE(pTuplet, nullptr);
    EXPECT_EQ(pTuplet->GetActualNotes(), 5);
    EXPECT_EQ(pTuplet->GetNormalNotes(), 4);
    EXPECT_FALSE(pTuplet->SetRatio(0, 2, CString("0")));
    EXPECT_EQ(pTuplet->GetActualNotes(), 5);
}

TEST(MeasureRecordTest, StaffSpaceBeyondItsFieldIsStoredAsTheLargestValue)
{
    for (int space : {70000, -5}) {
        CMeasure measure(1);
        measure.SetParam(CMeasure::PARAM_STAFF_SPACE, space);
        CRozWriter writer;
        measure.Write(&writer, false);
        CRozReader reader(writer, nullptr);
        reader.ReadRecordFrame();
        CMeasure copy(1);
        copy.Read(&reader);
        EXPECT_EQ(copy.GetStaffSpace(), std::clamp(space, 0, 0xFFFF));
    }
}

TEST(MeasureRecordTest, SelectionCarriesTheOwnStartClefAndOnlySelectedVoices)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    auto* pClef = new CClefChunk(grid.NewId());
    pClef->SetMeasure(pMeasure);
    pMeasure->SetStartClefAndRefresh(nullptr);
    auto* pEvent = grid.InsertEvent(pMeasure, 1000);
    auto* pKept = new CRestChunk(grid.NewId(), 4, 0);
    auto* pLeft = new CRestChunk(grid.NewId(), 4, 0);
    pKept->SetVoice(0);
    pLeft->SetVoice(1);
    ASSERT_TRUE(pKept->SetVerticalEvent(pEvent));
    ASSERT_TRUE(pLeft->SetVerticalEvent(pEvent));
    pEvent->SetSelected(false);
    pEvent->SetSelected(true);
    pLeft->SetSelected(false);

    CRozWriter writer;
    pMeasure->Write(&writer, true);
    CRozReader reader(writer, nullptr);
    CScoreObjectList objects;
    ASSERT_TRUE(CreateScoreObjects(&objects, &reader));
    // Measure, start clef (unselected), event, the selected rest.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[1]->GetId(), pClef->GetId());
    EXPECT_TRUE(objects[0]->IsLinkId(2, pClef->GetId()));
    EXPECT_TRUE(objects[2]->IsLinkId(2, pKept->GetId()));
    EXPECT_FALSE(objects[2]->IsLinkId(2, pLeft->GetId()));
    EXPECT_EQ(objects[3]->GetId(), pKept->GetId());
    DeleteScoreObjects(&objects);
}

TEST_F(ChunkRecordsTest, AMeasureWritesItsOwnKeySignatureAfterItsChunks)
{
    Load("measure-key-signature");
    auto* pKey = Find<CKeySignatureChunk>(9);
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(Find<CMeasure>(1)->GetKeySignature(), pKey);
    EXPECT_EQ(pKey->GetOwner(), Find<CMeasure>(1));
    EXPECT_EQ(pKey->GetFifths(), -3);
    EXPECT_TRUE(pKey->GetShowCourtesy());
    EXPECT_EQ(pKey->GetToolId(nullptr), ID_TOOL_KEY_3_FLATS);
    EXPECT_EQ(WriteRoots(), FixtureBytes("measure-key-signature"));
}
