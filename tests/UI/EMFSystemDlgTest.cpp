// The system manager on a score window: the navigator follows the editing
// context, the list shows every part's main staves, and each apply is one
// undo step "System manager changes" of the scope chosen.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "MIDI/MidiInstrument.h"
#include "Score/InstrumentNames.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/EMFSystemDlg.h"
#include "UI/ScrollListBox.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <fstream>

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
    // The context is set before Create so that it is already in place when the dialog fills its
    // controls. The dialog works on the pane's own context, so its navigation moves the pane too.
    dialog.m_pContext = pContext;
    // An ASSERT in a void helper leaves the helper alone. The calling test records the failure but
    // runs on.
    ASSERT_TRUE(dialog.Create(CEMFSystemDlg::IDD));
    dialog.GetSafeHwnd()->show();
    // Pending layout and paint events run here, so widths and positions are settled before a test
    // measures, clicks or grabs anything.
    QCoreApplication::processEvents();
}

// Finds a control by object name and type together: a name that exists on a widget of another type
// counts as missing. EXPECT is used because ASSERT cannot stand in a function that returns a
// value. A missing control is logged by name and returned as null, and the callers that chain on
// the result rely on it being there.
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

// Writes a picture of the dialog for a person to look at. The results of mkpath and save are not
// checked, so a folder that cannot be written does not fail the test.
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
    // A pane that did not open is handed back with its null context, which is why each caller
    // asserts pContext before anything else.
    if (pane.pContext == nullptr)
        return pane;
    // The answer has to be arranged before InsertNewPart, because that call brings up the "New
    // Part Settings" dialog and the code after it runs once the dialog has been answered.
    AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", true);
    pane.pContext->InsertNewPart(true);
    return pane;
}

// Runs a command as the view would get it, without a menu: it looks the action up by its ID, walks
// the rows and calls the handler of the first view-level row whose check accepts this view. Rows
// of other levels, or without a check, are passed over. The handler is called directly, so a modal
// dialog it opens keeps this function from returning until that dialog closes.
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
    // The fixture object is built anew for each test and destroyed after the test body, so the
    // theme is there before the first dialog is made and outlives the last one.
    std::unique_ptr<CTheme> m_pTheme = CreateApplicationTheme(false);
};

// Goes through two dialogs on the same score: one while there is a single part, and one after a
// two-staff piano has been added. The second is then moved from part 1 back to part 0, and the
// enabled rows and buttons must move with it.
TEST_F(EMFSystemDlg, NavigatorFollowsTheContextAndTheListShowsEveryPart)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    {
        // One part, one page, one printed system: nowhere to go.
        CEMFSystemDlg dialog;
        // This dialog lives only in the inner block, so it is gone before the part is inserted and
        // the second dialog reads the score afresh.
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
    // The rest of the test depends on the inserted part having become the current one: index 1,
    // the last of parts 0 and 1.
    ASSERT_EQ(pane.pContext->GetPartIndex(), 1);

    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    QListWidget* pList = SystemDlgList(dialog);
    // One row for the first part's staff plus two for the piano: row 0 belongs to part 0, rows 1
    // and 2 to part 1.
    ASSERT_EQ(pList->count(), 3);
    // The first part's staff is listed with its names only, not editable.
    EXPECT_FALSE(pList->item(0)->flags().testFlag(Qt::ItemIsEnabled));
    // A row's text is its columns joined by tabs, and the first column is empty, hence the leading
    // tab. The tab after the name makes the match exact: a longer name such as "Piano 2" would not
    // pass.
    EXPECT_TRUE(pList->item(0)->text().startsWith("\tPiano\t"));
    EXPECT_TRUE(pList->item(1)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(pList->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(pList->item(2)->checkState(), Qt::Checked);
    // With part 1 of 0 and 1 current there is a part before it and none after it, so just one of
    // the two buttons is enabled.
    EXPECT_TRUE(SystemDlgChild<QPushButton>(dialog, "btnPrevPart")->isEnabled());
    EXPECT_FALSE(SystemDlgChild<QPushButton>(dialog, "btnNextPart")->isEnabled());
    SaveSystemDlgPicture(dialog, "EMFSystemDlg");

    // Back to the first part: its row is the editable one now.
    SystemDlgChild<QPushButton>(dialog, "btnPrevPart")->click();
    // The button moves the pane's context itself, not merely what the dialog displays.
    EXPECT_EQ(pane.pContext->GetPartIndex(), 0);
    // The list keeps its three rows after the move. What changes is which of them can be edited.
    ASSERT_EQ(pList->count(), 3);
    EXPECT_TRUE(pList->item(0)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(pList->item(1)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(SystemDlgChild<QPushButton>(dialog, "btnPrevPart")->isEnabled());
    EXPECT_TRUE(SystemDlgChild<QPushButton>(dialog, "btnNextPart")->isEnabled());
}

// Unchecking a staff and applying with Visibility removes the staff from its part. The step count
// and a single Undo together show that the whole apply is one step.
TEST_F(EMFSystemDlg, AllWithAStaffUncheckedDeletesItInOneStep)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenTwoParts(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CPart* pPart = pane.pScore->GetPart(1);
    ASSERT_EQ(pPart->GetSystemManager()->GetStaffCount(), 2);
    // Counted after the piano has been inserted, so that insertion is not mistaken for a step of
    // the dialog.
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();

    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    EXPECT_EQ(SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->currentText(), QString("All"));
    // Row 2 is the piano's second staff, since row 0 belongs to the first part.
    SystemDlgList(dialog)->item(2)->setCheckState(Qt::Unchecked);
    // click() emits clicked as a mouse click would, which setChecked() does not, so a handler on
    // that signal runs as well.
    SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->click();
    dialog.OnOK();

    EXPECT_EQ(pPart->GetSystemManager()->GetStaffCount(), 1);
    ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
    // The front label is the newest step, the one a single Undo takes back.
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_SYSTEM_MANAGER);
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(pPart->GetSystemManager()->GetStaffCount(), 2);
}

TEST_F(EMFSystemDlg, NoStaffCheckedIsRefusedAndTheDialogStays)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    // The whole score is written out as bytes, so comparing it afterwards catches a change
    // anywhere in it, not just in the staff count.
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    // The fixture has one staff, so unchecking row 0 leaves no staff checked at all.
    SystemDlgList(dialog)->item(0)->setCheckState(Qt::Unchecked);
    SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->click();
    // Messages shown while the window and dialog were opened are dropped, so the count of one
    // below belongs to OnOK.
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
    // A row without a record gives COLORREF(-1), which has bits set above the 24 that RGB colours
    // use. It therefore matches no theme colour, and a missing row cannot pass for a greyed one.
    const ScrollListItemData* pRecord = list.GetItemRecord(nRow);
    return pRecord != nullptr ? list.GetItemTextColor(*pRecord, nColumn, false) : COLORREF(-1);
}

// Checks the greying twice over, by the column's enabled state and by the colour its cell is
// given, and then reads the painted pixels to see that the text has moved along with the headings.
TEST_F(EMFSystemDlg, ColumnsTheScopeCannotEditAreGreyedAlsoAfterAResize)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    // GetDlgItem gives the list's window object, which knows about columns and colours, while
    // SystemDlgList gives the Qt widget behind it. The test needs both.
    auto* pList = dynamic_cast<CScrollListBox*>(dialog.GetDlgItem(CEMFSystemDlg::IDC_LIST));
    ASSERT_NE(pList, nullptr);
    const COLORREF crDisabled = GetThemeColor(TCR_DISABLED_TEXT);
    // "All" lets names be edited: every column is drawn normally.
    for (int nColumn = 0; nColumn <= 7; ++nColumn)
        EXPECT_EQ(pList->IsColumnEnabled(nColumn), 1) << nColumn;

    // "System" on the active system does not: name and abbreviation grey.
    SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->setCurrentText("System");
    QWidget* pWindow = dialog.GetSafeHwnd();
    // The width is remembered so that the check after the resize can prove the list really
    // changed. If it had kept its width, the column positions below would prove nothing.
    const int nListWidth = SystemDlgList(dialog)->width();
    pWindow->resize(pWindow->width() + 160, pWindow->height() + 40);
    QCoreApplication::processEvents();
    ASSERT_NE(SystemDlgList(dialog)->width(), nListWidth) << "the list was not resized";
    // Indexed by column: 1 is the name and 2 the abbreviation, the two that "System" cannot edit.
    const int expected[] = {1, 0, 0, 1, 1, 1, 1, 1};
    for (int nColumn = 0; nColumn <= 7; ++nColumn) {
        EXPECT_EQ(pList->IsColumnEnabled(nColumn), expected[nColumn]) << nColumn;
        // The comparison works both ways: a disabled column must have the disabled colour and an
        // enabled one must not.
        EXPECT_EQ(SystemDlgCellColour(*pList, 0, nColumn) == crDisabled, expected[nColumn] == 0) << nColumn;
    }
    SaveSystemDlgPicture(dialog, "EMFSystemDlg_SystemScope");
    // The stops follow the headings once they have moved: the abbreviation
    // starts under "Abbr", not where the heading stood before.
    QWidget* pViewport = SystemDlgList(dialog)->viewport();
    // The label and the viewport have different parents, so both are mapped to the window and
    // subtracted. With the label at x 150 and the viewport at x 20, for instance, the heading
    // starts at 130 in the viewport's coordinates.
    const int nAbbr = SystemDlgChild<QLabel>(dialog, "labelAbbr")->mapTo(pWindow, QPoint(0, 0)).x() -
                      pViewport->mapTo(pWindow, QPoint(0, 0)).x();
    const QImage rows = pViewport->grab().toImage();
    const int nRowHeight = SystemDlgList(dialog)->visualItemRect(SystemDlgList(dialog)->item(0)).height();
    // Tells whether text is painted in the first row between nLeft and nRight, the right end
    // excluded and both clipped to the picture. The background is sampled near the right edge, and
    // a pixel counts as ink when it is more than 40 levels darker: on a background of 255,
    // anything below 215. This relies on dark text on a light list.
    auto inkBetween = [&](int nLeft, int nRight) {
        const int nBack = rows.pixelColor(rows.width() - 2, 2).lightness();
        for (int x = std::max(0, nLeft); x < std::min(nRight, rows.width()); ++x)
            for (int y = 0; y < nRowHeight; ++y)
                if (rows.pixelColor(x, y).lightness() < nBack - 40)
                    return true;
        return false;
    };
    // Ink within 30 pixels right of the heading's start and none in the 30 pixels left of it pins
    // the start of the text. The name in the column before must be short enough to leave that gap
    // empty, as "Piano" is here.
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
    // Column 1 is the part name. Its cell is edited in a combo box that takes free text, so a name
    // need not be in its list.
    ASSERT_TRUE(dialog.BeginCellEdit(0, 1));
    SystemDlgChild<QComboBox>(dialog, "popupComboBoxPartName")->setEditText(pszName);
    dialog.OnOK();
    // Between the two OKs the new name is in the list row but not yet applied to the staff.
    EXPECT_TRUE(SystemDlgList(dialog)->item(0)->text().startsWith(QString("\t") + pszName + "\t"));
    dialog.OnOK();
}

// Renames through the "Super System" scope and checks that the name and abbreviation change while
// the number of measures stays.
TEST_F(EMFSystemDlg, SuperSystemRenamesTheStaffWithoutTouchingItsMeasures)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    // The pointer is taken before the apply and read after it, so the test also relies on the
    // scope changing this staff in place instead of putting a new one there.
    CStaff* pStaff = pane.pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    const int nMeasures = pStaff->GetMeasureCount();
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    SystemDlgChild<QComboBox>(dialog, "comboBoxApplyTo")->setCurrentText("Super System");
    // Visibility cannot be applied in this scope.
    EXPECT_FALSE(SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->isEnabled());
    RenameFirstRow(dialog, "Descant");
    EXPECT_EQ(CString(pStaff->GetName()), CString("Descant"));
    // Only the name was typed, yet the abbreviation takes the same text. A template picked from
    // the list brings its own instead, such as "Cel" for "Cello".
    EXPECT_EQ(CString(pStaff->GetAbbreviation()), CString("Descant"));
    EXPECT_EQ(pStaff->GetMeasureCount(), nMeasures);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_SYSTEM_MANAGER);
}

// The typed name alone decides the kind of staff: nothing else is set in either dialog. The second
// round starts from the percussion staff that the first one left.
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
        // A new dialog is opened for the second name because RenameFirstRow ends with the OK that
        // applies.
        OpenSystemManager(dialog, pane.pContext);
        RenameFirstRow(dialog, "Cello");
    }
    EXPECT_FALSE(pStaff->IsPercussion());
}

// Runs the real command with its modal dialog, then compares the old score byte for byte and looks
// for the document that was added.
TEST_F(EMFSystemDlg, ApplyToNewLeavesTheScoreAndAppliesToANewDocument)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenTwoParts(scene);
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    // System Manager from the view: row 2 hidden, Visibility ticked, "Apply to New".
    QTimer::singleShot(0, [] {
        // The timer is set before the command runs and fires inside the modal dialog's own event
        // loop, where that dialog is the active modal widget. The asserts here leave the lambda
        // alone, not the test.
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        ASSERT_EQ(pDialog->windowTitle(), QString("System Manager"));
        pDialog->findChild<QListWidget*>("listWidget")->item(2)->setCheckState(Qt::Unchecked);
        pDialog->findChild<QCheckBox*>("checkBoxVisibility")->click();
        auto* pApplyToNew = pDialog->findChild<QPushButton*>("btnApplyToNew");
        ASSERT_TRUE(pApplyToNew->isEnabled());
        pApplyToNew->click();
    });
    // Returns once the dialog has closed, so the checks that follow see the finished result.
    RunViewCommand(pane.pView, ID_SYSTEM_MANAGER);

    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
    CQuavermill4Doc* pNew = nullptr;
    // Walks the template's open documents and takes the one that is not the pane's own. GetNextDoc
    // moves pos on and sets it to null after the last document, which ends the loop.
    for (POSITION pos = scene.m_pTemplate->GetFirstDocPosition(); pos != nullptr;) {
        auto* pDocument = static_cast<CQuavermill4Doc*>(scene.m_pTemplate->GetNextDoc(pos));
        if (pDocument != pane.pDocument)
            pNew = pDocument;
    }
    ASSERT_NE(pNew, nullptr);
    // The source score has two parts, but the new document gets just the current one, the piano,
    // and without the staff that was unchecked.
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
    // One Begin and End around the loop makes all the inserted staves a single undo step.
    pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
    // The part already has staff 0, so inserting at 1 to 104 brings it to 105 staves.
    for (int i = 1; i < 105; ++i)
        pPart->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, i);
    pTransaction->End();
    // The staves went into the part directly, not through the pane, so the pane's context is
    // brought up to date before the dialog reads it.
    pane.pContext->RecalcCurrentPart();

    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    QListWidget* pList = SystemDlgList(dialog);
    ASSERT_EQ(pList->count(), 105);
    // The unchecked row is the last, index 104. A count of 104 staves afterwards shows that a
    // check mark beyond the first hundred rows is carried through to the apply.
    pList->item(104)->setCheckState(Qt::Unchecked);
    SystemDlgChild<QCheckBox>(dialog, "checkBoxVisibility")->click();
    dialog.OnOK();
    EXPECT_EQ(pPart->GetSystemManager()->GetStaffCount(), 104);
}

// Two staves imported from MusicXML: a flute with its MIDI program, and a
// part without one, whose voices follow the staff's template.
std::string WriteImportedFluteAndOther(const QTemporaryDir& dir)
{
    // The file lies in the caller's temporary folder, which is removed when dir is destroyed, so
    // dir has to outlive the use of the path.
    const std::string path = dir.filePath("flute.xml").toStdString();
    std::ofstream xml(path);
    // Both parts share this measure. With one division to a quarter, a duration of 4 is a whole
    // note and fills the 4/4 bar.
    const std::string measure = "<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths>"
                                "</key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign>"
                                "<line>2</line></clef></attributes><note><pitch><step>C</step><octave>5</octave>"
                                "</pitch><duration>4</duration><type>whole</type></note></measure>";
    // MusicXML counts MIDI programs from 1, so 74 here is program 73 in the score's own counting.
    // The second part has no midi-instrument element and so brings no program.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<score-partwise version=\"3.1\"><part-list><score-part id=\"P1\"><part-name>Flute</part-name>"
           "<score-instrument id=\"P1-I1\"><instrument-name>Flute</instrument-name></score-instrument>"
           "<midi-instrument id=\"P1-I1\"><midi-channel>1</midi-channel><midi-program>74</midi-program>"
           "</midi-instrument></score-part><score-part id=\"P2\"><part-name>Other</part-name></score-part>"
           "</part-list><part id=\"P1\">"
        << measure << "</part><part id=\"P2\">" << measure << "</part></score-partwise>\n";
    // The stream is closed as the function returns, which writes out its buffer, so the file is
    // complete when the caller opens it.
    return path;
}

// A left click inside the widget at the point, press and release.
void ClickAt(QWidget* pWidget, const QPoint& point)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: the left button is down after the
        // press, and none is after the release.
        QMouseEvent event(type, QPointF(point), pWidget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QApplication::sendEvent(pWidget, &event);
    }
    QCoreApplication::processEvents();
}

// The point of list row nRow under the heading label, in the list's viewport.
QPoint SystemDlgCell(CEMFSystemDlg& dialog, int nRow, const char* pszHeading)
{
    QListWidget* pList = SystemDlgList(dialog);
    QWidget* pWindow = pList->window();
    // The point lies 6 pixels inside the heading, so it falls within the column and not on its
    // edge. It goes by way of the window because the label and the viewport have different
    // parents.
    const int x = SystemDlgChild<QLabel>(dialog, pszHeading)->mapTo(pWindow, QPoint(6, 0)).x()
                  - pList->viewport()->mapTo(pWindow, QPoint(0, 0)).x();
    return QPoint(x, pList->visualItemRect(pList->item(nRow)).center().y());
}

TEST_F(EMFSystemDlg, AnImportedStaffsVoicesShowTheProgramsTheyPlay)
{
    // Declared before the scene, so it is destroyed after it, and the imported file is there as
    // long as the score window is.
    QTemporaryDir dir;
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, WriteImportedFluteAndOther(dir));
    ASSERT_NE(pane.pContext, nullptr);
    const int nBank = pane.pScore->GetInstrumentTemplates().GetMelodicBank();
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    QListWidget* pList = SystemDlgList(dialog);
    ASSERT_EQ(pList->count(), 2);
    // Field 3 of the tab-separated row is voice 1, after the empty first field, the name and the
    // abbreviation.
    const auto voice1 = [pList](int nRow) { return pList->item(nRow)->text().section('\t', 3, 3); };
    // The flute's own program, and the template's for the staff that has
    // none of its own (it showed nothing).
    EXPECT_EQ(voice1(0), QString::fromUtf8(GetInstrumentName(73, nBank).GetString()));
    EXPECT_EQ(voice1(1), QString::fromUtf8(GetInstrumentName(0, nBank).GetString()));
    // If the name lookup itself gave an empty text, an empty cell would pass the comparison above.
    // This rules that out.
    EXPECT_FALSE(voice1(1).isEmpty());
    SaveSystemDlgPicture(dialog, "EMFSystemDlg-ImportedVoices");
    // Its voice cell opens on that program.
    ClickAt(pList->viewport(), SystemDlgCell(dialog, 1, "labelVoice1"));
    auto* pVoices = SystemDlgChild<QComboBox>(dialog, "popupComboBoxVoices");
    ASSERT_TRUE(pVoices->isVisible());
    // Index 0 is program 0, the template's program whose name the cell showed.
    EXPECT_EQ(pVoices->currentIndex(), 0);
    dialog.OnCancel();
}

// The name cell's list offers the score's instrument templates: the one
// chosen with the mouse becomes the staff's template, with its names and the
// program its voices then follow, in one step.
TEST_F(EMFSystemDlg, ATemplateChosenInTheNameListBecomesTheStaffsTemplate)
{
    QTemporaryDir dir;
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, WriteImportedFluteAndOther(dir));
    ASSERT_NE(pane.pContext, nullptr);
    // Staff 0 is the imported flute, which has a program of its own for the template to replace.
    CStaff* pStaff = pane.pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();
    CEMFSystemDlg dialog;
    OpenSystemManager(dialog, pane.pContext);
    QListWidget* pList = SystemDlgList(dialog);
    ClickAt(pList->viewport(), SystemDlgCell(dialog, 0, "labelPartName"));
    auto* pNames = SystemDlgChild<QComboBox>(dialog, "popupComboBoxPartName");
    ASSERT_TRUE(pNames->isVisible());
    // findText gives -1 when the score has no such template, and the assert stops the test before
    // that is used as a row.
    const int nCello = pNames->findText("Cello");
    ASSERT_GE(nCello, 0);
    // The popup has to be open and the entry scrolled into view before visualRect can give a point
    // that a mouse could hit.
    pNames->showPopup();
    QAbstractItemView* pView = pNames->view();
    const QModelIndex item = pView->model()->index(nCello, 0);
    pView->scrollTo(item);
    ClickAt(pView->viewport(), pView->visualRect(item).center());
    EXPECT_EQ(pNames->currentText(), "Cello");
    SaveSystemDlgPicture(dialog, "EMFSystemDlg-TemplateChosen");
    // OK takes the cell's choice, a second OK applies it.
    auto* pOk = dialog.GetSafeHwnd()->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    pOk->click();
    // The fields are the empty first column, the name, the abbreviation and voice 1, followed by
    // three empty ones. Voice 1 already shows the template's instrument, though nothing has been
    // applied yet.
    EXPECT_EQ(pList->item(0)->text(), "\tCello\tCel\tCello\t\t\t");
    pOk->click();
    // The staff stores which template it follows, and the score's template list turns that into
    // the record whose name and program are compared below.
    const InstrumentTemplate& cello = pane.pScore->GetInstrumentTemplates().GetTemplate(pStaff->GetTemplate());
    EXPECT_EQ(CString(cello.name), CString("Cello"));
    EXPECT_EQ(CString(pStaff->GetName()), CString("Cello"));
    EXPECT_EQ(CString(pStaff->GetAbbreviation()), CString("Cel"));
    // The flute's own program gives way to the template's.
    EXPECT_EQ(pStaff->GetVoiceProgramByte(0), CMidiInstrument::kFollowProgram);
    // The voice's stored byte says to follow and holds no program number, so the instrument has to
    // resolve to the template's program.
    EXPECT_EQ(pStaff->GetVoiceInstrument(0)->GetProgram(), cello.program);
    // Names, template and voice program all changed, yet the history grew by a single step.
    EXPECT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
}

} // namespace
} // namespace qv
