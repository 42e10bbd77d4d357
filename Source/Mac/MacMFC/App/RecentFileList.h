// The most-recently-used file list behind the File menu's recent-file
// entries, kept in a settings section with one numbered entry per file.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CCmdUI;

// The application's profile functions through which the list is read and
// written; the application installs them. Without them the list reads
// nothing and writes nothing.
struct AfxProfileHooks {
    CString (*pfnGetProfileString)(const char* lpszSection, const char* lpszEntry, const char* lpszDefault) = nullptr;
    // A null value deletes the entry; a null entry and value delete the section.
    BOOL (*pfnWriteProfileString)(const char* lpszSection, const char* lpszEntry, const char* lpszValue) = nullptr;
};
AfxProfileHooks& AfxGetProfileHooks();

class CRecentFileList {
public:
    // nStart: number of the first entry's label minus 1; lpszEntryFormat
    // names the entries from their number (1 to nSize), e.g. "File%d".
    CRecentFileList(int nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                    int nMaxDispLen = 30);
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;
    virtual ~CRecentFileList();

    int GetSize() const { return m_nSize; }
    const CString& operator[](int nIndex) const { return m_arrNames[size_t(nIndex)]; }

    // Empties entry nIndex and moves the later entries up.
    virtual void Remove(int nIndex);
    // Puts the full path first; an entry with the same path moves up to the
    // top, otherwise the last entry drops out. Paths differ by case on this
    // platform. Throws a CFileException (bad path) for a null path, one of
    // MAX_PATH bytes or more, or one that cannot be made absolute; the list is
    // then unchanged.
    virtual void Add(const char* lpszPathName);
    // The full path of entry nIndex; FALSE when the entry is empty. The
    // current-directory arguments are not used: labels show full paths.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, const char* lpszCurDir, int nCurDir,
                                BOOL bAtLeastName = TRUE) const;
    // Shows the entries as numbered items in place of the command's menu item,
    // or keeps the item greyed with its first label when the list is empty.
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    virtual void ReadList();
    // Replaces the whole settings section by the used entries.
    virtual void WriteList();

    int m_nSize;
    std::vector<CString> m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nStart;
    int m_nMaxDisplayLength; // kept, not applied
    CString m_strPlaceholderText;   // label of the menu's placeholder item, saved on the first menu update

private:
    CString EntryName(int nIndex) const;
};

} // namespace qv
