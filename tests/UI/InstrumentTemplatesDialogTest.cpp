// The instrument-templates dialog: cells edited in place and committed or
// dropped, percussion rows in red with drum names, Add, the two default
// buttons and the "future files" box with the user's "instemp.def", damaged
// bank kinds, and the undo step of the Instrument Templates command and of
// the system manager's button.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Score/InstrumentNames.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Score.h"
#include "UI/EMFSystemDlg.h"
#include "UI/InstrumentTemplatesDialog.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTranslator>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <functional>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::WhenDialogShows;

// The values index the array of heading labels in ClickTemplatesCell, so both must keep the same
// order.
enum TemplatesColumn { kTemplatesNameColumn, kTemplatesAbbrColumn, kTemplatesInstrumentColumn, kTemplatesTransposeColumn };

QListWidget* TemplatesListOf(QWidget* pDialog)
{
    return pDialog->findChild<QListWidget*>("listWidget");
}

// A left click on a cell of the list, as the user makes it.
void ClickTemplatesCell(QWidget* pDialog, int nRow, int nColumn)
{
    QListWidget* pList = TemplatesListOf(pDialog);
    const char* labels[] = {"labelName", "labelAbbr", "labelInstrument", "labelTranspose"};
    // The list has a single item per row, so a column is located by the heading label above it.
    QWidget* pLabel = pDialog->findChild<QLabel*>(labels[nColumn]);
    // Both left edges are taken in the dialog's coordinates, and their difference is the column's
    // place inside the viewport. With a label at 120 and the viewport at 12, x is 120 - 12 + 5 =
    // 113, five pixels into the column.
    const int x = pLabel->mapTo(pDialog, QPoint(0, 0)).x() - pList->viewport()->mapTo(pDialog, QPoint(0, 0)).x() + 5;
    const QPoint point(x, pList->visualItemRect(pList->item(nRow)).center().y());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), pList->viewport()->mapToGlobal(QPointF(point)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after the event has been handled, so a caller can look at the editor
    // straight after the click. The event goes to the viewport because that is the widget which
    // receives a list's mouse input.
    QApplication::sendEvent(pList->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), pList->viewport()->mapToGlobal(QPointF(point)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pList->viewport(), &release);
}

// With a cell editor open, OK or Cancel ends just the edit and the dialog stays; a further press
// closes it. That is why the tests often press twice in a row.
void PressTemplatesButton(QWidget* pDialog, QDialogButtonBox::StandardButton button)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

// The key goes to the widget passed in and not to whatever has the focus, so a test decides
// whether the editor or the dialog gets it first.
void PressTemplatesEscape(QWidget* pWidget)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &key);
}

// Names and abbreviations share this one line editor. The other columns use combo boxes:
// hiddenCmb2 for instruments, hiddenCmb9 for the drums of a percussion row and hiddenCmb7 for the
// transposition.
QLineEdit* TemplatesTextEditor(QWidget* pDialog)
{
    return pDialog->findChild<QLineEdit*>("hiddenEdt2");
}

// Pixels of clear red in a row of the list as painted.
int TemplatesRedPixelsOfRow(QWidget* pDialog, int nRow)
{
    QListWidget* pList = TemplatesListOf(pDialog);
    const QImage image = pList->viewport()->grab().toImage();
    const QRect row = pList->visualItemRect(pList->item(nRow));
    int nRed = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Pure red (255, 0, 0) counts, while a paler (200, 100, 100) does not, so the blended
            // edges of letters are mostly left out. The whole condition is evaluated before the 1
            // or 0 is added.
            nRed += colour.red() > 180 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
        }
    }
    return nRed;
}

// Each test starts without the user's defaults file.
class InstrumentTemplatesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is made first because tests here have the dialog write its defaults file into
        // it.
        QDir().mkpath(GetAppDataPath().ToQString());
        QFile::remove(DefaultsFile());
    }
    // Removed again so that a set saved by one test is not found as the user's defaults later on.
    void TearDown() override { QFile::remove(DefaultsFile()); }
    static QString DefaultsFile()
    {
        return GetAppDataPath(CString(CInstrumentTemplatesDialog::kDefaultsFileName)).ToQString();
    }
    static int Run(CInstrumentTemplatesDialog& dialog, std::function<void(QWidget*)> user)
    {
        // The callback has to be registered before DoModal, which does not return until the dialog
        // is closed. The callback must therefore close the dialog itself, and tests store what
        // they see in local variables to check afterwards.
        WhenDialogShows("CInstrumentTemplatesDlg", std::move(user));
        return dialog.DoModal();
    }

    // The rows take their colours from the application's theme.
    std::unique_ptr<CTheme> m_pTheme = CreateApplicationTheme(false);
};

TEST_F(InstrumentTemplatesDialogTest, CellsAreEditedInPlaceAndOkOrEscapeEndsTheEditBeforeTheDialog)
{
    CInstrumentTemplatesDialog dialog;
    // A copy, so it still holds the old names after the dialog has changed its own set.
    const CInstrumentTemplateSet before = dialog.m_templates;
    bool bEditorOnName = false;
    QString strSelected;
    bool bOpenAfterCommit = false;
    bool bAddOffWhileEditing = false;
    bool bOpenAfterEscape = false;
    bool bTransposeOfPercussion = true;
    const int nResult = Run(dialog, [&](QWidget* pDialog) {
        dialog.m_templates.GetTemplate(2).percussion = 1; // as an ROZ file can give
        ClickTemplatesCell(pDialog, 0, kTemplatesNameColumn);
        bEditorOnName = TemplatesTextEditor(pDialog)->isVisible();
        strSelected = TemplatesTextEditor(pDialog)->selectedText();
        // Add is switched off while a cell is being edited.
        bAddOffWhileEditing = !pDialog->findChild<QPushButton*>("btnAdd")->isEnabled();
        TemplatesTextEditor(pDialog)->setText("Blockflöte");
        KeepWindowShot(pDialog, "InstrumentTemplatesDlg-editing");
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok); // commits; the dialog stays
        bOpenAfterCommit = pDialog->isVisible() && !TemplatesTextEditor(pDialog)->isVisible();

        ClickTemplatesCell(pDialog, 0, kTemplatesAbbrColumn);
        TemplatesTextEditor(pDialog)->setText("changed");
        PressTemplatesEscape(TemplatesTextEditor(pDialog)); // drops the edit only
        bOpenAfterEscape = pDialog->isVisible() && !TemplatesTextEditor(pDialog)->isVisible();

        ClickTemplatesCell(pDialog, 1, kTemplatesTransposeColumn);
        pDialog->findChild<QComboBox*>("hiddenCmb7")->setCurrentText("-2");
        ClickTemplatesCell(pDialog, 1, kTemplatesInstrumentColumn); // a press elsewhere commits, then edits there
        // The list's index is stored as the program number as it stands: entry 40 is expected as
        // program 40 below.
        pDialog->findChild<QComboBox*>("hiddenCmb2")->setCurrentIndex(40);
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);

        // A percussion row has no transposition to edit, so this click must open no editor. The
        // single OK after it then closes the dialog, which gives the IDOK checked below.
        ClickTemplatesCell(pDialog, 2, kTemplatesTransposeColumn);
        bTransposeOfPercussion = pDialog->findChild<QComboBox*>("hiddenCmb7")->isVisible();
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(bEditorOnName);
    EXPECT_EQ(strSelected, QString::fromUtf8(before.GetTemplate(0).name));
    EXPECT_TRUE(bAddOffWhileEditing);
    EXPECT_TRUE(bOpenAfterCommit);
    EXPECT_TRUE(bOpenAfterEscape);
    EXPECT_FALSE(bTransposeOfPercussion);
    EXPECT_STREQ(dialog.m_templates.GetTemplate(0).name, "Blockflöte");
    // "changed" was typed into this field and dropped with Escape, so the old abbreviation must
    // still be there.
    EXPECT_STREQ(dialog.m_templates.GetTemplate(0).abbreviation, before.GetTemplate(0).abbreviation);
    EXPECT_EQ(dialog.m_templates.GetTemplate(1).transposition, -2);
    EXPECT_EQ(dialog.m_templates.GetTemplate(1).program, 40);
    EXPECT_FALSE(QFile::exists(DefaultsFile())) << "the box was not ticked";
}

TEST_F(InstrumentTemplatesDialogTest, APercussionRowIsRedWithItsDrumNameAndOpensTheDrumList)
{
    CInstrumentTemplatesDialog dialog;
    InstrumentTemplate& drums = dialog.m_templates.GetTemplate(3);
    // The flag and number are set before the dialog opens, so the row is a percussion row from the
    // first painting.
    drums.percussion = 1;
    drums.program = 38;
    int nRedInDrums = 0;
    int nRedInOther = 0;
    QString strDrumEditor;
    Run(dialog, [&](QWidget* pDialog) {
        // The fixed size and the processed events settle the layout before the picture is taken
        // and the pixels are counted.
        pDialog->resize(700, 412);
        QCoreApplication::processEvents();
        KeepWindowShot(pDialog, "InstrumentTemplatesDlg");
        // Both rows are counted before the click, which opens an editor over the list.
        nRedInDrums = TemplatesRedPixelsOfRow(pDialog, 3);
        nRedInOther = TemplatesRedPixelsOfRow(pDialog, 4);
        ClickTemplatesCell(pDialog, 3, kTemplatesInstrumentColumn);
        auto* pDrumList = pDialog->findChild<QComboBox*>("hiddenCmb9");
        // If the drum list did not open, the text stays empty and the check below fails, instead
        // of passing on the text of a hidden box.
        strDrumEditor = pDrumList->isVisible() ? pDrumList->currentText() : QString();
        PressTemplatesButton(pDialog, QDialogButtonBox::Cancel);
        PressTemplatesButton(pDialog, QDialogButtonBox::Cancel);
    });
    // A lower limit and not an exact count, since the number of red pixels depends on the font and
    // its smoothing. The ordinary row next to it must have none at all.
    EXPECT_GT(nRedInDrums, 20);
    EXPECT_EQ(nRedInOther, 0);
    // The 7 is the same drum bank kind that the bank test below expects in place of a damaged one.
    EXPECT_EQ(strDrumEditor, QString::fromUtf8(GetDrumName(38, 7).GetString()));
}

TEST_F(InstrumentTemplatesDialogTest, AddAppendsPianoUntilTheSetIsFull)
{
    CInstrumentTemplatesDialog dialog;
    // The set is filled to one short of the limit, so a single Add reaches it.
    while (dialog.m_templates.GetCount() < INSTRUMENT_TEMPLATE_MAX - 1)
        dialog.m_templates.AddTemplate();
    QString strSelected;
    bool bAddAfter = true;
    Run(dialog, [&](QWidget* pDialog) {
        auto* pAdd = pDialog->findChild<QPushButton*>("btnAdd");
        pAdd->click();
        // Add opens the name editor on the new row at once with its text selected, so typing would
        // replace "Piano".
        strSelected = TemplatesTextEditor(pDialog)->selectedText();
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        // Read after OK has ended the edit: during an edit Add is off in any case, and the check
        // would say nothing about the full set.
        bAddAfter = pAdd->isEnabled();
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    // An ASSERT, because the index of the last template used below exists only when the set is
    // full.
    ASSERT_EQ(dialog.m_templates.GetCount(), INSTRUMENT_TEMPLATE_MAX);
    const InstrumentTemplate& added = dialog.m_templates.GetTemplate(INSTRUMENT_TEMPLATE_MAX - 1);
    EXPECT_EQ(strSelected, QString("Piano"));
    EXPECT_STREQ(added.name, "Piano");
    EXPECT_STREQ(added.abbreviation, "Pia");
    EXPECT_EQ(added.colour, 0);
    EXPECT_FALSE(bAddAfter);
}

TEST_F(InstrumentTemplatesDialogTest, TheFutureFilesBoxAndTheDefaultButtonsUseInstempDef)
{
    // Reset Default writes the built-in set; OK with the box writes the edited one.
    CInstrumentTemplatesDialog dialog;
    // This name is changed before the dialog runs, so its absence at the end shows that Reset
    // Default also replaced the set in memory and not just the file.
    dialog.m_templates.GetTemplate(0).SetName("Edited");
    QByteArray written;
    Run(dialog, [&](QWidget* pDialog) {
        pDialog->findChild<QPushButton*>("btnResetDefault")->click();
        // The file is read while the dialog is still open, which shows that Reset Default writes
        // at once and does not wait for OK. If it cannot be opened, the bytes stay empty and the
        // comparison below fails.
        QFile file(DefaultsFile());
        if (file.open(QIODevice::ReadOnly))
            written = file.readAll();
        ClickTemplatesCell(pDialog, 1, kTemplatesNameColumn);
        TemplatesTextEditor(pDialog)->setText("Saved");
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        // The first OK only committed the cell; the box is ticked before the second, which closes
        // the dialog and writes the set.
        pDialog->findChild<QCheckBox*>("checkBoxApplySettings")->setChecked(true);
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    CInstrumentTemplateSet defaults;
    // By now the user's file contains "Saved". The comparison with the bytes read earlier holds
    // only if this call gives the built-in set and not the user's.
    LoadDefaultInstrumentTemplates(&defaults);
    EXPECT_EQ(written, QByteArray::fromStdString(defaults.ToText()));
    EXPECT_STRNE(dialog.m_templates.GetTemplate(0).name, "Edited");
    EXPECT_STREQ(dialog.m_templates.GetTemplate(1).name, "Saved");
    QFile file(DefaultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromStdString(dialog.m_templates.ToText()));
    // Closed here so that the file is not still open when the next dialog loads it.
    file.close();

    // Default loads the user's file.
    CInstrumentTemplatesDialog again;
    // Another name is put in first, so that "Saved" can come only from the file when Default is
    // pressed.
    again.m_templates.GetTemplate(1).SetName("Other");
    Run(again, [&](QWidget* pDialog) {
        pDialog->findChild<QPushButton*>("btnDefault")->click();
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_STREQ(again.m_templates.GetTemplate(1).name, "Saved");
}

TEST_F(InstrumentTemplatesDialogTest, BankKindsAreKeptAndDamagedOnesAreNotUsed)
{
    // The first pair is kept as it is. In the second, 20 and 3 become 0 and 7, and in the third,
    // -4 and 99 become the same pair, so these are the values the dialog falls back to.
    const struct {
        int nMelodic, nDrums, nMelodicAfter, nDrumsAfter;
    } cases[] = {{1, 8, 1, 8}, {20, 3, 0, 7}, {-4, 99, 0, 7}};
    for (const auto& item : cases) {
        CInstrumentTemplatesDialog dialog;
        dialog.m_templates.SetMelodicBank(item.nMelodic);
        dialog.m_templates.SetDrumBank(item.nDrums);
        QString strInstrument;
        Run(dialog, [&](QWidget* pDialog) {
            ClickTemplatesCell(pDialog, 0, kTemplatesInstrumentColumn);
            // The list's first entry is read whatever is selected, so it can be compared with the
            // name of instrument 0 in the expected bank.
            strInstrument = pDialog->findChild<QComboBox*>("hiddenCmb2")->itemText(0);
            PressTemplatesButton(pDialog, QDialogButtonBox::Cancel);
            // Cancel drops the cell edit and OK then closes the dialog, so the banks checked below
            // are those left after an accepted dialog.
            PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(dialog.m_templates.GetMelodicBank(), item.nMelodicAfter) << item.nMelodic;
        EXPECT_EQ(dialog.m_templates.GetDrumBank(), item.nDrumsAfter) << item.nDrums;
        EXPECT_EQ(strInstrument, QString::fromUtf8(GetInstrumentName(0, item.nMelodicAfter).GetString()));
        // The check above takes both names from the program's own tables; this one compares with a
        // fixed text, so a wrong table would show.
        if (item.nMelodic == 1) {
            EXPECT_EQ(strInstrument, QString("Acou Piano 1"));
        }
    }
}

TEST_F(InstrumentTemplatesDialogTest, ANameOfTwoByteLettersIsCutToItsFieldWithoutSplittingALetter)
{
    CInstrumentTemplatesDialog dialog;
    Run(dialog, [&](QWidget* pDialog) {
        ClickTemplatesCell(pDialog, 0, kTemplatesNameColumn);
        TemplatesTextEditor(pDialog)->setText(QString(25, QChar(0x00F6))); // 25 letters, 50 bytes
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        ClickTemplatesCell(pDialog, 0, kTemplatesAbbrColumn);
        TemplatesTextEditor(pDialog)->setText(QString(11, QChar(0x00E4)));
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        // The two presses before this one each committed a cell, and this third one closes the
        // dialog.
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    const InstrumentTemplate& item = dialog.m_templates.GetTemplate(0);
    // Each letter takes two bytes in UTF-8. Of 25 letters 12 remain, 24 bytes, and of the 11 in
    // the abbreviation 5 remain, 10 bytes. A cut in the middle of a letter would leave a stray
    // byte and make the decoded text differ.
    EXPECT_EQ(QString::fromUtf8(item.name), QString(12, QChar(0x00F6)));
    EXPECT_EQ(QString::fromUtf8(item.abbreviation), QString(5, QChar(0x00E4)));
}

TEST_F(InstrumentTemplatesDialogTest, TheFormSpeaksGerman)
{
    QTranslator translator;
    // The translation file must lie in the folder beside the test program. If it does not load,
    // the test ends before the translator is installed.
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        // The dialog is made after the translator is installed, so its texts are looked up in
        // German, and the block destroys it before the translator is removed. The checks inside
        // are EXPECTs, so a failure still reaches the removal and later tests run in the usual
        // language.
        CInstrumentTemplatesDialog dialog;
        QString strTitle;
        QString strApply;
        Run(dialog, [&](QWidget* pDialog) {
            strTitle = pDialog->windowTitle();
            strApply = pDialog->findChild<QCheckBox*>("checkBoxApplySettings")->text();
            KeepWindowShot(pDialog, "InstrumentTemplatesDlg_de");
            PressTemplatesButton(pDialog, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(strTitle, QString("Instrumentvorlagen"));
        EXPECT_EQ(strApply, QString("Diese Einstellungen für alle künftigen Dateien übernehmen"));
    }
    QCoreApplication::removeTranslator(&translator);
}

// The Instrument Templates command of a score window.
class InstrumentTemplatesCommandTest : public qv::testing::EditedScoreWindowTest {
protected:
    std::unique_ptr<CTheme> m_pTheme = CreateApplicationTheme(false);
};

TEST_F(InstrumentTemplatesCommandTest, OkChangesTheScoresTemplatesInOneStepThatUndoTakesBack)
{
    Open(qv::testing::RozFixture("score-notation"));
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_INSTRUMENT_TEMPLATES);
    ASSERT_NE(pAction, nullptr);
    // The whole score is kept as bytes, so the comparisons below notice a change anywhere in what
    // is saved and not just in the templates.
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(m_pScore);
    const int nSteps = Steps();

    // The new name is committed to the dialog's set before Cancel, which shows that a committed
    // cell does not reach the score until the dialog itself is accepted.
    WhenDialogShows("CInstrumentTemplatesDlg", [](QWidget* pDialog) {
        ClickTemplatesCell(pDialog, 0, kTemplatesNameColumn);
        TemplatesTextEditor(pDialog)->setText("Cancelled");
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        PressTemplatesButton(pDialog, QDialogButtonBox::Cancel);
    });
    pAction->trigger();
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(Steps(), nSteps) << "Cancel";
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);

    WhenDialogShows("CInstrumentTemplatesDlg", [](QWidget* pDialog) {
        ClickTemplatesCell(pDialog, 0, kTemplatesNameColumn);
        TemplatesTextEditor(pDialog)->setText("Violine");
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    pAction->trigger();
    qv::testing::ProcessPendingEvents();
    // An ASSERT, because the Undo below must take back this step; without it, Undo would act on
    // something else.
    ASSERT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_SCORE_VOICES);
    EXPECT_STREQ(m_pScore->GetInstrumentTemplates().GetTemplate(0).name, "Violine");
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(m_pScore), before);
}

TEST_F(InstrumentTemplatesCommandTest, TheSystemManagersButtonOpensTheDialogOnTheSameScore)
{
    Open(qv::testing::RozFixture("score-notation"));
    const int nSteps = Steps();
    CEMFSystemDlg manager;
    // The context is set before Create, so the window has its score from the start, and it is the
    // one whose steps are counted here.
    manager.m_pContext = m_pContext;
    ASSERT_TRUE(manager.Create(CEMFSystemDlg::IDD));
    manager.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
    // Registered before the click, because the click opens the modal dialog and returns only when
    // that has closed. The new step can therefore be checked straight after it.
    WhenDialogShows("CInstrumentTemplatesDlg", [](QWidget* pDialog) {
        ClickTemplatesCell(pDialog, 0, kTemplatesNameColumn);
        TemplatesTextEditor(pDialog)->setText("Laute");
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
        PressTemplatesButton(pDialog, QDialogButtonBox::Ok);
    });
    manager.GetSafeHwnd()->findChild<QPushButton*>("btnInstrumentTemplates")->click();
    ASSERT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_SCORE_VOICES);
    EXPECT_STREQ(m_pScore->GetInstrumentTemplates().GetTemplate(0).name, "Laute");
}

} // namespace
} // namespace qv
