/*
 * Binds two fields of a form to the paths of a PDF and a TIFF file. The strings reach the screen
 * only through UpdateData(FALSE), so the owner creates the window, sets both members and then
 * calls it.
 */
#include "UI/PageImages/PDFtoTIFFDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_PDFtoTIFFDlg.h"

namespace qv {

IMPLEMENT_DYNAMIC(CPDFtoTIFFDlg, CDialog)

BEGIN_MESSAGE_MAP(CPDFtoTIFFDlg, CDialog)
END_MESSAGE_MAP()

CPDFtoTIFFDlg::CPDFtoTIFFDlg(CWnd* pParent) : CDialog(IDD_PDF_TO_TIFF, pParent)
{
    RegisterFormFactory<Ui::CPDFtoTIFFDlg>([](Ui::CPDFtoTIFFDlg& ui, QVQtDialog*) {
        SetControlID(ui.edit1, IDC_PDF_TO_TIFF_PDF_PATH, 0);
        SetControlID(ui.edit4, IDC_PDF_TO_TIFF_TIFF_PATH, 0);
    });
}

CPDFtoTIFFDlg::~CPDFtoTIFFDlg() = default;

void CPDFtoTIFFDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PDF_TO_TIFF_PDF_PATH, m_strPdfPath);
    DDX_Text(pDX, IDC_PDF_TO_TIFF_TIFF_PATH, m_strTiffPath);
}

} // namespace qv
