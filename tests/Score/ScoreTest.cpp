/*
 * Checks a score by itself and then the pool of drawn items. The score tests read back the
 * defaults, change counter, part indices and default tempo of a CScore that mostly has no
 * document; one test hands a score to a document, which then owns it. The pool tests depend on
 * order: an expected index follows from the Allocate and Release calls before it, so a call added
 * in the middle shifts the later numbers.
 */
#include "Score/Score.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/DrawnItemPool.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace qv;

namespace {

struct PoolRecord {
    int owner = 0;
    int value = 0;
};

// A result of 0, 1, 2 and so on means that the index stored in each part equals its position in
// the score.
std::vector<int> Indices(const CScore& score)
{
    std::vector<int> indices;
    for (int i = 0; i < score.GetPartCount(); ++i)
        indices.push_back(score.GetPart(i)->GetIndex());
    return indices;
}

} // namespace

TEST(ScoreTest, NewScore)
{
    CScore score;
    EXPECT_EQ(score.GetTag(), MakeTag("scor"));
    EXPECT_EQ(score.GetId(), 0u);
    EXPECT_EQ(score.GetChangeCounter(), 1);
    EXPECT_EQ(score.GetPartCount(), 0);
    EXPECT_EQ(score.GetDocument(), nullptr);
    EXPECT_EQ(score.GetIdCounter(), nullptr);
    EXPECT_EQ(score.GetDocumentProperties(), nullptr);
    EXPECT_EQ(score.GetTextStyles().GetSize(), 6);
    EXPECT_EQ(score.GetInstrumentTemplates().GetCount(), INSTRUMENT_DEFAULT_COUNT);
    EXPECT_EQ(score.GetFirstOutputLevels()[0], 0xFFFFu);
    EXPECT_EQ(score.GetSecondOutputLevels()[31], 0xFFFFu);
    int unit = 0, dots = 0, rate = 0;
    score.GetDefaultTempo(&unit, &dots, &rate);
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(dots, 0);
    EXPECT_EQ(rate, 100);
    EXPECT_EQ(score.GetDefaultTempoValue(), 100);
}

TEST(ScoreTest, ChangeCounterMovesAndIsNeverZero)
{
    CScore score;
    score.RelayoutParts();
    score.RelayoutParts();
    EXPECT_EQ(score.GetChangeCounter(), 3);
    score.SetViewMode(3);
    EXPECT_EQ(score.GetViewMode(), 3);
    EXPECT_EQ(score.GetChangeCounter(), 4);
    // One step from -1 would give 0, which the counter passes over, so it lands on 1. From INT_MAX
    // it wraps to INT_MIN instead of stopping.
    score.SetChangeCounter(-1);
    score.MoveChangeCounter();
    EXPECT_EQ(score.GetChangeCounter(), 1);
    score.SetChangeCounter(INT_MAX);
    score.MoveChangeCounter();
    EXPECT_EQ(score.GetChangeCounter(), INT_MIN);
}

TEST(ScoreTest, PartsKeepTheirIndexAndTheDrumPartGoesWithItsPart)
{
    CScore score;
    auto* a = new CPart(10);
    auto* b = new CPart(11);
    auto* c = new CPart(12);
    score.AddPart(a);
    score.AddPart(b);
    score.AddPart(c);
    EXPECT_EQ(Indices(score), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c->GetScore(), &score);
    EXPECT_EQ(score.FindPartById(11), b);
    EXPECT_EQ(score.FindPartById(99), nullptr);
    EXPECT_EQ(score.IndexOfPart(c), 2);
    EXPECT_EQ(score.IndexOfPart(nullptr), -1);

    // A part is selected when something in it is.
    b->AttachWithIds(&score, 20, 21, 22, 23, 24);
    b->GetSystemManager()->GetSystem(0)->GetMeasure(0)->SetPendingSelected();
    // The mark on the measure is only pending until this call turns it into a selection of the
    // part that holds it.
    EXPECT_EQ(score.CommitPartSelection(), 1);
    EXPECT_EQ(score.FirstSelectedPart(), b);

    // Part a is the drum part and also the part removed next, so the score must forget it. Parts b
    // and c then move from 1 and 2 to 0 and 1.
    score.SetDrumPart(a);
    score.RemovePart(0);
    EXPECT_EQ(score.GetDrumPart(), nullptr);
    EXPECT_EQ(score.GetPart(0), b);
    EXPECT_EQ(Indices(score), (std::vector<int>{0, 1}));
    score.RemovePart(5); // no such part: nothing happens
    EXPECT_EQ(score.GetPartCount(), 2);

    // Each part's contents come before the part itself.
    CScoreObjectList objects;
    score.CollectObjects(&objects);
    ASSERT_EQ(objects.size(), 7u); // b's measure, system, right barline, staff, left barline; b; c
    EXPECT_EQ(objects[5], b);
    EXPECT_EQ(objects[6], c);
}

TEST(ScoreTest, DefaultTempoInQuarterNotesPerMinute)
{
    struct Case {
        int unit, dots, rate, quarters;
    };
    // Unit 4 is the quarter, and each unit above it halves the rate while each below doubles it:
    // unit 5 at 120 gives 60, unit 2 at 30 gives 120. One dot multiplies by 1.5 and two by 1.75,
    // so 40 becomes 70. Unit 0 leaves the rate as it is.
    const Case cases[] = {
        {4, 0, 100, 100}, {4, 1, 80, 120}, {5, 0, 120, 60}, {3, 0, 60, 120},
        {0, 0, 90, 90},   {4, 2, 40, 70},  {2, 0, 30, 120}, {6, 0, 200, 50},
    };
    for (const Case& c : cases) {
        CScore score;
        score.SetDefaultTempo(c.unit, c.dots, c.rate);
        EXPECT_EQ(score.GetDefaultTempoValue(), c.quarters) << c.unit << "/" << c.dots << "/" << c.rate;
    }
}

TEST(ScoreTest, OnlySettingZeroIsKept)
{
    CScore score;
    EXPECT_EQ(score.GetParam(0), 0);
    // Setting 0 holds a yes or no, so 7 is stored as 1, while a write to setting 1 is dropped and
    // reads back as 0.
    score.SetParam(0, 7);
    EXPECT_EQ(score.GetParam(0), 1);
    score.SetParam(1, 5);
    EXPECT_EQ(score.GetParam(1), 0);
    // With no transaction the value is still set, just without an undo step.
    score.SetParamUndoable(nullptr, 0, 0);
    EXPECT_EQ(score.GetParam(0), 0);
}

TEST(ScoreTest, DocumentOwnsItsScoreAndLendsItsCounter)
{
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    EXPECT_TRUE(document.OwnsScore());
    EXPECT_EQ(pScore->GetDocument(), &document);
    EXPECT_EQ(pScore->GetIdCounter(), document.GetIdCounter());
    EXPECT_NE(pScore->GetDocumentProperties(), nullptr);
}

TEST(DrawnItemPoolTest, HighestFreeIndexFirstAndGrowthByAThousand)
{
    CDrawnItemPool<PoolRecord> pool;
    EXPECT_EQ(pool.GetCapacity(), 1000);
    EXPECT_EQ(pool.Allocate(), 999);
    EXPECT_EQ(pool.Allocate(), 998);
    pool[998].value = 42;
    for (int i = 2; i < 1000; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetFreeCount(), 0);
    // The 1001st record grows the pool; records keep their values.
    EXPECT_EQ(pool.Allocate(), 1999);
    EXPECT_EQ(pool.GetCapacity(), 2000);
    EXPECT_EQ(pool[998].value, 42);
    // A released index is handed out again before the untouched ones: 5 comes back first, then
    // 1998.
    pool.Release(5);
    EXPECT_EQ(pool.Allocate(), 5);
    EXPECT_EQ(pool.Allocate(), 1998);
    // Both indices lie outside 0 to 1999 and are ignored. The growth added 1000 free records, of
    // which 1999 and 1998 are taken, so 998 remain.
    pool.Release(-1);
    pool.Release(2000);
    EXPECT_EQ(pool.GetFreeCount(), 998);
}

TEST(DrawnItemPoolTest, TwelveGrowthsKeepTheThousandStepsTheOrderAndTheRecords)
{
    CDrawnItemPool<PoolRecord> pool;
    for (int block = 0; block < 12; ++block) {
        for (int i = 0; i < 1000; ++i) {
            const int index = pool.Allocate();
            // Each block is handed out from its top down: block 2 runs from 2999 to 2000.
            ASSERT_EQ(index, block * 1000 + 999 - i);
            ASSERT_EQ(pool[index].value, 0);
            // The stored value is never 0, so a record lost or cleared by a later growth shows up
            // in the check after the loop.
            pool[index].value = index + 1;
        }
        EXPECT_EQ(pool.GetCapacity(), (block + 1) * 1000);
        EXPECT_EQ(pool.GetFreeCount(), 0);
    }
    for (int index = 0; index < 12000; ++index)
        ASSERT_EQ(pool[index].value, index + 1);
    pool.Release(5);
    EXPECT_EQ(pool.Allocate(), 5);
    EXPECT_EQ(pool.Allocate(), 12999);
    EXPECT_EQ(pool.GetCapacity(), 13000);
    EXPECT_EQ(pool[12999].value, 0);
    EXPECT_EQ(pool[11999].value, 12000);
}
