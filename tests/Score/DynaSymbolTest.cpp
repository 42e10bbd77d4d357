// Dynamics marks and expressions: levels and widths, the marks in force
// along a staff and the velocities they give, deletion and paste with
// undo, and the width worked out after loading.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/DynaSymbol.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// One staff of seven measures, one per system, on a fresh grid for each test. Positions such as
// 10000 count from the left of the measure they are given with, so what is in force at a note
// depends on its measure first and its x second.
class DynaSymbolTest : public ::testing::Test {
protected:
    DynaSymbolTest()
        : m_grid(1, 7)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    // Enters a chord of one note in voice 0 and returns the note, or null if the stem could not be
    // made. The note takes the velocity 85 that the tests expect wherever no mark reaches it.
    CNoteChunk* Note(int nSystem, int x)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, 4);
        CNoteChunk* pNote = pStem != nullptr ? T()->InsertNote(pStem, 0x88004) : nullptr;
        T()->End();
        return pNote;
    }
    // Each mark goes in under its own Begin and End, so it is an undo step apart from whatever the
    // test does next.
    CDynaSymbolChunk* Mark(int nSystem, int nLevel, int x)
    {
        T()->Begin(IDS_UNDO_INSERT_DYNAMICS_FIRST);
        CDynaSymbolChunk* pMark = T()->InsertDynamicsSymbol(M(nSystem), nLevel, x);
        T()->End();
        return pMark;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(DynaSymbolTest, LevelsGiveVelocityWidthAndTool)
{
    struct Case {
        int level;
        // The level the mark reports after construction. Levels outside 0 to 15 are held to that
        // range: -3 becomes 0 and 40 becomes 15, and velocity, width and tool then follow the held
        // level.
        int subtype;
        int velocity;
        int width;
        int tool;
    };
    const Case cases[] = {
        {-3, 0, 0, 2, ID_TOOL_F}, {3, 3, 40, 3, ID_TOOL_PPP},  {5, 5, 60, 1, ID_TOOL_P},   {7, 7, 80, 3, ID_TOOL_MF},
        {11, 11, 110, 2, ID_TOOL_F}, {13, 13, 30, 4, ID_TOOL_PPPP}, {15, 15, 75, 2, ID_TOOL_FORTEPIANO},
        {40, 15, 75, 2, ID_TOOL_FORTEPIANO},
    };
    for (const Case& c : cases) {
        CDynaSymbolChunk mark(1, c.level);
        EXPECT_EQ(mark.GetLevel(), c.subtype) << c.level;
        EXPECT_EQ(mark.GetVelocity(), c.velocity) << c.level;
        EXPECT_EQ(mark.GetWidthFactor(), c.width) << c.level;
        EXPECT_EQ(mark.GetToolId(nullptr), c.tool) << c.level;
    }
    // A text of its own sets the width by its bytes; without it the level's.
    CDynaSymbolChunk mf(2, 7);
    // "mf dolce" has eight bytes, hence the width 8 in place of level 7's own 3. Taking the text
    // away again must bring the 3 back.
    mf.SetUncommonName("mf dolce");
    EXPECT_EQ(mf.GetWidthFactor(), 8);
    mf.SetUncommonName(CString());
    EXPECT_EQ(mf.GetWidthFactor(), 3);
    // The mark has level 7, whose tool is ID_TOOL_MF, yet it matches the filter for ID_TOOL_FF:
    // the filter tells marks from expressions, not one level from another.
    EXPECT_TRUE(mf.MatchesFilter(nullptr, 0x10, ID_TOOL_FF, 0));
    EXPECT_FALSE(mf.MatchesFilter(nullptr, 0x10, ID_TOOL_EXPRESSION, 0));
    CExpressionChunk expression(3);
    EXPECT_TRUE(expression.MatchesFilter(nullptr, 0x10, ID_TOOL_EXPRESSION, 0));
    EXPECT_FALSE(expression.MatchesFilter(nullptr, 0x10, ID_TOOL_FF, 0));
}

TEST_F(DynaSymbolTest, MeasureListsStayInSystemOrder)
{
    CDynaSymbolChunk* pMark = Mark(0, 8, 100);
    ASSERT_NE(pMark, nullptr);
    // The chain put every measure under the mark; take them out and add
    // three in another order.
    for (int i = 0; i < 7; ++i)
        M(i)->SetStartDynamics(nullptr);
    // The order 6, 2, 4 differs from the order of the systems, so a list that merely appended
    // would give M(6) first. The expected list is sorted by system whatever the order of the
    // calls.
    for (int i : {6, 2, 4})
        M(i)->SetStartDynamics(pMark);
    EXPECT_EQ(pMark->GetMeasures(CDynaSymbolChunk::START_MEASURES), (std::vector<CMeasure*>{M(2), M(4), M(6)}));
}

TEST_F(DynaSymbolTest, AMarkScalesTheNotesAfterItAlongTheStaff)
{
    // The mark will stand at 10000 in measure 0. One note lies before it, one after it in the same
    // measure, and two in later measures, which are reached only through the dynamics carried from
    // measure to measure.
    CNoteChunk* pBefore = Note(0, 1000);
    CNoteChunk* pAfter = Note(0, 20000);
    CNoteChunk* pNext = Note(1, 1000);
    CNoteChunk* pLater = Note(2, 9000);
    CDynaSymbolChunk* pForte = Mark(0, 8, 10000);
    ASSERT_NE(pForte, nullptr);
    EXPECT_EQ(pBefore->GetEffectiveVelocity(), 85);
    EXPECT_EQ(pAfter->GetEffectiveVelocity(), 90);
    EXPECT_EQ(pNext->GetEffectiveVelocity(), 90);
    // The mark stands inside measure 0, so that measure begins with nothing in force and ends
    // under the mark. Measure 1 takes over what measure 0 ended with.
    EXPECT_EQ(M(1)->GetStartDynamics(), pForte);
    EXPECT_EQ(M(0)->GetStartDynamics(), nullptr);
    EXPECT_EQ(M(0)->GetEndDynamics(), pForte);
    // A note entered under the mark afterwards plays at its loudness too.
    EXPECT_EQ(Note(1, 20000)->GetEffectiveVelocity(), 90);
    // A later mark takes over from its place on.
    CDynaSymbolChunk* pPiano = Mark(2, 5, 5000);
    ASSERT_NE(pPiano, nullptr);
    EXPECT_EQ(pLater->GetEffectiveVelocity(), 60);
    EXPECT_EQ(pNext->GetEffectiveVelocity(), 90);
    // The velocity is the mark's; an undoable change reaches the notes.
    EXPECT_TRUE(pForte->SetVelocityUndoable(T(), 102));
    EXPECT_EQ(pAfter->GetEffectiveVelocity(), 102);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pAfter->GetEffectiveVelocity(), 90);
    // Moving the mark past a note leaves the note at its own velocity.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // At 25000 the mark lies behind pAfter at 20000 but still inside measure 0, so only the notes
    // from there on, such as pNext in measure 1, keep the 90.
    ASSERT_TRUE(pForte->SetPositionUndoable(T(), 25000));
    T()->End();
    EXPECT_EQ(pAfter->GetEffectiveVelocity(), 85);
    EXPECT_EQ(pNext->GetEffectiveVelocity(), 90);
}

TEST_F(DynaSymbolTest, ASuspendedStaffWorksItsMarksOutOnceTrackingResumes)
{
    CNoteChunk* pFirst = Note(0, 20000);
    CNoteChunk* pSecond = Note(2, 1000);
    CNoteChunk* pThird = Note(4, 1000);
    CStaff* pStaff = M(0)->GetStaff();
    ASSERT_NE(pStaff, nullptr);
    // From here until tracking resumes, marks can be entered and moved without the measures and
    // notes being worked out again, so the checks in between see the old state.
    pStaff->SuspendDynamicsTracking();
    CDynaSymbolChunk* pForte = Mark(0, 8, 10000);
    CDynaSymbolChunk* pPiano = Mark(3, 5, 5000);
    ASSERT_NE(pForte, nullptr);
    ASSERT_NE(pPiano, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // 15000 is still before pFirst at 20000. After tracking resumes the note must play at 90,
    // worked out from the mark's final place.
    ASSERT_TRUE(pForte->SetPositionUndoable(T(), 15000));
    T()->End();
    // Nothing along the staff follows the marks while suspended.
    EXPECT_EQ(M(2)->GetStartDynamics(), nullptr);
    EXPECT_EQ(pSecond->GetEffectiveVelocity(), 85);
    pStaff->ResumeDynamicsTracking();
    EXPECT_EQ(pFirst->GetEffectiveVelocity(), 90);
    EXPECT_EQ(pSecond->GetEffectiveVelocity(), 90);
    EXPECT_EQ(pThird->GetEffectiveVelocity(), 60);
    EXPECT_EQ(M(2)->GetStartDynamics(), pForte);
    EXPECT_EQ(M(4)->GetStartDynamics(), pPiano);
    // Measure 0 is not in the list because the forte stands inside it. Measure 3 is, because it
    // begins under the forte and the piano enters only at 5000, and from measure 4 on the piano is
    // in force.
    EXPECT_EQ(pForte->GetMeasures(CDynaSymbolChunk::START_MEASURES), (std::vector<CMeasure*>{M(1), M(2), M(3)}));
}

TEST_F(DynaSymbolTest, DeletedMarkComesBackWithPositionVelocityAndText)
{
    CNoteChunk* pNote = Note(1, 1000);
    CDynaSymbolChunk* pMark = Mark(0, 9, 10000);
    ASSERT_NE(pMark, nullptr);
    // The id is kept because it is what finds the mark again after the undo. The old pointer is
    // not used once the mark has been deleted.
    const DWORD id = pMark->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->SetPitchPosUndoable(T(), 0x08800200);
    // 120 is set by hand, so the velocity seen after the undo shows that the stored value came
    // back and not merely one derived from the level.
    pMark->SetVelocityUndoable(T(), 120);
    pMark->SetUncommonNameUndoable(T(), "ff sempre");
    T()->End();
    EXPECT_EQ(pNote->GetEffectiveVelocity(), 120);

    EXPECT_TRUE(pMark->DeleteUndoable(T()));
    // The deletion opens an operation of its own, whose label is the one for symbols. Expressions
    // use another label, checked in the next test.
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_SYMBOL);
    EXPECT_EQ(M(0)->FindChunkById(id), nullptr);
    EXPECT_EQ(M(1)->GetStartDynamics(), nullptr);
    EXPECT_EQ(pNote->GetEffectiveVelocity(), 85);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CDynaSymbolChunk*>(M(0)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetLevel(), 9);
    EXPECT_EQ(pBack->GetPitchPos(), 0x08800200);
    EXPECT_EQ(pBack->GetVelocity(), 120);
    EXPECT_EQ(pBack->GetUncommonName(), CString("ff sempre"));
    // The width is worked out again from the restored text: "ff sempre" has nine bytes.
    EXPECT_EQ(pBack->GetWidthFactor(), 9);
    EXPECT_EQ(pNote->GetEffectiveVelocity(), 120);
}

TEST_F(DynaSymbolTest, ExpressionsKeepTheirWordsThroughPasteAndUndo)
{
    T()->Begin(IDS_UNDO_INSERT_EXPRESSION);
    CExpressionChunk* pExpression = T()->InsertExpression(M(0), 10000);
    ASSERT_NE(pExpression, nullptr);
    pExpression->SetUncommonNameUndoable(T(), "dolce");
    T()->End();
    EXPECT_EQ(pExpression->GetWidthFactor(), 5);
    const DWORD id = pExpression->GetId();

    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The copy is entered in the map under the id of its source, which is how the test gets hold
    // of it. The last argument is added to the source's position: 10000 + 20000 = 30000.
    pExpression->InsertCopyUndoable(M(1), T(), &map, nullptr, 20000);
    T()->End();
    auto* pCopy = dynamic_cast<CExpressionChunk*>(map.Find(id));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetMeasure(), M(1));
    EXPECT_EQ(pCopy->GetPosition(), 30000); // not carried into the next measure
    EXPECT_EQ(pCopy->GetUncommonName(), CString("dolce"));
    EXPECT_EQ(pCopy->GetWidthFactor(), 5);

    EXPECT_TRUE(pExpression->DeleteUndoable(T()));
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_EXPRESSION);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CExpressionChunk*>(M(0)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetUncommonName(), CString("dolce"));
    EXPECT_EQ(pBack->GetWidthFactor(), 5);
}

TEST_F(DynaSymbolTest, APastedMarkKeepsItsVelocityAndOnlyKnownKindsAreInserted)
{
    CDynaSymbolChunk* pMark = Mark(0, 4, 10000);
    ASSERT_NE(pMark, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->SetVelocityUndoable(T(), 44);
    T()->End();
    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // With a shift of 0 the copy stands at 10000 in measure 3. Measure 4 is therefore the first to
    // begin under it, which shows that a pasted mark is chained along the staff like an entered
    // one.
    pMark->InsertCopyUndoable(M(3), T(), &map, nullptr, 0);
    T()->End();
    auto* pCopy = dynamic_cast<CDynaSymbolChunk*>(map.Find(pMark->GetId()));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetLevel(), 4);
    EXPECT_EQ(pCopy->GetVelocity(), 44);
    EXPECT_EQ(M(4)->GetStartDynamics(), pCopy);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // A tag that names no known kind of symbol gives null and inserts nothing, so callers must
    // check the result.
    EXPECT_EQ(T()->InsertSimpleMeasureChunk(M(0), MakeTag("xxxx"), 0, 100), nullptr);
    T()->End();
}

class DynaSymbolRecordsTest : public LoadedRecordsTest {};

TEST_F(DynaSymbolRecordsTest, LoadedMarksTakeTheWidthOfTheirLevel)
{
    // The numbers passed to Find below are the ids of the records in this fixture. Widths are
    // checked after the load because the constructor's value is replaced only once level and text
    // are known.
    Load("dynamics-marks", ROZ_CURRENT_VERSION, true);
    auto* pForte = Find<CDynaSymbolChunk>(15);
    auto* pText = Find<CDynaSymbolChunk>(45);
    auto* pExpression = Find<CExpressionChunk>(46);
    ASSERT_NE(pForte, nullptr);
    ASSERT_NE(pText, nullptr);
    ASSERT_NE(pExpression, nullptr);
    EXPECT_EQ(pForte->GetWidthFactor(), 1); // not the constructor's 2
    EXPECT_EQ(pText->GetWidthFactor(), 8);
    EXPECT_EQ(pExpression->GetWidthFactor(), 10);
    EXPECT_EQ(pForte->GetEvents().size(), 2u);
    EXPECT_EQ(pText->GetEvents().size(), 1u);
}
