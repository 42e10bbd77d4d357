#include "Score/RozStream.h"

#include "Base/Logging.h"
#include "Score/ScoreObject.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/WholeFile.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

// ------------------------------------------------------------------ encodings

std::string EncodingToUtf8(const std::string& text, int nEncoding)
{
    if (nEncoding == STREAM_ENCODING_UTF8)
        return text;
    const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    const QString decoded = nEncoding == ROZ_ENCODING_LATIN1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    return decoded.toUtf8().toStdString();
}

std::string EncodingFromUtf8(const std::string& text, int nEncoding)
{
    if (nEncoding == STREAM_ENCODING_UTF8)
        return text;
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QByteArray encoded = nEncoding == ROZ_ENCODING_LATIN1 ? decoded.toLatin1() : decoded.toUtf8();
    return encoded.toStdString();
}

std::string ConvertEncoding(const std::string& text, int nFrom, int nTo)
{
    if (nFrom == STREAM_ENCODING_UTF8)
        return EncodingFromUtf8(text, nTo);
    if (nTo == STREAM_ENCODING_UTF8)
        return EncodingToUtf8(text, nFrom);
    return EncodingFromUtf8(EncodingToUtf8(text, nFrom), nTo);
}

CString EncodingToUtf8(const CString& text, int nEncoding)
{
    return CString(EncodingToUtf8(text.ToStdString(), nEncoding));
}

CString EncodingFromUtf8(const CString& text, int nEncoding)
{
    return CString(EncodingFromUtf8(text.ToStdString(), nEncoding));
}

CString ConvertEncoding(const CString& text, int nFrom, int nTo)
{
    return CString(ConvertEncoding(text.ToStdString(), nFrom, nTo));
}

namespace {

// The longest prefix of at most nLimit bytes that does not end inside a UTF-8 sequence.
int Utf8PrefixLength(const char* pText, int nLength, int nLimit)
{
    if (nLength <= nLimit)
        return nLength;
    int end = nLimit;
    while (end > 0 && (static_cast<unsigned char>(pText[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// The usual size of a large page.
constexpr uintptr_t kLargePageBytes = uintptr_t(2) << 20;

// Maps the whole pages of a fresh buffer in one call. Fresh memory is
// otherwise mapped page by page as it is first written, and each such fault
// costs far more than filling the page: it was most of the time of saving a
// large score. Even mapped in one call, a small page first written still
// cost tens of microseconds on a virtual machine, so the 2 MiB stretches
// that lie wholly inside the buffer ask for large pages first: a score file
// of a few megabytes then takes a handful of pages instead of a thousand.
// Where the pages are mapped already, or the system lacks the calls or
// large pages, nothing changes.
void MapRozBufferPages(BYTE* pBuffer, size_t nSize)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(pBuffer) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(pBuffer) + nSize) & ~(page - 1);
#ifdef MADV_HUGEPAGE
    const uintptr_t firstLarge = (uintptr_t(pBuffer) + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const uintptr_t endLarge = (uintptr_t(pBuffer) + nSize) & ~(kLargePageBytes - 1);
    if (endLarge > firstLarge)
        ::madvise(reinterpret_cast<void*>(firstLarge), size_t(endLarge - firstLarge), MADV_HUGEPAGE);
#endif
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), size_t(end - first), MADV_POPULATE_WRITE);
#else
    (void)pBuffer;
    (void)nSize;
#endif
}

} // namespace

// ------------------------------------------------------------------- buffers

void FreeRozBuffer::operator()(BYTE* pBuffer) const
{
    std::free(pBuffer);
}

namespace {

// A buffer holding a large score: whole large pages.
constexpr int kLargeBufferBytes = 2 * int(kLargePageBytes);

// Buffers of more bytes than this hold a large score.
constexpr int kLargeScoreBytes = kLargeBufferBytes / 4;

BYTE* ResizeRozBuffer(BYTE* pBuffer, int nCapacity)
{
    auto* pResized = static_cast<BYTE*>(std::realloc(pBuffer, size_t(nCapacity)));
    if (pResized == nullptr)
        throw std::bad_alloc();
    return pResized;
}

// A small buffer of nSize bytes (at least one).
RozBuffer NewSmallRozBuffer(int nSize)
{
    return RozBuffer(ResizeRozBuffer(nullptr, std::max(nSize, 1)));
}

// The large buffer the last large save or read let go of, mapped already:
// the next large save writes into it instead of mapping a fresh one, which
// cost a few milliseconds of every save of a large score, and the first save
// after opening one most of its time. One buffer is kept (the largest),
// under a lock, as background saves may end at the same time. Never
// destroyed, so that a stream ending during the program's exit still finds it.
struct SpareLargeBuffer {
    std::mutex mutex;
    BYTE* pBuffer = nullptr;
    int nCapacity = 0;
};

SpareLargeBuffer& TheSpareLargeBuffer()
{
    static auto* pSpare = new SpareLargeBuffer;
    return *pSpare;
}

// The spare buffer when it holds at least nCapacity bytes (its capacity in
// *pCapacity), or null.
BYTE* TakeSpareLargeBuffer(int nCapacity, int* pCapacity)
{
    SpareLargeBuffer& spare = TheSpareLargeBuffer();
    const std::lock_guard<std::mutex> lock(spare.mutex);
    if (spare.pBuffer == nullptr || spare.nCapacity < nCapacity)
        return nullptr;
    *pCapacity = spare.nCapacity;
    spare.nCapacity = 0;
    return std::exchange(spare.pBuffer, nullptr);
}

// A buffer for a large score of at least nBytes: the spare one when it is
// large enough, else a fresh one of whole large pages (*pbFresh), which its
// user maps. Its capacity goes to *pCapacity.
BYTE* NewLargeRozBuffer(int nBytes, int* pCapacity, bool* pbFresh)
{
    const int largePage = int(kLargePageBytes);
    int capacity = std::max(nBytes, kLargeBufferBytes);
    capacity = capacity > INT_MAX - largePage ? INT_MAX / largePage * largePage
                                              : (capacity + largePage - 1) / largePage * largePage;
    if (capacity < nBytes)
        throw std::bad_alloc();
    *pbFresh = false;
    if (BYTE* pSpare = TakeSpareLargeBuffer(capacity, pCapacity))
        return pSpare;
    auto* pBuffer = static_cast<BYTE*>(std::aligned_alloc(kLargePageBytes, size_t(capacity)));
    if (pBuffer == nullptr)
        throw std::bad_alloc();
    *pCapacity = capacity;
    *pbFresh = true;
    return pBuffer;
}

// Keeps a stream's buffer for the next large save when it is large and no
// smaller than the one kept already; frees what is not kept.
void ReleaseRozBuffer(BYTE* pBuffer, int nCapacity)
{
    if (nCapacity >= kLargeBufferBytes) {
        SpareLargeBuffer& spare = TheSpareLargeBuffer();
        const std::lock_guard<std::mutex> lock(spare.mutex);
        if (spare.nCapacity <= nCapacity) {
            std::swap(spare.pBuffer, pBuffer);
            spare.nCapacity = nCapacity;
        }
    }
    std::free(pBuffer);
}

} // namespace

// ------------------------------------------------------------------- reader

CRozReader::CRozReader(const CString& strFileName, CDocument* pDocument)
    : m_strFileName(strFileName)
    , m_pDocument(pDocument)
{
}

CRozReader::CRozReader(const CRozWriter& writer, CDocument* pDocument)
    : m_pDocument(pDocument)
    , m_nFormatTag(ROZ_FORMAT_TAG)
    , m_nVersion(ROZ_CURRENT_VERSION)
{
    writer.CopyBytes(this);
}

CRozReader::~CRozReader()
{
    ReleaseRozBuffer(m_pBuffer.release(), m_nCapacity);
}

void CRozReader::TakeBuffer(RozBuffer pBuffer, int nSize, int nCapacity)
{
    ReleaseRozBuffer(std::exchange(m_pBuffer, std::move(pBuffer)).release(), m_nCapacity);
    m_nCapacity = m_pBuffer ? nCapacity : 0;
    m_nSize = m_pBuffer ? nSize : 0;
}

bool CRozReader::Load()
{
    if (m_strFileName.GetLength() > 0 && m_strFileName[0] == ':') {
        // Program resources come through Qt's file access; a missing one reads as empty.
        QFile file(m_strFileName.ToQString());
        QByteArray content;
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
        RozBuffer pBuffer = NewSmallRozBuffer(int(content.size()));
        std::memcpy(pBuffer.get(), content.constData(), size_t(content.size()));
        TakeBuffer(std::move(pBuffer), int(content.size()));
        return true;
    }

    TakeBuffer(nullptr, 0);
    // Only a regular file is a stream: a folder reports a nonsensical size,
    // and a pipe or device might never end. O_NONBLOCK keeps the open of a
    // FIFO from waiting for a writer.
    const int fd = ::open(m_strFileName.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > INT_MAX) {
        LOG_IF(WARNING, status.st_size > INT_MAX) << "ROZ file too large: " << m_strFileName.GetString();
        ::close(fd);
        return false;
    }
    const int size = int(status.st_size);
    // Every byte up to the size is read before it is used; only those read
    // are kept. A large score's bytes are read into a buffer its first save
    // can write into, mapped already, when the reader lets go of it.
    int capacity = 0;
    bool bFresh = true;
    RozBuffer pBuffer(size > kLargeScoreBytes ? NewLargeRozBuffer(size, &capacity, &bFresh)
                                              : NewSmallRozBuffer(size).release());
    if (bFresh)
        MapRozBufferPages(pBuffer.get(), size_t(size));
    int read = 0;
    while (read < size) {
        const ssize_t n = ::read(fd, pBuffer.get() + read, size_t(size - read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // A file that cannot be read is as good as one that cannot be opened.
            ::close(fd);
            return false;
        }
        if (n == 0)
            break; // the file shrank meanwhile: the bytes read are the stream
        read += int(n);
    }
    ::close(fd);
    TakeBuffer(std::move(pBuffer), read, capacity);
    return true;
}

void CRozReader::ReadHeader()
{
    ReadRaw(&m_nFormatTag, 4);
    ReadRaw(&m_nVersion, 2);
}

void CRozReader::SetPosition(int nPosition)
{
    m_nPosition = std::clamp(nPosition, 0, m_nSize);
}

void CRozReader::TakeBytes(void* pDestination, int nCount)
{
    if (nCount <= 0)
        return;
    const int available = std::clamp(m_nSize - m_nPosition, 0, nCount);
    auto* pOut = static_cast<BYTE*>(pDestination);
    if (available > 0)
        std::memcpy(pOut, m_pBuffer.get() + m_nPosition, size_t(available));
    std::memset(pOut + available, 0, size_t(nCount - available));
    m_nPosition += available;
}

void CRozReader::Skip(int nCount)
{
    if (nCount > 0)
        m_nPosition += std::clamp(m_nSize - m_nPosition, 0, nCount);
}

void CRozReader::ReadRawNearEnd(void* pDestination, int nWidth)
{
    BYTE field[8] = {};
    nWidth = std::clamp(nWidth, 0, int(sizeof field));
    const int available = std::clamp(m_nSize - m_nPosition, 0, nWidth);
    const BYTE* pNext = m_pBuffer.get() + m_nPosition;
    for (int i = 0; i < available; ++i)
        field[nWidth - 1 - i] = pNext[i];
    m_nPosition += available;
    std::memcpy(pDestination, field, size_t(nWidth));
}

void CRozReader::ReadBytes(void* pDestination, int nCount)
{
    TakeBytes(pDestination, nCount);
}

int CRozReader::ReadStringPrefix(int* pLength)
{
    BYTE encoding = ROZ_ENCODING_LATIN1;
    if (m_nVersion >= ROZ_FIRST_ENCODED_VERSION)
        ReadRaw(&encoding, 1);
    WORD length = 0;
    ReadRaw(&length, 2);
    *pLength = length;
    return encoding;
}

std::string CRozReader::ReadStringText(int nWantedEncoding)
{
    int length = 0;
    const int stored = ReadStringPrefix(&length);
    std::string bytes(size_t(length), '\0');
    TakeBytes(bytes.data(), length);
    bytes.resize(std::strlen(bytes.c_str()));
    return stored == nWantedEncoding ? bytes : ConvertEncoding(bytes, stored, nWantedEncoding);
}

CString CRozReader::ReadCString(CString* pResult, int nWantedEncoding)
{
    CString text(ReadStringText(nWantedEncoding));
    if (pResult != nullptr)
        *pResult = text;
    return text;
}

void CRozReader::ReadString(std::string* pResult, int nWantedEncoding)
{
    *pResult = ReadStringText(nWantedEncoding);
}

void CRozReader::ReadFixedString(char* pField, int nCapacity, int nWantedEncoding)
{
    int length = 0;
    const int stored = ReadStringPrefix(&length);
    const int kept = std::clamp(length, 0, std::max(nCapacity, 0));
    TakeBytes(pField, kept);
    Skip(length - kept);
    if (stored == nWantedEncoding)
        return;
    // The field may be full without a terminator: its text ends at the capacity.
    const std::string original(pField, strnlen(pField, size_t(nCapacity)));
    const std::string converted = ConvertEncoding(original, stored, nWantedEncoding);
    if (int(converted.size()) < nCapacity)
        std::memcpy(pField, converted.c_str(), converted.size() + 1);
}

int CRozReader::ReadBlob(void* pDestination, int nCapacity)
{
    WORD length = 0;
    ReadRaw(&length, 2);
    const int kept = std::clamp(int(length), 0, std::max(nCapacity, 0));
    TakeBytes(pDestination, kept);
    Skip(length - kept);
    return length;
}

void CRozReader::ReadByteVector(std::vector<BYTE>* pVector)
{
    WORD length = 0;
    ReadRaw(&length, 2);
    pVector->assign(size_t(FitCount(length, 1)), 0);
    TakeBytes(pVector->data(), int(pVector->size()));
}

RozRecordFrame CRozReader::ReadRecordFrame()
{
    RozRecordFrame frame;
    frame.start = m_nPosition;
    ReadRaw(&frame.tag, 4);
    ReadRaw(&frame.length, 2);
    ReadRaw(&frame.id, 4);
    m_nRecordEnd = frame.End();
    return frame;
}

int CRozReader::FitCount(long long nStored, int nSmallestItem) const
{
    const int left = std::max(GetRecordEnd() - m_nPosition, 0);
    return int(std::clamp<long long>(nStored, 0, left / std::max(nSmallestItem, 1)));
}

namespace {

// A 16-bit count, then as many 32-bit ids as the record can hold.
template <class TIds>
void ReadCountedIds(CRozReader* pReader, TIds& ids)
{
    WORD count = 0;
    pReader->ReadRaw(&count, 2);
    // Every place is read below: sized, not filled first.
    ids.resize(size_t(pReader->FitCount(count, 4)));
    for (int& id : ids)
        pReader->ReadRaw(&id, 4);
}

} // namespace

void CRozReader::ReadIdVector(std::vector<int>* pVector)
{
    ReadCountedIds(this, *pVector);
}

void CRozReader::ReadIdVector(const CLinkIdRow& row)
{
    ReadCountedIds(this, row);
}

void CRozReader::SkipOptionalBlock()
{
    BYTE flag = 0;
    ReadRaw(&flag, 1);
    if (flag == 0)
        return;
    int ignored = 0;
    ReadRaw(&ignored, 4);
    int count = 0;
    ReadRaw(&count, 4);
    Skip(std::max(count, 0));
    ReadRaw(&count, 4);
    Skip(int(std::clamp<long long>(2LL * count, 0, INT_MAX)));
    // Two lists of optional 8-byte items.
    for (int list = 0; list < 2; ++list) {
        ReadRaw(&count, 4);
        for (int i = 0; i < count && m_nPosition < m_nSize; ++i) {
            BYTE present = 0;
            ReadRaw(&present, 1);
            if (present != 0)
                Skip(8);
        }
    }
}

// ------------------------------------------------------------------- writer

CRozWriter::CRozWriter(const CString& strFileName)
    : m_pBuffer(ResizeRozBuffer(nullptr, kInitialCapacity))
    , m_strFileName(strFileName)
{
}

CRozWriter::~CRozWriter()
{
    ReleaseRozBuffer(m_pBuffer.release(), m_nCapacity);
}

void CRozWriter::Reserve(int nCount)
{
    if (m_nLength + nCount < m_nCapacity)
        return;
    int capacity = m_nCapacity;
    while (m_nLength + nCount >= capacity)
        capacity *= 2;
    if (capacity == m_nCapacity)
        return;
    if (capacity > kLargeScoreBytes) {
        // A buffer this long holds a large score: it is taken afresh in
        // large pages and mapped whole, instead of growing step by step
        // through fresh small pages, each of which costs a fault when first
        // written (most of the first save of a large score).
        bool bFresh = false;
        BYTE* pBuffer = NewLargeRozBuffer(capacity, &capacity, &bFresh);
        if (bFresh)
            MapRozBufferPages(pBuffer, size_t(capacity));
        std::memcpy(pBuffer, m_pBuffer.get(), size_t(m_nLength));
        ReleaseRozBuffer(m_pBuffer.release(), m_nCapacity);
        m_pBuffer.reset(pBuffer);
        m_nCapacity = capacity;
        return;
    }
    // On failure realloc keeps the old buffer, which the writer still owns.
    BYTE* pBuffer = ResizeRozBuffer(m_pBuffer.get(), capacity);
    (void)m_pBuffer.release();
    m_pBuffer.reset(pBuffer);
    MapRozBufferPages(pBuffer + m_nLength, size_t(capacity - m_nLength));
    m_nCapacity = capacity;
}

void CRozWriter::Append(const void* pSource, int nCount)
{
    if (nCount <= 0)
        return;
    Reserve(nCount);
    std::memcpy(m_pBuffer.get() + m_nLength, pSource, size_t(nCount));
    m_nLength += nCount;
}

void CRozWriter::WriteBytes(const void* pSource, int nCount)
{
    Append(pSource, nCount);
}

void CRozWriter::WriteBlob(const void* pSource, int nLength)
{
    if (nLength > ROZ_MAX_FIELD_LENGTH) {
        LOG(WARNING) << "ROZ blob of " << nLength << " bytes cut to " << ROZ_MAX_FIELD_LENGTH;
        nLength = ROZ_MAX_FIELD_LENGTH;
    }
    const WORD length = WORD(std::max(nLength, 0));
    WriteRaw(&length, 2);
    Append(pSource, length);
}

void CRozWriter::WriteStringBytes(const char* pSource, int nLength, int nEncoding)
{
    if (nLength > ROZ_MAX_FIELD_LENGTH) {
        LOG(WARNING) << "ROZ string of " << nLength << " bytes cut to fit its length field";
        nLength = nEncoding == STREAM_ENCODING_UTF8 ? Utf8PrefixLength(pSource, nLength, ROZ_MAX_FIELD_LENGTH)
                                                    : ROZ_MAX_FIELD_LENGTH;
    }
    const BYTE encoding = BYTE(nEncoding);
    const WORD length = WORD(std::max(nLength, 0));
    WriteRaw(&encoding, 1);
    WriteRaw(&length, 2);
    Append(pSource, length);
}

void CRozWriter::WriteCString(const CString& text, int nSourceEncoding)
{
    const CString utf8 = nSourceEncoding == STREAM_ENCODING_UTF8 ? text : EncodingToUtf8(text, nSourceEncoding);
    WriteStringBytes(utf8.GetString(), utf8.GetLength(), STREAM_ENCODING_UTF8);
}

void CRozWriter::WriteString(const std::string& text, int nSourceEncoding)
{
    const std::string utf8 = EncodingToUtf8(text, nSourceEncoding);
    WriteStringBytes(utf8.data(), int(utf8.size()), STREAM_ENCODING_UTF8);
}

void CRozWriter::BeginRecord(DWORD nTag, DWORD nId)
{
    if (m_nRecordStart >= 0) {
        // The open record would keep a zero length, which ends every read of
        // the stream there: such a stream is not saved.
        LOG(ERROR) << "ROZ record opened inside another; the stream is refused";
        m_bFailed = true;
    }
    m_nRecordStart = m_nLength;
    const WORD placeholder = 0;
    WriteRaw(&nTag, 4);
    WriteRaw(&placeholder, 2);
    WriteRaw(&nId, 4);
}

bool CRozWriter::EndRecord()
{
    if (m_nRecordStart < 0) {
        LOG(ERROR) << "ROZ record closed without being opened";
        return false;
    }
    const int length = m_nLength - m_nRecordStart;
    if (length > ROZ_MAX_FIELD_LENGTH) {
        // A wrapped length would send every reader to the wrong place after
        // this record: the record is taken back and the stream marked failed.
        LOG(ERROR) << "ROZ record of " << length << " bytes exceeds its length field; refused";
        m_nLength = m_nRecordStart;
        m_nRecordStart = -1;
        m_bFailed = true;
        return false;
    }
    m_pBuffer[size_t(m_nRecordStart + 4)] = BYTE(length >> 8);
    m_pBuffer[size_t(m_nRecordStart + 5)] = BYTE(length);
    m_nRecordStart = -1;
    return true;
}

void CRozWriter::WriteHeader()
{
    const DWORD tag = ROZ_FORMAT_TAG;
    const WORD version = ROZ_CURRENT_VERSION;
    WriteRaw(&tag, 4);
    WriteRaw(&version, 2);
}

bool CRozWriter::Save(CFileException* pError)
{
    if (m_bFailed) {
        LOG(ERROR) << "ROZ stream with a refused record not saved: " << m_strFileName.GetString();
        return false;
    }
    return WriteWholeFile(m_strFileName.GetString(), m_pBuffer.get(), size_t(m_nLength), pError);
}

int CRozWriter::CopyBytes(CRozReader* pReader) const
{
    RozBuffer pBuffer = NewSmallRozBuffer(m_nLength);
    std::memcpy(pBuffer.get(), m_pBuffer.get(), size_t(m_nLength));
    pReader->TakeBuffer(std::move(pBuffer), m_nLength);
    return m_nLength;
}

} // namespace qv
