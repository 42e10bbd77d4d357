// The main window's instrument plug-in commands: the editor command follows
// the instrument device (disabled without one; with one it shows the
// plug-in's editor and hides it again, checked while it shows), and the
// set-up dialog opens over the main window, its OK loading the plug-in anew.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/WinApi/WaveOut.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <set>
#include <string>

namespace qv {
namespace {

using qv::testing::TheApp;

// The instrument device open on the probe plug-in built beside the tests
// (it has an editor), its sound going nowhere.
class VstCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strInUse = TheApp().GetString(PROP_VST_PLUGINS_IN_USE);
        const std::string strProbe = QV_TEST_PLUGIN_DIR + "/QvTestProbeVst.so";
        TheApp().SetString(PROP_VST_PLUGINS_IN_USE, CString(("Probe|" + strProbe + "|3").c_str()));
        SetWaveOutBackEnd(WaveOutBackEnd::null);
        InstallMultimediaTimerHooks();
        ASSERT_EQ(NativeSoundsOpen(&m_hmo, kVstDeviceIndex), 0u);
    }
    void TearDown() override
    {
        if (m_hmo != nullptr)
            NativeSoundsClose(m_hmo);
        SetWaveOutBackEnd(WaveOutBackEnd::automatic);
        TheApp().SetString(PROP_VST_PLUGINS_IN_USE, m_strInUse);
    }
    static QVQtAction* EditorAction()
    {
        GetCommandRegistry().UpdateAllActions();
        return GetCommandRegistry().FindAction(ID_VST_EDITOR);
    }
    static bool EditorShown()
    {
        CNativeSoundsDevice* pVst = GetNativeSoundsDevice(kVstDeviceIndex);
        return pVst != nullptr && pVst->IsEditorWindowVisible(0);
    }
    // Runs the set-up dialog from the main window and leaves it with the
    // button; false when no dialog came up.
    static bool RunSetup(QDialogButtonBox::StandardButton button)
    {
        bool bOpened = false;
        QTimer::singleShot(0, [&] {
            QWidget* pDialog = QApplication::activeModalWidget();
            ASSERT_NE(pDialog, nullptr);
            bOpened = true;
            EXPECT_EQ(pDialog->windowTitle(), "VST Playback Setup");
            auto* pList = pDialog->findChild<QListWidget*>("listWidget");
            ASSERT_NE(pList, nullptr);
            ASSERT_EQ(pList->count(), 1);
            EXPECT_EQ(pList->item(0)->text(), "Probe") << "listed by its name";
            auto* pBox = pDialog->findChild<QDialogButtonBox*>("buttonBox");
            if (button == QDialogButtonBox::Ok)
                pBox->button(button)->click();
            else
                pDialog->close();
        });
        TheApp().GetMainFrame()->OnVstSetup();
        return bOpened;
    }

    HMIDIOUT m_hmo = nullptr;
    CString m_strInUse;
};

TEST_F(VstCommandsTest, TheEditorCommandShowsAndHidesTheEditorWhileTheDeviceExists)
{
    QVQtAction* pAction = EditorAction();
    ASSERT_NE(pAction, nullptr);
    EXPECT_TRUE(pAction->isEnabled());
    EXPECT_FALSE(pAction->isChecked());

    pAction->trigger();
    EXPECT_TRUE(EditorShown());
    EXPECT_TRUE(EditorAction()->isChecked());
    pAction->trigger();
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(EditorAction()->isChecked());

    // Without the device the command is off.
    ASSERT_EQ(NativeSoundsClose(m_hmo), 0u);
    m_hmo = nullptr;
    EXPECT_FALSE(EditorAction()->isEnabled());
    EXPECT_FALSE(EditorAction()->isChecked());
}

TEST_F(VstCommandsTest, TheSetupDialogOpensAndItsOkLoadsThePlugInAnew)
{
    EditorAction()->trigger();
    ASSERT_TRUE(EditorShown());

    // Cancel leaves the instrument as it plays, its editor showing.
    ASSERT_TRUE(RunSetup(QDialogButtonBox::Cancel));
    EXPECT_TRUE(EditorShown());

    // OK closes the device and opens it again: the old editor is gone and
    // the new instance has one to show.
    ASSERT_TRUE(RunSetup(QDialogButtonBox::Ok));
    EXPECT_FALSE(EditorShown());
    ASSERT_NE(GetNativeSoundsDevice(kVstDeviceIndex), nullptr);
    EXPECT_TRUE(EditorAction()->isEnabled());
    EditorAction()->trigger();
    EXPECT_TRUE(EditorShown());
}

// The instruments that play notes in the model, and those of them whose
// channel is locked.
std::pair<std::set<CMidiInstrument*>, std::set<CMidiInstrument*>> PlayingAndLocked(const CMidi* pMidi)
{
    std::set<CMidiInstrument*> playing, locked;
    for (int p = 0; p < pMidi->GetPartCount(); ++p)
        for (int t = 0; t < pMidi->GetPart(p)->GetTrackCount(); ++t)
            for (const auto& [pInstrument, nCount] : pMidi->GetPart(p)->GetTrack(t)->GetNoteCounts()) {
                playing.insert(pInstrument);
                if (pInstrument->IsChannelLocked())
                    locked.insert(pInstrument);
            }
    return {playing, locked};
}

// A score of four parts on four instruments, opened; its MIDI model.
CMidi* OpenFourPartScore()
{
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(
        TheApp().OpenDocumentFile(QV_SHARED_DATA_DIR "/musicxml-suite/41a-MultiParts-Partorder.xml"));
    testing::RunPostedTasks();
    return pDocument != nullptr ? pDocument->GetMidi() : nullptr;
}

TEST_F(VstCommandsTest, AScoresChannelsAreLockedWhileTheDeviceExists)
{
    // Opened while the device exists: the plug-in plays every channel as
    // the score gives it.
    CMidi* pMidi = OpenFourPartScore();
    ASSERT_NE(pMidi, nullptr);
    const std::set<CMidiInstrument*> playing = PlayingAndLocked(pMidi).first;
    ASSERT_EQ(playing.size(), 4u);
    EXPECT_TRUE(pMidi->AreChannelsLocked());
    EXPECT_EQ(PlayingAndLocked(pMidi).second, playing);

    // The device closed and the devices changed: the lock comes off.
    ASSERT_EQ(NativeSoundsClose(m_hmo), 0u);
    m_hmo = nullptr;
    TheApp().OnMidiDevicesChanged();
    EXPECT_FALSE(pMidi->AreChannelsLocked());
    EXPECT_TRUE(PlayingAndLocked(pMidi).second.empty());
    // A channel fixed for one instrument stays fixed at the next change.
    CMidiInstrument* pFixed = *playing.begin();
    pFixed->SetChannelLocked(true);
    TheApp().OnMidiDevicesChanged();
    EXPECT_EQ(PlayingAndLocked(pMidi).second, std::set<CMidiInstrument*>{pFixed});

    // The device back: every channel locked again.
    ASSERT_EQ(NativeSoundsOpen(&m_hmo, kVstDeviceIndex), 0u);
    TheApp().OnMidiDevicesChanged();
    EXPECT_TRUE(pMidi->AreChannelsLocked());
    EXPECT_EQ(PlayingAndLocked(pMidi).second, playing);
    TheApp().CloseAllDocuments(FALSE);
    testing::RunPostedTasks();
}

// Start-up opens the sound outputs only once a score named on the command
// line is shown: the score attached to its model without the device, and
// takes the lock when the outputs open.
TEST_F(VstCommandsTest, AScoreOpenedBeforeTheOutputsHasItsChannelsLockedOnceTheyOpen)
{
    ASSERT_EQ(NativeSoundsClose(m_hmo), 0u);
    m_hmo = nullptr;
    const CString strStored = TheApp().GetProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, "");
    TheApp().WriteProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, "VST\n");
    ChooseStoredOutputPorts();
    CMidi* pMidi = OpenFourPartScore();
    ASSERT_NE(pMidi, nullptr);
    const std::set<CMidiInstrument*> playing = PlayingAndLocked(pMidi).first;
    ASSERT_EQ(playing.size(), 4u);
    EXPECT_EQ(GetNativeSoundsDevice(kVstDeviceIndex), nullptr);
    EXPECT_TRUE(PlayingAndLocked(pMidi).second.empty());

    TheApp().OpenSoundOutputs();
    EXPECT_NE(GetNativeSoundsDevice(kVstDeviceIndex), nullptr) << "the chosen output did not open";
    EXPECT_TRUE(pMidi->AreChannelsLocked());
    EXPECT_EQ(PlayingAndLocked(pMidi).second, playing);

    TheApp().CloseAllDocuments(FALSE);
    testing::RunPostedTasks();
    // Every output closed, the instrument device with them.
    GetMidiChannelMap()->SetPorts(BuildPortList(), 1);
    TheApp().WriteProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, strStored.GetString());
}

} // namespace
} // namespace qv
