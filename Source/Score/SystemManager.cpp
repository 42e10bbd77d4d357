#include "Score/SystemManager.h"

#include "Score/Staff.h"
#include "Score/System.h"

#include <algorithm>

namespace qv {

CSystemManager::~CSystemManager()
{
    for (CSystem* pSystem : m_systems)
        delete pSystem;
    m_systems.clear();
    for (CStaff* pStaff : m_staves)
        delete pStaff;
    m_staves.clear();
}

void CSystemManager::Init(CPart* pOwner, int nStaffCount, int nSystemCount)
{
    m_pOwner = pOwner;
    m_staves.resize(size_t(std::max(nStaffCount, 0)), nullptr);
    m_systems.resize(size_t(std::max(nSystemCount, 0)), nullptr);
}

void CSystemManager::SetStaffAt(int nIndex, CStaff* pStaff)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetStaffCount())
        m_staves.resize(size_t(nIndex) + 1, nullptr);
    m_staves[size_t(nIndex)] = pStaff;
    if (pStaff != nullptr) {
        pStaff->SetSystemManager(this);
        pStaff->SetIndex(nIndex);
    }
}

void CSystemManager::SetSystemAt(int nIndex, CSystem* pSystem)
{
    if (nIndex < 0)
        return;
    if (nIndex >= GetSystemCount())
        m_systems.resize(size_t(nIndex) + 1, nullptr);
    m_systems[size_t(nIndex)] = pSystem;
    if (pSystem != nullptr) {
        pSystem->SetSystemManager(this);
        pSystem->SetIndex(nIndex);
    }
}

CStaff* CSystemManager::GetStaff(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetStaffCount() ? m_staves[size_t(nIndex)] : nullptr;
}

CSystem* CSystemManager::GetSystem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetSystemCount() ? m_systems[size_t(nIndex)] : nullptr;
}

int CSystemManager::IndexOfStaff(const CStaff* pStaff) const
{
    const auto found = std::find(m_staves.begin(), m_staves.end(), pStaff);
    return found == m_staves.end() ? -1 : int(found - m_staves.begin());
}

int CSystemManager::IndexOfSystem(const CSystem* pSystem) const
{
    const auto found = std::find(m_systems.begin(), m_systems.end(), pSystem);
    return found == m_systems.end() ? -1 : int(found - m_systems.begin());
}

CStaff* CSystemManager::FindStaffById(DWORD nId) const
{
    for (CStaff* pStaff : m_staves) {
        if (pStaff != nullptr && pStaff->GetId() == nId)
            return pStaff;
    }
    return nullptr;
}

CSystem* CSystemManager::FindSystemById(DWORD nId) const
{
    for (CSystem* pSystem : m_systems) {
        if (pSystem != nullptr && pSystem->GetId() == nId)
            return pSystem;
    }
    return nullptr;
}

} // namespace qv
