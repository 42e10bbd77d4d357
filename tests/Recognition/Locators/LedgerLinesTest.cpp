// Line positions beside a stem, and the places along it where heads are
// looked for: a staff of 3-pixel lines (middle rows 100 to 140) with one
// ledger line above it and an up-stem reaching above the ledger line.
#include "Recognition/Locators/LedgerLines.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace qv::test {
namespace {

struct StemPage {
    StemPage() : bits(400, 260)
    {
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, 99 + 10 * j, 400, 102 + 10 * j);
        bits.Fill(185, 89, 216, 92); // a ledger line above the staff
        bits.Fill(200, 70, 202, 138); // the stem
        bits.Runs();
        entry = LevelStaffEntry(0, 400, 99, 10);
        locator = std::make_unique<CPageLocator>(bits.runs.get(), nullptr);
        stave = locator->ObtainStave(0);
        SetUpStaveParams(stave->Params(), &entry, &bits.info, 11, 12, 0);
        stave->Params().workBuffers = buffers.table.data();
    }
    StaveBreakpoint LinesAt(int x) const
    {
        StaveBreakpoint lines;
        lines.x = x;
        StaffEntryLinesAtX(lines, entry);
        return lines;
    }

    TestPage bits;
    StaffEntry entry;
    TestWorkBuffers buffers;
    std::unique_ptr<CPageLocator> locator;
    CLocStave* stave = nullptr;
};

} // namespace

TEST(LedgerLines, PositionsRunTopToBottomAndOnlyNewLinesCount)
{
    StemPage page;
    int32_t positions[32];
    LedgerResult result;
    const IntRect strip{187, 65, 202, 143};
    EXPECT_EQ(LedgerLines(strip, page.LinesAt(195), positions, 32, result, page.stave->Params(), *page.bits.runs, {}),
              1);
    EXPECT_EQ(std::vector<int32_t>(positions, positions + result.count),
              (std::vector<int32_t>{70, 80, 90, 100, 110, 120, 130, 140}));
    EXPECT_EQ(result.topCode, 142); // the ledger line is 138; above it two more, seen nowhere
    EXPECT_EQ(result.newLines, (IntRect{187, 90, 202, 91}));

    // The ledger line inside an excluded band (beam lines) is a position, not a new line.
    EXPECT_EQ(LedgerLines(strip, page.LinesAt(195), positions, 32, result, page.stave->Params(), *page.bits.runs,
                          {187, 85, 202, 95}),
              0);
    EXPECT_EQ(result.count, 8);
    EXPECT_TRUE(result.newLines.IsEmpty());

    // Left of the ledger line: every position still written at line steps, none new.
    EXPECT_EQ(LedgerLines({120, 65, 140, 143}, page.LinesAt(130), positions, 32, result, page.stave->Params(),
                          *page.bits.runs, {}),
              0);
    EXPECT_EQ(std::vector<int32_t>(positions, positions + result.count),
              (std::vector<int32_t>{70, 80, 90, 100, 110, 120, 130, 140}));

    // A strip 3 pixels wide has no positions.
    EXPECT_EQ(LedgerLines({190, 65, 193, 143}, page.LinesAt(191), positions, 32, result, page.stave->Params(),
                          *page.bits.runs, {}),
              0);
    EXPECT_EQ(result.count, 0);
}

TEST(LedgerLines, TriesLieOnEveryLineAndSpaceAlongTheStem)
{
    StemPage page;
    CLocStem& stem = page.stave->GetStem(0);
    stem.StemRect = stem.Bounds = {200, 70, 202, 138};
    EXPECT_EQ(stem.BuildTries(page.stave->Params()), 30);
    EXPECT_EQ(stem.LedgerCount, 1);
    // Both sides from the space... the line two steps above the ledger line
    // (142) down to the bottom line (128).
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        for (int i = 0; i < 15; ++i) {
            const NoteTry& t = stem.Tries[15 * side + i];
            EXPECT_EQ(t.side, side);
            EXPECT_EQ(t.NotePos, 142 - i);
            EXPECT_EQ(StavePosCode(page.stave->Params(), t.rect), t.NotePos);
        }
    }
    EXPECT_EQ(stem.Tries[4].rect, (IntRect{188, 86, 200, 95}));
    EXPECT_EQ(stem.Tries[15].rect.left, 202);
    EXPECT_EQ(stem.Tries[15].rect.right, 214);
    // Built once: asked again, nothing changes.
    stem.Tries[0].NotePos = 0;
    EXPECT_EQ(stem.BuildTries(page.stave->Params()), 30);
    EXPECT_EQ(stem.Tries[0].NotePos, 0);
}

} // namespace qv::test
