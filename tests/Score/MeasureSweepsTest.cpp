// Bulk edits of one measure that the staff's sweeps run: the playback
// spread of its arpeggios, and its pedal symbols' copies refreshed after
// the staff group changed.
#include "Ids/StringIds.h"
#include "Score/Arpeggio.h"
#include "Score/LongPedal.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/PedalMark.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class MeasureSweepsTest : public ::testing::Test {
protected:
    explicit MeasureSweepsTest(int nStaves = 2)
        : m_grid(nStaves, 1)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nStaff) { return m_grid.Measure(nStaff, 0); }
    CStaff* Staff(int nStaff) { return M(nStaff)->GetStaff(); }
    // A chord at x with an arpeggio of its own.
    CArpeggioChunk* Arpeggio(int nStaff, int x)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nStaff), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, 4);
        T()->InsertNote(pStem, 0x88004);
        CArpeggioChunk* pArpeggio = T()->InsertArpeggio(pEvent, ARPEGGIO_PLAIN);
        T()->End();
        return pArpeggio;
    }
    // The copies of pedal symbols standing in the measure.
    int Copies(int nStaff)
    {
        int count = 0;
        for (const CMeasureChunk* pChunk : M(nStaff)->GetChunks())
            count += pChunk->GetTag() == TAG_PEDAL_MARK_VISITOR || pChunk->GetTag() == TAG_PEDAL_STEP_VISITOR;
        return count;
    }

    ScoreGrid m_grid;
};

class MeasurePedalSweepsTest : public MeasureSweepsTest {
protected:
    MeasurePedalSweepsTest()
        : MeasureSweepsTest(3)
    {
    }
    void Group(int nFirst, int nLast)
    {
        for (int staff = 0; staff < 3; ++staff) {
            int flags = 0;
            if (staff >= nFirst && staff <= nLast && nFirst < nLast)
                flags = CStaff::FLAG_GRAND_STAFF | (staff == nFirst ? CStaff::FLAG_GRAND_STAFF_FIRST : 0)
                        | (staff == nLast ? CStaff::FLAG_GRAND_STAFF_LAST : 0);
            Staff(staff)->SetFlags(flags);
        }
    }
};

} // namespace

TEST_F(MeasureSweepsTest, EveryArpeggioTakesTheSpreadAndItsChainWithIt)
{
    CArpeggioChunk* pUpper = Arpeggio(0, 4000);
    CArpeggioChunk* pLower = Arpeggio(1, 4000);
    CArpeggioChunk* pLone = Arpeggio(0, 16000);
    ASSERT_NE(pUpper, nullptr);
    ASSERT_NE(pLower, nullptr);
    ASSERT_NE(pLone, nullptr);
    // An event without an arpeggio is passed over.
    m_grid.InsertEvent(M(0), 24000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pUpper->ConnectUndoable(T(), pLower);
    T()->End();
    const int before = pLone->GetPlaybackSpread();

    T()->Begin(IDS_UNDO_ARPEGGIO_PROPERTIES);
    M(0)->SetArpeggioSpreadUndoable(T(), 96);
    T()->End();
    for (const CArpeggioChunk* pArpeggio : {pUpper, pLower, pLone})
        EXPECT_EQ(pArpeggio->GetPlaybackSpread(), 96);

    // One step: undo gives every arpeggio its spread back.
    ASSERT_TRUE(m_grid.History().Undo());
    for (const CArpeggioChunk* pArpeggio : {pUpper, pLower, pLone})
        EXPECT_EQ(pArpeggio->GetPlaybackSpread(), before);
}

TEST_F(MeasurePedalSweepsTest, PedalCopiesFollowTheStaffGroupAsItNowStands)
{
    Group(0, 1);
    T()->Begin(CPedalChunk::GetInsertLabel(PEDAL_MARK_DOWN));
    CPedalChunk* pMark = T()->InsertPedalMark(M(0), PEDAL_MARK_DOWN, 12000);
    T()->End();
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    CLongPedalChunkData* pPedal = T()->CreateLongPedal(LONG_PEDAL_LINE, M(0), 2000, M(0), 20000);
    T()->End();
    ASSERT_NE(pMark, nullptr);
    ASSERT_NE(pPedal, nullptr);
    ASSERT_EQ(pPedal->GetSteps().size(), 2u);
    EXPECT_EQ(Copies(1), 3);
    EXPECT_EQ(Copies(2), 0);

    // The third staff joins the group: only the refresh gives it the mark's
    // and both steps' copies.
    Group(0, 2);
    EXPECT_EQ(Copies(2), 0);
    M(0)->RefreshPedals();
    EXPECT_EQ(Copies(1), 3);
    EXPECT_EQ(Copies(2), 3);
    EXPECT_EQ(pMark->GetVisitors().size(), 2u);
    for (const CLongPedalStepChunk* pStep : pPedal->GetSteps())
        EXPECT_EQ(pStep->GetVisitors().size(), 2u);

    // Out of any group: every copy goes.
    Group(0, 0);
    M(0)->RefreshPedals();
    EXPECT_EQ(Copies(1), 0);
    EXPECT_EQ(Copies(2), 0);
    EXPECT_TRUE(pMark->GetVisitors().empty());
}
