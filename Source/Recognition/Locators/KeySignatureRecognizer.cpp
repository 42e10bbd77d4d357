/*
 * Finds runs of sharps, flats and naturals on each staff and records them as key candidates.
 * RunAllStaves() hands each staff to ScanStaff() with one running record index, so the candidates
 * of all staves follow each other in the group. Sharps and naturals are sought as pairs of upright
 * strokes matched against templates of dark and light bands, flats among the strokes the stave
 * already lists, and the symbol classifier must confirm a sign's box before it counts. A run needs
 * its first two signs at their prescribed places, then grows until a place fails. Positions count
 * half spaces downwards from the top line.
 */
#include "Recognition/Locators/KeySignatureRecognizer.h"

#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// The codes Classify() must return for VerifySharp() and VerifyFlat() to accept a box.
constexpr int kSharpCode = 120;
constexpr int kFlatCode = 121;

// Kind 4 (no clef) has no places: its pairs never pass.
constexpr std::array<std::array<int, 7>, 6> kSharpRows{{
    {0, 3, -1, 2, 5, 1, 4},
    {2, 5, 1, 4, 7, 3, 6},
    {6, 2, 5, 1, 4, 0, 3},
    {1, 4, 0, 3, 6, 2, 5},
    {-1, -1, -1, -1, -1, -1, -1},
    {5, 1, 4, 0, 3, -1, -1},
}};
// Indexed by clef kind like kSharpRows, in key order. Position 0 is the top line and 8 the bottom
// one, so lines are even, spaces odd and -1 lies just above the staff: the treble row starts with
// 4, the middle line, then 1, the highest space.
constexpr std::array<std::array<int, 7>, 6> kFlatRows{{
    {4, 1, 5, 2, 6, 3, 7},
    {6, 3, 7, 4, 8, 5, 9},
    {3, 0, 4, 1, 5, 2, 6},
    {5, 2, 6, 3, 7, 4, 8},
    {-1, -1, -1, -1, -1, -1, -1},
    {2, 6, 3, 7, 4, 8, 5},
}};

// The all-zero rectangle stands for "not found" throughout: the stroke searches and the Verify
// methods return it and their callers test for it.
bool Empty(const SizeRect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }

bool MeetsVertically(const SizeRect& a, const SizeRect& b) { return a.y < b.y + b.height && b.y < a.y + a.height; }

bool Meets(const SizeRect& a, const SizeRect& b)
{
    return MeetsVertically(a, b) && a.x < b.x + b.width && b.x < a.x + a.width;
}

// The union of the candidate's sign boxes, used to compare naturals found twice; a candidate
// without signs gives the all-zero rectangle.
SizeRect Bounds(const KeySignatureCandidate& c)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int k = 0; k < c.count && k < 7; ++k) {
        const SizeRect& b = c.boxes[k];
        if (k == 0) {
            left = b.x, top = b.y, right = b.x + b.width, bottom = b.y + b.height;
            continue;
        }
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.width);
        bottom = std::max(bottom, b.y + b.height);
    }
    return SizeRect{left, top, right - left, bottom - top};
}

} // namespace

// The kind is clamped to 0..5, so an out-of-range kind gets the nearest row instead of reading
// past the table.
const std::array<int, 7>& KeySharpPositions(int clefKind)
{
    return kSharpRows[std::size_t(std::clamp(clefKind, 0, 5))];
}

const std::array<int, 7>& KeyFlatPositions(int clefKind)
{
    return kFlatRows[std::size_t(std::clamp(clefKind, 0, 5))];
}

// A test beyond the fixed capacity is dropped silently, which makes the template laxer; a longer
// list of tests needs a larger array.
void BandTemplate::Add(int position, int threshold, bool dark)
{
    if (count >= int(tests.size()))
        return;
    tests[std::size_t(count++)] = Test{position, threshold, dark};
}

// Builds the band tests of an upright stroke centred on position c. A test at q looks at the rows
// from q-1 to q+1, so odd q are whole spaces. For c = 1 band 1 must be dark, band 5 at most 400
// per mille and bands 7 and 9 at most 350; band 3, partly the stroke's own, goes untested. For the
// line c = 4 bands 3 and 5 must be dark and -1 and 9 light.
BandTemplate CClefTemplate(int c)
{
    BandTemplate t;
    t.centre = c;
    if ((c & 1) != 0) {
        t.Add(c, 750, true);
        for (int q = -1; q <= 9; q += 2) {
            const int d = std::abs(q - c);
            if (d == 4)
                t.Add(q, 400, false);
            else if (d >= 6)
                t.Add(q, 350, false);
        }
    } else {
        t.Add(c - 1, 600, true);
        t.Add(c + 1, 600, true);
        for (int q = -1; q <= 9; q += 2)
            if (std::abs(q - c) >= 5)
                t.Add(q, 350, false);
    }
    return t;
}

// ---------------------------------------------------------------- the base

void KeyInkCounts::Build(const CPageLocator& locator)
{
    // One band per stave, under the locator's own index. A stave without a staff entry, or whose
    // window is empty, keeps an empty band, for which Count() answers -1.
    m_bands.assign(std::size_t(std::max(locator.StaveCount(), 0)), Band{});
    const CRunImage& runs = locator.Runs();
    std::vector<int16_t> row;
    for (int i = 0; i < locator.StaveCount(); ++i) {
        const CLocStave* pStave = locator.GetStave(i);
        const StaffEntry* pEntry = pStave != nullptr ? pStave->Params().staff : nullptr;
        if (pEntry == nullptr)
            continue;
        int top = runs.Height(), bottom = 0;
        // The first breakpoint is read even when the count is 0, and the line count is clamped to
        // at least 1, so lineY[n - 1] stays a valid entry. The loop takes the highest and lowest
        // line over the staff's whole length, as a skewed staff drifts up or down.
        for (int k = 0; k < std::max(1, int(pEntry->breakpointCount)) && k < kMaxBreakpoints; ++k) {
            const StaveBreakpoint& b = pEntry->breakpoints[k];
            const int n = std::clamp<int>(b.lineCount, 1, kMaxStaveLines);
            top = std::min(top, b.lineY[0]);
            bottom = std::max(bottom, b.lineY[n - 1]);
        }
        Band& band = m_bands[std::size_t(i)];
        // The window reaches one line spacing past the staff's ends and four above and below it,
        // clipped to the page. With a spacing of 20 and lines from row 200 to 280 it holds rows
        // 120 to 360.
        band.x0 = std::max(0, int(pEntry->left) - pEntry->lineSpacing);
        band.y0 = std::max(0, top - 4 * pEntry->lineSpacing);
        band.width = std::min(runs.Width(), int(pEntry->right) + pEntry->lineSpacing) - band.x0;
        band.height = std::min(runs.Height(), bottom + 4 * pEntry->lineSpacing + 1) - band.y0;
        if (band.width <= 0 || band.height <= 0) {
            band = Band{};
            continue;
        }
        // The sums carry an extra row and column of zeros at the top and left, so Count() needs no
        // special case at the window's edge. Entry (y + 1, x + 1) is the number of black pixels in
        // rows 0..y and columns 0..x of the window.
        const std::size_t stride = std::size_t(band.width) + 1;
        band.sums.assign(stride * (std::size_t(band.height) + 1), 0);
        row.assign(std::size_t(band.width), 0);
        for (int y = 0; y < band.height; ++y) {
            int16_t lo = 0, hi = 0, mean = 0;
            runs.ColumnProfile(ShortRect{int16_t(band.x0), int16_t(band.y0 + y), int16_t(band.x0 + band.width),
                                         int16_t(band.y0 + y + 1)},
                               lo, hi, mean, row.data());
            int32_t across = 0;
            for (int x = 0; x < band.width; ++x) {
                across += row[std::size_t(x)];
                band.sums[(std::size_t(y) + 1) * stride + std::size_t(x) + 1] =
                    band.sums[std::size_t(y) * stride + std::size_t(x) + 1] + across;
            }
        }
    }
}

// Counts the black pixels of a half-open page rectangle from four corner sums. A rectangle
// reaching even partly outside the stave's window gives -1, not a clipped count, so that the
// caller can count it from the runs. It expects left <= right and top <= bottom, as Black()
// ensures.
int KeyInkCounts::Count(int stave, int left, int top, int right, int bottom) const
{
    if (stave < 0 || stave >= int(m_bands.size()))
        return -1;
    const Band& band = m_bands[std::size_t(stave)];
    if (band.sums.empty() || left < band.x0 || top < band.y0 || right > band.x0 + band.width ||
        bottom > band.y0 + band.height)
        return -1;
    const std::size_t stride = std::size_t(band.width) + 1;
    auto at = [&](int x, int y) { return band.sums[std::size_t(y - band.y0) * stride + std::size_t(x - band.x0)]; };
    return at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
}

int KeySignatureRecognizer::RunAllStaves(KeyCandidateGroup& group)
{
    int next = 0;
    for (int i = 0; i < m_pLocator->StaveCount(); ++i) {
        CLocStave* pStave = m_pLocator->ObtainStave(i);
        if (pStave == nullptr || pStave->Params().staff == nullptr)
            continue;
        // Black() passes this index to the ink counts, whose bands are numbered the same way; it
        // must be set before the staff is scanned, or the counts of another staff's window are
        // asked.
        m_stave = i;
        next = ScanStaff(*pStave, group, next);
    }
    group.count = next;
    return next;
}

// Clears whatever an earlier failed search left in the slot, then lets the subclass fill in clef
// kind, accidental and starting count.
void KeySignatureRecognizer::StartRecord(CLocStave& stave, KeySignatureCandidate& r)
{
    r = KeySignatureCandidate{};
    r.stave = stave.StaffIndex();
    InitCandidate(r);
}

int KeySignatureRecognizer::ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next)
{
    if (next >= kMaxKeyCandidates)
        return next;
    // The record is filled in place and belongs to the group once next has moved past it. When no
    // further start is found the slot stays half filled but uncounted, and the next staff
    // overwrites it.
    KeySignatureCandidate* r = &group.records[std::size_t(next)];
    StartRecord(stave, *r);
    if (FindSignatureStart(stave, LeftEnd(stave) + 10, *r) == -1)
        return next;
    for (;;) {
        ExtendSignature(stave, *r);
        const SizeRect b = r->boxes[std::max(0, r->count - 1)];
        if (++next >= kMaxKeyCandidates)
            return next;
        r = &group.records[std::size_t(next)];
        StartRecord(stave, *r);
        // The search resumes four columns right of the last sign's box, so the signs just recorded
        // are not taken as the start of another run.
        if (FindSignatureStart(stave, b.x + b.width + 4, *r) == -1)
            return next;
    }
}

// Dereferences the staff entry unchecked, as Space(), LeftEnd() and RightEnd() do: the stave must
// have one, which RunAllStaves() makes sure of by skipping staves without.
StaveLinesAt KeySignatureRecognizer::LinesAt(const CLocStave& stave, int x) const
{
    return StaveLinesAt(*stave.Params().staff, x);
}

int KeySignatureRecognizer::Space(const CLocStave& stave) { return stave.Params().staff->lineSpacing; }
int KeySignatureRecognizer::LeftEnd(const CLocStave& stave) { return stave.Params().staff->left; }
int KeySignatureRecognizer::RightEnd(const CLocStave& stave) { return stave.Params().staff->right; }

// The black pixels in a half-open page rectangle, clipped to the page first; one that is empty
// after clipping counts 0. The prepared sums answer when they cover the rectangle, otherwise the
// runs are counted, so the sums change the cost and not the result.
int KeySignatureRecognizer::Black(int left, int top, int right, int bottom) const
{
    const CRunImage& runs = m_pLocator->Runs();
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, runs.Width()), bottom = std::min(bottom, runs.Height());
    if (right <= left || bottom <= top)
        return 0;
    if (m_pCounts != nullptr)
        if (const int n = m_pCounts->Count(m_stave, left, top, right, bottom); n >= 0)
            return n;
    int16_t lo = 0, hi = 0, mean = 0;
    int32_t sum = 0;
    runs.ColumnProfile(ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)}, lo, hi, mean, nullptr,
                       &sum);
    return sum;
}

// The share of black, in per mille, in the darker of columns x and x + 1 over rows top..bottom-1:
// 15 black rows of 20 give 750. Taking the darker of two keeps a stroke that leans over one column
// from being halved.
int KeySignatureRecognizer::BandRatio(int x, int top, int bottom) const
{
    if (bottom <= top)
        return 0;
    return std::max(Black(x, top, x + 1, bottom), Black(x + 1, top, x + 2, bottom)) * 1000 / (bottom - top);
}

// Without an engine, or for an empty box, the answer is 0, which is neither kSharpCode nor
// kFlatCode, so no sharp or flat is confirmed.
int KeySignatureRecognizer::Classify(const SizeRect& box) const
{
    glyphon::Glyphon* pEngine = m_pLocator->Engine();
    if (pEngine == nullptr || box.width <= 0 || box.height <= 0)
        return 0;
    return int(pEngine->ClassifyMusicalSymbol(glyphon::SymbolBox{box.x, box.y, box.width, box.height})->code);
}

// Returns the first column from x0 on where each test of the template passes at the column itself
// or one or two to its right, or -1. The slack allows for a stroke that leans. An empty template,
// or staff lines that give a band no height, fits nowhere. The result can lie up to two columns
// past the window, so callers that need the bound must check it again.
int KeySignatureRecognizer::FindTemplateColumn(const CLocStave& stave, int x0, int width, const BandTemplate& t) const
{
    const int end = x0 + width - 1;
    for (int x = x0; x <= end; ++x) {
        const StaveLinesAt lines = LinesAt(stave, x);
        std::array<int, 3> shifts{};
        bool fits = t.count > 0;
        for (int k = 0; k < t.count && fits; ++k) {
            const BandTemplate::Test& test = t.tests[std::size_t(k)];
            const int top = lines.Y(test.position - 1), bottom = lines.Y(test.position + 1);
            const int h = bottom - top;
            if (h <= 0) {
                fits = false;
                break;
            }
            bool passed = false;
            for (int m = 0; m < 3 && !passed; ++m) {
                const int ratio = BandRatio(x + m, top, bottom);
                if (test.dark ? ratio >= test.threshold : ratio <= test.threshold) {
                    ++shifts[std::size_t(m)];
                    passed = true;
                }
            }
            fits = passed;
        }
        if (fits) {
            // The shift at which the largest number of tests first passed wins, the smaller one on
            // a tie: one test passing at 0 and three at 1 give x + 1.
            int best = 0;
            for (int m = 1; m < 3; ++m)
                if (shifts[std::size_t(m)] > shifts[std::size_t(best)])
                    best = m;
            return x + best;
        }
    }
    return -1;
}

// Moves a rough column onto the stroke itself. Each v[i] counts the ink in columns x + i - 7 and x
// + i - 6 over three positions above and below p, so the answer lies within seven columns of x.
int KeySignatureRecognizer::RefineStrokeColumn(const CLocStave& stave, int x, int p) const
{
    const StaveLinesAt lines = LinesAt(stave, x);
    const int top = lines.Y(p - 3), bottom = lines.Y(p + 3) + 1;
    std::array<int, 15> v{};
    for (int i = 0; i < 15; ++i)
        v[std::size_t(i)] = Black(x + i - 7, top, x + i - 5, bottom);
    // Climbs from the middle to the greatest count within three entries until it stays put. Each
    // move goes to a greater count, or to an equal one further left, so the loop ends; a peak more
    // than three entries away behind lower counts is not reached.
    int d = 7;
    for (;;) {
        int j = std::max(d - 3, 0);
        for (int i = j; i <= std::min(d + 3, 14); ++i)
            if (v[std::size_t(i)] > v[std::size_t(j)])
                j = i;
        if (j == d)
            break;
        d = j;
    }
    // A stroke wider than the two-column window gives several equal counts, and the middle of that
    // plateau is taken, rounded up: entries 9 to 10 give 10, column x + 3.
    int g = d, h = d;
    while (g > 0 && v[std::size_t(g - 1)] == v[std::size_t(d)])
        --g;
    while (h < 14 && v[std::size_t(h + 1)] == v[std::size_t(d)])
        ++h;
    return x - 7 + (g + h + 1) / 2;
}

// The two columns with the most ink between a third of a space and a space right of the first
// stroke, the leftmost on a tie. For a spacing of 20 they start at x + 7 to x + 19.
int KeySignatureRecognizer::FindSecondStroke(const CLocStave& stave, int x, int p) const
{
    const int s = Space(stave);
    const int i0 = x + (s + 1) / 3;
    const int n = x + s - i0;
    if (n > 300)
        return -1;
    if (n <= 0)
        return i0;
    const StaveLinesAt lines = LinesAt(stave, i0);
    const int top = lines.Y(p - 3), bottom = lines.Y(p + 3) + 1;
    // Since most starts at -1, a window without ink still yields its first column. A result other
    // than -1 therefore does not prove a stroke; StrokesBalanced() has to reject the empty one.
    int best = i0, most = -1;
    for (int i = i0; i <= x + s - 1; ++i) {
        const int c = Black(i, top, i + 2, bottom);
        if (c > most)
            most = c, best = i;
    }
    return best;
}

// Gives both strokes the same rows, three positions above and below p, measured midway between
// them so that a sloping staff affects them alike.
bool KeySignatureRecognizer::StrokePair(const CLocStave& stave, int x, int p, SizeRect& a, SizeRect& b) const
{
    const int c = FindSecondStroke(stave, x, p);
    if (c == -1)
        return false;
    const StaveLinesAt lines = LinesAt(stave, (x + c) / 2);
    const int top = lines.Y(p - 3), height = lines.Y(p + 3) - top;
    a = SizeRect{x, top, 2, height};
    b = SizeRect{c, top, 2, height};
    return true;
}

bool KeySignatureRecognizer::StrokesBalanced(const SizeRect& a, const SizeRect& b) const
{
    // Each box's darker column, as in BandRatio: a pixel-wide stroke beside
    // a two-pixel one is as long.
    auto darker = [this](const SizeRect& r) {
        int most = 0;
        for (int x = r.x; x < r.x + r.width; ++x)
            most = std::max(most, Black(x, r.y, x + 1, r.y + r.height));
        return most;
    };
    const int na = darker(a), nb = darker(b);
    // Two strokes without ink are not a sign, and returning here also keeps the division below
    // from a zero divisor.
    if (std::max(na, nb) == 0)
        return false;
    // The shorter stroke must have three quarters of the longer one's ink: 30 against 40 gives 750
    // and passes, 29 gives 725 and fails.
    return std::min(na, nb) * 1000 / std::max(na, nb) > 749;
}

// Whether the band around p stays at or below the threshold in each column from stroke a to stroke
// b. The margin leaves out that many columns at both ends, where the strokes' own edges may show.
// A band without height counts as light.
bool KeySignatureRecognizer::BandIsLight(const CLocStave& stave, const SizeRect& a, const SizeRect& b, int p,
                                         int threshold, int margin) const
{
    const StaveLinesAt lines = LinesAt(stave, (a.x + b.x + 1) / 2);
    const int top = lines.Y(p - 1), bottom = lines.Y(p + 1) + 1;
    if (bottom <= top)
        return true;
    for (int i = a.x + margin; i <= b.x + b.width - margin - 1; ++i)
        if (BandRatio(i, top, bottom) > threshold)
            return false;
    return true;
}

// Widens the stroke pair by about a third of a space each side, since a sharp's bars stick out
// past its strokes, and asks the classifier. With a spacing of 20 and strokes at 100 and 112 the
// box covers columns 93 to 119.
SizeRect KeySignatureRecognizer::VerifySharp(const CLocStave& stave, const SizeRect& a, const SizeRect& b, int p) const
{
    const int d = (Space(stave) + 1) / 3;
    const StaveLinesAt lines = LinesAt(stave, (a.x + b.x + b.width - 1) / 2);
    SizeRect box;
    box.x = std::min(a.x, b.x) - d;
    box.width = std::max(a.x + a.width, b.x + b.width) + d - 1 - box.x;
    box.y = lines.Y(p - 3);
    box.height = lines.Y(p + 3) - box.y + 1;
    return Classify(box) == kSharpCode ? box : SizeRect{};
}

// Finds a left stroke in the window and then its right partner. The results tell three cases
// apart: both empty when there is no left stroke, b alone empty when the left one has no partner,
// both set for a pair. NextStrokePair() relies on this to go on after a lone stroke.
void KeySignatureRecognizer::FindStrokePair(const CLocStave& stave, int x, int width, const BandTemplate& left,
                                            const BandTemplate& right, SizeRect& a, SizeRect& b) const
{
    a = b = SizeRect{};
    const int s = Space(stave);
    const int c = left.centre;
    const StaveLinesAt lines = LinesAt(stave, x);
    const int top = lines.Y(c - 3), bottom = lines.Y(c + 3);
    const int d = FindTemplateColumn(stave, x, width, left);
    if (d == -1)
        return;
    const int e = RefineStrokeColumn(stave, d, c);
    a = SizeRect{e, top, 2, bottom - top + 1};
    // The right stroke lies 0.4 to 1 space right of the left one.
    const int f = (2 * s + 2) / 5;
    // With a spacing of 20 the partner is sought from 8 to 19 columns right of the left stroke.
    const int x2 = e + f, width2 = s - f;
    const int g = FindTemplateColumn(stave, x2, width2, right);
    if (g == -1)
        return;
    const int h = RefineStrokeColumn(stave, g, right.centre);
    // Refining can move the column by up to seven, back onto the left stroke or on to the next
    // sign, so the distance is checked again.
    if (h < x2 || h > x2 + width2 - 1)
        return;
    b = SizeRect{h, top, 2, bottom - top + 1};
}

// Steps c along the staff to the next left stroke, up to ten columns before the staff's right end.
// True does not mean a pair: b may be empty, and the caller must test it.
bool KeySignatureRecognizer::NextStrokePair(const CLocStave& stave, int& c, const BandTemplate& left,
                                            const BandTemplate& right, SizeRect& a, SizeRect& b) const
{
    const int width = RightEnd(stave) - c - 9;
    if (width <= 0)
        return false;
    FindStrokePair(stave, c, width, left, right, a, b);
    if (Empty(a))
        return false;
    // The refined stroke can lie left of c; moving at least two columns in that case keeps the
    // callers' loops from finding the same stroke forever.
    c = a.x + 1 > c ? a.x + 1 : c + 2;
    return true;
}

// ---------------------------------------------------- treble and bass sharps

int SharpSignatureRecognizer::ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next)
{
    std::array<BandTemplate, 7> T;
    BuildTemplates(T);
    const std::array<int, 7> P = GetPositions();
    const int s = Space(stave);
    // The second sharp's left stroke must lie three quarters to one and a half spaces right of the
    // first one's: 15 to 30 columns for a spacing of 20.
    const int maxGap = (3 * s + 1) / 2, minGap = (3 * s + 2) / 4;
    const int L = LeftEnd(stave), R = RightEnd(stave);
    int wx = L + 10;
    const int windowEnd = R - 10;
    int e = FindTemplateColumn(stave, wx, windowEnd - wx + 1, T[0]);
    while (e != -1) {
        const int f = RefineStrokeColumn(stave, e, P[0]);
        int nextX = e + 2;
        int o = -1;
        if (f + 2 <= windowEnd) {
            // The search runs to the end of the window, but its first match alone is considered:
            // if that lies outside the allowed distance, this start is given up and the scan goes
            // on two columns further.
            const int m = FindTemplateColumn(stave, f + 2, windowEnd - (f + 2) + 1, T[1]);
            if (m != -1) {
                o = RefineStrokeColumn(stave, m, P[1]);
                if (o > f + maxGap || o - f < minGap)
                    o = -1;
            }
        }
        if (o != -1) {
            if (next >= kMaxKeyCandidates)
                return next;
            nextX = o + 2;
            KeySignatureCandidate& r = group.records[std::size_t(next)];
            StartRecord(stave, r);
            SizeRect pair1[2], pair2[2];
            // The ink tests come before the classifier, which is asked for pairs that already look
            // like two sharps; the record counts once both boxes are confirmed.
            if (StrokePair(stave, f, P[0], pair1[0], pair1[1]) && StrokePair(stave, o, P[1], pair2[0], pair2[1]) &&
                StrokesBalanced(pair1[0], pair1[1]) && StrokesBalanced(pair2[0], pair2[1]) &&
                CheckPair(stave, pair1, pair2)) {
                r.boxes[0] = VerifySharp(stave, pair1[0], pair1[1], P[0]);
                r.boxes[1] = Empty(r.boxes[0]) ? SizeRect{} : VerifySharp(stave, pair2[0], pair2[1], P[1]);
                if (!Empty(r.boxes[0]) && !Empty(r.boxes[1])) {
                    ExtendSharps(stave, pair1, pair2, r, T, P);
                    const SizeRect& last = r.boxes[r.count - 1];
                    nextX = last.x + last.width + 4;
                    ++next;
                }
            }
        }
        wx = nextX;
        e = wx <= windowEnd ? FindTemplateColumn(stave, wx, windowEnd - wx + 1, T[0]) : -1;
    }
    return next;
}

// Adds the third to seventh sharp, one place at a time. The first place that fails ends the run,
// so the boxes are the first count signs of the key without a hole, and r.count equals i at the
// top of each turn. The caller must have set count to 2.
void SharpSignatureRecognizer::ExtendSharps(const CLocStave& stave, const SizeRect* pair1, const SizeRect* pair2,
                                            KeySignatureCandidate& r, const std::array<BandTemplate, 7>& T,
                                            const std::array<int, 7>& P) const
{
    const SizeRect& a1 = pair1[0];
    const SizeRect& b2 = pair2[1];
    // A window as wide as the first two sharps.
    int wx = b2.x + b2.width + 2;
    // The width is kept for the later sharps while the window's start moves on. With the first
    // stroke at 100 and the last at 134 it is 35 columns, beginning at 138.
    const int width = b2.x + b2.width - a1.x - 1;
    for (int i = 2; i < 7; ++i) {
        const int e = FindTemplateColumn(stave, wx, width, T[std::size_t(i)]);
        if (e == -1)
            return;
        const int f = RefineStrokeColumn(stave, e, P[std::size_t(i)]);
        if (f < wx || f > wx + width - 1)
            return;
        SizeRect a, b;
        if (!StrokePair(stave, f, P[std::size_t(i)], a, b))
            return;
        const SizeRect box = VerifySharp(stave, a, b, P[std::size_t(i)]);
        if (Empty(box))
            return;
        // A sign much further off than the ones before it belongs to the music. With boxes
        // starting at 100, 122 and 142 the mean step is 21, so the next must start less than 32
        // columns after 142.
        int gaps = 0;
        for (int k = 1; k < r.count; ++k)
            gaps += r.boxes[k].x - r.boxes[k - 1].x;
        const int gap = r.count > 1 ? gaps / (r.count - 1) : 0;
        if (box.x - r.boxes[i - 1].x >= (3 * gap + 1) / 2)
            return;
        r.boxes[i] = box;
        ++r.count;
        wx = b.x + b.width + 2;
    }
}

namespace {

// One template from its tests: (position, threshold, dark).
BandTemplate Template(int centre, std::initializer_list<BandTemplate::Test> tests)
{
    BandTemplate t;
    t.centre = centre;
    for (const BandTemplate::Test& test : tests)
        t.Add(test.position, test.threshold, test.dark);
    return t;
}

constexpr bool kDark = true;
constexpr bool kLight = false;

// Hand-set bands for the seven treble sharps. The first sharp, centred on 0, spans positions -3 to
// 3: it fills bands -1 and 1, which must be dark, covers half of band 3, whose light limit is
// therefore a loose 900, and leaves band 5 clear, limited to 300.
std::array<BandTemplate, 7> TrebleSharpTemplates()
{
    const std::array<int, 7>& P = kSharpRows[0];
    return {
        Template(P[0], {{-3, 600, kLight}, {-1, 750, kDark}, {1, 750, kDark}, {3, 900, kLight}, {5, 300, kLight}}),
        Template(P[1], {{-1, 400, kLight}, {1, 400, kDark}, {3, 700, kDark}, {5, 400, kDark}, {7, 400, kLight}}),
        Template(P[2], {{-3, 300, kDark},
                        {-1, 600, kDark},
                        {1, 500, kDark},
                        {3, 500, kLight},
                        {5, 400, kLight},
                        {7, 400, kLight}}),
        Template(P[3], {{-1, 600, kLight}, {1, 700, kDark}, {3, 700, kDark}, {5, 900, kLight}, {7, 400, kLight}}),
        Template(P[4], {{-1, 300, kLight},
                        {1, 600, kLight},
                        {3, 450, kDark},
                        {5, 600, kDark},
                        {7, 450, kDark},
                        {9, 400, kLight}}),
        Template(P[5], {{-1, 400, kDark}, {1, 600, kDark}, {3, 400, kDark}, {5, 400, kLight}, {7, 400, kLight}}),
        Template(P[6], {{-1, 400, kLight}, {1, 900, kLight}, {3, 500, kDark}, {5, 500, kDark}, {7, 900, kLight}}),
    };
}

} // namespace

void TrebleSharpSignatureRecognizer::InitCandidate(KeySignatureCandidate& r)
{
    r.clefKind = 0;
    r.accidental = 0;
    r.count = 2;
}

void TrebleSharpSignatureRecognizer::BuildTemplates(std::array<BandTemplate, 7>& t) const { t = TrebleSharpTemplates(); }

std::array<int, 7> TrebleSharpSignatureRecognizer::GetPositions() const { return kSharpRows[0]; }

// Sharps centred on 0 and 3 reach down to positions 3 and 6, so neither enters band 7, between the
// two lowest lines; ink there points to notes or other signs.
bool TrebleSharpSignatureRecognizer::CheckPair(const CLocStave& stave, const SizeRect* pair1,
                                               const SizeRect* pair2) const
{
    // The space below the staff stays light from the first sharp to the
    // second.
    return BandIsLight(stave, pair1[0], pair2[1], 7, 600, 0);
}

void BassSharpSignatureRecognizer::InitCandidate(KeySignatureCandidate& r)
{
    r.clefKind = 1;
    r.accidental = 0;
    r.count = 2;
}

void BassSharpSignatureRecognizer::BuildTemplates(std::array<BandTemplate, 7>& t) const
{
    const std::array<int, 7>& P = kSharpRows[1];
    t[0] = Template(P[0], {{-1, 400, kLight}, {1, 750, kDark}, {3, 750, kDark}, {5, 900, kLight}, {7, 400, kLight}});
    t[1] = Template(P[1], {{-1, 300, kLight},
                           {1, 400, kLight},
                           {3, 500, kDark},
                           {5, 750, kDark},
                           {7, 500, kDark},
                           {9, 300, kLight}});
    t[2] = Template(P[2], {{-1, 300, kDark}, {1, 700, kDark}, {3, 400, kDark}, {5, 400, kLight}, {7, 350, kLight}});
    t[3] = Template(P[3], {{-1, 400, kLight}, {1, 900, kLight}, {3, 700, kDark}, {5, 700, kDark}, {7, 900, kLight}});
    // The bass clef's fifth to seventh sharps stand a line lower than the
    // treble clef's: the treble templates moved down by two positions.
    const std::array<BandTemplate, 7> treble = TrebleSharpTemplates();
    // Both the centre and each test move by two positions while the thresholds stay: the fifth
    // sharp goes from 5 to 7, its test at 9 to 11.
    for (int i = 4; i < 7; ++i) {
        BandTemplate moved;
        moved.centre = P[std::size_t(i)];
        const BandTemplate& from = treble[std::size_t(i)];
        for (int k = 0; k < from.count; ++k)
            moved.Add(from.tests[std::size_t(k)].position + 2, from.tests[std::size_t(k)].threshold,
                      from.tests[std::size_t(k)].dark);
        t[std::size_t(i)] = moved;
    }
}

std::array<int, 7> BassSharpSignatureRecognizer::GetPositions() const { return kSharpRows[1]; }

// The first sharp, on 2, reaches down to 5 and leaves band 7 clear; the second, on 5, reaches up
// to 2 and leaves band 1 clear. The second test leaves out two columns at each end.
bool BassSharpSignatureRecognizer::CheckPair(const CLocStave& stave, const SizeRect* pair1,
                                             const SizeRect* pair2) const
{
    return BandIsLight(stave, pair1[0], pair1[1], 7, 600, 0) && BandIsLight(stave, pair2[0], pair2[1], 1, 500, 2);
}

// ------------------------------------------------------------ C-clef sharps

int CClefSharpSignatureRecognizer::ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next)
{
    // Scans the staff once for each row of places. m_pPositions must be set before the other
    // methods run, since they all read the row from it. The candidates carry clef kind 2 whichever
    // row found them, so the row itself is not recorded.
    for (int kind : {2, 3, 4, 5}) {
        m_pPositions = &kSharpRows[std::size_t(kind)];
        if (next >= kMaxKeyCandidates)
            return next;
        auto init = [&](KeySignatureCandidate& r) {
            r = KeySignatureCandidate{};
            r.stave = stave.StaffIndex();
            r.clefKind = 2;
            r.accidental = 0;
            r.count = 2;
        };
        KeySignatureCandidate* r = &group.records[std::size_t(next)];
        init(*r);
        // The slot is not consumed when a row finds nothing; the next row initialises and uses it
        // again.
        if (FindSignatureStart(stave, LeftEnd(stave) + 10, *r) == -1)
            continue;
        for (;;) {
            ExtendSignature(stave, *r);
            const SizeRect b = r->boxes[r->count - 1];
            if (++next >= kMaxKeyCandidates)
                return next;
            r = &group.records[std::size_t(next)];
            init(*r);
            // The next search starts at the last box's right edge.
            if (FindSignatureStart(stave, b.x + b.width - 1, *r) == -1)
                break;
        }
    }
    return next;
}

// Walks the staff for two neighbouring pairs at the row's first two places. The second pair's left
// stroke is sought within one and a half spaces after the first pair. The ink tests come first and
// the classifier last; a failure anywhere moves on to the next left stroke. ScanStaff() tests the
// result against -1 and takes the position from the boxes.
int CClefSharpSignatureRecognizer::FindSignatureStart(CLocStave& stave, int x0, KeySignatureCandidate& r)
{
    const std::array<int, 7>& P = *m_pPositions;
    const BandTemplate t1 = CClefTemplate(P[0]), t2 = CClefTemplate(P[1]);
    const int s = Space(stave);
    SizeRect a1, b1;
    for (int c = x0; NextStrokePair(stave, c, t1, t1, a1, b1);) {
        if (Empty(b1))
            continue;
        SizeRect a2, b2;
        FindStrokePair(stave, b1.x + b1.width, (3 * s + 1) / 2, t2, t2, a2, b2);
        if (Empty(a2) || Empty(b2))
            continue;
        const SizeRect pair1[2] = {a1, b1}, pair2[2] = {a2, b2};
        if (!SharpsCentred(stave, a1, b1, a2, b2) || !StrokesBalanced(a1, b1) || !StrokesBalanced(a2, b2) ||
            !CheckPair(stave, pair1, pair2))
            continue;
        r.boxes[0] = VerifySharp(stave, a1, b1, P[0]);
        if (Empty(r.boxes[0]))
            continue;
        r.boxes[1] = VerifySharp(stave, a2, b2, P[1]);
        if (Empty(r.boxes[1]))
            continue;
        return b2.x + b2.width;
    }
    return -1;
}

void CClefSharpSignatureRecognizer::ExtendSignature(CLocStave& stave, KeySignatureCandidate& r)
{
    const std::array<int, 7>& P = *m_pPositions;
    const int s = Space(stave);
    for (int i = 2; i < 7; ++i) {
        const SizeRect b = r.boxes[std::max(0, r.count - 1)];
        const BandTemplate t = CClefTemplate(P[std::size_t(i)]);
        SizeRect sa, sb;
        // A box reaches about a third of a space past its right stroke, so the next sharp's left
        // stroke can lie inside it. The window therefore starts 0.4 space before the box's last
        // column: 8 columns for a spacing of 20.
        FindStrokePair(stave, b.x + b.width - 1 - (2 * s + 2) / 5, s, t, t, sa, sb);
        if (Empty(sa) || Empty(sb))
            return;
        const SizeRect box = VerifySharp(stave, sa, sb, P[std::size_t(i)]);
        if (Empty(box))
            return;
        if (r.count < 7)
            r.boxes[r.count++] = box;
    }
}

// Compares the ink of all four strokes at their expected rows with the same windows one position
// higher and one lower. A pair that stands half a space off has more ink in a shifted window and
// fails; equal counts pass.
bool CClefSharpSignatureRecognizer::SharpsCentred(const CLocStave& stave, const SizeRect& a1, const SizeRect& b1,
                                                  const SizeRect& a2, const SizeRect& b2) const
{
    const std::array<int, 7>& P = *m_pPositions;
    int centred = 0, up = 0, down = 0;
    const SizeRect strokes[2][2] = {{a1, b1}, {a2, b2}};
    for (int k = 0; k < 2; ++k) {
        const int c = P[std::size_t(k)];
        const StaveLinesAt lines = LinesAt(stave, (strokes[k][0].x + strokes[k][1].x) / 2);
        for (const SizeRect& S : strokes[k]) {
            centred += Black(S.x, lines.Y(c - 3), S.x + 2, lines.Y(c + 3) + 1);
            up += Black(S.x, lines.Y(c - 4), S.x + 2, lines.Y(c + 2) + 1);
            down += Black(S.x, lines.Y(c - 2), S.x + 2, lines.Y(c + 4) + 1);
        }
    }
    return centred >= up && centred >= down;
}

// Picks, from the row's first two places, a space each sharp leaves clear. For 6 and 2 the first
// spans 3 to 9 and must leave band 1 light, the second spans -1 to 5 and must leave band 7 light.
// A row with other first places, such as kind 4's, is refused.
bool CClefSharpSignatureRecognizer::CheckPair(const CLocStave& stave, const SizeRect* pair1,
                                              const SizeRect* pair2) const
{
    const std::array<int, 7>& P = *m_pPositions;
    if (P[0] == 6 && P[1] == 2)
        return BandIsLight(stave, pair1[0], pair1[1], 1, 600, 2) && BandIsLight(stave, pair2[0], pair2[1], 7, 600, 2);
    if (P[0] == 1 && P[1] == 4)
        return BandIsLight(stave, pair1[0], pair1[1], 7, 600, 0) && BandIsLight(stave, pair2[0], pair2[1], -1, 600, 0);
    if (P[0] == 5 && P[1] == 1)
        return BandIsLight(stave, pair1[0], pair1[1], -1, 600, 0) && BandIsLight(stave, pair2[0], pair2[1], 7, 600, 0);
    return false;
}

// -------------------------------------------------------------------- flats

namespace {

// The four shorthands for the tables below. C asks that a stroke cover more than 350 per mille of
// the band from p-1 to p+1, S that it contain the row of position p itself; NotC and NotS ask for
// the opposite.
StrokeTest C(int p) { return StrokeTest{p, false, true}; }
StrokeTest NotC(int p) { return StrokeTest{p, false, false}; }
StrokeTest S(int p) { return StrokeTest{p, true, true}; }
StrokeTest NotS(int p) { return StrokeTest{p, true, false}; }

using FlatTable = std::array<StrokeTestList, 7>;

// What the stem of each flat in key order must and must not touch. The treble clef's first flat,
// on 4, has its stem sought over bands 1, 3 and 5, positions 0 to 6, and clear of bands -1 and 7.
FlatTable FlatTests(int clefKind)
{
    switch (clefKind) {
    case 0:
        return {{
            {{NotC(-1), C(1), C(3), C(5), NotC(7)}, {}},
            {{C(-1), C(1), NotC(7)}, {NotS(3), NotC(5)}},
            {{NotS(-1), NotS(7)}, {}},
            {{C(-1), NotC(7)}, {NotC(5)}},
            {{NotS(-1), NotS(9)}, {NotC(1)}},
            {{NotS(9)}, {NotS(5)}},
            {{NotC(1), NotS(9)}, {}},
        }};
    case 1:
        return {{
            {{NotC(-1), NotS(1), C(3), C(5), C(7), NotC(9)}, {}},
            {{NotS(-2), S(3)}, {NotS(5), NotC(7)}},
            {{NotS(1), NotS(9)}, {}},
            {{C(1), NotC(9)}, {NotC(7)}},
            {{NotS(1)}, {NotC(3)}},
            {{NotS(-1)}, {NotS(7)}},
            // The seventh flat, in the space below the staff: its stroke
            // reaches over the bottom line.
            {{C(7), C(9)}, {}},
        }};
    case 2:
        return {{
            {{NotS(-2), C(1), C(3), NotS(5)}, {}},
            {{C(-1), C(1), NotS(5)}, {NotC(3)}},
            {{C(1), C(3), C(5), NotC(7)}, {NotC(-1)}},
            {{C(-1), C(1), NotC(7)}, {NotC(5)}},
            {{C(3), C(5), NotC(9)}, {NotS(1)}},
            {{C(1), C(3)}, {NotC(5)}},
            {{C(5), C(7), NotC(9)}, {}},
        }};
    case 3:
        return {{
            {{NotC(-1), C(3), C(5), NotS(7)}, {}},
            {{C(-1), C(1), C(3), NotC(7)}, {NotC(5)}},
            {{NotC(-1), C(3), C(5), C(7), NotC(9)}, {NotC(1)}},
            {{NotC(-3), C(1), C(3), NotC(7)}, {NotS(5)}},
            {{NotS(1), C(5), C(7), NotS(9)}, {NotS(3)}},
            {{C(1), C(3), C(5), NotC(9)}, {NotC(7)}},
            {{C(5), C(7), NotC(9)}, {}},
        }};
    case 5:
        return {{
            {{NotS(-3), C(-1), C(1), C(3), NotC(5)}, {}},
            {{NotC(-1), C(3), C(5), C(7), NotC(9)}, {NotS(1)}},
            {{NotS(-2), C(1), C(3), NotS(8)}, {NotS(6)}},
            {{NotS(1), C(5), C(7), NotS(9)}, {}},
            {{NotS(-1), C(3), C(5)}, {}},
            {{C(7), C(9)}, {}},
            // The seventh flat, in the third space: as an alto clef's first.
            {{C(3), C(5), NotS(7)}, {}},
        }};
    default:
        return {};
    }
}

} // namespace

FlatSignatureRecognizer::FlatSignatureRecognizer(CPageLocator* pLocator, int clefKind)
    : KeySignatureRecognizer(pLocator), m_clefKind(clefKind), m_positions(KeyFlatPositions(clefKind))
{
    // Kind 0 gets its tests in the treble class's constructor. The tests matter, as Passes()
    // accepts any stroke when its list is empty.
    if (clefKind != 0)
        m_tests = FlatTests(clefKind);
}

void FlatSignatureRecognizer::InitCandidate(KeySignatureCandidate& r)
{
    r.clefKind = m_clefKind;
    r.accidental = 1;
    r.count = 2;
}

// Takes the current stave's strokes in order of their left edges. The searches stop at the first
// stroke beyond their window, so unsorted strokes would be missed.
void FlatSignatureRecognizer::TakeStrokes(const CLocStave& stave)
{
    m_strokes.clear();
    for (int i = 0; i < stave.ExtraStrokeCount(); ++i)
        m_strokes.push_back(stave.ExtraStroke(i));
    std::stable_sort(m_strokes.begin(), m_strokes.end(),
                     [](const SizeRect& a, const SizeRect& b) { return a.x < b.x; });
}

// The strokes must be taken before the common scan starts, because FindSignatureStart() and
// ExtendSignature() read m_strokes and would otherwise see the previous staff's.
int FlatSignatureRecognizer::ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next)
{
    TakeStrokes(stave);
    if (m_strokes.empty())
        return next;
    return KeySignatureRecognizer::ScanStaff(stave, group, next);
}

// Measures how much of the band's height the stroke's rows share, at the stroke's middle column.
// For a band of 21 rows, 8 shared rows give 380 per mille and pass, 7 give 333 and fail.
bool FlatSignatureRecognizer::StrokeCoversBand(const CLocStave& stave, const SizeRect& stroke, int p) const
{
    const StaveLinesAt lines = LinesAt(stave, (2 * stroke.x + stroke.width - 1) / 2);
    const int top = lines.Y(p - 1), bottom = lines.Y(p + 1);
    const int height = bottom - top + 1;
    if (height <= 0)
        return false;
    const int shared = std::min(bottom + 1, stroke.y + stroke.height) - std::max(top, stroke.y);
    return std::max(shared, 0) * 1000 / height > 350;
}

bool FlatSignatureRecognizer::StrokeSpansPosition(const CLocStave& stave, const SizeRect& stroke, int p) const
{
    if (stroke.width <= 0)
        return false;
    const int y = LinesAt(stave, (2 * stroke.x + stroke.width - 1) / 2).Y(p);
    return stroke.y <= y && y < stroke.y + stroke.height;
}

bool FlatSignatureRecognizer::Passes(const CLocStave& stave, const SizeRect& stroke,
                                     const std::vector<StrokeTest>& tests) const
{
    for (const StrokeTest& t : tests) {
        const bool answer =
            t.spans ? StrokeSpansPosition(stave, stroke, t.position) : StrokeCoversBand(stave, stroke, t.position);
        if (answer != t.expected)
            return false;
    }
    return true;
}

// Whether the stroke begins more than a space and a column after the previous flat's left edge;
// without a previous one it counts as far. A far stroke must pass extra tests, being less surely
// part of the key.
bool FlatSignatureRecognizer::IsFar(const CLocStave& stave, const SizeRect* pPrevious, const SizeRect& stroke) const
{
    return pPrevious == nullptr || pPrevious->x + Space(stave) + 1 < stroke.x;
}

// The first stroke that begins right of x and before x + width and passes the tests. With pRange
// it must also share rows with that box. The caller can go on after a rejected stroke by raising x
// to it.
SizeRect FlatSignatureRecognizer::FindFlatStroke(const CLocStave& stave, int x, int width,
                                                 const StrokeTestList& list, const SizeRect* pPrevious,
                                                 const SizeRect* pRange) const
{
    for (const SizeRect& stroke : m_strokes) {
        if (stroke.x <= x)
            continue;
        if (stroke.x >= x + width)
            break;
        if (pRange != nullptr && !Empty(*pRange) && !MeetsVertically(stroke, *pRange))
            continue;
        if (IsFar(stave, pPrevious, stroke) && !Passes(stave, stroke, list.far))
            continue;
        if (Passes(stave, stroke, list.always))
            return stroke;
    }
    return SizeRect{};
}

// For a flat on a line, asks for ink of a bowl just above that line and right of the stem; for one
// in a space the classifier decides alone. With a spacing of 20 some two neighbouring columns must
// hold 14 black pixels in the 13 rows above the line.
bool FlatSignatureRecognizer::FlatHasBowl(const CLocStave& stave, int p, const SizeRect& candidate,
                                          const SizeRect& stroke) const
{
    if ((p & 1) != 0)
        return true;
    const int s = Space(stave);
    const int c = LinesAt(stave, candidate.x + candidate.width / 2).Y(p);
    for (int i = std::max(stroke.x + stroke.width + 1, candidate.x + (candidate.width + 1) / 3);
         i <= candidate.x + candidate.width - 2; ++i)
        if (Black(i, c - (2 * s + 1) / 3, i + 2, c) >= 2 * ((s + 1) / 3))
            return true;
    return false;
}

// Tries a few boxes around the stem until the classifier calls one a flat, since its answer
// depends on how the box is cut: starting at the stem and three columns before it. The first
// accepted box is returned, the all-zero one when none is.
SizeRect FlatSignatureRecognizer::VerifyFlat(const CLocStave& stave, int p, const SizeRect& stroke,
                                             bool checkNeighbours) const
{
    const StaveLinesAt lines = LinesAt(stave, (2 * stroke.x + stroke.width - 1) / 2);
    const int top = lines.Y(p - 4);
    const int w = Space(stave) + 1;
    std::vector<SizeRect> candidates;
    const int h = lines.Y(p + 2) - top - 4;
    candidates.push_back(SizeRect{stroke.x, top, w, h});
    candidates.push_back(SizeRect{stroke.x - 3, top, w, h});
    if ((p & 1) != 0) {
        // In a space the box is also tried ending on the line below the flat. With a spacing of 20
        // that is 51 rows against 56 for the first cut.
        const int tall = lines.Y(p + 1) - top + 1;
        candidates.push_back(SizeRect{stroke.x, top, w, tall});
        candidates.push_back(SizeRect{stroke.x - 3, top, w, tall});
    }
    for (const SizeRect& box : candidates) {
        if (box.height <= 0 || !FlatHasBowl(stave, p, box, stroke))
            continue;
        if (Classify(box) != kFlatCode)
            continue;
        if (!checkNeighbours)
            return box;
        // A stroke reaching lower than the flat just right of its own (the
        // stem of the next note) makes this box no flat.
        bool rejected = false;
        // The strokes are sorted, so the search ends at the first one to the right that does not
        // meet the box.
        for (const SizeRect& other : m_strokes) {
            if (other.x <= stroke.x)
                continue;
            if (!Meets(other, box))
                break;
            if (other.y + other.height - 1 > box.y + box.height - 1) {
                rejected = true;
                break;
            }
        }
        if (!rejected)
            return box;
    }
    return SizeRect{};
}

// Looks for a first stem and, within two spaces after it, a second, and confirms both. The
// neighbour check applies to the first flat alone: where the second stands higher it does not trip
// the check, while the third, standing lower than the second, would.
int FlatSignatureRecognizer::FindSignatureStart(CLocStave& stave, int x0, KeySignatureCandidate& r)
{
    const int s = Space(stave);
    const int windowEnd = RightEnd(stave) - 10 - 1;
    for (int x = x0; x <= windowEnd;) {
        const SizeRect a = FindFlatStroke(stave, x, windowEnd - x + 1, m_tests[0], nullptr, nullptr);
        if (Empty(a))
            return -1;
        const SizeRect b = FindFlatStroke(stave, a.x + a.width + 1, 2 * s, m_tests[1], &a, nullptr);
        if (!Empty(b)) {
            r.boxes[0] = VerifyFlat(stave, m_positions[0], a, true);
            r.boxes[1] = Empty(r.boxes[0]) ? SizeRect{} : VerifyFlat(stave, m_positions[1], b, false);
            if (!Empty(r.boxes[0]) && !Empty(r.boxes[1])) {
                r.count = 2;
                return r.boxes[1].x + r.boxes[1].width + 4;
            }
        }
        // FindFlatStroke() takes strokes strictly right of x, so the next turn starts from a later
        // stem and the loop ends.
        x = a.x + 1;
    }
    return -1;
}

void FlatSignatureRecognizer::ExtendSignature(CLocStave& stave, KeySignatureCandidate& r)
{
    const int s = Space(stave);
    for (int i = 3; i <= 7; ++i) {
        const int k = i - 1;
        const SizeRect previous = r.boxes[k - 1];
        // Flats alternate between two slowly moving levels, 4, 1, 5, 2 in the treble clef, so each
        // must share rows with the one two before it.
        const SizeRect range = r.boxes[k - 2];
        const int end = previous.x + 2 * s;
        bool found = false;
        for (int x = previous.x; x < end && !found;) {
            const SizeRect c = FindFlatStroke(stave, x, end - x, m_tests[std::size_t(k)], &previous, &range);
            if (Empty(c))
                return;
            // Here i is the number of the flat, so the third, fifth and seventh are checked
            // against their neighbours, as the first was.
            const SizeRect box = VerifyFlat(stave, m_positions[std::size_t(k)], c, (i & 1) != 0);
            if (!Empty(box)) {
                r.boxes[k] = box;
                ++r.count;
                found = true;
            } else {
                // A stem the classifier refused does not end the run; the next stroke in the
                // window is tried, and the run ends when none is left.
                x = c.x + 1;
            }
        }
        if (!found)
            return;
    }
}

TrebleFlatSignatureRecognizer::TrebleFlatSignatureRecognizer(CPageLocator* pLocator)
    : FlatSignatureRecognizer(pLocator, 0)
{
    m_tests = FlatTests(0);
}

// Works on stroke indices instead of columns and makes a candidate for each stroke that can begin
// a run. Strokes used by one candidate are not skipped, so overlapping candidates can be recorded,
// and it is left to the group's user to choose among them.
int TrebleFlatSignatureRecognizer::ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next)
{
    TakeStrokes(stave);
    const int s = Space(stave);
    const int n = int(m_strokes.size());
    // A stroke in the window of q: starting within two spaces right of it,
    // or reaching over its left edge.
    auto inWindow = [s](const SizeRect& q, const SizeRect& c) {
        return (q.x < c.x && c.x < q.x + 2 * s) || (c.x <= q.x && q.x < c.x + c.width);
    };
    auto far = [s](const SizeRect& q, const SizeRect& c) { return c.x > q.x + s + 1; };
    for (int ia = 0; ia < n; ++ia) {
        const SizeRect& a = m_strokes[std::size_t(ia)];
        if (!Passes(stave, a, m_tests[0].always))
            continue;
        SizeRect boxes[7] = {};
        int strokeIndex[7] = {};
        int count = 0;
        for (int ic = ia + 1; ic < n; ++ic) {
            const SizeRect& c = m_strokes[std::size_t(ic)];
            if (!inWindow(a, c))
                break;
            const bool passes = Passes(stave, c, m_tests[1].always) && (!far(a, c) || Passes(stave, c, m_tests[1].far));
            if (passes) {
                const SizeRect b0 = VerifyFlat(stave, m_positions[0], a, true);
                const SizeRect b1 = Empty(b0) ? SizeRect{} : VerifyFlat(stave, m_positions[1], c, false);
                if (!Empty(b0) && !Empty(b1)) {
                    boxes[0] = b0, boxes[1] = b1;
                    strokeIndex[0] = ia, strokeIndex[1] = ic;
                    count = 2;
                    break;
                }
            }
            // A stroke that shares rows with the first stem but did not complete the pair ends the
            // search for a second flat; one wholly above or below it is passed over.
            if (MeetsVertically(c, a))
                break;
        }
        if (count < 2)
            continue;
        for (int i = 2; i < 7; ++i) {
            const SizeRect& q = m_strokes[std::size_t(strokeIndex[i - 1])];
            const SizeRect& twoBack = m_strokes[std::size_t(strokeIndex[i - 2])];
            bool found = false;
            for (int ic = strokeIndex[i - 1] + 1; ic < n && !found; ++ic) {
                const SizeRect& c = m_strokes[std::size_t(ic)];
                if (!inWindow(q, c))
                    break;
                if (!MeetsVertically(c, twoBack) || !Passes(stave, c, m_tests[std::size_t(i)].always) ||
                    (far(q, c) && !Passes(stave, c, m_tests[std::size_t(i)].far)))
                    continue;
                // With i counted from 0 this checks the same flats as ExtendSignature() does: the
                // third, fifth and seventh.
                const SizeRect box = VerifyFlat(stave, m_positions[std::size_t(i)], c, (i & 1) == 0);
                if (Empty(box))
                    continue;
                boxes[i] = box;
                strokeIndex[i] = ic;
                ++count;
                found = true;
            }
            if (!found)
                break;
        }
        if (next >= kMaxKeyCandidates)
            return next;
        KeySignatureCandidate& r = group.records[std::size_t(next++)];
        r = KeySignatureCandidate{};
        r.stave = stave.StaffIndex();
        r.clefKind = 0;
        r.accidental = 1;
        r.count = count;
        for (int k = 0; k < count; ++k)
            r.boxes[k] = boxes[k];
    }
    return next;
}

// ----------------------------------------------------------------- naturals

namespace {

// Rows alternate between the places of cancelled sharps and of cancelled flats: the first equals
// the treble row of kSharpRows, the second that of kFlatRows. Naturals stand where the signs they
// cancel stood.
constexpr std::array<std::array<int, 7>, 8> kNaturalRows{{
    {0, 3, -1, 2, 5, 1, 4},
    {4, 1, 5, 2, 6, 3, 7},
    {2, 5, 1, 4, 7, 3, 6},
    {6, 3, 7, 4, 8, 5, 10},
    {6, 2, 5, 1, 4, 0, 3},
    {3, 0, 4, 1, 5, 2, 6},
    {1, 4, 0, 3, 6, 2, 5},
    {5, 2, 6, 3, 7, 4, 8},
}};

// The C-clef template of c; restricted, without its light tests above c
// (side 0) or below it (side 1).
BandTemplate NaturalTemplate(int c, int side, bool restricted)
{
    const BandTemplate full = CClefTemplate(c);
    if (!restricted)
        return full;
    BandTemplate t;
    t.centre = c;
    for (int k = 0; k < full.count; ++k) {
        const BandTemplate::Test& test = full.tests[std::size_t(k)];
        // Dark tests are always kept. For c = 5 and side 0 the light tests at -1 and 1 go, while
        // dark 5 and light 9 remain, so ink of a neighbouring sign above does not spoil the match.
        if (!test.dark && ((side == 0 && test.position < c) || (side == 1 && test.position > c)))
            continue;
        t.Add(test.position, test.threshold, test.dark);
    }
    return t;
}

} // namespace

// Scans the staff once for each row of places, since the key being cancelled is not known here.
// The same naturals can fit several rows, so this staff's records are thinned before returning.
// The clef kind is set to 0 whichever row matched.
int NaturalSignatureRecognizer::ScanStaff(CLocStave& stave, KeyCandidateGroup& group, int next)
{
    const int first = next;
    auto init = [&](KeySignatureCandidate& r) {
        r = KeySignatureCandidate{};
        r.stave = stave.StaffIndex();
        r.clefKind = 0;
        r.accidental = 2;
        r.count = 2;
    };
    for (const std::array<int, 7>& q : kNaturalRows) {
        if (next >= kMaxKeyCandidates)
            break;
        KeySignatureCandidate* r = &group.records[std::size_t(next)];
        init(*r);
        int c = FindNaturalPair(stave, LeftEnd(stave) + 10, *r, q);
        while (c != -1) {
            ExtendNaturals(stave, c, q, *r);
            const SizeRect b = r->boxes[r->count - 1];
            if (++next >= kMaxKeyCandidates)
                break;
            r = &group.records[std::size_t(next)];
            init(*r);
            c = FindNaturalPair(stave, b.x + b.width + 4, *r, q);
        }
    }
    return RemoveDuplicateNaturals(group, first, next);
}

int NaturalSignatureRecognizer::FindNaturalPair(const CLocStave& stave, int x0, KeySignatureCandidate& r,
                                                const std::array<int, 7>& q) const
{
    // Naturals stand so close that a neighbour's ink can share their columns. The first one's
    // right stroke and the second one's left stroke, which face each other, therefore use the
    // restricted templates; the two outer strokes use the full ones.
    const BandTemplate tl1 = NaturalTemplate(q[0], 1, false), tr1 = NaturalTemplate(q[0], 0, true);
    const BandTemplate tl2 = NaturalTemplate(q[1], 1, true), tr2 = NaturalTemplate(q[1], 0, false);
    const int s = Space(stave);
    SizeRect a1, b1;
    for (int c = x0; NextStrokePair(stave, c, tl1, tr1, a1, b1);) {
        if (Empty(b1))
            continue;
        // The second natural starts after the first one's right stroke when
        // the first stands higher, else already beside its left stroke.
        const bool higher = q[0] < q[1];
        // With a spacing of 20 and the first strokes at 100 and 112, the second natural's left
        // stroke is sought from 114 when the first stands higher, else from 104, and up to 124 in
        // both cases.
        const int start = higher ? b1.x + b1.width : a1.x + (s + 2) / 5;
        const int end = b1.x + (2 * s + 1) / 3;
        if (end <= start)
            continue;
        SizeRect a2, b2;
        FindStrokePair(stave, start, end - start, tl2, tr2, a2, b2);
        if (Empty(a2) || Empty(b2))
            continue;
        // Refining may have slid the second sign's left stroke back onto the first one's right
        // stroke; the same ink must not serve both.
        if (higher && Meets(b1, a2))
            continue;
        if (!NaturalsCentred(stave, a1, b1, a2, b2, q))
            continue;
        r.boxes[0] = VerifyNatural(stave, a1, b1, q[0]);
        if (Empty(r.boxes[0]))
            continue;
        r.boxes[1] = VerifyNatural(stave, a2, b2, q[1]);
        if (Empty(r.boxes[1]))
            continue;
        // The right column of the second natural's left stroke, not of its box: ExtendNaturals()
        // steps on from left stroke to left stroke.
        return a2.x + a2.width - 1;
    }
    return -1;
}

void NaturalSignatureRecognizer::ExtendNaturals(const CLocStave& stave, int c, const std::array<int, 7>& q,
                                                KeySignatureCandidate& r) const
{
    const int s = Space(stave);
    // The next left stroke is sought from 0.4 space after the last one, over one space. Stepping
    // from the left stroke allows a natural to begin before the previous one's box has ended.
    int wx = c + (2 * s + 2) / 5;
    for (int i = 2; i < 7; ++i) {
        const int qi = q[std::size_t(i)], before = q[std::size_t(i - 1)];
        const int after = i + 1 < 7 ? q[std::size_t(i + 1)] : 1000;
        const BandTemplate tl = NaturalTemplate(qi, 1, qi < before);
        const BandTemplate tr = NaturalTemplate(qi, 0, after < qi);
        SizeRect a, b;
        FindStrokePair(stave, wx, s, tl, tr, a, b);
        if (Empty(a) || Empty(b))
            return;
        const SizeRect box = VerifyNatural(stave, a, b, qi);
        if (Empty(box))
            return;
        wx = a.x + (2 * s + 2) / 5;
        if (r.count < 7)
            r.boxes[r.count++] = box;
    }
}

// A natural's strokes are offset, so each is measured over its own rows: the left from three and a
// half positions above the place to two below, the right the other way round. Each count must be
// at least that of the window one position up and one down.
bool NaturalSignatureRecognizer::NaturalsCentred(const CLocStave& stave, const SizeRect& a1, const SizeRect& b1,
                                                 const SizeRect& a2, const SizeRect& b2,
                                                 const std::array<int, 7>& q) const
{
    int passed = 0;
    const SizeRect strokes[2][2] = {{a1, b1}, {a2, b2}};
    for (int k = 0; k < 2; ++k) {
        const int v = q[std::size_t(k)];
        const SizeRect& A = strokes[k][0];
        const SizeRect& B = strokes[k][1];
        const StaveLinesAt l = LinesAt(stave, (A.x + B.x) / 2);
        // The left stroke reaches up above the natural's middle, the right
        // one down below it.
        const int lc = Black(A.x, (l.Y(v - 4) + l.Y(v - 3)) / 2, A.x + 4, l.Y(v + 2) + 1);
        const int lu = Black(A.x, (l.Y(v - 5) + l.Y(v - 4)) / 2, A.x + 4, l.Y(v + 1) + 1);
        const int ld = Black(A.x, (l.Y(v - 3) + l.Y(v - 2)) / 2, A.x + 4, l.Y(v + 3) + 1);
        const int rc = Black(B.x, l.Y(v - 2), B.x + 4, (l.Y(v + 4) + l.Y(v + 3) + 1) / 2);
        const int ru = Black(B.x, l.Y(v - 3), B.x + 4, (l.Y(v + 3) + l.Y(v + 2) + 1) / 2);
        const int rd = Black(B.x, l.Y(v - 1), B.x + 4, (l.Y(v + 5) + l.Y(v + 4) + 1) / 2);
        passed += (lc >= lu && lc >= ld) ? 1 : 0;
        passed += (rc >= ru && rc >= rd) ? 1 : 0;
    }
    // One of the four strokes may fail, for instance where a neighbour's ink joins it.
    return passed >= 3;
}

// As VerifySharp(), but the box reaches half a position further up and down, to three and a half,
// because a natural's strokes stick out at opposite ends.
SizeRect NaturalSignatureRecognizer::VerifyNatural(const CLocStave& stave, const SizeRect& a, const SizeRect& b,
                                                   int v) const
{
    const int d = (Space(stave) + 1) / 3;
    const StaveLinesAt l = LinesAt(stave, (a.x + b.x + b.width - 1) / 2);
    SizeRect box;
    box.x = std::min(a.x, b.x) - d;
    box.width = std::max(a.x + a.width, b.x + b.width) + d - 1 - box.x;
    box.y = (l.Y(v - 4) + l.Y(v - 3)) / 2;
    box.height = (l.Y(v + 4) + l.Y(v + 3)) / 2 - box.y + 1;
    return Classify(box) == int(glyphon::code::Natural) ? box : SizeRect{};
}

// Keeps one of any two candidates of a staff whose boxes meet and share at least 150 per mille of
// the narrower one's width. Returns the new end of the records; those behind it are leftovers and
// must not be counted.
int NaturalSignatureRecognizer::RemoveDuplicateNaturals(KeyCandidateGroup& group, int first, int end)
{
    // The sum of the box widths' distances from their mean: widths 20, 20 and 26 have mean 22 and
    // give 8. Signs of one key are about equally wide, so the smaller sum is the likelier reading.
    auto unevenness = [](const KeySignatureCandidate& c) {
        int total = 0;
        for (int k = 0; k < c.count; ++k)
            total += c.boxes[k].width;
        const int mean = c.count > 0 ? total / c.count : 0;
        int sum = 0;
        for (int k = 0; k < c.count; ++k)
            sum += std::abs(c.boxes[k].width - mean);
        return sum;
    };
    // Closes the gap by moving the later records down and shortens the range. References into the
    // records then show other candidates, so ra and rb are not to be read after a call.
    auto remove = [&](int i) {
        std::copy(group.records.begin() + i + 1, group.records.begin() + end, group.records.begin() + i);
        --end;
    };
    for (int a = first; a < end; ++a)
        for (int b = a + 1; b < end;) {
            const KeySignatureCandidate& ra = group.records[std::size_t(a)];
            const KeySignatureCandidate& rb = group.records[std::size_t(b)];
            const SizeRect A = Bounds(ra), B = Bounds(rb);
            const int overlap = std::min(A.x + A.width, B.x + B.width) - std::max(A.x, B.x);
            const int narrower = std::min(A.width, B.width);
            // Columns 100 to 159 and 150 to 189 share 10 of the narrower 40, 250 per mille, and
            // count as duplicates if their rows meet too. The width test also guards the division.
            if (ra.stave != rb.stave || !Meets(A, B) || narrower <= 0 || overlap * 1000 / narrower < 150) {
                ++b;
                continue;
            }
            bool removeA = false;
            // The longer run wins; between equal lengths the more even one, and on a tie the
            // earlier record stays.
            if (ra.count != rb.count)
                removeA = ra.count < rb.count;
            else
                removeA = unevenness(ra) > unevenness(rb);
            if (removeA) {
                remove(a);
                // A different record now stands at a, so it must be compared with all those after
                // it again. When b is removed instead, b stays, as the next record has moved into
                // its place.
                b = a + 1;
            } else {
                remove(b);
            }
        }
    return end;
}

} // namespace qv
