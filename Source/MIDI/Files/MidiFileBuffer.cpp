/*
 * Keeps a file's bytes in one growing block with a single cursor that reads and writes share. The
 * integer writers and readers go through Write and Read: Write makes room by way of Reserve and
 * SetSize, while Read refuses bytes past the read end. Load fills the block from the named file,
 * and Save writes it from its start to the logical size, wherever the cursor stands.
 */
#include "MIDI/Files/MidiFileBuffer.h"

#include "MIDI/MidiTrackEvent.h"

#include "Mac/MacMFC/IO/WholeFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qv {

CMidiFileBuffer::CMidiFileBuffer(int nLength, const BYTE* pBytes)
{
    SetSize(nLength);
    // With a null pointer the buffer still has nLength bytes, all zero from the fresh allocation.
    if (m_nSize > 0 && pBytes != nullptr)
        std::memcpy(m_pData.get(), pBytes, size_t(m_nSize));
    m_nCursor = 0;
}

CMidiFileBuffer::CMidiFileBuffer(const CString& strFileName) : m_strFileName(strFileName) {}

void CMidiFileBuffer::SetError(UINT nStringId)
{
    m_strError.LoadString(nStringId);
}

bool CMidiFileBuffer::SetSize(int nSize)
{
    if (nSize <= 0) {
        m_pData.reset();
        m_nCursor = m_nSize = m_nCapacity = 0;
        return true;
    }
    int nCapacity = m_nCapacity;
    // With a capacity of 100, size 101 gives 200 and size 500 gives 500; size 50 keeps the block
    // and size 49 shrinks it to 49. The doubling is done in 64 bits because it could overflow an
    // int.
    if (nSize > m_nCapacity)
        nCapacity = int(std::min<long long>(std::max<long long>(2LL * m_nCapacity, nSize), 0x7FFFFFFF));
    else if (nSize < m_nCapacity / 2)
        nCapacity = nSize;
    if (nCapacity != m_nCapacity) {
        auto pData = std::make_unique<BYTE[]>(size_t(nCapacity));
        // m_nSize is still the old size here, so the copy takes only bytes that both sizes cover;
        // it must not be updated earlier.
        if (m_pData != nullptr)
            std::memcpy(pData.get(), m_pData.get(), size_t(std::min(m_nSize, nSize)));
        m_pData = std::move(pData);
        m_nCapacity = nCapacity;
    }
    m_nSize = nSize;
    m_nCursor = std::min(m_nCursor, nSize);
    return true;
}

bool CMidiFileBuffer::Reserve(int nBytes)
{
    if (nBytes < 0)
        return false;
    // Room is measured to the logical size, not to the read end, so a write in the middle
    // overwrites what is there and a read limit does not hold it back.
    if (m_nSize - m_nCursor >= nBytes)
        return true;
    // A file beyond an int's range cannot be described by its chunk lengths.
    if (static_cast<long long>(m_nCursor) + nBytes > 0x7FFFFFFF)
        return false;
    // With the cursor at 10, a size of 12 and 5 bytes to come, the size becomes 15.
    return SetSize(m_nCursor + nBytes);
}

void CMidiFileBuffer::SetCursor(int nOffset)
{
    m_nCursor = std::clamp(nOffset, 0, m_nSize);
}

std::span<const BYTE> CMidiFileBuffer::GetRemainingBytes() const
{
    const int nRemaining = GetRemaining();
    // A cursor past the read end makes this negative, which as a size_t would become a huge
    // length.
    if (nRemaining <= 0)
        return {};
    return {m_pData.get() + m_nCursor, size_t(nRemaining)};
}

bool CMidiFileBuffer::Write(int nBytes, const void* pBytes)
{
    if (nBytes <= 0)
        return nBytes == 0;
    if (!Reserve(nBytes))
        return false;
    std::memcpy(m_pData.get() + m_nCursor, pBytes, size_t(nBytes));
    m_nCursor += nBytes;
    return true;
}

bool CMidiFileBuffer::WriteBE16(int nValue)
{
    // Only the low 16 bits are kept: 480 (0x1E0) is written as 0x01, 0xE0.
    const BYTE bytes[2] = {BYTE(nValue >> 8), BYTE(nValue)};
    return Write(2, bytes);
}

bool CMidiFileBuffer::WriteBE32(DWORD dwValue)
{
    return WriteBE16(int(dwValue >> 16)) && WriteBE16(int(dwValue & 0xFFFF));
}

bool CMidiFileBuffer::WriteString(const CString& str)
{
    return Write(str.GetLength(), str.GetString());
}

bool CMidiFileBuffer::WriteVarLen(DWORD dwValue)
{
    BYTE bytes[4];
    const int nCount = EncodeMidiVarLen(dwValue, bytes);
    return Write(nCount, bytes);
}

bool CMidiFileBuffer::Read(int nBytes, void* pDestination)
{
    // With the cursor past the read end even a read of 0 bytes fails, since the remainder is
    // negative.
    if (nBytes < 0 || GetRemaining() < nBytes)
        return false;
    if (nBytes > 0)
        std::memcpy(pDestination, m_pData.get() + m_nCursor, size_t(nBytes));
    m_nCursor += nBytes;
    return true;
}

bool CMidiFileBuffer::ReadBE16(int* pValue)
{
    BYTE bytes[2];
    if (!Read(2, bytes))
        return false;
    *pValue = bytes[0] << 8 | bytes[1];
    return true;
}

bool CMidiFileBuffer::ReadBE32(DWORD* pValue)
{
    BYTE bytes[4];
    if (!Read(4, bytes))
        return false;
    *pValue = DWORD(bytes[0]) << 24 | DWORD(bytes[1]) << 16 | DWORD(bytes[2]) << 8 | DWORD(bytes[3]);
    return true;
}

int CMidiFileBuffer::ReadLE32()
{
    BYTE bytes[4];
    if (!Read(4, bytes))
        return 0;
    // The bytes are widened to DWORD first, so that the top one is not shifted into the sign bit
    // of an int.
    return int(DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24);
}

bool CMidiFileBuffer::ReadChunkHeader(DWORD dwTag, DWORD* pLength)
{
    // Asking for all 8 bytes at once means that neither ReadBE32 below can fail, so their results
    // need no check.
    if (GetRemaining() < 8)
        return false;
    const int nStart = m_nCursor;
    DWORD dwRead = 0;
    ReadBE32(&dwRead);
    if (dwRead != dwTag) {
        m_nCursor = nStart;
        return false;
    }
    ReadBE32(pLength);
    return true;
}

CString CMidiFileBuffer::ReadString(int nBytes)
{
    if (nBytes <= 0 || GetRemaining() < nBytes)
        return CString();
    CString str(reinterpret_cast<const char*>(m_pData.get() + m_nCursor), nBytes);
    m_nCursor += nBytes;
    return str;
}

bool CMidiFileBuffer::ReadVarLen(int* pValue)
{
    const int nEnd = GetReadEnd();
    int nValue = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_nCursor + i >= nEnd)
            return false;
        const BYTE by = m_pData[size_t(m_nCursor + i)];
        // Each byte adds seven low bits below those already read: 0x81 0x48 gives 1, then 1 * 128
        // + 72 = 200.
        nValue = nValue << 7 | (by & 0x7F);
        if ((by & 0x80) == 0) {
            // The cursor moves only once the last byte is found, so both failing exits leave it in
            // place.
            m_nCursor += i + 1;
            *pValue = nValue;
            return true;
        }
    }
    return false;
}

bool CMidiFileBuffer::Load()
{
    std::string content;
    if (!ReadWholeFile(m_strFileName.GetString(), &content, size_t(0x7FFFFFFF)))
        return false;
    SetSize(int(content.size()));
    if (!content.empty())
        std::memcpy(m_pData.get(), content.data(), content.size());
    // SetSize only pulls a cursor back to the new end, so a repeated load needs this reset. A read
    // end set earlier stays in force.
    m_nCursor = 0;
    return true;
}

bool CMidiFileBuffer::Save(bool bTruncate, CFileException* pError)
{
    if (bTruncate)
        return WriteWholeFile(m_strFileName.GetString(), m_pData.get(), size_t(m_nSize), pError);
    // Appending is a whole-file write too: the old content is read, the block is joined to its end
    // and the result is written.
    std::string content;
    ReadWholeFile(m_strFileName.GetString(), &content, size_t(0x7FFFFFFF));
    content.append(reinterpret_cast<const char*>(m_pData.get()), size_t(m_nSize));
    return WriteWholeFile(m_strFileName.GetString(), content.data(), content.size(), pError);
}

} // namespace qv
