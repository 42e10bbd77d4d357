/*
 * Finds whole notes by sliding a probe one and a half staff spaces wide over stave positions,
 * counted in half spaces down from the top line at 0, and passing the probes with an oval's ink
 * profile to a classifier. Run drives two paths: candidate boxes are joined into clusters and
 * scanned within the staff and just beyond it, and dark bands above and below each staff are
 * scanned as ledger lines. Both paths end in ClassifyOnLine or ClassifyInSpace, and from there in
 * ClassifySquare, which makes the hits. Run reads the stored candidates, rests and heads without
 * changing them, so they have to be in place before it is called. Two free functions cut boxes
 * around other parts and group hits into chords.
 */
#include "Recognition/Locators/WholeNotes.h"

#include "Recognition/Locators/DarkBands.h"
#include "Recognition/Locators/LocMgrBarline.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace qv {

namespace {

// Spans are half open, so spans that merely touch do not meet: 0 to 5 and 5 to 9 share nothing.
bool SpansMeet(int a0, int a1, int b0, int b1)
{
    return a0 < b1 && b0 < a1;
}

IntRect BoundingBox(const IntRect& a, const IntRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The share of r's area that o covers, per mille.
int CoverPerMille(const IntRect& r, const IntRect& o)
{
    // Boxes apart in both directions give a negative w and a negative h, whose product would look
    // like a real overlap, so the signs are tested one by one before multiplying.
    const long long w = std::min(r.right, o.right) - std::max(r.left, o.left);
    const long long h = std::min(r.bottom, o.bottom) - std::max(r.top, o.top);
    const long long area = static_cast<long long>(r.Width()) * r.Height();
    if (w <= 0 || h <= 0 || area <= 0)
        return 0;
    // A 20 by 10 box with 10 by 8 of it covered gives 80 * 1000 / 200 = 400. The measure is not
    // symmetric: the area of o plays no part.
    return int(w * h * 1000 / area);
}

} // namespace

CWholeNoteLocator::CWholeNoteLocator(const CRunImage& image, const StaffTable& staves, const CLocMgrBarline* barlines,
                                     Classifier classify)
    : image_(image), staves_(staves), barlines_(barlines), classify_(std::move(classify))
{
}

// Clips the box to the page, since InPage refuses a box that sticks out by even one pixel; a box
// with nothing left after clipping is dropped.
void CWholeNoteLocator::AddCandidate(const IntRect& r)
{
    IntRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image_.Width()),
              std::min(r.bottom, image_.Height())};
    if (!c.IsEmpty())
        candidates_.push_back(c);
}

bool CWholeNoteLocator::InPage(const IntRect& r) const
{
    return !r.IsEmpty() && r.left >= 0 && r.top >= 0 && r.right <= image_.Width() && r.bottom <= image_.Height();
}

int CWholeNoteLocator::PositionY(int s, int x, int p, int* lineCount) const
{
    return StavePositionYAt(staves_.entries[s], x, p, lineCount);
}

// Measures from the box's centre to the staff's outer lines at that column; a centre between them
// has distance 0. On a tie the lower index stays, and -1 comes back when there are no staves.
int CWholeNoteLocator::NearestStaff(const IntRect& r) const
{
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    int best = -1, bestDistance = 0;
    for (int s = 0; s < count; ++s) {
        int n = 0;
        // The first call fills n, which the second needs to find the bottom line, so their order
        // matters.
        const int top = PositionY(s, x, 0, &n), bottom = PositionY(s, x, 2 * (n - 1));
        const int d = y < top ? top - y : y > bottom ? y - bottom : 0;
        if (best < 0 || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

// A barline separates the two boxes when its columns lie wholly inside their common bounding box
// and it shares rows with that box. One that sticks out at either side does not count, and without
// a barline list nothing is separated.
bool CWholeNoteLocator::CrossesBarline(const IntRect& a, const IntRect& b) const
{
    if (barlines_ == nullptr)
        return false;
    const IntRect box = BoundingBox(a, b);
    for (int n = 0; n < barlines_->GetCount(); ++n) {
        const IntRect& c = barlines_->GetAt(n).rect;
        if (c.left >= box.left && c.right <= box.right && SpansMeet(c.top, c.bottom, box.top, box.bottom))
            return true;
    }
    return false;
}

// A box that is empty or not wholly on the page yields zeros, one per column, so callers can index
// the result without a check of their own.
std::vector<int> CWholeNoteLocator::ColumnCounts(const IntRect& r) const
{
    std::vector<int> counts(std::size_t(std::max(r.Width(), 0)), 0);
    if (!InPage(r))
        return counts;
    std::vector<int16_t> profile(counts.size() + 1);
    image_.ColumnSums(SizeRect{r.left, r.top, r.Width(), r.Height()}, profile.data());
    std::copy(profile.begin(), profile.begin() + std::ptrdiff_t(counts.size()), counts.begin());
    return counts;
}

// Works on the black pixels of two adjacent columns together, so the result runs from 0 to twice
// the strip's height. Pairs begin at the columns from up to but not including to, which means
// column to itself is read as well and has to be on the page.
int CWholeNoteLocator::StripExtreme(int from, int to, int top, int bottom, bool largest) const
{
    if (to <= from || bottom <= top)
        return 0;
    const std::vector<int> counts = ColumnCounts(IntRect{from, top, to + 1, bottom});
    // The search for the smallest starts at two fully black columns, a sum no pair can exceed.
    int extreme = largest ? 0 : bottom - top + bottom - top;
    for (std::size_t c = 0; c + 1 < counts.size(); ++c)
        extreme = largest ? std::max(extreme, counts[c] + counts[c + 1]) : std::min(extreme, counts[c] + counts[c + 1]);
    return extreme;
}

// Tests the left and right thirds of the probe for the upright sides of a head. Each third is cut
// into four strips of rows and the darkest column pair of each strip is summed; as each strip
// picks its own pair, a curved side still adds up. With h = 20 the full sum is 40 and each side
// needs at least 28.
bool CWholeNoteLocator::IsOvalProfile(const IntRect& probe) const
{
    const int w = probe.Width(), h = probe.Height(), x0 = probe.left;
    // Fewer than four rows would leave some of the quarter strips empty.
    if (h <= 3 || w <= 1 || !InPage(probe))
        return false;
    // The bands stop short because the strip reads one column further. With w = 30 the left band
    // reads columns 0 to 9 and the right band 20 to 29, the last one of the probe.
    const std::array<std::pair<int, int>, 2> bands{{{x0, x0 + (2 * w + 3) / 6 - 2}, {x0 + (4 * w + 3) / 6, x0 + w - 2}}};
    for (const auto& [from, last] : bands) {
        int sum = 0;
        for (int q = 0; q < 4; ++q)
            sum += StripExtreme(from, last + 1, probe.top + q * h / 4, probe.top + (q + 1) * h / 4, true);
        if (sum * 1000 < 700 * 2 * h)
            return false;
    }
    return true;
}

// Adds to the side test a hollow test: in the middle half the lightest column pair of each strip
// is summed, and the total must stay below half of full black. Returns the mean fill of the two
// sides per mille, from 700 to 1000, or -1 when the probe is no oval.
int CWholeNoteLocator::MeasureOvalProfile(const IntRect& probe) const
{
    const int w = probe.Width(), h = probe.Height(), x0 = probe.left;
    if (h <= 3 || w <= 1 || !InPage(probe))
        return -1;
    auto band = [&](int from, int to, bool largest) {
        int sum = 0;
        // Capping the end at the probe's last column keeps the column pair of the right band
        // inside the probe, and so on the page.
        for (int q = 0; q < 4; ++q)
            sum += StripExtreme(from, std::min(to, probe.right - 1), probe.top + q * h / 4,
                                probe.top + (q + 1) * h / 4, largest);
        return sum;
    };
    const int left = band(x0, x0 + (2 * w + 3) / 6, true);
    const int middle = band(x0 + (w + 2) / 4, x0 + (3 * w + 2) / 4, false);
    const int right = band(x0 + (4 * w + 3) / 6, x0 + w, true);
    const int full = 2 * h;
    if (left * 1000 < 700 * full || middle * 1000 >= 500 * full || right * 1000 < 700 * full || left < middle ||
        right < middle)
        return -1;
    // With h = 20, full is 40; sides of 34 and 36 give 70 * 1000 / 80 = 875.
    return (left + right) * 1000 / (2 * full);
}

// Asks the classifier about a square around the probe's centre and stores the probe itself, not
// the square, as the hit's box. The note code counts upwards while positions count downwards:
// position 0 gives 136, position 8 gives 128. HasLedgerLines reverses this formula, so the two
// must change together.
void CWholeNoteLocator::ClassifySquare(const IntRect& probe, int staff, int position, bool onLine,
                                       std::vector<WholeNoteHit>& hits) const
{
    const int S = staves_.entries[staff].lineSpacing;
    // Halving before doubling keeps the side even, so the square reaches equally far either way
    // from the centre: S = 15 gives 22 and a side of 44.
    const int side = 2 * (3 * S / 2);
    const int cx = (probe.left + probe.right) / 2, cy = (probe.top + probe.bottom) / 2;
    const IntRect square{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    // A square that leaves the page is dropped, not clipped, so a head close to the page edge
    // gives no hit.
    if (!InPage(square) || probe.IsEmpty())
        return;
    if (classify_ && classify_(square, probe, onLine) == kWholeNoteCode)
        hits.push_back({probe, 136 - position, staff});
}

namespace {

struct Probe {
    int left = 0;
    int score = 0;
    int middle = 0;
};

// The probe b wide at each left edge of box, scored by its black pixels;
// at most kMaxWholeNoteProbes of them (the table is fixed).
int ScoreProbes(const std::vector<int>& counts, int boxLeft, int b, std::array<Probe, kMaxWholeNoteProbes>& probes)
{
    // With 40 columns and b = 23 there are 18 left edges. Where the clamp cuts the number, the
    // probes left out are those at the right end of the box.
    const int offered = int(counts.size()) - b + 1;
    const int n = std::clamp(offered, 0, kMaxWholeNoteProbes);
    int sum = 0;
    for (int c = 0; c < std::min<int>(b, int(counts.size())); ++c)
        sum += counts[std::size_t(c)];
    // The sum slides along: each step adds the column that enters on the right and takes off the
    // one that leaves on the left, instead of adding up b columns anew.
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            sum += counts[std::size_t(i + b - 1)] - counts[std::size_t(i - 1)];
        probes[std::size_t(i)] = Probe{boxLeft + i, sum, 0};
    }
    return n;
}

// A box narrower than the probe widened to it, about its middle.
IntRect WidenToProbe(IntRect box, int b)
{
    // A width of 10 with b = 23 moves the left edge 6 to the left and sets the right edge 23
    // beyond it. The result may leave the page, which both callers test afterwards.
    if (box.Width() < b) {
        box.left -= (b - box.Width()) / 2;
        box.right = box.left + b;
    }
    return box;
}

} // namespace

// Tries the probes from the darkest down and drops any that starts within half a probe width of
// one already accepted. Only the sides of the oval are tested here, while ClassifyInSpace tests
// the hollow too.
void CWholeNoteLocator::ClassifyOnLine(IntRect box, int staff, int position, std::vector<WholeNoteHit>& hits) const
{
    const int S = staves_.entries[staff].lineSpacing;
    const int b = (3 * S + 1) / 2;
    box = WidenToProbe(box, b);
    if (!InPage(box) || b <= 1)
        return;
    std::array<Probe, kMaxWholeNoteProbes> probes;
    const int n = ScoreProbes(ColumnCounts(box), box.left, b, probes);
    // Only the first n entries are filled, so only they are sorted. The stable sort leaves probes
    // of equal ink in order from left to right.
    std::stable_sort(probes.begin(), probes.begin() + n, [](const Probe& a, const Probe& c) { return a.score > c.score; });
    std::vector<int> accepted;
    for (int i = 0; i < n; ++i) {
        const int left = probes[std::size_t(i)].left;
        if (std::any_of(accepted.begin(), accepted.end(), [&](int a) { return std::abs(a - left) < b / 2; }))
            continue;
        const IntRect probe{left, box.top, left + b, box.bottom};
        if (!IsOvalProfile(probe))
            continue;
        // A probe blocks its neighbours once its profile passes, whatever the classifier then
        // says, so a refused probe is not followed by tries a few pixels beside it.
        accepted.push_back(left);
        ClassifySquare(probe, staff, position, true, hits);
    }
}

// Runs over the probes from left to right and keeps the best oval among close ones; the classifier
// sees only those kept at the end, whereas ClassifyOnLine asks it as it goes.
void CWholeNoteLocator::ClassifyInSpace(IntRect box, int staff, int position, std::vector<WholeNoteHit>& hits) const
{
    const int S = staves_.entries[staff].lineSpacing;
    const int b = (3 * S + 1) / 2;
    box = WidenToProbe(box, b);
    if (!InPage(box) || b <= 1)
        return;
    // D is the width of the probe's middle third and also the least distance between kept probes:
    // b = 23 gives a start of 8 and D = 15 - 8 = 7.
    const int middleFrom = (2 * b + 3) / 6, D = (4 * b + 3) / 6 - middleFrom;
    const std::vector<int> counts = ColumnCounts(box);
    const int offered = std::clamp(box.Width() - b + 1, 0, kMaxWholeNoteProbes);
    std::vector<Probe> kept;
    for (int i = 0; i < offered; ++i) {
        const IntRect probe{box.left + i, box.top, box.left + i + b, box.bottom};
        const int score = MeasureOvalProfile(probe);
        if (score < 0)
            continue;
        int middle = 0;
        for (int c = middleFrom; c < middleFrom + D; ++c)
            middle += counts[std::size_t(i + c)];
        const Probe p{probe.left, score, middle};
        // Of probes closer than the middle band, the best oval stays; at an
        // equal score the one with the lighter middle, else the earlier.
        const bool beaten = std::any_of(kept.begin(), kept.end(), [&](const Probe& k) {
            return std::abs(k.left - p.left) < D && (p.score < k.score || (p.score == k.score && p.middle >= k.middle));
        });
        if (beaten)
            continue;
        // No kept probe within D beats p at this point, so all of those give way and the kept ones
        // stay at least D apart. Probes turned down earlier because of one removed here are not
        // tried again.
        kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const Probe& k) { return std::abs(k.left - p.left) < D; }),
                   kept.end());
        kept.push_back(p);
    }
    for (const Probe& p : kept)
        ClassifySquare(IntRect{p.left, box.top, p.left + b, box.bottom}, staff, position, false, hits);
}

// Chooses the staff from the box's own centre, then tests each position whose height falls in the
// box, from the space above the top line to the space below the bottom line: -1 to 9 on five
// lines.
void CWholeNoteLocator::ScanStavePositions(IntRect box, std::vector<WholeNoteHit>& hits) const
{
    const int staff = NearestStaff(box);
    if (staff < 0)
        return;
    const int S = staves_.entries[staff].lineSpacing;
    // The width is tested before the margins are added, so they cannot lift a narrow scrap over
    // the limit; S = 15 asks for 11 columns.
    if (box.Width() < (3 * S + 2) / 4)
        return;
    box.left -= (S + 2) / 4;
    box.right += (S + 2) / 4;
    box.top -= (S + 4) / 8;
    box.bottom += (S + 4) / 8;
    box = IntRect{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, image_.Width()),
                  std::min(box.bottom, image_.Height())};
    if (box.IsEmpty())
        return;
    const int x = (box.left + box.right) / 2;
    int n = 0;
    PositionY(staff, x, 0, &n);
    for (int p = -1; p <= 2 * n - 1; ++p) {
        const int y = PositionY(staff, x, p);
        if (y < box.top || y >= box.bottom)
            continue;
        // The rows run from the position above to the one below, about one staff space, which is
        // the height of a head centred on p.
        const IntRect sub{box.left, PositionY(staff, x, p - 1), box.right, PositionY(staff, x, p + 1)};
        if (!InPage(sub))
            continue;
        // The remainder of -1 by 2 is -1 in C++, so odd positions are recognised by a remainder
        // other than 0, not by 1.
        if (p % 2 != 0)
            ClassifyInSpace(sub, staff, p, hits);
        else
            ClassifyOnLine(sub, staff, p, hits);
    }
}

// Adds to hits without clearing it. Hits already in the list count as found, and a new one at the
// same staff and position with overlapping columns is left out.
void CWholeNoteLocator::Run(std::vector<WholeNoteHit>& hits) const
{
    // Candidates a located rest covers are no notes.
    std::vector<IntRect> candidates;
    for (const IntRect& c : candidates_)
        if (std::none_of(rests_.begin(), rests_.end(), [&](const IntRect& r) { return CoverPerMille(c, r) > 399; }))
            candidates.push_back(c);

    // Neighbouring pieces a staff space apart are one cluster, unless a
    // barline stands between them.
    std::vector<IntRect> clusters;
    for (const IntRect& c : candidates) {
        const int staff = NearestStaff(c);
        // This happens only when there are no staves, which is the same for each candidate, so
        // stopping loses nothing.
        if (staff < 0)
            break;
        const int S = staves_.entries[staff].lineSpacing;
        // Only the columns are widened, so pieces join when the gap between them is less than S
        // and they share rows. The cluster itself grows by the candidate's true box.
        const IntRect widened{c.left - S, c.top, c.right + S, c.bottom};
        int first = -1;
        for (int k = 0; k < int(clusters.size());) {
            const IntRect& cl = clusters[std::size_t(k)];
            if (SpansMeet(cl.left, cl.right, widened.left, widened.right) &&
                SpansMeet(cl.top, cl.bottom, widened.top, widened.bottom) && !CrossesBarline(cl, c)) {
                if (first < 0) {
                    first = k;
                    clusters[std::size_t(k)] = BoundingBox(cl, c);
                } else {
                    // A candidate that reaches several clusters ties them into the first. The
                    // erased index lies behind first, which therefore stays valid, and k is not
                    // advanced because the next cluster has moved into its place.
                    clusters[std::size_t(first)] = BoundingBox(clusters[std::size_t(first)], cl);
                    clusters.erase(clusters.begin() + k);
                    continue;
                }
            }
            ++k;
        }
        if (first < 0)
            clusters.push_back(c);
    }

    // Each cluster cut to the rows of every staff it reaches (a space
    // beyond the outer lines), then scanned position by position.
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    std::vector<WholeNoteHit> found;
    for (const IntRect& cl : clusters)
        for (int s = 0; s < count; ++s) {
            const int x = (cl.left + cl.right) / 2;
            int n = 0;
            PositionY(s, x, 0, &n);
            const int top = PositionY(s, x, -2), bottom = PositionY(s, x, 2 * n);
            if (cl.bottom <= top || cl.top >= bottom)
                continue;
            // The staff index is not handed on: ScanStavePositions finds the nearest staff again
            // from the cut box.
            ScanStavePositions(IntRect{cl.left, std::max(cl.top, top), cl.right, std::min(cl.bottom, bottom)}, found);
        }
    // Band hits come after the cluster hits, so where both paths find the same note the box from
    // the cluster stays.
    FromStaffBands(found);
    // A note that two clusters or two staves' rows reach is one note.
    for (const WholeNoteHit& h : found)
        if (std::none_of(hits.begin(), hits.end(), [&](const WholeNoteHit& o) {
                return o.staff == h.staff && o.notePos == h.notePos && SpansMeet(o.box.left, o.box.right, h.box.left, h.box.right);
            }))
            hits.push_back(h);
}

// Scans the bands on both sides of each staff. Hits go to a local list first, because the ledger
// test applies to band hits alone and not to what the caller's list already holds.
void CWholeNoteLocator::FromStaffBands(std::vector<WholeNoteHit>& hits) const
{
    const int count = std::clamp(staves_.staffCount, 0, kMaxStaves);
    for (int s = 0; s < count; ++s) {
        const StaffEntry& entry = staves_.entries[s];
        for (const bool above : {true, false}) {
            std::vector<std::vector<IntRect>> groups;
            FindBandGroups(image_, staves_, s, entry.left, entry.right, above, groups);
            std::vector<WholeNoteHit> found;
            for (const std::vector<IntRect>& group : groups)
                ScanBandGroup(group, s, found);
            for (const WholeNoteHit& h : found)
                if (HasLedgerLines(h))
                    hits.push_back(h);
        }
    }
}

bool CWholeNoteLocator::HasLedgerLines(const WholeNoteHit& h) const
{
    // Every ledger line from the staff out to the note runs through the
    // note's column, at least a probe wide: a bowl of a dynamic mark or a
    // word beside the staff has none.
    const int x = (h.box.left + h.box.right) / 2;
    int n = 0;
    PositionY(h.staff, x, 0, &n);
    const int p = 136 - h.notePos;
    const int step = p < 0 ? -2 : 2;
    // Walks over the even positions from the first ledger line out to the note. A note at -3 needs
    // the line at -2; one at 11 below five lines needs the line at 10. For positions from -1 to 2
    // * n - 1 the loop does not run and the note passes.
    for (int q = p < 0 ? -2 : 2 * n; p < 0 ? q >= p : q <= p; q += step) {
        const int y = PositionY(h.staff, x, q);
        bool line = false;
        // Looking one row to either side allows for a ledger line that lies a pixel off the
        // computed height.
        for (int row = y - 1; row <= y + 1 && !line; ++row) {
            int16_t start = int16_t(x), end = 0;
            line = image_.FindRunInRow(start, end, row) == 0 && end - start >= h.box.Width();
        }
        if (!line)
            return false;
    }
    return true;
}

void CWholeNoteLocator::ScanBandGroup(const std::vector<IntRect>& group, int staff, std::vector<WholeNoteHit>& hits) const
{
    if (group.empty())
        return;
    // The ledger lines and the spaces between and beyond them, from the
    // staff outwards.
    std::vector<IntRect> boxes;
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (k > 0) {
            // A single row halfway between two bands is enough, since ScanGapBox uses just the
            // middle of the box's rows and sets the height itself.
            const int row = (group[k - 1].top + group[k].top) / 2;
            boxes.push_back({group[k - 1].left, row, group[k - 1].right, row + 1});
        }
        boxes.push_back(group[k]);
    }
    const IntRect& first = group.front();
    const IntRect& last = group.back();
    const int cx = (first.left + first.right) / 2;
    int n = 0;
    const int topLine = PositionY(staff, cx, 0, &n), bottomLine = PositionY(staff, cx, 2 * (n - 1));
    const bool above = first.top < topLine;
    // The space beyond the last band is put half the distance from the staff's outer line to the
    // first band further out. With the top line at 100 and the first band at 84 this is -8; below
    // the staff the sign is positive.
    const int beyond = above ? -((topLine - first.top + 1) / 2) : (first.top - bottomLine + 1) / 2;
    boxes.push_back({last.left, last.top + beyond, last.right, last.top + beyond + 1});
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        // Bands and spaces alternate in boxes, so the index counts half spaces outwards. Two bands
        // above the staff give -2, -3, -4 and -5, with the bands on the even positions.
        const int position = above ? -2 - int(k) : 2 * n + int(k);
        SplitAroundNotes(boxes[k], staff, position, hits);
    }
}

// Cuts the box around the known heads of this staff, so that their ink is not probed again, and
// scans the pieces no head touches. Pieces narrower than three quarters of a space are dropped.
void CWholeNoteLocator::SplitAroundNotes(const IntRect& box, int staff, int position,
                                         std::vector<WholeNoteHit>& hits) const
{
    const int S = staves_.entries[staff].lineSpacing;
    const int least = (3 * S + 2) / 4;
    std::vector<IntRect> work{box};
    for (std::size_t k = 0; k < work.size(); ++k) {
        // The box is copied because push_back may move the vector's storage. The loop also visits
        // the pieces added on the way, since another head may lie in them; it ends because each
        // piece is narrower than the box it came from.
        const IntRect b = work[k];
        auto head = std::find_if(heads_.begin(), heads_.end(), [&](const std::pair<int, IntRect>& h) {
            return h.first == staff && SpansMeet(h.second.left, h.second.right, b.left, b.right) &&
                   SpansMeet(h.second.top, h.second.bottom, b.top, b.bottom);
        });
        if (head == heads_.end()) {
            ScanGapBox(b, staff, position, hits);
            continue;
        }
        if (head->second.left - b.left >= least)
            work.push_back({b.left, b.top, head->second.left, b.bottom});
        if (b.right - head->second.right >= least)
            work.push_back({head->second.right, b.top, b.right, b.bottom});
    }
}

void CWholeNoteLocator::ScanGapBox(const IntRect& box, int staff, int position, std::vector<WholeNoteHit>& hits) const
{
    const int S = staves_.entries[staff].lineSpacing;
    if (box.Width() < (3 * S + 2) / 4)
        return;
    const int cx = (box.left + box.right) / 2;
    const int g = PositionY(staff, cx, 2) - PositionY(staff, cx, 0) + 1;
    const int top = (box.top + box.bottom) / 2 - g / 2;
    const IntRect search{box.left, top, box.right, top + g};
    if (!InPage(search))
        return;
    if (position % 2 != 0)
        ClassifyInSpace(search, staff, position, hits);
    else
        ClassifyOnLine(search, staff, position, hits);
}

// Takes the rows of each part that shares columns with r, widened by margin, out of r's rows and
// returns what is left at r's full width, from top to bottom. For rows 0 to 100, a part at 40 to
// 50 and a margin of 5, 0 to 35 and 55 to 100 remain; with least = 40 only the second is returned.
std::vector<IntRect> RowsBesideParts(const IntRect& r, const std::vector<IntRect>& parts, int margin, int least)
{
    std::vector<std::pair<int, int>> free{{r.top, r.bottom}};
    for (const IntRect& part : parts) {
        if (part.IsEmpty() || !SpansMeet(part.left, part.right, r.left, r.right))
            continue;
        const int top = part.top - margin, bottom = part.bottom + margin;
        std::vector<std::pair<int, int>> left;
        for (const auto& [a, b] : free) {
            // A part clear of this stretch leaves it whole; otherwise what remains above and below
            // is kept, which may be both, one or neither.
            if (bottom <= a || top >= b) {
                left.emplace_back(a, b);
                continue;
            }
            if (top > a)
                left.emplace_back(a, top);
            if (bottom < b)
                left.emplace_back(bottom, b);
        }
        free = std::move(left);
    }
    std::vector<IntRect> pieces;
    for (const auto& [a, b] : free)
        if (b - a >= least)
            pieces.push_back({r.left, a, r.right, b});
    return pieces;
}

// Collects hits of one staff whose left edges lie less than a head's width from the chord's first
// hit. Distances are taken from that first hit, so a chord cannot creep sideways: with a = 23 and
// edges at 100, 115 and 125, the last starts a new chord although it is 10 from the second.
std::vector<std::vector<WholeNoteHit>> GroupWholeNoteChords(const std::vector<WholeNoteHit>& hits)
{
    std::vector<std::vector<WholeNoteHit>> chords;
    std::vector<WholeNoteHit> rest = hits;
    if (rest.empty())
        return chords;
    // The width of the very first hit serves as the measure for all the chords.
    const int a = rest.front().box.Width();
    while (!rest.empty()) {
        // This has to be a copy, because the element is erased from rest before the comparisons
        // below use it.
        const WholeNoteHit first = rest.front();
        std::vector<WholeNoteHit> chord{first};
        rest.erase(rest.begin());
        for (auto it = rest.begin(); it != rest.end();) {
            // A chord holds a position once; a second hit at the same position stays in rest and
            // goes to a later chord.
            const bool samePosition = std::any_of(chord.begin(), chord.end(),
                                                  [&](const WholeNoteHit& h) { return h.notePos == it->notePos; });
            if (it->staff == first.staff && std::abs(it->box.left - first.box.left) < a && !samePosition) {
                chord.push_back(*it);
                it = rest.erase(it);
            } else {
                ++it;
            }
        }
        chords.push_back(chord);
    }
    return chords;
}

} // namespace qv
