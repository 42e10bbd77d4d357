#include "Recognition/Locators/KeySignInk.h"

#include "Recognition/Glyphon/SymbolCodes.h"
#include "Score/Clef.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace qv {

namespace {

// The five lines at column x; false when the staff has not five there.
bool KeyStaffLinesAt(const StaffEntry& entry, int x, StaveBreakpoint& lines)
{
    lines.x = x;
    StaffEntryLinesAtX(lines, entry);
    return lines.lineCount == 5 && lines.lineY[4] > lines.lineY[0];
}

struct KeyShapeLabels {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<int> cell; // -1 white, else the shape's index
    int& At(int x, int y) { return cell[std::size_t(y - top) * std::size_t(w) + std::size_t(x - left)]; }
};

} // namespace

std::vector<IntRect> KeySignShapes(const KeySignInkPage& page, const StaffEntry& entry, const IntRect& box)
{
    std::vector<IntRect> shapes;
    KeyShapeLabels l;
    l.left = std::max(0, box.left);
    l.top = std::max(0, box.top);
    const int right = std::min(page.width, box.right), bottom = std::min(page.height, box.bottom);
    l.w = right - l.left;
    l.h = bottom - l.top;
    const int s = entry.lineSpacing;
    if (l.w <= 0 || l.h <= 0 || s < 4)
        return shapes;
    l.cell.assign(std::size_t(l.w) * std::size_t(l.h), -2);
    // Black pixels; those of a line's rows whose run of black up and down
    // is no taller than a line go with the line.
    const int lineHalf = std::max(1, (s + 4) / 8);
    const int lineRun = std::max(2, (s + 3) / 5);
    for (int x = l.left; x < right; ++x) {
        StaveBreakpoint lines;
        lines.x = x;
        StaffEntryLinesAtX(lines, entry);
        const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
        for (int y = l.top; y < bottom;) {
            if (!page.isBlack(x, y)) {
                l.At(x, y) = -1;
                ++y;
                continue;
            }
            int end = y;
            while (end < bottom && page.isBlack(x, end))
                ++end;
            bool onLine = false;
            if (end - y <= lineRun)
                for (int j = 0; j < n && !onLine; ++j)
                    onLine = std::abs((y + end - 1) / 2 - lines.lineY[j]) <= lineHalf;
            for (int k = y; k < end; ++k)
                l.At(x, k) = onLine ? -1 : -2;
            y = end;
        }
    }
    // The shapes, 8-connected.
    std::vector<std::pair<int, int>> todo;
    for (int y = l.top; y < bottom; ++y)
        for (int x = l.left; x < right; ++x) {
            if (l.At(x, y) != -2)
                continue;
            const int index = int(shapes.size());
            IntRect r{x, y, x + 1, y + 1};
            l.At(x, y) = index;
            todo.assign(1, {x, y});
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                r = IntRect{std::min(r.left, px), std::min(r.top, py), std::max(r.right, px + 1),
                            std::max(r.bottom, py + 1)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx >= l.left && qx < right && qy >= l.top && qy < bottom && l.At(qx, qy) == -2) {
                            l.At(qx, qy) = index;
                            todo.emplace_back(qx, qy);
                        }
                    }
            }
            shapes.push_back(r);
        }
    // Fragments of one sign (a stroke parted where the lines were lifted)
    // lie one above the other, sharing most of the narrower one's columns,
    // half a space apart at most, rounded up: a sharp whose strokes a scan
    // lost keeps its two bars six rows apart on a staff of 11-row spaces.
    // A piece a quarter of a space or less each way (a stroke's tip) joins
    // across a lifted line at most: further off it is a scan's speck, and
    // taken in by the sign above or below it, it would move the sign off
    // its place.
    auto small = [s](const IntRect& r) { return 4 * r.Width() <= s && 4 * r.Height() <= s; };
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < shapes.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < shapes.size() && !merged; ++b) {
                const IntRect& p = shapes[a];
                const IntRect& q = shapes[b];
                const int overlap = std::min(p.right, q.right) - std::max(p.left, q.left);
                const int narrower = std::min(p.Width(), q.Width());
                const int gap = std::max(p.top, q.top) - std::min(p.bottom, q.bottom);
                const int reach = small(p) || small(q) ? lineRun : (s + 1) / 2;
                if (overlap > 0 && 10 * overlap >= 6 * narrower && gap <= reach) {
                    shapes[a] = IntRect{std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right),
                                        std::max(p.bottom, q.bottom)};
                    shapes.erase(shapes.begin() + std::ptrdiff_t(b));
                    merged = true;
                }
            }
    }
    // A flat's stroke parts from its bowl where they meet on a line: a
    // stroke narrower than half a space takes in the shape just right of
    // it that lies beside it.
    std::sort(shapes.begin(), shapes.end(), [](const IntRect& a, const IntRect& b) { return a.left < b.left; });
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        if (2 * shapes[a].Width() >= s || shapes[a].Height() < s)
            continue;
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            const IntRect& p = shapes[a];
            const IntRect& q = shapes[b];
            if (q.left - p.right > s / 4)
                break;
            if (q.left > p.left && q.top < p.bottom && p.top < q.bottom) {
                shapes[a] = IntRect{p.left, std::min(p.top, q.top), std::max(p.right, q.right),
                                    std::max(p.bottom, q.bottom)};
                shapes.erase(shapes.begin() + std::ptrdiff_t(b));
                break;
            }
        }
    }
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(),
                                [&](const IntRect& r) { return 2 * r.Width() < s && 2 * r.Height() < s; }),
                 shapes.end());
    return shapes;
}

KeySignInkResult ReadKeySignatureInk(const KeySignInkPage& page, const StaffEntry& entry, int clefType, int from,
                                     int to, int top, int bottom, bool naturalsFirst)
{
    KeySignInkResult best;
    const int s = entry.lineSpacing;
    if (!CClefChunk::IsKnownType(clefType) || clefType == CClefChunk::TYPE_PERCUSSION ||
        clefType == CClefChunk::TYPE_TABLATURE || s < 4 || to <= from)
        return best;
    StaveBreakpoint lines;
    if (!KeyStaffLinesAt(entry, from, lines))
        return best;
    // Shapes are taken whole: a sign that begins before to may end past it.
    std::vector<IntRect> signs;
    for (const IntRect& r : KeySignShapes(page, entry, IntRect{from + 1, top, to + 3 * s, bottom}))
        if (r.Height() >= s)
            signs.push_back(r);
    // The C clefs: on the second, third and fourth line, and on the first.
    const bool cClef = clefType == 3 || clefType == 4 || clefType == 5 || clefType == CClefChunk::TYPE_C_LINE_1;
    std::vector<int> codes(signs.size(), -1);
    auto codeOf = [&](std::size_t k) {
        if (codes[k] < 0)
            codes[k] = page.classify(signs[k]);
        return codes[k];
    };
    // A change of key cancels the old one's signs with naturals first, as
    // tall as a key's (a note's natural may be smaller).
    std::vector<IntRect> naturals;
    std::size_t first = 0;
    int edge = from;
    while (naturalsFirst && first < signs.size() && naturals.size() < 7 && signs[first].left < to &&
           signs[first].left - edge <= 3 * s && signs[first].Height() >= 2 * s &&
           codeOf(first) == int(glyphon::code::Natural)) {
        naturals.push_back(signs[first]);
        edge = signs[first++].right;
    }
    const int start = edge;
    // A scan can break a sign's thin strokes until the network names it
    // nothing (a 200 dpi page's sharps reduced to their two bars): such a
    // shape, as large as a sign, still counts at its sign's place where
    // the network names two of the key's other signs, or one in a key of
    // four signs or more, or none in a key of five or more: so many shapes
    // at successive places of one key's order, a place apart (where no
    // two notes stand), are that key. A note's head is smaller, its stem
    // taller.
    auto signSized = [s](const IntRect& r) {
        return 2 * r.Width() >= s && 4 * r.Width() <= 5 * s && 2 * r.Height() >= 3 * s && 2 * r.Height() <= 7 * s;
    };
    for (const bool flats : {false, true}) {
        for (const bool unnamed : {false, true}) {
            const std::array<int, 7> places = ClefKeySignaturePositions(clefType, flats);
            KeySignInkResult key;
            key.flats = flats;
            int named = 0;
            edge = start;
            for (std::size_t k = first; k < signs.size(); ++k) {
                const IntRect& r = signs[k];
                // The first sign may stand off the clef; the others follow
                // each other closely, and ink a space or more after the last
                // one is the first note's sign or a rest.
                if (key.count == 7 || r.left >= to || r.left - edge > (key.count == 0 ? 3 * s : s))
                    break;
                const bool isNamed = codeOf(k) == int(flats ? glyphon::code::Flat : glyphon::code::Sharp);
                if (!isNamed && !(unnamed && signSized(r)))
                    break;
                if (!KeyStaffLinesAt(entry, (r.left + r.right) / 2, lines))
                    break;
                // Half spaces above the bottom line: a sharp's middle, a flat's
                // bowl, half a space above its foot.
                const int space4 = lines.lineY[4] - lines.lineY[0];
                const int y = flats ? r.bottom - space4 / 8 : (r.top + r.bottom) / 2;
                const int want = places[std::size_t(key.count)] - 32768;
                auto near = [&](int p) { return std::abs(8 * (lines.lineY[4] - y) - p * space4) < space4; };
                // Engravers set a C clef's high signs an octave lower, or its low
                // ones higher, now and then.
                const int octave = want <= 2 ? want + 7 : want >= 6 ? want - 7 : want;
                if (!near(want) && !(cClef && near(octave)))
                    break;
                key.boxes.push_back(r);
                key.rect = key.count == 0 ? r
                                          : IntRect{key.rect.left, std::min(key.rect.top, r.top), r.right,
                                                    std::max(key.rect.bottom, r.bottom)};
                ++key.count;
                named += isNamed ? 1 : 0;
                edge = r.right;
            }
            if (key.count > best.count && (!unnamed || named >= 2 || key.count + named >= 5))
                best = key;
        }
    }
    best.naturals = naturals;
    if (!naturals.empty()) {
        best.rect = best.count == 0 ? naturals.front() : best.rect;
        for (const IntRect& r : naturals)
            best.rect = IntRect{std::min(best.rect.left, r.left), std::min(best.rect.top, r.top),
                                std::max(best.rect.right, r.right), std::max(best.rect.bottom, r.bottom)};
    }
    return best;
}

} // namespace qv
