// What the score-window tests stand on: a main window with a document area
// and the program's score template, score files opened through it into
// score frames, and the views of a frame found by their pane numbers.
#pragma once

#include "Mac/MacMFC/MDITestKit.h"

#include "Mac/MacMFC/Document/DocManager.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "UI/EmfFrm.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/ProgressDlg.h"
#include "UI/Quavermill4View.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::testing {

inline std::string RozFixture(const char* pszName)
{
    return std::string(QV_ROZ_FIXTURE_DIR) + "/" + pszName + ".roz";
}

inline std::string SuiteFile(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite/" + pszName;
}

// The score as a ROZ file has it, to compare a score before and after an
// edit and its undo byte for byte.
inline std::vector<BYTE> ScoreRozBytes(CScore* pScore)
{
    CRozWriter writer;
    pScore->Write(&writer, false);
    return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

// Messages the program would show, kept instead of shown.
inline std::vector<std::string>& ScoreWindowMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

class ScoreWindowScene {
public:
    explicit ScoreWindowScene(int nWidth = 1400, int nHeight = 1000)
    {
        {
            test::CMainWindowScope shared(test::SharedMainWindow());
            GetCommandRegistry();
        }
        CProgressDlg::SetWindowlessTasks(true);
        ScoreWindowMessages().clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            ScoreWindowMessages().emplace_back(pszText);
            return 1;
        };
        CDocManager::bStaticInit = FALSE;
        m_pTemplate = std::make_unique<CQuavermillMultiDocTemplate>(
            129, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame), RUNTIME_CLASS(CQuavermill4View));
        m_pMainFrame = std::make_unique<MdiTestMainFrame>();
        m_pMainFrame->LoadFrame(kMainFrameResource);
        m_pMainFrame->resize(nWidth, nHeight);
        m_pMainFrame->show();
        ProcessPendingEvents();
    }
    ~ScoreWindowScene()
    {
        m_pTemplate->CloseAllDocuments(TRUE);
        ProcessPendingEvents();
        m_pMainFrame.reset();
        ProcessPendingEvents();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
        CProgressDlg::SetWindowlessTasks(false);
    }
    ScoreWindowScene(const ScoreWindowScene&) = delete;
    ScoreWindowScene& operator=(const ScoreWindowScene&) = delete;

    CQuavermill4Doc* Open(const std::string& path)
    {
        auto* pDocument = static_cast<CQuavermill4Doc*>(m_pTemplate->OpenDocumentFile(path.c_str()));
        // The sub-window takes its place in the area, the views their sizes.
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        return pDocument;
    }

    // The view of a pane number (0 image, 1 score) of the document's frame.
    static CQuavermill4View* PaneView(CDocument* pDocument, int nPane)
    {
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr) {
            auto* pView = dynamic_cast<CQuavermill4View*>(pDocument->GetNextView(pos));
            if (pView != nullptr && pView->GetPaneIndex() == nPane)
                return pView;
        }
        return nullptr;
    }
    static CEMFFrame* FrameOf(CQuavermill4View* pView)
    {
        return pView != nullptr ? dynamic_cast<CEMFFrame*>(pView->GetParentFrame()) : nullptr;
    }

    std::unique_ptr<CQuavermillMultiDocTemplate> m_pTemplate;
    std::unique_ptr<MdiTestMainFrame> m_pMainFrame;
};

// A score file opened in the scene and the score pane (pane 1) of its
// window; nulls when either is missing.
struct ScorePane {
    CQuavermill4Doc* pDocument = nullptr;
    CQuavermill4View* pView = nullptr;
};

inline ScorePane OpenScorePane(ScoreWindowScene& scene, const std::string& path)
{
    ScorePane pane;
    pane.pDocument = scene.Open(path);
    if (pane.pDocument != nullptr)
        pane.pView = ScoreWindowScene::PaneView(pane.pDocument, 1);
    return pane;
}

// What the editing tests start from: the score pane maximised and settled,
// with its editing context and score; pContext is null when the window or
// its context is missing.
struct EditedScorePane : ScorePane {
    ScoreContext* pContext = nullptr;
    CScore* pScore = nullptr;
};

inline EditedScorePane OpenMaximisedScorePane(ScoreWindowScene& scene, const std::string& path)
{
    EditedScorePane pane;
    static_cast<ScorePane&>(pane) = OpenScorePane(scene, path);
    if (pane.pView == nullptr)
        return pane;
    ScoreWindowScene::FrameOf(pane.pView)->GetSafeHwnd()->showMaximized();
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    pane.pContext = pane.pView->GetContext();
    pane.pScore = pane.pDocument->GetScore();
    return pane;
}

// Once the modal dialog titled strTitle shows: strText chosen in its combo
// box named pszCombo, then OK or Cancel.
inline void AnswerDialogComboLater(const QString& strTitle, const char* pszCombo, const QString& strText, bool bAccept)
{
    QTimer::singleShot(0, [=] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), strTitle);
        pDialog->findChild<QComboBox*>(pszCombo)->setCurrentText(strText);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")
            ->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
}

// Runs the user on the modal dialog of the object name (its class) as soon
// as it shows.
inline void WhenDialogShows(const char* pszName, std::function<void(QWidget*)> user)
{
    auto* pTimer = new QTimer(QCoreApplication::instance());
    const QString strName(pszName);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, user, strName] {
        QWidget* pWindow = QApplication::activeModalWidget();
        if (pWindow == nullptr || !pWindow->isVisible() || pWindow->objectName() != strName)
            return;
        pTimer->stop();
        pTimer->deleteLater();
        user(pWindow);
    });
    pTimer->start(10);
}

// The document's first view of the class, null without one.
template <typename View>
View* FindDocumentView(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pView = dynamic_cast<View*>(pDocument->GetNextView(pos)))
            return pView;
    }
    return nullptr;
}

// A picture of the window among the test artefacts, to be looked at.
inline void KeepWindowShot(QWidget* pWindow, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().toImage().save(strFolder + "/" + strName + ".png")) << strName.toStdString();
}

// A score window to edit in: the file opened maximised, the palette reset
// around each test, the undo steps and labels counted.
class EditedScoreWindowTest : public ::testing::Test {
protected:
    void Open(const std::string& path)
    {
        const EditedScorePane pane = OpenMaximisedScorePane(m_scene, path);
        m_pDocument = pane.pDocument;
        m_pView = pane.pView;
        m_pContext = pane.pContext;
        m_pScore = pane.pScore;
        ASSERT_NE(m_pContext, nullptr);
        Repaint();
    }
    void SetUp() override { GetPaletteManager().ResetForTesting(); }
    void TearDown() override { GetPaletteManager().ResetForTesting(); }

    // The layout places its entries when the pages are painted.
    void Repaint()
    {
        m_pContext->EnsureSynced();
        m_pView->Invalidate(FALSE);
        ProcessPendingEvents();
    }
    // The steps undo can take back.
    int Steps() { return m_pDocument->GetHistory().GetUndoCount(); }
    int LastUndoLabel() const
    {
        const std::vector<int> labels = m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO);
        return labels.empty() ? 0 : labels.front();
    }
    // A click record at the middle of an entry.
    ScorePointerRecord ClickAt(ChunkGraphicEntry* pEntry)
    {
        CDrawContext& draw = m_pContext->GetDrawContext();
        draw.SetCurrentStaffLine(pEntry->owner);
        draw.SetOriginToStaffLine();
        const CPoint pixel(draw.ToPixels(draw.GetOriginX() + (pEntry->left + pEntry->right) / 2),
                           draw.FinePositionToY((pEntry->top + pEntry->bottom) / 2));
        return ScorePointerRecord{pixel, m_pContext->ToLayout(pixel)};
    }
    // The view's client point of an entry's middle, moved by pixels.
    CPoint ClientAt(ChunkGraphicEntry* pEntry, int dx = 0, int dy = 0)
    {
        const CPoint pixel = ClickAt(pEntry).pixel;
        const CPoint scroll = m_pView->GetScrollPosition();
        return CPoint(pixel.x - scroll.x + m_pView->GetRulerLeft() + dx,
                      pixel.y - scroll.y + m_pView->GetRulerTop() + dy);
    }
    // The left button pressed at one client point of the score window and
    // released at another, the pointer moved between them.
    void DragOnScore(CPoint from, CPoint to)
    {
        m_pView->OnMouseMove(0, from);
        m_pView->OnLButtonDown(MK_LBUTTON, from);
        m_pView->OnMouseMove(MK_LBUTTON, to);
        m_pView->OnLButtonUp(0, to);
        Repaint();
    }
    void ClickOnScore(CPoint client) { DragOnScore(client, client); }
    // A palette tool alone, in the mode.
    static void UseTool(DWORD nMode, int nTool)
    {
        CPaletteManager& palette = GetPaletteManager();
        palette.ClearToolSelection(TRUE);
        palette.SetModeFlags(PM_PALETTE_MASK, nMode);
        if (nTool != 0)
            palette.SelectTool(nTool);
    }

    ScoreWindowScene m_scene{1400, 1000};
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
    ScoreContext* m_pContext = nullptr;
    CScore* m_pScore = nullptr;
};

} // namespace qv::testing
