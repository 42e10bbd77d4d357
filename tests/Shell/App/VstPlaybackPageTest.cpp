// Choosing the instrument plug-in in Playback Setup: on the VST row's page
// a library is added (an effect refused with the message), the VST port
// checked, OK; the VST device then plays the chosen plug-in, and choosing
// another one while it plays loads that one. A stored plug-in that does not
// load is reported. The page in English and German, screenshots kept.
#include "AppTestSupport.h"
#include "BackgroundWait.h"

#include "Ids/PropertyIds.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/Vst/VstDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "MIDI/NativeSounds/Vst/VstPlugin.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/WinApi/WaveOut.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Shell/Quavermill4.h"
#include "UI/MidiDeviceDialog.h"

#include "Mac/MacMFC/ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <cstdlib>
#include <string>

namespace qv {
namespace {

using qv::testing::TheApp;

// Counted from zero, so this is the fifth output row, the one whose page is titled "VST (Port E)".
constexpr int kVstPageRow = 4;

// Saves what the widget shows as a PNG in the artefacts folder beside the binary's own folder. A
// failed save fails the test but lets it run on.
void VstPageKeepShot(QWidget* pWindow, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    // Saving an image does not create folders, so the path has to exist first; mkpath also
    // succeeds when it is already there.
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().save(strFolder + "/" + strName + ".png")) << strName.toStdString();
}

// Builds the path of a test plug-in from the varying part of its name: "Sine" gives
// QvTestSineVst.so in the plug-in folder.
std::string PageTestPlugin(const char* pszName)
{
    return QV_TEST_PLUGIN_DIR + "/QvTest" + pszName + "Vst.so";
}

// Runs the real dialog against the application's own settings, with two ends replaced: the file
// dialog answers with m_strChosen, and the sound goes to a file the test can read. As the settings
// are shared, SetUp keeps their values and TearDown writes them back.
class VstPlaybackPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The three values must be read before the two plug-in settings are emptied below, or
        // TearDown would restore blanks.
        m_strKnown = TheApp().GetString(PROP_VST_PLUGINS_KNOWN);
        m_strInUse = TheApp().GetString(PROP_VST_PLUGINS_IN_USE);
        m_strPorts = TheApp().GetProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, "");
        TheApp().SetString(PROP_VST_PLUGINS_KNOWN, CString());
        TheApp().SetString(PROP_VST_PLUGINS_IN_USE, CString());
        m_strDump = m_folder.filePath("played.raw").toStdString();
        // The back end gets the dump's path here, so m_strDump has to be filled before this call.
        SetWaveOutBackEnd(WaveOutBackEnd::file, m_strDump);
        InstallMultimediaTimerHooks();
        // The lambda reads m_strChosen at each call, so a test can change the choice between two
        // clicks; an empty choice returns no file. It captures this fixture, so it must not stay
        // installed after the test.
        m_previousRunner = QVQtFileDialog::SetRunner([this](FileDialogRequest&) {
            return m_strChosen.isEmpty() ? QStringList() : QStringList{m_strChosen};
        });
    }
    void TearDown() override
    {
        m_pDialog.reset();
        // Every output closed, the instrument device with them.
        GetMidiChannelMap()->SetPorts(BuildPortList(), 1);
        QVQtFileDialog::SetRunner(m_previousRunner);
        SetWaveOutBackEnd(WaveOutBackEnd::automatic);
        TheApp().SetString(PROP_VST_PLUGINS_KNOWN, m_strKnown);
        TheApp().SetString(PROP_VST_PLUGINS_IN_USE, m_strInUse);
        TheApp().WriteProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, m_strPorts.GetString());
    }

    // The dialog with the VST row highlighted and only its port checked.
    QWidget* OpenOnTheVstRow()
    {
        // A second call replaces the former dialog, so widget pointers taken from that one must
        // not be used afterwards.
        m_pDialog = std::make_unique<CMidiDeviceDialog>();
        EXPECT_TRUE(m_pDialog->Create(CMidiDeviceDialog::IDD));
        QWidget* pWindow = m_pDialog->GetSafeHwnd();
        pWindow->resize(651, 473);
        pWindow->show();
        // Lets the pending show and resize events run before the rows are used.
        QCoreApplication::processEvents();
        auto* pRows = pWindow->findChild<QListWidget*>("listOutput");
        EXPECT_GT(pRows->count(), kVstPageRow);
        for (int i = 0; i < pRows->count(); ++i)
            pRows->item(i)->setCheckState(i == kVstPageRow ? Qt::Checked : Qt::Unchecked);
        // Highlighting is separate from checking: the current row selects the settings page, here
        // index 1 of the stack, while the check marks select the ports.
        pRows->setCurrentRow(kVstPageRow);
        EXPECT_EQ(pWindow->findChild<QStackedWidget*>("settingsWidget")->currentIndex(), 1);
        return pWindow;
    }
    QListView* Library() const { return m_pDialog->GetSafeHwnd()->findChild<QListView*>("listViewLibrary"); }
    // Reads the names from the view's model, in row order, so the tests compare order as well as
    // content.
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < Library()->model()->rowCount(); ++i)
            names.push_back(Library()->model()->index(i, 0).data().toString());
        return names;
    }
    // Clicks the button and answers the message box it opens; its text, or
    // empty when none opened.
    static QString ClickAndReadBox(QPushButton* pButton)
    {
        // The driver has to exist before the click, because a modal box keeps click() from
        // returning until it is answered.
        qv::testing::ModalBoxDriver box(QMessageBox::Ok);
        pButton->click();
        return box.m_strText;
    }
    QPushButton* Button(const char* pszName) const
    {
        return m_pDialog->GetSafeHwnd()->findChild<QPushButton*>(pszName);
    }
    QPushButton* BoxButton(QDialogButtonBox::StandardButton button) const
    {
        // Standard buttons are fetched by role from the button box, which works whatever their
        // caption or language.
        return m_pDialog->GetSafeHwnd()->findChild<QDialogButtonBox*>("buttonBox")->button(button);
    }
    static std::string PlayingPlugin()
    {
        // The cast gives null both when there is no device and when it is of another type. Both
        // cases, and any module count but one, return "(none)", so a comparison fails with
        // readable text.
        auto* pDevice = dynamic_cast<CVstDevice*>(GetNativeSoundsDevice(kVstDeviceIndex));
        if (pDevice == nullptr || pDevice->GetHost().GetModuleCount() != 1)
            return "(none)";
        CString strName;
        pDevice->GetHost().GetModule(0)->GetEffect().GetEffectName(strName);
        return strName.ToStdString();
    }
    // The loudest sample the device played.
    int LoudestPlayed() const
    {
        // The file is opened and read afresh on each call, since playback may still be adding to
        // it. A file that cannot be opened counts as silence.
        QFile file(QString::fromStdString(m_strDump));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = file.readAll();
        const auto* pPcm = reinterpret_cast<const int16_t*>(bytes.constData());
        int nLoudest = 0;
        // Two bytes make one sample, and an odd last byte is left out. Samples are widened to int
        // first, so -32768 counts as 32768.
        for (qsizetype i = 0; i < bytes.size() / 2; ++i)
            nLoudest = std::max(nLoudest, std::abs(int(pPcm[i])));
        return nLoudest;
    }

    // Declared first and therefore destroyed last, after the dialog; the dump file is deleted with
    // it.
    QTemporaryDir m_folder;
    std::string m_strDump;
    CString m_strKnown;
    CString m_strInUse;
    CString m_strPorts;
    FileDialogRunner m_previousRunner;
    QString m_strChosen;
    std::unique_ptr<CMidiDeviceDialog> m_pDialog;
};

TEST_F(VstPlaybackPageTest, TheInstrumentChosenOnTheVstPagePlaysAfterOk)
{
    QWidget* pWindow = OpenOnTheVstRow();
    EXPECT_EQ(pWindow->findChild<QLabel*>("labelSettings")->text(), "VST (Port E)");
    EXPECT_EQ(Listed(), QStringList());

    // An effect is refused and not listed.
    m_strChosen = QString::fromStdString(PageTestPlugin("Effect"));
    EXPECT_EQ(ClickAndReadBox(Button("btnAdd")),
              "Your selection wasn\u2019t added. Only valid VST instrument plug-ins are accepted.");
    EXPECT_EQ(Listed(), QStringList());
    m_strChosen = QString::fromStdString(PageTestPlugin("Sine"));
    EXPECT_EQ(ClickAndReadBox(Button("btnAdd")), "");
    EXPECT_EQ(Listed(), QStringList{"Quavermill Test Sine"});
    VstPageKeepShot(pWindow, "MidiDeviceDialog_Vst");

    BoxButton(QDialogButtonBox::Ok)->click();
    // Both settings store name, path and a number separated by bars; the entries differ only in
    // the number, 3 for the one in use and 2 in the library.
    EXPECT_EQ(TheApp().GetString(PROP_VST_PLUGINS_IN_USE).ToStdString(),
              "Quavermill Test Sine|" + PageTestPlugin("Sine") + "|3");
    EXPECT_EQ(TheApp().GetString(PROP_VST_PLUGINS_KNOWN).ToStdString(),
              "Quavermill Test Sine|" + PageTestPlugin("Sine") + "|2");
    ASSERT_EQ(PlayingPlugin(), "Quavermill Test Sine");
    // Equality, not a bit test: the other rows were unchecked, so no other port may be selected.
    EXPECT_EQ(GetMidiChannelMap()->GetSelectedPorts(), CMidiPortInfo(kVstDeviceIndex).GetPortBit());
    // A note through the playback's output reaches the plug-in and sounds.
    auto* pDevice = dynamic_cast<CVstDevice*>(GetNativeSoundsDevice(kVstDeviceIndex));
    ASSERT_NE(pDevice, nullptr);
    // A packed MIDI message, lowest byte first: 0x90 is note-on for the first channel, 0x45 is
    // note 69 and 0x7F is velocity 127. The port number goes into the top byte.
    MidiMessage16(0x7F4590 | DWORD(CMidiPortInfo(kVstDeviceIndex).GetPortNumber()) << 24, 0);
    QElapsedTimer clock;
    clock.start();
    // The sound arrives in the background, so the dump is polled every 10 ms up to a time limit.
    // Half scale is about 16384, which leaves 8000 well within reach.
    while (LoudestPlayed() < 8000 && clock.elapsed() < test::kBackgroundWaitMs)
        QThread::msleep(10);
    EXPECT_GT(LoudestPlayed(), 8000) << "the sine at half scale";

    // Another instrument while the device plays: OK loads it.
    OpenOnTheVstRow();
    EXPECT_EQ(Library()->currentIndex().data().toString(), "Quavermill Test Sine") << "the one in use";
    m_strChosen = QString::fromStdString(PageTestPlugin("Probe"));
    // Nothing is selected by hand after adding, so the check below also shows that a newly added
    // plug-in becomes the chosen one.
    EXPECT_EQ(ClickAndReadBox(Button("btnAdd")), "");
    BoxButton(QDialogButtonBox::Ok)->click();
    // PlayingPlugin accepts just one module, so this also proves that the sine was replaced, and
    // that the long name comes back whole.
    EXPECT_EQ(PlayingPlugin(), "Quavermill Probe Instrument, its name running to 63 characters.");
}

TEST_F(VstPlaybackPageTest, AStoredPlugInThatDoesNotLoadIsReported)
{
    // Stored before the dialog opens, so that the page starts with this entry as its choice.
    TheApp().SetString(PROP_VST_PLUGINS_IN_USE, CString("Gone|/nonexistent/Gone.so|3"));
    ASSERT_TRUE(HasMidiChannelMap());
    OpenOnTheVstRow();
    // Apply is enough to try the plug-in; the error has to appear without OK.
    EXPECT_EQ(ClickAndReadBox(BoxButton(QDialogButtonBox::Apply)),
              "The plug-in you selected didn\u2019t work for some reason. Pleased try another plug-in. There are lots "
              "of them out there.");
    EXPECT_EQ(GetNativeSoundsDevice(kVstDeviceIndex), nullptr);
}

TEST_F(VstPlaybackPageTest, ThePageSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the dialog is created, so its texts are already looked up in German when it
    // is built.
    QCoreApplication::installTranslator(&translator);
    // A semicolon separates the library's entries. The one in use is the second, so the selection
    // check cannot pass merely because the first row is the default.
    TheApp().SetString(PROP_VST_PLUGINS_KNOWN,
                       CString("Konzertflügel|/usr/lib/vst/piano.so|2;Streicher|/usr/lib/vst/strings.so|2"));
    TheApp().SetString(PROP_VST_PLUGINS_IN_USE, CString("Streicher|/usr/lib/vst/strings.so|3"));
    {
        QWidget* pWindow = OpenOnTheVstRow();
        EXPECT_EQ(Listed(), (QStringList{QString::fromUtf8("Konzertflügel"), "Streicher"}));
        EXPECT_EQ(Library()->currentIndex().data().toString(), "Streicher");
        EXPECT_EQ(pWindow->findChild<QLabel*>("labelLibrary")->text(), "Plug-in-Bibliothek");
        const std::pair<const char*, const char*> buttons[] = {
            {"btnAdd", "Hinzufügen"}, {"btnRemove", "Entfernen"}, {"btnReset", "Zurücksetzen"}};
        for (const auto& [pszName, pszText] : buttons)
            EXPECT_EQ(Button(pszName)->text(), QString::fromUtf8(pszText)) << pszName;
        VstPageKeepShot(pWindow, "MidiDeviceDialog_Vst_de");
        // The dialog goes before the translator is removed, so no open window has to switch
        // language.
        m_pDialog.reset();
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
