// A 1-bit page drawn in a test: bottom-up rows padded to 4 bytes, a 0 bit is
// black (polarity 1) and the padding is white, with its run-length image.
#pragma once

#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv::test {

class TestPage {
public:
    TestPage(int width, int height, int dpi = 300)
    {
        DescribePage(info, width, height);
        bits.assign(info.imageBytes, 0xFF);
        sixthInch = int16_t(dpi / 6);
        pageUnit = int16_t(std::max(dpi / 64, 1));
    }

    void Set(int x, int y, bool black = true)
    {
        uint8_t& byte = bits[std::size_t(info.height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)];
        const uint8_t mask = uint8_t(0x80 >> (x % 8));
        byte = black ? uint8_t(byte & ~mask) : uint8_t(byte | mask);
    }
    bool Get(int x, int y) const
    {
        return (bits[std::size_t(info.height - 1 - y) * info.bytesPerRow + std::size_t(x / 8)] & (0x80 >> (x % 8))) == 0;
    }
    // Black rectangle [left, right) x [top, bottom), clipped to the page.
    void Fill(int left, int top, int right, int bottom, bool black = true)
    {
        for (int y = std::max(top, 0); y < std::min<int>(bottom, info.height); ++y)
            for (int x = std::max(left, 0); x < std::min<int>(right, info.width); ++x)
                Set(x, y, black);
    }
    const CRunImage& Runs()
    {
        runs = std::make_unique<CRunImage>(&info, &sixthInch, &pageUnit);
        runs->Create(bits.data());
        return *runs;
    }

    PageBitmapInfo info;
    std::vector<uint8_t> bits;
    int16_t sixthInch = 50;
    int16_t pageUnit = 4;
    std::unique_ptr<CRunImage> runs;
};

// The table entry of a level five-line staff of 3-pixel lines drawn from
// row top, space apart, from left to right: breakpoints at both ends, each
// line's y its middle row.
inline StaffEntry LevelStaffEntry(int left, int right, int top, int space)
{
    StaffEntry e;
    e.left = left;
    e.right = right;
    e.lineSpacing = space;
    e.lineThickness = 3;
    e.breakpointCount = 2;
    for (int k = 0; k < 2; ++k) {
        e.breakpoints[k].x = k == 0 ? left : right;
        e.breakpoints[k].lineCount = 5;
        for (int j = 0; j < 5; ++j)
            e.breakpoints[k].lineY[j] = top + j * space + 1;
    }
    return e;
}

// The table of one system of two level staves of space 10 from x 0 to 600,
// the upper one's lines at rows 100 to 140, the lower one's at 250 to 290.
inline void SetTwoStaffSystem(StaffTable& table)
{
    table.staffCount = 2;
    table.entries[0] = LevelStaffEntry(0, 600, 99, 10);
    table.entries[1] = LevelStaffEntry(0, 600, 249, 10);
    table.entries[0].systemFlags = kSystemJoinsBelow;
    table.entries[1].systemFlags = kSystemJoinsAbove;
}

// An oval notehead tilted up to the right, inside [left, left + w) x
// [top, top + h); a hollow one keeps its middle white (hole: the share of
// the radius squared left white).
inline void DrawHeadOval(TestPage& page, int left, int top, int w, int h, bool hollow = false, double hole = 0.4)
{
    const double cx = left + (w - 1) / 2.0, cy = top + (h - 1) / 2.0;
    const double a = w / 2.0, b = h / 2.0, tilt = -0.35;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double u = (dx * std::cos(tilt) + dy * std::sin(tilt)) / a;
            const double v = (-dx * std::sin(tilt) + dy * std::cos(tilt)) / b;
            const double r = u * u + v * v;
            if (r <= 1.0 && !(hollow && r < hole))
                page.Set(x, y);
        }
}

// The eleven work buffers a staff's parameters point to, zeroed.
struct TestWorkBuffers {
    TestWorkBuffers()
    {
        for (std::size_t i = 0; i < table.size(); ++i) {
            storage[i].assign(1024, 0);
            table[i] = storage[i].data();
        }
    }
    std::array<std::vector<int16_t>, 11> storage;
    std::array<int16_t*, 11> table{};
};

} // namespace qv::test
