#include "Recognition/Locators/Arpeggio.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/ArpeggioDetector.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Arpeggio.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qv {

bool ArpeggioList::Add(const IntRect& r, int staff)
{
    const int n = m_count;
    m_tolerance = n == 0 ? 2.0 * r.Width() : (n * m_tolerance + 2.0 * r.Width()) / (n + 1);
    const double t = m_tolerance;
    for (int i = 0; i < n; ++i) {
        IntRect& segment = m_segments[std::size_t(i)];
        if (std::abs(segment.left - r.left) >= t)
            continue;
        if (std::abs(segment.top - r.bottom) < t)
            segment.top = r.top;
        else if (std::abs(segment.bottom - r.top) < t)
            segment.bottom = r.bottom;
        else
            continue;
        segment.left = std::min(segment.left, r.left);
        segment.right = std::max(segment.right, r.right);
        SetStaffSpan(staff, i);
        return true;
    }
    if (n >= kMaxSegments)
        return false;
    m_segments[std::size_t(n)] = r;
    ++m_count;
    SetStaffSpan(staff, n);
    return true;
}

void ArpeggioList::SetStaffSpan(int staff, int i)
{
    if (i < 0 || i >= m_count)
        return;
    const IntRect& segment = m_segments[std::size_t(i)];
    int first = staff, last = staff;
    const StaffTable* pTable = m_pLocator != nullptr ? m_pLocator->Table() : nullptr;
    if (pTable != nullptr) {
        const int count = std::clamp(pTable->staffCount, 0, kMaxStaves);
        if (staff > 0 && staff - 1 < count &&
            segment.top < EntrySpanAt(pTable->entries[staff - 1], segment.left).bottom)
            first = staff - 1;
        if (staff + 1 < count && EntrySpanAt(pTable->entries[staff + 1], segment.left).top < segment.bottom)
            last = staff + 1;
    }
    m_first[std::size_t(i)] = int16_t(first);
    m_last[std::size_t(i)] = int16_t(last);
}

int ArpeggioList::Emit(CScoreBuilder& builder, int nCursor)
{
    // The chord's heads stand right of the line, their accidentals between
    // the two: its event is sought up to one and a half tolerances and two
    // staff spaces right of the segment.
    const StaffTable* pTable = m_pLocator != nullptr ? m_pLocator->Table() : nullptr;
    int made = 0;
    for (int i = 0; i < m_count; ++i) {
        const IntRect& segment = m_segments[std::size_t(i)];
        CArpeggioChunk* pUpper = nullptr;
        for (int staff = m_first[std::size_t(i)]; staff <= m_last[std::size_t(i)]; ++staff) {
            if (!builder.SelectStave(nCursor, staff))
                continue;
            const int space = pTable != nullptr && staff < kMaxStaves ? pTable->entries[staff].lineSpacing : 0;
            const int reach = int(1.5 * m_tolerance) + 2 * space;
            if (CArpeggioChunk* pArpeggio = builder.EmitArpeggio(nCursor, segment, reach, pUpper)) {
                pUpper = pArpeggio;
                ++made;
            }
        }
    }
    Clear();
    return made;
}

namespace {

// A window's pixels, one byte each (1 ink), row after row.
struct Window {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;

    uint8_t& At(int x, int y) { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    uint8_t At(int x, int y) const { return ink[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Window ReadWindow(const CRunImage& image, const IntRect& box)
{
    Window w;
    w.width = box.Width();
    w.height = box.Height();
    w.ink.assign(std::size_t(w.width) * std::size_t(w.height), 0);
    for (int r = 0; r < w.height; ++r)
        for (int x = box.left; x < box.right;) {
            int16_t a = int16_t(x), e = 0;
            const int colour = image.FindRunInRow(a, e, box.top + r);
            const int end = std::min<int>(e, box.right);
            if (end <= x)
                break;
            if (colour == 0)
                for (int c = x; c < end; ++c)
                    w.At(c - box.left, r) = 1;
            x = end;
        }
    return w;
}

// The staff's lines bridged: a row of a line keeps its ink only where the
// rows just above and below the line (a column to either side, for the
// slant of the wave) both hold ink, as a stroke crossing the line does.
void BridgeStaffLines(Window& w, const StaffEntry& entry, int left, int top)
{
    StaveBreakpoint lines;
    lines.x = left + w.width / 2;
    StaffEntryLinesAtX(lines, entry);
    const int s = entry.lineSpacing;
    std::vector<uint8_t> onLine(std::size_t(w.height), 0);
    for (int j = 0; j < std::min(lines.lineCount, kMaxStaveLines); ++j)
        for (int y = lines.lineY[j] - s / 4; y <= lines.lineY[j] + s / 4; ++y) {
            const int r = y - top;
            if (r < 0 || r >= w.height)
                continue;
            int inked = 0;
            for (int c = 0; c < w.width; ++c)
                inked += w.At(c, r);
            // The line runs across the whole window but where a symbol
            // breaks it on a scan.
            if (inked * 10 >= w.width * 6)
                onLine[std::size_t(r)] = 1;
        }
    const Window original = w;
    auto near = [&](int c, int r) {
        for (int d = -1; d <= 1; ++d)
            if (c + d >= 0 && c + d < w.width && original.At(c + d, r) != 0)
                return true;
        return false;
    };
    for (int r = 0; r < w.height; ++r) {
        if (onLine[std::size_t(r)] == 0)
            continue;
        int above = r, below = r;
        while (above >= 0 && onLine[std::size_t(above)] != 0)
            --above;
        while (below < w.height && onLine[std::size_t(below)] != 0)
            ++below;
        for (int c = 0; c < w.width; ++c)
            w.At(c, r) = above >= 0 && below < w.height && near(c, above) && near(c, below) ? 1 : 0;
    }
}

// Whether the band [from, from + width) of the window holds a wavy line
// over most of its rows; box becomes the line's, in page pixels.
bool WavyLineInBand(const CRunImage& image, const Window& w, int from, int width, const IntRect& window, int space,
                    IntRect& box)
{
    const int to = std::min(w.width, from + width);
    from = std::max(0, from);
    auto rowInk = [&](int r) {
        for (int c = from; c < to; ++c)
            if (w.At(c, r) != 0)
                return true;
        return false;
    };
    // The longest run of inked rows; a single blank row (a speck lost on a
    // scan) does not end it.
    int bestTop = 0, bestBottom = 0;
    for (int r = 0; r < w.height;) {
        if (!rowInk(r)) {
            ++r;
            continue;
        }
        int end = r;
        while (end < w.height && (rowInk(end) || (end + 1 < w.height && rowInk(end + 1))))
            ++end;
        if (end - r > bestBottom - bestTop)
            bestTop = r, bestBottom = end;
        r = end + 1;
    }
    const int h = bestBottom - bestTop;
    if (h < 2 * space)
        return false;
    // The detector's copy: the band a third of a space wider either side
    // (the richest band may miss the waves' crests), but no wider than half
    // the line's height, which the detector asks of its box; the run's
    // rows, blank rows filled from the row above.
    const int margin = std::max(1, std::min(std::max(2, space / 3), (h / 2 - (to - from)) / 2));
    const int c0 = std::max(0, from - margin), c1 = std::min(w.width, to + margin), cw = c1 - c0;
    PageBitmapInfo info;
    if (!DescribePage(info, cw, h))
        return false;
    std::vector<uint8_t> bits(info.imageBytes, 0xFF);
    int previous = -1;
    for (int r = 0; r < h; ++r) {
        const int source = rowInk(bestTop + r) || previous < 0 ? bestTop + r : previous;
        previous = source;
        // The page's rows are stored bottom up.
        uint8_t* row = bits.data() + std::size_t(h - 1 - r) * info.bytesPerRow;
        for (int c = 0; c < cw; ++c)
            if (w.At(c0 + c, source) != 0)
                row[std::size_t(c / 8)] &= uint8_t(~(0x80 >> (c % 8)));
    }
    const int16_t sixthInch = int16_t(image.SixthInch()), pageUnit = int16_t(image.PageUnit());
    CRunImage copy(&info, &sixthInch, &pageUnit);
    if (!copy.Create(bits.data()))
        return false;
    thread_local std::array<int16_t, kArpeggioLineScratch> scratch;
    IntRect found{0, 0, cw, h};
    // Waves about a staff space long, as both engravers draw them.
    if (!DetectArpeggio(copy, found, scratch.data(), int(scratch.size()), space))
        return false;
    box = IntRect{window.left + c0 + found.left, window.top + bestTop + found.top, window.left + c0 + found.right,
                  window.top + bestTop + found.bottom};
    return true;
}

} // namespace

IntRect FindWavyLine(const CRunImage& image, const StaffEntry& entry, const IntRect& window)
{
    IntRect clipped = window;
    image.ClampIntRectToImage(clipped);
    const int s = entry.lineSpacing;
    if (clipped.IsEmpty() || s < 4 || clipped.Height() < 2 * s)
        return {};
    Window w = ReadWindow(image, clipped);
    BridgeStaffLines(w, entry, clipped.left, clipped.top);
    // The line is the tallest narrow band of ink: the bands by their ink,
    // the four richest that do not overlap each tried (the stem of the
    // note before, or a time signature's digits, may hold more ink than
    // the line).
    const int band = std::max(4, (2 * s) / 3);
    std::vector<int> columns(std::size_t(w.width), 0);
    for (int r = 0; r < w.height; ++r)
        for (int c = 0; c < w.width; ++c)
            columns[std::size_t(c)] += w.At(c, r);
    std::vector<std::pair<int, int>> bands; // ink, first column
    for (int c = 0; c + band <= w.width; ++c) {
        int sum = 0;
        for (int k = c; k < c + band; ++k)
            sum += columns[std::size_t(k)];
        bands.emplace_back(sum, c);
    }
    // The richest first; of equal ones the nearer the chord.
    std::sort(bands.begin(), bands.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::vector<int> tried;
    for (const std::pair<int, int>& b : bands) {
        if (tried.size() >= 4 || b.first < 2 * s)
            break;
        if (std::any_of(tried.begin(), tried.end(), [&](int c) { return std::abs(c - b.second) < band; }))
            continue;
        tried.push_back(b.second);
        IntRect box;
        if (WavyLineInBand(image, w, b.second, band, clipped, s, box))
            return box;
    }
    return {};
}

namespace {

// A line that runs on past its chord's window into the gap to the staff
// below or above is followed there: an arpeggio drawn across a grand staff
// then spans both staves. Its end moves only when the ink reaches that
// staff.
IntRect FollowAcrossGap(const CRunImage& image, const StaffTable& table, int staff, const IntRect& line)
{
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    // The last inked row from y on in steps of step, before limit; a single
    // blank row does not end the line.
    auto follow = [&](int y, int step, int limit) {
        int last = y - step, blank = 0;
        for (; y != limit && blank < 2; y += step) {
            if (image.RowHasInkWithin(y, line.left - 1, line.right + 1)) {
                last = y;
                blank = 0;
            } else {
                ++blank;
            }
        }
        return last;
    };
    IntRect r = line;
    if (staff + 1 < count) {
        const StaffSpan below = EntrySpanAt(table.entries[staff + 1], line.left);
        const int bottom = follow(line.bottom, 1, std::min(below.bottom, image.Height()));
        if (bottom > below.top)
            r.bottom = bottom + 1;
    }
    if (staff > 0) {
        const StaffSpan above = EntrySpanAt(table.entries[staff - 1], line.left);
        const int top = follow(line.top - 1, -1, std::max(above.top, -1));
        if (top < above.bottom)
            r.top = top;
    }
    return r;
}

} // namespace

void LocateArpeggios(const CRunImage& image, const StaffTable& table, CPageLocator& locator)
{
    ArpeggioList& arpeggios = locator.Arpeggios();
    arpeggios.Clear();
    const int count = std::min({std::clamp(table.staffCount, 0, kMaxStaves), locator.StaveCount(), kMaxStaves});
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = table.entries[i];
        const int s = entry.lineSpacing;
        CLocStave* pStave = locator.GetStave(i);
        if (pStave == nullptr || s < 4 || entry.breakpoints[0].lineCount != 5)
            continue;
        for (int n = 0; n < pStave->StemCount(); ++n) {
            const CLocStem& stem = pStave->GetStem(n);
            if (stem.NoteCount < 2 || stem.NotesRect.IsEmpty())
                continue;
            // The line stands left of the heads and their accidentals (and
            // of a down stem, which stands left of its heads) and reaches a
            // little past the outer heads.
            int left = stem.NotesRect.left;
            if (!stem.NotesAccRect.IsEmpty())
                left = std::min(left, stem.NotesAccRect.left);
            if (!stem.StemRect.IsEmpty() && stem.StemRect.left < left)
                left = stem.StemRect.left;
            const IntRect window{left - 3 * s, stem.NotesRect.top - s, left - 1, stem.NotesRect.bottom + s};
            bool inside = false;
            for (int k = 0; k < arpeggios.Count() && !inside; ++k) {
                const IntRect& g = arpeggios.Segment(k);
                inside = g.left < window.right && window.left < g.right && g.top < window.bottom &&
                         window.top < g.bottom;
            }
            if (inside)
                continue;
            const IntRect line = FindWavyLine(image, entry, window);
            if (!line.IsEmpty() && !arpeggios.Add(FollowAcrossGap(image, table, i, line), i))
                return;
        }
    }
}

} // namespace qv
