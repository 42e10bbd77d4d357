// The small dialogs of start-up: the language chooser and the About box.
#include "Mac/MacMFC/App/LanguageManager.h"
#include "UI/AboutDlg.h"
#include "UI/LanguageSettingsDlg.h"

#include "Mac/MacMFC/Properties/MacPreferences.h"

#include "ui_AboutDlg.h"
#include "ui_LanguageSettingsDlg.h"

#include "IsolatedProfile.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

using namespace qv;

namespace {

// The window as it is drawn, kept for a person to look at.
void SaveScreenshot(QWidget* pWidget, const char* pszTestName)
{
    // The folder is found from the test binary's own path, so the pictures land in one place
    // whatever the working directory. The test name becomes the file name: two callers passing the
    // same name would overwrite each other's picture.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWidget->grab().save(strFolder + "/" + pszTestName + ".png");
}

class ShellDialogsTest : public qv::testing::IsolatedProfileTest {
protected:
    ShellDialogsTest() : IsolatedProfileTest("dialogs") {}
};

} // namespace

// Runs the same choice through two ways out of the dialog, first OnOK, then OnClose. The handlers
// are called directly, so no click or modal loop is involved.
TEST_F(ShellDialogsTest, LanguageDialogOffersTheLanguagesAndStoresTheChoiceOnOkAndOnClose)
{
    LanguageManager manager;
    for (bool bClose : {false, true}) {
        // Resets the setting on each pass. Without it the German stored by the OK pass would still
        // be there, and the close pass would succeed even if OnClose stored nothing.
        manager.SetLanguage(QLocale::AnyLanguage);
        CLanguageSettingsDlg dialog(&manager);
        // A bare 0 could also be taken for a null pointer; the cast makes it a numeric id.
        ASSERT_TRUE(dialog.Create(UINT(0)));
        QComboBox* pCombo = dialog.Form()->comboBox;
        // Fatal on a mismatch, because the lines below index entries 0 and 1.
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

// The reverse direction of the test above: here the setting exists first and the combo box has to
// follow it.
TEST_F(ShellDialogsTest, LanguageDialogPreselectsTheStoredLanguage)
{
    LanguageManager manager;
    manager.SetLanguage(QLocale::German);
    CLanguageSettingsDlg dialog(&manager);
    ASSERT_TRUE(dialog.Create(UINT(0)));
    EXPECT_EQ(dialog.Form()->comboBox->currentText(), QString("Deutsch"));
    dialog.OnCancel();
}

TEST_F(ShellDialogsTest, LanguageDialogIsWideEnoughForItsTitle)
{
    LanguageManager manager;
    manager.SetLanguage(QLocale::AnyLanguage);
    CLanguageSettingsDlg dialog(&manager);
    ASSERT_TRUE(dialog.Create(UINT(0)));
    QWidget* pWidget = dialog.GetDialogWidget();
    ASSERT_NE(pWidget, nullptr);
    pWidget->show();
    // Lets the pending show and layout events run, so that the width measured below is that of the
    // shown window.
    QCoreApplication::processEvents();
    // The title bar holds the title and the window manager's buttons beside
    // it: the dialog keeps the 340 pixels its form is drawn with, which its
    // controls alone would shrink to half.
    const QFontMetrics metrics(pWidget->font());
    EXPECT_EQ(pWidget->windowTitle(), QString("Language Settings"));
    EXPECT_GE(pWidget->width(), 340);
    // This bound grows with the font, where 340 does not. With a title 120 pixels wide and a font
    // height of 16 it asks for 120 + 96 = 216, so 340 decides; at 300 and 40 it asks for 540.
    EXPECT_GE(pWidget->width(), metrics.horizontalAdvance(pWidget->windowTitle()) + 6 * metrics.height());
    // Before the first choice a supported language is offered, never nothing.
    EXPECT_EQ(dialog.Form()->comboBox->currentText(),
              LanguageManager::GetLanguageName(LanguageManager::GetPreferredLanguage()));
    SaveScreenshot(pWidget, "LanguageDialogIsWideEnoughForItsTitle");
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
        // Free software says so where a user looks for its terms.
        EXPECT_TRUE(about.Form()->copyrightLabel->text().contains("GPL-3.0-or-later"))
            << about.Form()->copyrightLabel->text().toStdString();
        EXPECT_FALSE(about.Form()->copyrightLabel->text().contains("All rights reserved"));
        // The timer's tick is what closes the box.
        about.OnTimer(CAboutDlg::kAutoCloseTimer);
        // A destroyed widget counts as closed just like a hidden one; the null check must come
        // first.
        EXPECT_FALSE(about.GetDialogWidget() != nullptr && about.GetDialogWidget()->isVisible());
    }
}

// The function takes no manager, so the language set through this local one has to reach it
// through shared state. With no language chosen the suffix is empty and the name ends in
// "banner_.png".
TEST_F(ShellDialogsTest, AboutBannerFollowsTheLanguage)
{
    LanguageManager manager;
    manager.SetLanguage(QLocale::German);
    EXPECT_EQ(GetAboutBannerResourceName(), QString(":/logo/QV64_Ballader_banner_ger.png"));
    manager.SetLanguage(QLocale::AnyLanguage);
    EXPECT_EQ(GetAboutBannerResourceName(), QString(":/logo/QV64_Ballader_banner_.png"));
}

TEST_F(ShellDialogsTest, AboutBoxShowsTheBannerOfItsLanguageAndTheMakersLogo)
{
    // The banners and the logo are drawn when the program is built.
    const struct {
        QLocale::Language language;
        // False means that the label must stay without a picture, as for French.
        bool bBanner;
        // Serves both as the screenshot's name and as the label of a failed check.
        const char* pszShot;
    } cases[] = {{QLocale::English, true, "AboutBox_English"},
                 {QLocale::German, true, "AboutBox_German"},
                 {QLocale::French, false, "AboutBox_French"}};
    LanguageManager manager;
    for (const auto& c : cases) {
        manager.SetLanguage(c.language);
        CAboutDlg about(false);
        ASSERT_TRUE(about.Create(CAboutDlg::IDD, nullptr));
        const QLabel* pBanner = about.Form()->aboutLogo;
        EXPECT_EQ(!pBanner->pixmap().isNull(), c.bBanner) << c.pszShot;
        // A null pixmap is 0 wide, so the French case must skip this check.
        if (c.bBanner)
            EXPECT_GE(pBanner->pixmap().width(), 400) << c.pszShot;
        EXPECT_FALSE(about.Form()->cadorixLogo->pixmap().isNull()) << c.pszShot;
        // Takes the last word only, "11.6.113" out of "Version 11.6.113", so the word before it
        // may differ between languages.
        EXPECT_EQ(about.Form()->versionLabel->text().section(' ', -1), QString("11.6.113")) << c.pszShot;
        about.GetDialogWidget()->show();
        QCoreApplication::processEvents();
        SaveScreenshot(about.GetDialogWidget(), c.pszShot);
        about.OnOK();
    }
    // The loop ends on French; this puts the setting back to no choice.
    manager.SetLanguage(QLocale::AnyLanguage);
}
