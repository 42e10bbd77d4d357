// Column editing: splitting a column where a barline goes in, and the
// signatures a deleted column hands on.
#include "PartFixture.h"

#include "Ids/StringIds.h"
#include "Score/MeasureChunk.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv::test {
namespace {

// Gives each test a part with two staves and one column, 10000 wide. System(i) looks the column up
// on each call, so after a split, a deletion or an undo it returns whatever column has that index
// now.
class ColumnEditingTest : public ::testing::Test, public PartFixture {
protected:
    CSystemManager* Manager() const { return m_pPart->GetSystemManager(); }
    CSystem* System(int i) const { return Manager()->GetSystem(i); }

    // PartFixture is a base class and so is built before this member, which lets the initialiser
    // call AddPart.
    CPart* m_pPart = AddPart(2, 1);
};

// A multi-measure rest cannot be divided, so one half keeps all of it. The column is 10000 wide
// with its middle at 5000: a split at 3000 hands the rest to the new right column, one at 6000
// leaves it on the left.
TEST_F(ColumnEditingTest, SplitGivesTheMultiRestToTheNewColumnOnlyFromTheLeftHalf)
{
    struct Case {
        int x;
        int restsLeft;
        int restsRight;
    };
    for (const Case& c : {Case{3000, 0, 4}, Case{6000, 4, 0}}) {
        SCOPED_TRACE(c.x);
        // Set outside a transaction, so the undo below goes back to this value of 4 and not to 0.
        System(0)->SetMultiRest(4);
        T()->Begin(IDS_UNDO_INSERT_BARLINE);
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
        // Both cases use the same part; clearing the rest gives the next one the same start.
        System(0)->SetMultiRest(0);
    }
}

TEST_F(ColumnEditingTest, SplitMovesWhatStandsRightOfTheSplitAndCopiesTheFormat)
{
    CVerticalEventChunk* pLeft = Builder()->InsertVerticalEvent(System(0)->GetMeasure(1), 4000);
    CVerticalEventChunk* pRight = Builder()->InsertVerticalEvent(System(0)->GetMeasure(1), 20000);
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    // These values are set before the split, since the new column takes a copy of the format as it
    // is at that moment.
    System(0)->SetLayoutParam(CSystem::PARAM_LINE_SPACING, 700);
    // A negative value shows that the copy keeps the sign.
    System(0)->SetLayoutParam(CSystem::PARAM_LINE_OFFSET, -4572);
    System(0)->GetMeasure(1)->SetParam(CMeasure::PARAM_SPACE_ABOVE, 333);

    T()->Begin(IDS_UNDO_INSERT_BARLINE);
    CSystem* pNew = System(0)->SplitUndoable(3000, T());
    T()->End();
    ASSERT_NE(pNew, nullptr);
    // e = 3000 / 10000 of the measure: 9830.
    EXPECT_EQ(pLeft->GetMeasure(), System(0)->GetMeasure(1));
    // Positions stretch so that each half spans the full 32768 again. The left part was 9830 long,
    // so 4000 becomes 4000 * 32768 / 9830 = 13333.
    EXPECT_EQ(pLeft->GetPosition(), 4000LL * 32768 / 9830);
    EXPECT_EQ(pRight->GetMeasure(), pNew->GetMeasure(1));
    // The right part starts at 9830 and is 22938 long: 20000 - 9830 = 10170, scaled up to 14528.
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
    // The area runs from left to the width less the inset. With an inset of 400 the edge is 9600,
    // so a split there is refused. The last two cases have an area of no width, so no x can fit,
    // not even 7000.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 0, -50}, Case{500, 0, 500}, Case{500, 0, 200}, Case{0, 0, 10000},
                          Case{0, 0, 12000}, Case{0, 400, 9600}, Case{10000, 0, 5000}, Case{6000, 4000, 7000}}) {
        SCOPED_TRACE(::testing::Message() << c.left << " " << c.inset << " " << c.x);
        System(0)->SetMultiRest(4);
        System(0)->SetMeasureArea(c.left, 10000, c.inset);
        T()->Begin(IDS_UNDO_INSERT_BARLINE);
        EXPECT_EQ(System(0)->SplitUndoable(c.x, T()), nullptr);
        T()->End();
        EXPECT_EQ(Manager()->GetSystemCount(), 1);
        EXPECT_EQ(System(0)->GetWidth(), 10000);
        EXPECT_EQ(System(0)->GetMultiRest(), 4);
        // A transaction in which nothing changed adds no undo step.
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
    // Relinking makes the later columns point to the time signature before them; inserting it into
    // the first column does not do that for the whole part.
    Manager()->RelinkTimeSignatures();
    ASSERT_FALSE(System(1)->OwnsTimeSignature());
    const DWORD oldId = pTime->GetId();
    const DWORD firstId = System(0)->GetId();

    T()->Begin(IDS_UNDO_INSERT_REST);
    System(0)->DeleteUndoable(T());
    T()->End();
    ASSERT_EQ(Manager()->GetSystemCount(), 2);
    ASSERT_TRUE(System(0)->OwnsTimeSignature());
    const CTimeSignatureChunk* pHandedOn = System(0)->GetTimeSignature();
    // The next column gets a copy under a new id. The old chunk keeps its own id, under which the
    // undo brings it back.
    EXPECT_NE(pHandedOn->GetId(), oldId);
    EXPECT_EQ(pHandedOn->GetNumerator(), 3);
    EXPECT_EQ(pHandedOn->GetDenominator(), 4);
    // The column after the new owner follows the copy and not the signature that left with the
    // deleted column.
    EXPECT_EQ(System(1)->GetTimeSignature(), pHandedOn);

    ASSERT_TRUE(History().Undo());
    ASSERT_EQ(Manager()->GetSystemCount(), 3);
    EXPECT_EQ(System(0)->GetId(), firstId);
    ASSERT_TRUE(System(0)->OwnsTimeSignature());
    EXPECT_EQ(System(0)->GetTimeSignature()->GetId(), oldId);
    // The undo must also take the copy away; otherwise the second column would go on owning a
    // signature it never had.
    EXPECT_FALSE(System(1)->OwnsTimeSignature());
    EXPECT_EQ(System(1)->GetTimeSignature(), System(0)->GetTimeSignature());

    // The last column has no one to hand anything to.
    T()->Begin(IDS_UNDO_INSERT_REST);
    System(2)->DeleteUndoable(T());
    T()->End();
    EXPECT_EQ(Manager()->GetSystemCount(), 2);
    // The last column did not own a signature, and its deletion leaves the first column's in
    // place.
    EXPECT_EQ(System(0)->GetTimeSignature()->GetId(), oldId);
}

// A column whose own time signature cannot be handed on (the next column
// has its own, or it is the last) must get it back on undo, not come back
// under the time signature before it.
TEST_F(ColumnEditingTest, UndoGivesADeletedColumnItsOwnTimeSignatureBack)
{
    for (int j = 1; j < 3; ++j)
        Manager()->InsertSystemUndoable(Builder(), j, false);
    std::vector<DWORD> ids;
    for (int j = 0; j < 3; ++j) {
        CTimeSignatureChunk* pTime = Builder()->InsertTimeSignature(System(j), Builder()->NewObjectId());
        ASSERT_NE(pTime, nullptr);
        // The signatures are 2/4, 3/4 and 4/4, so the numerator tells which column a signature
        // belongs to.
        pTime->Set(2 + j, 4, true);
        ids.push_back(pTime->GetId());
    }
    Manager()->RelinkTimeSignatures();
    // Column 1 is followed by a column with its own signature, and column 2 is the last: two ways
    // of having no taker.
    for (int column : {1, 2}) {
        SCOPED_TRACE(column);
        T()->Begin(IDS_UNDO_INSERT_REST);
        System(column)->DeleteUndoable(T());
        T()->End();
        ASSERT_EQ(Manager()->GetSystemCount(), 2);
        ASSERT_TRUE(History().Undo());
        ASSERT_EQ(Manager()->GetSystemCount(), 3);
        // All three columns are checked, since a wrong relink on undo could also disturb the
        // neighbours.
        for (int j = 0; j < 3; ++j) {
            ASSERT_TRUE(System(j)->OwnsTimeSignature()) << j;
            EXPECT_EQ(System(j)->GetTimeSignature()->GetId(), ids[size_t(j)]);
            EXPECT_EQ(System(j)->GetTimeSignature()->GetNumerator(), 2 + j);
        }
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The normal staves whose measure in the column is visible.
std::vector<int> VisibleStaves(const CSystem* pSystem)
{
    // Returns the staves' normal indices, top to bottom, which need not equal the measure indices.
    // Each cell must hold a measure, because it is read without a null test.
    std::vector<int> staves;
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        if (pSystem->GetMeasure(i)->IsVisible())
            staves.push_back(pSystem->GetMeasure(i)->GetStaff()->GetNormalIndex());
    }
    return staves;
}

// The part has four staves and two columns. Show sets the visibility of each measure in a column,
// hiding those not listed, so an empty list hides the whole column.
class SplitSystemTest : public ::testing::Test, public PartFixture {
protected:
    // Three normal staves, two columns; in each column only the listed
    // staves show their measure, each with an event to know it by.
    void Show(int nColumn, std::vector<int> staves)
    {
        CSystem* pSystem = m_pPart->GetSystemManager()->GetSystem(nColumn);
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            const bool bShown = std::find(staves.begin(), staves.end(), i) != staves.end();
            pSystem->GetMeasure(i)->SetVisible(bShown);
            // The position encodes where the event came from: column 0, staff 1 gives 2000, and
            // column 1, staff 2 gives 13000.
            if (bShown)
                Builder()->InsertVerticalEvent(pSystem->GetMeasure(i), 1000 * (nColumn * 10 + i + 1));
        }
    }
    CPart* m_pPart = AddPart(4, 2);
};

TEST_F(SplitSystemTest, RelinkingMovesTheVisibleMeasuresOntoTheTargetStaves)
{
    Show(0, {0, 1});
    const CMeasure* pFirst = m_pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    const CMeasure* pSecond = m_pPart->GetSystemManager()->GetSystem(0)->GetMeasure(1);
    CSystem* pColumn = m_pPart->GetSystemManager()->GetSystem(0);

    // Three targets for two visible measures: the counts must match, or the call changes nothing.
    const int wrongCount[] = {1, 2, 3};
    T()->Begin(IDS_UNDO_RELINK);
    pColumn->RelinkMeasuresUndoable(wrongCount, 3, T(), 0);
    T()->End();
    EXPECT_EQ(VisibleStaves(pColumn), (std::vector<int>{0, 1}));
    EXPECT_EQ(History().GetStepCount(), 0);

    // Target k belongs to the k-th visible measure, so 0 goes to 1 and 1 to 2. Staff 1 is both a
    // source and a target, and neither measure may be lost in the move.
    const int targets[] = {1, 2};
    T()->Begin(IDS_UNDO_RELINK);
    pColumn->RelinkMeasuresUndoable(targets, 2, T(), 0);
    T()->End();
    EXPECT_EQ(VisibleStaves(pColumn), (std::vector<int>{1, 2}));
    // The measures themselves moved, in order.
    EXPECT_EQ(pColumn->GetMeasure(1), pFirst);
    EXPECT_EQ(pColumn->GetMeasure(2), pSecond);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(VisibleStaves(pColumn), (std::vector<int>{0, 1}));
    EXPECT_EQ(pColumn->GetMeasure(0), pFirst);
}

TEST_F(SplitSystemTest, RelinkingTakesTheOssiaMeasuresAlong)
{
    CSystemManager* pManager = m_pPart->GetSystemManager();
    CStaff* pOssia = pManager->InsertStaffUndoable(Builder(), CStaff::KIND_OSSIA_ABOVE, 0);
    ASSERT_NE(pOssia, nullptr);
    CSystem* pColumn = pManager->GetSystem(0);
    // The ossia staff went in at index 0 and pushed the first normal staff to index 1. Both stay
    // visible, the rest are hidden.
    for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
        pColumn->GetMeasure(i)->SetVisible(i == 1 || i == 0);
    const CMeasure* pOssiaMeasure = pColumn->GetMeasure(0);

    // One target for two visible measures: the ossia measure is not counted and goes with its
    // normal staff.
    const int targets[] = {2};
    T()->Begin(IDS_UNDO_RELINK);
    pColumn->RelinkMeasuresUndoable(targets, 1, T(), CSystem::kRelinkFollowingColumns);
    T()->End();
    // Normal staff 2 gained an ossia staff above, which holds the moved
    // ossia measure.
    const CStaff* pTarget = pManager->FindVisibleStaff(2);
    const CStaff* pAbove = pManager->GetStaff(pTarget->GetIndex() - 1);
    ASSERT_NE(pAbove, nullptr);
    EXPECT_EQ(pAbove->GetOssiaKind(), CStaff::KIND_OSSIA_ABOVE);
    // The very same measure object has moved to the new ossia staff; it is not a copy.
    EXPECT_EQ(pColumn->GetMeasure(pAbove->GetIndex()), pOssiaMeasure);
    EXPECT_TRUE(pColumn->GetMeasure(pTarget->GetIndex())->IsVisible());
    ASSERT_TRUE(History().Undo());
    // Four staves and the ossia staff inserted above. The undo removes the staff that relinking
    // added and leaves the one from its own earlier step.
    EXPECT_EQ(pManager->GetStaffCount(), 5);
    EXPECT_EQ(pColumn->GetMeasure(0), pOssiaMeasure);
}

// The two columns show different staves, so after the merge each staff has exactly one event, and
// its position tells which column it came from.
TEST_F(SplitSystemTest, MergingPutsTheLowerLineOnTheStavesAfterTheUpperOne)
{
    Show(0, {0, 1});
    Show(1, {2, 3});
    CSystemManager* pManager = m_pPart->GetSystemManager();
    T()->Begin(IDS_UNDO_CHANGE_HEADER);
    EXPECT_TRUE(pManager->GetSystem(1)->MergeInto(pManager->GetSystem(0), T()));
    T()->End();
    ASSERT_EQ(pManager->GetSystemCount(), 1);
    const CSystem* pMerged = pManager->GetSystem(0);
    EXPECT_EQ(VisibleStaves(pMerged), (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        const std::vector<CVerticalEventChunk*> events = pMerged->GetMeasure(i)->CollectEvents();
        ASSERT_EQ(events.size(), 1u) << "staff " << i;
        // Merging keeps positions: staves 0 and 1 have 1000 and 2000 from the upper column, staves
        // 2 and 3 have 13000 and 14000 from the lower one.
        EXPECT_EQ(events[0]->GetPosition(), i < 2 ? 1000 * (i + 1) : 1000 * (10 + i + 1)) << "staff " << i;
    }
    ASSERT_TRUE(History().Undo());
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    EXPECT_EQ(VisibleStaves(pManager->GetSystem(1)), (std::vector<int>{2, 3}));

    // A column merges only into another column of its part that shows something.
    Show(1, {});
    EXPECT_FALSE(pManager->GetSystem(0)->MergeInto(pManager->GetSystem(1), T()));
    // A column cannot merge into itself. Both refusals are asked for with no open transaction, so
    // nothing may be recorded on the way.
    EXPECT_FALSE(pManager->GetSystem(0)->MergeInto(pManager->GetSystem(0), T()));
}

// Removing the barline between two columns: a multi-measure rest keeps the
// bars of both, and a column with notes never becomes one (which would
// delete the notes).
// A deleted measure leaves its cell empty on the staff; deleting another
// column must take out that column's cell alone, or the staff's later
// measures stand one column off (and outlive the staff when the part goes).
TEST_F(ColumnEditingTest, ADeletedColumnLeavesTheStaffsOtherEmptyCellsWhereTheyAre)
{
    for (int j = 1; j < 3; ++j)
        Manager()->InsertSystemUndoable(Builder(), j, false);
    CStaff* pStaff = Manager()->GetStaff(0);
    // A staff and the columns each keep a list of the same measures, and place i must agree in
    // both. Two null cells count as agreeing.
    const auto expectStaffMatchesColumns = [&](int nColumns) {
        // A failed ASSERT leaves just this lambda, but that is enough to keep the loop from
        // indexing past a shorter list.
        ASSERT_EQ(Manager()->GetSystemCount(), nColumns);
        ASSERT_EQ(pStaff->GetMeasureCount(), nColumns);
        for (int i = 0; i < nColumns; ++i)
            EXPECT_EQ(pStaff->GetMeasure(i), System(i)->GetMeasure(0)) << "column " << i;
    };
    T()->Begin(IDS_UNDO_INSERT_REST);
    // This empties one cell while the column itself stays, so the staff still has three places and
    // the last one is null.
    System(2)->GetMeasure(0)->DeleteMeasureUndoable(T());
    T()->End();
    ASSERT_EQ(System(2)->GetMeasure(0), nullptr);
    CMeasure* pMiddle = System(1)->GetMeasure(0);

    T()->Begin(IDS_UNDO_INSERT_REST);
    System(0)->DeleteUndoable(T());
    T()->End();
    expectStaffMatchesColumns(2);
    // With the first cell gone the middle measure moves from place 1 to 0, and the empty cell from
    // 2 to 1.
    EXPECT_EQ(pStaff->GetMeasure(0), pMiddle);
    EXPECT_EQ(pStaff->GetMeasure(1), nullptr);

    ASSERT_TRUE(History().Undo());
    expectStaffMatchesColumns(3);
    // The first undo puts column 0 back in front, which moves the empty cell to place 2 again; the
    // second one fills it.
    EXPECT_EQ(pStaff->GetMeasure(2), nullptr);
    ASSERT_TRUE(History().Undo());
    expectStaffMatchesColumns(3);
    EXPECT_NE(pStaff->GetMeasure(2), nullptr);
}

TEST_F(ColumnEditingTest, JoinedColumnsKeepTheirBarsAndTheirNotes)
{
    struct Case {
        int left;
        int right;
        bool bNotes;
        int joined;
    };
    // An ordinary column counts as one bar when joined to a rest, so 0 and 4 make 5. Two ordinary
    // columns stay at 0, and so does a column with notes.
    for (const Case& c : {Case{4, 2, false, 6}, Case{0, 4, false, 5}, Case{0, 4, true, 0}, Case{0, 0, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.left << " + " << c.right << (c.bNotes ? " with notes" : ""));
        // Each case joins columns of its own part, so no case sees the columns or undo steps of
        // another.
        PartFixture fixture;
        CSystemManager* pManager = fixture.AddPart(1, 2)->GetSystemManager();
        CSystem* pLeft = pManager->GetSystem(0);
        CSystem* pRight = pManager->GetSystem(1);
        pLeft->SetMultiRest(c.left);
        pRight->SetMultiRest(c.right);
        if (c.bNotes)
            fixture.Builder()->InsertVerticalEvent(pLeft->GetMeasure(0), 5000);
        fixture.T()->Begin(IDS_UNDO_DELETE_PICKED_NOTE);
        pLeft->JoinWith(pRight, fixture.T(), false);
        fixture.T()->End();
        EXPECT_EQ(pLeft->GetMultiRest(), c.joined);
        // The event must survive the join even though the right column was a rest.
        EXPECT_EQ(pLeft->GetMeasure(0)->CountEvents(), c.bNotes ? 1 : 0);
        if (fixture.History().Undo())
            EXPECT_EQ(pLeft->GetMultiRest(), c.left);
    }
}

// Clearing differs from deleting in that the column stays in the part; its events and its own time
// signature go, in one step that undo reverses.
TEST_F(ColumnEditingTest, ClearingForDeletionEmptiesTheColumnUndoably)
{
    ASSERT_NE(Builder()->InsertVerticalEvent(System(0)->GetMeasure(0), 3000), nullptr);
    CTimeSignatureChunk* pTime = Builder()->InsertTimeSignature(System(0), Builder()->NewObjectId());
    ASSERT_NE(pTime, nullptr);
    const DWORD timeId = pTime->GetId();
    T()->Begin(IDS_UNDO_INSERT_REST);
    System(0)->ClearForDeletionUndoable(T());
    T()->End();
    EXPECT_EQ(Manager()->GetSystemCount(), 1);
    EXPECT_EQ(System(0)->GetMeasure(0)->CountEvents(), 0);
    EXPECT_FALSE(System(0)->OwnsTimeSignature());
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(System(0)->GetMeasure(0)->CountEvents(), 1);
    ASSERT_TRUE(System(0)->OwnsTimeSignature());
    // The same id shows that the undo restored the signature itself and not a new one of equal
    // value.
    EXPECT_EQ(System(0)->GetTimeSignature()->GetId(), timeId);
}

TEST_F(ColumnEditingTest, ScalingScalesLayoutWidthAndSpacing)
{
    CSystem* pSystem = System(0);
    pSystem->SetLayoutParam(CSystem::PARAM_LINE_SPACING, 801);
    pSystem->SetLayoutParam(CSystem::PARAM_SPACE_ABOVE, 300);
    pSystem->GetMeasure(0)->SetParam(CMeasure::PARAM_STAFF_SPACE, 127);
    CPageTemplates templates = m_pPart->GetPageTemplates();
    // The width is copied out as a number before scaling, so the later comparisons do not depend
    // on the templates object.
    const int pageWidth = templates.GetTemplate(0).width;
    T()->Begin(IDS_UNDO_CHANGE_MIDI_CHANNEL);
    m_pPart->ScaleUndoable(T(), 50);
    T()->End();
    // Scaling to 50 percent drops the fraction: 801 gives 400 and not 401, and a staff space of
    // 127 gives 63.
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING), 400);
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_SPACE_ABOVE), 150);
    EXPECT_EQ(pSystem->GetWidth(), 5000);
    EXPECT_EQ(pSystem->GetMeasure(0)->GetStaffSpace(), 63);
    EXPECT_NE(m_pPart->GetPageTemplates().GetTemplate(0).width, pageWidth);
    ASSERT_TRUE(History().Undo());
    // Doubling 400 would give 800. Undo has to bring back the stored value, because the fraction
    // cut off by scaling cannot be worked out again.
    EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING), 801);
    EXPECT_EQ(pSystem->GetWidth(), 10000);
    EXPECT_EQ(pSystem->GetMeasure(0)->GetStaffSpace(), 127);
    EXPECT_EQ(m_pPart->GetPageTemplates().GetTemplate(0).width, pageWidth);
}

} // namespace
} // namespace qv::test
