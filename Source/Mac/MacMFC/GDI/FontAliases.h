// The font faces the program names ("Geneva", "Times New Roman", "Arial") are
// not installed on Linux; a fontconfig file embedded in the program maps them
// to free fonts with the same metrics or look.
#pragma once

namespace qv {

// Adds the embedded aliases to the current fontconfig configuration. Call once
// at start-up, before the first font is created: Qt keeps what it resolved a
// face to. Later calls do nothing. FALSE, with a warning in the log, when
// fontconfig is not in the process or the file is refused.
bool InstallFontAliases();

} // namespace qv
