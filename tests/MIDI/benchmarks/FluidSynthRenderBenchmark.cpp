// bench_fluidsynth_render [--repeats N] [--seconds S] SOUNDFONT FILE:
// renders a Standard MIDI File into a raw 16-bit stereo file through the
// program's render player, and the same file with the same soundfont through
// FluidSynth's command-line program ("fluidsynth -ni -F OUT -T raw"), in one
// process, alternately. The first run of each is printed beside the median
// of N warm repeats (3 by default), with the ratio of the two speeds and
// whether the two files hold the same samples.
//
// FILE may also be a score (.roz, .xml or .musicxml): it is opened as the
// program opens it, and its MIDI model, built from the score, is written
// through the program's MIDI writer as the audio export writes it (format 1,
// articulations kept). With --seconds the MIDI file is cut after its first S
// seconds (every channel's notes are ended there), and both render the cut.
// With --mp3 each run also encodes its rendering as MP3, ours through the
// program's encoder (its default settings), the command line's through the
// lame program with the same bit rate, mode and quality: the audio export
// beside "fluidsynth -F" and "lame". With --wav or --flac each run also writes
// its rendering as a 16-bit WAV or FLAC file, ours through the program's
// export (libsndfile) after the raw rendering, the command line's by
// "fluidsynth -T wav" or "-T flac" straight from the MIDI file; the samples
// of the two files are compared.
// Exit status 0 when both rendered, 1 otherwise, 2 for a wrong command line.
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/NativeSounds/FluidSynthRenderPlayer.h"
#include "MIDI/NativeSounds/Mp3Encoder.h"
#include "MIDI/NativeSounds/SoundFileEncoder.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <QtWidgets/QApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qv;

namespace {

struct RenderRun {
    double dMs = 0;
    qint64 nBytes = 0;
    qint64 nMp3Bytes = 0;
};

// The MP3 file beside a raw one, or empty without --mp3.
std::string& Mp3Path(bool bOurs)
{
    static std::string s_paths[2];
    return s_paths[bOurs ? 1 : 0];
}

// "wav" or "flac" with --wav or --flac, else empty.
std::string& SoundFileType()
{
    static std::string s_type;
    return s_type;
}

// The sound file beside a raw one (ours or the command line's).
std::string SoundFilePath(const std::string& strRaw)
{
    return strRaw.substr(0, strRaw.size() - 3) + SoundFileType();
}

// The frames of a sound file as libsndfile reads them; empty when it does not.
std::vector<short> SoundFileFrames(const std::string& strPath)
{
    SF_INFO info{};
    SNDFILE* pFile = sf_open(strPath.c_str(), SFM_READ, &info);
    if (pFile == nullptr)
        return {};
    std::vector<short> frames(size_t(info.frames) * size_t(info.channels));
    frames.resize(size_t(sf_readf_short(pFile, frames.data(), info.frames)) * size_t(info.channels));
    sf_close(pFile);
    return frames;
}

double ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

RenderRun RenderOurs(const std::string& strSoundfont, const std::string& strMidi, const std::string& strOut)
{
    const auto start = std::chrono::steady_clock::now();
    CFluidSynthRenderPlayer player(strMidi, strSoundfont);
    if (!player.StartFileRender(strOut, "raw"))
        return {};
    while (player.IsPlaying() && player.RenderBlock()) {
    }
    player.Stop();
    player.Finish();
    if (!SoundFileType().empty()
        && !EncodeAudioFileAsSoundFile(nullptr, CString(strOut.c_str()), CString(SoundFilePath(strOut).c_str()),
                                       SoundFileType() == "flac" ? AudioExportKind::kFlac : AudioExportKind::kWav))
        return {};
    if (!Mp3Path(true).empty()) {
        CMp3Encoder encoder(true);
        if (!encoder.Configure() ||
            !encoder.Encode(nullptr, CString(strOut.c_str()), CString(Mp3Path(true).c_str()), 0))
            return {};
    }
    RenderRun run{ElapsedMs(start), 0};
    run.nBytes = QFile(QString::fromStdString(strOut)).size();
    if (!Mp3Path(true).empty())
        run.nMp3Bytes = QFile(QString::fromStdString(Mp3Path(true))).size();
    return run;
}

RenderRun RenderCli(const std::string& strSoundfont, const std::string& strMidi, const std::string& strOut)
{
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    const bool bSoundFile = !SoundFileType().empty();
    process.start("fluidsynth", {"-ni", "-F", QString::fromStdString(bSoundFile ? SoundFilePath(strOut) : strOut), "-T",
                                 QString::fromStdString(bSoundFile ? SoundFileType() : "raw"),
                                 QString::fromStdString(strSoundfont), QString::fromStdString(strMidi)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    if (bSoundFile) {
        // The rendering's length counts in frames of the file written.
        return RenderRun{ElapsedMs(start), qint64(SoundFileFrames(SoundFilePath(strOut)).size()) * 2};
    }
    if (!Mp3Path(false).empty()) {
        // The settings of the program's encoder without stored ones.
        CMp3Encoder encoder(true);
        encoder.Configure();
        const char* pszMode = encoder.GetMode() == 3 ? "m" : encoder.GetMode() == 1 ? "j" : "s";
        QProcess lame;
        lame.start("lame", {"--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "--signed", "--little-endian", "-b",
                            QString::number(encoder.GetBitrate()), "-m", pszMode, "-q",
                            QString::number(encoder.GetQuality()), QString::fromStdString(strOut),
                            QString::fromStdString(Mp3Path(false))});
        if (!lame.waitForFinished(-1) || lame.exitCode() != 0)
            return {};
    }
    RenderRun run{ElapsedMs(start), 0};
    run.nBytes = QFile(QString::fromStdString(strOut)).size();
    if (!Mp3Path(false).empty())
        run.nMp3Bytes = QFile(QString::fromStdString(Mp3Path(false))).size();
    return run;
}

// ---------------------------------------------------------------- scores

bool IsScoreFile(const std::string& strPath)
{
    for (const char* pszExtension : {".roz", ".xml", ".musicxml"}) {
        const size_t n = std::strlen(pszExtension);
        if (strPath.size() > n && strPath.compare(strPath.size() - n, n, pszExtension) == 0)
            return true;
    }
    return false;
}

// Opens the score as the program does, builds its MIDI model and writes it
// as the audio export does.
bool WriteScoreMidi(const std::string& strScore, const std::string& strMidi)
{
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        std::fprintf(stderr, "bench_fluidsynth_render: %s\n", pszText);
        return 1;
    };
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    bool bOpened = false;
    if (strScore.size() > 4 && strScore.compare(strScore.size() - 4, 4, ".roz") == 0) {
        CRozReader reader{CString(strScore.c_str()), nullptr};
        bOpened = reader.Load() && pScore->OpenRoz(&document, &reader);
    } else {
        pScore->SetDocument(&document);
        bOpened = ImportMusicXmlFile(pScore, strScore.c_str());
    }
    if (!bOpened)
        return false;
    document.AttachMidiToScore();
    if (document.GetMidi() == nullptr)
        return false;
    document.GetMidi()->SetFileFormat(1);
    CMidiFileWriter writer(document.GetMidi());
    return writer.Write(MIDI_MODE_PERFORMED, CString(strMidi.c_str()));
}

// A Standard MIDI File cut after its first seconds: the events before the
// cut, then on every channel that sounded "all notes off" and the end of
// each track.
struct SmfEvent {
    long long nTick;
    std::vector<unsigned char> bytes; // status included
};

bool ReadVarLen(const std::vector<unsigned char>& data, size_t& i, size_t end, unsigned& nValue)
{
    nValue = 0;
    for (int n = 0; n < 4 && i < end; ++n) {
        const unsigned char b = data[i++];
        nValue = (nValue << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

void PutVarLen(std::vector<unsigned char>& out, unsigned nValue)
{
    unsigned char bytes[5];
    int n = 0;
    do {
        bytes[n++] = (unsigned char)(nValue & 0x7F);
        nValue >>= 7;
    } while (nValue != 0);
    for (int k = n - 1; k >= 0; --k)
        out.push_back((unsigned char)(bytes[k] | (k > 0 ? 0x80 : 0)));
}

bool CutMidiFile(const std::string& strIn, const std::string& strOut, double dSeconds)
{
    QFile in(QString::fromStdString(strIn));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = in.readAll();
    const std::vector<unsigned char> data(all.begin(), all.end());
    if (data.size() < 14 || std::memcmp(data.data(), "MThd", 4) != 0)
        return false;
    const int nTracks = data[10] << 8 | data[11];
    const int nDivision = data[12] << 8 | data[13];
    if (nDivision <= 0 || nDivision >= 0x8000)
        return false;
    std::vector<std::vector<SmfEvent>> tracks;
    std::map<long long, unsigned> tempi{{0, 500000}};
    size_t i = 14;
    for (int t = 0; t < nTracks && i + 8 <= data.size(); ++t) {
        const size_t nLength = size_t(data[i + 4]) << 24 | size_t(data[i + 5]) << 16 | size_t(data[i + 6]) << 8 | data[i + 7];
        const size_t end = std::min(data.size(), i + 8 + nLength);
        i += 8;
        std::vector<SmfEvent> events;
        long long nTick = 0;
        unsigned char running = 0;
        while (i < end) {
            unsigned nDelta = 0;
            if (!ReadVarLen(data, i, end, nDelta) || i >= end)
                return false;
            nTick += nDelta;
            SmfEvent event{nTick, {}};
            unsigned char status = data[i];
            if (status < 0x80)
                status = running;
            else
                ++i;
            event.bytes.push_back(status);
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                const size_t nFrom = i;
                if (status == 0xFF)
                    ++i;
                unsigned nSize = 0;
                if (!ReadVarLen(data, i, end, nSize) || i + nSize > end)
                    return false;
                event.bytes.insert(event.bytes.end(), data.begin() + long(nFrom), data.begin() + long(i + nSize));
                i += nSize;
                if (status == 0xFF && data[nFrom] == 0x51 && nSize == 3)
                    tempi[nTick] = unsigned(data[i - 3]) << 16 | unsigned(data[i - 2]) << 8 | data[i - 1];
                if (status == 0xFF && data[nFrom] == 0x2F)
                    break;
            } else if (status >= 0x80) {
                running = status;
                const int nData = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                for (int k = 0; k < nData && i < end; ++k)
                    event.bytes.push_back(data[i++]);
            } else {
                return false;
            }
            events.push_back(std::move(event));
        }
        i = end;
        tracks.push_back(std::move(events));
    }
    // The tick of the cut, through the tempo map.
    double dLeft = dSeconds;
    long long nCut = 0;
    for (auto it = tempi.begin(); it != tempi.end(); ++it) {
        const auto next = std::next(it);
        const double dSpan = next == tempi.end() ? 1e300 : double(next->first - it->first) * it->second / 1e6 / nDivision;
        if (dSpan >= dLeft) {
            nCut = it->first + (long long)(dLeft * 1e6 * nDivision / it->second);
            break;
        }
        dLeft -= dSpan;
    }
    std::vector<unsigned char> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0,
                                      (unsigned char)(nDivision >> 8), (unsigned char)nDivision};
    out[10] = (unsigned char)(tracks.size() >> 8);
    out[11] = (unsigned char)tracks.size();
    for (const auto& events : tracks) {
        std::vector<unsigned char> body;
        long long nLast = 0;
        bool channels[16] = {};
        for (const SmfEvent& event : events) {
            if (event.nTick >= nCut || (event.bytes[0] == 0xFF && event.bytes[1] == 0x2F))
                continue;
            PutVarLen(body, unsigned(event.nTick - nLast));
            nLast = event.nTick;
            body.insert(body.end(), event.bytes.begin(), event.bytes.end());
            if (event.bytes[0] < 0xF0)
                channels[event.bytes[0] & 0x0F] = true;
        }
        for (int c = 0; c < 16; ++c) {
            if (!channels[c])
                continue;
            PutVarLen(body, unsigned(nCut - nLast));
            nLast = nCut;
            body.insert(body.end(), {(unsigned char)(0xB0 | c), 123, 0});
        }
        PutVarLen(body, unsigned(std::max(0LL, nCut - nLast)));
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k', (unsigned char)(body.size() >> 24), (unsigned char)(body.size() >> 16),
                               (unsigned char)(body.size() >> 8), (unsigned char)body.size()});
        out.insert(out.end(), body.begin(), body.end());
    }
    QFile file(QString::fromStdString(strOut));
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) == qint64(out.size());
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rendering speed in audio seconds per wall second.
double Speed(const RenderRun& run)
{
    return run.dMs > 0 ? double(run.nBytes) / (44100.0 * 4) / (run.dMs / 1000) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int nRepeats = 3;
    double dSeconds = 0;
    bool bMp3 = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
            nRepeats = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            dSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--mp3") == 0)
            bMp3 = true;
        else if (std::strcmp(argv[i], "--wav") == 0 || std::strcmp(argv[i], "--flac") == 0)
            SoundFileType() = argv[i] + 2;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_fluidsynth_render [--repeats N] [--seconds S] [--mp3|--wav|--flac] SOUNDFONT "
                             "FILE.mid|SCORE\n");
        return 2;
    }
    QTemporaryDir folder;
    if (IsScoreFile(args[1])) {
        const std::string strWritten = folder.filePath("score.mid").toStdString();
        if (!WriteScoreMidi(args[1], strWritten)) {
            std::fprintf(stderr, "%s: the score does not open or its MIDI file is not written\n", args[1].c_str());
            return 1;
        }
        args[1] = strWritten;
    }
    if (dSeconds > 0) {
        const std::string strCut = folder.filePath("cut.mid").toStdString();
        if (!CutMidiFile(args[1], strCut, dSeconds)) {
            std::fprintf(stderr, "%s: not a Standard MIDI File this tool cuts\n", args[1].c_str());
            return 1;
        }
        args[1] = strCut;
    }
    const std::string strOurs = folder.filePath("ours.raw").toStdString();
    const std::string strCli = folder.filePath("cli.raw").toStdString();
    if (bMp3) {
        Mp3Path(true) = folder.filePath("ours.mp3").toStdString();
        Mp3Path(false) = folder.filePath("cli.mp3").toStdString();
    }
    std::vector<RenderRun> ours, cli;
    for (int i = 0; i <= nRepeats; ++i) {
        ours.push_back(RenderOurs(args[0], args[1], strOurs));
        cli.push_back(RenderCli(args[0], args[1], strCli));
        if (ours.back().nBytes == 0 || cli.back().nBytes == 0) {
            std::fprintf(stderr, "%s: rendering failed (ours %lld bytes, command line %lld bytes)\n", args[1].c_str(),
                         (long long)ours.back().nBytes, (long long)cli.back().nBytes);
            return 1;
        }
    }
    std::vector<double> ourSpeeds, cliSpeeds;
    for (size_t i = 1; i < ours.size(); ++i) {
        ourSpeeds.push_back(Speed(ours[i]));
        cliSpeeds.push_back(Speed(cli[i]));
    }
    QFile oursFile(QString::fromStdString(strOurs)), cliFile(QString::fromStdString(strCli));
    bool bSame = false;
    if (!SoundFileType().empty()) {
        const std::vector<short> oursFrames = SoundFileFrames(SoundFilePath(strOurs));
        const std::vector<short> cliFrames = SoundFileFrames(SoundFilePath(strCli));
        bSame = !oursFrames.empty() && cliFrames.size() >= oursFrames.size()
                && std::equal(oursFrames.begin(), oursFrames.end(), cliFrames.begin());
    } else {
        bSame = oursFile.open(QIODevice::ReadOnly) && cliFile.open(QIODevice::ReadOnly) &&
                cliFile.readAll().startsWith(oursFile.readAll());
    }
    const double dWarmOurs = Median(ourSpeeds), dWarmCli = Median(cliSpeeds);
    std::printf("%s: audio %.1f s (ours) / %.1f s (command line)\n", args[1].c_str(),
                double(ours[0].nBytes) / (44100.0 * 4), double(cli[0].nBytes) / (44100.0 * 4));
    std::printf("  ours:         cold %.0f ms (%.1fx real time), warm median %.1fx real time\n", ours[0].dMs,
                Speed(ours[0]), dWarmOurs);
    std::printf("  command line: cold %.0f ms (%.1fx real time), warm median %.1fx real time\n", cli[0].dMs,
                Speed(cli[0]), dWarmCli);
    std::printf("  ours / command line: cold %.0f %%, warm %.0f %%; samples %s\n",
                100 * Speed(ours[0]) / std::max(1e-9, Speed(cli[0])), 100 * dWarmOurs / std::max(1e-9, dWarmCli),
                bSame ? "identical" : "differ");
    if (bMp3)
        std::printf("  MP3 (rendering and encoding timed together): ours %lld bytes, lame %lld bytes\n",
                    (long long)ours[0].nMp3Bytes, (long long)cli[0].nMp3Bytes);
    if (!SoundFileType().empty())
        std::printf("  %s (rendering and writing timed together): ours %lld bytes, fluidsynth %lld bytes\n",
                    SoundFileType().c_str(), (long long)QFile(QString::fromStdString(SoundFilePath(strOurs))).size(),
                    (long long)QFile(QString::fromStdString(SoundFilePath(strCli))).size());
    return 0;
}
