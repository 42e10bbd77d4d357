// CMidiTrack: one track of a MIDI part, the performance of one staff when
// the part plays a score. It owns one measure per system of its part, in a
// linked list, and counts for every instrument how many of its channel
// events and notes use it. Track 0 of every part is its control track.
#pragma once

#include "MIDI/MidiObject.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <map>

namespace qv {

class CMidi;
class CMidiEvent;
class CMidiInstrument;
class CMidiMeasure;
class CMidiMetaEOT;
class CMidiNote;
class CMidiPart;
class CMidiSystem;
class CMidiTrackEvent;
class CStaff;

class CMidiTrack : public CMidiRangeSelectionObject {
public:
    CMidiTrack(int nId, CMidiPart* pPart, bool bControl);
    // Deletes the measures from first to last.
    ~CMidiTrack() override;

    void SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask) override;
    // Range marks as the views show them: the range stored on the track
    // (opened when it starts at or after the part's end) and the track
    // marked, then each measure reaching into the range with the events in
    // it of the voices in the mask (CMidiMeasure::MarkRange); absolute
    // ticks, either bound -1 open.
    void MarkRange(int nFrom, int nTo, DWORD dwVoiceMask);

    // ---- structure
    CMidiPart* GetPart() const { return m_pPart; }
    CMidi* GetMidi() const;
    CMidiMeasure* GetFirstMeasure() const { return m_pFirstMeasure; }
    CMidiMeasure* GetLastMeasure() const { return m_pLastMeasure; }
    int GetMeasureCount() const { return m_nMeasureCount; }
    // Null for an index outside the list.
    CMidiMeasure* GetMeasure(int nIndex) const;
    CMidiMeasure* FindMeasureById(int nId) const;
    CMidiMeasure* GetNextMeasure(const CMidiMeasure* pMeasure) const;
    // The measure in the part's system at the tick; null without one.
    CMidiMeasure* GetMeasureAt(int nTick, bool bEndInside) const;
    // Appends the measure in the system (null: the part's system at the
    // measure's position, appended when missing).
    bool AppendMeasure(CMidiMeasure* pMeasure, CMidiSystem* pSystem);
    // False for a position outside 0 .. measure count.
    bool InsertMeasure(int nPosition, CMidiMeasure* pMeasure, CMidiSystem* pSystem);
    // False for a measure of another track. With bShift the slots of the
    // later systems move up one system.
    bool RemoveMeasure(CMidiMeasure* pMeasure, bool bShift, bool bDelete);

    // ---- identity
    CStaff* GetStaff() const;
    // The staff's name; else the text of the track-name event at the start
    // of the first measure (as a MIDI file names its tracks); else the
    // name given by SetName.
    CString GetName() const;
    void SetName(const CString& strName);
    CString GetTitle(bool bShort) const;
    int GetIndex() const { return m_nIndex; }
    // The part's first track number plus the index.
    int GetGlobalNumber() const;
    bool IsControlTrack() const { return m_bControl; }
    bool IsDrumTrack() const;
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool bEditable) { m_bEditable = bEditable; }
    bool IsAnyPendingSelected() const;

    // ---- instruments
    void AddNoteInstrument(CMidiInstrument* pInstrument);
    void AddInstrumentUse(CMidiInstrument* pInstrument);
    void ReleaseNoteInstrument(CMidiInstrument* pInstrument);
    void ReleaseInstrumentUse(CMidiInstrument* pInstrument);
    int GetInstrumentUseCount(CMidiInstrument* pInstrument) const;
    int GetNoteCount(CMidiInstrument* pInstrument) const;
    const std::map<CMidiInstrument*, int>& GetNoteCounts() const { return m_noteCounts; }
    // Every instrument the track's events play through, with its use count.
    const std::map<CMidiInstrument*, int>& GetUseCounts() const { return m_useCounts; }
    // An event of the track counts (or stops counting) with its instrument:
    // a note-on as a note, any other channel event as a use.
    void CountEventInstrument(CMidiEvent* pEvent);
    void ReleaseEventInstrument(CMidiEvent* pEvent);

    // The instrument in force at the tick: that of the last channel event
    // at or before it, else of the track's first channel event; null when
    // the track plays through none.
    CMidiInstrument* GetInstrumentAt(int nTick) const;

    // ---- event searches (absolute ticks)
    CMidiTrackEvent* FindLastEventBefore(int nTick, int nStatus, int nType) const;
    CMidiTrackEvent* FindEventAt(int nTick, int nStatus, int nType) const;
    CMidiTrackEvent* FindNextEvent(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* FindPrevEvent(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* FindNextEventOf(const CMidiTrackEvent* pEvent, int nStatus, int nType) const;
    CMidiTrackEvent* FindPrevEventOf(const CMidiTrackEvent* pEvent, int nStatus, int nType) const;

    // ---- placing events
    // Moves the event to the tick, into the measure of the system there
    // (appending systems when needed). False when it was already there or
    // no measure takes it.
    bool MoveEventTo(CMidiTrackEvent* pEvent, int nTick, bool bEndInside);
    void MoveEventToTime(CMidiTrackEvent* pEvent, int nTick);
    // A negative duration keeps the note's duration over its tie chain.
    bool MoveNoteTo(CMidiNote* pNote, int nTick, int nDuration);
    // Gives the note the duration, split at bar lines into tied notes.
    bool SetNoteDuration(CMidiNote* pNote, int nDuration);

    // ---- end of track
    CMidiMetaEOT* GetEndOfTrack() const { return m_pEndOfTrack; }
    // Puts the end of track (made when missing) at the tick, the end of a
    // system counted as inside it.
    bool SetEndTime(int nTick);
    // A track of a score's part ends where its last measure's system ends.
    void UpdateEndOfTrack();
    void ForgetEndOfTrack(const CMidiMetaEOT* pEvent);

    void SortEvents(int nMode);
    void ProcessPendingSync(bool bReapply);

    // The drum track of a score's part plays the score's drum patterns: its
    // measures from the system's on are filled again, each from the entry
    // whose range holds its bar. Nothing for any other track.
    void FillDrumPattern(const CMidiSystem* pSystem);

    // ---- playback styles: a control or drum track takes none; any other
    // changes its group and fills its measures again.
    void AddStyle(CMidiStyle* pStyle);
    void RemoveStyle(int nKind);
    void ReapplyStyles();
    // The group as the given one, without filling again (a track entering
    // its part, or becoming a drum track, before it plays).
    void CopyStylesFrom(const CMidiStylesGroup& styles);
    const CMidiStylesGroup& GetStylesGroup() const { return m_stylesGroup; }

private:
    friend class CMidiPart;
    void GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const override;
    // Links the measure into the list before pBefore (at the end for null)
    // and into the system's slot.
    void LinkMeasure(CMidiMeasure* pMeasure, CMidiMeasure* pBefore, CMidiSystem* pSystem);
    static void ChangeCount(std::map<CMidiInstrument*, int>* pCounts, CMidiInstrument* pInstrument, int nDelta,
                            int* pNewCount);
    void SendHint(int nCode) const;
    bool TakesStyles() const;

    CMidiMeasure* m_pFirstMeasure = nullptr;
    CMidiMeasure* m_pLastMeasure = nullptr;
    int m_nMeasureCount = 0;
    CMidiPart* m_pPart;
    CMidiMetaEOT* m_pEndOfTrack = nullptr;
    std::map<CMidiInstrument*, int> m_useCounts;
    std::map<CMidiInstrument*, int> m_noteCounts;
    CString m_strName;
    bool m_bControl;
    bool m_bEditable = true;
    int m_nIndex = -1;
    CMidiStylesGroup m_stylesGroup;
};

} // namespace qv
