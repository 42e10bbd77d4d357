// The "Page numbers" page: on which printed pages numbers appear, where, and
// the number of the first page.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesPageNumPage;
}

namespace qv {

class QVQtPropertiesPageNumPage : public QVQtPropertiesFormPage<Ui::PropertiesPageNumPage> {
public:
    static constexpr StringId kTitle = 54019;
    explicit QVQtPropertiesPageNumPage(QWidget* pParent);
    ~QVQtPropertiesPageNumPage() override;
};

} // namespace qv
