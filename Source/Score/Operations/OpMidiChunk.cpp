/*
 * Swaps a chunk's whole event value for another; the old value is captured at construction and not
 * read again by Apply, so the inverse restores the chunk as it was when the atom was built.
 */
#include "Score/Operations/OpMidiChunk.h"

#include "Score/Measure.h"

namespace qv {

COpMidiChunkChg::COpMidiChunkChg(CMidiChunk* pChunk, const MidiChunkEvent& event)
    : m_newEvent(event)
    , m_oldEvent(pChunk->GetEvent())
{
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpMidiChunkChg::CreateInverse()
{
    auto* pInverse = new COpMidiChunkChg();
    CopyTargetTo(pInverse);
    pInverse->m_newEvent = m_oldEvent;
    pInverse->m_oldEvent = m_newEvent;
    return pInverse;
}

bool COpMidiChunkChg::Apply()
{
    if (!EnsureResolved())
        return false;
    // A target of another kind makes the cast null, and Apply then fails without changing
    // anything.
    auto* pChunk = dynamic_cast<CMidiChunk*>(m_target.objects[TARGET_CHUNK]);
    return pChunk != nullptr && pChunk->SetEvent(m_newEvent);
}

} // namespace qv
