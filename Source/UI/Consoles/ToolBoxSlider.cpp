/*
 * Paints a horizontal slider and turns mouse drags into values. Setup binds the command, loads the
 * pictures and routes mouse events to the handlers; until then there is no action to trigger. A
 * press only marks the slider as held, and the moves that follow pass through ValueAt to
 * ChangeValue. SetValue ends in ChangeValue too, so clamping and notification live in one place.
 * Painting reads the value back through HandleLeft, the counterpart of ValueAt.
 */
#include "UI/Consoles/ToolBoxSlider.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"
#include "UI/Theme.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>

#include <algorithm>

namespace qv {

namespace {

constexpr UINT kLeftButton = 0x0001;
constexpr UINT_PTR kMenuTimer = 12;

// An empty pixmap stands for no theme, no picture id or no path; paintEvent tests for it and draws
// plain shapes.
QPixmap ThemePicture(int nCommand, int nIndex)
{
    const CTheme* pTheme = GetTheme();
    const int nPicture = pTheme != nullptr ? pTheme->GetSliderImageId(nCommand, nIndex) : 0;
    const char* pPath = nPicture != 0 ? FindIconPath(nPicture) : nullptr;
    return pPath != nullptr ? QPixmap(QString::fromUtf8(pPath)) : QPixmap();
}

} // namespace

CQVToolBoxSlider::CQVToolBoxSlider(QWidget* pParent) : QWidget(pParent)
{
    // Hovering is noticed in OnMouseMove, so moves must arrive with no button held too.
    setMouseTracking(true);
}

CQVToolBoxSlider::~CQVToolBoxSlider()
{
    Detach();
}

BOOL CQVToolBoxSlider::Setup(int nCommandId, const CSize& handleSize, const CSize& fixedSize)
{
    m_nCommandId = nCommandId;
    m_hWnd = this;
    m_pControlWidget = this;
    m_pWindowWidget = this;
    SetHandleProperty();
    m_pAction = GetCommandRegistry().FindAction(nCommandId);
    static constexpr int kMouseEvents[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseMove,
                                           QEvent::Leave};
    InstallEventFilter(std::begin(kMouseEvents), std::end(kMouseEvents), this);
    m_track[0] = ThemePicture(nCommandId, kSliderGroove);
    m_track[1] = ThemePicture(nCommandId, kSliderGroove2);
    m_handle[0] = ThemePicture(nCommandId, kSliderHandleUp);
    m_handle[1] = ThemePicture(nCommandId, kSliderHandleOver);
    m_handle[2] = ThemePicture(nCommandId, kSliderHandleGrey);
    m_handle[3] = ThemePicture(nCommandId, kSliderHandleDown);
    m_handleSize = handleSize;
    setFixedSize(fixedSize.cx, fixedSize.cy);
    return TRUE;
}

bool CQVToolBoxSlider::ChangeValue(int nValue, bool bSilent)
{
    if (m_bBusy)
        return false;
    // The flag covers the signal and the action, which run inside this call: a handler that sets
    // the value again is turned away with false instead of recursing.
    m_bBusy = true;
    // The inner max keeps the bounds in order, as std::clamp demands; with a maximum below the
    // minimum the result is the minimum.
    nValue = std::clamp(nValue, m_nMinimum, std::max(m_nMinimum, m_nMaximum));
    if (nValue != m_nValue) {
        const int nOld = m_nValue;
        m_nValue = nValue;
        if (!bSilent)
            emit ValueChanged(nOld, nValue);
        if (m_pAction != nullptr)
            m_pAction->trigger();
        update();
    }
    m_bBusy = false;
    return true;
}

void CQVToolBoxSlider::SetValue(int nValue, bool bSilent)
{
    ChangeValue(nValue, bSilent);
}

int CQVToolBoxSlider::HandleLeft() const
{
    // An empty range or a widget no wider than its handle keeps the handle left.
    const int nRoom = width() - m_handleSize.cx;
    if (m_nMaximum <= m_nMinimum || nRoom <= 0)
        return 0;
    // With 100 pixels of room and a range of 0 to 100, value 50 puts the left edge at 50.
    return nRoom * (m_nValue - m_nMinimum) / (m_nMaximum - m_nMinimum);
}

int CQVToolBoxSlider::ValueAt(int x) const
{
    const int nRoom = width() - m_handleSize.cx;
    if (m_nMaximum <= m_nMinimum || nRoom <= 0)
        return m_nMinimum;
    // Half the handle is taken off so that its middle follows the mouse: with a 29 wide handle,
    // 100 pixels of room and a range of 0 to 100, x 64 gives 50. Further left the result can fall
    // below the range (x 10 gives -4), which ChangeValue clamps.
    return m_nMinimum + (m_nMaximum - m_nMinimum) * (x - m_handleSize.cx / 2) / nRoom;
}

void CQVToolBoxSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap& track = m_track[isEnabled() ? 0 : 1];
    // Disabled wins over pressed, and pressed over hovering.
    const int nIndex = !isEnabled() ? 2 : (m_bPressed ? 3 : (m_bHovering ? 1 : 0));
    const QRect handle(HandleLeft(), (height() - m_handleSize.cy) / 2, m_handleSize.cx, m_handleSize.cy);
    // Without the theme's pictures a plain groove and knob stand in for them.
    if (!track.isNull()) {
        painter.drawPixmap(rect(), track);
    } else {
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.fillRect(QRect(0, height() / 2 - 2, width(), 4), palette().color(group, QPalette::Mid));
    }
    if (!m_handle[nIndex].isNull()) {
        painter.drawPixmap(handle, m_handle[nIndex]);
    } else {
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(group, QPalette::Dark));
        painter.setBrush(palette().color(group, m_bPressed ? QPalette::Highlight : QPalette::Button));
        painter.drawRoundedRect(QRectF(handle).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void CQVToolBoxSlider::OnLButtonDown(UINT, CPoint)
{
    m_bPressed = true;
    update();
    // Capture keeps moves and the release coming when the mouse leaves the widget during a drag.
    SetCapture();
}

void CQVToolBoxSlider::OnMouseMove(UINT nFlags, CPoint point)
{
    const bool bWasHovering = m_bHovering;
    m_bHovering = true;
    if ((nFlags & kLeftButton) != 0 && m_bPressed) {
        ChangeValue(ValueAt(point.x), false);
        update();
        return;
    }
    if (!bWasHovering)
        update();
}

void CQVToolBoxSlider::OnLButtonUp(UINT, CPoint)
{
    KillTimer(kMenuTimer);
    ReleaseCapture();
    m_bPressed = false;
    update();
    if (m_pAction != nullptr)
        m_pAction->trigger();
}

void CQVToolBoxSlider::OnMouseLeave()
{
    m_bHovering = false;
    update();
}

BOOL CQVToolBoxSlider::OnSetCursor(CWnd*, UINT, UINT)
{
    setCursor(Qt::ArrowCursor);
    return TRUE;
}

} // namespace qv
