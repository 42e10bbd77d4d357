// Voices for the notes of a MIDI track: chords share a voice, other overlaps
// are spread over the voices allowed.
#include "MIDI/MidiVoiceSeparation.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct SeparationNoteSpec {
    int time, duration, pitch;
    bool hasEnd = true;
};

std::vector<int> SeparatedVoices(std::vector<MidiSeparationMeasure>& measures, int nMaxVoiceIndex)
{
    SeparateVoices(measures, nMaxVoiceIndex);
    std::vector<int> voices;
    for (const auto& measure : measures)
        for (const auto& note : measure.notes)
            voices.push_back(note.voice);
    return voices;
}

MidiSeparationMeasure SeparationMeasure(const std::vector<SeparationNoteSpec>& notes)
{
    MidiSeparationMeasure measure;
    for (const SeparationNoteSpec& spec : notes)
        measure.notes.push_back({spec.time, spec.duration, spec.pitch, spec.hasEnd, -1});
    return measure;
}

} // namespace

TEST(MidiVoiceSeparationTest, VoicesByStartAndEnd)
{
    struct Case {
        const char* what;
        int maxVoiceIndex;
        std::vector<SeparationNoteSpec> notes;
        std::vector<int> voices;
        std::array<int, 4> used;
    };
    const Case cases[] = {
        {"chord of three, a fourth note ending later",
         3,
         {{0, 120, 60}, {0, 120, 64}, {0, 120, 67}, {0, 240, 72}},
         {0, 0, 0, 1},
         {1, 1, 0, 0}},
        {"an overlap that shares neither start nor end", 3, {{0, 240, 60}, {120, 240, 64}}, {0, 1}, {1, 1, 0, 0}},
        {"a voice freed at an end is taken again", 3, {{0, 120, 60}, {120, 120, 62}}, {0, 0}, {1, 0, 0, 0}},
        {"repeated pitch takes another voice while one is free", 3, {{0, 120, 60}, {0, 120, 60}}, {0, 1}, {1, 1, 0, 0}},
        {"repeated pitch with no free voice keeps the bucket's", 0, {{0, 120, 60}, {0, 120, 60}}, {0, 0}, {1, 0, 0, 0}},
        // Every voice allowed is busy: the note goes into the first voice
        // instead of vanishing from the score.
        {"one voice allowed, overlapping note", 0, {{0, 240, 60}, {120, 240, 64}}, {0, 0}, {1, 0, 0, 0}},
        {"two voices allowed, three overlaps", 1, {{0, 400, 60}, {100, 400, 64}, {200, 400, 67}}, {0, 1, 0},
         {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<MidiSeparationMeasure> measures{SeparationMeasure(c.notes)};
        EXPECT_EQ(SeparatedVoices(measures, c.maxVoiceIndex), c.voices) << c.what;
        EXPECT_EQ(measures[0].voiceUsed, c.used) << c.what;
    }
}

TEST(MidiVoiceSeparationTest, VoicesAreFreedOnlyByEndsInTheMeasure)
{
    // The first note runs on into the next measure: its voice stays busy for
    // the rest of this measure, and every voice is free in the next.
    std::vector<MidiSeparationMeasure> measures{SeparationMeasure({{0, 960, 60, false}, {600, 120, 64}}),
                                                SeparationMeasure({{0, 120, 67}})};
    EXPECT_EQ(SeparatedVoices(measures, 3), (std::vector<int>{0, 1, 0}));
}

TEST(MidiVoiceSeparationTest, ChordSpreadsOverAVoiceIdleForItsWholeLength)
{
    // Voice 1 is used early in the measure and silent while the chord
    // sounds: the chord's last note moves there.
    std::vector<MidiSeparationMeasure> measures{
        SeparationMeasure({{0, 240, 60}, {0, 120, 72}, {240, 240, 60}, {240, 240, 64}, {240, 240, 67}})};
    EXPECT_EQ(SeparatedVoices(measures, 3), (std::vector<int>{0, 1, 0, 0, 1}));

    // A single note is never moved.
    std::vector<MidiSeparationMeasure> single{SeparationMeasure({{0, 240, 60}, {0, 120, 72}, {240, 240, 60}})};
    EXPECT_EQ(SeparatedVoices(single, 3), (std::vector<int>{0, 1, 0}));
}
