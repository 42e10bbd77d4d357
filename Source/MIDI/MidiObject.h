// The bases every object of the MIDI model shares: its object id and
// selection flags (CMidiObject), the time range of the last range selection
// of a container (CMidiRangeSelectionObject), and the list node of systems
// and measures (ILinkedItem). The pairing with score objects is the sync
// link of the score library.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreSyncObject.h"

#include <vector>

namespace qv {

// A node of one of the model's doubly linked lists (systems, measures).
class ILinkedItem {
public:
    virtual ~ILinkedItem() = default;
};

class CMidiObject : public CMidiSyncObject {
public:
    explicit CMidiObject(int nId = -1) : m_nId(nId) {}

    int GetId() const { return m_nId; }
    void SetId(int nId) { m_nId = nId; }

    virtual bool IsMarked() const { return m_bMarked != 0; }
    virtual void SetMarked() { m_bMarked = 1; }
    virtual void ClearMarked() { m_bMarked = 0; }
    virtual bool IsPendingSelected() const { return m_bPendingSelected != 0; }
    virtual void SetPendingSelected() { m_bPendingSelected = 1; }
    virtual void ClearPendingSelected() { m_bPendingSelected = 0; }
    virtual bool IsSelected() const { return m_bSelected != 0; }
    virtual void SetSelected(bool bSelected) { m_bSelected = bSelected ? 1 : 0; }
    // The pending state becomes the selected state, which is answered.
    virtual bool CommitSelection();

    // Makes the score object this object's partner on both sides. Former
    // partners of either object are released on both sides, so that no
    // link is left naming an object that no longer names it back.
    void LinkScoreObject(CScoreSyncObject* pScore);

private:
    int m_nId;
    BYTE m_bMarked = 0;
    BYTE m_bPendingSelected = 0;
    BYTE m_bSelected = 0;
};

// A container of the model (the root, a part, a track, a measure): its
// selection operations reach everything it holds.
class CMidiRangeSelectionObject : public CMidiObject {
public:
    using CMidiObject::CMidiObject;

    virtual void MarkAll(bool bSelf);
    virtual void ClearMarkedAll(bool bSelf);
    // Pending-selects what lies in the range (times relative to the
    // container's own origin, -1 open) and whose voice bit is in the mask.
    virtual void SetPendingSelectedInRange(int nFrom, int nTo, DWORD dwVoiceMask) = 0;
    virtual void SetPendingSelectedAll(bool bSelf);
    virtual void ClearPendingSelectedAll(bool bSelf);
    virtual void SetSelectedAll(bool bValue, bool bSelf);
    virtual void CommitSelectionAll(bool bSelf);

    int GetRangeFrom() const { return m_nRangeFrom; }
    int GetRangeTo() const { return m_nRangeTo; }

protected:
    // The objects directly held, in order: parts, tracks, measures or events.
    virtual void GetSelectionChildren(std::vector<CMidiObject*>* pChildren) const = 0;
    // Stores the range, opened (-1, -1) when it starts at or after the end.
    void StoreRange(int nFrom, int nTo, int nEnd);

    int m_nRangeFrom = -1;
    int m_nRangeTo = -1;
};

} // namespace qv
