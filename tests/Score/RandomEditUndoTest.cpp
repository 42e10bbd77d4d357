// Random edits through the editing API, undone and redone, must give back
// the score byte for byte: short seeded runs over the yardstick score and
// over score files of the ROZ fixtures (undo_stress runs the long ones).
// Each run names, on failure, the step, the edit and the first differing
// record; the seeds here once found a fault each.
#include "Score/benchmarks/RandomEditDriver.h"
#include "Score/benchmarks/YardstickScore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RandomEditUndoCase {
    const char* name;
    const char* file; // a ROZ fixture, or null for the yardstick score
    uint32_t seed;
    int steps;
    bool stepByStep;
};

void PrintTo(const RandomEditUndoCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class RandomEditUndoTest : public ::testing::TestWithParam<RandomEditUndoCase> {};

TEST_P(RandomEditUndoTest, UndoAndRedoGiveBackTheSavedBytes)
{
    const RandomEditUndoCase& c = GetParam();
    qv::ScoreBuilder build;
    if (c.file == nullptr) {
        build = [](qv::CQuavermill4Doc* pDocument) {
            return qv::BuildYardstickScore(pDocument, 20261214, qv::YardstickSize{3, 16}) > 0;
        };
    } else {
        const std::string path = std::string(QV_ROZ_FIXTURE_DIR) + "/" + c.file + ".roz";
        build = [path](qv::CQuavermill4Doc* pDocument) { return qv::OpenScoreFile(pDocument, path); };
    }
    qv::RandomEditOptions options;
    options.seed = c.seed;
    options.steps = c.steps;
    options.stepByStep = c.stepByStep;
    const qv::RandomEditResult result = qv::RunRandomEdits(build, options);
    EXPECT_TRUE(result.passed) << result.failure;
    // The edits made steps of many kinds, not a run of refusals.
    EXPECT_GT(result.recorded, c.steps * 3 / 4);
    EXPECT_GE(result.kinds.size(), 20u);
}

// Yardstick seed 1 left a staff shorter than its part after a column went
// (its measures outlived it); seed 4 at step 258 gave a column back without
// its clef, seed 10 at step 356 a measure without its key signature, seed
// 22 at step 1955 a column under the time signature before its own; the
// fixtures' column 0 came back with a plain first barline.
INSTANTIATE_TEST_SUITE_P(
    Runs, RandomEditUndoTest,
    ::testing::Values(RandomEditUndoCase{"YardstickAllAtTheEnd", nullptr, 2, 3000, false},
                      RandomEditUndoCase{"YardstickColumnsAndMeasures", nullptr, 1, 400, false},
                      RandomEditUndoCase{"YardstickStepByStep", nullptr, 4, 260, true},
                      RandomEditUndoCase{"YardstickMeasureStepByStep", nullptr, 10, 360, true},
                      RandomEditUndoCase{"YardstickOwnTimeSignature", nullptr, 22, 2000, false},
                      RandomEditUndoCase{"Score586StepByStep", "score-586", 1, 150, true},
                      RandomEditUndoCase{"Score575AllAtTheEnd", "score-575", 7, 1500, false},
                      RandomEditUndoCase{"OldNotationStepByStep", "old-299-notation", 1, 150, true},
                      RandomEditUndoCase{"NotationAllAtTheEnd", "score-notation", 7, 1500, false}),
    [](const ::testing::TestParamInfo<RandomEditUndoCase>& info) { return std::string(info.param.name); });

} // namespace
