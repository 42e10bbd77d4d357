/*
 * Finds octave marks, a figure read as 8 or g followed by a row of dashes, in the bands above and
 * below each staff. For each band the page runs are copied into a bitmap, low ink blobs are cut
 * from it, lined up into dashed rows, and the spot left of each row is handed to the text reader.
 * A row with a fitting figure becomes a mark; once the staff loop ends, marks on the wrong side of
 * their staff and double finds are removed. The band, blob and fill buffers are scratch shared by
 * these steps, so bands are searched one at a time. Queries and emission use the marks left by the
 * last run.
 */
#include "Recognition/PageAnalysis/OttavaLocator.h"

#include "Mac/MacMFC/Threads/Progress.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace qv {

namespace {

int RectWidth(const IntRect& r)
{
    return r.right - r.left;
}

int RectHeight(const IntRect& r)
{
    return r.bottom - r.top;
}

// Rectangles that only share an edge do not meet, nor does an empty one: spans 0 to 10 and 10 to
// 20 have no common pixel.
bool RectsMeet(const IntRect& a, const IntRect& b)
{
    CRect meet;
    const CRect ca(a.left, a.top, a.right, a.bottom);
    const CRect cb(b.left, b.top, b.right, b.bottom);
    return meet.IntersectRect(&ca, &cb) != FALSE;
}

} // namespace

// The returned reader holds the engine pointer and a reference to the page, not copies, so both
// must outlive it.
OttavaLocator::AreaReader OttavaLocator::TextEngineReader(glyphon::Glyphon* pEngine, const PageImages& page)
{
    return [pEngine, &page](const IntRect& r) {
        // One engine a row: it keeps nothing of the page's other text.
        std::unique_ptr<CTextOcr> pOcr = CreateTextOcr(pEngine, nullptr);
        // An empty list reads as no figure found, so the row gives no mark.
        if (pOcr == nullptr)
            return OcrSymbolList();
        pOcr->RecognizeArea(page, CRect(r.left, r.top, r.right, r.bottom));
        return pOcr->Symbols();
    };
}

OttavaLocator::OttavaLocator(const CRunImage* pRuns) : m_pRuns(pRuns)
{
}

// Height of the top line at x, on the straight line from the staff's left end. With slope 0.02 and
// a first line at 300, a point 500 to the right gives 310. Adding the staff height gives the
// bottom line.
int OttavaLocator::StaffLine::TopAt(int x) const
{
    return int((x - entry->left) * slope) + entry->breakpoints[0].lineY[0];
}

void OttavaLocator::ClearOttavaLocator()
{
    m_blobs.clear();
    m_marks.clear();
    m_staves.clear();
}

void OttavaLocator::RunOttavaLocator(const StaffTable& table, IProgress* pProgress)
{
    m_marks.clear();
    m_staves.clear();
    const int nStaves = std::clamp(int(table.staffCount), 0, kMaxStaves);
    for (int b = 0; b < nStaves; ++b) {
        const StaffEntry& e = table.entries[b];
        StaffLine line;
        // Points into the caller's table, which must stay alive while the staff lines are in use.
        line.entry = &e;
        const StaveBreakpoint& first = e.breakpoints[0];
        // A breakpoint count of 0 or 1 falls back on the first breakpoint, which makes the slope 0
        // below.
        const StaveBreakpoint& last = e.breakpoints[std::max(0, int(e.breakpointCount) - 1)];
        line.height = first.lineCount > 1 ? first.lineY[first.lineCount - 1] - first.lineY[0] : 0;
        // Breakpoints at x 100 and 1100 with top lines at 300 and 320 give 0.02.
        line.slope = last.x != first.x ? double(last.lineY[0] - first.lineY[0]) / double(last.x - first.x) : 0.0;
        m_staves.push_back(line);
    }
    if (pProgress != nullptr)
        pProgress->BeginRange(std::max(1, nStaves));
    const int pageHeight = m_pRuns->Height();
    for (int b = 0; b < nStaves; ++b) {
        const StaffLine& line = m_staves[size_t(b)];
        const StaffEntry& e = *line.entry;
        const int H = line.height;
        const int middle = (e.left + e.right) / 2;
        // Above: up to the staff above (its bottom line), two staff heights
        // for the first staff and a split system's.
        const int aboveBottom = line.TopAt(middle);
        // With the top line at 400 and a height of 48 the search starts at 304, or at the page top
        // if that is nearer.
        const int aboveTop = b == 0 || e.splitFlags != 0
                                 ? std::max(0, line.TopAt(e.left) - 2 * H)
                                 : m_staves[size_t(b) - 1].TopAt(e.left) + m_staves[size_t(b) - 1].height;
        if (aboveBottom - aboveTop > 0)
            SearchBand(b, e.left, aboveTop, e.right, aboveBottom);
        const int belowTop = line.TopAt(middle) + H;
        const bool bLast = b + 1 >= nStaves || table.entries[b + 1].splitFlags != 0;
        // Three heights from the top line leave two below the staff: 400 and 48 give a band from
        // 448 to 544.
        const int belowBottom =
            bLast ? std::min(pageHeight, line.TopAt(e.left) + 3 * H) : m_staves[size_t(b) + 1].TopAt(e.left);
        if (belowBottom - belowTop > 0)
            SearchBand(b, e.left, belowTop, e.right, belowBottom);
        if (pProgress != nullptr) {
            pProgress->Step();
            // Cancelling only leaves the loop; the range is still closed and the marks found so
            // far are still resolved.
            if (pProgress->IsCancelled())
                break;
        }
    }
    if (pProgress != nullptr)
        pProgress->EndRange();
    // Must follow the whole loop, since the space between two staves is searched once for each of
    // them.
    ResolveMarks();
}

// Collects the dashes of one band and turns them into marks for nStaff. A band reaching above or
// below the page is dropped whole, not cut.
void OttavaLocator::SearchBand(int nStaff, int left, int top, int right, int bottom)
{
    const StaffEntry& e = *m_staves[size_t(nStaff)].entry;
    const int width = right - left + 1;
    const int height = bottom - top;
    if (width <= 0 || height <= 0 || top < 0 || bottom > m_pRuns->Height())
        return;
    const int stride = (width + 7) / 8;
    m_band.assign(size_t(stride) * size_t(height), 0);
    auto setBit = [&](int x, int y) { m_band[size_t(y) * size_t(stride) + size_t(x / 8)] |= uint8_t(1u << (x % 8)); };
    auto bit = [&](int x, int y) { return (m_band[size_t(y) * size_t(stride) + size_t(x / 8)] >> (x % 8)) & 1u; };
    auto clearBit = [&](int x, int y) {
        m_band[size_t(y) * size_t(stride) + size_t(x / 8)] &= uint8_t(~(1u << (x % 8)));
    };
    const int pageWidth = m_pRuns->Width();
    for (int y = 0; y < height; ++y) {
        const int16_t* rec = m_pRuns->RowRecord(top + y);
        if (rec == nullptr)
            continue;
        for (int p = std::max(0, left); p < std::min(pageWidth, left + width);) {
            int start = 0, end = 0;
            const int white = CRunImage::RunAt(rec, p, pageWidth, start, end);
            // A run that does not advance past p would loop forever.
            if (end <= p)
                break;
            if (white == 0) {
                // The first run may begin left of the band, hence the clipping. The width counts
                // the right edge too, so the last column stays white.
                for (int x = std::max(start - left, 0); x < std::min(end - left, width - 1); ++x)
                    setBit(x, y);
            }
            p = end;
        }
    }

    m_blobs.clear();
    // A blob may be at most half a line spacing high: spacing 20 gives 11, and the strict test
    // below lets 10 through.
    const int maxHeight = e.lineSpacing / 2 + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (bit(x, y) == 0)
                continue;
            // 8-connected, every pixel cleared as it is taken.
            int x0 = x, x1 = x, y0 = y, y1 = y;
            m_fillStack.clear();
            m_fillStack.push_back(y * width + x);
            clearBit(x, y);
            while (!m_fillStack.empty()) {
                const int at = m_fillStack.back();
                m_fillStack.pop_back();
                const int px = at % width, py = at / width;
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || bit(nx, ny) == 0)
                            continue;
                        // Cleared when pushed, not when popped, so a pixel with several inked
                        // neighbours enters the stack once.
                        clearBit(nx, ny);
                        m_fillStack.push_back(ny * width + nx);
                    }
                }
            }
            // Dashes are low, and keep off the band's edges (a staff line,
            // a note's ledger there).
            if (y1 + 1 - y0 < maxHeight && y0 != 0 && y1 + 1 < height - 1)
                m_blobs.push_back({left + x0, top + y0, left + x1 + 1, top + y1 + 1});
        }
    }
    // Grouping compares a dash only with the last one of each row, so the dashes must arrive from
    // left to right.
    std::stable_sort(m_blobs.begin(), m_blobs.end(), [](const IntRect& a, const IntRect& b) { return a.left < b.left; });
    std::vector<std::vector<IntRect>> clusters;
    GroupBlobs(e.lineSpacing, &clusters);
    ReadClusters(nStaff, clusters);
    m_blobs.clear();
}

void OttavaLocator::GroupBlobs(int nSpacing, std::vector<std::vector<IntRect>>* pClusters) const
{
    // A dash joins the first row whose last dash has its size and height,
    // lies a little to its left and not further than a few dash widths.
    for (const IntRect& q : m_blobs) {
        const int wq = RectWidth(q), hq = RectHeight(q);
        // Drops specks: a blob one pixel high needs a width of 4, a higher one an area above 4, so
        // 2 by 2 goes and 3 by 2 stays.
        if (wq <= 1 || (hq <= 1 ? wq < 4 : wq * hq <= 4))
            continue;
        bool bJoined = false;
        for (std::vector<IntRect>& cluster : *pClusters) {
            const IntRect& r = cluster.back();
            const int wr = RectWidth(r), hr = RectHeight(r);
            const int gap = q.left - r.right;
            // Neither size may exceed twice the other plus one. After a dash 12 wide and 3 high,
            // the next may be 6 to 25 wide and 1 to 7 high, its top at most 2 off. With spacing 20
            // and a width of 12 the gap may be 1 to 35. Measuring from the last dash lets a row
            // follow a sloping staff.
            if (hq + 2 < 2 * hr + 4 && hr + 2 < 2 * hq + 4 && wq + 2 < 2 * wr + 4 && wr + 2 < 2 * wq + 4 &&
                std::abs(r.top - q.top) < hr && 0 < gap && gap < 2 * nSpacing && gap < 3 * wq) {
                cluster.push_back(q);
                bJoined = true;
                break;
            }
        }
        if (!bJoined)
            pClusters->push_back({q});
    }
    // Two blobs alike side by side are everywhere on a scan (two specks,
    // the pieces of a letter by a word read as a g): a mark's dashed line
    // has three dashes at least.
    std::erase_if(*pClusters, [](const std::vector<IntRect>& cluster) { return cluster.size() < 3; });
}

void OttavaLocator::ReadClusters(int nStaff, const std::vector<std::vector<IntRect>>& clusters)
{
    // Without a reader no row can be confirmed, so there are no marks.
    if (!m_reader)
        return;
    const StaffEntry& e = *m_staves[size_t(nStaff)].entry;
    // At least 1, so that the area grows even when the thickness is 0.
    const int t = std::max(1, int(e.lineThickness));
    for (const std::vector<IntRect>& cluster : clusters) {
        // The number stands left of the first dash.
        IntRect area = cluster.front();
        // With t 3, a dash from (200, 100) to (212, 103) gives the area (182, 91) to (221, 112).
        area.left -= 6 * t;
        area.top -= 3 * t;
        area.right += 3 * t;
        area.bottom += 3 * t;
        m_pRuns->ClampIntRectToImage(area);
        for (const OcrSymbol& symbol : m_reader(area)) {
            const CString& text = symbol.Recognized;
            if (text.IsEmpty())
                continue;
            // Only the first character counts, so a longer text beginning with the figure passes
            // too.
            if (text[0] != '8' && text[0] != 'g')
                continue;
            OttavaMark mark;
            mark.blobs = cluster;
            // Top and bottom come from the figure, not the dashes; the side and distance tests in
            // ResolveMarks work on them.
            mark.rect = {symbol.Rect.left, symbol.Rect.top, cluster.back().right - e.lineSpacing, symbol.Rect.bottom};
            mark.staff = nStaff;
            mark.direction = Direction(cluster, e.lineSpacing);
            m_marks.push_back(std::move(mark));
            // One mark a row, from the first symbol that fits.
            break;
        }
    }
}

// Returns 1 for a hook reaching down, -1 for one reaching up and 0 when neither is long enough.
int OttavaLocator::Direction(const std::vector<IntRect>& cluster, int nSpacing) const
{
    // The end hook: ink reaching down (toward a staff below the mark) or up
    // from the row's end.
    const IntRect& last = cluster.back();
    // Rows from GroupBlobs have three dashes or more, so this is the last but one; its top and
    // bottom bound the two windows.
    const IntRect& reference = cluster.size() <= 2 ? last : cluster[cluster.size() - 2];
    auto clampedProfile = [&](int top, int bottom) {
        IntRect r{last.right - nSpacing / 2, top, last.right + nSpacing / 2, bottom};
        // Clamped first, so that the narrowing to 16 bits below starts from coordinates within the
        // image.
        m_pRuns->ClampIntRectToImage(r);
        int16_t lo = 0, hi = 0, mean = 0;
        const ShortRect band{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
        m_pRuns->ColumnProfile(band, lo, hi, mean, nullptr);
        return int(hi);
    };
    const int ea = clampedProfile(reference.top - 2 * nSpacing, reference.top);
    const int eb = clampedProfile(reference.bottom, reference.bottom + 2 * nSpacing);
    const int k = 2 * nSpacing / 3;
    // When both sides pass, the larger value wins and a tie counts as down. With spacing 12 the
    // limit is 8, so 10 above and 10 below give 1.
    if (ea > k && eb > k)
        return eb < ea ? -1 : 1;
    if (eb > k)
        return 1;
    if (ea > k)
        return -1;
    return 0;
}

void OttavaLocator::ResolveMarks()
{
    auto staffOf = [this](const OttavaMark& mark) -> const StaffLine* {
        return mark.staff >= 0 && mark.staff < int(m_staves.size()) ? &m_staves[size_t(mark.staff)] : nullptr;
    };
    // A mark below its staff must start below the bottom line, one above it
    // end above the top line.
    for (OttavaMark& mark : m_marks) {
        const StaffLine* pLine = staffOf(mark);
        if (pLine == nullptr)
            continue;
        const int topLine = pLine->TopAt(mark.rect.left);
        // For a top line at 400 and a height of 48, an upward hook needs a figure top of 448 or
        // more, a downward one a figure bottom of 400 or less. Direction 0 is not tested.
        if ((mark.direction == -1 && mark.rect.top < topLine + pLine->height) ||
            (mark.direction == 1 && mark.rect.bottom > topLine))
            mark.staff = -1;
    }
    // Must come before the distances are taken, which use the staff without a null test.
    std::erase_if(m_marks, [](const OttavaMark& mark) { return mark.staff < 0; });
    // A mark between two staves was found for both: the nearer one keeps it.
    auto distance = [&](const OttavaMark& mark) {
        const StaffLine& line = *staffOf(mark);
        return std::abs((mark.rect.top + mark.rect.bottom) / 2 - (line.TopAt(mark.rect.left) + line.height / 2));
    };
    for (size_t i = 0; i < m_marks.size(); ++i) {
        for (size_t j = i + 1; j < m_marks.size(); ++j) {
            OttavaMark& a = m_marks[i];
            OttavaMark& b = m_marks[j];
            // Marks already dropped are skipped, so a loser cannot displace another mark.
            // Overlapping marks of the same staff both stay.
            if (a.staff < 0 || b.staff < 0 || a.staff == b.staff || !RectsMeet(a.rect, b.rect))
                continue;
            // Distances run from the figure's middle to the staff's: a figure at 500 between
            // staves centred on 424 and 600 stays with the first, 76 against 100. On a tie the
            // later mark stays.
            if (distance(a) >= distance(b))
                a.staff = -1;
            else
                b.staff = -1;
        }
    }
    std::erase_if(m_marks, [](const OttavaMark& mark) { return mark.staff < 0; });
}

// Tests the whole mark from figure to dashes; before a run, or after clearing, nothing overlaps.
bool OttavaLocator::OverlapsOttavaMark(const IntRect& r) const
{
    return std::any_of(m_marks.begin(), m_marks.end(), [&](const OttavaMark& mark) { return RectsMeet(mark.rect, r); });
}

void OttavaLocator::EmitOttavaMarks(CScoreBuilder& builder, int nCursor) const
{
    for (const OttavaMark& mark : m_marks) {
        // A mark whose stave cannot be selected is passed over, and the rest are still emitted.
        if (builder.SelectStave(nCursor, mark.staff))
            builder.EmitOttava(nCursor, mark.rect);
    }
}

} // namespace qv
