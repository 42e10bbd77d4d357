#include "Mac/MacMFC/Commands/CmdTarget.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/AppState.h"

namespace qv {

namespace {

// Commands after which the cursor is left as it is: closing the active
// document (its window may be gone) and 0x51FF.
constexpr UINT kIdKeepCursor = 0x51FF;

const AFX_MSGMAP_ENTRY kRootMessageEntries[] = {
    {0, 0, 0, 0, AfxSig_end, nullptr},
};
const AFX_MSGMAP kRootMessageMap = {nullptr, &kRootMessageEntries[0]};

// Answers for command-update handlers: TRUE unless the handler asked for the
// command to go on to the next target. The flag is cleared either way.
BOOL TakeUpdateAnswer(CCmdUI* pCmdUI)
{
    const BOOL bContinue = pCmdUI->m_bContinueRouting;
    pCmdUI->m_bContinueRouting = FALSE;
    return bContinue ? FALSE : TRUE;
}

// The handler's stored adjustment moves the object pointer from the
// command-target part to the start of the handler's class. The sanitizer's
// type check looks for a CCmdTarget at the adjusted address, which is wrong
// whenever the command-target part is not the first base (dialogs derive from
// a Qt class first), so that check is off here.
__attribute__((no_sanitize("vptr"))) BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, void* pExtra, const AFX_MSGMAP_ENTRY& entry,
                    AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = pTarget;
        pHandlerInfo->pmf = entry.pfn;
        return TRUE;
    }

    const AFX_PMSG pfn = entry.pfn;
    // Notification handlers take the header and result slot that the extra
    // argument points to.
    const auto* pNotify = static_cast<const AFX_NOTIFY*>(pExtra);
    auto header = [pNotify] { return pNotify != nullptr ? pNotify->pNMHDR : nullptr; };
    auto result = [pNotify] { return pNotify != nullptr ? pNotify->pResult : nullptr; };
    BOOL bResult = TRUE;
    bool bRefreshCursor = false;

    switch (entry.nSig) {
    case AfxSig_vv:
        (pTarget->*pfn)();
        break;
    case AfxSigCmd_v:
        (pTarget->*pfn)();
        bRefreshCursor = true;
        break;
    case AfxSigCmd_b:
        bResult = (pTarget->*AfxHandlerAs<BOOL (CCmdTarget::*)()>(pfn))();
        bRefreshCursor = true;
        break;
    case AfxSigCmd_RANGE:
        (pTarget->*AfxHandlerAs<void (CCmdTarget::*)(UINT)>(pfn))(nID);
        bRefreshCursor = true;
        break;
    case AfxSigCmd_EX:
        bResult = (pTarget->*AfxHandlerAs<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
        bRefreshCursor = true;
        break;
    case AfxSigNotify_v:
        (pTarget->*AfxHandlerAs<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(header(), result());
        break;
    case AfxSigNotify_b:
        bResult = (pTarget->*AfxHandlerAs<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(header(), result());
        break;
    case AfxSigNotify_RANGE:
        (pTarget->*AfxHandlerAs<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, header(), result());
        break;
    case AfxSigNotify_EX:
        bResult = (pTarget->*AfxHandlerAs<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, header(), result());
        break;
    case AfxSigCmdUI: {
        // A request without an update object has nothing to update.
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (pCmdUI == nullptr)
            return TRUE;
        (pTarget->*AfxHandlerAs<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
        return TakeUpdateAnswer(pCmdUI);
    }
    case AfxSigCmdUI_RANGE: {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (pCmdUI == nullptr)
            return TRUE;
        (pTarget->*AfxHandlerAs<void (CCmdTarget::*)(CCmdUI*, UINT)>(pfn))(pCmdUI, nID);
        return TakeUpdateAnswer(pCmdUI);
    }
    case AfxSigCmd_v_pv:
        (pTarget->*AfxHandlerAs<void (CCmdTarget::*)(void*)>(pfn))(pExtra);
        bRefreshCursor = true;
        break;
    case AfxSigCmd_b_pv:
        bResult = (pTarget->*AfxHandlerAs<BOOL (CCmdTarget::*)(void*)>(pfn))(pExtra);
        bRefreshCursor = true;
        break;
    default:
        return FALSE;
    }

    // The command may have changed what the cursor should look like.
    if (bRefreshCursor && nID != ID_FILE_CLOSE && nID != kIdKeepCursor) {
        if (auto pfnRefresh = AfxGetFrameworkHooks().pfnRefreshCursorAfterCommand)
            pfnRefresh(pTarget);
    }
    return bResult;
}

} // namespace

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, int nCode, UINT nID)
{
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;

CCmdTarget::~CCmdTarget() = default;

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = WM_COMMAND;
    if (nCode != CN_UPDATE_COMMAND_UI) {
        nMsg = UINT(nCode) >> 16;
        nCode = int(UINT(nCode) & 0xFFFF);
        if (nMsg == 0)
            nMsg = WM_COMMAND;
    }

    for (const AFX_MSGMAP* pMessageMap = GetMessageMap(); pMessageMap != nullptr;
         pMessageMap = pMessageMap->pBaseMap) {
        if (const AFX_MSGMAP_ENTRY* lpEntry = AfxFindMessageEntry(pMessageMap->lpEntries, nMsg, nCode, nID))
            return DispatchCmdMsg(this, nID, pExtra, *lpEntry, pHandlerInfo);
    }
    return FALSE;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    return &kRootMessageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

void CCmdTarget::InstallEventFilters()
{
    DoNothing();
}

void CCmdTarget::OnDetachWidget()
{
    DoNothing();
}

void CCmdTarget::SetEventHandled(BOOL)
{
    DoNothing();
}

void CCmdTarget::BeginWaitCursor()
{
    if (auto pfnDoWaitCursor = AfxGetFrameworkHooks().pfnAppDoWaitCursor)
        pfnDoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (auto pfnDoWaitCursor = AfxGetFrameworkHooks().pfnAppDoWaitCursor)
        pfnDoWaitCursor(-1);
}

} // namespace qv
