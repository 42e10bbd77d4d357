/*
 * Reads the text of a page by combining an own component reader, a symbol engine and Tesseract.
 * RecognizePage finds the text areas, keeps them in m_areas and passes their union to
 * RecognizeRegion, which reads the components, corrects them with the engine's scored candidates,
 * drops stray points and commas, has umlauts read again and post-processes the result.
 * RecognizeArea, RecognizeRect and RecognizeChar serve a single rectangle. The steps share the
 * context's result lists, and the context borrows the image of a local PageView, so each path
 * detaches it before that view ends. Character codes are the character's value minus 31.
 */
#include "Recognition/ocr/QVOcr.h"

#include "Image/Image.h"
#include "Image/ImageLibReport.h"
#include "Image/ImageOps.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/ocr/OcrInterpreter.h"
#include "Recognition/Glyphon/SymbolData.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/TesseractApi.h"
#include "Recognition/ocr/TextComponents.h"
#include "Recognition/ocr/TextLine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// The page as the reader sees it: a bilevel image whose set pixels are ink.
// A bilevel page is read in place, a grey page through a thresholded copy;
// other pages are refused with the image library's message.
class PageView {
public:
    // page.image takes precedence: when it is set but cannot be used, the view stays invalid and
    // page.dib is not tried. Callers must test IsValid() before using the image.
    explicit PageView(const PageImages& page)
    {
        if (page.image) {
            switch (GetImageType(page.image)) {
            case kImageBilevel:
                m_image.Attach(page.image);
                // The page keeps its image; the destructor detaches it instead of letting m_image
                // dispose of it.
                m_bOwned = false;
                return;
            case kImageGrey: {
                ImageDesc* pThresholded = NewImageDesc();
                if (pThresholded
                    && ThresholdImage(pThresholded, page.image, ComputeGreyThreshold(page.image)) == kImageOk) {
                    m_image.Attach(pThresholded);
                    return;
                }
                DeleteImage(pThresholded);
                return;
            }
            default:
                ImageLibMessage("Invert", kImageMsgError, "Image type not handled");
                return;
            }
        }
        if (page.dib)
            m_image = CImage(static_cast<const BITMAPINFOHEADER*>(page.dib));
    }
    ~PageView()
    {
        if (!m_bOwned)
            m_image.Detach();
    }
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    bool IsValid() const { return m_image.GetImage() != nullptr; }
    const CImage& Image() const { return m_image; }
    // The part of the page inside the rectangle, clipped to the page.
    CImage Cut(const CRect& rect) const
    {
        // A rectangle without overlap gives an image without data, which callers test with
        // GetImage(). The cut starts at the clipped corner, so a rectangle at left -5 yields a cut
        // whose column 0 is page column 0.
        CRect clipped = rect;
        const CRect whole(0, 0, m_image.GetWidth(), m_image.GetHeight());
        clipped.IntersectRect(&clipped, &whole);
        if (clipped.IsRectEmpty())
            return CImage();
        return m_image.Crop(clipped);
    }

private:
    CImage m_image;
    bool m_bOwned = true;
};

bool IsLetterOrDigitCode(int nCode)
{
    // Codes 1 to 95 stand for the characters 32 to 126, so 'A' (65) is code 34 and the digits are
    // 17 to 26. The range test comes first to keep isalnum within those values.
    return nCode >= 1 && nCode <= 95 && std::isalnum(nCode + 31);
}

bool IsPunctuationCode(int nCode)
{
    switch (nCode) {
    case 2:
    case 3:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15:
    case 27:
    case 28:
    case 32:
    case 64:
        return true;
    default:
        return false;
    }
}

// The thresholds of the symbol engine's answers, by code: below "keep" a
// reading is discarded; "agree" confirms a rejected reading whose
// alternative names the same character; "reject" and "recognised" replace
// a rejected or a recognised reading when the best score is above the first
// and the runner-up below the second; "new" adds a character the own reader
// missed.
struct EngineThresholds {
    float keep[96];
    float agree[96];
    float reject[96][2];
    float recognised[96][2];
    float added = 0.44f;

    // Sets the defaults for every code first and then overrides single characters. Code 0, which
    // CodeIndex gives for codes out of range, keeps the defaults.
    EngineThresholds()
    {
        for (int c = 0; c < 96; ++c) {
            keep[c] = 0.01f;
            agree[c] = 0.8f;
            reject[c][0] = 0.87f;
            reject[c][1] = 0.02f;
            recognised[c][0] = 0.9999f;
            recognised[c][1] = 0.0007f;
        }
        keep[Code('e')] = 0.03f;
        // A lower value makes agreement easier: an 'e' that matches the rejected alternative needs
        // more than 0.12, other characters without an entry more than 0.8.
        for (const auto& [ch, v] : {std::pair{'2', 0.38f}, {'8', 0.19f}, {'a', 0.31f}, {'c', 0.19f}, {'e', 0.12f},
                                    {'n', 0.17f}, {'r', 0.1f}, {'s', 0.15f}, {'t', 0.21f}, {'w', 0.63f}})
            agree[Code(ch)] = v;
        struct Pair {
            char ch;
            float first, second;
        };
        // Both limits count. A rejected reading becomes 'f' at a best score of 0.3 with a
        // runner-up of 0.05, but not with a runner-up of 0.08.
        for (const Pair& p : {Pair{',', 0.87f, 0.18f}, {'.', 0.87f, 0.07f}, {'C', 0.57f, 0.02f}, {'F', 0.5f, 0.02f},
                              {'P', 0.64f, 0.02f}, {'_', 0.76f, 0.3f}, {'a', 0.14f, 0.1f}, {'e', 0.82f, 0.02f},
                              {'f', 0.25f, 0.07f}, {'g', 0.87f, 0.24f}, {'n', 0.14f, 0.06f}, {'r', 0.4f, 0.19f},
                              {'s', 0.79f, 0.1f}, {'t', 0.25f, 0.13f}}) {
            reject[Code(p.ch)][0] = p.first;
            reject[Code(p.ch)][1] = p.second;
        }
        // Characters without an entry need 0.9999 against 0.0007, so the own recognised reading
        // nearly always stays for them. An 'e' at 0.8 with a runner-up of 0.01 does replace it.
        for (const Pair& p :
             {Pair{'1', 0.9975f, 0.0037f}, {'8', 0.7051f, 0.0539f}, {'B', 0.3845f, 0.066f}, {'I', 0.9983f, 0.0019f},
              {'N', 0.5785f, 0.0302f}, {'c', 0.7588f, 0.3105f}, {'e', 0.752f, 0.0206f}, {'f', 0.1259f, 0.0444f},
              {'h', 0.639f, 0.0209f}, {'i', 0.2529f, 0.2792f}, {'n', 0.6882f, 0.3657f}, {'r', 0.8729f, 0.0063f},
              {'s', 0.3453f, 0.0279f}, {'t', 0.1459f, 0.043f}}) {
            recognised[Code(p.ch)][0] = p.first;
            recognised[Code(p.ch)][1] = p.second;
        }
    }
    static int Code(char ch) { return ch - 31; }
};

const EngineThresholds& Thresholds()
{
    // Built once, on the first call, and only read afterwards.
    static const EngineThresholds thresholds;
    return thresholds;
}

int CodeIndex(int nCode)
{
    // Keeps the threshold arrays from being indexed out of range by an engine code outside 0 to
    // 95.
    return nCode >= 0 && nCode < 96 ? nCode : 0;
}

// Whether the letter is the base the symbol engine names for an own
// umlaut or sharp s (Mac OS Roman bytes).
bool IsBaseOf(char base, char own)
{
    static const char kOwn[] = "\x80\x85\x86\x8A\x9A\x9F\xA7";
    static const char kBase[] = "AOUaouB";
    const char* p = std::strchr(kOwn, own);
    // strchr also finds the terminating zero, so own != 0 is needed to keep a zero byte from
    // matching. Both sides are raised to upper case, so 'a' and 'A' each count as the base of
    // either umlaut a.
    return own != 0 && p && std::toupper(static_cast<unsigned char>(kBase[p - kOwn])) == std::toupper(static_cast<unsigned char>(base));
}

// Replaces the symbol's reading by the symbol engine's best candidate;
// false for codes that name no character.
bool ReplaceBy(OcrSymbol& symbol, const glyphon::SymbolCandidate& best)
{
    // On false the symbol is left unchanged, so callers can drop the candidate without undoing
    // anything.
    const int c = best.code;
    if (IsLetterOrDigitCode(c)) {
        CString text;
        CodeToText(c, text);
        // The engines tell letters that differ only in size apart by the
        // line; the own reading's case stays.
        const bool bOtherCase = symbol.Recognized.GetLength() == 1 && symbol.Recognized[0] != text[0]
            && std::tolower(static_cast<unsigned char>(symbol.Recognized[0])) == std::tolower(text[0]);
        // The symbol engine knows no umlauts or sharp s: it names their base
        // letter (B for the sharp s), and the own reading with its dots stays.
        const bool bOwnLetter = symbol.Recognized.GetLength() == 1 && IsBaseOf(text[0], symbol.Recognized[0]);
        if (!bOtherCase && !bOwnLetter)
            symbol.Recognized = text;
        // Even when the own text stays, the engine has confirmed it: the alternative goes and the
        // symbol counts as recognised, which is group 1.
        symbol.Alternative.Empty();
        symbol.Group = 1;
        // The dots are put on the text that was kept, so an own 'a' confirmed by an 'A' with
        // diaeresis becomes the small umlaut. A reading that is already an umlaut is not in kPlain
        // and passes through.
        if (best.flags & glyphon::kCandidateDiaeresis) {
            static const char kPlain[] = "AOUaou";
            static const char kUmlauts[] = "\x80\x85\x86\x8A\x9A\x9F";
            if (const char* p = std::strchr(kPlain, symbol.Recognized[0]); p && *p) {
                symbol.Recognized.SetAt(0, kUmlauts[p - kPlain]);
                symbol.Umlaut = 1;
            }
        }
        return true;
    }
    if (IsPunctuationCode(c)) {
        // Code 64 is the underscore by value but is written as a hyphen, the same text that code
        // 14 gives.
        symbol.Recognized = c == 64 ? CString("-") : CString(char(c + 31), 1);
        symbol.Alternative.Empty();
        symbol.Group = 1;
        return true;
    }
    return false;
}

bool Inside(const CRect& r, const glyphon::SymbolBox& g)
{
    // Allows one pixel of difference on each side: a box at x = 10 with width 8 accepts a
    // rectangle from 9 to 19.
    return r.left >= g.x - 1 && r.top >= g.y - 1 && r.right <= g.x + g.width + 1 && r.bottom <= g.y + g.height + 1;
}

CRect BoxRect(const glyphon::SymbolBox& g)
{
    return CRect(g.x, g.y, g.x + g.width, g.y + g.height);
}


void StepProgress(IProgress* pProgress)
{
    if (pProgress)
        pProgress->Step();
}

} // namespace

void CodeToText(int nCode, CString& text)
{
    // Codes outside 0 to 95 leave the text as it was, so the caller's earlier content survives.
    if (nCode == 0)
        text = "X";
    else if (nCode >= 1 && nCode <= 95)
        text = CString(char(nCode + 31), 1);
}

// The counterpart of CodeToText for the own reader's labels, used to compare a rejected symbol's
// alternative with the engine's code. Labels it does not know, and empty ones, give 0.
int LabelToCode(const CString& label)
{
    if (label.GetLength() == 1) {
        const char ch = label[0];
        if (std::isalnum(static_cast<unsigned char>(ch)))
            return ch - 31;
        switch (ch) {
        case '"':
            return 3;
        case '*':
            return 11;
        case ',':
            return 13;
        case '-':
            return 14;
        case '.':
            return 15;
        case ':':
            return 27;
        case ';':
            return 28;
        case '?':
            return 32;
        case '_':
            return 64;
        default:
            return 0;
        }
    }
    // An underscore before a character marks that character itself: "_a" gives 97 - 31 = 66.
    if (label.GetLength() == 2 && label[0] == '_')
        return static_cast<unsigned char>(label[1]) - 31;
    // An 's' and a second letter name a sign, so "sc" gives 13, the same code as a comma. "sh"
    // gives 120, which lies beyond the 95 codes that CodeToText can write.
    if (label.GetLength() == 2 && label[0] == 's') {
        static const struct {
            char second;
            int code;
        } kSigns[] = {{'a', 8},  {'c', 13}, {'d', 15}, {'e', 2},  {'f', 6},  {'h', 120}, {'i', 27}, {'j', 28},
                      {'l', 9},  {'m', 14}, {'n', 7},  {'q', 32}, {'r', 10}, {'s', 16},  {'t', 30}};
        for (const auto& sign : kSigns)
            if (sign.second == label[1])
                return sign.code;
    }
    return 0;
}

CQVOcr::CQVOcr(glyphon::Glyphon* pEngine, CScoreBuilder* pOwner)
    : CTextOcr(pOwner), m_pEngine(pEngine), m_pContext(std::make_unique<OcrContext>())
{
}

// Defined here, where OcrContext is a complete type, as destroying m_pContext requires.
CQVOcr::~CQVOcr() = default;

void CQVOcr::RecognizePage(const PageImages& page, const StaffTable& staves, IProgress* pProgress)
{
    const PageView view(page);
    if (!view.IsValid())
        return;
    // Replaces the areas of an earlier page. RecognizeRegion reads m_areas again, so they must be
    // set before it is called, in page coordinates.
    m_areas = BuildTextAreas(TextAreaStaves(staves, view.Image()), view.Image().GetWidth(), view.Image().GetHeight(),
                             TextAreaRules::Own);
    CRect region(0, 0, 0, 0);
    bool bFirst = true;
    // Builds the smallest rectangle around all areas that have height. Areas covering rows 10 to
    // 40 and 200 to 230 give a region from 10 to 230. If none has height, bFirst stays true and
    // nothing is read.
    for (const CRect& area : m_areas) {
        if (area.top >= area.bottom)
            continue;
        if (bFirst)
            region = area;
        region.left = std::min(region.left, area.left);
        region.top = std::min(region.top, area.top);
        region.right = std::max(region.right, area.right);
        region.bottom = std::max(region.bottom, area.bottom);
        bFirst = false;
    }
    if (!bFirst)
        RecognizeRegion(page, region, pProgress);
}

void CQVOcr::RecognizeArea(const PageImages& page, const CRect& rect)
{
    const PageView view(page);
    if (!view.IsValid() || rect.IsRectEmpty())
        return;
    OcrContext& context = *m_pContext;
    CImage cut = view.Cut(rect);
    if (!cut.GetImage())
        return;
    // The area in the cut-out's coordinates, limited to the page.
    const CRect area(0, 0, std::min(rect.Width(), view.Image().GetWidth() - rect.left),
                     std::min(rect.Height(), view.Image().GetHeight() - rect.top));
    m_areas.push_back(area);
    // The context now points at the image of the local view, which is why it is reset to null
    // before the function returns.
    context.SetPageImage(&view.Image(), 0, 0);
    TextComponentSet set;
    set.SetImage(std::make_unique<CImage>(std::move(cut)));
    set.SetAreas({area});
    set.Run();
    for (const std::vector<TextComponent>& line : set.Lines())
        for (const TextComponent& component : line) {
            OcrSymbol symbol;
            symbol.countBlack = component.inkCount;
            CRect box = component.Box();
            // The components are placed relative to the cut, which begins at the page edge when
            // the rectangle starts before it; hence the limit at 0.
            box.OffsetRect(std::max(rect.left, 0), std::max(rect.top, 0));
            context.RecognizeComponent(*component.image, box, symbol, true);
        }
    // Only the own reader has run here: the symbol engine and the umlaut check belong to
    // RecognizeRegion.
    PostProcess(rect);
    context.SetPageImage(nullptr, 0, 0);
}

void CQVOcr::RecognizeRect(const PageImages& page, const CRect& rect)
{
    const PageView view(page);
    if (!view.IsValid() || rect.IsRectEmpty())
        return;
    OcrContext& context = *m_pContext;
    const CImage cut = view.Cut(rect);
    if (!cut.GetImage())
        return;
    context.SetPageImage(&view.Image(), 0, 0);
    OcrSymbol symbol;
    // The size comes from the cut, so a rectangle that runs past the right or bottom edge gets a
    // box that ends with the page.
    const CRect box(rect.left, rect.top, rect.left + cut.GetWidth(), rect.top + cut.GetHeight());
    context.RecognizeComponent(cut, box, symbol, false);
    context.SetPageImage(nullptr, 0, 0);
    if (!m_pEngine || Symbols().empty())
        return;
    const std::shared_ptr<glyphon::SymbolData> answer =
        m_pEngine->ClassifyCharacter(glyphon::SymbolBox{rect.left, rect.top, rect.Width(), rect.Height()});
    // Without an answer the code is 0, which fails the digit test below before answer is
    // dereferenced.
    const int nCode = answer ? answer->code : 0;
    OcrSymbol& first = Symbols().front();
    // The engine has a say only for digits, codes 17 to 26. It overrides a recognised reading
    // (group 1) above a confidence of 0.9 and any other reading at once. Only the text changes;
    // the group and the alternative stay.
    if (nCode >= 17 && nCode <= 26 && (answer->confidence > 0.9f || first.Group != 1))
        CodeToText(nCode, first.Recognized);
}

// Returns the number at the start of the digit reader's text, or -1 when the page or the rectangle
// gives nothing to read.
int CQVOcr::RecognizeChar(const PageImages& page, const CRect& rect)
{
    const PageView view(page);
    if (!view.IsValid() || rect.IsRectEmpty())
        return -1;
    OcrContext& context = *m_pContext;
    const CImage cut = view.Cut(rect);
    if (!cut.GetImage())
        return -1;
    context.SetPageImage(&view.Image(), 0, 0);
    OcrSymbol symbol;
    const CRect box(rect.left, rect.top, rect.left + cut.GetWidth(), rect.top + cut.GetHeight());
    context.RecognizeDigit(cut, box, symbol);
    context.SetPageImage(nullptr, 0, 0);
    return LeadingNumber(symbol.Recognized);
}

// The order of the steps matters: the engine's answers correct symbols that must already have been
// read, punctuation is judged on the merged boxes, and umlauts are read again once the merge has
// settled which ones remain.
void CQVOcr::RecognizeRegion(const PageImages& page, const CRect& region, IProgress* pProgress)
{
    const PageView view(page);
    if (!view.IsValid() || region.IsRectEmpty())
        return;
    OcrContext& context = *m_pContext;
    context.SetPageImage(&view.Image(), 0, 0);
    ReadComponents(view.Image(), region, pProgress);

    m_engineResults.clear();
    for (const CRect& area : m_areas) {
        if (m_pEngine && !area.IsRectEmpty())
            m_pEngine->RecognizeTextSymbols(glyphon::SymbolBox{area.left, area.top, area.Width(), area.Height()},
                                            m_engineResults, 4);
        // Stepped even for an empty area or without an engine, because the range counts one step
        // for each area.
        StepProgress(pProgress);
    }
    StepProgress(pProgress);
    // Merging moves along the symbol list from left to right and relies on this order; the stable
    // sort keeps results with the same corner in the order they arrived.
    std::stable_sort(m_engineResults.begin(), m_engineResults.end(), [](const auto& a, const auto& b) {
        return a->box.x != b->box.x ? a->box.x < b->box.x : a->box.y < b->box.y;
    });
    StepProgress(pProgress);
    MergeEngineResults();
    StepProgress(pProgress);
    RemoveStrayPunctuation();
    StepProgress(pProgress);
    CheckUmlauts(page);
    PostProcess(region);
    StepProgress(pProgress);
    if (pProgress)
        pProgress->EndRange();
    context.SetPageImage(nullptr, 0, 0);
}

void CQVOcr::ReadComponents(const CImage& page, const CRect& region, IProgress* pProgress)
{
    OcrContext& context = *m_pContext;
    CRect clipped = region;
    const CRect whole(0, 0, page.GetWidth(), page.GetHeight());
    clipped.IntersectRect(&clipped, &whole);
    TextComponentSet set;
    set.SetImage(std::make_unique<CImage>(page.Crop(clipped)));
    // The areas in the cut-out's coordinates.
    std::list<CRect> areas;
    // Each area is a copy, so m_areas keeps the page coordinates that RecognizeRegion passes to
    // the engine afterwards.
    for (CRect area : m_areas) {
        area.OffsetRect(-clipped.left, -clipped.top);
        areas.push_back(area);
    }
    set.SetAreas(areas);
    set.Run();
    // One step for each line and each area, and five for the stages in RecognizeRegion: 30 lines
    // and 4 areas make 39. A stage added there needs this number raised as well.
    if (pProgress)
        pProgress->BeginRange(int(set.Lines().size() + m_areas.size() + 5));
    const int nHalfPage = page.GetWidth() / 2;
    for (const std::vector<TextComponent>& line : set.Lines()) {
        for (const TextComponent& component : line) {
            // Components at least half as wide as the page are not read as characters; on a page
            // 2000 wide that means 1000 or more.
            if (component.width >= nHalfPage)
                continue;
            OcrSymbol symbol;
            symbol.countBlack = component.inkCount;
            symbol.Umlaut = component.umlaut;
            CRect box = component.Box();
            box.OffsetRect(clipped.left, clipped.top);
            context.RecognizeComponent(*component.image, box, symbol, true);
        }
        StepProgress(pProgress);
    }
}

// Matches each engine result with the own symbols inside its box, then confirms, rejects, replaces
// or adds a symbol by score. The cursor moves along the list with the sorted results, so the whole
// list is not searched for each one. The walk assumes symbols ordered by left edge.
void CQVOcr::MergeEngineResults()
{
    OcrSymbolList& symbols = Symbols();
    // The code below needs at least one symbol, both for the cursor and as the pattern for added
    // ones.
    if (symbols.empty())
        return;
    const EngineThresholds& t = Thresholds();
    // One letter, digit or punctuation mark among the candidates is enough, even if it is not the
    // best one. ReplaceBy still refuses a best candidate that names no character.
    auto usable = [](const glyphon::ComplexSymbolData& g) {
        return std::any_of(g.candidates.begin(), g.candidates.end(), [](const glyphon::SymbolCandidate& c) {
            return IsLetterOrDigitCode(c.code) || IsPunctuationCode(c.code);
        });
    };
    bool bInserted = false;
    auto cursor = symbols.begin();
    for (const auto& pResult : m_engineResults) {
        const glyphon::ComplexSymbolData& g = *pResult;
        if (g.candidates.empty() || !usable(g))
            continue;
        const glyphon::SymbolCandidate& best = g.candidates[0];
        const int c = CodeIndex(best.code);
        const float p = best.score, q = g.candidates.size() > 1 ? g.candidates[1].score : 0.0f;

        // Steps back to the last symbol that starts clearly left of the box, as the previous
        // result may have left the cursor too far right.
        while (cursor != symbols.begin() && cursor != symbols.end() && cursor->Rect.left >= g.box.x - 1)
            --cursor;
        if (cursor == symbols.end())
            cursor = std::prev(symbols.end());
        auto found = symbols.end();
        for (auto it = cursor; it != symbols.end() && it->Rect.left <= g.box.x + g.box.width + 1;) {
            if (!Inside(it->Rect, g.box)) {
                ++it;
                continue;
            }
            if (found == symbols.end()) {
                found = it;
                cursor = it;
                // A weak best score says nothing about the neighbours, so only the first symbol in
                // the box is judged.
                if (p < 0.18f)
                    break;
                ++it;
                continue;
            }
            // What else lies inside a box the engine is sure of is part of
            // its one character (a broken letter, the dots of a colon).
            if ((p > 0.9f && IsLetterOrDigitCode(best.code)) || (best.code == 27 && it->Recognized == ".")) {
                // The erased symbol always comes after found, so found and cursor stay valid. For
                // a colon read as two points the second point is erased, group 4 forces the
                // replacement below, and the first becomes ":" with the engine's box and group 1.
                it = symbols.erase(it);
                found->Group = 4;
                continue;
            }
            ++it;
        }

        if (found != symbols.end()) {
            OcrSymbol& s = *found;
            const int G = s.Group;
            bool bReplace = false;
            // The engine finds its own best answer implausible, which also discredits the own
            // reading. A recognised text moves to Alternative, where a later result can still
            // confirm it; a symbol already rejected keeps its alternative.
            if (p < t.keep[c]) {
                if (G == 1) {
                    s.Alternative = s.Recognized;
                    s.Recognized = "*";
                }
                s.Group = -1;
            } else if (G == 4) {
                bReplace = true;
            } else if (G == -1 || G == -2) {
                // Two ways to rescue a rejected reading: with alternative "e" an engine 'e' at 0.3
                // is enough (above 0.12), without that match it needs more than 0.82 and a
                // runner-up below 0.02.
                bReplace = (c == LabelToCode(s.Alternative) && p > t.agree[c])
                    || (p > t.reject[c][0] && q < t.reject[c][1]);
            } else if (G == 1) {
                bReplace = p > t.recognised[c][0] && q < t.recognised[c][1];
            }
            if (bReplace && ReplaceBy(s, best))
                s.Rect = BoxRect(g.box);
        } else if (p > t.added) {
            // Starts as a copy of the symbol at the cursor, so the fields not set here take that
            // symbol's values; the box and the reading are then overwritten.
            OcrSymbol added = *cursor;
            added.Rect = BoxRect(g.box);
            if (ReplaceBy(added, best)) {
                added.bInserted = true;
                cursor = symbols.insert(cursor, added);
                bInserted = true;
            }
        }
    }
    // Insertion at the cursor can break the order by left edge, which RemoveStrayPunctuation
    // relies on next. The further coordinates settle ties.
    if (bInserted)
        symbols.sort([](const OcrSymbol& a, const OcrSymbol& b) {
            if (a.Rect.left != b.Rect.left)
                return a.Rect.left < b.Rect.left;
            if (a.Rect.top != b.Rect.top)
                return a.Rect.top < b.Rect.top;
            if (a.Rect.right != b.Rect.right)
                return a.Rect.right < b.Rect.right;
            return a.Rect.bottom < b.Rect.bottom;
        });
}

// Erases recognised points and commas whose box overlaps another symbol's box, since they are
// likely to be part of it. Of two marks that overlap only each other, the first goes and the
// second stays.
void CQVOcr::RemoveStrayPunctuation()
{
    OcrSymbolList& symbols = Symbols();
    auto overlaps = [](const CRect& a, const CRect& b) {
        // The comparisons are strict, so boxes that merely touch do not overlap.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (auto it = symbols.begin(); it != symbols.end();) {
        const bool bMark = it->Group == 1 && (it->Recognized == "." || it->Recognized == ",");
        bool bStray = false;
        if (bMark) {
            for (auto back = it; back != symbols.begin();) {
                --back;
                // The list is ordered by left edge, not right edge, so a wide symbol further back
                // could still reach the mark. The search therefore goes on until a symbol ends
                // more than 100 pixels before it: for a mark at 500, one that ends before 400.
                if (back->Rect.right + 100 < it->Rect.left)
                    break;
                if (overlaps(back->Rect, it->Rect)) {
                    bStray = true;
                    break;
                }
            }
            // Ahead, the left edges only grow, so the search can stop at the first symbol that
            // starts beyond the mark.
            for (auto ahead = std::next(it); !bStray && ahead != symbols.end() && ahead->Rect.left <= it->Rect.right;
                 ++ahead)
                bStray = overlaps(ahead->Rect, it->Rect);
        }
        it = bStray ? symbols.erase(it) : std::next(it);
    }
}

void CQVOcr::CheckUmlauts(const PageImages& page)
{
    // Only the three small umlauts and the sharp s are checked; capital umlauts keep their
    // reading.
    auto isUmlaut = [](const OcrSymbol& s) {
        if (s.Recognized.GetLength() != 1)
            return false;
        const unsigned char ch = static_cast<unsigned char>(s.Recognized[0]);
        return ch == 0x8A || ch == 0x9A || ch == 0x9F || ch == 0xA7;
    };
    OcrSymbolList& symbols = Symbols();
    // Leaves before a Pix is made or Tesseract is started, the costly parts of this step.
    if (std::none_of(symbols.begin(), symbols.end(), isUmlaut))
        return;
    // Declared outside the block because pPix points into it until the last read; the view itself
    // is needed only for the conversion.
    QVPix own;
    Pix* pPix = page.pix;
    if (!pPix) {
        const PageView view(page);
        if (!view.IsValid())
            return;
        own = QVPix::FromImage(view.Image(), 300);
        pPix = own.Get();
    }
    // Starting Tesseract costs more than reading a page of text: each
    // recognition thread keeps the reader it started, for its next pages.
    const CString strFolder = m_strTesseractData.IsEmpty() ? TesseractDataFolder() : m_strTesseractData;
    thread_local std::unique_ptr<tesseract_ocr::RecognitionAPI> pReader;
    thread_local CString strReaderFolder;
    // A changed data folder needs a new reader, as the folder is given only at construction.
    if (!pReader || strReaderFolder != strFolder) {
        pReader = std::make_unique<tesseract_ocr::RecognitionAPI>(strFolder, true);
        strReaderFolder = strFolder;
    }
    tesseract_ocr::RecognitionAPI& reader = *pReader;
    // Without Tesseract the own readings stay.
    if (!reader.IsReady())
        return;
    // All of the page's umlauts are read as one line, which costs Tesseract
    // what one of them alone would; when it reads another number of
    // characters than it was shown, each is read alone.
    std::vector<OcrSymbol*> umlauts;
    std::vector<CRect> rects;
    for (OcrSymbol& s : symbols)
        if (isUmlaut(s)) {
            // The pointers stay valid because nothing is inserted into or erased from the list
            // until they have been used.
            umlauts.push_back(&s);
            rects.push_back(s.Rect);
        }
    std::vector<OcrSymbol> read = reader.ReadCharacters(pPix, rects);
    if (read.empty()) {
        reader.SetMargins(0, 0);
        // Mode 10 is Tesseract's single character mode.
        reader.SetPageSegMode(10);
        for (const CRect& rect : rects) {
            reader.SetArea(pPix, rect);
            reader.Recognize();
            OcrResults one;
            reader.ReadSymbols(one);
            OcrSymbol r;
            // An empty text marks a failed reading, which the loop below skips. It is still added
            // so that read[k] belongs to umlauts[k].
            r.Recognized = "";
            if (one.symbols.size() == 1)
                r = one.symbols.front();
            read.push_back(r);
        }
    }
    for (std::size_t k = 0; k < umlauts.size() && k < read.size(); ++k) {
        OcrSymbol& s = *umlauts[k];
        const OcrSymbol& r = read[k];
        const CString& t = r.Recognized;
        // No answer, or the same text apart from case, leaves the symbol as it is.
        if (t.IsEmpty() || t.CompareNoCase(s.Recognized) == 0)
            continue;
        // Tesseract often drops the dots or takes the letter for a similar shape, so such answers
        // are turned back into the umlaut: a "0" becomes the small umlaut o and a "B" the sharp s.
        // The replacements are two-byte UTF-8 strings, which isUmlaut no longer matches.
        if (t == "a" || t == "&")
            s.Recognized = "\xC3\xA4";
        // A plain o is no answer against the dots the components found, no
        // more than a plain a or u is: it keeps them.
        else if (t == "0" || t == "O" || t == "Q" || t == "o")
            s.Recognized = "\xC3\xB6";
        else if (t == "U")
            s.Recognized = "\xC3\x9C";
        else if (t == "u" || t == "m" || t == "\xC2\xA3")
            s.Recognized = "\xC3\xBC";
        else if (t == "B")
            s.Recognized = "\xC3\x9F";
        else
            s.Recognized = t;
        s.Group = r.Group;
        s.Alternative = r.Alternative;
    }
}

// Works on the results held in the context, limited to the rectangle. Both callers run it while
// the page image is still attached.
void CQVOcr::PostProcess(const CRect& rect)
{
    TextLinePostProcessor lines(*m_pContext);
    lines.SetArea(rect);
    lines.PostProcessText();
}

// Gives the context's own list, not a copy, so changes made through it are seen by every later
// step.
OcrSymbolList& CQVOcr::Symbols()
{
    return m_pContext->results.symbols;
}

const OcrSymbolList& CQVOcr::Symbols() const
{
    return m_pContext->results.symbols;
}

std::list<OcrSymbolList>& CQVOcr::Lines()
{
    return m_pContext->results.lines;
}

const std::list<OcrSymbolList>& CQVOcr::Lines() const
{
    return m_pContext->results.lines;
}

const std::list<OcrLineInfo>& CQVOcr::LinesInfo() const
{
    return m_pContext->results.linesInfo;
}

// The interpreter of recognised text is not built yet: what was read stays
// in the lists for the callers that query them.
void CQVOcr::Interpret(CPageLocator* pLocator, int a, int b)
{
    COcrInterpreter(this).Interpret(pLocator, a, b);
}

} // namespace qv
