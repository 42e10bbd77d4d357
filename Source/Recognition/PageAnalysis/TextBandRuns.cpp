/*
 * Finds the columns where ink stands out in the three bands of a region. For each band the ink is
 * counted per column, the counts of the items already found are taken off, and stretches at or
 * above a threshold become run entries. The three run lists are then merged in x order into the
 * result, which the optional segmenter works on. The two profiles in TextBandWork are scratch,
 * overwritten for each band and item.
 */
#include "Recognition/PageAnalysis/TextBandRuns.h"

#include <algorithm>

namespace qv {

namespace {

bool EmptyRect(const ShortRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Disjoint rectangles give crossed edges, which EmptyRect reports as empty.
ShortRect Intersection(const ShortRect& a, const ShortRect& b)
{
    return ShortRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
}

} // namespace

bool TextBandList::Append(int a, int b, int c, int d)
{
    const int used = words_[0];
    // Entries fill words 4 to 999, so a list takes 249 of them; word 0 doubles as the next free
    // index.
    if (used + 4 > kWords)
        return false;
    words_[std::size_t(used)] = int16_t(a);
    words_[std::size_t(used + 1)] = int16_t(b);
    words_[std::size_t(used + 2)] = int16_t(c);
    words_[std::size_t(used + 3)] = int16_t(d);
    words_[0] = int16_t(used + 4);
    return true;
}

int BandColumnProfile(const CRunImage& image, const ShortRect& band, std::vector<int16_t>& profile)
{
    profile.assign(std::size_t(std::max(band.right - band.left, 0)), 0);
    if (profile.empty())
        return 0;
    int16_t min = 0, max = 0, mean = 0;
    image.ColumnProfile(band, min, max, mean, profile.data());
    return mean;
}

bool SubtractProfile(const ShortRect& band, std::vector<int16_t>& bandProfile, const ShortRect& item,
                     const std::vector<int16_t>& itemProfile)
{
    const int from = std::max(band.left, item.left), to = std::min(band.right, item.right);
    if (from >= to)
        return false;
    // Each profile counts from its own rectangle's left: with a band from 100 to 200 and an item
    // from 150 to 250, column 150 is bandProfile[50] and itemProfile[0].
    for (int x = from; x < to; ++x) {
        int16_t& value = bandProfile[std::size_t(x - band.left)];
        value = int16_t(value - itemProfile[std::size_t(x - item.left)]);
    }
    return true;
}

int FindThresholdRuns(int threshold, const ShortRect& band, const std::vector<int16_t>& profile, int row,
                      TextBandList& runs)
{
    const int n = std::min<int>(band.right - band.left, int(profile.size()));
    for (int x = 0; x < n;) {
        if (profile[std::size_t(x)] < threshold) {
            ++x;
            continue;
        }
        int end = x, largest = 0;
        while (end < n && profile[std::size_t(end)] >= threshold)
            largest = std::max<int>(largest, profile[std::size_t(end++)]);
        // Threshold 10 over the counts 3, 12, 15, 4 with band.left 50 appends {51, 2, 15, row}.
        if (!runs.Append(band.left + x, end - x, largest, row))
            break;
        x = end;
    }
    return runs.Count();
}

void MergeBandRuns(TextBandList& result, const std::array<TextBandList, 3>& runs, int unit)
{
    struct Run {
        int x, columns, largest, row;
    };
    std::vector<Run> all;
    for (const TextBandList& list : runs)
        for (int i = 0; i < list.Count(); ++i) {
            const int16_t* e = list.Entry(i);
            all.push_back({e[0], e[1], e[2], e[3]});
        }
    // Stable, so runs that start at one x stay in band order, and a merged run keeps the row of
    // its first member.
    std::stable_sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.x < b.x; });
    std::vector<Run> merged;
    for (const Run& r : all) {
        if (!merged.empty() && r.x <= merged.back().x + merged.back().columns + unit) {
            Run& last = merged.back();
            // The max keeps a run that ends inside the previous one from shortening it. A run at
            // 100 of 20 columns with unit 4 takes in runs starting up to 124.
            last.columns = std::max(last.x + last.columns, r.x + r.columns) - last.x;
            last.largest = std::max(last.largest, r.largest);
            continue;
        }
        merged.push_back(r);
    }
    for (const Run& r : merged)
        if (!result.Append(r.x, r.columns, r.largest, r.row))
            break;
}

int FindBandColumnRuns(const CRunImage& image, const StaffEntry& staff, TextBandWork& work,
                       const TextBandRegion& region, const TextBandSegmenter& segment)
{
    if (EmptyRect(region.bands[0]))
        return 0;
    const int s = staff.lineSpacing, t = staff.lineThickness;
    for (int b = 0; b < 3; ++b) {
        const ShortRect& band = region.bands[std::size_t(b)];
        TextBandList& runs = work.runs[std::size_t(b)];
        const int mean = BandColumnProfile(image, band, work.bandProfile);
        // Ink the neighbouring staves' items already explain goes; items
        // grown into each other give their common columns once.
        const TextBandList& items = b < 2 ? work.upperItems : work.lowerItems;
        int previousRight = 0;
        bool processed = false;
        for (int i = 0; i < items.Count() && !EmptyRect(band); ++i) {
            const int16_t* e = items.Entry(i);
            ShortRect r = Intersection(ShortRect{e[0], e[1], e[2], e[3]}, band);
            if (EmptyRect(r))
                continue;
            // Widened only after the first test, so an item outside the band never reaches into
            // it; the clip that follows keeps the widened columns inside the band's profile.
            r.left = int16_t(std::max(r.left - s, 0));
            r.right = int16_t(std::min(r.right + s, image.Width()));
            if (processed && r.left <= previousRight + s)
                r.left = int16_t(previousRight + s);
            r = Intersection(r, band);
            if (EmptyRect(r))
                continue;
            r.top = band.top;
            BandColumnProfile(image, r, work.itemProfile);
            SubtractProfile(band, work.bandProfile, r, work.itemProfile);
            previousRight = r.right;
            processed = true;
        }
        // The mean was taken before the subtraction: s = 20 and mean 5 give 10 + 20 + 5 = 35.
        const int16_t threshold = int16_t((s >> 1) + s + (b == 1 ? t : mean));
        runs.MarkLatest();
        if (!EmptyRect(band))
            FindThresholdRuns(threshold, band, work.bandProfile, (band.top + band.bottom) >> 1, runs);
    }
    work.result.MarkLatest();
    // The run lists are appended to, not cleared, in this function and are merged from their first
    // entry, so runs left from an earlier call come in again.
    MergeBandRuns(work.result, work.runs, image.PageUnit());
    if (segment)
        segment(work);
    return 1;
}

} // namespace qv
