/*
 * Implements the shared part of spanners that hang on two chunks, notes or stems, instead of on
 * markers in a measure. The ends are kept as two pointers, first and second, which AssociateChunk
 * and DeassociateChunk change and which supply the selection, voice, measures and line positions.
 * A record stores the ends as ids, so after Read the ids wait in a link row until the ends are
 * bound.
 */
#include "Score/TwoEndSpanner.h"

#include "Score/Arc.h"
#include "Score/DurationChunk.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/RozStream.h"
#include "Score/Stem.h"

namespace qv {

template <class TBase, class TEnd>
bool CTwoEndSpannerData<TBase, TEnd>::IsSelected() const
{
    // IsComplete must come first, because the ends are used without a null check after it.
    return IsComplete() && m_pFirstEnd->IsSelected() && m_pSecondEnd->IsSelected();
}

// ------------------------------------------------------------------ record

template <class TBase, class TEnd>
void CTwoEndSpannerData<TBase, TEnd>::PrepareLinkIds()
{
    TBase::PrepareLinkIds();
    // The row always has two places, so Read can write by index. Ids that are already there are
    // kept and new places start at 0.
    this->m_linkIds[ROW_ENDS].resize(2, 0);
}

template <class TBase, class TEnd>
void CTwoEndSpannerData<TBase, TEnd>::Read(CRozReader* pReader)
{
    TBase::Read(pReader);
    PrepareLinkIds();
    this->m_linkIds[ROW_ENDS][0] = int(ReadScalar<DWORD>(pReader));
    this->m_linkIds[ROW_ENDS][1] = int(ReadScalar<DWORD>(pReader));
}

template <class TBase, class TEnd>
void CTwoEndSpannerData<TBase, TEnd>::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    TBase::WriteBody(pWriter, bSelectionOnly);
    // First end, then second, as Read expects them; a missing end is written as 0.
    WriteScalar<DWORD>(pWriter, m_pFirstEnd != nullptr ? m_pFirstEnd->GetId() : 0);
    WriteScalar<DWORD>(pWriter, m_pSecondEnd != nullptr ? m_pSecondEnd->GetId() : 0);
}

// -------------------------------------------------------------------- ends

template <class TBase, class TEnd>
bool CTwoEndSpannerData<TBase, TEnd>::AssociateChunk(CChunk* pChunk)
{
    // A chunk of the wrong type is refused before anything changes, so a spanner between stems
    // never takes a note.
    auto* pEnd = dynamic_cast<TEnd*>(pChunk);
    if (pEnd == nullptr)
        return false;
    BindEnd(pEnd);
    this->Recalc();
    return true;
}

template <class TBase, class TEnd>
bool CTwoEndSpannerData<TBase, TEnd>::DeassociateChunk(CChunk* pChunk)
{
    auto* pEnd = dynamic_cast<TEnd*>(pChunk);
    // A chunk that is neither end is refused as well, which keeps both bindings and skips the
    // Recalc.
    if (pEnd == nullptr || (pEnd != m_pFirstEnd && pEnd != m_pSecondEnd))
        return false;
    UnbindEnd(pEnd);
    this->Recalc();
    return true;
}

template <class TBase, class TEnd>
void CTwoEndSpannerData<TBase, TEnd>::AssociatePastedEndsUndoable(CLongChunkData* pCopy, CTransaction* pTransaction,
                                                                  CPasteAssociationsMap* pMap) const
{
    if (pCopy == nullptr || pMap == nullptr)
        return;
    for (const TEnd* pEnd : {m_pFirstEnd, m_pSecondEnd}) {
        // The map is asked with the original end's id. An end without a counterpart of the right
        // type is skipped, so the copy may be left with one end or none.
        if (auto* pTarget = pEnd != nullptr ? dynamic_cast<TEnd*>(pMap->Find(pEnd->GetId())) : nullptr)
            pCopy->AssociateUndoable(pTransaction, pTarget);
    }
}

template <class TBase, class TEnd>
bool CTwoEndSpannerData<TBase, TEnd>::ReleaseEndsAndDeleteUndoable(CTransaction* pTransaction)
{
    // The list copies both pointers before the loop, so releasing one end cannot disturb the walk.
    // The data is deleted last because the releases still work on it, and the result reports that
    // deletion alone.
    for (TEnd* pEnd : {m_pSecondEnd, m_pFirstEnd}) {
        if (pEnd != nullptr)
            this->DeassociateUndoable(pTransaction, pEnd);
    }
    return this->DeleteDataUndoable(pTransaction);
}

template <class TBase, class TEnd>
void CTwoEndSpannerData<TBase, TEnd>::RehomeUndoable(CTransaction* pTransaction)
{
    if (IsComplete())
        this->RehomeBetweenUndoable(pTransaction, m_pFirstEnd, m_pSecondEnd);
}

template <class TBase, class TEnd>
int CTwoEndSpannerData<TBase, TEnd>::GetVoice() const
{
    // The first end decides the voice, even if the second lies in another; without a chord there
    // it is -1.
    const CDurationChunk* pChord = TBase::ChordOfEnd(m_pFirstEnd);
    return pChord != nullptr ? pChord->GetVoice() : -1;
}

// ---------------------------------------------------------------- geometry

template <class TBase, class TEnd>
CMeasure* CTwoEndSpannerData<TBase, TEnd>::GetStartMeasure() const
{
    return TBase::MeasureOfEnd(m_pFirstEnd, m_pSecondEnd);
}

template <class TBase, class TEnd>
CMeasure* CTwoEndSpannerData<TBase, TEnd>::GetEndMeasure() const
{
    return TBase::MeasureOfEnd(m_pSecondEnd, m_pFirstEnd);
}

template <class TBase, class TEnd>
int CTwoEndSpannerData<TBase, TEnd>::GetStartLineX() const
{
    return TBase::LineXOfEnd(m_pFirstEnd);
}

template <class TBase, class TEnd>
int CTwoEndSpannerData<TBase, TEnd>::GetEndLineX() const
{
    return TBase::LineXOfEnd(m_pSecondEnd);
}

// The kinds: ties, glissandi and two-chord tremolos.
template class CTwoEndSpannerData<CArcChunkData, CNoteChunk>;
// The method bodies stand in this source file, so a new pair of base and end type needs its own
// line here or its users will not link.
template class CTwoEndSpannerData<CLongChunkData, CNoteChunk>;
template class CTwoEndSpannerData<CLongChunkData, CStemChunk>;

} // namespace qv
