// Saving and opening the yardstick score (16 parts x 400 measures, about
// 26,000 notes) as a score file, as the document does: the writer's buffer
// stored through the mirror, and the file read, linked and renumbered into a
// new document's score. The targets are 40 ms to open and 30 ms to save on
// one core. The counters give the file's size, the notes and the process's
// peak resident memory. The same on the real yardstick files (the
// orchestral MusicXML score of 16 parts, 400 and 1600 measures, saved by the
// program as score files; RealYardstick.h): targets 60 ms cold and 30 ms
// warm to open the 16 x 400 file, 30 ms to save it, 100 ms to open it as a
// document.
#include "ColdAndWarmRuns.h"
#include "RealYardstick.h"
#include "YardstickScore.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qv {
namespace {

class Yardstick {
public:
    Yardstick()
    {
        m_notes = BuildYardstickScore(&m_document);
        m_path = (m_folder.path() + "/yardstick.roz").toStdString();
        CRozWriter writer{CString(m_path.c_str())};
        if (!m_document.GetScore()->Write(&writer, false) || !writer.Save()) {
            std::fprintf(stderr, "the yardstick score cannot be saved\n");
            std::abort();
        }
        m_bytes = writer.GetLength();
    }
    CQuavermill4Doc& Document() { return m_document; }
    const std::string& Path() const { return m_path; }
    int Notes() const { return m_notes; }
    int Bytes() const { return m_bytes; }

private:
    QTemporaryDir m_folder;
    CQuavermill4Doc m_document;
    std::string m_path;
    int m_notes = 0;
    int m_bytes = 0;
};

Yardstick& TheYardstick()
{
    static Yardstick yardstick;
    return yardstick;
}

void Report(benchmark::State& state)
{
    state.counters["notes"] = TheYardstick().Notes();
    state.counters["file_bytes"] = TheYardstick().Bytes();
    state.counters["peak_MiB"] = PeakResidentMiB();
}

void BM_SaveYardstick(benchmark::State& state)
{
    const std::string path = TheYardstick().Path() + ".saved";
    CScore* pScore = TheYardstick().Document().GetScore();
    for (auto _ : state) {
        CRozWriter writer{CString(path.c_str())};
        const bool bSaved = pScore->Write(&writer, false) && writer.Save();
        if (!bSaved)
            state.SkipWithError("save failed");
    }
    Report(state);
}
BENCHMARK(BM_SaveYardstick)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_OpenYardstick(benchmark::State& state)
{
    const CString path(TheYardstick().Path().c_str());
    std::unique_ptr<CQuavermill4Doc> pDocument;
    for (auto _ : state) {
        // Closing the previous document is not part of opening.
        state.PauseTiming();
        pDocument = std::make_unique<CQuavermill4Doc>();
        state.ResumeTiming();
        pDocument->SetScore(new CScore);
        pDocument->CreateTransaction();
        CRozReader reader(path, pDocument.get());
        if (!reader.Load() || !pDocument->GetScore()->OpenRoz(pDocument.get(), &reader))
            state.SkipWithError("open failed");
    }
    Report(state);
    pDocument.reset();
}
BENCHMARK(BM_OpenYardstick)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// Opening and saving as the program does, through the score document: the
// open checks the file and fills a new document; the save goes through the
// document's safe save and takes the path.
void BM_OpenYardstickDocument(benchmark::State& state)
{
    const std::string& path = TheYardstick().Path();
    std::unique_ptr<CQuavermill4Doc> pDocument;
    for (auto _ : state) {
        state.PauseTiming();
        pDocument = std::make_unique<CQuavermill4Doc>();
        state.ResumeTiming();
        if (!pDocument->OnOpenDocument(path.c_str()))
            state.SkipWithError("open failed");
    }
    Report(state);
    pDocument.reset();
}
BENCHMARK(BM_OpenYardstickDocument)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_SaveYardstickDocument(benchmark::State& state)
{
    const std::string path = TheYardstick().Path() + ".document.roz";
    CQuavermill4Doc& document = TheYardstick().Document();
    for (auto _ : state) {
        if (!document.SaveByType(path.c_str(), CQuavermill4Doc::kSaveRoz, false))
            state.SkipWithError("save failed");
    }
    Report(state);
}
BENCHMARK(BM_SaveYardstickDocument)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// Building the score through the builder's transaction, for comparison.
void BM_BuildYardstick(benchmark::State& state)
{
    for (auto _ : state) {
        CQuavermill4Doc document;
        benchmark::DoNotOptimize(BuildYardstickScore(&document));
    }
    Report(state);
}
BENCHMARK(BM_BuildYardstick)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// Closing a score of many parts (the argument; 20 measures each): the
// document and everything it holds deleted, as closing its window does.
// Target 50 ms for 100 parts; twice the parts should take about twice the
// time.
void BM_CloseManyParts(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pDocument = std::make_unique<CQuavermill4Doc>();
        BuildYardstickScore(pDocument.get(), 20261214, YardstickSize{int(state.range(0)), 20});
        pDocument->GetScore()->RelayoutParts();
        state.ResumeTiming();
        pDocument.reset();
    }
}
BENCHMARK(BM_CloseManyParts)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// ---- the real yardstick files, by their measures

void ReportRealFile(benchmark::State& state, const std::string& path)
{
    state.counters["file_bytes"] = double(QFileInfo(QString::fromStdString(path)).size());
    state.counters["peak_MiB"] = PeakResidentMiB();
}

void BM_OpenRealRoz(benchmark::State& state)
{
    const std::string path = RealYardstickRoz(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the real yardstick cannot be made");
        return;
    }
    std::unique_ptr<CQuavermill4Doc> pDocument;
    for (auto _ : state) {
        state.PauseTiming();
        pDocument = std::make_unique<CQuavermill4Doc>();
        state.ResumeTiming();
        pDocument->SetScore(new CScore);
        pDocument->CreateTransaction();
        CRozReader reader(CString(path.c_str()), pDocument.get());
        if (!reader.Load() || !pDocument->GetScore()->OpenRoz(pDocument.get(), &reader))
            state.SkipWithError("open failed");
        // Closing the document is not part of opening.
        state.PauseTiming();
        pDocument.reset();
        state.ResumeTiming();
    }
    ReportRealFile(state, path);
}
BENCHMARK(BM_OpenRealRoz)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_OpenRealRozDocument(benchmark::State& state)
{
    const std::string path = RealYardstickRoz(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the real yardstick cannot be made");
        return;
    }
    std::unique_ptr<CQuavermill4Doc> pDocument;
    for (auto _ : state) {
        state.PauseTiming();
        pDocument = std::make_unique<CQuavermill4Doc>();
        state.ResumeTiming();
        if (!pDocument->OnOpenDocument(path.c_str()))
            state.SkipWithError("open failed");
        state.PauseTiming();
        pDocument.reset();
        state.ResumeTiming();
    }
    ReportRealFile(state, path);
}
BENCHMARK(BM_OpenRealRozDocument)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_SaveRealRozDocument(benchmark::State& state)
{
    const std::string path = RealYardstickRoz(int(state.range(0)));
    std::unique_ptr<CQuavermill4Doc> pDocument(OpenRealYardstick(path));
    if (pDocument == nullptr) {
        state.SkipWithError("the real yardstick does not open");
        return;
    }
    const std::string target = path + ".saved.roz";
    for (auto _ : state) {
        if (!pDocument->SaveByType(target.c_str(), CQuavermill4Doc::kSaveRoz, false))
            state.SkipWithError("save failed");
    }
    ReportRealFile(state, target);
    pDocument.reset();
    QFile::remove(QString::fromStdString(target));
}
BENCHMARK(BM_SaveRealRozDocument)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// Closing the real yardstick's document: the score, its MIDI model and its
// pages deleted, as closing its window does.
void BM_CloseRealRozDocument(benchmark::State& state)
{
    const std::string path = RealYardstickRoz(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CQuavermill4Doc> pDocument(OpenRealYardstick(path));
        state.ResumeTiming();
        if (pDocument == nullptr)
            state.SkipWithError("the real yardstick does not open");
        pDocument.reset();
    }
    ReportRealFile(state, path);
}
BENCHMARK(BM_CloseRealRozDocument)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

} // namespace
} // namespace qv
