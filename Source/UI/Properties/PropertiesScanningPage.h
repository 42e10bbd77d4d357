// The "Scanning" page of the program's preferences: one button that runs the
// scanner selection command while the dialog stays open.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesScanningPage;
}

namespace qv {

class QVQtPropertiesScanningPage : public QVQtPropertiesFormPage<Ui::PropertiesScanningPage> {
public:
    static constexpr StringId kTitle = 50037;
    QVQtPropertiesScanningPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesScanningPage() override;
};

} // namespace qv
