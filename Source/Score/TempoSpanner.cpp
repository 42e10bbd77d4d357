/*
 * Ties a gradual tempo change to the vertical events between its start and end markers and gives
 * that stretch in MIDI ticks. The link runs both ways: CollectEvents asks an event to take the
 * spanner, and the event in turn calls AddEvent or RemoveEvent here. The tick methods read the
 * first and last collected events, so they give 0 until CollectEvents has run.
 */
#include "Score/TempoSpanner.h"

#include "MIDI/MidiSystem.h"
#include "Score/Measure.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <algorithm>

namespace qv {

CTempoChunkData::CTempoChunkData(DWORD nTag, DWORD nId)
    : CLongChunkData(nTag, nId)
{
}

CTempoChunkData::~CTempoChunkData()
{
    // The events hold this spanner in their own lists, so they must drop it before it goes or they
    // would keep a dangling pointer.
    ClearEvents();
}

void CTempoChunkData::Read(CRozReader* pReader)
{
    CLongChunkData::Read(pReader);
    m_nBasePitch = ReadScalar<DWORD>(pReader);
}

void CTempoChunkData::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CLongChunkData::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<DWORD>(pWriter, m_nBasePitch);
}

void CTempoChunkData::MarkCovered(bool bMark)
{
    for (CVerticalEventChunk* pEvent : m_events) {
        if (bMark)
            pEvent->SetMarked();
        else
            pEvent->ClearMarked();
    }
}

void CTempoChunkData::SetBeginValue(int nValue)
{
    m_nBeginValue = nValue;
    UpdateMidiModifier();
    SyncMidi();
}

void CTempoChunkData::SetEndValue(int nValue)
{
    m_nEndValue = nValue;
    UpdateMidiModifier();
    SyncMidi();
}

void CTempoChunkData::AddEvent(CVerticalEventChunk* pEvent)
{
    m_events.push_back(pEvent);
    // The event's notes join the MIDI modifier once columns have MIDI peers.
}

void CTempoChunkData::RemoveEvent(CVerticalEventChunk* pEvent)
{
    std::erase(m_events, pEvent);
}

void CTempoChunkData::ClearEvents()
{
    // Walks a copy: RemoveTempoSpanner calls back into RemoveEvent, which erases from m_events and
    // would invalidate the loop's iterators.
    const std::vector<CVerticalEventChunk*> events = m_events;
    for (CVerticalEventChunk* pEvent : events)
        pEvent->RemoveTempoSpanner(this);
    m_events.clear();
}

void CTempoChunkData::CollectEvents()
{
    ClearEvents();
    const auto* pStart = dynamic_cast<const CMeasureChunk*>(m_pStart);
    CMeasure* pMeasure = pStart != nullptr ? pStart->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return;
    // The chunks in staff order: the measures' lists one after the other.
    bool bStarted = false;
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetNextMeasureOfStaff()) {
        for (CMeasureChunk* pChunk : std::vector<CMeasureChunk*>(pMeasure->GetChunks())) {
            if (pChunk == m_pStart) {
                bStarted = true;
                continue;
            }
            if (!bStarted)
                continue;
            // Tested after the start has been seen, so an end marker standing before the start
            // does not stop the walk. A null m_pEnd matches no chunk.
            if (pChunk == m_pEnd)
                return;
            if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
                static_cast<CVerticalEventChunk*>(pChunk)->AddTempoSpanner(this);
        }
    }
}

namespace {

// The MIDI column of the event's score column, or null while it has none.
const CMidiSystem* TempoSpannerMidiColumn(const CVerticalEventChunk* pEvent)
{
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    return pSystem != nullptr ? dynamic_cast<const CMidiSystem*>(pSystem->GetMidiPartner()) : nullptr;
}

} // namespace

int CTempoChunkData::GetStartTick() const
{
    const CVerticalEventChunk* pFirst = GetFirstEvent();
    const CMidiSystem* pColumn = TempoSpannerMidiColumn(pFirst);
    if (pColumn == nullptr)
        return 0;
    // A non-null column implies a non-null pFirst. With a column starting at tick 1920 and an
    // event time that converts to 480, the result is 2400.
    return pColumn->GetStart() + pColumn->ScoreToMidiTicks(pFirst->GetEventTime());
}

int CTempoChunkData::GetEndTick() const
{
    const CVerticalEventChunk* pLast = GetLastEvent();
    const CMidiSystem* pColumn = TempoSpannerMidiColumn(pLast);
    if (pColumn == nullptr)
        return 0;
    // Uses the last event's own column, which may lie in a later system than the first event's.
    return pColumn->GetStart() + pColumn->ScoreToMidiTicks(pLast->GetEventTime())
           + pColumn->ScoreToMidiTicks(pLast->GetLongestDuration(false));
}

} // namespace qv
