// Time signatures: meter values and tools, the record read from fixtures the
// independent builder wrote, damaged meters, and the runs of systems they
// govern through insertion, change and deletion with undo.
#include "RozFixtures.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace qv;
using namespace qv::test;

namespace {

// A denominator of 0 marks the symbol form: the measure is then the full 0x2A000 (172032) and the
// numerator divides it into beats, so 4/0 has beats of 43008 and 2/0 beats of 86016. With a real
// denominator the beat is 0x2A000 / denominator and the measure is numerator times beat: 6/8 gives
// 6 * 21504 = 129024.
TEST(TimeSignatureTest, MeterValuesAndTools)
{
    struct Case {
        int numerator, denominator, measure, beat, tool;
    };
    // 12483 is the largest numerator over 1 whose measure still fits an int: 12483 * 172032 =
    // 2147475456, just under INT_MAX.
    const Case cases[] = {
        {4, 0, 0x2A000, 0x2A000 / 4, ID_TOOL_TIME_COMMON}, {2, 0, 0x2A000, 0x2A000 / 2, ID_TOOL_TIME_CUT},
        {3, 4, 129024, 43008, ID_TOOL_TIME_3_4},        {6, 8, 129024, 21504, ID_TOOL_TIME_6_8},
        {5, 4, 215040, 43008, ID_TOOL_CUSTOM_TIME},        {12483, 1, 12483 * 0x2A000, 0x2A000, ID_TOOL_CUSTOM_TIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
        CTimeSignatureChunk time(1);
        ASSERT_TRUE(time.Set(c.numerator, c.denominator, true));
        EXPECT_EQ(time.GetMeasureLength(), c.measure);
        EXPECT_EQ(time.GetBeatLength(), c.beat);
        EXPECT_EQ(time.GetToolId(nullptr), c.tool);
        int numerator = 0, denominator = 0;
        time.GetFraction(&numerator, &denominator);
        // In the symbol form GetFraction reports the numerator as the denominator, so a caller
        // gets 4 for 4/0 and 2 for 2/0 rather than a 0 to divide by.
        EXPECT_EQ(denominator, c.denominator == 0 ? c.numerator : c.denominator);
    }
}

TEST(TimeSignatureTest, MetersThatCannotBeCountedWithAreRefused)
{
    // The pairs fail for different reasons: zeros and negatives give no usable beat; 0x2A001 and
    // INT_MAX as denominators exceed 0x2A000, so the integer beat would be 0; 12484/1 and
    // INT_MAX/4 would overflow an int measure; 0x2A001/0 is the symbol form with a beat that
    // rounds down to 0.
    const int meters[][2] = {{0, 0}, {4, 0x2A001}, {1, INT_MAX}, {12484, 1}, {INT_MAX, 4}, {-3, 4}, {3, -4},
                             {0x2A001, 0}};
    for (const auto& meter : meters) {
        SCOPED_TRACE(testing::Message() << meter[0] << "/" << meter[1]);
        CTimeSignatureChunk time(1);
        time.Set(3, 4, true);
        // Both refused calls pass false for the courtesy flag while the valid 3/4 was set with
        // true, so the checks below catch a refusal that still stored the meter or the flag.
        EXPECT_FALSE(time.Set(meter[0], meter[1], false));
        EXPECT_FALSE(time.ChangeUndoable(nullptr, meter[0], meter[1], false));
        EXPECT_EQ(time.GetMeasureLength(), 129024);
        EXPECT_TRUE(time.GetShowCourtesy());
    }
}

TEST(TimeSignatureTest, RecordsSaveAgainByteForByte)
{
    auto pReader = FixtureReader("time-signatures");
    ASSERT_NE(pReader, nullptr);
    CScoreObjectList objects;
    ASSERT_TRUE(CreateScoreObjects(&objects, pReader.get()));
    LinkLoadedObjects(&objects);
    ASSERT_EQ(objects.size(), 2u);
    auto* pThreeFour = dynamic_cast<CTimeSignatureChunk*>(objects[0]);
    auto* pCommon = dynamic_cast<CTimeSignatureChunk*>(objects[1]);
    ASSERT_NE(pThreeFour, nullptr);
    ASSERT_NE(pCommon, nullptr);
    EXPECT_EQ(pThreeFour->GetMeasureLength(), 129024);
    EXPECT_TRUE(pThreeFour->IsHidden());
    EXPECT_FALSE(pThreeFour->GetShowCourtesy());
    EXPECT_EQ(pCommon->GetDenominator(), 0);
    EXPECT_TRUE(pCommon->GetShowCourtesy());
    CRozWriter writer;
    for (CScoreObject* pObject : objects)
        WriteRecordTree(pObject, &writer, false);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("time-signatures"));
    DeleteRecordTrees(&objects);
}

TEST(TimeSignatureTest, DamagedMetersAreDroppedOnLoad)
{
    auto pReader = FixtureReader("time-signatures-damaged");
    ASSERT_NE(pReader, nullptr);
    CScoreObjectList objects;
    ASSERT_TRUE(CreateScoreObjects(&objects, pReader.get()));
    // Dropped records leave null entries instead of shortening the list, so the one meter that
    // survives is found at index 4, and code that walks the list has to expect nulls.
    ASSERT_EQ(objects.size(), 5u);
    LinkLoadedObjects(&objects);
    const auto alive = std::count_if(objects.begin(), objects.end(), [](auto* p) { return p != nullptr; });
    ASSERT_EQ(alive, 1);
    auto* pKept = dynamic_cast<CTimeSignatureChunk*>(objects[4]);
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(pKept->GetMeasureLength(), 7 * 0x2A000 / 8);
    EXPECT_TRUE(pKept->GetShowCourtesy()); // a non-zero flag reads as set
    DeleteRecordTrees(&objects);
}

class TimeSignatureRunTest : public ::testing::Test {
protected:
    // The second argument gives the five systems, indexed 0 to 4; Measure() takes the system as
    // its second index.
    TimeSignatureRunTest()
        : m_grid(2, 5)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CSystem* S(int nIndex) { return m_grid.System(nIndex); }
    // Each call opens and closes its own level, so an insertion is one undo step. When the system
    // already owns a time signature, that one is returned and no step is recorded, which the undo
    // counts in the tests rely on.
    CTimeSignatureChunk* Insert(int nSystem)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTimeSignatureChunk* pTime = T()->InsertTimeSignature(S(nSystem), T()->NewObjectId());
        T()->End();
        return pTime;
    }

    ScoreGrid m_grid;
};

TEST_F(TimeSignatureRunTest, ChangingCommonTimeToThreeFourAndBack)
{
    CTimeSignatureChunk* pTime = Insert(0);
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(pTime->GetNumerator(), 4);
    EXPECT_EQ(pTime->GetDenominator(), 0);
    EXPECT_EQ(S(4)->GetTimeSignature(), pTime);
    EXPECT_EQ(pTime->GetGovernedSystems().size(), 5u);

    T()->Begin(IDS_UNDO_CHANGE_TIME_SIGNATURE);
    EXPECT_TRUE(pTime->ChangeUndoable(T(), 3, 4, true));
    // A refused change inside an open step adds nothing to it, so the single undo below goes from
    // 3/4 straight back to the symbol.
    EXPECT_FALSE(pTime->ChangeUndoable(T(), 0, 0, true));
    T()->End();
    EXPECT_EQ(m_grid.Measure(1, 3)->GetMeasureLength(), 129024);
    EXPECT_EQ(pTime->GetToolId(nullptr), ID_TOOL_TIME_3_4);

    ASSERT_TRUE(m_grid.History().Undo());
    // The symbol form comes back, not 4/4.
    EXPECT_EQ(pTime->GetNumerator(), 4);
    EXPECT_EQ(pTime->GetDenominator(), 0);
    EXPECT_EQ(pTime->GetToolId(nullptr), ID_TOOL_TIME_COMMON);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(pTime->GetDenominator(), 4);
}

TEST_F(TimeSignatureRunTest, InsertedMidRunGovernsToTheEndOfItsRun)
{
    // The signatures go in at 0, 3 and then 1, so the middle one has to split a run that already
    // exists: {0, 1, 2} becomes {0} and {1, 2}, while {3, 4} stays with the last.
    CTimeSignatureChunk* pFirst = Insert(0);
    CTimeSignatureChunk* pLast = Insert(3);
    ASSERT_NE(pLast, pFirst);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pLast->ChangeUndoable(T(), 6, 8, true);
    T()->End();

    CTimeSignatureChunk* pMiddle = Insert(1);
    ASSERT_NE(pMiddle, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMiddle->ChangeUndoable(T(), 3, 4, true);
    T()->End();
    EXPECT_EQ(S(0)->GetTimeSignature(), pFirst);
    // 6/8 and 3/4 both measure 129024, so lengths could not tell pLast from pMiddle; the pointers
    // are compared instead.
    EXPECT_EQ(S(1)->GetTimeSignature(), pMiddle);
    EXPECT_EQ(S(2)->GetTimeSignature(), pMiddle);
    // A system with a time signature of its own stops the takeover.
    EXPECT_EQ(S(3)->GetTimeSignature(), pLast);
    EXPECT_EQ(pFirst->GetGovernedSystems(), std::vector<CSystem*>{S(0)});
    EXPECT_EQ(pMiddle->GetGovernedSystems(), (std::vector<CSystem*>{S(1), S(2)}));
    EXPECT_EQ(pMiddle->GetOwner(), S(1));
    // A system owns one time signature at most.
    EXPECT_EQ(Insert(1), pMiddle);

    // Undoing the change and the insertion hands the old one back.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(S(1)->GetTimeSignature(), pFirst);
    EXPECT_EQ(S(2)->GetTimeSignature(), pFirst);
    EXPECT_EQ(S(3)->GetTimeSignature(), pLast);
    EXPECT_EQ(pFirst->GetGovernedSystems(), (std::vector<CSystem*>{S(0), S(1), S(2)}));
    // Column 2 is back to 172032 under pFirst, while column 4 keeps 6 * 21504 = 129024 from pLast.
    EXPECT_EQ(m_grid.Measure(0, 2)->GetMeasureLength(), 0x2A000);
    EXPECT_EQ(m_grid.Measure(0, 4)->GetMeasureLength(), 129024);
}

TEST_F(TimeSignatureRunTest, ColumnsInsertedInARunJoinItsListInColumnOrder)
{
    CTimeSignatureChunk* pTime = Insert(0);
    ASSERT_NE(pTime, nullptr);
    CSystemManager* pManager = S(0)->GetSystemManager();
    // In the middle, at the end (appended), at the end again.
    for (int index : {2, 5, 99}) {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        ASSERT_NE(pManager->InsertSystemUndoable(T(), index, false), nullptr);
        T()->End();
    }
    ASSERT_EQ(pManager->GetSystemCount(), 8);
    // The expected list is read from the manager's own order, so the run is held to column order
    // wherever each insertion landed.
    std::vector<CSystem*> columns;
    for (int i = 0; i < pManager->GetSystemCount(); ++i)
        columns.push_back(pManager->GetSystem(i));
    EXPECT_EQ(pTime->GetGovernedSystems(), columns);
    EXPECT_EQ(pTime->GetOwner(), S(0));
    // Undone, the columns leave the list and the others keep their order.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    columns.clear();
    for (int i = 0; i < pManager->GetSystemCount(); ++i)
        columns.push_back(pManager->GetSystem(i));
    EXPECT_EQ(pTime->GetGovernedSystems(), columns);
}

TEST_F(TimeSignatureRunTest, DeletionHandsTheSystemsBackAndUndoRestoresTheMeter)
{
    CTimeSignatureChunk* pFirst = Insert(0);
    CTimeSignatureChunk* pSecond = Insert(2);
    // The id is noted before the deletion, since the object itself may not outlive it; after undo
    // the signature is looked up again through its system and matched by this id.
    const DWORD id = pSecond->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSecond->ChangeUndoable(T(), 3, 8, false);
    pSecond->SetHiddenUndoable(T(), true);
    T()->End();
    m_grid.Measure(0, 3)->SetSavedContentLeft(120);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pSecond->DeleteUndoable(T()));
    T()->End();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(S(i)->GetTimeSignature(), pFirst) << i;
    // The content start a recognised time signature had raised goes back.
    EXPECT_EQ(m_grid.Measure(0, 3)->GetContentLeft(), 120);
    EXPECT_EQ(m_grid.Measure(0, 3)->GetSavedContentLeft(), -1);

    ASSERT_TRUE(m_grid.History().Undo());
    CTimeSignatureChunk* pBack = S(2)->GetTimeSignature();
    ASSERT_NE(pBack, pFirst);
    EXPECT_EQ(pBack->GetId(), id);
    // 3 * 172032 / 8 = 64512. The meter, the courtesy flag and the hidden flag have to come back
    // with the object, not only its place in the run.
    EXPECT_EQ(pBack->GetMeasureLength(), 3 * 0x2A000 / 8);
    EXPECT_FALSE(pBack->GetShowCourtesy());
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(S(4)->GetTimeSignature(), pBack);
    EXPECT_EQ(S(1)->GetTimeSignature(), pFirst);

    // The first signature of the part leaves its systems without one.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pFirst->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(S(0)->GetTimeSignature(), nullptr);
    // Measures without a time signature fall back to the full length of 0x2A000.
    EXPECT_EQ(m_grid.Measure(1, 1)->GetMeasureLength(), 0x2A000);
    EXPECT_EQ(S(2)->GetTimeSignature(), pBack);
}

} // namespace
