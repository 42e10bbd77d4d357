// The spin control of floating-point values (a QDoubleSpinBox), which the
// Properties dialog binds to double-valued properties. Form widgets of kind
// 'SpiD' get this wrapper from GetDlgItem.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"

class QDoubleSpinBox;

namespace qv {

class CDoubleSpinButtonCtrl : public CSpinButtonCtrl {
public:
    CDoubleSpinButtonCtrl();
    ~CDoubleSpinButtonCtrl() override;

    double GetPos() const;
    // Sets the value without notifying those who listen to its changes.
    void SetPos(double dPos);
    void SetRange(double dMinimum, double dMaximum);

    // A spin box from 0 to 100 in steps of 1, showing 0.
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

private:
    QDoubleSpinBox* GetDoubleSpinWidget() const;
};

} // namespace qv
