// From the MIDI side back to the score: one MIDI measure is written as a
// score measure (its key, its notes voice by voice with rests, ties,
// tuplets and lyrics), and the notes that a tie carries over a bar line are
// tied in the score once both measures are written.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

class CMeasure;
class CMidiMeasure;
class CMidiNote;
class CMidiTrack;
class CMidiTrackEvent;
class CNoteChunk;
class CStaff;
class CTransaction;

// (earlier MIDI note, later MIDI note) whose written notes are tied across
// a bar line.
using MidiTiePairs = std::vector<std::pair<CMidiNote*, CMidiNote*>>;

// The first and last score note written for a MIDI note.
struct MidiWrittenNote {
    CNoteChunk* first = nullptr;
    CNoteChunk* last = nullptr;
};
using MidiWrittenNotes = std::unordered_map<const CMidiNote*, MidiWrittenNote>;

struct MidiMeasureConversion {
    // Subtracted from every MIDI pitch.
    int transposition = 0;
    bool normaliseVoices = false;
    // The second and fourth voices point their stems down, the others up.
    bool flipStems = false;
    bool autoBeam = false;
    // The voice (0..3) of each note; a note not listed is in voice 0.
    const std::unordered_map<const CMidiNote*, int>* voices = nullptr;
    // Filled with the notes written for each MIDI note (for the ties).
    MidiWrittenNotes* written = nullptr;
    // Text events that are lyrics, with the syllable each gives (a word's
    // last syllable ends in a space); lyric events count without it.
    const std::unordered_map<const CMidiTrackEvent*, std::string>* lyricTexts = nullptr;
    // The velocity, as the score stores it, of each note written again for
    // a note of the score; a note not listed keeps the default.
    const std::unordered_map<const CMidiNote*, int>* velocities = nullptr;
};

// A key signature's signed count of sharps held to a key the score has:
// beyond seven either way it is taken modulo 8, keeping its sign (9 is one
// sharp, -10 two flats).
int ReduceKeySharps(int nSharps);

// The lyrics of a karaoke file's track ("@KMIDI KARAOKE FILE" in a text
// event of the track or of its part's control track; a track none of whose
// texts begins a line is not one): its text events that
// are no "@" header, each syllable freed of the marks that begin a line
// ("/", "\\") or a word (" "), and ending in a space when the next one
// begins a word. Where two texts share a time, one with such a mark is the
// lyric (a track's description may stand beside the first syllable).
std::unordered_map<const CMidiTrackEvent*, std::string> CollectKaraokeLyrics(const CMidiTrack* pTrack);

// Writes the MIDI measure into the (empty) score measure through the
// transaction: the key in force at the end of its column, then every voice
// that has notes (a measure without notes gets one whole-measure rest in
// voice 0), then the finishing passes the options ask for. Notes that a
// performance modifier added are not written. Answers whether the measure
// had notes; a note tied on into another measure adds its pair to
// pTiePairs.
bool ConvertMidiMeasure(CMidiMeasure* pMidiMeasure, CMeasure* pMeasure, CTransaction* pTransaction,
                        const MidiMeasureConversion& options, MidiTiePairs* pTiePairs);

// Ties the last written note of each pair's first MIDI note to the first
// written note of its second; pairs whose notes were not written are
// skipped. The list is emptied.
void LinkTiesAcrossMeasures(CTransaction* pTransaction, MidiTiePairs* pTiePairs, const MidiWrittenNotes& written);

// Writes MIDI measures that were changed on the MIDI side back into the
// score measures they play, within the caller's open step: each score
// measure loses its chords, rests and tuplets and is written again from its
// MIDI measure, every note in the voice its instrument plays; a note tied
// from or into a measure that is not written again keeps its tie. Measures
// that play no score measure are left out. The model follows the score
// when the step ends, so one undo takes back both sides.
void ResyncScoreMeasures(const std::vector<CMidiMeasure*>& measures, CTransaction* pTransaction);

} // namespace qv
