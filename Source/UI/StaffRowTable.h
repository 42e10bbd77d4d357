// The rows the system manager edits: one row per main staff of a part (ossia
// staves get none) with the staff's name, abbreviation, instrument template
// and the programs of its four voices, and, for a row built from a printed
// system, the staff's line in it. The edits live here until the dialog
// applies them to the score.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

class CInstrumentTemplateSet;
class CPart;
class CStaff;
class CStaffLine;
class CSystemLayout;

struct CStaffRow {
    CStaff* pStaff = nullptr;
    CStaffLine* pLine = nullptr; // null when the row was built from the part
    CString strName;
    CString strAbbreviation;
    int nTemplate = 0;
    // The program each voice plays, 0..127 (the template's where the voice
    // follows it).
    int programs[4] = {};
    bool bPresent = false; // the staff has a line in the current printed system
};

class CStaffRowTable {
public:
    // The part's main staves in staff-list order.
    void BuildFromPart(CPart* pPart);
    // The staff lines of the printed system whose staves are main staves,
    // in line order, each present.
    void BuildFromSystem(const CSystemLayout* pLayout);
    // The part's rows (of the line table's part), each row that the line
    // table has getting its line and the present mark.
    void BuildMerged(const CStaffRowTable& lines);
    // The row of the main staff with that index, built from the part and
    // inserted in index order when missing; its position.
    int FindOrInsert(int nStaffIndex);
    // Row a takes row b's name, abbreviation, template and programs.
    void CopyRow(int a, int b);
    // The row takes the template's names, index and program (all voices).
    void SetFromTemplate(int nRow, int nTemplate, const CInstrumentTemplateSet& templates);

    int GetCount() const { return int(m_rows.size()); }
    CStaffRow& GetRow(int i) { return m_rows[size_t(i)]; }
    const CStaffRow& GetRow(int i) const { return m_rows[size_t(i)]; }
    CPart* GetPart() const { return m_pPart; }
    // The position of the row of the main staff with that index, or -1.
    int FindRowOfStaff(int nStaffIndex) const;
    // Some measure of the row's staff is placed on a printed system.
    bool IsLaidOut(int nRow) const;
    // Fewer than three staves, ossia staves counted; more than one staff.
    bool CanInsertStaff() const;
    bool CanRemoveStaff() const;

    // The position of a main staff among the part's main staves.
    static int MainStaffIndex(const CStaff* pStaff);

private:
    static CStaffRow RowOfStaff(CStaff* pStaff);

    CPart* m_pPart = nullptr;
    std::vector<CStaffRow> m_rows;
};

} // namespace qv
