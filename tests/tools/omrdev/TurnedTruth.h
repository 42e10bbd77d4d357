// Where the page recogniser's turn puts what a page's truth places. The truth
// gives its boxes on the page as scanned; a slanted page is read after the
// recogniser turned it level, and what it locates lies where the turn moved
// it: up to a dozen pixels away near the corners of a page turned half a
// degree, more than half the width of a rest or an accidental.
#pragma once

#include "Image/ImageRotate.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageContext.h"

#include <cmath>
#include <utility>
#include <vector>

namespace qv::omrdev_test {

// Where the turn takes a point of the page (x, y from the top-left corner):
// sideways by its row's shift, up by its column's, sideways again by the row
// it lands in.
inline std::pair<double, double> TurnedPoint(const ShearTurn& turn, double x, double y)
{
    const int h = turn.nHeight;
    x += turn.RowShift(h - 1 - int(std::floor(y)));
    y -= turn.ColumnShift(int(std::floor(x)));
    x += turn.LastRowShift(h - 1 - int(std::floor(y)));
    return {x, y};
}

// The y at which the turn puts the straight line y(x) = y0 + slope * x in
// column c: the line's point that lands in that column.
inline double TurnedLineY(const ShearTurn& turn, double y0, double slope, int c)
{
    double x = c + 0.5;
    std::pair<double, double> p;
    for (int k = 0; k < 8; ++k) {
        p = TurnedPoint(turn, x, y0 + slope * x);
        if (int(std::floor(p.first)) == c)
            break;
        x += c + 0.5 - p.first;
    }
    return p.second;
}

// A truth box where it lies on the page as the recogniser read it: moved as
// its middle moved (a turn of a degree changes the size of a box no more
// than by a pixel).
inline IntRect TurnedBox(const PageContext& ctx, const IntRect& box)
{
    if (ctx.deskewDegrees == 0)
        return box;
    const ShearTurn turn(ctx.deskewDegrees, ctx.info.width, ctx.info.height);
    const double x = (box.left + box.right) / 2.0, y = (box.top + box.bottom) / 2.0;
    const auto [tx, ty] = TurnedPoint(turn, x, y);
    const int dx = int(std::lround(tx - x)), dy = int(std::lround(ty - y));
    return IntRect{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

// The boxes of a page's truth items, moved where the recogniser's turn put
// them.
template <class Item>
void TurnTruth(const PageContext& ctx, std::vector<Item>& items, IntRect Item::*box)
{
    for (Item& item : items)
        item.*box = TurnedBox(ctx, item.*box);
}

} // namespace qv::omrdev_test
