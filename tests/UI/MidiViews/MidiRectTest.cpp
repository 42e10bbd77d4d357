// The rectangles the MIDI views draw and hit-test: edges belong to an item,
// a program change is hit only inside its triangle, highlights of a tied
// note's pieces count together and never below zero, and a cleared cell
// leaves no item behind for its events.
#include "MIDI/MidiNote.h"
#include "UI/MidiViews/MidiRect.h"
#include "UI/MidiViews/MidiViewBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

struct MidiRectHitCase {
    int x;
    int y;
    bool hit;
};

TEST(MidiRectTest, AnItemIsHitOnItsEdgesAndMissedOnePixelBeyond)
{
    CMidiMeasureRect cell(nullptr, nullptr);
    cell.SetRect(100, 0, 580, 1000);
    auto pItem = std::make_unique<CMidiRect>(nullptr);
    pItem->SetRect(40, 200, 80, 300); // at scale 0.5: x 20..40, y 100..150 in the cell
    CMidiRect* pAdded = cell.AddRect(std::move(pItem));
    // The cell's origin at scale 0.5 is (50, 0).
    const MidiRectHitCase cases[] = {
        {70, 100, true},  {90, 150, true},  {80, 125, true}, // corners and body
        {69, 125, false}, {91, 125, false},                  // one pixel left and right
        {80, 99, false},  {80, 151, false},                  // one pixel above and below
    };
    for (const MidiRectHitCase& c : cases) {
        CMidiRect* pHit = cell.HitTest(c.x, c.y, 0.5, 0.5);
        EXPECT_EQ(pHit == pAdded, c.hit) << c.x << "," << c.y;
    }
}

TEST(MidiRectTest, AProgramChangeIsHitAtItsTipAndTopEdgeButNotInItsBoxCorners)
{
    CMidiMeasureRect strip(nullptr, nullptr);
    strip.SetRect(0, 0, 480, 256);
    auto pChange = std::make_unique<CMidiPChRect>(nullptr);
    pChange->SetRect(100, 0, 100, 20); // tip at x 100, half width 10
    strip.AddRect(std::move(pChange));
    const MidiRectHitCase cases[] = {
        {100, 20, true}, {100, 0, true}, {90, 0, true}, {110, 0, true}, {100, 10, true}, // tip, top edge, inside
        {91, 18, false}, {109, 18, false},                                              // lower box corners
        {89, 0, false},  {111, 0, false},                                               // beside the top edge
    };
    for (const MidiRectHitCase& c : cases)
        EXPECT_EQ(strip.HitTest(c.x, c.y, 1.0, 1.0) != nullptr, c.hit) << c.x << "," << c.y;
    const CRect bounds = static_cast<CMidiPChRect*>(strip.GetItems().front().get())->GetViewBounds(1.0, 1.0);
    EXPECT_EQ(bounds, CRect(90, 0, 110, 20));
}

TEST(MidiRectTest, TheHighlightOfATiedNoteCountsOnEveryPieceAndStopsAtZero)
{
    CMidiNote note(1, 60, 64);
    CMidiMeasureRect first(nullptr, nullptr);
    CMidiMeasureRect second(nullptr, nullptr);
    CMidiMeasureRect third(nullptr, nullptr);
    first.SetRect(0, 0, 480, 100);
    second.SetRect(480, 0, 960, 100);
    third.SetRect(960, 0, 1440, 100);
    CMidiRect* pA = first.AddRect(std::make_unique<CMidiRect>(&note));
    CMidiRect* pB = second.AddRect(std::make_unique<CMidiRect>(nullptr));
    CMidiRect* pC = third.AddRect(std::make_unique<CMidiRect>(nullptr));
    pA->SetRect(300, 10, 480, 20);
    pB->SetRect(0, 10, 480, 20);
    pC->SetRect(0, 10, 60, 20);
    pB->LinkAfter(pA);
    pC->LinkAfter(pB);

    // The chain's bounds run from the first piece's start to the last one's end.
    EXPECT_EQ(pB->GetChainBounds(), CRect(300, 10, 1020, 20));

    CMidiRect::ChangeHighlight(pB, true);
    CMidiRect::ChangeHighlight(pC, true);
    EXPECT_EQ(pA->GetHighlightCount(), 2);
    EXPECT_EQ(pA->GetPaintColor(), CMidiRect::kDefaultHighlight);
    CMidiRect::ChangeHighlight(pA, false);
    CMidiRect::ChangeHighlight(pA, false);
    EXPECT_EQ(pC->GetPaintColor(), CMidiRect::kDefaultFill);
    CMidiRect::ChangeHighlight(pA, false);
    EXPECT_EQ(pC->GetHighlightCount(), 0);

    // A selected object paints highlighted with a count of 0.
    note.SetSelected(true);
    EXPECT_EQ(pA->GetPaintColor(), CMidiRect::kDefaultHighlight);

    // A piece that goes unlinks its neighbours.
    second.Clear();
    EXPECT_EQ(pA->GetNextPiece(), nullptr);
    EXPECT_EQ(pC->GetPrevPiece(), nullptr);
}

TEST(MidiRectTest, ClearingACellForgetsItsItemsInTheView)
{
    CMidiViewBase view;
    CMidiNote note(1, 60, 64);
    CMidiMeasureRect cell(nullptr, &view);
    CMidiRect* pItem = cell.AddRect(std::make_unique<CMidiRect>(&note));
    EXPECT_EQ(view.FindItem(&note), pItem);
    cell.Clear();
    EXPECT_EQ(view.FindItem(&note), nullptr);
    EXPECT_TRUE(cell.GetItems().empty());
}

} // namespace
} // namespace qv
