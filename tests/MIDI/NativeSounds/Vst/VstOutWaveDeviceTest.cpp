// The plug-in engine's wave output over the platform's waveOut functions,
// with the silent back end that plays in real time and the file back end
// that also dumps what it plays: buffers come back done so that the engine
// runs without a sound card, every block played is recorded, and a block
// that cannot be played is reported.
#include "MIDI/NativeSounds/Vst/VstOutWaveDevice.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"
#include "UI/ProgressDlg.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"

#include "../../../MissingPrerequisite.h"
#include "BackgroundWait.h"

#include <gtest/gtest.h>

#include <fluidsynth.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <cstdlib>
#include <vector>

namespace qv {
namespace {

const WAVEFORMATEX kCdFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};

class VstOutWaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_strDump = m_folder.filePath("played.raw");
        SetWaveOutBackEnd(WaveOutBackEnd::file, m_strDump.toStdString());
        CProgressDlg::SetWindowlessTasks(true);
    }
    void TearDown() override
    {
        CProgressDlg::SetWindowlessTasks(false);
        SetWaveOutBackEnd(WaveOutBackEnd::automatic);
    }
    bool WaitUntilIdle(const CVstOutWaveDevice& device)
    {
        QElapsedTimer clock;
        clock.start();
        while (device.CountBusyBuffers() > 0 && clock.elapsed() < test::kBackgroundWaitMs)
            QThread::msleep(2);
        return device.CountBusyBuffers() == 0;
    }
    QByteArray Dump() const
    {
        QFile file(m_strDump);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    QString m_strDump;
};

TEST_F(VstOutWaveDeviceTest, OnlyACallbackFunctionOpensTheDevice)
{
    CVstOutWaveDevice device;
    EXPECT_FALSE(device.Open(&kCdFormat, WAVE_MAPPER, nullptr, nullptr, 0x10000)); // a window callback
    EXPECT_EQ(device.GetHandle(), nullptr);
    EXPECT_FALSE(QFile::exists(m_strDump)) << "waveOutOpen was called";
    ASSERT_TRUE(device.Open(&kCdFormat, WAVE_MAPPER, nullptr, nullptr, CALLBACK_FUNCTION));
    EXPECT_EQ(device.GetBufferBytes(), 3528u);
    EXPECT_EQ(device.GetDeviceId(), 0);
    EXPECT_STREQ(device.GetName(), "Audio file output");
    EXPECT_TRUE(device.Close());
    EXPECT_EQ(device.GetDeviceId(), -2);
}

TEST_F(VstOutWaveDeviceTest, BlocksPlayInTwentyMillisecondBuffersThatComeBackDone)
{
    CVstOutWaveDevice device;
    ASSERT_TRUE(device.Open(&kCdFormat, WAVE_MAPPER, nullptr, nullptr, CALLBACK_FUNCTION));
    auto* pRecorder = new CWaveFileWriter(CString(m_folder.filePath("rec.wav").toUtf8().constData()));
    ASSERT_TRUE(device.AttachRecorder(pRecorder));
    // Clamping and scaling, a silent start (recorded all the same), then a
    // block of 1000 frames: 882 + 118.
    std::vector<float> left(1000, 0.0f), right(1000, 0.0f);
    const float samples[] = {0.0f, 1.0f, -1.0f, 1.5f, -7.0f, 0.5f};
    for (int i = 0; i < 6; ++i)
        left[size_t(i) + 1] = samples[i];
    right[1] = 0.25f;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(device.WriteFloat(left.data(), right.data(), 1000));
    EXPECT_EQ(device.CountBusyBuffers(), 2);
    ASSERT_TRUE(WaitUntilIdle(device)) << "the buffers never came back";
    // 1000 frames play for about 23 ms.
    EXPECT_GE(clock.elapsed(), 18);
    const QByteArray played = Dump();
    ASSERT_EQ(played.size(), 4000);
    const auto* pPcm = reinterpret_cast<const int16_t*>(played.constData());
    const int16_t expected[] = {0, 0, 32767, -32768, 32767, -32768, 16383};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(pPcm[2 * i], expected[i]) << i;
    EXPECT_EQ(pPcm[3], 8191);
    // Every block went to the recorder, the silent one at the start too.
    device.AttachRecorder(nullptr);
    CProgressDlg progress;
    EXPECT_TRUE(pRecorder->Write(&progress));
    EXPECT_EQ(pRecorder->GetDataBytes(), 4000u + CWaveFileWriter::kTrailingSilence);
    QFile wav(pRecorder->GetPath().ToQString());
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    EXPECT_EQ(wav.readAll().mid(CWaveFileWriter::kHeaderSize, 4000), played);
    delete pRecorder;
}

TEST_F(VstOutWaveDeviceTest, AFullPoolRefusesTheBlockAndTheRecordingFails)
{
    CVstOutWaveDevice device;
    ASSERT_TRUE(device.Open(&kCdFormat, WAVE_MAPPER, nullptr, nullptr, CALLBACK_FUNCTION));
    auto* pRecorder = new CWaveFileWriter(CString(m_folder.filePath("gap.wav").toUtf8().constData()));
    ASSERT_TRUE(device.AttachRecorder(pRecorder));
    // Eleven buffers' worth at once: ten play, the rest finds none free.
    const std::vector<float> quiet(882 * 11, 0.1f);
    EXPECT_FALSE(device.WriteFloat(quiet.data(), quiet.data(), 882 * 11));
    EXPECT_EQ(device.CountBusyBuffers(), 10);
    EXPECT_EQ(pRecorder->GetLostBlocks(), 1);
    ASSERT_TRUE(WaitUntilIdle(device));
    // The player moves on, the recording has a gap: it is no recording.
    EXPECT_TRUE(device.WriteFloat(quiet.data(), quiet.data(), 882));
    device.AttachRecorder(nullptr);
    CProgressDlg progress;
    EXPECT_FALSE(pRecorder->Write(&progress));
    EXPECT_FALSE(QFile::exists(pRecorder->GetPath().ToQString()));
    delete pRecorder;
}

TEST_F(VstOutWaveDeviceTest, CloseReturnsTheBuffersStillQueued)
{
    CVstOutWaveDevice device;
    ASSERT_TRUE(device.Open(&kCdFormat, WAVE_MAPPER, nullptr, nullptr, CALLBACK_FUNCTION));
    const std::vector<float> quiet(882 * 10, 0.0f);
    ASSERT_TRUE(device.WriteFloat(quiet.data(), quiet.data(), 882 * 10));
    EXPECT_TRUE(device.Close());
    EXPECT_EQ(device.CountBusyBuffers(), 0);
    // Closed at once: the 200 ms queued did not wait to play.
    EXPECT_LT(Dump().size(), 10 * 3528);
}

// A middle C at 120 a minute for a quarter, then the end of the track.
const unsigned char kShortNoteMidi[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 16,
    0x00, 0xC0, 0x00,
    0x00, 0x90, 0x3C, 0x64,
    0x83, 0x60, 0x80, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00};

// What the engine plays of a Standard MIDI File (FluidSynth's synthesiser
// and player, in blocks of 20 ms) and records is what FluidSynth's own
// program renders of it, within the rounding of 16-bit samples.
TEST_F(VstOutWaveDeviceTest, ARecordingHoldsWhatFluidSynthRendersOfTheFile)
{
    if (QStandardPaths::findExecutable("fluidsynth").isEmpty())
        QV_MISSING_PREREQUISITE("fluidsynth (Debian's package fluidsynth) is not installed");
    const QString strMidi = m_folder.filePath("note.mid");
    {
        QFile file(strMidi);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(kShortNoteMidi), sizeof kShortNoteMidi);
    }
    const std::string strSoundfont =
        CFluidSynthSoundfontsManager::ResolveSoundfontFile(CFluidSynthSoundfontsManager::GetResourcesPath("FluidR3_GM.sf2"));
    const QString strCli = m_folder.filePath("cli.raw");
    ASSERT_EQ(QProcess::execute("fluidsynth", {"-ni", "-F", strCli, "-T", "raw", QString::fromStdString(strSoundfont),
                                               strMidi}),
              0);

    CVstOutWaveDevice device;
    ASSERT_TRUE(device.Open(&kCdFormat, WAVE_MAPPER, nullptr, nullptr, CALLBACK_FUNCTION));
    auto* pRecorder = new CWaveFileWriter(CString(m_folder.filePath("engine.wav").toUtf8().constData()));
    ASSERT_TRUE(device.AttachRecorder(pRecorder));
    fluid_settings_t* pSettings = new_fluid_settings();
    fluid_settings_setstr(pSettings, "player.timing-source", "sample");
    fluid_synth_t* pSynth = new_fluid_synth(pSettings);
    ASSERT_NE(fluid_synth_sfload(pSynth, strSoundfont.c_str(), 1), FLUID_FAILED);
    fluid_player_t* pPlayer = new_fluid_player(pSynth);
    fluid_player_add(pPlayer, strMidi.toUtf8().constData());
    fluid_player_play(pPlayer);
    // Half a second: the note and the start of its release.
    constexpr int kBlocks = 25;
    std::vector<float> left(882), right(882);
    for (int i = 0; i < kBlocks; ++i) {
        fluid_synth_write_float(pSynth, 882, left.data(), 0, 1, right.data(), 0, 1);
        QElapsedTimer clock;
        clock.start();
        while (device.CountBusyBuffers() == CVstOutWaveDevice::kPoolSize && clock.elapsed() < test::kBackgroundWaitMs)
            QThread::msleep(1);
        ASSERT_TRUE(device.WriteFloat(left.data(), right.data(), 882)) << i;
    }
    fluid_player_stop(pPlayer);
    delete_fluid_player(pPlayer);
    delete_fluid_synth(pSynth);
    delete_fluid_settings(pSettings);
    device.AttachRecorder(nullptr);
    CProgressDlg progress;
    ASSERT_TRUE(pRecorder->Write(&progress));

    if (QStandardPaths::findExecutable("soxi").isEmpty())
        QV_MISSING_PREREQUISITE("soxi (Debian's package sox) is not installed");
    QProcess soxi;
    soxi.start("soxi", {pRecorder->GetPath().ToQString()});
    ASSERT_TRUE(soxi.waitForFinished());
    const QString strInfo = QString::fromUtf8(soxi.readAllStandardOutput());
    EXPECT_TRUE(strInfo.contains(QRegularExpression("Channels +: 2"))) << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains(QRegularExpression("Sample Rate +: 44100"))) << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains(QRegularExpression("Precision +: 16-bit"))) << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains(QString("%1 samples").arg(kBlocks * 882 + CWaveFileWriter::kTrailingSilence / 4)))
        << strInfo.toStdString();

    QFile wav(pRecorder->GetPath().ToQString()), cli(strCli);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cli.open(QIODevice::ReadOnly));
    const QByteArray ours = wav.readAll().mid(CWaveFileWriter::kHeaderSize, kBlocks * 882 * 4);
    const QByteArray theirs = cli.readAll().left(kBlocks * 882 * 4);
    ASSERT_EQ(ours.size(), theirs.size());
    const auto* pOurs = reinterpret_cast<const int16_t*>(ours.constData());
    const auto* pTheirs = reinterpret_cast<const int16_t*>(theirs.constData());
    int nWorst = 0;
    double dLoudness = 0;
    for (int i = 0; i < ours.size() / 2; ++i) {
        nWorst = std::max(nWorst, std::abs(pOurs[i] - pTheirs[i]));
        dLoudness += std::abs(pTheirs[i]);
    }
    EXPECT_LE(nWorst, 2) << "FluidSynth's 16-bit output is dithered";
    EXPECT_GT(dLoudness / (ours.size() / 2), 100.0) << "the note was silent";
    delete pRecorder;
}

} // namespace
} // namespace qv
