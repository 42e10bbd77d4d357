// Tuplets: reading their numbers (2..10 only, a time signature's digits
// never, a box on the top line read above it), joining bracket halves,
// dropping duplicates, and emitting each tuplet once over its chords in the
// page job's own mode word.
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/OneStaffPageScore.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/Tuplets.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Score/Stem.h"
#include "Score/Tuplet.h"
#include "UI/Palettes/PaletteManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// A page with one staff (top line at row 200, space 20) and blobs of ink
// standing for digits; the digit classifier answers the digit of the blob
// whose centre lies in the box it is given.
struct DigitPage {
    struct Blob {
        IntRect r;
        int digit;
    };
    explicit DigitPage(std::vector<Blob> digits) : bits(1000, 500), blobs(std::move(digits))
    {
        staff = LevelStaffEntry(0, 1000, 200, 20);
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 200 + 20 * j, 1000, 202 + 20 * j);
        for (const Blob& b : blobs)
            bits.Fill(b.r.left, b.r.top, b.r.right, b.r.bottom);
        bits.Runs();
    }
    TupletNumberReader::DigitOcr Ocr()
    {
        return [this](const IntRect& r) {
            asked.push_back(r);
            for (const Blob& b : blobs) {
                const int cx = (b.r.left + b.r.right) / 2;
                const int cy = (b.r.top + b.r.bottom) / 2;
                if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom)
                    return b.digit;
            }
            return -1;
        };
    }

    TestPage bits;
    std::vector<Blob> blobs;
    StaffEntry staff;
    std::vector<IntRect> asked;
};

} // namespace

TEST(TupletNumbers, OnlyTwoToTenCountAndATimeSignaturesDigitsAreNotATuplets)
{
    const struct {
        const char* name;
        std::vector<DigitPage::Blob> blobs;
        int expected;
    } cases[] = {
        {"a 3", {{{500, 130, 520, 160}, 3}}, 3},
        {"a 6", {{{500, 130, 520, 160}, 6}}, 6},
        {"a 1 alone is no tuplet", {{{500, 130, 520, 160}, 1}}, -1},
        {"a 1 left of a 0 reads 10", {{{472, 130, 492, 160}, 1}, {{500, 130, 520, 160}, 0}}, 10},
        {"a 1 left of a 3 reads 13, too many", {{{472, 130, 492, 160}, 1}, {{500, 130, 520, 160}, 3}}, -1},
        {"no ink", {}, -1},
    };
    for (const auto& c : cases) {
        DigitPage page(c.blobs);
        TupletNumberReader reader(*page.bits.runs, nullptr, page.Ocr());
        IntRect found;
        EXPECT_EQ(reader.ReadNumber({490, 125, 530, 165}, page.staff, &found), c.expected) << c.name;
        if (c.expected > 0)
            EXPECT_TRUE(found.left <= 500 && found.right >= 520 && found.top <= 130 && found.bottom >= 160) << c.name;
    }
    // The same 3 inside a located time signature is the signature's.
    DigitPage page({{{500, 130, 520, 160}, 3}});
    const std::vector<IntRect> times{{495, 120, 525, 170}};
    TupletNumberReader reader(*page.bits.runs, nullptr, page.Ocr(), &times);
    IntRect found;
    EXPECT_EQ(reader.ReadNumber({490, 125, 530, 165}, page.staff, &found), -1);
    EXPECT_TRUE(page.asked.empty());
}

TEST(TupletNumbers, ABoxOnTheTopLineIsReadAboveItAndTheDigitBoxLeavesTheLinesOut)
{
    // A 5 just above the top line; the search box reaches over the line
    // into the staff, where a notehead-sized blob sits that is not read.
    DigitPage page({{{500, 170, 518, 199}, 5}, {{495, 224, 525, 236}, -1}});
    TupletNumberReader reader(*page.bits.runs, nullptr, page.Ocr());
    IntRect found;
    EXPECT_EQ(reader.ReadNumber({488, 185, 530, 225}, page.staff, &found), 5);
    EXPECT_LE(found.bottom, 200);
    // Grown around the 5 alone, the line's long run left out.
    const IntRect grown = reader.GrowDigitBox({490, 165, 530, 205}, page.staff, 34);
    EXPECT_EQ(grown.left, 500);
    EXPECT_EQ(grown.right, 518);
    EXPECT_EQ(grown.top, 170);
}

TEST(TupletNumbers, ABeamsNumberTheScanJoinedToTheBottomLineIsReadWithoutTheLine)
{
    // A 3 under the staff whose top arm (rows 283-285) a scan joined to the
    // bottom line (rows 280-281), the line's ragged lower edge (row 282)
    // black over most of the digit's columns. Read with the line's rows
    // along its top the digit is a 5, as the classifier below answers for
    // any box reaching up into them, and a 3 without them.
    DigitPage page({{{500, 286, 518, 310}, 3}});
    page.bits.Fill(500, 282, 514, 283);
    page.bits.Fill(508, 283, 518, 286);
    page.bits.Runs();
    const auto ocr = [&page](const IntRect& r) {
        const int digit = page.Ocr()(r);
        return digit == 3 && r.top <= 282 ? 5 : digit;
    };
    TupletNumberReader reader(*page.bits.runs, nullptr, ocr);
    IntRect found;
    // Under a beam of three notes the number is read again without the
    // line's rows; with no count to hold it to, the misreading stands.
    EXPECT_EQ(reader.ReadNumberOfNotes({488, 276, 530, 316}, page.staff, 3, &found), 3);
    EXPECT_EQ(reader.ReadNumber({488, 276, 530, 316}, page.staff, &found), 5);
    // A 5 under a beam of three notes stays a 5.
    DigitPage five({{{500, 290, 518, 317}, 5}});
    TupletNumberReader fiveReader(*five.bits.runs, nullptr, five.Ocr());
    EXPECT_EQ(fiveReader.ReadNumberOfNotes({488, 283, 530, 323}, five.staff, 3, &found), 5);
}

TEST(TupletNumbers, ADigitAScanPartedByAWhiteColumnIsReadWhereItIsTheCountOfTheNotes)
{
    // A 3 over a beam whose lower arm (columns 494-499) a scan parted from
    // the rest (501-512) by one white column, and a dash of the bracket's
    // line two white columns to its right. The classifier reads a 3 only in
    // a box holding both pieces and not the dash.
    DigitPage page({});
    page.bits.Fill(501, 150, 513, 180);
    page.bits.Fill(494, 168, 500, 180);
    page.bits.Fill(515, 160, 519, 162);
    page.bits.Runs();
    const auto ocr = [](const IntRect& r) { return r.left <= 494 && r.right <= 515 && r.right >= 512 ? 3 : -1; };
    TupletNumberReader reader(*page.bits.runs, nullptr, ocr);
    const IntRect search{480, 140, 534, 190};
    IntRect found;
    EXPECT_EQ(reader.ReadNumberOfNotes(search, page.staff, 3, &found), 3);
    EXPECT_EQ(found.left, 494);
    EXPECT_EQ(found.right, 513);
    // Not where the beam holds another count of notes, nor with no count.
    EXPECT_EQ(reader.ReadNumberOfNotes(search, page.staff, 5, &found), -1);
    EXPECT_EQ(reader.ReadNumber(search, page.staff, &found), -1);
}

TEST(TupletNumbers, ADigitIsReadWithTheEndsOfItsArmsBesideTheInkGrownFromItsMiddle)
{
    // A bracketed 3 as a 200 dpi scan left it (space 11) between the ends
    // of its bracket's halves, the right one meeting its top arm. The ink
    // grown from the middle column misses its lower arm's end (columns
    // 15-17 here); the classifier read that box as a 9, and the group under
    // the bracket took a ratio of 9.
    const char* const rows[] = {
        ".....................#####...................",
        "....................##..####.................",
        "...................###...###.................",
        "...................###...###.............####",
        "...................###...###.........######..",
        "........................####....######.......",
        ".......................####.....##...........",
        "....................######...................",
        "....................#####....................",
        "......................###....................",
        "........####...........###...................",
        "...########.....##.....###...................",
        "#######........####...####...................",
        "##.............####...####...................",
        "...............###...####....................",
        "................########.....................",
        "..................####.......................",
    };
    constexpr int x0 = 480;
    constexpr int y0 = 150;
    TestPage bits(1000, 400, 200);
    const StaffEntry staff = LevelStaffEntry(0, 1000, 200, 11);
    for (int j = 0; j < 5; ++j)
        bits.Fill(0, 200 + 11 * j, 1000, 202 + 11 * j);
    for (int y = 0; y < int(std::size(rows)); ++y)
        for (int x = 0; rows[y][x] != '\0'; ++x)
            if (rows[y][x] == '#')
                bits.Set(x0 + x, y0 + y);
    bits.Runs();
    const auto ocr = [](const IntRect& r) {
        if (r.Height() < 15)
            return -1;
        return r.left <= x0 + 15 && r.right >= x0 + 28 ? 3 : 9;
    };
    TupletNumberReader reader(*bits.runs, nullptr, ocr);
    IntRect found;
    EXPECT_EQ(reader.ReadNumber({x0 + 12, y0 + 4, x0 + 31, y0 + 18}, staff, &found), 3);
    EXPECT_LE(found.left, x0 + 15);
}

TEST(TupletNumbers, ABracketTheTextEngineReadAsAWordHidesNoDigitAndAWordStillDoes)
{
    // A 5 under a word the page's text engine read across it: a bracket
    // with its number read as a hook, dashes and the digit is no letter
    // over the 5, a word of letters is.
    DigitPage page({{{500, 160, 518, 189}, 5}});
    const struct {
        const char* word;
        int number;
    } cases[] = {{"r---5", 5}, {"L__3", 5}, {"Allegro", -1}};
    for (const auto& c : cases) {
        DummyOcr text;
        OcrSymbol word;
        word.Recognized = CString(c.word);
        word.Rect = CRect(440, 158, 560, 192);
        text.Lines().push_back({word});
        TupletNumberReader reader(*page.bits.runs, &text, page.Ocr());
        IntRect found;
        EXPECT_EQ(reader.ReadNumber({488, 155, 530, 195}, page.staff, &found), c.number) << c.word;
    }
}

TEST(Tuplets, HalvesJoinOnlyAroundANumberAndDuplicatesAndLoneHalvesAreNotEmittable)
{
    CTuplet left;
    left.side = -1;
    left.SetLeftHook({100, 100, 160, 112});
    CTuplet right = left;
    right.leftHook = right.box = IntRect{};
    right.SetRightHook({190, 100, 250, 112});
    // No number between them: two lone halves, neither emitted.
    CTupletList none;
    none.AddTuplet(left, 6, 20, [](const IntRect&, IntRect*) { return -1; });
    none.AddTuplet(right, 6, 20, [](const IntRect&, IntRect*) { return -1; });
    ASSERT_EQ(none.Count(), 2);
    EXPECT_FALSE(none.IsEmittable(0));
    EXPECT_FALSE(none.IsEmittable(1));
    // A 3 between them: one bracket tuplet across both.
    CTupletList joined;
    IntRect window;
    joined.AddTuplet(left, 6, 20, [](const IntRect&, IntRect*) { return -1; });
    joined.AddTuplet(right, 6, 20, [&](const IntRect& w, IntRect* pBox) {
        window = w;
        *pBox = {165, 95, 185, 120};
        return 3;
    });
    ASSERT_EQ(joined.Count(), 1);
    EXPECT_TRUE(joined.IsEmittable(0));
    EXPECT_EQ(joined.At(0).number, 3);
    EXPECT_EQ(joined.At(0).origin, kTupletFromBracket);
    EXPECT_EQ(joined.At(0).box, (IntRect{100, 100, 250, 112}));
    EXPECT_EQ(window.left, 161);
    EXPECT_EQ(window.right, 190);
    // Too far apart (three noteheads or more) they stay halves.
    CTuplet far = right;
    far.box = far.rightHook = IntRect{};
    far.SetRightHook({230, 100, 290, 112});
    CTupletList apart;
    apart.AddTuplet(left, 6, 20, [](const IntRect&, IntRect*) { return -1; });
    apart.AddTuplet(far, 6, 20, [](const IntRect&, IntRect*) { return 3; });
    EXPECT_EQ(apart.Count(), 2);

    // The same 3 found over the beam and in its bracket: the bracket's is
    // kept, the beam's is a duplicate.
    CTuplet beam = joined.At(0);
    beam.origin = kTupletOverBeam;
    beam.numberBox = {165, 95, 185, 120};
    CTuplet bracket = joined.At(0);
    bracket.numberBox = {166, 96, 184, 118};
    CTupletList both;
    both.Append(beam);
    both.Append(bracket);
    EXPECT_FALSE(both.IsEmittable(0));
    EXPECT_TRUE(both.IsEmittable(1));
    EXPECT_EQ(both.FindTupletAt({167, 97, 183, 117}), &both.At(1));
    EXPECT_EQ(both.FindTupletAt({300, 97, 320, 117}), nullptr);
}

TEST(Tuplets, EachIsEmittedOnceOverItsChordsWithoutTouchingThePalettesModeWord)
{
    OneStaffPageScore page;
    ASSERT_TRUE(page.begun);
    CScoreBuilder& builder = *page.builder;
    // Three quarters (code 4) and a half.
    std::vector<CStemChunk*> chords;
    for (const int x : {400, 460, 520, 600}) {
        chords.push_back(builder.EmitChord(0, x, x < 600 ? 4 : 3, 0, 1));
        ASSERT_NE(chords.back(), nullptr);
    }

    CTuplet triplet;
    triplet.side = -1;
    triplet.origin = kTupletOverBeam;
    triplet.SetLeftHook({390, 150, 455, 170});
    triplet.SetRightHook({475, 150, 540, 170});
    triplet.numberBox = {455, 150, 475, 170};
    triplet.SetNumber(3);
    CTuplet again = triplet;
    again.origin = kTupletFromBracket;
    CTuplet overNothing = triplet; // a number over no chord
    for (IntRect* r : {&overNothing.box, &overNothing.leftHook, &overNothing.rightHook, &overNothing.numberBox})
        r->left += 1000, r->right += 1000;
    CTupletList list;
    list.Append(triplet);
    list.Append(again);
    list.Append(overNothing);

    // The GUI's palette is in Delete mode and keeps changing its bits while
    // the job emits; the job works in its own word.
    CPaletteManager& palette = GetPaletteManager();
    const DWORD guiMode = palette.GetMode();
    palette.SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    builder.SetModeFlags(0, 0x8);
    std::atomic<bool> done{false};
    std::thread gui([&] {
        while (!done)
            palette.SetModeFlags(PM_HIDDEN_SYMBOLS, palette.GetMode() ^ PM_HIDDEN_SYMBOLS);
        palette.SetModeFlags(PM_HIDDEN_SYMBOLS, 0);
    });
    const int emitted = list.EmitAll(builder, 0, page.table);
    done = true;
    gui.join();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(palette.GetMode() & (PM_PALETTE_MASK | PM_HIDDEN_SYMBOLS), DWORD(PM_DELETE));
    EXPECT_EQ(builder.GetModeWord(), DWORD(0x8));
    palette.SetModeFlags(~DWORD(0), guiMode);

    std::vector<CTupletChunkData*> tuplets;
    int members = 0;
    for (const CStemChunk* pChord : chords)
        for (CTupletChunkData* pTuplet : pChord->GetTuplets()) {
            if (std::find(tuplets.begin(), tuplets.end(), pTuplet) == tuplets.end())
                tuplets.push_back(pTuplet);
            ++members;
        }
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(members, 3);
    EXPECT_EQ(tuplets[0]->GetActualNotes(), 3);
    EXPECT_EQ(tuplets[0]->GetNormalNotes(), 2);
}

} // namespace qv::test

namespace qv::test {
namespace {

// A staff (top line at row 200, space 20) for a bracket drawn above it,
// and the page's locator once it is drawn.
struct StaffUnderBracket {
    StaffUnderBracket() : bits(1000, 400)
    {
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 200 + 20 * j, 1000, 203 + 20 * j);
    }
    void Locate()
    {
        bits.Runs();
        pTable = &table;
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(0, 1000, 200, 20);
        // The barline pass leaves a column's ink through all five lines.
        table.entries[0].lineThickness = 15;
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
        SetUpStaveParams(locator->ObtainStave(0)->Params(), &table.entries[0], &bits.info, 11, 12, 0);
    }

    TestPage bits;
    StaffTable table;
    StaffTable* pTable = nullptr;
    std::unique_ptr<CPageLocator> locator;
};

// A bracket above the staff: two halves from x 300 to 380 and from 408 to
// 490 on rows 150-151, each with a hook at its outer end, and a digit blob
// between them that the digit reader takes for a 3.
struct BracketPage : StaffUnderBracket {
    BracketPage(int leftHook, int rightHook)
    {
        bits.Fill(300, 150, 380, 152);
        bits.Fill(408, 150, 490, 152);
        auto hook = [&](int x, int length) {
            if (length > 0)
                bits.Fill(x, 150, x + 2, 152 + length);
            else
                bits.Fill(x, 150 + length, x + 2, 152);
        };
        hook(300, leftHook);
        hook(488, rightHook);
        bits.Fill(385, 140, 403, 165);
        Locate();
    }
    CTupletList Find()
    {
        TupletNumberReader reader(*bits.runs, nullptr, [](const IntRect& r) {
            return r.left <= 394 && r.right > 394 && r.top <= 152 && r.bottom > 152 ? 3 : -1;
        });
        // The rows of the two halves, as the curve pass's band scan offers
        // them from the top.
        CTupletList list;
        for (const int y : {150, 151})
            for (const auto& [start, end] : {std::pair{300, 380}, std::pair{408, 490}})
                ExamineTupletBracket(*locator, reader, list, 0, start, end, y);
        return list;
    }
};

int Emittable(const CTupletList& list)
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        n += list.IsEmittable(i) ? 1 : 0;
    return n;
}

} // namespace

TEST(TupletBrackets, TwoHalvesWithShortHooksOneWayAroundANumberAreOneTuplet)
{
    BracketPage page(12, 12);
    const CTupletList list = page.Find();
    ASSERT_EQ(Emittable(list), 1);
    const CTuplet& t = list.At(0);
    EXPECT_EQ(t.number, 3);
    EXPECT_EQ(t.side, -1);
    EXPECT_EQ(t.origin, kTupletFromBracket);
    EXPECT_EQ(t.box.left, 300);
    EXPECT_EQ(t.box.right, 490);
    EXPECT_TRUE(t.NumberCovers({386, 141, 402, 164}));

    const struct {
        const char* name;
        int left;
        int right;
    } refused[] = {
        {"hooks pointing opposite ways", 12, -12},
        {"hooks longer than a space and a half", 32, 32},
        {"hooks shorter than half a space", 7, 7},
    };
    for (const auto& c : refused) {
        BracketPage other(c.left, c.right);
        EXPECT_EQ(Emittable(other.Find()), 0) << c.name;
    }
}

TEST(TupletBrackets, HalvesWithHooksTooShortForTheBandScanAreFoundBesideTheirDigit)
{
    // Hooks of 7 pixels, a third of a space: the band scan takes neither
    // half, the 3 the page read between them finds both.
    const IntRect between{385, 140, 403, 165};
    const struct {
        const char* name;
        int value;
        int rightHook;
        IntRect digit;
        int expected;
    } cases[] = {
        {"a 3 between the halves", 3, 7, between, 1},
        {"a 6 between them", 6, 7, between, 1},
        {"a 4 is no tuplet's number", 4, 7, between, 0},
        {"hooks pointing opposite ways", 3, -7, between, 0},
        {"a 3 further away than two of its widths", 3, 7, {600, 140, 618, 165}, 0},
    };
    for (const auto& c : cases) {
        BracketPage page(7, c.rightHook);
        ASSERT_EQ(Emittable(page.Find()), 0) << c.name;
        TupletNumberReader reader(*page.bits.runs, nullptr, [&](const IntRect& r) {
            const int cx = (c.digit.left + c.digit.right) / 2;
            return r.left <= cx && r.right > cx && r.top <= 152 && r.bottom > 152 ? c.value : -1;
        });
        CTupletList list;
        FindTupletsAtDigits(*page.locator, reader, list, {{c.digit, c.value}});
        EXPECT_EQ(Emittable(list), c.expected) << c.name;
        for (int i = 0; i < list.Count(); ++i)
            if (list.IsEmittable(i)) {
                EXPECT_EQ(list.At(i).number, c.value) << c.name;
                EXPECT_EQ(list.At(i).side, -1) << c.name;
                EXPECT_EQ(list.At(i).box.left, 300) << c.name;
                EXPECT_EQ(list.At(i).box.right, 490) << c.name;
            }
    }
}

namespace {

// One thin line (2 pixels) from x 300 to 490 over the staff whose row at
// x is row(x), broken over the columns [gap), hooks of 12 pixels at both
// ends (down or up), and a blob where a number would stand; no row of the
// line is long enough for the curve pass to offer it.
struct SlopingLinePage : StaffUnderBracket {
    template <typename Row>
    SlopingLinePage(Row row, int hook, std::pair<int, int> gap, IntRect blob)
    {
        for (int x = 300; x < 490; ++x)
            if (x < gap.first || x >= gap.second)
                bits.Fill(x, row(x), x + 1, row(x) + 2);
        for (const int x : {300, 488}) {
            const int y = row(x);
            if (hook > 0)
                bits.Fill(x, y, x + 2, y + 2 + hook);
            else
                bits.Fill(x, y + hook, x + 2, y + 2);
        }
        bits.Fill(blob.left, blob.top, blob.right, blob.bottom);
        Locate();
    }
    CTupletList Find(TupletNumberReader::DigitOcr ocr)
    {
        TupletNumberReader reader(*bits.runs, nullptr, std::move(ocr));
        CTupletList list;
        FindSlantedTupletBrackets(*locator, reader, list);
        return list;
    }
};

} // namespace

TEST(TupletBrackets, ABracketSlopingOverRisingNotesIsFoundAndACurveWithHooksIsNone)
{
    // Rising a pixel in four, broken by a 3 where it passes x 394.
    auto rising = [](int x) { return 150 - (x - 300) / 4; };
    SlopingLinePage page(rising, 12, {380, 408}, {386, 114, 402, 139});
    const CTupletList list = page.Find([](const IntRect& r) {
        return r.left <= 394 && r.right > 394 && r.top <= 126 && r.bottom > 126 ? 3 : -1;
    });
    ASSERT_EQ(Emittable(list), 1);
    const CTuplet* pTuplet = nullptr;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsEmittable(i))
            pTuplet = &list.At(i);
    EXPECT_EQ(pTuplet->number, 3);
    EXPECT_EQ(pTuplet->side, -1);
    EXPECT_EQ(pTuplet->staff, 0);
    EXPECT_EQ(pTuplet->box.left, 300);
    EXPECT_EQ(pTuplet->box.right, 490);

    // A slur's bow rising to the right, hooked at both ends, with ink where
    // a bracket's number would stand and a digit reader that reads a 3 in
    // anything: its middle bows away from the line between its ends.
    auto bow = [](int x) { return 150 - (x - 300) * (x - 300) / 400; };
    SlopingLinePage curve(bow, -12, {0, 0}, {386, 76, 402, 101});
    EXPECT_EQ(Emittable(curve.Find([](const IntRect&) { return 3; })), 0);
}

} // namespace qv::test
