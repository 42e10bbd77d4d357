// The "Dynamics" page: the start and end values of crescendo and decrescendo
// hairpins, which keep their order while they are edited, and the playback
// strength proposed for each kind of dynamics mark.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesDynamicsPage;
}

namespace qv {

class QVQtPropertiesDynamicsPage : public QVQtPropertiesFormPage<Ui::PropertiesDynamicsPage> {
public:
    static constexpr StringId kTitle = 54008;
    explicit QVQtPropertiesDynamicsPage(QWidget* pParent);
    ~QVQtPropertiesDynamicsPage() override;
};

} // namespace qv
