// The document whose playback an audio export records, as the export sees
// it: its MIDI model, its playback started and stopped as its Play-Pause and
// Stop commands do, and its model written as a Standard MIDI file for the
// synthesiser's own rendering. The score document implements it.
#pragma once

namespace qv {

class CMidi;

class IRecordedDocument {
public:
    // The model that plays; null while the document has none.
    virtual CMidi* GetMidi() const = 0;
    // Play-Pause: plays the model, or pauses it while it plays.
    virtual void OnPlayPause() = 0;
    // Stop: ends playback and goes back to the start of the play range.
    virtual void OnStop() = 0;
    // Writes the model as a Standard MIDI file of format 0 or 1; reports its
    // own failures.
    virtual bool WriteMidiFile(const char* lpszPathName, int nFormat, bool bRemoveArticulations) = 0;

protected:
    ~IRecordedDocument() = default;
};

} // namespace qv
