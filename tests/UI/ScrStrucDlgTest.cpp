// The Score Structure dialog: the grid of the table, the buttons' enabling,
// Show Voices, "Apply to New" refusing an invalid table with the message of
// its code and the item selected, and applying a valid one.
#include "ScoreWindowKit.h"

#include "UI/ScrStrucDlg.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;
using T = CScrStrucTable;

int AddStrucDlgItem(CScrStrucTable& table, int nColumn, int nParent, const char* pszName, DWORD nColour = 0)
{
    CScrStrucItem item;
    item.m_nParentKey = short(nParent);
    item.m_names = {CString(pszName)};
    item.m_nColour = nColour;
    const int nIndex = table.AppendItem(nColumn, item);
    CScrStrucItem& added = table.Items(nColumn)[size_t(nIndex)];
    added.m_sourceKeys = {added.m_nKey};
    return added.m_nKey;
}

// Two documents: a piano score (right and left hand, two voices on the
// left) and a flute part.
void FillStrucDlgTable(CScrStrucTable& table)
{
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

struct StrucDlgScene {
    ScoreWindowScene scene;
    CScrStrucDlg dialog;
    StrucDlgScene()
    {
        FillStrucDlgTable(dialog.m_initial);
        EXPECT_TRUE(dialog.Create(CScrStrucDlg::IDD));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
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
    EXPECT_FALSE(s.Child<QPushButton>("btnJoin")->isEnabled());
    EXPECT_FALSE(s.Child<QPushButton>("btnRemove")->isEnabled());

    s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0].SetSelected(true);
    s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[1].SetSelected(true);
    s.dialog.UpdateButtons();
    EXPECT_TRUE(s.Child<QPushButton>("btnJoin")->isEnabled());
    EXPECT_FALSE(s.Child<QPushButton>("btnDuplicate")->isEnabled());
    s.Child<QPushButton>("btnJoin")->click();
    ASSERT_EQ(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS).size(), 1u);
    EXPECT_EQ(std::string(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS)[0].GetJoinedName().GetString()),
              "Piano / Flute");
    KeepWindowShot(s.dialog.GetSafeHwnd(), "ScoreStructureDialogJoined");

    s.Child<QCheckBox>("checkBoxShowVoices")->click();
    EXPECT_EQ(s.dialog.m_working.GetVisibleColumns(), 3);
    s.Child<QPushButton>("btnReset")->click();
    EXPECT_EQ(s.dialog.m_working.Items(T::COLUMN_SCORE_PARTS).size(), 2u);
    s.dialog.EndDialog(IDCANCEL);
}

TEST(ScrStrucDlg, ApplyToNewRefusesAnInvalidTableWithTheMessageAndSelectsTheItem)
{
    StrucDlgScene s;
    // An orphan voice.
    s.dialog.m_working.Items(T::COLUMN_VOICES)[3].m_nParentKey = -1;
    ScoreWindowMessages().clear();
    s.dialog.OnOK();
    ASSERT_EQ(ScoreWindowMessages().size(), 1u);
    EXPECT_EQ(ScoreWindowMessages().front(),
              "This item has no parent.\nEvery ScorePart, Part & Voice should have a parent.");
    EXPECT_TRUE(s.dialog.GetSafeHwnd()->isVisible());
    const ScrStrucPos selected = s.dialog.m_working.FirstSelected();
    EXPECT_EQ(selected.nColumn, T::COLUMN_VOICES);
    EXPECT_EQ(s.dialog.m_working.Items(T::COLUMN_VOICES)[size_t(selected.nIndex)].m_nParentKey, -1);

    // Four parts in one score part: the limit in the message.
    s.dialog.m_working.Items(T::COLUMN_VOICES)[3].m_nParentKey = 2;
    for (int i = 0; i < 2; ++i)
        AddStrucDlgItem(s.dialog.m_working, T::COLUMN_PARTS, 0, "Extra");
    ScoreWindowMessages().clear();
    s.dialog.OnOK();
    ASSERT_EQ(ScoreWindowMessages().size(), 1u);
    EXPECT_EQ(ScoreWindowMessages().front(), "This item has too much child.\nROZ ScorePart should not exceed 3 children.");

    // Valid again (the second document's score part left without parts is
    // dropped with its document): applied into the initial table.
    s.dialog.OnReset();
    s.dialog.m_working.RemoveItem({T::COLUMN_PARTS, 2});
    ScoreWindowMessages().clear();
    s.dialog.OnOK();
    EXPECT_TRUE(ScoreWindowMessages().empty());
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
    EXPECT_TRUE(CScrStrucDlg::ValidationMessage(7).IsEmpty());
}

} // namespace
} // namespace qv
