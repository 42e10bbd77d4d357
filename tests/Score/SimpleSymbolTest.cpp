// Breath marks: their record, deletion and undo, the drawn item they place
// and the palette modes that reach them.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Breath.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Runs breath marks through a real transaction and through a loaded fixture, comparing exact
// positions, heights and bytes. The two grid tests get their mark from this helper, which wraps
// the insertion in its own Begin and End so that it forms a separate undo step. Later edits open
// their own steps in the same way, and a single Undo then takes back just the latest one. The
// record test skips the helper and works on objects read from the fixture.
CSimpleMeasureChunk* Insert(ScoreGrid& grid, CMeasure* pMeasure, DWORD nTag, int x)
{
    grid.Transaction()->Begin(IDS_UNDO_INSERT_BREATH);
    CSimpleMeasureChunk* pChunk = grid.Transaction()->InsertSimpleMeasureChunk(pMeasure, nTag, 0, x);
    grid.Transaction()->End();
    return pChunk;
}

} // namespace

using SimpleSymbolRecordsTest = LoadedRecordsTest;

TEST_F(SimpleSymbolRecordsTest, BreathMarksKeepTheirSubtypeAndWorkOutTheirWidth)
{
    Load("breath-marks");
    auto* pMeasure = Find<CMeasure>(1);
    ASSERT_NE(pMeasure, nullptr);
    // The object list can hold null slots, hence the check. AfterLoad runs before the
    // expectations, so they see the state after loading has finished.
    for (CScoreObject* pObject : m_objects) {
        if (pObject != nullptr)
            pObject->AfterLoad();
    }
    auto* pHidden = Find<CBreathChunk>(3);
    ASSERT_NE(pHidden, nullptr);
    EXPECT_EQ(pHidden->GetSubtype(), 0x1234);
    EXPECT_TRUE(pHidden->IsHidden());
    EXPECT_EQ(pHidden->GetPitchPos(), 0x087FFC00);
    EXPECT_EQ(pHidden->GetWidthFactor(), 1);
    EXPECT_TRUE(pHidden->IsSimpleSymbol());
    EXPECT_EQ(pMeasure->GetChunks().front(), pHidden);

    // Writing after AfterLoad shows that whatever it works out leaves the saved bytes unchanged.
    CRozWriter writer;
    WriteRecordTree(pMeasure, &writer, false);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("breath-marks"));
}

TEST(SimpleSymbolTest, DeletingAndUndoingRestoresThePlaceAndHeight)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CSimpleMeasureChunk* pBreath = Insert(grid, pMeasure, TAG_BREATH, 7000);
    ASSERT_NE(pBreath, nullptr);
    const DWORD id = pBreath->GetId();
    grid.Transaction()->Begin(IDS_UNDO_INSERT_BREATH);
    // A height set in its own step makes the test stricter: undoing the deletion must bring back
    // this value, not the one the mark was inserted with.
    pBreath->SetPitchPosUndoable(grid.Transaction(), 0x08801000);
    grid.Transaction()->End();

    grid.Transaction()->Begin(IDS_UNDO_INSERT_BREATH);
    EXPECT_TRUE(pBreath->DeleteUndoable(grid.Transaction()));
    grid.Transaction()->End();
    EXPECT_TRUE(pMeasure->GetChunks().empty());
    ASSERT_TRUE(grid.History().Undo());
    // Looked up again by id, because undo need not give back the object pBreath pointed to.
    auto* pBack = dynamic_cast<CBreathChunk*>(pMeasure->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPosition(), 7000);
    EXPECT_EQ(pBack->GetPitchPos(), 0x08801000);
    ASSERT_TRUE(grid.History().Redo());
    EXPECT_TRUE(pMeasure->GetChunks().empty());
}

TEST(SimpleSymbolTest, TheBreathMarksItemIsOneStaffSpaceWideAndOneStepEachWay)
{
    CGraphicEntryPool pool; // outlives the chunk, which gives its entries back
    ScoreGrid grid(1, 1, 32768);
    CSimpleMeasureChunk* pBreath = Insert(grid, grid.Measure(0, 0), TAG_BREATH, 16384);
    std::vector<int> items;
    pBreath->Place(&pool, 1000, 600, &items, 0);
    ASSERT_EQ(items.size(), 1U);
    // Place hands out indices into the pool, not entries.
    const ChunkGraphicEntry& entry = pool[items[0]];
    EXPECT_EQ(entry.anchor, 1000 + 16384);
    // With a staff space of 600 the item runs from half a space left of the anchor to a full space
    // right: 17084 to 17984 around 17384.
    EXPECT_EQ(entry.left, 1000 + 16384 - 300);
    EXPECT_EQ(entry.right, 1000 + 16384 + 600);
    // Heights grow upwards, so bottom is the smaller number.
    EXPECT_EQ(entry.bottom, int(CBreathChunk::kDefaultPitchPos) - 256);
    EXPECT_EQ(entry.top, int(CBreathChunk::kDefaultPitchPos) + 256);

    // The palette reaches it with its own tool or in the select mode, never
    // through the properties mode alone.
    EXPECT_TRUE(pBreath->MatchesFilter(nullptr, 0x40, CBreathChunk::kToolId, 0));
    EXPECT_TRUE(pBreath->MatchesFilter(nullptr, 0x100, ID_TOOL_NOTE_QUARTER, 0));
    EXPECT_FALSE(pBreath->MatchesFilter(nullptr, 0x100000, 0, 0));
    // Same mode bit as the first match, so here the tool alone decides.
    EXPECT_FALSE(pBreath->MatchesFilter(nullptr, 0x40, ID_TOOL_NOTE_QUARTER, 0));
}
