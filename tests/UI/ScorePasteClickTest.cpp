// Paste by clicking in the score window: Copy, then Paste (or Paste
// Replace) waits for a click, and the click pastes at the place under the
// pointer in one undo step; a click beside the measures pastes nothing, and
// Escape leaves the paste mode.
#include "ScoreWindowKit.h"

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Shell/Quavermill4Doc.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Score/Measure.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/ScoreViewOperations.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <fstream>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;

constexpr UINT kPasteClickLeft = 0x1;
constexpr UINT kPasteClickEscape = 27;
constexpr int kPasteClickPaste = 57637;
constexpr int kPasteClickPasteReplace = 57639;

// Four quarters in the first measure, a whole note in the third, the rest
// of the eight 4/4 measures empty.
std::string PasteClickScoreXml()
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>Music</part-name></score-part></part-list>
<part id="P1">)";
    const auto note = [](const char* pszStep, int nDuration, const char* pszType) {
        return std::string("<note><pitch><step>") + pszStep + "</step><octave>5</octave></pitch><duration>"
               + std::to_string(nDuration) + "</duration><type>" + pszType + "</type></note>";
    };
    for (int i = 1; i <= 8; ++i) {
        xml += "<measure number=\"" + std::to_string(i) + "\">";
        if (i == 1) {
            xml += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
            for (const char* pszStep : {"C", "D", "E", "F"})
                xml += note(pszStep, 1, "quarter");
        }
        if (i == 3)
            xml += note("A", 4, "whole");
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>\n";
}

class ScorePasteClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPaletteManager().ResetForTesting();
        CScoreClipboard::ForApplication().Clear();
        ASSERT_TRUE(m_folder.isValid());
        const std::string path = m_folder.filePath("paste.xml").toStdString();
        std::ofstream(path) << PasteClickScoreXml();
        const qv::testing::EditedScorePane pane = qv::testing::OpenMaximisedScorePane(m_scene, path);
        m_pDocument = pane.pDocument;
        m_pView = pane.pView;
        m_pContext = pane.pContext;
        m_pScore = pane.pScore;
        ASSERT_NE(m_pContext, nullptr);
        // The view's commands (Copy, Paste) go to the score pane.
        ScoreWindowScene::FrameOf(m_pView)->SetActiveView(m_pView);
        Paint();
    }
    void TearDown() override
    {
        GetPaletteManager().ResetForTesting();
        CScoreClipboard::ForApplication().Clear();
    }
    void Paint()
    {
        m_pView->Invalidate(FALSE);
        ProcessPendingEvents();
        m_pContext->EnsureSynced();
    }
    CMeasure* Measure(int nColumn) { return m_pScore->GetPart(0)->GetSystemManager()->GetSystem(nColumn)->GetMeasure(0); }
    int Chords(int nColumn)
    {
        int n = 0;
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot)
            n += int(Measure(nColumn)->GetVoiceChords(slot).size());
        return n;
    }
    // The client point of a fraction of a measure's width on the first
    // line, on the staff's middle line.
    CPoint ClientPoint(int nColumn, double dFraction)
    {
        m_pContext->EnsureSynced();
        CStaffLine* pLine = m_pScore->GetScorePage(0)->GetLayout(0)->GetLine(0);
        CMeasure* pMeasure = Measure(nColumn);
        int nOffset = 0;
        EXPECT_TRUE(pLine->OffsetInMeasure(pMeasure, 0, &nOffset));
        const int x = -nOffset + pMeasure->GetSystem()->GetLeftX() + int(pMeasure->GetWidth() * dFraction);
        CDrawContext& draw = m_pContext->GetDrawContext();
        draw.SetCurrentStaffLine(pLine);
        const int y = draw.FinePositionToY(int(unsigned(0x88004) << 8));
        const CPoint scroll = m_pView->GetScrollPosition();
        return CPoint(draw.ToPixels(x) - scroll.x + m_pView->GetRulerLeft(), y - scroll.y + m_pView->GetRulerTop());
    }
    void Click(CPoint client)
    {
        m_pView->OnMouseMove(0, client);
        Paint();
        m_pView->OnLButtonDown(kPasteClickLeft, client);
        m_pView->OnLButtonUp(0, client);
        Paint();
    }
    void Command(int nID)
    {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        pAction->trigger();
        ProcessPendingEvents();
    }
    // The first measure's four quarters selected and copied.
    void CopyFirstMeasure()
    {
        CGraphicEntryPool& pool = m_pScore->GetRecordPools()->entries;
        int nSelected = 0;
        for (int i = 0; i < pool.GetCapacity(); ++i) {
            ChunkGraphicEntry& entry = pool[i];
            auto* pStem = entry.pool != nullptr ? dynamic_cast<CStemChunk*>(entry.chunk) : nullptr;
            if (pStem != nullptr && pStem->GetVerticalEvent() != nullptr
                && pStem->GetVerticalEvent()->GetMeasure() == Measure(0)) {
                m_pContext->GetSelection()->AddDrawnItem(&entry);
                ++nSelected;
            }
        }
        ASSERT_EQ(nSelected, 4);
        // The Select tool, as a user selecting notes has it.
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_SELECT);
        m_pContext->Copy();
        ASSERT_FALSE(CScoreClipboard::ForApplication().IsEmpty());
    }
    size_t Steps() const { return m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).size(); }
    int LastLabel() const
    {
        const std::vector<int> labels = m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO);
        return labels.empty() ? 0 : labels.front();
    }
    DWORD PasteBits() const { return GetPaletteManager().GetMode() & (PM_PASTE | PM_PASTE_REPLACE); }

    ScoreWindowScene m_scene{1400, 1000};
    QTemporaryDir m_folder;
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
    ScoreContext* m_pContext = nullptr;
    CScore* m_pScore = nullptr;
};

TEST_F(ScorePasteClickTest, AClickInPasteModePastesThereInOneStepThatUndoGivesBack)
{
    CopyFirstMeasure();
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = Steps();
    Command(kPasteClickPaste);
    EXPECT_EQ(PasteBits(), PM_PASTE);
    EXPECT_EQ(Chords(4), 0);
    // An empty measure, away from any barline: the place under the pointer.
    const CPoint at = ClientPoint(4, 0.3);
    m_pView->OnMouseMove(0, at);
    const ChunkGraphicEntry* pHot = m_pContext->GetHotItem();
    EXPECT_TRUE(pHot == nullptr || pHot->chunk == nullptr) << pHot->chunk->GetTag();
    Click(at);
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_PASTE);
    EXPECT_EQ(Chords(4), 4);
    EXPECT_EQ(Chords(0), 4);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(m_pView->GetScrollArea()->grab().toImage().save(strFolder + "/ScorePasteClickTest-Pasted.png"));

    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);

    // Beside the measures (the margin left of the staff) nothing can be
    // pasted: no step, the score unchanged.
    const CPoint margin(m_pView->GetRulerLeft() + 3, at.y);
    Click(margin);
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);

    // Escape leaves the paste mode: a click then pastes nothing.
    m_pView->OnKeyDown(kPasteClickEscape, 1, 0);
    EXPECT_EQ(PasteBits(), 0u);
    Click(at);
    EXPECT_EQ(Steps(), nSteps);
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

TEST_F(ScorePasteClickTest, PasteReplaceTakesTheNotesWhereThePastedOnesGo)
{
    CopyFirstMeasure();
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const size_t nSteps = Steps();
    Command(kPasteClickPasteReplace);
    EXPECT_EQ(PasteBits(), PM_PASTE_REPLACE);
    ASSERT_EQ(Chords(2), 1);
    Click(ClientPoint(2, 0.02));
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastLabel(), IDS_UNDO_PASTE);
    // The whole note gave way to the four quarters.
    EXPECT_EQ(Chords(2), 4);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);

    // Another tool leaves the paste mode as well.
    CScoreViewOperations::SelectPaletteTool(m_pView, ID_TOOL_NOTE_QUARTER);
    EXPECT_EQ(PasteBits(), 0u);
}

} // namespace
} // namespace qv
