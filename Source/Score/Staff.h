// CStaff: one staff of a part, running through all its systems. It sees
// one measure per system (the systems own them) and is told its place in
// the part by the system manager.
#pragma once

#include "Score/ScoreObject.h"

#include <vector>

namespace qv {

class CMeasure;
class CPart;
class CSystemManager;

class CStaff : public CScoreObject {
public:
    // Staff kinds: a normal staff, or an ossia staff above or below its staff.
    enum { KIND_NORMAL = 0, KIND_OSSIA_ABOVE = 1, KIND_OSSIA_BELOW = 2 };
    // Grouping flags: member, first and last staff of a grand-staff group.
    enum { FLAG_GRAND_STAFF = 0x100, FLAG_GRAND_STAFF_FIRST = 0x200, FLAG_GRAND_STAFF_LAST = 0x400 };

    explicit CStaff(DWORD nId);
    ~CStaff() override;

    CSystemManager* GetSystemManager() const { return m_pSystemManager; }
    void SetSystemManager(CSystemManager* pManager) { m_pSystemManager = pManager; }
    CPart* GetPart() const;
    // The staff's position in its part, which is also the index of its
    // measure in every system.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    int GetOssiaKind() const { return m_nKind; }
    void SetOssiaKind(int nKind) { m_nKind = nKind; }
    bool IsOssiaStaff() const { return m_nKind != KIND_NORMAL; }
    // The staves of a part are told apart by the clef their first measure
    // starts in.
    bool IsPercussion() const;
    bool IsTablature() const;
    // -1 for an ossia staff; else the number of ossia staves directly above
    // (kind 1) or below (kind 2) it.
    int CountOssiaAbove() const;
    int CountOssiaBelow() const;
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nFlags) { m_nFlags = nFlags; }

    int GetMeasureCount() const { return int(m_measures.size()); }
    // The staff's measure in the system of that index, null beyond the list.
    CMeasure* GetMeasure(int nSystemIndex) const;
    // Stores the measure at the system index (growing the list); a measure
    // learns its staff.
    void SetMeasureAt(int nSystemIndex, CMeasure* pMeasure);
    // The measure's system index along the staff, or -1.
    int GetMeasureIndex(const CMeasure* pMeasure) const;
    // The staff's measure with the id, or null.
    CMeasure* FindMeasureById(DWORD nId) const;

    // Walks the measures in order: each starts in the clef its predecessor
    // ends in, and works out its own end clef.
    void RefreshClefChain();
    // Works out the clefs in force afresh: every measure forgets its start
    // and end clef, then the walk above runs from a staff without clef.
    void UpdateClefContexts();
    // Chains the key signatures along the measures: a measure's own key
    // signature follows the previous one; every other measure after it is
    // governed by the key signature in force. Measures before the first
    // key signature keep what they had.
    void RelinkKeySignatures();

private:
    CSystemManager* m_pSystemManager = nullptr;
    int m_nIndex = 0;
    std::vector<CMeasure*> m_measures;
    int m_nKind = KIND_NORMAL;
    int m_nFlags = 7;
};

} // namespace qv
