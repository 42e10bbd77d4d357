#include "ScanTestSupport.h"

#include <cstdlib>
#include <cstring>

namespace qv::testing {

namespace {

// Before main: the first scanner back end starts SANE, which reads the
// variable once.
const std::string g_strSaneConfig = [] {
    const std::string strFolder = QV_SANE_CONFIG_DIR;
    setenv("SANE_CONFIG_DIR", strFolder.c_str(), 1);
    return strFolder;
}();

} // namespace

bool SaneTestConfigured()
{
    const char* pszFolder = std::getenv("SANE_CONFIG_DIR");
    return pszFolder != nullptr && g_strSaneConfig == pszFolder;
}

std::string EngravedPagesFolder()
{
    return QV_ENGRAVED_PAGES_DIR;
}

} // namespace qv::testing
