// The settings pages of the Properties dialog as the user sees them: the
// defaults they show, what a choice stores in the settings file, colours
// chosen or cancelled, the hairpin pairs, a document's preferences kept in
// its score file, and a screenshot of every page.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/ApplicationProperties.h"
#include "PreferencesDialogTestSupport.h"

#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"

#include "Mac/MacMFC/Qt/QtUtilities.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

using namespace qv;
using namespace qv::testing;

namespace {

// Shows the page of the title in the open dialog.
void ShowPreferencesPage(CDialogPropertiesManager& dialog, const QString& strTitle)
{
    auto* pList = PreferencesChild<QListWidget>(dialog, "listWidget");
    const QList<QListWidgetItem*> found = pList->findItems(strTitle, Qt::MatchExactly);
    // Exactly one match is required, so a missing title and a duplicate both fail. The ASSERT
    // returns from this helper and not from the caller, which goes on with the page it had.
    ASSERT_EQ(found.size(), 1) << strTitle.toStdString();
    pList->setCurrentItem(found.front());
}

QString ComboText(CDialogPropertiesManager& dialog, const char* pszName)
{
    auto* pCombo = PreferencesChild<QComboBox>(dialog, pszName);
    // A missing combo has already been reported by PreferencesChild; the empty text lets the
    // remaining checks run.
    return pCombo != nullptr ? pCombo->currentText() : QString();
}

// The colour a swatch shows, as a COLORREF.
COLORREF SwatchColour(CDialogPropertiesManager& dialog, const char* pszName)
{
    auto* pSwatch = PreferencesChild<QFrame>(dialog, pszName);
    // A COLORREF holds red in the lowest byte and leaves the top byte 0, so the fallback with all
    // bits set cannot equal a real colour.
    return pSwatch != nullptr ? ToCOLORREF(pSwatch->palette().color(QPalette::Window)) : COLORREF(0xFFFFFFFF);
}

// What the settings file holds under the property's entry.
QVariant StoredSetting(PropertyId nId)
{
    QString strFile;
    {
        // Pending values are written out and the file's name is taken from the default settings.
        // The block ends that object before the file is opened again, so the answer comes from the
        // file.
        QSettings settings;
        settings.sync();
        strFile = settings.fileName();
    }
    // Read back explicitly as INI, so the helper relies on the settings being kept in that format.
    QSettings file(strFile, QSettings::IniFormat);
    // The entry's name is the id in lower-case hex without leading zeros: 8245 is read from
    // Settings/2035.
    return file.value(QString("Settings/%1").arg(nId, 0, 16));
}

// Answers the next colour dialog: accepts it with the colour, or cancels it
// when the colour is invalid.
void AnswerColourDialog(QColor colour)
{
    // On the heap because this function returns before the colour dialog opens. The timer deletes
    // itself once it has answered.
    auto* pTimer = new QTimer;
    pTimer->setInterval(5);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, colour] {
        // While the Properties dialog is the active modal widget the cast gives null, and the
        // timer tries again 5 ms later.
        auto* pDialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        // Stopped before the dialog is answered, so that one call answers one dialog.
        pTimer->stop();
        pTimer->deleteLater();
        if (colour.isValid()) {
            pDialog->setCurrentColor(colour);
            pDialog->accept();
        } else {
            pDialog->reject();
        }
    });
    pTimer->start();
}

} // namespace

// Restore Defaults shows the declared defaults on every page of the program's
// preferences; Cancel keeps the values.
TEST(PreferencesPageValues, RestoreDefaultsShowsTheDeclaredDefaults)
{
    WhilePreferencesOpen([](CDialogPropertiesManager& dialog) {
        // Fills the widgets and commits nothing. The checks that follow need no page change,
        // because widgets are found by object name below the dialog's window, whichever page is
        // showing.
        dialog.OnDefaults();
        const struct {
            const char* pszCombo;
            const char* pszText;
        } combos[] = {
            {"comboBoxChanneling", "Joint Stereo"},
            {"comboBoxBitrate", "224 kbit/s (High quality)"},
            {"comboBoxQuality", "Good quality, fast"},
            {"cbShow", "None"},
            {"cbHorizontalPos", "Middle"},
            {"cbVerticalPos", "Bottom"},
            {"cbOnBtnSelected", "ask for applying changes"},
            {"cbWriteMidi", "with articulations (for playback)"},
            {"cbPageType", "Letter (8.5 x 11 in.)"},
            {"cbPageOrientation", "Portrait"},
            {"cbBallFrequency", "Quarter"},
            {"cbTextSize", "Medium"},
            // the locale's measurement system (the tests' C locale: metric)
            {"cbPageUnits", DefaultDisplayUnit(QLocale::system()) == 1 ? "cm" : "inches"},
            // The instrument grid, row by row.
            {"cb1part1staff", "Nylon Guitar"},
            {"cb2part1staff", "PianoR"},
            {"cb2part2staff", "PianoL"},
            {"cb3part1staff", "Oboe"},
            {"cb3part2staff", "PianoR"},
            {"cb3part3staff", "PianoL"},
            {"cb4part1staff", "Womens Voices"},
            {"cb4part2staff", "Mens Voices"},
            {"cb4part3staff", "PianoR"},
            {"cb4part4staff", "PianoL"},
        };
        for (const auto& combo : combos)
            EXPECT_EQ(ComboText(dialog, combo.pszCombo), combo.pszText) << combo.pszCombo;
        // Pins the length of the instrument list, which the texts above say nothing about.
        EXPECT_EQ(PreferencesChild<QComboBox>(dialog, "cb4part4staff")->count(), 69);
        EXPECT_DOUBLE_EQ(PreferencesChild<QDoubleSpinBox>(dialog, "spinBoxGain")->value(), 0.4);
        EXPECT_EQ(PreferencesChild<QSpinBox>(dialog, "spinBoxBeginningPageNum")->value(), 1);
        // The calibration line's 4.3 inches in the page units shown.
        EXPECT_EQ(PreferencesChild<QLineEdit>(dialog, "lineEditLength")->text(),
                  DefaultDisplayUnit(QLocale::system()) == 1 ? "10.92" : "4.30");

        for (const char* pszOn : {"chBoxShowWarning", "chBoxShowPasteOptions", "chBoxShowNotification",
                                  "chBoxNotifyOnChangingStaff", "chBoxAskAboutMidiFormat",
                                  "chBoxWarnWhileMovingVoice", "chBoxCenterMusic"})
            EXPECT_TRUE(PreferencesChild<QCheckBox>(dialog, pszOn)->isChecked()) << pszOn;
        for (const char* pszOff : {"chBoxShowDashes", "chBoxPrintColors"})
            EXPECT_FALSE(PreferencesChild<QCheckBox>(dialog, pszOff)->isChecked()) << pszOff;
        EXPECT_TRUE(PreferencesChild<QRadioButton>(dialog, "radioBtnScrollLyrics")->isChecked());
        EXPECT_TRUE(PreferencesChild<QRadioButton>(dialog, "radioBtnEveryMins")->isChecked());

        // The colours are COLORREFs with red in the lowest byte, so 0x0000FF is pure red and
        // 0x8000FF has red 255, green 0 and blue 128.
        const struct {
            const char* pszSwatch;
            COLORREF nColour;
        } swatches[] = {
            {"colorBackgroundLight", 0xFFFFFF}, {"colorCurrentLyricsLight", 0x8000FF},
            {"colorLyricTextLight", 0x800040},  {"colorChannel1", 0x000000},
            {"colorChannel2", 0x0000FF},        {"colorChannel16", 0xC0C0C0},
            {"colorError", 0xCCFFFF},           {"colorImageBackground", 0xC0FFFF},
            {"colorSlurs", 0xA44142},           {"colorHighlightedEvent", 0x0AD500},
        };
        for (const auto& swatch : swatches)
            EXPECT_EQ(SwatchColour(dialog, swatch.pszSwatch), swatch.nColour) << swatch.pszSwatch;

        // Thirteen dynamics marks and the four hairpin values show.
        const struct {
            const char* pszSpin;
            int nValue;
        } dynamics[] = {{"spinBoxPPPP", 30}, {"spinBoxPPP", 40}, {"spinBoxPP", 50}, {"spinBoxP", 60},
                        {"spinBoxMP", 70},   {"spinBoxFP", 75},  {"spinBoxMF", 80}, {"spinBoxF", 90},
                        {"spinBoxFF", 100},  {"spinBoxFFF", 110}, {"spinBoxFFFF", 120}, {"spinBoxSFP", 110},
                        {"spinBoxSFZ", 110}, {"spinBoxCrescendoStart", 70}, {"spinBoxCrescendoEnd", 130},
                        {"spinBoxDecrescendoStart", 130}, {"spinBoxDecrescendoEnd", 70}};
        for (const auto& spin : dynamics)
            EXPECT_EQ(PreferencesChild<QSpinBox>(dialog, spin.pszSpin)->value(), spin.nValue) << spin.pszSpin;
        // isHidden tells whether a widget was itself hidden. isVisible would not do here, since it
        // is also false for ordinary widgets on pages that are not showing.
        for (const char* pszHidden : {"spinBoxHidden", "spinBoxCresc", "spinBoxDecresc", "labelHidden"})
            EXPECT_TRUE(PreferencesChild<QWidget>(dialog, pszHidden)->isHidden()) << pszHidden;
        for (const char* pszHidden : {"labelLightMode", "labelDarkMode", "btnBackgroundDark", "colorLyricTextDark"})
            EXPECT_TRUE(PreferencesChild<QWidget>(dialog, pszHidden)->isHidden()) << pszHidden;
        dialog.OnCancel();
    });
    // No value guard is needed in this test, as the dialog is left with Cancel and nothing is
    // committed.
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1);
}

// A choice on a page stores the index of the entry (not its string id) in
// the settings file on OK. One opening of the dialog takes every choice: each
// opening builds all fifteen pages.
TEST(PreferencesPageValues, AChoiceIsStoredInTheSettingsFileOnOk)
{
    // One row for each choice: the widget, what to do with it, the property it belongs to and the
    // number expected in the settings. A row added here is also guarded, preset and checked by the
    // loops below.
    const struct {
        const char* pszWidget;
        int nIndex; // combo entry, or -1 to click the radio button
        PropertyId nId;
        int nStored;
    } cases[] = {
        {"radioBtnScrollBall", -1, 1449, 1},
        {"comboBoxBitrate", 2, 8369, 2},
        {"comboBoxChanneling", 0, 8368, 0},
        {"cbBallFrequency", 2, 1451, 2},
        {"cbTextSize", 4, 1452, 4},
        {"cbHorizontalPos", 2, 8245, 2},
        {"cbOnBtnSelected", 2, 769, 2},
        {"cbPageType", 1, 50, 1},
        {"cb4part4staff", 0, 1881, 0},
    };
    std::vector<PropertyId> ids;
    for (const auto& entry : cases)
        ids.push_back(entry.nId);
    PreferencesValueGuard guard(ids);
    // Presets each property to something other than the expected result, so that a choice which is
    // never stored fails. The channeling row expects 0 and starts at 1; the bitrate row expects 2
    // and starts at 0.
    for (const auto& entry : cases)
        TheApp().SetLocalInt(entry.nId, entry.nStored == 0 ? 1 : 0);
    WhilePreferencesOpen([&cases](CDialogPropertiesManager& dialog) {
        for (const auto& entry : cases) {
            // Radio buttons are clicked as a user would do it, while combos get their index
            // directly.
            if (entry.nIndex < 0)
                PreferencesChild<QRadioButton>(dialog, entry.pszWidget)->click();
            else
                PreferencesChild<QComboBox>(dialog, entry.pszWidget)->setCurrentIndex(entry.nIndex);
        }
        dialog.OnOK();
    });
    EXPECT_EQ(RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1), IDOK);
    for (const auto& entry : cases) {
        // Names the row in the failure message, as the two checks below would otherwise look alike
        // for all rows.
        SCOPED_TRACE(entry.pszWidget);
        EXPECT_EQ(TheApp().GetLocalInt(entry.nId), entry.nStored);
        // Checked in the file as well as in memory, because a value could be committed to the set
        // without being saved.
        EXPECT_EQ(StoredSetting(entry.nId).toInt(), entry.nStored);
    }
    // "Scroll ball" is entry 5a9.
    EXPECT_EQ(QString::number(1449, 16), "5a9");
}

// A colour dialog cancelled changes nothing; a colour chosen shows at once
// and becomes the value only with OK of the Properties dialog.
TEST(PreferencesPageValues, AColourChangesOnlyWhenChosenAndCommitted)
{
    constexpr PropertyId kChannel10 = 1293;
    // Blue 0x33, green 0x66, red 0xCC: three different bytes, so a mix-up of red and blue on the
    // way would show.
    constexpr COLORREF kChosen = 0x3366CC;
    PreferencesValueGuard guard({kChannel10, 1292});
    const COLORREF nBefore = TheApp().GetLocalDword(kChannel10);
    // Channel 9 is the neighbour that has to stay as it is when channel 10 gets a new colour.
    const COLORREF nChannel9 = TheApp().GetLocalDword(1292);
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        ShowPreferencesPage(dialog, "Midi");
        // An invalid colour makes the helper cancel. It must be called before the click, since the
        // click does not return until the colour dialog has closed.
        AnswerColourDialog(QColor());
        PreferencesChild<QPushButton>(dialog, "btnChannel10")->click();
        EXPECT_EQ(SwatchColour(dialog, "colorChannel10"), nBefore);

        // The first timer is used up after one dialog, so each click needs its own call.
        AnswerColourDialog(FromCOLORREF(kChosen));
        PreferencesChild<QPushButton>(dialog, "btnChannel10")->click();
        EXPECT_EQ(SwatchColour(dialog, "colorChannel10"), kChosen);
        EXPECT_EQ(SwatchColour(dialog, "colorChannel9"), nChannel9);
        EXPECT_EQ(TheApp().GetLocalDword(kChannel10), nBefore) << "not before OK";
        dialog.OnCancel();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1);
    EXPECT_EQ(TheApp().GetLocalDword(kChannel10), nBefore) << "Cancel keeps the colour";

    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        // A new dialog starts from the property again; the colour picked in the cancelled one is
        // gone.
        EXPECT_EQ(SwatchColour(dialog, "colorChannel10"), nBefore);
        AnswerColourDialog(FromCOLORREF(kChosen));
        PreferencesChild<QPushButton>(dialog, "btnChannel10")->click();
        dialog.OnOK();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1);
    EXPECT_EQ(TheApp().GetLocalDword(kChannel10), kChosen);
    // 0x3366CC has nothing in its top byte, so the number in the file equals the COLORREF with no
    // alpha added.
    EXPECT_EQ(StoredSetting(kChannel10).toUInt(), kChosen) << "opaque: the top byte is 0";
}

// The hairpin pairs keep their order while they are edited: a crescendo
// never starts above its end, a decrescendo never ends above its start.
TEST(PreferencesPageValues, TheHairpinPairsKeepTheirOrder)
{
    PreferencesValueGuard guard({1023, 1024, 1028, 1029});
    WhilePreferencesOpen([](CDialogPropertiesManager& dialog) {
        // Gives known starting pairs whatever the settings hold: crescendo 70 to 130, decrescendo
        // 130 to 70.
        dialog.OnDefaults();
        auto* pCrescStart = PreferencesChild<QSpinBox>(dialog, "spinBoxCrescendoStart");
        auto* pCrescEnd = PreferencesChild<QSpinBox>(dialog, "spinBoxCrescendoEnd");
        auto* pDecrescStart = PreferencesChild<QSpinBox>(dialog, "spinBoxDecrescendoStart");
        auto* pDecrescEnd = PreferencesChild<QSpinBox>(dialog, "spinBoxDecrescendoEnd");
        // 150 is above the crescendo's end of 130, so the end is raised to 150. The value being
        // edited wins and its partner gives way.
        pCrescStart->setValue(150);
        EXPECT_EQ(pCrescEnd->value(), 150);
        // The same rule from the other side: an end of 60 is below the start of 150 and pulls the
        // start down.
        pCrescEnd->setValue(60);
        EXPECT_EQ(pCrescStart->value(), 60);
        // For the decrescendo the order is reversed: an end of 140 is above the start of 130 and
        // lifts the start.
        pDecrescEnd->setValue(140);
        EXPECT_EQ(pDecrescStart->value(), 140);
        // A start of 20 is below the end of 140, so the end drops to 20.
        pDecrescStart->setValue(20);
        EXPECT_EQ(pDecrescEnd->value(), 20);
        EXPECT_EQ(pCrescStart->maximum(), 200);
        EXPECT_EQ(pCrescStart->minimum(), 10);
        dialog.OnOK();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, 54008);
    // Both values of a pair end up equal, which the rule allows: a start may meet its end but not
    // pass it.
    EXPECT_EQ(TheApp().GetLocalInt(PROP_CRESCENDO_BEGIN_PERCENT), 60);
    EXPECT_EQ(TheApp().GetLocalInt(PROP_CRESCENDO_END_PERCENT), 60);
    EXPECT_EQ(TheApp().GetLocalInt(PROP_DECRESCENDO_BEGIN_PERCENT), 20);
    EXPECT_EQ(TheApp().GetLocalInt(PROP_DECRESCENDO_END_PERCENT), 20);
}

// A document's preferences stay in the document (not in the settings) and
// travel with its score file. A chord font that is not installed gives the
// first family on OK.
TEST(PreferencesPageValues, ADocumentsPreferencesSurviveSavingAndReopening)
{
    const QString strPath = TestHome() + "/preferences.roz";
    // Taken before the document is edited; -1 stands for an entry that is not in the file, so a
    // newly created entry would show as well.
    const int nStoredPosition = StoredSetting(8245).isValid() ? StoredSetting(8245).toInt() : -1;
    QString strFirstFamily;
    {
        CQuavermill4Doc document;
        auto* pScore = new CScore;
        document.SetScore(pScore);
        pScore->InsertPartUndoable(document.CreateTransaction(), 0);
        // Set before the dialog opens, so that the page meets a font name it has no entry for.
        document.GetLocalSet()->FindTyped<CPropertyItem_string>(8197)->SetValue(CString("No Such Family Qv"));
        WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
            ShowPreferencesPage(dialog, "Chord symbols");
            auto* pFonts = PreferencesChild<QComboBox>(dialog, "comboBoxFontName");
            // The unknown name leaves the first family selected, and that selection is what OK
            // reads.
            EXPECT_EQ(pFonts->currentIndex(), 0);
            strFirstFamily = pFonts->itemText(0);
            PreferencesChild<QComboBox>(dialog, "comboBoxAppearance")->setCurrentIndex(3);
            PreferencesChild<QSpinBox>(dialog, "spinBoxSize")->setValue(150);
            // The same property the settings snapshot above watches, here set in the document's
            // set.
            PreferencesChild<QComboBox>(dialog, "cbHorizontalPos")->setCurrentIndex(0);
            PreferencesChild<QSpinBox>(dialog, "spinBoxBeginningPageNum")->setValue(5);
            dialog.OnOK();
        });
        // An ASSERT, because the file saved below is of no use if the values were not committed.
        ASSERT_EQ(RunPropertiesDialog(*document.GetLocalSet(), nullptr, TRUE, -1), IDOK);
        EXPECT_FALSE(strFirstFamily.isEmpty());
        // The font combo was never touched, yet OK replaced the missing font's name with the first
        // family.
        EXPECT_STREQ(document.GetLocalString(PROP_CHORD_FONT_FACE), CString(strFirstFamily));
        EXPECT_EQ(document.GetLocalInt(PROP_CHORD_NAME_SIZE), 150);
        ASSERT_TRUE(document.OnSaveDocument(strPath.toUtf8().constData()));
    }
    EXPECT_EQ(StoredSetting(8245).isValid() ? StoredSetting(8245).toInt() : -1, nStoredPosition)
        << "a document writes nothing to the settings";

    // A second document object, so the values checked below can come from the score file alone.
    CQuavermill4Doc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(strPath.toUtf8().constData()));
    EXPECT_EQ(reopened.GetLocalInt(PROP_CHORD_APPEARANCE), 3);
    EXPECT_EQ(reopened.GetLocalInt(PROP_CHORD_NAME_SIZE), 150);
    EXPECT_EQ(reopened.GetLocalInt(PROP_PAGE_NUMBER_ALIGN), 0);
    EXPECT_EQ(reopened.GetLocalInt(PROP_FIRST_PAGE_NUMBER), 5);
    EXPECT_STREQ(reopened.GetLocalString(PROP_CHORD_FONT_FACE), CString(strFirstFamily));
}

// Restore Defaults in a document takes the program's stored values of the
// pages both share and the declared defaults of the document's own; Cancel
// then leaves the document as it was.
TEST(PreferencesPageValues, RestoreDefaultsInADocumentTakesTheProgramsValues)
{
    PreferencesValueGuard guard({8245});
    // Three different values are in play for this property: the program's 1, the document's 4 and
    // the declared default, which shows as Middle.
    TheApp().SetLocalInt(PROP_PAGE_NUMBER_ALIGN, 1);
    CQuavermill4Doc document;
    document.SetLocalInt(PROP_PAGE_NUMBER_ALIGN, 4);
    // Chord symbols is a page the program's preferences do not have, so Restore Defaults finds no
    // program value for it.
    document.SetLocalInt(PROP_CHORD_APPEARANCE, 2);
    WhilePreferencesOpen([](CDialogPropertiesManager& dialog) {
        EXPECT_EQ(ComboText(dialog, "cbHorizontalPos"), "Outside");
        dialog.OnDefaults();
        // Right is the program's stored 1. Had the declared default been taken, the combo would
        // read Middle.
        EXPECT_EQ(ComboText(dialog, "cbHorizontalPos"), "Right");
        EXPECT_EQ(ComboText(dialog, "comboBoxAppearance"), "Chord name and fretboard");
        dialog.OnCancel();
    });
    RunPropertiesDialog(*document.GetLocalSet(), nullptr, TRUE, -1);
    // Restore Defaults changed the widgets and not the properties, so Cancel leaves both of the
    // document's values.
    EXPECT_EQ(document.GetLocalInt(PROP_PAGE_NUMBER_ALIGN), 4);
    EXPECT_EQ(document.GetLocalInt(PROP_CHORD_APPEARANCE), 2);
}

// A screenshot of every page, kept with the test artefacts.
TEST(PreferencesPageValues, EveryPageIsPictured)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    // Creates missing parent folders too, and succeeds when the folder is already there.
    QDir().mkpath(strFolder);
    const auto picture = [&strFolder](CDialogPropertiesManager& dialog, const QString& strTitle) {
        ShowPreferencesPage(dialog, strTitle);
        QWidget* pWindow = dialog.GetSafeHwnd();
        // Handles pending events after the page change, so that layout and painting catch up
        // before the window is grabbed.
        QCoreApplication::processEvents();
        QString strName = strTitle;
        // Keeps letters and digits for the file name: Page Type & Printing becomes
        // PreferencesPage_PageTypePrinting.png.
        strName.remove(QRegularExpression("[^A-Za-z0-9]"));
        EXPECT_TRUE(pWindow->grab().save(strFolder + "/PreferencesPage_" + strName + ".png"));
    };
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        // A fixed size keeps the pictures the same size from run to run, whatever size the dialog
        // would open with.
        dialog.GetSafeHwnd()->resize(860, 554);
        dialog.GetSafeHwnd()->show();
        // The titles come from the dialog's own list, so a page added later is pictured without a
        // change here.
        for (const QString& strTitle : PreferencesPageList(dialog))
            picture(dialog, strTitle);
        dialog.OnCancel();
    });
    RunPropertiesDialog(*TheApp().GetLocalSet(), nullptr, FALSE, -1);
    CQuavermill4Doc document;
    WhilePreferencesOpen([&](CDialogPropertiesManager& dialog) {
        dialog.GetSafeHwnd()->resize(860, 554);
        // One page is enough from the document's dialog: Chord symbols, which the program's list
        // above does not contain.
        for (const QString& strTitle : {QString("Chord symbols")})
            picture(dialog, strTitle);
        dialog.OnCancel();
    });
    RunPropertiesDialog(*document.GetLocalSet(), nullptr, TRUE, -1);
}
