/*
 * Runs four operations directly on the caller's library object, one for each button, and then
 * closes the dialog through OnOK. OnOK hands m_nResult to EndDialog, so an operation has to set
 * its result before it calls OnOK. Cancel takes the same way out and gives kNothing as long as no
 * operation has run.
 */
#include "UI/GuchAdvancedDlg.h"

#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Score/GuchLibrary.h"

#include "ui_GuchAdvancedDlg.h"

#include <QtWidgets/QPushButton>

namespace qv {

CGuchAdvancedDlg::CGuchAdvancedDlg(CGuchLibrary* pLibrary, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_pLibrary(pLibrary)
{
    RegisterFormFactory<Ui::CGuchAdvancedDlg>([this](Ui::CGuchAdvancedDlg& ui, QVQtDialog*) {
        SetControlID(ui.btnExport, IDC_EXPORT, 0);
        SetControlID(ui.btnImport, IDC_IMPORT, 0);
        SetControlID(ui.btnDefault, IDC_DEFAULT, 0);
        SetControlID(ui.btnClear, IDC_CLEAR, 0);
        QObject::connect(ui.btnExport, &QPushButton::clicked, this, [this] { OnExport(); });
        QObject::connect(ui.btnImport, &QPushButton::clicked, this, [this] { OnImport(); });
        QObject::connect(ui.btnDefault, &QPushButton::clicked, this, [this] { OnResetToDefault(); });
        QObject::connect(ui.btnClear, &QPushButton::clicked, this, [this] { OnClearAll(); });
    });
}

CGuchAdvancedDlg::~CGuchAdvancedDlg() = default;

Ui::CGuchAdvancedDlg* CGuchAdvancedDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CGuchAdvancedDlg>() : nullptr;
}

void CGuchAdvancedDlg::OnOK()
{
    EndDialog(m_nResult);
}

void CGuchAdvancedDlg::OnCancel()
{
    OnOK();
}

void CGuchAdvancedDlg::OnExport()
{
    const QString path =
        QVQtFileDialog::GetSaveFileName(FILE_FILTER_CHORD_LIBRARY, FILE_FILTER_CHORD_LIBRARY, QString(), nullptr);
    // Returning before m_nResult is touched keeps the dialog open, and a later Cancel still
    // reports kNothing.
    if (path.isEmpty() || m_pLibrary == nullptr)
        return;
    // The temporary byte array from toUtf8 lives until the end of the statement, so its pointer
    // stays valid while the CString is built.
    m_pLibrary->Save(CString(path.toUtf8().constData()));
    m_nResult = kExported;
    OnOK();
}

void CGuchAdvancedDlg::OnImport()
{
    const QString path = QVQtFileDialog::GetOpenFileName(FILE_FILTER_CHORD_LIBRARY, FILE_FILTER_CHORD_LIBRARY, QString());
    if (path.isEmpty() || m_pLibrary == nullptr)
        return;
    // A file that is no library says so and leaves the chords as they were;
    // the import still counts as done.
    m_pLibrary->Load(CString(path.toUtf8().constData()));
    m_nResult = kImported;
    OnOK();
}

void CGuchAdvancedDlg::OnResetToDefault()
{
    if (m_pLibrary != nullptr)
        m_pLibrary->LoadDefault();
    m_nResult = kReset;
    OnOK();
}

void CGuchAdvancedDlg::OnClearAll()
{
    // Empties the library in memory only; the caller learns of it from kCleared.
    if (m_pLibrary != nullptr)
        m_pLibrary->SetSize(0);
    m_nResult = kCleared;
    OnOK();
}

} // namespace qv
