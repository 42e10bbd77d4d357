// Fuzz target: guitar-chord library files.
//
// The input is a whole library file: "glib", a version, a record count and
// the records (70 bytes each before version 3, 56 from it on). What loads is
// saved, loaded again and must save the same bytes.
#include "Mac/MacMFC/App/AppState.h"
#include "Score/GuchLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // A foreign file shows a message: nobody is there to answer it.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT, UINT) { return 1; };
    CGuchLibrary library;
    const int count = library.LoadContent(std::string(reinterpret_cast<const char*>(pData), nSize));
    if (count < 0)
        return 0;
    if (count != library.GetSize())
        std::abort();
    const std::string saved = library.SaveContent();
    CGuchLibrary again;
    if (again.LoadContent(saved) != count || again.SaveContent() != saved)
        std::abort();
    return 0;
}
