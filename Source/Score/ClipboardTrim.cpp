// CStaff::TrimSpannerEnds: a copy to the clipboard starts at its first note
// and ends at its last one; spanner markers that stand outside that range
// belong to spanners the copy does not hold whole, and go with them.
#include "Score/Staff.h"

#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The markers outside the music of the measure: before x (bBefore) or after it.
void CollectMarkersOutside(const CMeasure* pMeasure, bool bBefore, int x, std::vector<CLongChunkEnd*>* pMarkers)
{
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (!pChunk->IsLongChunkEnd())
            continue;
        if (bBefore ? pChunk->GetPosition() < x : pChunk->GetPosition() > x)
            pMarkers->push_back(static_cast<CLongChunkEnd*>(pChunk));
    }
}

} // namespace

void CStaff::TrimSpannerEnds(CTransaction* pTransaction)
{
    const std::vector<CMeasure*> measures = m_measures;
    auto firstEvent = [](const CMeasure* pMeasure) -> const CVerticalEventChunk* {
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
                return static_cast<const CVerticalEventChunk*>(pChunk);
        }
        return nullptr;
    };
    auto lastEvent = [](const CMeasure* pMeasure) -> const CVerticalEventChunk* {
        const auto& chunks = pMeasure->GetChunks();
        for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
            if ((*it)->GetTag() == TAG_VERTICAL_EVENT)
                return static_cast<const CVerticalEventChunk*>(*it);
        }
        return nullptr;
    };

    std::vector<CLongChunkEnd*> markers;
    // Leading measures, up to and including the first with an event; a staff
    // without any event keeps its markers (the emptiness trimming decides).
    bool bAnyEvent = false;
    for (const CMeasure* pMeasure : measures) {
        if (pMeasure == nullptr)
            continue;
        const CVerticalEventChunk* pFirst = firstEvent(pMeasure);
        if (pFirst == nullptr)
            continue;
        bAnyEvent = true;
        for (const CMeasure* pLeading : measures) {
            if (pLeading == nullptr)
                continue;
            CollectMarkersOutside(pLeading, true, pLeading == pMeasure ? pFirst->GetPosition() : INT_MAX, &markers);
            if (pLeading == pMeasure)
                break;
        }
        break;
    }
    if (!bAnyEvent)
        return;
    // Trailing measures, back to and including the last with an event.
    for (auto it = measures.rbegin(); it != measures.rend(); ++it) {
        if (*it == nullptr)
            continue;
        const CVerticalEventChunk* pLast = lastEvent(*it);
        CollectMarkersOutside(*it, false, pLast != nullptr ? pLast->GetPosition() : INT_MIN, &markers);
        if (pLast != nullptr)
            break;
    }

    // A spanner that loses a marker is no longer whole: it goes with both.
    std::vector<CLongChunkData*> spanners;
    std::vector<CLongChunkEnd*> orphans;
    for (CLongChunkEnd* pMarker : markers) {
        CLongChunkData* pData = pMarker->GetData();
        if (pData == nullptr)
            orphans.push_back(pMarker);
        else if (std::find(spanners.begin(), spanners.end(), pData) == spanners.end())
            spanners.push_back(pData);
    }
    for (CLongChunkData* pData : spanners)
        pData->DeleteUndoable(pTransaction, 0);
    for (CLongChunkEnd* pMarker : orphans) {
        if (CMeasure* pMeasure = pMarker->GetMeasure())
            pMeasure->RemoveChunk(pMarker, true, nullptr);
    }
}

} // namespace qv
