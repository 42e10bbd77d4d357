// The page as page analysis sees it, with the members the page recogniser
// holds for one page: the page bitmap and its description, the resolution and
// the two page lengths derived from it, the run-length image, the staff
// table, the two barline tables and the work buffers.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/Memory.h"
#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Glyphon/SymbolData.h"
#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/Locators/WholeNotes.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace glyphon {
class Glyphon;
}

namespace qv {

class CLocMgrBarline;
class CStaveFinder;
class CLocMgrClef;
class CLocStave;
class CPageLocator;
class CScoreBuilder;
class CTextOcr;
class RestRecognizer;

// Shown once a page when its stave finder found more staves than the staff
// table holds; the staves past the 36th are not recognised.
inline constexpr const char* kTooManyStavesText = "This version recognize up to %d staves on page.";

class PageContext {
public:
    PageContext();
    ~PageContext();
    PageContext(const PageContext&) = delete;
    PageContext& operator=(const PageContext&) = delete;

    // Takes a 1-bit page: bottom-up rows padded to 4 bytes, a 0 bit black,
    // and its resolution in pixels per metre (0 when unknown). Frees what the
    // previous page had. False for a size page analysis cannot take.
    bool SetPage(int width, int height, int xPixelsPerMetre, int yPixelsPerMetre, std::vector<uint8_t> bits);

    enum class StaveResult {
        Found,    // the staff table holds the page's staves
        NoStaves, // no staff of five or more lines: the page is not recognised
        Failed,   // a block could not be had (the message was shown)
    };
    // Builds the run-length image, allocates the staff table and both barline
    // tables, runs the stave finder (and the long-run finder where it finds
    // no staff; on a scan whose lines are specks, the finder again on a copy
    // with the lines the specks show drawn) and estimates the page's skew
    // (the table's skew, 0 for a level page).
    StaveResult FindStaves();

    // FindStaves as the recogniser runs it: when the staves are slanted the
    // page is turned level (RotatePage) and its staves are found once more;
    // a skew still found then is left as it is. deskewDegrees tells the turn.
    StaveResult FindStavesDeskewed();

    // Turns the page in place by the angle in degrees about its centre as the
    // recognition worker turns a slanted page: three shears, the size kept,
    // what leaves the page lost and vacated pixels white. Negative angles
    // turn counter-clockwise on the screen.
    void RotatePage(double degrees);

    // The barline pass on the found staves: fills both barline tables and the
    // staves' system, bracket and brace flags. False when its memory could
    // not be had (the message was shown); the page is then not recognised.
    bool GetBarlines();

    // The ten work buffers and the table of eleven pointers to them; entry 10
    // is the window of staff w inside buffer 8. False when memory runs out.
    bool AllocateWorkBuffers();
    void SelectStaffWindow(int staff);

    // Stretch k of staff i between barline cells k - 1 and k of its barline
    // list (the staff's ends before the first and after the last), a page
    // unit inside them, with its bands above, on and below the staff; false
    // when cell k - 1 ends within a staff space of the staff's right end.
    bool MeasureStretch(int staff, int k, StaffStretch& stretch) const;

    // The engine of the page's classifier networks over this page (after
    // deskewing); false when the networks cannot be loaded.
    bool StartEngine();

    // The stem passes of the symbol stage on every staff: stave parameters,
    // the strokes of every measure stretch, the stem tables, then the heads
    // on every stem; stems without a head are dropped (after GetBarlines and
    // AllocateWorkBuffers).
    void LocateStems(CPageLocator& locator);

    // What starts every staff, right of its left end: the clef (treble,
    // bass, C clefs by the line they mark, percussion, tablature) into the
    // locator's clef manager, then the key signature's sharps or flats and
    // a time signature into keySignatures and timeSignatures. Each symbol
    // is the ink that stands out from the stave lines there, classified by
    // the musical-symbols network; a staff whose start shows no clef gets
    // none of them (after StartEngine and LocateStems).
    void LocateStaveStarts(CPageLocator& locator);

    // What changes inside a line on every five-line staff: a key or time
    // signature right after a barline (for the bar it opens; after the
    // line's last barline it is the next line's courtesy signature and left
    // alone), into keySignatures and timeSignatures marked as changes, and
    // clefs standing between the note groups into the clef manager as
    // clefs inside their measure (kClefPlaced). After LocateStaveStarts.
    void LocateChanges(CPageLocator& locator);
    // The accidentals in front of the noteheads on every staff, each given
    // to the head just right of it and level with it (after the staves'
    // starts and the changes, whose signs are no note's; LocateChanges runs
    // it).
    void LocateNoteAccidentals(CPageLocator& locator);

    // The page's key signatures into the locator's key manager: those the
    // staves' starts and changes read, then the recognisers' rows, which
    // replace a shorter row (or one of the other kind of no more signs)
    // where they overlap it and stand where those read none; the next
    // line's courtesy keys and short rows beside a stem go (after
    // LocateChanges).
    void LocateKeys(CPageLocator& locator) const;
    // The rests between the note groups of every staff into rests: each
    // stretch of ink off the stave lines that no note group, barline or the
    // staff's start holds, classified by the rest recognizer (after
    // LocateStaveStarts).
    void LocateRests(CPageLocator& locator);
    // The right edge of what starts staff i: its clef, key and time.
    int StartEnd(CPageLocator& locator, int i) const;
    // Whole notes among the ink nothing else explains, as chords (after the
    // rests, whose boxes they must not take; LocateRests runs it).
    void LocateWholeNotes(CPageLocator& locator);
    // The page's time signatures into the locator's time-signature manager:
    // the staves' readings at their starts and changes, one item a place of
    // a system, and what the manager's scan of the staves adds or reads
    // otherwise; the stems found inside one go. The passes after it read
    // the signatures there (LocateRests runs it last: a rest darkens the
    // spaces as a signature does).
    void LocateTimeSignatures(CPageLocator& locator);

    // The located page into the score builder as recognition ends a page:
    // the page's systems from the staff table, its barlines as bars, the
    // clefs the locator holds, the key and time signatures found at the
    // staves' starts, the rests, then the note groups with their
    // durations, the locator's octave marks; then the text the page's text
    // engine read (lyrics given to the notes, chord symbols, texts, tempo
    // and expression words); the builder's page is ended. False when the
    // builder refuses the page. With an image path the page's part records
    // the page's image file.
    bool EmitPage(CPageLocator& locator, CScoreBuilder& builder, int pageNumber,
                  const CString& imagePath = CString(), CTextOcr* pText = nullptr);

    // The barlines found on each system's staves into the barline manager,
    // so that every printed bar becomes a measure: the staves of each system
    // are made to agree on their cells, neighbouring lines become one
    // barline of the kind their widths and dots give, each an item on the
    // system's first staff, and every staff's list is rewritten to one cell
    // per barline (with a cell at a staff's start where its first bar opens
    // there), as the later passes read it. Every cell of both barline tables
    // then becomes an item that only reserves its area. LocateStems runs it
    // first.
    void SetUpSystemBarlines(CLocMgrBarline& barlines);

    // Measure repeat signs among the ink between the lines that nothing
    // else explains, into the locator's measure repeats, each confirmed by
    // the network of such signs (LocateRests runs it after the whole notes).
    void LocateMeasureRepeats(CPageLocator& locator);
    // Dynamic marks above and below every staff and, with pedalMarks, the
    // pedal marks below it, into the locator's dynamics: the blobs of ink
    // off the staff, those closer than half a space taken together, each
    // offered to the marks (LocateRests runs it last).
    void LocateDynamics(CPageLocator& locator);
    bool pedalMarks = true;

    // A symbol found on a staff: the page staff, its box and two values:
    // for a key signature the accidental kind (128 sharps, 32 flats) and
    // count, for a time signature numerator and denominator, for a rest
    // its duration code (2 whole ... 7 thirty-second) and its dots.
    struct LocatedSymbol {
        int staff = 0;
        IntRect rect;
        int first = 0;
        int count = 0;
        bool change = false; // inside the line, not at the staff's start
        bool sign = false;   // a time signature's common- or cut-time sign, not numbers
        // A key signature's signs one by one: its sharps or flats, and the
        // naturals of a change before them.
        std::vector<IntRect> boxes{};
        std::vector<IntRect> naturalBoxes{};
    };
    std::vector<LocatedSymbol> keySignatures;
    // The keys read from ink profiles after each staff's clef (sharps or
    // flats, their signs one by one): LocateKeys takes one where the
    // staff's start reads fewer signs.
    std::vector<LocatedSymbol> profileKeys;
    // The key each staff's start should read where the other lines of its
    // staff agree on another (two thirds of them, at least two) and no change
    // inside a line of it was read; starts holds one key a staff (count 0
    // for none). A line whose start differs stands where a later line reads
    // its key too, or where it prints naturals.
    std::vector<std::optional<LocatedSymbol>> VoteStartKeys(const std::vector<LocatedSymbol>& starts,
                                                            const CLocMgrClef& clefs) const;
    std::vector<LocatedSymbol> timeSignatures;
    // The courtesy time signatures at the lines' ends, read so that their
    // ink is taken for no notes or rests; the page score gets the next
    // line's own.
    std::vector<LocatedSymbol> courtesyTimes;
    std::vector<LocatedSymbol> rests;
    std::vector<std::vector<WholeNoteHit>> wholeNoteChords;
    // The accidentals before whole notes: a head's box (a hit's) with its
    // accidental (LocateWholeNotes reads them after the whole notes).
    std::vector<std::pair<IntRect, int>> wholeNoteSigns;
    // The page's recognised text lines, once its text was read: the symbol
    // pass leaves the ink in them to the text.
    std::vector<IntRect> textLines;

    // The ink off the lines of every five-line staff that nothing located
    // explains: no note group, barline, clef, key or time signature.
    std::vector<LocatedSymbol> UnexplainedBoxes(CPageLocator& locator) const;

    PageBitmapInfo info;
    std::vector<uint8_t> bits;
    // The classifier engine's copy of the page: a byte a pixel, rows
    // top-down, ink 0 (after StartEngine).
    std::vector<uint8_t> engineImage;
    int16_t dpi = 300;
    int16_t pageUnit = 4;
    int16_t sixthInch = 50;
    CRunImage runImage;
    StaffTable* staffTable = nullptr;
    BarlineTable* onStaffBarlines = nullptr;
    BarlineTable* gapBarlines = nullptr;
    int16_t* workBuffers[kWorkBufferCount] = {};
    glyphon::Glyphon* engine = nullptr; // the page's classifier engine, once symbol recognition runs

    // Spacing of all staves as the stave finder measured it (0 before).
    int32_t pageLineSpacing = 0;
    // The turn FindStavesDeskewed gave the page, in degrees (0 when none).
    double deskewDegrees = 0;
    // The staves were read from the specks a scan left of their lines
    // (FindSpeckledStaves): the page's stems are beads as well.
    bool stavesFromSpecks = false;

private:
    // The stretches of columns from..to of staff i whose ink stands out
    // from its stave lines, joined over gaps of up to gap columns, each
    // with the rows its ink covers around the staff. A column counts by
    // its ink between the outer lines, or reach rows beyond them. Beyond
    // the staff the rows go on while they hold ink in the run's columns,
    // or, along strokes, within a column of the ink of the row before.
    std::vector<IntRect> InkRuns(int staff, int from, int to, int gap, int reach = 0, bool alongStrokes = false) const;
    // Run r of staff i cut to its tallest stretch of rows with ink in its
    // columns, over white gaps of up to half a space (the lines' rows pass):
    // a scan's specks in the run's columns above or below a symbol are no
    // part of it.
    IntRect TallestInkStretch(int i, const IntRect& r) const;
    // Run r of staff i without the specks a scan left in its columns above
    // or below the symbol, a white gap of a third of a space or more away
    // from it (the lines' rows count as white): a speck on top of a
    // tablature clef's T made it a treble clef.
    IntRect WithoutEndSpecks(int i, const IntRect& r) const;
    // The flagged rests on staff i when its clef is the tablature one, told
    // by their hooks at the size of the notation staff over it.
    void LocateTablatureRests(CPageLocator& locator, RestRecognizer& recognizer, int i);
    bool IsBlack(int x, int y) const;
    // IsBlack anywhere: paper off the page.
    bool IsInk(int x, int y) const;
    // Whether row y holds ink in columns [left, right).
    bool RowHasInk(int y, int left, int right) const;
    glyphon::SymbolCode Classify(const IntRect& r) const;
    // The class and how far it stood ahead of the runner-up.
    glyphon::SymbolData ClassifyScored(const IntRect& r) const;
    // The key and time signature of staff i from column from on, up to the
    // first stem none of them takes in (and before limit), into
    // keySignatures and timeSignatures; a change may be naturals alone (to
    // no accidentals). Returns the last column they take (from when none).
    // With the clef's type (0 unknown) the key is read sign by sign at the
    // places the clef's order of keys gives.
    int ReadSignatures(int i, int from, int limit, CLocStave* pStave, bool bChange, int clefType = 0);
    // The clef box at staff i's start with the ink above and below it in
    // its columns, past blank gaps of up to half a space, within the
    // staff's window: the ends of a clef a scan parted from it.
    IntRect ClefWithPartedEnds(int i, const IntRect& clef) const;
    // The clef type read for the clef at staff i's start, mended by the ink
    // under it: a treble clef with an 8 under it is the octave-down one.
    // byShape: the type was named by ClefTypeOfShape (clef, the box it
    // started from), in a font whose 8 hangs lower.
    int CheckStartClef(int i, const IntRect& clef, int type, bool byShape = false) const;
    // The clef type of a start clef the network did not name, from how far
    // its ink (with the parts a scan parted from it) reaches above and
    // below the staff's lines; 0 when its shape is no clef's.
    int ClefTypeOfShape(int i, const IntRect& clef) const;
    // Whether a stroke taken for a stem lies within the columns of the run
    // r; with overhang > 0, only one that runs that many rows or more past
    // r's top or bottom.
    bool RunHoldsStem(CLocStave* pStave, const IntRect& r, int overhang = 0) const;
    // Whether the accidental r stands just before a head of the first note
    // group right of it, level with the head: the note's, not a key's.
    bool AccidentalOfNextNote(CLocStave* pStave, const IntRect& r, int s) const;
    // Whether the network's code for r names a time signature that stands
    // where one does on staff i.
    bool IsTimeSignature(int i, const IntRect& r, glyphon::SymbolCode code) const;
    // Where the accidentals of heads of staff i would stand (see
    // LocateNoteAccidentals), blocks the ink in the way.
    std::vector<glyphon::SymbolBox> SignProbes(int i, const std::vector<IntRect>& heads,
                                               const std::vector<IntRect>& blocks) const;
    // Reads the signs in the probes before heads (the located heads of the
    // page, which tell a line of text from notes) and offers each that is
    // none of a staff's start or change to take, which answers whether a
    // head took it.
    using NoteSignTaker = std::function<bool(int staff, int x, int y, int accidental, const IntRect& r)>;
    void ReadNoteSigns(CPageLocator& locator, const std::vector<glyphon::SymbolBox>& probes,
                       const std::vector<IntRect>& heads, const NoteSignTaker& take) const;
    void LocateWholeNoteAccidentals(CPageLocator& locator);
    // The fraction run r of staff i reads as number by number, or (-1, -1);
    // with bDenominatorOnly (-1, the denominator or -1).
    std::pair<int, int> ReadTimeNumerals(int i, const IntRect& r, bool bDenominatorOnly = false) const;
    // Whether r lies within staff i's lines, give or take most of a space
    // (time signatures do).
    bool WithinStaff(int i, const IntRect& r) const;
    // The percussion clef's two bars at staff i's start, before limit, or
    // an empty box.
    IntRect PercussionClefAt(int i, int limit) const;
    // Columns of staff i that located symbols hold, each widened by a
    // quarter space (without bNoteGroups, the note groups' are left out).
    std::vector<std::pair<int, int>> TakenColumns(CPageLocator& locator, int i, bool bNoteGroups = true) const;
    // Strokes of staff i within left..right, taken for stems, that a symbol
    // there holds: they are no note groups.
    void RemoveStemsWithin(CPageLocator& locator, int i, int left, int right) const;

    // FindStaves, with the long-run finder where the piece-based one finds
    // no staff when bLongRuns is set.
    StaveResult FindStaves(bool bLongRuns);
    void FreeTables();
    void FreeWorkBuffers();

    bool staffLimitWarned_ = false;
    // The stave finder that read the page as it lies, kept while
    // FindStavesDeskewed reads it turned: where the turned reading is not
    // taken, the lines of the level one are written again from it.
    std::unique_ptr<CStaveFinder> levelFinder_;
    // The run image of the copy of the page with its speckled staves drawn
    // whole, which the stave finder reads beside the page's own: the page's
    // run image stays as it is, and a turned page's second reading reuses
    // these blocks.
    CRunImage drawnRunImage_{&info, &sixthInch, &pageUnit};
    HGLOBAL staffTableHandle_ = nullptr;
    HGLOBAL onStaffHandle_ = nullptr;
    HGLOBAL gapHandle_ = nullptr;
    HGLOBAL workHandles_[kWorkBufferCount - 1] = {};
    std::unique_ptr<glyphon::Glyphon> engine_;
};

// The resolution of a page from its pixels per metre: the mean of both
// directions, 300 when there is none.
int16_t PageDpi(int xPixelsPerMetre, int yPixelsPerMetre);

} // namespace qv
