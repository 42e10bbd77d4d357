// CScoreObject: the base of every object of a score (the score itself,
// parts, staves, systems, measures and every notation object). Each carries
// its four-character tag and its 32-bit id, the selection and mark flags the
// editing code works with, and the rows of stored ids through which it finds
// its related objects after a load.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreSyncObject.h"
#include "Score/SmallIntVector.h"

#include <atomic>
#include <initializer_list>
#include <map>
#include <span>
#include <unordered_map>
#include <utility>
#include <string>
#include <vector>

namespace qv {

class CDurationChunk;
class CMeasureChunk;
class CRozReader;
class CTransaction;
class CScoreObject;

// The next id of a document's object-id counter. The recognition workers'
// page builders draw from one document's counter at the same time, so the
// increment is one atomic step: two of them never get the same id.
inline DWORD TakeNextObjectId(DWORD* pCounter)
{
    return std::atomic_ref<DWORD>(*pCounter).fetch_add(1) + 1;
}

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
    // The same with the objects' ids given in list order (a load knows them
    // from the records: reading each object again costs a cache miss).
    void Build(const CScoreObjectList& objects, const std::vector<DWORD>& ids);
    // The object of the id, or null. Inline: linking a load looks up every
    // stored id of every object.
    CScoreObject* Find(DWORD nId) const { return nId < m_dense.size() ? m_dense[nId] : FindSparse(nId); }
    // The object of the id; throws std::out_of_range for an unknown id.
    CScoreObject* at(DWORD nId) const;

private:
    CScoreObject* FindSparse(DWORD nId) const;

    std::vector<CScoreObject*> m_dense;
    std::unordered_map<DWORD, CScoreObject*> m_sparse;
};
class CLinkIdRows;

// One row of an object's stored ids, as a view into the object's rows: it
// stays valid while the rows object lives, but pointers taken from it do
// not survive a change of any row's length.
class CLinkIdRow {
public:
    CLinkIdRow(CLinkIdRows* pRows, size_t nRow)
        : m_pRows(pRows)
        , m_nRow(nRow)
    {
    }
    size_t size() const;
    bool empty() const { return size() == 0; }
    int* begin() const;
    int* end() const { return begin() + size(); }
    int& operator[](size_t nIndex) const { return begin()[nIndex]; }
    operator std::span<const int>() const { return {begin(), size()}; }
    // Changing the length moves the rows after this one.
    void resize(size_t nCount, int nValue = 0) const;
    void assign(size_t nCount, int nValue) const;
    void push_back(int nId) const;
    const CLinkIdRow& operator=(std::initializer_list<int> ids) const;

private:
    CLinkIdRows* m_pRows;
    size_t m_nRow;
};

// Rows of stored ids of related objects, all in one block: a load makes
// hundreds of thousands of objects, most with a few rows of one or two ids,
// and a vector for each row cost an allocation each. The block starts with
// where each row begins (the first entry is thus the header's own length,
// the row count plus one) and then holds the rows one after another. It is
// held inside the object up to the length most objects need (a note's
// stem and four spanner cells, an event's measure and five voice cells
// behind a header of four), on the heap beyond.
class CLinkIdRows {
public:
    CLinkIdRows() = default;
    CLinkIdRows(std::initializer_list<std::initializer_list<int>> rows);

    size_t size() const { return m_cells.empty() ? 0 : size_t(m_cells[0]) - 1; }
    bool empty() const { return size() == 0; }
    void clear() { m_cells.clear(); }
    // Sets the row count; new rows are empty, rows beyond it are dropped.
    void resize(size_t nRows);
    // Gives rows that do not exist yet these lengths, every cell 0, in one
    // step: a load lays out the rows of every object it reads, and doing it
    // a row at a time cost more than reading the ids into them.
    void LayOut(std::initializer_list<size_t> lengths);
    CLinkIdRow operator[](size_t nRow) { return {this, nRow}; }
    std::span<const int> operator[](size_t nRow) const
    {
        return {m_cells.data() + m_cells[nRow], RowSize(nRow)};
    }

private:
    friend class CLinkIdRow;
    size_t RowSize(size_t nRow) const { return size_t(m_cells[nRow + 1] - m_cells[nRow]); }
    int* RowBegin(size_t nRow) { return m_cells.data() + m_cells[nRow]; }
    // Makes the row nCount long, new cells set to nValue.
    void ResizeRow(size_t nRow, size_t nCount, int nValue);

    SmallIntVector<10> m_cells;
};

// Inline: every caller names its lengths, which the compiler then folds.
inline void CLinkIdRows::LayOut(std::initializer_list<size_t> lengths)
{
    size_t begin = lengths.size() + 1;
    size_t total = begin;
    for (const size_t length : lengths)
        total += length;
    m_cells.assign(total, 0);
    int* pHeader = m_cells.data();
    for (const size_t length : lengths) {
        *pHeader++ = int(begin);
        begin += length;
    }
    *pHeader = int(begin);
}

inline size_t CLinkIdRow::size() const
{
    return m_pRows->RowSize(m_nRow);
}

inline int* CLinkIdRow::begin() const
{
    return m_pRows->RowBegin(m_nRow);
}

// Where each id of a row is first named, for a container whose link places
// an object in the slot of the first naming of its id (a staff's measures,
// a part's systems): searching the row for every object made linking a
// staff of many measures quadratic. Built from the row on first use.
class CLinkSlotIndex {
public:
    // The first place of the id in the row, or -1.
    int FirstSlot(std::span<const int> row, DWORD nId);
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
    // Whoever gives objects new ids once they may be listed by id somewhere
    // (a load's or a paste's renumbering) calls IdsRenumbered after: lists by
    // id made before are built anew on their next search.
    void SetId(DWORD nId) { m_nId = nId; }
    static void IdsRenumbered() { s_nIdEpoch.fetch_add(1, std::memory_order_relaxed); }
    static unsigned GetIdEpoch() { return s_nIdEpoch.load(std::memory_order_relaxed); }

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

    // The object as a chunk of a measure or as a voice of an event, else
    // null: what a dynamic_cast gives, without its search of the class tree,
    // for the passes of a load that ask it of every object.
    virtual CMeasureChunk* AsMeasureChunk();
    const CMeasureChunk* AsMeasureChunk() const { return const_cast<CScoreObject*>(this)->AsMeasureChunk(); }
    virtual CDurationChunk* AsDurationChunk();
    const CDurationChunk* AsDurationChunk() const { return const_cast<CScoreObject*>(this)->AsDurationChunk(); }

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

private:
    static inline std::atomic<unsigned> s_nIdEpoch{0};

protected:
    DWORD m_nTag;
    DWORD m_nId;
    BYTE m_bPendingSelected = 0;
    BYTE m_bMarked = 0;
    BYTE m_bSelected = 0;
    CLinkIdRows m_linkIds;
};

} // namespace qv
