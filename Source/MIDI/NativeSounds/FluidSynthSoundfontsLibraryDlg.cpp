/*
 * Edits soundfont files as rows of a Qt list widget and hands the result to m_library, which does
 * the storing. A row stands for the full path under Qt::UserRole; its text is only the file name.
 * Add and Remove change just the widget, and OnOK rebuilds the library from the rows, while Reset
 * goes the other way, from the library to the widget.
 */
#include "MIDI/NativeSounds/FluidSynthSoundfontsLibraryDlg.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"

#include "ui_FluidSynthSoundfontsLibraryDlg.h"

#include <QtCore/QFileInfo>

namespace qv {

CFluidSynthSoundfontsLibraryDlg::CFluidSynthSoundfontsLibraryDlg(CWnd* pParentWnd)
    : CDialog(pParentWnd), m_library(PROP_SOUNDFONT_LIBRARY)
{
    RegisterFormFactory<Ui::CFluidSynthSoundfontsLibraryDlg>(
        [this](Ui::CFluidSynthSoundfontsLibraryDlg& ui, QVQtDialog*) {
            connect(ui.btnAddSoundfont, &QPushButton::clicked, this, [this] { OnAdd(); });
            connect(ui.btnRemoveSoundfont, &QPushButton::clicked, this, [this] { OnRemove(); });
            connect(ui.btnDefault, &QPushButton::clicked, this, [this] { OnReset(); });
        });
}

CFluidSynthSoundfontsLibraryDlg::~CFluidSynthSoundfontsLibraryDlg() = default;

// Null until the dialog widget and its form exist, so the handlers that touch rows test it first.
QListWidget* CFluidSynthSoundfontsLibraryDlg::GetList() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    auto* pForm = pWidget != nullptr ? pWidget->GetForm<Ui::CFluidSynthSoundfontsLibraryDlg>() : nullptr;
    return pForm != nullptr ? pForm->listWidgetSoundfonts : nullptr;
}

BOOL CFluidSynthSoundfontsLibraryDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    m_library.FillList(GetList());
    return TRUE;
}

void CFluidSynthSoundfontsLibraryDlg::OnAdd()
{
    QListWidget* pList = GetList();
    if (pList == nullptr)
        return;
    const QString strPath = QVQtFileDialog::GetOpenFileName(FILE_FILTER_SOUNDFONT, FILE_FILTER_SOUNDFONT, QString());
    if (strPath.isEmpty())
        return;
    // Giving pList as the parent appends the row and makes the list its owner.
    auto* pItem = new QListWidgetItem(QFileInfo(strPath).fileName(), pList);
    // OnOK reads this role from each row; a row without it would store an empty path.
    pItem->setData(Qt::UserRole, strPath);
    pItem->setToolTip(strPath);
}

void CFluidSynthSoundfontsLibraryDlg::OnRemove()
{
    QListWidget* pList = GetList();
    // takeItem gives up ownership of the row, so it must be deleted here.
    if (pList != nullptr && pList->currentItem() != nullptr)
        delete pList->takeItem(pList->currentRow());
}

void CFluidSynthSoundfontsLibraryDlg::OnReset()
{
    m_library.SetDefaults();
    m_library.Save();
    m_library.FillList(GetList());
}

void CFluidSynthSoundfontsLibraryDlg::OnOK()
{
    // With no list there is nothing to read, so the library is left alone instead of being
    // cleared.
    if (QListWidget* pList = GetList()) {
        m_library.Clear();
        for (int i = 0; i < pList->count(); ++i)
            m_library.AddFile(pList->item(i)->data(Qt::UserRole).toString().toStdString());
        m_library.Save();
    }
    CDialog::OnOK();
}

} // namespace qv
