/*
 * Searches the paper above a staff for chord diagrams (small grids of string and fret lines) and
 * turns each into a chord record. For one or two bands above the staff, the finder collects
 * upright lines, splits and traces them, groups evenly spaced ones into a set, and hands each
 * set's box to the reader, which measures fret lines and strings, then dots, open marks and a
 * barre. The candidates are kept in m_lines, which is refilled for each band, so splitting,
 * tracing and grouping depend on running in that order. The reader itself appends a diagram to the
 * chord list; its box travels back separately for the page's locator. The list can then give a
 * diagram its printed name and emit it to the score builder.
 */
#include "Recognition/Locators/ChordDiagrams.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LineTracing.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveBands.h"
#include "Recognition/PageContext.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/ChordSymbol.h"
#include "Score/ApplicationProperty.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>

namespace qv {

namespace {

// Narrows page coordinates to 16 bits without a range check, so they must fit before they get
// here.
ShortRect Short(int left, int top, int right, int bottom)
{
    return ShortRect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

// Stave line j of a staff at its first breakpoint.
int LineAtStart(const StaffEntry& e, int j)
{
    const StaveBreakpoint& b = e.breakpoints[0];
    return b.lineY[std::clamp(j, 0, std::max(b.lineCount - 1, 0))];
}

int BottomLine(const StaveBreakpoint& b)
{
    // A lineCount of 0 still reads entry 0 and not the entry before the array.
    return b.lineY[std::max(b.lineCount - 1, 0)];
}

// A running-mean cluster of distances.
struct Cluster {
    int value = 0;
    int count = 0;
};

// Joins d to the first cluster within the tolerance, not the nearest, so the order in which
// distances arrive can change the result.
void AddToClusters(std::vector<Cluster>& clusters, int d, int tolerance)
{
    for (Cluster& c : clusters)
        if (std::abs(d - c.value) <= tolerance) {
            // The mean is kept as a rounded integer: a cluster at 10 with two votes that takes 12
            // becomes (12 + 20 + 1) / 3 = 11.
            c.value = (d + c.value * c.count + (c.count + 1) / 2) / (c.count + 1);
            ++c.count;
            return;
        }
    clusters.push_back(Cluster{d, 1});
}

} // namespace

// ---- the chord list ---------------------------------------------------------

void CLocMgrGuitarChord::AddDiagram(int nStaff, const IntRect& r, const CGuitarChunkData& chord)
{
    // The list takes ownership of the item; rect and chord are copied into it, so the caller's
    // objects may change afterwards.
    auto pItem = std::make_unique<TChordData>();
    pItem->staff = nStaff;
    pItem->rect = r;
    pItem->chord = chord;
    Append(std::move(pItem));
}

// Gives a printed word to the first diagram it stands over. True means that the word lies at a
// diagram, even when its text is no chord symbol and the record stays as it was.
bool CLocMgrGuitarChord::AttachChordName(const IntRect& word, const CString& text)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto& item = static_cast<TChordData&>(GetAt(i));
        const IntRect& b = item.rect;
        const int h = b.Height();
        // Tenths keep the test in integers. For a diagram with top 100 and height 50, the word
        // must end below row 70, start below row 35 and above row 150, and share a column with the
        // diagram.
        if (!(word.top < b.bottom && 10 * word.bottom > 10 * b.top - 6 * h && 10 * word.top > 10 * b.top - 13 * h &&
              word.left < b.right && b.left < word.right))
            continue;
        CGuitarChunkData name;
        // Parsing into a separate record means that a failed parse cannot damage the grid's
        // record. Only the bytes before kGrid are copied over.
        if (ParseChordSymbol(text, &name)) {
            // The name's fields, the grid kept.
            std::copy(name.bytes.begin(), name.bytes.begin() + CGuitarChunkData::kGrid, item.chord.bytes.begin());
        }
        return true;
    }
    return false;
}

void CLocMgrGuitarChord::EmitItem(int i, CScoreBuilder& builder, int nCursor)
{
    // The cast relies on the item being a TChordData, which is what AddDiagram appends.
    const TChordData& item = static_cast<const TChordData&>(GetAt(i));
    builder.EmitChordSymbol(nCursor, item.rect, item.chord, false, 0);
}

// ---- the finder ---------------------------------------------------------------

ChordDiagramFinder::ChordDiagramFinder(const CRunImage& runs, const StaffTable& table, CLocMgrGuitarChord& chords,
                                       ChordDiagramOptions options)
    : m_runs(runs), m_table(table), m_chords(chords), m_options(options), m_unit(std::max(runs.PageUnit(), 1))
{
}

// Returns the boxes of the diagrams above staff d, the lower band's first. As a side effect each
// of them has already been added to the chord list by ReadChordDiagram. A staff index out of
// range, a tiny line spacing or a staff without breakpoints gives an empty result.
std::vector<IntRect> ChordDiagramFinder::FindChordDiagrams(int d)
{
    m_lines.clear();
    if (d < 0 || d >= std::min(m_table.staffCount, kMaxStaves))
        return {};
    const StaffEntry& staff = m_table.entries[d];
    const StaffEntry* previous = d > 0 ? &m_table.entries[d - 1] : nullptr;
    const StaffEntry* next = d + 1 < std::min(m_table.staffCount, kMaxStaves) ? &m_table.entries[d + 1] : nullptr;
    const int space = staff.lineSpacing;
    if (space < 2 || staff.breakpointCount < 1)
        return {};
    const int u = m_unit;
    const StaveBreakpoint atLeft = StaffEntryLinesAt(staff, staff.left);
    const StaveBreakpoint atRight = StaffEntryLinesAt(staff, staff.right);
    // The mean of both ends stands for a staff that slopes: a top line running from row 200 to row
    // 208 is taken at 204.
    const int topLine = (atLeft.lineY[0] + atRight.lineY[0]) / 2;
    const int height = BottomLine(atLeft) - atLeft.lineY[0];
    StaveBands bands;
    StaffBands(staff, previous, next, m_runs.Height(), bands);
    int above = 0; // the lowest line of the staff above
    if (previous != nullptr) {
        const StaveBreakpoint& first = previous->breakpoints[0];
        const StaveBreakpoint& last = previous->breakpoints[std::max(previous->breakpointCount - 1, 0)];
        // The lower end of a sloping staff above counts, so that its lines stay out of the band.
        // The 0 also keeps the band on the page.
        above = std::max({BottomLine(first), BottomLine(last), 0});
    }
    // Rows grow downward, so the min picks the higher start and the max stops it at the staff
    // above. With topLine 400, u 3 and height 40 the second choice is 317; if the staff above ends
    // at row 320, the band starts at 320.
    const int top = std::max(std::min<int>(bands.upper.top, topLine - u - 2 * height), above);
    const int bottom = topLine - u;
    const int left = std::max(staff.left, 0), right = std::min(m_runs.Width(), staff.right + space);
    std::vector<IntRect> found = FindInBand(d, Short(left, top, right, bottom), {});
    // Diagrams set in two staggered rows put the upper row more than two
    // staff heights above the staff: a second band above the first, below
    // the staff above, whose lines belong to no grid read already.
    const int upperTop = std::max(topLine - u - 4 * height, above);
    // With the numbers above, upperTop is 400 - 3 - 160 = 237. When the staff above already limits
    // the first band, both tops are equal and there is no second search.
    if (upperTop < top) {
        std::vector<IntRect> upper = FindInBand(d, Short(left, upperTop, right, top), found);
        found.insert(found.end(), upper.begin(), upper.end());
    }
    return found;
}

// Runs the whole search in one band and returns the boxes that could be read. The former contents
// of m_lines are lost, which is why grids read earlier come in through taken.
std::vector<IntRect> ChordDiagramFinder::FindInBand(int d, const ShortRect& band, const std::vector<IntRect>& taken)
{
    m_lines.clear();
    const int space = m_table.entries[d].lineSpacing;
    const int u = m_unit;
    if (band.right <= band.left || band.bottom <= band.top)
        return {};

    // Columns dark over two and a quarter spaces: upright lines.
    std::vector<int16_t> profile(std::size_t(band.right - band.left), 0);
    int16_t lo = 0, hi = 0, mean = 0;
    m_runs.ColumnProfile(band, lo, hi, mean, profile.data());
    // For a line space of 12 a column needs 24 + 3 = 27 dark rows.
    const int tall = 2 * space + space / 4;
    for (int c = 0; c < int(profile.size()) && int(m_lines.size()) < kMaxCandidates;) {
        if (profile[std::size_t(c)] < tall) {
            ++c;
            continue;
        }
        const int start = c;
        while (c < int(profile.size()) && profile[std::size_t(c)] >= tall)
            ++c;
        // Touching tall columns make one candidate, even when they belong to several lines;
        // SplitLineCandidates separates them. Rows stay 0 until the lines are traced below.
        m_lines.push_back(DiagramLine{int16_t(band.left + start), int16_t(c - start), 0, 0});
    }
    if (m_lines.empty())
        return {};
    // This must come before the tracing, which needs the columns of one single line, and it uses
    // the profile of the same band.
    SplitLineCandidates(space, 0, band, profile);

    // Each line's rows, then its columns widened to the ink beside it.
    for (DiagramLine& line : m_lines) {
        ShortPoint topEnd, bottomEnd;
        // The trace can follow a line beyond the band's rows, so a line's top and bottom may lie
        // outside the band.
        TraceVerticalLine(m_runs, Short(line.x, band.top, line.Right(), band.bottom), u, topEnd, bottomEnd);
        line.top = topEnd.y;
        line.height = int16_t(std::max(bottomEnd.y - topEnd.y, 0));
        const int wl = std::max(line.x - 4 * u, 0), wr = std::min(line.Right() + 4 * u, m_runs.Width());
        const int wt = std::max(line.top - u / 2, 0), wb = std::min(line.Bottom() + u / 2, m_runs.Height());
        if (wr <= wl || wb <= wt)
            continue;
        std::vector<int16_t> window(std::size_t(wr - wl), 0);
        int16_t wmin = 0, wmax = 0, wmean = 0;
        m_runs.ColumnProfile(Short(wl, wt, wr, wb), wmin, wmax, wmean, window.data());
        // Columns count as part of the line above about fifteen sixteenths of the darkest one:
        // with wmax 80 the limit is 80 - 88 / 16 = 75.
        const int dark = wmax - (wmax + 8) / 16;
        while (line.x - 1 >= wl && window[std::size_t(line.x - 1 - wl)] > dark) {
            // x and width change together, so the right edge stays where it is while the left edge
            // moves out.
            --line.x;
            ++line.width;
        }
        while (line.Right() < wr && window[std::size_t(line.Right() - wl)] > dark)
            ++line.width;
    }
    // Lines of a grid read in the band below are no new lines.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](const DiagramLine& l) {
                                     // Any overlap of columns and rows is enough. Without this, a
                                     // line traced down from the upper band into a grid already
                                     // read could start the same diagram again.
                                     return std::any_of(taken.begin(), taken.end(), [&](const IntRect& r) {
                                         return l.x < r.right && l.Right() > r.left && l.top < r.bottom &&
                                                l.Bottom() > r.top;
                                     });
                                 }),
                  m_lines.end());
    // Leaving before the grouping means that no grid is read and nothing is added to the chord
    // list.
    if (m_options.suppressed)
        return {};
    return GroupDiagramStrings(d, space);
}

// Reduces each candidate from index first on to one stroke between a steep rise and a steep fall
// of the profile. What is left of a wide candidate past the fall is inserted right behind it and
// handled in the next round, so m_lines can both grow and shrink during the loop.
void ChordDiagramFinder::SplitLineCandidates(int space, std::size_t first, const ShortRect& band,
                                             const std::vector<int16_t>& profile)
{
    // The least change over two columns that counts as an edge: 8 rows for a space of 12.
    const int h = 2 * space / 3;
    const int u = m_unit;
    const int n = int(profile.size());
    // Columns outside the band read as 0, so a line that touches the band's edge still shows a
    // fall there.
    auto p = [&](int column) {
        const int i = column - band.left;
        return i >= 0 && i < n ? int(profile[std::size_t(i)]) : 0;
    };
    // Runs parallel to m_lines and must see the same inserts and erases. A value of -1 means that
    // the scan begins two columns before the candidate; the rest of a split candidate carries its
    // own start.
    std::vector<int> scanFrom(m_lines.size(), -1);
    for (std::size_t i = first; i < m_lines.size();) {
        DiagramLine& cand = m_lines[i];
        const int candEnd = cand.Right();
        const int from = std::max<int>(scanFrom[i] >= 0 ? scanFrom[i] : cand.x - 2, band.left);
        // The rise over two columns.
        int lineStart = -1, c = from + 2;
        for (; c <= candEnd && c < band.right; ++c)
            if (p(c) - p(c - 2) > h) {
                // The steeper of the two steps marks the edge. In the columns 0, 2, 30 the step of
                // 28 beats the step of 2, so the line starts at the column with 30.
                lineStart = p(c) - p(c - 1) > p(c - 1) - p(c - 2) ? c : c - 1;
                break;
            }
        if (lineStart < 0) {
            // A candidate without a rise is no line. i stays as it is because the next candidate
            // has moved into this place.
            m_lines.erase(m_lines.begin() + std::ptrdiff_t(i));
            scanFrom.erase(scanFrom.begin() + std::ptrdiff_t(i));
            continue;
        }
        // The fall over two columns, then each further steep step.
        int lineEnd = candEnd, e = candEnd;
        // Running two columns past the band lets the zeros there end a line at the right edge.
        for (c = lineStart + 2; c < band.right + 2; ++c)
            if (p(c - 2) - p(c) > h) {
                // lineEnd is exclusive: in the columns 30, 30, 2 it is the column holding 2.
                lineEnd = p(c - 1) - p(c) > p(c - 2) - p(c - 1) ? c : c - 1;
                while (c + 1 < band.right && p(c) - p(c + 1) > h) {
                    ++c;
                    lineEnd = c;
                }
                e = c;
                break;
            }
        // Only reached without a break when no fall was found; then the candidate's own end closes
        // the line, kept inside the band and at least one column from its start where the band
        // allows.
        if (c >= band.right + 2)
            e = lineEnd = std::min<int>(std::max(candEnd, lineStart + 1), band.right);
        int start = lineStart, end = std::max(lineEnd, lineStart + 1);
        // A wide line narrowed round its peak.
        if (end - start > std::max(u, h / 2)) {
            int peak = 0, a = start;
            for (int x = start; x < end; ++x)
                if (p(x) > peak) {
                    peak = p(x);
                    a = x;
                }
            // An eighth of the peak, rounded: with a peak of 60, neighbours fewer than 8 rows
            // below it stay in the line.
            const int close = (peak + 4) / 8;
            int l = a, r = a;
            while (l - 1 >= start && peak - p(l - 1) < close)
                --l;
            while (r + 1 < end && peak - p(r + 1) < close)
                ++r;
            // One column is kept on each side of the dark core, but not beyond the edges found
            // above.
            start = std::max(l - 1, lineStart);
            end = std::min(r + 2, std::max(lineEnd, lineStart + 1));
        }
        // At least 2 columns, or half a unit rounded up for units above 4: a unit of 7 asks for 4
        // columns. The line grows to the right in each round, and to the left only as far as its
        // found edge.
        const int least = u > 4 ? (u + 1) / 2 : 2;
        while (end - start < least) {
            if (start > lineStart)
                --start;
            ++end;
        }
        const int rest = candEnd - e;
        // Written before the insert below, since growing m_lines may move its storage and leave
        // cand dangling.
        cand.x = int16_t(start);
        cand.width = int16_t(end - start);
        if (rest > end - start && int(m_lines.size()) < kMaxCandidates) {
            // The rest starts at e and scans from e itself, not from two columns earlier, so the
            // edge just passed is not looked at again.
            m_lines.insert(m_lines.begin() + std::ptrdiff_t(i + 1), DiagramLine{int16_t(e), int16_t(rest), 0, 0});
            scanFrom.insert(scanFrom.begin() + std::ptrdiff_t(i + 1), e);
        }
        ++i;
    }
}

// Lets the distances between neighbouring live lines vote for the string spacing. It returns 0
// when no distance is backed by two votes or the winner is under two units, and the caller then
// falls back on the staff's line space.
int ChordDiagramFinder::EstimateLineSpacing(int space, std::size_t first) const
{
    const int u = m_unit;
    auto centre = [](const DiagramLine& l) { return l.x + (l.width + 1) / 2; };
    // The lines still in play from first on.
    std::vector<std::size_t> live;
    // A width of 0 marks a line that GroupDiagramStrings has dropped.
    for (std::size_t i = first; i < m_lines.size(); ++i)
        if (m_lines[i].width > 0)
            live.push_back(i);
    if (live.size() < 2)
        return 0;
    std::vector<Cluster> clusters;
    int overOne = 0;
    const int tolerance = (u + 1) / 2;
    for (std::size_t k = 0; k + 1 < live.size() && clusters.size() < 20; ++k) {
        const int c0 = centre(m_lines[live[k]]), c1 = centre(m_lines[live[k + 1]]);
        if (k > 0) {
            // The distance across one line also votes, so that a stray stroke between two strings
            // does not hide their spacing. With a space of 12 and centres at 0, 5 and 11, the 11
            // is under 18 and counts.
            const int over = c1 - centre(m_lines[live[k - 1]]);
            if (over > 0 && 2 * over < 3 * space) {
                AddToClusters(clusters, over, tolerance);
                ++overOne;
            }
        }
        const int dist = c1 - c0;
        // A jump of more than two spaces ends the vote, as lines beyond it may belong to another
        // diagram.
        if (dist > 2 * space)
            break;
        if (dist > 0)
            AddToClusters(clusters, dist, tolerance);
    }
    if (clusters.empty())
        return 0;
    Cluster winner = clusters.front();
    for (std::size_t k = 1; k < clusters.size(); ++k) {
        const Cluster& c = clusters[k];
        // More votes win if the distance exceeds two units, and a tie goes to the wider distance
        // while few votes came from across a line. A winner under two units also yields to a wider
        // distance with one vote less: with a unit of 3, a distance of 5 with three votes loses to
        // 11 with two.
        if ((c.count > winner.count && c.value > 2 * u) ||
            (c.count == winner.count && c.value > winner.value && overOne < winner.count) ||
            (c.count >= winner.count - 1 && winner.value < 2 * u && c.value > 2 * u))
            winner = c;
    }
    return winner.count < 2 || winner.value < 2 * u ? 0 : winner.value;
}

// Builds sets of evenly spaced lines from left to right and has each set with the right number of
// gaps read as a diagram. p is the last line accepted, j the one being judged, and gaps the
// spacings covered so far. A fretboard setting of 0 strings makes gapsWanted negative, which
// accepts sets of any size.
std::vector<IntRect> ChordDiagramFinder::GroupDiagramStrings(int d, int space)
{
    std::vector<IntRect> found;
    const int u = m_unit;
    const int gapsWanted = m_options.strings - 1;
    const int count = int(m_lines.size());
    auto nextLive = [&](int i) {
        for (++i; i < count; ++i)
            if (m_lines[std::size_t(i)].width > 0)
                return i;
        return -1;
    };
    auto isLast = [&](int i) { return nextLive(i) < 0; };
    // Dropped lines are marked, not erased, so the indices held in first, p and j stay valid. The
    // mark lasts, so a line dropped for one set is also gone for later ones.
    auto drop = [&](int i) {
        m_lines[std::size_t(i)].width = 0;
        m_lines[std::size_t(i)].height = 0;
    };
    const StaffEntry& staff = m_table.entries[d];
    for (int first = 0; first >= 0 && first < count;) {
        if (m_lines[std::size_t(first)].width == 0) {
            first = nextLive(first);
            continue;
        }
        const int estimate = EstimateLineSpacing(space, std::size_t(first));
        // The estimate is used only below one and three quarter spaces, so under 21 for a space of
        // 12; otherwise the staff's own space serves.
        const int spacing = estimate > 0 && 4 * estimate < 7 * space ? estimate : space;
        int p = first, j = nextLive(first), gaps = 0;
        int setTop = m_lines[std::size_t(first)].top, setBottom = m_lines[std::size_t(first)].Bottom();
        auto X = [&](int i) { return int(m_lines[std::size_t(i)].x); };
        auto L = [&](int i) -> const DiagramLine& { return m_lines[std::size_t(i)]; };
        auto insideSet = [&](int i) {
            // A line is inside when its rows lie within those of the set, widened by one unit at
            // each end.
            const int t = std::max(setTop - u, 0), b = std::min(setBottom + u, m_runs.Height());
            return L(i).top > t && L(i).Bottom() < b;
        };
        while (j >= 0) {
            int gap = X(j) - X(p);
            // Lines that fit no spacing from p are dropped.
            if (gaps == 0 || gaps > gapsWanted) {
                for (;;) {
                    const bool overlaps = L(j).top < L(p).Bottom() && L(p).top < L(j).Bottom();
                    // With spacing 12 and u 3, a gap of 10 is kept outright, a gap of 6 only if
                    // the rows overlap or both lines fit the set, and a gap of 5 is dropped. Gaps
                    // of 24 or more are left for the tests below, which can end the set.
                    const bool keep = gap >= 2 * spacing || std::abs(gap - spacing) < u ||
                                      (gap >= spacing - std::max(u, spacing / 2) &&
                                       (overlaps || (gaps > 1 && insideSet(p) && insideSet(j))));
                    if (keep || isLast(j))
                        break;
                    drop(j);
                    j = nextLive(j);
                    gap = X(j) - X(p);
                    if (gap > 2 * spacing + 2 * u)
                        break;
                }
            }
            // From the third line on, a line lying wholly above the previous one by more than a
            // unit is skipped as no string of this grid.
            if (gaps >= 2 && L(j).Bottom() + u < L(p).top && !isLast(j)) {
                drop(j);
                j = nextLive(j);
                continue;
            }
            if (!isLast(j)) {
                const int k = nextLive(j);
                const int dj = std::abs(X(j) - X(p) - spacing), dk = std::abs(X(k) - X(p) - spacing);
                // The line after j may fit better. With spacing 12, j at 8 and k at 13 from p, the
                // misfits are 4 and 1, so j is dropped.
                if (dk < dj && dk < std::min(2 * u, spacing / 2)) {
                    drop(j);
                    j = k;
                }
            }
            if (!isLast(j)) {
                const int k = nextLive(j);
                const int dj = std::abs(X(j) - X(p) - spacing), dk = std::abs(X(k) - X(p) - spacing);
                // When k fits at least as well, the line whose height is closer to that of p wins,
                // since the strings of one grid have similar lengths.
                if (dk <= dj && std::abs(L(k).height - L(p).height) < std::abs(L(j).height - L(p).height)) {
                    drop(j);
                    j = k;
                }
            }
            gap = X(j) - X(p);
            int step = 1;
            // Such a gap counts as two, so the set still reaches gapsWanted; RegulariseLines later
            // puts a line in the middle.
            if (gaps <= 3 && std::abs(gap - 2 * spacing) < u) {
                step = 2; // a string line missing in the print
            } else {
                // A first gap that is too wide ends the set at once, and so does one after the
                // wanted count, which is how the set stops before the next diagram. With spacing
                // 12 and u 3 the limit is 4, so a gap of 17 ends it and 16 does not.
                if ((gaps == 0 || gaps == gapsWanted || gapsWanted < 0) &&
                    gap - spacing > std::max(u, (spacing + 1) / 3))
                    break;
                if (gaps > 4 && std::abs(gap - spacing) > std::max(u, (spacing + 2) / 4))
                    break;
            }
            if (gaps >= 5) {
                // Past five gaps, paper between two lines ends the set.
                const int white = X(j) - L(p).Right();
                if (white <= std::min(2 * spacing / 3, spacing - u))
                    break;
                // The rows of both lines together are profiled, so a fret line crossing from one
                // to the other leaves ink in every column between them.
                const int t = std::min(L(p).top, L(j).top), b = std::max(L(p).Bottom(), L(j).Bottom());
                std::vector<int16_t> cols(std::size_t(std::max(L(j).Right() - X(p), 1)), 0);
                int16_t mn = 0, mx = 0, me = 0;
                m_runs.ColumnProfile(Short(X(p), t, L(j).Right(), b), mn, mx, me, cols.data());
                int paper = 0;
                for (int x = L(p).Right(); x < X(j); ++x)
                    if (cols[std::size_t(x - X(p))] == 0)
                        ++paper;
                // One blank column suffices when the gap is also off the spacing by a quarter
                // unit; otherwise a third of the columns must be blank, such as 3 of 9.
                if ((paper >= 1 && std::abs(gap - spacing) >= (u + 1) / 4) || 2 * paper >= white - paper)
                    break;
            }
            gaps += step;
            p = j;
            setTop = std::min<int>(setTop, L(p).top);
            setBottom = std::max(setBottom, L(p).Bottom());
            j = nextLive(j);
        }
        if (gaps > 0 && (gaps == gapsWanted || gapsWanted < 0)) {
            // The bottom is cut off one and a half units above the staff's top line at this
            // column, so strings traced into the staff do not bring its lines into the grid.
            const int topLine = StaffEntryLinesAt(staff, X(first)).lineY[0];
            IntRect rect{X(first), setTop, L(p).Right(), std::min(setBottom, topLine - (3 * u) / 2)};
            // A successful read replaces rect with the final box of the grid, so the box stored
            // here is not the one passed in.
            if (rect.bottom > rect.top && ReadChordDiagram(d, rect, spacing) != 0)
                found.push_back(rect);
            // Whether or not the grid could be read, its lines are used up and the search goes on
            // behind them.
            first = nextLive(p);
        } else if (gapsWanted >= 0 && gaps > gapsWanted) {
            // A grid of more strings than the fretboard's: none of its
            // lines starts a set (its last strings alone are no diagram).
            first = nextLive(p);
        } else {
            // The set was too short, so only its first line is given up; the following line may
            // begin a proper set.
            first = nextLive(first);
        }
    }
    return found;
}

// ---- the reader -------------------------------------------------------------

std::vector<LineRun> ChordDiagramFinder::FretLines(const IntRect& rect, int s) const
{
    const int u = m_unit;
    const int width = rect.Width();
    const int rows = rect.Height();
    std::vector<int16_t> prof(std::size_t(rows), 0);
    int16_t mn = 0, mx = 0, mean = 0;
    m_runs.RowProfile(Short(rect.left, rect.top, rect.right, rect.bottom), mn, mx, mean, prof.data());
    // The threshold is the larger of five eighths of the width and a quarter of the way from mean
    // to maximum. For width 80, mean 30 and maximum 78 these are 50 and 42, so g is 50.
    const int g = std::max(width - width / 8 - width / 4, mean + (mx - mean) / 4);
    auto P = [&](int r) { return r >= 0 && r < rows ? int(prof[std::size_t(r)]) : 0; };
    std::vector<LineRun> lines;
    std::vector<int> thickness;
    int k = 0;
    for (int r = 0; r < rows && int(lines.size()) < kMaxLines;) {
        // The first line may just reach the threshold; later ones must exceed it.
        const bool starts = lines.empty() ? P(r) >= g : P(r) > g;
        if (!starts) {
            ++r;
            continue;
        }
        int start = r, end = r;
        while (end < rows && P(end) >= g)
            ++end;
        // The nut may be drawn as runs with a paler row between (a barre
        // arc a few rows below it is no part of it).
        if (lines.empty())
            for (int y = end; y < rows && y <= start + 2 * u; ++y) {
                // One pale row is bridged and two in a row end the nut. Nothing more than two
                // units below its start is added.
                if (P(y) >= g)
                    end = y + 1;
                else if (y > end)
                    break;
            }
        int runStart = start, runEnd = end;
        // A run this thick holds more than a line, so it is cut down to its darkest row and the
        // number of later rows above about seven eighths of that peak.
        if (runEnd - runStart > std::max(2 * u, s / 2)) {
            int peak = 0, at = runStart;
            for (int y = runStart; y < runEnd; ++y)
                if (P(y) > peak) {
                    peak = P(y);
                    at = y;
                }
            int thick = 0;
            for (int y = at; y < runEnd; ++y)
                if (P(y) > peak - (peak + 4) / 8)
                    ++thick;
            runStart = at;
            runEnd = at + std::max(thick, 1);
        }
        // The limit keeps solid areas out: with u 3 and s 12 a line must be thinner than min(9, 7)
        // = 7 rows.
        if (runEnd - runStart < std::min(3 * u, s / 8 + s / 2)) {
            lines.push_back(LineRun{rect.top + runStart, rect.top + runEnd});
            thickness.push_back(runEnd - runStart);
        }
        // Ink right below the run that stays dark: a line inside a dark
        // region (a dot's row or a barre) is no fret line.
        int l = 0, y = end;
        for (; y < rows; ++y) {
            if (P(y) > g) {
                ++l;
                break;
            }
            // A paler row still belongs to the dark region while it holds three quarters of the
            // threshold and the ink is falling steeply over two rows.
            if (P(y) >= g - g / 4 && P(y) < P(y - 2) - s)
                ++l;
            else
                break;
        }
        if (!lines.empty() && l > u / 2 && k > u / 2 && k + l >= thickness.back() + u) {
            lines.pop_back();
            thickness.pop_back();
        }
        // k is carried into the next run: the rows just counted plus those that stay near the
        // threshold until the ink rises above it again.
        k = l;
        for (int z = y; z < rows && P(z) >= g - g / 4; ++z) {
            ++k;
            if (P(z) > g)
                break;
        }
        r = end;
    }
    return lines;
}

// Reads the grid in rect, adds its record to the chord list and sets rect to the grid's final box.
// The result is 0 when the box is no diagram, with rect untouched and nothing added; 1 when an arc
// stands over the top line; and -1 for every other diagram, including one with its barre inside
// the grid.
int ChordDiagramFinder::ReadChordDiagram(int d, IntRect& rect, int spacing)
{
    const int u = m_unit;
    const StaffEntry& staff = m_table.entries[d];
    const int staffTop = LineAtStart(staff, 0), staffBottom = LineAtStart(staff, staff.breakpoints[0].lineCount - 1);
    // A quarter of the staff's height, rounded: 48 rows give 12. It is the expected size for line
    // thickness and spacing below.
    const int s = (staffBottom - staffTop + 2) / 4;
    if (rect.left < 0 || rect.top < 0 || rect.right > m_runs.Width() || rect.bottom > m_runs.Height() ||
        rect.IsEmpty() || s < 1)
        return 0;
    std::vector<LineRun> frets = FretLines(rect, s);

    // String lines: columns dark over most of the grid's height.
    const int rows = rect.Height();
    std::vector<int16_t> cols(std::size_t(rect.Width()), 0);
    int16_t mn = 0, mx = 0, mean = 0;
    m_runs.ColumnProfile(Short(rect.left, rect.top, rect.right, rect.bottom), mn, mx, mean, cols.data());
    std::vector<LineRun> strings;
    // About five eighths of the height: a grid of 80 rows needs more than 50 dark rows in a
    // column, so dots and fret lines alone make no string.
    const int dark = rows - rows / 8 - rows / 4;
    for (int c = 0; c < int(cols.size()) && int(strings.size()) < kMaxLines;) {
        if (cols[std::size_t(c)] <= dark) {
            ++c;
            continue;
        }
        const int start = c;
        while (c < int(cols.size()) && cols[std::size_t(c)] > dark)
            ++c;
        strings.push_back(LineRun{rect.left + start, rect.left + c});
    }

    // The grid must stand above the staff, below the staff above it, and
    // have a grid's counts.
    if (frets.size() < 4 || strings.size() < 4)
        return 0;
    // Ink that reaches below the staff's second line belongs to the staff and not to a diagram
    // above it.
    if (frets.back().end > LineAtStart(staff, 1))
        return 0;
    if (d >= 1 && frets.front().start < LineAtStart(m_table.entries[d - 1], 3))
        return 0;
    // Seven or more uprights that span twice the staff's height are too wide for a diagram.
    if (strings.size() >= 7 && strings.back().end - strings.front().start >= 2 * (staffBottom - staffTop))
        return 0;
    if (strings.size() == 4) {
        // With only four strings, a second gap wider than the first by half a spacing speaks
        // against a grid: gaps of 8 and 14 at spacing 12 are refused.
        const int firstGap = strings[1].start - strings[0].end, secondGap = strings[2].start - strings[1].end;
        if (2 * (secondGap - firstGap) >= spacing)
            return 0;
    }

    // A faint bottom line: the strings reaching on below the last line.
    {
        const int n = int(frets.size()), ns = int(strings.size());
        // n is at least 4 here, so the division is defined; the same holds for the top line below.
        const int fretSpacing = (frets.back().end - frets.front().end + n / 2) / (n - 1);
        const int middle = (frets.back().start + frets.back().end) / 2;
        int longer = 0, sum = 0;
        for (const LineRun& str : strings) {
            ShortPoint topEnd, bottomEnd;
            // Only the rows of the last line are given as the start, and the trace then shows how
            // far each string runs on from there.
            TraceVerticalLine(m_runs, Short(str.start, frets.back().start, str.end, frets.back().end), u, topEnd,
                              bottomEnd);
            const int below = bottomEnd.y - middle;
            if (2 * below >= fretSpacing) {
                ++longer;
                sum += below;
            }
        }
        // Nearly all strings must agree: 5 of 6, or 4 of 4.
        if (longer > 0 && longer >= (ns + 1) - (ns + 2) / 4 && n < kMaxLines) {
            const int shift = (sum + longer / 2) / longer;
            const LineRun last = frets.back();
            const LineRun added{last.start + shift, last.end + shift};
            // Some engravers draw the strings on past the last fret line:
            // only a row with ink between the strings is a faint line.
            int stringInk = 0;
            for (const LineRun& str : strings)
                stringInk += str.end - str.start;
            const int gridWidth = strings.back().end - strings.front().start;
            const int t = std::max(added.start - 1, 0), b = std::min(added.end + 1, m_runs.Height());
            std::vector<int16_t> rowInk(std::size_t(std::max(b - t, 1)), 0);
            int16_t a0 = 0, a1 = 0, a2 = 0;
            if (b > t)
                m_runs.RowProfile(Short(strings.front().start, t, strings.back().end, b), a0, a1, a2, rowInk.data());
            // A row crossing only the strings holds just their ink. With a grid 60 wide and 12
            // columns of string ink, the darkest row needs 12 + 48 / 4 = 24.
            if (a1 >= stringInk + (gridWidth - stringInk) / 4)
                frets.push_back(added);
        }
    }
    // Away from the nut some engravers leave the top fret line out and
    // start the strings a fret higher: that line is added, or every dot
    // would be read a fret too low.
    {
        // Measured again because a bottom line may have been added just above.
        const int n = int(frets.size());
        const int fretSpacing = (frets.back().end - frets.front().end + n / 2) / (n - 1);
        const int middle = (frets.front().start + frets.front().end) / 2;
        int longer = 0, sum = 0;
        for (const LineRun& str : strings) {
            ShortPoint topEnd, bottomEnd;
            TraceVerticalLine(m_runs, Short(str.start, frets.front().start, str.end, frets.front().end), u, topEnd,
                              bottomEnd);
            const int above = middle - topEnd.y;
            if (2 * above >= fretSpacing) {
                ++longer;
                sum += above;
            }
        }
        const int ns = int(strings.size());
        if (longer > 0 && longer >= (ns + 1) - (ns + 2) / 4 && n < kMaxLines) {
            const int shift = (sum + longer / 2) / longer;
            const LineRun first = frets.front();
            // Unlike at the bottom, no ink between the strings is asked for, since this line is
            // not printed. Nothing is added if it would begin above the page.
            if (first.start - shift >= 0)
                frets.insert(frets.begin(), LineRun{first.start - shift, first.end - shift});
        }
    }
    // Comes after the outer lines are complete and before the counts are checked, because it can
    // both remove and insert lines.
    RegulariseLines(frets, s, u);
    RegulariseLines(strings, s, u);
    // The record holds up to 15 strings and 15 lines; and a grid must show
    // the fretboard's strings once its gaps are mended (stems under a beam
    // make a grid of fewer).
    if (frets.size() < 2 || strings.size() < 2 || strings.size() > std::size_t(CGuitarChunkData::kMaxStrings - 1) ||
        frets.size() > 15 || (m_options.strings > 0 && int(strings.size()) != m_options.strings))
        return 0;

    // Dots: the longest level stroke through the middle of each fret space.
    const int ns = int(strings.size());
    int totalWidth = 0;
    for (const LineRun& str : strings)
        totalWidth += str.end - str.start;
    const int I = (totalWidth + (ns + 2) / 2) / ns;
    const int J = (strings.back().end - strings.front().start + (ns + 2) / 2) / (ns - 1);
    // Returns the left and right ends of the stroke crossing a string in the given rows; an empty
    // range of rows gives length 0.
    auto strokeIn = [&](const LineRun& str, int top, int bottom) {
        if (bottom <= top)
            return std::pair<int, int>{0, 0};
        ShortPoint left, right;
        TraceHorizontalLine(m_runs, Short(str.start, top, str.end, bottom), 0, left, right);
        return std::pair<int, int>{left.x, right.x};
    };
    auto shrunk = [&](int top, int bottom, int by) { return std::pair<int, int>{top + by, bottom - by}; };
    // The first pass only gathers the typical dot width, from which the second pass takes its
    // limit; nothing is recorded yet.
    int dotCount = 0, dotTotal = 0;
    for (const LineRun& str : strings)
        for (std::size_t f = 0; f + 1 < frets.size(); ++f) {
            const int h = frets[f + 1].start - frets[f].end;
            if (h <= 2 * u)
                continue;
            // About a quarter of the space is trimmed at each end so that the fret lines
            // themselves are not traced: a space of 20 rows leaves the middle 10.
            const auto [t, b] = shrunk(frets[f].end, frets[f + 1].start, std::max((h + 2) / 4, (u + 1) / 2));
            const auto [x0, x1] = strokeIn(str, t, b);
            const int length = x1 - x0;
            // From one and a half string widths up to less than a string distance: with I 2 and J
            // 13, lengths 3 to 12.
            if (length >= I + (I + 1) / 2 && length < J) {
                ++dotCount;
                dotTotal += length;
            }
        }
    int T = I;
    if (dotCount > 1)
        T = std::max(I, ((2 * dotTotal + 3 * dotCount + 1) / 2) / (3 * dotCount));
    // The grid as printed from its top line: the first fret space is fret
    // 1 (a record left at 0 would put every dot a fret low).
    CGuitarChunkData record;
    // Strings go in the upper four bits and lines in the lower four: 6 strings and 5 lines give
    // 101. This is why neither count may exceed 15.
    record.SetGrid(BYTE(ns * 16 + int(frets.size())));
    record.SetFirstFretByte(1);
    std::vector<bool> dotted(std::size_t(ns), false);
    for (int i = 0; i < ns; ++i) {
        const LineRun& str = strings[std::size_t(i)];
        int best = 0, bestSpace = 0;
        for (std::size_t f = 0; f + 1 < frets.size(); ++f) {
            const int h = frets[f + 1].start - frets[f].end;
            int t = 0, b = 0;
            if (h > 2 * u) {
                std::tie(t, b) = shrunk(frets[f].end, frets[f + 1].start, std::max((h + 2) / 4, (u + 1) / 2));
            } else if (h <= u && frets[f + 1].start - frets[f].start <= 2 * u) {
                continue;
            } else {
                const int all = frets[f + 1].end - frets[f].start;
                std::tie(t, b) = shrunk(frets[f].start, frets[f + 1].end, std::max(u, (all + 2) / 4));
            }
            const auto [x0, x1] = strokeIn(str, t, b);
            const int length = x1 - x0;
            // A stroke reaching three quarters of a string distance past the string on either side
            // is a barre or a fret line and no dot. The longest of the rest wins, so a string gets
            // at most one dot.
            if (length > T + (T + 1) / 2 + 1 && str.start - x0 < 3 * J / 4 && x1 - str.end < 3 * J / 4 &&
                length > best) {
                best = length;
                bestSpace = int(f) + 1;
            }
        }
        if (bestSpace > 0) {
            record.SetStringWord(i, WORD(CGuitarChunkData::kDot + bestSpace));
            dotted[std::size_t(i)] = true;
        }
    }

    // Open strings: a ring (or the string itself) just above the top line.
    int gridTop = frets.front().start;
    for (int i = 0; i < ns; ++i) {
        if (dotted[std::size_t(i)])
            continue;
        const LineRun& str = strings[std::size_t(i)];
        const int wl = std::max(str.start - u, 0), wr = std::min(str.end + u, m_runs.Width());
        // The window above the top line is one spacing and one unit high, and a unit wider than
        // the string on each side.
        const int wt = std::max(frets.front().start - u - spacing, 0), wb = frets.front().start;
        if (wb - wt < 2)
            continue;
        std::vector<int16_t> prof(std::size_t(wb - wt), 0);
        int16_t a = 0, b = 0, c = 0;
        m_runs.RowProfile(Short(wl, wt, wr, wb), a, b, c, prof.data());
        int y = wb - 1, inked = 0;
        // Counts the ink standing directly on the top line. More than a unit of it means that the
        // string itself runs on, which is recorded as open without looking for a ring.
        while (y >= wt && prof[std::size_t(y - wt)] > 0) {
            ++inked;
            --y;
        }
        if (inked > u) {
            record.SetStringWord(i, CGuitarChunkData::kDot);
            continue;
        }
        while (y >= wt && prof[std::size_t(y - wt)] == 0)
            --y;
        // Either there is no mark, or its lowest row lies in the top quarter of the window, too
        // high to belong to this string.
        if (y < wt || y - wt < (wb - wt + 2) / 4)
            continue;
        IntRect ring;
        if (!FindRingMark(y, str.start, str.end, spacing, ring))
            continue;
        const bool inner = i > 0 && i + 1 < ns;
        if (ring.right <= str.start || ring.left >= str.end)
            continue;
        // Beside an inner string the ring must cover the string fully, as a mark of a neighbour
        // could overlap it; for the outer strings any overlap will do.
        if (inner && !(ring.left <= str.start && str.end <= ring.right))
            continue;
        record.SetStringWord(i, CGuitarChunkData::kDot);
        // The rings belong to the diagram, so its box grows upward to hold them.
        gridTop = std::min(gridTop, ring.top);
    }

    // A barre: an arc over the top line.
    IntRect strip{strings.front().start, std::max(frets.front().start - u - spacing - spacing / 2, 0),
                  strings.back().end, std::max(frets.front().start - u, 0)};
    // On success strip becomes the arc's own box, and the strings are matched to those edges
    // below.
    const int barre = FindBarreMark(strip, spacing);
    if (barre == 1) {
        int from = 0, to = 0, fromDist = INT_MAX, toDist = INT_MAX;
        for (int i = 0; i < ns; ++i) {
            // The arc begins at the string whose right edge is nearest its left end and stops at
            // the string whose left edge is nearest its right end.
            const int df = std::abs(strings[std::size_t(i)].end - strip.left);
            const int dt = std::abs(strings[std::size_t(i)].start - strip.right);
            if (df < fromDist) {
                fromDist = df;
                from = i;
            }
            if (dt < toDist) {
                toDist = dt;
                to = i;
            }
        }
        // The barre is stored in the word of its first string, with the last string's index in the
        // top four bits. No fret is written for an arc above the grid.
        record.SetStringWord(from, WORD(record.StringWord(from) | CGuitarChunkData::kBarre | (to << 12)));
    } else {
        // Some engravers draw the barre inside the grid: an arc over the
        // dots of its fret space, across three strings or more, clear of
        // the fret lines.
        const int margin = std::max(2, (u + 1) / 2);
        // The first fret space with a long enough run is taken and the search stops there.
        for (std::size_t f = 0; f + 1 < frets.size(); ++f) {
            const int t = frets[f].end + margin, b = frets[f + 1].start - margin;
            if (b - t < 2)
                continue;
            // The longest run of a row there (traced on, an arc's ends
            // would lead into the dots and the lines below them).
            int runStart = 0, runEnd = 0;
            for (int y = t; y < b; ++y)
                for (int x = strings.front().start; x < strings.back().end;) {
                    // The run containing x may begin before it; going on from its end visits each
                    // run once, and a run without progress ends the row.
                    int16_t rs = int16_t(x), re = 0;
                    const int white = m_runs.FindRunInRow(rs, re, y);
                    if (re <= x)
                        break;
                    if (white == 0 && re - rs > runEnd - runStart) {
                        runStart = rs;
                        runEnd = re;
                    }
                    x = re;
                }
            // Two string distances are the least that three strings span.
            if (runEnd - runStart < 2 * J)
                continue;
            // The strings under it, to three quarters of a spacing beyond
            // its ends (it ends inside the dots of its outer strings).
            int from = -1, to = -1;
            for (int i = 0; i < ns; ++i) {
                const int c = (strings[std::size_t(i)].start + strings[std::size_t(i)].end) / 2;
                // For a run from 100 to 130 and J 12, string centres from 91 to 139 are under it.
                if (4 * c >= 4 * runStart - 3 * J && 4 * c <= 4 * runEnd + 3 * J) {
                    if (from < 0)
                        from = i;
                    to = i;
                }
            }
            if (from < 0 || to - from < 2)
                continue;
            // The strings it covers are stopped at its fret unless a dot of
            // their own lies further up.
            for (int i = from; i <= to; ++i)
                if ((record.StringWord(i) & CGuitarChunkData::kRowMask) == 0)
                    record.SetStringWord(i, WORD(CGuitarChunkData::kDot + int(f) + 1));
            // Barre fret in bits 8 and up, last string in bits 12 and up: fret 1 ending at string
            // index 5 adds 0x5100.
            record.SetStringWord(from, WORD(record.StringWord(from) | CGuitarChunkData::kBarre | ((f + 1) << 8) |
                                            (to << 12)));
            break;
        }
    }
    // Set only now, after every refusal, so that a failed read leaves the caller's box alone. It
    // includes added lines and the rings above.
    rect = IntRect{strings.front().start, gridTop, strings.back().end, frets.back().end};
    m_chords.AddDiagram(d, rect, record);
    return barre == 1 ? 1 : -1;
}

// Finds the commonest distance between lines, removes strays that break it and fills in a single
// line where a gap is twice as wide. Used for frets and strings alike; lines must be sorted, and
// fewer than two are left unchanged.
void ChordDiagramFinder::RegulariseLines(std::vector<LineRun>& lines, int expected, int unit)
{
    if (lines.size() < 2)
        return;
    auto centre = [&](std::size_t i) { return (lines[i].start + lines[i].end) / 2; };
    std::vector<Cluster> clusters;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        AddToClusters(clusters, centre(i) - centre(i - 1), unit);
        if (i >= 2) {
            // The distance across a line votes as well, so the true spacing can win although a
            // stray splits it.
            const int over = centre(i) - centre(i - 2);
            if (2 * over < 3 * expected)
                AddToClusters(clusters, over, unit);
        }
    }
    Cluster best;
    for (const Cluster& c : clusters)
        if (c.count > best.count || (c.count == best.count && c.value > best.value))
            best = c;
    const int b = best.value;
    if (b <= 0)
        return;
    auto gapAt = [&](std::size_t i) { return lines[i + 1].start - lines[i].start; };
    // Three opening lines squeezed into three quarters of a spacing are reduced to the third: with
    // b 12, lines at 0, 4 and 8 leave the one at 8.
    if (lines.size() >= 3 && 2 * gapAt(0) <= b && 2 * gapAt(1) <= b && 4 * (lines[2].start - lines[0].start) <= 3 * b)
        lines.erase(lines.begin(), lines.begin() + 2);
    for (std::size_t i = 1; i + 1 < lines.size();) {
        const int before = gapAt(i - 1), after = gapAt(i);
        const int excess = std::abs(before + after - b);
        // A line goes when its two short gaps together make about one spacing: with b 12 and unit
        // 3, gaps of 5 and 6 miss by 1 only. i is not advanced, so the new neighbours are tested
        // too.
        if ((before < b - unit && after < b - unit && excess < unit) ||
            (before < b && after < b && b - before >= excess && b - after >= excess))
            lines.erase(lines.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i + 1 < lines.size() && lines.size() < std::size_t(kMaxLines); ++i)
        if (std::abs(gapAt(i) - 2 * b) < std::min(2 * unit, (b + 1) / 2)) {
            const LineRun mid{(lines[i].start + lines[i + 1].start) / 2, (lines[i].end + lines[i + 1].end) / 2};
            lines.insert(lines.begin() + std::ptrdiff_t(i + 1), mid);
            // Steps over the line just inserted, so that its own gaps are not examined again.
            ++i;
        }
}

// Tells a ring from other marks, y0 being its lowest row of ink. ring counts only when the result
// is true, since it is already written before the last size test.
bool ChordDiagramFinder::FindRingMark(int y0, int left, int right, int spacing, IntRect& ring) const
{
    // From the mark's lowest row upward through the middle column: black
    // rows of the lower arc, white rows of the hollow between two walls,
    // then the black rows of the upper arc, all within two spacings.
    ShortPoint l, r;
    TraceHorizontalLine(m_runs,
                        Short(std::max(left - spacing / 2, 0), y0, std::min(right + spacing / 2, m_runs.Width()), y0 + 1),
                        0, l, r);
    // The lowest row must hold ink, and less than a spacing of it.
    if (r.x - l.x >= spacing || r.x <= l.x)
        return false;
    const int widest = spacing + spacing / 2;
    int outerLeft = l.x, outerRight = r.x, top = y0;
    bool hollow = false, closed = false;
    int hollowStart = 0, hollowEnd = 0;
    const int mid = (l.x + r.x) / 2;
    for (int y = y0 - 1; y >= 0 && y > y0 - 2 * spacing && !closed; --y) {
        int16_t x = int16_t(mid), end = 0;
        // FindRunInRow moves x to the start of the run holding it and end to its end; 1 means
        // paper and 0 ink.
        if (m_runs.FindRunInRow(x, end, y) == 1) {
            // The hollow: black walls on both sides.
            int16_t lx = int16_t(x - 1), le = 0, rx = end, re = 0;
            if (x < 1 || m_runs.FindRunInRow(lx, le, y) != 0 || m_runs.FindRunInRow(rx, re, y) != 0)
                return false;
            // The hollow is shut below (a cross's legs are not).
            if (!hollow) {
                int16_t bx = x, be = 0;
                // Tested only at the first white row: the row beneath must be black across the
                // whole hollow.
                if (m_runs.FindRunInRow(bx, be, y + 1) != 0 || be < end)
                    return false;
            }
            // Kept from row to row, so the upper arc is compared with the topmost white row.
            hollowStart = x;
            hollowEnd = end;
            hollow = true;
            outerLeft = std::min<int>(outerLeft, lx);
            outerRight = std::max<int>(outerRight, re);
        } else {
            if (end - x > widest)
                return false;
            outerLeft = std::min<int>(outerLeft, x);
            outerRight = std::max<int>(outerRight, end);
            top = y;
            if (hollow) {
                // ... and above.
                if (x > hollowStart || end < hollowEnd)
                    return false;
                closed = true;
                // Follows the remaining black rows of the upper arc, so the box includes its full
                // thickness.
                for (int z = y - 1; z >= 0 && z > y0 - 2 * spacing; --z) {
                    int16_t zx = int16_t(mid), ze = 0;
                    if (m_runs.FindRunInRow(zx, ze, z) != 0)
                        break;
                    top = z;
                }
            }
        }
        if (outerRight - outerLeft >= widest)
            return false;
    }
    if (!closed)
        return false;
    ring = IntRect{outerLeft, top, outerRight, y0 + 1};
    return ring.Height() < widest && ring.Width() < widest;
}

// Looks in strip for a flat arc with both ends turned down. It returns 1 and replaces strip with
// the arc's box, or returns -1 and leaves strip as it was.
int ChordDiagramFinder::FindBarreMark(IntRect& strip, int s) const
{
    const int u = m_unit;
    if (strip.IsEmpty())
        return -1;
    ShortPoint a, b;
    TraceHorizontalLine(m_runs, Short(strip.left, strip.top, strip.right, strip.bottom), 0, a, b);
    const int x1 = a.x, x2 = b.x;
    // Anything shorter than about seven eighths of a spacing is too short for a barre.
    if (x2 - x1 < s - s / 8)
        return -1;
    const int xm = (x1 + x2) / 2;
    auto blackAt = [&](int x, int y) {
        int16_t px = int16_t(x), end = 0;
        return m_runs.FindRunInRow(px, end, y) == 0;
    };
    const int yMid = (a.y + b.y) / 2;
    int row = -1;
    // The middle of an arc lies above its ends, so the search goes up from their mean row first
    // and down only if that fails.
    for (int y = yMid; y >= std::min(a.y, b.y); --y)
        if (blackAt(xm, y)) {
            row = y;
            break;
        }
    if (row < 0)
        for (int y = yMid; y < std::max(a.y, b.y) + 1; ++y)
            if (blackAt(y == yMid ? x1 : xm, y)) {
                row = y;
                break;
            }
    if (row < 0)
        return -1;
    int n = row;
    while (n >= 0 && blackAt(xm, n))
        --n;
    int i = row;
    while (i < m_runs.Height() && blackAt(xm, i))
        ++i;
    // n is the row above the ink in the middle column and i the row below it, so the ink is i - n
    // - 1 rows thick. Thicker ink is no arc.
    if (i - n > 2 * u)
        return -1;
    if (i >= m_runs.Height())
        return -1;
    // Both arms turn down from the ends of the arc's lowest row.
    int16_t ls = int16_t(x1 - 1), le = 0;
    // Row i is paper in the middle, so ink at both ends of this row is what shows the bend.
    if (x1 < 1 || m_runs.FindRunInRow(ls, le, i) != 0 || le <= x1)
        return -1;
    int16_t rs = int16_t(x2 - 1), re = 0;
    if (m_runs.FindRunInRow(rs, re, i) != 0)
        return -1;
    const int depth = (u + 1) / 2;
    int armLeft = ls, prevStart = ls, prevEnd = le, y = i + 1;
    for (; y < m_runs.Height(); ++y) {
        int16_t x = int16_t(prevStart), end = 0;
        // Going down, the left arm may hold its place or lean outward, but not reach further right
        // or more than double its width from one row to the next.
        if (m_runs.FindRunInRow(x, end, y) != 0 || end > prevEnd || end - x > 2 * (prevEnd - prevStart))
            break;
        armLeft = x;
        prevStart = x;
        prevEnd = end;
    }
    // The arm must last about half a unit, counted from row i; a straight line fails here.
    if (y - i < depth)
        return -1;
    const int bottom = y;
    prevStart = rs;
    prevEnd = re;
    int armRight = re;
    for (y = i + 1; y < m_runs.Height(); ++y) {
        // The right arm mirrors the left: each row is probed at the last column of the row above,
        // and its end may not fall back to the left.
        int16_t x = int16_t(std::max(prevEnd - 1, 0)), end = 0;
        const int white = m_runs.FindRunInRow(x, end, y);
        armRight = end;
        if (white != 0 || end < prevEnd || end - x > 2 * (prevEnd - prevStart))
            break;
        prevStart = x;
        prevEnd = end;
    }
    if (y - i < depth)
        return -1;
    strip = IntRect{armLeft, n + 1, armRight, bottom};
    return 1;
}

// ---- the page ---------------------------------------------------------------

ChordDiagramOptions ApplicationChordDiagramOptions()
{
    ChordDiagramOptions options;
    // The string count decides which sets are read: a grid with another number of strings is
    // refused, while 0 lets any number through.
    options.strings = ApplicationIntProperty(PROP_FRETBOARD_STRINGS, CGuitarChunkData::kDefaultStrings);
    options.suppressed = ApplicationBoolProperty(PROP_SUPPRESS_CHORD_SYMBOLS, false);
    return options;
}

void LocateChordDiagrams(const PageContext& page, CPageLocator& locator, const ChordDiagramOptions& options)
{
    // Without a staff table or a built run image there is nothing to measure, and the locator
    // stays unchanged.
    if (page.staffTable == nullptr || !page.runImage.IsBuilt())
        return;
    // The finder fills the locator's chord list directly while it reads; the loop below passes on
    // only the boxes.
    ChordDiagramFinder finder(page.runImage, *page.staffTable, locator.GuitarChords(), options);
    const int count = std::min(page.staffTable->staffCount, kMaxStaves);
    for (int d = 0; d < count; ++d) {
        const std::vector<IntRect> found = finder.FindChordDiagrams(d);
        // The boxes of a staff are handed over in reverse, the last one found first, unlike the
        // order in which their records joined the chord list.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            locator.AddChordDiagram(-1, *it);
    }
}

} // namespace qv
