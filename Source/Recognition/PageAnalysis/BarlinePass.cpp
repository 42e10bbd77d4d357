#include "Recognition/PageAnalysis/BarlinePass.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/ProfileAnalysis.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/SystemBarlineAlignment.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

std::vector<BarSegment> FindBarSegments(const int16_t* profile, int count, int left, int level)
{
    std::vector<BarSegment> out;
    int i = 0;
    while (i < count && int(out.size()) < kMaxBarSegments) {
        if (profile[i] < level) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < count && profile[i] >= level)
            ++i;
        out.push_back({left + start, i - start});
    }
    return out;
}

CBarlinePass::CBarlinePass(const CRunImage& image, StaffTable& staves, BarlineTable& onStaff, BarlineTable& gaps,
                           int dpi)
    : image_(image), staves_(staves), onStaff_(onStaff), gaps_(gaps), dpi_(dpi), unit_(std::max(dpi / 64, 1))
{
}

BarlineCell* CBarlinePass::NextFreeCell(StaveBarlineList& list, int staff)
{
    int16_t& count = list.cells[0].left;
    if (count < 1)
        count = 1;
    if (count >= kBarlineCells) {
        LOG(WARNING) << "Barline list of staff " << staff << " is full (" << kBarlineCells - 1
                     << " candidates): further candidates are dropped";
        return nullptr;
    }
    BarlineCell& cell = list.cells[count];
    cell = BarlineCell{};
    return &cell;
}

// ---- Profiles -----------------------------------------------------------

bool CBarlinePass::Clip(ShortRect& r) const
{
    r.left = int16_t(std::max<int>(r.left, 0));
    r.top = int16_t(std::max<int>(r.top, 0));
    r.right = int16_t(std::min<int>(r.right, image_.Width()));
    r.bottom = int16_t(std::min<int>(r.bottom, image_.Height()));
    return r.left < r.right && r.top < r.bottom;
}

CBarlinePass::Profile CBarlinePass::Measure(ShortRect r, int16_t* buffer, bool perColumn) const
{
    Profile p;
    if (!Clip(r) || (perColumn ? r.right - r.left : r.bottom - r.top) > kBarProfileColumns)
        return p;
    if (perColumn)
        image_.ColumnProfile(r, p.min, p.max, p.mean, buffer);
    else
        image_.RowProfile(r, p.min, p.max, p.mean, buffer);
    p.height = r.bottom - r.top;
    p.width = r.right - r.left;
    p.valid = true;
    return p;
}

bool CBarlinePass::HasEmptyRow(const ShortRect& r) const
{
    const Profile p = Rows(r);
    // A window entirely off the page holds no ink.
    return !p.valid || p.min == 0;
}

int CBarlinePass::RowsWithInk(const ShortRect& rect)
{
    int16_t* rows = scratch_[2];
    const Profile p = Rows(rect, rows);
    if (!p.valid)
        return 0;
    int covered = 0;
    for (int i = 0; i < p.height; ++i)
        covered += rows[i] > 0;
    return covered;
}

int CBarlinePass::LongestBlankRows(const ShortRect& rect)
{
    int16_t* rows = scratch_[2];
    const Profile p = Rows(rect, rows);
    if (!p.valid)
        return 0;
    int longest = 0, run = 0;
    for (int i = 0; i < p.height; ++i) {
        run = rows[i] > 0 ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

void CBarlinePass::SelectStaff(int staff)
{
    current_ = staff;
    staves_.currentStaff = staff;
    staves_.currentEntry = &staves_.entries[staff];
}

StaveBreakpoint CBarlinePass::LinesAt(int x) const
{
    StaveBreakpoint record;
    record.x = x;
    StaffEntryLinesAtX(record, staves_.entries[current_]);
    return record;
}

int CBarlinePass::TopAt(int x) const
{
    return LinesAt(x).lineY[0];
}

int CBarlinePass::BottomAt(int x) const
{
    const StaveBreakpoint b = LinesAt(x);
    return b.lineY[std::max(b.lineCount - 1, 0)];
}

// The staff's band from its first and last breakpoints, U beyond its outer
// lines; short staves (three lines or fewer) are widened by a staff space.
// widenEach: each short breakpoint is widened whatever the other has (the
// staff scan); otherwise only when the first breakpoint is short.
ShortRect CBarlinePass::StaffBand(int staff, bool widenEach) const
{
    const StaffEntry& e = staves_.entries[staff];
    const int S = e.lineSpacing;
    const StaveBreakpoint& first = e.breakpoints[0];
    const StaveBreakpoint& last = e.breakpoints[std::max(e.breakpointCount - 1, 0)];
    auto ends = [&](const StaveBreakpoint& b, int& top, int& bottom) {
        top = b.lineY[0];
        bottom = b.lineY[std::max(b.lineCount - 1, 0)];
        const bool widen = widenEach ? b.lineCount <= 3 : first.lineCount <= 3 && b.lineCount <= 3;
        if (widen) {
            top -= S;
            bottom += S;
        }
    };
    int t1, b1, t2, b2;
    ends(first, t1, b1);
    ends(last, t2, b2);
    ShortRect r;
    r.left = int16_t(std::clamp(first.x - 4 * S, 0, image_.Width()));
    r.right = int16_t(std::clamp(e.right + 2 * S, 0, image_.Width()));
    r.top = int16_t(std::clamp(std::min(t1, t2) - unit_, 0, image_.Height()));
    r.bottom = int16_t(std::clamp(std::max(b1, b2) + unit_, 0, image_.Height()));
    return r;
}

// ---- The pass -----------------------------------------------------------

int CBarlinePass::GetBarlines()
{
    const std::size_t blockBytes = std::size_t(image_.Info().bytesPerRow) * 16 + 16;
    HGLOBAL handle = allocate_(GMEM_MOVEABLE | GMEM_ZEROINIT, blockBytes);
    block_ = static_cast<int16_t*>(GlobalLock(handle));
    if (block_ == nullptr) {
        GlobalFree(handle);
        ShowRecognitionMessage(kBarlineMemoryText, kBarlineMemoryCaption, MB_ICONERROR);
        return 0;
    }
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    ExtendStavesToTheMargin();
    for (int i = 0; i < count; ++i)
        MeasureColumnWeight(i);
    for (int i = 0; i < count; ++i)
        staves_.entries[i].barlineLinkFlags &= ~0x0E;
    for (int i = 1; i < count; ++i)
        if (staves_.entries[i].linkFlags & kSystemJoinsAbove)
            ScanGap(i);
    // Systems whose gaps show barlines get them placed in all their staves;
    // the others are scanned one by one.
    MergeSystemGapBarlines();
    GroupSystemsForBarlines();
    int systemStart = 0;
    bool systemScanned = false;
    for (int i = 0; i < count; ++i) {
        StaveBarlineList& list = onStaff_.lists[i];
        if (list.cells[0].left < 1)
            list.cells[0].left = 1;
        if (gaps_.lists[i].cells[0].left < 1)
            gaps_.lists[i].cells[0].left = 1;
        bool found = true;
        if ((staves_.entries[i].barlineLinkFlags & 2) == 0) {
            found = ScanStaff(i);
            systemScanned = true;
        }
        // At a system's end its staves are made to agree on their barlines
        // (unless its last staff showed nothing to scan).
        if ((staves_.entries[i].systemFlags & kSystemJoinsBelow) == 0) {
            if (systemScanned && found) {
                AlignSystemBarlines(staves_, onStaff_, unit_);
                NormalizeSystemBarlineWidths(systemStart, i + 1);
            }
            systemStart = i + 1;
            systemScanned = false;
        }
    }
    CompactBarlineLists();
    FindStaffBrackets();
    if (count > 0)
        SelectStaff(0);
    GlobalFree(handle);
    block_ = nullptr;
    return 1;
}

namespace {

// Makes room in a full staff entry: drops the inner breakpoint whose top
// line lies nearest the straight line between its neighbours, so that the
// staff's lines move least.
void DropStraightestBreakpoint(StaffEntry& e)
{
    const int n = e.breakpointCount;
    int drop = 1;
    long best = -1;
    for (int k = 1; k + 1 < n; ++k) {
        const StaveBreakpoint& a = e.breakpoints[k - 1];
        const StaveBreakpoint& b = e.breakpoints[k];
        const StaveBreakpoint& c = e.breakpoints[k + 1];
        if (c.x == a.x)
            continue;
        const long off = std::labs(long(b.lineY[0] - a.lineY[0]) * (c.x - a.x) - long(c.lineY[0] - a.lineY[0]) * (b.x - a.x)) /
                         (c.x - a.x);
        if (best < 0 || off < best) {
            best = off;
            drop = k;
        }
    }
    for (int k = drop; k + 1 < n; ++k)
        e.breakpoints[k] = e.breakpoints[k + 1];
    --e.breakpointCount;
}

} // namespace

int CBarlinePass::ExtendStavesToTheMargin()
{
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    int margin = 0;
    for (int i = 0; i < count; ++i)
        margin = std::max<int>(margin, staves_.entries[i].right);
    const int U = unit_;
    int extended = 0;
    for (int i = 0; i < count; ++i) {
        StaffEntry& e = staves_.entries[i];
        const int S = e.lineSpacing;
        if (S <= 0 || e.breakpointCount < 2 || e.breakpointCount > kMaxBreakpoints || e.right >= margin - 4 * S)
            continue;
        // The margin is the one at least two other staves share.
        int sharing = 0;
        for (int k = 0; k < count; ++k)
            sharing += k != i && staves_.entries[k].right >= margin - S;
        const StaveBreakpoint& last = e.breakpoints[e.breakpointCount - 1];
        if (sharing < 2 || last.lineCount < 4 || last.lineCount > kMaxStaveLines)
            continue;
        // Rows a unit inside the outer lines, so that a staff a little off
        // its lines' slope there still shows the stroke whole.
        const int top = last.lineY[0] + U, bottom = last.lineY[last.lineCount - 1] - U;
        ShortRect window{int16_t(margin - 2 * S), int16_t(top), int16_t(margin + S), int16_t(bottom)};
        if (!Clip(window) || window.bottom - window.top < 2 * S || window.right - window.left > kBarProfileColumns)
            continue;
        int16_t* p = scratch_[0];
        const Profile columns = Columns(window, p);
        if (!columns.valid)
            continue;
        // The rightmost stroke inked over every row, narrower than 4 x U.
        int right = columns.width;
        while (right > 0 && p[right - 1] < columns.height)
            --right;
        int left = right;
        while (left > 0 && p[left - 1] >= columns.height)
            --left;
        if (right == 0 || right - left >= 4 * U)
            continue;
        StaveBreakpoint end = last;
        end.x = window.left + right - 1; // the staff's last column, as the finder gives it
        if (e.breakpointCount == kMaxBreakpoints)
            DropStraightestBreakpoint(e);
        e.breakpoints[e.breakpointCount++] = end;
        e.right = end.x;
        ++extended;
    }
    return extended;
}

int CBarlinePass::MeasureColumnWeight(int staff)
{
    SelectStaff(staff);
    StaffEntry& e = staves_.entries[staff];
    int W = std::max(unit_ / 2, 2);
    const ShortRect band = StaffBand(staff, false);
    const int height = band.bottom - band.top;
    const int width = band.right - band.left;
    if (height > 0 && height < 2000 && width > 0 && block_ != nullptr) {
        int16_t lo, hi, mean;
        image_.ColumnProfile(band, lo, hi, mean, block_);
        std::vector<int16_t> histogram(std::size_t(9 + height) + 1, 0);
        const int largest = ProfileHistogram(band, block_, histogram.data());
        if (largest > 0) {
            histogram[6] = int16_t(e.lineSpacing);
            histogram[7] = int16_t(largest);
            W = FindHistogramPeak(histogram.data());
            // A column that crosses every line holds a pixel of each. A
            // peak below the line count falls on columns where a scan broke
            // the lines. Where the lines still cross most columns, the
            // barline tests must compare a line's flanks with the lines as
            // drawn there, so W is the commonest weight from the line count
            // up to a staff space. (Where most columns miss a line, the
            // lines are lost but for specks, and the low peak stands.)
            const int lines = e.breakpoints[0].lineCount;
            if (W < lines) {
                int crossing = 0;
                for (int v = lines; v <= height; ++v)
                    crossing += histogram[std::size_t(8 + v)];
                int most = 0;
                for (int v = lines; 2 * crossing > width && v < std::min<int>(e.lineSpacing, height); ++v)
                    if (histogram[std::size_t(8 + v)] > most) {
                        most = histogram[std::size_t(8 + v)];
                        W = v;
                    }
            }
        }
    }
    e.lineThickness = W;
    return W;
}

bool CBarlinePass::ScanStaff(int staff)
{
    SelectStaff(staff);
    const StaffEntry& e = staves_.entries[staff];
    StaveBarlineList& list = onStaff_.lists[staff];
    if (list.cells[0].left < 1)
        list.cells[0].left = 1;
    const int U = unit_, S = e.lineSpacing, W = e.lineThickness, L = e.left;
    const ShortRect window = StaffBand(staff, true);
    const int width = window.right - window.left;
    if (width <= 0 || window.bottom <= window.top || block_ == nullptr)
        return false;
    int level = 2 * W - W / 8;
    if (HighResolution())
        level = std::max(level, 2 * S);
    int16_t lo, hi, mean;
    image_.ColumnProfile(window, lo, hi, mean, block_);
    const std::vector<BarSegment> segments = FindBarSegments(block_, width, window.left, std::max(level, 1));
    if (segments.empty())
        return false;
    const int margin = S + W / 8;
    // The system test lets a line run on into a neighbouring staff; it
    // serves staves whose barlines were confirmed across a gap.
    const bool joined = (e.barlineLinkFlags & (kSystemJoinsAbove | kSystemJoinsBelow)) != 0;
    // A dotted barline (a dot in every space, no line) holds too little ink
    // for the level above at high resolution: its columns reach the lines'
    // weight and a staff space. Each such narrow run away from the
    // segments is tested after the scan.
    std::vector<BarSegment> dotted;
    if (!joined && HighResolution()) {
        std::size_t next = 0;
        for (const BarSegment& d : FindBarSegments(block_, width, window.left, W + S)) {
            while (next < segments.size() && segments[next].x + segments[next].width <= d.x)
                ++next;
            if (d.width < 2 * U && (next == segments.size() || segments[next].x >= d.x + d.width))
                dotted.push_back(d);
        }
    }
    const int n = int(segments.size());
    auto context = [&](int k) {
        SegmentContext c;
        c.x0 = segments[k].x;
        c.width = segments[k].width;
        c.previousEnd = k > 0 ? segments[k - 1].x + segments[k - 1].width : -1;
        c.nextStart = k + 1 < n ? segments[k + 1].x : -1;
        c.first = k == 0;
        c.last = k + 1 == n;
        return c;
    };
    auto previousCell = [&]() -> const BarlineCell* {
        return list.cells[0].left > 1 ? &list.cells[list.cells[0].left - 1] : nullptr;
    };
    // A staff scanned after the system step already lists the lines placed
    // there; the scan keeps those and does not list them a second time.
    const int placed = list.Count();
    auto alreadyPlaced = [&](const BarlineCell& cell) {
        for (int i = 1; i < placed; ++i)
            if (list.cells[i].kind != 0 && cell.left < list.cells[i].right && list.cells[i].left < cell.right)
                return true;
        return false;
    };
    int k = 0;
    // Left of the staff: recorded for their rectangles, never kept.
    for (; k < n && segments[k].x <= L - (U + 2) / 4 - 2 * U; ++k) {
        BarlineCell* cell = NextFreeCell(list, staff);
        if (cell == nullptr)
            return true;
        if (segments[k].width < 1000)
            ClassifySystemStaffBarline(context(k), margin, *cell, previousCell(), false, false);
        cell->kind = 0;
        ++list.cells[0].left;
    }
    // At the staff start: the system's opening line.
    for (; k < n && segments[k].x < L + U + U / 2; ++k) {
        if (segments[k].width >= 4 * U)
            break;
        BarlineCell* cell = NextFreeCell(list, staff);
        if (cell == nullptr)
            return true;
        const int kind = ClassifySystemStaffBarline(context(k), margin, *cell, previousCell(), false, false);
        if (kind == 0 || alreadyPlaced(*cell))
            continue;
        if (kind != kBarWeak) {
            cell->kind = kBarStart;
            if (segments[k].width > 2 * U) {
                cell->left = int16_t(L);
                cell->right = int16_t(L + U);
            }
        }
        ++list.cells[0].left;
    }
    for (; k < n; ++k) {
        if (segments[k].width >= 4 * U)
            continue;
        BarlineCell* cell = NextFreeCell(list, staff);
        if (cell == nullptr)
            return true;
        const SegmentContext c = context(k);
        int kind;
        if (joined)
            kind = ClassifySystemStaffBarline(c, margin, *cell, previousCell(), c.last && (e.linkFlags & 2) != 0,
                                              c.last && (e.linkFlags & 4) != 0);
        else
            kind = ClassifyStaffBarline(c, margin, *cell, previousCell());
        if (kind != 0 && !alreadyPlaced(*cell))
            ++list.cells[0].left;
    }
    bool dots = false;
    for (const BarSegment& d : dotted) {
        if (d.x < L + 2 * S || d.x + d.width > e.right ||
            !(DashedOverTheStaff(d.x, d.x + d.width) || TickFromAboveTheStaff(d.x, d.x + d.width)))
            continue;
        BarlineCell* cell = NextFreeCell(list, staff);
        if (cell == nullptr)
            return true;
        const StaveBreakpoint lines = LinesAt(d.x);
        cell->left = int16_t(d.x);
        cell->right = int16_t(d.x + d.width);
        cell->top = int16_t(lines.lineY[0] - U);
        cell->bottom = int16_t(lines.lineY[std::max(lines.lineCount - 1, 0)] + U);
        cell->kind = kBarThin;
        ++list.cells[0].left;
        dots = true;
    }
    // The lines the scan added join the placed ones in order of x.
    if (placed > 1 || dots)
        std::stable_sort(list.cells + 1, list.cells + list.Count(),
                         [](const BarlineCell& a, const BarlineCell& b) { return a.left < b.left; });    return true;
}

} // namespace qv
