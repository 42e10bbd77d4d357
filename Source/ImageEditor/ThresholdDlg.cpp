/*
 * Asks for a grey level from 0 to 255 with a slider and shows it as a percentage. When the form is
 * built its widgets get control ids, and through these the data exchange attaches the wrapper
 * members and copies the threshold and the check box in and out. Moving the slider updates the
 * label alone; m_nThreshold follows when UpdateData(TRUE) runs.
 */
#include "ImageEditor/ThresholdDlg.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"

#include "ui_ThresholdDlg.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QPushButton>

namespace qv {

IMPLEMENT_DYNAMIC(CThresholdDlg, CDialog)

BEGIN_MESSAGE_MAP(CThresholdDlg, CDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CThresholdDlg::CThresholdDlg(CWnd* pParent) : CDialog(IDD_THRESHOLD, pParent)
{
    // An empty rectangle stands for "no position saved yet"; OnInitDialog tests for it before
    // moving the window.
    m_rcSaved.SetRectEmpty();
    RegisterFormFactory<Ui::CThresholdDlg>([this](Ui::CThresholdDlg& ui, QVQtDialog*) {
        SetControlID(ui.slider, IDC_THRESHOLD_SLIDER, 0);
        SetControlID(ui.descriptionLabel, IDC_THRESHOLD_DESCRIPTION, 0);
        SetControlID(ui.applyToAllCheckBox, IDC_THRESHOLD_APPLY_ALL, 0);
        SetControlID(ui.percentLabel, IDC_THRESHOLD_PERCENT, 0);
        if (QPushButton* pPreview = ui.buttonBox->button(QDialogButtonBox::Apply)) {
            pPreview->setText(QCoreApplication::translate("CThresholdDlg", "Preview"));
            QObject::connect(pPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
        }
    });
    QObject::connect(&m_slider, &CSliderCtrl::sliderActionTriggered, this,
                     [this](UINT nCode, UINT nPos, CSliderCtrl* pSlider) {
                         // The cast only fits the slider into the handler's signature. OnHScroll
                         // casts it back to compare addresses and never uses it as a scroll bar.
                         OnHScroll(nCode, nPos, reinterpret_cast<CScrollBar*>(pSlider));
                     });
    SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
}

CThresholdDlg::~CThresholdDlg() = default;

void CThresholdDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_THRESHOLD_SLIDER, m_slider);
    DDX_Control(pDX, IDC_THRESHOLD_DESCRIPTION, m_description);
    DDX_Control(pDX, IDC_THRESHOLD_APPLY_ALL, m_applyToAll);
    DDX_Slider(pDX, IDC_THRESHOLD_SLIDER, m_nThreshold);
    DDX_Check(pDX, IDC_THRESHOLD_APPLY_ALL, m_bApplyToAll);
}

BOOL CThresholdDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_rcSaved.left != m_rcSaved.right)
        MoveWindow(&m_rcSaved);
    if (!m_bShowDescription)
        m_description.ShowWindow(SW_HIDE);
    if (!m_bMultiPage)
        m_applyToAll.ShowWindow(SW_HIDE);
    // The range comes before UpdateData(FALSE), so that it already covers the threshold when the
    // slider is set to it.
    m_slider.SetRange(0, 255, TRUE);
    UpdateData(FALSE);
    // The label takes no part in the data exchange, so its first text is written here.
    UpdatePercent(m_nThreshold);
    return TRUE;
}

void CThresholdDlg::OnPreview()
{
    if (!UpdateData(TRUE))
        return;
    // The position is taken while the window still stands, before EndDialog.
    GetWindowRect(&m_rcSaved);
    EndDialog(kThresholdPreview);
}

void CThresholdDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (reinterpret_cast<CSliderCtrl*>(pScrollBar) != &m_slider)
        return;
    // The two thumb codes carry the position in nPos; for other codes the slider is asked.
    const int nValue = nSBCode == SB_THUMBPOSITION || nSBCode == SB_THUMBTRACK ? int(nPos) : m_slider.GetPos();
    UpdatePercent(nValue);
}

void CThresholdDlg::UpdatePercent(int nValue)
{
    CString strPercent;
    // The cast drops the fraction: 128 gives 50.2 and shows 50%, 254 gives 99.6 and shows 99%, so
    // within the range only 255 shows 100%.
    strPercent.Format("%d%%", int(nValue * 100.0 / 255));
    SetDlgItemText(IDC_THRESHOLD_PERCENT, strPercent);
}

int AskThreshold(int nInitial)
{
    CThresholdDlg dialog;
    dialog.m_bMultiPage = 0;
    dialog.m_nThreshold = nInitial;
    return dialog.DoModal() == IDOK ? dialog.m_nThreshold : nInitial;
}

} // namespace qv
