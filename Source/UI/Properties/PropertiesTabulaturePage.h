// The "Tablature" page of the program's preferences: whether tablature
// prints note values, and how many seconds a tablature number entry waits
// (0: no timer).
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesTabulaturePage;
}

namespace qv {

class QVQtPropertiesTabulaturePage : public QVQtPropertiesFormPage<Ui::PropertiesTabulaturePage> {
public:
    static constexpr StringId kTitle = 52046;
    explicit QVQtPropertiesTabulaturePage(QWidget* pParent);
    ~QVQtPropertiesTabulaturePage() override;
};

} // namespace qv
