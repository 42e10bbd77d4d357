// bench_musicxml_export [--repeats N] FILE OUT: imports FILE once (not
// timed), then times its MusicXML export to OUT as the document's export
// command runs it (ExportMusicXmlTask: the page layout brought up to date,
// every score part's file built and saved). The first export in the process
// is printed beside the median and the range of N warm repeats (5 by
// default), each as wall-clock and CPU time, with the three steps of one
// more export timed apart: the layout, building the text, saving it. One
// line per step. Exit status 0 when every export was saved, 1 otherwise, 2
// for a wrong command line. Not run by CTest.
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "IO/XmlWriter.h"
#include "Score/Score.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

using namespace qv;

namespace {

struct ExportTiming {
    double wallMs = 0;
    double cpuMs = 0;
};

double ExportCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the call: wall clock and the process's CPU time.
template <typename Fn>
ExportTiming TimeExportStep(Fn fn)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ExportCpuMs();
    fn();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            ExportCpuMs() - cpuStart};
}

double ExportMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int nRepeats = 5;
    int first = 1;
    if (argc > 3 && std::strcmp(argv[1], "--repeats") == 0) {
        nRepeats = std::max(0, std::atoi(argv[2]));
        first = 3;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: bench_musicxml_export [--repeats N] FILE OUT\n");
        return 2;
    }
    const char* pszFile = argv[first];
    const CString strOut(argv[first + 1]);
    CScore score;
    if (!ImportMusicXmlFile(&score, pszFile)) {
        std::printf("%s: import false\n", pszFile);
        return 1;
    }
    bool bSaved = true;
    const ExportTiming cold = TimeExportStep([&] { bSaved = ExportMusicXmlTask(nullptr, &score, strOut) && bSaved; });
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < nRepeats; ++i) {
        const ExportTiming warm =
            TimeExportStep([&] { bSaved = ExportMusicXmlTask(nullptr, &score, strOut) && bSaved; });
        wall.push_back(warm.wallMs);
        cpu.push_back(warm.cpuMs);
    }
    std::printf("%s: export cold %.0f ms (cpu %.0f ms), warm median %.0f ms (cpu %.0f ms), range %.0f-%.0f ms of %d\n",
                pszFile, cold.wallMs, cold.cpuMs, ExportMedian(wall), ExportMedian(cpu),
                wall.empty() ? 0.0 : *std::min_element(wall.begin(), wall.end()),
                wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end()), nRepeats);

    // The steps of the first score part's export, one after the other.
    CMusicXmlExporter* pExporter = nullptr;
    const ExportTiming layout = TimeExportStep([&] { pExporter = new CMusicXmlExporter(&score, strOut); });
    CXmlWriter writer;
    const ExportTiming build = TimeExportStep([&] { pExporter->WriteDocument(&writer, 0); });
    const ExportTiming save =
        TimeExportStep([&] { bSaved = writer.SaveToFile(pExporter->FileNameOfPart(0)) && bSaved; });
    delete pExporter;
    std::printf("steps: layout %.0f ms (cpu %.0f), text %.0f ms (cpu %.0f), %d bytes, save %.0f ms (cpu %.0f)\n",
                layout.wallMs, layout.cpuMs, build.wallMs, build.cpuMs, writer.GetLength(), save.wallMs, save.cpuMs);
    return bSaved ? 0 : 1;
}
