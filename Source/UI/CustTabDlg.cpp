/*
 * Lets the user set a tablature tuning: how many strings there are, the pitch of each, and named
 * templates to load or save it. The working state is m_tuning, and DoDataExchange carries it to
 * and from the controls. A change of string count is read back at once, while a pitch change waits
 * for a short timer; both then look up the template name that fits the tuning. Edits reach
 * m_tuning while the dialog is open, so OnCancel puts back the copy taken in OnInitDialog.
 */
#include "UI/CustTabDlg.h"

#include "MIDI/MidiNote.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/LoadTemplateDlg.h"
#include "UI/SaveTemplateDlg.h"

#include "ui_CustTabDlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace qv {

namespace {

constexpr int kCustTabHighestPitch = 127;

} // namespace

// Slots past the six listed strings hold 64, so a string added by raising the count starts on a
// valid pitch.
TabTuning::TabTuning()
{
    pitches.fill(64);
    const int standard[] = {76, 71, 67, 62, 57, 52};
    std::copy(std::begin(standard), std::end(standard), pitches.begin());
}

CCustTabDlg::CCustTabDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    // The ids given here are what DoDataExchange and GetDlgItem use to find the widgets. The
    // signals connected here can fire while the dialog is still being filled, so the count and
    // pitch handlers check m_bInitialised first.
    RegisterFormFactory<Ui::CCustTabDlg>([this](Ui::CCustTabDlg& ui, QVQtDialog* pDialog) {
        SetControlID(ui.numStringsUpdown, IDC_STRINGS_SPIN, 0);
        SetControlID(ui.numStringsUpdown->GetBuddyEdit(), IDC_STRINGS_EDIT, 0);
        SetControlID(ui.name, IDC_TEMPLATE_NAME, 0);
        SetControlID(ui.loadTemplate, IDC_LOAD_TEMPLATE, 0);
        SetControlID(ui.saveAsTemplate, IDC_SAVE_TEMPLATE, 0);
        for (int i = 0; i < TAB_TEMPLATE_MAX_STRINGS; ++i) {
            const QString strNumber = QString::number(i + 1);
            // Widget names count from 1 but ids and array slots from 0: slot 0 is cmbString1.
            auto* pCombo = pDialog->findChild<QComboBox*>("cmbString" + strNumber);
            auto* pLabel = pDialog->findChild<QLabel*>("stcString" + strNumber);
            SetControlID(pCombo, IDC_FIRST_STRING_COMBO + i, 0);
            SetControlID(pLabel, IDC_FIRST_STRING_LABEL + i, 0);
            QObject::connect(pCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnPitchChanged(); });
        }
        QObject::connect(ui.numStringsUpdown, qOverload<int>(&QSpinBox::valueChanged), this,
                         [this] { OnStringCountChanged(); });
        QObject::connect(ui.loadTemplate, &QPushButton::clicked, this, [this] { OnLoadTemplate(); });
        QObject::connect(ui.saveAsTemplate, &QPushButton::clicked, this, [this] { OnSaveTemplate(); });
    });
}

CCustTabDlg::~CCustTabDlg()
{
    DestroyWindow();
}

Ui::CCustTabDlg* CCustTabDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CCustTabDlg>() : nullptr;
}

void CCustTabDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < TAB_TEMPLATE_MAX_STRINGS; ++i) {
        DDX_Control(pDX, IDC_FIRST_STRING_COMBO + i, m_stringCombos[size_t(i)]);
        // Entry i of a string's list is pitch 127 - i.
        int nIndex = kCustTabHighestPitch - m_tuning.pitches[size_t(i)];
        // Pitch 76 is entry 51, and reading entry 51 gives 76 again.
        DDX_CBIndex(pDX, IDC_FIRST_STRING_COMBO + i, nIndex);
        // A list without a selection yields a negative index; the string then keeps its former
        // pitch.
        if (pDX->m_bSaveAndValidate && nIndex >= 0 && nIndex <= kCustTabHighestPitch)
            m_tuning.pitches[size_t(i)] = kCustTabHighestPitch - nIndex;
        DDX_Control(pDX, IDC_FIRST_STRING_LABEL + i, m_stringLabels[size_t(i)]);
    }
    DDX_TextInt(pDX, IDC_STRINGS_EDIT, m_tuning.nStrings);
    // Later loops and the copy in OnSaveTemplate rely on this range to stay inside the pitch
    // array.
    m_tuning.nStrings = std::clamp(m_tuning.nStrings, 1, TAB_TEMPLATE_MAX_STRINGS);
    DDX_Control(pDX, IDC_TEMPLATE_NAME, m_templateName);
}

BOOL CCustTabDlg::OnInitDialog()
{
    // Taken before the clamp, so that Cancel returns exactly what the caller passed in.
    m_openedWith = m_tuning;
    m_tuning.nStrings = std::clamp(m_tuning.nStrings, 1, TAB_TEMPLATE_MAX_STRINGS);
    CDialog::OnInitDialog();
    auto* pSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_STRINGS_SPIN));
    if (pSpin != nullptr)
        pSpin->SetBuddy(GetDlgItem(IDC_STRINGS_EDIT));
    for (CComboBox& combo : m_stringCombos) {
        combo.ResetContent();
        // Filled from 127 down to 0, the order that the index sum in DoDataExchange depends on.
        // ShowStringRows then selects the entries, once the lists have them.
        for (int nPitch = kCustTabHighestPitch; nPitch >= 0; --nPitch)
            combo.AddString(CMidiNote::GetNoteName(nPitch));
    }
    if (pSpin != nullptr)
        pSpin->SetRange(1, TAB_TEMPLATE_MAX_STRINGS);
    m_templates.Reload();
    ShowStringRows();
    UpdateTemplateName();
    m_bInitialised = true;
    return TRUE;
}

// Hidden rows keep their pitches: going from 6 strings to 4 and back brings strings 5 and 6 back
// unchanged. The final transfer writes m_tuning over the controls, which is why
// OnStringCountChanged reads them first.
void CCustTabDlg::ShowStringRows()
{
    for (int i = 0; i < TAB_TEMPLATE_MAX_STRINGS; ++i) {
        const int nShow = i < m_tuning.nStrings ? SW_SHOWNORMAL : SW_HIDE;
        m_stringCombos[size_t(i)].ShowWindow(nShow);
        m_stringLabels[size_t(i)].ShowWindow(nShow);
    }
    UpdateData(FALSE);
}

void CCustTabDlg::UpdateTemplateName()
{
    m_templateName.SetWindowText(m_templates.FindNameByTuning(m_tuning.nStrings, m_tuning.pitches.data()));
}

void CCustTabDlg::OnStringCountChanged()
{
    if (!m_bInitialised)
        return;
    UpdateData(TRUE);
    ShowStringRows();
    UpdateTemplateName();
}

void CCustTabDlg::OnLoadTemplate()
{
    CCustTabLoadTemplateDlg dialog(this);
    if (dialog.DoModal() == IDOK && !dialog.m_strSelected.IsEmpty()) {
        // A hand-edited file may hold more strings than the dialog has, or
        // none, or pitches no key has: the first 20 strings are taken, a
        // template without strings changes nothing, pitches are clamped.
        const TabTemplate* pTemplate = dialog.m_templates.Find(dialog.m_strSelected);
        const int nStrings =
            pTemplate != nullptr ? std::min(int(pTemplate->pitches.size()), TAB_TEMPLATE_MAX_STRINGS) : 0;
        if (nStrings > 0) {
            // Strings beyond the template's count keep their earlier pitches.
            m_tuning.nStrings = nStrings;
            for (int i = 0; i < nStrings; ++i)
                m_tuning.pitches[size_t(i)] = std::clamp(pTemplate->pitches[size_t(i)], 0, kCustTabHighestPitch);
        }
    }
    UpdateData(FALSE);
    ShowStringRows();
    UpdateTemplateName();
}

void CCustTabDlg::OnSaveTemplate()
{
    // A pitch change may still be waiting for the timer, so m_tuning is brought up to date before
    // it is saved.
    UpdateData(TRUE);
    CCustTabSaveTemplateDlg dialog(this);
    if (dialog.DoModal() == IDOK && !dialog.m_strNewName.IsEmpty()) {
        // Through a fresh library: the file keeps every other template.
        TabTemplates library;
        library.Reload();
        // An entry of the same name is replaced. Only the strings in use are stored, not the
        // hidden ones.
        library[dialog.m_strNewName] =
            TabTemplate{StaffTemplateFileName(dialog.m_strNewName), m_tuning.nStrings,
                        std::vector<int>(m_tuning.pitches.begin(), m_tuning.pitches.begin() + m_tuning.nStrings), false};
        library.Write();
    }
    m_templates.Reload();
}

// Setting the running timer again restarts its delay, so stepping quickly through several pitches
// ends in one name lookup.
void CCustTabDlg::OnPitchChanged()
{
    if (m_bInitialised)
        SetTimer(kNameTimer, kNameDelayMilliseconds, nullptr);
}

void CCustTabDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kNameTimer) {
        // The timer would otherwise keep firing.
        KillTimer(kNameTimer);
        UpdateData(TRUE);
        UpdateTemplateName();
    }
    CDialog::OnTimer(nIDEvent);
}

void CCustTabDlg::OnOK()
{
    // With the flag cleared first, a signal during closing cannot start the timer again.
    m_bInitialised = false;
    KillTimer(kNameTimer);
    CDialog::OnOK();
}

void CCustTabDlg::OnCancel()
{
    m_bInitialised = false;
    KillTimer(kNameTimer);
    CDialog::OnCancel();
    // Restored last, so nothing read from the controls during closing survives.
    m_tuning = m_openedWith;
}

} // namespace qv
