// The "Systems" page, in the program's and in a score's preferences: part
// names, measure numbers, clefs, lyrics, the line of cross-staff voicing,
// whether auto-spacing keeps measure widths, and three editing aids.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesSystemPage;
}

namespace qv {

class QVQtPropertiesSystemPage : public QVQtPropertiesFormPage<Ui::PropertiesSystemPage> {
public:
    static constexpr StringId kTitle = 53002;
    explicit QVQtPropertiesSystemPage(QWidget* pParent);
    ~QVQtPropertiesSystemPage() override;
};

} // namespace qv
