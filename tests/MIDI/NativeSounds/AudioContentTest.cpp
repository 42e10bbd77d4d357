// What the audio export sounds: a score of known notes rendered through
// FluidSynth as the export renders it, written as WAV and FLAC through
// libsndfile and read back; each note's onset is found from the samples'
// energy and its pitch from a simple spectrum, so that a wrong play order,
// a shifted time or a wrong note shows, not only whether there is sound.
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/SoundFileEncoder.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/ProgressDlg.h"

#include "SoundSettingsOwner.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace qv {
namespace {

// A bar of four quarters (C4 E4 G4 C5) under a repeat, then A4 as a half
// note: at 100 quarters a minute (the model's tempo without a mark) the
// notes start every 0.6 s, the bar played twice.
const char* const kRepeatedArpeggio =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<score-partwise version=\"3.1\"><part-list><score-part id=\"P1\"><part-name>Piano</part-name></score-part>"
    "</part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths>"
    "</key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
    "</attributes><barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/>"
    "</barline>"
    "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>"
    "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>"
    "<note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration><type>quarter</type></note>"
    "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>"
    "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/></barline>"
    "</measure><measure number=\"2\">"
    "<note><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><type>half</type></note>"
    "<note><rest/><duration>2</duration><type>half</type></note>"
    "<barline location=\"right\"><bar-style>light-heavy</bar-style></barline></measure></part></score-partwise>\n";

constexpr double kQuarterSeconds = 0.6;

// The samples of a sound file mixed to one channel, with its rate.
std::vector<double> ReadMono(const QString& strPath, int* pnRate, int* pnChannels, int* pnFormat)
{
    SF_INFO info{};
    SNDFILE* pFile = sf_open(strPath.toUtf8().constData(), SFM_READ, &info);
    if (pFile == nullptr)
        return {};
    std::vector<short> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(pFile, frames.data(), info.frames);
    sf_close(pFile);
    *pnRate = info.samplerate;
    *pnChannels = info.channels;
    *pnFormat = info.format;
    std::vector<double> mono(size_t(info.frames));
    for (size_t i = 0; i < mono.size(); ++i) {
        double dSum = 0;
        for (int c = 0; c < info.channels; ++c)
            dSum += frames[i * size_t(info.channels) + size_t(c)];
        mono[i] = dSum / info.channels;
    }
    return mono;
}

// The energy of 2.9 ms windows every 1.45 ms (64 samples at 44.1 kHz).
constexpr int kHop = 64;
std::vector<double> Envelope(const std::vector<double>& samples)
{
    std::vector<double> envelope;
    for (size_t i = 0; i + 2 * kHop <= samples.size(); i += kHop) {
        double dSum = 0;
        for (size_t k = i; k < i + 2 * kHop; ++k)
            dSum += samples[k] * samples[k];
        envelope.push_back(dSum);
    }
    return envelope;
}

// The onset of the note expected near the time: the first moment within
// 150 ms of it where the energy is twice what it was 3 ms before and grows
// to eight times that within 10 ms (a struck note's attack; a sounding note
// only decays or beats), holding a ten-thousandth of the loudest that
// follows; -1 when there is none.
double FindOnset(const std::vector<double>& envelope, int nRate, double dExpected)
{
    const auto hopAt = [&](double dSeconds) {
        return std::clamp<long>(long(dSeconds * nRate / kHop), 0, long(envelope.size()) - 1);
    };
    const long nBack = std::max<long>(1, hopAt(0.003));
    const long nFrom = std::max(nBack, hopAt(dExpected - 0.15));
    const long nTo = hopAt(dExpected + 0.15);
    const double dPeak = *std::max_element(envelope.begin() + hopAt(dExpected), envelope.begin() + nTo);
    for (long h = nFrom; h <= nTo; ++h) {
        const double dEarlier = envelope[size_t(h - nBack)];
        if (envelope[size_t(h)] <= 2 * dEarlier + 1 || envelope[size_t(h)] <= dPeak / 10000)
            continue;
        const auto attack = envelope.begin() + h;
        if (*std::max_element(attack, std::min(attack + hopAt(0.010) + 1, envelope.end())) > 8 * dEarlier)
            return double(h) * kHop / nRate;
    }
    return -1;
}

// The MIDI pitch whose first four harmonics hold the most energy in 93 ms
// of sound from the time (Hann window, the spectrum taken at exactly those
// frequencies), among C2 to C7.
int FindPitch(const std::vector<double>& samples, int nRate, double dFrom)
{
    constexpr int kLength = 4096;
    const size_t nStart = size_t(dFrom * nRate);
    if (nStart + kLength > samples.size())
        return -1;
    const auto magnitude = [&](double dFrequency) {
        double dRe = 0;
        double dIm = 0;
        for (int k = 0; k < kLength; ++k) {
            const double dWindow = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / (kLength - 1));
            const double dPhase = 2 * std::numbers::pi * dFrequency * k / nRate;
            dRe += samples[nStart + size_t(k)] * dWindow * std::cos(dPhase);
            dIm += samples[nStart + size_t(k)] * dWindow * std::sin(dPhase);
        }
        return std::hypot(dRe, dIm);
    };
    int nBest = -1;
    double dBest = 0;
    for (int nPitch = 36; nPitch <= 96; ++nPitch) {
        const double dFundamental = 440.0 * std::pow(2.0, (nPitch - 69) / 12.0);
        double dSum = 0;
        for (int h = 1; h <= 4; ++h)
            dSum += magnitude(h * dFundamental);
        if (dSum > dBest) {
            dBest = dSum;
            nBest = nPitch;
        }
    }
    return nBest;
}

class AudioContentTest : public ::testing::Test, public test::SoundSettingsOwner {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        CProgressDlg::SetWindowlessTasks(true);
    }
    void TearDown() override { CProgressDlg::SetWindowlessTasks(false); }
    CString Path(const char* pszName) const { return CString(m_folder.filePath(pszName).toUtf8().constData()); }

    QTemporaryDir m_folder;
};

TEST_F(AudioContentTest, TheExportSoundsEveryNoteAtItsTimeAndPitchInPlayOrder)
{
    QFile score(m_folder.filePath("arpeggio.xml"));
    ASSERT_TRUE(score.open(QIODevice::WriteOnly));
    score.write(kRepeatedArpeggio);
    score.close();
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    pScore->SetDocument(&document);
    ASSERT_TRUE(ImportMusicXmlFile(pScore, Path("arpeggio.xml").GetString()));
    document.AttachMidiToScore();

    CFluidSynthFileWriter writer(kPropFluidSynthSettings[0], kPropFluidSynthSoundfonts[0], Path("arpeggio.raw"));
    ASSERT_TRUE(writer.Prepare(&document));
    CProgressDlg progress;
    ASSERT_TRUE(writer.Write(&progress));

    const int kPitches[] = {60, 64, 67, 72, 60, 64, 67, 72, 69};
    for (const AudioExportKind kind : {AudioExportKind::kWav, AudioExportKind::kFlac}) {
        const bool bFlac = kind == AudioExportKind::kFlac;
        SCOPED_TRACE(bFlac ? "FLAC" : "WAV");
        const char* pszName = bFlac ? "arpeggio.flac" : "arpeggio.wav";
        ASSERT_EQ(AudioExportKindOfPath(Path(pszName)), kind);
        ASSERT_TRUE(EncodeRenderedAudio(Path("arpeggio.raw"), Path(pszName), kind));
        int nRate = 0;
        int nChannels = 0;
        int nFormat = 0;
        const std::vector<double> samples = ReadMono(m_folder.filePath(pszName), &nRate, &nChannels, &nFormat);
        ASSERT_EQ(nRate, 44100);
        EXPECT_EQ(nChannels, 2);
        EXPECT_EQ(nFormat, (bFlac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16);
        EXPECT_EQ(qint64(samples.size()) * 4, QFile(m_folder.filePath("arpeggio.raw")).size())
            << "every frame of the rendering";
        const std::vector<double> envelope = Envelope(samples);
        for (size_t i = 0; i < std::size(kPitches); ++i) {
            SCOPED_TRACE(i);
            const double dExpected = double(i) * kQuarterSeconds;
            const double dOnset = FindOnset(envelope, nRate, dExpected);
            EXPECT_NEAR(dOnset, dExpected, 0.010);
            EXPECT_EQ(FindPitch(samples, nRate, dExpected + 0.05), kPitches[i]);
        }
    }

    // A cancelled or failed write leaves nothing under the name.
    CProgressDlg cancelled;
    cancelled.SetCancelled();
    EXPECT_FALSE(EncodeAudioFileAsSoundFile(&cancelled, Path("arpeggio.raw"), Path("cancelled.wav"),
                                            AudioExportKind::kWav));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("cancelled.wav")));
    EXPECT_FALSE(EncodeAudioFileAsSoundFile(nullptr, Path("arpeggio.raw"), Path("no/folder.flac"),
                                            AudioExportKind::kFlac));
    EXPECT_EQ(AudioExportKindOfPath(Path("song.MP3")), AudioExportKind::kMp3);
    EXPECT_EQ(AudioExportKindOfPath(Path("song.Wav")), AudioExportKind::kWav);
}

} // namespace
} // namespace qv
