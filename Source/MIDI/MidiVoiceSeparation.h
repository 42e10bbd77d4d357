// Giving the notes of a MIDI track voices 0..3 of a score staff, measure by
// measure: notes that start and end together form a chord in one voice,
// notes that overlap otherwise go to different voices. Works on performed
// times (ticks from the system start) and durations.
#pragma once

#include <array>
#include <vector>

namespace qv {

inline constexpr int MIDI_VOICE_COUNT = 4;

struct MidiSeparationNote {
    int time = 0;
    int duration = 0;
    int pitch = 60;
    // Whether the note's end event lies in this measure; a voice stays busy
    // until the end event of its note is met in the same measure.
    bool hasEnd = true;
    // The voice given, -1 before separation.
    int voice = -1;

    int End() const { return time + duration; }
};

struct MidiSeparationMeasure {
    // In time order.
    std::vector<MidiSeparationNote> notes;
    std::array<int, MIDI_VOICE_COUNT> voiceUsed{};
};

// The notes of one measure grouped by start, then by end: an end bucket is a
// chord that shares one voice.
class COnsetGroupList {
public:
    struct EndBucket {
        int end = 0;
        int voice = -1;
        std::vector<MidiSeparationNote*> notes;
    };
    struct OnsetGroup {
        int start = 0;
        std::vector<EndBucket> buckets;
    };

    explicit COnsetGroupList(int nMaxVoiceIndex) : m_maxVoiceIndex(nMaxVoiceIndex) {}

    void RemoveAll() { m_groups.clear(); }
    // Files the note by start and end and gives it its bucket's voice. A
    // note finds a voice even when every voice allowed is busy: it then goes
    // into the first voice rather than being left out of the score.
    void AssignVoice(MidiSeparationNote& note, MidiSeparationMeasure& measure,
                     std::array<int, MIDI_VOICE_COUNT>& busy);
    std::vector<OnsetGroup>& Groups() { return m_groups; }

private:
    EndBucket& AssignVoiceByEnd(OnsetGroup& group, int nEnd);
    int TakeFreeVoice(std::array<int, MIDI_VOICE_COUNT>& busy) const;

    int m_maxVoiceIndex;
    std::vector<OnsetGroup> m_groups;
};

// How many notes and voices sound at each time of a measure where a note
// starts or ends.
class CTimeCountList {
public:
    struct Entry {
        int time = 0;
        int sounding = 0;
        int voicesSounding = 0;
        std::array<int, MIDI_VOICE_COUNT> perVoice{};
        int idleCount = 0;
        // A voice used in the measure but silent here.
        std::array<int, MIDI_VOICE_COUNT> idle{};
        int extraNotes = 0;
    };

    void CountNoteOn(const MidiSeparationNote& note);
    void CountNoteOff(const MidiSeparationNote& note);
    std::vector<Entry>& Entries() { return m_entries; }

private:
    void Count(int nTime, int nVoice, int nStep);

    std::vector<Entry> m_entries;
};

// Running counts and idle voices of every entry.
void AccumulateVoiceCounts(CTimeCountList& counts, const std::array<int, MIDI_VOICE_COUNT>& used);
// Moves the last notes of a chord, one each, to voices that are used in the
// measure but idle for the whole chord.
void SpreadChordsOverIdleVoices(COnsetGroupList& groups, CTimeCountList& counts);

// Gives every note of every measure a voice 0..nMaxVoiceIndex and sets the
// measures' voice-used flags.
void SeparateVoices(std::vector<MidiSeparationMeasure>& measures, int nMaxVoiceIndex);

} // namespace qv
