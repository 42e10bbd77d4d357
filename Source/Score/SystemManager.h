// CSystemManager: the grid of one part, its staves top to bottom and its
// systems (measure columns) left to right. System i holds one measure per
// staff; staff j sees the same measure in slot i of its own vector. The
// systems own the measures and the manager owns staves and systems.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CPart;
class CStaff;
class CSystem;

class CSystemManager {
public:
    CSystemManager() = default;
    CSystemManager(const CSystemManager&) = delete;
    CSystemManager& operator=(const CSystemManager&) = delete;
    // Deletes the systems (and with them their measures), then the staves.
    virtual ~CSystemManager();

    // Sets the owner and sizes both vectors (new slots null, surplus slots
    // dropped without deleting them); the slots are filled by SetStaffAt
    // and SetSystemAt.
    void Init(CPart* pOwner, int nStaffCount, int nSystemCount);
    // Store the object at the index, growing the vector when it is shorter;
    // the object learns its manager and its index.
    void SetStaffAt(int nIndex, CStaff* pStaff);
    void SetSystemAt(int nIndex, CSystem* pSystem);

    CPart* GetOwner() const { return m_pOwner; }
    void SetOwner(CPart* pOwner) { m_pOwner = pOwner; }
    int GetStaffCount() const { return int(m_staves.size()); }
    int GetSystemCount() const { return int(m_systems.size()); }
    // Null for an index outside the vector.
    CStaff* GetStaff(int nIndex) const;
    CSystem* GetSystem(int nIndex) const;
    int IndexOfStaff(const CStaff* pStaff) const;
    int IndexOfSystem(const CSystem* pSystem) const;
    CStaff* FindStaffById(DWORD nId) const;
    CSystem* FindSystemById(DWORD nId) const;

    // The document's object-id counter, or null.
    DWORD* GetIdCounter() const { return m_pIdCounter; }
    void SetIdCounter(DWORD* pCounter) { m_pIdCounter = pCounter; }

private:
    CPart* m_pOwner = nullptr;
    std::vector<CSystem*> m_systems;
    std::vector<CStaff*> m_staves;
    DWORD* m_pIdCounter = nullptr;
};

} // namespace qv
