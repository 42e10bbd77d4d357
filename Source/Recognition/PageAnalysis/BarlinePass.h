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

// Most segments one scan records.
inline constexpr int kMaxBarSegments = 99;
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

class CBarlinePass {
public:
    // All pointers belong to the page's owner and must outlive the pass.
    CBarlinePass(const CRunImage& image, StaffTable& staves, BarlineTable& onStaff, BarlineTable& gaps, int dpi);

    // The whole pass: 1 on success, 0 when its profile block cannot be had
    // (the memory message was shown and the page is not recognised).
    int GetBarlines();

    // ---- The steps, public for the tests -----------------------------------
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
    // The merged gap strokes of staves [first, end) placed in every staff.
    void PlaceSystemBarlines(int first, int end);
    void NormalizeSystemBarlineWidths(int first, int end);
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
    };
    // 1 when a stroke's level curve (columns reaching each height) has the
    // shape of a brace end: beside a staff or, with gap set, between staves.
    int IsBraceCurve(const int16_t* curve, int height, bool gap) const;
    // From startColumn leftwards (a page column inside the window).
    static std::vector<Stroke> FindStrokePairs(const int16_t* profile, const ShortRect& window, int level,
                                               int startColumn);

    // Appends a cell to a list; null (with a logged warning) when the list is
    // full, so the surplus is dropped instead of written past the table.
    static BarlineCell* NextFreeCell(StaveBarlineList& list, int staff);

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
    void SelectStaff(int staff);
    StaveBreakpoint LinesAt(int x) const;
    int TopAt(int x) const;
    int BottomAt(int x) const;
    ShortRect StaffBand(int staff, bool widenEach) const;

    // Whether the strokes of a window's column profile (rightmost first)
    // hold a brace end: beside a staff or, with gap set, between two staves,
    // where the stroke found to be the brace's leaves the list.
    bool FindBraceEnd(const ShortRect& window, int16_t* profile, std::vector<Stroke>& strokes, bool gap);

    int Classify(const SegmentContext& seg, int margin, BarlineCell& cell, const BarlineCell* previous, bool system,
                 bool endAbove, bool endBelow);
    int CheckShapeHighResolution(int code, int x, int width, int yT, int yB, int staffRight);
    int QuarterCheck(int x, int width, int yT, int yB, int m5) const;
    bool FlanksAgree(int x, int width, int top, int bottom, int tolerance, int* lineMax, int* largerFlank) const;

    const CRunImage& image_;
    StaffTable& staves_;
    BarlineTable& onStaff_;
    BarlineTable& gaps_;
    int dpi_;
    int unit_;
    int current_ = 0;
    int16_t* block_ = nullptr; // the pass's column profile block
    int16_t scratch_[4][kBarProfileColumns] = {};
};

} // namespace qv
