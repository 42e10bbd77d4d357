/*
 * Shows one part of the MIDI model as rows of measure cells over time and turns mouse input into
 * scrolling, zooming, marking, scrubbing and note edits. Changes arrive in OnUpdate, which first
 * checks that the part still belongs to the model; RebuildLayout then fills m_layout with cells in
 * ticks and row units, and drawing and hit testing multiply by the two zooms when they run.
 * m_layout owns the cells, while the hot item pointers and m_itemsByEvent merely point into it and
 * must not outlive them. A button press sets one tracking flag, OnMouseMove and the timer carry it
 * on, and OnLButtonUp ends it. A note drag goes from BeginNoteDrag through TrackNoteDrag to
 * FinishNoteDrag inside one open transaction.
 */
#include "UI/MidiViews/MidiViewBase.h"

#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiNote.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/PlayHints.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/NotePreview.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Note.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Score.h"
#include "UI/MidiViews/MidiEventEditing.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiRect.h"

#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv {

namespace {

// The autoscroll timer of a drag outside the content area.
constexpr UINT_PTR kMidiViewAutoScrollTimer = 2;
// Point sizes above which the fonts stop growing with the zoom.
constexpr int kMidiViewLargestFontPoints = 20;

// One switch for all views of the program, on at start. While it is on, a press in the view scrubs
// playback instead of drawing a selection band, and BeginNoteDrag refuses to start.
bool s_bMidiShuttleMode = true;
// The frame's status bar and its pane of the time under the mouse.
constexpr int kMidiStatusPanes = 11;
// Index into the panes that OnCreate sizes; OnMouseMove writes the time there.
constexpr int kMidiStatusTimePane = 3;

// Ties the view-level commands to members of this class. The two list commands and the file
// settings come without an update handler; the others also report their enabled or checked state.
void MidiViewBaseCommandTable(CommandRegistry& registry)
{
    using V = CMidiViewBase;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(ID_EDIT_UNDO, L, &V::OnUndo, &V::OnUpdateUndo);
    registry.AddCommand<V>(ID_EDIT_REDO, L, &V::OnRedo, &V::OnUpdateRedo);
    registry.AddCommand<V>(ID_UNDO_LIST, L, &V::OnUndoList);
    registry.AddCommand<V>(ID_REDO_LIST, L, &V::OnRedoList);
    registry.AddCommand<V>(ID_SHUTTLE, L, &V::OnShuttle, &V::OnUpdateShuttle);
    registry.AddCommand<V>(ID_ZOOM_TOOL, L, &V::OnZoomMode, &V::OnUpdateZoomMode);
    registry.AddCommand<V>(ID_MIDI_FILE_SETTINGS, L, &V::OnFileSettings);
}

// The comma expression runs the registration during static initialisation and then yields true.
// The constant has no other use than to give that call a place to run.
const bool s_bMidiViewBaseCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiViewBase, MidiViewBaseCommandTable), true);

// A font's pixel height in points at the resolution, as MulDiv rounds.
int MidiViewPixelsToPoints(int nPixels, int nDpi)
{
    // For example 27 pixels at 96 dpi are 20.25 and give 20 points. Without a usable resolution
    // the pixel height is returned unchanged, which also keeps the division from a zero.
    return nDpi > 0 ? int(std::lround(double(nPixels) * 72.0 / nDpi)) : nPixels;
}

} // namespace

IMPLEMENT_DYNAMIC(CMidiViewBase, CMidiScrView)

CMidiViewBase::CMidiViewBase()
{
    // Both ruler sizes are client pixels and do not grow with the zoom; the content starts at this
    // corner.
    m_nRulerTop = 20;
    m_nRulerLeft = 50;
    m_penPlayCursor.CreatePen(PS_SOLID, 1, 0x80A000);
    m_penBeat.CreatePen(PS_SOLID, 1, 0xE08080);
    m_penBar.CreatePen(PS_SOLID, 1, 0x0000A0);
    m_penFrame.CreatePen(PS_SOLID, 2, 0x000000);
    m_penEditCursor.CreatePen(PS_SOLID, 1, 0x0000FF);
}

// The listener is taken off only if OnInitialUpdate put it on. The hot pointers are reset before
// the cells go, and the cells go while the view's other members still exist, because each cell was
// given this view when it was made.
CMidiViewBase::~CMidiViewBase()
{
    if (m_bFollowsPlayback)
        GetMidiPlayback()->RemoveListener(this);
    m_pHotItem = nullptr;
    m_pPrevHotItem = nullptr;
    m_layout.clear();
}

bool CMidiViewBase::IsShuttleMode()
{
    return s_bMidiShuttleMode;
}

void CMidiViewBase::SetShuttleMode(bool bOn)
{
    s_bMidiShuttleMode = bOn;
}

// Null without a document and also when the document is of another class, so callers get one test
// for both.
CScoreWindowDoc* CMidiViewBase::GetMidiDocument() const
{
    return dynamic_cast<CScoreWindowDoc*>(m_pDocument);
}

// A rebuild takes its own route because the MIDI views must have the new model before the other
// views refresh. The other hints go out with a null sender, so this view receives them too.
void CMidiViewBase::UpdateDocumentViews(LPARAM lHint)
{
    if (lHint == kMidiHintRebuild)
        RebuildMidiDocumentViews(m_pDocument);
    else if (CDocument* pDocument = m_pDocument)
        pDocument->UpdateAllViews(nullptr, lHint, nullptr);
}

// The index is remembered so that RevalidateTargets can find a successor when the model is made
// again. A null part leaves the old index and the m_bPartLeft flag as they are.
void CMidiViewBase::SetPart(CMidiPart* pPart)
{
    m_pPart = pPart;
    if (pPart != nullptr) {
        m_nPartIndex = pPart->GetPartIndex();
        m_bPartLeft = false;
    }
    UpdateTitle();
}

// Empty for no item and for an item without an event; ShowItemTip then hides the tip.
CString CMidiViewBase::GetItemTip(CMidiRect* pItem) const
{
    if (pItem == nullptr || pItem->GetObject() == nullptr)
        return CString();
    return pItem->GetObject()->GetDescription();
}

// Does nothing at this level. It is called when the part is set and when parts or tracks of the
// model come, go or change places.
void CMidiViewBase::UpdateTitle() {}

// Walks each way along the tie chain to the nearest piece that has an item and links there, so
// pieces without one are bridged: in a chain A, B, C with no item for B, the item of C is linked
// after that of A. Looking both ways makes the result independent of the order in which the pieces
// are laid out.
void CMidiViewBase::LinkTieChainItem(CMidiRect* pItem, CMidiNote* pNote) const
{
    for (CMidiNote* pPrev = pNote->GetTiePrevious(); pPrev != nullptr; pPrev = pPrev->GetTiePrevious()) {
        if (CMidiRect* pPrevItem = FindItem(pPrev)) {
            pItem->LinkAfter(pPrevItem);
            break;
        }
    }
    for (CMidiNote* pNext = pNote->GetTieNext(); pNext != nullptr; pNext = pNext->GetTieNext()) {
        if (CMidiRect* pNextItem = FindItem(pNext)) {
            pNextItem->LinkAfter(pItem);
            break;
        }
    }
}

// ---------------------------------------------------------------- items

CMidiRect* CMidiViewBase::FindItem(const CMidiTrackEvent* pEvent) const
{
    // An event that is not laid out simply gives null, so callers use this to ask whether the view
    // shows the event.
    auto it = m_itemsByEvent.find(pEvent);
    return it != m_itemsByEvent.end() ? it->second : nullptr;
}

// When an event is registered a second time the later item replaces the earlier one.
void CMidiViewBase::RegisterItem(CMidiTrackEvent* pEvent, CMidiRect* pRect)
{
    m_itemsByEvent[pEvent] = pRect;
}

// The entry is removed only while it still names this very item; otherwise an older item going
// away would take the newer one's entry with it. The hot pointers are cleared in the same step so
// that neither is left dangling.
void CMidiViewBase::UnregisterItem(CMidiTrackEvent* pEvent, CMidiRect* pRect)
{
    auto it = m_itemsByEvent.find(pEvent);
    if (it != m_itemsByEvent.end() && it->second == pRect)
        m_itemsByEvent.erase(it);
    if (m_pHotItem == pRect)
        m_pHotItem = nullptr;
    if (m_pPrevHotItem == pRect)
        m_pPrevHotItem = nullptr;
}

// Forgets the items without switching their highlight off. That suits callers about to destroy the
// cells; where the cells stay, as in OnSetCursor's zoom branch, the highlight is turned off first.
void CMidiViewBase::ClearHotItems()
{
    m_pHotItem = nullptr;
    m_pPrevHotItem = nullptr;
    m_nHotZone = 0;
}

// ---------------------------------------------------------------- layout

void CMidiViewBase::RebuildLayout()
{
    // The hot pointers go first because clearing m_layout destroys what they point to. Rows are
    // stored under their own number, so any rows before GetFirstRow remain empty vectors, and
    // readers of the layout have to expect empty rows. Without a part every row is empty.
    ClearHotItems();
    m_layout.clear();
    m_layout.resize(size_t(std::max(0, GetRowEnd())));
    if (m_pPart == nullptr)
        return;
    const int nFirst = GetFirstRow();
    int nStart = 0;
    for (CMidiSystem* pSystem = m_pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
        // A system repeated n times gives n columns of one pass each.
        const int nPasses = std::max(1, pSystem->GetBarCount());
        // With a bar length of 1920 and three passes the columns run 0 to 1920, 1920 to 3840 and
        // 3840 to 5760. A count of zero still gives one column.
        const int nPass = pSystem->GetBarLength();
        for (int nRepeat = 0; nRepeat < nPasses; ++nRepeat) {
            const int nEnd = nStart + nPass;
            int nTop = 0;
            for (int nRow = nFirst; nRow < GetRowEnd(); ++nRow) {
                // A row may have no measure in this system. It still gets a cell, so that the
                // columns of all rows stay aligned and the grid and header keep their widths.
                CMidiMeasure* pMeasure = GetRowMeasure(pSystem, nRow);
                auto pCell = std::make_unique<CMidiMeasureRect>(pMeasure, this);
                pCell->SetRect(nStart, nTop, nEnd, nTop + GetRowHeight(nRow));
                nTop = pCell->bottom;
                // The unique_ptr is empty after the move below, so this plain pointer carries the
                // cell on to FillMeasureRect, which runs once the cell has its place and its
                // rectangle.
                CMidiMeasureRect* pAdded = pCell.get();
                m_layout[size_t(nRow)].push_back(std::move(pCell));
                if (pMeasure != nullptr)
                    FillMeasureRect(pAdded, pMeasure, nRow);
            }
            nStart = nEnd;
        }
    }
}

// ---------------------------------------------------------------- coordinates

CRect CMidiViewBase::GetContentRect() const
{
    // Right and bottom stay 0 when there is no window, so the rectangle can then have a negative
    // width; code that scrolls checks for the window first.
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    return CRect(m_nRulerLeft, m_nRulerTop, client.right, client.bottom);
}

void CMidiViewBase::GetVisibleRange(int* pX, int* pY, int* pW, int* pH) const
{
    // The position is the scroll position in zoomed content pixels, but width and height are those
    // of the whole client area, rulers included. Visibility tests against their sum therefore
    // reach a little past the edge and do not cut off a cell that shows.
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    *pX = GetScrollPos(SB_HORZ);
    *pY = GetScrollPos(SB_VERT);
    *pW = client.Width();
    *pH = client.Height();
}

CPoint CMidiViewBase::ModelToClient(CPoint model) const
{
    // Scales first and cuts off the fraction, then adds whole pixels. With a zoom of 0.25, a left
    // ruler of 50 and a scroll position of 20, tick 480 lands at 120 + 50 - 20 = 150.
    return CPoint(int(model.x * m_dHorzZoom) + m_nRulerLeft - GetScrollPos(SB_HORZ),
                  int(model.y * m_dVertZoom) + m_nRulerTop - GetScrollPos(SB_VERT));
}

CRect CMidiViewBase::ModelToClientRect(const CRect& model) const
{
    // The corners are converted separately, so two rectangles that share an edge in the model
    // share it on screen as well.
    return CRect(ModelToClient(model.TopLeft()), ModelToClient(model.BottomRight()));
}

CPoint CMidiViewBase::ClientToModel(CPoint client) const
{
    // The inverse of ModelToClient: with the same figures client x 150 gives (150 + 20 - 50) /
    // 0.25 = tick 480. A point over a ruler can give a negative result, which is why callers that
    // need a time limit it to 0.
    return CPoint(int(double(client.x + GetScrollPos(SB_HORZ) - m_nRulerLeft) / m_dHorzZoom),
                  int(double(client.y + GetScrollPos(SB_VERT) - m_nRulerTop) / m_dVertZoom));
}

int CMidiViewBase::GetRowAtY(int y) const
{
    // Works in unzoomed units, and the first cell speaks for its row because all cells of a row
    // have the same top and bottom. Both edges count as inside, so on the line between two rows
    // the upper one wins. The result is -1 when no row is hit.
    const int nUnits = ClientToModel(CPoint(0, y)).y;
    for (int nRow = GetFirstRow(); nRow < GetRowEnd() && nRow < int(m_layout.size()); ++nRow) {
        if (m_layout[size_t(nRow)].empty())
            continue;
        const CMidiMeasureRect& cell = *m_layout[size_t(nRow)].front();
        if (cell.top <= nUnits && nUnits <= cell.bottom)
            return nRow;
    }
    return -1;
}

// The step in pixels by which a drag outside the content scrolls the view: half the pointer's
// distance from the edge, limited to what is left to scroll. A pointer 30 pixels past the right
// edge gives 15, or 10 if only 10 remain. Inside the content the result is zero.
CSize CMidiViewBase::GetAutoScrollDelta(CPoint p) const
{
    const CRect content = GetContentRect();
    const int sx = GetScrollPos(SB_HORZ);
    const int sy = GetScrollPos(SB_VERT);
    const int nMaxX = std::max(0, m_sizeContent.cx - content.Width());
    const int nMaxY = std::max(0, m_sizeContent.cy - content.Height());
    if (p.x <= content.left) {
        if (sx > 0)
            return CSize(std::max((p.x - content.left) / 2, -sx), 0);
        return CSize(0, 0);
    }
    // Vertical scrolling is considered only while x lies within the content. Beyond the left or
    // right edge the horizontal step decides alone, so one call never scrolls both ways.
    if (p.x < content.right) {
        if (p.y <= content.top && sy > 0)
            return CSize(0, std::max((p.y - content.top) / 2, -sy));
        if (p.y >= content.bottom && sy < nMaxY)
            return CSize(0, std::min((p.y - content.bottom) / 2, nMaxY - sy));
        return CSize(0, 0);
    }
    if (sx < nMaxX)
        return CSize(std::min((p.x - content.right) / 2, nMaxX - sx), 0);
    return CSize(0, 0);
}

// ---------------------------------------------------------------- zoom and scrolling

void CMidiViewBase::RecalcScrollSizes()
{
    // Must run after a change of part, zoom or row set, because scrolling is limited by
    // m_sizeContent. A view without a part takes the length of the longest part of the model. The
    // rulers are not part of the content size.
    m_nContentLength = 0;
    if (m_pPart != nullptr) {
        m_nContentLength = m_pPart->GetEndTime();
    } else if (CMidi* pMidi = GetMidi()) {
        for (int i = 0; i < pMidi->GetPartCount(); ++i)
            m_nContentLength = std::max(m_nContentLength, pMidi->GetPart(i)->GetEndTime());
    }
    int nRows = 0;
    for (int nRow = GetFirstRow(); nRow < GetRowEnd(); ++nRow)
        nRows += GetRowHeight(nRow);
    m_sizeContent = CSize(int(m_nContentLength * m_dHorzZoom), int(nRows * m_dVertZoom));
    // One scroll line is a tick's width rounded up to a whole pixel across, and half the first
    // row's height down: a row of 16 units at zoom 1.5 gives 12 pixels. Both steps stay at least
    // one pixel for positive zooms.
    const CSize line(int(std::ceil(m_dHorzZoom)),
                     std::max(1, int(std::ceil(GetRowHeight(GetFirstRow()) * m_dVertZoom * 0.5))));
    if (GetSafeHwnd() != nullptr)
        SetScrollSizes(m_sizeContent, line);
}

// The limits are copied before the zoom, since SetHorzZoom clamps against them. The flag comes
// along because these limits may already be scaled to the model's division, and OnInitialUpdate
// must not scale them a second time.
void CMidiViewBase::TakeHorzZoomOf(const CMidiViewBase& other)
{
    m_bZoomScaledToDivision = other.m_bZoomScaledToDivision;
    m_dMinHorzZoom = other.m_dMinHorzZoom;
    m_dMaxHorzZoom = other.m_dMaxHorzZoom;
    SetHorzZoom(other.m_dHorzZoom);
}

// The change flag is raised only for a real change after clamping, while the scroll sizes and the
// other pane are brought up to date in any case.
void CMidiViewBase::SetHorzZoom(double dZoom)
{
    const double dNew = std::clamp(dZoom, m_dMinHorzZoom, m_dMaxHorzZoom);
    if (dNew != m_dHorzZoom)
        m_bHorzZoomChanged = true;
    m_dHorzZoom = dNew;
    RecalcScrollSizes();
    SyncOtherPaneScale();
}

// Returns the zoom that was in force before. Unlike SetHorzZoom it leaves the scroll sizes alone,
// so the caller has to follow it with RecalcScrollSizes. The flag makes the next OnDraw choose a
// new row font.
double CMidiViewBase::SetVertZoom(double dZoom)
{
    const double dOld = m_dVertZoom;
    const double dNew = std::clamp(dZoom, m_dMinVertZoom, m_dMaxVertZoom);
    if (dNew != m_dVertZoom)
        m_bVertZoomChanged = true;
    m_dVertZoom = dNew;
    return dOld;
}

void CMidiViewBase::ScrollContentTo(int x, int y)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // The target is limited with m_sizeContent, so after a zoom the sizes must be recalculated
    // before this is called. Content smaller than the window stays at 0.
    const CRect content = GetContentRect();
    const int nMaxX = std::max(0, m_sizeContent.cx - content.Width());
    const int nMaxY = std::max(0, m_sizeContent.cy - content.Height());
    ScrollToPosition(CPoint(std::clamp(x, 0, nMaxX), std::clamp(y, 0, nMaxY)));
    Invalidate(FALSE);
    SyncOtherPaneScale();
}

void CMidiViewBase::ZoomAt(double dHorzZoom, double dVertZoom, CPoint p)
{
    const CRect content = GetContentRect();
    const CPoint c((content.left + content.right) / 2, (content.top + content.bottom) / 2);
    // Positions and zooms are noted before anything changes: the point under p can be found only
    // with the old values, and setting new scroll sizes may move the scroll position.
    const int sx = GetScrollPos(SB_HORZ);
    const int sy = GetScrollPos(SB_VERT);
    const double dOldH = m_dHorzZoom;
    const double dOldV = m_dVertZoom;
    SetHorzZoom(dHorzZoom);
    SetVertZoom(dVertZoom);
    RecalcScrollSizes();
    // Brings the point under p to the middle of the content. With p.x 350, a ruler of 50, no
    // scrolling, a middle at 250 and the zoom doubled, the point moves from 300 to 600 content
    // pixels, and scrolling to 600 - 200 = 400 shows it at 250. The members are read again here
    // because clamping may have altered the requested zooms.
    const int x = int(int(p.x + sx - m_nRulerLeft) / dOldH * m_dHorzZoom) - (c.x - m_nRulerLeft);
    const int y = int((p.y + sy - m_nRulerTop) / dOldV * m_dVertZoom) - (c.y - m_nRulerTop);
    ScrollContentTo(x, y);
}

void CMidiViewBase::SetZoom(double dHorzZoom, double dVertZoom)
{
    // SetHorzZoom calculates the scroll sizes while the old vertical zoom is still in force, hence
    // the second calculation after SetVertZoom. The scroll position is not adapted to a point, as
    // ZoomAt does.
    SetHorzZoom(dHorzZoom);
    SetVertZoom(dVertZoom);
    RecalcScrollSizes();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CMidiViewBase::ZoomIn()
{
    const CRect content = GetContentRect();
    const CRect client(0, 0, content.right, content.bottom);
    // Doubling may go past the largest zoom; the setters behind ZoomAt clamp each direction by
    // itself, so one can stop while the other still grows.
    ZoomAt(2 * m_dHorzZoom, 2 * m_dVertZoom, client.CenterPoint());
}

void CMidiViewBase::ZoomOut()
{
    const CRect content = GetContentRect();
    const CRect client(0, 0, content.right, content.bottom);
    ZoomAt(m_dHorzZoom / 2, m_dVertZoom / 2, client.CenterPoint());
}

// The height is kept at 5 pixels or more, even when an edge is dragged past the top of the window.
// The flag has the header font chosen anew at the next paint.
void CMidiViewBase::SetHeaderHeight(int nHeight)
{
    m_bHeaderChanged = true;
    m_nRulerTop = std::max(nHeight, 5);
}

// Limited like the header height. A frame with a second pane is told of the new width through
// SyncOtherPaneScale.
void CMidiViewBase::SetLeftColumnWidth(int nWidth)
{
    m_bLeftColumnChanged = true;
    m_nRulerLeft = std::max(nWidth, 5);
    RecalcScrollSizes();
    SyncOtherPaneScale();
}

// Does nothing without a window or when the parent frame is not a CMidiFrame, so the zoom setters
// may be called before the view is on screen.
void CMidiViewBase::SyncOtherPaneScale()
{
    if (auto* pFrame = GetSafeHwnd() != nullptr ? dynamic_cast<CMidiFrame*>(GetParentFrame()) : nullptr)
        pFrame->SyncPaneScale(this);
}

// All rows share one vertical zoom, so the wanted change is spread over the rows down to this one.
// For the third of equal rows of 20 units that is to become 32, each gets 12 / 3 = 4 more, the
// factor is 24 / 20 = 1.2, and the lower edge moves from 60 to 72, just 12 units. The test before
// it keeps both divisors above zero.
void CMidiViewBase::SetRowHeight(int nRow, int nUnits)
{
    const int h = GetRowHeight(nRow);
    const int n = nRow - GetFirstRow() + 1;
    if (h <= 0 || n <= 0)
        return;
    SetVertZoom((double(nUnits - h) / n + h) * m_dVertZoom / h);
}

// ---------------------------------------------------------------- drawing

void CMidiViewBase::OnDraw(CDC* pDC)
{
    pDC->SetViewportOrg(m_nRulerLeft, m_nRulerTop);
    const int nDpi = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
    // The fonts are made only when a scale changed or none exists yet, since a paint follows every
    // mouse move. The text gets two pixels less than the font units of the row.
    if (m_bVertZoomChanged || m_nRowFontHeight == 0) {
        int px = int(GetRowFontUnits() * m_dVertZoom) - 2;
        if (MidiViewPixelsToPoints(px, nDpi) > kMidiViewLargestFontPoints)
            px = kMidiViewLargestFontPoints * nDpi / 72;
        // At least one pixel, because a stored height of 0 stands for a font that has not been
        // made. The cap above gives 20 * 96 / 72 = 26 pixels at 96 dpi.
        px = std::max(px, 1);
        if (px != m_nRowFontHeight || m_nRowFontHeight == 0) {
            m_fontRow.CreateFont(px, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans Serif");
            m_nRowFontHeight = px;
        }
    }
    if (m_bHeaderChanged || m_nHeaderFontHeight == 0) {
        // Two thirds of the header's height: 13 pixels for a header of 20.
        int px = (2 * m_nRulerTop) / 3;
        if (MidiViewPixelsToPoints(px, nDpi) > kMidiViewLargestFontPoints)
            px = kMidiViewLargestFontPoints * nDpi / 72;
        px = std::max(px, 1);
        if (px != m_nHeaderFontHeight || m_nHeaderFontHeight == 0) {
            m_fontHeader.CreateFont(px, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Sans Serif");
            m_nHeaderFontHeight = px;
        }
    }
    // Both fonts have to exist by now, as DrawFrame selects them.
    DrawFrame(pDC);
    // What follows is drawn in client pixels over the whole window, so the shifted origin and the
    // clipping that DrawFrame used are taken back.
    pDC->SetViewportOrg(0, 0);
    pDC->SelectClipRgn(nullptr);
    // The drag feedback: the band being drawn, or where the dragged note
    // would go, inside the content area.
    CRect feedback(0, 0, 0, 0);
    if (m_bRubberBand) {
        feedback = CRect(m_ptDragAnchor, m_ptLastMouse);
        feedback.NormalizeRect();
    } else if (m_bDragActive && m_bDragOutline) {
        // The outline is stored in model coordinates and converted at each paint. Cut to the
        // content it may become empty, and then nothing is drawn for it below.
        feedback = ModelToClientRect(m_rcDragOutline);
        feedback.NormalizeRect();
        const CRect content = GetContentRect();
        feedback.IntersectRect(&feedback, &content);
    }
    if (m_bSeparatorDrag) {
        // Where the dragged edge goes, over the whole window.
        const CSize delta = GetAutoScrollDelta(m_ptLastMouse);
        CRect client(0, 0, 0, 0);
        GetClientRect(&client);
        CPen linePen(PS_SOLID, 1, 0x808080);
        CPen* pOldPen = pDC->SelectObject(&linePen);
        // Index 0 is the ruler's own edge, whose line follows the pointer exactly. For the end of
        // a bar or row the autoscroll step is taken off: if that step is 10 at 20 pixels past the
        // window's edge, the line stands 10 pixels past it.
        if (m_nColumnSeparator >= 0) {
            const int x = m_ptLastMouse.x - (m_nColumnSeparator > 0 ? delta.cx : 0);
            pDC->MoveTo(x, 0);
            pDC->LineTo(x, client.bottom);
        }
        if (m_nRowSeparator >= 0) {
            const int y = m_ptLastMouse.y - (m_nRowSeparator > 0 ? delta.cy : 0);
            pDC->MoveTo(0, y);
            pDC->LineTo(client.right, y);
        }
        pDC->SelectObject(pOldPen);
    }
    if (!feedback.IsRectEmpty()) {
        CPen bandPen(PS_DOT, 1, 0x808080);
        CPen* pOldPen = pDC->SelectObject(&bandPen);
        // The hollow brush keeps the notes under the band or outline visible.
        CBrush* pOldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
        pDC->Rectangle(&feedback);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    // Drawn last so that it lies over the notes and the drag feedback.
    DrawPlayCursor(pDC);
    // The flags describe what changed since the last paint, so they are reset only when all
    // drawing is done.
    m_bLeftColumnChanged = m_bHeaderChanged = m_bHorzZoomChanged = m_bVertZoomChanged = false;
}

void CMidiViewBase::DrawFrame(CDC* pDC)
{
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    const int left = m_nRulerLeft;
    const int header = m_nRulerTop;
    const int CW = m_sizeContent.cx;
    const int CH = m_sizeContent.cy;
    pDC->SetViewportOrg(0, 0);
    pDC->FillSolidRect(0, 0, W, H, 0xFFFFFF);
    // The content colour ends with the last row; the window below it stays white. The rulers are
    // filled afterwards and cover whatever reached into them.
    pDC->FillSolidRect(left, header, W - left, std::min(CH + header, H) - header, m_crContentBackground);
    pDC->FillSolidRect(0, 0, left, H, 0xFFFFFF);
    pDC->FillSolidRect(0, 0, W, header, 0xFFFFFF);
    CPen* pOldPen = pDC->SelectObject(&m_penFrame);
    CBrush* pOldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
    pDC->Rectangle(0, 0, std::max(W, CW + left) + 1, header);
    pDC->Rectangle(0, 0, left, CH + header + 1);
    // The header moves with horizontal scrolling only: the origin follows sx across and stays at
    // the top.
    pDC->SetViewportOrg(left - sx, 0);
    CFont* pOldFont = pDC->SelectObject(&m_fontHeader);
    DrawHeader(pDC);
    // Clip rectangles are in device pixels.
    pDC->SetViewportOrg(0, 0);
    // Rows scrolled up would otherwise be painted over the header, so the row headers are confined
    // to the left column below it. Their origin then follows vertical scrolling alone.
    pDC->IntersectClipRect(0, header, left, H);
    pDC->SetViewportOrg(0, header - sy);
    pDC->SelectObject(&m_fontRow);
    DrawRowHeaders(pDC);
    pDC->SelectClipRgn(nullptr);
    pDC->SelectObject(pOldFont);
    pDC->SetViewportOrg(0, 0);
    pDC->Rectangle(0, 0, left, header);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    // From here on both scroll positions apply, and the clipping keeps scrolled content off the
    // two rulers. The order matters: range marks lie at the bottom, the grid over them and the
    // items on top.
    pDC->IntersectClipRect(left, header, std::max(W, CW + left) + 1, CH + header + 1);
    pDC->SetViewportOrg(left - sx, header - sy);
    DrawRangeMarks(pDC);
    DrawGrid(pDC);
    DrawItems(pDC);
    pDC->SelectClipRgn(nullptr);
}

void CMidiViewBase::DrawHeader(CDC* pDC)
{
    const int nFirst = GetFirstRow();
    if (nFirst < 0 || nFirst >= int(m_layout.size()))
        return;
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    // The first row stands for all, since every row has the same columns. The positions are zoomed
    // content pixels, as DrawFrame has already moved the origin by the scroll position.
    const auto& row = m_layout[size_t(nFirst)];
    int nNumber = 0;
    int x1 = 0;
    int nWidth = 0;
    CMidiSystem* pSystem = nullptr;
    for (const auto& pCell : row) {
        // Columns outside the window are counted too, so the numbers do not depend on scrolling. A
        // system repeated three times takes up three numbers.
        ++nNumber;
        const int x0 = int(pCell->left * m_dHorzZoom);
        x1 = int(pCell->right * m_dHorzZoom);
        nWidth = x1 - x0;
        pSystem = pCell->GetMeasure() != nullptr ? pCell->GetMeasure()->GetSystem() : nullptr;
        // The cells run from left to right, so once one starts beyond the window neither later
        // cells nor the continuation below can be visible.
        if (x0 >= sx + W)
            return;
        if (x1 >= sx)
            DrawHeaderCell(pDC, pSystem, x0, x1, nNumber);
    }
    // Past the last measure the header goes on with cells of its width.
    if (nWidth < 1)
        return;
    // A width of zero would keep this loop from ending, hence the test before it. The extra cells
    // go on counting and are passed the system of the last cell.
    while (x1 < sx + W) {
        ++nNumber;
        const int x0 = x1;
        x1 = x0 + nWidth;
        if (x1 >= sx)
            DrawHeaderCell(pDC, pSystem, x0, x1, nNumber);
    }
}

// The line on the right edge is drawn at any width; the number needs more than one pixel after the
// inset on both sides, so cells of 3 pixels or less carry the line alone.
void CMidiViewBase::DrawHeaderCell(CDC* pDC, CMidiSystem* /*pSystem*/, int x0, int x1, int nNumber)
{
    pDC->MoveTo(x1, 0);
    pDC->LineTo(x1, m_nRulerTop - 1);
    CRect text(x0 + 1, 1, x1 - 1, m_nRulerTop - 1);
    if (text.Width() > 1) {
        CString strNumber;
        strNumber.Format("%d", nNumber);
        pDC->SetBkMode(TRANSPARENT);
        pDC->DrawText(strNumber, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CMidiViewBase::DrawRowHeaders(CDC* pDC)
{
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    for (int nRow = GetFirstRow(); nRow < GetRowEnd() && nRow < int(m_layout.size()); ++nRow) {
        if (m_layout[size_t(nRow)].empty())
            continue;
        // Any cell gives the row's extent, because RebuildLayout gives all cells of a row the same
        // top and bottom; rows without cells have been skipped.
        const CMidiMeasureRect& cell = *m_layout[size_t(nRow)].front();
        const int y0 = int(cell.top * m_dVertZoom);
        const int y1 = int(cell.bottom * m_dVertZoom);
        if (y1 >= sy && y0 < sy + H)
            DrawRowHeader(pDC, y0, y1, nRow);
    }
}

void CMidiViewBase::DrawGrid(CDC* pDC)
{
    const int nFirst = GetFirstRow();
    if (nFirst < 0 || nFirst >= int(m_layout.size()))
        return;
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    // The row lines reach at least to the right edge of the window, also when the piece ends
    // before it.
    const int xEnd = std::max(m_sizeContent.cx, W + sx);
    const int CH = m_sizeContent.cy;
    CPen* pOldPen = pDC->SelectObject(&m_penFrame);
    // The height is summed as a double and rounded only for drawing, so errors do not pile up:
    // rows of 10 units at 1.25 put lines at 12, 25 and 37.
    double y = 0;
    for (int nRow = nFirst; nRow < GetRowEnd(); ++nRow) {
        y += GetRowHeight(nRow) * m_dVertZoom;
        if (y > sy + H)
            break;
        if (y >= sy) {
            pDC->MoveTo(-1, int(y));
            pDC->LineTo(xEnd, int(y));
        }
    }
    // Draws the beat lines inside a column and the bar line at its end. A beat length of 0, used
    // for a cell without a measure, gives the bar line alone, and it also keeps the endless loop
    // from starting without a step.
    auto drawCell = [&](int x0, int x1, int nBeat) {
        if (nBeat > 0) {
            pDC->SelectObject(&m_penBeat);
            for (int k = 1;; ++k) {
                // Each position is worked out from the column's start rather than from the
                // previous line. In a bar of 1920 ticks with beats of 480 this draws three lines;
                // the fourth falls on the bar's end and leaves the loop.
                const int x = int(k * nBeat * m_dHorzZoom) + x0;
                if (x >= x1)
                    break;
                pDC->MoveTo(x, 0);
                pDC->LineTo(x, CH);
            }
        }
        pDC->SelectObject(&m_penBar);
        pDC->MoveTo(x1, 0);
        pDC->LineTo(x1, CH);
    };
    int x1 = 0;
    int nWidth = 0;
    int nBeat = 0;
    for (const auto& pCell : m_layout[size_t(nFirst)]) {
        const int x0 = int(pCell->left * m_dHorzZoom);
        x1 = int(pCell->right * m_dHorzZoom);
        nWidth = pCell->Width();
        const CMidiMeasure* pMeasure = pCell->GetMeasure();
        nBeat = pMeasure != nullptr ? pMeasure->GetBeatLength() : 0;
        if (x0 >= sx + W)
            break;
        if (x1 >= sx)
            drawCell(x0, x1, nBeat);
    }
    // The grid goes on past the last measure with columns of the last width seen. Columns narrower
    // than a pixel are not continued. If the loop above stopped early, the last cell already ends
    // beyond the window and nothing is added.
    if (nWidth > 0 && int(nWidth * m_dHorzZoom) >= 1) {
        int nStartTicks = m_layout[size_t(nFirst)].empty() ? 0 : m_layout[size_t(nFirst)].back()->right;
        while (int(nStartTicks * m_dHorzZoom) < sx + W) {
            // The continuation is kept in ticks and scaled for each line, so long runs of columns
            // do not drift away from the time scale.
            const int x0 = int(nStartTicks * m_dHorzZoom);
            nStartTicks += nWidth;
            if (int(nStartTicks * m_dHorzZoom) >= sx)
                drawCell(x0, int(nStartTicks * m_dHorzZoom), nBeat);
        }
    }
    // A negative edit cursor means that the model has none.
    if (const CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->GetEditCursor() >= 0) {
        pDC->SelectObject(&m_penEditCursor);
        const int x = int(pMidi->GetEditCursor() * m_dHorzZoom);
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, CH);
    }
    pDC->SelectObject(pOldPen);
}

void CMidiViewBase::FillRangeMark(CDC* pDC, const CMidiMeasureRect& cell, int y, int nHeight) const
{
    const CMidiMeasure* pMeasure = cell.GetMeasure();
    if (pMeasure == nullptr || !pMeasure->IsMarked())
        return;
    // The range counts from the measure's start, and a negative bound stands for the measure's own
    // edge. For a cell from 1920 to 3840 a range from 480 to -1 fills 2400 to 3840.
    const int x0 = pMeasure->GetRangeFrom() < 0 ? cell.left : cell.left + pMeasure->GetRangeFrom();
    const int x1 = pMeasure->GetRangeTo() < 0 ? cell.right : cell.left + pMeasure->GetRangeTo();
    // The width is the difference of two rounded edges, not a rounded length, so marks in
    // neighbouring measures meet without a gap or an overlap.
    pDC->FillSolidRect(int(x0 * m_dHorzZoom), y, int(x1 * m_dHorzZoom) - int(x0 * m_dHorzZoom), nHeight,
                       kRangeMarkGrey);
}

void CMidiViewBase::DrawRangeMarks(CDC* pDC)
{
    for (int nRow = std::max(0, GetFirstRow()); nRow < int(m_layout.size()); ++nRow) {
        ForEachVisibleCell(m_layout[size_t(nRow)], [&](const CMidiMeasureRect& cell) {
            FillRangeMark(pDC, cell, int(cell.top * m_dVertZoom), int(cell.Height() * m_dVertZoom));
        });
    }
}

void CMidiViewBase::DrawItems(CDC* pDC)
{
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    for (int nRow = std::max(0, GetFirstRow()); nRow < int(m_layout.size()); ++nRow) {
        ForEachVisibleCell(m_layout[size_t(nRow)], [&](CMidiMeasureRect& cell) {
            // The vertical test is made for each cell, with y in zoomed pixels; a row that just
            // touches the window's edge is still drawn.
            if (int(cell.bottom * m_dVertZoom) >= sy && int(cell.top * m_dVertZoom) <= sy + H)
                cell.Draw(pDC, m_dHorzZoom, m_dVertZoom);
        });
    }
}

void CMidiViewBase::DrawPlayCursor(CDC* pDC)
{
    // Works in client coordinates, since OnDraw has reset the origin. A negative time means that
    // there is no cursor. The line begins at the top of the header and ends with the last row or
    // the window, whichever comes first.
    if (m_nPlayCursorTime < 0)
        return;
    const CRect content = GetContentRect();
    const int x = ModelToClient(CPoint(m_nPlayCursorTime, 0)).x;
    if (x <= content.left || x > content.right)
        return;
    CPen* pOldPen = pDC->SelectObject(&m_penPlayCursor);
    pDC->MoveTo(x, 0);
    pDC->LineTo(x, m_nRulerTop + std::min(m_sizeContent.cy, content.Height()) - 1);
    pDC->SelectObject(pOldPen);
}

// ---------------------------------------------------------------- hot items

unsigned CMidiViewBase::ComputeHotZone(const CRect& r, CPoint m, bool bHasPrevious, bool bHasNext)
{
    // Works in zoomed pixels. 0 means outside, and the edges themselves count as inside.
    if (m.x < r.left || m.x > r.right || m.y < r.top || m.y > r.bottom)
        return 0;
    unsigned nZone = 0;
    // Each edge is three pixels deep: for an item from 100 to 140 the start is hit at 100 to 102
    // and the end at 138 to 140, while 120 lies in the body.
    if (r.left + 2 >= m.x)
        nZone |= kMidiZoneLeft;
    if (r.right - 2 <= m.x)
        nZone |= kMidiZoneRight;
    if (r.top + 2 >= m.y)
        nZone |= kMidiZoneTop;
    if (r.bottom - 2 <= m.y)
        nZone |= kMidiZoneBottom;
    // No edge, or two opposite ones because the item is so small, count as the body, so that tiny
    // notes can still be moved.
    if (nZone == 0 || nZone == (kMidiZoneLeft | kMidiZoneRight) || nZone == (kMidiZoneTop | kMidiZoneBottom))
        nZone = kMidiZoneBody;
    // A piece that continues a tied note has no start edge of its own, and
    // one that the note goes on from has no end edge: both move the note.
    if (bHasPrevious && nZone == kMidiZoneLeft)
        nZone = kMidiZoneBody;
    if (bHasNext && (nZone & kMidiZoneRight) != 0)
        nZone = kMidiZoneBody;
    // At a corner the side edge wins over the top or bottom, so left and top together become left:
    // time can be changed there, velocity cannot.
    if (nZone != kMidiZoneBody && (nZone & (kMidiZoneLeft | kMidiZoneRight)) != 0)
        nZone &= ~unsigned(kMidiZoneTop | kMidiZoneBottom);
    return nZone;
}

CMidiRect* CMidiViewBase::HitItem(CPoint p, unsigned* pZone) const
{
    // Set at once, so that every way out without an editable item leaves the caller a zone of 0.
    if (pZone != nullptr)
        *pZone = 0;
    if (p.x <= m_nRulerLeft || p.y <= m_nRulerTop)
        return nullptr;
    // From here the point is in zoomed content pixels, the same measure to which cells and items
    // are scaled below.
    const CPoint m(p.x + GetScrollPos(SB_HORZ) - m_nRulerLeft, p.y + GetScrollPos(SB_VERT) - m_nRulerTop);
    for (int nRow = std::max(0, GetFirstRow()); nRow < int(m_layout.size()); ++nRow) {
        for (const auto& pCell : m_layout[size_t(nRow)]) {
            const CRect cell(int(pCell->left * m_dHorzZoom), int(pCell->top * m_dVertZoom),
                             int(pCell->right * m_dHorzZoom), int(pCell->bottom * m_dVertZoom));
            // The cells of a row are ordered by time; once one starts to the right of the point
            // the rest of the row can be left out.
            if (cell.left > m.x)
                break;
            if (m.x < cell.left || m.x > cell.right || m.y < cell.top || m.y > cell.bottom)
                continue;
            CMidiRect* pItem = pCell->HitTest(m.x, m.y, m_dHorzZoom, m_dVertZoom);
            // The search goes on after a miss because neighbouring cells share an edge, and the
            // item may belong to the next cell or row.
            if (pItem == nullptr)
                continue;
            const CMidiTrackEvent* pEvent = pItem->GetObject();
            const CMidiTrack* pTrack = pEvent != nullptr ? pEvent->GetTrack() : nullptr;
            // Among performed times or on a track that cannot be edited the item is still found,
            // for the tip and the highlight, but its zone stays 0 and BeginNoteDrag declines it.
            if (pZone != nullptr && m_nTimeMode == kTimeModeNotated && pTrack != nullptr && pTrack->IsEditable()) {
                // Items are placed relative to their cell, so the cell's scaled origin is added.
                // The links to other pieces tell ComputeHotZone which edges are really ends of the
                // note.
                const CPoint origin = pCell->ScaledOrigin(m_dHorzZoom, m_dVertZoom);
                const CRect item(origin.x + int(pItem->left * m_dHorzZoom), origin.y + int(pItem->top * m_dVertZoom),
                                 origin.x + int(pItem->right * m_dHorzZoom),
                                 origin.y + int(pItem->bottom * m_dVertZoom));
                *pZone = ComputeHotZone(item, m, pItem->GetPrevPiece() != nullptr, pItem->GetNextPiece() != nullptr);
            }
            return pItem;
        }
    }
    return nullptr;
}

void CMidiViewBase::UpdateHotItem(CPoint client)
{
    if (m_pHotItem != nullptr)
        CMidiRect::ChangeHighlight(m_pHotItem, false);
    // The previous item is kept so that OnSetCursor can see a change and renew the tip. The old
    // highlight is taken off before the search and set again if the same item is found.
    m_pPrevHotItem = m_pHotItem;
    unsigned nZone = 0;
    // The content is searched before the header; the zone comes from whichever search ran last.
    m_pHotItem = HitItem(client, &nZone);
    if (m_pHotItem == nullptr)
        m_pHotItem = HitHeaderItem(client, &nZone);
    m_nHotZone = nZone;
    if (m_pHotItem != nullptr)
        CMidiRect::ChangeHighlight(m_pHotItem, true);
}

BOOL CMidiViewBase::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Borders and scroll bars are left to the base class.
    if (nHitTest != HTCLIENT)
        return CMidiScrView::OnSetCursor(pWnd, nHitTest, message);
    // The sizing cursor chosen before the press stays while the edge is dragged.
    if (m_bSeparatorDrag)
        return TRUE;
    if (IsZoomMode()) {
        // The zoom tool's own cursor; nothing is hot.
        if (m_pHotItem != nullptr)
            CMidiRect::ChangeHighlight(m_pHotItem, false);
        ClearHotItems();
        m_nRowSeparator = m_nColumnSeparator = -1;
        // Without a cursor of its own the tool shows the arrow.
        const int nCursor = GetPaletteManager().GetCursorId();
        SetCursor(LoadCursorById(nCursor != 0 ? UINT(nCursor) : 32512u));
        return TRUE;
    }
    // During a band or a scrub the item found before it stays hot.
    if (!IsTracking())
        UpdateHotItem(m_ptLastMouse);
    // The arrow, or the sizing cursor of the hot edge (32644 across,
    // 32645 up and down, 32646 all ways).
    UINT nCursor = 32512;
    switch (m_nHotZone) {
    case kMidiZoneLeft:
    case kMidiZoneRight:
        nCursor = 32644;
        break;
    case kMidiZoneTop:
    case kMidiZoneBottom:
        nCursor = 32645;
        break;
    case kMidiZoneBody:
        nCursor = 32646;
        break;
    default:
        break;
    }
    // The edges are looked for anew each time, and only with the pointer over a ruler and no hot
    // item there, so an item in the header takes precedence over the edge beneath it.
    m_nRowSeparator = m_nColumnSeparator = -1;
    const CRect content = GetContentRect();
    const CPoint p = m_ptLastMouse;
    if (!IsTracking() && (p.x <= content.left || p.y <= content.top) && m_pHotItem == nullptr)
        nCursor = FindSeparators(p, &m_nRowSeparator, &m_nColumnSeparator);
    SetCursor(LoadCursorById(nCursor));
    // The tip is renewed and the view repainted only when the pointer has come to another item or
    // left one.
    if (m_pHotItem != m_pPrevHotItem) {
        ShowItemTip(GetItemTip(m_pHotItem));
        Invalidate(FALSE);
    }
    return TRUE;
}

UINT CMidiViewBase::FindSeparators(CPoint p, int* pRow, int* pColumn) const
{
    *pRow = *pColumn = -1;
    // In the results -1 means no edge, 0 the ruler's own edge, and n the lower edge of the n-th
    // row or the end of the n-th column, counted from 1. FinishSeparatorDrag relies on this
    // numbering.
    UINT nCursor = 32512;
    const int nFirst = GetFirstRow();
    if (nFirst < 0 || nFirst >= int(m_layout.size()))
        return nCursor;
    const int left = m_nRulerLeft;
    const int header = m_nRulerTop;
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    const CPoint m(p.x + sx - left, p.y + sy - header);
    if (p.y > header - 3 && p.y < header + 2) {
        *pRow = 0;
        nCursor = 32645;
    }
    if (p.x < left && p.y > header) {
        // Adds up the row heights until an edge lies near the pointer. An edge at 100 is caught
        // from 98 to 101; the first edge 3 or more pixels below the pointer ends the search, as
        // later ones lie lower still.
        int nUnits = 0;
        for (int k = nFirst; k < GetRowEnd(); ++k) {
            nUnits += GetRowHeight(k);
            const int y = int(nUnits * m_dVertZoom);
            if (y >= m.y + 3)
                break;
            if (y > m.y - 2) {
                *pRow = k - nFirst + 1;
                nCursor = 32645;
                break;
            }
        }
    }
    // Row and column are tested independently. Where the rulers meet both results are 0, the
    // cursor is the one for sizing across, and a drag changes both rulers.
    if (p.x > left - 3 && p.x < left + 2) {
        *pColumn = 0;
        nCursor = 32644;
    }
    if (p.y < header && p.x > left) {
        int n = 1;
        // Columns are counted as laid out, so each pass of a repeated system has an edge of its
        // own.
        for (const auto& pCell : m_layout[size_t(nFirst)]) {
            const int x = int(pCell->right * m_dHorzZoom);
            if (x >= m.x + 3)
                break;
            if (x > m.x - 2) {
                *pColumn = n;
                nCursor = 32644;
                break;
            }
            ++n;
        }
    }
    return nCursor;
}

void CMidiViewBase::FinishSeparatorDrag(CSize delta)
{
    const int nFirst = GetFirstRow();
    if (nFirst < 0 || nFirst >= int(m_layout.size()))
        return;
    // Not an alternative to the next test: a drag from the corner of the rulers sets the height
    // and the width together.
    if (m_nRowSeparator == 0)
        SetHeaderHeight(m_nRulerTop + delta.cy);
    if (m_nColumnSeparator == 0)
        SetLeftColumnWidth(m_nRulerLeft + delta.cx);
    if (m_nRowSeparator > 0 || m_nColumnSeparator > 0) {
        const double dOldHorz = m_dHorzZoom;
        const double dOldVert = m_dVertZoom;
        double dHorz = dOldHorz;
        const auto& cells = m_layout[size_t(nFirst)];
        if (m_nColumnSeparator > 0 && m_nColumnSeparator <= int(cells.size())) {
            // The n-th bar's end follows the mouse: the time scale stretches
            // or shrinks the time before it.
            const int nEnd = cells[size_t(m_nColumnSeparator - 1)]->right;
            // For a bar that ends at tick 1920 with a zoom of 0.25, a drag of 120 pixels to the
            // right gives (480 + 120) / 1920 = 0.3125. An end at tick 0 would divide by zero and
            // changes nothing.
            if (nEnd > 0)
                dHorz = (int(nEnd * dOldHorz) + delta.cx) / double(nEnd);
        }
        if (m_nRowSeparator > 0) {
            const int nRow = nFirst + m_nRowSeparator - 1;
            // The distance is in pixels and SetRowHeight takes units, hence the division by the
            // old zoom.
            SetRowHeight(nRow, GetRowHeight(nRow) + int(delta.cy / dOldVert));
        }
        const double dVert = m_dVertZoom;
        // SetRowHeight served to work out the new vertical zoom. Both old values are put back so
        // that SetZoom applies the pair together and the scroll sizes are calculated for both.
        m_dHorzZoom = dOldHorz;
        m_dVertZoom = dOldVert;
        SetZoom(dHorz, dVert);
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

// The text is stored even without a window. An empty text takes down a tip that is showing;
// otherwise the tip appears where the mouse was last seen.
void CMidiViewBase::ShowItemTip(const CString& strText)
{
    m_strItemTip = strText;
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return;
    if (strText.IsEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(pWidget->mapToGlobal(QPoint(m_ptLastMouse.x, m_ptLastMouse.y)), strText.ToQString(),
                           pWidget);
}

// ---------------------------------------------------------------- note drags

CMidiNote* CMidiViewBase::ChainHead(CMidiNote* pNote)
{
    // Goes back to the first note of a tie chain, whose time and total duration stand for the
    // whole. Null in gives null out.
    while (pNote != nullptr && pNote->GetTiePrevious() != nullptr)
        pNote = pNote->GetTiePrevious();
    return pNote;
}

// At this level height on screen has no meaning as pitch, so the note's own pitch is returned and
// DragPitch changes nothing.
int CMidiViewBase::DragPitchAt(const CMidiNote* pNote, CPoint /*point*/) const
{
    return pNote->GetPitch();
}

bool CMidiViewBase::ApplyNoteDrag(CMidiTrackEvent* pEvent, int nOperation, int nNewTime)
{
    if (pEvent == nullptr)
        return false;
    // A tied note is edited as a whole, so whichever piece was given, the time and length are
    // those of the chain from its head.
    if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
        pEvent = ChainHead(pNote);
    CMidiTrack* pTrack = pEvent->GetTrack();
    CMidi* pMidi = pEvent->GetMidi();
    // The transaction must exist already: the caller begins and ends the step, and this method
    // only adds to it.
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pTrack == nullptr || pTransaction == nullptr)
        return false;
    const int c = GetEventTime(pEvent);
    auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
    const int nEnd = pNote != nullptr ? c + pNote->GetTotalDuration(MIDI_MODE_NOMINAL) : c;
    // The pitch of a moved note changed while it was dragged.
    const bool bRepitched = nOperation == kOpMove && pNote != nullptr && pNote == m_pDraggedNote
                            && pNote->GetPitch() != m_nDragStartPitch;
    bool bChange = false;
    // nNewTime is the new start for a move or a change of start, and the new end for a change of
    // duration. For a note from 480 to 960, a duration drag to 1200 gives a length of 720, and a
    // start drag to 720 gives a start of 720 and a length of 240. Another operation, such as
    // velocity, changes nothing here.
    switch (nOperation) {
    case kOpMove:
        bChange = nNewTime != c || bRepitched;
        break;
    case kOpChangeStart:
        // A note keeps its end; its start stays before it.
        bChange = nNewTime != c && (pNote == nullptr || nNewTime < nEnd);
        break;
    case kOpChangeDuration:
        bChange = pNote != nullptr && nNewTime != nEnd && nNewTime > c;
        break;
    default:
        break;
    }
    if (!bChange)
        return false;
    // A track that plays a staff changes on the MIDI side without history;
    // the measures of the note before and after are written again in the
    // score, whose step it is.
    std::unique_ptr<CTransaction> pStaffChange;
    std::vector<CMidiMeasure*> measures;
    if (pTrack->GetStaff() != nullptr) {
        pStaffChange = BeginStaffTrackChange(pMidi, nOperation);
        if (pStaffChange == nullptr || pNote == nullptr)
            return false;
        // The measures are gathered before the change and again after it, since a moved note
        // leaves some and enters others, and both must be written.
        CollectTieChainMeasures(pNote, &measures);
    }
    CTransaction* pChange = pStaffChange != nullptr ? pStaffChange.get() : pTransaction;
    bool bDone = false;
    if (nOperation == kOpChangeDuration) {
        bDone = pChange->Execute(new COpMidiNoteDurationChg(pNote, nNewTime - c));
    } else if (nNewTime == c) {
        // A note dragged up or down and back to its old time needs no operation here: its pitch
        // was already changed during the drag and is merely reported.
        bDone = bRepitched;
    } else if (pChange->Execute(new COpMidiEventTimeChg(pEvent, nNewTime, 0))) {
        bDone = true;
        // Moving the start alone would carry the end along; the new length restores it.
        if (nOperation == kOpChangeStart && pNote != nullptr)
            pChange->Execute(new COpMidiNoteDurationChg(pNote, nEnd - nNewTime));
    }
    // The measures are written back even if the operation did not succeed, because the staff
    // change begun above has to be ended in any case.
    if (pStaffChange != nullptr) {
        CollectTieChainMeasures(pNote, &measures);
        EndStaffTrackChange(std::move(pStaffChange), measures, pTransaction);
    } else if (bDone) {
        // A moved program change governs other notes now.
        pEvent->RefreshInstrument(pTransaction);
    }
    return bDone;
}

// Resets the view's own state and touches neither the model nor the transaction, so FinishNoteDrag
// ends the step before it calls this.
void CMidiViewBase::EndDrag()
{
    m_bDragActive = false;
    m_pDraggedNote = nullptr;
    m_pDragEvent = nullptr;
    m_nDragOperation = 0;
    m_bDragOutline = false;
    ReleaseCapture();
    KillTimer(kMidiViewAutoScrollTimer);
}

bool CMidiViewBase::BeginNoteDrag(CPoint point)
{
    auto* pNote = m_pHotItem != nullptr ? dynamic_cast<CMidiNote*>(m_pHotItem->GetObject()) : nullptr;
    const CMidiTrack* pTrack = pNote != nullptr ? pNote->GetTrack() : nullptr;
    // A drag needs a note under the mouse in notated times, on an editable track, with shuttle and
    // zoom mode off and no other tracking under way. In all other cases nothing is begun and false
    // lets the caller go on.
    if (pTrack == nullptr || m_nHotZone == 0 || m_nTimeMode != kTimeModeNotated || !pTrack->IsEditable()
        || IsShuttleMode() || IsZoomMode() || IsTracking())
        return false;
    pNote = ChainHead(pNote);
    // The hot item moves to the chain's first piece where that piece is laid out; otherwise the
    // piece that was pressed stays.
    if (CMidiRect* pHead = FindItem(pNote))
        m_pHotItem = pHead;
    switch (m_nHotZone) {
    case kMidiZoneLeft:
        m_nDragOperation = kOpChangeStart;
        break;
    case kMidiZoneTop:
    case kMidiZoneBottom:
        m_nDragOperation = kOpChangeVelocity;
        break;
    case kMidiZoneRight:
        m_nDragOperation = kOpChangeDuration;
        break;
    default:
        m_nDragOperation = kOpMove;
        break;
    }
    m_ptDragAnchor = m_ptDragPoint = point;
    // The distance from the pointer to the note's upper left corner is kept and taken off while
    // moving, so a note gripped 12 pixels from its start does not jump by 12.
    const CPoint corner = ModelToClient(m_pHotItem->GetChainBounds().TopLeft());
    m_ptGrabOffset = CPoint(point.x - corner.x, point.y - corner.y);
    // The step stays open for the whole drag, so the pitch and velocity changes made on the way
    // and the final change of time become one undo step. FinishNoteDrag ends it.
    if (CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->GetTransaction() != nullptr)
        pMidi->GetTransaction()->Begin(m_nDragOperation);
    m_pDraggedNote = pNote;
    m_pDragEvent = pNote;
    m_nDragStartPitch = pNote->GetPitch();
    m_bDragActive = true;
    m_bFirstMovePending = true;
    m_bDragOutline = false;
    const int T = pNote->GetNominalTime();
    const int D = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
    // The limit is the end of the note that stays, and the current time the one that moves. A note
    // at 480 with length 480 has limit 480 and current 960 for a change of duration, and limit 960
    // and current 480 otherwise.
    m_nLimitTime = m_nDragOperation == kOpChangeDuration ? T : T + D;
    m_nCurrentTime = m_nDragOperation == kOpChangeDuration ? T + D : T;
    // Also given to the snapping as the alternative, so that a note that was off the grid can be
    // put back exactly where it was.
    m_nStartOfDragTime = m_nCurrentTime;
    SetCapture();
    // The timer keeps the view scrolling while the pointer rests outside the content.
    SetTimer(kMidiViewAutoScrollTimer, 0, nullptr);
    return true;
}

bool CMidiViewBase::TrackNoteDrag(CPoint point)
{
    if (!m_bDragActive || m_pDragEvent == nullptr)
        return false;
    const CSize delta = GetAutoScrollDelta(point);
    const CPoint moved(point.x - delta.cx, point.y - delta.cy);
    // The note's extent as it stands, to be outlined where the drag puts it.
    const CMidiRect* pItem = FindItem(m_pDraggedNote);
    CRect bounds = pItem != nullptr ? pItem->GetChainBounds() : CRect(0, 0, 0, 0);
    switch (m_nDragOperation) {
    case kOpChangeVelocity:
        DragVelocity(point);
        break;
    case kOpMove: {
        // False means that the drag was finished because the note no longer shows. The move has
        // still been dealt with, so the result is true.
        if (!DragPitch(point))
            return true;
        // A change of pitch rebuilds the layout and destroys the item found above, so the bounds
        // are fetched again.
        if (const CMidiRect* pMoved = FindItem(m_pDraggedNote))
            bounds = pMoved->GetChainBounds();
        const int nTick = ClientToModel(CPoint(moved.x - m_ptGrabOffset.x, moved.y)).x;
        m_nCurrentTime = std::max(0, GetSnappedTime(nTick, m_nStartOfDragTime));
        // The model keeps the old time until the button is released; only the outline moves. With
        // a start of 480 and a current time of 720 it is shifted by 240.
        bounds.OffsetRect(m_nCurrentTime - m_nStartOfDragTime, 0);
        RequestDragOutline(bounds, delta);
        break;
    }
    case kOpChangeStart: {
        const int o = std::max(0, GetSnappedTime(ClientToModel(moved).x, m_nStartOfDragTime));
        // A start at or past the note's end is ignored and the last valid one stays, so the note
        // cannot lose its length. The change of duration keeps its end behind the start in the
        // same way.
        if (o < m_nLimitTime)
            m_nCurrentTime = o;
        bounds.left = m_nCurrentTime;
        RequestDragOutline(bounds, delta);
        break;
    }
    case kOpChangeDuration: {
        const int o = GetSnappedTime(ClientToModel(moved).x, m_nStartOfDragTime);
        if (o > m_nLimitTime)
            m_nCurrentTime = o;
        bounds.right = m_nCurrentTime;
        RequestDragOutline(bounds, delta);
        break;
    }
    default:
        break;
    }
    m_ptDragPoint = moved;
    m_bFirstMovePending = false;
    return true;
}

void CMidiViewBase::RequestDragOutline(const CRect& outline, CSize delta)
{
    // The outline is kept in model coordinates, so it stays on its time
    // while the view scrolls toward the pointer.
    m_rcDragOutline = outline;
    // Without an item the bounds are null, and no outline is shown.
    m_bDragOutline = !outline.IsRectNull();
    if (delta.cx != 0 || delta.cy != 0)
        ScrollContentTo(GetScrollPos(SB_HORZ) + delta.cx, GetScrollPos(SB_VERT) + delta.cy);
    Invalidate(FALSE);
}

void CMidiViewBase::DragVelocity(CPoint point)
{
    auto* pNote = m_pDraggedNote;
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    CMidiTrack* pTrack = pNote != nullptr ? pNote->GetTrack() : nullptr;
    if (pTransaction == nullptr || pTrack == nullptr || m_dVertZoom <= 0)
        return;
    const bool bStaff = pTrack->GetStaff() != nullptr;
    const int v = pNote->GetNominalVelocity();
    // Screen y grows downwards, so moving up is positive. The distance counts from the last
    // anchor, not from the press, because the velocity has already followed the earlier moves.
    const int x = int((m_ptDragAnchor.y - point.y) / m_dVertZoom);
    // With velocity 64, a zoom of 2 and 10 pixels upwards x is 5: the top edge gives 69 and the
    // bottom edge 59. Pulling either edge outwards makes the note louder.
    const int nNew = m_nHotZone == kMidiZoneBottom ? v - x : v + x;
    // A score note sounds at least at velocity 1.
    const int u = std::clamp(nNew, bStaff ? kMinVelocity : 0, 127);
    // Past a limit the reference stays where the limit was reached, so
    // that turning back changes the velocity at once.
    if (u == nNew)
        m_ptDragAnchor = point;
    if (u == v)
        return;
    if (!bStaff) {
        pTransaction->Execute(new COpMidiNoteVelocityChg(pNote, u, u));
    } else {
        // A staff's notes keep their velocities in the score: the step
        // changes the score notes of the tie chain, which the model follows
        // when the step ends. Meanwhile the bar shows the new velocity
        // without history.
        std::unique_ptr<CTransaction> pShown = BeginStaffTrackChange(pMidi, kOpChangeVelocity);
        if (pShown == nullptr)
            return;
        pNote->SetScoreVelocityUndoable(pTransaction, u);
        pShown->Execute(new COpMidiNoteVelocityChg(pNote, u, u));
        pShown->End();
    }
}

bool CMidiViewBase::DragPitch(CPoint point)
{
    CMidiNote* pNote = m_pDraggedNote;
    CMidi* pMidi = GetMidi();
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    CMidiTrack* pTrack = pNote != nullptr ? pNote->GetTrack() : nullptr;
    if (pTransaction == nullptr || pTrack == nullptr)
        return true;
    // Limited to the pitches that MIDI knows, 0 to 127, however far outside the rows the pointer
    // is.
    const int nPitch = std::clamp(DragPitchAt(pNote, point), 0, 127);
    if (nPitch == pNote->GetPitch())
        return true;
    if (pTrack->GetStaff() == nullptr) {
        pTransaction->Execute(new COpMidiNotePitchChg(pNote, nPitch));
    } else {
        // A staff's note is spelled in the score when the drag ends; until
        // then the bar shows the pitch without history.
        std::unique_ptr<CTransaction> pShown = BeginStaffTrackChange(pMidi, kOpMove);
        if (pShown == nullptr)
            return true;
        pShown->Execute(new COpMidiNotePitchChg(pNote, nPitch));
        pShown->End();
    }
    if (CMidiMeasure* pMeasure = pNote->GetMeasure())
        pMeasure->Resynchronize(false);
    // Half the note's length, from the model's ticks into the preview's.
    const long long nTicks = (long long)pNote->GetTotalDuration(MIDI_MODE_NOMINAL) * kNotePreviewTicksPerQuarter
                             / std::max(1, pMidi->GetDivision());
    // For 480 ticks at a division of 480 the preview lasts half of kNotePreviewTicksPerQuarter.
    // The product is formed in 64 bits and the half limited to INT_MAX, so a very long note cannot
    // overflow.
    PlayPreviewNote(nPitch, int(std::min<long long>(nTicks / 2, INT_MAX)), pNote->GetInstrument(), 0);
    // This view is rebuilt as well: its items are replaced, and OnUpdate looks the hot item up
    // again by its event. If that finds nothing the note has gone from the view, which is tested
    // next.
    UpdateDocumentViews(kMidiHintRebuild);
    if (m_pHotItem == nullptr) {
        // The rebuilt view no longer shows the note: the drag ends with
        // what it changed so far.
        FinishNoteDrag();
        return false;
    }
    m_bFirstMovePending = true;
    return true;
}

void CMidiViewBase::FinishNoteDrag()
{
    CMidi* pMidi = GetMidi();
    if (pMidi != nullptr)
        pMidi->ClearMarkedAll(true);
    CMidiTrackEvent* pEvent = m_pDragEvent;
    // Must come before EndDrag, which resets the dragged note, and while the transaction is open,
    // since the change of time belongs to the same step.
    bool bChanged = ApplyNoteDrag(pEvent, m_nDragOperation, m_nCurrentTime);
    // A staff's velocities change in the score: the model follows it
    // when the step ends and may make the note anew.
    const CMidiTrack* pTrack = pEvent != nullptr ? pEvent->GetTrack() : nullptr;
    if (m_nDragOperation == kOpChangeVelocity && pTrack != nullptr && pTrack->GetStaff() != nullptr)
        bChanged = true;
    if (pMidi != nullptr && pMidi->GetTransaction() != nullptr)
        pMidi->GetTransaction()->End();
    // A press without a change counts as a click on the note: it alone is marked and the edit
    // cursor goes to its time. After a change the event is not touched, because ending the step
    // may have replaced it.
    if (!bChanged && pEvent != nullptr) {
        pEvent->SetMarked();
        SetEditCursor(pEvent->GetTime());
    }
    EndDrag();
    UpdateDocumentViews(kMidiHintRebuild);
}

// ---------------------------------------------------------------- selection, cursors

bool CMidiViewBase::IsTracking() const
{
    // A note drag is not counted here; it has its own flag, m_bDragActive.
    return m_bRubberBand || m_bSeparatorDrag || m_bScrubbing;
}

void CMidiViewBase::SelectInRect(const CRect& bandClient)
{
    CRect band = bandClient;
    band.NormalizeRect();
    // Brings the band from client pixels into zoomed content pixels, where the items are compared
    // with it.
    band.OffsetRect(GetScrollPos(SB_HORZ) - m_nRulerLeft, GetScrollPos(SB_VERT) - m_nRulerTop);
    int nEarliest = -1;
    for (int nRow = std::max(0, GetFirstRow()); nRow < int(m_layout.size()); ++nRow) {
        for (const auto& pCell : m_layout[size_t(nRow)]) {
            for (const auto& pItem : pCell->GetItems()) {
                CMidiTrackEvent* pEvent = pItem->GetObject();
                if (pEvent == nullptr)
                    continue;
                // Each piece is tested with the bounds of its whole tie chain, so a band over any
                // piece marks them all.
                const CRect b = pItem->GetChainBounds();
                const CRect scaled(int(b.left * m_dHorzZoom), int(b.top * m_dVertZoom), int(b.right * m_dHorzZoom),
                                   int(b.bottom * m_dVertZoom));
                const int l = std::max(scaled.left, band.left);
                const int r = std::min(scaled.right, band.right);
                const int t = std::max(scaled.top, band.top);
                const int bt = std::min(scaled.bottom, band.bottom);
                // An item that only touches the band's edge is left out.
                if (l >= r || t >= bt)
                    continue;
                pEvent->SetMarked();
                const int nTime = GetEventTime(pEvent);
                if (nEarliest < 0 || nTime < nEarliest)
                    nEarliest = nTime;
            }
        }
    }
    // The cursor goes to the earliest event in the band, or to the band's left edge when it caught
    // nothing. Marks set earlier are not removed here.
    SetEditCursor(nEarliest >= 0 ? nEarliest : std::max(0, int(band.left / m_dHorzZoom)));
}

void CMidiViewBase::SetEditCursor(int nTick)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    // The model stores the snapped time, so the cursor may stand beside the point that was
    // clicked.
    pMidi->SetEditCursor(GetSnappedTime(nTick, 0));
    // This view is the sender and gets no hint; its callers refresh it themselves.
    if (CDocument* pDocument = m_pDocument)
        pDocument->UpdateAllViews(this, kMidiHintEditCursor, nullptr);
}

void CMidiViewBase::ScrollToTime(int nTime, bool bSide, int nFollow, int nMargin)
{
    const CRect content = GetContentRect();
    const int x = int(nTime * m_dHorzZoom);
    const int w = content.Width();
    int nTarget = GetScrollPos(SB_HORZ);
    // Mode 1 turns the page: forwards the time goes to the left edge, backwards to the right one.
    // Mode 2 keeps it at a margin from the edge it moves towards. For x 1000, a width of 400 and a
    // margin of 45 the targets are 1000 or 600 in mode 1, and 645 or 955 in mode 2.
    if (nFollow == 1)
        nTarget = bSide ? x : x - w;
    else if (nFollow == 2)
        nTarget = bSide ? x - w + nMargin : x - nMargin;
    else
        return;
    ScrollContentTo(nTarget, GetScrollPos(SB_VERT));
}

void CMidiViewBase::MovePlayCursor(int nTime, bool bSide, int nFollow)
{
    if (nTime >= 0 && nFollow != 0) {
        const CRect content = GetContentRect();
        const int x = ModelToClient(CPoint(nTime, 0)).x;
        // The view scrolls only when the cursor would leave the content, so it stands still while
        // the time crosses the window. Redrawing is left to the caller.
        if (x >= content.right || x < content.left) {
            ScrollToTime(nTime, bSide, nFollow, content.right / 10);
        }
    }
    m_nPlayCursorTime = nTime;
}

void CMidiViewBase::OnPlaybackStopped()
{
    m_nPlayCursorTime = -1;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CMidiViewBase::OnPlaybackPosition(CMidiPlayer* pPlayer)
{
    CMidi* pMidi = GetMidi();
    // Players of other models are ignored, since several documents may be open at once.
    if (pPlayer == nullptr || pMidi == nullptr || m_pPart == nullptr || pPlayer->GetMidi() != pMidi)
        return;
    MovePlayCursor(pPlayer->GetPartPosition(m_pPart->GetPartIndex()), true, 1);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CMidiViewBase::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (IsZoomMode()) {
        // The right button undoes one zoom step of the left button, whose factor is 1.5.
        ZoomClick(point, 1 / 1.5);
        return;
    }
    CMidiScrView::OnRButtonUp(nFlags, point);
}

void CMidiViewBase::ZoomClick(CPoint point, double dFactor)
{
    const CRect content = GetContentRect();
    double dHorz = m_dHorzZoom;
    double dVert = m_dVertZoom;
    // A click on a ruler zooms one direction only: on the header just the time, on the left column
    // just the rows. The coordinate that does not count is put in the middle so that ZoomAt keeps
    // that direction in place.
    if (point.y < m_nRulerTop)
        point.y = content.CenterPoint().y;
    else
        dVert *= dFactor;
    if (point.x < m_nRulerLeft)
        point.x = content.CenterPoint().x;
    else
        dHorz *= dFactor;
    ZoomAt(dHorz, dVert, point);
}

bool CMidiViewBase::IsZoomMode()
{
    // The tool belongs to the palette manager and not to the view, so zoom mode holds for all MIDI
    // views at once.
    return (GetPaletteManager().GetMode() & PM_ZOOM) != 0;
}

void CMidiViewBase::OnZoomMode()
{
    CPaletteManager& manager = GetPaletteManager();
    if (IsZoomMode()) {
        manager.RestoreSavedSymbol();
        // The saved symbol may itself be the zoom tool; the mode is then set to properties, so the
        // command does lead out of zoom mode.
        if (IsZoomMode())
            manager.SetModeFlags(PM_PALETTE_MASK, PM_PROPERTIES);
    } else {
        // Saved before the mode changes, as this is what leaving zoom mode brings back.
        manager.SaveCurrentSymbol();
        manager.SetModeFlags(PM_PALETTE_MASK, PM_ZOOM);
    }
    manager.UpdateCursor(FALSE, FALSE, FALSE);
    UpdateDocumentViews(kMidiHintRebuild);
}

void CMidiViewBase::OnUpdateZoomMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(IsZoomMode() ? 1 : 0);
}

void CMidiViewBase::OnUndoList()
{
    ShowMidiUndoRedoList(this, false);
}

void CMidiViewBase::OnRedoList()
{
    ShowMidiUndoRedoList(this, true);
}

void CMidiViewBase::OnShuttle()
{
    SetShuttleMode(!IsShuttleMode());
    // Leaving shuttle mode removes the play cursor that scrubbing left behind.
    if (!IsShuttleMode()) {
        m_nPlayCursorTime = -1;
        Invalidate(FALSE);
    }
}

void CMidiViewBase::OnUpdateShuttle(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsShuttleMode() ? 1 : 0);
}

void CMidiViewBase::ReplayHistory(bool bRedo)
{
    ReplayMidiDocumentHistory(GetMidiDocument(), bRedo);
}

void CMidiViewBase::EnableHistoryCommand(CCmdUI* pCmdUI, bool bRedo)
{
    pCmdUI->Enable(CanReplayMidiDocumentHistory(GetMidiDocument(), bRedo) ? TRUE : FALSE);
}

void CMidiViewBase::OnUndo()
{
    ReplayHistory(false);
}

void CMidiViewBase::OnUpdateUndo(CCmdUI* pCmdUI)
{
    EnableHistoryCommand(pCmdUI, false);
}

void CMidiViewBase::OnRedo()
{
    ReplayHistory(true);
}

void CMidiViewBase::OnUpdateRedo(CCmdUI* pCmdUI)
{
    EnableHistoryCommand(pCmdUI, true);
}

// ---------------------------------------------------------------- window

void CMidiViewBase::OnInitialUpdate()
{
    // The flag keeps the view from being added twice and tells the destructor whether there is
    // something to remove.
    if (!m_bFollowsPlayback) {
        GetMidiPlayback()->AddListener(this);
        m_bFollowsPlayback = true;
    }
    if (CMidi* pMidi = GetMidi()) {
        if (!m_bZoomScaledToDivision) {
            m_bZoomScaledToDivision = true;
            // A model with twice the default ticks per quarter gets a scale of 0.5, so a quarter
            // keeps its width on screen. The limits are scaled before the zoom because SetHorzZoom
            // clamps against them, and the flag makes this happen once.
            const double dScale = double(CMidi::kDefaultDivision) / std::max(1, pMidi->GetDivision());
            m_dMinHorzZoom *= dScale;
            m_dMaxHorzZoom *= dScale;
            SetHorzZoom(m_dHorzZoom * dScale);
        }
        OnSnapTo(UINT(pMidi->GetSnapType()));
        // A part set before this call is kept; otherwise the view starts with the first one.
        if (m_pPart == nullptr)
            SetPart(pMidi->GetPart(0));
        if (pMidi->GetScore() == nullptr)
            m_nTimeMode = kTimeModeNotated;
    }
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

bool CMidiViewBase::RevalidateTargets()
{
    // A rebuilt model has new parts: the view keeps its part only while
    // the model still holds it, else it takes the part at the same index.
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr) {
        m_pPart = nullptr;
        return false;
    }
    if (m_pPart != nullptr && pMidi->IndexOfPart(m_pPart) >= 0)
        return true;
    // Tells OnUpdate that the old layout is gone, whatever the hint was.
    m_bTargetsReplaced = true;
    m_bPartLeft = false;
    ClearHotItems();
    m_layout.clear();
    m_itemsByEvent.clear();
    // If part 5 was shown and the new model has three, the index becomes 2. With no parts it is 0,
    // and the result below depends on whether GetPart found one.
    const int nIndex = std::clamp(m_nPartIndex, 0, std::max(0, pMidi->GetPartCount() - 1));
    // The class is named so that only this level's SetPart runs, not that of a derived view.
    CMidiViewBase::SetPart(pMidi->GetPart(nIndex));
    return m_pPart != nullptr;
}

void CMidiViewBase::ForgetTargets()
{
    // The items are dropped while the part still exists. m_nPartIndex is kept, so a later
    // RevalidateTargets can take the part that then stands in the same place.
    ClearHotItems();
    m_layout.clear();
    m_itemsByEvent.clear();
    m_pPart = nullptr;
    m_bPartLeft = true;
}

// A view whose part left waits until the structure change is over, because the model must not be
// walked in the middle of it.
bool CMidiViewBase::TakesTargetsAgainOn(LPARAM lHint) const
{
    return m_bPartLeft && !IsMidiStructureHint(lHint);
}

void CMidiViewBase::OnStructureHint(LPARAM lHint, CObject* pHint)
{
    switch (lHint) {
    case kMidiHintPartRemoving:
        // Only the view of the leaving part lets go; views of other parts keep their layout.
        if (const auto* pRemove = dynamic_cast<const CMidiPartRemoveHint*>(pHint);
            pRemove != nullptr && m_pPart != nullptr && pRemove->GetPart() == m_pPart)
            ForgetTargets();
        break;
    case kMidiHintTrackRemoving:
        if (const auto* pRemove = dynamic_cast<const CMidiTrackRemoveHint*>(pHint); pRemove != nullptr)
            OnTrackLeaving(pRemove->GetTrack());
        break;
    case kMidiHintTrackRemoved:
    case kMidiHintTrackInserted: {
        // The part's rows changed; what was laid out of a removed track
        // must not outlive it.
        const CMidiTrack* pTrack = nullptr;
        if (const auto* pRemove = dynamic_cast<const CMidiTrackRemoveHint*>(pHint))
            pTrack = pRemove->GetTrack();
        else if (const auto* pInsert = dynamic_cast<const CMidiTrackInsertHint*>(pHint))
            pTrack = pInsert->GetTrack();
        // Tracks of other parts do not concern the rows of this view, so the layout is rebuilt
        // only for its own part.
        if (m_pPart != nullptr && pTrack != nullptr && pTrack->GetPart() == m_pPart) {
            RecalcScrollSizes();
            RebuildLayout();
        }
        UpdateTitle();
        break;
    }
    case kMidiHintPartRemoved:
    case kMidiHintPartInserted:
        // The part may have moved to another place.
        if (m_pPart != nullptr)
            UpdateTitle();
        break;
    default: // the instruments of a track: their colours are drawn afresh
        break;
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CMidiViewBase::OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* pHint)
{
    // Handled before anything else, since the code below walks the model, which is not whole at
    // this point.
    if (IsMidiStructureHint(lHint)) {
        OnStructureHint(lHint, pHint);
        return;
    }
    // A view that has no part takes one only if it lost its part earlier; otherwise the hint is
    // ignored.
    if (m_pPart == nullptr && !TakesTargetsAgainOn(lHint))
        return;
    // The model names no change of its own structure: whatever the hint, a
    // part or track it no longer holds is replaced and the layout rebuilt.
    m_bTargetsReplaced = false;
    if (!RevalidateTargets())
        return;
    // The old cells were thrown away with the old part, so even a small hint such as the play time
    // must lead to a new layout.
    if (m_bTargetsReplaced)
        lHint = kMidiHintRebuild;
    switch (lHint) {
    case kMidiHintPlayHighlight:
        if (const auto* pHighlight = dynamic_cast<const CPlayHighlight*>(pHint)) {
            const CMidiTrackEvent* pEvent = pHighlight->GetEvent();
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent); pNote != nullptr
                                                                            && m_nTimeMode == kTimeModeNotated) {
                // Among notated times a tied chain shows as one note, so the highlight of any
                // piece goes to the head.
                while (pNote->GetTiePrevious() != nullptr)
                    pNote = pNote->GetTiePrevious();
                pEvent = pNote;
            }
            CMidiRect::ChangeHighlight(FindItem(pEvent), pHighlight->IsOn());
        }
        break;
    case kMidiHintPlayTime:
        if (const auto* pTime = dynamic_cast<const CPlayTimeHint*>(pHint);
            pTime != nullptr && pTime->IsPlaying() && pTime->GetMidi() == GetMidi()) {
            // Scrubbing keeps the cursor at a margin from the edge, while normal playback turns
            // the page.
            MovePlayCursor(pTime->GetPartPosition(m_pPart->GetPartIndex()), pTime->IsForward(), pTime->IsScrub() ? 2 : 1);
        }
        break;
    case kMidiHintRebuild: {
        RecalcScrollSizes();
        // The item is destroyed by the rebuild, so its event is remembered and used as a key to
        // find the new item. If it is no longer laid out nothing is hot.
        const CMidiTrackEvent* pHotEvent = m_pHotItem != nullptr ? m_pHotItem->GetObject() : nullptr;
        RebuildLayout();
        m_pHotItem = FindItem(pHotEvent);
        if (m_pHotItem != nullptr)
            CMidiRect::ChangeHighlight(m_pHotItem, true);
        break;
    }
    case kMidiHintPlayState:
        m_nPlayCursorTime = -1;
        break;
    case kMidiHintSynchronize:
        if (const auto* pSync = dynamic_cast<const CSynchronizeHint*>(pHint);
            pSync != nullptr && pSync->GetTime() >= 0 && pSync->GetPartIndex() == m_pPart->GetPartIndex())
            ScrollContentTo(int(pSync->GetTime() * m_dHorzZoom), GetScrollPos(SB_VERT));
        break;
    default:
        break;
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CMidiViewBase::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMidiScrView::OnHScroll(nSBCode, nPos, pScrollBar);
    // Sent after the base class has scrolled, so the position is the new one. The views that
    // follow scroll through ScrollContentTo and not through this handler, so the hint is not sent
    // back.
    if (m_pPart != nullptr && m_dHorzZoom > 0)
        SynchronizeMidiViews(this, int(GetScrollPos(SB_HORZ) / m_dHorzZoom), m_pPart->GetPartIndex());
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CMidiViewBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_ptDragAnchor = m_ptDragPoint = point;
    const CRect content = GetContentRect();
    // The uses of the press are tried in a fixed order: zoom tool, ruler edge, shuttle, selection
    // band. The first that applies takes it.
    if (IsZoomMode()) {
        if (point.x > content.left && point.y > content.top) {
            m_bRubberBand = true;
            m_bFirstMovePending = true;
            SetCapture();
            SetTimer(kMidiViewAutoScrollTimer, 0, nullptr);
        }
        CMidiScrView::OnLButtonDown(nFlags, point);
        return;
    }
    if (IsSeparatorHot()) {
        m_bSeparatorDrag = true;
        m_bFirstMovePending = true;
        SetCapture();
        CMidiScrView::OnLButtonDown(nFlags, point);
        return;
    }
    if (IsShuttleMode()) {
        // The press plays what lies under the mouse, and the drag plays
        // what it passes, forwards or back.
        CMidi* pMidi = GetMidi();
        if (IWindowsApp* pApp = GetWindowsApp();
            point.x > content.left && pMidi != nullptr && (pApp == nullptr || !pApp->IsPlayingJukebox())) {
            // Normal playback is stopped before scrubbing starts, as both drive the model's
            // player.
            if (!pMidi->IsScrubbing()) {
                if (CMidiPlayback* pPlayback = FindMidiPlayback(); pPlayback != nullptr && pPlayback->IsPlaying())
                    pPlayback->Stop();
                StartScrubbing(pMidi);
            }
            // Asked again because starting may have failed; then nothing is tracked and the mouse
            // is not captured.
            if (pMidi->IsScrubbing()) {
                // Not before the start of the range that plays.
                int nFrom = std::max(0, ClientToModel(point).x);
                // With a limited play range a press to the left of it starts at the range's first
                // bar.
                if (!pMidi->IsWholePiece())
                    nFrom = std::max(nFrom, pMidi->BarBeatTickToTime(pMidi->GetPlayRangeFirstBar(), 0, 0));
                CMidiPlayer::ForModel(pMidi)->SeekScore(nFrom);
                m_bScrubbing = true;
                SetCapture();
            }
        }
    } else if (point.x > content.left && point.y > content.top && m_nTimeMode == kTimeModeNotated) {
        m_bRubberBand = true;
        m_bFirstMovePending = true;
        SetCapture();
        SetTimer(kMidiViewAutoScrollTimer, 0, nullptr);
    }
    CMidiScrView::OnLButtonDown(nFlags, point);
}

void CMidiViewBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (IsZoomMode())
        return;
    if (IsTracking()) {
        CMidiScrView::OnLButtonDblClk(nFlags, point);
        return;
    }
    // The corner between the rulers stands for the whole file.
    if (point.y < m_nRulerTop && point.x < m_nRulerLeft) {
        OnFileSettings();
        return;
    }
    // The item under the mouse opens in the event dialog: a note or value
    // in the content, a program change by its triangle in the header.
    UpdateHotItem(point);
    if (point.x > m_nRulerLeft && m_nTimeMode == kTimeModeNotated && m_pHotItem != nullptr) {
        CMidiTrackEvent* pEvent = m_pHotItem->GetObject();
        const CMidiTrack* pTrack = pEvent != nullptr ? pEvent->GetTrack() : nullptr;
        const bool bInHeader = dynamic_cast<const CMidiPChRect*>(m_pHotItem) != nullptr;
        // A program change can be opened only in the header, where its triangle is, and other
        // events only in the content below.
        if (pTrack != nullptr && pTrack->IsEditable() && (bInHeader ? point.y <= m_nRulerTop : point.y > m_nRulerTop)) {
            EditMidiEvent(GetMidi(), pEvent, this, nullptr, true);
            return;
        }
    }
    if (point.y < m_nRulerTop && point.x > m_nRulerLeft) {
        if (CMidiSystem* pSystem = GetHeaderSystemAt(point.x))
            EditSystemSettings(pSystem, GetRowMeasure(pSystem, -1), this);
        return;
    }
    CMidiScrView::OnLButtonDblClk(nFlags, point);
}

CMidiSystem* CMidiViewBase::GetHeaderSystemAt(int x) const
{
    const int nFirst = GetFirstRow();
    if (nFirst < 0 || nFirst >= int(m_layout.size()))
        return nullptr;
    int sx, sy, W, H;
    GetVisibleRange(&sx, &sy, &W, &H);
    const int nContentX = x + sx - m_nRulerLeft;
    for (const auto& pCell : m_layout[size_t(nFirst)]) {
        // The right edge is left out, so a click on a bar line belongs to the bar that begins
        // there. Past the last measure the result is null, although the header goes on drawing
        // numbered cells.
        if (nContentX >= int(pCell->left * m_dHorzZoom) && nContentX < int(pCell->right * m_dHorzZoom))
            return pCell->GetMeasure() != nullptr ? pCell->GetMeasure()->GetSystem() : nullptr;
    }
    return nullptr;
}

void CMidiViewBase::OnFileSettings()
{
    if (m_pPart == nullptr)
        return;
    const CMidiMeasure* pMeasure =
        m_pPart->GetFirstSystem() != nullptr ? GetRowMeasure(m_pPart->GetFirstSystem(), -1) : nullptr;
    EditFileSettings(m_pPart, pMeasure != nullptr ? pMeasure->GetTrack() : nullptr, this);
}

int CMidiViewBase::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMidiScrView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Two views can share a frame; the second finds the bar already there and leaves its widths
    // alone.
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->GetExistingStatusBar() == nullptr) {
        CStatusBarMac* pBar = pFrame->GetStatusBar(kMidiStatusPanes);
        const int widths[kMidiStatusPanes] = {0, 100, 100, 100, 100, 0, 0, 0, 0, 0, 30};
        // Starts at 1, so pane 0 is not given a width and its entry in the table is not used.
        for (int i = 1; i < kMidiStatusPanes; ++i)
            pBar->SetPaneWidth(i, widths[i]);
    }
    return 0;
}

void CMidiViewBase::OnMouseMove(UINT nFlags, CPoint point)
{
    Invalidate(FALSE);
    // Stored before anything else uses it: the cursor, the tip, the drawn feedback and the timer
    // all work from this point.
    m_ptLastMouse = point;
    CFrameWnd* pFrame = m_pPart != nullptr && GetSafeHwnd() != nullptr ? GetParentFrame() : nullptr;
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->GetExistingStatusBar() : nullptr)
        pBar->SetPaneText(kMidiStatusTimePane, m_pPart->FormatTime(std::max(0, ClientToModel(point).x)).GetString());
    if (m_bRubberBand) {
        const CSize delta = GetAutoScrollDelta(point);
        if (delta.cx != 0 || delta.cy != 0) {
            // The anchor moves against the scrolling so that the band's first corner stays on its
            // place in the music: scrolling 10 pixels to the right puts it 10 pixels further left
            // in the window.
            m_ptDragAnchor.x -= delta.cx;
            m_ptDragAnchor.y -= delta.cy;
            ScrollContentTo(GetScrollPos(SB_HORZ) + delta.cx, GetScrollPos(SB_VERT) + delta.cy);
        }
        m_bFirstMovePending = false;
        m_ptDragPoint = point;
    } else if (m_bScrubbing) {
        const CSize delta = GetAutoScrollDelta(point);
        if (delta.cx != 0 || delta.cy != 0) {
            ScrollContentTo(GetScrollPos(SB_HORZ) + delta.cx, GetScrollPos(SB_VERT) + delta.cy);
            // The point is drawn back by the scrolled distance before it is turned into a time for
            // the player.
            point.x -= delta.cx;
            point.y -= delta.cy;
        }
        if (CMidi* pMidi = GetMidi(); pMidi != nullptr && pMidi->IsScrubbing())
            CMidiPlayer::ForModel(pMidi)->ScrubTo(std::max(0, ClientToModel(point).x));
    } else if (m_bSeparatorDrag) {
        // A row's or a bar's edge is dragged on screen: the view stays.
        if (m_nRowSeparator > 0 || m_nColumnSeparator > 0) {
            const CSize delta = GetAutoScrollDelta(point);
            point.x -= delta.cx;
            point.y -= delta.cy;
        }
        m_bFirstMovePending = false;
        m_ptDragPoint = point;
    }
    CMidiScrView::OnMouseMove(nFlags, point);
}

void CMidiViewBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    KillTimer(kMidiViewAutoScrollTimer);
    if (m_bSeparatorDrag) {
        m_bSeparatorDrag = false;
        ReleaseCapture();
        // The whole distance from press to release is applied at once; until then only a line was
        // drawn. The indices are reset afterwards because this call still reads them.
        FinishSeparatorDrag(CSize(point.x - m_ptDragAnchor.x, point.y - m_ptDragAnchor.y));
        m_nRowSeparator = m_nColumnSeparator = -1;
        CMidiScrView::OnLButtonUp(nFlags, point);
        return;
    }
    CMidi* pMidi = GetMidi();
    if (IsZoomMode()) {
        CRect band(m_ptDragAnchor, m_ptDragPoint);
        band.NormalizeRect();
        // A band of 5 pixels or less in either direction is taken as a click and zooms by a fixed
        // step.
        if (m_bRubberBand && band.Width() > 5 && band.Height() > 5) {
            const CPoint a = ClientToModel(band.TopLeft());
            const CPoint b = ClientToModel(band.BottomRight());
            const CRect content = GetContentRect();
            // The band's extent is to fill the content: 1600 ticks in 800 pixels give a zoom of
            // 0.5. At least one unit is assumed, which keeps the division from a zero.
            ZoomAt(content.Width() / double(std::max(1L, long(b.x - a.x))),
                   content.Height() / double(std::max(1L, long(b.y - a.y))), band.CenterPoint());
        } else {
            ZoomClick(point, 1.5);
        }
        if (m_bRubberBand) {
            m_bRubberBand = false;
            ReleaseCapture();
        }
        CMidiScrView::OnLButtonUp(nFlags, point);
        return;
    }
    if (m_bScrubbing) {
        // Playback stops where the scrub ended.
        m_bScrubbing = false;
        ReleaseCapture();
        if (pMidi != nullptr && pMidi->IsScrubbing()) {
            CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
            // The position is read before playback stops and sought again afterwards, so that a
            // later start goes on from where the mouse was released.
            const int nPosition = pPlayer->GetPosition();
            if (CMidiPlayback* pPlayback = FindMidiPlayback())
                pPlayback->Stop();
            pPlayer->SetScrubMode(false);
            pPlayer->SeekScore(nPosition);
        }
        CMidiScrView::OnLButtonUp(nFlags, point);
        return;
    }
    // Up to two pixels of movement still count as a click, which sets the edit cursor and clears
    // the marks instead of selecting.
    const bool bMoved = std::abs(point.x - m_ptDragAnchor.x) > 2 || std::abs(point.y - m_ptDragAnchor.y) > 2;
    if (m_bRubberBand && bMoved) {
        SelectInRect(CRect(m_ptDragAnchor, m_ptDragPoint));
        UpdateDocumentViews(kMidiHintRangeMarks);
    } else if (pMidi != nullptr && point.x > m_nRulerLeft) {
        SetEditCursor(std::max(0, ClientToModel(point).x));
        pMidi->ClearMarkedAll(true);
        UpdateDocumentViews(kMidiHintRangeMarks);
    }
    if (m_bRubberBand) {
        m_bRubberBand = false;
        ReleaseCapture();
    }
    CMidiScrView::OnLButtonUp(nFlags, point);
}

void CMidiViewBase::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kMidiViewAutoScrollTimer) {
        CMidiScrView::OnTimer(nIDEvent);
        return;
    }
    // Repeats the last mouse move while the pointer rests outside the content, so the scrolling
    // and what is being tracked go on without the mouse moving. Inside the content the step is
    // zero and nothing is done.
    const CSize delta = GetAutoScrollDelta(m_ptLastMouse);
    if (delta.cx != 0 || delta.cy != 0)
        OnMouseMove(0, m_ptLastMouse);
}

} // namespace qv
