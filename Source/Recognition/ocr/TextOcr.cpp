/*
 * Chooses the engine that reads a page's text and works out which rectangles of the page hold
 * text. CreateTextOcr passes the application's option to CreateTextOcrForOption, which falls back
 * to the own engine when the chosen one cannot be used. TextAreaStaves thins a staff table by
 * measuring ink on the page image, and BuildTextAreas turns a table into the rectangles around its
 * staves; neither changes the table it is given.
 */
#include "Recognition/ocr/TextOcr.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Image/Image.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Recognition/ocr/QVOcr.h"
#include "Recognition/ocr/TesseractApi.h"
#include "Recognition/ocr/TesseractOcr.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Score/ApplicationProperty.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

CString NumberText(std::size_t n)
{
    CString text;
    text.Format("%zu", n);
    return text;
}

} // namespace

CString CTextOcr::Dump() const
{
    CString text = "Lines info[" + NumberText(LinesInfo().size()) + "]:\n";
    for (const OcrLineInfo& info : LinesInfo())
        text += "  linfo: " + info.ToText(0, false) + "\n";
    text += "Lines results[" + NumberText(Lines().size()) + "]:\n";
    std::size_t nLine = 0;
    for (const OcrSymbolList& line : Lines())
        text += "  " + NumberText(nLine++) + " lres: " + LineToText(line, 0, false) + "\n";
    text += "Symbols results[" + NumberText(Symbols().size()) + "]:\n";
    for (const OcrSymbol& symbol : Symbols())
        text += "  symb: " + symbol.ToText(0, false) + "\n";
    text += "\n";
    return text;
}

std::unique_ptr<CTextOcr> CreateTextOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner)
{
    // Where no application registered the property (the tools, the tests),
    // it reads as the program registers it: the own engine, without a word.
    return CreateTextOcrForOption(ApplicationIntProperty(PROP_TEXT_OCR_ENGINE, int(TextOcrEngine::Own)), pEngine,
                                  pOwner);
}

// A case that breaks out of the switch ends at the own engine on the last line, so an engine comes
// back for unknown options too; only a ready Tesseract engine and DummyOcr return early.
std::unique_ptr<CTextOcr> CreateTextOcrForOption(int nOption, glyphon::Glyphon* pEngine, CScoreBuilder* pOwner,
                                                 const CString& strTesseractData)
{
    switch (static_cast<TextOcrEngine>(nOption)) {
    case TextOcrEngine::Own:
        break;
    case TextOcrEngine::TesseractLegacy:
    case TextOcrEngine::TesseractDefault: {
        const CString strFolder = strTesseractData.IsEmpty() ? TesseractDataFolder() : strTesseractData;
        const auto mode = static_cast<TextOcrEngine>(nOption) == TextOcrEngine::TesseractLegacy
            ? CTesseractOcr::Mode::Legacy
            : CTesseractOcr::Mode::Default;
        auto pTesseract = std::make_unique<CTesseractOcr>(strFolder, pOwner, mode);
        if (pTesseract->IsReady())
            return pTesseract;
        // The engine that failed to start is destroyed on leaving this block, before the own
        // engine is made.
        LOG(WARNING) << "the Tesseract OCR engine cannot start (no language data in " << strFolder.GetString()
                     << "); the own engine reads the text";
        break;
    }
    case TextOcrEngine::None:
        return std::make_unique<DummyOcr>();
    default:
        logging::LogMessage("Source\\Recognition\\ocr\\TextOcr", 162, logging::LOG_WARNING).stream()
            << "unknown OCR engine option: " << nOption;
        break;
    }
    return std::make_unique<CQVOcr>(pEngine, pOwner);
}

int LeadingNumber(const CString& text)
{
    // atoi gives 0 both for a real zero and for text without a number, so the first character
    // decides: "0/4" gives 0, "abc" and an empty text give -1, "12a" gives 12.
    const int n = std::atoi(text.GetString());
    if (n == 0 && (text.IsEmpty() || text[0] != '0'))
        return -1;
    return n;
}

namespace {

// The share of the staff's columns whose line rows hold ink.
double LineInkShare(const StaffEntry& entry, const CImage& page)
{
    const int n = std::max(entry.breakpointCount, 1);
    const int left = std::max(entry.breakpoints[0].x, 0);
    const int right = std::min(entry.breakpoints[n - 1].x, page.GetWidth() - 1);
    // A staff without width on the page counts as fully inked, so TextAreaStaves keeps it.
    if (right <= left)
        return 1;
    // The line may lie a little off its expected row, so a band is searched: a thickness of 3
    // covers rows y - 3 to y + 3, and one inked pixel is enough for the column.
    const int reach = std::max(entry.lineThickness, 1);
    int inked = 0;
    for (int x = left; x <= right; ++x) {
        const int y = StaffEntryLinesAt(entry, x).lineY[0];
        const int top = std::max(y - reach, 0), bottom = std::min(y + reach, page.GetHeight() - 1);
        for (int r = top; r <= bottom; ++r)
            if (page.GetPixel(x, r)) {
                ++inked;
                break;
            }
    }
    return double(inked) / (right - left + 1);
}

} // namespace

StaffTable TextAreaStaves(const StaffTable& staves, const CImage& page)
{
    if (!page.GetImage())
        return staves;
    StaffTable kept = staves;
    const int n = std::min(staves.staffCount, kMaxStaves);
    int nKept = 0;
    for (int i = 0; i < n; ++i) {
        // Only a staff whose first breakpoint has one line is measured. Of 200 columns, 170 inked
        // ones give 0.85 and the staff stays; 169 give 0.845 and it goes.
        const StaffEntry& entry = staves.entries[i];
        if (entry.breakpointCount > 0 && entry.breakpoints[0].lineCount == 1 && LineInkShare(entry, page) < 0.85)
            continue;
        // Kept entries move up to close the gaps; old entries from nKept on remain in the copy but
        // lie outside staffCount.
        kept.entries[nKept++] = entry;
    }
    if (nKept == 0)
        return staves;
    kept.staffCount = nKept;
    return kept;
}

std::list<CRect> BuildTextAreas(const StaffTable& staves, int W, int H, TextAreaRules rules)
{
    std::list<CRect> areas;
    const int n = std::min(staves.staffCount, kMaxStaves);
    if (n <= 0)
        return areas;
    auto first = [](const StaffEntry& e) -> const StaveBreakpoint& { return e.breakpoints[0]; };
    auto last = [](const StaffEntry& e) -> const StaveBreakpoint& {
        return e.breakpoints[std::max(e.breakpointCount - 1, 0)];
    };
    auto topLine = [](const StaveBreakpoint& b) { return b.lineY[0]; };
    auto bottomLine = [](const StaveBreakpoint& b) { return b.lineY[std::max(b.lineCount - 1, 0)]; };
    const StaffEntry& top = staves.entries[0];
    // y grows downwards, so max picks the lower end of a sloping top line: ends at 200 and 206
    // take the area down to 206.
    areas.emplace_back(0, 0, W, std::max(topLine(first(top)), topLine(last(top))));
    for (int i = 0; i + 1 < n; ++i) {
        const StaffEntry& a = staves.entries[i];
        const StaffEntry& b = staves.entries[i + 1];
        const int left = std::min(first(a).x, first(b).x);
        const int right = std::max(last(a).x, last(b).x);
        // Here min picks the higher end: a bottom line ending at 500 and 508 starts the gap at
        // 500, so text beside the higher end is not cut.
        const int areaTop = std::min(bottomLine(first(a)), bottomLine(last(a)));
        const int bottom = rules == TextAreaRules::Tesseract ? std::max(topLine(first(b)), topLine(last(b)))
                                                             : topLine(first(b));
        areas.emplace_back(left, areaTop, right, bottom);
    }
    const StaffEntry& end = staves.entries[n - 1];
    areas.emplace_back(0, std::max(bottomLine(first(end)), bottomLine(last(end))), W, H);
    if (rules == TextAreaRules::Own) {
        // The first area is passed over: its left, top and right are the page's edges already.
        for (auto it = std::next(areas.begin()); it != areas.end(); ++it) {
            it->left = std::max(it->left, 0);
            it->top = std::max(it->top, 0);
            it->right = std::min(it->right, W);
            it->bottom = std::min(it->bottom, H);
        }
    }
    return areas;
}

} // namespace qv
