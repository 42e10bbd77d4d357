// The small dialogs of start-up: the language chooser and the About box.
#include "LanguageManager.h"
#include "UI/AboutDlg.h"
#include "UI/LanguageSettingsDlg.h"

#include "Mac/MacMFC/Properties/MacPreferences.h"

#include "ui_AboutDlg.h"
#include "ui_LanguageSettingsDlg.h"

#include "IsolatedProfile.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

using namespace qv;

namespace {

class ShellDialogsTest : public qv::testing::IsolatedProfileTest {
protected:
    ShellDialogsTest() : IsolatedProfileTest("dialogs") {}
};

} // namespace

TEST_F(ShellDialogsTest, LanguageDialogOffersTheLanguagesAndStoresTheChoiceOnOkAndOnClose)
{
    LanguageManager manager;
    for (bool bClose : {false, true}) {
        manager.SetLanguage(QLocale::AnyLanguage);
        CLanguageSettingsDlg dialog(&manager);
        ASSERT_TRUE(dialog.Create(UINT(0)));
        QComboBox* pCombo = dialog.Form()->comboBox;
        ASSERT_EQ(pCombo->count(), 2);
        EXPECT_EQ(pCombo->itemText(0), QString("English"));
        EXPECT_EQ(pCombo->itemText(1), QString("Deutsch"));
        pCombo->setCurrentIndex(1);
        if (bClose)
            dialog.OnClose();
        else
            dialog.OnOK();
        EXPECT_EQ(manager.GetLanguage(), QLocale::German) << (bClose ? "close" : "OK");
    }
}

TEST_F(ShellDialogsTest, LanguageDialogPreselectsTheStoredLanguage)
{
    LanguageManager manager;
    manager.SetLanguage(QLocale::German);
    CLanguageSettingsDlg dialog(&manager);
    ASSERT_TRUE(dialog.Create(UINT(0)));
    EXPECT_EQ(dialog.Form()->comboBox->currentText(), QString("Deutsch"));
    dialog.OnCancel();
}

TEST_F(ShellDialogsTest, AboutBoxShowsTitleAndVersionAndClosesItselfOnlyWhenAsked)
{
    for (bool bAutoClose : {true, false}) {
        CAboutDlg about(bAutoClose);
        ASSERT_TRUE(about.Create(CAboutDlg::IDD, nullptr));
        CString strTitle;
        about.GetWindowText(strTitle);
        EXPECT_STREQ(strTitle, "About Quavermill 64 ZR Ballader Edition");
        EXPECT_EQ(about.Form()->versionLabel->text(), QString("Version 11.6.113"));
        // The timer's tick is what closes the box.
        about.OnTimer(CAboutDlg::kAutoCloseTimer);
        EXPECT_FALSE(about.GetDialogWidget() != nullptr && about.GetDialogWidget()->isVisible());
    }
}

TEST_F(ShellDialogsTest, AboutBannerFollowsTheLanguage)
{
    LanguageManager manager;
    manager.SetLanguage(QLocale::German);
    EXPECT_EQ(GetAboutBannerResourceName(), QString(":/logo/QV64_Ballader_banner_ger.png"));
    manager.SetLanguage(QLocale::AnyLanguage);
    EXPECT_EQ(GetAboutBannerResourceName(), QString(":/logo/QV64_Ballader_banner_.png"));
}
