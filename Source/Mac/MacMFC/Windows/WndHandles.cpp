/*
 * Sorts raw QWidget pointers into z-order markers, windows and controls, and answers Win32-style
 * calls on them from Qt's object tree and dynamic properties. A handle is screened by
 * IsRealWidget, or by a function built on it, before it is dereferenced; GetControlID then
 * separates controls from plain windows. Style and id calls read or write the properties, while
 * searches and sibling walks go through QObject::children() and skip non-widgets. Per-window data
 * lives on the widgets themselves, so a handle that is not a marker must point to a live widget.
 */
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace qv {

namespace {

// Qt must know the type before a property can hold it; registering once keeps
// the type id, so that the type is also found by its name "qv::ControlID".
QMetaType ControlIDType()
{
    static const int s_nTypeId = qRegisterMetaType<ControlID>();
    return QMetaType(s_nTypeId);
}

// The kinds a dialog addresses by id, in the order they are looked for.
constexpr DWORD kDialogItemKinds[] = {
    kKindEdit,         kKindComboBox,   kKindEditComboBox, kKindCheckBox, kKindStatic,
    kKindStaticColor,  kKindGroupBox,   kKindButton,       kKindTreeCtrl, kKindListBox,
    kKindSpin,         kKindDoubleSpin, kKindScrollBar,    kKindSlider,   kKindTabCtrl,
    kKindRadioButton,  kKindGroupRadioButton, kKindWidget,
};

// Rules out the marker values only; it cannot tell whether the pointer still refers to an existing
// widget.
BOOL IsRealWidget(const QWidget* hWnd)
{
    return IsZOrderMarker(hWnd) ? FALSE : TRUE;
}

LONG ReadStyleProperty(const QWidget* hWnd, const char* pszName, LONG lDefault)
{
    const QByteArray bytes = hWnd->property(pszName).toByteArray();
    // A property that was never set converts to an empty array, so it also ends here and yields
    // the default.
    if (bytes.size() != 4)
        return lDefault;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Each byte is widened to DWORD before the shift, since a plain int would overflow for a top
    // byte of 0x80 or more. Bytes 00 00 00 40 give 0x40000000, which is WS_CHILD.
    return LONG(DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24));
}

void WriteStyleProperty(QWidget* hWnd, const char* pszName, LONG lValue)
{
    const DWORD dwValue = DWORD(lValue);
    const char bytes[4] = {char(dwValue & 0xFF), char((dwValue >> 8) & 0xFF), char((dwValue >> 16) & 0xFF),
                           char((dwValue >> 24) & 0xFF)};
    hWnd->setProperty(pszName, QByteArray(bytes, 4));
}

// The style of a window-like widget, from its Qt window flags and state.
LONG ComputeWindowStyle(const QWidget* hWnd)
{
    const Qt::WindowFlags flags = hWnd->windowFlags();
    const bool bFrameless = flags.testFlag(Qt::FramelessWindowHint);
    DWORD dwStyle = 0;
    // WS_CAPTION already contains the WS_BORDER bit. A visible, framed window with title, minimize
    // and maximize hints gives 0x10C70000; a frameless one without a title gets no border bits at
    // all.
    if (flags.testFlag(Qt::WindowTitleHint))
        dwStyle |= bFrameless ? WS_CAPTION : WS_CAPTION | WS_THICKFRAME;
    else if (!bFrameless)
        dwStyle |= WS_BORDER | WS_THICKFRAME;
    if (flags.testFlag(Qt::WindowMinimizeButtonHint))
        dwStyle |= WS_MINIMIZEBOX;
    if (flags.testFlag(Qt::WindowMaximizeButtonHint))
        dwStyle |= WS_MAXIMIZEBOX;
    if (hWnd->isMinimized())
        dwStyle |= WS_MINIMIZE;
    if (hWnd->isMaximized())
        dwStyle |= WS_MAXIMIZE;
    if (hWnd->testAttribute(Qt::WA_Disabled))
        dwStyle |= WS_DISABLED;
    if (hWnd->isVisible())
        dwStyle |= WS_VISIBLE;
    return LONG(dwStyle);
}

} // namespace

BOOL IsZOrderMarker(const QWidget* hWnd)
{
    // Compares the address as a signed integer, so -1 and -2 match directly and nothing is
    // dereferenced.
    const auto value = reinterpret_cast<std::intptr_t>(hWnd);
    return value == 0 || value == 1 || value == -1 || value == -2 ? TRUE : FALSE;
}

BOOL GetControlID(const QWidget* hWnd, ControlID* pControlID)
{
    if (!IsRealWidget(hWnd))
        return FALSE;
    const QVariant value = hWnd->property(kPropControlID);
    // The type must match exactly: the same property may hold an int on a plain window, and that
    // must not count as a control. On FALSE, *pControlID is left untouched.
    if (value.metaType() != ControlIDType())
        return FALSE;
    if (pControlID != nullptr)
        *pControlID = value.value<ControlID>();
    return TRUE;
}

void SetControlIDProperty(QWidget* hWnd, const ControlID& controlID)
{
    if (!IsRealWidget(hWnd))
        return;
    // QVariant copies the value, so the caller may pass a temporary.
    hWnd->setProperty(kPropControlID, QVariant(ControlIDType(), &controlID));
}

BOOL HasControlID(const QWidget* hWnd)
{
    return GetControlID(hWnd, nullptr);
}

BOOL IsWindowLike(const QWidget* hWnd)
{
    if (!IsRealWidget(hWnd))
        return FALSE;
    ControlID controlID;
    // The kind is read only after GetControlID has succeeded.
    return !GetControlID(hWnd, &controlID) || controlID.kind == kKindView ? TRUE : FALSE;
}

BOOL IsWindow(const QWidget* hWnd)
{
    return IsRealWidget(hWnd) && (IsWindowLike(hWnd) || HasControlID(hWnd)) ? TRUE : FALSE;
}

BOOL FindChildByControlID(QWidget* hWnd, const ControlID& controlID, QWidget** ppFound)
{
    // Each recursive call clears the result again, which is harmless because a match returns at
    // once through all levels. A null ppFound makes this a pure existence test.
    if (ppFound != nullptr)
        *ppFound = nullptr;
    if (!IsRealWidget(hWnd))
        return FALSE;
    for (QObject* pChild : hWnd->children()) {
        if (!pChild->isWidgetType())
            continue;
        auto* pWidget = static_cast<QWidget*>(pChild);
        ControlID childID;
        if (GetControlID(pWidget, &childID) && childID == controlID) {
            if (ppFound != nullptr)
                *ppFound = pWidget;
            return TRUE;
        }
        if (FindChildByControlID(pWidget, controlID, ppFound))
            return TRUE;
    }
    return FALSE;
}

namespace {

// The descendant with the id whose kind comes first in kDialogItemKinds, the
// first in the tree's order among those of that kind. One walk for all the
// kinds: a walk per kind read every control's id eighteen times, and the
// frame window's command updates ask for items it does not hold (tens of
// milliseconds per update in the main window).
void FindDlgItemIn(QWidget* hWnd, int nID, QWidget** ppBest, std::size_t* pnBestKind)
{
    if (!IsRealWidget(hWnd))
        return;
    for (QObject* pChild : hWnd->children()) {
        if (!pChild->isWidgetType())
            continue;
        auto* pWidget = static_cast<QWidget*>(pChild);
        ControlID childID;
        if (GetControlID(pWidget, &childID) && childID.id == nID) {
            const auto* pKind = std::find(std::begin(kDialogItemKinds), std::end(kDialogItemKinds), childID.kind);
            const auto nKind = std::size_t(pKind - std::begin(kDialogItemKinds));
            // A kind missing from the table gets index 18, equal to the starting best, and is
            // rejected. Strict comparison keeps the earlier widget on a tie: a button (7) gives
            // way to a later static (4), but a second static does not replace the first.
            if (nKind < *pnBestKind) {
                *ppBest = pWidget;
                *pnBestKind = nKind;
                if (nKind == 0)
                    return;
            }
        }
        FindDlgItemIn(pWidget, nID, ppBest, pnBestKind);
        // Index 0 cannot be beaten, so every level of the recursion stops here.
        if (*pnBestKind == 0)
            return;
    }
}

} // namespace

QWidget* FindDlgItem(QWidget* hWnd, int nID)
{
    if (!IsWindowLike(hWnd))
        return nullptr;
    QWidget* pBest = nullptr;
    // One past the last valid index means that nothing has been found yet.
    std::size_t nBestKind = std::size(kDialogItemKinds);
    FindDlgItemIn(hWnd, nID, &pBest, &nBestKind);
    return pBest;
}

QWidget* GetDlgItem(QWidget* hWnd, int nID)
{
    QWidget* pFound = FindDlgItem(hWnd, nID);
    if (pFound == nullptr)
        QV_NOT_IMPLEMENTED_WARN("HiView API");
    return pFound;
}

int GetDlgCtrlID(QWidget* hWnd)
{
    ControlID controlID;
    return GetControlID(hWnd, &controlID) ? controlID.id : 0;
}

QWidget* GetParent(QWidget* hWnd)
{
    if (!IsRealWidget(hWnd))
        return nullptr;
    // A view has a ControlID, so it gets its Qt parent here although it is window-like. Widgets
    // without one get the main window whatever their Qt parent is.
    if (HasControlID(hWnd))
        return hWnd->parentWidget();
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd != nullptr ? pMainWnd->GetSafeHwnd() : nullptr;
}

BOOL DestroyWidget(QWidget* hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Deletion waits for the event loop, so the pointer stays valid for the rest of the current
    // handler and IsWindow still returns TRUE for it.
    hWnd->deleteLater();
    return TRUE;
}

LONG GetWindowLongA(QWidget* hWnd, int nIndex)
{
    if (!IsRealWidget(hWnd))
        return 0;
    const BOOL bControl = HasControlID(hWnd);
    switch (nIndex) {
    case GWL_STYLE:
        if (IsWindowLike(hWnd))
            return ComputeWindowStyle(hWnd);
        // A control whose style was never stored reports WS_CHILD alone.
        return ReadStyleProperty(hWnd, kPropStyle, LONG(WS_CHILD));
    case GWL_EXSTYLE:
        return bControl && !IsWindowLike(hWnd) ? ReadStyleProperty(hWnd, kPropExStyle, 0) : 0;
    case GWL_ID:
        return GetDlgCtrlID(hWnd);
    default:
        return 0;
    }
}

LONG SetWindowLongA(QWidget* hWnd, int nIndex, LONG dwNewLong)
{
    if (!IsRealWidget(hWnd))
        return 0;
    // Must be read before the write below, which replaces the value to be returned.
    const LONG lPrevious = GetWindowLongA(hWnd, nIndex);
    ControlID controlID;
    const BOOL bControl = GetControlID(hWnd, &controlID);
    switch (nIndex) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
        if (bControl)
            WriteStyleProperty(hWnd, nIndex == GWL_STYLE ? kPropStyle : kPropExStyle, dwNewLong);
        return lPrevious;
    case GWL_ID:
        if (!bControl)
            return 0;
        // Only the id changes; the kind is carried over, because IsWindowLike and the searches
        // depend on it.
        SetControlIDProperty(hWnd, ControlID{int(dwNewLong), controlID.kind});
        return lPrevious;
    default:
        return 0;
    }
}

QWidget* GetTopWindow(QWidget* hWnd)
{
    if (!IsRealWidget(hWnd))
        return nullptr;
    for (QObject* pChild : hWnd->children()) {
        if (pChild->isWidgetType())
            return static_cast<QWidget*>(pChild);
    }
    return nullptr;
}

QWidget* GetWindow(QWidget* hWnd, UINT nCmd)
{
    if (!IsWindowLike(hWnd))
        return nullptr;
    if (nCmd == GW_CHILD)
        return GetTopWindow(hWnd);
    if (nCmd != GW_HWNDNEXT && nCmd != GW_HWNDPREV)
        return nullptr;
    QObject* pParent = hWnd->parent();
    if (pParent == nullptr)
        return nullptr;
    const QObjectList& siblings = pParent->children();
    const qsizetype nIndex = siblings.indexOf(hWnd);
    const qsizetype nStep = nCmd == GW_HWNDNEXT ? 1 : -1;
    // The index is signed, so stepping back from 0 gives -1 and ends the loop. With children
    // layout, A, B, the next of A is B; going back from A skips the layout and returns null.
    for (qsizetype i = nIndex + nStep; i >= 0 && i < siblings.size(); i += nStep) {
        if (siblings[i]->isWidgetType())
            return static_cast<QWidget*>(siblings[i]);
    }
    return nullptr;
}

QWidget* GetLastActivePopup(QWidget* hWnd)
{
    // activeWindow() may be null, but a null handle has already failed IsWindowLike.
    return IsWindowLike(hWnd) && hWnd == QApplication::activeWindow() ? hWnd : nullptr;
}

} // namespace qv
