/*
 * Recognises a thick horizontal bar between two closing strokes on a staff and reads the number
 * printed above it. LocateMultiRests goes through the measure stretches of a page and gives each a
 * new CMmRestReader. Its Read first sets the line rows at the stretch's middle, which FindBar and
 * ReadCount rely on; FindBar then sets the bar from which ReadCount derives the box of the number.
 * The count comes from the text reader, with the digit reader as a second source, and ends up at 2
 * when neither gives a usable number.
 */
#include "Recognition/Locators/MultiRest.h"

#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageContext.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qv {

int MmRestDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    switch (c) {
    case 'I':
    case 'l':
    case 't':
        return 1;
    case 'O':
        return 0;
    // A B is an 8 read with its strokes joined.
    case 'B':
        return 8;
    case 'g':
        return 3;
    default:
        return -1;
    }
}

// The runs and the staff are held by reference and must outlive the reader; the two callbacks are
// its own copies.
CMmRestReader::CMmRestReader(const CRunImage& runs, const StaffEntry& staff, TextReader reader, DigitReader digits)
    : m_runs(runs), m_staff(staff), m_reader(std::move(reader)), m_digits(std::move(digits))
{
}

// A point off the page gives the default run, empty and not black, so scans may step over the page
// edge without a test of their own.
CMmRestReader::ColumnRun CMmRestReader::RunThrough(int x, int y) const
{
    ColumnRun run;
    if (x < 0 || y < 0 || x >= m_runs.Width() || y >= m_runs.Height())
        return run;
    int16_t top = int16_t(y);
    int16_t bottom = 0;
    run.black = m_runs.FindRunInColumn(x, top, bottom) == 0;
    run.top = top;
    run.bottom = bottom;
    return run;
}

// With lines at 110 and 130 and a thickness of 3, the top may lie at 107 to 113 and the last row
// at 127 to 135. The lower end is given two rows more.
bool CMmRestReader::SpansLines(const ColumnRun& run) const
{
    return run.black && std::abs(run.top - m_y1) <= m_t && run.bottom - 1 >= m_y3 - m_t &&
           run.bottom - 1 <= m_y3 + m_t + 2;
}

// Finds the first column from x on that spans the lines, widens to the left over columns thicker
// than a line, and to the right over spanning ones. First spanning column 12, left 10 and right 15
// give 3 / 5 = 0.6. With no such column the result is 0 and the two outputs are not written.
double CMmRestReader::StrokeFraction(int x, int last, int* pLeft, int* pRight) const
{
    int i = x;
    while (i <= last && !SpansLines(RunThrough(i, m_y2)))
        ++i;
    if (i > last)
        return 0;
    int left = i;
    while (left > x) {
        const ColumnRun run = RunThrough(left - 1, m_y2);
        if (!run.black || run.bottom - run.top <= m_t + 1)
            break;
        --left;
    }
    int right = i + 1;
    while (right <= last && SpansLines(RunThrough(right, m_y2)))
        ++right;
    *pLeft = left;
    *pRight = right;
    return double(right - i) / double(right - left);
}

// Looks for an opening stroke, a bar and a closing stroke in turn. Whenever a stage fails, the
// search resumes further right, and x grows on each retry, so the loop ends.
bool CMmRestReader::FindBar(const IntRect& candidate)
{
    int x = candidate.left;
    while (x < candidate.right) {
        int strokeLeft = 0;
        int strokeRight = 0;
        const double l = StrokeFraction(x, candidate.right - 1, &strokeLeft, &strokeRight);
        if (l <= 0)
            return false;
        int c = strokeRight;
        x = strokeRight;
        if (l < 0.33)
            continue;
        // The bar: thick on the middle line, clear of the lines beside it.
        int good = 0;
        int bad = 0;
        bool failed = false;
        for (; c < candidate.right; ++c) {
            const ColumnRun run = RunThrough(c, m_y2);
            if (!run.black) {
                failed = good == 0;
                break;
            }
            if (run.bottom - run.top <= m_t + 2) {
                failed = true;
                break;
            }
            // Once the bar has been seen, a run that reaches the second or fourth line is the
            // start of the closing stroke. Before that it merely counts as a bad column, as part
            // of the opening stroke may still follow.
            if (good > 0 && (run.top <= m_y1 + m_t || run.bottom - 1 >= m_y3 - m_t))
                break;
            // A good column stays within the half-way rows beside the middle line and is at least
            // three lines thick. Lines at 110, 120 and 130 with thickness 3 ask for 9 rows or more
            // within 115 to 125.
            if (run.top >= (m_y1 + m_y2) / 2 && run.bottom - 1 <= (m_y2 + m_y3) / 2 && run.bottom - run.top >= 3 * m_t)
                ++good;
            else
                ++bad;
        }
        if (c >= candidate.right && good == 0)
            failed = true;
        const double h = good + bad > 0 ? double(good) / double(good + bad) : 0;
        if (failed || h < 0.4) {
            x = std::max(x, c);
            continue;
        }
        // The closing stroke.
        int points = 0;
        int columns = 0;
        int right = c;
        for (; right < candidate.right; ++right) {
            const ColumnRun run = RunThrough(right, m_y2);
            if (!run.black || run.bottom - run.top <= m_t + 2)
                break;
            const bool startsAtLine = std::abs(run.top - m_y1) <= m_t;
            const bool endsAtLine = std::abs(run.bottom - 1 - m_y3) <= m_t;
            // A column touching both lines earns two points and one touching a single line earns
            // one, so r counts full columns and r / columns lies between 0 and 1.
            points += startsAtLine ? (endsAtLine ? 2 : 1) : (endsAtLine ? 1 : 0);
            ++columns;
        }
        const double r = points / 2.0;
        // The bar is some spaces long: a digit of a time signature, its
        // foot and the next one's head on the middle line, is not.
        const bool wide = right - strokeLeft >= 2 * m_staff.lineSpacing;
        // Passing the single limits is not enough: h 0.4, l 0.33 and a closing share of 0.5 give
        // about 0.41, below 0.47. One part has to make up for the others.
        if (wide && r > 0 && columns > 0 && r / columns >= 0.5 && 0.4 * h + 0.3 * l + 0.3 * (r / columns) >= 0.47) {
            m_bar = {strokeLeft, m_y1, right, m_y3};
            return true;
        }
        x = std::max(x + 1, right);
    }
    return false;
}

// Needs the bar from FindBar and the top line from Read. The number is sought over the middle half
// of the bar: one from 100 to 180 gives columns 120 to 160.
bool CMmRestReader::ReadCount(const IntRect& candidate)
{
    m_count = 0;
    const int w = m_bar.Width();
    IntRect box{m_bar.left + w / 4, candidate.top, m_bar.right - w / 4, m_top};
    if (box.IsEmpty() || !m_reader) {
        m_count = 2;
        return false;
    }
    auto rowInk = [&](int y) {
        int black = 0;
        for (int16_t x = int16_t(box.left); x < box.right;) {
            int16_t end = 0;
            const int white = m_runs.FindRunInRow(x, end, y);
            // A run that does not advance would loop for good.
            if (end <= x)
                break;
            if (white == 0)
                black += std::min<int>(end, box.right) - x;
            x = end;
        }
        return black;
    };
    // The number may reach above the candidate; the top stave line is no
    // part of it.
    while (box.top > 0 && 10 * rowInk(box.top - 1) >= box.Width())
        --box.top;
    // A bottom row inked over nine tenths of the width is taken as stave line: 36 of 40 columns.
    // It has to go before reading, or it would join the digits at their feet.
    while (box.bottom >= 2 && box.bottom > box.top && 10 * rowInk(box.bottom - 1) >= 9 * box.Width())
        --box.bottom;
    box.top = std::max(0, box.top - 5);
    bool bGuessed = false;
    for (const OcrSymbol& symbol : m_reader(box)) {
        // The first character of a symbol is what counts. Its second choice is asked when the
        // first is no digit, and a symbol with neither is passed over.
        int digit = symbol.Recognized.IsEmpty() ? -1 : MmRestDigit(symbol.Recognized.GetString()[0]);
        if (digit < 0 && !symbol.Alternative.IsEmpty()) {
            digit = MmRestDigit(symbol.Alternative.GetString()[0]);
            bGuessed = bGuessed || digit >= 0;
        }
        if (digit >= 0)
            m_count = 10 * m_count + digit;
        // No rest lasts a thousand measures: that is text read as digits.
        if (m_count > 999)
            m_count = 0;
    }
    // The digit classifier reads the count where the text engine could not,
    // or read it only from second choices (the music font's bold digits).
    if ((m_count < 2 || bGuessed) && m_digits) {
        const int digits = ReadDigits(box);
        // The classifier replaces a guessed count when it reads 2 or more itself; a failed
        // reading, 0, does not wipe out a guess that is usable.
        if (digits >= 2 || m_count < 2)
            m_count = digits;
    }
    // A rest of one measure is drawn as a whole rest: a 1 was misread.
    if (m_count < 2) {
        m_count = 2;
        return false;
    }
    return true;
}

// Splits the box at its blank columns and has each inked stretch read as one digit, in a box tight
// to its ink. Digits that touch therefore arrive as one.
int CMmRestReader::ReadDigits(const IntRect& box) const
{
    auto columnInk = [&](int x, int* pTop, int* pBottom) {
        bool any = false;
        for (int16_t y = int16_t(box.top); y < box.bottom;) {
            int16_t end = 0;
            const int white = m_runs.FindRunInColumn(x, y, end);
            if (end <= y)
                break;
            if (white == 0) {
                *pTop = any ? std::min<int>(*pTop, y) : y;
                *pBottom = any ? std::max<int>(*pBottom, std::min<int>(end, box.bottom)) : std::min<int>(end, box.bottom);
                any = true;
            }
            y = end;
        }
        return any;
    };
    int count = 0;
    int digits = 0;
    for (int x = box.left; x < box.right;) {
        int top = 0;
        int bottom = 0;
        if (!columnInk(x, &top, &bottom)) {
            ++x;
            continue;
        }
        IntRect digit{x, top, x + 1, bottom};
        for (++x; x < box.right; ++x) {
            int t = 0;
            int b = 0;
            if (!columnInk(x, &t, &b))
                break;
            digit.top = std::min(digit.top, t);
            digit.bottom = std::max(digit.bottom, b);
            digit.right = x + 1;
        }
        const int d = m_digits(digit);
        // One unreadable stretch, or a fourth one, voids the whole number, since a count missing a
        // digit would be wrong by a factor.
        if (d < 0 || ++digits > 3)
            return 0;
        count = 10 * count + d;
    }
    return count;
}

bool CMmRestReader::Read(const IntRect& candidate)
{
    if (m_staff.breakpointCount < 1 || m_staff.breakpoints[0].lineCount != 5 || candidate.IsEmpty())
        return false;
    StaveBreakpoint lines;
    lines.x = (candidate.left + candidate.right) / 2;
    StaffEntryLinesAtX(lines, m_staff);
    if (lines.lineCount != 5 || lines.x < m_staff.left || lines.x > m_staff.right)
        return false;
    m_top = lines.lineY[0];
    m_y1 = lines.lineY[1];
    m_y2 = lines.lineY[2];
    m_y3 = lines.lineY[3];
    // The entry's thickness covers the five lines together: 15 gives 3. It is kept at 1 or more
    // because the tolerances above are built on it.
    m_t = std::max(1, int(m_staff.lineThickness) / 5);
    if (!FindBar(candidate))
        return false;
    // The result is not needed: a bar without a readable number is still a rest, and m_count is
    // then 2.
    ReadCount(candidate);
    return true;
}

void CLocMgrMultiRests::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    // The cast requires the items of this manager to be TValueData.
    const TValueData& item = static_cast<const TValueData&>(GetAt(i));
    builder.EmitMultiRest(nCursor, item.rect, item.value);
}

void LocateMultiRests(const PageContext& page, CLocMgrMultiRests& rests, const CMmRestReader::TextReader& reader,
                      const CMmRestReader::DigitReader& digits)
{
    if (page.staffTable == nullptr || page.onStaffBarlines == nullptr)
        return;
    for (int i = 0; i < std::min(page.staffTable->staffCount, kMaxStaves); ++i) {
        const StaffEntry& entry = page.staffTable->entries[i];
        StaffStretch stretch;
        // A staff without barlines still gets one try, with k = 1.
        for (int k = 1; k <= std::max(page.onStaffBarlines->lists[i].Count(), 1); ++k) {
            if (!page.MeasureStretch(i, k, stretch))
                continue;
            // From the number's place above the staff to its bottom line.
            const IntRect candidate{stretch.left, stretch.bands[0].top, stretch.right, stretch.bands[1].bottom};
            CMmRestReader mmRest(page.runImage, entry, reader, digits);
            if (mmRest.Read(candidate))
                rests.AddValueItem(i, mmRest.Bar(), mmRest.Count());
        }
    }
}

} // namespace qv
