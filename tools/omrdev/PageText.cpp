/*
 * Reads the text of one TIFF page with a chosen text engine and prints it as the engine's dump or
 * as JSON. The command loads the page as a bilevel bitmap, moves it into a PageContext and finds
 * the staves, which must succeed before the text is read. ReadPageText then hands back the engine
 * with its results inside, and WordLines turns these into lines of words whichever engine it was.
 * Text passes through Utf8Text before JsonString quotes it.
 */
#include "PageText.h"

#include "TiffPage.h"

#include "Recognition/PageContext.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/ocr/PageTextReader.h"
#include "Recognition/ocr/TesseractOcr.h"
#include "Recognition/ocr/TextOcr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace omrdev {

using namespace qv;

namespace {

// Messages go to stderr so that they never mix with the dump or JSON on stdout. The 1 returned is
// the value of IDOK.
int PrintPageMessage(const char* text, const char* caption, UINT)
{
    std::fprintf(stderr, "omrdev: %s: %s\n", caption, text);
    return 1;
}

} // namespace

std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        // Without the cast, UTF-8 bytes would be negative where char is signed and would be
        // escaped as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

namespace {

// The four numbers are the edges left, top, right and bottom, not a width and height.
std::string JsonBox(const CRect& r)
{
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", "
        + std::to_string(r.bottom) + "]";
}

} // namespace

std::string Utf8Text(const char* pszText)
{
    return RecognizedTextAsUtf8(pszText).GetString();
}

std::list<OcrSymbolList> WordLines(const CTextOcr& ocr)
{
    const auto* pTesseract = dynamic_cast<const CTesseractOcr*>(&ocr);
    if (!pTesseract)
        return ocr.Lines();
    std::list<OcrSymbolList> lines;
    int nLine = 0;
    for (const OcrSymbol& word : pTesseract->GetResults().words) {
        // A new list starts whenever the line number changes, so words numbered 1, 1, 2 give lists
        // of two and one. The empty test opens the first list even if the first word's number is
        // 0.
        if (lines.empty() || word.Line != nLine) {
            lines.emplace_back();
            nLine = word.Line;
        }
        lines.back().push_back(word);
    }
    return lines;
}

// The reader lives only for this call, so the engine holding the results is taken out of it for
// the caller to own.
std::unique_ptr<CTextOcr> ReadPageText(PageContext& context, int nEngine)
{
    PageTextReader reader(context, nEngine, nullptr);
    reader.ReadPage(nullptr);
    return reader.TakeEngine();
}

int RunOcrCommand(int argc, char** argv)
{
    std::string path;
    int nPage = 1, nEngine = 0;
    bool bJson = false, bDeskew = true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            bJson = true;
        } else if (std::strcmp(argv[i], "--no-deskew") == 0) {
            bDeskew = false;
        } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            nPage = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--engine") == 0 && i + 1 < argc) {
            nEngine = std::atoi(argv[++i]);
        } else if (argv[i][0] != '-' && path.empty()) {
            path = argv[i];
        } else {
            // Clearing the path sends a bad argument to the same usage check as a missing page. A
            // --page value that is not a number becomes 0 and is caught there too.
            path.clear();
            break;
        }
    }
    if (path.empty() || nPage < 1) {
        std::fprintf(stderr, "usage: omrdev ocr PAGE.tif [--engine 0|1|2|3] [--page N] [--no-deskew] [--json]\n");
        return 2;
    }
    SetRecognitionMessageHandler(PrintPageMessage);
    TiffPage tiff;
    std::string error;
    // Pages count from 1 on the command line and from 0 in the reader. The last argument lets a
    // grey page be thresholded to black and white instead of refused.
    if (!ReadTiffPage(path, nPage - 1, tiff, error, true)) {
        std::fprintf(stderr, "omrdev: %s\n", error.c_str());
        return 2;
    }
    PageContext context;
    if (!context.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre, std::move(tiff.bits))) {
        std::fprintf(stderr, "omrdev: the page cannot be analysed\n");
        return 2;
    }
    const PageContext::StaveResult result = bDeskew ? context.FindStavesDeskewed() : context.FindStaves();
    if (result == PageContext::StaveResult::NoStaves) {
        std::fprintf(stderr, "omrdev: no staff of five or more lines: the page's text is not read\n");
        return 3;
    }
    if (result != PageContext::StaveResult::Found) {
        std::fprintf(stderr, "omrdev: page analysis failed\n");
        return 1;
    }
    // Only engine 0 needs the symbol engine, so the others never start it; a failed start is just
    // a warning.
    if (nEngine == 0 && !context.StartEngine())
        std::fprintf(stderr, "omrdev: the symbol engine did not start; the own engine reads alone\n");
    const std::unique_ptr<CTextOcr> ocr = ReadPageText(context, nEngine);
    if (!bJson) {
        // The text is passed as an argument, not as the format, because a percent sign read from
        // the page would otherwise be taken as a conversion.
        std::printf("%s", Utf8Text(ocr->Dump().GetString()).c_str());
        return 0;
    }
    std::printf("{\"page\": %s, \"dpi\": %d, \"deskew\": %.4f, \"lines\": [", JsonString(path).c_str(), context.dpi,
                context.deskewDegrees);
    // Commas are printed before each item but the first, so empty lists and last items still give
    // valid JSON.
    bool bFirstLine = true;
    for (const OcrSymbolList& line : WordLines(*ocr)) {
        std::printf("%s\n  {\"box\": %s, \"words\": [", bFirstLine ? "" : ",", JsonBox(BoundingRectOfList(line)).c_str());
        bFirstLine = false;
        bool bFirstWord = true;
        for (const OcrSymbol& word : line) {
            std::printf("%s{\"box\": %s, \"text\": %s, \"italic\": %d}", bFirstWord ? "" : ", ",
                        JsonBox(word.Rect).c_str(), JsonString(Utf8Text(word.Recognized.GetString())).c_str(),
                        word.iItalic);
            bFirstWord = false;
        }
        std::printf("]}");
    }
    std::printf("\n]}\n");
    return 0;
}

} // namespace omrdev
