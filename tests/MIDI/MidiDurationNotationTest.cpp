// Writing the notes of one MIDI voice as note values, ties, rests, tuplets
// and lyrics.
#include "MIDI/MidiDurationNotation.h"

#include <gtest/gtest.h>

#include <map>

using namespace qv;

namespace {

// Keeps what the score would get, with the score's rule that a voice holds
// one stem per time: a note of another length at a taken time is refused.
class RecordingNotationSink : public IMidiNotationSink {
public:
    struct Written {
        int pitch, start, length, voice;
        bool rest;
    };
    std::vector<Written> written;
    std::vector<std::pair<int, int>> ties;
    std::vector<std::array<int, 5>> tuplets;
    std::vector<std::tuple<int, std::string, char>> lyrics;
    int measureRests = 0;

    int InsertNote(int nPitch, int nStart, int nLength, int nVoice) override
    {
        const auto stem = m_stems.find(nStart);
        if (stem != m_stems.end() && stem->second != nLength)
            return -1;
        m_stems[nStart] = nLength;
        written.push_back({nPitch, nStart, nLength, nVoice, false});
        return static_cast<int>(written.size()) - 1;
    }
    int InsertRest(int nStart, int nLength, int nVoice) override
    {
        written.push_back({0, nStart, nLength, nVoice, true});
        return static_cast<int>(written.size()) - 1;
    }
    void InsertMeasureRest() override { ++measureRests; }
    void Tie(int nFrom, int nTo) override { ties.emplace_back(nFrom, nTo); }
    void CreateTuplet(int nFirst, int nLast, int nVoice, int nNormal, int nActual) override
    {
        tuplets.push_back({nFirst, nLast, nVoice, nNormal, nActual});
    }
    void SetLyric(int nStart, const std::string& text, char separator) override
    {
        lyrics.emplace_back(nStart, text, separator);
    }

    // (start, length) of the notes, or of the rests, in insertion order.
    std::vector<std::pair<int, int>> Values(bool bRests) const
    {
        std::vector<std::pair<int, int>> values;
        for (const Written& w : written)
            if (w.rest == bRests)
                values.emplace_back(w.start, w.length);
        return values;
    }
    // Every value written has a note value the score can show: a 128th to
    // a longa (four whole notes), dotted or not.
    bool AllWritable() const
    {
        for (const Written& w : written)
            if (!IsSimpleNoteValue(w.length) || w.length < NOTATION_SHORTEST || w.length >= 8 * NOTATION_WHOLE)
                return false;
        return true;
    }

private:
    std::map<int, int> m_stems;
};

// 4/4 with 120 ticks per quarter: a quarter is 128 units.
const MidiNotationMeasure kNotationFourFour{120, 4, 480};

std::vector<MidiNotationEvent> NotationNotes(std::initializer_list<std::pair<int, int>> notes, int nPitch = 60)
{
    std::vector<MidiNotationEvent> events;
    for (const auto& [time, duration] : notes)
        events.push_back({MidiNotationEvent::NoteOn, time, duration, nPitch, {}});
    for (const auto& [time, duration] : notes)
        events.push_back({MidiNotationEvent::NoteEnd, time + duration, 0, nPitch, {}});
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return events;
}

} // namespace

TEST(MidiDurationNotationTest, ValuesAndGrids)
{
    for (int simple : {4, 64, 96, 112, 128, 192, 512, 1024})
        EXPECT_TRUE(IsSimpleNoteValue(simple)) << simple;
    for (int compound : {0, -64, 5, 42, 160, 320})
        EXPECT_FALSE(IsSimpleNoteValue(compound)) << compound;
    EXPECT_EQ(CeilToGrid(128, 128), 128);
    EXPECT_EQ(CeilToGrid(129, 128), 256);
    EXPECT_EQ(CeilToGrid(0, 64), 0);
    EXPECT_EQ(SnapToWritable(42), 40);
    EXPECT_EQ(SnapToWritable(43), 44);
    EXPECT_EQ(SnapToWritable(3), 4);
}

TEST(MidiDurationNotationTest, TupletDetection)
{
    struct Case {
        float x;
        int ticks;
        bool tuplet;
        int normal, actual, unit;
    };
    const float quarter120 = 128.0f / 120.0f;
    const Case cases[] = {
        {quarter120, 40, true, 2, 3, 64},  // triplet eighth
        {quarter120, 20, true, 2, 3, 32},  // triplet sixteenth
        {quarter120, 60, false, 0, 0, 0},  // plain eighth
        {quarter120, 120, false, 0, 0, 0}, // plain quarter
        // Notes shorter than a unit: no group of values the score cannot write.
        {quarter120, 0, false, 0, 0, 0},
        {128.0f / 960.0f, 5, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int normal = 0, actual = 0, unit = 0;
        EXPECT_EQ(DetectTuplet(&normal, &actual, &unit, c.x, c.ticks), c.tuplet) << c.ticks;
        if (c.tuplet) {
            EXPECT_EQ(normal, c.normal) << c.ticks;
            EXPECT_EQ(actual, c.actual) << c.ticks;
            EXPECT_EQ(unit, c.unit) << c.ticks;
        }
    }
}

TEST(MidiDurationNotationTest, SingleNotesSplitByGridAndEventPoints)
{
    using Values = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        int time, duration;
        Values notes;
        size_t ties;
    };
    const Case cases[] = {
        {"dotted quarter off the beat stays whole", 90, 180, {{96, 192}}, 0},
        {"five sixteenths: quarter tied to sixteenth", 0, 150, {{0, 128}, {128, 32}}, 1},
        {"whole note", 0, 480, {{0, 512}}, 0},
        {"half across the middle beat", 120, 240, {{128, 256}}, 0},
        {"seven eighths are a double-dotted half", 0, 420, {{0, 448}}, 0},
        {"five eighths: half tied to eighth", 0, 300, {{0, 256}, {256, 64}}, 1},
    };
    for (const Case& c : cases) {
        RecordingNotationSink sink;
        const auto pieces = NotateVoice(NotationNotes({{c.time, c.duration}}), kNotationFourFour, sink, 0, 0);
        EXPECT_EQ(sink.Values(false), c.notes) << c.what;
        EXPECT_EQ(sink.ties.size(), c.ties) << c.what;
        ASSERT_EQ(pieces.size(), 1u);
        ASSERT_GE(pieces[0].first, 0) << c.what;
        EXPECT_EQ(sink.written[pieces[0].first].start, c.notes.front().first) << c.what;
        EXPECT_EQ(sink.written[pieces[0].last].start, c.notes.back().first) << c.what;
        EXPECT_TRUE(sink.AllWritable()) << c.what;
        // Rests fill the measure around the note.
        int total = 0;
        for (const auto& w : sink.written)
            total += w.length;
        EXPECT_EQ(total, 512) << c.what;
    }
}

// A note on the beat grid at both ends that is no one value was lost (five
// quarters filling a 5/4 bar), and one longer than a longa was written as a
// longa; both are tied values now, parted where the coarsest grid crosses
// them.
TEST(MidiDurationNotationTest, NotesOfNoOneValueOrLongerThanALongaAreTiedValues)
{
    using Values = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        int numerator, time, duration;
        Values notes;
    };
    const Case cases[] = {
        {"five quarters fill 5/4: whole and quarter", 5, 0, 600, {{0, 512}, {512, 128}}},
        {"five quarters from beat 2 of 8/4", 8, 120, 600, {{128, 384}, {512, 256}}},
        {"six quarters fill 6/4: dotted whole", 6, 0, 720, {{0, 768}}},
        {"eight whole notes fill 32/4: two longas", 32, 0, 3840, {{0, 2048}, {2048, 2048}}},
        {"twenty quarters in 32/4: longa and whole", 32, 0, 2400, {{0, 2048}, {2048, 512}}},
        {"twenty-four quarters in 32/4: dotted longa", 32, 0, 2880, {{0, 3072}}},
    };
    for (const Case& c : cases) {
        RecordingNotationSink sink;
        const MidiNotationMeasure measure{120, 4, 120 * c.numerator};
        const auto pieces = NotateVoice({{MidiNotationEvent::NoteOn, c.time, c.duration, 60, {}}}, measure, sink, 0, 0);
        EXPECT_EQ(sink.Values(false), c.notes) << c.what;
        EXPECT_EQ(sink.ties.size(), c.notes.size() - 1) << c.what;
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].last - pieces[0].first + 1, int(c.notes.size())) << c.what;
        EXPECT_TRUE(sink.AllWritable()) << c.what;
        EXPECT_TRUE(sink.tuplets.empty()) << c.what;
        int total = 0;
        for (const auto& w : sink.written)
            total += w.length;
        EXPECT_EQ(total, 128 * c.numerator) << c.what;
    }
}

TEST(MidiDurationNotationTest, NoteTiedIntoTheNextMeasureGetsNoRestOverItsTail)
{
    // A half note on beat 3 that goes on into the next measure: its end
    // event is not in this measure.
    RecordingNotationSink sink;
    NotateVoice({{MidiNotationEvent::NoteOn, 240, 240, 60, {}}}, kNotationFourFour, sink, 0, 0);
    EXPECT_EQ(sink.Values(false), (std::vector<std::pair<int, int>>{{256, 256}}));
    EXPECT_EQ(sink.Values(true), (std::vector<std::pair<int, int>>{{0, 256}}));
}

TEST(MidiDurationNotationTest, TripletGroupsAndBrokenGroups)
{
    RecordingNotationSink triplet;
    NotateVoice(NotationNotes({{0, 40}, {40, 40}, {80, 40}}), kNotationFourFour, triplet, 1, 2);
    EXPECT_EQ(triplet.Values(false), (std::vector<std::pair<int, int>>{{0, 64}, {42, 64}, {85, 64}}));
    ASSERT_EQ(triplet.tuplets.size(), 1u);
    EXPECT_EQ(triplet.tuplets[0], (std::array<int, 5>{0, 2, 1, 2, 3}));
    EXPECT_EQ(triplet.written[0].pitch, 58);

    // Each triplet note keeps its syllable, at the note's own place.
    auto sung = NotationNotes({{0, 40}, {40, 40}, {80, 40}});
    for (int time : {80, 40, 0})
        sung.insert(sung.begin(), {MidiNotationEvent::Lyric, time, 0, 0, "la "});
    std::stable_sort(sung.begin(), sung.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    RecordingNotationSink singing;
    NotateVoice(sung, kNotationFourFour, singing, 0, 0);
    ASSERT_EQ(singing.lyrics.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<0>(singing.lyrics[i]), singing.written[i].start) << i;

    // Two triplet eighths and a plain eighth: written one by one, and no
    // fragment shorter than a 128th reaches the score.
    RecordingNotationSink broken;
    const auto pieces = NotateVoice(NotationNotes({{0, 40}, {40, 40}, {80, 60}}), kNotationFourFour, broken, 0, 0);
    EXPECT_TRUE(broken.tuplets.empty());
    EXPECT_TRUE(broken.AllWritable());
    const auto notes = broken.Values(false);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::make_pair(0, 32));
    EXPECT_EQ(notes[1], std::make_pair(32, 8));
    EXPECT_EQ(pieces[0].first, 0);
    EXPECT_EQ(pieces[0].last, 1);
    EXPECT_EQ(broken.ties.front(), std::make_pair(0, 1));
}

TEST(MidiDurationNotationTest, VeryShortNotesAreKeptAsShortestValues)
{
    // 960 ticks per quarter: 5 ticks is less than one unit.
    const MidiNotationMeasure fine{960, 4, 3840};
    RecordingNotationSink sink;
    const auto pieces = NotateVoice(NotationNotes({{0, 5}, {480, 5}, {960, 5}}), fine, sink, 0, 0);
    EXPECT_TRUE(sink.tuplets.empty());
    EXPECT_EQ(sink.Values(false), (std::vector<std::pair<int, int>>{{0, 4}, {64, 4}, {128, 4}}));
    EXPECT_TRUE(sink.AllWritable());
    for (const auto& piece : pieces)
        EXPECT_GE(piece.first, 0);
}

TEST(MidiDurationNotationTest, NoteSharingAStartWithAnotherLengthStaysAsChordTone)
{
    // A quarter and a triplet group starting with it, in one voice.
    auto events = NotationNotes({{0, 120}, {0, 40}, {40, 40}, {80, 40}});
    events[1].pitch = 64;
    RecordingNotationSink sink;
    const auto pieces = NotateVoice(events, kNotationFourFour, sink, 0, 0);
    ASSERT_EQ(pieces.size(), 4u);
    for (const auto& piece : pieces)
        EXPECT_GE(piece.first, 0);
    const auto& chordTone = sink.written[pieces[1].first];
    EXPECT_EQ(chordTone.pitch, 64);
    EXPECT_EQ(chordTone.start, 0);
    EXPECT_EQ(chordTone.length, sink.written[pieces[0].first].length);
    EXPECT_EQ(sink.tuplets.size(), 1u);
}

TEST(MidiDurationNotationTest, EmptyVoiceAndLyrics)
{
    RecordingNotationSink empty;
    NotateVoice({}, kNotationFourFour, empty, 0, 0);
    EXPECT_EQ(empty.measureRests, 1);
    EXPECT_TRUE(empty.written.empty());

    auto events = NotationNotes({{0, 120}, {120, 120}, {240, 240}});
    auto lyric = [](int time, const char* text) {
        return MidiNotationEvent{MidiNotationEvent::Lyric, time, 0, 0, text};
    };
    events.insert(events.begin() + 1, lyric(0, "Hal"));
    events.insert(events.begin() + 2, lyric(0, "ignored"));
    events.push_back(lyric(120, "lo "));
    events.push_back(lyric(240, ""));
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    RecordingNotationSink sink;
    NotateVoice(events, kNotationFourFour, sink, 0, 0);
    using Lyric = std::tuple<int, std::string, char>;
    EXPECT_EQ(sink.lyrics, (std::vector<Lyric>{{0, "Hal", '-'}, {128, "lo ", ' '}, {128, "lo ", '_'}, {256, "_", ' '}}));
}
