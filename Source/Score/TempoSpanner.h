// CTempoChunkData: the data of the spanners that change the tempo
// gradually (the accelerando line, Accelerando.h). It keeps the vertical
// events its stretch covers (each event lists the spanner in turn), the
// line's height, and the tempo at its two ends in percent of the tempo in
// force where it starts. The MIDI model turns these into a tempo ramp.
#pragma once

#include "Score/LongChunk.h"

#include <vector>

namespace qv {

class CTempoChunkData : public CLongChunkData {
public:
    CTempoChunkData(DWORD nTag, DWORD nId);
    // Lets its events go.
    ~CTempoChunkData() override;

    // The spanner body, then the base pitch (u32); the kind adds the rest.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool HasValue() const override { return true; }
    int GetValue() const override { return int(m_nBasePitch); }
    void SetValue(int nValue) override { m_nBasePitch = DWORD(nValue); }
    // The covered events are worked out in CollectEvents.
    void CollectCovered() override { CollectEvents(); }
    // Nothing until columns have MIDI peers: the accelerando modifier of
    // the MIDI model takes its notes and ticks from here.
    void UpdateMidiModifier() override {}
    void MarkCovered(bool bMark) override;

    int GetBeginValue() const { return m_nBeginValue; }
    int GetEndValue() const { return m_nEndValue; }
    // No undo; the MIDI side follows.
    void SetBeginValue(int nValue);
    void SetEndValue(int nValue);

    // Kept by the events' AddTempoSpanner and RemoveTempoSpanner.
    void AddEvent(CVerticalEventChunk* pEvent);
    void RemoveEvent(CVerticalEventChunk* pEvent);
    // Every event drops the spanner.
    void ClearEvents();
    // The events in staff order from the start marker on, up to the end
    // marker or, without one, to the staff's end; none without a start.
    void CollectEvents();
    const std::vector<CVerticalEventChunk*>& GetEvents() const { return m_events; }
    CVerticalEventChunk* GetFirstEvent() const { return m_events.empty() ? nullptr : m_events.front(); }
    CVerticalEventChunk* GetLastEvent() const { return m_events.empty() ? nullptr : m_events.back(); }
    // Where the ramp starts and ends in MIDI ticks: the first event's time,
    // the last event's end (its longest voice); 0 without events or while
    // the column has no MIDI partner.
    int GetStartTick() const;
    int GetEndTick() const;

protected:
    std::vector<CVerticalEventChunk*> m_events;
    DWORD m_nBasePitch = 0x08801000;
    int m_nBeginValue = 100;
    int m_nEndValue = 100;
};

} // namespace qv
