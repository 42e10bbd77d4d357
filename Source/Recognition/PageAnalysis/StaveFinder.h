// The stave finder: finds the staves of a page on the run-length image and
// writes them into the staff table. It handles staves of one to six lines
// (percussion lines, tablature) and systems split into a left and a right
// part (coda fragments).
//
// It works bottom-up: the page's content rectangle; line pieces (short dark
// horizontal bands) in 16 overlapping vertical strips; lines (chains of
// pieces); staves (groups of lines) that are split, filtered, repaired,
// merged, grouped into split-system parts and trimmed; and finally a
// piecewise-linear model of every line at nine breakpoint columns.
#pragma once

#include "Image/ImageRotate.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

struct StaveFinderStaff;

struct StaveFinderLine {
    std::vector<IntRect> pieces; // right and bottom exclusive
    IntRect rect;                // union of the pieces; empty = recompute before use
    int32_t meanY = 0;
    StaveFinderStaff* owner = nullptr;
    // Of two lines run into one band of ink (the outer lines of staves set
    // a line's thickness apart): -1 the upper, +1 the lower, 0 neither.
    int8_t band = 0;
    bool deleted = false;
};

struct StaveFinderStaff {
    IntRect rect;
    std::vector<StaveFinderLine*> lines; // by ascending mean y as a rule
    int32_t rank = 0;  // staves lying wholly above it
    int32_t group = 0;
    int32_t flags = 0; // the staff table's splitFlags values
    bool deleted = false;
};

class CStaveFinder {
public:
    CStaveFinder(const CRunImage* runImage, const PageBitmapInfo* pageInfo);
    ~CStaveFinder();
    CStaveFinder(const CStaveFinder&) = delete;
    CStaveFinder& operator=(const CStaveFinder&) = delete;

    // The whole search; false when the page has no content or no staff of
    // five or more lines (the table is then not written).
    bool Run();
    // Writes at most 36 staves in the final order; always true.
    bool WriteStaffTable(StaffTable& table) const;
    // The page was turned level by these shears before the search: its
    // lines are then read where they lay before the columns moved by whole
    // rows, and written where the turn put them at each breakpoint.
    void SetPageTurn(const ShearTurn& turn) { turn_ = turn; }
    // Beyond a line's ends the table holds it level on a page read level,
    // and carries it along its staff's slope on a turned one. Set, a level
    // page's table carries it too.
    void SetCarryLinesPastTheirEnds(bool carry) { carryPastEnds_ = carry; }
    // On a copy of the page with lines drawn in from their specks or marks,
    // the lines drawn end where the staff's other evidence does, and what
    // lies on their rows beyond (a part name's letters) is no line's dashes:
    // cleared, a staff is not run back over dashes before it.
    void SetRunBackOverDashes(bool run) { runBackOverDashes_ = run; }
    // Whether some staff drifts `drift` rows or more across its width along
    // its lines' slope while one of its lines stops short of one of its ends
    // by columns over which it drifts a row: there the level table holds
    // that line off its ink.
    bool SomeLeaningStaffLacksALineEnd(int drift) const;

    // A scratch profile buffer of at least n entries (contents not cleared).
    int16_t* GetScratch(int slot, int n);

    // What the search found, for the developer tools and tests.
    const IntRect& ContentRect() const { return contentRect_; }
    const std::vector<IntRect>& Pieces() const { return pieces_; }
    const std::vector<std::unique_ptr<StaveFinderLine>>& Lines() const { return lines_; }
    const std::vector<std::unique_ptr<StaveFinderStaff>>& Staves() const { return staves_; }
    // How many of the staves the table takes hold fewer than five lines, as
    // read: before the table puts lost lines back.
    int StavesReadInPart() const;
    double MeanPieceThickness() const { return meanPieceThickness_; }
    // The tallest piece that can start a line: twice the mean piece
    // thickness (rounded) plus one.
    int MaxLineThickness() const;
    // Whether a piece that joins no line starts one: not taller than that
    // and more than four times as long as tall.
    bool CanStartLine(const IntRect& piece) const;
    int32_t PageLineSpacing() const { return pageLineSpacing_; }

    // The steps of Run, public so that tests can drive them one by one.
    void FindContentRect();
    void FindPiecesInStrips();
    void FindPiecesInSpan(const IntRect& span);
    // A band of a span's rows is a line's unless nearly all its columns
    // carry ink far above and below it (a stroke, a head or a beam crossing
    // the rows). counts is room for the band's columns' counts.
    bool IsLineBand(const IntRect& band, int32_t* counts) const;
    // Joins dashed lines across lost stretches unless told not to; returns
    // whether it joined any.
    bool BuildLines(bool joinDashedLines = true);
    // BuildLines up to the joining of dashed lines: the pieces (each seen
    // once, thick ones sliced) chained into lines, doubled lines split.
    void ChainPieces();
    void LinkPiecesIntoLines();
    // A scan can lose a thin line for a stretch (where the paper's grey
    // lifts it above the threshold) and leave it in dashes around the loss:
    // two thin lines that run on from each other at one height across a gap
    // of up to an eighth of the page are one line, where each of them that
    // is longer than a twentieth of the page is itself broken more than once
    // and has paper beside it in most columns. Lines that run whole up to a
    // gap (the parts of a split system, a line cut at a dense chord on a
    // clean page) and the feet or tops of a line of words are never joined.
    // Returns whether it joined any.
    bool JoinDashedLines();
    // A stroke that crosses two neighbouring lines (a bracket, a clef, the
    // letters of a part name level with them) can chain the pieces of both
    // into one line, which then takes the pieces of either row on along the
    // page. A line whose line-like pieces lie at two rows more than a line's
    // thickness apart over at least half its columns (and a twentieth of the
    // page) is two lines: its pieces go to the row they lie on.
    void SplitDoubledLines();
    void NormaliseLine(StaveFinderLine& line);
    void GroupLinesIntoStaves();
    // The lines grouped into staves, the staves split where their lines do
    // not belong together (and, with cutNames, the names chained onto lines
    // cut off), then interleaved staves joined.
    void GroupAndPartLines(bool cutNames);
    // The staff a line whose ends match those of `first` goes to. A staff of
    // one line far above (the middle line of a staff whose part name chained
    // on, starting at the margin as the next staff's lines do) matches the
    // ends of a whole staff's lines too: a nearer staff of two to four lines
    // with the same ends, whose last line lies a space above this one, takes
    // the line instead, and its lines stay together.
    StaveFinderStaff* NearestStaffWithEnds(StaveFinderLine& line, StaveFinderStaff& first);
    void SplitStaves();
    // A part name set level with a line chains onto it: a staff of one or
    // two lines that ends where the staves end but begins well before them
    // (a percussion line, or the middle line of the staff above it joined
    // to one) loses what lies before the staves' start.
    void CutNamesOffLines();
    // Where no staff has five lines or four to take the staves' start from
    // (a staff changing its lines at each measure), a line's own neighbours
    // show it: a line that reaches left of the nearest lines above and
    // below, which begin together and run to its end, loses what lies
    // before them, and what it chained on through off its row. True when a
    // line was cut.
    bool CutNamesOffLinesBetweenNeighbours();
    // A short staff (the last system stopping partway across the page) ends
    // before the other staves, so that rule misses the name chained onto one
    // of its lines; the line then begins well before the staff's other lines
    // and was grouped apart from them. A line that ends where a staff of four
    // lines ends and lies on that staff's grid where it lacks a line (a space
    // beyond an outer line, or between two lines two spaces apart) loses what
    // lies before the staff's start and joins it.
    void RejoinNamedLinesOfShortStaves();
    // A group of lines whose every gap is more than four times the page's
    // spacing is one line of each of several staves (part names chained on
    // gave them the same ends): its lines go apart, each a staff of its own,
    // for the repair to give back to their staves. Where the page holds no
    // whole staff yet, the repair comes before the filter that would split
    // them, and the lines locked in such a group could not be taken.
    void SplitFarApartLines();
    // A scan that loses the last stretch of some of a staff's thin lines
    // leaves them ending apart, and the grouping by ends deals the staff's
    // lines to two groups lying in each other's gaps (three lines and two):
    // on a page that holds no staff of five lines yet, two such groups that
    // share an end and together make five lines a space apart are one staff.
    // Beside whole staves (endingApart) only groups of about one width
    // whose other ends lie apart are joined, before the filter, which would
    // drop both for stopping short of the staves' end (on a slanted scan, an
    // indented first staff whose lines' last stretch chained no further);
    // groups ending together are left to the repair after it.
    void JoinInterleavedStaves(bool endingApart = false);
    // Drops what of the staff's lines lies before column x.
    void CutPiecesBefore(StaveFinderStaff& staff, int x);
    bool FilterStaves();
    // A staff whose line count changes from bar to bar (five lines, then
    // four at the rows between them, then two) ends its five lines where
    // the change comes; the lines drawn from there on begin at that column,
    // lie within the staff's band and off its rows, and run on beyond it:
    // the staves of fewer lines they were grouped into.
    std::vector<StaveFinderStaff*> ChangedLineParts(const StaveFinderStaff& staff) const;
    // Those staves' lines join the staff they carry on.
    void TakeChangedLines();
    // A scan that loses every line of a system over the same stretch leaves
    // each line ending where its loss began, a space or more apart from line
    // to line: the grouping by both ends deals one staff's lines to several
    // groups, and lines of neighbouring staves whose loss began alike to one,
    // and the filter drops them all or keeps some as staves of fewer lines
    // over part of the width, or of short lines only. Of the lines it
    // dropped and those of such fragments, five that start at one column
    // (or end at one), each a page's spacing below the last, are a staff
    // where the staff starts or ends where the page's whole staves do and
    // no staff but the fragments was kept at its rows (the fragments give
    // way, their other lines left to no staff); a run of six or
    // more, or five of which four also end together at the other end (a
    // group the grouping made and a later step dropped), is left as it was.
    // Only on a page of two whole staves or more, read level (turned or not
    // slanted). Once the repair made the staves it could, again where two
    // one-line staves half as wide as the widest staff or more are left.
    // There a one-line staff's line over the whole width counts among the
    // dropped ones, and five whose lines each share an end with one before
    // it are a staff too (a bracket lengthened some at their start, a scan
    // cut others short at their end).
    void RegroupLinesSharingAnEnd(bool afterRepair = false);
    // A scan can break every line of a staff into dashes, each line keeping
    // stretches over columns of its own: no two of them share an end, and
    // the staff is lost between two whole ones, which leave a gap as wide as
    // two staves (from top line to top line seven quarters of the median
    // step or more; staves of four lines count among the steps). There,
    // five of the lines no staff kept (or kept as a staff of one line),
    // each a space below the last over columns all five share (eight spaces
    // or more; of the lines a space below, the one sharing the most), are a
    // staff; the thin lines beyond their ends at their rows (carried along
    // the staff's slant) join them. Only on a page of four five-line staves
    // or more, read level (turned or not slanted), and where no other staff
    // was kept at those rows and columns.
    void RegroupStaffBrokenIntoDashes();
    void RegroupPackedStaves();
    void RepairStaves();
    void MergeStaves();
    // On a page whose thin lines the scan broke (dashed lines were joined),
    // a stretch lost across every line of a staff can leave its lines' left
    // halves and right halves grouped as two staves over the same columns,
    // each holding some of either: where every line of one lies at a line's
    // row of the other on the columns that line leaves free, the halves are
    // joined and the staff is one.
    void JoinStaffHalves();
    // A stroke of a part name or a clef chained into a short line a few
    // rows from one of a staff's lines goes with that line when the staff's
    // groups merge: a staff of six lines not a space apart, one of them
    // shorter than half the staff, whose other five are, loses it.
    void DropShortSixthLines();
    // A scan can also lose every line of a staff over the same columns,
    // leaving its left and right sides as two staves side by side at the
    // same rows, which read as the parts of a split system. Where a quarter
    // of the columns between them hold ink over the staff's rows (its notes;
    // a split system's parts stand apart across blank paper), the sides are
    // joined.
    void JoinStaffSides();
    // Ledger lines of neighbouring notes chained into lines and grouped
    // beside a staff whose outer line the filter did not see yet (a scan
    // broke it and the repair joined it) are no staff: once the staves are
    // repaired, a narrow group of lines a spacing beyond a five-line staff's
    // outer line, within its columns, is dropped, one line or five.
    void DropLedgerLineStacks();
    // Lines a bilevel page lost whole can leave the lines of one staff in
    // two groups, a space or more apart (a staff of two lines over one of
    // one): two groups of under five lines that span the same columns and
    // lie on one grid of the page's five-line staves, four spacings high at
    // the most, are one staff.
    void JoinPartsOfAStaffLostBetween();
    // Staves packed less than two spaces apart (a score of many parts
    // squeezed onto its page) defeat the grouping by ends: a bracket, a
    // brace or a part name moves a line's end, the lines go to the staff
    // above or below, and two staves' outer lines a line's thickness apart
    // run into one. The lines that run over the right half of the page's
    // five-line staves are dealt again, top to bottom, into staves of five
    // lines a space apart (four with one lost between count too, and a
    // merged line, thicker than the others, is the last line of one staff
    // and the first of the next); where most of the staves so dealt lie
    // less than two spaces apart and they outnumber the five-line staves
    // found, they replace the staves those lines were grouped into.
    void DealPackedStaves();
    void SortByRank();
    void AssignGroups();
    void ComputePageLineSpacing();
    void DropMarginLines();
    void SetPartFlags();
    void TrimStaffEnds();
    // A staff's lines run parallel: a piece of a line that lies more than a
    // line's thickness off the place the staff's other lines give that line
    // at its columns (a slanted beam's or a slur's edge chained into the
    // line), or that is taller than twice the staff's line thickness plus one
    // (the line merged with a notehead or beam), is dropped, unless that
    // leaves the line no piece; the line then runs straight across the gap,
    // level beyond its ends.
    void DropPiecesOffTheStaff();
    // A staff of five even lines that starts well after the page's whole
    // staves do, where its lines' rows show dashes on the columns before it
    // (a scan lost the lines' first stretch and left dashes of them: ink on
    // a line's rows with paper halfway to the next line), starts where
    // those staves start. Only on a level page. A page with fewer than two
    // whole staves has no such start to go by: there each staff runs back
    // over its dashes themselves (RunStavesBackOverTheirDashes).
    void RunStavesOnOverLostStarts();
    // A staff of five even lines whose lines' rows show dashes before it
    // starts runs back eight spaces at a time while they do (passing one
    // stretch without, the clef's or a run of notes'), to the first column
    // of a dash there; each stretch gives every line a piece one row tall
    // on the row its dashes hold, so that the lines follow their dashes.
    // Only on a page of one or two staves.
    void RunStavesBackOverTheirDashes();
    // Whether the columns [from, to) before the staff hold its lines'
    // dashes: three lines in five show them.
    bool LinesRunOnBefore(const StaveFinderStaff& staff, int from, int to) const;
    // Whether the page holds no more than two staves of four lines or more:
    // the passes that run a staff back to where a scan lost its start on
    // evidence weaker than the whole staves' own look only there.
    bool AStaffOrTwo() const;
    // A staff of five even lines whose lines a scan lost over its last
    // measures, where its barlines still stand on its outer lines' rows
    // (within forty spaces of each other and of where the lines end), runs
    // on to the last of them, its lines carried along its slope and moved
    // as far as the barlines lie off it.
    void RunStavesOnToTheirBarlines();
    // A staff of five even lines whose lines a scan took away altogether
    // before it starts (nothing of them left to chain, nor dashes), where a
    // treble clef stands within forty spaces before it, starts half a space
    // before that clef: a component (its tail parted from it taken along)
    // from one to two and a half spaces above the top line to as far below
    // the bottom one, five thirds to three and a half spaces wide. Each
    // line gets a piece one row tall there, carried along the staff's
    // slope. Only on a page of one or two staves.
    void RunStavesBackToTheirClefs();

    // Shared operations.
    void JoinLines(StaveFinderLine& a, StaveFinderLine& b);
    void ClipStaff(StaveFinderStaff& staff, const IntRect& r);
    // A line for the band low..high of a staff over left..right: one line,
    // else a chain of pieces of one line, whose y lies within limit of
    // target. On a slanted page the y of every candidate is first carried
    // along the staff's slope (dy per column) to the column refX, where the
    // staff's own lines give target, low and high. Where the line sought is
    // the only one the staff lacks (onlyLost), one stopping short of an end
    // by up to two tolerances will do.
    StaveFinderLine* FindLineBetween(int left, int right, int target, int tolerance, int limit, int low, int high,
                                     double slope = 0.0, int refX = 0, bool onlyLost = false);
    bool HasInkAbove(const StaveFinderStaff& staff);
    // Whether a one-line staff's line holds ink on half its columns at
    // least. The feet of a line of words under a staff chain into a line
    // as long as the staff, with ink above it, but paper lies between the
    // letters and the words.
    bool InkedAlong(const StaveFinderStaff& staff);
    // Parts a staff of two to four lines where two of them lie further apart
    // than a whole staff of the page's spacing pageGap.
    void PartStavesOfTwoStaves(int32_t pageGap);
    bool FillLargestGap(StaveFinderStaff& staff);
    bool ExtendStaff(StaveFinderStaff& staff);
    // After staff took the line `taken` from the staff `former`.
    void LeaveFormerOwner(StaveFinderStaff* former, const StaveFinderLine& taken, const StaveFinderStaff& staff);
    bool SpacedLikeAFiveLineStaff(const StaveFinderStaff& staff) const;
    int32_t FiveLineStavesSpacing() const;

    // Line and staff helpers.
    static const IntRect& LineRect(StaveFinderLine& line);
    static void ComputeMeanY(StaveFinderLine& line);
    StaveFinderLine* NewLine();
    StaveFinderStaff* NewStaff();
    void TakeLine(StaveFinderStaff& staff, StaveFinderLine& line);
    void DeleteStaff(StaveFinderStaff& staff);
    void DeleteLine(StaveFinderLine& line);
    void RemoveDeleted();

private:
    // The steps of Run; joined tells whether any dashed lines were joined.
    bool Search(bool joinDashedLines, bool& joined);
    // Returns the side of an outer line it put back (+1 below, -1 above), else 0.
    int WriteStaffEntry(const StaveFinderStaff& staff, StaffEntry& entry) const;

    const CRunImage* runImage_;
    const PageBitmapInfo* pageInfo_;
    struct Scratch {
        std::unique_ptr<int16_t[]> buffer;
        int32_t capacity = 0;
    };
    std::array<Scratch, 9> scratch_;
    // A strip band's columns with ink, a bit each (FindPiecesInStrips), and
    // a span band's column counts (FindPiecesInSpan).
    std::vector<uint64_t> bandInk_;
    std::vector<int32_t> bandCounts_;
    IntRect contentRect_;
    int32_t stripCount_ = 0;
    std::vector<IntRect> pieces_;
    std::vector<std::unique_ptr<StaveFinderLine>> lines_;
    std::vector<std::unique_ptr<StaveFinderStaff>> staves_;
    double meanPieceThickness_ = -1.0;
    // Set where the page's thin lines were found broken and joined: halves
    // of a line may then group across the stretch the scan lost.
    bool bridgeLostStretches_ = false;
    int32_t pageLineSpacing_ = -1;
    std::optional<ShearTurn> turn_;
    bool carryPastEnds_ = false;
    bool runBackOverDashes_ = true;
    // Set where the lines were chained from the pieces already (a second
    // search starting from the lines the first one chained): BuildLines
    // goes on from them.
    bool piecesChained_ = false;
};

// Gaps of a staff: differences of the mean y of neighbouring lines in the
// staff's line order; the mean gap is rounded to nearest.
int32_t StaffMeanGap(const StaveFinderStaff& staff);

} // namespace qv
