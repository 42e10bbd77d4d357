// Fuzz target: archives into objects.
//
// The input is an archive as a document's Serialize reads it: object
// references one after another (null, back-references, class records and
// class references), the lists and string arrays of the class library, and a
// probe class that reads each primitive of the archive (bytes, words, double
// words, counts, strings and raw bytes). Every object graph that loads is
// stored again and loaded from what was stored, which must store the same
// bytes once more.
#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/IO/File.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

using namespace qv;

namespace {

// A file over the fuzzer's bytes, or one that collects what is written.
class CMemoryFile : public CFile {
public:
    CMemoryFile() = default;
    CMemoryFile(const uint8_t* pData, size_t nSize) : m_bytes(pData, pData + nSize) {}

    UINT Read(void* lpBuf, UINT nCount) override
    {
        const size_t nTake = std::min<size_t>(nCount, m_bytes.size() - m_nPosition);
        if (nTake > 0)
            std::memcpy(lpBuf, m_bytes.data() + m_nPosition, nTake);
        m_nPosition += nTake;
        return UINT(nTake);
    }
    void Write(const void* lpBuf, UINT nCount) override
    {
        const auto* pBytes = static_cast<const uint8_t*>(lpBuf);
        m_bytes.insert(m_bytes.end(), pBytes, pBytes + nCount);
    }
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override
    {
        const LONGLONG nBase = nFrom == begin ? 0 : nFrom == end ? LONGLONG(m_bytes.size()) : LONGLONG(m_nPosition);
        m_nPosition = size_t(std::clamp<LONGLONG>(nBase + lOff, 0, LONGLONG(m_bytes.size())));
        return m_nPosition;
    }
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_bytes.size(); }

    std::vector<uint8_t> m_bytes;

private:
    size_t m_nPosition = 0;
};

// Reads and writes every primitive of the archive.
class CFuzzProbe : public CObject {
    DECLARE_SERIAL(CFuzzProbe)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_byte << m_word << m_dword;
            ar << m_string;
            ar.WriteCount(m_bytes.size());
            ar.Write(m_bytes.data(), UINT(m_bytes.size()));
            return;
        }
        ar >> m_byte >> m_word >> m_dword;
        ar >> m_string;
        // Raw bytes of a stored count, of which the archive may hold fewer.
        m_bytes.resize(std::min<DWORD_PTR>(ar.ReadCount(), 4096));
        m_bytes.resize(ar.Read(m_bytes.data(), UINT(m_bytes.size())));
    }

    BYTE m_byte = 0;
    WORD m_word = 0;
    DWORD m_dword = 0;
    CString m_string;
    std::vector<BYTE> m_bytes;
};

IMPLEMENT_SERIAL(CFuzzProbe, CObject, 1)

// Deletes pObject and, for a list, what it holds; each object once.
void DeleteGraph(CObject* pObject, std::unordered_set<CObject*>& rDeleted)
{
    if (pObject == nullptr || !rDeleted.insert(pObject).second)
        return;
    if (pObject->IsKindOf(RUNTIME_CLASS(CObList))) {
        auto& list = *static_cast<CObList*>(pObject);
        for (POSITION position = list.GetHeadPosition(); position != nullptr;)
            DeleteGraph(list.GetNext(position), rDeleted);
    }
    delete pObject;
}

// Reads object references until the archive ends or fails; the objects read.
std::vector<CObject*> LoadAll(CMemoryFile& file)
{
    std::vector<CObject*> loaded;
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 128 + int(file.GetLength() % 512));
    try {
        while (loaded.size() < 64)
            loaded.push_back(ar.ReadObject(nullptr));
    } catch (CException* e) {
        e->Delete();
    }
    return loaded;
}

std::vector<uint8_t> StoreAll(const std::vector<CObject*>& objects)
{
    CMemoryFile file;
    CArchive ar(&file, CArchive::store);
    for (CObject* pObject : objects)
        ar << pObject;
    ar.Close();
    return file.m_bytes;
}

void DeleteAll(const std::vector<CObject*>& objects)
{
    std::unordered_set<CObject*> deleted;
    for (CObject* pObject : objects)
        DeleteGraph(pObject, deleted);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    CMemoryFile input(pData, nSize);
    const std::vector<CObject*> loaded = LoadAll(input);
    if (!loaded.empty()) {
        // What loaded stores, loads back and stores the same bytes again.
        const std::vector<uint8_t> stored = StoreAll(loaded);
        CMemoryFile again(stored.data(), stored.size());
        const std::vector<CObject*> reloaded = LoadAll(again);
        if (reloaded.size() != loaded.size() || StoreAll(reloaded) != stored)
            std::abort();
        DeleteAll(reloaded);
    }
    DeleteAll(loaded);
    return 0;
}
