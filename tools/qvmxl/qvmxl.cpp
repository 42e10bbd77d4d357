// qvmxl --dump FILE: imports the MusicXML file into a new score and prints
// its staves, its columns with each staff's measure, the vertical events
// with their voices and lyrics, the notes with their pitch words (~ a tie
// to the next), the frets of tablature chords (string from the lowest,
// fret), the chord symbols and the pedal marks; a closing line counts them
// all, and the last one lists the columns in the order they are played
// (repeats, endings and jumps unrolled). qvmxl --time FILE
// imports it, places every page's symbols as the view does before it first
// paints, and prints the wall-clock time of both (the import lays the score
// out itself) and the process's peak resident memory. Exit status 0
// when the import took the file, 1 when it did not (a line "import false:
// FILE: CAUSE" then says why, as the program's open does), 2 for a wrong
// command line. qvmxl --export IN OUT imports IN and writes it again as MusicXML
// to OUT (with several score parts, OUT_part1 ... before the extension),
// printing the export's wall-clock time; exit status 0 when both worked.
// qvmxl --dump FILE FILE... dumps each file after a line "file FILE"
// (exit status 1 when any import failed). qvmxl --round-trip DIR FILE...
// does for each file what --dump, --export and --dump of the export do, in
// one process: DIR/NAME.first holds the file's dump, DIR/NAME.xml its export
// and DIR/NAME.second the export's dump (NAME is the file's name without its
// extension); a file that does not import gets no files. Exit status 1 when
// an export failed. A sanitized process costs far more to start than to
// import a file of the suite, so the suite's tests run these.
#include "IO/MusicXML_Import/MusicXmlImporter.h"
#include "IO/MusicXmlExporter.h"
#include "Score/Arpeggio.h"
#include "Score/ArticulationSet.h"
#include "Score/Barline.h"
#include "Score/Breath.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Jump.h"
#include "Score/Ottava.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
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
#include "Score/PlayOrder.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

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
    // The marks by kind, as the closing "marks" line counts them.
    std::map<std::string, int> marks;
};

// Counts the chord's marks by kind into the totals.
void CountChordMarks(const CStemChunk* pChord, Totals* pTotals)
{
    static const struct {
        int nByte;
        const char* pszName;
    } kBytes[] = {{ArticulationSet::STACCATO, "staccatos"}, {ArticulationSet::ACCENT, "accents"},
                  {ArticulationSet::SOFT_ACCENT, "strong accents"}, {ArticulationSet::TENUTO, "tenutos"},
                  {ArticulationSet::TURN, "turns"}, {ArticulationSet::MORDENT, "mordents"},
                  {ArticulationSet::INVERTED_MORDENT, "inverted mordents"},
                  {ArticulationSet::TREMOLO_STROKES, "stroke tremolos"}, {ArticulationSet::BOWING, "bowings"}};
    static const char* const kFurther[ArticulationSet::kFurtherSize] = {
        "staccatissimos", "spiccatos", "stress marks", "unstress marks", "soft accents", "harmonics",
        "open-string marks", "stopped marks", "snap pizzicatos", "scoops", "plops", "doits", "falloffs"};
    const ArticulationSet& set = pChord->GetArticulations();
    for (const auto& mark : kBytes) {
        if (set[mark.nByte] != 0)
            ++pTotals->marks[mark.pszName];
    }
    for (int i = 0; i < ArticulationSet::kFurtherSize; ++i) {
        const int nValue = set.further[size_t(i)];
        if (nValue != 0)
            ++pTotals->marks[std::string(i == ArticulationSet::HARMONIC && std::abs(nValue) == 2 ? "artificial " : "")
                             + kFurther[i]];
    }
    if (pChord->GetFermata() != 0)
        ++pTotals->marks["fermatas"];
    for (const CTrillChunkData* pTrill : pChord->GetTrills()) {
        if (!pTrill->GetStems().empty() && pTrill->GetStems().front() == pChord)
            ++pTotals->marks[pTrill->GetStems().size() > 1 ? "trills with lines" : "trills"];
    }
    if (const auto* pTremolo = dynamic_cast<const CLongTremoloChunkData*>(pChord->GetTremolo())) {
        if (pTremolo->GetFirstStem() == pChord)
            ++pTotals->marks["two-chord tremolos"];
    }
    for (const CNoteChunk* pNote : pChord->GetNotes()) {
        if (pNote->GetHeadKind() > 0)
            ++pTotals->marks["head kind " + std::to_string(pNote->GetHeadKind())];
        if (pNote->GetGlissando(1) != nullptr)
            ++pTotals->marks["glissandi"];
    }
}

// Counts the measure chunk by kind when it is a mark (a text, a rehearsal
// mark, a dynamics mark, a tempo word or mark, a line's start).
void CountMeasureMark(const CMeasureChunk* pChunk, Totals* pTotals)
{
    switch (pChunk->GetTag()) {
    case TAG_TEXT: {
        // Fingerings and figured bass are texts in styles of their own.
        const tagETextStyle* pStyle = static_cast<const CTextChunk*>(pChunk)->GetStyleRecord();
        const std::string style = pStyle != nullptr ? pStyle->name : "";
        ++pTotals->marks[style == kFingeringStyleName ? "fingerings" : style == kFiguredBassStyleName ? "figured bass" : "texts"];
        break;
    }
    case TAG_REHEARSAL_MARK: ++pTotals->marks["rehearsal marks"]; break;
    case TAG_BREATH: ++pTotals->marks["breath marks of shape " + std::to_string(static_cast<const CBreathChunk*>(pChunk)->GetSubtype())]; break;
    case TAG_DYNAMICS_SYMBOL: {
        // A mark that prints its own letters (sfp, fz ...) counts by them.
        const auto* pDynamics = static_cast<const CDynaSymbolChunk*>(pChunk);
        const CString text = pDynamics->GetUncommonName();
        ++pTotals->marks["dynamics " + std::to_string(pDynamics->GetLevel())
                         + (text.IsEmpty() ? std::string() : " " + std::string(text.GetString()))];
        break;
    }
    case TAG_TEMPO_WORD: ++pTotals->marks["tempo words"]; break;
    case TAG_TEMPO_MARK: ++pTotals->marks["metronome marks"]; break;
    default: break;
    }
    const auto* pMarker = dynamic_cast<const CLongChunkEnd*>(pChunk);
    if (pMarker == nullptr || !pMarker->IsStartMarker() || pMarker->GetData() == nullptr)
        return;
    if (const auto* pLine = dynamic_cast<const CAll8ChunkData*>(pMarker->GetData()))
        ++pTotals->marks[std::string(pLine->GetOctaves() == 3   ? (pLine->IsAlta() ? "22ma" : "22mb")
                                     : pLine->GetOctaves() == 2 ? (pLine->IsAlta() ? "15ma" : "15mb")
                                     : pLine->IsAlta()          ? "8va"
                                                                : "8vb")
                         + " lines"];
    else if (dynamic_cast<const CHairpinChunkData*>(pMarker->GetData()) != nullptr)
        ++pTotals->marks["hairpins"];
    else if (const auto* pWordLine = dynamic_cast<const CCrescendoChunkData*>(pMarker->GetData()))
        ++pTotals->marks[pWordLine->GetUncommonName().IsEmpty()
                             ? std::string(pWordLine->GetSubtype() == DYNAMICS_LOUDER ? "crescendo" : "decrescendo")
                                   + " lines"
                             : "word lines \"" + std::string(pWordLine->GetUncommonName().GetString()) + "\""];
}

void DumpMeasure(std::FILE* out, const CMeasure* pMeasure, int nStaff, Totals* pTotals)
{
    std::fprintf(out, "  staff %d:", nStaff);
    if (!pMeasure->IsVisible())
        std::fprintf(out, " hidden");
    if (pMeasure->OwnsKeySignature() && pMeasure->GetKeySignature() != nullptr)
        std::fprintf(out, " key %+d", pMeasure->GetKeySignature()->GetFifths());
    std::fprintf(out, " lines %d\n", pMeasure->GetLineCount());
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        CountMeasureMark(pChunk, pTotals);
        if (const auto* pClef = dynamic_cast<const CClefChunk*>(pChunk)) {
            std::fprintf(out, "    clef %d at %d\n", pClef->GetType(), pClef->GetPosition());
            continue;
        }
        if (const auto* pSymbol = dynamic_cast<const CGuitarChordChunk*>(pChunk)) {
            ++pTotals->chordSymbols;
            std::fprintf(out, "    chord symbol \"%s\" at %d\n", GetChordLabel(pSymbol->GetChordData(), true).c_str(),
                              pSymbol->GetPosition());
            continue;
        }
        if (const auto* pPedal = dynamic_cast<const CPedalChunk*>(pChunk)) {
            ++pTotals->pedals;
            std::fprintf(out, "    pedal %s at %d\n", pPedal->IsPedalDown() ? "Ped" : "*", pPedal->GetPosition());
            continue;
        }
        const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
        if (pEvent == nullptr)
            continue;
        ++pTotals->events;
        if (pEvent->GetArpeggio() != nullptr)
            ++pTotals->marks[pEvent->GetArpeggio()->GetKind() == 1 ? "arpeggios with arrows" : "arpeggios"];
        std::fprintf(out, "    event at %d%s:", pEvent->GetPosition(), pEvent->GetGraceKind() != 0 ? " grace" : "");
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(slot);
            if (pVoice == nullptr)
                continue;
            const auto* pTab = dynamic_cast<const CTabulatureStemChunk*>(pVoice);
            std::fprintf(out, " [v%d %s %d", slot + 1,
                              pVoice->GetTag() == TAG_REST ? "rest" : pTab != nullptr ? "tab" : "chord",
                              pVoice->GetDurationCode());
            for (int i = 0; i < pVoice->GetDots(); ++i)
                std::fprintf(out, ".");
            if (const auto* pStem = dynamic_cast<const CStemChunk*>(pVoice)) {
                ++pTotals->chords;
                CountChordMarks(pStem, pTotals);
                for (const CNoteChunk* pNote : pStem->GetNotes()) {
                    ++pTotals->notes;
                    std::fprintf(out, " 0x%X", unsigned(pNote->GetPitchWord()));
                    if (pNote->GetTiedNextNote() != nullptr) {
                        ++pTotals->ties;
                        std::fprintf(out, "~");
                    }
                    if (pNote->GetAccidental() != 0)
                        std::fprintf(out, "/%d", pNote->GetAccidental());
                }
            } else if (pTab != nullptr) {
                ++pTotals->chords;
                for (const CTabulatureNoteChunk* pNote : pTab->GetNotes()) {
                    ++pTotals->notes;
                    std::fprintf(out, " s%d f%d", pNote->GetString(), pNote->GetFret());
                }
            } else {
                ++pTotals->rests;
                if (pVoice->GetFermata() != 0)
                    ++pTotals->marks["fermatas"];
            }
            std::fprintf(out, "]");
        }
        for (const LyricSyllable& syllable : pEvent->GetLyrics()) {
            if (syllable.IsEmpty)
                continue;
            ++pTotals->lyrics;
            std::fprintf(out, " \"%s%c\"", syllable.Text.GetString(), syllable.Separator);
        }
        std::fprintf(out, "\n");
    }
}

// What --dump prints of an imported score.
void DumpScore(std::FILE* out, const CScore& score)
{
    // The page's texts, each line break shown as "|".
    const auto heading = [out](const char* pszName, const CString& text) {
        if (text.IsEmpty())
            return;
        std::string line = text.GetString();
        std::replace(line.begin(), line.end(), '\n', '|');
        std::fprintf(out, "%s \"%s\"\n", pszName, line.c_str());
    };
    heading("title", score.GetTitle());
    heading("composer", score.GetComposer());
    heading("subtitle", score.GetSubtitle());
    heading("lyricist", score.GetLyricist());
    heading("rights", score.GetRights());
    const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        const CStaff* pStaff = pManager->GetStaff(i);
        int nTuplets = 0;
        int nSlurs = 0;
        for (const CLongChunkData* pData : pStaff->GetLongChunks()) {
            nTuplets += dynamic_cast<const CTupletChunkData*>(pData) != nullptr ? 1 : 0;
            nSlurs += dynamic_cast<const CSlurChunkData*>(pData) != nullptr ? 1 : 0;
        }
        std::fprintf(out, "staff %d \"%s\" flags 0x%X, tuplets %d, slurs %d\n", i, pStaff->GetName().GetString(),
                          unsigned(pStaff->GetFlags()), nTuplets, nSlurs);
    }
    Totals totals;
    for (int j = 0; j < pManager->GetSystemCount(); ++j) {
        const CSystem* pSystem = pManager->GetSystem(j);
        std::fprintf(out, "column %d", j + 1);
        if (pSystem->OwnsTimeSignature() && pSystem->GetTimeSignature() != nullptr)
            std::fprintf(out, " time %d/%d", pSystem->GetTimeSignature()->GetNumerator(),
                              pSystem->GetTimeSignature()->GetDenominator());
        std::fprintf(out, "\n");
        for (const CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
            // A closing barline is the next column's opening one.
            if (pBarline == nullptr || (pBarline == pSystem->GetRightBarline() && pSystem->GetNext() != nullptr))
                continue;
            for (const CJumpChunk* pJump : pBarline->GetJumps())
                ++totals.marks["jump " + std::to_string(pJump->GetType())];
        }
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            if (const CMeasure* pMeasure = pSystem->GetMeasure(i))
                DumpMeasure(out, pMeasure, i, &totals);
        }
    }
    std::fprintf(out, "staves %d, columns %d, events %d, chords %d, rests %d, notes %d, ties %d, lyrics %d, "
                      "chord symbols %d, pedals %d\n",
                      pManager->GetStaffCount(), pManager->GetSystemCount(), totals.events, totals.chords, totals.rests,
                      totals.notes, totals.ties, totals.lyrics, totals.chordSymbols, totals.pedals);
    std::fprintf(out, "marks:");
    for (const auto& [name, count] : totals.marks)
        std::fprintf(out, " %s %d,", name.c_str(), count);
    std::fprintf(out, "\n");
    CPlayOrder order;
    BuildPlayOrder(score.GetPart(score.GetPartCount() - 1), &order);
    std::fprintf(out, "played:");
    for (const CPlayOrderEntry& entry : order)
        std::fprintf(out, " %d", entry.nIndex + 1);
    std::fprintf(out, "\n");
}

// The file's name without folder and extension.
std::string BaseName(const char* pszPath)
{
    std::string name(pszPath);
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find_last_of('.'));
}

// "import false" and why, as the program's open tells it.
void PrintRefusal(std::FILE* out, const char* pszPath)
{
    std::fprintf(out, "import false: %s: %s\n", pszPath, MusicXmlFailureCause(pszPath).GetString());
}

bool DumpFile(std::FILE* out, const char* pszPath)
{
    CScore score;
    const bool bImported = ImportMusicXmlFile(&score, pszPath);
    if (!bImported) {
        PrintRefusal(out, pszPath);
        return false;
    }
    std::fprintf(out, "import true\n");
    DumpScore(out, score);
    return true;
}

// Writes what --dump prints of the imported score (none: the import failed).
bool WriteDump(const std::string& strPath, const CScore* pScore)
{
    std::FILE* out = std::fopen(strPath.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
        return false;
    }
    std::fprintf(out, "import %s\n", pScore != nullptr ? "true" : "false");
    if (pScore != nullptr)
        DumpScore(out, *pScore);
    return std::fclose(out) == 0;
}

int RoundTrip(const char* pszDir, int nFiles, char** files)
{
    int status = 0;
    for (int i = 0; i < nFiles; ++i) {
        // A sanitizer's report follows the file it came from.
        std::fprintf(stderr, "round trip of %s\n", files[i]);
        const std::string strBase = std::string(pszDir) + "/" + BaseName(files[i]);
        CScore score;
        if (!ImportMusicXmlFile(&score, files[i]))
            continue;
        if (!WriteDump(strBase + ".first", &score))
            return 1;
        if (!ExportMusicXmlTask(nullptr, &score, CString((strBase + ".xml").c_str()))) {
            std::printf("%s: export false\n", files[i]);
            status = 1;
            continue;
        }
        CScore again;
        const bool bImported = ImportMusicXmlFile(&again, (strBase + ".xml").c_str());
        if (!WriteDump(strBase + ".second", bImported ? &again : nullptr))
            return 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--export") == 0) {
        CScore score;
        if (!ImportMusicXmlFile(&score, argv[2])) {
            PrintRefusal(stdout, argv[2]);
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool bExported = ExportMusicXmlTask(nullptr, &score, CString(argv[3]));
        const auto end = std::chrono::steady_clock::now();
        std::printf("export %s: %.0f ms\n", bExported ? "true" : "false",
                    std::chrono::duration<double, std::milli>(end - start).count());
        return bExported ? 0 : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--round-trip") == 0)
        return RoundTrip(argv[2], argc - 3, argv + 3);
    const bool bTime = argc == 3 && std::strcmp(argv[1], "--time") == 0;
    if (!bTime && (argc < 3 || std::strcmp(argv[1], "--dump") != 0)) {
        std::fprintf(stderr, "usage: qvmxl --dump FILE... | qvmxl --time FILE | qvmxl --export IN OUT | "
                             "qvmxl --round-trip DIR FILE...\n");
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
        if (!bImported)
            PrintRefusal(stdout, argv[2]);
        return bImported ? 0 : 1;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 3)
        return DumpFile(stdout, argv[2]) ? 0 : 1;
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::printf("file %s\n", argv[i]);
        status = DumpFile(stdout, argv[i]) ? status : 1;
    }
    return status;
}
