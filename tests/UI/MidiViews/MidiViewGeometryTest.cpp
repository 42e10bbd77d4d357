// The arithmetic of the MIDI views that needs no window: times snapped to
// the model's grid, the measures a tied note's edit touches, the hot zone
// of an item's edges, the zoom and margin limits, the model-to-client
// transforms and the piano roll's bars and keys.
#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "UI/MidiViews/MidiPianoRoll.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/MidiViews/MidiViewBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv {
namespace {

struct MidiSnapCase {
    int time;
    int grid;
    int alternative;
    int snapped;
};

TEST(MidiViewGeometryTest, TimesSnapToTheNearestGridPointOrTheNearerAlternative)
{
    const MidiSnapCase cases[] = {
        {185, 60, 0, 180},   {190, 60, 0, 180},   {211, 60, 0, 240}, // remainder 31 > 30 goes up
        {210, 60, 0, 180},                                           // exactly half stays down
        {205, 60, 200, 200},                                         // the dragged event's own start is nearer
        {220, 60, 200, 240},                                         // a tie between the two keeps the grid
        {185, 1, 0, 185},    {7, 0, 0, 7},                           // no snap
        {-185, 60, 0, -180},
    };
    for (const MidiSnapCase& c : cases)
        EXPECT_EQ(SnapMidiTime(c.time, c.grid, c.alternative), c.snapped) << c.time << " on " << c.grid;
}

TEST(MidiViewGeometryTest, TheSnapTypeGivesItsGridInTicksAtTheDivision)
{
    CMidi midi;
    EXPECT_EQ(midi.GetSnapType(), ID_SNAP_EIGHTH);
    EXPECT_EQ(midi.GetSnapGrid(), 1); // until a view applies the type
    const std::pair<int, int> grids[] = {{ID_SNAP_WHOLE, 480}, {ID_SNAP_HALF, 240}, {ID_SNAP_EIGHTH, 60},
                                         {ID_SNAP_EIGHTH_TRIPLET, 40}, {ID_SNAP_QUARTER, 120}, {ID_SNAP_SIXTEENTH, 30},
                                         {ID_SNAP_SIXTEENTH_TRIPLET, 20}, {ID_SNAP_32ND, 15},
                                         {ID_SNAP_32ND_TRIPLET, 10}, {ID_SNAP_NOTHING, 1}};
    for (const auto& [nId, nGrid] : grids) {
        midi.SetSnapType(nId);
        EXPECT_EQ(midi.GetSnapType(), nId);
        EXPECT_EQ(midi.GetSnapGrid(), nGrid) << nId;
    }
}

// A part of 4/4 bars with the control track and five ordinary tracks.
struct MidiViewTestModel {
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = nullptr;

    explicit MidiViewTestModel(int nSystems)
    {
        pPart = pMidi->InsertNewPart(0);
        for (int i = 0; i < 5; ++i)
            pPart->AppendTrack(new CMidiTrack(0, pPart, false));
        for (int i = 0; i < nSystems; ++i)
            pPart->AppendSystem(true);
    }
    CMidiMeasure* Measure(int nSystem, int nTrack) const { return pPart->GetSystem(nSystem)->GetMeasure(nTrack); }
};

TEST(MidiViewGeometryTest, ATiedNotesMeasuresJoinTheCollectionInOrderOnce)
{
    MidiViewTestModel model(6);
    CMidiTrack* pTrack = model.pPart->GetTrack(2);
    auto* pNote = new CMidiNote(9, 64);
    const int nSystem3 = model.pPart->GetSystem(3)->GetStart();
    ASSERT_TRUE(pTrack->MoveEventTo(pNote, nSystem3 + 300, false));
    ASSERT_TRUE(pTrack->SetNoteDuration(pNote, 400)); // on into system 4
    ASSERT_NE(pNote->GetTieNext(), nullptr);

    std::vector<CMidiMeasure*> measures{model.Measure(4, 5)};
    CollectTieChainMeasures(pNote->GetTieNext(), &measures); // from the second piece: the chain's head counts
    const std::vector<CMidiMeasure*> expected{model.Measure(3, 2), model.Measure(4, 5), model.Measure(4, 2)};
    EXPECT_EQ(measures, expected);
    CollectTieChainMeasures(pNote, &measures);
    EXPECT_EQ(measures, expected);

    // A null note only sorts.
    std::vector<CMidiMeasure*> unsorted{model.Measure(4, 2), model.Measure(1, 1), model.Measure(4, 5)};
    CollectTieChainMeasures(nullptr, &unsorted);
    EXPECT_EQ(unsorted, (std::vector<CMidiMeasure*>{model.Measure(1, 1), model.Measure(4, 5), model.Measure(4, 2)}));
}

struct MidiHotZoneCase {
    CPoint m;
    bool hasPrevious;
    bool hasNext;
    unsigned zone;
};

TEST(MidiViewGeometryTest, TheHotZoneNamesTheEdgeUnderTheMouse)
{
    const CRect item(100, 50, 160, 70);
    const MidiHotZoneCase cases[] = {
        {{130, 60}, false, false, kMidiZoneBody},   {{101, 60}, false, false, kMidiZoneLeft},
        {{159, 60}, false, false, kMidiZoneRight},  {{130, 51}, false, false, kMidiZoneTop},
        {{130, 69}, false, false, kMidiZoneBottom}, {{101, 51}, false, false, kMidiZoneLeft}, // a side wins a corner
        {{99, 60}, false, false, 0},                {{130, 71}, false, false, 0},             // outside
        {{101, 60}, true, false, kMidiZoneBody},    // a continued piece has no start edge
        {{159, 60}, false, true, kMidiZoneBody},    // nor a piece that goes on its end edge
        {{101, 60}, false, true, kMidiZoneLeft},
    };
    for (const MidiHotZoneCase& c : cases)
        EXPECT_EQ(CMidiViewBase::ComputeHotZone(item, c.m, c.hasPrevious, c.hasNext), c.zone)
            << c.m.x << "," << c.m.y << " prev " << c.hasPrevious << " next " << c.hasNext;
    // Two pixels each way of a thin bar: top and bottom together are the body.
    EXPECT_EQ(CMidiViewBase::ComputeHotZone(CRect(100, 50, 160, 53), CPoint(130, 51), false, false), kMidiZoneBody);
}

TEST(MidiViewGeometryTest, ZoomsAndMarginsStayWithinTheirLimits)
{
    CMidiViewBase view;
    view.SetHorzZoom(1000);
    EXPECT_EQ(view.GetHorzZoom(), 400.0);
    view.SetHorzZoom(0.001);
    EXPECT_EQ(view.GetHorzZoom(), 0.01);
    EXPECT_EQ(view.SetVertZoom(0.05), 0.25); // answers the zoom it replaced
    EXPECT_EQ(view.GetVertZoom(), 0.1);
    view.SetVertZoom(500);
    EXPECT_EQ(view.GetVertZoom(), 100.0);
    view.SetLeftColumnWidth(2);
    view.SetHeaderHeight(0);
    EXPECT_EQ(view.GetLeftColumnWidth(), 5);
    EXPECT_EQ(view.GetHeaderHeight(), 5);

    // The piano roll goes lower vertically.
    CMidiPianoRoll roll;
    roll.SetVertZoom(0.01);
    EXPECT_EQ(roll.GetVertZoom(), 0.02);
}

struct MidiTransformCase {
    CPoint model;
    CPoint client;
};

TEST(MidiViewGeometryTest, ModelAndClientCoordinatesConvertThroughZoomAndMargins)
{
    CMidiViewBase view; // header 20, left column 50, zooms 0.175 and 0.25, not scrolled
    const MidiTransformCase cases[] = {
        {{0, 0}, {50, 20}}, {{480, 256}, {134, 84}}, {{1000, 3}, {225, 20}}, // 175.0 and 0.75 truncate
    };
    for (const MidiTransformCase& c : cases)
        EXPECT_EQ(view.ModelToClient(c.model), c.client) << c.model.x << "," << c.model.y;
    EXPECT_EQ(view.ClientToModel(CPoint(134, 84)), CPoint(480, 256));
    EXPECT_EQ(view.ClientToModel(CPoint(51, 21)), CPoint(5, 4)); // 5.71 and 4 truncate
    EXPECT_EQ(view.ModelToClientRect(CRect(0, 0, 480, 256)), CRect(50, 20, 134, 84));
}

TEST(MidiViewGeometryTest, ANoteBarIsAsThickAsItsVelocityAroundItsKeyRow)
{
    // Pitch 60's row runs from units 17152 to 17408, centre 17280.
    EXPECT_EQ(CMidiPianoRoll::NoteBarRect(60, 10, 120, 127), CRect(10, 17152, 130, 17408));
    EXPECT_EQ(CMidiPianoRoll::NoteBarRect(60, 10, 120, 1), CRect(10, 17277, 130, 17283));
    EXPECT_EQ(CMidiPianoRoll::NoteBarRect(127, 0, 1, 64), CRect(0, 0 + 128 - 64, 1, 128 + 64));
}

struct MidiKeyCase {
    CPoint point;
    int key;
};

TEST(MidiViewGeometryTest, TheKeyboardSoundsTheKeyUnderThePress)
{
    CMidiPianoRoll roll; // keyboard 100 wide, header 20, vertical zoom 0.1: a key row is 25.6 pixels
    roll.SetVertZoom(0.125);                                   // a key row is 32 pixels
    const int yCSharp4 = 20 + (127 - 49) * 32;                 // top of C#4's row (pitch 49)
    const MidiKeyCase cases[] = {
        {{40, yCSharp4 + 10}, 49},  // on the black key
        {{90, yCSharp4 + 24}, 48},  // right of it, lower half: C
        {{90, yCSharp4 + 8}, 50},   // upper half: D
        {{40, 20 + 1}, 127},        {{40, 20 + 128 * 32 - 1}, 0},
        {{101, yCSharp4 + 10}, -1}, // right of the keyboard
    };
    for (const MidiKeyCase& c : cases)
        EXPECT_EQ(roll.KeyAt(c.point), c.key) << c.point.x << "," << c.point.y;
    EXPECT_EQ(roll.PitchFromY(yCSharp4 + 10), 49);
}

} // namespace
} // namespace qv
