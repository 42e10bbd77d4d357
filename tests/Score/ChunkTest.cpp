// The chunk base: graphic entries and drag handles the layout gives a chunk.
#include "Score/Clef.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Rest.h"
#include "Score/VerticalEvent.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace qv;
using namespace qv::test;

// Each Set or SetChunk call adds the entry's index to the chunk's list, so the link runs both
// ways, and the delete must undo it from both sides while the two pools are still alive.
TEST(ChunkTest, ADestroyedChunkGivesItsEntriesBackAndLeavesNoLinkToItself)
{
    CGraphicEntryPool entries;
    CHandlePool handles;
    auto* pClef = new CClefChunk(5);
    const int first = TakeGraphicEntry(&entries);
    const int second = TakeGraphicEntry(&entries);
    entries[first].Set(pClef, 10, 20, 0, 5, 10);
    entries[second].Set(pClef, 0, 0, 1, 1, 0);
    entries[first].SetChunk(pClef); // the same entry registered twice
    const std::span<const int> drawn = pClef->GetDrawnItems();
    EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.end()), (std::vector<int>{first, second, first}));
    // The corners came in as x 10 and 0, y 20 and 5. Left takes the smaller x and top the larger
    // y, since heights grow upwards here.
    EXPECT_EQ(entries[first].left, 0); // normalised corners
    EXPECT_EQ(entries[first].top, 20);
    EXPECT_EQ(pClef->GetFirstDrawnItem(), &entries[first]);
    const int handle = TakeHandle(&handles);
    handles[handle].Set(10, 0x800400, 2, pClef, 1);
    EXPECT_EQ(pClef->GetHitItems(), std::vector<int>{handle});

    // An index the chunk does not hold changes nothing, not even the entry.
    const int stranger = TakeGraphicEntry(&entries);
    pClef->UnregisterDrawnItem(stranger, true);
    // A pool pointer marks an entry as taken; it turns null once the entry is given back, as the
    // checks after the delete show.
    EXPECT_EQ(entries[stranger].pool, &entries);

    // Read after the stranger is taken, so the difference below counts just what the destructor
    // returns.
    const int freeEntries = entries.GetFreeCount();
    delete pClef;
    // The list holds three indices but two distinct ones. Returning the repeated index twice would
    // offer the same entry to two later takers.
    EXPECT_EQ(entries.GetFreeCount(), freeEntries + 2); // each distinct index once
    EXPECT_EQ(entries[first].chunk, nullptr);
    EXPECT_EQ(entries[first].pool, nullptr);
    EXPECT_EQ(handles[handle].chunk, nullptr);
    EXPECT_EQ(handles.GetFreeCount(), CHandlePool::kGrowth);
}

TEST(ChunkTest, AnEventIsPlacedAroundItsVoices)
{
    // The pools outlive the chunks, as the score's do.
    CGraphicEntryPool pool;
    // Locals are destroyed in reverse order, so declaring the grid after the pool lets its chunks
    // return their entries to a pool that still exists.
    ScoreGrid grid(1, 1, 3200);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, 16384);
    std::vector<int> indices;
    pEvent->Place(&pool, 1000, 100, &indices, 0);
    ASSERT_EQ(indices.size(), 1u);
    const ChunkGraphicEntry& entry = pool[indices[0]];
    // Position 16384 is half of a measure's 32768 units, so half the width of 3200, 1600, is added
    // to the measure's x of 1000.
    EXPECT_EQ(entry.anchor, 1000 + 1600);
    EXPECT_EQ(entry.Width(), 112); // 9/8 of the staff space
    EXPECT_EQ(entry.chunk, pEvent);

    indices.clear();
    pEvent->SetGraceKind(1);
    pEvent->Place(&pool, 1000, 100, &indices, 0);
    // A grace event gets half the normal width, 112 / 2 = 56. The event's own entry is the last
    // one added, hence back().
    EXPECT_EQ(pool[indices.back()].Width(), 56);

    // A hidden voice is placed only while hidden symbols are shown.
    auto* pRest = new CRestChunk(grid.NewId(), 4, 0);
    pRest->SetVoice(0);
    ASSERT_TRUE(pRest->SetVerticalEvent(pEvent));
    pRest->SetHidden(true);
    indices.clear();
    pEvent->Place(&pool, 1000, 100, &indices, 0);
    EXPECT_EQ(indices.size(), 1u);
    // This switch is global. It is turned off right after Place and before the ASSERT, which would
    // leave the test at once and keep hidden symbols shown for later tests.
    SetHiddenSymbolsShown(true);
    indices.clear();
    pEvent->Place(&pool, 1000, 100, &indices, 0);
    SetHiddenSymbolsShown(false);
    ASSERT_EQ(indices.size(), 2u);
    EXPECT_EQ(pool[indices[0]].chunk, pRest);
    // The event's entry contains its rest's.
    EXPECT_LE(pool[indices[1]].bottom, pool[indices[0]].bottom);
    EXPECT_GE(pool[indices[1]].top, pool[indices[0]].top);
}

namespace {

// Records how the layout asks it to draw.
class CRecordingChunk : public CChunk {
public:
    CRecordingChunk()
        : CChunk(MakeTag("Trec"), 1)
    {
    }
    void Draw(CDrawContext*, ChunkGraphicEntry* pEntry, int nFlags, int) override { m_draws.push_back({pEntry, nFlags}); }
    int GetToolId(CDrawnItem*) override { return 0; }
    std::vector<std::pair<ChunkGraphicEntry*, int>> m_draws;
};

} // namespace

// One chunk gets two entries owned by different staff lines, so a single call can show which flags
// come from the chunk's state and which from the entry's line.
TEST(ChunkTest, EntriesAreDrawnWithTheChunksStateAndTheActiveLine)
{
    CGraphicEntryPool pool;
    CStaffLine first;
    CStaffLine second;
    CRecordingChunk chunk;
    const int a = TakeGraphicEntry(&pool);
    const int b = TakeGraphicEntry(&pool);
    pool[a].Set(&chunk, 0, 0, 1, 1, 0);
    pool[a].owner = &first;
    pool[b].Set(&chunk, 0, 0, 1, 1, 0);
    pool[b].owner = &second;
    chunk.SetHidden(true);
    chunk.SetPendingSelected();
    CDrawContext context(nullptr);

    chunk.DrawItems(&context, &second, 0x100, 0);
    ASSERT_EQ(chunk.m_draws.size(), 2u);
    EXPECT_EQ(chunk.m_draws[0].second, 0x100 | DRAW_SELECTED | DRAW_HIDDEN);
    // Entry b belongs to the line passed as active, so it alone gains DRAW_ACTIVE; the hidden and
    // selected bits go to both entries.
    EXPECT_EQ(chunk.m_draws[1].second, 0x100 | DRAW_SELECTED | DRAW_HIDDEN | DRAW_ACTIVE);
    chunk.m_draws.clear();
    chunk.DrawItems(&context, nullptr, 0, 0);
    // Without an active line, entry a counts as active too. The mask leaves out the state bits,
    // which are still set.
    EXPECT_EQ(chunk.m_draws[0].second & DRAW_ACTIVE, DRAW_ACTIVE);
    chunk.m_draws.clear();
    // Here the first argument filters: entry b lies on the other line and is skipped.
    chunk.DrawItemsOnLine(&first, &context, &first, DRAW_ACTIVE, 0);
    ASSERT_EQ(chunk.m_draws.size(), 1u);
    EXPECT_EQ(chunk.m_draws[0].first, &pool[a]);
}
