// Quantising MIDI notes: starts, lengths and ends onto grids, chords given
// one length, tuplet groups left alone.
#include "MIDI/MidiQuantizer.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

MidiQuantizeEvent QuantizeNote(int nTime, int nDuration, bool bSelected = false)
{
    MidiQuantizeEvent note;
    note.time = note.nominalTime = nTime;
    note.duration = note.nominalDuration = nDuration;
    note.selected = bSelected;
    return note;
}

// (time, duration) of every event after quantising.
std::vector<std::pair<int, int>> QuantizedValues(const MidiQuantizeMeasure& measure)
{
    std::vector<std::pair<int, int>> values;
    for (const MidiQuantizeEvent& event : measure.events) {
        values.emplace_back(event.time, event.duration);
        EXPECT_EQ(event.nominalTime, event.time);
        if (event.note)
            EXPECT_EQ(event.nominalDuration, event.duration);
    }
    return values;
}

} // namespace

TEST(MidiQuantizerTest, GridTicks)
{
    struct Case {
        int numerator, denominator, code, dots, ticks;
    };
    for (const Case& c : {Case{1, 1, 1, 0, 960}, Case{1, 1, 2, 0, 480}, Case{1, 1, 4, 0, 120}, Case{1, 1, 6, 0, 30},
                          Case{1, 1, 4, 1, 180}, Case{1, 1, 4, 2, 210}, Case{2, 3, 5, 0, 40}, Case{2, 3, 4, 0, 80}})
        EXPECT_EQ(GetMidiGridTicks(120, c.numerator, c.denominator, c.code, c.dots), c.ticks)
            << c.numerator << "/" << c.denominator << " code " << c.code << " dots " << c.dots;
}

TEST(MidiQuantizerTest, RoundingOfStartsAndLengths)
{
    // Mode -1: a start, always to the nearest multiple with halves going
    // down; otherwise a length in that mode.
    struct Case {
        int mode, value, grid, rounded;
    };
    const Case cases[] = {
        {-1, 44, 30, 30},
        {-1, 45, 30, 30},
        {-1, 46, 30, 60},
        {-1, 17, 0, 17},
        {CMidiQuantizer::Lengthen, 31, 30, 60},
        {CMidiQuantizer::Lengthen, 30, 30, 30},
        {CMidiQuantizer::Shorten, 29, 30, 0},
        {CMidiQuantizer::Shorten, 59, 30, 30},
        {CMidiQuantizer::Nearest, 45, 30, 30},
        {CMidiQuantizer::Nearest, 46, 30, 60},
    };
    for (const Case& c : cases) {
        CMidiQuantizer quantizer;
        quantizer.mode = c.mode;
        const int rounded =
            c.mode < 0 ? CMidiQuantizer::RoundTime(c.value, c.grid) : quantizer.RoundDuration(c.value, c.grid);
        EXPECT_EQ(rounded, c.rounded) << "mode " << c.mode << " value " << c.value;
    }
}

TEST(MidiQuantizerTest, NoteOnAndLengthQuantisation)
{
    MidiQuantizeMeasure measure;
    measure.events = {QuantizeNote(44, 50), QuantizeNote(46, 28)};
    // A tied-on note is measured over its chain; its continuation stays.
    MidiQuantizeEvent chained = QuantizeNote(100, 40);
    chained.chainDuration = 100;
    MidiQuantizeEvent continuation = QuantizeNote(13, 50);
    continuation.tieFrom = MidiQuantizeEvent::FromPreviousMeasure;
    MidiQuantizeEvent tempo = QuantizeNote(44, 0);
    tempo.note = false;
    measure.events.insert(measure.events.begin(), continuation);
    measure.events.push_back(tempo);
    measure.events.push_back(chained);

    CMidiQuantizer quantizer;
    quantizer.QuantizeMeasure(measure, 30, 30);
    EXPECT_EQ(QuantizedValues(measure),
              (std::vector<std::pair<int, int>>{{13, 50}, {30, 60}, {30, 0}, {60, 30}, {90, 90}}));

    // Shortening a 29-tick note leaves nothing: the note goes.
    MidiQuantizeMeasure shortened;
    shortened.events = {QuantizeNote(0, 29), QuantizeNote(60, 30)};
    quantizer.mode = CMidiQuantizer::Shorten;
    quantizer.QuantizeMeasure(shortened, 30, 30);
    EXPECT_EQ(QuantizedValues(shortened), (std::vector<std::pair<int, int>>{{60, 30}}));
}

TEST(MidiQuantizerTest, NoteOnOffQuantisationAndSelection)
{
    MidiQuantizeMeasure measure;
    measure.events = {QuantizeNote(10, 40)};
    CMidiQuantizer quantizer;
    quantizer.QuantizeMeasureOnOff(measure, 30, 30);
    EXPECT_EQ(QuantizedValues(measure), (std::vector<std::pair<int, int>>{{0, 60}}));

    MidiQuantizeMeasure selection;
    selection.events = {QuantizeNote(10, 40, true), QuantizeNote(70, 40, false)};
    quantizer.selectedOnly = true;
    quantizer.QuantizeMeasure(selection, 30, 30);
    EXPECT_EQ(QuantizedValues(selection), (std::vector<std::pair<int, int>>{{0, 30}, {70, 40}}));
}

TEST(MidiQuantizerTest, ChordDurations)
{
    using Values = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        int mode;
        bool unify;
        int nextOnset;
        Values expected;
    };
    const Case cases[] = {
        {"average", CMidiQuantizer::Nearest, true, 200, {{0, 110}, {0, 110}, {0, 110}, {200, 50}}},
        {"longest", CMidiQuantizer::Lengthen, true, 200, {{0, 120}, {0, 120}, {0, 120}, {200, 50}}},
        {"shortest", CMidiQuantizer::Shorten, true, 200, {{0, 100}, {0, 100}, {0, 100}, {200, 50}}},
        {"cut at the next onset", CMidiQuantizer::Nearest, true, 60, {{0, 60}, {0, 60}, {0, 60}, {60, 50}}},
        {"not unified, not overlapping", CMidiQuantizer::Nearest, false, 200,
         {{0, 100}, {0, 110}, {0, 120}, {200, 50}}},
        {"not unified, every chord note ends at the onset", CMidiQuantizer::Nearest, false, 105, {{0, 105}, {0, 105}, {0, 105}, {105, 50}}},
    };
    for (const Case& c : cases) {
        MidiQuantizeMeasure measure;
        measure.events = {QuantizeNote(0, 100), QuantizeNote(0, 110), QuantizeNote(0, 120),
                          QuantizeNote(c.nextOnset, 50)};
        CMidiQuantizer quantizer;
        quantizer.mode = c.mode;
        quantizer.UnifyChordDurationsInMeasure(measure, c.unify);
        EXPECT_EQ(QuantizedValues(measure), c.expected) << c.what;
    }
}

TEST(MidiQuantizerTest, ProtectedTripletsStayWhereTheyAre)
{
    // Triplet eighths on beat 1, then a plain note, with an eighth grid and
    // the tolerance callers use (a third of the grid).
    MidiQuantizeMeasure measure;
    measure.events = {QuantizeNote(0, 40), QuantizeNote(40, 40), QuantizeNote(80, 40), QuantizeNote(125, 90)};
    CMidiQuantizer quantizer;
    quantizer.tolerance = 20;
    const auto groups = quantizer.FindTupletGroups(measure, 2, 3, 60);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0].events, (std::vector<int>{0, 1}));
    EXPECT_EQ(groups[0].normal, 2);
    EXPECT_EQ(groups[0].actual, 3);

    MidiQuantizeMeasure unprotected = measure;
    quantizer.QuantizeMeasure(unprotected, 60, 60);
    EXPECT_EQ(QuantizedValues(unprotected), (std::vector<std::pair<int, int>>{{0, 60}, {60, 60}, {60, 60}, {120, 60}}));

    quantizer.protectTuplets = true;
    quantizer.QuantizeMeasure(measure, 60, 60);
    EXPECT_EQ(QuantizedValues(measure), (std::vector<std::pair<int, int>>{{0, 40}, {40, 40}, {80, 40}, {120, 60}}));
}

TEST(MidiQuantizerTest, ProtectionKeepsNothingATripletGridAlreadyHolds)
{
    // A bar of 3/4 as a writer that starts every note a tick late and ends
    // it a tick early leaves it (480 a quarter): a quarter tied in from the
    // bar before, three triplet eighths, a quarter. On a triplet grid with
    // tuplets protected, every note lies within a tick of the grid and goes
    // onto it; left where they were, the quarters would be written as
    // dotted values and the triplet as tied scraps.
    struct Case {
        const char* what;
        int grid;
        bool ends;
    };
    for (const Case& c : {Case{"1/8 triplet, starts and ends", 160, true}, Case{"1/8 triplet, lengths", 160, false},
                          Case{"1/16 triplet, starts and ends", 80, true}}) {
        MidiQuantizeMeasure measure;
        measure.systemLength = 1440;
        measure.events = {QuantizeNote(0, 480), QuantizeNote(481, 159), QuantizeNote(641, 159),
                          QuantizeNote(801, 159), QuantizeNote(961, 479)};
        measure.events[0].tieFrom = MidiQuantizeEvent::FromPreviousMeasure;
        CMidiQuantizer quantizer;
        quantizer.tolerance = c.grid / 3;
        quantizer.protectTuplets = true;
        if (c.ends)
            quantizer.QuantizeMeasureOnOff(measure, c.grid, c.grid);
        else
            quantizer.QuantizeMeasure(measure, c.grid, c.grid);
        EXPECT_EQ(QuantizedValues(measure),
                  (std::vector<std::pair<int, int>>{{0, 480}, {480, 160}, {640, 160}, {800, 160}, {960, 480}}))
            << c.what;
    }
}

TEST(MidiQuantizerTest, ExactTripletsKeepTheirPlacesOnAStraightGridAndPlainRhythmsDoNot)
{
    // 480 a quarter, a 1/16 grid and the callers' tolerance, a bar of 4/4.
    // A triplet a writer of notation put down (each note at most a tick
    // off) goes exactly onto its places; everything else comes out as it
    // does without the rule. Starts and lengths, and starts and ends alike.
    using Values = std::vector<std::pair<int, int>>;
    MidiQuantizeEvent lyric;
    lyric.note = false;
    lyric.time = lyric.nominalTime = 481;
    struct Case {
        const char* what;
        std::vector<MidiQuantizeEvent> events;
        // Empty: as without the rule.
        Values kept;
    };
    const std::vector<Case> cases = {
        {"eighths a tick late and short, then a quarter",
         {QuantizeNote(481, 159), QuantizeNote(641, 159), QuantizeNote(801, 159), QuantizeNote(961, 479)},
         {{480, 160}, {640, 160}, {800, 160}, {960, 480}}},
        {"sixteenths, exact",
         {QuantizeNote(0, 80), QuantizeNote(80, 80), QuantizeNote(160, 80), QuantizeNote(240, 240)},
         {{0, 80}, {80, 80}, {160, 80}, {240, 240}}},
        {"quarters over a half",
         {QuantizeNote(960, 320), QuantizeNote(1281, 319), QuantizeNote(1600, 320)},
         {{960, 320}, {1280, 320}, {1600, 320}}},
        {"chords with a lyric at the first",
         {QuantizeNote(481, 159), QuantizeNote(481, 159), lyric, QuantizeNote(641, 159), QuantizeNote(641, 160),
          QuantizeNote(801, 159), QuantizeNote(801, 159)},
         {{480, 160}, {480, 160}, {480, 0}, {640, 160}, {640, 160}, {800, 160}, {800, 160}}},
        {"straight sixteenths a tick late",
         {QuantizeNote(1, 119), QuantizeNote(121, 119), QuantizeNote(241, 119), QuantizeNote(361, 119)},
         {}},
        {"dotted eighth and sixteenth",
         {QuantizeNote(0, 360), QuantizeNote(360, 120), QuantizeNote(481, 359), QuantizeNote(841, 119)},
         {}},
        {"swung pairs (two thirds and a third)",
         {QuantizeNote(0, 320), QuantizeNote(320, 160), QuantizeNote(480, 320), QuantizeNote(800, 160)},
         {}},
        {"a triplet played, not written (15 ticks off)",
         {QuantizeNote(0, 150), QuantizeNote(175, 150), QuantizeNote(330, 150)},
         {}},
        {"two of a triplet and a rest", {QuantizeNote(0, 160), QuantizeNote(160, 160)}, {}},
        {"a triplet over a held note", {QuantizeNote(0, 960), QuantizeNote(0, 160), QuantizeNote(160, 160),
                                        QuantizeNote(320, 160)}, {}},
    };
    for (const Case& c : cases)
        for (const bool bEnds : {false, true}) {
            auto quantize = [&](bool bKeep) {
                MidiQuantizeMeasure measure;
                measure.events = c.events;
                CMidiQuantizer quantizer;
                quantizer.tolerance = 40;
                quantizer.keepExactTriplets = bKeep;
                if (bEnds)
                    quantizer.QuantizeMeasureOnOff(measure, 120, 120);
                else
                    quantizer.QuantizeMeasure(measure, 120, 120);
                return QuantizedValues(measure);
            };
            const Values plain = quantize(false);
            EXPECT_EQ(quantize(true), c.kept.empty() ? plain : c.kept) << c.what << (bEnds ? ", ends" : ", lengths");
            if (!c.kept.empty())
                EXPECT_NE(plain, c.kept) << c.what;
        }
}
