#include "ImageEditor/RotateDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_RotateDlg.h"

namespace qv {

BEGIN_MESSAGE_MAP(CRotateDlg, CDialog)
END_MESSAGE_MAP()

CRotateDlg::CRotateDlg(CWnd* pParent) : CDialog(IDD_ROTATE, pParent)
{
    // Only "Expand image" carries an id: its check state is the mode.
    RegisterFormFactory<Ui::CRotateDlg>([](Ui::CRotateDlg& ui, QVQtDialog*) {
        SetControlID(ui.lineEdit, IDC_ROTATE_ANGLE, 0);
        SetControlID(ui.radioButtonExpand, IDC_ROTATE_EXPAND, 0);
    });
}

CRotateDlg::~CRotateDlg() = default;

void CRotateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ROTATE_EXPAND, m_nMode);
    // The angle is shown with up to 15 significant digits, so that a value
    // set by the caller comes back unchanged.
    if (pDX->m_bSaveAndValidate) {
        DDX_TextDouble(pDX, IDC_ROTATE_ANGLE, m_dAngle);
    } else {
        CString strAngle;
        strAngle.Format("%.15g", m_dAngle);
        DDX_Text(pDX, IDC_ROTATE_ANGLE, strAngle);
    }
}

} // namespace qv
