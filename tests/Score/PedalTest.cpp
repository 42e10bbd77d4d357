// Long pedals and pedal marks: their records, the controller events their
// steps and marks send, the copies they keep in the other staves of a staff
// group, handles, deletion that undo restores, and the palette's view of
// the two long-pedal kinds.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/LongPedal.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/PedalMark.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Every event a symbol sends: (voice, controller, value, time).
std::vector<std::array<int, 4>> Events(const IControlChange& symbol)
{
    std::vector<std::array<int, 4>> events;
    for (int i = 0; i < symbol.GetEventCount(); ++i)
        events.push_back({symbol.GetControlVoice(i), symbol.GetController(i), symbol.GetValue(i),
                          symbol.GetControlTime(i)});
    return events;
}

// Per voice, the values a pedal symbol sends.
std::vector<int> ValuesOfVoice(const IControlChange& symbol, int nVoice)
{
    std::vector<int> values;
    for (const auto& event : Events(symbol)) {
        if (event[0] == nVoice)
            values.push_back(event[2]);
    }
    return values;
}

// A piano part: two staves of one group over two systems.
class PedalEditingTest : public ::testing::Test {
protected:
    PedalEditingTest()
        : m_grid(2, 2)
    {
        Staff(0)->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_FIRST);
        Staff(1)->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_LAST);
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nStaff, int nSystem) { return m_grid.Measure(nStaff, nSystem); }
    CStaff* Staff(int nStaff) { return m_grid.Measure(nStaff, 0)->GetStaff(); }
    CLongPedalChunkData* Pedal(int nKind, int x1, int nSystem2, int x2)
    {
        T()->Begin(IDS_UNDO_INSERT_PEDAL);
        CLongPedalChunkData* pPedal = T()->CreateLongPedal(nKind, M(0, 0), x1, M(0, nSystem2), x2);
        T()->End();
        return pPedal;
    }
    CLongPedalStepChunk* Step(CLongPedalChunkData* pPedal, int nSystem, int x)
    {
        T()->Begin(IDS_UNDO_INSERT_PEDAL);
        CLongPedalStepChunk* pStep = T()->InsertPedalStep(M(0, nSystem), x, pPedal);
        T()->End();
        return pStep;
    }
    static std::vector<int> Places(const CLongPedalChunkData* pPedal)
    {
        std::vector<int> places;
        for (const CLongPedalStepChunk* pStep : pPedal->GetSteps())
            places.push_back(pStep->GetMeasure()->GetSystemIndex() * 100000 + pStep->GetPosition());
        return places;
    }

    // Before the grid: the chunks give their handles back when destroyed.
    CHandlePool m_handles;
    ScoreGrid m_grid;
};

} // namespace

using PedalRecordsTest = LoadedRecordsTest;

TEST_F(PedalRecordsTest, StepsAndMarksSendTheDamperPedalByTheirRole)
{
    Load("pedal-gliss-tremolo-part", ROZ_CURRENT_VERSION, true);
    auto* pPedal = Find<CLongPedalChunkData>(50);
    ASSERT_NE(pPedal, nullptr);
    EXPECT_EQ(pPedal->GetKind(), LONG_PEDAL_LINE);
    EXPECT_EQ(pPedal->GetValue(), 0x087FE000);
    EXPECT_EQ(pPedal->GetHeight(), 2048);
    ASSERT_EQ(pPedal->GetSteps().size(), 3u);
    EXPECT_TRUE(pPedal->IsComplete());

    // First step: a release and a press per voice; middle step: two
    // releases and a press; last step: one release. All on controller 64.
    struct Case {
        DWORD id;
        int count;
        std::vector<int> perVoice;
    } const cases[] = {{60, 8, {0, 127}}, {61, 12, {0, 0, 127}}, {62, 4, {0}}, {70, 8, {0, 127}}, {71, 4, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* pSymbol = dynamic_cast<IControlChange*>(Find<CMeasureChunk>(c.id));
        ASSERT_NE(pSymbol, nullptr);
        EXPECT_EQ(pSymbol->GetEventCount(), c.count);
        for (int voice = 0; voice < 4; ++voice)
            EXPECT_EQ(ValuesOfVoice(*pSymbol, voice), c.perVoice);
        for (const auto& event : Events(*pSymbol))
            EXPECT_EQ(event[1], MIDI_CONTROLLER_SUSTAIN);
    }
    auto* pMark = Find<CPedalChunk>(70);
    EXPECT_EQ(pMark->GetWidthFactor(), 3);
    EXPECT_EQ(Find<CPedalChunk>(71)->GetWidthFactor(), 2);
    EXPECT_EQ(pMark->GetPitchPos(), int(CPedalBaseChunk::kDefaultPitchPos));

    // The file saves again byte for byte (after its header).
    const Bytes file = FixtureBytes("pedal-gliss-tremolo-part");
    EXPECT_EQ(WriteRoots(), Bytes(file.begin() + 6, file.end()));
}

TEST_F(PedalRecordsTest, ALongPedalDroppedWithItsStaffTakesItsStepsAlong)
{
    // The part lists no staff: staff 2 drops, its long pedal with it, and
    // the pedal's steps leave the measures, which the part keeps.
    Load("pedal-of-an-unlisted-staff", ROZ_CURRENT_VERSION, true);
    for (DWORD id : {2, 50, 60, 61, 62}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Find<CScoreObject>(id), nullptr);
    }
    ASSERT_NE(Find<CMeasure>(21), nullptr);
    EXPECT_EQ(Find<CMeasure>(21)->GetChunks().size(), 1u); // the chord of event 200
    EXPECT_NE(Find<CPedalChunk>(70), nullptr);
}

TEST_F(PedalEditingTest, StepsStaySortedAndBoundTheLine)
{
    CLongPedalChunkData* pPedal = Pedal(LONG_PEDAL_LINE, 20000, 1, 9000);
    ASSERT_NE(pPedal, nullptr);
    EXPECT_EQ(pPedal->GetValue(), int(CLongPedalChunkData::kDefaultPosition));
    EXPECT_EQ(pPedal->GetHeight(), CLongPedalChunkData::kDefaultHeight);
    // Inserted out of order: the list stays sorted by system, then x.
    CLongPedalStepChunk* pMiddle = Step(pPedal, 0, 30000);
    Step(pPedal, 1, 1000);
    EXPECT_EQ(Places(pPedal), (std::vector<int>{20000, 30000, 101000, 109000}));
    EXPECT_EQ(pPedal->GetPieces().size(), 2u);
    EXPECT_EQ(pPedal->GetFirstChunk()->GetPieceLeft(), pPedal->GetSteps().front()->GetX());
    EXPECT_EQ(pPedal->GetLastChunk()->GetPieceRight(), pPedal->GetSteps().back()->GetX());
    EXPECT_EQ(pMiddle->GetEventCount(), 12);
    EXPECT_EQ(pPedal->GetSteps().back()->GetEventCount(), 4);

    // A step without data sends nothing.
    CLongPedalStepChunk lone(m_grid.NewId());
    EXPECT_EQ(lone.GetEventCount(), 0);
}

TEST_F(PedalEditingTest, AStepDestroyedOnItsOwnLeavesItsPedal)
{
    CLongPedalChunkData* pPedal = Pedal(LONG_PEDAL_LINE, 2000, 0, 20000);
    CLongPedalStepChunk* pMiddle = Step(pPedal, 0, 10000);
    ASSERT_EQ(Places(pPedal), (std::vector<int>{2000, 10000, 20000}));
    ASSERT_TRUE(pMiddle->RemoveFromMeasure(pMiddle->GetMeasure(), true, nullptr));
    EXPECT_EQ(Places(pPedal), (std::vector<int>{2000, 20000}));
}

TEST_F(PedalEditingTest, StepsAndMarksKeepACopyInTheOtherStaffOfTheirGroup)
{
    CLongPedalChunkData* pPedal = Pedal(LONG_PEDAL_LINE, 2000, 0, 20000);
    ASSERT_NE(pPedal, nullptr);
    CLongPedalStepChunk* pFirst = pPedal->GetSteps().front();
    ASSERT_EQ(pFirst->GetVisitors().size(), 1u);
    CMeasureChunk* pVisitor = pFirst->GetVisitors().front();
    EXPECT_EQ(pVisitor->GetMeasure(), M(1, 0));
    EXPECT_EQ(pVisitor->GetPosition(), 2000);
    EXPECT_EQ(Events(*dynamic_cast<IControlChange*>(pVisitor)), Events(*pFirst));

    // Moving the step moves its copy; into another system, the copy there
    // replaces the old one.
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    pFirst->SetPositionUndoable(T(), 5000);
    T()->End();
    EXPECT_EQ(pFirst->GetVisitors().front()->GetPosition(), 5000);
    const size_t before = M(1, 0)->GetChunks().size();
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    pFirst->SetMeasureUndoable(T(), M(0, 1));
    T()->End();
    ASSERT_EQ(pFirst->GetVisitors().size(), 1u);
    EXPECT_EQ(pFirst->GetVisitors().front()->GetMeasure(), M(1, 1));
    EXPECT_EQ(M(1, 0)->GetChunks().size(), before - 1);

    // A 'Ped' mark: one copy, both send eight events at the same time; the
    // copy goes with the mark.
    T()->Begin(CPedalChunk::GetInsertLabel(PEDAL_MARK_DOWN));
    CPedalChunk* pMark = T()->InsertPedalMark(M(0, 0), PEDAL_MARK_DOWN, 12000);
    T()->End();
    ASSERT_NE(pMark, nullptr);
    ASSERT_EQ(pMark->GetVisitors().size(), 1u);
    auto* pCopy = dynamic_cast<IControlChange*>(pMark->GetVisitors().front());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetEventCount(), 8);
    EXPECT_EQ(Events(*pCopy), Events(*pMark));
    const size_t withCopy = M(1, 0)->GetChunks().size();
    const DWORD markId = pMark->GetId();
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    pMark->DeleteUndoable(T());
    T()->End();
    EXPECT_EQ(M(1, 0)->GetChunks().size(), withCopy - 1);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CPedalChunk*>(M(0, 0)->FindChunkById(markId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetVisitors().size(), 1u);
}

TEST_F(PedalEditingTest, HandlesDragTheLineTheHooksAndTheSteps)
{
    CLongPedalChunkData* pPedal = Pedal(LONG_PEDAL_LINE, 2000, 0, 20000);
    CLongPedalStepChunk* pMiddle = Step(pPedal, 0, 10000);
    CHandlePool& pool = m_handles;
    std::vector<int> handles;
    for (CLongPedalStepChunk* pStep : pPedal->GetSteps())
        pStep->AddHitItems(&pool, &handles, nullptr);
    // Two handles at each end, one halfway up at the middle step.
    ASSERT_EQ(handles.size(), 5u);
    const int line = pPedal->GetValue();
    EXPECT_EQ(pool[handles[2]].anchorY, unsigned(line + CLongPedalChunkData::kDefaultHeight / 2));
    EXPECT_EQ(pool[handles[2]].handleKind, 1u);
    // The hook-top handle of the last step sets the height for the whole line.
    CDrawnItem& top = pool[handles[4]];
    EXPECT_EQ(top.handleKind, 5u);
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    pPedal->GetSteps().back()->DragTo(&top, pPedal->GetSteps().back()->GetX(), line + 3000, T());
    T()->End();
    EXPECT_EQ(pPedal->GetHeight(), 3000);
    EXPECT_EQ(pMiddle->GetPosition(), 10000);
}

TEST_F(PedalEditingTest, DeletingALongPedalAndUndoingRestoresItsStepsAndValues)
{
    CLongPedalChunkData* pPedal = Pedal(LONG_PEDAL_BRACKET, 2000, 1, 20000);
    Step(pPedal, 0, 10000);
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    pPedal->SetPitchesUndoable(T(), 0x087FE800);
    pPedal->SetProperty0Undoable(T(), 1500);
    // A file's hidden pedal line came back shown.
    pPedal->SetHiddenUndoable(T(), true);
    T()->End();
    const DWORD id = pPedal->GetId();
    const std::vector<int> places = Places(pPedal);

    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    EXPECT_TRUE(pPedal->DeleteUndoable(T(), 0));
    T()->End();
    EXPECT_EQ(Staff(0)->FindLongChunkData(id), nullptr);
    EXPECT_TRUE(M(1, 0)->GetChunks().empty());

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CLongPedalChunkData*>(Staff(0)->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetKind(), LONG_PEDAL_BRACKET);
    EXPECT_EQ(pBack->GetValue(), 0x087FE800);
    EXPECT_EQ(pBack->GetHeight(), 1500);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(Places(pBack), places);
    EXPECT_EQ(pBack->GetSteps().front()->GetVisitors().size(), 1u);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Staff(0)->FindLongChunkData(id), nullptr);
}

TEST_F(PedalEditingTest, KindsDifferInToolAndFilterOnly)
{
    CLongPedalChunkData* pBracket = Pedal(LONG_PEDAL_BRACKET, 2000, 0, 20000);
    CLongPedalChunkData* pLine = Pedal(LONG_PEDAL_LINE, 2000, 0, 20000);
    CLongChunk* pBracketPiece = pBracket->GetFirstChunk();
    CLongChunk* pLinePiece = pLine->GetFirstChunk();
    ASSERT_NE(pBracketPiece, nullptr);
    ASSERT_NE(pLinePiece, nullptr);
    EXPECT_EQ(pBracketPiece->GetToolId(nullptr), ID_TOOL_PEDAL_BRACKET);
    EXPECT_EQ(pLinePiece->GetToolId(nullptr), ID_TOOL_PEDAL_LINE);
    EXPECT_FALSE(pBracketPiece->MatchesFilter(nullptr, 0x10, ID_TOOL_PEDAL_LINE, 0));
    EXPECT_TRUE(pLinePiece->MatchesFilter(nullptr, 0x10, ID_TOOL_PEDAL_LINE, 0));
    EXPECT_TRUE(pBracketPiece->MatchesFilter(nullptr, 0x40, ID_TOOL_PEDAL_LINE, 0));
    EXPECT_EQ(pBracketPiece->GetPieceLeft(), pLinePiece->GetPieceLeft());
    EXPECT_EQ(pBracketPiece->GetPieceRight(), pLinePiece->GetPieceRight());
}

TEST_F(PedalEditingTest, APastedLongPedalKeepsItsKindPlaceAndSteps)
{
    CLongPedalChunkData* pPedal = Pedal(LONG_PEDAL_BRACKET, 2000, 0, 20000);
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    pPedal->SetPitchesUndoable(T(), 0x087FE800);
    pPedal->SetProperty0Undoable(T(), 1500);
    T()->End();
    CPasteAssociationsMap map;
    map.AssociateMeasure(M(0, 0)->GetId(), 0, M(1, 0));
    T()->Begin(IDS_UNDO_INSERT_PEDAL);
    auto* pCopy = dynamic_cast<CLongPedalChunkData*>(pPedal->CreateEndsUndoable(Staff(1), T(), &map, 0, 20000));
    T()->End();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetKind(), LONG_PEDAL_BRACKET);
    EXPECT_EQ(pCopy->GetValue(), 0x087FE800);
    EXPECT_EQ(pCopy->GetHeight(), 1500);
    // The end carried past the measure's right edge into the next system.
    ASSERT_EQ(pCopy->GetSteps().size(), 2u);
    EXPECT_EQ(pCopy->GetSteps().front()->GetMeasure(), M(1, 0));
    EXPECT_EQ(pCopy->GetSteps().front()->GetPosition(), 22000);
    EXPECT_EQ(pCopy->GetSteps().back()->GetMeasure(), M(1, 1));
    EXPECT_EQ(pCopy->GetSteps().back()->GetPosition(), 40000 - MEASURE_X_END);
}

TEST(PedalMarkTest, MarksOfEitherKindAndTheirLabels)
{
    ScoreGrid grid(1, 1);
    grid.Transaction()->Begin(IDS_UNDO_INSERT_PEDAL);
    CPedalChunk* pUp = grid.Transaction()->InsertPedalMark(grid.Measure(0, 0), PEDAL_MARK_UP, 1000);
    CPedalChunk* pOdd = grid.Transaction()->InsertPedalMark(grid.Measure(0, 0), 5, 2000);
    grid.Transaction()->End();
    ASSERT_NE(pUp, nullptr);
    ASSERT_NE(pOdd, nullptr);
    EXPECT_EQ(pUp->GetWidthFactor(), 2);
    EXPECT_EQ(pUp->GetToolId(nullptr), ID_TOOL_PEDAL_UP);
    // A subtype of neither mark plays as '*' and takes its tool.
    EXPECT_EQ(pOdd->GetEventCount(), 4);
    EXPECT_EQ(pOdd->GetToolId(nullptr), ID_TOOL_PEDAL_UP);
    EXPECT_TRUE(pUp->GetVisitors().empty());

    // The '*' mark's insertion has its own label.
    CString up;
    CString down;
    ASSERT_TRUE(up.LoadString(CPedalChunk::GetInsertLabel(PEDAL_MARK_UP)));
    ASSERT_TRUE(down.LoadString(CPedalChunk::GetInsertLabel(PEDAL_MARK_DOWN)));
    EXPECT_EQ(up, CString("Insert pedal up '*' mark"));
    EXPECT_EQ(down, CString("Insert pedal down 'Ped' mark"));
}
