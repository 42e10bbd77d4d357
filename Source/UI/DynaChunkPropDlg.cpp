/*
 * Shows one or two value rows, each a slider paired with a number box, and moves values between
 * them and the dialog's fields. The constructor registers a form factory that gives the widgets
 * their control IDs and connects the signals, and OnInitDialog then sets ranges, values and
 * visibility from the fields. The sliders are the hub: data exchange reads and writes them alone,
 * and edits in a number box reach the fields and the order check through its slider. The opener
 * must fill the fields before the dialog is initialised.
 */
#include "UI/DynaChunkPropDlg.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_DynaChunkPropDlg.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

namespace qv {

namespace {


// Slider and number box of a row hold the same value.
void DynaPropKeepInStep(QSlider* pSlider, QSpinBox* pSpin)
{
    // The comparison ends the echo: slider to 40 sets the box to 40, whose signal finds the slider
    // at 40 already and stops.
    QObject::connect(pSlider, &QSlider::valueChanged, pSpin, [pSpin](int nValue) {
        if (pSpin->value() != nValue)
            pSpin->setValue(nValue);
    });
    QObject::connect(pSpin, qOverload<int>(&QSpinBox::valueChanged), pSlider, [pSlider](int nValue) {
        if (pSlider->value() != nValue)
            pSlider->setValue(nValue);
    });
}

} // namespace

CDynaChunkPropDlg::CDynaChunkPropDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CDynaChunkPropDlg>([this](Ui::CDynaChunkPropDlg& ui, QVQtDialog*) {
        SetControlID(ui.slider1, IDC_START_SLIDER, 0);
        SetControlID(ui.slider2, IDC_END_SLIDER, 0);
        SetControlID(ui.spinBoxStart->GetBuddyEdit(), IDC_START_EDIT, 0);
        SetControlID(ui.spinBoxEnd->GetBuddyEdit(), IDC_END_EDIT, 0);
        SetControlID(ui.slider1Name, IDC_START_LABEL, 0);
        SetControlID(ui.slider2Name, IDC_END_LABEL, 0);
        SetControlID(ui.check1, IDC_APPLY_TO_ALL, kKindCheckBox);
        SetControlID(ui.none, IDC_NONE, kKindCheckBox);
        SetControlID(ui.applyToLib, IDC_FUTURE_FILES, 0);
        SetControlID(ui.edit1, IDC_UNCOMMON_NAME, 0);
        SetControlID(ui.uncommonLabel, IDC_UNCOMMON_LABEL, 0);
        SetControlID(ui.uncommonLabel2, IDC_UNCOMMON_HINT, 0);
        SetControlID(ui.btnDefault, IDC_BACK_TO_DEFAULT, 0);
        SetControlID(ui.btnResetDefaults, IDC_RESET_DEFAULTS, 0);
        ui.labelStart->setVisible(false);
        ui.labelEnd->setVisible(false);
        DynaPropKeepInStep(ui.slider1, ui.spinBoxStart);
        DynaPropKeepInStep(ui.slider2, ui.spinBoxEnd);
        // Connected to the sliders only, since typing in a number box moves its slider and so
        // arrives here as well.
        QObject::connect(ui.slider1, &QSlider::valueChanged, this, [this] { KeepRangeOrder(true); });
        QObject::connect(ui.slider2, &QSlider::valueChanged, this, [this] { KeepRangeOrder(false); });
        QObject::connect(ui.btnDefault, &QPushButton::clicked, this, [this] { OnBackToDefault(); });
        QObject::connect(ui.btnResetDefaults, &QPushButton::clicked, this, [this] { OnResetDefaults(); });
        QObject::connect(ui.none, &QCheckBox::toggled, ui.slider2, [&ui](bool bChecked) { ui.slider2->setEnabled(!bChecked); });
    });
}

CDynaChunkPropDlg::~CDynaChunkPropDlg() = default;

// Null while there is no dialog widget, so callers test the result before touching a control.
Ui::CDynaChunkPropDlg* CDynaChunkPropDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CDynaChunkPropDlg>() : nullptr;
}

void CDynaChunkPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
    DDX_Check(pDX, IDC_FUTURE_FILES, m_bFutureFiles);
    DDX_Check(pDX, IDC_NONE, m_bNone);
    DDX_Slider(pDX, IDC_START_SLIDER, m_nStart);
    DDX_Slider(pDX, IDC_END_SLIDER, m_nEnd);
    DDX_Text(pDX, IDC_UNCOMMON_NAME, m_strUncommonName);
}

BOOL CDynaChunkPropDlg::OnInitDialog()
{
    // The ranges come before the base call because Qt clamps a value to the range in force when it
    // is set. Signals are blocked because narrowing a range can move a value, which would
    // otherwise pass to the other controls.
    if (Ui::CDynaChunkPropDlg* pForm = Form()) {
        for (QSlider* pSlider : {pForm->slider1, pForm->slider2}) {
            const QSignalBlocker blocker(pSlider);
            pSlider->setRange(m_nMinimum, m_nMaximum);
        }
        for (QSpinBox* pSpin : {static_cast<QSpinBox*>(pForm->spinBoxStart), static_cast<QSpinBox*>(pForm->spinBoxEnd)}) {
            const QSignalBlocker blocker(pSpin);
            pSpin->setRange(m_nMinimum, m_nMaximum);
        }
    }
    CDialog::OnInitDialog();
    if (Ui::CDynaChunkPropDlg* pForm = Form()) {
        pForm->labelStart->setVisible(m_bShowPercent && !m_bHideStartRow);
        pForm->labelEnd->setVisible(m_bShowPercent && !m_bHideEndRow);
        // A slider that already stood at its value sends no signal, so the boxes are filled
        // explicitly.
        pForm->spinBoxStart->setValue(pForm->slider1->value());
        pForm->spinBoxEnd->setValue(pForm->slider2->value());
        pForm->none->setVisible(!m_bNoNoneBox);
        pForm->slider1->setVisible(!m_bHideStartRow);
        pForm->spinBoxStart->setVisible(!m_bHideStartRow);
        pForm->slider2->setVisible(!m_bHideEndRow);
        pForm->spinBoxEnd->setVisible(!m_bHideEndRow);
        pForm->edit1->setVisible(m_bShowUncommonName);
        pForm->uncommonLabel->setVisible(m_bShowUncommonName);
        pForm->uncommonLabel2->setVisible(m_bShowUncommonName);
        pForm->check1->setVisible(m_bShowApplyToAll);
        pForm->applyToLib->setVisible(m_bShowFutureFiles);
        pForm->btnResetDefaults->setVisible(m_bShowReset);
    }
    SetWindowText(m_strTitle);
    SetDlgItemText(IDC_START_LABEL, m_strStartLabel);
    SetDlgItemText(IDC_END_LABEL, m_strEndLabel);
    SetDlgItemText(IDC_APPLY_TO_ALL, m_strApplyToAllText);
    SetDlgItemText(IDC_NONE, m_strNoneText);
    UpdateData(FALSE);
    // The toggled signal fires only on a change, so the starting state of the end slider is set by
    // hand.
    if (!m_bNoNoneBox)
        if (CWnd* pSlider = GetDlgItem(IDC_END_SLIDER))
            pSlider->EnableWindow(m_bNone == FALSE);
    return TRUE;
}

void CDynaChunkPropDlg::KeepRangeOrder(bool bStartMoved)
{
    Ui::CDynaChunkPropDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nStart = pForm->slider1->value();
    const int nEnd = pForm->slider2->value();
    // With m_bEndAtLeastStart, start 80 and end 60 is the wrong way: if start moved, end becomes
    // 80; if end moved, start becomes 60. The nested call this triggers finds both equal and
    // returns. With neither flag set, any order passes.
    const bool bWrongWay = (m_bEndAtLeastStart && nEnd < nStart) || (m_bEndAtMostStart && nEnd > nStart);
    if (!bWrongWay)
        return;
    if (bStartMoved)
        pForm->slider2->setValue(nStart);
    else
        pForm->slider1->setValue(nEnd);
}

void CDynaChunkPropDlg::OnBackToDefault()
{
    if (Ui::CDynaChunkPropDlg* pForm = Form()) {
        // Start is set before end, so if the defaults themselves break the order rule, the end
        // value wins and start is pulled to it.
        pForm->slider1->setValue(m_nDefaultStart);
        pForm->slider2->setValue(m_nDefaultEnd);
        if (!m_bNoNoneBox)
            pForm->none->setChecked(m_bDefaultNone != FALSE);
    }
}

void CDynaChunkPropDlg::OnResetDefaults()
{
    // Replaces only the stored defaults and leaves the controls as they are; a later press of the
    // default button brings in the factory values. The flag stays set for the opener to read.
    m_bResetRequested = true;
    m_nDefaultStart = m_nFactoryStart;
    m_nDefaultEnd = m_nFactoryEnd;
    if (!m_bNoNoneBox)
        m_bDefaultNone = m_bFactoryNone;
}

void CDynaChunkPropDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strUncommonName.TrimLeft();
    m_strUncommonName.TrimRight();
    // The trimmed name goes back into the edit first, because MFC's base OnOK reads the controls
    // again and would restore the untrimmed text.
    UpdateData(FALSE);
    CDialog::OnOK();
}

} // namespace qv
