/*
 * Ties the text symbols form to its property ids by means of a table with one row per kind of
 * text. A row names only its first id, and the loop derives the rest from it. The text styles
 * button lies outside the table and is the reason the page needs the dialog.
 */
#include "UI/Properties/PropertiesTextSymbolsPage.h"

#include "ui_PropertiesTextSymbolsPage.h"

namespace qv {

namespace {

// A command property: its value is the command that opens the text styles.
constexpr PropertyId kTextSymbolsTextStyles = 8292;

} // namespace

QVQtPropertiesTextSymbolsPage::QVQtPropertiesTextSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesTextSymbolsPage& ui = *Form();
    // A row's ids follow each other: font, bold, italic, underline, size (its
    // spin box the next). Measure numbers skip the button's 8292.
    const struct {
        // First of the six ids the row takes up. Tuplets, for example, run from 8262 for the font
        // to 8267 for the size's spin box, and the next row starts at 8268.
        PropertyId nFont;
        QComboBox* pFont;
        QCheckBox* pBold;
        QCheckBox* pItalic;
        QCheckBox* pUnderline;
        // Receives the size property's id, while the user types into pSizeSpin.
        QLineEdit* pSize;
        QSpinBox* pSizeSpin;
    } textSymbolRows[] = {
        {8256, ui.comboBoxMultimeasureRests, ui.checkBoxMultimeasureRestsBold, ui.checkBoxMultimeasureRestsItalic,
         ui.checkBoxMultimeasureRestsUnderline, ui.lineEditMultimeasureRests, ui.spinBoxMultimeasureRests},
        {8262, ui.comboBoxTuplets, ui.checkBoxTupletsBold, ui.checkBoxTupletsItalic, ui.checkBoxTupletsUnderline,
         ui.lineEditTuplets, ui.spinBoxTuplets},
        {8268, ui.comboBoxDynamics, ui.checkBoxDynamicsBold, ui.checkBoxDynamicsItalic, ui.checkBoxDynamicsUnderline,
         ui.lineEditDynamics, ui.spinBoxDynamics},
        {8274, ui.comboBoxCodeMarkings, ui.checkBoxCodaMarkingsBold, ui.checkBoxCodaMarkingsItalic,
         ui.checkBoxCodaMarkingsUnderline, ui.lineEditCodaMarkings, ui.spinBoxCodaMarkings},
        {8280, ui.comboBoxTempo, ui.checkBoxTempoBold, ui.checkBoxTempoItalic, ui.checkBoxTempoUnderline,
         ui.lineEditTempo, ui.spinBoxTempo},
        {8286, ui.comboBoxExpression, ui.checkBoxExpressionBold, ui.checkBoxExpressionItalic,
         ui.checkBoxExpressionUnderline, ui.lineEditExpression, ui.spinBoxExpression},
        {8293, ui.comboBoxMeasureNumbers, ui.checkBoxMeasureNumbersBold, ui.checkBoxMeasureNumbersItalic,
         ui.checkBoxMeasureNumbersUnderline, ui.lineEditMeasureNumbers, ui.spinBoxMeasureNumbers},
    };
    for (const auto& row : textSymbolRows) {
        Tag(row.pFont, int(row.nFont));
        Tag(row.pBold, int(row.nFont) + 1);
        Tag(row.pItalic, int(row.nFont) + 2);
        Tag(row.pUnderline, int(row.nFont) + 3);
        // The edit gets nFont + 4 and the spin box nFont + 5. For tuplets that is 8266 and 8267.
        // This overload also keeps the edit's text in step with the spin box.
        TagSpinEdit(row.pSizeSpin, row.pSize, row.nFont + 4);
    }
    Tag(ui.btnTextStyles, int(kTextSymbolsTextStyles));
    // The tag alone gives the button its id; this connection is what makes a click run the
    // command.
    ConnectCommand(ui.btnTextStyles, kTextSymbolsTextStyles);
}

QVQtPropertiesTextSymbolsPage::~QVQtPropertiesTextSymbolsPage() = default;

} // namespace qv
