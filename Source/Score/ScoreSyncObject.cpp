/*
 * Dissolves score-to-MIDI pairs from either end, on request or during destruction, with mirrored
 * code for the two sides.
 */
#include "Score/ScoreSyncObject.h"

namespace qv {

CScoreSyncObject::~CScoreSyncObject()
{
    // A partner since paired with another object keeps that newer link.
    if (m_pPartner != nullptr && m_pPartner->m_pPartner == this)
        m_pPartner->m_pPartner = nullptr;
    m_pPartner = nullptr;
}

CMidiSyncObject* CScoreSyncObject::Unlink()
{
    CMidiSyncObject* pFormer = m_pPartner;
    if (pFormer != nullptr) {
        pFormer->m_pPartner = nullptr;
        m_pPartner = nullptr;
    }
    return pFormer;
}

CMidiSyncObject::~CMidiSyncObject()
{
    if (m_pPartner != nullptr && m_pPartner->m_pPartner == this)
        m_pPartner->m_pPartner = nullptr;
    m_pPartner = nullptr;
}

CScoreSyncObject* CMidiSyncObject::Unlink()
{
    // Saved before the links are cleared, so the caller still gets the former partner; a second
    // call returns null.
    CScoreSyncObject* pFormer = m_pPartner;
    if (pFormer != nullptr) {
        pFormer->m_pPartner = nullptr;
        m_pPartner = nullptr;
    }
    return pFormer;
}

} // namespace qv
