// The automatic drum track as one undo step: its entries and the part that
// plays it, the part kept by id.
#include "Score/Operations/OpScore.h"
#include "Score/Part.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// Gives each entry as name and start, such as "Rock@2". The end measure is left out, so
// comparisons through this helper do not notice a changed end.
std::vector<std::string> Names(const CDrumPatternList& track)
{
    std::vector<std::string> names;
    for (const CDrumData& entry : track.GetEntries())
        names.push_back(std::string(entry.GetName().GetString()) + "@" + std::to_string(entry.GetStartMeasure()));
    return names;
}

// The end is inclusive, so a start of 2 gives the range 2 to 10. The rest of the score is not
// filled with silence.
CDrumPatternList Track(const char* pszName, int nStart)
{
    CDrumData entry;
    entry.SetName(CString(pszName));
    entry.SetStartMeasure(nStart);
    entry.SetEndMeasure(nStart + 8);
    CDrumPatternList track;
    track.Append(entry);
    return track;
}

} // namespace

TEST(DrumTrackOperationTest, UndoAndRedoRestoreTheEntriesAndThePart)
{
    ScoreGrid grid(1, 1);
    CScore* pScore = grid.Score();
    CPart* pPart = pScore->GetPart(0);
    // Taken before the change, as undo has to return to exactly these entries.
    const std::vector<std::string> before = Names(pScore->GetDrumPatternList());

    const CDrumPatternList track = Track("Rock", 2);
    pScore->SetDrumTrackUndoable(grid.Transaction(), track, pPart);
    const std::vector<std::string> after = Names(pScore->GetDrumPatternList());
    EXPECT_EQ(after, Names(track));
    EXPECT_EQ(pScore->GetDrumPart(), pPart);
    // Entries and part must share one step; otherwise a single undo would leave one of them
    // changed.
    EXPECT_EQ(grid.History().GetUndoCount(), 1);

    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(Names(pScore->GetDrumPatternList()), before);
    EXPECT_EQ(pScore->GetDrumPart(), nullptr);
    ASSERT_TRUE(grid.History().Redo());
    EXPECT_EQ(Names(pScore->GetDrumPatternList()), after);
    EXPECT_EQ(pScore->GetDrumPart(), pPart);
}

TEST(DrumTrackOperationTest, APartThatNoLongerExistsGivesNoDrumPart)
{
    CScore score;
    auto* pPart = new CPart(7);
    score.AddPart(pPart);
    const CDrumPatternList track = Track("Waltz", 0);
    // The operation is built while the part is still in the score and applied after its removal,
    // so Apply has to look the part up again. RemovePart takes the index 0, not the id 7. Apply
    // still succeeds and sets the entries.
    COpScoreDrumTrack op(&score, track, pPart);
    score.RemovePart(0);
    EXPECT_TRUE(op.Apply());
    EXPECT_EQ(score.GetDrumPart(), nullptr);
    EXPECT_EQ(Names(score.GetDrumPatternList()), Names(track));
}
