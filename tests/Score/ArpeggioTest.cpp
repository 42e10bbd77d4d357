// Arpeggios: the record and its chain links, the notes an arpeggio
// spreads, a chain that is selected, moved, dragged, deleted and restored
// as one, and the drawing by the chain's lowest arpeggio.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Pagging/StaffDesk.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Arpeggio.h"
#include "Score/Note.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kArpeggioStep = IDS_UNDO_INSERT_ARPEGGIO;

std::vector<DWORD> ArpeggioNoteIds(const std::vector<CNoteChunk*>& notes)
{
    std::vector<DWORD> ids;
    for (const CNoteChunk* pNote : notes)
        ids.push_back(pNote->GetId());
    return ids;
}

// A chord at the same x on each of three staves, an arpeggio on each event,
// chained top to bottom.
class ArpeggioChainTest : public ::testing::Test {
protected:
    ArpeggioChainTest()
        : m_grid(3, 1)
    {
        CTransaction* pTransaction = m_grid.Transaction();
        for (int staff = 0; staff < 3; ++staff) {
            m_events[staff] = m_grid.InsertEvent(m_grid.Measure(staff, 0), 8000);
            pTransaction->Begin(kArpeggioStep);
            CStemChunk* pStem = pTransaction->InsertStem(m_events[staff], 0, 4);
            pTransaction->InsertNote(pStem, 0x88004);
            m_arpeggios[staff] = pTransaction->InsertArpeggio(m_events[staff], staff == 0 ? ARPEGGIO_ARROW : 0);
            if (m_arpeggios[staff] != nullptr) {
                m_arpeggios[staff]->ChangePitchesUndoable(pTransaction, 32776 + staff, 32766 - staff);
                if (staff > 0)
                    m_arpeggios[staff - 1]->ConnectUndoable(pTransaction, m_arpeggios[staff]);
            }
            pTransaction->End();
        }
    }
    CTransaction* T() { return m_grid.Transaction(); }

    // Before the grid: the chunks give their handles back when destroyed.
    CHandlePool m_handles;
    ScoreGrid m_grid;
    CVerticalEventChunk* m_events[3] = {};
    CArpeggioChunk* m_arpeggios[3] = {};
};

} // namespace

using ArpeggioRecordsTest = LoadedRecordsTest;

TEST_F(ArpeggioRecordsTest, TheChainIsLinkedBothWaysAndSpreadsItsNotes)
{
    Load("arpeggio-chain");
    auto* pTop = Find<CArpeggioChunk>(13);
    auto* pMiddle = Find<CArpeggioChunk>(23);
    auto* pBottom = Find<CArpeggioChunk>(33);
    ASSERT_NE(pTop, nullptr);
    ASSERT_NE(pMiddle, nullptr);
    ASSERT_NE(pBottom, nullptr);
    EXPECT_EQ(pTop->GetLower(), pMiddle);
    EXPECT_EQ(pMiddle->GetUpper(), pTop);
    EXPECT_EQ(pMiddle->GetLower(), pBottom);
    EXPECT_EQ(pBottom->GetTopmost(), pTop);
    EXPECT_EQ(pTop->GetLowest(), pBottom);
    EXPECT_EQ(pTop->GetKind(), ARPEGGIO_ARROW);
    EXPECT_EQ(pTop->GetPlaybackSpread(), 64);
    EXPECT_EQ(Find<CVerticalEventChunk>(10)->GetArpeggio(), pTop);

    // The upper arpeggio spreads its note below its range, for a lower one
    // continues the chain; the lowest leaves out a note below its own.
    EXPECT_EQ(ArpeggioNoteIds(pTop->GetCoveredNotes()), std::vector<DWORD>{12});
    EXPECT_TRUE(pBottom->GetCoveredNotes().empty());

    // An upper id the file lacks leaves the arpeggio by itself.
    auto* pLone = Find<CArpeggioChunk>(43);
    ASSERT_NE(pLone, nullptr);
    EXPECT_EQ(pLone->GetUpper(), nullptr);
    EXPECT_EQ(pLone->GetTopmost(), pLone);

    const Bytes written = WriteRoots();
    const Bytes expected = FixtureBytes("arpeggio-chain");
    // The lone arpeggio's missing upper link is not written back.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_NE(written, expected);
    Bytes patched = expected;
    // The body ends with upper id, lower id, kind, top, bottom and spread.
    const size_t upperField = patched.size() - (4 + 4 + 1 + 4 + 4 + 1);
    std::fill(patched.begin() + std::ptrdiff_t(upperField), patched.begin() + std::ptrdiff_t(upperField + 4), 0);
    EXPECT_EQ(written, patched);
}

TEST_F(ArpeggioRecordsTest, ADamagedChainBecomesAListWithATopAndABottom)
{
    // Two arpeggios that name each other above and below; a third naming an
    // event that holds another arpeggio.
    Load("arpeggio-ring");
    auto* pFirst = Find<CArpeggioChunk>(13);
    auto* pSecond = Find<CArpeggioChunk>(23);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->GetUpper() == nullptr, pSecond->GetLower() == nullptr);
    EXPECT_EQ((pFirst->GetUpper() != nullptr) + (pFirst->GetLower() != nullptr), 1);
    EXPECT_EQ(pFirst->GetTopmost()->GetUpper(), nullptr);
    EXPECT_EQ(pFirst->GetLowest()->GetLower(), nullptr);
    EXPECT_EQ(Find<CArpeggioChunk>(33), nullptr) << "an event holds one arpeggio";
    EXPECT_EQ(Find<CVerticalEventChunk>(10)->GetArpeggio(), pFirst);
}

TEST_F(ArpeggioChainTest, DeletingAnyArpeggioDeletesTheChainAndUndoRestoresIt)
{
    for (CArpeggioChunk* pArpeggio : m_arpeggios)
        ASSERT_NE(pArpeggio, nullptr);
    T()->Begin(kArpeggioStep);
    m_arpeggios[0]->SetPlaybackUndoable(T(), 96);
    T()->End();
    EXPECT_EQ(m_arpeggios[2]->GetPlaybackSpread(), 96) << "the spread goes along the chain";
    const DWORD ids[3] = {m_arpeggios[0]->GetId(), m_arpeggios[1]->GetId(), m_arpeggios[2]->GetId()};

    T()->Begin(kArpeggioStep);
    EXPECT_TRUE(m_arpeggios[1]->DeleteUndoable(T()));
    T()->End();
    for (CVerticalEventChunk* pEvent : m_events)
        EXPECT_EQ(pEvent->GetArpeggio(), nullptr);
    // The arpeggio tool reaches a note only while its event has none.
    auto* pChord = dynamic_cast<CStemChunk*>(m_events[0]->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    CNoteChunk* pNote = pChord->GetNotes().front();
    EXPECT_TRUE(pNote->MatchesFilter(nullptr, CChunk::kModeInsert, ID_TOOL_ARPEGGIO, 0));

    ASSERT_TRUE(m_grid.History().Undo());
    CArpeggioChunk* back[3] = {};
    for (int staff = 0; staff < 3; ++staff) {
        back[staff] = m_events[staff]->GetArpeggio();
        ASSERT_NE(back[staff], nullptr);
        EXPECT_EQ(back[staff]->GetId(), ids[staff]);
        EXPECT_EQ(back[staff]->GetTopPosition(), 32776 + staff);
        EXPECT_EQ(back[staff]->GetBottomPosition(), 32766 - staff);
        EXPECT_EQ(back[staff]->GetPlaybackSpread(), 96);
    }
    EXPECT_EQ(back[0]->GetKind(), ARPEGGIO_ARROW);
    EXPECT_EQ(back[0]->GetLower(), back[1]);
    EXPECT_EQ(back[1]->GetLower(), back[2]);
    EXPECT_EQ(back[2]->GetUpper(), back[1]);
    EXPECT_FALSE(pNote->MatchesFilter(nullptr, CChunk::kModeInsert, ID_TOOL_ARPEGGIO, 0));
}

TEST_F(ArpeggioChainTest, TheChainIsSelectedMovedAndDraggedAsOne)
{
    m_arpeggios[1]->SetPendingSelected();
    for (CArpeggioChunk* pArpeggio : m_arpeggios)
        EXPECT_TRUE(pArpeggio->IsPendingSelected());
    m_arpeggios[2]->ClearPendingSelected();
    for (CArpeggioChunk* pArpeggio : m_arpeggios)
        EXPECT_FALSE(pArpeggio->IsPendingSelected());

    // Moving one event moves the events of the whole chain.
    T()->Begin(kArpeggioStep);
    m_events[1]->SetPositionUndoable(T(), 12000);
    T()->End();
    for (CVerticalEventChunk* pEvent : m_events)
        EXPECT_EQ(pEvent->GetPosition(), 12000);

    // Handles only at the chain's ends: the top of the first, the bottom of
    // the last.
    CGraphicEntryPool entries;
    CHandlePool& handles = m_handles;
    std::vector<int> placed;
    for (CArpeggioChunk* pArpeggio : m_arpeggios)
        pArpeggio->Place(&entries, 10000, 500, &placed);
    ASSERT_EQ(placed.size(), 3u);
    std::vector<int> hits;
    for (int staff = 0; staff < 3; ++staff)
        m_arpeggios[staff]->AddHitItems(&handles, &hits, &entries[placed[size_t(staff)]]);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(handles[hits[0]].chunk, m_arpeggios[0]);
    EXPECT_EQ(handles[hits[0]].anchorY, unsigned(32776 * 256));
    EXPECT_EQ(handles[hits[1]].chunk, m_arpeggios[2]);

    // The top dragged below the bottom takes the bottom with it.
    T()->Begin(kArpeggioStep);
    m_arpeggios[0]->DragTo(&handles[hits[0]], 0, 32760 * 256, T());
    T()->End();
    EXPECT_EQ(m_arpeggios[0]->GetTopPosition(), 32760);
    EXPECT_EQ(m_arpeggios[0]->GetBottomPosition(), 32760);
    for (CArpeggioChunk* pArpeggio : m_arpeggios)
        pArpeggio->ClearDrawnItems();
}

TEST_F(ArpeggioChainTest, OnlyTheLowestArpeggioDrawsTheWholeLine)
{
    StaffDesk desk({StaffLineGeometry{}, StaffLineGeometry{}, StaffLineGeometry{}}, 400, 1400);
    CGraphicEntryPool pool;
    std::vector<int> placed;
    for (int staff = 0; staff < 3; ++staff) {
        m_arpeggios[staff]->Place(&pool, 6000, 500, &placed);
        pool[placed.back()].SetOwner(desk.lines[size_t(staff)].get());
    }
    // The upper arpeggios draw nothing by themselves.
    m_arpeggios[0]->Draw(&desk.dc, &pool[placed[0]], DRAW_ACTIVE, 0);
    m_arpeggios[1]->Draw(&desk.dc, &pool[placed[1]], DRAW_ACTIVE, 0);
    EXPECT_TRUE(desk.Written().empty());
    // Handed down with "all", or drawn by the lowest: one line from the
    // first staff to the third.
    m_arpeggios[0]->Draw(&desk.dc, &pool[placed[0]], DRAW_ACTIVE, 1);
    const QImage& image = desk.Finish();
    const int x = desk.X(pool[placed[2]].anchor) + 4;
    int top = image.height();
    int bottom = -1;
    for (int column = x - 12; column <= x + 12; ++column) {
        for (const auto& run : InkRunsDownColumn(image, column)) {
            top = std::min(top, run.first);
            bottom = std::max(bottom, run.first + run.second);
        }
    }
    // Three staves of four 20-pixel spaces with 160 pixels between them.
    EXPECT_GT(bottom - top, 3 * 80 + 2 * 100);
    for (CArpeggioChunk* pArpeggio : m_arpeggios)
        pArpeggio->ClearDrawnItems();
}

TEST(ArpeggioRangeTest, TheRangeCoversTheNotesBetweenItsEndsInEitherForm)
{
    ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), 8000);
    pTransaction->Begin(kArpeggioStep);
    CStemChunk* pStem = pTransaction->InsertStem(pEvent, 0, 4);
    std::vector<DWORD> ids;
    for (DWORD word : {0x88002u, 0x88004u, 0x8800Au})
        ids.push_back(pTransaction->InsertNote(pStem, word)->GetId());
    CArpeggioChunk* pArpeggio = pTransaction->InsertArpeggio(pEvent, ARPEGGIO_PLAIN);
    pTransaction->End();
    ASSERT_NE(pArpeggio, nullptr);

    // Older files, the palette (the selection's notes) and the handles (a
    // fine position over 256) give position words with the staff bits; some
    // files store bare positions. Either covers the same notes.
    struct Case {
        int top, bottom;
        std::vector<DWORD> covered;
    } const cases[] = {{0x88006, 0x88000, {ids[0], ids[1]}},
                       {0x8006, 0x8000, {ids[0], ids[1]}},
                       {0x8800A, 0x88004, {ids[1], ids[2]}},
                       {0x88001, 0x88000, {}}};
    for (const Case& c : cases) {
        pTransaction->Begin(kArpeggioStep);
        pArpeggio->ChangePitchesUndoable(pTransaction, c.top, c.bottom);
        pTransaction->End();
        std::vector<DWORD> covered = ArpeggioNoteIds(pArpeggio->GetCoveredNotes());
        std::sort(covered.begin(), covered.end());
        EXPECT_EQ(covered, c.covered) << std::hex << c.top << " " << c.bottom;
    }
}

// Some files keep the range as bare positions, which mean the arpeggio's
// own staff as the staff bits 0x80000 do: either form is hit where it is
// drawn, and a handle dragged by the mouse (a position word) keeps the
// other end where it was.
TEST(ArpeggioRangeTest, ABareRangeIsHitAndDraggedLikePositionWords)
{
    for (const DWORD bits : {PITCH_WORD_OWN_STAFF, DWORD(0)}) {
        SCOPED_TRACE(bits != 0 ? "position words" : "bare positions");
        ScoreGrid grid(1, 1);
        CTransaction* pTransaction = grid.Transaction();
        CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), 8000);
        pTransaction->Begin(kArpeggioStep);
        CStemChunk* pStem = pTransaction->InsertStem(pEvent, 0, 4);
        pTransaction->InsertNote(pStem, 0x88002);
        pTransaction->InsertNote(pStem, 0x88006);
        CArpeggioChunk* pArpeggio = pTransaction->InsertArpeggio(pEvent, ARPEGGIO_PLAIN);
        ASSERT_NE(pArpeggio, nullptr);
        pArpeggio->ChangePitchesUndoable(pTransaction, int(bits | 0x8006), int(bits | 0x8002));
        pTransaction->End();

        CSystemLayout layout;
        layout.AddColumn(grid.System(0));
        layout.SetWidth(20000);
        layout.BuildStaffLines();
        layout.Relayout(false);
        const ChunkGraphicEntry* pEntry = pArpeggio->GetFirstDrawnItem();
        ASSERT_NE(pEntry, nullptr);
        CStaffLine* pLine = pEntry->owner;
        ASSERT_NE(pLine, nullptr);
        // A click gives a position word of the line's own staff.
        const int x = pLine->m_nStartX + (pEntry->left + pEntry->right) / 2;
        const auto hit = [&](int position) {
            const ChunkGraphicEntry* pHit = pLine->HitTest(x, position, 0x100, 0, 0);
            return pHit != nullptr ? pHit->chunk : nullptr;
        };
        EXPECT_EQ(hit(0x88004), pArpeggio);
        EXPECT_EQ(hit(0x8800A), nullptr);

        // The bottom handle dragged down by the mouse, then the top one up.
        pTransaction->Begin(kArpeggioStep);
        CDrawnItem handle;
        handle.handleKind = CArpeggioChunk::HANDLE_BOTTOM;
        pArpeggio->DragTo(&handle, 0, 0x88000 * 256, pTransaction);
        EXPECT_EQ(PitchWordPosition(DWORD(pArpeggio->GetTopPosition())), 0x8006u);
        EXPECT_EQ(PitchWordPosition(DWORD(pArpeggio->GetBottomPosition())), 0x8000u);
        handle.handleKind = CArpeggioChunk::HANDLE_TOP;
        pArpeggio->DragTo(&handle, 0, 0x88008 * 256, pTransaction);
        pTransaction->End();
        EXPECT_EQ(PitchWordPosition(DWORD(pArpeggio->GetTopPosition())), 0x8008u);
        EXPECT_EQ(PitchWordPosition(DWORD(pArpeggio->GetBottomPosition())), 0x8000u);
        EXPECT_EQ(pArpeggio->GetCoveredNotes().size(), 2u);
        pArpeggio->ClearDrawnItems();
    }
}
