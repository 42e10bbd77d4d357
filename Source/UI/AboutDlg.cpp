/*
 * Fills and runs a dialog that can close itself. The constructor registers a factory that puts
 * banner, version and licence text into the form; OnInitDialog sets the title and, in auto-close
 * mode, starts the timer. When that timer fires it takes the same path as the OK button, and both
 * ways of closing stop it first.
 */
#include "UI/AboutDlg.h"

#include "Mac/MacMFC/App/LanguageManager.h"
#include "UI/WindowsApp.h"

#include "ui_AboutDlg.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>

namespace qv {

namespace {

QString Translate(const char* pszText)
{
    return QCoreApplication::translate("CAboutDlg", pszText);
}

} // namespace

QString GetAboutBannerResourceName()
{
    LanguageManager manager;
    return QStringLiteral(":/logo/QV64_Ballader_banner_%1.png").arg(LanguageManager::GetLanguageCode(manager.GetLanguage()));
}

CAboutDlg::CAboutDlg(bool bAutoClose, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_bAutoClose(bAutoClose)
{
    RegisterFormFactory<Ui::CAboutDlg>([this](Ui::CAboutDlg& ui, QVQtDialog*) {
        const QPixmap banner(GetAboutBannerResourceName());
        // Without a banner image for the language the label keeps what the form gave it.
        if (!banner.isNull())
            ui.aboutLogo->setPixmap(banner);
        SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
        ui.versionLabel->setText(Translate("Version") + QLatin1Char(' ') + QLatin1String(kProgramVersion));
        // The licence a user may rely on, with its SPDX name for those who look it up.
        ui.copyrightLabel->setText(QStringLiteral("Cadorix\n") +
                                   Translate("Free software under the GNU General Public License, version 3 or later") +
                                   QStringLiteral("\nSPDX-License-Identifier: GPL-3.0-or-later"));
    });
}

CAboutDlg::~CAboutDlg() = default;

Ui::CAboutDlg* CAboutDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    // Null while the dialog has no widget, so callers must check the result.
    return pWidget != nullptr ? pWidget->GetForm<Ui::CAboutDlg>() : nullptr;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(CString(Translate("About ") + QLatin1String(kProductTitle)));
    if (m_bAutoClose)
        SetTimer(kAutoCloseTimer, kAutoCloseMilliseconds, nullptr);
    return TRUE;
}

void CAboutDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kAutoCloseTimer) {
        // OnOK stops the timer, so it needs no KillTimer here.
        OnOK();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CAboutDlg::OnOK()
{
    // The timer exists only in auto-close mode; it is stopped before the base class ends the
    // dialog, so that no later tick calls OnOK again.
    if (m_bAutoClose)
        KillTimer(kAutoCloseTimer);
    CDialog::OnOK();
}

void CAboutDlg::OnCancel()
{
    if (m_bAutoClose)
        KillTimer(kAutoCloseTimer);
    CDialog::OnCancel();
}

} // namespace qv
