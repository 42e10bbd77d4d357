// Editing a vertical event as a whole: moving it within its measure with
// the clearance its neighbours and clefs need (the spanner markers at its
// voices following), pasting it (merged into an event standing at the
// target), its palette answers and drag handles, and the permanent voices
// of its filled.
#include "Score/VerticalEvent.h"

#include "Ids/ToolIds.h"
#include "Score/Arpeggio.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/OpVerticalEvent.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TempoSpanner.h"
#include "Score/Tuplet.h"
#include "Score/VoicesStruct.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// Palette tools an event answers.
constexpr int kToolFirstGraceNote = ID_TOOL_NOTE_8TH;
// An event that carries a grace kind takes only the note tools from the eighth to this one;
// MatchesFilter refuses it longer or shorter notes.
constexpr int kToolLastGraceNote = ID_TOOL_NOTE_32ND;
// The event's two handles: staff positions 18 (above) and -10 (below).
constexpr unsigned kHandleAbove = 0x801200;
constexpr unsigned kHandleBelow = 0x7FF600;

// A null chunk, or one that is not a stemmed chord, fails the cast and counts as untied. A tie on
// either side of one note is enough.
bool HasTiedNote(const CDurationChunk* pChunk)
{
    const auto* pChord = dynamic_cast<const CStemChunk*>(pChunk);
    if (pChord == nullptr)
        return false;
    return std::any_of(pChord->GetNotes().begin(), pChord->GetNotes().end(), [](const CNoteChunk* pNote) {
        return pNote->GetTie(0) != nullptr || pNote->GetTie(1) != nullptr;
    });
}

// Null may be passed in, since the cast of a null pointer gives null. SharesBeamWith relies on
// this and hands over empty slots unchecked.
const CLongChunkData* LongBeamOf(const CDurationChunk* pChunk)
{
    const auto* pChord = dynamic_cast<const CStemChunk*>(pChunk);
    return pChord != nullptr ? pChord->GetBeam() : nullptr;
}

// Whether the chunk is beamed together with a voice of the event.
bool SharesBeamWith(const CDurationChunk* pChunk, const CVerticalEventChunk* pEvent)
{
    const CLongChunkData* pBeam = LongBeamOf(pChunk);
    // This test must come first: an empty slot or an unbeamed chord of the event also yields null
    // and would otherwise match a chunk that has no beam.
    if (pBeam == nullptr)
        return false;
    for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
        if (LongBeamOf(pEvent->GetVoiceChunk(slot)) == pBeam)
            return true;
    }
    return false;
}

} // namespace

// ------------------------------------------------------------------ moving

bool CVerticalEventChunk::AcceptsPosition(int x, int* pProposed) const
{
    // Zero and negative places are refused at once with 1 as the proposal. The later checks work
    // on the clamped c, so they can still replace that proposal.
    long long c = x > 0 ? x : 1;
    *pProposed = int(c);
    bool bAccepted = x > 0;
    if (m_pMeasure == nullptr)
        return bAccepted;
    const long long s = m_pMeasure->GetSpacingUnit();
    // The basic clearance is one and a quarter spacing units in integer arithmetic: 40 gives 50.
    // With a unit of 0 or 1 it becomes 1, so two events never get the same x.
    long long margin = s + s / 4;
    if (margin < 2)
        margin = 1;
    const CVerticalEventChunk* pPrev = m_pMeasure->FindPrevEvent(this);
    const CVerticalEventChunk* pNext = m_pMeasure->FindNextEvent(this);
    // The clearance this event needs after the previous one, and the next
    // one needs after this one; the room between them is f .. h. Without a
    // next event the room ends at the measure's right edge, in the same
    // fractions of its width as every X.
    long long g = margin;
    long long f = 0;
    if (pPrev != nullptr) {
        // Accidentals stand to the left of their notes, so this event's own width widens the gap
        // before it. The width counts in quarters of a spacing unit: with a unit of 40, a width of
        // 6 adds 60 to the margin of 50, and g is 110.
        g = margin + GetMaxAccidentalWidth() * s / 4;
        f = pPrev->GetPosition() + g;
    }
    long long e = margin;
    long long h = MEASURE_X_END;
    if (pNext != nullptr) {
        e = margin + pNext->GetMaxAccidentalWidth() * s / 4;
        h = pNext->GetPosition() - e;
    }
    // The neighbours leave no room that satisfies both clearances. Both bounds fall back to the
    // present x, so that a proposal for a rightward move never lies left of the event and one for
    // a leftward move never right of it.
    if (h < f)
        h = f = m_nX;
    // Only what lies ahead of the move is tested here. With the event at 1000, the next one at
    // 1300 and e at 110, a wish for 1250 passes the limit of 1190 and is refused with 1190
    // proposed.
    if (m_nX < c) {
        if (pNext != nullptr && pNext->GetPosition() - e < c) {
            c = std::max(pNext->GetPosition() - e, f);
            *pProposed = int(c);
            bAccepted = false;
        }
        const CMeasureChunk* pClef = m_pMeasure->FindNextChunk(this, TAG_CLEF);
        // A clef at position 0 is no obstacle. The test uses c as the next event may have lowered
        // it, so the tighter of the two limits ends up as the proposal.
        if (pClef != nullptr && pClef->GetPosition() != 0 && pClef->GetPosition() - e < c) {
            c = std::max<long long>(pClef->GetPosition() - e, m_nX);
            *pProposed = int(c);
            bAccepted = false;
        }
    }
    // Staying put or moving right needs no look at the left side. A rightward wish goes on below
    // only when the next event already stands so close that its limit lies left of the present x.
    if (c >= m_nX)
        return bAccepted;
    if (pPrev != nullptr && c < pPrev->GetPosition() + g) {
        // The proposal keeps clear of the previous event but does not pass h. With that event at
        // 800 and g at 50, a wish for 820 comes back as 850 if h allows it.
        c = std::min(h, pPrev->GetPosition() + g);
        *pProposed = int(c);
        bAccepted = false;
    }
    const CMeasureChunk* pClef = m_pMeasure->FindPrevChunk(this, TAG_CLEF);
    // The last test may overwrite the proposal made for the previous event. It is capped at the
    // present x, so a clef that already stands too close does not push the event to the right.
    if (pClef != nullptr && pClef->GetPosition() != 0 && c < pClef->GetPosition() + g) {
        *pProposed = int(std::min<long long>(m_nX, pClef->GetPosition() + g));
        bAccepted = false;
    }
    return bAccepted;
}

bool CVerticalEventChunk::AdjustPosition(int x, int* pProposed, int)
{
    // The events of the arpeggio's chain must accept the place too.
    if (!AcceptsPosition(x, pProposed))
        return false;
    // When the event itself accepts x but its chain refuses, the proposal still equals x. Callers
    // have to go by the return value and not by the proposal alone.
    return m_pArpeggio == nullptr || m_pArpeggio->ChainAccepts(x, true, true);
}

bool CVerticalEventChunk::SetPositionUndoable(CTransaction* pTransaction, int x)
{
    // The markers ahead of the move go first and those behind it last, so
    // that the event never stands outside its own spanners on the way (a
    // start marker moved past it would drop it from its tuplet or slur).
    const bool bRightward = x >= m_nX;
    // Moving from 100 to 150 sends the end markers to 151, the event to 150, the start markers to
    // 149 and then the end markers once more where needed. An unchanged x takes this branch too.
    if (bRightward)
        MoveSpannerEndsUndoable(pTransaction, x + 1, false, false);
    else
        MoveSpannerStartsUndoable(pTransaction, x - 1, false, false);
    // The events of an arpeggio's chain keep one x.
    const bool bMoved = m_pArpeggio != nullptr ? m_pArpeggio->MoveChain(pTransaction, x, true, true)
                                               : SetOwnPositionUndoable(pTransaction, x);
    if (bRightward) {
        MoveSpannerStartsUndoable(pTransaction, x - 1, false, false);
        // A slur's end marker goes back to one unit after the last event it
        // covers whenever it moves, so moved ahead of this event it came
        // back: once the event stands at x, it follows for good.
        MoveSpannerEndsUndoable(pTransaction, x + 1, false, true);
    } else {
        MoveSpannerEndsUndoable(pTransaction, x + 1, false, false);
    }
    // The result tells only about the move of the event or its chain; the marker moves report
    // nothing.
    return bMoved;
}

bool CVerticalEventChunk::SetOwnPositionUndoable(CTransaction* pTransaction, int x)
{
    // The base class is named explicitly because a plain call would reach the override above,
    // which calls this method for an event without an arpeggio, and the two would recurse without
    // end.
    return CMeasureChunk::SetPositionUndoable(pTransaction, x);
}

void CVerticalEventChunk::MoveSpannerStartsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure,
                                                    bool bOnlyIfNeeded)
{
    // The loop runs over a copy of the slots, so a change of m_voices during the marker moves
    // cannot alter which chunks are visited.
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr)
            pVoice->MoveSpannerStartsUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded);
    }
    MoveTempoMarkersUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded, true);
}

void CVerticalEventChunk::MoveSpannerEndsUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure,
                                                  bool bOnlyIfNeeded)
{
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        if (pVoice != nullptr)
            pVoice->MoveSpannerEndsUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded);
    }
    MoveTempoMarkersUndoable(pTransaction, x, bAnyMeasure, bOnlyIfNeeded, false);
}

void CVerticalEventChunk::MoveTempoMarkersUndoable(CTransaction* pTransaction, int x, bool bAnyMeasure,
                                                   bool bOnlyIfNeeded, bool bStarts)
{
    if (m_pMeasure == nullptr)
        return;
    // The list is copied because a marker that moves can change which events its line covers. An
    // entry added to or removed from m_tempoSpanners in the loop would invalidate its iterators.
    for (CTempoChunkData* pData : std::vector<CTempoChunkData*>(m_tempoSpanners)) {
        // Lines that merely pass over the event are left alone; only one that begins here, or ends
        // here for the end markers, is moved.
        if ((bStarts ? pData->GetFirstEvent() : pData->GetLastEvent()) != this)
            continue;
        auto* pMarker = dynamic_cast<CMeasureChunk*>(bStarts ? pData->GetStart() : pData->GetEnd());
        if (pMarker == nullptr)
            continue;
        const bool bHere = pMarker->GetMeasure() == m_pMeasure;
        if (!bAnyMeasure && !bHere)
            continue;
        // A marker already on the right side of the event stays where it
        // is when asked to move only if needed, or when the line covers
        // this event alone.
        const bool bClear = bStarts ? pMarker->GetPosition() <= x : pMarker->GetPosition() >= x;
        // A start marker at 90 is clear of a target x of 99 and stays if one of the two conditions
        // holds. A marker from another measure gets this far only with bAnyMeasure and is then
        // fetched in any case.
        if (bHere && bClear && (bOnlyIfNeeded || pData->GetEvents().size() < 2))
            continue;
        pMarker->MoveToMeasureUndoable(pTransaction, m_pMeasure, x);
    }
}

void CVerticalEventChunk::ReanchorSpannersUndoable(CTransaction* pTransaction)
{
    // Without the only-if-needed flag, tempo markers standing further off are drawn in as well,
    // except for a line that covers this event alone and whose marker is already clear.
    MoveSpannerStartsUndoable(pTransaction, m_nX - 1, false, false);
    MoveSpannerEndsUndoable(pTransaction, m_nX + 1, false, false);
}

// ------------------------------------------------------------------- paste

void CVerticalEventChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction,
                                             CPasteAssociationsMap* pMap, const BYTE* pOptions, int nOffsetX)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return;
    // The sum is taken in 64 bits, so a large offset cannot overflow before it is carried into the
    // following measures.
    long long place = (long long)nOffsetX + m_nX;
    // Each measure passed takes its full width off the place. If the edge were 1000, an event at
    // 900 with an offset of 300 would land at 200 in the next measure. A place exactly on the edge
    // stays in its measure.
    while (place > MEASURE_X_END) {
        pTarget = pTarget->GetNextMeasureOfStaff();
        // Past the staff's last measure nothing is pasted.
        if (pTarget == nullptr)
            return;
        place -= MEASURE_X_END;
    }
    // The search has to run before the insertion, because afterwards it could find the copy itself
    // instead of an event that stood there already.
    CVerticalEventChunk* pExisting = pTarget->FindEventNearX(int(place), 0);
    CVerticalEventChunk* pCopy = pTransaction->InsertVerticalEvent(pTarget, int(place));
    if (pCopy == nullptr)
        return;
    if (pMap != nullptr)
        pMap->Associate(GetId(), pCopy);
    pTransaction->Execute(new COpVeGrace(pCopy, m_nGraceKind));
    // Every voice keeps its slot number in the copy, which has just been inserted for this
    // purpose.
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        if (CDurationChunk* pVoice = m_voices[size_t(slot)])
            pVoice->PasteInto(pCopy, slot, pTransaction, pMap, pOptions);
    }
    for (int line = 0; line < int(m_lyrics.size()); ++line)
        pCopy->SetLyricUndoable(pTransaction, line, m_lyrics[size_t(line)]);

    // Chords joined by ties or beams keep their own event, and grace notes
    // do not join main notes.
    if (pExisting == nullptr || (pExisting->GetGraceKind() == GRACE_NONE) != (m_nGraceKind == GRACE_NONE))
        return;
    // The source's own voices are asked. One beamed chord or one tied note is enough to keep the
    // whole copy apart.
    for (const CDurationChunk* pVoice : m_voices) {
        if (pVoice != nullptr && (LongBeamOf(pVoice) != nullptr || HasTiedNote(pVoice)))
            return;
    }
    // The pair must be closer than one spacing unit: with a unit of 40, a distance of 39 merges
    // and 40 does not.
    if (std::llabs((long long)pExisting->GetPosition() - pCopy->GetPosition()) >= pTarget->GetSpacingUnit())
        return;
    pCopy->MergeIntoUndoable(pTransaction, pExisting);
    // The copy goes only when all its voices found room in the existing event. Its association is
    // removed first, so that the map does not lead to a deleted event. With voices left over, both
    // the copy and its association stay.
    if (pCopy->CountVoiceChunks() == 0) {
        if (pMap != nullptr)
            pMap->Remove(GetId());
        pCopy->DeleteUndoable(pTransaction);
    }
}

// ----------------------------------------------------------------- palette

bool CVerticalEventChunk::MatchesFilter(ChunkGraphicEntry*, int nMode, int nTool, int nOption)
{
    if ((nOption & 0x1) != 0)
        return false;
    if ((nMode & kModeInsert) != 0) {
        const bool bGrace = m_nGraceKind != GRACE_NONE;
        const bool bRoom = CountVoiceChunks() < kVoiceSlots;
        // Tempo tools need no free slot and ignore the grace kind, so this test stands ahead of
        // those that look at either.
        if (nTool == ID_TOOL_RITARDANDO || nTool == ID_TOOL_ACCELERANDO || nTool == ID_TOOL_DECELERANDO)
            return true;
        if (nTool == ID_TOOL_LYRIC) {
            const CStaff* pStaff = m_pMeasure != nullptr ? m_pMeasure->GetStaff() : nullptr;
            return !bGrace && (pStaff == nullptr || !pStaff->IsOssiaStaff());
        }
        // The range tests rely on the tool ids running in order of note value, from the breve to
        // the 128th.
        if (nTool >= ID_TOOL_NOTE_BREVE && nTool <= ID_TOOL_NOTE_128TH) {
            const bool bAccepted = bGrace ? nTool >= kToolFirstGraceNote && nTool <= kToolLastGraceNote : true;
            return bAccepted && bRoom;
        }
        if (nTool >= ID_TOOL_REST_BREVE && nTool <= ID_TOOL_REST_128TH)
            return !bGrace && bRoom;
    }
    // An insert tool that none of the cases above names ends here too, and the remaining mode bits
    // decide.
    return (nMode & 0x1000) != 0 || (nMode & 0x2000) != 0;
}

void CVerticalEventChunk::AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry)
{
    if (pPool == nullptr || pEntry == nullptr)
        return;
    const int above = TakeHandle(pPool);
    if (above < 0)
        return;
    (*pPool)[above].Set(pEntry->anchor, kHandleAbove, 0, this, HANDLE_MOVE_X);
    const int below = TakeHandle(pPool);
    // If the pool has no second handle, the first is still handed out, without a partner, so the
    // event can be dragged by that one alone.
    if (below < 0) {
        pIndices->push_back(above);
        return;
    }
    (*pPool)[below].Set(pEntry->anchor, kHandleBelow, 1, this, HANDLE_MOVE_X);
    // Either end picks and drags the event.
    (*pPool)[above].partner = below;
    (*pPool)[below].partner = above;
    pIndices->push_back(above);
    pIndices->push_back(below);
}

void CVerticalEventChunk::ReorderVoicesUndoable(CTransaction* pTransaction,
                                                const std::array<int, kVoiceSlots>& permutation)
{
    // Without history the slots change directly and no operation object is made.
    if (pTransaction != nullptr && pTransaction->HasHistory())
        pTransaction->Execute(new COpVeReorderVoices(this, permutation));
    else
        ReorderVoices(permutation);
}

std::array<int, CVerticalEventChunk::kVoiceSlots> CVerticalEventChunk::GetOrderByRecogLeft() const
{
    std::array<int, kVoiceSlots> order{0, 1, 2, 3};
    // Edges are widened to 64 bits so that an empty slot sorts after any real int edge. Edges of
    // 300, empty, 120, empty give the order 2, 0, 1, 3; the stable sort keeps the two empty slots
    // in sequence.
    const auto edge = [this](int nSlot) {
        const CDurationChunk* pVoice = m_voices[size_t(nSlot)];
        return pVoice != nullptr ? (long long)pVoice->GetRecogLeft() : LLONG_MAX;
    };
    std::stable_sort(order.begin(), order.end(), [&edge](int a, int b) { return edge(a) < edge(b); });
    return order;
}

void CVerticalEventChunk::NormalizeVoicesUndoable(CTransaction* pTransaction,
                                                  const std::array<int, kVoiceSlots>& proposal, bool bFixSpanners)
{
    // A proposal that is not a permutation ends the whole call, so the beam pass at the end does
    // not run either.
    if (!IsPermutation(proposal))
        return;
    const std::array<int, kVoiceSlots> identity{0, 1, 2, 3};
    if (proposal != identity) {
        ReorderVoicesUndoable(pTransaction, proposal);
        if (bFixSpanners) {
            // A spanner whose voice is -1 is left as it is, and one that already agrees records no
            // step.
            const auto follow = [pTransaction](CLongChunkData* pSpanner, int nVoice) {
                if (pSpanner->GetVoice() != -1 && pSpanner->GetVoice() != nVoice)
                    pSpanner->SetVoiceUndoable(pTransaction, nVoice);
            };
            // This copy is taken after the reordering, so the chords are visited in their new
            // slots.
            const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
            for (CDurationChunk* pVoice : voices) {
                auto* pChord = dynamic_cast<CStemChunk*>(pVoice);
                if (pChord == nullptr)
                    continue;
                const int voice = pChord->GetVoice();
                for (CTupletChunkData* pTuplet : std::vector<CTupletChunkData*>(pChord->GetTuplets())) {
                    // Only the first chord of a tuplet decides its voice. Otherwise a later member
                    // at another event could pull the tuplet away from where it starts.
                    if (!pTuplet->GetMembers().empty() && pTuplet->GetMembers().front() == pChord)
                        follow(pTuplet, voice);
                }
                for (CNoteChunk* pNote : pChord->GetNotes()) {
                    if (CLongChunkData* pTie = pNote->GetTie(1))
                        follow(pTie, voice);
                }
                for (CSlurChunkData* pSlur : std::vector<CSlurChunkData*>(pChord->GetSlurs())) {
                    if (!pSlur->GetStems().empty() && pSlur->GetStems().front() == pChord)
                        follow(pSlur, voice);
                }
            }
        }
    }
    // A beam is in the voice of its chords.
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pVoice : voices) {
        auto* pChord = dynamic_cast<CStemChunk*>(pVoice);
        auto* pBeam = pChord != nullptr ? dynamic_cast<CBeamChunkData*>(pChord->GetBeam()) : nullptr;
        if (pBeam == nullptr || pBeam->GetVoice() == pChord->GetVoice())
            continue;
        const int voice = pChord->GetVoice();
        // The voice is set on every stem of the beam, including chords at other events. The stem
        // list is copied and the voice read beforehand, as both could change while the stems are
        // moved.
        for (CDurationChunk* pStem : std::vector<CDurationChunk*>(pBeam->GetStems()))
            pStem->SetVoiceUndoable(pTransaction, voice);
    }
}

void CVerticalEventChunk::NormalizeVoicesUndoable(CTransaction* pTransaction, bool bFixSpanners)
{
    CVoicesStruct::Order proposal{};
    // Without a proposal nothing happens at all, not even the beam pass that an identity order
    // would still get.
    if (CVoicesStruct::ProposeOrder(this, &proposal))
        NormalizeVoicesUndoable(pTransaction, proposal, bFixSpanners);
}

void CVerticalEventChunk::SyncPermanentVoicesUndoable(CTransaction* pTransaction, int nSlot)
{
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        CDurationChunk* pVoice = m_voices[size_t(slot)];
        if (pVoice == nullptr)
            continue;
        // With nSlot 1, the chunk in slot 1 gets permanent voice 1. A chunk in slot 0 that claimed
        // voice 1 goes back to -1, while one that claims 0 or nothing is untouched.
        if (slot == nSlot)
            pVoice->SetPermanentVoiceUndoable(pTransaction, nSlot);
        else if (pVoice->GetPermanentVoice() != -1 && pVoice->GetPermanentVoice() != slot)
            pVoice->SetPermanentVoiceUndoable(pTransaction, -1);
    }
}

// ------------------------------------------------------------------ merging

void CVerticalEventChunk::MergeIntoUndoable(CTransaction* pTransaction, CVerticalEventChunk* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        CDurationChunk* pChunk = m_voices[size_t(slot)];
        if (pChunk == nullptr)
            continue;
        // The count is taken again for each chunk, since every voice that moves over fills a slot.
        // Voices that find no room stay in this event.
        if (pTarget->CountVoiceChunks() >= kVoiceSlots)
            return;
        // This has to be known before the move: once the chunk stood in the target, it would match
        // its own beam.
        const bool bShared = SharesBeamWith(pChunk, pTarget);
        // Two chunks of one layer: the one whose stem points up (or the
        // target's, when only the target's points down) goes to the lower layer.
        for (int other = 0; other < kVoiceSlots; ++other) {
            CDurationChunk* pTargetChunk = pTarget->m_voices[size_t(other)];
            if (pTargetChunk == nullptr || pTargetChunk->GetLayer() != pChunk->GetLayer())
                continue;
            const auto* pTargetChord = dynamic_cast<const CStemChunk*>(pTargetChunk);
            const auto* pChord = dynamic_cast<const CStemChunk*>(pChunk);
            // A rest has no stem and counts as not pointing down. The target's chunk changes layer
            // only when the moving chord alone points down: with both on layer 10, the target's
            // goes to 14 and the moving one stays on 10. In all other cases the moving chunk goes
            // to 14.
            const bool bTargetDown = pTargetChord != nullptr && pTargetChord->IsStemDown();
            const bool bDown = pChord != nullptr && pChord->IsStemDown();
            if (bTargetDown || !bDown)
                pChunk->SetLayerUndoable(pTransaction, pChunk->GetLayer() + 4);
            else
                pTargetChunk->SetLayerUndoable(pTransaction, pTargetChunk->GetLayer() + 4);
            break;
        }
        if (!bShared)
            pChunk->ChangeVerticalEventUndoable(pTransaction, pTarget);
    }
}

void CVerticalEventChunk::MergeSelectedIntoUndoable(CTransaction* pTransaction, CVerticalEventChunk* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    for (CDurationChunk* pChunk : voices) {
        if (pChunk == nullptr || !pChunk->IsPendingSelected())
            continue;
        if (pTarget->CountVoiceChunks() >= kVoiceSlots)
            return;
        const bool bShared = SharesBeamWith(pChunk, pTarget);
        pChunk->ClearPendingSelected();
        // Unlike MergeIntoUndoable, this raises the layer by 4 without looking for a chunk of the
        // same layer in the target.
        pChunk->SetLayerUndoable(pTransaction, pChunk->GetLayer() + 4);
        if (!bShared)
            pChunk->ChangeVerticalEventUndoable(pTransaction, pTarget);
    }
}

void CVerticalEventChunk::SpreadSelectedVoicesUndoable(CTransaction* pTransaction)
{
    if (m_pMeasure == nullptr || pTransaction == nullptr)
        return;
    const CVerticalEventChunk* pPrev = m_pMeasure->FindPrevEvent(this);
    const CVerticalEventChunk* pNext = m_pMeasure->FindNextEvent(this);
    const long long a = pPrev != nullptr ? pPrev->GetPosition() : 0;
    const long long b = pNext != nullptr ? pNext->GetPosition() : MEASURE_X_END;
    // The new events spread from a third of the way back to the previous neighbour up to a third
    // of the way on to the next. With neighbours at 100 and 1000 and this event at 400, the range
    // is 300 to 600.
    const long long left = (a + 2LL * m_nX) / 3;
    const long long right = (2LL * m_nX + b) / 3;
    std::vector<int> filled;
    for (int slot = 0; slot < kVoiceSlots; ++slot) {
        if (m_voices[size_t(slot)] != nullptr)
            filled.push_back(slot);
    }
    // By layer, a selection sort that swaps only on strictly smaller.
    for (size_t i = 0; i < filled.size(); ++i) {
        for (size_t j = i + 1; j < filled.size(); ++j) {
            if (m_voices[size_t(filled[j])]->GetLayer() < m_voices[size_t(filled[i])]->GetLayer())
                std::swap(filled[i], filled[j]);
        }
    }
    // The slot numbers in filled refer to the state before the loop. The copy keeps them valid
    // while chunks leave for their new events.
    const std::array<CDurationChunk*, kVoiceSlots> voices = m_voices;
    const long long n = (long long)filled.size();
    // Unselected voices count in n and k as well, so each voice's place depends on its rank by
    // layer. Over 300 to 600, three voices get 300, 400 and 500; the right end itself is not
    // reached.
    for (long long k = 0; k < n; ++k) {
        CDurationChunk* pChunk = voices[size_t(filled[size_t(k)])];
        if (!pChunk->IsPendingSelected())
            continue;
        CMeasure* pMeasure = m_pMeasure;
        CVerticalEventChunk* pNew =
            pTransaction->InsertVerticalEvent(pMeasure, int(left + (right - left) * k / n));
        if (pNew == nullptr)
            continue;
        pChunk->ChangeVerticalEventUndoable(pTransaction, pNew);
        // Asking for the x the event already has is done for the markers: SetPositionUndoable
        // draws starts to x - 1 and ends to x + 1, which parts the spanners of the two events
        // after the chunk has changed hands.
        SetPositionUndoable(pTransaction, m_nX);
        pNew->SetPositionUndoable(pTransaction, pNew->GetPosition());
        SetPositionUndoable(pTransaction, m_nX);
    }
}

void CVerticalEventChunk::SwapSelectedLayersUndoable(CTransaction* pTransaction)
{
    CDurationChunk* pA = nullptr;
    CDurationChunk* pB = nullptr;
    for (CDurationChunk* pChunk : m_voices) {
        if (pChunk == nullptr || !pChunk->IsPendingSelected())
            continue;
        // The first two selected chunks in slot order form the pair; further ones are ignored, and
        // with fewer than two nothing changes.
        if (pA == nullptr)
            pA = pChunk;
        else if (pB == nullptr)
            pB = pChunk;
    }
    if (pB == nullptr)
        return;
    // Both layers are read before either is set, so layers 10 and 11 become 11 and 10.
    const int layerA = pA->GetLayer();
    const int layerB = pB->GetLayer();
    if (layerA != layerB) {
        pA->SetLayerUndoable(pTransaction, layerB);
        pB->SetLayerUndoable(pTransaction, layerA);
    } else {
        // Equal layers cannot be swapped, so the chunk with the smaller x offset is raised by 4
        // instead. With equal offsets it is the one from the lower slot.
        CDurationChunk* pLeft = pB->GetXOffset() < pA->GetXOffset() ? pB : pA;
        pLeft->SetLayerUndoable(pTransaction, layerA + 4);
    }
    ArrangeVoices();
}

} // namespace qv
