// The score window on the yardstick score (16 parts x 400 measures, about
// 26,000 notes), offscreen: the first paint of the score pane after the
// score opened through the score template (target 300 ms, the first run is
// the cold one), scrolling one screen down and painting it at 100 % and at
// 400 % (target 16 ms, a frame at 60 Hz), and zooming from 100 % to 200 %
// with the paint that follows (target 50 ms). Each paint is the viewport's
// whole client area, painted at once. Editing: a keystroke in the in-place
// text editor with its paint, and the paste of one measure at a vertical
// event with the relayout, the sync and the paint that follow (target 20 ms
// each; each run printed, the first the cold one). A quarter note clicked
// into the first staff with the palette's note tool: the insertion, the
// relayout of its part, the sync and the paint (target 30 ms). Closing the
// window of a score of 50, 100 and 200 parts (target 50 ms for 100).
#include "ColdAndWarmRuns.h"
#include "RealYardstick.h"
#include "YardstickWindowBench.h"

#include "Ids/ToolIds.h"
#include "Mac/MacMFC/MDITestKit.h"

#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/Pagging/TextTools.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/EmfFrm.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/ProgressDlg.h"
#include "UI/Quavermill4View.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace qv {
namespace {

using qv::testing::MdiTestMainFrame;
using qv::testing::ProcessPendingEvents;

// The yardstick in a maximised score window.
class ScoreViewBench : public qv::testing::YardstickWindowBench {
public:
    // Opens the yardstick into a maximised score window; its score pane.
    CQuavermill4View* Open() { return ShowScorePane(OpenYardstick()); }
    // The same for a score file.
    CQuavermill4View* Open(const std::string& path) { return ShowScorePane(OpenFile(path)); }

private:
    static CQuavermill4View* ShowScorePane(CQuavermill4Doc* pDocument)
    {
        if (pDocument == nullptr)
            return nullptr;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr) {
            auto* pView = dynamic_cast<CQuavermill4View*>(pDocument->GetNextView(pos));
            if (pView != nullptr && pView->IsScorePane()) {
                pView->GetParentFrame()->GetSafeHwnd()->showMaximized();
                return pView;
            }
        }
        return nullptr;
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<ScoreViewBench> g_pScoreViewBench;

ScoreViewBench& Bench()
{
    if (g_pScoreViewBench == nullptr)
        g_pScoreViewBench = std::make_unique<ScoreViewBench>();
    return *g_pScoreViewBench;
}

void ReleaseScoreViewBench()
{
    if (g_pScoreViewBench != nullptr)
        g_pScoreViewBench->CloseAll();
    g_pScoreViewBench.reset();
}

void PaintNow(CQuavermill4View* pView)
{
    pView->GetScrollArea()->viewport()->repaint();
}

// Open, let the window take its size, then the first paint (timed alone;
// each run printed, the first of the process the cold one).
void BM_FirstPaintAfterOpening(benchmark::State& state)
{
    int nRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench().CloseAll();
        CQuavermill4View* pView = Bench().Open();
        if (pView == nullptr) {
            state.SkipWithError("the yardstick does not open");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        PaintNow(pView);
        std::fprintf(stderr, "first paint, run %d: %.1f ms\n", ++nRun, timer.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_FirstPaintAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole way from the file to the painted window: reading the file,
// laying the score out, the frame and its views, the first paint. Each
// run's time is printed, the first (cold) one apart from the others.
void BM_OpenAndFirstPaint(benchmark::State& state)
{
    int nRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench().CloseAll();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        CQuavermill4View* pView = Bench().Open();
        if (pView == nullptr) {
            state.SkipWithError("the yardstick does not open");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        PaintNow(pView);
        std::fprintf(stderr, "open and first paint, run %d: %lld ms\n", ++nRun, timer.elapsed());
    }
}
BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same for the real 16 x 400 yardstick saved as a score file
// (RealYardstick.h), target 100 ms cold: one run a repetition, the first of
// the process reported as cold beside the median of the others.
void BM_OpenRealRozAndFirstPaint(benchmark::State& state)
{
    const std::string path = RealYardstickRoz(400);
    if (path.empty()) {
        state.SkipWithError("the real yardstick cannot be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Bench().CloseAll();
        state.ResumeTiming();
        CQuavermill4View* pView = Bench().Open(path);
        if (pView == nullptr) {
            state.SkipWithError("the real yardstick does not open");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        PaintNow(pView);
    }
}
BENCHMARK(BM_OpenRealRozAndFirstPaint)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// The score pane of an open yardstick, painted once, at the zoom command.
CQuavermill4View* ReadyView(UINT nZoomCommand)
{
    static CQuavermill4View* pView = nullptr;
    if (pView == nullptr) {
        Bench().CloseAll();
        pView = Bench().Open();
        ProcessPendingEvents();
    }
    if (pView != nullptr) {
        pView->OnZoomCommand(nZoomCommand);
        pView->ScrollToPosition(CPoint(0, pView->GetScrollLimit(SB_VERT) / 3));
        PaintNow(pView);
    }
    return pView;
}

// One screen down and painted, then one screen up and painted: two scrolls.
void BM_ScrollOneScreen(benchmark::State& state)
{
    CQuavermill4View* pView = ReadyView(UINT(state.range(0)));
    if (pView == nullptr) {
        state.SkipWithError("the yardstick does not open");
        return;
    }
    bool bDown = true;
    // A frame is missed by the slowest scroll, not by the mean; its own
    // processor time tells work from waiting for a shared core.
    qint64 nSlowest = 0;
    double dSlowestCpu = 0.0;
    int nRun = 0;
    int nSlowestRun = 0;
    const auto threadCpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double dCpu = threadCpuMs();
        pView->OnVScroll(bDown ? SB_PAGEDOWN : SB_PAGEUP, 0, nullptr);
        PaintNow(pView);
        if (timer.nsecsElapsed() > nSlowest) {
            nSlowest = timer.nsecsElapsed();
            dSlowestCpu = threadCpuMs() - dCpu;
            nSlowestRun = nRun;
        }
        ++nRun;
        bDown = !bDown;
    }
    state.counters["zoom%"] = pView->GetZoomPercentRoundedUp();
    state.counters["slowest_ms"] = double(nSlowest) / 1e6;
    state.counters["its_cpu_ms"] = dSlowestCpu;
    state.counters["its_run"] = nSlowestRun;
}
BENCHMARK(BM_ScrollOneScreen)->Arg(ID_ZOOM_100)->Arg(ID_ZOOM_100 + 2)->Unit(benchmark::kMillisecond);

void BM_Zoom100To200(benchmark::State& state)
{
    CQuavermill4View* pView = ReadyView(ID_ZOOM_100);
    if (pView == nullptr) {
        state.SkipWithError("the yardstick does not open");
        return;
    }
    for (auto _ : state) {
        pView->OnZoomCommand(ID_ZOOM_100 + 1);
        PaintNow(pView);
        state.PauseTiming();
        pView->OnZoomCommand(ID_ZOOM_100);
        PaintNow(pView);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Zoom100To200)->Unit(benchmark::kMillisecond);

// The editing context of the view scrolled to the top and painted; null,
// with the benchmark stopped, without one.
ScoreContext* EditingContextAtTop(benchmark::State& state, CQuavermill4View* pView)
{
    ScoreContext* pContext = pView != nullptr ? pView->GetContext() : nullptr;
    if (pContext == nullptr) {
        state.SkipWithError("the yardstick does not open");
        return nullptr;
    }
    pView->ScrollToPosition(CPoint(0, 0));
    PaintNow(pView);
    return pContext;
}

// One keystroke typed into the text editor and the paint that shows it.
void BM_TextEditorKeystroke(benchmark::State& state)
{
    CQuavermill4View* pView = ReadyView(ID_ZOOM_100);
    ScoreContext* pContext = EditingContextAtTop(state, pView);
    if (pContext == nullptr)
        return;
    const CPoint point(300, 200);
    pContext->Texts().BeginNewText(ScorePointerRecord{point, pContext->ToLayout(point)}, 1);
    int nRun = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        pView->OnChar(UINT(U'a' + nRun % 26), 1, 0);
        PaintNow(pView);
        if (nRun < 3)
            std::fprintf(stderr, "keystroke, run %d: %.2f ms\n", nRun + 1, timer.nsecsElapsed() / 1e6);
        ++nRun;
        if (nRun % 40 == 0) {
            state.PauseTiming();
            pView->OnKeyDown(CTextEditor::VK_EDIT_RETURN, 1, 1); // Shift+Return: a new line
            state.ResumeTiming();
        }
    }
    // The typed text is not kept in the score.
    pContext->GetTextEditor()->SetText(CTextLines());
    pContext->Texts().EndTextEdit(false);
}
BENCHMARK(BM_TextEditorKeystroke)->Unit(benchmark::kMillisecond);

// One measure of the first part copied, then pasted at the first vertical
// event of another measure: the paste step, the relayout of the part, the
// sync of the editing context and the paint; undo (not timed) after each.
void BM_PasteOneMeasure(benchmark::State& state)
{
    CQuavermill4View* pView = ReadyView(ID_ZOOM_100);
    ScoreContext* pContext = EditingContextAtTop(state, pView);
    if (pContext == nullptr)
        return;
    CScore* pScore = pView->GetScore();
    CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    const CMeasure* pSource = pManager->GetSystem(1)->GetMeasure(0);
    CGraphicEntryPool& pool = pScore->GetRecordPools()->entries;
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        auto* pStem = pool[i].pool != nullptr ? dynamic_cast<CDurationChunk*>(pool[i].chunk) : nullptr;
        if (pStem != nullptr && pStem->GetVerticalEvent() != nullptr && pStem->GetVerticalEvent()->GetMeasure() == pSource)
            pContext->GetSelection()->AddDrawnItem(&pool[i]);
    }
    // The Select tool, as a user selecting notes has it: the copy keeps what
    // the palette's mode and tool may act on, and the note-insert mode of a
    // fresh palette acts on no chord without a tool.
    CPaletteManager& palettes = GetPaletteManager();
    palettes.ResetForTesting();
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_SELECT);
    pContext->Copy();
    if (CScoreClipboard::ForApplication().IsEmpty()) {
        palettes.ResetForTesting();
        state.SkipWithError("the measure was not copied");
        return;
    }
    int nRun = 0;
    for (auto _ : state) {
        const std::vector<CVerticalEventChunk*> events = pManager->GetSystem(3)->GetMeasure(0)->CollectEvents();
        QElapsedTimer timer;
        timer.start();
        if (events.empty() || !pContext->PasteAtObject(events.front(), false)) {
            palettes.ResetForTesting();
            state.SkipWithError("nothing was pasted");
            return;
        }
        PaintNow(pView);
        if (nRun < 3)
            std::fprintf(stderr, "paste of one measure, run %d: %.2f ms\n", nRun + 1, timer.nsecsElapsed() / 1e6);
        ++nRun;
        state.PauseTiming();
        pContext->Undo();
        PaintNow(pView);
        state.ResumeTiming();
    }
    palettes.ResetForTesting();
}
BENCHMARK(BM_PasteOneMeasure)->Unit(benchmark::kMillisecond)->Iterations(30);

// A quarter clicked onto the middle line of the first staff with the
// note tool: the press inserts it (one step), lays the part out and syncs,
// then the window paints; undo (not timed) after each.
void BM_InsertNoteByClick(benchmark::State& state)
{
    CQuavermill4View* pView = ReadyView(ID_ZOOM_100);
    ScoreContext* pContext = EditingContextAtTop(state, pView);
    if (pContext == nullptr)
        return;
    CPaletteManager& palettes = GetPaletteManager();
    palettes.ResetForTesting();
    palettes.SelectTool(ID_TOOL_NOTE_QUARTER);
    const DrawStaffEntry& staff = pContext->GetDrawContext().GetPageEntry(0)->staffEntries.at(0);
    const CPoint scroll = pView->GetScrollPosition();
    const CPoint click(pContext->ToPixels(staff.left) + 400 - scroll.x + pView->GetRulerLeft(),
                       staff.top + 2 * staff.space - scroll.y + pView->GetRulerTop());
    pView->OnMouseMove(0, click);
    PaintNow(pView);
    CScoreWindowDoc* pDocument = pView->GetScoreDocument();
    int nRun = 0;
    for (auto _ : state) {
        const int nSteps = pDocument->GetHistory().GetUndoCount();
        QElapsedTimer timer;
        timer.start();
        pView->OnLButtonDown(MK_LBUTTON, click);
        pView->OnLButtonUp(0, click);
        PaintNow(pView);
        if (nRun < 3)
            std::fprintf(stderr, "note inserted by a click, run %d: %.2f ms\n", nRun + 1, timer.nsecsElapsed() / 1e6);
        ++nRun;
        if (pDocument->GetHistory().GetUndoCount() != nSteps + 1) {
            state.SkipWithError("the click inserted nothing");
            return;
        }
        state.PauseTiming();
        pContext->Undo();
        PaintNow(pView);
        state.ResumeTiming();
    }
    palettes.ResetForTesting();
}
BENCHMARK(BM_InsertNoteByClick)->Unit(benchmark::kMillisecond)->Iterations(30);

// Closing the window of a score of many parts (the argument; 20 measures
// each), as the user closes it: the frame, its views and the document go.
// Target 50 ms for 100 parts; twice the parts should take about twice the
// time. Each run is printed.
void BM_CloseWindowManyParts(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/parts.roz").toStdString();
    {
        CQuavermill4Doc document;
        BuildYardstickScore(&document, 20261214, YardstickSize{int(state.range(0)), 20});
        if (!document.OnSaveDocument(path.c_str())) {
            state.SkipWithError("the score cannot be saved");
            return;
        }
    }
    Bench().CloseAll();
    int nRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (Bench().OpenFile(path) == nullptr) {
            state.SkipWithError("the score does not open");
            return;
        }
        ProcessPendingEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        Bench().CloseAll();
        std::fprintf(stderr, "close of %d parts, run %d: %.1f ms\n", int(state.range(0)), ++nRun,
                     timer.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_CloseWindowManyParts)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qv

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qv::RegisterMusicFont();
    qv::AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, qv::UINT, qv::UINT) {
        std::fprintf(stderr, "%s\n", pszText);
        return 1;
    };
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::ReleaseScoreViewBench();
    return 0;
}
