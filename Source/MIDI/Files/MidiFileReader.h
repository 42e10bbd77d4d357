// CMidiFileReader: reads a Standard MIDI File of format 0, 1 or 2, bare or
// inside a RIFF "RMID" file, into an empty MIDI model: the parts and
// tracks, the time columns the events need, one instrument per channel and
// program, and one event per file event. The chunks of a file are merged
// by time, so that every track's systems grow in step.
//
// Everything the file claims is checked against what it holds: chunk and
// RIFF lengths are bounded by the file, every read stays inside its chunk,
// and a file that would make systems without end (a division or a bar of
// no length, a song longer than kMaxSystems bars) is refused.
#pragma once

#include "MIDI/Files/MidiFileBuffer.h"
#include "MIDI/MidiPart.h"

#include <array>
#include <map>
#include <vector>

namespace qv {

class CMidi;
class CMidiControlEvent;
class CMidiEvent;
class CMidiInstrument;
class CMidiInstrumentList;
class CMidiMeasure;
class CMidiNote;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiFileReader : public CMidiFileBuffer {
public:
    // A file whose times reach further is refused rather than filling
    // memory with empty systems.
    static constexpr int kMaxSystems = CMidiPart::kMaxSystems;
    // A note held over a bar line goes on as a tied note in the next bar:
    // the notes of one file together are held over at most this many bar
    // lines (twice the longest file read), so that a small file of notes
    // held for thousands of bars cannot fill memory. A note past it ends at
    // the last bar line it may reach.
    static constexpr int kMaxHeldBarLines = 2 * kMaxSystems;

    explicit CMidiFileReader(const CString& strPath);
    // Reads these bytes instead of a file.
    CMidiFileReader(int nLength, const BYTE* pBytes);
    ~CMidiFileReader() override;

    // Fills the model, whose instrument list takes the instruments. On false the error text says why (it may be empty)
    // and the cursor stands where reading stopped. The model is emptied
    // first and again on every failure after the RIFF wrapper.
    bool Read(CMidi* pMidi);
    // What a successful read passed over or cut (chunks of unknown types,
    // system messages inside tracks, notes held past the bar lines a file
    // may hold them over), for the log; empty when nothing.
    CString GetSkipped() const;

private:
    struct TrackReadState {
        CMidiTrack* pTrack = nullptr;
        CMidiSystem* pCachedSystem = nullptr;
        BYTE byRunningStatus = 0;
        BYTE byChannelPrefix = 0xFF;
        int nPosition = 0;
        int nEnd = 0;
        long long nTime = 0;
        bool bEnded = false;
        // The file ends before the chunk's declared length.
        bool bCut = false;
        // Where this chunk's open notes stand in their channel's stacks,
        // earliest first, by channel * 128 + pitch (only pitches with open
        // notes): a note-off finds the chunk's latest note, and the end of
        // the chunk its open notes, without looking through other chunks'.
        std::map<int, std::vector<size_t>> openNotes;
    };
    // A note still sounding and the chunk that began it; no note where it
    // was taken off a stack below the top.
    struct OpenNote {
        CMidiNote* pNote = nullptr;
        TrackReadState* pState = nullptr;
    };
    struct ChannelReadState {
        CMidiInstrument* pInstrument = nullptr;
        // Each pitch's open notes in the order they began; the top is always
        // a note.
        std::array<std::vector<OpenNote>, 128> openNotes;
        std::array<CMidiControlEvent*, 32> coarse{};
    };

    bool ReadRiffWrapper(bool* pHandled);
    bool CreateTracks(int nFormat, int nCount);
    bool ReadTrackHeaders();
    // The next "MTrk" header, past chunks of other types.
    bool ReadTrackChunkHeader(DWORD* pLength);
    void LogSkipped() const;
    bool ReadTracks();
    bool ReadEvent(TrackReadState* pState);
    bool ReadChannelEvent(TrackReadState* pState, BYTE byStatus);
    bool ReadSysExEvent(TrackReadState* pState, BYTE byStatus);
    bool ReadMetaEvent(TrackReadState* pState, BYTE byType);
    // The length of a meta or system-exclusive event's data; 312 when the
    // data would run past the track's chunk.
    bool ReadDataLength(const TrackReadState* pState, int* pnLength);
    // Skips to nEnd (an offset); 312 when that lies past the track's data.
    bool SkipTo(const TrackReadState* pState, long long nEnd);
    bool PlaceEvent(TrackReadState* pState, CMidiTrackEvent* pEvent);
    // Null, with the error set, when the time lies beyond the systems the
    // reader may make.
    CMidiMeasure* GetMeasureAt(long long nTime, TrackReadState* pState);
    CMidiInstrument* GetChannelInstrument(int nChannel);
    bool PlaceChannelEvent(TrackReadState* pState, int nChannel, CMidiEvent* pEvent);
    // Gives the note its duration (split into tied notes at bar lines) and
    // off velocity.
    bool CloseNote(CMidiNote* pNote, int nDuration, int nOffVelocity, TrackReadState* pState);
    bool CloseOpenNotes(TrackReadState* pState);
    void PushOpenNote(TrackReadState* pState, int nChannel, CMidiNote* pNote);
    // Takes the open note that a note-off of the chunk ends off its stack;
    // null when no note of the pitch is open.
    CMidiNote* TakeOpenNote(TrackReadState* pState, int nChannel, int nPitch);
    void Fail();

    CMidi* m_pMidi = nullptr;
    CMidiInstrumentList* m_pInstruments = nullptr;
    bool m_bPreloaded = false;
    int m_nDataEnd = -1;
    std::array<ChannelReadState, 16> m_channels;
    std::vector<CMidiTrack*> m_fileTracks;
    std::vector<TrackReadState> m_states;
    struct Skipped {
        int nChunks = 0;
        int nSystemMessages = 0;
        int nShortenedNotes = 0;
    } m_skipped;
    int m_nHeldBarLinesLeft = kMaxHeldBarLines;
};

} // namespace qv
