/*
 * Creates, changes and deletes guitar chords that are named by measure and id. Insertion and
 * deletion are each other's inverse and hand over id, x and rank, while a change is undone by
 * another change with the two states exchanged. The rank is known once a deletion has been
 * applied, so the inverse of a deletion has to be made after its Apply.
 */
#include "Score/Operations/OpGuitarChord.h"

#include "Score/GuitarChord.h"
#include "Score/Measure.h"

namespace qv {

// ------------------------------------------------- COpGuitarChordChunkIns

COpGuitarChordChunkIns::COpGuitarChordChunkIns(CMeasure* pMeasure, DWORD nId, int x)
    : m_nX(x)
{
    SetPathFromMeasure(pMeasure, &m_target);
    // The chord does not exist yet, so its id is merely noted and depth 0 lets the path end at the
    // measure.
    m_target.ids[TARGET_CHUNK] = nId;
    m_nChunkDepth = 0;
}

COperation* COpGuitarChordChunkIns::CreateInverse()
{
    auto* pInverse = new COpGuitarChordChunkDel();
    CopyTargetTo(pInverse);
    // The deletion needs the chord itself, one level below the measure where the insertion's path
    // ends.
    pInverse->SetChunkDepth(1);
    pInverse->m_nX = m_nX;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpGuitarChordChunkIns::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pMeasure = dynamic_cast<CMeasure*>(m_target.objects[TARGET_MEASURE]);
    if (pMeasure == nullptr)
        return false;
    // The chord gets the id from the path, so that atoms recorded earlier for this id find it
    // again after undo and redo.
    auto* pChord = new CGuitarChordChunk(m_target.ids[TARGET_CHUNK]);
    pChord->SetPosition(m_nX);
    pChord->SetMeasure(pMeasure);
    // The rank orders chunks that share one x, so it can be set only once the chord has its
    // position and stands in the measure.
    pMeasure->SetRankAtPosition(pChord, m_nRank);
    return true;
}

// ---------------------------------------------- COpGuitarChordChunkChange

COpGuitarChordChunkChange::COpGuitarChordChunkChange(CGuitarChordChunk* pChord, const CGuitarChunkData& data,
                                                     int nAppearance)
    : m_newData(data)
    , m_oldData(pChord->GetChordData())
    , m_nNewAppearance(nAppearance)
    , m_nOldAppearance(pChord->GetAppearanceOverride())
{
    SetPathFromChunk(pChord->GetMeasure(), pChord);
}

COperation* COpGuitarChordChunkChange::CreateInverse()
{
    auto* pInverse = new COpGuitarChordChunkChange();
    CopyTargetTo(pInverse);
    pInverse->m_newData = m_oldData;
    pInverse->m_oldData = m_newData;
    pInverse->m_nNewAppearance = m_nOldAppearance;
    pInverse->m_nOldAppearance = m_nNewAppearance;
    return pInverse;
}

bool COpGuitarChordChunkChange::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pChord = dynamic_cast<CGuitarChordChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pChord == nullptr)
        return false;
    pChord->SetChordData(m_newData);
    pChord->SetAppearanceOverride(m_nNewAppearance);
    return true;
}

// ------------------------------------------------- COpGuitarChordChunkDel

COpGuitarChordChunkDel::COpGuitarChordChunkDel(CGuitarChordChunk* pChord)
    : m_nX(pChord->GetPosition())
{
    SetPathFromChunk(pChord->GetMeasure(), pChord);
}

COperation* COpGuitarChordChunkDel::CreateInverse()
{
    auto* pInverse = new COpGuitarChordChunkIns();
    CopyTargetTo(pInverse);
    // At undo time the chord is gone; a path that still asked for it could not be resolved.
    pInverse->SetChunkDepth(0);
    pInverse->m_nX = m_nX;
    pInverse->m_nRank = m_nRank;
    return pInverse;
}

bool COpGuitarChordChunkDel::Apply()
{
    if (!EnsureResolved())
        return false;
    auto* pChord = dynamic_cast<CGuitarChordChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pChord == nullptr || pChord->GetMeasure() == nullptr)
        return false;
    // The rank must be read while the chord is still in the measure. An inverse made before this
    // line has run carries -1, and its chord would go behind the others at x.
    m_nRank = pChord->GetMeasure()->GetRankAtPosition(pChord);
    return pChord->RemoveFromMeasure(pChord->GetMeasure(), true, nullptr);
}

} // namespace qv
