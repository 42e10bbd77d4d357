/*
 * Shows a track's MIDI events as owner-drawn rows and lets the user edit one row in place. Refill
 * walks the measures and stores each listed event's pointer as its row's item data, which drawing,
 * searching and marking read back. BeginEdit makes params and floating editors for a row, EndEdit
 * applies or drops them, and DiscardEdit frees them. An applied change rebuilds the document's
 * views, so callers take row numbers and the CMidi pointer beforehand and look events up afresh
 * afterwards. The busy flag holds off drawing, selection and button handling while rows or editors
 * are in flux.
 */
#include "UI/MidiViews/MidiEventListBox.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiViews/MidiEventEditing.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/NewEventDialog.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace qv {

namespace {

// A change of a staff's note, which the score takes over.
constexpr int kVelocityColumn = 5;
// Param kinds whose change can move the event to another row, so OnParamChanged closes the whole
// row for them.
constexpr int kTimeKind = 2;
constexpr int kDurationKind = 3;
// Text formats: single line, vertically centred, not clipped; left or right.
constexpr UINT kLeftText = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
// Numbers and short values align right. DrawItem falls back to the left format where the start of
// a text matters more.
constexpr UINT kRightText = kLeftText | DT_RIGHT;

// Status 0xFF with type 5 is the lyric meta event of the MIDI file format. Its text needs reading
// from the left, which DrawItem takes care of.
bool IsLyric(const CMidiTrackEvent* pEvent)
{
    return pEvent->GetStoredStatus() == 0xFF && pEvent->GetType() == 5;
}

} // namespace

// Turns the status into one filter bit and tests it against the mask. With the default mask 0x7FFD
// a note-off gives 0x002 and is hidden, while a control change gives 0x004 and passes. A status
// without a case of its own counts as "other", and a null event never passes.
bool MidiEventPassesFilter(const CMidiTrackEvent* pEvent, WORD wMask)
{
    if (pEvent == nullptr)
        return false;
    WORD wBit = kMidiFilterOther;
    switch (pEvent->GetStoredStatus() & 0xFF) {
    case 0x90: wBit = kMidiFilterNoteOn; break;
    case 0x80: wBit = kMidiFilterNoteOff; break;
    case 0xB0: wBit = kMidiFilterControl; break;
    case 0xFF: wBit = kMidiFilterMeta; break;
    case 0xF0:
    case 0xF7: wBit = kMidiFilterSysEx; break;
    case 0xC0: wBit = kMidiFilterProgram; break;
    case 0xA0: wBit = kMidiFilterKeyPressure; break;
    case 0xD0: wBit = kMidiFilterChannelPressure; break;
    case 0xE0: wBit = kMidiFilterPitchBend; break;
    default: break;
    }
    return (wMask & wBit) != 0;
}

IMPLEMENT_DYNAMIC(CMidiEventListBox, CListBox)

CMidiEventListBox::CMidiEventListBox() : m_pContext(std::make_unique<QObject>())
{
    // The rows carry event pointers instead of text, so the value given to AddString is kept as
    // the item's data.
    m_bHasStrings = false;
}

// The context goes first: it is also the receiver of the scroll connection, so no scroll handler
// can run while the editors are being destroyed.
CMidiEventListBox::~CMidiEventListBox()
{
    // Posted notices of the editors die with the context.
    m_pContext.reset();
    DiscardEdit();
}

QObject* CMidiEventListBox::GetParamOwnerContext()
{
    return m_pContext.get();
}

void CMidiEventListBox::Initialize(const std::array<QWidget*, kColumns>& labels)
{
    m_labels = labels;
    QFont font("Arial");
    font.setPixelSize(12);
    font.setWeight(QFont::Light);
    QFontMetrics metrics(font);
    // Refill and MeasureItem both use this height, so Initialize has to run before the first fill.
    // A font height of 14 with no leading gives rows of 16 pixels.
    m_nRowHeight = metrics.height() + metrics.leading() + 2;
    m_nMargin = std::max(2, metrics.averageCharWidth());
    m_font.CreateFromQFont(font, GetListWidget());
    m_penColumn.CreatePen(PS_SOLID, 1, kColumnLine);
    m_penRow.CreatePen(PS_SOLID, 1, kRowLine);
    if (QListWidget* pList = GetListWidget()) {
        pList->setFont(font);
        pList->setUniformItemSizes(true);
        pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Scrolling moves the viewport but not the editors, which are children of the list's
        // parent, so they are placed again first. The guard is set while GoToTime scrolls, which
        // keeps a programmed scroll from being reported as the user's.
        QObject::connect(pList->verticalScrollBar(), &QScrollBar::valueChanged, m_pContext.get(), [this, pList] {
            PositionEditors();
            if (m_bScrollGuard || !m_scrolled)
                return;
            // The point just inside the top left corner finds the row now on top. A negative row
            // means there is nothing to report.
            const int nTop = pList->row(pList->itemAt(QPoint(1, 1)));
            if (const CMidiTrackEvent* pEvent = nTop >= 0 ? GetRowEvent(nTop) : nullptr)
                m_scrolled(pEvent->GetTimeByMode(m_nTimeMode == CMidiView::kTimeModeNotated ? MIDI_MODE_NOMINAL
                                                                                           : MIDI_MODE_PERFORMED));
        });
    }
    m_bInitialized = true;
}

void CMidiEventListBox::SetTrack(CMidiTrack* pTrack)
{
    // The open params belong to an event of the old track, so they go before the track is
    // exchanged.
    DiscardEdit();
    m_pTrack = pTrack;
}

// Gives null for a row out of range, so callers may pass a caret of -1 without testing it.
CMidiTrackEvent* CMidiEventListBox::GetRowEvent(int nRow) const
{
    if (nRow < 0 || nRow >= GetCount())
        return nullptr;
    return reinterpret_cast<CMidiTrackEvent*>(GetItemData(nRow));
}

int CMidiEventListBox::FindRow(const CMidiTrackEvent* pEvent, int nStart) const
{
    const int nCount = GetCount();
    if (pEvent == nullptr || nCount == 0)
        return -1;
    nStart = std::clamp(nStart, 0, nCount - 1);
    // Searches outwards in both directions, so an event near the start row is found quickly. With
    // 6 rows and a start at 4 the order is 4, 3, 5, 2, 1, 0. The loop ends once both sides have
    // run out.
    for (int d = 0; nStart + d < nCount || nStart - d - 1 >= 0; ++d) {
        if (nStart + d < nCount && GetRowEvent(nStart + d) == pEvent)
            return nStart + d;
        if (nStart - d - 1 >= 0 && GetRowEvent(nStart - d - 1) == pEvent)
            return nStart - d - 1;
    }
    return -1;
}

// Rebuilds the rows and then restores what a reset loses: the selection, the current row, the top
// row and the places of the editors. The order matters, as the editors can be placed only after
// the rows have their final positions.
void CMidiEventListBox::Refill()
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr)
        return;
    // Read before the reset, which empties the list and with it the scroll position.
    const int nTop = GetTopIndex();
    m_bBusy = true;
    ResetContent();
    bool bEditedListed = false;
    const int nMode = m_nTimeMode == CMidiView::kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED;
    if (m_pTrack != nullptr) {
        for (CMidiMeasure* pMeasure = m_pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                // A tied note is one row, its first piece's.
                const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
                if (!pEvent->IsWritable(nMode) || (pNote != nullptr && pNote->GetTiePrevious() != nullptr)
                    || !MidiEventPassesFilter(pEvent, m_wFilter))
                    continue;
                const int nRow = AddString(reinterpret_cast<DWORD_PTR>(pEvent));
                SetItemHeight(nRow, UINT(m_nRowHeight));
                bEditedListed = bEditedListed || pEvent == m_pEditedEvent;
            }
        }
    }
    m_bBusy = false;
    // Up to here the edited event is compared by address and not dereferenced, so a pointer to an
    // event that has gone from the track does no harm. If no row matched it, its editors close
    // without applying.
    if (m_pEditedEvent != nullptr && !bEditedListed)
        DiscardEdit();
    if (m_pTrack != nullptr)
        SelectFromModel();
    if (m_pEditedEvent != nullptr) {
        const int nRow = FindRow(m_pEditedEvent);
        QSignalBlocker blocker(pList);
        // NoUpdate moves the caret without touching the selection that SelectFromModel has just
        // set. GetEditedRow starts its search at this caret.
        pList->setCurrentRow(nRow, QItemSelectionModel::NoUpdate);
    }
    if (nTop >= 0 && nTop < GetCount())
        pList->scrollToItem(pList->item(nTop), QAbstractItemView::PositionAtTop);
    PositionEditors();
}

// BeginEdit, OnNewEvent and PrepareDelete all ask here, so performed times can be looked at but
// not changed through the list.
bool CMidiEventListBox::CanEdit() const
{
    return m_nTimeMode == CMidiView::kTimeModeNotated && m_pTrack != nullptr && m_pTrack->IsEditable()
           && m_pTrack->GetMidi() != nullptr;
}

bool CMidiEventListBox::OnNewEvent()
{
    if (!CanEdit())
        return false;
    CMidi* pMidi = m_pTrack->GetMidi();
    CNewEventDialog dialog(this);
    dialog.m_nStatus = 0x90;
    // The filter bits serve as the dialog's kinds, so a kind hidden in the list is not offered:
    // the new event would not show up.
    dialog.m_wAllowedKinds = m_wFilter;
    if (pMidi->GetScore() != nullptr) {
        // A score has no place for note-offs or system messages.
        dialog.m_wAllowedKinds &= WORD(~(CNewEventDialog::kKindNoteOff | CNewEventDialog::kKindSysEx));
        dialog.m_bLinkedToScore = TRUE;
    }
    const CMidiPart* pPart = m_pTrack->GetPart();
    // Beside other tracks the control track holds no channel events.
    if (m_pTrack->IsControlTrack() && (pMidi->GetScore() != nullptr || pPart->GetTrackCount() > 1)) {
        dialog.m_bControlTrack = TRUE;
        dialog.m_wAllowedKinds &= CNewEventDialog::kKindMeta;
    }
    // The tests run from left to right: the open row is applied only after the dialog was
    // confirmed with a kind. If an editor refuses its value, no event is made.
    if (dialog.DoModal() != IDOK || dialog.m_nStatus == 0 || !EndEdit(true))
        return false;
    // Fetched after EndEdit, which may have rebuilt the model and left earlier event pointers
    // stale. With no caret row the new event goes to tick 0.
    const CMidiTrackEvent* pNear = GetCurrentEvent();
    const int nTick = pNear != nullptr ? pNear->GetNominalTime() : 0;
    if (!InsertNewMidiEvent(m_pTrack, nTick, dialog.m_nStatus, dialog.m_nSubtype, pNear))
        return false;
    RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
    return true;
}

// Opens a row in place of the one open before, whose values are dropped here. Callers that want
// them kept call EndEdit(true) first.
bool CMidiEventListBox::BeginEdit(int nRow)
{
    CMidiTrackEvent* pEvent = GetRowEvent(nRow);
    QListWidget* pList = GetListWidget();
    if (!CanEdit() || pEvent == nullptr || pList == nullptr)
        return false;
    DiscardEdit();
    // Creating and filling editors can raise notices. While busy, OnSelChange, OnApply and
    // OnCancel ignore them.
    m_bBusy = true;
    m_pEditedEvent = pEvent;
    // An event may have fewer params than there are columns, or more. The surplus ones get no
    // editor, and unused array slots stay null from DiscardEdit.
    const int nCount = std::min(pEvent->GetParamCount(), kColumns);
    for (int i = 0; i < nCount; ++i) {
        CMidiParam* pParam = pEvent->CreateParam(i);
        m_params[size_t(i)] = pParam;
        if (pParam == nullptr)
            continue;
        // The mode is set before Reload, so that the value is read in the times the list is
        // showing.
        pParam->SetTimeMode(m_nTimeMode);
        pParam->Reload();
        // The editors float over the list, in its parent.
        CWnd* pEditor = CreateMidiParamEditor(pParam, pList->parentWidget(), kFirstEditorId + UINT(i), this);
        m_editors[size_t(i)] = pEditor;
        if (pEditor != nullptr)
            pEditor->GetSafeHwnd()->show();
    }
    m_bBusy = false;
    PositionEditors();
    return true;
}

int CMidiEventListBox::GetEditedRow() const
{
    return m_pEditedEvent != nullptr ? FindRow(m_pEditedEvent, GetCaretIndex()) : -1;
}

CWnd* CMidiEventListBox::GetEditor(int nColumn) const
{
    return nColumn >= 0 && nColumn < kColumns ? m_editors[size_t(nColumn)] : nullptr;
}

CMidiTrackEvent* CMidiEventListBox::GetCurrentEvent() const
{
    if (m_pEditedEvent != nullptr)
        return m_pEditedEvent;
    return GetRowEvent(GetCaretIndex());
}

// Frees the params, which the list owns from CreateParam on, and the editors made for them. Each
// editor goes before its param. Calling it with no open row does nothing, as the slots are null
// then.
void CMidiEventListBox::DiscardEdit()
{
    for (size_t i = 0; i < size_t(kColumns); ++i) {
        DestroyMidiParamEditor(m_editors[i]);
        m_editors[i] = nullptr;
        delete m_params[i];
        m_params[i] = nullptr;
    }
    m_pEditedEvent = nullptr;
}

// Answers false only when an editor refuses its value, with that column in pnRefused. Events
// without a staff are written directly in one step. A staff's note takes the longer way below, as
// the score has to follow.
bool CMidiEventListBox::ApplyEdit(bool* pbChanged, int* pnRefused)
{
    *pbChanged = false;
    CMidiTrackEvent* pEvent = m_pEditedEvent;
    CMidi* pMidi = pEvent->GetMidi();
    CTransaction* pStep = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pStep == nullptr)
        return true;
    std::vector<CMidiParam*> params(m_params.begin(), m_params.end());
    const std::vector<CWnd*> editors(m_editors.begin(), m_editors.end());
    auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
    if (pNote == nullptr || pNote->GetTrack() == nullptr || pNote->GetTrack()->GetStaff() == nullptr) {
        pStep->Begin(IDS_UNDO_CHANGE_MIDI_EVENT);
        const bool bRead = ApplyParamEditors(pEvent, params, editors, pStep, pbChanged, pnRefused);
        pStep->End();
        return bRead;
    }
    // Nothing is applied while one value is refused.
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i] != nullptr && editors[i] != nullptr && !ReadMidiParamEditor(params[i], editors[i])) {
            *pnRefused = int(i);
            return false;
        }
    }
    // A staff's note: its velocity is kept by the score, changed in the
    // step; its time and length change the model without history, and the
    // measures they touch are then written again into the score in the step.
    std::vector<CMidiParam*> scoreParams(params.size(), nullptr);
    // The swap splits the params in two sets: scoreParams holds just column 5 and params holds the
    // rest, with null in column 5. Each set can then be applied with a transaction of its own.
    std::swap(scoreParams[kVelocityColumn], params[kVelocityColumn]);
    pStep->Begin(IDS_UNDO_MOVE_NOTE_PITCH_TIME);
    bool bScore = false;
    ApplyParamEditors(pEvent, scoreParams, editors, pStep, &bScore);
    std::vector<CMidiMeasure*> measures;
    // Gathered before the change and again after it into the same vector. If a note moves from one
    // measure to the next, the one it left has to be written again as well as the one it entered.
    CollectTieChainMeasures(pNote, &measures);
    std::unique_ptr<CTransaction> pChange = BeginStaffTrackChange(pMidi, IDS_UNDO_MOVE_NOTE_PITCH_TIME);
    bool bModel = false;
    ApplyParamEditors(pEvent, params, editors, pChange.get(), &bModel);
    if (bModel) {
        CollectTieChainMeasures(pNote, &measures);
        EndStaffTrackChange(std::move(pChange), measures, pStep);
    } else if (pChange != nullptr) {
        // Nothing in the model changed, so the inner change is closed without writing measures
        // into the score.
        pChange->End();
    }
    pStep->End();
    *pbChanged = bScore || bModel;
    return true;
}

bool CMidiEventListBox::EndEdit(bool bApply)
{
    if (m_pEditedEvent == nullptr || m_pEditedEvent->GetMidi() == nullptr)
        return true;
    CMidi* pMidi = m_pEditedEvent->GetMidi();
    bool bChanged = false;
    if (bApply && m_nTimeMode == CMidiView::kTimeModeNotated) {
        int nRefused = -1;
        // Covers just the applying. It is cleared before the focus moves to a refused editor, so
        // that the row reacts normally again.
        m_bBusy = true;
        const bool bRead = ApplyEdit(&bChanged, &nRefused);
        m_bBusy = false;
        if (!bRead) {
            MessageBeep(UINT(-1));
            if (CWnd* pEditor = GetEditor(nRefused))
                pEditor->GetSafeHwnd()->setFocus();
            return false;
        }
    }
    // The step may have made the model again from the score: the event
    // is not looked at any more.
    DiscardEdit();
    // Comes after DiscardEdit because the rebuild may refill this list, and the old params must be
    // gone by then.
    if (bChanged)
        RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
    return true;
}

void CMidiEventListBox::OnApply()
{
    if (m_pEditedEvent == nullptr || m_bBusy)
        return;
    // Taken while the row is still open, since EndEdit clears the edited event. If the rebuild has
    // already opened a row, it is not opened a second time.
    const int nRow = GetEditedRow();
    if (EndEdit(true) && nRow >= 0 && GetSel(nRow) > 0 && GetSelCount() == 1 && GetEditedEvent() == nullptr)
        BeginEdit(nRow);
}

void CMidiEventListBox::OnCancel()
{
    if (m_pEditedEvent == nullptr || m_bBusy)
        return;
    const int nRow = GetEditedRow();
    // No value is applied, so no views are rebuilt and nRow still names the same row.
    EndEdit(false);
    // The row stays open with the event's own values.
    if (nRow >= 0 && GetSel(nRow) > 0 && GetSelCount() == 1)
        BeginEdit(nRow);
}

void CMidiEventListBox::OnParamChanged(UINT nEditorId)
{
    // Editor ids run on from kFirstEditorId by column, so 20805 means column 5. A notice that
    // arrives after its row was closed finds a null param and is ignored.
    const int nColumn = int(nEditorId) - int(kFirstEditorId);
    if (m_pEditedEvent == nullptr || nColumn < 0 || nColumn >= kColumns || m_params[size_t(nColumn)] == nullptr)
        return;
    CMidiParam* pParam = m_params[size_t(nColumn)];
    const int nRow = GetEditedRow();
    if (pParam->GetKind() == kTimeKind || pParam->GetKind() == kDurationKind) {
        // The event may move: the row is opened again where it is now.
        if (EndEdit(true) && nRow >= 0 && GetEditedEvent() == nullptr)
            BeginEdit(std::min(GetCaretIndex(), GetCount() - 1));
        return;
    }
    CMidi* pMidi = m_pEditedEvent->GetMidi();
    CTransaction* pStep = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pStep == nullptr || !pParam->IsModified())
        return;
    // Other kinds leave the event where it is, so just this one param is applied, as a step of its
    // own, and the same row number is used for reopening.
    pStep->Begin(IDS_UNDO_CHANGE_MIDI_EVENT);
    const bool bChanged = pParam->Apply(pStep);
    pStep->End();
    if (bChanged) {
        DiscardEdit();
        RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
        if (nRow >= 0 && nRow < GetCount() && GetSel(nRow) > 0 && GetSelCount() == 1)
            BeginEdit(nRow);
    }
}

void CMidiEventListBox::SelectFromModel()
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr)
        return;
    // The signals are blocked because the selection here comes from the marks. Answering it would
    // write the marks again from a half-set selection.
    QSignalBlocker blocker(pList);
    for (int i = 0; i < GetCount(); ++i) {
        const CMidiTrackEvent* pEvent = GetRowEvent(i);
        pList->item(i)->setSelected(pEvent != nullptr && pEvent->IsMarked());
    }
}

// An empty selection leaves the marks as they are. Otherwise all old marks are cleared first, so
// the marks match the selected rows afterwards.
void CMidiEventListBox::MarkSelection()
{
    CMidi* pMidi = m_pTrack != nullptr ? m_pTrack->GetMidi() : nullptr;
    if (pMidi == nullptr || GetSelCount() <= 0)
        return;
    pMidi->ClearMarkedAll(true);
    for (int i = 0; i < GetCount(); ++i) {
        CMidiTrackEvent* pEvent = GetRowEvent(i);
        if (pEvent == nullptr || GetSel(i) <= 0)
            continue;
        pEvent->SetMarked();
        if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
            // A tied note has one row, its first piece's, so the later pieces have no row to be
            // marked from and are reached through the chain.
            for (CMidiNote* pPiece = pNote->GetTieNext(); pPiece != nullptr; pPiece = pPiece->GetTieNext())
                pPiece->SetMarked();
        }
    }
}

void CMidiEventListBox::SelectAllRows()
{
    if (m_pTrack == nullptr || m_pTrack->GetMidi() == nullptr)
        return;
    EndEdit(true);
    if (QListWidget* pList = GetListWidget()) {
        // With the signals blocked the rows are selected in one go, and MarkSelection then writes
        // the marks once.
        QSignalBlocker blocker(pList);
        pList->selectAll();
    }
    MarkSelection();
}

bool CMidiEventListBox::PrepareDelete()
{
    if (!CanEdit())
        return false;
    // Applied before marking: the rebuild may replace the events, and marks set earlier could be
    // lost with them.
    if (!EndEdit(true))
        return false;
    MarkSelection();
    return true;
}

void CMidiEventListBox::GoToTime(int nTime)
{
    QListWidget* pList = GetListWidget();
    if (m_bScrollGuard || pList == nullptr || GetCount() == 0)
        return;
    m_bScrollGuard = true;
    // Starts at the last row, which stays the answer for a time past the end. With rows at 0, 480
    // and 960, time 500 scrolls to the row at 960 and time 2000 to the last row.
    int nRow = GetCount() - 1;
    if (nTime >= -1) {
        const int nMode = m_nTimeMode == CMidiView::kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED;
        for (int i = 0; i < GetCount(); ++i) {
            if (GetRowEvent(i)->GetTimeByMode(nMode) >= nTime) {
                nRow = i;
                break;
            }
        }
    }
    pList->scrollToItem(pList->item(nRow), QAbstractItemView::PositionAtTop);
    m_bScrollGuard = false;
}

// Marks first, then settles the open row. If an editor refuses its value, the old row stays open
// although the selection has moved.
void CMidiEventListBox::OnSelChange()
{
    if (m_bBusy)
        return;
    MarkSelection();
    const int nCaret = GetCaretIndex();
    const bool bSingle = GetSelCount() == 1 && nCaret >= 0 && GetSel(nCaret) > 0;
    if (m_pEditedEvent != nullptr) {
        // The selection still names the open row, so the typed values are left alone and the
        // editors are just placed again.
        if (bSingle && GetRowEvent(nCaret) == m_pEditedEvent) {
            PositionEditors();
            return;
        }
        if (!EndEdit(true))
            return;
    }
    // Rows may have been listed again by the applied change.
    const int nNow = GetCaretIndex();
    if (m_pEditedEvent == nullptr && GetSelCount() == 1 && nNow >= 0 && GetSel(nNow) > 0)
        BeginEdit(nNow);
}

// Translates the label's place through global coordinates, as label and viewport have different
// parents. With 7 params the seventh column, index 6, is the last and runs on to the row's right
// edge. Without a label the whole row is returned.
CRect CMidiEventListBox::GetColumnRect(int nColumn, const RECT& row, int nParamCount) const
{
    CRect rect(row.left, row.top, row.right, row.bottom);
    QListWidget* pList = GetListWidget();
    QWidget* pLabel = nColumn >= 0 && nColumn < kColumns ? m_labels[size_t(nColumn)] : nullptr;
    if (pList == nullptr || pLabel == nullptr)
        return rect;
    QWidget* pViewport = pList->viewport();
    const QPoint left = pViewport->mapFromGlobal(pLabel->mapToGlobal(QPoint(0, 0)));
    rect.left = left.x();
    rect.right = left.x() + pLabel->width();
    const int nLast = std::min(kColumns, nParamCount) - 1;
    if (nColumn >= nLast)
        rect.right = row.right;
    return rect;
}

void CMidiEventListBox::PositionEditors()
{
    QListWidget* pList = GetListWidget();
    const int nRow = GetEditedRow();
    if (pList == nullptr || m_pEditedEvent == nullptr || nRow < 0)
        return;
    const QRect row = pList->visualItemRect(pList->item(nRow));
    const RECT rowRect{row.left(), row.top(), row.right(), row.bottom()};
    const int nCount = std::min(m_pEditedEvent->GetParamCount(), kColumns);
    QWidget* pViewport = pList->viewport();
    for (int i = 0; i < nCount; ++i) {
        CWnd* pEditor = m_editors[size_t(i)];
        if (pEditor == nullptr)
            continue;
        QWidget* pWidget = pEditor->GetSafeHwnd();
        const CRect cell = GetColumnRect(i, rowRect, nCount);
        // The editor is placed 2 pixels above the cell and made 4 taller, so it overlaps the row
        // equally at top and bottom. The point is mapped into the editor's own parent, which is
        // not the viewport.
        const QPoint topLeft = pViewport->mapTo(pWidget->parentWidget(), QPoint(cell.left, cell.top - 2));
        pWidget->setGeometry(topLeft.x(), topLeft.y(), std::max(8, int(cell.Width())), cell.Height() + 4);
        // Out of the list's sight the editors hide with their row.
        pWidget->setVisible(row.bottom() >= 0 && row.top() < pViewport->height());
        pWidget->raise();
    }
}

void CMidiEventListBox::MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct)
{
    if (lpMeasureItemStruct == nullptr)
        return;
    lpMeasureItemStruct->itemWidth = 100;
    lpMeasureItemStruct->itemHeight = UINT(m_nRowHeight);
}

// Paints cell by cell: background, text, then the lines. It draws nothing while the list is busy,
// as the rows are being replaced then.
void CMidiEventListBox::DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr || !m_bInitialized || m_bBusy)
        return;
    const CMidiTrackEvent* pEvent = GetRowEvent(int(lpDrawItemStruct->itemID));
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pEvent == nullptr || pDC == nullptr)
        return;
    CDC& dc = *pDC;
    CFont* pOldFont = dc.SelectObject(&m_font);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF crOldText = dc.SetTextColor(0x000000);
    const bool bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const COLORREF crBack = bSelected ? kSelectedBackground : kNormalBackground;
    const RECT& row = lpDrawItemStruct->rcItem;
    const int nCount = std::min(pEvent->GetParamCount(), kColumns);
    const bool bLyric = IsLyric(pEvent);
    CPen* pOldPen = nullptr;
    for (int i = 0; i < nCount; ++i) {
        const CRect cell = GetColumnRect(i, row, nCount);
        const CRect fill(cell.left, cell.top, cell.right + 1, cell.bottom + 2);
        dc.FillSolidRect(&fill, crBack);
        CRect text(cell.left + m_nMargin + 1, cell.top, cell.right - m_nMargin - 1, cell.bottom);
        const CString strText = pEvent->GetParamText(i, m_nTimeMode);
        UINT nFormat = kRightText;
        // The first and last columns, lyric text from column 5 on and text too wide for its cell
        // align left, so their beginning stays visible. A cell from 100 to 180 with margin 6
        // leaves 107 to 173, so text of 66 pixels or more counts as too wide.
        if (i == 0 || i == nCount - 1 || (bLyric && i >= 5) || dc.GetTextExtent(strText).cx >= text.Width())
            nFormat = kLeftText;
        dc.DrawText(strText, &text, nFormat);
        if (i > 0) {
            CPen* pPrevious = dc.SelectObject(&m_penColumn);
            // Two pens take turns in the loop, so only the first one replaced is the caller's. It
            // is remembered once and put back at the end.
            if (pOldPen == nullptr)
                pOldPen = pPrevious;
            dc.MoveTo(cell.left, cell.top);
            dc.LineTo(cell.left, cell.bottom + 1);
        }
        CPen* pPrevious = dc.SelectObject(&m_penRow);
        if (pOldPen == nullptr)
            pOldPen = pPrevious;
        dc.MoveTo(cell.left, cell.top);
        dc.LineTo(cell.right, cell.top);
        dc.MoveTo(cell.left, cell.bottom + 1);
        dc.LineTo(cell.right, cell.bottom + 1);
    }
    if (pOldPen != nullptr)
        dc.SelectObject(pOldPen);
    dc.SetTextColor(crOldText);
    dc.SetBkMode(nOldMode);
    dc.SelectObject(pOldFont);
}

} // namespace qv
