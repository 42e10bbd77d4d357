#include "Recognition/Locators/Breves.h"

#include <algorithm>
#include <utility>

namespace qv {

CBreveReader::CBreveReader(Ink ink, int space) : ink_(std::move(ink)), space_(space) {}

std::pair<int, int> CBreveReader::LongestStroke(int from, int to, int y) const
{
    // A stroke stands at most a breve's height (two spaces) each way.
    const int reach = 2 * space_;
    std::pair<int, int> best{y, y};
    for (int x = from; x < to; ++x) {
        if (!ink_(x, y))
            continue;
        int top = y, bottom = y + 1;
        while (top > y - reach && ink_(x, top - 1))
            --top;
        while (bottom < y + reach && ink_(x, bottom))
            ++bottom;
        if (bottom - top > best.second - best.first)
            best = {top, bottom};
    }
    return best;
}

bool CBreveReader::StrokesAlone(const IntRect& r, int y) const
{
    const int w = r.Width();
    bool left = false, right = false;
    for (int x = r.left; x < r.left + w / 4; ++x)
        left = left || ink_(x, y);
    for (int x = r.right - w / 4; x < r.right; ++x)
        right = right || ink_(x, y);
    for (int x = r.left + w / 3; x < r.right - w / 3; ++x)
        if (ink_(x, y))
            return false;
    return left && right;
}

IntRect CBreveReader::Find(const IntRect& r) const
{
    const int s = space_, w = r.Width();
    if (s < 4 || r.IsEmpty() || 3 * w < 4 * s || w > 3 * s)
        return IntRect{};
    const int middle = (r.top + r.bottom) / 2;
    const std::pair<int, int> left = LongestStroke(r.left, r.left + w / 4, middle);
    const std::pair<int, int> right = LongestStroke(r.right - w / 4, r.right, middle);
    const IntRect box{r.left, std::min(left.first, right.first), r.right, std::max(left.second, right.second)};
    const int h = box.Height();
    if (h < s || h > 2 * s || 10 * (left.second - left.first) < 9 * h || 10 * (right.second - right.first) < 9 * h)
        return IntRect{};
    // The strokes reach past the head above and below: there the middle
    // third is paper (an oval's own sides span no more than the oval).
    const int reach = std::max(2, s / 6);
    bool above = false, below = false;
    for (int k = 0; k < reach; ++k) {
        above = above || StrokesAlone(box, box.top + k);
        below = below || StrokesAlone(box, box.bottom - 1 - k);
    }
    if (!above || !below)
        return IntRect{};
    // The head is hollow: a row near its middle holds paper over most of
    // the middle third (a block rest is solid). A line may run through the
    // middle itself.
    const int centre = (box.top + box.bottom) / 2;
    for (int y = centre - s / 4; y <= centre + s / 4; ++y) {
        int paper = 0, columns = 0;
        for (int x = box.left + w / 3; x < box.right - w / 3; ++x, ++columns)
            paper += !ink_(x, y);
        if (columns > 0 && 3 * paper >= 2 * columns)
            return box;
    }
    return IntRect{};
}

} // namespace qv
