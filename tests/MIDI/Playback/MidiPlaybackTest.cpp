// Start-up of the MIDI outputs and the preview note: the built-in devices
// join the output ports even without platform MIDI, and a preview sounds on
// the first FluidSynth device (rendering into a raw file through FluidSynth's
// file driver, never a real audio device) until timer 22 ends it.
#include "MIDI/MidiOutputPorts.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include "BackgroundWait.h"
#include "MidiScoreDocument.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <cmath>

namespace qv {
namespace {

std::vector<std::string>& PlaybackLogLines()
{
    static std::vector<std::string> s_lines;
    return s_lines;
}

bool PlaybackCaptureLog(int, const char*, int, const std::string& text)
{
    PlaybackLogLines().push_back(text);
    return false;
}

std::string PlaybackLogLineWith(const std::string& strText)
{
    for (const std::string& strLine : PlaybackLogLines()) {
        if (strLine.find(strText) != std::string::npos)
            return strLine;
    }
    return std::string();
}

// What reaches the built-in devices, on its way to them.
std::vector<DWORD>& PreviewSentMessages()
{
    static std::vector<DWORD> s_sent;
    return s_sent;
}

MMRESULT PreviewRecordingShortMsg(HMIDIOUT hmo, DWORD dwMessage)
{
    PreviewSentMessages().push_back(dwMessage);
    return NativeSoundsShortMsg(hmo, dwMessage);
}

class MidiPlaybackTest : public ::testing::Test, public IPropertiesOwner {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Timer expiries reach the window as posted tasks.
        QCoreApplication::instance()->installEventFilter(&m_tasks);
        CreateOwnerSet(FALSE);
        for (PropertyId nId : kPropFluidSynthSettings)
            RegisterFluidSynthSettingsDefault(*this, nId);
        RegisterSoundfontDefaults(*this);
        m_strRaw = m_folder.filePath("preview.raw").toStdString();
        CFluidSynthSettingsManager settings(kPropFluidSynthSettings[0]);
        settings.Load();
        settings.SetString("audio.driver", "file");
        settings.SetString("audio.file.name", m_strRaw);
        settings.SetString("audio.file.type", "raw");
        m_pPrevious = GetAppPointerSlot();
        GetAppPointerSlot() = this;
        settings.Save();
        PlaybackLogLines().clear();
        PreviewSentMessages().clear();
        logging::SetLogMessageHandler(&PlaybackCaptureLog);
        InitMidiPlayback(nullptr);
        RegisterCustomMidiOutShortMsgProc16(&PreviewRecordingShortMsg);
    }
    void TearDown() override
    {
        ExitMidiPlayback();
        GetNativeSoundsDeviceList().resize(kNativeSoundsDeviceCount);
        logging::SetLogMessageHandler(nullptr);
        GetAppPointerSlot() = m_pPrevious;
    }
    // Runs the event loop until the preview ends; its length in ms.
    qint64 WaitForPreviewEnd(CMidiPlayback* pPlayback)
    {
        QElapsedTimer clock;
        clock.start();
        while (pPlayback->IsPreviewSounding() && clock.elapsed() < test::kBackgroundWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return clock.elapsed();
    }

    GlobalEventFilter m_tasks;
    QTemporaryDir m_folder;
    std::string m_strRaw;
    IPropertiesOwner* m_pPrevious = nullptr;
};

TEST_F(MidiPlaybackTest, StartUpListsTheBuiltInDevicesAndWhatFluidSynthOffers)
{
    const std::vector<CMidiPortInfo> ports = BuildPortList();
    ASSERT_GE(ports.size(), 6u);
    EXPECT_EQ(ports[0].GetPortNumber(), 0);
    EXPECT_STREQ(ports[0].GetCaps().szPname, "MIDI Mapper");
    const char* const names[] = {"Soundfont A", "Soundfont B", "Soundfont C", "Soundfont D", "VST"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ports[size_t(i) + 1].GetPortNumber(), i + 1);
        EXPECT_STREQ(ports[size_t(i) + 1].GetCaps().szPname, names[i]);
        EXPECT_TRUE(ports[size_t(i) + 1].IsDrumChannel(9));
        EXPECT_FALSE(ports[size_t(i) + 1].IsDrumChannel(0));
    }
    EXPECT_NE(PlaybackLogLineWith("MIDI output ports: 0 MIDI Mapper, 1 Soundfont A"), "");
    const std::string strDrivers = PlaybackLogLineWith("FluidSynth audio drivers: ");
    EXPECT_NE(strDrivers.find("file"), std::string::npos) << strDrivers;
    // Start-up opens no device.
    for (int i = 0; i < kNativeSoundsDeviceCount; ++i)
        EXPECT_EQ(GetNativeSoundsDevice(i), nullptr);
    EXPECT_EQ(GetNotePreviewPlayer(), GetMidiPlayback());
}

TEST_F(MidiPlaybackTest, APreviewSoundsOnTheFirstDeviceAndTimer22EndsIt)
{
    CMidiPlayback* pPlayback = GetMidiPlayback();
    // Half a quarter at the preview's 120 ticks a quarter, 120 a minute: 250 ms.
    PlayPreviewNote(67, 60, nullptr, 0);
    ASSERT_TRUE(pPlayback->IsPreviewSounding());
    EXPECT_NE(GetNativeSoundsDevice(0), nullptr);
    EXPECT_NE(PlaybackLogLineWith("FluidSynth Device was successfully initialized"), "");
    EXPECT_EQ(PreviewSentMessages(), (std::vector<DWORD>{0x554390}));
    const qint64 nMs = WaitForPreviewEnd(pPlayback);
    EXPECT_FALSE(pPlayback->IsPreviewSounding());
    EXPECT_GE(nMs, 200);
    EXPECT_LT(nMs, 1500);
    EXPECT_EQ(PreviewSentMessages(), (std::vector<DWORD>{0x554390, 0x004380}));

    // An instrument's own port, channel and program; a second preview ends
    // the first at once; a held preview waits for its stop.
    CMidiInstrument instrument;
    instrument.SetPort(1);
    instrument.SetChannel(3);
    instrument.SetProgram(40);
    PreviewSentMessages().clear();
    PlayPreviewNote(60, 480, &instrument, 0);
    PlayPreviewNote(62, 0, &instrument, 1);
    EXPECT_EQ(PreviewSentMessages(), (std::vector<DWORD>{0x28C3, 0x553C93, 0x3C83, 0x28C3, 0x553E93}));
    QThread::msleep(300);
    EXPECT_TRUE(pPlayback->IsPreviewSounding());
    // Duration 0 without hold sounds nothing but ends what sounds.
    PlayPreviewNote(64, 0, &instrument, 0);
    EXPECT_FALSE(pPlayback->IsPreviewSounding());
    EXPECT_EQ(PreviewSentMessages().back(), 0x3E83u);

    // Closing a port resets its device first, and a FluidSynth device's reset
    // opens it afresh from its settings: that one writes elsewhere.
    CFluidSynthSettingsManager settings(kPropFluidSynthSettings[0]);
    settings.Load();
    settings.SetString("audio.file.name", m_folder.filePath("reset.raw").toStdString());
    settings.Save();
    ExitMidiPlayback();
    QFile raw(QString::fromStdString(m_strRaw));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const auto* pSamples = reinterpret_cast<const int16_t*>(bytes.constData());
    double dSum = 0;
    for (int i = 0; i < bytes.size() / 2; ++i)
        dSum += double(pSamples[i]) * pSamples[i];
    EXPECT_GT(std::sqrt(dSum / std::max<qsizetype>(1, bytes.size() / 2)), 100.0) << bytes.size() << " bytes";
}

// Without an audio driver the device does not start: the preview sounds
// nothing, the log says why, and nothing else fails.
TEST_F(MidiPlaybackTest, WithoutADriverAPreviewOnlyLogsWhy)
{
    SetString(kPropFluidSynthSettings[0], "audio.driver:no-such-driver");
    PlayPreviewNote(60, 60, nullptr, 0);
    EXPECT_EQ(GetNativeSoundsDevice(0), nullptr);
    EXPECT_NE(PlaybackLogLineWith("FluidSynth Device initialization failed"), "");
    EXPECT_NE(PlaybackLogLineWith("no-such-driver"), "");
    EXPECT_EQ(GetLastMidiOutResult16(), 5u);
    WaitForPreviewEnd(GetMidiPlayback());
}

// A note placed in a score has its MIDI note: its preview (what the
// palette's insertion sounds) reaches the first device through the
// playback and timer 22 ends it after half the note's length.
TEST_F(MidiPlaybackTest, AScoreNotesPreviewSoundsAndEndsThroughTheTimer)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMeasure* pMeasure = document.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    auto* pStem = dynamic_cast<CStemChunk*>(pMeasure->FindNextMainEvent(nullptr)->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    CNoteChunk* pNote = pStem->GetNoteAt(0);
    ASSERT_NE(pNote, nullptr);
    ASSERT_NE(pNote->GetMidiNote(), nullptr);
    CMidiPlayback* pPlayback = GetMidiPlayback();
    // A half note: a quarter's preview, 500 ms at the preview's tempo.
    pNote->PlayPreview();
    ASSERT_TRUE(pPlayback->IsPreviewSounding());
    const std::vector<DWORD> started = PreviewSentMessages();
    ASSERT_FALSE(started.empty());
    const DWORD dwNoteOn = started.back();
    EXPECT_EQ(dwNoteOn & 0xF0, 0x90u);
    EXPECT_EQ((dwNoteOn >> 8) & 0xFF, 64u);
    EXPECT_EQ((dwNoteOn >> 16) & 0xFF, 85u);
    const qint64 nMs = WaitForPreviewEnd(pPlayback);
    EXPECT_FALSE(pPlayback->IsPreviewSounding());
    EXPECT_GE(nMs, 400);
    EXPECT_LT(nMs, 2500);
    ASSERT_EQ(PreviewSentMessages().size(), started.size() + 1);
    const DWORD dwNoteOff = PreviewSentMessages().back();
    EXPECT_EQ(dwNoteOff & 0xFF, (dwNoteOn & 0x0F) | 0x80);
    EXPECT_EQ((dwNoteOff >> 8) & 0xFF, 64u);
}

TEST(MidiOutputPorts, PortNumbersAndPackedCommands)
{
    EXPECT_EQ(PortChannelIndex(3, 9), 57);
    EXPECT_EQ(MakeCommand12(0x82, 0xFFF, 5), 0x82FFF005u);
    EXPECT_EQ(MakeCommand16(0x90, 0x7F, 0x12345), 0x907F2345u);
    EXPECT_EQ(MakeCommand24(0x85, 100), 0x85000064u);
    EXPECT_EQ(MakeCommand16x2(0x86, 1, 2, 0x345), 0x86012345u);
    EXPECT_EQ(PortBit(-1), 1u);
    EXPECT_EQ(PortBit(0), 2u);
    EXPECT_TRUE(IsPortSelected(0, 0x2));
    EXPECT_FALSE(IsPortSelected(1, 0x2));
}

} // namespace
} // namespace qv
