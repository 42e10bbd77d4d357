// The staff setup of a new score: systems per page, measures per system and
// one row per staff (line spacing, instrument template, distance, group
// flags, clef code and key signature), filled from a system template for the
// chosen paper size. The new-score dialog shows and edits it; the new-score
// code builds the staves of a custom score from it.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace qv {

class CRozReader;
struct SystemTemplateTable;

inline constexpr int STAFF_SETUP_ROWS = 100;

struct StaffSetupRow {
    BYTE lineSpacing = 100;
    BYTE instrumentTemplate = 0;
    WORD staffDistance = 200;
    WORD groupFlags = 0;
    int clefCode = 1;     // handed on to the new staff unchanged
    int keySignature = 0; // handed on to the new staff unchanged
};

struct StaffSetup {
    WORD systemsPerPage = 0;
    WORD staffCount = 0;
    WORD measuresPerSystem = 0;
    std::array<StaffSetupRow, STAFF_SETUP_ROWS> rows;
};

// Staff count 1, measures per system 3; the other fields keep their values.
void InitStaffSetup(StaffSetup* pSetup);
// Fills the setup from the template at the index with the values of the
// paper setting (1 = A4, anything else Letter): the template's staves, then
// default rows. Returns 1; an index outside the table leaves the setup as it was.
int FillStaffSetupFromTemplate(StaffSetup* pSetup, const SystemTemplateTable& table, int nTemplate, int nPaper);

// An entry of the spacing table of old score files: three u16 fields, of
// which a file stores the first two.
struct OldSpacingEntry {
    WORD first = 0;
    WORD second = 0; // the old loader's staff distance
    WORD third = 0;
};

struct OldSpacingTable {
    static constexpr int kCapacity = 17;
    WORD count = 0;
    std::array<OldSpacingEntry, kCapacity> entries;
};

// Reads a u16 count and that many pairs of u16 values. Pairs beyond the
// table's capacity are read past; the count keeps the stored number.
void ReadOldSpacingTable(OldSpacingTable* pTable, CRozReader* pReader);

} // namespace qv
