// Fuzz target: the page-image list of a part.
//
// The input is a u16 stream version (big-endian, as a score file's header
// holds it) and then the list as a part record holds it: a u16 count, then
// per slot a path (an encoding byte, a u16 length, the bytes) and a u16
// page. These are the pages the part was recognised from, which the
// program looks for again when the score opens. What was read is written
// again; the written list must read back into one that writes the same
// bytes.
#include "Base/Logging.h"
#include "Score/PageImageList.h"
#include "Score/RozStream.h"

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
    if (nSize < 2 || nSize > 65536)
        return 0;
    CRozWriter input;
    input.WriteBytes(pData + 2, int(nSize - 2));
    CRozReader reader(input, nullptr);
    reader.SetVersion(WORD(pData[0] << 8 | pData[1]));
    CPageImageList list;
    list.Read(&reader);

    CRozWriter written;
    list.Write(&written);
    CRozReader writtenReader(written, nullptr);
    CPageImageList again;
    again.Read(&writtenReader);
    if (writtenReader.GetPosition() != written.GetLength())
        std::abort(); // the list read back is not all that was written
    CRozWriter rewritten;
    again.Write(&rewritten);
    if (rewritten.GetLength() != written.GetLength()
        || std::memcmp(rewritten.GetBuffer(), written.GetBuffer(), size_t(written.GetLength())) != 0)
        std::abort();
    return 0;
}
