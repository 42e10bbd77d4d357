/*
 * Runs the omrdev commands that list jump signs, grace notes and chord diagrams on a page. Each
 * command owns a PageContext, fills it through the shared argument reader, runs its locator over
 * it and prints a line per find and then a total. With --features, the jump sign and grace note
 * commands hand the locator a classifier that prints a candidate's features and answers '0'. A
 * non-zero code from the argument reader ends the command at once and becomes its exit status.
 */
#include "ClassifierSamples.h"

#include "AnalysedPage.h"
#include "Recognition/Locators/ChordDiagrams.h"
#include "Recognition/Locators/GraceNotes.h"
#include "Recognition/Locators/JumpSigns.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/PictureClassifiers.h"
#include "Recognition/PageContext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace qv;

namespace omrdev {

namespace {

// The page of PATH [--page N] [--no-deskew] [--features] read and its
// staves and barlines found; 0 when it is, else the exit code.
int ReadPage(int argc, char** argv, const char* usage, PageContext& ctx, bool& features)
{
    std::string path;
    int page = 1;
    bool deskew = true;
    features = false;
    // Arguments start at 2, after the program and command names. The --page value is checked
    // before it is consumed, so "--page 0", or --page with nothing after it, falls to the last
    // branch and prints the usage, as does a second path.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--features") == 0)
            features = true;
        else if (std::strcmp(argv[i], "--no-deskew") == 0)
            deskew = false;
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            page = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && path.empty())
            path = argv[i];
        else {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    // No work buffers are asked for here; the grace note command allocates them itself afterwards.
    return AnalysePage(path, page, deskew, false, ctx);
}

// A blob or zone with its glyph features, for training a classifier.
void PrintFeatures(const CRunImage& runs, const IntRect& r)
{
    PictureFeatures f{};
    // A rectangle whose features cannot be computed gets no line at all, rather than a box without
    // values.
    if (!ComputePictureFeatures(runs, r, f))
        return;
    std::printf("blob %d %d %d %d", r.left, r.top, r.right, r.bottom);
    for (double v : f)
        std::printf(" %g", v);
    std::printf("\n");
}

} // namespace

int RunJumpSignsCommand(int argc, char** argv)
{
    PageContext ctx;
    bool features = false;
    if (const int rc = ReadPage(argc, argv, "usage: omrdev jumpsigns PAGE.tif [--page N] [--no-deskew] [--features]\n",
                                ctx, features))
        return rc;
    CLocMgrJumps jumps;
    // Stays empty without --features, and is passed to the scan that way.
    JumpSignScanner::Classifier classify;
    if (features) {
        // Every blob the scan would classify, with its features, for
        // training the classifier; none is taken.
        classify = [&ctx](const IntRect& blob) {
            PrintFeatures(ctx.runImage, blob);
            return '0';
        };
    }
    LocateJumpSigns(ctx, jumps, classify);
    int segnos = 0;
    for (int i = 0; i < jumps.GetCount(); ++i) {
        const IntRect& r = jumps.GetAt(i).rect;
        // A kind other than 'S' is taken as a coda, so the total can subtract: 5 signs with 2 of
        // kind 'S' print as 2 segno, 3 coda.
        segnos += jumps.KindAt(i) == 'S' ? 1 : 0;
        std::printf("staff %d: %s at %d %d %d %d\n", jumps.GetAt(i).staff, jumps.KindAt(i) == 'S' ? "segno" : "coda",
                    r.left, r.top, r.right, r.bottom);
    }
    std::printf("%d segno, %d coda\n", segnos, jumps.GetCount() - segnos);
    return 0;
}

int RunGraceNotesCommand(int argc, char** argv)
{
    PageContext ctx;
    bool features = false;
    if (const int rc = ReadPage(argc, argv, "usage: omrdev gracenotes PAGE.tif [--page N] [--no-deskew] [--features]\n",
                                ctx, features))
        return rc;
    // The engine is not started if the buffers fail. Both must succeed before the locator is given
    // ctx.engine below.
    if (!ctx.AllocateWorkBuffers() || !ctx.StartEngine()) {
        std::printf("page analysis failed\n");
        return 1;
    }
    // The locator is given pointers into ctx, which is declared first and so is destroyed after
    // it.
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    locator.SetEngine(ctx.engine);
    ctx.LocateStems(locator);
    ctx.LocateStaveStarts(locator);
    ctx.LocateChanges(locator);
    CLocMgrGraceNotes graces;
    GraceClassifier classify;
    if (features) {
        // Every zone a grace stem was found in, with its features; none is
        // taken.
        classify = [&ctx](const IntRect& zone) {
            PrintFeatures(ctx.runImage, zone);
            return '0';
        };
    }
    LocateGraceNotes(ctx, locator, graces, classify);
    for (int i = 0; i < graces.GetCount(); ++i) {
        // The cast gives access to notePos and is right only while the items in this list are
        // TGraceData.
        const auto& item = static_cast<const CLocMgrGraceNotes::TGraceData&>(graces.GetAt(i));
        std::printf("staff %d: grace note %d at %d %d %d %d\n", item.staff, item.notePos, item.rect.left, item.rect.top,
                    item.rect.right, item.rect.bottom);
    }
    std::printf("%d grace notes\n", graces.GetCount());
    locator.ClearPage();
    return 0;
}

int RunChordDiagramsCommand(int argc, char** argv)
{
    PageContext ctx;
    bool features = false;
    if (const int rc = ReadPage(argc, argv, "usage: omrdev chorddiagrams PAGE.tif [--page N] [--no-deskew]\n", ctx,
                                features))
        return rc;
    CPageLocator locator(&ctx.runImage, &ctx.staffTable);
    LocateChordDiagrams(ctx, locator);
    CLocMgrGuitarChord& chords = locator.GuitarChords();
    for (int i = 0; i < chords.GetCount(); ++i) {
        const IntRect& r = chords.GetAt(i).rect;
        const CGuitarChunkData& chord = chords.ChordAt(i);
        std::printf("staff %d: diagram at %d %d %d %d, %d strings, %d fret lines:", chords.GetAt(i).staff, r.left,
                    r.top, r.right, r.bottom, chord.StoredStringCount(), chord.StoredFretLineCount());
        // A string word is printed in hexadecimal, padded to four digits: 0x2a comes out as 002a.
        for (int k = 0; k < chord.StoredStringCount(); ++k)
            std::printf(" %04x", chord.StringWord(k));
        std::printf("\n");
    }
    std::printf("%d chord diagrams\n", chords.GetCount());
    locator.ClearPage();
    return 0;
}

} // namespace omrdev
