#include "UI/Properties/PropertiesAutosavePage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "ui_PropertiesAutosavePage.h"

namespace qv {

namespace {

constexpr PropertyId kAutosaveRule = 112;          // radio buttons 112 (minutes) and 113 (actions)
constexpr PropertyId kAutosaveMinutes = 116;       // spin box 117
constexpr PropertyId kAutosaveActions = 118;       // spin box 119

} // namespace

QVQtPropertiesAutosavePage::QVQtPropertiesAutosavePage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesAutosavePage& ui = *Form();
    Tag(ui.radioBtnEveryMins, int(kAutosaveRule));
    Tag(ui.radioBtnEveryActions, int(kAutosaveRule) + 1);
    TagSpinEdit(ui.spinBoxSaveEveryMins, kAutosaveMinutes);
    TagSpinEdit(ui.spinBoxSaveEveryActions, kAutosaveActions);
    // Toggled on and off alike: the dialog looks at the buttons' states.
    for (QRadioButton* pRadio : {ui.radioBtnEveryMins, ui.radioBtnEveryActions}) {
        const UINT nID = pRadio == ui.radioBtnEveryMins ? kAutosaveRule : kAutosaveRule + 1;
        connect(pRadio, &QRadioButton::toggled, this, [pDialog, nID] { pDialog->OnPropertyCommandEx(nID); },
                Qt::DirectConnection);
    }
}

QVQtPropertiesAutosavePage::~QVQtPropertiesAutosavePage() = default;

} // namespace qv
