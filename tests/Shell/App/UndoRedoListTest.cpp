// The undo and redo lists of the main window on a real score: the pop-up
// under the ribbon's button, the rows selected down to the pointer with the
// count in the label, several steps undone at once on release, and the
// list closed without a change by a click elsewhere.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Shell/MainFrm.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/View.h"
#include "Shell/Quavermill4.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Score.h"
#include "UI/BlueTabBar.h"
#include "UI/DialogUndoRedo.h"
#include "UI/MidiViews/MidiPianoRoll.h"
#include "UI/QVToolBtn.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

namespace qv {
namespace {

// The user's pointer over the pop-up's rows.
struct UndoListPointer {
    QListWidget* pList;

    void Send(QEvent::Type type, int nY, Qt::MouseButton button) const
    {
        QWidget* pViewport = pList->viewport();
        const QPointF local(10, nY);
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, local, pViewport->mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &event);
    }
    int RowHeight() const { return pList->visualItemRect(pList->item(0)).height(); }
    // Over the middle of a row (from 0) of the viewport.
    void MoveToRow(int nRow) const { Send(QEvent::MouseMove, RowHeight() * nRow + RowHeight() / 2, Qt::NoButton); }
    void ReleaseOnRow(int nRow) const
    {
        Send(QEvent::MouseButtonRelease, RowHeight() * nRow + RowHeight() / 2, Qt::LeftButton);
    }
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int i = 0; i < pList->count(); ++i)
            if (pList->item(i)->isSelected())
                rows.push_back(i);
        return rows;
    }
};

void SaveUndoListScreenshot(QWidget* pWidget, const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWidget->grab().save(strFolder + "/" + pszName + ".png");
}

// A score window of its own for the one part of a new score in the source.
CQuavermill4Doc* OpenWindowOfOnePart(CQuavermill4Doc& source)
{
    auto* pSourceScore = new CScore;
    source.SetScore(pSourceScore);
    pSourceScore->InsertPartUndoable(source.CreateTransaction(), 0);
    CQuavermill4Doc* pDocument = testing::TheApp().CreateDocumentFromPart(&source, pSourceScore->GetPart(0));
    testing::RunPostedTasks();
    return pDocument;
}

TEST(UndoRedoListTest, HoveringTheThirdRowOffersThreeStepsAndReleasingUndoesThem)
{
    CQuavermill4Doc source;
    CQuavermill4Doc* pDocument = OpenWindowOfOnePart(source);
    ASSERT_NE(pDocument, nullptr);
    CUndoHistory& history = pDocument->GetHistory();
    CScore* pScore = pDocument->GetScore();
    const int nPartsBefore = pScore->GetPartCount();
    const int nStepsBefore = history.GetUndoCount();
    for (int i = 0; i < 3; ++i)
        pScore->InsertPartUndoable(pDocument->GetTransaction(), pScore->GetPartCount());
    ASSERT_EQ(history.GetUndoCount(), nStepsBefore + 3);
    ASSERT_EQ(pScore->GetPartCount(), nPartsBefore + 3);

    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    CDialogUndoRedo* pDialog = pFrame->GetUndoRedoDialog();
    ASSERT_NE(pDialog, nullptr);
    QWidget* pPopup = pDialog->GetSafeHwnd();
    auto* pList = pPopup->findChild<QListWidget*>("listWidget");
    auto* pLabel = pPopup->findChild<QLabel*>("label");
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), QString("Undo 1 action")) << "the form's text before the first use";

    GetCommandRegistry().UpdateAllActions();
    GetCommandRegistry().FindAction(ID_UNDO_LIST)->trigger();
    testing::RunPostedTasks();
    ASSERT_TRUE(pPopup->isVisible());
    const int nRows = nStepsBefore + 3;
    ASSERT_EQ(pList->count(), nRows);
    EXPECT_TRUE(pList->selectedItems().isEmpty());
    // Under the Undo button, 200 pixels wide and one row more high than the
    // steps, plus 19.
    QWidget* pUndoButton = pFrame->GetRibbon()->FindButton(pFrame->GetRibbon()->GetCurrentPage(), ID_EDIT_UNDO);
    ASSERT_NE(pUndoButton, nullptr);
    const UndoListPointer pointer{pList};
    const int nRowHeight = pointer.RowHeight();
    // (The offscreen platform may add its frame margins of 2 pixels.)
    const QPoint underButton = pUndoButton->mapToGlobal(QPoint(0, pUndoButton->height()));
    EXPECT_NEAR(pPopup->frameGeometry().left(), underButton.x(), 2);
    EXPECT_NEAR(pPopup->frameGeometry().top(), underButton.y(), 2);
    EXPECT_EQ(pPopup->width(), 200);
    EXPECT_EQ(pPopup->height(), nRowHeight * std::min(nRows + 1, 31) + 19);

    pointer.MoveToRow(2);
    EXPECT_EQ(pointer.SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pLabel->text(), QString("Undo 3 actions"));
    SaveUndoListScreenshot(pPopup, "UndoRedoList");
    // A press changes nothing by itself; off the top every row goes.
    pointer.Send(QEvent::MouseButtonPress, nRowHeight / 2, Qt::LeftButton);
    EXPECT_EQ(pointer.SelectedRows(), (std::vector<int>{0, 1, 2}));
    pointer.Send(QEvent::MouseMove, -nRowHeight, Qt::NoButton);
    EXPECT_TRUE(pointer.SelectedRows().empty());
    EXPECT_EQ(pLabel->text(), QString());
    pointer.MoveToRow(0);
    EXPECT_EQ(pLabel->text(), QString("Undo 1 action"));

    pointer.MoveToRow(2);
    pointer.ReleaseOnRow(2);
    testing::RunPostedTasks();
    EXPECT_FALSE(pPopup->isVisible());
    EXPECT_EQ(history.GetUndoCount(), nStepsBefore);
    EXPECT_EQ(history.GetRedoCount(), 3);
    EXPECT_EQ(pScore->GetPartCount(), nPartsBefore);

    // The redo list; a click elsewhere closes it without a change.
    GetCommandRegistry().UpdateAllActions();
    GetCommandRegistry().FindAction(ID_REDO_LIST)->trigger();
    testing::RunPostedTasks();
    ASSERT_TRUE(pPopup->isVisible());
    EXPECT_EQ(pList->count(), 3);
    pointer.MoveToRow(0);
    EXPECT_EQ(pLabel->text(), QString("Redo 1 action"));
    pointer.MoveToRow(1);
    EXPECT_EQ(pLabel->text(), QString("Redo 2 actions"));
    pPopup->close();
    testing::RunPostedTasks();
    EXPECT_FALSE(pPopup->isVisible());
    EXPECT_EQ(history.GetRedoCount(), 3);
    EXPECT_EQ(pScore->GetPartCount(), nPartsBefore);

    // The Print Preview page has no Redo button: no list.
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pos != nullptr ? pDocument->GetNextView(pos) : nullptr;
    ASSERT_NE(pView, nullptr);
    pFrame->GetRibbon()->ShowPage(32, true);
    pFrame->GetRibbon()->SetCurrentPage(32);
    ASSERT_EQ(pFrame->GetRibbon()->GetCurrentPage(), 32);
    pFrame->ShowUndoRedoList(ID_EDIT_REDO, pView);
    EXPECT_FALSE(pPopup->isVisible());
    pFrame->ShowUndoRedoList(ID_EDIT_UNDO, pView);
    EXPECT_FALSE(pPopup->isVisible());

    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

// Undone from the list while a piano roll of the score is the active view:
// the step's undo makes the model again, and the menus refreshed after it
// ask the piano roll about its track.
TEST(UndoRedoListTest, UndoingFromTheListOverAPianoRollShowsTheRebuiltModel)
{
    CQuavermill4Doc source;
    CQuavermill4Doc* pDocument = OpenWindowOfOnePart(source);
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetMidi(), nullptr);
    CScore* pScore = pDocument->GetScore();
    const int nParts = pScore->GetPartCount();
    pScore->InsertPartUndoable(pDocument->GetTransaction(), nParts);
    ASSERT_EQ(pDocument->GetMidi()->GetPartCount(), nParts + 1);

    pDocument->OnPianoRoll();
    testing::RunPostedTasks();
    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    CView* pView = pFrame->GetActiveFrame() != nullptr ? pFrame->GetActiveFrame()->GetActiveView() : nullptr;
    auto* pPianoRoll = dynamic_cast<CMidiPianoRoll*>(pView);
    ASSERT_NE(pPianoRoll, nullptr);
    ASSERT_NE(pPianoRoll->GetTrack(), nullptr);

    // The list button beside Undo, with the piano roll active.
    GetCommandRegistry().UpdateAllActions();
    GetCommandRegistry().FindAction(ID_UNDO_LIST)->trigger();
    testing::RunPostedTasks();
    QWidget* pPopup = pFrame->GetUndoRedoDialog()->GetSafeHwnd();
    ASSERT_TRUE(pPopup->isVisible());
    const UndoListPointer pointer{pPopup->findChild<QListWidget*>("listWidget")};
    pointer.MoveToRow(0);
    pointer.ReleaseOnRow(0);
    testing::RunPostedTasks();
    EXPECT_EQ(pScore->GetPartCount(), nParts);
    EXPECT_EQ(pDocument->GetMidi()->GetPartCount(), nParts);
    ASSERT_NE(pPianoRoll->GetTrack(), nullptr);
    EXPECT_GE(pPianoRoll->GetPart()->IndexOfTrack(pPianoRoll->GetTrack()), 0);
    EXPECT_GE(pDocument->GetMidi()->IndexOfPart(pPianoRoll->GetPart()), 0);

    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
