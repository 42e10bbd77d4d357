// The Properties dialog on the program's own property sets: the pages each
// set lists, the values moved between the widgets and the properties, what
// OK, Apply, Cancel and Restore Defaults commit, the refusal of bad numbers,
// and the rules that tie the units to the calibration length and the
// autosave fields to their rule.
#include "AppTestSupport.h"
#include "Ids/CommandIds.h"
#include "PreferencesDialogTestSupport.h"
#include "Ids/PropertyIds.h"

#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/ModalBoxDriver.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

using namespace qv;
using namespace qv::testing;

namespace {

// Property ids, given as plain numbers. The settings file names its entries by the same number in
// hex, so 49 is stored under Settings/31 and 112 under Settings/70, the two keys read back below.
constexpr PropertyId kPrefsPageUnits = 48;
constexpr PropertyId kPrefsCalibration = 49;
constexpr PropertyId kPrefsAutosaveRule = 112;
constexpr PropertyId kPrefsAutosaveMinutes = 116;

} // namespace

TEST(PreferencesDialog, ProgramPreferencesListTheFifteenApplicationPages)
{
    QStringList entries;
    QString strTitle;
    // This only queues the lambda on a zero timer, so it has to come before the call that opens
    // the dialog and blocks. The locals it captures by reference are filled inside the modal loop
    // and checked once the dialog has closed.
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        entries = PreferencesPageList(dialog);
        strTitle = dialog.GetSafeHwnd()->windowTitle();
        // Read through Qt's property system, so the check does not depend on the concrete class of
        // the heading widget.
        EXPECT_EQ(PreferencesChild<QWidget>(dialog, "label")->property("text").toString(), "User Interface");
        dialog.OnCancel();
    });
    GetCommandRegistry().FindAction(ID_PROGRAM_PREFERENCES)->trigger();
    EXPECT_EQ(strTitle, "Program Preferences");
    // The comparison covers the order and the count as well as the titles.
    EXPECT_EQ(entries, QStringList({"User Interface", "Page Type & Printing", "Units & zoom", "Tablature",
                                    "Color settings", "Midi", "Karaoke settings", "Autosave", "Notifications",
                                    "Scanning", "MP3 Export", "Dynamics", "Systems", "Score symbols",
                                    "Page numbers"}));
}

TEST(PreferencesDialog, DocumentPreferencesListTheSixDocumentPages)
{
    // A document without a score is enough here, since its property set is handed to the dialog
    // directly.
    CQuavermill4Doc document;
    QStringList entries;
    QString strTitle;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        entries = PreferencesPageList(dialog);
        strTitle = dialog.GetSafeHwnd()->windowTitle();
        // Document mode comes from the TRUE passed to RunPropertiesDialog below; the program's own
        // set is opened with FALSE.
        EXPECT_NE(dialog.IsDocumentMode(), 0);
        dialog.OnCancel();
    });
    EXPECT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, TRUE, -1), IDCANCEL);
    EXPECT_EQ(strTitle, "Document Preferences");
    EXPECT_EQ(entries, QStringList({"Text symbols", "Systems", "Score symbols", "Page numbers", "Chord symbols",
                                    "Playback"}));
}

TEST(PreferencesDialog, TheInitialPageIsChosenByItsTitle)
{
    // Starts at a value the check below refuses, so the test also fails if the lambda never runs.
    int nRow = -1;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        nRow = PreferencesChild<QListWidget>(dialog, "listWidget")->currentRow();
        dialog.OnCancel();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50020);
    // Rows count from 0, so row 7 is the eighth title of the program's list.
    EXPECT_EQ(nRow, 7) << "Autosave";
}

// Units & zoom: the calibration length follows the unit while the dialog is
// open; opening converts nothing and Cancel keeps both values.
TEST(PreferencesDialog, ChangingTheUnitsConvertsTheCalibrationLength)
{
    // Declared before the first change, because the guard records the values when it is built. Its
    // destructor puts them back and saves them, also when a check fails.
    PreferencesValueGuard guard({kPrefsPageUnits, kPrefsCalibration});
    // The property holds the combo index: 0 is inches, 1 is cm.
    TheApp().SetLocalInt(kPrefsPageUnits, 1);
    TheApp().GetLocalSet()->FindTyped<CPropertyItem_double>(kPrefsCalibration)->SetValue(4.3);
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        auto* pUnits = PreferencesChild<QComboBox>(dialog, "cbPageUnits");
        auto* pLength = PreferencesChild<QLineEdit>(dialog, "lineEditLength");
        EXPECT_EQ(pUnits->currentText(), "cm");
        EXPECT_EQ(pLength->text(), "4.30") << "opening does not convert";
        // Going from cm to inches divides by 2.54: 4.30 / 2.54 = 1.693, shown as 1.69.
        pUnits->setCurrentIndex(0);
        EXPECT_EQ(pLength->text(), "1.69");
        dialog.OnCancel();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50000);
    EXPECT_EQ(TheApp().GetLocalInt(kPrefsPageUnits), 1);
    EXPECT_DOUBLE_EQ(TheApp().GetLocalDouble(kPrefsCalibration), 4.3);

    // Second round, now starting in inches; the Cancel above left the calibration at 4.3.
    TheApp().SetLocalInt(kPrefsPageUnits, 0);
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        auto* pLength = PreferencesChild<QLineEdit>(dialog, "lineEditLength");
        PreferencesChild<QComboBox>(dialog, "cbPageUnits")->setCurrentIndex(1);
        // 4.30 x 2.54 = 10.922, shown with two decimals as 10.92.
        EXPECT_EQ(pLength->text(), "10.92");
        PreferencesChild<QComboBox>(dialog, "cbPageUnits")->setCurrentIndex(0);
        // The way back gives 10.92 / 2.54 = 4.299, which rounds to 4.30 again, so the rounding
        // does not show after one round trip.
        EXPECT_EQ(pLength->text(), "4.30");
        // Leaves the dialog on cm, so that OK has a changed unit and a converted length to commit.
        PreferencesChild<QComboBox>(dialog, "cbPageUnits")->setCurrentIndex(1);
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50000), IDOK);
    EXPECT_EQ(TheApp().GetLocalInt(kPrefsPageUnits), 1);
    // The committed value is 10.92 and not 10.922: it comes from the rounded text in the field.
    EXPECT_DOUBLE_EQ(TheApp().GetLocalDouble(kPrefsCalibration), 10.92);
    EXPECT_EQ(QSettings().value("Settings/31").toInt(), 1092) << "stored in hundredths";
}

// A bad number: OK reports it and stays open with the text as typed; Apply
// commits what was read before the bad entry.
TEST(PreferencesDialog, ABadNumberKeepsOkOpenAndApplyCommitsWhatWasRead)
{
    PreferencesValueGuard guard({kPrefsPageUnits, kPrefsCalibration, kPrefsAutosaveRule, kPrefsAutosaveMinutes});
    // Inches and their calibration (the defaults follow the locale).
    TheApp().SetLocalInt(kPrefsPageUnits, 0);
    // 4.3 is the value that must survive both the refused OK and the Apply while the length is
    // unreadable.
    TheApp().GetLocalSet()->FindTyped<CPropertyItem_double>(kPrefsCalibration)->SetValue(4.3);
    TheApp().SetLocalInt(kPrefsAutosaveRule, 0);
    TheApp().SetLocalInt(kPrefsAutosaveMinutes, 5);
    QString strShown[2];
    bool bOpenAfterOk[2] = {};
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        // The calibration length (a real number) comes after the units.
        auto* pLength = PreferencesChild<QLineEdit>(dialog, "lineEditLength");
        // The unit changes before the bad text goes in, because changing it rewrites the length
        // field.
        PreferencesChild<QComboBox>(dialog, "cbPageUnits")->setCurrentIndex(1);
        // The text starts with a valid number; the trailing unit alone makes it a bad entry.
        pLength->setText("10.9cm");
        {
            // The driver must exist before OnOK, since the message box runs inside that call. Its
            // text is copied out before the block ends and the driver goes.
            ModalBoxDriver box(QMessageBox::Ok);
            dialog.OnOK();
            strShown[0] = box.m_strText;
        }
        bOpenAfterOk[0] = dialog.GetSafeHwnd()->isVisible();
        EXPECT_EQ(pLength->text(), "10.9cm");
        {
            ModalBoxDriver box(QMessageBox::Ok);
            dialog.OnApply();
        }
        EXPECT_EQ(TheApp().GetLocalInt(kPrefsPageUnits), 1) << "read before the bad entry";
        // Apply commits part of the page: the unit is already cm while the length keeps its old
        // number, unconverted.
        EXPECT_DOUBLE_EQ(TheApp().GetLocalDouble(kPrefsCalibration), 4.3);
        // Repairs the length, so that the next OK gets past it and reaches the autosave minutes.
        pLength->setText("10.92");

        // The autosave minutes (an integer) come after the rule.
        PreferencesChild<QRadioButton>(dialog, "radioBtnEveryActions")->setChecked(true);
        // Looked up by control id, which equals the property id, and not by object name as the
        // other widgets are.
        auto* pMinutesEdit = qobject_cast<QLineEdit*>(FindDlgItem(dialog.GetSafeHwnd(), int(kPrefsAutosaveMinutes)));
        // A failed ASSERT leaves just this lambda. WhilePreferencesOpen then finds the dialog
        // still visible, reports it and cancels, so the test cannot hang.
        ASSERT_NE(pMinutesEdit, nullptr);
        {
            // What a user cannot type into the spin box itself.
            QSignalBlocker blocker(pMinutesEdit);
            // With its signals blocked the line edit does not tell the spin box about the text, so
            // the dialog meets it unaltered.
            pMinutesEdit->setText("ten");
        }
        {
            ModalBoxDriver box(QMessageBox::Ok);
            dialog.OnOK();
            strShown[1] = box.m_strText;
        }
        bOpenAfterOk[1] = dialog.GetSafeHwnd()->isVisible();
        {
            ModalBoxDriver box(QMessageBox::Ok);
            dialog.OnApply();
        }
        // The rule was read before the minutes and is committed as 1, the actions button. The
        // minutes are still read and checked although the other rule is chosen, and keep their 5.
        EXPECT_EQ(TheApp().GetLocalInt(kPrefsAutosaveRule), 1);
        EXPECT_EQ(TheApp().GetLocalInt(kPrefsAutosaveMinutes), 5);
        dialog.OnCancel();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1);
    EXPECT_EQ(strShown[0], "Please enter an real value");
    EXPECT_EQ(strShown[1], "Please enter an integer");
    EXPECT_TRUE(bOpenAfterOk[0]);
    EXPECT_TRUE(bOpenAfterOk[1]);
    // Entry 70 is the rule, 112 in hex. The Cancel that closed the dialog did not take back what
    // Apply had stored.
    EXPECT_EQ(QSettings().value("Settings/70").toInt(), 1) << "Apply saves";
}

// Autosave: the rule's fields are enabled; a rule the page has no button for
// checks none, and OK then stores the number of buttons.
TEST(PreferencesDialog, TheAutosaveFieldsFollowTheirRule)
{
    PreferencesValueGuard guard({kPrefsAutosaveRule});
    // The page has two buttons, for the values 0 and 1, so 3 matches neither.
    TheApp().SetLocalInt(kPrefsAutosaveRule, 3);
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        auto* pMinutes = PreferencesChild<QSpinBox>(dialog, "spinBoxSaveEveryMins");
        auto* pActions = PreferencesChild<QSpinBox>(dialog, "spinBoxSaveEveryActions");
        auto* pByMinutes = PreferencesChild<QRadioButton>(dialog, "radioBtnEveryMins");
        auto* pByActions = PreferencesChild<QRadioButton>(dialog, "radioBtnEveryActions");
        EXPECT_FALSE(pByMinutes->isChecked());
        EXPECT_FALSE(pByActions->isChecked());
        // With no button checked, neither field is disabled.
        EXPECT_TRUE(pMinutes->isEnabled());
        EXPECT_TRUE(pActions->isEnabled());
        EXPECT_EQ(pMinutes->value(), TheApp().GetLocalInt(kPrefsAutosaveMinutes));
        EXPECT_EQ(pMinutes->minimum(), 1);
        EXPECT_EQ(pMinutes->maximum(), 100);
        pByActions->click();
        EXPECT_FALSE(pMinutes->isEnabled());
        EXPECT_TRUE(pActions->isEnabled());
        pByMinutes->click();
        EXPECT_TRUE(pMinutes->isEnabled());
        EXPECT_FALSE(pActions->isEnabled());
        dialog.OnCancel();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50020);
    // Cancel keeps even a value the page cannot show, although a button was clicked meanwhile.
    EXPECT_EQ(TheApp().GetLocalInt(kPrefsAutosaveRule), 3);

    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) { dialog.OnOK(); });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 50020);
    // OK without touching anything turns 3 into 2, the number of buttons, so opening and
    // confirming this page can change the stored rule.
    EXPECT_EQ(TheApp().GetLocalInt(kPrefsAutosaveRule), 2);
}

// Document Preferences (35024) of an open score edit that document's set:
// the values stay in the document, the program's settings keep theirs, and
// committing does not mark the document modified.
TEST(PreferencesDialog, DocumentPreferencesOfTheActiveScoreEditItsDocument)
{
    const QString strPath = TestHome() + "/document-preferences.roz";
    {
        // The block ends the source document before its file is opened again, so what follows
        // works on the loaded copy.
        CQuavermill4Doc source;
        auto* pScore = new CScore;
        source.SetScore(pScore);
        pScore->InsertPartUndoable(source.CreateTransaction(), 0);
        ASSERT_TRUE(source.OnSaveDocument(strPath.toUtf8().constData()));
    }
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(strPath.toUtf8().constData()));
    ASSERT_NE(pDocument, nullptr);
    // Lets the work posted while opening run before the command is triggered.
    RunPostedTasks();
    const int nProgramFirstPage = TheApp().GetLocalInt(PROP_FIRST_PAGE_NUMBER);
    QStringList entries;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        entries = PreferencesPageList(dialog);
        // An offset from the program's own value, so that the two sets are sure to differ after OK
        // and a write to the wrong one shows.
        PreferencesChild<QSpinBox>(dialog, "spinBoxBeginningPageNum")->setValue(nProgramFirstPage + 7);
        dialog.OnOK();
    });
    GetCommandRegistry().FindAction(ID_DOCUMENT_PREFERENCES)->trigger();
    RunPostedTasks();
    // Six pages show that the command opened the document's set and not the program's fifteen.
    EXPECT_EQ(entries.size(), 6);
    EXPECT_EQ(pDocument->GetLocalInt(PROP_FIRST_PAGE_NUMBER), nProgramFirstPage + 7);
    EXPECT_EQ(TheApp().GetLocalInt(PROP_FIRST_PAGE_NUMBER), nProgramFirstPage);
    EXPECT_FALSE(pDocument->IsModified());
    // Leaves no document open for the tests that follow; pDocument is not used after this.
    TheApp().CloseAllDocuments(FALSE);
    RunPostedTasks();
}
