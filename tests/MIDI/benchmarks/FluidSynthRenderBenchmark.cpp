// bench_fluidsynth_render [--repeats N] [--seconds S] SOUNDFONT FILE.mid:
// renders the MIDI file into a raw 16-bit stereo file through the program's
// render player, and the same file with the same soundfont through
// FluidSynth's command-line program ("fluidsynth -ni -F OUT -T raw"), in one
// process, alternately. The first run of each is printed beside the median
// of N warm repeats (3 by default), with the ratio of the two speeds and
// whether the two files hold the same samples. With --seconds only the
// first S seconds of our rendering are timed (the command-line program
// always renders the whole file; its time is scaled by the length rendered).
// Exit status 0 when both rendered, 1 otherwise, 2 for a wrong command line.
#include "MIDI/NativeSounds/FluidSynthRenderPlayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qv;

namespace {

struct RenderRun {
    double dMs = 0;
    qint64 nBytes = 0;
};

double ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

RenderRun RenderOurs(const std::string& strSoundfont, const std::string& strMidi, const std::string& strOut,
                     double dSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    CFluidSynthRenderPlayer player(strMidi, strSoundfont);
    if (!player.StartFileRender(strOut, "raw"))
        return {};
    const long long nMaxBlocks =
        dSeconds > 0 ? (long long)(dSeconds * 44100 / std::max(1, player.GetPeriodSize())) : -1;
    long long nBlocks = 0;
    while (player.IsPlaying() && (nMaxBlocks < 0 || nBlocks < nMaxBlocks) && player.RenderBlock())
        ++nBlocks;
    player.Stop();
    player.Finish();
    RenderRun run{ElapsedMs(start), 0};
    run.nBytes = QFile(QString::fromStdString(strOut)).size();
    return run;
}

RenderRun RenderCli(const std::string& strSoundfont, const std::string& strMidi, const std::string& strOut)
{
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start("fluidsynth", {"-ni", "-F", QString::fromStdString(strOut), "-T", "raw",
                                 QString::fromStdString(strSoundfont), QString::fromStdString(strMidi)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    RenderRun run{ElapsedMs(start), 0};
    run.nBytes = QFile(QString::fromStdString(strOut)).size();
    return run;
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
    QCoreApplication app(argc, argv);
    int nRepeats = 3;
    double dSeconds = 0;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
            nRepeats = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            dSeconds = std::atof(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench_fluidsynth_render [--repeats N] [--seconds S] SOUNDFONT FILE.mid\n");
        return 2;
    }
    QTemporaryDir folder;
    const std::string strOurs = folder.filePath("ours.raw").toStdString();
    const std::string strCli = folder.filePath("cli.raw").toStdString();
    std::vector<RenderRun> ours, cli;
    for (int i = 0; i <= nRepeats; ++i) {
        ours.push_back(RenderOurs(args[0], args[1], strOurs, dSeconds));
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
    const bool bSame = oursFile.open(QIODevice::ReadOnly) && cliFile.open(QIODevice::ReadOnly) &&
                       cliFile.readAll().startsWith(oursFile.readAll());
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
    return 0;
}
