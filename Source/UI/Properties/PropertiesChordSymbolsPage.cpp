/*
 * Ties the widgets of the chord symbols form to property ids in the constructor; the page keeps no
 * values and connects no signals itself, so the dialog's exchange finds each widget by its id.
 */
#include "UI/Properties/PropertiesChordSymbolsPage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "ui_PropertiesChordSymbolsPage.h"

namespace qv {

namespace {

constexpr PropertyId kChordSymbolsColour = 8193;
constexpr PropertyId kChordSymbolsAppearance = 8194;
constexpr PropertyId kChordSymbolsLongTonality = 8196;
constexpr PropertyId kChordSymbolsFont = 8197;
constexpr PropertyId kChordSymbolsItalic = 8198;
constexpr PropertyId kChordSymbolsBold = 8200;
// 8202 and 8204 are taken by the spin boxes, so neither number is free for another property of
// this page.
constexpr PropertyId kChordSymbolsSize = 8201;        // its spin box 8202
constexpr PropertyId kChordSymbolsDiagramScale = 8203; // its spin box 8204

} // namespace

QVQtPropertiesChordSymbolsPage::QVQtPropertiesChordSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesChordSymbolsPage& ui = *Form();
    Tag(ui.comboBoxAppearance, int(kChordSymbolsAppearance));
    Tag(ui.checkBoxLongTonalityNames, int(kChordSymbolsLongTonality));
    TagSpinEdit(ui.spinBoxGuitarScale, ui.lineEditGuitarScale, kChordSymbolsDiagramScale);
    Tag(ui.comboBoxFontName, int(kChordSymbolsFont));
    // The swatch is looked up at the property's id + 0x4000, here 8193 + 16384 = 24577.
    TagColour(ui.btnColor, ui.colorFrame, kChordSymbolsColour);
    Tag(ui.checkBoxBold, int(kChordSymbolsBold));
    Tag(ui.checkBoxItalic, int(kChordSymbolsItalic));
    TagSpinEdit(ui.spinBoxSize, ui.lineEditSize, kChordSymbolsSize);
}

QVQtPropertiesChordSymbolsPage::~QVQtPropertiesChordSymbolsPage() = default;

} // namespace qv
