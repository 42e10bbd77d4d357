/*
 * Finds thick horizontal ink beside a staff by sliding a small probe along it and measuring how
 * black its rows are. FindBandGroups drives the search: stave positions place each probe,
 * MeasureDarkRows turns it into a box and a mean row, and JoinBand merges overlapping hits into
 * the band still open. Each band keeps the row it was reached from, and the distance between the
 * two sets the next step outwards. Bands found that way join the list being walked, so the search
 * goes on from them until no new ones turn up.
 */
#include "Recognition/Locators/DarkBands.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

StaveLinesAt::StaveLinesAt(const StaffEntry& entry, int x)
{
    lines.x = x;
    StaffEntryLinesAtX(lines, entry);
    // At least one line is assumed even when none was found, so Y can index lineY[0] and the last
    // line without a check.
    count = std::clamp<int>(lines.lineCount, 1, kMaxStaveLines);
    spacing = count > 1 ? (lines.lineY[count - 1] - lines.lineY[0]) / (count - 1) : entry.lineSpacing;
}

// With lines at 100, 120, 140, 160 and 180, Y(3) is 130, the middle of the second space, Y(-2) is
// 80 and Y(10) is 200. Multiplying by the spacing before halving keeps whole spaces exact when the
// spacing is odd.
int StaveLinesAt::Y(int p) const
{
    if (p < 0)
        return lines.lineY[0] + p * spacing / 2;
    if (p > 2 * (count - 1))
        return lines.lineY[count - 1] + (p - 2 * (count - 1)) * spacing / 2;
    if (p % 2 == 0)
        return lines.lineY[p / 2];
    return (lines.lineY[p / 2] + lines.lineY[p / 2 + 1]) / 2;
}

int StavePositionYAt(const StaffEntry& entry, int x, int p, int* lineCount)
{
    const StaveLinesAt at(entry, x);
    if (lineCount != nullptr)
        *lineCount = at.count;
    return at.Y(p);
}

namespace {

// Ends are exclusive, so boxes that merely touch do not overlap.
bool Overlaps(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

IntRect ClipToImage(const CRunImage& image, const IntRect& r)
{
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.Width()),
            std::min(r.bottom, image.Height())};
}

// Joins a result into the current band (or closes the current one and
// starts a new band with it).
void JoinBand(std::vector<DarkBand>& list, DarkBand*& current, DarkBand& open, const DarkBand& result, int reference)
{
    // current is either null or points at open, so open must outlive the caller's scan. Hits must
    // overlap in rows as well as columns to join.
    if (current != nullptr && Overlaps(current->box, result.box)) {
        current->box = {std::min(current->box.left, result.box.left), std::min(current->box.top, result.box.top),
                        std::max(current->box.right, result.box.right),
                        std::max(current->box.bottom, result.box.bottom)};
        // A running average rounded up, which weights later hits more: rows 80, 84 and 84 give 82
        // and then 83.
        current->meanRow = (current->meanRow + result.meanRow + 1) / 2;
        current->referenceRow = (current->referenceRow + reference + 1) / 2;
        return;
    }
    // Only a hit that fails to join closes a band; the caller has to push the last one itself when
    // its scan ends.
    if (current != nullptr)
        list.push_back(*current);
    open = result;
    open.referenceRow = reference;
    current = &open;
}

} // namespace

DarkBand MeasureDarkRows(const CRunImage& image, const IntRect& probe)
{
    DarkBand band;
    const int w = probe.Width();
    if (w <= 0 || probe.Height() < 2)
        return band;
    // A probe reaching outside the image counts as having no dark rows; callers clip it or skip it
    // beforehand.
    if (probe.left < 0 || probe.top < 0 || probe.right > image.Width() || probe.bottom > image.Height())
        return band;
    long long rows = 0;
    int dark = 0;
    // One row profile serves every pair of rows.
    std::vector<int16_t> profile(std::size_t(probe.Height()) + 1);
    int16_t lo, hi, mean;
    image.RowProfile(ShortRect{int16_t(probe.left), int16_t(probe.top), int16_t(probe.right), int16_t(probe.bottom)},
                     lo, hi, mean, profile.data());
    for (int j = 0; j + 1 < probe.Height(); ++j) {
        const int count = profile[std::size_t(j)] + profile[std::size_t(j + 1)];
        // For a probe 30 wide a pair has 60 pixels: 42 black ones are not enough, 43 are.
        if (count * 1000LL <= 700LL * 2 * w)
            continue;
        const IntRect r{probe.left, probe.top + j, probe.right, probe.top + j + 2};
        // The box keeps the probe's full width and spans from the first dark pair to the last,
        // lighter rows between them included.
        band.box = dark == 0 ? r : IntRect{band.box.left, std::min(band.box.top, r.top), band.box.right,
                                           std::max(band.box.bottom, r.bottom)};
        // A pair counts by its upper row: dark rows 100 to 102 form the pairs 100 and 101, giving
        // a mean row of 100 and a box ending at 103.
        rows += probe.top + j;
        ++dark;
    }
    band.meanRow = dark > 0 ? int(rows / dark) : 0;
    return band;
}

void FindBandGroups(const CRunImage& image, const StaffTable& staves, int s, int from, int to, bool above,
                    std::vector<std::vector<IntRect>>& groups)
{
    const StaffEntry& entry = staves.entries[s];
    const int S = entry.lineSpacing;
    // A probe is e wide and 2f + 1 rows high; a spacing of 20 gives 30 columns and 11 rows.
    const int e = (3 * S + 1) / 2, f = (S + 2) / 4;
    std::vector<DarkBand> bands;
    if (from >= to - e + 1 || S <= 0)
        return;

    // First bands, a space outside the outer line.
    DarkBand open;
    DarkBand* current = nullptr;
    for (int x = from; x < to - e + 1; x += 2) {
        int n = 0;
        // Called only for the line count here, which places the bottom line at position 2(n - 1)
        // and the probe below it at 2n.
        StavePositionYAt(entry, x, 0, &n);
        const int line = above ? StavePositionYAt(entry, x, 0) : StavePositionYAt(entry, x, 2 * (n - 1));
        const int m = above ? StavePositionYAt(entry, x, -2) : StavePositionYAt(entry, x, 2 * n);
        const IntRect probe = ClipToImage(image, IntRect{x, m - f, x + e, m + f + 1});
        if (probe.IsEmpty())
            continue;
        const DarkBand result = MeasureDarkRows(image, probe);
        if (result.box.IsEmpty())
            continue;
        JoinBand(bands, current, open, result, line);
    }
    if (current != nullptr)
        bands.push_back(*current);

    // Bands stacked beyond, one spacing at a time, up to the neighbouring
    // staff; a band found is searched beyond in turn.
    const int count = std::clamp(staves.staffCount, 0, kMaxStaves);
    // Walked by index and copied below, because JoinBand and the push at the end append to this
    // same list and may move its storage.
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const DarkBand band = bands[k];
        if (band.box.Width() < e)
            continue;
        DarkBand stackOpen;
        DarkBand* stacked = nullptr;
        for (int x = band.box.left; x <= band.box.right - e; x += 2) {
            // The band's reference row is mirrored across its mean row: a band at 80 found from a
            // line at 100 is searched beyond at 60, and a band found there at 40.
            const IntRect probe{x, 2 * band.meanRow - band.referenceRow - f, x + e,
                                2 * band.meanRow - band.referenceRow + f + 1};
            if (probe.left < 0 || probe.top < 0 || probe.right > image.Width() || probe.bottom > image.Height())
                continue;
            const DarkBand result = MeasureDarkRows(image, probe);
            if (result.box.IsEmpty())
                continue;
            const int u = result.meanRow, v = band.meanRow;
            // A hit closer than half a space would be the same ink found again, not a band beyond
            // it.
            if (std::abs(u - v) < (S + 1) / 2 || u < 0 || u >= image.Height())
                continue;
            const int cx = (result.box.left + result.box.right) / 2;
            // Ink at or past the facing outer line of the next staff belongs to that staff; the
            // case below does the same for the staff above.
            if (u > v && s + 1 < count && u >= StavePositionYAt(staves.entries[s + 1], cx, 0))
                continue;
            if (u < v && s > 0) {
                int n = 0;
                StavePositionYAt(staves.entries[s - 1], cx, 0, &n);
                if (u <= StavePositionYAt(staves.entries[s - 1], cx, 2 * (n - 1)))
                    continue;
            }
            JoinBand(bands, stacked, stackOpen, result, v);
        }
        if (stacked != nullptr)
            bands.push_back(*stacked);
    }

    // Grouped by horizontal overlap, in list order.
    std::vector<std::vector<IntRect>> found;
    for (const DarkBand& band : bands) {
        const IntRect entryBox{band.box.left, band.meanRow, band.box.right, band.meanRow + 1};
        // A band goes to the first group it overlaps and groups are never merged: with groups over
        // columns 0-30 and 50-80, a band over 20-60 joins the first and leaves the second apart.
        auto group = std::find_if(found.begin(), found.end(), [&](const std::vector<IntRect>& g) {
            return std::any_of(g.begin(), g.end(),
                               [&](const IntRect& r) { return r.left < entryBox.right && entryBox.left < r.right; });
        });
        if (group == found.end())
            found.push_back({entryBox});
        else
            group->push_back(entryBox);
    }
    // Appended, so groups already in the caller's list are kept.
    groups.insert(groups.end(), found.begin(), found.end());
}

} // namespace qv
