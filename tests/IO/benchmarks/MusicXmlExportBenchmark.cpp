// bench_musicxml_export [--repeats N] FILE OUT: imports FILE once (not
// timed), then times its MusicXML export to OUT as the document's export
// command runs it (ExportMusicXmlTask: the page layout brought up to date,
// every score part's file built and saved). The first export in the process
// is printed beside the median and the range of N warm repeats (5 by
// default), each as wall-clock and CPU time, with the three steps of one
// more export timed apart: the layout, building the text, saving it. One
// line per step. Exit status 0 when every export was saved, 1 otherwise, 2
// for a wrong command line. Not run by CTest.
#include "BenchmarkClock.h"
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "IO/XmlWriter.h"
#include "Score/Score.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qv;

using bench::MedianOf;
using bench::RunTiming;
using bench::TimeRun;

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
    const RunTiming cold = TimeRun([&] { bSaved = ExportMusicXmlTask(nullptr, &score, strOut) && bSaved; });
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < nRepeats; ++i) {
        const RunTiming warm =
            TimeRun([&] { bSaved = ExportMusicXmlTask(nullptr, &score, strOut) && bSaved; });
        wall.push_back(warm.wallMs);
        cpu.push_back(warm.cpuMs);
    }
    std::printf("%s: export cold %.0f ms (cpu %.0f ms), warm median %.0f ms (cpu %.0f ms), range %.0f-%.0f ms of %d\n",
                pszFile, cold.wallMs, cold.cpuMs, MedianOf(wall), MedianOf(cpu),
                wall.empty() ? 0.0 : *std::min_element(wall.begin(), wall.end()),
                wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end()), nRepeats);

    // The steps of the first score part's export, one after the other.
    CMusicXmlExporter* pExporter = nullptr;
    const RunTiming layout = TimeRun([&] { pExporter = new CMusicXmlExporter(&score, strOut); });
    CXmlWriter writer;
    const RunTiming build = TimeRun([&] { pExporter->WriteDocument(&writer, 0); });
    const RunTiming save =
        TimeRun([&] { bSaved = writer.SaveToFile(pExporter->FileNameOfPart(0)) && bSaved; });
    delete pExporter;
    std::printf("steps: layout %.0f ms (cpu %.0f), text %.0f ms (cpu %.0f), %d bytes, save %.0f ms (cpu %.0f)\n",
                layout.wallMs, layout.cpuMs, build.wallMs, build.cpuMs, writer.GetLength(), save.wallMs, save.cpuMs);
    return bSaved ? 0 : 1;
}
