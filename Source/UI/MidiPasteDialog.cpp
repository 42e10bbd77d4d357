/*
 * Asks how clipboard events go into a part: the paste mode, the target track, the number of
 * repetitions and the start time. OnInitDialog starts from the anchor time and fills the track
 * list, whose rows carry the track pointers that OnOK takes back. The start time lives both as
 * ticks in m_nStartTime and as text; typing updates the ticks, while leaving the field or using
 * its arrows snaps the time to the parent view and rewrites the text. Mode and repetitions reach
 * their members through the data exchange.
 */
#include "UI/MidiPasteDialog.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "UI/MidiNumberField.h"
#include "UI/MidiViews/MidiView.h"

#include "ui_MidiPasteDialog.h"

#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <climits>

namespace qv {

CMidiPasteDialog::CMidiPasteDialog(CMidiPart* pPart, CWnd* pParentView) : CDialog(IDD, pParentView), m_pPart(pPart)
{
    RegisterFormFactory<Ui::CMidiPasteDialog>([this](Ui::CMidiPasteDialog& ui, QVQtDialog*) {
        SetControlID(ui.radioButtonNew, IDC_NEW_TRACK, 0);
        SetControlID(ui.radioButtonAdd, IDC_ADD, 0);
        SetControlID(ui.radioButtonReplace, IDC_REPLACE, 0);
        SetControlID(ui.radioButtonMove, IDC_MOVE, 0);
        SetControlID(ui.radioButtonStartFrom, IDC_START_FROM_TRACK, 0);
        SetControlID(ui.radioButtonAllToTrack, IDC_ALL_TO_TRACK, 0);
        SetControlID(ui.comboBoxTrack, IDC_TRACK, 0);
        SetControlID(ui.lineEditRepetitions, IDC_REPETITIONS, 0);
        SetControlID(ui.scrollBarRepetitions, IDC_REPETITIONS_ARROWS, 0);
        SetControlID(ui.lineEditStartTime, IDC_START_TIME, 0);
        SetControlID(ui.scrollBarStartTime, IDC_START_TIME_ARROWS, 0);
        QObject::connect(ui.radioButtonStartFrom, &QRadioButton::clicked, this,
                         [this] { OnTrackMode(IDC_START_FROM_TRACK); });
        QObject::connect(ui.radioButtonAllToTrack, &QRadioButton::clicked, this,
                         [this] { OnTrackMode(IDC_ALL_TO_TRACK); });
        QObject::connect(ui.lineEditStartTime, &QLineEdit::textChanged, this, [this] { OnStartTimeUpdate(); });
        QObject::connect(ui.lineEditRepetitions, &QLineEdit::textChanged, this, [this] { OnRepetitionsUpdate(); });
        // The repetitions need nothing done on leaving, while the start time is snapped and
        // formatted again at that moment.
        CMidiNumberField::WatchFocus(
            ui.lineEditRepetitions, this, [this] { OnRepetitionsSetFocus(); }, [] {});
        CMidiNumberField::WatchFocus(
            ui.lineEditStartTime, this, [this] { OnStartTimeSetFocus(); }, [this] { OnStartTimeKillFocus(); });
        m_repetitionsText.Attach(ui.lineEditRepetitions);
        m_startTimeText.Attach(ui.lineEditStartTime);
    });
}

CMidiPasteDialog::~CMidiPasteDialog()
{
    DestroyWindow();
}

// The paste mode is the position of the checked button in the radio group that starts at
// IDC_NEW_TRACK. The track mode is exchanged by hand: 0 starts from the chosen track, 1 puts
// everything into it.
void CMidiPasteDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_START_TIME_ARROWS, m_scrollStartTime);
    DDX_Control(pDX, IDC_REPETITIONS_ARROWS, m_scrollRepetitions);
    DDX_Control(pDX, IDC_START_TIME, m_editStartTime);
    DDX_Control(pDX, IDC_REPETITIONS, m_editRepetitions);
    DDX_Control(pDX, IDC_TRACK, m_comboTrack);
    DDX_TextUInt(pDX, IDC_REPETITIONS, m_nRepetitions);
    DDX_Text(pDX, IDC_START_TIME, m_strStartTime);
    DDX_Radio(pDX, IDC_NEW_TRACK, m_nPasteMode);
    if (pDX->m_bSaveAndValidate) {
        m_nTrackMode = IsDlgButtonChecked(IDC_START_FROM_TRACK) != 0 ? 0 : 1;
    } else {
        CheckDlgButton(IDC_START_FROM_TRACK, m_nTrackMode == 0 ? 1 : 0);
        CheckDlgButton(IDC_ALL_TO_TRACK, m_nTrackMode == 1 ? 1 : 0);
    }
}

BOOL CMidiPasteDialog::OnInitDialog()
{
    // Time and text are set before the base call, which transfers m_strStartTime to the edit.
    m_nStartTime = m_nAnchorTime;
    m_strStartTime = m_pPart != nullptr ? m_pPart->FormatTime(m_nStartTime) : CString();
    CDialog::OnInitDialog();
    m_repetitionsText.SetText(QString::number(m_nRepetitions));
    m_startTimeText.SetText(m_strStartTime.ToQString());
    for (CScrollBar* pBar : {&m_scrollStartTime, &m_scrollRepetitions}) {
        QObject::connect(pBar, &CScrollBar::scrollActionTriggered, this,
                         [this](UINT nCode, UINT nPos, CScrollBar* pScrollBar) { OnVScroll(nCode, nPos, pScrollBar); });
    }
    m_comboTrack.ResetContent();
    const int nTracks = m_pPart != nullptr ? m_pPart->GetTrackCount() : 0;
    // Stays -1 when m_pTrack is not among the part's tracks. The list then opens without a
    // selection, and OnOK refuses until a track is chosen.
    int nSelected = -1;
    for (int i = 0; i < nTracks; ++i) {
        CMidiTrack* pTrack = m_pPart->GetTrack(i);
        const int nItem = m_comboTrack.AddString(pTrack->GetTitle(false));
        m_comboTrack.SetItemDataPtr(nItem, pTrack);
        if (pTrack == m_pTrack)
            nSelected = nItem;
    }
    m_comboTrack.SetCurSel(nSelected);
    // Without a track choice both the list and "start from" are disabled, while the "all to track"
    // button is left as it is.
    m_comboTrack.EnableWindow(m_bTrackChoice);
    if (CWnd* pStartFrom = GetDlgItem(IDC_START_FROM_TRACK))
        pStartFrom->EnableWindow(m_bTrackChoice);
    return TRUE;
}

void CMidiPasteDialog::OnOK()
{
    const int nItem = m_comboTrack.GetCurSel();
    // The item data is the pointer stored by OnInitDialog, so the part's tracks must outlive the
    // open dialog.
    m_pTrack = nItem >= 0 ? reinterpret_cast<CMidiTrack*>(m_comboTrack.GetItemData(nItem)) : nullptr;
    // Without a track the paste has nowhere to go: the dialog stays open.
    if (m_pTrack == nullptr) {
        MessageBeep(16);
        return;
    }
    CDialog::OnOK();
}

// Only replace and move have a merge kind of their own; every other mode, a new track included,
// merges by adding.
int CMidiPasteDialog::GetMergeKind() const
{
    switch (m_nPasteMode) {
    case kPasteReplace:
        return MIDI_PASTE_REPLACE;
    case kPasteMove:
        return MIDI_PASTE_MAKE_ROOM;
    default:
        return MIDI_PASTE_ADD;
    }
}

// Sets both buttons, so exactly one of the two is checked after a click. m_nTrackMode follows only
// at the next data exchange.
void CMidiPasteDialog::OnTrackMode(int nID)
{
    CheckDlgButton(IDC_ALL_TO_TRACK, nID == IDC_ALL_TO_TRACK ? 1 : 0);
    CheckDlgButton(IDC_START_FROM_TRACK, nID == IDC_START_FROM_TRACK ? 1 : 0);
}

void CMidiPasteDialog::OnRepetitionsSetFocus()
{
    m_repetitionsText.SelectAll();
}

void CMidiPasteDialog::OnStartTimeSetFocus()
{
    m_startTimeText.SelectAll();
}

void CMidiPasteDialog::OnRepetitionsUpdate()
{
    m_repetitionsText.CheckText();
}

// Returns -1 without a part, which OnStartTimeKillFocus treats like any other negative time. The
// temporary Latin-1 copy lives until the call returns, so its pointer is valid throughout.
int CMidiPasteDialog::ParseTime(const QString& strText) const
{
    return m_pPart != nullptr ? m_pPart->ParseTime(strText.toLatin1().constData()) : -1;
}

// Null when the parent is no MIDI view; times are then used without snapping.
CMidiView* CMidiPasteDialog::GetParentMidiView() const
{
    return dynamic_cast<CMidiView*>(m_pParentWnd);
}

void CMidiPasteDialog::ShowStartTime(int nTime)
{
    m_nStartTime = nTime;
    m_startTimeText.SetText(m_pPart != nullptr ? m_pPart->FormatTime(nTime).ToQString() : QString());
}

// Runs on each change of the text and takes the time as typed. Snapping waits until the field is
// left, so the text is not rewritten in the middle of typing.
void CMidiPasteDialog::OnStartTimeUpdate()
{
    if (m_startTimeText.CheckText())
        m_nStartTime = ParseTime(m_startTimeText.GetText());
}

void CMidiPasteDialog::OnStartTimeKillFocus()
{
    int nTime = ParseTime(m_startTimeText.GetText());
    // A text that gives no time is left standing, and m_nStartTime is not touched here.
    if (nTime < 0)
        return;
    if (const CMidiView* pView = GetParentMidiView())
        nTime = pView->GetSnappedTime(nTime, m_nAnchorTime);
    ShowStartTime(nTime);
}

// Serves both bars and moves only on the line codes. Up means more here, so SB_LINEUP adds, unlike
// in CMidiNumberField::Scroll. Repetitions stay between 1 and kMaxRepetitions when stepped: down
// from 1 stays at 1.
void CMidiPasteDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar == &m_scrollRepetitions) {
        long long nValue = m_repetitionsText.GetText().toLongLong();
        if (nSBCode == SB_LINEUP)
            nValue = std::min<long long>(nValue + 1, kMaxRepetitions);
        else if (nSBCode == SB_LINEDOWN)
            nValue = std::max<long long>(nValue - 1, 1);
        m_repetitionsText.SetText(QString::number(nValue));
        return;
    }
    if (pScrollBar != &m_scrollStartTime) {
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    const CMidiView* pView = GetParentMidiView();
    const CMidi* pMidi = m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
    // The view's grid, else a quarter.
    int nStep = pMidi == nullptr ? 120 : pView != nullptr ? pMidi->GetSnapGrid() : pMidi->GetDivision();
    // Keeps the arrows moving even if the grid or division is 0.
    nStep = std::max(nStep, 1);
    // With a step of 120, a start time of 50 goes up to 170, while down would give -70 and is held
    // at 0. The upper limit of INT_MAX / 2 leaves room for later additions to the time.
    int nTime = m_nStartTime;
    if (nSBCode == SB_LINEUP)
        nTime = int(std::min<long long>(static_cast<long long>(nTime) + nStep, INT_MAX / 2));
    else if (nSBCode == SB_LINEDOWN)
        nTime = std::max(nTime - nStep, 0);
    // Snapping follows the step and its limits, so the view has the last word on the time shown.
    if (pView != nullptr)
        nTime = pView->GetSnappedTime(nTime, m_nAnchorTime);
    ShowStartTime(nTime);
}

} // namespace qv
