// The "Units & zoom" page: the unit of page lengths and the calibration
// length that lets the score show at its printed size. Changing the unit
// converts the length at once (the dialog's rule).
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesDisplayPage;
}

namespace qv {

class QVQtPropertiesDisplayPage : public QVQtPropertiesFormPage<Ui::PropertiesDisplayPage> {
public:
    static constexpr StringId kTitle = 50000;
    QVQtPropertiesDisplayPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesDisplayPage() override;
};

} // namespace qv
