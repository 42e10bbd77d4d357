/*
 * Binds a button and a swatch to each colour property through one table, then the print option to
 * its check box. The page holds no colours: a button's command goes to the dialog, which refreshes
 * the swatches.
 */
#include "UI/Properties/PropertiesColorPage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "ui_PropertiesColorPage.h"

namespace qv {

namespace {

constexpr PropertyId kColorPagePrintColors = 1539;

} // namespace

QVQtPropertiesColorPage::QVQtPropertiesColorPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesColorPage& ui = *Form();
    // The ids run from 1552 to 1570, each used once, but not in row order. They can't be computed
    // from a voice number: hidden voices 1 to 4 have 1559, 1560, 1562 and 1563, because 1561 is
    // the image background.
    const struct {
        QPushButton* pButton;
        QVQtStaticColor* pSwatch;
        PropertyId nId;
    } colours[] = {
        {ui.btnDefColor, ui.colorDefColor, 1552},
        {ui.btnError, ui.colorError, 1553},
        {ui.btn1Voice, ui.color1Voice, 1554},
        {ui.btn2Voice, ui.color2Voice, 1555},
        {ui.btn3Voice, ui.color3Voice, 1556},
        {ui.btn4Voice, ui.color4Voice, 1557},
        {ui.btnHiddenSymbol, ui.colorHiddenSymbol, 1558},
        {ui.btnMargins, ui.colorMargins, 1569},
        {ui.btnSlurs, ui.colorSlurs, 1570},
        {ui.btn1HiddenVoice, ui.color1HiddenVoice, 1559},
        {ui.btn2HiddenVoice, ui.color2HiddenVoice, 1560},
        {ui.btn3HiddenVoice, ui.color3HiddenVoice, 1562},
        {ui.btn4HiddenVoice, ui.color4HiddenVoice, 1563},
        {ui.btnSelected, ui.colorSelected, 1564},
        {ui.btnSelectedMeasure, ui.colorSelectedMeasure, 1568},
        {ui.btnHighlighted, ui.colorHighlighted, 1565},
        {ui.btnHighlightedEvent, ui.colorHighlightedEvent, 1567},
        {ui.btnRozBackground, ui.colorRozBackground, 1566},
        {ui.btnImageBackground, ui.colorImageBackground, 1561},
    };
    for (const auto& colour : colours)
        TagColour(colour.pButton, colour.pSwatch, colour.nId);
    // An on/off value without a swatch, so it stays out of the table.
    Tag(ui.chBoxPrintColors, int(kColorPagePrintColors));
}

QVQtPropertiesColorPage::~QVQtPropertiesColorPage() = default;

} // namespace qv
