// The palette's beam tools on a chord: joining the beams of the previous
// and next chords of its voice in the measure.
#include "Score/Beam.h"
#include "Score/Measure.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Stem.h"

namespace qv {

namespace {

// The previous or next chunk of the chord's voice in its measure when it is
// a beamed chord of the same grace state (grace or not).
CBeamChunkData* NeighbourBeam(const CStemChunk* pChord, bool bNext)
{
    const CMeasure* pMeasure = pChord->GetMeasure();
    if (pMeasure == nullptr)
        return nullptr;
    CDurationChunk* pChunk = bNext ? pMeasure->FindNextInVoice(pChord, pChord->GetVoice())
                                   : pMeasure->FindPrevInVoice(pChord, pChord->GetVoice());
    const auto* pNeighbour = dynamic_cast<const CStemChunk*>(pChunk);
    if (pNeighbour == nullptr || pNeighbour->GetTag() != TAG_CHORD
        || (pNeighbour->GetGraceKind() != GRACE_NONE) != (pChord->GetGraceKind() != GRACE_NONE))
        return nullptr;
    return dynamic_cast<CBeamChunkData*>(pNeighbour->GetBeam());
}

// The chord leaves a beam it had for the one it joins; an empty new beam is
// made when no neighbour offers one.
CBeamChunkData* JoinBeam(CStemChunk* pChord, CTransaction* pTransaction, CBeamChunkData* pBeam)
{
    if (pBeam == nullptr) {
        CMeasure* pMeasure = pChord->GetMeasure();
        if (pMeasure == nullptr || pMeasure->GetStaff() == nullptr)
            return nullptr;
        pBeam = CreateBeamUndoable(pTransaction, pMeasure->GetStaff());
        if (pBeam == nullptr)
            return nullptr;
    }
    auto* pOld = dynamic_cast<CBeamChunkData*>(pChord->GetBeam());
    if (pOld == pBeam)
        return pBeam;
    if (pOld != nullptr)
        pOld->DeassociateUndoable(pTransaction, pChord);
    pTransaction->Execute(new COpLongChunkAssociate(pBeam, pChord));
    return pBeam;
}

} // namespace

void CStemChunk::BeamRightUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    CBeamChunkData* pBeam = JoinBeam(this, pTransaction, NeighbourBeam(this, true));
    if (pBeam == nullptr)
        return;
    pBeam->SplitBeforeUndoable(pTransaction, this);
    pBeam->FitPitchesUndoable(pTransaction);
}

void CStemChunk::BeamLeftUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    CBeamChunkData* pBeam = JoinBeam(this, pTransaction, NeighbourBeam(this, false));
    if (pBeam == nullptr)
        return;
    pBeam->SplitAfterUndoable(pTransaction, this);
    pBeam->FitPitchesUndoable(pTransaction);
}

void CStemChunk::BeamMiddleUndoable(CTransaction* pTransaction)
{
    if (pTransaction == nullptr)
        return;
    CBeamChunkData* pPrevious = NeighbourBeam(this, false);
    CBeamChunkData* pNext = NeighbourBeam(this, true);
    if (pPrevious != nullptr && pNext != nullptr && pPrevious != pNext)
        pPrevious->AbsorbUndoable(pTransaction, pNext);
    CBeamChunkData* pBeam = JoinBeam(this, pTransaction, pPrevious != nullptr ? pPrevious : pNext);
    if (pBeam != nullptr)
        pBeam->FitPitchesUndoable(pTransaction);
}

} // namespace qv
