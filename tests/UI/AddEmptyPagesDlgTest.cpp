// The add-empty-pages dialog: the caller's numbers in and out, Cancel keeping
// them, and numbers outside the spins' ranges kept at the nearest end.
#include "UI/AddEmptyPagesDlg.h"

#include "Mac/MacMFC/App/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <string>
#include <vector>

namespace qv {
namespace {

// Finds a control by its object name, at any depth below the dialog's widget. Needs a created
// dialog.
template <typename T>
T* AddPagesChild(CAddEmptyPagesDlg& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions that return
    // void. After the recorded failure the caller gets the null pointer.
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// Shows the dialog as the user would see it.
QWidget* ShowAddPages(CAddEmptyPagesDlg& dialog)
{
    QWidget* pWindow = dialog.GetSafeHwnd();
    pWindow->show();
    QCoreApplication::processEvents();
    return pWindow;
}

// Follows the numbers both ways: from the members into the spins at Create, and from the spins
// back into the members at OK. The dialog is created without a modal loop, so the test itself
// clicks the buttons.
TEST(AddEmptyPagesDlg, ThePresetNumbersShowAndOkGivesTheSpinsValues)
{
    CAddEmptyPagesDlg dialog(nullptr);
    EXPECT_EQ(dialog.m_nSystems, 3);
    EXPECT_EQ(dialog.m_nMeasures, 3);
    // Set before Create, and different from the default 3 and from each other, so that swapped or
    // ignored fields would show.
    dialog.m_nSystems = 5;
    dialog.m_nMeasures = 7;
    ASSERT_TRUE(dialog.Create(CAddEmptyPagesDlg::IDD));
    QWidget* pWindow = ShowAddPages(dialog);
    EXPECT_EQ(pWindow->windowTitle(), QString("Add empty pages"));
    EXPECT_EQ(AddPagesChild<QLabel>(dialog, "label_2")->text(), QString("Number of systems"));
    EXPECT_EQ(AddPagesChild<QLabel>(dialog, "label")->text(), QString("Number of measures per system"));
    auto* pSystems = AddPagesChild<QSpinBox>(dialog, "spinBoxNSystems");
    auto* pMeasures = AddPagesChild<QSpinBox>(dialog, "spinBoxNMeasures");
    EXPECT_EQ(pSystems->value(), 5);
    EXPECT_EQ(pMeasures->value(), 7);
    // These ends, 1 to 100 and 1 to 10, are the ones the table of out-of-range numbers below
    // relies on.
    EXPECT_EQ(std::make_pair(pSystems->minimum(), pSystems->maximum()), std::make_pair(1, 100));
    EXPECT_EQ(std::make_pair(pMeasures->minimum(), pMeasures->maximum()), std::make_pair(1, 10));
    auto* pButtons = AddPagesChild<QDialogButtonBox>(dialog, "buttonBox");
    EXPECT_NE(pButtons->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_NE(pButtons->button(QDialogButtonBox::Cancel), nullptr);

    // Keeps a picture of the dialog beside the program's folder for a person to look at; whether
    // it was saved is not checked.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWindow->grab().save(strFolder + "/AddEmptyPagesDlg.png");

    // New values, so that the members can only match after OK if they were read from the spins.
    pSystems->setValue(2);
    pMeasures->setValue(4);
    pButtons->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(pWindow->isVisible()) << "OK ends the dialog";
    EXPECT_EQ(dialog.m_nSystems, 2);
    EXPECT_EQ(dialog.m_nMeasures, 4);
}

TEST(AddEmptyPagesDlg, CancelKeepsTheCallersNumbers)
{
    CAddEmptyPagesDlg dialog(nullptr);
    dialog.m_nSystems = 6;
    dialog.m_nMeasures = 2;
    ASSERT_TRUE(dialog.Create(CAddEmptyPagesDlg::IDD));
    QWidget* pWindow = ShowAddPages(dialog);
    // 40 and 9 lie inside the ranges and differ from 6 and 2, so a Cancel that stored the spins
    // would be noticed.
    AddPagesChild<QSpinBox>(dialog, "spinBoxNSystems")->setValue(40);
    AddPagesChild<QSpinBox>(dialog, "spinBoxNMeasures")->setValue(9);
    AddPagesChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(pWindow->isVisible());
    EXPECT_EQ(dialog.m_nSystems, 6);
    EXPECT_EQ(dialog.m_nMeasures, 2);
}

// Covers two ways in: a preset in the members before Create, and text put into the edit of the
// open dialog. For example, the preset -4/11 shows and returns 1/10, and a typed 250 becomes 100.
TEST(AddEmptyPagesDlg, NumbersOutsideTheRangesComeBackAtTheNearestEnd)
{
    const struct {
        int nPresetSystems, nPresetMeasures;
        const char* pszTypedSystems; // typed into the systems edit after opening; null: nothing
        int nSystems, nMeasures;     // shown and given back after OK
    } kAddPagesCases[] = {
        {0, 0, nullptr, 1, 1},
        {-4, 11, nullptr, 1, 10},
        {500, 10, nullptr, 100, 10},
        {100, 1, nullptr, 100, 1},
        {3, 3, "250", 100, 3},
        {3, 3, "0", 1, 3},
    };
    for (const auto& entry : kAddPagesCases) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(std::to_string(entry.nPresetSystems) + "/" + std::to_string(entry.nPresetMeasures) + " typed "
                     + (entry.pszTypedSystems != nullptr ? entry.pszTypedSystems : "-"));
        // A fresh dialog for each row, so that no number is left from the row before.
        CAddEmptyPagesDlg dialog(nullptr);
        dialog.m_nSystems = entry.nPresetSystems;
        dialog.m_nMeasures = entry.nPresetMeasures;
        ASSERT_TRUE(dialog.Create(CAddEmptyPagesDlg::IDD));
        ShowAddPages(dialog);
        if (entry.pszTypedSystems != nullptr)
            dialog.SetDlgItemText(CAddEmptyPagesDlg::IDC_SYSTEMS_EDIT, entry.pszTypedSystems);
        // Checked before OK as well as after it: the number is already brought into range in the
        // spin the user sees, not just in the result.
        EXPECT_EQ(AddPagesChild<QSpinBox>(dialog, "spinBoxNSystems")->value(), entry.nSystems);
        EXPECT_EQ(AddPagesChild<QSpinBox>(dialog, "spinBoxNMeasures")->value(), entry.nMeasures);
        dialog.OnOK();
        EXPECT_EQ(dialog.m_nSystems, entry.nSystems);
        EXPECT_EQ(dialog.m_nMeasures, entry.nMeasures);
    }
}

TEST(AddEmptyPagesDlg, ANonNumberInAnEditKeepsTheDialogOpenWithTheIntegerMessage)
{
    // Static, because the hook is a plain function pointer and a lambda that captures could not be
    // assigned to it. Cleared first, since gtest can repeat a test within one process.
    static std::vector<std::string> s_addPagesMessages;
    s_addPagesMessages.clear();
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        s_addPagesMessages.emplace_back(pszText);
        return 1;
    };
    CAddEmptyPagesDlg dialog(nullptr);
    dialog.m_nMeasures = 1;
    ASSERT_TRUE(dialog.Create(CAddEmptyPagesDlg::IDD));
    QWidget* pWindow = ShowAddPages(dialog);
    dialog.SetDlgItemText(CAddEmptyPagesDlg::IDC_MEASURES_EDIT, "x");
    dialog.OnOK();
    // Taken out before the checks, so that later tests in this process do not write into the list.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_EQ(s_addPagesMessages, std::vector<std::string>{"Please enter an integer"});
    // Still the preset 1: the refused text has changed nothing in the member.
    EXPECT_EQ(dialog.m_nMeasures, 1);
    // The dialog is still open after the refused OK, so the test ends it itself.
    dialog.OnCancel();
}

} // namespace
} // namespace qv
