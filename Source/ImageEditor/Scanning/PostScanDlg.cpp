#include "ImageEditor/Scanning/PostScanDlg.h"

#include "ui_PostScanDlg.h"

#include <QtWidgets/QPushButton>

namespace qv {

CPostScanDlg::CPostScanDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterFormFactory<Ui::CPostScanDlg>([this](Ui::CPostScanDlg& ui, QVQtDialog* pDialog) {
        // A plain window with its three choices stacked and nothing else.
        pDialog->setWindowFlag(Qt::FramelessWindowHint, true);
        // One role for the three keeps them in this order on every
        // platform's button layout; the control ids, not the roles, give
        // their results (Escape still cancels).
        ui.buttonBox->addButton(ui.btnSaveAs, QDialogButtonBox::ActionRole);
        ui.buttonBox->addButton(ui.btnOpen, QDialogButtonBox::ActionRole);
        ui.buttonBox->addButton(ui.btnCancel, QDialogButtonBox::ActionRole);
        ui.btnSaveAs->setDefault(true);
        SetControlID(ui.btnSaveAs, IDOK, 0);
        SetControlID(ui.btnOpen, IDC_OPEN_IN_EDITOR, 0);
        SetControlID(ui.btnCancel, IDCANCEL, 0);
        QObject::connect(ui.btnOpen, &QPushButton::clicked, this, [this] { OnOpenInEditor(); });
    });
}

CPostScanDlg::~CPostScanDlg() = default;

void CPostScanDlg::OnOpenInEditor()
{
    EndDialog(IDC_OPEN_IN_EDITOR);
}

} // namespace qv
