// Bracketing a part's staves: the group buttons on selected rows, the
// correction of broken groups, barlines broken by brackets, the refusal of
// broken groups at OK.
#include "UI/BracketDlg.h"

#include "ScoreWindowKit.h"
#include "Score/ScoreGrid.h"
#include "Score/BracketTable.h"

#include "Mac/MacMFC/App/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QTranslator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <string>
#include <vector>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::WhenDialogShows;

// The answer the next message boxes get, and their texts.
int g_nBracketAnswer = IDOK;
// Both globals are used by the message box hook, a lambda without captures that can't reach the
// fixture. Texts are added in the order the boxes appear.
std::vector<std::string> g_bracketMessages;

// Gives each test a seven-row part and replaces the framework's message box, so that an error
// message is recorded and answered at once and doesn't wait for a user.
class BracketDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is shared by the whole program, so the old one is kept here and put back in
        // TearDown. The recorded texts are cleared to let each test count only its own.
        m_saved = AfxGetFrameworkHooks().pfnAppDoMessageBox;
        g_bracketMessages.clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            g_bracketMessages.emplace_back(pszText);
            return g_nBracketAnswer;
        };
    }
    void TearDown() override { AfxGetFrameworkHooks().pfnAppDoMessageBox = m_saved; }

    // Every row's bits of one kind (mask), top to bottom.
    static std::vector<int> Bits(const CBracketTable& table, int nMask)
    {
        // The mask picks one hex digit of the flags: 0x7 for barlines, 0x70 for brackets, 0x700
        // for braces. Within a digit 1 marks a member, 2 the first row and 4 the last.
        std::vector<int> bits;
        for (int i = 0; i < table.GetCount(); ++i)
            bits.push_back(table.GetFlags(i) & nMask);
        return bits;
    }

    static QWidget* Child(CBracketDlg& dialog, const char* pszName)
    {
        // Returns null if the form has no widget of that name. The dialog must have been created
        // before.
        return dialog.GetSafeHwnd()->findChild<QWidget*>(pszName);
    }

    test::ScoreGrid m_grid{7, 1};
    decltype(AfxFrameworkHooks::pfnAppDoMessageBox) m_saved = nullptr;
};

TEST_F(BracketDlgTest, GroupButtonsMarkTheSelectedRows)
{
    // The three bits add up: 3 is the first row of a group, 1 a row inside, 5 the last, and 7 a
    // row that is a group by itself.
    constexpr int M = CStaff::FLAG_BARLINE_GROUP, S = CStaff::FLAG_BARLINE_FIRST, E = CStaff::FLAG_BARLINE_LAST;
    const struct {
        const char* pszCase;
        std::vector<int> initial; // barline bits of rows 0 to 6
        std::vector<int> selected;
        const char* pszButton;
        // False turns the automatic correction off before the click, to show the raw marks that a
        // button sets.
        bool bCorrection;
        int nMask;
        // A button acts on the borders between selected rows. Cutting rows 2 to 4 out of one group
        // over rows 0 to 6 leaves the groups 0-2, 3 alone and 4-6: row 2 becomes a last row, row 3
        // gets all three bits, and row 4 becomes a first row.
        std::vector<int> expected;
    } kBracketCases[] = {
        {"bracket over rows 2-4", {}, {2, 3, 4}, "btnBraceSet", true, 0x70, {0, 0, 0x30, 0x10, 0x50, 0, 0}},
        {"bracket on row 2 alone", {}, {2}, "btnBraceSet", true, 0x70, {0, 0, 0x70, 0, 0, 0, 0}},
        {"brace over rows 0-1", {}, {0, 1}, "btnGrandStaffSet", true, 0x700, {0x300, 0x500, 0, 0, 0, 0, 0}},
        // Rows 1 and 3 without row 2: the correction ends the group at row 1
        // and makes row 3 a group of its own.
        {"bracket on rows 1 and 3", {}, {1, 3}, "btnBraceSet", true, 0x70, {0, 0x70, 0, 0x70, 0, 0, 0}},
        {"bracket on rows 1 and 3 uncorrected", {}, {1, 3}, "btnBraceSet", false, 0x70, {0, 0x30, 0, 0x50, 0, 0, 0}},
        // Barlines cut between rows 2 to 4 of one group over all rows.
        {"barlines cut in rows 2-4", {M | S, M, M, M, M, M, M | E}, {2, 3, 4}, "btnBarlineClear", true, 0x7,
         {M | S, M, M | E, M | S | E, M | S, M, M | E}},
        {"barlines joined over rows 1-2", {M | S | E, M | S | E, M | S | E, M | S | E, M | S | E, M | S | E, M | S | E},
         {1, 2}, "btnBarlineSet", true, 0x7, {M | S | E, M | S, M | E, M | S | E, M | S | E, M | S | E, M | S | E}},
    };
    for (const auto& entry : kBracketCases) {
        SCOPED_TRACE(entry.pszCase);
        // Each case builds its own table, so no marks carry over. A case with an empty initial
        // list starts from the flags that Build gives the part.
        CBracketTable table;
        table.Build(m_grid.Score()->GetPart(0));
        for (int i = 0; i < int(entry.initial.size()); ++i)
            table.SetFlags(i, entry.initial[size_t(i)]);
        CBracketDlg dialog(&table);
        ASSERT_TRUE(dialog.Create(CBracketDlg::IDD));
        // The correction is on in every new dialog, whatever the case before it did.
        EXPECT_TRUE(static_cast<QCheckBox*>(Child(dialog, "checkBoxGroupsCorrection"))->isChecked());
        if (!entry.bCorrection)
            static_cast<QCheckBox*>(Child(dialog, "checkBoxGroupsCorrection"))->setChecked(false);
        dialog.SelectRows(entry.selected);
        // Clicks the real button, which also covers its connection to the handler; other tests
        // call the handlers directly.
        static_cast<QPushButton*>(Child(dialog, entry.pszButton))->click();
        EXPECT_EQ(Bits(table, entry.nMask), entry.expected);
    }
}

TEST_F(BracketDlgTest, BrokenGroupsAreRefusedAtOkWithRetryOrCancel)
{
    CBracketTable table;
    table.Build(m_grid.Score()->GetPart(0));
    std::vector<int> selectedAfterRetry;
    // Registered before DoModal, which doesn't return until the dialog ends. The actions run
    // inside its event loop.
    WhenDialogShows("CBracketDlg", [&](QWidget* pWindow) {
        auto* pDialog = dynamic_cast<CBracketDlg*>(CWnd::FromHandlePermanent(pWindow));
        ASSERT_NE(pDialog, nullptr);
        // Without this the correction would turn rows 1 and 3 into two complete groups, and OK
        // would find nothing to refuse.
        pWindow->findChild<QCheckBox*>("checkBoxGroupsCorrection")->setChecked(false);
        pDialog->SelectRows({1, 3});
        pDialog->OnBraceSet();
        // Retry keeps the dialog open and selects the faulty row, so the selection can be read
        // after OnOK returns.
        g_nBracketAnswer = IDRETRY;
        pDialog->OnOK();
        for (QListWidgetItem* pItem : pWindow->findChild<QListWidget*>("listWidget")->selectedItems())
            selectedAfterRetry.push_back(pItem->listWidget()->row(pItem));
        KeepWindowShot(pWindow, "BracketDlg");
        // The groups are still broken, so the second OK asks again. This time the answer Cancel
        // ends the dialog, and DoModal returns IDCANCEL.
        g_nBracketAnswer = IDCANCEL;
        pDialog->OnOK();
    });
    CBracketDlg dialog(&table);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(g_bracketMessages.size(), 2u);
    // The message counts from 1, so row 2 is "part 3". The group opens at row 1 and row 2 is the
    // first one that fails to continue it, which makes row 2 the faulty one and not row 1 or 3.
    EXPECT_EQ(g_bracketMessages[0], "Error at part 3 (" + std::string(table.GetStaffName(2)) + ")");
    EXPECT_EQ(selectedAfterRetry, std::vector<int>{2});
}

TEST_F(BracketDlgTest, ABracketStartingInsideABraceIsAnErrorAtItsRow)
{
    CBracketTable table;
    table.Build(m_grid.Score()->GetPart(0));
    // -1 means that no group is broken, as in a freshly built table.
    EXPECT_EQ(table.FindGroupError(), -1);
    // Sets up a brace over rows 0 to 3 with a bracket over rows 2 and 3 inside it. Each call gives
    // the full flags of its row, so the member bit is repeated along with the first and last bits.
    for (int i = 0; i < 4; ++i)
        table.SetFlags(i, CStaff::FLAG_GRAND_STAFF);
    table.SetFlags(0, CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_FIRST);
    table.SetFlags(3, CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_LAST | CStaff::FLAG_BRACKET_GROUP | CStaff::FLAG_BRACKET_LAST);
    table.SetFlags(2, CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_BRACKET_GROUP | CStaff::FLAG_BRACKET_FIRST);
    // The bracket starts at row 2 while the brace opened at row 0 is still running, so the error
    // is reported where the bracket starts.
    EXPECT_EQ(table.FindGroupError(), 2);
    // The correction splits the brace there.
    CBracketDlg dialog(&table);
    ASSERT_TRUE(dialog.Create(CBracketDlg::IDD));
    dialog.CorrectGroups();
    EXPECT_EQ(table.FindGroupError(), -1);
    // The brace over rows 0 to 3 becomes two, 0-1 and 2-3: first (0x300) and last (0x500), twice.
    // The second one now begins on the same row as the bracket.
    EXPECT_EQ(Bits(table, 0x700), (std::vector<int>{0x300, 0x500, 0x300, 0x500, 0, 0, 0}));
}

TEST_F(BracketDlgTest, BarlinesBrokenByBracketsFollowTheGroups)
{
    CBracketTable table;
    table.Build(m_grid.Score()->GetPart(0));
    CBracketDlg dialog(&table);
    ASSERT_TRUE(dialog.Create(CBracketDlg::IDD));
    // While barlines follow the brackets they are derived from the groups, so both barline buttons
    // are disabled.
    static_cast<QCheckBox*>(Child(dialog, "checkBoxByBrackets"))->click();
    EXPECT_FALSE(Child(dialog, "btnBarlineSet")->isEnabled());
    EXPECT_FALSE(Child(dialog, "btnBarlineClear")->isEnabled());
    // Outside any bracket the staves share one barline group.
    EXPECT_EQ(Bits(table, 0x7), (std::vector<int>{0x3, 0x1, 0x1, 0x1, 0x1, 0x1, 0x5}));
    dialog.SelectRows({2, 3});
    dialog.OnBraceSet();
    // Bracketing rows 2 and 3 renews the barlines at once. They now form the groups 0-1, 2-3 and
    // 4-6, so the rows above and below the bracket stay joined among themselves.
    EXPECT_EQ(Bits(table, 0x7), (std::vector<int>{0x3, 0x5, 0x3, 0x5, 0x3, 0x1, 0x5}));
    dialog.OnBreakByStaff();
    // 0x7 on every row means first, member and last together: each staff has barlines of its own.
    EXPECT_EQ(Bits(table, 0x7), std::vector<int>(7, 0x7));
}

TEST_F(BracketDlgTest, TheFormSpeaksGerman)
{
    // The translator must exist for as long as it is installed, and it is removed at the end
    // because other tests compare English texts.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        // The inner block destroys the dialog before the translator is removed. The dialog is
        // created after the installation, so its texts are looked up in German.
        CBracketTable table;
        table.Build(m_grid.Score()->GetPart(0));
        // Marks for the picture, one hex digit per kind. Rows 0 and 1 form a brace (3, then 5 in
        // the highest digit), and rows 0 to 2 share a barline group (3, 1, 5 in the lowest).
        table.SetFlags(0, 0x373);
        table.SetFlags(1, 0x511);
        table.SetFlags(2, 0x15);
        CBracketDlg dialog(&table);
        ASSERT_TRUE(dialog.Create(CBracketDlg::IDD));
        QWidget* pWindow = dialog.GetSafeHwnd();
        EXPECT_EQ(pWindow->windowTitle(), QString("Klammerung"));
        pWindow->show();
        QCoreApplication::processEvents();
        KeepWindowShot(pWindow, "BracketDlg_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
