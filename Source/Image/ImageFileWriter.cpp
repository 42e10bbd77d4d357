/*
 * Turns the CException failures of the mirror file into return values and one lasting failure
 * flag, so that its callers need no handlers of their own. Open clears the flag, and a later
 * write, read, seek or length query that throws sets it. Commit closes the mirror file only while
 * the flag is clear and otherwise aborts it.
 */
#include "Image/ImageFileWriter.h"

#include "Mac/MacMFC/Core/Exceptions.h"

#include <cstdio>
#include <limits>

namespace qv {

CImageFileWriter::~CImageFileWriter()
{
    Discard();
}

bool CImageFileWriter::Open(const char* lpszPath)
{
    Discard();
    if (lpszPath == nullptr || lpszPath[0] == '\0')
        return false;
    // Cleared only here, so HasFailed still tells of a failure after Commit or Discard.
    m_bFailed = false;
    m_bOpen = m_file.Open(lpszPath, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary) != FALSE;
    return m_bOpen;
}

bool CImageFileWriter::Write(const void* pData, std::size_t nBytes)
{
    // The cast to a 32-bit UINT would cut a larger count: 4294967296 bytes would become 0, and the
    // write would seem to succeed.
    if (!m_bOpen || m_bFailed || nBytes > std::numeric_limits<UINT>::max()) {
        m_bFailed = true;
        return false;
    }
    try {
        m_file.Write(pData, UINT(nBytes));
        return true;
    } catch (CException* e) {
        e->Delete();
        m_bFailed = true;
        return false;
    }
}

std::size_t CImageFileWriter::Read(void* pData, std::size_t nBytes)
{
    if (!m_bOpen || nBytes > std::numeric_limits<UINT>::max())
        return 0;
    try {
        return m_file.Read(pData, UINT(nBytes));
    } catch (CException* e) {
        e->Delete();
        m_bFailed = true;
        return 0;
    }
}

std::int64_t CImageFileWriter::Seek(std::int64_t nOffset, int nWhence)
{
    if (!m_bOpen)
        return -1;
    // An unknown nWhence counts from the beginning.
    const UINT nFrom = nWhence == SEEK_CUR ? CFile::current : nWhence == SEEK_END ? CFile::end : CFile::begin;
    try {
        return std::int64_t(m_file.Seek(nOffset, nFrom));
    } catch (CException* e) {
        e->Delete();
        m_bFailed = true;
        return -1;
    }
}

std::int64_t CImageFileWriter::GetLength()
{
    if (!m_bOpen)
        return 0;
    try {
        return std::int64_t(m_file.GetLength());
    } catch (CException* e) {
        e->Delete();
        m_bFailed = true;
        return 0;
    }
}

bool CImageFileWriter::Commit()
{
    if (!m_bOpen)
        return false;
    if (m_bFailed) {
        Discard();
        return false;
    }
    try {
        m_file.Close();
    } catch (CException* e) {
        // The mirror is gone with the failure; the name is as it was.
        e->Delete();
        m_bFailed = true;
        m_bOpen = false;
        return false;
    }
    // From here on Discard returns early, so the destructor does not abort the file just closed.
    m_bOpen = false;
    return true;
}

void CImageFileWriter::Discard()
{
    if (!m_bOpen)
        return;
    m_file.Abort();
    m_bOpen = false;
}

} // namespace qv
