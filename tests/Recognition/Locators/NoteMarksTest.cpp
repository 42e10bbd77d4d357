// Marks, dots and checks of a note group on drawn pages and hand-made
// groups: the dot and tenuto finders, the staccato zone test, the group
// checks that drop wrong heads and short stems, the split of a stem that
// carries two voices and the chord's articulation bytes.
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/NoteGroupChecks.h"
#include "Recognition/Locators/NoteGroupEmission.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/Locators/StemSplit.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/StaveParams.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qv::test {
namespace {

void FillDisc(TestPage& page, int cx, int cy, int r)
{
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                page.Set(x, y);
}

// A group of notes given by position code, head centre row and side.
struct NoteSpec {
    int notePos;
    int centre;
    bool left;
    bool solid = true;
};

CLocStem MakeGroup(int stemTop, int stemBottom, const std::vector<NoteSpec>& notes)
{
    CLocStem stem;
    stem.StemRect = stem.Bounds = IntRect{200, stemTop, 202, stemBottom};
    for (const NoteSpec& n : notes) {
        CLocNote& note = stem.Note(stem.NoteCount++);
        note.Take(n.notePos, IntRect{n.left ? 180 : 202, n.centre - 7, n.left ? 200 : 222, n.centre + 7});
        note.LeftOfStem = n.left ? 1 : 0;
        note.Solid = n.solid ? 1 : 0;
        ++(n.left ? stem.LeftCount : stem.RightCount);
    }
    SortNotes(stem);
    stem.UpdateNoteRects();
    return stem;
}

std::vector<int> Positions(const CLocStem& stem)
{
    std::vector<int> out;
    for (int i = 0; i < stem.NoteCount; ++i)
        out.push_back(stem.NoteOrder[i]->NotePos * (stem.NoteOrder[i]->LeftOfStem ? -1 : 1));
    return out;
}

} // namespace

TEST(NoteMarks, DotsAndTenutoLinesAreFoundOnlyWhereTheirShapeIs)
{
    TestPage page(300, 200);
    FillDisc(page, 50, 50, 5);            // a dot
    page.Fill(100, 40, 140, 60);          // a block, far wider than a dot
    page.Fill(150, 100, 170, 104);        // a tenuto line
    page.Fill(0, 150, 300, 153);          // a line across the whole zone
    const CRunImage& runs = page.Runs();
    MarkZone out;
    // The width is read from the second-outermost edges, as a dot's one
    // stray pixel must not widen it.
    EXPECT_EQ(FindDot(runs, MarkZone{40, 40, 62, 62}, 3, 12, 0, out), 54);
    EXPECT_EQ(out.left, 46);
    EXPECT_EQ(out.bottom, 55);
    EXPECT_EQ(FindDot(runs, MarkZone{95, 35, 145, 65}, 3, 12, 0, out), 0);
    // A zone above the page, or a margin that the dot reaches, finds nothing.
    EXPECT_EQ(FindDot(runs, MarkZone{40, -60, 62, -10}, 3, 12, 0, out), 0);
    EXPECT_EQ(FindDot(runs, MarkZone{40, 40, 58, 62}, 3, 12, 4, out), 0);

    EXPECT_TRUE(FindTenuto(runs, MarkZone{150, 95, 170, 110}, 9, 20, out, true));
    EXPECT_EQ(out.left, 150);
    EXPECT_EQ(out.right, 170);
    EXPECT_FALSE(FindTenuto(runs, MarkZone{0, 145, 300, 160}, 9, 20, out, true));
}

TEST(NoteMarks, AStaccatoIsLookedForAboveOnlyWhenNoneIsBelow)
{
    TestPage page(300, 200);
    page.Fill(100, 60, 102, 120);  // a stem
    FillDisc(page, 101, 50, 5);    // a dot above
    FillDisc(page, 101, 130, 5);   // and one below
    const CRunImage& runs = page.Runs();
    MarkGroup g;
    g.group = MarkZone{90, 60, 112, 120};
    g.lineWeight = 15;
    g.headWidth = 20;
    g.topY = 70;
    g.botY = 110;
    const MarkFind both = DetectStaccatos(runs, g);
    EXPECT_EQ(both.bits, MarkStaccatoBelow);
    page.Fill(95, 124, 108, 140, false);
    page.Runs();
    EXPECT_EQ(DetectStaccatos(*page.runs, g).bits, MarkStaccatoAbove);
}

TEST(NoteGroupChecks, WrongEndHeadsAndShortStemsAreDropped)
{
    StaveParams params;
    params.staffHeight = 80;
    // A stem up whose only head is right of it.
    CLocStem single = MakeGroup(100, 180, {{132, 173, false}});
    single.Direction = 0;
    EXPECT_EQ(DropWrongEndNotes(single), 1);
    EXPECT_EQ(single.NoteCount, 0);
    // Heads left of a stem up stay.
    CLocStem chord = MakeGroup(100, 180, {{132, 173, true}, {134, 163, true}});
    chord.Direction = 0;
    EXPECT_EQ(DropWrongEndNotes(chord), 0);
    EXPECT_EQ(chord.NoteCount, 2);

    // A stem exactly (3S + 4)/8 tall is no group; one pixel taller is.
    StaveParams small;
    small.staffHeight = 40;
    const int limit = (3 * small.staffHeight + 4) / 8;
    for (const int height : {limit, limit + 1}) {
        CLocStem stem = MakeGroup(200 - height, 200, {{132, 201, true}});
        EXPECT_EQ(ValidateNoteGroup(stem, small, false), height == limit ? 1 : 0) << height;
    }
    // Mixed heads keep the solid ones.
    CLocStem mixed = MakeGroup(60, 180, {{132, 173, true}, {136, 133, true, false}});
    EXPECT_EQ(ValidateNoteGroup(mixed, params, false), 0);
    EXPECT_EQ(Positions(mixed), (std::vector<int>{-132}));
}

TEST(NoteGroupChecks, DotsUnderAnotherSymbolAndTenutosOnLedgerLinesGo)
{
    StaveParams params;
    params.staffHeight = 80;
    CLocStem stem = MakeGroup(100, 180, {{132, 173, true}});
    stem.Note(0).DotCount = 1;
    stem.Note(0).DotRect = IntRect{230, 170, 236, 176};
    SetGroupDots(stem);
    EXPECT_EQ(stem.GroupDotCount, 1);
    EXPECT_EQ(DropDotsUnder(stem, IntRect{200, 100, 231, 200}), 1);
    EXPECT_EQ(stem.GroupDotCount, 0);

    stem.MarkFlags = MarkTenutoAbove | MarkTenutoBelow;
    stem.MarkRects[MarkIndex(MarkTenutoAbove)] = IntRect{180, 80, 220, 83};
    stem.MarkRects[MarkIndex(MarkTenutoBelow)] = IntRect{180, 190, 220, 193};
    // The ledger line 6 rows above the lower line: within (S + 5)/10 = 8.
    EXPECT_EQ(DropTenutoOnLedger(stem, IntRect{180, 196, 220, 199}, params), 1);
    EXPECT_EQ(stem.MarkFlags, MarkTenutoAbove);
}

TEST(StemSplit, TwoVoicesOnOneStemPartIntoAnUpperAndALowerGroup)
{
    StaveParams params;
    params.staffHeight = 80;
    // A unison: the head left of the stem stays up, the right one goes down.
    CLocStem unison = MakeGroup(60, 220, {{132, 140, true}, {132, 140, false}});
    EXPECT_EQ(IsTwoVoiceStem(unison, params), 1);
    CLocStem lower;
    SplitTwoVoiceStem(unison, lower);
    EXPECT_EQ(Positions(unison), (std::vector<int>{-132}));
    EXPECT_EQ(Positions(lower), (std::vector<int>{132}));
    EXPECT_EQ(unison.Direction, 0u);
    EXPECT_EQ(lower.Direction, 1u);
    EXPECT_EQ(unison.StemRect.bottom, 140);
    EXPECT_EQ(lower.StemRect.top, 141);

    // Solid and hollow heads part by kind even with a unison among them.
    CLocStem mixed = MakeGroup(60, 220, {{136, 110, true, false}, {132, 140, false}, {132, 140, true, false}});
    CLocStem lowerKind;
    SplitTwoVoiceStem(mixed, lowerKind);
    EXPECT_EQ(lowerKind.NoteCount + mixed.NoteCount, 3);
    for (int i = 0; i < lowerKind.NoteCount; ++i)
        EXPECT_EQ(lowerKind.Note(i).Solid, lowerKind.Note(0).Solid);
    for (int i = 0; i < mixed.NoteCount; ++i)
        EXPECT_NE(mixed.Note(i).Solid, lowerKind.Note(0).Solid);

    // A lower group that already holds 15 notes takes no more; the stem
    // keeps the note.
    CLocStem upper = MakeGroup(60, 220, {{132, 140, true}, {128, 180, false}});
    CLocStem full;
    for (int i = 0; i < 15; ++i)
        full.Note(full.NoteCount++).Take(120 - i, IntRect{202, 300 + 10 * i, 222, 308 + 10 * i});
    EXPECT_THROW(MoveNoteToGroup(upper, full, 1), CLocExc_NoEmptyNote);
    EXPECT_EQ(upper.NoteCount, 2);
    EXPECT_EQ(full.NoteCount, 15);
    full.NoteCount = 14;
    MoveNoteToGroup(upper, full, 1);
    EXPECT_EQ(upper.NoteCount, 1);
    EXPECT_EQ(full.NoteCount, 15);
    EXPECT_EQ(full.Note(14).NotePos, 128);
}

TEST(NoteGroupEmission, MarkBitsBecomeTheChordsArticulationBytes)
{
    struct Case {
        int32_t marks;
        int byte;
        int value;
    };
    const Case cases[] = {
        {MarkStaccatoAbove, ArticulationSet::STACCATO, -1},
        {MarkStaccatoBelow, ArticulationSet::STACCATO, 1},
        {MarkAccentAbove | MarkAccentBelow, ArticulationSet::ACCENT, 1}, // the later bit wins
        {MarkStrongAccentAbove, ArticulationSet::SOFT_ACCENT, -1},
        {MarkTenutoBelow, ArticulationSet::TENUTO, 1},
        {MarkInvMordentAbove, ArticulationSet::MORDENT, -1},
        {MarkMordentBelow, ArticulationSet::INVERTED_MORDENT, 1},
        {MarkUpBow, ArticulationSet::BOWING, -2},
        {MarkDownBow, ArticulationSet::BOWING, -1},
    };
    ArticulationSet plain;
    plain.Init();
    for (const Case& c : cases) {
        const ArticulationSet set = ArticulationsOfMarks(c.marks);
        EXPECT_EQ(int(set[c.byte]), c.value) << c.marks;
        for (int i = 0; i < ArticulationSet::kSize; ++i)
            if (i != c.byte)
                EXPECT_EQ(set[i], plain[i]) << c.marks << " byte " << i;
    }
}

} // namespace qv::test
