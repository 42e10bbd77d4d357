// Laying the yardstick score (16 parts x 400 measures, about 26,000 notes)
// out on its pages: the full layout of every part (lines, pages, column
// plans and the placement of every symbol on its staff line, then the
// registration of every page with a drawing context, as the view does
// before it paints), and the relayout after one note is inserted in
// measure 200 of part 8, which lays out only the part whose change counter
// moved. Targets: 500 ms and 50 ms. The counters give the pages, the
// graphic entries placed and the process's peak resident memory. The same
// relayout on the real yardstick file (16 x 400 MusicXML, imported as the
// program opens it: one part of sixteen staves, so an edit lays the whole
// score out again) follows; target 5 ms.
#include "ColdAndWarmRuns.h"
#include "YardstickScore.h"

#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>

// The build names the file beside the checkout; a compile-only check of
// the benchmarks does not.
#ifndef QV_YARDSTICK_FILE
#define QV_YARDSTICK_FILE "../shared/data/yardstick/yardstick-16x400.musicxml"
#endif

namespace qv {
namespace {

CQuavermill4Doc& Yardstick()
{
    static CQuavermill4Doc* pDocument = [] {
        auto* pNew = new CQuavermill4Doc;
        BuildYardstickScore(pNew);
        return pNew;
    }();
    return *pDocument;
}

// Places the symbols of every line of the part's pages that is not placed,
// as drawing each page does (a line kept from the pages before keeps its
// placement).
void PlacePart(CPart* pPart)
{
    for (int p = 0; p < pPart->GetPageCount(); ++p) {
        const CScorePage* pPage = pPart->GetPage(p);
        for (int i = 0; i < pPage->GetLayoutCount(); ++i) {
            const CSystemLayout* pLayout = pPage->GetLayout(i);
            for (int k = 0; k < pLayout->GetLineCount(); ++k) {
                CStaffLine* pLine = pLayout->GetLine(k);
                if (pLine->PlaceForDrawing())
                    pLine->BuildHandles();
            }
        }
    }
}

// The view's synchronisation: every page of the score registers its lines.
void Register(CScore* pScore, CDrawContext* pContext)
{
    pContext->Reset(ARRANGE_COLUMN);
    for (int i = 0; i < pScore->GetPageCount(); ++i)
        pScore->GetScorePage(i)->AddToDrawContext(pContext);
}

void Report(benchmark::State& state, CScore* pScore)
{
    const CRecordPools* pPools = pScore->GetRecordPools();
    state.counters["pages"] = pScore->GetPageCount();
    state.counters["entries"] = pPools->entries.GetCapacity() - pPools->entries.GetFreeCount();
    state.counters["peak_MiB"] = PeakResidentMiB();
}

void BM_LayoutYardstick(benchmark::State& state)
{
    CScore* pScore = Yardstick().GetScore();
    CDrawContext context(&pScore->GetTextStyles());
    for (auto _ : state) {
        pScore->RelayoutParts();
        for (int i = 0; i < pScore->GetPartCount(); ++i)
            PlacePart(pScore->GetPart(i));
        Register(pScore, &context);
    }
    Report(state, pScore);
}
BENCHMARK(BM_LayoutYardstick)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_RelayoutAfterNoteInsert(benchmark::State& state)
{
    CQuavermill4Doc& document = Yardstick();
    CScore* pScore = document.GetScore();
    CTransaction* pTransaction = document.GetTransaction();
    CPart* pPart = pScore->GetPart(7);
    CMeasure* pMeasure = pPart->GetSystemManager()->GetStaff(0)->GetMeasure(199);
    CDrawContext context(&pScore->GetTextStyles());
    pScore->RelayoutParts();
    for (int i = 0; i < pScore->GetPartCount(); ++i)
        PlacePart(pScore->GetPart(i));
    Register(pScore, &context);
    int synced = pScore->GetChangeCounter();
    for (auto _ : state) {
        // The edit itself is not part of the relayout.
        state.PauseTiming();
        pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
        if (pMeasure->InsertNoteAt(pTransaction, 67, 0.375, 1 << 6, 3) == nullptr)
            state.SkipWithError("no note inserted");
        pTransaction->End();
        state.ResumeTiming();
        // The editing command lays its part out again; the view notices the
        // counter moved and registers the pages before it paints.
        pScore->RelayoutEdited(pPart);
        PlacePart(pPart);
        if (pScore->GetChangeCounter() != synced) {
            Register(pScore, &context);
            synced = pScore->GetChangeCounter();
        }
        state.PauseTiming();
        document.GetHistory().Undo();
        pScore->RelayoutEdited(pPart);
        PlacePart(pPart);
        Register(pScore, &context);
        synced = pScore->GetChangeCounter();
        state.ResumeTiming();
    }
    Report(state, pScore);
}
BENCHMARK(BM_RelayoutAfterNoteInsert)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

CQuavermill4Doc* ImportedYardstick()
{
    static CQuavermill4Doc* pDocument = [] {
        auto* pNew = new CQuavermill4Doc;
        auto* pScore = new CScore;
        pNew->SetScore(pScore);
        pNew->CreateTransaction();
        if (!ImportMusicXmlFile(pScore, QV_YARDSTICK_FILE)) {
            delete pNew;
            return static_cast<CQuavermill4Doc*>(nullptr);
        }
        return pNew;
    }();
    return pDocument;
}

void BM_RelayoutImportedAfterNoteInsert(benchmark::State& state)
{
    CQuavermill4Doc* pDocument = ImportedYardstick();
    if (pDocument == nullptr) {
        state.SkipWithError("no yardstick file at " QV_YARDSTICK_FILE);
        return;
    }
    CScore* pScore = pDocument->GetScore();
    CTransaction* pTransaction = pDocument->GetTransaction();
    CPart* pPart = pScore->GetPart(0);
    // Measure 200 of the eighth staff.
    CMeasure* pMeasure = pPart->GetSystemManager()->GetStaff(7)->GetMeasure(199);
    CDrawContext context(&pScore->GetTextStyles());
    PlacePart(pPart);
    Register(pScore, &context);
    for (auto _ : state) {
        state.PauseTiming();
        pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
        if (pMeasure->InsertNoteAt(pTransaction, 67, 0.375, 1 << 6, 3) == nullptr)
            state.SkipWithError("no note inserted");
        pTransaction->End();
        state.ResumeTiming();
        pScore->RelayoutEdited(pPart);
        PlacePart(pPart);
        Register(pScore, &context);
        state.PauseTiming();
        pDocument->GetHistory().Undo();
        pScore->RelayoutEdited(pPart);
        PlacePart(pPart);
        Register(pScore, &context);
        state.ResumeTiming();
    }
    Report(state, pScore);
}
BENCHMARK(BM_RelayoutImportedAfterNoteInsert)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

} // namespace
} // namespace qv
