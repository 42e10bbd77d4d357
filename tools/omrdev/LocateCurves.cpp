/*
 * Lists the ties, slurs, hairpins and endings traced on one page. The page is analysed with work
 * buffers, the engine is started, and stems, stave starts, changes and rests are located before
 * the arc tracer runs. With --emit a score is also built from the page, so that the listing can
 * tell which arcs were emitted. The listing reads the tracer's own arcs and endings, so it comes
 * before the locator is cleared.
 */
#include "LocateCurves.h"

#include "AnalysedPage.h"
#include "Recognition/Locators/ArcTracer.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/OttavaLocator.h"
#include "Shell/Quavermill4Doc.h"
#include "Recognition/PageContext.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Score.h"
#include "Recognition/ocr/PageTextReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace qv;

namespace omrdev {

namespace {

const char* KindName(int kind)
{
    switch (kind) {
    case kArcTie:
        return "tie";
    case kArcSlur:
        return "slur";
    case kArcCrescendo:
        return "crescendo";
    case kArcDiminuendo:
        return "diminuendo";
    default:
        return "?";
    }
}

// Bit k stands for the number k + 1, so bits of 5 (binary 101) give "1,3". When none of the lowest
// eight bits is set the result is "-".
std::string NumberList(int bits)
{
    std::string out;
    for (int k = 0; k < 8; ++k)
        if (bits & (1 << k)) {
            if (!out.empty())
                out += ',';
            out += char('1' + k);
        }
    return out.empty() ? "-" : out;
}

} // namespace

int RunLocateCurvesCommand(int argc, char** argv)
{
    std::string path;
    int page = 1;
    bool deskew = true, bEmit = false;
    // Arguments start at 3, after the program name and two command words. A bad argument empties
    // path and ends the loop, so the one check after it covers both a bad argument and a missing
    // path.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-deskew") == 0)
            deskew = false;
        else if (std::strcmp(argv[i], "--emit") == 0)
            bEmit = true;
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            page = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && path.empty())
            path = argv[i];
        else
            path.clear(), i = argc;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: omrdev locate curves PAGE.tif [--page N] [--no-deskew] [--emit]\n");
        return 2;
    }
    PageContext ctx;
    if (const int rc = AnalysePage(path, page, deskew, true, ctx))
        return rc;
    // A failure here does not end the run; the readers below are set only when ctx.engine is
    // there.
    if (!ctx.StartEngine())
        std::fprintf(stderr, "omrdev: the classifier networks could not be loaded\n");
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    locator.SetEngine(ctx.engine);
    PageTextReader text(ctx, nullptr);
    ctx.LocateStems(locator);
    ctx.LocateStaveStarts(locator);
    ctx.LocateChanges(locator);
    ctx.LocateRests(locator);
    CArcTracer& arcs = locator.Arcs();
    if (ctx.engine != nullptr) {
        // Both readers are set before Run, and text is declared outside this block, so it still
        // exists during the trace.
        arcs.SetAreaReader(OttavaLocator::TextEngineReader(ctx.engine, text.Images()));
        arcs.SetNumberReader(CArcTracer::TextEngineNumberReader(ctx.engine, text.Images()));
    }
    arcs.Run(*ctx.staffTable);
    int status = 0;
    if (bEmit) {
        // As the recognition job builds a page; each arc then tells what it
        // became.
        CQuavermill4Doc document;
        auto* pScore = new CScore;
        document.SetScore(pScore);
        auto pBuilder = std::make_unique<CScoreBuilder>(pScore);
        pBuilder->StartPart();
        if (!ctx.EmitPage(locator, *pBuilder, page, CString(path.c_str()))) {
            std::printf("the score builder refused the page\n");
            status = 1;
        }
        // Reached after a refusal too, while the builder, score and document still exist.
        pBuilder->Detach();
    }
    // A hairpin is a wedge whatever its below flag says; other arcs are cup or cap by that flag.
    // The last word appears only with --emit, where an emitted value other than 1 prints as not
    // emitted.
    for (const auto& arc : arcs.Arcs())
        std::printf("arc %s staff %d from %d,%d to %d,%d box %d,%d,%d,%d %s%s\n", KindName(arc->kind), arc->staff,
                    arc->start.x, arc->start.y, arc->end.x, arc->end.y, arc->bounds.left, arc->bounds.top,
                    arc->bounds.right, arc->bounds.bottom, arc->IsHairpin() ? "wedge" : arc->below ? "cup" : "cap",
                    !bEmit ? "" : arc->emitted == 1 ? " emitted" : " not emitted");
    for (const auto& ending : arcs.Endings())
        std::printf("ending staff %d box %d,%d,%d,%d hooks %s numbers %s\n", ending->staff, ending->box.left,
                    ending->box.top, ending->box.right, ending->box.bottom,
                    ending->leftHook && ending->rightHook ? "both"
                    : ending->leftHook                    ? "left"
                                                          : "right",
                    NumberList(ending->numbers).c_str());
    std::printf("%zu arcs, %zu endings\n", arcs.Arcs().size(), arcs.Endings().size());
    locator.ClearPage();
    // This is 1 only when the builder refused the page, and the arcs and endings are listed even
    // then.
    return status;
}

} // namespace omrdev
