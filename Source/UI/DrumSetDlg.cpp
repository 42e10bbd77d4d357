/*
 * Edits the caller's percussion map through a single map control that moves from tab to tab. Two
 * maps are kept: m_resultMap is what the caller gets back, m_shownMap is what the template buttons
 * work from. The control holds its edits in a working row, which has to be copied out before a
 * change of tab refills it, and once more at OK.
 */
#include "UI/DrumSetDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/LoadTemplateDlg.h"
#include "UI/SaveTemplateDlg.h"

#include "ui_DrumSetDlg.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <algorithm>

namespace qv {

CDrumSetDlg::CDrumSetDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CDrumSetDlg>([this](Ui::CDrumSetDlg& ui, QVQtDialog*) {
        SetControlID(ui.tab1, IDC_TABS, 0);
        SetControlID(ui.drumStatic, IDC_MAP, 0);
        SetControlID(ui.label3, IDC_HELP_TEXT, 0);
        SetControlID(ui.templateName, IDC_TEMPLATE_NAME, 0);
        SetControlID(ui.pushButton1, IDC_DEFAULT, 0);
        SetControlID(ui.pushButton2, IDC_LOAD_TEMPLATE, 0);
        SetControlID(ui.pushButton3, IDC_SAVE_TEMPLATE, 0);
        QObject::connect(ui.pushButton1, &QPushButton::clicked, this, [this] { OnDefault(); });
        QObject::connect(ui.pushButton2, &QPushButton::clicked, this, [this] { OnLoadTemplate(); });
        QObject::connect(ui.pushButton3, &QPushButton::clicked, this, [this] { OnSaveTemplate(); });
        QObject::connect(ui.tab1, &QTabWidget::currentChanged, this, [this] { OnTabChanged(); });
    });
}

CDrumSetDlg::~CDrumSetDlg()
{
    // The window goes while m_drumStatic still exists; once this body ends, the members are
    // destroyed before the base class is.
    DestroyWindow();
}

Ui::CDrumSetDlg* CDrumSetDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CDrumSetDlg>() : nullptr;
}

void CDrumSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEMPLATE_NAME, m_strTemplateName);
    DDX_Control(pDX, IDC_MAP, m_drumStatic);
}

BOOL CDrumSetDlg::OnInitDialog()
{
    m_templates.Reload();
    // Set before the base class call, whose data exchange puts the name into the label.
    m_strTemplateName = m_templates.FindNameByMap(m_resultMap);
    CDialog::OnInitDialog();
    m_nLineCount = std::clamp(m_nLineCount, 1, CDrumSetMap::kRows);
    if (Ui::CDrumSetDlg* pForm = Form())
        pForm->drumStatic->SetOwner(&m_drumStatic);
    m_drumStatic.Setup(&m_resultMap, m_nLineCount);
    // Selecting another tab runs OnTabChanged at once, which copies the working row into
    // m_resultMap. Setup must therefore have filled that row from m_resultMap first, or the
    // caller's row would be overwritten with something else.
    if (Ui::CDrumSetDlg* pForm = Form())
        pForm->tab1->setCurrentIndex(m_nLineCount - 1);
    return TRUE;
}

void CDrumSetDlg::OnDefault()
{
    m_shownMap.Init();
    m_drumStatic.Setup(&m_shownMap, m_nLineCount);
    m_strTemplateName = m_templates.FindNameByMap(m_shownMap);
    UpdateData(FALSE);
}

void CDrumSetDlg::OnLoadTemplate()
{
    CDrumSetLoadTemplateDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.m_strSelected.IsEmpty())
        return;
    const DrumSetTemplate* pTemplate = dialog.m_templates.Find(dialog.m_strSelected);
    if (pTemplate == nullptr)
        return;
    // Copied, because pTemplate points into the local dialog's library, which ends with this
    // method.
    m_shownMap = pTemplate->map;
    m_drumStatic.Setup(&m_shownMap, m_nLineCount);
    m_strTemplateName = pTemplate->strFileName;
    UpdateData(FALSE);
}

void CDrumSetDlg::OnSaveTemplate()
{
    CDrumSetSaveTemplateDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.m_strNewName.IsEmpty())
        return;
    CDrumSetMap map = m_shownMap;
    // Edits of the row on screen are laid over the shown map, so they are saved too.
    m_drumStatic.CopyWorkingRowTo(map, m_nLineCount - 1);
    // Through a fresh library: the file keeps every other template.
    DrumSetTemplates library;
    library.Reload();
    library[dialog.m_strNewName] = DrumSetTemplate{DrumSetTemplates::FileNameOf(dialog.m_strNewName), map};
    library.Write();
    // Read again so that the lookup below knows the template just written.
    m_templates.Reload();
    m_strTemplateName = m_templates.FindNameByMap(map);
    UpdateData(FALSE);
}

void CDrumSetDlg::OnTabChanged()
{
    Ui::CDrumSetDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The one map control moves onto the page shown.
    QWidget* pPage = pForm->tab1->currentWidget();
    if (pPage != nullptr && pForm->drumStatic->parentWidget() != pPage) {
        auto* pLayout = qobject_cast<QBoxLayout*>(pPage->layout());
        if (pLayout == nullptr)
            pLayout = new QVBoxLayout(pPage);
        // The layout gives the control a new parent, and Qt hides a widget when its parent
        // changes, so show() has to follow.
        pLayout->addWidget(pForm->drumStatic, 0, Qt::AlignHCenter);
        pForm->drumStatic->show();
    }
    // Must come before m_nLineCount changes. Going from five lines to three, this stores row 4,
    // then the count becomes 3 and BuildFields loads row 2; in the other order the five-line links
    // would land in row 2.
    m_drumStatic.CopyWorkingRowTo(m_resultMap, m_nLineCount - 1);
    m_nLineCount = std::clamp(pForm->tab1->currentIndex() + 1, 1, CDrumSetMap::kRows);
    m_drumStatic.SetLineCount(m_nLineCount);
    m_drumStatic.BuildFields();
    m_drumStatic.CopyWorkingRowTo(m_shownMap, m_nLineCount - 1);
}

void CDrumSetDlg::OnLinksChanged()
{
    m_drumStatic.CopyWorkingRowTo(m_shownMap, m_nLineCount - 1);
    m_strTemplateName = m_templates.FindNameByMap(m_shownMap);
    UpdateData(FALSE);
}

BOOL CDrumSetDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == UINT(IDC_MAP) && pHeader->code == CDrumStatic::kLinksChanged) {
        OnLinksChanged();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDrumSetDlg::OnOK()
{
    // The row on screen has not been through a tab change, so it is stored here.
    m_drumStatic.CopyWorkingRowTo(m_resultMap, m_nLineCount - 1);
    CDialog::OnOK();
}

} // namespace qv
