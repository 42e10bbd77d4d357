/*
 * Moves values, strings and object graphs between memory and a CFile through one buffer, in
 * little-endian order. An archive either loads or stores, and moving data the wrong way throws. An
 * object is stored as a tag, then for a new class its schema and name, then whatever Serialize
 * writes. Classes and objects share one run of index numbers, handed out in the same order on both
 * sides, so a repeat needs only its index. Flush or Close must run before the file is used
 * directly, because the buffer hides the true position.
 */
#include "Mac/MacMFC/IO/Archive.h"

#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Collections/Maps.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace qv {

namespace {

constexpr int kMinBufferSize = 128;
constexpr UINT kHashSize = 137;
constexpr int kLoadGrowSize = 64;
constexpr int kStoreGrowSize = 16;

// An object or class starts with a 16-bit tag. 0 is the null object, 0xFFFF announces a class not
// seen before, and otherwise bit 15 tells the index of a known class from that of a known object.
// 0x7FFF says that the index follows in 32 bits, with bit 31 as the class mark. Stored files
// depend on these values.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;

// Class names are stored with their length; longer ones cannot be loaded.
constexpr size_t kMaxClassNameLength = 63;

constexpr WORD kCountEscape = 0xFFFF;
constexpr BYTE kStringByteEscape = 0xFF;

void* IndexAsPointer(DWORD nIndex)
{
    return reinterpret_cast<void*>(UINT_PTR(nIndex));
}

DWORD PointerAsIndex(void* pIndex)
{
    return DWORD(reinterpret_cast<UINT_PTR>(pIndex));
}

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pDocument(nullptr)
    , m_bForceFlat(TRUE)
    , m_strFileName(pFile != nullptr ? pFile->GetFilePath() : CString())
    , m_nMode(nMode)
    , m_pFile(pFile)
    , m_bUserBuf(TRUE)
    , m_nBufSize(nBufSize)
    , m_lpBufStart(static_cast<BYTE*>(lpBuf))
    , m_nObjectSchema(UINT(-1))
    , m_nMapCount(0)
    , m_nGrowSize(IsLoading() ? kLoadGrowSize : kStoreGrowSize)
    , m_pLoadArray(nullptr)
    , m_pStoreMap(nullptr)
    , m_nObjectDepth(0)
{
    // A buffer below 128 bytes is given up, the caller's own included, in favour of one allocated
    // here, so that a single value fits after a flush or refill. Only an allocated buffer is
    // deleted by the destructor.
    if (m_nBufSize < kMinBufferSize) {
        m_nBufSize = kMinBufferSize;
        m_lpBufStart = nullptr;
    }
    if (m_lpBufStart == nullptr) {
        m_lpBufStart = new BYTE[size_t(m_nBufSize)];
        m_bUserBuf = FALSE;
    }
    m_lpBufMax = m_lpBufStart + m_nBufSize;
    // Loading starts with the buffer counted as consumed.
    m_lpBufCur = IsLoading() ? m_lpBufMax : m_lpBufStart;
}

CArchive::~CArchive()
{
    if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
        TRY
        {
            Flush();
        }
        CATCH(CException, e)
        {
            // Nobody is left to tell: Close reports what Flush would.
        }
        END_CATCH
    }
    m_pFile = nullptr;
    if (!m_bUserBuf)
        delete[] m_lpBufStart;
    delete m_pLoadArray;
    delete m_pStoreMap;
}

// The file pointer is dropped only once Flush has succeeded. If Flush throws, the file stays
// attached and the destructor tries again, unless bNoFlushOnDelete is set. The CFile itself is not
// closed here.
void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Flush()
{
    if (IsLoading()) {
        // The file stands past bytes that were read ahead but not handed out, so it is moved back
        // over them: with 100 of 128 bytes consumed it goes back 28.
        if (m_pFile != nullptr && m_lpBufMax != m_lpBufCur)
            m_pFile->Seek(-LONGLONG(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax;
        return;
    }
    if (m_lpBufCur != m_lpBufStart) {
        if (m_pFile == nullptr)
            AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
        m_pFile->Write(m_lpBufStart, UINT(m_lpBufCur - m_lpBufStart));
    }
    m_lpBufCur = m_lpBufStart;
}

// ----------------------------------------------------------------- reading

UINT CArchive::ReadFromFile(BYTE* pOut, UINT nAsk, UINT nEnough)
{
    if (m_pFile == nullptr)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    UINT nTotal = 0;
    // A file may deliver less than was asked, so the loop goes on until nEnough bytes have come or
    // a read returns 0. nAsk is the room available; a short total is left for the caller to judge.
    while (nTotal < nAsk) {
        const UINT nRead = m_pFile->Read(pOut + nTotal, nAsk - nTotal);
        nTotal += nRead;
        if (nRead == 0 || nTotal >= nEnough)
            break;
    }
    return nTotal;
}

// nBytesNeeded counts the bytes missing beyond those still unread. For a DWORD with 1 byte left it
// is 3: that byte moves to the front, the file's bytes go in behind it, and the value then lies in
// one piece. Too few bytes throw endOfFile.
void CArchive::FillBuffer(UINT nBytesNeeded)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);

    const UINT nUnread = UINT(m_lpBufMax - m_lpBufCur);
    if (m_lpBufCur > m_lpBufStart || m_lpBufMax < m_lpBufStart + m_nBufSize) {
        if (nUnread > 0)
            std::memmove(m_lpBufStart, m_lpBufCur, nUnread);
        const UINT nRead = ReadFromFile(m_lpBufStart + nUnread, UINT(m_nBufSize) - nUnread, nBytesNeeded);
        m_lpBufCur = m_lpBufStart;
        m_lpBufMax = m_lpBufStart + nUnread + nRead;
    }
    if (UINT(m_lpBufMax - m_lpBufCur) < nBytesNeeded + nUnread)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

// Running out of file gives a short count here, not the exception that FillBuffer throws. With a
// 128-byte buffer holding 20 unread bytes, a request for 300 takes those 20, reads 256 directly
// and fetches the last 24 through the buffer, where anything read beyond them waits for the next
// call.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (nMax == 0 || lpBuf == nullptr)
        return 0;
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);

    auto* pOut = static_cast<BYTE*>(lpBuf);
    UINT nLeft = nMax;
    UINT nTake = std::min(nLeft, UINT(m_lpBufMax - m_lpBufCur));
    std::memcpy(pOut, m_lpBufCur, nTake);
    m_lpBufCur += nTake;
    pOut += nTake;
    nLeft -= nTake;
    if (nLeft == 0)
        return nMax;

    // Whole buffers' worth go straight to the caller.
    const UINT nDirect = nLeft - nLeft % UINT(m_nBufSize);
    if (nDirect > 0) {
        const UINT nRead = ReadFromFile(pOut, nDirect, nDirect);
        pOut += nRead;
        nLeft -= nRead;
        if (nRead < nDirect || nLeft == 0)
            return nMax - nLeft;
    }

    // The rest through a refilled buffer.
    const UINT nRead = ReadFromFile(m_lpBufStart, UINT(m_nBufSize), nLeft);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nRead;
    nTake = std::min(nLeft, nRead);
    std::memcpy(pOut, m_lpBufCur, nTake);
    m_lpBufCur += nTake;
    nLeft -= nTake;
    return nMax - nLeft;
}

template <class T>
T CArchive::ReadValue()
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    if (m_lpBufCur + sizeof(T) > m_lpBufMax)
        FillBuffer(UINT(m_lpBufCur + sizeof(T) - m_lpBufMax));
    const T value = qFromLittleEndian<T>(m_lpBufCur);
    m_lpBufCur += sizeof(T);
    return value;
}

CArchive& CArchive::operator>>(BYTE& by)
{
    by = ReadValue<BYTE>();
    return *this;
}

CArchive& CArchive::operator>>(WORD& w)
{
    w = ReadValue<WORD>();
    return *this;
}

CArchive& CArchive::operator>>(SHORT& n)
{
    n = ReadValue<SHORT>();
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    dw = ReadValue<DWORD>();
    return *this;
}

CArchive& CArchive::operator>>(LONG& l)
{
    l = ReadValue<LONG>();
    return *this;
}

DWORD_PTR CArchive::ReadCount()
{
    const WORD wCount = ReadValue<WORD>();
    if (wCount != kCountEscape)
        return wCount;
    return ReadValue<DWORD>();
}

// ----------------------------------------------------------------- writing

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (nMax == 0 || lpBuf == nullptr)
        return;
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);

    const auto* pIn = static_cast<const BYTE*>(lpBuf);
    while (nMax > 0) {
        if (m_lpBufCur == m_lpBufMax)
            Flush();
        const UINT nTake = std::min(nMax, UINT(m_lpBufMax - m_lpBufCur));
        std::memcpy(m_lpBufCur, pIn, nTake);
        m_lpBufCur += nTake;
        pIn += nTake;
        nMax -= nTake;
    }
}

template <class T>
void CArchive::WriteValue(T value)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    // A value is not split: if it does not fit whole, the buffer is emptied first, which leaves
    // room for it since the size is at least 128.
    if (m_lpBufCur + sizeof(T) > m_lpBufMax)
        Flush();
    qToLittleEndian<T>(value, m_lpBufCur);
    m_lpBufCur += sizeof(T);
}

CArchive& CArchive::operator<<(BYTE by)
{
    WriteValue(by);
    return *this;
}

CArchive& CArchive::operator<<(WORD w)
{
    WriteValue(w);
    return *this;
}

CArchive& CArchive::operator<<(SHORT n)
{
    WriteValue(n);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw)
{
    WriteValue(dw);
    return *this;
}

CArchive& CArchive::operator<<(LONG l)
{
    WriteValue(l);
    return *this;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // 65534 is the largest count in the short form; 65535 equals the escape and so takes the long
    // one, six bytes in all.
    if (dwCount < kCountEscape) {
        WriteValue(WORD(dwCount));
    } else {
        WriteValue(kCountEscape);
        WriteValue(DWORD(dwCount));
    }
}

// ------------------------------------------------------- classes and objects

DWORD CArchive::TakeMapIndex()
{
    if (m_nMapCount >= kMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    return m_nMapCount++;
}

// Index 5 becomes 0x8005 for a class and 0x0005 for an object. The short form ends at 0x7FFE:
// 0x7FFF is itself the escape, and with the class bit it would read as 0xFFFF, the tag of a new
// class.
void CArchive::WriteTag(DWORD nIndex, bool bClass)
{
    if (nIndex < kBigObjectTag) {
        WriteValue(WORD(bClass ? (kClassTag | nIndex) : nIndex));
    } else {
        WriteValue(kBigObjectTag);
        WriteValue(DWORD(bClass ? (kBigClassTag | nIndex) : nIndex));
    }
}

void CArchive::EnsureStoreMap()
{
    if (m_pStoreMap != nullptr)
        return;
    m_pStoreMap = new CMapPtrToPtr(m_nGrowSize);
    m_pStoreMap->InitHashTable(kHashSize);
    (*m_pStoreMap)[nullptr] = IndexAsPointer(0);
    m_nMapCount = 1;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    EnsureStoreMap();

    void* pKey = const_cast<CRuntimeClass*>(pClassRef);
    void* pIndex = nullptr;
    if (m_pStoreMap->Lookup(pKey, pIndex)) {
        WriteTag(PointerAsIndex(pIndex), true);
        return;
    }

    // A class that could not be found again on loading is refused now,
    // rather than written into a file that cannot be read.
    const size_t nNameLength = std::strlen(pClassRef->m_lpszClassName);
    if (pClassRef->m_wSchema == kNoSchema || pClassRef->m_pfnCreateObject == nullptr
        || nNameLength > kMaxClassNameLength)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);

    const DWORD nIndex = TakeMapIndex();
    (*m_pStoreMap)[pKey] = IndexAsPointer(nIndex);
    WriteValue(kNewClassTag);
    WriteValue(WORD(pClassRef->m_wSchema));
    WriteValue(WORD(nNameLength));
    Write(pClassRef->m_lpszClassName, UINT(nNameLength));
}

void CArchive::WriteObject(const CObject* pOb)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    EnsureStoreMap();

    if (pOb == nullptr) {
        WriteValue(kNullTag);
        return;
    }
    auto* pObject = const_cast<CObject*>(pOb);
    void* pIndex = nullptr;
    if (m_pStoreMap->Lookup(pObject, pIndex)) {
        WriteTag(PointerAsIndex(pIndex), false);
        return;
    }

    // The class is numbered before its object, the order ReadObject follows too. In a fresh
    // archive the first object has class 1 and index 2; a second one of that class is stored under
    // tag 0x8001 and gets index 3, if the first holds no objects of its own.
    WriteClass(pObject->GetRuntimeClass());
    // The object is in the map before Serialize runs, so a cycle back to it is written as a
    // reference instead of recursing without end. The lookup goes by address, so a stored object
    // must stay alive while the archive is in use.
    const DWORD nIndex = TakeMapIndex();
    (*m_pStoreMap)[pObject] = IndexAsPointer(nIndex);
    pObject->Serialize(*this);
}

void CArchive::EnsureLoadArray()
{
    if (m_pLoadArray != nullptr)
        return;
    m_pLoadArray = new CPtrArray;
    m_pLoadArray->SetSize(1, m_nGrowSize);
    // Runs parallel to the load array and tells which slots hold classes, so that a damaged index
    // cannot make an object pass for a class or the reverse.
    m_loadedIsClass.assign(1, false);
    m_nMapCount = 1;
}

DWORD CArchive::MapLoaded(void* pLoaded, bool bClass)
{
    const DWORD nIndex = TakeMapIndex();
    m_pLoadArray->SetAtGrow(INT_PTR(nIndex), pLoaded);
    m_loadedIsClass.resize(size_t(nIndex) + 1, false);
    m_loadedIsClass[nIndex] = bClass;
    return nIndex;
}

// Reads one tag and returns its class. For an object reference it returns null and leaves the
// index in pObTag; without pObTag such a tag is an error. The schema goes to pSchema, or to
// m_nObjectSchema when that is null.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    EnsureLoadArray();

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    DWORD dwTag = 0;
    const WORD wTag = ReadValue<WORD>();
    if (wTag == kNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == nullptr)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if (nSchema != pClassRef->m_wSchema)
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        dwTag = kBigClassTag | MapLoaded(pClassRef, true);
    } else {
        // The short form is widened to the long one: 0x8001 becomes 0x80000001 and 0x0005 stays 5.
        dwTag = wTag == kBigObjectTag ? ReadValue<DWORD>()
                                      : (DWORD(wTag & kClassTag) << 16) | DWORD(wTag & kBigObjectTag);
        if (!(dwTag & kBigClassTag)) {
            if (pObTag == nullptr)
                AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
            *pObTag = dwTag;
            return nullptr;
        }
        const DWORD nIndex = dwTag & ~kBigClassTag;
        if (nIndex == 0 || nIndex >= DWORD(m_pLoadArray->GetSize()) || !m_loadedIsClass[nIndex])
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = static_cast<CRuntimeClass*>(m_pLoadArray->GetAt(INT_PTR(nIndex)));
        nSchema = pClassRef->m_wSchema;
    }

    if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pSchema != nullptr)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag != nullptr)
        *pObTag = dwTag;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);

    UINT nSchema = 0;
    DWORD dwTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &dwTag);

    if (pClassRef == nullptr) {
        // A reference to an object read before (or null).
        if (dwTag >= DWORD(m_pLoadArray->GetSize()) || m_loadedIsClass[dwTag])
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        // Null is a proper result here: tag 0 names slot 0, and slots emptied by a failed load or
        // by TakeObjectsLoadedSince hold null as well.
        auto* pOb = static_cast<CObject*>(m_pLoadArray->GetAt(INT_PTR(dwTag)));
        if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }

    // Each nested object costs stack: a file that nests deeper than any the
    // program writes is one it cannot read.
    if (m_nObjectDepth >= kMaxObjectDepth)
        AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
    CObject* pOb = pClassRef->CreateObject();
    if (pOb == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    DWORD nIndex = 0;
    // Serialize finds the object's own schema in m_nObjectSchema. The outer object's value is put
    // back afterwards, so a container can still ask for its schema after reading its members.
    const UINT nSchemaSaved = m_nObjectSchema;
    ++m_nObjectDepth;
    try {
        // Mapped before it loads, so that what it holds can refer back to it.
        nIndex = MapLoaded(pOb, false);
        m_nObjectSchema = nSchema;
        pOb->Serialize(*this);
    } catch (...) {
        // Nobody else has the half-loaded object: it goes with the failure.
        if (nIndex != 0)
            m_pLoadArray->SetAt(INT_PTR(nIndex), nullptr);
        delete pOb;
        m_nObjectSchema = nSchemaSaved;
        --m_nObjectDepth;
        throw;
    }
    m_nObjectSchema = nSchemaSaved;
    --m_nObjectDepth;
    return pOb;
}

// The index that the next loaded class or object will get; 1 before anything is loaded, since slot
// 0 is the null entry.
DWORD CArchive::GetLoadMark() const
{
    return m_pLoadArray != nullptr ? DWORD(m_pLoadArray->GetSize()) : 1;
}

// Collects the objects mapped from nMark on, leaving classes out, and empties their slots so that
// a second call does not return them again. A later reference to one of them in the file reads as
// null.
std::vector<CObject*> CArchive::TakeObjectsLoadedSince(DWORD nMark)
{
    std::vector<CObject*> objects;
    if (m_pLoadArray == nullptr)
        return objects;
    for (INT_PTR nIndex = std::max<INT_PTR>(INT_PTR(nMark), 1); nIndex < m_pLoadArray->GetSize(); ++nIndex) {
        if (m_loadedIsClass[size_t(nIndex)] || m_pLoadArray->GetAt(nIndex) == nullptr)
            continue;
        objects.push_back(static_cast<CObject*>(m_pLoadArray->GetAt(nIndex)));
        m_pLoadArray->SetAt(nIndex, nullptr);
    }
    return objects;
}

// Works once per object: the value is reset to UINT(-1) as it is read, so a second call gets that
// instead of the schema.
UINT CArchive::GetObjectSchema()
{
    const UINT nSchema = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return nSchema;
}

// --------------------------------------------------------------- operators

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator<<(CArchive& ar, const CString& string)
{
    const DWORD nLength = DWORD(string.GetLength());
    // Lengths up to 254 take one byte. 255 is stored as FF FF 00, and 65535 as FF FF FF FF FF 00
    // 00, each wider field following the full value of the narrower one.
    if (nLength < kStringByteEscape) {
        ar << BYTE(nLength);
    } else {
        ar << kStringByteEscape;
        if (nLength < kCountEscape) {
            ar << WORD(nLength);
        } else {
            ar << kCountEscape;
            ar << nLength;
        }
    }
    ar.Write(string.GetString(), nLength);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& string)
{
    BYTE byLength = 0;
    ar >> byLength;
    DWORD nLength = byLength;
    if (byLength == kStringByteEscape) {
        WORD wLength = 0;
        ar >> wLength;
        nLength = wLength;
        if (wLength == kCountEscape)
            ar >> nLength;
    }
    // CString takes its length as an int, so a longer one is refused before any text is read.
    if (nLength > DWORD(INT_MAX))
        AfxThrowArchiveException(CArchiveException::endOfFile);

    // Read in pieces, so that a damaged length cannot claim more memory than
    // the archive really holds.
    std::string text;
    char chunk[4096];
    while (nLength > 0) {
        const UINT nAsk = std::min<UINT>(nLength, sizeof chunk);
        // Read reports the end of the file by a short count, so the check has to be made here.
        if (ar.Read(chunk, nAsk) != nAsk)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        text.append(chunk, nAsk);
        nLength -= nAsk;
    }
    string = CString(text.data(), int(text.size()));
    return ar;
}

} // namespace qv
