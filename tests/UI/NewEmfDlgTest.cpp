// The new score dialog: the system types of one to three staves, the
// settings of the chosen type (editable for "Custom" only), the spacings
// after OK, values outside their ranges, and the new-part mode.
#include "UI/NewEmfDlg.h"

#include "Mac/MacMFC/App/AppState.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <string>
#include <vector>

namespace qv {
namespace {

// Runs the new score dialog without a modal loop. Its child widgets are found by object name and
// set as a user would set them; choosing a system type refills the spin boxes, and OK carries
// their values into m_settings and m_system. Results are read from the widgets while the dialog is
// open and from those members afterwards. Refused input is caught through the framework's message
// box hook, which would otherwise wait for an answer.
template <typename T>
T* NewScoreChild(CNewEmfDlg& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    // A gtest ASSERT needs a function returning void, so a missing child is reported here by name
    // and null goes back to the caller.
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The part mode is set before Create, because an MFC dialog fills its controls while it is being
// created. An ASSERT that fails here leaves this helper, not the test that called it.
void OpenNewScore(CNewEmfDlg& dialog, bool bPartMode = false)
{
    dialog.m_bPartMode = bPartMode;
    ASSERT_TRUE(dialog.Create(CNewEmfDlg::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

// Tests fill this by position, so the order of the members matters: {1, 8, 4, 490, 490, 47, false}
// reads as one staff, eight systems, four measures, the three spacings and disabled fields.
struct NewScoreShown {
    int nStaves, nSystems, nMeasures, nStaffSpacing, nSystemSpacing, nLineSpacing;
    bool bEnabled;
};

void ExpectNewScoreSettings(CNewEmfDlg& dialog, const NewScoreShown& expected)
{
    const char* const names[] = {"stavesPerSystemSpinBox", "numOfSystemsSpinBox", "measuresInSystemSpinBox",
                                 "staffSpacingSpinBox", "systemSpacingSpinBox", "lineSpacingSpinBox"};
    // The order must stay that of names, since the loop pairs the two arrays by index.
    const int values[] = {expected.nStaves, expected.nSystems, expected.nMeasures, expected.nStaffSpacing,
                          expected.nSystemSpacing, expected.nLineSpacing};
    for (size_t i = 0; i < std::size(names); ++i) {
        auto* pSpin = NewScoreChild<QSpinBox>(dialog, names[i]);
        EXPECT_EQ(pSpin->value(), values[i]) << names[i];
        EXPECT_EQ(pSpin->isEnabled(), expected.bEnabled) << names[i];
    }
    EXPECT_EQ(NewScoreChild<QWidget>(dialog, "insertClefsCheckBox")->isEnabled(), expected.bEnabled);
}

// The message hook is a plain function pointer, so its lambda can capture nothing and needs a list
// it can reach without one. The list outlives a test, so users clear it first.
std::vector<std::string>& NewScoreMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

TEST(NewEmfDlg, OpensOnSoloPartWithItsSettingsShownAndDisabled)
{
    CNewEmfDlg dialog;
    OpenNewScore(dialog);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("New Quavermill Document"));
    auto* pTypes = NewScoreChild<QComboBox>(dialog, "systemTypeComboBox");
    QStringList types;
    for (int i = 0; i < pTypes->count(); ++i)
        types << pTypes->itemText(i);
    EXPECT_EQ(types, QStringList({"Solo / Part", "Piano", "Vocal, Piano", "Solo, Piano", "TAB", "Guitar and TAB",
                                  "SA, TB", "Duet", "Organ", "Drum", "Custom"}));
    EXPECT_EQ(pTypes->currentText(), QString("Solo / Part"));
    ExpectNewScoreSettings(dialog, {1, 8, 4, 490, 490, 47, false});
    EXPECT_EQ(NewScoreChild<QLineEdit>(dialog, "titleLineEdit")->text(), QString("Untitled"));
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    // The picture is only kept for looking at; whether it was saved is not checked.
    pWindow->grab().save(strFolder + "/NewEmfDlg.png");

    // Piano: two staves with their clefs; Custom: the custom settings, editable.
    pTypes->setCurrentText("Piano");
    ExpectNewScoreSettings(dialog, {2, 4, 4, 316, 392, 43, false});
    // Choosing a type writes its clefs into m_settings at once, before OK.
    EXPECT_EQ(dialog.m_settings.clefCodes[1], 2);
    pTypes->setCurrentText("Custom");
    ExpectNewScoreSettings(dialog, {2, 3, 4, 317, 400, 50, true});
    NewScoreChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // Custom is the last of the eleven types, and its stored number equals its index in this full
    // list.
    EXPECT_EQ(dialog.m_settings.systemType, 10);
    EXPECT_EQ(dialog.m_system.staffCount, 2);
    EXPECT_EQ(dialog.m_system.systemsPerPage, 3);
    // Each row holds the distance that follows its staff: row 0 gets the staff spacing of 317, and
    // row 1, the last of the system, gets the system spacing of 400.
    EXPECT_EQ(dialog.m_system.rows[0].staffDistance, 317);
    EXPECT_EQ(dialog.m_system.rows[1].staffDistance, 400);
}

TEST(NewEmfDlg, TheSystemSpacingIsNeverLessThanTheStaffSpacing)
{
    CNewEmfDlg dialog;
    OpenNewScore(dialog);
    NewScoreChild<QComboBox>(dialog, "systemTypeComboBox")->setCurrentText("Custom");
    NewScoreChild<QSpinBox>(dialog, "staffSpacingSpinBox")->setValue(500);
    NewScoreChild<QSpinBox>(dialog, "systemSpacingSpinBox")->setValue(300);
    dialog.OnOK();
    // A system spacing of 300 under a staff spacing of 500 ends as 500. The value is raised rather
    // than refused, so no message is needed and the dialog closes.
    EXPECT_EQ(dialog.m_settings.staffSpacing, 500);
    EXPECT_EQ(dialog.m_settings.systemSpacing, 500);
    EXPECT_FALSE(dialog.GetSafeHwnd()->isVisible());
}

TEST(NewEmfDlg, AValueOutsideItsRangeOrNoNumberKeepsTheDialogOpenWithItsMessage)
{
    // The spin boxes keep to their ranges; a text beyond them reaches the
    // field while the spin box stands at the end it would pass.
    const struct {
        int nSpinValue;
        const char* pszTyped;
        const char* pszMessage;
    } kNewScoreRefusedCases[] = {
        {3, "4", "Please enter an integer between 1 and 3."},
        {1, "abc", "Please enter an integer"},
    };
    for (const auto& entry : kNewScoreRefusedCases) {
        SCOPED_TRACE(entry.pszTyped);
        NewScoreMessages().clear();
        // The hook stands in for the message box and records its text; returning 1 is the answer
        // IDOK. Without it OnOK could stop the test at a real box.
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            NewScoreMessages().emplace_back(pszText);
            return 1;
        };
        CNewEmfDlg dialog;
        OpenNewScore(dialog);
        NewScoreChild<QComboBox>(dialog, "systemTypeComboBox")->setCurrentText("Custom");
        NewScoreChild<QSpinBox>(dialog, "stavesPerSystemSpinBox")->setValue(entry.nSpinValue);
        dialog.SetDlgItemText(CNewEmfDlg::IDC_STAVES_EDIT, entry.pszTyped);
        dialog.OnOK();
        // The hook is global, so it is taken out before the first ASSERT below; a failure there
        // would otherwise leave it in place for later tests.
        AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;
        // Exactly one message is expected: in MFC a failed check ends the data exchange, so no
        // later field complains as well.
        ASSERT_EQ(NewScoreMessages().size(), 1u);
        EXPECT_EQ(NewScoreMessages()[0], entry.pszMessage);
        EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    }
}

TEST(NewEmfDlg, NewPartModeOffersSoloPianoAndCustom)
{
    CNewEmfDlg dialog;
    OpenNewScore(dialog, true);
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("New Part Settings"));
    EXPECT_EQ(NewScoreChild<QLabel>(dialog, "labelSystemType")->text(), QString("System Type in Part"));
    auto* pTypes = NewScoreChild<QComboBox>(dialog, "systemTypeComboBox");
    ASSERT_EQ(pTypes->count(), 3);
    EXPECT_EQ(pTypes->itemText(2), QString("Custom"));
    EXPECT_FALSE(NewScoreChild<QLineEdit>(dialog, "titleLineEdit")->isEnabled());
    EXPECT_FALSE(NewScoreChild<QPushButton>(dialog, "tempoPushButton")->isEnabled());
    pTypes->setCurrentIndex(1);
    ExpectNewScoreSettings(dialog, {2, 4, 4, 316, 392, 43, false});
    // Custom keeps the values shown, now editable.
    pTypes->setCurrentIndex(2);
    // In the full list Custom brings its own values, such as 3 systems and a staff spacing of 317.
    // Here Piano's 4 and 316 stay, and only the enabled state changes.
    ExpectNewScoreSettings(dialog, {2, 4, 4, 316, 392, 43, true});
    dialog.OnOK();
    // Custom stands at index 2 in this short list but is still stored as type 10, so in part mode
    // the combo box index must not be used as the system type.
    EXPECT_EQ(dialog.m_settings.systemType, 10);
}

} // namespace
} // namespace qv
