#include "UI/UnifyScoreDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_UnifyScoreDlg.h"

namespace qv {

CUnifyScoreDlg::CUnifyScoreDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CUnifyScoreDlg>([this](Ui::CUnifyScoreDlg& ui, QVQtDialog*) {
        SetControlID(ui.unifyKeySignaturesCheckBox, IDC_UNIFY_KEYS, kKindCheckBox);
        SetControlID(ui.unifyTimeSignaturesCheckBox, IDC_UNIFY_TIMES, kKindCheckBox);
        SetControlID(ui.unifyClefSignsCheckBox, IDC_UNIFY_CLEFS, kKindCheckBox);
        SetControlID(ui.unifySystemCheckBox, IDC_UNIFY_SPACING, kKindCheckBox);
        SetControlID(ui.topMostStaffLineRadioButton, IDC_KEY_BASIS, kKindGroupRadioButton);
        SetControlID(ui.activeSystemRadioButton, IDC_SPACING_BASIS, kKindGroupRadioButton);
        SetControlID(ui.parseForChangesCheckBox, IDC_PARSE_CHANGES, kKindCheckBox);
        SetControlID(ui.doNotLaunchCheckBox, IDC_DO_NOT_LAUNCH, kKindCheckBox);
        for (QCheckBox* pBox : {ui.unifyKeySignaturesCheckBox, ui.unifyClefSignsCheckBox, ui.unifySystemCheckBox})
            QObject::connect(pBox, &QCheckBox::toggled, this, [this] { OnOptionClicked(); });
        QObject::connect(ui.doNotLaunchCheckBox, &QCheckBox::clicked, this,
                         [this](bool bChecked) { m_bDoNotLaunch = bChecked ? TRUE : FALSE; });
    });
}

CUnifyScoreDlg::~CUnifyScoreDlg() = default;

void CUnifyScoreDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_UNIFY_KEYS, m_bUnifyKeys);
    DDX_Check(pDX, IDC_UNIFY_TIMES, m_bUnifyTimes);
    DDX_Check(pDX, IDC_UNIFY_CLEFS, m_bUnifyClefs);
    DDX_Check(pDX, IDC_UNIFY_SPACING, m_bUnifySpacing);
    DDX_Radio(pDX, IDC_SPACING_BASIS, m_nSpacingBasis);
    DDX_Radio(pDX, IDC_KEY_BASIS, m_nKeyBasis);
    DDX_Check(pDX, IDC_PARSE_CHANGES, m_bParseChanges);
}

BOOL CUnifyScoreDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* pBox = GetDlgItem(IDC_DO_NOT_LAUNCH))
        if (auto* pCheck = qobject_cast<QCheckBox*>(pBox->GetSafeHwnd()))
            pCheck->setChecked(m_bDoNotLaunch != FALSE);
    UpdateSubChoices();
    return TRUE;
}

void CUnifyScoreDlg::OnOptionClicked()
{
    UpdateData(TRUE);
    UpdateSubChoices();
}

void CUnifyScoreDlg::UpdateSubChoices()
{
    const auto enable = [this](int nId, bool bEnable) {
        if (CWnd* pControl = GetDlgItem(nId))
            pControl->EnableWindow(bEnable ? TRUE : FALSE);
    };
    // A grouped radio button takes its group along.
    enable(IDC_KEY_BASIS, m_bUnifyKeys != FALSE);
    enable(IDC_PARSE_CHANGES, m_bUnifyClefs != FALSE);
    enable(IDC_SPACING_BASIS, m_bUnifySpacing != FALSE);
}

} // namespace qv
