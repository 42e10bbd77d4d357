/*
 * Turns a system template into the staff setup of a new score, and reads the spacing table of old
 * score files. The setup can start from the small defaults and is then overwritten by a template
 * for the chosen paper; the table reader works on its own.
 */
#include "Score/StaffSetup.h"

#include "Score/RozStream.h"
#include "Score/SystemTemplates.h"

#include <algorithm>

namespace qv {

void InitStaffSetup(StaffSetup* pSetup)
{
    pSetup->staffCount = 1;
    pSetup->measuresPerSystem = 3;
}

int FillStaffSetupFromTemplate(StaffSetup* pSetup, const SystemTemplateTable& table, int nTemplate, int nPaper)
{
    if (nTemplate < 0 || nTemplate >= SYSTEM_TEMPLATE_MAX)
        return 1;
    const SystemTemplate& source = table.templates[size_t(nTemplate)];
    const bool a4 = nPaper == PAPER_SETTING_A4;
    pSetup->systemsPerPage = WORD(a4 ? source.systemsPerPageA4 : source.systemsPerPageLetter);
    pSetup->staffCount = WORD(source.staffCount);
    pSetup->measuresPerSystem = WORD(source.measuresPerSystem);
    // A negative staff count gives no rows, and a count above either array's size stops at the
    // smaller size, so neither index runs past its end.
    const int rows = std::clamp(source.staffCount, 0, std::min(STAFF_SETUP_ROWS, SYSTEM_TEMPLATE_STAFF_MAX));
    for (int i = 0; i < rows; ++i) {
        const SystemTemplateStaff& staff = source.staves[size_t(i)];
        StaffSetupRow& row = pSetup->rows[size_t(i)];
        row.lineSpacing = BYTE(a4 ? staff.lineSpacingA4 : staff.lineSpacingLetter);
        row.instrumentTemplate = BYTE(staff.instrumentTemplate);
        row.staffDistance = WORD(a4 ? staff.staffDistanceA4 : staff.staffDistanceLetter);
        row.groupFlags = WORD(staff.groupFlags);
        row.clefCode = staff.clefCode;
        row.keySignature = staff.keySignature;
    }
    // Clears what an earlier, larger template left: going from four staves to two resets rows 2
    // and 3.
    for (int i = rows; i < STAFF_SETUP_ROWS; ++i)
        pSetup->rows[size_t(i)] = StaffSetupRow();
    return 1;
}

void ReadOldSpacingTable(OldSpacingTable* pTable, CRozReader* pReader)
{
    pReader->ReadRaw(&pTable->count, 2);
    for (int i = 0; i < int(pTable->count) && pReader->InRecord(); ++i) {
        OldSpacingEntry scratch;
        // Entries from index 17 on land in scratch, which moves the reader along without writing
        // past the array.
        OldSpacingEntry& entry = i < OldSpacingTable::kCapacity ? pTable->entries[size_t(i)] : scratch;
        pReader->ReadRaw(&entry.first, 2);
        pReader->ReadRaw(&entry.second, 2);
    }
}

} // namespace qv
