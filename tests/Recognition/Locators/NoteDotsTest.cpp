// Augmentation dots beside a head on a drawn staff, read with the real dot
// network: the dot shapes engravers print, and marks right of a head that
// are not dots (a slur's end, a scan's speck).
#include "Recognition/Glyphon/Glyphon.h"
#include "Recognition/Glyphon/PageImage.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/NoteDots.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// A five-line staff of space 20 (lines at rows 99-101, 119-121, ... 179-181)
// with a hollow head on the middle line, its stem down on its left. Lines
// further apart than a whole number of rows keep the spacing the stave
// finder gives, rounded down.
struct DotPage {
    static constexpr int kHeadLeft = 175, kHeadRight = 200, kHeadTop = 130, kHeadBottom = 151;

    explicit DotPage(double space = 20) : bits(400, 260)
    {
        entry = LevelStaffEntry(0, 400, 99, int(space));
        for (int j = 0; j < 5; ++j) {
            const int top = 99 + int(space * j + 0.5);
            bits.Fill(0, top, 400, top + 3);
            for (int k = 0; k < 2; ++k)
                entry.breakpoints[k].lineY[j] = top + 1;
        }
        DrawHeadOval(bits, kHeadLeft, kHeadTop, kHeadRight - kHeadLeft, kHeadBottom - kHeadTop, true);
        bits.Fill(kHeadLeft, 140, kHeadLeft + 2, 210);
    }
    // Rows of a mark from its top row, each [left, right) relative to x.
    void Draw(int x, int top, const std::vector<std::pair<int, int>>& rows)
    {
        for (std::size_t k = 0; k < rows.size(); ++k)
            bits.Fill(x + rows[k].first, top + int(k), x + rows[k].second, top + int(k) + 1);
    }
    // headWidth: the staff's head width as the page measured it.
    int DotsOfTheHead(int headWidth = 25)
    {
        bits.Runs();
        grey = std::make_shared<glyphon::Image>(std::uint32_t(bits.info.width), std::uint32_t(bits.info.height),
                                                glyphon::Image::FormatGray);
        for (int y = 0; y < bits.info.height; ++y)
            for (int x = 0; x < bits.info.width; ++x)
                grey->At(std::uint32_t(x), std::uint32_t(y)) = bits.Get(x, y) ? 0 : 255;
        glyphon::StartPage(engine, grey);
        locator = std::make_unique<CPageLocator>(bits.runs.get(), nullptr);
        locator->SetEngine(&engine);
        CLocStave* stave = locator->ObtainStave(0);
        SetUpStaveParams(stave->Params(), &entry, &bits.info, headWidth - 2, headWidth, 0);
        stave->Params().workBuffers = buffers.table.data();
        CLocStem stem(locator.get());
        stem.StemRect = stem.Bounds = {kHeadLeft, 140, kHeadLeft + 2, 210};
        stem.HasSolid = 0;
        stem.NoteCount = 1;
        stem.Notes[0].HeadRect = {kHeadLeft, kHeadTop, kHeadRight, kHeadBottom};
        stem.Notes[0].NotePos = 132;
        SortNotes(stem);
        stem.UpdateNoteRects();
        FindNoteDots(stem, stave->Params());
        return stem.Notes[0].DotCount;
    }

    TestPage bits;
    StaffEntry entry;
    TestWorkBuffers buffers;
    std::shared_ptr<glyphon::Image> grey;
    glyphon::Glyphon engine;
    std::unique_ptr<CPageLocator> locator;
};

TEST(NoteDots, ADotInTheSpaceAboveALineNoteIsFoundWhateverItsOutline)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> rows;
        int top;
        int dots;
        int headWidth = 25;
        double space = 20;
    };
    const Case cases[] = {
        // Full rows from top to bottom: the outline test alone takes it.
        {"round", {{2, 7}, {1, 8}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {1, 8}, {2, 7}}, 126, 1},
        // One- and two-pixel caps, as one engraver prints its dots: the
        // outline stops short of them and finds the dot wider than tall.
        {"thin caps", {{3, 5}, {1, 7}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 7}, {3, 5}}, 126, 1},
        // A small dot, a third of a space across.
        {"small", {{1, 6}, {0, 7}, {0, 7}, {0, 7}, {0, 7}, {0, 7}, {1, 6}}, 126, 1},
        // A scan's speck a fifth of a space across in the dot's place,
        // which the network takes for a dot, is none: on a page whose
        // heads are narrow the dot search takes blobs that small.
        {"speck", {{0, 4}, {0, 4}, {0, 4}, {0, 4}}, 128, 0, 17},
        // A speck under a quarter of a space, though as wide as a quarter
        // of the spacing rounded down (lines 20.75 apart, spacing 20).
        {"speck on a wider staff", {{0, 5}, {0, 5}, {0, 5}, {0, 5}, {0, 5}}, 128, 0, 17, 20.75},
        // A slur's end hanging into the dot's place is no dot.
        {"slur end",
         {{6, 9}, {6, 9}, {5, 8}, {5, 8}, {4, 7}, {4, 7}, {3, 7}, {2, 7}, {1, 6}, {0, 6}, {0, 5}, {0, 4}, {1, 3}},
         120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotPage page(c.space);
        page.Draw(DotPage::kHeadRight + 7, c.top, c.rows);
        EXPECT_EQ(page.DotsOfTheHead(c.headWidth), c.dots);
    }
}

} // namespace
} // namespace qv::test
