#include "UI/ImageAssociateNotFoundDlg.h"

#include "ui_ImageAssociateNotFoundDlg.h"

namespace qv {

CImageAssociateNotFoundDlg::CImageAssociateNotFoundDlg(CWnd* pParentWnd) : CDialog(pParentWnd)
{
    RegisterFormFactory<Ui::CImageAssociateNotFoundDlg>([](Ui::CImageAssociateNotFoundDlg&, QVQtDialog*) {});
}

CImageAssociateNotFoundDlg::~CImageAssociateNotFoundDlg() = default;

BOOL CImageAssociateNotFoundDlg::OnInitDialog()
{
    const BOOL bResult = CDialog::OnInitDialog();
    // The first button in the tab order would take the focus, and a Space
    // pressed to confirm would check "Search" instead of the choice shown.
    QVQtDialog* pWidget = GetDialogWidget();
    if (auto* pForm = pWidget != nullptr ? pWidget->GetForm<Ui::CImageAssociateNotFoundDlg>() : nullptr) {
        for (QRadioButton* pButton : {pForm->radioButtonSearch, pForm->radioButtonOpen, pForm->radioButtonIgnore})
            if (pButton->isChecked())
                pButton->setFocus(Qt::OtherFocusReason);
    }
    return bResult;
}

void CImageAssociateNotFoundDlg::OnOK()
{
    QVQtDialog* pWidget = GetDialogWidget();
    if (auto* pForm = pWidget != nullptr ? pWidget->GetForm<Ui::CImageAssociateNotFoundDlg>() : nullptr) {
        if (pForm->radioButtonSearch->isChecked())
            m_nChoice = kSearch;
        else if (pForm->radioButtonOpen->isChecked())
            m_nChoice = kOpenAssociation;
        else if (pForm->radioButtonIgnore->isChecked())
            m_nChoice = kIgnore;
    }
    CDialog::OnOK();
}

} // namespace qv
