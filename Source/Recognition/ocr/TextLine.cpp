#include "Recognition/ocr/TextLine.h"

#include "Image/Image.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/PictureInterface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace qv {

namespace {

// Character groups of the line rules; a text is in a group when it holds
// any of its characters.
constexpr const char* kNoSizeReference = "* .,-_'";
constexpr const char* kDescenders = "qypjgJQ";
constexpr const char* kMeasuringCapitals = "ABEFGHKMNRTY";
constexpr const char* kMeasuringSmall = "aemn";
constexpr const char* kNotAveraged = "iIl* .,-_'";
constexpr const char* kNotClustered = "()?!/=:;#$&%";
constexpr const char* kNoAnchor = " .,-_";
constexpr const char* kCommaLabels = "l9y5";
constexpr const char* kCommaAlternatives = "l19y5";
constexpr const char* kSmallMarks = "._-',";
constexpr const char* kMustBeTall = "QWERTYUIOPASDFGHJKLZXCVBNMqtypdfghklb";
constexpr const char* kMayDescend = "qypjgf)(";
constexpr const char* kSizeOnlyCase = "cosuvxzw";
constexpr const char* kNarrow = "ji1l";
constexpr const char* kWideGap = ":!";
constexpr const char* kDigitsButOne = "234567890";
constexpr const char* kLowerButL = "qwertyuiopkjhgfdsazxcvbnm";
constexpr const char* kKeepingSymbols = "%&?!/=();:-_";
// Lower-case letters whose capital has a shape of its own: a line holding
// one is not set in capitals.
constexpr const char* kLowerOnly = "abdefghijklmnqrty";

bool Has(const CString& text, const char* pszGroup)
{
    return text.FindOneOf(pszGroup) >= 0;
}

// Letters and digits, with the umlauts and sharp s of the own engine.
bool HasLetterOrDigit(const CString& text)
{
    static const char kLetters[] = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM1234567890&%"
                                   "\x8A\x80\x9F\x86\x9A\x85\xA7";
    if (Has(text, kLetters))
        return true;
    // An umlaut the Tesseract check gave as UTF-8 (two bytes, C3 and one of
    // its letters).
    for (int i = 0; i + 1 < text.GetLength(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xC3 && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
            return true;
    return false;
}

bool Is(const CString& text, const char* psz)
{
    return std::strcmp(text.GetString(), psz) == 0;
}

bool StartsWithOneOf(const CString& text, const char* pszSet)
{
    return text.GetLength() > 0 && std::strchr(pszSet, text[0]) != nullptr;
}

int Height(const CRect& r)
{
    return r.bottom - r.top;
}

int Width(const CRect& r)
{
    return r.right - r.left;
}

CPoint Centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

int Overlap(const CRect& a, const CRect& b)
{
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

void ReplaceAll(CString& text, char from, char to)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == from)
            text.SetAt(i, to);
}

// Walks consecutive symbols; where the rule names a text for the pair, the
// first takes it with both boxes and both inks (a flat sign of two pieces,
// a double quote of two marks), the second goes, and the first meets the
// next symbol.
template <class Rule>
void JoinPairs(OcrSymbolList& symbols, Rule rule)
{
    auto d = symbols.begin();
    while (d != symbols.end()) {
        auto e = std::next(d);
        if (e == symbols.end())
            break;
        if (const char* pszText = rule(*d, *e)) {
            d->Recognized = pszText;
            d->Group = std::string_view(pszText) == "%" ? 3 : 1;
            d->Rect.UnionRect(&d->Rect, &e->Rect);
            if (d->countBlack >= 0 && e->countBlack >= 0)
                d->countBlack += e->countBlack;
            symbols.erase(e);
            continue;
        }
        d = e;
    }
}

// Whether the ink in the rectangle leans right on the way down: the lower
// half's ink lies right of the upper half's by a fifth of the width.
bool LeansRight(const CImage& image, const CRect& r)
{
    const int h = r.Height();
    if (h < 4 || r.Width() < 2)
        return false;
    double sumTop = 0, sumBottom = 0;
    int nTop = 0, nBottom = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.GetHeight()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.GetWidth()); ++x) {
            if (!image.GetPixel(x, y))
                continue;
            if (2 * (y - r.top) < h) {
                sumTop += x;
                ++nTop;
            } else {
                sumBottom += x;
                ++nBottom;
            }
        }
    return nTop > 0 && nBottom > 0 && sumBottom / nBottom - sumTop / nTop >= 0.2 * r.Width();
}

OcrSymbol AsSymbol(const CRect& rect)
{
    OcrSymbol symbol;
    symbol.Rect = rect;
    return symbol;
}

// The two height clusters of a line: heights below 8 say nothing.
void AddHeight(TextLine& L, int h)
{
    if (h < 8)
        return;
    if (L.upper == 0) {
        ++L.upperCount;
        L.upper = h;
        return;
    }
    if (L.lower == 0) {
        if (h > L.upper) {
            L.lower = L.upper;
            L.upper = h;
        } else {
            L.lower = h;
        }
        ++L.lowerCount;
    }
    const int c = L.lower, b = L.upper, nl = L.lowerCount, nu = L.upperCount;
    if (h > b) {
        if (h - b < b - c) {
            L.upper = int(double(h + b * nu) / (nu + 1));
            ++L.upperCount;
        } else {
            L.lower = nl != 0 ? int(double(c * nl + b * nu) / (nl + nu)) : b;
            L.lowerCount = nl + nu;
            L.upperCount = 1;
            L.upper = h;
        }
    } else if (h < c) {
        if (c - h < b - c) {
            L.lower = nl != 0 ? int(double(h + c * nl) / (nl + 1)) : h;
            ++L.lowerCount;
        } else {
            L.upper = int(double(c * nl + b * nu) / (nl + nu));
            L.upperCount = nl + nu;
            L.lowerCount = 1;
            L.lower = h;
        }
    } else if (h - c >= b - h) {
        L.upper = int(double(h + b * nu) / (nu + 1));
        ++L.upperCount;
    } else if (nl == 0) {
        L.lower = h;
        L.lowerCount = 1;
    } else {
        L.lower = int(double(h + c * nl) / (nl + 1));
        ++L.lowerCount;
    }
}

// A lower-case letter at the position: ASCII, or one of the own engine's
// Mac OS Roman umlauts and sharp s, or a byte of a UTF-8 letter (Tesseract's
// umlauts).
bool IsSmallLetter(const CString& text, int i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    return std::islower(c) || c >= 0x80;
}

// A tall upright stroke the range test refused: its alternative is I, l or 1.
bool IsRefusedStroke(const OcrSymbol& s)
{
    return s.Group == -2 && (s.Alternative == "_I" || s.Alternative == "l" || s.Alternative == "1");
}

// A word of two or more characters that are all digits or the letters
// that look like 0 and 1, with one digit at least: a number.
bool IsNumberLike(const std::list<OcrSymbol>& symbols)
{
    if (symbols.size() < 2)
        return false;
    bool bDigit = false;
    for (const OcrSymbol& s : symbols) {
        if (s.IsRejected() || s.Recognized.GetLength() != 1)
            return false;
        const char c = s.Recognized[0];
        if (std::isdigit(static_cast<unsigned char>(c)))
            bDigit = true;
        else if (!std::strchr("oOlI", c))
            return false;
    }
    return bDigit;
}

// 1st, 21st, 2nd, 3rd, 4th...: digits followed by an ordinal's ending.
bool IsOrdinal(const CString& text)
{
    int i = 0;
    while (i < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    const CString rest = text.Mid(i);
    return i > 0 && (rest == "st" || rest == "nd" || rest == "rd" || rest == "th");
}

// A character that may be the stroke of a 1.
bool IsOneStroke(const OcrSymbol& s)
{
    return s.Recognized.GetLength() == 1 && std::strchr("1Il", s.Recognized[0]);
}

// Whether the gap between ref and s lies inside a number: a 1 is set in a
// digit's width with its thin stroke in the middle, so the gaps beside it
// look like spaces between words after tightly set letters. Inside a number
// stand the gap before a 1 that a digit, a bracket or another 1 ending the
// word follows (CMaj11, CMaj13, add11), the gap after a 1 before a digit
// (13th), the next 1 of such a number, and the gap between two 1s before
// an ordinal's ending (11th). A hyphen keeps its own gaps (major- 13th),
// and so do the space before an I or an l that begins a word (and I love),
// the space after a word's last l before a number (Teil 2) and two
// strokes set close, as letters are (Part II).
bool IsGapInNumber(const std::list<OcrSymbol>& candidate, std::list<OcrSymbol>::iterator ref,
                   std::list<OcrSymbol>::iterator s, bool bAfterGapInNumber, double w)
{
    if (StartsWithOneOf(ref->Recognized, "-"))
        return false;
    const auto end = candidate.end();
    auto endsWord = [&](std::list<OcrSymbol>::const_iterator it) {
        return it == end || it->Recognized.IsEmpty() || !IsSmallLetter(it->Recognized, 0);
    };
    const bool bLastLetterOfWord = Is(ref->Recognized, "l") && ref != candidate.begin()
        && !std::prev(ref)->Recognized.IsEmpty() && IsSmallLetter(std::prev(ref)->Recognized, 0);
    if (IsOneStroke(*ref)
        && ((Has(s->Recognized, kDigitsButOne) && !bLastLetterOfWord) || (IsOneStroke(*s) && bAfterGapInNumber)))
        return true;
    const auto next = std::next(s);
    if (!IsOneStroke(*s) || next == end)
        return false;
    if (Is(next->Recognized, ")") || Has(next->Recognized, kDigitsButOne))
        return true;
    const auto afterNext = std::next(next);
    if (IsOneStroke(*next))
        return next->Rect.left - s->Rect.right >= 0.3 * w && endsWord(afterNext);
    if (!IsOneStroke(*ref) || afterNext == end)
        return false;
    const CString ending = next->Recognized + afterNext->Recognized;
    return ending == "st" || ending == "nd" || ending == "rd" || ending == "th";
}

// Where the part of a word after its last hyphen begins (dominant-11th).
int LastPartStart(const CString& text)
{
    return text.ReverseFind('-') + 1;
}

// 11th read as strokes: only 1s stand before an ordinal's ending (one
// stroke alone may be a word: Ist).
void MendOrdinalOnes(CString& text)
{
    const int from = LastPartStart(text), n = text.GetLength() - 2;
    if (n - from < 2 || !IsOrdinal(CString("1") + text.Mid(n)))
        return;
    for (int i = from; i < n; ++i)
        if (!std::strchr("lI1", text[i]))
            return;
    for (int i = from; i < n; ++i)
        text.SetAt(i, '1');
}

// A chord name's 11 read as two upright strokes (Cll, CMajII, Cm7(addIl)):
// after a note letter and its sign stand only a chord's quality words,
// digits and brackets, and after the strokes nothing or a bracket or a
// bass. A and E with the strokes alone stay words (All, Ell).
bool MendChordEleven(CString& text)
{
    static constexpr std::string_view kChordWords[] = {"Maj", "maj", "min", "aug", "dim", "sus", "add",
                                                       "m",   "M",   "+",   "(",   "'"};
    const std::string_view s(text.GetString(), std::size_t(text.GetLength()));
    if (s.size() < 3 || !std::strchr("ABCDEFG", s[0]))
        return false;
    std::size_t i = 1;
    if (std::strchr("#b%", s[i]))
        ++i;
    for (bool bMore = true; bMore && i < s.size();) {
        bMore = false;
        for (std::string_view w : kChordWords)
            if (s.substr(i, w.size()) == w) {
                i += w.size();
                bMore = true;
                break;
            }
        if (!bMore && std::strchr(kDigitsButOne, s[i])) {
            ++i;
            bMore = true;
        }
    }
    auto isStroke = [&](std::size_t k) { return k < s.size() && std::strchr("lI1", s[k]); };
    if (!isStroke(i) || !isStroke(i + 1) || isStroke(i + 2) || (s[i] == '1' && s[i + 1] == '1'))
        return false;
    if (i + 2 < s.size() && !std::strchr(")/(", s[i + 2]))
        return false;
    if (i == 1 && (s[0] == 'A' || s[0] == 'E'))
        return false;
    text.SetAt(int(i), '1');
    text.SetAt(int(i + 1), '1');
    return true;
}

bool IsLowerOnlyLetter(const OcrSymbol& d)
{
    return d.IsRecognized() && d.Recognized.GetLength() == 1 && std::strchr(kLowerOnly, d.Recognized[0]);
}

void UpdateLine(TextLine& L, const OcrSymbol& d)
{
    if (d.IsRejected()) {
        if (d.Rect.top < L.rcLine.top && L.rcLine.top < d.Rect.bottom)
            L.rcLine.right = d.Rect.right;
        return;
    }
    L.lastSymbol = d;
    const CString& text = d.Recognized;
    if (!Has(text, kNoSizeReference) && !Has(text, kNotClustered)) {
        AddHeight(L, Height(d.Rect));
        if (!Has(text, kDescenders)) {
            if (L.x2 == L.x1) {
                L.x1 = Centre(d.Rect).x;
                L.y1 = d.Rect.bottom;
            } else {
                L.x2 = Centre(d.Rect).x;
                L.y2 = d.Rect.bottom;
            }
        }
    }
    L.rcLine.right = std::max(L.rcLine.right, d.Rect.right);
    if (Has(text, kMeasuringCapitals)) {
        L.capSum += Height(d.Rect);
        ++L.capCount;
    } else if (Has(text, kMeasuringSmall)) {
        L.xSum += Height(d.Rect);
        ++L.xCount;
    }
    if (IsLowerOnlyLetter(d))
        ++L.lowerOnlyCount;
    if (!Has(text, kNotAveraged) && Height(d.Rect) > 4) {
        L.avgHeight = (L.avgHeight * L.nChar + Height(d.Rect)) / (L.nChar + 1);
        L.avgWidth = (L.avgWidth * L.nChar + Width(d.Rect)) / (L.nChar + 1);
        L.rcLine.top = d.Rect.top;
        L.rcLine.bottom = d.Rect.bottom;
        ++L.nChar;
    }
    if (L.AnchorPoint.x < 0 && !Has(text, kNoAnchor))
        L.AnchorPoint = d.Rect.TopLeft();
}

} // namespace

double BaselineAt(const TextLine& L, int x)
{
    // With fewer than two distinct points the base line is the first
    // point's height.
    if (x == -1 || L.x2 == 0 || L.x2 == L.x1)
        return L.y1;
    return L.y1 + double((L.y2 - L.y1) * (x - L.x1)) / (L.x2 - L.x1);
}

bool IsTall(const TextLine& L, const OcrSymbol& d)
{
    const int h = Height(d.Rect);
    if (L.capCount >= 5)
        return h >= 0.9 * L.capSum / L.capCount;
    // A few measuring capitals decide too where they stand clearly above
    // the measuring small letters: the height clusters of a short line of
    // chords (C, Cm, CMaj7, Cdim) are drawn apart by its digits and
    // descenders, and its C came out as c.
    if (L.capCount > 0 && L.xCount > 0) {
        const double cap = double(L.capSum) / L.capCount;
        if (cap >= 1.2 * L.xSum / L.xCount)
            return h >= 0.9 * cap;
    }
    if (L.upper - L.lower > 0.2 * L.lower)
        return std::abs(L.lower - h) > std::abs(L.upper - h);
    if (L.capCount > 0)
        return true;
    // Nothing measures the line's heights: a line whose letters all look
    // alike in both cases (SOS, XV) and holds no letter that exists only in
    // lower case is set in capitals.
    return L.xCount == 0 && L.lowerOnlyCount == 0;
}

bool IsBelowBaseline(const TextLine& L, const OcrSymbol& d)
{
    if (L.x2 != 0)
        return d.Rect.bottom >= BaselineAt(L, Centre(d.Rect).x) + 5;
    if (L.x1 != 0)
        return d.Rect.bottom >= L.y1 + 5;
    return std::abs(d.Rect.bottom - L.rcLine.bottom) >= 0.1 * Height(d.Rect);
}

int LineHeight(const TextLine& L)
{
    double h;
    if (L.capCount > 0 && 2 * L.upper > L.capSum / L.capCount)
        h = double(L.capSum) / L.capCount;
    else if (L.upperCount > 0 && L.upper > 1.2 * L.lower)
        h = L.upper;
    else
        h = L.avgHeight * 1.029 + 0.2;
    return RoundFeature(h);
}

void NewTextLine(TextLine& L, const OcrSymbol& d)
{
    const int nLine = L.nLine;
    L = TextLine();
    L.nLine = nLine;
    L.group = d.Group;
    L.rcLine = d.Rect;
    L.lastSymbol = d;
    L.y1 = d.Rect.bottom;
    const CString& text = d.Recognized;
    if (!Has(text, kNoSizeReference) && d.IsRecognized()) {
        L.avgHeight = Height(d.Rect);
        L.avgWidth = Width(d.Rect);
        L.nChar = 1;
        L.AnchorPoint = d.Rect.TopLeft();
        if (!Has(text, kDescenders)) {
            L.x1 = Centre(d.Rect).x;
            L.y1 = d.Rect.bottom;
        }
    } else {
        L.AnchorPoint = CPoint(-1, -1);
    }
    if (Has(text, kMeasuringCapitals)) {
        L.capCount = 1;
        L.capSum = Height(d.Rect);
    } else if (Has(text, kMeasuringSmall)) {
        L.xCount = 1;
        L.xSum = Height(d.Rect);
    }
    if (IsLowerOnlyLetter(d))
        L.lowerOnlyCount = 1;
}

void AddToLine(TextLine& L, OcrSymbol& d)
{
    if (L.group < 0)
        L.group = d.Group;
    const int cy = Centre(d.Rect).y, m = Centre(L.rcLine).y;
    const int toMiddle = std::abs(cy - m);
    const bool bNearTop = std::abs(cy - L.rcLine.top) < toMiddle;
    const bool bNearBottom = std::abs(cy - L.rcLine.bottom) < toMiddle;
    // A raised digit or letter the classifier read (a chord's 5 or 7, the
    // small l of "lyd") is no mark: marks stand well under half the line's
    // letters.
    const bool bReadAsCharacter =
        d.IsRecognized() && HasLetterOrDigit(d.Recognized) && Height(d.Rect) >= 0.6 * L.avgHeight;
    if ((bNearTop || bNearBottom) && !bReadAsCharacter) {
        const char* pszMark = bNearTop ? "'" : ",";
        if (Width(d.Rect) > 0 && double(Height(d.Rect)) / Width(d.Rect) >= 1.5 && 0.8 * L.avgHeight >= Height(d.Rect)) {
            d.Recognized = pszMark;
            d.Group = 1;
        }
    }
    d.Line = L.nLine;
    UpdateLine(L, d);
}

TextLinePostProcessor::TextLinePostProcessor(OcrContext& context) : m_context(context), m_results(context.results)
{
}

TextLine* TextLinePostProcessor::FindLine(int nLine)
{
    for (TextLine& line : m_lines)
        if (line.nLine == nLine)
            return &line;
    return nullptr;
}

void TextLinePostProcessor::PostProcessText()
{
    m_lines.clear();
    AssignLines();
    RejectLinesWithoutLetters();
    JoinBrokenCharacters();
    RemoveDuplicates();
    MendFlatSigns();
    JoinQuotes();
    BuildWords();
    FillLineResults();
}

void TextLinePostProcessor::AssignLines()
{
    OcrSymbolList& symbols = m_results.symbols;
    int nNextLine = 0;
    for (OcrSymbol& d : symbols) {
        TextLine* pBest = nullptr;
        int bestDistance = 1000;
        TextLine* pRaised = nullptr;
        int raisedDistance = 1000;
        for (TextLine& L : m_lines) {
            const OcrSymbol lineBox = AsSymbol(L.rcLine);
            const int dist = d.Rect.left - L.rcLine.right;
            if (!d.SharesLineWith(lineBox, L.avgHeight, L.lastSymbol)) {
                if (d.IsRaisedMarkAfter(lineBox) && dist < raisedDistance) {
                    pRaised = &L;
                    raisedDistance = dist;
                }
                continue;
            }
            if (L.group == -1 && d.IsRecognized() && Height(L.lastSymbol.Rect) > 3 * Height(d.Rect))
                continue;
            if (dist >= bestDistance)
                continue;
            if (pBest && pBest->lastSymbol.IsRejected()) {
                if (L.lastSymbol.IsRejected())
                    continue;
                if (Is(L.lastSymbol.Recognized, "l") && 2 * Height(d.Rect) < Height(L.rcLine))
                    continue;
            }
            if (pBest && 2 * Overlap(L.rcLine, d.Rect) < Overlap(pBest->rcLine, d.Rect))
                continue;
            pBest = &L;
            bestDistance = dist;
        }
        if (!pBest)
            pBest = pRaised;
        if (pBest) {
            AddToLine(*pBest, d);
        } else if (d.IsRecognized()) {
            m_lines.emplace_back();
            TextLine& L = m_lines.back();
            L.nLine = ++nNextLine;
            NewTextLine(L, d);
            d.Line = L.nLine;
        } else {
            d.Line = 0;
        }
    }

    // Lines top to bottom by their base line; the symbol list follows them.
    std::vector<TextLine*> order;
    for (TextLine& L : m_lines)
        order.push_back(&L);
    std::stable_sort(order.begin(), order.end(), [](const TextLine* a, const TextLine* b) { return a->y1 < b->y1; });
    OcrSymbolList sorted;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int nLine = order[k]->nLine;
        for (auto it = symbols.begin(); it != symbols.end();) {
            if (it->Line == nLine) {
                it->sLine = 100 + int(k) + 1;
                auto next = std::next(it);
                sorted.splice(sorted.end(), symbols, it);
                it = next;
            } else {
                ++it;
            }
        }
    }
    symbols = std::move(sorted);
    std::list<TextLine> lines;
    for (TextLine* L : order)
        lines.push_back(*L);
    m_lines = std::move(lines);
    AttachLeadingMarks();
}

void TextLinePostProcessor::AttachLeadingMarks()
{
    // A quote or apostrophe before a word starts a line of its own, since
    // nothing stands before it to share its height with: it belongs to the
    // line whose top it stands on, just right of it.
    OcrSymbolList& symbols = m_results.symbols;
    bool bMoved = false;
    for (auto L = m_lines.begin(); L != m_lines.end();) {
        const bool bMarks = std::all_of(symbols.begin(), symbols.end(), [&](const OcrSymbol& s) {
            return s.Line != L->nLine || (s.Recognized.GetLength() == 1 && std::strchr("'`\",", s.Recognized[0]));
        });
        TextLine* pTarget = nullptr;
        const int h = Height(L->rcLine);
        if (bMarks) {
            for (TextLine& M : m_lines) {
                const int gap = M.rcLine.left - L->rcLine.right;
                if (&M != &*L && gap >= -h && gap <= 2 * h && L->rcLine.bottom > M.rcLine.top - h / 2
                    && L->rcLine.bottom <= Centre(M.rcLine).y)
                    pTarget = &M;
            }
        }
        if (!pTarget) {
            ++L;
            continue;
        }
        for (OcrSymbol& s : symbols)
            if (s.Line == L->nLine) {
                s.Line = pTarget->nLine;
                s.sLine = 0;
            }
        pTarget->rcLine.left = std::min(pTarget->rcLine.left, L->rcLine.left);
        L = m_lines.erase(L);
        bMoved = true;
    }
    if (!bMoved)
        return;
    // The moved marks take their line's place in the list, by their left edge.
    int nPosition = 0;
    for (const TextLine& L : m_lines) {
        ++nPosition;
        for (OcrSymbol& s : symbols)
            if (s.Line == L.nLine)
                s.sLine = 100 + nPosition;
    }
    symbols.sort([](const OcrSymbol& a, const OcrSymbol& b) {
        return a.sLine != b.sLine ? a.sLine < b.sLine : a.Rect.left < b.Rect.left;
    });
}

void TextLinePostProcessor::RejectLinesWithoutLetters()
{
    OcrSymbolList& symbols = m_results.symbols;
    if (symbols.empty())
        return;
    // A line's first symbol is not asked, unless it is a recognised digit:
    // a measure number, a fingering or an ending's number stands alone.
    auto firstCounts = [](const OcrSymbol& s) {
        return s.IsRecognized() && s.Recognized.GetLength() == 1
            && std::isdigit(static_cast<unsigned char>(s.Recognized[0]));
    };
    auto lineStart = symbols.begin();
    int nLine = lineStart->Line;
    bool bLetter = firstCounts(*lineStart);
    for (auto it = std::next(symbols.begin()); it != symbols.end(); ++it) {
        if (it->Line == nLine) {
            if (HasLetterOrDigit(it->Recognized))
                bLetter = true;
            continue;
        }
        if (bLetter) {
            bLetter = firstCounts(*it);
        } else {
            for (auto k = lineStart; k != it; ++k)
                k->Group = -1;
            bLetter = HasLetterOrDigit(it->Recognized);
        }
        lineStart = it;
        nLine = it->Line;
    }
}

bool TextLinePostProcessor::ReadUnion(OcrSymbol& a, const OcrSymbol& b)
{
    if ((a.Group == 2 && b.Group == 2) || !m_context.pageImage)
        return false;
    CRect u;
    u.UnionRect(&a.Rect, &b.Rect);
    CRect local = u;
    local.OffsetRect(-m_context.pageOrigin.x, -m_context.pageOrigin.y);
    OcrSymbol reading;
    int nCounter = 0;
    const double score = m_context.RecognizeGlyph(*m_context.pageImage, local, reading, false, false, nCounter,
                                                  local.left, local.top);
    if (score <= 0 || reading.IsRejected())
        return false;
    a.Rect = u;
    a.Recognized = reading.Recognized;
    a.Alternative.Empty();
    a.Group = 1;
    return true;
}

void TextLinePostProcessor::JoinBrokenCharacters()
{
    OcrSymbolList& symbols = m_results.symbols;
    auto a = symbols.begin();
    while (a != symbols.end()) {
        auto b = std::next(a);
        if (b == symbols.end())
            break;
        bool bRemoved = false;
        if (a->Line == b->Line) {
            const TextLine* L = FindLine(a->Line);
            const int gap = b->Rect.left - a->Rect.right;
            if (a->Group == 3 && b->Rect.left < a->Rect.right && a->Rect.right - b->Rect.left >= Width(b->Rect) / 2) {
                bRemoved = true;
            } else if (b->Group == 3 && b->Rect.left < a->Rect.right
                       && a->Rect.right - b->Rect.left >= Width(a->Rect) / 2) {
                b->Rect.UnionRect(&b->Rect, &a->Rect);
                a = symbols.erase(a);
                continue;
            } else if (a->IsRejected() && gap < 5 && (b->IsRejected() || Width(b->Rect) < 2 * Width(a->Rect))) {
                bRemoved = ReadUnion(*a, *b);
            } else if (StartsWithOneOf(a->Recognized, "lI")) {
                const bool bSmallAfter = StartsWithOneOf(b->Recognized, "*Il") && Height(a->Rect) > 0
                    && double(Height(b->Rect)) / Height(a->Rect) < 0.7 && Width(a->Rect) >= gap;
                if (bSmallAfter)
                    bRemoved = ReadUnion(*a, *b);
                else if (StartsWithOneOf(b->Recognized, "lI") && L && !IsTall(*L, *a) && !IsTall(*L, *b)
                         && gap <= Width(a->Rect))
                    bRemoved = ReadUnion(*a, *b);
            }
        }
        if (bRemoved) {
            symbols.erase(b);
            // Go on with the pair after the removed symbol.
            a = std::next(a);
            if (a != symbols.end() && std::next(a) != symbols.end())
                continue;
            break;
        }
        a = b;
    }
}

void TextLinePostProcessor::RemoveDuplicates()
{
    OcrSymbolList& symbols = m_results.symbols;
    auto a = symbols.begin();
    while (a != symbols.end()) {
        auto b = std::next(a);
        if (b == symbols.end())
            break;
        CRect common;
        const int nArea = Width(b->Rect) * Height(b->Rect);
        const bool bSame = std::strcmp(a->Recognized.GetString(), b->Recognized.GetString()) == 0;
        if (bSame && common.IntersectRect(&a->Rect, &b->Rect) && Width(common) * Height(common) >= 0.7 * nArea) {
            symbols.erase(b);
            continue;
        }
        a = b;
    }
}

void TextLinePostProcessor::MendFlatSigns()
{
    OcrSymbolList& symbols = m_results.symbols;
    std::vector<int> lineOrder;
    for (const OcrSymbol& s : symbols)
        if (std::find(lineOrder.begin(), lineOrder.end(), s.Line) == lineOrder.end())
            lineOrder.push_back(s.Line);
    for (int nLine : lineOrder) {
        std::vector<OcrSymbol*> members;
        CString text;
        for (OcrSymbol& s : symbols)
            if (s.Line == nLine) {
                members.push_back(&s);
                text += s.Recognized;
            }
        int p = text.Find("A*maj");
        if (p < 0)
            p = text.Find("E*maj");
        if (p < 0)
            continue;
        // Positions count characters; find the symbols that hold them.
        std::size_t k = 0;
        for (int nChars = 0; k < members.size(); ++k) {
            if (nChars + members[k]->Recognized.GetLength() > p)
                break;
            nChars += members[k]->Recognized.GetLength();
        }
        if (k + 1 >= members.size())
            continue;
        const OcrSymbol& R = *members[k];
        OcrSymbol& S = *members[k + 1];
        if (S.IsRejected() && S.Rect.left < Width(S.Rect) / 2 + R.Rect.right) {
            S.Recognized = "%";
            S.Group = 3;
        }
    }
    if (symbols.size() <= 1)
        return;
    // A flat sign read in two pieces: its stem's top as an apostrophe inside
    // the rejected bowl.
    JoinPairs(symbols, [this](const OcrSymbol& d, const OcrSymbol& e) {
        if (d.Line != e.Line || !FindLine(d.Line) || !Is(d.Recognized, "'") || !Is(e.Recognized, "*")
            || d.Rect.left < e.Rect.left || e.Rect.right < d.Rect.right)
            return (const char*)nullptr;
        return "%";
    });
}

void TextLinePostProcessor::JoinQuotes()
{
    OcrSymbolList& symbols = m_results.symbols;
    // A small mark high in its line reads by its slant: ink leaning right on
    // the way down is a backtick, an upright or left-curling one an
    // apostrophe.
    for (OcrSymbol& d : symbols) {
        const TextLine* L = d.Line != 0 ? FindLine(d.Line) : nullptr;
        if (!L || !m_context.pageImage || !(Is(d.Recognized, "'") || Is(d.Recognized, "*") || Is(d.Recognized, ",")))
            continue;
        const int h = Height(d.Rect);
        const int lineHeight = std::max(LineHeight(*L), 1);
        // Standing above the x-height and taller than wide: a hyphen is
        // neither.
        const bool bRaised = d.Rect.bottom <= L->rcLine.top + 0.5 * lineHeight && h < 0.7 * lineHeight
            && h >= Width(d.Rect);
        if (!bRaised)
            continue;
        CRect local = d.Rect;
        local.OffsetRect(-m_context.pageOrigin.x, -m_context.pageOrigin.y);
        if (LeansRight(*m_context.pageImage, local)) {
            d.Recognized = "`";
            d.Group = 1;
        } else if (Is(d.Recognized, "*") || Is(d.Recognized, ",")) {
            d.Recognized = "'";
            d.Group = 1;
        }
    }
    // Two apostrophes side by side at one height are a double quote.
    JoinPairs(symbols, [](const OcrSymbol& d, const OcrSymbol& e) {
        const int h = std::max(Height(d.Rect), Height(e.Rect));
        const bool bPair = Is(d.Recognized, "'") && Is(e.Recognized, "'") && d.Line == e.Line
            && e.Rect.left - d.Rect.right <= h && Overlap(d.Rect, e.Rect) * 2 >= h;
        return bPair ? "\"" : (const char*)nullptr;
    });
}

void TextLinePostProcessor::ReadAgainIfInkLost(OcrSymbol& d, double share)
{
    if (!m_context.pageImage)
        return;
    CRect local = d.Rect;
    local.OffsetRect(-m_context.pageOrigin.x, -m_context.pageOrigin.y);
    const int nInk = CountInk(*m_context.pageImage, CRect(0, 0, Width(local), Height(local)), local.left, local.top);
    if (share * nInk <= d.countBlack)
        return;
    OcrSymbol reading;
    int nCounter = 0;
    if (m_context.RecognizeGlyph(*m_context.pageImage, local, reading, false, false, nCounter, local.left, local.top)
        > 0)
        d.Recognized = reading.Recognized;
}

void TextLinePostProcessor::CorrectByLine(TextLine& L, OcrSymbol& d)
{
    const int h = Height(d.Rect), w = Width(d.Rect);
    const CPoint c = Centre(d.Rect);
    const int lineMiddle = Centre(L.rcLine).y;
    const bool bNearBottom = std::abs(c.y - lineMiddle) > std::abs(c.y - L.rcLine.bottom);
    if (Is(d.Recognized, "-")) {
        bool bUnder;
        if (L.x2 != 0)
            bUnder = d.Rect.bottom > BaselineAt(L, c.x) - h;
        else if (L.y1 != 0)
            bUnder = d.Rect.bottom > L.y1 - 3 * h;
        else
            bUnder = bNearBottom && std::abs(d.Rect.bottom - L.rcLine.bottom) < h;
        if (bUnder)
            d.Recognized = "_";
        return;
    }
    if (Is(d.Recognized, ".")) {
        bool bStays;
        if (L.x2 != 0)
            bStays = d.Rect.bottom > BaselineAt(L, c.x) - h;
        else if (L.x1 != 0)
            bStays = d.Rect.bottom > L.y1 - h;
        else
            bStays = !bNearBottom || std::abs(d.Rect.bottom - L.rcLine.bottom) < h;
        if (!bStays)
            d.Recognized = "*";
        return;
    }
    if (d.IsRejected()) {
        // The word lexicon fills these wildcards: narrow, descending, tall
        // and small unknown characters.
        if (w <= 0.55 * L.avgWidth)
            d.Recognized = "~";
        else if (w >= 1.5 * L.avgWidth)
            d.Recognized = "*";
        else if (IsBelowBaseline(L, d))
            d.Recognized = "$";
        else if (IsTall(L, d))
            d.Recognized = "^";
        else
            d.Recognized = "@";
        return;
    }
    if ((Has(d.Recognized, kCommaLabels) || Has(d.Alternative, kCommaLabels)) && 0.8 * L.avgHeight >= h
        && d.Rect.bottom > BaselineAt(L, c.x) + 0.3 * h) {
        d.Recognized = ",";
        return;
    }
    // An apostrophe reaching below the base line is a comma (the two are
    // one shape).
    if (Is(d.Recognized, "'") && L.y1 != 0 && d.Rect.bottom > BaselineAt(L, c.x) + 0.2 * h) {
        d.Recognized = ",";
        return;
    }
    if (0.4 * L.avgHeight > h && !Has(d.Recognized, kSmallMarks)) {
        d.Recognized = "*";
        return;
    }
    // A letter of the x-height as tall as an ascender is two touching
    // letters the classifier took for one (ll read as n).
    // In a line of capitals, where the small letters measured are as tall
    // as the capitals, such a letter is two touching capitals (RA read as m).
    const int xHeight = L.lower > 0 ? L.lower : L.xCount > 0 ? L.xSum / L.xCount : 0;
    const double capHeight = L.capCount >= 2 ? double(L.capSum) / L.capCount : 0;
    const bool bCapitalTall = capHeight > 0 && h >= 0.9 * capHeight
        && (L.xCount == 0 || L.xSum >= 0.9 * capHeight * L.xCount);
    if (d.Recognized.GetLength() == 1 && std::strchr("aemnr", d.Recognized[0])
        && ((xHeight > 0 && h >= 1.3 * xHeight) || bCapitalTall) && m_context.pageImage) {
        CRect local = d.Rect;
        local.OffsetRect(-m_context.pageOrigin.x, -m_context.pageOrigin.y);
        const CString text = m_context.ReadAsSeveral(*m_context.pageImage, local);
        if (text.GetLength() >= 2 && text.Find('*') < 0)
            d.Recognized = text;
    }
    if (Has(d.Recognized, kMustBeTall)) {
        const int t = L.capCount >= 2 ? L.capSum / L.capCount : L.upper;
        if (std::ceil(2.0 * t / 3) >= h)
            ReadAgainIfInkLost(d, 0.99);
    }
    if (!Has(d.Recognized, kMayDescend) && IsBelowBaseline(L, d))
        ReadAgainIfInkLost(d, 0.99);
    if (Is(d.Recognized, "p") && L.nChar > 1 && !IsBelowBaseline(L, d))
        d.Recognized = "P";
    if (Has(d.Recognized, kSizeOnlyCase) && IsTall(L, d))
        d.Recognized.MakeUpper();
}

void TextLinePostProcessor::BuildWords()
{
    OcrSymbolList& symbols = m_results.symbols;
    m_results.words.clear();
    std::list<OcrSymbol> candidate;
    TextLine* pCandidateLine = nullptr;
    for (OcrSymbol& d : symbols) {
        TextLine* L = d.Line != 0 ? FindLine(d.Line) : nullptr;
        if (!L)
            continue;
        CorrectByLine(*L, d);
        if (pCandidateLine != L && !candidate.empty()) {
            SplitAndStore(*pCandidateLine, candidate);
            candidate.clear();
        }
        pCandidateLine = L;
        candidate.push_back(d);
    }
    if (!candidate.empty())
        SplitAndStore(*pCandidateLine, candidate);
}

void TextLinePostProcessor::SplitAndStore(const TextLine& L, std::list<OcrSymbol>& candidate)
{
    // Gaps wider than 0.8 of the mean width cut whatever the others are;
    // cut there first, so that the wide spacing of lyric syllables under
    // their notes does not raise the measure of the gaps inside each piece
    // (the words of a lyric line came out joined).
    if (candidate.size() >= 3) {
        double w = 0;
        for (const OcrSymbol& s : candidate)
            w += Has(s.Recognized, kNarrow) ? 2 * Width(s.Rect) : Width(s.Rect);
        w /= double(candidate.size());
        int nRight = candidate.front().Rect.right;
        for (auto s = std::next(candidate.begin()); s != candidate.end(); ++s) {
            if (s->Rect.left - nRight > 0.8 * w) {
                std::list<OcrSymbol> front;
                front.splice(front.end(), candidate, candidate.begin(), s);
                SplitPiece(L, front);
                SplitAndStore(L, candidate);
                return;
            }
            nRight = std::max(nRight, s->Rect.right);
        }
    }
    SplitPiece(L, candidate);
}

void TextLinePostProcessor::SplitPiece(const TextLine& L, std::list<OcrSymbol>& candidate)
{
    while (candidate.size() >= 2) {
        std::vector<int> gaps, widths;
        int prevRight = candidate.front().Rect.right;
        bool bFirst = true;
        for (const OcrSymbol& s : candidate) {
            widths.push_back(Has(s.Recognized, kNarrow) ? 2 * Width(s.Rect) : Width(s.Rect));
            if (!bFirst)
                gaps.push_back(std::max(0, s.Rect.left - prevRight));
            prevRight = s.Rect.right;
            bFirst = false;
        }
        std::vector<int> sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
        double mean = 0;
        for (int g : gaps)
            mean += g;
        mean /= double(n);
        const double cGap = std::max(median, mean);
        double w = 0;
        for (int v : widths)
            w += v;
        w /= double(widths.size());

        auto ref = candidate.begin();
        auto cut = candidate.end();
        bool bInNumber = false;
        for (auto s = std::next(candidate.begin()); s != candidate.end(); ++s) {
            const int gap = std::max(0, s->Rect.left - ref->Rect.right);
            const bool bWasInNumber = bInNumber;
            bInNumber = false;
            if (gap >= 0.3 * w) {
                if (gap > 0.8 * w) {
                    cut = s;
                    break;
                }
                if (IsGapInNumber(candidate, ref, s, bWasInNumber, w)) {
                    bInNumber = true;
                    if (s->Rect.right > ref->Rect.right)
                        ref = s;
                    continue;
                }
                const double hFactor = StartsWithOneOf(s->Recognized, "-") || StartsWithOneOf(ref->Recognized, "-")
                    ? 1.4
                    : Has(s->Recognized, kWideGap) ? 2.8 : 1.9;
                if (gap > hFactor * cGap) {
                    cut = s;
                    break;
                }
            }
            if (s->Rect.right > ref->Rect.right)
                ref = s;
        }
        if (cut == candidate.end())
            break;
        std::list<OcrSymbol> front;
        front.splice(front.end(), candidate, candidate.begin(), cut);
        // The part before the cut is split again by its own gaps: the wide
        // gap to a composer's name at the line's end must not hide the gap
        // between the title's words.
        if (front.size() >= 2 && !candidate.empty())
            SplitPiece(L, front);
        else
            StoreWord(L, front);
    }
    if (!candidate.empty())
        StoreWord(L, candidate);
}

void TextLinePostProcessor::StoreWord(const TextLine& L, const std::list<OcrSymbol>& candidate)
{
    std::list<OcrSymbol> numbered;
    if (IsNumberLike(candidate) && m_context.pageImage) {
        // Where a number stands, each character is the best digit: the
        // letter tree has no 0 and reads some as 6 or o, the digit
        // classifier knows all ten.
        numbered = candidate;
        for (OcrSymbol& s : numbered) {
            CRect local = s.Rect;
            local.OffsetRect(-m_context.pageOrigin.x, -m_context.pageOrigin.y);
            const CString digit = m_context.ReadDigitAt(*m_context.pageImage, local);
            if (!digit.IsEmpty())
                s.Recognized = digit;
        }
    }
    // An upright stroke refused as unlike its class (l, I and 1 are one
    // shape in some faces) takes the word's context below, as an I.
    std::list<OcrSymbol> strokes;
    if (numbered.empty() && std::any_of(candidate.begin(), candidate.end(), IsRefusedStroke)) {
        strokes = candidate;
        for (OcrSymbol& s : strokes)
            if (IsRefusedStroke(s)) {
                s.Recognized = "I";
                s.Group = 1;
            }
    }
    const std::list<OcrSymbol>& symbols = !numbered.empty() ? numbered : !strokes.empty() ? strokes : candidate;
    OcrSymbol W = symbols.front();
    for (auto s = std::next(symbols.begin()); s != symbols.end(); ++s) {
        const int h = Height(s->Rect);
        if (s->IsRejected()) {
            // A rejected mark hanging below the base line after the word is
            // its comma.
            if (Has(s->Alternative, kCommaAlternatives) && W.Rect.right < s->Rect.right && 0.8 * L.avgHeight >= h
                && s->Rect.bottom > 0.3 * h + BaselineAt(L, Centre(s->Rect).x))
                W.Join(",", *s);
        } else if (W.Rect.right < s->Rect.right) {
            W.Merge(*s);
        }
    }
    if (W.IsRejected())
        return;
    CString& text = W.Recognized;
    // A number read with the letters that share a shape with 0 and 1 (the
    // classifier has no class of its own for 0): 1O, lo0, I5.
    if (Has(text, "0123456789") && std::all_of(text.GetString(), text.GetString() + text.GetLength(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || std::strchr("oOlI", c);
        })) {
        for (int i = 0; i < text.GetLength(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                text.SetAt(i, std::strchr("oO", text[i]) ? '0' : '1');
    }
    MendOrdinalOnes(text);
    const bool bDigits = MendChordEleven(text) || Has(text, kDigitsButOne);
    if (bDigits && text.Find('O') >= 0)
        ReplaceAll(text, 'O', '0');
    if (bDigits && text.Find('l') >= 0)
        ReplaceAll(text, 'l', '1');
    if (bDigits && text.Find('I') >= 0)
        ReplaceAll(text, 'I', '1');
    if (text.Find('l') >= 0 && !Has(text, kLowerButL) && text.Find("ll") < 0)
        ReplaceAll(text, 'l', 'I');
    // After a lower-case letter an I is an l (the two are one shape in the
    // engravers' Times).
    // So is a word's first I before a vowel: syllables begin with l there
    // (le, la, lie), words with I hardly ever.
    // Between a letter and a lower-case one it is an l as well (Glocken).
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] != 'I')
            continue;
        const bool bAfterSmall = i > 0 && IsSmallLetter(text, i - 1);
        const bool bNextSmall = i + 1 < text.GetLength() && IsSmallLetter(text, i + 1);
        const bool bAfterLetter = i > 0 && std::isalpha(static_cast<unsigned char>(text[i - 1]));
        const bool bBeforeVowel = i == 0 && i + 1 < text.GetLength()
            && (std::strchr("aeiouy", text[i + 1]) || static_cast<unsigned char>(text[i + 1]) >= 0x80);
        if (bAfterSmall || bBeforeVowel || (bAfterLetter && bNextSmall))
            text.SetAt(i, 'l');
    }
    // The classifier's upright 1 and l are one shape in some faces: inside a
    // word of letters with no other digit, a 1 beside a lower-case letter
    // is an l (not in ordinals such as 1st).
    if (text.Find('1') >= 0 && !bDigits && text.GetLength() >= 2 && !IsOrdinal(text.Mid(LastPartStart(text)))) {
        for (int i = 0; i < text.GetLength(); ++i) {
            if (text[i] != '1')
                continue;
            const bool bBefore = i > 0 && IsSmallLetter(text, i - 1);
            const bool bAfter = i + 1 < text.GetLength() && IsSmallLetter(text, i + 1);
            if (bBefore || bAfter)
                text.SetAt(i, 'l');
        }
    }
    if (HasLetterOrDigit(text) || Has(text, kKeepingSymbols))
        m_results.words.push_back(W);
}

void TextLinePostProcessor::FillLineResults()
{
    OcrSymbolList& words = m_results.words;
    words.sort([](const OcrSymbol& a, const OcrSymbol& b) { return a.sLine < b.sLine; });
    m_results.lines.clear();
    int nLine = -1;
    for (const OcrSymbol& w : words) {
        if (m_results.lines.empty() || w.Line != nLine) {
            m_results.lines.emplace_back();
            nLine = w.Line;
        }
        m_results.lines.back().push_back(w);
    }
    m_results.linesInfo.clear();
    for (const TextLine& L : m_lines) {
        OcrLineInfo info;
        info.nLine = L.nLine;
        info.nChar = L.nChar;
        info.rcLine = L.rcLine;
        info.group = L.group;
        info.AnchorPoint = L.AnchorPoint;
        info.lineHeight = LineHeight(L);
        m_results.linesInfo.push_back(info);
    }
}

} // namespace qv
