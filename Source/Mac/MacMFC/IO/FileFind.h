// CFileFind: lists the entries of a folder whose names match a wildcard
// pattern ("*" any run of characters, "?" any one character; names compare
// case-sensitively). "*.*" stands for every entry, as callers written for it
// expect.
//
//     CFileFind finder;
//     BOOL bMore = finder.FindFile("folder/*.roz");
//     while (bMore) {
//         bMore = finder.FindNextFile();
//         ... finder.GetFilePath() ...  (still valid after FALSE: the last match)
//     }
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

class QDateTime;

namespace qv {

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;
    ~CFileFind() override;

    // The current match's name; empty before the first FindNextFile.
    virtual CString GetFileName() const;
    // The folder part of the pattern followed by the current match's name.
    virtual CString GetFilePath() const;
    // Answers empty.
    virtual CString GetFileTitle() const;
    // "file://" followed by GetFilePath.
    virtual CString GetFileURL() const;
    // The pattern up to and with its last '/'; empty for a pattern without one.
    virtual CString GetRoot() const;
    // The current match's times, as a calendar time (seconds, 0 for none) or a
    // UTC date-time; FALSE without a match or a place to put the time.
    virtual BOOL GetLastWriteTime(ULONGLONG* pTimeStamp) const;
    virtual BOOL GetLastWriteTime(QDateTime* pTimeStamp) const;
    virtual BOOL GetLastAccessTime(ULONGLONG* pTimeStamp) const;
    virtual BOOL GetLastAccessTime(QDateTime* pTimeStamp) const;
    // The creation time is the time the entry's metadata last changed.
    virtual BOOL GetCreationTime(ULONGLONG* pTimeStamp) const;
    virtual BOOL GetCreationTime(QDateTime* pTimeStamp) const;
    // TRUE when the current match has one of the FILE_ATTRIBUTE_* bits in dwMask.
    virtual BOOL MatchesMask(DWORD dwMask) const;
    // TRUE for a "." or ".." entry (the search reports none).
    virtual BOOL IsDots() const;
    // Starts a search; a null pattern lists the current folder, a pattern
    // without '/' searches the current folder. FALSE when nothing matches or
    // the pattern is MAX_PATH bytes or longer.
    virtual BOOL FindFile(const char* pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next match: call it once before reading the first. FALSE
    // when the match it moved to is the last one (or there is none).
    virtual BOOL FindNextFile();

    BOOL IsDirectory() const;
    // Ends the search.
    void Close();

protected:
    virtual void CloseContext();

    WIN32_FIND_DATAA* m_pFoundInfo;
    WIN32_FIND_DATAA* m_pNextInfo;
    HANDLE m_hContext;
    CString m_strRoot;

private:
    // The folder searched, with its trailing '/'.
    CString SearchFolder() const;
    BOOL GetTime(QDateTime WIN32_FIND_DATAA::*pTime, QDateTime* pDateTime) const;
    BOOL GetTime(QDateTime WIN32_FIND_DATAA::*pTime, ULONGLONG* pTimeStamp) const;
};

} // namespace qv
