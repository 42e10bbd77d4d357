// What chords and rests draw for their placement: the stem, flags only when
// unbeamed, ledger lines, dots beside the heads, articulations and fermatas,
// in the state colour of a selected or hidden object.

#include "Ids/StringIds.h"
#include "Pagging/StaffDesk.h"
#include "ScoreGrid.h"

#include "Score/Beam.h"
#include "Score/Note.h"
#include "Score/Rest.h"
#include "Score/Operations/Transaction.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

using test::kDeskSpace;
using test::StaffDesk;

constexpr int kStemX = 3000; // layout units on the staff line

struct PlacedChord {
    CGraphicEntryPool pool;
    std::unique_ptr<CStemChunk> chord;

    PlacedChord(int nCode, int nDots, std::initializer_list<int> places, int nStemHeight)
        : chord(std::make_unique<CStemChunk>(1, nCode, nDots))
    {
        DWORD id = 10;
        for (int place : places)
            chord->CreateNote(id++)->SetParam(2, POSITION_CURRENT_STAFF | place);
        chord->NotesChanged();
        chord->SetStemHeight(nStemHeight);
        const int index = TakeGraphicEntry(&pool);
        pool[index].Set(chord.get(), kStemX - 560, 0, kStemX, 0, kStemX);
    }
    void Draw(StaffDesk& desk, int nFlags = DRAW_ACTIVE)
    {
        chord->Draw(&desk.dc, chord->GetFirstDrawnItem(), nFlags, 0);
    }
};

TEST(ChordDraw, StemFlagsLedgerLinesAndDotsFollowTheChord)
{
    // An eighth with two dots two ledger lines below the staff, stem up.
    PlacedChord chord(5, 2, {0x7FFB}, 7 * 256);
    StaffDesk desk;
    chord.Draw(desk);
    // The measure has the ledger lines drawn.
    chord.chord->DrawLedgerLines(&desk.dc, 0);
    EXPECT_EQ(desk.Glyphs(GLYPH_FLAG_UP_1).size(), 1u) << "unbeamed: one flag";
    // The head in a space: each dot in that space, right of the stem.
    const auto dots = desk.Glyphs(GLYPH_DOT);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_GT(dots[0].x, desk.X(kStemX));
    const QImage& image = desk.Finish();
    const int x = desk.X(kStemX);
    // Ledger lines at 0x7FFE and 0x7FFC, left of the stem where the head is.
    EXPECT_EQ(test::InkRunsInColumn(image, x - kDeskSpace, desk.dc.PositionToY(0x7FFF), image.height()), 2);
    // The stem rises seven positions from the head.
    EXPECT_TRUE(test::IsInk(image.pixel(x, desk.dc.PositionToY(0x7FFB + 5))));
}

// A dot stands clear right of its head whatever the head's width: a whole
// note's, a breve's and a stem-down longa's heads are wider than a black one.
TEST(ChordDraw, DotsStandClearOfWideHeadsRightOfTheStem)
{
    for (int code : {4, 3, 2, 1, kLongaCode}) {
        // In the top space, stem down: the head right of the stem.
        PlacedChord chord(code, 1, {0x8009}, -7 * 256);
        StaffDesk desk;
        chord.Draw(desk);
        const int place = POSITION_CURRENT_STAFF | 0x8009;
        if (code == kLongaCode)
            desk.dc.DrawLongaHead(kStemX, place, false, true);
        else
            desk.dc.DrawNoteHead(kStemX, code, place, false, 0);
        const QImage& image = desk.Finish();
        const auto runs = test::InkRunsInRow(image, desk.dc.PositionToY(place));
        ASSERT_GE(runs.size(), 2u) << "code " << code << ": head and dot apart";
        const auto& dot = runs.back();
        const auto& head = runs[runs.size() - 2];
        const int gap = dot.first - (head.first + head.second); // runs are (first x, width)
        EXPECT_LT(dot.second, kDeskSpace / 2) << "code " << code;
        EXPECT_GE(gap, kDeskSpace / 5) << "code " << code << ": the dot touches its head";
        EXPECT_LE(gap, kDeskSpace / 2) << "code " << code << ": the dot strays from its head";
    }
}

// A note written on the staff below gets the ledger lines of that staff,
// drawn by the measure below through the chord's visiting event; its own
// staff draws none for it.
TEST(ChordDraw, ANoteOnTheStaffBelowGetsItsLedgerLinesThere)
{
    CGraphicEntryPool pool; // outlives the chunks, which give their entries back
    test::ScoreGrid grid(2, 1);
    CTransaction* pTransaction = grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(grid.Measure(0, 0), 3000);
    CStemChunk* pChord = pTransaction->InsertStem(pEvent, 0, 4);
    // Three ledger lines above the top line of the staff below.
    pTransaction->InsertNote(pChord, PITCH_WORD_STAFF_BELOW | 0x800E);
    pTransaction->End();
    pool[TakeGraphicEntry(&pool)].Set(pChord, kStemX - 560, 0, kStemX, 0, kStemX);
    ASSERT_NE(pEvent->EnsureVisitingEvent(PITCH_WORD_STAFF_BELOW), nullptr);

    const auto linesAboveStaff = [](CMeasure* pMeasure) {
        StaffDesk desk;
        pMeasure->DrawLedgerLines(&desk.dc);
        const int x = desk.X(kStemX) - kDeskSpace;
        const int top = desk.dc.PositionToY(0x8009);
        return test::InkRunsInColumn(desk.Finish(), x, 0, top);
    };
    EXPECT_EQ(linesAboveStaff(grid.Measure(0, 0)), 0);
    EXPECT_EQ(linesAboveStaff(grid.Measure(1, 0)), 3);
}

TEST(ChordDraw, ArticulationsAndFermataStandOutsideTheStem)
{
    PlacedChord chord(4, 0, {0x8002}, -7 * 256); // stem down
    ArticulationSet set{};
    set[ArticulationSet::STACCATO] = 1;          // below: beyond the stem's end
    chord.chord->SetArticulationRecord(set);
    chord.chord->SetFermata(-1);                 // above the head
    StaffDesk desk;
    chord.Draw(desk);
    const auto staccato = desk.Glyphs(GLYPH_DOT);
    ASSERT_EQ(staccato.size(), 1u);
    EXPECT_GT(staccato[0].y, desk.dc.PositionToY(0x8002 - 7)) << "below the stem's end";
    EXPECT_FALSE(desk.Glyphs(GLYPH_FERMATA_ABOVE).empty());
}

TEST(ChordDraw, SelectedAndHiddenChordsTakeTheirStateColours)
{
    for (const bool selected : {true, false}) {
        PlacedChord chord(4, 0, {0x8002}, 7 * 256);
        if (selected)
            chord.chord->SetSelected(true);
        else
            chord.chord->SetHidden(true);
        StaffDesk desk;
        chord.Draw(desk);
        const QImage& image = desk.Finish();
        const QRgb stem = image.pixel(desk.X(kStemX), desk.dc.PositionToY(0x8006));
        const COLORREF expected = desk.dc.GetColor(selected ? COLOR_SELECTED : COLOR_HIDDEN);
        EXPECT_EQ(qRed(stem), int(GetRValue(expected))) << selected;
        EXPECT_EQ(qBlue(stem), int(GetBValue(expected))) << selected;
    }
}

TEST(RestDraw, GlyphDotsAndFermataAtThePlacement)
{
    CGraphicEntryPool pool;
    CRestChunk rest(1, 4, 1);
    rest.SetFermata(-1);
    const int index = TakeGraphicEntry(&pool);
    pool[index].Set(&rest, 2000, rest.GetBottomExtent(false), 2600, rest.GetTopExtent(false), 2000);
    StaffDesk desk;
    rest.Draw(&desk.dc, rest.GetFirstDrawnItem(), DRAW_ACTIVE, 0);
    ASSERT_EQ(desk.Glyphs(GLYPH_REST_BREVE + 3).size(), 1u);
    EXPECT_EQ(desk.Glyphs(GLYPH_REST_BREVE + 3)[0].x, desk.X(2000));
    ASSERT_EQ(desk.Glyphs(GLYPH_DOT).size(), 1u);
    EXPECT_GE(desk.Glyphs(GLYPH_DOT)[0].x, desk.X(2600));
    EXPECT_FALSE(desk.Glyphs(GLYPH_FERMATA_ABOVE).empty());

    // Another entry of the rest (its fermata's hit area) draws nothing more.
    const int other = TakeGraphicEntry(&pool);
    pool[other].Set(&rest, 2000, 0, 2600, 0, 2000);
    StaffDesk again;
    rest.Draw(&again.dc, &pool[other], DRAW_ACTIVE, 0);
    EXPECT_TRUE(again.Written().empty());
}

TEST(RestDraw, AMeasureOfRestIsAWholeRestInTheMiddleOfTheMeasureWhateverTheMeter)
{
    struct MeasureOfRest {
        int beats, beatType, code, dots;
        int shownCode; // 2 a whole rest, 1 a breve rest
    };
    const MeasureOfRest cases[] = {
        {4, 4, 2, 0, 2}, {3, 4, 3, 1, 2}, {7, 8, 3, 2, 2}, {1, 8, 5, 0, 2},
        {2, 8, 4, 0, 2}, {6, 4, 2, 0, 2}, {4, 2, 1, 0, 1},
    };
    // The column's room for notes runs from 3000 to 20000.
    constexpr int kNotesStart = 3000;
    constexpr int kNotesEnd = 20000;
    for (const MeasureOfRest& c : cases) {
        const std::string label = std::to_string(c.beats) + "/" + std::to_string(c.beatType);
        CGraphicEntryPool pool; // outlives the rest, which gives its entries back
        test::ScoreGrid grid(1, 1);
        CTimeSignatureChunk time(grid.NewId());
        time.Set(c.beats, c.beatType, true);
        grid.System(0)->SetTimeSignature(&time);
        grid.System(0)->SetMeasureArea(kNotesStart, kNotesEnd + 1000, 1000);
        CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), 4000);
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CRestChunk* pRest = grid.Transaction()->InsertRest(pEvent, 0, c.code);
        ASSERT_NE(pRest, nullptr);
        pRest->SetDots(c.dots);
        grid.Transaction()->End();
        std::vector<int> indices;
        pEvent->Place(&pool, 0, kDeskSpace * 25, &indices, 0);
        ChunkGraphicEntry* pEntry = pRest->GetFirstDrawnItem();
        ASSERT_NE(pEntry, nullptr) << label;
        EXPECT_NEAR((pEntry->left + pEntry->right) / 2, (kNotesStart + kNotesEnd) / 2, 2) << label;
        StaffDesk desk;
        pRest->Draw(&desk.dc, pEntry, DRAW_ACTIVE, 0);
        EXPECT_EQ(desk.Glyphs(GLYPH_REST_BREVE - 1 + c.shownCode).size(), 1u) << label;
        EXPECT_TRUE(desk.Glyphs(GLYPH_DOT).empty()) << label;
        grid.System(0)->SetTimeSignature(nullptr);
    }
}

TEST(RestDraw, ARestThatLeavesPartOfItsMeasureKeepsItsValueAndPlace)
{
    // A dotted half rest in 4/4 followed by a quarter note; in a 3/4
    // measure a dotted half rest of the second voice beside notes of the
    // first stays at its time point, though drawn as a measure's rest.
    CGraphicEntryPool pool;
    test::ScoreGrid grid(1, 2);
    CTimeSignatureChunk fourFour(grid.NewId());
    fourFour.Set(4, 4, true);
    grid.System(0)->SetTimeSignature(&fourFour);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CVerticalEventChunk* pFirst = grid.InsertEvent(pMeasure, 4000);
    CVerticalEventChunk* pLast = grid.InsertEvent(pMeasure, 24000);
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = grid.Transaction()->InsertRest(pFirst, 0, 3);
    pRest->SetDots(1);
    grid.Transaction()->InsertRest(pLast, 0, 4);
    grid.Transaction()->End();
    EXPECT_FALSE(pRest->IsMeasureRest());
    EXPECT_EQ(pRest->GetShownDurationCode(), 3);
    EXPECT_EQ(pRest->GetShownDots(), 1);

    CTimeSignatureChunk threeFour(grid.NewId());
    threeFour.Set(3, 4, true);
    grid.System(1)->SetTimeSignature(&threeFour);
    grid.System(1)->SetMeasureArea(3000, 21000, 1000);
    CMeasure* pOther = grid.Measure(0, 1);
    CVerticalEventChunk* pStart = grid.InsertEvent(pOther, 4000);
    CVerticalEventChunk* pLater = grid.InsertEvent(pOther, 14000);
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pLower = grid.Transaction()->InsertRest(pStart, 1, 3);
    pLower->SetDots(1);
    grid.Transaction()->InsertRest(pStart, 0, 3);
    grid.Transaction()->InsertRest(pLater, 0, 4);
    grid.Transaction()->End();
    EXPECT_EQ(pLower->GetShownDurationCode(), 2);
    std::vector<int> indices;
    pStart->Place(&pool, 0, kDeskSpace * 25, &indices, 0);
    ASSERT_NE(pLower->GetFirstDrawnItem(), nullptr);
    EXPECT_LT(pLower->GetFirstDrawnItem()->right, 11000) << "at its time point, not in the middle";
    grid.System(0)->SetTimeSignature(nullptr);
    grid.System(1)->SetTimeSignature(nullptr);
}

TEST(ChordDraw, ChordsWrittenOnTheStaffBelowAreLinkedByAVoicingLine)
{
    // Two quarters of the upper staff's voice written on the staff below.
    CGraphicEntryPool pool; // outlives the chords, which give their entries back
    test::ScoreGrid grid(2, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    CStemChunk* chords[2] = {};
    const int xs[2] = {8000, 20000};
    for (int i = 0; i < 2; ++i) {
        CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, xs[i]);
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        chords[i] = dynamic_cast<CStemChunk*>(grid.Transaction()->InsertStem(pEvent, 0, 4));
        ASSERT_NE(chords[i], nullptr);
        grid.Transaction()->InsertNote(chords[i], POSITION_NEXT_STAFF | 0x8006);
        grid.Transaction()->End();
    }
    ASSERT_TRUE(chords[0]->IsOnStaffBelow());
    StaffDesk desk({StaffLineGeometry{}, StaffLineGeometry{}});
    const int lineX[2] = {2000, 6000};
    for (int i = 0; i < 2; ++i) {
        const int index = TakeGraphicEntry(&pool);
        pool[index].Set(chords[i], lineX[i] - 560, 0, lineX[i] + 560, 0, lineX[i]);
        pool[index].owner = desk.lines[0].get();
    }
    chords[0]->Draw(&desk.dc, chords[0]->GetFirstDrawnItem(), DRAW_ACTIVE, 0);
    // The line runs one space above the notes on the lower staff, between the chords.
    const int y = desk.dc.FinePositionToY((POSITION_NEXT_STAFF | 0x8006) * 256 + 512);
    const QImage& image = desk.Finish();
    EXPECT_FALSE(test::InkBox(image, QRect(desk.X(4000) - 2, y - 3, 4, 6)).isNull());

    // A chord on its own staff has no such line.
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    grid.Transaction()->InsertNote(chords[1], POSITION_CURRENT_STAFF | 0x8002);
    grid.Transaction()->End();
    StaffDesk plain({StaffLineGeometry{}, StaffLineGeometry{}});
    chords[0]->Draw(&plain.dc, chords[0]->GetFirstDrawnItem(), DRAW_ACTIVE, 0);
    const QImage& plainImage = plain.Finish();
    EXPECT_TRUE(test::InkBox(plainImage, QRect(plain.X(4000) - 2, 0, 4, 1100)).isNull());
}

// A beam piece over placed chords, level at one height.
struct PlacedBeam {
    CGraphicEntryPool pool;
    CBeamChunkData data{1};
    std::vector<std::unique_ptr<CStemChunk>> chords;
    std::unique_ptr<CBeamChunk> piece;

    PlacedBeam(std::initializer_list<std::pair<int, int>> codesAndX, int nLeft, int nRight)
    {
        data.SetStartPitch(kLine);
        data.SetEndPitch(kLine);
        piece = std::make_unique<CBeamChunk>(2, &data);
        DWORD id = 10;
        for (const auto& [code, x] : codesAndX) {
            chords.push_back(std::make_unique<CStemChunk>(id++, code, 0));
            const int index = TakeGraphicEntry(&pool);
            pool[index].Set(chords.back().get(), x - 560, 0, x, 0, x);
            piece->AddStem(chords.back().get());
        }
        piece->BuildStemRecords(nullptr, nullptr);
        const int index = TakeGraphicEntry(&pool);
        pool[index].Set(piece.get(), nLeft, 0x800C00, nRight, 0x800E00, nLeft);
    }
    ~PlacedBeam() { piece.reset(); }

    static constexpr DWORD kLine = (POSITION_CURRENT_STAFF | 0x800C) << 8;
};

TEST(BeamDraw, BarsJoinTheStemsAndExtraLevelsGetAStubTowardsTheNeighbour)
{
    // An eighth, a sixteenth and an eighth: the sixteenth's second level has
    // no neighbour to share it with, so it gets a stub.
    PlacedBeam beam({{5, 2000}, {6, 4000}, {5, 6000}}, 1500, 7000);
    StaffDesk desk;
    beam.piece->Draw(&desk.dc, beam.piece->GetFirstDrawnItem(), DRAW_ACTIVE, 0);
    const QImage& image = desk.Finish();
    const auto runsAt = [&](int x) { return test::InkRunsDownColumn(image, desk.X(x)).size(); };
    EXPECT_EQ(runsAt(3000), 1u);
    EXPECT_EQ(runsAt(5000), 1u);
    // The stub: one head width (9/8 of a space) on one side of the sixteenth.
    const int head = 500 * 9 / 8;
    EXPECT_EQ(runsAt(4000 - head / 2) + runsAt(4000 + head / 2), 3u);
    EXPECT_EQ(runsAt(4000 - head - 200), 1u);
    EXPECT_EQ(runsAt(4000 + head + 200), 1u);
    // Nothing outside the first and last stems.
    EXPECT_EQ(runsAt(1800), 0u);
    EXPECT_EQ(runsAt(6200), 0u);
    // The outer bar's top edge on the beam line.
    const auto runs = test::InkRunsDownColumn(image, desk.X(3000));
    EXPECT_NEAR(runs[0].first, desk.dc.FinePositionToY(int(PlacedBeam::kLine)), 1);
}

TEST(BeamDraw, ABeamNotMeasuredYetIsDrawnLevelWhateverItsHeights)
{
    // Heights far apart, as a damaged file may give them, and no width yet.
    PlacedBeam beam({{5, 2000}, {5, 6000}}, 1500, 7000);
    beam.data.SetEndPitch(PlacedBeam::kLine + 0xFFFFF);
    StaffDesk desk;
    beam.piece->Draw(&desk.dc, beam.piece->GetFirstDrawnItem(), DRAW_ACTIVE, 0);
    const QImage& image = desk.Finish();
    const auto left = test::InkRunsDownColumn(image, desk.X(2500));
    const auto right = test::InkRunsDownColumn(image, desk.X(5500));
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0].first, right[0].first);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

using test::InkBox;

// The layout keeps other marks clear of the ink a chord's marks cover, as
// the stack reckons it: the stack must hold what the music font prints,
// within a pixel, and not much more (a box far taller than the signs would
// push dynamics and texts away for nothing).
TEST(ChordDraw, TheMarkStackHoldsTheInkItsMarksPrint)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> bytes; // record byte, value
        int fermata;
        bool bAbove;
    };
    const Case cases[] = {
        {"accent above", {{ArticulationSet::ACCENT, -1}}, 0, true},
        {"tenuto and staccato below", {{ArticulationSet::TENUTO, 1}, {ArticulationSet::STACCATO, 1}}, 0, false},
        {"strong accent below", {{ArticulationSet::SOFT_ACCENT, 1}}, 0, false},
        {"mordent with a sharp above", {{ArticulationSet::MORDENT, -1}, {ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW, 32}},
         0, true},
        {"turn with a flat above", {{ArticulationSet::TURN, -1}, {ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE, 128}}, 0,
         true},
        {"up-bow above", {{ArticulationSet::BOWING, -2}}, 0, true},
        {"fermata above", {}, -1, true},
        {"fermata and sforzato below", {{ArticulationSet::SFORZATO, 2}}, 1, false},
        {"square fermata above", {}, -FERMATA_SQUARE, true},
        {"double-square fermata above", {}, -FERMATA_DOUBLE_SQUARE, true},
        {"angled fermata below", {}, FERMATA_ANGLED, false},
        {"half-curve fermata below", {}, FERMATA_HALF_CURVE, false},
    };
    for (const Case& c : cases) {
        ArticulationSet set{};
        for (const auto& [index, value] : c.bytes)
            set[index] = static_cast<signed char>(value);
        const BYTE* pRecord = reinterpret_cast<const BYTE*>(set.bytes.data());
        const int above = POSITION_CURRENT_STAFF | 0x800B;
        const int below = POSITION_CURRENT_STAFF | 0x7FFC;
        StaffDesk desk;
        desk.dc.ComputeTextStaffSpace(); // the sforzato's letters follow the staves, as on a page
        desk.dc.DrawArticulations(2000, above, below, pRecord, c.fermata);
        const MarkStack stack = MarkStack::Build(above, below, pRecord, c.fermata);
        int low = 0;
        int high = 0;
        ASSERT_TRUE(stack.InkRange(c.bAbove, &low, &high)) << c.what;
        const int topLine = desk.dc.PositionToY(POSITION_CURRENT_STAFF | 0x8008);
        const int bottomLine = desk.dc.PositionToY(POSITION_CURRENT_STAFF | 0x8000);
        const QImage& image = desk.Finish();
        const QRect area = c.bAbove ? QRect(0, 0, image.width(), topLine - 2)
                                    : QRect(0, bottomLine + 2, image.width(), image.height() - bottomLine - 2);
        const QRect ink = InkBox(image, area);
        ASSERT_FALSE(ink.isNull()) << c.what;
        const int yTop = desk.dc.FinePositionToY(high);
        const int yBottom = desk.dc.FinePositionToY(low);
        EXPECT_GE(ink.top(), yTop - 1) << c.what;
        EXPECT_LE(ink.bottom(), yBottom + 1) << c.what;
        EXPECT_LE(yBottom - yTop, (ink.height() + 2) * 5 / 4) << c.what << ": the stack is much taller than its ink";
        const int half = stack.HalfWidth(c.bAbove) * kDeskSpace / 512;
        EXPECT_GE(ink.left(), desk.X(2000) - half - 1) << c.what;
        EXPECT_LE(ink.right(), desk.X(2000) + half + 1) << c.what;
    }
}

} // namespace
} // namespace qv
