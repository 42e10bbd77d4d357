// What the build made beside the test programs, named from the build tree
// that holds the running program (every program is built into its bin/
// folder). Tests name such folders through this rather than through the
// tree's absolute path at compile time, so that their units compile to the
// same text in every clone and the compiler cache serves one in another
// folder. Every test program sees this header first.
#pragma once

#include <string>

#include <unistd.h>

inline std::string QvBuildTreePath(const char* pszRelative)
{
    char szProgram[4096];
    const ssize_t nLength = readlink("/proc/self/exe", szProgram, sizeof szProgram - 1);
    std::string strTree(szProgram, nLength > 0 ? size_t(nLength) : 0);
    for (int i = 0; i < 2; ++i) {
        const size_t nSlash = strTree.find_last_of('/');
        strTree.erase(nSlash == std::string::npos ? 0 : nSlash);
    }
    return strTree + "/" + pszRelative;
}
