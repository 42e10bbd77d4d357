// The font families the program offers in its font lists.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

// Empties the list, then fills it with the font families of the Latin
// writing system, sorted by byte value (upper case before lower case); empty
// without a GUI application.
void GetFontFamilies(std::vector<CString>& families);

} // namespace qv
