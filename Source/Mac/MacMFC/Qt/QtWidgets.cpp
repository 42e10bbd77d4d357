/*
 * Gives the Qt widgets of the window layer the behaviour that differs from their Qt bases.
 * Painting widgets keep their window in a QVQtDrawnWindow and pass it to DrawWindowOn, which runs
 * the window's OnDraw with a short-lived painter; once the window is gone they draw nothing. The
 * others adjust size hints, activation, event acceptance or group enabling, or just forward
 * constructor arguments.
 */
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace qv {

namespace {

// Draws pWnd into pDevice through a DC that owns a new painter on the device;
// the painter has ended when this returns.
void DrawWindowOn(CWnd* pWnd, QWidget* pDevice, QPaintEvent* pEvent)
{
    CDC dc(pWnd, new QPainter(pDevice), pEvent);
    pWnd->OnDraw(&dc);
}

} // namespace

// ------------------------------------------------------------ QVQtDrawnWindow

void QVQtDrawnWindow::Set(CWnd* pWnd)
{
    m_pWnd = pWnd;
    // A null window leaves an empty weak pointer, which counts as expired, so Get returns null
    // here just as it does after the window's destruction.
    m_lifetime = pWnd != nullptr ? pWnd->GetLifetime() : std::weak_ptr<const void>();
}

// ------------------------------------------------------------ QVQtMdiWidget

QVQtMdiWidget::QVQtMdiWidget(QWidget* pParent) : QWidget(pParent) {}

void QVQtMdiWidget::SetFractions(double fWidth, double fHeight)
{
    m_fWidth = fWidth;
    m_fHeight = fHeight;
}

QSize QVQtMdiWidget::sizeHint() const
{
    const QSize own = QWidget::sizeHint();
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* pArea = pSubWindow != nullptr ? pSubWindow->mdiArea() : nullptr;
    if (pArea == nullptr)
        return own;
    const QSize area = pArea->size();
    // With fractions of 0.8, an area of 1000 x 600 and a plain hint of 900 x 300 this gives 900 x
    // 480; int() cuts off part pixels.
    return QSize(std::max(own.width(), int(area.width() * m_fWidth)),
                 std::max(own.height(), int(area.height() * m_fHeight)));
}

void QVQtMdiWidget::enterEvent(QEnterEvent* pEvent)
{
    // Both are null while another program is in front, and the pointer then activates nothing.
    if (QApplication::activeWindow() != nullptr || QApplication::focusWidget() != nullptr)
        activateWindow();
    QWidget::enterEvent(pEvent);
}

// ------------------------------------------------------------ QVQtScrollArea

QVQtScrollArea::QVQtScrollArea(QWidget* pParent, CWnd* pView) : QAbstractScrollArea(pParent), m_view(pView)
{
    setViewport(nullptr); // a new default viewport
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
}

void QVQtScrollArea::InstallScrollBars(QVQtScrollArea* pArea, CWnd* pTarget)
{
    CWnd* pView = pArea != nullptr ? pArea->GetView() : nullptr;
    if (pView == nullptr)
        return;
    // Without an installed hook the area keeps the scroll bars it has. Below, each direction is
    // handled separately, so a view with one bar control replaces just that bar.
    auto pfnInstall = AfxGetWndLayerHooks().pfnInstallScrollBar;
    if (pfnInstall == nullptr)
        return;
    if (pTarget == nullptr)
        pTarget = pView;
    if (CScrollBar* pHorizontal = pView->GetScrollBarCtrl(0))
        pfnInstall(pArea, pHorizontal, FALSE, pTarget);
    if (CScrollBar* pVertical = pView->GetScrollBarCtrl(1))
        pfnInstall(pArea, pVertical, TRUE, pTarget);
}

void QVQtScrollArea::paintEvent(QPaintEvent* pEvent)
{
    // Qt delivers the viewport's paint events here, so the painter has to open on viewport() and
    // not on the area itself.
    if (CWnd* pView = GetView())
        DrawWindowOn(pView, viewport(), pEvent);
}

void QVQtScrollArea::wheelEvent(QWheelEvent* pEvent)
{
    // Accepting without calling the base class prevents scrolling and keeps the event from going
    // on to the parent widget.
    pEvent->accept();
}

void QVQtScrollArea::keyPressEvent(QKeyEvent* pEvent)
{
    pEvent->accept();
}

// ------------------------------------------------------------ QVQtPaintFrame

QVQtPaintFrame::QVQtPaintFrame(QWidget* pParent) : QFrame(pParent) {}

void QVQtPaintFrame::paintEvent(QPaintEvent* pEvent)
{
    CWnd* pOwner = GetOwner();
    if (pOwner == nullptr)
        return;
    // This painter has to end before QFrame opens its own on the same widget; the border then lies
    // over the owner's drawing.
    DrawWindowOn(pOwner, this, pEvent);
    QFrame::paintEvent(pEvent);
}

// ------------------------------------------------------------ small form classes

QVQtStaticColor::QVQtStaticColor(QWidget* pParent) : QFrame(pParent) {}

// ------------------------------------------------------------ QVQtAutoSizeListWidget

QVQtAutoSizeListWidget::QVQtAutoSizeListWidget(QWidget* pParent) : QListWidget(pParent) {}

QSize QVQtAutoSizeListWidget::sizeHint() const
{
    const int nFrame = 2 * frameWidth();
    const int nRows = std::min(count(), m_nMaxRows);
    int nHeight = 0;
    for (int i = 0; i < nRows; ++i) {
        const int nRowHeight = sizeHintForRow(i);
        if (nRowHeight != -1)
            nHeight += nRowHeight;
    }
    // Twelve rows of 18 pixels, a limit of 8 and a frame width of 1 give 8 * 18 + 2 = 146.
    if (nHeight > 0)
        nHeight += nFrame;
    return QSize(sizeHintForColumn(0) + nFrame, nHeight);
}

QSize QVQtAutoSizeListWidget::minimumSizeHint() const
{
    return QSize(QListWidget::minimumSizeHint().width(), 0);
}

QVQtRadioButtonG::QVQtRadioButtonG(QWidget* pParent) : QRadioButton(pParent) {}

void QVQtRadioButtonG::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::EnabledChange && group() != nullptr) {
        const bool bEnabled = isEnabled();
        for (QAbstractButton* pButton : group()->buttons()) {
            // Buttons set here may run this handler in turn; that ends because setEnabled sends no
            // EnabledChange to a button already in the wanted state.
            if (pButton != this)
                pButton->setEnabled(bEnabled);
        }
    }
    QRadioButton::changeEvent(pEvent);
}

QVQtEditComboBox::QVQtEditComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setEditable(true);
}

QVQtScrollBar::QVQtScrollBar(QWidget* pParent) : QScrollBar(pParent) {}

QVQtScrollBar::QVQtScrollBar(Qt::Orientation orientation, QWidget* pParent) : QScrollBar(orientation, pParent) {}

QVQtSplitter::QVQtSplitter(QWidget* pParent) : QSplitter(pParent) {}

QVQtSplitter::QVQtSplitter(Qt::Orientation orientation, QWidget* pParent) : QSplitter(orientation, pParent) {}

} // namespace qv
