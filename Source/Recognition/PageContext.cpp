#include "Recognition/PageContext.h"

#include "Image/ImageRotate.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Glyphon/PageImage.h"
#include "Recognition/Locators/Breves.h"
#include "Recognition/Locators/ChordDiagrams.h"
#include "Recognition/Locators/DarkBands.h"
#include "Recognition/Locators/DynamicsRecognizer.h"
#include "Recognition/Locators/Fingerings.h"
#include "Recognition/Locators/GraceNotes.h"
#include "Recognition/Locators/WholeNoteRecognizer.h"
#include "Recognition/Locators/GroupMarks.h"
#include "Recognition/Locators/KeySignInk.h"
#include "Recognition/Locators/KeyProfile.h"
#include "Recognition/Locators/JumpSigns.h"
#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/Arpeggio.h"
#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/MeasureRepeat.h"
#include "Recognition/Locators/PedalLine.h"
#include "Recognition/Locators/NeighbourGroups.h"
#include "Recognition/Locators/NoteGroupChecks.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/SharedStems.h"
#include "Recognition/Locators/LocMgrBarline.h"
#include "Recognition/Locators/StemlessGroups.h"
#include "Recognition/Locators/TimeNumerals.h"
#include "Recognition/PageAnalysis/BarlinePass.h"
#include "Recognition/PageAnalysis/ClefFinder.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/LongRunStaveFinder.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/ScanDefects.h"
#include "Recognition/PageAnalysis/SpeckledStaves.h"
#include "Recognition/PageAnalysis/StaveFinder.h"
#include "Recognition/PageAnalysis/StaffSystems.h"
#include "Recognition/PageAnalysis/SymbolCandidates.h"
#include "Recognition/PageAnalysis/SystemBarlineAlignment.h"
#include "Recognition/RestRecognizer.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/StaveMap.h"
#include "Recognition/ocr/TextOcr.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Rest.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qv {

int16_t PageDpi(int xPixelsPerMetre, int yPixelsPerMetre)
{
    const int dpi = int((double(xPixelsPerMetre) + double(yPixelsPerMetre)) / 2 * 254.023 / 10000);
    return int16_t(dpi > 0 && dpi < 32768 ? dpi : 300);
}

PageContext::PageContext() : runImage(&info, &sixthInch, &pageUnit)
{
}

PageContext::~PageContext()
{
    FreeTables();
    FreeWorkBuffers();
}

void PageContext::FreeTables()
{
    staffTableHandle_ = GlobalFree(staffTableHandle_);
    onStaffHandle_ = GlobalFree(onStaffHandle_);
    gapHandle_ = GlobalFree(gapHandle_);
    staffTable = nullptr;
    onStaffBarlines = gapBarlines = nullptr;
}

void PageContext::FreeWorkBuffers()
{
    for (HGLOBAL& h : workHandles_)
        h = GlobalFree(h);
    std::fill(std::begin(workBuffers), std::end(workBuffers), nullptr);
}

bool PageContext::SetPage(int width, int height, int xPixelsPerMetre, int yPixelsPerMetre, std::vector<uint8_t> pageBits)
{
    runImage.Release();
    drawnRunImage_.Release();
    FreeTables();
    FreeWorkBuffers();
    pageLineSpacing = 0;
    deskewDegrees = 0;
    stavesFromSpecks = false;
    staffLimitWarned_ = false;
    engineImage.clear();
    if (!DescribePage(info, width, height) || pageBits.size() < info.imageBytes) {
        info = PageBitmapInfo{};
        bits.clear();
        return false;
    }
    bits = std::move(pageBits);
    dpi = PageDpi(xPixelsPerMetre, yPixelsPerMetre);
    pageUnit = int16_t(std::max(dpi / 64, 1));
    sixthInch = int16_t(dpi / 6);
    // Once per page, before anything reads it: a scan's pinholes would
    // break its beams, heads and barlines for every pass.
    FillPinholes(bits, info, dpi);
    return true;
}

PageContext::StaveResult PageContext::FindStaves()
{
    return FindStaves(true);
}

PageContext::StaveResult PageContext::FindStaves(bool bLongRuns)
{
    FreeTables();
    stavesFromSpecks = false;
    if (info.width == 0 || !runImage.Create(bits.data()))
        return StaveResult::Failed;
    auto allocate = [](HGLOBAL& handle, std::size_t size) -> void* {
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        return handle != nullptr ? GlobalLock(handle) : nullptr;
    };
    staffTable = static_cast<StaffTable*>(allocate(staffTableHandle_, sizeof(StaffTable)));
    onStaffBarlines = static_cast<BarlineTable*>(allocate(onStaffHandle_, sizeof(BarlineTable)));
    gapBarlines = static_cast<BarlineTable*>(allocate(gapHandle_, sizeof(BarlineTable)));
    if (staffTable == nullptr || onStaffBarlines == nullptr || gapBarlines == nullptr) {
        FreeTables();
        ShowRecognitionMessage("Can't allocate memory for the staff table", "MESSAGE", MB_ICONERROR);
        return StaveResult::Failed;
    }
    if (deskewDegrees == 0)
        levelFinder_.reset();
    auto finderKept = std::make_unique<CStaveFinder>(&runImage, &info);
    CStaveFinder& finder = *finderKept;
    // On a page FindStavesDeskewed turned, the finder undoes the columns'
    // whole-row moves as it reads the lines.
    if (deskewDegrees != 0)
        finder.SetPageTurn(ShearTurn(deskewDegrees, info.width, info.height));
    bool tooMany = false;
    bool longRunStaves = false;
    // The slant of the specks' rows, where the staves were read from them.
    double speckSlope = 0;
    auto takeStaves = [&](const CStaveFinder& f) {
        tooMany = f.Staves().size() > std::size_t(kMaxStaves);
        f.WriteStaffTable(*staffTable);
        pageLineSpacing = f.PageLineSpacing();
    };
    // A scan whose thin lines the threshold broke into specks: the finder
    // reads a copy of the page with the lines the specks show drawn whole,
    // and the page itself stays as it was for every later pass. -1 when the
    // copy's run image could not be built.
    // Beside the table (besideTable), only the staves the table lacks are
    // drawn, and the finder's reading is taken where it holds more staves.
    // From barlines (LinesFrom::Barlines), the lines drawn are the ones the
    // barlines' ends show, where the specks show none; from the marks lost
    // lines left on barlines and stems (LinesFrom::Marks), where too few
    // barlines stand for that.
    enum class LinesFrom { Specks, Barlines, Marks };
    std::vector<SpeckledStaff> drawnStaves;
    auto readSpeckledStaves = [&](bool besideTable, LinesFrom from = LinesFrom::Specks) -> int {
        std::optional<ShearTurn> turn;
        if (deskewDegrees != 0)
            turn.emplace(deskewDegrees, info.width, info.height);
        const ShearTurn* pTurn = turn ? &*turn : nullptr;
        std::vector<SpeckledStaff> speckled =
            from == LinesFrom::Barlines ? FindBarlineStaves(runImage, dpi, pTurn)
            : from == LinesFrom::Marks
                ? FindBumpStaves(runImage, dpi, pTurn)
                : FindSpeckledStaves(runImage, dpi, pTurn, besideTable ? SharedStaffSpacing(*staffTable) : 0.0);
        if (besideTable)
            speckled = SpeckledStavesBesideTable(runImage, speckled, *staffTable, pTurn, from == LinesFrom::Barlines);
        if (speckled.empty())
            return 0;
        // Beside a table read from specks, the lines drawn for it are
        // drawn again under the new ones.
        if (besideTable && stavesFromSpecks)
            speckled.insert(speckled.begin(), drawnStaves.begin(), drawnStaves.end());
        // Only the rows the lines cross differ from the page's: the copy's
        // run image takes the others' runs from the page's own.
        std::vector<uint8_t> drawn = bits;
        std::vector<uint8_t> drawnRows(info.height);
        DrawSpeckledStaves(speckled, info, drawn, pTurn, &drawnRows);
        if (!drawnRunImage_.CreateDrawnCopy(drawn.data(), runImage, drawnRows))
            return -1;
        CStaveFinder lines(&drawnRunImage_, &info);
        if (pTurn != nullptr)
            lines.SetPageTurn(*pTurn);
        lines.SetRunBackOverDashes(false);
        bool read = lines.Run();
        if (read && besideTable) {
            // The lines drawn beside the staves found may regroup those
            // staves' own lines: a reading that loses one is not taken.
            // It adds a staff, or makes a line the scan left whole of one
            // (read as a one-line staff) a staff of five with no more.
            const std::size_t count = lines.Staves().size(), had = std::size_t(staffTable->staffCount);
            read = count >= had;
            if (read) {
                auto reading = std::make_unique<StaffTable>();
                lines.WriteStaffTable(*reading);
                read = (count > had || MeasureWholeStaves(*reading).total > MeasureWholeStaves(*staffTable).total) &&
                       EveryStaffStillRead(*reading, *staffTable);
            }
        }
        if (read) {
            *staffTable = StaffTable{};
            takeStaves(lines);
            // Beside the table the lines were there, only not chained.
            stavesFromSpecks = !besideTable;
            if (stavesFromSpecks)
                speckSlope = speckled.front().slope;
            drawnStaves = std::move(speckled);
        }
        return int(read);
    };
    bool found = finder.Run();
    // Whether the table holds the finder's own reading (not one of the
    // copies with lines drawn from specks).
    bool tableFromFinder = false;
    if (found) {
        takeStaves(finder);
        tableFromFinder = true;
        // Staves whose lines are mostly not there: a beam and a row of text
        // chained into lines beside the specks of the true ones. Or, on a
        // slanted page of a few staves, a short or indented staff whose line
        // pieces did not chain beside the whole ones, or a turned page that
        // read a quarter of its staves in part and lost others whole: the
        // specks' rows show it.
        const bool lacking = StavesLackTheirLines(runImage, *staffTable);
        if ((lacking || StavesMayLackASlantedStaff(*staffTable, deskewDegrees != 0, finder.StavesReadInPart())) &&
            readSpeckledStaves(!lacking) < 0)
            return StaveResult::Failed;
        tableFromFinder = !stavesFromSpecks && drawnStaves.empty();
    } else {
        if (!bLongRuns)
            return StaveResult::NoStaves;
        // Where no staff is chained from line pieces, the long runs through
        // the page's middle may still show five-line staves; a page without
        // any such run (or with too many) is not music in lines, unless its
        // lines are specks.
        CLongRunStaveFinder longRuns(runImage, dpi);
        const CLongRunStaveFinder::Result result = longRuns.FindLongRunStaves(*staffTable);
        if (result == CLongRunStaveFinder::Result::Failed)
            return StaveResult::Failed;
        if (result != CLongRunStaveFinder::Result::Found) {
            int speckled = readSpeckledStaves(false);
            // Lines a scan took away altogether: the barlines still stand,
            // and the strokes across the lines still show where they crossed.
            if (speckled == 0)
                speckled = readSpeckledStaves(false, LinesFrom::Barlines);
            if (speckled == 0)
                speckled = readSpeckledStaves(false, LinesFrom::Marks);
            if (speckled <= 0)
                return speckled < 0 ? StaveResult::Failed : StaveResult::NoStaves;
            // A staff a scan left no line of between two read from their
            // specks leaves a gap as wide as two: its barlines still show it.
            if (StavesLeaveAStaffOut(*staffTable)) {
                const bool specks = stavesFromSpecks;
                if (readSpeckledStaves(true, LinesFrom::Barlines) < 0)
                    return StaveResult::Failed;
                stavesFromSpecks = specks;
            }
        } else {
            tooMany = longRuns.StaffLimitReached();
            longRunStaves = true;
            // The page's spacing where the runs gave none (too few staves to
            // cluster): the staves' mean.
            int32_t spacing = staffTable->entries[0].breakpoints[0].pageSpacing;
            if (spacing == 0) {
                for (int i = 0; i < staffTable->staffCount; ++i)
                    spacing += staffTable->entries[i].lineSpacing;
                spacing /= staffTable->staffCount;
            }
            pageLineSpacing = spacing;
        }
    }
    // The table holds 36 staves; the user hears once a page that the rest
    // of it is not read (a turned page is searched twice).
    if (tooMany && !staffLimitWarned_) {
        staffLimitWarned_ = true;
        char text[96];
        std::snprintf(text, sizeof text, kTooManyStavesText, kMaxStaves);
        ShowRecognitionMessage(text, "WARNING", MB_ICONEXCLAMATION);
    }
    EstimateSkew(*staffTable, sixthInch);
    // A level page's table holds each line level beyond its pieces. Where a
    // scan lost the lines of a slanted staff over one end, its ends then
    // drift less than its lines do and the vote reads the page level (a lone
    // staff turned a degree, its lines dashes over the left half, drifted 13
    // rows for 26, and its table lay half a space off the ink there). The
    // lines carried along their staves' slopes vote again; a slant they show
    // is taken, with their table.
    if (deskewDegrees == 0 && staffTable->skew == 0 && tableFromFinder &&
        finder.SomeLeaningStaffLacksALineEnd(SlantedDrift(sixthInch))) {
        auto carried = std::make_unique<StaffTable>();
        finder.SetCarryLinesPastTheirEnds(true);
        finder.WriteStaffTable(*carried);
        if (EstimateSkew(*carried, sixthInch) != 0)
            *staffTable = *carried;
    }
    // A page the vote finds slanted is read again turned; where that reading
    // is not taken, this one's lines are carried along their staves' slopes
    // after all (its own vote stands: it chose the turn).
    if (deskewDegrees == 0 && staffTable->skew != 0 && tableFromFinder)
        levelFinder_ = std::move(finderKept);
    // Staves read from specks that lean: by how much is what the specks'
    // rows show over the whole page, where the lines drawn from them step
    // from row to row and the finder's pieces of them drift by a few rows
    // either way (a choir page voted one row in 66 columns where its specks
    // show one in 49, and turned by three quarters of its slant it read no
    // staff whole). Within a tenth of the specks' slant the vote stands.
    if (stavesFromSpecks && deskewDegrees == 0 && staffTable->skew != 0 && std::abs(speckSlope) * info.width >= 16) {
        const double specks = 1.0 / speckSlope;
        if (std::abs(double(staffTable->skew) - specks) * 10 > std::abs(specks))
            staffTable->skew = int32_t(std::lround(specks));
    }
    staffTable->currentEntry = &staffTable->entries[0];
    // A level reading the vote finds slanted is read again turned and kept
    // only where the turned one loses whole staves (on about one turned page
    // in a hundred): FindStavesDeskewed finds its systems then.
    if (!bLongRuns && staffTable->skew != 0)
        return StaveResult::Found;
    if (!GetSystems(runImage, *staffTable, pageUnit, dpi))
        return StaveResult::Failed;
    // The piece-based finder splits its systems itself; the long runs'
    // staves are split where the systems show a gap across their middle.
    if (longRunStaves)
        CLongRunStaveFinder(runImage, dpi).SplitSystems(*staffTable);
    return StaveResult::Found;
}

namespace {

// The finder's staves written again with their lines carried along their
// staves' slopes beyond their pieces, into the table's breakpoints that keep
// their column and line count (the systems moved some staves' left ends and
// first breakpoints): the table's systems and flags stay.
void CarryLinesPastTheirEnds(CStaveFinder& finder, StaffTable& table)
{
    auto carried = std::make_unique<StaffTable>();
    finder.SetCarryLinesPastTheirEnds(true);
    finder.WriteStaffTable(*carried);
    if (carried->staffCount != table.staffCount)
        return;
    const int count = std::clamp(table.staffCount, 0, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        StaffEntry& entry = table.entries[i];
        const StaffEntry& from = carried->entries[i];
        const StaveBreakpoint* first = from.breakpoints;
        const StaveBreakpoint* last = first + std::clamp(from.breakpointCount, 0, kMaxBreakpoints);
        for (int k = 0; k < std::clamp(entry.breakpointCount, 0, kMaxBreakpoints); ++k) {
            StaveBreakpoint& bp = entry.breakpoints[k];
            const StaveBreakpoint* line =
                std::find_if(first, last, [&bp](const StaveBreakpoint& c) { return c.x == bp.x; });
            if (line != last && line->lineCount == bp.lineCount)
                std::copy(line->lineY, line->lineY + kMaxStaveLines, bp.lineY);
        }
    }
}

// A page's bits held by the words of them that are not all paper. A page of
// music is paper over most of its words, and FindStavesDeskewed keeps the
// level page aside while it reads the page turned, to give it back on about
// one turned page in a hundred: a whole copy was the first touch of a
// megabyte at 300 dpi, a page fault every 4 KB on a fresh process.
class InkWordsCopy {
public:
    InkWordsCopy() = default;
    InkWordsCopy(const std::vector<uint8_t>& bits, uint64_t paper) : size_(bits.size()), paper_(paper)
    {
        const std::size_t words = size_ / 8;
        inked_.assign((words + 63) / 64, 0);
        std::size_t count = 0;
        for (std::size_t i = 0; i < inked_.size(); ++i) {
            uint64_t inked = 0;
            for (std::size_t k = 64 * i; k < std::min(64 * i + 64, words); ++k)
                inked |= uint64_t(Word(bits, k) != paper_) << (k % 64);
            inked_[i] = inked;
            count += std::size_t(std::popcount(inked));
        }
        // The kept words get a block of just their size: a block with room
        // for every word changed which of the freed blocks the turned reading
        // took again, and on a speckled page it cost more first touches than
        // it saved.
        words_ = std::make_unique_for_overwrite<uint64_t[]>(count);
        uint64_t* word = words_.get();
        for (std::size_t i = 0; i < inked_.size(); ++i)
            for (uint64_t w = inked_[i]; w != 0; w &= w - 1)
                *word++ = Word(bits, 64 * i + std::size_t(std::countr_zero(w)));
        tail_.assign(bits.begin() + std::ptrdiff_t(8 * words), bits.end());
    }
    std::vector<uint8_t> Bits() const
    {
        std::vector<uint8_t> bits(size_);
        const std::size_t words = size_ / 8;
        for (std::size_t k = 0; k < words; ++k)
            std::memcpy(bits.data() + 8 * k, &paper_, 8);
        const uint64_t* word = words_.get();
        for (std::size_t i = 0; i < inked_.size(); ++i)
            for (uint64_t w = inked_[i]; w != 0; w &= w - 1)
                std::memcpy(bits.data() + 8 * (64 * i + std::size_t(std::countr_zero(w))), word++, 8);
        std::copy(tail_.begin(), tail_.end(), bits.begin() + std::ptrdiff_t(8 * words));
        return bits;
    }

private:
    static uint64_t Word(const std::vector<uint8_t>& bits, std::size_t k)
    {
        uint64_t word;
        std::memcpy(&word, bits.data() + 8 * k, 8);
        return word;
    }

    std::size_t size_ = 0;
    uint64_t paper_ = 0;
    std::vector<uint64_t> inked_;       // a bit a word of the page, set where it is kept
    std::unique_ptr<uint64_t[]> words_; // the kept words in order
    std::vector<uint8_t> tail_;         // the bytes past the last whole word
};

} // namespace

PageContext::StaveResult PageContext::FindStavesDeskewed()
{
    deskewDegrees = 0;
    levelFinder_.reset();
    // The long runs are the last resort, after the turn: on a slanted page
    // the turned one gives the piece-based finder the better look.
    const StaveResult first = FindStaves(false);
    if (first == StaveResult::Failed)
        return first;
    int32_t skew = first == StaveResult::Found ? staffTable->skew : 0;
    // The level reading left its systems to be found where it is kept.
    const bool levelLacksSystems = skew != 0;
    // Where the finder found no staff, or half its staves are fragments, the
    // vote could not see the slant: the page's runs measure it instead, and
    // a drift of a page unit over the page's width turns the page. (With
    // fewer fragments the turn can cost more than it mends: on thin lines it
    // takes pixels from the whole staves.) So also where a quarter are
    // fragments and a wide staff leans: a page slanted by a few line spacings
    // chains pieces across neighbouring lines into staves that lie level and
    // outvote the one that kept the slant.
    if (skew == 0 && (first == StaveResult::NoStaves || StaffFragmentsMakeAShare(*staffTable, 2) ||
                      (StaffFragmentsMakeAShare(*staffTable, 4) && SomeWideStaffLeans(*staffTable, sixthInch)))) {
        const int32_t runs = EstimateSkewFromRuns(runImage, sixthInch);
        if (runs != 0 && std::abs(info.width / runs) >= pageUnit)
            skew = runs;
    }
    if (skew == 0)
        return first == StaveResult::NoStaves ? FindStaves(true) : first;
    // The skew is columns per pixel of drift, positive when the staves fall
    // to the right; turning by -atan(1 / skew) lifts their right ends.
    const double degrees = -std::atan(1.0 / skew) * 57.29577950560105;
    // A turn of a fraction of a degree can still regroup thin scanned lines
    // worse than the level page did (a staff's lines no longer pair up): the
    // turned reading then loses a staff the first one had whole, and the page
    // keeps its level reading. Its bits and tables stand aside while the
    // turned one is made; given back, they are what the level bits would
    // give again, so only the run image is built from them once more (the
    // stave finder, the page's most costly pass, is not run a third time).
    const WholeStaffWidths level =
        first == StaveResult::Found ? MeasureWholeStaves(*staffTable) : WholeStaffWidths{};
    InkWordsCopy levelBits;
    struct LevelTables {
        HGLOBAL staffHandle = nullptr, onStaffHandle = nullptr, gapHandle = nullptr;
        StaffTable* staffTable = nullptr;
        BarlineTable* onStaffBarlines = nullptr;
        BarlineTable* gapBarlines = nullptr;
        int32_t pageLineSpacing = 0;
        bool stavesFromSpecks = false;
    } kept;
    if (level.total > 0) {
        levelBits = InkWordsCopy(bits, info.polarity != 0 ? ~uint64_t(0) : 0);
        kept = {staffTableHandle_, onStaffHandle_, gapHandle_, staffTable,
                onStaffBarlines,   gapBarlines,    pageLineSpacing, stavesFromSpecks};
        staffTableHandle_ = onStaffHandle_ = gapHandle_ = nullptr;
        staffTable = nullptr;
        onStaffBarlines = gapBarlines = nullptr;
    }
    RotatePage(degrees);
    deskewDegrees = degrees;
    const StaveResult turned = FindStaves();
    const bool keepTurned =
        level.total == 0 || turned == StaveResult::Failed ||
        (turned == StaveResult::Found && MeasureWholeStaves(*staffTable).total > level.total - level.widest / 2);
    if (keepTurned) {
        for (HGLOBAL handle : {kept.staffHandle, kept.onStaffHandle, kept.gapHandle})
            GlobalFree(handle);
        levelFinder_.reset();
        return turned;
    }
    bits = levelBits.Bits();
    deskewDegrees = 0;
    FreeTables();
    staffTableHandle_ = kept.staffHandle;
    onStaffHandle_ = kept.onStaffHandle;
    gapHandle_ = kept.gapHandle;
    staffTable = kept.staffTable;
    onStaffBarlines = kept.onStaffBarlines;
    gapBarlines = kept.gapBarlines;
    pageLineSpacing = kept.pageLineSpacing;
    stavesFromSpecks = kept.stavesFromSpecks;
    if (!runImage.Create(bits.data()) ||
        (levelLacksSystems && !GetSystems(runImage, *staffTable, pageUnit, dpi))) {
        FreeTables();
        levelFinder_.reset();
        return StaveResult::Failed;
    }
    // A slanted page kept as it lies holds each line level beyond its
    // pieces, rows off its ink where a scan lost the line at one end of a
    // staff (an indented first staff whose lines the scan cut short at
    // uneven columns: 2 px off at its right end at 300 dpi).
    if (levelFinder_ != nullptr && levelFinder_->SomeLeaningStaffLacksALineEnd(SlantedDrift(sixthInch)))
        CarryLinesPastTheirEnds(*levelFinder_, *staffTable);
    levelFinder_.reset();
    return StaveResult::Found;
}

void PageContext::RotatePage(double degrees)
{
    if (info.width == 0 || bits.size() < info.imageBytes)
        return;
    // The page's rows are laid out as a 1-bit device-independent bitmap's:
    // bottom row first, padded to 4 bytes, so the bitmap rotation turns them
    // where they are. Its vacated bits are set, which is white here.
    ShearRotateRows(bits.data(), info.width, info.height, 1, degrees);
}

bool PageContext::GetBarlines()
{
    if (staffTable == nullptr || onStaffBarlines == nullptr || gapBarlines == nullptr)
        return false;
    CBarlinePass pass(runImage, *staffTable, *onStaffBarlines, *gapBarlines, dpi);
    return pass.GetBarlines() != 0;
}

bool PageContext::AllocateWorkBuffers()
{
    FreeWorkBuffers();
    const std::size_t longer = 8 * std::size_t(std::max(info.width, info.height));
    const std::size_t sizes[kWorkBufferCount - 1] = {2008, 2008, 2008, 2008, longer, longer, 2008, 2008, 204800, 206848};
    for (int i = 0; i < kWorkBufferCount - 1; ++i) {
        workHandles_[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizes[i]);
        workBuffers[i] = static_cast<int16_t*>(GlobalLock(workHandles_[i]));
        if (workBuffers[i] == nullptr) {
            FreeWorkBuffers();
            ShowRecognitionMessage("RecognizeChords: Not enough memory.", "ERROR", MB_ICONERROR);
            return false;
        }
    }
    SelectStaffWindow(0);
    return true;
}

void PageContext::SelectStaffWindow(int staff)
{
    // Buffer 8 holds 100 windows of 1024 values, one per staff.
    if (workBuffers[8] != nullptr)
        workBuffers[10] = workBuffers[8] + 1024 * std::clamp(staff, 0, 99);
}

namespace {

int16_t Clamp16(int v, int high)
{
    return int16_t(std::clamp(v, 0, high));
}

// Whether r shares a column with any of the taken column ranges [first, second).
bool OverlapsTakenColumns(const std::vector<std::pair<int, int>>& taken, const IntRect& r)
{
    return std::any_of(taken.begin(), taken.end(),
                       [&](const std::pair<int, int>& t) { return r.left < t.second && r.right > t.first; });
}

} // namespace

bool PageContext::MeasureStretch(int staff, int k, StaffStretch& stretch) const
{
    const StaffEntry& entry = staffTable->entries[staff];
    const StaveBarlineList& list = onStaffBarlines->lists[staff];
    const int count = list.Count();
    const int u = pageUnit;
    if (k > 1 && list.cells[k - 1].right >= entry.right - entry.lineSpacing)
        return false;
    const int left = k <= 1 ? entry.left + u : list.cells[k - 1].right + 1 + u;
    const int right = k >= count ? entry.right - u : list.cells[k].left - u;
    if (right <= left)
        return false;
    const StaffSpan a = EntrySpanAt(entry, left);
    const StaffSpan b = EntrySpanAt(entry, right);
    const int h = ((a.bottom - a.top) + (b.bottom - b.top)) / 2;
    const int m = (a.top + a.bottom + b.top + b.bottom) / 4;
    int upperLimit = 0;
    int lowerLimit = info.height;
    if (staff > 0)
        upperLimit = EntrySpanAt(staffTable->entries[staff - 1], (left + right) / 2).bottom + h / 4;
    if (staff + 1 < staffTable->staffCount)
        lowerLimit = EntrySpanAt(staffTable->entries[staff + 1], (left + right) / 2).top - h / 4;
    const int width = info.width;
    const int height = info.height;
    auto band = [&](int top, int bottom) {
        return ShortRect{Clamp16(left, width), Clamp16(std::max(top, upperLimit), height), Clamp16(right, width),
                         Clamp16(std::min(bottom, lowerLimit), height)};
    };
    stretch.left = left;
    stretch.right = right;
    stretch.bands[0] = band(m - h / 2 - 2 * h, m - h / 2);
    stretch.bands[1] = band(m - h, m + h);
    stretch.bands[2] = band(m + h / 2, m + h / 2 + 2 * h);
    return true;
}

bool PageContext::StartEngine()
{
    // The engine reads a grey page, row 0 at the top; the bitmap is 1-bit
    // and bottom-up, its leftmost pixel in a byte's high bit. A whole byte
    // of the bitmap gives its eight grey pixels at once.
    static const std::array<std::array<uint8_t, 8>, 256> kGreyOfByte = [] {
        std::array<std::array<uint8_t, 8>, 256> table{};
        for (int byte = 0; byte < 256; ++byte)
            for (int k = 0; k < 8; ++k)
                table[byte][k] = (byte & (0x80 >> k)) ? 255 : 0;
        return table;
    }();
    std::vector<uint8_t> grey(std::size_t(info.width) * info.height);
    const int wholeBytes = info.width / 8;
    for (int y = 0; y < info.height; ++y) {
        const uint8_t* row = bits.data() + std::size_t(info.height - 1 - y) * info.bytesPerRow;
        uint8_t* out = grey.data() + std::size_t(y) * info.width;
        for (int b = 0; b < wholeBytes; ++b)
            std::memcpy(out + 8 * b, kGreyOfByte[row[b]].data(), 8);
        for (int x = 8 * wholeBytes; x < info.width; ++x)
            out[x] = kGreyOfByte[row[x / 8]][x % 8];
    }
    engine_ = std::make_unique<glyphon::Glyphon>();
    // The engine copies the page it starts on: the kept copy is this one.
    engineImage = std::move(grey);
    try {
        glyphon::StartPage(*engine_, glyphon::MakePageImage(engineImage.data(), info.width, info.height, info.width));
    } catch (...) {
        engine_.reset();
        engine = nullptr;
        return false;
    }
    engine = engine_.get();
    return true;
}

void PageContext::LocateStems(CPageLocator& locator)
{
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    std::vector<int16_t> profile(std::size_t(std::max(info.width, info.height)) + 8);
    std::vector<int16_t> scratch(profile.size());
    locator.SetPageTurned(deskewDegrees != 0);
    locator.SetBeadedStrokes(stavesFromSpecks);
    SetUpSystemBarlines(locator.Barlines());
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        const StaveBreakpoint& first = entry.breakpoints[0];
        int e1, e2;
        if (first.lineCount >= 3) {
            const int h = first.lineY[first.lineCount - 1] - first.lineY[0];
            e1 = (h + 2) / 4 + (h + 16) / 32;
            e2 = (h + 8) / 16 + (h + 2) / 4;
        } else {
            const int s = entry.lineSpacing;
            e1 = s + (s + 1) / 2;
            e2 = s + (s + 2) / 4;
        }
        try {
            locator.SetUpStaveParams(i, &entry, &info, e1, e2, locator.MeasureLineInk(i, entry, profile.data()));
        } catch (const CLocExc&) {
            continue;
        }
        const StaffEntry* above = i > 0 ? &staffTable->entries[i - 1] : nullptr;
        const StaffEntry* below = i + 1 < count ? &staffTable->entries[i + 1] : nullptr;
        SelectStaffWindow(i);
        StaffStretch stretch;
        for (int k = 1; k <= std::max(onStaffBarlines->lists[i].Count(), 1); ++k)
            if (MeasureStretch(i, k, stretch))
                locator.FindStrokes(i, stretch, above, &entry, below, profile.data(), scratch.data());
        locator.SetUpStaveStems(i, workBuffers);
    }
    locator.MeasureStemWidths();
    locator.DetectBeamSegments();
    // A stem reaching towards a neighbouring staff may hold its heads: the
    // heads of a copy there are read against that staff's lines.
    ShareStemsAcrossStaves(locator);
    locator.Beams().Finalize();
    locator.MarkThinStemPage();
    locator.AnalyseNotes();
    DropHeadsInsideBeamStacks(locator);
    // A stroke with no head on it was a barline, a letter or part of a clef.
    // One clear of every head and accidental may be a piece of a barline
    // the barline pass missed: the barline manager keeps it where such
    // pieces reach through a whole system.
    auto touchesNote = [&locator](const IntRect& r) {
        auto meets = [&r](const IntRect& b) {
            return r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom;
        };
        for (int i = 0; i < locator.StaveCount(); ++i) {
            CLocStave& stave = *locator.GetStave(i);
            for (int n = 0; n < stave.StemCount(); ++n) {
                const CLocStem& stem = stave.GetStem(n);
                for (int k = 0; k < stem.NoteCount; ++k)
                    if (meets(stem.Notes[k].HeadRect) || meets(stem.Notes[k].AccidentalRect))
                        return true;
            }
        }
        return false;
    };
    for (int i = 0; i < locator.StaveCount(); ++i) {
        CLocStave& stave = *locator.GetStave(i);
        for (int n = stave.StemCount() - 1; n >= 0; --n)
            if (stave.GetStem(n).NoteCount == 0) {
                const IntRect& r = stave.GetStem(n).StemRect;
                if (!touchesNote(r))
                    locator.Barlines().AddCandidate(SizeRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
                locator.RemoveStem(i, n);
            }
    }
    locator.Beams().ReleaseLoneStems();
    CheckNoteGroups(locator, BowingsOption());
}

bool PageContext::IsBlack(int x, int y) const
{
    // Rows bottom-up, a 0 bit black.
    const uint8_t* row = bits.data() + std::size_t(info.height - 1 - y) * info.bytesPerRow;
    return (row[x / 8] & (0x80 >> (x % 8))) == 0;
}

bool PageContext::IsInk(int x, int y) const
{
    return x >= 0 && y >= 0 && x < info.width && y < info.height && IsBlack(x, y);
}

bool PageContext::RowHasInk(int y, int left, int right) const
{
    for (int x = left; x < right; ++x)
        if (IsInk(x, y))
            return true;
    return false;
}

namespace {

// The rows of a staff's lines at one column, each widened by an eighth of
// a space either way: ink there belongs to the line.
class LineRowsAt {
public:
    LineRowsAt(const StaffEntry& entry, int x) : m_half(std::max(1, (entry.lineSpacing + 4) / 8))
    {
        m_lines.x = x;
        StaffEntryLinesAtX(m_lines, entry);
        m_count = std::min<int>(m_lines.lineCount, kMaxStaveLines);
    }
    bool operator()(int y) const
    {
        for (int j = 0; j < m_count; ++j)
            if (std::abs(y - m_lines.lineY[j]) <= m_half)
                return true;
        return false;
    }

private:
    StaveBreakpoint m_lines;
    int m_count = 0;
    int m_half = 1;
};

} // namespace

IntRect PageContext::WithoutEndSpecks(int i, const IntRect& r) const
{
    const int s = staffTable->entries[i].lineSpacing;
    const LineRowsAt onLine(staffTable->entries[i], (r.left + r.right) / 2);
    // The stretches of rows with ink off the lines, over white gaps under
    // a third of a space.
    struct Stretch {
        int top, bottom, left, right;
    };
    std::vector<Stretch> stretches;
    const int gap = std::max(2, s / 3);
    int white = gap;
    for (int y = r.top; y < r.bottom; ++y) {
        int left = r.right, right = r.left - 1;
        if (!onLine(y))
            for (int x = r.left; x < r.right; ++x)
                if (IsInk(x, y)) {
                    left = std::min(left, x);
                    right = x;
                }
        if (right < left) {
            ++white;
            continue;
        }
        if (white >= gap || stretches.empty())
            stretches.push_back(Stretch{y, y + 1, left, right + 1});
        Stretch& last = stretches.back();
        last = Stretch{last.top, y + 1, std::min(last.left, left), std::max(last.right, right + 1)};
        white = 0;
    }
    const int speck = std::max(2, s / 5);
    auto isSpeck = [&](const Stretch& st) { return st.bottom - st.top <= speck && st.right - st.left <= speck; };
    std::size_t first = 0, end = stretches.size();
    while (end - first > 1 && isSpeck(stretches[first]))
        ++first;
    while (end - first > 1 && isSpeck(stretches[end - 1]))
        --end;
    if (end - first == stretches.size())
        return r;
    return IntRect{r.left, stretches[first].top, r.right, stretches[end - 1].bottom};
}

IntRect PageContext::TallestInkStretch(int i, const IntRect& r) const
{
    const int s = staffTable->entries[i].lineSpacing;
    const LineRowsAt onLine(staffTable->entries[i], (r.left + r.right) / 2);
    auto rowInk = [&](int y) { return RowHasInk(y, r.left, r.right); };
    IntRect best = r;
    int bestRows = 0, top = -1, last = -1, white = 0;
    auto close = [&] {
        if (top >= 0 && last + 1 - top > bestRows) {
            bestRows = last + 1 - top;
            best = IntRect{r.left, top, r.right, last + 1};
        }
        top = -1;
    };
    for (int y = r.top; y < r.bottom; ++y) {
        if (onLine(y))
            continue;
        if (rowInk(y)) {
            if (top < 0)
                top = y;
            last = y;
            white = 0;
        } else if (top >= 0 && ++white > s / 2) {
            close();
        }
    }
    close();
    return best;
}

std::vector<IntRect> PageContext::InkRuns(int staff, int from, int to, int gap, int reach, bool alongStrokes) const
{
    std::vector<IntRect> runs;
    const StaffEntry& entry = staffTable->entries[staff];
    const int s = entry.lineSpacing;
    const int x0 = std::max(0, from);
    const int x1 = std::min(info.width - 1, to);
    if (s < 4 || x1 <= x0)
        return runs;
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    const int lineHalf = std::max(1, (s + 4) / 8);
    // The staff at a column: its lines, the rows between its outer lines
    // and the window around it, which stops halfway to the neighbouring
    // staves. Ink on a line's rows belongs to the line; a symbol stands out
    // between and beyond them.
    struct Column {
        StaveBreakpoint lines;
        int n = 0, top = 0, bottom = 0, winTop = 0, winBottom = 0, staffTop = 0, staffBottom = -1;
        bool OnLine(int y, int half) const
        {
            for (int j = 0; j < n; ++j)
                if (std::abs(y - lines.lineY[j]) <= half)
                    return true;
            return false;
        }
    };
    auto columnAt = [&](int x) {
        Column c;
        c.lines.x = x;
        StaffEntryLinesAtX(c.lines, entry);
        c.n = std::min<int>(c.lines.lineCount, kMaxStaveLines);
        if (c.n < 1)
            return c;
        c.top = c.lines.lineY[0];
        c.bottom = c.lines.lineY[c.n - 1];
        c.winTop = std::max(0, c.top - 3 * s);
        c.winBottom = std::min(info.height - 1, c.bottom + 3 * s);
        if (staff > 0)
            c.winTop = std::max(c.winTop, (EntrySpanAt(staffTable->entries[staff - 1], x).bottom + c.top) / 2);
        if (staff + 1 < count)
            c.winBottom = std::min(c.winBottom, (EntrySpanAt(staffTable->entries[staff + 1], x).top + c.bottom) / 2);
        c.staffTop = std::max(c.winTop, c.top - lineHalf - reach);
        c.staffBottom = std::min(c.winBottom, c.bottom + lineHalf + reach);
        return c;
    };
    // Columns with ink off the lines, in runs joined over gaps of up to
    // gap columns.
    const int least = std::max(2, s / 6);
    auto inked = [&](int x) {
        const Column c = columnAt(x);
        int k = 0;
        for (int y = c.staffTop; y <= c.staffBottom; ++y)
            if (!c.OnLine(y, lineHalf) && IsBlack(x, y) && ++k >= least)
                return true;
        return false;
    };
    int runLeft = -1, runRight = -1;
    auto close = [&] {
        // Rows: the ink off the lines inside the staff, grown outwards
        // while the rows beyond hold ink in the run's columns.
        const Column c = columnAt((runLeft + runRight) / 2);
        auto rowInk = [&](int y) { return RowHasInk(y, runLeft, runRight + 1); };
        int yTop = -1, yBottom = -1;
        for (int y = c.staffTop; y <= c.staffBottom; ++y)
            if (!c.OnLine(y, lineHalf) && rowInk(y)) {
                if (yTop < 0)
                    yTop = y;
                yBottom = y;
            }
        if (yTop < 0)
            return;
        // Along strokes, a row goes on where its ink lies within a column of
        // the row before's (from the run's columns and a line's half either
        // side at the staff), within half a space of the run: a flagged
        // rest over the staff slants its hooks off the columns its foot
        // takes between the lines. Where the first row beyond holds no ink
        // the run keeps the rows it has: the rows a line's half takes are
        // no part of a rest that ends on the line.
        auto follow = [&](int from, int step, int limit, int last) {
            const int lo = std::max(0, runLeft - s / 2), hi = std::min(info.width - 1, runRight + s / 2);
            int l = std::max(lo, runLeft - lineHalf), r = std::min(hi, runRight + lineHalf);
            for (int y = from; step < 0 ? y >= limit : y <= limit; y += step) {
                int nl = -1, nr = -1;
                for (int x = std::max(lo, std::min(l - 1, runLeft)); x <= std::min(hi, std::max(r + 1, runRight)); ++x)
                    if (IsBlack(x, y)) {
                        nl = nl < 0 ? x : nl;
                        nr = x;
                    }
                if (nl < 0)
                    break;
                while (nl > lo && IsBlack(nl - 1, y))
                    --nl;
                while (nr < hi && IsBlack(nr + 1, y))
                    ++nr;
                l = nl;
                r = nr;
                last = y;
            }
            return last;
        };
        if (yTop <= c.top + lineHalf + 1) {
            if (alongStrokes)
                yTop = follow(c.staffTop - 1, -1, c.winTop, yTop);
            else
                for (int y = c.staffTop - 1; y >= c.winTop && rowInk(y); --y)
                    yTop = y;
        }
        if (yBottom >= c.bottom - lineHalf - 1) {
            if (alongStrokes)
                yBottom = follow(c.staffBottom + 1, 1, c.winBottom, yBottom);
            else
                for (int y = c.staffBottom + 1; y <= c.winBottom && rowInk(y); ++y)
                    yBottom = y;
        }
        runs.push_back(IntRect{runLeft, yTop, runRight + 1, yBottom + 1});
    };
    for (int x = x0; x <= x1; ++x) {
        if (inked(x)) {
            if (runLeft < 0)
                runLeft = x;
            runRight = x;
        } else if (runLeft >= 0 && x - runRight > gap) {
            close();
            runLeft = runRight = -1;
        }
    }
    if (runLeft >= 0)
        close();
    return runs;
}

namespace {

// The index of the line of the breakpoint's first n nearest to row y.
int NearestLineIndex(const StaveBreakpoint& lines, int n, int y)
{
    int nearest = 0;
    for (int j = 1; j < n; ++j)
        if (std::abs(lines.lineY[j] - y) < std::abs(lines.lineY[nearest] - y))
            nearest = j;
    return nearest;
}

// The clef type of a musical-symbols code, 0 for no clef. A C clef marks
// middle C on the line at its centre, counted from the bottom: 1, 2, 3
// (alto) or 4 (tenor).
int ClefTypeOfCode(glyphon::SymbolCode code, const StaffEntry& entry, const IntRect& box)
{
    switch (code) {
    case 99:
        return CClefChunk::TYPE_TREBLE;
    case 100:
        return CClefChunk::TYPE_BASS;
    case 102:
        return CClefChunk::TYPE_PERCUSSION;
    case 144:
        return CClefChunk::TYPE_TABLATURE;
    case 101: {
        StaveBreakpoint lines;
        lines.x = (box.left + box.right) / 2;
        StaffEntryLinesAtX(lines, entry);
        const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
        const int nearest = NearestLineIndex(lines, n, (box.top + box.bottom) / 2);
        static constexpr int kCClefOfLine[] = {4, 5, 4, 3, CClefChunk::TYPE_C_LINE_1};
        return n == 5 ? kCClefOfLine[nearest] : 4;
    }
    default:
        return 0;
    }
}

constexpr int kKeySharps = CKeySignatureChunk::KIND_SHARPS;
constexpr int kKeyFlats = CKeySignatureChunk::KIND_FLATS;
// The least confidence of the musical-symbols network for a clef inside a
// line (LocateChanges).
constexpr float kClefChangeFloor = 0.9f;
// The treble clef an octave down (the tenor's), as the score's clefs
// number it.
constexpr int kTrebleOctaveDown = 7;

} // namespace

namespace {

// The left edge, less one, of the first stem of the staff right of x; limit
// when there is none before it.
int FirstStemAfter(CLocStave* pStave, int x, int limit)
{
    int first = limit;
    for (int n = 0; pStave != nullptr && n < pStave->StemCount(); ++n)
        if (pStave->GetStem(n).StemRect.left > x)
            first = std::min(first, pStave->GetStem(n).StemRect.left - 1);
    return first;
}

// Where the staff's note groups stand: each group's box, stem, heads,
// accidentals and flags.
std::vector<IntRect> NoteGroupParts(CLocStave* pStave)
{
    std::vector<IntRect> parts;
    for (int n = 0; pStave != nullptr && n < pStave->StemCount(); ++n) {
        const CLocStem& stem = pStave->GetStem(n);
        parts.insert(parts.end(), {stem.Bounds, stem.StemRect, stem.NotesRect, stem.NotesAccRect, stem.FlagsRect});
    }
    return parts;
}

// Whether the musical-symbols code is a time signature or one of its
// digits.
bool IsTimeSignatureSymbol(glyphon::SymbolCode code)
{
    return glyphon::TimeSignatureFraction(code).first > 0 || glyphon::TimeSignNumeralValue(code) > 0 ||
           glyphon::IsDigitCode(code) || code == glyphon::code::CommonTime || code == glyphon::code::CutTime;
}

bool IsClefCode(glyphon::SymbolCode code)
{
    return code == 99 || code == 100 || code == 101;
}

// The strokes of r, side by side, whose ink runs through r's middle row
// over three quarters of r's height: adjacent such columns are one.
int CountUprightStrokes(const CRunImage& runs, const IntRect& r)
{
    const int middle = (r.top + r.bottom) / 2;
    if (middle < 0 || middle >= runs.Height())
        return 0;
    int strokes = 0;
    bool in = false;
    for (int x = std::max(r.left, 0); x < std::min(r.right, runs.Width()); ++x) {
        int16_t y = int16_t(middle), end = 0;
        const bool upright = runs.FindRunInColumn(x, y, end) == 0 && 4 * (end - y) >= 3 * r.Height();
        strokes += upright && !in ? 1 : 0;
        in = upright;
    }
    return strokes;
}

} // namespace

glyphon::SymbolCode PageContext::Classify(const IntRect& r) const
{
    return ClassifyScored(r).code;
}

glyphon::SymbolData PageContext::ClassifyScored(const IntRect& r) const
{
    return *engine->ClassifyMusicalSymbol(glyphon::SymbolBox{r.left, r.top, r.Width(), r.Height()});
}

int PageContext::ReadSignatures(int i, int from, int limit, CLocStave* pStave, bool bChange, int clefType)
{
    const int s = staffTable->entries[i].lineSpacing;
    // The key signature's sharps, flats (and, in a change, the naturals that
    // cancel the old key), one symbol a run, then a time signature, both
    // numbers in one run. Ink a sixth of a space apart or closer is one run:
    // a flat's stroke stands off its bowl where the bowl lies on a line.
    LocatedSymbol key{i, IntRect{}, 0, 0};
    bool naturals = false;
    int signs = 0;
    int taken = from;
    // A symbol can come in two runs where its thin parts lie on stave lines
    // (a flat's stroke standing off its bowl in a scan or at a small size,
    // the two halves of a common-time sign): a run narrower than a space
    // that names nothing is read with the run just after it.
    IntRect piece;
    bool inside = false;
    // Engravers set a key's signs so close that no blank column parts them:
    // where the clef gives the places of its key, the signs are read as the
    // shapes they are.
    if (clefType != 0) {
        const KeySignInkPage page{[this](int x, int y) { return IsBlack(x, y); },
                                  [this](const IntRect& r) { return int(Classify(r)); }, info.width, info.height};
        StaveBreakpoint lines;
        lines.x = from;
        StaffEntryLinesAtX(lines, staffTable->entries[i]);
        const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
        int top = n > 0 ? lines.lineY[0] - 3 * s : 0, bottom = n > 0 ? lines.lineY[n - 1] + 3 * s : 0;
        const int count = std::min(staffTable->staffCount, kMaxStaves);
        if (i > 0 && n > 0)
            top = std::max(top, (EntrySpanAt(staffTable->entries[i - 1], from).bottom + lines.lineY[0]) / 2);
        if (i + 1 < count && n > 0)
            bottom = std::min(bottom, (EntrySpanAt(staffTable->entries[i + 1], from).top + lines.lineY[n - 1]) / 2);
        KeySignInkResult ink =
            ReadKeySignatureInk(page, staffTable->entries[i], clefType, from, limit, std::max(0, top), bottom, true);
        // An accidental just before the first note's head is the note's.
        while (ink.count > 0 && AccidentalOfNextNote(pStave, ink.boxes.back(), s)) {
            ink.boxes.pop_back();
            --ink.count;
        }
        while (ink.count == 0 && !ink.naturals.empty() && AccidentalOfNextNote(pStave, ink.naturals.back(), s))
            ink.naturals.pop_back();
        // Naturals alone cancel the key before: at a line's start where the
        // change falls at the line's turn; inside a line two at least (one
        // is more often the next note's).
        if (ink.count > 0 || ink.naturals.size() >= (bChange ? 2u : 1u)) {
            if (ink.count > 0)
                key.first = ink.flats ? kKeyFlats : kKeySharps;
            key.count = ink.count;
            key.boxes = ink.boxes;
            key.naturalBoxes = ink.naturals;
            naturals = !ink.naturals.empty();
            key.rect = ink.rect;
            signs = ink.count + int(ink.naturals.size());
            taken = from = key.rect.right;
        }
    }
    // Accidentals of a key reach a space above and below the staff; their
    // thin strokes alone would not hold a sharp together where its bars lie
    // outside the lines.
    std::vector<IntRect> runs = InkRuns(i, from + 1, limit, std::max(1, s / 6), s);
    for (std::size_t n = 0; n < runs.size(); ++n) {
        IntRect r = runs[n];
        if (r.left > FirstStemAfter(pStave, taken, limit))
            break;
        if (r.Height() < s / 2)
            continue;
        if (r.left - taken > 3 * s)
            break;
        // A hairline a space tall is a flat's stroke whose bowl lies on the
        // lines: it is read with what follows.
        if (r.Width() < 2) {
            if (!piece.IsEmpty() && r.left - piece.right <= s / 2)
                piece = IntRect{piece.left, std::min(piece.top, r.top), r.right, std::max(piece.bottom, r.bottom)};
            else if (r.Height() >= s && piece.IsEmpty())
                piece = r;
            continue;
        }
        // Inside a line the strokes taken for stems are the notes' own: a
        // run holding one is a note, not a sign. At a line's start a sign's
        // upright may pass for a stem, but not one running a space on past
        // the rows a key's signs keep to: that is the stem of a note high on
        // ledger lines, whose ledger lines beside it make its run look like
        // a flat.
        if (RunHoldsStem(pStave, r, bChange ? 0 : s))
            break;
        bool joined = false;
        if (!piece.IsEmpty()) {
            if (r.left - piece.right > s / 2) {
                // Nothing close follows: the piece is read alone, then this
                // run.
                r = piece;
                --n;
            } else {
                r = IntRect{piece.left, std::min(piece.top, r.top), r.right, std::max(piece.bottom, r.bottom)};
            }
            piece = IntRect{};
            joined = true;
        }
        glyphon::SymbolCode code = Classify(r);
        // Numbers the network has no whole sign for (16/4, 24/4, 28/4) are
        // read digit by digit. Where the network names a fraction they win
        // only with two digits over the middle line: its one such sign is
        // 12/8, and it takes the others for a fraction of one digit or a clef.
        const std::pair<int, int> numerals = ReadTimeNumerals(i, r);
        const bool byNumerals = numerals.first > 0 && (numerals.first >= 10 || !IsTimeSignature(i, r, code));
        // Inside a line the network takes other ink after a barline for a
        // fraction (a rest over the other voice's whole note for 1/2): a
        // change stands only where its denominator reads under the middle
        // line.
        const int denominator = glyphon::TimeSignatureFraction(code).second;
        if (byNumerals || (bChange && denominator > 0 && IsTimeSignature(i, r, code) &&
                           ReadTimeNumerals(i, r, true).second != denominator))
            code = glyphon::code::Reject;
        // Sharps can be set closer than a sixth of a space: a run wider than
        // a space is two signs or more unless it is a time signature, and is
        // read in its pieces.
        if (!joined && r.Width() > s && !byNumerals && !IsTimeSignature(i, r, code)) {
            // Its columns of ink, those that fit together within one sign's
            // width (a space) taken as one: a sharp's strokes fall apart
            // where its bars lie on the lines.
            std::vector<IntRect> pieces;
            for (const IntRect& p : InkRuns(i, r.left, r.right - 1, 0, s)) {
                if (!pieces.empty() && p.right - pieces.back().left <= s)
                    pieces.back() = IntRect{pieces.back().left, std::min(pieces.back().top, p.top), p.right,
                                            std::max(pieces.back().bottom, p.bottom)};
                else
                    pieces.push_back(p);
            }
            if (pieces.size() >= 2) {
                runs.erase(runs.begin() + std::ptrdiff_t(n));
                runs.insert(runs.begin() + std::ptrdiff_t(n), pieces.begin(), pieces.end());
                --n;
                continue;
            }
        }
        // An accidental just before a head of the next note group, level
        // with it, is that note's.
        if ((code == glyphon::code::Sharp || code == glyphon::code::Flat || code == glyphon::code::Natural) &&
            AccidentalOfNextNote(pStave, r, s))
            break;
        const int kind = code == glyphon::code::Sharp ? kKeySharps : code == glyphon::code::Flat ? kKeyFlats : 0;
        // A key's sign is at most four spaces tall and two and a half wide
        // (as a note's sign is): ink the network names a sharp or a flat
        // that is larger, which no blank column parts into signs, is the
        // line's first notes (a scan's beamed group of chords just after
        // the clef), and the key has ended.
        if (kind != 0 && (r.Height() > 4 * s || 2 * r.Width() > 5 * s))
            break;
        if (kind != 0 && (key.count == 0 || key.first == kind) && key.count < 7) {
            key.first = kind;
            key.rect = key.count == 0 ? r
                                      : IntRect{key.rect.left, std::min(key.rect.top, r.top), r.right,
                                                std::max(key.rect.bottom, r.bottom)};
            ++key.count;
            key.boxes.push_back(r);
            ++signs;
            taken = r.right;
            continue;
        }
        // A natural is under a space wide: a chord of whole notes after the
        // barline can pass for one, and so can each side of its hollow
        // heads, two "naturals" level with each other. A key's signs never
        // stand level: such a pair is no key.
        if (bChange && code == glyphon::code::Natural && key.count == 0 && r.Height() >= 2 * s && 5 * r.Width() <= 6 * s) {
            if (!key.naturalBoxes.empty() && std::abs(key.naturalBoxes.back().top - r.top) <= s / 4 &&
                std::abs(key.naturalBoxes.back().bottom - r.bottom) <= s / 4) {
                naturals = false;
                key.naturalBoxes.clear();
                key.rect = IntRect{};
                signs = 0;
                taken = from;
                break;
            }
            naturals = true;
            key.naturalBoxes.push_back(r);
            ++signs;
            key.rect = key.rect.IsEmpty() ? r : IntRect{key.rect.left, std::min(key.rect.top, r.top), r.right,
                                                        std::max(key.rect.bottom, r.bottom)};
            taken = r.right;
            continue;
        }
        if (byNumerals || IsTimeSignature(i, r, code)) {
            const std::pair<int, int> fraction = byNumerals               ? numerals
                                                 : code == glyphon::code::CommonTime ? std::pair{4, 4}
                                                 : code == glyphon::code::CutTime    ? std::pair{2, 2}
                                                                           : glyphon::TimeSignatureFraction(code);
            timeSignatures.push_back(
                {i, r, fraction.first, fraction.second, bChange, code == glyphon::code::CommonTime || code == glyphon::code::CutTime});
            taken = r.right;
        } else if (!inside && !WithinStaff(i, r)) {
            // Past the key, the time signature's numbers stand within the
            // lines: ink just above or below (a tempo mark, a bar number)
            // must not join them.
            inside = true;
            piece = IntRect{};
            runs.erase(runs.begin() + std::ptrdiff_t(n), runs.end());
            const std::vector<IntRect> rest = InkRuns(i, r.left, limit, std::max(1, s / 6));
            runs.insert(runs.end(), rest.begin(), rest.end());
            --n;
            continue;
        } else if (!joined && r.Width() < s) {
            piece = r;
            continue;
        }
        break;
    }
    key.change = bChange;
    // A lone sharp, flat or natural after a barline is more often the first
    // note's than a new key: a change of one sign is kept only where it
    // stands at the key's first place (LocateChanges checks it).
    if ((key.count > 0 || naturals) && (!bChange || signs >= 2 || key.count == 1))
        keySignatures.push_back(key);
    return taken;
}

void PageContext::LocateStaveStarts(CPageLocator& locator)
{
    keySignatures.clear();
    timeSignatures.clear();
    courtesyTimes.clear();
    profileKeys.clear();
    if (engine == nullptr || staffTable == nullptr)
        return;
    // A sign of the profiles' key counts only where the network names its
    // box a sharp, flat or natural: a note's stem with its flag, a clef's
    // or a digit's stroke read as one is none.
    KeyProfileSearch profiles(runImage, pageUnit, [this](const IntRect& r, const StaffEntry& entry) {
        auto accidental = [this](const IntRect& box) {
            const glyphon::SymbolCode code = Classify(box);
            return code == glyphon::code::Sharp || code == glyphon::code::Flat || code == glyphon::code::Natural;
        };
        // A flat's box is its bowl, half the staff's height (a sharp's is
        // four fifths of it): the network names it with its stem, which
        // stands as high again above.
        const StaveBreakpoint& lines = entry.breakpoints[0];
        const int H = lines.lineY[std::clamp<int>(lines.lineCount, 1, kMaxStaveLines) - 1] - lines.lineY[0];
        const bool flat = 3 * r.Height() < 2 * H;
        return accidental(r) || (flat && accidental(IntRect{r.left, r.top - r.Height(), r.right, r.bottom})) ? 0 : 1;
    });
    profiles.SetBeadedStrokes(stavesFromSpecks);
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        const int s = entry.lineSpacing;
        // Nothing right of the staff's first note belongs to its start. The
        // upright strokes of sharps, flats and digits can pass for stems with
        // a head, though: a stem ends the start only when no symbol of the
        // start takes it in.
        const int limit = std::min(int(entry.right), int(entry.left) + 16 * s);
        CLocStave* pStave = i < locator.StaveCount() ? locator.GetStave(i) : nullptr;
        const int right = FirstStemAfter(pStave, entry.left, limit);
        // The clef: the first run at least half a space wide (narrower ones
        // are the system's line) beginning within four spaces of the start
        // and before its first stem, two spaces tall at least (the
        // percussion clef). It is taken whole: a treble clef's upright can
        // itself pass for a stem, one whose left edge is the run's own
        // (small staves of a scan). Runs that follow it closely within a
        // clef's width are its other parts: the dots of a bass clef, the
        // right half of a C clef. A clef is some three spaces wide, and a
        // scan's blur widens it: a bass clef's dots end up to half a space
        // further right.
        IntRect clef, clefArea;
        for (const IntRect& r : InkRuns(i, entry.left, int(entry.left) + 8 * s, std::max(1, s / 6))) {
            if (!clefArea.IsEmpty()) {
                if (r.left - clefArea.right > s / 2 || 2 * (r.right - clef.left) > 7 * s)
                    break;
                clefArea = IntRect{clefArea.left, std::min(clefArea.top, r.top), r.right,
                                   std::max(clefArea.bottom, r.bottom)};
                continue;
            }
            if (r.left - entry.left > 4 * s || r.left > right + 1)
                break;
            // The system's line runs through the staff's whole band: a
            // speck of the scan a column or two beside it widens its run to
            // half a space, but no clef is narrower than a space and taller
            // than six.
            if (r.Width() < s && r.Height() > 6 * s)
                continue;
            if (r.Width() >= s / 2) {
                // A staff found to begin a little early (its lines read
                // into the part name before it) holds the name's last
                // letter within its first space: no clef, nor what ends it.
                if (r.Height() < 2 * s && r.right <= int(entry.left) + s)
                    continue;
                if (r.Height() < 2 * s)
                    break;
                clef = clefArea = WithoutEndSpecks(i, r);
            }
        }
        int type = 0;
        if (!clef.IsEmpty()) {
            // The first run alone names most clefs; a clef in two or three
            // runs is named as a whole. One the engine cannot name is still
            // read past: the key and time signature after it are the
            // staff's all the same.
            type = ClefTypeOfCode(Classify(clef), entry, clef);
            if (type == 0 && clefArea.right > clef.right) {
                type = ClefTypeOfCode(Classify(clefArea), entry, clefArea);
                if (type != 0)
                    clef = clefArea;
            }
            // A scan can part a treble clef's tail from its loop by a blank
            // row or two, and leave the tail itself as beads: the run then
            // ends at the loop, and the network, shown a clef without its
            // tail, names it a rest. The tail (and a tenor's 8 under it) is
            // the ink under the clef, in its columns, past gaps of up to
            // half a space.
            if (type == 0) {
                const IntRect whole = ClefWithPartedEnds(i, clefArea);
                if (whole.top < clefArea.top || whole.bottom > clefArea.bottom) {
                    type = ClefTypeOfCode(Classify(whole), entry, whole);
                    if (type != 0)
                        clef = clefArea = whole;
                }
            }
            // A clef in a music font the network was not trained on (a
            // handwritten-style one) is named by where its ink stands
            // against the lines, unless the network reads the staff's
            // first sign as a time signature (a staff without a clef).
            if (type == 0) {
                const IntRect whole = ClefWithPartedEnds(i, clefArea);
                type = IsTimeSignatureSymbol(Classify(whole)) ? 0 : ClefTypeOfShape(i, whole);
                type = CheckStartClef(i, clef, type, true);
                if (type != 0)
                    clef = clefArea = whole;
            } else {
                type = CheckStartClef(i, clef, type);
            }
        } else if (entry.breakpoints[0].lineCount == 5) {
            // The percussion clef's two bars are each narrower than half a
            // space: found by their shape.
            clef = PercussionClefAt(i, right);
            clefArea = clef;
            type = clef.IsEmpty() ? 0 : CClefChunk::TYPE_PERCUSSION;
        }
        if (clef.IsEmpty())
            continue;
        if (type != 0)
            locator.Clefs().AddValueItem(i, clef, type);
        const int taken = ReadSignatures(i, clefArea.right, limit, pStave, false, type);
        KeyProfileBoxes boxes{};
        boxes[0] = IntRect{clefArea.right, 0, clefArea.right, 0};
        int key = profiles.FindKeySignatureByProfile(true, KeyProfileClefCode(type), boxes, entry);
        // A clef the scan left as specks may go unnamed, but the key after
        // it is still plainly printed: read it in the treble and the bass
        // clef's places and keep the longer run.
        if (type == 0 && stavesFromSpecks) {
            for (int code : {1, 2}) {
                KeyProfileBoxes other{};
                other[0] = IntRect{clefArea.right, 0, clefArea.right, 0};
                const int found = profiles.FindKeySignatureByProfile(true, code, other, entry);
                if ((found & 0xff) > (key & 0xff)) {
                    key = found;
                    boxes = other;
                }
            }
        }
        if ((key & 0xff) > 0) {
            LocatedSymbol found{i, boxes[0], (key & kProfileSharps) != 0 ? kKeySharps : kKeyFlats, key & 0xff};
            for (int k = 0; k < found.count; ++k) {
                const IntRect& b = boxes[std::size_t(k)];
                found.boxes.push_back(b);
                found.rect = IntRect{std::min(found.rect.left, b.left), std::min(found.rect.top, b.top),
                                     std::max(found.rect.right, b.right), std::max(found.rect.bottom, b.bottom)};
            }
            profileKeys.push_back(std::move(found));
        }
        // The strokes the start's symbols took in, the clef's among them,
        // are no note groups.
        RemoveStemsWithin(locator, i, clefArea.left, taken + 1);
    }
}

IntRect PageContext::ClefWithPartedEnds(int i, const IntRect& clef) const
{
    const StaffEntry& entry = staffTable->entries[i];
    const int s = entry.lineSpacing;
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    const int x = (clef.left + clef.right) / 2;
    const StaffSpan span = EntrySpanAt(entry, x);
    // Within the staff's window: three spaces beyond its outer lines, and
    // no more than halfway to the staves beside it.
    int top = std::max(0, span.top - 3 * s), bottom = std::min(int(info.height), span.bottom + 3 * s);
    if (i > 0)
        top = std::max(top, (EntrySpanAt(staffTable->entries[i - 1], x).bottom + span.top) / 2);
    if (i + 1 < count)
        bottom = std::min(bottom, (EntrySpanAt(staffTable->entries[i + 1], x).top + span.bottom) / 2);
    const int gap = std::max(2, s / 2);
    auto rowInk = [&](int y) { return RowHasInk(y, clef.left, clef.right); };
    IntRect whole = clef;
    for (int y = clef.bottom, empty = 0; y < bottom && empty <= gap; ++y) {
        empty = rowInk(y) ? 0 : empty + 1;
        if (empty == 0)
            whole.bottom = y + 1;
    }
    for (int y = clef.top - 1, empty = 0; y >= top && empty <= gap; --y) {
        empty = rowInk(y) ? 0 : empty + 1;
        if (empty == 0)
            whole.top = y;
    }
    return whole;
}

int PageContext::CheckStartClef(int i, const IntRect& clef, int type, bool byShape) const
{
    const StaffEntry& entry = staffTable->entries[i];
    const int s = entry.lineSpacing;
    StaveBreakpoint lines;
    lines.x = (clef.left + clef.right) / 2;
    StaffEntryLinesAtX(lines, entry);
    const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
    if (n < 2 || s < 4)
        return type;
    // Measured from the bottom line: on a staff read with a line short the
    // clef's tail would pass for an 8.
    if (type != CClefChunk::TYPE_TREBLE || n != 5)
        return type;
    const int bottom = lines.lineY[n - 1];
    // The small 8 under a treble clef sets it an octave down. Whether it is
    // joined to the clef's tail or not, the ink down the clef's middle then
    // reaches some two and a half spaces below the bottom line, where a
    // plain clef's tail ends about one and a half below it.
    const int w = clef.Width();
    const int x0 = clef.left + w / 4, x1 = clef.right - w / 4;
    const int gap = std::max(2, s / 4);
    const int last = std::min(info.height - 1, bottom + 7 * s / 2);
    int lowest = clef.bottom - 1, empty = 0;
    for (int y = clef.bottom; y <= last && empty <= gap; ++y) {
        bool ink = false;
        for (int x = x0; x < x1 && !ink; ++x)
            ink = IsBlack(x, y);
        if (ink) {
            lowest = y;
            empty = 0;
        } else {
            ++empty;
        }
    }
    // Ink on past three and a quarter spaces is something else's (a note
    // of the staff below, a word).
    const int reach = lowest - bottom;
    // A clef named by its shape is of a font whose tail is longer (down to
    // 2.75 spaces below the bottom line in the handwritten-style one) and
    // whose 8 hangs lower: its ink runs on past three and a quarter spaces
    // without a gap.
    if (byShape)
        return empty <= gap && 4 * reach > 13 * s ? kTrebleOctaveDown : type;
    if (4 * reach > 13 * s || empty <= gap)
        return type;
    return 20 * reach > 43 * s ? kTrebleOctaveDown : type;
}

int PageContext::ClefTypeOfShape(int i, const IntRect& clef) const
{
    const StaffEntry& entry = staffTable->entries[i];
    const int s = entry.lineSpacing;
    StaveBreakpoint lines;
    lines.x = (clef.left + clef.right) / 2;
    StaffEntryLinesAtX(lines, entry);
    if (lines.lineCount != 5 || s < 4)
        return 0;
    // In spaces: how far the ink reaches above the top line and below the
    // bottom line. A treble clef reaches some two spaces past both; a C
    // clef stands on a thick upright as tall as itself, its middle on its
    // line; a bass clef has no such upright and starts at the top line.
    // (Measured on the clefs of the engravers' fonts and a handwritten-style
    // one: treble 0.8-3 above and 1.3-3 below, bass -0.5-0.35 above.)
    const double above = double(lines.lineY[0] - clef.top) / s;
    const double below = double(clef.bottom - lines.lineY[4]) / s;
    const double height = double(clef.Height()) / s, width = double(clef.Width()) / s;
    // A clef is two spaces wide or more; a time signature's digits, the
    // first sign of a staff without a clef, are narrower.
    if (width < 2 || width > 4.5 || height < 3 || height > 11)
        return 0;
    if (above >= 1.2 && below >= 1.2 && height >= 6.5)
        return CClefChunk::TYPE_TREBLE;
    const int middle = (clef.top + clef.bottom) / 2;
    bool upright = false;
    for (int x = std::max(0, clef.left); x < std::min(clef.left + clef.Width() / 3, int(runImage.Width())) && !upright;
         ++x) {
        int16_t y = int16_t(middle), end = 0;
        upright = runImage.FindRunInColumn(x, y, end) == 0 && 5 * (end - y) >= 4 * clef.Height();
    }
    if (upright) {
        if (height > 7.5)
            return 0;
        const int nearest = NearestLineIndex(lines, 5, middle);
        // Its middle on a line, within a third of a space (no C clef
        // stands on the top line).
        if (nearest == 0 || 3 * std::abs(lines.lineY[nearest] - middle) > s)
            return 0;
        return ClefTypeOfCode(101, entry, clef);
    }
    if (above >= -0.6 && above < 0.55 && height <= 6.5)
        return CClefChunk::TYPE_BASS;
    return 0;
}

void PageContext::RemoveStemsWithin(CPageLocator& locator, int i, int left, int right) const
{
    CLocStave* pStave = i < locator.StaveCount() ? locator.GetStave(i) : nullptr;
    for (int n = pStave != nullptr ? pStave->StemCount() - 1 : -1; n >= 0; --n) {
        const IntRect& stem = pStave->GetStem(n).StemRect;
        if (stem.left >= left && stem.right <= right)
            locator.RemoveStem(i, n);
    }
}

bool PageContext::RunHoldsStem(CLocStave* pStave, const IntRect& r, int overhang) const
{
    for (int n = 0; pStave != nullptr && n < pStave->StemCount(); ++n) {
        const IntRect& stem = pStave->GetStem(n).StemRect;
        if (stem.left >= r.left && stem.right <= r.right &&
            (overhang <= 0 || stem.top <= r.top - overhang || stem.bottom >= r.bottom + overhang))
            return true;
    }
    return false;
}

bool PageContext::AccidentalOfNextNote(CLocStave* pStave, const IntRect& r, int s) const
{
    const CLocStem* pNext = nullptr;
    for (int n = 0; pStave != nullptr && n < pStave->StemCount(); ++n) {
        const CLocStem& stem = pStave->GetStem(n);
        if (stem.StemRect.left > r.right && (pNext == nullptr || stem.StemRect.left < pNext->StemRect.left))
            pNext = &stem;
    }
    for (int k = 0; pNext != nullptr && k < std::min(pNext->NoteCount, kMaxStemNotes); ++k) {
        const IntRect& head = pNext->Notes[k].HeadRect;
        const int middle = (head.top + head.bottom) / 2;
        if (head.left - r.right <= 3 * s / 5 && middle >= r.top && middle < r.bottom)
            return true;
    }
    return false;
}

bool PageContext::IsTimeSignature(int i, const IntRect& r, glyphon::SymbolCode code) const
{
    // The two numbers stand over both halves of the staff, within its
    // lines; the common and cut time signs are about two spaces tall.
    const int s = staffTable->entries[i].lineSpacing;
    if (code == glyphon::code::CommonTime || code == glyphon::code::CutTime)
        return r.Height() >= 3 * s / 2 && WithinStaff(i, r);
    if (glyphon::TimeSignatureFraction(code).first <= 0 || r.Height() < 2 * s || !WithinStaff(i, r))
        return false;
    // The numbers fill the lines and no more: ink reaching over half a
    // space past the outer lines is a note's that the network took for a
    // fraction (a line's first note, its head under the bottom line and
    // its stem up to a beam over the top one).
    StaveBreakpoint lines;
    lines.x = (r.left + r.right) / 2;
    StaffEntryLinesAtX(lines, staffTable->entries[i]);
    const int n = std::min<int>(lines.lineCount, kMaxStaveLines);
    return n < 2 || (2 * (lines.lineY[0] - r.top) <= s && 2 * (r.bottom - 1 - lines.lineY[n - 1]) <= s);
}

std::pair<int, int> PageContext::ReadTimeNumerals(int i, const IntRect& r, bool bDenominatorOnly) const
{
    const StaffEntry& entry = staffTable->entries[i];
    if (r.Height() < 2 * entry.lineSpacing || !WithinStaff(i, r))
        return {-1, -1};
    StaveBreakpoint lines;
    lines.x = (r.left + r.right) / 2;
    StaffEntryLinesAtX(lines, entry);
    if (lines.lineCount != 5)
        return {-1, -1};
    glyphon::Glyphon* pEngine = engine;
    const CTimeNumeralReader reader(
        [this](int x, int y) { return IsInk(x, y); }, std::vector<int>(lines.lineY, lines.lineY + 5),
        entry.lineSpacing, [pEngine](const IntRect& digit, const IntRect& window) {
            const glyphon::SymbolData numeral =
                pEngine->ClassifyTimeSignNumber({window.left, window.top, window.Width(), window.Height()});
            const int value = glyphon::TimeSignNumeralValue(numeral.code);
            if (value >= 2 && value <= 9)
                return value;
            if (numeral.code != glyphon::code::Reject)
                return -1;
            // The numeral network has no 0 and no 1: the character network
            // reads them, as the best digit among its candidates (its 1 is
            // the l of the text faces).
            glyphon::ComplexSymbolData character({digit.left, digit.top, digit.Width(), digit.Height()}, 5);
            pEngine->ClassifyCharacter(character);
            return glyphon::ZeroOrOneAmongCandidates(character.candidates, 0.5f);
        });
    return bDenominatorOnly ? std::pair{-1, reader.Denominator(r)} : reader.Read(r);
}

bool PageContext::WithinStaff(int i, const IntRect& r) const
{
    const StaffEntry& entry = staffTable->entries[i];
    StaveBreakpoint lines;
    lines.x = (r.left + r.right) / 2;
    StaffEntryLinesAtX(lines, entry);
    if (lines.lineCount < 2)
        return true;
    const int margin = 3 * entry.lineSpacing / 4;
    return r.top >= lines.lineY[0] - margin && r.bottom <= lines.lineY[lines.lineCount - 1] + margin + 1;
}

IntRect PageContext::PercussionClefAt(int i, int limit) const
{
    const StaffEntry& entry = staffTable->entries[i];
    const int s = entry.lineSpacing;
    StaveBreakpoint lines;
    lines.x = entry.left;
    StaffEntryLinesAtX(lines, entry);
    if (lines.lineCount != 5)
        return IntRect{};
    const ShortRect window{int16_t(entry.left), int16_t(lines.lineY[0]),
                           int16_t(std::min({limit, int(entry.left) + 4 * s, info.width - 1})), int16_t(lines.lineY[4])};
    if (window.right - window.left < s)
        return IntRect{};
    std::vector<int16_t> profile(std::size_t(window.right - window.left) + 1);
    int16_t low, high, mean;
    runImage.ColumnProfile(ShortRect{window.left, int16_t(window.top + s), window.right, int16_t(window.bottom - s)},
                           low, high, mean, profile.data());
    ShortRect bars;
    if (FindPercussionClef(runImage, window, profile.data(), bars) < 1.0)
        return IntRect{};
    // The pair's box runs from the first bar's last column to the second's
    // first: the clef takes in both bars whole.
    auto bar = [&](int x) { return x >= window.left && x < window.right && profile[std::size_t(x - window.left)] > s; };
    int left = bars.left, right = bars.right;
    while (bar(left - 1))
        --left;
    while (bar(right + 1))
        ++right;
    return IntRect{left, bars.top, right + 1, bars.bottom};
}

void PageContext::LocateChanges(CPageLocator& locator)
{
    if (engine == nullptr || staffTable == nullptr || onStaffBarlines == nullptr)
        return;
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        const int s = entry.lineSpacing;
        if (entry.breakpoints[0].lineCount != 5 || s < 4)
            continue;
        CLocStave* pStave = i < locator.StaveCount() ? locator.GetStave(i) : nullptr;
        const int start = StartEnd(locator, i);
        // The barlines of the staff, left to right; the strokes of a double
        // barline are one.
        std::vector<std::pair<int, int>> barlines;
        const StaveBarlineList& list = onStaffBarlines->lists[i];
        for (int k = 1; k < std::min<int>(list.Count(), kBarlineCells); ++k)
            if ((list.cells[k].kind & kBarBracketLine) == 0)
                barlines.emplace_back(list.cells[k].left, list.cells[k].right);
        std::sort(barlines.begin(), barlines.end());
        // A lone sharp or flat after a barline is a key of one only where
        // the staff's clef puts a key's first sign (a note's accidental
        // stands level with its head, wherever that is).
        int clefType = 0;
        for (int n = 0; n < locator.Clefs().GetCount(); ++n)
            if (locator.Clefs().GetAt(n).staff == i && (locator.Clefs().CodeAt(n) & kClefPlaced) == 0)
                clefType = locator.Clefs().CodeAt(n);
        auto AtFirstKeyPlace = [&](const LocatedSymbol& key) {
            if (!CClefChunk::IsKnownType(clefType) || clefType == CClefChunk::TYPE_PERCUSSION ||
                clefType == CClefChunk::TYPE_TABLATURE)
                return false;
            const bool flat = key.first == kKeyFlats;
            StaveBreakpoint lines;
            lines.x = (key.rect.left + key.rect.right) / 2;
            StaffEntryLinesAtX(lines, entry);
            const int bottom = lines.lineY[std::clamp<int>(lines.lineCount - 1, 0, kMaxStaveLines - 1)];
            // A flat's place is its bowl's, low on its stroke.
            const int y = flat ? key.rect.top + 2 * key.rect.Height() / 3 : (key.rect.top + key.rect.bottom) / 2;
            const int want = ClefKeySignaturePositions(clefType, flat)[0] - 32768;
            return std::abs(2.0 * (bottom - y) / s - want) < 0.6;
        };
        // A key or time signature after a barline belongs to the next bar;
        // after the line's last barline, with no note to follow, it is the
        // courtesy signature of the next line, read there.
        for (std::size_t b = 0; b < barlines.size(); ++b) {
            const int right = barlines[b].second;
            if (right <= start || (b + 1 < barlines.size() && barlines[b + 1].first - right <= s))
                continue;
            const int limit = b + 1 < barlines.size() ? barlines[b + 1].first - 1 : int(entry.right);
            if (b + 1 == barlines.size() && FirstStemAfter(pStave, right, limit) >= limit) {
                // Its time signature is still read, apart: its numbers are
                // no whole notes or rests.
                const std::size_t keys = keySignatures.size(), times = timeSignatures.size();
                ReadSignatures(i, right + 1, limit, pStave, true, clefType);
                keySignatures.resize(keys);
                courtesyTimes.insert(courtesyTimes.end(), timeSignatures.begin() + std::ptrdiff_t(times),
                                     timeSignatures.end());
                timeSignatures.resize(times);
                continue;
            }
            const std::size_t keys = keySignatures.size(), times = timeSignatures.size();
            const int taken = ReadSignatures(i, right + 1, limit, pStave, true, clefType);
            if (keySignatures.size() > keys && keySignatures.back().count == 1 &&
                keySignatures.back().naturalBoxes.empty() && !AtFirstKeyPlace(keySignatures.back())) {
                keySignatures.pop_back();
                // A sign that is no key takes no notes from the bar: the
                // notes it was read among stay.
                if (timeSignatures.size() == times)
                    continue;
            }
            if (taken > right + 1)
                RemoveStemsWithin(locator, i, right + 1, taken + 1);
        }
        // A clef inside the line: two spaces tall at least, standing between
        // the note groups (before a barline it is the clef of the next bar,
        // as engravers print it).
        std::vector<std::pair<int, int>> taken, signsAndBars;
        auto take = [](std::vector<std::pair<int, int>>& columns, const IntRect& r) {
            if (!r.IsEmpty())
                columns.emplace_back(r.left, r.right);
        };
        for (const IntRect& r : NoteGroupParts(pStave))
            take(taken, r);
        for (const std::vector<LocatedSymbol>* symbols : {&keySignatures, &timeSignatures})
            for (const LocatedSymbol& symbol : *symbols)
                if (symbol.staff == i) {
                    take(taken, symbol.rect);
                    take(signsAndBars, symbol.rect);
                }
        for (const std::pair<int, int>& barline : barlines) {
            taken.emplace_back(barline.first, barline.second + 1);
            signsAndBars.emplace_back(barline.first, barline.second + 1);
        }
        // The staff's first four spaces hold its own clef, found or not.
        std::vector<IntRect> pieces =
            InkRuns(i, std::max(start, int(entry.left) + 4 * s) + 1, entry.right, std::max(1, s / 6));
        // A C clef's thick upright stands a little apart from its thin one
        // and the bowls (one engraver leaves a quarter space between them):
        // a piece narrower than half a space and as tall as the next one,
        // that close before it, is read with it.
        for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
            const IntRect& a = pieces[k];
            const IntRect& b = pieces[k + 1];
            if (a.Width() < s / 2 && b.left - a.right <= (s + 2) / 4 && std::abs(a.top - b.top) <= s / 4 &&
                std::abs(a.bottom - b.bottom) <= s / 4) {
                pieces[k] = IntRect{a.left, std::min(a.top, b.top), b.right, std::max(a.bottom, b.bottom)};
                pieces.erase(pieces.begin() + std::ptrdiff_t(k + 1));
            }
        }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            // The tallest stretch keeps the piece's columns and some of its
            // rows, so a piece too small or too wide as it stands is no clef
            // and its rows need not be read.
            const IntRect& piece = pieces[k];
            if (piece.Height() < 2 * s || piece.Width() < s / 2 || piece.Width() > 3 * s)
                continue;
            // Specks over and under a note would raise it to a clef's height.
            IntRect r = TallestInkStretch(i, piece);
            if (r.Height() < 2 * s)
                continue;
            // A C clef's thin upright passes for a stem, its bowls for the
            // heads of a chord on it: ink that only note groups take, with
            // two uprights through it side by side, is read all the same.
            const bool overGroup = OverlapsTakenColumns(taken, r);
            if (overGroup && (OverlapsTakenColumns(signsAndBars, r) || CountUprightStrokes(runImage, r) < 2))
                continue;
            const glyphon::SymbolData scored = ClassifyScored(r);
            glyphon::SymbolCode code = scored.code;
            float confidence = scored.confidence;
            // A bass clef's dots stand apart from its body, on a scan turned
            // level further than the runs' gap, and the body alone names no
            // clef: the body with the piece just after it, within the
            // clef's rows and width, is named as a whole.
            if (!overGroup && !IsClefCode(code) && k + 1 < pieces.size()) {
                const IntRect& next = pieces[k + 1];
                if (next.left - r.right <= s / 2 && next.right <= r.left + 3 * s && next.top >= r.top &&
                    next.bottom <= r.bottom && !OverlapsTakenColumns(taken, next)) {
                    const IntRect whole{r.left, r.top, next.right, r.bottom};
                    if (const glyphon::SymbolData named = ClassifyScored(whole); named.code == 100) {
                        r = whole;
                        code = named.code;
                        confidence = named.confidence;
                        ++k;
                    }
                }
            }
            if (overGroup && code != 101)
                continue;
            // A wrong clef puts every bar after it in the wrong clef, so a
            // change is taken only when the network is sure: on training
            // pages of three engravers every true change stood at the
            // confidence's cap (0.95) and the shapes it took for one (a
            // rest, a notehead of another shape, a key's flat) below 0.86.
            if (confidence < kClefChangeFloor)
                continue;
            // A clef change is printed smaller, about two thirds of a
            // clef's size: a treble clef over four spaces tall, a bass clef
            // two and a half, a C clef more than two and a half.
            const int least = code == 99 ? 4 * s : code == 100 ? 5 * s / 2 : 13 * s / 5;
            // After the line's last note it is the next line's courtesy clef.
            if (!IsClefCode(code) || r.Height() < least || FirstStemAfter(pStave, r.right, entry.right) >= entry.right)
                continue;
            // A C clef stands on its upright strokes, as tall as the clef:
            // whole notes of a chord over each other, which the network
            // takes for its two bowls, have none.
            if (code == 101 && CountUprightStrokes(runImage, r) == 0)
                continue;
            const int type = ClefTypeOfCode(code, entry, r);
            if (type == 0)
                continue;
            if (overGroup)
                RemoveStemsWithin(locator, i, r.left, r.right);
            locator.Clefs().AddValueItem(i, r, type | kClefPlaced);
        }
    }
    LocateNoteAccidentals(locator);
}

namespace {

// The staff whose lines lie nearest the box's middle row.
const StaffEntry* NearestEntryOf(const StaffTable& table, const glyphon::SymbolBox& box)
{
    const StaffEntry* pBest = nullptr;
    int best = 0;
    const int x = box.x + box.width / 2, y = box.y + box.height / 2;
    for (int i = 0; i < std::min(table.staffCount, kMaxStaves); ++i) {
        const StaffSpan span = EntrySpanAt(table.entries[i], x);
        const int d = y < span.top ? span.top - y : y > span.bottom ? y - span.bottom : 0;
        if (pBest == nullptr || d < best)
            pBest = &table.entries[i], best = d;
    }
    return pBest;
}

} // namespace

std::vector<glyphon::SymbolBox> PageContext::SignProbes(int i, const std::vector<IntRect>& heads,
                                                        const std::vector<IntRect>& blocks) const
{
    std::vector<glyphon::SymbolBox> probes;
    const int s = staffTable->entries[i].lineSpacing;
    // A note's accidental never stands across a barline from it: the
    // search stops at the staff's barlines too, or the bar's first note
    // would grow the barline before it and lose its sign.
    std::vector<std::pair<int, int>> barlines;
    if (onStaffBarlines != nullptr) {
        const StaveBarlineList& list = onStaffBarlines->lists[i];
        for (int k = 1; k < std::min<int>(list.Count(), kBarlineCells); ++k)
            if ((list.cells[k].kind & kBarBracketLine) == 0)
                barlines.emplace_back(list.cells[k].left, list.cells[k].right);
    }
    for (const IntRect& head : heads) {
        const int middle = (head.top + head.bottom) / 2;
        const int top = middle - s / 4, bottom = middle + s / 4 + 1;
        auto blocked = [&](int x) {
            return std::any_of(blocks.begin(), blocks.end(),
                               [&](const IntRect& b) {
                                   return x >= b.left && x < b.right && b.top < bottom && b.bottom > top;
                               }) ||
                   std::any_of(barlines.begin(), barlines.end(),
                               [&](const std::pair<int, int>& bar) { return x >= bar.first && x <= bar.second; });
        };
        const int least = std::max(0, head.left - 5 * s / 2);
        int x = head.left - 1;
        while (x >= least && blocked(x))
            --x;
        int right = x;
        while (x >= least && !blocked(x))
            --x;
        if (right - x >= 2)
            probes.push_back({x + 1, top, right - x, bottom - top});
    }
    return probes;
}

void PageContext::ReadNoteSigns(CPageLocator& locator, const std::vector<glyphon::SymbolBox>& probes,
                                const std::vector<IntRect>& heads, const NoteSignTaker& take) const
{
    if (probes.empty())
        return;
    const int count = std::min({staffTable->staffCount, kMaxStaves, locator.StaveCount()});
    // The signs at the staves' starts and the changes are no note's.
    std::vector<std::pair<int, IntRect>> signs;
    for (const std::vector<LocatedSymbol>* list : {&keySignatures, &timeSignatures})
        for (const LocatedSymbol& signature : *list)
            signs.emplace_back(signature.staff, signature.rect);
    for (int n = 0; n < locator.Clefs().GetCount(); ++n)
        signs.emplace_back(locator.Clefs().GetAt(n).staff, locator.Clefs().GetAt(n).rect);
    const EngineImage image{engineImage.data(), info.width, info.height};
    glyphon::Glyphon* pEngine = engine;
    // The network tells a sharp from a natural poorly where a scan thins
    // the bars: the two strokes' shapes decide between the two.
    const KeyProfileSearch twoStrokes(runImage, pageUnit);
    const StaffTable& table = *staffTable;
    SymbolCandidates candidates(
        image, table,
        [pEngine, &twoStrokes, &table](const glyphon::SymbolBox& box) {
            SymbolCandidates::Classified result{box, 0, 0};
            if (const auto data = pEngine->ClassifyMusicalSymbol(box)) {
                result.code = data->code;
                result.confidence = data->confidence;
            }
            // A scan's sharp or natural whose strokes the network does not
            // know at all: a blob a sign's size is asked its two strokes'
            // shapes too.
            if (result.confidence >= 0.5f && result.code >= glyphon::code::Sharp &&
                result.code <= glyphon::code::DoubleSharp)
                return result;
            const StaffEntry* pEntry = NearestEntryOf(table, box);
            const int a = pEntry != nullptr ? pEntry->lineSpacing : 0;
            if (a < 4 || 2 * box.height < 5 * a || box.height > 4 * a || 2 * box.width < a ||
                2 * box.width > 3 * a)
                return result;
            const IntRect r{box.x, box.y, box.x + box.width, box.y + box.height};
            const int kind = twoStrokes.ScoreTwoStrokeSign(r, *pEntry, 0);
            if (kind == kTwoStrokeSharp || kind == kTwoStrokeNatural)
                result = {box, kind == kTwoStrokeSharp ? glyphon::code::Sharp : glyphon::code::Natural, 0.5f};
            return result;
        },
        false);
    // A line the text engine read through note heads is the notes and
    // their signs (a run of sharps beside notes on ledger lines reads as
    // a line of characters), no words: it hides no sign from its note. Nor
    // does a line no larger than one sign: the sign alone, read as a
    // letter (a sharp before a head on a ledger line over the staff).
    std::vector<IntRect> words;
    for (const IntRect& line : textLines) {
        const glyphon::SymbolBox box{line.left, line.top, line.Width(), line.Height()};
        const StaffEntry* pEntry = NearestEntryOf(table, box);
        if (pEntry != nullptr && pEntry->lineSpacing >= 4 && SymbolCandidates::OfASignsSize(box, pEntry->lineSpacing))
            continue;
        if (std::none_of(heads.begin(), heads.end(), [&](const IntRect& head) {
                return head.left < line.right && head.right > line.left && head.top < line.bottom &&
                       head.bottom > line.top;
            }))
            words.push_back(line);
    }
    candidates.SetTextLines(std::move(words));
    candidates.SelectCandidateBoxes(probes);
    candidates.DispatchSymbols([&](int staff, int x, int y, int accidental, const glyphon::SymbolBox& box) {
        const IntRect r{box.x, box.y, box.x + box.width, box.y + box.height};
        if (staff < 0 || staff >= count ||
            std::any_of(signs.begin(), signs.end(), [&](const std::pair<int, IntRect>& sign) {
                return sign.first == staff && r.left < sign.second.right && r.right > sign.second.left &&
                       r.top < sign.second.bottom && r.bottom > sign.second.top;
            }))
            return false;
        if (accidental == kTwoStrokeSharp || accidental == kTwoStrokeNatural)
            accidental = twoStrokes.ScoreTwoStrokeSign(r, staffTable->entries[staff], accidental);
        return take(staff, x, y, accidental, r);
    });
}

void PageContext::LocateNoteAccidentals(CPageLocator& locator)
{
    if (engine == nullptr || staffTable == nullptr || engineImage.empty())
        return;
    const int count = std::min({staffTable->staffCount, kMaxStaves, locator.StaveCount()});
    // Where each head's accidental would stand: the columns just left of
    // the head, level with its middle, up to the first column another head
    // or a stem of the staff takes (a chord's accidentals stand left of all
    // its heads, so the search goes on past them, two and a half spaces at
    // most).
    std::vector<glyphon::SymbolBox> probes;
    std::vector<IntRect> allHeads;
    for (int i = 0; i < count; ++i) {
        CLocStave* pStave = locator.GetStave(i);
        const int s = staffTable->entries[i].lineSpacing;
        if (pStave == nullptr || s < 4)
            continue;
        std::vector<IntRect> heads, blocks;
        for (int n = 0; n < pStave->StemCount(); ++n) {
            const CLocStem& stem = pStave->GetStem(n);
            blocks.push_back(stem.StemRect);
            for (int k = 0; k < std::min(stem.NoteCount, kMaxStemNotes); ++k) {
                blocks.push_back(stem.Notes[k].HeadRect);
                if (stem.Notes[k].StaffOffset == 0)
                    heads.push_back(stem.Notes[k].HeadRect);
            }
        }
        allHeads.insert(allHeads.end(), heads.begin(), heads.end());
        const std::vector<glyphon::SymbolBox> staffProbes = SignProbes(i, heads, blocks);
        probes.insert(probes.end(), staffProbes.begin(), staffProbes.end());
    }
    ReadNoteSigns(locator, probes, allHeads, [&](int staff, int x, int y, int accidental, const IntRect& r) {
        CLocStave* pStave = locator.GetStave(staff);
        const int s = staffTable->entries[staff].lineSpacing;
        // The head right of the point and level with it, nearest first; a
        // head that has its accidental takes no second one.
        CLocStem* pBestStem = nullptr;
        int bestNote = -1, best = 0;
        for (int n = 0; pStave != nullptr && n < pStave->StemCount(); ++n) {
            CLocStem& stem = pStave->GetStem(n);
            for (int k = 0; k < std::min(stem.NoteCount, kMaxStemNotes); ++k) {
                const CLocNote& note = stem.Notes[k];
                const IntRect& head = note.HeadRect;
                const int dx = head.left - x, dy = std::abs((head.top + head.bottom) / 2 - y);
                if (note.AccidentalKind != -1 || note.StaffOffset != 0 || dx < -s / 4 || dx > 3 * s ||
                    y < head.top - s / 4 || y >= head.bottom + s / 4)
                    continue;
                const int score = std::max(dx, 0) + 2 * dy;
                if (pBestStem == nullptr || score < best)
                    pBestStem = &stem, bestNote = k, best = score;
            }
        }
        if (pBestStem == nullptr)
            return false;
        CLocNote& note = pBestStem->Notes[bestNote];
        note.AccidentalKind = accidental;
        note.AccidentalRect = r;
        pBestStem->UpdateNoteRects();
        return true;
    });
}

void PageContext::LocateWholeNoteAccidentals(CPageLocator& locator)
{
    wholeNoteSigns.clear();
    if (engine == nullptr || staffTable == nullptr || engineImage.empty())
        return;
    // The sign before a whole note is searched as a stem's note's is, after
    // the whole notes are found: the stems' heads and stems block the
    // search, and so do the whole notes' own heads (a chord's signs stand
    // left of all of them).
    std::vector<glyphon::SymbolBox> probes;
    std::vector<IntRect> allHeads;
    for (int i = 0; i < std::min({staffTable->staffCount, kMaxStaves, locator.StaveCount()}); ++i) {
        CLocStave* pStave = locator.GetStave(i);
        if (pStave == nullptr || staffTable->entries[i].lineSpacing < 4)
            continue;
        std::vector<IntRect> heads, blocks;
        for (int n = 0; n < pStave->StemCount(); ++n) {
            const CLocStem& stem = pStave->GetStem(n);
            blocks.insert(blocks.end(), {stem.StemRect, stem.NotesAccRect});
            for (int k = 0; k < std::min(stem.NoteCount, kMaxStemNotes); ++k)
                blocks.push_back(stem.Notes[k].HeadRect);
        }
        for (const std::vector<WholeNoteHit>& chord : wholeNoteChords)
            for (const WholeNoteHit& h : chord)
                if (h.staff == i) {
                    heads.push_back(h.box);
                    blocks.push_back(h.box);
                }
        allHeads.insert(allHeads.end(), heads.begin(), heads.end());
        const std::vector<glyphon::SymbolBox> staffProbes = SignProbes(i, heads, blocks);
        probes.insert(probes.end(), staffProbes.begin(), staffProbes.end());
    }
    ReadNoteSigns(locator, probes, allHeads, [&](int staff, int x, int y, int accidental, const IntRect&) {
        const int s = staffTable->entries[staff].lineSpacing;
        // The head right of the point and level with it, nearest first.
        const WholeNoteHit* pBest = nullptr;
        int best = 0;
        for (const std::vector<WholeNoteHit>& chord : wholeNoteChords)
            for (const WholeNoteHit& h : chord) {
                const IntRect& head = h.box;
                const int dx = head.left - x, dy = std::abs((head.top + head.bottom) / 2 - y);
                if (h.staff != staff || dx < -s / 4 || dx > 3 * s || y < head.top - s / 4 ||
                    y >= head.bottom + s / 4 ||
                    std::any_of(wholeNoteSigns.begin(), wholeNoteSigns.end(),
                                [&](const std::pair<IntRect, int>& sign) { return sign.first == head; }))
                    continue;
                const int score = std::max(dx, 0) + 2 * dy;
                if (pBest == nullptr || score < best)
                    pBest = &h, best = score;
            }
        if (pBest == nullptr)
            return false;
        wholeNoteSigns.emplace_back(pBest->box, accidental);
        return true;
    });
}

int PageContext::StartEnd(CPageLocator& locator, int i) const
{
    int start = staffTable->entries[i].left;
    for (int n = 0; n < locator.Clefs().GetCount(); ++n)
        if (locator.Clefs().GetAt(n).staff == i && (locator.Clefs().CodeAt(n) & kClefPlaced) == 0)
            start = std::max(start, locator.Clefs().GetAt(n).rect.right);
    for (const std::vector<LocatedSymbol>* list : {&keySignatures, &timeSignatures})
        for (const LocatedSymbol& signature : *list)
            if (signature.staff == i && !signature.change)
                start = std::max(start, signature.rect.right);
    return start;
}

std::vector<std::pair<int, int>> PageContext::TakenColumns(CPageLocator& locator, int i, bool bNoteGroups) const
{
    // The columns that hold something else: the note groups with their
    // heads, accidentals and flags, the barlines, the clefs and the key and
    // time signatures.
    const int s = staffTable->entries[i].lineSpacing;
    std::vector<std::pair<int, int>> taken;
    auto take = [&](const IntRect& r) {
        if (!r.IsEmpty())
            taken.emplace_back(r.left - s / 4, r.right + s / 4);
    };
    for (int n = 0; n < locator.Clefs().GetCount(); ++n)
        if (locator.Clefs().GetAt(n).staff == i)
            take(locator.Clefs().GetAt(n).rect);
    for (const std::vector<LocatedSymbol>* list : {&keySignatures, &timeSignatures, &courtesyTimes})
        for (const LocatedSymbol& signature : *list)
            if (signature.staff == i)
                take(signature.rect);
    for (const IntRect& r :
         NoteGroupParts(bNoteGroups && i < locator.StaveCount() ? locator.GetStave(i) : nullptr))
        take(r);
    // The barlines over the staff: its line pieces and its system's barlines.
    const CLocMgrBarline& barlines = locator.Barlines();
    for (int n = 0; n < barlines.GetCount(); ++n) {
        const IntRect& r = barlines.GetAt(n).rect;
        const StaffSpan span = EntrySpanAt(staffTable->entries[i], (r.left + r.right) / 2);
        if (r.top <= span.bottom && r.bottom > span.top)
            take(r);
    }
    return taken;
}

std::vector<PageContext::LocatedSymbol> PageContext::UnexplainedBoxes(CPageLocator& locator) const
{
    std::vector<LocatedSymbol> boxes;
    if (staffTable == nullptr || onStaffBarlines == nullptr)
        return boxes;
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        if (entry.breakpoints[0].lineCount != 5)
            continue;
        const std::vector<std::pair<int, int>> taken = TakenColumns(locator, i);
        for (const IntRect& r : InkRuns(i, StartEnd(locator, i) + 1, entry.right, 0))
            if (!OverlapsTakenColumns(taken, r))
                boxes.push_back({i, r, 0, 0});
    }
    return boxes;
}

void PageContext::LocateMeasureRepeats(CPageLocator& locator)
{
    CLocMgrMeasureRepeat& repeats = locator.MeasureRepeats();
    repeats.Clear();
    if (engine == nullptr || staffTable == nullptr)
        return;
    std::vector<int16_t> profile(std::size_t(std::max(1, int(info.height))));
    MeasureRepeatDetector detector;
    detector.Bind(&runImage, staffTable, profile.data(), int(profile.size()));
    for (const LocatedSymbol& box : UnexplainedBoxes(locator)) {
        IntRect r = box.rect;
        if (!detector.Detect(box.staff, r))
            continue;
        // The network sees the staff's height as a square around the sign:
        // the fitted sign alone, stretched to its input, is none of its
        // classes.
        const int middle = (r.left + r.right) / 2;
        const StaffSpan span = EntrySpanAt(staffTable->entries[box.staff], middle);
        const int side = span.bottom - span.top + 1;
        const glyphon::SymbolBox square{middle - side / 2, (r.top + r.bottom) / 2 - side / 2, side, side};
        if (side <= 1 || square.x < 0 || square.y < 0 || square.x + side > int(info.width) ||
            square.y + side > int(info.height))
            continue;
        if (engine->ClassifySimileMark(square).code == glyphon::code::SimileMark)
            repeats.AddRepeat(box.staff, r, detector.LowConfidence());
    }
}

void PageContext::LocateDynamics(CPageLocator& locator)
{
    DynamicMarks& marks = locator.Dynamics();
    marks.Clear();
    if (engine == nullptr || staffTable == nullptr)
        return;
    glyphon::Glyphon* pEngine = engine;
    DynamicsRecognizer recognizer(runImage, *staffTable, marks, pedalMarks, [pEngine](const IntRect& square) {
        return int(pEngine->ClassifyPedal(glyphon::SymbolBox{square.left, square.top, square.Width(), square.Height()})
                       .code);
    });
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        const int s = entry.lineSpacing;
        if (s < 4 || entry.breakpoints[0].lineCount != 5)
            continue;
        const StaffSpan start = EntrySpanAt(entry, entry.left), end = EntrySpanAt(entry, entry.right);
        const int top = std::min(start.top, end.top), bottom = std::max(start.bottom, end.bottom);
        // Halfway to the neighbouring staves, at most five spaces out.
        int bandTop = std::max(0, top - 5 * s), bandBottom = std::min(int(info.height), bottom + 6 * s);
        if (i > 0)
            bandTop = std::max(bandTop, (EntrySpanAt(staffTable->entries[i - 1], entry.left).bottom + top) / 2);
        if (i + 1 < count)
            bandBottom =
                std::min(bandBottom, (EntrySpanAt(staffTable->entries[i + 1], entry.left).top + bottom) / 2);
        for (const IntRect& band : {IntRect{entry.left, bandTop, entry.right, top - s / 2},
                                    IntRect{entry.left, bottom + s / 2, entry.right, bandBottom}})
            for (const IntRect& blob : InkBlobGroups(runImage, band, s / 2))
                recognizer.Recognize(blob, i);
    }
}

void PageContext::LocateTablatureRests(CPageLocator& locator, RestRecognizer& recognizer, int i)
{
    const StaffEntry& entry = staffTable->entries[i];
    const int lines = entry.breakpoints[0].lineCount;
    const CLocMgrClef& clefs = locator.Clefs();
    bool tablature = false;
    for (int k = 0; k < clefs.GetCount(); ++k)
        tablature = tablature || (clefs.GetAt(k).staff == i && clefs.CodeAt(k) == CClefChunk::TYPE_TABLATURE);
    if ((lines != 4 && lines != 6) || !tablature)
        return;
    // Its rests are drawn at the size of the notation staff over it: the
    // nearest five-line staff above tells their hooks.
    int notation = i - 1;
    while (notation >= 0 && staffTable->entries[notation].breakpoints[0].lineCount != 5)
        --notation;
    if (notation < 0)
        return;
    const int s = entry.lineSpacing;
    const int small = staffTable->entries[notation].lineSpacing;
    IntRect run;
    auto meets = [&](const LocatedSymbol& sign) {
        return (sign.staff == i || sign.staff == notation) && sign.rect.left < run.right && run.left < sign.rect.right;
    };
    for (const IntRect& found : InkRuns(i, int(entry.left) + 4 * s, entry.right, 0, 0, true)) {
        run = TallestInkStretch(i, found);
        // A fret stands within a space of its line; a flagged rest is
        // taller, and narrower than a fret of two digits.
        if (run.Height() <= s || run.Height() > 6 * small || run.Width() > 2 * small)
            continue;
        // Frets of a chord on lines next to each other stand apart by white
        // rows between the lines; a rest's stem joins its hooks.
        const LineRowsAt onLine(entry, (run.left + run.right) / 2);
        int white = 0, longest = 0;
        for (int y = run.top; y < run.bottom; ++y) {
            if (onLine(y))
                continue;
            white = RowHasInk(y, run.left, run.right) ? 0 : white + 1;
            longest = std::max(longest, white);
        }
        if (longest >= 2)
            continue;
        // Nor a time signature's figures, on this staff or the one over it
        // (a courtesy time at the line's end is read there only).
        const bool time = std::any_of(timeSignatures.begin(), timeSignatures.end(), meets) ||
                          std::any_of(courtesyTimes.begin(), courtesyTimes.end(), meets);
        if (time)
            continue;
        if (!recognizer.SelectStave(notation))
            return;
        const int hooks = recognizer.CountRestHooks(run);
        recognizer.SelectStave(i);
        if (hooks >= 1 && hooks <= 4)
            rests.push_back({i, run, 4 + hooks, 0});
    }
}

void PageContext::LocateRests(CPageLocator& locator)
{
    rests.clear();
    if (engine == nullptr || staffTable == nullptr || onStaffBarlines == nullptr)
        return;
    RestRecognizer recognizer(&runImage, staffTable, engine);
    const int count = std::min(staffTable->staffCount, kMaxStaves);
    for (int i = 0; i < count; ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        const int s = entry.lineSpacing;
        // On a tablature staff the numbers would pass for rests.
        if (entry.breakpoints[0].lineCount != 5) {
            LocateTablatureRests(locator, recognizer, i);
            continue;
        }
        const std::vector<std::pair<int, int>> taken = TakenColumns(locator, i);
        const int start = StartEnd(locator, i);
        // A rest just left of a chord can stand in the columns of an
        // accidental over or under the chord's ledger lines: those columns
        // hold the rest where the accidental's rows are apart from it, and
        // no other part of a note group reaches them.
        const std::vector<std::pair<int, int>> takenBesideNotes = TakenColumns(locator, i, false);
        CLocStave* pStave = i < locator.StaveCount() ? locator.GetStave(i) : nullptr;
        auto isRestBesideAccidental = [&](const IntRect& r) {
            if (pStave == nullptr || OverlapsTakenColumns(takenBesideNotes, r))
                return false;
            auto columnsMeet = [&](const IntRect& part) {
                return !part.IsEmpty() && r.left < part.right + s / 4 && r.right > part.left - s / 4;
            };
            for (int k = 0; k < pStave->StemCount(); ++k) {
                const CLocStem& stem = pStave->GetStem(k);
                if (columnsMeet(stem.StemRect) || columnsMeet(stem.NotesRect) || columnsMeet(stem.FlagsRect))
                    return false;
                for (int j = 0; j < stem.NoteCount; ++j) {
                    const IntRect& sign = stem.Note(j).AccidentalRect;
                    if (columnsMeet(sign) && r.top < sign.bottom && r.bottom > sign.top)
                        return false;
                }
            }
            return true;
        };
        const std::vector<IntRect> runs = InkRuns(i, start + 1, entry.right, 0, 0, true);
        for (std::size_t n = 0; n < runs.size(); ++n) {
            if (OverlapsTakenColumns(taken, runs[n]) && !isRestBesideAccidental(runs[n]))
                continue;
            int symbol = 0, duration = kNoRestCode;
            const IntRect rest = recognizer.ClassifyWithNet(runs[n], i, &symbol, &duration);
            if (rest.IsEmpty() || duration < 2 || duration > 8)
                continue;
            // The network sees only a window as tall as the staff: a scrap
            // of a slur or tie that dips between the lines (a scan thickens
            // it) reads as an eighth rest there, though it has not a third
            // of the sign's height. A rest has its sign's size and ink.
            if (!HasRestSize(rest, duration, s) || !recognizer.HasRestInk(rest, duration))
                continue;
            // Its dots: small round blots just after it, a space apart at
            // most, level with the rest (a whole or half rest's dot stands
            // in the space beside its block), at least a fifth of a space
            // across. The space is the staff's height over four: the whole
            // spacing rounds it down, and on a staff 18.7 apart a scan's
            // speck 3 across passed for a dot.
            const int fourSpaces = pStave != nullptr && pStave->Params().staffHeight > 0
                                       ? int(pStave->Params().staffHeight)
                                       : 4 * s;
            int dots = 0, right = rest.right;
            for (std::size_t d = n + 1; d < runs.size() && dots < 2; ++d) {
                const IntRect& dot = runs[d];
                if (dot.right <= right)
                    continue;
                const int middle = (dot.top + dot.bottom) / 2;
                if (dot.left - right > s || OverlapsTakenColumns(taken, dot) ||
                    20 * std::min(dot.Width(), dot.Height()) < fourSpaces || dot.Width() > 2 * s / 3 ||
                    dot.Height() > 2 * s / 3 ||
                    std::abs(dot.Width() - dot.Height()) > std::max(2, s / 4) || middle < rest.top - s / 2 ||
                    middle > rest.bottom + s / 2)
                    break;
                ++dots;
                right = dot.right;
                n = d;
            }
            rests.push_back({i, rest, duration, dots});
        }
    }
    LocateWholeNotes(locator);
    LocateMeasureRepeats(locator);
    LocateDynamics(locator);
    // After the notes' accidentals: the wavy line stands left of them.
    LocateArpeggios(runImage, *staffTable, locator);
    // The pedal lines with the pedal marks: a user who reads no pedals
    // reads neither.
    locator.LongPedals().Clear();
    if (pedalMarks)
        LocateLongPedals(runImage, *staffTable, locator.LongPedals());
    LocateTimeSignatures(locator);
}

void PageContext::LocateTimeSignatures(CPageLocator& locator)
{
    if (staffTable == nullptr)
        return;
    // A time signature belongs to the whole system: the staves' readings at
    // one place of a system are one item, and the scan of the staves adds
    // what the readings missed or read otherwise.
    CLocMgrTimeSign& times = locator.TimeSigns();
    times.Clear();
    std::vector<std::pair<int, const LocatedSymbol*>> places;
    for (const LocatedSymbol& time : timeSignatures) {
        const int system = time.staff < locator.StaveCount() ? locator.GetStave(time.staff)->SystemIndex() : -1;
        const int space = staffTable->entries[time.staff].lineSpacing;
        int place = int(places.size());
        for (const std::pair<int, const LocatedSymbol*>& p : places)
            if (p.second->staff < locator.StaveCount() &&
                locator.GetStave(p.second->staff)->SystemIndex() == system &&
                std::abs(p.second->rect.left - time.rect.left) < 4 * space)
                place = std::min(place, p.first);
        places.emplace_back(place, &time);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < places.size(); ++k) {
        const LocatedSymbol& time = *places[k].second;
        // A sign is numerator 0 over its beats.
        times.AddFromSystemStart(k == 0 || places[k - 1].first != places[k].first, time.staff, time.rect,
                                 uint8_t(time.sign ? 0 : time.first), uint8_t(time.count));
    }
    std::vector<IntRect> restAreas;
    for (const LocatedSymbol& rest : rests)
        restAreas.push_back(rest.rect);
    times.SetTakenAreas(std::move(restAreas));
    std::vector<IntRect> wholeHeads;
    for (const std::vector<WholeNoteHit>& chord : wholeNoteChords)
        for (const WholeNoteHit& hit : chord)
            wholeHeads.push_back(hit.box);
    times.SetStemlessHeads(std::move(wholeHeads));
    times.Locate();
    times.RemoveStemsInside(locator);
}

void PageContext::LocateWholeNotes(CPageLocator& locator)
{
    wholeNoteChords.clear();
    if (engine == nullptr || staffTable == nullptr)
        return;
    glyphon::Glyphon* pEngine = engine;
    CWholeNoteLocator whole(runImage, *staffTable, &locator.Barlines(),
                            [pEngine](const IntRect& r, const IntRect& probe, bool onLine) {
                                const glyphon::SymbolBox square{r.left, r.top, r.Width(), r.Height()};
                                const int code = onLine ? pEngine->ClassifyWholeNoteOnLine(square).code
                                                        : pEngine->ClassifyWholeNoteInSpace(square).code;
                                if (code != kWholeNoteCode)
                                    return code;
                                // The courtesy accidentals at a line's end are left to the next
                                // line and reach this pass; the network of whole notes by their
                                // own box tells a head from them.
                                return int(pEngine->ClassifyWholeNote(
                                                      glyphon::SymbolBox{probe.left, probe.top, probe.Width(),
                                                                         probe.Height()})
                                               .code);
                            });
    // Ink the symbol network names as another sign (the courtesy time or
    // key at a line's end, which the staff's start reading leaves to the
    // next line) is no whole note.
    for (const LocatedSymbol& box : UnexplainedBoxes(locator)) {
        const IntRect& r = box.rect;
        const glyphon::SymbolCode code =
            engine->ClassifyMusicalSymbol(glyphon::SymbolBox{r.left, r.top, r.Width(), r.Height()})->code;
        const bool other = (code >= glyphon::code::WholeRest && code <= glyphon::code::CutTime) ||
                           (code >= glyphon::code::TimeNumeral1 && code <= glyphon::code::TimeNumeral19) ||
                           glyphon::TimeSignatureFraction(code).first > 0;
        if (!other)
            whole.AddCandidate(r);
    }
    // Ink in a note group's columns and nothing else's, in the rows the
    // group leaves free: another voice's whole note above or below a chord
    // of the first (the boxes above keep out of every group's columns).
    for (int i = 0; i < std::min({staffTable->staffCount, kMaxStaves, locator.StaveCount()}); ++i) {
        const StaffEntry& entry = staffTable->entries[i];
        if (entry.breakpoints[0].lineCount != 5)
            continue;
        const int s = entry.lineSpacing;
        const std::vector<IntRect> parts = NoteGroupParts(locator.GetStave(i));
        const std::vector<std::pair<int, int>> taken = TakenColumns(locator, i);
        for (const IntRect& r : InkRuns(i, StartEnd(locator, i) + 1, entry.right, 0)) {
            bool group = false, other = false;
            for (const std::pair<int, int>& t : taken) {
                if (r.left >= t.second || r.right <= t.first)
                    continue;
                const bool ofGroup = std::any_of(parts.begin(), parts.end(), [&](const IntRect& part) {
                    return !part.IsEmpty() && part.left - s / 4 == t.first && part.right + s / 4 == t.second;
                });
                (ofGroup ? group : other) = true;
            }
            if (group && !other)
                for (const IntRect& piece : RowsBesideParts(r, parts, s / 4, s / 2))
                    whole.AddCandidate(piece);
        }
    }
    for (const LocatedSymbol& rest : rests)
        whole.AddRest(rest.rect);
    for (int i = 0; i < std::min(locator.StaveCount(), kMaxStaves); ++i)
        if (CLocStave* pStave = locator.GetStave(i))
            for (int n = 0; n < pStave->StemCount(); ++n) {
                const CLocStem& stem = pStave->GetStem(n);
                if (stem.NoteCount == 0)
                    continue;
                whole.AddHead(i, stem.StemRect);
                for (int k = 0; k < stem.NoteCount; ++k)
                    whole.AddHead(i, stem.Note(k).HeadRect);
            }
    std::vector<WholeNoteHit> hits;
    whole.Run(hits);
    // Breves among the same boxes: a whole-note hit inside one is its head.
    // A hollow head's thin top and bottom lie on lines or ledger lines and
    // part its ink into two boxes, read together.
    std::vector<WholeNoteHit> breves;
    const std::vector<LocatedSymbol> boxes = UnexplainedBoxes(locator);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const StaffEntry& entry = staffTable->entries[boxes[k].staff];
        const int s = entry.lineSpacing;
        const CBreveReader reader([this](int x, int y) { return IsInk(x, y); }, s);
        IntRect breve = reader.Find(boxes[k].rect);
        if (breve.IsEmpty() && k + 1 < boxes.size() && boxes[k + 1].staff == boxes[k].staff &&
            boxes[k + 1].rect.left - boxes[k].rect.right <= s) {
            const IntRect& next = boxes[k + 1].rect;
            breve = reader.Find(IntRect{boxes[k].rect.left, std::min(boxes[k].rect.top, next.top), next.right,
                                        std::max(boxes[k].rect.bottom, next.bottom)});
            k += !breve.IsEmpty();
        }
        if (breve.IsEmpty())
            continue;
        const int x = (breve.left + breve.right) / 2, y = (breve.top + breve.bottom) / 2;
        int position = 0;
        for (int p = -12; p <= 20; ++p)
            if (std::abs(StavePositionYAt(entry, x, p) - y) < std::abs(StavePositionYAt(entry, x, position) - y))
                position = p;
        const int staff = boxes[k].staff;
        breves.push_back({breve, 136 - position, staff});
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&](const WholeNoteHit& h) {
                                      return h.staff == staff && h.box.left < breve.right && h.box.right > breve.left &&
                                             h.box.top < breve.bottom && h.box.bottom > breve.top;
                                  }),
                   hits.end());
    }
    // The probes' windows pass their oval tests over ink no head has (a
    // stem's end beside a slur, a letter, a scan's broken bowl): a hit stays
    // where a head's outline fits about it.
    WholeNoteRecognizer outline(runImage, *staffTable, WholeNoteNetwork(*engine));
    KeepOutlinedHits(hits, outline, *staffTable);
    wholeNoteChords = GroupWholeNoteChords(hits);
    for (std::vector<WholeNoteHit>& chord : GroupWholeNoteChords(breves))
        wholeNoteChords.push_back(std::move(chord));
    LocateWholeNoteAccidentals(locator);
}

namespace {

// The clef's right edge at a staff's start (the leftmost clef), or the
// staff's left end where none was read.
int StartClefRight(const CLocMgrClef& clefs, const StaffEntry& entry, int staff)
{
    int left = 0, right = entry.left;
    for (int c = 0; c < clefs.GetCount(); ++c) {
        const CLocMgr::TLocMgrData& clef = clefs.GetAt(c);
        if (clef.staff == staff && (right == entry.left || clef.rect.left < left)) {
            left = clef.rect.left;
            right = clef.rect.right;
        }
    }
    return right;
}

} // namespace

std::vector<std::optional<PageContext::LocatedSymbol>>
PageContext::VoteStartKeys(const std::vector<LocatedSymbol>& starts, const CLocMgrClef& clefs) const
{
    const int staves = int(starts.size());
    std::vector<std::optional<LocatedSymbol>> votes(static_cast<std::size_t>(staves));
    // Systems from the links at the staves' left ends; a staff's place is
    // its index within a system of as many staves.
    std::vector<std::pair<int, int>> place(static_cast<std::size_t>(staves));
    for (int s = 0; s < staves;) {
        int end = s + 1;
        while (end < staves && (staffTable->entries[end].systemFlags & kSystemJoinsAbove))
            ++end;
        for (int k = s; k < end; ++k)
            place[std::size_t(k)] = {end - s, k - s};
        s = end;
    }
    auto same = [](const LocatedSymbol& a, const LocatedSymbol& b) {
        return a.count == b.count && (a.count == 0 || a.first == b.first);
    };
    for (int s0 = 0; s0 < staves; ++s0) {
        std::vector<int> group;
        for (int s = 0; s < staves; ++s)
            if (place[std::size_t(s)] == place[std::size_t(s0)])
                group.push_back(s);
        if (group.front() != s0 || group.size() < 3)
            continue;
        // A change read inside a line of this staff may carry a new key to
        // the next line's start: the starts then differ rightly.
        if (std::any_of(keySignatures.begin(), keySignatures.end(), [&](const LocatedSymbol& key) {
                return key.change && std::find(group.begin(), group.end(), key.staff) != group.end();
            }))
            continue;
        std::vector<LocatedSymbol> keys;
        for (int s : group)
            keys.push_back(starts[std::size_t(s)]);
        // From the last line up, so that a line taken over stands for the
        // key in force below the one before it.
        for (int i = int(group.size()) - 1; i >= 0; --i) {
            const LocatedSymbol& own = keys[std::size_t(i)];
            // Naturals at a line's start print a change.
            if (!own.naturalBoxes.empty())
                continue;
            int best = -1, bestVotes = 0, others = 0;
            for (int j = 0; j < int(group.size()); ++j) {
                if (j == i)
                    continue;
                ++others;
                int n = 0;
                for (int k = 0; k < int(group.size()); ++k)
                    n += k != i && same(keys[std::size_t(k)], keys[std::size_t(j)]);
                if (n > bestVotes)
                    best = j, bestVotes = n;
            }
            if (best < 0 || bestVotes < 2 || 3 * bestVotes < 2 * others)
                continue;
            const LocatedSymbol held = keys[std::size_t(best)];
            if (same(own, held))
                continue;
            // A key changed at a line's start holds on the lines after it,
            // and the lines before it read the old one: a misread start lies
            // between lines that read the key. The last line may only have
            // lost its signs where three lines or more read the key: on a
            // page of three lines its start is as likely a change to none
            // announced at the line's end before.
            auto reads = [&](auto from, auto to) {
                return std::any_of(from, to, [&](const LocatedSymbol& k) { return same(k, held); });
            };
            const bool before = reads(keys.begin(), keys.begin() + i);
            const bool later = reads(keys.begin() + i + 1, keys.end());
            // The page's first line has no line before it. On a page whose
            // staves were read from specks its key's signs are beads as well,
            // and a sign is far likelier lost than the key changed: the
            // first line lost signs where it reads fewer of the key's kind
            // than two lines after it read.
            const bool firstLost = stavesFromSpecks && i == 0 && later && bestVotes >= 2 && own.count < held.count &&
                                   (own.count == 0 || own.first == held.first);
            // A line that reads no key between one in another key and one in
            // the key that three lines or more read lost its signs, where the
            // key changed unread inside the line before: read as it stands,
            // the key would change to none and at once, unannounced, to the
            // key the next line reads.
            const bool lostAfterChange = own.count == 0 && i > 0 && keys[std::size_t(i - 1)].count > 0 &&
                                         i + 1 < int(group.size()) && same(keys[std::size_t(i + 1)], held) &&
                                         bestVotes >= 3;
            if ((!before && !firstLost && !lostAfterChange) ||
                (!later && (i + 1 < int(group.size()) || own.count > 0 || bestVotes < 3)))
                continue;
            LocatedSymbol key = own;
            key.first = held.first;
            key.count = held.count;
            if (own.count > held.count && own.first == held.first) {
                key.boxes.resize(std::size_t(held.count));
            } else {
                // The signs where a line that reads the key has them, from
                // the clef and the top line.
                int donor = -1;
                for (int j = 0; j < int(group.size()); ++j)
                    if (j != i && same(starts[std::size_t(group[std::size_t(j)])], held) &&
                        int(starts[std::size_t(group[std::size_t(j)])].boxes.size()) == held.count &&
                        (donor < 0 || std::abs(j - i) < std::abs(donor - i)))
                        donor = j;
                if (donor < 0)
                    continue;
                const int d = group[std::size_t(donor)], s = group[std::size_t(i)];
                const StaffEntry& from = staffTable->entries[d];
                const StaffEntry& to = staffTable->entries[s];
                const int dx = StartClefRight(clefs, to, s) - StartClefRight(clefs, from, d);
                key.boxes.clear();
                for (const IntRect& b : starts[std::size_t(d)].boxes) {
                    const int x = b.left + dx;
                    const int dy = StaffEntryLinesAt(to, x).lineY[0] - StaffEntryLinesAt(from, b.left).lineY[0];
                    key.boxes.push_back(IntRect{x, b.top + dy, b.right + dx, b.bottom + dy});
                }
            }
            key.staff = group[std::size_t(i)];
            key.change = false;
            key.rect = IntRect{};
            for (const IntRect& b : key.boxes)
                UniteRect(key.rect, b);
            keys[std::size_t(i)] = key;
            votes[std::size_t(key.staff)] = std::move(key);
        }
    }
    return votes;
}

void PageContext::LocateKeys(CPageLocator& locator) const
{
    CLocMgrKeySign& keys = locator.Keys();
    // The profiles' key stands where the staff's start read fewer signs:
    // the sign-by-sign reading stops at a sign the network misnames.
    auto startSigns = [&](int staff) {
        for (const LocatedSymbol& key : keySignatures)
            if (key.staff == staff && !key.change)
                return key.count;
        return 0;
    };
    std::vector<const LocatedSymbol*> taken;
    for (const LocatedSymbol& key : profileKeys)
        if (key.count > startSigns(key.staff))
            taken.push_back(&key);
    // The key each staff's start reads, then the lines' vote on it: a key in
    // force does not change at a line's start unannounced, so a start that
    // reads apart from the other lines of its staff misread its signs.
    const int staves = staffTable != nullptr ? std::min(staffTable->staffCount, kMaxStaves) : 0;
    std::vector<LocatedSymbol> starts(std::size_t(std::max(staves, 0)));
    for (int s = 0; s < staves; ++s)
        starts[std::size_t(s)].staff = s;
    for (const LocatedSymbol& key : keySignatures)
        if (!key.change && key.staff >= 0 && key.staff < staves)
            starts[std::size_t(key.staff)] = key;
    for (const LocatedSymbol* p : taken)
        if (p->staff >= 0 && p->staff < staves)
            starts[std::size_t(p->staff)] = *p;
    const std::vector<std::optional<LocatedSymbol>> votes = VoteStartKeys(starts, locator.Clefs());
    auto voted = [&](int staff) { return staff >= 0 && staff < staves && votes[std::size_t(staff)].has_value(); };
    for (const LocatedSymbol& key : keySignatures) {
        if (!key.change && (voted(key.staff) || std::any_of(taken.begin(), taken.end(), [&](const LocatedSymbol* p) {
                                return p->staff == key.staff;
                            })))
            continue;
        keys.AddPageKey(key.staff, key.change, key.first == kKeySharps ? 0 : 1, key.boxes, key.naturalBoxes);
    }
    for (const LocatedSymbol* p : taken)
        if (!voted(p->staff))
            keys.AddExternal(p->staff, p->first == kKeySharps ? 0 : 1, p->count, p->boxes.data());
    for (const std::optional<LocatedSymbol>& key : votes)
        if (key.has_value() && key->count > 0)
            keys.AddExternal(key->staff, key->first == kKeySharps ? 0 : 1, key->count, key->boxes.data());
    keys.Locate();
    keys.DropCourtesyRows();
    keys.DropShortNearStems();
    // A key item that is a note's own sign goes; a note that took a sign of
    // the key for its own loses it.
    DropKeySignItemsOnNotes(locator);
}

namespace {

// A fermata holds a rest as it holds a chord.
void TakeRestFermata(CRestChunk* pRest, const IntRect& r, CLocStave* pStave, const CRunImage& runs)
{
    if (pRest == nullptr || pStave == nullptr)
        return;
    if (const int side = FindFermataAt(runs, r, pStave->Params()))
        pRest->SetFermata(side);
}

} // namespace

bool PageContext::EmitPage(CPageLocator& locator, CScoreBuilder& builder, int pageNumber, const CString& imagePath,
                           CTextOcr* pText)
{
    if (staffTable == nullptr || !builder.BeginPage(imagePath, pageNumber, info.width, info.height, dpi))
        return false;
    builder.BuildSystems(*staffTable);
    // Measures first: every symbol after them finds its bar by its x. The
    // strokes left without heads are barlines where they reach through a
    // whole system, but a clef's upright reaches through its staff too, and
    // a key's or time signature's strokes may: those are no barlines. A
    // line an arpeggio's segment touches is the arpeggio.
    std::vector<IntRect> lineSigns;
    for (int n = 0; n < locator.Clefs().GetCount(); ++n)
        lineSigns.push_back(locator.Clefs().GetAt(n).rect);
    for (const std::vector<LocatedSymbol>* list : {&keySignatures, &courtesyTimes})
        for (const LocatedSymbol& signature : *list)
            lineSigns.push_back(signature.rect);
    for (const TimeSignatureArea& time : locator.TimeSigns().Areas())
        lineSigns.push_back(time.rect);
    CLocMgrBarline& barlines = locator.Barlines();
    barlines.DropCandidatesIf([&lineSigns](const SizeRect& c) {
        return std::any_of(lineSigns.begin(), lineSigns.end(), [&c](const IntRect& r) {
            return c.x < r.right && r.left < c.x + c.width && c.y < r.bottom && r.top < c.y + c.height;
        });
    });
    // Every staff of a system shows its clefs' uprights and its flats'
    // stems at one column, and the barline pass may take them for a
    // barline: one whose middle lies inside such a sign is that sign.
    barlines.DropSystemBarlinesIf([&lineSigns](const IntRect& b) {
        const int middle = (b.left + b.right - 1) / 2;
        return std::any_of(lineSigns.begin(), lineSigns.end(), [&](const IntRect& r) {
            return r.left <= middle && middle < r.right && b.top < r.bottom && r.top < b.bottom;
        });
    });
    barlines.Finalize();
    barlines.RemoveGroupsHitBy(locator.Arpeggios());
    barlines.EmitAll(builder, 0);
    // An ossia shows over the bars it spans.
    builder.EmitOssiaRanges(*staffTable);
    // Clefs, key and time signatures before the notes: each widens its
    // measure's indent, which places the notes.
    locator.Clefs().EmitAll(builder, 0);
    // The keys the staves' starts and changes read, and the recognisers' rows
    // where those read none or fewer signs, through the key manager.
    CLocMgrKeySign& keys = locator.Keys();
    LocateKeys(locator);
    keys.EmitAll(builder, 0);
    // Every sign of the keys and every clef into a mask over the page: a
    // rest or whole note read from ink a key's sign or a clef holds is that
    // sign's (the recognisers' rows inside a line are known only here).
    AreaMask signs(info.width, info.height);
    keys.MarkAreas(signs);
    locator.Clefs().MarkAreas(signs);
    auto Masked = [&signs](const IntRect& r) {
        return !r.IsEmpty() && 2 * int64_t(signs.CountSet(r)) > int64_t(r.Width()) * r.Height();
    };
    // Engravers print the key at every line's start: a staff that shows its
    // clef there and no key is in a key of none (a change to it falling at
    // the line's turn shows no naturals there).
    for (int n = 0; n < locator.Clefs().GetCount(); ++n) {
        const CLocMgr::TLocMgrData& clef = locator.Clefs().GetAt(n);
        const int type = locator.Clefs().CodeAt(n);
        const int space = staffTable->entries[clef.staff].lineSpacing;
        bool keyed = false;
        for (int k = 0; k < keys.GetCount() && !keyed; ++k)
            keyed = keys.ItemAt(k).staff == clef.staff && keys.ItemAt(k).rect.left < clef.rect.right + 4 * space;
        if ((type & kClefPlaced) != 0 || type == CClefChunk::TYPE_PERCUSSION || type == CClefChunk::TYPE_TABLATURE ||
            keyed)
            continue;
        if (builder.SelectStave(0, clef.staff))
            builder.EmitKeySignature(0, IntRect{clef.rect.right, clef.rect.top, clef.rect.right + 1, clef.rect.bottom},
                                     0, 0);
    }
    locator.TimeSigns().EmitAll(builder, 0);
    for (const LocatedSymbol& rest : rests) {
        if (Masked(rest.rect))
            continue;
        if (builder.SelectStave(0, rest.staff))
            TakeRestFermata(builder.EmitRest(0, rest.rect.left, rest.first, rest.count, rest.rect), rest.rect,
                            rest.staff < locator.StaveCount() ? locator.GetStave(rest.staff) : nullptr, runImage);
    }
    locator.MeasureRepeats().EmitAll(builder, 0);
    locator.Jumps().EmitAll(builder, 0);
    locator.Dynamics().EmitAll(builder, 0);
    locator.LongPedals().EmitAll(builder, 0);
    // Whole notes are stemless groups of their staves' tables, emitted with
    // the stems' groups: their dots and marks are read as a chord's. A chord
    // whose every head lies on a key's sign or a clef is that sign's ink. A
    // breve's hit is the box of its head with the strokes beside it.
    std::vector<std::vector<WholeNoteHit>> unmasked;
    for (const std::vector<WholeNoteHit>& chord : wholeNoteChords)
        if (!std::all_of(chord.begin(), chord.end(), [&](const WholeNoteHit& h) { return Masked(h.box); }))
            unmasked.push_back(chord);
    InsertWholeNoteGroups(unmasked, locator, BowingsOption(), wholeNoteSigns, [this](const WholeNoteHit& head) {
        const CBreveReader breve([this](int px, int py) { return IsInk(px, py); },
                                 staffTable->entries[head.staff].lineSpacing);
        return breve.Find(head.box) == head.box;
    });
    locator.Beams().EmitAll(builder, 0);
    locator.EmitStaveNotes(builder, 0);
    locator.GraceNotes().EmitAll(builder, 0);
    locator.Arpeggios().Emit(builder, 0);
    // Ties join the notes emitted above; slurs and hairpins find their bars.
    locator.Arcs().EmitAll(builder, 0);
    // A multi-measure rest clears its column of what was read in it.
    locator.MultiRests().EmitAll(builder, 0);
    locator.Tablature().Emit(builder, 0, *staffTable);
    locator.Ottavas().EmitOttavaMarks(builder, 0);
    locator.Fingerings().EmitAll(builder, 0);
    // Text last: lyrics go to the notes and rests emitted above them, and
    // words the symbol passes took are not read again.
    if (pText != nullptr)
        pText->Interpret(&locator, 0, 0);
    // Chord diagrams after the text, which names them.
    locator.GuitarChords().EmitAll(builder, 0);
    builder.ResetCursor(0);
    builder.EndPage();
    return true;
}

void PageContext::SetUpSystemBarlines(CLocMgrBarline& barlines)
{
    if (staffTable == nullptr || onStaffBarlines == nullptr)
        return;
    const int tableCount = std::min(staffTable->staffCount, kMaxStaves);
    AlignSystemBarlines(*staffTable, *onStaffBarlines, pageUnit);
    for (const SystemBarline& bar : GroupSystemBarlines(*staffTable, *onStaffBarlines, pageUnit)) {
        const StaveBreakpoint& upper = staffTable->entries[bar.firstStaff].breakpoints[0];
        const StaveBreakpoint& lower =
            staffTable->entries[LastStaffOfSystem(*staffTable, bar.firstStaff)].breakpoints[0];
        barlines.AddBarline(bar.firstStaff,
                            IntRect{bar.left, upper.lineY[0], bar.right + 1,
                                    lower.lineY[std::clamp(lower.lineCount - 1, 0, kMaxStaveLines - 1)] + 1},
                            false, BarlineKindOfCode(bar.code));
    }
    FixStaffStartBarlines(*staffTable, *onStaffBarlines, pageUnit, sixthInch);
    // The barlines' cells, on the staves and between them, only keep their
    // area: no symbol is read from a barline's ink.
    for (const BarlineTable* pTable : {onStaffBarlines, gapBarlines})
        for (int i = 0; pTable != nullptr && i < tableCount; ++i) {
            const StaveBarlineList& list = pTable->lists[i];
            for (int k = 1; k < std::min<int>(list.Count(), kBarlineCells); ++k) {
                const BarlineCell& cell = list.cells[k];
                barlines.AddBarline(i, IntRect{cell.left, cell.top, cell.right + 1, cell.bottom + 1}, true, 1);
            }
        }
}

} // namespace qv
