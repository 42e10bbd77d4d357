// CBracketTable: the grouping flags of a part's staves as a working table.
// Each staff carries three groups (barline, bracket, grand staff), each a
// member bit, a first-staff bit and a last-staff bit; a group is a run of
// member staves from a first to a last. Edits work on the table and commit
// the flags that changed as one undo step.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

class CPart;
class CStaff;
class CTransaction;

class CBracketTable {
public:
    struct Entry {
        CStaff* pStaff = nullptr;
        int nFlags = 0;
    };

    // One entry per staff of the part, in staff order, with its current flags.
    void Build(CPart* pPart);
    // Every member staff gets the first bit where the group starts (the staff
    // above is no member or ends its group) and the last bit where it ends;
    // bits are only added.
    void CompleteEnds();
    // A staff outside a group keeps no first or last bit of it.
    void DropStrayEnds();
    // Inserts the staff with its flags at the index; with a reference staff
    // the new entry joins the groups of its neighbour on the reference's side.
    void InsertStaff(int nIndex, CStaff* pStaff, CStaff* pReference);
    // One level "Change bracketing" that gives every staff whose flags
    // differ its table flags.
    void Commit(CTransaction* pTransaction);

    // The first entry where a bracket or grand-staff group is broken (a
    // member outside a group, a first inside one, a last outside one, a
    // non-member inside one), or where a grand staff is not split by a
    // bracket starting or ending inside it; -1 when every group is sound.
    // A group still open after the last entry is sound; barline groups are
    // not examined.
    int FindGroupError() const;
    CString GetStaffName(int nIndex) const;

    int GetCount() const { return int(m_entries.size()); }
    int GetFlags(int nIndex) const { return m_entries[size_t(nIndex)].nFlags; }
    void SetFlags(int nIndex, int nFlags) { m_entries[size_t(nIndex)].nFlags = nFlags; }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    std::vector<Entry>& GetEntries() { return m_entries; }

private:
    CPart* m_pPart = nullptr;
    std::vector<Entry> m_entries;
};

} // namespace qv
