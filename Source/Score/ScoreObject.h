// CScoreObject: the base of every object of a score (the score itself,
// parts, staves, systems, measures and every notation object). Each carries
// its four-character tag and its 32-bit id, the selection and mark flags the
// editing code works with, and the rows of stored ids through which it finds
// its related objects after a load.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreSyncObject.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <string>
#include <vector>

namespace qv {

class CRozReader;
class CTransaction;
class CScoreObject;

// A four-character tag as stored: the first character in the most
// significant byte, so that 'note' reads 6E 6F 74 65 in a file.
constexpr DWORD MakeTag(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) << 24 | DWORD(BYTE(text[1])) << 16 | DWORD(BYTE(text[2])) << 8 | DWORD(BYTE(text[3]));
}
// The tag's four characters, with unprintable bytes shown as \xNN.
std::string TagToString(DWORD nTag);

// The objects of one load in the order of their records; it owns nothing.
using CScoreObjectList = std::vector<CScoreObject*>;
// Stored id to object; an id two objects share names the later one.
// Files number their records densely from 1, so such ids are looked up by
// index; ids spread wider (a damaged or hand-made file) are hashed.
class CScoreObjectIdMap {
public:
    void Clear();
    // Enters every object under its current id, in list order.
    void Build(const CScoreObjectList& objects);
    // The object of the id, or null.
    CScoreObject* Find(DWORD nId) const;
    // The object of the id; throws std::out_of_range for an unknown id.
    CScoreObject* at(DWORD nId) const;

private:
    std::vector<CScoreObject*> m_dense;
    std::unordered_map<DWORD, CScoreObject*> m_sparse;
};
// Rows of stored ids of related objects.
using CLinkIdRows = std::vector<std::vector<int>>;

// Where each id of a row is first named, for a container whose link places
// an object in the slot of the first naming of its id (a staff's measures,
// a part's systems): searching the row for every object made linking a
// staff of many measures quadratic. Built from the row on first use.
class CLinkSlotIndex {
public:
    // The first place of the id in the row, or -1.
    int FirstSlot(const std::vector<int>& row, DWORD nId);
    // Frees the index once linking is over.
    void Clear();

private:
    std::vector<std::pair<int, int>> m_slots; // (id, place), sorted
};

class CScoreObject : public CScoreSyncObject {
public:
    CScoreObject(DWORD nTag, DWORD nId);
    ~CScoreObject() override;

    DWORD GetTag() const { return m_nTag; }
    DWORD GetId() const { return m_nId; }
    void SetId(DWORD nId) { m_nId = nId; }

    // The kind of MIDI event a MIDI event chunk stands for; 0 for all others.
    virtual int GetMidiEventKind() const;

    // Selection in progress, marks and the committed selection.
    virtual bool IsPendingSelected() const;
    virtual void SetPendingSelected();
    virtual void ClearPendingSelected();
    virtual bool IsMarked() const;
    virtual void SetMarked();
    virtual void ClearMarked();
    virtual bool IsSelected() const;
    // Containers pass the value on to what they own.
    virtual void SetSelected(bool bSelected);
    // Makes the pending state the selected state and answers it; containers
    // derive theirs from what they own.
    virtual bool CommitSelection();

    // Reads the record body (the reader stands on its first byte) and fills
    // the link-id rows. It need not consume the body exactly: the record
    // loop moves on by the record's length.
    virtual void Read(CRozReader* pReader);
    // Called once for every stored link id that names an existing object.
    // The role is told by the object's tag and by IsLinkId.
    virtual void Link(CScoreObject* pObject);
    // After AfterLoad: an object that cannot exist as loaded removes itself
    // from the tree, destroys itself (recording that in the transaction when
    // one is given) and answers true.
    virtual bool DropIfIncomplete(CTransaction* pTransaction);
    // False when DropIfIncomplete would keep the object as it stands (a
    // container that never drops, a chord's event that holds its voices).
    // The load collects what an object owns before asking it to drop, which
    // this spares; a kind that overrides DropIfIncomplete keeps the two in
    // step.
    virtual bool MayDropIfIncomplete() const;
    // Rebuilds derived state once every link is in place.
    virtual void AfterLoad();
    // Appends what the object owns, then the object itself.
    virtual void CollectObjects(CScoreObjectList* pList);

    // Whether the given row of the link-id rows holds the id.
    bool IsLinkId(int nRow, DWORD nId) const;
    // Calls Link for every id of every row that the map resolves, row by
    // row and in the order of the ids.
    void ResolveLinks(const CScoreObjectIdMap& idMap);
    // Makes the MIDI object this object's partner on both sides, releasing
    // this object's former partner and the MIDI object's former partner on
    // both sides (null unpairs).
    void LinkMidiGroup(CMidiSyncObject* pPartner);

    CLinkIdRows& GetLinkIds() { return m_linkIds; }
    const CLinkIdRows& GetLinkIds() const { return m_linkIds; }

protected:
    DWORD m_nTag;
    DWORD m_nId;
    BYTE m_bPendingSelected = 0;
    BYTE m_bMarked = 0;
    BYTE m_bSelected = 0;
    CLinkIdRows m_linkIds;
};

} // namespace qv
