// The dynamics marks in force along a staff: each measure points to the
// mark in force at its start and at its end and gives each of its vertical
// events the mark in force there, which scales the velocities of its notes.
#include "Score/DynaSymbol.h"
#include "Score/Measure.h"
#include "Score/VerticalEvent.h"

namespace qv {

void CMeasure::SetStartDynamics(CDynaSymbolChunk* pMark)
{
    if (m_pStartDynamics == pMark)
        return;
    if (m_pStartDynamics != nullptr)
        m_pStartDynamics->RemoveMeasure(this, CDynaSymbolChunk::START_MEASURES);
    m_pStartDynamics = pMark;
    if (pMark != nullptr)
        pMark->AddMeasure(this, CDynaSymbolChunk::START_MEASURES);
}

void CMeasure::SetEndDynamics(CDynaSymbolChunk* pMark)
{
    if (m_pEndDynamics == pMark)
        return;
    if (m_pEndDynamics != nullptr)
        m_pEndDynamics->RemoveMeasure(this, CDynaSymbolChunk::END_MEASURES);
    m_pEndDynamics = pMark;
    if (pMark != nullptr)
        pMark->AddMeasure(this, CDynaSymbolChunk::END_MEASURES);
}

CDynaSymbolChunk* CMeasure::SetStartDynamicsAndRefresh(CDynaSymbolChunk* pMark)
{
    SetStartDynamics(pMark);
    CDynaSymbolChunk* pLast = pMark;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL)
            pLast = static_cast<CDynaSymbolChunk*>(pChunk);
    }
    SetEndDynamics(pLast);
    RefreshDynamics();
    return m_pEndDynamics;
}

void CMeasure::RefreshDynamics()
{
    CDynaSymbolChunk* pCurrent = m_pStartDynamics;
    for (CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            static_cast<CVerticalEventChunk*>(pChunk)->SetDynamics(pCurrent);
        else if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL)
            pCurrent = static_cast<CDynaSymbolChunk*>(pChunk);
    }
    // The MIDI measure plays the new loudness once measures have MIDI peers.
}

} // namespace qv
