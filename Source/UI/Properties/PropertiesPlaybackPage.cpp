/*
 * Tags the playback form and makes its two slider labels live. The dialog pointer is needed for
 * that, because TagSlider has the dialog update the label on every move.
 */
#include "UI/Properties/PropertiesPlaybackPage.h"

#include "ui_PropertiesPlaybackPage.h"

namespace qv {

namespace {

constexpr PropertyId kPlaybackTimeSignatureLock = 8321;
constexpr PropertyId kPlaybackSwingPairs = 8322;
constexpr PropertyId kPlaybackRandomize = 8323;
constexpr PropertyId kPlaybackRandomStartTime = 8324; // value label 8325
constexpr PropertyId kPlaybackRandomVelocity = 8326;  // value label 8327
constexpr PropertyId kPlaybackDynamicsOnActiveStaff = 8388;

} // namespace

QVQtPropertiesPlaybackPage::QVQtPropertiesPlaybackPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesPlaybackPage& ui = *Form();
    Tag(ui.comboBoxTimeSignature, int(kPlaybackTimeSignatureLock));
    Tag(ui.checkBoxSwingPairs, int(kPlaybackSwingPairs));
    Tag(ui.checkBoxModifyRandomly, int(kPlaybackRandomize));
    // Each slider uses two ids: the start time slider has 8324 and its label 8325, so the velocity
    // slider begins at 8326.
    TagSlider(ui.sliderStartTime, ui.labelStartTime, kPlaybackRandomStartTime);
    TagSlider(ui.sliderVelocity, ui.labelVelocity, kPlaybackRandomVelocity);
    Tag(ui.checkApplyDynamics, int(kPlaybackDynamicsOnActiveStaff));
}

QVQtPropertiesPlaybackPage::~QVQtPropertiesPlaybackPage() = default;

} // namespace qv
