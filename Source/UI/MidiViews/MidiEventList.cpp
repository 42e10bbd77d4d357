/*
 * Ties a list of MIDI events to one track of the document's model and turns form buttons, menu
 * commands and update hints into calls on that list. Hints from the document and from the other
 * MIDI views meet in OnUpdate, which checks that the track still belongs to the model before it
 * touches a row. The part and track indices are remembered beside the pointers, so that a model
 * made again can be matched by place. Editing commands first let the list close or prepare its
 * open row, then hand over to the inherited track operations. OnInitialUpdate must have built the
 * form before hints have an effect.
 */
#include "UI/MidiViews/MidiEventList.h"

#include "Ids/CommandIds.h"
#include "UI/ChildFrm.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/PlayHints.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/ScoreWindowDoc.h"
#include "UI/MidiSelectionDialog.h"

#include "ui_MidiEventList.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

// A COLORREF holds blue, green and red from the high byte down, so this is red 0xFF, green 0xEB,
// blue 0xF5: a pale pink.
constexpr COLORREF kEventListBackground = 0xF5EBFF;

// Commands that share an update handler are enabled together: Paste with Paste Special, Cut with
// Delete. The next and previous track handlers are inherited, not declared in this class.
void MidiEventListCommandTable(CommandRegistry& registry)
{
    using V = CMidiEventList;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(ID_MIDI_FILE_SETTINGS, L, &V::OnFileSettings);
    registry.AddCommand<V>(ID_EDIT_COPY, L, &V::OnEditCopy, &V::OnUpdateEditCopy);
    registry.AddCommand<V>(ID_EDIT_PASTE, L, &V::OnEditPaste, &V::OnUpdateEditPaste);
    registry.AddCommand<V>(ID_MIDI_PASTE_SPECIAL, L, &V::OnPasteSpecial, &V::OnUpdateEditPaste);
    registry.AddCommand<V>(ID_EDIT_SELECT_ALL, L, &V::OnSelectAll);
    registry.AddCommand<V>(ID_MIDI_SELECT, L, &V::OnSelect);
    registry.AddCommand<V>(ID_MIDI_SYNCHRONIZE, L, &V::OnSynchronize, &V::OnUpdateSynchronize);
    registry.AddCommand<V>(ID_EDIT_CUT, L, &V::OnEditCut, &V::OnUpdateEditCut);
    registry.AddCommand<V>(ID_EDIT_DELETE, L, &V::OnEditErase, &V::OnUpdateEditCut);
    registry.AddCommand<V>(ID_NEXT_PAGE, L, &V::OnNextTrack, &V::OnUpdateNextTrack);
    registry.AddCommand<V>(ID_PREV_PAGE, L, &V::OnPreviousTrack, &V::OnUpdatePreviousTrack);
    registry.AddCommand<V>(ID_EDIT_UNDO, L, &V::OnUndo, &V::OnUpdateUndo);
    registry.AddCommand<V>(ID_EDIT_REDO, L, &V::OnRedo, &V::OnUpdateRedo);
    registry.AddCommand<V>(ID_UNDO_LIST, L, &V::OnUndoList);
    registry.AddCommand<V>(ID_REDO_LIST, L, &V::OnRedoList);
}

// Registers the table during static initialisation. The comma expression drops the call's result
// and yields true, so the constant exists just to run the call.
const bool s_bMidiEventListCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiEventList, MidiEventListCommandTable), true);

} // namespace

IMPLEMENT_DYNCREATE(CMidiEventList, CFormView)

CMidiEventList::CMidiEventList() : CFormView(IDD) {}

// The list lets go of the track and its widget before the form data goes. Deleting m_pUi frees the
// struct of pointers alone; the widgets belong to their Qt parents.
CMidiEventList::~CMidiEventList()
{
    m_list.SetTrack(nullptr);
    m_list.Detach();
    delete m_pUi;
}

// Null when the view has no document or one that is not a CScoreWindowDoc, so callers must test
// the result.
CMidi* CMidiEventList::GetMidi() const
{
    auto* pDocument = dynamic_cast<CScoreWindowDoc*>(m_pDocument);
    return pDocument != nullptr ? pDocument->GetMidi() : nullptr;
}

// Hints sent to MIDI views take the same path as the document's own, so OnUpdate is the one place
// that interprets them.
void CMidiEventList::OnMidiUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    OnUpdate(pSender, lHint, pHint);
}

// The mode is held twice and must stay equal: m_nTimeMode decides whether editing commands are
// allowed, while the list's mode is the one CopyTrack uses for the cell texts.
void CMidiEventList::SetTimeMode(int nMode)
{
    CMidiView::SetTimeMode(nMode);
    m_list.SetTimeMode(nMode);
}

// The indices are stored only when there is a part, so passing null keeps the last known place.
// Once the view is initialised, the rebuild hint at the end runs RevalidateTrack, which then picks
// the track at that place if the model has one. Before that, OnUpdate returns at once and the
// track is merely stored.
void CMidiEventList::SetTrack(CMidiTrack* pTrack)
{
    m_pTrack = pTrack;
    m_pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (m_pPart != nullptr) {
        m_nPartIndex = m_pPart->GetPartIndex();
        // IndexOfTrack is negative for a track not found in the part; the index is kept at 0 or
        // above for later clamping.
        m_nTrackIndex = std::max(0, m_pPart->IndexOfTrack(pTrack));
    }
    m_list.SetTrack(pTrack);
    UpdateTitle();
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

// The result speaks for the MIDI clipboard alone. Once the track is copied there, the answer is
// true even if no text follows, whether for want of a form, a selected row or memory.
bool CMidiEventList::CopyTrack()
{
    if (m_pTrack == nullptr || !GetMidiClipboard().CopyTrack(m_pTrack))
        return false;
    if (m_pUi == nullptr || m_list.GetSelCount() <= 0)
        return true;
    // The selected rows as text for other programs: the six headings, then
    // each row's ten cells, tab-separated, every line ended by a carriage
    // return.
    const Ui::CMidiEventList& ui = *m_pUi;
    CString strText;
    const QLabel* headings[] = {ui.labelType, ui.labelChannel, ui.labelTime, ui.labelDuration, ui.labelPitch, ui.labelP1};
    for (const QLabel* pHeading : headings)
        strText += CString(pHeading->text()) + (pHeading == headings[std::size(headings) - 1] ? "\r" : "\t");
    for (int nRow = 0; nRow < m_list.GetCount(); ++nRow) {
        const CMidiTrackEvent* pEvent = m_list.GetRowEvent(nRow);
        if (pEvent == nullptr || m_list.GetSel(nRow) <= 0)
            continue;
        for (int i = 0; i < CMidiEventListBox::kColumns; ++i)
            strText += pEvent->GetParamText(i, m_list.GetTimeMode()) + (i + 1 < CMidiEventListBox::kColumns ? "\t" : "\r");
    }
    const auto nLength = size_t(strText.GetLength());
    // One byte more than the text, for the terminating zero that CF_TEXT requires.
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, nLength + 1);
    if (hText == nullptr)
        return true;
    auto* pBytes = static_cast<char*>(GlobalLock(hText));
    CopyMemory(pBytes, strText.GetString(), nLength);
    pBytes[nLength] = 0;
    if (OpenClipboard(GetSafeHwnd())) {
        EmptyClipboard();
        SetClipboardData(CF_TEXT, hText);
        CloseClipboard();
    }
    GlobalFree(hText);
    return true;
}

void CMidiEventList::UpdateTitle()
{
    SetMidiFrameTitleSuffix(this, m_pTrack != nullptr ? m_pTrack->GetTitle(false) : CString());
}

// ---------------------------------------------------------------- form

void CMidiEventList::BuildForm()
{
    QVQtScrollArea* pArea = GetScrollArea();
    // A form already built is left alone, so a second call cannot create the widgets or
    // connections twice.
    if (pArea == nullptr || m_pUi != nullptr)
        return;
    QWidget* pViewport = pArea->viewport();
    m_pFormWidget = new QWidget(pViewport);
    m_pUi = new Ui::CMidiEventList;
    m_pUi->setupUi(m_pFormWidget);
    auto* pLayout = new QVBoxLayout(pViewport);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pFormWidget);
    Ui::CMidiEventList& ui = *m_pUi;
    // The list fills its parent.
    InstallResizeHandler(ui.listParentWidget, ui.listWidget);
    const std::pair<QWidget*, int> ids[] = {
        {ui.labelType, 20907},      {ui.labelChannel, 20908}, {ui.labelTime, 20909},   {ui.labelDuration, 20910},
        {ui.labelPitch, 20911},     {ui.labelP1, 20912},      {ui.labelP2, 20927},     {ui.labelP3, 20929},
        {ui.labelP4, 20931},        {ui.labelP5, 20933},      {ui.btnNew, 20901},      {ui.btnDelete, 20905},
        {ui.btnApply, 20900},       {ui.btnCancel, 20904},    {ui.checkBoxNotesOn, 20920},
        {ui.checkBoxNotesOff, 20921}, {ui.checkBoxControl, 20922}, {ui.checkBoxMeta, 20923},
        {ui.checkBoxSysEx, 20924},  {ui.checkBoxScroll, 1109},
    };
    for (const auto& [pWidget, nID] : ids)
        CWnd::SetControlID(pWidget, nID, 0);
    // The list must be attached to its widget before the labels, drawing mode and handlers are set
    // up on it.
    m_list.Attach(ui.listWidget);
    m_list.Initialize({ui.labelType, ui.labelChannel, ui.labelTime, ui.labelDuration, ui.labelPitch, ui.labelP1,
                       ui.labelP2, ui.labelP3, ui.labelP4, ui.labelP5});
    m_list.EnableOwnerDraw();
    // A scroll of the list by the user's hand or otherwise is reported as a time together with the
    // part's index, since the receiving views compare the part before they follow, as OnUpdate
    // does here.
    m_list.SetScrolledHandler([this](int nTime) {
        if (m_pTrack != nullptr && m_pPart != nullptr)
            SynchronizeMidiViews(this, nTime, m_pPart->GetPartIndex());
    });

    // The boxes are set from the list's filter before their signals are connected; otherwise each
    // setChecked that changes a box would run OnFilterChanged while the others are still unset,
    // and clear their bits.
    const WORD wFilter = m_list.GetFilter();
    ui.checkBoxNotesOn->setChecked((wFilter & kMidiFilterNoteOn) != 0);
    ui.checkBoxNotesOff->setChecked((wFilter & kMidiFilterNoteOff) != 0);
    ui.checkBoxControl->setChecked((wFilter & kMidiFilterControlGroup) != 0);
    ui.checkBoxMeta->setChecked((wFilter & kMidiFilterMeta) != 0);
    ui.checkBoxSysEx->setChecked((wFilter & kMidiFilterSysEx) != 0);
    ui.checkBoxScroll->setChecked(m_bScrollWhenPlaying);

    // The form widget is the context object of these connections, so they end with it and cannot
    // call into the view through a destroyed form.
    QObject::connect(ui.btnLeft, &QToolButton::clicked, m_pFormWidget, [this] { OnPreviousTrack(); });
    QObject::connect(ui.btnRight, &QToolButton::clicked, m_pFormWidget, [this] { OnNextTrack(); });
    QObject::connect(ui.btnNew, &QPushButton::clicked, m_pFormWidget, [this] { OnNew(); });
    QObject::connect(ui.btnDelete, &QPushButton::clicked, m_pFormWidget, [this] { OnDelete(); });
    QObject::connect(ui.btnApply, &QPushButton::clicked, m_pFormWidget, [this] { OnApplyRow(); });
    QObject::connect(ui.btnCancel, &QPushButton::clicked, m_pFormWidget, [this] { OnCancelRow(); });
    for (QCheckBox* pBox : {ui.checkBoxNotesOn, ui.checkBoxNotesOff, ui.checkBoxControl, ui.checkBoxMeta,
                            ui.checkBoxSysEx})
        QObject::connect(pBox, &QCheckBox::toggled, m_pFormWidget, [this] { OnFilterChanged(); });
    QObject::connect(ui.checkBoxScroll, &QCheckBox::toggled, m_pFormWidget, [this] { OnScrollWhenPlaying(); });
    // The list takes in the new selection first; the other views are told afterwards, so that they
    // find the range marks up to date.
    QObject::connect(ui.listWidget, &QListWidget::itemSelectionChanged, m_pFormWidget, [this] {
        m_list.OnSelChange();
        UpdateOtherMidiViews(kMidiHintRangeMarks);
    });
    // The editors over the open row follow the list's size.
    auto* pResize = new LambdaEventFilter(ui.listWidget);
    pResize->SetHandler(QEvent::Resize, [this](QObject*, QEvent*) {
        m_list.PositionEditors();
        // False lets the resize event go on to the list widget itself.
        return false;
    });
    ui.listWidget->installEventFilter(pResize);
}

// The order matters: a track is chosen, the form is built, and m_bInitialized is set before the
// closing SetTrack, whose rebuild hint would otherwise be ignored and leave the list unfilled. A
// track set before this call is kept; without one, the first track of part 0 is taken if there is
// one.
void CMidiEventList::OnInitialUpdate()
{
    CMidi* pMidi = GetMidi();
    if (pMidi != nullptr) {
        // Performed times differ only for a score's model.
        if (pMidi->GetScore() == nullptr)
            m_nTimeMode = kTimeModeNotated;
        if (m_pTrack == nullptr && pMidi->GetPart(0) != nullptr && pMidi->GetPart(0)->GetTrackCount() > 0)
            m_pTrack = pMidi->GetPart(0)->GetTrack(0);
    }
    BuildForm();
    m_bInitialized = true;
    m_list.SetTimeMode(m_nTimeMode);
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CView::OnInitialUpdate();
    SetTrack(m_pTrack);
}

void CMidiEventList::OnDraw(CDC* pDC)
{
    if (pDC == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kEventListBackground);
}

void CMidiEventList::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Makes m_pTrack and m_pPart usable again after any change of the model, and answers whether there
// is a track to show. Without a model both are cleared, the list included.
bool CMidiEventList::RevalidateTrack()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr) {
        m_pTrack = nullptr;
        m_pPart = nullptr;
        m_list.SetTrack(nullptr);
        return false;
    }
    // The old pointers may refer to destroyed objects, so the model is asked about the part first,
    // and only a part it still holds is used to look up the track.
    if (m_pPart != nullptr && pMidi->IndexOfPart(m_pPart) >= 0 && m_pPart->IndexOfTrack(m_pTrack) >= 0)
        return true;
    // The model was made again from the score: the track at the same place.
    CMidiPart* pPart = pMidi->GetPart(std::clamp(m_nPartIndex, 0, std::max(0, pMidi->GetPartCount() - 1)));
    CMidiTrack* pTrack = pPart != nullptr && pPart->GetTrackCount() > 0
                             ? pPart->GetTrack(std::clamp(m_nTrackIndex, 0, pPart->GetTrackCount() - 1))
                             : nullptr;
    m_pPart = pPart;
    m_pTrack = pTrack;
    m_list.SetTrack(pTrack);
    UpdateTitle();
    return pTrack != nullptr;
}

// Structure hints are handled before RevalidateTrack, because in the middle of a change the model
// must not be searched for a replacement track. For other hints, the list is refilled without a
// track when none is left.
void CMidiEventList::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* pHint)
{
    if (!m_bInitialized)
        return;
    if (IsMidiStructureHint(lHint)) {
        OnStructureHint(lHint, pHint);
        return;
    }
    if (!RevalidateTrack()) {
        m_list.Refill();
        return;
    }
    switch (lHint) {
    case kMidiHintRebuild:
        m_list.SetTimeMode(m_nTimeMode);
        m_list.Refill();
        break;
    case kMidiHintPlayTime:
        // Following playback needs the tick box, a hint about this very model and a part; the
        // position is asked for by part index, since it is given per part.
        if (const auto* pTime = dynamic_cast<const CPlayTimeHint*>(pHint);
            pTime != nullptr && m_bScrollWhenPlaying && pTime->GetMidi() == GetMidi() && m_pPart != nullptr)
            m_list.GoToTime(pTime->GetPartPosition(m_pPart->GetPartIndex()));
        break;
    case kMidiHintTrackRemoved:
    case kMidiHintTrackInserted:
        UpdateTitle();
        break;
    case kMidiHintRangeMarks:
        // The selection is taken from the model before the rows are refilled.
        m_list.SelectFromModel();
        m_list.Refill();
        break;
    case kMidiHintSynchronize:
        // A negative time or another part's index is ignored, so a view scrolls only along with
        // views of its own part.
        if (const auto* pSync = dynamic_cast<const CSynchronizeHint*>(pHint);
            pSync != nullptr && pSync->GetTime() >= 0 && m_pPart != nullptr
            && pSync->GetPartIndex() == m_pPart->GetPartIndex())
            m_list.GoToTime(pSync->GetTime());
        break;
    default:
        break;
    }
}

void CMidiEventList::OnStructureHint(LPARAM lHint, CObject* pHint)
{
    // The hints come in the middle of a change of the model: the list lets
    // go of a part or track about to leave (moving to the next track, else
    // the previous one, when its track alone leaves) and otherwise waits for
    // the rebuild after the change, which takes the track at its place.
    bool bLetGo = false;
    CMidiTrack* pInstead = nullptr;
    if (lHint == kMidiHintPartRemoving) {
        const auto* pRemove = dynamic_cast<const CMidiPartRemoveHint*>(pHint);
        bLetGo = pRemove != nullptr && m_pPart != nullptr && pRemove->GetPart() == m_pPart;
    } else if (lHint == kMidiHintTrackRemoving) {
        const auto* pRemove = dynamic_cast<const CMidiTrackRemoveHint*>(pHint);
        bLetGo = pRemove != nullptr && m_pTrack != nullptr && pRemove->GetTrack() == m_pTrack;
        pInstead = bLetGo ? GetTrackInsteadOfLeaving() : nullptr;
    }
    if (pInstead != nullptr) {
        SetTrack(pInstead);
        return;
    }
    // The members are cleared directly rather than through SetTrack(nullptr), whose rebuild hint
    // would look for a track in the half-changed model and could pick up the one that is leaving.
    if (bLetGo) {
        m_pTrack = nullptr;
        m_pPart = nullptr;
        m_list.SetTrack(nullptr);
        m_list.Refill();
    }
    if (lHint != kMidiHintInstruments)
        UpdateTitle();
}

void CMidiEventList::UpdateOtherMidiViews(LPARAM lHint)
{
    UpdateMidiViews(m_pDocument, this, lHint, nullptr);
}

void CMidiEventList::OnNew()
{
    m_list.OnNewEvent();
}

void CMidiEventList::OnDelete()
{
    OnEditErase();
}

void CMidiEventList::OnApplyRow()
{
    m_list.OnApply();
}

void CMidiEventList::OnCancelRow()
{
    m_list.OnCancel();
}

// Starts from the present filter and rewrites just the bits of the five boxes, so other bits
// survive. Whichever box was toggled, all five are read again.
void CMidiEventList::OnFilterChanged()
{
    if (m_pUi == nullptr)
        return;
    const Ui::CMidiEventList& ui = *m_pUi;
    WORD wFilter = m_list.GetFilter();
    // With bits 0110 and a mask of 0010, on gives 0110 and off gives 0100.
    const auto Set = [&wFilter](bool bOn, WORD wBits) { wFilter = bOn ? WORD(wFilter | wBits) : WORD(wFilter & ~wBits); };
    Set(ui.checkBoxNotesOn->isChecked(), kMidiFilterNoteOn);
    Set(ui.checkBoxNotesOff->isChecked(), kMidiFilterNoteOff);
    Set(ui.checkBoxControl->isChecked(), kMidiFilterControlGroup);
    Set(ui.checkBoxMeta->isChecked(), kMidiFilterMeta);
    Set(ui.checkBoxSysEx->isChecked(), kMidiFilterSysEx);
    m_list.SetFilter(wFilter);
    m_list.Refill();
}

void CMidiEventList::OnUndoList()
{
    ShowMidiUndoRedoList(this, false);
}

void CMidiEventList::OnRedoList()
{
    ShowMidiUndoRedoList(this, true);
}

void CMidiEventList::OnSynchronize()
{
    ToggleMidiViewSync();
}

void CMidiEventList::OnUpdateSynchronize(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsMidiViewSyncOn() ? 1 : 0);
}

// Changes only the flag; the list moves at the next play time hint.
void CMidiEventList::OnScrollWhenPlaying()
{
    if (m_pUi != nullptr)
        m_bScrollWhenPlaying = m_pUi->checkBoxScroll->isChecked();
}

// ---------------------------------------------------------------- commands

bool CMidiEventList::HasSelectedRows() const
{
    return const_cast<CMidiEventListBox&>(m_list).GetSelCount() > 0;
}

// Copying works in either time mode, unlike Cut and Paste. It is given up when the open row cannot
// be closed with its values applied. The rows are marked first because the clipboard is handed the
// track, not the list's selection.
void CMidiEventList::OnEditCopy()
{
    if (m_pTrack == nullptr || !m_list.EndEdit(true))
        return;
    m_list.MarkSelection();
    CopyTrack();
}

void CMidiEventList::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasSelectedRows() ? TRUE : FALSE);
}

// Events are changed only while notated times are shown. The mode is tested here as well as in the
// update handler, so a call that bypasses the menu state changes nothing.
void CMidiEventList::OnEditCut()
{
    if (m_nTimeMode == kTimeModeNotated && m_list.PrepareDelete())
        CutTrack();
}

void CMidiEventList::OnEditErase()
{
    if (m_nTimeMode == kTimeModeNotated && m_list.PrepareDelete())
        DeleteTrackMarks();
}

void CMidiEventList::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nTimeMode == kTimeModeNotated && HasSelectedRows() ? TRUE : FALSE);
}

// The time is read after PrepareDelete has succeeded, so it comes from the list's current row as
// that call leaves it; without a current event the paste goes to time 0.
void CMidiEventList::OnEditPaste()
{
    if (m_nTimeMode != kTimeModeNotated || !m_list.PrepareDelete())
        return;
    PasteTrack(GetCurrentEventTime());
}

void CMidiEventList::OnPasteSpecial()
{
    if (m_nTimeMode != kTimeModeNotated || !m_list.PrepareDelete())
        return;
    PasteSpecialTrack(GetCurrentEventTime(), this);
}

int CMidiEventList::GetCurrentEventTime() const
{
    const CMidiTrackEvent* pEvent = m_list.GetCurrentEvent();
    return pEvent != nullptr ? pEvent->GetNominalTime() : 0;
}

void CMidiEventList::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nTimeMode == kTimeModeNotated && !GetMidiClipboard().IsEmpty() ? TRUE : FALSE);
}

// The null sender leaves no view out, so this one receives the hint too and refills from the
// marks, whereas a selection made in the list is announced to the other views alone.
void CMidiEventList::OnSelectAll()
{
    m_list.SelectAllRows();
    if (m_pDocument != nullptr)
        m_pDocument->UpdateAllViews(nullptr, kMidiHintRangeMarks, nullptr);
}

void CMidiEventList::OnSelect()
{
    if (CMidi* pMidi = GetMidi()) {
        CMidiSelectionDialog dialog(pMidi, this);
        dialog.DoModal();
    }
}

void CMidiEventList::ShowNeighbourTrack(bool bNext)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pTrack == nullptr)
        return;
    CMidiTrack* pTrack = GetNeighbourTrack(bNext);
    // Past either end the list goes round to the other.
    for (CMidiTrack* pEnd = m_pTrack; pTrack == nullptr;) {
        CMidiTrack* pFurther = bNext ? pMidi->GetPrevTrack(pEnd) : pMidi->GetNextTrack(pEnd);
        if (pFurther == nullptr)
            pTrack = pEnd;
        pEnd = pFurther;
    }
    SetTrack(pTrack);
}

void CMidiEventList::OnFileSettings()
{
    if (m_pTrack != nullptr)
        EditFileSettings(m_pTrack->GetPart(), m_pTrack, this);
}

// The open row is closed without applying its values before the history is replayed, since the
// replay may change or replace the event being edited. Redo does the same.
void CMidiEventList::OnUndo()
{
    m_list.EndEdit(false);
    ReplayMidiDocumentHistory(m_pDocument, false);
}

void CMidiEventList::OnUpdateUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanReplayMidiDocumentHistory(m_pDocument, false) ? TRUE : FALSE);
}

void CMidiEventList::OnRedo()
{
    m_list.EndEdit(false);
    ReplayMidiDocumentHistory(m_pDocument, true);
}

void CMidiEventList::OnUpdateRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanReplayMidiDocumentHistory(m_pDocument, true) ? TRUE : FALSE);
}

} // namespace qv
