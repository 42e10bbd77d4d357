// CMidiFileBuffer: the bytes of one Standard MIDI File being read or
// written, with a cursor, the big-endian and variable-length primitives of
// the format, and the whole-file load and save. The writer assembles a file
// here and saves it in one call; the reader loads a file and walks it.
//
// Every read is bounded: by the logical size, and by a read end the reader
// sets to the end of the chunk it is in, so that a length the file claims
// can never take a read outside the chunk or the buffer.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <span>

namespace qv {

class CFileException;

class CMidiFileBuffer {
public:
    CMidiFileBuffer() = default;
    // A copy of the bytes, the cursor at 0.
    CMidiFileBuffer(int nLength, const BYTE* pBytes);
    explicit CMidiFileBuffer(const CString& strFileName);
    virtual ~CMidiFileBuffer() = default;
    CMidiFileBuffer(const CMidiFileBuffer&) = delete;
    CMidiFileBuffer& operator=(const CMidiFileBuffer&) = delete;

    const CString& GetFileName() const { return m_strFileName; }
    void SetFileName(const CString& strFileName) { m_strFileName = strFileName; }
    const CString& GetError() const { return m_strError; }
    // The translated text of the string id.
    void SetError(UINT nStringId);
    void SetErrorText(const CString& strError) { m_strError = strError; }
    void ClearError() { m_strError.Empty(); }

    // ---- size and cursor
    // Always true. A size of 0 or below frees the block. Growth at least
    // doubles the capacity; a size below half the capacity shrinks it. A
    // cursor past the new size stands at its end.
    bool SetSize(int nSize);
    // Grows the buffer when fewer than nBytes follow the cursor.
    bool Reserve(int nBytes);
    int GetSize() const { return m_nSize; }
    int GetCapacity() const { return m_nCapacity; }
    const BYTE* GetData() const { return m_pData.get(); }
    int GetCursor() const { return m_nCursor; }
    // Held to 0 .. size.
    void SetCursor(int nOffset);
    // Bytes a read may still take: up to the read end (the size without one);
    // negative when the cursor stands past it.
    int GetRemaining() const { return GetReadEnd() - m_nCursor; }
    // Reads stop at this offset (held to the size); -1 lifts the limit.
    void SetReadEnd(int nOffset) { m_nReadEnd = nOffset; }
    int GetReadEnd() const { return m_nReadEnd >= 0 && m_nReadEnd < m_nSize ? m_nReadEnd : m_nSize; }
    // The bytes from the cursor to the read end.
    std::span<const BYTE> GetRemainingBytes() const;

    // ---- writing (growing the buffer as needed)
    bool Write(int nBytes, const void* pBytes);
    bool WriteByte(BYTE byValue) { return Write(1, &byValue); }
    bool WriteBE16(int nValue);
    bool WriteBE32(DWORD dwValue);
    // The text's bytes without terminator.
    bool WriteString(const CString& str);
    // Seven bits a byte, most significant group first, bit 7 set on all but
    // the last; a value above 28 bits keeps its low 28.
    bool WriteVarLen(DWORD dwValue);

    // ---- reading (false or an empty answer, cursor unchanged, when the
    // bytes are not there)
    bool Read(int nBytes, void* pDestination);
    bool ReadByte(BYTE* pValue) { return Read(1, pValue); }
    bool ReadBE16(int* pValue);
    bool ReadBE32(DWORD* pValue);
    // 0 when fewer than 4 bytes remain.
    int ReadLE32();
    // The tag (four characters, big-endian) and the length that follows.
    // When the tag is another, the cursor stays where it was.
    bool ReadChunkHeader(DWORD dwTag, DWORD* pLength);
    CString ReadString(int nBytes);
    // At most four bytes; false (cursor unchanged) when the quantity runs
    // past the read end or is longer than four bytes.
    bool ReadVarLen(int* pValue);

    // ---- files
    // The whole named file; false when it cannot be opened or read.
    bool Load();
    // Writes the content through a mirror file: the target is replaced only
    // once all of it is on disk. With bTruncate false the bytes are appended
    // to what the file holds. False when the file cannot be written; *pError
    // then says why, when given.
    bool Save(bool bTruncate, CFileException* pError = nullptr);

    // A four-character tag as the big-endian word the file holds.
    static constexpr DWORD MakeTag(const char (&sz)[5])
    {
        return DWORD(BYTE(sz[0])) << 24 | DWORD(BYTE(sz[1])) << 16 | DWORD(BYTE(sz[2])) << 8 | DWORD(BYTE(sz[3]));
    }

private:
    std::unique_ptr<BYTE[]> m_pData;
    int m_nCursor = 0;
    int m_nSize = 0;
    int m_nCapacity = 0;
    int m_nReadEnd = -1;
    CString m_strFileName;
    CString m_strError;
};

} // namespace qv
