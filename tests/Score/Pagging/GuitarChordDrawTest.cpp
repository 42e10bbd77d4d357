// A guitar chord in a score draws its name and diagram as its appearance
// says, through the drawing context, at its placement.
#include "StaffDesk.h"

#include "Score/GuitarChord.h"
#include "Score/Pagging/ChunkGraphicEntry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using namespace qv::test;

TEST(GuitarChordDraw, AppearanceChoosesNameAndDiagram)
{
    struct Case {
        int override;
        bool bName;
        bool bDiagram;
    };
    // 0: the score's setting (name and diagram); n: appearance n - 1.
    const Case cases[] = {{0, true, true}, {2, false, true}, {3, true, false}, {4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        CGraphicEntryPool pool; // outlives the chord, which gives its entry back
        CGuitarChordChunk chord(1);
        chord.SetName(6, 0, "m", "", "");
        chord.SetAppearanceOverride(c.override);
        std::vector<int> indices;
        chord.Place(&pool, 2000, 500, &indices, 0);
        StaffDesk empty;
        const QImage blank = empty.Finish().copy();
        StaffDesk desk;
        chord.Draw(&desk.dc, chord.GetFirstDrawnItem(), DRAW_ACTIVE, 0);
        EXPECT_EQ(desk.CountWritten("Amin"), c.bName ? 1 : 0);
        const QImage& drawn = desk.Finish();
        // The diagram's lines are ink that no text put there.
        const bool bInk = drawn != blank;
        EXPECT_EQ(bInk, c.bName || c.bDiagram);
        if (c.bDiagram && !c.bName)
            EXPECT_TRUE(desk.Written().empty());
    }
}
