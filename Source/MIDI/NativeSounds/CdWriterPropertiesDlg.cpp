/*
 * Shows one of two pages according to the chosen tab. The form factory gives the widgets their
 * control IDs and connects the tab signal to OnTabSelChange, which looks the pages up by ID;
 * OnInitDialog brings both into step on opening.
 */
#include "MIDI/NativeSounds/CdWriterPropertiesDlg.h"

#include "ui_CdWriterPropertiesDlg.h"

#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

namespace qv {

namespace {

// ShowWindow's commands.
constexpr int kCdPageShow = 5;
constexpr int kCdPageHide = 0;

} // namespace

CCdWriterPropertiesDlg::CCdWriterPropertiesDlg(CWnd* pParentWnd) : CDialog(pParentWnd)
{
    RegisterFormFactory<Ui::CCdWriterPropertiesDlg>([this](Ui::CCdWriterPropertiesDlg& ui, QVQtDialog*) {
        SetControlID(ui.tabWidget, IDC_TABS, 0);
        SetControlID(ui.pageFirst, IDC_PAGE_FIRST, 0);
        SetControlID(ui.pageSecond, IDC_PAGE_SECOND, 0);
        // The pointer stays null until the factory has run, hence the null checks in the other
        // methods.
        m_pTabs = ui.tabWidget;
        // The tabs are a bar over the pages, which are the dialog's own.
        ui.tabWidget->setMaximumHeight(ui.tabWidget->tabBar()->sizeHint().height());
        connect(ui.tabWidget, &QTabWidget::currentChanged, this, [this] { OnTabSelChange(); });
    });
}

CCdWriterPropertiesDlg::~CCdWriterPropertiesDlg() = default;

BOOL CCdWriterPropertiesDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Changing the index emits currentChanged, which calls OnTabSelChange. At index 0 already, Qt
    // emits nothing, so the pages are set by a direct call.
    if (m_pTabs != nullptr && m_pTabs->currentIndex() != 0)
        m_pTabs->setCurrentIndex(0);
    else
        OnTabSelChange();
    return TRUE;
}

void CCdWriterPropertiesDlg::OnTabSelChange()
{
    if (m_pTabs == nullptr)
        return;
    CWnd* pFirst = GetDlgItem(IDC_PAGE_FIRST);
    CWnd* pSecond = GetDlgItem(IDC_PAGE_SECOND);
    // With either page missing neither is touched, so the dialog cannot end up with its only page
    // hidden.
    if (pFirst == nullptr || pSecond == nullptr)
        return;
    switch (m_pTabs->currentIndex()) {
    case 0:
        pFirst->ShowWindow(kCdPageShow);
        pSecond->ShowWindow(kCdPageHide);
        break;
    case 1:
        pFirst->ShowWindow(kCdPageHide);
        pSecond->ShowWindow(kCdPageShow);
        break;
    // Qt reports -1 when no tab is current.
    default:
        break;
    }
}

} // namespace qv
