/*
 * Ties the score symbols form to its property ids; no control here calls the dialog, so the base
 * gets null.
 */
#include "UI/Properties/PropertiesScorePage.h"

#include "ui_PropertiesScorePage.h"

namespace qv {

namespace {

constexpr PropertyId kScoreTripletAngle = 8208;
constexpr PropertyId kScoreTripletInsideBracket = 8209;
constexpr PropertyId kScoreOctavaFont = 8213;
constexpr PropertyId kScoreOctavaSize = 8214; // spin box 8215
constexpr PropertyId kScoreOverlapNotes = 8225;

} // namespace

QVQtPropertiesScorePage::QVQtPropertiesScorePage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesScorePage& ui = *Form();
    Tag(ui.cbTripletAngle, int(kScoreTripletAngle));
    Tag(ui.chBoxInsideBracket, int(kScoreTripletInsideBracket));
    Tag(ui.cbFontName, int(kScoreOctavaFont));
    // Takes two ids, 8214 for the edit inside the spin box and 8215 for the spin box itself, so
    // 8215 is not free for another control.
    TagSpinEdit(ui.spinBoxOctavasSize, kScoreOctavaSize);
    Tag(ui.chBoxOverlapNotes, int(kScoreOverlapNotes));
}

QVQtPropertiesScorePage::~QVQtPropertiesScorePage() = default;

} // namespace qv
