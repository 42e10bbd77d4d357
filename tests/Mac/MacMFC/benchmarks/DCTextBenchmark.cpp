// Text through a device context: each font keeps the QFont and QFontMetrics it
// was realised as, so measuring and drawing 10,000 short texts does not build
// them 10,000 times. The "Rebuilt" cases give the font its record again before
// every text, which throws the kept objects away: the cost the cache saves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/FontAliases.h"

#include <cstdio>

namespace qv {
namespace {

constexpr int kTexts = 10000;

struct TextCanvas {
    TextCanvas() : image(800, 600, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        font.CreateFont(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Times New Roman");
        font.GetLogFont(&record);
    }
    QImage image;
    CFont font;
    LOGFONT record{};
};

// Short texts of a score: bar numbers, dynamics and tempo words.
const char* ShortText(int i)
{
    static const char* const texts[] = {"12", "mf", "rit.", "Allegro", "a tempo", "pp", "Fine", "D.C."};
    return texts[i % 8];
}

void DrawTexts(benchmark::State& state, bool bRebuild)
{
    TextCanvas canvas;
    CDC dc(nullptr, new QPainter(&canvas.image), nullptr);
    dc.SelectObject(&canvas.font);
    // Centred on the point, as bar numbers and dynamics are: every text is
    // measured before it is drawn.
    dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i) {
            if (bRebuild)
                canvas.font.CreateFontIndirect(&canvas.record);
            dc.TextOut(20 + (i * 37) % 760, 20 + (i * 13) % 560, CString(ShortText(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void MeasureTexts(benchmark::State& state, bool bRebuild)
{
    TextCanvas canvas;
    CDC dc(nullptr, new QPainter(&canvas.image), nullptr);
    dc.SelectObject(&canvas.font);
    long total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i) {
            if (bRebuild)
                canvas.font.CreateFontIndirect(&canvas.record);
            total += dc.GetTextExtent(CString(ShortText(i))).cx;
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_TextOut_Cached(benchmark::State& state) { DrawTexts(state, false); }
void BM_TextOut_Rebuilt(benchmark::State& state) { DrawTexts(state, true); }
void BM_GetTextExtent_Cached(benchmark::State& state) { MeasureTexts(state, false); }
void BM_GetTextExtent_Rebuilt(benchmark::State& state) { MeasureTexts(state, true); }

BENCHMARK(BM_TextOut_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOut_Rebuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTextExtent_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTextExtent_Rebuilt)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qv

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::InstallFontAliases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
