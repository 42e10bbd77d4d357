#pragma once

// A drawing context with one page of staff lines over an image, ready for the
// drawing routines: scale 4 and a staff space of 500 layout units make a
// 20-pixel staff space; the first staff line is current and the origin stands
// at the staff lines' left edge.

#include "DrawingTestSupport.h"

#include "Score/ETextStyleMgr.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

inline constexpr int kDeskSpace = 20; // pixels

struct StaffDesk {
    ImageDC image; // outlives the context, which ends before it goes
    CETextStyleMgr styles;
    CDrawContext dc{&styles};
    CScorePage page{0};
    std::vector<std::unique_ptr<CStaffLine>> lines;

    // Each geometry's space, gaps and first/last flags are filled in when left 0.
    explicit StaffDesk(std::vector<StaffLineGeometry> staves = {StaffLineGeometry{}}, int width = 800,
                       int height = 1100)
        : image(width, height)
    {
        dc.SetScale(4.0);
        dc.Reset(ARRANGE_ROW);
        dc.AddPage(&page, 15000, 15000, 0, 0, 0, 0, 0, 0, false);
        for (size_t i = 0; i < staves.size(); ++i) {
            StaffLineGeometry g = staves[i];
            g.space = g.space != 0 ? g.space : 500;
            g.gapAbove = g.gapAbove != 0 ? g.gapAbove : 4000;
            g.gapBelow = g.gapBelow != 0 ? g.gapBelow : 2000;
            g.isFirst = g.isFirst || i == 0;
            g.isLast = g.isLast || i + 1 == staves.size();
            lines.push_back(std::make_unique<CStaffLine>());
            dc.AddStaffLine(lines.back().get(), g);
        }
        dc.Begin(&image, false, false);
        // The colour a notation object's draw operation pushes around its routine.
        dc.PushStateColor(DRAW_ACTIVE, -1, 0);
        dc.SetCurrentStaffLine(lines.front().get());
        dc.SetOriginX(dc.GetCurrentStaffEntry()->left);
    }
    ~StaffDesk() { dc.End(); }

    const DrawStaffEntry& Entry(size_t i) const { return dc.GetPageEntry(0)->staffEntries[i]; }
    // Device x of a layout x relative to the origin.
    int X(int x) const { return dc.ToPixels(x + dc.GetOriginX()); }
    const QImage& Finish()
    {
        dc.End();
        return image.Image();
    }
    // The texts written so far whose bytes are the glyph's.
    std::vector<WrittenText> Glyphs(int nGlyph) const
    {
        std::vector<WrittenText> found;
        for (const WrittenText& t : const_cast<ImageDC&>(image).Written())
            if (t.bytes == std::string(1, char(MusicGlyphByte(nGlyph))))
                found.push_back(t);
        return found;
    }
    std::vector<WrittenText>& Written() { return image.Written(); }
    // How many times the text was written.
    int CountWritten(const std::string& text)
    {
        int n = 0;
        for (const WrittenText& t : image.Written())
            n += t.bytes == text ? 1 : 0;
        return n;
    }
};

// The runs of ink along a row: (first x, width) of each. A grey limit above
// 128 also counts light colours (hidden symbols) as ink.
inline std::vector<std::pair<int, int>> InkRunsInRow(const QImage& image, int y, int from = 0, int to = -1,
                                                     int nGrayLimit = 128)
{
    std::vector<std::pair<int, int>> runs;
    const int end = to < 0 ? image.width() : to;
    for (int x = from; x < end; ++x) {
        if (qGray(image.pixel(x, y)) >= nGrayLimit)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

// The runs of ink down a column: (first y, height) of each.
inline std::vector<std::pair<int, int>> InkRunsDownColumn(const QImage& image, int x)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        if (!IsInk(image.pixel(x, y)))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == y)
            ++runs.back().second;
        else
            runs.push_back({y, 1});
    }
    return runs;
}

// The fine position of a staff position on the current staff.
inline int FinePos(int nPosition)
{
    return (POSITION_CURRENT_STAFF | nPosition) << 8;
}

// The number of runs of ink down a column between two rows.
inline int InkRunsInColumn(const QImage& image, int x, int from, int to)
{
    int runs = 0;
    bool inRun = false;
    for (int y = std::max(0, from); y < std::min(to, image.height()); ++y) {
        const bool ink = IsInk(image.pixel(x, y));
        if (ink && !inRun)
            ++runs;
        inRun = ink;
    }
    return runs;
}

// How far right of its x the ink of a text begins when the last thing the
// device wrote was a centred sign (a coda far below it): a text whose line or
// box starts at its x must not inherit that sign's alignment. The text is
// drawn at layout x 2000 and the fine position given.
inline int TextInkAfterACentredSign(const std::function<void(CDrawContext&, int x, int nFine)>& draw, int nFine)
{
    StaffDesk desk;
    desk.dc.ComputeTextStaffSpace(); // text fonts follow the staves, as a page's drawing sets them
    desk.dc.DrawJump(2000, FinePos(0x7FF0), 8);
    draw(desk.dc, 2000, nFine);
    const int y = desk.dc.FinePositionToY(nFine);
    const int x = desk.X(2000);
    const QRect box = InkBox(desk.Finish(), QRect(0, y - 3 * kDeskSpace, 800, 4 * kDeskSpace));
    return box.isNull() ? INT_MIN : box.left() - x;
}

} // namespace qv::test
