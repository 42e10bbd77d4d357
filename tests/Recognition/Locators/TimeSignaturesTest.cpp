// The time-signature manager and its scan of a staff, on drawn staves of
// space 20 (lines at rows 100, 120, ..., 180; a system of four staves 200
// rows apart): what becomes a candidate, how the staves' readings and the
// scan's agree on one item a place, and the list caps. The networks are
// stood in for by functions of the window.
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/LocMgrTimeSign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr int kStaffSpace = 20;
constexpr int kCommonTime = glyphon::code::CommonTime;
constexpr int kCutTime = glyphon::code::CutTime;

// Time-number codes: 172 is the numeral 1.
constexpr int NumeralCode(int value)
{
    return 171 + value;
}

struct TimePage {
    explicit TimePage(int staves = 1, int width = 1200) : bits(width, 200 * staves + 100), table(std::make_unique<StaffTable>())
    {
        table->staffCount = staves;
        for (int i = 0; i < staves; ++i) {
            const int top = 99 + 200 * i;
            table->entries[i] = LevelStaffEntry(0, width - 20, top, kStaffSpace);
            table->entries[i].systemFlags = (i > 0 ? kSystemJoinsAbove : 0) | (i + 1 < staves ? kSystemJoinsBelow : 0);
            for (int j = 0; j < 5; ++j)
                bits.Fill(0, top + j * kStaffSpace, width - 20, top + j * kStaffSpace + 3);
        }
    }
    // The locator over the page as drawn so far.
    CLocMgrTimeSign& Manager()
    {
        bits.Runs();
        pTable = table.get();
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
        for (int i = 0; i < table->staffCount; ++i) {
            CLocStave* stave = locator->ObtainStave(i);
            SetUpStaveParams(stave->Params(), &table->entries[i], &bits.info, 11, 12, 0);
            stave->Params().workBuffers = buffers.table.data();
        }
        CLocMgrTimeSign& times = locator->TimeSigns();
        // The upper half of a number box reads upper, the lower half lower.
        times.SetClassifiers(
            [this](const glyphon::SymbolBox& b) {
                ++numberReads;
                return NumeralCode(b.y + b.height / 2 < Mid(b.y) ? upper : lower);
            },
            [this](const glyphon::SymbolBox&) {
                ++signReads;
                return sign;
            });
        return times;
    }
    // The middle line of the staff a row belongs to.
    static int Mid(int y) { return 140 + 200 * (y / 200); }
    CLocStave& Stave(int i) { return *locator->GetStave(i); }
    TimeSignatureItem Item(int staff, int left, int numerator, int denominator, int origin)
    {
        const int top = 100 + 200 * staff;
        return TimeSignatureItem(staff, IntRect{left, top, left + 30, top + 80}, numerator, denominator, origin);
    }
    std::vector<TimeSignatureItem> Scan(int staff, std::vector<SizeRect>* pCommons = nullptr)
    {
        std::vector<TimeSignatureItem> list;
        locator->TimeSigns().ScanStave(Stave(staff), list, pCommons);
        return list;
    }
    // A stem at x from top to bottom (exclusive).
    void AddStem(int staff, int x, int top, int bottom)
    {
        CLocStem stem(locator.get());
        stem.StemRect = stem.Bounds = IntRect{x, top, x + 3, bottom};
        Stave(staff).InsertStemAt(Stave(staff).StemCount(), stem);
    }

    TestPage bits;
    std::unique_ptr<StaffTable> table;
    StaffTable* pTable = nullptr;
    TestWorkBuffers buffers;
    std::unique_ptr<CPageLocator> locator;
    int upper = 3, lower = 4, sign = kCommonTime;
    int numberReads = 0, signReads = 0;
};

// Ink of two stacked numbers at x: solid from the top line to the bottom
// line, width wide.
void DrawNumbers(TimePage& page, int x, int width)
{
    page.bits.Fill(x, 99, x + width, 182);
}

// Ink beside a signature in the upper spaces only, 20 columns from x, from
// row top to just under the middle line's top edge: a plus sign or digit
// of a compound numerator, a rest on the middle line, or (from above the
// staff) a key's sign.
void DrawUpperInk(TimePage& page, int x, int top = 105)
{
    page.bits.Fill(x, top, x + 20, 136);
}

// A C sign's middle at x: its two middle spaces dark, 26 columns wide, its
// outer spaces clear.
void DrawCommonTime(TimePage& page, int x, int top = 99)
{
    page.bits.Fill(x, top + 21, x + 26, top + 60);
}

} // namespace

TEST(TimeSignScan, NumbersAndCommonTimeSignsOfAStaff)
{
    struct Case {
        const char* what;
        void (*draw)(TimePage&);
        int upper, lower, sign;
        int numerator, denominator; // -1: nothing found
    } cases[] = {
        {"3 over 4", [](TimePage& p) { DrawNumbers(p, 300, 30); }, 3, 4, 0, 3, 4},
        {"12 over 8, two staff spaces wide", [](TimePage& p) { DrawNumbers(p, 300, 40); }, 12, 8, 0, 12, 8},
        // Dark in every space, but narrower than a space.
        {"a barline", [](TimePage& p) { p.bits.Fill(300, 99, 304, 182); }, 3, 4, 0, -1, -1},
        {"a pair outside the table (5/2)", [](TimePage& p) { DrawNumbers(p, 300, 30); }, 5, 2, 0, -1, -1},
        // The upper number must be solid across its box in its spaces: a
        // light gap of 0.8 space in its first space cancels it.
        {"a light gap in the upper number",
         [](TimePage& p) {
             DrawNumbers(p, 300, 40);
             p.bits.Fill(302, 102, 319, 119, false);
         },
         3, 4, 0, -1, -1},
        // The lower one only needs ink at the box's middle column (319):
        // the same gap left of it in its first space leaves it standing.
        {"the same gap in the lower number, left of its middle",
         [](TimePage& p) {
             DrawNumbers(p, 300, 40);
             p.bits.Fill(302, 142, 319, 159, false);
         },
         3, 4, 0, 3, 4},
        // The box at the middle of 5+3+1 over 4 holds the 3 over the 4: the
        // plus signs on both sides, in the upper spaces only, cancel it.
        {"the middle of a compound numerator",
         [](TimePage& p) {
             DrawNumbers(p, 300, 30);
             DrawUpperInk(p, 270);
             DrawUpperInk(p, 340);
         },
         3, 4, 0, -1, -1},
        // One such neighbour is a rest on the middle line after the
        // signature; one reaching above the staff is a key's sign.
        {"upper ink on one side only", [](TimePage& p) { DrawNumbers(p, 300, 30); DrawUpperInk(p, 340); }, 3, 4, 0, 3, 4},
        {"upper ink on both sides, one reaching above the staff",
         [](TimePage& p) {
             DrawNumbers(p, 300, 30);
             DrawUpperInk(p, 270, 75);
             DrawUpperInk(p, 340);
         },
         3, 4, 0, 3, 4},
        {"common time", [](TimePage& p) { DrawCommonTime(p, 500); }, 3, 4, kCommonTime, 0, 4},
        {"cut time", [](TimePage& p) { DrawCommonTime(p, 500); }, 3, 4, kCutTime, 0, 2},
        {"a sign the network names neither", [](TimePage& p) { DrawCommonTime(p, 500); }, 3, 4, 171, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimePage page;
        c.draw(page);
        page.Manager();
        page.upper = c.upper;
        page.lower = c.lower;
        page.sign = c.sign;
        const std::vector<TimeSignatureItem> found = page.Scan(0);
        if (c.numerator < 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].numerator, c.numerator);
        EXPECT_EQ(found[0].denominator, c.denominator);
        // Each step of the walk that reads it again adds a part.
        for (const TimeSignaturePart& part : found[0].parts)
            EXPECT_EQ(part.origin, 1);
        EXPECT_LT(found[0].rect.left, c.sign != 0 ? 510 : 310);
    }
}

TEST(TimeSignScan, NotesStemsClefsAndKeysCancelACandidate)
{
    // A stem through the numbers that reaches a space below the staff is a
    // note's; one ending within the staff's lines is not.
    for (const auto& [bottom, kept] : {std::pair{205, false}, std::pair{175, true}}) {
        TimePage page;
        DrawNumbers(page, 300, 30);
        page.Manager();
        page.AddStem(0, 310, 100, bottom);
        EXPECT_EQ(page.Scan(0).size(), kept ? 1u : 0u) << "stem to row " << bottom;
    }
    // A stem reaching a fifth of a space past the staff cancels a C.
    for (const auto& [top, kept] : {std::pair{90, false}, std::pair{98, true}}) {
        TimePage page;
        DrawCommonTime(page, 500);
        page.Manager();
        page.AddStem(0, 505, top, 170);
        EXPECT_EQ(page.Scan(0).size(), kept ? 1u : 0u) << "stem from row " << top;
    }
    // A rest of many flags fills every space as two numbers do.
    {
        TimePage page;
        DrawNumbers(page, 300, 30);
        page.Manager().SetTakenAreas({IntRect{295, 80, 335, 200}});
        EXPECT_TRUE(page.Scan(0).empty());
    }
    // A C over a clef, a key, a rest, a whole note, a note's heads or a
    // flag, or with an upright stroke running on past the staff, is never
    // asked of the network: it takes a quarter rest, a hollow head, a head
    // in the middle spaces and a flag for cut time.
    for (const char* over :
         {"clef", "key", "rest", "whole note", "heads", "heads of the staff below", "flag", "a stem no group holds"}) {
        SCOPED_TRACE(over);
        const std::string what = over;
        TimePage page(2);
        DrawCommonTime(page, 500);
        // A stem whose head the note passes missed: only its ink runs on
        // a space and more below the staff.
        if (what == "a stem no group holds")
            page.bits.Fill(500, 130, 502, 215);
        CLocMgrTimeSign& times = page.Manager();
        const IntRect area{495, 90, 520, 190};
        if (what == "clef") {
            page.locator->Clefs().AddValueItem(0, area, 1);
        } else if (what == "key") {
            page.locator->Keys().AddExternal(0, 0, 1, &area);
        } else if (what == "rest") {
            times.SetTakenAreas({area});
        } else if (what == "whole note") {
            times.SetStemlessHeads({IntRect{499, 131, 525, 150}});
        } else if (what == "flag") {
            // An eighth's flag hanging into the middle spaces from a stem
            // right of the sign, its head above the staff.
            CLocStem stem(page.locator.get());
            stem.StemRect = IntRect{533, 60, 535, 120};
            stem.AddNote(141, IntRect{515, 55, 533, 68});
            stem.UpdateNoteRects();
            stem.FlagCount = 1;
            stem.FlagsRect = IntRect{500, 115, 520, 150};
            page.Stave(0).InsertStemAt(0, stem);
        } else if (what != "a stem no group holds") {
            // A head with its stem down on its left, the stem ending in the
            // staff: the stem test alone lets it pass. A group between the
            // staves may be the lower staff's.
            CLocStem stem(page.locator.get());
            stem.StemRect = IntRect{497, 130, 499, 175};
            stem.AddNote(137, IntRect{499, 125, 520, 138});
            stem.UpdateNoteRects();
            stem.UpdateBounds(true);
            page.Stave(what == "heads" ? 0 : 1).InsertStemAt(0, stem);
        }
        EXPECT_TRUE(page.Scan(0).empty());
        EXPECT_EQ(page.signReads, 0);
    }
}

TEST(TimeSignScan, AStaffKeepsAThousandCommonTimeCandidatesAndAGroupCountsAHundredVotes)
{
    // Middle spaces dark in a comb over the whole of a long staff: nearly
    // every step of the walk finds a new right edge.
    TimePage page(1, 6000);
    for (int x = 20; x < 5900; x += 8)
        page.bits.Fill(x, 120, x + 6, 159);
    page.Manager();
    std::vector<SizeRect> commons;
    const std::vector<TimeSignatureItem> found = page.Scan(0, &commons);
    EXPECT_EQ(commons.size(), std::size_t(kMaxCommonTimeCandidates));
    // They overlap each other along the staff: one group, one sign.
    EXPECT_EQ(page.signReads, 1);
    EXPECT_EQ(found.size(), 1u);

    // Of a group's members only the first hundred vote: the 50 that agree
    // after them elect nobody, and the earliest of the hundred stands.
    std::vector<SizeRect> group;
    for (int k = 0; k < 150; ++k)
        group.push_back(k < 100 ? SizeRect{10 * k, 0, 20, 40} : SizeRect{5000, 0, 20, 40});
    EXPECT_EQ(CLocMgrTimeSign::PickRepresentative(group).x, 0);
    group.resize(100);
    group[40] = group[70] = group[90] = SizeRect{3000, 0, 20, 40};
    EXPECT_EQ(CLocMgrTimeSign::PickRepresentative(group).x, 3000);
}

TEST(TimeSignManager, OneItemAPlaceOfASystemAndTheScanWinsOverTheStart)
{
    // A 3/4 the scan found on all four staves of a system is one item.
    {
        TimePage page(4);
        CLocMgrTimeSign& times = page.Manager();
        std::vector<TimeSignatureItem> list;
        for (int i = 0; i < 4; ++i)
            times.AddCandidate(3, 4, SizeRect{300 + i, 100 + 200 * i, 30, 80}, page.Stave(i), list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].parts.size(), 4u);
        EXPECT_EQ(list[0].rect, (IntRect{300, 100, 333, 780}));
    }
    // A later staff's start reading another fraction adds nothing.
    {
        TimePage page(2);
        CLocMgrTimeSign& times = page.Manager();
        times.AddFromSystemStart(true, 0, IntRect{100, 100, 130, 180}, 3, 4);
        times.AddFromSystemStart(false, 1, IntRect{100, 300, 130, 380}, 6, 8);
        times.AddFromSystemStart(false, 1, IntRect{100, 300, 130, 380}, 3, 4);
        ASSERT_EQ(times.GetCount(), 1);
        EXPECT_EQ(times.ItemAt(0).parts.size(), 2u);
    }
    struct Case {
        const char* what;
        bool reportedFirst;
        int firstParts, secondParts;
        int keptNumerator;
    } cases[] = {
        {"the start reads 4/4, the scan 3/4", true, 2, 1, 3},
        {"the scan's 4/4 on two staves, 3/4 on one", false, 2, 1, 4},
        {"the scan's 4/4 and 3/4 on as many staves: the later goes", false, 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimePage page(2);
        CLocMgrTimeSign& times = page.Manager();
        if (c.reportedFirst)
            for (int i = 0; i < c.firstParts; ++i)
                times.AddFromSystemStart(i == 0, i, page.Item(i, 100, 4, 4, 0).rect, 4, 4);
        std::vector<TimeSignatureItem> list;
        if (!c.reportedFirst) {
            list.push_back(page.Item(0, 100, 4, 4, 1));
            for (int i = 1; i < c.firstParts; ++i)
                list.back().AddPart({page.Item(i, 100, 4, 4, 1).rect, 1});
        }
        list.push_back(page.Item(0, 110, 3, 4, 1));
        times.TakeCandidates(list);
        ASSERT_EQ(times.GetCount(), 1);
        EXPECT_EQ(times.ItemAt(0).numerator, c.keptNumerator);
    }
    // Two systems keep their own items at one place; so do two places of
    // one system.
    TimePage page(2);
    page.table->entries[0].systemFlags = page.table->entries[1].systemFlags = 0;
    CLocMgrTimeSign& times = page.Manager();
    times.TakeCandidates({page.Item(0, 100, 3, 4, 1), page.Item(1, 100, 3, 4, 1), page.Item(1, 600, 6, 8, 1)});
    EXPECT_EQ(times.GetCount(), 3);
}

TEST(TimeSignManager, ACommonTimeSignTheScanReadsCorrectsTheReadingOrStandsAlone)
{
    // Read at the line's start as 4/4, the scan reads cut time there; a
    // sign inside the line no reading found stands on its own.
    for (bool reading : {true, false}) {
        TimePage page;
        DrawCommonTime(page, 500);
        CLocMgrTimeSign& times = page.Manager();
        page.sign = kCutTime;
        if (reading)
            times.AddFromSystemStart(true, 0, IntRect{498, 110, 528, 170}, 4, 4);
        times.Locate();
        ASSERT_EQ(times.GetCount(), 1);
        EXPECT_EQ(times.ItemAt(0).numerator, 0);
        EXPECT_EQ(times.ItemAt(0).denominator, 2);
    }
}

TEST(TimeSignManager, TheRightmostSignatureWithinAStaffHeightOfTheLinesEndIsACourtesyOne)
{
    // The staff ends at 1180 and is 80 rows high.
    struct Case {
        int left;
        bool courtesy;
    } cases[] = {{1140, true}, {1100, true}, {1060, false}, {600, false}};
    for (const Case& c : cases) {
        TimePage page;
        CLocMgrTimeSign& times = page.Manager();
        times.TakeCandidates({page.Item(0, 300, 3, 4, 1), page.Item(0, c.left, 6, 8, 1)});
        ASSERT_EQ(times.GetCount(), 2);
        EXPECT_EQ(times.IsEndOfLine(1), c.courtesy) << "at " << c.left;
        EXPECT_FALSE(times.IsEndOfLine(0));
    }
}

} // namespace qv::test
