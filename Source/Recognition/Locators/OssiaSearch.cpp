/*
 * Finds small staves printed above another staff. Staves already in the table that qualify are
 * marked first, and the search then skips them. For each other staff, long black runs in the band
 * above it are merged into stretches, and the page locator tries each stretch. A staff found there
 * takes the searched staff's index, so both barline tables shift at that index to stay in step
 * with the staff table.
 */
#include "Recognition/Locators/OssiaSearch.h"

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageContext.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qv {

namespace {

// The highest and lowest line rows of a staff over its breakpoints.
int TopLineRow(const StaffEntry& entry)
{
    // Stays INT_MAX when no breakpoint has lines, which the caller tests for.
    int top = INT_MAX;
    // Breakpoint 0 is read even when the count is 0.
    for (int i = 0; i < std::clamp(entry.breakpointCount, 1, kMaxBreakpoints); ++i)
        if (entry.breakpoints[i].lineCount > 0)
            top = std::min(top, int(entry.breakpoints[i].lineY[0]));
    return top;
}

int BottomLineRow(const StaffEntry& entry)
{
    // INT_MIN likewise means that no line was found.
    int bottom = INT_MIN;
    for (int i = 0; i < std::clamp(entry.breakpointCount, 1, kMaxBreakpoints); ++i) {
        const StaveBreakpoint& point = entry.breakpoints[i];
        if (point.lineCount > 0)
            bottom = std::max(bottom, int(point.lineY[std::min(point.lineCount, kMaxStaveLines) - 1]));
    }
    return bottom;
}

// Moves the lists from index d on down one in a barline table of count
// staves, the list at d left empty.
void InsertEmptyBarlineList(BarlineTable* pTable, int d, int nCount)
{
    // nCount is the number of staves before the insertion: the last list moves to index nCount,
    // which must still lie inside the table.
    if (pTable == nullptr || d < 0 || nCount >= kMaxStaves)
        return;
    // The ranges overlap, so the copy runs from the end; a forward copy would overwrite lists not
    // yet moved.
    std::copy_backward(pTable->lists + d, pTable->lists + nCount, pTable->lists + nCount + 1);
    pTable->lists[d] = StaveBarlineList{};
    pTable->lists[d].cells[0].left = 1;
}

} // namespace

std::vector<IntRect> OssiaSearchAreas(const CRunImage& runs, const StaffTable& table, int d)
{
    std::vector<IntRect> areas;
    const StaffTable* pTable = &table;
    if (d < 0 || d >= std::min(pTable->staffCount, kMaxStaves))
        return areas;
    const StaffEntry& entry = pTable->entries[d];
    const int a = entry.lineSpacing;
    const int bottom = TopLineRow(entry);
    if (a <= 0 || bottom == INT_MAX)
        return areas;
    // With a spacing of 10 and the top line at 300 the band starts at row 180; a staff above whose
    // bottom line is at 250 moves that to 260.
    int top = std::max(0, bottom - 12 * a);
    if (d > 0) {
        const int above = BottomLineRow(pTable->entries[d - 1]);
        if (above != INT_MIN)
            top = std::max(top, above + a);
    }
    const int left = std::max(0, int(entry.left));
    // entry.right is the last column of the staff, right is one past it.
    const int right = std::min(runs.Width(), int(entry.right) + 1);
    // The long black runs of the band's rows, the staff's own top line
    // (a space below the band's bottom) left out.
    std::vector<std::pair<int, int>> spans;
    for (int y = top; y < bottom - a / 2; ++y) {
        for (int x = left; x < right;) {
            int16_t start = int16_t(x);
            int16_t end = int16_t(x);
            const int white = runs.FindRunInRow(start, end, y);
            // A run that does not advance past x would loop forever, so the row is given up.
            if (end <= x)
                break;
            // The length is tested before the run is cut to the staff's columns.
            if (white == 0 && end - start >= 5 * a)
                spans.emplace_back(std::max<int>(start, left), std::min<int>(end, right));
            x = end;
        }
    }
    std::sort(spans.begin(), spans.end());
    for (const auto& [from, to] : spans) {
        // Sorted by left edge, the spans merge in one pass. Those that only touch stay apart:
        // 100-180, 150-220 and 220-300 give 100-220 and 220-300.
        if (!areas.empty() && from < areas.back().right) {
            areas.back().right = std::max(areas.back().right, to);
            continue;
        }
        areas.push_back(IntRect{from, top, to, bottom});
    }
    return areas;
}

int MarkPartialStaves(StaffTable& table)
{
    int marked = 0;
    const int count = std::min(table.staffCount, kMaxStaves);
    for (int d = 0; d + 1 < count; ++d) {
        StaffEntry& entry = table.entries[d];
        const StaffEntry& below = table.entries[d + 1];
        const int width = entry.right - entry.left;
        const int fullWidth = below.right - below.left;
        // The width test is inclusive: 300 columns over a staff of 400 pass, 301 do not. Going
        // down the page, the mark on the staff below can only be one set before this call.
        if (entry.ossiaMark != 0 || below.ossiaMark != 0 || (entry.systemFlags & kSystemJoinsBelow) == 0 ||
            entry.splitFlags != 0 || below.splitFlags != 0 || entry.breakpoints[0].lineCount != 5 ||
            entry.lineSpacing <= 0 || entry.lineSpacing > below.lineSpacing || 4 * width > 3 * fullWidth)
            continue;
        entry.ossiaMark = 1;
        ++marked;
    }
    return marked;
}

int FindOssias(const CRunImage& runs, StaffTable& table, BarlineTable* pOnStaff, BarlineTable* pGaps,
               CPageLocator& locator)
{
    int inserted = MarkPartialStaves(table);
    // The count is read again on each turn because the table grows during the search.
    for (int d = 0; d < std::min(table.staffCount, kMaxStaves); ++d) {
        if (table.entries[d].ossiaMark != 0)
            continue;
        int from = INT_MIN;
        for (IntRect r : OssiaSearchAreas(runs, table, d)) {
            // Keeps a later stretch from covering columns up to the end of the ossia just found.
            r.left = std::max(r.left, from);
            if (r.left >= r.right)
                continue;
            // Taken before the locator inserts the staff, as the barline lists are shifted by the
            // old count.
            const int count = table.staffCount;
            int found = 0;
            if (!locator.FindOssiaStaff(d, r, &found))
                continue;
            InsertEmptyBarlineList(pOnStaff, d, count);
            InsertEmptyBarlineList(pGaps, d, count);
            ++inserted;
            // The searched staff is one further down now.
            ++d;
            from = found + 1;
        }
    }
    return inserted;
}

int FindPageOssias(PageContext& page, CPageLocator& locator)
{
    if (page.staffTable == nullptr)
        return 0;
    // Either barline table may be null; its insertion is then skipped.
    return FindOssias(page.runImage, *page.staffTable, page.onStaffBarlines, page.gapBarlines, locator);
}

} // namespace qv
