#include "UI/ImageAssociateNotFoundDlg.h"

#include "ui_ImageAssociateNotFoundDlg.h"

namespace qv {

CImageAssociateNotFoundDlg::CImageAssociateNotFoundDlg(CWnd* pParentWnd) : CDialog(pParentWnd)
{
    RegisterFormFactory<Ui::CImageAssociateNotFoundDlg>([](Ui::CImageAssociateNotFoundDlg&, QVQtDialog*) {});
}

CImageAssociateNotFoundDlg::~CImageAssociateNotFoundDlg() = default;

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
