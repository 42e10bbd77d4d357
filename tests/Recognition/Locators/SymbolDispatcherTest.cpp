#include "Recognition/Locators/SymbolDispatcher.h"

#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv;
using qv::test::TestPage;
using Candidate = SymbolDispatcher::Candidate;

namespace {

// Two level five-line staves, space 20, their lines 3 pixels thick, the
// first's top line at y = 200, the second's at 500.
struct DispatchPage {
    DispatchPage() : page(1200, 800)
    {
        table = std::make_unique<StaffTable>();
        table->staffCount = 2;
        for (int k = 0; k < 2; ++k) {
            const int top = 200 + 300 * k;
            for (int j = 0; j < 5; ++j)
                page.Fill(50, top + 20 * j, 1150, top + 3 + 20 * j);
            table->entries[k] = qv::test::LevelStaffEntry(50, 1150, top, 20);
        }
    }
    SymbolDispatcher Cut(DispatchRecognizers rec, int flags = dispatch::kPagePasses)
    {
        SymbolDispatcher d(page.Runs(), *table, std::move(rec), flags);
        d.SegmentBands();
        return d;
    }
    TestPage page;
    std::unique_ptr<StaffTable> table;
};

bool Covers(const SizeRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

} // namespace

TEST(SymbolDispatcher, TheInkOffTheLinesIsCutIntoOneCandidateASymbol)
{
    DispatchPage p;
    p.page.Fill(300, 230, 310, 260); // a stroke on the first staff
    p.page.Fill(600, 150, 630, 170); // a blot above it
    p.page.Fill(800, 400, 812, 412); // between the staves
    p.page.Fill(900, 700, 920, 760); // below the last staff
    SymbolDispatcher d = p.Cut({});
    const std::vector<SizeRect> out = d.ExportCandidates();
    // The lines alone give nothing; each symbol one candidate over its ink.
    ASSERT_EQ(out.size(), 4u) << "candidates";
    for (const auto& [x, y] : {std::pair{305, 245}, {615, 160}, {806, 406}, {910, 730}}) {
        int n = 0;
        for (const SizeRect& r : out)
            n += Covers(r, x, y) ? 1 : 0;
        EXPECT_EQ(n, 1) << x << "," << y;
    }
    // Without the gap bands only the staves' own bands are cut (the blot
    // above the staff reaches into its band).
    EXPECT_EQ(p.Cut({}, dispatch::kStaffBands).ExportCandidates().size(), 2u);
}

TEST(SymbolDispatcher, PiecesMergeWhenACornerLiesInsideTheOther)
{
    DispatchPage p;
    SymbolDispatcher d = p.Cut({}, 0);
    // Two pieces sharing an edge: corners of each lie inside the other.
    d.PushMerged(Candidate{100, 100, 120, 110});
    d.PushMerged(Candidate{110, 110, 130, 125});
    ASSERT_EQ(d.Candidates().size(), 1u);
    EXPECT_EQ(d.Candidates()[0].left, 100);
    EXPECT_EQ(d.Candidates()[0].bottom, 125);
    // A bar crossing another without a corner inside it stays apart.
    d.PushMerged(Candidate{300, 140, 340, 144});
    d.PushMerged(Candidate{318, 120, 322, 160});
    EXPECT_EQ(d.Candidates().size(), 3u);
    // A third piece touching both of two merges all three.
    d.PushMerged(Candidate{500, 100, 510, 110});
    d.PushMerged(Candidate{530, 100, 540, 110});
    d.PushMerged(Candidate{505, 105, 535, 108});
    EXPECT_EQ(d.Candidates().size(), 4u);
}

TEST(SymbolDispatcher, ACandidateGoesToTheNearestStaffAndBetweenTwoToTheUpper)
{
    DispatchPage p;
    SymbolDispatcher d = p.Cut({}, 0);
    // The staves' middle lines are rows 241 and 541.
    EXPECT_EQ(d.StaffOfRect(Candidate{400, 230, 410, 250}), 0);
    EXPECT_EQ(d.StaffOfRect(Candidate{400, 530, 410, 550}), 1);
    EXPECT_EQ(d.StaffOfRect(Candidate{400, 381, 410, 401}), 0); // centre 391, 150 from both
    EXPECT_EQ(d.StaffOfRect(Candidate{400, 382, 410, 402}), 1);
    // Left of the staves: the distance to the middle lines' left ends.
    EXPECT_EQ(d.StaffOfRect(Candidate{0, 520, 10, 540}), 1);
}

TEST(SymbolDispatcher, RestsAreTakenAndAnEighthRestCutInTwoIsJoinedAgain)
{
    DispatchPage p;
    // An eighth rest's hook and a stem cut from it, 4 rows apart.
    p.page.Fill(402, 215, 413, 225);
    p.page.Fill(404, 229, 410, 256);
    int asked = 0;
    std::vector<IntRect> stored;
    DispatchRecognizers rec;
    rec.rest = [&](const IntRect& a, int, IntRect* pRest, int* pValue, int* pCode) {
        ++asked;
        // The stem alone reads as an eighth rest; with its hook still.
        if (a.left < 400 || a.right > 416 || a.bottom < 250)
            return false;
        *pRest = a, *pValue = 5, *pCode = 115;
        return true;
    };
    rec.storeRest = [&](int staff, const IntRect& r, int value, int) {
        EXPECT_EQ(staff, 0);
        EXPECT_EQ(value, 5);
        stored.push_back(r);
    };
    SymbolDispatcher d = p.Cut(rec);
    ASSERT_EQ(d.ExportCandidates().size(), 2u);
    d.Run();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_LE(stored[0].top, 216);
    EXPECT_GE(stored[0].bottom, 255);
    EXPECT_TRUE(d.ExportCandidates().empty());
}

TEST(SymbolDispatcher, AFailureToStoreARestOrAWholeNoteDropsThatItemAndNotThePage)
{
    DispatchPage p;
    p.page.Fill(300, 230, 312, 250);
    p.page.Fill(600, 230, 612, 250);
    p.page.Fill(900, 230, 912, 250);
    int stored = 0, wholeAsked = 0, dynamicsAsked = 0;
    DispatchRecognizers rec;
    rec.rest = [](const IntRect& a, int, IntRect* pRest, int* pValue, int* pCode) {
        if (a.left > 350)
            return false;
        *pRest = a, *pValue = 4, *pCode = 114;
        return true;
    };
    rec.storeRest = [&](int, const IntRect&, int, int) {
        ++stored;
        throw CLocExc_NoMemory();
    };
    rec.wholeNote = [&](const IntRect& a, int) {
        ++wholeAsked;
        if (a.left > 650)
            return false;
        throw CLocExc_NoEmptyStem();
    };
    rec.dynamics = [&](const IntRect&, int) {
        ++dynamicsAsked;
        return true;
    };
    SymbolDispatcher d = p.Cut(rec, dispatch::kPagePasses | dispatch::kDynamics);
    ASSERT_NO_THROW(d.Run());
    EXPECT_EQ(stored, 1);
    // The rest and the note count as taken; the third symbol goes on to
    // the next recognisers.
    EXPECT_EQ(wholeAsked, 2);
    EXPECT_EQ(dynamicsAsked, 1);
    EXPECT_TRUE(d.ExportCandidates().empty());
}

TEST(SymbolDispatcher, PairsAreTriedUnlessCancelledAndZeroSizedCandidatesNever)
{
    DispatchPage p;
    // Two halves of a mark, a space apart: only the pair reads as a mark.
    p.page.Fill(400, 140, 410, 160);
    p.page.Fill(420, 140, 430, 160);
    std::vector<IntRect> asked;
    DispatchRecognizers rec;
    rec.dynamics = [&](const IntRect& a, int) {
        asked.push_back(a);
        return a.Width() > 25;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        asked.clear();
        SymbolDispatcher d = p.Cut(rec, dispatch::kPagePasses | dispatch::kDynamics);
        d.PushMerged(Candidate{700, 140, 700, 160}); // one column wide
        int steps = 0;
        d.Run([&] { return cancel; }, [&] { ++steps; });
        EXPECT_EQ(steps, 2);
        for (const IntRect& a : asked)
            EXPECT_NE(a.left, 700);
        // Cancelled: only the two halves were asked; else their pair too.
        EXPECT_EQ(asked.size(), cancel ? 2u : 3u);
        EXPECT_EQ(d.ExportCandidates().size(), cancel ? 3u : 1u);
    }
}

TEST(SymbolDispatcher, WholeNotesDropTheCandidatesTheyCoverAndTheLastRoundTakesTrillsAndFingerings)
{
    DispatchPage p;
    p.page.Fill(300, 230, 330, 252); // under a whole note
    p.page.Fill(500, 150, 520, 170); // a trill
    p.page.Fill(700, 150, 710, 165); // a digit
    p.page.Fill(900, 150, 910, 165); // nothing
    int swaps = 0;
    DispatchRecognizers rec;
    rec.wholeNotes = [](const std::vector<IntRect>& all) {
        EXPECT_EQ(all.size(), 4u);
        return std::vector<IntRect>{IntRect{298, 228, 332, 254}};
    };
    rec.trill = [](const IntRect& a, int) { return a.left >= 490 && a.left < 510; };
    rec.fingering = [](const IntRect& a, int) { return a.left >= 690 && a.left < 710; };
    rec.swapPage = [&] { ++swaps; };
    SymbolDispatcher d = p.Cut(rec);
    d.Run();
    const std::vector<SizeRect> left = d.ExportCandidates();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(Covers(left[0], 905, 160));
    EXPECT_EQ(swaps, 2);
}
