#include "UI/Properties/PropertiesSystemPage.h"

#include "ui_PropertiesSystemPage.h"

namespace qv {

QVQtPropertiesSystemPage::QVQtPropertiesSystemPage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesSystemPage& ui = *Form();
    // Each widget carries the id of the property it edits.
    const std::pair<QWidget*, int> systemPageControls[] = {
        {ui.cbPartNames, 8240},
        {ui.chBoxNumberFirstMeasure, 8241},
        // A plain edit: the next id is a combo box, not a spin of its own.
        {ui.lineEditStartNumber, 8242},
        {ui.cbMeasureAppearance, 8243},
        {ui.cbShowClefs, 8254},
        {ui.cbLyricAppearance, 8247},
        {ui.cbLineStyle, 8248},
        {ui.chBoxMinimizeReformating, 8251},
        {ui.checkBoxMeasureWidths, 8352},
        {ui.chBoxDisplayRhythmicErr, 8252},
        {ui.chBoxAutotuplets, 8253},
    };
    for (const auto& [pWidget, nID] : systemPageControls)
        Tag(pWidget, nID);
}

QVQtPropertiesSystemPage::~QVQtPropertiesSystemPage() = default;

} // namespace qv
