// Playback Setup over a port list of the test's own: the rows and their
// letters, the stored choice it opens with, what Apply stores and switches
// to, Refresh, the FluidSynth page following the highlighted device, and
// the main window's command opening it.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/NativeSounds/FluidSynthPlaybackSetupWidget.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "UI/MidiDeviceDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

// The devices the output layer lists while a test runs, first of all.
std::vector<std::string>& FakePortNames()
{
    // The fakes are plain functions with no argument for a test's state, so the names they serve
    // live in a static. It outlives a test, which is why SetUp fills it anew.
    static std::vector<std::string> s_names;
    return s_names;
}
// The device numbers passed to FakeOpen, in the order of the calls, so a test can check which
// ports were opened and that none was opened twice.
std::vector<UINT>& OpenedFakePorts()
{
    static std::vector<UINT> s_opened;
    return s_opened;
}

UINT FakeGetNumDevs()
{
    return UINT(FakePortNames().size());
}
MMRESULT FakeGetDevCaps(UINT_PTR uDevice, MIDIOUTCAPSA* pCaps, UINT)
{
    *pCaps = MIDIOUTCAPSA{};
    // The copy stops one byte short of the field, and the structure was zeroed just before, so a
    // name too long for it is cut but still ends in a null.
    std::strncpy(pCaps->szPname, FakePortNames()[uDevice].c_str(), sizeof pCaps->szPname - 1);
    // One bit for each of the sixteen MIDI channels: the device takes them all.
    pCaps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}
// The handle is the device number plus one. Device 0 gets 1, since a handle of 0 would be null and
// look like a port that is not open.
MMRESULT FakeOpen(HMIDIOUT* phmo, UINT uDevice)
{
    OpenedFakePorts().push_back(uDevice);
    *phmo = reinterpret_cast<HMIDIOUT>(uintptr_t(uDevice) + 1);
    return MMSYSERR_NOERROR;
}
// Serves both close and reset, which share this signature and have nothing to do for a made-up
// handle.
MMRESULT FakeDone(HMIDIOUT)
{
    return MMSYSERR_NOERROR;
}
MMRESULT FakeShortMsg(HMIDIOUT, DWORD)
{
    return MMSYSERR_NOERROR;
}
// Both 16-bit halves are at their maximum, which is full volume on the left and on the right.
MMRESULT FakeGetVolume(HMIDIOUT, DWORD* pdwVolume)
{
    *pdwVolume = 0xFFFFFFFF;
    return MMSYSERR_NOERROR;
}
MMRESULT FakeSetVolume(HMIDIOUT, DWORD)
{
    return MMSYSERR_NOERROR;
}

// Saves a picture of the window for a person to look at. The folder is made when it is missing,
// and a picture that can't be written fails the test under its name.
void KeepShot(QWidget* pWindow, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pWindow->grab().save(strFolder + "/" + strName + ".png")) << strName.toStdString();
}

// The order matters: the tests expect Soundfont A and B at 0 and 1 and VST at 4, and a name a test
// appends becomes port 5.
const std::vector<std::string> kBuiltInNames = {"Soundfont A", "Soundfont B", "Soundfont C", "Soundfont D", "VST"};

// Runs the dialog and the port functions over fake devices. SetUp swaps eight output functions for
// the fakes and TearDown puts the native ones back, so tests of other fixtures find the usual
// devices.
class PlaybackSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePortNames() = kBuiltInNames;
        OpenedFakePorts().clear();
        RegisterCustomMidiOutGetNumDevsProc16(&FakeGetNumDevs);
        RegisterCustomMidiOutGetDevCapsAProc16(&FakeGetDevCaps);
        RegisterCustomMidiOutOpenProc16(&FakeOpen);
        RegisterCustomMidiOutCloseProc16(&FakeDone);
        RegisterCustomMidiOutResetProc16(&FakeDone);
        RegisterCustomMidiOutShortMsgProc16(&FakeShortMsg);
        RegisterCustomMidiOutGetVolumeProc16(&FakeGetVolume);
        RegisterCustomMidiOutSetVolumeProc16(&FakeSetVolume);
        // Each test starts as a user who has never chosen a device.
        StoreNames(nullptr);
    }
    void TearDown() override
    {
        // The dialog goes first, before the port list and the output functions change beneath it.
        m_pDialog.reset();
        StoreNames(nullptr);
        // The built-in devices again, behind the mapper alone.
        GetMidiChannelMap()->SetPorts({CMidiPortInfo(-1)}, 1);
        // The native functions come back only after the port map was set to the mapper alone. A
        // handle from FakeOpen is a mere number that they could make nothing of.
        RegisterCustomMidiOutGetNumDevsProc16(&NativeSoundsGetNumDevs);
        RegisterCustomMidiOutGetDevCapsAProc16(&NativeSoundsGetDevCaps);
        RegisterCustomMidiOutOpenProc16(&NativeSoundsOpen);
        RegisterCustomMidiOutCloseProc16(&NativeSoundsClose);
        RegisterCustomMidiOutResetProc16(&NativeSoundsReset);
        RegisterCustomMidiOutShortMsgProc16(&NativeSoundsShortMsg);
        RegisterCustomMidiOutGetVolumeProc16(&NativeSoundsGetVolume);
        RegisterCustomMidiOutSetVolumeProc16(&NativeSoundsSetVolume);
        // The list is built last, since before the functions were put back it would have named the
        // fake devices.
        GetMidiChannelMap()->SetPorts(BuildPortList(), 1);
    }

    // A null pointer removes the entry, which is not the same as storing a list of no names.
    static void StoreNames(const char* pszNames)
    {
        testing::TheApp().WriteProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, pszNames);
    }
    // An entry that doesn't exist reads as an empty string. Otherwise it holds one device name to
    // a line, with a newline after the last one too.
    static std::string StoredNames()
    {
        return testing::TheApp().GetProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, "").GetString();
    }

    // Create shows the dialog without a modal loop, so the test goes on and can press its buttons.
    // The fixture keeps the dialog until the next Open, a reset or TearDown.
    CMidiDeviceDialog& Open()
    {
        m_pDialog = std::make_unique<CMidiDeviceDialog>();
        EXPECT_TRUE(m_pDialog->Create(CMidiDeviceDialog::IDD));
        m_pDialog->GetSafeHwnd()->resize(651, 473);
        m_pDialog->GetSafeHwnd()->show();
        QCoreApplication::processEvents();
        return *m_pDialog;
    }
    // A missing widget is reported by its name and the null still comes back, as EXPECT doesn't
    // stop the caller.
    template <typename T>
    T* Child(const char* pszName) const
    {
        T* pChild = m_pDialog->GetSafeHwnd()->findChild<T*>(pszName);
        EXPECT_NE(pChild, nullptr) << pszName;
        return pChild;
    }
    QListWidget* Rows() const { return Child<QListWidget>("listOutput"); }
    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Rows()->count(); ++i)
            texts.push_back(Rows()->item(i)->text().toStdString());
        return texts;
    }
    // The rows come in ascending order, whatever order they were checked or stored in.
    std::vector<int> CheckedRows() const
    {
        std::vector<int> rows;
        for (int i = 0; i < Rows()->count(); ++i) {
            if (Rows()->item(i)->checkState() == Qt::Checked)
                rows.push_back(i);
        }
        return rows;
    }
    void SetChecked(int nRow, bool bChecked) const
    {
        Rows()->item(nRow)->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    }
    // Goes through the button's click, so the dialog's own handling of that button runs.
    void Press(QDialogButtonBox::StandardButton button) const
    {
        Child<QDialogButtonBox>("buttonBox")->button(button)->click();
    }
    QString Header() const { return Child<QLabel>("labelSettings")->text(); }

    std::unique_ptr<CMidiDeviceDialog> m_pDialog;
};

TEST_F(PlaybackSetupTest, ListsTheDevicesByLetterAndApplyStoresTheCheckedOnesByName)
{
    // These become ports 5 and 6, rows F and G: one with Soundfont inside its name and one of no
    // known kind.
    FakePortNames().push_back("My Soundfont Synth");
    FakePortNames().push_back("Port G");
    Open();
    EXPECT_EQ(m_pDialog->GetSafeHwnd()->windowTitle(), QString("Playback Setup"));
    // The text is the letter, a tab and the name to show. A name that holds Soundfont is shown as
    // just that, so "My Soundfont Synth" becomes "Soundfont", while "Port G" stays as it is.
    const std::vector<std::string> expected = {"A\tSoundfont", "B\tSoundfont", "C\tSoundfont", "D\tSoundfont",
                                               "E\tVST",       "F\tSoundfont", "G\tPort G"};
    // The machine's own ports, if any, follow.
    std::vector<std::string> texts = RowTexts();
    ASSERT_GE(texts.size(), expected.size());
    texts.resize(expected.size());
    EXPECT_EQ(texts, expected);
    // Nothing stored: the first two built-in devices.
    EXPECT_EQ(CheckedRows(), (std::vector<int>{0, 1}));
    // The highlighted row is separate from the checked ones: it decides the header and the
    // settings page, not what is played through.
    EXPECT_EQ(Rows()->currentRow(), 0);
    EXPECT_EQ(Header(), QString("Soundfont (Port A)"));
    EXPECT_EQ(Child<QStackedWidget>("settingsWidget")->currentIndex(), 0);
    KeepShot(m_pDialog->GetSafeHwnd(), "MidiDeviceDialog");

    // The system port is stored under its full name.
    SetChecked(0, false);
    // Rows 0 and 1 were checked, so this leaves 1 and 5.
    SetChecked(5, true);
    Press(QDialogButtonBox::Apply);
    EXPECT_EQ(StoredNames(), "Soundfont B\nMy Soundfont Synth\n");
    EXPECT_EQ(GetMidiChannelMap()->GetSelectedPorts(), PortBit(1) | PortBit(5));
    EXPECT_EQ(GetSelectedOutputPorts(), PortBit(1) | PortBit(5));
    // SetUp emptied the record, so this also shows that opening the dialog opened no port: 1 and 5
    // were opened by Apply, once each.
    EXPECT_EQ(OpenedFakePorts(), (std::vector<UINT>{1, 5}));
    EXPECT_TRUE(m_pDialog->GetSafeHwnd()->isVisible()); // Apply keeps the dialog

    // The VST row shows its letter in the header; no row, no header.
    Rows()->setCurrentRow(4);
    EXPECT_EQ(Header(), QString("VST (Port E)"));
    // The settings pages go by kind of device: 0 for a sound font, 1 for VST and 2 for another
    // port.
    EXPECT_EQ(Child<QStackedWidget>("settingsWidget")->currentIndex(), 1);
    // Selected here means highlighted; row 4 was not checked.
    EXPECT_TRUE(m_pDialog->IsPortSelected(4));
    Rows()->setCurrentRow(6);
    EXPECT_EQ(Child<QStackedWidget>("settingsWidget")->currentIndex(), 2);
    Rows()->clearSelection();
    EXPECT_FALSE(Child<QLabel>("labelSettings")->isVisible());

    // Everything unchecked: OK stores the first row.
    for (int i = 0; i < Rows()->count(); ++i)
        SetChecked(i, false);
    Press(QDialogButtonBox::Ok);
    // The dialog doesn't accept an empty choice. The first row is checked for the user, stored and
    // switched to, and the list can still be read after OK because the fixture owns the dialog.
    EXPECT_EQ(StoredNames(), "Soundfont A\n");
    EXPECT_EQ(CheckedRows(), (std::vector<int>{0}));
    EXPECT_EQ(GetMidiChannelMap()->GetSelectedPorts(), PortBit(0));
}

TEST_F(PlaybackSetupTest, ApplyHasEveryOpenScoreAssignItsInstrumentsToTheNewPorts)
{
    testing::NewScoreDocument();
    const std::vector<CDocument*> documents = testing::OpenScoreDocuments();
    // With exactly one score open, the first document is the one just made.
    ASSERT_EQ(documents.size(), 1u);
    CMidi* pMidi = static_cast<CQuavermill4Doc*>(documents.front())->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    // Two instruments of the model's own, as a MIDI file gives it.
    CMidiInstrumentList* pList = pMidi->MakeOwnInstrumentList();
    pList->Add(new CMidiInstrument);
    pList->Add(new CMidiInstrument);
    // A reference to the list's own container, so the checks after Apply look at the same two
    // instruments.
    const std::list<CMidiInstrument*>& instruments = pList->GetInstruments();
    ASSERT_EQ(instruments.size(), 2u);
    // Channels assigned and the model's lock on, but no instrument held to
    // its channel yet.
    pMidi->SetAllChannelsLocked(true);
    // Both flags are cleared so that a changed instrument below can only be the work of opening
    // the dialog and pressing Apply.
    for (CMidiInstrument* pInstrument : instruments) {
        pInstrument->SetChanged(false);
        pInstrument->SetChannelLocked(false);
    }

    Open();
    // No row was touched: Apply assigns the instruments again even when the choice is still the
    // default one.
    Press(QDialogButtonBox::Apply);
    // The model's lock holds while the instrument plug-in device exists;
    // there is none here, so it comes off.
    EXPECT_FALSE(pMidi->AreChannelsLocked());
    for (CMidiInstrument* pInstrument : instruments) {
        EXPECT_TRUE(pInstrument->IsChanged()) << "not assigned again on the new ports";
        EXPECT_FALSE(pInstrument->IsChannelLocked());
    }
    // The dialog is destroyed before the documents whose models it has just worked on are closed.
    m_pDialog.reset();
    testing::TheApp().CloseAllDocuments(FALSE);
    testing::RunPostedTasks();
}

TEST_F(PlaybackSetupTest, OpensWithTheStoredChoiceAndRefreshForgetsWhatWasNotApplied)
{
    // VST comes first and Gone Port has no device. The rows checked are still 2 and 4: names are
    // matched to ports, and one without a match is passed over.
    StoreNames("VST\nGone Port\nSoundfont C\n");
    Open();
    EXPECT_EQ(CheckedRows(), (std::vector<int>{2, 4}));
    SetChecked(0, true);
    SetChecked(2, false);
    // At this point rows 0 and 4 are checked. Refresh reads the stored choice again, so 2 comes
    // back and 0 goes.
    Child<QPushButton>("btnRefresh")->click();
    EXPECT_EQ(CheckedRows(), (std::vector<int>{2, 4}));
    Press(QDialogButtonBox::Cancel);
    // Cancel writes nothing, so even the name without a port stays stored and can match again once
    // its device is back.
    EXPECT_EQ(StoredNames(), "VST\nGone Port\nSoundfont C\n");
}

TEST_F(PlaybackSetupTest, StoredNamesThatMatchNoPortChooseTheLastPort)
{
    const struct {
        const char* pszStored;
        std::vector<std::string> ports;
    } kCases[] = {
        {"Gone Port\n", kBuiltInNames},
        // Nothing stored and no device of the default names.
        {nullptr, {"Port 1", "Port 2", "Port 3"}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.pszStored != nullptr ? entry.pszStored : "(none)");
        StoreNames(entry.pszStored);
        FakePortNames() = entry.ports;
        // The list also holds the mapper, numbered -1, so the last port's number is the size less
        // two. Three ports and the mapper make four entries, and the last port is 2.
        EXPECT_EQ(GetSelectedOutputPorts(), PortBit(int(BuildPortList().size()) - 2));
    }
}

// The choice stored by an earlier session is what the program plays through
// after its start-up step; a user who never chose hears the two built-in
// sound devices the dialog shows checked.
TEST_F(PlaybackSetupTest, StartUpPlaysThroughTheStoredChoice)
{
    // What is stored, the ports expected to be chosen, and the devices expected to be opened for
    // them. Fake Synth Out follows the five built-in names and so is port 5.
    const struct {
        const char* pszStored;
        DWORD dwExpected;
        std::vector<UINT> opened;
    } kCases[] = {
        {"Fake Synth Out\n", PortBit(5), {5}},
        {"Soundfont B\nFake Synth Out\n", PortBit(1) | PortBit(5), {1, 5}},
        // The port has gone since: the last port, as the dialog would show.
        {"Gone Port\n", PortBit(5), {5}},
        {nullptr, PortBit(0) | PortBit(1), {0, 1}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.pszStored != nullptr ? entry.pszStored : "(none)");
        // Back to the mapper alone, so that no port chosen by the case before is still in use. The
        // record of opened ports is emptied after this and before the step under test.
        GetMidiChannelMap()->SetPorts({CMidiPortInfo(-1)}, 1);
        FakePortNames() = kBuiltInNames;
        FakePortNames().push_back("Fake Synth Out");
        OpenedFakePorts().clear();
        StoreNames(entry.pszStored);
        // No dialog is involved here: the stored names alone decide the ports.
        ApplyStoredOutputPorts();
        EXPECT_EQ(GetMidiChannelMap()->GetSelectedPorts(), entry.dwExpected);
        EXPECT_EQ(OpenedFakePorts(), entry.opened);
        // One more than the devices, for the mapper: six names give seven entries.
        EXPECT_EQ(GetMidiChannelMap()->GetPorts().size(), FakePortNames().size() + 1);
    }
}

TEST_F(PlaybackSetupTest, FortyPortsListThirtyOneRowsLetteredAToYThenZ)
{
    // Adds 35 names to the five built-in ones, which makes 40 devices, numbered 0 to 39.
    for (int i = 5; i < 40; ++i)
        FakePortNames().push_back("Port " + std::to_string(i));
    Open();
    ASSERT_EQ(Rows()->count(), 31);
    // Letters count from A at row 0, so row 24 is Y and row 25 is Z. The rows after that have no
    // letter left and share the Z, up to row 30, the last one listed.
    EXPECT_EQ(Rows()->item(24)->text(), QString("Y\tPort 24"));
    EXPECT_EQ(Rows()->item(25)->text(), QString("Z\tPort 25"));
    EXPECT_EQ(Rows()->item(30)->text(), QString("Z\tPort 30"));
    Rows()->setCurrentRow(30);
    EXPECT_TRUE(m_pDialog->IsPortSelected(30));
}

TEST_F(PlaybackSetupTest, TheFluidSynthPageStoresIntoTheDeviceItShowedBeforeMovingOn)
{
    // Moving on stores the page even when the dialog is cancelled later:
    // the first device's settings come back for the tests after this one.
    CFluidSynthSettingsManager original(kPropFluidSynthSettings[0]);
    original.Load();
    Open();
    auto* pPage = Child<CFluidSynthPlaybackSetupWidget>("CFluidSynthPlaybackSetupWidget");
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->GetSettingsProperty(), kPropFluidSynthSettings[0]);
    auto* pGain = Child<QDoubleSpinBox>("spinBoxSynthGain");
    // The new gain must differ from the one shown, or setting it would change nothing: 0.5 becomes
    // 0.6, and any other value becomes 0.5.
    const double dOtherGain = pGain->value() == 0.5 ? 0.6 : 0.5;
    pGain->setValue(dOtherGain);
    // Moving the highlight is what stores the page; neither Apply nor OK has been pressed.
    Rows()->setCurrentRow(1);
    EXPECT_EQ(pPage->GetSettingsProperty(), kPropFluidSynthSettings[1]);
    // A fresh manager loads the settings again, so the check reads what was stored and not what
    // the page shows.
    CFluidSynthSettingsManager first(kPropFluidSynthSettings[0]);
    first.Load();
    // The setting is kept as text with six decimals: 0.5 is "0.500000" and 0.6 is "0.600000".
    EXPECT_EQ(first.Get("synth.gain"), "0." + std::string(dOtherGain == 0.5 ? "5" : "6") + "00000");
    Press(QDialogButtonBox::Cancel);
    // Comes after Cancel, so that nothing the dialog stores on its way out can overwrite the
    // settings put back.
    original.Save();
}

TEST_F(PlaybackSetupTest, TheMainWindowsCommandOpensTheDialogInGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the command runs, so the dialog finds the German texts when it is built.
    QCoreApplication::installTranslator(&translator);
    bool bOpened = false;
    // The command opens a modal dialog and trigger doesn't return until that closes. The checks
    // are therefore queued first and run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        // A failed ASSERT in here leaves just the lambda, so the flag tells the test body whether
        // the dialog was reached at all.
        bOpened = true;
        EXPECT_EQ(pDialog->windowTitle(), QString("Wiedergabe-Einstellungen"));
        auto* pRows = pDialog->findChild<QListWidget*>("listOutput");
        ASSERT_GE(pRows->count(), 5);
        // Letter and device name are the same in German; the title is what gets translated.
        EXPECT_EQ(pRows->item(4)->text(), QString("E\tVST"));
        KeepShot(pDialog, "MidiDeviceDialog_de");
        // Ends the modal loop, which lets trigger return.
        pDialog->close();
    });
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_PLAYBACK_SETUP);
    ASSERT_NE(pAction, nullptr);
    pAction->trigger();
    // Taken out again so that the tests that follow see the English texts they compare with.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_TRUE(bOpened);
}

} // namespace
} // namespace qv
