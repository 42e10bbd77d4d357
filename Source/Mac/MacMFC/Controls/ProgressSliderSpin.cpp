/*
 * Puts Qt progress bars, sliders and spin boxes behind the MFC-style control classes. Calls cast
 * m_hWnd to the Qt class they need and skip the widget work when the cast fails. A user's slider
 * action arrives in sliderActionHandler, which brings the value up to date and emits it with a
 * Win32 scroll code. Values and ranges that code sets on sliders and spin controls go in with the
 * widget's signals blocked, whereas progress bars and the two step commands leave signals on.
 * QVQtSpinBox ties itself to a hidden line edit through two connections that must not feed each
 * other endlessly.
 */
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"

#include "Mac/MacMFC/Controls/ControlHelpers.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSlider>

#include <cstdlib>

namespace qv {

// ------------------------------------------------------------ CProgressCtrl

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl()
{
    m_nControlKind = kKindProgressBar;
}

CProgressCtrl::~CProgressCtrl()
{
    DestroyWindow();
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CProgressCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControlEx(*this, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

int CProgressCtrl::SetPos(int nPos)
{
    // QProgressBar ignores a value outside its range, so the range has to be set before a position
    // that lies only in the new one.
    if (auto* pBar = qobject_cast<QProgressBar*>(m_hWnd))
        pBar->setValue(nPos);
    return 1;
}

void CProgressCtrl::SetRange(int nLower, int nUpper)
{
    if (auto* pBar = qobject_cast<QProgressBar*>(m_hWnd)) {
        // Each Qt setter pushes the other bound along when they would cross, so the upper bound
        // wins if the two are reversed: SetRange(10, 5) on a bar of 0 to 100 gives 10 to 100, then
        // 5 to 5.
        pBar->setMinimum(nLower);
        pBar->setMaximum(nUpper);
    }
}

// ------------------------------------------------------------ CSliderCtrl

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSliderCtrl, CWnd)
    ON_COMMAND(kIdSliderReportPosition, OnReportPosition)
END_MESSAGE_MAP()

CSliderCtrl::CSliderCtrl()
{
    m_nControlKind = kKindSlider;
}

CSliderCtrl::~CSliderCtrl()
{
    DestroyWindow();
    // Disconnecting a handle whose connection has already gone with the widget does nothing, so
    // this may follow DestroyWindow.
    QObject::disconnect(m_connection);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CSliderCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControlEx(*this, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

// Null both when no window is attached and when the attached widget is not a QSlider; the callers
// treat the two alike.
QSlider* CSliderCtrl::GetSliderWidget() const
{
    return qobject_cast<QSlider*>(m_hWnd);
}

int CSliderCtrl::GetPos() const
{
    QSlider* pSlider = GetSliderWidget();
    return pSlider != nullptr ? pSlider->value() : 0;
}

void CSliderCtrl::SetPos(int nPos)
{
    if (QSlider* pSlider = GetSliderWidget()) {
        CSignalBlocker blocker(pSlider);
        pSlider->setValue(nPos);
    }
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* pSlider = GetSliderWidget();
    return pSlider != nullptr ? pSlider->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* pSlider = GetSliderWidget();
    return pSlider != nullptr ? pSlider->maximum() : 0;
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL /*bRedraw*/)
{
    if (QSlider* pSlider = GetSliderWidget()) {
        CSignalBlocker blocker(pSlider);
        pSlider->setMinimum(nMin);
        pSlider->setMaximum(nMax);
    }
}

int CSliderCtrl::SetPageSize(int nSize)
{
    if (QSlider* pSlider = GetSliderWidget()) {
        CSignalBlocker blocker(pSlider);
        pSlider->setPageStep(nSize);
    }
    return 1;
}

void CSliderCtrl::ConnectWidget(QSlider* pSlider)
{
    // The old connection goes first, because a slider connected twice would report each action
    // twice. A null slider leaves the control unconnected.
    QObject::disconnect(m_connection);
    if (pSlider != nullptr)
        m_connection = connect(pSlider, &QAbstractSlider::actionTriggered, this, &CSliderCtrl::sliderActionHandler);
}

// Qt emits actionTriggered after it has moved sliderPosition but before it updates value. With a
// page step of 10 at value 50, the position is already 60 here while value still gives 50; the
// handler sets 60 and emits SB_PAGEDOWN with 60, so receivers that call GetPos see the new value.
void CSliderCtrl::sliderActionHandler(int nAction)
{
    QSlider* pSlider = GetSliderWidget();
    if (pSlider == nullptr)
        return;
    const UINT nCode = ScrollCodeOfSliderAction(nAction);
    {
        // The value follows the handle now, without valueChanged.
        CSignalBlocker blocker(pSlider);
        pSlider->setValue(pSlider->sliderPosition());
    }
    // The position travels as a UINT, so a slider with a negative range needs the receiver to cast
    // it back to int.
    emit sliderActionTriggered(nCode, UINT(pSlider->sliderPosition()), this);
}

// Answers kIdSliderReportPosition. SB_LINEUP is passed whatever the slider last did, so a handler
// learns from the position and the pointer, not from the code.
void CSliderCtrl::OnReportPosition()
{
    QSlider* pSlider = GetSliderWidget();
    if (pSlider == nullptr || m_pParentWnd == nullptr)
        return;
    // The slider stands in for the scroll bar; handlers compare the pointer
    // with their slider.
    auto* pAsScrollBar = reinterpret_cast<CScrollBar*>(this);
    if (pSlider->orientation() == Qt::Vertical)
        m_pParentWnd->OnVScroll(SB_LINEUP, UINT(pSlider->value()), pAsScrollBar);
    else
        m_pParentWnd->OnHScroll(SB_LINEUP, UINT(pSlider->value()), pAsScrollBar);
}

// Does for a slider that already exists what CreateWidget does for one it builds: without the
// connection its actions would go unreported.
void CSliderCtrl::PreSubclassControl()
{
    ConnectWidget(GetSliderWidget());
    CWnd::PreSubclassControl();
}

BOOL CSliderCtrl::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD /*dwStyle*/,
                               LPCSTR /*lpszWindowName*/, UINT /*nID*/)
{
    m_nControlKind = kKindSlider;
    auto* pSlider = new QSlider(Qt::Vertical, pParentWidget);
    pSlider->setRange(0, 100);
    pSlider->setValue(50);
    m_pControlWidget = pSlider;
    // Connected through the local pointer, since GetSliderWidget reads m_hWnd and this method sets
    // only m_pControlWidget.
    ConnectWidget(pSlider);
    return TRUE;
}

// ------------------------------------------------------------ CSpinButtonCtrl

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BEGIN_MESSAGE_MAP(CSpinButtonCtrl, CWnd)
    ON_COMMAND(kIdSpinStepUp, OnStepUp)
    ON_COMMAND(kIdSpinStepDown, OnStepDown)
END_MESSAGE_MAP()

CSpinButtonCtrl::CSpinButtonCtrl()
{
    m_nControlKind = kKindSpin;
}

CSpinButtonCtrl::~CSpinButtonCtrl()
{
    // The buddy is not owned and may already be gone, so it is forgotten before the window is torn
    // down.
    m_pBuddy = nullptr;
    DestroyWindow();
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CSpinButtonCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControlEx(*this, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

QSpinBox* CSpinButtonCtrl::GetSpinWidget() const
{
    return qobject_cast<QSpinBox*>(m_hWnd);
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* pPrevious = m_pBuddy;
    m_pBuddy = pWndBuddy;
    return pPrevious;
}

// With a buddy, its text decides and the spin box is brought into line, so this const method does
// change the widget. Text "12 mm" gives 12 and "abc" gives 0. The spin box bounds what it takes
// over, but the number returned is the one in the text.
int CSpinButtonCtrl::GetPos() const
{
    QSpinBox* pSpin = GetSpinWidget();
    if (m_pBuddy == nullptr)
        return pSpin != nullptr ? pSpin->value() : 0;
    CString text;
    m_pBuddy->GetWindowText(text);
    const int nPos = std::atoi(text);
    if (pSpin != nullptr) {
        CSignalBlocker blocker(pSpin);
        pSpin->setValue(nPos);
    }
    return nPos;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    QSpinBox* pSpin = GetSpinWidget();
    const int nPrevious = pSpin != nullptr ? pSpin->value() : 0;
    if (m_pBuddy == nullptr) {
        if (pSpin != nullptr) {
            CSignalBlocker blocker(pSpin);
            pSpin->setValue(nPos);
        }
        return nPrevious;
    }
    CString text;
    text.Format("%d", nPos);
    CString shown;
    m_pBuddy->GetWindowText(shown);
    // Skips rewriting the buddy only when both the spin value and the exact text already match.
    // With the spin at 5 and the buddy showing "05", SetPos(5) still goes on and rewrites the text
    // as "5".
    if (nPos == nPrevious && shown == text)
        return nPrevious;
    if (pSpin != nullptr) {
        CSignalBlocker blocker(pSpin);
        pSpin->setValue(nPos);
    }
    m_pBuddy->SetWindowText(text);
    return nPrevious;
}

// Leaves both arguments untouched when there is no spin box, so callers should set them
// beforehand.
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    if (QSpinBox* pSpin = GetSpinWidget()) {
        lower = pSpin->minimum();
        upper = pSpin->maximum();
    }
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    SetRange32(nLower, nUpper);
}

// Qt needs the bounds in ascending order, so reversed bounds are swapped and the direction is kept
// in the spin box: SetRange32(100, 0) gives a range of 0 to 100 with inverted steps. Signals are
// blocked because a new range can also move the value.
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    QSpinBox* pSpin = GetSpinWidget();
    if (pSpin == nullptr)
        return;
    CSignalBlocker blocker(pSpin);
    if (nUpper < nLower) {
        // A Win32 up-down control whose minimum lies above its maximum: the
        // up arrow lowers the value.
        pSpin->setRange(nUpper, nLower);
        if (auto* pInvertible = qobject_cast<QVQtSpinBox*>(pSpin))
            pInvertible->SetInverted(true);
    } else {
        pSpin->setRange(nLower, nUpper);
    }
}

// Goes through the virtual stepBy, so an inverted QVQtSpinBox lowers its value here. Signals stay
// on, and listeners hear of the step as they would of a user's.
void CSpinButtonCtrl::OnStepUp()
{
    if (QSpinBox* pSpin = GetSpinWidget(); pSpin != nullptr && m_pParentWnd != nullptr)
        pSpin->stepBy(1);
}

void CSpinButtonCtrl::OnStepDown()
{
    if (QSpinBox* pSpin = GetSpinWidget(); pSpin != nullptr && m_pParentWnd != nullptr)
        pSpin->stepBy(-1);
}

BOOL CSpinButtonCtrl::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD /*dwStyle*/,
                                   LPCSTR /*lpszWindowName*/, UINT /*nID*/)
{
    m_nControlKind = kKindSpin;
    // A plain QSpinBox, which SetRange32 cannot invert; stepping downwards needs a QVQtSpinBox.
    auto* pSpin = new QSpinBox(pParentWidget);
    pSpin->setRange(0, 100);
    pSpin->setSingleStep(1);
    pSpin->setValue(0);
    m_pControlWidget = pSpin;
    return TRUE;
}

// ------------------------------------------------------------ QVQtSpinBox

QVQtSpinBox::QVQtSpinBox(QWidget* pParent) : QSpinBox(pParent), m_pBuddy(new QLineEdit(this))
{
    // The edit is a child of the spin box and would show up inside it; a maximum size of zero
    // keeps it invisible.
    m_pBuddy->setMaximumSize(0, 0);
    // Text written to the edit becomes the value, and text that is no number becomes 0. The loop
    // closes by itself: "7" sets the value 7, the spin box's textChanged writes "7" back, and
    // QLineEdit emits nothing for unchanged text.
    connect(m_pBuddy, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool bOk = false;
        const int nValue = text.toInt(&bOk, 10);
        setValue(bOk ? nValue : 0);
    });
    connect(this, &QSpinBox::textChanged, this, [this](const QString& text) {
        CSignalBlocker blocker(this);
        m_pBuddy->setText(text);
    });
}

QVQtSpinBox::~QVQtSpinBox()
{
    // Deleting a child takes it off its parent's list, so the base destructor does not delete it
    // again.
    delete m_pBuddy;
    m_pBuddy = nullptr;
}

void QVQtSpinBox::stepBy(int nSteps)
{
    QSpinBox::stepBy(m_bInverted ? -nSteps : nSteps);
}

// Mirrors the inversion of stepBy. In an inverted range of 0 to 100 at value 0, the up arrow is
// off because it would go below 0, and the down arrow is on because it raises the value.
QAbstractSpinBox::StepEnabled QVQtSpinBox::stepEnabled() const
{
    if (!m_bInverted)
        return QSpinBox::stepEnabled();
    if (isReadOnly())
        return StepNone;
    if (wrapping())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value() > minimum())
        enabled |= StepUpEnabled;
    if (value() < maximum())
        enabled |= StepDownEnabled;
    return enabled;
}

} // namespace qv
