// bench_musicxml_import [--repeats N] [--roz OUT] FILE...: times the MusicXML
// import of each file with the full layout the view needs before it first
// paints (every line of every page places its symbols, every page registers
// its lines), as the program opens a MusicXML file. The first run in the
// process is what a user waits for, so it is printed beside the median of N
// warm repeats (5 by default), each as wall-clock and CPU time, with the
// time per 1,000 notes and the process's peak resident memory after the
// first run. --roz saves the first run's score as a score file to OUT, so
// that two builds can be compared byte for byte. One line per file:
//   FILE: notes 26814, pages 212, cold 2400 ms (cpu 2390 ms), warm median
//   ... , cpu per 1000 notes: cold 89.1 ms, warm 80.2 ms, peak memory 130 MiB
// Exit status 0 when every file imported, 1 otherwise, 2 for a wrong
// command line. Not run by CTest.
#include "BenchmarkClock.h"
#include "Base/HeapSetup.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Score/Measure.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace qv;

namespace {

using ImportTiming = bench::RunTiming;
using bench::MedianOf;

int CountImportedNotes(const CScore& score)
{
    int notes = 0;
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CSystemManager* pManager = score.GetPart(p)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            const CSystem* pSystem = pManager->GetSystem(j);
            for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
                const CMeasure* pMeasure = pSystem->GetMeasure(i);
                if (pMeasure == nullptr)
                    continue;
                for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
                    const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
                    for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                        if (const auto* pStem = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                            notes += int(pStem->GetNotes().size());
                    }
                }
            }
        }
    }
    return notes;
}

// One import with its layout into the caller's new score.
bool TimeOneImport(const char* pszFile, ImportTiming* pTiming, CScore* pScore)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = bench::ProcessCpuMs();
    if (!ImportMusicXmlFile(pScore, pszFile))
        return false;
    CDrawContext context(&pScore->GetTextStyles());
    context.Reset(ARRANGE_COLUMN);
    for (int i = 0; i < pScore->GetPageCount(); ++i) {
        CScorePage* pPage = pScore->GetScorePage(i);
        pPage->RelayoutSystems();
        pPage->AddToDrawContext(&context);
    }
    pTiming->cpuMs = bench::ProcessCpuMs() - cpuStart;
    pTiming->wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
}

bool BenchmarkFile(const char* pszFile, int nRepeats, const char* pszRoz)
{
    ImportTiming cold;
    int nNotes = 0;
    int nPages = 0;
    {
        CScore score;
        if (!TimeOneImport(pszFile, &cold, &score)) {
            std::printf("%s: import false\n", pszFile);
            return false;
        }
        nNotes = CountImportedNotes(score);
        nPages = score.GetPageCount();
        if (pszRoz != nullptr) {
            CRozWriter writer{CString(pszRoz)};
            if (!score.Write(&writer, false) || !writer.Save()) {
                std::printf("%s: the score file %s cannot be saved\n", pszFile, pszRoz);
                return false;
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = double(usage.ru_maxrss) / 1024.0;
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < nRepeats; ++i) {
        ImportTiming warm;
        CScore score;
        if (!TimeOneImport(pszFile, &warm, &score))
            return false;
        wall.push_back(warm.wallMs);
        cpu.push_back(warm.cpuMs);
    }
    const double perThousand = nNotes > 0 ? 1000.0 / nNotes : 0;
    std::printf("%s: notes %d, pages %d, cold %.0f ms (cpu %.0f ms), warm median %.0f ms (cpu %.0f ms) of %d, "
                "cpu per 1000 notes: cold %.1f ms, warm %.1f ms, peak memory %.0f MiB\n",
                pszFile, nNotes, nPages, cold.wallMs, cold.cpuMs, MedianOf(wall), MedianOf(cpu), nRepeats,
                cold.cpuMs * perThousand, MedianOf(cpu) * perThousand, peakMiB);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does, so that the first run pays what it pays there.
    qv::base::SetUpHeap();
    int nRepeats = 5;
    const char* pszRoz = nullptr;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "--repeats") == 0)
            nRepeats = std::max(0, std::atoi(argv[first + 1]));
        else if (std::strcmp(argv[first], "--roz") == 0)
            pszRoz = argv[first + 1];
        else
            break;
    }
    if (first >= argc || argv[first][0] == '-' || (pszRoz != nullptr && argc - first != 1)) {
        std::fprintf(stderr, "usage: bench_musicxml_import [--repeats N] [--roz OUT] FILE...\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int status = 0;
    for (int i = first; i < argc; ++i)
        status = BenchmarkFile(argv[i], nRepeats, pszRoz) ? status : 1;
    return status;
}
