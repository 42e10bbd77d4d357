// The "MP3 Export" page: channel mode, bit rate, encoder quality and volume
// of MP3 exports.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesMP3ExportPage;
}

namespace qv {

class QVQtPropertiesMP3ExportPage : public QVQtPropertiesFormPage<Ui::PropertiesMP3ExportPage> {
public:
    static constexpr StringId kTitle = 64778;
    explicit QVQtPropertiesMP3ExportPage(QWidget* pParent);
    ~QVQtPropertiesMP3ExportPage() override;
};

} // namespace qv
