#include "UI/WelcomeDlg.h"

#include "Mac/MacMFC/App/LanguageManager.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/HelpWindow.h"
#include "UI/WindowPlacement.h"

#include "ui_WelcomeDlg.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace qv {

QString GetWelcomeBannerResourceName()
{
    LanguageManager manager;
    return QStringLiteral(":/logo/QV64_Ballader_Welcome_Banner_%1.svg")
        .arg(LanguageManager::GetLanguageCode(manager.GetLanguage()));
}

CWelcomeDlg::CWelcomeDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CWelcomeDlg>([this](Ui::CWelcomeDlg& ui, QVQtDialog*) {
        // The form's placeholder gives way to the banner; without one for the
        // language the label stays empty.
        ui.welcomeBannerLabel->setPixmap(QPixmap(GetWelcomeBannerResourceName()));
        QObject::connect(ui.gettingStartedButton, &QPushButton::clicked, this, [this] { OnGettingStarted(); });
        QObject::connect(ui.tableOfContentsButton, &QPushButton::clicked, this, [this] { OnTableOfContents(); });
        QObject::connect(ui.keyboardShortcutsButton, &QPushButton::clicked, this, [this] { OnKeyboardShortcuts(); });
    });
}

CWelcomeDlg::~CWelcomeDlg()
{
    DestroyWindow();
}

Ui::CWelcomeDlg* CWelcomeDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CWelcomeDlg>() : nullptr;
}

BOOL CWelcomeDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
    ApplySizePolicy();
    CentreOnItsScreen(GetSafeHwnd());
    return TRUE;
}

void CWelcomeDlg::OnOK()
{
    if (Ui::CWelcomeDlg* pForm = Form())
        m_bShowAgain = pForm->dontShowAgainCheckbox->isChecked() ? FALSE : TRUE;
    CDialog::OnOK();
}

void CWelcomeDlg::OnGettingStarted()
{
    CHelpWindow::Open(CHelpWindow::Page::ReadMe);
}

void CWelcomeDlg::OnTableOfContents()
{
    CHelpWindow::Open(CHelpWindow::Page::ReadMe);
}

void CWelcomeDlg::OnKeyboardShortcuts()
{
    CHelpWindow::Open(CHelpWindow::Page::Shortcuts);
}

} // namespace qv
