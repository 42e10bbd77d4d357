// The FluidSynth devices through their MIDI-out procedures, rendering into a
// raw file through FluidSynth's file driver: nothing here sounds on a real
// audio device or needs one. The playback model that drives devices through
// the output routing comes separately; these tests drive the device as that
// routing does, by its handle and packed messages for output port 1.
#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"

#include "Base/Logging.h"
#include "SoundSettingsOwner.h"

#include <gtest/gtest.h>

#include <fluidsynth.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <cmath>
#include <thread>

namespace qv {
namespace {

std::vector<std::string>& FluidDeviceLogLines()
{
    static std::vector<std::string> s_lines;
    return s_lines;
}

bool FluidDeviceCaptureLog(int, const char*, int, const std::string& text)
{
    FluidDeviceLogLines().push_back(text);
    return false;
}

bool FluidDeviceLogHas(const std::string& strText)
{
    for (const std::string& strLine : FluidDeviceLogLines()) {
        if (strLine.find(strText) != std::string::npos)
            return true;
    }
    return false;
}

constexpr DWORD kFluidPort1 = 1u << 24;
constexpr int kFluidBytesPerSecond = 44100 * 2 * 2; // 16-bit stereo

class FluidSynthDeviceTest : public ::testing::Test, public test::SoundSettingsOwner {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        FluidDeviceLogLines().clear();
        logging::SetLogMessageHandler(&FluidDeviceCaptureLog);
        m_strRaw = m_folder.filePath("out.raw").toStdString();
        UseSettings("audio.driver:file;audio.file.name:" + m_strRaw + ";audio.file.type:raw");
    }
    void TearDown() override
    {
        CloseNativeSoundsDevices();
        GetNativeSoundsDeviceList().resize(kNativeSoundsDeviceCount);
        logging::SetLogMessageHandler(nullptr);
    }
    // The device's stored defaults with these pairs added.
    void UseSettings(const std::string& strPairs, int nDevice = 0)
    {
        CFluidSynthSettingsManager settings(kPropFluidSynthSettings[nDevice]);
        settings.Load();
        CFluidSynthSettingsManager extra(0);
        extra.Parse(strPairs);
        for (const auto& [strName, strValue] : extra.GetSettings())
            settings.SetString(strName, strValue);
        settings.Save();
    }

    QTemporaryDir m_folder;
    std::string m_strRaw;
};

TEST_F(FluidSynthDeviceTest, NotesOnPort1RenderTwoSecondsOfSoundIntoTheRawFile)
{
    HMIDIOUT hmo = nullptr;
    ASSERT_EQ(NativeSoundsOpen(&hmo, 0), 0u);
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_TRUE(FluidDeviceLogHas("FluidSynth Device was successfully initialized"));
    ASSERT_NE(hmo, nullptr);
    EXPECT_EQ(GetNativeSoundsDevice(0), hmo);
    auto* pDevice = static_cast<CFluidSynthDevice*>(hmo);
    // The system's General MIDI soundfont, found without a path typed in.
    ASSERT_EQ(pDevice->GetLoadedSoundfonts().size(), 1u);

    // A C major chord on the piano, then a bend and a program change while it sounds.
    for (DWORD dwKey : {60u, 64u, 67u})
        EXPECT_EQ(NativeSoundsShortMsg(hmo, kFluidPort1 | 0x90 | dwKey << 8 | 100u << 16), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(NativeSoundsShortMsg(hmo, kFluidPort1 | 0x4000E0), 0u);
    EXPECT_EQ(NativeSoundsShortMsg(hmo, kFluidPort1 | 0x1BC1), 0u);
    EXPECT_EQ(NativeSoundsShortMsg(hmo, kFluidPort1 | 0x7F4891), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (DWORD dwKey : {60u, 64u, 67u})
        EXPECT_EQ(NativeSoundsShortMsg(hmo, kFluidPort1 | 0x80 | dwKey << 8), 0u);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    EXPECT_EQ(NativeSoundsClose(hmo), 0u);
    EXPECT_TRUE(FluidDeviceLogHas("FluidSynth Device was successfully closed"));
    EXPECT_EQ(GetNativeSoundsDevice(0), nullptr);

    QFile raw(QString::fromStdString(m_strRaw));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The file driver renders in step with the clock: the file holds the time
    // the device was open, less what a busy machine kept its thread from
    // rendering before the close.
    const double dRendered = double(bytes.size()) / kFluidBytesPerSecond;
    EXPECT_GE(dRendered, 1.8);
    EXPECT_LE(dRendered, dSeconds + 0.15);
    EXPECT_EQ(bytes.size() % 4, 0);
    const auto* pSamples = reinterpret_cast<const int16_t*>(bytes.constData());
    const int nSamples = int(bytes.size() / 2);
    double dSum = 0;
    for (int i = 0; i < nSamples; ++i)
        dSum += double(pSamples[i]) * pSamples[i];
    const double dRms = std::sqrt(dSum / std::max(1, nSamples));
    EXPECT_GT(dRms, 300.0) << "silence";
}

TEST_F(FluidSynthDeviceTest, WithoutAnAudioDriverOpenFailsWith68AndTheLogSaysWhy)
{
    UseSettings("audio.driver:no-such-driver");
    HMIDIOUT hmo = nullptr;
    EXPECT_EQ(NativeSoundsOpen(&hmo, 0), 68u);
    EXPECT_EQ(hmo, nullptr);
    EXPECT_EQ(GetNativeSoundsDevice(0), nullptr);
    EXPECT_TRUE(FluidDeviceLogHas("FluidSynth Device initialization failed"));
    // FluidSynth's own reason stands before it.
    EXPECT_TRUE(FluidDeviceLogHas("FluidSynth: ")) << FluidDeviceLogLines().size();
}

TEST_F(FluidSynthDeviceTest, StoredSettingsReachFluidSynthAndBadEntriesAreSkippedAndLogged)
{
    UseSettings("synth.gain:0.500000;synth.polyphony:77;bogus.setting:3", 1);
    CFluidSynthSoundfontsManager soundfonts(kPropFluidSynthSoundfonts[1]);
    soundfonts.Parse("/nowhere/Missing.sf2");
    const std::string strGm =
        CFluidSynthSoundfontsManager::ResolveSoundfontFile(CFluidSynthSoundfontsManager::GetResourcesPath("FluidR3_GM.sf2"));
    soundfonts.AddFile(strGm);
    soundfonts.AddFile(strGm);
    soundfonts.Save();
    UseSettings("audio.driver:file;audio.file.name:" + m_strRaw + ";audio.file.type:raw", 1);

    HMIDIOUT hmo = nullptr;
    ASSERT_EQ(NativeSoundsOpen(&hmo, 1), 0u);
    auto* pDevice = static_cast<CFluidSynthDevice*>(hmo);
    double dGain = 0;
    fluid_settings_getnum(pDevice->GetSettings(), "synth.gain", &dGain);
    EXPECT_DOUBLE_EQ(dGain, 0.5);
    EXPECT_EQ(fluid_synth_get_polyphony(pDevice->GetSynth()), 77);
    EXPECT_TRUE(FluidDeviceLogHas("FluidSynth setting skipped, FluidSynth does not know it: bogus.setting"));
    EXPECT_TRUE(FluidDeviceLogHas("soundfont skipped, it does not load: /nowhere/Missing.sf2"));
    // The same file loaded twice is two soundfonts to FluidSynth.
    ASSERT_EQ(pDevice->GetLoadedSoundfonts().size(), 2u);
    EXPECT_NE(pDevice->GetLoadedSoundfonts()[0].first, pDevice->GetLoadedSoundfonts()[1].first);

    // Reset opens afresh from the properties; volume is not the device's.
    EXPECT_EQ(NativeSoundsReset(hmo), 0u);
    EXPECT_TRUE(FluidDeviceLogHas("FluidSynth Device 2 was successfully reset"));
    DWORD dwVolume = 0;
    EXPECT_EQ(NativeSoundsGetVolume(hmo, &dwVolume), 8u);
    EXPECT_EQ(NativeSoundsSetVolume(hmo, 0xFFFF), 8u);
    EXPECT_EQ(NativeSoundsClose(hmo), 0u);
}

TEST_F(FluidSynthDeviceTest, AnEmptySoundfontListStillOpensASilentDevice)
{
    SetString(kPropFluidSynthSoundfonts[2], "");
    UseSettings("audio.driver:file;audio.file.name:" + m_strRaw + ";audio.file.type:raw", 2);
    HMIDIOUT hmo = nullptr;
    ASSERT_EQ(NativeSoundsOpen(&hmo, 2), 0u);
    EXPECT_TRUE(static_cast<CFluidSynthDevice*>(hmo)->GetLoadedSoundfonts().empty());
    // Without a preset the note cannot sound, which FluidSynth reports.
    NativeSoundsShortMsg(hmo, 0x643C90);
    EXPECT_EQ(NativeSoundsClose(hmo), 0u);
}

TEST(FluidMidiEvent, PackedMessagesFillTheirFields)
{
    fluid_midi_event_t* pEvent = new_fluid_midi_event();
    ASSERT_TRUE(FillFluidMidiEvent(pEvent, 0x014000E3));
    EXPECT_EQ(fluid_midi_event_get_type(pEvent), 0xE0);
    EXPECT_EQ(fluid_midi_event_get_channel(pEvent), 3);
    EXPECT_EQ(fluid_midi_event_get_pitch(pEvent), 8192);
    ASSERT_TRUE(FillFluidMidiEvent(pEvent, 0x2A4BB9));
    EXPECT_EQ(fluid_midi_event_get_type(pEvent), 0xB0);
    EXPECT_EQ(fluid_midi_event_get_channel(pEvent), 9);
    EXPECT_EQ(fluid_midi_event_get_control(pEvent), 0x4B);
    EXPECT_EQ(fluid_midi_event_get_value(pEvent), 0x2A);
    ASSERT_TRUE(FillFluidMidiEvent(pEvent, 0x1BC0));
    EXPECT_EQ(fluid_midi_event_get_type(pEvent), 0xC0);
    EXPECT_EQ(fluid_midi_event_get_program(pEvent), 0x1B);
    ASSERT_TRUE(FillFluidMidiEvent(pEvent, 0xFF));
    EXPECT_EQ(fluid_midi_event_get_type(pEvent), 0xFF);
    // Data bytes without a status, system exclusive and 0xFD fill nothing.
    for (DWORD dwMessage : {0x40u, 0xF0u, 0xF7u, 0xFDu, 0xF4u})
        EXPECT_FALSE(FillFluidMidiEvent(pEvent, dwMessage)) << dwMessage;
    EXPECT_EQ(fluid_midi_event_get_type(pEvent), 0xFF);
    delete_fluid_midi_event(pEvent);
}

} // namespace
} // namespace qv
