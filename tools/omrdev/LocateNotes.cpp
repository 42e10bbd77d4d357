/*
 * Runs the note passes over one TIFF page and prints either the note groups found or the chords
 * they become in a score. The command analyses the page into a PageContext, lets one page locator
 * gather the results of four passes in turn, and only then prints or emits. Without --emit the
 * groups are read straight from the locator's staves; with it a score builder fills a new score,
 * which is walked chord by chord and can then be saved. The locator points into the context, so
 * the context has to outlive it.
 */
#include "LocateNotes.h"

#include "AnalysedPage.h"
#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/NoteGroupEmission.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageContext.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace omrdev {

namespace {

// A name's place in this table is its bit number in the mark flags, so the order must not change.
const char* const kMarkNames[16] = {
    "up-bow",          "down-bow",         "fermata-above",    "fermata-below",
    "accent-above",    "accent-below",     "marcato-above",    "marcato-below",
    "tenuto-above",    "tenuto-below",     "staccato-above",   "staccato-below",
    "inv-mordent-above", "inv-mordent-below", "mordent-above",  "mordent-below",
};

// Joins the names of the set bits with commas: 0x401 has bits 0 and 10 and gives
// "up-bow,staccato-above". Bits from 16 up are ignored, and "-" stands for no name at all.
std::string MarkNames(int32_t flags)
{
    std::string out;
    for (int i = 0; i < 16; ++i)
        if (flags & (1 << i)) {
            if (!out.empty())
                out += ',';
            out += kMarkNames[i];
        }
    return out.empty() ? "-" : out;
}

// The articulation bytes that differ from a new chord's, as byte=value.
std::string ArticulationBytes(const ArticulationSet& set)
{
    ArticulationSet plain;
    plain.Init();
    std::string out;
    for (int i = 0; i < ArticulationSet::kSize; ++i)
        if (set[i] != plain[i]) {
            // 24 bytes hold the longest entry: a comma, ten digits of index, the equals sign,
            // eleven characters of value and the terminator.
            char buffer[24];
            std::snprintf(buffer, sizeof buffer, "%s%d=%d", out.empty() ? "" : ",", i, int(set[i]));
            out += buffer;
        }
    return out.empty() ? "-" : out;
}

// The first case that applies decides. A solid stem starts at 4 and each line or flag adds one, so
// a stem with a count of 2 on one side and no more elsewhere gives 6.
int DurationOf(const CLocStem& stem)
{
    if (stem.AddedByDispatcher)
        return 2;
    if (!stem.HasSolid)
        return 3;
    // The sides of a stem may carry different counts, so the largest of the four is taken. Flags
    // matter only when none of the four is above zero, and a negative flag count is treated as
    // zero.
    const int lines = std::max({stem.Ends[0].leftCount, stem.Ends[0].rightCount, stem.Ends[1].leftCount,
                                stem.Ends[1].rightCount});
    return 4 + (lines > 0 ? lines : std::max(stem.FlagCount, 0));
}

void PrintGroups(CPageLocator& locator)
{
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        std::printf("staff %d: %d note groups\n", i, stave.StemCount());
        for (int n = stave.StemCount() - 1; n >= 0; --n) {
            const CLocStem& stem = stave.GetStem(n);
            std::printf("  x %d %s code %d dots %d marks %s notes", stem.StemRect.left,
                        stem.Direction == 0 ? "up" : "down", DurationOf(stem), stem.GroupDotCount,
                        MarkNames(stem.MarkFlags).c_str());
            // NoteOrder may hold a null before NoteCount is reached, so the list ends at whichever
            // comes first.
            for (int k = 0; k < stem.NoteCount && stem.NoteOrder[k]; ++k) {
                const CLocNote& note = *stem.NoteOrder[k];
                std::printf(" %d%s", note.NotePos, note.Solid ? "s" : "h");
                if (note.DotCount > 0)
                    std::printf(".%d", note.DotCount);
            }
            std::printf("\n");
        }
    }
}

// Walks the first part of the score only. Each CSystem is one column whose measures are indexed by
// staff; columns are numbered from 1, staves from 0.
void PrintChords(const CScore* pScore)
{
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    int column = 0, chords = 0;
    for (const CSystem* pColumn : pManager->GetSystems()) {
        ++column;
        for (int s = 0; s < pColumn->GetMeasureCount(); ++s)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(s)->GetChunks()) {
                auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
                // A chunk that is no vertical event, or has no chord in voice slot 0, is passed
                // over, so the total covers the chords of that slot.
                auto* pStem = pEvent ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) : nullptr;
                if (pStem == nullptr)
                    continue;
                ++chords;
                std::printf("column %d staff %d: code %d dots %d articulations %s fermata %d%s notes", column, s,
                            pStem->GetDurationCode(), pStem->GetDots(),
                            ArticulationBytes(pStem->GetArticulations()).c_str(), int(pStem->GetFermata()),
                            pStem->GetBeam() ? " beamed" : "");
                for (CNoteChunk* pNote : pStem->GetNotes())
                    std::printf(" 0x%X/%02X", pNote->GetPitchWord(), pNote->GetAccidental());
                std::printf("\n");
            }
    }
    std::printf("%d chords\n", chords);
}

} // namespace

int RunLocateNotesCommand(int argc, char** argv)
{
    std::string path, outPath;
    int page = 1;
    bool deskew = true, bEmit = false;
    // Options start at index 3, after "locate notes". A --page value below 1 matches no branch and
    // ends in the usage text.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--emit") == 0)
            bEmit = true;
        else if (std::strcmp(argv[i], "--no-deskew") == 0)
            deskew = false;
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outPath = argv[++i];
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            page = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && path.empty())
            path = argv[i];
        else {
            std::fprintf(stderr, "usage: omrdev locate notes PAGE.tif [--page N] [--no-deskew] [--emit] [--out FILE.roz]\n");
            return 2;
        }
    }
    // --out is refused without --emit, because only an emitted page leaves a score to save.
    if (path.empty() || (!outPath.empty() && !bEmit)) {
        std::fprintf(stderr, "usage: omrdev locate notes PAGE.tif [--page N] [--no-deskew] [--emit] [--out FILE.roz]\n");
        return 2;
    }
    PageContext ctx;
    if (const int rc = AnalysePage(path, page, deskew, true, ctx))
        return rc;
    // Missing networks only cause a warning; the passes still run.
    if (!ctx.StartEngine())
        std::fprintf(stderr, "omrdev: the classifier networks could not be loaded\n");
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    locator.SetEngine(ctx.engine);
    ctx.LocateStems(locator);
    ctx.LocateStaveStarts(locator);
    ctx.LocateChanges(locator);
    ctx.LocateRests(locator);
    int status = 0;
    if (!bEmit) {
        PrintGroups(locator);
    } else {
        // As the recognition job builds a page: in a document, whose one
        // counter gives every id.
        CQuavermill4Doc document;
        auto* pScore = new CScore;
        document.SetScore(pScore);
        auto pBuilder = std::make_unique<CScoreBuilder>(pScore);
        pBuilder->StartPart();
        if (!ctx.EmitPage(locator, *pBuilder, page, CString(path.c_str()))) {
            std::printf("the score builder refused the page\n");
            status = 1;
        } else {
            PrintChords(pScore);
        }
        // The builder is detached and destroyed before the document is saved, also when it refused
        // the page. A refused page has set the status to 1 and is not saved.
        pBuilder->Detach();
        pBuilder.reset();
        if (status == 0 && !outPath.empty()) {
            const bool written = document.OnSaveDocument(outPath.c_str());
            std::printf("%s %s\n", written ? "wrote" : "could not write", outPath.c_str());
            status = written ? 0 : 1;
        }
    }
    locator.ClearPage();
    return status;
}

} // namespace omrdev
