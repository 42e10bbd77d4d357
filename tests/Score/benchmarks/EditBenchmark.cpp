// One edit on the yardstick score (16 parts x 400 measures, about 26,000
// notes) and its undo, without layout: a quarter note inserted in the
// middle of measure 200 of the eighth part (voice 4, its own chord and
// event), then the step undone. The target is 20 ms each.
#include "YardstickScore.h"

#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <benchmark/benchmark.h>

namespace qv {
namespace {

constexpr int kPart = 7;                // the eighth part
constexpr int kSystem = 199;            // measure 200
constexpr int kPitch = 67;
constexpr int kSlot = 3;

class EditYardstick {
public:
    EditYardstick() { m_notes = BuildYardstickScore(&m_document); }
    CMeasure* Target() const
    {
        CPart* pPart = m_document.GetScore()->GetPart(kPart);
        CSystem* pSystem = pPart != nullptr ? pPart->GetSystemManager()->GetSystem(kSystem) : nullptr;
        return pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr;
    }
    bool Insert()
    {
        CTransaction* pTransaction = m_document.GetTransaction();
        pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
        const bool bInserted = Target()->InsertNoteAt(pTransaction, kPitch, 0.5, 0, kSlot) != nullptr;
        pTransaction->End();
        return bInserted;
    }
    bool Undo() { return m_document.GetHistory().Undo(); }
    int Notes() const { return m_notes; }

private:
    CQuavermill4Doc m_document;
    int m_notes = 0;
};

EditYardstick& TheEditYardstick()
{
    static EditYardstick yardstick;
    return yardstick;
}

void BM_InsertNote(benchmark::State& state)
{
    EditYardstick& yardstick = TheEditYardstick();
    if (yardstick.Target() == nullptr) {
        state.SkipWithError("no measure 200 in part 8");
        return;
    }
    for (auto _ : state) {
        if (!yardstick.Insert())
            state.SkipWithError("insert failed");
        state.PauseTiming();
        yardstick.Undo();
        state.ResumeTiming();
    }
    state.counters["notes"] = yardstick.Notes();
}
BENCHMARK(BM_InsertNote)->Unit(benchmark::kMillisecond);

void BM_UndoInsertNote(benchmark::State& state)
{
    EditYardstick& yardstick = TheEditYardstick();
    if (yardstick.Target() == nullptr) {
        state.SkipWithError("no measure 200 in part 8");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool bInserted = yardstick.Insert();
        state.ResumeTiming();
        if (!bInserted || !yardstick.Undo())
            state.SkipWithError("insert or undo failed");
    }
    state.counters["notes"] = yardstick.Notes();
}
BENCHMARK(BM_UndoInsertNote)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qv
