/*
 * Ties a window object to a Qt widget and supplies the default answers to its events. m_hWnd leads
 * from object to widget and a dynamic property on the widget leads back, so code that attaches or
 * detaches has to change both. CreateEx, Attach and GetDlgItem make the link, while DestroyWindow,
 * Detach and the destructor undo it along with event filters and child entries. Most handler
 * defaults end in Default, which marks the current event as unhandled so that the widget acts on
 * it after the handler returns. The capture window and the table of control wrappers are shared by
 * all windows.
 */
#include "Mac/MacMFC/Windows/Wnd.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <cstdio>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Not owned. SetCapture only records the window and makes no mouse grab in Qt; the destructor
// clears the entry so that GetCapture does not return a dead window.
CWnd* s_pCaptureWnd = nullptr;
const MSG* s_pCurrentMessage = nullptr;

std::map<DWORD, ControlWrapperFactory>& ControlWrappers()
{
    // Built on first use, so wrappers can be registered from static initialisers of other source
    // files whatever order those run in.
    static std::map<DWORD, ControlWrapperFactory> s_factories;
    return s_factories;
}

// A wrapper of the class a control kind stands for; plain widgets get a CWnd.
CWnd* CreateControlWrapper(DWORD nKind)
{
    // Plain widgets bypass the table. For other kinds without a registered factory the result is
    // null, and GetDlgItem then returns null too.
    if (nKind == kKindWidget)
        return new CWnd;
    auto it = ControlWrappers().find(nKind);
    return it != ControlWrappers().end() && it->second != nullptr ? it->second() : nullptr;
}

// The window layer serves the shared framework functions: the widget of a
// window object, the window procedure, and the cursor refresh after a command.
void InstallFrameworkHooks()
{
    AfxFrameworkHooks& hooks = AfxGetFrameworkHooks();
    hooks.pfnGetWindowWidget = [](CWnd* pWnd) -> QWidget* { return pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr; };
    hooks.pfnWindowProc = [](CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return pWnd->WindowProc(message, wParam, lParam);
    };
    hooks.pfnRefreshCursorAfterCommand = [](CCmdTarget* pTarget) {
        auto* pWnd = dynamic_cast<CWnd*>(pTarget);
        // While a window holds the capture the cursor is left as it is. Command targets that are
        // no windows fail the cast and are skipped.
        if (pWnd != nullptr && CWnd::GetCapture() == nullptr)
            pWnd->OnSetCursor(pWnd, HTCLIENT, 0);
    };
}

// Exists for its side effect: the hooks are installed during this file's static initialisation,
// and the comma expression gives the constant its value.
const bool s_bFrameworkHooksInstalled = (InstallFrameworkHooks(), true);

HWND MarkerHandle(std::intptr_t nValue)
{
    // The result is a small number in the shape of a pointer, not a widget. It must not be
    // dereferenced, so code taking an HWND tests IsZOrderMarker before using it.
    return reinterpret_cast<HWND>(nValue);
}

// The Qt class a form widget is, as a control kind; 0 for objects that are no widgets.
DWORD DetectControlKind(QObject* pObject)
{
    if (!pObject->isWidgetType())
        return 0;
    // The order of the tests matters, because qobject_cast also succeeds for base classes.
    // QListWidget derives from QFrame, for example: tested after QFrame, a list box would come out
    // as kKindStatic. A new class belongs ahead of its bases.
    if (qobject_cast<QLineEdit*>(pObject))
        return kKindEdit;
    if (qobject_cast<QLabel*>(pObject))
        return kKindStatic;
    if (qobject_cast<QVQtStaticColor*>(pObject))
        return kKindStaticColor;
    if (qobject_cast<QVQtEditComboBox*>(pObject))
        return kKindEditComboBox;
    if (qobject_cast<QComboBox*>(pObject))
        return kKindComboBox;
    if (qobject_cast<QCheckBox*>(pObject))
        return kKindCheckBox;
    if (qobject_cast<QPushButton*>(pObject))
        return kKindButton;
    if (qobject_cast<QSpinBox*>(pObject))
        return kKindSpin;
    if (qobject_cast<QDoubleSpinBox*>(pObject))
        return kKindDoubleSpin;
    if (qobject_cast<QProgressBar*>(pObject))
        return kKindProgressBar;
    if (qobject_cast<QToolButton*>(pObject))
        return kKindButton;
    if (qobject_cast<QTabWidget*>(pObject))
        return kKindTabCtrl;
    if (qobject_cast<QListWidget*>(pObject))
        return kKindListBox;
    if (qobject_cast<QTreeWidget*>(pObject))
        return kKindTreeCtrl;
    if (qobject_cast<QTableWidget*>(pObject))
        return kKindListCtrl;
    if (qobject_cast<QScrollBar*>(pObject))
        return kKindScrollBar;
    if (qobject_cast<QSlider*>(pObject))
        return kKindSlider;
    // Catches frame-based widgets not named above; a QTextEdit, which derives from QFrame, also
    // ends up as static here.
    if (qobject_cast<QFrame*>(pObject))
        return kKindStatic;
    if (qobject_cast<QVQtRadioButtonG*>(pObject))
        return kKindGroupRadioButton;
    if (qobject_cast<QRadioButton*>(pObject))
        return kKindRadioButton;
    if (qobject_cast<QGroupBox*>(pObject))
        return kKindGroupBox;
    return kKindWidget;
}

// The nearest MDI sub-window at or above a widget.
QWidget* EnclosingMdiSubWindow(QWidget* pWidget)
{
    for (QWidget* p = IsZOrderMarker(pWidget) ? nullptr : pWidget; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p) != nullptr)
            return p;
    }
    return nullptr;
}

} // namespace

WndLayerHooks& AfxGetWndLayerHooks()
{
    static WndLayerHooks s_hooks;
    return s_hooks;
}

ControlWrapperFactory AfxRegisterControlWrapper(DWORD nKind, ControlWrapperFactory pfnCreate)
{
    // Hands back the factory that was registered before, null if there was none, so a caller can
    // restore it.
    return std::exchange(ControlWrappers()[nKind], pfnCreate);
}

BOOL ReleaseCapture()
{
    s_pCaptureWnd = nullptr;
    return TRUE;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(MarkerHandle(0));
const CWnd CWnd::wndBottom(MarkerHandle(1));
const CWnd CWnd::wndTopMost(MarkerHandle(-1));
const CWnd CWnd::wndNoTopMost(MarkerHandle(-2));

// The library's own map; handler codes as the message-map entries of MsgDispatch.h.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_MESSAGE(0x0132, OnNTCtlColor)
    ON_MESSAGE(0x0133, OnNTCtlColor)
    ON_MESSAGE(0x0134, OnNTCtlColor)
    ON_MESSAGE(0x0135, OnNTCtlColor)
    ON_MESSAGE(0x0136, OnNTCtlColor)
    ON_MESSAGE(0x0137, OnNTCtlColor)
    ON_MESSAGE(0x0138, OnNTCtlColor)
    ON_WM_SETFOCUS()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_DELETEITEM()
    ON_WM_CTLCOLOR()
    ON_WM_COMPAREITEM()
    ON_WM_ENTERIDLE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CHARTOITEM()
    ON_WM_VKEYTOITEM()
    ON_WM_NCDESTROY()
    ON_WM_PARENTNOTIFY()
    ON_MESSAGE(WM_ACTIVATETOPLEVEL, OnActivateTopLevel)
    ON_WM_DISPLAYCHANGE()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd)
{
    // The marker objects carry no widget that could hold the property.
    if (!IsZOrderMarker(hWnd))
        SetHandleProperty();
}

CWnd::~CWnd()
{
    m_pLifetime.reset(); // the derived parts are gone already: draw this no more
    if (!IsZOrderMarkerObject()) {
        // Cleared first, so that FromHandle no longer finds the half-destroyed object while the
        // steps below run.
        ClearHandleProperty();
        if (m_hWnd != nullptr) {
            // In a destructor virtual calls stop at the class being destroyed, so CWnd's own
            // versions run here and not overrides. A derived class that relies on its overrides
            // must call DestroyWindow before it gets this far.
            OnDetachWidget();
            OnDestroy();
            DeleteOwnedWidget(nullptr);
            DestroyChildWindows();
            Detach();
        }
    }
    // The parent's map holds plain pointers and would otherwise keep one to the deleted object.
    if (m_pParentWnd != nullptr)
        m_pParentWnd->RemoveChildWindow(this);
    // Serves objects that have children but no widget; after the block above the map is normally
    // empty already.
    DestroyChildWindows();
    if (s_pCaptureWnd == this)
        s_pCaptureWnd = nullptr;
    // Dropped while the window still exists, since window timers keep a plain pointer to it.
    m_pTimers.reset();
    ReleaseAllEventFilters();
}

BOOL CWnd::IsZOrderMarkerObject() const
{
    // Compares addresses, not handles. wndTop has the null handle, so comparing handles would take
    // each window without a widget for a marker.
    return this == &wndTop || this == &wndBottom || this == &wndTopMost || this == &wndNoTopMost ? TRUE : FALSE;
}

// ---------------------------------------------------------------- handle lookup

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (IsZOrderMarker(hWnd))
        return nullptr;
    // The property is missing when no object was attached or when it was cleared; the result is
    // then null. No temporary object is made for such a widget.
    const QVariant value = hWnd->property(kPropWindowObject);
    return value.isValid() ? value.value<CWnd*>() : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    // The same lookup as FromHandle, which creates no temporary objects that would have to be left
    // out.
    return FromHandle(hWnd);
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(QApplication::activeWindow());
}

CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(QApplication::activeWindow());
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(QApplication::focusWidget());
}

CWnd* CWnd::GetCapture()
{
    return s_pCaptureWnd;
}

CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = s_pCaptureWnd;
    s_pCaptureWnd = this;
    // The previous capture window is only returned, not told about the change.
    return pPrevious;
}

const MSG* CWnd::GetCurrentMessage()
{
    return s_pCurrentMessage;
}

// ---------------------------------------------------------------- attachment

void CWnd::SetHandleProperty()
{
    if (!IsZOrderMarker(m_hWnd))
        m_hWnd->setProperty(kPropWindowObject, QVariant::fromValue<CWnd*>(this));
}

void CWnd::ClearHandleProperty()
{
    // Setting an invalid QVariant removes a dynamic property. DestroyWindow deletes an owned
    // widget before it calls Detach, so the handle has to be checked with IsWindow first.
    if (::qv::IsWindow(m_hWnd))
        m_hWnd->setProperty(kPropWindowObject, QVariant());
}

void CWnd::AttachWidget(HWND hWnd, BOOL bControl)
{
    m_hWnd = hWnd;
    SetHandleProperty();
    m_pWindowWidget = hWnd;
    // A control fills both pointers, a window only m_pWindowWidget. CreateEx relies on the
    // difference to tell which of the two was made.
    m_pControlWidget = bControl ? hWnd : nullptr;
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (IsZOrderMarker(hWndNew))
        return FALSE;
    // Anything that is not window-like is attached as a control.
    AttachWidget(hWndNew, !IsWindowLike(hWndNew));
    // The parent is null when the Qt parent has no window object of its own.
    m_pParentWnd = FromHandle(::qv::GetParent(hWndNew));
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd == nullptr)
        return nullptr;
    // Done while m_hWnd is still set, since clearing the property needs it and OnDetachWidget may
    // want to read it.
    ClearHandleProperty();
    OnDetachWidget();
    m_hWnd = nullptr;
    // Removes only the filter on this handle; filters on other widgets stay until
    // ReleaseAllEventFilters. The widget itself is not deleted but returned to the caller.
    RemoveEventFilterFrom(hWnd);
    m_pControlWidget = nullptr;
    m_pWindowWidget = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr)
        return FALSE;
    HWND hWndControl = ::qv::GetDlgItem(pParent->m_hWnd, int(nID));
    if (hWndControl == nullptr)
        return FALSE;
    Attach(hWndControl);
    // Must follow Attach, since filters go to m_hWnd when no widget is named.
    InstallEventFilters();
    // A control may sit in a container that has its own window object. It is then entered in the
    // container's map, which is also where its m_pParentWnd points, so RemoveChildWindow finds it
    // later.
    CWnd* pMapOwner = FromHandle(::qv::GetParent(hWndControl));
    AddChildWindow(pMapOwner != nullptr ? pMapOwner : pParent, int(nID), this);
    return TRUE;
}

// ---------------------------------------------------------------- children

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (m_hWnd == nullptr)
        return nullptr;
    if (CWnd* pChild = GetDlgItemFromMap(nID))
        return pChild;

    HWND hWndControl = ::qv::GetDlgItem(m_hWnd, nID);
    ControlID controlID;
    // The kind stored with the ID picks the wrapper class below, so a control without a readable
    // ControlID gets no wrapper.
    if (!GetControlID(hWndControl, &controlID))
        return nullptr;
    // The control may have an object that is registered with another window. A second wrapper
    // would overwrite the widget's property and cut off the first.
    if (CWnd* pExisting = FromHandle(hWndControl))
        return pExisting;

    CWnd* pWrapper = CreateControlWrapper(controlID.kind);
    if (pWrapper == nullptr)
        return nullptr;
    auto* pThis = const_cast<CWnd*>(this);
    pWrapper->m_hWnd = hWndControl;
    pWrapper->SetHandleProperty();
    pWrapper->m_nControlKind = controlID.kind;
    pWrapper->m_pControlWidget = hWndControl;
    pWrapper->m_pWindowWidget = m_pWindowWidget;
    // Entered under nID, so the next call for the same ID ends at the map lookup above.
    AddChildWindow(pThis, nID, pWrapper);
    CWnd* pParent = FromHandle(::qv::GetParent(hWndControl));
    // When the direct Qt parent has no window object, the object of the enclosing window widget
    // takes its place.
    pWrapper->m_pParentWnd = pParent != nullptr ? pParent : FromHandle(m_pWindowWidget);
    pWrapper->PreSubclassControl();
    pWrapper->InstallEventFilters();
    // Temporary means owned by the child map: DestroyChildWindows deletes the wrapper, so callers
    // must not delete it or keep it beyond that.
    pWrapper->m_bTemporary = true;
    return pWrapper;
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    if (phWnd == nullptr)
        return;
    CWnd* pChild = GetDlgItem(nID);
    *phWnd = pChild != nullptr ? pChild->m_hWnd : nullptr;
}

CWnd* CWnd::GetDlgItemFromMap(int nID) const
{
    if (m_hWnd == nullptr)
        return nullptr;
    auto it = m_childWindows.find(nID);
    return it != m_childWindows.end() ? it->second : nullptr;
}

void CWnd::AddChildWindow(CWnd* pParent, int nID, CWnd* pChild)
{
    if (pParent == nullptr || pChild == nullptr)
        return;
    // An ID holds one child. If two children are added with ID 5, the map keeps the later one; the
    // earlier is neither deleted nor told.
    pParent->m_childWindows[nID] = pChild;
}

void CWnd::RemoveChildWindow(CWnd* pChild)
{
    for (auto it = m_childWindows.begin(); it != m_childWindows.end(); ++it) {
        if (it->second == pChild) {
            m_childWindows.erase(it);
            // Leaves at once, because erasing has invalidated the iterator.
            return;
        }
    }
}

int CWnd::GetChildWindowId(CWnd* pChild) const
{
    for (const auto& [nID, pWnd] : m_childWindows) {
        if (pWnd == pChild)
            return nID;
    }
    // 0 also is the answer for a child stored under ID 0, so it does not prove that the child is
    // missing.
    return 0;
}

void CWnd::DestroyChildWindows()
{
    while (!m_childWindows.empty()) {
        CWnd* pChild = m_childWindows.begin()->second;
        // Erased before the child is called, and each round starts from begin() again, because
        // OnDestroy and the child's destructor may change this map. An iterator kept across those
        // calls could be invalid.
        m_childWindows.erase(m_childWindows.begin());
        if (pChild == nullptr)
            continue;
        pChild->OnDestroy();
        pChild->Detach();
        // Temporary wrappers were made by GetDlgItem and are deleted here. Other children belong
        // to someone else; they only lose their parent pointer, so that their destructor does not
        // call into a window that is gone.
        if (pChild->m_bTemporary) {
            delete pChild;
        } else if (pChild->m_pParentWnd == this) {
            pChild->m_pParentWnd = nullptr;
        }
    }
}

CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm)
{
    if (IsZOrderMarker(hWnd))
        return nullptr;
    if (HWND hWndChild = FindDlgItem(hWnd, nID)) {
        // A match deeper down wins: if control 5 contains another control 5 with a window object,
        // the inner one is returned.
        if (::qv::GetTopWindow(hWndChild) != nullptr) {
            if (CWnd* pDeeper = GetDescendantWindow(hWndChild, nID, bOnlyPerm))
                return pDeeper;
        }
        CWnd* pWnd = FromHandle(hWndChild);
        // Without bOnlyPerm the first widget found ends the search, even when it has no object and
        // the result is null. With it the search goes on through the child windows below.
        if (!bOnlyPerm || pWnd != nullptr)
            return pWnd;
    }
    for (HWND hWndChild = ::qv::GetTopWindow(hWnd); hWndChild != nullptr;
         hWndChild = ::qv::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if (CWnd* pWnd = GetDescendantWindow(hWndChild, nID, bOnlyPerm))
            return pWnd;
    }
    return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    return GetDescendantWindow(m_hWnd, nID, bOnlyPerm);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    // A handler may change the map: send to the children present now.
    std::vector<CWnd*> children;
    for (const auto& [nID, pChild] : m_childWindows)
        children.push_back(pChild);
    for (CWnd* pChild : children) {
        if (pChild == nullptr)
            continue;
        // The copied list holds plain pointers, so a handler must not delete a child whose turn is
        // still to come, nor its own object when bDeep is set.
        pChild->WindowProc(message, wParam, lParam);
        if (bDeep)
            pChild->SendMessageToDescendants(message, wParam, lParam, bDeep);
    }
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (pMsg == nullptr)
        return FALSE;
    for (HWND hWnd = pMsg->hwnd; !IsZOrderMarker(hWnd);) {
        if (CWnd* pWnd = FromHandle(hWnd); pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the window was asked, so hWndStop itself still gets the message; its
        // parents do not.
        if (hWnd == hWndStop)
            break;
        HWND hWndParent = ::qv::GetParent(hWnd);
        // A window reported as its own parent would make this loop endless.
        if (hWndParent == hWnd)
            break;
        hWnd = hWndParent;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateInput(MSG*)
{
    // Keyboard and mouse messages would go to the dialog-message check, which
    // never takes one on this platform.
    return FALSE;
}

// ---------------------------------------------------------------- identity and relations

int CWnd::GetDlgCtrlID() const
{
    if (IsZOrderMarker(m_hWnd))
        return 0;
    ControlID controlID;
    if (GetControlID(m_hWnd, &controlID))
        return controlID.id;
    // Widgets without a ControlID may hold the ID as a plain number; an unset property converts to
    // 0.
    return m_hWnd->property(kPropControlID).toInt();
}

int CWnd::SetDlgCtrlID(int nID)
{
    if (IsZOrderMarker(m_hWnd))
        return 0;
    // A window with a ControlID is also filed in its parent's map under that ID, so the entry has
    // to move with it: going from 5 to 8 removes key 5 and sets key 8. The kind is kept.
    if (HasControlID(m_hWnd)) {
        ControlID controlID;
        GetControlID(m_hWnd, &controlID);
        const int nOldID = controlID.id;
        SetControlIDProperty(m_hWnd, ControlID{nID, controlID.kind});
        // The ID has already been changed by now; only the return value is 0 instead of the old
        // ID.
        if (m_pParentWnd == nullptr)
            return 0;
        auto it = m_pParentWnd->m_childWindows.find(nOldID);
        // Another child with the same ID may have taken over the entry, and that one must stay.
        if (it != m_pParentWnd->m_childWindows.end() && it->second == this)
            m_pParentWnd->m_childWindows.erase(it);
        m_pParentWnd->m_childWindows[nID] = this;
        return nOldID;
    }
    if (!m_hWnd->property(kPropControlID).isValid())
        m_hWnd->setProperty(kPropControlID, 0);
    const int nOldID = m_hWnd->property(kPropControlID).toInt();
    m_hWnd->setProperty(kPropControlID, nID);
    return nOldID;
}

CWnd* CWnd::GetOwner() const
{
    // An owner set explicitly wins over the parent, even if its widget has no object any more and
    // the result is null.
    return m_pOwnerWidget != nullptr ? FromHandle(m_pOwnerWidget) : m_pParentWnd;
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    // Keeps the owner's widget, not the object. An owner without a widget counts as none, and
    // GetOwner falls back to the parent.
    m_pOwnerWidget = pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::FindParentFrameWnd() const
{
    if (m_hWnd == nullptr)
        return nullptr;
    // Starts at the parent, so a frame does not find itself. FindTopLevelFrameWnd needs this to
    // climb from one frame to the next.
    for (CWnd* pParent = m_pParentWnd; pParent != nullptr; pParent = pParent->m_pParentWnd) {
        if (pParent->IsFrameWnd())
            return pParent;
    }
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    // A window without a parent gets null, not itself, unlike FindTopLevelFrameWnd, which can
    // return the window it was called on.
    if (m_hWnd == nullptr || m_pParentWnd == nullptr)
        return nullptr;
    CWnd* pTop = m_pParentWnd;
    while (pTop->m_pParentWnd != nullptr)
        pTop = pTop->m_pParentWnd;
    return pTop;
}

CWnd* CWnd::FindTopLevelFrameWnd() const
{
    if (m_hWnd == nullptr)
        return nullptr;
    CWnd* pFrame = IsFrameWnd() ? const_cast<CWnd*>(this) : FindParentFrameWnd();
    if (pFrame == nullptr)
        return nullptr;
    while (CWnd* pHigher = pFrame->FindParentFrameWnd())
        pFrame = pHigher;
    return pFrame;
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::qv::GetWindow(m_hWnd, nCmd));
}

CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::qv::GetTopWindow(m_hWnd));
}

CWnd* CWnd::GetLastActivePopup() const
{
    return FromHandle(::qv::GetLastActivePopup(m_hWnd));
}

BOOL CWnd::IsTopParentActive() const
{
    // A window without parent has no top-level parent to be active.
    CWnd* pTopLevel = GetTopLevelParent();
    if (pTopLevel == nullptr)
        return FALSE;
    CWnd* pActive = GetActiveWindow();
    // The comparison goes through the last active popup, so the parent also counts as active when
    // a popup of its own has the activation. The null test keeps two null results from counting as
    // a match.
    return pActive != nullptr && pActive == pTopLevel->GetLastActivePopup() ? TRUE : FALSE;
}

// ---------------------------------------------------------------- events

void CWnd::InstallEventFilter(const int* pTypesBegin, const int* pTypesEnd, QWidget* pWidget)
{
    if (pWidget == nullptr)
        pWidget = m_hWnd;
    if (IsZOrderMarker(pWidget))
        return;
    // The reference points into the map, so a new filter is stored by assigning to it. A widget
    // has one filter per window; later calls only add event types.
    Qt2MfcEventFilter*& pFilter = m_eventFilters[pWidget];
    if (pFilter == nullptr) {
        pFilter = new Qt2MfcEventFilter(this);
        pFilter->Watch(pWidget);
    }
    // Without a range the filter is installed all the same, but passes events on until types are
    // added.
    if (pTypesBegin != nullptr && pTypesEnd != nullptr)
        pFilter->AddEventTypes(pTypesBegin, pTypesEnd);
}

void CWnd::InstallEventFilter(std::initializer_list<int> types, QWidget* pWidget)
{
    InstallEventFilter(types.begin(), types.end(), pWidget);
}

Qt2MfcEventFilter* CWnd::GetEventFilter(QObject* pWidget) const
{
    auto it = m_eventFilters.find(pWidget);
    return it != m_eventFilters.end() ? it->second : nullptr;
}

void CWnd::RemoveEventFilterFrom(QObject* pWidget)
{
    auto it = m_eventFilters.find(pWidget);
    if (it == m_eventFilters.end())
        return;
    Qt2MfcEventFilter* pFilter = it->second;
    // Taken out of the map first, so that SetEventHandled no longer reaches the filter while it is
    // taken down.
    m_eventFilters.erase(it);
    pFilter->Unwatch();
    // A null owner tells an eventFilter call still in progress that its window has let go of the
    // widget.
    pFilter->SetOwner(nullptr);
    // The filter may be running right now, as when OnClose destroys the window; deleting it at
    // once would pull the object away from under its own eventFilter.
    pFilter->deleteLater();
}

void CWnd::ReleaseAllEventFilters()
{
    while (!m_eventFilters.empty())
        RemoveEventFilterFrom(m_eventFilters.begin()->first);
}

LRESULT CWnd::Default()
{
    // Does not carry out the default action itself. The widget acts only after the handler has
    // returned and the filter has answered false, so code following Default still runs ahead of
    // it.
    SetEventHandled(FALSE);
    return 0;
}

void CWnd::SetEventHandled(BOOL bHandled)
{
    // Marks all filters of the window, as it is not known here which one is delivering. The others
    // lose nothing: each sets its flag again at its next event.
    for (const auto& [pWidget, pFilter] : m_eventFilters)
        pFilter->SetHandled(bHandled);
}

void CWnd::SetControlID(QObject* pObject, int nID, DWORD nKind)
{
    if (pObject == nullptr)
        return;
    // A kind of 0 asks for detection from the Qt class; for objects that are no widgets it remains
    // 0.
    if (nKind == 0)
        nKind = DetectControlKind(pObject);
    if (!pObject->isWidgetType()) {
        pObject->setProperty(kPropControlID, QVariant::fromValue(ControlID{nID, nKind}));
        return;
    }
    auto* pWidget = static_cast<QWidget*>(pObject);
    SetControlIDProperty(pWidget, ControlID{nID, nKind});
    if (nKind == kKindComboBox || nKind == kKindEditComboBox)
        SetWindowLongA(pWidget, GWL_STYLE, 0x200);
    else if (nKind == kKindListBox)
        SetWindowLongA(pWidget, GWL_STYLE, 0x40);
}

// ---------------------------------------------------------------- creation and destruction

void CWnd::SetCursor(CCursor* pCursor)
{
    if (pCursor != nullptr && !IsZOrderMarker(m_hWnd))
        pCursor->Apply(m_hWnd);
}

void CWnd::CreateFromTemplate(UINT, CWnd*)
{
    DoNothing();
}

void CWnd::PreSubclassControl()
{
    // Once the count is above 0, further calls leave it unchanged.
    if (m_hWnd != nullptr && m_nSubclassCount <= 0)
        ++m_nSubclassCount;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns edges into a size: a rectangle from (10, 20) to (110, 70) gives x 10, y 20, width 100
    // and height 50.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT nID, LPVOID lpParam)
{
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    // As in Win32, the menu field carries the ID of a child window.
    cs.hMenu = nID;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = y;
    cs.x = x;
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    // PreCreateWindow may change the structure, so the code below reads position, style, parent
    // and ID from cs and not from the arguments.
    if (!PreCreateWindow(cs)) {
        // A derived class may delete the object in PostNcDestroy, so nothing of it is touched
        // afterwards.
        PostNcDestroy();
        return FALSE;
    }

    const HWND hWndParentFinal = cs.hwndParent;
    // The Qt parent can differ from the requested one: if that is not window-like, the MDI
    // sub-window around it is used, or none. m_pParentWnd further down still follows the requested
    // parent.
    QWidget* pParentWidget = IsWindowLike(hWndParentFinal) ? hWndParentFinal : EnclosingMdiSubWindow(hWndParentFinal);
    const UINT nFinalID = UINT(cs.hMenu);
    if (!CreateWidget(pParentWidget, CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy), DWORD(cs.style), cs.lpszName,
                      nFinalID))
        return FALSE;
    // CreateWidget has to leave its widget in one of these two members; which one decides whether
    // the object becomes a control or a window.
    if (m_pControlWidget == nullptr && m_pWindowWidget == nullptr)
        return FALSE;

    // From here on DeleteOwnedWidget destroys the widget. Attached widgets do not get this flag
    // here.
    m_bOwnsWidget = true;
    if (m_pControlWidget != nullptr) {
        SetControlIDProperty(m_pControlWidget, ControlID{int(nFinalID), m_nControlKind});
        m_hWnd = m_pControlWidget;
        SetHandleProperty();
        // For a control this member names the window around it, not the control.
        m_pWindowWidget = pParentWidget;
    } else {
        m_hWnd = m_pWindowWidget;
        SetHandleProperty();
    }
    SetWindowLongA(m_hWnd, GWL_STYLE, cs.style);
    m_pParentWnd = FromHandle(hWndParentFinal);
    // Entered before OnCreate, so the handler already finds the window through its parent. A null
    // parent is ignored.
    AddChildWindow(m_pParentWnd, int(nFinalID), this);
    if (m_pControlWidget != nullptr)
        PreSubclassControl();

    if (OnCreate(&cs) != 0) {
        // The object is left without widget, ready to be created again.
        QWidget* pWidget = m_pControlWidget != nullptr ? m_pControlWidget : m_pWindowWidget;
        // The property, the parent's map entry and the filter go first, because removing them
        // still needs m_hWnd or m_pParentWnd, which are cleared below.
        ClearHandleProperty();
        if (m_pParentWnd != nullptr)
            m_pParentWnd->RemoveChildWindow(this);
        RemoveEventFilterFrom(m_hWnd);
        if (pWidget != nullptr)
            pWidget->deleteLater();
        m_bOwnsWidget = false;
        m_pControlWidget = nullptr;
        m_pParentWnd = nullptr;
        m_hWnd = nullptr;
        m_pWindowWidget = nullptr;
        return FALSE;
    }

    CRect rectClient;
    GetClientRect(&rectClient);
    // Qt holds back the resize event of a hidden widget until it is shown, so the first size is
    // reported directly.
    OnSize(0, rectClient.Width(), rectClient.Height());

    if (!::qv::IsWindow(m_hWnd))
        std::printf("CWnd::ShowWindow() : not a window\n");
    // Shown last, after OnCreate and the first OnSize have had their chance to set up the
    // contents.
    m_hWnd->setVisible((DWORD(cs.style) & WS_VISIBLE) != 0);
    return TRUE;
}

void CWnd::DeleteOwnedWidget(BOOL* pbResult)
{
    BOOL bResult = FALSE;
    if (m_bOwnsWidget)
        bResult = DestroyWidget(m_hWnd);
    // Cleared whatever the result, so the destructor does not destroy the widget a second time
    // after DestroyWindow.
    m_bOwnsWidget = false;
    if (pbResult != nullptr)
        *pbResult = bResult;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    // Both handlers run while the widget still exists. Detach may call OnDetachWidget once more at
    // the end, so an override has to bear a second call.
    OnDetachWidget();
    OnDestroy();
    BOOL bResult = FALSE;
    // An attached widget that the object does not own is only detached, and the result is then
    // FALSE.
    DeleteOwnedWidget(&bResult);
    DestroyChildWindows();
    Detach();
    return bResult;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    *lpRect = RECT{};
    if (!IsZOrderMarker(m_hWnd)) {
        // The rectangle starts at (0, 0) and spans the whole widget; without a widget it stays
        // empty.
        lpRect->right = m_hWnd->width();
        lpRect->bottom = m_hWnd->height();
    }
}

void CWnd::DoInvalidateRect(LPCRECT lpRect)
{
    if (IsZOrderMarker(m_hWnd))
        return;
    if (lpRect == nullptr)
        m_hWnd->update();
    else
        m_hWnd->update(CRect(*lpRect).ToQRect());
}

void CWnd::DoInvalidate()
{
    if (!IsZOrderMarker(m_hWnd))
        m_hWnd->update();
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return nullptr;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0 ? TRUE : FALSE;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    // The result is stored in either case, but only the first call during a modal loop posts the
    // command, because the flag is cleared with it.
    if ((m_nFlags & WF_CONTINUEMODAL) != 0) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        GetCommandRegistry().PostCommand(0);
    }
}

// ---------------------------------------------------------------- handler defaults

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

LRESULT CWnd::OnActivateTopLevel(WPARAM, LPARAM)
{
    return 0;
}

void CWnd::OnCancelMode()
{
    Default();
}

void CWnd::OnClose()
{
    // The default OnDestroy marks the close event as unhandled on the way. The filter sets that
    // right, because the window has let go of it by then.
    DestroyWindow();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // Event filters are installed here, so an override of OnCreate must call this version or
    // install them itself. Returning anything but 0 makes CreateEx undo the creation.
    InstallEventFilters();
    Default();
    return 0;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    Default();
    return nullptr;
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnEnable(BOOL)
{
    Default();
}

void CWnd::OnEnterIdle(UINT, CWnd*)
{
    DoNothing();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    Default();
    return FALSE;
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnMove(int, int)
{
    Default();
}

void CWnd::OnPaint()
{
    DoNothing();
}

void CWnd::OnParentNotify(UINT, LPARAM)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}

BOOL CWnd::OnNcActivate(BOOL)
{
    Default();
    return FALSE;
}

BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
    Default();
    return FALSE;
}

void CWnd::OnNcDestroy()
{
    AFX_MODULE_STATE* pModuleState = AfxGetModuleState();
    // Global references are dropped before the object is detached and possibly deleted.
    if (pModuleState->m_pMainWnd == this)
        pModuleState->m_pMainWnd = nullptr;
    if (auto pfnForget = AfxGetWndLayerHooks().pfnForgetThreadWindow)
        pfnForget(this);
    Detach();
    // Comes last, because an override may delete the object here.
    PostNcDestroy();
}

LRESULT CWnd::OnNcHitTest(CPoint point)
{
    if (IsZOrderMarker(m_hWnd) || IsWindowLike(m_hWnd))
        return HTNOWHERE;
    // The point is in screen coordinates. A widget at (100, 100) of size 50 by 20 contains x from
    // 100 to 149 and y from 100 to 119.
    const QRect rectScreen(m_hWnd->mapToGlobal(QPoint(0, 0)), m_hWnd->size());
    return rectScreen.contains(point.ToQPoint()) ? HTCLIENT : HTNOWHERE;
}

void CWnd::OnNcPaint()
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // Null means the window's own scrolling. A call that names a scroll bar control stays marked
    // as handled.
    if (pScrollBar == nullptr)
        Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        Default();
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    Default();
    return 0;
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseLeave()
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    Default();
    return FALSE;
}

void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The parent is asked first and asks its own parent in turn, so the outermost window that
    // returns TRUE decides.
    if (m_pParentWnd != nullptr && m_pParentWnd->OnSetCursor(pWnd, nHitTest, message))
        return TRUE;
    // The event filter passes HTCLIENT, so by default a mouse move returns FALSE here and leaves
    // the cursor alone.
    if (nHitTest != HTBOTTOM)
        return FALSE;
    SetCursor(LoadCursorById(IDC_SIZENS));
    return TRUE;
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

void CWnd::OnInitMenu(CMenu*)
{
    Default();
}

int CWnd::OnCompareItem(int, COMPAREITEMSTRUCT*)
{
    Default();
    return 0;
}

void CWnd::OnDeleteItem(int, DELETEITEMSTRUCT*)
{
    Default();
}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT*)
{
    DoNothing();
}

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* lpMeasureItemStruct)
{
    // Owner-drawn controls measure their own items; a control found under
    // this window leaves nothing more to do here.
    constexpr UINT kMenuItem = 1;
    if (lpMeasureItemStruct != nullptr && lpMeasureItemStruct->CtlType != kMenuItem
        && GetDescendantWindow(int(lpMeasureItemStruct->CtlID), TRUE) != nullptr)
        return;
    Default();
}

int CWnd::OnCharToItem(UINT, CListBox* pListBox, UINT)
{
    Default();
    // With a list box the list box performs its default action.
    return pListBox != nullptr ? -1 : 0;
}

int CWnd::OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex)
{
    return OnCharToItem(nKey, pListBox, nIndex);
}

void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*)
{
    Default();
}

// ---------------------------------------------------------------- other virtual operations

void CWnd::DoDataExchange(CDataExchange*)
{
    DoNothing();
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PostNcDestroy()
{
    DoNothing();
}

BOOL CWnd::IsFrameWnd() const
{
    return FALSE;
}

void CWnd::DestroyOrRelease()
{
    // Without a widget there is nothing to tear down, and the object goes straight to its final
    // step.
    if (m_hWnd != nullptr)
        DestroyWindow();
    else
        PostNcDestroy();
}

LRESULT CWnd::OnNTCtlColor(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CWnd::OnDisplayChange(WPARAM, LPARAM)
{
    return 0;
}

void CWnd::OnDraw(CDC*)
{
    DoNothing();
}

BOOL CWnd::CreateWidget(QWidget*, const CRect&, DWORD, LPCSTR, UINT)
{
    // The base class makes no widget, so CreateEx fails for a class that does not override this.
    return FALSE;
}

} // namespace qv
