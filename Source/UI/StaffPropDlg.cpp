/*
 * Carries a staff's properties between the inherited fields and the form, and keeps the controls
 * enabled to match. Most handlers follow one path: UpdateData(TRUE) reads the form, the handler
 * adjusts fields that depend on each other, and UpdateData(FALSE) shows the result. UpdateControls
 * can itself change a field, so a handler that needs the change on screen transfers once more
 * after it. The percussion map and tuning dialogs edit copies that are taken over on their OK. The
 * score is not touched here; the results stay in the fields.
 */
#include "UI/StaffPropDlg.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "UI/CheckedMessageBox.h"
#include "UI/CustTabDlg.h"
#include "UI/DrumSetDlg.h"

#include "ui_StaffPropDlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace qv {

namespace {

constexpr int kStaffPropHideWarning = 52037;
constexpr int kStaffPropHideWarningCheck = 124;
// True while the hide question is still wanted; ticking the box in the question stores FALSE here.
constexpr int kStaffPropNotifyProperty = 1063;
// One range for both the spin and the check in DoDataExchange, so the arrows cannot reach a number
// that OK would reject.
constexpr int kStaffPropMinMeasures = 1;
constexpr int kStaffPropMaxMeasures = 20;

// Null when there is no application object; OnOK then skips the hide question and its stored
// setting.
IPropertiesOwner* StaffPropAppProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

} // namespace

CStaffPropDlg::CStaffPropDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CStaffPropDlg>([this](Ui::CStaffPropDlg& ui, QVQtDialog*) {
        SetControlID(ui.partname, IDC_PART_NAME, 0);
        SetControlID(ui.check1, IDC_VISIBILITY, kKindCheckBox);
        SetControlID(ui.radio1, IDC_HIDE_STAFF, kKindRadioButton);
        SetControlID(ui.radio2, IDC_SHOW_STAFF, kKindRadioButton);
        SetControlID(ui.check4, IDC_APPLY_TYPE, kKindCheckBox);
        SetControlID(ui.combo2, IDC_STAFF_TYPE, 0);
        SetControlID(ui.button1, IDC_PERCUSSION_MAP, 0);
        SetControlID(ui.button5, IDC_CUSTOM_TAB, 0);
        SetControlID(ui.convertfingerings, IDC_CONVERT_FINGERINGS, kKindCheckBox);
        SetControlID(ui.check2, IDC_LINE_SPACING, kKindCheckBox);
        SetControlID(ui.openSpacing, IDC_OPEN_SPACING, 0);
        SetControlID(ui.check3, IDC_SET_MEASURES, 0);
        SetControlID(ui.spin1, IDC_MEASURES_SPIN, kKindSpin);
        // The number field is the edit inside the spin and gets its own ID, which is why
        // UpdateControls enables the edit and the spin separately.
        SetControlID(ui.spin1->GetBuddyEdit(), IDC_MEASURES, 0);
        SetControlID(ui.applyto, IDC_APPLY_TO, 0);
        // A button's clicked signal comes from the user only, so the UpdateData(FALSE) in a
        // handler can set the boxes without starting the handler again.
        QObject::connect(ui.check1, &QCheckBox::clicked, this, [this] { OnCheckClicked(false); });
        QObject::connect(ui.check2, &QCheckBox::clicked, this, [this] { OnCheckClicked(false); });
        QObject::connect(ui.check3, &QCheckBox::clicked, this, [this] { OnCheckClicked(false); });
        QObject::connect(ui.check4, &QCheckBox::clicked, this, [this] { OnCheckClicked(true); });
        QObject::connect(ui.combo2, &QComboBox::currentIndexChanged, this, [this] { OnStaffTypeChanged(); });
        QObject::connect(ui.applyto, &QComboBox::currentIndexChanged, this, [this] { OnApplyToChanged(); });
        QObject::connect(ui.radio1, &QRadioButton::clicked, this, [this] { OnShowHideClicked(false); });
        QObject::connect(ui.radio2, &QRadioButton::clicked, this, [this] { OnShowHideClicked(true); });
        QObject::connect(ui.openSpacing, &QPushButton::clicked, this, [this] { EndDialog(kResultOpenSpacing); });
        QObject::connect(ui.button1, &QPushButton::clicked, this, [this] { OnPercussionMap(); });
        QObject::connect(ui.button5, &QPushButton::clicked, this, [this] { OnCustomTablature(); });
    });
}

CStaffPropDlg::~CStaffPropDlg()
{
    // The spin's edit wrapper hangs below the members: it goes while it exists.
    DestroyWindow();
}

void CStaffPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PART_NAME, m_strPartName);
    DDX_Check(pDX, IDC_VISIBILITY, m_bVisibility);
    DDX_Check(pDX, IDC_SHOW_STAFF, m_bShowStaff);
    // One field serves both radio buttons: it is read from "show" alone, and "hide" is only
    // written, as its opposite. With m_bShowStaff FALSE, bHide becomes TRUE.
    if (!pDX->m_bSaveAndValidate) {
        int bHide = m_bShowStaff != FALSE ? FALSE : TRUE;
        DDX_Check(pDX, IDC_HIDE_STAFF, bHide);
    }
    DDX_Check(pDX, IDC_APPLY_TYPE, m_bApplyType);
    DDX_CBIndex(pDX, IDC_STAFF_TYPE, m_nStaffType);
    DDX_Check(pDX, IDC_CONVERT_FINGERINGS, m_bConvertFingerings);
    DDX_Check(pDX, IDC_LINE_SPACING, m_bLineSpacing);
    DDX_Check(pDX, IDC_SET_MEASURES, m_bSetMeasures);
    DDX_TextInt(pDX, IDC_MEASURES, m_nMeasures);
    // The count matters only when it is to be set.
    if (m_bSetMeasures != FALSE)
        DDV_MinMaxInt(pDX, m_nMeasures, kStaffPropMinMeasures, kStaffPropMaxMeasures);
    DDX_CBIndex(pDX, IDC_APPLY_TO, m_nApplyTo);
}

BOOL CStaffPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (Ui::CStaffPropDlg* pForm = GetDialogWidget() != nullptr ? GetDialogWidget()->GetForm<Ui::CStaffPropDlg>() : nullptr) {
        // setRange moves a value that lies outside the limits and would signal the change before
        // the fields have been shown.
        const QSignalBlocker blocker(pForm->spin1);
        pForm->spin1->setRange(kStaffPropMinMeasures, kStaffPropMaxMeasures);
    }
    // Taken once, before any edit: fingerings can be converted only if the staff was tablature at
    // the start and the chosen type is tablature too.
    m_bStartedAsTablature = GetStaffType().nKind == KIND_TABLATURE;
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

// Besides enabling controls this sets m_bShowStaff for the all-parts scope. The radio buttons show
// that only after the next UpdateData(FALSE).
void CStaffPropDlg::UpdateControls()
{
    const StaffType& type = GetStaffType();
    const bool bApplyType = m_bApplyType != FALSE;
    const auto enable = [this](int nId, bool bEnable) {
        if (CWnd* pControl = GetDlgItem(nId))
            pControl->EnableWindow(bEnable ? TRUE : FALSE);
    };
    enable(IDC_LINE_SPACING, m_bLineKnown);
    // The all-parts scope can only show staves: with visibility ticked, "hide" is greyed, "show"
    // stays enabled and the field is forced to TRUE below.
    enable(IDC_HIDE_STAFF, m_bVisibility != FALSE && m_nApplyTo != SCOPE_ALL_PARTS);
    enable(IDC_SHOW_STAFF, m_bVisibility != FALSE);
    enable(IDC_MEASURES, m_bSetMeasures != FALSE);
    enable(IDC_MEASURES_SPIN, m_bSetMeasures != FALSE);
    enable(IDC_STAFF_TYPE, bApplyType);
    enable(IDC_CONVERT_FINGERINGS, bApplyType && m_bStartedAsTablature && type.nKind == KIND_TABLATURE);
    // The percussion map depends on the kind of the chosen type, the custom tuning on one
    // particular row of the list.
    enable(IDC_PERCUSSION_MAP, type.nKind == KIND_PERCUSSION);
    enable(IDC_CUSTOM_TAB, m_nStaffType == kCustomTablature);
    if (m_nApplyTo == SCOPE_ALL_PARTS && m_bVisibility != FALSE)
        m_bShowStaff = TRUE;
}

// bStaffType is true for the box that applies the staff type. Ticking it then also runs
// OnStaffTypeChanged, which may move the scope to the whole part.
void CStaffPropDlg::OnCheckClicked(bool bStaffType)
{
    UpdateData(TRUE);
    UpdateControls();
    UpdateData(FALSE);
    if (bStaffType)
        OnStaffTypeChanged();
}

void CStaffPropDlg::OnStaffTypeChanged()
{
    // Until the user chooses a scope, a new staff type goes to the whole part.
    if (m_bApplyToTouched) {
        // Only the list's row is read here. A full UpdateData(TRUE) would also check the measure
        // count and could complain about a field the user is not editing.
        ReadShownStaffType();
        UpdateControls();
        return;
    }
    UpdateData(TRUE);
    m_nApplyTo = SCOPE_PART;
    UpdateData(FALSE);
    UpdateControls();
    // The second transfer shows what UpdateControls may have changed in the fields.
    UpdateData(FALSE);
}

void CStaffPropDlg::OnApplyToChanged()
{
    // From here on a change of staff type leaves the user's scope alone.
    m_bApplyToTouched = true;
    UpdateData(TRUE);
    if (m_nApplyTo == SCOPE_ALL_PARTS)
        m_bShowStaff = TRUE;
    UpdateData(FALSE);
    UpdateControls();
    UpdateData(FALSE);
}

void CStaffPropDlg::OnShowHideClicked(bool bShow)
{
    // Reading first keeps the edits in the other controls; the write below then sets both radio
    // buttons from the one field.
    UpdateData(TRUE);
    m_bShowStaff = bShow ? TRUE : FALSE;
    UpdateData(FALSE);
}

void CStaffPropDlg::OnPercussionMap()
{
    ReadShownStaffType();
    const StaffType& type = GetStaffType();
    if (type.nKind != KIND_PERCUSSION)
        return;
    CDrumSetDlg dialog(this);
    // The dialog's map is both input and result. It is a copy, so Cancel leaves m_drumSet and the
    // changed flag as they were.
    dialog.m_resultMap = m_drumSet;
    // Two-line percussion is three lines with one hidden.
    dialog.m_nLineCount = type.nHiddenLines != 0 ? type.nLines - 1 : type.nLines;
    if (dialog.DoModal() != IDOK)
        return;
    m_drumSet = dialog.m_resultMap;
    // Set on every OK, even when the map comes back the same.
    m_bDrumSetChanged = true;
}

// The row as shown, without checking the other fields yet.
void CStaffPropDlg::ReadShownStaffType()
{
    CWnd* pType = GetDlgItem(IDC_STAFF_TYPE);
    if (auto* pCombo = pType != nullptr ? qobject_cast<QComboBox*>(pType->m_hWnd) : nullptr)
        m_nStaffType = pCombo->currentIndex();
}

// A string count outside 1..TAB_TEMPLATE_MAX_STRINGS gives the default TabTuning. Copying stops at
// the shorter of the two lists, so a short stored tuning leaves the default pitches in the
// remaining places.
TabTuning CStaffPropDlg::GetCustomTuning() const
{
    TabTuning tuning;
    if (m_nCustomStrings >= 1 && m_nCustomStrings <= TAB_TEMPLATE_MAX_STRINGS) {
        tuning.nStrings = m_nCustomStrings;
        for (size_t i = 0; i < m_customTuning.size() && i < tuning.pitches.size(); ++i)
            tuning.pitches[i] = m_customTuning[i];
    }
    return tuning;
}

// Keeps only the pitches of the strings in use. nStrings must lie between 0 and the size of the
// pitch array, as it marks the end of the copied range.
void CStaffPropDlg::SetCustomTuning(const TabTuning& tuning)
{
    m_nCustomStrings = tuning.nStrings;
    m_customTuning.assign(tuning.pitches.begin(), tuning.pitches.begin() + tuning.nStrings);
}

void CStaffPropDlg::OnCustomTablature()
{
    ReadShownStaffType();
    if (m_nStaffType != kCustomTablature)
        return;
    CCustTabDlg dialog(this);
    dialog.m_tuning = GetCustomTuning();
    if (dialog.DoModal() == IDOK)
        SetCustomTuning(dialog.m_tuning);
}

void CStaffPropDlg::OnOK()
{
    // A failed check, such as 25 measures with the count to be set, ends here and leaves the
    // dialog open.
    if (!UpdateData(TRUE))
        return;
    // The custom row chosen without opening its tuning: the tuning the
    // tuning dialog would have shown, rather than no strings at all.
    if (m_bApplyType != FALSE && m_nStaffType == kCustomTablature && m_nCustomStrings < 1)
        SetCustomTuning(GetCustomTuning());
    IPropertiesOwner* pProperties = StaffPropAppProperties();
    // The question comes only when visibility is to be applied, "hide" is chosen and the setting
    // still asks for it.
    if (m_bVisibility != FALSE && m_bShowStaff == FALSE && pProperties != nullptr &&
        pProperties->GetLocalBool(kStaffPropNotifyProperty)) {
        int nCheck = 0;
        const int nAnswer = CheckedMessageBox(CCheckedMessageBox::kProductTitleId, kStaffPropHideWarning,
                                              kStaffPropHideWarningCheck, MB_YESNO | MB_ICONINFORMATION, &nCheck, this);
        // Stored before the answer is looked at, so the choice not to be asked again holds after
        // No as well.
        if (nCheck != 0)
            pProperties->SetLocalBool(kStaffPropNotifyProperty, FALSE);
        if (nAnswer == IDNO)
            return;
    }
    EndDialog(IDOK);
}

} // namespace qv
