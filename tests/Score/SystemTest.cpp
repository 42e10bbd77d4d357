#include "ScoreGrid.h"

#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using test::ScoreGrid;

// A system's measures follow a new order of the staves; each goes to the
// first free slot of its staff, a staff listed twice (as a damaged file
// lists it) keeps its measure in its first slot, and a measure whose staff
// is not listed is handed back as an orphan.
TEST(SystemReorderTest, MeasuresTakeTheFirstFreeSlotOfTheirStaff)
{
    ScoreGrid grid(4, 1);
    CSystem* pSystem = grid.System(0);
    std::vector<CMeasure*> measures;
    std::vector<CStaff*> staves;
    for (int i = 0; i < 4; ++i) {
        measures.push_back(pSystem->GetMeasure(i));
        staves.push_back(measures.back()->GetStaff());
    }

    std::vector<CMeasure*> orphans;
    pSystem->ReorderMeasures({staves[3], staves[1], staves[1], nullptr, staves[0]}, &orphans);
    ASSERT_EQ(pSystem->GetMeasureCount(), 5);
    EXPECT_EQ(pSystem->GetMeasure(0), measures[3]);
    EXPECT_EQ(pSystem->GetMeasure(1), measures[1]);
    EXPECT_EQ(pSystem->GetMeasure(2), nullptr);
    EXPECT_EQ(pSystem->GetMeasure(3), nullptr);
    EXPECT_EQ(pSystem->GetMeasure(4), measures[0]);
    EXPECT_EQ(orphans, std::vector<CMeasure*>{measures[2]});

    // Back to the grid's order: the orphan is gone from the system for good.
    orphans.clear();
    pSystem->ReorderMeasures(staves, &orphans);
    EXPECT_EQ(pSystem->GetMeasure(0), measures[0]);
    EXPECT_EQ(pSystem->GetMeasure(1), measures[1]);
    EXPECT_EQ(pSystem->GetMeasure(2), nullptr);
    EXPECT_EQ(pSystem->GetMeasure(3), measures[3]);
    EXPECT_TRUE(orphans.empty());
    // The orphan belongs to no system now: the caller frees it.
    measures[2]->SetSystem(nullptr);
    delete measures[2];
}

} // namespace
} // namespace qv
