// The score's MIDI model on the yardstick score (16 parts x 400 measures,
// about 26,000 notes): the whole model built from the score (target under
// 100 ms), and one note's pitch edited in measure 200 of the eighth part,
// timed as the whole step with the resynchronisation of its MIDI measure
// and as that resynchronisation alone (target under 1 ms). Each runs once
// per repetition: the first repetition is the cold run, reported beside the
// warm median; the first build of the process is reported as first_build_ms.
#include "ColdAndWarmRuns.h"
#include "YardstickScore.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiScoreSync.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace qv {
namespace {

constexpr int kMidiBenchPart = 7;     // the eighth part
constexpr int kMidiBenchSystem = 199; // measure 200

class MidiYardstick {
public:
    MidiYardstick()
    {
        m_nNotes = BuildYardstickScore(&m_document);
        // The very first build in the process, which pays for fresh memory,
        // is timed here; the benchmark's cold run is the first rebuild.
        const auto start = std::chrono::steady_clock::now();
        m_document.AttachMidiToScore();
        m_dFirstBuildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    double FirstBuildMs() const { return m_dFirstBuildMs; }
    CScore* Score() { return m_document.GetScore(); }
    CMidi* Midi() { return m_document.GetMidi(); }
    CMeasure* Target()
    {
        CPart* pPart = Score()->GetPart(kMidiBenchPart);
        CSystem* pSystem = pPart != nullptr ? pPart->GetSystemManager()->GetSystem(kMidiBenchSystem) : nullptr;
        return pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr;
    }
    // The first note head of the target measure.
    CNoteChunk* TargetNote()
    {
        CMeasure* pMeasure = Target();
        for (CVerticalEventChunk* pEvent = pMeasure != nullptr ? pMeasure->FindNextEvent(nullptr) : nullptr;
             pEvent != nullptr; pEvent = pMeasure->FindNextEvent(pEvent)) {
            for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
                auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot));
                if (pStem != nullptr && pStem->GetNoteAt(0) != nullptr)
                    return pStem->GetNoteAt(0);
            }
        }
        return nullptr;
    }
    bool EditPitch()
    {
        CNoteChunk* pNote = TargetNote();
        if (pNote == nullptr)
            return false;
        const int nPitch = pNote->GetSoundingPitch(false);
        CTransaction* pTransaction = m_document.GetTransaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pNote->SetSoundingPitch(nPitch < 100 ? nPitch + 2 : nPitch - 2, pTransaction);
        pTransaction->End();
        const auto* pMidiNote = dynamic_cast<const CMidiNote*>(TargetNote()->GetMidiNote());
        return pMidiNote != nullptr && pMidiNote->GetPitch() != nPitch;
    }
    bool Undo() { return m_document.GetHistory().Undo(); }
    int Notes() const { return m_nNotes; }

private:
    CQuavermill4Doc m_document;
    int m_nNotes = 0;
    double m_dFirstBuildMs = 0;
};

MidiYardstick& TheMidiYardstick()
{
    static MidiYardstick yardstick;
    return yardstick;
}

void BM_BuildMidiModel(benchmark::State& state)
{
    MidiYardstick& yardstick = TheMidiYardstick();
    for (auto _ : state) {
        if (!BuildMidiFromScore(yardstick.Score(), yardstick.Midi()))
            state.SkipWithError("the model was not built");
    }
    state.counters["notes"] = yardstick.Notes();
    state.counters["first_build_ms"] = yardstick.FirstBuildMs();
}
BENCHMARK(BM_BuildMidiModel)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_EditPitchStep(benchmark::State& state)
{
    MidiYardstick& yardstick = TheMidiYardstick();
    for (auto _ : state) {
        if (!yardstick.EditPitch())
            state.SkipWithError("the edit did not reach the model");
        state.PauseTiming();
        yardstick.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditPitchStep)->Unit(benchmark::kMicrosecond)->Apply(ColdAndWarmRuns);

void BM_ResyncEditedMeasure(benchmark::State& state)
{
    MidiYardstick& yardstick = TheMidiYardstick();
    CMeasure* pMeasure = yardstick.Target();
    for (auto _ : state) {
        ResyncMidiMeasure(pMeasure, dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()));
        benchmark::DoNotOptimize(pMeasure->GetMidiPartner());
    }
}
BENCHMARK(BM_ResyncEditedMeasure)->Unit(benchmark::kMicrosecond)->Apply(ColdAndWarmRuns);

} // namespace
} // namespace qv
