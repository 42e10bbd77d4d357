// The Score Structure dialog: the grid of the table, the buttons' enabling,
// Show Voices, "Apply to New" refusing an invalid table with the message of
// its code and the item selected, and applying a valid one.
#include "ScoreWindowKit.h"

#include "UI/ScrStrucDlg.h"
#include "UI/ScrStrucInfoDlg.h"


#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;
using T = CScrStrucTable;

// Appends one item that counts as its own source and returns its key, not its index. The key is
// what a child passes as nParent; -1 stands for no parent.
int AddStrucDlgItem(CScrStrucTable& table, int nColumn, int nParent, const char* pszName, DWORD nColour = 0)
{
    CScrStrucItem item;
    item.m_nParentKey = short(nParent);
    item.m_names = {CString(pszName)};
    item.m_nColour = nColour;
    const int nIndex = table.AppendItem(nColumn, item);
    // The key is read from the item stored in the table, so the source key can be set only after
    // the append. An item whose source is its own key is later described as original.
    CScrStrucItem& added = table.Items(nColumn)[size_t(nIndex)];
    added.m_sourceKeys = {added.m_nKey};
    return added.m_nKey;
}

// Two documents: a piano score (right and left hand, two voices on the
// left) and a flute part.
void FillStrucDlgTable(CScrStrucTable& table)
{
    // Parents go in before children because each child needs the key returned for its parent. The
    // tests address items by index in this order: parts 0 Right, 1 Left, 2 Flute; voices 0 under
    // Right, 1 and 2 under Left, 3 under Flute. Keys count from 0 within each column, so the flute
    // part has key 2.
    const int a = AddStrucDlgItem(table, T::COLUMN_DOCUMENTS, -1, "Sonata");
    const int b = AddStrucDlgItem(table, T::COLUMN_DOCUMENTS, -1, "Song");
    const int piano = AddStrucDlgItem(table, T::COLUMN_SCORE_PARTS, a, "Piano");
    const int flute = AddStrucDlgItem(table, T::COLUMN_SCORE_PARTS, b, "Flute");
    const int right = AddStrucDlgItem(table, T::COLUMN_PARTS, piano, "Right");
    const int left = AddStrucDlgItem(table, T::COLUMN_PARTS, piano, "Left");
    const int flutePart = AddStrucDlgItem(table, T::COLUMN_PARTS, flute, "Flute");
    AddStrucDlgItem(table, T::COLUMN_VOICES, right, "Acoustic Grand Piano", 0x000000);
    AddStrucDlgItem(table, T::COLUMN_VOICES, left, "Acoustic Grand Piano", 0x000000);
    AddStrucDlgItem(table, T::COLUMN_VOICES, left, "Acoustic Grand Piano", 0x0000C0);
    AddStrucDlgItem(table, T::COLUMN_VOICES, flutePart, "Flute", 0x000000);
}

// The dialog opened without a modal loop, so a test can call its handlers directly. The scene is
// declared before the dialog: the main window exists when the dialog is built and outlives it on
// destruction.
struct StrucDlgScene {
    ScoreWindowScene scene;
    CScrStrucDlg dialog;
    StrucDlgScene()
    {
        // The initial table must be filled before Create, as the working table the tests edit
        // starts from it. Reset returns to it and a successful OK writes into it.
        FillStrucDlgTable(dialog.m_initial);
        EXPECT_TRUE(dialog.Create(CScrStrucDlg::IDD));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
    }
    // A point in the grid on the item's first line.
    CPoint PointOn(int nColumn, int nIndex)
    {
        const int w = dialog.GetSafeHwnd()->findChild<QLabel*>("labelScoreParts")->x();
        const CScrStrucItem& item = dialog.m_working.Items(nColumn)[size_t(nIndex)];
        return CPoint(nColumn * w + 10, item.m_nLine * 19 + 5);
    }
    template <typename W>
    W* Child(const char* pszName)
    {
        W* pChild = dialog.GetSafeHwnd()->findChild<W*>(pszName);
        EXPECT_NE(pChild, nullptr) << pszName;
        return pChild;
    }
};

TEST(ScrStrucDlg, OpensArrangedWithVoicesShownAndEnablesButtonsBySelection)
{
    StrucDlgScene s;
    const CScrStrucTable& table = s.dialog.m_working;
    EXPECT_EQ(table.GetVisibleColumns(), 4);
    EXPECT_TRUE(s.Child<QCheckBox>("checkBoxShowVoices")->isChecked());
    // Arranged: the voices stacked, the parts centred on them.
    EXPECT_EQ(table.Items(T::COLUMN_VOICES)[2].m_nLine, 2);
    EXPECT_EQ(table.Items(T::COLUMN_PARTS)[1].m_nLine, 1); // (1 + 2) / 2
    KeepWindowShot(s.dialog.GetSafeHwnd(), "ScoreStructureDialog");
    // Nothing is selected yet, so neither button has anything to work on.
    EXPECT_FALSE(s.Child<QPushButton>("btnJoin")->isEnabled());
    EXPECT_FALSE(s.Child<QPushButton>("btnRemove")->isEnabled());

    // Setting the flag on an item does not touch the buttons; UpdateButtons has to run before
    // their state is checked. Two selected score parts can be joined but not duplicated.
    s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0].SetSelected(true);
    s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[1].SetSelected(true);
    s.dialog.UpdateButtons();
    EXPECT_TRUE(s.Child<QPushButton>("btnJoin")->isEnabled());
    EXPECT_FALSE(s.Child<QPushButton>("btnDuplicate")->isEnabled());
    s.Child<QPushButton>("btnJoin")->click();
    // Asserted rather than expected, since the next check reads the first item. The two score
    // parts came from different documents and still join, their names linked by a slash.
    ASSERT_EQ(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS).size(), 1u);
    EXPECT_EQ(std::string(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0].GetJoinedName().GetString()),
              "Piano / Flute");
    KeepWindowShot(s.dialog.GetSafeHwnd(), "ScoreStructureDialogJoined");

    // Hiding the voices takes the visible columns from 4 to 3.
    s.Child<QCheckBox>("checkBoxShowVoices")->click();
    EXPECT_EQ(s.dialog.m_working.GetVisibleColumns(), 3);
    // Reset brings back both score parts, which shows that the join changed the working table and
    // left the initial one alone.
    s.Child<QPushButton>("btnReset")->click();
    EXPECT_EQ(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS).size(), 2u);
    s.dialog.EndDialog(IDCANCEL);
}

TEST(ScrStrucDlg, ApplyToNewRefusesAnInvalidTableWithTheMessageAndSelectsTheItem)
{
    StrucDlgScene s;
    // An orphan voice.
    s.dialog.m_working.Items(T::COLUMN_VOICES)[3].m_nParentKey = -1;
    // The list is emptied before each OnOK so that the count of one belongs to that call. The
    // scene's hook stores the text and answers at once, so no box blocks the test.
    ScoreWindowMessages().clear();
    s.dialog.OnOK();
    ASSERT_EQ(ScoreWindowMessages().size(), 1u);
    EXPECT_EQ(ScoreWindowMessages().front(),
              "This item has no parent.\nEvery ScorePart, Part & Voice should have a parent.");
    // A refusal leaves the dialog open for the user to correct the table.
    EXPECT_TRUE(s.dialog.GetSafeHwnd()->isVisible());
    const ScrStrucPos selected = s.dialog.m_working.FirstSelected();
    EXPECT_EQ(selected.nColumn, T::COLUMN_VOICES);
    // The orphan is the one voice whose parent key is -1, so this identifies the selected item
    // without relying on its index.
    EXPECT_EQ(s.dialog.m_working.Items(T::COLUMN_VOICES)[size_t(selected.nIndex)].m_nParentKey, -1);

    // Four parts in one score part: the limit in the message.
    s.dialog.m_working.Items(T::COLUMN_VOICES)[3].m_nParentKey = 2;
    // Key 0 is the piano score part, which already has Right and Left; two more make 4, above the
    // limit of 3.
    for (int i = 0; i < 2; ++i)
        AddStrucDlgItem(s.dialog.m_working, T::COLUMN_PARTS, 0, "Extra");
    ScoreWindowMessages().clear();
    s.dialog.OnOK();
    ASSERT_EQ(ScoreWindowMessages().size(), 1u);
    EXPECT_EQ(ScoreWindowMessages().front(), "This item has too much child.\nROZ ScorePart should not exceed 3 children.");

    // Valid again (the second document's score part left without parts is
    // dropped with its document): applied into the initial table.
    s.dialog.OnReset();
    // Part 2 is the flute, the sole part of the second document. The reset before it has discarded
    // the two extra parts, so the piano is within its limit again.
    s.dialog.m_working.RemoveItem({T::COLUMN_PARTS, 2});
    ScoreWindowMessages().clear();
    s.dialog.OnOK();
    EXPECT_TRUE(ScoreWindowMessages().empty());
    // OnOK puts the cleaned table into the initial one: of two documents and two score parts, one
    // of each remains.
    EXPECT_EQ(s.dialog.m_initial.Items(T::COLUMN_DOCUMENTS).size(), 1u);
    EXPECT_EQ(s.dialog.m_initial.Items(T::COLUMN_SCORE_PARTS).size(), 1u);
}

TEST(ScrStrucDlg, ValidationMessagesCarryTheirLimits)
{
    EXPECT_EQ(std::string(CScrStrucDlg::ValidationMessage(3).GetString()),
              "This item has too much child.\nROZ Document should not exceed 32 children.");
    EXPECT_EQ(std::string(CScrStrucDlg::ValidationMessage(5).GetString()),
              "This item has too much child.\nROZ Part should not exceed 4 children.");
    EXPECT_EQ(std::string(CScrStrucDlg::ValidationMessage(6).GetString()),
              "This part contains voices from different parts.\nMixing of voices from different parts is impossible.");
    // Code 7 has no text, and the result is an empty string rather than a general message.
    EXPECT_TRUE(CScrStrucDlg::ValidationMessage(7).IsEmpty());
}

TEST(ScrStrucDlg, ItemPropertiesTellWhereAnItemComesFrom)
{
    CScrStrucTable table;
    FillStrucDlgTable(table);
    // A copy of the first score part, a copy whose original is gone, an
    // item the user inserted and an orphan part.
    const int nCopy = table.DuplicateItem({T::COLUMN_SCORE_PARTS, 0}, T::COLUMN_SCORE_PARTS, 9);
    // The copy keeps Piano as its source but moves under key 1, Song. Origin and parent are thus
    // told from different keys, and the expected text names both.
    table.Items(T::COLUMN_SCORE_PARTS)[size_t(nCopy)].m_nParentKey = 1;
    // A copy by value, changed before it is appended. No item has key 77, so its source cannot be
    // found, while its parent key still leads to Song.
    CScrStrucItem lost = table.Items(T::COLUMN_SCORE_PARTS)[1];
    lost.m_sourceKeys = {77};
    const int nLost = table.AppendItem(T::COLUMN_SCORE_PARTS, lost);
    const int nNew = table.InsertItem(T::COLUMN_PARTS, 12);
    // Each description has two lines, origin then parent. A document states that it has no parent;
    // for the inserted part without one the second line stays empty, hence the text ending in a
    // line break.
    const struct {
        ScrStrucPos pos;
        const char* pszText;
    } cases[] = {
        {{T::COLUMN_DOCUMENTS, 0}, "Item is original.\nItem has no parent."},
        {{T::COLUMN_PARTS, 1}, "Item is original.\nItem is child of 'Piano'."},
        {{T::COLUMN_SCORE_PARTS, nCopy}, "Item is derived from 'Piano'.\nItem is child of 'Song'."},
        {{T::COLUMN_SCORE_PARTS, nLost}, "Item is derived from item which has been removed.\nItem is child of 'Song'."},
        {{T::COLUMN_PARTS, nNew}, "Item is new (inserted by user).\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CScrStrucInfoDlg::DescribeItem(table, c.pos).GetString()), c.pszText)
            << c.pos.nColumn << "/" << c.pos.nIndex;
}

// The right button on an item selects it alone in its column and offers
// Insert, Remove, Duplicate and Properties; Properties renames a score part
// (a joined one keeps a line per source) and shows a voice's name read-only.
TEST(ScrStrucDlg, TheRightButtonMenuOpensTheItemPropertiesWhoseOkRenamesTheItem)
{
    StrucDlgScene s;
    // A part is selected beforehand to show that the right click clears a selection in another
    // column too.
    s.dialog.m_working.Items(T::COLUMN_PARTS)[2].SetSelected(true);
    s.dialog.GridContextMenu(s.PointOn(T::COLUMN_SCORE_PARTS, 0));
    // GridContextMenu returns with the menu still open, so it can be found as the active popup.
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pMenu, nullptr);
    QStringList texts;
    for (QAction* pAction : pMenu->actions())
        texts.append(pAction->text());
    EXPECT_EQ(texts, (QStringList{"Insert", "Remove", "Duplicate", "Properties"}));
    EXPECT_EQ(s.dialog.m_working.FirstSelected(), (ScrStrucPos{T::COLUMN_SCORE_PARTS, 0}));
    EXPECT_EQ(s.dialog.m_working.SelectedCount(), 1);
    EXPECT_FALSE(s.dialog.m_working.Items(T::COLUMN_PARTS)[2].IsSelected());

    std::string info;
    // Starts as true, the opposite of what is expected, so the check below also fails if the
    // dialog never showed.
    bool bReadOnly = true;
    // The answer must be set up before the action is triggered, because the trigger returns only
    // after the modal dialog closes. By then the captured locals have been filled.
    qv::testing::WhenDialogShows("CScrStrucInfoDlg", [&](QWidget* pDialog) {
        info = pDialog->findChild<QLabel*>("text")->text().toStdString();
        auto* pEdit = pDialog->findChild<QLineEdit*>("lineEdit");
        bReadOnly = pEdit->isReadOnly();
        pEdit->setText("Piano Duo");
        KeepWindowShot(pDialog, "ScoreStructureItemProperties");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pMenu->actions().back()->trigger();
    EXPECT_EQ(info, "Item is original.\nItem is child of 'Sonata'.");
    EXPECT_FALSE(bReadOnly);
    EXPECT_EQ(std::string(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0].GetJoinedName().GetString()), "Piano Duo");

    // Joined, renamed: still two lines, one name.
    s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[1].SetSelected(true);
    // The first score part is still selected from the right click, so selecting the second makes
    // the pair that Join needs.
    s.dialog.UpdateButtons();
    s.Child<QPushButton>("btnJoin")->click();
    // OnProperties takes no position and works on the selection, so the joined item is made the
    // selected one first.
    s.dialog.m_working.ClearSelection(-1);
    s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0].SetSelected(true);
    qv::testing::WhenDialogShows("CScrStrucInfoDlg", [](QWidget* pDialog) {
        pDialog->findChild<QLineEdit*>("lineEdit")->setText("Duet");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    s.dialog.OnProperties();
    const CScrStrucItem& joined = s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0];
    // One name replaces both old ones, so the joined name is "Duet" and not "Duet / Duet", while
    // the span and the two source keys stay as the join left them.
    EXPECT_EQ(std::string(joined.GetJoinedName().GetString()), "Duet");
    EXPECT_EQ(joined.GetSpan(), 2);
    EXPECT_EQ(joined.m_sourceKeys.size(), 2u);

    // A voice is named after its instrument.
    s.dialog.GridContextMenu(s.PointOn(T::COLUMN_VOICES, 0));
    pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pMenu, nullptr);
    // bReadOnly is false from the score part's dialog, so finding it true afterwards proves that
    // this callback ran.
    qv::testing::WhenDialogShows("CScrStrucInfoDlg", [&](QWidget* pDialog) {
        bReadOnly = pDialog->findChild<QLineEdit*>("lineEdit")->isReadOnly();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    pMenu->actions().back()->trigger();
    EXPECT_TRUE(bReadOnly);
    s.dialog.EndDialog(IDCANCEL);
}

// A voice dropped on a part of another source staff goes back, and the
// warning comes once the button is released.
TEST(ScrStrucDlg, AVoiceDroppedOnAnotherStaffGoesBackWithAWarning)
{
    StrucDlgScene s;
    const short nParent = s.dialog.m_working.Items(T::COLUMN_VOICES)[0].m_nParentKey;
    // The target must differ from the present parent, or a voice that went back could not be told
    // from one that was dropped there.
    ASSERT_NE(nParent, s.dialog.m_working.Items(T::COLUMN_PARTS)[2].m_nKey);
    std::vector<std::string> messages;
    // Unlike WhenDialogShows, this timer keeps running after an answer, so a second warning would
    // be recorded as well and break the comparison at the end. The warning is a dialog of its own
    // and does not pass through the message hook.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&messages] {
        QWidget* pBox = QApplication::activeModalWidget();
        if (pBox == nullptr || !pBox->isVisible() || pBox->objectName() != "CCheckedMessageBox")
            return;
        messages.push_back(pBox->findChild<QLabel*>("label2")->text().toStdString());
        pBox->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    watcher.start(10);
    // Worked out before the drag, since the point depends on the lines in the working table.
    const CPoint to = s.PointOn(T::COLUMN_PARTS, 2);
    s.dialog.GridButtonDown(MK_LBUTTON, s.PointOn(T::COLUMN_VOICES, 0));
    s.dialog.GridMouseMove(MK_LBUTTON, to);
    // The voice is back with its parent while the button is still down. A modal box opened by the
    // move would have run the timer and left a message, so the empty list shows that none came
    // yet.
    EXPECT_EQ(s.dialog.m_working.Items(T::COLUMN_VOICES)[0].m_nParentKey, nParent);
    EXPECT_TRUE(messages.empty());
    // Returns after the watcher has pressed OK on the warning, so the message can be compared
    // directly.
    s.dialog.GridButtonUp(0, to);
    EXPECT_EQ(messages, (std::vector<std::string>{"Mixing of voices from different sources is impossible."}));
    s.dialog.EndDialog(IDCANCEL);
}

} // namespace
} // namespace qv
