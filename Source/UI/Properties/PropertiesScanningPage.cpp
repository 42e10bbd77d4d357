#include "UI/Properties/PropertiesScanningPage.h"

#include "ui_PropertiesScanningPage.h"

namespace qv {

namespace {

// A command property: its value is the command that selects the scanner.
constexpr PropertyId kScanningSelectScanner = 217;

} // namespace

QVQtPropertiesScanningPage::QVQtPropertiesScanningPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesScanningPage& ui = *Form();
    Tag(ui.btnSelectScanner, int(kScanningSelectScanner));
    ConnectCommand(ui.btnSelectScanner, kScanningSelectScanner);
}

QVQtPropertiesScanningPage::~QVQtPropertiesScanningPage() = default;

} // namespace qv
