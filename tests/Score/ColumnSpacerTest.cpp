// Automatic spacing of a measure column across its staves: common places for
// one musical time, room for the symbols, grace events and clefs before their
// time point, objects carried along between time points, widening, undo.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Clef.h"
#include "Score/ColumnSpacer.h"
#include "Score/LongChunk.h"
#include "Score/Note.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kQuarterRest = 4;
constexpr int kHalfRest = 3;
constexpr int kSixteenthRest = 6;
// A column this wide makes the spacing unit (9/8 of the default line
// spacing as a fraction of the width) exactly 1024.
constexpr int kUnit1024Width = 21920;
constexpr int kUnit = 1024;
// The room kept after the barline before a measure's first time point.
constexpr int kBarlineRoom = kUnit * 10 / 8;

class ColumnSpacerTest : public ::testing::Test {
protected:
    ColumnSpacerTest()
        : m_meter(m_grid.NewId())
    {
        m_meter.Set(4, 4, false);
        System()->SetTimeSignature(&m_meter);
        System()->SetWidth(kUnit1024Width);
    }
    ~ColumnSpacerTest() override { System()->SetTimeSignature(nullptr); }

    CTransaction* T() { return m_grid.Transaction(); }
    CSystem* System() { return m_grid.System(0); }
    CMeasure* Measure(int nStaff) { return m_grid.Measure(nStaff, 0); }

    // Rests of one code one after the other from the measure's start, at
    // the given (unspaced) places.
    std::vector<CVerticalEventChunk*> Rests(int nStaff, int nCode, const std::vector<int>& places)
    {
        std::vector<CVerticalEventChunk*> events;
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        for (int x : places) {
            events.push_back(T()->InsertVerticalEvent(Measure(nStaff), x));
            T()->InsertRest(events.back(), 0, nCode);
        }
        T()->End();
        return events;
    }
    bool Respace()
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        const bool bSpaced = System()->RespaceUndoable(T());
        T()->End();
        return bSpaced;
    }
    static std::vector<int> Places(const std::vector<CVerticalEventChunk*>& events)
    {
        std::vector<int> places;
        for (const CVerticalEventChunk* pEvent : events)
            places.push_back(pEvent->GetPosition());
        return places;
    }

    ScoreGrid m_grid{2, 1};
    CTimeSignatureChunk m_meter;
};

} // namespace

// Quarters on one staff, halves on the other, u = 1024: key 0 needs 1.25u
// before it, the halves 2u after them, the last object of each measure 5/8 u
// more. The halves' room is kept from the next half only, two quarters on
// (the symbols of different staves do not meet), so the free width is
// shared out by time alone and the quarters stand evenly, 7712 apart.
TEST_F(ColumnSpacerTest, TimePointsOfOneTimeShareOnePlaceAndTheFreeWidthFollowsTheTime)
{
    const auto quarters = Rests(0, kQuarterRest, {1000, 9000, 17000, 25000});
    const auto halves = Rests(1, kHalfRest, {3000, 20000});

    ASSERT_TRUE(Respace());
    EXPECT_EQ(Places(quarters), (std::vector<int>{1280, 8992, 16704, 24416}));
    EXPECT_EQ(Places(halves), (std::vector<int>{1280, 16704}));

    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Places(quarters), (std::vector<int>{1000, 9000, 17000, 25000}));
    EXPECT_EQ(Places(halves), (std::vector<int>{3000, 20000}));
}

// A half, a quarter and two eighths: beyond each time point's own room, a
// note twice as long gets 2^0.6 (about 1.5) times the free width, not twice
// it, so the eighths beside the half keep room to be read.
TEST_F(ColumnSpacerTest, TheFreeWidthGrowsLessThanTheTime)
{
    constexpr int kEighthRest = 5;
    Rests(0, kHalfRest, {1000});
    Rests(0, kQuarterRest, {17000});
    Rests(0, kEighthRest, {25000, 29000});

    CColumnSpacer spacer(System(), T(), 0, 1, false);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(spacer.Run());
    T()->End();
    const auto& entries = spacer.GetEntries();
    ASSERT_EQ(entries.size(), 4u);
    std::vector<double> shares;
    for (size_t i = 1; i < entries.size(); ++i)
        shares.push_back(double(entries[i].x - entries[i - 1].x - entries[i - 1].right - entries[i].left));
    EXPECT_NEAR(shares[0] / shares[1], std::pow(2.0, 0.6), 0.01);
    EXPECT_NEAR(shares[1] / shares[2], std::pow(2.0, 0.6), 0.01);
    // The last eighth's share stands after it, before the barline.
    EXPECT_NEAR(double(0x8000 - entries[3].x - entries[3].right), shares[2], 2.0);
}

// A half, a quarter, an eighth, a sixteenth and two thirty-seconds in a
// narrow column: by time alone the thirty-seconds earned so little room
// that their symbols met; every gap keeps at least three quarters of a unit.
TEST_F(ColumnSpacerTest, TheShortestNotesKeepTheLeastGapBesideLongOnes)
{
    constexpr int kEighthRest = 5;
    constexpr int kThirtySecondRest = 7;
    System()->SetWidth(kUnit1024Width / 2);
    Rests(0, kHalfRest, {1000});
    Rests(0, kQuarterRest, {12000});
    Rests(0, kEighthRest, {20000});
    Rests(0, kSixteenthRest, {25000});
    Rests(0, kThirtySecondRest, {28000, 30000});

    CColumnSpacer spacer(System(), T(), 0, 1, false);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(spacer.Run());
    T()->End();
    const auto& entries = spacer.GetEntries();
    ASSERT_EQ(entries.size(), 6u);
    const long long unit = CColumnSpacer::UnitOf(Measure(0));
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_GE(entries[i].x - entries[i - 1].x - entries[i - 1].right - entries[i].left, unit * 3 / 4 - 1)
            << "gap " << i;
    // The longer notes still stand further apart than the shorter.
    EXPECT_GT(entries[1].x - entries[0].x, entries[2].x - entries[1].x);
    EXPECT_GT(entries[2].x - entries[1].x, entries[3].x - entries[2].x);
}

// A tempo mark between two time points keeps its relative place between
// them; a slur start and a text-like marker keep their x; an object at a
// time point's old place at the very start (old place 0 with none before
// it) goes with it instead of dividing by zero.
TEST_F(ColumnSpacerTest, OtherObjectsMoveWithTheirNeighboursOrKeepTheirPlace)
{
    const auto quarters = Rests(0, kQuarterRest, {0, 8000, 16000, 24000});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTempoMarkChunk* pBetween = T()->InsertTempoMark(Measure(0), 10000, m_grid.NewId());
    CTempoMarkChunk* pAtStart = T()->InsertTempoMark(Measure(0), 0, m_grid.NewId());
    T()->End();
    auto* pSlurStart = new CLongChunkEnd(MakeTag("slu["), m_grid.NewId());
    pSlurStart->SetPosition(12000);
    Measure(0)->AddChunk(pSlurStart);

    ASSERT_TRUE(Respace());
    // The marks over the first two quarters widen the room after them.
    const std::vector<int> places = Places(quarters);
    ASSERT_EQ(places.front(), kBarlineRoom);
    EXPECT_EQ(pBetween->GetPosition(), places[1] + (places[2] - places[1]) * 2000 / 8000);
    EXPECT_EQ(pAtStart->GetPosition(), kBarlineRoom);
    EXPECT_EQ(pSlurStart->GetPosition(), 12000);
}

// Accidentals stand in the room the time before their note earns: where
// that room holds them, the notes stand where they would without them (a
// run of sharps took as much more room as its sharps are wide); where it
// does not, what it cannot hold widens the gap, half a unit clear of the
// note before. The first note's sharp stands in the room after the
// barline, half a unit clear of it (it took its whole width there).
TEST_F(ColumnSpacerTest, AccidentalsStandInTheFreeRoomBeforeTheirNote)
{
    struct Case {
        const char* name;
        int width;
    };
    for (const Case& c : {Case{"wide", kUnit1024Width}, Case{"narrow", kUnit1024Width * 2 / 5}}) {
        std::vector<std::vector<int>> placesOf;
        int sharpWidth = 0;
        for (const int accidental : {ACCIDENTAL_NONE, ACCIDENTAL_SHARP}) {
            ScoreGrid grid{1, 1};
            CTimeSignatureChunk meter(grid.NewId());
            meter.Set(4, 4, false);
            grid.System(0)->SetTimeSignature(&meter);
            grid.System(0)->SetWidth(c.width);
            std::vector<CVerticalEventChunk*> chords;
            grid.Transaction()->Begin(IDS_UNDO_INSERT_SYSTEM_AFTER);
            for (int x : {1000, 9000, 17000, 25000}) {
                chords.push_back(grid.Transaction()->InsertVerticalEvent(grid.Measure(0, 0), x));
                CNoteChunk* pNote =
                    grid.Transaction()->InsertNote(grid.Transaction()->InsertStem(chords.back(), 0, 4), 0x88004);
                pNote->SetAccidentalDirect(accidental);
            }
            grid.Transaction()->End();
            CColumnSpacer spacer(grid.System(0), grid.Transaction(), 0, 0, false);
            grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            const bool bSpaced = spacer.Run();
            grid.Transaction()->End();
            grid.System(0)->SetTimeSignature(nullptr);
            ASSERT_TRUE(bSpaced) << c.name;
            placesOf.push_back(Places(chords));
            if (accidental == ACCIDENTAL_NONE)
                continue;
            const auto& entries = spacer.GetEntries();
            const long long unit = CColumnSpacer::UnitOf(grid.Measure(0, 0));
            ASSERT_GT(chords[0]->GetMaxAccidentalWidth(), 0);
            sharpWidth = int(chords[0]->GetMaxAccidentalWidth() * unit / 4);
            EXPECT_GE(entries[0].x - chords[0]->GetMaxAccidentalWidth() * unit / 4, unit / 2) << c.name;
            for (size_t i = 1; i < entries.size(); ++i) {
                ASSERT_GT(entries[i].absorbable, 0) << c.name;
                EXPECT_GE(entries[i].x - entries[i - 1].x,
                          entries[i - 1].right + entries[i].left + unit / 2 - 1)
                    << c.name << ", chord " << i;
            }
        }
        const std::vector<int>& plain = placesOf[0];
        const std::vector<int>& sharps = placesOf[1];
        if (c.width == kUnit1024Width) {
            // The first sharp pushes its note on by what the room after the
            // barline cannot hold (the grid of places aside); the other
            // sharps take no room from their notes' spans, which the wider
            // first gap shortens only a little.
            EXPECT_LE(sharps[0] - plain[0], sharpWidth - (kBarlineRoom - kUnit / 2) + 256) << c.name;
            EXPECT_LT(std::abs((sharps[3] - sharps[1]) - (plain[3] - plain[1])), sharpWidth / 2) << c.name;
        } else
            EXPECT_NE(sharps, plain) << c.name;
    }
}

// Eight double-dotted sixteenths, then eight sixteenths on the third ledger
// line above the staff, each in a narrow column: each note's dots end before
// the next note's head (the column widens for them), and neighbouring ledger
// lines keep apart. The heads' extent left out the dots, which met the next
// head (03aa), and the ledger lines, so that those of a run of high notes
// ran into one (99a).
TEST_F(ColumnSpacerTest, DotsAndLedgerLinesKeepClearOfTheNextNote)
{
    struct Case {
        const char* name;
        int dots;
        DWORD pitch;
        int width;
    };
    for (const Case& c : {Case{"dots", 2, 0x88004, kUnit1024Width * 5 / 8}, Case{"ledger lines", 0, 0x8800E, kUnit1024Width * 3 / 10}}) {
        ScoreGrid grid{1, 1};
        CTimeSignatureChunk meter(grid.NewId());
        meter.Set(4, 4, false);
        grid.System(0)->SetTimeSignature(&meter);
        grid.System(0)->SetWidth(c.width);
        grid.Transaction()->Begin(IDS_UNDO_INSERT_SYSTEM_AFTER);
        for (int i = 0; i < 8; ++i) {
            CVerticalEventChunk* pEvent = grid.Transaction()->InsertVerticalEvent(grid.Measure(0, 0), 1000 + 3000 * i);
            CStemChunk* pChord = grid.Transaction()->InsertStem(pEvent, 0, 6);
            pChord->SetDots(c.dots);
            grid.Transaction()->InsertNote(pChord, c.pitch);
        }
        grid.Transaction()->End();
        CColumnSpacer spacer(grid.System(0), grid.Transaction(), 0, 0, true);
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        const bool bSpaced = spacer.Run();
        grid.Transaction()->End();
        grid.System(0)->SetTimeSignature(nullptr);
        ASSERT_TRUE(bSpaced) << c.name;
        const auto& entries = spacer.GetEntries();
        ASSERT_EQ(entries.size(), 8u) << c.name;
        const long long unit = CColumnSpacer::UnitOf(grid.Measure(0, 0));
        for (size_t i = 1; i < entries.size(); ++i) {
            if (c.dots > 0) {
                // The heads take a unit; the second dot ends 16/9 of a unit
                // after them.
                EXPECT_GE(entries[i].x - entries[i - 1].x, unit + unit * 16 / 9 + entries[i].left)
                    << c.name << ", note " << i;
            } else {
                // The heads take a unit, their ledger lines 3/10 of a
                // unit more on either side.
                EXPECT_GT(entries[i].x - entries[i - 1].x, unit + unit * 6 / 10) << c.name << ", note " << i;
            }
        }
    }
}

// A metronome mark over the first of four quarters needs more room than
// the quarters alone give: the quarters' room grows alike until the mark
// ends before the barline (given the mark's whole width, the marked
// quarter stood far from the next and the others close together).
TEST_F(ColumnSpacerTest, AMetronomeMarkSharesTheRoomOfTheQuartersUnderIt)
{
    // u = 3413: the quarters alone end some five spaces after the first.
    System()->SetWidth(kUnit1024Width * 3 / 10);
    const auto quarters = Rests(0, kQuarterRest, {1000, 9000, 17000, 25000});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTempoMarkChunk* pTempo = T()->InsertTempoMark(Measure(0), 1000, m_grid.NewId());
    T()->End();
    ASSERT_NE(pTempo, nullptr);

    ASSERT_TRUE(Respace());
    const int space = CColumnSpacer::UnitOf(Measure(0)) * 8 / 9;
    const std::vector<int> places = Places(quarters);
    EXPECT_EQ(pTempo->GetPosition(), places[0]);
    EXPECT_LE(places[0] + kTempoMarkWidth * space, MEASURE_X_END);
    EXPECT_NEAR(places[2] - places[1], places[1] - places[0], 2);
    EXPECT_NEAR(places[3] - places[2], places[1] - places[0], 2);
}

// A 'Ped' over one quarter keeps clear of the '*' over the next: the two
// quarters under them move apart, and the rest of the measure keeps its
// quarters evenly spaced.
TEST_F(ColumnSpacerTest, PedalMarksOfNeighbouringTimePointsStandApart)
{
    // The quarters alone stand under three spaces apart.
    System()->SetWidth(kUnit1024Width * 2 / 5);
    const auto quarters = Rests(0, kQuarterRest, {1000, 9000, 17000, 25000});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPedalChunk* pDown = T()->InsertPedalMark(Measure(0), PEDAL_MARK_DOWN, 1000);
    CPedalChunk* pUp = T()->InsertPedalMark(Measure(0), PEDAL_MARK_UP, 9000);
    T()->End();
    ASSERT_NE(pDown, nullptr);
    ASSERT_NE(pUp, nullptr);

    ASSERT_TRUE(Respace());
    const int space = CColumnSpacer::UnitOf(Measure(0)) * 8 / 9;
    const std::vector<int> places = Places(quarters);
    EXPECT_EQ(pDown->GetPosition(), places[0]);
    EXPECT_EQ(pUp->GetPosition(), places[1]);
    EXPECT_GE(pUp->GetPosition() - space / 2, pDown->GetPosition() + 3 * space);
    EXPECT_NEAR(places[3] - places[2], places[2] - places[1], 2);
}

TEST_F(ColumnSpacerTest, AMeasureOfOneWholeRestIsCentred)
{
    const auto whole = Rests(0, 2, {3000});
    const auto quarters = Rests(1, kQuarterRest, {0, 8000, 16000, 24000});

    ASSERT_TRUE(Respace());
    EXPECT_EQ(whole[0]->GetPosition(), 0x4000);
    EXPECT_EQ(quarters[0]->GetPosition(), kBarlineRoom);
}

// A grace event goes just before the time point it ornaments; a clef inside
// the measure gets 3u before the next time point and stands 2u before it.
TEST_F(ColumnSpacerTest, GraceEventsAndClefsStandJustBeforeTheNextTimePoint)
{
    const auto quarters = Rests(0, kQuarterRest, {0, 8000, 16000, 24000});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pGrace = T()->InsertVerticalEvent(Measure(0), 15000);
    T()->InsertNote(T()->InsertStem(pGrace, 0, 5), 0x88004);
    pGrace->SetGraceKindUndoable(T(), GRACE_ACCIACCATURA);
    CClefChunk* pClef = T()->InsertClef(Measure(0), 12000, m_grid.NewId());
    T()->End();

    ASSERT_TRUE(Respace());
    // The clef's 3u and the grace chord's own 2u and a quarter unit come
    // before the third time point: 11.125u of room in all, 5344 units a
    // quarter.
    EXPECT_EQ(Places(quarters), (std::vector<int>{1280, 7648, 19392, 25760}));
    // The grace event stands its own 2u and a quarter unit before its time
    // point, the clef its 3u before the grace.
    EXPECT_EQ(pGrace->GetPosition(), 19392 - 2 * 1024 - 256);
    EXPECT_EQ(pClef->GetPosition(), pGrace->GetPosition() - 3 * 1024);
}

TEST_F(ColumnSpacerTest, AClefStandsItsRoomBeforeTheAccidentalsOfTheChordAfterIt)
{
    // A clef before the third time point, whose chord has a sharp: the clef
    // ends where the sharp begins, its 3u before it.
    const auto quarters = Rests(0, kQuarterRest, {0, 8000, 24000});
    T()->Begin(IDS_UNDO_INSERT_SYSTEM_AFTER);
    CVerticalEventChunk* pChordEvent = T()->InsertVerticalEvent(Measure(0), 16000);
    CNoteChunk* pNote = T()->InsertNote(T()->InsertStem(pChordEvent, 0, 4), 0x88004);
    pNote->SetAccidentalDirect(ACCIDENTAL_SHARP);
    CClefChunk* pClef = T()->InsertClef(Measure(0), 12000, m_grid.NewId());
    T()->End();

    ASSERT_TRUE(Respace());
    const long long accidentals = pChordEvent->GetMaxAccidentalWidth() * 1024 / 4;
    ASSERT_GT(accidentals, 0);
    EXPECT_EQ(pClef->GetPosition(), pChordEvent->GetPosition() - 3 * 1024 - accidentals);
}

// Grace notes before a time point stand in a row, each its own width and a
// quarter unit before the next, the last before the time point's
// accidentals; none is put back past the time point before them.
TEST_F(ColumnSpacerTest, SeveralGraceNotesBeforeATimePointStandInARow)
{
    const auto quarters = Rests(0, kQuarterRest, {0, 8000, 16000, 24000});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    std::vector<CVerticalEventChunk*> graces;
    for (int k = 0; k < 3; ++k) {
        graces.push_back(T()->InsertVerticalEvent(Measure(0), 15000 + k));
        T()->InsertNote(T()->InsertStem(graces.back(), 0, 6), 0x88004);
        graces.back()->SetGraceKindUndoable(T(), GRACE_APPOGGIATURA);
    }
    T()->End();

    ASSERT_TRUE(Respace());
    const int third = quarters[2]->GetPosition();
    ASSERT_GT(third, 0);
    for (size_t k = 0; k < graces.size(); ++k) {
        SCOPED_TRACE(k);
        const int next = k + 1 < graces.size() ? graces[k + 1]->GetPosition() : third;
        const int step = graces[k]->GetMaxRightExtent() * 1024 / 4 + 256;
        EXPECT_EQ(graces[k]->GetPosition(), next - step);
    }
    EXPECT_GT(graces.front()->GetPosition(), quarters[1]->GetPosition());
}

// Sixteen sixteenths need 19u. With u = 2048 they do not fit at all; with
// u = 1536 they fit but leave less than a quarter of the column free. The
// first try fails both; a column may then be widened by 1.25 times what was
// needed, and a second try spaces whatever fits.
TEST_F(ColumnSpacerTest, ACrowdedColumnIsWidenedOnlyWhenTheDocumentAllowsIt)
{
    struct Case {
        int width;
        BOOL constrained;
        bool spaced;
        int widthAfter;
    };
    const Case cases[] = {
        {14613, TRUE, true, 14613},  // fits on the second try
        {10960, TRUE, false, 10960}, // does not fit: left unchanged
        {10960, FALSE, true, 15306}, // ceil(36608 / 32768 x 1.25 x 10960)
    };
    std::vector<int> places;
    for (int i = 0; i < 16; ++i)
        places.push_back(i * 2048);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ScoreGrid grid(1, 1);
        grid.Score()->GetDocumentProperties()->SetLocalBool(PROP_CONSTRAIN_MEASURE_WIDTHS, c.constrained);
        CSystem* pSystem = grid.System(0);
        pSystem->SetWidth(c.width);
        std::vector<CVerticalEventChunk*> events;
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        for (int x : places) {
            events.push_back(grid.Transaction()->InsertVerticalEvent(grid.Measure(0, 0), x + 1));
            grid.Transaction()->InsertRest(events.back(), 0, kSixteenthRest);
        }
        const bool bSpaced = pSystem->RespaceUndoable(grid.Transaction());
        grid.Transaction()->End();

        EXPECT_EQ(bSpaced, c.spaced);
        EXPECT_EQ(pSystem->GetWidth(), c.widthAfter);
        if (!c.spaced) {
            std::vector<int> unchanged;
            for (int x : places)
                unchanged.push_back(x + 1);
            EXPECT_EQ(Places(events), unchanged);
        } else {
            // The sixteenths stay in order, each at least its room apart.
            const int unit = CColumnSpacer::UnitOf(grid.Measure(0, 0));
            for (size_t i = 1; i < events.size(); ++i)
                EXPECT_GE(events[i]->GetPosition() - events[i - 1]->GetPosition(), unit);
        }
    }
}

// Without a time signature to hold to and with nothing that lasts, the
// column has no length: it keeps its places.
TEST_F(ColumnSpacerTest, AColumnOfNoLengthIsLeftUnchanged)
{
    System()->SetTimeSignature(nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pFirst = T()->InsertVerticalEvent(Measure(0), 5000);
    CVerticalEventChunk* pSecond = T()->InsertVerticalEvent(Measure(0), 9000);
    T()->End();

    EXPECT_FALSE(Respace());
    EXPECT_EQ(pFirst->GetPosition(), 5000);
    EXPECT_EQ(pSecond->GetPosition(), 9000);
}
