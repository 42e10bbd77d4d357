/*
 * Reads ink components as characters and commits them to the symbol list. A component is loaded
 * into the shared picture, tested as a dot or dash, then turned into features and classified; a
 * rejected glyph may be read again on the page image or cut in two, each part going through the
 * same steps. Pieces gather in the work list until CommitComponent moves them to the results. The
 * picture, the extractor and the work list are shared by these steps, so a nested reading replaces
 * the picture its caller was using, and callers must fetch what they need beforehand or load it
 * again.
 */
#include "Recognition/ocr/OcrContext.h"

#include "Image/Image.h"
#include "Recognition/ocr/DigitItalicClassifiers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qv {

namespace {

// Marks whose score counts a quarter: they say little about a component.
bool IsWeakMark(const CString& text)
{
    // One such sign anywhere in the text is enough, so "a." would count as weak just as "." does.
    return text.FindOneOf(".-=_/") >= 0;
}

double ScoreOf(const CString& text)
{
    return IsWeakMark(text) ? 0.25 : 1.0;
}

// Changes the two texts only; the group, rectangle and ink count of the symbol stay as they were.
void SetReject(OcrSymbol& symbol)
{
    symbol.Recognized = "*";
    symbol.Alternative.Empty();
}

// The Mac OS Roman umlaut of a letter with two dots above it, 0 for others.
char UmlautOf(char c)
{
    switch (c) {
    case 'A':
        return char(0x80);
    case 'O':
        return char(0x85);
    case 'U':
        return char(0x86);
    case 'a':
        return char(0x8A);
    case 'o':
        return char(0x9A);
    case 'u':
        return char(0x9F);
    default:
        return 0;
    }
}

} // namespace

CString LabelToText(const CString& label)
{
    if (label.GetLength() != 2)
        return label;
    if (label[0] == '_')
        return CString(label[1], 1);
    if (label[0] != 's')
        return label;
    // Pairs of label letter and sign: "sd" finds 'd' and gives ".", "sm" gives "-". The loop steps
    // by two, so the string must keep an even length or it would run past its end.
    static const char kSigns[] = "a'd.e!f%h#i:j;l(m-n&q?r)s/t=";
    for (const char* p = kSigns; *p; p += 2)
        if (p[0] == label[1])
            return CString(p[1], 1);
    // An 's' label without an entry in the table passes through unchanged.
    return label;
}

OcrContext::OcrContext()
{
    // The extractor keeps working on this object's own picture, so SetPicture is needed once here
    // and not for each glyph.
    BuildClassifierTree(*this);
    extractor.SetPicture(&picture);
}

OcrContext::~OcrContext()
{
    DestroyClassifierTree(*this);
}

void OcrContext::SetPageImage(const CImage* pImage, int x, int y)
{
    pageImage = pImage;
    pageOrigin = CPoint(x, y);
}

OcrSymbol& OcrContext::ClassifyCharacter(CharFeatureExtractor& featureExtractor, const CRect& rect)
{
    int nWidth = 0, nHeight = 0;
    featureExtractor.AssembleFeatures(kCharFeatureCount, features, nWidth, nHeight);
    CString label = ClassifyLabel(*this, features);
    // The result slot is reset first, so nothing of the previous glyph remains. The returned
    // reference is to that slot and is overwritten by the next call; RecognizeGlyph copies it at
    // once.
    result = OcrSymbol();
    result.Rect = rect;
    // This one label is accepted as it stands, without the range test and the italic test below.
    if (label.GetLength() == 1 && static_cast<unsigned char>(label[0]) == 0xA7) {
        result.Recognized = label;
        result.Group = 1;
        return result;
    }
    if (label.GetLength() > 0 && label[0] == '*') {
        result.Group = -1;
    } else {
        // A one-character label is looked up with 0 as its first key, a longer one with its first
        // two characters.
        const bool bOutside = label.GetLength() == 1 ? IsOutsideClassRange(features, 0, label[0])
                                                      : IsOutsideClassRange(features, label[0], label[1]);
        if (bOutside) {
            // An accepted label that fails the range test is turned into a rejected one: "A"
            // becomes "*A", which ends as text "*", alternative "A", group -2. The alternative
            // keeps the raw label, so readers of it must map it with LabelToText.
            label = "*" + label;
            result.Group = -2;
        }
    }
    if (label.GetLength() > 0 && label[0] == '*') {
        result.Alternative = label.Mid(1);
        result.Recognized = "*";
        return result;
    }
    result.Recognized = LabelToText(label);
    result.Group = 1;
    result.iItalic = IsItalic(features);
    return result;
}

// Needs the picture loaded with this glyph, since the first row kept by trimming comes from it. A
// dot is nearly square (ratio 0.8 to 1.2) and at least four fifths filled: a 6 by 6 box has an
// inside of 4 by 4, so 13 of its 16 pixels must be ink.
bool OcrContext::IsDot(const CImage& image, const CRect& rect, int x0, bool bAddToList)
{
    const int w = rect.Width(), h = rect.Height();
    if (w <= 2 || h <= 2)
        return false;
    const double ratio = double(w) / h;
    if (ratio < 0.8 || ratio > 1.2)
        return false;
    // The ink inside the glyph's box less its one-pixel border, on the rows
    // the picture kept.
    const CRect inner(1, 1, w - 1, h - 1);
    const int nInk = CountInk(image, inner, x0, picture.GetTop());
    if (nInk < 0.8 * inner.Width() * inner.Height())
        return false;
    if (bAddToList) {
        OcrSymbol dot;
        dot.Recognized = ".";
        dot.Alternative = ".";
        dot.Group = 1;
        dot.Rect = rect;
        AddToWorkList(dot);
    }
    return true;
}

bool OcrContext::IsDash(const CRect& rect, bool bAddToList)
{
    const int w = rect.Width(), h = rect.Height();
    // A hyphen two pixels high (a lyric's at 300 dpi) is a dash too: its
    // inside without the border is then taken as one row.
    if (w <= 2 || h < 2 || double(w) / h < 1.5)
        return false;
    // Counted in the raw view: the glyph's own pixels, not the grid's
    // corner, which a bar centred on the grid leaves blank.
    const bool bNormalized = picture.IsNormalized();
    // The view is switched for the count and put back before any return, because the feature
    // extractor reads the same picture afterwards.
    picture.SetNormalized(false);
    int n = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (picture.GetPixel(x, y) > 0)
                ++n;
    picture.SetNormalized(bNormalized);
    // For an 8 by 2 glyph the divisor is 6 * 1, so 5 ink pixels pass (0.83) and 4 do not (0.67).
    if (double(n) / ((w - 2) * std::max(h - 2, 1)) <= 0.8)
        return false;
    if (bAddToList) {
        OcrSymbol dash;
        dash.Recognized = "-";
        dash.Group = 1;
        dash.Rect = rect;
        AddToWorkList(dash);
    }
    return true;
}

// True means the glyph is settled, even when it is settled as a reject; the caller then skips
// classification, the second reading and the cut. Heights of 7 to 11 that are neither dot nor dash
// go on to the classifier.
bool OcrContext::ReadSmallGlyph(const CImage& image, const CRect& rect, OcrSymbol& symbol, bool bAddToList,
                                int& nCounter, int x0, double& score)
{
    if (rect.Height() >= 12)
        return false;
    if (rect.Width() < 12 && IsDot(image, rect, x0, bAddToList)) {
        symbol.Recognized = ".";
        symbol.Alternative.Empty();
        ++nCounter;
        score = 0.25;
        return true;
    }
    if (IsDash(rect, bAddToList)) {
        symbol.Recognized = "-";
        symbol.Alternative.Empty();
        ++nCounter;
        score = 0.25;
        return true;
    }
    // The reject leaves nCounter alone and adds nothing to the work list. A component that ends
    // here therefore has count 0 and score 0, and CommitComponent gets it as refused.
    if (rect.Height() < 7) {
        SetReject(symbol);
        score = 0;
        return true;
    }
    return false;
}

double OcrContext::RecognizeGlyph(const CImage& image, CRect& rect, OcrSymbol& symbol, bool bAllowSplit,
                                  bool bAddToList, int& nCounter, int x0, int y0)
{
    if (!IsReadableGlyph(rect)) {
        SetReject(symbol);
        return 0;
    }
    // The untrimmed rectangle is kept because loading the picture again further down needs it as
    // it was given.
    const CRect given = rect;
    picture.SetImage(&image, rect, x0, y0);
    const int nTop = rect.top;
    // The picture reports its kept rows in image rows; subtracting y0 carries them over to the
    // record's place. With top 200, y0 0 and kept rows 3 to 20 the rectangle becomes 203 to 221,
    // the bottom being exclusive.
    rect.top = nTop + picture.GetTop() - y0;
    rect.bottom = nTop + picture.GetBottom() - y0 + 1;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;

    double score = 0;
    if (ReadSmallGlyph(image, rect, symbol, bAddToList, nCounter, x0, score))
        return score;

    extractor.UpdateFeatures();
    // ClassifyCharacter returns a fresh symbol, which would lose the ink count that the comparison
    // with the page image needs.
    const int nCountBlack = symbol.countBlack;
    symbol = ClassifyCharacter(extractor, rect);
    symbol.countBlack = nCountBlack;

    if (!symbol.IsRejected()) {
        if (++nCounter > 1)
            symbol.Group = 2;
        if (bAddToList)
            AddToWorkList(symbol);
        return ScoreOf(symbol.Recognized);
    }

    // A rejected glyph may have lost ink to another component (the dot of
    // an i, a broken stroke): read the same place on the page image, with
    // everything that lies there.
    bool bRetried = false;
    if (bAddToList && nCounter == 0 && pageImage) {
        const int nInk = CountInk(*pageImage, CRect(0, 0, rect.Width(), rect.Height()), rect.left, rect.top);
        // Worth a second reading when the page holds clearly more ink than the component: with 100
        // pixels on the page a count of 90 qualifies (95 > 90), a count of 96 does not.
        if (0.95 * nInk > symbol.countBlack) {
            const CString alternative = symbol.Alternative;
            CRect again = rect;
            int nAgain = 0;
            // Called without splitting and without adding to the list, the nested reading cannot
            // start another one, so this goes one level deep. It has its own counter, and its
            // symbol is added below by this call.
            score = RecognizeGlyph(*pageImage, again, symbol, false, false, nAgain, rect.left, rect.top);
            bRetried = true;
            if (score > 0)
                symbol.Group = 3;
            else
                symbol.Alternative = alternative;
            symbol.countBlack = nInk;
            nCounter = 0;
        }
    }
    if (!bAllowSplit || !symbol.IsRejected()) {
        ++nCounter;
        if (bAddToList)
            AddToWorkList(symbol);
        return score;
    }
    // A glyph 20 wide and 30 high is cut, one 14 wide is not. Both parts are narrower than the
    // whole, so the repeated cutting comes to an end.
    if (double(rect.Width()) / rect.Height() >= 0.5 && rect.Width() > 14) {
        const bool bFirst = nCounter == 0;
        const CString alternative = symbol.Alternative;
        // The second reading left the page image's glyph in the picture, while the cut column must
        // be found in the component's own pixels.
        if (bRetried)
            picture.SetImage(&image, given, x0, y0);
        score = SplitGlyph(image, rect, symbol, nCounter, x0, y0);
        // The guess for the whole glyph is kept in place of the one SplitGlyph leaves from the
        // right part.
        if (bFirst && !alternative.IsEmpty())
            symbol.Alternative = alternative;
        return score;
    }
    ++nCounter;
    if (bAddToList)
        AddToWorkList(symbol);
    return 0;
}

// Expects the glyph to be loaded in the picture. The score is the mean of the parts' scores
// weighted by area and character count: two 10 by 20 parts, one read (1) and one rejected (0),
// give 0.5.
double OcrContext::SplitGlyph(const CImage& image, CRect& rect, OcrSymbol& symbol, int& nCounter, int x0, int)
{
    const int nWidth = rect.Width();
    int c = FindCutColumn(picture);
    // Each part must be at least 3 columns wide; a cut closer to an edge is replaced by the
    // middle.
    if (c < 3 || nWidth - c < 3)
        c = nWidth / 2;
    // Fetched before the parts are read, since reading the left one already replaces the picture.
    const int t = picture.GetTop();

    CRect left(rect.left, rect.top, rect.left + c, rect.bottom);
    CRect right(rect.left + c, rect.top, rect.right, rect.bottom);
    OcrSymbol leftSymbol = symbol, rightSymbol = symbol;
    int nLeft = nCounter, nRight = nCounter;
    const double sL = RecognizeGlyph(image, left, leftSymbol, true, true, nLeft, x0, t);
    const double sR = RecognizeGlyph(image, right, rightSymbol, true, true, nRight, x0 + c, t);
    nCounter = nLeft + nRight;
    // The symbol ends up as the right part; the separate pieces are found in the work list.
    symbol = rightSymbol;

    const double wL = left.Width(), hL = left.Height(), wR = right.Width(), hR = right.Height();
    const double weight = wR * hR * nRight + wL * hL * nLeft;
    return weight > 0 ? (sR * nRight * wR * hR + sL * wL * hL * nLeft) / weight : 0;
}

// Cuts at once, without first trying the glyph as one character. The caller's work list is set
// aside and put back on both ways out, so the pieces gathered here mix with nothing.
CString OcrContext::ReadAsSeveral(const CImage& image, const CRect& rect)
{
    OcrSymbolList kept;
    kept.swap(workList);
    CRect glyph = rect;
    // Less than 6 columns could not give two parts of 3.
    if (!IsReadableGlyph(glyph) || glyph.Width() < 6) {
        workList.swap(kept);
        return CString();
    }
    picture.SetImage(&image, glyph, glyph.left, glyph.top);
    OcrSymbol symbol;
    int nCounter = 0;
    SplitGlyph(image, glyph, symbol, nCounter, glyph.left, glyph.top);
    workList.sort([](const OcrSymbol& a, const OcrSymbol& b) { return a.Rect.left < b.Rect.left; });
    // A piece the range test refused as a letter or digit keeps its class
    // here, among pieces that are all letters and digits: the pieces of two
    // touching letters are cut where they touch, and the cut leaves marks
    // on them no clean letter has (the i of "ni" read as one m).
    CString text;
    bool bRefusedKept = false, bAllAlnum = true;
    for (const OcrSymbol& part : workList) {
        // The alternative is still a classifier label, so "_i" has to become "i" before its length
        // is tested.
        const CString alternative = part.Group == -2 ? LabelToText(part.Alternative) : CString();
        const bool bKeep = part.IsRejected() && alternative.GetLength() == 1
            && std::isalnum(static_cast<unsigned char>(alternative[0]));
        const CString piece = !part.IsRejected() ? part.Recognized : bKeep ? alternative : CString("*");
        bRefusedKept = bRefusedKept || bKeep;
        for (int i = 0; i < piece.GetLength(); ++i)
            bAllAlnum = bAllAlnum && std::isalnum(static_cast<unsigned char>(piece[i]));
        text += piece;
    }
    // A refused class is believed only among letters and digits: "n" with a refused "i" gives
    // "ni", but "-" with a refused "i" gives "*-i".
    if (bRefusedKept && !bAllAlnum)
        text = "*" + text;
    workList.swap(kept);
    return text;
}

CString OcrContext::ReadDigitAt(const CImage& image, const CRect& rect)
{
    if (!IsReadableGlyph(rect))
        return CString();
    OcrSymbolList kept;
    kept.swap(workList);
    picture.SetImage(&image, rect, rect.left, rect.top);
    extractor.UpdateFeatures();
    DigitVectors vectors;
    // MakeDigitVectors and FreeDigitVectors belong together around each classification.
    MakeDigitVectors(vectors);
    int nBest = -1;
    const int nDigit = ClassifyDigit(vectors, extractor, rect, *this, nBest);
    FreeDigitVectors(vectors);
    workList.swap(kept);
    return nDigit >= 0 ? DigitLabel(nDigit) : CString();
}

double OcrContext::RecognizeComponent(const CImage& image, const CRect& rect, OcrSymbol& symbol, bool bAllowSplit)
{
    ClearWorkList();
    // The list has been cleared by then, so nothing of an earlier component is left when the dots
    // are passed over.
    if (symbol.Umlaut == 0)
        return -1;
    int nCounter = 0;
    CRect glyph = rect;
    // The reading replaces the symbol; the umlaut mark of the component
    // decides its letter afterwards.
    const int nUmlaut = symbol.Umlaut;
    const double score = RecognizeGlyph(image, glyph, symbol, bAllowSplit, true, nCounter, 0, 0);
    symbol.Rect = rect;
    symbol.Umlaut = nUmlaut;
    if (symbol.Umlaut > 0 && symbol.Recognized.GetLength() > 0) {
        if (const char umlaut = UmlautOf(symbol.Recognized[0])) {
            symbol.Recognized.SetAt(0, umlaut);
            // The list still holds the plain letter; it is replaced by the one symbol with the
            // umlaut, or the letter would be committed without its dots.
            ClearWorkList();
            AddToWorkList(symbol);
        }
    }
    // Up to six characters with a score of at least 0.5 are accepted. A single one is accepted at
    // any score, otherwise a lone dot or dash with its 0.25 would be refused.
    CommitComponent((nCounter <= 6 && score >= 0.5) || nCounter == 1, symbol);
    return score;
}

double OcrContext::ReadDigitGlyph(const CImage& image, CRect& rect, OcrSymbol& symbol, int& nCounter, int x0,
                                  int y0)
{
    if (rect.Height() <= 1 || rect.Width() > 350) {
        SetReject(symbol);
        return 0;
    }
    picture.SetImage(&image, rect, x0, y0);
    // Tested before the small marks, so a picture of density 1.0 is rejected here and never
    // becomes a dot or dash.
    if (picture.GetDensity() == 1.0) {
        SetReject(symbol);
        return 0;
    }
    double score = 0;
    if (ReadSmallGlyph(image, rect, symbol, true, nCounter, x0, score))
        return score;
    // Unlike a dot or dash, a classified digit is neither counted nor put on the work list;
    // CommitComponent finds the list empty and commits the symbol itself.
    extractor.UpdateFeatures();
    DigitVectors vectors;
    MakeDigitVectors(vectors);
    int nBest = -1;
    const int nDigit = ClassifyDigit(vectors, extractor, rect, *this, nBest);
    FreeDigitVectors(vectors);
    symbol.Recognized = DigitLabel(nDigit);
    symbol.Alternative = DigitLabel(nBest);
    return ScoreOf(symbol.Recognized);
}

void OcrContext::RecognizeDigit(const CImage& image, const CRect& rect, OcrSymbol& symbol)
{
    ClearWorkList();
    int nCounter = 0;
    CRect glyph = rect;
    const double score = ReadDigitGlyph(image, glyph, symbol, nCounter, 0, 0);
    symbol.Rect = rect;
    CommitComponent((nCounter <= 6 && score >= 0.5) || nCounter == 1, symbol);
}

void OcrContext::CommitComponent(bool bAccept, OcrSymbol& symbol)
{
    if (!bAccept) {
        ClearWorkList();
        symbol.Group = -1;
    }
    // Noted now, because the list is emptied before the answer is used.
    const bool bSeveral = workList.size() > 1;
    if (workList.empty()) {
        if (symbol.Recognized.IsEmpty())
            symbol.Recognized = "*";
        workList.push_back(symbol);
    }
    OcrSymbolList& symbols = results.symbols;
    // Works on a copy, so the page origin is added to the committed entry and not to the caller's
    // symbol: left 12 with origin 100 is stored as 112.
    for (OcrSymbol entry : workList) {
        entry.Rect.OffsetRect(pageOrigin.x, pageOrigin.y);
        // Inserting before the first symbol further right keeps the list sorted; one with an equal
        // left edge goes after those already there.
        auto it = std::find_if(symbols.begin(), symbols.end(),
                               [&](const OcrSymbol& s) { return s.Rect.left > entry.Rect.left; });
        symbols.insert(it, entry);
    }
    workList.clear();
    // Tells the caller that no single character stands for the component.
    if (bSeveral)
        symbol.Recognized = "*";
}

// Adds up pixel values, so the sum is a count as long as ink is stored as 1. An image without data
// gives 0.
int CountInk(const CImage& image, const CRect& rect, int x0, int y0)
{
    if (!image.GetImage())
        return 0;
    const int nLeft = std::max(x0 + rect.left, 0), nTop = std::max(y0 + rect.top, 0);
    const int nRight = std::min(x0 + rect.right, image.GetWidth());
    const int nBottom = std::min(y0 + rect.bottom, image.GetHeight());
    int n = 0;
    for (int y = nTop; y < nBottom; ++y)
        for (int x = nLeft; x < nRight; ++x)
            n += image.GetPixel(x, y);
    return n;
}

int FindCutColumn(CNormalizedPictureInterface& picture)
{
    // Read in the raw view: the column found cuts the glyph's own pixels.
    const bool bNormalized = picture.IsNormalized();
    picture.SetNormalized(false);
    const int W = picture.GetWidth(), H = picture.GetHeight();
    // The larger of the blank runs from the top and from the bottom of a column; an entirely blank
    // column gives the full height H.
    auto margin = [&](int x) {
        int top = 0;
        while (top < H && picture.GetPixel(x, top) <= 0)
            ++top;
        int bottom = 0;
        while (bottom < H && picture.GetPixel(x, H - 1 - bottom) <= 0)
            ++bottom;
        return std::max(top, bottom);
    };
    const int m = W / 2;
    int best = margin(m), result = m;
    const int nReach = int(W * 0.25);
    // Searches outwards from the middle, a quarter of the width each way: for width 40 the columns
    // 11 to 29. A column must beat the best so far, so equal margins leave the cut nearer the
    // middle.
    for (int j = 0; j < nReach; ++j) {
        const int R = margin(m + j), L = margin(m - j);
        const int M = std::max(best, R);
        if (L > M) {
            result = m - j;
            best = L;
        } else if (R > best) {
            result = m + j;
            best = R;
        }
    }
    picture.SetNormalized(bNormalized);
    return result;
}

} // namespace qv
