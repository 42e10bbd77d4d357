// The clef and key in force along a staff, and the measure edits that set a
// clef over a stretch, change the key, drop repeated clefs and carry a
// measure's own key and clef over to another measure.
#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kTreble = CClefChunk::TYPE_TREBLE;
constexpr int kBass = CClefChunk::TYPE_BASS;
constexpr int kAlto = 4;

class MeasureContextTest : public ::testing::Test {
protected:
    MeasureContextTest()
        : m_grid(1, 3)
    {
    }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CTransaction* T() { return m_grid.Transaction(); }
    CClefChunk* Clef(int nSystem, int x, int nType)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CClefChunk* pClef = T()->InsertClef(M(nSystem), x, m_grid.NewId());
        pClef->SetTypeUndoable(T(), nType);
        T()->End();
        return pClef;
    }
    // The types of the measure's own clefs and their places.
    std::vector<std::pair<int, int>> Clefs(int nSystem)
    {
        std::vector<std::pair<int, int>> clefs;
        for (CMeasureChunk* pChunk : M(nSystem)->GetChunks()) {
            if (auto* pClef = dynamic_cast<CClefChunk*>(pChunk))
                clefs.emplace_back(pClef->GetType(), pClef->GetPosition());
        }
        return clefs;
    }

    ScoreGrid m_grid;
};

using ClefList = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(MeasureContextTest, ClefsInForceAtAPlace)
{
    CClefChunk* pStart = Clef(0, 0, kBass);
    CClefChunk* pMiddle = Clef(0, 10000, kTreble);
    m_grid.InsertEvent(M(0), 5000);
    EXPECT_EQ(M(0)->GetStartClef(), pStart);
    EXPECT_EQ(M(0)->GetEndClef(), pMiddle);
    // The walk stops after the first chunk beyond x, and a clef standing
    // at that first place after x is taken into account.
    EXPECT_EQ(M(0)->GetClefAt(4000), pStart);
    EXPECT_EQ(M(0)->GetClefAt(9000), pMiddle);
    EXPECT_EQ(M(0)->GetClefAt(20000), pMiddle);
    EXPECT_EQ(M(1)->GetStartClef(), pMiddle);
    EXPECT_EQ(M(1)->GetEndClef(), pMiddle);
    EXPECT_EQ(M(0)->GetClefAtStartOfNext(), pMiddle);
}

TEST_F(MeasureContextTest, AClefOverAWholeMeasureLeavesWhatFollowsInItsClef)
{
    Clef(0, 0, kTreble);
    // The second measure inherits: the treble clef comes back after it.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(M(1)->SetClefInRangeUndoable(T(), kBass, -1, -1), nullptr);
    T()->End();
    EXPECT_EQ(Clefs(1), (ClefList{{kBass, 0}}));
    EXPECT_EQ(Clefs(2), (ClefList{{kTreble, 0}}));
    // A following measure that starts with another clef gets none.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(0)->SetClefInRangeUndoable(T(), kAlto, -1, -1);
    T()->End();
    EXPECT_EQ(Clefs(0), (ClefList{{kAlto, 0}}));
    EXPECT_EQ(Clefs(1), (ClefList{{kBass, 0}}));
    // Inside a measure the old clef comes back at the stretch's end.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(2)->SetClefInRangeUndoable(T(), kBass, 8000, 16000);
    T()->End();
    EXPECT_EQ(Clefs(2), (ClefList{{kTreble, 0}, {kBass, 8000}, {kTreble, 16000}}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Clefs(2), (ClefList{{kTreble, 0}}));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(M(2)->SetClefInRangeUndoable(T(), 17, -1, -1), nullptr);
    T()->End();
}

TEST_F(MeasureContextTest, StartClefsChangeWhereTheyStandOrAreInserted)
{
    // Without any clef the measure gets one of its own.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pOwn = M(1)->SetStartClefTypeUndoable(T(), kBass);
    T()->End();
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->GetMeasure(), M(1));
    EXPECT_EQ(Clefs(1), (ClefList{{kBass, 0}}));
    // A measure that carries it in changes it where it stands.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(M(2)->SetStartClefTypeUndoable(T(), kAlto), pOwn);
    T()->End();
    EXPECT_EQ(pOwn->GetType(), kAlto);
    EXPECT_TRUE(Clefs(2).empty());
    // The type in force already: nothing changes.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(M(1)->SetStartClefTypeUndoable(T(), kAlto), pOwn);
    T()->End();
    EXPECT_EQ(Clefs(1), (ClefList{{kAlto, 0}}));
}

TEST_F(MeasureContextTest, RepeatedClefsAtTheStartAreRemoved)
{
    Clef(0, 0, kTreble);
    Clef(1, 0, kTreble);
    Clef(1, 5000, kTreble);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(1)->RemoveRedundantClefsUndoable(T());
    T()->End();
    EXPECT_EQ(Clefs(1), (ClefList{{kTreble, 5000}}));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Clefs(1), (ClefList{{kTreble, 0}, {kTreble, 5000}}));
}

TEST_F(MeasureContextTest, KeyChangesKeepWhatFollowsWhenAsked)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CKeySignatureChunk* pD = M(0)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    T()->End();
    ASSERT_NE(pD, nullptr);
    EXPECT_EQ(M(2)->GetKeySignature(), pD);
    // The inherited values change nothing.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(M(1)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, true), pD);
    T()->End();
    EXPECT_FALSE(M(1)->OwnsKeySignature());
    // B flat from the second measure on, the third keeps D major.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CKeySignatureChunk* pF = M(1)->SetKeySignatureUndoable(T(), 1, CKeySignatureChunk::KIND_FLATS, true);
    T()->End();
    ASSERT_NE(pF, nullptr);
    EXPECT_TRUE(M(1)->OwnsKeySignature());
    EXPECT_EQ(M(1)->GetKeySignature()->GetFifths(), -1);
    EXPECT_EQ(M(2)->GetKeySignature()->GetFifths(), 2);
    EXPECT_TRUE(M(2)->OwnsKeySignature());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(M(0)->SetKeySignatureUndoable(T(), 9, CKeySignatureChunk::KIND_SHARPS, false), nullptr);
    T()->End();
}

TEST_F(MeasureContextTest, AKeyKeptFromFollowingOnAStaffWithoutKeysLeavesTheNextMeasureWithoutAccidentals)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(M(1)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, true), nullptr);
    T()->End();
    EXPECT_EQ(M(1)->GetKeySignature()->GetFifths(), 2);
    ASSERT_NE(M(2)->GetKeySignature(), nullptr);
    EXPECT_EQ(M(2)->GetKeySignature()->GetFifths(), 0);
    EXPECT_TRUE(M(0)->GetKeySignature() == nullptr || M(0)->GetKeySignature()->GetFifths() == 0);
}

TEST_F(MeasureContextTest, AMeasuresOwnKeyAndClefMoveToAnother)
{
    Clef(1, 0, kBass);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(1)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false);
    M(1)->GetStartClef()->SetHiddenUndoable(T(), true);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(1)->MoveKeyAndClefTo(T(), M(2));
    T()->End();
    EXPECT_FALSE(M(1)->OwnsKeySignature());
    ASSERT_TRUE(M(2)->OwnsKeySignature());
    EXPECT_EQ(M(2)->GetKeySignature()->GetFifths(), -3);
    EXPECT_TRUE(Clefs(1).empty());
    EXPECT_EQ(Clefs(2), (ClefList{{kBass, 0}}));
    EXPECT_TRUE(M(2)->GetStartClef()->IsHidden());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_TRUE(M(1)->OwnsKeySignature());
    EXPECT_EQ(Clefs(1), (ClefList{{kBass, 0}}));
    EXPECT_TRUE(Clefs(2).empty());
}
