#include "UI/TrillPropDlg.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "Score/ApplicationProperty.h"
#include "Score/Trill.h"

#include "ui_TrillPropDlg.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>
#include <QtWidgets/QLineEdit>

namespace qv {

namespace {

constexpr int kTrillPropsCountIds[] = {CTrillPropDlg::IDC_WHOLE, CTrillPropDlg::IDC_HALF, CTrillPropDlg::IDC_QUARTER,
                                       CTrillPropDlg::IDC_EIGHTH, CTrillPropDlg::IDC_SIXTEENTH};

} // namespace

CTrillPropDlg::CTrillPropDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CTrillPropDlg>([this](Ui::CTrillPropDlg& ui, QVQtDialog*) {
        SetControlID(ui.slider1, IDC_SLIDER, 0);
        SetControlID(ui.spinBox->GetBuddyEdit(), IDC_NUMBER, 0);
        SetControlID(ui.example1, IDC_WHOLE, 0);
        SetControlID(ui.example2, IDC_HALF, 0);
        SetControlID(ui.example3, IDC_QUARTER, 0);
        SetControlID(ui.example4, IDC_EIGHTH, 0);
        SetControlID(ui.example5, IDC_SIXTEENTH, 0);
        SetControlID(ui.btnDefault, IDC_BACK_TO_DEFAULT, 0);
        SetControlID(ui.check2, IDC_APPLY_TO_ALL, 0);
        SetControlID(ui.applyToLib, IDC_FUTURE_FILES, 0);
        SetControlID(ui.btnResetDefaults, IDC_RESET_DEFAULTS, 0);
        QObject::connect(ui.slider1, &QSlider::valueChanged, this, [this](int nLevel) { OnLevelChanged(nLevel); });
        QSlider* pSlider = ui.slider1;
        QObject::connect(ui.spinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this, pSlider](int nLevel) {
            {
                const QSignalBlocker blocker(pSlider);
                pSlider->setValue(nLevel);
            }
            OnLevelChanged(nLevel);
        });
        QObject::connect(ui.btnDefault, &QPushButton::clicked, this, [this] { OnBackToDefault(); });
        QObject::connect(ui.btnResetDefaults, &QPushButton::clicked, this, [this] { OnResetDefaults(); });
    });
}

CTrillPropDlg::~CTrillPropDlg()
{
    // The spin's edit wrapper hangs below the members: it goes while they exist.
    DestroyWindow();
}

void CTrillPropDlg::ComputeCounts()
{
    // From the quarter down the count is rounded up to an even number.
    m_nCounts[0] = m_nLevel * 4;
    m_nCounts[1] = m_nLevel * 2;
    m_nCounts[2] = int(std::ceil(m_nLevel * 0.5)) * 2;
    m_nCounts[3] = int(std::ceil(m_nLevel * 0.25)) * 2;
    m_nCounts[4] = int(std::ceil(m_nLevel * 0.125)) * 2;
}

void CTrillPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Slider(pDX, IDC_SLIDER, m_nLevel);
    DDX_TextInt(pDX, IDC_NUMBER, m_nNumber);
    for (int i = 0; i < int(std::size(kTrillPropsCountIds)); ++i)
        DDX_TextInt(pDX, kTrillPropsCountIds[i], m_nCounts[i]);
    DDX_Check(pDX, IDC_FUTURE_FILES, m_bFutureFiles);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
}

BOOL CTrillPropDlg::OnInitDialog()
{
    ComputeCounts();
    if (QVQtDialog* pWidget = GetDialogWidget()) {
        if (auto* pForm = pWidget->GetForm<Ui::CTrillPropDlg>()) {
            const QSignalBlocker sliderBlocker(pForm->slider1);
            const QSignalBlocker spinBlocker(pForm->spinBox);
            pForm->slider1->setRange(kMinimumLevel, kMaximumLevel);
            pForm->spinBox->setRange(kMinimumLevel, kMaximumLevel);
        }
    }
    return CDialog::OnInitDialog();
}

void CTrillPropDlg::OnLevelChanged(int nLevel)
{
    UpdateData(TRUE);
    m_nLevel = nLevel;
    m_nNumber = nLevel;
    ComputeCounts();
    UpdateData(FALSE);
}

void CTrillPropDlg::OnBackToDefault()
{
    m_nLevel = ApplicationIntProperty(PROP_TRILL_SPEED, kFactoryLevel) & kLevelMask;
    m_nNumber = m_nLevel;
    ComputeCounts();
    UpdateData(FALSE);
}

void CTrillPropDlg::OnResetDefaults()
{
    SetApplicationIntProperty(PROP_TRILL_SPEED, kFactoryLevel);
}

void CTrillPropDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bFutureFiles != FALSE)
        SetApplicationIntProperty(PROP_TRILL_SPEED, m_nLevel & kLevelMask);
    EndDialog(IDOK);
}

} // namespace qv
