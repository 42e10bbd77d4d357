// The barline pass of one page: runs once between stave finding and symbol
// recognition. It measures each staff's column weight (the black of a column
// that crosses only the stave lines), cuts every staff into candidate
// segments (column runs clearly darker than the lines alone), decides which
// are barlines, thin or thick, removes the rejected cells, marks repeat dots
// beside double barlines and finds the brackets and braces that join staves.
//
// Everything is measured with column and row profiles of the run-length
// image; no bitmap pixel is read.
#pragma once

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstdint>
#include <vector>

namespace qv {

// Kind bits of a barline cell (0: a rejected candidate).
inline constexpr int16_t kBarWeak = 0x01;
inline constexpr int16_t kBarThin = 0x02;
inline constexpr int16_t kBarThick = 0x04;
inline constexpr int16_t kBarStart = 0x08;
inline constexpr int16_t kBarRepeatDots = 0x10;
inline constexpr int16_t kBarBracketLine = 0x20;

// bracketFlags and braceFlags bits.
inline constexpr int32_t kJoinsStaffBelow = 4;
inline constexpr int32_t kJoinsStaffAbove = 8;

// Most segments one scan records: more strokes than any staff line holds
// (a line of key signatures or of close stems passes a hundred before its
// last barlines), only a bound on what a page of noise can make of it.
inline constexpr int kMaxBarSegments = 999;
// Columns a candidate test profiles at most.
inline constexpr int kBarProfileColumns = 2000;

inline constexpr const char* kBarlineMemoryText = "Get barlines: Not enough memory";
inline constexpr const char* kBarlineMemoryCaption = "ERROR";

// A run of columns whose profile reaches the scan's level.
struct BarSegment {
    int x = 0;
    int width = 0;
};

// The runs of profile[0..count) at or above level, in order of x, as page
// columns (left + index); at most kMaxBarSegments.
std::vector<BarSegment> FindBarSegments(const int16_t* profile, int count, int left, int level);

// A line within a column profile: from the middle column outward (the right
// side first at equal distance, while the left probe stays at or right of
// n / 4) the first column at coreLevel or above, the maximal run of such
// columns around it (the core) and the run at outerLevel containing it.
struct LineRuns {
    int coreLeft = 0, coreRight = 0;   // [coreLeft, coreRight) in profile columns
    int outerLeft = 0, outerRight = 0; // [outerLeft, outerRight)
};
bool FindLineRuns(const int16_t* profile, int n, int coreLevel, int outerLevel, LineRuns& out);

// Whether the stroke in window (the gap between two staves, or a staff's
// own rows) is a line joining staves: 1 yes, 0 no, -1 or -2 a notehead-like
// blob beside it (a stem). staff is the lower staff of the gap (or the staff
// itself), s the mean staff space of the two staves (for a staff's own rows
// its W / 8 + S); buffer takes the window's column profile
// (kBarProfileColumns values).
int TestGapStroke(const CRunImage& image, int pageUnit, const StaffEntry& staff, const ShortRect& window, int s,
                  int16_t* buffer);

class CBarlinePass {
public:
    // All pointers belong to the page's owner and must outlive the pass.
    CBarlinePass(const CRunImage& image, StaffTable& staves, BarlineTable& onStaff, BarlineTable& gaps, int dpi);

    // The whole pass: 1 on success, 0 when its profile block cannot be had
    // (the memory message was shown and the page is not recognised).
    int GetBarlines();

    // ---- The steps, public for the tests -----------------------------------
    // Staves whose lines a scan left as specks may be found only as far as
    // their lines could be followed, though they run on to the page's right
    // margin, where the other staves end: a staff whose own stroke stands
    // its full height at that margin is carried on to it (a breakpoint
    // added there). The number of staves carried on.
    int ExtendStavesToTheMargin();
    // The staff's column weight W, stored in its lineThickness.
    int MeasureColumnWeight(int staff);
    // Scans one staff for barline candidates and fills its on-staff list;
    // false when no column of the staff reached the scan's level.
    bool ScanStaff(int staff);
    // Strokes across the gap above a staff of a system into its gap list;
    // two or more link the two staves by barlines.
    void ScanGap(int staff);
    // Whether the stroke in window (a gap between two staves, or a staff's
    // own rows) joins the staves: 1 yes, 0 no, -1 or -2 a notehead-like blob
    // beside it (a stem). s is the mean staff space of the two staves.
    int TestGapStroke(const StaffEntry& lower, const ShortRect& window, int s);
    // The geometry of every system (inverse slope, offsets, projection mode)
    // and the strokes of all its gaps merged into one list of positions, in
    // the gap list of the system's first staff.
    void MergeSystemGapBarlines();
    // Per system: places the merged positions when the gaps showed barlines,
    // else leaves its staves to be scanned one by one.
    void GroupSystemsForBarlines();
    // Places every merged position of staves [first, end); mode 0 marks the
    // staves as placed, mode 1 leaves them to the staff scan as well.
    void PlaceSystemBarlines(int first, int end, int mode);
    // One merged position, measured in every staff and committed to all of
    // them or to none.
    void PlaceSystemBarline(int merged, int first, int end, int referenceY, int mode);
    // Thin or thick alike across a system, from the classes of its widths.
    void NormalizeSystemBarlineWidths(int first, int end);

    // Carries a column of the system's first staff into staff k (and back);
    // mode 1 corrects along the staves' slope, mode 2 blends their offsets.
    int CarryIntoStaff(int x, int staff, int mode, int referenceY) const;
    int CarryIntoFirstStaff(int x, int staff, int mode, int top, int referenceY) const;

    // ---- Checks of a placed barline (rectangle l, t, r, b) on the current
    // staff, reading only column and row profiles.
    // Width class of the line in a window's column profile: 2 thin, 4
    // thick, 0 when its outer run at level is much wider than its core.
    int LineWidthClass(const ShortRect& window, int level, int max, int mean, const int16_t* profile) const;
    // Noteheads beside the line: 1 clear, 0 not a barline, -1 / -2 a dark
    // (notehead-sized) flank.
    int CheckBarlineHeads(int staff, const ShortRect& line, int space);
    // 1 passed, 0 rejected, -1 the line runs on beyond the staff.
    int CheckBarlineInterior(int staff, const ShortRect& line);
    // 1 when the line ends at the staff's top (bottom) or passes otherwise.
    int CheckBarlineAbove(const ShortRect& line);
    int CheckBarlineBelow(const ShortRect& line);
    // Removes rejected cells and looks for repeat dots beside double barlines.
    void CompactBarlineLists();
    // Marks the staves that brackets and braces join.
    void FindStaffBrackets();

    // Width of a barline within a window's column profile: code 2 thin, 4
    // thick, 0 not a line (x, width still set when a run was found); the
    // no-column result is noColumn.
    struct BarWidth {
        int code = 0;
        int x = 0;
        int width = 0;
    };
    BarWidth MeasureBarWidth(const ShortRect& window, int level, int max, int mean, const int16_t* profile,
                             int noColumn) const;

    // The candidate tests of one segment of the current staff; they fill cell
    // (rectangle and kind) and return the kind. endAbove / endBelow mark a
    // staff whose barlines run on into the staff above / below.
    struct SegmentContext {
        int x0 = 0;
        int width = 0;
        int previousEnd = -1; // end of the previous segment, -1 when none
        int nextStart = -1;   // start of the next segment, -1 when none
        bool first = true;
        bool last = true;
    };
    int ClassifyStaffBarline(const SegmentContext& seg, int margin, BarlineCell& cell, const BarlineCell* previous);
    int ClassifySystemStaffBarline(const SegmentContext& seg, int margin, BarlineCell& cell,
                                   const BarlineCell* previous, bool endAbove, bool endBelow);

    // Repeat dots beside a barline of the current staff: side +1 right, -1
    // left; pairKind 6 thin and thick, 4 two thick, 2 two thin. 1 (and bit
    // 0x10 set) when the two middle spaces hold dots and the outer ones not.
    int CheckRepeatDots(BarlineCell& cell, int side, int pairKind, int pairDistance);

    // Strokes of a window's column profile at or above level, rightmost
    // first (at most four), as page columns [left, right).
    struct Stroke {
        int left = 0;
        int right = 0;
        bool touchesLeftEdge = false;
        int core = 0; // its columns at or above the level, before the flanks
    };
    // 1 when a stroke's level curve (columns reaching each height) has the
    // shape of a brace end: beside a staff or, with gap set, between staves;
    // endsBeside says both staves show a brace end beside them.
    int IsBraceCurve(const int16_t* curve, int height, bool gap, bool endsBeside = false) const;
    // From startColumn leftwards (a page column inside the window).
    static std::vector<Stroke> FindStrokePairs(const int16_t* profile, const ShortRect& window, int level,
                                               int startColumn);

    // Appends a cell to a list; null (with a logged warning) when the list is
    // full, so the surplus is dropped instead of written past the table.
    static BarlineCell* NextFreeCell(StaveBarlineList& list, int staff);

    // The allocator of the pass's profile block (GlobalAlloc by default);
    // one that fails lets a caller see the page fail with the memory message.
    using BlockAllocator = HGLOBAL (*)(UINT flags, std::size_t bytes);
    void SetBlockAllocator(BlockAllocator allocate) { allocate_ = allocate != nullptr ? allocate : GlobalAlloc; }

    int PageUnit() const { return unit_; }
    bool HighResolution() const { return dpi_ > 192; }

private:
    struct Profile {
        int16_t min = 0;
        int16_t max = 0;
        int16_t mean = 0;
        int height = 0;
        int width = 0;
        bool valid = false;
    };
    // Clips rect to the page; false when nothing remains.
    bool Clip(ShortRect& rect) const;
    // Column (row) profile of rect clipped to the page, into buffer (may be
    // null); a window wider than kBarProfileColumns is not profiled.
    Profile Columns(ShortRect rect, int16_t* buffer = nullptr) const { return Measure(rect, buffer, true); }
    Profile Rows(ShortRect rect, int16_t* buffer = nullptr) const { return Measure(rect, buffer, false); }
    Profile Measure(ShortRect rect, int16_t* buffer, bool perColumn) const;
    // True when some row of rect holds no black.
    bool HasEmptyRow(const ShortRect& rect) const;
    // How many rows of rect hold black (0 off the page or taller than a
    // profile).
    int RowsWithInk(const ShortRect& rect);
    // The tallest run of rows of rect holding no black (0 off the page or
    // taller than a profile).
    int LongestBlankRows(const ShortRect& rect);
    void SelectStaff(int staff);
    // The staff after the system that starts at first.
    int SystemEnd(int first) const;
    StaveBreakpoint LinesAt(int x) const;
    int TopAt(int x) const;
    int BottomAt(int x) const;
    ShortRect StaffBand(int staff, bool widenEach) const;

    // Whether the strokes of a window's column profile (rightmost first)
    // hold a brace end: beside a staff or, with gap set, between two staves,
    // where the stroke found to be the brace's leaves the list.
    bool FindBraceEnd(const ShortRect& window, int16_t* profile, std::vector<Stroke>& strokes, bool gap,
                      bool endsBeside = false);

    int Classify(const SegmentContext& seg, int margin, BarlineCell& cell, const BarlineCell* previous, bool system,
                 bool endAbove, bool endBelow);
    // Whether the stroke over columns [left, right) that leaves the current
    // staff at row edge runs on unbroken through the whole of the staff next
    // to it (above or below), or of several in a row, and ends beyond the
    // last as a barline ends.
    bool RunsOnThroughNeighbours(int left, int right, int edge, bool above);
    // Whether the columns [left, right), widened to the round edges of its
    // dots or dashes, hold a dotted or dashed line over the current staff:
    // ink and paper in every space, no stretch of paper as tall as two
    // thirds of a space, and nothing beside it within half a space.
    bool DashedOverTheStaff(int left, int right);
    // Whether a stroke over columns [x, x + width) traced from row top to
    // row bottom is a short barline: from the second line of a five-line
    // staff to its fourth, with nothing beside either end but the lines.
    bool ShortLineBetweenLines(int x, int width, int top, int bottom);
    // Whether the columns [left, right) hold a tick barline: a stroke from
    // a space above the top line of a five-line staff down to its second
    // line, with nothing beside either end but the lines.
    bool TickFromAboveTheStaff(int left, int right);
    // Whether within a space of either end of a stroke over columns
    // [x, x + width), and a space and a half beside it, no column holds
    // more than two lines' weight: a stem has its head, beam or flag there.
    bool BareEnds(int x, int width, int top, int bottom) const;
    int CheckShapeHighResolution(int code, int x, int width, int yT, int yB, int staffRight);
    int QuarterCheck(int x, int width, int yT, int yB, int m5) const;
    // The column profile of rect (page columns), its max (0 when empty).
    int ColumnMax(int left, int top, int right, int bottom) const;
    // Whether window holds a clean line (LineWidthClass) that nearly fills
    // its height: the column max above the height less slack / 2.
    bool RunsThrough(const ShortRect& window, int twiceSlack);
    bool FlanksAgree(int x, int width, int top, int bottom, int tolerance, int* lineMax, int* largerFlank) const;

    const CRunImage& image_;
    StaffTable& staves_;
    BarlineTable& onStaff_;
    BarlineTable& gaps_;
    int dpi_;
    int unit_;
    int current_ = 0;
    int16_t* block_ = nullptr; // the pass's column profile block
    BlockAllocator allocate_ = GlobalAlloc;
    int16_t scratch_[4][kBarProfileColumns] = {};
};

} // namespace qv
