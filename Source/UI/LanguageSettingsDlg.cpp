#include "UI/LanguageSettingsDlg.h"

#include "LanguageManager.h"

#include "ui_LanguageSettingsDlg.h"

namespace qv {

CLanguageSettingsDlg::CLanguageSettingsDlg(LanguageManager* pLanguageManager, CWnd* pParentWnd)
    : CDialog(pParentWnd)
    , m_pLanguageManager(pLanguageManager)
{
    RegisterFormFactory<Ui::CLanguageSettingsDlg>([this](Ui::CLanguageSettingsDlg& ui, QVQtDialog*) {
        for (QLocale::Language language : LanguageManager::GetSupportedLanguages())
            ui.comboBox->addItem(QIcon(), LanguageManager::GetLanguageName(language));
        const QLocale::Language current = m_pLanguageManager->GetLanguage();
        if (current != QLocale::AnyLanguage)
            ui.comboBox->setCurrentText(LanguageManager::GetLanguageName(current));
    });
}

CLanguageSettingsDlg::~CLanguageSettingsDlg() = default;

Ui::CLanguageSettingsDlg* CLanguageSettingsDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CLanguageSettingsDlg>() : nullptr;
}

void CLanguageSettingsDlg::StoreSelection()
{
    if (Ui::CLanguageSettingsDlg* pForm = Form())
        m_pLanguageManager->SetLanguageByName(pForm->comboBox->currentText());
}

void CLanguageSettingsDlg::OnOK()
{
    StoreSelection();
    CDialog::OnOK();
}

void CLanguageSettingsDlg::OnClose()
{
    StoreSelection();
    OnCancel();
}

} // namespace qv
