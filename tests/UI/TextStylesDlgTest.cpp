// The text-style editor: deleting styles keeps the table's indices and moves
// their texts to the default style, standard styles cannot go, a new style
// needs a name no other style has, and the whole edit is one undo step.
#include "UI/TextStylesDlg.h"

#include "ScoreWindowKit.h"
#include "Ids/StringIds.h"
#include "Score/ETextStyleLib.h"
#include "Score/ScoreGrid.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Text.h"
#include "Score/TextLines.h"

#include "Mac/MacMFC/App/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ScoreRozBytes;
using qv::testing::WhenDialogShows;

// Messages shown while a test runs, kept instead of shown.
class KeptMessages {
public:
    // The old hook is saved in the initializer, before the body replaces it. The list is static
    // and outlives each object, so it is cleared here to keep one test's messages out of the next.
    KeptMessages() : m_saved(AfxGetFrameworkHooks().pfnAppDoMessageBox)
    {
        Texts().clear();
        // The lambda captures nothing and reaches the list through the static Texts(). Returning
        // IDOK answers the message as if the user had pressed OK, so no box waits for input.
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            Texts().emplace_back(pszText);
            return IDOK;
        };
    }
    // Puts the earlier hook back even when a test leaves early on a failed assertion, since the
    // fixture's members are destroyed all the same.
    ~KeptMessages() { AfxGetFrameworkHooks().pfnAppDoMessageBox = m_saved; }
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> s_texts;
        return s_texts;
    }

private:
    decltype(AfxFrameworkHooks::pfnAppDoMessageBox) m_saved;
};

// Starts from a copy of style 0, so the font and the other fields hold usable values. The name is
// zeroed in full first: no bytes of the old name stay behind, and because at most size - 1 bytes
// are copied the last one remains the terminator.
tagETextStyle NamedStyle(const CETextStyleMgr& table, const char* pszName)
{
    tagETextStyle style = table.GetAt(0);
    std::memset(style.name, 0, sizeof(style.name));
    std::strncpy(style.name, pszName, sizeof(style.name) - 1);
    return style;
}

// The dialog's list row of a working index is the index itself.
void SelectRow(CTextStylesDlg& dialog, int nRow)
{
    dialog.GetSafeHwnd()->findChild<QListWidget*>("listWidget")->setCurrentRow(nRow);
}

// Accepts the font dialog as it opens (its font unchanged).
void AcceptFontDialogWhenShown()
{
    // A modal dialog blocks the code that opens it, so this has to be called before the dialog is
    // opened; the timer then fires inside the dialog's own event loop.
    auto* pTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer] {
        auto* pFonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        // Another window, or none, may be the active modal one at this tick. The timer simply
        // keeps running and looks again 10 ms later.
        if (pFonts == nullptr || !pFonts->isVisible())
            return;
        // The timer is stopped before the dialog is accepted, so it cannot fire again for a later
        // font dialog. It is released with deleteLater() because this code runs from its own
        // signal.
        pTimer->stop();
        pTimer->deleteLater();
        pFonts->accept();
    });
    pTimer->start(10);
}

// Types each name in turn into the name dialog, one showing after another.
void AnswerNames(std::vector<QString> names)
{
    // The list must hold at least one name, as the first is always taken. For {"", "sEVEN", "xxx"}
    // the first showing gets the empty name and the other two are passed on to the next call.
    WhenDialogShows("CTextStylesNewDlg", [names](QWidget* pWindow) {
        std::vector<QString> rest(names.begin() + 1, names.end());
        // The next answer is set up before OK is clicked, because a refused name can bring the
        // name dialog up again before click() returns.
        if (!rest.empty())
            AnswerNames(rest);
        pWindow->findChild<QLineEdit*>("lineEdit")->setText(names.front());
        pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
}

// A score with user styles "Six", "Seven", "Eight" and a text in each, and
// one in the Composer style.
class TextStylesEditTest : public ::testing::Test {
protected:
    // The table starts with six standard styles, 0 to 5, so the three added here get the indices
    // 6, 7 and 8 that the tests use.
    void SetUp() override
    {
        CETextStyleMgr& table = m_grid.Score()->GetTextStyles();
        for (const char* pszName : {"Six", "Seven", "Eight"})
            table.Add(NamedStyle(table, pszName));
        // All four texts go in under one transaction, and so form one undo step. The tests read
        // the undo count after this and compare against it.
        CTransaction* T = m_grid.Transaction();
        T->Begin(IDS_UNDO_INSERT_TEXT);
        int nPlace = 1000;
        for (int nStyle : {6, 7, 8, TEXT_STYLE_COMPOSER}) {
            // The place is raised before it is used, so the texts stand at 5000, 9000, 13000 and
            // 17000, no two at the same place.
            CTextChunk* pText = T->InsertText(m_grid.Measure(0, 0), nPlace += 4000);
            pText->SetTextUndoable(T, CTextLines(CString("style"), nStyle));
            m_texts.push_back(pText);
        }
        T->End();
    }

    // Gives the style index of each text in the order of insertion. Before any edit that is 6, 7,
    // 8 and TEXT_STYLE_COMPOSER.
    std::vector<int> TextStyles() const
    {
        std::vector<int> styles;
        for (CTextChunk* pText : m_texts)
            styles.push_back(pText->GetText().GetStyle());
        return styles;
    }

    // Runs the editor for the score with the user's work on the dialog.
    int RunEditor(int nCurrent, std::function<void(CTextStylesDlg&)> user)
    {
        // The callback is registered first because Run() does not return until the dialog closes.
        // The user function therefore has to end with OnOK() or close(), or the test would hang.
        WhenDialogShows("CTextStylesDlg", [user](QWidget* pWindow) {
            auto* pDialog = dynamic_cast<CTextStylesDlg*>(CWnd::FromHandlePermanent(pWindow));
            ASSERT_NE(pDialog, nullptr);
            user(*pDialog);
        });
        CTextStylesEdit edit(m_grid.Score(), m_grid.Transaction());
        // The result is the chosen style's index in the score's table after OK, or -1 when the
        // dialog was cancelled.
        return edit.Run(nCurrent, FALSE);
    }

    test::ScoreGrid m_grid{1, 1};
    std::vector<CTextChunk*> m_texts;
    KeptMessages m_messages;
};

TEST_F(TextStylesEditTest, DeletingTwoUserStylesMovesTheirTextsToDefaultAndTheTableKeepsItsIndices)
{
    // A byte image of the whole score, so that the comparison after Undo() also catches changes
    // that the other checks do not look at.
    const std::vector<BYTE> before = ScoreRozBytes(m_grid.Score());
    const int nSteps = m_grid.History().GetUndoCount();
    m_texts[2]->SetPendingSelected();
    const int nChosen = RunEditor(0, [](CTextStylesDlg& dialog) {
        SelectRow(dialog, 6);
        dialog.OnDeleteStyle(); // Six; Seven moves up to row 6
        dialog.OnDeleteStyle(); // Seven
        EXPECT_EQ(dialog.GetWorkingStyles().GetSize(), 7);
        EXPECT_STREQ(dialog.GetWorkingStyles().GetAt(6).name, "Eight");
        // Row 6 was deleted twice, and each time the next style moved up into it, so Eight is now
        // current at working index 6, although the score knows it as 8.
        EXPECT_EQ(dialog.m_nCurrentStyle, 6);
        dialog.OnOK();
    });
    // Eight is chosen, in the numbering of the table the score keeps.
    EXPECT_EQ(nChosen, 8);
    // The texts of Six and Seven now use style 0. Eight's text keeps 8, which is right only
    // because the score's table does not close the gaps.
    EXPECT_EQ(TextStyles(), (std::vector<int>{0, 0, 8, TEXT_STYLE_COMPOSER}));
    const CETextStyleMgr& table = m_grid.Score()->GetTextStyles();
    // The working copy was down to seven styles, but the score's table still has nine. Deleted
    // styles stay in their places, so no index held by a text has to be renumbered.
    ASSERT_EQ(table.GetSize(), 9);
    EXPECT_STREQ(table.GetAt(6).name, "Six");
    EXPECT_STREQ(table.GetAt(7).name, "Seven");
    EXPECT_STREQ(table.GetAt(8).name, "Eight");
    EXPECT_EQ(m_messages.Texts(),
              (std::vector<std::string>{
                  "All texts associated with 'Six' style will be associated with default style.\n",
                  "All texts associated with 'Seven' style will be associated with default style.\n"}));
    // Both deletions and the moved texts make a single step, so one Undo() has to bring back the
    // exact bytes taken at the start.
    ASSERT_EQ(m_grid.History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_CHANGE_TEXT_STYLES);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(ScoreRozBytes(m_grid.Score()), before);
}

TEST_F(TextStylesEditTest, CancelLeavesTheScoreAndAStandardStyleCannotBeDeleted)
{
    const std::vector<BYTE> before = ScoreRozBytes(m_grid.Score());
    const int nSteps = m_grid.History().GetUndoCount();
    const int nChosen = RunEditor(TEXT_STYLE_LYRIC, [](CTextStylesDlg& dialog) {
        QWidget* pWindow = dialog.GetSafeHwnd();
        EXPECT_EQ(dialog.m_nCurrentStyle, TEXT_STYLE_LYRIC);
        EXPECT_FALSE(pWindow->findChild<QPushButton*>("btnDeleteStyle")->isEnabled());
        EXPECT_FALSE(pWindow->findChild<QPushButton*>("btnSaveStyle")->isEnabled());
        // Calls the handler directly, past the disabled button, to check that the handler itself
        // refuses a standard style. The size stays at 9: six standard styles and three user ones.
        dialog.OnDeleteStyle();
        EXPECT_EQ(dialog.GetWorkingStyles().GetSize(), 9);
        // A user style can go; Cancel then forgets it.
        SelectRow(dialog, 7);
        EXPECT_TRUE(pWindow->findChild<QPushButton*>("btnDeleteStyle")->isEnabled());
        dialog.OnDeleteStyle();
        KeepWindowShot(pWindow, "TextStylesDlg");
        // Closing the window counts as Cancel: Run() returns -1 and the deletion made in the
        // working copy never reaches the score.
        pWindow->close();
    });
    EXPECT_EQ(nChosen, -1);
    ASSERT_FALSE(m_messages.Texts().empty());
    // Only the first message is compared, because deleting the user style afterwards gives a
    // message of its own.
    EXPECT_EQ(m_messages.Texts().front(), "You cannot delete standard 'Lyric' style!");
    EXPECT_EQ(m_grid.History().GetUndoCount(), nSteps);
    EXPECT_EQ(ScoreRozBytes(m_grid.Score()), before);
}

TEST_F(TextStylesEditTest, ANewStyleNeedsANameNoStyleHasAndIsCutTo63Bytes)
{
    const std::string strLong(70, 'x');
    const int nChosen = RunEditor(TEXT_STYLE_TITLE, [&strLong](CTextStylesDlg& dialog) {
        // Empty, a name differing only in case, then a 70-byte name.
        AcceptFontDialogWhenShown();
        // Both helpers are set up before OnAddStyle(), which blocks while its dialogs are open.
        // The empty name and "sEVEN", which matches Seven when case is ignored, are refused, so
        // the name dialog shows three times and the third name is taken.
        AnswerNames({QString(), QString("sEVEN"), QString::fromStdString(strLong)});
        dialog.OnAddStyle();
        ASSERT_EQ(dialog.GetWorkingStyles().GetSize(), 10);
        // Of the 70 bytes typed, 63 are kept. The new style goes to the end, so with nine styles
        // before it its index is 9, and it becomes the current one.
        EXPECT_EQ(std::string(dialog.GetWorkingStyles().GetAt(9).name), strLong.substr(0, 63));
        EXPECT_EQ(dialog.m_nCurrentStyle, 9);
        // A new style added and deleted leaves nothing behind.
        AcceptFontDialogWhenShown();
        AnswerNames({QString("Passing")});
        dialog.OnAddStyle();
        ASSERT_EQ(dialog.GetWorkingStyles().GetSize(), 11);
        // Deletes "Passing", which was added at index 10. The selection falls back to 9, now the
        // last row.
        dialog.OnDeleteStyle();
        EXPECT_EQ(dialog.m_nCurrentStyle, 9);
        dialog.OnOK();
    });
    // None of the score's own styles was deleted, so the working index and the index in the
    // score's table are both 9 here.
    EXPECT_EQ(nChosen, 9);
    const CETextStyleMgr& table = m_grid.Score()->GetTextStyles();
    ASSERT_EQ(table.GetSize(), 10);
    EXPECT_EQ(std::string(table.GetAt(9).name), strLong.substr(0, 63));
    EXPECT_EQ(TextStyles(), (std::vector<int>{6, 7, 8, TEXT_STYLE_COMPOSER}));
}

// The library dialog's list, its row chosen and OK or Remove-then-Cancel
// pressed, once it shows.
void AnswerLibrary(int nRow, bool bRemoveAndCancel)
{
    // Has to be called before OnLoadStyles(), which waits on the library dialog. Rows count from 0
    // in the library's order.
    WhenDialogShows("CTextStylesLibDialog", [nRow, bRemoveAndCancel](QWidget* pWindow) {
        pWindow->findChild<QListWidget*>("listWidget")->setCurrentRow(nRow);
        KeepWindowShot(pWindow, "TextStylesLibDialog");
        // Remove is clicked first and Cancel after it in the same showing, so the dialog has a
        // removal to take back.
        if (bRemoveAndCancel)
            pWindow->findChild<QPushButton*>("btnRemove")->click();
        pWindow->findChild<QDialogButtonBox*>("buttonBox")
            ->button(bRemoveAndCancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)
            ->click();
    });
}

// The question box answered Yes once it shows; its text kept.
void AnswerQuestionYes(QString* pText)
{
    // The text is written after this function has returned, so the string behind pText must live
    // until the box has been answered. Like the font helper, it must be set up before the call
    // that opens the box.
    auto* pTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, pText] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr || !pBox->isVisible())
            return;
        pTimer->stop();
        pTimer->deleteLater();
        *pText = pBox->windowTitle() + ": " + pBox->text();
        // The title and text are copied before this click, which ends the box.
        pBox->button(QMessageBox::Yes)->click();
    });
    pTimer->start(10);
}

// Makes a new library object on each call, so the result tells what is stored for the user and not
// what an earlier object held in memory. Name and height together tell apart two styles that are
// both called Six.
std::vector<std::string> LibraryNamesAndHeights()
{
    CETextStyleLib library;
    std::vector<std::string> names;
    for (int i = 0; i < library.GetSize(); ++i)
        names.push_back(std::string(library.GetAt(i).name) + " " + std::to_string(library.GetAt(i).font.lfHeight));
    return names;
}

// Save Style... adds the style to the user's library, or overwrites it after
// asking; Load Styles... adds a library style unless the table has one just
// like it; Remove then Cancel in the library keeps every style, the removed
// one last.
TEST_F(TextStylesEditTest, StylesGoToTheLibraryAndComeBackOnlyWhenTheyDiffer)
{
    // The file sits beside the application-data folder, whose parent the
    // program has made by now.
    const QString strLibrary = CETextStyleLib::GetUserLibraryPath().GetString();
    // Makes the folder so that the library can be written, then removes any file left by an
    // earlier run, because the checks below expect the library to start empty.
    QDir().mkpath(QFileInfo(strLibrary).absolutePath());
    QFile::remove(strLibrary);
    const tagETextStyle six = m_grid.Score()->GetTextStyles().GetAt(6);
    QString strQuestion;
    RunEditor(0, [&strQuestion](CTextStylesDlg& dialog) {
        SelectRow(dialog, 6);
        dialog.OnSaveStyle();
        // Set up only after the first save, which asks nothing. The second save finds Six in the
        // library and asks; after Yes it reports success again, hence two equal messages and one
        // question.
        AnswerQuestionYes(&strQuestion);
        dialog.OnSaveStyle();
        // Library row 0 is the Six just saved, the same as the table's own Six, so loading it must
        // leave the nine styles as they are.
        AnswerLibrary(0, false);
        dialog.OnLoadStyles();
        EXPECT_EQ(dialog.GetWorkingStyles().GetSize(), 9) << "the same style came in again";
        dialog.GetSafeHwnd()->close();
    });
    EXPECT_EQ(m_messages.Texts(),
              (std::vector<std::string>{
                  "Six has been successfully added to text styles library and can be imported to each ROZ document.",
                  "Six has been successfully added to text styles library and can be imported to each ROZ document."}));
    EXPECT_EQ(strQuestion, QString("Text style exists: Text style named Six already exists in library. Do you want to "
                                   "overwrite the old style with the new one?"));
    const std::string strSix = "Six " + std::to_string(six.font.lfHeight);
    const std::string strBigSix = "Six " + std::to_string(six.font.lfHeight - 10);
    ASSERT_EQ(LibraryNamesAndHeights(), (std::vector<std::string>{strSix}));
    {
        // The inner scope ends this library object before the editor opens the library again.
        // Afterwards the order is Six, Nine and the changed Six: Add() takes a second style of the
        // same name.
        CETextStyleLib library;
        tagETextStyle nine = six;
        std::strncpy(nine.name, "Nine", sizeof(nine.name) - 1);
        library.Add(nine);
        tagETextStyle bigger = six;
        bigger.font.lfHeight -= 10;
        library.Add(bigger);
    }

    RunEditor(0, [](CTextStylesDlg& dialog) {
        // Row 2 is the Six with the changed height. It differs from the table's Six, so it comes
        // in as the tenth style despite the equal name. Row 0 still matches index 6 and adds
        // nothing.
        AnswerLibrary(2, false);
        dialog.OnLoadStyles();
        AnswerLibrary(0, false);
        dialog.OnLoadStyles();
        ASSERT_EQ(dialog.GetWorkingStyles().GetSize(), 10);
        // Removes Nine and cancels. Nine is kept but moves from the middle to the end, which is
        // the order checked at the bottom of the test.
        AnswerLibrary(1, true);
        dialog.OnLoadStyles();
        EXPECT_EQ(dialog.GetWorkingStyles().GetSize(), 10);
        dialog.OnOK();
    });
    const CETextStyleMgr& table = m_grid.Score()->GetTextStyles();
    ASSERT_EQ(table.GetSize(), 10);
    EXPECT_STREQ(table.GetAt(9).name, "Six");
    EXPECT_EQ(table.GetAt(9).font.lfHeight, six.font.lfHeight - 10);
    EXPECT_EQ(LibraryNamesAndHeights(),
              (std::vector<std::string>{strSix, strBigSix, "Nine " + std::to_string(six.font.lfHeight)}));
    // Leaves no library file behind that a later test or run could pick up.
    QFile::remove(strLibrary);
}

TEST(TextStylesDlg, ALockedStyleKeepsTheListAndFramesAreStoredInTheFlags)
{
    CETextStyleMgr table;
    table.Add(NamedStyle(table, "Seven"));
    CTextStylesDlg dialog(&table, CString("Let's make music!"));
    // The current style and the lock are set before Create(), because the form's controls take
    // their state from them as it is built. Index 6 is Seven, the first after the six standard
    // styles.
    dialog.m_nCurrentStyle = 6;
    dialog.m_bStyleLocked = TRUE;
    ASSERT_TRUE(dialog.Create(CTextStylesDlg::IDD));
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_FALSE(pWindow->findChild<QListWidget*>("listWidget")->isEnabled());
    EXPECT_FALSE(pWindow->findChild<QPushButton*>("btnAddStyle")->isEnabled());
    EXPECT_FALSE(pWindow->findChild<QPushButton*>("btnDeleteStyle")->isEnabled());
    // Saving to the library stays possible under the lock, since it does not change which style is
    // chosen; the button is enabled here because Seven is a user style.
    EXPECT_TRUE(pWindow->findChild<QPushButton*>("btnSaveStyle")->isEnabled());
    // A rectangle frame: bit 0 and frame type 1 in bits 1-2.
    pWindow->findChild<QComboBox*>("cbFrameType")->setCurrentIndex(1);
    pWindow->findChild<QCheckBox*>("checkBoxFrame")->click();
    // The mask 7 keeps bits 0 to 2. The frame bit gives 1 and type 1 shifted up by one gives 2,
    // together 3.
    EXPECT_EQ(dialog.GetWorkingStyles().GetAt(6).frameFlags & 7u, 3u);
    pWindow->show();
    QCoreApplication::processEvents();
    // The preview draws the sample text in the style on white.
    const QImage preview = pWindow->findChild<QWidget*>("frameTextStyle")->grab().toImage();
    // Counts pixels darker than mid-grey, so a preview left white fails while small differences in
    // font drawing do not matter.
    int nDark = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            nDark += qGray(preview.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(nDark, 40);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetChosenStyle(), 6);
    // The caller's table is read only after OnOK(), which carries the working copy's changes over
    // to it.
    EXPECT_EQ(table.GetAt(6).frameFlags & 7u, 3u);
}

TEST(TextStylesDlg, TheFormSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the dialog is created, because the form and the list of styles take their
    // texts while they are built.
    QCoreApplication::installTranslator(&translator);
    {
        // The scope destroys the dialog and its table while the translator is still installed.
        CETextStyleMgr table;
        CTextStylesDlg dialog(&table, CString("Let's make music!"));
        ASSERT_TRUE(dialog.Create(CTextStylesDlg::IDD));
        QWidget* pWindow = dialog.GetSafeHwnd();
        EXPECT_EQ(pWindow->windowTitle(), QString("Textstil"));
        EXPECT_EQ(pWindow->findChild<QPushButton*>("btnAddStyle")->text(), QString("Stil hinzufügen..."));
        // The standard styles by their German names.
        auto* pList = pWindow->findChild<QListWidget*>("listWidget");
        // The table is fresh, so the list holds just the six standard styles and row 5 is the last
        // of them.
        ASSERT_EQ(pList->count(), 6);
        EXPECT_EQ(pList->item(5)->text(), QString(" Studierzeichen"));
        pWindow->show();
        QCoreApplication::processEvents();
        KeepWindowShot(pWindow, "TextStylesDlg_de");
    }
    // The translator is application-wide. Without this, later tests that compare English texts
    // would meet German ones.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
