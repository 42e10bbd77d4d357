// The "Notifications" page: which warnings and questions the program shows,
// and how MIDI files are written.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesNotificationsPage;
}

namespace qv {

class QVQtPropertiesNotificationsPage : public QVQtPropertiesFormPage<Ui::PropertiesNotificationsPage> {
public:
    static constexpr StringId kTitle = 50004;
    explicit QVQtPropertiesNotificationsPage(QWidget* pParent);
    ~QVQtPropertiesNotificationsPage() override;
};

} // namespace qv
