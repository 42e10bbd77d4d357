// The everyday operations of a window object on its widget: geometry,
// showing and hiding, enabling and focus, repaint requests, the cached device
// context, window and control texts, check buttons, timers, the scroll bars
// reached through the window's scroll-bar controls, message boxes and data
// exchange.
#include "Mac/MacMFC/Windows/Wnd.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qv {

namespace {

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// RedrawWindow flags: schedule, or repaint at once.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_UPDATENOW = 0x0100;

// RepositionBars: the query flags that report the client rectangle.
constexpr UINT kRepositionQuery = 0x0001;
constexpr UINT kRepositionQueryExtra = 0x8001;

// String ids: the product title (the default caption of message boxes) and
// the failure message of a data exchange.
constexpr StringId kIdsProductTitle = 128;
constexpr UINT kIdsDataExchangeFailed = 61704;

// The extra width and height of a window's frame around its widget.
QSize FrameExtra(const QWidget* pWidget)
{
    // For a widget without a window frame both sizes are equal, so the result is 0 x 0 and the
    // callers need no separate case for child windows.
    return pWidget->frameGeometry().size() - pWidget->size();
}

// Moves the widget (its frame, for a top-level window) to the point and gives
// the frame the size.
void MoveFrameTo(QWidget* pWidget, const QPoint& topLeft, const QSize& frameSize)
{
    pWidget->move(topLeft);
    // resize() takes the size without the frame, so the frame's share is taken off first. With a
    // frame 28 pixels taller than its widget, a frame size of 400 x 328 resizes the widget to 400
    // x 300.
    pWidget->resize(frameSize - FrameExtra(pWidget));
}

// The control of a window's form with an id and one of the button kinds,
// tried in that order.
QAbstractButton* FindButton(QWidget* hWnd, int nID, std::initializer_list<DWORD> kinds)
{
    // The first kind with a match ends the search. If the widget found is not a button, the cast
    // gives null and the later kinds are not tried, so callers must check the result.
    for (DWORD nKind : kinds) {
        QWidget* pFound = nullptr;
        if (FindChildByControlID(hWnd, ControlID{nID, nKind}, &pFound))
            return qobject_cast<QAbstractButton*>(pFound);
    }
    return nullptr;
}

// A rectangle mapped between coordinate systems keeps its size: only its
// top-left corner is mapped.
template <typename MapPoint>
void MapCorner(LPRECT lpRect, MapPoint mapPoint)
{
    if (lpRect == nullptr)
        return;
    // With a corner mapped from (10, 20) to (300, 400), the rectangle (10, 20, 110, 70) becomes
    // (300, 400, 400, 450). A null pointer has already been turned away, so callers may pass one
    // on.
    CRect rect(*lpRect);
    CPoint corner = rect.TopLeft();
    mapPoint(&corner);
    rect.MoveToXY(corner.x, corner.y);
    *lpRect = rect;
}

// 1x1 pixmaps for the measuring contexts of GetDC: one per context that is
// alive at a time (a paint device takes one painter at a time), kept for
// reuse until the process ends (never destroyed after the application).
QPixmap* MeasuringPixmap()
{
    // Only the pointer is static: the vector is never deleted, so no pixmap destructor runs during
    // static destruction, when the application object may be gone.
    static auto* s_pPixmaps = new std::vector<std::unique_ptr<QPixmap>>;
    for (const auto& pPixmap : *s_pPixmaps) {
        // A painter constructed on a pixmap is active on it at once, so a pixmap handed out for
        // one context is passed over until that painter has ended.
        if (!pPixmap->paintingActive())
            return pPixmap.get();
    }
    // The vector holds pointers, so its growth moves no pixmap and the painters already active on
    // the earlier ones stay valid.
    s_pPixmaps->push_back(std::make_unique<QPixmap>(1, 1));
    return s_pPixmaps->back().get();
}

} // namespace

// ----------------------------------------------------------------- geometry

BOOL CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (lpRect == nullptr || !IsWindow())
        return FALSE;
    // A child's frameGeometry() is relative to its parent, so its corner has to be mapped from its
    // own origin. A top-level frame is already in screen coordinates, and its corner lies outside
    // the widget's origin by the width of the frame.
    const QPoint topLeft = m_hWnd->isWindow() ? m_hWnd->frameGeometry().topLeft() : m_hWnd->mapToGlobal(QPoint(0, 0));
    *lpRect = CRect(CPoint(topLeft), CSize(m_hWnd->frameGeometry().size()));
    return TRUE;
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    // On a null pointer or a marker handle the point keeps its value. The marker test has to come
    // before the call through m_hWnd.
    if (lpPoint != nullptr && !IsZOrderMarker(m_hWnd))
        *lpPoint = CPoint(m_hWnd->mapToGlobal(CPoint(*lpPoint).ToQPoint()));
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    // The lambda passes a point, which selects the point overload. The rectangle overload
    // therefore does not call itself.
    MapCorner(lpRect, [this](LPPOINT lpCorner) { ClientToScreen(lpCorner); });
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    if (lpPoint != nullptr && !IsZOrderMarker(m_hWnd))
        *lpPoint = CPoint(m_hWnd->mapFromGlobal(CPoint(*lpPoint).ToQPoint()));
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    MapCorner(lpRect, [this](LPPOINT lpCorner) { ScreenToClient(lpCorner); });
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (!IsZOrderMarker(m_hWnd))
        MoveFrameTo(m_hWnd, QPoint(x, y), QSize(nWidth, nHeight));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    // Turns edges into a size: left 10 and right 110 give a width of 100. A null rectangle leaves
    // the window where it is.
    if (lpRect != nullptr)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (IsZOrderMarker(m_hWnd))
        return FALSE;
    if (!IsWindowLike(m_hWnd)) {
        // Starts from the current geometry, so whichever part a flag holds back keeps its value,
        // and position and size are then applied in one call.
        QRect geometry = m_hWnd->geometry();
        if ((nFlags & SWP_NOMOVE) == 0)
            geometry.moveTopLeft(QPoint(x, y));
        if ((nFlags & SWP_NOSIZE) == 0)
            geometry.setSize(QSize(cx, cy));
        m_hWnd->setGeometry(geometry);
        return TRUE;
    }
    // pos() is the frame's position for a top-level window and the position
    // in the parent for a child window: keeping it never moves the window.
    const QPoint topLeft = (nFlags & SWP_NOMOVE) != 0 ? m_hWnd->pos() : QPoint(x, y);
    // The size here includes the frame, as MoveFrameTo expects. With SWP_NOSIZE it adds the frame
    // that MoveFrameTo takes off again, so the widget's own size comes out unchanged.
    const QSize frameSize = (nFlags & SWP_NOSIZE) != 0 ? m_hWnd->frameGeometry().size() : QSize(cx, cy);
    MoveFrameTo(m_hWnd, topLeft, frameSize);
    // Visibility changes only after the geometry is set, so a window being shown appears at its
    // new place. If both flags are given, the hide comes last and wins.
    if ((nFlags & SWP_SHOWWINDOW) != 0)
        m_hWnd->show();
    if ((nFlags & SWP_HIDEWINDOW) != 0)
        m_hWnd->hide();
    // The marker is recognised by its address, so pWndInsertAfter must point to wndTop itself, not
    // to a copy of it.
    if ((nFlags & SWP_NOZORDER) == 0 && pWndInsertAfter == &wndTop)
        m_hWnd->raise();
    return TRUE;
}

QByteArray CWnd::SaveWindowGeometry() const
{
    return IsZOrderMarker(m_hWnd) ? QByteArray() : m_hWnd->saveGeometry();
}

BOOL CWnd::RestoreWindowGeometry(const QByteArray& geometry)
{
    // The conjunction binds tighter than the conditional: FALSE means either a marker handle or
    // data that restoreGeometry() refused.
    return !IsZOrderMarker(m_hWnd) && m_hWnd->restoreGeometry(geometry) ? TRUE : FALSE;
}

void CWnd::RepositionBars(UINT, UINT, UINT, UINT nFlag, LPRECT lpRectParam, LPCRECT lpRectClient, BOOL bStretch)
{
    // There are no control bars: the queries report the space they would leave.
    if ((nFlag != kRepositionQuery && nFlag != kRepositionQueryExtra) || lpRectParam == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // Stretching answers with the caller's rectangle if there is one, else with the window's
    // client area. Without stretching and without a caller's rectangle the answer is a size at the
    // origin, such as (0, 0, 840, 583).
    if (bStretch)
        *lpRectParam = lpRectClient != nullptr ? CRect(*lpRectClient) : client;
    else
        *lpRectParam = lpRectClient != nullptr ? CRect() : CRect(0, 0, client.right, client.bottom);
}

// ------------------------------------------------------- visibility and state

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!IsWindow()) {
        std::fputs("CWnd::ShowWindow() : not a window\n", stdout);
        return FALSE;
    }
    // In both switches the result tells whether the command is handled for this sort of window,
    // not whether the window was visible before.
    if (IsWindowLike(m_hWnd)) {
        switch (nCmdShow) {
        case 0:
            m_hWnd->hide();
            return TRUE;
        case 1:
        case 5:
            m_hWnd->show();
            return TRUE;
        case 2:
            m_hWnd->show();
            m_hWnd->showMinimized();
            return TRUE;
        case 6:
            m_hWnd->showMinimized();
            return TRUE;
        case 3:
            // Must run before showMaximized(), because command 9 moves the window back to this
            // rectangle. GetWindowRect gives the outer frame of a top-level window and MoveWindow
            // takes the same, so the frame is not added twice.
            GetWindowRect(&m_rectRestore);
            m_hWnd->showMaximized();
            return TRUE;
        case 4:
        case 8:
            m_hWnd->show();
            m_hWnd->activateWindow();
            return TRUE;
        case 7:
            m_hWnd->activateWindow();
            return TRUE;
        case 9:
            MoveWindow(m_rectRestore.left, m_rectRestore.top, m_rectRestore.Width(), m_rectRestore.Height());
            m_hWnd->activateWindow();
            return TRUE;
        default:
            return FALSE;
        }
    }
    // A control cannot be minimised, maximised or activated by itself: commands 2, 3 and 6 end in
    // the default, and the others work with the keyboard focus where a window would be activated.
    switch (nCmdShow) {
    case 0:
        m_hWnd->hide();
        return TRUE;
    case 1:
    case 5:
        m_hWnd->show();
        return TRUE;
    case 4:
    case 8:
        m_hWnd->show();
        m_hWnd->clearFocus();
        return TRUE;
    case 7:
        m_hWnd->clearFocus();
        return TRUE;
    case 9:
        m_hWnd->setFocus();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (IsZOrderMarker(m_hWnd))
        return FALSE;
    // Read before the change, because the result describes the earlier state: TRUE if the window
    // was disabled. Qt also reports a widget as disabled while its parent is.
    const BOOL bWasDisabled = m_hWnd->isEnabled() ? FALSE : TRUE;
    m_hWnd->setEnabled(bEnable != FALSE);
    return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return !IsZOrderMarker(m_hWnd) && m_hWnd->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const
{
    return !IsZOrderMarker(m_hWnd) && m_hWnd->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const
{
    return !IsZOrderMarker(m_hWnd) && m_hWnd->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const
{
    return !IsZOrderMarker(m_hWnd) && m_hWnd->isMaximized() ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus()
{
    if (IsZOrderMarker(m_hWnd))
        return nullptr;
    // Has to be read before setFocus() changes it. For a window the earlier holder is the
    // application's active window, for a control it is the focus widget inside the same top-level
    // window.
    QWidget* pPrevious = IsWindowLike(m_hWnd) ? QApplication::activeWindow() : m_hWnd->window()->focusWidget();
    m_hWnd->setFocus();
    return FromHandle(pPrevious);
}

// The qualified name in the body is needed: inside the class the plain name finds this member,
// which takes no argument, and hides the free function.
void CWnd::BringWindowToTop()
{
    ::qv::BringWindowToTop(m_hWnd);
}

DWORD CWnd::GetStyle() const
{
    return DWORD(GetWindowLongA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return DWORD(GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return AfxModifyStyle(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return AfxModifyStyle(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

// ------------------------------------------------------------------ painting

void CWnd::Invalidate(BOOL)
{
    if (IsWindow())
        DoInvalidate();
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL)
{
    // A null rectangle stands for the whole window.
    if (lpRect == nullptr)
        DoInvalidate();
    else
        DoInvalidateRect(lpRect);
}

void CWnd::UpdateWindow()
{
    DoInvalidate();
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    // Where a separate control widget is set, it is the one to repaint, and so it is also the one
    // tested for a marker.
    QWidget* pTarget = m_pControlWidget != nullptr ? m_pControlWidget : m_hWnd;
    if (IsZOrderMarker(pTarget))
        return FALSE;
    if (prgnUpdate != nullptr)
        return TRUE;
    // Other flag bits are masked off, so 0x0105 is handled as 0x0101. RDW_UPDATENOW without
    // RDW_INVALIDATE reaches the default and paints nothing. update() queues a paint event that Qt
    // may merge with others, while repaint() paints before it returns.
    switch (flags & (RDW_INVALIDATE | RDW_UPDATENOW)) {
    case RDW_INVALIDATE:
        if (lpRectUpdate != nullptr)
            pTarget->update(CRect(*lpRectUpdate).ToQRect());
        else
            pTarget->update();
        break;
    case RDW_INVALIDATE | RDW_UPDATENOW:
        if (lpRectUpdate != nullptr)
            pTarget->repaint(CRect(*lpRectUpdate).ToQRect());
        else
            pTarget->repaint();
        break;
    default:
        break;
    }
    return TRUE;
}

CDC* CWnd::GetDC()
{
    // The count holds only the users beyond the first. Starting from no context and a count of 0,
    // three calls leave the count at 2, two releases bring it to 0, and the third deletes the
    // context.
    if (m_pCachedDC) {
        // A context with a paint event is lent out uncounted, which matches ReleaseDC: that
        // returns early for such a context and neither counts down nor deletes it.
        if (m_pCachedDC->GetPaintEvent() == nullptr)
            ++m_nDCUseCount;
        return m_pCachedDC.get();
    }
    // For measuring text, not for drawing on the window.
    m_pCachedDC = MakeOwningPtr(new CDC(this, new QPainter(MeasuringPixmap()), nullptr));
    return m_pCachedDC.get();
}

int CWnd::ReleaseDC(CDC* pDC)
{
    // A context that carries a paint event must outlast this call, because the painting still in
    // progress uses it.
    if (m_pCachedDC && m_pCachedDC->GetPaintEvent() != nullptr)
        return TRUE;
    if (m_nDCUseCount > 0) {
        --m_nDCUseCount;
        return TRUE;
    }
    // Only the context GetDC made is deleted: a context the caller made
    // itself is not this window's to free.
    if (pDC != nullptr && pDC == m_pCachedDC.get())
        m_pCachedDC.reset();
    return TRUE;
}

void CWnd::SetFont(CFont* pFont, BOOL)
{
    // Only the pointer is stored here, and the widget's own font is not changed.
    m_pFont = pFont;
}

// ---------------------------------------------------------------------- text

void CWnd::GetWindowText(CString& rString) const
{
    if (IsZOrderMarker(m_hWnd))
        return;
    if (IsWindowLike(m_hWnd)) {
        rString = CString(m_hWnd->windowTitle());
        return;
    }
    // Reading and writing a text must choose the same widget, so SetWindowText makes this choice
    // in the same way.
    QWidget* pControl = m_pControlWidget != nullptr ? m_pControlWidget : m_hWnd;
    ControlID controlID;
    GetControlID(pControl, &controlID);
    // The kind selects the case and the cast confirms the Qt class. If either does not fit,
    // rString keeps its old value, so callers that need a defined result must empty it first.
    switch (controlID.kind) {
    case kKindButton:
        if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
            rString = CString(pButton->text());
        break;
    case kKindComboBox:
    case kKindEditComboBox:
        if (auto* pCombo = qobject_cast<QComboBox*>(pControl))
            rString = CString(pCombo->currentText());
        break;
    case kKindEdit:
        if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
            rString = CString(pEdit->text());
        break;
    case kKindGroupBox:
        if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
            rString = CString(pGroup->title());
        break;
    case kKindStatic:
        if (auto* pLabel = qobject_cast<QLabel*>(pControl))
            rString = CString(pLabel->text());
        break;
    default:
        break;
    }
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    if (IsZOrderMarker(m_hWnd))
        return;
    // A null pointer sets an empty text. The bytes are read as UTF-8, so text in another encoding
    // has to be converted by the caller.
    const QString text = QString::fromUtf8(lpszString != nullptr ? lpszString : "");
    if (IsWindowLike(m_hWnd)) {
        m_hWnd->setWindowTitle(text);
        return;
    }
    QWidget* pControl = m_pControlWidget != nullptr ? m_pControlWidget : m_hWnd;
    ControlID controlID;
    GetControlID(pControl, &controlID);
    switch (controlID.kind) {
    case kKindButton:
    case kKindCheckBox:
        if (auto* pButton = qobject_cast<QAbstractButton*>(pControl))
            pButton->setText(text);
        break;
    case kKindEditComboBox:
        if (auto* pCombo = qobject_cast<QComboBox*>(pControl))
            pCombo->setCurrentText(text);
        break;
    case kKindEdit:
        if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
            pEdit->setText(text);
        break;
    case kKindGroupBox:
        if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
            pGroup->setTitle(text);
        break;
    case kKindStatic:
        if (auto* pLabel = qobject_cast<QLabel*>(pControl))
            pLabel->setText(text);
        break;
    default:
        break;
    }
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first because GetWindowText may leave its argument untouched. A missing control or
    // an unmatched kind thus gives an empty string and length 0, not the caller's old text.
    rString.Empty();
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString)
{
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->SetWindowText(lpszString);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL) const
{
    CWnd* pControl = GetDlgItem(nID);
    // Reports whether the control exists, which lets the caller tell a missing control from a
    // value of 0.
    if (lpTrans != nullptr)
        *lpTrans = pControl != nullptr ? TRUE : FALSE;
    if (pControl == nullptr)
        return 0;
    CString text;
    pControl->GetWindowText(text);
    // atoi reads the leading number and gives 0 if there is none: "12 pt" yields 12. A negative
    // text wraps in the unsigned result, so "-1" yields 4294967295 where UINT has 32 bits.
    return UINT(std::atoi(text));
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL)
{
    CString text;
    // Written as a signed number, so the wrapped value that GetDlgItemInt returned for "-1" goes
    // back into the control as "-1".
    text.Format("%d", int(nValue));
    SetDlgItemText(nID, text);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (nCheck > 1 || IsZOrderMarker(m_hWnd))
        return;
    // Qt ignores setChecked() on a button that is not checkable, so for a plain push button this
    // has no effect.
    if (QAbstractButton* pButton = FindButton(m_hWnd, nIDButton, {kKindCheckBox, kKindRadioButton, kKindButton}))
        pButton->setChecked(nCheck == 1);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!IsWindow())
        return;
    // Both ends are included, and ids without a radio button are skipped. For ids 100 to 102 with
    // 101 chosen, 101 goes on and the others off. Qt does not let the checked button of an
    // exclusive group be unchecked directly: it goes off when 101 is checked.
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID) {
        if (QAbstractButton* pButton = FindButton(m_hWnd, nID, {kKindRadioButton}))
            pButton->setChecked(nID == nIDCheckButton);
    }
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    if (IsZOrderMarker(m_hWnd))
        return 2;
    QAbstractButton* pButton = FindButton(m_hWnd, nIDButton, {kKindCheckBox, kKindRadioButton, kKindButton});
    // 2 means that there is no such button. It is not zero, so callers should compare with 1
    // instead of testing for truth.
    if (pButton == nullptr)
        return 2;
    return pButton->isChecked() ? 1 : 0;
}

// -------------------------------------------------------------------- timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
    // emplace() below does not replace an existing entry, so the old timer of this id has to go
    // first. It is gone even if the new one then fails to start.
    KillTimer(nIDEvent);
    OwningPtr<CWndTimer> pTimer = MakeOwningPtr(new CWndTimer(this, int(nIDEvent)));
    // The timer joins the map only once it has started. On failure the local owner destroys it and
    // the map stays as it was.
    if (!pTimer->SetTimer(nElapse, lpfnTimer))
        return 0;
    if (!m_pTimers)
        m_pTimers = std::make_unique<std::map<UINT_PTR, OwningPtr<CWndTimer>>>();
    m_pTimers->emplace(nIDEvent, std::move(pTimer));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    if (!m_pTimers || m_pTimers->erase(nIDEvent) == 0)
        return FALSE;
    // The map exists only while it holds a timer: SetTimer creates it for the first one, and it is
    // dropped here with the last.
    if (m_pTimers->empty())
        m_pTimers.reset();
    return TRUE;
}

// --------------------------------------------------------------- scroll bars

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    // The two bars are handled by one call each, since the code below works on a single control.
    if (nBar == SB_BOTH) {
        EnableScrollBarCtrl(SB_HORZ, bEnable);
        EnableScrollBarCtrl(SB_VERT, bEnable);
        return;
    }
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    if (pBar == nullptr)
        return;
    // The range is collapsed before the bar is disabled. Enabling does not bring the old range
    // back, so the caller has to set it again.
    if (!bEnable)
        pBar->SetScrollRange(0, 0);
    pBar->EnableWindow(bEnable);
}

int CWnd::GetScrollPos(int nBar) const
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    return pBar != nullptr ? pBar->GetScrollPos() : 0;
}

int CWnd::GetScrollLimit(int nBar)
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    if (pBar == nullptr)
        return 0;
    int nMin = 0, nMax = 0;
    pBar->GetScrollRange(&nMin, &nMax);
    // The upper end of the range serves as the limit. Without a scroll bar the result is 0, as for
    // an empty range.
    return nMax;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    return pBar != nullptr ? pBar->SetScrollPos(nPos, bRedraw) : TRUE;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->SetScrollRange(nMinPos, nMaxPos, bRedraw);
}

BOOL CWnd::SetScrollInfo(int nBar, SCROLLINFO* lpScrollInfo, BOOL bRedraw)
{
    CScrollBar* pBar = GetScrollBarCtrl(nBar);
    return pBar != nullptr ? pBar->SetScrollInfo(lpScrollInfo, bRedraw) : FALSE;
}

// ------------------------------------------------------ messages and exchange

BOOL CWnd::PostMessage(UINT, WPARAM wParam, LPARAM)
{
    // Only wParam travels on, as a command id. The message number and lParam are dropped, so
    // nothing that a receiver needs may be put in them.
    GetCommandRegistry().PostCommand(int(wParam));
    return TRUE;
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    // Only a null caption is replaced by the product title. An empty string is kept as the
    // caller's choice.
    CString caption;
    if (lpszCaption != nullptr)
        caption = lpszCaption;
    else
        caption.LoadString(kIdsProductTitle);
    return MessageBoxA(IsZOrderMarker(m_hWnd) ? nullptr : m_hWnd, lpszText, caption, nType);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    BOOL bOK = TRUE;
    // DoDataExchange breaks off by throwing, so fields handled before the exception keep what they
    // were given: a FALSE result does not mean that nothing was transferred.
    TRY {
        CDataExchange dx(this, bSaveAndValidate);
        DoDataExchange(&dx);
    }
    // The handlers are tried in order. CUserException derives from CException, so it must come
    // first, or a failed validation would be reported to the user a second time.
    CATCH(CUserException, e)
    {
        // The validation already told the user.
        bOK = FALSE;
    }
    AND_CATCH(CException, e)
    {
        e->ReportError(MB_ICONEXCLAMATION, kIdsDataExchangeFailed);
        bOK = FALSE;
    }
    END_CATCH
    return bOK;
}

} // namespace qv
