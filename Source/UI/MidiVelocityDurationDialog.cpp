/*
 * Lets two percentages be typed or scrolled and hands them back in m_nVelocityPercent and
 * m_nDurationPercent. Two CMidiNumberField objects pair an edit with its scroll bar and write the
 * numbers they take into these members through callbacks; the handlers here pass focus, text and
 * scroll events on to the right one. OnInitDialog has to run Init on both before the user can act,
 * and OnOK reads both once more before it closes.
 */
#include "UI/MidiVelocityDurationDialog.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include "ui_MidiVelocityDurationDialog.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <climits>

namespace qv {

CMidiVelocityDurationDialog::CMidiVelocityDurationDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CMidiVelocityDurationDialog>([this](Ui::CMidiVelocityDurationDialog& ui, QVQtDialog*) {
        // The fixed alignment and the half marks are not offered.
        for (QWidget* pHidden : std::initializer_list<QWidget*>{ui.static3, ui.static5, ui.static10, ui.static12,
                                                                ui.static14, ui.radioLeft, ui.radioCenter,
                                                                ui.radioRight})
            pHidden->hide();
        SetControlID(ui.editVelocity, IDC_VELOCITY_EDIT, 0);
        SetControlID(ui.scrollVelocity, IDC_VELOCITY_SCROLL, 0);
        SetControlID(ui.editDuration, IDC_DURATION_EDIT, 0);
        SetControlID(ui.scrollDuration, IDC_DURATION_SCROLL, 0);
        // The hidden buttons still get their ids, because DoDataExchange looks up IDC_ALIGN_LEFT
        // for its radio group.
        SetControlID(ui.radioLeft, IDC_ALIGN_LEFT, 0);
        SetControlID(ui.radioCenter, IDC_ALIGN_CENTER, 0);
        SetControlID(ui.radioRight, IDC_ALIGN_RIGHT, 0);
        CMidiNumberField::WatchFocus(
            ui.editDuration, this, [this] { OnDurationSetFocus(); }, [this] { OnDurationKillFocus(); });
        CMidiNumberField::WatchFocus(
            ui.editVelocity, this, [this] { OnVelocitySetFocus(); }, [this] { OnVelocityKillFocus(); });
        QObject::connect(ui.editDuration, &QLineEdit::textChanged, this, [this] { OnDurationChange(); });
        QObject::connect(ui.editVelocity, &QLineEdit::textChanged, this, [this] { OnVelocityChange(); });
    });
}

CMidiVelocityDurationDialog::~CMidiVelocityDurationDialog()
{
    // The window is destroyed while the fields its event handlers call still exist.
    DestroyWindow();
}

void CMidiVelocityDurationDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VELOCITY_SCROLL, m_scrollVelocity);
    DDX_Control(pDX, IDC_DURATION_SCROLL, m_scrollDuration);
    DDX_Control(pDX, IDC_VELOCITY_EDIT, m_editVelocity);
    DDX_Control(pDX, IDC_DURATION_EDIT, m_editDuration);
    DDX_TextUInt(pDX, IDC_DURATION_EDIT, m_nDurationPercent);
    DDX_TextUInt(pDX, IDC_VELOCITY_EDIT, m_nVelocityPercent);
    DDX_Radio(pDX, IDC_ALIGN_LEFT, m_nAlignment);
}

BOOL CMidiVelocityDurationDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CMidiNumberField* pField : {&m_velocity, &m_duration}) {
        // Connected here and not with the form, since the scroll bar members are attached by the
        // base call above.
        QObject::connect(pField->GetScrollBar(), &CScrollBar::scrollActionTriggered, this,
                         [this](UINT nCode, UINT nPos, CScrollBar* pBar) { OnHScroll(nCode, nPos, pBar); });
    }
    // An unsigned value above INT_MAX would turn negative as an int, so it is cut first. Both are
    // copied before Init, which could write to the members through the fields' callbacks.
    const auto nVelocity = int(std::min<UINT>(m_nVelocityPercent, INT_MAX));
    const auto nDuration = int(std::min<UINT>(m_nDurationPercent, INT_MAX));
    m_velocity.Init(0, 200, nVelocity);
    m_duration.Init(0, 200, nDuration);
    return TRUE;
}

CMidiNumberField* CMidiVelocityDurationDialog::FieldOfScrollBar(const CScrollBar* pScrollBar)
{
    if (pScrollBar == nullptr)
        return nullptr;
    // The id decides, not the address, so the bar passed in need not be the member object itself.
    switch (pScrollBar->GetDlgCtrlID()) {
    case IDC_VELOCITY_SCROLL:
        return &m_velocity;
    case IDC_DURATION_SCROLL:
        return &m_duration;
    default:
        return nullptr;
    }
}

void CMidiVelocityDurationDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Null stands for the window's own scroll bar, which the base handles; a bar with an unknown
    // id is ignored.
    if (pScrollBar == nullptr) {
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (CMidiNumberField* pField = FieldOfScrollBar(pScrollBar))
        pField->Scroll(nSBCode, nPos);
}

void CMidiVelocityDurationDialog::OnVelocitySetFocus()
{
    // Selects the whole text, so that typing replaces the old number.
    m_editVelocity.SetSel(0, -1);
}

void CMidiVelocityDurationDialog::OnDurationSetFocus()
{
    m_editDuration.SetSel(0, -1);
}

void CMidiVelocityDurationDialog::OnVelocityKillFocus()
{
    m_velocity.Read();
}

void CMidiVelocityDurationDialog::OnDurationKillFocus()
{
    m_duration.Read();
}

void CMidiVelocityDurationDialog::OnVelocityChange()
{
    m_velocity.CheckText();
}

void CMidiVelocityDurationDialog::OnDurationChange()
{
    m_duration.CheckText();
}

void CMidiVelocityDurationDialog::OnOK()
{
    // An empty field would read as 0 percent: every note silent or gone.
    for (CMidiNumberField* pField : {&m_velocity, &m_duration}) {
        // The first field that fails leaves here without the base call, so the dialog stays open
        // and a field after it is not read.
        if (!pField->Read())
            return;
    }
    CDialog::OnOK();
}

} // namespace qv
