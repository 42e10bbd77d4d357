/*
 * Runs the layout dialog on a set of choices. PromptFormatScore copies them into the fields, runs
 * the dialog and copies them back only on OK; other results leave the caller's values alone.
 * Inside the dialog the fields stand between widgets and logic: OnCheckChanged and OnFindOptimal
 * first call UpdateData(TRUE), then work on the fields and show the outcome. The boxes decide
 * which groups of controls are enabled.
 */
#include "UI/FormatScoreDlg.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Score/Pagging/ScoreContext.h"

#include "ui_FormatScoreDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace qv {

namespace {

constexpr int kFormatScoreUnitInches = 52000;
constexpr int kFormatScoreUnitCentimetres = 52001;
constexpr int kFormatScoreUnitLabels[] = {2079, 2080, 2081, 2082};

} // namespace

CFormatScoreDlg::CFormatScoreDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CFormatScoreDlg>([this](Ui::CFormatScoreDlg& ui, QVQtDialog*) {
        // DoDataExchange and UpdateEnabling use the same numbers, so an id changed here must
        // change there too.
        const struct {
            QObject* pWidget;
            int nID;
        } ids[] = {
            {ui.checkBoxScaleScore, IDC_SCALE_SCORE},     {ui.btnFingOptimal, IDC_FIND_OPTIMAL},
            {ui.spinBoxScale, IDC_SCALE},                 {ui.labelPercent, 2128},
            {ui.checkBoxNumOfMeasures, IDC_SET_MEASURES}, {ui.spinBoxMeasures, IDC_MEASURES},
            {ui.checkBoxSetupIndents, IDC_SETUP_INDENTS}, {ui.labelIndent, 2078},
            {ui.lineEditIndent, IDC_INDENT},              {ui.labelUnitIndent, 2079},
            {ui.checkBoxSetupSpacing, IDC_SETUP_SPACING}, {ui.labelOverStaff, 2083},
            {ui.lineEditOverStaff, IDC_OVER_STAFF},       {ui.labelUnitOverStaff, 2080},
            {ui.labelBelowStaff, 2084},                   {ui.lineEditBelowStaff, IDC_BELOW_STAFF},
            {ui.labelUnitBelowStaff, 2081},               {ui.labelBetweenSystems, 2085},
            {ui.lineEditBetweenSystems, IDC_BETWEEN_SYSTEMS}, {ui.labelUnitBetweenSystems, 2082},
            {ui.btnOpenPageSetup, IDC_OPEN_PAGE_SETUP},   {ui.checkBoxApplyPunctuation, IDC_APPLY_PUNCTUATION},
        };
        for (const auto& entry : ids)
            SetControlID(entry.pWidget, entry.nID, 0);
        for (QCheckBox* pBox : {ui.checkBoxScaleScore, ui.checkBoxNumOfMeasures, ui.checkBoxSetupIndents,
                                ui.checkBoxSetupSpacing, ui.checkBoxApplyPunctuation})
            QObject::connect(pBox, &QCheckBox::toggled, this, [this] { OnCheckChanged(); });
        QObject::connect(ui.btnFingOptimal, &QPushButton::clicked, this, [this] { OnFindOptimal(); });
        QObject::connect(ui.btnOpenPageSetup, &QPushButton::clicked, this, [this] { OnOpenPageSetup(); });
        // Ends the dialog directly, without an exchange, so edits are dropped and the caller
        // learns of the request only from the result.
        QObject::connect(ui.btnFitToPage, &QPushButton::clicked, this, [this] { EndDialog(kResultFitToPage); });
    });
}

CFormatScoreDlg::~CFormatScoreDlg()
{
    DestroyWindow();
}

Ui::CFormatScoreDlg* CFormatScoreDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CFormatScoreDlg>() : nullptr;
}

void CFormatScoreDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SET_MEASURES, m_bSetMeasures);
    DDX_Check(pDX, IDC_APPLY_PUNCTUATION, m_bApplyPunctuation);
    DDX_Check(pDX, IDC_SETUP_INDENTS, m_bSetupIndents);
    DDX_Check(pDX, IDC_SETUP_SPACING, m_bSetupSpacing);
    DDX_Check(pDX, IDC_SCALE_SCORE, m_bScaleScore);
    for (int nID : kFormatScoreUnitLabels)
        DDX_Text(pDX, nID, m_strUnit);
    DDX_TextDouble(pDX, IDC_BETWEEN_SYSTEMS, m_dBetweenSystems);
    DDX_TextDouble(pDX, IDC_BELOW_STAFF, m_dBelowStaff);
    DDX_TextDouble(pDX, IDC_OVER_STAFF, m_dOverStaff);
    DDX_TextDouble(pDX, IDC_INDENT, m_dIndent);
    // The spin boxes keep their values within their ranges.
    if (Ui::CFormatScoreDlg* pForm = Form()) {
        // The widgets limit what is stored: 0 measures shows as 1, the lower end set in
        // OnInitDialog, and comes back as 1 at the next save.
        if (pDX->m_bSaveAndValidate) {
            m_nMeasuresPerSystem = pForm->spinBoxMeasures->value();
            m_nScale = pForm->spinBoxScale->value();
        } else {
            pForm->spinBoxMeasures->setValue(m_nMeasuresPerSystem);
            pForm->spinBoxScale->setValue(m_nScale);
        }
    }
}

BOOL CFormatScoreDlg::OnInitDialog()
{
    // The ranges come before the base call, whose initial exchange sets the values. A QSpinBox
    // spans 0 to 99 by default, and with that range a scale of 150 would be cut to 99.
    if (Ui::CFormatScoreDlg* pForm = Form()) {
        pForm->spinBoxMeasures->setRange(1, 10);
        pForm->spinBoxScale->setRange(10, 300);
    }
    if (!CDialog::OnInitDialog())
        return FALSE;
    UpdateEnabling();
    return TRUE;
}

// Looks at the fields, not at the boxes, so an exchange must have run since the last click. Labels
// are greyed along with their edits, and ids without a window are passed over.
void CFormatScoreDlg::UpdateEnabling()
{
    const auto enable = [this](std::initializer_list<int> ids, bool bOn) {
        for (int nID : ids) {
            if (CWnd* pWnd = GetDlgItem(nID))
                pWnd->EnableWindow(bOn ? TRUE : FALSE);
        }
    };
    enable({IDC_MEASURES}, m_bSetMeasures != 0);
    enable({IDC_OVER_STAFF, IDC_BELOW_STAFF, IDC_BETWEEN_SYSTEMS, 2083, 2084, 2085, 2080, 2081, 2082},
           m_bSetupSpacing != 0);
    enable({IDC_INDENT, 2078, 2079}, m_bSetupIndents != 0);
    enable({IDC_SCALE, 2128, IDC_FIND_OPTIMAL}, m_bScaleScore != 0);
}

void CFormatScoreDlg::OnCheckChanged()
{
    UpdateData(TRUE);
    UpdateEnabling();
}

void CFormatScoreDlg::OnFindOptimal()
{
    // Takes in what was typed so far; without this the UpdateData(FALSE) below would put older
    // values back over it. The spin box holds the new scale to 10 to 300, so an optimum of 350
    // shows as 300.
    UpdateData(TRUE);
    m_nScale = m_nOptimalScale;
    UpdateData(FALSE);
}

void CFormatScoreDlg::OnOpenPageSetup()
{
    // Posted rather than sent, so the command waits until this handler has returned and EndDialog
    // has been called. IDCANCEL keeps the edits from reaching the caller.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_PAGE_SETUP);
    EndDialog(IDCANCEL);
}

// Needs the open window. The explicit OnCheckChanged stores the tick and enables the scale
// controls even if SetCheck emits nothing; OnFindOptimal then fills in the scale.
void CFormatScoreDlg::ScaleToOptimal()
{
    if (auto* pBox = dynamic_cast<CButton*>(GetDlgItem(IDC_SCALE_SCORE)))
        pBox->SetCheck(1);
    OnCheckChanged();
    OnFindOptimal();
}

// Sets fields and no widgets, so it belongs before DoModal, whose first exchange shows them.
void CFormatScoreDlg::SetChoices(const FormatScoreChoices& choices)
{
    m_bSetupIndents = choices.bSetupIndents ? 1 : 0;
    m_bSetMeasures = choices.bSetMeasures ? 1 : 0;
    m_bSetupSpacing = choices.bSetupSpacing ? 1 : 0;
    m_bScaleScore = choices.bScaleScore ? 1 : 0;
    m_bApplyPunctuation = choices.bApplyPunctuation ? 1 : 0;
    m_dIndent = choices.dIndent;
    m_nMeasuresPerSystem = choices.nMeasuresPerSystem;
    m_dBetweenSystems = choices.dBetweenSystems;
    m_dOverStaff = choices.dOverStaff;
    m_dBelowStaff = choices.dBelowStaff;
    m_nScale = choices.nScalePercent;
    m_nOptimalScale = choices.nFitPercent;
    CString strUnit;
    // A user unit factor of 3600 selects the centimetre text, other factors the inch text. Just
    // the label follows the unit: the lengths are taken as they are, without conversion.
    strUnit.LoadString(StringId(ScoreContext::GetUserUnitFactor() == 3600 ? kFormatScoreUnitCentimetres
                                                                           : kFormatScoreUnitInches));
    m_strUnit = strUnit;
}

// Values of unticked groups are copied too; the flags tell which ones count. nFitPercent is input
// only and is not written.
void CFormatScoreDlg::GetChoices(FormatScoreChoices& choices) const
{
    choices.bSetupIndents = m_bSetupIndents != 0;
    choices.bSetMeasures = m_bSetMeasures != 0;
    choices.bSetupSpacing = m_bSetupSpacing != 0;
    choices.bScaleScore = m_bScaleScore != 0;
    choices.bApplyPunctuation = m_bApplyPunctuation != 0;
    choices.dIndent = m_dIndent;
    choices.nMeasuresPerSystem = m_nMeasuresPerSystem;
    choices.dBetweenSystems = m_dBetweenSystems;
    choices.dOverStaff = m_dOverStaff;
    choices.dBelowStaff = m_dBelowStaff;
    choices.nScalePercent = m_nScale;
}

int PromptFormatScore(FormatScoreChoices& choices)
{
    CFormatScoreDlg dialog;
    dialog.SetChoices(choices);
    const int nResult = dialog.DoModal();
    if (nResult == IDOK)
        dialog.GetChoices(choices);
    return nResult;
}

} // namespace qv
