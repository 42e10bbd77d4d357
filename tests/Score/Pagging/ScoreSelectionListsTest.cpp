// The selection's own lists: what is added stays as often as it was added,
// and clearing one list leaves the others.
#include "Score/ScoreGrid.h"

#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/ScoreSelection.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ScoreSelectionListsTest, AddedTwiceIsKeptTwiceAndClearingTheDrawnItemsKeepsTheRest)
{
    test::ScoreGrid grid(1, 2);
    ChunkGraphicEntry entry;
    CMeasure* pMeasure = grid.Measure(0, 1);
    CScoreSelection selection;
    EXPECT_EQ(selection.GetState(), 0);
    EXPECT_EQ(selection.GetRect(), nullptr);
    EXPECT_TRUE(selection.IsEmpty());

    selection.AddDrawnItem(&entry);
    selection.AddDrawnItem(&entry);
    selection.AddMeasure(pMeasure);
    // The lists do not look at what they hold.
    CChunk* pChunk = nullptr;
    selection.AddObject(pChunk);
    selection.AddObject(pChunk);
    EXPECT_EQ(selection.GetItems().size(), 2u);
    EXPECT_EQ(selection.GetChunks().size(), 2u);

    selection.ClearDrawnItems();
    EXPECT_TRUE(selection.GetItems().empty());
    EXPECT_EQ(selection.GetChunks().size(), 2u);
    EXPECT_EQ(selection.GetMeasures().size(), 1u);
    EXPECT_FALSE(selection.IsEmpty());

    selection.ClearObjects();
    EXPECT_TRUE(selection.GetChunks().empty());
    EXPECT_EQ(selection.GetMeasures().size(), 1u);
}

} // namespace
} // namespace qv
