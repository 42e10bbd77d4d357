/*
 * Asks for one line of text and exchanges it with m_strName, limiting its length twice: in the
 * edit field and in the data exchange.
 */
#include "UI/PageImages/PartNameDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_PartNameDlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>

namespace qv {

IMPLEMENT_DYNAMIC(CPartNameDlg, CDialog)

BEGIN_MESSAGE_MAP(CPartNameDlg, CDialog)
END_MESSAGE_MAP()

CPartNameDlg::CPartNameDlg(CWnd* pParent) : CDialog(IDD_PART_NAME, pParent)
{
    SetHeightPolicy(kSizePolicyFixed);
    RegisterFormFactory<Ui::CPartNameDlg>([](Ui::CPartNameDlg& ui, QVQtDialog*) {
        SetControlID(ui.lineEdit, IDC_PART_NAME, 0);
        // Stops typing at the limit, before the check in DoDataExchange applies.
        ui.lineEdit->setMaxLength(kPartNameMaxChars);
    });
}

CPartNameDlg::~CPartNameDlg() = default;

void CPartNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PART_NAME, m_strName);
    // Checks the string just read, so it must follow DDX_Text.
    DDV_MaxChars(pDX, m_strName, kPartNameMaxChars);
}

} // namespace qv
