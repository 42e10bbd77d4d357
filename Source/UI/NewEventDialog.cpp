/*
 * Lets the user pick the kind of a new MIDI event and, for control and meta events, its number.
 * The caller's mask in m_wAllowedKinds decides which kinds are listed, and each change of kind
 * refills the second list. Both lists carry their MIDI values as item data, which OnOK reads into
 * m_nStatus and m_nSubtype.
 */
#include "UI/NewEventDialog.h"

#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiValueEvents.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"

#include "ui_NewEventDialog.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

namespace qv {

namespace {

// The kinds in the order offered, each with the mask bits that admit it.
struct NewEventKind {
    // One shared bit is enough: a mask with only kKindNoteOff still admits the note entry.
    WORD wBits;
    int nStatus;
};
constexpr NewEventKind kNewEventKinds[] = {
    {CNewEventDialog::kKindNote | CNewEventDialog::kKindNoteOff, 144},
    {CNewEventDialog::kKindControl, 176},
    {CNewEventDialog::kKindSysEx, 240},
    {CNewEventDialog::kKindSysEx, 247},
    {CNewEventDialog::kKindProgram, 192},
    {CNewEventDialog::kKindKeyPressure, 160},
    {CNewEventDialog::kKindChannelPressure, 208},
    {CNewEventDialog::kKindPitchBend, 224},
    {CNewEventDialog::kKindMeta, 255},
};

constexpr UINT kNewEventUndefinedController = 20583; // "@ Undefined"
constexpr int kNewEventMetaEndOfTrack = 47;
constexpr int kNewEventMetaTempo = 81;
constexpr int kNewEventMetaTimeSignature = 88;

} // namespace

CNewEventDialog::CNewEventDialog(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CNewEventDialog>([this](Ui::CNewEventDialog& ui, QVQtDialog*) {
        SetControlID(ui.labelEventType, IDC_EVENT_TYPE_LABEL, 0);
        SetControlID(ui.comboBoxEventType, IDC_EVENT_TYPE, 0);
        SetControlID(ui.labelEventSubtype, IDC_EVENT_SUBTYPE_LABEL, 0);
        SetControlID(ui.comboBoxEventSubtype, IDC_EVENT_SUBTYPE, 0);
        QObject::connect(ui.comboBoxEventType, &QComboBox::currentIndexChanged, this, [this] {
            // Filling the type list in OnInitDialog also changes the index; until m_bReady is set
            // those signals are ignored.
            if (m_bReady)
                OnEventTypeChange();
        });
    });
}

CNewEventDialog::~CNewEventDialog()
{
    // The window goes while the control members still exist; the base destructor would run only
    // after they are gone.
    DestroyWindow();
}

void CNewEventDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EVENT_SUBTYPE_LABEL, m_labelSubtype);
    DDX_Control(pDX, IDC_EVENT_TYPE, m_comboType);
    DDX_Control(pDX, IDC_EVENT_SUBTYPE, m_comboSubtype);
}

BOOL CNewEventDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_comboType.ResetContent();
    m_comboSubtype.ResetContent();
    int nSelected = 0;
    for (const NewEventKind& kind : kNewEventKinds) {
        if ((m_wAllowedKinds & kind.wBits) == 0)
            continue;
        const int nItem = m_comboType.AddString(GetStatusName(kind.nStatus));
        // Kinds left out by the mask shift the positions, so the status travels with the item.
        m_comboType.SetItemData(nItem, DWORD_PTR(kind.nStatus));
        // If the preset status is not among the admitted kinds, the first entry stays selected.
        if (kind.nStatus == m_nStatus)
            nSelected = nItem;
    }
    m_comboType.SetCurSel(nSelected);
    m_bReady = true;
    // Called by hand because the selection above was made while the signal was ignored.
    OnEventTypeChange();
    return TRUE;
}

void CNewEventDialog::OnEventTypeChange()
{
    const int nItem = m_comboType.GetCurSel();
    // With an empty type list the status is 0, which turns the subtype list off.
    const int nStatus = nItem >= 0 ? int(m_comboType.GetItemData(nItem)) : 0;
    const bool bSubtypes = nStatus == kStatusControl || nStatus == kStatusMeta;
    m_comboSubtype.ResetContent();
    m_comboSubtype.EnableWindow(bSubtypes ? TRUE : FALSE);
    m_labelSubtype.EnableWindow(bSubtypes ? TRUE : FALSE);
    if (!bSubtypes)
        return;
    // The name given to numbers without a meaning of their own; entries that come out with it are
    // left out of the list.
    CString strUndefined;
    if (nStatus == kStatusControl)
        strUndefined.LoadString(kNewEventUndefinedController);
    else
        strUndefined = CMidiMetaEvent::GetTypeName(-1);
    for (int n = 0; n < 128; ++n) {
        CString strName;
        if (nStatus == kStatusControl) {
            strName = CMidiControlEvent::GetControllerName(n);
        } else {
            // A track has a single end-of-track event as its last, so it is not offered as a new
            // one.
            if (n == kNewEventMetaEndOfTrack)
                continue;
            // A score's control track holds only what the score has no
            // other place for: its tempo and time signatures.
            if (m_bLinkedToScore && m_bControlTrack && n != kNewEventMetaTempo && n != kNewEventMetaTimeSignature)
                continue;
            strName = CMidiMetaEvent::GetTypeName(n);
        }
        if (strName == strUndefined)
            continue;
        const int nSub = m_comboSubtype.AddString(strName);
        // Skipped numbers make position and number differ: a score's control track lists at most
        // 81 and 88.
        m_comboSubtype.SetItemData(nSub, DWORD_PTR(n));
    }
    m_comboSubtype.SetCurSel(0);
}

void CNewEventDialog::OnOK()
{
    const int nItem = m_comboType.GetCurSel();
    m_nStatus = nItem >= 0 ? int(m_comboType.GetItemData(nItem)) : 0;
    const int nSub = m_comboSubtype.GetCurSel();
    const bool bSubtypes = m_nStatus == kStatusControl || m_nStatus == kStatusMeta;
    // A kind without subtypes gives 0, so a note ends as status 144 and subtype 0. An empty
    // subtype list also gives 0.
    m_nSubtype = bSubtypes && nSub >= 0 ? int(m_comboSubtype.GetItemData(nSub)) : 0;
    CDialog::OnOK();
}

} // namespace qv
