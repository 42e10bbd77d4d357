// Text lines of the own engine: after the characters of a region are read
// one by one, every character is given a line, each line learns its geometry
// (base line, x-height and capital height, average character size), and
// characters whose identity depends on their place in the line are decided
// there: a hyphen on the base line is an underscore, a full stop floating
// above it is no full stop, a comma reaches below it, an apostrophe or a
// quote stands above the x-height, a small letter as tall as the capitals
// is a capital. Broken and doubled characters are joined, flat signs in
// chord names mended, and each line is cut into words for the engine's
// line results.
#pragma once

#include "Recognition/ocr/OcrResults.h"

#include <list>

namespace qv {

struct OcrContext;

struct TextLine : OcrLineInfo {
    // Centres of the two height clusters (x-height, capital or ascender
    // height), 0 when empty, and their members.
    int lower = 0;
    int upper = 0;
    int lowerCount = 0;
    int upperCount = 0;
    // Heights of the capitals that measure the capital height, and of the
    // letters that measure the x-height.
    int capSum = 0;
    int capCount = 0;
    int xSum = 0;
    int xCount = 0;
    // Lower-case letters whose capital has another shape: a line with one
    // is not set in capitals.
    int lowerOnlyCount = 0;
    int avgWidth = 0;
    int avgHeight = 0;
    // The last character added that is not rejected.
    OcrSymbol lastSymbol;
    // Two base-line points (a character's horizontal centre and its bottom);
    // x1 = 0 no first point, x2 = 0 no second.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// Starts a line from its first character.
void NewTextLine(TextLine& line, const OcrSymbol& symbol);
// Adds a character to the line: a small mark above or below the line's
// middle becomes an apostrophe or a comma; the symbol gets the line's number.
void AddToLine(TextLine& line, OcrSymbol& symbol);
// The line's text height: the capitals' mean, the upper cluster, or the
// average character height.
int LineHeight(const TextLine& line);
// The base line's y at x (the first point's y at x = -1 or with one point).
double BaselineAt(const TextLine& line, int x);
// Whether the character is as tall as the line's capitals.
bool IsTall(const TextLine& line, const OcrSymbol& symbol);
// Whether the character reaches below the base line.
bool IsBelowBaseline(const TextLine& line, const OcrSymbol& symbol);

class TextLinePostProcessor {
public:
    explicit TextLinePostProcessor(OcrContext& context);

    void SetArea(const CRect& rect) { m_area = rect; }
    // Every step on the context's symbol list; fills the words, the line
    // results and the line information.
    void PostProcessText();

    const std::list<TextLine>& GetLines() const { return m_lines; }

private:
    void AssignLines();
    void AttachLeadingMarks();
    void RejectLinesWithoutLetters();
    void JoinBrokenCharacters();
    void RemoveDuplicates();
    void MendFlatSigns();
    void JoinQuotes();
    void BuildWords();
    void FillLineResults();

    TextLine* FindLine(int nLine);
    // Reads the union of two symbols' rectangles again on the page image;
    // on success a gets the union and the new reading.
    bool ReadUnion(OcrSymbol& a, const OcrSymbol& b);
    // Reads the symbol's rectangle again when the page image holds more ink
    // there than its component had.
    void ReadAgainIfInkLost(OcrSymbol& symbol, double share);
    void CorrectByLine(TextLine& line, OcrSymbol& symbol);
    void SplitAndStore(const TextLine& line, std::list<OcrSymbol>& candidate);
    void SplitPiece(const TextLine& line, std::list<OcrSymbol>& candidate);
    void StoreWord(const TextLine& line, const std::list<OcrSymbol>& candidate);

    OcrContext& m_context;
    CRect m_area{0, 0, 0, 0};
    OcrResults& m_results;
    std::list<TextLine> m_lines;
};

} // namespace qv
