// Editing a score in the score window through its editing context: when the
// context takes the pages again, typing a text in place, copy, cut and
// paste of notes through the score clipboard (with a picture of the copied
// music on the system clipboard), Format Score run as a task, and undo and
// redo giving the score back byte for byte.
#include "ScoreWindowKit.h"

#include "MissingPrerequisite.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/Pagging/TextTools.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"
#include "UI/Palettes/PaletteManager.h"

#include "XvfbRerun.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include "Mac/MacMFC/WinApi/ClipboardAccess.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"

#include <thread>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

using ScoreEditBytes = std::vector<BYTE>;

ScoreEditBytes ScoreEditRozBytes(CScore* pScore)
{
    return qv::testing::ScoreRozBytes(pScore);
}

int ScoreEditCountTag(CScore* pScore, DWORD nTag)
{
    CScoreObjectList objects;
    pScore->GetPart(0)->CollectObjects(&objects);
    int n = 0;
    for (const CScoreObject* pObject : objects)
        n += pObject->GetTag() == nTag ? 1 : 0;
    return n;
}

// The graphic entries of the chords of the measure, in x order.
std::vector<ChunkGraphicEntry*> ScoreEditChordEntries(CScore* pScore, const CMeasure* pMeasure)
{
    std::vector<ChunkGraphicEntry*> entries;
    CGraphicEntryPool& pool = pScore->GetRecordPools()->entries;
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        ChunkGraphicEntry& entry = pool[i];
        auto* pStem = entry.pool != nullptr ? dynamic_cast<CDurationChunk*>(entry.chunk) : nullptr;
        if (pStem != nullptr && pStem->GetTag() == MakeTag("stem") && pStem->GetVerticalEvent() != nullptr &&
            pStem->GetVerticalEvent()->GetMeasure() == pMeasure)
            entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const ChunkGraphicEntry* a, const ChunkGraphicEntry* b) { return a->left < b->left; });
    return entries;
}

CMeasure* ScoreEditMeasure(CScore* pScore, int nColumn)
{
    return pScore->GetPart(0)->GetSystemManager()->GetSystem(nColumn)->GetMeasure(0);
}

void ScoreEditKeepShot(QWidget* pWindow, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().toImage().save(strFolder + "/" + strName + ".png")) << strName.toStdString();
}

// A score window on the suite's pitches (one staff of many measures of
// notes), its score pane maximised.
class ScoreEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Properties mode: the selection takes every picked object.
        GetPaletteManager().ResetForTesting();
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_PROPERTIES);
        const qv::testing::EditedScorePane pane =
            qv::testing::OpenMaximisedScorePane(m_scene, SuiteFile("01a-Pitches-Pitches.xml"));
        m_pDocument = pane.pDocument;
        m_pView = pane.pView;
        m_pContext = pane.pContext;
        m_pScore = pane.pScore;
        ASSERT_NE(m_pContext, nullptr);
        m_pContext->EnsureSynced();
        // The system clipboard as the application reaches it.
        SetClipboardAccess(&QtClipboardAccess());
        if (AfxGetMainWnd() == nullptr) {
            AfxGetModuleState()->m_pMainWnd = m_scene.m_pMainFrame.get();
            m_bMainWindowSet = true;
        }
    }
    void TearDown() override
    {
        if (m_bMainWindowSet)
            AfxGetModuleState()->m_pMainWnd = nullptr;
        SetClipboardAccess(nullptr);
        GetPaletteManager().ResetForTesting();
    }
    CUndoHistory& History() { return m_pDocument->GetHistory(); }
    int LastUndoLabel() const
    {
        const std::vector<int> labels = m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO);
        return labels.empty() ? 0 : labels.front();
    }
    // Three vertical events of the column picked as the selection.
    // Opens a new text in place a little above the first chord of the first
    // staff; whether the editor is open.
    bool BeginTextAboveTheFirstChord()
    {
        const std::vector<ChunkGraphicEntry*> entries = ScoreEditChordEntries(m_pScore, ScoreEditMeasure(m_pScore, 1));
        if (entries.empty())
            return false;
        CDrawContext& draw = m_pContext->GetDrawContext();
        draw.SetCurrentStaffLine(entries[0]->owner);
        draw.SetOriginToStaffLine();
        const int x = draw.ToPixels(draw.GetOriginX() + entries[0]->left);
        const int y = draw.FinePositionToY(entries[0]->top) - 30;
        m_pContext->Texts().BeginNewText(ScorePointerRecord{CPoint(x, y), m_pContext->ToLayout(CPoint(x, y))}, 1);
        return m_pContext->IsEditingText();
    }
    void SelectThreeEvents(int nColumn)
    {
        // The layout places its entries when the pages are painted.
        m_pView->Invalidate(FALSE);
        ProcessPendingEvents();
        const std::vector<ChunkGraphicEntry*> entries = ScoreEditChordEntries(m_pScore, ScoreEditMeasure(m_pScore, nColumn));
        ASSERT_GE(entries.size(), 3u);
        for (int i = 0; i < 3; ++i)
            m_pContext->GetSelection()->AddDrawnItem(entries[size_t(i)]);
    }

    ScoreWindowScene m_scene{1400, 1000};
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
    ScoreContext* m_pContext = nullptr;
    CScore* m_pScore = nullptr;
    bool m_bMainWindowSet = false;
};

TEST_F(ScoreEditingTest, TheContextTakesThePagesAgainOnlyWhenTheCounterOrTheScaleMoved)
{
    EXPECT_FALSE(m_pContext->IsStale());
    // Queries of a synced context keep what it picked; a new scale makes
    // it stale, and the next query takes the pages again (without the
    // entries it held).
    const int nCounter = m_pScore->GetChangeCounter();
    for (int i = 0; i < 3; ++i) {
        m_pContext->EnsureSynced();
        EXPECT_EQ(m_pContext->GetPartIndex(), 0);
    }
    EXPECT_EQ(m_pScore->GetChangeCounter(), nCounter);
    m_pContext->SetScale(m_pContext->GetScale() * 2);
    EXPECT_TRUE(m_pContext->IsStale());
    int cx = 0;
    int cy = 0;
    m_pContext->GetExtent(cx, cy);
    EXPECT_FALSE(m_pContext->IsStale());
    // The insertion mark follows the pointer only for a note tool in Insert
    // mode; the window's Properties mode paints none.
    m_pView->Invalidate(FALSE);
    ProcessPendingEvents();
    ASSERT_NE(m_pContext->GetDragFeedback(), nullptr);
    EXPECT_FALSE(m_pContext->GetDragFeedback()->shown);
    // A layout moves the counter, never to 0.
    m_pScore->RelayoutParts();
    EXPECT_NE(m_pScore->GetChangeCounter(), 0);
    EXPECT_TRUE(m_pContext->IsStale());
    m_pScore->SetChangeCounter(-1);
    m_pScore->MoveChangeCounter();
    EXPECT_NE(m_pScore->GetChangeCounter(), 0);
}

TEST_F(ScoreEditingTest, ATextTypedInPlaceBecomesOneStepThatUndoTakesBack)
{
    const ScoreEditBytes before = ScoreEditRozBytes(m_pScore);
    const int nTexts = ScoreEditCountTag(m_pScore, TAG_TEXT);
    // A new text at a note of the first staff.
    ASSERT_TRUE(BeginTextAboveTheFirstChord());
    EXPECT_TRUE(m_pView->IsEditingText());
    // Keys and characters through the view: typing, a refused control
    // character, Backspace, a selection typed over.
    for (char32_t c : std::u32string(U"dolcx"))
        m_pView->OnChar(UINT(c), 1, 0);
    m_pView->OnChar(7, 1, 0);
    m_pView->OnKeyDown(CTextEditor::VK_EDIT_BACK, 1, 0);
    m_pView->OnChar(UINT(U'e'), 1, 0);
    CTextEditor* pEditor = m_pContext->GetTextEditor();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->GetText().GetLine(0), U"dolce");
    // Pasted text lands at the caret; line feeds break the line.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(" \xC3\xA0 2\nfin"));
    m_pContext->Texts().PasteIntoTextEditor();
    EXPECT_EQ(pEditor->GetText().GetLine(0), U"dolce \u00e0 2");
    EXPECT_EQ(pEditor->GetText().GetLine(1), U"fin");
    // Copy while the editor is open copies its text only.
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_HOME, true);
    m_pContext->Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("fin"));
    ProcessPendingEvents();
    ScoreEditKeepShot(m_pView->GetScrollArea(), "ScoreEditingTest-TextEditor");

    // Escape ends the edit: one step "Insert text".
    const int nSteps = History().GetStepCount();
    EXPECT_TRUE(m_pContext->OnKeyDown(27, 0));
    EXPECT_FALSE(m_pContext->IsEditingText());
    EXPECT_EQ(History().GetStepCount(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_TEXT);
    EXPECT_EQ(ScoreEditCountTag(m_pScore, TAG_TEXT), nTexts + 1);
    EXPECT_FALSE(m_pContext->IsStale());

    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_FALSE(m_pContext->IsStale());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);
    ASSERT_TRUE(m_pContext->Redo());
    EXPECT_EQ(ScoreEditCountTag(m_pScore, TAG_TEXT), nTexts + 1);
    EXPECT_FALSE(m_pContext->Redo());
}

TEST_F(ScoreEditingTest, ReturnEndsATextTypedInPlaceAndShiftReturnBreaksItsLine)
{
    const int nTexts = ScoreEditCountTag(m_pScore, TAG_TEXT);
    ASSERT_TRUE(BeginTextAboveTheFirstChord());
    for (char32_t c : std::u32string(U"poco"))
        m_pView->OnChar(UINT(c), 1, 0);
    // Shift+Return (the view's flags: bit 0) breaks the line; the character
    // the key also sends is no text.
    EXPECT_TRUE(m_pContext->OnKeyDown(CTextEditor::VK_EDIT_RETURN, 1));
    m_pView->OnChar(13, 1, 0);
    for (char32_t c : std::u32string(U"rit"))
        m_pView->OnChar(UINT(c), 1, 0);
    ASSERT_NE(m_pContext->GetTextEditor(), nullptr);
    EXPECT_EQ(m_pContext->GetTextEditor()->GetText().GetLineCount(), 2);
    EXPECT_EQ(m_pContext->GetTextEditor()->GetText().GetLine(1), U"rit");
    // Return alone ends the text: one step, the text in the score.
    const int nSteps = History().GetStepCount();
    EXPECT_TRUE(m_pContext->OnKeyDown(CTextEditor::VK_EDIT_RETURN, 0));
    EXPECT_FALSE(m_pContext->IsEditingText());
    EXPECT_EQ(History().GetStepCount(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_TEXT);
    EXPECT_EQ(ScoreEditCountTag(m_pScore, TAG_TEXT), nTexts + 1);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreEditCountTag(m_pScore, TAG_TEXT), nTexts);
}

TEST_F(ScoreEditingTest, CopyOfThreeNotesPastesAtAnEventAsOneStepThatUndoTakesBack)
{
    CScoreClipboard& clipboard = CScoreClipboard::ForApplication();
    clipboard.Clear();
    const ScoreEditBytes before = ScoreEditRozBytes(m_pScore);
    const int nNotes = ScoreEditCountTag(m_pScore, MakeTag("note"));
    SelectThreeEvents(1);
    const CRect extent = m_pContext->GetSelectionExtent();
    EXPECT_GT(extent.Width(), 0);
    EXPECT_GT(extent.Height(), 0);
    QGuiApplication::clipboard()->clear();
    m_pContext->Copy();
    for (const CChunk* pChunk : m_pContext->GetSelection()->GetChunks())
        ADD_FAILURE() << "left selected: " << pChunk->GetTag();
    // The clipboard part: one column with the three notes; the score's
    // selection is dropped, the score itself unchanged.
    ASSERT_FALSE(clipboard.IsEmpty());
    EXPECT_EQ(clipboard.GetPart()->GetSystemManager()->GetSystemCount(), 1);
    EXPECT_EQ(ScoreEditCountTag(clipboard.GetScore(), MakeTag("note")), 3);
    EXPECT_TRUE(m_pContext->GetSelection()->IsEmpty());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);
    // The picture of the copied notes, drawn as for printing.
    const QImage picture = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(extent.Width(), extent.Height()));
    int nDark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            nDark += qAlpha(picture.pixel(x, y)) > 128 && qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(nDark, 20) << "the picture shows no notes";
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    picture.save(strFolder + "/ScoreEditingTest-CopyPicture.png");

    // Paste at the second event of the fourth column: one step "Paste".
    const std::vector<CVerticalEventChunk*> targets = ScoreEditMeasure(m_pScore, 3)->CollectEvents();
    ASSERT_GE(targets.size(), 2u);
    CVerticalEventChunk* pTarget = targets[1];
    const int nSteps = History().GetStepCount();
    ASSERT_TRUE(m_pContext->PasteAtObject(pTarget, false));
    EXPECT_EQ(History().GetStepCount(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PASTE);
    EXPECT_EQ(ScoreEditCountTag(m_pScore, MakeTag("note")), nNotes + 3);
    EXPECT_FALSE(m_pContext->IsStale());
    ProcessPendingEvents();
    ScoreEditKeepShot(m_pView->GetScrollArea(), "ScoreEditingTest-Pasted");

    // Undo gives the score back byte for byte; redo pastes again.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);
    ASSERT_TRUE(m_pContext->Redo());
    EXPECT_EQ(ScoreEditCountTag(m_pScore, MakeTag("note")), nNotes + 3);
    ASSERT_TRUE(m_pContext->Undo());

    // Paste Replace takes the notes that stood where the pasted ones go.
    const std::vector<CVerticalEventChunk*> again = ScoreEditMeasure(m_pScore, 3)->CollectEvents();
    ASSERT_GE(again.size(), 1u);
    ASSERT_TRUE(m_pContext->PasteAtObject(again[0], true));
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_PASTE);
    EXPECT_LT(ScoreEditCountTag(m_pScore, MakeTag("note")), nNotes + 3);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);
}

TEST_F(ScoreEditingTest, CutDeletesInOneStepAndNothingIsRecordedWithoutASelection)
{
    CScoreClipboard& clipboard = CScoreClipboard::ForApplication();
    clipboard.Clear();
    const ScoreEditBytes before = ScoreEditRozBytes(m_pScore);
    const int nNotes = ScoreEditCountTag(m_pScore, MakeTag("note"));
    // Without a selection: no step, the clipboard keeps nothing; an empty
    // clipboard pastes nothing.
    const int nSteps = History().GetStepCount();
    m_pContext->Cut();
    m_pContext->Erase();
    m_pContext->Copy();
    EXPECT_EQ(History().GetStepCount(), nSteps);
    EXPECT_TRUE(clipboard.IsEmpty());
    const std::vector<CVerticalEventChunk*> events = ScoreEditMeasure(m_pScore, 2)->CollectEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(m_pContext->PasteAtObject(events[0], false));
    EXPECT_EQ(History().GetStepCount(), nSteps);

    SelectThreeEvents(1);
    m_pContext->Cut();
    EXPECT_FALSE(clipboard.IsEmpty());
    EXPECT_EQ(History().GetStepCount(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), ScoreContext::IDS_UNDO_DELETE_SELECTION);
    EXPECT_EQ(ScoreEditCountTag(m_pScore, MakeTag("note")), nNotes - 3);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);

    SelectThreeEvents(2);
    m_pContext->Erase();
    EXPECT_EQ(LastUndoLabel(), ScoreContext::IDS_UNDO_DELETE_SELECTION);
    EXPECT_EQ(ScoreEditCountTag(m_pScore, MakeTag("note")), nNotes - 3);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);
}

TEST_F(ScoreEditingTest, FormatScoreScalesByTenPercentAtLeastInOneStep)
{
    const ScoreEditBytes before = ScoreEditRozBytes(m_pScore);
    const int nWidth = m_pScore->GetPart(0)->GetPageTemplates().GetTemplate(0).width;
    const int nPages = m_pScore->GetPageCount();
    // Cancel records nothing.
    m_pContext->SetFormatScorePrompt([](FormatScoreChoices&) { return 2; });
    const int nSteps = History().GetStepCount();
    m_pContext->FormatScore(false);
    EXPECT_EQ(History().GetStepCount(), nSteps);
    // OK with "Scale entire score" at 5 %.
    m_pContext->SetFormatScorePrompt([](FormatScoreChoices& choices) {
        choices.bScaleScore = true;
        choices.nScalePercent = 5;
        return 1;
    });
    m_pContext->FormatScore(false);
    EXPECT_EQ(History().GetStepCount(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), ScoreContext::IDS_UNDO_FORMAT_SCORE);
    EXPECT_EQ(m_pScore->GetPart(0)->GetPageTemplates().GetTemplate(0).width, nWidth / 10);
    EXPECT_FALSE(m_pContext->IsStale());
    EXPECT_LE(m_pContext->GetPageNumber(), m_pContext->GetPageCount() - 1);
    EXPECT_TRUE(m_pDocument->IsReady());
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreEditRozBytes(m_pScore), before);
    EXPECT_EQ(m_pScore->GetPageCount(), nPages);
}

TEST_F(ScoreEditingTest, APageThatLayoutTookAwayIsClampedToTheLastPage)
{
    // Spaced wide, the score takes more pages; the last becomes current by
    // a click on it.
    FormatScoreChoices choices;
    m_pContext->FillFormatScoreChoices(choices);
    choices.bSetupSpacing = true;
    choices.dBetweenSystems = 2.0;
    choices.dOverStaff = 1.0;
    choices.dBelowStaff = 1.0;
    m_pContext->RunFormatScore(choices);
    const int nPages = m_pScore->GetPageCount();
    ASSERT_GT(nPages, 1);
    CDrawContext& draw = m_pContext->GetDrawContext();
    const CRect last = draw.GetPageRect(nPages - 1);
    m_pView->ScrollToPosition(CPoint(last.left, last.top));
    ProcessPendingEvents();
    const CPoint scroll = m_pView->GetScrollPosition();
    const CPoint click(last.left + 20 - scroll.x + m_pView->GetRulerLeft(), last.top + 20 - scroll.y + m_pView->GetRulerTop());
    m_pView->OnLButtonDown(MK_LBUTTON, click);
    m_pView->OnLButtonUp(0, click);
    ASSERT_EQ(m_pContext->GetPageNumber(), nPages - 1);
    // Undo lays the score out on fewer pages: the context takes the last.
    ASSERT_TRUE(m_pContext->Undo());
    ASSERT_LT(m_pScore->GetPageCount(), nPages);
    EXPECT_FALSE(m_pContext->IsStale());
    EXPECT_EQ(m_pContext->GetPageNumber(), m_pScore->GetPageCount() - 1);
    EXPECT_EQ(m_pContext->GetCurrentPageObject(), m_pScore->GetScorePage(m_pScore->GetPageCount() - 1));
}

TEST_F(ScoreEditingTest, ATaskRunsOffTheGuiThreadWithTheDocumentBusyAndNothingPainted)
{
    // The real progress dialog's worker thread.
    CProgressDlg::SetWindowlessTasks(false);
    const std::vector<ChunkGraphicEntry*> entries = ScoreEditChordEntries(m_pScore, ScoreEditMeasure(m_pScore, 0));
    ASSERT_FALSE(entries.empty());
    bool bOffGui = false;
    bool bBusy = false;
    bool bUpdates = true;
    bool bCanPaint = true;
    const std::thread::id gui = std::this_thread::get_id();
    const bool bRan = m_pContext->RunLayoutTask([&](IProgress* pProgress) {
        bOffGui = std::this_thread::get_id() != gui;
        bBusy = m_pView->IsDocumentBusy();
        bUpdates = GetCommandRegistry().AreUpdatesEnabled();
        bCanPaint = ScoreContext::CanPaint();
        // A sync inside the body paints nothing.
        m_pScore->MoveChangeCounter();
        m_pContext->EnsureSynced();
        pProgress->BeginRange(1);
        pProgress->Step(1);
        pProgress->EndRange();
        return true;
    });
    CProgressDlg::SetWindowlessTasks(true);
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(bOffGui);
    EXPECT_TRUE(bBusy);
    EXPECT_FALSE(bUpdates);
    EXPECT_FALSE(bCanPaint);
    EXPECT_FALSE(m_pView->IsDocumentBusy());
    EXPECT_TRUE(GetCommandRegistry().AreUpdatesEnabled());
    EXPECT_EQ(m_pContext->GetHotItem(), nullptr);
}


TEST_F(ScoreEditingTest, ASelectionOverTwoPartsLeavesTheClipboardAsItWas)
{
    // A second part (one staff, one column) with a chord.
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    CPart* pSecond = m_pScore->InsertPartUndoable(pTransaction, 1);
    ASSERT_NE(pSecond, nullptr);
    pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    CVerticalEventChunk* pEvent =
        pTransaction->InsertVerticalEvent(pSecond->GetSystemManager()->GetSystem(0)->GetMeasure(0), 0x1000);
    ASSERT_NE(pEvent, nullptr);
    CStemChunk* pStem = pTransaction->InsertStem(pEvent, -1, 4);
    ASSERT_NE(pStem, nullptr);
    ASSERT_NE(pTransaction->InsertNote(pStem, 0x8004), nullptr);
    pTransaction->End();
    m_pScore->RelayoutParts();
    m_pContext->EnsureSynced();
    m_pView->Invalidate(FALSE);
    ProcessPendingEvents();
    ChunkGraphicEntry* pOther = nullptr;
    CGraphicEntryPool& pool = m_pScore->GetRecordPools()->entries;
    for (int i = 0; i < pool.GetCapacity() && pOther == nullptr; ++i) {
        const CStaffLine* pLine = pool[i].pool != nullptr && pool[i].chunk != nullptr ? pool[i].owner : nullptr;
        if (pLine != nullptr && pool[i].chunk == pStem)
            pOther = &pool[i];
    }
    ASSERT_NE(pOther, nullptr) << "the new part placed nothing";

    CScoreClipboard& clipboard = CScoreClipboard::ForApplication();
    clipboard.Clear();
    SelectThreeEvents(1);
    m_pContext->Copy();
    ASSERT_FALSE(clipboard.IsEmpty());
    const CPart* pCopied = clipboard.GetPart();
    SelectThreeEvents(2);
    m_pContext->GetSelection()->AddDrawnItem(pOther);
    m_pContext->Copy();
    EXPECT_EQ(clipboard.GetPart(), pCopied);
    EXPECT_EQ(ScoreEditCountTag(clipboard.GetScore(), MakeTag("note")), 3);
    // The selection is dropped all the same, and no part stays selected.
    EXPECT_TRUE(m_pContext->GetSelection()->IsEmpty());
    EXPECT_EQ(CScoreClipboard::CountPartsWithSelection(m_pScore), 0);
}

// Under a virtual X server: another program reads the copied picture from
// the system clipboard as PNG.
using ScoreEditingXvfbTest = ScoreEditingTest;

TEST_F(ScoreEditingXvfbTest, CopyPutsAPictureOnTheSystemClipboardThatOtherProgramsRead)
{
    QV_NEEDS_X_SERVER();
    const QString strXclip = QStandardPaths::findExecutable("xclip");
    if (strXclip.isEmpty())
        QV_MISSING_PREREQUISITE("xclip is not installed");
    SelectThreeEvents(1);
    const CRect extent = m_pContext->GetSelectionExtent();
    m_pContext->Copy();
    ProcessPendingEvents();

    // The program owns the X selection: it answers while xclip asks.
    QProcess xclip;
    xclip.start(strXclip, {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(xclip.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    while (!xclip.waitForFinished(20) && timer.elapsed() < 15000)
        ProcessPendingEvents();
    ASSERT_EQ(xclip.state(), QProcess::NotRunning) << "xclip got no answer";
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    const QByteArray png = xclip.readAllStandardOutput();
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png, "PNG")) << png.size() << " bytes";
    EXPECT_EQ(picture.size(), QSize(extent.Width(), extent.Height()));
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    picture.save(strFolder + "/ScoreEditingXvfbTest-Clipboard.png");
    ScoreEditKeepShot(m_pView->GetScrollArea(), "ScoreEditingXvfbTest-Window");
}

} // namespace
} // namespace qv
