// Rendering a Standard MIDI File through FluidSynth's player into a raw
// file, block by block and faster than real time.
#include "MIDI/NativeSounds/FluidSynthRenderPlayer.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"

#include <gtest/gtest.h>

#include <fluidsynth.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>

namespace qv {
namespace {

// One track at 480 ticks a quarter and 120 a minute: a middle C for two
// quarters (one second), then the end of the track.
const unsigned char kOneSecondNoteMidi[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 16,
    0x00, 0xC0, 0x00,
    0x00, 0x90, 0x3C, 0x64,
    0x87, 0x40, 0x80, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00};

TEST(FluidSynthRenderPlayer, RendersAMidiFileFasterThanRealTimeIntoARawFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strMidi = folder.filePath("note.mid");
    {
        QFile file(strMidi);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(kOneSecondNoteMidi), sizeof kOneSecondNoteMidi);
    }
    const std::string strSoundfont =
        CFluidSynthSoundfontsManager::ResolveSoundfontFile(CFluidSynthSoundfontsManager::GetResourcesPath("FluidR3_GM.sf2"));
    CFluidSynthRenderPlayer player(strMidi.toStdString(), strSoundfont);
    EXPECT_EQ(player.GetSettingType("synth.gain"), FLUID_NUM_TYPE);
    EXPECT_FALSE(player.SetIntSetting("synth.gain", 1));
    EXPECT_TRUE(player.SetNumSetting("synth.gain", 0.8));
    EXPECT_FALSE(player.SetStringSetting("no.such.setting", "x"));
    EXPECT_GT(player.GetPeriodSize(), 0);

    const std::string strRaw = folder.filePath("note.raw").toStdString();
    ASSERT_TRUE(player.StartFileRender(strRaw, "raw"));
    EXPECT_TRUE(player.IsPlaying());
    // Started once, it does not start again nor change its settings.
    EXPECT_FALSE(player.StartFileRender(folder.filePath("other.raw").toStdString(), "wav"));
    QElapsedTimer clock;
    clock.start();
    int nBlocks = 0;
    while (player.IsPlaying() && player.RenderBlock() && nBlocks < 100000)
        ++nBlocks;
    const qint64 nMs = clock.elapsed();
    const auto [nTick, nTotal] = player.GetProgress();
    player.Finish();
    EXPECT_EQ(nTotal, 960);
    EXPECT_GE(nTick, nTotal);
    EXPECT_LT(nMs, 1000) << "not faster than real time";

    QFile raw(QString::fromStdString(strRaw));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_EQ(bytes.size(), qsizetype(nBlocks) * player.GetPeriodSize() * 4);
    // FluidSynth's player goes on past the last event while voices die away
    // (here about three seconds more, as its command-line program renders).
    EXPECT_GE(double(bytes.size()) / (44100 * 4), 1.0);
    EXPECT_LT(double(bytes.size()) / (44100 * 4), 6.0);
    const auto* pSamples = reinterpret_cast<const int16_t*>(bytes.constData());
    double dSum = 0;
    for (int i = 0; i < bytes.size() / 2; ++i)
        dSum += double(pSamples[i]) * pSamples[i];
    EXPECT_GT(std::sqrt(dSum / std::max<qsizetype>(1, bytes.size() / 2)), 300.0);
    EXPECT_FALSE(QFile::exists(folder.filePath("other.raw")));
}

} // namespace
} // namespace qv
