// The "Autosave" page: how often open scores are saved for recovery, every
// n minutes or every n changes. The dialog enables the field of the chosen
// rule; the page only tells it when a rule button toggles.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesAutosavePage;
}

namespace qv {

class QVQtPropertiesAutosavePage : public QVQtPropertiesFormPage<Ui::PropertiesAutosavePage> {
public:
    static constexpr StringId kTitle = 50020;
    QVQtPropertiesAutosavePage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesAutosavePage() override;
};

} // namespace qv
