// The play order of a part: repeats with their pass counts and endings,
// da capo, dal segno, fine and coda unrolled into the performed sequence of
// systems, damaged barlines that must still give a finite order, and the
// lookups between entries, systems and times.
#include "Score/Barline.h"
#include "Score/Jump.h"
#include "Score/PlayOrder.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace qv;
using namespace qv::test;

namespace {

// Unscoped, so the values convert to the int fields of Bar and can stand in the case tables
// without a cast.
enum {
    SINGLE = CBarlineChunk::TYPE_SINGLE,
    BEGIN = CBarlineChunk::TYPE_REPEAT_START,
    END = CBarlineChunk::TYPE_REPEAT_END,
    BOTH = CBarlineChunk::TYPE_REPEAT_BOTH,
    FINAL = CBarlineChunk::TYPE_FINAL,
};
enum {
    DC_AL_CODA = CJumpChunk::TYPE_DC_AL_CODA,
    DS_AL_CODA = CJumpChunk::TYPE_DS_AL_CODA,
    DC_AL_FINE = CJumpChunk::TYPE_DC_AL_FINE,
    FINE = CJumpChunk::TYPE_FINE,
    SEGNO = CJumpChunk::TYPE_SEGNO,
    DS_AL_FINE = CJumpChunk::TYPE_DS_AL_FINE,
    CODA = CJumpChunk::TYPE_CODA,
    TO_CODA = CJumpChunk::TYPE_TO_CODA,
    DC = CJumpChunk::TYPE_DC,
    DS = CJumpChunk::TYPE_DS,
};

// Barline `at` opens system `at` and closes system `at` - 1.
struct Bar {
    // Index of the barline, from 0 to the number of systems: a part of 4 systems has barlines 0 to
    // 4, and 4 closes the last system.
    int at = 0;
    int kind = SINGLE;
    // A bit mask of the passes that play the ending opening here, with bit 0 for the first pass:
    // 0b011 is passes one and two, 0b100 the third. Zero opens no ending.
    int endings = 0;
    // One barline may close an ending and open the next, as barline 3 does in
    // FirstAndSecondEnding, so this flag is separate from the mask.
    bool stops = false;
    // Counts at the barline that opens a section, not at its end repeat: RepeatThreeTimes sets 3
    // on barline 1, leaves 2 on barline 3, and the section still plays three times.
    int passes = 2;
    // More than one jump may share a barline, as DC_AL_CODA and CODA do where the coda begins
    // right after the jump back.
    std::vector<int> jumps = {};
};

// A part of nSystems systems joined by single barlines, with the given
// barlines changed.
class PartWithBarlines {
public:
    PartWithBarlines(int nSystems, const std::vector<Bar>& bars)
        : m_grid(1, nSystems, 1000)
    {
        CPart* pPart = m_grid.Score()->GetPart(0);
        // N systems need N + 1 barlines, hence the <=. Without the test for zero systems, an empty
        // part would still get one barline that belongs to no system.
        for (int i = 0; nSystems > 0 && i <= nSystems; ++i) {
            auto* pBarline = new CBarlineChunk(m_grid.NewId(), pPart, SINGLE);
            // Inner barlines are attached on both sides, to the system they close and the one they
            // open. The first has nothing to close and the last nothing to open, and these two
            // tests keep the system index in range.
            if (i > 0)
                pBarline->SetSystem(m_grid.System(i - 1), CBarlineChunk::SIDE_RIGHT_OF_SYSTEM);
            if (i < nSystems)
                pBarline->SetSystem(m_grid.System(i), CBarlineChunk::SIDE_LEFT_OF_SYSTEM);
            // Pushed in order from the left, so that the position in the vector equals Bar::at.
            m_barlines.push_back(pBarline);
        }
        for (const Bar& bar : bars) {
            // The checked at() makes a case with a wrong barline index throw; a negative index
            // turns into a huge size_t and is caught as well.
            CBarlineChunk* pBarline = m_barlines.at(size_t(bar.at));
            // A listed Bar writes all its fields, the defaults too: a row that names only jumps
            // also sets the type to SINGLE and the pass count to 2.
            pBarline->SetParam(CBarlineChunk::PARAM_TYPE, bar.kind);
            pBarline->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, bar.passes);
            pBarline->SetEndingNumbers(bar.endings);
            pBarline->SetEndingStops(bar.stops);
            for (int nType : bar.jumps)
                (new CJumpChunk(m_grid.NewId(), nType))->AttachToBarline(pBarline);
        }
        // Comes last because the order is computed from the barlines as they are at this moment;
        // later changes to them show only after Rebuild().
        BuildPlayOrder(pPart, &order);
    }

    std::vector<int> Indices() const
    {
        std::vector<int> indices;
        for (const CPlayOrderEntry& entry : order)
            indices.push_back(entry.nIndex);
        return indices;
    }
    CSystem* System(int i) const { return m_grid.System(i); }
    CBarlineChunk* Barline(int at) const { return m_barlines.at(size_t(at)); }
    // Needed after a change to a barline. The tests compare the whole sequence afterwards, so they
    // rely on the build replacing the old entries rather than adding to them.
    void Rebuild() { BuildPlayOrder(m_grid.Score()->GetPart(0), &order); }

    // The entries point to systems of m_grid, so a copy of the order must not be used after this
    // object is gone.
    CPlayOrder order;

private:
    ScoreGrid m_grid;
    std::vector<CBarlineChunk*> m_barlines;
};

// Every entry names its own system, and its pass counts the entries of that
// system before it.
void ExpectConsistentEntries(const PartWithBarlines& part)
{
    // Entries met so far for each system index; operator[] starts a new index at 0.
    std::map<int, int> seen;
    for (const CPlayOrderEntry& entry : part.order) {
        // A failing ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_EQ(entry.pSystem, part.System(entry.nIndex));
        // The increment comes after the comparison, so the order 0, 1, 0 must carry the passes 0,
        // 0, 1. The count runs through the whole performance and does not start again after a
        // jump: in 0, 1, 0, 1, 2, 3, 0, 1 the last entry of system 0 has pass 2.
        EXPECT_EQ(entry.nPass, seen[entry.nIndex]++) << "system " << entry.nIndex;
    }
}

struct PlayOrderCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits
    // without spaces.
    const char* name;
    int systems;
    std::vector<Bar> bars;
    // Zero-based system indices in the order they are performed.
    std::vector<int> expected;
};

class PlayOrderCases : public ::testing::TestWithParam<PlayOrderCase> {};

} // namespace

TEST_P(PlayOrderCases, UnrollsToTheExpectedSystems)
{
    const PlayOrderCase& c = GetParam();
    PartWithBarlines part(c.systems, c.bars);
    EXPECT_EQ(part.Indices(), c.expected);
    ExpectConsistentEntries(part);
}

// Each row runs as a test of its own. To trace one, take FirstAndSecondEnding: systems 0 and 1
// play, then 2 as the first ending; the end repeat at barline 3 leads back to 0. On the second
// pass the mask at barline 2 lacks bit 1, so system 2 is skipped and 3 plays as the second ending,
// then 4. In DaCapoAlFine the fine at barline 2 is ignored until the da capo has been taken, and
// then ends the music after system 1.
INSTANTIATE_TEST_SUITE_P(
    PlayOrder, PlayOrderCases,
    ::testing::Values(
        PlayOrderCase{"NoRepeatsOrJumps", 4, {{.at = 4, .kind = FINAL}}, {0, 1, 2, 3}},
        PlayOrderCase{"RepeatTwice", 4, {{.at = 1, .kind = BEGIN}, {.at = 3, .kind = END}}, {0, 1, 2, 1, 2, 3}},
        PlayOrderCase{"RepeatThreeTimes",
                      4,
                      {{.at = 1, .kind = BEGIN, .passes = 3}, {.at = 3, .kind = END}},
                      {0, 1, 2, 1, 2, 1, 2, 3}},
        PlayOrderCase{"EndRepeatWithoutBeginRepeatsFromTheStart", 4, {{.at = 2, .kind = END}}, {0, 1, 0, 1, 2, 3}},
        PlayOrderCase{"AnEndRepeatAfterAnotherRepeatsFromIt",
                      6,
                      {{.at = 1, .kind = BEGIN}, {.at = 3, .kind = END}, {.at = 5, .kind = END}},
                      {0, 1, 2, 1, 2, 3, 4, 3, 4, 5}},
        PlayOrderCase{"AnEndRepeatAfterAnotherFromTheStartRepeatsFromIt",
                      3,
                      {{.at = 1, .kind = END}, {.at = 2, .kind = END}},
                      {0, 0, 1, 1, 2}},
        PlayOrderCase{"TwoSectionsBackToBack",
                      3,
                      {{.at = 1, .kind = BOTH}, {.at = 2, .kind = END}},
                      {0, 0, 1, 1, 2}},
        PlayOrderCase{"FirstAndSecondEnding",
                      5,
                      {{.at = 0, .kind = BEGIN},
                       {.at = 2, .endings = 1},
                       {.at = 3, .kind = END, .endings = 2, .stops = true},
                       {.at = 4, .stops = true}},
                      {0, 1, 2, 0, 1, 3, 4}},
        PlayOrderCase{"EndingOfTwoPassesInThreePasses",
                      5,
                      {{.at = 1, .kind = BEGIN, .passes = 3},
                       {.at = 2, .endings = 0b011},
                       {.at = 3, .kind = END, .endings = 0b100, .stops = true},
                       {.at = 4, .stops = true}},
                      {0, 1, 2, 1, 2, 1, 3, 4}},
        // The second ending opens with a start repeat of three passes, so
        // it is played three times before the music goes on.
        PlayOrderCase{"SecondEndingRepeatedItself",
                      4,
                      {{.at = 0, .kind = BEGIN},
                       {.at = 1, .endings = 1},
                       {.at = 2, .kind = BOTH, .endings = 2, .passes = 3},
                       {.at = 3, .kind = END, .stops = true}},
                      {0, 1, 0, 2, 2, 2, 3}},
        // A repeat count from a file past the 32 passes a section holds.
        PlayOrderCase{"RepeatedEndingWithAHugeCountStopsAtTheLastPass",
                      4,
                      {{.at = 0, .kind = BEGIN},
                       {.at = 1, .endings = 1},
                       {.at = 2, .kind = BOTH, .endings = 2, .passes = 100000},
                       {.at = 3, .kind = END, .stops = true}},
                      [] {
                          // Systems 0 and 1 use up the first pass, which leaves 31 of the 32 for
                          // the second ending in system 2. Its start repeat asks for 100000, so
                          // the limit decides and the music goes on to system 3.
                          std::vector<int> order{0, 1, 0};
                          order.insert(order.end(), 31, 2);
                          order.push_back(3);
                          return order;
                      }()},
        PlayOrderCase{"EndingsWithoutBeginRepeatFromTheStart",
                      4,
                      {{.at = 1, .endings = 1},
                       {.at = 2, .kind = END, .endings = 2, .stops = true},
                       {.at = 3, .stops = true}},
                      {0, 1, 0, 2, 3}},
        PlayOrderCase{"DaCapoAlFine",
                      4,
                      {{.at = 2, .jumps = {FINE}}, {.at = 4, .jumps = {DC_AL_FINE}}},
                      {0, 1, 2, 3, 0, 1}},
        PlayOrderCase{"DaCapoAlFineSkipsTheRepeatOnTheWayBack",
                      4,
                      {{.at = 2, .kind = END, .jumps = {FINE}}, {.at = 4, .jumps = {DC_AL_FINE}}},
                      {0, 1, 0, 1, 2, 3, 0, 1}},
        // After a D.C. or D.S. a section plays once, with its last ending.
        PlayOrderCase{"DaCapoAlFineTakesTheSecondEndingOnTheWayBack",
                      5,
                      {{.at = 0, .kind = BEGIN},
                       {.at = 2, .endings = 1},
                       {.at = 3, .kind = END, .endings = 2, .stops = true},
                       {.at = 4, .stops = true, .jumps = {FINE}},
                       {.at = 5, .jumps = {DC_AL_FINE}}},
                      {0, 1, 2, 0, 1, 3, 4, 0, 1, 3}},
        PlayOrderCase{"DalSegnoAlFineTakesNoRepeatOnTheWayBack",
                      5,
                      {{.at = 1, .kind = BEGIN, .jumps = {SEGNO}},
                       {.at = 3, .kind = END},
                       {.at = 4, .jumps = {FINE}},
                       {.at = 5, .jumps = {DS_AL_FINE}}},
                      {0, 1, 2, 1, 2, 3, 4, 1, 2, 3}},
        PlayOrderCase{"DaCapoAtTheEndTakesNoRepeat",
                      4,
                      {{.at = 1, .kind = BEGIN}, {.at = 3, .kind = END}, {.at = 4, .jumps = {DC}}},
                      {0, 1, 2, 1, 2, 3, 0, 1, 2, 3}},
        PlayOrderCase{"DalSegnoAlFine",
                      4,
                      {{.at = 1, .jumps = {SEGNO}}, {.at = 3, .jumps = {FINE}}, {.at = 4, .jumps = {DS_AL_FINE}}},
                      {0, 1, 2, 3, 1, 2}},
        PlayOrderCase{"DalSegnoToTheEnd",
                      5,
                      {{.at = 2, .jumps = {SEGNO}}, {.at = 4, .jumps = {DS}}},
                      {0, 1, 2, 3, 2, 3, 4}},
        PlayOrderCase{"DaCapoAtTheEnd", 3, {{.at = 3, .jumps = {DC}}}, {0, 1, 2, 0, 1, 2}},
        PlayOrderCase{"DaCapoInTheMiddleGoesOnPastItsMark", 3, {{.at = 2, .jumps = {DC}}}, {0, 1, 0, 1, 2}},
        PlayOrderCase{"DaCapoAlCodaWithToCoda",
                      6,
                      {{.at = 2, .jumps = {TO_CODA}}, {.at = 4, .jumps = {DC_AL_CODA, CODA}}},
                      {0, 1, 2, 3, 0, 1, 4, 5}},
        PlayOrderCase{"DalSegnoAlCodaWithToCoda",
                      6,
                      {{.at = 1, .jumps = {SEGNO}},
                       {.at = 3, .jumps = {TO_CODA}},
                       {.at = 4, .jumps = {DS_AL_CODA, CODA}}},
                      {0, 1, 2, 3, 1, 2, 4, 5}},
        PlayOrderCase{"ToCodaAloneJumpsAtOnce",
                      5,
                      {{.at = 2, .jumps = {TO_CODA}}, {.at = 4, .jumps = {CODA}}},
                      {0, 1, 4}},
        PlayOrderCase{"DaCapoInsideARepeatWaitsForTheLastPass",
                      4,
                      {{.at = 1, .kind = BEGIN}, {.at = 3, .kind = END, .jumps = {DC}}},
                      {0, 1, 2, 1, 2, 0, 1, 2, 3}},
        PlayOrderCase{"DaCapoAlFineInsideARepeatWaitsForTheSecondPass",
                      4,
                      {{.at = 1, .kind = BEGIN, .jumps = {FINE}}, {.at = 3, .kind = END, .jumps = {DC_AL_FINE}}},
                      {0, 1, 2, 1, 2, 0}},
        // Damaged or unfinished structures still end.
        PlayOrderCase{"DalSegnoWithoutSegnoIsPassedOver", 3, {{.at = 2, .jumps = {DS}}}, {0, 1, 2}},
        PlayOrderCase{"ToCodaWithoutCodaIsPassedOver", 3, {{.at = 1, .jumps = {TO_CODA}}}, {0, 1, 2}},
        PlayOrderCase{"DaCapoAlFineWithoutFineIsPassedOver", 3, {{.at = 1, .jumps = {DC_AL_FINE}}}, {0, 1, 2}},
        PlayOrderCase{"DalSegnoInARepeatWithoutSegnoIsPassedOver",
                      3,
                      {{.at = 1, .kind = BEGIN}, {.at = 2, .kind = END, .jumps = {DS}}},
                      {0, 1, 1, 2}},
        PlayOrderCase{"PassCountZeroPlaysOnce",
                      3,
                      {{.at = 1, .kind = BEGIN, .passes = 0}, {.at = 2, .kind = END}},
                      {0, 1, 2}},
        PlayOrderCase{"DalSegnoBackInsideItsOwnSectionOnce",
                      3,
                      {{.at = 0, .kind = BEGIN, .jumps = {SEGNO}}, {.at = 2, .kind = END, .jumps = {DS}}},
                      {0, 1, 0, 1, 0, 1, 2}}),
    [](const ::testing::TestParamInfo<PlayOrderCase>& info) { return std::string(info.param.name); });

// Every barline may carry any style, endings, pass count and jumps: the
// order stays finite and consistent. Each jump is taken once and a section
// plays at most 64 passes, which bounds its length.
TEST(PlayOrderTest, ArbitraryBarlinesGiveAFiniteOrder)
{
    // The fixed seed gives the same barlines on every run, so a failing round can be repeated.
    // Adding, removing or reordering a draw changes all the barlines that follow.
    std::mt19937 random(33);
    const int kSystems = 8;
    for (int round = 0; round < 300; ++round) {
        std::vector<Bar> bars;
        for (int at = 0; at <= kSystems; ++at) {
            // The ranges go beyond sensible input on purpose: one mask in four uses all 32 bits
            // and may be negative, the others lie between 0 and 7, and pass counts run from -20 to
            // 279, taking in zero and values above 32.
            Bar bar{.at = at,
                    .kind = int(random() % 9),
                    .endings = int(random() % 4 == 0 ? random() : random() % 8),
                    .stops = random() % 3 == 0,
                    .passes = int(random() % 300) - 20};
            // Each jump type has a chance of one in six, about two jumps per barline, so
            // contradictory jumps often meet at one place.
            for (int nType = 1; nType <= 12; ++nType) {
                if (random() % 6 == 0)
                    bar.jumps.push_back(nType);
            }
            bars.push_back(bar);
        }
        // An order without end would never get past this constructor; the check below catches
        // those that are finite but too long.
        PartWithBarlines part(kSystems, bars);
        // For 8 systems the limit is 8 * 64 * 64 = 32768 entries.
        ASSERT_LE(part.order.size(), size_t(kSystems * 64 * 64)) << "round " << round;
        ExpectConsistentEntries(part);
    }
}

// A count set at the barline found from a section's end (as a file's
// backward repeat gives it) is the count the section is played with.
TEST(PlayOrderTest, TheBarlineFoundFromASectionsEndHoldsItsCount)
{
    struct Case {
        const char* name;
        int systems;
        std::vector<Bar> bars;
        int last;    // the system the section ends with
        int opening; // the barline expected to hold its count
        // The order after the count has been raised to 3, not the one the bars give at first with
        // their default of 2.
        std::vector<int> expected;
    };
    // In AfterAnotherSection barline 3 both ends the first section and opens the second. Raising
    // its count gives systems 3 and 4 a third pass, while 1 and 2 still play twice. FromTheStart
    // shows that a plain single barline can hold the count as well.
    const Case cases[] = {
        {"BeginRepeat", 4, {{.at = 1, .kind = BEGIN}, {.at = 3, .kind = END}}, 2, 1, {0, 1, 2, 1, 2, 1, 2, 3}},
        {"FromTheStart", 4, {{.at = 2, .kind = END}}, 1, 0, {0, 1, 0, 1, 0, 1, 2, 3}},
        {"AfterAnotherSection",
         6,
         {{.at = 1, .kind = BEGIN}, {.at = 3, .kind = END}, {.at = 5, .kind = END}},
         4,
         3,
         {0, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4, 5}},
        {"BackToBack", 3, {{.at = 1, .kind = BOTH}, {.at = 2, .kind = END}}, 1, 1, {0, 0, 1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        PartWithBarlines part(c.systems, c.bars);
        CBarlineChunk* pOpening = SectionOpeningBarline(part.System(c.last));
        // Has to be an ASSERT, since the pointer is used on the next line.
        ASSERT_EQ(pOpening, part.Barline(c.opening)) << c.name;
        pOpening->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, 3);
        part.Rebuild();
        EXPECT_EQ(part.Indices(), c.expected) << c.name;
    }
    EXPECT_EQ(SectionOpeningBarline(nullptr), nullptr);
}

TEST(PlayOrderTest, EmptyPartHasAnEmptyOrder)
{
    PartWithBarlines part(0, {});
    EXPECT_TRUE(IsOrderEmpty(part.order));
    // With no entries there is no last one to fall back on, so the answer is -1 for any time.
    EXPECT_EQ(IndexAtTime(part.order, 0, [](const CSystem*) { return 100; }), -1);
}

TEST(PlayOrderTest, SystemsAreFoundFromTheirNearestPlayedNeighbours)
{
    // Systems 2 and 3 are skipped by the jump to the coda.
    PartWithBarlines part(6, {{.at = 2, .jumps = {TO_CODA}}, {.at = 4, .jumps = {CODA}}});
    // The numbers below are positions in this order, not system indices: system 4 is entry 2.
    ASSERT_EQ(part.Indices(), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(FindEntryOfSystem(part.order, part.System(4), false, false), 2);
    // With both flags off only the system itself counts, and an unplayed one gives -1.
    EXPECT_EQ(FindEntryOfSystem(part.order, part.System(2), false, false), -1);
    // The first flag lets the search go on to later systems: 3 is not played either, so it ends at
    // system 4, entry 2. The second flag searches earlier ones and finds system 1, entry 1.
    EXPECT_EQ(FindEntryOfSystem(part.order, part.System(2), true, false), 2);
    EXPECT_EQ(FindEntryOfSystem(part.order, part.System(2), false, true), 1);
    // One step each way in turn: system 3 reaches system 4 first.
    EXPECT_EQ(FindEntryOfSystem(part.order, part.System(3), true, true), 2);
    // System 2 looks at system 3 (not played), then at system 1.
    EXPECT_EQ(FindEntryOfSystem(part.order, part.System(2), true, true), 1);
}

TEST(PlayOrderTest, TimesMapToEntriesByTheLengthsOfTheirSystems)
{
    // The end repeat on the closing barline has no start repeat, so the whole part plays twice.
    PartWithBarlines part(3, {{.at = 3, .kind = END}});
    ASSERT_EQ(part.Indices(), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // System 1 has nothing to play.
    auto lengthOf = [&part](const CSystem* pSystem) -> std::int64_t { return pSystem == part.System(1) ? 0 : 100; };
    // Each time through gives 100 + 0 + 100, and there are two.
    EXPECT_EQ(TotalLength(part.order, lengthOf), 400);
    EXPECT_EQ(StartTimeOf(part.order, 0, lengthOf), 0);
    // Indices outside the order are clamped: a negative one gives the start, one past the end the
    // total length.
    EXPECT_EQ(StartTimeOf(part.order, -3, lengthOf), 0);
    // Entries 0 to 3 come before it, with lengths 100, 0, 100 and 100.
    EXPECT_EQ(StartTimeOf(part.order, 4, lengthOf), 300);
    EXPECT_EQ(StartTimeOf(part.order, 99, lengthOf), 400);
    EXPECT_EQ(IndexAtTime(part.order, 0, lengthOf), 0);
    // Entry 0 covers times 0 to 99 and entry 1 has no length, so 100 to 199 belong to entry 2. An
    // entry of zero length is never the answer here.
    EXPECT_EQ(IndexAtTime(part.order, 150, lengthOf), 2);
    EXPECT_EQ(IndexAtTime(part.order, 250, lengthOf), 3);
    EXPECT_EQ(IndexAtTime(part.order, 399, lengthOf), 5);
    // A time past the end stays on the last entry instead of giving -1.
    EXPECT_EQ(IndexAtTime(part.order, 5000, lengthOf), 5);
}
