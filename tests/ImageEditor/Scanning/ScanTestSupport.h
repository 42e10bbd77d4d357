// What the scanning tests share: SANE's test back end through the tests' own
// configuration folder (set before anything starts SANE), and a folder of
// engraved pages for the folder-fed scanner.
#pragma once

#include <string>

namespace qv::testing {

// Whether SANE_CONFIG_DIR names the tests' folder, which enables only SANE's
// test back end with its devices test:0 and test:1.
bool SaneTestConfigured();
// A pages folder of the tools' tests: engraved music at 300 dpi.
std::string EngravedPagesFolder();

} // namespace qv::testing
