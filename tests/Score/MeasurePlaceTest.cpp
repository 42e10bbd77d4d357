// What a measure places on its staff line: the start clef and key, the
// courtesy signatures at a line end and the entries of its barlines.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Barline.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Stem.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class MeasurePlaceTest : public ::testing::Test {
protected:
    MeasurePlaceTest()
        : m_grid(1, 3)
    {
    }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    // The kinds placed and the flags of their entries.
    std::vector<std::pair<DWORD, int>> Placed(CMeasure* pMeasure, int nStartFlags, bool bAtLineEnd)
    {
        std::vector<int> items;
        pMeasure->Place(&m_pool, 1000, 600, &items, nullptr, nStartFlags, bAtLineEnd, m_offsets);
        std::vector<std::pair<DWORD, int>> placed;
        for (int index : items)
            placed.emplace_back(m_pool[index].chunk->GetTag(), m_pool[index].entryFlags);
        return placed;
    }

    CGraphicEntryPool m_pool; // outlives the chunks, which give their entries back
    CMeasure::ColumnOffsets m_offsets;
    ScoreGrid m_grid;
};

using Placements = std::vector<std::pair<DWORD, int>>;

} // namespace

TEST_F(MeasurePlaceTest, ACarriedOverClefIsPlacedOnlyAtALineStart)
{
    m_grid.InsertClef(M(0), 0, CClefChunk::TYPE_BASS);
    EXPECT_EQ(Placed(M(0), 1, false), (Placements{{TAG_CLEF, 1}}));
    EXPECT_EQ(Placed(M(1), 1, false), (Placements{{TAG_CLEF, 1 | 0x80}}));
    EXPECT_EQ(M(1)->GetDrawnX(), 1000);
    EXPECT_TRUE(Placed(M(1), 0, false).empty());
    // Showing only a measure's own clefs leaves the carried one out.
    m_grid.Score()->GetDocumentProperties()->SetLocalInt(PROP_SHOW_OWN_CLEFS_ONLY, 1);
    EXPECT_TRUE(Placed(M(1), 1, false).empty());
    EXPECT_EQ(Placed(M(0), 1, false).size(), 1U);
}

TEST_F(MeasurePlaceTest, AnOwnKeyIsPlacedMidLineAndCourtesiesOnlyForChanges)
{
    m_grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(1)->SetKeySignatureUndoable(m_grid.Transaction(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    m_grid.InsertClef(M(0), 0, CClefChunk::TYPE_TREBLE);
    CTimeSignatureChunk* pTime = m_grid.Transaction()->InsertTimeSignature(m_grid.System(0), m_grid.NewId());
    m_grid.Transaction()->End();
    ASSERT_NE(pTime, nullptr);
    // The time signature starts in the first column only.
    EXPECT_EQ(Placed(M(0), 0, false), (Placements{{TAG_TIME_SIGNATURE, 0}, {TAG_CLEF, 0}}));
    EXPECT_EQ(Placed(M(1), 0, false).front().first, TAG_KEY_SIGNATURE);
    EXPECT_TRUE(Placed(M(2), 0, false).empty()); // carries the key on
    // At the end of a line: the key that changes next is announced, the
    // time signature that goes on is not.
    const Placements end = Placed(M(0), 0, true);
    ASSERT_EQ(end.size(), 3U);
    EXPECT_EQ(end.back().first, TAG_KEY_SIGNATURE);
    EXPECT_EQ(Placed(M(1), 0, true).size(), 1U);
}

TEST_F(MeasurePlaceTest, ARepeatStartAtALineStartGetsASecondEntry)
{
    // The barline between the first two columns.
    auto* pBarline = new CBarlineChunk(m_grid.NewId(), m_grid.Score()->GetPart(0),
                                       CBarlineChunk::TYPE_DOUBLE_REPEAT_START);
    pBarline->SetSystem(m_grid.System(0), CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
    pBarline->SetSystem(m_grid.System(1), CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
    ASSERT_EQ(m_grid.System(1)->GetLeftBarline(), pBarline);
    m_offsets.repeatCopy = 2000;
    m_offsets.leftBarlineExtent = 300;
    std::vector<int> items;
    M(1)->PlaceBarline(&m_pool, true, 5000, 600, nullptr, &items, false, true, false, m_offsets);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(m_pool[items[0]].entryFlags, ENTRY_BARLINE | ENTRY_FIRST_COLUMN);
    EXPECT_EQ(m_pool[items[0]].left, 5000);
    EXPECT_EQ(m_pool[items[0]].right, 5900);
    EXPECT_EQ(m_pool[items[1]].entryFlags, ENTRY_REPEAT_START_COPY | ENTRY_BARLINE);
    EXPECT_EQ(m_pool[items[1]].anchor, 7000);
    EXPECT_EQ(m_pool[items[1]].left, 6400);
    EXPECT_EQ(m_pool[items[1]].top, 0x08800900);
    // In the middle of a line one entry from x - s to x + s.
    items.clear();
    M(0)->PlaceBarline(&m_pool, false, 5000, 600, nullptr, &items, false, false, true, m_offsets);
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(m_pool[items[0]].left, 4400);
    EXPECT_EQ(m_pool[items[0]].right, 5600);
    EXPECT_EQ(m_pool[items[0]].entryFlags, ENTRY_BARLINE | ENTRY_LAST_COLUMN);
}

namespace {

void SetHeadRect(CNoteChunk* pNote, int nLeft, int nTop)
{
    CSubRecord rect;
    rect.left = nLeft;
    rect.top = nTop;
    rect.right = nLeft + 10;
    rect.bottom = nTop + 10;
    rect.marker = 0;
    pNote->SetRecogRect(rect);
}

RecognizedMark MarkAt(int x, int y)
{
    RecognizedMark mark;
    mark.x1 = mark.x2 = x;
    mark.y1 = mark.y2 = y;
    return mark;
}

} // namespace

// A recognised mark goes to the head it matches best; two marks that both
// land on one head share the chord's heads by the smaller summed distance.
TEST_F(MeasurePlaceTest, TheNearestNoteOfARecognisedMark)
{
    CTransaction* pTransaction = m_grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(M(1), 8000);
    CStemChunk* pChord = pTransaction->InsertStem(pEvent, 0, 4);
    CNoteChunk* pUpper = pTransaction->InsertNote(pChord, 0x88006);
    CNoteChunk* pLower = pTransaction->InsertNote(pChord, 0x88004);
    pTransaction->End();
    SetHeadRect(pUpper, 100, 100);
    SetHeadRect(pLower, 100, 110);

    const RecognizedMark mark = MarkAt(105, 108);
    const std::vector<RecognizedMark> rivals{MarkAt(105, 104)};
    int distance = 0;
    EXPECT_EQ(M(1)->FindNearestNote(mark, 0, false, &distance, nullptr), pUpper);
    EXPECT_EQ(distance, 9);
    // Searched from the measure before, through its neighbours.
    EXPECT_EQ(M(0)->FindNearestNote(mark, 0, true, &distance, nullptr), pUpper);
    EXPECT_EQ(M(0)->FindNearestNote(mark, 0, false, &distance, nullptr), nullptr);
    EXPECT_EQ(distance, 0x7FFFFFFF);
    // The rival sits closer to the upper head: this mark takes the lower.
    EXPECT_EQ(M(1)->FindNearestNote(mark, 0, false, &distance, &rivals), pLower);
    EXPECT_EQ(distance, 196);
}
