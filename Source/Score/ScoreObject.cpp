/*
 * Holds the state that every score object shares and turns the ids stored in a file into pointers
 * between objects. Reading a record fills the rows of link ids, which sit behind a header of
 * offsets in one block of ints, so a change of a row's length has to move the later offsets too.
 * An id map is then built over the whole load, and ResolveLinks hands what it finds to the virtual
 * Link. The map must be complete before the first ResolveLinks, since an id may name a later
 * record.
 */
#include "Score/ScoreObject.h"

#include <algorithm>
#include <stdexcept>
#include <cstdio>

namespace qv {

// The backslash is escaped like the unprintable bytes, so a \x in the result can only come from an
// escape: 0x6E6F740A gives not\x0A.
std::string TagToString(DWORD nTag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>(nTag >> shift);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

CScoreObject::CScoreObject(DWORD nTag, DWORD nId)
    : m_nTag(nTag)
    , m_nId(nId)
{
}

CScoreObject::~CScoreObject() = default;

int CScoreObject::GetMidiEventKind() const
{
    return 0;
}

bool CScoreObject::IsPendingSelected() const
{
    return m_bPendingSelected != 0;
}

void CScoreObject::SetPendingSelected()
{
    m_bPendingSelected = 1;
}

void CScoreObject::ClearPendingSelected()
{
    m_bPendingSelected = 0;
}

bool CScoreObject::IsMarked() const
{
    return m_bMarked != 0;
}

void CScoreObject::SetMarked()
{
    m_bMarked = 1;
}

void CScoreObject::ClearMarked()
{
    m_bMarked = 0;
}

bool CScoreObject::IsSelected() const
{
    return m_bSelected != 0;
}

void CScoreObject::SetSelected(bool bSelected)
{
    m_bSelected = bSelected ? 1 : 0;
}

bool CScoreObject::CommitSelection()
{
    m_bSelected = m_bPendingSelected;
    return m_bSelected != 0;
}

void CScoreObject::Read(CRozReader*)
{
}

void CScoreObject::Link(CScoreObject*)
{
}

bool CScoreObject::DropIfIncomplete(CTransaction*)
{
    return false;
}

// True is the cautious default: a class that overrides DropIfIncomplete alone is still asked to
// drop.
bool CScoreObject::MayDropIfIncomplete() const
{
    return true;
}

void CScoreObject::AfterLoad()
{
}

void CScoreObject::CollectObjects(CScoreObjectList* pList)
{
    pList->push_back(this);
}

CMeasureChunk* CScoreObject::AsMeasureChunk()
{
    return nullptr;
}

CDurationChunk* CScoreObject::AsDurationChunk()
{
    return nullptr;
}

bool CScoreObject::IsLinkId(int nRow, DWORD nId) const
{
    if (nRow < 0 || nRow >= int(m_linkIds.size()))
        return false;
    const std::span<const int> row = m_linkIds[size_t(nRow)];
    return std::find(row.begin(), row.end(), int(nId)) != row.end();
}

void CScoreObject::ResolveLinks(const CScoreObjectIdMap& idMap)
{
    // Link may not change the rows, but it is the subclass's code: walk by
    // index, and take the row again after each call.
    const CLinkIdRows& rows = m_linkIds;
    for (size_t row = 0; row < rows.size(); ++row) {
        std::span<const int> ids = rows[row];
        for (size_t i = 0; i < ids.size(); ++i) {
            // An id the map does not know is passed over, and an id that stands twice in a row is
            // linked twice.
            if (CScoreObject* pFound = idMap.Find(DWORD(ids[i]))) {
                Link(pFound);
                ids = rows[row];
            }
        }
    }
}

// ------------------------------------------------------------------ link ids

CLinkIdRows::CLinkIdRows(std::initializer_list<std::initializer_list<int>> rows)
{
    resize(rows.size());
    size_t row = 0;
    // For {{5}, {7, 8}} the block goes from 3,3,3 to 3,4,4,5 and ends as 3,4,6,5,7,8.
    for (const auto& ids : rows)
        (*this)[row++] = ids;
}

void CLinkIdRows::resize(size_t nRows)
{
    const size_t oldRows = size();
    if (nRows == oldRows)
        return;
    if (nRows == 0) {
        m_cells.clear();
        return;
    }
    if (oldRows == 0) {
        // Every offset points just past the header, so all rows are empty: three rows give
        // 4,4,4,4.
        m_cells.assign(nRows + 1, int(nRows + 1));
        return;
    }
    if (nRows < oldRows) {
        // The cells go first, while the header still tells where the dropped rows begin. Cutting
        // 3,4,6,5,7,8 to one row leaves 3,4,6,5, then 3,4,5, and the shift below makes it 2,3,5.
        m_cells.erase(size_t(m_cells[nRows]), m_cells.size());
        m_cells.erase(nRows + 1, oldRows + 1);
    } else {
        // The new offsets repeat the old end, which makes the added rows empty.
        m_cells.insert(oldRows + 1, nRows - oldRows, m_cells[oldRows]);
    }
    // The header changed length: every row moved by as much.
    const int moved = int(nRows) - int(oldRows);
    int* pCells = m_cells.data();
    for (size_t row = 0; row <= nRows; ++row)
        pCells[row] += moved;
}

void CLinkIdRows::ResizeRow(size_t nRow, size_t nCount, int nValue)
{
    const size_t oldCount = RowSize(nRow);
    if (nCount == oldCount)
        return;
    const size_t rowBegin = size_t(m_cells[nRow]);
    if (nCount > oldCount)
        m_cells.insert(rowBegin + oldCount, nCount - oldCount, nValue);
    else
        m_cells.erase(rowBegin + nCount, rowBegin + oldCount);
    const int moved = int(nCount) - int(oldCount);
    int* pCells = m_cells.data();
    // The header has one entry more than there are rows, the end of the last row, and that one has
    // to move as well.
    const size_t rows = size();
    for (size_t row = nRow + 1; row <= rows; ++row)
        pCells[row] += moved;
}

void CLinkIdRow::resize(size_t nCount, int nValue) const
{
    m_pRows->ResizeRow(m_nRow, nCount, nValue);
}

void CLinkIdRow::assign(size_t nCount, int nValue) const
{
    m_pRows->ResizeRow(m_nRow, nCount, nValue);
    // ResizeRow sets only the cells it adds, so the kept ones are overwritten here.
    std::fill(begin(), end(), nValue);
}

void CLinkIdRow::push_back(int nId) const
{
    m_pRows->ResizeRow(m_nRow, size() + 1, nId);
}

const CLinkIdRow& CLinkIdRow::operator=(std::initializer_list<int> ids) const
{
    m_pRows->ResizeRow(m_nRow, ids.size(), 0);
    std::copy(ids.begin(), ids.end(), begin());
    return *this;
}

// For the row 7,3,7 the sorted pairs are (3,1), (7,0), (7,2): searching for (7,0) finds place 0,
// the first naming. The index is rebuilt only when the length differs, so it must be cleared
// before it serves another row.
int CLinkSlotIndex::FirstSlot(std::span<const int> row, DWORD nId)
{
    // A row changes only when its record is read, before linking.
    if (m_slots.size() != row.size()) {
        m_slots.clear();
        m_slots.reserve(row.size());
        for (size_t i = 0; i < row.size(); ++i)
            m_slots.emplace_back(row[i], int(i));
        std::sort(m_slots.begin(), m_slots.end());
    }
    const auto found = std::lower_bound(m_slots.begin(), m_slots.end(), std::make_pair(int(nId), 0));
    return found != m_slots.end() && found->first == int(nId) ? found->second : -1;
}

void CLinkSlotIndex::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<std::pair<int, int>>().swap(m_slots);
}

// ------------------------------------------------------------------ id map

void CScoreObjectIdMap::Clear()
{
    m_dense.clear();
    m_sparse.clear();
}

void CScoreObjectIdMap::Build(const CScoreObjectList& objects)
{
    // Each object is read once: in a large load every read is a cache miss.
    std::vector<DWORD> ids(objects.size(), 0);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] != nullptr)
            ids[i] = objects[i]->GetId();
    }
    Build(objects, ids);
}

void CScoreObjectIdMap::Build(const CScoreObjectList& objects, const std::vector<DWORD>& ids)
{
    Clear();
    DWORD highest = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] != nullptr)
            highest = std::max(highest, ids[i]);
    }
    // A table a few times the object count costs less than hashing.
    const bool bDense = highest <= 4 * DWORD(objects.size()) + 1024;
    // With 1000 objects the table is used up to a highest id of 5024. One of the two containers
    // stays empty, and Find relies on that.
    if (bDense)
        m_dense.assign(size_t(highest) + 1, nullptr);
    else
        m_sparse.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] == nullptr)
            continue;
        if (bDense)
            m_dense[ids[i]] = objects[i];
        else
            m_sparse[ids[i]] = objects[i];
    }
}

CScoreObject* CScoreObjectIdMap::FindSparse(DWORD nId) const
{
    // Also reached for an id past the end of the dense table; the hash map is then empty and the
    // answer null.
    const auto found = m_sparse.find(nId);
    return found != m_sparse.end() ? found->second : nullptr;
}

CScoreObject* CScoreObjectIdMap::at(DWORD nId) const
{
    CScoreObject* pObject = Find(nId);
    if (pObject == nullptr)
        throw std::out_of_range("no object with this id");
    return pObject;
}

void CScoreObject::LinkMidiGroup(CMidiSyncObject* pPartner)
{
    if (m_pPartner == pPartner)
        return;
    // The former partner is released on both sides, and so is the new
    // partner's former score object: a one-sided link left behind would
    // point at an object that may be destroyed without clearing it.
    Unlink();
    if (pPartner == nullptr)
        return;
    if (pPartner->m_pPartner != nullptr)
        pPartner->Unlink();
    m_pPartner = pPartner;
    pPartner->m_pPartner = this;
}

} // namespace qv
