/*
 * Gives the four controls of the MP3 export form their property ids. The base gets a null dialog,
 * because nothing here runs a dialog command.
 */
#include "UI/Properties/PropertiesMP3ExportPage.h"

#include "ui_PropertiesMP3ExportPage.h"

namespace qv {

QVQtPropertiesMP3ExportPage::QVQtPropertiesMP3ExportPage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesMP3ExportPage& ui = *Form();
    Tag(ui.comboBoxChanneling, 8368);
    Tag(ui.comboBoxBitrate, 8369);
    Tag(ui.comboBoxQuality, 8370);
    Tag(ui.spinBoxGain, 8371);
}

QVQtPropertiesMP3ExportPage::~QVQtPropertiesMP3ExportPage() = default;

} // namespace qv
