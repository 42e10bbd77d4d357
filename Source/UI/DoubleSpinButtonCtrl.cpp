/*
 * Wraps a QDoubleSpinBox as a control: its factory is registered during static initialisation, and
 * reading or setting the value goes through one checked cast to the widget.
 */
#include "UI/DoubleSpinButtonCtrl.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <QtWidgets/QDoubleSpinBox>

namespace qv {

namespace {

CWnd* CreateDoubleSpinWrapper()
{
    return new CDoubleSpinButtonCtrl;
}

// Form widgets of kind 'SpiD' are wrapped by this class.
[[maybe_unused]] const bool g_bDoubleSpinWrapperRegistered =
    (AfxRegisterControlWrapper(kKindDoubleSpin, &CreateDoubleSpinWrapper), true);

} // namespace

CDoubleSpinButtonCtrl::CDoubleSpinButtonCtrl() = default;

CDoubleSpinButtonCtrl::~CDoubleSpinButtonCtrl() = default;

QDoubleSpinBox* CDoubleSpinButtonCtrl::GetDoubleSpinWidget() const
{
    // Null when no widget is attached or it is of another kind; GetPos then answers 0 and the
    // setters do nothing.
    return qobject_cast<QDoubleSpinBox*>(m_hWnd);
}

double CDoubleSpinButtonCtrl::GetPos() const
{
    const QDoubleSpinBox* pSpin = GetDoubleSpinWidget();
    return pSpin != nullptr ? pSpin->value() : 0.0;
}

void CDoubleSpinButtonCtrl::SetPos(double dPos)
{
    QDoubleSpinBox* pSpin = GetDoubleSpinWidget();
    if (pSpin == nullptr)
        return;
    CSignalBlocker blocker(pSpin);
    // Qt limits the value to the range, so 150 in a fresh box of 0 to 100 becomes 100.
    pSpin->setValue(dPos);
}

void CDoubleSpinButtonCtrl::SetRange(double dMinimum, double dMaximum)
{
    // Unlike SetPos this blocks no signals: a value pushed inside the new limits is reported as a
    // change.
    if (QDoubleSpinBox* pSpin = GetDoubleSpinWidget())
        pSpin->setRange(dMinimum, dMaximum);
}

BOOL CDoubleSpinButtonCtrl::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD /*dwStyle*/,
                                         LPCSTR /*lpszWindowName*/, UINT /*nID*/)
{
    m_nControlKind = kKindDoubleSpin;
    auto* pSpin = new QDoubleSpinBox(pParentWidget);
    pSpin->setRange(0.0, 100.0);
    pSpin->setSingleStep(1.0);
    pSpin->setValue(0.0);
    m_pControlWidget = pSpin;
    return TRUE;
}

} // namespace qv
