// The records every text-OCR engine fills: recognised symbols (characters or
// words), lines of symbols and per-line information, and the four lists that
// hold them.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <list>

namespace qv {

// One recognised character, or one word of the Tesseract page reader. The own
// engine writes umlauts and sharp s as single Mac OS Roman bytes; text that
// comes from Tesseract is UTF-8. "*" marks a rejected character.
struct OcrSymbol {
    CRect Rect{0, 0, 0, 0};
    CString Recognized{"*"};
    // Second choice; for a rejected character the classifier's label
    // without the reject marker.
    CString Alternative;
    // -1 unset or rejected by the classifier, -2 rejected as unlike its
    // class, 1 recognised, 2 a later character of one component, 3 read on a
    // retry, 4 what remained of a symbol-engine box.
    int Group = -1;
    int Line = 0;
    int sLine = 0;
    int iItalic = 0;
    int countBlack = -1;
    // -1 unknown, 0 the umlaut dots themselves, > 0 the dots' distance above.
    int Umlaut = -1;
    bool bInserted = false;

    // Widens this symbol to the next one's right edge and vertical span and
    // appends the text.
    void Join(const CString& strText, const OcrSymbol& next);
    // Join with the next symbol's text, alternatives concatenated, the larger
    // group and the italic measures summed.
    void Merge(const OcrSymbol& next);
    // The characters nStart .. nStart + nCount - 1 as a symbol of their own,
    // with an equal share of the width per character.
    OcrSymbol SubSymbol(int nStart, int nCount) const;
    // Every separator character a symbol of its own, every run between them
    // one symbol, in text order; positions limit the part split.
    std::list<OcrSymbol> SplitAt(const char* pszSeparators) const;
    std::list<OcrSymbol> SplitAt(const char* pszSeparators, int nFrom, int nTo) const;

    bool IsRejected() const { return Group < 0; }
    bool IsRecognized() const { return Group > 0; }
    bool IsSplitPart() const { return Group == 2; }
    bool IsRetried() const { return Group == 3; }
    // A raised mark (an apostrophe, a superscript) set just after prev.
    bool IsRaisedMarkAfter(const OcrSymbol& prev) const;
    // Whether the other symbol overlaps this one enough vertically to stand
    // on one text line with it.
    bool SharesLineWith(const OcrSymbol& other, int nRefHeight, const OcrSymbol& ref) const;

    // The record as text: the fields at nDepth tabs, on one line or one per line.
    CString ToText(int nDepth, bool bMultiLine) const;
};

using OcrSymbolList = std::list<OcrSymbol>;

// One text line.
struct OcrLineInfo {
    int nLine = 0;
    int nChar = 0;
    CRect rcLine{0, 0, 0, 0};
    int group = -1;
    // (-1, -1) stands for the top-left of rcLine.
    CPoint AnchorPoint{-1, -1};
    int lineHeight = 0;

    // The defaults of a new record, lineHeight left as it is.
    void Reset();
    OcrLineInfo WithHeight(int nHeight) const;
    CPoint GetAnchorPoint() const;
    CString ToText(int nDepth, bool bMultiLine) const;
};

struct OcrResults {
    OcrSymbolList symbols;
    // Filled only by the Tesseract page reader, one entry per word.
    OcrSymbolList words;
    std::list<OcrSymbolList> lines;
    std::list<OcrLineInfo> linesInfo;
};

// The texts of the symbols joined without separator.
CString ConcatTexts(const OcrSymbolList& symbols);
// The texts of the symbols, each followed by one blank.
CString JoinWordTexts(const OcrSymbolList& symbols);
// The union of the symbols' rectangles; the empty rectangle for no symbols.
CRect BoundingRectOfList(const OcrSymbolList& symbols);
// More than half of the symbols are italic over more than half their text.
bool IsMostlyItalic(const OcrSymbolList& symbols);
// A line of symbols as text: its bounding rectangle, then every symbol one
// level deeper.
CString LineToText(const OcrSymbolList& line, int nDepth, bool bMultiLine);

} // namespace qv
