// The system manager on a score window: the navigator follows the editing
// context, the list shows every part's main staves, and each apply is one
// undo step "System manager changes" of the scope chosen.
#include "ScoreWindowKit.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/EMFSystemDlg.h"
#include "UI/ScrollListBox.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace qv {
namespace {

using qv::testing::AnswerDialogComboLater;
using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;

// The dialog shown without running modally, on the pane's context.
void OpenSystemManager(CEMFSystemDlg& dialog, ScoreContext* pContext)
{
    dialog.m_pContext = pContext;
    ASSERT_TRUE(dialog.Create(CEMFSystemDlg::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

template <typename T>
T* SystemDlgChild(CEMFSystemDlg& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

QListWidget* SystemDlgList(CEMFSystemDlg& dialog)
{
    return SystemDlgChild<QListWidget>(dialog, "listWidget");
}

void SaveSystemDlgPicture(CEMFSystemDlg& dialog, const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    dialog.GetSafeHwnd()->grab().save(strFolder + "/" + pszName + ".png");
}

// The score window with a piano part (two staves) inserted after the
// fixture's one-staff part; the piano part is current.
EditedScorePane OpenTwoParts(ScoreWindowScene& scene)
{
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    if (pane.pContext == nullptr)
        return pane;
    AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", true);
    pane.pContext->InsertNewPart(true);
    return pane;
}

void RunViewCommand(CQuavermill4View* pView, int nID)
{
    QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
    ASSERT_NE(pAction, nullptr);
    for (const CommandEntry& row : pAction->GetRows()) {
        if (row.nLevel == kCommandLevelView && row.check && row.check(pView)) {
            row.handler(pView);
            return;
        }
    }
    FAIL() << "no view row for " << nID;
}

// The staff list paints with the colours of the program's theme.
class EMFSystemDlg : public ::testing::Test {
protected:
    std::unique_ptr<CTheme> m_pTheme = CreateApplicationTheme(false);
};

TEST_F(EMFSystemDlg, NavigatorFollowsTheContextAndTheListShowsEveryPart)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    {
        // One part, one page, one printed system: nowhere to go.
        CEMFSystemDlg dialog;
        OpenSystemManager(dialog, pane.pContext);
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("System Manager"));
        for (const char* pszButton : {"btnPrevPart", "btnPrevPage", "btnPrevSystem", "btnNextPart", "btnNextPage",
                                      "btnNextSystem"})
            EXPECT_FALSE(SystemDlgChild<QPushButton>(dialog, pszButton)->isEnabled()) << pszButton;
        // Nothing edited yet: nothing to apply.
        EXPECT_FALSE(SystemDlgChild<QPushButton>(dialog, "btnApply")->isEnabled());
    }
    AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", true);
    pane.pContext->InsertNewPart(true);
    ASSERT_EQ(pane.pContext->GetPartIndex(), 1);

    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    QListWidget* pList = SystemDlgList(dialog);
    ASSERT_EQ(pList->count(), 3);
    // The first part's staff is listed with its names only, not editable.
    EXPECT_FALSE(pList->item(0)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(pList->item(0)->text().startsWith("\tPiano\t"));
    EXPECT_TRUE(pList->item(1)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(pList->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(pList->item(2)->checkState(), Qt::Checked);
    EXPECT_TRUE(SystemDlgChild<QPushButton>(dialog, "btnPrevPart")->isEnabled());
    EXPECT_FALSE(SystemDlgChild<QPushButton>(dialog, "btnNextPart")->isEnabled());
    SaveSystemDlgPicture(dialog, "EMFSystemDlg");

    // Back to the first part: its row is the editable one now.
    SystemDlgChild<QPushButton>(dialog, "btnPrevPart")->click();
    EXPECT_EQ(pane.pContext->GetPartIndex(), 0);
    ASSERT_EQ(pList->count(), 3);
    EXPECT_TRUE(pList->item(0)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(pList->item(1)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(SystemDlgChild<QPushButton>(dialog, "btnPrevPart")->isEnabled());
    EXPECT_TRUE(SystemDlgChild<QPushButton>(dialog, "btnNextPart")->isEnabled());
}

TEST_F(EMFSystemDlg, AllWithAStaffUncheckedDeletesItInOneStep)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenTwoParts(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CPart* pPart = pane.pScore->GetPart(1);
    ASSERT_EQ(pPart->GetSystemManager()->GetStaffCount(), 2);
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();

    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    EXPECT_EQ(SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->currentText(), QString("All"));
    SystemDlgList(dialog)->item(2)->setCheckState(Qt::Unchecked);
    SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->click();
    dialog.OnOK();

    EXPECT_EQ(pPart->GetSystemManager()->GetStaffCount(), 1);
    ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(57643).front(), CEMFSystemDlg::IDS_UNDO_SYSTEM_MANAGER);
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(pPart->GetSystemManager()->GetStaffCount(), 2);
}

TEST_F(EMFSystemDlg, NoStaffCheckedIsRefusedAndTheDialogStays)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    SystemDlgList(dialog)->item(0)->setCheckState(Qt::Unchecked);
    SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->click();
    ScoreWindowMessages().clear();
    dialog.OnOK();
    ASSERT_EQ(ScoreWindowMessages().size(), 1U);
    EXPECT_EQ(ScoreWindowMessages().front(), "At least one staff must be checked to apply visibility.");
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
}

// The colour the list gives a cell of a row, unselected.
COLORREF SystemDlgCellColour(CScrollListBox& list, int nRow, int nColumn)
{
    const ScrollListItemData* pRecord = list.GetItemRecord(nRow);
    return pRecord != nullptr ? list.GetItemTextColor(*pRecord, nColumn, false) : COLORREF(-1);
}

TEST_F(EMFSystemDlg, ColumnsTheScopeCannotEditAreGreyedAlsoAfterAResize)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    auto* pList = dynamic_cast<CScrollListBox*>(dialog.GetDlgItem(CEMFSystemDlg::IDC_LIST));
    ASSERT_NE(pList, nullptr);
    const COLORREF crDisabled = GetThemeColor(TCR_DISABLED_TEXT);
    // "All" lets names be edited: every column is drawn normally.
    for (int nColumn = 0; nColumn <= 7; ++nColumn)
        EXPECT_EQ(pList->IsColumnEnabled(nColumn), 1) << nColumn;

    // "System" on the active system does not: name and abbreviation grey.
    SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->setCurrentText("System");
    QWidget* pWindow = dialog.GetSafeHwnd();
    const int nListWidth = SystemDlgList(dialog)->width();
    pWindow->resize(pWindow->width() + 160, pWindow->height() + 40);
    QCoreApplication::processEvents();
    ASSERT_NE(SystemDlgList(dialog)->width(), nListWidth) << "the list was not resized";
    const int expected[] = {1, 0, 0, 1, 1, 1, 1, 1};
    for (int nColumn = 0; nColumn <= 7; ++nColumn) {
        EXPECT_EQ(pList->IsColumnEnabled(nColumn), expected[nColumn]) << nColumn;
        EXPECT_EQ(SystemDlgCellColour(*pList, 0, nColumn) == crDisabled, expected[nColumn] == 0) << nColumn;
    }
    SaveSystemDlgPicture(dialog, "EMFSystemDlg_SystemScope");
    // The stops follow the headings once they have moved: the abbreviation
    // starts under "Abbr", not where the heading stood before.
    QWidget* pViewport = SystemDlgList(dialog)->viewport();
    const int nAbbr = SystemDlgChild<QLabel>(dialog, "labelAbbr")->mapTo(pWindow, QPoint(0, 0)).x() -
                      pViewport->mapTo(pWindow, QPoint(0, 0)).x();
    const QImage rows = pViewport->grab().toImage();
    const int nRowHeight = SystemDlgList(dialog)->visualItemRect(SystemDlgList(dialog)->item(0)).height();
    auto inkBetween = [&](int nLeft, int nRight) {
        const int nBack = rows.pixelColor(rows.width() - 2, 2).lightness();
        for (int x = std::max(0, nLeft); x < std::min(nRight, rows.width()); ++x)
            for (int y = 0; y < nRowHeight; ++y)
                if (rows.pixelColor(x, y).lightness() < nBack - 40)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkBetween(nAbbr, nAbbr + 30));
    EXPECT_FALSE(inkBetween(nAbbr - 30, nAbbr));

    // Back to "All": the columns come back.
    SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->setCurrentText("All");
    EXPECT_EQ(pList->IsColumnEnabled(1), 1);
    EXPECT_NE(SystemDlgCellColour(*pList, 0, 2), crDisabled);
}

// A name typed into the part-name cell, applied with OK (the first OK ends
// the edit, the second applies).
void RenameFirstRow(CEMFSystemDlg& dialog, const char* pszName)
{
    ASSERT_TRUE(dialog.BeginCellEdit(0, 1));
    SystemDlgChild<QComboBox>(dialog, "popupComboBoxPartName")->setEditText(pszName);
    dialog.OnOK();
    EXPECT_TRUE(SystemDlgList(dialog)->item(0)->text().startsWith(QString("\t") + pszName + "\t"));
    dialog.OnOK();
}

TEST_F(EMFSystemDlg, SuperSystemRenamesTheStaffWithoutTouchingItsMeasures)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    CStaff* pStaff = pane.pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    const int nMeasures = pStaff->GetMeasureCount();
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->setCurrentText("Super System");
    // Visibility cannot be applied in this scope.
    EXPECT_FALSE(SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->isEnabled());
    RenameFirstRow(dialog, "Descant");
    EXPECT_EQ(CString(pStaff->GetName()), CString("Descant"));
    EXPECT_EQ(CString(pStaff->GetAbbreviation()), CString("Descant"));
    EXPECT_EQ(pStaff->GetMeasureCount(), nMeasures);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(57643).front(), CEMFSystemDlg::IDS_UNDO_SYSTEM_MANAGER);
}

TEST_F(EMFSystemDlg, ARowNamedDrumBecomesAPercussionStaffAndBackAgain)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    CStaff* pStaff = pane.pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    {
        CEMFSystemDlg dialog;
        OpenSystemManager(dialog, pane.pContext);
        RenameFirstRow(dialog, "Drum");
    }
    EXPECT_TRUE(pStaff->IsPercussion());
    {
        CEMFSystemDlg dialog;
        OpenSystemManager(dialog, pane.pContext);
        RenameFirstRow(dialog, "Cello");
    }
    EXPECT_FALSE(pStaff->IsPercussion());
}

TEST_F(EMFSystemDlg, ApplyToNewLeavesTheScoreAndAppliesToANewDocument)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenTwoParts(scene);
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    // System Manager from the view: row 2 hidden, Visibility ticked, "Apply to New".
    QTimer::singleShot(0, [] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        ASSERT_EQ(pDialog->windowTitle(), QString("System Manager"));
        pDialog->findChild<QListWidget*>("listWidget")->item(2)->setCheckState(Qt::Unchecked);
        pDialog->findChild<QCheckBox*>("checkBoxVisibility")->click();
        auto* pApplyToNew = pDialog->findChild<QPushButton*>("btnApplyToNew");
        ASSERT_TRUE(pApplyToNew->isEnabled());
        pApplyToNew->click();
    });
    RunViewCommand(pane.pView, 32819);

    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
    CQuavermill4Doc* pNew = nullptr;
    for (POSITION pos = scene.m_pTemplate->GetFirstDocPosition(); pos != nullptr;) {
        auto* pDocument = static_cast<CQuavermill4Doc*>(scene.m_pTemplate->GetNextDoc(pos));
        if (pDocument != pane.pDocument)
            pNew = pDocument;
    }
    ASSERT_NE(pNew, nullptr);
    ASSERT_EQ(pNew->GetScore()->GetPartCount(), 1);
    EXPECT_EQ(pNew->GetScore()->GetPart(0)->GetSystemManager()->GetStaffCount(), 1);
}

TEST_F(EMFSystemDlg, APartOfMoreThanAHundredStavesKeepsEveryRow)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    CPart* pPart = pane.pScore->GetPart(0);
    CTransaction* pTransaction = pane.pContext->GetTransaction();
    pTransaction->Begin(CEMFSystemDlg::IDS_UNDO_CREATE_STAFF);
    for (int i = 1; i < 105; ++i)
        pPart->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, i);
    pTransaction->End();
    pane.pContext->RecalcCurrentPart();

    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    QListWidget* pList = SystemDlgList(dialog);
    ASSERT_EQ(pList->count(), 105);
    pList->item(104)->setCheckState(Qt::Unchecked);
    SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->click();
    dialog.OnOK();
    EXPECT_EQ(pPart->GetSystemManager()->GetStaffCount(), 104);
}

} // namespace
} // namespace qv
