// CPasteAssociationsMap: what a paste made of each clipboard object. The
// objects that paste themselves record here which new object replaced the
// clipboard object of an id, so that later steps of the same paste (spanner
// ends, links between pasted objects) find the new one.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <iterator>

namespace qv {

class CMeasure;
class CScoreObject;
class CStaff;

class CPasteAssociationsMap {
public:
    // Records the new object for the old id, replacing an earlier entry.
    void Associate(DWORD nOldId, CScoreObject* pNew) { m_objects[nOldId] = pNew; }
    // The new object of the old id (only an exact key counts), or null.
    CScoreObject* Find(DWORD nOldId) const
    {
        const auto found = m_objects.find(nOldId);
        return found == m_objects.end() ? nullptr : found->second;
    }
    void Remove(DWORD nOldId) { m_objects.erase(nOldId); }
    // Records that the clipboard measure's content from X offset on went
    // into the target measure (a measure may go to two targets).
    void AssociateMeasure(DWORD nSourceId, int nOffsetX, CMeasure* pTarget)
    {
        m_measures[nSourceId].emplace(nOffsetX, pTarget);
    }
    // The target of the clipboard measure whose recorded offset is the
    // greatest not above x; null when there is none.
    CMeasure* FindMeasure(DWORD nSourceId, int x) const
    {
        const auto found = m_measures.find(nSourceId);
        if (found == m_measures.end())
            return nullptr;
        auto target = found->second.upper_bound(x);
        return target == found->second.begin() ? nullptr : std::prev(target)->second;
    }

    // Forgets every association (each paste starts afresh).
    void Clear()
    {
        m_objects.clear();
        m_staves.clear();
        m_measures.clear();
    }

    // The target staff of a clipboard staff, recorded by its first measure's paste.
    void AssociateStaff(DWORD nSourceId, CStaff* pTarget) { m_staves.emplace(nSourceId, pTarget); }
    CStaff* FindStaff(DWORD nSourceId) const
    {
        const auto found = m_staves.find(nSourceId);
        return found == m_staves.end() ? nullptr : found->second;
    }

private:
    std::map<DWORD, CScoreObject*> m_objects;
    std::map<DWORD, CStaff*> m_staves;
    std::map<DWORD, std::multimap<int, CMeasure*>> m_measures;
};

} // namespace qv
