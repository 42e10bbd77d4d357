/*
 * Gives the three controls of the page type form the consecutive property ids 50 to 52; none of
 * them needs the dialog.
 */
#include "UI/Properties/PropertiesPageTypePage.h"

#include "ui_PropertiesPageTypePage.h"

namespace qv {

QVQtPropertiesPageTypePage::QVQtPropertiesPageTypePage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesPageTypePage& ui = *Form();
    Tag(ui.cbPageType, 50);
    Tag(ui.cbPageOrientation, 51);
    Tag(ui.chBoxCenterMusic, 52);
}

QVQtPropertiesPageTypePage::~QVQtPropertiesPageTypePage() = default;

} // namespace qv
