/*
 * Shows and edits one value lane over time: note velocities as stems, or the tempo or one
 * controller as a step line. A change of track or lane mode runs RebuildLayout, which fills the
 * cells through FillMeasureRect and keeps in m_carried the level at each cell's end; DrawItems
 * draws from these two. A left press opens a transaction, mouse moves put operations into it and
 * the release ends it, so that one drag is one undo step. Track pointers can outlive their model,
 * so RevalidateTargets, OnTrackLeaving and ForgetTargets replace or drop them.
 */
#include "UI/MidiViews/MidiControllersView.h"

#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiValueEvents.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "UI/ChildFrm.h"
#include "UI/WindowsApp.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpMidiValue.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiViews/MidiFrame.h"

#include <QtWidgets/QComboBox>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The low four bits of a channel message's status are its channel, so the code masks with 0xF0
// before comparing with the first two; meta events use 0xFF whole.
constexpr int kControllersStatusNote = 0x90;
constexpr int kControllersStatusControl = 0xB0;
constexpr int kControllersStatusMeta = 0xFF;
constexpr int kControllersMetaTempo = 0x51;
constexpr COLORREF kVelocityStemColor = 0x00AA00;
// A COLORREF holds blue, green and red from the high byte down, so this is orange.
constexpr COLORREF kLevelLineColor = 0x0080FF;

void MidiControllersCommandTable(CommandRegistry& registry)
{
    using V = CMidiControllersView;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(ID_NEXT_PAGE, L, &V::OnNextTrack, &V::OnUpdateNextTrack);
    registry.AddCommand<V>(ID_PREV_PAGE, L, &V::OnPreviousTrack, &V::OnUpdatePreviousTrack);
}

// Setting up this global registers the commands together with the program's other globals; the
// comma gives the bool its value.
const bool s_bMidiControllersCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiControllersView, MidiControllersCommandTable), true);

// The value a control change shows in the lane: controllers 0 to 31 hold 14
// bits of which the upper seven count, 32 to 63 their low seven bits.
int ControlDisplayValue(const CMidiControlEvent* pEvent)
{
    const int n = pEvent->GetController();
    if (n >= 0 && n <= 31)
        return pEvent->GetCoarseValue();
    if (n >= 32 && n <= 63)
        return pEvent->GetControlValue() & 0x7F;
    return pEvent->GetControlValue();
}

int TempoBeatsPerMinute(const CMidiTempo* pTempo)
{
    // 500000 microseconds per quarter give 120. The lower bound of 1 keeps a stored 0 from
    // dividing by zero.
    const int us = std::max(1, pTempo->GetMicrosecondsPerQuarter());
    return int(std::lround(60000000.0 / us));
}

} // namespace

IMPLEMENT_DYNCREATE(CMidiControllersView, CMidiViewBase)

CMidiControllersView::CMidiControllersView()
{
    // The vertical zoom is a start value: RecalcScrollSizes replaces it as soon as there is a
    // window.
    m_dHorzZoom = 0.25;
    m_dVertZoom = 1.0;
    m_dMinVertZoom = 0.01;
    m_nRulerLeft = 100;
}

CMidiControllersView::~CMidiControllersView()
{
    m_layout.clear();
}

// ---------------------------------------------------------------- values

int CMidiControllersView::TempoToUnits(int nBeatsPerMinute)
{
    // Maps 20 to 300 beats onto 127 down to 0, as y grows downwards. Integer division drops the
    // fraction: 120 gives -12700 / 280 = -45 and so 82.
    return (20 - nBeatsPerMinute) * 127 / 280 + 127;
}

int CMidiControllersView::UnitsToTempo(int y)
{
    // The inverse, again without the fraction: 82 gives 12600 / 127 = 99 and so 119, one below the
    // 120 that led to 82.
    return (127 - y) * 280 / 127 + 20;
}

int CMidiControllersView::RulerStep(int nRange, int nHeight)
{
    if (nHeight <= 0)
        return 100;
    // The number of values that 15 pixels cover; the first step not below it is taken. A range of
    // 280 on 200 pixels gives 21 and so a step of 50.
    const int nWanted = int(std::ceil(double(nRange) / nHeight * 15.0));
    for (int nStep : {1, 2, 5, 10, 20, 50, 100}) {
        if (nStep >= nWanted)
            return nStep;
    }
    return 100;
}

int CMidiControllersView::ValueToUnits(int nValue) const
{
    return m_nLaneMode == kModeTempo ? TempoToUnits(nValue) : 127 - nValue;
}

int CMidiControllersView::LevelBefore(size_t nCell) const
{
    // m_carried[n] is the level at the end of cell n, so a cell starts with the entry before its
    // own; cell 0 starts with the lane's default.
    if (nCell > 0 && nCell - 1 < m_carried.size())
        return m_carried[nCell - 1];
    return m_nLaneMode == kModeTempo ? kDefaultTempo : kDefaultLevel;
}

void CMidiControllersView::ResetCarriedValues()
{
    const size_t nCells = m_layout.empty() ? 0 : m_layout.front().size();
    m_carried.assign(nCells, m_nLaneMode == kModeTempo ? kDefaultTempo : kDefaultLevel);
}

// ---------------------------------------------------------------- track

CMidiMeasure* CMidiControllersView::GetRowMeasure(CMidiSystem* pSystem, int /*nRow*/) const
{
    if (pSystem == nullptr)
        return nullptr;
    // The tempo lives in the part's control track.
    if (m_nLaneMode == kModeTempo)
        return pSystem->GetMeasure(0);
    return m_pTrack != nullptr ? pSystem->GetTrackMeasure(m_pTrack) : nullptr;
}

void CMidiControllersView::SetPart(CMidiPart* pPart)
{
    // Cleared before the base call, so that a layout made there does not use a track of the old
    // part.
    m_pTrack = nullptr;
    CMidiViewBase::SetPart(pPart);
    CMidiTrack* pTrack = nullptr;
    if (pPart != nullptr && pPart->GetTrackCount() > 0) {
        // In format 1 a part's first track is its control track.
        const CMidi* pMidi = GetMidi();
        const bool bFormat0 = pMidi != nullptr && pMidi->GetFileFormat() == 0;
        pTrack = pPart->GetTrack(bFormat0 ? 0 : 1);
    }
    SetTrack(pTrack);
}

void CMidiControllersView::SetTrack(CMidiTrack* pTrack)
{
    m_pTrack = nullptr;
    if (pTrack != nullptr)
        CMidiViewBase::SetPart(pTrack->GetPart());
    m_pTrack = pTrack;
    // The index outlives a null track: RevalidateTargets finds the track's successor by it after
    // the model was rebuilt.
    if (pTrack != nullptr)
        m_nTrackIndex = pTrack->GetIndex();
    UpdateTitle();
    RecalcScrollSizes();
    RebuildLayout();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
    if (auto* pFrame = GetSafeHwnd() != nullptr ? dynamic_cast<CMidiFrame*>(GetParentFrame()) : nullptr)
        pFrame->SyncPanes(this);
}

void CMidiControllersView::UpdateTitle()
{
    // In the piano roll's frame the upper view names the track; alone the
    // controllers view names it itself.
    auto* pFrame = GetSafeHwnd() != nullptr ? dynamic_cast<CChildFrame*>(GetParentFrame()) : nullptr;
    if (pFrame == nullptr || dynamic_cast<CMidiFrame*>(pFrame) != nullptr)
        return;
    const CString strTitle = m_pTrack != nullptr ? m_pTrack->GetTitle(false) : CString();
    pFrame->m_strTitleSuffix = strTitle.IsEmpty() ? CString() : CString(" : ") + strTitle;
    pFrame->OnUpdateFrameTitle(TRUE);
}


// ---------------------------------------------------------------- lane mode

void CMidiControllersView::SetLaneMode(int nMode)
{
    nMode = std::clamp(nMode, 0, 128);
    // Setting the chooser's entry tells nobody: the lane follows here.
    if (m_pChooser != nullptr && m_pChooser->GetSafeHwnd() != nullptr)
        m_pChooser->SetCurSel(nMode);
    OnControllerChanged(nMode);
}

void CMidiControllersView::OnControllerChanged(int nIndex)
{
    // A combo box reports -1 when nothing is selected; the lane then stays as it is.
    if (nIndex < 0)
        return;
    m_nLaneMode = nIndex;
    RebuildLayout();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// ---------------------------------------------------------------- layout

void CMidiControllersView::RebuildLayout()
{
    // FillMeasureRect builds these levels from left to right and reads the ones before, so old
    // entries must be gone first.
    m_carried.clear();
    CMidiViewBase::RebuildLayout();
    // Cells without a measure carry the level on.
    const size_t nCells = m_layout.empty() ? 0 : m_layout.front().size();
    while (m_carried.size() < nCells)
        m_carried.push_back(LevelBefore(m_carried.size()));
}

// Fills one cell with items whose x is relative to the cell's left edge: one stem per struck note,
// or one level line per change. It relies on the base adding the cells from left to right, since a
// cell takes its starting level from the one before.
void CMidiControllersView::FillMeasureRect(CMidiMeasureRect* pCell, CMidiMeasure* pMeasure, int /*nRow*/)
{
    pCell->Clear();
    if (pMeasure == nullptr || m_layout.empty() || m_layout.front().empty())
        return;
    // The cell was just added: it is the last of the lane.
    const size_t nCell = m_layout.front().size() - 1;
    // Cells without a measure may have been added since the last call; they get the level that
    // came before them.
    while (m_carried.size() < nCell)
        m_carried.push_back(LevelBefore(m_carried.size()));
    m_carried.resize(nCell + 1);
    int nLevel = LevelBefore(nCell);
    // Stored at once, so that a cell without changes passes its level on.
    m_carried[nCell] = nLevel;
    const CMidiSystem* pSystem = pMeasure->GetSystem();
    // The start of this pass within the measure's time. A system that starts at 3840 and has bars
    // of 1920 has its second pass at 5760: r is 1920, and an event at 2400 gets t = 480.
    const int r = pCell->left - (pSystem != nullptr ? pSystem->GetStart() : 0);
    const int L = pCell->Width();
    const int nMode = m_nTimeMode == kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED;
    const bool bFirstSystem = pSystem != nullptr && pSystem->GetPrev() == nullptr && r == 0;
    if (m_nLaneMode == kModeVelocity) {
        if (m_pTrack == nullptr)
            return;
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
            // A note tied to an earlier one is not struck again, so it gets no stem.
            if ((pEvent->GetStoredStatus() & 0xF0) != kControllersStatusNote || pNote == nullptr
                || !IsEventShown(pNote) || pNote->GetTiePrevious() != nullptr)
                continue;
            const int t = (nMode == MIDI_MODE_NOMINAL ? pNote->GetNominalTimeOffset() : pNote->GetTimeOffset()) - r;
            if (t < 0)
                continue;
            if (t >= L || pNote->GetDurationByMode(nMode) <= 0)
                break;
            auto pRect = std::make_unique<CMidiRect>(pNote);
            // The stem is two ticks wide around the note's start; DrawItems and DrawVelocities get
            // the start back as left + 1.
            pRect->SetRect(t - 1, 127 - pNote->GetVelocityByMode(nMode), t + 1, kLaneUnits);
            pRect->m_crFill = kVelocityStemColor;
            pCell->AddRect(std::move(pRect));
        }
        return;
    }
    const int nController = GetController();
    int nPrevTime = 0;
    bool bFirst = true;
    // Each item is the level before a change and ends at it. In a controller lane with 40 carried
    // in, changes to 64 at 480 and 100 at 960 give items 0 to 480 at y 87 and 480 to 960 at y 63,
    // and 100 is carried on.
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        int nValue = 0;
        if (m_nLaneMode == kModeTempo) {
            const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent);
            if (pTempo == nullptr || pEvent->GetStoredStatus() != kControllersStatusMeta
                || pEvent->GetType() != kControllersMetaTempo)
                continue;
            nValue = TempoBeatsPerMinute(pTempo);
        } else {
            const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent);
            if (pControl == nullptr || (pEvent->GetStoredStatus() & 0xF0) != kControllersStatusControl
                || pControl->GetController() != nController || !IsEventShown(pEvent))
                continue;
            nValue = ControlDisplayValue(pControl);
        }
        const int t = (nMode == MIDI_MODE_NOMINAL ? pEvent->GetNominalTimeOffset() : pEvent->GetTimeOffset()) - r;
        if (t < 0)
            continue;
        // A change exactly at the cell's end still counts, so the next cell starts with its value.
        // The break needs the events in time order.
        if (t > L)
            break;
        // A lane of controllers starts at the first value it is given.
        if (bFirst && bFirstSystem && m_nLaneMode != kModeTempo)
            nLevel = nValue;
        bFirst = false;
        const int y = ValueToUnits(nLevel);
        auto pRect = std::make_unique<CMidiRect>(pEvent);
        pRect->SetRect(nPrevTime, y, t, y);
        pRect->m_crFill = kLevelLineColor;
        pCell->AddRect(std::move(pRect));
        nPrevTime = t;
        nLevel = nValue;
        m_carried[nCell] = nValue;
    }
}

void CMidiControllersView::RecalcScrollSizes()
{
    CMidiViewBase::RecalcScrollSizes();
    if (GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    // The lane's units are spread over the height below the ruler. The base then runs again, since
    // its first result came from the old zoom.
    SetVertZoom(double(client.Height() - m_nRulerTop) / kLaneUnits);
    CMidiViewBase::RecalcScrollSizes();
}

void CMidiControllersView::SetHeaderHeight(int nHeight)
{
    const int nOld = m_nRulerTop;
    CMidiViewBase::SetHeaderHeight(nHeight);
    if (m_nRulerTop != nOld && m_pChooser != nullptr)
        m_pChooser->Reposition(m_nRulerLeft, m_nRulerTop);
}

void CMidiControllersView::SetLeftColumnWidth(int nWidth)
{
    const int nOld = m_nRulerLeft;
    CMidiViewBase::SetLeftColumnWidth(nWidth);
    if (m_nRulerLeft != nOld && m_pChooser != nullptr)
        m_pChooser->Reposition(m_nRulerLeft, m_nRulerTop);
}

// ---------------------------------------------------------------- drawing

void CMidiControllersView::DrawRowHeader(CDC* pDC, int y0, int y1, int /*nRow*/)
{
    CPen pen(PS_SOLID, 1, 0x000000);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(0, y1);
    pDC->LineTo(m_nRulerLeft - 1, y1);
    CFont font;
    font.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans Serif");
    CFont* pOldFont = pDC->SelectObject(&font);
    const int nMin = m_nLaneMode == kModeTempo ? kMinTempo : 0;
    const int nMax = m_nLaneMode == kModeTempo ? kMaxTempo : kLaneUnits;
    const int nRange = nMax - nMin;
    const int nHeight = y1 - y0;
    const int nStep = RulerStep(nRange, nHeight);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // Rounds the lowest value up to a multiple of the step: from 20 with a step of 50 the labels
    // start at 50. The top value gets none.
    for (int g = (nMin + nStep - 1) / nStep * nStep; g < nMax; g += nStep) {
        const int y = y1 - int(double(g - nMin) / nRange * nHeight);
        // Room for three digits right of the tick.
        pDC->MoveTo(0, y);
        pDC->LineTo(m_nRulerLeft - 45, y);
        CString strValue;
        strValue.Format("%d", g);
        CRect rectText(m_nRulerLeft - 45, y - 10, m_nRulerLeft - 5, y + 10);
        pDC->DrawText(strValue, &rectText, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    // Font and pen are local objects and must be deselected before they are destroyed.
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    pDC->SelectObject(pOldPen);
}

void CMidiControllersView::DrawItems(CDC* pDC)
{
    if (m_layout.empty())
        return;
    const auto& cells = m_layout.front();
    const bool bVelocity = m_nLaneMode == kModeVelocity;
    CPen pen(PS_SOLID, 3, bVelocity ? kVelocityStemColor : kLevelLineColor);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const double sx = m_dHorzZoom;
    const double sy = m_dVertZoom;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CMidiMeasureRect& cell = *cells[i];
        const int x0 = int(cell.left * sx);
        const int x1 = int(cell.right * sx);
        const auto& items = cell.GetItems();
        if (bVelocity) {
            for (const auto& pItem : items) {
                const int x = int((pItem->left + 1) * sx) + x0;
                pDC->MoveTo(x, int(pItem->top * sy));
                pDC->LineTo(x, int(pItem->bottom * sy));
            }
            continue;
        }
        // A step line: each change's old level up to it, then the rise or
        // fall to the next level; the last level runs on to the cell's end.
        const int yCarried = int(ValueToUnits(i < m_carried.size() ? m_carried[i] : LevelBefore(i)) * sy);
        // No change in the cell: one line at the carried level joins its neighbours.
        if (items.empty()) {
            pDC->MoveTo(x0, yCarried);
            pDC->LineTo(x1, yCarried);
            continue;
        }
        for (size_t k = 0; k < items.size(); ++k) {
            const CMidiRect& item = *items[k];
            pDC->MoveTo(int(item.left * sx) + x0, int(item.top * sy));
            pDC->LineTo(int(item.right * sx) + x0, int(item.bottom * sy));
            // The new level is where the next item lies; after the last change it is the level at
            // the cell's end.
            const int yNext = k + 1 < items.size() ? int(items[k + 1]->top * sy) : yCarried;
            pDC->LineTo(int(item.right * sx) + x0, yNext);
        }
        pDC->LineTo(x1, yCarried);
    }
    pDC->SelectObject(pOldPen);
}

// ---------------------------------------------------------------- editing

CMidiMeasureRect* CMidiControllersView::CellAtTime(int nTick) const
{
    if (m_layout.empty())
        return nullptr;
    for (const auto& pCell : m_layout.front()) {
        // The right edge is excluded, so a tick on a border belongs to the later cell.
        if (pCell->left <= nTick && nTick < pCell->right)
            return pCell.get();
    }
    return nullptr;
}

int CMidiControllersView::MeasureTimeInCell(const CMidiMeasureRect& cell, int nTick)
{
    // A cell of a later pass of a system lies that many bar lengths on.
    const CMidiMeasure* pMeasure = cell.GetMeasure();
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    const int r = cell.left - (pSystem != nullptr ? pSystem->GetStart() : 0);
    // This comes to nTick minus the system's start: tick 6000 in a second pass from 5760, of a
    // system at 3840, gives 240 + 1920 = 2160.
    return nTick - cell.left + r;
}

// Takes the first instrument found along the track, in the order of measures and events;
// SetControllerAt gives it to a new controller event. Null when no event has one.
CMidiInstrument* CMidiControllersView::GetTrackInstrument() const
{
    for (CMidiMeasure* pMeasure = m_pTrack != nullptr ? m_pTrack->GetFirstMeasure() : nullptr; pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
            if (pChannelEvent != nullptr && pChannelEvent->GetInstrument() != nullptr)
                return pChannelEvent->GetInstrument();
        }
    }
    return nullptr;
}

// Draws a straight line from the last mouse point to the present one and gives the notes under it
// the height of the line at their start. It works on the cell at the right-hand end; points are in
// ticks and lane units.
void CMidiControllersView::DrawVelocities(CPoint q, CPoint p)
{
    // Equal ticks would divide by zero in the interpolation below.
    if (q.x == p.x)
        return;
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pTransaction == nullptr)
        return;
    q.y = std::clamp(q.y, 0, 127);
    p.y = std::clamp(p.y, 0, 127);
    const CPoint a = q.x < p.x ? q : p;
    const CPoint b = q.x < p.x ? p : q;
    CMidiMeasureRect* pCell = CellAtTime(b.x);
    if (pCell == nullptr || pCell->GetMeasure() == nullptr)
        return;
    CMidiRect* pLast = nullptr;
    for (const auto& pItem : pCell->GetItems()) {
        const int n = pItem->left + 1 + pCell->left;
        auto* pNote = dynamic_cast<CMidiNote*>(pItem->GetObject());
        if (pNote == nullptr || n < a.x || n > b.x)
            continue;
        // From (100, 27) to (200, 77) a note at 150 gets o = 27 + 50 * 50 / 100 = 52, thus
        // velocity 75.
        const int o = a.y + (b.y - a.y) * (n - a.x) / (b.x - a.x);
        const int v = std::clamp(127 - o, 0, 127);
        if (v != pNote->GetNominalVelocity() || v != pNote->GetVelocity())
            pTransaction->Execute(new COpMidiNoteVelocityChg(pNote, v, v));
        // The stem is moved by hand, so the layout need not be made again during the drag.
        pItem->top = 127 - v;
        pLast = pItem.get();
    }
    if (pLast != nullptr)
        m_pHotItem = pLast;
    Invalidate(FALSE);
}

// Sets *ppCell when it returns a measure and leaves it untouched otherwise, so callers test the
// measure first.
CMidiMeasure* CMidiControllersView::EditableMeasureAt(CPoint point, CMidiMeasureRect** ppCell) const
{
    CMidiMeasureRect* pCell = CellAtTime(point.x);
    CMidiMeasure* pMeasure = pCell != nullptr ? pCell->GetMeasure() : nullptr;
    // A system played more than once is never edited.
    if (pMeasure == nullptr || pMeasure->GetSystem() == nullptr || pMeasure->GetSystem()->GetBarCount() > 1)
        return nullptr;
    *ppCell = pCell;
    return pMeasure;
}

// Looks for an event at exactly this tick. The two setters change the one found, so a second click
// at the tick does not add another.
CMidiTrackEvent* CMidiControllersView::FindLaneEventAt(CMidiMeasure* pMeasure, int nOffset) const
{
    const int L = pMeasure->GetLength();
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        if (pEvent->GetNominalTimeOffset() > L)
            break;
        if (pEvent->GetNominalTimeOffset() == nOffset && IsLaneEvent(pEvent))
            return pEvent;
    }
    return nullptr;
}

bool CMidiControllersView::IsLaneEvent(const CMidiTrackEvent* pEvent) const
{
    if (m_nLaneMode == kModeTempo)
        return dynamic_cast<const CMidiTempo*>(pEvent) != nullptr;
    const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent);
    return m_nLaneMode != kModeVelocity && pControl != nullptr && pControl->GetController() == GetController();
}

// The transaction is used without a test, so the callers check it first. The new event still lacks
// its value, which they set with a second operation in the same step.
CMidiTrackEvent* CMidiControllersView::InsertLaneEvent(CMidiMeasure* pMeasure, int nOffset)
{
    CTransaction* pTransaction = GetMidi()->GetTransaction();
    // The id is drawn beforehand so that the event made by the operation can be looked up by it
    // afterwards.
    const int nId = int(pTransaction->NewObjectId());
    const bool bTempo = m_nLaneMode == kModeTempo;
    if (!pTransaction->Execute(new COpMidiEventIns(pMeasure, nId, nOffset,
                                                   bTempo ? kControllersStatusMeta : kControllersStatusControl,
                                                   bTempo ? kControllersMetaTempo : GetController())))
        return nullptr;
    return pMeasure->FindEventById(nId);
}

void CMidiControllersView::SetControllerAt(CPoint point)
{
    CMidi* pMidi = GetMidi();
    CMidiMeasureRect* pCell = nullptr;
    CMidiMeasure* pMeasure = m_nLaneMode >= 2 ? EditableMeasureAt(point, &pCell) : nullptr;
    if (pMidi == nullptr || pMidi->GetTransaction() == nullptr || pMeasure == nullptr)
        return;
    CTransaction* pTransaction = pMidi->GetTransaction();
    const int nController = GetController();
    const int t = MeasureTimeInCell(*pCell, point.x);
    // The top of the lane is 127. Controllers 0 to 31 keep the value in the upper seven of 14
    // bits: y 27 gives 100, stored as 12800.
    int nValue = 127 - std::clamp(point.y, 0, 127);
    if (nController >= 0 && nController <= 31)
        nValue <<= 7;
    auto* pFound = dynamic_cast<CMidiControlEvent*>(FindLaneEventAt(pMeasure, t));
    int nInstrumentId = COpMidiControlChg::kNoInstrument;
    // A new event gets the track's instrument; one that was there keeps its own.
    if (pFound == nullptr) {
        pFound = dynamic_cast<CMidiControlEvent*>(InsertLaneEvent(pMeasure, t));
        CMidiInstrument* pInstrument = GetTrackInstrument();
        nInstrumentId = pInstrument != nullptr ? pInstrument->GetId() : COpMidiControlChg::kNoInstrument;
    } else if (pFound->GetInstrument() != nullptr) {
        nInstrumentId = pFound->GetInstrument()->GetId();
    }
    if (pFound == nullptr)
        return;
    // The instrument is compared too, so that a new event which already has the wanted value still
    // gets its instrument. Without a difference no operation is made.
    if (pFound->GetControlValue() != nValue || pFound->GetController() != nController
        || (pFound->GetInstrument() == nullptr) != (nInstrumentId == COpMidiControlChg::kNoInstrument))
        pTransaction->Execute(new COpMidiControlChg(pFound, nController, nValue, nInstrumentId));
    // This can make the cells again, so pCell must not be used after it.
    UpdateDocumentViews(kMidiHintRebuild);
}

void CMidiControllersView::SetTempoAt(CPoint point)
{
    CMidi* pMidi = GetMidi();
    CMidiMeasureRect* pCell = nullptr;
    CMidiMeasure* pMeasure = m_nLaneMode == kModeTempo ? EditableMeasureAt(point, &pCell) : nullptr;
    if (pMidi == nullptr || pMidi->GetTransaction() == nullptr || pMeasure == nullptr)
        return;
    // y 82 gives 119 beats and so 60000000 / 119 = 504201 microseconds per quarter.
    const int nMicroseconds = 60000000 / std::max(1, UnitsToTempo(std::clamp(point.y, 0, 127)));
    const int t = MeasureTimeInCell(*pCell, point.x);
    CMidiTrackEvent* pEvent = FindLaneEventAt(pMeasure, t);
    if (pEvent == nullptr)
        pEvent = InsertLaneEvent(pMeasure, t);
    auto* pTempo = dynamic_cast<CMidiTempo*>(pEvent);
    if (pTempo != nullptr && pTempo->GetMicrosecondsPerQuarter() != nMicroseconds)
        pMidi->GetTransaction()->Execute(new COpMidiTempoChg(pTempo, nMicroseconds));
    UpdateDocumentViews(kMidiHintRebuild);
}

// Deletes the lane's events from a.x to b.x, the end included and the start if bWithStart is set.
// a must not lie right of b. Returns whether an event was deleted; refreshing the views is left to
// the caller.
bool CMidiControllersView::EraseLaneEvents(CPoint a, CPoint b, bool bWithStart)
{
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pTransaction == nullptr || m_layout.empty() || m_layout.front().empty() || m_nLaneMode == kModeVelocity)
        return false;
    bool bErased = false;
    for (const auto& pCell : m_layout.front()) {
        CMidiMeasure* pMeasure = pCell->GetMeasure();
        if (pMeasure == nullptr || pCell->right <= a.x || pCell->left > b.x)
            continue;
        if (pMeasure->GetSystem() == nullptr || pMeasure->GetSystem()->GetBarCount() > 1)
            continue;
        const int nSystemStart = pCell->left - MeasureTimeInCell(*pCell, pCell->left);
        // Collected first, as deleting during the walk would change the list being walked.
        std::vector<CMidiTrackEvent*> doomed;
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const int nTick = pEvent->GetNominalTimeOffset() + nSystemStart;
            // The opening tempo is the piece's own: it is changed, never
            // taken away.
            if (IsLaneEvent(pEvent) && pEvent != pMidi->GetTempoEvent() && (nTick > a.x || (bWithStart && nTick == a.x))
                && nTick <= b.x)
                doomed.push_back(pEvent);
        }
        for (CMidiTrackEvent* pEvent : doomed) {
            // Its values first, so that undo makes it again whole.
            if (auto* pTempo = dynamic_cast<CMidiTempo*>(pEvent)) {
                pTransaction->Execute(new COpMidiTempoChg(pTempo, pTempo->GetMicrosecondsPerQuarter()));
            } else if (auto* pControl = dynamic_cast<CMidiControlEvent*>(pEvent)) {
                const int nInstrumentId = pControl->GetInstrument() != nullptr ? pControl->GetInstrument()->GetId()
                                                                                : COpMidiControlChg::kNoInstrument;
                pTransaction->Execute(new COpMidiControlChg(pControl, pControl->GetController(),
                                                            pControl->GetControlValue(), nInstrumentId));
            }
            // Execute stands on the left of the ||, so it runs even when an earlier event was
            // already erased.
            bErased = pTransaction->Execute(new COpMidiEventDel(pEvent)) || bErased;
        }
    }
    return bErased;
}

bool CMidiControllersView::EraseControllers(CPoint a, CPoint b)
{
    // Leaving out the start keeps the value that the step before set there on the way to the
    // right.
    return m_nLaneMode >= 2 && EraseLaneEvents(a, b, false);
}

bool CMidiControllersView::EraseTempos(CPoint a, CPoint b)
{
    return m_nLaneMode == kModeTempo && EraseLaneEvents(a, b, true);
}

// Gives the undo label for drawing in this lane, or 0 when it cannot be drawn in: the tempo needs
// a file without a score, velocities and controllers a track without a staff.
int CMidiControllersView::GetDrawLabel() const
{
    const CMidi* pMidi = GetMidi();
    if (m_nLaneMode == kModeTempo)
        return pMidi != nullptr && pMidi->GetScore() == nullptr ? kOpTempo : 0;
    if (m_pTrack == nullptr || m_pTrack->GetStaff() != nullptr)
        return 0;
    return m_nLaneMode == kModeVelocity ? kOpVelocity : kOpController;
}

// ---------------------------------------------------------------- window

int CMidiControllersView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMidiViewBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pChooser = std::make_unique<CGrCtControllerCmb>();
    if (m_pChooser->Create(this, m_nRulerLeft, m_nRulerTop)) {
        // Set before the signal is connected, so that this choice does not rebuild the layout
        // during creation.
        m_pChooser->SetCurSel(m_nLaneMode);
        m_pChooser->Reposition(m_nRulerLeft, m_nRulerTop);
        if (auto* pCombo = qobject_cast<QComboBox*>(m_pChooser->GetSafeHwnd())) {
            QObject::connect(pCombo, &QComboBox::currentIndexChanged, pCombo,
                             [this](int nIndex) { OnControllerChanged(nIndex); });
        }
    }
    return 0;
}

void CMidiControllersView::OnSize(UINT nType, int cx, int cy)
{
    CMidiViewBase::OnSize(nType, cx, cy);
    RecalcScrollSizes();
}

void CMidiControllersView::OnInitialUpdate()
{
    CMidiViewBase::OnInitialUpdate();
    if (m_pTrack == nullptr && m_pPart != nullptr)
        SetPart(m_pPart);
    RecalcScrollSizes();
    // Scrolled along time with the view above it.
    SetScrollBarVisible(SB_HORZ, true);
}

bool CMidiControllersView::RevalidateTargets()
{
    // Part and index are kept, because the base may put another part into m_pPart.
    CMidiPart* pPart = m_pPart;
    const int nTrack = m_nTrackIndex;
    // A part that left the file took its tracks along, so the pointer is dropped before something
    // follows it.
    if (const CMidi* pMidi = GetMidi(); pMidi == nullptr || pMidi->IndexOfPart(m_pPart) < 0)
        m_pTrack = nullptr;
    if (!CMidiViewBase::RevalidateTargets()) {
        m_pTrack = nullptr;
        return false;
    }
    if (pPart == m_pPart && m_pPart->IndexOfTrack(m_pTrack) >= 0)
        return true;
    // The model was rebuilt: the track at the same place of the new part.
    m_bTargetsReplaced = true;
    // The index is cut to the new part's tracks. The inner max keeps the upper bound from being -1
    // for a part without tracks, which std::clamp does not allow.
    m_pTrack = m_pPart->GetTrack(std::clamp(nTrack, 0, std::max(0, m_pPart->GetTrackCount() - 1)));
    UpdateTitle();
    return m_pTrack != nullptr;
}

void CMidiControllersView::ForgetTargets()
{
    m_pTrack = nullptr;
    CMidiViewBase::ForgetTargets();
}

void CMidiControllersView::OnTrackLeaving(CMidiTrack* pTrack)
{
    if (pTrack == nullptr || pTrack != m_pTrack)
        return;
    if (CMidiTrack* pInstead = GetTrackInsteadOfLeaving())
        SetTrack(pInstead);
    else
        ForgetTargets();
}

void CMidiControllersView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (lHint == kMidiHintTrackRemoved || lHint == kMidiHintTrackInserted) {
        UpdateTitle();
        return;
    }
    if (m_pTrack == nullptr && !IsMidiStructureHint(lHint) && !TakesTargetsAgainOn(lHint))
        return;
    if (lHint != kMidiHintPlayHighlight && lHint != kMidiHintPlayTime && m_pChooser != nullptr)
        m_pChooser->Reposition(m_nRulerLeft, m_nRulerTop);
    CMidiViewBase::OnUpdate(pSender, lHint, pHint);
}

void CMidiControllersView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pChooser == nullptr)
        return;
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    // The operations write at notated offsets, so drawing is limited to notated time; a press in
    // the header, the left column or one of the two other modes goes to the base.
    if (m_nTimeMode != kTimeModeNotated || IsShuttleMode() || IsZoomMode() || pTransaction == nullptr || point.x < m_nRulerLeft
        || point.y < m_nRulerTop) {
        CMidiViewBase::OnLButtonDown(nFlags, point);
        return;
    }
    if (m_pTrack == nullptr || !m_pTrack->IsEditable())
        return;
    // What the score holds (a staff's track, the tempo of a score) is
    // notated again from the MIDI side only once its measures can be.
    const int nLabel = GetDrawLabel();
    if (nLabel == 0) {
        ReportCommandNotAvailable(UINT(m_nLaneMode == kModeTempo      ? kOpTempo
                                       : m_nLaneMode == kModeVelocity ? kOpVelocity
                                                                      : kOpController));
        return;
    }
    const CPoint model = ClientToModel(point);
    // Stays open until OnLButtonUp, which puts the drag into one undo step.
    pTransaction->Begin(nLabel);
    if (m_nLaneMode == kModeTempo) {
        // OnMouseMove uses this level for the whole of a drag to the left, whatever the mouse's
        // height.
        m_nTempoLevel = std::clamp(model.y, 0, 127);
        SetTempoAt(model);
    } else if (m_nLaneMode != kModeVelocity) {
        SetControllerAt(model);
    }
    // A press in the velocity lane has changed nothing yet: DrawVelocities needs two points.
    m_bDrawing = true;
    m_ptLast = point;
    // With the capture the release arrives even outside the window, so the transaction is ended.
    SetCapture();
}

void CMidiControllersView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDrawing) {
        CMidiViewBase::OnMouseMove(nFlags, point);
        return;
    }
    m_ptLastMouse = point;
    CPoint p = ClientToModel(point);
    CPoint q = ClientToModel(m_ptLast);
    if (m_nLaneMode == kModeVelocity) {
        DrawVelocities(q, p);
    } else if (m_nLaneMode == kModeTempo) {
        // Leftwards the level of the press is laid over what the mouse
        // passes; rightwards the changes passed are taken away.
        if (p.x < q.x) {
            p.y = q.y = m_nTempoLevel;
            // Both ends are erased, since SetTempoAt then puts the level at p.
            EraseTempos(p, q);
            SetTempoAt(p);
        } else if (p.x > q.x && EraseTempos(q, p)) {
            UpdateDocumentViews(kMidiHintRebuild);
        }
    } else if (p.x != q.x) {
        const CPoint a = p.x < q.x ? p : q;
        const CPoint b = p.x < q.x ? q : p;
        // What the mouse passed is cleared first; then the right-hand end gets its value,
        // whichever way the mouse goes.
        EraseControllers(a, b);
        SetControllerAt(b);
    }
    m_ptLast = point;
}

void CMidiControllersView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDrawing) {
        CMidiViewBase::OnLButtonUp(nFlags, point);
        return;
    }
    m_bDrawing = false;
    ReleaseCapture();
    if (CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->GetTransaction() != nullptr)
        pMidi->GetTransaction()->End();
    // A velocity drag has moved stems without a rebuild; here the views catch up with the model.
    UpdateDocumentViews(kMidiHintRebuild);
}

} // namespace qv
