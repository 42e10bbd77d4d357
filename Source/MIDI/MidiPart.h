// CMidiPart: the performance of one score part (or the one part of a MIDI
// file): its tracks, control track first, and the doubly linked list of
// its systems, which give MIDI time its bars and beats. Measures that score
// edits touched wait in the part's pending lists until the part processes
// them in time order.
#pragma once

#include "MIDI/MidiObject.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/PlayOrder.h"

#include <list>
#include <vector>

namespace qv {

class CMidi;
class CMidiMeasure;
class CMidiSystem;
class CMidiTrack;
class CPart;
class CTransaction;

// Time display modes of application property 1282.
inline constexpr int MIDI_TIME_BAR_BEAT_TICK = 0;
inline constexpr int MIDI_TIME_TICKS = 1;

class CMidiPart : public CMidiRangeSelectionObject {
public:
    // More bars than any piece holds (about eleven hours of 4/4 at 120
    // quarters a minute): GetSystemAt appends none past it, and the file
    // reader refuses a file that would need more.
    static constexpr int kMaxSystems = 20000;

    CMidiPart(int nId, CMidi* pMidi);
    // Deletes the tracks, then the systems.
    ~CMidiPart() override;

    void SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask) override;

    CMidi* GetMidi() const { return m_pMidi; }
    CPart* GetScorePart() const;
    // The order the part is played in (cleared first; empty for a part of no
    // score): while whole measures are selected, the selected columns from
    // the first of them up to the first unselected one after it, in written
    // order and once each; otherwise the score part's order with its repeats
    // and jumps unrolled.
    void BuildPlayOrder(CPlayOrder* pOrder) const;
    const CString& GetOwnName() const { return m_strName; }
    void SetOwnName(const CString& strName) { m_strName = strName; }
    CString GetTitle(bool bShort) const;
    int GetPartIndex() const { return m_nPartIndex; }
    int GetFirstTrackNumber() const { return m_nFirstTrackNumber; }
    // Deletes all tracks and systems and starts again with a control track.
    bool Reset();
    void StopPlayback();

    // ---- tracks
    bool InsertTrack(int nIndex, CMidiTrack* pTrack);
    bool AppendTrack(CMidiTrack* pTrack);
    // False for a track that is not one of this part's.
    bool RemoveTrack(CMidiTrack* pTrack, bool bDelete);
    // Null for an index outside the tracks.
    CMidiTrack* GetTrack(int nIndex) const;
    int GetTrackCount(bool bExcludeControl = false) const;
    CMidiTrack* GetFirstTrack() const;
    int IndexOfTrack(const CMidiTrack* pTrack) const;
    CMidiTrack* FindTrackById(int nId) const;
    bool CanRemoveTrack(const CMidiTrack* pTrack) const;
    // Every channel event after a program change on its port and channel
    // plays through that program change's instrument (a track's own program
    // changes first, else the part's latest); events before any keep theirs.
    // One level "Change midi channel" in the transaction.
    void RebindInstruments(CTransaction* pTransaction);
    CMidiTrack* GetDrumTrack() const { return m_pDrumTrack; }
    // The part's automatic drum track, filled from the score's drum
    // patterns; made (last, named, not editable, a measure in every system)
    // when the part has none.
    CMidiTrack* UpdateDrumTrack();
    // Hands the channel events of the first track to new tracks, one per
    // channel the first track plays with bByChannel (in channel order after
    // the first track), else one track at the end; tempo, time and key stay,
    // other events go to the first new track. Each new track ends where
    // the first track did.
    void SplitChannels(bool bByChannel);
    bool IsAnyPendingSelected() const;

    // ---- systems
    CMidiSystem* GetFirstSystem() const { return m_pFirstSystem; }
    CMidiSystem* GetLastSystem() const { return m_pLastSystem; }
    int GetSystemCount() const { return m_nSystemCount; }
    CMidiSystem* GetSystem(int nPosition) const;
    CMidiSystem* FindSystemById(int nId) const;
    int IndexOfSystem(const CMidiSystem* pSystem) const;
    // The last system starting at or before the tick (the first when none).
    CMidiSystem* FindSystemAt(int nTick, bool bEndInside) const;
    CMidiSystem* FindSystemFrom(CMidiSystem* pStart, int nTick, bool bEndInside) const;
    // As FindSystemAt, appending 4/4 systems until the tick lies inside;
    // null for a tick beyond kMaxSystems systems, where none is appended.
    CMidiSystem* GetSystemAt(int nTick, bool bEndInside);
    // A new system before the position (at the end when outside), with a
    // new measure for every track when bMeasures.
    CMidiSystem* InsertSystem(int nId, int nPosition, bool bMeasures);
    CMidiSystem* AppendSystem(bool bMeasures);
    // Takes the system out of the list; the caller deletes it.
    bool RemoveSystem(CMidiSystem* pSystem, bool bRemoveAllMeasures);
    int GetEndTime() const;
    int GetBarIndex(const CMidiSystem* pSystem) const;
    int GetLastBarNumber() const;

    // ---- musical time (bars and beats counted from 0)
    void TimeToBarBeatTick(int nTime, int* pBar, int* pBeat, int* pTick) const;
    // 0 for a negative argument or without systems.
    int BarBeatTickToTime(int nBar, int nBeat, int nTick) const;
    // The display mode -1 reads application property 1282.
    CString FormatTime(int nTime, int nMode = -1) const;
    CString FormatBarBeatTick(int nBar, int nBeat, int nTick, int nMode = -1) const;
    // -1 for a text that does not parse.
    int ParseTime(const char* pszText, int nMode = -1) const;

    // ---- playback styles: the part's, handed to its ordinary tracks
    void AddStyle(CMidiStyle* pStyle);
    void RemoveStyle(int nKind);
    void ReapplyStyles();
    // The other group's styles in place of the part's and its tracks'.
    void CopyStylesFrom(const CMidiStylesGroup& styles);
    const CMidiStylesGroup& GetStylesGroup() const { return m_stylesGroup; }

    // ---- pending synchronisation
    void AddPendingSync(CMidiMeasure* pMeasure);
    void RemovePendingSync(CMidiMeasure* pMeasure);
    void ProcessPendingSync(bool bReapply);
    const std::list<CMidiMeasure*>& GetPendingSync() const { return m_pending; }

private:
    friend class CMidi;
    void GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const override;
    void DeleteTracksAndSystems();
    void RenumberTracks(int nFrom);
    void RenumberSystems(CMidiSystem* pFrom);
    int NewObjectId() const;

    CMidi* m_pMidi;
    CString m_strName;
    CMidiSystem* m_pFirstSystem = nullptr;
    CMidiSystem* m_pLastSystem = nullptr;
    // Where the last search by tick ended: a file read or a model build asks
    // for ticks in order, so the next answer lies at or just after it.
    // Forgotten whenever a system leaves the list.
    mutable CMidiSystem* m_pSearchHint = nullptr;
    int m_nSystemCount = 0;
    std::vector<CMidiTrack*> m_tracks;
    CMidiTrack* m_pDrumTrack = nullptr;
    int m_nPartIndex = 0;
    int m_nFirstTrackNumber = 0;
    std::list<CMidiMeasure*> m_pending;
    std::list<CMidiMeasure*> m_recent;
    CMidiStylesGroup m_stylesGroup;
};

// The display mode of MIDI times, application property 1282.
int GetMidiTimeDisplayMode();

} // namespace qv
