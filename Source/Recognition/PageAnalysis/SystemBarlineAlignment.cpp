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
    // Columns are compared in the first staff's frame: on a page slanted a
    // little and not turned, each staff of a tall system starts and ends some
    // columns right (or left) of the one above, and its barlines lie as far
    // over. A staff that only starts elsewhere (its line starts read apart,
    // a name before it) lies as the first one does. One whose both ends lie
    // over to one side, by different amounts (an end read a space long on
    // a scan's specks beside it), lies as far over as the nearer end does.
    auto shift = [&](int s) {
        const int l = table.entries[s].left - table.entries[first].left;
        const int r = table.entries[s].right - table.entries[first].right;
        if (std::abs(l - r) <= U)
            return (l + r) / 2;
        if (std::min(std::abs(l), std::abs(r)) > U && (l > 0) == (r > 0))
            return std::abs(l) < std::abs(r) ? l : r;
        return 0;
    };
    auto at = [&](int s, int w) { return list(s).cells[w].left - shift(s); };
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
            B = holders == 0 ? at(s, w) : std::min(B, at(s, w));
            ++holders;
            if (w > 1) {
                D = std::min(D, std::abs(B - at(s, w - 1)));
                gapSum = int16_t(gapSum + (l.cells[w].left - l.cells[w - 1].right));
            }
        }
        const int g = ((gapSum + o + 1) >> 1) / o;
        int agree = 0;
        for (int s = first; s < end; ++s)
            if (list(s).Count() > w && at(s, w) - B < E)
                ++agree;
        if (agree < quorum || (o > 1 && agree < 2) || (D < E && g > E / 2)) {
            for (int s = first; s < end; ++s)
                if (list(s).Count() > w && at(s, w) - B < E)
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
                const BarlineCell* leftmost = nullptr;
                for (int s = first; s < end && leftmost == nullptr; ++s)
                    if (list(s).Count() > w && at(s, w) == B)
                        leftmost = &list(s).cells[w];
                const BarlineCell from = leftmost != nullptr ? *leftmost : BarlineCell{};
                for (int s = first; s < end; ++s)
                    if (list(s).Count() == w)
                        InsertCell(list(s), w, CellOnStaff(table.entries[s], from, B + shift(s), U));
            }
            bool insertion = false;
            for (int s = first; s < end; ++s)
                if (list(s).Count() > w && B != 0 && at(s, w) - B > E)
                    insertion = true;
            if (insertion) {
                for (int s = first; s < end; ++s) {
                    StaveBarlineList& l = list(s);
                    if (l.Count() > w && at(s, w) - B > E) {
                        BarlineCell cell = l.cells[w];
                        cell.left = int16_t(B + shift(s));
                        cell.right = int16_t(B + shift(s) + U);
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

void GroupSystem(const StaffTable& table, BarlineTable& barlines, int s0, int last, int U, int& code,
                 std::vector<SystemBarline>& found)
{
    auto list = [&](int s) -> StaveBarlineList& { return barlines.lists[s]; };
    const int n = last - s0 + 1;
    // The alignment left every list of the system equally long.
    int count = kBarlineCells;
    for (int s = s0; s <= last; ++s)
        count = std::min(count, std::max<int>(list(s).Count(), 1));

    // Cells wholly left of a staff's start are a bracket's or a brace's.
    int d = 1;
    auto leftOfStaff = [&](int k) {
        for (int s = s0; s <= last; ++s)
            if (table.entries[s].left - list(s).cells[k].right > 2 * U)
                return true;
        return false;
    };
    while (d < count && leftOfStaff(d))
        ++d;
    for (int s = s0; s <= last; ++s)
        list(s).cells[0].right = int16_t(d);
    // A barline at the staff's start opens the line: it ends no bar. It
    // keeps its own columns (the first breakpoint may lie left of it): moved
    // to the staff's left end, the key after it was read a second time, as
    // a change, on a staff whose clef went unread.
    if (d < count && list(s0).cells[d].left - table.entries[s0].left < 4 * U)
        ++d;
    // Strokes right beside the opening barline are part of it (the thin
    // line of a thick-thin start), unless most staves show a gap there.
    while (d > 1 && d < count) {
        int wide = 0, h = 0;
        for (int s = s0; s <= last; ++s) {
            const int v = std::abs(list(s).cells[d].left - list(s).cells[d - 1].right);
            wide += v >= 3 * U;
            h = std::max(h, v);
        }
        if (h < 3 * U || (h < 5 * U && wide <= (n + 2) / 4))
            ++d;
        else
            break;
    }

    // Lines less than 8 units apart are one barline. The system's first
    // staff decides how many cells a barline takes: after the alignment
    // every staff's cells stand in the same columns, and each staff writes
    // the barline from its own cells. A cell keeps the columns of its ink:
    // widened to two units, mostly to its left, a thin barline's cell cut
    // off the stems of notes just before it at 200 dpi.
    int f = d, e = d + 1;
    const StaveBarlineList& top = list(s0);
    auto close = [&](int a, int b) { return top.cells[b].left - top.cells[a].left < 8 * U; };
    while (e < count) {
        const int from = e - 1;
        int to = from;
        if (e + 1 < count && close(e - 1, e) && close(e, e + 1))
            to = e + 1; // three lines: both repeats
        else if (close(e - 1, e))
            to = e;
        code = BarlineCodeOfCells(&top.cells[from], to - from + 1, U, code);
        found.push_back({s0, top.cells[from].left, top.cells[to].right, code});
        for (int s = s0; s <= last; ++s) {
            StaveBarlineList& l = list(s);
            BarlineCell cell = l.cells[from];
            cell.right = l.cells[to].right;
            for (int k = from + 1; k <= to; ++k)
                cell.kind = int16_t(cell.kind | l.cells[k].kind);
            l.cells[f] = cell;
        }
        ++f;
        e = to + 2;
    }
    // The line's last single line is its end: centred on the staff's right
    // end where it lies near it. One that lies apart from the end is a
    // barline inside the line whose line's closing barline the scan lost
    // (or the line's last before the next line's courtesy signs, which the
    // barline manager tells apart): it still ends its bar.
    if (e == count) {
        const IntRect end = StaffRecordBounds(table.entries[s0]);
        const BarlineCell& line = top.cells[e - 1];
        if (std::abs(end.right - line.right) >= ((end.bottom - end.top) >> 3)) {
            code = BarlineCodeOfCells(&line, 1, U, code);
            found.push_back({s0, line.left, line.right, code});
        }
        for (int s = s0; s <= last; ++s) {
            StaveBarlineList& l = list(s);
            BarlineCell cell = l.cells[e - 1];
            const IntRect r = StaffRecordBounds(table.entries[s]);
            if (std::abs(r.right - cell.right) < ((r.bottom - r.top) >> 3)) {
                const int h = (cell.right - cell.left) / 2;
                cell.left = int16_t(r.right - h);
                cell.right = int16_t(r.right + h);
            }
            l.cells[f] = cell;
        }
        ++f;
    }
    for (int s = s0; s <= last; ++s) {
        StaveBarlineList& l = list(s);
        for (int k = f; k < l.Count(); ++k)
            l.cells[k] = BarlineCell{};
        l.cells[0].left = int16_t(f);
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

std::vector<SystemBarline> GroupSystemBarlines(const StaffTable& table, BarlineTable& barlines, int U)
{
    std::vector<SystemBarline> found;
    const int total = std::clamp(table.staffCount, 0, kMaxStaves);
    int code = 0x80; // a page's first barline that no rule names is a single one
    for (int first = 0; first < total;) {
        const int last = LastStaffOfSystem(table, first);
        GroupSystem(table, barlines, first, last, U, code, found);
        first = last + 1;
    }
    return found;
}

void FixStaffStartBarlines(const StaffTable& table, BarlineTable& barlines, int U, int sixthInch)
{
    const int total = std::clamp(table.staffCount, 0, kMaxStaves);
    for (int s = 0; s < total; ++s) {
        StaveBarlineList& list = barlines.lists[s];
        const int x0 = StaffRecordBounds(table.entries[s]).left;
        if (list.Count() > 1 && list.cells[1].left - x0 > sixthInch) {
            // Just left of the staff's first column: a cell over the
            // staff's start would keep the stem search off a clef's upright
            // there, and the clef would go unread.
            BarlineCell start = list.cells[1];
            start.left = int16_t(table.entries[s].left - U);
            start.right = int16_t(table.entries[s].left - 1);
            if (InsertCell(list, 1, start))
                list.cells[0].right = int16_t(list.cells[0].right + 1);
        }
    }
    for (int s = 0; s < total; ++s) {
        StaveBarlineList& list = barlines.lists[s];
        const int x0 = StaffRecordBounds(table.entries[s]).left;
        if (list.Count() > 2 && list.cells[2].left - x0 < 4 * U) {
            RemoveCell(list, 1);
            if (list.cells[0].right > 1)
                list.cells[0].right = int16_t(list.cells[0].right - 1);
        }
    }
}

} // namespace qv
