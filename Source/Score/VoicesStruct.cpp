/*
 * Finds the order of an event's four slots that best continues the voices of a neighbouring event.
 * ProposeOrder works out a default order by height, gathers the voices to be continued in a
 * reference, and fills one candidate for each of the 24 permutations. Repeated fillings and those
 * that break a binding drop out, and the candidate with the lowest Cost against the reference
 * supplies the order. A CVoicesStruct owns its entries, but the chunks they point at are borrowed
 * from the score and must outlive it.
 */
#include "Score/VoicesStruct.h"

#include "Score/Beam.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Stem.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv {

CVoiceEntry::CVoiceEntry(const CDurationChunk* pChunk)
    : high((long long)pChunk->GetTopPitch())
    , low((long long)pChunk->GetBottomPitch())
    , chunk(pChunk)
{
    const CVerticalEventChunk* pEvent = pChunk->GetVerticalEvent();
    start = pEvent != nullptr ? pEvent->GetEventTime() : 0;
    end = start + pChunk->GetTicks(false);
    // Only the stems of half notes and shorter (and longas) outside grace
    // events count.
    const auto* pChord = dynamic_cast<const CStemChunk*>(pChunk);
    if (pChord != nullptr && pChord->GetGraceKind() == GRACE_NONE && HasStem(pChord->GetDurationCode()))
        stem = pChord->IsStemDown() ? -1 : 1;
}

void CVoicesStruct::Fill(const CVerticalEventChunk* pEvent, const Order* pPermutation)
{
    // Kept even where a slot turns out empty: Cost compares it with the default order, and
    // ProposeOrder hands the winner's copy back to its caller.
    m_permutation = pPermutation != nullptr ? *pPermutation : Order{0, 1, 2, 3};
    for (int voice = 0; voice < kVoices; ++voice) {
        const int slot = m_permutation[size_t(voice)];
        const CDurationChunk* pChunk =
            slot >= 0 && slot < kVoices && pEvent != nullptr ? pEvent->GetVoiceChunk(slot) : nullptr;
        SetEntry(voice, pChunk);
    }
}

void CVoicesStruct::SetEntry(int nVoice, const CDurationChunk* pChunk)
{
    // A new entry replaces and frees the old one and starts with rank -1, so Rank has to run after
    // the last SetEntry.
    m_entries[size_t(nVoice)] = pChunk != nullptr ? std::make_unique<CVoiceEntry>(pChunk) : nullptr;
}

int CVoicesStruct::GetCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& pEntry) { return pEntry != nullptr; }));
}

void CVoicesStruct::Rank(int m)
{
    // Empty voices count as ending at -1 and so sort ahead of the sounding ones. With ends 480 and
    // 960 and two empty voices the sorted row is -1, -1, 480, 960; for m = 1 the two entries get
    // ranks 1 and 2.
    std::array<long long, kVoices> ends{};
    for (int voice = 0; voice < kVoices; ++voice)
        ends[size_t(voice)] = m_entries[size_t(voice)] != nullptr ? m_entries[size_t(voice)]->end : -1;
    std::array<long long, kVoices> sorted = ends;
    std::sort(sorted.begin(), sorted.end());
    for (int voice = 0; voice < kVoices; ++voice) {
        if (CVoiceEntry* pEntry = m_entries[size_t(voice)].get()) {
            // The search stops at the first match, so voices that end together share a rank.
            const int position = int(std::find(sorted.begin(), sorted.end(), pEntry->end) - sorted.begin());
            pEntry->rank = std::max(0, position - m);
        }
    }
}

bool CVoicesStruct::BreaksBinding() const
{
    for (int voice = 0; voice < kVoices; ++voice) {
        const CVoiceEntry* pEntry = m_entries[size_t(voice)].get();
        if (pEntry == nullptr)
            continue;
        const CDurationChunk* pChunk = pEntry->chunk;
        if (pChunk->GetPermanentVoice() != -1 && pChunk->GetPermanentVoice() != voice)
            return true;
        for (const CTupletChunkData* pTuplet : pChunk->GetTuplets()) {
            // The first member of a tuplet is exempt, so it may change voice; the later members
            // are held to the tuplet's voice. Beams below follow the same rule with their first
            // stem.
            if (!pTuplet->GetMembers().empty() && pTuplet->GetMembers().front() != pChunk
                && pTuplet->GetVoice() != voice)
                return true;
        }
        if (const auto* pChord = dynamic_cast<const CStemChunk*>(pChunk)) {
            const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
            if (pBeam != nullptr && !pBeam->GetStems().empty() && pBeam->GetStems().front() != pChord
                && pBeam->GetVoice() != voice)
                return true;
        }
        // A chord in the middle of a tie chain stays in the chain's voice.
        const CDurationChunk* pTiedFrom = pChunk->GetTiedChord(0);
        if (pTiedFrom != nullptr && pTiedFrom->GetTiedChord(1) != nullptr && pTiedFrom->GetVoice() != voice)
            return true;
    }
    return false;
}

bool CVoicesStruct::HoldsSameAs(const CVoicesStruct& other) const
{
    for (int voice = 0; voice < kVoices; ++voice) {
        const CVoiceEntry* a = m_entries[size_t(voice)].get();
        const CVoiceEntry* b = other.m_entries[size_t(voice)].get();
        // Two empty voices match, and the permutation is left out of the comparison. An event with
        // two chunks therefore has 12 distinct fillings among its 24 permutations.
        if ((a != nullptr ? a->chunk : nullptr) != (b != nullptr ? b->chunk : nullptr))
            return false;
    }
    return true;
}

long long CVoicesStruct::Cost(const CVoicesStruct& reference, const Order& defaultOrder) const
{
    // Far above what a matched voice can cost, so the candidate that meets the most reference
    // voices wins first. One chunk against one reference voice costs about 30000000 in that voice
    // and 40000000 in another.
    constexpr long long kMissing = 10000000;
    long long cost = 0;
    for (int voice = 0; voice < kVoices; ++voice) {
        const CVoiceEntry* pOwn = m_entries[size_t(voice)].get();
        const CVoiceEntry* pRef = reference.m_entries[size_t(voice)].get();
        const int moved = m_permutation[size_t(voice)] != defaultOrder[size_t(voice)] ? 1 : 0;
        if (pOwn == nullptr || pRef == nullptr) {
            cost += kMissing + (pOwn != nullptr ? moved : 0);
            continue;
        }
        // The squared gap between the two pitch ranges.
        long long gap = 0;
        // Ranges that touch or overlap leave the gap at 0; a distance of 4 gives 16, and from 32
        // on the cap of 999 below applies.
        if (pRef->high < pOwn->low)
            gap = (pOwn->low - pRef->high) * (pOwn->low - pRef->high);
        else if (pRef->low > pOwn->high)
            gap = (pRef->low - pOwn->high) * (pRef->low - pOwn->high);
        // The weights set the priorities: one rank step costs 100000, opposite stems 20000 and the
        // pitch gap at most 9990. The factor 10 leaves room for moved, whose sum of at most 4
        // decides between otherwise equal candidates in favour of the default order. Same stem,
        // rank 1 and gap 16 make 100160. An unranked reference, as for grace events, takes the
        // same 100000 off for each matched voice.
        cost += 10 * ((std::llabs(pRef->stem - pOwn->stem) + 10LL * pRef->rank) * 1000 + std::min(gap, 999LL)) + moved;
    }
    return cost;
}

CVoicesStruct::Order CVoicesStruct::DefaultOrder(const CVerticalEventChunk* pEvent)
{
    // Chunks with a permanent voice stay; the others are ordered among
    // themselves, highest first, stem up first on equal height, empty last.
    Order order{0, 1, 2, 3};
    std::vector<int> free;
    std::array<std::unique_ptr<CVoiceEntry>, kVoices> entries;
    for (int slot = 0; slot < kVoices; ++slot) {
        const CDurationChunk* pChunk = pEvent->GetVoiceChunk(slot);
        if (pChunk != nullptr)
            entries[size_t(slot)] = std::make_unique<CVoiceEntry>(pChunk);
        // Empty slots are free too, so a chunk can move up into them.
        if (pChunk == nullptr || pChunk->GetPermanentVoice() == -1)
            free.push_back(slot);
    }
    const auto goesFirst = [&entries](int a, int b) {
        const CVoiceEntry* pA = entries[size_t(a)].get();
        const CVoiceEntry* pB = entries[size_t(b)].get();
        if (pA == nullptr)
            return false;
        return pB == nullptr || pA->high > pB->high || (pA->high == pB->high && pA->stem == 1 && pB->stem != 1);
    };
    // Bubble passes over the free positions, leaving fixed ones untouched: with slot 1 fixed,
    // order[0] and order[2] may trade places while order[1] stays 1. Equal chunks are not swapped
    // and keep their slot order.
    for (size_t pass = 0; pass < free.size(); ++pass) {
        for (size_t i = 0; i + 1 < free.size(); ++i) {
            const size_t left = size_t(free[i]);
            const size_t right = size_t(free[i + 1]);
            if (goesFirst(order[right], order[left]))
                std::swap(order[left], order[right]);
        }
    }
    return order;
}

bool CVoicesStruct::ProposeOrder(const CVerticalEventChunk* pEvent, Order* pOrder)
{
    if (pEvent == nullptr || pEvent->GetMeasure() == nullptr || pOrder == nullptr)
        return false;
    const Order defaultOrder = DefaultOrder(pEvent);
    *pOrder = defaultOrder;
    // The voices this event continues.
    CVoicesStruct reference;
    if (pEvent->GetGraceKind() != GRACE_NONE) {
        const auto* pNext = static_cast<const CVerticalEventChunk*>(pEvent->GetNext(false, false));
        // Without a neighbour to continue, the default order already stored is the answer.
        if (pNext == nullptr)
            return true;
        reference.Fill(pNext, nullptr);
    } else {
        const CMeasure* pMeasure = pEvent->GetMeasure();
        const CVerticalEventChunk* pBefore = pMeasure->FindPrevMainEvent(pEvent);
        if (pBefore == nullptr)
            return true;
        reference.Fill(pBefore, nullptr);
        const long long at = pBefore->GetEventTime();
        // Voices still sounding from further back fill the gaps.
        for (const CVerticalEventChunk* pEarlier = pMeasure->FindPrevMainEvent(pBefore); pEarlier != nullptr;
             pEarlier = pMeasure->FindPrevMainEvent(pEarlier)) {
            // The walk goes backwards, so the nearest event wins a voice. With pBefore at 480, a
            // chunk of 960 ticks from time 0 still sounds and is taken; one of 480 ticks ends
            // exactly there and is not.
            for (int voice = 0; voice < kVoices; ++voice) {
                const CDurationChunk* pChunk = pEarlier->GetVoiceChunk(voice);
                if (reference.GetEntry(voice) == nullptr && pChunk != nullptr
                    && (long long)pEarlier->GetEventTime() + pChunk->GetTicks(false) > at)
                    reference.SetEntry(voice, pChunk);
            }
        }
        // With four chunks m is 3 and the ranks all become 0, since each voice is needed anyway;
        // with fewer, the voices that end later cost more.
        reference.Rank(pEvent->CountVoiceChunks() - 1);
    }
    // Every distinct filling of the voices that breaks no binding.
    std::vector<std::unique_ptr<CVoicesStruct>> filed;
    std::vector<const CVoicesStruct*> candidates;
    // Has to start in ascending order, or next_permutation would stop before it has gone through
    // all 24.
    Order permutation{0, 1, 2, 3};
    do {
        auto pCandidate = std::make_unique<CVoicesStruct>();
        pCandidate->Fill(pEvent, &permutation);
        const bool bDuplicate = std::any_of(filed.begin(), filed.end(), [&pCandidate](const auto& pFiled) {
            return pCandidate->HoldsSameAs(*pFiled);
        });
        if (!bDuplicate && !pCandidate->BreaksBinding())
            candidates.push_back(pCandidate.get());
        // Rejected fillings are filed too, which spares a later duplicate the binding test. Growth
        // of the vector moves the owning pointers and not the objects, so the raw pointers in
        // candidates stay valid.
        filed.push_back(std::move(pCandidate));
    } while (std::next_permutation(permutation.begin(), permutation.end()));
    const CVoicesStruct* pBest = nullptr;
    long long best = 0;
    for (const CVoicesStruct* pCandidate : candidates) {
        const long long cost = pCandidate->Cost(reference, defaultOrder);
        if (pBest == nullptr || cost < best) {
            pBest = pCandidate;
            best = cost;
        }
    }
    // If each filling breaks a binding, the default order stands.
    if (pBest != nullptr)
        *pOrder = pBest->GetPermutation();
    return true;
}

} // namespace qv
