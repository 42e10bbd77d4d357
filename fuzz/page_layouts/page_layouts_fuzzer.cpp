// Fuzz target: the page-layout library file, the user's page templates.
//
// The input is a whole library file as the page setup dialog reads it: the
// header string "VER 008", a count byte and that many page-layout records
// (paper, orientation, margins, adjustments, resolution, name), a file that
// ends inside a record keeping the layouts before it. What was read is
// written again; the written file must read back into layouts that write
// the same bytes.
#include "Base/Logging.h"
#include "Score/RozStream.h"
#include "UI/PageLayoutLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool quiet = [] {
        logging::SetMinLogLevel(logging::LOG_FATAL);
        return true;
    }();
    (void)quiet;
    if (nSize > 1 << 20)
        return 0;
    CRozWriter input;
    input.WriteBytes(pData, int(nSize));
    CRozReader reader(input, nullptr);
    PageLayoutList layouts;
    if (!ReadPageLayouts(&reader, layouts))
        return 0;
    if (layouts.size() > size_t(PAGE_LAYOUT_LIBRARY_MAX))
        std::abort();

    CRozWriter written;
    WritePageLayouts(&written, layouts);
    CRozReader writtenReader(written, nullptr);
    PageLayoutList again;
    if (!ReadPageLayouts(&writtenReader, again) || again.size() != layouts.size())
        std::abort(); // the program cannot read back what it wrote
    CRozWriter rewritten;
    WritePageLayouts(&rewritten, again);
    if (rewritten.GetLength() != written.GetLength()
        || std::memcmp(rewritten.GetBuffer(), written.GetBuffer(), size_t(written.GetLength())) != 0)
        std::abort();
    return 0;
}
