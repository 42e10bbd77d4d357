// The page's staff table and its two barline tables: fixed-size blocks that
// every later step of recognition indexes directly. A staff's lines are a
// piecewise-linear model through nine breakpoint columns; StaveLinesAtX and
// StaffEntryLinesAtX give them at any column.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CRunImage;

inline constexpr int kMaxStaves = 36;
inline constexpr int kMaxBreakpoints = 9;
inline constexpr int kMaxStaveLines = 12;
inline constexpr int kBarlineCells = 150; // header cell included

// The y of every stave line at one column, top line first.
struct StaveBreakpoint {
    int32_t x = 0;
    int32_t lineCount = 0;
    int32_t lineY[kMaxStaveLines] = {};
    int32_t pageSpacing = 0; // the page's mean line spacing (0 from the older finder)
};
static_assert(sizeof(StaveBreakpoint) == 15 * 4);

// systemFlags bits.
inline constexpr int32_t kSystemStroke = 2;      // a vertical stroke at the staff's left end
inline constexpr int32_t kSystemJoinsBelow = 4;  // one system with the staff below
inline constexpr int32_t kSystemJoinsAbove = 8;  // one system with the staff above

// splitFlags bits: the parts of a split system (coda fragments).
inline constexpr int32_t kSplitLeftPart = 0x01;
inline constexpr int32_t kSplitLeftFirst = 0x02;
inline constexpr int32_t kSplitLeftLast = 0x04;
inline constexpr int32_t kSplitRightPart = 0x10;
inline constexpr int32_t kSplitRightFirst = 0x20;
inline constexpr int32_t kSplitRightLast = 0x40;

struct StaffEntry {
    int32_t systemFlags = 0;      // word 0
    int32_t linkFlags = 0;        // word 1: 0x14 / 0x18 on a linked pair; bit 8 scans the gap above
    int32_t barlineLinkFlags = 0; // word 2: 8 joined above, 4 below, 2 placed by the system step
    int32_t bracketFlags = 0;     // word 3: 4 bracket to the staff below, 8 to the staff above
    int32_t joinStrokeFlags = 0;  // word 4: 8 upper, 4 lower staff of a pair joined left of the staves
    int32_t braceFlags = 0;       // word 5
    int32_t flagWord6 = 0;        // word 6
    int32_t lineThickness = 0;    // word 7: mean line thickness; the barline pass's column weight later
    int32_t lineSpacing = 0;      // word 8: mean distance of neighbouring lines (page spacing for one line)
    int32_t topLineDrift = 0;     // word 9
    int32_t left = 0;             // word 10
    int32_t right = 0;            // word 11
    int32_t leftOffset = 0;       // word 12
    int32_t rightOffset = 0;      // word 13
    int32_t projectionMode = 0;   // word 14
    int32_t reserved15[4] = {};   // words 15 to 18
    int32_t breakpointCount = 0;  // word 19
    int32_t splitFlags = 0;       // word 20
    int32_t reserved21[2] = {};   // words 21, 22
    int32_t ossiaMark = 0;        // word 23: 1 for a small staff found above a staff (an ossia)
    StaveBreakpoint breakpoints[kMaxBreakpoints]; // words 24 to 158
};
static_assert(sizeof(StaffEntry) == 159 * 4);

struct StaffTable {
    int32_t staffCount = 0;
    int32_t previousStaff = 0;
    int32_t currentStaff = 0;
    int32_t nextStaff = 0;
    int32_t skew = 0;
    int32_t reserved = 0;
    StaffEntry* currentEntry = nullptr;
    StaffEntry entries[kMaxStaves];
};

// The last staff of the system whose first staff is first: the staves up to
// the first one that does not join the staff below (the table's last staff
// ends a system, whatever its flags say).
inline int LastStaffOfSystem(const StaffTable& table, int first)
{
    const int total = table.staffCount < kMaxStaves ? table.staffCount : kMaxStaves;
    int last = first;
    while (last + 1 < total && (table.entries[last].systemFlags & kSystemJoinsBelow) != 0)
        ++last;
    return last;
}

// One barline: left, top, right, bottom (pixels) and kind (0 = deleted at
// the next compaction).
struct BarlineCell {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t kind = 0;
};
static_assert(sizeof(BarlineCell) == 10);

// Cell 0 is the header: word 0 the number of cells in use including the
// header (1 = no barlines), words 1 to 4 the barline analysis's counters.
struct StaveBarlineList {
    BarlineCell cells[kBarlineCells];

    int Count() const { return cells[0].left; }
};

// One list per staff index: on the staves, or in the gap above each staff.
struct BarlineTable {
    StaveBarlineList lists[kMaxStaves];
};

// record.x is the column asked for; on return the record holds the staff's
// lines there. 1 when x lay strictly inside the staff (interpolated), 0 when
// an end breakpoint was copied whole.
int32_t StaffEntryLinesAtX(StaveBreakpoint& record, const StaffEntry& entry);
// The staff's lines at column x, as a fresh record.
StaveBreakpoint StaffEntryLinesAt(const StaffEntry& entry, int x);
// The same on the table's currentStaff; the reference leads to the page's
// current table.
int32_t StaveLinesAtX(StaffTable* const& table, StaveBreakpoint& record);

// The box the score builder gives a staff: from its first breakpoint's
// column to its last one's, from the top line to the bottom line at the
// first breakpoint; a stave of three lines or fewer (percussion,
// tablature) is taken as tall as five.
IntRect StaffRecordBounds(const StaffEntry& entry);

// The smallest top-line drift, in pixels, by which a staff counts as
// slanted in the skew vote: 16 at 300 dpi and above (sixthInch 50), less in
// proportion below.
int32_t SlantedDrift(int sixthInch);

// Is the page slanted? Writes the top-line drift of every staff wider than
// 16 sixth-inches (its top line's y at the last breakpoint minus at the
// first), then lets the staves vote on a direction; returns the page's skew,
// also stored in the table: columns per pixel of drift, positive when the
// staves fall to the right, 0 for a level page or one whose staves disagree.
// Below 300 dpi, where leaning staves are outvoted by level ones, the staves
// vote again with the band of SlantedDrift.
int32_t EstimateSkew(StaffTable& table, int sixthInch);

// At least one in share of the table's staves (a quarter for 4) are
// fragments of fewer than five lines: a skewed scan whose thin lines broke
// up, on which the staves' vote cannot be trusted to find the slant. False
// for a table of no staves.
bool StaffFragmentsMakeAShare(const StaffTable& table, int share);

// A staff wider than 16 sixth-inches, whose drift EstimateSkew measured, has
// its top line drift by SlantedDrift or more either way: on a page the vote
// left level, a sign that its level staves are lines chained across their
// neighbours rather than lines lying level.
bool SomeWideStaffLeans(const StaffTable& table, int sixthInch);

// How much of the page the table's staves of four lines or more (a staff
// that lost one line to the scan is still read as a staff) cover: the sum of
// their widths and the widest of them, to tell whether another reading of
// the page lost one of them.
struct WholeStaffWidths {
    int32_t total = 0;
    int32_t widest = 0;
};
WholeStaffWidths MeasureWholeStaves(const StaffTable& table);

// The page's slant measured without its staves, for a scan whose staff lines
// the finder could not follow: pieces of the horizontal runs are
// projected onto the rows along every slope of up to 3 degrees, a drift of
// one pixel over the page's width apart, and the slope whose projection is
// sharpest wins. Returns it in the table's unit (columns per pixel of drift,
// positive when the lines fall to the right), 0 when the sharpest projection
// is the level one or the page has no long runs.
int32_t EstimateSkewFromRuns(const CRunImage& image, int sixthInch);

} // namespace qv
