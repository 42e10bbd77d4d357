/*
 * Binds the unit list and the length field to their properties and passes unit changes to the
 * dialog, which does the conversion.
 */
#include "UI/Properties/PropertiesDisplayPage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "ui_PropertiesDisplayPage.h"

namespace qv {

namespace {

// Both ids must match the dialog's kIdPageUnits and kIdCalibrationLength.
constexpr PropertyId kDisplayPageUnits = 48;
constexpr PropertyId kDisplayCalibrationLength = 49;
// The line the user measures, in pixels.
constexpr int kDisplayCalibrationLineWidth = 440;

} // namespace

QVQtPropertiesDisplayPage::QVQtPropertiesDisplayPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesDisplayPage& ui = *Form();
    // The length entered describes this line, so layout must not stretch it.
    ui.lineCalibration->setFixedWidth(kDisplayCalibrationLineWidth);
    Tag(ui.cbPageUnits, int(kDisplayPageUnits));
    Tag(ui.lineEditLength, int(kDisplayCalibrationLength));
    connect(ui.cbPageUnits, &QComboBox::currentIndexChanged, this, [pDialog] { pDialog->RunExceptionalBehavior(); },
            Qt::DirectConnection);
}

QVQtPropertiesDisplayPage::~QVQtPropertiesDisplayPage() = default;

} // namespace qv
