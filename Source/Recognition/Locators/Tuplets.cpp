#include "Recognition/Locators/Tuplets.h"

#include "Recognition/Locators/GroupMarks.h"
#include "Recognition/Locators/LocBeam.h"
#include "Recognition/Locators/LocMgrBeam.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/DurationChunk.h"
#include "Score/Stem.h"
#include "Score/Tuplet.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace qv {

namespace {

// Palette mode bits: Insert, and those the emission clears.
constexpr DWORD kEmitInsertMode = 0x10;
constexpr DWORD kEmitClearedModes = 0x30BF58;

int64_t TupletArea(const IntRect& r)
{
    return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height();
}

int64_t TupletOverlap(const IntRect& a, const IntRect& b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

bool TupletTouches(const IntRect& a, const IntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

IntRect TupletUnion(const IntRect& a, const IntRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A digit character of a recognised text: "O" and "o" are a 0.
int TupletDigitOfText(const CString& text)
{
    if (text.IsEmpty())
        return -1;
    const char c = text.GetString()[0];
    if (c >= '0' && c <= '9')
        return c - '0';
    return c == 'O' || c == 'o' ? 0 : -1;
}

// A word of digits and two dashes or more, beside a letter or two at most.
// A scan's number can read as a letter ("L_--a-"): a word of three dashes or
// more whose letters, but for its first and last (the hooks), stand each
// between two dashes is a bracket all the same.
bool TupletBracketWord(const CString& text)
{
    const std::string word(text.GetString());
    const auto dash = [](char c) { return c == '-' || c == '_'; };
    int digits = 0;
    int dashes = 0;
    int others = 0;
    bool lettersInLine = true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (dash(c))
            ++dashes;
        else {
            ++others;
            if (i > 0 && i + 1 < word.size() && !(dash(word[i - 1]) && dash(word[i + 1])))
                lettersInLine = false;
        }
    }
    return others <= 2 && (digits > 0 ? dashes >= 2 : dashes >= 3 && lettersInLine);
}

bool TupletInsidePage(const CRunImage& runs, const IntRect& r)
{
    return !r.IsEmpty() && r.left >= 0 && r.top >= 0 && r.right <= runs.Width() && r.bottom <= runs.Height();
}

struct TupletStaffLines {
    int count = 0;
    int y[kMaxStaveLines] = {};
};

TupletStaffLines TupletLinesAt(const StaffEntry& staff, int x)
{
    StaveBreakpoint record;
    record.x = x;
    StaffEntryLinesAtX(record, staff);
    TupletStaffLines lines;
    lines.count = std::clamp(int(record.lineCount), 0, kMaxStaveLines);
    std::copy(record.lineY, record.lineY + lines.count, lines.y);
    return lines;
}

// The ink of a column through all the staff's lines (what the barline pass
// left in the entry) and one line's share of it, at least a pixel.
int TupletLineWeight(const StaffEntry& staff)
{
    return std::max(1, int(staff.lineThickness));
}

int TupletLineTolerance(const StaffEntry& staff)
{
    const int lines = staff.breakpointCount > 0 ? staff.breakpoints[0].lineCount : 5;
    return std::max(1, TupletLineWeight(staff) / std::max(1, lines));
}

bool TupletNearLine(const TupletStaffLines& lines, int y, int tolerance)
{
    for (int j = 0; j < lines.count; ++j)
        if (std::abs(lines.y[j] - y) <= tolerance)
            return true;
    return false;
}

// One row's run offered to a digit box growing inside [from, to): a stave
// line's long run is passed over, a run reaching into the columns widens
// the box up to the limit, a run beside them refuses the row.
struct DigitBoxGrowth {
    int from = 0;
    int to = 0;
    int limit = 0;
    int tolerance = 0;
    const TupletStaffLines* lines = nullptr;
    int left = -1;
    int right = -1;

    bool Offer(int a, int b, int y)
    {
        if (b - a > limit && TupletNearLine(*lines, y, tolerance))
            return true;
        const bool startIn = a >= from && a < to;
        const bool endIn = b - a <= limit && b - 1 >= from && b - 1 < to;
        if (!startIn && !endIn)
            return false;
        if (left < 0) {
            left = a;
            right = b;
            return true;
        }
        if (a < left && right - a <= limit)
            left = a;
        if (b > right && b - left <= limit)
            right = b;
        return true;
    }
};

} // namespace

// ---- CTuplet ------------------------------------------------------------------

void CTuplet::SetLeftHook(const IntRect& r)
{
    leftHook = r;
    if (box.IsEmpty()) {
        box = r;
        return;
    }
    box.top = std::min(box.top, r.top);
    box.bottom = std::max(box.bottom, r.bottom);
    box.left = r.left;
}

void CTuplet::SetRightHook(const IntRect& r)
{
    rightHook = r;
    if (box.IsEmpty()) {
        box = r;
        return;
    }
    box.top = std::min(box.top, r.top);
    box.bottom = std::max(box.bottom, r.bottom);
    box.right = r.right;
}

bool CTuplet::BoxIntersects(const IntRect& r) const
{
    return !box.IsEmpty() && TupletTouches(box, r);
}

bool CTuplet::BoxCovers(const IntRect& r) const
{
    return HasBothHooks() && r.left >= box.left - 10 && r.right <= box.right + 10 && r.top >= box.top - 10 &&
           r.bottom <= box.bottom + 10;
}

bool CTuplet::NumberCovers(const IntRect& r) const
{
    const int64_t area = TupletArea(r);
    if (area <= 0 || TupletArea(numberBox) <= 0)
        return false;
    return TupletOverlap(numberBox, r) * 1000 / area > 649;
}

// ---- Reading the number -------------------------------------------------------

TupletNumberReader::TupletNumberReader(const CRunImage& runs, const CTextOcr* pPageText, DigitOcr ocr,
                                       const std::vector<IntRect>* pTimeSignatures)
    : m_runs(runs), m_pPageText(pPageText), m_ocr(std::move(ocr)), m_pTimeSignatures(pTimeSignatures)
{
}

int TupletNumberReader::ReadNumber(const IntRect& search, const StaffEntry& staff, IntRect* pFound)
{
    if (!m_runs.IsBuilt())
        return -1;
    std::vector<IntRect> tried;
    const int n = ReadDigit(search, staff, false, pFound, &tried);
    return n >= 2 && n <= 10 ? n : -1;
}

int TupletNumberReader::ReadNumberAcrossLine(const IntRect& search, const StaffEntry& staff, int nExpected,
                                             IntRect* pFound)
{
    m_bAcrossLine = true;
    m_nExpected = nExpected;
    const int n = ReadNumber(search, staff, pFound);
    m_bAcrossLine = false;
    m_nExpected = -1;
    return n;
}

int TupletNumberReader::ReadNumberOfNotes(const IntRect& search, const StaffEntry& staff, int nExpected,
                                          IntRect* pFound)
{
    m_nExpected = nExpected;
    const int n = ReadNumber(search, staff, pFound);
    m_nExpected = -1;
    return n;
}

int TupletNumberReader::ReadNumberInGap(const IntRect& gap, const StaffEntry& staff, IntRect* pFound) const
{
    if (!m_runs.IsBuilt() || gap.IsEmpty())
        return -1;
    const int left = std::max(0, gap.left), right = std::min(gap.right, m_runs.Width());
    // 1 where row y holds ink within the columns only, 0 where it holds
    // none there, -1 where a run crosses their edge; ink widens box.
    auto row = [&](int y, IntRect* pBox) {
        if (y < 0 || y >= m_runs.Height())
            return -1;
        int found = 0;
        for (int x = left; x < right;) {
            int16_t start = int16_t(x);
            int16_t end = 0;
            const bool black = m_runs.FindRunInRow(start, end, y) == 0;
            if (black) {
                if (start < left || end > right)
                    return -1;
                pBox->left = found != 0 ? std::min(pBox->left, int(start)) : start;
                pBox->right = found != 0 ? std::max(pBox->right, int(end)) : end;
                found = 1;
            }
            x = std::max(x + 1, int(end));
        }
        return found;
    };
    IntRect box;
    bool inked = false;
    for (int y = gap.top; y < gap.bottom; ++y) {
        IntRect r;
        const int state = row(y, &r);
        if (state < 0)
            return -1;
        if (state == 0)
            continue;
        box = inked ? TupletUnion(box, IntRect{r.left, y, r.right, y + 1}) : IntRect{r.left, y, r.right, y + 1};
        inked = true;
    }
    if (!inked)
        return -1;
    const int s = std::max(1, int(staff.lineSpacing));
    const int tallest = 2 * s;
    for (const int dy : {-1, 1}) {
        int white = 0;
        for (int y = dy < 0 ? box.top - 1 : box.bottom; box.Height() < tallest; y += dy) {
            IntRect r;
            const int state = row(y, &r);
            if (state < 0 || (state == 0 && ++white > 2))
                break;
            if (state == 0)
                continue;
            white = 0;
            box = TupletUnion(box, IntRect{r.left, y, r.right, y + 1});
        }
    }
    IntRect r = box;
    const int digit = OcrDigitIn(r, staff);
    if (digit < 2 || digit > 9)
        return -1;
    *pFound = r;
    return digit;
}

int TupletNumberReader::PageSymbolDigit(const IntRect& r, const StaffEntry& staff, IntRect* pFound) const
{
    if (m_pPageText == nullptr)
        return -1;
    const int space = std::max(1, int(staff.lineSpacing));
    auto boxOf = [](const OcrSymbol& symbol) {
        return IntRect{symbol.Rect.left, symbol.Rect.top, symbol.Rect.right, symbol.Rect.bottom};
    };
    for (const OcrSymbolList& line : m_pPageText->Lines())
        for (auto it = line.begin(); it != line.end(); ++it) {
            const CString& text = it->Recognized;
            const IntRect box = boxOf(*it);
            if (text.IsEmpty() || text.GetString()[0] < '0' || text.GetString()[0] > '9' ||
                !DigitSized(box, space, text.GetLength()) || TupletOverlap(box, r) == 0 || CrossesLine(box, staff))
                continue;
            // A digit of a word (a chord's 7, a lyric's o) stands within a
            // space of a letter.
            auto isLetterNear = [&](const OcrSymbol& other) {
                const IntRect o = boxOf(other);
                const CString& t = other.Recognized;
                const bool digit = !t.IsEmpty() && t.GetString()[0] >= '0' && t.GetString()[0] <= '9';
                return !digit && !o.IsEmpty() && std::max(o.left, box.left) - std::min(o.right, box.right) < space;
            };
            if ((it != line.begin() && isLetterNear(*std::prev(it))) ||
                (std::next(it) != line.end() && isLetterNear(*std::next(it))))
                continue;
            *pFound = box;
            return text.GetString()[0] - '0';
        }
    return -1;
}

bool TupletNumberReader::LetterOver(const IntRect& r) const
{
    if (m_pPageText == nullptr)
        return false;
    const int64_t area = TupletArea(r);
    for (const OcrSymbolList& line : m_pPageText->Lines())
        for (const OcrSymbol& symbol : line) {
            const CString& text = symbol.Recognized;
            const unsigned char c = text.IsEmpty() ? 0 : static_cast<unsigned char>(text.GetString()[0]);
            if (!std::isalpha(c))
                continue;
            // A bracket with its number read as a word ("L---3", "r----6":
            // a hook, the line as dashes, the digit) holds no letter.
            if (TupletBracketWord(text))
                continue;
            const IntRect box{symbol.Rect.left, symbol.Rect.top, symbol.Rect.right, symbol.Rect.bottom};
            if (area > 0 && 2 * TupletOverlap(box, r) > area)
                return true;
        }
    return false;
}

bool TupletNumberReader::CrossesLine(const IntRect& r, const StaffEntry& staff)
{
    const TupletStaffLines lines = TupletLinesAt(staff, (r.left + r.right) / 2);
    const int t = TupletLineTolerance(staff);
    for (int j = 0; j < lines.count; ++j)
        if (lines.y[j] > r.top + t && lines.y[j] < r.bottom - t)
            return true;
    return false;
}

bool TupletNumberReader::DigitSized(const IntRect& r, int nSpace, int nCharacters)
{
    return !r.IsEmpty() && r.Height() <= 2 * nSpace && r.Height() >= nSpace + nSpace / 4 &&
           r.Width() >= nSpace / 3 && 2 * r.Width() <= 3 * nSpace * std::max(1, nCharacters);
}

namespace {

// The rows of a digit box between the stave lines along its top and its
// bottom: cut out with the digit, such a line is one more stroke of it (a
// 3 hung between two lines, its arms' ends in both, reads as a 5). A line
// through the digit's middle stays: the box would lose half of it.
IntRect InsideEdgeLines(const CRunImage& runs, const IntRect& r, const StaffEntry& staff)
{
    const TupletStaffLines lines = TupletLinesAt(staff, (r.left + r.right) / 2);
    const int tolerance = TupletLineTolerance(staff) + 1;
    const int reach = r.Height() / 4;
    // A line's row is black across the box: wholly, or over two thirds at
    // a scan's ragged edge of the line.
    const auto lineRow = [&](int y) {
        return TupletNearLine(lines, y, tolerance) && 3 * runs.CountBlackInRow(y, r.left, r.right) >= 2 * r.Width();
    };
    IntRect inside = r;
    for (int y = r.top; y < r.top + reach; ++y)
        if (lineRow(y))
            inside.top = y + 1;
    for (int y = r.bottom - 1; y >= r.bottom - reach; --y)
        if (lineRow(y))
            inside.bottom = y;
    return 2 * inside.Height() > r.Height() ? inside : r;
}

} // namespace

int TupletNumberReader::OcrDigitIn(IntRect& r, const StaffEntry& staff) const
{
    const int nSpace = std::max(1, int(staff.lineSpacing));
    // A tuplet's digit stands about one and a third spaces tall and a space
    // wide in the engraving fonts (one and a quarter to two spaces tall, a
    // third of a space to one and a half wide here): the digit classifier
    // finds a digit in nearly any ink, and a notehead with its stem, an
    // accidental or a piece of a slur of other sizes is none.
    // A digit with a stave line through it is a sharp, a note or a clef's.
    if (!DigitSized(r, nSpace, 1) || (!m_bAcrossLine && CrossesLine(r, staff)) || !TupletInsidePage(m_runs, r) ||
        !m_ocr)
        return -1;
    const int digit = m_ocr(r);
    if (m_nExpected < 0 || digit == m_nExpected)
        return digit;
    // Only the number expected is taken from between the lines: cut
    // there, other digits lose strokes (a 3 without its lower arm reads as
    // a 9). A digit off the staff touching its outer line on a scan is cut
    // from that line alike (a 3 with the line along its top reads as a 5).
    const IntRect inside = InsideEdgeLines(m_runs, r, staff);
    return !(inside == r) && m_ocr(inside) == m_nExpected ? m_nExpected : digit;
}

bool TupletNumberReader::RunNear(int x, int y, int from, int to, int* pStart, int* pEnd) const
{
    if (y < 0 || y >= m_runs.Height() || x < 0 || x >= m_runs.Width())
        return false;
    int16_t start = int16_t(x);
    int16_t end = 0;
    if (m_runs.FindRunInRow(start, end, y) == 0) {
        *pStart = start;
        *pEnd = end;
        return true;
    }
    // White at x: the black run on the nearer side of the gap.
    const int gapStart = start;
    const int gapEnd = end;
    const bool leftNearer = x - gapStart < gapEnd - x;
    if (leftNearer && gapStart > 0 && gapStart > from) {
        int16_t s = int16_t(gapStart - 1);
        int16_t e = 0;
        if (m_runs.FindRunInRow(s, e, y) == 0) {
            *pStart = s;
            *pEnd = e;
            return true;
        }
    }
    if (!leftNearer && gapEnd < m_runs.Width() && gapEnd < to) {
        int16_t s = int16_t(gapEnd);
        int16_t e = 0;
        if (m_runs.FindRunInRow(s, e, y) == 0) {
            *pStart = s;
            *pEnd = e;
            return true;
        }
    }
    return false;
}

IntRect TupletNumberReader::GrowDigitBox(const IntRect& search, const StaffEntry& staff, int nLimit) const
{
    if (search.IsEmpty())
        return {};
    const int c = (search.left + search.right) / 2;
    const int m = (search.top + search.bottom) / 2;
    const TupletStaffLines lines = TupletLinesAt(staff, c);
    auto grower = [&] {
        DigitBoxGrowth g;
        g.from = search.left;
        g.to = search.right;
        g.limit = nLimit;
        g.tolerance = TupletLineTolerance(staff);
        g.lines = &lines;
        return g;
    };
    auto offer = [&](DigitBoxGrowth& g, int y) {
        int a = 0;
        int b = 0;
        return RunNear(c, y, search.left, search.right, &a, &b) && g.Offer(a, b, y);
    };
    // A scan can part a digit's stroke from the rest by one white row (a
    // 5's flag from its bowl): the growth steps over one such row to a run
    // within the columns grown so far. A beam, a bracket's line or a stave
    // line beyond the row runs on past them.
    auto offerPastGap = [&](DigitBoxGrowth& g, int y) {
        int a = 0;
        int b = 0;
        return g.left >= 0 && RunNear(c, y, search.left, search.right, &a, &b) && a >= g.left && b <= g.right &&
               g.Offer(a, b, y);
    };
    DigitBoxGrowth lowGrowth = grower();
    IntRect low{0, m, 0, search.bottom};
    for (int y = m; y < search.bottom; ++y) {
        if (offer(lowGrowth, y))
            continue;
        if (y == low.top) {
            low.top = y + 1;
            continue;
        }
        if (y + 1 < search.bottom && offerPastGap(lowGrowth, y + 1)) {
            ++y;
            continue;
        }
        low.bottom = y;
        break;
    }
    DigitBoxGrowth highGrowth = grower();
    IntRect high{0, search.top, 0, m};
    for (int y = m - 1; y >= search.top; --y) {
        if (offer(highGrowth, y))
            continue;
        if (y == high.bottom - 1) {
            high.bottom = y;
            continue;
        }
        if (y - 1 >= search.top && offerPastGap(highGrowth, y - 1)) {
            --y;
            continue;
        }
        high.top = y + 1;
        break;
    }
    const bool hasLow = lowGrowth.left >= 0 && low.bottom > low.top;
    const bool hasHigh = highGrowth.left >= 0 && high.bottom > high.top;
    low.left = lowGrowth.left, low.right = lowGrowth.right;
    high.left = highGrowth.left, high.right = highGrowth.right;
    if (hasLow && hasHigh && high.bottom == low.top)
        return {std::min(low.left, high.left), high.top, std::max(low.right, high.right), low.bottom};
    if (hasHigh && (!hasLow || high.Height() >= low.Height()))
        return high;
    return hasLow ? low : IntRect{};
}

bool TupletNumberReader::MoveDigitBoxOffStaff(IntRect& r, const StaffEntry& staff) const
{
    const TupletStaffLines lines = TupletLinesAt(staff, (r.left + r.right) / 2);
    if (lines.count == 0)
        return false;
    const int h = r.Height();
    auto rowBlackAcross = [&](int y) {
        int a = 0;
        int b = 0;
        return y >= 0 && y < m_runs.Height() && RunNear((r.left + r.right) / 2, y, r.left, r.right, &a, &b) &&
               a <= r.left && b >= r.right;
    };
    if (lines.y[0] > r.top && lines.y[0] < r.bottom) {
        r.bottom = lines.y[0];
        r.top = r.bottom - h;
        while (r.top > 0 && rowBlackAcross(r.bottom - 1))
            --r.top, --r.bottom;
        r.top = std::max(0, r.top);
        return true;
    }
    if (lines.count >= 5 && lines.y[4] > r.top && lines.y[4] < r.bottom) {
        r.top = lines.y[4];
        r.bottom = r.top + h;
        while (r.bottom < m_runs.Height() && rowBlackAcross(r.top))
            ++r.top, ++r.bottom;
        r.bottom = std::min(r.bottom, m_runs.Height() - 1);
        return true;
    }
    return false;
}

int TupletNumberReader::ReadDigit(const IntRect& search, const StaffEntry& staff, bool bOneDigit, IntRect* pFound,
                                  std::vector<IntRect>* pTried)
{
    // The digits of a located time signature are its own.
    if (m_pTimeSignatures != nullptr) {
        const int64_t area = TupletArea(search);
        for (const IntRect& time : *m_pTimeSignatures)
            if (area > 0 && TupletOverlap(time, search) * 1000 / area >= 500)
                return -1;
    }
    const int s = std::max(1, int(staff.lineSpacing));
    IntRect found = search;
    int digit = PageSymbolDigit(found, staff, &found);
    if (digit < 0) {
        const int limit = int(1.7 * s);
        const IntRect a = GrowDigitBox(search, staff, limit);
        // The box continued beyond the search box where its ink goes on.
        IntRect b = a;
        if (!a.IsEmpty()) {
            const TupletStaffLines lines = TupletLinesAt(staff, (search.left + search.right) / 2);
            DigitBoxGrowth g;
            g.from = search.left, g.to = search.right, g.limit = limit, g.tolerance = TupletLineTolerance(staff);
            g.lines = &lines, g.left = a.left, g.right = a.right;
            const int c = (search.left + search.right) / 2;
            int x0 = 0;
            int x1 = 0;
            if (a.top == search.top)
                while (b.top > 0 && RunNear(c, b.top - 1, search.left, search.right, &x0, &x1) &&
                       g.Offer(x0, x1, b.top - 1) && b.Height() < 3 * s)
                    --b.top;
            if (a.bottom == search.bottom)
                while (b.bottom < m_runs.Height() && RunNear(c, b.bottom, search.left, search.right, &x0, &x1) &&
                       g.Offer(x0, x1, b.bottom) && b.Height() < 3 * s)
                    ++b.bottom;
            b.left = g.left, b.right = g.right;
        }
        // Grown from the middle column, the box misses the ends of rows
        // with two strokes (a 3's arms): the box widened over the columns
        // beside it that hold ink of its rows, stave lines left out.
        auto widened = [&](IntRect r) {
            if (r.IsEmpty())
                return r;
            const TupletStaffLines lines = TupletLinesAt(staff, (r.left + r.right) / 2);
            const int tolerance = TupletLineTolerance(staff);
            auto inkAt = [&](int x) {
                if (x < 0 || x >= m_runs.Width())
                    return false;
                for (int y = r.top; y < r.bottom; ++y) {
                    int16_t start = int16_t(x);
                    int16_t end = 0;
                    if (!TupletNearLine(lines, y, tolerance) && m_runs.FindRunInRow(start, end, y) == 0)
                        return true;
                }
                return false;
            };
            while (r.Width() < limit && inkAt(r.left - 1))
                --r.left;
            while (r.Width() < limit && inkAt(r.right))
                ++r.right;
            return r;
        };
        // A slur or tie starting at the digit's edge widens the box along it
        // past a digit's width: the columns at either side whose ink lies
        // only in the box's upper half, or only in its lower half, are that
        // curve's where the curve runs on a space beyond the box (a digit's
        // outer columns hold both its arms' ends, or ink down its side; a
        // letter's hook ends within a few columns), and the box cut to the
        // rest widens again on the digit's other side. It must still hold
        // the search's middle column: cut from ink beside the search, it is
        // a piece of some other sign.
        auto inkBand = [&](int x, int top, int bottom, const TupletStaffLines& lines, int tolerance) {
            for (int y = std::max(0, top); y < std::min(bottom, m_runs.Height()); ++y) {
                int16_t start = int16_t(x);
                int16_t end = 0;
                if (x >= 0 && x < m_runs.Width() && !TupletNearLine(lines, y, tolerance) &&
                    m_runs.FindRunInRow(start, end, y) == 0)
                    return y;
            }
            return -1;
        };
        auto trimmed = [&](IntRect r) {
            const int c = (search.left + search.right) / 2;
            if (r.IsEmpty() || 2 * r.Width() <= 3 * s || r.left > c || r.right <= c)
                return IntRect{};
            const TupletStaffLines lines = TupletLinesAt(staff, (r.left + r.right) / 2);
            const int tolerance = TupletLineTolerance(staff);
            const int middle = (r.top + r.bottom) / 2;
            auto curveOnly = [&](int x) {
                return (inkBand(x, r.top, middle, lines, tolerance) >= 0) !=
                       (inkBand(x, middle, r.bottom, lines, tolerance) >= 0);
            };
            // The curve followed a space on from column x away from the box.
            auto runsOn = [&](int x, int dx) {
                int y = inkBand(x, r.top, r.bottom, lines, tolerance);
                for (int k = 1; k <= s && y >= 0; ++k)
                    y = inkBand(x + k * dx, y - 2, y + 3, lines, tolerance);
                return y >= 0;
            };
            const IntRect whole = r;
            if (curveOnly(r.right - 1) && runsOn(r.right - 1, +1))
                while (r.Width() > s / 3 && curveOnly(r.right - 1))
                    --r.right;
            else if (curveOnly(r.left) && runsOn(r.left, -1))
                while (r.Width() > s / 3 && curveOnly(r.left))
                    ++r.left;
            if (r == whole)
                return IntRect{};
            const IntRect cut = r;
            r = widened(r);
            if (cut.right < whole.right)
                r.right = cut.right;
            else
                r.left = cut.left;
            return r.left <= c && r.right > c ? r : IntRect{};
        };
        for (IntRect candidate : {a, b, widened(a), widened(b), trimmed(widened(a)), trimmed(widened(b))}) {
            if (candidate.IsEmpty() || std::find(pTried->begin(), pTried->end(), candidate) != pTried->end() ||
                LetterOver(candidate))
                continue;
            pTried->push_back(candidate);
            digit = OcrDigitIn(candidate, staff);
            if (digit < 0)
                continue;
            found = candidate;
            // An 8 or a 9 read in the box as grown, not the count of the
            // notes, is read again in the box widened over the ends of its
            // rows, and the wider reading stands: the classifier reads a 3
            // short of its arms' ends as a 9, and the group took that
            // ratio. Other digits keep their first reading (widened by a
            // column, a 5 can read as a 3).
            const IntRect wider = widened(candidate);
            if (digit >= 8 && digit != m_nExpected && !(wider == candidate) &&
                std::find(pTried->begin(), pTried->end(), wider) == pTried->end() && !LetterOver(wider)) {
                pTried->push_back(wider);
                IntRect box = wider;
                const int again = OcrDigitIn(box, staff);
                if (again >= 0) {
                    digit = again;
                    found = wider;
                }
            }
            break;
        }
        // A scan can part a stroke of the digit from the rest by a white
        // column (a 3's lower arm) and leave a dash of a bracket's line a
        // few columns beside it, where the growth from the search's middle
        // ran on: the box over the ink about the grown box's middle column,
        // across single white columns, to two white ones on each side. So
        // cut, the digit counts only where it is the count of the notes:
        // the classifier finds a digit in nearly any ink.
        auto spliced = [&](const IntRect& r) {
            if (r.IsEmpty())
                return IntRect{};
            const TupletStaffLines lines = TupletLinesAt(staff, (r.left + r.right) / 2);
            const int tolerance = TupletLineTolerance(staff);
            auto ink = [&](int x) { return inkBand(x, r.top, r.bottom, lines, tolerance) >= 0; };
            const int c = (r.left + r.right) / 2;
            if (!ink(c))
                return IntRect{};
            IntRect cut{c, r.top, c + 1, r.bottom};
            while (cut.Width() < limit && (ink(cut.left - 1) || (cut.Width() + 1 < limit && ink(cut.left - 2))))
                cut.left -= ink(cut.left - 1) ? 1 : 2;
            while (cut.Width() < limit && (ink(cut.right) || (cut.Width() + 1 < limit && ink(cut.right + 1))))
                cut.right += ink(cut.right) ? 1 : 2;
            return cut;
        };
        if (digit < 0 && m_nExpected >= 0) {
            IntRect joined = spliced(a);
            if (!joined.IsEmpty() && std::find(pTried->begin(), pTried->end(), joined) == pTried->end() &&
                !LetterOver(joined)) {
                pTried->push_back(joined);
                if (OcrDigitIn(joined, staff) == m_nExpected) {
                    digit = m_nExpected;
                    found = joined;
                }
            }
        }
    }
    if (digit < 0) {
        if (bOneDigit)
            return -1;
        IntRect moved = search;
        if (MoveDigitBoxOffStaff(moved, staff) && !(moved == search) &&
            std::find(pTried->begin(), pTried->end(), moved) == pTried->end()) {
            pTried->push_back(moved);
            return ReadDigit(moved, staff, false, pFound, pTried);
        }
        return -1;
    }
    *pFound = found;
    if (bOneDigit)
        return digit;
    return ReadSecondDigit(staff, *pFound, digit, pTried);
}

int TupletNumberReader::ReadSecondDigit(const StaffEntry& staff, IntRect& r, int nValue,
                                        std::vector<IntRect>* pTried)
{
    const int w = r.Width();
    if (w <= 0)
        return nValue;
    // A 1 before it makes the tens ("10" only so); a zero is never the
    // neighbour.
    const IntRect left{r.left - w / 4 - w, r.top, r.left - w / 4, r.bottom};
    if (left.left >= 0) {
        IntRect found;
        const int d = ReadDigit(left, staff, true, &found, pTried);
        if (d >= 1) {
            r = TupletUnion(r, found);
            return 10 * d + nValue;
        }
    }
    const IntRect right{r.right + w / 4, r.top, r.right + w / 4 + w, r.bottom};
    if (right.right <= m_runs.Width()) {
        IntRect found;
        const int d = ReadDigit(right, staff, true, &found, pTried);
        if (d >= 1) {
            r = TupletUnion(r, found);
            return 10 * nValue + d;
        }
    }
    return nValue;
}

// ---- The page's tuplets -------------------------------------------------------

IntRect TupletNumberWindow(const CTuplet& t, int a)
{
    const int edge = t.side > 0 ? t.box.bottom : t.box.top;
    IntRect w{0, edge - t.box.Height(), 0, edge + t.box.Height()};
    const bool hasLeft = !t.leftHook.IsEmpty();
    const bool hasRight = !t.rightHook.IsEmpty();
    if (hasLeft && hasRight) {
        w.left = t.leftHook.right + 1;
        w.right = t.rightHook.left;
    } else if (hasRight && a > 0) {
        w.left = t.rightHook.left - a;
        w.right = t.rightHook.left;
    } else if (hasLeft && a > 0) {
        w.left = t.leftHook.right + 1;
        w.right = t.leftHook.right + 1 + a;
    } else {
        return {};
    }
    return w.IsEmpty() ? IntRect{} : w;
}

void CTupletList::AddTuplet(const CTuplet& candidate, int nBeam, int nHeadWidth, const NumberBetween& readBetween)
{
    // A number between two staves is read over the beams of both, and a
    // bracket's hooks point to the notes it groups: a number read over a
    // beam of another staff (or voice) than the bracket's beside it is
    // not that beam's. Kept, it gave that staff's chords the group's ratio,
    // left the bracket's own notes at their printed lengths and hid the
    // bracket. A bracket's half runs on for three digits' widths at least;
    // the shorter hooked strokes beside a number on scans are noise.
    const bool hooked = !candidate.leftHook.IsEmpty() || !candidate.rightHook.IsEmpty();
    if (hooked && candidate.origin != kTupletFromArc)
        std::erase_if(m_tuplets, [&](const CTuplet& recorded) {
            const IntRect& number = recorded.numberBox;
            return recorded.origin == kTupletOverBeam && !number.IsEmpty() &&
                   (candidate.staff != recorded.staff || candidate.side != recorded.side) &&
                   candidate.box.Width() >= 3 * number.Width() &&
                   candidate.box.top <= number.bottom && candidate.box.bottom >= number.top &&
                   std::max(candidate.box.left, number.left) - std::min(candidate.box.right, number.right) <=
                       2 * number.Width();
        });
    for (CTuplet& recorded : m_tuplets) {
        if (recorded.BoxIntersects(candidate.box))
            return;
        // Two halves of one bracket: level with each other, on one side of
        // the notes and a few noteheads apart at most.
        const int gap =
            std::max(recorded.box.left, candidate.box.left) - std::min(recorded.box.right, candidate.box.right);
        const bool leftOfIt = (candidate.box.left + candidate.box.right) < (recorded.box.left + recorded.box.right);
        const CTuplet& a = leftOfIt ? candidate : recorded;
        const CTuplet& b = leftOfIt ? recorded : candidate;
        // The rows where the two lines meet the gap: a slanted bracket's
        // halves are level only along its slope.
        const bool rows = a.lineRightRow >= 0 && b.lineLeftRow >= 0;
        int nearA = (a.box.top + a.box.bottom) / 2;
        int nearB = (b.box.top + b.box.bottom) / 2;
        int slack = 0;
        if (rows) {
            nearA = a.lineRightRow;
            nearB = b.lineLeftRow;
            const int slopeA = 1000 * (a.lineRightRow - a.lineLeftRow) / std::max(1, a.box.Width());
            const int slopeB = 1000 * (b.lineRightRow - b.lineLeftRow) / std::max(1, b.box.Width());
            // Both halves of one line slope alike.
            if (std::abs(slopeA - slopeB) > 150)
                continue;
            slack = std::abs(slopeA + slopeB) * std::max(0, gap) / 2000;
        }
        if (recorded.side != candidate.side || std::abs(nearA - nearB) >= 2 * nBeam + slack || gap >= 3 * nHeadWidth)
            continue;
        CTuplet joined = recorded;
        if (recorded.leftHook.IsEmpty() && candidate.rightHook.IsEmpty() && leftOfIt)
            joined.SetLeftHook(candidate.leftHook);
        else if (recorded.rightHook.IsEmpty() && candidate.leftHook.IsEmpty() && !leftOfIt)
            joined.SetRightHook(candidate.rightHook);
        else
            continue;
        IntRect numberBox;
        IntRect window = TupletNumberWindow(joined, 0);
        if (rows && !window.IsEmpty() && a.lineLeftRow != a.lineRightRow) {
            // Around the rows where the slanted line meets the number.
            const int reach = std::max(a.hookLength, b.hookLength) + 1;
            window.top = (nearA + nearB) / 2 - reach;
            window.bottom = (nearA + nearB) / 2 + reach;
        }
        int n = readBetween ? readBetween(window, &numberBox) : -1;
        // The number stands in the gap between the halves: read there
        // alone, a digit a scan broke is not grown into the arms beside it.
        if (n < 0 && readBetween && gap > 0 && !window.IsEmpty()) {
            IntRect between = window;
            between.left = std::max(window.left, a.box.right);
            between.right = std::min(window.right, b.box.left);
            if (between.left < between.right)
                n = readBetween(between, &numberBox);
        }
        if (n < 0)
            continue;
        joined.SetNumber(n >= 2 ? n : 3);
        joined.numberBox = numberBox;
        joined.origin = kTupletFromBracket;
        recorded = joined;
        return;
    }
    m_tuplets.push_back(candidate);
}

bool CTupletList::IsDuplicate(int i) const
{
    const CTuplet& t = At(i);
    for (int j = 0; j < Count(); ++j) {
        if (j == i)
            continue;
        const CTuplet& o = At(j);
        // Which finds a tuplet's own origin yields to.
        bool compared = false;
        switch (t.origin) {
        case kTupletOverBeam:
            compared = o.origin == kTupletFromBracket || o.origin == kTupletOverBeam || o.origin == kTupletHalf;
            break;
        case kTupletFromBracket:
            compared = o.origin == kTupletFromBracket;
            break;
        default:
            compared = true;
            break;
        }
        const bool numbers = !t.numberBox.IsEmpty() && !o.numberBox.IsEmpty();
        // One number read over the beams of two staves (or two voices)
        // groups the notes of the beam it stands nearer.
        if (compared && numbers && t.origin == kTupletOverBeam && o.origin == kTupletOverBeam &&
            (o.staff != t.staff || o.side != t.side)) {
            const bool nearer = o.beamGap < t.beamGap || (o.beamGap == t.beamGap && j < i);
            if (nearer && TupletTouches(t.numberBox, o.numberBox))
                return true;
            continue;
        }
        if (!compared || (o.origin == t.origin && j > i))
            continue;
        if (o.staff != t.staff || o.side != t.side)
            continue;
        if (numbers ? TupletTouches(t.numberBox, o.numberBox) : TupletTouches(t.box, o.box))
            return true;
    }
    return false;
}

bool CTupletList::IsEmittable(int i) const
{
    if (i < 0 || i >= Count())
        return false;
    const CTuplet& t = At(i);
    return t.HasBothHooks() && t.origin != kTupletHalf && !IsDuplicate(i);
}

const CTuplet* CTupletList::FindTupletAt(const IntRect& r) const
{
    for (int i = 0; i < Count(); ++i)
        if (IsEmittable(i) && At(i).NumberCovers(r))
            return &At(i);
    return nullptr;
}

int CTupletList::EmitAll(CScoreBuilder& builder, int nCursor, const StaffTable& table) const
{
    // The tuplets go in as the palette's Insert mode inserts them, in the
    // job's own mode word: the others' modes are cleared for the while and
    // restored after.
    const DWORD saved = builder.GetModeWord() & kEmitClearedModes;
    builder.SetModeFlags(saved, kEmitInsertMode);
    int emitted = 0;
    struct Emitted {
        CTupletChunkData* pTuplet;
        int staff, side, left, right;
    };
    std::vector<Emitted> made;
    for (const int origin : {kTupletFromBracket, kTupletOverBeam, kTupletFromArc})
        for (int i = 0; i < Count(); ++i) {
            const CTuplet& t = At(i);
            if (t.origin != origin || !IsEmittable(i) || t.staff < 0 || t.staff >= table.staffCount ||
                !builder.SelectStave(nCursor, t.staff))
                continue;
            IntRect r = t.box;
            if (r.top > r.bottom)
                std::swap(r.top, r.bottom);
            // Towards the notes by half the staff's height.
            const int h = table.entries[t.staff].lineSpacing * 2;
            if (t.side > 0)
                r.bottom -= h;
            else
                r.bottom += h;
            // A bracket over stems going up may set its first hook over the
            // first stem, a head's width right of where that chord stands:
            // half a space more than the builder's reach.
            if (t.origin == kTupletFromBracket && t.side < 0)
                r.left -= table.entries[t.staff].lineSpacing / 2;
            if (CTupletChunkData* pTuplet = builder.EmitTuplet(nCursor, r, t.number, t.side)) {
                ++emitted;
                made.push_back({pTuplet, t.staff, t.side, t.box.left, t.box.right});
            }
        }
    // A number over one voice and another under a second voice over the
    // same beats of a staff: each group is its own voice's, the chords
    // whose stems point its way. The voices are split only after the page
    // is built, and until then both groups took every chord there: the
    // chords with stems down go to the second voice at once and each
    // group takes its own voice's chords again. Left in both groups, a
    // chord was bound to two voices, the split could move none of them,
    // and the group under the notes lost every chord.
    for (const Emitted& a : made)
        for (const Emitted& b : made) {
            if (a.staff != b.staff || a.side >= 0 || b.side <= 0 || a.right <= b.left || b.right <= a.left)
                continue;
            for (const Emitted* e : {&a, &b}) {
                const int voice = e->side < 0 ? 0 : 1;
                for (CDurationChunk* pMember : std::vector<CDurationChunk*>(e->pTuplet->GetMembers())) {
                    const auto* pStem = dynamic_cast<const CStemChunk*>(pMember);
                    const int height = pStem != nullptr ? pStem->GetStemHeight() : 0;
                    if (height > 0) {
                        pMember->SetPermanentVoice(0);
                    } else if (height < 0) {
                        pMember->SetPermanentVoice(1);
                        pMember->SetVoiceUndoable(nullptr, 1);
                    }
                }
                e->pTuplet->SetVoice(voice);
                e->pTuplet->RebuildMembers();
            }
        }
    builder.SetModeFlags(kEmitInsertMode, saved);
    return emitted;
}

// ---- Numbers over beams ---------------------------------------------------------

namespace {

struct TupletBeamContext {
    CPageLocator& locator;
    const CLocBeamPage& beam;
    const StaffEntry& staff;
    const StaveParams& params;
    int majorityStaff = 0;
    bool lower = false; // the beam at the stems' bottom ends
};

// Whether a letter stands within a space beside the number's box: a
// column there whose run of ink covers half the box's rows and half a
// space at least, and leaves them by no more than a third of the box's
// height either way (longer, it is some other sign's stroke: a hairpin, a
// slur's end, a stem; the end of the group's own beam covers too few of
// the rows).
bool TupletLetterBeside(const CRunImage& runs, const IntRect& number, int s)
{
    const int h = number.Height();
    const int least = std::max(s / 2, h / 2 - 1);
    const int top = number.top - h / 3, bottom = number.bottom + h / 3;
    auto tallInk = [&](int x) {
        if (x < 0 || x >= runs.Width())
            return false;
        for (int y = std::max(0, number.top); y < std::min(number.bottom, runs.Height());) {
            int16_t from = int16_t(y), to = 0;
            if (runs.FindRunInColumn(x, from, to) != 0) {
                ++y;
                continue;
            }
            if (std::min<int>(to, number.bottom) - std::max<int>(from, number.top) >= least && from >= top &&
                to <= bottom)
                return true;
            y = std::max(y + 1, int(to));
        }
        return false;
    };
    for (int d = 1; d <= s; ++d)
        if (tallInk(number.left - d) || tallInk(number.right - 1 + d))
            return true;
    return false;
}

bool FindTupletAtBeam(const TupletBeamContext& c, TupletNumberReader& reader, CTuplet& t)
{
    const BeamSegment& line = c.beam.line;
    if (line.x1 < line.x0 || line.thickness < 0)
        return false;
    const CRunImage& runs = c.locator.Runs();
    const int s = std::max(1, int(c.staff.lineSpacing));
    const int yc = (line.y0 + line.y1) / 2;
    const IntRect band{line.x0, std::min(line.y0, line.y1), line.x1, std::max(line.y0, line.y1) + line.thickness};
    // The band must cover two stems.
    const int stemWidth = std::max(1, int(c.params.medianStemWidth));
    int stems = 0;
    for (int i = 0; i < c.beam.stemCount; ++i) {
        const IntRect stem = c.beam.StemOf(i).StemRect;
        if (stem.top <= band.bottom && stem.bottom >= band.top && stem.right >= band.left - stemWidth &&
            stem.left <= band.right + stemWidth)
            ++stems;
    }
    if (stems < 2)
        return false;
    const int tLine = TupletLineTolerance(c.staff);
    const int width = band.Width();
    IntRect first{band.left + width / 4, 0, band.left + width / 4 + width / 2, 0};
    first.top = c.lower ? yc + line.thickness + tLine : yc - 2 * s - tLine;
    first.bottom = first.top + 2 * s;
    // Only on the beam's side: engravers print a beamed tuplet's number
    // there, and what stands beyond the heads (slurs, ties, fermatas,
    // fingerings, the next notes' accidentals and ledger lines) the digit
    // classifier reads as any digit. A fermata over a beam is no number
    // either: its bow and dot read as an 8 or a 2.
    IntRect numberBox;
    auto readNumber = [&](const IntRect& box, bool bAcrossLine = false) {
        const int v = bAcrossLine ? reader.ReadNumberAcrossLine(box, c.staff, stems, &numberBox)
                                  : reader.ReadNumberOfNotes(box, c.staff, stems, &numberBox);
        for (int i = 0; v >= 0 && i < c.beam.stemCount; ++i)
            if (InsideFermata(c.beam.StemOf(i), numberBox))
                return -1;
        return v;
    };
    int n = -1;
    if (TupletInsidePage(runs, first))
        n = readNumber(first);
    if (n < 0) {
        // Off the staff, on the beam's side.
        const TupletStaffLines lines = TupletLinesAt(c.staff, (first.left + first.right) / 2);
        IntRect second = first;
        if (lines.count >= 5) {
            if (c.lower && first.top < lines.y[lines.count - 1]) {
                second.top = lines.y[lines.count - 1] + s / 2;
                second.bottom = second.top + 2 * s;
            } else if (!c.lower && first.bottom > lines.y[0]) {
                second.bottom = lines.y[0] - s / 2;
                second.top = second.bottom - 2 * s;
            }
        }
        if (!(second == first) && TupletInsidePage(runs, second))
            n = readNumber(second);
        // A beam inside the staff has its number on a stave line (one
        // engraver prints it so): the line runs through the digit, which
        // otherwise marks a sharp, a note or a clef, so such a number
        // counts only where it is the count of the beam's notes.
        for (const IntRect& box : {first, second})
            if (n < 0 && TupletInsidePage(runs, box) && readNumber(box, true) == stems)
                n = stems;
    }
    // A fermata over one of the beam's chords takes the number's place;
    // the number then stands beyond the fermata, on the same side.
    const int32_t fermataBit = c.lower ? MarkFermataBelow : MarkFermataAbove;
    for (int i = 0; n < 0 && i < c.beam.stemCount; ++i) {
        const CLocStem& group = c.beam.StemOf(i);
        if ((group.MarkFlags & fermataBit) == 0)
            continue;
        const IntRect f = group.MarkRects[MarkIndex(fermataBit)];
        if (f.right <= first.left || f.left >= first.right)
            continue;
        IntRect beyond = first;
        beyond.top = c.lower ? f.bottom + tLine : f.top - 2 * s - tLine;
        beyond.bottom = beyond.top + 2 * s;
        if (TupletInsidePage(runs, beyond))
            n = readNumber(beyond);
    }
    // Printed without a bracket, a tuplet's number counts the notes under
    // its beam (a rest the beam spans adds one). An 8 or a 9 over fewer
    // notes is the ink of another mark, whose loops and wedges the digit
    // classifier reads as those (a marcato under a beam read as an 8); a
    // smaller digit over too few notes may be a scan's broken 3 and stays.
    if (n >= 8 && n > stems + 1)
        return false;
    if (n < 0)
        return false;
    // A lyric's or a dynamic's letter under a beam reads as a digit (a
    // scan's d, the f of mf as a 6), and so does a fermata's dot under its
    // bow (a 7): a number stands apart, and no other ink of its height
    // comes within a space of it.
    if (TupletLetterBeside(runs, numberBox, s))
        return false;
    const int w = std::max(1, int(c.params.plainHeadWidth.mean));
    t = CTuplet{};
    t.numberBox = numberBox;
    // The chords stand at their heads' left edges: the start reaches half a
    // head left of the first head (left of the stem when stems are up), so
    // that the first chord is inside the tuplet and not beside its start.
    const int leftStart = c.lower ? line.x0 - w / 2 : line.x0 - w - w / 2;
    const int rightEnd = c.lower ? line.x1 + w / 2 : line.x1;
    t.SetLeftHook({leftStart, numberBox.top, std::max(leftStart + 1, numberBox.left), numberBox.bottom});
    t.SetRightHook({std::min(numberBox.right - 1, rightEnd - 1), numberBox.top, rightEnd, numberBox.bottom});
    t.side = yc < (numberBox.top + numberBox.bottom) / 2 ? 1 : -1;
    t.staff = c.majorityStaff;
    t.origin = kTupletOverBeam;
    const int xc = (numberBox.left + numberBox.right) / 2;
    const int beamTop = line.y0 + (line.y1 - line.y0) * (xc - line.x0) / std::max(1, line.x1 - line.x0);
    const int beamBottom = beamTop + std::abs(line.thickness);
    t.beamGap = std::max(0, c.lower ? numberBox.top - beamBottom : beamTop - numberBox.bottom);
    t.SetNumber(n);
    return true;
}

} // namespace

void FindTupletsOverBeams(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list)
{
    const StaffTable* pTable = locator.Table();
    if (pTable == nullptr)
        return;
    CLocMgrBeam& beams = locator.Beams();
    for (int b = 0; b < beams.BeamCount(); ++b) {
        const CLocBeamPage& beam = beams.Beam(b);
        if (beam.stemCount < 2)
            continue;
        try {
            const BeamStaffMajority majority = beam.MajorityStaff();
            if (majority.staff < 0 || majority.staff >= std::min(pTable->staffCount, kMaxStaves))
                continue;
            const CLocStave* pStave = locator.GetStave(majority.staff);
            if (pStave == nullptr)
                continue;
            const TupletBeamContext c{locator, beam, pTable->entries[majority.staff], pStave->Params(), majority.staff,
                                majority.direction == 1};
            CTuplet t;
            if (FindTupletAtBeam(c, reader, t) && t.HasBothHooks())
                list.Append(t);
        } catch (const CLocExc&) {
            // The next beam goes on.
        }
    }
}

// ---- Brackets ------------------------------------------------------------------

namespace {

struct TupletHook {
    int column = 0;
    int length = 0;
    bool down = true;
};

// One staff band's search for tuplet brackets: thin lines outside the
// staff with a short hook at one end or at both.
class TupletBracketScan {
public:
    TupletBracketScan(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list, int nStaff)
        : m_runs(locator.Runs()), m_reader(reader), m_list(list), m_table(*locator.Table()), m_staff(nStaff),
          m_entry(m_table.entries[nStaff])
    {
        const StaveParams& params = locator.ObtainStave(nStaff)->Params();
        m_s = std::max(1, int(m_entry.lineSpacing));
        m_lw = TupletLineWeight(m_entry);
        m_w = std::max(m_s, int(params.plainHeadWidth.mean));
        m_b = std::max(2, int(params.beamThickness.mean));
    }

    // The run (start, y)..(end, y) as a bracket or a half of one.
    void Examine(int start, int end, int y);
    // Every slanted thin line of rows [top, bottom) outside the staff as a
    // bracket or a half of one.
    void ScanSlanted(int top, int bottom);
    // The bracket half beside a digit 3, 5 or 6 (side -1 left of it, +1
    // right of it): a thin line that starts one or two digit widths from
    // it, ends in a hook, and lies outside the staff.
    void BesideDigit(const IntRect& digit, int value, int side);

private:
    bool Black(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_runs.Width() || y >= m_runs.Height())
            return false;
        int16_t a = int16_t(x);
        int16_t b = 0;
        return m_runs.FindRunInRow(a, b, y) == 0;
    }
    // The black column run through (x, y): its rows [top, bottom); 0 when white.
    int VerticalRun(int x, int y, int* pTop, int* pBottom) const
    {
        if (!Black(x, y))
            return 0;
        int16_t top = int16_t(y);
        int16_t bottom = 0;
        m_runs.FindRunInColumn(x, top, bottom);
        *pTop = top;
        *pBottom = bottom;
        return bottom - top;
    }
    // Steps along a thin line from column x (row *pRow) by dx while the
    // next column is black at the row or one beside it and no thick stroke.
    int Follow(int x, int* pRow, int dx, std::vector<int>* pPath = nullptr) const;
    // Follow, and on where another stroke runs along the line (a slur
    // leaving a bracket's arm near its end): the ink there is thicker than
    // the line but one of its edges keeps to the line's row, and the line
    // ends where that edge leaves the row, or on the first column whose
    // ink from it is half a space long (its hook).
    int FollowAlongMergedInk(int x, int* pRow, int dx) const;
    // The line from e to f (exclusive), its rows at its ends, examined for
    // hooks and a number; nLength is what the line must reach for a
    // bracket with hooks at both ends.
    void ExamineLine(int e, int f, int leftRow, int rightRow, int y, int nLength);
    // A thin line followed both ways from a run of one row: its columns
    // [e, f) and its row in each.
    struct FollowedLine {
        int e = 0;
        int f = 0;
        std::vector<int> rows;
    };
    // The run (start, y)..(end, y) followed both ways and, when it is a
    // straight slanted line a head long at least, examined.
    FollowedLine ExamineSlanted(int start, int end, int y);
    TupletHook MeasureHook(int a, int b, int r) const;
    // A hook is thicker than the line, so following stops beside it: the
    // ends [e, f) stepped over it on the line's row (or one beside it).
    void StepOverHooks(int* pE, int* pF, int leftRow, int rightRow) const;
    // The line [e, f) hooked at its left (bLeft) or right end to the list
    // as half a bracket, with the number and origin of half; it is joined
    // to its other half where a number is read between them.
    void AddHalf(int e, int f, int leftRow, int rightRow, const TupletHook& hook, bool bLeft, CTuplet half);
    // The staff whose notes a bracket from top to bottom at column x
    // groups: one beyond this staff's outer line on the far side from its
    // hooks is the neighbouring staff's (a bracket between the staves of a
    // system, over the lower notes of the upper staff).
    int OwnerStaff(int side, int top, int bottom, int x) const
    {
        if (side > 0 && top < TopAt(x) && m_staff > 0)
            return m_staff - 1;
        if (side < 0 && bottom > BottomAt(x) && m_staff + 1 < m_table.staffCount)
            return m_staff + 1;
        return m_staff;
    }
    int TopAt(int x) const { return TupletLinesAt(m_entry, x).y[0]; }
    int BottomAt(int x) const
    {
        const TupletStaffLines lines = TupletLinesAt(m_entry, x);
        return lines.y[std::max(0, lines.count - 1)];
    }

    const CRunImage& m_runs;
    TupletNumberReader& m_reader;
    CTupletList& m_list;
    const StaffTable& m_table;
    int m_staff;
    const StaffEntry& m_entry;
    int m_s = 1;
    int m_lw = 1;
    int m_w = 1;
    int m_b = 2;
};

int TupletBracketScan::Follow(int x, int* pRow, int dx, std::vector<int>* pPath) const
{
    const int thick = 2 * m_lw / 5 + 2;
    // The row beside *pRow where column c holds ink along the line of a
    // length in [1, limit); -1 where none does.
    auto inkOnLine = [&](int c, int limit) {
        for (const int row : {*pRow, *pRow - 1, *pRow + 1}) {
            int top = 0;
            int bottom = 0;
            const int length = VerticalRun(c, row, &top, &bottom);
            if (length > 0 && length < limit)
                return row;
        }
        return -1;
    };
    // A scan's speck on the line thickens it over a few columns: the line
    // goes on past it where thin ink on its row comes back that soon and
    // the ink over the speck stays far shorter than a hook or a stem.
    // Stopped there, a bracket's arm ended short of its number and was
    // never joined to its other half.
    const int speck = std::max(2, m_s / 6);
    for (;;) {
        int nx = x + dx;
        int next = inkOnLine(nx, thick);
        int over = 0;
        if (next < 0)
            for (int k = 1; k <= speck; ++k) {
                if (inkOnLine(x + k * dx, (m_s + 1) / 2) < 0)
                    break;
                const int beyond = inkOnLine(x + (k + 1) * dx, thick);
                if (beyond >= 0) {
                    over = k;
                    next = beyond;
                    nx = x + (k + 1) * dx;
                    break;
                }
            }
        if (next < 0)
            return x;
        if (pPath != nullptr)
            pPath->insert(pPath->end(), std::size_t(over), *pRow);
        x = nx;
        *pRow = next;
        if (pPath != nullptr)
            pPath->push_back(next);
    }
}

int TupletBracketScan::FollowAlongMergedInk(int x, int* pRow, int dx) const
{
    x = Follow(x, pRow, dx);
    // The edge of the merged ink that keeps to the line: -1 its top, 1 its
    // bottom, 0 not chosen yet.
    int edge = 0;
    for (;;) {
        const int nx = x + dx;
        int top = 0;
        int bottom = 0;
        int length = 0;
        for (const int row : {*pRow, *pRow - 1, *pRow + 1})
            if ((length = VerticalRun(nx, row, &top, &bottom)) > 0)
                break;
        if (length == 0)
            return x;
        const bool topKept = std::abs(top - *pRow) <= 1;
        const bool bottomKept = std::abs(bottom - 1 - *pRow) <= 1;
        if (edge == 0 && topKept != bottomKept)
            edge = topKept ? -1 : 1;
        const bool kept = edge < 0 ? topKept : edge > 0 ? bottomKept : topKept && bottomKept;
        if (!kept)
            return x;
        x = nx;
        // Ink of half a space or more from the line's edge is the hook (or
        // a stem, which the hook's length turns away): the arm ends on it.
        if (2 * length >= m_s)
            return x;
        *pRow = edge < 0 ? top : edge > 0 ? bottom - 1 : *pRow;
    }
}

TupletHook TupletBracketScan::MeasureHook(int a, int b, int r) const
{
    TupletHook best;
    best.column = a;
    for (int x = a; x < b; ++x) {
        int top = 0;
        int bottom = 0;
        if (VerticalRun(x, r, &top, &bottom) == 0)
            continue;
        const int up = r - top;
        const int down = bottom - 1 - r;
        const int length = std::max(up, down);
        if (length > best.length) {
            best.length = length;
            best.down = down >= up;
            best.column = x;
        }
    }
    return best;
}

void TupletBracketScan::Examine(int start, int end, int y)
{
    // A bracket broken by its number leaves two halves that may each be no
    // longer than a head (a triplet of eighths under stems going up); a
    // half counts only once it meets its other half with a number read
    // between them, so the half may be that short.
    if (end - start < m_w)
        return;
    int leftRow = y;
    int rightRow = y;
    const int e = Follow(start, &leftRow, -1);
    const int f = Follow(end - 1, &rightRow, 1) + 1;
    ExamineLine(e, f, leftRow, rightRow, y, end - start);
}

TupletBracketScan::FollowedLine TupletBracketScan::ExamineSlanted(int start, int end, int y)
{
    std::vector<int> leftPath;
    std::vector<int> rightPath;
    int leftRow = y;
    int rightRow = y;
    int e = Follow(start, &leftRow, -1, &leftPath);
    int f = Follow(end - 1, &rightRow, 1, &rightPath) + 1;
    FollowedLine followed{e, f, std::vector<int>(leftPath.rbegin(), leftPath.rend())};
    followed.rows.insert(followed.rows.end(), std::size_t(end - start), y);
    followed.rows.insert(followed.rows.end(), rightPath.begin(), rightPath.end());
    StepOverHooks(&e, &f, leftRow, rightRow);
    // The rows at the end columns, where the hooks are measured.
    for (const int d : {-1, 1}) {
        if (!Black(e, leftRow) && Black(e, leftRow + d))
            leftRow += d;
        if (!Black(f - 1, rightRow) && Black(f - 1, rightRow + d))
            rightRow += d;
    }
    if (f - e < m_w || std::abs(rightRow - leftRow) < 2)
        return followed;
    // Straight: the rows followed stay within three pixels at 300 dpi of
    // the chord between its ends (a slur's middle bows away from it; the
    // rows followed lag a thick line's slope by a pixel or two).
    const std::vector<int>& rows = followed.rows;
    const int span = std::max(1, int(rows.size()) - 1);
    const int r0 = rows.front();
    const int r1 = rows.back();
    const int limit = std::max(3, m_s / 6);
    for (int i = 0; i < int(rows.size()); ++i)
        if (std::abs(rows[std::size_t(i)] - (r0 + (r1 - r0) * i / span)) > limit)
            return followed;
    ExamineLine(e, f, leftRow, rightRow, y, f - e);
    return followed;
}

void TupletBracketScan::ScanSlanted(int top, int bottom)
{
    // The lines followed so far: their other rows' runs are not followed
    // again.
    std::vector<FollowedLine> traced;
    const int thick = 2 * m_lw / 5 + 2;
    const int left = std::max(0, int(m_entry.left));
    const int right = std::min(int(m_entry.right) + 1, m_runs.Width());
    for (int y = std::max(0, top); y < std::min(bottom, m_runs.Height()); ++y) {
        int x = left;
        while (x < right) {
            int16_t a = int16_t(x);
            int16_t b = 0;
            const bool black = m_runs.FindRunInRow(a, b, y) == 0;
            if (b <= x)
                break;
            x = b;
            // A slanted line leaves short runs on each row (a level one
            // the curve pass offers whole), each of them thin.
            if (!black || b - a < 2 || b - a >= m_w)
                continue;
            const int cx = (a + b) / 2;
            if (y >= TopAt(cx) - m_s / 2 && y <= BottomAt(cx) + m_s / 2)
                continue;
            int vt = 0;
            int vb = 0;
            if (VerticalRun(cx, y, &vt, &vb) >= thick)
                continue;
            const bool seen = std::any_of(traced.begin(), traced.end(), [&](const FollowedLine& t) {
                return cx >= t.e && cx < t.f && std::abs(t.rows[std::size_t(cx - t.e)] - y) <= 3;
            });
            if (seen)
                continue;
            FollowedLine line = ExamineSlanted(a, b, y);
            if (line.f - line.e >= m_w)
                traced.push_back(std::move(line));
        }
    }
}

void TupletBracketScan::StepOverHooks(int* pE, int* pF, int leftRow, int rightRow) const
{
    const int x = std::max(1, int(0.3 * m_w));
    auto onLine = [this](int column, int row) {
        return Black(column, row) || Black(column, row - 1) || Black(column, row + 1);
    };
    for (int k = 0; k < x && onLine(*pE - 1, leftRow); ++k)
        --*pE;
    for (int k = 0; k < x && onLine(*pF, rightRow); ++k)
        ++*pF;
}

void TupletBracketScan::AddHalf(int e, int f, int leftRow, int rightRow, const TupletHook& hook, bool bLeft,
                                CTuplet half)
{
    const int lineTop = std::min(leftRow, rightRow);
    const int lineBottom = std::max(leftRow, rightRow) + 1;
    half.side = hook.down ? -1 : 1;
    const IntRect box = hook.down ? IntRect{e, lineTop, f, lineBottom + hook.length}
                                  : IntRect{e, lineTop - hook.length, f, lineBottom};
    half.staff = OwnerStaff(half.side, box.top, box.bottom, e);
    half.lineLeftRow = leftRow;
    half.lineRightRow = rightRow;
    half.hookLength = hook.length;
    if (bLeft)
        half.SetLeftHook(box);
    else
        half.SetRightHook(box);
    m_list.AddTuplet(half, m_b, m_w, [this](const IntRect& window, IntRect* pBox) {
        if (window.IsEmpty())
            return -1;
        const int n = m_reader.ReadNumber(window, m_entry, pBox);
        return n >= 0 ? n : m_reader.ReadNumberInGap(window, m_entry, pBox);
    });
}

void TupletBracketScan::BesideDigit(const IntRect& digit, int value, int side)
{
    if ((value != 3 && value != 5 && value != 6) || digit.IsEmpty())
        return;
    const int w = digit.Width();
    const int h = digit.Height();
    const int thick = 2 * m_lw / 5 + 2;
    const int k = std::max(2, int(0.3 * m_w));
    const int centre = (2 * digit.top + h - 1) / 2;
    for (int step = 1; step <= 2; ++step) {
        const int left = digit.left + side * step * w;
        if (left < 0 || left + w > m_runs.Width())
            return;
        // The cell's far edge from the digit: a line reaching it comes from
        // beyond, not from the digit's own ink.
        const int edge = side < 0 ? left : left + w - 1;
        for (int i = 0; i < h; ++i) {
            const int row = centre + (i % 2 == 1 ? (i + 1) / 2 : -(i / 2));
            int top = 0;
            int bottom = 0;
            if (row < 0 || row >= m_runs.Height() || !Black(edge, row) || VerticalRun(edge, row, &top, &bottom) >= thick)
                continue;
            int16_t a = int16_t(edge);
            int16_t b = 0;
            m_runs.FindRunInRow(a, b, row);
            int leftRow = row;
            int rightRow = row;
            int e = Follow(a, &leftRow, -1);
            int f = Follow(b - 1, &rightRow, 1) + 1;
            StepOverHooks(&e, &f, leftRow, rightRow);
            if (f - e < m_s)
                continue;
            // Outside the staff: a stave line beside a digit is no bracket.
            const int cx = (e + f) / 2;
            if (std::max(leftRow, rightRow) + 1 > TopAt(cx) - m_s / 4 &&
                std::min(leftRow, rightRow) < BottomAt(cx) + m_s / 4)
                continue;
            TupletHook hook = side < 0 ? MeasureHook(e, e + k, leftRow) : MeasureHook(f - k, f, rightRow);
            // A slur leaving the arm near its end runs along it in one
            // stroke, where the line was lost and the slur's edge passed for
            // a short hook: the arm goes on along that ink to its real hook.
            // On a scan the slur's thickened stroke can meet the arm's end a
            // row beside the line's: the arm goes on along it from that row.
            const int outer = side < 0 ? e - 1 : f;
            int mergedRow = side < 0 ? leftRow : rightRow;
            bool merged = false;
            for (const int d : {0, 1, -1})
                if (!merged && Black(outer, mergedRow + d)) {
                    mergedRow += d;
                    merged = true;
                }
            if (2 * hook.length < m_s && merged) {
                int row = mergedRow;
                const int end = FollowAlongMergedInk(side < 0 ? e : f - 1, &row, side);
                const TupletHook further =
                    side < 0 ? MeasureHook(end, end + k, row) : MeasureHook(end + 1 - k, end + 1, row);
                if (std::abs(end - outer) >= m_s / 2 && further.length > hook.length && 2 * further.length <= 3 * m_s) {
                    hook = further;
                    if (side < 0) {
                        e = end;
                        leftRow = row;
                    } else {
                        f = end + 1;
                        rightRow = row;
                    }
                }
            }
            // Beside a digit a short hook is enough (one engraver's are a
            // third of a space); a longer one is a stem.
            if (hook.length < 3 || 2 * hook.length > 3 * m_s)
                continue;
            CTuplet half;
            half.numberBox = digit;
            half.SetNumber(value);
            half.origin = kTupletFromBracket;
            AddHalf(e, f, leftRow, rightRow, hook, side < 0, half);
        }
    }
}

void TupletBracketScan::ExamineLine(int e, int f, int leftRow, int rightRow, int y, int nLength)
{
    const int x = std::max(1, int(0.3 * m_w));
    auto rowAt = [&](int column) {
        return f - 1 > e ? leftRow + (rightRow - leftRow) * (column - e) / (f - 1 - e) : y;
    };
    // Nothing may cross the line between its ends (a stem, a barline).
    for (int column = e + x; column < f - x; ++column) {
        int top = 0;
        int bottom = 0;
        const int row = rowAt(column);
        int length = VerticalRun(column, row, &top, &bottom);
        if (length == 0)
            length = std::max(VerticalRun(column, row - 1, &top, &bottom), VerticalRun(column, row + 1, &top, &bottom));
        if (10 * length > 6 * m_s)
            return;
    }
    const TupletHook left = MeasureHook(e, e + x, leftRow);
    const TupletHook right = MeasureHook(f - x, f, rightRow);
    const int t = std::max(left.length, right.length);
    // Hooks of half a space to a space and a half: shorter is a dot or a
    // speck on the line, longer a stem. (A fixed 9 pixels turned away the
    // engravers' hooks at 300 dpi, 8 pixels beyond the line.)
    if (2 * t > 3 * m_s || 2 * t < m_s || t < 4)
        return;
    const bool slanted = std::abs(rightRow - leftRow) >= 2;
    const int lineTop = std::min(leftRow, rightRow);
    const int lineBottom = std::max(leftRow, rightRow) + 1;
    if (left.length > 2 * right.length || right.length > 2 * left.length) {
        const bool bLeft = left.length > 2 * right.length;
        AddHalf(e, f, leftRow, rightRow, bLeft ? left : right, bLeft, CTuplet{});
        return;
    }
    // Hooks at both ends, the number inside the bracket beyond its line.
    if (left.down != right.down || 2 * nLength < 3 * m_w)
        return;
    const int side = left.down ? -1 : 1;
    const int centre = (e + f) / 2;
    const int slack = m_lw / 5 + 2;
    IntRect window{centre - m_w / 2, 0, centre - m_w / 2 + m_w, 0};
    // Beside a slanted line the number stands where the line passes its
    // middle.
    const int nearTop = slanted ? leftRow + (rightRow - leftRow) * (centre - e) / std::max(1, f - 1 - e) : lineTop;
    const int nearBottom = slanted ? nearTop + 1 : lineBottom;
    if (side < 0) {
        window.top = nearTop + slack;
        window.bottom = nearBottom + 2 * t;
    } else {
        window.top = nearTop - 2 * t;
        window.bottom = nearBottom - slack;
    }
    IntRect numberBox;
    const int n = m_reader.ReadNumber(window, m_entry, &numberBox);
    if (n < 0)
        return;
    CTuplet full;
    full.side = side;
    const int top = side < 0 ? lineTop : lineTop - t;
    const int bottom = side < 0 ? lineBottom + t : lineBottom;
    full.staff = OwnerStaff(side, top, bottom, e);
    full.SetLeftHook({e, top, std::max(e + 1, window.left), bottom});
    full.SetRightHook({std::min(window.right, f - 1), top, f, bottom});
    full.numberBox = numberBox;
    full.SetNumber(n);
    full.origin = kTupletFromBracket;
    m_list.Append(full);
}

} // namespace

void ExamineTupletBracket(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list, int nStaff, int nStart,
                          int nEnd, int nRow)
{
    TupletBracketScan(locator, reader, list, nStaff).Examine(nStart, nEnd, nRow);
}

void FindSlantedTupletBrackets(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list)
{
    const StaffTable* pTable = locator.Table();
    if (pTable == nullptr || !locator.Runs().IsBuilt())
        return;
    const int count = std::clamp(pTable->staffCount, 0, std::min(kMaxStaves, kMaxLocStaves));
    const int height = locator.Runs().Height();
    auto topOf = [&](int i) { return TupletLinesAt(pTable->entries[i], pTable->entries[i].left).y[0]; };
    auto bottomOf = [&](int i) {
        const TupletStaffLines lines = TupletLinesAt(pTable->entries[i], pTable->entries[i].left);
        return lines.y[std::max(0, lines.count - 1)];
    };
    for (int i = 0; i < count; ++i) {
        // The staff's band, as the curve pass cuts it: halfway to the
        // neighbouring staves, or three staff heights beyond the last.
        const int top = topOf(i);
        const int h = std::max(1, bottomOf(i) - top);
        const int bandTop = i == 0 ? std::max(0, top - 2 * h) : (bottomOf(i - 1) + top) / 2;
        const int bandBottom = i + 1 == count ? std::min(top + 3 * h, height) : (bottomOf(i) + topOf(i + 1)) / 2;
        try {
            TupletBracketScan(locator, reader, list, i).ScanSlanted(bandTop, bandBottom);
        } catch (const CLocExc&) {
            // The next staff goes on.
        }
    }
}

void FindTupletsAtDigits(CPageLocator& locator, TupletNumberReader& reader, CTupletList& list,
                         const std::vector<TupletDigit>& digits)
{
    const StaffTable* pTable = locator.Table();
    if (pTable == nullptr || !locator.Runs().IsBuilt())
        return;
    const int count = std::clamp(pTable->staffCount, 0, std::min(kMaxStaves, kMaxLocStaves));
    for (const TupletDigit& digit : digits) {
        const IntRect& r = digit.box;
        if ((digit.value != 3 && digit.value != 5 && digit.value != 6) || !TupletInsidePage(locator.Runs(), r))
            continue;
        // The staff nearest the digit's middle.
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        int nearest = -1;
        int distance = 0;
        for (int i = 0; i < count; ++i) {
            const TupletStaffLines lines = TupletLinesAt(pTable->entries[i], cx);
            if (lines.count == 0)
                continue;
            const int d = cy < lines.y[0] ? lines.y[0] - cy : std::max(0, cy - lines.y[lines.count - 1]);
            if (nearest < 0 || d < distance)
                nearest = i, distance = d;
        }
        if (nearest < 0)
            continue;
        try {
            TupletBracketScan scan(locator, reader, list, nearest);
            scan.BesideDigit(r, digit.value, -1);
            scan.BesideDigit(r, digit.value, 1);
        } catch (const CLocExc&) {
            // The next digit goes on.
        }
    }
}

// ---- The curve pass's steps -------------------------------------------------

CTupletSteps::CTupletSteps(CPageLocator& locator, const CTextOcr* pPageText, TupletNumberReader::DigitOcr ocr,
                           std::vector<IntRect> timeSignatures)
    : m_locator(locator), m_pPageText(pPageText), m_timeSignatures(std::move(timeSignatures)),
      m_reader(locator.Runs(), pPageText, std::move(ocr), &m_timeSignatures)
{
}

void CTupletSteps::FindOverBeams(CArcTracer&)
{
    FindTupletsOverBeams(m_locator, m_reader, m_locator.Tuplets());
    // Before the band scan, so that the slanted brackets' lines are traced
    // as no slur.
    FindSlantedTupletBrackets(m_locator, m_reader, m_locator.Tuplets());
}

bool CTupletSteps::FindBracket(CArcTracer& tracer, const IntRect& run)
{
    const CTupletList& list = m_locator.Tuplets();
    const int before = list.Count();
    ExamineTupletBracket(m_locator, m_reader, m_locator.Tuplets(), tracer.CurrentStaff(), run.left, run.right, run.top);
    if (list.Count() != before)
        return true;
    // A row of a bracket taken already, or a half joined to one.
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i).BoxIntersects(run))
            return true;
    return false;
}

bool CTupletSteps::LoneNumber(const IntRect& r, int s) const
{
    // Inside a slur's bow stand its notes, whose heads, signs and dots the
    // digit classifier reads as digits too.
    auto meets = [&](const IntRect& o) { return !o.IsEmpty() && TupletOverlap(o, r) > 0; };
    for (int k = 0; k < m_locator.StaveCount(); ++k) {
        CLocStave* pStave = m_locator.GetStave(k);
        for (int i = 0; pStave != nullptr && i < pStave->StemCount(); ++i) {
            const CLocStem& stem = pStave->GetStem(i);
            if (meets(stem.StemRect) && stem.NoteCount > 0)
                return false;
            for (int j = 0; j < std::min(int(stem.NoteCount), kMaxStemNotes) && stem.NoteOrder[j] != nullptr; ++j) {
                const CLocNote& note = *stem.NoteOrder[j];
                if (meets(note.HeadRect) || meets(note.AccidentalRect) || (note.DotCount > 0 && meets(note.DotRect)))
                    return false;
            }
        }
    }
    // A number with a bracket's line beside it is that bracket's.
    const CRunImage& runs = m_locator.Runs();
    for (int y = std::max(0, r.top); y < std::min(r.bottom, runs.Height()); ++y)
        for (int d = 1; d <= s; ++d)
            for (const int x : {r.left - d, r.right - 1 + d}) {
                int16_t a = int16_t(x);
                int16_t b = 0;
                if (x >= 0 && x < runs.Width() && runs.FindRunInRow(a, b, y) == 0 && 2 * (b - a) >= s)
                    return false;
            }
    return true;
}

bool CTupletSteps::ArcToTuplet(CArcTracer& tracer, const CArcheInfo& arc)
{
    const StaffTable* pTable = m_locator.Table();
    if (pTable == nullptr || arc.staff < 0 || arc.staff >= std::min(pTable->staffCount, kMaxStaves))
        return false;
    CTupletList& list = m_locator.Tuplets();
    const int w = tracer.HeadWidth();
    const int top = arc.span.top;
    const int bottom = std::max(arc.span.bottom, arc.span.top + 1);
    CTuplet bow;
    bow.SetLeftHook({arc.span.left - w, top, std::max(arc.bounds.left, arc.span.left - w + 1), bottom});
    bow.SetRightHook({std::min(arc.bounds.right, arc.span.right + w - 1), top, arc.span.right + w, bottom});
    // The bow of a bracket found already is that tuplet's; a slur over a
    // tuplet's number or bracket, reaching beyond its rows, stays a slur.
    for (int i = 0; i < list.Count(); ++i) {
        const CTuplet& t = list.At(i);
        if (t.HasBothHooks() && t.BoxIntersects(bow.box))
            return t.BoxCovers(arc.span);
    }
    // The number inside the bow: within two spaces of its apex, else about
    // the middle of its span.
    const StaffEntry& entry = pTable->entries[arc.staff];
    const int s = std::max(1, int(entry.lineSpacing));
    const IntRect& b = arc.bounds;
    const IntRect inside = arc.below ? IntRect{b.left, b.top - 2 * s, b.right, b.top}
                                     : IntRect{b.left, b.bottom, b.right, b.bottom + 2 * s};
    const int cx = (arc.span.left + arc.span.right) / 2;
    const int reach = arc.span.Width() / 8;
    const IntRect middle{cx - reach, arc.span.top + arc.span.Height() / 4, cx + reach,
                         arc.span.bottom - arc.span.Height() / 4};
    IntRect region;
    IntRect numberBox;
    int n = -1;
    for (const IntRect& r : {inside, middle}) {
        if (r.IsEmpty() || !TupletInsidePage(m_locator.Runs(), r))
            continue;
        n = m_reader.ReadNumber(r, entry, &numberBox);
        if (n >= 2) {
            region = r;
            break;
        }
    }
    if (n < 2 || !LoneNumber(numberBox, s))
        return false;
    bow.side = arc.below ? 1 : -1;
    bow.staff = tracer.ChooseArcStaff(arc.staff, bow.side, region.left, (region.top + region.bottom) / 2);
    bow.SetNumber(n);
    bow.numberBox = numberBox;
    bow.origin = kTupletFromArc;
    list.Append(bow);
    return true;
}

bool CTupletSteps::RunInBracket(const IntRect& run) const
{
    const CTupletList& list = m_locator.Tuplets();
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i).BoxCovers(run))
            return true;
    return false;
}

void CTupletSteps::FindAtDigits(CArcTracer&)
{
    // The digits the page's text engine read: a bracket's halves whose
    // hooks are too short for the band scan are found from its number.
    std::vector<TupletDigit> digits;
    // (its characters one by one: a word holds a bracket's dashes too).
    if (m_pPageText != nullptr)
        for (const OcrSymbol& symbol : m_pPageText->Symbols()) {
            const int value = symbol.Recognized.GetLength() == 1 ? TupletDigitOfText(symbol.Recognized) : -1;
            const IntRect box{symbol.Rect.left, symbol.Rect.top, symbol.Rect.right, symbol.Rect.bottom};
            if (value >= 0 && !box.IsEmpty())
                digits.push_back({box, value});
        }
    FindTupletsAtDigits(m_locator, m_reader, m_locator.Tuplets(), digits);
}

bool CTupletSteps::CoversArc(const IntRect& span) const
{
    return RunInBracket(span);
}

void CTupletSteps::Emit(CScoreBuilder& builder, int nCursor)
{
    if (const StaffTable* pTable = m_locator.Table())
        m_locator.Tuplets().EmitAll(builder, nCursor, *pTable);
}

void CTupletSteps::Clear()
{
    m_locator.Tuplets().Clear();
}

} // namespace qv
