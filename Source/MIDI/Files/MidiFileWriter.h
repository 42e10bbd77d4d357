// CMidiFileWriter: writes a MIDI model as a Standard MIDI File of format 0
// (every track merged into one chunk) or 1 (the first part's control
// track, then every other track of every part, one chunk each). The file
// is assembled in memory and saved in one step through a mirror file, so
// that a failed write leaves what was on disk. A score's model is written
// as the score is played: repeats, endings and jumps unfolded.
//
// Every note written gets its note-off: at the end of its tie chain, and
// at the latest when its chunk ends; every chunk ends with one End of
// Track, never before the chunk's last event.
#pragma once

#include "MIDI/Files/MidiFileBuffer.h"
#include "Score/PlayOrder.h"

#include <vector>

namespace qv {

class CMidi;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiFileWriter : public CMidiFileBuffer {
public:
    explicit CMidiFileWriter(CMidi* pMidi);
    using CMidiFileBuffer::Write;

    // Assembles the file in the model's file format (0 or 1) with the
    // articulation mode (0 performed times and every event, 1 nominal
    // times without the events of note groups) and saves it. False when an
    // event cannot be written or the file cannot be saved (*pError says why
    // then, when given); nothing is written to disk then.
    bool Write(int nMode, const CString& strPath, CFileException* pError = nullptr);
    // Only assembles the bytes (GetData, GetSize).
    bool Assemble(int nMode);

private:
    struct TrackRecord {
        int nChunkOffset = 0;
        int nLastTime = 0;
        int nLength = 0;
    };
    // An event of a chunk at its absolute time in the mode; a note with
    // the time its note-off is due. The pointer first: 16 bytes, where the
    // times around it were padded to 24 (a chunk holds one per event).
    struct TimedEvent {
        const CMidiTrackEvent* pEvent = nullptr;
        int nTime = 0;
        int nEnd = 0;
    };

    std::vector<const CMidiTrack*> GetWrittenTracks() const;
    // The track's events along the play order (the part's systems in order
    // without one), at the times they are played; *pnEndTime the time of
    // its End of Track (-1 without one).
    void CollectEvents(const CMidiTrack* pTrack, const CPlayOrder* pPlayOrder, std::vector<TimedEvent>* pEvents,
                       int* pnEndTime) const;
    static void DropOverriddenSettings(std::vector<TimedEvent>* pEvents);
    bool WriteChunk(const std::vector<TimedEvent>& events, int nEndTime);
    bool WriteBytes(TrackRecord* pRecord, int nTime, const std::vector<BYTE>& bytes);
    bool WriteHeader();

    CMidi* m_pMidi;
    int m_nMode = 0;
    std::vector<TrackRecord> m_records;
};

} // namespace qv
