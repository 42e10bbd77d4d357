// The percussion map dialog: links made and removed with the mouse on the
// map control, rows kept per tab, Default and the drum-set templates saved
// and loaded, and what OK and Cancel do to a percussion staff from the
// Percussion Map command and from the staff dialog.
#include "ScoreWindowKit.h"

#include "../NotePreviewRecorder.h"
#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/StaffTemplates.h"
#include "Score/SystemManager.h"
#include "UI/DrumSetDlg.h"
#include "UI/LoadTemplateDlg.h"
#include "UI/SaveTemplateDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <functional>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreRozBytes;
using qv::testing::WhenDialogShows;

// Rows count from 0, so a staff's row is its line count less one: five lines use row 4, one line
// uses row 0.
constexpr int kFiveLines = 4; // the map row of a five-line staff

// Where the map control has a key's name and a staff position.
QPoint KeyPoint(int nKey)
{
    // Keys below 60 stand in a column at x 408 and the others at x 52, each key 15 pixels above
    // the one before. Key 38 is at (408, 379 - 45 = 334) and key 70 at (52, 357 - 150 = 207).
    return nKey < 60 ? QPoint(408, 379 - 15 * (nKey - 35)) : QPoint(52, 357 - 15 * (nKey - 60));
}

QPoint PositionPoint(int nPosition)
{
    // Positions count upwards from y 380 in steps of 15: position 0 is at 380, position 12 at 200
    // and position 24 at 20.
    return QPoint(250, 380 - 15 * nPosition);
}

// The event goes straight to the widget and is handled before the call returns. In Qt, button is
// the one that caused the event and buttons are those held after it, so a move passes NoButton as
// the first and a release passes NoButton as the second.
void SendMouse(QWidget* pWidget, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(point), pWidget->mapToGlobal(QPointF(point)), button, buttons, modifiers);
    QApplication::sendEvent(pWidget, &event);
}

// Press on one point, move over the others, release on the last.
void Drag(QWidget* pMap, std::initializer_list<QPoint> points)
{
    // The list must hold at least one point, as the first is read unchecked. The last point gets
    // both a move and the release: {key 38, position 8, position 5} presses on the key, moves to 8
    // and to 5, and releases on 5.
    const QPoint* pPoint = points.begin();
    SendMouse(pMap, QEvent::MouseButtonPress, *pPoint, Qt::LeftButton, Qt::LeftButton);
    for (++pPoint; pPoint != points.end(); ++pPoint)
        SendMouse(pMap, QEvent::MouseMove, *pPoint, Qt::NoButton, Qt::LeftButton);
    SendMouse(pMap, QEvent::MouseButtonRelease, *(points.end() - 1), Qt::LeftButton, Qt::NoButton);
}

void RightClick(QWidget* pMap, QPoint point)
{
    SendMouse(pMap, QEvent::MouseButtonPress, point, Qt::RightButton, Qt::RightButton);
    SendMouse(pMap, QEvent::MouseButtonRelease, point, Qt::RightButton, Qt::NoButton);
}

QWidget* MapOf(QWidget* pDialog)
{
    // The search goes through all descendants, so the map control is found whichever tab page is
    // its parent at the moment.
    return pDialog->findChild<QWidget*>("drumStatic");
}

QString TemplateLabel(QWidget* pDialog)
{
    return pDialog->findChild<QLabel*>("templateName")->text();
}

void Press(QWidget* pDialog, QDialogButtonBox::StandardButton button)
{
    // The click is handled before this returns, so a dialog that the button opens or closes has
    // done so by the next line.
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// The map is taken by value, so the caller's map stays as it was. The pairs are position and key,
// applied in order, and key 0 empties a position.
CDrumSetMap WithCells(CDrumSetMap map, int nRow, std::initializer_list<std::pair<int, int>> cells)
{
    for (const auto& [nCell, nKey] : cells)
        map.SetCell(nRow, nCell, nKey);
    return map;
}

// Each test starts without a template file of the user's.
class DrumSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is made first so that a template can be saved even where the application data
        // folder does not exist yet.
        QDir().mkpath(GetAppDataPath().ToQString());
        QFile::remove(UserFile());
    }
    // Removing the file afterwards as well keeps a template saved by one test out of the next.
    void TearDown() override { QFile::remove(UserFile()); }
    static QString UserFile() { return DrumSetTemplates::GetUserFilePath().ToQString(); }

    // Runs the dialog modally with the user acting on it; its result.
    static int Run(CDrumSetDlg& dialog, std::function<void(QWidget*)> user)
    {
        // The user's actions must be registered before DoModal, which returns only when the dialog
        // closes. They therefore have to end with a button that closes it.
        WhenDialogShows("CDrumSetDlg", std::move(user));
        return dialog.DoModal();
    }
};

TEST_F(DrumSetDlgTest, TheLineCountChoosesTheTabAndTheMapControlGoesOntoIt)
{
    // The tab is the line count less one, held between 0 and 4: 0 lines give tab 0, 3 give tab 2,
    // and both 5 and 7 give tab 4.
    for (const auto& [nLines, nTab] : std::initializer_list<std::pair<int, int>>{{0, 0}, {3, 2}, {5, 4}, {7, 4}}) {
        CDrumSetDlg dialog;
        dialog.m_nLineCount = nLines;
        int nShownTab = -1;
        QWidget* pMapPage = nullptr;
        QWidget* pTabPage = nullptr;
        // The widgets exist only while the dialog runs, so the lambda stores what it sees and the
        // checks follow the run. The line count is copied in under its own name because a
        // structured binding cannot be captured directly before C++20.
        EXPECT_EQ(Run(dialog,
                      [&, nLines = nLines](QWidget* pDialog) {
                          auto* pTabs = pDialog->findChild<QTabWidget*>("tab1");
                          nShownTab = pTabs->currentIndex();
                          pTabPage = pTabs->currentWidget();
                          // The map control's parent is compared with the current page, which
                          // shows that the one control was moved onto the chosen tab.
                          pMapPage = MapOf(pDialog)->parentWidget();
                          if (nLines == 3)
                              KeepWindowShot(pDialog, "DrumSetDlg-3Lines");
                          Press(pDialog, QDialogButtonBox::Ok);
                      }),
                  IDOK);
        EXPECT_EQ(nShownTab, nTab) << nLines;
        EXPECT_EQ(pMapPage, pTabPage) << nLines;
        EXPECT_EQ(dialog.m_resultMap, CDrumSetMap()) << "OK without changes keeps the map";
    }
}

TEST_F(DrumSetDlgTest, DraggingAKeyOntoAPositionMovesItThereAndFreesItsOldPosition)
{
    CDrumSetDlg dialog;
    dialog.m_nLineCount = 5;
    QString strLabelBefore;
    QString strLabelAfter;
    Run(dialog, [&](QWidget* pDialog) {
        QWidget* pMap = MapOf(pDialog);
        strLabelBefore = TemplateLabel(pDialog);
        // Position 5 holds 37 and position 6 holds 38 in the default map.
        Drag(pMap, {KeyPoint(38), PositionPoint(8), PositionPoint(5)});
        strLabelAfter = TemplateLabel(pDialog);
        KeepWindowShot(pDialog, "DrumSetDlg-5Lines");
        Press(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(strLabelBefore, QString("<default>")) << "the library without a user file";
    EXPECT_EQ(strLabelAfter, QString()) << "no template has the edited map";
    // Position 5 now holds 38 instead of 37, and position 6, where 38 was, is empty. Position 8
    // was only passed over and keeps its key; 37 is not moved elsewhere.
    EXPECT_EQ(dialog.m_resultMap, WithCells(CDrumSetMap(), kFiveLines, {{5, 38}, {6, 0}}));
}

TEST_F(DrumSetDlgTest, OnlyADropOnTheOtherKindLinksAndARightClickClearsAPosition)
{
    CDrumSetDlg dialog;
    dialog.m_nLineCount = 5;
    bool bLabelCleared = false;
    Run(dialog, [&](QWidget* pDialog) {
        QWidget* pMap = MapOf(pDialog);
        // Released over empty space, over another key, or after passing a
        // key on the way to another position: nothing changes.
        Drag(pMap, {KeyPoint(38), QPoint(140, 30)});
        Drag(pMap, {KeyPoint(38), KeyPoint(40)});
        // This drag starts from a position, so only a key would be a valid target; the key passed
        // on the way does not count, because the release point decides.
        Drag(pMap, {PositionPoint(3), KeyPoint(70), PositionPoint(4)});
        // A right click during a drag only ends the drag.
        SendMouse(pMap, QEvent::MouseButtonPress, KeyPoint(36), Qt::LeftButton, Qt::LeftButton);
        SendMouse(pMap, QEvent::MouseMove, PositionPoint(20), Qt::NoButton, Qt::LeftButton);
        // Position 20 is not among the expected changes, so this click must not clear it, and the
        // left release that follows must find no drag left to complete.
        RightClick(pMap, PositionPoint(20));
        SendMouse(pMap, QEvent::MouseButtonRelease, PositionPoint(20), Qt::LeftButton, Qt::NoButton);
        // From an empty position (24 holds 81 by default) onto a key.
        RightClick(pMap, PositionPoint(24));
        RightClick(pMap, PositionPoint(24)); // already empty: still told
        // Links can be dragged in either direction: starting from position 24, the drop on key 36
        // puts 36 there.
        Drag(pMap, {PositionPoint(24), KeyPoint(36)});
        bLabelCleared = TemplateLabel(pDialog).isEmpty();
        Press(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(bLabelCleared);
    // Key 36 was at position 0 in the default map, so linking it to position 24 empties position
    // 0.
    EXPECT_EQ(dialog.m_resultMap, WithCells(CDrumSetMap(), kFiveLines, {{24, 36}, {0, 0}}));
}

TEST_F(DrumSetDlgTest, RowsEditedOnTwoTabsAndDefaultChangeOnlyTheirRows)
{
    // The staff's own map: empty rows but the cells the test sets.
    CDrumSetMap staff;
    // The flat index is split into row and position: the quotient by kCells is the row and the
    // remainder the position, so index kCells is position 0 of row 1.
    for (int i = 0; i < CDrumSetMap::kSize; ++i)
        staff.SetCell(i / CDrumSetMap::kCells, i % CDrumSetMap::kCells, 0);
    staff.SetCell(0, 12, 40);

    CDrumSetDlg edited;
    edited.m_resultMap = staff;
    edited.m_nLineCount = 5;
    Run(edited, [](QWidget* pDialog) {
        Drag(MapOf(pDialog), {KeyPoint(42), PositionPoint(12)});
        // Tab 2 edits row 2. The edit already made on tab 4 has to survive the switch.
        pDialog->findChild<QTabWidget*>("tab1")->setCurrentIndex(2);
        Drag(MapOf(pDialog), {KeyPoint(46), PositionPoint(10)});
        Press(pDialog, QDialogButtonBox::Ok);
    });
    // The staff's map had neither key in these rows, so no old position is freed, and key 40 in
    // row 0 stays.
    EXPECT_EQ(edited.m_resultMap, WithCells(WithCells(staff, kFiveLines, {{12, 42}}), 2, {{10, 46}}));

    CDrumSetDlg defaulted;
    defaulted.m_resultMap = staff;
    defaulted.m_nLineCount = 2;
    Run(defaulted, [](QWidget* pDialog) {
        // This button puts the default keys into the row of the shown tab, here row 1 for two
        // lines.
        pDialog->findChild<QPushButton*>("pushButton1")->click();
        Press(pDialog, QDialogButtonBox::Ok);
    });
    // Only row 1 is taken from the default map; the other rows keep the staff's cells, among them
    // key 40 in row 0.
    CDrumSetMap expected = staff;
    for (int nCell = 0; nCell < CDrumSetMap::kCells; ++nCell)
        expected.SetCell(1, nCell, CDrumSetMap().GetCell(1, nCell));
    EXPECT_EQ(defaulted.m_resultMap, expected);

    CDrumSetDlg cancelled;
    cancelled.m_resultMap = staff;
    EXPECT_EQ(Run(cancelled,
                  [](QWidget* pDialog) {
                      Drag(MapOf(pDialog), {KeyPoint(42), PositionPoint(12)});
                      Press(pDialog, QDialogButtonBox::Cancel);
                  }),
              IDCANCEL);
}

TEST_F(DrumSetDlgTest, ATemplateSavedUnderANameWithBlanksIsListedAndLoadedBack)
{
    CDrumSetDlg dialog;
    dialog.m_nLineCount = 1;
    QString strSaved;
    QString strLoaded;
    QStringList listed;
    bool bBlankNameKeptOpen = false;
    Run(dialog, [&](QWidget* pDialog) {
        Drag(MapOf(pDialog), {KeyPoint(38), PositionPoint(12)});
        // The handler for the inner dialog is registered before the button is clicked, because the
        // click returns only after that dialog has closed.
        WhenDialogShows("CSaveTemplateDlg", [&](QWidget* pSave) {
            auto* pName = pSave->findChild<QComboBox*>("newTemplateName");
            pName->setCurrentText("   ");
            Press(pSave, QDialogButtonBox::Ok);
            // A name of blanks alone must not be accepted, so the dialog is still visible after OK
            // and can take the second name.
            bBlankNameKeptOpen = pSave->isVisible();
            pName->setCurrentText("  My kit  ");
            KeepWindowShot(pSave, "DrumSetSaveTemplateDlg");
            Press(pSave, QDialogButtonBox::Ok);
        });
        pDialog->findChild<QPushButton*>("pushButton3")->click();
        strSaved = TemplateLabel(pDialog);
        // Going back to the default row first makes the later check meaningful: key 38 can be at
        // position 12 again only if the template was really loaded.
        pDialog->findChild<QPushButton*>("pushButton1")->click();
        WhenDialogShows("CLoadTemplateDlg", [&](QWidget* pLoad) {
            auto* pList = pLoad->findChild<QComboBox*>("templateCombo");
            for (int i = 0; i < pList->count(); ++i)
                listed << pList->itemText(i);
            // findText looks for the whole text, so the blanks around the typed name must have
            // been trimmed for the entry to be found.
            pList->setCurrentIndex(pList->findText("My kit"));
            KeepWindowShot(pLoad, "DrumSetLoadTemplateDlg");
            Press(pLoad, QDialogButtonBox::Ok);
        });
        pDialog->findChild<QPushButton*>("pushButton2")->click();
        strLoaded = TemplateLabel(pDialog);
        Press(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(bBlankNameKeptOpen);
    EXPECT_EQ(strSaved, QString("My kit"));
    // The first save into a new library keeps the built-in template.
    EXPECT_EQ(listed, (QStringList{"<default>", "My kit"}));
    EXPECT_EQ(strLoaded, QString("My_kit")) << "a loaded template is named as in its file";
    // One line means row 0. No position is freed, since 38 stands nowhere else in that row of the
    // default map.
    EXPECT_EQ(dialog.m_resultMap, WithCells(CDrumSetMap(), 0, {{12, 38}}));
    DrumSetTemplates library;
    // A separate library reads the file again, so the checks below see what was written to disk
    // and not the dialog's own state. The template is found by the name with a blank although its
    // file name has an underscore.
    library.Reload();
    ASSERT_NE(library.Find("My kit"), nullptr);
    EXPECT_EQ(library.Find("My kit")->strFileName, CString("My_kit"));
    EXPECT_EQ(library.Find("My kit")->map, dialog.m_resultMap);
}

TEST_F(DrumSetDlgTest, ShiftSoundsTheKeyUnderTheMouseUntilTheButtonIsReleased)
{
    // The recorder is created before the dialog runs, so it is in place for the first note.
    NotePreviewRecorder preview;
    CDrumSetDlg dialog;
    dialog.m_nLineCount = 5;
    Run(dialog, [](QWidget* pDialog) {
        QWidget* pMap = MapOf(pDialog);
        // With Shift held, the press itself sounds key 38, and the moves then sound what they pass
        // over instead of dragging a link.
        SendMouse(pMap, QEvent::MouseButtonPress, KeyPoint(38), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        // Position 7 holds 42; position 8 holds 46 (each heard once).
        for (const QPoint point : {PositionPoint(7), PositionPoint(7), PositionPoint(8)})
            SendMouse(pMap, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(pMap, QEvent::MouseButtonRelease, PositionPoint(8), Qt::LeftButton, Qt::NoButton,
                  Qt::ShiftModifier);
        Press(pDialog, QDialogButtonBox::Cancel);
    });
    // Three notes come from one press and three moves: 38, 42 at position 7, nothing for the
    // second move there, then 46 at position 8. The size is asserted because the next lines index
    // the list.
    ASSERT_EQ(preview.m_notes.size(), 3u);
    EXPECT_EQ(preview.m_notes[0], (std::array<int, 3>{38, 0, TRUE}));
    EXPECT_EQ(preview.m_notes[1][0], 42);
    EXPECT_EQ(preview.m_notes[2][0], 46);
    // One stop is counted for all three notes, at the release and not between them.
    EXPECT_EQ(preview.m_nStops, 1);
}

// The percussion staves of the suite's percussion file: cymbals on five
// lines, a triangle on one.
class PercussionMapTest : public qv::testing::EditedScoreWindowTest {
protected:
    void SetUp() override
    {
        EditedScoreWindowTest::SetUp();
        QDir().mkpath(GetAppDataPath().ToQString());
        QFile::remove(DrumSetTemplates::GetUserFilePath().ToQString());
    }
    // Staves are counted from 0 within the first part, and a score has to be open before this is
    // called.
    CStaff* Staff(int nIndex) { return m_pScore->GetPart(0)->GetSystemManager()->GetStaff(nIndex); }
};

TEST_F(PercussionMapTest, TheCommandEditsTheFirstPercussionStaffInOneStepThatUndoTakesBack)
{
    Open(qv::testing::SuiteFile("73a-Percussion.xml"));
    CStaff* pCymbals = Staff(1);
    ASSERT_FALSE(Staff(0)->IsPercussion());
    ASSERT_TRUE(pCymbals->IsPercussion());
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_PERCUSSION_MAP);
    ASSERT_NE(pAction, nullptr);
    // A disabled QAction ignores trigger(), so the state is brought up to date and checked before
    // the command is run.
    pAction->UpdateState();
    EXPECT_TRUE(pAction->isEnabled());

    // The whole score is kept as bytes, so that after Cancel and after Undo any leftover change
    // shows, not just one in the map.
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();
    int nTab = -1;
    WhenDialogShows("CDrumSetDlg", [&nTab](QWidget* pDialog) {
        nTab = pDialog->findChild<QTabWidget*>("tab1")->currentIndex();
        Drag(MapOf(pDialog), {KeyPoint(38), PositionPoint(12)});
        Press(pDialog, QDialogButtonBox::Cancel);
    });
    pAction->trigger();
    ProcessPendingEvents();
    EXPECT_EQ(nTab, 4) << "the cymbals' five lines";
    EXPECT_EQ(Steps(), nSteps) << "Cancel";
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);

    // The map is copied before the edit, because the expected result is worked out from it.
    const CDrumSetMap old = pCymbals->GetDrumSetMap();
    WhenDialogShows("CDrumSetDlg", [](QWidget* pDialog) {
        Drag(MapOf(pDialog), {KeyPoint(38), PositionPoint(12)});
        Press(pDialog, QDialogButtonBox::Ok);
    });
    pAction->trigger();
    ProcessPendingEvents();
    ASSERT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_STAFF_PROPERTIES);
    // Key 38 leaves the position it had.
    CDrumSetMap expected = old;
    // The position of 38 is searched for, as the staff's map need not be the default one. Clearing
    // comes before setting position 12, so the result is right even if 38 was already there.
    for (int nCell = 0; nCell < CDrumSetMap::kCells; ++nCell)
        if (old.GetCell(kFiveLines, nCell) == 38)
            expected.SetCell(kFiveLines, nCell, 0);
    expected.SetCell(kFiveLines, 12, 38);
    EXPECT_EQ(pCymbals->GetDrumSetMap(), expected);
    // Staff 2 is compared as a whole map, so the command gives it the cymbals' rows too, not only
    // the row that was edited.
    EXPECT_EQ(Staff(2)->GetDrumSetMap(), expected) << "every percussion staff of the part";
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(PercussionMapTest, TheStaffDialogsButtonEditsTheMapThatItsOkApplies)
{
    Open(qv::testing::SuiteFile("73a-Percussion.xml"));
    CStaff* pCymbals = Staff(1);
    ASSERT_TRUE(pCymbals->IsPercussion());
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const CDrumSetMap old = pCymbals->GetDrumSetMap();
    // The triangle's map is kept to show the contrast with the command, which changes every
    // percussion staff of the part.
    const CDrumSetMap triangle = Staff(2)->GetDrumSetMap();
    bool bButtonEnabled = false;
    int nTab = -1;
    WhenDialogShows("CStaffPropDlg", [&](QWidget* pStaffDialog) {
        auto* pButton = pStaffDialog->findChild<QPushButton*>("button1");
        bButtonEnabled = pButton->isEnabled();
        // The dialogs are nested: this handler is registered inside the staff dialog's handler,
        // before the click that opens the map dialog and waits for it.
        WhenDialogShows("CDrumSetDlg", [&nTab](QWidget* pDialog) {
            nTab = pDialog->findChild<QTabWidget*>("tab1")->currentIndex();
            RightClick(MapOf(pDialog), PositionPoint(12));
            Press(pDialog, QDialogButtonBox::Ok);
        });
        pButton->click();
        // The map dialog's OK only hands the map back to the staff dialog; this second OK applies
        // it to the staff.
        Press(pStaffDialog, QDialogButtonBox::Ok);
    });
    // The call returns once the staff dialog has closed, so the values stored by the handlers can
    // be checked after it.
    m_pContext->EditStaffProperties(pCymbals, nullptr, nullptr, false);
    Repaint();
    EXPECT_TRUE(bButtonEnabled);
    EXPECT_EQ(nTab, 4) << "the cymbals' five lines";
    EXPECT_EQ(pCymbals->GetDrumSetMap(), WithCells(old, kFiveLines, {{12, 0}}));
    EXPECT_EQ(Staff(2)->GetDrumSetMap(), triangle) << "the triangle is not in the dialog's scope";
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_STAFF_PROPERTIES);
    ASSERT_TRUE(m_pContext->Undo());
    // A single Undo has to restore the score to the byte, so the map change is part of the one
    // staff properties step.
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

} // namespace
} // namespace qv
