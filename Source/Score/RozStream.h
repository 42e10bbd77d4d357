// The byte level of the program's ROZ format: score files, templates,
// recovery copies, the score clipboard and the page-layout library.
//
// CRozReader holds a whole stream in memory with a read position; CRozWriter
// collects a whole stream in a growable buffer until it is saved or handed to
// a reader. Scalars are big-endian; strings carry an encoding byte from
// version 583 on, a u16 length and their bytes; a record is framed by its
// four-character tag, its u16 total length and its u32 object id.
//
// Reads never touch bytes outside the buffer: a read that runs past the end
// of a truncated stream yields zeros for the missing bytes and leaves the
// position at the size, where the record loop stops. A stored count is
// bounded by the bytes left in its record (FitCount).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Properties/PropertyStream.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/DrumSetMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class CDocument;
class CLinkIdRow;
class CFileException;
class CRozWriter;

// Header tags: the one written, and the older one the score loader also accepts.
inline constexpr DWORD ROZ_FORMAT_TAG = 0x524F5A20;      // "ROZ "
inline constexpr DWORD ROZ_OLD_FORMAT_TAG = 0x5A415649;  // "ZAVI"
// The version the writer stores, and the first version whose strings carry an encoding byte.
inline constexpr WORD ROZ_CURRENT_VERSION = 586;
inline constexpr WORD ROZ_FIRST_ENCODED_VERSION = 583;
// Encodings of stream strings: 1 is ISO 8859-1; 3 (STREAM_ENCODING_UTF8) and
// every other value are UTF-8.
inline constexpr int ROZ_ENCODING_LATIN1 = 1;
// The frame in front of a record's body: tag, total length and id.
inline constexpr int ROZ_RECORD_HEADER_SIZE = 10;
// The largest string, blob or record the u16 length fields can describe.
inline constexpr int ROZ_MAX_FIELD_LENGTH = 0xFFFF;

// Text in the given encoding to UTF-8 (unchanged for UTF-8; malformed UTF-8
// becomes U+FFFD for encodings other than 1 and 3).
CString EncodingToUtf8(const CString& text, int nEncoding);
std::string EncodingToUtf8(const std::string& text, int nEncoding);
// UTF-8 text to the given encoding (unchanged for UTF-8).
CString EncodingFromUtf8(const CString& text, int nEncoding);
std::string EncodingFromUtf8(const std::string& text, int nEncoding);
// Text from one encoding to another, through UTF-8.
CString ConvertEncoding(const CString& text, int nFrom, int nTo);
std::string ConvertEncoding(const std::string& text, int nFrom, int nTo);

// The frame in front of a record's body, as read: where the record starts,
// its tag, its total length (from the first byte of its tag) and its id.
struct RozRecordFrame {
    int start = 0;
    DWORD tag = 0;
    WORD length = 0;
    DWORD id = 0;

    // Where the next record starts by this record's length.
    int End() const { return start + int(length); }
};

// A stream's bytes, held through malloc: a large buffer goes on from a
// reader to the next large save, and a writer's grows by realloc.
struct FreeRozBuffer {
    void operator()(BYTE* pBuffer) const;
};
using RozBuffer = std::unique_ptr<BYTE[], FreeRozBuffer>;

class CRozReader final : public IPropertyStreamReader {
public:
    // A reader of the named file (UTF-8; a name beginning with ':' is a
    // program resource). It holds no bytes until Load; ReadHeader then sets
    // the format tag and version.
    CRozReader(const CString& strFileName, CDocument* pDocument);
    // A reader over a copy of what the writer wrote: version 586, position 0.
    CRozReader(const CRozWriter& writer, CDocument* pDocument);
    CRozReader(const CRozReader&) = delete;
    CRozReader& operator=(const CRozReader&) = delete;
    ~CRozReader() override;

    // Reads the whole file into memory. False when a file that is not a
    // resource cannot be opened, is not a regular file (a folder, a device)
    // or is too large for a stream; a missing resource gives true with no bytes.
    bool Load();
    // The u32 format tag and the u16 version.
    void ReadHeader();

    void ReadRaw(void* pDestination, int nWidth) override;
    // n bytes as they stand in the stream (no byte-order reversal).
    void ReadBytes(void* pDestination, int nCount);
    CString ReadCString(CString* pResult, int nWantedEncoding) override;
    void ReadString(std::string* pResult, int nWantedEncoding);
    // A string into a fixed character field the caller has cleared: at most
    // nCapacity bytes are kept (a field filled to its capacity has no
    // terminator); the position moves past the whole stored string.
    void ReadFixedString(char* pField, int nCapacity, int nWantedEncoding);
    // A blob: at most nCapacity bytes reach pDestination, the rest is
    // skipped. Returns the stored length.
    int ReadBlob(void* pDestination, int nCapacity) override;
    void ReadByteVector(std::vector<BYTE>* pVector);
    // The frame of the record at the position; the position moves to its body.
    RozRecordFrame ReadRecordFrame();
    void ReadIdVector(std::vector<int>* pVector);
    void ReadIdVector(const CLinkIdRow& row);
    // Reads past the optional block of the score body (a flag byte, and when
    // it is not 0 a run of counted fields whose content nothing uses).
    void SkipOptionalBlock();

    WORD GetVersion() const override { return m_nVersion; }
    void SetVersion(WORD nVersion) { m_nVersion = nVersion; }
    int GetPosition() const override { return m_nPosition; }
    void SetPosition(int nPosition) override;
    int GetSize() const { return m_nSize; }
    // Where the bytes of the record whose frame was read last end (at most
    // the size; the size before any frame): a count read in a record's body
    // cannot describe more than that record holds.
    int GetRecordEnd() const { return m_nRecordEnd < 0 ? m_nSize : std::min(m_nRecordEnd, m_nSize); }
    // A stored count of items that take at least nSmallestItem bytes each,
    // bounded by how many the rest of the record can hold: a damaged count
    // must not make a reader allocate or read more than its record has.
    int FitCount(long long nStored, int nSmallestItem) const;
    // True while the position is inside the record (before any frame: the stream).
    bool InRecord() const { return m_nPosition < GetRecordEnd(); }
    DWORD GetFormatTag() const { return m_nFormatTag; }
    const CString& GetFileName() const { return m_strFileName; }
    CDocument* GetDocument() const { return m_pDocument; }
    const BYTE* GetBuffer() const { return m_pBuffer.get(); }
    // Streams older than version 576 keep one drum-set map for the whole
    // score: the score body reads it here and every staff copies it.
    CDrumSetMap& GetDrumSetMap() { return m_drumSetMap; }

private:
    friend class CRozWriter; // CopyBytes hands its bytes over

    // nCapacity: how many bytes the buffer holds, when it is a large one
    // that may serve the next large save; 0 otherwise.
    void TakeBuffer(RozBuffer pBuffer, int nSize, int nCapacity = 0);
    // ReadRaw of a scalar that does not fit in the bytes left: what is
    // there, and zeros for the bytes past the end.
    void ReadRawNearEnd(void* pDestination, int nWidth);
    // Copies up to nCount bytes at the position to pDestination (zeros for
    // the bytes past the end) and moves the position past them, at most to the size.
    void TakeBytes(void* pDestination, int nCount);
    // Skips nCount bytes, at most to the size.
    void Skip(int nCount);
    // The encoding byte (or 1 before version 583) and the u16 length.
    int ReadStringPrefix(int* pLength);
    // A string's bytes up to its first NUL, in nWantedEncoding.
    std::string ReadStringText(int nWantedEncoding);

    RozBuffer m_pBuffer;
    int m_nCapacity = 0;
    CString m_strFileName;
    int m_nSize = 0;
    int m_nPosition = 0;
    int m_nRecordEnd = -1;
    CDocument* m_pDocument = nullptr;
    DWORD m_nFormatTag = 0;
    WORD m_nVersion = 0;
    CDrumSetMap m_drumSetMap;
};

class CRozWriter final : public IPropertyStreamWriter {
public:
    static constexpr int kInitialCapacity = 102400;

    // A writer for the named file (empty for a stream that stays in memory).
    explicit CRozWriter(const CString& strFileName = CString());
    CRozWriter(const CRozWriter&) = delete;
    CRozWriter& operator=(const CRozWriter&) = delete;
    ~CRozWriter() override;

    void WriteRaw(const void* pSource, int nWidth) override;
    // n bytes as they stand (no byte-order reversal), the counterpart of
    // CRozReader::ReadBytes.
    void WriteBytes(const void* pSource, int nCount);
    // A u16 length and the bytes (at most 65535 of them are kept).
    void WriteBlob(const void* pSource, int nLength);
    // The encoding byte, a u16 length and the bytes (at most 65535, cut at a
    // character boundary for UTF-8).
    void WriteStringBytes(const char* pSource, int nLength, int nEncoding);
    void WriteCString(const CString& text, int nSourceEncoding) override;
    void WriteString(const std::string& text, int nSourceEncoding);

    // Opens a record: tag, a length filled in by EndRecord, id. Records do
    // not nest: opening one while another is open marks the writer failed.
    void BeginRecord(DWORD nTag, DWORD nId);
    // Closes the open record by storing its total length. A record longer
    // than the u16 length field can describe is refused: its bytes are
    // taken back, the writer is marked failed (Save then refuses to write)
    // and the result is false.
    bool EndRecord();
    // "ROZ " and version 586.
    void WriteHeader();

    // Writes the whole buffer to the file through a mirror beside it, which
    // replaces the file only once every byte is on disk: a failed save leaves
    // an existing file as it was. False when the file cannot be written or
    // the writer has failed; *pError then says why the file could not be
    // written (a full disk, access denied, a locked file), when given.
    bool Save(CFileException* pError = nullptr);
    // True once a record was refused or opened inside another; nothing of
    // such a stream is saved.
    bool HasFailed() const { return m_bFailed; }
    // Gives the reader a copy of the written bytes; returns their count.
    int CopyBytes(CRozReader* pReader) const;

    int GetLength() const { return m_nLength; }
    int GetCapacity() const { return m_nCapacity; }
    int GetRecordStart() const { return m_nRecordStart; }
    const BYTE* GetBuffer() const { return m_pBuffer.get(); }
    const CString& GetFileName() const { return m_strFileName; }

private:
    // Makes room for nCount more bytes (the capacity doubles when the
    // length would reach it) and appends them.
    void Append(const void* pSource, int nCount);
    void Reserve(int nCount);

    RozBuffer m_pBuffer;
    int m_nCapacity = kInitialCapacity;
    int m_nLength = 0;
    int m_nRecordStart = -1;
    CString m_strFileName;
    bool m_bFailed = false;
};

// One big-endian scalar of the type's width, read or written.
template <class Scalar>
Scalar ReadScalar(CRozReader* pReader)
{
    Scalar value{};
    pReader->ReadRaw(&value, int(sizeof value));
    return value;
}

// Every scalar of a file comes through here: its bytes come out of the
// buffer turned round. Inline (the reader is final), so that a scalar of a
// known width costs a few loads.
inline void CRozReader::ReadRaw(void* pDestination, int nWidth)
{
    if (nWidth < 0 || nWidth > 8 || m_nSize - m_nPosition < nWidth) {
        ReadRawNearEnd(pDestination, nWidth);
        return;
    }
    const BYTE* pIn = m_pBuffer.get() + m_nPosition;
    // The common widths turn round in one instruction; the compiler left the
    // byte loop a load and a store a byte.
    switch (nWidth) {
    case 2: {
        std::uint16_t value;
        std::memcpy(&value, pIn, 2);
        value = __builtin_bswap16(value);
        std::memcpy(pDestination, &value, 2);
        break;
    }
    case 4: {
        std::uint32_t value;
        std::memcpy(&value, pIn, 4);
        value = __builtin_bswap32(value);
        std::memcpy(pDestination, &value, 4);
        break;
    }
    default: {
        auto* pOut = static_cast<BYTE*>(pDestination);
        for (int i = 0; i < nWidth; ++i)
            pOut[i] = pIn[nWidth - 1 - i];
        break;
    }
    }
    m_nPosition += nWidth;
}

// Every scalar of a file comes through here: its bytes go into the buffer
// turned round. Inline (the writer is final), so that a scalar of a known
// width costs a few stores.
inline void CRozWriter::WriteRaw(const void* pSource, int nWidth)
{
    nWidth = std::clamp(nWidth, 0, 8);
    if (m_nLength + nWidth >= m_nCapacity)
        Reserve(nWidth);
    const auto* pIn = static_cast<const BYTE*>(pSource);
    BYTE* pOut = m_pBuffer.get() + m_nLength;
    for (int i = 0; i < nWidth; ++i)
        pOut[i] = pIn[nWidth - 1 - i];
    m_nLength += nWidth;
}

template <class Scalar>
void WriteScalar(CRozWriter* pWriter, Scalar value)
{
    pWriter->WriteRaw(&value, int(sizeof value));
}

} // namespace qv
