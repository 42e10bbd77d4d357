#include "Recognition/RestRecognizer.h"

#include "Recognition/Glyphon/SymbolCodes.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/PageAnalysis/RunImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qv {

namespace {

// Network classes of the rest network.
constexpr int kNetQuarter = 114;
constexpr int kNetEighth = 115;
constexpr int kNetSixteenth = 116;
constexpr int kNetThirtySecond = 117;
constexpr int kNetBlock = 194;
constexpr int kNetQuarterAlt = 195;
constexpr int kNetQuarterTop = 197;
constexpr int kNetQuarterBottom = 198;
constexpr int kNetEighthAlt1 = 199;
constexpr int kNetEighthAlt2 = 200;
// Symbol codes of whole and half rests.
constexpr int kSymbolWhole = 112;
constexpr int kSymbolHalf = 113;

// The ink of the engraved rests, in tenths of a space: a whole or half
// rest's block (with the ledger line it hangs from outside the staff), the
// quarter's zigzag, the flagged rests' stems with their hooks.
struct RestSize {
    int minWidth, maxWidth, minHeight, maxHeight;
};
constexpr RestSize kRestSizes[] = {
    {9, 22, 2, 9},   // whole
    {9, 22, 2, 9},   // half
    {6, 17, 18, 35}, // quarter
    {7, 16, 13, 26}, // eighth
    {7, 18, 22, 34}, // sixteenth
    {10, 20, 30, 44} // thirty-second
};

} // namespace

bool HasRestSize(const IntRect& rest, int duration, int lineSpacing)
{
    if (duration < 2 || duration > 7 || lineSpacing <= 0)
        return true;
    const RestSize& size = kRestSizes[duration - 2];
    const int w = 10 * rest.Width(), h = 10 * rest.Height();
    return w >= size.minWidth * lineSpacing && w <= size.maxWidth * lineSpacing &&
           h >= size.minHeight * lineSpacing && h <= size.maxHeight * lineSpacing;
}

RestRecognizer::RestRecognizer(const CRunImage* pRuns, const StaffTable* pTable, glyphon::Glyphon* pEngine)
    : m_pRuns(pRuns), m_pTable(pTable), m_pEngine(pEngine)
{
}

bool RestRecognizer::SelectStave(int nStaff)
{
    if (nStaff < 0 || nStaff >= kMaxStaves)
        return false;
    m_entry = m_pTable->entries[nStaff];
    return true;
}

void RestRecognizer::LinesAt(int x, StaveBreakpoint* pLines) const
{
    pLines->x = x;
    StaffEntryLinesAtX(*pLines, m_entry);
}

int RestRecognizer::ExtraLineDistance() const
{
    return m_entry.breakpoints[0].lineCount < 4 ? m_entry.lineSpacing : 0;
}

bool RestRecognizer::InsidePage(const IntRect& r) const
{
    return r.left >= 0 && r.top >= 0 && r.right <= m_pRuns->Width() && r.bottom <= m_pRuns->Height() &&
           r.left < r.right && r.top < r.bottom;
}

int RestRecognizer::BlackCount(int left, int top, int right, int bottom) const
{
    int total = 0;
    for (int y = std::max(0, top); y < std::min(bottom, m_pRuns->Height()); ++y) {
        if (const int16_t* pRecord = m_pRuns->RowRecord(y))
            total += CRunImage::CountBlackInSpan(pRecord, std::max(0, left), std::min(right, m_pRuns->Width()));
    }
    return total;
}

void RestRecognizer::ExtendThinBlock(IntRect* pRect) const
{
    // A thin bar (a whole or half rest between ledger lines) whose
    // candidate stops short is followed to the right while the strips
    // beyond hold about as much ink as the bar.
    const int t = m_entry.lineThickness;
    const int width = pRect->Width();
    const int height = pRect->Height();
    StaveBreakpoint lines;
    LinesAt((pRect->left + pRect->right) / 2, &lines);
    const int count = std::max(1, int(lines.lineCount));
    const int staffHeight = lines.lineY[count - 1] - lines.lineY[0] + 1;
    if (height < (2 * t + 3) / 6 || height > (3 * t + 1) / 2 || width < 3 || width > staffHeight)
        return;
    int sum = 0;
    for (int x = pRect->left; x < pRect->left + width - 2; ++x)
        sum += BlackCount(x, pRect->top, x + 3, pRect->bottom);
    const int mean = sum / std::max(1, width - 2);
    if (mean <= 0)
        return;
    const int reach = (3 * t + 1) / 2;
    for (int x = pRect->left + width - 2; x < pRect->left + width - 2 + reach; ++x) {
        const int ratio = BlackCount(x, pRect->top, x + 3, pRect->bottom) * 1000 / mean;
        if (ratio < 800 || ratio > 1200)
            break;
        pRect->right = x + 3;
    }
}

IntRect RestRecognizer::ClassifyWithNet(const IntRect& candidate, int nStaff, int* pSymbolCode, int* pDuration)
{
    *pSymbolCode = 0;
    *pDuration = kNoRestCode;
    if (!InsidePage(candidate) || !SelectStave(nStaff))
        return {};
    IntRect block = candidate;
    ExtendThinBlock(&block);

    StaveBreakpoint lines;
    LinesAt((block.left + block.right) / 2, &lines);
    const int count = std::max(1, int(lines.lineCount));
    const int s = m_entry.lineSpacing;
    const int staffHeight = lines.lineY[count - 1] - lines.lineY[0] + 1;
    const int d = (s + 1) / 2;
    const int extra = ExtraLineDistance();
    // A sixty-fourth rest's four hooks stand taller than the staff (about
    // four and three quarter spaces), beyond the network's window: it is
    // told by its hooks.
    const bool tall = block.Height() > staffHeight && block.Height() <= (11 * s + 1) / 2;
    if (block.Width() < d || block.Width() > staffHeight || block.Height() < (2 * s + 3) / 6 ||
        (block.Height() > staffHeight && !tall))
        return {};
    const int bandTop = lines.lineY[0] - d - extra;
    const int bandBottom = lines.lineY[count - 1] + d + extra;
    if (block.bottom <= bandTop || block.top >= bandBottom)
        return {};
    if (tall) {
        if (CountRestHooks(block) != 4)
            return {};
        *pSymbolCode = int(glyphon::code::SixtyFourthRest);
        *pDuration = 8;
        return block;
    }
    const IntRect window{(block.left + block.right - staffHeight) / 2, (block.top + block.bottom - staffHeight) / 2,
                         0, 0};
    const IntRect square{window.left, window.top, window.left + staffHeight, window.top + staffHeight};
    if (!InsidePage(square) || m_pEngine == nullptr)
        return {};

    *pSymbolCode = int(m_pEngine->ClassifyRest({square.left, square.top, staffHeight, staffHeight}).code);
    *pDuration = MapNetCode(&block, pSymbolCode);
    // A scan's speck just over a sixteenth rest joins its box and lifts the
    // window the network sees, which then reads a thirty-second. Two hooks
    // counted do not tell alone (a thirty-second's hook on a line passes
    // with the line, and a blurred scan cuts its top ball off the stem),
    // but a speck is far smaller than a hook's ball: a few pixels atop the
    // box, cut off by rows of paper. The box starts under the last such row
    // over the hooks.
    int firstHookTop = -1;
    if (*pDuration == 7 && CountRestHooks(block, &firstHookTop) == 2) {
        int firstPaper = -1, lastPaper = -1;
        for (int y = block.top + 1; y < firstHookTop; ++y) {
            if (BlackCount(block.left, y, block.right, y + 1) != 0)
                continue;
            if (firstPaper < 0)
                firstPaper = y;
            lastPaper = y;
        }
        if (firstPaper >= 0 && 4 * (firstPaper - block.top) <= s &&
            16 * BlackCount(block.left, block.top, block.right, firstPaper) <= s * s) {
            block.top = lastPaper + 1;
            *pSymbolCode = kNetSixteenth;
            *pDuration = 6;
        }
    }
    return *pDuration == kNoRestCode ? IntRect{} : block;
}

bool RestRecognizer::IsWholeOrHalfRest(IntRect* pRect, int nStaff, int* pCode)
{
    if (!InsidePage(*pRect) || !SelectStave(nStaff))
        return false;
    const int s = m_entry.lineSpacing;
    const int t = m_entry.lineThickness;
    if (s <= 0 || pRect->Height() > 5 * s)
        return false;
    IntRect block = *pRect;
    StaveBreakpoint lines;
    LinesAt((block.left + block.right) / 2, &lines);
    if (lines.lineCount < 3)
        return false;
    const int m = (block.top + block.bottom) / 2;
    const int r = short(0.5 * s);
    const int k = -((t / 5 + 2) / 4);
    bool whole = k < m - lines.lineY[1] && m - lines.lineY[1] < r;
    bool half = k < lines.lineY[2] - m && lines.lineY[2] - m < r;

    // The block goes on to the right while its columns stay black over
    // nearly its whole height.
    const int height = std::max(1, block.Height());
    while (block.right < m_pRuns->Width()) {
        int16_t top = int16_t(m);
        int16_t end = 0;
        if (m_pRuns->FindRunInColumn(block.right, top, end) != 0 || double(end - top) / height <= 0.85)
            break;
        ++block.right;
    }
    if (!whole && !half) {
        // Outside the staff: a ledger line through its top or its bottom.
        const int reach = int(0.5 * s) + block.Width();
        for (int i = int(-0.2 * s); i < 0.2 * s; ++i) {
            for (const bool above : {true, false}) {
                const int y = above ? block.top - i : block.bottom + i;
                int16_t x = int16_t(block.left);
                int16_t end = 0;
                if (y >= 0 && y < m_pRuns->Height() && m_pRuns->FindRunInRow(x, end, y) == 0 && x <= block.left &&
                    end - block.left > reach)
                    (above ? whole : half) = true;
            }
        }
        if (whole && half)
            return false;
    }
    const double d = double(BlackCount(block.left, block.top, block.right, block.bottom)) /
                     (double(block.Width()) * double(height));
    const double e = double(height) / s;
    const double f = double(block.Width()) / s;
    double g = 0.0;
    if (e > 0.44 && e < 0.91)
        g += 1.0 - std::abs(e - 0.65);
    if (f > 0.923 && f < 1.96)
        g += 1.0 - std::abs(f - 1.5);
    if (d > 0.89 && d < 1.01)
        g += 1.0 - std::abs(d - 1.0);
    if (g / 3.0 <= 0.85 || (!whole && !half))
        return false;
    *pRect = block;
    *pCode = whole ? 2 : 3;
    return true;
}

int RestRecognizer::MapNetCode(IntRect* pRect, int* pSymbolCode)
{
    const int s = m_entry.lineSpacing;
    switch (*pSymbolCode) {
    case kNetEighth:
    case kNetEighthAlt1:
    case kNetEighthAlt2:
        return 5;
    case kNetSixteenth:
        return 6;
    case kNetThirtySecond:
        return 7;
    case kNetQuarter:
    case kNetQuarterAlt:
        return 4;
    case kNetQuarterTop:
    case kNetQuarterBottom: {
        // A piece of a quarter rest: the whole sign is two and a quarter
        // spaces tall.
        const int h = (9 * s + 2) / 4;
        if (pRect->Height() < h) {
            IntRect whole = *pRect;
            if (*pSymbolCode == kNetQuarterTop)
                whole.bottom = whole.top + h;
            else
                whole.top = whole.bottom - h;
            if (InsidePage(whole)) {
                *pRect = whole;
                *pSymbolCode = kNetQuarter;
            }
        }
        return 4;
    }
    case kNetBlock: {
        StaveBreakpoint lines;
        LinesAt((pRect->left + pRect->right) / 2, &lines);
        const int count = std::max(1, int(lines.lineCount));
        const int g = ExtraLineDistance();
        const int top = lines.lineY[0] - g;
        const int bottom = lines.lineY[count - 1] + g;
        const int m = (pRect->top + pRect->bottom) / 2;
        int code = 2;
        if (top < m && m < bottom) {
            const int above = GapInk(*pRect, true);
            const int below = GapInk(*pRect, false);
            if (above != -1 || below != -1)
                code = above < below ? 3 : 2;
        } else {
            code = std::abs(pRect->bottom - 1 - top) < 2 * s ? 3 : 2;
        }
        *pSymbolCode = code == 2 ? kSymbolWhole : kSymbolHalf;
        return code;
    }
    default:
        return kNoRestCode;
    }
}

bool RestRecognizer::HasRestInk(const IntRect& rest, int duration) const
{
    if (duration < 2 || duration > 7)
        return true;
    if (!InsidePage(rest))
        return false;
    const int64_t area = int64_t(rest.Width()) * rest.Height();
    const int64_t black = BlackCount(rest.left, rest.top, rest.right, rest.bottom);
    return duration == 2 || duration == 3 ? 20 * black >= 17 * area : 5 * black >= area;
}

bool RestRecognizer::InkRunsDown(const IntRect& rest) const
{
    const int gap = std::max(2, 3 * m_entry.lineSpacing / 4);
    const int margin = m_entry.lineSpacing / 4;
    int empty = 0;
    for (int y = rest.top; y < rest.bottom; ++y) {
        empty = BlackCount(rest.left - margin, y, rest.right + margin, y + 1) == 0 ? empty + 1 : 0;
        if (empty >= gap)
            return false;
    }
    return true;
}

int RestRecognizer::CountRestHooks(const IntRect& block, int* pFirstHookTop) const
{
    // Rows through a hook hold its ball and the stem; rows between hooks
    // only the slanting stem. Staff lines cross the block and are passed.
    // A scan turned level shifts bands of rows, so a line climbs or drops a
    // row somewhere along the block: its edge row is black over part of
    // the block only and does not reach past both sides. A hook's ball is
    // half a space tall; a band of wide rows counts as a hook only from a
    // quarter space on, and a line's step, a row or two, is passed too.
    const int s = m_entry.lineSpacing;
    const int hookRows = std::max(2, s / 4);
    const auto black = [this](int x, int y) {
        int16_t start = int16_t(x), end = 0;
        return x >= 0 && x < m_pRuns->Width() && m_pRuns->FindRunInRow(start, end, y) == 0;
    };
    int hooks = 0;
    int band = 0;
    if (pFirstHookTop != nullptr)
        *pFirstHookTop = -1;
    for (int y = std::max(0, block.top); y < std::min(block.bottom, m_pRuns->Height()); ++y) {
        if (black(block.left - 2, y) && black(block.right + 1, y))
            continue;
        int first = -1, last = -1;
        for (int x = block.left; x < block.right;) {
            int16_t start = int16_t(x), end = 0;
            const bool white = m_pRuns->FindRunInRow(start, end, y) != 0;
            if (!white) {
                if (first < 0)
                    first = std::max(int(start), block.left);
                last = std::min(int(end), block.right) - 1;
            }
            x = std::max(int(end), x + 1);
        }
        const bool wide = first >= 0 && last - first + 1 > s / 2;
        band = wide ? band + 1 : 0;
        if (band == hookRows && ++hooks == 1 && pFirstHookTop != nullptr)
            *pFirstHookTop = y - hookRows + 1;
    }
    return hooks;
}

int RestRecognizer::GapInk(const IntRect& block, bool bAbove)
{
    StaveBreakpoint lines;
    const int centre = (block.left + block.right) / 2;
    LinesAt(centre, &lines);
    if (lines.lineCount != 5)
        return -1;
    const int m = (block.top + block.bottom) / 2;
    int space = -1;
    for (int i = 0; i < 4; ++i) {
        if (lines.lineY[i] < m && m < lines.lineY[i + 1])
            space = i;
    }
    if (space < 0)
        return -1;
    const int s = m_entry.lineSpacing;
    const int q = (s + 2) / 4;
    const int left = centre - 2 * s + 1;
    const int right = left + 4 * s;
    const int from = bAbove ? lines.lineY[space] - q : m + 1;
    const int to = bAbove ? m : lines.lineY[space + 1] + q;
    if (from < 0 || to + 2 > m_pRuns->Height() || left < 0 || right > m_pRuns->Width() || to - from > 1000)
        return -1;
    // The stave line is the darkest strip of the zone beside the block (a
    // scan's broken line holds less ink than the block's own rows); the gap
    // between it and the block is where the strips are emptiest.
    int v = from;
    int darkest = -1;
    for (int y = from; y <= to; ++y) {
        const int ink = BlackCount(left, y, right, y + 2) - BlackCount(block.left, y, block.right, y + 2);
        if (ink > darkest) {
            darkest = ink;
            v = y;
        }
    }
    int emptiest = -1;
    const int a = std::min(v, m);
    const int b = std::max(v, m);
    for (int y = a; y <= b; ++y) {
        const int ink = BlackCount(left, y, right, y + 2);
        if (emptiest < 0 || ink < emptiest)
            emptiest = ink;
    }
    return emptiest;
}

} // namespace qv
