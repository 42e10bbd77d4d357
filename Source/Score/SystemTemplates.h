// System templates: the kinds of new score (solo part, piano, duet, organ,
// drums, custom...) with their template file, systems per page, measures per
// system and one row per staff. They come from the text resource
// ":/SysTempl.dat"; the new-score dialog owns a table of them.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <array>

namespace qv {

inline constexpr int SYSTEM_TEMPLATE_MAX = 20;
inline constexpr int SYSTEM_TEMPLATE_STAFF_MAX = 32;
// Templates with more staves are read but not kept: the next one takes their place.
inline constexpr int SYSTEM_TEMPLATE_KEPT_STAFF_MAX = 3;
// The kept index of the custom system type, built from values instead of a file.
inline constexpr int SYSTEM_TEMPLATE_CUSTOM = 10;
// The paper setting whose values are the A4 columns; every other setting takes Letter.
inline constexpr int PAPER_SETTING_A4 = 1;

struct SystemTemplateStaff {
    int lineSpacingLetter = 0;
    int lineSpacingA4 = 0;
    int instrumentTemplate = 0; // index into the score's instrument templates
    int staffDistanceLetter = 0; // below the staff; the last staff's is the distance to the next system
    int staffDistanceA4 = 0;
    int groupFlags = 0;   // 16-bit staff group flags
    int clefCode = 1;     // handed on with the staff description
    int keySignature = 0; // handed on with the staff description
};

struct SystemTemplate {
    CString name; // "IDR_ST_SYSTEM_PIANO"
    CString file; // in ":/templates/"; "custom" for the custom type
    int systemsPerPageLetter = 0;
    int systemsPerPageA4 = 0;
    int staffCount = 0;
    int measuresPerSystem = 0;
    bool tablature = false;
    bool percussion = false;
    std::array<SystemTemplateStaff, SYSTEM_TEMPLATE_STAFF_MAX> staves;
};

struct SystemTemplateTable {
    std::array<SystemTemplate, SYSTEM_TEMPLATE_MAX> templates;
    int count = 0;
};

// Empty records, count 0, then the templates of ":/SysTempl.dat".
void LoadSystemTemplates(SystemTemplateTable* pTable);
// Reads the file's templates into the table. A count of 20 or more reads
// 20; templates with more than three staves are read but not kept. A
// template that claims more than 32 staves, or a file that ends early or
// holds no number where one belongs, stops the reading: the templates
// completed before stay. The generator of the score templates keeps every
// template (a larger nKeptStaffMax).
void ParseSystemTemplates(SystemTemplateTable* pTable, const CString& strPath,
                          int nKeptStaffMax = SYSTEM_TEMPLATE_KEPT_STAFF_MAX);
// Index of the first kept template of that name, else -1.
int FindSystemTemplate(const SystemTemplateTable& table, const CString& strName);
// Releases the texts of the records.
void DestroySystemTemplates(SystemTemplateTable* pTable);

} // namespace qv
