/*
 * Gives the controls of the notifications form their property ids, with a null dialog since none
 * of them runs a command. The ids do not follow the form's order, so each is written out.
 */
#include "UI/Properties/PropertiesNotificationsPage.h"

#include "ui_PropertiesNotificationsPage.h"

namespace qv {

QVQtPropertiesNotificationsPage::QVQtPropertiesNotificationsPage(QWidget* pParent)
    : QVQtPropertiesFormPage(nullptr, pParent)
{
    Ui::PropertiesNotificationsPage& ui = *Form();
    Tag(ui.cbOnBtnSelected, 769);
    Tag(ui.chBoxShowWarning, 770);
    Tag(ui.chBoxShowPasteOptions, 80);
    Tag(ui.chBoxShowNotification, 1061);
    Tag(ui.chBoxNotifyOnChangingStaff, 1063);
    Tag(ui.cbWriteMidi, 1442);
    Tag(ui.chBoxAskAboutMidiFormat, 1443);
    Tag(ui.chBoxWarnWhileMovingVoice, 81);
}

QVQtPropertiesNotificationsPage::~QVQtPropertiesNotificationsPage() = default;

} // namespace qv
