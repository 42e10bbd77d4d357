// The addresses of the online help's pages and of the updates page, on the
// maker's English or German web site as the interface language says; empty
// for any other language, which opens nothing.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

// The two web sites the pages live on.
inline constexpr char kHelpSiteEnglish[] = "https://www.cadorix.example";
inline constexpr char kHelpSiteGerman[] = "https://www.cadorix.example.de";

CString GetHelpHomeUrl();
CString GetHelpSearchUrl();
CString GetHelpIndexUrl();
CString GetHelpContentsUrl();
CString GetHelpShortcutsUrl();
CString GetUpdatesUrl();

} // namespace qv
