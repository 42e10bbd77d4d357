// Column editing: splitting a column where a barline goes in, and the
// signatures a deleted column hands on.
#include "PartFixture.h"

#include "Score/MeasureChunk.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class ColumnEditingTest : public ::testing::Test, public PartFixture {
protected:
    CSystemManager* Manager() const { return m_pPart->GetSystemManager(); }
    CSystem* System(int i) const { return Manager()->GetSystem(i); }

    CPart* m_pPart = AddPart(2, 1);
};

TEST_F(ColumnEditingTest, SplitGivesTheMultiRestToTheNewColumnOnlyFromTheLeftHalf)
{
    struct Case {
        int x;
        int restsLeft;
        int restsRight;
    };
    for (const Case& c : {Case{3000, 0, 4}, Case{6000, 4, 0}}) {
        SCOPED_TRACE(c.x);
        System(0)->SetMultiRest(4);
        T()->Begin(44012);
        CSystem* pNew = System(0)->SplitUndoable(c.x, T());
        T()->End();
        ASSERT_NE(pNew, nullptr);
        ASSERT_EQ(Manager()->GetSystemCount(), 2);
        EXPECT_EQ(System(1), pNew);
        EXPECT_EQ(System(0)->GetWidth(), c.x);
        EXPECT_EQ(pNew->GetWidth(), 10000 - c.x);
        EXPECT_EQ(System(0)->GetMultiRest(), c.restsLeft);
        EXPECT_EQ(pNew->GetMultiRest(), c.restsRight);

        ASSERT_TRUE(History().Undo());
        ASSERT_EQ(Manager()->GetSystemCount(), 1);
        EXPECT_EQ(System(0)->GetWidth(), 10000);
        EXPECT_EQ(System(0)->GetMultiRest(), 4);
        System(0)->SetMultiRest(0);
    }
}

TEST_F(ColumnEditingTest, SplitMovesWhatStandsRightOfTheSplitAndCopiesTheFormat)
{
    CVerticalEventChunk* pLeft = Builder()->InsertVerticalEvent(System(0)->GetMeasure(1), 4000);
    CVerticalEventChunk* pRight = Builder()->InsertVerticalEvent(System(0)->GetMeasure(1), 20000);
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    System(0)->SetLayoutParam(CSystem::PARAM_LINE_SPACING, 700);
    System(0)->SetLayoutParam(CSystem::PARAM_LINE_OFFSET, -4572);
    System(0)->GetMeasure(1)->SetParam(CMeasure::PARAM_SPACE_ABOVE, 333);

    T()->Begin(44012);
    CSystem* pNew = System(0)->SplitUndoable(3000, T());
    T()->End();
    ASSERT_NE(pNew, nullptr);
    // e = 3000 / 10000 of the measure: 9830.
    EXPECT_EQ(pLeft->GetMeasure(), System(0)->GetMeasure(1));
    EXPECT_EQ(pLeft->GetPosition(), 4000LL * 32768 / 9830);
    EXPECT_EQ(pRight->GetMeasure(), pNew->GetMeasure(1));
    EXPECT_EQ(pRight->GetPosition(), (20000LL - 9830) * 32768 / (32768 - 9830));
    EXPECT_EQ(pNew->GetLayoutParam(CSystem::PARAM_LINE_SPACING), 700);
    EXPECT_EQ(pNew->GetLayoutParam(CSystem::PARAM_LINE_OFFSET), -4572);
    EXPECT_EQ(pNew->GetMeasure(1)->GetSpaceAbove(), 333);
}

// A split at or left of the measure area's start, or at or past its right
// edge, would leave a half without width (and divide by zero).
TEST_F(ColumnEditingTest, SplitOutsideTheMeasureAreaChangesNothing)
{
    struct Case {
        int left;
        int inset;
        int x;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 0, -50}, Case{500, 0, 500}, Case{500, 0, 200}, Case{0, 0, 10000},
                          Case{0, 0, 12000}, Case{0, 400, 9600}, Case{10000, 0, 5000}, Case{6000, 4000, 7000}}) {
        SCOPED_TRACE(::testing::Message() << c.left << " " << c.inset << " " << c.x);
        System(0)->SetMultiRest(4);
        System(0)->SetMeasureArea(c.left, 10000, c.inset);
        T()->Begin(44012);
        EXPECT_EQ(System(0)->SplitUndoable(c.x, T()), nullptr);
        T()->End();
        EXPECT_EQ(Manager()->GetSystemCount(), 1);
        EXPECT_EQ(System(0)->GetWidth(), 10000);
        EXPECT_EQ(System(0)->GetMultiRest(), 4);
        EXPECT_EQ(History().GetStepCount(), 0);
    }
}

TEST_F(ColumnEditingTest, ADeletedColumnHandsItsTimeSignatureToTheNext)
{
    for (int j = 1; j < 3; ++j)
        Manager()->InsertSystemUndoable(Builder(), j, false);
    CTimeSignatureChunk* pTime = Builder()->InsertTimeSignature(System(0), Builder()->NewObjectId());
    ASSERT_NE(pTime, nullptr);
    pTime->Set(3, 4, true);
    Manager()->RelinkTimeSignatures();
    ASSERT_FALSE(System(1)->OwnsTimeSignature());
    const DWORD oldId = pTime->GetId();
    const DWORD firstId = System(0)->GetId();

    T()->Begin(44013);
    System(0)->DeleteUndoable(T());
    T()->End();
    ASSERT_EQ(Manager()->GetSystemCount(), 2);
    ASSERT_TRUE(System(0)->OwnsTimeSignature());
    const CTimeSignatureChunk* pHandedOn = System(0)->GetTimeSignature();
    EXPECT_NE(pHandedOn->GetId(), oldId);
    EXPECT_EQ(pHandedOn->GetNumerator(), 3);
    EXPECT_EQ(pHandedOn->GetDenominator(), 4);
    EXPECT_EQ(System(1)->GetTimeSignature(), pHandedOn);

    ASSERT_TRUE(History().Undo());
    ASSERT_EQ(Manager()->GetSystemCount(), 3);
    EXPECT_EQ(System(0)->GetId(), firstId);
    ASSERT_TRUE(System(0)->OwnsTimeSignature());
    EXPECT_EQ(System(0)->GetTimeSignature()->GetId(), oldId);
    EXPECT_FALSE(System(1)->OwnsTimeSignature());
    EXPECT_EQ(System(1)->GetTimeSignature(), System(0)->GetTimeSignature());

    // The last column has no one to hand anything to.
    T()->Begin(44013);
    System(2)->DeleteUndoable(T());
    T()->End();
    EXPECT_EQ(Manager()->GetSystemCount(), 2);
    EXPECT_EQ(System(0)->GetTimeSignature()->GetId(), oldId);
}

} // namespace
} // namespace qv::test
