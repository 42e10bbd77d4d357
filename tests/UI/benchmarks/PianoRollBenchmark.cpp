// The piano roll on the yardstick score (16 parts x 400 measures),
// offscreen in a maximised window at its opening zoom: scrolling one screen
// to the right and painting it (target 16 ms, a frame at 60 Hz). Each paint
// is the view's whole client area; each of the first runs is printed, the
// first of the process the cold one.
#include "YardstickWindowBench.h"

#include "Mac/MacMFC/MDITestKit.h"

#include "MIDI/Midi.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Pagging/MusicFont.h"
#include "UI/EmfFrm.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiPianoRoll.h"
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
#include <memory>
#include <string>

namespace qv {
namespace {

using qv::testing::MdiTestMainFrame;
using qv::testing::ProcessPendingEvents;

// The yardstick saved once, opened through the score template, and a piano
// roll on its model.
class PianoRollBench : public qv::testing::YardstickWindowBench {
public:
    PianoRollBench()
    {
        CQuavermill4Doc* pDocument = OpenYardstick();
        if (pDocument == nullptr)
            return;
        CFrameWnd* pFrame = OpenPianoRoll(pDocument, GetPianoRollTemplate());
        if (pFrame == nullptr)
            return;
        pFrame->GetSafeHwnd()->showMaximized();
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr && m_pRoll == nullptr)
            m_pRoll = dynamic_cast<CMidiPianoRoll*>(pDocument->GetNextView(pos));
    }
    ~PianoRollBench() { CloseAll(); }
    CMidiPianoRoll* Roll() const { return m_pRoll; }

private:
    CMidiPianoRoll* m_pRoll = nullptr;
};

std::unique_ptr<PianoRollBench> g_pPianoRollBench;

// One screen further right each run (back to the start at the end), and
// the paint of the whole view.
void BM_PianoRollScrollOneScreen(benchmark::State& state)
{
    if (g_pPianoRollBench == nullptr)
        g_pPianoRollBench = std::make_unique<PianoRollBench>();
    CMidiPianoRoll* pRoll = g_pPianoRollBench->Roll();
    if (pRoll == nullptr) {
        state.SkipWithError("no piano roll on the yardstick");
        return;
    }
    const int nScreen = pRoll->GetContentRect().Width();
    const int nEnd = pRoll->GetContentSize().cx - nScreen;
    int nRun = 0;
    double dSlowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int x = pRoll->GetScrollPos(SB_HORZ) + nScreen;
        if (x > nEnd)
            x = 0;
        pRoll->ScrollToPosition(CPoint(x, pRoll->GetScrollPos(SB_VERT)));
        pRoll->GetScrollArea()->viewport()->repaint();
        const double dMs = timer.nsecsElapsed() / 1e6;
        if (nRun < 3)
            std::fprintf(stderr, "scroll one screen and paint, run %d: %.2f ms\n", nRun + 1, dMs);
        dSlowest = std::max(dSlowest, dMs);
        ++nRun;
    }
    // A frame is late when the slowest one is, whatever the mean.
    state.counters["slowest_ms"] = dSlowest;
}
BENCHMARK(BM_PianoRollScrollOneScreen)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
} // namespace qv

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qv::RegisterMusicFont();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::g_pPianoRollBench.reset();
    return 0;
}
