// The Playback, Scanning, Tabulature, Score symbols, Systems, Text symbols
// and User Interface pages of the Properties dialog, on the program's own
// property sets: what a new score or the program shows on them, what the
// user's changes store, the buttons that run a command while the dialog
// stays open, the language choice, and a picture of each page among the test
// artefacts.
#include "AppTestSupport.h"
#include "Ids/CommandIds.h"
#include "PreferencesDialogTestSupport.h"
#include "Ids/PropertyIds.h"

#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>

using namespace qv;
using namespace qv::testing;

namespace {

constexpr int kPagesDocumentMode = 1;

// The entry a string combo shows for a family: the family where the system
// has it, else the first family.
QString PagesExpectedFamily(QComboBox* pCombo, const QString& strFamily)
{
    return pCombo->findText(strFamily) >= 0 ? strFamily : pCombo->itemText(0);
}

// The dialog as it shows the current page, kept among the test artefacts.
void SavePagesScreenshot(CDialogPropertiesManager& dialog, const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    // The shown page lays itself out on a posted request.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.GetSafeHwnd()->grab().save(strFolder + "/preferences_" + pszName + ".png")) << pszName;
}

// A score window of a new one-part score; null when it could not be made.
CQuavermill4Doc* OpenPagesScoreWindow()
{
    CQuavermill4Doc source;
    auto* pScore = new CScore;
    source.SetScore(pScore);
    pScore->InsertPartUndoable(source.CreateTransaction(), 0);
    CQuavermill4Doc* pDocument = TheApp().CreateDocumentFromPart(&source, pScore->GetPart(0));
    RunPostedTasks();
    return pDocument;
}

} // namespace

// A new score: time signature locked, no swing, no randomiser, the
// percentages 5 and 15, dynamics on every staff line. The labels follow the
// sliders at once; Cancel keeps the values.
TEST(PreferencesPages, PlaybackShowsANewScoreAndItsLabelsFollowTheSliders)
{
    CQuavermill4Doc document;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        auto* pLock = PreferencesChild<QComboBox>(dialog, "comboBoxTimeSignature");
        auto* pVelocity = PreferencesChild<QSlider>(dialog, "sliderVelocity");
        auto* pVelocityLabel = PreferencesChild<QLabel>(dialog, "labelVelocity");
        ASSERT_EQ(pLock->count(), 2);
        EXPECT_EQ(pLock->currentText(), "Lock to Time Signature");
        EXPECT_EQ(pLock->itemText(1), "Play all measures as written");
        EXPECT_FALSE(PreferencesChild<QCheckBox>(dialog, "checkBoxSwingPairs")->isChecked());
        EXPECT_FALSE(PreferencesChild<QCheckBox>(dialog, "checkBoxModifyRandomly")->isChecked());
        EXPECT_FALSE(PreferencesChild<QCheckBox>(dialog, "checkApplyDynamics")->isChecked());
        EXPECT_EQ(PreferencesChild<QSlider>(dialog, "sliderStartTime")->value(), 5);
        EXPECT_EQ(PreferencesChild<QLabel>(dialog, "labelStartTime")->text(), "5%");
        EXPECT_EQ(pVelocity->value(), 15);
        EXPECT_EQ(pVelocityLabel->text(), "15%");
        EXPECT_EQ(pVelocity->minimum(), 1);
        EXPECT_EQ(pVelocity->maximum(), 50);
        // The randomiser being off disables nothing.
        EXPECT_TRUE(pVelocity->isEnabled());
        SavePagesScreenshot(dialog, "playback");

        pVelocity->setValue(50);
        EXPECT_EQ(pVelocityLabel->text(), "50%");
        dialog.OnCancel();
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, kPagesDocumentMode, 53017), IDCANCEL);
    EXPECT_EQ(document.GetLocalInt(PROP_RANDOM_VELOCITY), 15);
    EXPECT_EQ(document.GetLocalInt(PROP_PLAY_AS_WRITTEN), 0);
}

// A percentage outside the sliders' range (from a score file) shows as the
// nearest bound and is stored so; the second time-signature entry stores 1.
TEST(PreferencesPages, PlaybackStoresTheSliderBoundAndTheChosenEntry)
{
    CQuavermill4Doc document;
    document.SetLocalInt(PROP_RANDOM_TIME, 0);
    document.SetLocalInt(PROP_RANDOM_VELOCITY, 70);
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        EXPECT_EQ(PreferencesChild<QSlider>(dialog, "sliderStartTime")->value(), 1);
        EXPECT_EQ(PreferencesChild<QLabel>(dialog, "labelStartTime")->text(), "1%");
        EXPECT_EQ(PreferencesChild<QLabel>(dialog, "labelVelocity")->text(), "50%");
        PreferencesChild<QComboBox>(dialog, "comboBoxTimeSignature")->setCurrentIndex(1);
        PreferencesChild<QCheckBox>(dialog, "checkBoxSwingPairs")->setChecked(true);
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, kPagesDocumentMode, 53017), IDOK);
    EXPECT_EQ(document.GetLocalInt(PROP_RANDOM_TIME), 1);
    EXPECT_EQ(document.GetLocalInt(PROP_RANDOM_VELOCITY), 50);
    EXPECT_EQ(document.GetLocalInt(PROP_PLAY_AS_WRITTEN), 1);
    EXPECT_EQ(document.GetLocalBool(PROP_SWING_STYLE), TRUE);
}

// A new score: Times New Roman (where the system has it) in six rows and
// Arial for measure numbers, bold in the first five rows, italic in the
// first six, no underline, every size 100. A size stepped in its spin box
// is stored on OK; a stored family the system lacks leaves the row on the
// first family, which OK then stores.
TEST(PreferencesPages, TextSymbolsShowANewScoreAndStoreSizesAndFamilies)
{
    CQuavermill4Doc document;
    document.GetLocalSet()->FindTyped<CPropertyItem_string>(8256)->SetValue(CString("No Such Family Anywhere"));
    QString strFirstFamily;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        const char* const kinds[] = {"MultimeasureRests", "Tuplets",    "Dynamics",      "CodaMarkings",
                                     "Tempo",             "Expression", "MeasureNumbers"};
        for (int nRow = 0; nRow < 7; ++nRow) {
            const QString strKind = kinds[nRow];
            SCOPED_TRACE(kinds[nRow]);
            const QString strCombo = nRow == 3 ? QString("comboBoxCodeMarkings") : "comboBox" + strKind;
            auto* pFont = PreferencesChild<QComboBox>(dialog, strCombo.toLatin1().constData());
            auto check = [&](const char* pszSuffix) {
                return PreferencesChild<QCheckBox>(dialog, ("checkBox" + strKind + pszSuffix).toLatin1().constData())
                    ->isChecked();
            };
            ASSERT_GT(pFont->count(), 0);
            if (nRow == 0)
                strFirstFamily = pFont->itemText(0);
            const QString strExpected = nRow == 0 ? strFirstFamily
                                                  : PagesExpectedFamily(pFont, nRow == 6 ? "Arial" : "Times New Roman");
            EXPECT_EQ(pFont->currentText(), strExpected);
            EXPECT_EQ(check("Bold"), nRow < 5);
            EXPECT_EQ(check("Italic"), nRow < 6);
            EXPECT_FALSE(check("Underline"));
            auto* pSize = PreferencesChild<QSpinBox>(dialog, ("spinBox" + strKind).toLatin1().constData());
            EXPECT_EQ(pSize->value(), 100);
            EXPECT_EQ(pSize->minimum(), 10);
            EXPECT_EQ(pSize->maximum(), 300);
        }
        SavePagesScreenshot(dialog, "text_symbols");
        PreferencesChild<QSpinBox>(dialog, "spinBoxTempo")->setValue(120);
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, kPagesDocumentMode, 54005), IDOK);
    EXPECT_EQ(document.GetLocalInt(8284), 120);
    EXPECT_EQ(document.GetLocalInt(8278), 100);
    EXPECT_EQ(document.GetLocalString(8256), CString(strFirstFamily));
    EXPECT_FALSE(strFirstFamily.isEmpty());
}

// Score symbols: a new score's values; "None" stores 3; a family that no
// entry has leaves the combo where it was, and OK stores that entry.
TEST(PreferencesPages, ScoreSymbolsStoreTheIndexAndKeepAnUnmatchedFamily)
{
    CQuavermill4Doc document;
    QString strChosenFamily;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        auto* pAngle = PreferencesChild<QComboBox>(dialog, "cbTripletAngle");
        auto* pFamily = PreferencesChild<QComboBox>(dialog, "cbFontName");
        auto* pSize = PreferencesChild<QSpinBox>(dialog, "spinBoxOctavasSize");
        EXPECT_EQ(pAngle->currentText(), "Flat");
        EXPECT_FALSE(PreferencesChild<QCheckBox>(dialog, "chBoxInsideBracket")->isChecked());
        EXPECT_EQ(pFamily->currentText(), PagesExpectedFamily(pFamily, "Times New Roman"));
        EXPECT_EQ(pSize->value(), 100);
        EXPECT_EQ(pSize->minimum(), 10);
        EXPECT_EQ(pSize->maximum(), 300);
        EXPECT_TRUE(PreferencesChild<QCheckBox>(dialog, "chBoxOverlapNotes")->isChecked());
        SavePagesScreenshot(dialog, "score_symbols");

        ASSERT_GT(pFamily->count(), 1);
        pFamily->setCurrentIndex(1);
        strChosenFamily = pFamily->currentText();
        document.GetLocalSet()->FindTyped<CPropertyItem_string>(8213)->SetEditValue(CString("No Such Family"));
        dialog.UpdateData(FALSE);
        EXPECT_EQ(pFamily->currentIndex(), 1);
        pAngle->setCurrentIndex(3);
        pSize->setValue(250);
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, kPagesDocumentMode, 53001), IDOK);
    EXPECT_EQ(document.GetLocalInt(PROP_TRIPLET_ANGLE), 3);
    EXPECT_EQ(document.GetLocalString(8213), CString(strChosenFamily));
    EXPECT_EQ(document.GetLocalInt(PROP_TEXT_SYMBOL_SIZE), 250);
}

// Systems: what a score starts with; the starting number takes any integer
// as typed and refuses anything else; the fourth part-name entry stores 3.
TEST(PreferencesPages, SystemsShowTheirDefaultsAndTakeAStartingNumberAsTyped)
{
    CQuavermill4Doc document;
    QString strRefusal;
    bool bOpenAfterRefusal = false;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        const std::pair<const char*, const char*> combos[] = {
            {"cbPartNames", "Don't show"},      {"cbMeasureAppearance", "Every measure"},
            {"cbShowClefs", "in all systems."}, {"cbLyricAppearance", "Show and Print"},
            {"cbLineStyle", "Solid"},
        };
        for (const auto& [pszName, pszText] : combos)
            EXPECT_EQ(PreferencesChild<QComboBox>(dialog, pszName)->currentText(), pszText) << pszName;
        for (const char* pszName : {"chBoxNumberFirstMeasure", "checkBoxMeasureWidths", "chBoxMinimizeReformating",
                                    "chBoxDisplayRhythmicErr", "chBoxAutotuplets"})
            EXPECT_TRUE(PreferencesChild<QCheckBox>(dialog, pszName)->isChecked()) << pszName;
        auto* pStart = PreferencesChild<QLineEdit>(dialog, "lineEditStartNumber");
        EXPECT_EQ(pStart->text(), "1");
        SavePagesScreenshot(dialog, "systems");

        pStart->setText("one");
        {
            ModalBoxDriver box(QMessageBox::Ok);
            dialog.OnOK();
            strRefusal = box.m_strText;
        }
        bOpenAfterRefusal = dialog.GetSafeHwnd()->isVisible();
        pStart->setText("1000");
        PreferencesChild<QComboBox>(dialog, "cbPartNames")->setCurrentIndex(3);
        EXPECT_EQ(PreferencesChild<QComboBox>(dialog, "cbPartNames")->currentText(), "Abbreviate only 1st system");
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, kPagesDocumentMode, 53002), IDOK);
    EXPECT_EQ(strRefusal, "Please enter an integer");
    EXPECT_TRUE(bOpenAfterRefusal);
    EXPECT_EQ(document.GetLocalInt(PROP_FIRST_MEASURE_NUMBER), 1000) << "no range applies";
    EXPECT_EQ(document.GetLocalInt(PROP_SHOW_PART_NAMES), 3);
    EXPECT_EQ(document.GetLocalInt(PROP_MEASURE_NUMBERS), 2) << "the combo after the edit is no spin of it";
}

// Text styles runs the score view's command while the dialog stays open:
// what was edited so far goes into the edit values first, and the command
// opens the text style editor over it. Cancel still discards the edits.
TEST(PreferencesPages, TextStylesRunsTheScoreCommandWhileTheDialogStaysOpen)
{
    CQuavermill4Doc* pDocument = OpenPagesScoreWindow();
    ASSERT_NE(pDocument, nullptr);
    QString strEditorTitle;
    bool bOpenAfterCommand = false;
    int nEditedSize = 0;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        PreferencesChild<QSpinBox>(dialog, "spinBoxTempo")->setValue(130);
        QWidget* pPreferences = dialog.GetSafeHwnd();
        // Runs inside the editor's own modal loop, once it shows.
        QTimer::singleShot(0, [&strEditorTitle, pPreferences] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal != nullptr && pModal != pPreferences) {
                strEditorTitle = pModal->windowTitle();
                pModal->close();
            }
        });
        PreferencesChild<QPushButton>(dialog, "btnTextStyles")->click();
        bOpenAfterCommand = dialog.GetSafeHwnd()->isVisible();
        nEditedSize = pDocument->GetLocalSet()->FindTyped<CPropertyItem_int>(8284)->GetEditValue();
        EXPECT_EQ(PreferencesChild<QSpinBox>(dialog, "spinBoxTempo")->value(), 130);
        dialog.OnCancel();
    });
    GetCommandRegistry().FindAction(ID_DOCUMENT_PREFERENCES)->trigger();
    RunPostedTasks();
    EXPECT_TRUE(strEditorTitle.startsWith("Text style")) << strEditorTitle.toStdString();
    EXPECT_TRUE(bOpenAfterCommand);
    EXPECT_EQ(nEditedSize, 130);
    EXPECT_EQ(pDocument->GetLocalInt(8284), 100);
    pDocument->OnCloseDocument();
    RunPostedTasks();
}

// Select Scanner Driver runs the application's command while the dialog
// stays open: with a scanner present the scanner choice is reset and, the
// scanner support being not built yet, the status bar says so. Edits on
// other pages stay in the dialog, and Cancel discards them. Without a
// scanner the command is disabled and the button does nothing.
TEST(PreferencesPages, SelectScannerDriverRunsTheCommandAndKeepsTheEdits)
{
    PreferencesValueGuard guard({70, 72});
    const int nScannerBefore = TheApp().GetInt(PROP_SCAN_DEPTH);
    const unsigned nFlagsBefore = TheApp().m_nFlags;
    TheApp().SetLocalInt(PROP_TAB_NUMBER_TIMER, 4);
    QStatusBar* pStatus = TheApp().GetMainFrame()->statusBar();
    for (const bool bScanner : {true, false}) {
        SCOPED_TRACE(bScanner ? "scanner present" : "no scanner");
        TheApp().m_nFlags = bScanner ? (nFlagsBefore | kAppFlagScannerPresent) : (nFlagsBefore & ~kAppFlagScannerPresent);
        GetCommandRegistry().UpdateAllActions();
        TheApp().SetInt(PROP_SCAN_DEPTH, 3);
        pStatus->clearMessage();
        QString strStatus;
        bool bOpenAfterCommand = false;
        bool bSourceShown = false;
        WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
            auto* pTimer = PreferencesChild<QSpinBox>(dialog, "spinBoxNumberTimer");
            EXPECT_EQ(pTimer->value(), 4);
            EXPECT_EQ(pTimer->minimum(), 0);
            EXPECT_EQ(pTimer->maximum(), 60);
            EXPECT_TRUE(PreferencesChild<QCheckBox>(dialog, "chBoxPrintNoteValues")->isChecked());
            pTimer->setValue(9);
            // The command opens Select Source over the preferences: cancelled.
            QTimer answer;
            answer.setInterval(50);
            QObject::connect(&answer, &QTimer::timeout, [&bSourceShown] {
                QWidget* pModal = QApplication::activeModalWidget();
                if (pModal != nullptr && pModal->objectName() == "CScanSelectSourceDlg") {
                    bSourceShown = true;
                    pModal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
                }
            });
            answer.start();
            PreferencesChild<QPushButton>(dialog, "btnSelectScanner")->click();
            answer.stop();
            strStatus = pStatus->currentMessage();
            bOpenAfterCommand = dialog.GetSafeHwnd()->isVisible();
            EXPECT_EQ(pTimer->value(), 9);
            EXPECT_EQ(TheApp().GetLocalSet()->FindTyped<CPropertyItem_int>(70)->GetEditValue(), 9);
            dialog.OnCancel();
        });
        RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50037);
        EXPECT_TRUE(bOpenAfterCommand);
        EXPECT_EQ(TheApp().GetInt(PROP_SCAN_DEPTH), bScanner ? 8 : 3);
        EXPECT_EQ(bSourceShown, bScanner);
        EXPECT_EQ(strStatus, QString());
        EXPECT_EQ(TheApp().GetLocalInt(PROP_TAB_NUMBER_TIMER), 4);
    }
    TheApp().m_nFlags = nFlagsBefore;
    GetCommandRegistry().UpdateAllActions();
    TheApp().SetInt(PROP_SCAN_DEPTH, nScannerBefore);
}

// Tabulature: a timer of 0 (no timer) is taken and stored.
TEST(PreferencesPages, TabulatureTakesATimerOfZero)
{
    PreferencesValueGuard guard({70});
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        PreferencesChild<QSpinBox>(dialog, "spinBoxNumberTimer")->setValue(0);
        SavePagesScreenshot(dialog, "tabulature");
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 52046), IDOK);
    EXPECT_EQ(TheApp().GetLocalInt(PROP_TAB_NUMBER_TIMER), 0);
    EXPECT_EQ(QSettings().value("Settings/46").toInt(), 0);
}

// The interface options as the program starts without stored values, and
// the language: Deutsch chosen and applied shows the restart message once,
// neither a second Apply nor OK shows it again, and the choice is stored.
TEST(PreferencesPages, UserInterfaceShowsItsDefaultsAndTheLanguageMessageOnce)
{
    PreferencesValueGuard guard({8372, 8373});
    int nMessages = 0;
    QString strMessage;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        auto* pLanguage = PreferencesChild<QComboBox>(dialog, "comboBoxLanguage");
        ASSERT_EQ(pLanguage->count(), 2);
        EXPECT_EQ(pLanguage->itemText(0), "English");
        EXPECT_EQ(pLanguage->itemText(1), "Deutsch");
        EXPECT_EQ(pLanguage->currentText(), "English") << "the stored language";
        EXPECT_EQ(PreferencesChild<QComboBox>(dialog, "comboViewMode")->currentText(), "Vertical");
        EXPECT_EQ(PreferencesChild<QComboBox>(dialog, "comboViewPane")->currentText(), "View TIFF and ROZ");
        const std::pair<const char*, bool> checks[] = {
            {"chBoxKeepPlaybackOpen", false}, {"chBoxFloatingMiniConsole", false},
            {"chBoxShowActiveStaff", false},  {"chBoxShowMargins", false},
            {"chBoxOverlay", true},           {"chBoxSuppressAutoOpen", false},
            {"chBoxShowTaskWindow", true},    {"chBoxShowSummary", true},
            {"chBoxShowSaveAsDialog", true},  {"chBoxLaunchUnifyScore", true},
            {"chBoxNonStandardStaffsDefault", false}, {"chBoxShowChordNames", false},
        };
        for (const auto& [pszName, bChecked] : checks)
            EXPECT_EQ(PreferencesChild<QCheckBox>(dialog, pszName)->isChecked(), bChecked) << pszName;
        SavePagesScreenshot(dialog, "user_interface");

        pLanguage->setCurrentText("Deutsch");
        PreferencesChild<QComboBox>(dialog, "comboViewMode")->setCurrentIndex(3);
        for (int nCommit = 0; nCommit < 3; ++nCommit) {
            ModalBoxDriver box(QMessageBox::Ok);
            if (nCommit < 2)
                dialog.OnApply();
            else
                dialog.OnOK();
            if (box.m_bShown) {
                ++nMessages;
                strMessage = box.m_strText;
            }
        }
    });
    EXPECT_EQ(RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1), IDOK);
    const QString strStoredLanguage = QSettings().value("Language/Language").toString();
    TheApp().GetLanguageManager().SetLanguageByName("English");
    EXPECT_EQ(nMessages, 1);
    EXPECT_EQ(strMessage, "The language change will take effect after restart.");
    EXPECT_EQ(strStoredLanguage, "Deutsch");
    EXPECT_EQ(TheApp().GetLocalInt(PROP_SCORE_VIEW_MODE), 3);
}

// Each title shows the page built from its own form.
TEST(PreferencesPages, EachTitleShowsItsOwnForm)
{
    CQuavermill4Doc document;
    const struct {
        CPropertySet* pSet;
        int nDocumentMode;
        StringId nTitle;
        const char* pszForm;
    } pages[] = {
        {document.GetLocalSet(), 1, 53017, "PropertiesPlaybackPage"},
        {document.GetLocalSet(), 1, 54005, "PropertiesTextSymbolsPage"},
        {document.GetLocalSet(), 1, 53001, "PropertiesScorePage"},
        {document.GetLocalSet(), 1, 53002, "PropertiesSystemPage"},
        {TheApp().GetLocalSet(), 0, 53001, "PropertiesScorePage"},
        {TheApp().GetLocalSet(), 0, 53002, "PropertiesSystemPage"},
        {TheApp().GetLocalSet(), 0, 50037, "PropertiesScanningPage"},
        {TheApp().GetLocalSet(), 0, 52046, "PropertiesTabulaturePage"},
        {TheApp().GetLocalSet(), 0, 50002, "PropertiesUIPage"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.pszForm);
        QString strForm;
        WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
            strForm = PreferencesChild<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName();
            if (page.nTitle == 50037)
                SavePagesScreenshot(dialog, "scanning");
            dialog.OnCancel();
        });
        RunPropertiesDialog(*page.pSet, nullptr, page.nDocumentMode, int(page.nTitle));
        EXPECT_EQ(strForm, page.pszForm);
    }
}

// Without a stored language the list shows English, and committing stores it
// with the restart message, since the choice changes from none to English.
// Committing a score's preferences stores the language shown again and,
// with a stored language, shows nothing.
TEST(PreferencesPages, TheLanguageWithoutAStoredChoiceAndFromAScore)
{
    QSettings().remove("Language/Language");
    ASSERT_EQ(TheApp().GetLanguageManager().GetLanguage(), QLocale::AnyLanguage);
    bool bShown[2] = {};
    QString strShownLanguage;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        strShownLanguage = PreferencesChild<QComboBox>(dialog, "comboBoxLanguage")->currentText();
        ModalBoxDriver box(QMessageBox::Ok);
        dialog.OnOK();
        bShown[0] = box.m_bShown;
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50002);
    EXPECT_EQ(strShownLanguage, "English");
    EXPECT_TRUE(bShown[0]);
    EXPECT_EQ(QSettings().value("Language/Language").toString(), "English");

    CQuavermill4Doc document;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        ModalBoxDriver box(QMessageBox::Ok);
        dialog.OnOK();
        bShown[1] = box.m_bShown;
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, kPagesDocumentMode, -1), IDOK);
    EXPECT_FALSE(bShown[1]);
    EXPECT_EQ(QSettings().value("Language/Language").toString(), "English");
}
