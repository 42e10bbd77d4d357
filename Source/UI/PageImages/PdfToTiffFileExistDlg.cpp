/*
 * Shows the path of an existing file and exchanges a choice between two radio buttons with
 * m_nChoice. The caller sets the path before DoModal and reads the choice after OK.
 */
#include "UI/PageImages/PdfToTiffFileExistDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_PdfToTiffFileExistDlg.h"

namespace qv {

IMPLEMENT_DYNAMIC(CPdfToTiffFileExistDlg, CDialog)

BEGIN_MESSAGE_MAP(CPdfToTiffFileExistDlg, CDialog)
END_MESSAGE_MAP()

CPdfToTiffFileExistDlg::CPdfToTiffFileExistDlg(CWnd* pParent) : CDialog(IDD_PDF_TO_TIFF_FILE_EXISTS, pParent)
{
    RegisterFormFactory<Ui::CPdfToTiffFileExistDlg>([](Ui::CPdfToTiffFileExistDlg& ui, QVQtDialog*) {
        SetControlID(ui.edit1, IDC_PDF_TIFF_EXISTS_PATH, 0);
        // The two IDs must be consecutive and in this order: the button's place in the group
        // becomes m_nChoice, 0 to convert again and 1 to keep.
        SetControlID(ui.radio1, IDC_PDF_TIFF_EXISTS_CHOICE, 0);
        SetControlID(ui.radio2, IDC_PDF_TIFF_EXISTS_CHOICE + 1, 0);
    });
}

CPdfToTiffFileExistDlg::~CPdfToTiffFileExistDlg() = default;

void CPdfToTiffFileExistDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PDF_TIFF_EXISTS_PATH, m_strTiffPath);
    DDX_Radio(pDX, IDC_PDF_TIFF_EXISTS_CHOICE, m_nChoice);
}

} // namespace qv
