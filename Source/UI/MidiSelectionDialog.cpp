/*
 * Collects tracks, voice rows and a time span, and on OK turns them into marks in the model. Two
 * parts of the choice depend on each other: a non-empty span needs at least one selected track and
 * an empty span has none, which OnTracksSelChange enforces from the track side and SyncChecks from
 * the time side. A time from an edit or arrow is snapped if a MIDI view opened the dialog, then
 * passes through TakeTime, Limit and the Show functions, which end in SyncChecks. While m_bSyncing
 * is set, changes of the boxes and lists made by the code do not run their handlers.
 */
#include "UI/MidiSelectionDialog.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "UI/ScoreWindowDoc.h"
#include "UI/MidiNumberField.h"
#include "UI/MidiViews/MidiView.h"

#include "ui_MidiSelectionDialog.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QListWidget>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The colours of the rows: a score's voices, or the channels.
constexpr int kSelectVoiceColourProperty = 1554;
// Both colour numbers are bases to which the row index is added, so the third channel row reads
// property 1286.
constexpr int kSelectChannelColourProperty = 1284;
constexpr int kSelectScoreVoices = 4;
constexpr int kSelectChannels = 16;

QIcon ColourSwatch(int nProperty)
{
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    // Mid grey stands in when there is no application or no property owner. A COLORREF keeps red
    // in its lowest byte, unlike QColor's packed form, so the swatch is built from the separate
    // components.
    const COLORREF colour = pOwner != nullptr ? COLORREF(pOwner->GetLocalDword(PropertyId(nProperty))) : 0x808080;
    QPixmap swatch(12, 12);
    swatch.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return QIcon(swatch);
}

} // namespace

CMidiSelectionDialog::CMidiSelectionDialog(CMidi* pMidi, CWnd* pParentView) : CDialog(IDD, pParentView), m_pMidi(pMidi)
{
    RegisterFormFactory<Ui::CMidiSelectionDialog>([this](Ui::CMidiSelectionDialog& ui, QVQtDialog*) {
        // Hiding the voices keeps the dialog's shape.
        QSizePolicy policy = ui.listWidgetVoices->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ui.listWidgetVoices->setSizePolicy(policy);
        SetControlID(ui.checkBoxTracksAll, IDC_ALL_TRACKS, 0);
        SetControlID(ui.listWidgetTracks, IDC_TRACKS, 0);
        SetControlID(ui.checkBoxVoicesAll, IDC_ALL_VOICES, 0);
        SetControlID(ui.listWidgetVoices, IDC_VOICES, 0);
        SetControlID(ui.checkBoxFullTime, IDC_FULL_TIME, 0);
        SetControlID(ui.lineEditTimeFrom, IDC_TIME_FROM, 0);
        SetControlID(ui.scrollBarTimeFrom, IDC_FROM_ARROWS, 0);
        SetControlID(ui.lineEditTimeTo, IDC_TIME_TO, 0);
        SetControlID(ui.scrollBarTimeTo, IDC_TO_ARROWS, 0);
        SetControlID(ui.btnAll, IDC_ALL, 0);
        // The dialog's own changes of the boxes and lists run no handler.
        const auto UserChange = [this](void (CMidiSelectionDialog::*pHandler)()) {
            // Needed because toggled and itemSelectionChanged are also emitted for changes made by
            // code. The flag is tested when the signal arrives, not when the connection is made.
            return [this, pHandler] {
                if (!m_bSyncing)
                    (this->*pHandler)();
            };
        };
        QObject::connect(ui.checkBoxFullTime, &QCheckBox::toggled, this, UserChange(&CMidiSelectionDialog::OnFullTime));
        QObject::connect(ui.checkBoxVoicesAll, &QCheckBox::toggled, this,
                         UserChange(&CMidiSelectionDialog::OnAllVoices));
        QObject::connect(ui.checkBoxTracksAll, &QCheckBox::toggled, this,
                         UserChange(&CMidiSelectionDialog::OnAllTracks));
        QObject::connect(ui.btnAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
        QObject::connect(ui.listWidgetTracks, &QListWidget::itemSelectionChanged, this,
                         UserChange(&CMidiSelectionDialog::OnTracksSelChange));
        QObject::connect(ui.listWidgetVoices, &QListWidget::itemSelectionChanged, this,
                         UserChange(&CMidiSelectionDialog::OnVoicesSelChange));
        QObject::connect(ui.lineEditTimeFrom, &QLineEdit::textChanged, this, [this] { OnTimeFromUpdate(); });
        QObject::connect(ui.lineEditTimeTo, &QLineEdit::textChanged, this, [this] { OnTimeToUpdate(); });
        CMidiNumberField::WatchFocus(
            ui.lineEditTimeFrom, this, [this] { m_fromText.SelectAll(); }, [this] { OnTimeFromKillFocus(); });
        CMidiNumberField::WatchFocus(
            ui.lineEditTimeTo, this, [this] { m_toText.SelectAll(); }, [this] { OnTimeToKillFocus(); });
        m_fromText.Attach(ui.lineEditTimeFrom);
        m_toText.Attach(ui.lineEditTimeTo);
    });
}

CMidiSelectionDialog::~CMidiSelectionDialog()
{
    // The window goes while the list, edit and text members still exist; a base class destructor
    // runs only after they have been destroyed.
    DestroyWindow();
}

void CMidiSelectionDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOICES, m_listVoices);
    DDX_Control(pDX, IDC_FROM_ARROWS, m_scrollFrom);
    DDX_Control(pDX, IDC_TO_ARROWS, m_scrollTo);
    DDX_Control(pDX, IDC_TIME_FROM, m_editFrom);
    DDX_Control(pDX, IDC_TIME_TO, m_editTo);
    DDX_Control(pDX, IDC_TRACKS, m_listTracks);
    // The strings merely carry the shown text. OnOK marks with m_nFrom and m_nTo, which the edit
    // and arrow handlers maintain.
    DDX_Text(pDX, IDC_TIME_FROM, m_strFrom);
    DDX_Text(pDX, IDC_TIME_TO, m_strTo);
    DDX_Check(pDX, IDC_ALL_TRACKS, m_nAllTracks);
    DDX_Check(pDX, IDC_FULL_TIME, m_nFullTime);
    DDX_Check(pDX, IDC_ALL_VOICES, m_nAllVoices);
}

BOOL CMidiSelectionDialog::OnInitDialog()
{
    // Set before the base call, because the first data exchange and the filling of the lists below
    // would otherwise run handlers on a half-filled dialog.
    m_bSyncing = true;
    CDialog::OnInitDialog();
    if (m_pMidi == nullptr) {
        m_bSyncing = false;
        return TRUE;
    }
    m_nMinimum = 0;
    m_nMaximum = std::max(0, m_pMidi->GetEndTime());
    for (CMidiTrack* pTrack = m_pMidi->GetNextTrack(nullptr); pTrack != nullptr; pTrack = m_pMidi->GetNextTrack(pTrack)) {
        const int nRow = m_listTracks.AddString(pTrack->GetTitle(false));
        // Each row carries its track's pointer, which SyncChecks compares and OnOK dereferences,
        // so the tracks must outlive the open dialog.
        m_listTracks.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pTrack));
        if (pTrack->IsMarked())
            m_listTracks.SetSel(nRow, TRUE);
        if (pTrack == m_pPreferredTrack)
            m_listTracks.SetCaretIndex(nRow);
    }
    const bool bScore = m_pMidi->GetScore() != nullptr;
    auto* pVoices = qobject_cast<QListWidget*>(m_listVoices.GetSafeHwnd());
    const int nRows = bScore ? kSelectScoreVoices : kSelectChannels;
    for (int i = 0; i < nRows && pVoices != nullptr; ++i) {
        // Constructing the item with the list as its parent also appends it. If the list is not a
        // QListWidget the loop adds no rows.
        auto* pItem = new QListWidgetItem(QString::asprintf(" %2u", unsigned(i + 1)), pVoices);
        pItem->setIcon(ColourSwatch((bScore ? kSelectVoiceColourProperty : kSelectChannelColourProperty) + i));
    }
    SetCheckQuietly(IDC_ALL_VOICES, 1);
    // The count is tested first because in a model without tracks zero selected of zero rows would
    // pass for all.
    m_nAllTracks = m_listTracks.GetCount() > 0 && m_listTracks.GetSelCount() == m_listTracks.GetCount() ? 1 : 0;
    SetCheckQuietly(IDC_ALL_TRACKS, m_nAllTracks);
    m_bSyncing = false;
    // The box was checked quietly, so its handler is called by hand to clear and hide the voice
    // list.
    OnAllVoices();
    return TRUE;
}

void CMidiSelectionDialog::SetCheckQuietly(int nID, int nCheck)
{
    // The former state is restored instead of false, so a call made inside a guarded section does
    // not lift the outer guard.
    const bool bWasSyncing = m_bSyncing;
    m_bSyncing = true;
    CheckDlgButton(nID, UINT(nCheck));
    m_bSyncing = bWasSyncing;
}

void CMidiSelectionDialog::SelectAllRows(CListBox& list, bool bSelect)
{
    const bool bWasSyncing = m_bSyncing;
    m_bSyncing = true;
    list.SetSel(-1, bSelect ? TRUE : FALSE);
    m_bSyncing = bWasSyncing;
}

void CMidiSelectionDialog::OnAllVoices()
{
    const bool bWasSyncing = m_bSyncing;
    m_bSyncing = true;
    auto* pVoices = qobject_cast<QListWidget*>(m_listVoices.GetSafeHwnd());
    if (IsDlgButtonChecked(IDC_ALL_VOICES) != 0) {
        m_listVoices.SetSel(-1, FALSE);
        if (pVoices != nullptr)
            pVoices->hide();
    } else {
        m_listVoices.SetSel(-1, FALSE);
        // One row is selected at once because an empty voice selection stands for all voices:
        // OnVoicesSelChange answers it by checking the box again, and OnOK leaves the full mask.
        if (m_listVoices.GetCount() > 0)
            m_listVoices.SetSel(0, TRUE);
        if (pVoices != nullptr)
            pVoices->show();
    }
    m_bSyncing = bWasSyncing;
}

void CMidiSelectionDialog::OnVoicesSelChange()
{
    if (m_listVoices.GetSelCount() > 0)
        return;
    m_bSyncing = true;
    SetCheckQuietly(IDC_ALL_VOICES, 1);
    m_bSyncing = false;
    OnAllVoices();
}

void CMidiSelectionDialog::OnAllTracks()
{
    SelectAllRows(m_listTracks, IsDlgButtonChecked(IDC_ALL_TRACKS) != 0);
    // SelectAllRows suppresses the list's own signal, so the span is brought into line by this
    // direct call.
    OnTracksSelChange();
}

void CMidiSelectionDialog::OnTracksSelChange()
{
    const int nSelected = m_listTracks.GetSelCount();
    // Choosing a track while the span is empty opens it to the whole length. Both ends are set
    // before either is shown: ShowTimeFrom runs SyncChecks, which would deselect the new track if
    // the span still looked empty. In a model of length 0 the span stays empty and the rows are
    // cleared again.
    if (nSelected > 0 && m_nFrom >= m_nTo) {
        m_nFrom = m_nMinimum;
        m_nTo = m_nMaximum;
        ShowTimeFrom();
        ShowTimeTo();
    } else if (nSelected == 0 && m_nFrom < m_nTo) {
        // With no track left the span collapses onto its start, so From 480 and To 1920 become 480
        // and 480.
        m_nTo = m_nFrom;
        ShowTimeFrom();
        ShowTimeTo();
    }
    m_bSyncing = true;
    const int nCount = m_listTracks.GetCount();
    SetCheckQuietly(IDC_ALL_TRACKS, nCount > 0 && m_listTracks.GetSelCount() == nCount ? 1 : 0);
    m_bSyncing = false;
}

void CMidiSelectionDialog::OnFullTime()
{
    m_nFrom = m_nMinimum;
    // Clearing the box empties the span at the minimum, and through SyncChecks that also deselects
    // the tracks.
    m_nTo = IsDlgButtonChecked(IDC_FULL_TIME) != 0 ? m_nMaximum : m_nMinimum;
    ShowTimeFrom();
    ShowTimeTo();
}

void CMidiSelectionDialog::ShowTimeFrom()
{
    // A negative time means none is set and shows as an empty edit.
    m_fromText.SetText(m_pMidi != nullptr && m_nFrom >= 0 ? m_pMidi->FormatTime(m_nFrom).ToQString() : QString());
    SyncChecks();
}

void CMidiSelectionDialog::ShowTimeTo()
{
    m_toText.SetText(m_pMidi != nullptr && m_nTo >= 0 ? m_pMidi->FormatTime(m_nTo).ToQString() : QString());
    SyncChecks();
}

void CMidiSelectionDialog::SyncChecks()
{
    const bool bWasSyncing = m_bSyncing;
    // Without the guard the selection changes below would run OnTracksSelChange, which shows the
    // times and so comes back here.
    m_bSyncing = true;
    SetCheckQuietly(IDC_FULL_TIME, m_nFrom == m_nMinimum && m_nTo == m_nMaximum ? 1 : 0);
    const int nSelected = m_listTracks.GetSelCount();
    if (m_nFrom < m_nTo && nSelected == 0) {
        // Stays -1 when there is no preferred track or it has no row, and SetSel takes -1 as every
        // row.
        int nPreferred = -1;
        for (int i = 0; i < m_listTracks.GetCount() && m_pPreferredTrack != nullptr; ++i) {
            if (reinterpret_cast<CMidiTrack*>(m_listTracks.GetItemData(i)) == m_pPreferredTrack)
                nPreferred = i;
        }
        m_listTracks.SetSel(nPreferred, TRUE);
    } else if (m_nFrom >= m_nTo && nSelected > 0) {
        m_listTracks.SetSel(-1, FALSE);
    }
    const int nCount = m_listTracks.GetCount();
    SetCheckQuietly(IDC_ALL_TRACKS, nCount > 0 && m_listTracks.GetSelCount() == nCount ? 1 : 0);
    m_bSyncing = bWasSyncing;
}

int CMidiSelectionDialog::ParseTime(const QString& strText) const
{
    // The Latin-1 copy lives until the call returns, so the pointer is valid for the parse.
    // Callers take a negative result as no time, which is also the answer without a model.
    return m_pMidi != nullptr ? m_pMidi->ParseTime(strText.toLatin1().constData()) : -1;
}

int CMidiSelectionDialog::Limit(int nTime) const
{
    if (m_nMinimum >= 0)
        nTime = std::max(nTime, m_nMinimum);
    if (m_nMaximum >= 0)
        nTime = std::min(nTime, m_nMaximum);
    return nTime;
}

void CMidiSelectionDialog::OnTimeFromUpdate()
{
    // While typing, the time is stored as it stands. Snapping, limiting and the order of the two
    // ends wait until the edit loses focus, so From may be later than To for a while.
    if (m_fromText.CheckText())
        m_nFrom = ParseTime(m_fromText.GetText());
}

void CMidiSelectionDialog::OnTimeToUpdate()
{
    if (m_toText.CheckText())
        m_nTo = ParseTime(m_toText.GetText());
}

void CMidiSelectionDialog::TakeTime(bool bFrom, int nTime)
{
    int& nThis = bFrom ? m_nFrom : m_nTo;
    int& nOther = bFrom ? m_nTo : m_nFrom;
    nThis = Limit(nTime);
    bFrom ? ShowTimeFrom() : ShowTimeTo();
    // The end just entered wins and the other follows. With From 960 and To 1920, entering From
    // 2400 in a model of length 3840 gives 2400 and 2400, an empty span, so the tracks are
    // deselected too.
    if (m_nTo < m_nFrom) {
        nOther = nThis;
        bFrom ? ShowTimeTo() : ShowTimeFrom();
    }
}

void CMidiSelectionDialog::OnTimeFromKillFocus()
{
    int nTime = ParseTime(m_fromText.GetText());
    if (nTime < 0)
        return;
    // The cast gives null when the parent is missing or no MIDI view, and the time is then taken
    // unsnapped.
    if (const auto* pView = dynamic_cast<const CMidiView*>(m_pParentWnd))
        nTime = pView->GetSnappedTime(nTime, 0);
    TakeTime(true, nTime);
}

void CMidiSelectionDialog::OnTimeToKillFocus()
{
    int nTime = ParseTime(m_toText.GetText());
    if (nTime < 0)
        return;
    if (const auto* pView = dynamic_cast<const CMidiView*>(m_pParentWnd))
        nTime = pView->GetSnappedTime(nTime, 0);
    TakeTime(false, nTime);
}

void CMidiSelectionDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    const bool bFrom = pScrollBar == &m_scrollFrom;
    if (!bFrom && pScrollBar != &m_scrollTo) {
        CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    const auto* pView = dynamic_cast<const CMidiView*>(m_pParentWnd);
    // The arrows move by the snap grid when a MIDI view opened the dialog, otherwise by the
    // model's division. The minimum of 1 below keeps a zero grid from freezing them.
    int nStep = m_pMidi == nullptr ? 120 : pView != nullptr ? m_pMidi->GetSnapGrid() : m_pMidi->GetDivision();
    nStep = std::max(nStep, 1);
    const int nOld = std::max(bFrom ? m_nFrom : m_nTo, 0);
    int nTime = nOld;
    // The up arrow means later. The sum is formed in 64 bits and capped, so it cannot overflow an
    // int; stepping down stops at 0.
    if (nSBCode == SB_LINEUP)
        nTime = int(std::min<long long>(static_cast<long long>(nTime) + nStep, INT_MAX / 2));
    else if (nSBCode == SB_LINEDOWN)
        nTime = std::max(nTime - nStep, 0);
    if (pView != nullptr)
        nTime = pView->GetSnappedTime(nTime, nOld);
    TakeTime(bFrom, nTime);
}

void CMidiSelectionDialog::OnSelectAll()
{
    m_bSyncing = true;
    // Checking the two boxes is enough, since OnOK reads the boxes and needs neither selected rows
    // nor an updated span.
    SetCheckQuietly(IDC_FULL_TIME, 1);
    SetCheckQuietly(IDC_ALL_TRACKS, 1);
    m_bSyncing = false;
    OnOK();
}

void CMidiSelectionDialog::OnOK()
{
    if (m_pMidi == nullptr) {
        CDialog::OnOK();
        return;
    }
    const bool bAllTracks = IsDlgButtonChecked(IDC_ALL_TRACKS) != 0;
    const bool bFull = IsDlgButtonChecked(IDC_FULL_TIME) != 0;
    // The old marks go even if no track is selected, so OK with an empty choice leaves the model
    // unmarked.
    m_pMidi->ClearMarkedAll(true);
    // The box may have been checked quietly by OnSelectAll, without OnFullTime, so the span is set
    // here again.
    if (bFull) {
        m_nFrom = m_nMinimum;
        m_nTo = m_nMaximum;
    }
    m_dwVoiceMask = DWORD(-1);
    if (IsDlgButtonChecked(IDC_ALL_VOICES) == 0 && m_listVoices.GetSelCount() > 0) {
        // Rows 1 and 3 give bits 0 and 2, a mask of 5. The limit of 32 rows keeps the shift within
        // the DWORD.
        m_dwVoiceMask = 0;
        for (int i = 0; i < m_listVoices.GetCount() && i < 32; ++i) {
            if (m_listVoices.GetSel(i) > 0)
                m_dwVoiceMask |= DWORD(1) << i;
        }
    }
    for (int i = 0; i < m_listTracks.GetCount(); ++i) {
        if (!bAllTracks && m_listTracks.GetSel(i) <= 0)
            continue;
        auto* pTrack = reinterpret_cast<CMidiTrack*>(m_listTracks.GetItemData(i));
        if (bFull)
            pTrack->MarkAll(true);
        else
            pTrack->MarkRange(m_nFrom, m_nTo, m_dwVoiceMask);
    }
    // The null sender makes the update reach all views of the document, including the one that
    // opened the dialog.
    if (CDocument* pDocument = ScoreDocumentOf(m_pMidi))
        pDocument->UpdateAllViews(nullptr, kMidiHintRangeMarks, nullptr);
    CDialog::OnOK();
}

} // namespace qv
