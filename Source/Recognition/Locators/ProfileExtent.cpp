/*
 * Measures how far a shape reaches along a profile by scanning inward from a chosen end. Both
 * scans set their thresholds from the profile's rounded mean, and look for a local dip or rise
 * when the first answer is too long for the expected extent. The square window is worked out from
 * a rectangle alone.
 */
#include "Recognition/Locators/ProfileExtent.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

struct EndReader {
    const int16_t* values;
    int count;
    bool bFromEnd;
    int operator[](int distance) const { return values[bFromEnd ? count - 1 - distance : distance]; }
};

int RoundedMean(const int16_t* values, int count)
{
    long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return int((sum + count / 2) / count);
}

} // namespace

int ProfileRunFromEnd(const int16_t* values, int count, int a, int b, bool bFromEnd)
{
    if (count <= 0)
        return 0;
    const EndReader v{values, count, bFromEnd};
    const int level = std::min((b + 1) / 2 + 1, RoundedMean(values, count));
    // Starting about a quarter of the height in keeps low entries at the tip from ending the scan;
    // b = 12 starts at distance 3.
    int d = std::min((b + 2) / 4, count - 1);
    while (d < count - 1 && v[d] >= level)
        ++d;
    const int result = d + 1;
    if (result < 4 * a / 3)
        return result;
    // Too long for the expected size: the first clear dip near it.
    const int last = std::min(count - 4, (5 * a + 2) / 4);
    // The cap of count - 4 keeps p + 3 inside the profile; a = 12 searches distances 9 to 15.
    for (int p = (3 * a + 2) / 4; p <= last; ++p) {
        if (p < 3)
            continue;
        int greater = 0, smaller = 0;
        for (int k = 1; k <= 3; ++k)
            for (const int q : {p - k, p + k}) {
                greater += v[q] > v[p];
                smaller += v[q] < v[p];
            }
        if (greater - smaller > 3)
            return p + 1;
    }
    return result;
}

int ProfileEdgeFromEnd(const int16_t* values, int count, int a, bool bFromEnd)
{
    if (count <= 0)
        return 0;
    const EndReader v{values, count, bFromEnd};
    const int m = RoundedMean(values, count);
    int result = 0;
    bool bInShape = false, bDropNoted = false;
    int stop = count - 1;
    for (int d = 0; d < count; ++d) {
        if (v[d] >= m - 1) {
            bInShape = true;
            continue;
        }
        if (!bInShape)
            continue;
        bInShape = false;
        // For a = 10 a later drop becomes the stop from distance 6 on. Drops at 5 and 11 give
        // result 5 and stop 11, and 11 wins below, being more than one entry nearer to 10.
        if (bDropNoted && d >= (3 * a + 3) / 5) {
            stop = d;
            break;
        }
        result = d;
        bDropNoted = true;
    }
    if (result <= 0 || std::abs(stop - a) < std::abs(result - a) - 1)
        result = stop;
    if (result < (3 * a - 1) / 2)
        return result;
    // Still too long: the first rise after the expected size.
    for (int d = (3 * a + 2) / 4; d >= 0 && d < count - 1; ++d)
        if (v[d + 1] > v[d])
            return d + 1;
    return result;
}

SizeRect CenteredSquare(const SizeRect& r, int a)
{
    // For a = 7 the half side is 10 and the side 20; the window is not cut to the page.
    const int h2 = 3 * a / 2;
    return SizeRect{(2 * r.x + r.width - 1) / 2 - h2, (2 * r.y + r.height - 1) / 2 - h2, 2 * h2, 2 * h2};
}

} // namespace qv
