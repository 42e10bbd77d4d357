/*
 * Runs one dialog in two modes, new score and new part, and leaves the answers in public members
 * for the caller. A chosen list position is turned into a template number by TemplateOfPosition,
 * and ApplyPreset copies that template into m_system and m_settings, which UpdateData then shows.
 * m_settings mirrors the controls, while m_system holds the staff rows; for the custom template
 * OnOK writes the edited values back into those rows. The mode must be set before the window is
 * made, because OnInitDialog cuts the list down according to it.
 */
#include "UI/NewEmfDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Strings/StringTable.h"
#include "Score/ApplicationProperty.h"
#include "Score/Score.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/TempoDlg.h"

#include "ui_NewEmfDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Application properties: the list position chosen last, and the custom
// settings.
constexpr int kNewScoreLastTypeProperty = 224;
constexpr int kNewScoreCustomStavesProperty = 225;
constexpr int kNewScoreCustomSystemsProperty = 226;
constexpr int kNewScoreCustomStaffSpacingProperty = 227;
constexpr int kNewScoreCustomSystemSpacingProperty = 228;
constexpr int kNewScoreCustomLineSpacingProperty = 229;
constexpr int kNewScoreCustomMeasuresProperty = 230;
// A stored position at or beyond the list's end of the templates.
constexpr int kNewScoreTooLargeType = 11;
constexpr int kNewScoreFallbackType = 8;
// Limits the staves field and also decides which system types stay in the list.
constexpr int kNewScoreMaxStaves = 3;
// The settings' ranges.
constexpr int kNewScoreMaxSystems = 32;
constexpr int kNewScoreMaxMeasures = 16;
constexpr int kNewScoreMinStaffSpacing = 72;
constexpr int kNewScoreMaxStaffSpacing = 720;
constexpr int kNewScoreMinSystemSpacing = 120;
constexpr int kNewScoreMaxSystemSpacing = 1200;
constexpr int kNewScoreMinLineSpacing = 18;
constexpr int kNewScoreMaxLineSpacing = 180;

IPropertiesOwner* NewScoreProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

// Without an application or a property owner the value is silently not kept.
void SetNewScoreIntProperty(int nID, int nValue)
{
    if (IPropertiesOwner* pOwner = NewScoreProperties())
        pOwner->SetInt(PropertyId(nID), nValue);
}

} // namespace

CNewEmfDlg::CNewEmfDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    LoadSystemTemplates(&m_templates);
    // The base OnInitDialog already shows these members before any stored value or template is
    // read, so they start at the lower limits of their ranges.
    m_settings.lineSpacing = kNewScoreMinLineSpacing;
    m_settings.stavesPerSystem = 1;
    m_settings.systems = 1;
    m_settings.measuresPerSystem = 1;
    m_settings.staffSpacing = kNewScoreMinStaffSpacing;
    m_settings.systemSpacing = kNewScoreMinSystemSpacing;
    InitStaffSetup(&m_system);
    m_pageTemplates.SetDefaults();
    // The ids given here are the ones DoDataExchange and GetDlgItem use to find the Qt widgets; a
    // widget left out could not be reached through them.
    RegisterFormFactory<Ui::CNewEmfDlg>([this](Ui::CNewEmfDlg& ui, QVQtDialog*) {
        SetControlID(ui.titleCheckBox, IDC_TITLE_CHECK, 0);
        SetControlID(ui.titleLineEdit, IDC_TITLE, 0);
        SetControlID(ui.composerCheckBox, IDC_COMPOSER_CHECK, 0);
        SetControlID(ui.composerLineEdit, IDC_COMPOSER, 0);
        SetControlID(ui.partLineEdit, IDC_PART_NAME, 0);
        SetControlID(ui.labelSystemType, IDC_SYSTEM_TYPE_LABEL, 0);
        SetControlID(ui.systemTypeComboBox, IDC_SYSTEM_TYPE, 0);
        const struct {
            QVQtSpinBox* pSpin;
            int nSpin;
            int nEdit;
        } kNewScoreSpins[] = {
            {ui.stavesPerSystemSpinBox, IDC_STAVES_SPIN, IDC_STAVES_EDIT},
            {ui.numOfSystemsSpinBox, IDC_SYSTEMS_SPIN, IDC_SYSTEMS_EDIT},
            {ui.measuresInSystemSpinBox, IDC_MEASURES_SPIN, IDC_MEASURES_EDIT},
            {ui.staffSpacingSpinBox, IDC_STAFF_SPACING_SPIN, IDC_STAFF_SPACING_EDIT},
            {ui.systemSpacingSpinBox, IDC_SYSTEM_SPACING_SPIN, IDC_SYSTEM_SPACING_EDIT},
            {ui.lineSpacingSpinBox, IDC_LINE_SPACING_SPIN, IDC_LINE_SPACING_EDIT},
        };
        // Each spin box needs two ids: the ranges are set on the spin, while the text is exchanged
        // through its buddy edit.
        for (const auto& spin : kNewScoreSpins) {
            SetControlID(spin.pSpin, spin.nSpin, 0);
            SetControlID(spin.pSpin->GetBuddyEdit(), spin.nEdit, 0);
        }
        SetControlID(ui.pageSetupPushButton, IDC_PAGE_SETUP, 0);
        SetControlID(ui.tempoPushButton, IDC_TEMPO, 0);
        SetControlID(ui.insertClefsCheckBox, IDC_INSERT_CLEFS, 0);
        QObject::connect(ui.systemTypeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnSystemTypeChanged(); });
        QObject::connect(ui.pageSetupPushButton, &QPushButton::clicked, this, [this] { OnPageSetup(); });
        QObject::connect(ui.tempoPushButton, &QPushButton::clicked, this, [this] { OnTempo(); });
    });
    SetHeightPolicy(kSizePolicyFixed);
}

CNewEmfDlg::~CNewEmfDlg()
{
    // The wrappers of the spins' edits hang below the spin members: they go
    // while those still exist.
    DestroyWindow();
}

// Null as long as the dialog has no widget, so callers test the result before using it.
Ui::CNewEmfDlg* CNewEmfDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CNewEmfDlg>() : nullptr;
}

int CNewEmfDlg::DoModal()
{
    // Set on each run, since the same object may have served for a part before.
    m_bPartMode = false;
    return CDialog::DoModal();
}

int CNewEmfDlg::DoModalForPart(const CScore* pScore)
{
    m_bPartMode = true;
    if (pScore != nullptr) {
        m_settings.title = pScore->GetTitle();
        m_settings.composer = pScore->GetComposer();
    }
    // Calls the base method directly; this class's own DoModal would switch back to new-score
    // mode.
    return CDialog::DoModal();
}

// Each range check follows the transfer of its own field. When reading, a failed check ends the
// exchange at that point: UpdateData returns FALSE, the members above have already taken their new
// values and those below keep the old ones.
void CNewEmfDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINE_SPACING_SPIN, m_spinLineSpacing);
    DDX_TextInt(pDX, IDC_STAVES_EDIT, m_settings.stavesPerSystem);
    DDV_MinMaxInt(pDX, m_settings.stavesPerSystem, 1, kNewScoreMaxStaves);
    DDX_TextInt(pDX, IDC_SYSTEMS_EDIT, m_settings.systems);
    DDV_MinMaxInt(pDX, m_settings.systems, 1, kNewScoreMaxSystems);
    DDX_TextInt(pDX, IDC_MEASURES_EDIT, m_settings.measuresPerSystem);
    DDV_MinMaxInt(pDX, m_settings.measuresPerSystem, 1, kNewScoreMaxMeasures);
    DDX_TextInt(pDX, IDC_STAFF_SPACING_EDIT, m_settings.staffSpacing);
    DDV_MinMaxInt(pDX, m_settings.staffSpacing, kNewScoreMinStaffSpacing, kNewScoreMaxStaffSpacing);
    DDX_TextInt(pDX, IDC_SYSTEM_SPACING_EDIT, m_settings.systemSpacing);
    DDV_MinMaxInt(pDX, m_settings.systemSpacing, kNewScoreMinSystemSpacing, kNewScoreMaxSystemSpacing);
    DDX_Control(pDX, IDC_STAVES_SPIN, m_spinStaves);
    DDX_Control(pDX, IDC_SYSTEMS_SPIN, m_spinSystems);
    DDX_Control(pDX, IDC_MEASURES_SPIN, m_spinMeasures);
    DDX_Control(pDX, IDC_STAFF_SPACING_SPIN, m_spinStaffSpacing);
    DDX_Control(pDX, IDC_SYSTEM_SPACING_SPIN, m_spinSystemSpacing);
    DDX_Text(pDX, IDC_TITLE, m_settings.title);
    DDX_Text(pDX, IDC_COMPOSER, m_settings.composer);
    DDX_CBIndex(pDX, IDC_SYSTEM_TYPE, m_settings.systemType);
    DDX_Check(pDX, IDC_INSERT_CLEFS, m_settings.insertClefs);
    DDX_TextInt(pDX, IDC_LINE_SPACING_EDIT, m_settings.lineSpacing);
    DDV_MinMaxInt(pDX, m_settings.lineSpacing, kNewScoreMinLineSpacing, kNewScoreMaxLineSpacing);
    DDX_Text(pDX, IDC_PART_NAME, m_settings.partName);
    DDX_Check(pDX, IDC_TITLE_CHECK, m_settings.titleFlag);
    DDX_Check(pDX, IDC_COMPOSER_CHECK, m_settings.composerFlag);
}

void CNewEmfDlg::ReadCustomSettings()
{
    // The second arguments serve when nothing has been stored: 2 staves, 3 systems of 4 measures,
    // and spacings of 317, 400 and 50.
    m_settings.stavesPerSystem = ApplicationIntProperty(kNewScoreCustomStavesProperty, 2);
    m_settings.systems = ApplicationIntProperty(kNewScoreCustomSystemsProperty, 3);
    m_settings.measuresPerSystem = ApplicationIntProperty(kNewScoreCustomMeasuresProperty, 4);
    m_settings.staffSpacing = ApplicationIntProperty(kNewScoreCustomStaffSpacingProperty, 317);
    m_settings.systemSpacing = ApplicationIntProperty(kNewScoreCustomSystemSpacingProperty, 400);
    m_settings.lineSpacing = ApplicationIntProperty(kNewScoreCustomLineSpacingProperty, 50);
}

BOOL CNewEmfDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    Ui::CNewEmfDlg* pForm = Form();
    if (pForm == nullptr)
        return FALSE;
    QComboBox* pList = pForm->systemTypeComboBox;

    // A position below 0 (the property edited by hand) is the first.
    m_settings.systemType = std::max(0, ApplicationIntProperty(kNewScoreLastTypeProperty, 0));
    if (m_settings.systemType == SYSTEM_TEMPLATE_CUSTOM)
        ReadCustomSettings();

    // "+02--Piano": the mark, the staff count, two characters skipped, the
    // name. Only the kinds of one to three staves stay in the list.
    {
        // Taking entries out and putting them back moves the current index. Unblocked, that would
        // run OnSystemTypeChanged, which stores a position and overwrites the settings.
        const QSignalBlocker blocker(pList);
        // Runs from the end so that a removal does not shift the entries still to be visited, and
        // i remains the coded index that m_marks needs.
        for (int i = pList->count() - 1; i >= 0; --i) {
            const CString strEntry(pList->itemText(i));
            if (i < kCodedEntryCount)
                m_marks[size_t(i)] = strEntry.GetLength() > 0 && strEntry[0] == '+';
            // "+02--Piano" gives "02", so 2 staves, and the entry returns as "Piano". Text that is
            // no number gives 0 and the entry is dropped.
            const int nStaves = std::atoi(strEntry.Mid(1, 2).GetString());
            pList->removeItem(i);
            if (nStaves >= 1 && nStaves <= kNewScoreMaxStaves)
                pList->insertItem(i, strEntry.Mid(5).ToQString());
        }
    }

    m_pageTemplate.ResetToDefault();
    m_pageTemplate.orientation = ORIENTATION_PORTRAIT;
    // Custom paper is replaced before the lookup, so that width and height come from a named paper
    // kind.
    if (m_pageTemplate.paperKind == PAPER_CUSTOM)
        m_pageTemplate.paperKind = PAPER_LETTER;
    GetPaperSize(m_pageTemplate.paperKind, &m_pageTemplate.width, &m_pageTemplate.height);

    const struct {
        CSpinButtonCtrl& spin;
        int nEdit;
    } kNewScoreBuddies[] = {{m_spinStaves, IDC_STAVES_EDIT},
                            {m_spinSystems, IDC_SYSTEMS_EDIT},
                            {m_spinMeasures, IDC_MEASURES_EDIT},
                            {m_spinStaffSpacing, IDC_STAFF_SPACING_EDIT},
                            {m_spinSystemSpacing, IDC_SYSTEM_SPACING_EDIT},
                            {m_spinLineSpacing, IDC_LINE_SPACING_EDIT}};
    // The spin members are attached by the data exchange in the base OnInitDialog, so buddies and
    // ranges can be set only after it.
    for (const auto& buddy : kNewScoreBuddies)
        buddy.spin.SetBuddy(GetDlgItem(buddy.nEdit));
    m_spinStaves.SetRange(1, kNewScoreMaxStaves);
    // A custom count stored as 5, for example, is cut to 3 here before it is shown.
    m_settings.stavesPerSystem = std::min(m_settings.stavesPerSystem, kNewScoreMaxStaves);
    UpdateData(FALSE);

    // A stored 14 becomes 8 first; in new-score mode the test below then turns 8 into 0 if the
    // shortened list has no such position.
    if (m_settings.systemType >= kNewScoreTooLargeType)
        m_settings.systemType = kNewScoreFallbackType;
    if (!m_bPartMode) {
        if (m_settings.systemType >= pList->count())
            m_settings.systemType = 0;
    } else {
        // The stored position counts in the full list, which is about to shrink, so a new part
        // starts at its first entry.
        m_settings.systemType = 0;
        const QSignalBlocker blocker(pList);
        // Entries after "Custom" go first, then the unmarked ones from the end. List positions
        // serve as indexes into m_marks here, which holds only while the staff-count filter above
        // has removed nothing up to "Custom".
        while (pList->count() > SYSTEM_TEMPLATE_CUSTOM + 1)
            pList->removeItem(pList->count() - 1);
        for (int p = SYSTEM_TEMPLATE_CUSTOM; p >= 0; --p) {
            if (!m_marks[size_t(p)] && p < pList->count())
                pList->removeItem(p);
        }
    }
    {
        // Blocked because the preset is applied just below; the handler would also read the fields
        // back and store the position.
        const QSignalBlocker blocker(pList);
        pList->setCurrentIndex(m_settings.systemType);
    }

    if (!m_bPartMode && m_settings.systemType == SYSTEM_TEMPLATE_CUSTOM) {
        // Fills only m_system. A forced ApplyPreset would also replace the custom values just read
        // from the properties with those of the template.
        FillStaffSetupFromTemplate(&m_system, m_templates, SYSTEM_TEMPLATE_CUSTOM, m_pageTemplate.paperKind);
        EnableSettings(true);
    } else {
        ApplyPreset(TemplateOfPosition(m_settings.systemType), true);
    }

    m_spinSystems.SetRange(1, kNewScoreMaxSystems);
    m_spinMeasures.SetRange(1, kNewScoreMaxMeasures);
    m_spinStaffSpacing.SetRange(kNewScoreMinStaffSpacing, kNewScoreMaxStaffSpacing);
    m_spinSystemSpacing.SetRange(kNewScoreMinSystemSpacing, kNewScoreMaxSystemSpacing);
    m_spinLineSpacing.SetRange(kNewScoreMinLineSpacing, kNewScoreMaxLineSpacing);

    if (m_bPartMode) {
        // Title and composer belong to the open score, so they are shown but cannot be edited
        // here.
        pForm->titleLineEdit->setEnabled(false);
        pForm->composerLineEdit->setEnabled(false);
        pForm->tempoPushButton->setEnabled(false);
        SetWindowText(LoadStringText(IDS_NEW_PART_TITLE));
        SetDlgItemText(IDC_SYSTEM_TYPE_LABEL, LoadStringText(IDS_NEW_PART_TYPE_LABEL));
    }
    UpdateData(FALSE);
    return TRUE;
}

int CNewEmfDlg::TemplateOfPosition(int nPosition) const
{
    if (!m_bPartMode)
        return nPosition;
    // The i-th entry of the part list is the i-th marked one among the templates.
    int nMarked = 0;
    // If the first marked entries are 0 and 2, position 1 skips the unmarked entry 1 and returns
    // 2. A position with no marked entry, such as -1 for no selection, ends at template 0.
    for (int k = 0; k <= SYSTEM_TEMPLATE_CUSTOM; ++k) {
        if (!m_marks[size_t(k)])
            continue;
        if (nMarked == nPosition)
            return k;
        ++nMarked;
    }
    return 0;
}

void CNewEmfDlg::EnableSettings(bool bEnable)
{
    // Spins and edits are separate controls, so both ids of each pair are listed; an id without a
    // control is skipped.
    for (int nID : {IDC_STAVES_SPIN, IDC_SYSTEMS_SPIN, IDC_MEASURES_SPIN, IDC_STAFF_SPACING_SPIN,
                    IDC_SYSTEM_SPACING_SPIN, IDC_LINE_SPACING_SPIN, IDC_STAVES_EDIT, IDC_SYSTEMS_EDIT,
                    IDC_MEASURES_EDIT, IDC_STAFF_SPACING_EDIT, IDC_SYSTEM_SPACING_EDIT, IDC_LINE_SPACING_EDIT,
                    IDC_INSERT_CLEFS}) {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->EnableWindow(bEnable ? TRUE : FALSE);
    }
}

void CNewEmfDlg::ApplyPreset(int nTemplate, bool bForce)
{
    // Choosing "Custom" without force changes no values and only unlocks the fields, so m_system
    // still holds the template applied before.
    if (nTemplate != SYSTEM_TEMPLATE_CUSTOM || bForce) {
        FillStaffSetupFromTemplate(&m_system, m_templates, nTemplate, m_pageTemplate.paperKind);
        // Clamped because it indexes the rows: a count of 0 would otherwise ask for row -1.
        const int nStaves = std::clamp<int>(m_system.staffCount, 1, STAFF_SETUP_ROWS);
        m_settings.systems = m_system.systemsPerPage;
        m_settings.stavesPerSystem = m_system.staffCount;
        m_settings.measuresPerSystem = m_system.measuresPerSystem;
        m_settings.staffSpacing = m_system.rows[0].staffDistance;
        // The distance of the last staff is the gap to the next system. With 3 staves the staff
        // spacing comes from row 0 and the system spacing from row 2; with one staff both come
        // from row 0.
        m_settings.systemSpacing = m_system.rows[size_t(nStaves - 1)].staffDistance;
        m_settings.lineSpacing = m_system.rows[0].lineSpacing;
        // Bounded by the size of the settings arrays as well; entries beyond the staff count keep
        // their earlier values.
        for (int i = 0; i < std::min(nStaves, NEW_SCORE_STAFF_MAX); ++i) {
            m_settings.clefCodes[size_t(i)] = m_system.rows[size_t(i)].clefCode;
            m_settings.keySignatures[size_t(i)] = m_system.rows[size_t(i)].keySignature;
        }
    }
    EnableSettings(nTemplate == SYSTEM_TEMPLATE_CUSTOM);
}

void CNewEmfDlg::OnSystemTypeChanged()
{
    Ui::CNewEmfDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nPosition = pForm->systemTypeComboBox->currentIndex();
    // The fields as they are shown; a value outside its range keeps them.
    if (!UpdateData(TRUE))
        return;
    m_settings.systemType = nPosition;
    // Stored as soon as the choice changes, so it is remembered even if the dialog is cancelled
    // afterwards.
    SetNewScoreIntProperty(kNewScoreLastTypeProperty, nPosition);
    ApplyPreset(TemplateOfPosition(nPosition), false);
    // Comes after ApplyPreset so that the stored values are the ones shown. In new-part mode
    // "Custom" instead keeps the values of the type chosen before.
    if (!m_bPartMode && nPosition == SYSTEM_TEMPLATE_CUSTOM)
        ReadCustomSettings();
    UpdateData(FALSE);
}

void CNewEmfDlg::OnPageSetup()
{
    CDialogDocumentPageSetup dialog;
    // The page setup dialog works on a copy, so cancelling it leaves the set as it was.
    dialog.m_pageSetup = m_pageTemplates;
    if (dialog.DoModal() == IDOK)
        m_pageTemplates = dialog.m_pageSetup;
}

void CNewEmfDlg::OnTempo()
{
    // The tempo dialog starts at its own defaults, not at the tempo chosen before.
    CTempoDlg dialog;
    if (dialog.DoModal() == IDCANCEL)
        return;
    m_settings.tempoUnit = dialog.m_nBeatUnit;
    m_settings.tempoDots = dialog.m_nDots;
    m_settings.tempo = dialog.m_nTempo;
}

void CNewEmfDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A system spacing of 300 with a staff spacing of 400 becomes 400. This comes before the rows
    // and properties are written, so both get the raised value.
    m_settings.systemSpacing = std::max(m_settings.systemSpacing, m_settings.staffSpacing);
    const int nTemplate = TemplateOfPosition(m_settings.systemType);
    if (nTemplate == SYSTEM_TEMPLATE_CUSTOM) {
        m_system.staffCount = WORD(m_settings.stavesPerSystem);
        m_system.systemsPerPage = WORD(m_settings.systems);
        // The reverse of ApplyPreset: with 3 staves, rows 0 and 1 take the staff spacing and row 2
        // the system spacing. The range check in UpdateData has already limited the count to 3.
        for (int i = 0; i < m_settings.stavesPerSystem; ++i) {
            StaffSetupRow& row = m_system.rows[size_t(i)];
            row.staffDistance = WORD(i < m_settings.stavesPerSystem - 1 ? m_settings.staffSpacing : m_settings.systemSpacing);
            row.instrumentTemplate = BYTE(i);
        }
        SetNewScoreIntProperty(kNewScoreCustomStavesProperty, m_settings.stavesPerSystem);
        SetNewScoreIntProperty(kNewScoreCustomSystemsProperty, m_settings.systems);
        SetNewScoreIntProperty(kNewScoreCustomMeasuresProperty, m_settings.measuresPerSystem);
        SetNewScoreIntProperty(kNewScoreCustomStaffSpacingProperty, m_settings.staffSpacing);
        SetNewScoreIntProperty(kNewScoreCustomSystemSpacingProperty, m_settings.systemSpacing);
        SetNewScoreIntProperty(kNewScoreCustomLineSpacingProperty, m_settings.lineSpacing);
    }
    // Until here systemType is a position in the shortened part list. It becomes a template number
    // so that the caller need not know the marks; in new-score mode the two are equal.
    if (m_bPartMode)
        m_settings.systemType = nTemplate;
    EndDialog(IDOK);
}

} // namespace qv
