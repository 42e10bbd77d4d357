// Audio export: a score rendered by FluidSynth into raw PCM through a
// temporary Standard MIDI File of the writer's own, the WAV recorder's file,
// the reader of WAV and AIFF headers and the MP3 encoder. Whatever fails or
// is cancelled leaves no file under the name asked for.
#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/Mp3Encoder.h"
#include "MIDI/NativeSounds/WaveFileWriter.h"
#include "Shell/Quavermill4Doc.h"
#include "UI/ProgressDlg.h"

#include "../../MissingPrerequisite.h"
#include "../MidiScoreDocument.h"
#include "SoundSettingsOwner.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <cmath>

namespace qv {
namespace {

// Drives the export classes directly and judges them by the bytes they leave on disk. A fresh
// fixture serves each test, so files and stored sound properties do not pass from one to the next.
// The score test chains the stages: the document fills a temporary MIDI file, the writer turns
// that into PCM, and the encoder reads the PCM. The other tests build their input by hand, as
// header bytes, property values or pushed blocks. Both writers need their calls in order: Prepare
// before Write for the score, buffers and pushes before Finish and Write for the recorder.
class AudioExportTest : public ::testing::Test, public test::SoundSettingsOwner {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The switch is static and so outlives the fixture; TearDown clears it, or later tests in
        // the same process would inherit it.
        CProgressDlg::SetWindowlessTasks(true);
    }
    void TearDown() override
    {
        CProgressDlg::SetWindowlessTasks(false);
    }
    CString Path(const char* pszName) const { return CString(m_folder.filePath(pszName).toUtf8().constData()); }
    static QString Run(const QString& strProgram, const QStringList& args)
    {
        QProcess process;
        process.start(strProgram, args);
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static QStringList MidiTemporaries()
    {
        return QDir(QDir::tempPath()).entryList({"mid-*.mid"}, QDir::Files);
    }
    // A failed ASSERT here leaves only this helper, not the calling test. The bytes are flushed
    // when the local QFile is destroyed, so the file is complete on return.
    void WriteFile(const char* pszName, const QByteArray& bytes) const
    {
        QFile file(m_folder.filePath(pszName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Deletes the folder and its contents with the fixture, so files written by a test need no
    // cleanup.
    QTemporaryDir m_folder;
};

// A score renders through its own temporary MIDI file into raw PCM, which
// encodes into an MP3 of the same length; a cancelled render or encoding
// and an unopenable path leave nothing.
TEST_F(AudioExportTest, AScoreRendersAndEncodesIntoAnMp3OfItsLength)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    // Taken before Prepare, since the system's temporary folder may already hold matching files;
    // the later check compares lists instead of expecting none.
    const QStringList temporaries = MidiTemporaries();
    {
        // The inner scope destroys the writer before the folder is listed again; the temporary
        // MIDI file is expected to last only as long as its writer.
        CFluidSynthFileWriter writer(kPropFluidSynthSettings[0], kPropFluidSynthSoundfonts[0], Path("score.raw"));
        CProgressDlg progress;
        EXPECT_FALSE(writer.Write(&progress)) << "rendered without a prepared MIDI file";
        ASSERT_TRUE(writer.Prepare(&document));
        EXPECT_TRUE(QFile::exists(writer.GetMidiPath().ToQString()));
        EXPECT_TRUE(writer.Write(&progress));
    }
    EXPECT_EQ(MidiTemporaries(), temporaries) << "the temporary MIDI file stayed";
    QFile raw(m_folder.filePath("score.raw"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray pcm = raw.readAll();
    // 16-bit stereo at 44100 Hz takes 4 bytes a frame, 176400 a second, so the 2.0 seconds below
    // mean more than 352800 bytes.
    const double dSeconds = double(pcm.size()) / (44100 * 4);
    EXPECT_GT(dSeconds, 2.0);
    const auto* pSamples = reinterpret_cast<const int16_t*>(pcm.constData());
    double dSum = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        dSum += double(pSamples[i]) * pSamples[i];
    // Root mean square over the samples of both channels; the max keeps an empty file from
    // dividing by zero, so it fails as silence.
    EXPECT_GT(std::sqrt(dSum / std::max<qsizetype>(1, pcm.size() / 2)), 100.0) << "silence";

    ASSERT_TRUE(EncodeAudioFileAsMp3(Path("score.raw"), Path("score.mp3")));
    if (QStandardPaths::findExecutable("soxi").isEmpty())
        QV_MISSING_PREREQUISITE("soxi (Debian's packages sox and libsox-fmt-mp3) is not installed");
    EXPECT_TRUE(Run("file", {"-b", m_folder.filePath("score.mp3")}).startsWith("MPEG ADTS, layer III"));
    const double dMp3Seconds = Run("soxi", {"-D", m_folder.filePath("score.mp3")}).toDouble();
    // An MP3 holds whole frames of 1152 samples, about 26 ms each at 44100 Hz, so its length
    // cannot match the PCM exactly; 0.1 seconds allows nearly four frames.
    EXPECT_NEAR(dMp3Seconds, dSeconds, 0.1);

    CProgressDlg cancelled;
    // Cancelled before any work starts, so the outcome does not depend on timing.
    cancelled.SetCancelled();
    CFluidSynthFileWriter writer(kPropFluidSynthSettings[0], kPropFluidSynthSoundfonts[0], Path("cancelled.raw"));
    ASSERT_TRUE(writer.Prepare(&document));
    EXPECT_FALSE(writer.Write(&cancelled));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("cancelled.raw")));
    CMp3Encoder encoder(true);
    ASSERT_TRUE(encoder.Configure());
    EXPECT_FALSE(encoder.Encode(&cancelled, Path("score.raw"), Path("cancelled.mp3"), 0));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("cancelled.mp3")));

    CFluidSynthFileWriter nowhere(kPropFluidSynthSettings[0], kPropFluidSynthSoundfonts[0],
                                  Path("no/such/folder/score.raw"));
    ASSERT_TRUE(nowhere.Prepare(&document));
    // A fresh object: the cancelled state checked below can then come only from the failed Write.
    CProgressDlg progress;
    EXPECT_FALSE(nowhere.Write(&progress));
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(QFile::exists(m_folder.filePath("no")));
}

// Builds a 44-byte header whose RIFF and data sizes stay 0 even when samples follow. The numbers
// are appended in the host's byte order, which suits WAV only on a little-endian machine.
QByteArray WaveHeader(quint32 nRate, quint16 nChannels, quint16 nTag = 1)
{
    // The explicit length keeps the embedded zero bytes, at which a plain C string would end.
    QByteArray header("RIFF\0\0\0\0WAVEfmt ", 16);
    const auto le32 = [&](quint32 n) { header.append(reinterpret_cast<const char*>(&n), 4); };
    const auto le16 = [&](quint16 n) { header.append(reinterpret_cast<const char*>(&n), 2); };
    le32(16);
    le16(nTag);
    le16(nChannels);
    le32(nRate);
    le32(nRate * nChannels * 2);
    le16(quint16(nChannels * 2));
    le16(16);
    header.append("data", 4);
    le32(0);
    return header;
}

TEST_F(AudioExportTest, TheReaderFindsTheSamplesOfWavAndAiffFilesAt44100HzOnly)
{
    // AIFF: a chunk before "COMM", then "SSND" at 48 with an offset of 4:
    // the samples start 16 + 4 bytes after it.
    QByteArray aiff("FORM\0\0\0\0AIFF", 12);
    aiff.append("NAME\0\0\0\x02xy", 10);
    aiff.append("COMM\0\0\0\x12", 8);
    aiff.append("\0\x01\0\0\0\x10\0\x10", 8);
    // The rate as an 80-bit extended float: exponent 0x400E less the bias 16383 is 15, and the
    // leading mantissa bits 0xAC44 are 44100.
    aiff.append("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
    aiff.append("SSND\0\0\0\x10", 8);
    aiff.append("\0\0\0\x04\0\0\0\0", 8);
    aiff.append(QByteArray(8, '\x7F'));
    WriteFile("mono.aiff", aiff);
    WriteFile("cd.wav", WaveHeader(44100, 2) + QByteArray(400, '\0'));
    WriteFile("dat.wav", WaveHeader(48000, 2) + QByteArray(400, '\0'));
    WriteFile("five.wav", WaveHeader(44100, 5) + QByteArray(400, '\0'));
    WriteFile("adpcm.wav", WaveHeader(44100, 2, 2) + QByteArray(400, '\0'));
    WriteFile("pcm.raw", QByteArray(400, '\x10'));
    struct Case {
        const char* pszName;
        CAudioFileReader::Kind kind;
        int nChannels;
        int64_t nStart;
        // Separate from kind: a refused WAV file still counts as a container, which tells it from
        // headerless PCM.
        bool bContainer;
    };
    // The AIFF start is 12 bytes of FORM header, 10 of NAME and 26 of COMM, making 48, plus 16 +
    // 4, giving 68. Refused files report 0 channels and start 0, even where the header names five
    // channels.
    for (const Case& test : {Case{"mono.aiff", CAudioFileReader::kAiff, 1, 68, true},
                             Case{"cd.wav", CAudioFileReader::kWav, 2, 44, true},
                             Case{"dat.wav", CAudioFileReader::kNone, 0, 0, true},
                             Case{"five.wav", CAudioFileReader::kNone, 0, 0, true},
                             Case{"adpcm.wav", CAudioFileReader::kNone, 0, 0, true},
                             Case{"pcm.raw", CAudioFileReader::kNone, 0, 0, false}}) {
        CAudioFileReader reader;
        EXPECT_EQ(reader.Open(Path(test.pszName)), test.kind != CAudioFileReader::kNone) << test.pszName;
        EXPECT_EQ(reader.GetKind(), test.kind) << test.pszName;
        EXPECT_EQ(reader.GetChannels(), test.nChannels) << test.pszName;
        EXPECT_EQ(reader.GetDataStart(), test.nStart) << test.pszName;
        EXPECT_EQ(CAudioFileReader::IsAudioContainer(Path(test.pszName)), test.bContainer) << test.pszName;
    }
    // A WAV file at 48 kHz is not encoded as if it were raw PCM.
    EXPECT_FALSE(EncodeAudioFileAsMp3(Path("dat.wav"), Path("dat.mp3")));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("dat.mp3")));
}

TEST_F(AudioExportTest, TheEncoderTakesTheStoredSettingsOrItsDefaults)
{
    struct Case {
        int nBitrate, nMode, nQuality;
        int nKbps, nLameMode, nLameQuality;
    };
    // In the order of the values array below: bitrate, mode, quality.
    const PropertyId ids[] = {8369, 8368, 8370};
    // Stored values are list positions, not LAME's numbers: bitrate position 1 gives 224 and mode
    // position 0 gives 3. Positions outside the lists, such as 7 and 9, give the defaults. The -1
    // case must stay first, because properties registered by later cases remain for the rest of
    // the loop.
    for (const Case& test : {Case{-1, -1, -1, 192, 0, 5}, Case{0, 0, 0, 192, 3, 7}, Case{1, 2, 2, 224, 1, 2},
                             Case{2, 1, 1, 256, 0, 5}, Case{7, 9, 9, 192, 0, 5}}) {
        const int values[] = {test.nBitrate, test.nMode, test.nQuality};
        for (int i = 0; i < 3; ++i) {
            if (values[i] >= 0 && GetOwnerSet()->FindItem(ids[i]) == nullptr)
                RegisterInt(ids[i], FALSE, 0);
            if (values[i] >= 0)
                SetInt(ids[i], values[i]);
        }
        CMp3Encoder encoder(true);
        EXPECT_TRUE(encoder.Configure()) << test.nBitrate;
        EXPECT_EQ(encoder.GetBitrate(), test.nKbps) << test.nBitrate;
        EXPECT_EQ(encoder.GetMode(), test.nLameMode) << test.nMode;
        EXPECT_EQ(encoder.GetQuality(), test.nLameQuality) << test.nQuality;
    }
}

// The recorder's file: the header with the sizes patched, the samples as
// pushed and the trailing silence; no file when the recording fails.
TEST_F(AudioExportTest, TheWavRecorderWritesHeaderSamplesAndSilenceOrNothing)
{
    struct Case {
        const char* pszName;
        bool bFormat;
        bool bCancel;
        bool bWhole;
    };
    for (const Case& test : {Case{"whole.wav", true, false, true}, Case{"cancelled.wav", true, true, false},
                             Case{"noformat.wav", false, false, false}, Case{"no/folder.wav", true, false, false}}) {
        CWaveFileWriter writer(Path(test.pszName));
        writer.SetFormatWaitMs(100);
        // 3528 bytes are 882 stereo frames, or 20 ms. The pushes all come before Write on this one
        // thread, so the records must hold all three blocks.
        writer.PrepareBuffers(100, 3528);
        if (test.bFormat)
            writer.SetFormat(2, 44100, 16);
        const QByteArray block(3528, '\x11');
        // Pushing succeeds even without a format or with an unopenable path; those failures show
        // only in Write.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(writer.Push(block.constData(), DWORD(block.size())));
        writer.Finish();
        CProgressDlg progress;
        if (test.bCancel)
            progress.SetCancelled();
        EXPECT_EQ(writer.Write(&progress), test.bWhole) << test.pszName;
        QFile file(m_folder.filePath(test.pszName));
        ASSERT_EQ(file.exists(), test.bWhole) << test.pszName;
        if (!test.bWhole)
            continue;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const quint32 nData = 3 * 3528 + CWaveFileWriter::kTrailingSilence;
        ASSERT_EQ(bytes.size(), qsizetype(44 + nData));
        // The RIFF size leaves out its own 8 leading bytes, hence 44 - 8 = 36 plus the data.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 36 + nData);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 28), 176400u);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 32), 4);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), nData);
        EXPECT_EQ(bytes.mid(44, 3 * 3528), block.repeated(3));
        EXPECT_EQ(bytes.mid(44 + 3 * 3528), QByteArray(CWaveFileWriter::kTrailingSilence, '\0'));
    }
    // A block larger than a record is lost, and with it the recording.
    CWaveFileWriter writer(Path("lost.wav"));
    // Two records of 16 bytes: the 32-byte block would fit their total, but not a single record.
    writer.PrepareBuffers(2, 16);
    writer.SetFormat(2, 44100, 16);
    EXPECT_FALSE(writer.Push(QByteArray(32, 'x').constData(), 32));
    writer.Finish();
    CProgressDlg progress;
    EXPECT_FALSE(writer.Write(&progress));
    EXPECT_FALSE(QFile::exists(m_folder.filePath("lost.wav")));
}

} // namespace
} // namespace qv
