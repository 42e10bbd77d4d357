/*
 * Keeps a fixed number of file paths, newest first, and shows them as numbered menu items.
 * ReadList fills the slots through the profile hooks, Add and Remove change them in memory, and
 * WriteList stores them, so a change lasts only if WriteList runs afterwards. UpdateMenu rebuilds
 * the menu items from the slots and stops at the first empty one. The hooks are one shared object,
 * and either pointer in it may be null.
 */
#include "Mac/MacMFC/App/RecentFileList.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/Frames/Menu.h"

#include <algorithm>

namespace qv {

namespace {

AfxProfileHooks s_profileHooks;

} // namespace

AfxProfileHooks& AfxGetProfileHooks()
{
    return s_profileHooks;
}

CRecentFileList::CRecentFileList(int nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(std::max(nSize, 0))
    , m_arrNames(size_t(m_nSize))
    , m_strSectionName(lpszSection)
    , m_strEntryFormat(lpszEntryFormat)
    , m_nStart(nStart)
    , m_nMaxDisplayLength(nMaxDispLen)
{
}

CRecentFileList::~CRecentFileList() = default;

CString CRecentFileList::EntryName(int nIndex) const
{
    CString strEntry;
    strEntry.Format(m_strEntryFormat.GetString(), nIndex + 1);
    return strEntry;
}

void CRecentFileList::Remove(int nIndex)
{
    // The range check also covers a size of 0, so the last-slot index below cannot wrap.
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[size_t(i)] = m_arrNames[size_t(i) + 1];
    m_arrNames[size_t(m_nSize) - 1].Empty();
}

void CRecentFileList::Add(const char* lpszPathName)
{
    char szFullPath[MAX_PATH];
    // The length test comes before AfxFullPath because the buffer holds MAX_PATH bytes. A bad path
    // throws even when the list has size 0.
    if (lpszPathName == nullptr || CString(lpszPathName).GetLength() >= MAX_PATH
        || !AfxFullPath(szFullPath, lpszPathName))
        AfxThrowFileException(CFileException::badPath, -1, nullptr);
    if (m_nSize == 0)
        return;

    int iMRU = m_nSize - 1; // the entry to overwrite: a match, else the last one
    // The last slot needs no compare, as a match there and no match give the same index. With A,
    // B, C, D, adding C finds 2 and leaves C, A, B, D.
    for (int i = 0; i < m_nSize - 1; ++i) {
        if (AfxComparePath(m_arrNames[size_t(i)], szFullPath)) {
            iMRU = i;
            break;
        }
    }
    for (int i = iMRU; i > 0; --i)
        m_arrNames[size_t(i)] = m_arrNames[size_t(i) - 1];
    m_arrNames[0] = szFullPath;
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, const char*, int, BOOL) const
{
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[size_t(nIndex)].IsEmpty())
        return FALSE;
    strName = m_arrNames[size_t(nIndex)];
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    if (m_strPlaceholderText.IsEmpty() && pCmdUI->m_pMenu != nullptr)
        GetMenuString(pCmdUI->m_pMenu, pCmdUI->m_nID, m_strPlaceholderText, MF_BYCOMMAND);

    if (m_nSize == 0 || m_arrNames[0].IsEmpty()) {
        // No recent files: the placeholder item stays, greyed.
        if (!m_strPlaceholderText.IsEmpty())
            pCmdUI->SetText(m_strPlaceholderText);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (pCmdUI->m_pMenu == nullptr)
        return;

    // Removal goes by command ID and must finish before the insert loop, which advances m_nID.
    for (int i = 0; i < m_nSize; ++i)
        RemoveMenu(pCmdUI->m_pMenu, pCmdUI->m_nID + UINT(i), MF_BYCOMMAND);

    CString strName;
    for (int i = 0; i < m_nSize; ++i) {
        if (!GetDisplayName(strName, i, nullptr, 0))
            break;
        CString strLabel;
        // The mask wraps the numbers at 16: with m_nStart 0, entry 0 is labelled 1 and entry 15 is
        // labelled 0.
        strLabel.Format("%d ", (m_nStart + i + 1) & 15);
        strLabel += strName;
        InsertMenu(pCmdUI->m_pMenu, pCmdUI->m_nIndex, MF_BYPOSITION, pCmdUI->m_nID, strLabel);
        ++pCmdUI->m_nIndex;
        ++pCmdUI->m_nID;
    }

    --pCmdUI->m_nIndex; // the last item added
    pCmdUI->m_nIndexMax = UINT(GetMenuItemCount(pCmdUI->m_pMenu));
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList()
{
    for (int i = 0; i < m_nSize; ++i) {
        m_arrNames[size_t(i)] = s_profileHooks.pfnGetProfileString != nullptr
            ? s_profileHooks.pfnGetProfileString(m_strSectionName, EntryName(i), "")
            : CString();
    }
}

void CRecentFileList::WriteList()
{
    if (s_profileHooks.pfnWriteProfileString == nullptr)
        return;
    // Deleting the section first drops numbered entries that a shorter list no longer uses.
    s_profileHooks.pfnWriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        if (!m_arrNames[size_t(i)].IsEmpty())
            s_profileHooks.pfnWriteProfileString(m_strSectionName, EntryName(i), m_arrNames[size_t(i)]);
    }
}

} // namespace qv
