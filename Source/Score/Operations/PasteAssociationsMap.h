// CPasteAssociationsMap: what a paste made of each clipboard object. The
// objects that paste themselves record here which new object replaced the
// clipboard object of an id, so that later steps of the same paste (spanner
// ends, links between pasted objects) find the new one.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>

namespace qv {

class CScoreObject;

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

private:
    std::map<DWORD, CScoreObject*> m_objects;
};

} // namespace qv
