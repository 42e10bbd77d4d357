#include "Recognition/PageAnalysis/StaveFinder.h"
#include "Recognition/PageAnalysis/LineTracing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace qv {

namespace {

// Scratch slots.
enum : int {
    kSlotContent = 0,
    kSlotSpanRows = 2,
    kSlotSpanColumns = 3,
    kSlotStripRows = 5,
    kSlotInkAbove = 7,
    kSlotTrim = 8,
};

ShortRect Short(int left, int top, int right, int bottom)
{
    return ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

// The union of two rectangles, an empty operand ignored.
// Items in the order of a small whole-number key, items with equal keys in
// the order they came (as a stable sort orders them), counted out by key: a
// page holds tens of thousands of line pieces over a few thousand rows and
// columns.
template <typename T, typename Key>
void SortByCount(std::vector<T>& items, Key key)
{
    if (items.empty())
        return;
    int64_t lo = key(items.front()), hi = lo;
    for (const T& item : items) {
        lo = std::min<int64_t>(lo, key(item));
        hi = std::max<int64_t>(hi, key(item));
    }
    std::vector<uint32_t> starts(std::size_t(hi - lo) + 2, 0);
    for (const T& item : items)
        ++starts[std::size_t(key(item) - lo) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<T> sorted(items.size());
    for (const T& item : items)
        sorted[starts[std::size_t(key(item) - lo)]++] = item;
    items.swap(sorted);
}

void SortByLeft(std::vector<IntRect>& pieces)
{
    SortByCount(pieces, [](const IntRect& p) { return int64_t(p.left); });
}

IntRect UnionRect(const IntRect& a, const IntRect& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? IntRect{} : b;
    if (b.IsEmpty())
        return a;
    return IntRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

IntRect Intersect(const IntRect& a, const IntRect& b)
{
    IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? IntRect{} : r;
}

std::vector<int32_t> Gaps(const StaveFinderStaff& staff)
{
    std::vector<int32_t> gaps;
    for (std::size_t i = 1; i < staff.lines.size(); ++i)
        gaps.push_back(staff.lines[i]->meanY - staff.lines[i - 1]->meanY);
    return gaps;
}

void SortLinesByMeanY(StaveFinderStaff& staff)
{
    std::stable_sort(staff.lines.begin(), staff.lines.end(),
                     [](const StaveFinderLine* a, const StaveFinderLine* b) { return a->meanY < b->meanY; });
}

// The box of a staff's lines as they stand now.
IntRect StaffLinesRect(const StaveFinderStaff& staff)
{
    IntRect r;
    for (StaveFinderLine* line : staff.lines)
        r = UnionRect(r, CStaveFinder::LineRect(*line));
    return r;
}

// The column where a staff's lines begin together, within a space of each
// other, but for the first runOn of them, which begin more than two spaces
// before it (a part name's letters chained onto them); -1 where they do not.
int LinesBeginTogetherAfter(const StaveFinderStaff& staff, std::size_t runOn, int space)
{
    std::vector<int> starts;
    for (StaveFinderLine* line : staff.lines)
        starts.push_back(CStaveFinder::LineRect(*line).left);
    if (starts.size() <= runOn + 1)
        return -1;
    std::sort(starts.begin(), starts.end());
    const int begin = starts[runOn];
    return begin - staff.rect.left > 2 * space && starts.back() - begin <= space ? begin : -1;
}

// Where a staff's lines begin: a part name chained onto one line starts
// that line in the margin, and the staff's box with it.
int LinesCommonLeft(const StaveFinderStaff& staff)
{
    const int begin = LinesBeginTogetherAfter(staff, 1, StaffMeanGap(staff));
    return begin >= 0 ? begin : staff.rect.left;
}

bool Similar(int p, int d)
{
    return std::abs(d - p) <= 2 || (d < 2 * p && p < 2 * d);
}

// Every gap a whole multiple of the smallest, within a quarter of it: the
// lines lie on one staff's grid, lines missing or not.
bool GapsOnGrid(const std::vector<int32_t>& gaps)
{
    if (gaps.empty())
        return false;
    const int small = *std::min_element(gaps.begin(), gaps.end());
    return small > 0 && std::all_of(gaps.begin(), gaps.end(), [small](int32_t g) {
               const int spacings = (g + small / 2) / small;
               return 4 * std::abs(g - spacings * small) <= small;
           });
}

// The spacings of the smallest gap the lines span, where they lie on its
// grid; 0 where they do not.
int SpacingsOnGrid(const std::vector<int32_t>& gaps)
{
    if (!GapsOnGrid(gaps))
        return 0;
    const int small = *std::min_element(gaps.begin(), gaps.end());
    int spacings = 0;
    for (int32_t g : gaps)
        spacings += (g + small / 2) / small;
    return spacings;
}

// No two of a staff's lines, put in order from the top, closer than half
// the given space: the rows a line of text chains its letters' tops and
// feet into are.
bool LinesHalfASpaceApart(StaveFinderStaff& staff, int32_t space)
{
    SortLinesByMeanY(staff);
    const std::vector<int32_t> gaps = Gaps(staff);
    return std::all_of(gaps.begin(), gaps.end(), [space](int32_t g) { return 2 * g >= space; });
}

// A gap of one staff space of the page, within a sixth (a pixel on small
// staves): the gap between two staves set a space and a third apart is not.
bool OneSpace(int32_t gap, int32_t space)
{
    return std::abs(gap - space) <= std::max(1, space / 6);
}

// Five lines a space apart, each gap within a sixth of the space.
bool EvenFiveLines(const StaveFinderStaff& staff, int32_t space)
{
    if (staff.lines.size() != 5)
        return false;
    const std::vector<int32_t> gaps = Gaps(staff);
    return std::all_of(gaps.begin(), gaps.end(), [space](int32_t g) { return OneSpace(g, space); });
}

// A staff with a line missing, as the repair sees it: one gap more than
// half as wide again as the smallest.
bool LacksALine(StaveFinderStaff& staff)
{
    SortLinesByMeanY(staff);
    const std::vector<int32_t> gaps = Gaps(staff);
    if (gaps.empty())
        return false;
    const int small = *std::min_element(gaps.begin(), gaps.end());
    return small + small / 2 < *std::max_element(gaps.begin(), gaps.end());
}

// The mean column of a line's pieces, the column its mean y belongs to.
int32_t MeanX(const StaveFinderLine& line)
{
    if (line.pieces.empty())
        return 0;
    int64_t sum = 0;
    for (const IntRect& p : line.pieces)
        sum += p.left + p.right;
    return int32_t(sum / (2 * int64_t(line.pieces.size())));
}

// The slope (rows per column) of a staff's lines: a least-squares line
// through the middles of each line's pieces, weighted by their length, the
// lines' slopes averaged by their lengths. 0 for a level staff.
double StaffSlope(const StaveFinderStaff& staff)
{
    double slopes = 0, weights = 0;
    for (const StaveFinderLine* line : staff.lines) {
        double w = 0, sx = 0, sy = 0;
        for (const IntRect& p : line->pieces) {
            w += p.Width();
            sx += p.Width() * (p.left + p.right) / 2.0;
            sy += p.Width() * (p.top + p.bottom) / 2.0;
        }
        if (w <= 0)
            continue;
        const double mx = sx / w, my = sy / w;
        double sxx = 0, sxy = 0;
        for (const IntRect& p : line->pieces) {
            const double dx = (p.left + p.right) / 2.0 - mx, dy = (p.top + p.bottom) / 2.0 - my;
            sxx += p.Width() * dx * dx;
            sxy += p.Width() * dx * dy;
        }
        if (sxx <= 0)
            continue;
        slopes += w * (sxy / sxx);
        weights += w;
    }
    return weights > 0 ? slopes / weights : 0.0;
}

// The sum of top + bottom of a line's pieces over the columns left..right;
// n is how many pieces lie there.
int64_t LineRowSumOver(const StaveFinderLine& line, int left, int right, int& n)
{
    int64_t sum = 0;
    n = 0;
    for (const IntRect& p : line.pieces)
        if (p.left < right && left < p.right) {
            sum += p.top + p.bottom;
            ++n;
        }
    return sum;
}

// The mean y of a line's pieces over the columns left..right, or its mean y
// when none lies there.
int LineYOver(const StaveFinderLine& line, int left, int right)
{
    int n = 0;
    const int64_t sum = LineRowSumOver(line, left, right, n);
    return n > 0 ? int(sum / (2 * n)) : line.meanY;
}

// Ledger lines of neighbouring notes chain into lines, five of them into a
// narrow staff. They go on a staff's grid: the first lies a spacing beyond
// the staff's outer line, which spans their columns. A staff of its own
// (an ossia, a coda fragment) stands clear of the next staff by more.
bool IsLedgerLineStack(const StaveFinderStaff& stack, const StaveFinderStaff& staff)
{
    const IntRect& r = stack.rect;
    if (stack.lines.empty() || staff.lines.size() < 4 || &stack == &staff ||
        2 * r.Width() > staff.rect.Width() || r.left < staff.rect.left || staff.rect.right < r.right)
        return false;
    // A single ledger line lies a spacing of the staff beyond it.
    const int spacing = stack.lines.size() >= 2 ? StaffMeanGap(stack) : StaffMeanGap(staff);
    const int below = stack.lines.front()->meanY - LineYOver(*staff.lines.back(), r.left, r.right);
    const int above = LineYOver(*staff.lines.front(), r.left, r.right) - stack.lines.back()->meanY;
    return 4 * std::abs(below - spacing) <= spacing || 4 * std::abs(above - spacing) <= spacing;
}

} // namespace

int32_t StaffMeanGap(const StaveFinderStaff& staff)
{
    const int n = int(staff.lines.size());
    if (n < 2)
        return 0;
    int sum = 0;
    for (int32_t g : Gaps(staff))
        sum += g;
    return (sum + (n - 1) / 2) / (n - 1);
}

namespace {

// The mean space of a five-line staff that is no part of a split system,
// its lines put in order from the top; 0 for any other staff.
int32_t SpaceOfWholeFiveLineStaff(StaveFinderStaff& staff)
{
    if (staff.deleted || staff.lines.size() != 5 || staff.flags != 0)
        return 0;
    SortLinesByMeanY(staff);
    return StaffMeanGap(staff);
}

} // namespace

CStaveFinder::CStaveFinder(const CRunImage* runImage, const PageBitmapInfo* pageInfo)
    : runImage_(runImage), pageInfo_(pageInfo)
{
}

CStaveFinder::~CStaveFinder() = default;

int16_t* CStaveFinder::GetScratch(int slot, int n)
{
    Scratch& s = scratch_[slot];
    if (s.capacity < n) {
        s.buffer.reset(new int16_t[std::size_t(std::max(n, 1))]);
        s.capacity = n;
    }
    return s.buffer.get();
}

// ---------------------------------------------------------------------------
// Lines and staves

const IntRect& CStaveFinder::LineRect(StaveFinderLine& line)
{
    if (line.rect.IsEmpty()) {
        IntRect r;
        for (const IntRect& p : line.pieces)
            r = UnionRect(r, p);
        line.rect = r;
    }
    return line.rect;
}

void CStaveFinder::ComputeMeanY(StaveFinderLine& line)
{
    if (line.pieces.empty()) {
        line.meanY = 0;
        return;
    }
    int64_t sum = 0;
    for (const IntRect& p : line.pieces)
        sum += p.top + p.bottom;
    line.meanY = int32_t(sum / (2 * int64_t(line.pieces.size())));
}

StaveFinderLine* CStaveFinder::NewLine()
{
    lines_.push_back(std::make_unique<StaveFinderLine>());
    return lines_.back().get();
}

StaveFinderStaff* CStaveFinder::NewStaff()
{
    staves_.push_back(std::make_unique<StaveFinderStaff>());
    return staves_.back().get();
}

void CStaveFinder::TakeLine(StaveFinderStaff& staff, StaveFinderLine& line)
{
    if (staff.lines.empty() && !line.pieces.empty())
        staff.rect = line.pieces.front();
    staff.lines.push_back(&line);
    line.owner = &staff;
    for (const IntRect& p : line.pieces)
        staff.rect = UnionRect(staff.rect, p);
}

void CStaveFinder::DeleteStaff(StaveFinderStaff& staff)
{
    for (StaveFinderLine* line : staff.lines)
        if (line->owner == &staff)
            line->owner = nullptr;
    staff.lines.clear();
    staff.deleted = true;
}

void CStaveFinder::DeleteLine(StaveFinderLine& line)
{
    line.pieces.clear();
    line.rect = IntRect{};
    line.owner = nullptr;
    line.deleted = true;
}

void CStaveFinder::RemoveDeleted()
{
    std::erase_if(staves_, [](const auto& s) { return s->deleted; });
    std::erase_if(lines_, [](const auto& l) { return l->deleted; });
}

// ---------------------------------------------------------------------------
// Run

namespace {

// The summed widths of the staves of four lines or more: what of the page a
// reading covers with staves.
int64_t WholeStaffWidth(const std::vector<std::unique_ptr<StaveFinderStaff>>& staves)
{
    int64_t total = 0;
    for (const auto& s : staves) {
        if (s->deleted || s->lines.size() < 4)
            continue;
        total += StaffLinesRect(*s).Width();
    }
    return total;
}

} // namespace

bool CStaveFinder::Run()
{
    FindContentRect();
    if (contentRect_.IsEmpty())
        return false;
    FindPiecesInStrips();
    // The pieces and the lines they chain into are the run image's alone: a
    // second reading starts from those lines instead of searching the strips
    // and chaining the pieces again.
    ChainPieces();
    std::vector<IntRect> chainedPieces = pieces_;
    std::vector<std::unique_ptr<StaveFinderLine>> chainedLines;
    chainedLines.reserve(lines_.size());
    for (const auto& line : lines_)
        chainedLines.push_back(std::make_unique<StaveFinderLine>(*line));
    const double chainedThickness = meanPieceThickness_;
    piecesChained_ = true;
    bool joined = false;
    const bool found = Search(true, joined);
    if (!joined)
        return found;
    // Joined lines can group with their neighbours differently from the
    // dashes they were (a slanted page read as it lies steps its lines from
    // row to row): where the page read without joining covers more of it
    // with staves, that reading is kept.
    CStaveFinder plain(runImage_, pageInfo_);
    plain.turn_ = turn_;
    plain.contentRect_ = contentRect_;
    plain.stripCount_ = stripCount_;
    plain.pieces_ = std::move(chainedPieces);
    plain.lines_ = std::move(chainedLines);
    plain.meanPieceThickness_ = chainedThickness;
    plain.piecesChained_ = true;
    bool unused = false;
    if (!plain.Search(false, unused) || (found && WholeStaffWidth(staves_) >= WholeStaffWidth(plain.staves_)))
        return found;
    std::swap(contentRect_, plain.contentRect_);
    std::swap(stripCount_, plain.stripCount_);
    pieces_.swap(plain.pieces_);
    lines_.swap(plain.lines_);
    staves_.swap(plain.staves_);
    std::swap(meanPieceThickness_, plain.meanPieceThickness_);
    std::swap(pageLineSpacing_, plain.pageLineSpacing_);
    return true;
}

void CStaveFinder::GroupAndPartLines(bool cutNames)
{
    GroupLinesIntoStaves();
    for (auto& line : lines_)
        ComputeMeanY(*line);
    SplitStaves();
    if (cutNames)
        CutNamesOffLines();
    SplitFarApartLines();
    JoinInterleavedStaves(true);
}

bool CStaveFinder::Search(bool joinDashedLines, bool& joined)
{
    joined = BuildLines(joinDashedLines);
    bridgeLostStretches_ = joined;
    for (auto& line : lines_)
        NormaliseLine(*line);
    GroupAndPartLines(true);
    if (!FilterStaves()) {
        // A page whose only staff has a line broken in two (a tie or slur
        // lying along it takes the middle, a scan drops a stretch) holds no
        // staff of five lines until the repair joins the halves. Where the
        // page has a staff of five lines the repair comes after the filter.
        // Nor does a page whose one staff changes its lines from measure to
        // measure, where a name chained onto a line kept that line from the
        // others' group: cut off, the lines group again.
        if (CutNamesOffLinesBetweenNeighbours()) {
            for (auto& staff : staves_)
                DeleteStaff(*staff);
            RemoveDeleted();
            GroupAndPartLines(false);
        }
        JoinInterleavedStaves();
        RepairStaves();
        if (!FilterStaves())
            return false;
    }
    FilterStaves();
    TakeChangedLines();
    RegroupLinesSharingAnEnd();
    RegroupStaffBrokenIntoDashes();
    RegroupPackedStaves();
    RepairStaves();
    MergeStaves();
    RegroupLinesSharingAnEnd(true);
    DropShortSixthLines();
    JoinStaffHalves();
    JoinStaffSides();
    DropLedgerLineStacks();
    JoinPartsOfAStaffLostBetween();
    DealPackedStaves();
    SortByRank();
    AssignGroups();
    ComputePageLineSpacing();
    DropMarginLines();
    SetPartFlags();
    TrimStaffEnds();
    RemoveDeleted();
    DropPiecesOffTheStaff();
    RunStavesOnOverLostStarts();
    RunStavesOnToTheirBarlines();
    RunStavesBackToTheirClefs();
    return true;
}

void CStaveFinder::FindContentRect()
{
    contentRect_ = IntRect{};
    const int width = runImage_->Width(), height = runImage_->Height();
    if (width < 2 || height < 2)
        return;
    int16_t lo, hi, mean;
    IntRect r;
    int16_t* profile = GetScratch(kSlotContent, std::max(width, height));
    // Rows and columns at least half black are scanner borders.
    runImage_->RowProfile(Short(0, 0, width - 1, height - 1), lo, hi, mean, profile);
    for (int y = 0; y < height - 1; ++y)
        if (profile[y] < width / 2) {
            r.top = y;
            break;
        }
    // The rectangle's right and bottom are exclusive, as every profile
    // reads them: with the last row of ink as the bottom, a one-staff page
    // with nothing under the staff lost its bottom line to the strips.
    for (int y = height - 2; y >= 0; --y)
        if (profile[y] < width / 2) {
            r.bottom = y + 1;
            break;
        }
    runImage_->ColumnProfile(Short(0, 0, width - 1, height - 1), lo, hi, mean, profile);
    for (int x = 0; x < width - 1; ++x)
        if (profile[x] < height / 2) {
            r.left = x;
            break;
        }
    for (int x = width - 2; x >= 0; --x)
        if (profile[x] < height / 2) {
            r.right = x + 1;
            break;
        }

    // Then the ink inside the borders.
    const IntRect before = r;
    const int H = before.Height(), W = before.Width();
    if (H > 0 && W > 0) {
        runImage_->RowProfile(Short(before.left, before.top, before.right, before.bottom), lo, hi, mean, profile);
        const int t = std::max(H / 500, 3);
        for (int i = H - 1; i >= 0; --i)
            if (profile[i] > t) {
                r.bottom = before.top + i + 1;
                break;
            }
        for (int i = 0; i < H; ++i)
            if (profile[i] > t) {
                r.top = before.top + i;
                break;
            }
        runImage_->ColumnProfile(Short(before.left, before.top, before.right, before.bottom), lo, hi, mean, profile);
        const int tw = std::max(W / 500, 3);
        for (int i = W - 1; i >= 0; --i)
            if (profile[i] > tw) {
                r.right = before.left + i + 1;
                break;
            }
        for (int i = 0; i < W; ++i)
            if (profile[i] > tw) {
                r.left = before.left + i;
                break;
            }
    }
    contentRect_ = r;
}

void CStaveFinder::FindPiecesInStrips()
{
    stripCount_ = 16;
    const int W = contentRect_.Width();
    const int width = runImage_->Width(), height = runImage_->Height();
    const int c = (W / 16) / 4;
    for (int i = 0; i < stripCount_; ++i) {
        IntRect strip;
        strip.left = contentRect_.left + i * W / 16 - (i > 0 ? c : 0);
        strip.right = contentRect_.left + (i + 1) * W / 16 - 1 + (i < 15 ? c : 0);
        strip.top = contentRect_.top;
        strip.bottom = contentRect_.bottom;
        strip.right = std::min(strip.right, width);
        if (strip.IsEmpty())
            continue;
        const int rowsCount = strip.Height();
        int16_t* rows = GetScratch(kSlotStripRows, rowsCount);
        int16_t lo, hi, mean;
        runImage_->RowProfile(Short(strip.left, strip.top, strip.right, strip.bottom), lo, hi, mean, rows);
        if (hi == 0)
            continue;
        const int t = lo + std::max((mean - lo) / 4, 5);
        for (int y = 0; y < rowsCount;) {
            if (rows[y] <= t) {
                ++y;
                continue;
            }
            const int bandTop = y;
            while (y < rowsCount && rows[y] > t)
                ++y;
            IntRect band{strip.left - 2, strip.top + bandTop - 2, strip.right + 2, strip.top + y + 2};
            band.left = std::clamp(band.left, 0, width - 1);
            band.right = std::clamp(band.right, 0, width - 1);
            band.top = std::clamp(band.top, 0, height - 1);
            band.bottom = std::clamp(band.bottom, 0, height - 1);
            if (band.IsEmpty())
                continue;
            const int columnsCount = band.Width();
            // Only whether a column holds ink in the band matters here: a
            // bit a column. A span runs over inked columns and gaps of fewer
            // than five empty ones.
            bandInk_.resize(std::size_t(columnsCount + 63) / 64);
            runImage_->MarkColumnsWithBlack(band.left, band.right, band.top, band.bottom, bandInk_.data());
            // The first column from x on that holds ink (flip 0) or none
            // (flip all ones), or columnsCount.
            auto next = [&](int x, uint64_t flip) {
                for (std::size_t i = std::size_t(x / 64); i < bandInk_.size(); ++i) {
                    uint64_t w = bandInk_[i] ^ flip;
                    if (i == std::size_t(x / 64))
                        w &= ~uint64_t(0) >> (x % 64);
                    if (w != 0)
                        return std::min(columnsCount, int(64 * i) + std::countl_zero(w));
                }
                return columnsCount;
            };
            for (int x = next(0, 0); x < columnsCount; x = next(x, 0)) {
                const int spanStart = x;
                for (;;) {
                    x = next(x, ~uint64_t(0));
                    if (x >= columnsCount)
                        break;
                    const int ink = next(x, 0);
                    if (ink - x >= 5 || ink >= columnsCount)
                        break;
                    x = ink;
                }
                FindPiecesInSpan(IntRect{band.left + spanStart, band.top, band.left + x, band.bottom});
            }
        }
    }
}

void CStaveFinder::FindPiecesInSpan(const IntRect& span)
{
    const int width = runImage_->Width(), height = runImage_->Height();
    const int H = span.Height(), Wd = span.Width();
    if (H <= 0 || Wd <= 0)
        return;
    int16_t* rows = GetScratch(kSlotSpanRows, H);
    int16_t lo, hi, mean;
    runImage_->RowProfile(Short(span.left, span.top, span.right, span.bottom), lo, hi, mean, rows);
    const int a = (hi + 2 * mean) / 3;
    for (int y = 0; y < H;) {
        if (rows[y] < a || hi == 0) {
            ++y;
            continue;
        }
        const int bandTop = y;
        while (y < H && rows[y] >= a)
            ++y;
        const int bandHeight = y - bandTop;
        const IntRect band{span.left, span.top + bandTop, span.right, span.top + y};
        if (bandHeight >= Wd)
            continue;
        // The columns' ink over the band and three rows on each side; the
        // line test counts the rows further around into the same buffer.
        IntRect grown{band.left, std::max(band.top - 3, 0), band.right, std::min(band.bottom + 3, height)};
        grown.right = std::min(grown.right, width);
        bandCounts_.assign(std::size_t(Wd), 0);
        runImage_->AddBlackColumns(grown.top, grown.bottom, grown.left, grown.right, bandCounts_.data());
        int16_t* d = GetScratch(kSlotSpanColumns, Wd);
        for (int j = 0; j < Wd; ++j)
            d[j] = int16_t(bandCounts_[std::size_t(j)]);
        if (!IsLineBand(band, bandCounts_.data()))
            continue;
        // A piece runs over inked columns while each column's count is like
        // those of the two columns before it and, past its sixth column, is
        // half the band's height; the column that ends it may start the next.
        for (int j = 0; j < Wd;) {
            while (j < Wd && d[j] == 0)
                ++j;
            if (j == Wd)
                break;
            const int u = j;
            for (++j; j < Wd; ++j) {
                const int v = d[j], length = j - u;
                if (v == 0 || (length > 2 && !Similar(d[j - 2], v)) || (length > 1 && !Similar(d[j - 1], v)) ||
                    (length > 5 && 2 * v < bandHeight))
                    break;
            }
            // The piece keeps the rows from its first to its last with ink in
            // its columns: only the rows at its ends are tested.
            IntRect piece{span.left + u, band.top, span.left + j, band.bottom};
            while (piece.top < piece.bottom && !runImage_->RowHasBlack(piece.top, piece.left, piece.right))
                ++piece.top;
            while (piece.bottom > piece.top && !runImage_->RowHasBlack(piece.bottom - 1, piece.left, piece.right))
                --piece.bottom;
            if (!piece.IsEmpty())
                pieces_.push_back(piece);
        }
    }
}

bool CStaveFinder::IsLineBand(const IntRect& band, int32_t* counts) const
{
    const int h = band.Height(), w = band.Width();
    const int reach = 2 * h + 5;
    const int top = std::max(band.top - reach, 0), bottom = std::min(band.bottom + reach, runImage_->Height());
    // The rows counted afresh in one pass: the rows above and below the
    // pieces' own counts, added to them in two, cost more.
    std::fill(counts, counts + w, 0);
    runImage_->AddBlackColumns(top, bottom, band.left, band.right, counts);
    int n = 0;
    for (int x = 0; x < w; ++x)
        if (counts[x] > 3 * h)
            ++n;
    return n < std::min(w - 1, 9 * w / 10);
}

bool CStaveFinder::BuildLines(bool joinDashedLines)
{
    if (!piecesChained_)
        ChainPieces();
    piecesChained_ = false;
    const bool joined = joinDashedLines && JoinDashedLines();

    // A twentieth of the page: a staff of one short measure at a small staff
    // size (a page of a single chord) is narrower than a tenth. Shorter lines
    // than a staff needs still come and go (ledger lines, beams, underlines):
    // only lines that five of the same ends and spacing join make a staff.
    const int minWidth = runImage_->Width() / 20;
    for (auto& line : lines_)
        if (LineRect(*line).Width() < minWidth)
            DeleteLine(*line);
    RemoveDeleted();
    return joined;
}

void CStaveFinder::ChainPieces()
{
    SortByLeft(pieces_);
    // The strips overlap: the same piece seen twice becomes one. A piece
    // takes in the pieces of its rows that begin before it ends, left to
    // right; walking each pair of rows on its own keeps a page's thousands
    // of pieces from each being compared with every piece it overlaps.
    std::vector<bool> gone(pieces_.size(), false);
    // Keys ordered by top, bottom and place in the left-to-right order (rows
    // are below 32768, see kMaxRunImageSide).
    std::vector<uint64_t> byRows(pieces_.size());
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        byRows[i] = uint64_t(uint16_t(pieces_[i].top)) << 48 | uint64_t(uint16_t(pieces_[i].bottom)) << 32 | i;
    SortByCount(byRows, [](uint64_t key) { return int64_t((key >> 32) & 0xFFFF); });
    SortByCount(byRows, [](uint64_t key) { return int64_t(key >> 48); });
    for (std::size_t i = 0; i < byRows.size();) {
        IntRect& q = pieces_[uint32_t(byRows[i])];
        std::size_t j = i + 1;
        for (; j < byRows.size() && byRows[j] >> 32 == byRows[i] >> 32; ++j) {
            const IntRect& p = pieces_[uint32_t(byRows[j])];
            if (p.left > q.right)
                break;
            q.right = std::max(q.right, p.right);
            gone[uint32_t(byRows[j])] = true;
        }
        i = j;
    }
    std::vector<IntRect> kept;
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (!gone[i])
            kept.push_back(pieces_[i]);
    pieces_.swap(kept);

    double area = 0, widths = 0;
    for (const IntRect& p : pieces_) {
        area += double(p.Width()) * p.Height();
        widths += p.Width();
    }
    meanPieceThickness_ = widths > 0 ? area / widths : 0;

    // Thick pieces (beams, solid blocks) are cut into line-thick slices.
    const int sliceHeight = 2 * int(std::ceil(meanPieceThickness_));
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const IntRect p = pieces_[i];
        const int H = p.Height();
        if (H <= 4 * meanPieceThickness_ || sliceHeight <= 0)
            continue;
        const int n = H / sliceHeight;
        if (n <= 0)
            continue;
        for (int k = 0; k < n; ++k) {
            IntRect slice{p.left, p.top + H * k / n, p.right, p.top + H * (k + 1) / n};
            if (k == 0)
                pieces_[i] = slice;
            else
                pieces_.push_back(slice);
        }
    }
    SortByLeft(pieces_);
    LinkPiecesIntoLines();
    SplitDoubledLines();
}

int CStaveFinder::MaxLineThickness() const
{
    return 2 * int(meanPieceThickness_ + 0.5) + 1;
}

bool CStaveFinder::CanStartLine(const IntRect& piece) const
{
    return piece.Height() <= MaxLineThickness() && 4 * piece.Height() < piece.Width();
}

void CStaveFinder::LinkPiecesIntoLines()
{
    // The pieces come left to right and a piece joins a piece that ends at
    // most its reach before it, so a line that ends further left than the
    // longest reach before the current piece can take no later piece and
    // leaves the lines looked at. The rest are found through bands of rows:
    // a line is listed in every band its rows cross, and a piece looks only
    // at the lines of the bands its own rows (and the row on each side)
    // cross, in the order the lines were begun (the first of equally good
    // lines takes the piece). Within a line, the pieces before one whose line
    // so far ends out of reach are out of reach too. On a full page this
    // keeps each piece from looking at every line of the page.
    constexpr int kBand = 8;
    int tallest = 0;
    for (const IntRect& p : pieces_)
        tallest = std::max(tallest, p.Height());
    const int longestReach = 20 * std::max(2, tallest);
    struct Open {
        StaveFinderLine* line;
        std::vector<int32_t> rightSoFar; // the line's right end over its first k + 1 pieces
        int firstBand;                   // the bands the line is listed in
        int lastBand;
        bool gone;
    };
    std::vector<Open> open;
    std::vector<std::vector<uint32_t>> bands(std::size_t(runImage_->Height() / kBand + 2));
    auto bandOf = [&](int y) { return std::clamp(y, 0, runImage_->Height() + 1) / kBand; };
    auto list = [&](uint32_t id) {
        Open& o = open[id];
        const int first = bandOf(o.line->rect.top), last = bandOf(o.line->rect.bottom);
        for (int b = first; b <= last; ++b)
            if (b < o.firstBand || b > o.lastBand)
                bands[std::size_t(b)].push_back(id);
        o.firstBand = std::min(o.firstBand, first);
        o.lastBand = std::max(o.lastBand, last);
    };
    auto begin = [&](StaveFinderLine& line) {
        Open o{&line, {}, std::numeric_limits<int>::max(), -1, false};
        for (const IntRect& p : line.pieces)
            o.rightSoFar.push_back(std::max(o.rightSoFar.empty() ? p.right : o.rightSoFar.back(), p.right));
        if (o.rightSoFar.empty())
            return;
        open.push_back(std::move(o));
        list(uint32_t(open.size() - 1));
    };
    for (auto& line : lines_)
        begin(*line);
    std::vector<uint32_t> seen(open.size(), 0), candidates;
    uint32_t stamp = 0;
    for (const IntRect& Q : pieces_) {
        const int hQ = Q.Height();
        // A piece's distance from Q is the mean of their middles' gap and
        // their nearest edges' gap, kept in quarter rows (whole numbers).
        const int middlesQ = Q.top + Q.bottom;
        uint32_t best = uint32_t(open.size());
        int bestQuarters = std::numeric_limits<int>::max();
        int bestDiff = std::numeric_limits<int>::max();
        const int reach = 20 * std::max(2, hQ);
        const int farLeft = Q.left - reach;
        ++stamp;
        seen.resize(open.size(), 0);
        candidates.clear();
        for (int b = bandOf(Q.top - 1); b <= bandOf(Q.bottom + 1); ++b) {
            std::vector<uint32_t>& band = bands[std::size_t(b)];
            for (std::size_t i = 0; i < band.size();) {
                const uint32_t id = band[i];
                Open& o = open[id];
                if (o.gone || o.line->rect.right < Q.left - longestReach) {
                    o.gone = true;
                    band[i] = band.back();
                    band.pop_back();
                    continue;
                }
                if (seen[id] != stamp) {
                    seen[id] = stamp;
                    candidates.push_back(id);
                }
                ++i;
            }
        }
        std::sort(candidates.begin(), candidates.end());
        for (const uint32_t id : candidates) {
            const StaveFinderLine& line = *open[id].line;
            const IntRect& lr = line.rect;
            // No piece of a line that ends far left of Q or lies apart
            // vertically can qualify.
            if (lr.right < farLeft || lr.top - Q.bottom >= 2 || Q.top - lr.bottom >= 2)
                continue;
            const std::vector<int32_t>& rightSoFar = open[id].rightSoFar;
            for (std::size_t i = line.pieces.size(); i-- > 0;) {
                if (rightSoFar[i] < farLeft)
                    break;
                const IntRect& S = line.pieces[i];
                if (!(Q.top - S.bottom < 2 && S.top - Q.bottom < 2) || S.left > Q.left)
                    continue;
                const int hS = S.Height();
                const int k = std::abs(Q.top - S.top) < 2 && std::abs(Q.bottom - S.bottom) < 2 ? 20 : 8;
                const int m = std::max(2, std::min(hS, hQ));
                if (!(Q.left < S.right || Q.left - S.right < k * m))
                    continue;
                const int e = std::min({std::abs(S.top - Q.top), std::abs(S.bottom - Q.bottom),
                                        2 * std::min(std::abs(S.top - Q.bottom), std::abs(S.bottom - Q.top))});
                const int quarters = std::abs(S.top + S.bottom - middlesQ) + 2 * e;
                if (quarters > 4 * (std::min(hS, hQ) + 1))
                    continue;
                const int diff = std::abs(hS - hQ);
                if (quarters < bestQuarters || (quarters == bestQuarters && diff < bestDiff)) {
                    bestQuarters = quarters;
                    bestDiff = diff;
                    best = id;
                }
            }
        }
        if (best < open.size()) {
            StaveFinderLine& line = *open[best].line;
            line.rect = UnionRect(line.rect, Q);
            line.pieces.push_back(Q);
            open[best].rightSoFar.push_back(std::max(open[best].rightSoFar.back(), Q.right));
            list(best);
        } else if (CanStartLine(Q)) {
            StaveFinderLine* line = NewLine();
            line->pieces.push_back(Q);
            line->rect = Q;
            begin(*line);
        }
    }
}

void CStaveFinder::SplitDoubledLines()
{
    const int thickest = MaxLineThickness();
    const int minWidth = runImage_->Width() / 20;
    // Lines appended by a split are looked at in turn: a chain can cross
    // more than two lines.
    for (std::size_t li = 0; li < lines_.size(); ++li) {
        StaveFinderLine& line = *lines_[li];
        const IntRect r = LineRect(line);
        if (r.Height() < 2 * thickest || r.Width() < minWidth)
            continue;
        // Per column, the topmost bottom and the lowest top of the line's
        // line-like pieces there: a column where these lie apart by more
        // than a line's thickness holds two lines, the divider between.
        const int width = r.Width();
        std::vector<int32_t> upperBottom(std::size_t(width), std::numeric_limits<int32_t>::max());
        std::vector<int32_t> lowerTop(std::size_t(width), std::numeric_limits<int32_t>::min());
        for (const IntRect& q : line.pieces) {
            if (!CanStartLine(q))
                continue;
            for (int x = q.left; x < q.right; ++x) {
                const std::size_t c = std::size_t(x - r.left);
                upperBottom[c] = std::min(upperBottom[c], q.bottom);
                lowerTop[c] = std::max(lowerTop[c], q.top);
            }
        }
        std::vector<int32_t> divider(std::size_t(width), -1);
        int doubled = 0;
        for (int c = 0; c < width; ++c)
            if (lowerTop[std::size_t(c)] > upperBottom[std::size_t(c)] &&
                lowerTop[std::size_t(c)] - upperBottom[std::size_t(c)] >= thickest) {
                divider[std::size_t(c)] = (lowerTop[std::size_t(c)] + upperBottom[std::size_t(c)]) / 2;
                ++doubled;
            }
        if (doubled < minWidth || 2 * doubled < width)
            continue;
        // Columns holding one line take the divider of the nearest column
        // holding two, so the split follows a slanted page's rows.
        int last = -1;
        for (int c = 0; c < width; ++c) {
            if (divider[std::size_t(c)] >= 0) {
                if (last < 0)
                    std::fill(divider.begin(), divider.begin() + c, divider[std::size_t(c)]);
                else
                    for (int k = last + 1; k < c; ++k)
                        divider[std::size_t(k)] = divider[std::size_t(k - last <= c - k ? last : c)];
                last = c;
            }
        }
        std::fill(divider.begin() + last + 1, divider.end(), divider[std::size_t(last)]);
        std::vector<IntRect> upper, lower;
        for (const IntRect& q : line.pieces) {
            const int mid = std::clamp((q.left + q.right) / 2, r.left, r.right - 1);
            (q.top + q.bottom < 2 * divider[std::size_t(mid - r.left)] ? upper : lower).push_back(q);
        }
        if (upper.empty() || lower.empty())
            continue;
        line.pieces.swap(upper);
        line.rect = IntRect{};
        StaveFinderLine* below = NewLine();
        below->pieces.swap(lower);
        LineRect(*below);
        LineRect(*lines_[li]);
    }
}

namespace {

// The middle row and slope of a line near one of its ends, from its thin
// pieces within columns from..to (least squares, each piece weighted by its
// length); level where they span too few columns to give a slope.
struct LineEnd {
    bool thin = false;  // no piece near the end thicker than a line
    bool fitted = false;
    bool sloped = false;
    double y = 0;       // at column x
    double slope = 0;
    int x = 0;
};

LineEnd FitLineEnd(const std::vector<IntRect>& pieces, int near0, int near1, int from, int to, int thickest, int x)
{
    LineEnd end;
    end.x = x;
    end.thin = true;
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (const IntRect& p : pieces) {
        if (p.Height() > thickest) {
            if (p.right > near0 && p.left < near1)
                end.thin = false;
            continue;
        }
        if (p.right <= from || p.left >= to)
            continue;
        const double w = p.Width(), cx = (p.left + p.right) / 2.0 - x, cy = (p.top + p.bottom) / 2.0;
        sw += w;
        sx += w * cx;
        sy += w * cy;
        sxx += w * cx * cx;
        sxy += w * cx * cy;
        lo = std::min(lo, p.left);
        hi = std::max(hi, p.right);
    }
    if (sw == 0)
        return end;
    end.fitted = true;
    const double det = sw * sxx - sx * sx;
    // Sixty columns hold a drift of one row at the steepest slant the
    // deskew leaves for a second reading (a degree).
    end.sloped = hi - lo >= 60 && det > 0;
    if (end.sloped) {
        end.slope = (sw * sxy - sx * sy) / det;
        end.y = (sy - end.slope * sx) / sw;
    } else {
        end.y = sy / sw;
    }
    return end;
}

// Breaks of more than a column between a line's pieces (in left order).
int LineBreaks(const std::vector<IntRect>& pieces)
{
    int breaks = 0;
    int reach = pieces.empty() ? 0 : pieces.front().right;
    for (const IntRect& p : pieces) {
        if (p.left > reach + 1)
            ++breaks;
        reach = std::max(reach, p.right);
    }
    return breaks;
}

// Columns of a thin piece and those of them that hold ink two to five rows
// above or below it: the letters over a line of text's feet or under its
// tops. A staff line's dashes have paper there but where a symbol stands.
void CountCrowdedColumns(const CRunImage& image, const IntRect& piece, int& columns, int& crowded)
{
    const int from = std::max(piece.left, 0), to = std::min(piece.right, image.Width());
    if (from >= to)
        return;
    const int top = std::max(piece.top - 5, 0), bottom = std::min(piece.bottom + 5, image.Height());
    columns += to - from;
    crowded += image.CountColumnsWithBlack(from, to, top, piece.top - 1, piece.bottom + 1, bottom);
}

} // namespace

bool CStaveFinder::JoinDashedLines()
{
    bool any = false;
    const int thickest = MaxLineThickness();
    const int longLine = std::max(runImage_->Width() / 20, 8);
    const int maxGap = runImage_->Width() / 8;
    // Rows a partner may lie apart before its fit is looked at: a degree's
    // drift across the widest gap.
    const int margin = 2 + maxGap / 50;
    // Columns and crowded columns of a line's thin pieces, kept while lines
    // join (their pieces lie apart).
    struct Crowd {
        int columns = 0;
        int crowded = 0;
    };
    std::unordered_map<const StaveFinderLine*, Crowd> crowds;
    auto crowdOf = [&](const StaveFinderLine& line) {
        auto found = crowds.find(&line);
        if (found != crowds.end())
            return found->second;
        Crowd c;
        for (const IntRect& p : line.pieces)
            if (p.Height() <= thickest)
                CountCrowdedColumns(*runImage_, p, c.columns, c.crowded);
        crowds.emplace(&line, c);
        return c;
    };
    struct Ends {
        StaveFinderLine* line;
        IntRect rect;
        bool isLong;
        bool broken; // more than once
        bool clear;  // paper beside most of its columns
        LineEnd left, right;
    };
    auto describe = [&](StaveFinderLine& line) {
        const IntRect r = line.rect;
        const int near = std::min(r.Width(), longLine);
        const int reach = std::max(longLine, 2 * near);
        Ends e{&line, r, r.Width() >= longLine, LineBreaks(line.pieces) >= 2, false, {}, {}};
        // Letters crowd most columns of a line of words or a name; a staff
        // line's symbols leave paper beside at least seven in ten.
        const Crowd c = crowdOf(line);
        e.clear = c.columns > 0 && 10 * c.crowded < 3 * c.columns;
        e.left = FitLineEnd(line.pieces, r.left, r.left + near, r.left, r.left + reach, thickest, r.left);
        e.right = FitLineEnd(line.pieces, r.right - near, r.right, r.right - reach, r.right, thickest, r.right);
        return e;
    };
    // How well b runs on from a's right end: the gap plus the rows between
    // them where the gap's middle is; negative where it does not.
    auto runsOn = [&](const Ends& a, const Ends& b) -> double {
        const int gap = b.rect.left - a.rect.right;
        // A dash may bridge up to four times its length: a lone speck or a
        // letter of a name far off the line's end is no part of it.
        if (gap <= 0 || gap > maxGap || gap > std::max(a.rect.Width(), b.rect.Width()) ||
            gap > 4 * std::min(a.rect.Width(), b.rect.Width()))
            return -1;
        if (!a.right.thin || !b.left.thin || !a.right.fitted || !b.left.fitted)
            return -1;
        // A thin line on a page read as it lies, slanted by a fraction of a
        // degree, steps a row every few hundred columns; where it steps, its
        // ink shares two rows, neither dark enough for the threshold, and the
        // scan loses a stretch of it there. Its dashes run whole up to the
        // loss, level, and the next lies a row on: those join however whole
        // they are. The parts of a split system, or a line cut at a chord,
        // lie at one row.
        const double step = std::fabs(a.right.y - b.left.y);
        const bool stepped = !turn_ && step >= 0.5 && step <= 1.5 && std::fabs(a.right.slope) * longLine < 0.5 &&
                             std::fabs(b.left.slope) * longLine < 0.5;
        if ((!a.isLong && !b.isLong) || (!stepped && ((a.isLong && !a.broken) || (b.isLong && !b.broken))) ||
            !a.clear || !b.clear)
            return -1;
        const double slopeA = a.right.sloped ? a.right.slope : b.left.slope;
        const double slopeB = b.left.sloped ? b.left.slope : a.right.slope;
        const double middle = (a.rect.right + b.rect.left) / 2.0;
        const double ya = a.right.y + slopeA * (middle - a.right.x);
        const double yb = b.left.y + slopeB * (middle - b.left.x);
        const double rows = std::fabs(ya - yb);
        return rows <= 1.5 ? gap + rows : -1;
    };
    for (bool joined = true; joined;) {
        joined = false;
        std::vector<Ends> ends;
        int tallest = 0;
        for (auto& line : lines_)
            if (!line->deleted && !line->pieces.empty()) {
                ends.push_back(describe(*line));
                tallest = std::max(tallest, line->rect.Height());
            }
        std::sort(ends.begin(), ends.end(), [](const Ends& a, const Ends& b) { return a.rect.top < b.rect.top; });
        // The best partner of ends[i] on its right (or left) among the lines
        // that share its rows.
        auto best = [&](std::size_t i, bool onTheRight) {
            const IntRect& r = ends[i].rect;
            const int lowestTop = r.top - margin - tallest;
            std::size_t k = std::size_t(std::lower_bound(ends.begin(), ends.end(), lowestTop,
                                                         [](const Ends& e, int top) { return e.rect.top < top; }) -
                                        ends.begin());
            std::size_t found = ends.size();
            double lowest = 0;
            for (; k < ends.size() && ends[k].rect.top <= r.bottom + margin; ++k) {
                if (k == i || ends[k].rect.bottom < r.top - margin)
                    continue;
                const double cost = onTheRight ? runsOn(ends[i], ends[k]) : runsOn(ends[k], ends[i]);
                if (cost >= 0 && (found == ends.size() || cost < lowest)) {
                    found = k;
                    lowest = cost;
                }
            }
            return found;
        };
        std::vector<bool> touched(ends.size(), false);
        for (std::size_t a = 0; a < ends.size(); ++a) {
            if (touched[a])
                continue;
            const std::size_t b = best(a, true);
            if (b == ends.size() || touched[b] || best(b, false) != a)
                continue;
            touched[a] = touched[b] = true;
            StaveFinderLine& left = *ends[a].line;
            StaveFinderLine& right = *ends[b].line;
            const Crowd l = crowdOf(left), r = crowdOf(right);
            crowds[&left] = Crowd{l.columns + r.columns, l.crowded + r.crowded};
            crowds.erase(&right);
            left.pieces.insert(left.pieces.end(), right.pieces.begin(), right.pieces.end());
            left.rect = UnionRect(left.rect, right.rect);
            DeleteLine(right);
            joined = any = true;
        }
        RemoveDeleted();
    }
    return any;
}

void CStaveFinder::NormaliseLine(StaveFinderLine& line)
{
    std::vector<IntRect> p = line.pieces;
    std::stable_sort(p.begin(), p.end(), [](const IntRect& a, const IntRect& b) { return a.left < b.left; });
    // A piece that could not start a line (too thick, or not long for its
    // height) is the line merged with a beam, a notehead or a barline, or a
    // stroke of a fret number or a symbol touching the line: it may bridge
    // the line's pieces, but its middle is not the line's. Where line-thick
    // pieces reach on both sides of it, a thick piece goes and the line runs
    // between them; the others, and thick ones at the line's ends, keep their
    // columns and take the rows of the nearest piece that could start a line.
    if (meanPieceThickness_ >= 0) {
        const int thickest = MaxLineThickness();
        std::vector<IntRect> thin, lineLike;
        for (const IntRect& r : p)
            if (r.Height() <= thickest) {
                thin.push_back(r);
                if (CanStartLine(r))
                    lineLike.push_back(r);
            }
        if (!thin.empty()) {
            int thinLeft = std::numeric_limits<int>::max(), thinRight = std::numeric_limits<int>::min();
            for (const IntRect& t : thin) {
                thinLeft = std::min(thinLeft, t.left);
                thinRight = std::max(thinRight, t.right);
            }
            std::erase_if(p, [&](const IntRect& r) {
                return r.Height() > thickest && thinLeft <= r.left && r.right <= thinRight;
            });
            if (lineLike.empty())
                lineLike = thin;
            // The nearest is the first (in left order) of the nearest, found
            // without a walk over every line-like piece: those that begin
            // after r ends lie further right the later they come, so the
            // first of them is their nearest; of those that begin by r's end,
            // the nearest is the first whose right reaches r or, if none
            // does, the first that reaches furthest right.
            std::vector<int> rightSoFar(lineLike.size()), furthest(lineLike.size());
            for (std::size_t i = 0; i < lineLike.size(); ++i) {
                const bool further = i == 0 || lineLike[i].right > rightSoFar[i - 1];
                rightSoFar[i] = further ? lineLike[i].right : rightSoFar[i - 1];
                furthest[i] = further ? int(i) : furthest[i - 1];
            }
            for (IntRect& r : p) {
                if (CanStartLine(r))
                    continue;
                const std::size_t after = std::size_t(
                    std::upper_bound(lineLike.begin(), lineLike.end(), r.right,
                                     [](int right, const IntRect& t) { return right < t.left; }) -
                    lineLike.begin());
                std::size_t nearest = after;
                if (after > 0) {
                    const int gap = std::max(0, r.left - rightSoFar[after - 1]);
                    if (after == lineLike.size() || gap <= lineLike[after].left - r.right)
                        nearest = gap == 0 ? std::size_t(std::lower_bound(rightSoFar.begin(), rightSoFar.end(),
                                                                          r.left) -
                                                          rightSoFar.begin())
                                           : std::size_t(furthest[after - 1]);
                }
                r.top = lineLike[nearest].top;
                r.bottom = lineLike[nearest].bottom;
            }
        }
    }
    // Drop pieces that the piece before them contains.
    while (p.size() >= 2) {
        const IntRect A = p[0], B = p[1];
        if (A.left == B.left) {
            if (A.right == B.right)
                p.erase(p.begin() + (B.Height() < A.Height() ? 0 : 1));
            else
                p.erase(p.begin() + (A.right < B.right ? 0 : 1));
        } else if (B.right <= A.right) {
            p.erase(p.begin() + 1);
        } else {
            break;
        }
    }
    if (p.size() >= 2) {
        std::vector<IntRect> kept{p[0]};
        for (std::size_t i = 1; i < p.size(); ++i) {
            const IntRect& prev = kept.back();
            if (p[i].left >= prev.left && p[i].right <= prev.right)
                continue;
            kept.push_back(p[i]);
        }
        p.swap(kept);
    }
    // Tile the range: overlaps become a joining piece of mean height.
    std::vector<IntRect> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i + 1 < p.size()) {
            IntRect& A = p[i];
            IntRect& B = p[i + 1];
            const int aRight = A.right, bLeft = B.left;
            A.right = bLeft;
            out.push_back(A);
            out.push_back(IntRect{bLeft, (A.top + B.top) / 2, aRight, (A.bottom + B.bottom) / 2});
            B.left = aRight;
        } else {
            out.push_back(p[i]);
        }
    }
    line.pieces.swap(out);
    line.rect = IntRect{};
}

// ---------------------------------------------------------------------------
// Staves

namespace {

// The middle row (twice over) of the piece of pieces (ordered by left) that
// reaches nearest to column x.
int DoubleRowAt(const std::vector<IntRect>& pieces, int x)
{
    const IntRect* best = nullptr;
    int distance = 0;
    for (const IntRect& p : pieces) {
        const int d = x < p.left ? p.left - x : x >= p.right ? x - p.right + 1 : 0;
        if (best == nullptr || d < distance) {
            best = &p;
            distance = d;
        }
    }
    return best != nullptr ? best->top + best->bottom - 1 : 0;
}

// Whether the left half a and the right half b of a line lie on one course
// across the columns between them, a line of the staff near them running
// through those columns (within reach rows): the rows at the gap's ends
// differ as that line's do, within a row and a half.
bool BridgedByStaff(const StaveFinderStaff& staff, const StaveFinderLine& a, const StaveFinderLine& b, int reach)
{
    int from = 0;
    for (const IntRect& p : a.pieces)
        from = std::max(from, p.right);
    const int to = b.pieces.front().left;
    if (to <= from)
        return false;
    const int rise = DoubleRowAt(b.pieces, to) - DoubleRowAt(a.pieces, from - 1);
    for (const StaveFinderLine* line : staff.lines) {
        if (line->deleted || line->pieces.empty() || line->pieces.front().left > from)
            continue;
        int right = 0;
        for (const IntRect& p : line->pieces)
            right = std::max(right, p.right);
        if (right < to)
            continue;
        const int apart = std::abs(DoubleRowAt(line->pieces, from - 1) - DoubleRowAt(a.pieces, from - 1));
        const int along = DoubleRowAt(line->pieces, to) - DoubleRowAt(line->pieces, from - 1);
        if (apart <= 2 * reach && std::abs(rise - along) <= 3)
            return true;
    }
    return false;
}

} // namespace

StaveFinderStaff* CStaveFinder::NearestStaffWithEnds(StaveFinderLine& line, StaveFinderStaff& first)
{
    if (first.lines.size() != 1)
        return &first;
    const IntRect lr = LineRect(line);
    const int b = lr.Width() / 20 + 1;
    auto gap = [&lr](const StaveFinderStaff& s) { return std::abs(lr.top - s.rect.bottom); };
    ComputeMeanY(line);
    StaveFinderStaff* nearest = &first;
    for (auto& st : staves_) {
        const IntRect& sr = st->rect;
        if (st->deleted || st.get() == &first || st->lines.size() < 2 || st->lines.size() >= 5 ||
            gap(*st) >= gap(*nearest))
            continue;
        const int o = std::min(sr.Width() / 20 + 1, b);
        if (std::abs(lr.left - sr.left) > o || std::abs(lr.right - sr.right) > o)
            continue;
        SortLinesByMeanY(*st);
        const int space = StaffMeanGap(*st);
        if (OneSpace(line.meanY - st->lines.back()->meanY, space) && gap(first) > 4 * space)
            nearest = st.get();
    }
    return nearest;
}

void CStaveFinder::GroupLinesIntoStaves()
{
    for (auto& line : lines_)
        ComputeMeanY(*line);
    std::stable_sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) { return a->meanY < b->meanY; });

    auto linesEnd = lines_.size();
    for (std::size_t li = 0; li < linesEnd; ++li) {
        StaveFinderLine& L = *lines_[li];
        if (L.deleted || L.owner != nullptr)
            continue;
        const IntRect lr = LineRect(L);
        const int b = lr.Width() / 20 + 1;
        bool taken = false;
        for (std::size_t si = 0; si < staves_.size() && !taken; ++si) {
            StaveFinderStaff& staff = *staves_[si];
            if (staff.deleted)
                continue;
            const IntRect& sr = staff.rect;
            const int64_t h100 = 100 * int64_t(lr.Height());
            if (h100 < std::abs(sr.bottom - lr.top) && h100 < std::abs(sr.top - lr.bottom))
                continue;
            const int o = std::min(sr.Width() / 20 + 1, b);
            // A line lost for a stretch is two spaces at most from the
            // staff's lines through that stretch (its neighbour may be lost
            // too); a staff of one line so far allows a ninth of an inch.
            auto reach = [&] {
                return staff.lines.size() >= 2 ? 2 * StaffMeanGap(staff) + 2 : 2 * runImage_->SixthInch() / 3;
            };
            const bool leftMatch = std::abs(lr.left - sr.left) <= o;
            const bool rightMatch = std::abs(lr.right - sr.right) <= o;
            if (leftMatch && rightMatch) {
                TakeLine(*NearestStaffWithEnds(L, staff), L);
                taken = true;
            } else if (rightMatch || leftMatch) {
                for (auto& candidate : lines_) {
                    StaveFinderLine& E = *candidate;
                    if (&E == &L || E.deleted || E.owner != nullptr)
                        continue;
                    const IntRect er = LineRect(E);
                    const bool eLeft = std::abs(er.left - sr.left) <= o;
                    const bool eRight = std::abs(er.right - sr.right) <= o;
                    const bool vertical = er.top - 1 <= lr.bottom + 1 && lr.top - 1 <= er.bottom + 1;
                    if (!vertical)
                        continue;
                    // A scan loses a stretch of each thin line on its own:
                    // the halves of a line join across a stretch the staff's
                    // other lines run through (where they all stop, the
                    // staff itself is broken, as a split system's is).
                    const bool bridged = bridgeLostStretches_ && !E.pieces.empty() && !L.pieces.empty() &&
                                         (er.right < lr.left   ? BridgedByStaff(staff, E, L, reach())
                                          : er.left > lr.right ? BridgedByStaff(staff, L, E, reach())
                                                               : false);
                    if (rightMatch && eLeft && !eRight && (er.right >= lr.left || bridged)) {
                        JoinLines(E, L);
                        TakeLine(staff, E);
                        DeleteLine(L);
                        taken = true;
                        break;
                    }
                    if (leftMatch && eRight && !eLeft && (er.left <= lr.right || bridged)) {
                        JoinLines(L, E);
                        TakeLine(staff, L);
                        DeleteLine(E);
                        taken = true;
                        break;
                    }
                }
            }
        }
        if (!taken && !L.deleted)
            TakeLine(*NewStaff(), L);
    }
    RemoveDeleted();
}

void CStaveFinder::JoinLines(StaveFinderLine& a, StaveFinderLine& b)
{
    const IntRect ar = LineRect(a);
    std::size_t from = 0;
    while (from < b.pieces.size() && b.pieces[from].right < ar.right)
        ++from;
    a.pieces.insert(a.pieces.end(), b.pieces.begin() + std::ptrdiff_t(from), b.pieces.end());
    NormaliseLine(a);
    ComputeMeanY(a);
}

namespace {

// Six lines whose widest gap is the first or the last, a quarter wider than
// every other: a five-line staff with the nearest line of the staff next to
// it, which a page packed tight sets a space and a third away. That staff's
// own line next to it had gone to a group of its own (a bracket's tip moved
// its end), so the cut at the widest gap left the line on the wrong staff.
// A tablature staff's six lines are evenly spaced.
bool EndLineOfTheNextStaff(const std::vector<int32_t>& gaps)
{
    if (gaps.size() != 5)
        return false;
    const auto widest = std::max_element(gaps.begin(), gaps.end());
    if (widest != gaps.begin() && widest != gaps.end() - 1)
        return false;
    for (auto g = gaps.begin(); g != gaps.end(); ++g)
        if (g != widest && 4 * *widest < 5 * *g)
            return false;
    return true;
}

} // namespace

void CStaveFinder::SplitStaves()
{
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff* staff = staves_[i].get();
        if (staff->deleted || staff->lines.size() <= 2)
            continue;
        SortLinesByMeanY(*staff);
        const std::vector<int32_t> gaps = Gaps(*staff);
        const auto largest = std::max_element(gaps.begin(), gaps.end());
        const int b = *largest, c = *std::min_element(gaps.begin(), gaps.end());
        if (staff->lines.size() <= 6 && b < 3 * c && !EndLineOfTheNextStaff(gaps))
            continue;
        const std::size_t cut = std::size_t(largest - gaps.begin()) + 1;
        const std::vector<StaveFinderLine*> lines = staff->lines;
        StaveFinderStaff* upper = NewStaff();
        StaveFinderStaff* lower = NewStaff();
        for (std::size_t k = 0; k < lines.size(); ++k)
            TakeLine(k < cut ? *upper : *lower, *lines[k]);
        DeleteStaff(*staves_[i]);
    }
    RemoveDeleted();
}

std::vector<StaveFinderStaff*> CStaveFinder::ChangedLineParts(const StaveFinderStaff& staff) const
{
    std::vector<StaveFinderStaff*> parts;
    if (staff.deleted || staff.lines.size() != 5)
        return parts;
    const int32_t g = StaffMeanGap(staff);
    if (g <= 0 || !EvenFiveLines(staff, g))
        return parts;
    // The rows are compared where the change comes, just before and after
    // the column x: a slanted page's lines move between one's middle and
    // the other's.
    auto changed = [&](const StaveFinderStaff& t, int x) {
        int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
        std::vector<int> rows;
        for (const StaveFinderLine* own : staff.lines) {
            rows.push_back(LineYOver(*own, x - 2 * g, x));
            top = std::min(top, rows.back());
            bottom = std::max(bottom, rows.back());
        }
        for (const StaveFinderLine* line : t.lines) {
            const int y = LineYOver(*line, x, x + 2 * g);
            if (2 * (top - y) > g || 2 * (y - bottom) > g)
                return false;
            for (int row : rows)
                if (4 * std::abs(y - row) <= g)
                    return false;
        }
        return true;
    };
    // The change ends all five lines at one column (within a few spaces:
    // a scan loses their last stretches unevenly), and the lines that begin
    // there run on beyond it.
    std::vector<int> ends;
    for (StaveFinderLine* line : staff.lines)
        ends.push_back(LineRect(*line).right);
    for (const auto& t : staves_) {
        if (t->deleted || t.get() == &staff || t->lines.empty() || t->lines.size() >= 5)
            continue;
        const int x = t->rect.left;
        if (t->rect.right <= staff.rect.right + 2 * g ||
            std::any_of(ends.begin(), ends.end(), [x, g](int end) { return std::abs(x - end) > 3 * g; }) ||
            !changed(*t, x))
            continue;
        parts.push_back(t.get());
    }
    return parts;
}

void CStaveFinder::TakeChangedLines()
{
    for (auto& s : staves_) {
        if (s->deleted || s->lines.size() < 5)
            continue;
        SortLinesByMeanY(*s);
        for (StaveFinderStaff* part : ChangedLineParts(*s)) {
            const std::vector<StaveFinderLine*> lines = part->lines;
            DeleteStaff(*part);
            for (StaveFinderLine* line : lines)
                TakeLine(*s, *line);
        }
        SortLinesByMeanY(*s);
    }
    RemoveDeleted();
}

bool CStaveFinder::FilterStaves()
{
    for (auto& s : staves_) {
        if (s->deleted || s->lines.size() < 5)
            continue;
        SortLinesByMeanY(*s);
        for (auto& t : staves_)
            if (!t->deleted && !s->deleted && IsLedgerLineStack(*s, *t))
                DeleteStaff(*s);
    }
    // On a slanted page the staves' ends move along the slant from one
    // staff to the next (on a page of eleven short staves turned a degree,
    // those at its foot end a space and a half further over than those at
    // its head): the five-line staves' ends are carried along it to the rows
    // of each staff they are compared with. The columns the staves' ends
    // move per row: the lines' slope (rows per column) turned a right angle.
    double slopes = 0, widths = 0;
    for (auto& s : staves_)
        if (!s->deleted && s->lines.size() >= 5) {
            slopes += s->rect.Width() * StaffSlope(*s);
            widths += s->rect.Width();
        }
    const double drift = widths > 0 ? -slopes / widths : 0.0;
    // A staff whose line count changes ends where its last changed lines
    // end; those lines' staves are kept.
    std::vector<std::pair<const StaveFinderStaff*, int>> reaches;
    std::vector<const StaveFinderStaff*> changedParts;
    for (auto& s : staves_) {
        int right = s->rect.right;
        for (const StaveFinderStaff* part : ChangedLineParts(*s)) {
            right = std::max(right, part->rect.right);
            changedParts.push_back(part);
        }
        if (right != s->rect.right)
            reaches.emplace_back(s.get(), right);
    }
    auto rightOf = [&reaches](const StaveFinderStaff& s) {
        for (const auto& [staff, right] : reaches)
            if (staff == &s)
                return right;
        return s.rect.right;
    };
    auto carried = [drift](int x, int fromRow, int toRow) { return x + int(std::lround(drift * (toRow - fromRow))); };
    auto rowOf = [](const StaveFinderStaff& s) { return (s.rect.top + s.rect.bottom) / 2; };
    int b = std::numeric_limits<int>::max(), a = std::numeric_limits<int>::min();
    bool anyFive = false;
    for (auto& s : staves_) {
        if (s->deleted || s->lines.size() < 5)
            continue;
        anyFive = true;
        b = std::min(b, carried(LinesCommonLeft(*s), rowOf(*s), 0));
        a = std::max(a, carried(rightOf(*s), rowOf(*s), 0));
    }
    if (staves_.empty() || !anyFive)
        return false;
    const int d = (a - b) / 20 + 1;
    const int b0 = b, a0 = a;
    // On a page whose staves lie level, a staff of a few lines closer than
    // half the five-line staves' smallest spacing is rows of text: the tops
    // and feet of the letters of words under a staff, which end where the
    // staves end. On a slanted page read as it lies the lines step from row
    // to row, and such staves of pieces are what shows the page's lines
    // mostly missing to the search for the specks of its lines.
    int32_t smallestSpacing = std::numeric_limits<int32_t>::max();
    for (auto& s : staves_)
        if (!s->deleted && s->lines.size() >= 5)
            smallestSpacing = std::min(smallestSpacing, StaffMeanGap(*s));
    const bool level = 2 * std::abs(drift) * contentRect_.Width() <= smallestSpacing;
    for (auto& s : staves_) {
        if (s->deleted || s->lines.size() >= 5 ||
            std::find(changedParts.begin(), changedParts.end(), s.get()) != changedParts.end())
            continue;
        b = carried(b0, 0, rowOf(*s));
        a = carried(a0, 0, rowOf(*s));
        // The five-line staves next to it, above and below.
        const int middle = (s->rect.top + s->rect.bottom) / 2;
        const StaveFinderStaff *above = nullptr, *below = nullptr;
        for (auto& f : staves_) {
            if (f->deleted || f->lines.size() < 5)
                continue;
            const int m = (f->rect.top + f->rect.bottom) / 2;
            if (m <= middle && (above == nullptr || m > (above->rect.top + above->rect.bottom) / 2))
                above = f.get();
            if (m > middle && (below == nullptr || m < (below->rect.top + below->rect.bottom) / 2))
                below = f.get();
        }
        // Two spacings of those staves: the ends of the staves of one system.
        const int near = std::min(d, 2 * std::max(above != nullptr ? StaffMeanGap(*above) : 0,
                                                  below != nullptr ? StaffMeanGap(*below) : 0) + 1);
        // A line of lyrics chains its letters' tops or feet into a line or
        // two that end where the staves end but begin some spaces in, at the
        // first note. One or two lines must not begin later than the staves
        // (a part name chained onto a line makes it begin earlier).
        const int startTolerance = s->lines.size() <= 2 ? near : d;
        // A name chained onto a line of a staff whose line count changes
        // (the cut of names before the filter saw that staff's lines end
        // where the change comes) is cut off here.
        if (!reaches.empty() && s->lines.size() <= 2 && b - s->rect.left >= d && std::abs(s->rect.right - a) < d)
            CutPiecesBefore(*s, b - near / 2);
        if (s->rect.left - b < startTolerance && b - s->rect.left < d && std::abs(s->rect.right - a) < d)
            continue;
        // The first staff of a score is indented for the part names: with a
        // line lost to a name chained onto it (repaired below) it still ends
        // where the other staves end and spans most of their width. A staff
        // of four lines whose gaps show the lost line (one gap half as wide
        // again as the smallest, which is a five-line staff's spacing) is
        // kept as well when the five-line staves are shorter; three lines of
        // text in a copyright or title block are not, nor the rows of words
        // under a staff, closer together than any staff's lines.
        if (s->lines.size() >= 3 && 4 * s->rect.Width() >= 3 * (a - b) &&
            (!level || LinesHalfASpaceApart(*s, smallestSpacing)) && (std::abs(s->rect.right - a) < d ||
             (s->lines.size() == 4 && LacksALine(*s) && SpacedLikeAFiveLineStaff(*s))))
            continue;
        // A short last system whose every staff lost lines whole (thin lines
        // a bilevel page dropped) ends where no five-line staff ends: a
        // staff of three or four lines on one grid at the five-line staves'
        // spacing, three or four spacings high, is kept where another such
        // staff shares its ends. Only where every line keeps to its rows:
        // lines lost whole lie level, while a slanted scan's lines step from
        // row to row and come in pieces that group in threes and fours.
        auto lostLines = [this](StaveFinderStaff& f) {
            if (f.deleted || f.lines.size() < 3 || f.lines.size() > 4)
                return false;
            const int rows = std::max(3, 2 * int(std::lround(meanPieceThickness_)));
            for (StaveFinderLine* line : f.lines)
                if (LineRect(*line).Height() > rows)
                    return false;
            SortLinesByMeanY(f);
            const int spacings = SpacingsOnGrid(Gaps(f));
            return (spacings == 3 || spacings == 4) && SpacedLikeAFiveLineStaff(f);
        };
        if (lostLines(*s) && std::any_of(staves_.begin(), staves_.end(), [&](const auto& t) {
                return t.get() != s.get() && std::abs(t->rect.left - s->rect.left) < d &&
                       std::abs(t->rect.right - s->rect.right) < d && lostLines(*t);
            }))
            continue;
        // Otherwise it must end where a five-line staff next to it ends (a
        // one-line percussion staff in its system, a scan's fragments of a
        // staff's lines); lyrics under the last staff can begin where the
        // indented first staff begins.
        auto sameEnds = [&](const StaveFinderStaff* f) {
            if (f == nullptr)
                return false;
            const int left = carried(LinesCommonLeft(*f), rowOf(*f), rowOf(*s));
            const int right = carried(rightOf(*f), rowOf(*f), rowOf(*s));
            return s->rect.left - left < startTolerance && left - s->rect.left < d && std::abs(right - s->rect.right) < d;
        };
        if (!sameEnds(above) && !sameEnds(below))
            DeleteStaff(*s);
    }

    struct Cluster {
        int founding = 0;
        int mean = 0;
        int count = 0;
    };
    std::vector<Cluster> clusters;
    int64_t total = 0;
    int count = 0;
    for (auto& s : staves_) {
        if (s->deleted || s->lines.size() < 2)
            continue;
        const int g = StaffMeanGap(*s);
        total += g;
        ++count;
        auto it = std::find_if(clusters.begin(), clusters.end(),
                               [g](const Cluster& c) { return 3 * std::abs(g - c.founding) <= c.founding; });
        if (it != clusters.end()) {
            it->mean = (it->mean * it->count + g) / (it->count + 1);
            ++it->count;
        } else {
            clusters.push_back(Cluster{g, g, 1});
        }
    }
    int h = count > 0 ? int(total / count) : 0;
    while (!clusters.empty()) {
        auto smallest = std::min_element(clusters.begin(), clusters.end(),
                                         [](const Cluster& x, const Cluster& y) { return x.mean < y.mean; });
        if (smallest->count >= 2) {
            h = smallest->mean;
            break;
        }
        clusters.erase(smallest);
    }
    const std::size_t end = staves_.size();
    for (std::size_t i = 0; i < end; ++i) {
        StaveFinderStaff* s = staves_[i].get();
        if (s->deleted || s->lines.size() < 2 || StaffMeanGap(*s) <= 4 * h)
            continue;
        if (s->lines.size() == 2) {
            StaveFinderLine* first = s->lines.front();
            StaveFinderLine* last = s->lines.back();
            DeleteStaff(*s);
            TakeLine(*NewStaff(), *first);
            TakeLine(*NewStaff(), *last);
        } else {
            DeleteStaff(*s);
        }
    }
    RemoveDeleted();
    return true;
}

void CStaveFinder::CutNamesOffLines()
{
    // The staves' extent: that of the five-line staves, or where a line of
    // every one was broken (a tie along it) of the four-line ones.
    for (std::size_t least : {std::size_t(5), std::size_t(4)}) {
        int b = std::numeric_limits<int>::max(), a = std::numeric_limits<int>::min();
        std::vector<int32_t> spacings;
        for (const auto& s : staves_) {
            if (s->deleted || s->lines.size() < least)
                continue;
            b = std::min(b, s->rect.left);
            a = std::max(a, s->rect.right);
            SortLinesByMeanY(*s);
            for (const StaveFinderStaff* part : ChangedLineParts(*s))
                a = std::max(a, part->rect.right);
            spacings.push_back(StaffMeanGap(*s));
        }
        if (spacings.empty())
            continue;
        std::sort(spacings.begin(), spacings.end());
        const int d = (a - b) / 20 + 1;
        // A bracket or brace left of the staves' start joins their lines.
        const int near = std::min(d, 2 * spacings[spacings.size() / 2] + 1);
        for (const auto& s : staves_)
            if (!s->deleted && s->lines.size() <= 2 && b - s->rect.left >= d && std::abs(s->rect.right - a) < d)
                CutPiecesBefore(*s, b - near / 2);
        break;
    }
    RejoinNamedLinesOfShortStaves();
}

bool CStaveFinder::CutNamesOffLinesBetweenNeighbours()
{
    bool cut = false;
    // Lines of one staff: a ninth of an inch apart at most.
    const int reach = 2 * runImage_->SixthInch() / 3;
    std::vector<StaveFinderLine*> all;
    for (const auto& s : staves_)
        if (!s->deleted)
            all.insert(all.end(), s->lines.begin(), s->lines.end());
    auto byRow = [](const StaveFinderLine* a, const StaveFinderLine* b) { return a->meanY < b->meanY; };
    std::sort(all.begin(), all.end(), byRow);
    for (const auto& s : staves_) {
        if (s->deleted || s->lines.size() != 1)
            continue;
        StaveFinderLine& line = *s->lines.front();
        const IntRect r = LineRect(line);
        // What a name chained on lies at other rows: the line is taller
        // than a line.
        if (r.Height() <= MaxLineThickness())
            continue;
        const int d = r.Width() / 20 + 1;
        // The nearest line above and below that starts right of this one's
        // start and runs on to its end (or nearly: a head on the row just
        // past the measure where a staff changes its lines lengthens it).
        StaveFinderLine* near[2] = {nullptr, nullptr};
        int gap[2] = {0, 0};
        // The line's own row lies within its rows, wherever its mean.
        StaveFinderLine lowest, highest;
        lowest.meanY = r.top - reach;
        highest.meanY = r.bottom + reach;
        const auto from = std::lower_bound(all.begin(), all.end(), &lowest, byRow);
        const auto to = std::upper_bound(from, all.end(), &highest, byRow);
        for (auto it = from; it != to; ++it) {
            StaveFinderLine* m = *it;
            if (m == &line)
                continue;
            const IntRect mr = LineRect(*m);
            if (mr.left - r.left < d || mr.right < r.right - 2 * d || 2 * (mr.left - r.left) > r.Width())
                continue;
            // Read on the right half of the stretch they share: what was
            // chained on at the left lies at other rows.
            const int dy = m->meanY - LineYOver(line, (mr.left + r.right) / 2, r.right);
            const int side = dy > 0 ? 1 : 0;
            if (dy != 0 && (near[side] == nullptr || std::abs(dy) < gap[side])) {
                near[side] = m;
                gap[side] = std::abs(dy);
            }
        }
        // Lines of one staff, the line on their grid between them: a space
        // either way.
        if (near[0] == nullptr || near[1] == nullptr ||
            !OneSpace(std::max(gap[0], gap[1]), std::min(gap[0], gap[1])) || std::max(gap[0], gap[1]) > reach)
            continue;
        // A name reaches some spaces before the staff. The neighbours start
        // together, or nearly: one of them may run on into the bracket.
        const int start = LineRect(*near[0]).left;
        if (std::abs(LineRect(*near[1]).left - start) >= 2 * d || start - r.left < 3 * std::max(gap[0], gap[1]))
            continue;
        // A name lies off the line's row before the staff's start (the
        // letters' feet, a bracket's tip it chained on through, which may
        // reach past the start): a line that merely runs on further left
        // keeps its length. Off the row means off it held level, or off it
        // followed along its lean over the two halves of the stretch it runs
        // with the staff: on a scan leaning a row in a hundred columns, the
        // letters of a name a few rows off the line lie on its row held level.
        const int space = std::min(gap[0], gap[1]);
        const int middle = (start + r.right) / 2;
        const int row = LineYOver(line, middle, r.right);
        auto offRow = [&](const IntRect& p) { return 4 * std::abs(p.top + p.bottom - 2 * row) > 2 * space; };
        const int xl = (start + middle) / 2, xr = (middle + r.right) / 2;
        int nl = 0, nr = 0;
        const int64_t sumLeft = LineRowSumOver(line, start, middle, nl);
        const int64_t sumRight = LineRowSumOver(line, middle, r.right, nr);
        const double lean =
            nl > 0 && nr > 0 && xr > xl ? (double(sumRight) / nr - double(sumLeft) / nl) / (xr - xl) : 0.0;
        auto offLeaningRow = [&](const IntRect& p) {
            const double twiceRow = (nr > 0 ? double(sumRight) / nr : 2.0 * row) + lean * ((p.left + p.right) / 2.0 - xr);
            return 4 * std::abs(p.top + p.bottom - twiceRow) > 2 * space;
        };
        if (std::none_of(line.pieces.begin(), line.pieces.end(),
                         [&](const IntRect& p) { return p.left < start && (offRow(p) || offLeaningRow(p)); }))
            continue;
        std::erase_if(line.pieces, [&](const IntRect& p) { return p.right <= middle && offRow(p); });
        CutPiecesBefore(*s, start);
        cut = true;
    }
    return cut;
}

void CStaveFinder::RejoinNamedLinesOfShortStaves()
{
    // A scrap of a slanted page read level is no short staff: the staff is
    // a third as wide as the widest at least.
    int widest = 0;
    for (const auto& t : staves_)
        if (!t->deleted)
            widest = std::max(widest, t->rect.Width());
    for (const auto& t : staves_) {
        if (t->deleted || t->lines.size() != 4 || 3 * t->rect.Width() < widest)
            continue;
        SortLinesByMeanY(*t);
        const std::vector<int32_t> gaps = Gaps(*t);
        const int32_t space = *std::min_element(gaps.begin(), gaps.end());
        const IntRect tr = t->rect;
        const int o = tr.Width() / 20 + 1;
        for (const auto& s : staves_) {
            if (s->deleted || s->lines.size() != 1)
                continue;
            const IntRect sr = s->rect;
            if (std::abs(sr.right - tr.right) > o || tr.left - sr.left <= o)
                continue;
            // The line must lie on the staff's grid where a line is lacking:
            // a space beyond an outer line or in a gap of two spaces.
            StaveFinderLine* line = s->lines.front();
            std::vector<int32_t> ys;
            for (const StaveFinderLine* l : t->lines)
                ys.push_back(l->meanY);
            ys.push_back(LineYOver(*line, tr.left, tr.right));
            std::sort(ys.begin(), ys.end());
            bool onGrid = true;
            for (std::size_t k = 1; k < ys.size() && onGrid; ++k)
                onGrid = OneSpace(ys[k] - ys[k - 1], space);
            if (!onGrid)
                continue;
            CutPiecesBefore(*s, tr.left - std::min(o, 2 * space + 1) / 2);
            if (s->rect.left < tr.left - o)
                continue;
            DeleteStaff(*s);
            TakeLine(*t, *line);
            SortLinesByMeanY(*t);
            break;
        }
    }
    RemoveDeleted();
}

void CStaveFinder::SplitFarApartLines()
{
    // The page's spacing: the median of the groups' smallest gaps.
    std::vector<int32_t> smallest;
    for (const auto& s : staves_)
        if (!s->deleted && s->lines.size() >= 2) {
            SortLinesByMeanY(*s);
            const std::vector<int32_t> gaps = Gaps(*s);
            smallest.push_back(*std::min_element(gaps.begin(), gaps.end()));
        }
    if (smallest.empty())
        return;
    std::sort(smallest.begin(), smallest.end());
    const int32_t h = smallest[smallest.size() / 2];
    const std::size_t end = staves_.size();
    for (std::size_t i = 0; i < end; ++i) {
        StaveFinderStaff* s = staves_[i].get();
        if (s->deleted || s->lines.size() < 2)
            continue;
        const std::vector<int32_t> gaps = Gaps(*s);
        if (*std::min_element(gaps.begin(), gaps.end()) <= 4 * h)
            continue;
        const std::vector<StaveFinderLine*> lines = s->lines;
        DeleteStaff(*s);
        for (StaveFinderLine* line : lines)
            TakeLine(*NewStaff(), *line);
    }
    RemoveDeleted();
}

void CStaveFinder::CutPiecesBefore(StaveFinderStaff& staff, int x)
{
    for (const StaveFinderLine* line : staff.lines)
        if (std::none_of(line->pieces.begin(), line->pieces.end(), [x](const IntRect& p) { return p.right > x; }))
            return;
    staff.rect = IntRect{};
    bool first = true;
    for (StaveFinderLine* line : staff.lines) {
        std::erase_if(line->pieces, [x](const IntRect& p) { return p.right <= x; });
        for (IntRect& p : line->pieces)
            p.left = std::max(p.left, x);
        line->rect = IntRect{};
        ComputeMeanY(*line);
        for (const IntRect& p : line->pieces) {
            staff.rect = first ? p : UnionRect(staff.rect, p);
            first = false;
        }
    }
}

// The median spacing of the page's five-line staves (0 without one): the
// page's mean gap also counts the wide gaps of staves that lost lines.
int32_t CStaveFinder::FiveLineStavesSpacing() const
{
    std::vector<int32_t> whole;
    for (const auto& s : staves_)
        if (!s->deleted && s->lines.size() == 5)
            whole.push_back(StaffMeanGap(*s));
    if (whole.empty())
        return 0;
    std::nth_element(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2), whole.end());
    return whole[whole.size() / 2];
}

// The smallest gap of a staff's lines within an eighth of some five-line
// staff's spacing.
bool CStaveFinder::SpacedLikeAFiveLineStaff(const StaveFinderStaff& staff) const
{
    const std::vector<int32_t> gaps = Gaps(staff);
    if (gaps.empty())
        return false;
    const int g = *std::min_element(gaps.begin(), gaps.end());
    return std::any_of(staves_.begin(), staves_.end(), [g](const auto& f) {
        const int spacing = f->deleted || f->lines.size() < 5 ? 0 : StaffMeanGap(*f);
        return spacing > 0 && 8 * std::abs(g - spacing) <= spacing;
    });
}

void CStaveFinder::RegroupLinesSharingAnEnd(bool afterRepair)
{
    if (afterRepair) {
        int widest = 0;
        for (const auto& staff : staves_)
            if (!staff->deleted && staff->lines.size() >= 5)
                widest = std::max(widest, staff->rect.Width());
        if (std::count_if(staves_.begin(), staves_.end(), [widest](const auto& staff) {
                return !staff->deleted && staff->lines.size() == 1 && 2 * staff->rect.Width() >= widest;
            }) < 2)
            return;
    }
    // The page's spacing and the staves' ends: those of its whole staves.
    // With fewer than two, a page of a few staves whose lines are specks,
    // the specks' reading of the page gives the staves whole.
    std::vector<int32_t> spaces;
    std::vector<double> slopes;
    std::vector<const StaveFinderStaff*> whole;
    for (const auto& staff : staves_)
        if (!staff->deleted && staff->lines.size() == 5) {
            SortLinesByMeanY(*staff);
            const int32_t g = StaffMeanGap(*staff);
            if (EvenFiveLines(*staff, g)) {
                spaces.push_back(g);
                slopes.push_back(StaffSlope(*staff));
                whole.push_back(staff.get());
            }
        }
    if (spaces.size() < 2)
        return;
    std::sort(spaces.begin(), spaces.end());
    const int32_t space = spaces[spaces.size() / 2];
    // On a slanted page read as it lies a line steps from row to row and its
    // pieces chain apart; the page turned level is read again, and the lines
    // of its staves keep to their rows. Only an indented first staff is
    // taken there (where the page is kept as it lies, a scan that cut its
    // lines short at columns a space and more apart left it to no group):
    // its lines start together at the indent, over half as wide as the
    // whole staves below it.
    std::sort(slopes.begin(), slopes.end());
    const bool slanted = 2 * std::abs(slopes[slopes.size() / 2]) * contentRect_.Width() > space;
    // The ends of one staff's lines lie within half a space of each other:
    // where the scan's loss begins varies by a space and more.
    const int tolerance = std::max(2, space / 2);
    // A staff of fewer lines kept over part of the width the whole staves
    // span, or whose every line is shorter than half that width: a scan's
    // fragment of a staff, whose other lines (or other lines' stretches) it
    // lost there. One whose line runs over most of the width lost lines
    // whole; its lines stay its own.
    std::vector<int> lefts, rights;
    for (const StaveFinderStaff* w : whole) {
        lefts.push_back(w->rect.left);
        rights.push_back(w->rect.right);
    }
    std::sort(lefts.begin(), lefts.end());
    std::sort(rights.begin(), rights.end());
    const int wholeLeft = lefts[lefts.size() / 2], wholeRight = rights[rights.size() / 2];
    auto fragment = [&](const StaveFinderStaff& staff) {
        return staff.lines.size() < 5 &&
               (staff.rect.left > wholeLeft + 2 * space || staff.rect.right < wholeRight - 2 * space ||
                std::all_of(staff.lines.begin(), staff.lines.end(), [&](StaveFinderLine* line) {
                    return 2 * LineRect(*line).Width() < wholeRight - wholeLeft;
                }));
    };
    // A staff of one line over the whole width is a staff of its own (a
    // percussion line), or one line of a staff whose lines a bracket's hook
    // and a part name chained onto lengthened by different stretches at its
    // start, so that the grouping by ends kept no two of them together.
    auto single = [&](const StaveFinderStaff* staff) {
        return staff != nullptr && staff->lines.size() == 1 && !fragment(*staff);
    };
    // The lines no staff kept: the filter dropped the groups they were in.
    // And the lines of the fragments the filter kept for ending where the
    // staves end: a chain takes a fragment's lines all together or none.
    std::vector<StaveFinderLine*> loose;
    for (const auto& line : lines_)
        if (!line->deleted && !line->pieces.empty() &&
            (line->owner == nullptr || fragment(*line->owner) || single(line->owner))) {
            ComputeMeanY(*line);
            loose.push_back(line.get());
        }
    std::stable_sort(loose.begin(), loose.end(),
                     [](const StaveFinderLine* a, const StaveFinderLine* b) { return a->meanY < b->meanY; });
    std::vector<bool> taken(loose.size(), false);
    // Last, lines that each end with one line of the chain before them at
    // one end or the other: a bracket's stroke beside the opening line
    // lengthens the lines it touches at their start, and the scan cut
    // others short at their end, so that no end is shared by all five. They
    // are lines no staff of more lines kept, all but one running over half
    // the whole staves' width at least: the short pieces of a staff a scan
    // broke up are joined along their rows later, and a fragment of four
    // lines gets its lost line back from the repair.
    enum class Ends { Left, Right, Either };
    auto halfWidth = [&](StaveFinderLine& line) { return 2 * LineRect(line).Width() >= wholeRight - wholeLeft; };
    for (const Ends ends : {Ends::Left, Ends::Right, Ends::Either}) {
        if (ends == Ends::Either && !afterRepair)
            break;
        const bool left = ends == Ends::Left;
        auto end = [left](StaveFinderLine& line) { return left ? LineRect(line).left : LineRect(line).right; };
        for (std::size_t i = 0; i < loose.size(); ++i) {
            if (taken[i])
                continue;
            std::vector<std::size_t> chain{i};
            auto endsWith = [&](StaveFinderLine& line, StaveFinderLine& last) {
                if (ends != Ends::Either)
                    return std::abs(end(line) - end(last)) <= tolerance;
                const IntRect r = LineRect(line);
                return std::any_of(chain.begin(), chain.end(), [&](std::size_t k) {
                    const IntRect c = LineRect(*loose[k]);
                    return std::abs(r.left - c.left) <= tolerance || std::abs(r.right - c.right) <= tolerance;
                });
            };
            // The next line of the chain: the first below the last one a
            // space away at the columns they share, with the same end.
            auto next = [&](std::size_t k) -> std::size_t {
                StaveFinderLine& last = *loose[k];
                const IntRect lr = LineRect(last);
                for (std::size_t j = k + 1; j < loose.size() && loose[j]->meanY - last.meanY <= 2 * space; ++j) {
                    StaveFinderLine& line = *loose[j];
                    if (taken[j] || !endsWith(line, last))
                        continue;
                    const IntRect r = LineRect(line);
                    const int from = std::max(lr.left, r.left), to = std::min(lr.right, r.right);
                    if (to <= from)
                        continue;
                    if (OneSpace(LineYOver(line, from, to) - LineYOver(last, from, to), space))
                        return j;
                }
                return loose.size();
            };
            for (std::size_t j = next(i); j < loose.size() && chain.size() <= 5; j = next(j))
                chain.push_back(j);
            // Six or more lines a space apart are no single staff. Five of
            // which four end together at their other end too were a staff
            // to the grouping by ends already, and the steps after it
            // dropped it for reasons of their own.
            if (chain.size() != 5 ||
                (ends == Ends::Either &&
                 (std::count_if(chain.begin(), chain.end(), [&](std::size_t k) { return !halfWidth(*loose[k]); }) > 1 ||
                  std::any_of(chain.begin(), chain.end(), [&](std::size_t k) {
                      return loose[k]->owner != nullptr && loose[k]->owner->lines.size() > 1;
                  }))))
                continue;
            auto farEnd = [left](StaveFinderLine& line) { return left ? LineRect(line).right : LineRect(line).left; };
            std::size_t together = 0;
            for (std::size_t a : chain) {
                const auto alike = std::count_if(chain.begin(), chain.end(), [&](std::size_t b) {
                    return std::abs(farEnd(*loose[a]) - farEnd(*loose[b])) <= tolerance &&
                           (ends != Ends::Either || std::abs(end(*loose[a]) - end(*loose[b])) <= tolerance);
                });
                together = std::max(together, std::size_t(alike));
            }
            if (together >= 4)
                continue;
            // Such lines join only lines no staff of more lines kept: a
            // fragment of four lines whose middle one a name chained onto
            // gets that line back at its row from the repair instead.
            if (std::any_of(chain.begin(), chain.end(), [&](std::size_t k) { return single(loose[k]->owner); }) &&
                std::any_of(chain.begin(), chain.end(), [&](std::size_t k) {
                    return loose[k]->owner != nullptr && loose[k]->owner->lines.size() > 1;
                }))
                continue;
            // The staff starts or ends where a whole staff does, or it is the
            // indented first staff: its lines start together at the indent,
            // over half as wide as the whole staves below it (a scan cut
            // them short at columns a space and more apart).
            IntRect span;
            for (std::size_t k : chain)
                span = UnionRect(span, LineRect(*loose[k]));
            const bool indentedFirst = left && std::all_of(whole.begin(), whole.end(), [&](const StaveFinderStaff* w) {
                return span.bottom < w->rect.top && span.left > w->rect.left && 2 * span.Width() > w->rect.Width();
            });
            if (!indentedFirst && (slanted || std::none_of(whole.begin(), whole.end(), [&](const StaveFinderStaff* w) {
                    return std::abs(w->rect.left - span.left) <= tolerance ||
                           std::abs(w->rect.right - span.right) <= tolerance;
                })))
                continue;
            // The fragments the chain takes lines of: they give way to the
            // staff, their other lines to the lines no staff kept.
            std::vector<StaveFinderStaff*> fragments;
            for (std::size_t k : chain)
                if (StaveFinderStaff* owner = loose[k]->owner;
                    owner != nullptr && std::find(fragments.begin(), fragments.end(), owner) == fragments.end())
                    fragments.push_back(owner);
            // Only where no other staff was kept: the other side of a staff
            // found by its one side is no staff of its own.
            const int top = loose[chain.front()]->meanY, bottom = loose[chain.back()]->meanY;
            if (std::any_of(staves_.begin(), staves_.end(), [&](const auto& kept) {
                    return !kept->deleted && kept->rect.top <= bottom && top <= kept->rect.bottom &&
                           std::find(fragments.begin(), fragments.end(), kept.get()) == fragments.end();
                }))
                continue;
            for (StaveFinderStaff* f : fragments)
                DeleteStaff(*f);
            StaveFinderStaff* staff = NewStaff();
            for (std::size_t k : chain) {
                taken[k] = true;
                TakeLine(*staff, *loose[k]);
            }
        }
    }
}

void CStaveFinder::RegroupStaffBrokenIntoDashes()
{
    std::vector<StaveFinderStaff*> whole;
    std::vector<int32_t> spaces;
    std::vector<double> slopes;
    for (const auto& staff : staves_)
        if (!staff->deleted && staff->lines.size() == 5) {
            SortLinesByMeanY(*staff);
            whole.push_back(staff.get());
            spaces.push_back(StaffMeanGap(*staff));
            slopes.push_back(StaffSlope(*staff));
        }
    if (whole.size() < 4)
        return;
    std::sort(spaces.begin(), spaces.end());
    std::sort(slopes.begin(), slopes.end());
    const int32_t space = spaces[spaces.size() / 2];
    // A slanted page read as it lies steps its lines from row to row: the
    // turned page is read again.
    if (space <= 0 || 2 * std::abs(slopes[slopes.size() / 2]) * contentRect_.Width() > space)
        return;
    // A staff of four lines (the repair gives it its lost line later) holds
    // its place among the staves too: without it the gap another lost staff
    // leaves looks no wider than the median step.
    for (const auto& staff : staves_)
        if (!staff->deleted && staff->lines.size() == 4) {
            SortLinesByMeanY(*staff);
            whole.push_back(staff.get());
        }
    std::sort(whole.begin(), whole.end(), [](const StaveFinderStaff* a, const StaveFinderStaff* b) {
        return a->lines.front()->meanY < b->lines.front()->meanY;
    });
    std::vector<int> steps;
    for (std::size_t i = 0; i + 1 < whole.size(); ++i)
        steps.push_back(whole[i + 1]->lines.front()->meanY - whole[i]->lines.front()->meanY);
    std::vector<int> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const int median = sorted[sorted.size() / 2];
    const int tolerance = std::max(2, space / 4), shared = 8 * space, reach = 4 * space;
    for (std::size_t g = 0; g < steps.size(); ++g) {
        if (median <= 0 || 4 * steps[g] < 7 * median)
            continue;
        // The lines no staff kept, two spaces and more off the staves on
        // either side, and those kept as a staff of one line (the filter
        // keeps a line that ends where a staff next to it ends: the bottom
        // line of a 200 dpi scan's staff whose other lines it cut short).
        const int top = whole[g]->lines.back()->meanY + 2 * space;
        const int bottom = whole[g + 1]->lines.front()->meanY - 2 * space;
        auto alone = [](const StaveFinderLine& line) {
            return line.owner == nullptr || line.owner->lines.size() == 1;
        };
        std::vector<StaveFinderLine*> loose;
        for (const auto& line : lines_)
            if (!line->deleted && !line->pieces.empty() && alone(*line)) {
                ComputeMeanY(*line);
                if (line->meanY >= top && line->meanY <= bottom)
                    loose.push_back(line.get());
            }
        std::stable_sort(loose.begin(), loose.end(),
                         [](const StaveFinderLine* a, const StaveFinderLine* b) { return a->meanY < b->meanY; });
        for (std::size_t i = 0; i < loose.size(); ++i) {
            // Each next line the one within two spaces below the last one a
            // space away from it over the most of the columns the chain
            // shares: a dash of the line a space below, which the scan broke
            // off its longer stretch, would narrow those columns to its own.
            std::vector<StaveFinderLine*> chain{loose[i]};
            IntRect common = LineRect(*loose[i]);
            for (std::size_t k = i; chain.size() <= 5;) {
                std::size_t next = loose.size();
                int most = shared - 1, nextFrom = 0, nextTo = 0;
                for (std::size_t j = k + 1; j < loose.size() && loose[j]->meanY - loose[k]->meanY <= 2 * space; ++j) {
                    const IntRect r = LineRect(*loose[j]);
                    const int from = std::max(common.left, r.left), to = std::min(common.right, r.right);
                    if (to - from > most &&
                        OneSpace(LineYOver(*loose[j], from, to) - LineYOver(*loose[k], from, to), space)) {
                        next = j;
                        most = to - from;
                        nextFrom = from;
                        nextTo = to;
                    }
                }
                if (next == loose.size())
                    break;
                common.left = nextFrom;
                common.right = nextTo;
                chain.push_back(loose[next]);
                k = next;
            }
            if (chain.size() != 5)
                continue;
            // The staves of one line the chain takes give way to it.
            std::vector<StaveFinderStaff*> singles;
            for (StaveFinderLine* line : chain)
                if (line->owner != nullptr)
                    singles.push_back(line->owner);
            const int first = chain.front()->meanY, last = chain.back()->meanY;
            if (std::any_of(staves_.begin(), staves_.end(), [&](const auto& kept) {
                    return !kept->deleted && kept->rect.top <= last && first <= kept->rect.bottom &&
                           std::find(singles.begin(), singles.end(), kept.get()) == singles.end();
                }))
                continue;
            for (StaveFinderStaff* single : singles)
                DeleteStaff(*single);
            StaveFinderStaff* staff = NewStaff();
            for (StaveFinderLine* line : chain)
                TakeLine(*staff, *line);
            // The lines at its rows beyond its lines' ends: each joins the
            // one line whose row, carried along the staff's slant from its
            // nearer end, is within a quarter space of the other's there.
            const double slope = StaffSlope(*staff);
            for (StaveFinderLine* other : loose) {
                const IntRect r = LineRect(*other);
                if (other->owner != nullptr || other->deleted || 2 * r.Height() > space)
                    continue;
                StaveFinderLine* match = nullptr;
                int best = tolerance + 1, alike = 0;
                for (StaveFinderLine* line : staff->lines) {
                    const IntRect lr = LineRect(*line);
                    const bool before = r.right <= lr.left;
                    if (!before && r.left < lr.right)
                        continue;
                    const int lx = before ? lr.left : lr.right, ox = before ? r.right : r.left;
                    const int ly = before ? LineYOver(*line, lx, lx + reach) : LineYOver(*line, lx - reach, lx);
                    const int oy = before ? LineYOver(*other, ox - reach, ox) : LineYOver(*other, ox, ox + reach);
                    const int off = int(std::lround(std::abs(ly + slope * (ox - lx) - oy)));
                    if (off < best) {
                        match = line;
                        best = off;
                        alike = 1;
                    } else if (off == best) {
                        ++alike;
                    }
                }
                if (match == nullptr || alike != 1)
                    continue;
                if (r.left < LineRect(*match).left) {
                    // The joined line takes the other's place in the staff.
                    JoinLines(*other, *match);
                    other->rect = IntRect{};
                    std::replace(staff->lines.begin(), staff->lines.end(), match, other);
                    other->owner = staff;
                    DeleteLine(*match);
                } else {
                    JoinLines(*match, *other);
                    match->rect = IntRect{};
                    DeleteLine(*other);
                }
            }
            staff->rect = StaffLinesRect(*staff);
            SortLinesByMeanY(*staff);
            break;
        }
    }
}

void CStaveFinder::JoinInterleavedStaves(bool endingApart)
{
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff& R = *staves_[i];
        for (std::size_t j = i + 1; j < staves_.size() && !R.deleted; ++j) {
            StaveFinderStaff& P = *staves_[j];
            if (P.deleted || R.lines.size() < 2 || P.lines.size() < 2 || R.lines.size() + P.lines.size() != 5)
                continue;
            // Each lies across the other's rows, over most of the shorter
            // one's columns, and they start together.
            if (!(R.rect.top < P.rect.bottom && P.rect.top < R.rect.bottom))
                continue;
            const int left = std::max(R.rect.left, P.rect.left), right = std::min(R.rect.right, P.rect.right);
            if (4 * (right - left) < 3 * std::min(R.rect.Width(), P.rect.Width()))
                continue;
            const int o = std::max(R.rect.Width(), P.rect.Width()) / 20 + 1;
            if (std::abs(R.rect.left - P.rect.left) > o)
                continue;
            if (endingApart && (std::abs(R.rect.right - P.rect.right) <= o ||
                                4 * std::min(R.rect.Width(), P.rect.Width()) <
                                    3 * std::max(R.rect.Width(), P.rect.Width())))
                continue;
            // Together they are five lines a space apart.
            std::vector<int> ys;
            for (const StaveFinderStaff* st : {&R, &P})
                for (const StaveFinderLine* line : st->lines)
                    ys.push_back(LineYOver(*line, left, right));
            std::sort(ys.begin(), ys.end());
            const int space = (ys.back() - ys.front() + 2) / 4;
            bool even = space > 0;
            for (std::size_t k = 1; k < ys.size() && even; ++k)
                even = OneSpace(ys[k] - ys[k - 1], space);
            if (!even)
                continue;
            const std::vector<StaveFinderLine*> moved = P.lines;
            DeleteStaff(P);
            for (StaveFinderLine* line : moved)
                TakeLine(R, *line);
            SortLinesByMeanY(R);
        }
    }
    RemoveDeleted();
}

// Staves a page packs closer than two spaces (thirty staves on one page) hold
// lines of the same length, so the grouping by ends chains them; where a
// bracket's tip lengthens a line, that line goes to a group of its own and the
// cuts at the widest gaps leave lines on the neighbouring staff (a staff of
// four lines with the next staff's line, one of seven). The lines of such a
// run of staves are dealt out again by the page's spacing: a staff runs on
// while the next gap is one space. The new staves are kept only where they
// hold more even five-line staves and every such staff found before stays.
void CStaveFinder::RegroupPackedStaves()
{
    std::vector<int32_t> spaces;
    for (const auto& staff : staves_)
        if (!staff->deleted && staff->lines.size() == 5) {
            SortLinesByMeanY(*staff);
            const int32_t g = StaffMeanGap(*staff);
            if (EvenFiveLines(*staff, g))
                spaces.push_back(g);
        }
    if (spaces.size() < 2)
        return;
    std::sort(spaces.begin(), spaces.end());
    const int32_t space = spaces[spaces.size() / 2];

    std::vector<StaveFinderStaff*> order;
    for (const auto& staff : staves_)
        if (!staff->deleted && !staff->lines.empty()) {
            SortLinesByMeanY(*staff);
            order.push_back(staff.get());
        }
    std::stable_sort(order.begin(), order.end(), [](const StaveFinderStaff* a, const StaveFinderStaff* b) {
        return a->lines.front()->meanY < b->lines.front()->meanY;
    });

    std::size_t first = 0;
    while (first < order.size()) {
        std::size_t last = first + 1;
        while (last < order.size() && order[last]->lines.front()->meanY - order[last - 1]->lines.back()->meanY < 3 * space &&
               std::abs(order[last]->rect.right - order[last - 1]->rect.right) <= 2 * space &&
               order[last]->lines.front()->meanY > order[last - 1]->lines.back()->meanY)
            ++last;
        const std::vector<StaveFinderStaff*> run(order.begin() + std::ptrdiff_t(first), order.begin() + std::ptrdiff_t(last));
        first = last;
        if (run.size() < 2)
            continue;
        int before = 0;
        std::vector<StaveFinderLine*> lines;
        for (StaveFinderStaff* staff : run) {
            before += EvenFiveLines(*staff, space) ? 1 : 0;
            lines.insert(lines.end(), staff->lines.begin(), staff->lines.end());
        }
        if (before == int(run.size()))
            continue;
        std::stable_sort(lines.begin(), lines.end(),
                         [](const StaveFinderLine* a, const StaveFinderLine* b) { return a->meanY < b->meanY; });
        std::vector<std::vector<StaveFinderLine*>> groups(1, {lines.front()});
        for (std::size_t k = 1; k < lines.size(); ++k) {
            if (OneSpace(lines[k]->meanY - lines[k - 1]->meanY, space))
                groups.back().push_back(lines[k]);
            else
                groups.push_back({lines[k]});
        }
        int after = 0;
        for (const auto& group : groups)
            after += group.size() == 5 ? 1 : 0;
        if (after <= before)
            continue;
        // Every even staff found before must come out whole.
        bool kept = true;
        for (StaveFinderStaff* staff : run) {
            if (!EvenFiveLines(*staff, space))
                continue;
            kept = std::any_of(groups.begin(), groups.end(), [staff](const auto& group) {
                return group.size() == 5 && group.front() == staff->lines.front() && group.back() == staff->lines.back();
            });
            if (!kept)
                break;
        }
        if (!kept)
            continue;
        // One or two lines dealt away from a group of more that lie a space
        // under a staff's lines and begin well after them (the tops and feet
        // of a line of words under the staff, spaced like its lines and
        // starting at its first note) are no staff of their own: they are
        // left to the repair, which takes any a staff lacks.
        auto starts = [](const std::vector<StaveFinderLine*>& group) {
            int left = std::numeric_limits<int>::max();
            for (StaveFinderLine* line : group)
                left = std::min(left, LineRect(*line).left);
            return left;
        };
        auto leftOver = [&](std::size_t g) {
            const std::vector<StaveFinderLine*>& group = groups[g];
            if (group.size() > 2)
                return false;
            const StaveFinderStaff* former = group.front()->owner;
            if (former == nullptr || former->lines.size() <= group.size() + 2 ||
                std::any_of(group.begin(), group.end(),
                            [former](const StaveFinderLine* line) { return line->owner != former; }))
                return false;
            return g > 0 && groups[g - 1].size() == 5 && starts(group) > starts(groups[g - 1]) + 2 * space;
        };
        std::vector<bool> dropped;
        for (std::size_t g = 0; g < groups.size(); ++g)
            dropped.push_back(leftOver(g));
        for (StaveFinderStaff* staff : run)
            DeleteStaff(*staff);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (dropped[g])
                continue;
            const auto& group = groups[g];
            StaveFinderStaff* staff = NewStaff();
            for (StaveFinderLine* line : group)
                TakeLine(*staff, *line);
        }
    }
    RemoveDeleted();
}

namespace {

// A line of a packed page as the dealing sees it: its row and thickness
// over the staves' right half, where no part name, brace or clef lies on it.
struct PackedLine {
    StaveFinderLine* line = nullptr;
    int32_t y2 = 0;    // twice the row, for half pixels
    int32_t thick = 0;
    int32_t top = 0, bottom = 0; // the rows its ink covers, bottom exclusive; 0, 0 unknown
};

// How a chain of packed lines is dealt into staves: its cost counts the
// lines left out, the lines shared by two staves (a merged one costs less
// than a thin one, which could be dealt to either) and each gap's distance
// from a space. A deal of more staves is not better in itself: sharing thin
// lines would make more.
struct PackedDeal {
    int staves = -1;
    int64_t cost = 0;
    bool Better(const PackedDeal& o) const { return cost != o.cost ? cost < o.cost : staves > o.staves; }
};

} // namespace

void CStaveFinder::DealPackedStaves()
{
    std::vector<StaveFinderStaff*> even;
    std::vector<int32_t> spaces;
    for (const auto& staff : staves_)
        if (!staff->deleted && staff->lines.size() == 5) {
            SortLinesByMeanY(*staff);
            const int32_t g = StaffMeanGap(*staff);
            if (EvenFiveLines(*staff, g)) {
                even.push_back(staff.get());
                spaces.push_back(g);
            }
        }
    if (even.size() < 2)
        return;
    std::sort(spaces.begin(), spaces.end());
    const int32_t space = spaces[spaces.size() / 2];
    if (space < 4)
        return;
    std::vector<int> rights, lefts;
    for (const StaveFinderStaff* staff : even) {
        rights.push_back(staff->rect.right);
        lefts.push_back(LinesCommonLeft(*staff));
    }
    std::sort(rights.begin(), rights.end());
    std::sort(lefts.begin(), lefts.end());
    const int right = rights[rights.size() / 2], left = lefts[lefts.size() / 2];
    if (right - left < 8 * space)
        return;
    const int half = left + (right - left) / 2;
    const int reach = std::max(int(space), (right - left) / 20 + 1);

    // The lines that run over the staves' right half; a line may run on
    // past the staves' end where words under the last staff chained onto it.
    std::vector<StaveFinderLine*> across;
    for (const auto& line : lines_) {
        if (line->deleted || line->pieces.empty())
            continue;
        const IntRect& r = LineRect(*line);
        if (r.right >= right - reach && r.left <= half)
            across.push_back(line.get());
    }
    if (across.size() < 10)
        return;
    // Staves set less than two spaces apart, one under the other: the gaps
    // between them, a space and an eighth to a space and a half, recur down
    // the page. Elsewhere the grouping by ends and gaps reads every staff as
    // drawn.
    std::sort(across.begin(), across.end(),
              [](const StaveFinderLine* a, const StaveFinderLine* b) { return a->meanY < b->meanY; });
    int packed = 0;
    for (std::size_t i = 1; i < across.size(); ++i) {
        const int gap = across[i]->meanY - across[i - 1]->meanY;
        packed += 20 * gap > 21 * space && 2 * gap < 3 * space ? 1 : 0;
    }
    if (packed < 3)
        return;

    // First dealt by their mean rows (no line taken for two lines merged),
    // then, where that shows a packed page, by their rows over the right
    // half, clear of names, braces and clefs.
    std::vector<PackedLine> chain;
    for (StaveFinderLine* line : across)
        chain.push_back({line, 2 * line->meanY, 0});
    int32_t thin = 1;
    const int32_t s2 = 2 * space;
    struct Step {
        std::size_t end = 0; // one past the staff's last line; 0 = line left out
        bool share = false;  // the next staff begins on that last line
    };
    // best[i][shared]: the deal of the lines from i on, where shared says
    // line i is the last line of the staff above too (the two lines of
    // staves set a line's thickness apart run into one).
    std::vector<std::array<PackedDeal, 2>> best;
    std::vector<std::array<Step, 2>> step;
    auto merged = [&](std::size_t k) { return chain[k].thick >= thin + std::max(2, thin / 2); };
    std::vector<std::pair<std::size_t, std::size_t>> dealt; // [first, end) of each staff
    std::vector<bool> sharedTop;
    // Deals the chain; false where the deal does not show a packed page.
    auto deal = [&] {
        const std::size_t n = chain.size();
        best.assign(n + 1, {});
        step.assign(n + 1, {});
        best[n][0] = best[n][1] = PackedDeal{0, 0};
        for (std::size_t i = n; i-- > 0;) {
            for (int shared = 0; shared < 2; ++shared) {
                PackedDeal here = best[i + 1][0];
                here.cost += shared ? 0 : int64_t(s2) * s2;
                Step chosen{};
                // Five lines a space apart, or four with one lost between.
                int64_t cost = 0;
                bool lost = false;
                for (std::size_t e = i + 1; e < n && e - i < 5; ++e) {
                    const int32_t g = chain[e].y2 - chain[e - 1].y2;
                    // The squared distance tells a staff's own gaps (a space to
                    // the pixel) from the gaps between staves set an eighth of a
                    // space wider.
                    if (6 * std::abs(g - s2) <= s2)
                        cost += int64_t(g - s2) * (g - s2);
                    else if (!lost && 3 * std::abs(g - 2 * s2) <= s2) {
                        lost = true;
                        cost += int64_t(s2) * s2 / 4 + int64_t(g - 2 * s2) * (g - 2 * s2);
                    } else
                        break;
                    const std::size_t count = e - i + 1;
                    if (count + (lost ? 1 : 0) != 5)
                        continue;
                    const int64_t entry =
                        cost + (shared ? int64_t(s2) * s2 / (merged(i) ? 8 : 2) : 0);
                    for (int share = 0; share < 2; ++share) {
                        const std::size_t next = share ? e : e + 1;
                        if (share && e + 1 >= n)
                            continue;
                        PackedDeal d = best[next][share];
                        if (d.staves < 0)
                            continue;
                        d.staves += 1;
                        d.cost += entry;
                        if (d.Better(here)) {
                            here = d;
                            chosen = Step{e + 1, share != 0};
                        }
                    }
                }
                best[i][shared] = here;
                step[i][shared] = chosen;
            }
        }
        dealt.clear();
        sharedTop.clear();
        for (std::size_t i = 0, shared = 0; i < n;) {
            const Step st = step[i][shared];
            if (st.end == 0) {
                ++i;
                shared = 0;
                continue;
            }
            dealt.emplace_back(i, st.end);
            sharedTop.push_back(shared != 0);
            i = st.share ? st.end - 1 : st.end;
            shared = st.share ? 1 : 0;
        }
        // The deal must show the packed page itself: most staves begin less
        // than two spaces under the last (a scan's stray lines a space and a
        // fraction from a staff's lines pass the test above on pages whose
        // staves stand well apart).
        int close = 0;
        for (std::size_t k = 1; k < dealt.size(); ++k)
            close += chain[dealt[k].first].y2 - chain[dealt[k - 1].second - 1].y2 < 2 * s2 ? 1 : 0;
        return close >= 3 && 2 * close >= int(dealt.size()) - 1;
    };
    if (!deal())
        return;
    chain.clear();
    for (StaveFinderLine* line : across) {
        int64_t sum = 0, width = 0;
        std::vector<int32_t> heights;
        for (const IntRect& p : line->pieces) {
            const int w = std::min(p.right, right) - std::max(p.left, half);
            if (w <= 0)
                continue;
            sum += int64_t(p.top + p.bottom) * w;
            width += w;
            heights.push_back(p.bottom - p.top);
        }
        if (2 * width < right - half)
            continue;
        std::sort(heights.begin(), heights.end());
        chain.push_back({line, int32_t(sum / width), heights[heights.size() / 2]});
    }
    if (chain.size() < 10)
        return;
    std::sort(chain.begin(), chain.end(), [](const PackedLine& a, const PackedLine& b) { return a.y2 < b.y2; });
    std::vector<int32_t> thicknesses;
    for (const PackedLine& c : chain)
        thicknesses.push_back(c.thick);
    std::sort(thicknesses.begin(), thicknesses.end());
    thin = thicknesses[thicknesses.size() / 2];
    // The rows of the ink are read only where the lines' pieces deal into
    // packed staves too.
    if (!deal())
        return;
    // The rows the ink covers over most of the right half: the pieces of
    // two lines run into one band can be sliced apart, and each then looks
    // as thin as a line. A turned page's lines do not keep to its rows.
    if (!turn_.has_value()) {
        const int reachRows = 3 * thin + 2;
        std::vector<int32_t> counts(std::size_t(2 * reachRows + 1));
        for (PackedLine& c : chain) {
            const int y = c.y2 / 2;
            const int top = std::max(0, y - reachRows), bottom = std::min(runImage_->Height(), y + reachRows + 1);
            if (top >= bottom)
                continue;
            runImage_->CountBlackInRows(top, bottom, half, right, counts.data());
            auto dark = [&](int row) {
                return row >= top && row < bottom && 2 * counts[std::size_t(row - top)] >= right - half;
            };
            // Two lines a row apart leave a paler row between them.
            int from = y, to = y + 1;
            if (!dark(y))
                continue;
            while (dark(from - 1) || (dark(from - 2) && from - 2 >= y - reachRows))
                from -= dark(from - 1) ? 1 : 2;
            while (dark(to) || dark(to + 1))
                to += dark(to) ? 1 : 2;
            c.thick = to - from;
            c.top = from;
            c.bottom = to;
        }
        thicknesses.clear();
        for (const PackedLine& c : chain)
            thicknesses.push_back(c.thick);
        std::sort(thicknesses.begin(), thicknesses.end());
        thin = thicknesses[thicknesses.size() / 2];
    }

    if (!turn_.has_value() && !deal())
        return;
    int before = 0;
    for (const StaveFinderStaff* staff : even)
        before += std::any_of(chain.begin(), chain.end(),
                              [staff](const PackedLine& c) { return c.line == staff->lines.front(); })
                      ? 1
                      : 0;
    if (int(dealt.size()) <= before)
        return;

    std::vector<std::vector<IntRect>> drawn;
    for (const PackedLine& c : chain) {
        drawn.push_back(c.line->pieces);
        if (c.line->owner != nullptr && !c.line->owner->deleted)
            DeleteStaff(*c.line->owner);
    }
    for (std::size_t k = 0; k < dealt.size(); ++k) {
        StaveFinderStaff* staff = NewStaff();
        for (std::size_t i = dealt[k].first; i < dealt[k].second; ++i) {
            StaveFinderLine* line = chain[i].line;
            const bool top = i == dealt[k].first && sharedTop[k];
            const bool bottom = i + 1 == dealt[k].second && k + 1 < dealt.size() && sharedTop[k + 1] &&
                                dealt[k + 1].first == i;
            if (top || bottom) {
                if (top) {
                    StaveFinderLine* copy = NewLine();
                    copy->pieces = drawn[i];
                    line = copy;
                }
                line->band = top ? 1 : -1;
                // Each staff keeps its own line's rows of the merged two: a
                // piece over both is cut to the line's side, a piece sliced
                // from the band stays with the line whose side it lies on.
                if (merged(i) && chain[i].bottom > chain[i].top) {
                    const int middle2 = chain[i].top + chain[i].bottom;
                    std::vector<IntRect> own;
                    for (IntRect p : line->pieces) {
                        if (p.bottom - p.top >= thin + 2) {
                            if (top)
                                p.top = std::max(p.top, p.bottom - thin);
                            else
                                p.bottom = std::min(p.bottom, p.top + thin);
                        } else if ((p.top + p.bottom > middle2) != top)
                            continue;
                        own.push_back(p);
                    }
                    if (own.empty())
                        own.push_back(IntRect{half, top ? chain[i].bottom - thin : chain[i].top, right,
                                              top ? chain[i].bottom : chain[i].top + thin});
                    line->pieces = std::move(own);
                }
                line->rect = IntRect{};
                ComputeMeanY(*line);
            }
            TakeLine(*staff, *line);
        }
        CutPiecesBefore(*staff, left - space);
        for (StaveFinderLine* line : staff->lines) {
            std::erase_if(line->pieces, [&](const IntRect& p) { return p.left >= right + reach; });
            line->rect = IntRect{};
            ComputeMeanY(*line);
        }
        staff->rect = StaffLinesRect(*staff);
        SortLinesByMeanY(*staff);
    }
    RemoveDeleted();
}

void CStaveFinder::RepairStaves()
{
    // The spacing of the page's whole staves: a staff of fewer lines whose
    // every gap is half as wide again lost a line in each (a thin line the
    // bilevel page dropped, another chained into a line of other staves),
    // though its gaps agree with each other.
    const int32_t pageGap = FiveLineStavesSpacing();
    auto widelySpaced = [pageGap](StaveFinderStaff& staff) {
        // Two lines that far apart may as well be two staves' lines.
        if (pageGap <= 0 || staff.lines.size() < 3)
            return false;
        SortLinesByMeanY(staff);
        const std::vector<int32_t> gaps = Gaps(staff);
        return !gaps.empty() && 2 * *std::min_element(gaps.begin(), gaps.end()) > 3 * pageGap;
    };
    // Two lines two to four spacings apart, on the page's grid within a
    // quarter spacing: a staff whose lines between them a scan broke into
    // dashes that no longer reach its ends.
    auto linesLostBetween = [pageGap](StaveFinderStaff& staff) {
        if (pageGap <= 0 || staff.lines.size() != 2)
            return false;
        const int gap = std::abs(staff.lines[1]->meanY - staff.lines[0]->meanY);
        const int spacings = (gap + pageGap / 2) / pageGap;
        return spacings >= 2 && spacings <= 4 && 4 * std::abs(gap - spacings * pageGap) <= pageGap;
    };
    PartStavesOfTwoStaves(pageGap);
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff* s = staves_[i].get();
        if (s->deleted || s->lines.size() < 2 || s->lines.size() > 4)
            continue;
        if (!LacksALine(*s) && !widelySpaced(*s) && !linesLostBetween(*s))
            continue;
        while (!s->deleted && s->lines.size() < 5 && FillLargestGap(*s) && (LacksALine(*s) || widelySpaced(*s))) {
        }
    }
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff* s = staves_[i].get();
        while (!s->deleted && s->lines.size() >= 2 && s->lines.size() <= 4 && ExtendStaff(*s)) {
        }
    }
    // An outer line put back can leave four lines on one grid four spacings
    // high, which shows the inner line still lost for the one it is.
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff* s = staves_[i].get();
        if (!s->deleted && s->lines.size() == 4 && LacksALine(*s) && SpacingsOnGrid(Gaps(*s)) == 4)
            FillLargestGap(*s);
    }
    RemoveDeleted();
}

void CStaveFinder::PartStavesOfTwoStaves(int32_t pageGap)
{
    if (pageGap <= 0)
        return;
    // A scan that broke the lines of two neighbouring staves into dashes can
    // leave a few of each whole enough to share their ends, and those group
    // as one staff (a choir page's alto read as its first and fourth lines
    // over the tenor's first and third). No staff has a gap of four spacings
    // and a half between two of its lines, lost ones or not: the staff is
    // parted there, and each part is repaired as a staff of its own.
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff* s = staves_[i].get();
        if (s->deleted || s->lines.size() < 2 || s->lines.size() > 4)
            continue;
        SortLinesByMeanY(*s);
        const std::vector<int32_t> gaps = Gaps(*s);
        const auto widest = std::max_element(gaps.begin(), gaps.end());
        if (2 * *widest <= 9 * pageGap)
            continue;
        const std::vector<StaveFinderLine*> lines = s->lines;
        const auto cut = lines.begin() + (widest - gaps.begin()) + 1;
        DeleteStaff(*s);
        for (auto part : {std::pair{lines.begin(), cut}, std::pair{cut, lines.end()}}) {
            StaveFinderStaff* staff = NewStaff();
            for (auto it = part.first; it != part.second; ++it)
                TakeLine(*staff, **it);
        }
    }
    RemoveDeleted();
}

bool CStaveFinder::FillLargestGap(StaveFinderStaff& staff)
{
    SortLinesByMeanY(staff);
    const std::vector<int32_t> gaps = Gaps(staff);
    if (gaps.empty())
        return false;
    const std::size_t k = std::size_t(std::max_element(gaps.begin(), gaps.end()) - gaps.begin());
    const int e = staff.lines[k]->meanY, h = staff.lines[k + 1]->meanY;
    // On a slanted page the pieces of a line a scan broke lie at the line's
    // own height along the slant, and a piece of the next line can lie at
    // the gap's middle height at the other end of the staff.
    const double slope = StaffSlope(staff);
    const int refX = (MeanX(*staff.lines[k]) + MeanX(*staff.lines[k + 1])) / 2;
    // Four lines on one grid four spacings high lack this line alone. Only
    // on a page turned level, or a staff that lies level within a row: there
    // a line keeps to its rows along its length, while on a slanted page
    // read as it lies a short line between two of the staff's can be pieces
    // of both chained across.
    const bool level = turn_.has_value() || std::abs(slope) * staff.rect.Width() <= 1.0;
    const bool onlyLost = level && staff.lines.size() == 4 && SpacingsOnGrid(gaps) == 4;
    StaveFinderLine* s = FindLineBetween(staff.rect.left, staff.rect.right, (e + h) / 2, staff.rect.Width() / 10,
                                         (h - e) / 4, e, h, slope, refX, onlyLost);
    if (s == nullptr)
        return false;
    const StaveFinderLine saved = *s;
    const IntRect staffRect = staff.rect;
    TakeLine(staff, *s);
    ClipStaff(staff, staffRect);
    SortLinesByMeanY(staff);
    const std::vector<int32_t> after = Gaps(staff);
    // Regular now, or a gap still spans whole spacings (two lines were
    // missing there and the next round fills it): the line lies on the
    // staff's grid within a quarter spacing.
    if (!after.empty() &&
        (*std::max_element(after.begin(), after.end()) < 2 * *std::min_element(after.begin(), after.end()) ||
         GapsOnGrid(after))) {
        LeaveFormerOwner(saved.owner, *s, staff);
        return true;
    }
    std::erase(staff.lines, s);
    s->pieces = saved.pieces;
    s->rect = saved.rect;
    s->meanY = saved.meanY;
    s->owner = saved.owner;
    return false;
}

bool CStaveFinder::ExtendStaff(StaveFinderStaff& staff)
{
    SortLinesByMeanY(staff);
    const int d = StaffMeanGap(staff);
    const int below = staff.lines.back()->meanY + d;
    const int above = staff.lines.front()->meanY - d;
    const int g = d / 2 + 1;
    // A scan's dropouts can leave an outer line whole only over part of the
    // staff. Of four evenly spaced lines at the spacing of the page's
    // staves only an outer one can be missing: there a third of the width
    // will do when that part starts at the staff's left end or ends at its
    // right end, as ledger lines do not.
    const bool outerLost = staff.lines.size() == 4 && !LacksALine(staff) && SpacedLikeAFiveLineStaff(staff);
    const int width = staff.rect.Width(), atEnd = width / 10;
    int stavesLeft = staff.rect.left;
    for (const auto& s : staves_)
        if (!s->deleted && s->lines.size() >= 2)
            stavesLeft = std::min(stavesLeft, s->rect.left);
    StaveFinderLine* found = nullptr;
    for (auto& linePtr : lines_) {
        StaveFinderLine& line = *linePtr;
        if (line.deleted || (line.owner != nullptr && line.owner->lines.size() != 1))
            continue;
        const IntRect r = LineRect(line);
        const bool fromAnEnd =
            std::abs(r.left - staff.rect.left) < atEnd || std::abs(r.right - staff.rect.right) < atEnd;
        if (r.Width() < width / 2 && !(outerLost && fromAnEnd && 3 * r.Width() >= width))
            continue;
        // The feet of a part name in the margin, chained on into the clef,
        // start left of every staff and share under half the staff's
        // columns; a line the staff lost over its first half starts at it.
        const int shared = std::min(r.right, staff.rect.right) - std::max(r.left, staff.rect.left);
        if (r.left < std::min(stavesLeft - d, staff.rect.left - width / 2) && shared > 0 && 2 * shared < width)
            continue;
        if (std::abs(line.meanY - below) < g || std::abs(line.meanY - above) < g)
            found = &line;
    }
    if (found == nullptr) {
        const int left = staff.rect.left, right = staff.rect.right, tolerance = staff.rect.Width() / 10;
        found = FindLineBetween(left, right, above, tolerance, g, above - g, above + g);
        if (found == nullptr)
            found = FindLineBetween(left, right, below, tolerance, g, below - g, below + g);
        if (found == nullptr)
            return false;
    }
    StaveFinderStaff* former = found->owner;
    TakeLine(staff, *found);
    SortLinesByMeanY(staff);
    LeaveFormerOwner(former, *found, staff);
    return true;
}

void CStaveFinder::LeaveFormerOwner(StaveFinderStaff* former, const StaveFinderLine& taken,
                                    const StaveFinderStaff& staff)
{
    if (former == nullptr || former == &staff)
        return;
    // A line taken from a pair far apart leaves the other line on a staff
    // of its own: a percussion line that a part name set level with both
    // had chained to the line above, or a line of another staff.
    std::vector<StaveFinderLine*> rest;
    for (StaveFinderLine* line : former->lines)
        if (line != &taken)
            rest.push_back(line);
    DeleteStaff(*former);
    if (rest.empty())
        return;
    StaveFinderStaff* alone = NewStaff();
    for (StaveFinderLine* line : rest)
        TakeLine(*alone, *line);
}

StaveFinderLine* CStaveFinder::FindLineBetween(int a, int b, int c, int d, int e, int f, int g, double slope,
                                                int refX, bool onlyLost)
{
    // A line's y carried along the staff's slope to the column refX.
    auto levelY = [slope, refX](const StaveFinderLine& line) {
        return slope == 0.0 ? line.meanY : int(std::lround(line.meanY - slope * (MeanX(line) - refX)));
    };
    // Lines of a staff of two lying further apart than the band may be
    // taken too: the parts of two lines a scan broke that start and end
    // together group as two lines spacings apart before anything shows they
    // belong to a larger staff. Two neighbouring lines of a staff are closer.
    auto usable = [f, g, &levelY](const StaveFinderLine& line) {
        if (line.deleted)
            return false;
        if (line.owner != nullptr && line.owner->lines.size() != 1) {
            const std::vector<StaveFinderLine*>& pair = line.owner->lines;
            if (pair.size() != 2 || std::abs(pair[0]->meanY - pair[1]->meanY) <= g - f)
                return false;
        }
        const int y = levelY(line);
        return f < y && y < g;
    };
    StaveFinderLine* best = nullptr;
    int bestDistance = e;
    for (auto& linePtr : lines_) {
        StaveFinderLine& line = *linePtr;
        if (!usable(line))
            continue;
        const IntRect r = LineRect(line);
        if (std::abs(r.right - b) >= d && std::abs(r.left - a) >= d)
            continue;
        // A line of another length must run on past one of the staff's
        // ends: a name chained on before it, a scan's speck after it.
        // A staff's last lost line lies between two of its lines, where no
        // other staff's line can: it may have lost a stretch at one end too
        // (a scan dropped it before the final barline, or a third of it to
        // the line beside it), as long as it still runs over half the staff.
        const bool shortAtAnEnd = onlyLost && r.Width() < b - a && 2 * r.Width() > b - a;
        if (std::abs(r.Width() - (b - a)) >= d && !(r.left < a) && !(r.right > b) && !shortAtAnEnd)
            continue;
        const int distance = std::abs(levelY(line) - c);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &line;
        }
    }

    // Pieces of one line in a row: each starts right of the one before,
    // less than three tolerances on, at the same height along the slant
    // (within an eighth of the band, at least two pixels); the chain starts
    // within two tolerances of the staff's left end (a scan can drop a line
    // over the clef), or at the line found above, and reaches the staff's
    // right end. Pieces of two lines (a scan broke both) whose
    // heights only average to the target are no line.
    const int sameLine = std::max(2, (g - f) / 8);
    auto chainFrom = [&](StaveFinderLine& first, std::vector<StaveFinderLine*>& chain) {
        chain.assign(1, &first);
        const int y = levelY(first);
        int right = LineRect(first).right;
        while (std::abs(right - b) >= d) {
            StaveFinderLine* next = nullptr;
            for (auto& nPtr : lines_) {
                StaveFinderLine& N = *nPtr;
                if (std::find(chain.begin(), chain.end(), &N) != chain.end() || !usable(N))
                    continue;
                const IntRect nr = LineRect(N);
                if (!(right < nr.left) || nr.left - right >= 3 * d)
                    continue;
                if (std::abs(levelY(N) - y) > sameLine)
                    continue;
                if (next == nullptr || nr.left < LineRect(*next).left)
                    next = &N;
            }
            if (next == nullptr)
                return false;
            chain.push_back(next);
            right = LineRect(*next).right;
        }
        return chain.size() >= 2 && std::abs(right - b) < d;
    };
    std::vector<StaveFinderLine*> chain, bestChain;
    bestDistance = e;
    for (auto& mPtr : lines_) {
        StaveFinderLine& M = *mPtr;
        if (!usable(M) || (std::abs(LineRect(M).left - a) >= 2 * d && &M != best))
            continue;
        if (!chainFrom(M, chain))
            continue;
        int sum = 0;
        for (const StaveFinderLine* l : chain)
            sum += levelY(*l);
        const int distance = std::abs(c - sum / int(chain.size()));
        // A line that alone passed keeps its place unless a chain through
        // it reaches further along the staff.
        if (distance < bestDistance && (best == nullptr || chain.front() == best)) {
            bestDistance = distance;
            bestChain = chain;
        }
    }
    if (bestChain.empty())
        return best;
    StaveFinderLine* joined = bestChain.front();
    for (std::size_t i = 1; i < bestChain.size(); ++i) {
        StaveFinderLine* D = bestChain[i];
        JoinLines(*joined, *D);
        if (D->owner != nullptr)
            DeleteStaff(*D->owner);
        DeleteLine(*D);
    }
    return joined;
}

void CStaveFinder::ClipStaff(StaveFinderStaff& staff, const IntRect& r)
{
    staff.rect = r;
    for (StaveFinderLine* line : staff.lines) {
        std::vector<IntRect> kept;
        for (const IntRect& p : line->pieces) {
            const IntRect clipped = Intersect(p, r);
            if (!clipped.IsEmpty())
                kept.push_back(clipped);
        }
        line->pieces.swap(kept);
        line->rect = IntRect{};
        // The pieces cut away (a part name's letters chained to the line's
        // start) no longer pull the line's place.
        ComputeMeanY(*line);
    }
    std::erase_if(staff.lines, [&staff](StaveFinderLine* line) {
        if (!line->pieces.empty())
            return false;
        if (line->owner == &staff)
            line->owner = nullptr;
        return true;
    });
}

void CStaveFinder::MergeStaves()
{
    const int W = contentRect_.Width();
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff& R = *staves_[i];
        if (R.deleted)
            continue;
        bool grown = false;
        for (std::size_t j = i + 1; j < staves_.size(); ++j) {
            StaveFinderStaff& P = *staves_[j];
            if (P.deleted || R.lines.empty() || P.lines.empty())
                continue;
            // A staff that took another's lines goes on looking: a slanted
            // scan can deal one staff's lines out to three groups (its middle
            // line, its second and fifth, its first and fourth), and where
            // the merge stopped at the first staff it took, the third stayed
            // a staff of its own. It takes no lines beyond five that way.
            if (grown && R.lines.size() + P.lines.size() > 5)
                continue;
            if (std::abs(R.rect.right - P.rect.right) > W / 50 + 1)
                continue;
            bool merge = (P.rect.top < R.rect.top && R.rect.bottom < P.rect.bottom) ||
                         (R.rect.top < P.rect.top && P.rect.bottom < R.rect.bottom);
            if (!merge) {
                // The lines' rows over the columns both staves span: a part
                // name or a bracket's tip chained to a line's start pulls its
                // mean y off the line, which made a gap look too narrow and
                // the two halves of one staff too far apart.
                const int left = std::max(R.rect.left, P.rect.left), right = std::min(R.rect.right, P.rect.right);
                SortLinesByMeanY(R);
                SortLinesByMeanY(P);
                auto rows = [&](const StaveFinderStaff& st) {
                    std::vector<int> ys;
                    for (const StaveFinderLine* line : st.lines)
                        ys.push_back(LineYOver(*line, left, right));
                    return ys;
                };
                const std::vector<int> ry = rows(R), py = rows(P);
                int s = std::numeric_limits<int>::max();
                for (const std::vector<int>* ys : {&ry, &py})
                    for (std::size_t k = 1; k < ys->size(); ++k)
                        s = std::min(s, (*ys)[k] - (*ys)[k - 1]);
                // Two whole staves set closer than two spaces (a tall score
                // packed onto one page) stay apart: no staff has more than
                // six lines.
                if (s != std::numeric_limits<int>::max() && R.lines.size() + P.lines.size() <= 6) {
                    const int apart = std::max(ry.front() - py.back(), py.front() - ry.back());
                    merge = apart < 2 * s;
                }
            }
            if (!merge)
                continue;
            const IntRect rect{std::max(R.rect.left, P.rect.left), std::min(R.rect.top, P.rect.top),
                               std::max(R.rect.right, P.rect.right), std::max(R.rect.bottom, P.rect.bottom)};
            const std::vector<StaveFinderLine*> moved = P.lines;
            for (StaveFinderLine* line : moved) {
                R.lines.push_back(line);
                line->owner = &R;
            }
            SortLinesByMeanY(R);
            ClipStaff(R, rect);
            DeleteStaff(P);
            grown = true;
            j = i; // R's box grew: the staves it passed over are tried again
        }
    }
    RemoveDeleted();
}

void CStaveFinder::DropShortSixthLines()
{
    for (auto& sp : staves_) {
        StaveFinderStaff& staff = *sp;
        if (staff.deleted || staff.lines.size() != 6)
            continue;
        SortLinesByMeanY(staff);
        if (SpacingsOnGrid(Gaps(staff)) == 5)
            continue;
        const int width = StaffLinesRect(staff).Width();
        // The spacing of five lines over the six lines' height.
        const int spacing = (staff.lines.back()->meanY - staff.lines.front()->meanY) / 4;
        StaveFinderLine* drop = nullptr;
        for (std::size_t i = 0; i < staff.lines.size(); ++i) {
            StaveFinderLine* line = staff.lines[i];
            // A line as long as the staff's lying between two of them, closer
            // than three quarters of a spacing to each, is no staff line
            // either: the heads of notes in that space chained into a line
            // where a scan left the staff's own lines as dashes.
            const bool between = i > 0 && i + 1 < staff.lines.size() &&
                                 4 * (line->meanY - staff.lines[i - 1]->meanY) < 3 * spacing &&
                                 4 * (staff.lines[i + 1]->meanY - line->meanY) < 3 * spacing;
            if ((2 * LineRect(*line).Width() >= width && !between) ||
                (drop != nullptr && LineRect(*drop).Width() <= LineRect(*line).Width()))
                continue;
            StaveFinderStaff rest;
            for (StaveFinderLine* other : staff.lines)
                if (other != line)
                    rest.lines.push_back(other);
            if (SpacingsOnGrid(Gaps(rest)) == 4)
                drop = line;
        }
        if (drop == nullptr)
            continue;
        std::erase(staff.lines, drop);
        DeleteLine(*drop);
        staff.rect = StaffLinesRect(staff);
    }
}

void CStaveFinder::JoinStaffHalves()
{
    if (!bridgeLostStretches_)
        return;
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff& R = *staves_[i];
        if (R.deleted || R.lines.empty())
            continue;
        for (std::size_t j = i + 1; j < staves_.size(); ++j) {
            StaveFinderStaff& P = *staves_[j];
            if (P.deleted || P.lines.empty())
                continue;
            // Both across most of the same columns: a split system's pieces
            // stand side by side.
            const int overlap = std::min(R.rect.right, P.rect.right) - std::max(R.rect.left, P.rect.left);
            if (2 * overlap < std::min(R.rect.Width(), P.rect.Width()))
                continue;
            StaveFinderStaff& big = R.lines.size() >= P.lines.size() ? R : P;
            StaveFinderStaff& small = &big == &R ? P : R;
            const int s = StaffMeanGap(big);
            if (s <= 0)
                continue;
            // Every line of the one at a line's row of the other, on columns
            // that line leaves free: the two halves of one line each.
            std::vector<StaveFinderLine*> partner;
            for (StaveFinderLine* a : small.lines) {
                const IntRect& ar = LineRect(*a);
                StaveFinderLine* found = nullptr;
                for (StaveFinderLine* b : big.lines) {
                    const IntRect& br = LineRect(*b);
                    if (std::abs(a->meanY - b->meanY) <= std::max(2, s / 4) &&
                        (ar.right <= br.left || br.right <= ar.left) &&
                        std::find(partner.begin(), partner.end(), b) == partner.end()) {
                        found = b;
                        break;
                    }
                }
                if (found == nullptr)
                    break;
                partner.push_back(found);
            }
            if (partner.size() != small.lines.size())
                continue;
            const std::vector<StaveFinderLine*> halves = small.lines;
            DeleteStaff(small);
            for (std::size_t k = 0; k < halves.size(); ++k) {
                StaveFinderLine& a = *halves[k];
                StaveFinderLine& b = *partner[k];
                const bool aFirst = LineRect(a).left < LineRect(b).left;
                StaveFinderLine& left = aFirst ? a : b;
                StaveFinderLine& right = aFirst ? b : a;
                JoinLines(left, right);
                left.rect = IntRect{};
                if (&left == &a) {
                    // The joined line takes the other's place in big.
                    std::replace(big.lines.begin(), big.lines.end(), &b, &a);
                    a.owner = &big;
                    DeleteLine(b);
                } else {
                    DeleteLine(a);
                }
            }
            big.rect = StaffLinesRect(big);
            SortLinesByMeanY(big);
            if (&small == &R)
                break;
        }
    }
    RemoveDeleted();
}

void CStaveFinder::JoinStaffSides()
{
    for (auto& r : staves_) {
        StaveFinderStaff& R = *r;
        if (R.deleted || R.lines.size() < 3)
            continue;
        for (auto& p : staves_) {
            StaveFinderStaff& P = *p;
            if (&P == &R || P.deleted || P.lines.size() != R.lines.size() || P.rect.left <= R.rect.right)
                continue;
            const int s = StaffMeanGap(R);
            if (s <= 0)
                continue;
            SortLinesByMeanY(R);
            SortLinesByMeanY(P);
            // Each line's row where R ends, carried along R's slope to where
            // P starts, at the row of P's line there.
            const double slope = StaffSlope(R);
            const int across = P.rect.left - R.rect.right, reach = 4 * s;
            bool sameRows = true;
            for (std::size_t k = 0; k < R.lines.size() && sameRows; ++k) {
                const double end = LineYOver(*R.lines[k], R.rect.right - reach, R.rect.right + 1) + slope * across;
                const int start = LineYOver(*P.lines[k], P.rect.left, P.rect.left + reach);
                sameRows = std::abs(end - start) <= std::max(2, s / 4);
            }
            if (!sameRows)
                continue;
            // The columns between: a quarter of them at least hold ink over
            // the staff's rows.
            const int top = std::max(0, std::min(R.rect.top, P.rect.top) - s);
            const int bottom = std::min(runImage_->Height() - 1, std::max(R.rect.bottom, P.rect.bottom) + s);
            if (across < 2 || bottom <= top)
                continue;
            std::vector<int16_t> columns(std::size_t(across - 1), 0);
            int16_t lo, hi, mean;
            runImage_->ColumnProfile(Short(R.rect.right + 1, top, P.rect.left, bottom), lo, hi, mean, columns.data());
            if (4 * std::count_if(columns.begin(), columns.end(), [](int16_t c) { return c > 0; }) < across - 1)
                continue;
            const std::vector<StaveFinderLine*> right = P.lines;
            DeleteStaff(P);
            for (std::size_t k = 0; k < right.size(); ++k) {
                JoinLines(*R.lines[k], *right[k]);
                R.lines[k]->rect = IntRect{};
                DeleteLine(*right[k]);
            }
            R.rect = StaffLinesRect(R);
            SortLinesByMeanY(R);
        }
    }
    RemoveDeleted();
}

void CStaveFinder::DropLedgerLineStacks()
{
    for (auto& s : staves_) {
        if (s->deleted || s->lines.size() > 5)
            continue;
        SortLinesByMeanY(*s);
        // Ledger lines stand by notes, never before a staff's clef: lines
        // that start where a staff starts are a staff of a page packing
        // its staves a space apart.
        for (auto& t : staves_)
            if (!t->deleted && !s->deleted && t->lines.size() == 5 &&
                s->rect.left - t->rect.left > 4 * StaffMeanGap(*t) && IsLedgerLineStack(*s, *t))
                DeleteStaff(*s);
    }
    RemoveDeleted();
}

void CStaveFinder::JoinPartsOfAStaffLostBetween()
{
    const int32_t w = FiveLineStavesSpacing();
    if (w < 4)
        return;
    const int slack = std::max(1, w / 6);
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        if (s.deleted || s.lines.empty() || s.lines.size() >= 5)
            continue;
        SortLinesByMeanY(s);
        // The nearest group below it.
        StaveFinderStaff* below = nullptr;
        for (auto& tp : staves_) {
            StaveFinderStaff& t = *tp;
            if (&t == &s || t.deleted || t.lines.empty())
                continue;
            SortLinesByMeanY(t);
            if (t.lines.front()->meanY > s.lines.back()->meanY &&
                (below == nullptr || t.lines.front()->meanY < below->lines.front()->meanY))
                below = &t;
        }
        if (below == nullptr || below->lines.size() >= 5 || s.lines.size() + below->lines.size() > 5 ||
            std::abs(s.rect.left - below->rect.left) > w || std::abs(s.rect.right - below->rect.right) > w)
            continue;
        std::vector<int32_t> ys;
        for (const StaveFinderStaff* part : {&s, below})
            for (const StaveFinderLine* line : part->lines)
                ys.push_back(line->meanY);
        int spacings = 0;
        bool onGrid = true;
        for (std::size_t j = 1; j < ys.size() && onGrid; ++j) {
            const int gap = ys[j] - ys[j - 1];
            const int m = (gap + w / 2) / w;
            onGrid = m >= 1 && std::abs(gap - m * w) <= slack;
            spacings += m;
        }
        if (!onGrid || spacings > 4)
            continue;
        const std::vector<StaveFinderLine*> lines = below->lines;
        DeleteStaff(*below);
        for (StaveFinderLine* line : lines)
            TakeLine(s, *line);
        SortLinesByMeanY(s);
    }
    RemoveDeleted();
}

void CStaveFinder::SortByRank()
{
    // Staves packed so tight that they share a line overlap by its rows:
    // the one that begins higher lies above.
    const int shared = MaxLineThickness();
    for (auto& s : staves_) {
        s->rank = 0;
        for (auto& o : staves_)
            if (o->rect.bottom < s->rect.top ||
                (o->rect.top < s->rect.top && o->rect.bottom - s->rect.top <= shared &&
                 o->rect.bottom < s->rect.bottom))
                ++s->rank;
    }
    std::stable_sort(staves_.begin(), staves_.end(), [](const auto& a, const auto& b) {
        return a->rank != b->rank ? a->rank < b->rank : a->rect.left < b->rect.left;
    });
}

void CStaveFinder::AssignGroups()
{
    const int t = contentRect_.Width() / 10;
    IntRect current, previous;
    int currentGroup = -1, previousGroup = -1;
    std::vector<int32_t> groupFlags;
    auto close = [t](const IntRect& a, const IntRect& r) {
        return !r.IsEmpty() && std::abs(a.Width() - r.Width()) < t && std::abs(a.left - r.left) < t &&
               std::abs(a.right - r.right) < t;
    };
    for (auto& s : staves_) {
        if (close(s->rect, current)) {
            s->group = currentGroup;
            current = UnionRect(current, s->rect);
        } else if (close(s->rect, previous)) {
            s->group = previousGroup;
            previous = UnionRect(previous, s->rect);
        } else {
            previous = current;
            previousGroup = currentGroup;
            current = s->rect;
            currentGroup = currentGroup + 1;
            groupFlags.resize(std::size_t(currentGroup) + 1, 0);
            s->group = currentGroup;
            if (!previous.IsEmpty()) {
                if (s->rect.left < previous.right) {
                    previous = IntRect{};
                } else {
                    groupFlags[std::size_t(currentGroup)] |= kSplitRightPart;
                    groupFlags[std::size_t(previousGroup)] |= kSplitLeftPart;
                }
            }
        }
    }
    for (auto& s : staves_)
        s->flags = s->group >= 0 && std::size_t(s->group) < groupFlags.size() ? groupFlags[std::size_t(s->group)] : 0;
    std::stable_sort(staves_.begin(), staves_.end(), [](const auto& a, const auto& b) {
        if (a->group != b->group)
            return a->group < b->group;
        if (a->rank != b->rank)
            return a->rank < b->rank;
        return a->rect.left < b->rect.left;
    });
}

void CStaveFinder::ComputePageLineSpacing()
{
    int64_t S = 0, sum = 0;
    for (auto& s : staves_) {
        const int n = int(s->lines.size());
        if (n < 2)
            continue;
        S += n - 1;
        sum += int64_t(n - 1) * StaffMeanGap(*s);
    }
    pageLineSpacing_ = S == 0 ? 20 : int32_t((S / 2 + sum) / S);
}

void CStaveFinder::DropMarginLines()
{
    for (auto& s : staves_)
        if (s->lines.size() == 1 && (std::abs(s->rect.top - contentRect_.top) < 5 ||
                                     std::abs(s->rect.bottom - contentRect_.bottom) < 5))
            DeleteStaff(*s);
    for (auto& s : staves_)
        if (!s->deleted && s->lines.size() == 1 && (!HasInkAbove(*s) || !InkedAlong(*s)))
            DeleteStaff(*s);
    RemoveDeleted();
}

bool CStaveFinder::InkedAlong(const StaveFinderStaff& staff)
{
    // A scan's broken lines were joined across their gaps: a line of its
    // own may then hold ink on few of its columns.
    if (bridgeLostStretches_)
        return true;
    StaveFinderLine& line = *staff.lines.front();
    const IntRect r = LineRect(line);
    ShortRect clipped;
    if (ClipRectToPage(*pageInfo_, clipped, Short(r.left, r.top, r.right, r.bottom)) == 0)
        return true;
    const int w = clipped.right - clipped.left;
    int16_t* columns = GetScratch(kSlotInkAbove, w);
    int16_t lo, hi, mean;
    runImage_->ColumnProfile(clipped, lo, hi, mean, columns);
    int inked = 0;
    for (int x = 0; x < w; ++x)
        inked += columns[x] > 0 ? 1 : 0;
    return 2 * inked >= w;
}

bool CStaveFinder::HasInkAbove(const StaveFinderStaff& staff)
{
    const int s = pageLineSpacing_;
    for (const IntRect& p : staff.lines.front()->pieces) {
        ShortRect box = Short(p.left - s, p.top - s, p.right + s, p.top);
        ShortRect clipped;
        if (ClipRectToPage(*pageInfo_, clipped, box) == 0)
            continue;
        const int w = clipped.right - clipped.left;
        int16_t* columns = GetScratch(kSlotInkAbove, w);
        int16_t lo, hi, mean;
        runImage_->ColumnProfile(clipped, lo, hi, mean, columns);
        for (int x = 0; x < w; ++x)
            if (columns[x] > s / 2)
                return true;
    }
    return false;
}

void CStaveFinder::SetPartFlags()
{
    for (std::size_t i = 0; i < staves_.size(); ++i) {
        StaveFinderStaff& s = *staves_[i];
        const bool first = i == 0 || staves_[i - 1]->group != s.group;
        const bool last = i + 1 == staves_.size() || staves_[i + 1]->group != s.group;
        const int32_t groupFlags = s.flags;
        if (first)
            s.flags |= (groupFlags & kSplitLeftPart ? kSplitLeftFirst : 0) |
                       (groupFlags & kSplitRightPart ? kSplitRightFirst : 0);
        if (last)
            s.flags |= (groupFlags & kSplitLeftPart ? kSplitLeftLast : 0) |
                       (groupFlags & kSplitRightPart ? kSplitRightLast : 0);
    }
}

void CStaveFinder::TrimStaffEnds()
{
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        const int n = int(s.lines.size());
        // The staff begins where most of its lines begin: where three of
        // five begin within a space of each other and the others run on over
        // two spaces before them (a part name's letters chained onto two
        // lines), the staff does not begin in the name. The search below
        // looks only a staff's height in from the left end, and a start left
        // in the name lay out of reach of the system's start line.
        const int32_t space = StaffMeanGap(s);
        if (EvenFiveLines(s, space)) {
            const int begin = LinesBeginTogetherAfter(s, 2, space);
            if (begin >= 0)
                CutPiecesBefore(s, begin);
        }
        const int Wd = s.rect.Width();
        if (Wd <= 1 || s.rect.Height() <= 0)
            continue;
        int16_t* columns = GetScratch(kSlotTrim, Wd);
        int16_t lo, hi, mean;
        runImage_->ColumnProfile(Short(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom), lo, hi, mean, columns);
        if (hi == 0)
            continue;
        const int left = s.rect.left;
        for (int i = Wd - 1; i >= 1; --i)
            if (columns[i] > n) {
                IntRect clipped = s.rect;
                clipped.right = left + i;
                ClipStaff(s, clipped);
                break;
            }
        // The left end moves past columns that lack a line (lines running on
        // before the staff, a bracket or brace standing apart from it), but
        // not past a symbol standing over half the staff's height whose ink
        // reaches that height without a break of paper and which the lines
        // run up to, over a quarter space or more with nothing but line in
        // the columns before it: that is the clef, the staff has begun
        // before it, and a column after it that lacks a line is a break a
        // scan left in a thin line. Cutting there took the clef off the
        // staff, and with it every pitch.
        int limit = std::min(s.rect.Height(), Wd - 1);
        if (n >= 3) {
            // The staff's height at its left end: on a slanted page the
            // rect is taller by the lines' drift over the page, and a bass
            // clef's column holds little more than half the staff's height.
            const int span = LineYOver(*s.lines.back(), left, left + limit + 1) -
                             LineYOver(*s.lines.front(), left, left + limit + 1);
            const int thickness = std::max(1, int(std::lround(meanPieceThickness_)));
            const int height = span > 0 ? std::min(s.rect.Height(), span + thickness) : s.rect.Height();
            const int minRun = std::max(2, pageLineSpacing_ / 4);
            int run = 0, runInk = 0;
            for (int i = 0; i <= limit; ++i) {
                const int c = columns[i];
                if (c > 0 && c <= 2 * n) {
                    ++run;
                    runInk += c;
                    continue;
                }
                if (c > 0 && run >= minRun && 3 * runInk >= n * run) {
                    int top = i;
                    while (top <= limit && columns[top] > 0 && 2 * columns[top] < height)
                        ++top;
                    if (top <= limit && columns[top] > 0) {
                        limit = i - 1;
                        break;
                    }
                }
                run = runInk = 0;
            }
        }
        for (int i = limit; i >= 1; --i)
            if (columns[i] < n) {
                IntRect clipped = s.rect;
                clipped.left = left + i;
                ClipStaff(s, clipped);
                break;
            }
        if (s.lines.empty())
            DeleteStaff(s);
    }
}

// ---------------------------------------------------------------------------
// Table output

// A staff's spacing: the mean gap of its lines over every breakpoint.
static void SetStaffEntrySpacing(StaffEntry& entry)
{
    if (entry.breakpoints[0].lineCount >= 2) {
        const int n = entry.breakpoints[0].lineCount;
        int sum = 0;
        for (int k = 0; k < kMaxBreakpoints; ++k)
            for (int j = 0; j + 1 < n; ++j)
                sum += entry.breakpoints[k].lineY[j + 1] - entry.breakpoints[k].lineY[j];
        entry.lineSpacing = sum / (kMaxBreakpoints * (n - 1));
    }
}

// Whether the neighbouring staff holds a line where entry's outer line on
// side (+1 bottom, -1 top) lies, at entry's middle.
static bool OuterLineHeldBy(const StaffEntry& entry, int side, const StaffEntry& neighbour)
{
    const StaveBreakpoint& middle = entry.breakpoints[kMaxBreakpoints / 2];
    if (middle.x < neighbour.left || middle.x > neighbour.right)
        return false;
    const int y = middle.lineY[side > 0 ? middle.lineCount - 1 : 0];
    StaveBreakpoint at;
    at.x = middle.x;
    StaffEntryLinesAtX(at, neighbour);
    const int tolerance = std::max(2, int(entry.lineThickness) + 1);
    for (int j = 0; j < at.lineCount; ++j)
        if (std::abs(at.lineY[j] - y) <= tolerance)
            return true;
    return false;
}

// Takes entry's outer line on side off again.
static void DropOuterLine(StaffEntry& entry, int side)
{
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        StaveBreakpoint& bp = entry.breakpoints[k];
        if (side < 0)
            std::copy(bp.lineY + 1, bp.lineY + bp.lineCount, bp.lineY);
        --bp.lineCount;
    }
    SetStaffEntrySpacing(entry);
}

bool CStaveFinder::SomeLeaningStaffLacksALineEnd(int drift) const
{
    const int count = std::min<int>(int(staves_.size()), kMaxStaves);
    return std::any_of(staves_.begin(), staves_.begin() + count, [&](const std::unique_ptr<StaveFinderStaff>& s) {
        const int width = s->rect.right - s->rect.left;
        const double slope = std::abs(StaffSlope(*s));
        if (slope * width < drift)
            return false;
        return std::any_of(s->lines.begin(), s->lines.end(), [&](const StaveFinderLine* line) {
            if (line->pieces.empty())
                return false;
            int left = line->pieces.front().left, right = line->pieces.front().right;
            for (const IntRect& p : line->pieces) {
                left = std::min(left, p.left);
                right = std::max(right, p.right);
            }
            return slope * std::max(left - s->rect.left, s->rect.right - right) >= 1.0;
        });
    });
}

int CStaveFinder::StavesReadInPart() const
{
    const int count = std::min<int>(int(staves_.size()), kMaxStaves);
    return int(std::count_if(staves_.begin(), staves_.begin() + count,
                             [](const std::unique_ptr<StaveFinderStaff>& s) { return s->lines.size() < 5; }));
}

// The side (+1 bottom, -1 top) of a six-line staff whose outer line there
// stands well within a space of the next line while the other five lie
// evenly: a beam or a slanted run along the staff's edge taken for a line.
// 0 where no such line is.
static int OffGridOuterLine(const StaffEntry& entry)
{
    if (entry.breakpoints[0].lineCount != 6)
        return 0;
    for (int side : {1, -1}) {
        int off = 0;
        for (int k = 0; k < kMaxBreakpoints; ++k) {
            const StaveBreakpoint& bp = entry.breakpoints[k];
            if (bp.lineCount != 6)
                return 0;
            int gaps[5];
            for (int j = 0; j < 5; ++j)
                gaps[j] = bp.lineY[j + 1] - bp.lineY[j];
            const int outer = side > 0 ? gaps[4] : gaps[0];
            const int* inner = side > 0 ? gaps : gaps + 1;
            const int low = *std::min_element(inner, inner + 4), high = *std::max_element(inner, inner + 4);
            const int sum = inner[0] + inner[1] + inner[2] + inner[3];
            const int tolerance = std::max(2, sum / 24);
            // Closer than seven eighths of a space.
            if (high - low <= tolerance && outer > 0 && 32 * outer < 7 * sum)
                ++off;
        }
        if (2 * off > kMaxBreakpoints)
            return side;
    }
    return 0;
}

bool CStaveFinder::WriteStaffTable(StaffTable& table) const
{
    const int count = std::min<int>(int(staves_.size()), kMaxStaves);
    table.staffCount = count;
    table.previousStaff = table.currentStaff = table.nextStaff = table.skew = 0;
    table.currentEntry = &table.entries[0];
    int restoredSide[kMaxStaves] = {};
    for (int i = 0; i < count; ++i)
        restoredSide[i] = WriteStaffEntry(*staves_[std::size_t(i)], table.entries[i]);
    // An outer line put back where the staff beside it holds a line is not
    // lost: a page packing its staves a space apart gives a line the two
    // share to one of them, and the other is read with four.
    for (int i = 0; i < count; ++i) {
        const int side = restoredSide[i], other = i + side;
        if (side != 0 && other >= 0 && other < count && OuterLineHeldBy(table.entries[i], side, table.entries[other]))
            DropOuterLine(table.entries[i], side);
    }
    for (int i = 0; i < count; ++i)
        if (const int side = OffGridOuterLine(table.entries[i]); side != 0)
            DropOuterLine(table.entries[i], side);
    return true;
}

namespace {

struct PolyPoint {
    int x;
    int y;
};

// The course of a line as the table gives it: straight between the middles
// of its pieces' ends and of the seams between them, level beyond its ends.
std::vector<PolyPoint> LineCourse(const StaveFinderLine& line)
{
    const std::vector<IntRect>& P = line.pieces;
    std::vector<PolyPoint> points;
    points.push_back({P.front().left, (P.front().top + P.front().bottom) / 2});
    for (std::size_t k = 0; k + 1 < P.size(); ++k)
        points.push_back({(P[k].right + P[k + 1].left) / 2, (P[k].top + P[k].bottom + P[k + 1].top + P[k + 1].bottom) / 4});
    points.push_back({P.back().right, (P.back().top + P.back().bottom) / 2});
    return points;
}

// The course's y at each of `count` ascending columns xs.
void CourseAt(const std::vector<PolyPoint>& points, const int* xs, int count, int* ys)
{
    int b = 0;
    while (b < count && xs[b] <= points.front().x)
        ys[b++] = points.front().y;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const PolyPoint p0 = points[k], p1 = points[k + 1];
        while (b < count && xs[b] <= p1.x) {
            const int x = xs[b];
            ys[b++] = p1.x == p0.x ? p0.y : p0.y + (p1.y - p0.y) * (x - p0.x) / (p1.x - p0.x);
        }
    }
    while (b < count)
        ys[b++] = points.back().y;
}

// The middle of a slanted line at column x: the straight line fitted (least
// squares, each piece weighted by its columns inside the window) through the
// middles of the pieces within `reach` columns on either side. The pieces of
// a slanted line are the steps of its staircase, some of them several steps
// long and as tall as the drift across them; the middle of such a piece lies
// on the line only at the piece's centre, so the course through the pieces'
// ends and seams strays from the line by up to half that drift. Where the
// window's pieces show no slope (one long piece, or pieces at one height)
// the line is carried along `fallback` from their middle instead. False
// when no piece lies in the window.
bool FitLineAt(const StaveFinderLine& line, int x, int reach, double& y, double& slope, double fallback = 0.0)
{
    const double lo = x - reach, hi = x + reach + 1;
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, top = 1e9, bottom = -1e9, firstRow = 1e9, pastRow = -1e9;
    for (const IntRect& p : line.pieces) {
        const double left = std::max<double>(p.left, lo), right = std::min<double>(p.right, hi);
        if (right <= left)
            continue;
        const double w = right - left, cx = (left + right) / 2, cy = (p.top + p.bottom) / 2.0;
        sw += w;
        sx += w * cx;
        sy += w * cy;
        sxx += w * cx * cx;
        sxy += w * cx * cy;
        top = std::min(top, cy);
        bottom = std::max(bottom, cy);
        firstRow = std::min<double>(firstRow, p.top);
        pastRow = std::max<double>(pastRow, p.bottom);
    }
    if (sw <= 0)
        return false;
    const double mx = sx / sw, my = sy / sw, vx = sxx / sw - mx * mx;
    if (vx <= 1.0 && fallback != 0.0) {
        // A long piece of a slanted line is a staircase several rows tall
        // whose middle lies on the line only at the piece's centre: towards
        // a staff's end (a final barline leaves the last piece the whole
        // window) the line runs on down its steps, within the piece's rows.
        slope = fallback;
        y = std::clamp(my + slope * (x + 0.5 - mx), firstRow, pastRow);
        return true;
    }
    slope = vx > 1.0 ? (sxy / sw - mx * my) / vx : 0.0;
    // The middle of column x, on the scale where row r spans r to r + 1. At
    // a staff's end the fit reaches past the pieces' middles, but not by
    // more than a row.
    y = std::clamp(my + slope * (x + 0.5 - mx), top - 1, bottom + 1);
    return true;
}

// Appends to `middles` the middles of the black runs across a line's
// course in columns from `from` to `to`, each carried to column x along
// `slope`, for the columns where the run is no thicker than the line
// (stems, noteheads, barlines, beams and slurs touching the line make it
// thicker). `fitted` is the course's y at column x. On a page the shears
// turned, a column's run is first moved back by the rows its column moved
// less or more than column x's, beyond the turn's mean slope: the line is
// straight there, as it was on the page, and the mean of its runs lands
// where the turn put the line at column x (a row off, either way, where a
// step falls between them). `band`, for a line run into the next staff's
// outer line, is the staff's mean line thickness, negative where this line
// is the upper of the two, and 0 for every other line.
void LineRunMiddles(const CRunImage& image, int x, int from, int to, double fitted, double slope, int thickness,
                    const ShearTurn* turn, double band, std::vector<double>& middles)
{
    const int height = image.Height();
    const int longest = thickness + std::max(1, thickness / 2);
    // A run a row thicker than a line, where this line and the next staff's
    // outer line ran into one band: this line covers the band's rows on its
    // own side, and its middle lies half a line in from it.
    const bool inBand = band != 0;
    const double line = std::abs(band), bandFrom = line + 0.5, bandTo = 2 * line + 1;
    // The longest run that can be kept.
    const int keptRun = std::max(longest, inBand ? int(std::floor(bandTo)) : 0);
    const int first = std::max(0, from), last = std::min(image.Width() - 1, to);
    // The columns' records are there for the page's every column or for
    // none: those at the window's ends answer for the columns between.
    const bool recorded = first <= last && image.ColumnRecord(first) != nullptr && image.ColumnRecord(last) != nullptr;
    for (int c = first; c <= last; ++c) {
        if (!recorded && image.ColumnRecord(c) == nullptr)
            continue;
        const double expected = fitted + slope * (c - x);
        // The row below the expected middle: rows lie well within int.
        int row = int(expected);
        if (double(row) > expected)
            --row;
        // The first of the three rows whose pixel is black, read from the
        // rows' bits: only that run is searched for in the column's runs
        // (on a scan's broken lines many columns have none of the three).
        int black = -1;
        for (int d : {0, -1, 1}) {
            const int q = row + d;
            if (q >= 0 && q < height && image.PixelIsBlack(c, q)) {
                black = q;
                break;
            }
        }
        if (black < 0)
            continue;
        // The black run through that row, read from the rows' bits: a run
        // longer than any kept here (a line's, or a band of two lines') is
        // left as soon as it is seen to be, without the search of the
        // column's runs.
        int start = black, end = black + 1;
        while (start > 0 && black - start < keptRun && image.PixelIsBlack(c, start - 1))
            --start;
        while (end < height && end - start <= keptRun && image.PixelIsBlack(c, end))
            ++end;
        if (end - start > keptRun || (start > 0 && black - start == keptRun && image.PixelIsBlack(c, start - 1)))
            continue;
        double middle = (start + end) / 2.0;
        if (inBand && end - start > bandFrom && end - start <= bandTo)
            middle = band < 0 ? start + line / 2.0 : end - line / 2.0;
        else if (end - start > longest)
            continue;
        if (std::abs(middle - expected) > thickness / 2.0 + 1.0)
            continue;
        double step = 0;
        if (turn != nullptr) {
            // The row pass after the column pass moved the run's row sideways:
            // column c held the column pass's column c - q.
            const int q = turn->LastRowShift(height - 1 - int(middle));
            step = turn->ColumnShift(c - q) - turn->ColumnShift(x - q) + turn->dSin * (c - x);
        }
        middles.push_back(middle + step - slope * (c - x));
    }
}

// The line's middle at column x read from its own ink near x: the fit
// through the pieces' middles is the mean course of several hundred
// columns, but a page the shears turned level holds every line in steps of
// a row, half a row off that course between them, and a scan's blur and
// threshold move a piece's top or bottom by a row wherever one pixel
// sticks out. So the middles of the line's own runs within `reach` of x
// are taken, and the middle half of them averaged. Where barlines and a
// clef leave too few such columns, as at a staff's ends, the window widens
// to four times `reach`. False when it still finds too few: the fit stands.
bool LineMiddleFromInk(const CRunImage& image, int x, double fitted, double slope, int thickness, int reach,
                       const ShearTurn* turn, double band, double& y, bool* nearX = nullptr)
{
    // Room for every column the widest window holds (8 reach + 1), so the
    // list is allocated once and not grown step by step.
    std::vector<double> middles;
    middles.reserve(std::size_t(8 * std::max(reach, 0) + 1));
    const std::size_t enough = std::size_t(std::max(3, reach));
    LineRunMiddles(image, x, x - reach, x + reach, fitted, slope, thickness, turn, band, middles);
    if (nearX != nullptr)
        *nearX = middles.size() >= enough;
    // A window twice as wide adds the columns beyond the last one's ends.
    for (int r = reach; r < 4 * reach && middles.size() < enough; r *= 2) {
        LineRunMiddles(image, x, x - 2 * r, x - r - 1, fitted, slope, thickness, turn, band, middles);
        LineRunMiddles(image, x, x + r + 1, x + 2 * r, fitted, slope, thickness, turn, band, middles);
    }
    if (middles.size() < enough)
        return false;
    std::sort(middles.begin(), middles.end());
    const std::size_t lo = middles.size() / 4, hi = middles.size() - middles.size() / 4;
    double sum = 0;
    for (std::size_t k = lo; k < hi; ++k)
        sum += middles[k];
    y = sum / double(hi - lo);
    return true;
}

void FillBreakpointLine(const CRunImage& image, const StaveFinderLine& line, int j, int thickness,
                        double meanThickness, int spacing, const ShearTurn* turn, double staffSlope,
                        bool carryPastEnds, StaffEntry& entry, double* readNear)
{
    const double band = line.band * meanThickness;
    int xs[kMaxBreakpoints], ys[kMaxBreakpoints];
    for (int b = 0; b < kMaxBreakpoints; ++b)
        xs[b] = entry.breakpoints[b].x;
    const std::vector<PolyPoint> course = LineCourse(line);
    CourseAt(course, xs, kMaxBreakpoints, ys);
    // Beyond its ends the course is held level: a line a scan lost over a
    // long stretch at one end of a slanted staff (or of a page the turn left
    // a tenth of a degree short) then lies rows off its ink there. It is
    // carried on along the staff's slope from its end instead.
    if (carryPastEnds)
        for (int b = 0; b < kMaxBreakpoints; ++b)
            if (xs[b] < course.front().x || xs[b] > course.back().x) {
                const PolyPoint& end = xs[b] < course.front().x ? course.front() : course.back();
                ys[b] = end.y + int(std::lround(staffSlope * (xs[b] - end.x)));
            }
    // Two breakpoint intervals on either side: at the staff's ends, where
    // the window is one-sided, a long end piece does not outweigh the rest.
    const int reach = std::max(1, 2 * (entry.right - entry.left) / (kMaxBreakpoints - 1));
    // The whole line's slope, for windows whose pieces show none: one long
    // piece of a slanted line, or pieces at one height, are level there.
    double whole = 0, wholeSlope = 0;
    FitLineAt(line, (entry.left + entry.right) / 2, entry.right - entry.left, whole, wholeSlope);
    for (int b = 0; b < kMaxBreakpoints; ++b) {
        int row = ys[b];
        double y = 0, slope = 0;
        if (FitLineAt(line, xs[b], reach, y, slope, wholeSlope)) {
            if (slope == 0.0)
                slope = wholeSlope;
            // Past the line's end the fit keeps within a row of the pieces
            // in the window. Where the staff drifts a row or more from there,
            // the line is carried along the staff's slope from where the fit
            // puts its end (the last piece's middle lies on the line only at
            // the piece's centre), and its own ink, if the scan left any,
            // still decides.
            const bool before = xs[b] < course.front().x, after = xs[b] > course.back().x;
            const int endX = before ? course.front().x : course.back().x;
            double end = 0, endSlope = 0;
            if (carryPastEnds && (before || after) && std::abs(staffSlope * (xs[b] - endX)) >= 1.0 &&
                FitLineAt(line, endX, reach, end, endSlope, wholeSlope))
                y = end + staffSlope * (xs[b] - endX);
            double ink = 0;
            bool nearX = false;
            if (LineMiddleFromInk(image, xs[b], y, slope, thickness, std::max(4, spacing), turn, band, ink, &nearX)) {
                y = ink;
                if (nearX)
                    readNear[b] = y;
            }
            // The row whose middle lies nearest: the one holding y. A line
            // an even number of rows thick has its middle on the border of
            // two rows; the lower one is taken, as the truncated middle of
            // its rows gives it, and not whichever a rounding error in the
            // mean chose (two lines a row further apart than they are).
            row = int(std::floor(y + 1e-6));
            // Within a quarter row of a border the mean cannot tell the row.
            // On a page the shears turned the line climbs a row and drops
            // back along the staff, half a row off its mean on either side,
            // so there the runs at the breakpoint's own few columns decide:
            // a middle inside a row (an odd number of rows thick) names it.
            if (std::abs(y - std::round(y)) < 0.25) {
                std::vector<double> local;
                LineRunMiddles(image, xs[b], xs[b] - 3, xs[b] + 3, y, slope, thickness, nullptr, band, local);
                if (local.size() >= 3) {
                    const auto middle = local.begin() + std::ptrdiff_t(local.size() / 2);
                    std::nth_element(local.begin(), middle, local.end());
                    if (std::abs(*middle - y) <= 0.75 && *middle != std::floor(*middle))
                        row = int(std::floor(*middle));
                }
            }
        }
        entry.breakpoints[b].lineY[j] = row;
    }
}

// A beam lying along an inner line of a five-line staff over several
// spacings leaves no run as thin as the line near a breakpoint: the wider
// window's runs and the fit through the pieces (beam and line alike) there
// follow the beam, a row or more off the line (a slanted scan's beams lay
// along its fourth line and read it 1.3 rows high). Where the lines above
// and below it were read from their own ink at the breakpoint, a space
// apart within a quarter of one, the line lies on their grid. Only between
// the staff's ends: at its first and last breakpoints a clef or a barline
// stands across the lines, and their rows there are the ones the clef's and
// the notes' places were read against.
void PlaceLinesUnderBeamsBetweenNeighbours(
    const std::array<std::array<double, kMaxBreakpoints>, kMaxStaveLines>& readNear, int spacing, StaffEntry& entry)
{
    for (int b = 1; b + 1 < kMaxBreakpoints; ++b)
        for (int j = 1; j + 1 < 5; ++j) {
            if (!std::isnan(readNear[std::size_t(j)][std::size_t(b)]))
                continue;
            int above = j - 1, below = j + 1;
            while (above >= 0 && std::isnan(readNear[std::size_t(above)][std::size_t(b)]))
                --above;
            while (below < 5 && std::isnan(readNear[std::size_t(below)][std::size_t(b)]))
                ++below;
            if (above < 0 || below >= 5)
                continue;
            const double top = readNear[std::size_t(above)][std::size_t(b)];
            const double space = (readNear[std::size_t(below)][std::size_t(b)] - top) / (below - above);
            if (4 * std::abs(space - spacing) > spacing)
                continue;
            entry.breakpoints[b].lineY[j] = int(std::floor(top + space * (j - above) + 1e-6));
        }
}

// A line that a scan's dropouts left whole over only part of the staff is
// known only where its pieces lie; its course and the fit hold it level
// beyond them, rows off on a slanted page. There it keeps the distance it
// has, at its nearest breakpoint it covers, to the nearest line that covers
// both breakpoints, and so follows the staff's slope and bends. A line
// covers a breakpoint within `margin` columns of its pieces.
void FollowOtherLinesPastLineEnds(const std::vector<StaveFinderLine*>& lines, int n, int margin, StaffEntry& entry)
{
    // covers[j][b]: line j has pieces within margin of breakpoint b.
    std::vector<std::array<bool, kMaxBreakpoints>> covers(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const std::vector<IntRect>& P = lines[std::size_t(j)]->pieces;
        int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
        for (const IntRect& p : P) {
            left = std::min(left, p.left);
            right = std::max(right, p.right);
        }
        for (int b = 0; b < kMaxBreakpoints; ++b) {
            const int x = entry.breakpoints[b].x;
            covers[std::size_t(j)][std::size_t(b)] = !P.empty() && left - margin <= x && x <= right + margin;
        }
    }
    auto Covers = [&](int j, int b) {
        return j >= 0 && j < n && b >= 0 && b < kMaxBreakpoints && covers[std::size_t(j)][std::size_t(b)];
    };
    auto Nearest = [](int from, int limit, auto&& ok) {
        for (int d = 1; d < limit; ++d)
            for (int e : {from - d, from + d})
                if (ok(e))
                    return e;
        return -1;
    };
    for (int j = 0; j < n; ++j)
        for (int b = 0; b < kMaxBreakpoints; ++b) {
            if (Covers(j, b))
                continue;
            const int c = Nearest(b, kMaxBreakpoints, [&](int e) { return Covers(j, e); });
            if (c < 0)
                continue;
            const int k = Nearest(j, n, [&](int m) { return Covers(m, b) && Covers(m, c); });
            if (k < 0)
                continue;
            const StaveBreakpoint& known = entry.breakpoints[c];
            int32_t* y = entry.breakpoints[b].lineY;
            y[j] = y[k] + known.lineY[j] - known.lineY[k];
        }
}

// A staff of four lines whose middle gap is two of its others at every
// breakpoint, at about the page's spacing, lost its middle line whole: a
// thin line the engraver set across two rows, each too pale for the
// threshold. Where the gap is the same at every breakpoint the line lies
// midway and is put back; a staff of four lines drawn so has none.
void RestoreLostMiddleLine(StaffEntry& entry, int spacing)
{
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        const int32_t* y = entry.breakpoints[k].lineY;
        const int a = y[1] - y[0], wide = y[2] - y[1], b = y[3] - y[2];
        const int slack = std::max(1, std::min(a, b) / 6);
        if (entry.breakpoints[k].lineCount != 4 || std::abs(a - b) > slack || std::abs(wide - a - b) > slack ||
            4 * std::abs(a - spacing) > spacing)
            return;
    }
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        int32_t* y = entry.breakpoints[k].lineY;
        y[4] = y[3];
        y[3] = y[2];
        y[2] = (y[1] + y[3]) / 2;
        entry.breakpoints[k].lineCount = 5;
    }
}

// Which outer line a staff of four even lines lost. A barline starts at a
// staff's top line and ends at its bottom one, or runs on through the
// system's other staves at one end: strokes across the staff whose end lies
// on one of the four outer lines, or a space beyond it, tell the side. +1
// below, -1 above, 0 where the strokes do not say.
int LostOuterLineSide(const CRunImage& image, const StaffEntry& four, bool& endsOnBoth)
{
    int topOnFirst = 0, topAbove = 0, bottomOnLast = 0, bottomBelow = 0, onBoth = 0;
    for (int x = four.left; x <= four.right; ++x) {
        StaveBreakpoint at;
        at.x = x;
        StaffEntryLinesAtX(at, four);
        if (at.lineCount != 4)
            continue;
        const int y0 = at.lineY[0], y3 = at.lineY[3];
        const int g = (y3 - y0) / 3, tolerance = std::max(1, g / 6);
        int16_t top = int16_t((at.lineY[1] + at.lineY[2]) / 2), end = 0;
        if (g < 4 || image.FindRunInColumn(x, top, end) != 0)
            continue;
        const int last = end - 1;
        // Across the whole staff of four at least.
        if (top > y0 + tolerance || last < y3 - tolerance)
            continue;
        topOnFirst += std::abs(top - y0) <= tolerance;
        topAbove += std::abs(top - (y0 - g)) <= tolerance;
        bottomOnLast += std::abs(last - y3) <= tolerance;
        bottomBelow += std::abs(last - (y3 + g)) <= tolerance;
        onBoth += std::abs(top - y0) <= tolerance && std::abs(last - y3) <= tolerance;
    }
    // Barlines from its top line to its foot: a staff of four lines drawn so.
    endsOnBoth = onBoth >= 2;
    // A barline is a few columns wide; a stem that happens to end on a line
    // is one: the side most strokes name, by three to one.
    const int below = topOnFirst + bottomBelow, above = topAbove + bottomOnLast;
    if (below >= 2 && below >= 3 * above)
        return 1;
    if (above >= 2 && above >= 3 * below)
        return -1;
    return 0;
}

// How many of the lines a staff lost whole lie over its top line found, told
// by the clef at its start where the barlines do not tell (they run on
// through the system at both ends, or too few lines are left to show where
// they end). The staff's lines found lie on its grid, lost lines short of
// five. Each clef reaches a set height over and under the lines of its
// staff, in spaces from the top line: a treble clef from about -1.4 (-1.8 in
// some fonts) to 5.6, its octave-lower form to 6.6, a bass clef from the top
// line to 3.1-3.4, a C clef from line to line. The ink at the start is
// measured from the lines found out, over gaps of up to a third of a space,
// and set on the staff of five at each place the lines found can take in
// it: the one place at which it fits a clef, else -1.
// The top and bottom line of a staff left with 5 - lost lines on its grid,
// at its left end, and its spacing. False where the staff falls or climbs
// across the page: it lies on a slanted page read as it lies, whose turned
// reading finds its lines (and a level reading that mends its staves can
// keep the page from being turned).
bool LevelStaffLines(const StaffEntry& grid, int lost, int& y0, int& y3, int& g)
{
    int highest = std::numeric_limits<int>::max(), lowest = std::numeric_limits<int>::min();
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        highest = std::min<int>(highest, grid.breakpoints[k].lineY[0]);
        lowest = std::max<int>(lowest, grid.breakpoints[k].lineY[0]);
    }
    const int spaces = 4 - lost;
    if (spaces < 1)
        return false;
    StaveBreakpoint at;
    at.x = grid.left;
    StaffEntryLinesAtX(at, grid);
    if (at.lineCount != spaces + 1)
        return false;
    y0 = at.lineY[0];
    y3 = at.lineY[spaces];
    g = (y3 - y0 + spaces / 2) / spaces;
    return g >= 4 && lowest - highest <= std::max(1, g / 6);
}

int ClefLinesLostAbove(const CRunImage& image, const StaffEntry& grid, int lost)
{
    int y0 = 0, y3 = 0, g = 0;
    if (!LevelStaffLines(grid, lost, y0, y3, g))
        return -1;
    // Lines that stand off the page (a staff cut by its top or bottom edge)
    // have no clef's ink there to follow out from them.
    if (y0 < 0 || y3 >= image.Height())
        return -1;
    // The clef is the first sign inside the staff after its start (a part's
    // bracket and the system's barline may stand there, strokes across the
    // whole staff, left out; a bracket's hook and a bar number stand over
    // it), about two spaces and three quarters wide; the key follows it half
    // a space or more on.
    const int reach = (lost + 3) * g, gap = std::max(1, g / 3);
    const int top = std::max(0, y0 - reach), bottom = std::min(image.Height() - 1, y3 + reach);
    auto throughStroke = [&](int x) {
        int16_t y = int16_t((y0 + y3) / 2), end = 0;
        return image.FindRunInColumn(x, y, end) == 0 && y <= y0 + 1 && end >= y3 && end - y >= 4 * g - 1;
    };
    // Calls ink(start, end) for the column's ink runs meeting rows a..b.
    auto inkRuns = [&image](int x, int a, int b, auto&& ink) {
        for (int16_t r = int16_t(a); r <= b;) {
            int16_t e = 0;
            const int white = image.FindRunInColumn(x, r, e);
            if (e <= r)
                return;
            if (white == 0)
                ink(int(r), int(e));
            r = e;
        }
    };
    auto tallRun = [&](int x) {
        bool tall = false;
        inkRuns(x, y0 + 1, y3 - 1, [&](int a, int e) { tall = tall || e - a > std::max(3, g / 4); });
        return tall;
    };
    int from = -1;
    for (int x = grid.left; x <= std::min(grid.right, grid.left + 5 * g) && from < 0; ++x)
        if (!throughStroke(x) && tallRun(x))
            from = x;
    if (from < 0)
        return -1;
    const int to = std::min(image.Width() - 1, from + 29 * g / 10), columns = to - from + 1;
    std::vector<char> inked(std::size_t((bottom - top + 1) * columns), 0);
    for (int x = from; x <= to; ++x)
        if (!throughStroke(x))
            inkRuns(x, top, bottom, [&](int a, int e) {
                for (int k = std::max(a, top); k < std::min(e, bottom + 1); ++k)
                    inked[std::size_t((k - top) * columns + x - from)] = 1;
            });
    // The clef's ink is followed row by row from the line out, through
    // columns touching the last row inked and along each row's ink: a bar
    // number or a word just over the clef, set beside its top rather than on
    // it, is not taken into it.
    auto outermost = [&](int start, int step) {
        std::vector<char> reach(inked.begin() + std::ptrdiff_t((start - top) * columns),
                                inked.begin() + std::ptrdiff_t((start - top + 1) * columns));
        std::vector<char> next(std::size_t(columns), 0);
        int y = start + step, last = start, blank = 0;
        while (y >= top && y <= bottom && blank <= gap) {
            bool any = false;
            for (int c = 0; c < columns; ++c) {
                const bool near = reach[std::size_t(c)] || (c > 0 && reach[std::size_t(c - 1)]) ||
                                  (c + 1 < columns && reach[std::size_t(c + 1)]);
                next[std::size_t(c)] = char(near && inked[std::size_t((y - top) * columns + c)]);
                any = any || next[std::size_t(c)];
            }
            // Along the row's ink both ways from the columns reached.
            const char* row = &inked[std::size_t((y - top) * columns)];
            for (int c = 1; c < columns; ++c)
                if (next[std::size_t(c - 1)] && row[c])
                    next[std::size_t(c)] = 1;
            for (int c = columns - 2; c >= 0; --c)
                if (next[std::size_t(c + 1)] && row[c])
                    next[std::size_t(c)] = 1;
            if (any) {
                reach.swap(next);
                last = y;
                blank = 0;
            } else {
                ++blank;
            }
            y += step;
        }
        return last;
    };
    const int inkTop = outermost(y0, -1), inkBottom = outermost(y3, 1);
    if (inkTop <= top || inkBottom >= bottom)
        return -1;
    struct Reach {
        double top, bottom;
    };
    static constexpr Reach kClefs[] = {{-1.4, 5.65}, {-1.8, 5.6}, {-1.4, 6.6}, {-1.8, 6.55}, {0, 3.35}, {-0.1, 3.1}, {0, 4}};
    auto fits = [&](int staffTop) {
        const double top = double(inkTop - staffTop) / g, bottom = double(inkBottom - staffTop) / g;
        return std::any_of(std::begin(kClefs), std::end(kClefs), [&](const Reach& c) {
            return std::abs(top - c.top) <= 0.3 && std::abs(bottom - c.bottom) <= 0.3;
        });
    };
    int place = -1;
    for (int above = 0; above <= lost; ++above)
        if (fits(y0 - above * g)) {
            if (place >= 0)
                return -1;
            place = above;
        }
    return place;
}

// How many of a level staff's `lost` outer lines lie above it, where the ink
// tells: a lost line that the grouping left out (a sign on it broke it in
// two, and each half stood as a line of its own, too short for a staff)
// still runs along its row of the staff's grid, while a line lost whole
// leaves its row blank. Of the ways to put the lines back above and below,
// the one with a row that holds a line (three quarters black across the
// staff, within a row) is taken; -1 where none or more than one has.
int InkedLinesLostAbove(const CRunImage& image, const StaffEntry& grid, int lost)
{
    const int width = grid.right - grid.left;
    int y0 = 0, y3 = 0, g = 0;
    if (width <= 0 || !LevelStaffLines(grid, lost, y0, y3, g))
        return -1;
    const auto lineAt = [&](int y) {
        int most = 0;
        for (int row = std::max(0, y - 1); row <= std::min(image.Height() - 1, y + 1); ++row)
            most = std::max(most, image.CountBlackInRow(row, grid.left, grid.right));
        return 4 * most >= 3 * width;
    };
    int place = -1;
    for (int above = 0; above <= lost; ++above) {
        bool inked = false;
        for (int k = 1; k <= above && !inked; ++k)
            inked = lineAt(y0 - k * g);
        for (int k = 1; k <= lost - above && !inked; ++k)
            inked = lineAt(y3 + k * g);
        if (inked) {
            if (place >= 0)
                return -1;
            place = above;
        }
    }
    return place;
}

// A staff of three or four lines whose gaps are whole multiples of its
// smallest one at every breakpoint lost the lines inside the wider gaps:
// thin lines the engraver set across two rows, each too pale for the
// threshold, anywhere in the staff. With four spaces in all they are put
// back on the staff's grid; with three, the outer line the barlines reach
// (or the clef's height names) is put back too; with fewer, the lines the
// clef's height names. A staff of two lines whose gap is whole spacings of
// the page's five-line staves lost the others alike: with four between
// them the three inside are put back, with fewer the lines the clef names.
// On a page turned level (turned) only the clef names outer lines: the
// barlines' ends lie off the lines by the turn's rounding. Returns the side
// of the one outer line put back (+1 below, -1 above), else 0.
int RestoreLostLines(const CRunImage* image, StaffEntry& entry, int spacing, int wholeSpacing, bool turned)
{
    int steps[kMaxStaveLines] = {};
    const int n = entry.breakpoints[0].lineCount;
    if (n < 2 || n > 4 || spacing < 4)
        return 0;
    int total = 0, side = 0;
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        const StaveBreakpoint& bp = entry.breakpoints[k];
        if (bp.lineCount != n)
            return 0;
        int g = bp.lineY[1] - bp.lineY[0];
        for (int j = 1; j + 1 < n; ++j)
            g = std::min(g, bp.lineY[j + 1] - bp.lineY[j]);
        if (n == 2) {
            // One gap: its spacings are those of the page's whole staves
            // (the page's mean spacing counts this staff's wide gap too).
            const int w = wholeSpacing;
            const int m = w >= 4 ? (g + w / 2) / w : 0;
            if (m < 1 || m > 4 || std::abs(g - m * w) > std::max(1, m * w / 6))
                return 0;
            g /= m;
        }
        if (g < 4 || 2 * std::abs(g - spacing) > spacing)
            return 0;
        total = 0;
        for (int j = 0; j + 1 < n; ++j) {
            const int gap = bp.lineY[j + 1] - bp.lineY[j];
            const int m = (gap + g / 2) / g;
            if (m < 1 || std::abs(gap - m * g) > std::max(1, g / 6) || (k > 0 && m != steps[j]))
                return 0;
            steps[j] = m;
            total += m;
        }
        if (total > 4 || (total < 3 && image == nullptr))
            return 0;
    }
    StaffEntry grid = entry;
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        StaveBreakpoint& bp = grid.breakpoints[k];
        int32_t y[kMaxStaveLines] = {};
        int out = 0;
        for (int j = 0; j + 1 < n; ++j)
            for (int t = 0; t < steps[j]; ++t)
                y[out++] = bp.lineY[j] + (bp.lineY[j + 1] - bp.lineY[j]) * t / steps[j];
        y[out++] = bp.lineY[n - 1];
        std::copy(y, y + out, bp.lineY);
        bp.lineCount = out;
    }
    if (total < 4) {
        const int lost = 4 - total;
        int above = -1;
        if (lost == 1) {
            bool endsOnBoth = false;
            side = image != nullptr && !turned ? LostOuterLineSide(*image, grid, endsOnBoth) : 0;
            if (side != 0)
                above = side < 0 ? 1 : 0;
            else if (image != nullptr && !endsOnBoth)
                above = ClefLinesLostAbove(*image, grid, lost);
            side = above < 0 ? 0 : above > 0 ? -1 : 1;
        } else {
            above = ClefLinesLostAbove(*image, grid, lost);
            if (above < 0)
                above = InkedLinesLostAbove(*image, grid, lost);
        }
        if (above < 0)
            return 0;
        for (int k = 0; k < kMaxBreakpoints; ++k) {
            StaveBreakpoint& bp = grid.breakpoints[k];
            const int found = total + 1;
            const int g = (bp.lineY[total] - bp.lineY[0] + total / 2) / total;
            int32_t y[kMaxStaveLines] = {};
            for (int j = 0; j < 5; ++j)
                y[j] = j < above ? bp.lineY[0] - (above - j) * g
                       : j < above + found ? bp.lineY[j - above]
                                            : bp.lineY[total] + (j - above - total) * g;
            std::copy(y, y + 5, bp.lineY);
            bp.lineCount = 5;
        }
    }
    entry = grid;
    return side;
}

// The median of a non-empty list, which it reorders.
double Median(std::vector<double>& v)
{
    const std::size_t n = v.size();
    const auto middle = v.begin() + std::ptrdiff_t(n / 2);
    std::nth_element(v.begin(), middle, v.end());
    if (n % 2 == 1)
        return *middle;
    return (*std::max_element(v.begin(), middle) + *middle) / 2;
}

// The places of a staff's lines on its grid of spacings, from the lines'
// courses over the staff's columns: 0, 1, 2, ... for lines a spacing apart.
// Where the lines run level, the gaps between neighbours (each the median
// over the breakpoint columns) are whole multiples of the smallest and the
// staff spans at most the four spacings of five lines, a gap of two or more
// spacings moves the lines beyond it on by as many places: the line inside
// it was lost. The lines of a slanted page read as it lies are left to the
// reading after its turn: there the page's slant is measured from their
// pieces, which are kept as they were.
std::vector<int> GridPlaces(const std::vector<std::vector<int>>& course, int columns)
{
    const int n = int(course.size());
    std::vector<int> place(static_cast<std::size_t>(n));
    std::iota(place.begin(), place.end(), 0);
    if (n < 2 || std::any_of(course.begin(), course.end(), [columns](const std::vector<int>& line) {
            return std::abs(line[std::size_t(columns - 1)] - line[0]) > 2;
        }))
        return place;
    std::vector<double> gaps(std::size_t(n - 1)), at;
    for (int j = 0; j + 1 < n; ++j) {
        at.clear();
        for (int b = 0; b < kMaxBreakpoints; ++b) {
            const std::size_t c = std::size_t(b * (columns - 1) / (kMaxBreakpoints - 1));
            at.push_back(double(course[std::size_t(j + 1)][c] - course[std::size_t(j)][c]));
        }
        gaps[std::size_t(j)] = Median(at);
    }
    const double g = *std::min_element(gaps.begin(), gaps.end());
    if (g < 4)
        return place;
    std::vector<int> grid(std::size_t(n), 0);
    for (int j = 0; j + 1 < n; ++j) {
        const double gap = gaps[std::size_t(j)];
        const int steps = int(std::lround(gap / g));
        if (std::abs(gap - steps * g) > std::max(1.0, g / 6))
            return place;
        grid[std::size_t(j + 1)] = grid[std::size_t(j)] + steps;
    }
    if (grid.back() > 4)
        return place;
    return grid;
}

} // namespace

bool CStaveFinder::LinesRunOnBefore(const StaveFinderStaff& staff, int from, int to) const
{
    const int space = StaffMeanGap(staff);
    const int n = int(staff.lines.size());
    if (space <= 0 || n < 2 || to - from < 2 * space)
        return false;
    const int thickness = std::max(1, int(std::lround(meanPieceThickness_)));
    const int start = staff.rect.left, step = 4 * space;
    std::vector<int> rows;
    for (const StaveFinderLine* line : staff.lines)
        rows.push_back(LineYOver(*line, start, start + step));
    auto inked = [&](int x0, int x1, int y) {
        return runImage_->CountColumnsWithBlack(x0, x1, y - 1, y + thickness + 1, 0, 0);
    };
    // Per line, the columns whose rows halfway to the next line are paper,
    // and those of them that hold ink on the line's own rows: a dash. A
    // clef's or a note's or a letter's strokes ink the rows between too.
    std::vector<int64_t> clear(std::size_t(n), 0), dashes(std::size_t(n), 0);
    int64_t columns = 0;
    // Stretch by stretch away from the staff's start, the lines are looked
    // for within a row of where the last stretch had them: a page turned
    // level to within a fraction of a degree still drifts a few rows.
    int shift = 0;
    for (int x1 = to; x1 > from; x1 -= step) {
        const int x0 = std::max(from, x1 - step);
        int best = shift, bestInk = -1;
        for (const int d : {shift, shift - 1, shift + 1}) {
            int ink = 0;
            for (int k = 0; k < n; ++k)
                ink += inked(x0, x1, rows[std::size_t(k)] + d);
            if (ink > bestInk) {
                best = d;
                bestInk = ink;
            }
        }
        shift = best;
        for (int k = 0; k < n; ++k) {
            const int y = rows[std::size_t(k)] + shift;
            const int other = k + 1 < n ? rows[std::size_t(k) + 1] : rows[std::size_t(k) - 1];
            const int m = (rows[std::size_t(k)] + other) / 2 + shift;
            const int between = inked(x0, x1, m);
            const int either =
                runImage_->CountColumnsWithBlack(x0, x1, y - 1, y + thickness + 1, m - 1, m + thickness + 1);
            clear[std::size_t(k)] += (x1 - x0) - between;
            dashes[std::size_t(k)] += either - between;
        }
        columns += x1 - x0;
    }
    // Three lines in five show dashes on an eighth of their clear columns,
    // where those are half the columns or more.
    int dashed = 0;
    for (int k = 0; k < n; ++k)
        if (2 * clear[std::size_t(k)] >= columns && 8 * dashes[std::size_t(k)] >= clear[std::size_t(k)])
            ++dashed;
    return 5 * dashed >= 3 * n;
}

void CStaveFinder::RunStavesOnOverLostStarts()
{
    int widest = 0;
    for (const auto& s : staves_)
        if (!s->deleted && s->lines.size() >= 4)
            widest = std::max(widest, s->rect.Width());
    std::vector<int> lefts;
    std::vector<double> slopes;
    for (const auto& s : staves_)
        if (!s->deleted && s->lines.size() == 5 && 10 * s->rect.Width() >= 9 * widest) {
            lefts.push_back(s->rect.left);
            slopes.push_back(StaffSlope(*s));
        }
    if (lefts.size() < 2) {
        // A staff alone on its page (or beside a short one) has no whole
        // staves' start to go by: its dashes show how far it runs.
        if (runBackOverDashes_)
            RunStavesBackOverTheirDashes();
        return;
    }
    // On a slanted page read as it lies the lines step from row to row and
    // no row holds them over the columns before a staff; the page turned
    // level is read again.
    std::sort(slopes.begin(), slopes.end());
    if (2 * std::abs(slopes[slopes.size() / 2]) * widest > pageLineSpacing_)
        return;
    std::sort(lefts.begin(), lefts.end());
    const int left = lefts[lefts.size() / 2];
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        // Parts of a split system start where they start.
        const int space = SpaceOfWholeFiveLineStaff(s);
        if (space > 0 && EvenFiveLines(s, space) && s.rect.left > left + 2 * space &&
            LinesRunOnBefore(s, left, s.rect.left - space))
            s.rect.left = left;
    }
}

bool CStaveFinder::AStaffOrTwo() const
{
    return std::count_if(staves_.begin(), staves_.end(),
                         [](const auto& s) { return !s->deleted && s->lines.size() >= 4; }) <= 2;
}

void CStaveFinder::RunStavesBackOverTheirDashes()
{
    // A page of a staff or two: a scan that left the page's staves in
    // pieces is read again from its specks.
    if (!AStaffOrTwo())
        return;
    const int thickness = std::max(1, int(std::lround(meanPieceThickness_)));
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        const int space = SpaceOfWholeFiveLineStaff(s);
        if (space <= 0 || !EvenFiveLines(s, space))
            continue;
        // The lines' rows where the staff starts, a space apart (a beam
        // chained into a line there leaves its rows unknown), followed from
        // there a row at a time, all five alike (a page turned level still
        // drifts a little).
        std::vector<int> rows;
        for (const StaveFinderLine* line : s.lines)
            rows.push_back(LineYOver(*line, s.rect.left, s.rect.left + 4 * space));
        bool even = true;
        for (std::size_t k = 1; k < 5 && even; ++k)
            even = std::abs(rows[k] - rows[k - 1] - space) <= std::max(1.5, space / 10.0);
        if (!even)
            continue;
        std::vector<std::vector<IntRect>> found(s.lines.size());
        std::vector<int32_t> counts(std::size_t(thickness) + 2);
        const auto takeDashes = [&](int x0, int x1) {
            int best = 0, bestInk = -1;
            for (int d = -1; d <= 1; ++d) {
                int ink = 0;
                for (const int y : rows) {
                    // Rows off the page hold no ink: a staff drawn at its
                    // very edge reaches past it by the offset.
                    const int top = std::max(0, y + d);
                    const int bottom = std::min(runImage_->Height(), y + d + thickness);
                    if (top >= bottom)
                        continue;
                    runImage_->CountBlackInRows(top, bottom, x0, x1, counts.data());
                    for (int r = 0; r < bottom - top; ++r)
                        ink += counts[std::size_t(r)];
                }
                if (ink > bestInk) {
                    best = d;
                    bestInk = ink;
                }
            }
            for (std::size_t k = 0; k < rows.size(); ++k) {
                rows[k] += best;
                // One row, the one holding the line's middle, as the pieces
                // carried to a staff's barlines.
                const int middle = rows[k] + thickness / 2;
                found[k].push_back(IntRect{x0, middle, x1, middle + 1});
            }
        };
        // Stretch by stretch of eight spaces, as long as the stretches show
        // dashes (one without, as under a clef or a run of notes, is passed);
        // where the last one's dashes end is read two spaces at a time.
        const int step = 8 * space;
        int left = s.rect.left, x = s.rect.left, misses = 0;
        std::vector<std::pair<int, int>> stretches;
        while (x - 2 * space >= 0) {
            const int x0 = std::max(0, x - step);
            if (LinesRunOnBefore(s, x0, x)) {
                int end = x;
                while (end - 2 * space >= x0 && LinesRunOnBefore(s, end - 2 * space, end))
                    end -= 2 * space;
                if (end == x)
                    end = x0;
                stretches.emplace_back(end, left);
                left = end;
                misses = 0;
            } else if (++misses > 1)
                break;
            x = x0;
        }
        if (left >= s.rect.left)
            continue;
        for (const auto& [x0, x1] : stretches)
            takeDashes(x0, x1);
        // The last two spaces read may hold the clef, which inks the rows
        // between the lines too: the staff starts at the first column of a
        // dash that three lines' dashes follow within two spaces.
        const int n = int(rows.size());
        const auto dashAt = [&](int x, int k) {
            const int y = rows[std::size_t(k)];
            const int other = k + 1 < n ? rows[std::size_t(k) + 1] : rows[std::size_t(k) - 1];
            const int m = (y + other) / 2;
            return runImage_->CountColumnsWithBlack(x, x + 1, y - 1, y + thickness + 1, 0, 0) > 0 &&
                   runImage_->CountColumnsWithBlack(x, x + 1, m - 1, m + thickness + 1, 0, 0) == 0;
        };
        const int from = std::max(0, left - 2 * space);
        std::vector<std::vector<char>> dashes(std::size_t(n), std::vector<char>(std::size_t(left + 2 * space - from)));
        for (int k = 0; k < n; ++k)
            for (int x = from; x < left + 2 * space; ++x)
                dashes[std::size_t(k)][std::size_t(x - from)] = dashAt(x, k);
        for (int x = from; x < left; ++x) {
            int followed = 0;
            bool here = false;
            for (int k = 0; k < n; ++k) {
                const auto& d = dashes[std::size_t(k)];
                here = here || d[std::size_t(x - from)];
                followed += std::find(d.begin() + (x - from), d.begin() + (x - from + 2 * space), 1) !=
                            d.begin() + (x - from + 2 * space);
            }
            if (here && 5 * followed >= 3 * n) {
                for (auto& pieces : found)
                    pieces.back().left = x;
                left = x;
                break;
            }
        }
        for (std::size_t k = 0; k < s.lines.size(); ++k) {
            StaveFinderLine& line = *s.lines[k];
            line.pieces.insert(line.pieces.end(), found[k].begin(), found[k].end());
            SortByLeft(line.pieces);
            line.rect = IntRect{};
            ComputeMeanY(line);
        }
        s.rect.left = left;
    }
}

void CStaveFinder::RunStavesOnToTheirBarlines()
{
    const int width = runImage_->Width();
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        // Parts of a split system end where they end.
        const int space = SpaceOfWholeFiveLineStaff(s);
        if (space <= 0)
            continue;
        // Lines the scan lost together: they end within eight spaces of
        // each other (lines cut short one by one over the staff are
        // followed from the pieces they keep).
        int firstEnd = s.rect.right, lastEnd = 0;
        for (const StaveFinderLine* line : s.lines) {
            int right = 0;
            for (const IntRect& p : line->pieces)
                right = std::max(right, p.right);
            firstEnd = std::min(firstEnd, right);
            lastEnd = std::max(lastEnd, right);
        }
        if (lastEnd - firstEnd > 8 * space)
            continue;
        const double slope = StaffSlope(s);
        const int end = s.rect.right;
        // The outer lines' rows at the staff's end, from their last pieces
        // (over eight spaces before each line's own end) carried along the
        // slope: the top line's first row, the bottom line's row after its
        // last; and how many rows the lines' pieces hold.
        const auto rowAtEnd = [&](const StaveFinderLine& line, bool first) {
            int right = 0;
            for (const IntRect& p : line.pieces)
                right = std::max(right, p.right);
            double sum = 0;
            int n = 0;
            for (const IntRect& p : line.pieces)
                if (p.right > right - 8 * space) {
                    sum += (first ? p.top : p.bottom) + slope * (end - (p.left + p.right) / 2.0);
                    ++n;
                }
            return n > 0 ? sum / n : 0.0;
        };
        int64_t rows = 0, pieces = 0;
        for (const StaveFinderLine* line : s.lines)
            for (const IntRect& p : line->pieces)
                rows += p.Height(), ++pieces;
        if (pieces == 0)
            continue;
        // Five lines a space apart where the staff ends (their mean rows
        // differ on a slanted staff whose lines end apart).
        double firstRows[5];
        for (int k = 0; k < 5; ++k)
            firstRows[k] = rowAtEnd(*s.lines[std::size_t(k)], true);
        const double gap = (firstRows[4] - firstRows[0]) / 4;
        bool even = gap > 0;
        for (int k = 1; k < 5 && even; ++k)
            even = std::abs(firstRows[k] - firstRows[k - 1] - gap) <= std::max(1.5, gap / 6);
        if (!even)
            continue;
        const double topRow = firstRows[0], bottomRow = rowAtEnd(*s.lines.back(), false);
        const int thickness = std::max(1, int(std::lround(double(rows) / double(pieces))));
        // No further than the next staff on the staff's rows.
        int limit = width;
        for (const auto& o : staves_)
            if (o.get() != &s && !o->deleted && o->rect.left >= end && o->rect.top < s.rect.bottom &&
                s.rect.top < o->rect.bottom)
                limit = std::min(limit, o->rect.left);
        // A barline: neighbouring columns whose ink runs from the top line's
        // rows to the bottom line's, no wider than a space.
        struct Bar {
            int left = 0, right = 0;
            int64_t tops = 0, bottoms = 0;
        };
        std::vector<Bar> bars;
        const int tolerance = std::max(2, space / 4);
        int last = end;
        Bar open;
        bool inBar = false;
        for (int x = end + 1; x < limit && x - last <= 40 * space; ++x) {
            const double dy = slope * (x - end);
            const int top = int(std::lround(topRow + dy)), bottom = int(std::lround(bottomRow + dy));
            int t = 0, b = 0;
            if (StrokeThrough(*runImage_, x, (top + bottom) / 2, t, b) && std::abs(t - top) <= tolerance &&
                std::abs(b - bottom) <= tolerance) {
                if (!inBar)
                    open = Bar{x, x, 0, 0};
                inBar = true;
                open.right = x;
                open.tops += t;
                open.bottoms += b;
                continue;
            }
            if (inBar && open.right - open.left < space) {
                bars.push_back(open);
                last = open.right;
            }
            inBar = false;
        }
        if (bars.empty())
            continue;
        // The lines run on along the staff's slope, moved by how far the
        // barlines lie off it: by the mean of their ends' offsets (the
        // medians over the barlines, so that one a note lengthened moves
        // them none), top and bottom alike. A scan's blur and threshold
        // leave a barline's end a row short of its line's edge, so the
        // staff keeps the height its own lines give it. Each barline holds
        // a piece of each line.
        std::vector<double> topOffsets, bottomOffsets;
        for (const Bar& bar : bars) {
            const int columns = bar.right - bar.left + 1;
            const double dy = slope * ((bar.left + bar.right) / 2.0 - end);
            topOffsets.push_back(double(bar.tops) / columns - (topRow + dy));
            bottomOffsets.push_back(double(bar.bottoms) / columns - (bottomRow + dy));
        }
        const auto median = [](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            const std::size_t n = v.size();
            return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        };
        const double shift = (median(topOffsets) + median(bottomOffsets)) / 2;
        // A piece one row tall, on the row that holds the line's middle.
        for (const Bar& bar : bars) {
            const double dy = slope * ((bar.left + bar.right) / 2.0 - end);
            const double top = topRow + dy + shift + thickness / 2.0;
            const double bottom = bottomRow + dy + shift - thickness / 2.0;
            for (int k = 0; k < 5; ++k) {
                const int row = int(std::floor(top + k * (bottom - top) / 4));
                s.lines[std::size_t(k)]->pieces.push_back(IntRect{bar.left, row, bar.right + 1, row + 1});
            }
        }
        for (StaveFinderLine* line : s.lines) {
            line->rect = IntRect{};
            ComputeMeanY(*line);
        }
        s.rect.right = bars.back().right + 1;
    }
}

void CStaveFinder::RunStavesBackToTheirClefs()
{
    // As for the dashes: a page of a staff or two.
    if (!AStaffOrTwo())
        return;
    const int width = runImage_->Width(), height = runImage_->Height();
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        const int space = SpaceOfWholeFiveLineStaff(s);
        if (space <= 0 || !EvenFiveLines(s, space))
            continue;
        const int start = s.rect.left;
        std::vector<int> rows;
        for (const StaveFinderLine* line : s.lines)
            rows.push_back(LineYOver(*line, start, start + 4 * space));
        const double slope = StaffSlope(s);
        // The window before the staff: forty spaces, three spaces beyond
        // its outer lines (the rows carried along the staff's slope to the
        // window's far end, whichever way it leans).
        const int x0 = std::max(0, start - 40 * space), x1 = start - 2 * space;
        if (x1 - x0 < 4 * space)
            continue;
        const int drift = int(std::ceil(std::abs(slope) * (start - x0)));
        const int y0 = std::max(0, rows.front() - 3 * space - drift);
        const int y1 = std::min(height, rows.back() + 3 * space + drift + 1);
        if (x1 > width || y1 - y0 <= 0)
            continue;
        // Only columns with ink both a space and more above the top line
        // and as far below the bottom one may hold the clef's curl and its
        // tail: the components are sought around those alone.
        const int words = (x1 - x0 + 63) / 64;
        std::vector<uint64_t> above(static_cast<std::size_t>(words)), below(static_cast<std::size_t>(words));
        runImage_->MarkColumnsWithBlack(x0, x1, y0, std::max(y0 + 1, rows.front() - space + drift), above.data());
        runImage_->MarkColumnsWithBlack(x0, x1, std::min(y1 - 1, rows.back() + space - drift), y1, below.data());
        // Around each group of such columns (no two more than three spaces
        // apart), the black pixels in components (eight neighbours).
        struct Box {
            int left, top, right, bottom;
        };
        std::vector<Box> boxes;
        std::vector<int> label;
        std::vector<std::pair<int, int>> stack;
        const auto components = [&](int wx0, int wx1) {
            const int w = wx1 - wx0, h = y1 - y0;
            boxes.clear();
            label.assign(std::size_t(w) * std::size_t(h), -1);
            for (int y = y0; y < y1; ++y) {
                if (!runImage_->RowHasBlack(y, wx0, wx1))
                    continue;
                for (int x = wx0; x < wx1; ++x) {
                    const std::size_t at = std::size_t(y - y0) * std::size_t(w) + std::size_t(x - wx0);
                    if (label[at] >= 0 || !runImage_->PixelIsBlack(x, y))
                        continue;
                    const int id = int(boxes.size());
                    Box box{x, y, x + 1, y + 1};
                    label[at] = id;
                    stack.assign(1, {x, y});
                    while (!stack.empty()) {
                        const auto [px, py] = stack.back();
                        stack.pop_back();
                        box.left = std::min(box.left, px);
                        box.right = std::max(box.right, px + 1);
                        box.top = std::min(box.top, py);
                        box.bottom = std::max(box.bottom, py + 1);
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = px + dx, ny = py + dy;
                                if (nx < wx0 || nx >= wx1 || ny < y0 || ny >= y1)
                                    continue;
                                const std::size_t n = std::size_t(ny - y0) * std::size_t(w) + std::size_t(nx - wx0);
                                if (label[n] < 0 && runImage_->PixelIsBlack(nx, ny)) {
                                    label[n] = id;
                                    stack.emplace_back(nx, ny);
                                }
                            }
                    }
                    boxes.push_back(box);
                }
            }
        };
        // A scan parts the clef's tail from its loop: the pieces that
        // overlap a box's columns and start within half a space below it
        // are the box's.
        const auto grown = [&](Box b) {
            for (bool grew = true; grew;) {
                grew = false;
                for (const Box& o : boxes)
                    if (o.left < b.right && b.left < o.right && o.top >= b.top && o.top <= b.bottom + space / 2 &&
                        o.bottom > b.bottom) {
                        b = Box{std::min(b.left, o.left), b.top, std::max(b.right, o.right), o.bottom};
                        grew = true;
                    }
            }
            return b;
        };
        // A treble clef: some seven spaces tall, from one to two and a half
        // spaces above the top line to as far below the bottom one, five
        // thirds to three and a half spaces wide. The leftmost such.
        const auto clefIn = [&](int wx0, int wx1) {
            components(wx0, wx1);
            int clef = -1;
            for (const Box& piece : boxes) {
                if (piece.bottom - piece.top < 4 * space)
                    continue;
                const Box b = grown(piece);
                const double mid = (b.left + b.right) / 2.0 - start;
                const double top = rows.front() + slope * mid, bottom = rows.back() + slope * mid;
                const int bw = b.right - b.left;
                if (b.top <= top - space && b.top >= top - 2.5 * space && b.bottom >= bottom + space &&
                    b.bottom <= bottom + 2.5 * space && 3 * bw >= 5 * space && 2 * bw <= 7 * space &&
                    (clef < 0 || b.left < clef))
                    clef = b.left;
            }
            return clef;
        };
        // The clef's curl over the staff and its tail under it share a
        // quarter of a space of columns or more; a speck, a letter or a
        // stem's end above or below holds fewer.
        int clef = -1, from = -1, to = -1, held = 0;
        for (int x = x0; x <= x1 && clef < 0; ++x) {
            const std::size_t k = std::size_t(x - x0) / 64, bit = 63 - std::size_t(x - x0) % 64;
            const bool both = x < x1 && ((above[k] & below[k]) >> bit & 1) != 0;
            if (from >= 0 && (x == x1 || x - to > 3 * space)) {
                if (4 * held >= space)
                    clef = clefIn(std::max(x0, from - 3 * space), std::min(x1, to + 3 * space));
                from = -1;
            }
            if (both) {
                if (from < 0) {
                    from = x;
                    held = 0;
                }
                to = x + 1;
                ++held;
            }
        }
        if (clef < 0)
            continue;
        const int left = std::max(0, clef - space / 2);
        for (std::size_t k = 0; k < s.lines.size(); ++k) {
            StaveFinderLine& line = *s.lines[k];
            const int row = int(std::lround(rows[k] + slope * (left - start)));
            line.pieces.push_back(IntRect{left, row, clef, row + 1});
            SortByLeft(line.pieces);
            line.rect = IntRect{};
            ComputeMeanY(line);
        }
        s.rect.left = left;
    }
}

void CStaveFinder::DropPiecesOffTheStaff()
{
    std::vector<double> spans, predicted;
    for (auto& sp : staves_) {
        StaveFinderStaff& s = *sp;
        const int n = int(s.lines.size());
        const int columns = s.rect.Width() + 1;
        if (n < 3 || columns < 2 ||
            std::any_of(s.lines.begin(), s.lines.end(), [](const StaveFinderLine* l) { return l->pieces.empty(); }))
            continue;
        // The lines' courses are read only at the breakpoint columns and at
        // the pieces' middle columns: worked out there alone, not over the
        // staff's every column.
        std::vector<uint8_t> used(std::size_t(columns), 0);
        for (int b = 0; b < kMaxBreakpoints; ++b)
            used[std::size_t(b * (columns - 1) / (kMaxBreakpoints - 1))] = 1;
        for (const StaveFinderLine* line : s.lines)
            for (const IntRect& p : line->pieces)
                used[std::size_t(std::clamp((p.left + p.right) / 2 - s.rect.left, 0, columns - 1))] = 1;
        std::vector<int> xs;
        for (int c = 0; c < columns; ++c)
            if (used[std::size_t(c)] != 0)
                xs.push_back(s.rect.left + c);
        std::vector<std::vector<int>> course(std::size_t(n), std::vector<int>(std::size_t(columns), 0));
        std::vector<int> ys(xs.size());
        for (int j = 0; j < n; ++j) {
            CourseAt(LineCourse(*s.lines[std::size_t(j)]), xs.data(), int(xs.size()), ys.data());
            for (std::size_t i = 0; i < xs.size(); ++i)
                course[std::size_t(j)][std::size_t(xs[i] - s.rect.left)] = ys[i];
        }
        // Each line's place on the staff's grid: a staff that lost a thin
        // line whole (drawn over two pale rows) has a gap of two spacings
        // where it was, and the lines beyond stand a place further on.
        const std::vector<int> place = GridPlaces(course, columns);
        // The staff's spacing: the median over the breakpoint columns of the
        // spacing any two lines show, which one line gone astray cannot move.
        spans.clear();
        for (int b = 0; b < kMaxBreakpoints; ++b) {
            const std::size_t c = std::size_t(b * (columns - 1) / (kMaxBreakpoints - 1));
            for (int k = 0; k < n; ++k)
                for (int m = k + 1; m < n; ++m)
                    spans.push_back(double(course[std::size_t(m)][c] - course[std::size_t(k)][c]) /
                                    (place[std::size_t(m)] - place[std::size_t(k)]));
        }
        const double gap = Median(spans);
        // The line thickness the table will give the staff.
        int64_t area = 0, widths = 0;
        for (const StaveFinderLine* line : s.lines)
            for (const IntRect& p : line->pieces) {
                area += int64_t(p.Width()) * p.Height();
                widths += p.Width();
            }
        const double thickness = std::max<int64_t>(1, widths > 0 ? area / widths : 1);
        if (gap <= thickness)
            continue;
        for (int j = 0; j < n; ++j) {
            StaveFinderLine& line = *s.lines[std::size_t(j)];
            // Where the other lines put this one at a piece's middle column
            // (their median, so that one more line gone astray is outvoted).
            std::vector<IntRect> kept;
            for (const IntRect& p : line.pieces) {
                const std::size_t c = std::size_t(std::clamp((p.left + p.right) / 2 - s.rect.left, 0, columns - 1));
                predicted.clear();
                for (int k = 0; k < n; ++k)
                    if (k != j)
                        predicted.push_back(course[std::size_t(k)][c] +
                                            (place[std::size_t(j)] - place[std::size_t(k)]) * gap);
                const double y = Median(predicted);
                // Taller than a line can be (the bound a piece that starts
                // a line has, here from the staff's own thickness): the line
                // lies somewhere inside, but the piece's middle is not it.
                // A piece taller than the line lies within half the line's
                // thickness (a row at least) of that place: one further off
                // is a slice of a beam that runs into the line, beside the
                // line's own rows, which lie inside the beam's thicker run.
                const double reach = p.Height() > thickness + 1 ? std::max(1.0, thickness / 2) : thickness;
                if (std::max({0.0, p.top - y, y - (p.bottom - 1)}) <= reach &&
                    p.Height() <= 2 * int(thickness) + 1)
                    kept.push_back(p);
            }
            if (!kept.empty() && kept.size() < line.pieces.size()) {
                line.pieces.swap(kept);
                line.rect = IntRect{};
            }
        }
    }
}

int CStaveFinder::WriteStaffEntry(const StaveFinderStaff& staff, StaffEntry& entry) const
{
    entry = StaffEntry{};
    int64_t area = 0, widths = 0;
    for (const StaveFinderLine* line : staff.lines)
        for (const IntRect& p : line->pieces) {
            area += int64_t(p.Width()) * p.Height();
            widths += p.Width();
        }
    entry.lineThickness = widths != 0 ? int32_t(area / widths) : 0;
    entry.lineSpacing = pageLineSpacing_;
    entry.left = staff.rect.left;
    entry.right = staff.rect.right;
    entry.breakpointCount = kMaxBreakpoints;
    entry.splitFlags = staff.flags;
    const int n = std::min<int>(int(staff.lines.size()), kMaxStaveLines);
    const double slope = StaffSlope(staff);
    for (int k = 0; k < kMaxBreakpoints; ++k) {
        StaveBreakpoint& bp = entry.breakpoints[k];
        bp.x = entry.left + k * (entry.right - entry.left) / 8;
        bp.lineCount = n;
        bp.pageSpacing = pageLineSpacing_;
    }
    // readNear[j][b]: line j's middle at breakpoint b where its own ink
    // within a spacing of the breakpoint gave it, NaN elsewhere.
    std::array<std::array<double, kMaxBreakpoints>, kMaxStaveLines> readNear;
    for (auto& line : readNear)
        line.fill(std::numeric_limits<double>::quiet_NaN());
    for (int j = 0; j < n; ++j)
        if (!staff.lines[std::size_t(j)]->pieces.empty())
            FillBreakpointLine(*runImage_, *staff.lines[std::size_t(j)], j, std::max(1, entry.lineThickness),
                               widths != 0 ? double(area) / double(widths) : 1.0, pageLineSpacing_,
                               turn_ ? &*turn_ : nullptr, slope, turn_ || carryPastEnds_, entry,
                               readNear[std::size_t(j)].data());
    if (n == 5)
        PlaceLinesUnderBeamsBetweenNeighbours(readNear, pageLineSpacing_, entry);
    FollowOtherLinesPastLineEnds(staff.lines, n, pageLineSpacing_, entry);
    if (n == 4)
        RestoreLostMiddleLine(entry, pageLineSpacing_);
    // The lines of a turned page lie off its unturned ink by the part of a
    // row each column's move rounded off: no barline's end there tells a
    // lost outer line, but the clef's height over and under the lines does.
    const int wholeSpacing = FiveLineStavesSpacing();
    const int restoredSide =
        RestoreLostLines(runImage_, entry, pageLineSpacing_, wholeSpacing, turn_.has_value());
    SetStaffEntrySpacing(entry);
    return restoredSide;
}


} // namespace qv
