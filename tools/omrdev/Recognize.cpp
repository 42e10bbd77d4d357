/*
 * Recognises one or more image pages into a single score, reports timings and writes the score as
 * ROZ and MusicXML. The command builds a list of a part item followed by the pages, preloads them,
 * and gives list and score to a recognition job that calls back into a lambda here for each page.
 * That lambda sets the options, runs the recognizer and prints one line under a mutex. After the
 * run the score can be counted and set beside a truth file. The files are written only if the job
 * reports success.
 */
#include "Recognize.h"

#include "Image/ImageFiles.h"
#include "IO/MusicXmlExporter.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Shell/Quavermill4Doc.h"
#include "Shell/Quavermill4DocRecognition.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/ProgressDlg.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace qv;

namespace omrdev {

namespace {

int RecognizeUsage()
{
    std::fprintf(stderr, "usage: omrdev recognize PAGE.tif [PAGE.tif ...] [--page N] [--truth PAGE.json] "
                         "[--out BASE] [--workers N] [--ossias]\n");
    return 2;
}

// Answers each message with OK, so that recognition goes on without anyone at the keyboard.
int PrintRecognitionMessage(const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "omrdev: %s: %s\n", caption, text);
    return IDOK;
}

// CPU time of the calling thread in seconds: 2 s and 500000000 ns give 2.5. Only the difference of
// two calls on the same thread is meaningful, and work done on other threads is not in it.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What the recognised score holds, counted as the truth pages count it.
struct Counts {
    // A further count needs a field here, its counting in both CountScore and CountTruth, and a
    // row in the table the command prints.
    int systems = 0;
    int measures = 0;
    int noteheads = 0;
    int rests = 0;
    int clefs = 0;
};

// The number of systems comes from the caller, because a CSystem in the score is one column of
// measures and not a line of the page. Each column adds one measure per part however many staves
// it has, so two parts of 10 columns give 20.
Counts CountScore(const CScore* pScore, int nSystems)
{
    Counts counts;
    counts.systems = nSystems;
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        counts.measures += pManager->GetSystemCount();
        for (int j = 0; j < pManager->GetSystemCount(); ++j)
            for (int i = 0; i < pManager->GetSystem(j)->GetMeasureCount(); ++i)
                for (CMeasureChunk* pChunk : pManager->GetSystem(j)->GetMeasure(i)->GetChunks()) {
                    if (dynamic_cast<CClefChunk*>(pChunk) != nullptr)
                        ++counts.clefs;
                    // The cast gives null for chunks that are no vertical event, and the loop
                    // condition then skips the voices. An empty voice slot fails both casts below
                    // and counts as nothing; a chord counts once for each of its notes.
                    auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
                    for (int v = 0; pEvent != nullptr && v < CVerticalEventChunk::kVoiceSlots; ++v) {
                        CDurationChunk* pVoice = pEvent->GetVoiceChunk(v);
                        if (auto* pChord = dynamic_cast<CStemChunk*>(pVoice))
                            counts.noteheads += int(pChord->GetNotes().size());
                        else if (dynamic_cast<CRestChunk*>(pVoice) != nullptr)
                            ++counts.rests;
                    }
                }
    }
    return counts;
}

// Returns false if the file cannot be opened or holds no JSON object with content. The measures
// and the kinds are added to what counts already holds, so the caller must pass it zeroed.
bool CountTruth(const std::string& path, Counts& counts)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject truth = QJsonDocument::fromJson(file.readAll()).object();
    if (truth.isEmpty())
        return false;
    const QJsonArray systems = truth["systems"].toArray();
    counts.systems = int(systems.size());
    for (const QJsonValue& system : systems) {
        const QJsonArray range = system.toObject()["measures"].toArray();
        // Both ends of the range belong to the system: [5, 8] is 8 - 5 + 1 = 4 measures. A system
        // without such a pair still counts as a system but adds no measures.
        if (range.size() == 2)
            counts.measures += range[1].toInt() - range[0].toInt() + 1;
    }
    const QJsonObject kinds = truth["counts"].toObject();
    // Kinds are summed by prefix, so every sort of notehead, rest or clef falls into one total and
    // other kinds are left out.
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        const QString kind = it.key();
        if (kind.startsWith("notehead_"))
            counts.noteheads += it.value().toInt();
        else if (kind.startsWith("rest_"))
            counts.rests += it.value().toInt();
        else if (kind.startsWith("clef_"))
            counts.clefs += it.value().toInt();
    }
    return true;
}

} // namespace

int RunRecognizeCommand(int argc, char** argv)
{
    std::vector<std::string> paths;
    std::string truth, base;
    // 0 means that every page of each file is taken; --page itself accepts nothing below 1.
    int nPage = 0;
    int nWorkers = 1;
    // The program's Ossias option, off by default as there.
    bool bOssias = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            nPage = std::atoi(argv[++i]);
            if (nPage < 1)
                return RecognizeUsage();
        } else if (std::strcmp(argv[i], "--truth") == 0 && i + 1 < argc) {
            truth = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            base = argv[++i];
        } else if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc) {
            nWorkers = std::atoi(argv[++i]);
            if (nWorkers < 1 || nWorkers > 64)
                return RecognizeUsage();
        } else if (std::strcmp(argv[i], "--ossias") == 0) {
            bOssias = true;
        } else if (argv[i][0] == '-') {
            return RecognizeUsage();
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    if (paths.empty())
        return RecognizeUsage();
    if (base.empty()) {
        base = paths.front();
        // Only a dot after the last slash starts an extension: "scans/page.tif" becomes
        // "scans/page", while "scans.old/page" stays whole.
        const std::size_t dot = base.find_last_of('.');
        const std::size_t slash = base.find_last_of('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            base.erase(dot);
    }
    Counts expected;
    if (!truth.empty() && !CountTruth(truth, expected)) {
        std::fprintf(stderr, "omrdev: %s is no truth page\n", truth.c_str());
        return 2;
    }
    SetRecognitionMessageHandler(PrintRecognitionMessage);

    // The list as the recognition dialog hands it on: a part item, then
    // the pages.
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CRecogList list;
    list.AddTail(new CRecogPage("Recognized", 0, new CRecogList));
    // Counts the pages alone, without the part item, for the progress display and the summary.
    int nPages = 0;
    for (const std::string& path : paths) {
        int nCount = 0;
        // Each file is checked while the list is built, so a missing page ends the command before
        // anything is loaded or recognised.
        if (CountImagePages(path.c_str(), &nCount) != 0 || nCount < 1 || nPage > nCount) {
            std::fprintf(stderr, "omrdev: %s: no page %d to recognise\n", path.c_str(), nPage > 0 ? nPage : 1);
            return 2;
        }
        // With page 3 asked for, the loop runs from 3 to 3; without --page, a file of four pages
        // gives 1 to 4.
        for (int k = nPage > 0 ? nPage : 1; k <= (nPage > 0 ? nPage : nCount); ++k, ++nPages)
            list.AddTail(new CRecogPage(CString(path.c_str()), k));
    }
    // Loading is timed apart from the run, so that the run's seconds do not contain the reading of
    // files.
    const auto loadStart = std::chrono::steady_clock::now();
    PreloadPages(&document, &list, nullptr);
    const double dLoad = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();

    CRecognitionJob job(pScore, &list, nullptr);
    std::mutex printing;
    // The lambda holds the mutex and the ossia option by reference, so both must live until the
    // job has run. The thread clock is read at the start and the end of the same call, which keeps
    // the difference valid on whichever thread the page runs.
    job.SetPageRecognition([&](CPageRecognizer& recognizer, const PageJob& page, CScoreBuilder& builder,
                               IProgress* pRow) {
        const auto start = std::chrono::steady_clock::now();
        const double dCpu = ThreadSeconds();
        // The program's default options: tuplets read (omrdev has no
        // application whose properties the job would read).
        recognizer.SetRecognizeTuplets(true);
        recognizer.SetRecognizeTablature(true);
        recognizer.SetRecognizeOssias(bOssias);
        const bool bRecognized =
            recognizer.RecognizePage(page.item->GetBilevel(), page.path, page.pageNumber, page.recognizeText, builder, pRow);
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The lock is taken after the wall time is measured and covers only the printing, so pages
        // are recognised side by side and waiting for another page's line is not counted in those
        // seconds.
        std::lock_guard lock(printing);
        std::printf("page %s, p. %d: %s in %.3f s (cpu %.3f s)\n", page.path.GetString(), page.pageNumber,
                    bRecognized ? "recognised" : "failed", dSeconds, ThreadSeconds() - dCpu);
        return bRecognized;
    });
    // A failed page goes on, as OK in the program's question.
    job.SetQuestion([](const CString& strText, const CString&, UINT) {
        std::fprintf(stderr, "omrdev: %s\n", strText.GetString());
        return IDOK;
    });
    CMultithreadProgressDlg progress(nWorkers, nPages, nullptr, nullptr);
    const auto runStart = std::chrono::steady_clock::now();
    const bool bRecognized = job.StartRecognitionThreads(&progress);
    const double dRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    const RecognitionSummary summary = job.PageStatistics();
    std::printf("pages %d of %d recognised, %d systems; load %.3f s, run %.3f s with %d worker%s\n", summary.pages,
                nPages, summary.systems, dLoad, dRun, nWorkers, nWorkers == 1 ? "" : "s");
    // The summary is printed even for a failed run, but no file is written.
    if (!bRecognized)
        return 3;

    if (!truth.empty()) {
        const Counts found = CountScore(pScore, summary.systems);
        std::printf("%-10s %6s %6s\n", "kind", "truth", "found");
        // Pointers to members let one loop read the same field from both sets of counts.
        const std::pair<const char*, int Counts::*> kinds[] = {
            {"systems", &Counts::systems}, {"measures", &Counts::measures}, {"noteheads", &Counts::noteheads},
            {"rests", &Counts::rests},     {"clefs", &Counts::clefs},
        };
        for (const auto& [name, member] : kinds)
            std::printf("%-10s %6d %6d\n", name, expected.*member, found.*member);
    }
    const std::string roz = base + ".roz";
    const std::string xml = base + ".xml";
    bool bWritten = document.OnSaveDocument(roz.c_str());
    // The export stands on the left of && so that the MusicXML file is tried even when the ROZ
    // file failed; a failure of either gives exit status 1.
    bWritten = ExportMusicXmlTask(nullptr, pScore, CString(xml.c_str())) && bWritten;
    std::printf("%s %s, %s\n", bWritten ? "wrote" : "could not write", roz.c_str(), xml.c_str());
    return bWritten ? 0 : 1;
}

} // namespace omrdev
