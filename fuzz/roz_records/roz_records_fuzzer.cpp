// Fuzz target: ROZ records into score objects.
//
// The input is a ROZ stream, with a header ("ROZ " or "ZAVI" and a version)
// or without one (a clipboard stream, read as the current version). Its
// records go through the loader's passes: the record loop and factory, the
// id map, the link pass, the after-load step and the dropping of incomplete
// objects, renumbering; what was loaded is then written again. Besides every kind the program
// registers, a probe kind ('Tprb', the tests' fixture kind) reads each
// primitive of the stream, so that truncated and oversized strings, blobs,
// fixed strings and id vectors are exercised from the first day.
#include "Base/Logging.h"
#include "Score/RozStream.h"
#include "Score/ScoreObjectFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace qv;

namespace {

class CFuzzProbe : public CScoreObject {
public:
    CFuzzProbe(DWORD nTag, DWORD nId)
        : CScoreObject(nTag, nId)
    {
    }
    void Read(CRozReader* pReader) override
    {
        DWORD value = 0;
        pReader->ReadRaw(&value, 4);
        m_linkIds.resize(2);
        pReader->ReadIdVector(m_linkIds[0]);
        std::string text;
        pReader->ReadString(&text, STREAM_ENCODING_UTF8);
        char field[8] = {};
        pReader->ReadFixedString(field, sizeof field, STREAM_ENCODING_UTF8);
        BYTE blob[16] = {};
        pReader->ReadBlob(blob, sizeof blob);
        std::vector<BYTE> bytes;
        pReader->ReadByteVector(&bytes);
        pReader->ReadIdVector(m_linkIds[1]);
    }
    void Link(CScoreObject* pObject) override
    {
        if (IsLinkId(0, pObject->GetId()))
            ++m_nLinks;
    }
    int m_nLinks = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const bool registered = [] {
        // Damaged input is logged by the loaders; the fuzzer wants none of it.
        logging::SetMinLogLevel(logging::LOG_FATAL);
        CScoreObjectFactory::Instance().Register(
            MakeTag("Tprb"), [](DWORD nTag, DWORD nId) -> CScoreObject* { return new CFuzzProbe(nTag, nId); },
            "CFuzzProbe");
        return true;
    }();
    (void)registered;

    CRozWriter writer;
    writer.WriteBytes(pData, int(nSize > 1 << 20 ? 1 << 20 : nSize));
    CRozReader reader(writer, nullptr);
    if (nSize >= 6 && (std::memcmp(pData, "ROZ ", 4) == 0 || std::memcmp(pData, "ZAVI", 4) == 0))
        reader.ReadHeader();

    CScoreObjectList objects;
    CreateScoreObjects(&objects, &reader);
    // Linking gives chunks their owners (measures own their chunks, vertical
    // events their voices); from then on the objects go by ownership trees.
    LinkLoadedObjects(&objects);
    DWORD counter = 0xFFFFFFF0; // renumbering wraps without harm
    RenumberIds(&counter, objects);
    // Saving what was loaded, whole and as a selection, exercises the writers.
    CRozWriter saved;
    for (CScoreObject* pObject : objects) {
        if (pObject != nullptr && IsRecordTreeRoot(pObject)) {
            WriteRecordTree(pObject, &saved, false);
            WriteRecordTree(pObject, &saved, true);
        }
    }
    DeleteRecordTrees(&objects);
    return 0;
}
