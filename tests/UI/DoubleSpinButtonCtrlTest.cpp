// The double spin control: the wrapper GetDlgItem makes for a form's double
// spin box, its value and range, and a value set without notifying.
#include "UI/DoubleSpinButtonCtrl.h"

#include "Mac/MacMFC/Windows/Wnd.h"

#include <gtest/gtest.h>

#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

TEST(DoubleSpinButtonCtrl, AFormsDoubleSpinBoxIsReadAndSetWithoutNotifying)
{
    QWidget form;
    auto* pSpinBox = new QDoubleSpinBox(&form);
    CWnd::SetControlID(pSpinBox, 1234, 0);
    CWnd window;
    window.Attach(&form);
    auto* pSpin = dynamic_cast<CDoubleSpinButtonCtrl*>(window.GetDlgItem(1234));
    ASSERT_NE(pSpin, nullptr);
    pSpin->SetRange(0.5, 2.5);
    EXPECT_DOUBLE_EQ(pSpinBox->minimum(), 0.5);
    EXPECT_DOUBLE_EQ(pSpinBox->maximum(), 2.5);
    int nNotified = 0;
    QObject::connect(pSpinBox, &QDoubleSpinBox::valueChanged, [&nNotified] { ++nNotified; });
    pSpin->SetPos(1.25);
    EXPECT_DOUBLE_EQ(pSpin->GetPos(), 1.25);
    EXPECT_EQ(nNotified, 0);
    pSpinBox->setValue(2.0); // the user's change is heard
    EXPECT_EQ(nNotified, 1);
    EXPECT_DOUBLE_EQ(pSpin->GetPos(), 2.0);
    window.Detach();
}

} // namespace
} // namespace qv
