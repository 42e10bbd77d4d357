#include "UI/LanguageSettingsDlg.h"

#include "Mac/MacMFC/App/LanguageManager.h"

#include "ui_LanguageSettingsDlg.h"

#include <QtGui/QFontMetrics>

#include <algorithm>

namespace qv {

namespace {

// Room beside the title for what the window manager puts into the title bar
// (icon, minimise, maximise and close buttons), in text lines of the font.
constexpr int kTitleBarButtonLines = 8;

} // namespace

CLanguageSettingsDlg::CLanguageSettingsDlg(LanguageManager* pLanguageManager, CWnd* pParentWnd)
    : CDialog(pParentWnd)
    , m_pLanguageManager(pLanguageManager)
{
    RegisterFormFactory<Ui::CLanguageSettingsDlg>([this](Ui::CLanguageSettingsDlg& ui, QVQtDialog* pWidget) {
        for (QLocale::Language language : LanguageManager::GetSupportedLanguages())
            ui.comboBox->addItem(QIcon(), LanguageManager::GetLanguageName(language));
        // Before the first choice the system's language is the likely one.
        QLocale::Language current = m_pLanguageManager->GetLanguage();
        if (current == QLocale::AnyLanguage)
            current = LanguageManager::GetPreferredLanguage();
        ui.comboBox->setCurrentText(LanguageManager::GetLanguageName(current));
        // Fitted to its controls alone the dialog is narrower than its
        // title, which the window manager then cuts short ("Langu...").
        // It keeps the width the form is drawn with, and more where a longer
        // title needs it.
        if (pWidget != nullptr) {
            const QFontMetrics metrics(pWidget->font());
            const int nTitleWidth = metrics.horizontalAdvance(pWidget->windowTitle())
                                    + kTitleBarButtonLines * metrics.height();
            pWidget->setMinimumWidth(std::max({pWidget->minimumWidth(), pWidget->width(), nTitleWidth}));
        }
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
