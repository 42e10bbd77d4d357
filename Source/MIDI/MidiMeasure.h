// CMidiMeasure: the events of one track inside one system (one bar of one
// track), the MIDI partner of a score measure. The measure owns its events
// and keeps them in play order: performed time, then the same-time rule.
#pragma once

#include "MIDI/MidiObject.h"
#include "MIDI/MidiSystem.h"

#include <list>

namespace qv {

class CDrumData;
class CMeasure;
class CMidiMetaKeySignature;
class CMidiTrack;
class CMidiTrackEvent;
class CTransaction;

class CMidiMeasure : public CMidiRangeSelectionObject, public ILinkedItem {
public:
    explicit CMidiMeasure(int nId);
    // Detaches and destroys every event.
    ~CMidiMeasure() override;
    // The measure keeps a place in its own list.
    CMidiMeasure(const CMidiMeasure&) = delete;
    CMidiMeasure& operator=(const CMidiMeasure&) = delete;

    void SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask) override;
    // Range marks as the views show them: the measure with its part of the
    // range (times from the system's start, -1 open) and the events in it
    // whose voice bit is in the mask: a staff voice for a score's note, else
    // the channel. Events without a voice are always marked.
    void MarkRange(int nFrom, int nTo, DWORD dwVoiceMask);

    CMidiMeasure* GetNext() const { return m_pNext; }
    CMidiMeasure* GetPrev() const { return m_pPrev; }
    CMidiTrack* GetTrack() const { return m_pTrack; }
    CMidiSystem* GetSystem() const { return m_pSystem; }
    CMeasure* GetScoreMeasure() const;

    // The system's length; 0 without a system.
    int GetLength() const;
    // division x 4 / the denominator; 0 when any link is missing.
    int GetBeatLength() const;
    int ScoreToMidiTicks(int nScoreTicks) const;
    MidiMetrum GetMeter() const;

    // Events, in play order.
    const std::list<CMidiTrackEvent*>& GetEvents() const { return m_events; }
    int GetEventCount() const { return int(m_events.size()); }
    // Takes the event into the list in order (once, however often it is
    // called for the same event) and counts its instrument in the track.
    bool AddEvent(CMidiTrackEvent* pEvent);
    // Takes the event out of the list and the track's counts; destroys it
    // with bDelete.
    bool RemoveEvent(CMidiTrackEvent* pEvent, bool bDelete);
    // Puts an event of the list back in order after its times changed,
    // searching from after pAfter (from the front without it).
    void InsertEventInOrder(CMidiTrackEvent* pEvent, CMidiTrackEvent* pAfter);
    void RemoveAllEvents(bool bDelete);
    void SortEvents();
    void SortEventsNominal();
    void SortEventsByMode(int nMode);
    // The whole measure's channel events enter or leave the track's counts.
    void CountInstruments();
    void UncountInstruments();

    CMidiTrackEvent* FindEventById(int nId) const;
    // The voice of the event as range marks count it: the staff voice of an
    // instrument that plays a staff, else the channel; -1 without either.
    static int GetRangeVoice(const CMidiTrackEvent* pEvent);
    CMidiTrackEvent* FindNote(int nTime, int nPitch) const;
    CMidiTrackEvent* GetEventAfter(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* GetEventBefore(const CMidiTrackEvent* pEvent) const;
    CMidiTrackEvent* FindNextEvent(const CMidiTrackEvent* pAfter, int nStatus, int nType) const;
    CMidiTrackEvent* FindPreviousEvent(const CMidiTrackEvent* pBefore, int nStatus, int nType) const;
    CMidiTrackEvent* FindEventFrom(int nTime, int nStatus, int nType) const;
    CMidiTrackEvent* FindLastEventBefore(int nTime, int nStatus, int nType) const;
    CMidiTrackEvent* FindLastBefore(int nOffset, int nMode) const;
    CMidiTrackEvent* FindFirstFrom(int nOffset, int nMode) const;

    // Rebuilds the events from the score: every event that stands for a
    // score object takes its values again; then the list is put in order.
    void RebuildFromScore(bool bReapply);
    // Registers the measure with its part for synchronisation.
    void Resynchronize(bool bAll);
    void ProcessPendingSync(bool bApply);
    void UnlinkEvents();

    bool IsAnyPendingSelected() const;
    bool HasSelectedEvent() const;

    // The measure's key-signature event at its start; null without one.
    CMidiMetaKeySignature* FindKeySignature() const;
    // Undoably, inside the caller's step (MidiStructureEditing.cpp): a
    // measure of a score sets its score measure's key (and the mode of its
    // own event, which the score does not hold); one standing alone changes
    // its key-signature event, or is given one at its start. The event, or
    // null when the measure has none afterwards.
    CMidiMetaKeySignature* SetKeySignatureUndoable(CTransaction* pTransaction, int nSharpsFlats, int nMode);

    // The measure of an automatic drum track or of a drum pattern being
    // edited: its events give way to the pattern's notes, played by the
    // model's percussion instrument, one pass per repeat of the system
    // (the next pattern measure each time). Null leaves the measure empty.
    // A track's first measure keeps its pan and volume controllers (made
    // from the instrument when missing), since they set up the channel.
    void FillFromDrumPattern(const CDrumData* pPattern);

private:
    friend class CMidiTrack;
    friend class CMidiPart;
    friend class CMidiTrackEvent;
    void GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const override;
    bool IsListed(const CMidiTrackEvent* pEvent) const;
    void CountEvent(CMidiTrackEvent* pEvent, bool bCount);
    // Lists an event that has just come to name this measure, in order.
    void ListEvent(CMidiTrackEvent* pEvent);
    // Forgets where the last event was listed when that entry leaves the list.
    void ForgetListedPlace(std::list<CMidiTrackEvent*>::const_iterator entry);

    CMidiMeasure* m_pNext = nullptr;
    CMidiMeasure* m_pPrev = nullptr;
    CMidiTrack* m_pTrack = nullptr;
    CMidiSystem* m_pSystem = nullptr;
    std::list<CMidiTrackEvent*> m_events;
    // The entry of the event listed last (the end without one): the next
    // event mostly goes near it, and its search starts there.
    std::list<CMidiTrackEvent*>::iterator m_lastListed = m_events.end();
};

// Measure order: system index first; within a system the higher global
// track number first.
bool CompareMeasures(const CMidiMeasure* pA, const CMidiMeasure* pB);

} // namespace qv
