/*
 * Gives the tablature form's check box and timer field their property ids. The timer takes two, 70
 * for the edit inside its spin box and 71 for the spin box itself.
 */
#include "UI/Properties/PropertiesTabulaturePage.h"

#include "ui_PropertiesTabulaturePage.h"

namespace qv {

namespace {

constexpr PropertyId kTabulaturePrintNoteValues = 72;
constexpr PropertyId kTabulatureNumberTimer = 70; // spin box 71

} // namespace

QVQtPropertiesTabulaturePage::QVQtPropertiesTabulaturePage(QWidget* pParent)
    : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesTabulaturePage& ui = *Form();
    Tag(ui.chBoxPrintNoteValues, int(kTabulaturePrintNoteValues));
    TagSpinEdit(ui.spinBoxNumberTimer, kTabulatureNumberTimer);
}

QVQtPropertiesTabulaturePage::~QVQtPropertiesTabulaturePage() = default;

} // namespace qv
