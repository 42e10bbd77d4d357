#include "Recognition/PageAnalysis/SystemBarlineAlignment.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qv {

namespace {

void RemoveCell(StaveBarlineList& list, int w)
{
    const int count = list.Count();
    std::copy(list.cells + w + 1, list.cells + count, list.cells + w);
    // No copy of the last cell stays behind the list for a later vote.
    list.cells[count - 1] = BarlineCell{};
    list.cells[0].left = int16_t(count - 1);
}

// Opens cell w (the cells from w on move up one); false when the list is full.
bool InsertCell(StaveBarlineList& list, int w, const BarlineCell& cell)
{
    const int count = list.Count();
    if (count >= kBarlineCells)
        return false;
    std::copy_backward(list.cells + w, list.cells + count, list.cells + count + 1);
    list.cells[w] = cell;
    list.cells[0].left = int16_t(count + 1);
    return true;
}

// A cell for staff e at column x, from another staff's cell at x: its own
// top and bottom lines at the breakpoint nearest x.
BarlineCell CellOnStaff(const StaffEntry& e, const BarlineCell& from, int x, int U)
{
    const int count = std::clamp(e.breakpointCount, 1, kMaxBreakpoints);
    const StaveBreakpoint* nearest = &e.breakpoints[0];
    for (int k = 1; k < count; ++k)
        if (std::abs(e.breakpoints[k].x - x) < std::abs(nearest->x - x))
            nearest = &e.breakpoints[k];
    BarlineCell cell = from;
    cell.left = int16_t(x);
    cell.right = int16_t(x + U);
    cell.top = int16_t(nearest->lineY[0]);
    cell.bottom = int16_t(nearest->lineY[std::clamp(nearest->lineCount - 1, 0, kMaxStaveLines - 1)]);
    return cell;
}

void AlignSystem(const StaffTable& table, BarlineTable& barlines, int first, int end, int E, int U)
{
    const int o = end - first;
    const int quorum = (o + o / 4) / 2;
    auto list = [&](int s) -> StaveBarlineList& { return barlines.lists[s]; };
    auto largestCount = [&] {
        int u = 1;
        for (int s = first; s < end; ++s)
            u = std::max(u, list(s).Count());
        return u;
    };
    int u = largestCount();
    for (int w = 1; w < u;) {
        // The column's leftmost cell B, and how far it lies from the cells
        // before it (a column that repeats the one before is no barline).
        int B = 0, D = 32767, holders = 0;
        int16_t gapSum = 0;
        for (int s = first; s < end; ++s) {
            const StaveBarlineList& l = list(s);
            if (l.Count() <= w)
                continue;
            B = holders == 0 ? l.cells[w].left : std::min<int>(B, l.cells[w].left);
            ++holders;
            if (w > 1) {
                D = std::min(D, std::abs(B - l.cells[w - 1].left));
                gapSum = int16_t(gapSum + (l.cells[w].left - l.cells[w - 1].right));
            }
        }
        const int g = ((gapSum + o + 1) >> 1) / o;
        int agree = 0;
        for (int s = first; s < end; ++s)
            if (list(s).Count() > w && list(s).cells[w].left - B < E)
                ++agree;
        if (agree < quorum || (o > 1 && agree < 2) || (D < E && g > E / 2)) {
            for (int s = first; s < end; ++s)
                if (list(s).Count() > w && list(s).cells[w].left - B < E)
                    RemoveCell(list(s), w);
            u = std::max(u - 1, largestCount());
            continue;
        }
        if (agree < o || B <= 0) {
            // A staff whose list ends before the column missed the barline
            // the others agree on (the last ones of its line, or all of them
            // where its scan saw none): it takes the cell, instead of every
            // list of the system being cut to its length below.
            if (B > 0) {
                const BarlineCell* at = nullptr;
                for (int s = first; s < end && at == nullptr; ++s)
                    if (list(s).Count() > w && list(s).cells[w].left == B)
                        at = &list(s).cells[w];
                const BarlineCell from = at != nullptr ? *at : BarlineCell{};
                for (int s = first; s < end; ++s)
                    if (list(s).Count() == w)
                        InsertCell(list(s), w, CellOnStaff(table.entries[s], from, B, U));
            }
            bool insertion = false;
            for (int s = first; s < end; ++s)
                if (list(s).Count() > w && B != 0 && list(s).cells[w].left - B > E)
                    insertion = true;
            if (insertion) {
                for (int s = first; s < end; ++s) {
                    StaveBarlineList& l = list(s);
                    if (l.Count() > w && l.cells[w].left - B > E) {
                        BarlineCell cell = l.cells[w];
                        cell.left = int16_t(B);
                        cell.right = int16_t(B + U);
                        InsertCell(l, w, cell);
                    }
                }
            } else if (B <= 0) {
                for (int s = first; s < end; ++s)
                    if (list(s).Count() > w)
                        RemoveCell(list(s), w);
            }
            u = largestCount();
        }
        ++w;
    }

    // Equal lengths, and one kind per barline position.
    int shortest = kBarlineCells;
    for (int s = first; s < end; ++s)
        shortest = std::min(shortest, std::max(list(s).Count(), 1));
    for (int s = first; s < end; ++s)
        list(s).cells[0].left = int16_t(shortest);
    for (int k = 1; k < shortest; ++k) {
        std::array<int, 256> votes{};
        for (int s = first; s < end; ++s)
            ++votes[std::size_t(list(s).cells[k].kind & 0xF3 & 0xFF)];
        const int m = int(std::max_element(votes.begin(), votes.end()) - votes.begin());
        for (int s = first; s < end; ++s) {
            BarlineCell& c = list(s).cells[k];
            c.kind = int16_t((c.kind & 0xCC) | m);
        }
    }
}

} // namespace

int BarlineCodeOfCells(const BarlineCell* cells, int count, int U, int previousCode)
{
    constexpr int thin = 0x2, thick = 0x4, dots = 0x10;
    if (count <= 0)
        return previousCode;
    if (count == 1)
        return (cells[0].kind & (thin | thick)) != 0 ? 0x81 : 0x80;
    if (count >= 3) {
        const bool thinThickThin =
            (cells[0].kind & thin) != 0 && (cells[1].kind & thick) != 0 && (cells[2].kind & thin) != 0;
        return thinThickThin ? 0x8C : previousCode;
    }
    const int p = cells[0].kind, q = cells[1].kind;
    if ((p & thick) != 0 && (q & thin) != 0)
        return (q & dots) != 0 ? 0x88 : 0x83;
    if ((p & thin) != 0 && (q & thick) != 0)
        return (p & dots) != 0 ? 0x89 : 0x84;
    if ((p & thick) != 0 && (q & thick) != 0) {
        if ((p & dots) != 0)
            return (q & dots) != 0 ? 0x91 : 0x90;
        return (q & dots) != 0 ? 0x8F : 0x83;
    }
    if ((p & thin) != 0 && (q & thin) != 0 && cells[1].left - cells[0].right < 4 * U + U / 2)
        return (p & dots) != 0 && (q & dots) != 0 ? 0x8B : 0x83;
    return previousCode;
}

int BarlineKindOfCode(int code)
{
    switch (code) {
    case 0x83:
    case 0x92:
        return 2;
    case 0x84:
    case 0x85:
    case 0x8E:
        return 3;
    case 0x86:
    case 0x88:
    case 0x8F:
        return 4;
    case 0x87:
    case 0x89:
    case 0x90:
        return 5;
    case 0x8A:
    case 0x8B:
    case 0x8C:
    case 0x91:
        return 6;
    default:
        return 1;
    }
}

void AlignSystemBarlines(const StaffTable& table, BarlineTable& barlines, int U)
{
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    int E = 5 * U;
    for (int first = 0; first < count;) {
        int end = first + 1;
        while (end < count && (table.entries[end - 1].systemFlags & kSystemJoinsBelow) != 0)
            ++end;
        const int o = end - first;
        E = std::max(E, U * (o / 4 + o / 2));
        AlignSystem(table, barlines, first, end, E, U);
        first = end;
    }
}

} // namespace qv
