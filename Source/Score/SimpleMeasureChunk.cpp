/*
 * Carries the behaviour shared by symbols that stand at one free place in a measure: reading and
 * writing the subtype, placing the rectangle, and deleting or pasting inside an undo step. New
 * symbols are made in CMeasure::CreateSimpleChunk, which picks the concrete class from the tag, or
 * by executing an insert operation when the change must be recorded. Both ways report only
 * success, so the callers reserve an object id first and afterwards look the chunk up in its
 * measure by that id.
 */
#include "Score/SimpleMeasureChunk.h"

#include "Ids/StringIds.h"
#include "Score/Breath.h"
#include "Score/DynaSymbol.h"
#include "Score/Measure.h"
#include "Score/Operations/OpMeasureChunk.h"
#include "Score/Operations/OpSimpleMeasureChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/Transaction.h"
#include "Score/PedalMark.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/RozStream.h"
#include "Score/Staff.h"
#include "Score/TempoSymbol.h"

#include <climits>

namespace qv {

// ===================================================== CSimpleMeasureChunk

CSimpleMeasureChunk::CSimpleMeasureChunk(DWORD nId, DWORD nTag, DWORD nPitchPos)
    : CMeasureSimplePosChunk(nTag, nId, nPitchPos)
{
}

void CSimpleMeasureChunk::AfterLoad()
{
    CMeasureSimplePosChunk::AfterLoad();
    // Comes after the base step, because the kind works the width out from a subtype or text that
    // must be loaded by then.
    UpdateWidthFactor();
}

void CSimpleMeasureChunk::Read(CRozReader* pReader)
{
    CMeasureSimplePosChunk::Read(pReader);
    // The subtype follows the base body, in the same order as in WriteBody; a change to one side
    // must be made in both.
    m_nSubtype = ReadScalar<WORD>(pReader);
}

void CSimpleMeasureChunk::WriteBody(CRozWriter* pWriter, bool bSelectionOnly)
{
    CMeasureSimplePosChunk::WriteBody(pWriter, bSelectionOnly);
    WriteScalar<WORD>(pWriter, m_nSubtype);
}

bool CSimpleMeasureChunk::DeleteUndoable(CTransaction* pTransaction)
{
    // Without a transaction the chunk is taken straight out of its measure, and a chunk in no
    // measure gives false.
    if (pTransaction == nullptr)
        return m_pMeasure != nullptr && RemoveFromMeasure(m_pMeasure, true, nullptr);
    pTransaction->Begin(IDS_UNDO_DELETE_SYMBOL);
    // Goes before the deletion, while the chunk still stands in its measure. Its result is not
    // looked at: the deletion alone decides what is returned.
    pTransaction->Execute(new COpMeasureChunkSimplePosPitch(this, int(m_nPitchPos)));
    const bool bResult = pTransaction->Execute(new COpSimpleMeasureChunkDel(this));
    pTransaction->End();
    return bResult;
}

void CSimpleMeasureChunk::Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
                                int)
{
    const int index = TakeGraphicEntry(pPool);
    if (index < 0)
        return;
    // With an origin of 90, an X of 10, a staff space of 8 and a width factor of 2, p is 100 and
    // the rectangle runs from 96 to 116. A step is 256 height units.
    const int p = nOriginX + GetX();
    const int y = int(m_nPitchPos);
    (*pPool)[index].Set(this, p - nStaffSpace / 2, y - GetStepsBelow() * 256, p + nStaffSpace * m_nWidthFactor,
                        y + GetStepsAbove() * 256, p);
    pIndices->push_back(index);
}

CSimpleMeasureChunk* CSimpleMeasureChunk::InsertCopyOfKindUndoable(CMeasure* pTarget, CTransaction* pTransaction,
                                                                   CPasteAssociationsMap* pMap, int nOffsetX)
{
    if (pTarget == nullptr || pTransaction == nullptr)
        return nullptr;
    const DWORD id = pTransaction->NewObjectId();
    // Added in 64 bits, so that a sum outside the int range is refused below instead of
    // overflowing.
    const long long x = static_cast<long long>(m_nX) + nOffsetX;
    if (x < INT_MIN || x > INT_MAX
        || !pTransaction->Execute(new COpSimpleMeasureChunkIns(pTarget, m_nTag, m_nSubtype, id, int(x))))
        return nullptr;
    auto* pCopy = dynamic_cast<CSimpleMeasureChunk*>(pTarget->FindChunkById(id));
    if (pCopy == nullptr)
        return nullptr;
    if (pMap != nullptr)
        pMap->Associate(m_nId, pCopy);
    // The insert operation takes tag, subtype, id and x but no pitch position, so that follows as
    // a change of its own.
    pCopy->SetPitchPosUndoable(pTransaction, int(m_nPitchPos));
    return pCopy;
}

void CSimpleMeasureChunk::InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction,
                                             CPasteAssociationsMap* pMap, const BYTE*, int nOffsetX)
{
    InsertCopyOfKindUndoable(pTarget, pTransaction, pMap, nOffsetX);
}

// ================================================================ CMeasure

bool CMeasure::CreateSimpleChunk(DWORD nTag, int nSubtype, DWORD nId, int x)
{
    CSimpleMeasureChunk* pChunk = nullptr;
    if (nTag == TAG_BREATH)
        pChunk = new CBreathChunk(nId, nSubtype);
    else if (nTag == TAG_DYNAMICS_SYMBOL)
        pChunk = new CDynaSymbolChunk(nId, nSubtype);
    else if (nTag == TAG_EXPRESSION)
        pChunk = new CExpressionChunk(nId);
    else if (nTag == TAG_TEMPO_WORD)
        pChunk = new CTempoSymbolChunk(nId, nSubtype);
    else if (nTag == TAG_PEDAL_MARK)
        pChunk = new CPedalChunk(nId, nSubtype);
    // A tag not listed above creates nothing. The subtype is ignored for TAG_EXPRESSION, whose
    // constructor takes only the id.
    if (pChunk == nullptr)
        return false;
    pChunk->SetPosition(x);
    pChunk->SetMeasure(this);
    return true;
}

// ============================================================ CTransaction

CSimpleMeasureChunk* CTransaction::InsertSimpleMeasureChunk(CMeasure* pMeasure, DWORD nTag, int nSubtype, int x)
{
    if (pMeasure == nullptr)
        return nullptr;
    const DWORD id = NewObjectId();
    if (HasHistory()) {
        if (!Execute(new COpSimpleMeasureChunkIns(pMeasure, nTag, nSubtype, id, x)))
            return nullptr;
    } else if (!pMeasure->CreateSimpleChunk(nTag, nSubtype, id, x)) {
        return nullptr;
    }
    return dynamic_cast<CSimpleMeasureChunk*>(pMeasure->FindChunkById(id));
}

} // namespace qv
