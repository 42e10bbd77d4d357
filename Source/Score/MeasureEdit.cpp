// Edits of a measure as a whole: its parameters, visibility and repeat
// sign, deleting its contents or the measure itself, splitting, merging and
// rescaling its positions.
#include "Score/Measure.h"

#include "Base/Logging.h"
#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/MeasureChunk.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Applies edits to a measure, many of them in two ways: as operations of a transaction that can be
// undone, or directly on the objects when the transaction is null or keeps no history. The
// deleting methods ask chunks to delete themselves and allow for a deletion that takes other
// chunks along. Splitting and merging hand chunks to another measure and rescale their positions,
// which count in 32768ths of the measure whatever its width. Deleting a measure carries its key
// and clef on first, then empties it and removes it last. Stray spanner markers are moved to a
// note or deleted with their spanner, and tempos and velocities are drawn towards a middle value.
bool HasHistory(const CTransaction* pTransaction)
{
    return pTransaction != nullptr && pTransaction->HasHistory();
}

// Compares addresses and does not look into pChunk, so it can be asked about a chunk whose
// deletion has just run.
bool MeasureEditContains(const std::vector<CMeasureChunk*>& chunks, const CMeasureChunk* pChunk)
{
    return std::find(chunks.begin(), chunks.end(), pChunk) != chunks.end();
}

// Accepts null. The tag is checked before the static cast, so a chunk of another kind gives null
// instead of a wrongly typed pointer.
CVerticalEventChunk* AsEditedEvent(CMeasureChunk* pChunk)
{
    return pChunk != nullptr && pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk)
                                                                         : nullptr;
}

// Spanner end markers keep their places when positions are rescaled (their
// events re-anchor them); pedal steps stand for themselves and move.
bool MovesWithRescale(const CMeasureChunk* pChunk)
{
    return !pChunk->IsLongChunkEnd() || pChunk->GetTag() == TAG_PEDAL_STEP;
}

// With history the move becomes an operation of the transaction; otherwise it is applied at once
// and leaves nothing to undo.
void MeasureEditMoveChunk(CTransaction* pTransaction, CMeasureChunk* pChunk, int x)
{
    if (HasHistory(pTransaction))
        pTransaction->Execute(new COpMeasureChunkMove(pChunk, x));
    else
        COpMeasureChunkMove::ApplyTo(pChunk, x);
}

void ChangeMeasure(CTransaction* pTransaction, CMeasureChunk* pChunk, CMeasure* pTarget)
{
    if (HasHistory(pTransaction)) {
        pTransaction->Execute(new COpMeasureChunkChangeMeasure(pChunk, pTarget));
        return;
    }
    // The old measure is read and left before the new one is set. A chunk that sits in no measure
    // yet goes straight to the target.
    CMeasure* pSource = pChunk->GetMeasure();
    if (pSource != nullptr)
        pChunk->RemoveFromMeasure(pSource, false, nullptr);
    pChunk->SetMeasure(pTarget);
}

} // namespace

// --------------------------------------------------------------- parameters

void CMeasure::SetLineCount(int nLines)
{
    // Two lines are stored as three lines plus a value of 2 in m_nHiddenLines; other counts are
    // stored as given and reset that field to 0. The lowest line follows from the stored count,
    // not from the argument: 5 gives 32768, 1 gives 32772, and 2 gives 32770 because it is stored
    // as 3. The order of the assignments therefore matters.
    m_nLineCount = nLines == 2 ? 3 : nLines;
    m_nHiddenLines = nLines == 2 ? 2 : 0;
    m_nLowestLinePos = 32773 - m_nLineCount;
}

// Copies spacing and lyrics position to the target, the line settings unless bKeepLines is set,
// and visibility and the repeat sign on request. Returns false and changes nothing when the target
// is null or belongs to no staff.
bool CMeasure::CopyParamsTo(CMeasure* pTarget, CTransaction* pTransaction, bool bVisibility, bool bKeepLines) const
{
    if (pTarget == nullptr || pTarget->GetStaff() == nullptr)
        return false;
    int space = m_nStaffSpace;
    int above = m_nSpaceAbove;
    int below = m_nSpaceBelow;
    const bool bSourceSpecial = IsOnSpecialStaff();
    const bool bTargetSpecial = pTarget->IsOnSpecialStaff();
    // Spacing is converted when just one of the two staves is special. A staff space of 240
    // becomes 180 on a special staff and 240 again on the way back, while the distances above and
    // below are divided or multiplied by 4. These are integer divisions, so a distance of 10
    // becomes 2 and returns as 8.
    if (bTargetSpecial && !bSourceSpecial) {
        space = space * 3 / 4;
        above /= 4;
        below /= 4;
    } else if (bSourceSpecial && !bTargetSpecial) {
        space = 4 * space / 3;
        above *= 4;
        below *= 4;
    }
    pTarget->SetSpacingUndoable(pTransaction, above, below, space);
    pTarget->SetParamUndoable(pTransaction, PARAM_LYRICS_POS, m_nLyricsPos);
    if (!bKeepLines) {
        pTarget->SetParamUndoable(pTransaction, PARAM_LINE_COUNT, m_nLineCount);
        pTarget->SetParamUndoable(pTransaction, PARAM_LOWEST_LINE_POS, m_nLowestLinePos);
    }
    if (bVisibility) {
        // A repeat sign of the source is passed on, but a source without one leaves the target's
        // sign as it is.
        pTarget->SetVisibleUndoable(pTransaction, m_bVisible);
        if (m_bRepeatLast && pTransaction != nullptr)
            pTarget->SetRepeatLastUndoable(pTransaction, true);
    }
    return true;
}

void CMeasure::SetSpacingUndoable(CTransaction* pTransaction, int nAbove, int nBelow, int nStaffSpace)
{
    SetParamUndoable(pTransaction, PARAM_SPACE_ABOVE, nAbove);
    SetParamUndoable(pTransaction, PARAM_SPACE_BELOW, nBelow);
    SetParamUndoable(pTransaction, PARAM_STAFF_SPACE, nStaffSpace);
}

// Multiplies before dividing, so that small percentages keep their effect in integers: 240 at 75
// percent gives 18000 / 100 = 180. The fraction is dropped.
void CMeasure::ScaleSpacingUndoable(CTransaction* pTransaction, int nPercent)
{
    SetSpacingUndoable(pTransaction, m_nSpaceAbove * nPercent / 100, m_nSpaceBelow * nPercent / 100,
                       m_nStaffSpace * nPercent / 100);
}

// ----------------------------------------------------- visibility and sign

void CMeasure::SetVisibleUndoable(CTransaction* pTransaction, bool bVisible)
{
    // Without history the flag is written directly and no undo step is opened.
    if (!HasHistory(pTransaction)) {
        m_bVisible = bVisible;
        return;
    }
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The operation takes the hidden state, hence the negation.
    pTransaction->Execute(new COpHideMeasure(this, !bVisible));
    pTransaction->End();
}

void CMeasure::SetRepeatLastUndoable(CTransaction* pTransaction, bool bRepeat)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureMakeRepeatLast(this, bRepeat));
}

void CMeasure::InsertRepeatLastUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    // The inner calls share one Begin and End pair, so emptying, showing and marking the measure
    // belong together.
    pTransaction->Begin(IDS_UNDO_INSERT_REPEAT_LAST);
    // The contents go first because this call also clears an existing repeat sign; run after the
    // sign is set, it would take the new one away. The measure is not hidden here, as it has to
    // show the sign.
    DeleteContentsUndoable(pTransaction, false);
    SetVisibleUndoable(pTransaction, true);
    pTransaction->Execute(new COpMeasureMakeRepeatLast(this, true));
    pTransaction->End();
}

MeasureRecogRecord CMeasure::GetRecogRecord() const
{
    MeasureRecogRecord record;
    std::copy(std::begin(m_recogRect), std::end(m_recogRect), std::begin(record.rect));
    record.page = m_nRecogPage;
    return record;
}

void CMeasure::SetRecogRectUndoable(CTransaction* pTransaction, const MeasureRecogRecord& record)
{
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureRecogRect(this, record));
}

// ------------------------------------------------------------------ deleting

void CMeasure::DeleteContentsUndoable(CTransaction* pTransaction, bool bHide)
{
    // Each chunk is asked once. A deletion may take other chunks along (an
    // event its voices, a spanner both markers), so the list is looked at
    // afresh after every one; a kind that refuses, or whose deletion leaves
    // it in the list, must not be asked again or the loop would never end.
    std::vector<CMeasureChunk*> asked;
    // The search restarts at the front each round, because the deletion may have changed the list
    // and made an iterator invalid. Each round adds one chunk to the asked ones, so the loop ends
    // when the list holds no unasked chunk.
    for (;;) {
        auto it = std::find_if(m_chunks.begin(), m_chunks.end(),
                               [&asked](const CMeasureChunk* pChunk) { return !MeasureEditContains(asked, pChunk); });
        if (it == m_chunks.end())
            break;
        CMeasureChunk* pChunk = *it;
        asked.push_back(pChunk);
        pChunk->DeleteUndoable(pTransaction);
        // The normal outcome: the chunk has left the list. It must not be used from here on except
        // for its address.
        if (!MeasureEditContains(m_chunks, pChunk))
            continue;
        if (!HasHistory(pTransaction)) {
            // Nothing to undo: it is taken out directly.
            RemoveChunk(pChunk, true, nullptr);
        } else {
            LOG(WARNING) << "a '" << pChunk->GetTagText() << "' chunk stays in measure " << GetId()
                         << ": its kind cannot be deleted on its own";
        }
    }
    if (m_bRepeatLast && pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureMakeRepeatLast(this, false));
    // The MIDI measure's own events go with the MIDI model's peer.
    if (bHide)
        SetVisibleUndoable(pTransaction, false);
}

void CMeasure::ClearContents(CScoreObjectList* pRemoved, bool bHide)
{
    // The loop needs the front chunk to go in every round. RemoveChunk steps in when the chunk
    // refuses, and also when it reports success but is still at the front; without the second test
    // the loop could run forever. No transaction is involved, so the repeat and visibility flags
    // are plain assignments.
    while (!m_chunks.empty()) {
        CMeasureChunk* pChunk = m_chunks.front();
        if (!pChunk->RemoveFromMeasure(this, true, pRemoved) || (!m_chunks.empty() && m_chunks.front() == pChunk))
            RemoveChunk(pChunk, true, pRemoved);
    }
    m_bRepeatLast = false;
    if (bHide)
        m_bVisible = false;
}

// Deletes the chunks that pass every filter. A tag of 0 stands for any kind, both ends of the
// range are included, and the range is cut to the measure, so a negative start counts as 0. With
// bOnlyAtStart just the chunks at position 0 qualify, and they must still lie in the range.
void CMeasure::DeleteChunksUndoable(CTransaction* pTransaction, DWORD nTag, int nFrom, int nTo, bool bAll,
                                    bool bOnlyAtStart)
{
    const int from = std::max(nFrom, 0);
    const int to = std::min(nTo, MEASURE_X_END);
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        if (nTag != 0 && pChunk->GetTag() != nTag)
            return;
        if (bOnlyAtStart && pChunk->GetPosition() != 0)
            return;
        if (pChunk->GetPosition() < from || pChunk->GetPosition() > to)
            return;
        // Unless bAll is set, spanners and their end markers stay even when their tag and position
        // match.
        if (!bAll && (pChunk->IsLongChunkEnd() || pChunk->HasLongChunkTag()))
            return;
        pChunk->DeleteUndoable(pTransaction);
    });
}

void CMeasure::DeleteChunksOfTagUndoable(CTransaction* pTransaction, DWORD nTag, bool bAll)
{
    DeleteChunksUndoable(pTransaction, nTag, 0, MEASURE_X_END, bAll, false);
}

// An empty tag list spares no kind. The repeat sign is not a chunk and is cleared separately,
// whatever the list holds.
void CMeasure::DeleteChunksExceptUndoable(CTransaction* pTransaction, const std::vector<DWORD>& tags)
{
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        if (std::find(tags.begin(), tags.end(), pChunk->GetTag()) == tags.end())
            pChunk->DeleteUndoable(pTransaction);
    });
    if (m_bRepeatLast && pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureMakeRepeatLast(this, false));
}

void CMeasure::DeleteVerticalEventsUndoable(CTransaction* pTransaction)
{
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        if (AsEditedEvent(pChunk) != nullptr)
            pChunk->DeleteUndoable(pTransaction);
    });
}

void CMeasure::DeleteVoiceUndoable(CTransaction* pTransaction, int nSlot)
{
    // A slot outside 0 to kVoiceSlots - 1 is ignored, so GetVoiceChunk below gets a valid index.
    if (nSlot < 0 || nSlot >= CVerticalEventChunk::kVoiceSlots)
        return;
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        CVerticalEventChunk* pEvent = AsEditedEvent(pChunk);
        if (pEvent == nullptr)
            return;
        if (CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
            pVoice->DeleteUndoable(pTransaction);
        // The voice's deletion may have taken the event along.
        if (MeasureEditContains(m_chunks, pChunk) && pEvent->CountVoiceChunks() == 0)
            pEvent->DeleteUndoable(pTransaction);
    });
}

void CMeasure::DeleteSelectionUndoable(CTransaction* pTransaction)
{
    // A measure selected as a whole is emptied and hidden; it is not removed from the staff.
    if (IsWholePending()) {
        DeleteContentsUndoable(pTransaction, true);
        return;
    }
    // The time signature is reached through its own getter and handled apart from the chunk walk
    // below.
    if (CTimeSignatureChunk* pTime = GetTimeSignature(); pTime != nullptr && pTime->IsPendingSelected())
        pTime->DeleteUndoable(pTransaction);
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        // An event decides for itself which of its parts are selected, so it is called whether or
        // not it is pending itself.
        if (CVerticalEventChunk* pEvent = AsEditedEvent(pChunk))
            pEvent->DeleteSelectedUndoable(pTransaction);
        else if (pChunk->IsPendingSelected())
            pChunk->DeleteUndoable(pTransaction);
    });
}

// Has to run before the contents are deleted, while the key and the end clef can still be read.
void CMeasure::CarryOverUndoable(CTransaction* pTransaction, CMeasure* pNext)
{
    const bool bHistory = HasHistory(pTransaction);
    // The key carries on after the gap.
    if (OwnsKeySignature()) {
        // The values are copied out first, because the key signature may not be used once it has
        // been deleted.
        const int count = m_pKeySignature->GetAccidentalCount();
        const int kind = m_pKeySignature->GetAccidentalKind();
        const bool bCourtesy = m_pKeySignature->GetShowCourtesy();
        m_pKeySignature->DeleteUndoable(pTransaction);
        // A next measure with a key of its own keeps it. Otherwise a new key with the saved values
        // is inserted there, which needs a transaction with history.
        if (pNext != nullptr && bHistory && !pNext->OwnsKeySignature()) {
            if (CKeySignatureChunk* pKey = pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pNext))
                pKey->ChangeUndoable(pTransaction, count, kind, bCourtesy);
        }
    }
    // So does a clef that changes inside the measure.
    if (m_pEndClef != nullptr && m_pEndClef != m_pStartClef && pNext != nullptr && pTransaction != nullptr
        && pNext->GetStartClef() == m_pEndClef) {
        const int type = m_pEndClef->GetType();
        if (CClefChunk* pClef = pTransaction->InsertClef(pNext, 0, pTransaction->NewObjectId()))
            pClef->SetTypeUndoable(pTransaction, type);
    }
}

void CMeasure::DeleteMeasureUndoable(CTransaction* pTransaction)
{
    const bool bHistory = HasHistory(pTransaction);
    CarryOverUndoable(pTransaction, GetNextMeasureOfStaff());
    // Writes the present values back, so that the transaction holds them for undo, like the
    // spacing and parameters below.
    if (bHistory)
        SetRecogRectUndoable(pTransaction, GetRecogRecord());
    DeleteContentsUndoable(pTransaction, true);
    if (!bHistory) {
        // Without history there is no operation to take the measure out, so it is detached
        // directly.
        Detach(nullptr);
        return;
    }
    // These change nothing now; undoing the deletion replays them on the
    // re-created measure.
    SetSpacingUndoable(pTransaction, m_nSpaceAbove, m_nSpaceBelow, m_nStaffSpace);
    for (int param : {PARAM_LYRICS_POS, PARAM_LOWEST_LINE_POS, PARAM_LINE_COUNT, PARAM_HIDDEN_LINES})
        SetParamUndoable(pTransaction, param, GetParam(param));
    // Comes last because undo runs backwards: the measure is created again first, and the recorded
    // settings and contents are then put back into it.
    pTransaction->Execute(new COpMeasureDel(this));
}

void CMeasure::RemoveMultiRestUndoable(CTransaction* pTransaction)
{
    // A multi-rest count of 0 means none; testing for it avoids recording a change that does
    // nothing.
    if (m_pSystem != nullptr && m_pSystem->GetMultiRest() != 0)
        m_pSystem->SetMultiRestUndoable(pTransaction, 0);
}

// ----------------------------------------------------------- restructuring

bool CMeasure::SplitAtUndoable(int nPageX, CMeasure* pNew, CTransaction* pTransaction)
{
    const int width = GetWidth();
    if (pNew == nullptr || pNew == this || width <= 0)
        return false;
    // The place of the cut in 32768ths of the measure: with the left edge at 100 and a width of
    // 400, a cut at 200 gives 0.25 * 32768 = 8192.
    const double fraction = double(nPageX - GetLeft()) / double(width) * 32768.0;
    // Both halves must keep some width: the positions are divided by e and
    // by 32768 - e below.
    if (!(fraction > 0.0 && fraction < 32768.0))
        return false;
    const int e = int(fraction);
    if (e <= 0 || e >= MEASURE_X_END)
        return false;
    // The walk is taken while all chunks are still in this measure. The second pass uses it again
    // with pNew as the further measure, so it also reaches the chunks that the first pass has
    // handed over.
    const ChunkWalk walk = TakeChunkWalk();
    ForEachChunkStillListed(walk, [&](CMeasureChunk* pChunk) {
        // A chunk exactly at the cut goes to the new measure, where it lands on position 0.
        if (pChunk->GetPosition() >= e)
            ChangeMeasure(pTransaction, pChunk, pNew);
    });
    ForEachChunkStillListed(
        walk,
        [&](CMeasureChunk* pChunk) {
            const long long x = pChunk->GetPosition();
            // Each half is stretched to the full range. With e = 8192, a chunk at 4096 moves to
            // 4096 * 32768 / 8192 = 16384 on the left, and one at 20480 moves to 12288 * 32768 /
            // 24576 = 16384 on the right.
            const long long moved = x < e ? x * 32768 / e : (x - e) * 32768 / (32768 - e);
            if (MovesWithRescale(pChunk))
                MeasureEditMoveChunk(pTransaction, pChunk, int(moved));
            if (CVerticalEventChunk* pEvent = AsEditedEvent(pChunk))
                pEvent->ReanchorSpannersUndoable(pTransaction);
        },
        pNew);
    // A page of -1 means that there is no recognized area to divide. Otherwise both halves keep
    // the page and the vertical edges, and m becomes the right edge of one and the left edge of
    // the other.
    if (m_nRecogPage != -1) {
        MeasureRecogRecord left = GetRecogRecord();
        MeasureRecogRecord right = left;
        const int columnWidth = GetColumnWidth();
        // A column without width gives no scale, so the cut falls on the left edge instead of
        // dividing by zero.
        const int m = columnWidth != 0
                          ? int(left.rect[0] + (long long)nPageX * (left.rect[2] - left.rect[0]) / columnWidth)
                          : left.rect[0];
        left.rect[2] = m;
        right.rect[0] = m;
        if (HasHistory(pTransaction)) {
            SetRecogRectUndoable(pTransaction, left);
            pNew->SetRecogRectUndoable(pTransaction, right);
        } else {
            SetRecogRect(left.page, left.rect[0], left.rect[1], left.rect[2], left.rect[3]);
            pNew->SetRecogRect(right.page, right.rect[0], right.rect[1], right.rect[2], right.rect[3]);
        }
    }
    return true;
}

// Takes over the chunks of pOther, which is emptied but not removed here. Null or the measure
// itself is ignored. With bKeepPositions the chunks are not rescaled before the move.
void CMeasure::MergeWithUndoable(CMeasure* pOther, CTransaction* pTransaction, bool bKeepPositions)
{
    if (pOther == nullptr || pOther == this)
        return;
    const ChunkWalk walk = pOther->TakeChunkWalk();
    if (!bKeepPositions) {
        const double total = double(GetColumnWidth()) + double(pOther->GetColumnWidth());
        // The share of this measure in the joint width: columns of 300 and 100 give 300 / 400 *
        // 32768 = 24576. Two columns without width share the range equally.
        const int a = total > 0 ? int(double(GetColumnWidth()) / total * 32768.0) : MEASURE_X_END / 2;
        // Both rescales must precede the handover below. Once the other measure's chunks are in
        // this one, rescaling this measure would move them as well.
        RescalePositionsUndoable(0, a, pTransaction);
        pOther->RescalePositionsUndoable(a, MEASURE_X_END, pTransaction);
    }
    // The merged measure keeps the repeat sign only if both measures had it.
    if (pTransaction != nullptr)
        pTransaction->Execute(new COpMeasureMakeRepeatLast(this, m_bRepeatLast && pOther->m_bRepeatLast));
    pOther->ForEachChunkStillListed(walk, [&](CMeasureChunk* pChunk) { ChangeMeasure(pTransaction, pChunk, this); });
    MeasureRecogRecord record;
    // The joined area is the smallest rectangle around both, which makes sense just when both lie
    // on the same page. Otherwise the record is stored as it was constructed.
    if (m_nRecogPage != -1 && m_nRecogPage == pOther->m_nRecogPage) {
        record.page = m_nRecogPage;
        record.rect[0] = std::min(m_recogRect[0], pOther->m_recogRect[0]);
        record.rect[1] = std::min(m_recogRect[1], pOther->m_recogRect[1]);
        record.rect[2] = std::max(m_recogRect[2], pOther->m_recogRect[2]);
        record.rect[3] = std::max(m_recogRect[3], pOther->m_recogRect[3]);
    }
    if (pTransaction != nullptr)
        SetRecogRectUndoable(pTransaction, record);
    else
        SetRecogRect(record.page, record.rect[0], record.rect[1], record.rect[2], record.rect[3]);
}

// Maps the full range linearly onto nFrom to nTo: from 0 to 16384, a chunk at 8192 lands on 4096.
void CMeasure::RescalePositionsUndoable(int nFrom, int nTo, CTransaction* pTransaction)
{
    const ChunkWalk walk = TakeChunkWalk();
    ForEachChunkStillListed(walk, [&](CMeasureChunk* pChunk) {
        if (MovesWithRescale(pChunk))
            MeasureEditMoveChunk(pTransaction, pChunk, nFrom + int(double(nTo - nFrom) / 32768.0 * double(pChunk->GetPosition())));
    });
    // A second pass, so that events re-anchor their spanners after the whole walk has been moved
    // and not against a mix of old and new positions.
    ForEachChunkStillListed(walk, [&](CMeasureChunk* pChunk) {
        if (CVerticalEventChunk* pEvent = AsEditedEvent(pChunk))
            pEvent->ReanchorSpannersUndoable(pTransaction);
    });
}

void CMeasure::MoveTextsToUndoable(CTransaction* pTransaction, CMeasure* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    ForEachChunkStillListed([&](CMeasureChunk* pChunk) {
        const DWORD tag = pChunk->GetTag();
        // Only chunks with these three tags change measure; the others stay where they are.
        if (tag == MakeTag("temk") || tag == MakeTag("temp") || tag == MakeTag("text"))
            ChangeMeasure(pTransaction, pChunk, pTarget);
    });
}

// ------------------------------------------------------ stray spanner ends

namespace {

// A null list contains nothing, so callers that do not collect removed objects can pass it on
// unchecked.
bool InList(const CScoreObjectList* pList, const CScoreObject* pObject)
{
    return pList != nullptr && std::find(pList->begin(), pList->end(), pObject) != pList->end();
}

// The first chunk of the measure that is neither a clef nor a part of a
// spanner (the last with bFromEnd).
CMeasureChunk* FindPlainChunk(const CMeasure* pMeasure, bool bFromEnd)
{
    // The dynamic cast also excludes spanner chunks that neither the marker test nor the tag test
    // catches.
    const auto plain = [](const CMeasureChunk* pChunk) {
        return pChunk->GetTag() != TAG_CLEF && !pChunk->IsLongChunkEnd() && !pChunk->HasLongChunkTag()
               && dynamic_cast<const CLongChunk*>(pChunk) == nullptr;
    };
    const std::vector<CMeasureChunk*>& chunks = pMeasure->GetChunks();
    if (bFromEnd) {
        const auto it = std::find_if(chunks.rbegin(), chunks.rend(), plain);
        return it != chunks.rend() ? *it : nullptr;
    }
    const auto it = std::find_if(chunks.begin(), chunks.end(), plain);
    return it != chunks.end() ? *it : nullptr;
}

} // namespace

// Fixes the spanner markers that stand before the first vertical event. In a measure without
// events that means every marker in it.
void CMeasure::TidyLeadingMarkersUndoable(CTransaction* pTransaction, CScoreObjectList* pRemoved)
{
    // By id: fixing one marker can move or delete the others.
    std::vector<DWORD> ids;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            break;
        if (pChunk->IsLongChunkEnd())
            ids.push_back(pChunk->GetId());
    }
    for (DWORD id : ids) {
        auto* pMarker = dynamic_cast<CLongChunkEnd*>(FindChunkById(id));
        // An earlier fix may have deleted this marker, moved it to a neighbouring measure or
        // listed it as removed; in each case it is passed over.
        if (pMarker != nullptr && pMarker->GetMeasure() == this && !InList(pRemoved, pMarker))
            FixMarkerUndoable(pTransaction, pMarker, pRemoved);
    }
}

// The counterpart for the markers behind the last vertical event. They are collected and fixed
// from the end of the measure backwards.
void CMeasure::TidyTrailingMarkersUndoable(CTransaction* pTransaction, CScoreObjectList* pRemoved)
{
    std::vector<DWORD> ids;
    for (auto it = m_chunks.rbegin(); it != m_chunks.rend(); ++it) {
        if ((*it)->GetTag() == TAG_VERTICAL_EVENT)
            break;
        if ((*it)->IsLongChunkEnd())
            ids.push_back((*it)->GetId());
    }
    for (DWORD id : ids) {
        auto* pMarker = dynamic_cast<CLongChunkEnd*>(FindChunkById(id));
        if (pMarker != nullptr && pMarker->GetMeasure() == this && !InList(pRemoved, pMarker))
            FixMarkerUndoable(pTransaction, pMarker, pRemoved);
    }
}

// Puts a stray marker next to a note, or deletes its whole spanner if that cannot work. A start
// marker looks for an event with FindNextEvent and an end marker with FindPrevEvent; if the
// measure offers none, the marker moves to the next or previous measure. Without a transaction or
// spanner data nothing happens.
void CMeasure::FixMarkerUndoable(CTransaction* pTransaction, CLongChunkEnd* pMarker, CScoreObjectList* pRemoved)
{
    CLongChunkData* pData = pMarker != nullptr ? pMarker->GetData() : nullptr;
    if (pTransaction == nullptr || pData == nullptr || pMarker->GetMeasure() != this)
        return;
    const bool bStart = pMarker->IsStartMarker();
    auto* pPartner = dynamic_cast<CLongChunkEnd*>(bStart ? pData->GetEnd() : pData->GetStart());
    const bool bPartnerHere = pPartner != nullptr && pPartner->GetMeasure() == this;
    // A spanner with only one marker cannot be repaired.
    bool bDelete = pPartner == nullptr;
    if (!bDelete) {
        if (CVerticalEventChunk* pEvent = bStart ? FindNextEvent(nullptr) : FindPrevEvent(nullptr)) {
            // A partner on the far side of the note, in this measure, would
            // leave the spanner empty or reversed.
            const int x = pEvent->GetPosition();
            if (bPartnerHere && (bStart ? pPartner->GetPosition() < x : x < pPartner->GetPosition()))
                bDelete = true;
            else
                pMarker->SetPositionUndoable(pTransaction, bStart ? x - 1 : x + 1);
        } else if (bPartnerHere) {
            // Both markers are in a measure where no event was found, so the spanner has no note
            // to cover.
            bDelete = true;
        } else if (CMeasure* pOther = bStart ? GetNextMeasureOfStaff() : GetPrevMeasureOfStaff()) {
            // A start marker goes just before the first plain chunk of the next measure, an end
            // marker just after the last one of the previous measure. If there is no plain chunk,
            // the near edge of that measure is used: its start or its end. Without a neighbouring
            // measure the marker stays.
            const CMeasureChunk* pPlain = FindPlainChunk(pOther, !bStart);
            const int x = pPlain == nullptr ? (bStart ? 0 : MEASURE_X_END)
                                             : pPlain->GetPosition() + (bStart ? -1 : 1);
            pMarker->MoveToMeasureUndoable(pTransaction, pOther, x);
        }
    }
    if (!bDelete)
        return;
    // Listed before the deletion, while the spanner data can still name its chunks. The tidy loops
    // check this list before they touch another marker.
    if (pRemoved != nullptr) {
        pData->CollectChunks(pRemoved);
        pRemoved->push_back(pData);
        pRemoved->push_back(pMarker);
        if (pPartner != nullptr)
            pRemoved->push_back(pPartner);
    }
    pData->DeleteUndoable(pTransaction, 0);
}

// ---------------------------------------------------- performance values

namespace {

// Every value moved the factor of the way to the middle of the range the
// values span (the range widened to at least lo..hi), held in min..max.
// False when nothing would change.
template <class Item, class Get, class Set>
bool CompressValues(const std::vector<Item*>& items, double fFactor, int nHighStart, int nLowStart, int nMin,
                    int nMax, Get get, Set set)
{
    // Factors of 0 or less and of 1 or more are turned down, and so is a value that is not a
    // number, since it fails both comparisons.
    if (!(fFactor > 0.0 && fFactor < 1.0))
        return false;
    int high = nHighStart;
    int low = nLowStart;
    for (const Item* pItem : items) {
        high = std::max(high, get(pItem));
        low = std::min(low, get(pItem));
    }
    // The callers start high at the bottom of the range and low at the top, so values within the
    // range replace both. An empty list leaves low above high, and a single value or equal values
    // make them meet; all of these end here unchanged.
    if (low >= high)
        return false;
    const int middle = (high + low) / 2;
    bool bChanged = false;
    for (Item* pItem : items) {
        const int value = get(pItem);
        // With values 60 and 120 the middle is 90. A factor of 0.25 gives 60 + int(8.0) = 68 and
        // 120 + int(-7.0) = 113. The clamp holds the result within the permitted range.
        const int moved = std::clamp(value + int((middle - value) * fFactor + 0.5), nMin, nMax);
        // Values that stay the same are not set, so they add nothing to the transaction.
        if (moved != value) {
            set(pItem, moved);
            bChanged = true;
        }
    }
    return bChanged;
}

} // namespace

// Works on quarter-note tempos and holds the results within 30 to 200. Returns whether a mark
// changed.
bool CMeasure::CompressTempoMarksUndoable(CTransaction* pTransaction, double fFactor)
{
    std::vector<CTempoMarkChunk*> marks;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (auto* pMark = dynamic_cast<CTempoMarkChunk*>(pChunk))
            marks.push_back(pMark);
    }
    constexpr int kSlowest = 30;
    constexpr int kFastest = 200;
    return CompressValues(
        marks, fFactor, kSlowest, kFastest, kSlowest, kFastest,
        [](const CTempoMarkChunk* pMark) { return pMark->GetQuarterTempo(); },
        [pTransaction](CTempoMarkChunk* pMark, int nTempo) { pMark->SetQuarterTempoUndoable(pTransaction, nTempo); });
}

bool CMeasure::CompressVelocitiesUndoable(CTransaction* pTransaction, double fFactor)
{
    // Events of rests only have no velocity to count.
    std::vector<CVerticalEventChunk*> events = CollectEvents();
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const CVerticalEventChunk* pEvent) { return pEvent->CountNotes() == 0; }),
                 events.end());
    // Each event counts once with its average velocity, whatever its number of notes, and results
    // stay within 0 to 127.
    return CompressValues(
        events, fFactor, 0, 127, 0, 127,
        [](const CVerticalEventChunk* pEvent) { return pEvent->GetAverageVelocity(); },
        [pTransaction](CVerticalEventChunk* pEvent, int nVelocity) {
            pEvent->SetVelocityUndoable(pTransaction, nVelocity);
        });
}

} // namespace qv
