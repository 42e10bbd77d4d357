// The custom tablature dialog: the strings shown for a tuning, the label
// naming the template of exactly that tuning (after a pitch change only
// once the changes pause), templates loaded and saved under a name, and
// the caller's tuning left alone by Cancel.
#include "BackgroundWait.h"
#include "ScoreWindowKit.h"

#include "Mac/MacMFC/IO/Paths.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/StaffTemplates.h"
#include "UI/CustTabDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::test::RunEventsUntil;
using qv::testing::WhenDialogShows;

// Strings count from 1 here, as on the form, while m_tuning.pitches counts from 0. The combo is
// found by its object name, so TabStringCombo(pDialog, 3) looks up "cmbString3", and a renamed
// widget gives null.
QComboBox* TabStringCombo(QWidget* pDialog, int nString)
{
    return pDialog->findChild<QComboBox*>(QString("cmbString%1").arg(nString));
}

// The pitch names of the strings shown, string 1 first.
QStringList TabShownStrings(QWidget* pDialog)
{
    QStringList names;
    // The loop visits the combos of all possible strings, because those beyond the current count
    // stay in the form and are just hidden. isHidden() tells whether the combo itself was hidden,
    // whatever the state of its parents.
    for (int i = 1; i <= TAB_TEMPLATE_MAX_STRINGS; ++i) {
        if (!TabStringCombo(pDialog, i)->isHidden())
            names << TabStringCombo(pDialog, i)->currentText();
    }
    return names;
}

// The text is empty when no template has exactly the tuning shown. After a pitch change it lags
// behind until the delay has run out.
QString TabNameLabel(QWidget* pDialog)
{
    return pDialog->findChild<QLabel*>("name")->text();
}

// click() runs the connected slots before it returns, so the tests can read the outcome on the
// next line. The load and save dialogs name their button box the same way, so this helper serves
// them too.
void PressTabButton(QWidget* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// Each test starts without a tablature file of the user's; the window
// timers' expiries run as posted tasks, as in the program.
class CustTabDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A test may write the template file itself before a dialog runs, so the folder has to
        // exist by then.
        QDir().mkpath(GetAppDataPath().ToQString());
        // A file left by an earlier run would add templates, and with them other names for the
        // label and other entries in the lists.
        QFile::remove(UserFile());
        QCoreApplication::instance()->installEventFilter(&m_tasks);
    }
    void TearDown() override
    {
        // The application outlives the fixture, so the filter is taken out before m_tasks is
        // destroyed, and the next test installs its own.
        QCoreApplication::instance()->removeEventFilter(&m_tasks);
        QFile::remove(UserFile());
    }
    static QString UserFile() { return TabTemplates::GetUserFilePath().ToQString(); }
    // Runs the dialog modally with the callback as its user and returns the dialog's result. The
    // callback has to end by pressing a button that closes the dialog, otherwise DoModal() does
    // not return. It may capture the test's locals by reference, since they outlive this call.
    static int Run(CCustTabDlg& dialog, std::function<void(QWidget*)> user)
    {
        // The callback is registered first, because DoModal() blocks until the dialog has ended.
        WhenDialogShows("CCustTabDlg", std::move(user));
        return dialog.DoModal();
    }

    GlobalEventFilter m_tasks;
};

TEST_F(CustTabDlgTest, TheStandardTuningIsNamedAndASeventhStringIsE5)
{
    CCustTabDlg dialog;
    QStringList shownAtFirst;
    QStringList shownWithSeven;
    QString strFirstLabel;
    QString strSevenLabel;
    const int nResult = Run(dialog, [&](QWidget* pDialog) {
        shownAtFirst = TabShownStrings(pDialog);
        strFirstLabel = TabNameLabel(pDialog);
        KeepWindowShot(pDialog, "CustTabDlg");
        // The spin box signals its change at once, so the seventh string and the cleared label can
        // be read without running events, unlike the label after a pitch change.
        pDialog->findChild<QSpinBox*>("numStringsUpdown")->setValue(7);
        shownWithSeven = TabShownStrings(pDialog);
        strSevenLabel = TabNameLabel(pDialog);
        PressTabButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    // The number in a name is the pitch divided by 12 and the letter is the remainder: 76 = 6 * 12
    // + 4 gives E-6, and 52 = 4 * 12 + 4 gives E-4.
    EXPECT_EQ(shownAtFirst, (QStringList{"E-6", "B-5", "G-5", "D-5", "A-4", "E-4"}));
    EXPECT_EQ(strFirstLabel, QString("Standard 6-string"));
    EXPECT_EQ(shownWithSeven, (QStringList{"E-6", "B-5", "G-5", "D-5", "A-4", "E-4", "E-5"}));
    EXPECT_TRUE(strSevenLabel.isEmpty());
    EXPECT_EQ(dialog.m_tuning.nStrings, 6) << "Cancel keeps the caller's tuning";
}

TEST_F(CustTabDlgTest, ALoadedTemplateSetsTheStringsAndCancelStillKeepsTheCallersTuning)
{
    // The same template is loaded twice, once taken over with OK and once dropped with Cancel,
    // each time in a new dialog with the default tuning.
    for (const int nAnswer : {IDOK, IDCANCEL}) {
        CCustTabDlg dialog;
        QString strFirstListed;
        QStringList shown;
        QString strLabel;
        Run(dialog, [&](QWidget* pDialog) {
            // This has to be registered before the click below, which opens the load dialog and
            // comes back after it has closed.
            WhenDialogShows("CLoadTemplateDlg", [&](QWidget* pLoad) {
                auto* pCombo = pLoad->findChild<QComboBox*>("templateCombo");
                strFirstListed = pCombo->itemText(0);
                pCombo->setCurrentText("Pedal Steel E9");
                PressTabButton(pLoad, QDialogButtonBox::Ok);
            });
            pDialog->findChild<QPushButton*>("loadTemplate")->click();
            // Loading sets strings and label together, so both are read right after the click with
            // no wait for the label's delay.
            shown = TabShownStrings(pDialog);
            strLabel = TabNameLabel(pDialog);
            PressTabButton(pDialog, nAnswer == IDOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(strFirstListed, QString("C6 6-string lap"));
        EXPECT_EQ(shown, (QStringList{"F#-6", "D#-6", "G#-6", "E-6", "B-5", "G#-5", "F#-5", "E-5", "D-5", "B-4"}));
        EXPECT_EQ(strLabel, QString("Pedal Steel E9"));
        if (nAnswer == IDOK) {
            EXPECT_EQ(dialog.m_tuning.nStrings, 10);
            // Index 2 is the third string shown, G#-6: 6 * 12 + 8 = 80.
            EXPECT_EQ(dialog.m_tuning.pitches[2], 80);
            EXPECT_EQ(dialog.m_tuning.pitches[10], 64) << "the strings beyond the count keep their pitches";
        } else {
            EXPECT_EQ(dialog.m_tuning.nStrings, 6);
            // The default tuning is what the caller's dialog started with, so an equal pitch table
            // shows that the ten loaded pitches did not reach it.
            EXPECT_EQ(dialog.m_tuning.pitches, TabTuning().pitches);
        }
    }
}

TEST_F(CustTabDlgTest, AHandEditedTemplateGivesAtMostTwentyStringsOfRealKeys)
{
    {
        // The inner block closes the file, and so flushes it, before a dialog reads the templates.
        QFile file(UserFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A line holds the name, the string count and the pitches. "Wide" announces 22 strings and
        // lists 22 values, beginning with 130, which is above the highest key 127.
        file.write("Empty 0\nWide 22 130 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 -5\n");
    }
    // "Wide" comes down to 20 strings and its first pitch from 130 to 127. "Empty" has no strings
    // to give, and the dialog ends with six strings from 76, the values it also has when it opens.
    const struct {
        const char* pszName;
        int nStrings;
        int nFirstPitch;
    } cases[] = {{"Wide", 20, 127}, {"Empty", 6, 76}};
    for (const auto& item : cases) {
        CCustTabDlg dialog;
        int nShown = 0;
        Run(dialog, [&](QWidget* pDialog) {
            WhenDialogShows("CLoadTemplateDlg", [&](QWidget* pLoad) {
                pLoad->findChild<QComboBox*>("templateCombo")->setCurrentText(item.pszName);
                PressTabButton(pLoad, QDialogButtonBox::Ok);
            });
            pDialog->findChild<QPushButton*>("loadTemplate")->click();
            nShown = int(TabShownStrings(pDialog).size());
            PressTabButton(pDialog, QDialogButtonBox::Ok);
        });
        // The count of visible combos and the tuning handed back on OK must agree, so the form and
        // the result are limited alike.
        EXPECT_EQ(nShown, item.nStrings) << item.pszName;
        EXPECT_EQ(dialog.m_tuning.nStrings, item.nStrings) << item.pszName;
        EXPECT_EQ(dialog.m_tuning.pitches[0], item.nFirstPitch) << item.pszName;
    }
}

TEST_F(CustTabDlgTest, ATuningIsSavedUnderItsNameWithUnderscoresAndABlankNameKeepsTheSaveDialogOpen)
{
    CCustTabDlg dialog;
    // Together with the untouched 62 and 57 at indexes 3 and 4 this makes 74 69 66 62 57 50. The
    // tuning is set before the dialog runs, because the form is filled from it.
    dialog.m_tuning.pitches[0] = 74;
    dialog.m_tuning.pitches[1] = 69;
    dialog.m_tuning.pitches[2] = 66;
    dialog.m_tuning.pitches[5] = 50;
    bool bOpenAfterBlank = false;
    bool bBuiltInListed = false;
    QString strLabelBefore;
    Run(dialog, [&](QWidget* pDialog) {
        strLabelBefore = TabNameLabel(pDialog);
        WhenDialogShows("CSaveTemplateDlg", [&](QWidget* pSave) {
            auto* pCombo = pSave->findChild<QComboBox*>("newTemplateName");
            bBuiltInListed = pCombo->findText("Standard 6-string") >= 0;
            pCombo->setCurrentText("   ");
            PressTabButton(pSave, QDialogButtonBox::Ok);
            // This is read inside the callback, after the blank name was refused and before the
            // second OK closes the save dialog.
            bOpenAfterBlank = pSave->isVisible();
            // The outer spaces are dropped and the inner ones become underscores, since spaces
            // separate the fields of a line: the file gets "Open_D_tuning".
            pCombo->setCurrentText(" Open D tuning ");
            PressTabButton(pSave, QDialogButtonBox::Ok);
        });
        pDialog->findChild<QPushButton*>("saveAsTemplate")->click();
        PressTabButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(strLabelBefore, QString("Open \"D\" 6-string"));
    EXPECT_TRUE(bOpenAfterBlank);
    EXPECT_TRUE(bBuiltInListed);
    QFile file(UserFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exact comparison also shows that the built-in templates, though listed in the save
    // dialog, are not written to the user's file.
    EXPECT_EQ(file.readAll(), QByteArray("Open_D_tuning 6 74 69 66 62 57 50\n"));

    // Of the two names of that tuning the label gives the first in byte
    // order: a double quote comes before a letter.
    CCustTabDlg again;
    again.m_tuning = dialog.m_tuning;
    QString strLabel;
    Run(again, [&](QWidget* pDialog) {
        strLabel = TabNameLabel(pDialog);
        PressTabButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(strLabel, QString("Open \"D\" 6-string"));
}

TEST_F(CustTabDlgTest, TheLabelFollowsPitchChangesOnceTheyPause)
{
    CCustTabDlg dialog;
    QString strRightAfter;
    QString strLater;
    int nString2 = 0;
    Run(dialog, [&](QWidget* pDialog) {
        // Standard tuning to DADGAD: 76 71 ... 52 becomes 74 69 ... 50.
        TabStringCombo(pDialog, 1)->setCurrentIndex(127 - 74);
        // The combos list the pitches downwards from 127 at index 0, so pitch 69 stands at index
        // 127 - 69 = 58.
        TabStringCombo(pDialog, 2)->setCurrentIndex(127 - 69);
        TabStringCombo(pDialog, 6)->setCurrentIndex(127 - 50);
        // No events have run since the changes, so the delay cannot have expired and the label
        // still names the old tuning.
        strRightAfter = TabNameLabel(pDialog);
        // The delay's expiry comes as a posted task: on a busy machine it
        // can run after a fixed wait of twice the delay has run out.
        RunEventsUntil([&] { return TabNameLabel(pDialog) != strRightAfter; });
        strLater = TabNameLabel(pDialog);
        PressTabButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(strRightAfter, QString("Standard 6-string"));
    EXPECT_EQ(strLater, QString("DADGAD"));
    // String 2 of the form is index 1 of the tuning.
    nString2 = dialog.m_tuning.pitches[1];
    EXPECT_EQ(nString2, 69);
}

TEST_F(CustTabDlgTest, TheFormSpeaksGerman)
{
    QTranslator translator;
    // The translation file must lie in "translations" beside the test program. A failed load ends
    // the test before the translator is installed.
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the dialog is made, so that the form takes its texts in German from the
    // start.
    QCoreApplication::installTranslator(&translator);
    {
        // The block destroys the dialog while the translator is still installed and alive.
        CCustTabDlg dialog;
        QString strTitle;
        QString strLoad;
        Run(dialog, [&](QWidget* pDialog) {
            strTitle = pDialog->windowTitle();
            strLoad = pDialog->findChild<QPushButton*>("loadTemplate")->text();
            KeepWindowShot(pDialog, "CustTabDlg_de");
            PressTabButton(pDialog, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(strTitle, QString("Eigene Tabulatur"));
        EXPECT_EQ(strLoad, QString("Vorlage laden"));
    }
    // Other tests compare English texts, so the application must not keep this translator.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
