// The column runs of a text region between staves: where the ink of each of
// its three bands clearly stands out, once the ink of the items already
// given to the neighbouring staves is taken out. The text segmentation
// merges the three lists and cuts the words from them.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

// A list of 16-bit words: word 0 the words in use (entries start at word 4),
// word 1 where the entries of the latest addition start; 4 words an entry.
// An item entry is a rectangle {left, top, right, bottom}; a run entry
// {first column, columns, largest column count, row}.
class TextBandList {
public:
    static constexpr int kWords = 1000;
    static constexpr int kFirst = 4;

    TextBandList() { Clear(); }
    void Clear()
    {
        words_.fill(0);
        words_[0] = words_[1] = kFirst;
    }
    int Used() const { return words_[0]; }
    int LatestStart() const { return words_[1]; }
    void MarkLatest() { words_[1] = words_[0]; }
    int Count() const { return (words_[0] - kFirst) / 4; }
    const int16_t* Entry(int i) const { return &words_[std::size_t(kFirst + 4 * i)]; }
    // Appends an entry; false (nothing added) once the list holds kWords.
    bool Append(int a, int b, int c, int d);

private:
    std::array<int16_t, kWords> words_;
};

struct TextBandWork {
    TextBandList result;
    std::array<TextBandList, 3> runs; // one per band
    std::vector<int16_t> bandProfile;
    std::vector<int16_t> itemProfile;
    TextBandList upperItems; // the items of the first and second band
    TextBandList lowerItems; // and of the third
};

// The three bands in the caller's order (right and bottom exclusive).
struct TextBandRegion {
    std::array<ShortRect, 3> bands;
};

// The text segmentation's step after the merge.
using TextBandSegmenter = std::function<void(TextBandWork&)>;

// Black pixels per column of band into profile (resized to its width);
// their mean, 0 for an empty band or one off the page.
int BandColumnProfile(const CRunImage& image, const ShortRect& band, std::vector<int16_t>& profile);
// Takes item's column profile off band's over their common columns; false
// when they share none.
bool SubtractProfile(const ShortRect& band, std::vector<int16_t>& bandProfile, const ShortRect& item,
                     const std::vector<int16_t>& itemProfile);
// Appends {first column, columns, largest value, row} for every stretch of
// columns at or above threshold; the number of entries in the list.
int FindThresholdRuns(int threshold, const ShortRect& band, const std::vector<int16_t>& profile, int row,
                      TextBandList& runs);
// The runs of the three lists in x order into result, a run that starts
// within unit columns of the previous one's end joined to it.
void MergeBandRuns(TextBandList& result, const std::array<TextBandList, 3>& runs, int unit);

// 0, touching nothing, when the first band is empty; else fills the three
// run lists, merges them into the result list and runs segment (when given).
int FindBandColumnRuns(const CRunImage& image, const StaffEntry& staff, TextBandWork& work,
                       const TextBandRegion& region, const TextBandSegmenter& segment = {});

} // namespace qv
