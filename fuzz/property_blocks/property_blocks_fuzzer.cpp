// Fuzz target: the property blocks of a score file.
//
// The input is a u16 stream version (big-endian, as a score file's header
// holds it) followed by the two property blocks as the ROZ reader delivers
// them: entries of an id, a type byte and a body, each block ended by id 0.
// The owner declares one property of every type in each set, and entries of
// other ids and types are read past. Whatever was read is written again; the
// written blocks must read back into values that write the same bytes.
#include "Base/Logging.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/RozStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace qv;

namespace {

class CFuzzProperties : public IPropertiesOwner {
public:
    CFuzzProperties()
    {
        CreateLocalSet(FALSE);
        Declare(0x100);
        CreateOwnerSet(FALSE);
        Declare(0x200);
    }

private:
    // One property of each type, at ids from nFirst on.
    void Declare(PropertyId nFirst)
    {
        RegisterBool(nFirst + 1, FALSE, TRUE);
        RegisterInt(nFirst + 2, FALSE, 7);
        RegisterDword(nFirst + 3, FALSE, 0xCCFFFF);
        RegisterDouble(nFirst + 4, FALSE, 4.3);
        RegisterBinary(nFirst + 5, FALSE, {1, 2});
        RegisterString(nFirst + 6, FALSE, CString("Score"), FALSE);
        RegisterFilepath(nFirst + 7, FALSE, CString("/music"), FALSE);
        RegisterFont(nFirst + 8, FALSE, GetDefaultFont());
        RegisterCommand(nFirst + 9, 32771);
    }
};

bool SameBytes(const CRozWriter& first, const CRozWriter& second)
{
    return first.GetLength() == second.GetLength()
        && std::memcmp(first.GetBuffer(), second.GetBuffer(), size_t(first.GetLength())) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // Damaged entries are logged; a line for every input would slow the run down.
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

    CFuzzProperties properties;
    properties.ReadRoz(reader);

    // Written at the current version, read back and written again: the same bytes.
    CRozWriter written;
    properties.WriteRoz(written);
    CRozReader writtenReader(written, nullptr);
    CFuzzProperties again;
    CRozWriter rewritten;
    if (again.ReadRoz(writtenReader))
        again.WriteRoz(rewritten);
    if (writtenReader.GetPosition() != written.GetLength() || !SameBytes(rewritten, written))
        std::abort();
    return 0;
}
