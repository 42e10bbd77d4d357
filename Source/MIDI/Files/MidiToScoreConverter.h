// CMidiToScoreConverter: turns a MIDI model (one read from a Standard MIDI
// File) into a new score: one score part per MIDI part, one staff per track
// that is not a control track, one measure column per MIDI system with its
// time signature, clefs chosen from the pitches, the tempo, and the notes
// written voice by voice. The model is expected to have been quantised and
// prepared for notation first (the "MIDI To ROZ" command does both).
#pragma once

#include "MIDI/MidiScoreBridge.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <set>

namespace qv {

class CInstrumentTemplateSet;
class CMidi;
class CMidiPart;
class CMidiTrack;
class CPart;
class IProgress;
class CScore;
class CStaff;
class CTransaction;

// Clef kinds the conversion chooses between.
inline constexpr int MIDI_CLEF_TREBLE = 1;
inline constexpr int MIDI_CLEF_BASS = 2;
inline constexpr int MIDI_CLEF_PERCUSSION = 10;

// The clef of a measure whose notes average nAverage (0: no notes), the
// current clef being nCurrent (0 for the first measure of a staff): the
// first measure is treble from middle C up (or without notes), bass below;
// later a treble staff stays treble down to 50 and a bass staff stays bass
// up to 69, so that a line does not flip clefs at every measure. A drum
// staff is percussion throughout.
int ChooseMidiClef(double dAverage, int nCurrent, bool bDrum);

// The first template of the set with the program and the name (letter
// case aside); -1 when none.
int FindInstrumentTemplate(const CInstrumentTemplateSet& templates, int nProgram, const CString& strName);

// Gives the channel events of every part's control track (all of a
// format-0 file's) tracks of their own: one per MIDI channel with
// bByChannel, else one for all. The control track keeps its meta events.
// A model whose control tracks hold no channel events is left as it is;
// answers whether anything moved.
bool PrepareMidiTracksForNotation(CMidi* pMidi, bool bByChannel);

// Grid indexes of "MIDI To ROZ": the 128th (also for no quantisation), then
// "1/1" to "1/32 Triplet" for 1..9.
inline constexpr int kMidiGrid128th = 0;
inline constexpr int kMidiGridSixteenth = 6;
inline constexpr int kMidiGridCount = 10;
// Ticks of a grid index at the division (ticks per quarter), the 128th for
// an index out of range.
int MidiToScoreGridTicks(int nIndex, int nDivision);
inline bool IsMidiTripletGrid(int nIndex)
{
    return nIndex == 5 || nIndex == 7 || nIndex == 9;
}

// What "MIDI To ROZ" is asked to do: the note-on grid and the second grid
// (note-off or length) by index, the quantisation of note-on and note-off
// (0) or of note-on and length (1), lengths shortened (0), lengthened (1)
// or justified to the nearest (2), whether tuplets are kept on a straight
// grid, whether a format-0 model is split by MIDI channel, the highest
// voice index of a staff (0..3) and the measures on a line (0 as the layout
// fits them). The members' own values are the first choices of its dialog.
struct MidiToScoreChoices {
    int nNoteOnGrid = kMidiGridSixteenth;
    int nSecondGrid = kMidiGridSixteenth;
    int nQuantizeMode = 0;
    int nDurationMode = 2;
    bool bInterpretTuplets = false;
    bool bByChannel = false;
    int nMaxVoice = 0;
    int nMeasuresPerSystem = 3;

    // The first choices for the model: only a format-0 model has one track
    // to split by channel.
    static MidiToScoreChoices DefaultsFor(const CMidi* pMidi);
};

// Quantises the model in place as the choices say (its notes stay
// quantised) and gives its channels tracks of their own, ready for
// CMidiToScoreConverter.
void PrepareMidiForScore(CMidi* pMidi, const MidiToScoreChoices& choices);

class CMidiToScoreConverter {
public:
    // The converter becomes the current one until it is destroyed.
    explicit CMidiToScoreConverter(CMidi* pMidi = nullptr);
    ~CMidiToScoreConverter();
    CMidiToScoreConverter(const CMidiToScoreConverter&) = delete;
    CMidiToScoreConverter& operator=(const CMidiToScoreConverter&) = delete;

    // The converter that a new document in conversion mode fills itself
    // from; null while none lives.
    static CMidiToScoreConverter* GetCurrent();

    // Highest voice index (0..3) of a staff, and measures per line (0: as
    // the layout fits them).
    static int s_nMaxVoice;
    static int s_nMeasuresPerSystem;
    // Sets the two from the choices.
    static void UseChoices(const MidiToScoreChoices& choices);

    CMidi* GetMidi() const { return m_pMidi; }
    void SetMidi(CMidi* pMidi) { m_pMidi = pMidi; }

    // Fills a document's new, empty score behind the progress dialog: 1 on
    // success, 0 without a score, when there is nothing to convert or when
    // the user cancelled (the score keeps what was built so far).
    int Run(CScore* pScore);
    // The job itself, on whatever thread runs it.
    int ConvertMidiToScoreJob(IProgress* pProgress, CMidi* pMidi, CScore* pScore);
    // Null after a cancel.
    CPart* ConvertMidiPart(CMidiPart* pMidiPart, CPart* pPart, CTransaction* pTransaction, IProgress* pProgress);
    CStaff* ConvertMidiTrack(CMidiTrack* pTrack, CStaff* pStaff, CTransaction* pTransaction, IProgress* pProgress);

private:
    CMidi* m_pMidi;
    // Notes written so far and the ties that wait for both ends.
    MidiWrittenNotes m_written;
};

} // namespace qv
