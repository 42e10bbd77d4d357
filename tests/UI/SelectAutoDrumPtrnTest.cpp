// The automatic drum track dialog: the styles of the user's folder in its
// table, the ranges it inserts, deletes and moves on a working copy of the
// score's pattern list, and the command whose OK makes that list the
// score's in one step.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Score/DrumPatternList.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/SelectAutoDrumPtrn.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;

// A style file of one step in the user's folder.
void WriteUserStyle(const char* pszName, int nGenre, int nBeats, int nMeasures)
{
    // The file is a 15-byte header followed by the one step of 9 bytes, 24 bytes in all. The
    // numbers are given as value and width, so a changed width shifts everything after it.
    QByteArray bytes("QVDP");
    // Appends the low bytes of the value, least significant first, whatever the byte order of the
    // machine: 500 in two bytes becomes F4 01.
    auto put = [&bytes](unsigned value, int nWidth) {
        for (int i = 0; i < nWidth; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(1, 2);
    put(unsigned(nGenre), 1);
    put(unsigned(nBeats), 2);
    put(unsigned(nMeasures), 2);
    put(1, 4);
    // The first element spells out std::pair because the element type of the list is deduced from
    // it; the bare braces that follow could not give one.
    for (const auto& [value, nWidth] : {std::pair{0u, 2}, {0u, 1}, {0u, 2}, {36u, 1}, {500u, 2}, {90u, 1}})
        put(value, nWidth);
    const QString strFolder = GetAppDataPath("Style").ToQString();
    // SetUp has just removed the whole folder, so it has to be made again before a file can be
    // opened in it.
    QDir().mkpath(strFolder);
    QFile file(strFolder + "/" + pszName + ".qvd");
    // A fatal assertion leaves only this function, which must return void for it; the calling
    // SetUp runs on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Measures count from 0 here and from 1 in the dialog's list: first 0 and last 9 is shown as "1 -
// 10". An empty name makes the range a silence, and DRUM_RANGE_OPEN_END as the last measure is
// shown as "...".
CDrumData DrumRange(const char* pszName, int nFirst, int nLast)
{
    CDrumData entry;
    entry.SetName(pszName);
    entry.SetStartMeasure(nFirst);
    entry.SetEndMeasure(nLast);
    return entry;
}

// The dialog's widgets by their form names.
struct DrumDialogForm {
    // Looks each widget up once by object name. findChild gives null for a name or type that does
    // not match, so a widget renamed in the form shows up as a null pointer at its first use.
    explicit DrumDialogForm(const CSelectAutoDrumPtrn& dialog)
    {
        QWidget* p = dialog.GetSafeHwnd();
        tableWidgetDrum = p->findChild<QTableWidget*>("tableWidgetDrum");
        listWidgetSelected = p->findChild<QListWidget*>("listWidgetSelected");
        comboBoxPart = p->findChild<QComboBox*>("comboBoxPart");
        spinBoxMeasureNo = p->findChild<QSpinBox*>("spinBoxMeasureNo");
        spinBoxBegin = p->findChild<QSpinBox*>("spinBoxBegin");
        spinBoxEnd = p->findChild<QSpinBox*>("spinBoxEnd");
        // Pairs the address of each member with its object name, so one loop can fill all the
        // buttons. A new button needs its member and its pair here.
        for (auto& [ppButton, pszName] : {std::pair{&btnModify, "btnModify"}, {&btnDelete, "btnDelete"},
                                         {&btnClone, "btnClone"}, {&btnInsert, "btnInsert"}, {&btnX, "btnX"},
                                         {&btnDeleteAll, "btnDeleteAll"}, {&btnSwapPrev, "btnSwapPrev"}})
            *ppButton = p->findChild<QPushButton*>(pszName);
    }
    // Returns the object itself, so a named form and a temporary one, as in
    // DrumDialogForm(dialog)->btnClone, are used alike. The widgets belong to the dialog, so the
    // pointers taken from a temporary stay good as long as its window does.
    DrumDialogForm* operator->() { return this; }
    QTableWidget* tableWidgetDrum;
    QListWidget* listWidgetSelected;
    QComboBox* comboBoxPart;
    QSpinBox* spinBoxMeasureNo;
    QSpinBox* spinBoxBegin;
    QSpinBox* spinBoxEnd;
    QPushButton* btnModify = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* btnX = nullptr;
    QPushButton* btnDeleteAll = nullptr;
    QPushButton* btnSwapPrev = nullptr;
};

class SelectAutoDrumPtrnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Styles left by an earlier run would join the table and upset the exact row count and the
        // user rows the tests compare.
        QDir(GetAppDataPath("Style").ToQString()).removeRecursively();
        // The numbers are genre, beats and measures. The table shows them in columns 1 to 3, with
        // genre 16 as "Swing", 9 as "Latin" and 23 as "Waltz".
        WriteUserStyle("My Swing", 16, 4, 2);
        WriteUserStyle("My Mambo", 9, 4, 1);
        WriteUserStyle("Waltz Me", 23, 3, 4);
        m_pDocument = m_scene.Open(RozFixture("score-notation"));
        ASSERT_NE(m_pDocument, nullptr);
        m_pScore = m_pDocument->GetScore();
    }
    void TearDown() override { QDir(GetAppDataPath("Style").ToQString()).removeRecursively(); }

    // Opens the dialog (not modal) on the list.
    void Show(CSelectAutoDrumPtrn& dialog, const CDrumPatternList& list)
    {
        // The list is handed over before Create, so that the window comes up with its ranges and
        // the tests can read them at once.
        dialog.m_list = list;
        ASSERT_TRUE(dialog.Create(CSelectAutoDrumPtrn::IDD));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
    }
    // Takes the cells from top to bottom as the table shows them: column 0 is the name, 1 the
    // genre, 2 the beats and 3 the measures. Each cell must hold an item, as item() gives null for
    // an empty one.
    static QStringList Column(const CSelectAutoDrumPtrn& dialog, int nColumn)
    {
        QStringList texts;
        QTableWidget* pTable = DrumDialogForm(dialog)->tableWidgetDrum;
        for (int r = 0; r < pTable->rowCount(); ++r)
            texts.append(pTable->item(r, nColumn)->text());
        return texts;
    }
    // The column in the rows of the user's styles, among the built-in ones.
    static QStringList UserColumn(const CSelectAutoDrumPtrn& dialog, int nColumn)
    {
        // "Waltz Too" exists only after the clone test has made it. A test that adds another style
        // must add its name here, or its row is passed over. The result keeps the order of the
        // table, not of this list.
        static const QStringList kUserStyles{"My Swing", "My Mambo", "Waltz Me", "Waltz Too"};
        QStringList texts;
        QTableWidget* pTable = DrumDialogForm(dialog)->tableWidgetDrum;
        for (int r = 0; r < pTable->rowCount(); ++r)
            if (kUserStyles.contains(pTable->item(r, 0)->text()))
                texts.append(pTable->item(r, nColumn)->text());
        return texts;
    }
    // A line is the first measure padded on the left to three places, " - ", the last measure
    // padded on the right to three, two spaces and the style's name. A silence has no name, so its
    // line ends in spaces, which the comparisons need.
    static QStringList Ranges(const CSelectAutoDrumPtrn& dialog)
    {
        QStringList lines;
        QListWidget* pList = DrumDialogForm(dialog)->listWidgetSelected;
        for (int r = 0; r < pList->count(); ++r)
            lines.append(pList->item(r)->text());
        return lines;
    }
    static void SelectStyle(CSelectAutoDrumPtrn& dialog, const char* pszName)
    {
        QTableWidget* pTable = DrumDialogForm(dialog)->tableWidgetDrum;
        pTable->clearSelection();
        // findItems searches the cells of all columns, and a word such as "Swing" is both a style
        // and a genre; the first match decides the row.
        const QList<QTableWidgetItem*> found = pTable->findItems(pszName, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << pszName;
        pTable->selectRow(found.front()->row());
    }

    // gtest builds a new fixture for each test, so each one starts with its own scene and a
    // freshly opened score.
    ScoreWindowScene m_scene{1200, 900};
    CQuavermill4Doc* m_pDocument = nullptr;
    CScore* m_pScore = nullptr;
};

TEST_F(SelectAutoDrumPtrnTest, ListsTheStylesAndInsertsThemOverTheRangesThatFollow)
{
    CSelectAutoDrumPtrn dialog(m_pScore);
    Show(dialog, CDrumPatternList());
    DrumDialogForm pForm(dialog);
    // The 104 built-in styles and the user's; more beats first, then names
    // from Z to A.
    const QStringList names = Column(dialog, 0);
    const QStringList beats = Column(dialog, 2);
    ASSERT_EQ(names.size(), 107) << names.join("|").toStdString();
    // Beats are compared as numbers, since as text "12" would sort below "4". Equal beats fall
    // back on the bytes of the names in descending order, which puts "12 Bar w closeout" before
    // "12 Bar w 16ths" because "c" has a higher code than "1".
    for (int r = 1; r < names.size(); ++r)
        EXPECT_TRUE(beats[r - 1].toInt() > beats[r].toInt() ||
                    (beats[r - 1] == beats[r] && names[r - 1].toUtf8() > names[r].toUtf8()))
            << r;
    EXPECT_EQ(names.mid(0, 4), (QStringList{"Disco 12", "Ballad groove #4", "12 Bar w closeout", "12 Bar w 16ths"}));
    // "Waltz Me" comes last in spite of its W because it has three beats and the other two have
    // four.
    EXPECT_EQ(UserColumn(dialog, 0), (QStringList{"My Swing", "My Mambo", "Waltz Me"}));
    EXPECT_EQ(UserColumn(dialog, 1), (QStringList{"Swing", "Latin", "Waltz"}));
    EXPECT_EQ(UserColumn(dialog, 2), (QStringList{"4", "4", "3"}));
    EXPECT_EQ(UserColumn(dialog, 3), (QStringList{"2", "1", "4"}));
    // An empty list is one silence over the whole score.
    EXPECT_EQ(Ranges(dialog), (QStringList{"  1 - ...  "}));
    // isVisibleTo asks whether the box itself is hidden within the dialog. The choice of a part is
    // offered only from two parts up.
    EXPECT_EQ(pForm->comboBoxPart->isVisibleTo(dialog.GetSafeHwnd()), m_pScore->GetPartCount() >= 2);
    EXPECT_FALSE(pForm->btnModify->isEnabled());

    // Insert without a style only refreshes.
    pForm->btnInsert->click();
    EXPECT_EQ(Ranges(dialog), (QStringList{"  1 - ...  "}));
    // A built-in style is neither changed nor deleted, a user's style is.
    SelectStyle(dialog, "Swing");
    EXPECT_FALSE(pForm->btnModify->isEnabled());
    EXPECT_FALSE(pForm->btnDelete->isEnabled());
    SelectStyle(dialog, "My Swing");
    EXPECT_TRUE(pForm->btnModify->isEnabled());
    EXPECT_TRUE(pForm->btnDelete->isEnabled());
    // The box counts measures from 1. The silence "1 - ..." is cut to end at 4, and the style
    // takes over its open end from 5.
    pForm->spinBoxMeasureNo->setValue(5);
    pForm->btnInsert->click();
    EXPECT_EQ(Ranges(dialog), (QStringList{"  1 - 4    ", "  5 - ...  My Swing"}));
    // The style's range has a beginning to move; silence has none.
    pForm->listWidgetSelected->setCurrentRow(1);
    EXPECT_TRUE(pForm->spinBoxBegin->isEnabled());
    EXPECT_FALSE(pForm->spinBoxEnd->isVisible());
    pForm->listWidgetSelected->setCurrentRow(0);
    EXPECT_FALSE(pForm->spinBoxBegin->isEnabled());
    KeepWindowShot(dialog.GetSafeHwnd(), "SelectAutoDrumPtrn");

    // Begin typed as 3: the style starts there and the silence before it ends at 2.
    pForm->listWidgetSelected->setCurrentRow(1);
    pForm->spinBoxBegin->setValue(3);
    EXPECT_EQ(Ranges(dialog), (QStringList{"  1 - 2    ", "  3 - ...  My Swing"}));
    EXPECT_EQ(pForm->listWidgetSelected->currentRow(), 1);
    // Delete all leaves one silence.
    pForm->btnDeleteAll->click();
    EXPECT_EQ(Ranges(dialog), (QStringList{"  1 - ...  "}));
    dialog.EndDialog(IDCANCEL);
}

TEST_F(SelectAutoDrumPtrnTest, AStyleInsertedInsideASilenceEndsWhereTheNextStyleBegins)
{
    CDrumPatternList list;
    // The ranges join without a gap, each beginning one measure after the last one ended, and only
    // the final one is open. In the dialog they read 1 - 10, 11 - 20, 21 - 30 and 31 - ....
    for (const CDrumData& entry : {DrumRange("Swing", 0, 9), DrumRange("", 10, 19), DrumRange("Rock Fill #1", 20, 29),
                                   DrumRange("", 30, DRUM_RANGE_OPEN_END)})
        list.Append(entry);
    CSelectAutoDrumPtrn dialog(m_pScore);
    Show(dialog, list);
    DrumDialogForm pForm(dialog);
    SelectStyle(dialog, "Mambo");
    // Measure 13 lies inside the silence 11 - 20. Its first two measures stay silent, and Mambo
    // fills the rest up to 20 without touching the style at 21.
    pForm->spinBoxMeasureNo->setValue(13);
    pForm->btnInsert->click();
    EXPECT_EQ(Ranges(dialog), (QStringList{"  1 - 10   Swing", " 11 - 12   ", " 13 - 20   Mambo",
                                           " 21 - 30   Rock Fill #1", " 31 - ...  "}));
    // X on the closing silence lets the style before it run to the end.
    pForm->listWidgetSelected->setCurrentRow(4);
    pForm->btnX->click();
    EXPECT_EQ(Ranges(dialog).last(), " 21 - ...  Rock Fill #1");
    // Swapping moves the selection with the range.
    pForm->listWidgetSelected->setCurrentRow(2);
    ASSERT_TRUE(pForm->btnSwapPrev->isEnabled());
    pForm->btnSwapPrev->click();
    EXPECT_EQ(pForm->listWidgetSelected->currentItem()->text().endsWith("Mambo"), true);
    dialog.EndDialog(IDCANCEL);
}

TEST_F(SelectAutoDrumPtrnTest, CloneCopiesTheStyleUnderANewNameAndDeleteRemovesAUserStyle)
{
    CSelectAutoDrumPtrn dialog(m_pScore);
    Show(dialog, CDrumPatternList());
    SelectStyle(dialog, "Waltz Me");
    QTimer answer;
    // Clone asks for the name in a modal dialog, and the click does not return until that is
    // closed. The timer must therefore be running before the click; it looks every 10 ms and does
    // nothing until the input dialog is the active modal widget.
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        auto* pInput = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (pInput == nullptr)
            return;
        // Stopped before accepting, so that no later tick answers a second time.
        answer.stop();
        pInput->setTextValue("Waltz Too");
        pInput->accept();
    });
    answer.start(10);
    DrumDialogForm(dialog)->btnClone->click();
    // The new style comes after those listed before.
    EXPECT_EQ(Column(dialog, 0).last(), "Waltz Too");
    EXPECT_EQ(UserColumn(dialog, 0), (QStringList{"My Swing", "My Mambo", "Waltz Me", "Waltz Too"}));
    EXPECT_EQ(UserColumn(dialog, 3)[3], "4");
    EXPECT_TRUE(QFile::exists(GetAppDataPath("Style/Waltz Too.qvd").ToQString()));

    SelectStyle(dialog, "My Mambo");
    // No answer is scheduled here, so the click must delete without a modal question; one would
    // hold the test up.
    DrumDialogForm(dialog)->btnDelete->click();
    EXPECT_EQ(UserColumn(dialog, 0), (QStringList{"My Swing", "Waltz Me", "Waltz Too"}));
    EXPECT_FALSE(QFile::exists(GetAppDataPath("Style/My Mambo.qvd").ToQString()));
    dialog.EndDialog(IDCANCEL);
}

TEST_F(SelectAutoDrumPtrnTest, TheCommandsOkIsOneStepAndCancelChangesNothing)
{
    qv::testing::EditedScorePane pane = OpenMaximisedScorePane(m_scene, RozFixture("score-586"));
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    // Cancel goes first, while the score is still untouched, so the same bytes serve to check both
    // the cancel and the undo after OK.
    for (const bool bOk : {false, true}) {
        // Set up before the command runs, because the dialog is answered from inside
        // EditDrumTrack. The flag is captured by value for its own round.
        qv::testing::WhenDialogShows("CSelectAutoDrumPtrn", [bOk](QWidget* pDialog) {
            QTableWidget* pTable = pDialog->findChild<QTableWidget*>("tableWidgetDrum");
            pTable->selectRow(pTable->findItems("Mambo", Qt::MatchExactly).front()->row());
            pDialog->findChild<QSpinBox*>("spinBoxMeasureNo")->setValue(2);
            pDialog->findChild<QPushButton*>("btnInsert")->click();
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        pane.pContext->EditDrumTrack();
        if (!bOk) {
            EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
        }
    }
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_CHANGE_DRUM_TRACK);
    std::string ranges;
    bool bMamboFromTwo = false;
    for (const CDrumData& entry : pane.pScore->GetDrumPatternList().GetEntries()) {
        ranges += std::string(entry.GetRangeText().GetString()) + "|";
        // The dialog's measure 2 is stored as 1, since the score counts from 0.
        bMamboFromTwo = bMamboFromTwo || (entry.GetName() == CString("Mambo") && entry.GetStartMeasure() == 1);
    }
    EXPECT_TRUE(bMamboFromTwo) << ranges;
    // The part box was left alone, and OK then makes the first part the drum part.
    EXPECT_EQ(pane.pScore->GetDrumPart(), pane.pScore->GetPart(0));
    // One Undo has to bring all the bytes back, so everything OK wrote must lie in a single step.
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
}

} // namespace
} // namespace qv
