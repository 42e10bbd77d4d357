// The mouse modes of the score pane that change what plays rather than what
// is drawn: the voice tool, and drawing the velocity and tempo controllers.
// Each press or stroke is one undo step and undo gives back the ROZ bytes.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoRubato.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace qv {
namespace {

using qv::testing::SuiteFile;

std::vector<BYTE> MouseModesRozBytes(CScore* pScore)
{
    CRozWriter writer;
    pScore->Write(&writer, false);
    return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

class ScoreMouseModesTest : public qv::testing::EditedScoreWindowTest {
protected:
    void SetUp() override
    {
        EditedScoreWindowTest::SetUp();
        Open(SuiteFile("01a-Pitches-Pitches.xml"));
    }
    void TearDown() override
    {
        if (m_pContext != nullptr) {
            m_pContext->SetControllerFlags(0);
            m_pContext->SetCurvesShown(false, false);
        }
        EditedScoreWindowTest::TearDown();
    }
    CMeasure* MeasureOfColumn(int nColumn) const
    {
        return m_pScore->GetPart(0)->GetSystemManager()->GetSystem(nColumn)->GetMeasure(0);
    }
    // The placed chord entries of the column, left to right.
    std::vector<ChunkGraphicEntry*> ChordEntries(int nColumn)
    {
        std::vector<ChunkGraphicEntry*> entries;
        CGraphicEntryPool& pool = m_pScore->GetRecordPools()->entries;
        const CMeasure* pMeasure = MeasureOfColumn(nColumn);
        for (int i = 0; i < pool.GetCapacity(); ++i) {
            ChunkGraphicEntry& entry = pool[i];
            const auto* pChord = entry.pool != nullptr ? dynamic_cast<CStemChunk*>(entry.chunk) : nullptr;
            if (pChord != nullptr && pChord->GetMeasure() == pMeasure)
                entries.push_back(&entry);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const ChunkGraphicEntry* a, const ChunkGraphicEntry* b) { return a->left < b->left; });
        return entries;
    }
    // The client y of a fine position on the staff line of the entry.
    int ClientYOfFine(ChunkGraphicEntry* pEntry, int nFine)
    {
        CDrawContext& draw = m_pContext->GetDrawContext();
        draw.SetCurrentStaffLine(pEntry->owner);
        draw.SetOriginToStaffLine();
        return draw.FinePositionToY(nFine) - m_pView->GetScrollPosition().y + m_pView->GetRulerTop();
    }
    // A controller curve shown by its command, as the user shows it (32988
    // velocity, 32989 tempo): the view keeps the curve shown from then on.
    // The layout places its entries again.
    void ShowCurve(int nCommand)
    {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nCommand);
        ASSERT_NE(pAction, nullptr) << nCommand;
        pAction->trigger();
        Repaint();
    }
    // The left button pressed at one point, moved through the others and
    // released at the last.
    void Stroke(const std::vector<CPoint>& points)
    {
        m_pView->OnMouseMove(0, points.front());
        m_pView->OnLButtonDown(MK_LBUTTON, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            m_pView->OnMouseMove(MK_LBUTTON, points[i]);
        m_pView->OnLButtonUp(0, points.back());
        Repaint();
    }
    static std::vector<CTempoRubatoChunk*> TempoMarks(const CMeasure* pMeasure)
    {
        std::vector<CTempoRubatoChunk*> marks;
        for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (auto* pMark = dynamic_cast<CTempoRubatoChunk*>(pChunk))
                marks.push_back(pMark);
        }
        return marks;
    }
};

// The voice tool on a chord of a measure written in one voice: the chord
// goes to the second voice and stays there, stem down, the first voice
// going on through it with a rest as long as the chord.
TEST_F(ScoreMouseModesTest, TheVoiceToolPutsAChordInTheChosenVoiceWhereItStays)
{
    std::vector<ChunkGraphicEntry*> chords = ChordEntries(1);
    ASSERT_GE(chords.size(), 2u);
    auto* pChord = static_cast<CStemChunk*>(chords[1]->chunk);
    ASSERT_EQ(pChord->GetVoice(), 0);
    const int nDuration = pChord->GetDurationCode();
    CVerticalEventChunk* pEvent = pChord->GetVerticalEvent();
    const std::vector<BYTE> before = MouseModesRozBytes(m_pScore);
    const int nSteps = Steps();
    m_pContext->SetCurrentVoice(2);
    UseTool(PM_VOICE, 0);
    ClickOnScore(ClientAt(chords[1]));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_VOICE);
    // Laid out and drawn again, the chord is still in the second voice.
    EXPECT_EQ(pChord->GetVoice(), 1);
    EXPECT_EQ(pChord->GetPermanentVoice(), 1);
    EXPECT_EQ(pEvent->GetVoiceChunk(1), pChord);
    EXPECT_TRUE(pChord->IsStemDown());
    const auto* pRest = dynamic_cast<CRestChunk*>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetDurationCode(), nDuration);
    EXPECT_EQ(pEvent->CountVoiceChunks(), 2);

    // The same press again changes nothing.
    chords = ChordEntries(1);
    const auto pressed = std::find_if(chords.begin(), chords.end(),
                                      [pChord](ChunkGraphicEntry* pEntry) { return pEntry->chunk == pChord; });
    ASSERT_NE(pressed, chords.end());
    ClickOnScore(ClientAt(*pressed));
    EXPECT_EQ(Steps(), nSteps + 1);

    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(MouseModesRozBytes(m_pScore), before);
}

// A stroke over the velocity controller gives the events under it the
// velocity of its height, in one step "Change velocity"; the notes before
// and after the stroke keep theirs.
TEST_F(ScoreMouseModesTest, AStrokeOverTheVelocityCurveSetsTheNotesUnderItInOneStep)
{
    UseTool(PM_INSERT, ID_TOOL_NOTE_8TH);
    ShowCurve(ID_VELOCITY_CURVE);
    std::vector<ChunkGraphicEntry*> chords = ChordEntries(1);
    ASSERT_GE(chords.size(), 4u);
    const std::vector<BYTE> before = MouseModesRozBytes(m_pScore);
    const int nSteps = Steps();
    const int y = ClientYOfFine(chords[1], OVERLAY_BOTTOM + 100 * OVERLAY_VELOCITY_STEP);
    const CPoint from(ClientAt(chords[1]).x - 4, y);
    const CPoint middle(ClientAt(chords[2]).x, y);
    const CPoint to(ClientAt(chords[2]).x + 4, y);
    Stroke({from, middle, to});
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_VELOCITY);
    const auto velocityOf = [](ChunkGraphicEntry* pEntry) {
        return static_cast<CStemChunk*>(pEntry->chunk)->GetNotes().front()->GetVelocity();
    };
    for (int i : {1, 2}) {
        EXPECT_GE(velocityOf(chords[size_t(i)]), 97) << i;
        EXPECT_LE(velocityOf(chords[size_t(i)]), 103) << i;
    }
    EXPECT_EQ(velocityOf(chords[0]), velocityOf(chords[3]));
    EXPECT_NE(velocityOf(chords[0]), velocityOf(chords[1]));
    // No note was inserted by the press.
    EXPECT_EQ(ChordEntries(1).size(), chords.size());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(MouseModesRozBytes(m_pScore), before);
}

// A press on the tempo controller puts a hidden tempo mark of its height
// where it was pressed; dragging on gives every event passed a mark of the
// pointer's height, either way. The press and the drag are one step "Edit
// tempo". A second stroke over the same events replaces the marks of the
// first, the press's own among them, neighbours included.
TEST_F(ScoreMouseModesTest, ATempoStrokeMarksThePressAndEveryEventPassedInOneStep)
{
    UseTool(PM_INSERT, ID_TOOL_NOTE_8TH);
    ShowCurve(ID_RUBATO_CURVE);
    for (const bool bLeftToRight : {true, false}) {
        SCOPED_TRACE(bLeftToRight ? "left to right" : "right to left");
        std::vector<ChunkGraphicEntry*> chords = ChordEntries(1);
        ASSERT_GE(chords.size(), 4u);
        const CMeasure* pMeasure = MeasureOfColumn(1);
        ASSERT_TRUE(TempoMarks(pMeasure).empty());
        std::vector<int> passed;
        for (size_t i = 0; i < 3; ++i)
            passed.push_back(static_cast<CStemChunk*>(chords[i]->chunk)->GetVerticalEvent()->GetPosition());
        const std::vector<BYTE> before = MouseModesRozBytes(m_pScore);
        const int nSteps = Steps();
        const auto stroke = [&](int nAmount) {
            const int y = ClientYOfFine(chords[0], CStaffLine::TempoToPosition(nAmount));
            const CPoint left(ClientAt(chords[0]).x - 6, y);
            const CPoint right(ClientAt(chords[2]).x + 2, y);
            if (bLeftToRight)
                Stroke({left, right});
            else
                Stroke({right, left});
        };
        // One mark at each of the three events passed and the press's own,
        // all of the stroke's amount.
        const auto expectMarks = [&](int nAmount) {
            const std::vector<CTempoRubatoChunk*> marks = TempoMarks(pMeasure);
            EXPECT_EQ(marks.size(), 4u);
            for (const CTempoRubatoChunk* pMark : marks) {
                EXPECT_NEAR(pMark->GetRubato(), nAmount, 8) << pMark->GetPosition();
                EXPECT_TRUE(pMark->IsHidden());
            }
            for (int nPosition : passed) {
                EXPECT_EQ(std::count_if(marks.begin(), marks.end(),
                                        [nPosition](CTempoRubatoChunk* pMark) {
                                            return pMark->GetPosition() == nPosition;
                                        }),
                          1)
                    << nPosition;
            }
        };
        // Half way up the band above the middle: a quicker tempo.
        stroke(75);
        EXPECT_EQ(Steps(), nSteps + 1);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_EDIT_TEMPO);
        expectMarks(75);
        const std::vector<BYTE> afterFirst = MouseModesRozBytes(m_pScore);
        // The same way again, half way down: a slower tempo everywhere. (The
        // layout placed its entries again.)
        chords = ChordEntries(1);
        stroke(-75);
        EXPECT_EQ(Steps(), nSteps + 2);
        expectMarks(-75);
        EXPECT_EQ(ChordEntries(1).size(), chords.size());
        ASSERT_TRUE(m_pContext->Undo());
        Repaint();
        EXPECT_EQ(MouseModesRozBytes(m_pScore), afterFirst);
        ASSERT_TRUE(m_pContext->Undo());
        Repaint();
        EXPECT_EQ(MouseModesRozBytes(m_pScore), before);
        EXPECT_TRUE(TempoMarks(pMeasure).empty());
    }
}

// A tempo press in a hidden measure shows the measure, in the same step as
// its mark.
TEST_F(ScoreMouseModesTest, ATempoPressInAHiddenMeasureShowsIt)
{
    CMeasure* pMeasure = MeasureOfColumn(1);
    pMeasure->SetVisibleUndoable(m_pDocument->GetTransaction(), false);
    m_pScore->RelayoutParts();
    UseTool(PM_INSERT, ID_TOOL_NOTE_8TH);
    ShowCurve(ID_RUBATO_CURVE);
    std::vector<ChunkGraphicEntry*> chords = ChordEntries(1);
    ASSERT_GE(chords.size(), 2u);
    const std::vector<BYTE> before = MouseModesRozBytes(m_pScore);
    const int nSteps = Steps();
    Stroke({CPoint(ClientAt(chords[1]).x, ClientYOfFine(chords[1], CStaffLine::TempoToPosition(50)))});
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_EDIT_TEMPO);
    EXPECT_TRUE(pMeasure->IsVisible());
    const std::vector<CTempoRubatoChunk*> marks = TempoMarks(pMeasure);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks.front()->GetRubato(), 50, 8);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_FALSE(pMeasure->IsVisible());
    EXPECT_EQ(MouseModesRozBytes(m_pScore), before);
}

// A tempo press below the band (8 steps under the bottom line) starts the
// drag but marks nothing; a press on the velocity controller without a move
// records nothing either.
TEST_F(ScoreMouseModesTest, ControllerPressesThatDrawNothingRecordNothing)
{
    UseTool(PM_INSERT, ID_TOOL_NOTE_8TH);
    ShowCurve(ID_RUBATO_CURVE);
    std::vector<ChunkGraphicEntry*> chords = ChordEntries(1);
    ASSERT_GE(chords.size(), 2u);
    const std::vector<BYTE> before = MouseModesRozBytes(m_pScore);
    const int nSteps = Steps();
    const CPoint below(ClientAt(chords[1]).x, ClientYOfFine(chords[1], OVERLAY_BOTTOM - 256));
    m_pView->OnMouseMove(0, below);
    m_pView->OnLButtonDown(MK_LBUTTON, below);
    EXPECT_EQ(m_pContext->GetDragMode(), ScoreContext::DRAG_TEMPO);
    m_pView->OnLButtonUp(0, below);
    EXPECT_TRUE(TempoMarks(MeasureOfColumn(1)).empty());
    ShowCurve(ID_VELOCITY_CURVE);
    chords = ChordEntries(1);
    ClickOnScore(ClientAt(chords[1]));
    EXPECT_EQ(m_pContext->GetDragMode(), ScoreContext::DRAG_NONE);
    EXPECT_EQ(m_pDocument->GetTransaction()->GetDepth(), 0);
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(MouseModesRozBytes(m_pScore), before);
}

} // namespace
} // namespace qv
