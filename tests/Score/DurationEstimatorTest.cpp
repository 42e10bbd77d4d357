// Durations of recognised tablature estimated from the spacing of its
// chords, measured against the typical measure length of the system.
#include "Ids/StringIds.h"
#include "Score/DurationEstimator.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "Score/TabStem.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kDurationEstimatorQuarter = 4;
constexpr int kQuarterTicks = TICKS_PER_WHOLE / 4;

// Staff 0 is a notation staff, staff 1 a tablature staff.
class DurationEstimatorTest : public ::testing::Test {
protected:
    DurationEstimatorTest() { m_grid.InsertClef(Tab(), 0, CClefChunk::TYPE_TABLATURE); }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* Notation() { return m_grid.Measure(0, 0); }
    CMeasure* Tab() { return m_grid.Measure(1, 0); }
    // Chords of the duration codes one after another in the notation staff.
    void Fill(CMeasure* pMeasure, const std::vector<int>& codes)
    {
        int x = 1000;
        for (int code : codes) {
            CVerticalEventChunk* pEvent = m_grid.InsertEvent(pMeasure, x);
            T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            T()->InsertNote(T()->InsertStem(pEvent, 0, code), 0x88004);
            T()->End();
            x += 4000;
        }
        pMeasure->RebuildVerticalEvents(0);
    }
    // Quarter tablature chords in the given voice at the x places.
    std::vector<CDurationChunk*> TabChords(const std::vector<int>& xs, int nVoice = 0)
    {
        std::vector<CDurationChunk*> chords;
        for (int x : xs) {
            CVerticalEventChunk* pEvent = m_grid.InsertEvent(Tab(), x);
            T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            chords.push_back(T()->InsertTabStem(pEvent, nVoice, kDurationEstimatorQuarter));
            T()->End();
        }
        return chords;
    }
    CTimeSignatureChunk* TimeSignature(int nNumerator, int nDenominator)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTimeSignatureChunk* pTime = T()->InsertTimeSignature(m_grid.System(0), m_grid.NewId());
        T()->End();
        pTime->Set(nNumerator, nDenominator, true);
        return pTime;
    }
    int Typical() { return DurationEstimator::TypicalMeasureLength(m_grid.System(0)); }

    ScoreGrid m_grid{2, 1};
};

} // namespace

TEST_F(DurationEstimatorTest, TypicalLengthCountsFilledMeasures)
{
    // Nothing counted and no time signature: a whole note.
    EXPECT_EQ(Typical(), TICKS_PER_WHOLE);
    // Tablature measures do not count; three quarters on the notation staff do.
    TabChords({1000, 9000});
    Tab()->RebuildVerticalEvents(0);
    Fill(Notation(), {kDurationEstimatorQuarter, kDurationEstimatorQuarter, kDurationEstimatorQuarter});
    EXPECT_EQ(Typical(), 3 * kQuarterTicks);
    // A hidden measure does not count.
    Notation()->SetVisible(false);
    EXPECT_EQ(Typical(), TICKS_PER_WHOLE);
    Notation()->SetVisible(true);
    // The time signature counts once more; on a tie the first length wins.
    TimeSignature(4, 4);
    EXPECT_EQ(Typical(), 3 * kQuarterTicks);
}

TEST_F(DurationEstimatorTest, TypicalLengthRoundsToTheNearestEighth)
{
    // A quarter and a sixteenth: two and a half eighths make three.
    Fill(Notation(), {kDurationEstimatorQuarter, 6});
    ASSERT_EQ(Notation()->GetContentLength(), kQuarterTicks + kQuarterTicks / 4);
    EXPECT_EQ(Typical(), 3 * TICKS_PER_WHOLE / 8);
}

TEST_F(DurationEstimatorTest, ChordsTakeTheDurationsTheirSpacingSuggests)
{
    struct Case {
        const char* name;
        std::vector<int> xs;
        std::vector<std::pair<int, int>> expected; // code, dots
    };
    const Case cases[] = {
        // 0 and 50 percent of the span: two halves.
        {"halves", {0, 16384}, {{3, 0}, {3, 0}}},
        // 62.5 percent lies as far from a half as from a dotted half: the
        // later candidate, the dotted one, wins; a quarter fills the rest.
        {"tie", {0, 20480}, {{3, 1}, {4, 0}}},
        // The span runs from the first event to the measure's end.
        {"from the first event", {16384, 24576}, {{3, 0}, {3, 0}}},
        // Four even chords: quarters.
        {"quarters", {0, 8192, 16384, 24576}, {{4, 0}, {4, 0}, {4, 0}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A measure area narrower than the 32768 places of a measure.
        ScoreGrid grid(1, 1, 10000);
        grid.InsertClef(grid.Measure(0, 0), 0, CClefChunk::TYPE_TABLATURE);
        std::vector<CDurationChunk*> chords;
        for (int x : c.xs) {
            CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), x);
            grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            chords.push_back(grid.Transaction()->InsertTabStem(pEvent, 0, 7));
            grid.Transaction()->End();
        }
        DurationEstimator estimator;
        estimator.Run(grid.Measure(0, 0));
        EXPECT_EQ(estimator.GetReferenceLength(), TICKS_PER_WHOLE);
        EXPECT_EQ(estimator.GetCandidates().size(), 18u);
        ASSERT_EQ(chords.size(), c.expected.size());
        for (size_t i = 0; i < chords.size(); ++i) {
            EXPECT_EQ(chords[i]->GetDurationCode(), c.expected[i].first) << i;
            EXPECT_EQ(chords[i]->GetDots(), c.expected[i].second) << i;
        }
    }
}

TEST_F(DurationEstimatorTest, TheMeasureRetimesAndMeasuresAgainstTheSystem)
{
    // The notation staff fills 3/4, so two tablature chords half a span
    // apart share three quarters between them.
    Fill(Notation(), {kDurationEstimatorQuarter, kDurationEstimatorQuarter, kDurationEstimatorQuarter});
    std::vector<CDurationChunk*> chords = TabChords({0, 16384});
    Tab()->GuessDurations();
    EXPECT_EQ(chords[0]->GetDurationCode(), 4);
    EXPECT_EQ(chords[0]->GetDots(), 1);
    EXPECT_EQ(chords[1]->GetDurationCode(), 4);
    EXPECT_EQ(chords[1]->GetDots(), 1);
    // The measure's times follow.
    EXPECT_EQ(chords[1]->GetVerticalEvent()->GetEventTime(), kQuarterTicks * 3 / 2);
    EXPECT_EQ(Tab()->GetContentLength(), 3 * kQuarterTicks);
}

TEST_F(DurationEstimatorTest, NothingInTheFirstVoiceChangesNothing)
{
    DurationEstimator estimator;
    estimator.Run(Tab());
    EXPECT_TRUE(estimator.GetSolutions().empty());
    std::vector<CDurationChunk*> chords = TabChords({0, 16384}, 1);
    estimator.Run(Tab());
    EXPECT_TRUE(estimator.GetEvents().empty());
    EXPECT_TRUE(estimator.GetSolutions().empty());
    EXPECT_EQ(chords[0]->GetDurationCode(), kDurationEstimatorQuarter);
    EXPECT_EQ(chords[1]->GetDurationCode(), kDurationEstimatorQuarter);
}
