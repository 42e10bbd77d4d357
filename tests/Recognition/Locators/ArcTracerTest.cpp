#include "Recognition/Locators/ArcTracer.h"

#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/Tuplets.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// Level five-line staves of space 20 (3-pixel lines) from x = 50 to 1150,
// the first one's top line at y = 250, the next 300 pixels lower. The staff
// entry's line weight is the barline pass's: the ink of all five lines.
struct CurvePage {
    explicit CurvePage(int staves = 1) : page(1200, 250 + 300 * staves + 200)
    {
        table = std::make_unique<StaffTable>();
        table->staffCount = staves;
        for (int s = 0; s < staves; ++s) {
            const int top = 250 + 300 * s;
            for (int j = 0; j < 5; ++j)
                page.Fill(50, top + 20 * j, 1150, top + 3 + 20 * j);
            table->entries[s] = qv::test::LevelStaffEntry(50, 1150, top, 20);
            table->entries[s].lineThickness = 15;
        }
    }
    // A curve from (x1, y1) to (x2, y2) bulging h pixels up (h > 0) or down,
    // thick pixels thick in its middle and one at its ends.
    void Curve(int x1, int y1, int x2, int y2, int h, int thick = 4)
    {
        for (double x = x1; x <= x2; x += 0.25) {
            const double t = (x - x1) / (x2 - x1);
            const double y = y1 + (y2 - y1) * t - 4.0 * h * t * (1 - t);
            const int th = 1 + int(std::lround((thick - 1) * 4 * t * (1 - t)));
            const int top = int(std::lround(y)) - (h > 0 ? 0 : th - 1);
            page.Fill(int(x), top, int(x) + 1, top + th);
        }
    }
    // A straight line thick pixels thick.
    void Line(int x1, int y1, int x2, int y2, int thick = 2)
    {
        for (double x = x1; x <= x2; x += 0.25) {
            const int y = int(std::lround(y1 + (y2 - y1) * (x - x1) / std::max(x2 - x1, 1)));
            page.Fill(int(x), y, int(x) + 1, y + thick);
        }
    }
    // An ending's line three pixels thick from left to right at row y, with
    // hooks of the depths given (0: none), three pixels wide.
    void Bracket(int left, int right, int y, int leftDepth, int rightDepth)
    {
        page.Fill(left, y, right, y + 3);
        if (leftDepth > 0)
            page.Fill(left, y, left + 3, y + leftDepth);
        if (rightDepth > 0)
            page.Fill(right - 3, y, right, y + rightDepth);
    }
    CArcTracer& Run()
    {
        locator = std::make_unique<CPageLocator>(&page.Runs(), &tablePointer);
        tablePointer = table.get();
        // Noteheads 25 pixels wide, as the stem passes measure them.
        for (int i = 0; i < table->staffCount; ++i)
            locator->SetUpStaveParams(i, &table->entries[i], &page.info, 25, 25, 0);
        CArcTracer& tracer = locator->Arcs();
        tracer.SetAreaReader([this](const IntRect& r) {
            ++reads;
            return readText;
        });
        if (prepare)
            prepare(*locator, tracer);
        tracer.Run(*table);
        return tracer;
    }

    TestPage page;
    std::unique_ptr<StaffTable> table;
    StaffTable* tablePointer = nullptr;
    std::unique_ptr<CPageLocator> locator;
    OcrSymbolList readText;
    int reads = 0;
    // Called with the page's locator and tracer before the pass runs.
    std::function<void(CPageLocator&, CArcTracer&)> prepare;
};

OcrSymbol Read(const char* text, int left, int top, int right, int bottom)
{
    OcrSymbol s;
    s.Recognized = text;
    s.Rect = CRect(left, top, right, bottom);
    return s;
}

} // namespace

TEST(ArcTracer, CurvesAboveAndBelowAStaffAreTiesOrSlursByTheirEndsAndRecordedOnce)
{
    struct Case {
        const char* what;
        int x1, y1, x2, y2, h; // h > 0 bends up
        size_t arcs;
        int kind;
        int below;
    } cases[] = {
        {"a cap over the staff with level ends", 300, 220, 500, 220, 25, 1, kArcTie, 0},
        {"a cap whose right end is 16 rows lower", 300, 204, 560, 220, 30, 1, kArcSlur, 0},
        {"a cup under the staff with level ends", 600, 360, 820, 360, -25, 1, kArcTie, 1},
        {"a cup under the staff rising to the right", 600, 380, 880, 360, -30, 1, kArcSlur, 1},
        // Legs shorter than 0.6 B: a line, no curve.
        {"a flat stroke over the staff", 300, 200, 600, 200, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePage p;
        p.Curve(c.x1, c.y1, c.x2, c.y2, c.h);
        const CArcTracer& tracer = p.Run();
        ASSERT_EQ(tracer.Arcs().size(), c.arcs);
        if (c.arcs == 0)
            continue;
        const CArcheInfo& arc = *tracer.Arcs()[0];
        EXPECT_EQ(arc.kind, c.kind);
        EXPECT_EQ(arc.below, c.below);
        EXPECT_EQ(arc.staff, 0);
        EXPECT_LE(std::abs(arc.start.x - c.x1), 12);
        EXPECT_LE(std::abs(arc.end.x - c.x2), 12);
        EXPECT_LE(std::abs(arc.start.y - c.y1), 6);
        EXPECT_LE(std::abs(arc.end.y - c.y2), 6);
    }
}

TEST(ArcTracer, ABowWithANumberInsideIsATupletAndASlurOverABracketedNumberStaysASlur)
{
    // A bow over the staff (apex at row 195) with a blob under its apex
    // that the digit reader reads as the value given.
    struct Case {
        const char* what;
        int value;
        bool bracketLine; // a bracket's line beside the blob
        bool tuplet;
    } cases[] = {
        {"a 3 in the bow", 3, false, true},
        {"a 1 in the bow is no tuplet's number", 1, false, false},
        {"a 3 with a bracket's line beside it", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePage p;
        p.Curve(300, 220, 500, 220, 25);
        p.page.Fill(391, 203, 409, 229);
        if (c.bracketLine)
            p.page.Fill(340, 215, 385, 217);
        std::unique_ptr<CTupletSteps> steps;
        p.prepare = [&](CPageLocator& locator, CArcTracer& tracer) {
            steps = std::make_unique<CTupletSteps>(
                locator, nullptr,
                [&](const IntRect& r) { return r.left <= 400 && r.right > 400 && r.top <= 216 && r.bottom > 216 ? c.value : -1; },
                std::vector<IntRect>{});
            tracer.SetTupletSteps(steps.get());
        };
        const CArcTracer& tracer = p.Run();
        const CTupletList& tuplets = p.locator->Tuplets();
        int emittable = 0;
        for (int i = 0; i < tuplets.Count(); ++i)
            if (tuplets.IsEmittable(i)) {
                ++emittable;
                EXPECT_EQ(tuplets.At(i).number, 3);
                EXPECT_EQ(tuplets.At(i).side, -1);
                EXPECT_EQ(tuplets.At(i).origin, kTupletFromArc);
                EXPECT_EQ(tuplets.At(i).staff, 0);
            }
        EXPECT_EQ(emittable, c.tuplet ? 1 : 0);
        EXPECT_EQ(tracer.Arcs().size(), c.tuplet ? 0u : 1u);
        p.locator->Arcs().SetTupletSteps(nullptr);
    }
}

TEST(ArcTracer, ACurveBetweenTwoStavesGoesToTheStaffItLiesNearer)
{
    // A cup hanging under staff 0 (bottom line 331) and one just over
    // staff 1 (top line 551): each belongs to the staff nearer to it.
    CurvePage p(2);
    p.Curve(300, 360, 500, 360, -25);
    p.Curve(700, 520, 900, 520, 25);
    const CArcTracer& tracer = p.Run();
    ASSERT_EQ(tracer.Arcs().size(), 2u);
    for (const auto& arc : tracer.Arcs())
        EXPECT_EQ(arc->staff, arc->start.x < 600 ? 0 : 1) << arc->start.x;
}

TEST(ArcTracer, HairpinsAreFoundOnceWithTheirKindOutsideTheStaffOnly)
{
    struct Case {
        const char* what;
        bool crescendo;
        int left, right, apexY, opening;
        size_t found;
        int thick = 2;
    } cases[] = {
        {"a crescendo under the staff", true, 300, 620, 420, 24, 1},
        {"a diminuendo under the staff", false, 300, 620, 420, 24, 1},
        {"a crescendo over the staff", true, 400, 800, 180, 24, 1},
        // Each row's run of a one-pixel leg ends where the next one starts.
        {"a crescendo of one-pixel legs", true, 300, 620, 420, 24, 1, 1},
        {"a diminuendo of one-pixel legs", false, 300, 620, 420, 24, 1, 1},
        // Narrower than two noteheads (W = 25).
        {"a short crescendo", true, 300, 345, 420, 16, 0},
        {"a wedge across the staff's lines", true, 300, 620, 290, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePage p;
        const int apexX = c.crescendo ? c.left : c.right, openX = c.crescendo ? c.right : c.left;
        p.Line(std::min(apexX, openX), c.crescendo ? c.apexY : c.apexY - c.opening / 2, std::max(apexX, openX),
               c.crescendo ? c.apexY - c.opening / 2 : c.apexY, c.thick);
        p.Line(std::min(apexX, openX), c.crescendo ? c.apexY : c.apexY + c.opening / 2, std::max(apexX, openX),
               c.crescendo ? c.apexY + c.opening / 2 : c.apexY, c.thick);
        const CArcTracer& tracer = p.Run();
        int hairpins = 0;
        for (const auto& arc : tracer.Arcs()) {
            if (!arc->IsHairpin())
                continue;
            ++hairpins;
            EXPECT_EQ(arc->kind, c.crescendo ? kArcCrescendo : kArcDiminuendo);
            // A one-pixel leg ends somewhere in its last row's run.
            const int slack = c.thick == 1 ? 15 : 6;
            EXPECT_LE(std::abs(arc->bounds.left - c.left), slack);
            EXPECT_LE(std::abs(arc->bounds.right - c.right), slack);
            EXPECT_GE(arc->bounds.Height(), c.opening - 4);
        }
        EXPECT_EQ(size_t(hairpins), c.found);
    }
}

TEST(ArcTracer, EndingsNeedADeepHookAndALongLineAndReadTheirNumbersBesideTheLeftHook)
{
    // Space 20: a hook counts from 30 rows, a line from five notehead
    // widths (125 pixels).
    struct Case {
        const char* what;
        int left, right, leftDepth, rightDepth;
        size_t found;
        int leftHook, rightHook;
        bool read;
    } cases[] = {
        {"both hooks", 300, 700, 40, 40, 1, 1, 1, true},
        {"the left hook only", 300, 700, 40, 0, 1, 1, 0, true},
        {"the right hook only: no numbers are read", 300, 700, 0, 40, 1, 0, 1, false},
        {"hooks 25 rows deep", 300, 700, 25, 25, 0, 0, 0, false},
        {"a line of 100 pixels", 300, 400, 40, 40, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePage p;
        p.Bracket(c.left, c.right, 170, c.leftDepth, c.rightDepth);
        p.readText = {Read("2", c.left + 8, 178, c.left + 20, 200), Read(".", c.left + 21, 195, c.left + 24, 200),
                      Read("3", c.left + 30, 178, c.left + 42, 200), Read("5", c.left + 200, 178, c.left + 212, 200)};
        const CArcTracer& tracer = p.Run();
        ASSERT_EQ(tracer.Endings().size(), c.found);
        EXPECT_TRUE(std::none_of(tracer.Arcs().begin(), tracer.Arcs().end(),
                                 [](const auto& a) { return !a->IsHairpin(); }))
            << "a bracket is not a curve as well";
        if (c.found == 0)
            continue;
        const CEnding& e = *tracer.Endings()[0];
        EXPECT_EQ(e.staff, 0);
        EXPECT_EQ(e.leftHook, c.leftHook);
        EXPECT_EQ(e.rightHook, c.rightHook);
        EXPECT_LE(std::abs(e.box.left - c.left), 2);
        EXPECT_LE(std::abs(e.box.right - c.right), 2);
        EXPECT_EQ(p.reads > 0, c.read);
        // "2." and "3" next to each other serve endings 2 and 3; the 5 far
        // right is not the bracket's.
        EXPECT_EQ(e.numbers, c.read ? 0b110 : 0);
    }
}

TEST(ArcTracer, ABracketUnderAStaffBelongsToTheStaffBelowAndIsRefusedUnderTheLast)
{
    CurvePage two(2);
    two.Bracket(300, 700, 370, 40, 40); // 39 rows under staff 0, over staff 1
    const CArcTracer& tracer = two.Run();
    ASSERT_EQ(tracer.Endings().size(), 1u);
    EXPECT_EQ(tracer.Endings()[0]->staff, 1);

    CurvePage one(1);
    one.Bracket(300, 700, 370, 40, 40);
    EXPECT_TRUE(one.Run().Endings().empty());
}

TEST(ArcTracer, EndingNumberBits)
{
    const std::string text = "1Il2345678 0x";
    const int bits[] = {1, 1, 1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(EndingNumberBit(text[i]), bits[i]) << text[i];
}

TEST(ArcTracer, AStaffWithoutItsParametersThrowsToTheCallerOfThePass)
{
    // The page pass catches it and keeps the page; the tracer does not
    // swallow it.
    CurvePage p;
    p.Bracket(300, 700, 170, 40, 40);
    p.locator = std::make_unique<CPageLocator>(&p.page.Runs(), &p.tablePointer);
    p.tablePointer = p.table.get();
    EXPECT_THROW(p.locator->Arcs().Run(*p.table), CLocExc);
}
