/*
 * Picks score objects of one kind out of a mixed object list, then narrows, orders and measures
 * them. Each manager's Collect adds to its list through a shared template, so several calls
 * accumulate. The KeepStaff and KeepVerticalEvent filters drop entries from the list without
 * deleting the objects, and Sort puts the list into reading order. The pitch queries work on
 * whatever the list holds at that moment, so filter before asking.
 */
#include "Score/Operations/ChunkListManager.h"

#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace qv {

namespace {

template <class T>
int AppendNew(std::list<T*>* pList, const CScoreObjectList& objects, auto takes)
{
    // Counts just this call's additions, whereas the filters return the size of the whole list
    // that remains.
    int added = 0;
    for (CScoreObject* pObject : objects) {
        if (pObject == nullptr || !takes(pObject->GetTag()))
            continue;
        // The cast guards against an object that bears the tag but is of another class; the search
        // keeps an object from being listed twice, even across calls.
        auto* pChunk = dynamic_cast<T*>(pObject);
        if (pChunk == nullptr || std::find(pList->begin(), pList->end(), pChunk) != pList->end())
            continue;
        pList->push_back(pChunk);
        ++added;
    }
    return added;
}

// System index and place of a vertical event; -1, -1 without one.
std::pair<int, int> EventOrder(const CVerticalEventChunk* pEvent)
{
    const CMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return {-1, -1};
    // Pairs compare system first, then place: {0, 900} comes before {1, 100}.
    return {pMeasure->GetSystemIndex(), pEvent->GetPosition()};
}

// Smallest and largest pitch position over the four voice slots of the
// vertical events of the listed objects; 0x7FFFFFFF and 0 for none.
template <class T, class EventOf>
std::pair<int, int> PitchExtent(const std::list<T*>& list, EventOf eventOf)
{
    // With no chunk found the minimum stays above the maximum, which tells an empty result from a
    // real one. Chunks spanning 40 to 52 and 45 to 60 give 40 and 60.
    std::pair<int, int> extent(0x7FFFFFFF, 0);
    for (const T* pObject : list) {
        const CVerticalEventChunk* pEvent = eventOf(pObject);
        for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
            if (pChunk == nullptr)
                continue;
            extent.first = std::min(extent.first, int(pChunk->GetBottomPitch()));
            extent.second = std::max(extent.second, int(pChunk->GetTopPitch()));
        }
    }
    return extent;
}

// Keeps the objects whose measure is on the staff; the new count.
template <class T>
int KeepOnStaff(std::list<T*>* pList, const CStaff* pStaff)
{
    // An object without a measure belongs to no staff and is dropped as well.
    pList->remove_if([pStaff](const T* pObject) {
        const CMeasure* pMeasure = pObject->GetMeasure();
        return pMeasure == nullptr || pMeasure->GetStaff() != pStaff;
    });
    return int(pList->size());
}

// Lets PitchExtent treat a list of events the same way as a list of duration chunks.
const CVerticalEventChunk* OwnEvent(const CVerticalEventChunk* pEvent)
{
    return pEvent;
}

const CVerticalEventChunk* EventOfChunk(const CDurationChunk* pChunk)
{
    return pChunk->GetVerticalEvent();
}

} // namespace

// ------------------------------------------------------ duration chunks

bool CDurationChunkListManager::Takes(DWORD nTag) const
{
    return nTag == MakeTag("stem") || nTag == MakeTag("tstm") || nTag == MakeTag("rest");
}

int CDurationChunkListManager::Collect(const CScoreObjectList& objects)
{
    return AppendNew(&m_list, objects, [this](DWORD nTag) { return Takes(nTag); });
}

int CDurationChunkListManager::KeepStaff(const CStaff* pStaff)
{
    return KeepOnStaff(&m_list, pStaff);
}

void CDurationChunkListManager::Sort()
{
    // List sorting is stable, so chunks of the same event keep the order in which they were
    // collected.
    m_list.sort([](const CDurationChunk* a, const CDurationChunk* b) {
        return EventOrder(a->GetVerticalEvent()) < EventOrder(b->GetVerticalEvent());
    });
}

bool CStemListManager::Takes(DWORD nTag) const
{
    return nTag == MakeTag("stem");
}

// Measures the stem's whole event, so a chunk in another voice slot counts even if it is not in
// the list.
int CStemListManager::GetMinPitchPos() const
{
    return PitchExtent(m_list, EventOfChunk).first;
}

int CStemListManager::GetMaxPitchPos() const
{
    return PitchExtent(m_list, EventOfChunk).second;
}

// ------------------------------------------------------------------ notes

int CNoteChunkListManager::Collect(const CScoreObjectList& objects)
{
    return AppendNew(&m_list, objects, [](DWORD nTag) { return nTag == MakeTag("note"); });
}

int CNoteChunkListManager::KeepStaff(const CStaff* pStaff)
{
    return KeepOnStaff(&m_list, pStaff);
}

void CNoteChunkListManager::Sort()
{
    // Notes of one event follow by ascending pitch word.
    m_list.sort([](const CNoteChunk* a, const CNoteChunk* b) {
        return std::tuple(EventOrder(a->GetVerticalEvent()), a->GetPitchWord())
               < std::tuple(EventOrder(b->GetVerticalEvent()), b->GetPitchWord());
    });
}

int CNoteChunkListManager::KeepVerticalEvent(const CVerticalEventChunk* pEvent)
{
    // A null event keeps just the notes that have no event.
    m_list.remove_if([pEvent](const CNoteChunk* pNote) { return pNote->GetVerticalEvent() != pEvent; });
    return int(m_list.size());
}

void CNoteChunkListManager::GetPitchRange(int* pLowest, int* pHighest) const
{
    *pLowest = 0x7FFFFFFF;
    *pHighest = 0;
    // Only the listed notes count here, not the rest of their chords; an empty list leaves the two
    // start values.
    for (const CNoteChunk* pNote : m_list) {
        *pLowest = std::min(*pLowest, int(pNote->GetPitchWord()));
        *pHighest = std::max(*pHighest, int(pNote->GetPitchWord()));
    }
}

// -------------------------------------------------------- vertical events

int CVeListManager::Collect(const CScoreObjectList& objects)
{
    return AppendNew(&m_list, objects, [](DWORD nTag) { return nTag == TAG_VERTICAL_EVENT; });
}

int CVeListManager::KeepStaff(const CStaff* pStaff)
{
    return KeepOnStaff(&m_list, pStaff);
}

void CVeListManager::Sort()
{
    // The staff is no part of the order, so events of several staves interleave by place unless
    // KeepStaff ran first.
    m_list.sort([](const CVerticalEventChunk* a, const CVerticalEventChunk* b) { return EventOrder(a) < EventOrder(b); });
}

int CVeListManager::GetMinPitchPos() const
{
    return PitchExtent(m_list, OwnEvent).first;
}

// Returns 0 when no listed event has a chunk.
int CVeListManager::GetMaxPitchPos() const
{
    return PitchExtent(m_list, OwnEvent).second;
}

} // namespace qv
