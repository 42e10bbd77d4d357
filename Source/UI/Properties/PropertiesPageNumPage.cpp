/*
 * Ties the page number form to its property ids. The three lists take one id each, while the first
 * page number takes two: one for the spin box's inner edit, one for the spin box.
 */
#include "UI/Properties/PropertiesPageNumPage.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"

#include "ui_PropertiesPageNumPage.h"

namespace qv {

namespace {

constexpr PropertyId kPageNumFirstNumber = 8300; // its spin box 8301

} // namespace

QVQtPropertiesPageNumPage::QVQtPropertiesPageNumPage(QWidget* pParent) : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesPageNumPage& ui = *Form();
    Tag(ui.cbShow, 8244);
    Tag(ui.cbHorizontalPos, 8245);
    Tag(ui.cbVerticalPos, 8246);
    TagSpinEdit(ui.spinBoxBeginningPageNum, kPageNumFirstNumber);
}

QVQtPropertiesPageNumPage::~QVQtPropertiesPageNumPage() = default;

} // namespace qv
