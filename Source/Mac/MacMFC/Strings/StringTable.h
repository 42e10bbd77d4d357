// The string table: numbered English source texts built into the program and
// translated through Qt's translation system when they are looked up.
#pragma once

#include <cstdint>

namespace qv {

class CString;

// Numeric id of a text of the string table.
using StringId = std::uint32_t;

// The table lookup behind CString::LoadString: the text of the id, translated
// under the context "QObject" unless the entry is marked untranslated; an empty
// string when the table has no entry for the id.
CString TranslateStringId(StringId nID);

// CString::LoadString as a value: the text of the id, empty when there is none.
CString LoadStringText(StringId nID);

} // namespace qv
