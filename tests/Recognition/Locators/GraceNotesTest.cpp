#include "Recognition/Locators/GraceNotes.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestPage;

namespace {

// A stroke length rows long from y = 100 in columns 120-121, a head at its
// foot just left of it, and a dot above it in its column (the column's ink
// then reaches 1.6 spaces however short the stroke).
void DrawGraceNote(TestPage& page, int length)
{
    page.Fill(120, 100, 122, 100 + length);
    page.Fill(110, 100 + length - 8, 120, 100 + length + 8);
    page.Fill(120, 82, 121, 90);
}

} // namespace

TEST(GraceNotes, AStrokeOfOneAndAHalfToThreePointOneSpacesIsAGraceStem)
{
    struct Case {
        int length; // space 20
        bool stem;
    } cases[] = {{28, false}, {30, true}, {62, true}, {64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TestPage page(300, 300);
        DrawGraceNote(page, c.length);
        IntRect zone{90, 80, 130, 200};
        ASSERT_EQ(FindGraceStem(page.Runs(), zone, 20, 20), c.stem);
        if (c.stem) {
            // Narrowed to the stem, a head wide, and down over the head.
            EXPECT_EQ(zone.left, 110);
            EXPECT_EQ(zone.top, 100);
            EXPECT_EQ(zone.bottom, 100 + c.length + 8);
        }
    }
    // A stave line through the head runs on past the zone: the head goes on
    // below it (the zone stopped at the line).
    {
        TestPage page(300, 300);
        DrawGraceNote(page, 40);
        page.Fill(20, 144, 280, 146);
        IntRect zone{90, 80, 130, 200};
        ASSERT_TRUE(FindGraceStem(page.Runs(), zone, 20, 20));
        EXPECT_EQ(zone.bottom, 148);
    }
    // A zone of little ink has no grace stem.
    TestPage empty(300, 300);
    empty.Fill(120, 100, 122, 140);
    IntRect zone{90, 80, 130, 200};
    EXPECT_FALSE(FindGraceStem(empty.Runs(), zone, 20, 20));
}

TEST(GraceNotes, AGraceNoteLeftOfAGroupIsTakenUnlessTheClassifierSaysNoneOrOneIsThere)
{
    TestPage page(400, 400);
    const StaffEntry entry = qv::test::LevelStaffEntry(20, 380, 100, 20);
    for (int j = 0; j < 5; ++j)
        page.Fill(20, 100 + 20 * j, 380, 102 + 20 * j);
    DrawGraceNote(page, 50);
    StaveParams params;
    params.staff = &entry;
    params.plainHeadWidth.mean = 20;
    CLocStem group;
    group.Bounds = IntRect{150, 150, 175, 230}; // the zone: columns 120 to 145
    group.NoteCount = 1;
    // A space (no class above 0) is a grace note as any label but '0'.
    for (const char label : {' ', '0'}) {
        SCOPED_TRACE(int(label));
        CLocMgrGraceNotes graces;
        int asked = 0;
        const bool found = FindGraceNote(page.Runs(), group, 0, params, graces,
                                         [&](const IntRect&) { return ++asked, label; });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(found, label != '0');
        ASSERT_EQ(graces.GetCount(), label != '0' ? 1 : 0);
    }
    // A zone overlapping a grace note's by half of the smaller area adds
    // nothing; less than half adds it.
    CLocMgrGraceNotes graces;
    EXPECT_TRUE(graces.AddGrace(0, IntRect{100, 100, 120, 160}, IntRect{100, 150, 120, 160}, 130));
    EXPECT_FALSE(graces.AddGrace(0, IntRect{110, 100, 130, 160}, IntRect{110, 150, 130, 160}, 130));
    EXPECT_TRUE(graces.AddGrace(0, IntRect{111, 100, 131, 160}, IntRect{111, 150, 131, 160}, 130));
}

TEST(GraceNotes, AGraceNoteAboveTheStaffIsFoundAndItsHeadIsNotMovedByASlurUnderIt)
{
    // Staff lines from y 180, space 20; the group stands inside the staff.
    const StaffEntry entry = qv::test::LevelStaffEntry(20, 380, 180, 20);
    StaveParams params;
    params.staff = &entry;
    params.plainHeadWidth.mean = 20;
    CLocStem group;
    group.Bounds = IntRect{150, 200, 175, 270};
    group.NoteCount = 1;
    const IntRect head{110, 142, 122, 158};
    for (const bool slur : {false, true}) {
        SCOPED_TRACE(slur ? "a slur leaving the head" : "over the staff");
        TestPage page(400, 400);
        for (int j = 0; j < 5; ++j)
            page.Fill(20, 180 + 20 * j, 380, 182 + 20 * j);
        // A stroke from y 100 with the head at its foot a space over the
        // top line: the zone stayed within the staff's lines.
        page.Fill(120, 100, 122, 150);
        page.Fill(head.left, head.top, head.right, head.bottom);
        if (slur)
            for (int y = 158; y < 166; ++y)
                page.Fill(118 + (y - 158), y, 121 + (y - 158), y + 1);
        CLocMgrGraceNotes graces;
        ASSERT_TRUE(FindGraceNote(page.Runs(), group, 0, params, graces, [](const IntRect&) { return '1'; }));
        ASSERT_EQ(graces.GetCount(), 1);
        const auto& item = static_cast<const CLocMgrGraceNotes::TGraceData&>(graces.GetAt(0));
        EXPECT_EQ(item.head.bottom, head.bottom);
        EXPECT_EQ(item.notePos, StavePosCode(params, head));
    }
}
