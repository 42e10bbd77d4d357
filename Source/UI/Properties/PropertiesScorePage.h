// The "Score symbols" page, in the program's and in a score's preferences:
// how tuplet brackets are drawn, the font family and size of octava marks,
// and whether notes of different voices may overlap.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesScorePage;
}

namespace qv {

class QVQtPropertiesScorePage : public QVQtPropertiesFormPage<Ui::PropertiesScorePage> {
public:
    static constexpr StringId kTitle = 53001;
    explicit QVQtPropertiesScorePage(QWidget* pParent);
    ~QVQtPropertiesScorePage() override;
};

} // namespace qv
