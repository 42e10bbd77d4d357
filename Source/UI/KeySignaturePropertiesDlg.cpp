/*
 * Ties the form's key combo and hide-change box to control IDs, through which the data exchange
 * copies their state to and from the two inherited fields.
 */
#include "UI/KeySignaturePropertiesDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_KeySignaturePropertiesDlg.h"


namespace qv {

CKeySignaturePropertiesDlg::CKeySignaturePropertiesDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CKeySignaturePropertiesDlg>([](Ui::CKeySignaturePropertiesDlg& ui, QVQtDialog*) {
        SetControlID(ui.combo1, IDC_KEY, 0);
        SetControlID(ui.check1, IDC_HIDE_CHANGE, 0);
    });
}

CKeySignaturePropertiesDlg::~CKeySignaturePropertiesDlg() = default;

void CKeySignaturePropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_HIDE_CHANGE, m_bHideChange);
    // The key travels as the combo's zero-based index, so the order of its entries decides which
    // key a number means.
    DDX_CBIndex(pDX, IDC_KEY, m_nKeyIndex);
}

} // namespace qv
