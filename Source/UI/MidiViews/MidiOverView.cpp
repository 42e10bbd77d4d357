/*
 * Shows a part as one row per track, its notes as small rectangles, and edits the part as a whole.
 * RebuildLayout first gives every shown row a pitch scale of its own; FillMeasureRect turns notes
 * into rectangles by that scale, and DragPitchAt uses it backwards to turn a mouse position into a
 * pitch. Cut, delete and paste pass through RunPartEdit, which wraps them in a transaction.
 * Changing commands work in notated time only, apart from deleting a track. The mouse handlers
 * deal with note drags and the column of track names and leave the rest to the base class.
 */
#include "UI/MidiViews/MidiOverView.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteScaling.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Operations/OpMidiTrack.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/Transaction.h"
#include "Score/Staff.h"
#include "UI/MidiPasteDialog.h"
#include "UI/MidiTrackDialog.h"
#include "UI/TaskDlg.h"
#include "UI/MidiVelocityDurationDialog.h"
#include "UI/MidiViews/MidiNewView.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

// The note-on status 0x90 with its channel bits zero. Stored statuses are masked with 0xF0 before
// the comparison, so 0x93 matches as well.
constexpr int kOverviewStatusNote = 144;

void MidiOverViewCommandTable(CommandRegistry& registry)
{
    using V = CMidiOverView;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(ID_SHOW_TRACK_0, L, &V::OnShowTrack0, &V::OnUpdateShowTrack0);
    registry.AddCommand<V>(ID_NEXT_PAGE, L, &V::OnNextPart, &V::OnUpdateNextPart);
    registry.AddCommand<V>(ID_PREV_PAGE, L, &V::OnPreviousPart, &V::OnUpdatePreviousPart);
    registry.AddCommand<V>(ID_DELETE_TRACK, L, &V::OnDeleteTrack, &V::OnUpdateDeleteTrack);
    registry.AddCommand<V>(ID_MIDI_PASTE_SPECIAL, L, &V::OnPasteSpecial, &V::OnUpdatePaste);
    registry.AddCommand<V>(ID_EDIT_COPY, L, &V::OnCopy, &V::OnUpdateCopy);
    registry.AddCommand<V>(ID_EDIT_PASTE, L, &V::OnPaste, &V::OnUpdatePaste);
    registry.AddCommand<V>(ID_EDIT_CUT, L, &V::OnCut, &V::OnUpdateEditMarks);
    registry.AddCommand<V>(ID_EDIT_DELETE, L, &V::OnDelete, &V::OnUpdateEditMarks);
    registry.AddCommand<V>(ID_EDIT_SELECT_ALL, L, &V::OnSelectAll);
    registry.AddCommand<V>(ID_VELOCITY_DURATION, L, &V::OnVelocityDuration, &V::OnUpdateEditMarks);
    registry.AddCommand<V>(ID_EDIT_UNDO, L, &V::OnUndo, &V::OnUpdateUndo);
    registry.AddCommand<V>(ID_EDIT_REDO, L, &V::OnRedo, &V::OnUpdateRedo);
}

// The comma operator yields true after the call, so the table is registered while the program's
// static objects are initialised, before any view exists.
const bool s_bMidiOverViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiOverView, MidiOverViewCommandTable), true);

// The channel picks one of 16 consecutive colour properties, so channel 9 reads
// PROP_FIRST_CHANNEL_COLOUR + 9. An event without a channel, or a missing application or property
// owner, gets the default fill.
COLORREF OverviewChannelColour(const CMidiTrackEvent* pEvent)
{
    const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
    const int nChannel = pChannelEvent != nullptr ? pChannelEvent->GetChannel() : -1;
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    if (nChannel < 0 || pOwner == nullptr)
        return CMidiRect::kDefaultFill;
    return pOwner->GetLocalDword(PropertyId(PROP_FIRST_CHANNEL_COLOUR + (nChannel & 15)));
}

// The lowest and highest pitch the track plays; -1 for both without notes.
void TrackPitchRange(const CMidiTrack* pTrack, int* pLow, int* pHigh)
{
    *pLow = *pHigh = -1;
    for (CMidiMeasure* pMeasure = pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr; pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            // The -1 start means no note yet. The low limit needs a test for it, as a minimum
            // would stay at -1; the high limit does not, as any pitch is larger. A first note of
            // 60 sets both to 60.
            if (pNote == nullptr || (pEvent->GetStoredStatus() & 0xF0) != kOverviewStatusNote)
                continue;
            *pLow = *pLow < 0 ? pNote->GetPitch() : std::min(*pLow, pNote->GetPitch());
            *pHigh = std::max(*pHigh, pNote->GetPitch());
        }
    }
}

// The high limit leaves -1 only when a note is found. A null track counts as one without notes.
bool TrackHasNotes(const CMidiTrack* pTrack)
{
    int nLow = -1;
    int nHigh = -1;
    TrackPitchRange(pTrack, &nLow, &nHigh);
    return nHigh >= 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CMidiOverView, CMidiViewBase)

CMidiOverView::CMidiOverView()
{
    // Room for a track's short name.
    m_nRulerLeft = 100;
    m_dHorzZoom = 0.25;
    m_dVertZoom = 0.25;
    m_crContentBackground = 0xFFFFFF;
}

CMidiOverView::~CMidiOverView()
{
    m_layout.clear();
}

// ---------------------------------------------------------------- geometry

OverviewRowScale CMidiOverView::ScaleForPitches(int nLow, int nHigh)
{
    // Both limits snap to octaves, with room added below and above. Pitches 60 to 71 give 58 to
    // 74, a span of 16 semitones. A track without notes passes -1 and -1, and as integer division
    // rounds towards zero it gets -2 to 14, again 16.
    OverviewRowScale scale;
    scale.nLow = (nLow / 12) * 12 - 2;
    scale.nHigh = (nHigh / 12) * 12 + 14;
    int nSpan = scale.nHigh - scale.nLow;
    // Limits in the right order span at least 16; this keeps the division below valid if they come
    // swapped.
    if (nSpan < 1)
        nSpan = 12;
    scale.dUnitsPerSemitone = double(kRowUnits) / nSpan;
    return scale;
}

// The rectangle reaches one semitone to either side of the pitch's line, with y growing downwards
// from the row's top. On a scale from 58 to 74, pitch 60 lies between 1/16 and 3/16 of the row's
// height above its bottom. The x values are simply the ticks passed in.
CRect CMidiOverView::NoteRect(const OverviewRowScale& scale, int nPitch, int nStart, int nDuration)
{
    const int m = kMinHalfThickness;
    int nTop = kRowUnits - int((nPitch - scale.nLow + 1) * scale.dUnitsPerSemitone);
    int nBottom = kRowUnits - int((nPitch - scale.nLow - 1) * scale.dUnitsPerSemitone);
    // A thin note grows by m on both sides, and what would stick out of the row is added on the
    // other side, so the height survives. With m = 4, edges 2 and 6 first give a top of -2; the
    // bottom moves to 8, the top to 0, and the bottom ends at 12.
    if (nBottom - nTop < 2 * m) {
        nTop -= m;
        if (nTop < 0) {
            nBottom -= nTop;
            nTop = 0;
        }
        nBottom += m;
        if (nBottom > kRowUnits) {
            nTop = std::max(0, nTop - (nBottom - kRowUnits));
            nBottom = kRowUnits;
        }
    }
    return CRect(nStart, nTop, nStart + nDuration, nBottom);
}

// ---------------------------------------------------------------- rows

int CMidiOverView::GetRowEnd() const
{
    return m_pPart != nullptr ? m_pPart->GetTrackCount() : 0;
}

CMidiTrack* CMidiOverView::GetRowTrack(int nRow) const
{
    // A row's number is its track's index in the part. Callers may pass a row outside the part and
    // must expect null.
    return m_pPart != nullptr && nRow >= 0 && nRow < m_pPart->GetTrackCount() ? m_pPart->GetTrack(nRow) : nullptr;
}

CMidiMeasure* CMidiOverView::GetRowMeasure(CMidiSystem* pSystem, int nRow) const
{
    const CMidiTrack* pTrack = GetRowTrack(nRow);
    return pSystem != nullptr && pTrack != nullptr ? pSystem->GetTrackMeasure(pTrack) : nullptr;
}

void CMidiOverView::RebuildLayout()
{
    // The scales must be ready before the base class lays out the cells, because FillMeasureRect
    // leaves a row without one empty. The vector starts at row 0 even if the first shown row is
    // later, so that it can be indexed by row number.
    m_rowScales.assign(size_t(std::max(0, GetRowEnd())), OverviewRowScale{});
    for (int nRow = GetFirstRow(); nRow < GetRowEnd(); ++nRow) {
        int nLow = -1;
        int nHigh = -1;
        TrackPitchRange(GetRowTrack(nRow), &nLow, &nHigh);
        m_rowScales[size_t(nRow)] = ScaleForPitches(nLow, nHigh);
    }
    CMidiViewBase::RebuildLayout();
}

void CMidiOverView::FillMeasureRect(CMidiMeasureRect* pCell, CMidiMeasure* pMeasure, int nRow)
{
    // Cleared before the checks, so that an early return leaves an empty cell and no old notes.
    pCell->Clear();
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr || nRow < 0 || size_t(nRow) >= m_rowScales.size())
        return;
    const OverviewRowScale& scale = m_rowScales[size_t(nRow)];
    // A column repeated n times shows its notes in the pass it stands for.
    const int nOffset = pCell->left - pSystem->GetStart();
    const int nLength = pSystem->GetLength();
    const int nMode = m_nTimeMode == kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED;
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
        if (pNote == nullptr || (pEvent->GetStoredStatus() & 0xF0) != kOverviewStatusNote || !IsEventShown(pNote))
            continue;
        // The time is taken relative to this pass. In a system of 480 ticks, the cell of the
        // second pass has nOffset 480: a note at 500 lands at 20, one at 100 becomes negative and
        // is skipped.
        const int t = (nMode == MIDI_MODE_NOMINAL ? pNote->GetNominalTimeOffset() : pNote->GetTimeOffset()) - nOffset;
        const int d = pNote->GetDurationByMode(nMode);
        if (t < 0)
            continue;
        // Leaving the loop at the first note past the system's length relies on the measure's
        // events being in time order.
        if (t >= nLength || d < 1)
            break;
        auto pRect = std::make_unique<CMidiRect>(pNote);
        static_cast<CRect&>(*pRect) = NoteRect(scale, pNote->GetPitch(), t, d);
        pRect->m_crFill = OverviewChannelColour(pNote);
        // The cell owns the rectangle after the move, so the tie chain is linked through the
        // pointer AddRect returns.
        LinkTieChainItem(pCell->AddRect(std::move(pRect)), pNote);
    }
}

void CMidiOverView::DrawRowHeader(CDC* pDC, int y0, int y1, int nRow)
{
    const int nWidth = m_nRulerLeft;
    CPen pen(PS_SOLID, 1, 0x000000);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(1, y1);
    pDC->LineTo(nWidth - 1, y1);
    // The old pen goes back before the local one is destroyed, as a device context must not be
    // left holding a deleted pen.
    pDC->SelectObject(pOldPen);
    const CMidiTrack* pTrack = GetRowTrack(nRow);
    if (pTrack == nullptr)
        return;
    CRect text(0, y0, nWidth, y1);
    text.DeflateRect(3, 3);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(pTrack->GetTitle(true), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    pDC->SetBkMode(nOldMode);
}

void CMidiOverView::UpdateTitle()
{
    SetMidiFrameTitleSuffix(this, m_pPart != nullptr ? m_pPart->GetTitle(false) : CString());
}

void CMidiOverView::SetPart(CMidiPart* pPart)
{
    // The base class goes first: OnUpdate ignores hints while m_pPart is null, so the rebuild
    // below needs the new part in place.
    CMidiViewBase::SetPart(pPart);
    // Notes that were never split off into tracks of their own are shown
    // where they are.
    if (pPart != nullptr && !m_bShowTrack0 && TrackHasNotes(pPart->GetTrack(0))) {
        // This method only switches the control track on; turning to a part whose notes are split
        // does not hide it again here.
        m_bShowTrack0 = true;
        OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    }
}

// ---------------------------------------------------------------- commands

void CMidiOverView::OnShowTrack0()
{
    m_bShowTrack0 = !m_bShowTrack0;
    OnUpdate(this, kMidiHintRebuild, nullptr);
}

void CMidiOverView::OnUpdateShowTrack0(CCmdUI* pCmdUI)
{
    // While every note sits in the control track it stays in sight.
    const bool bSplit = m_pPart != nullptr && !TrackHasNotes(m_pPart->GetTrack(0));
    pCmdUI->Enable(bSplit ? TRUE : FALSE);
    pCmdUI->SetCheck(m_bShowTrack0 ? 1 : 0);
}

void CMidiOverView::TurnPart(int nBy)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pPart == nullptr)
        return;
    // A null part for the new index ends the turn, and the view stays on the part it shows.
    CMidiPart* pPart = pMidi->GetPart(m_pPart->GetPartIndex() + nBy);
    if (pPart == nullptr)
        return;
    SetPart(pPart);
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiOverView::OnNextPart()
{
    TurnPart(1);
}

void CMidiOverView::OnPreviousPart()
{
    TurnPart(-1);
}

void CMidiOverView::OnUpdateNextPart(CCmdUI* pCmdUI)
{
    const CMidi* pMidi = GetMidi();
    pCmdUI->Enable(pMidi != nullptr && m_pPart != nullptr && m_pPart->GetPartIndex() + 1 < pMidi->GetPartCount()
                       ? TRUE
                       : FALSE);
}

void CMidiOverView::OnUpdatePreviousPart(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetMidi() != nullptr && m_pPart != nullptr && m_pPart->GetPartIndex() > 0 ? TRUE : FALSE);
}

// ---------------------------------------------------------------- editing

bool CMidiOverView::HasMarks() const
{
    if (m_pPart == nullptr)
        return false;
    // Starts at track 0 and not at the first shown row, so marks in a hidden control track count
    // too, as the edits work on the whole part.
    for (int nTrack = 0; nTrack < m_pPart->GetTrackCount(); ++nTrack) {
        const CMidiTrack* pTrack = m_pPart->GetTrack(nTrack);
        for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            const auto& events = pMeasure->GetEvents();
            if (std::any_of(events.begin(), events.end(), [](const CMidiTrackEvent* p) { return p->IsMarked(); }))
                return true;
        }
    }
    return false;
}

// Null means either no marked track or more than one; callers cannot tell which. Only rows in
// sight are searched, unlike in HasMarks.
CMidiTrack* CMidiOverView::GetSingleMarkedTrack() const
{
    CMidiTrack* pFound = nullptr;
    for (int nRow = GetFirstRow(); nRow < GetRowEnd(); ++nRow) {
        CMidiTrack* pTrack = GetRowTrack(nRow);
        if (pTrack == nullptr || !pTrack->IsMarked())
            continue;
        if (pFound != nullptr)
            return nullptr;
        pFound = pTrack;
    }
    return pFound;
}

// Runs one edit of the part as one transaction. The edit is a plain function pointer, so the
// lambdas passed in cannot capture anything and get their values through pArgs.
bool CMidiOverView::RunPartEdit(int nLabel, bool (*pEdit)(CMidiPart*, const int*), const int* pArgs)
{
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    CMidiPart* pPart = m_pPart;
    if (pTransaction == nullptr || pPart == nullptr)
        return false;
    pTransaction->Begin(nLabel);
    // An edit that returns false is rolled back, so nothing it did halfway remains. After a
    // success the open transaction is handed on to EndMidiClipboardEdit.
    if (!pEdit(pPart, pArgs)) {
        pTransaction->Rollback();
        return false;
    }
    EndMidiClipboardEdit(pMidi, pPart->GetScorePart() != nullptr, pTransaction);
    return true;
}

bool CMidiOverView::CopyPart()
{
    return m_pPart != nullptr && GetMidiClipboard().CopyPart(m_pPart);
}

bool CMidiOverView::CutPart()
{
    return RunPartEdit(
        IDS_UNDO_MIDI_CUT, [](CMidiPart* pPart, const int*) { return GetMidiClipboard().CutPart(pPart); }, nullptr);
}

bool CMidiOverView::DeletePartMarks()
{
    return RunPartEdit(
        IDS_UNDO_MIDI_CUT, [](CMidiPart* pPart, const int*) { return GetMidiClipboard().DeletePartSelection(pPart); },
        nullptr);
}

bool CMidiOverView::PastePart(int nTime)
{
    return PasteIntoPart(nTime, 1, GetMidiClipboard().GetFirstTrackIndex(), MIDI_PASTE_ADD, false, false);
}

bool CMidiOverView::PasteIntoPart(int nTime, int nCount, int nTrackIndex, int nMode, bool bAllToOneTrack,
                                  bool bNewTracks)
{
    // The order here is a contract with the lambda below, which reads the values by index. The
    // clipboard wants the count before the time, hence p[1] ahead of p[0].
    const int args[] = {nTime, nCount, nTrackIndex, nMode, bAllToOneTrack ? 1 : 0, bNewTracks ? 1 : 0};
    return RunPartEdit(
        IDS_UNDO_PASTE,
        [](CMidiPart* pPart, const int* p) {
            return GetMidiClipboard().Paste(pPart, p[1], p[0], p[2], p[3], p[4] != 0, p[5] != 0);
        },
        args);
}

// A cancelled dialog also returns true, as the command was dealt with; false means that there is
// no part or that the paste failed.
bool CMidiOverView::PasteSpecialPart(int nTime, int nTrackIndex)
{
    if (m_pPart == nullptr)
        return false;
    CMidiPasteDialog dialog(m_pPart, this);
    dialog.m_nAnchorTime = std::max(0, nTime);
    // An index past the end takes the last track: 5 in a part of three tracks becomes 2. A
    // negative index leaves the dialog without a preset track.
    dialog.m_pTrack = nTrackIndex >= 0 ? m_pPart->GetTrack(std::min(nTrackIndex, m_pPart->GetTrackCount() - 1)) : nullptr;
    dialog.m_nTrackMode = 0;
    if (dialog.DoModal() != IDOK)
        return true;
    // Limited before the cast, since an unsigned count above INT_MAX would not fit an int:
    // 3000000000 becomes 2147483647.
    const int nCount = int(std::min<UINT>(dialog.m_nRepetitions, INT_MAX));
    // The track left in the dialog wins; without one the requested index is used, raised to 0 if
    // negative.
    const int nTarget = dialog.m_pTrack != nullptr ? dialog.m_pTrack->GetIndex() : std::max(0, nTrackIndex);
    return PasteIntoPart(dialog.m_nStartTime, nCount, nTarget, dialog.GetMergeKind(), dialog.m_nTrackMode == 1,
                         dialog.IsNewTrackChoice());
}

bool CMidiOverView::ScalePartMarks(UINT nVelocityPercent, UINT nDurationPercent)
{
    if (m_pPart == nullptr)
        return false;
    std::vector<CMidiTrack*> tracks;
    // Takes every track of the part, the control track included even when its row is hidden.
    for (int nTrack = 0; nTrack < m_pPart->GetTrackCount(); ++nTrack)
        tracks.push_back(m_pPart->GetTrack(nTrack));
    return ScaleMidiTrackMarks(tracks, nVelocityPercent, nDurationPercent);
}

void CMidiOverView::OnDeleteTrack()
{
    CMidiTrack* pTrack = GetSingleMarkedTrack();
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    // The cells were built from the deleted track's notes, so the document's views are rebuilt,
    // but only if the deletion succeeded.
    if (pTrack != nullptr && DeleteMidiTrackStep(pTransaction, pTrack))
        RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
}

void CMidiOverView::OnUpdateDeleteTrack(CCmdUI* pCmdUI)
{
    const CMidiTrack* pTrack = GetSingleMarkedTrack();
    // m_pPart needs no test of its own: GetRowTrack yields no track without a part, so a found
    // track implies one.
    const bool bCan = pTrack != nullptr && m_pPart->CanRemoveTrack(pTrack);
    pCmdUI->Enable(bCan ? TRUE : FALSE);
}

void CMidiOverView::OnPasteSpecial()
{
    // Repeats the time mode test of OnUpdatePaste, so the command does nothing in performed time
    // even if it arrives without that update.
    if (m_nTimeMode != kTimeModeNotated)
        return;
    const CMidi* pMidi = GetMidi();
    const int nFirst = GetMidiClipboard().GetFirstTrackIndex();
    // A negative edit cursor pastes at tick 0, and a negative track index from the clipboard is
    // replaced by the first shown row.
    PasteSpecialPart(pMidi != nullptr ? std::max(0, pMidi->GetEditCursor()) : 0, nFirst >= 0 ? nFirst : GetFirstRow());
}

// Works in any time mode and without a transaction, unlike cut, delete and paste.
void CMidiOverView::OnCopy()
{
    CopyPart();
}

void CMidiOverView::OnPaste()
{
    if (m_nTimeMode != kTimeModeNotated)
        return;
    const CMidi* pMidi = GetMidi();
    PastePart(pMidi != nullptr ? std::max(0, pMidi->GetEditCursor()) : 0);
}

void CMidiOverView::OnCut()
{
    if (m_nTimeMode == kTimeModeNotated)
        CutPart();
}

void CMidiOverView::OnDelete()
{
    if (m_nTimeMode == kTimeModeNotated)
        DeletePartMarks();
}

void CMidiOverView::OnSelectAll()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pPart == nullptr)
        return;
    // Marks belong to the model and not to this view, so those in other parts are cleared first,
    // and afterwards the document's other views are told.
    pMidi->ClearMarkedAll(true);
    m_pPart->MarkAll(true);
    UpdateDocumentViews(kMidiHintRangeMarks);
}

void CMidiOverView::OnVelocityDuration()
{
    if (m_nTimeMode != kTimeModeNotated || m_pPart == nullptr)
        return;
    CMidiVelocityDurationDialog dialog(this);
    if (dialog.DoModal() == IDOK)
        ScalePartMarks(dialog.m_nVelocityPercent, dialog.m_nDurationPercent);
}

void CMidiOverView::OnSnapTo(UINT nID)
{
    // The base class deals with the command first; the grid is read from the model only
    // afterwards. Marked notes are then snapped at once, on a grid of at least one tick.
    CMidiViewBase::OnSnapTo(nID);
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pPart == nullptr || m_nTimeMode != kTimeModeNotated || !HasMarks())
        return;
    std::vector<CMidiTrack*> tracks;
    for (int t = 0; t < m_pPart->GetTrackCount(); ++t)
        tracks.push_back(m_pPart->GetTrack(t));
    if (SnapMarkedMidiNotes(tracks, std::max(1, pMidi->GetSnapGrid()), CMidiQuantizer::Lengthen))
        RebuildMidiDocumentViews(ScoreDocumentOf(pMidi));
}

void CMidiOverView::OnUpdateCopy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasMarks() ? TRUE : FALSE);
}

void CMidiOverView::OnUpdateEditMarks(CCmdUI* pCmdUI)
{
    // The marks are searched only in notated time; in performed time the first test already
    // settles it and saves the walk through the part.
    pCmdUI->Enable(m_nTimeMode == kTimeModeNotated && HasMarks() ? TRUE : FALSE);
}

void CMidiOverView::OnUpdatePaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nTimeMode == kTimeModeNotated && m_pPart != nullptr && !GetMidiClipboard().IsEmpty() ? TRUE
                                                                                                         : FALSE);
}

// ---------------------------------------------------------------- window

void CMidiOverView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (m_pPart != nullptr)
        CMidiViewBase::OnUpdate(pSender, lHint, pHint);
}

CMidiTrack* CMidiOverView::GetTrackAtName(CPoint point) const
{
    // The name column ends just before m_nRulerLeft: with 100, x = 99 is a name and 100 is not.
    // During a drag no name is found, so a mouse move or release there is not taken for a click on
    // a track.
    if (IsTracking() || m_pPart == nullptr || point.x >= m_nRulerLeft || point.y <= m_nRulerTop)
        return nullptr;
    return GetRowTrack(GetRowAtY(point.y));
}

void CMidiOverView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CMidiTrack* pTrack = IsZoomMode() ? nullptr : GetTrackAtName(point);
    auto* pDocument = dynamic_cast<CScoreWindowDoc*>(GetDocument());
    if (pTrack != nullptr && pDocument != nullptr) {
        // The first click's release has already marked the whole track in OnLButtonUp; those marks
        // go before the piano roll opens.
        pTrack->ClearMarkedAll(true);
        UpdateDocumentViews(kMidiHintRangeMarks);
        pDocument->OpenChosenMidiView(CMidiNewView::kPianoRoll, pTrack);
        return;
    }
    CMidiViewBase::OnLButtonDblClk(nFlags, point);
}

bool CMidiOverView::IsTracking() const
{
    // Counting a note drag as tracking keeps OnLButtonDown from starting a second one and
    // GetTrackAtName from answering during it.
    return IsDragging() || CMidiViewBase::IsTracking();
}

int CMidiOverView::DragPitchAt(const CMidiNote* pNote, CPoint point) const
{
    const CMidiTrack* pTrack = pNote->GetTrack();
    const int nRow = pTrack != nullptr ? pTrack->GetIndex() : -1;
    // Without a scale or a cell for the row, the note's own pitch is returned, so the drag does
    // not change it.
    if (nRow < 0 || size_t(nRow) >= m_rowScales.size() || size_t(nRow) >= m_layout.size() || m_layout[size_t(nRow)].empty())
        return pNote->GetPitch();
    const OverviewRowScale& scale = m_rowScales[size_t(nRow)];
    if (scale.dUnitsPerSemitone <= 0)
        return pNote->GetPitch();
    // A pitch's line runs through the middle of its note's rectangle; the
    // nearest line wins, so the note does not flicker between two.
    const int nRowBottom = m_layout[size_t(nRow)].front()->bottom;
    // The inverse of NoteRect. At 10 units per semitone on a scale starting at 58, a mouse 24
    // units above the row's bottom gives 2.4, rounded to 2, so pitch 60; 26 units give 61.
    const double dSemitones = (nRowBottom - ClientToModel(point).y) / scale.dUnitsPerSemitone;
    return scale.nLow + int(std::lround(dSemitones));
}

void CMidiOverView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pPart != nullptr && point.x > m_nRulerLeft && point.y > m_nRulerTop && !IsTracking()) {
        // Must come before the zone is changed below, because it works out the item and zone under
        // the mouse afresh.
        UpdateHotItem(point);
        // The edges above and below are too close together in a cell to
        // be told from the body: the body's move is what the cursor shows.
        if (m_nHotZone == kMidiZoneTop || m_nHotZone == kMidiZoneBottom)
            m_nHotZone = kMidiZoneBody;
        if (BeginNoteDrag(point))
            return;
    }
    CMidiViewBase::OnLButtonDown(nFlags, point);
}

void CMidiOverView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (IsDragging()) {
        Invalidate(FALSE);
        m_ptLastMouse = point;
        // The base class does not see moves during a drag, so the repaint and the last mouse
        // position are handled here.
        TrackNoteDrag(point);
        return;
    }
    CMidiViewBase::OnMouseMove(nFlags, point);
}

BOOL CMidiOverView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsDragging())
        return TRUE;
    const BOOL bDone = CMidiViewBase::OnSetCursor(pWnd, nHitTest, message);
    // Mirrors OnLButtonDown: the base class may have chosen an edge zone and its cursor, so both
    // are replaced after its call and the cursor agrees with the move a press would start.
    if (nHitTest == HTCLIENT && (m_nHotZone == kMidiZoneTop || m_nHotZone == kMidiZoneBottom)) {
        m_nHotZone = kMidiZoneBody;
        SetCursor(LoadCursorById(32646));
    }
    return bDone;
}

void CMidiOverView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (IsDragging()) {
        // A drag ends here wherever the button is released, before the test for a name.
        FinishNoteDrag();
        return;
    }
    CMidiTrack* pTrack = GetTrackAtName(point);
    CMidi* pMidi = GetMidi();
    if (pTrack != nullptr && pMidi != nullptr) {
        // Clearing the whole model first leaves this track as the only one marked, which is what
        // GetSingleMarkedTrack looks for when a track is to be deleted.
        pMidi->ClearMarkedAll(true);
        pTrack->MarkAll(true);
        UpdateDocumentViews(kMidiHintRangeMarks);
        return;
    }
    CMidiViewBase::OnLButtonUp(nFlags, point);
}

void CMidiOverView::OnRButtonUp(UINT nFlags, CPoint point)
{
    // A right click on a name opens the track's dialog, except in zoom mode, where the base class
    // gets the click.
    CMidiTrack* pTrack = IsZoomMode() ? nullptr : GetTrackAtName(point);
    if (pTrack != nullptr && GetDocument() != nullptr) {
        CMidiTrackDialog dialog(this);
        dialog.m_pTrack = pTrack;
        dialog.DoModal();
        return;
    }
    CMidiViewBase::OnRButtonUp(nFlags, point);
}

int CMidiOverView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMidiViewBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    CTaskDlg::CloseTaskWindow();
    IWindowsApp* pApp = GetWindowsApp();
    if (pApp != nullptr && (pApp->RequestFlags() & kAppFlagMidiImport) != 0) {
        // The request is taken back before the task is posted, so another view created in the
        // meantime does not start the conversion again.
        pApp->RequestFlags() &= ~unsigned(kAppFlagMidiImport);
        // The conversion waits until creation is over. The task holds a bare this, so it first
        // checks that the view still lives, and then that it still has a document.
        PostTask([this, pAlive = GetLifetime()] {
            if (pAlive.expired())
                return;
            if (CScoreWindowDoc* pDocument = GetMidiDocument())
                pDocument->OnConvertMidiToRoz();
        });
    }
    return 0;
}

BOOL CMidiOverView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if ((nFlags & MK_HWHEEL) == 0)
        return CMidiViewBase::OnMouseWheel(nFlags, zDelta, pt);
    const CSize line = m_sizeLine;
    m_sizeLine.cx *= 20;
    const BOOL bDone = CMidiViewBase::OnMouseWheel(nFlags, zDelta, pt);
    m_sizeLine = line;
    return bDone;
}

void CMidiOverView::SelectInRect(const CRect& band)
{
    // Clears the marks of the whole model, other parts included, so that a new band replaces the
    // selection and does not add to it.
    if (CMidi* pMidi = GetMidi())
        pMidi->ClearMarkedAll(true);
    CMidiViewBase::SelectInRect(band);
}

} // namespace qv
