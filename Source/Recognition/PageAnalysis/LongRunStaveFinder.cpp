/*
 * Finds the staves of a scanned music page from the long black runs that cross its middle columns,
 * and writes them to a StaffTable. FindLongRunStaves drives it: rows are scanned into a run list,
 * the runs are stretched, thinned and measured for line spacing, and BuildStaves groups them into
 * candidates whose line ends are traced outward and settled before StoreStave makes table entries
 * of them. The steps share three global memory blocks that last for one search: the run list with
 * its header, the candidates and a scratch profile. Order matters, because later steps read the
 * mean length and spacings that earlier ones leave in the header.
 */
#include "Recognition/PageAnalysis/LongRunStaveFinder.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

HGLOBAL DefaultAllocate(UINT flags, std::size_t bytes)
{
    return GlobalAlloc(flags, bytes);
}

// A new line's four points sit in the middle of its record.
constexpr int kFirstNewPoint = 7;
// The entry of a guide line: it stands for a line no run showed.
constexpr int kGuideEntry = -2;

// Row of the line at column x, interpolated between the two points around it; left of the first
// point or right of the last it holds that end's row. With points (100, 50) and (200, 60), column
// 150 gives 50 + 10 * 50 / 100 = 55. A segment of no width gives its right point's row, which
// avoids a division by zero.
int LineYAt(const CandidateLine& line, int x)
{
    if (x <= line.X(line.first))
        return line.Y(line.first);
    for (int i = line.first; i + 1 < line.past; ++i) {
        const int x0 = line.X(i), x1 = line.X(i + 1);
        if (x <= x1)
            return x1 > x0 ? line.Y(i) + (line.Y(i + 1) - line.Y(i)) * (x - x0) / (x1 - x0) : line.Y(i + 1);
    }
    return line.Y(line.past - 1);
}

} // namespace

// Slope in 1024ths of a row per column, cut toward zero: 10 rows over 1000 columns give 10. A
// vertical pair gives 0, the same as a level one, so callers cannot tell the two apart by the
// result.
int LongRunSlope(int x0, int y0, int x1, int y1)
{
    return x1 != x0 ? (y1 - y0) * 1024 / (x1 - x0) : 0;
}

// A dpi of zero or less is replaced by 300, which gives a unit_ of 4 pixels and a sixth_ of 50;
// nearly all limits below scale from these two. Both are computed from dpi_, so the class has to
// declare dpi_ ahead of them.
CLongRunStaveFinder::CLongRunStaveFinder(const CRunImage& image, int dpi, Allocator allocate)
    : image_(image), allocate_(allocate != nullptr ? allocate : DefaultAllocate), dpi_(dpi > 0 ? dpi : 300),
      unit_(std::max(dpi_ / 64, 1)), sixth_(dpi_ / 6), width_(image.Width()), height_(image.Height())
{
}

CLongRunStaveFinder::~CLongRunStaveFinder()
{
    FreeBlocks();
}

// Takes the candidate table, the run list and the scratch block in turn. A failure at any step
// releases what was taken before it and shows a message, so the caller sees either all three
// blocks or none. Starting with FreeBlocks lets a finder be used for more than one search.
bool CLongRunStaveFinder::AllocateBlocks()
{
    FreeBlocks();
    tableHandle_ = allocate_(GMEM_MOVEABLE | GMEM_ZEROINIT, kCandidateTableBytes);
    candidates_ = tableHandle_ != nullptr ? static_cast<StaveCandidate*>(GlobalLock(tableHandle_)) : nullptr;
    if (candidates_ == nullptr) {
        FreeBlocks();
        ShowRecognitionMessage(kLongRunsCandidatesMemoryText, "", MB_ICONERROR);
        return false;
    }
    // The zero fill matters beyond tidiness: a meanLength of 0 is how ExtendLongRuns knows that no
    // mean has been computed yet.
    listHandle_ = allocate_(GMEM_MOVEABLE | GMEM_ZEROINIT, kLongRunRecords * sizeof(LongRun));
    void* list = listHandle_ != nullptr ? GlobalLock(listHandle_) : nullptr;
    if (list == nullptr) {
        FreeBlocks();
        ShowRecognitionMessage(kLongRunsMemoryText, kLongRunsMemoryCaption, MB_OK);
        return false;
    }
    // The scratch block is allocated here but not locked; ReachStaveEnds and ImproveEnds lock it
    // when they need a profile.
    workHandle_ = allocate_(GMEM_MOVEABLE | GMEM_ZEROINIT, kFinderWorkBytes);
    if (workHandle_ == nullptr) {
        FreeBlocks();
        ShowRecognitionMessage(kLongRunsCandidatesMemoryText, "", MB_ICONERROR);
        return false;
    }
    header_ = static_cast<LongRunHeader*>(list);
    // The header sits at the front of the list block and the runs follow it directly, so
    // kLongRunRecords has to leave room for the header besides kMaxLongRuns runs.
    runs_ = reinterpret_cast<LongRun*>(header_ + 1);
    // The count is kept one above the number of runs, so 1 means an empty list. Code that sets it
    // writes the kept runs plus one.
    header_->count = 1;
    overflow_ = false;
    return true;
}

// GlobalFree returns null when it succeeds, so each assignment also clears the handle. The plain
// pointers point into the freed blocks and have to be cleared with them.
void CLongRunStaveFinder::FreeBlocks()
{
    tableHandle_ = GlobalFree(tableHandle_);
    listHandle_ = GlobalFree(listHandle_);
    workHandle_ = GlobalFree(workHandle_);
    candidates_ = nullptr;
    header_ = nullptr;
    runs_ = nullptr;
}

// Runs one whole search and releases the blocks on each way out. Failed means an empty or unbuilt
// image or no memory; NoLongRuns means the scan found nothing or overflowed the list. In both
// cases the table stays as the caller passed it, since BuildStaves is the step that clears it.
CLongRunStaveFinder::Result CLongRunStaveFinder::FindLongRunStaves(StaffTable& table)
{
    staffLimit_ = false;
    if (width_ <= 0 || height_ <= 0 || !image_.IsBuilt() || !AllocateBlocks())
        return Result::Failed;
    if (!FindLongRuns()) {
        FreeBlocks();
        return Result::NoLongRuns;
    }
    // The first stretch also computes the mean length that the next line needs. Runs up to an
    // eighth of it are dropped before spacing is estimated, so short pieces between two staff
    // lines do not split the distance between them.
    ExtendLongRuns(3);
    DropShortRuns(header_->meanLength >> 3);
    EstimateLineSpacing();
    ExtendLongRuns(3);
    ExtendLongRuns(3);
    const int mean = header_->meanLength;
    // The longer the runs are on average, the stricter the cut. On a page 2400 wide, a mean of
    // 1000 drops runs up to 1000 / 5 = 200 columns, a mean of 1500 those up to 500, and a mean of
    // 1800 those up to 900.
    DropShortRuns(mean / (mean < width_ / 2 ? 5 : mean < 2 * width_ / 3 ? 3 : 2));
    FilterRunsBySpacing();
    const int stored = BuildStaves(table);
    FreeBlocks();
    return stored > 0 ? Result::Found : Result::NoStaves;
}

int CLongRunStaveFinder::RowBlack(int y) const
{
    const int16_t* rec = image_.RowRecord(y);
    return rec != nullptr ? rec[2] : 0;
}

// Black pixels of row y in columns from up to but not including to. The span is clipped to the
// page first, and an empty span or a row without a record gives 0, so callers may pass windows
// that hang over the side edges.
int CLongRunStaveFinder::BlackIn(int y, int from, int to) const
{
    const int16_t* rec = image_.RowRecord(y);
    from = std::max(from, 0);
    to = std::min(to, width_);
    return rec != nullptr && from < to ? CRunImage::CountBlackInSpan(rec, from, to) : 0;
}

// Adds a run behind the last one. With an empty list the count is 1, the run goes to index 0 and
// the count becomes 2. The overflow flag set on a full list is what ends the row loop in
// FindLongRuns and makes it report failure.
bool CLongRunStaveFinder::AppendRun(const LongRun& run)
{
    const int entries = header_->count - 1;
    if (entries >= kMaxLongRuns) {
        // The page is not music in lines (a photograph, a filled page): the
        // list empties and the search ends.
        header_->count = 1;
        overflow_ = true;
        return false;
    }
    runs_[entries] = run;
    header_->count = int16_t(entries + 2);
    return true;
}

// Length of the black run through (x, y), with start inclusive and end exclusive, after joining up
// to two short gaps on each side. A white pixel or a column off the page gives 0 with start and
// end both 0, so those two may be used only when the result is positive.
int CLongRunStaveFinder::RunLengthAt(int y, int x, int& start, int& end) const
{
    start = end = 0;
    const int16_t* rec = image_.RowRecord(y);
    if (rec == nullptr || x < 0 || x >= width_)
        return 0;
    int s = 0, e = 0;
    if (CRunImage::RunAt(rec, x, width_, s, e) != 0)
        return 0;
    // Join short gaps (a line broken by the scan), but never a long run to
    // this one: two pieces that long are two things.
    const int gapLimit = dpi_ / 16, longRun = dpi_ / 8;
    // Column e is the first white one after the run, so the first lookup gives the gap and the
    // second the black run beyond it. At 300 dpi a gap must be under 18 columns, under twice the
    // next run, and that run at most 37 long: a gap of 10 is bridged to a run of 6 but not to one
    // of 5.
    for (int k = 0; k < 2 && e < width_; ++k) {
        int ws = 0, we = 0, ns = 0, ne = 0;
        CRunImage::RunAt(rec, e, width_, ws, we);
        if (we >= width_ || CRunImage::RunAt(rec, we, width_, ns, ne) != 0)
            break;
        const int gap = we - e, next = ne - ns;
        if (gap >= gapLimit || gap >= 2 * next || next > longRun)
            break;
        e = ne;
    }
    // The same join to the left, where s - 1 is the last column of the gap and ws - 1 the last one
    // of the run before it.
    for (int k = 0; k < 2 && s > 0; ++k) {
        int ws = 0, we = 0, ns = 0, ne = 0;
        CRunImage::RunAt(rec, s - 1, width_, ws, we);
        if (ws <= 0 || CRunImage::RunAt(rec, ws - 1, width_, ns, ne) != 0)
            break;
        const int gap = s - ws, next = ne - ns;
        if (gap >= gapLimit || gap >= 2 * next || next > longRun)
            break;
        s = ns;
    }
    start = s;
    end = std::min(e, width_);
    return end - start;
}

// Reads up to sixth_ / 8 rows from row on as one line and makes a run of the darkest. The window
// is 2 * a columns wide, and the result is the number of rows consumed, at least 1, so callers
// that add it move on. When no row qualifies, nothing is appended and made is not written, which
// BandScanLine depends on.
int CLongRunStaveFinder::ScanLongRunBand(int row, int windowLeft, int a, LongRun* made)
{
    const int maxRows = std::max(sixth_ / 8, 1);
    const int cl = windowLeft, cr = windowLeft + 2 * a;
    int rows = 0, bestO = -1, bestRow = row;
    for (int y = row; y < height_ && rows < maxRows; ++y) {
        // A row belongs to the band while more than half the window is black. Otherwise the strips
        // of width a on both sides may vouch for it: with a = 100, 60 black inside and 180 in all,
        // 2 * 60 is below 180 and the row counts as 90. The first row that fails both tests ends
        // the band.
        int o = BlackIn(y, cl, cr);
        const int t = o + BlackIn(y, cl - a, cl) + BlackIn(y, cr, cr + a);
        if (o <= a) {
            // A line interrupted in the middle (a clef or a text across it)
            // still shows beside the window.
            if (t > a && 2 * o < t)
                o = t / 2;
            else
                break;
        }
        // The strict comparison keeps the topmost of equally dark rows; StoreStave later moves the
        // line to the middle of its ink.
        if (o > bestO) {
            bestO = o;
            bestRow = y;
        }
        ++rows;
    }
    if (rows == 0)
        return 1;
    LongRun run;
    run.leftY = run.rightY = run.middleY = run.lastY = int16_t(bestRow);
    // Provisional central run: as many columns as the row has black ones, centred in the window.
    // With cl = 1100, a = 100 and 180 black columns it runs from 1110 to 1290.
    run.runLeft = int16_t(cl + a - bestO / 2);
    run.runRight = int16_t(run.runLeft + bestO);
    // Where one run holds the window's middle, it is the central run: the
    // centred span only stands in for a line broken there.
    {
        int s = 0, e = 0;
        if (RunLengthAt(bestRow, cl + a, s, e) >= bestO / 2) {
            run.runLeft = int16_t(std::max(s, cl));
            run.runRight = int16_t(std::min(e, cr));
        }
    }
    run.leftX = run.runLeft;
    run.rightX = run.runRight;
    // The ends: the longest run met just outside the window in the band's
    // rows, on either side.
    const int last = std::min(bestRow + unit_, height_ - 1);
    // Each row is probed one unit outside the window, and where the run there is shorter than a,
    // also a quarter and a half of a farther out. Runs no longer than a are ignored. Either side
    // may move both ends, since a line that crosses the whole window shows its full extent from
    // one probe.
    for (int side = 0; side < 2; ++side) {
        const int base = side == 0 ? cl - unit_ : cr + unit_;
        const int dir = side == 0 ? -1 : 1;
        for (int y = row; y <= last; ++y) {
            int bs = 0, be = 0;
            int best = RunLengthAt(y, base, bs, be);
            if (best < a)
                for (const int off : {a / 4, a / 2}) {
                    int s = 0, e = 0;
                    const int len = RunLengthAt(y, base + dir * off, s, e);
                    if (len > best) {
                        best = len;
                        bs = s;
                        be = e;
                    }
                }
            if (best <= a)
                continue;
            if (bs < run.leftX) {
                run.leftX = int16_t(bs);
                run.leftY = int16_t(y);
            }
            if (be > run.rightX) {
                run.rightX = int16_t(be);
                run.rightY = int16_t(y);
            }
        }
    }
    // The product is positive when both ends lie on the same side of the middle row, which means
    // the darkest row was off the line. With the middle at 100, ends at 102 and 103 and a unit of
    // 4, 3 * 2 reaches the unit and the middle becomes 102. A tilted line has its ends on opposite
    // sides and is left alone.
    if ((run.rightY - run.lastY) * (run.leftY - run.middleY) >= unit_)
        run.middleY = run.lastY = int16_t((run.rightY + run.leftY) / 2);
    if (made != nullptr)
        *made = run;
    else
        AppendRun(run);
    return rows;
}

// Walks down the page with a window 4 * sixth_ wide about the middle column and lets
// ScanLongRunBand turn each band of dark rows into a run, so the list comes out ordered from top
// to bottom. Later steps compare neighbours in the list and rely on that order.
bool CLongRunStaveFinder::FindLongRuns()
{
    const int a = 2 * sixth_;
    const int windowLeft = width_ / 2 - a;
    const int dark = width_ / 4 + width_ / 2;
    int y = 4 * unit_;
    // Rows over about three quarters black are skipped near the top here and near the bottom in
    // the loop below, so a dark page edge does not become runs. Elsewhere such rows are read like
    // others. At 300 dpi the top check covers rows 16 to 57.
    while (y < sixth_ + 2 * unit_ && RowBlack(y) > dark)
        ++y;
    const int firstLimit = height_ - 2 * unit_ - sixth_;
    while (y < height_ - unit_ && !overflow_) {
        const int black = RowBlack(y);
        // A row with less than sixth_ black pixels in its whole width is passed over on its stored
        // total alone, without counting inside the window.
        if (black < sixth_ || (y >= firstLimit && black > dark)) {
            ++y;
            continue;
        }
        y += ScanLongRunBand(y, windowLeft, a, nullptr);
    }
    header_->entries = int16_t(RunCount());
    return !overflow_ && RunCount() > 0;
}

// Moves one end of a run outward by trying the rows up to unit_ above and then below it. Each row
// starts from the column reached so far, so a slanting line is climbed like a staircase; the
// direction that gets farther wins, and a tie keeps the upward one. Returns 1 when the end moved,
// else 0, and an end is not pulled inward.
int CLongRunStaveFinder::ExtendLongRunEnd(LongRun& run, bool right)
{
    const int dir = right ? 1 : -1;
    // rightX is one past the last black column while leftX is the first one, hence the 1 taken off
    // here and added back when the new end is stored.
    const int startX = right ? run.rightX - 1 : run.leftX;
    const int startY = right ? run.rightY : run.leftY;
    int bestX = startX, bestY = startY;
    for (int way = -1; way <= 1; way += 2) {
        int x = startX, yAt = startY;
        for (int k = 0; k <= unit_; ++k) {
            const int y = startY + way * k;
            if (y < 0 || y >= height_)
                break;
            int s = 0, e = 0;
            int len = RunLengthAt(y, x, s, e);
            // On white or a short piece, the search jumps half a sixth and then a whole sixth
            // outward and takes the first run it meets. This carries the end over breaks wider
            // than RunLengthAt joins.
            if (len <= sixth_ / 2)
                for (const int off : {sixth_ / 2, sixth_}) {
                    int s2 = 0, e2 = 0;
                    if (RunLengthAt(y, x + dir * off, s2, e2) > 0) {
                        s = s2;
                        e = e2;
                        len = e2 - s2;
                        break;
                    }
                }
            if (len == 0)
                continue;
            const int outer = right ? e - 1 : s;
            if ((outer - x) * dir > 0) {
                x = outer;
                yAt = y;
            }
        }
        if ((x - bestX) * dir > 0) {
            bestX = x;
            bestY = yAt;
        }
    }
    if (bestX == startX)
        return 0;
    if (right) {
        run.rightX = int16_t(bestX + 1);
        run.rightY = int16_t(bestY);
    } else {
        run.leftX = int16_t(bestX);
        run.leftY = int16_t(bestY);
    }
    return 1;
}

// Bit 1 of flags stretches right ends and bit 2 left ends, so 3 does both. Each call gains a
// limited distance, which is why FindLongRunStaves repeats it.
void CLongRunStaveFinder::ExtendLongRuns(int flags)
{
    int moved = 0;
    for (int i = 0; i < RunCount(); ++i) {
        if ((flags & 1) != 0)
            moved += ExtendLongRunEnd(runs_[i], true);
        if ((flags & 2) != 0)
            moved += ExtendLongRunEnd(runs_[i], false);
    }
    // The mean is refreshed when an end moved or when none has been computed yet.
    if (moved == 0 && header_->meanLength != 0)
        return;
    long sum = 0;
    for (int i = 0; i < RunCount(); ++i)
        sum += runs_[i].rightX - runs_[i].leftX;
    // The divisor is the stored count, one more than the number of runs, so an empty list divides
    // by 1. Three runs of 1000 columns give 750, and the length limits in FindLongRunStaves are
    // fractions of this figure.
    header_->meanLength = int16_t(sum / header_->count);
}

// Keeps runs strictly longer than length, closing the gaps in place so that their top-to-bottom
// order survives. The mean length is not recomputed here.
void CLongRunStaveFinder::DropShortRuns(int length)
{
    int kept = 0;
    for (int i = 0; i < RunCount(); ++i)
        if (runs_[i].rightX - runs_[i].leftX > length)
            runs_[kept++] = runs_[i];
    header_->count = int16_t(kept + 1);
}

// Lets distances between neighbouring long runs vote for a line spacing, stores three quarters of
// the winner as the tolerance, and then merges runs that are rows of the same line. Returns the
// tolerance taken from the vote, or 0 when no distance qualified and the tolerance came from the
// resolution.
int CLongRunStaveFinder::EstimateLineSpacing()
{
    struct Cluster {
        int value;
        int count;
    };
    std::vector<Cluster> clusters;
    for (int i = 0; i + 1 < RunCount(); ++i) {
        const LongRun& up = runs_[i];
        const LongRun& lo = runs_[i + 1];
        if (up.rightX - up.leftX <= width_ / 4 || lo.rightX - lo.leftX <= width_ / 4)
            continue;
        // Mean of the distances at the left and right ends. It counts when it is above one unit
        // and below an eighth of an inch, which is 5 to 36 rows at 300 dpi.
        const int c = ((lo.rightY + lo.leftY) - (up.leftY + up.rightY)) / 2;
        if (c <= unit_ || c >= dpi_ / 8)
            continue;
        auto it = std::find_if(clusters.begin(), clusters.end(),
                               [&](const Cluster& k) { return std::abs(k.value - c) <= (unit_ + 1) / 2; });
        if (it != clusters.end()) {
            // The cluster's value moves halfway to each new distance, so recent ones weigh most.
            it->value = (it->value + c + 1) / 2;
            ++it->count;
        } else if (clusters.size() < 20) {
            clusters.push_back({c, 1});
        }
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.value < b.value; });
    // The clusters are in rising order and the comparison is strict, so the smallest spacing wins
    // a tie. A winner of 21 rows gives 21 - 23 / 4 = 16.
    int r = 0, bestCount = 0;
    for (const Cluster& k : clusters)
        if (k.count > bestCount) {
            bestCount = k.count;
            r = k.value - (k.value + 2) / 4;
        }
    int b;
    if (r != 0) {
        header_->tolerance = int16_t(r);
        b = r - unit_;
    } else {
        // No usable distance: the merge limit comes from the resolution alone, with a correction
        // for high and low dpi. 300 dpi gives 9 + 2 = 11, 400 dpi 12 + 3 - 4 = 11 and 200 dpi 6 +
        // 1 + 2 = 9.
        const int step = dpi_ / 64;
        const int k = dpi_ > 512 ? step / 8 * 8 : dpi_ >= 306 ? step / 4 * 4 : dpi_ < 206 ? -2 : 0;
        b = dpi_ / 32 + dpi_ / 128 - k;
        header_->tolerance = int16_t(b);
    }
    // Merge the entries that are two rows of one line.
    const int c = std::max(5, b - b / 4);
    // Each of the left, right and middle distances scores 0 to 2, and two runs stay separate from
    // a total of 5 on: two distances must reach b and the third at least c. With a tolerance of 16
    // and a unit of 4, b is 12 and c is 9, so distances of 12, 12 and 9 separate while 12, 11 and
    // 11 merge.
    auto score = [&](int d) { return d < c ? 0 : d < b ? 1 : 2; };
    int kept = 0;
    for (int i = 0; i < RunCount(); ++i) {
        if (kept > 0) {
            LongRun& cur = runs_[kept - 1];
            const LongRun& next = runs_[i];
            const int total = score(std::abs(next.leftY - cur.leftY)) + score(std::abs(next.rightY - cur.rightY)) +
                              score(std::abs(next.middleY - cur.middleY));
            if (total < 5) {
                // Of two merged rows, the one with the longer central run stands for the line, and
                // the next run is compared with that one.
                if (next.runRight - next.runLeft > cur.runRight - cur.runLeft)
                    cur = next;
                continue;
            }
        }
        runs_[kept++] = runs_[i];
    }
    header_->count = int16_t(kept + 1);
    return r;
}

// Finds the page's two most frequent line distances, stores them for CollectStaveLines, and
// removes runs that have no neighbour close by. It has to follow the merge in EstimateLineSpacing,
// or rows of one line would vote as tiny spacings.
void CLongRunStaveFinder::FilterRunsBySpacing()
{
    struct Cluster {
        long sum;
        int count;
        int Value() const { return int((sum + count / 2) / count); }
    };
    std::vector<Cluster> clusters;
    const int near = std::max(unit_, 3);
    for (int i = 0; i + 1 < RunCount(); ++i) {
        const LongRun& up = runs_[i];
        const LongRun& lo = runs_[i + 1];
        const int d1 = lo.leftY - up.leftY, d2 = lo.rightY - up.rightY, d3 = lo.middleY - up.middleY;
        const int d = (d1 + d2 + d3 + 1) / 3;
        // A pair joins a cluster when its left, right and middle distances all agree with the
        // cluster's mean, so runs that are not parallel do not strengthen a spacing.
        auto it = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& k) {
            const int v = k.Value();
            return std::abs(v - d1) <= near && std::abs(v - d2) <= near && std::abs(v - d3) <= near;
        });
        if (it != clusters.end()) {
            it->sum += d;
            ++it->count;
            continue;
        }
        // With ten clusters in use, the one with the fewest votes makes room, so a spacing that
        // first shows low on the page can still win.
        if (clusters.size() == 10) {
            auto low = std::min_element(clusters.begin(), clusters.end(),
                                        [](const Cluster& a, const Cluster& b) { return a.count < b.count; });
            clusters.erase(low);
        }
        clusters.push_back({d, 1});
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& a, const Cluster& b) { return a.count > b.count; });
    // The spacing stays 0 unless five pairs agree on a value above a unit and below a sixth of an
    // inch. Users of staffSpace have to cope with that 0.
    int g = 0;
    if (!clusters.empty() && clusters[0].count >= 5 && clusters[0].Value() > unit_ && clusters[0].Value() < sixth_)
        g = clusters[0].Value();
    header_->staffSpace = int16_t(g);
    header_->secondSpacing = 0;
    // The second spacing is capped by the first: 21 and 17 rows are stored as they are, while 21
    // and 25 store 21 twice. Without a first spacing it stays 0.
    if (clusters.size() > 1 && clusters[1].count > 4 && clusters[1].Value() > unit_ && clusters[1].Value() < sixth_)
        header_->secondSpacing = int16_t(std::min(g, clusters[1].Value()));
    // A line has a neighbour within a staff's reach; lone runs (a title's
    // underline, a long slur) go.
    const int m = std::max(dpi_ / 16 + dpi_ / 8, g + dpi_ / 16);
    const int n = RunCount();
    std::vector<LongRun> kept;
    for (int i = 0; i < n; ++i) {
        const bool above = i > 0 && runs_[i].middleY - runs_[i - 1].middleY <= m;
        const bool below = i + 1 < n && runs_[i + 1].middleY - runs_[i].middleY <= m;
        if (above || below)
            kept.push_back(runs_[i]);
    }
    std::copy(kept.begin(), kept.end(), runs_);
    header_->count = int16_t(kept.size() + 1);
}

// Turns a run into a line of four points: left end, both ends of the central run, right end. They
// go to indices 7 to 10, which leaves room for tracing to add points on either side. The slope is
// copied, so it must be in the run beforehand. The entry is the run's index, or -1 for a line from
// BandScanLine.
void CLongRunStaveFinder::LineFromRun(CandidateLine& line, const LongRun& run, int entry) const
{
    line = CandidateLine{};
    line.first = kFirstNewPoint;
    line.past = kFirstNewPoint + 4;
    line.entry = int16_t(entry);
    line.slope = run.slope;
    line.Set(kFirstNewPoint, run.leftX, run.leftY);
    line.Set(kFirstNewPoint + 1, std::max(run.runLeft, run.leftX), run.middleY);
    line.Set(kFirstNewPoint + 2, std::min<int>(run.runRight - 1, run.rightX - 1), run.middleY);
    line.Set(kFirstNewPoint + 3, run.rightX - 1, run.rightY);
}

// Looks in a few rows for a line that the page scan missed, with a window half as wide that starts
// at the page's middle column. The -1 in middleY survives when a band yields no run and is how
// success is told. A band begun inside the given rows may read on below them.
bool CLongRunStaveFinder::BandScanLine(int from, int rows, CandidateLine& line)
{
    const int a = sixth_;
    for (int y = std::max(from, 0); y < from + rows && y < height_;) {
        LongRun run;
        run.middleY = -1;
        const int read = ScanLongRunBand(y, width_ / 2, a, &run);
        if (run.middleY >= 0 && run.rightX > run.leftX) {
            LineFromRun(line, run, -1);
            return true;
        }
        y += std::max(read, 1);
    }
    return false;
}

// Gathers a stave starting at run c and returns how many listed runs it used, or 0 when there is
// no stave. Lines added by BandScanLine are not in that number, because BuildStaves uses it to
// step through the run list. At least three runs must take part.
int CLongRunStaveFinder::CollectStaveLines(int c, StaveCandidate& cand)
{
    cand = StaveCandidate{};
    const int n = RunCount();
    if (c + 1 >= n)
        return 0;
    // Spacing has to lie between w and about D. At 300 dpi with a tolerance of 16, a staffSpace of
    // 21 and no second spacing, w is 16 and D is max(25, 36) = 36. If four distances below run c
    // then agree on 21, the range narrows to 17 and 25.
    int w = header_->secondSpacing != 0 ? header_->secondSpacing : header_->tolerance;
    int D = std::max(header_->staffSpace + std::max(3, dpi_ / 64), 2 * w + dpi_ / 64);
    {
        struct Cluster {
            long sum;
            int count;
        };
        std::vector<Cluster> clusters;
        for (int i = c; i + 1 < n && clusters.size() < 20; ++i) {
            const int d = runs_[i + 1].leftY - runs_[i].leftY;
            // A gap of 2 * D or more is taken as the end of this stave, so distances of the next
            // one do not enter the vote.
            if (d >= 2 * D)
                break;
            auto it = std::find_if(clusters.begin(), clusters.end(),
                                   [&](const Cluster& k) { return std::abs(int(k.sum / k.count) - d) <= unit_; });
            if (it == clusters.end()) {
                clusters.push_back({d, 1});
                continue;
            }
            it->sum += d;
            if (++it->count >= 5)
                break;
        }
        const Cluster* best = nullptr;
        for (const Cluster& k : clusters)
            if (best == nullptr || k.count > best->count)
                best = &k;
        if (best != nullptr && best->count >= 4) {
            const int mean = int(best->sum / best->count);
            w = std::max(w, mean - unit_);
            if (mean + unit_ <= D)
                D = mean + unit_;
        }
    }
    auto slopeOf = [&](LongRun& r) {
        r.slope = int16_t(LongRunSlope(r.leftX, r.leftY, r.rightX, r.rightY));
        return int(r.slope);
    };
    LongRun& e0 = runs_[c];
    LongRun& e1 = runs_[c + 1];
    const int s0 = slopeOf(e0), s1 = slopeOf(e1);
    // A slope of 63 is about 6 rows in 100 columns; steeper runs are not taken as staff lines. The
    // first two must also agree within 4, or within 8 when their ends lie far apart.
    if (std::abs(s0) > 63 || std::abs(s1) > 63)
        return 0;
    const bool apart = std::abs(e0.leftX - e1.leftX) > 4 * sixth_ || std::abs(e0.rightX - e1.rightX) > 4 * sixth_;
    if (std::abs(s0 - s1) > (apart ? 8 : 4))
        return 0;
    const int m = (s0 + s1) >> 1;
    // The distance of two lines' middle rows, corrected by the slope for
    // central runs that lie apart.
    auto corrected = [&](int y1, int l1, int r1, int y0, int l0, int r0) {
        // The sums of the run ends are twice their midpoints, so the shift is 11 instead of the 10
        // that a slope in 1024ths needs. Central runs 400 columns apart at slope 10 give q = 8000
        // and a correction of 4 rows.
        const long q = long((l1 + r1) - (l0 + r0)) * m;
        const int k = q > 0 ? int((q + 1024) >> 11) : int((q - 1024) >> 11);
        return y1 - y0 - k;
    };
    int b = corrected(e1.middleY, e1.runLeft, e1.runRight, e0.middleY, e0.runLeft, e0.runRight);
    if (b < w || b > D + (unit_ + 2) / 4)
        return 0;
    // The first run goes to slot 4, which keeps slots 1 to 3 free for lines found above it later.
    int next = 4;
    LineFromRun(cand.lines[next++], e0, c);
    LineFromRun(cand.lines[next++], e1, c + 1);
    int used = 2;
    int lastY = e1.middleY, lastL = e1.runLeft, lastR = e1.runRight;
    auto take = [&](LongRun& e, int i) {
        LineFromRun(cand.lines[next++], e, i);
        lastY = e.middleY;
        lastL = e.runLeft;
        lastR = e.runRight;
        ++used;
    };
    // Takes further runs that lie about one spacing below the last line and lets the spacing b
    // follow them. A run that fits no case is passed over without ending the stave; a gap clearly
    // beyond two spacings or a steep run ends it.
    for (int i = c + 2; i < n && next < kCandidateLines; ++i) {
        LongRun& e = runs_[i];
        const int s = slopeOf(e);
        if (e.middleY - lastY > 2 * b + w / 4 || std::abs(s) > 63)
            break;
        const int o = corrected(e.middleY, e.runLeft, e.runRight, lastY, lastL, lastR);
        if (std::abs(s - m) <= 15 && std::abs(o - b) <= w / 4 + 1) {
            take(e, i);
            b = (o + b) / 2;
        } else if (std::abs(o - 2 * b) <= w / 4 + 2) {
            CandidateLine between;
            // A gap of two spacings hints at a missed line, so the rows about its expected place
            // are scanned. The found line is stored before the run below it to keep the slots in
            // page order, which is why two free slots are required. The spacing then averages
            // three parts: b = 21 and o = 42 give 63 / 3 = 21.
            if (next + 1 < kCandidateLines && BandScanLine(lastY + b - w / 4, w / 2 + 1, between)) {
                cand.lines[next++] = between;
                b = (b + o) / 3;
                take(e, i);
            } else if (o - b <= w / 2 + 1) {
                take(e, i);
                b = (b + o) / 2;
            }
        } else if (std::abs((e.middleY - lastY) - b) <= w / 2 + 1) {
            take(e, i);
            b = (o + b) / 2;
        }
    }
    if (next - 4 < 3)
        return 0;
    cand.firstLine = 4;
    cand.pastLine = int16_t(next);
    // Lines the runs missed above and below (a line broken in the middle of
    // the page), one spacing out each time.
    while (cand.firstLine > 1) {
        // Point first + 1 is the start of the central run, so the step is measured from the line's
        // middle row and not from an end that a slope has moved.
        const int expected = cand.lines[cand.firstLine].Y(cand.lines[cand.firstLine].first + 1) - b;
        CandidateLine line;
        if (expected - w / 4 < unit_ || !BandScanLine(expected - w / 4, w / 2 + 2, line))
            break;
        cand.lines[--cand.firstLine] = line;
    }
    while (cand.pastLine < 11) {
        const CandidateLine& last = cand.lines[cand.pastLine - 1];
        const int expected = last.Y(last.first + 1) + b;
        CandidateLine line;
        if (expected - w / 4 + w + 4 >= height_ || !BandScanLine(expected - w / 4, w / 2 + 2, line))
            break;
        cand.lines[cand.pastLine++] = line;
    }
    cand.spacing = int16_t(b);
    cand.firstEntry = int16_t(c);
    return used >= 3 ? used : 0;
}

// Finds the column where most lines end, within t pixels, and keeps the position farthest out as
// best and the next as runner. For right ends 2000, 2001, 2050 and 2002 with t = 3, 2050 becomes
// best with one vote and 2000 the runner with three. StoreStave weighs the two counts later.
void CLongRunStaveFinder::FindCommonEnds(StaveCandidate& cand, bool right) const
{
    const int t = (unit_ + 1) / 2 + 1;
    CommonEnd best, runner;
    best.count = runner.count = 0;
    const int dir = right ? 1 : -1;
    for (int l = cand.firstLine; l < cand.pastLine; ++l) {
        const CandidateLine& line = cand.lines[l];
        const int x = right ? line.X(line.past - 1) : line.X(line.first);
        if (best.count > 0 && std::abs(x - best.x) <= t) {
            ++best.count;
            if (!right)
                best.line = int16_t(l);
        } else if (runner.count > 0 && std::abs(x - runner.x) <= t) {
            ++runner.count;
            if (!right)
                runner.line = int16_t(l);
        } else if (best.count == 0 || (x - best.x) * dir > t) {
            // A farther end takes the first place at once, with a single vote; the former best is
            // kept as runner and the former runner is lost.
            runner = best;
            best = {int16_t(x), 1, int16_t(l)};
        } else if (runner.count == 0 || (x - runner.x) * dir > t) {
            runner = {int16_t(x), 1, int16_t(l)};
        }
    }
    (right ? cand.bestRight : cand.bestLeft) = best;
    (right ? cand.runnerRight : cand.runnerLeft) = runner;
}

// Makes a guide in slot to from the neighbour's original four points, moved by shift rows. A
// fairly level neighbour gives a short stub about the page's middle: with a spacing of 21 and the
// middle at 1200, the columns are 1158, 1179, 1221 and 1242. TraceStaveLines then stretches it if
// there is ink to follow.
void CLongRunStaveFinder::AddGuideLine(StaveCandidate& cand, int neighbour, int to, int shift) const
{
    const CandidateLine& from = cand.lines[neighbour];
    CandidateLine guide;
    guide.first = kFirstNewPoint;
    guide.past = kFirstNewPoint + 4;
    int lo = 32767, hi = -32768;
    for (int i = 0; i < 4; ++i) {
        const int y = from.Y(kFirstNewPoint + i) + shift;
        guide.Set(kFirstNewPoint + i, from.X(kFirstNewPoint + i), y);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    if (hi - lo > unit_) {
        // A bent line: only its central run is trusted, a unit beyond it.
        const int a = kFirstNewPoint + 1, b = kFirstNewPoint + 2;
        guide.Set(kFirstNewPoint, guide.X(a) - unit_, guide.Y(a));
        guide.Set(kFirstNewPoint + 3, guide.X(b) + unit_, guide.Y(b));
    } else {
        const int g = cand.spacing, mid = width_ / 2;
        const int xs[4] = {mid - 2 * g, mid - g, mid + g, mid + 2 * g};
        for (int i = 0; i < 4; ++i)
            guide.Set(kFirstNewPoint + i, xs[i], guide.Y(kFirstNewPoint + i));
    }
    guide.entry = kGuideEntry;
    cand.lines[to] = guide;
}

// Removes guides from the top and bottom of the candidate and stops at the first line that holds,
// so a guide between other lines stays. In a stave 1800 wide, a guide needs ink within one row of
// it in at least 600 columns. A stave that falls below five lines this way is refused by
// StoreStave.
void CLongRunStaveFinder::DropBareGuides(StaveCandidate& cand) const
{
    // A guide the end searches stretched over white paper is no line: one
    // stays only where ink runs along it over a third of the staff.
    const int width = std::max(cand.bestRight.x - cand.bestLeft.x, 1);
    auto bare = [&](const CandidateLine& line) {
        if (line.entry != kGuideEntry)
            return false;
        int inked = 0;
        for (int x = line.X(line.first); x <= line.X(line.past - 1); ++x) {
            const int y = LineYAt(line, x);
            if (BlackIn(y - 1, x, x + 1) + BlackIn(y, x, x + 1) + BlackIn(y + 1, x, x + 1) > 0)
                ++inked;
        }
        return 3 * inked < width;
    };
    while (cand.pastLine > cand.firstLine && bare(cand.lines[cand.firstLine]))
        ++cand.firstLine;
    while (cand.pastLine > cand.firstLine && bare(cand.lines[cand.pastLine - 1]))
        --cand.pastLine;
}

// Cuts the candidate to five lines by dropping the shorter of the two outer lines each time; on a
// tie the bottom one goes, and the top one too while more than seven remain. With guides set, it
// then adds lines above and below until there are at least seven, if page and slots allow.
void CLongRunStaveFinder::BalanceStaveLines(StaveCandidate& cand, bool guides) const
{
    auto length = [&](int l) {
        const CandidateLine& line = cand.lines[l];
        return line.X(line.past - 1) - line.X(line.first);
    };
    while (cand.pastLine - cand.firstLine > 5) {
        const int top = length(cand.firstLine), bottom = length(cand.pastLine - 1);
        if (top < bottom) {
            ++cand.firstLine;
        } else {
            --cand.pastLine;
            if (top == bottom && cand.pastLine - cand.firstLine > 7)
                ++cand.firstLine;
        }
    }
    if (!guides)
        return;
    // A line one spacing above and below: where the runs missed a line of
    // the staff, tracing from there follows it; elsewhere it stays a stub
    // that the next balance drops.
    const int b = cand.spacing;
    // The guides stay in slots 1 to 11 and at least a unit from the page's top and bottom. Five
    // lines in slots 4 to 8 get guides in 3 and 9. Once slot 1 is taken, counter goes on falling
    // so that the loop still ends.
    for (int counter = cand.firstLine; cand.pastLine - counter < 7;) {
        bool added = false;
        if (counter > 1) {
            const CandidateLine& top = cand.lines[cand.firstLine];
            if (top.Y(top.first + 1) - b > unit_) {
                AddGuideLine(cand, cand.firstLine, cand.firstLine - 1, -b);
                counter = --cand.firstLine;
                added = true;
            }
        } else {
            --counter;
        }
        if (cand.pastLine < 12) {
            const CandidateLine& bottom = cand.lines[cand.pastLine - 1];
            if (bottom.Y(bottom.first + 1) + b < height_ - unit_) {
                AddGuideLine(cand, cand.pastLine - 1, cand.pastLine, b);
                ++cand.pastLine;
                added = true;
            }
        }
        if (!added)
            break;
    }
}

// Alternates between tracing the lines, voting on their common end and checking that end against
// the ink, first on the left and then on the right. The vote has to follow tracing, because
// ReachStaveEnds starts from the column and line it names.
void CLongRunStaveFinder::SettleStaveEnds(StaveCandidate& cand)
{
    FindCommonEnds(cand, false);
    FindCommonEnds(cand, true);
    BalanceStaveLines(cand, true);
    TraceStaveLines(cand, false);
    FindCommonEnds(cand, false);
    TraceStaveLines(cand, true);
    FindCommonEnds(cand, true);
    BalanceStaveLines(cand);
    const int reachedLeft = ReachStaveEnds(cand, false, false);
    TraceStaveLines(cand, false);
    FindCommonEnds(cand, false);
    const int reachedRight = ReachStaveEnds(cand, false, true);
    TraceStaveLines(cand, true);
    FindCommonEnds(cand, true);
    BalanceStaveLines(cand);
    // Balancing can drop the line that a common end names, so both ends are voted again before the
    // rounds below use them.
    FindCommonEnds(cand, false);
    FindCommonEnds(cand, true);
    // Each round follows the lines further and looks for their ends again;
    // the left end settles when a round leaves it where it was, the right one
    // when a search says its lines end there.
    int before = cand.bestLeft.x;
    if (reachedLeft == 0)
        for (int round = 0; round < 5; ++round) {
            TraceStaveLines(cand, false);
            const int reached = ReachStaveEnds(cand, false, false);
            FindCommonEnds(cand, false);
            const bool settled = reached != 0 || cand.bestLeft.x == before;
            before = cand.bestLeft.x;
            if (settled)
                break;
        }
    // These rounds run with correction, so ImproveEnds first moves the end to where the ink in the
    // columns stops.
    for (int round = 0; round < 5; ++round) {
        const int reached = ReachStaveEnds(cand, true, false);
        FindCommonEnds(cand, false);
        const bool settled = reached != 0 || cand.bestLeft.x == before;
        before = cand.bestLeft.x;
        if (settled)
            break;
    }
    if (reachedRight == 0)
        for (int round = 0; round < 5; ++round) {
            TraceStaveLines(cand, true);
            const int reached = ReachStaveEnds(cand, false, true);
            FindCommonEnds(cand, true);
            if (reached != 0)
                break;
        }
    for (int round = 0; round < 5; ++round) {
        const int reached = ReachStaveEnds(cand, true, true);
        FindCommonEnds(cand, true);
        if (reached != 0)
            break;
    }
}

// Finds the next point outward from a line's end by following runs up to reachRows rows above and
// below it, 7 rows at 300 dpi. Returns false and leaves outX and outY untouched when neither way
// gets more than a unit farther in a direction that fits the line's last segment.
bool CLongRunStaveFinder::TraceLineStep(const CandidateLine& line, bool right, int& outX, int& outY) const
{
    const int dir = right ? 1 : -1;
    const int endIndex = right ? line.past - 1 : line.first;
    const int innerIndex = right ? std::max<int>(line.first, endIndex - 1) : std::min<int>(line.past - 1, endIndex + 1);
    const int xe = line.X(endIndex), ye = line.Y(endIndex);
    const int segment = LongRunSlope(line.X(innerIndex), line.Y(innerIndex), xe, ye);
    const int reachRows = std::max(dpi_ / 32 - dpi_ / 128, 1);
    struct Way {
        int x, y, slope;
        bool ok;
    } ways[2];
    for (int w = 0; w < 2; ++w) {
        const int step = w == 0 ? -1 : 1;
        int x = xe, y = ye;
        for (int k = 0; k <= reachRows; ++k) {
            const int row = ye + step * k;
            if (row < 0 || row >= height_)
                break;
            int s = 0, e = 0;
            if (RunLengthAt(row, x, s, e) == 0)
                continue;
            const int outer = right ? e - 1 : s;
            if ((outer - x) * dir > 0) {
                x = outer;
                y = row;
            }
        }
        const int reach = (x - xe) * dir;
        // 4095 marks a way that gained no more than a unit. The slope may differ from the last
        // segment by less than 15, or less than 63 when the gain is over two sixths of an inch.
        const int slope = reach <= unit_ ? 4095 : LongRunSlope(xe, ye, x, y);
        const int allowed = reach > 2 * sixth_ ? 63 : 15;
        ways[w] = {x, y, slope, slope != 4095 && std::abs(slope - segment) < allowed};
    }
    const int reachUp = (ways[0].x - xe) * dir, reachDown = (ways[1].x - xe) * dir;
    int pick = -1;
    // With both ways acceptable the farther one wins, and the lower one on a tie. A single
    // acceptable way counts only if it also gets farther than the rejected one; otherwise tracing
    // stops here.
    if (ways[0].ok && ways[1].ok)
        pick = reachUp > reachDown ? 0 : 1;
    else if (ways[0].ok && reachUp > reachDown)
        pick = 0;
    else if (ways[1].ok && reachDown > reachUp)
        pick = 1;
    if (pick < 0)
        return false;
    outX = ways[pick].x;
    outY = ways[pick].y;
    return true;
}

// Extends one end of each line by up to nine steps and returns the number of steps taken. A step
// adds a point while the record has room; otherwise it moves the end point itself.
int CLongRunStaveFinder::TraceStaveLines(StaveCandidate& cand, bool right) const
{
    int moved = 0;
    const int edge = dpi_ / 64 + dpi_ / 128;
    for (int l = cand.firstLine; l < cand.pastLine; ++l) {
        CandidateLine& line = cand.lines[l];
        for (int step = 0; step < 9; ++step) {
            if (!right && line.X(line.first) <= edge)
                break;
            int x = 0, y = 0;
            if (!TraceLineStep(line, right, x, y))
                break;
            ++moved;
            if (right) {
                const int last = line.past - 1;
                if (x - line.X(last) >= unit_ && line.past < kCandidatePoints)
                    line.Set(line.past++, x, y);
                else
                    line.Set(last, x, y);
            } else {
                const int first = line.first;
                // On the left, a new point is kept only for a step longer than sixth_ that
                // continues the first segment's slope. Other steps move the first point, so small
                // wiggles do not use up the record.
                const int firstSegment =
                    LongRunSlope(line.X(first), line.Y(first), line.X(first + 1), line.Y(first + 1));
                const bool consistent = std::abs(LongRunSlope(x, y, line.X(first), line.Y(first)) - firstSegment) < 15;
                if (line.X(first) - x > sixth_ && first > 0 && consistent)
                    line.Set(--line.first, x, y);
                else
                    line.Set(first, x, y);
            }
        }
    }
    return moved;
}

// Searches g rows from start for a line in a row profile, beginning just under the highest value
// and lowering the threshold by half a spacing until a row passes. The result's row is the passing
// row nearest the middle, counted within the profile. A length of 0 means none was found or the
// starting threshold was out of range.
ProfileRun CLongRunStaveFinder::FindProfileRun(const int16_t* profile, int count, int start, int g, int highest,
                                               int level) const
{
    ProfileRun run;
    if (g <= 0)
        return run;
    auto at = [&](int row) { return row >= 0 && row < count ? int(profile[row]) : 0; };
    int d = highest - (unit_ < 3 ? 4 : 2 * unit_);
    // Rows are tried from the middle outward, alternating below and above. With g = 21, h is 11
    // and the order is start + 11, then 12 and 10, then 13 and 9, so the line nearest the expected
    // place is met first.
    const int h = (g + 1) / 2;
    while (d <= 8 * g && d > level + g / 2) {
        for (int k = h; k < g; ++k) {
            for (const int row : {start + k, start + 2 * h - k}) {
                if (at(row) <= d)
                    continue;
                // The run goes on away from the rows' middle, never past them.
                const int dir = row >= start + h ? 1 : -1;
                run.row = row;
                run.length = 1;
                run.highest = at(row);
                for (int y = row + dir; y >= start && y < start + g && at(y) > d; y += dir) {
                    ++run.length;
                    run.highest = std::max(run.highest, at(y));
                }
                return run;
            }
        }
        if (d <= g / 2)
            break;
        d -= g / 2;
    }
    return ProfileRun{};
}

// Moves the common end to the column where the staff's ink stops, judged by a column profile over
// the stave's rows. It starts one spacing inside the voted end and walks outward while a column
// holds at least t black pixels. On success it sets flag, stores the new end in best and its line,
// and moves the window there for the row profile that follows.
int CLongRunStaveFinder::ImproveEnds(StaveCandidate& cand, ShortRect& window, bool right, int& flag)
{
    const int g = cand.spacing;
    CommonEnd& best = right ? cand.bestRight : cand.bestLeft;
    const CommonEnd& runner = right ? cand.runnerRight : cand.runnerLeft;
    const CandidateLine& ref = cand.lines[best.line];
    const int ye = right ? ref.Y(ref.past - 1) : ref.Y(ref.first);
    const int above = best.line - cand.firstLine, below = cand.pastLine - 1 - best.line;
    window.top = int16_t(std::max(0, ye - above * g - g / 4));
    window.bottom = int16_t(std::min(height_, ye + below * g + g / 4));
    const int capacity = int(kFinderWorkBytes / sizeof(int16_t));
    window.right = int16_t(std::min<int>(window.right, window.left + capacity));
    auto* profile = static_cast<int16_t*>(GlobalLock(workHandle_));
    int16_t lo = 0, hi = 0, mean = 0;
    image_.ColumnProfile(window, lo, hi, mean, profile);
    window.top = int16_t(std::max(0, window.top - g / 2));
    window.bottom = int16_t(std::min(height_, window.bottom + g / 2));
    flag = 0;
    // Lines through every column of the window: they do not end in it.
    if (lo >= unit_)
        return window.right;
    const int t = std::max(unit_, 2);
    const int dir = right ? 1 : -1;
    int v = right ? best.x - g : best.x + g - 1;
    v = std::clamp<int>(v, window.left, window.right - 1);
    while (v >= window.left && v < window.right && profile[v - window.left] >= t)
        v += dir;
    // Where the runner-up end lies farther out than where the lines stop, the
    // best end was a line running on; the runner-up's line is the reference.
    const bool stopsInside = right ? v < best.x : v > best.x;
    if (stopsInside && runner.count != 0)
        best.line = runner.line;
    best.x = int16_t(v);
    CandidateLine& line = cand.lines[best.line];
    if (right) {
        line.Set(line.past - 1, v, line.Y(line.past - 1));
        // The new window reaches two spacings past the end and is at least eight spacings wide
        // where the page allows, so the lines fill most of it.
        const int x1 = std::min(width_, v + 2 * g);
        window.left = int16_t(std::max(0, std::min(window.left + 2 * g, x1 - 8 * g)));
        window.right = int16_t(x1);
    } else {
        line.Set(line.first, v, line.Y(line.first));
        const int x0 = std::max(0, v - 2 * g);
        window.right = int16_t(std::min(width_, std::max(window.right - 2 * g, x0 + 8 * g)));
        window.left = int16_t(x0);
    }
    flag = 1;
    return v;
}

// Checks one end of the stave against the ink. A row profile of a window about the end shows how
// far each line reaches into it, and the lines are then set to a common end and to the rows found.
// A positive result tells SettleStaveEnds to stop; 0 means another round may help.
int CLongRunStaveFinder::ReachStaveEnds(StaveCandidate& cand, bool correction, bool right)
{
    const int g = cand.spacing;
    if (g <= 0 || cand.pastLine <= cand.firstLine)
        return 0;
    const CommonEnd& best = right ? cand.bestRight : cand.bestLeft;
    if (best.count == 0)
        return 0;
    auto endOf = [&](int l, int& x, int& y) {
        const CandidateLine& line = cand.lines[l];
        const int i = right ? line.past - 1 : line.first;
        x = line.X(i);
        y = line.Y(i);
    };
    int xe = 0, ye = 0;
    endOf(best.line, xe, ye);
    const int above = best.line - cand.firstLine, below = cand.pastLine - 1 - best.line;
    ShortRect window;
    window.top = int16_t(std::max(0, ye - (above + 2) * g));
    window.bottom = int16_t(std::min(height_, ye + (below + 2) * g));
    auto* profile = workHandle_ != nullptr ? static_cast<int16_t*>(GlobalLock(workHandle_)) : nullptr;
    // This check also covers ImproveEnds, which locks the same block again and uses it without a
    // test of its own.
    if (profile == nullptr) {
        ShowRecognitionMessage(kLongRunsCandidatesMemoryText, kReachEndsLockCaption, MB_ICONERROR);
        return 0;
    }
    int improvedX = 0, flag = 0;
    if (!correction) {
        // Inside the stave by two spacings: the lines run through the window
        // on the inner side and the end lies in it.
        if (right) {
            // The window is eight spacings wide, six inside the end and two outside. With g = 21
            // and the right end at 2000, it covers columns 1874 to 2041.
            window.left = int16_t(std::max(0, xe - 6 * g));
            window.right = int16_t(std::min(width_, xe + 4 * g) - 2 * g);
        } else {
            window.left = int16_t(std::max(0, xe - 4 * g) + 2 * g);
            window.right = int16_t(std::min(width_, xe + 6 * g));
        }
    } else {
        window.left = int16_t(std::max(0, xe - 4 * g));
        window.right = int16_t(std::min(width_, xe + 4 * g));
        // ImproveEnds changes the window and may name another reference line, so the end is read
        // again afterwards. It also writes to the shared scratch block, so the row profile has to
        // be taken after it.
        improvedX = ImproveEnds(cand, window, right, flag);
        window.top = int16_t(std::max(0, window.top - g / 2));
        window.bottom = int16_t(std::min(height_, window.bottom + g / 2));
        endOf(best.line, xe, ye);
    }
    const int capacity = int(kFinderWorkBytes / sizeof(int16_t));
    window.bottom = int16_t(std::min<int>(window.bottom, window.top + capacity));
    if (window.right <= window.left || window.bottom <= window.top)
        return 0;
    int16_t lo = 0, hi = 0, mean = 0;
    image_.RowProfile(window, lo, hi, mean, profile);
    const int count = window.bottom - window.top;
    const int level = mean - lo / 4;
    const int y0 = window.top, y1 = window.bottom;

    // The lines about the reference line, each one spacing from the last
    // found; rows are page rows.
    struct Found {
        bool searched = false;
        ProfileRun run;
    } found[kCandidateLines];
    auto search = [&](int l, int from) {
        found[l].searched = true;
        found[l].run = FindProfileRun(profile, count, from - y0, g, hi, level);
        if (found[l].run.length > 0)
            found[l].run.row += y0;
        return found[l].run.length > 0;
    };
    const int refLine = best.line;
    // Upward, each line is sought one spacing above the row just found, and the first miss ends
    // the search. Downward, a missed line is bridged by assuming one spacing, so the lines beyond
    // it are still tried.
    if (search(refLine, ye - g / 2)) {
        int r = found[refLine].run.row;
        for (int l = refLine - 1; l >= cand.firstLine && r - g >= y0; --l) {
            if (!search(l, std::max(y0, r - g - g / 2)))
                break;
            r = found[l].run.row;
        }
    }
    {
        int e = ye + g;
        for (int l = refLine + 1; l < cand.pastLine && e + g < y1; ++l) {
            search(l, std::min(e + g / 2, y1) - g);
            e = (found[l].run.length > 0 ? found[l].run.row : e) + g;
        }
    }
    int foundLines = 0, shortest = 32767;
    long lengths = 0;
    for (int l = cand.firstLine; l < cand.pastLine; ++l)
        if (found[l].run.length > 0) {
            ++foundLines;
            // A row's profile value is its count of black columns in the window, so it serves as
            // the line's length there.
            shortest = std::min(shortest, found[l].run.highest);
            lengths += found[l].run.highest;
        }
    if (correction) {
        int16_t clo = 0, chi = 0, cmean = 0;
        ShortRect columns = window;
        columns.right = int16_t(std::min<int>(columns.right, columns.left + capacity));
        // This overwrites the row profile, which is no longer needed. When each column holds ink,
        // the lines are taken to fill the whole window.
        image_.ColumnProfile(columns, clo, chi, cmean, profile);
        if (clo > unit_ + unit_ / 2)
            shortest = window.right - window.left;
    }
    // Where the lines end by their lengths, against where they were traced.
    const int estimate = right ? window.left + shortest - 1 : window.right - shortest;
    int end = correction ? improvedX : xe;
    int result = correction ? flag : 0;
    if (std::abs(end - estimate) > unit_) {
        end = right ? std::max(end, estimate) : std::min(end, estimate);
        result = -1;
    }
    const int n = cand.pastLine - cand.firstLine;
    if (!right && correction && foundLines < 5) {
        // Too few lines to trust: a long first segment is cut back toward the
        // stave instead, and the next round looks again.
        const CandidateLine& ref = cand.lines[refLine];
        const int segment = ref.X(ref.first + 1) - ref.X(ref.first);
        if (segment > 16 * g) {
            for (int l = cand.firstLine; l < cand.pastLine; ++l) {
                if (!found[l].searched)
                    continue;
                CandidateLine& line = cand.lines[l];
                const int x1 = line.X(line.first), y1p = line.Y(line.first);
                const int x2 = line.X(line.first + 1), y2 = line.Y(line.first + 1);
                // A line whose own first segment is shorter than the cut
                // would have its first point past its second: it loses the
                // point instead.
                if (segment > 17 * g && x1 + 16 * g < x2) {
                    // Row change along the first segment over 16 spacings. With g = 20 and points
                    // (100, 500) and (740, 510), t is 5 and the first point moves to (420, 505).
                    const int t = int(float(16 * g) / float(x1 - x2) * float(y1p - y2));
                    line.Set(line.first, x1 + 16 * g, y1p + t);
                } else if (line.Points() > 2) {
                    ++line.first;
                }
            }
        }
        return 0;
    }
    // Lines that were not found count as length 0 here, so several misses also make the mean too
    // short.
    const int m = int(lengths / n);
    const bool tooShort = m < (std::min(8 * g, window.right - window.left) + 1) / 2;
    // Lines that run off the page end there, not where the window says.
    const bool atEdge = !correction && (right ? window.right + unit_ >= width_ : window.left <= unit_);
    // On the right each line must have been found; on the left two may be missing.
    const bool tooFew = foundLines < (right ? n : n - 2);
    if (tooShort || atEdge || tooFew) {
        ++result;
    } else {
        for (int l = cand.firstLine; l < cand.pastLine; ++l) {
            if (found[l].run.length == 0)
                continue;
            CandidateLine& line = cand.lines[l];
            const int row = found[l].run.row;
            const int endIndex = right ? line.past - 1 : line.first;
            // A line whose traced end strayed from the row it is found at
            // loses what tracing added on this side.
            if (std::abs(row - line.Y(endIndex)) > (g - 1) / 2) {
                if (right)
                    line.past = kFirstNewPoint + 4;
                else
                    line.first = kFirstNewPoint;
            }
            line.Set(right ? line.past - 1 : line.first, end, row);
        }
    }
    return result > 0 ? result : 0;
}


// Turns a settled candidate into a table entry: picks the ends, spreads breakpoints, moves each
// line to the middle of its ink, and refuses results that cannot be a staff. On false the entry
// may be partly filled, and BuildStaves clears it.
bool CLongRunStaveFinder::StoreStave(const StaveCandidate& cand, StaffEntry& entry) const
{
    entry = StaffEntry{};
    // Three or four lines are a staff's broken remains (or a ledger-line
    // stack), not a staff this finder can stand for.
    const int lines = cand.pastLine - cand.firstLine;
    if (lines != 5)
        return false;
    entry.lineSpacing = cand.spacing;
    // The farther end gives way to the runner when at least as many lines stop there, so one line
    // that ran on into other ink does not stretch the staff.
    entry.left = cand.runnerLeft.count >= cand.bestLeft.count && cand.runnerLeft.count > 0 ? cand.runnerLeft.x
                                                                                            : cand.bestLeft.x;
    entry.right = cand.runnerRight.count >= cand.bestRight.count && cand.runnerRight.count > 0 ? cand.runnerRight.x
                                                                                                : cand.bestRight.x;
    if (entry.right - entry.left < width_ / 8)
        return false;
    int points = 0;
    for (int l = cand.firstLine; l < cand.pastLine; ++l)
        points = std::max(points, cand.lines[l].Points());
    // The longest point list decides on 3, 5, 7 or 9 breakpoints, placed closer together toward
    // the ends. For columns 100 to 1700 and n = 3, g is 200 and they fall at 100, 300, 500, 900,
    // 1300, 1500 and 1700.
    int n = std::min(points / 2, 4);
    if (n < 2)
        n = 1;
    const int count = 2 * n + 1;
    entry.breakpointCount = count;
    const int g = (entry.right - entry.left) >> n;
    int xs[kMaxBreakpoints] = {};
    xs[0] = entry.left;
    xs[count - 1] = entry.right;
    for (int k = 1; k < n; ++k) {
        xs[k] = entry.left + (1 << (k - 1)) * g;
        xs[count - 1 - k] = entry.right - (1 << (k - 1)) * g;
    }
    xs[n] = n > 1 ? (xs[n - 1] + xs[n + 1]) / 2 : (entry.left + entry.right) / 2;
    for (int k = 0; k < count; ++k) {
        StaveBreakpoint& bp = entry.breakpoints[k];
        bp.x = xs[k];
        bp.lineCount = lines;
        for (int j = 0; j < lines; ++j) {
            const CandidateLine& line = cand.lines[cand.firstLine + j];
            bp.lineY[j] = k == 0 ? line.Y(line.first) : k == count - 1 ? line.Y(line.past - 1) : LineYAt(line, bp.x);
        }
    }
    // The rows of the lines lie at the middle of their ink: the runs gave
    // the darkest row of a band, which on a line of three rows is its top.
    long thickness = 0;
    int measured = 0;
    for (int k = 0; k < count; ++k) {
        StaveBreakpoint& bp = entry.breakpoints[k];
        // The outer breakpoints are measured one unit inside the staff, where the ink is less
        // likely to have ended already.
        const int x = std::clamp<int>(bp.x + (k == 0 ? unit_ : k == count - 1 ? -unit_ : 0), 0, width_ - 1);
        for (int j = 0; j < lines; ++j) {
            for (int dy = 0; dy <= unit_; ++dy) {
                bool found = false;
                for (const int y : {bp.lineY[j] + dy, bp.lineY[j] - dy}) {
                    int16_t top = int16_t(y), end = 0;
                    if (y < 0 || y >= height_ || image_.FindRunInColumn(x, top, end) != 0)
                        continue;
                    // Ink of three rows from 500 to 502 puts the line at 501. A run of more than 2
                    // * unit_ rows is something crossing the line, so it ends the search without
                    // moving the line or counting toward the thickness.
                    if (end - top < 2 * unit_ + 1) {
                        bp.lineY[j] = (top + end - 1) / 2;
                        thickness += end - top;
                        ++measured;
                    }
                    found = true;
                    break;
                }
                if (found)
                    break;
            }
        }
    }
    entry.lineThickness = measured != 0 ? int32_t((thickness + measured / 2) / measured) : unit_;
    // Tested after the lines have moved, because two of them may have settled on the same ink. A
    // spacing of 21 and a unit of 4 require at least 8 rows between neighbours.
    const int minGap = std::min((cand.spacing + 1) / 2, 2 * unit_);
    for (int k = 0; k < count; ++k)
        for (int j = 0; j + 1 < lines; ++j)
            if (entry.breakpoints[k].lineY[j + 1] - entry.breakpoints[k].lineY[j] < minGap)
                return false;
    // A black area is no staff: windows around the inner breakpoints that are
    // nine tenths black.
    int filled = 0, inner = 0;
    int previous = xs[0];
    for (int k = 1; k + 1 < count; ++k) {
        ++inner;
        const StaveBreakpoint& bp = entry.breakpoints[k];
        const int top = bp.lineY[0], bottom = bp.lineY[lines - 1];
        const int h = bottom - top;
        if (h > 1999)
            return false;
        // Each window starts no earlier than the previous one ended, so no column is judged twice.
        const int from = std::max(bp.x - h, previous), to = std::min(bp.x + h, xs[k + 1]);
        previous = to;
        long black = 0;
        for (int y = top; y <= bottom; ++y)
            black += BlackIn(y, from, to);
        const long area = long(to - from) * (h + 1);
        if (area > 0 && black * 10 > area * 9)
            ++filled;
    }
    // With three breakpoints a single black window refuses the staff; with nine, five of the seven
    // inner ones are needed.
    if (filled >= 1 && filled >= inner - 2)
        return false;
    // The staff's spacing as the other finder gives it: the mean distance of
    // neighbouring lines over the breakpoints (the candidate's running
    // estimate can lie a pixel off).
    long gaps = 0;
    for (int k = 0; k < count; ++k)
        gaps += entry.breakpoints[k].lineY[lines - 1] - entry.breakpoints[k].lineY[0];
    entry.lineSpacing = int32_t(gaps / (long(count) * (lines - 1)));
    for (int k = 0; k < count; ++k)
        entry.breakpoints[k].pageSpacing = header_->staffSpace;
    return true;
}

// Clears the table, walks the run list from top to bottom and stores each stave that passes. Fewer
// than three runs leave an empty table. Candidate slot i + 1 belongs to table entry i, while slot
// 0 carries the next free slot number in its line fields.
int CLongRunStaveFinder::BuildStaves(StaffTable& table)
{
    std::fill(candidates_, candidates_ + kCandidateSlots, StaveCandidate{});
    table.staffCount = 0;
    table.previousStaff = table.currentStaff = table.nextStaff = table.skew = 0;
    table.currentEntry = &table.entries[0];
    const int n = RunCount();
    if (n < 3)
        return 0;
    int endedAt = -1;
    StaveCandidate cand;
    for (int c = 0; c < n - 2;) {
        // Runs closer than three quarters of a sixth of an inch below the last stave's final run,
        // 38 rows at 300 dpi, do not start a new one.
        if (endedAt >= 0 && runs_[c].middleY - runs_[endedAt].middleY < sixth_ - sixth_ / 4) {
            ++c;
            continue;
        }
        const int used = CollectStaveLines(c, cand);
        if (used == 0) {
            ++c;
            continue;
        }
        SettleStaveEnds(cand);
        // Checked before the slot and entry are touched, since both are indexed by staffCount.
        // staffLimit_ records that the search stopped here.
        if (table.staffCount >= kMaxStaves) {
            staffLimit_ = true;
            break;
        }
        StaveCandidate& slot = candidates_[table.staffCount + 1];
        slot = cand;
        BalanceStaveLines(slot);
        DropBareGuides(slot);
        if (StoreStave(slot, table.entries[table.staffCount])) {
            ++table.staffCount;
            ++table.currentStaff;
            candidates_[0].firstLine = candidates_[0].pastLine = int16_t(table.staffCount + 1);
            endedAt = std::min(c + used - 1, n - 1);
            // A stored stave uses up its runs. After a refusal the search moves on by a single
            // run, so a stave that begins one run lower can still be found.
            c += used;
        } else {
            table.entries[table.staffCount] = StaffEntry{};
            ++c;
        }
    }
    RefineStaveEnds(table);
    // A breakpoint not left of the next one goes; the staff then ends at its
    // last breakpoint.
    for (int s = 0; s < table.staffCount; ++s) {
        // The test reads the next breakpoint before it can be overwritten, because kept is never
        // ahead of k. Columns 100, 300, 300 and 500 become 100, 300 and 500, with the second of
        // the four dropped.
        StaffEntry& entry = table.entries[s];
        int kept = 0;
        for (int k = 0; k < entry.breakpointCount; ++k)
            if (k + 1 == entry.breakpointCount || entry.breakpoints[k].x < entry.breakpoints[k + 1].x)
                entry.breakpoints[kept++] = entry.breakpoints[k];
        entry.breakpointCount = kept;
        if (kept > 0)
            entry.right = entry.breakpoints[kept - 1].x;
    }
    table.currentStaff = 0;
    header_->entries = 0;
    return table.staffCount;
}

} // namespace qv
