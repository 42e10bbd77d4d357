// The long-run stave finder: five-line staves from the long horizontal black
// runs that cross the middle of the page. It reads a band of columns around
// the page's middle for line candidates, estimates the line spacing, groups
// the candidates into staves of evenly spaced lines, follows every line along
// its runs to its real ends and stores the staves in the staff table.
//
// The page context asks it only where the piece-based stave finder found no
// staff: that finder also reads staves of other line counts and split
// systems, and on every page both read it is the more exact. This one still
// reads pages whose lines the other cannot chain (lines broken into short
// pieces that are still long runs through the middle of the page).
#pragma once

#include "Mac/MacMFC/WinApi/Memory.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstddef>
#include <cstdint>

namespace qv {

inline constexpr const char* kLongRunsMemoryText = "Can't allocate memory for longRuns";
inline constexpr const char* kLongRunsMemoryCaption = "MESSAGE";
inline constexpr const char* kLongRunsCandidatesMemoryText = "Memory";
inline constexpr const char* kReachEndsLockCaption = "ReachStaveEnds\nlock small proj. buff";

// One horizontal line candidate, ten 16-bit words as the list keeps them.
struct LongRun {
    int16_t leftX = 0;
    int16_t leftY = 0;
    int16_t rightX = 0;
    int16_t rightY = 0;
    int16_t runLeft = 0;  // its run inside the central window
    int16_t runRight = 0;
    int16_t middleY = 0;
    int16_t lastY = 0;
    int16_t slope = 0;    // x 1024, written when the entry becomes a line
    int16_t spare = 0;
};
static_assert(sizeof(LongRun) == 20);

// The list block: record 0 is the header, at most 198 entries follow.
inline constexpr int kLongRunRecords = 200;
inline constexpr int kMaxLongRuns = 198;
struct LongRunHeader {
    int16_t count = 0;         // 1 + entries
    int16_t meanLength = 0;
    int16_t entries = 0;
    int16_t staffSpace = 0;
    int16_t secondSpacing = 0;
    int16_t tolerance = 0;
    int16_t spare[4] = {};
};
static_assert(sizeof(LongRunHeader) == sizeof(LongRun));

// A line of a stave candidate: a polyline of at most 18 points; a new line's
// four points lie in the middle of the record so that it can grow both ways.
inline constexpr int kCandidatePoints = 18;
inline constexpr int kCandidateLines = 14;
struct CandidateLine {
    int16_t first = 0; // index of the first point
    int16_t past = 0;  // index past the last point
    int16_t entry = -1;
    int16_t slope = 0;
    int16_t xy[2 * kCandidatePoints] = {};

    int Points() const { return past - first; }
    int X(int i) const { return xy[2 * i]; }
    int Y(int i) const { return xy[2 * i + 1]; }
    void Set(int i, int x, int y)
    {
        xy[2 * i] = int16_t(x);
        xy[2 * i + 1] = int16_t(y);
    }
};
static_assert(sizeof(CandidateLine) == 40 * 2);

struct CommonEnd {
    int16_t x = 0;
    int16_t count = 0;
    int16_t line = 0;
};

struct StaveCandidate {
    int16_t firstLine = 0; // line records firstLine .. pastLine - 1
    int16_t pastLine = 0;
    int16_t spacing = 0;
    CommonEnd bestLeft, runnerLeft, bestRight, runnerRight;
    int16_t firstEntry = 0;
    int16_t spare[40 - 16] = {};
    CandidateLine lines[kCandidateLines];
};
static_assert(sizeof(StaveCandidate) == 1200);

inline constexpr int kCandidateSlots = kMaxStaves + 1; // slot 0 is the table's header
inline constexpr std::size_t kCandidateTableBytes = kCandidateSlots * sizeof(StaveCandidate);
static_assert(kCandidateTableBytes == 44400);
// The end searches' profiles live here.
inline constexpr std::size_t kFinderWorkBytes = 2500;
// The system split's column and row profiles.
inline constexpr std::size_t kSplitWorkBytes = 20000;
// Where the lines of a staff stop at its right end: the two columns about
// them, in the entry's words 17 (right) and 18 (left); 0 when not marked.
inline constexpr int kEndMarkRight = 2; // index into StaffEntry::reserved15
inline constexpr int kEndMarkLeft = 3;

// A run of dark rows in a row profile: its length (0 when none was met),
// the profile position where it was met and its highest count.
struct ProfileRun {
    int length = 0;
    int row = 0;
    int highest = 0;
};

class CLongRunStaveFinder {
public:
    using Allocator = HGLOBAL (*)(UINT flags, std::size_t bytes);
    enum class Result {
        Found,      // at least one staff is in the table
        NoStaves,   // the runs made no staff
        NoLongRuns, // no long run through the page's middle, or too many of them
        Failed,     // a block could not be had (the message was shown)
    };

    // dpi 0 is taken as 300. The blocks come from allocate (GlobalAlloc when null).
    CLongRunStaveFinder(const CRunImage& image, int dpi, Allocator allocate = nullptr);
    ~CLongRunStaveFinder();
    CLongRunStaveFinder(const CLongRunStaveFinder&) = delete;
    CLongRunStaveFinder& operator=(const CLongRunStaveFinder&) = delete;

    // The whole search into table (its staves, line model and spacing; the
    // systems and the skew are the caller's). A 37th staff is not stored:
    // StaffLimitReached then tells the caller to warn.
    Result FindLongRunStaves(StaffTable& table);
    bool StaffLimitReached() const { return staffLimit_; }

    // The stages, public so that tests can drive them; they work on the list
    // that FindLongRunStaves (or AllocateBlocks) made.
    bool AllocateBlocks();
    void FreeBlocks();
    bool FindLongRuns();
    // One band of at most sixth / 8 rows from row: at most one entry; the
    // rows it read (at least 1). a is half the central window's width, which
    // starts at column windowLeft. Sets overflow on the 199th entry.
    int ScanLongRunBand(int row, int windowLeft, int a, LongRun* made);
    // The black run covering x in row y joined with its neighbours across
    // short gaps: its length, and start and end (exclusive); 0 when x is
    // white or off the page.
    int RunLengthAt(int y, int x, int& start, int& end) const;
    void ExtendLongRuns(int flags);
    void DropShortRuns(int length);
    int EstimateLineSpacing();
    void FilterRunsBySpacing();
    int BuildStaves(StaffTable& table);

    // The end searches of a candidate's lines on one side. ReachStaveEnds
    // reads the row profile of a window about the most common end, finds the
    // lines in it and, where their lengths agree on an end, moves every found
    // line's end there; with correction, ImproveEnds first looks for the
    // column where the lines stop. 0, or a positive value when this side needs
    // no more rounds. Locks the work buffer (AllocateBlocks).
    int ReachStaveEnds(StaveCandidate& cand, bool correction, bool right);
    // Moves the most common end of the side (and the reference line's end
    // point) to the first column about it where the lines stop, and the
    // window's columns about it; the end x, flag 1 when it searched, else 0.
    int ImproveEnds(StaveCandidate& cand, ShortRect& window, bool right, int& flag);
    // A dark run in profile (count entries) met in rows start .. start + g - 1,
    // searched from their middle outward, at thresholds falling from the
    // highest count toward level.
    ProfileRun FindProfileRun(const int16_t* profile, int count, int start, int g, int highest, int level) const;

    // The stored staves' line rows at their breakpoints and their ends: a
    // stroke standing apart left of the lines is not their start, an end
    // element standing apart right of them is not their end, and a dark
    // block they run into is marked and ends them. False (with the message)
    // when its work buffer cannot be had; nothing is refined then.
    bool RefineStaveEnds(StaffTable& table);
    // The rows of the lines of bp from a row profile of window (rows
    // window.top on): the middle of each line's dark run found about its
    // stored row.
    void RefineLineRows(const ShortRect& window, const int16_t* profile, int highest, int spacing,
                        StaveBreakpoint& bp) const;
    // The right end read from a column profile of window (columns
    // window.left on) about the staff's end: where the lines stop before an
    // end element standing apart, or the element's right edge where they run
    // into it; end when neither shows.
    int RefineRightEnd(const ShortRect& window, const int16_t* profile, int highest, int spacing, int end) const;
    // Looks for a dark block the staff's lines run into at its right end;
    // marks the columns about where they stop (with margin, where nothing
    // closes them, the window's edge) and ends the staff there. True when it
    // marked the staff.
    bool MarkStaveEnd(StaffEntry& entry, int margin, int16_t* buffer, int capacity) const;
    // Splits each system whose staves all break off across a wide empty
    // stretch into its left and its right piece (a coda set apart on the
    // line): every staff is doubled, the right pieces inserted after the
    // system. Runs after the systems are found; a split that would pass the
    // table's 36 staves is not made. The number of systems split.
    int SplitSystems(StaffTable& table);

    int RunCount() const { return header_ != nullptr ? header_->count - 1 : 0; }
    const LongRun& Run(int i) const { return runs_[i]; }
    const LongRunHeader& Header() const { return *header_; }
    int Unit() const { return unit_; }
    int Sixth() const { return sixth_; }

private:
    bool AppendRun(const LongRun& run);
    int ExtendLongRunEnd(LongRun& run, bool right);
    int CollectStaveLines(int c, StaveCandidate& cand);
    void LineFromRun(CandidateLine& line, const LongRun& run, int entry) const;
    bool BandScanLine(int from, int rows, CandidateLine& line);
    void FindCommonEnds(StaveCandidate& cand, bool right) const;
    void SettleStaveEnds(StaveCandidate& cand);
    // guides: a line more above and below the lines, one spacing out, so
    // that tracing can find a line the runs missed.
    void BalanceStaveLines(StaveCandidate& cand, bool guides = false) const;
    void AddGuideLine(StaveCandidate& cand, int neighbour, int to, int shift) const;
    void DropBareGuides(StaveCandidate& cand) const;
    int TraceStaveLines(StaveCandidate& cand, bool right) const;
    bool TraceLineStep(const CandidateLine& line, bool right, int& x, int& y) const;
    bool StoreStave(const StaveCandidate& cand, StaffEntry& entry) const;
    int RowBlack(int y) const;
    int BlackIn(int y, int from, int to) const;

    const CRunImage& image_;
    Allocator allocate_;
    int dpi_, unit_, sixth_, width_, height_;
    HGLOBAL listHandle_ = nullptr;
    HGLOBAL tableHandle_ = nullptr;
    HGLOBAL workHandle_ = nullptr;
    LongRunHeader* header_ = nullptr;
    LongRun* runs_ = nullptr; // entries, runs_[0] is record 1
    StaveCandidate* candidates_ = nullptr;
    bool overflow_ = false;
    bool staffLimit_ = false;
};

// Signed slope of the segment from (x0, y0) to (x1, y1), x 1024; 0 for a
// vertical or empty one.
int LongRunSlope(int x0, int y0, int x1, int y1);

} // namespace qv
