#include "Recognition/PageAnalysis/ScanDefects.h"

#include <algorithm>
#include <utility>

namespace qv {

int PinholeSide(int dpi)
{
    return std::max(1, (3 * dpi + 150) / 300);
}

int FillPinholes(std::vector<uint8_t>& bits, const PageBitmapInfo& info, int dpi)
{
    const int width = info.width;
    const int height = info.height;
    if (width < 3 || height < 3 || bits.size() < info.imageBytes)
        return 0;
    const int side = PinholeSide(dpi);
    const int maxArea = side * side;
    auto row = [&](int y) { return bits.data() + std::size_t(y) * info.bytesPerRow; };
    auto isInk = [&](int x, int y) { return (row(y)[x >> 3] & (0x80 >> (x & 7))) == 0; };

    std::vector<std::pair<int, int>> area;
    std::vector<std::pair<int, int>> todo;
    auto seen = [&](int x, int y) {
        return std::find(area.begin(), area.end(), std::make_pair(x, y)) != area.end();
    };
    // The white area through (x, y), followed while it stays inside a
    // side x side box; false once it leaves it or reaches the page's edge.
    auto smallArea = [&](int x0, int y0) {
        area.clear();
        todo.assign(1, {x0, y0});
        int left = x0, right = x0, top = y0, bottom = y0;
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (seen(x, y))
                continue;
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                return false;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (right - left >= side || bottom - top >= side || int(area.size()) >= maxArea)
                return false;
            area.emplace_back(x, y);
            const std::pair<int, int> next[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& [nx, ny] : next)
                if (!isInk(nx, ny) && !seen(nx, ny))
                    todo.emplace_back(nx, ny);
        }
        return true;
    };

    // The first pixel of row y at or after x that is ink (or paper), found a
    // byte at a time; width when there is none.
    auto next = [&](int x, int y, bool ink) {
        const uint8_t* r = row(y);
        while (x < width) {
            const uint8_t wanted = uint8_t((ink ? ~r[x >> 3] : r[x >> 3]) & (0xFF >> (x & 7)));
            if (wanted != 0)
                return std::min(width, (x & ~7) + __builtin_clz(wanted) - 24);
            x = (x & ~7) + 8;
        }
        return width;
    };

    int filled = 0;
    for (int y = 1; y < height - 1; ++y) {
        const uint8_t* r = row(y);
        int x = 0;
        while (x < width) {
            // Paper bytes are passed whole: almost all of a page is paper.
            if ((x & 7) == 0 && r[x >> 3] == 0xFF) {
                x += 8;
                continue;
            }
            if (isInk(x, y)) {
                x = next(x, y, false);
                continue;
            }
            // A white run: only one short and closed by ink on both sides
            // can belong to a pinhole.
            int end = x;
            while (end < width && !isInk(end, y) && end - x <= side)
                ++end;
            if (x > 0 && isInk(x - 1, y) && end < width && end - x <= side && isInk(end, y) && smallArea(x, y)) {
                for (const auto& [hx, hy] : area)
                    row(hy)[hx >> 3] &= uint8_t(~(0x80 >> (hx & 7)));
                ++filled;
            }
            // Past the run (the rest of a long one is paper too).
            x = end < width && !isInk(end, y) ? next(end, y, true) : end;
        }
    }
    return filled;
}

} // namespace qv
