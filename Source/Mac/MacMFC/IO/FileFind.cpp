/*
 * Walks the matches of a pattern with one entry of look-ahead. FindFile fetches the first match
 * into m_pNextInfo, and each FindNextFile moves that entry to m_pFoundInfo and fetches the one
 * after it, so its result tells whether another match follows, not whether the current one is
 * valid. The getters read m_pFoundInfo, which is null until the first FindNextFile.
 */
#include "Mac/MacMFC/IO/FileFind.h"

#include "Mac/MacMFC/IO/File.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstring>
#include <utility>

namespace qv {

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind()
    : m_pFoundInfo(nullptr)
    , m_pNextInfo(nullptr)
    , m_hContext(nullptr)
{
}

CFileFind::~CFileFind()
{
    // During destruction the virtual CloseContext called from here resolves to this class's
    // version, not to an override in a derived class.
    Close();
}

BOOL CFileFind::FindFile(const char* pstrName, DWORD)
{
    // Ends an earlier search first, so even a refused pattern leaves no old match readable.
    Close();
    CString strPattern = pstrName != nullptr ? pstrName : "*.*";
    if (strPattern.GetLength() >= MAX_PATH)
        return FALSE;

    const int nSlash = strPattern.ReverseFind('/');
    m_strRoot = strPattern.Left(nSlash + 1);
    CString strNames = strPattern.Mid(nSlash + 1);
    if (strNames == "*.*")
        strNames = "*"; // every entry, with or without an extension

    m_pNextInfo = new WIN32_FIND_DATAA{};
    m_hContext = FindFirstFileA(SearchFolder() + strNames, m_pNextInfo);
    if (m_hContext == INVALID_HANDLE_VALUE) {
        Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_hContext == nullptr || m_hContext == INVALID_HANDLE_VALUE)
        return FALSE;
    if (m_pFoundInfo == nullptr)
        m_pFoundInfo = new WIN32_FIND_DATAA{};
    // Swapping reuses the two buffers: the old match becomes the space for the next read. With
    // matches A and B, the first call returns TRUE at A, the second FALSE at B.
    std::swap(m_pFoundInfo, m_pNextInfo);
    if (FindNextFileA(m_hContext, m_pNextInfo))
        return TRUE;
    // The match just reached is the last: it stays readable, and later calls
    // answer FALSE without moving.
    CloseContext();
    // A null handle makes later calls stop at the first test and keeps Close from closing the
    // search twice.
    m_hContext = nullptr;
    return FALSE;
}

void CFileFind::Close()
{
    delete m_pFoundInfo;
    m_pFoundInfo = nullptr;
    delete m_pNextInfo;
    m_pNextInfo = nullptr;
    if (m_hContext != nullptr && m_hContext != INVALID_HANDLE_VALUE)
        CloseContext();
    m_hContext = nullptr;
}

void CFileFind::CloseContext()
{
    FindClose(m_hContext);
}

CString CFileFind::SearchFolder() const
{
    // m_strRoot itself stays empty in this case, so GetFilePath gives the bare name without "./".
    return m_strRoot.IsEmpty() ? CString("./") : m_strRoot;
}

CString CFileFind::GetFileName() const
{
    return m_pFoundInfo != nullptr ? CString(m_pFoundInfo->cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    return m_strRoot + GetFileName();
}

CString CFileFind::GetFileTitle() const
{
    return CString();
}

CString CFileFind::GetFileURL() const
{
    return "file://" + GetFilePath();
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

BOOL CFileFind::GetTime(QDateTime WIN32_FIND_DATAA::*pTime, QDateTime* pDateTime) const
{
    if (m_pFoundInfo == nullptr || pDateTime == nullptr)
        return FALSE;
    *pDateTime = m_pFoundInfo->*pTime;
    return TRUE;
}

BOOL CFileFind::GetTime(QDateTime WIN32_FIND_DATAA::*pTime, ULONGLONG* pTimeStamp) const
{
    if (m_pFoundInfo == nullptr || pTimeStamp == nullptr)
        return FALSE;
    *pTimeStamp = ULONGLONG(FileTimeToCTime(m_pFoundInfo->*pTime).GetTime());
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(ULONGLONG* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastWriteTime, pTimeStamp);
}

BOOL CFileFind::GetLastWriteTime(QDateTime* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastWriteTime, pTimeStamp);
}

BOOL CFileFind::GetLastAccessTime(ULONGLONG* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastAccessTime, pTimeStamp);
}

BOOL CFileFind::GetLastAccessTime(QDateTime* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftLastAccessTime, pTimeStamp);
}

BOOL CFileFind::GetCreationTime(ULONGLONG* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftCreationTime, pTimeStamp);
}

BOOL CFileFind::GetCreationTime(QDateTime* pTimeStamp) const
{
    return GetTime(&WIN32_FIND_DATAA::ftCreationTime, pTimeStamp);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    // One shared bit is enough; the entry need not have all the bits of dwMask.
    return m_pFoundInfo != nullptr && (m_pFoundInfo->dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDirectory() const
{
    if (m_pFoundInfo == nullptr)
        return FALSE;
    // Asks the disk at the time of the call and follows links, so a link to a folder counts as a
    // folder.
    return QFileInfo((SearchFolder() + GetFileName()).ToQString()).isDir();
}

BOOL CFileFind::IsDots() const
{
    // Also guards the reads below, since IsDirectory is FALSE without a current match.
    if (!IsDirectory())
        return FALSE;
    return std::strcmp(m_pFoundInfo->cFileName, ".") == 0 || std::strcmp(m_pFoundInfo->cFileName, "..") == 0;
}

} // namespace qv
