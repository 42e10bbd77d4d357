// Multi-measure rests: a thick bar on the middle line of a five-line staff,
// closed by strokes from the second to the fourth line, with the number of
// measures above the staff. CMmRestReader checks one measure stretch of a
// staff for the bar and reads its number; CLocMgrMultiRests keeps the bars
// of a page and makes each the rest of its whole measure column, for as
// many measures as its number says (2 when it cannot be read).
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/ocr/OcrResults.h"

#include <functional>

namespace qv {

class CRunImage;
class PageContext;
struct StaffEntry;

// A character the text engine read as a count's digit: 0..9, -1 for none
// ("I", "l" and "t" are a 1, "O" a 0, "B" an 8, "g" a 3).
int MmRestDigit(char c);

class CMmRestReader {
public:
    // The symbols the text engine reads in a box of the page.
    using TextReader = std::function<OcrSymbolList(const IntRect&)>;

    // The digit the classifier reads in a box, -1 for none.
    using DigitReader = std::function<int(const IntRect&)>;

    // With a digit reader, a count the text engine cannot read (the bold
    // digits of the music font) is read digit by digit.
    CMmRestReader(const CRunImage& runs, const StaffEntry& staff, TextReader reader, DigitReader digits = {});

    // A multi-measure rest in the candidate (a measure stretch from above
    // the staff to below it): the bar and its count are set then. Only a
    // five-line staff has them.
    bool Read(const IntRect& candidate);
    // The bar from the second to the fourth line, closing strokes included.
    bool FindBar(const IntRect& candidate);
    // The count read above the bar: true when a number of 2 or more was
    // read; else the count is 2.
    bool ReadCount(const IntRect& candidate);

    const IntRect& Bar() const { return m_bar; }
    int Count() const { return m_count; }

private:
    struct ColumnRun {
        int top = 0;
        int bottom = 0; // exclusive
        bool black = false;
    };
    ColumnRun RunThrough(int x, int y) const;
    // A closing stroke from x on: the share of its columns that reach from
    // the second line to the fourth; *pLeft and *pRight its columns.
    double StrokeFraction(int x, int last, int* pLeft, int* pRight) const;
    bool SpansLines(const ColumnRun& run) const;
    // The count from the digit reader over each stretch of inked columns
    // of the box; 0 when a stretch reads no digit.
    int ReadDigits(const IntRect& box) const;

    const CRunImage& m_runs;
    const StaffEntry& m_staff;
    TextReader m_reader;
    DigitReader m_digits;
    int m_y1 = 0;
    int m_y2 = 0;
    int m_y3 = 0;
    int m_top = 0; // the top line at the candidate's middle
    int m_t = 1;   // a line's thickness
    IntRect m_bar;
    int m_count = 0;
};

class CLocMgrMultiRests : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
};

// Every measure stretch of the page's five-line staves read for a
// multi-measure rest, each found into the manager with its count.
void LocateMultiRests(const PageContext& page, CLocMgrMultiRests& rests, const CMmRestReader::TextReader& reader,
                      const CMmRestReader::DigitReader& digits = {});

} // namespace qv
