/*
 * Turns a window message into a typed call of the handler named in a message map. CWnd::WindowProc
 * hands the message to OnWndMsg, which sends WM_COMMAND and WM_NOTIFY to command routing and looks
 * the others up in the chain of maps, derived class first, through a shared cache. DispatchWndMsg
 * then unpacks wParam and lParam as the entry's signature code prescribes. Messages that concern a
 * control can come back through OnChildNotify, which renumbers them and runs them through the
 * control's own maps. A BOOL result tells handled from unhandled; the message's answer travels
 * separately, through a result pointer.
 */
#include "Mac/MacMFC/Windows/MsgDispatch.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QWidget>

#include <cstdint>

namespace qv {

namespace {

// One slot of the lookup cache: the last message looked up from a map and the
// entry found for it. Maps are static, so a slot never goes stale.
struct DispatchCacheSlot {
    UINT nMsg = 0;
    // Null in a filled slot is an answer too: the chain was searched and has no entry, so the
    // search isn't repeated.
    const AFX_MSGMAP_ENTRY* lpEntry = nullptr;
    const AFX_MSGMAP* pMap = nullptr;
};

// Slot numbers are made by masking, so the table size must stay a power of two: 0x1FF gives 512
// slots.
constexpr UINT kCacheMask = 0x1FF;
DispatchCacheSlot s_dispatchCache[kCacheMask + 1];

// Mixes the message number with the low address bits of the map. Message 0x111 and a map address
// ending in 0x640 give 0x111 ^ 0x040 = slot 0x151. Different pairs can share a slot, so a caller
// must compare both nMsg and pMap before using the entry.
DispatchCacheSlot& CacheSlot(UINT nMsg, const AFX_MSGMAP* pMap)
{
    const auto nMapBits = UINT(reinterpret_cast<std::uintptr_t>(pMap) & 0xFFFFFFFFu);
    return s_dispatchCache[(nMsg ^ nMapBits) & kCacheMask];
}

// The entry of a registered message: its signature field holds the address of
// the variable with the registered number.
const AFX_MSGMAP_ENTRY* FindRegisteredEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg)
{
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
        // The number test must come first: in other entries nSig is a small signature code, and
        // reading through it as an address would crash. The variable must hold its registered
        // number before the message is first dispatched, since a failed search is cached as well.
        if (lpEntry->nMessage == kRegisteredMessageBase && *reinterpret_cast<const UINT*>(lpEntry->nSig) == nMsg)
            return lpEntry;
    }
    return nullptr;
}

// Walks from the class's own map towards its bases, so the first match, that of the most derived
// class, overrides the others. Numbers from 0xC000 up are compared with the registered variables,
// lower ones with the entry's own number. A null map gives null.
const AFX_MSGMAP_ENTRY* FindEntryInChain(const AFX_MSGMAP* pMap, UINT nMsg)
{
    for (; pMap != nullptr; pMap = pMap->pBaseMap) {
        const AFX_MSGMAP_ENTRY* lpEntry = nMsg < kRegisteredMessageBase
                                              ? AfxFindMessageEntry(pMap->lpEntries, nMsg, 0, 0)
                                              : FindRegisteredEntry(pMap->lpEntries, nMsg);
        if (lpEntry != nullptr)
            return lpEntry;
    }
    return nullptr;
}

WORD LoHalf(std::uintptr_t value) { return LOWORD(DWORD_PTR(value)); }
WORD HiHalf(std::uintptr_t value) { return HIWORD(DWORD_PTR(value)); }
// Sign-extends a 16-bit half, needed for coordinates left of or above the origin: for 0xFFF60014,
// SignedLo gives 20 and SignedHi gives -10, where HiHalf would give 65526.
int SignedLo(std::uintptr_t value) { return SHORT(LoHalf(value)); }
int SignedHi(std::uintptr_t value) { return SHORT(HiHalf(value)); }

CDC* DCFromHandle(HDC hDC)
{
    return hDC != nullptr ? CDC::FromHandle(hDC) : nullptr;
}

// A DC over a painter that belongs to somebody else, for the length of a call.
class CTempDC {
public:
    // With a null handle no CDC is made, and Get() hands the handler a null pointer.
    explicit CTempDC(HDC hDC)
    {
        if (hDC != nullptr) {
            m_pDC = std::make_unique<CDC>();
            m_pDC->Attach(hDC);
        }
    }
    ~CTempDC()
    {
        // Detaching before the member is destroyed keeps the CDC from still holding the borrowed
        // handle when it dies.
        if (m_pDC != nullptr)
            m_pDC->Detach();
    }
    CTempDC(const CTempDC&) = delete;
    CTempDC& operator=(const CTempDC&) = delete;
    CDC* Get() const { return m_pDC.get(); }

private:
    std::unique_ptr<CDC> m_pDC;
};

// The window object of a control handle for the length of a call: a
// temporary one when the control has none, detached again afterwards so that
// the control keeps no reference to it.
class CTempWnd {
public:
    // Prefers the window object the control already has; that one is not owned here and is left
    // attached. Get() is null when the handle has no object and is not a window either.
    explicit CTempWnd(HWND hWnd) : m_pWnd(CWnd::FromHandle(hWnd))
    {
        if (m_pWnd == nullptr && IsWindow(hWnd)) {
            m_pTemp = std::make_unique<CWnd>();
            m_pTemp->Attach(hWnd);
            m_pWnd = m_pTemp.get();
        }
    }
    ~CTempWnd()
    {
        if (m_pTemp != nullptr)
            m_pTemp->Detach();
    }
    CTempWnd(const CTempWnd&) = delete;
    CTempWnd& operator=(const CTempWnd&) = delete;
    CWnd* Get() const { return m_pWnd; }

private:
    CWnd* m_pWnd = nullptr;
    std::unique_ptr<CWnd> m_pTemp;
};

// The conversion goes through a hook, so the result is null when the hook is not set, as well as
// when the handle has no window object. Scroll handlers must accept null.
CScrollBar* ScrollBarFromHandle(HWND hWnd)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    auto pfn = AfxGetWndLayerHooks().pfnAsScrollBar;
    return pWnd != nullptr && pfn != nullptr ? pfn(pWnd) : nullptr;
}

CListBox* ListBoxFromHandle(HWND hWnd)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    auto pfn = AfxGetWndLayerHooks().pfnAsListBox;
    return pWnd != nullptr && pfn != nullptr ? pfn(pWnd) : nullptr;
}

// Restores the stored pointer to the member type built from R and the argument types, then calls
// it. Args is deduced from the call, so the casts at the call sites choose the signature: dropping
// a UINT(...) there would call the handler through a different type.
template <typename R, typename... Args>
R CallHandler(CCmdTarget* pTarget, AFX_PMSG pfn, Args... args)
{
    return (pTarget->*AfxHandlerAs<R (CCmdTarget::*)(Args...)>(pfn))(args...);
}

// Calls the handler of a window-message entry with the arguments its code
// prescribes. FALSE when the code says the message stays unhandled. The
// handler's stored adjustment moves the object pointer from the
// command-target part to the handler's class, which the sanitizer's type
// check does not follow (see command dispatch).
__attribute__((no_sanitize("vptr"))) BOOL DispatchWndMsg(CWnd* pWnd, const AFX_MSGMAP_ENTRY& entry, WPARAM wParam,
                                                        LPARAM lParam, LRESULT& lResult)
{
    CCmdTarget* pTarget = pWnd;
    const AFX_PMSG pfn = entry.pfn;
    const auto w = std::uintptr_t(wParam);
    const auto l = std::uintptr_t(lParam);
    // Keeps the low 32 bits, for handlers that take a UINT, int or BOOL; codes that pass wParam or
    // lParam itself keep the full width.
    const UINT w32 = UINT(w & 0xFFFFFFFFu);
    const UINT l32 = UINT(l & 0xFFFFFFFFu);
    const auto hWndW = reinterpret_cast<HWND>(wParam);
    const auto hWndL = reinterpret_cast<HWND>(lParam);
    auto* pvL = reinterpret_cast<void*>(lParam);
    const CPoint pointL(SignedLo(l), SignedHi(l));

    // Cases with void handlers leave lResult as the caller set it, which is 0 from OnWndMsg; the
    // owner-draw codes are the exception.
    switch (entry.nSig) {
    case AfxSig_i_D:
        lResult = CallHandler<int>(pTarget, pfn, DCFromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_b_b:
    case AfxSig_b_u:
    case AfxSig_b_b2:
        lResult = CallHandler<BOOL>(pTarget, pfn, BOOL(w32));
        break;
    case AfxSig_i_W:
        lResult = CallHandler<int>(pTarget, pfn, wParam);
        break;
    case AfxSig_i_Www:
    case AfxSig_i_Www2:
        // The halves stay unsigned here: a low half of -2 reaches the handler as 65534.
        lResult = CallHandler<int>(pTarget, pfn, CWnd::FromHandle(hWndW), UINT(LoHalf(l)), UINT(HiHalf(l)));
        break;
    case AfxSig_i_Wl:
        lResult = CallHandler<int>(pTarget, pfn, CWnd::FromHandle(hWndW), lParam);
        break;
    case AfxSig_i_p:
        lResult = CallHandler<int>(pTarget, pfn, pvL);
        break;
    case AfxSig_i_CS:
        lResult = CallHandler<int>(pTarget, pfn, reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_h_DWw: {
        const auto* pRecord = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
        if (pRecord == nullptr)
            return FALSE;
        // Both temporaries live until the handler has returned, so it may use the DC and the
        // control during the call but must not keep the pointers.
        CTempDC dc(pRecord->hDC);
        CTempWnd control(pRecord->hWnd);
        lResult = reinterpret_cast<LRESULT>(
            CallHandler<HBRUSH>(pTarget, pfn, dc.Get(), control.Get(), pRecord->nCtlType));
        break;
    }
    case AfxSig_h_Dw: {
        const auto* pRecord = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
        if (pRecord == nullptr)
            return FALSE;
        CTempDC dc(pRecord->hDC);
        lResult = reinterpret_cast<LRESULT>(CallHandler<HBRUSH>(pTarget, pfn, dc.Get(), pRecord->nCtlType));
        break;
    }
    case AfxSig_i_wLw:
        lResult = CallHandler<int>(pTarget, pfn, UINT(LoHalf(w)), ListBoxFromHandle(hWndL), UINT(HiHalf(w)));
        break;
    case AfxSig_i_ww:
        lResult = CallHandler<int>(pTarget, pfn, UINT(LoHalf(w)), UINT(HiHalf(w)));
        break;
    case AfxSig_l_wl:
        lResult = CallHandler<LRESULT>(pTarget, pfn, wParam, lParam);
        break;
    case AfxSig_l_wwM:
        lResult = CallHandler<LRESULT>(pTarget, pfn, UINT(LoHalf(w)), UINT(HiHalf(w)), static_cast<CMenu*>(nullptr));
        break;
    case AfxSig_vv:
        CallHandler<void>(pTarget, pfn);
        break;
    case AfxSig_v_w:
        CallHandler<void>(pTarget, pfn, UINT_PTR(w32));
        break;
    case AfxSig_v_wl:
        CallHandler<void>(pTarget, pfn, w32, l32);
        break;
    case AfxSig_v_ww:
        CallHandler<void>(pTarget, pfn, UINT(LoHalf(w)), UINT(HiHalf(w)));
        break;
    case AfxSig_v_ii:
        CallHandler<void>(pTarget, pfn, SignedLo(l), SignedHi(l));
        break;
    case AfxSig_v_www:
        CallHandler<void>(pTarget, pfn, w32, UINT(LoHalf(l)), UINT(HiHalf(l)));
        break;
    case AfxSig_v_wii:
        // Unsigned halves keep large sizes positive: a width of 40000 stays 40000, where a signed
        // half would make it -25536.
        CallHandler<void>(pTarget, pfn, w32, int(LoHalf(l)), int(HiHalf(l)));
        break;
    case AfxSig_v_wW:
        CallHandler<void>(pTarget, pfn, w32, CWnd::FromHandle(hWndL));
        break;
    case AfxSig_u_u:
        lResult = LRESULT(CallHandler<UINT>(pTarget, pfn, w32));
        break;
    case AfxSig_i_v:
        lResult = CallHandler<int>(pTarget, pfn);
        break;
    case AfxSig_v_ul:
        CallHandler<void>(pTarget, pfn, w32, lParam);
        break;
    case AfxSig_v_bWW:
        // The first argument tells the receiver whether it is the window named in lParam, so one
        // handler can serve both sides of an activation.
        CallHandler<void>(pTarget, pfn, BOOL(hWndL == pWnd->m_hWnd), CWnd::FromHandle(hWndL),
                          CWnd::FromHandle(hWndW));
        break;
    case AfxSig_v_D:
        CallHandler<void>(pTarget, pfn, DCFromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_v_M:
        CallHandler<void>(pTarget, pfn, static_cast<CMenu*>(nullptr));
        break;
    case AfxSig_v_Mww:
        CallHandler<void>(pTarget, pfn, static_cast<CMenu*>(nullptr), UINT(LoHalf(l)), UINT(HiHalf(l)));
        break;
    case AfxSig_v_W:
        CallHandler<void>(pTarget, pfn, CWnd::FromHandle(hWndW));
        break;
    case AfxSig_v_Wl:
        CallHandler<void>(pTarget, pfn, CWnd::FromHandle(hWndL));
        break;
    case AfxSig_v_Www:
        CallHandler<void>(pTarget, pfn, CWnd::FromHandle(hWndW), UINT(LoHalf(l)), UINT(HiHalf(l)));
        break;
    case AfxSig_v_Wp:
        CallHandler<void>(pTarget, pfn, CWnd::FromHandle(hWndW), pointL);
        break;
    case AfxSig_v_WL:
        CallHandler<void>(pTarget, pfn, CWnd::FromHandle(hWndW), lParam);
        break;
    case AfxSig_l_v:
        lResult = CallHandler<LRESULT>(pTarget, pfn);
        break;
    case AfxSig_v_wWb:
        CallHandler<void>(pTarget, pfn, UINT(LoHalf(w)), CWnd::FromHandle(hWndL), BOOL(HiHalf(w)));
        break;
    case AfxSig_v_wwS:
        // The halves are sign-extended before the cast to UINT, so a position of -1 arrives as
        // 0xFFFFFFFF and turns back into -1 when the handler casts it to int.
        CallHandler<void>(pTarget, pfn, UINT(SignedLo(w)), UINT(SignedHi(w)), ScrollBarFromHandle(hWndL));
        break;
    case AfxSig_v_ii2:
        CallHandler<void>(pTarget, pfn, SignedLo(w), SignedHi(w));
        break;
    case AfxSig_v_p:
    case AfxSig_v_p2:
        CallHandler<void>(pTarget, pfn, pvL);
        break;
    case AfxSig_v_wp:
    case AfxSig_v_wp2:
        CallHandler<void>(pTarget, pfn, w32, pvL);
        break;
    case AfxSig_OWNERDRAW:
    case AfxSig_OWNERDRAW2:
        CallHandler<void>(pTarget, pfn, int(w32), pvL);
        // The handler returns nothing, so the answer that the message was processed is supplied
        // here.
        lResult = 1;
        break;
    case AfxSig_i_ip:
        lResult = CallHandler<int>(pTarget, pfn, int(w32), pvL);
        break;
    case AfxSig_l_p:
        // The cast through UINT drops the upper bits: a handler's -1 is passed on as 0xFFFFFFFF,
        // so compare it as a 32-bit value.
        lResult = LRESULT(UINT(CallHandler<LRESULT>(pTarget, pfn, pointL)));
        break;
    case AfxSig_u_v:
        lResult = LRESULT(CallHandler<UINT>(pTarget, pfn));
        break;
    case AfxSig_v_wwl:
        CallHandler<void>(pTarget, pfn, UINT(LoHalf(w)), UINT(HiHalf(w)), lParam);
        break;
    case AfxSig_v_up:
        CallHandler<void>(pTarget, pfn, w32, pointL);
        break;
    case AfxSig_b_wsp: {
        // The wheel point keeps its halves unsigned.
        const CPoint point(int(LoHalf(l)), int(HiHalf(l)));
        // The wheel distance is signed: a high half of 0xFF88 is -120.
        const BOOL bResult = CallHandler<BOOL>(pTarget, pfn, UINT(LoHalf(w)), short(HiHalf(w)), point);
        if (bResult == 0)
            return FALSE;
        lResult = bResult;
        break;
    }
    case AfxSig_l_v_EX: {
        // Zero means handled, with an answer of 0; any other value sends the message on as
        // unhandled.
        const LRESULT lHandler = CallHandler<LRESULT>(pTarget, pfn);
        if (lHandler != 0)
            return FALSE;
        break;
    }
    default:
        // Command and notification codes are dispatched by OnCmdMsg; other
        // codes call nothing.
        break;
    }
    return TRUE;
}

// Registered entries need their own path because their nSig is an address and can't select a case
// in DispatchWndMsg. The handler form is fixed: LRESULT (WPARAM, LPARAM).
__attribute__((no_sanitize("vptr"))) LRESULT CallRegisteredHandler(CWnd* pWnd, const AFX_MSGMAP_ENTRY& entry,
                                                                  WPARAM wParam, LPARAM lParam)
{
    return CallHandler<LRESULT>(pWnd, entry.pfn, wParam, lParam);
}

} // namespace

// Reads the cache without searching or filling it. FALSE means the slot belongs to another message
// or map, and *ppEntry is then untouched; TRUE with a null entry means the chain is known to have
// no handler.
BOOL AfxPeekDispatchCache(UINT nMsg, const AFX_MSGMAP* pMap, const AFX_MSGMAP_ENTRY** ppEntry)
{
    const DispatchCacheSlot& slot = CacheSlot(nMsg, pMap);
    // An unused slot holds message 0 and a null map, so without the null test a query for that
    // pair would look like a hit.
    if (slot.nMsg != nMsg || slot.pMap != pMap || pMap == nullptr)
        return FALSE;
    if (ppEntry != nullptr)
        *ppEntry = slot.lpEntry;
    return TRUE;
}

// The return value of OnWndMsg decides, not the result: a handler that answers 0 still keeps
// DefWindowProc from running.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (OnWndMsg(message, wParam, lParam, &lResult))
        return lResult;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

// Returns whether the message was handled and writes *pResult just in that case; pResult may be
// null. Commands and notifications leave before the map search, since their entries are chosen by
// control ID and code as well.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    auto store = [&](LRESULT value) {
        if (pResult != nullptr)
            *pResult = value;
    };

    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        store(1);
        return TRUE;
    }

    if (message == WM_NOTIFY) {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader == nullptr || pHeader->hwndFrom == nullptr)
            return FALSE;
        if (!OnNotify(wParam, lParam, &lResult))
            return FALSE;
        store(lResult);
        return TRUE;
    }

    if (message == WM_SETCURSOR) {
        // A click on a window disabled by a modal popup is eaten while the
        // popup is not in front.
        const int nHitTest = SHORT(LOWORD(DWORD_PTR(lParam)));
        // For lParam 0x0201FFFE the low half is -2 as a signed value and the high half is 0x0201,
        // a left button press. The hit test has to be read as signed to match HTERROR.
        const UINT nMouseMsg = HIWORD(DWORD_PTR(lParam));
        if (nHitTest == HTERROR
            && (nMouseMsg == WM_LBUTTONDOWN || nMouseMsg == WM_RBUTTONDOWN || nMouseMsg == WM_MBUTTONDOWN)) {
            CWnd* pTopLevel = GetTopLevelParent();
            CWnd* pPopup = pTopLevel != nullptr ? pTopLevel->GetLastActivePopup() : nullptr;
            // A popup that is itself disabled does not eat the click; the message then goes on to
            // the map search.
            if (pPopup != nullptr && pPopup != GetForegroundWindow() && pPopup->m_hWnd != nullptr
                && pPopup->m_hWnd->isEnabled()) {
                store(1);
                return TRUE;
            }
        }
    }

    const AFX_MSGMAP* pMessageMap = GetMessageMap();
    DispatchCacheSlot& slot = CacheSlot(message, pMessageMap);
    const AFX_MSGMAP_ENTRY* lpEntry = nullptr;
    if (slot.nMsg == message && slot.pMap == pMessageMap) {
        // The entry is copied out of the slot before the handler runs, because a handler may send
        // further messages that overwrite the slot.
        lpEntry = slot.lpEntry;
    } else {
        lpEntry = FindEntryInChain(pMessageMap, message);
        slot.nMsg = message;
        slot.pMap = pMessageMap;
        slot.lpEntry = lpEntry;
    }
    if (lpEntry == nullptr)
        return FALSE;

    if (message >= kRegisteredMessageBase) {
        store(CallRegisteredHandler(this, *lpEntry, wParam, lParam));
        return TRUE;
    }
    if (!DispatchWndMsg(this, *lpEntry, wParam, lParam, lResult))
        return FALSE;
    store(lResult);
    return TRUE;
}

// The low half of wParam is the ID, the high half the notification code: 0x030003E9 is ID 1001
// with code 0x300. A non-null lParam names the sending control and separates control notifications
// from menu commands.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(DWORD_PTR(wParam));
    const int nCode = HIWORD(DWORD_PTR(wParam));
    const auto hWndCtrl = reinterpret_cast<HWND>(lParam);

    if (hWndCtrl != nullptr) {
        CWnd* pControl = FromHandle(hWndCtrl);
        if (pControl == nullptr)
            return FALSE;
        // The control is asked first; if its own map handles the notification, this window's
        // handlers don't see it.
        if (pControl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        if (nID == 0)
            return FALSE;
        return OnCmdMsg(nID, nCode, nullptr, nullptr);
    }

    // A menu item, shortcut or posted command: swallowed while disabled.
    if (nID == 0)
        return FALSE;
    // Returning TRUE counts the disabled command as handled, so nothing further is tried. Without
    // a hook, commands are treated as enabled.
    if (auto pfnIsEnabled = AfxGetWndLayerHooks().pfnIsCommandEnabled; pfnIsEnabled != nullptr && !pfnIsEnabled(this, nID))
        return TRUE;
    // The code from wParam is ignored here, so menu items and shortcuts reach the same handler.
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr)
        return FALSE;
    const UINT nID = UINT(::qv::GetDlgCtrlID(pHeader->hwndFrom));
    const UINT nCode = LOWORD(pHeader->code);

    if (OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    // The record lives on the stack, so handlers may use it during the call but must not keep its
    // address.
    AFX_NOTIFY notify{pResult, pHeader};
    // Packs the message into the upper half and the notification code into the lower: WM_NOTIFY
    // (0x4E) with code -2 gives 0x004EFFFE. This keeps notification codes apart from the plain
    // codes of WM_COMMAND.
    return OnCmdMsg(nID, int((WM_NOTIFY << 16) | nCode), &notify, nullptr);
}

// Runs on the control and offers it a message meant for its parent, renumbered by WM_REFLECT_BASE
// so that the control's map can tell it from a message of its own. FALSE leaves the message to the
// parent.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        if (pHeader == nullptr)
            return FALSE;
        AFX_NOTIFY notify{pResult, pHeader};
        // Reflected entries are looked up under ID 0, since the control handles its own
        // notification whatever ID it was given.
        return OnCmdMsg(0, int(((WM_REFLECT_BASE + WM_NOTIFY) << 16) | LOWORD(pHeader->code)), &notify, nullptr);
    }
    case WM_COMMAND:
        if (!OnCmdMsg(0, int(((WM_REFLECT_BASE + WM_COMMAND) << 16) | HIWORD(DWORD_PTR(wParam))), nullptr, nullptr))
            return FALSE;
        if (pResult != nullptr)
            *pResult = 1;
        return TRUE;
    default:
        break;
    }

    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The colour request goes to the control as a reflected record.
        if (pResult == nullptr)
            return FALSE;
        // The control type is the distance from the first colour message: WM_CTLCOLOREDIT (0x133)
        // gives 1, WM_CTLCOLORSTATIC (0x138) gives 6. The window field stays null because the
        // receiver is the control itself. The record may live on the stack, as the dispatch
        // finishes before this function returns.
        AFX_CTLCOLOR record{nullptr, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        const BOOL bHandled = OnWndMsg(WM_REFLECT_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&record), pResult);
        // A null brush counts as unhandled even when a handler ran, so the parent can still choose
        // the colours.
        return *pResult == 0 ? FALSE : bHandled;
    }
    return FALSE;
}

} // namespace qv
