/*
 * Gives each note of a measure a score voice in two passes. The first walks note starts and ends
 * in time order: a note joins the bucket with its start and end or opens a new one on the lowest
 * free voice, while a time table counts the notes sounding per voice. The second turns those
 * counts into running totals and hands the last notes of a chord to voices that the measure uses
 * but that rest throughout the chord. Groups, busy flags and counts begin afresh with each
 * measure, so nothing carries over a bar line.
 */
#include "MIDI/MidiVoiceSeparation.h"

#include <algorithm>

namespace qv {

namespace {

// Keeps -1, the value of a note with no voice yet, from being used as an index into the per-voice
// arrays.
bool IsScoreVoice(int nVoice)
{
    return nVoice >= 0 && nVoice < MIDI_VOICE_COUNT;
}

} // namespace

// Finds the lowest free voice and marks it busy in the same step, so two calls in a row cannot
// return the same one; -1 means that all voices allowed are taken.
int COnsetGroupList::TakeFreeVoice(std::array<int, MIDI_VOICE_COUNT>& busy) const
{
    // The limit is forced into the array's range: -2 becomes 0 and 9 becomes 3, so at least one
    // voice can be given.
    const int last = std::clamp(m_maxVoiceIndex, 0, MIDI_VOICE_COUNT - 1);
    for (int voice = 0; voice <= last; ++voice) {
        if (!busy[voice]) {
            busy[voice] = 1;
            return voice;
        }
    }
    return -1;
}

// Chooses no voice itself: a new bucket starts at -1, which tells AssignVoice to pick one. The
// reference holds only until another bucket is added to the group, since the vector may then move
// its elements.
COnsetGroupList::EndBucket& COnsetGroupList::AssignVoiceByEnd(OnsetGroup& group, int nEnd)
{
    for (EndBucket& bucket : group.buckets)
        if (bucket.end == nEnd)
            return bucket;
    group.buckets.push_back({nEnd, -1, {}});
    return group.buckets.back();
}

void COnsetGroupList::AssignVoice(MidiSeparationNote& note, MidiSeparationMeasure& measure,
                                  std::array<int, MIDI_VOICE_COUNT>& busy)
{
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const OnsetGroup& g) { return g.start == note.time; });
    if (group == m_groups.end()) {
        m_groups.push_back({note.time, {}});
        // Adding to the vector invalidates the iterator, so it is taken again.
        group = m_groups.end() - 1;
    }
    EndBucket& bucket = AssignVoiceByEnd(*group, note.End());
    // Only the first note of a bucket takes a voice; later ones join it. With notes 0-480, 0-480
    // and 0-960 the first two share voice 0 and the third gets voice 1.
    if (bucket.voice < 0) {
        bucket.voice = TakeFreeVoice(busy);
        // Every voice allowed still sounds: share the first one instead of
        // losing the note.
        if (bucket.voice < 0)
            bucket.voice = 0;
    }
    // A repeated pitch does not share a voice with itself while one is free.
    for (const MidiSeparationNote* other : bucket.notes) {
        if (other->pitch != note.pitch)
            continue;
        const int free = TakeFreeVoice(busy);
        // The bucket itself changes voice, so notes that join it later follow the new one, while
        // those already filed keep theirs.
        if (free >= 0)
            bucket.voice = free;
    }
    note.voice = bucket.voice;
    if (IsScoreVoice(note.voice))
        measure.voiceUsed[note.voice] = 1;
    // Filed after the pitch check, so the note is not compared with itself. The bucket keeps a
    // pointer into the measure's notes, which must not be reallocated while the groups are in use.
    bucket.notes.push_back(&note);
}

// New times are appended, not sorted in. The entries are in time order only because SeparateVoices
// counts its steps in that order, and AccumulateVoiceCounts depends on it.
void CTimeCountList::Count(int nTime, int nVoice, int nStep)
{
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.time == nTime; });
    if (entry == m_entries.end()) {
        m_entries.push_back({});
        entry = m_entries.end() - 1;
        entry->time = nTime;
    }
    if (IsScoreVoice(nVoice)) {
        entry->sounding += nStep;
        entry->perVoice[nVoice] += nStep;
    }
}

void CTimeCountList::CountNoteOn(const MidiSeparationNote& note)
{
    Count(note.time, note.voice, 1);
}

void CTimeCountList::CountNoteOff(const MidiSeparationNote& note)
{
    Count(note.End(), note.voice, -1);
}

// Turns the changes stored at each time into totals by summing from the first entry on, so it must
// run just once per table. If a three-note chord sounds in voice 0 while voice 1 is used elsewhere
// in the measure, the entry gets sounding 3, voicesSounding 1, extraNotes 2 and idleCount 1.
void AccumulateVoiceCounts(CTimeCountList& counts, const std::array<int, MIDI_VOICE_COUNT>& used)
{
    int sounding = 0;
    std::array<int, MIDI_VOICE_COUNT> perVoice{};
    for (CTimeCountList::Entry& entry : counts.Entries()) {
        sounding += entry.sounding;
        entry.sounding = sounding;
        entry.voicesSounding = 0;
        entry.idleCount = 0;
        for (int voice = 0; voice < MIDI_VOICE_COUNT; ++voice) {
            perVoice[voice] += entry.perVoice[voice];
            entry.perVoice[voice] = perVoice[voice];
            entry.voicesSounding += perVoice[voice] != 0;
            entry.idle[voice] = used[voice] && perVoice[voice] == 0;
            entry.idleCount += entry.idle[voice];
        }
        entry.extraNotes = entry.sounding - entry.voicesSounding;
    }
}

void SpreadChordsOverIdleVoices(COnsetGroupList& groups, CTimeCountList& counts)
{
    auto& entries = counts.Entries();
    for (COnsetGroupList::OnsetGroup& group : groups.Groups()) {
        for (COnsetGroupList::EndBucket& bucket : group.buckets) {
            if (bucket.notes.empty())
                continue;
            const int start = bucket.notes.front()->time;
            const int end = bucket.notes.front()->End();
            // An entry holds until the next one, so the chord must fit between two neighbours: any
            // start or end inside it rules it out. The last entry has no successor and is never
            // chosen.
            CTimeCountList::Entry* quiet = nullptr;
            for (size_t i = 0; i + 1 < entries.size() && !quiet; ++i)
                if (entries[i].time <= start && entries[i + 1].time >= end)
                    quiet = &entries[i];
            if (!quiet || quiet->idleCount <= 0)
                continue;
            const int k = static_cast<int>(bucket.notes.size());
            // At least one note keeps the chord's own voice, and a single note is never moved.
            int f = std::min(quiet->idleCount, k - 1);
            for (int i = 0; i < k && f > 0; ++i) {
                // Skips ahead until exactly f notes remain. With three notes and one idle voice
                // only the note at index 2 moves; with two idle voices, those at 1 and 2.
                if (k - i != f)
                    continue;
                for (int voice = 0; voice < MIDI_VOICE_COUNT; ++voice) {
                    if (quiet->idle[voice]) {
                        // Clearing the flag sends the next moved note to a different voice. Idle
                        // voices are already used in the measure, so its voiceUsed flags stay
                        // right.
                        quiet->idle[voice] = 0;
                        --quiet->idleCount;
                        bucket.notes[i]->voice = voice;
                        break;
                    }
                }
                --f;
            }
        }
    }
}

void SeparateVoices(std::vector<MidiSeparationMeasure>& measures, int nMaxVoiceIndex)
{
    COnsetGroupList groups(nMaxVoiceIndex);
    for (MidiSeparationMeasure& measure : measures) {
        std::array<int, MIDI_VOICE_COUNT> busy{};
        std::array<int, MIDI_VOICE_COUNT> used{};
        groups.RemoveAll();
        CTimeCountList counts;
        measure.voiceUsed = {};

        // Note-ons and the end events inside the measure in time order; an
        // end frees its voice for a note starting at the same time.
        struct Step {
            int time;
            bool on;
            MidiSeparationNote* note;
        };
        std::vector<Step> steps;
        for (MidiSeparationNote& note : measure.notes) {
            steps.push_back({note.time, true, &note});
            if (note.hasEnd)
                steps.push_back({note.End(), false, &note});
        }
        // The stable sort keeps notes that start together in the measure's order, which decides
        // which of them count as a chord's last.
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
            return a.time != b.time ? a.time < b.time : (!a.on && b.on);
        });
        for (const Step& step : steps) {
            if (step.on) {
                groups.AssignVoice(*step.note, measure, busy);
                if (IsScoreVoice(step.note->voice))
                    used[step.note->voice] = 1;
                counts.CountNoteOn(*step.note);
            } else {
                if (IsScoreVoice(step.note->voice))
                    busy[step.note->voice] = 0;
                counts.CountNoteOff(*step.note);
            }
        }
        // The idle flags that the spreading reads exist only after this call.
        AccumulateVoiceCounts(counts, used);
        SpreadChordsOverIdleVoices(groups, counts);
    }
}

} // namespace qv
