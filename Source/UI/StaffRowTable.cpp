/*
 * Builds and edits rows that copy the texts, template and programs of a part's main staves. A
 * table is filled from the part, from a printed system, or from both, with the main staff index
 * joining the two. The builders set the rows and the part together, and a null source leaves the
 * table empty with no part. The edits change the copies only, while the questions about layout and
 * staff count go to the live score.
 */
#include "UI/StaffRowTable.h"

#include "MIDI/MidiInstrument.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Measure.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace qv {

int CStaffRowTable::MainStaffIndex(const CStaff* pStaff)
{
    return pStaff != nullptr ? pStaff->GetNormalIndex() : -1;
}

// Needs a staff. The line and the present mark keep their defaults, for the builder to fill in.
CStaffRow CStaffRowTable::RowOfStaff(CStaff* pStaff)
{
    CStaffRow row;
    row.pStaff = pStaff;
    row.strName = pStaff->GetName();
    row.strAbbreviation = pStaff->GetAbbreviation();
    row.nTemplate = pStaff->GetTemplate();
    // A voice that follows the staff's template plays the template's program:
    // its stored byte (255) names no instrument, and an imported staff's
    // voices showed no instrument at all.
    for (int j = 0; j < 4; ++j) {
        const CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(j);
        // A voice without an instrument gets program 0.
        row.programs[j] = pInstrument != nullptr ? pInstrument->GetProgram() : 0;
    }
    return row;
}

void CStaffRowTable::BuildFromPart(CPart* pPart)
{
    m_rows.clear();
    m_pPart = pPart;
    if (pPart == nullptr)
        return;
    const CSystemManager* pManager = pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        CStaff* pStaff = pManager->GetStaff(i);
        if (pStaff != nullptr && !pStaff->IsOssiaStaff())
            m_rows.push_back(RowOfStaff(pStaff));
    }
}

void CStaffRowTable::BuildFromSystem(const CSystemLayout* pLayout)
{
    m_rows.clear();
    m_pPart = nullptr;
    if (pLayout == nullptr)
        return;
    for (int i = 0; i < pLayout->GetLineCount(); ++i) {
        CStaffLine* pLine = pLayout->GetLine(i);
        CStaff* pStaff = pLine != nullptr ? pLine->m_pStaff : nullptr;
        if (pStaff == nullptr || pStaff->IsOssiaStaff())
            continue;
        CStaffRow row = RowOfStaff(pStaff);
        row.pLine = pLine;
        row.bPresent = true;
        m_rows.push_back(row);
    }
    // The part comes from the first row. A system without main staves leaves it null, and
    // inserting or removing staves is then refused.
    if (!m_rows.empty())
        m_pPart = m_rows.front().pStaff->GetPart();
}

// Takes only the line and the present mark from the other table; texts, template and programs are
// read afresh from the staves. lines must be a different table, because BuildFromPart clears this
// one's rows first.
void CStaffRowTable::BuildMerged(const CStaffRowTable& lines)
{
    BuildFromPart(lines.GetPart());
    for (const CStaffRow& line : lines.m_rows) {
        const int nRow = FindRowOfStaff(MainStaffIndex(line.pStaff));
        if (nRow >= 0) {
            m_rows[size_t(nRow)].pLine = line.pLine;
            m_rows[size_t(nRow)].bPresent = true;
        }
    }
}

int CStaffRowTable::FindRowOfStaff(int nStaffIndex) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (MainStaffIndex(m_rows[i].pStaff) == nStaffIndex)
            return int(i);
    }
    return -1;
}

// Returns -1 when the table has no part or the part has no such staff. An insertion can move the
// whole row array, so references from GetRow must not be kept across this call.
int CStaffRowTable::FindOrInsert(int nStaffIndex)
{
    const int nFound = FindRowOfStaff(nStaffIndex);
    if (nFound >= 0 || m_pPart == nullptr)
        return nFound;
    const CSystemManager* pManager = m_pPart->GetSystemManager();
    CStaff* pStaff = nullptr;
    for (int i = 0; i < pManager->GetStaffCount() && pStaff == nullptr; ++i) {
        if (MainStaffIndex(pManager->GetStaff(i)) == nStaffIndex)
            pStaff = pManager->GetStaff(i);
    }
    if (pStaff == nullptr)
        return -1;
    // Relies on rows in ascending index order. With rows for staves 0 and 2, index 1 stops at the
    // second row and is inserted at position 1; if no row has a larger index, the new one goes
    // last.
    const auto at = std::find_if(m_rows.begin(), m_rows.end(), [nStaffIndex](const CStaffRow& row) {
        return MainStaffIndex(row.pStaff) > nStaffIndex;
    });
    return int(m_rows.insert(at, RowOfStaff(pStaff)) - m_rows.begin());
}

// Row a keeps its own staff, line and present mark. Both positions must exist, as the access is
// unchecked.
void CStaffRowTable::CopyRow(int a, int b)
{
    CStaffRow& target = m_rows[size_t(a)];
    const CStaffRow& source = m_rows[size_t(b)];
    target.strName = source.strName;
    target.strAbbreviation = source.strAbbreviation;
    target.nTemplate = source.nTemplate;
    std::copy(std::begin(source.programs), std::end(source.programs), std::begin(target.programs));
}

void CStaffRowTable::SetFromTemplate(int nRow, int nTemplate, const CInstrumentTemplateSet& templates)
{
    CStaffRow& row = m_rows[size_t(nRow)];
    const InstrumentTemplate& entry = templates.GetTemplate(nTemplate);
    row.strName = entry.name;
    row.strAbbreviation = entry.abbreviation;
    row.nTemplate = nTemplate;
    // A template has one program, which all four voices take.
    std::fill(std::begin(row.programs), std::end(row.programs), int(entry.program));
}

// One visible measure is enough; a row without a staff or part counts as not laid out.
bool CStaffRowTable::IsLaidOut(int nRow) const
{
    const CStaff* pStaff = m_rows[size_t(nRow)].pStaff;
    const CPart* pPart = pStaff != nullptr ? pStaff->GetPart() : nullptr;
    if (pPart == nullptr)
        return false;
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure != nullptr && pMeasure->IsVisible())
            return true;
    }
    return false;
}

// A part with one main staff and two ossia staves already has three, so it takes no more although
// the table shows one row.
bool CStaffRowTable::CanInsertStaff() const
{
    return m_pPart != nullptr && m_pPart->GetSystemManager()->GetStaffCount() < 3;
}

bool CStaffRowTable::CanRemoveStaff() const
{
    return m_pPart != nullptr && m_pPart->GetSystemManager()->GetStaffCount() > 1;
}

} // namespace qv
