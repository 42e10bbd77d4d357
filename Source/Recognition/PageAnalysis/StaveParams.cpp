/*
 * Derives a staff's working measures from its staff table entry and refines them as heads and
 * beams are measured. SetUpStaveParams comes first: it keeps bare pointers to the staff and page,
 * so both must outlive the parameters' use, and it seeds each running mean with one sample. The
 * Add functions then move those means, and MinBeamRun reads the current beam mean, so its answer
 * can change between samples. Setup leaves the work buffer pointer alone, while a reset clears it.
 */
#include "Recognition/PageAnalysis/StaveParams.h"

#include "Recognition/PageAnalysis/LocExceptions.h"

#include <algorithm>

namespace qv {

void SetUpStaveParams(StaveParams& p, const StaffEntry* staff, const PageBitmapInfo* page, int32_t flaggedWidth0,
                      int32_t plainWidth0, int32_t lineInkMedian)
{
    p.staff = staff;
    p.page = page;
    p.valid = 1;

    const int s = std::min(staff->breakpointCount, kMaxBreakpoints);
    const int lineSpacing = staff->lineSpacing;
    if (s > 0) {
        // The middle breakpoint stands for the whole staff. With three lines or fewer the height
        // gains a page spacing on both sides, so a single line still gets a height of two spacings
        // instead of zero.
        const StaveBreakpoint& middle = staff->breakpoints[s / 2];
        const int lines = std::clamp(middle.lineCount, 1, kMaxStaveLines);
        int top = middle.lineY[0], bottom = middle.lineY[lines - 1];
        if (middle.lineCount <= 3) {
            top -= middle.pageSpacing;
            bottom += middle.pageSpacing;
        }
        p.staffHeight = bottom - top;
    } else {
        p.staffHeight = 4 * flaggedWidth0;
    }

    const int n = staff->breakpoints[0].lineCount;
    const int e = staff->lineThickness;
    int h1, g;
    if (n > 2) {
        h1 = (p.staffHeight + n) / (2 * n);
        g = (p.staffHeight + n - 1) / (2 * n - 2);
    } else {
        h1 = (2 * lineSpacing) / 5;
        g = (lineSpacing + 1) / 2;
    }
    const int f = (3 * std::max(e, h1) + 2) / 5;
    p.beamThickness = WeightedThickness{(g + f + 2) / 2, 1, (g + f + 2) / 2};

    p.flaggedHeadWidth = RunningWidth{flaggedWidth0, 1, flaggedWidth0};
    p.plainHeadWidth = RunningWidth{plainWidth0, 1, plainWidth0};
    p.lineInkMedian = lineInkMedian;
    p.topLineSlope = 0;

    if (s < 2)
        throw CLocExc_BadStaveParamsCut();
    if (staff->left < staff->right)
        p.topLineSlope = double(staff->breakpoints[s - 1].lineY[0] - staff->breakpoints[0].lineY[0]) /
                         double(staff->right - staff->left);
}

void ResetStaveParams(StaveParams& p)
{
    p.valid = 0;
    p.staff = nullptr;
    p.page = nullptr;
    p.workBuffers = nullptr;
    p.flaggedHeadWidth = RunningWidth{};
    p.plainHeadWidth = RunningWidth{};
    p.beamThickness = WeightedThickness{};
}

int16_t* GetStaveParamBuffer(const StaveParams& p, int index)
{
    if (p.workBuffers == nullptr)
        throw CLocExc_BadStaveParamsTrBuf();
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    if (unsigned(index) > 10u)
        throw CLocExc_BadStaveParamsTrBufNum(index);
    return p.workBuffers[index];
}

namespace {

// With a mean of 20, widths 14 to 30 are taken. Adding 25 to a seed of 20 gives (1 + 45) / 2 = 23.
// After a reset the count is 0, so the first width is taken unchecked.
void AddWidth(RunningWidth& w, int32_t width)
{
    // A width far off the staff's heads read so far is no head's: the pieces
    // of a clef or a sign taken for a chord's heads. Learnt, the narrow
    // width would make every real head after it too wide to be taken, and
    // the mean would never come back.
    if (w.count > 0 && (3 * width < 2 * w.mean || 2 * width > 3 * w.mean))
        return;
    w.sum += width;
    w.count += 1;
    w.mean = (w.count / 2 + w.sum) / w.count;
}

} // namespace

void AddFlaggedHeadWidth(StaveParams& p, int32_t width)
{
    AddWidth(p.flaggedHeadWidth, width);
}

void AddPlainHeadWidth(StaveParams& p, int32_t width)
{
    AddWidth(p.plainHeadWidth, width);
}

void AddBeamSample(StaveParams& p, int32_t thickness, int32_t beamCount)
{
    // A single beam weighs 3, a stack of three only 1. From a seed of 8, one single-beam sample of
    // 10 gives (2 + 38) / 4 = 10.
    const int w = 4 - beamCount;
    if (w <= 0)
        return;
    WeightedThickness& b = p.beamThickness;
    b.weight += w;
    b.sum += w * thickness;
    b.mean = (b.weight / 2 + b.sum) / b.weight;
}

void SetBeamThickness(StaveParams& p, int32_t thickness)
{
    // Weight 1 discards the earlier samples and lets the next single-beam sample outweigh this
    // value three to one.
    p.beamThickness = WeightedThickness{thickness, 1, thickness};
}

int32_t LineThicknessRatio(const StaveParams& p)
{
    const int denominator = p.staff->breakpoints[0].lineCount * p.staff->lineSpacing;
    // A zero denominator yields 0, which HasThinLines then reports as thin.
    return denominator != 0 ? 1000 * p.staff->lineThickness / denominator : 0;
}

bool HasThickLines(const StaveParams& p)
{
    return LineThicknessRatio(p) > 230;
}

bool HasThinLines(const StaveParams& p)
{
    return LineThicknessRatio(p) < 110;
}

int32_t MinBeamRun(const StaveParams& p)
{
    const int c = (p.staff->lineSpacing + 2) / 4;
    const int n = p.staff->breakpoints[0].lineCount;
    int q = n < 3 ? c : (p.staffHeight + 2 * n - 2) / (4 * n - 4);
    q = std::max(q, (3 * p.staff->lineThickness + 5) / 10);
    return std::max(q, (p.beamThickness.mean + 1) / 2);
}

void ClampRectInsidePage(const StaveParams& p, IntRect& r)
{
    // A rectangle wholly off the page collapses onto its border rather than becoming empty. The
    // page must be at least one pixel each way, since std::clamp needs ordered bounds.
    const int maxX = p.page->width - 1, maxY = p.page->height - 1;
    r.left = std::clamp(r.left, 0, maxX);
    r.right = std::clamp(r.right, 0, maxX);
    r.top = std::clamp(r.top, 0, maxY);
    r.bottom = std::clamp(r.bottom, 0, maxY);
}

StavePoint StaveStartPoint(const StaveParams& p)
{
    if (p.staff == nullptr || p.staff->breakpointCount < 2)
        throw CLocExc_BadStaveParamsCut();
    return StavePoint{p.staff->left, p.staff->breakpoints[0].lineY[0]};
}

double FuzzyScore(FuzzyRule* rules, int n)
{
    double weighted = 0, weights = 0;
    for (int i = 0; i < n - 1; ++i) {
        FuzzyRule& r = rules[i];
        const double v = r.value;
        double m;
        // With lower 0, plateau 10 to 20 and upper 40, the values 5 and 30 both score 0.5. The
        // plateau is tested before the slopes, so a value on a vertical edge scores 1, and the
        // 1e-5 checks keep the slopes from dividing by almost nothing.
        if (v < r.lower || v > r.upper)
            m = 0;
        else if (r.plateauLow <= v && v <= r.plateauHigh)
            m = 1;
        else if (v < r.plateauLow)
            m = r.plateauLow - r.lower < 1e-5 ? 0.5 : (v - r.lower) / (r.plateauLow - r.lower);
        else
            m = r.upper - r.plateauHigh < 1e-5 ? 0.5 : (r.upper - v) / (r.upper - r.plateauHigh);
        r.membership = m;
        weighted += r.weight * m;
        weights += r.weight;
    }
    const double score = weights <= 1e-5 ? 0 : weighted / weights;
    // The last slot is always written, so n must be at least 1.
    rules[n - 1].value = score;
    rules[n - 1].membership = score;
    return score;
}

} // namespace qv
