// The "Page Type & Printing" page: the default paper and orientation of new
// page layouts, and whether printing and MusicXML output centre the music.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesPageTypePage;
}

namespace qv {

class QVQtPropertiesPageTypePage : public QVQtPropertiesFormPage<Ui::PropertiesPageTypePage> {
public:
    static constexpr StringId kTitle = 50028;
    explicit QVQtPropertiesPageTypePage(QWidget* pParent);
    ~QVQtPropertiesPageTypePage() override;
};

} // namespace qv
