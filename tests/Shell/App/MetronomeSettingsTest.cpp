// Metronome Settings from the score document's command: the stored values
// it opens with, the check boxes that exclude each other, the lead-in that
// ends synchro start, key names that follow the channel, and OK storing
// what Cancel does not.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"

#include "Score/ApplicationProperty.h"
#include "Score/InstrumentNames.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>

using namespace qv;

namespace {

// Runs the command with the dialog handed to the step as it opens.
void RunMetronomeSettings(const std::function<void(QDialog*)>& step)
{
    bool bRan = false;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        bRan = true;
        step(pDialog);
        if (QApplication::activeModalWidget() == pDialog)
            pDialog->close();
    });
    CQuavermill4Doc document;
    document.OnMetronomeSettings();
    EXPECT_TRUE(bRan);
}

template <typename T>
T* MetronomeChild(QDialog* pDialog, const char* pszName)
{
    T* pChild = pDialog->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

void Press(QDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    MetronomeChild<QDialogButtonBox>(pDialog, "buttonBox")->button(button)->click();
}

// The key a pitch list shows.
int ShownKey(QDialog* pDialog, const char* pszList)
{
    return MetronomeChild<QComboBox>(pDialog, pszList)->currentData().toInt();
}

} // namespace

TEST(MetronomeSettings, OpensWithTheStoredValuesAndOkStoresWhatCancelDoesNot)
{
    // The defaults of a first run.
    RunMetronomeSettings([](QDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), QString("Metronome Settings"));
        for (const char* pszBox : {"checkBoxMetronome", "checkBoxPrimaryBeat", "checkBoxSecondaryBeat"})
            EXPECT_TRUE(MetronomeChild<QCheckBox>(pDialog, pszBox)->isChecked()) << pszBox;
        for (const char* pszBox : {"checkBoxSynchro", "checkBoxStep"})
            EXPECT_FALSE(MetronomeChild<QCheckBox>(pDialog, pszBox)->isChecked()) << pszBox;
        EXPECT_EQ(ShownKey(pDialog, "comboBoxPrimaryPitch"), 42);
        EXPECT_EQ(ShownKey(pDialog, "comboBoxSecondaryPitch"), 42);
        EXPECT_EQ(MetronomeChild<QComboBox>(pDialog, "comboBoxPrimaryPitch")->count(), 128);
        EXPECT_EQ(MetronomeChild<QSpinBox>(pDialog, "spinBoxPrimaryVolume")->value(), 120);
        EXPECT_EQ(MetronomeChild<QSpinBox>(pDialog, "spinBoxSecondaryVolume")->value(), 90);
        EXPECT_EQ(MetronomeChild<QComboBox>(pDialog, "comboBoxMIDIChannel")->currentText(), QString("10"));
        EXPECT_EQ(MetronomeChild<QSpinBox>(pDialog, "spinBoxLeadInMeas")->value(), 2);
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        EXPECT_TRUE(pDialog->grab().save(strFolder + "/MidiMetronomeDialog.png"));
        Press(pDialog, QDialogButtonBox::Cancel);
    });

    RunMetronomeSettings([](QDialog* pDialog) {
        auto* pMetronome = MetronomeChild<QCheckBox>(pDialog, "checkBoxMetronome");
        auto* pStep = MetronomeChild<QCheckBox>(pDialog, "checkBoxStep");
        auto* pSynchro = MetronomeChild<QCheckBox>(pDialog, "checkBoxSynchro");
        auto* pLeadIn = MetronomeChild<QSpinBox>(pDialog, "spinBoxLeadInMeas");
        // Step and metronome are never both on.
        pStep->click();
        EXPECT_TRUE(pStep->isChecked());
        EXPECT_FALSE(pMetronome->isChecked());
        pMetronome->click();
        EXPECT_TRUE(pMetronome->isChecked());
        EXPECT_FALSE(pStep->isChecked());
        // A lead-in of measures ends synchro start; none leaves it.
        pSynchro->click();
        pLeadIn->setValue(0);
        EXPECT_TRUE(pSynchro->isChecked());
        pLeadIn->setValue(3);
        EXPECT_FALSE(pSynchro->isChecked());
        // Channel 1 plays no drum kit: the keys get note names and keep
        // their choice.
        auto* pPrimary = MetronomeChild<QComboBox>(pDialog, "comboBoxPrimaryPitch");
        MetronomeChild<QComboBox>(pDialog, "comboBoxMIDIChannel")->setCurrentIndex(0);
        EXPECT_EQ(ShownKey(pDialog, "comboBoxPrimaryPitch"), 42);
        EXPECT_EQ(pPrimary->currentText(), QString("F#-3"));
        pPrimary->setCurrentIndex(127 - 60);
        MetronomeChild<QSpinBox>(pDialog, "spinBoxPrimaryVolume")->setValue(100);
        Press(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(ApplicationIntProperty(PROP_METRONOME_PRIMARY_PITCH, -1), 60);
    EXPECT_EQ(ApplicationIntProperty(PROP_METRONOME_PRIMARY_VOLUME, -1), 100);
    EXPECT_EQ(ApplicationIntProperty(PROP_METRONOME_CHANNEL, -1), 0);
    EXPECT_EQ(ApplicationIntProperty(PROP_METRONOME_LEAD_IN, -1), 3);
    EXPECT_FALSE(ApplicationBoolProperty(PROP_METRONOME_SYNCHRO_START, true));
    EXPECT_TRUE(ApplicationBoolProperty(PROP_METRONOME_ON, false));

    // Cancel keeps what was stored; the dialog shows it.
    RunMetronomeSettings([](QDialog* pDialog) {
        EXPECT_EQ(ShownKey(pDialog, "comboBoxPrimaryPitch"), 60);
        EXPECT_EQ(MetronomeChild<QComboBox>(pDialog, "comboBoxPrimaryPitch")->currentText(), QString("C-5"));
        EXPECT_EQ(MetronomeChild<QComboBox>(pDialog, "comboBoxMIDIChannel")->currentText(), QString("1"));
        MetronomeChild<QSpinBox>(pDialog, "spinBoxPrimaryVolume")->setValue(7);
        MetronomeChild<QCheckBox>(pDialog, "checkBoxSynchro")->click();
        Press(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(ApplicationIntProperty(PROP_METRONOME_PRIMARY_VOLUME, -1), 100);
    EXPECT_FALSE(ApplicationBoolProperty(PROP_METRONOME_SYNCHRO_START, true));

    // With synchro start stored the lead-in shows none; channel 10 names
    // the drum keys.
    SetApplicationBoolProperty(1440, true);
    SetApplicationIntProperty(1439, 9);
    RunMetronomeSettings([](QDialog* pDialog) {
        EXPECT_EQ(MetronomeChild<QSpinBox>(pDialog, "spinBoxLeadInMeas")->value(), 0);
        EXPECT_TRUE(MetronomeChild<QCheckBox>(pDialog, "checkBoxSynchro")->isChecked());
        EXPECT_EQ(MetronomeChild<QComboBox>(pDialog, "comboBoxSecondaryPitch")->currentText(),
                  QString::fromUtf8(GetDrumName(42, BANK_GENERAL_MIDI_DRUMS).GetString()));
        Press(pDialog, QDialogButtonBox::Cancel);
    });

    // The first run's values again, for the tests after this one.
    SetApplicationBoolProperty(1440, false);
    for (const auto& [nProperty, nValue] : {std::pair{1434, 42}, std::pair{1436, 120}, std::pair{1441, 2}})
        SetApplicationIntProperty(nProperty, nValue);
}
