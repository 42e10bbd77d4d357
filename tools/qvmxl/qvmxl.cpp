// qvmxl --dump FILE: imports the MusicXML file into a new score and prints
// its staves, its columns with each staff's measure, the vertical events
// with their voices and lyrics, the notes with their pitch words (~ a tie
// to the next), the frets of tablature chords (string from the lowest,
// fret), the chord symbols and the pedal marks; a closing line counts them
// all. qvmxl --time FILE
// imports it, places every page's symbols as the view does before it first
// paints, and prints the wall-clock time of both (the import lays the score
// out itself) and the process's peak resident memory. Exit status 0
// when the import took the file, 1 when it did not, 2 for a wrong command
// line. qvmxl --export IN OUT imports IN and writes it again as MusicXML
// to OUT (with several score parts, OUT_part1 ... before the extension),
// printing the export's wall-clock time; exit status 0 when both worked.
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/GuitarChord.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Slur.h"
#include "Score/Tuplet.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/PedalMark.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace qv;

namespace {

struct Totals {
    int events = 0;
    int chords = 0;
    int rests = 0;
    int notes = 0;
    int ties = 0;
    int lyrics = 0;
    int chordSymbols = 0;
    int pedals = 0;
};

void DumpMeasure(const CMeasure* pMeasure, int nStaff, Totals* pTotals)
{
    std::printf("  staff %d:", nStaff);
    if (!pMeasure->IsVisible())
        std::printf(" hidden");
    if (pMeasure->OwnsKeySignature() && pMeasure->GetKeySignature() != nullptr)
        std::printf(" key %+d", pMeasure->GetKeySignature()->GetFifths());
    std::printf(" lines %d\n", pMeasure->GetLineCount());
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (const auto* pClef = dynamic_cast<const CClefChunk*>(pChunk)) {
            std::printf("    clef %d at %d\n", pClef->GetType(), pClef->GetPosition());
            continue;
        }
        if (const auto* pSymbol = dynamic_cast<const CGuitarChordChunk*>(pChunk)) {
            ++pTotals->chordSymbols;
            std::printf("    chord symbol \"%s\" at %d\n", GetChordLabel(pSymbol->GetChordData(), true).c_str(),
                        pSymbol->GetPosition());
            continue;
        }
        if (const auto* pPedal = dynamic_cast<const CPedalChunk*>(pChunk)) {
            ++pTotals->pedals;
            std::printf("    pedal %s at %d\n", pPedal->IsPedalDown() ? "Ped" : "*", pPedal->GetPosition());
            continue;
        }
        const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
        if (pEvent == nullptr)
            continue;
        ++pTotals->events;
        std::printf("    event at %d%s:", pEvent->GetPosition(), pEvent->GetGraceKind() != 0 ? " grace" : "");
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            const auto* pTab = dynamic_cast<const CTabulatureStemChunk*>(pVoice);
            std::printf(" [v%d %s %d", slot + 1,
                        pVoice->GetTag() == TAG_REST ? "rest" : pTab != nullptr ? "tab" : "chord",
                        pVoice->GetDurationCode());
            for (int i = 0; i < pVoice->GetDots(); ++i)
                std::printf(".");
            if (const auto* pStem = dynamic_cast<const CStemChunk*>(pVoice)) {
                ++pTotals->chords;
                for (const CNoteChunk* pNote : pStem->GetNotes()) {
                    ++pTotals->notes;
                    std::printf(" 0x%X", unsigned(pNote->GetPitchWord()));
                    if (pNote->GetTiedNextNote() != nullptr) {
                        ++pTotals->ties;
                        std::printf("~");
                    }
                    if (pNote->GetAccidental() != 0)
                        std::printf("/%d", pNote->GetAccidental());
                }
            } else if (pTab != nullptr) {
                ++pTotals->chords;
                for (const CTabulatureNoteChunk* pNote : pTab->GetNotes()) {
                    ++pTotals->notes;
                    std::printf(" s%d f%d", pNote->GetString(), pNote->GetFret());
                }
            } else {
                ++pTotals->rests;
            }
            std::printf("]");
        }
        for (const LyricSyllable& syllable : pEvent->GetLyrics()) {
            if (syllable.IsEmpty)
                continue;
            ++pTotals->lyrics;
            std::printf(" \"%s%c\"", syllable.Text.GetString(), syllable.Separator);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--export") == 0) {
        CScore score;
        if (!ImportMusicXmlFile(&score, argv[2])) {
            std::printf("import false\n");
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool bExported = ExportMusicXmlTask(nullptr, &score, CString(argv[3]));
        const auto end = std::chrono::steady_clock::now();
        std::printf("export %s: %.0f ms\n", bExported ? "true" : "false",
                    std::chrono::duration<double, std::milli>(end - start).count());
        return bExported ? 0 : 1;
    }
    const bool bTime = argc == 3 && std::strcmp(argv[1], "--time") == 0;
    if (argc != 3 || (!bTime && std::strcmp(argv[1], "--dump") != 0)) {
        std::fprintf(stderr, "usage: qvmxl --dump FILE | qvmxl --time FILE | qvmxl --export IN OUT\n");
        return 2;
    }
    if (bTime) {
        CScore score;
        const auto start = std::chrono::steady_clock::now();
        const bool bImported = ImportMusicXmlFile(&score, argv[2]);
        const auto imported = std::chrono::steady_clock::now();
        // What the view does before it first paints: every line of every
        // page places its symbols, and every page registers its lines.
        CDrawContext context(&score.GetTextStyles());
        context.Reset(ARRANGE_COLUMN);
        for (int i = 0; i < score.GetPageCount(); ++i) {
            CScorePage* pPage = score.GetScorePage(i);
            pPage->RelayoutSystems();
            pPage->AddToDrawContext(&context);
        }
        const auto end = std::chrono::steady_clock::now();
        const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("import %s: %.0f ms (reading and layout of the import %.0f ms, placing and registering %.0f ms), "
                    "%d pages, peak memory %.0f MiB\n",
                    bImported ? "true" : "false", ms(start, end), ms(start, imported), ms(imported, end),
                    score.GetPageCount(), double(usage.ru_maxrss) / 1024.0);
        return bImported ? 0 : 1;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    CScore score;
    const bool bImported = ImportMusicXmlFile(&score, argv[2]);
    std::printf("import %s\n", bImported ? "true" : "false");
    if (!bImported)
        return 1;
    const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        const CStaff* pStaff = pManager->GetStaff(i);
        int nTuplets = 0;
        int nSlurs = 0;
        for (const CLongChunkData* pData : pStaff->GetLongChunks()) {
            nTuplets += dynamic_cast<const CTupletChunkData*>(pData) != nullptr ? 1 : 0;
            nSlurs += dynamic_cast<const CSlurChunkData*>(pData) != nullptr ? 1 : 0;
        }
        std::printf("staff %d \"%s\" flags 0x%X, tuplets %d, slurs %d\n", i, pStaff->GetName().GetString(),
                    unsigned(pStaff->GetFlags()), nTuplets, nSlurs);
    }
    Totals totals;
    for (int j = 0; j < pManager->GetSystemCount(); ++j) {
        const CSystem* pSystem = pManager->GetSystem(j);
        std::printf("column %d", j + 1);
        if (pSystem->OwnsTimeSignature() && pSystem->GetTimeSignature() != nullptr)
            std::printf(" time %d/%d", pSystem->GetTimeSignature()->GetNumerator(),
                        pSystem->GetTimeSignature()->GetDenominator());
        std::printf("\n");
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            if (const CMeasure* pMeasure = pSystem->GetMeasure(i))
                DumpMeasure(pMeasure, i, &totals);
        }
    }
    std::printf("staves %d, columns %d, events %d, chords %d, rests %d, notes %d, ties %d, lyrics %d, "
                "chord symbols %d, pedals %d\n",
                pManager->GetStaffCount(), pManager->GetSystemCount(), totals.events, totals.chords, totals.rests,
                totals.notes, totals.ties, totals.lyrics, totals.chordSymbols, totals.pedals);
    return 0;
}
