/*
 * Takes one TIFF page through reading, stave finding and barline finding in that order, stopping
 * at the first step that fails and turning that failure into an exit code.
 */
#include "AnalysedPage.h"

#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageContext.h"
#include "TiffPage.h"

#include <cstdio>
#include <utility>

namespace qv {

namespace {

int PrintToStandardError(const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "omrdev: %s: %s\n", caption, text);
    return 1;
}

} // namespace

int AnalysePage(const std::string& path, int page, bool bDeskew, bool bWorkBuffers, PageContext& ctx)
{
    SetRecognitionMessageHandler(PrintToStandardError);
    TiffPage tiff;
    std::string error;
    // Callers count pages from 1 and the reader from 0, so page 1 is read as index 0.
    if (!ReadTiffPage(path, page - 1, tiff, error, true)) {
        std::fprintf(stderr, "omrdev: %s\n", error.c_str());
        return 2;
    }
    if (!ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits))) {
        std::fprintf(stderr, "omrdev: the page cannot be analysed\n");
        return 2;
    }
    const PageContext::StaveResult result = bDeskew ? ctx.FindStavesDeskewed() : ctx.FindStaves();
    if (result == PageContext::StaveResult::NoStaves) {
        std::printf("no staff of five or more lines: the page is not recognised\n");
        return 3;
    }
    // The tests stop at the first failure, so barlines are looked for only once staves are found,
    // and buffers are made only after the barlines.
    if (result != PageContext::StaveResult::Found || !ctx.GetBarlines() || (bWorkBuffers && !ctx.AllocateWorkBuffers())) {
        std::printf("page analysis failed\n");
        return 1;
    }
    return 0;
}

} // namespace qv
