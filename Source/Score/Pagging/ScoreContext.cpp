/*
 * Keeps one pane's view of the score in step with the document, draws through it and finds what
 * lies under the pointer. Most entry points first compare the stored layout stamp with the score's
 * change counter; a difference runs Sync, which turns the page, system and line indices into
 * pointers and registers the pages with the drawing context. Drawing, hit tests and pixel
 * conversion then work from that shared drawing context, so they depend on a sync having
 * succeeded. PickAt sets the current line and the hot item, which the insertion cursor and the
 * highlighting read afterwards. Painting outside Draw and DrawPageImages borrows the view's device
 * context and must hand it back.
 */
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Score/ApplicationProperty.h"
#include "Score/Chunk.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DragFeedback.h"
#include "Score/Pagging/MarkTools.h"
#include "Score/Pagging/NoteRestTools.h"
#include "Score/Pagging/SignatureTools.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Pagging/SpannerTools.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/StructureTools.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Pagging/TextTools.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Pagging/ScoreEditView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>

namespace qv {

namespace {

// Application properties the context reads.
constexpr int kScoreContextPropVoiceColouring = 160; // low two bits: colour by voice
constexpr int kScoreContextPropActiveLineOnly = 65;  // only the current staff line in full colour
constexpr int kScoreContextPropColourOutput = 1539;  // print (and copy pictures) in colour
// The palette's Insert mode, its note tools and the Cluster tool.
constexpr int kScoreContextModeInsert = 0x10;
// The note tools are the nine consecutive ids 16400 to 16408, tested as a closed range in
// UpdateInsertCursor; the Cluster tool lies just past it and is tested by itself.
constexpr int kScoreContextFirstNoteTool = 16400;
constexpr int kScoreContextLastNoteTool = 16408;
constexpr int kScoreContextClusterTool = 16409;

} // namespace

// Members are built in the order the header declares them, not the order of this list. The tool
// families are declared last, so the drawing context, selection and feedback exist by the time
// they receive a reference to this object. No page is taken here; the current pointers stay null
// until the first successful Sync.
ScoreContext::ScoreContext(CScore* pScore, CTransaction* pTransaction, IScoreEditView* pView)
    : m_pScore(pScore)
    , m_pTransaction(pTransaction)
    , m_pView(pView)
    , m_drawContext(pScore != nullptr ? &pScore->GetTextStyles() : nullptr)
    , m_pSelection(std::make_unique<CScoreSelection>())
    , m_pDragFeedback(std::make_unique<CDragFeedback>())
    , m_pNotes(std::make_unique<NoteRestTools>(*this))
    , m_pSignatures(std::make_unique<SignatureTools>(*this))
    , m_pMarks(std::make_unique<MarkTools>(*this))
    , m_pSpanners(std::make_unique<SpannerTools>(*this))
    , m_pTexts(std::make_unique<TextTools>(*this))
    , m_pStructure(std::make_unique<StructureTools>(*this))
{
    if (pScore != nullptr)
        m_drawContext.SetDocument(pScore->GetDocumentProperties());
    // The feedback borrows the drawing context by raw pointer and must not outlive it.
    m_pDragFeedback->drawContext = &m_drawContext;
    m_pDragFeedback->Reset();
}

// The editor, the selections and the feedback go in the body, while the drawing context and the
// tool families still exist; the remaining members follow in reverse order of declaration.
ScoreContext::~ScoreContext()
{
    m_pTextEditor.reset();
    m_pSelection.reset();
    m_pPendingSelection.reset();
    m_pDragFeedback.reset();
    ClearPageImages();
}

// A context without a view counts as the main pane, so it can pick but holds no page images.
bool ScoreContext::IsMainPane() const
{
    return m_pView == nullptr || m_pView->IsScorePane();
}

// Tests for inequality only, so a counter that wraps around does no harm. Without a score the
// answer stays true, and each query then runs into Sync's early false and falls back to its
// default.
bool ScoreContext::IsStale() const
{
    return m_pScore == nullptr || m_layoutStamp != unsigned(m_pScore->GetChangeCounter());
}

void ScoreContext::EnsureSynced()
{
    if (IsStale())
        Sync();
}

// The layout view interface is const, yet a sync rewrites the current pointers; the cast is well
// defined only as long as the context object itself is not declared const.
void ScoreContext::SyncWithScore() const
{
    const_cast<ScoreContext*>(this)->EnsureSynced();
}

bool ScoreContext::Sync()
{
    if (m_pScore == nullptr)
        return false;
    const int n = m_pScore->GetPageCount();
    // Indices survive edits and are clamped rather than reset: with index 5 and 3 pages left, the
    // current page becomes index 2. With no pages the index becomes -1 and the sync fails.
    if (m_pageIndex >= n)
        m_pageIndex = n - 1;
    if (m_pageIndex < 0)
        return false;
    m_pPage = m_pScore->GetScorePage(m_pageIndex);
    m_pPart = m_pPage->GetPart();
    m_partIndex = m_pPart != nullptr ? unsigned(m_pScore->IndexOfPart(m_pPart)) : 0;
    // Page and part are already set at this point, so the page queries can answer even for a page
    // without systems.
    if (m_pPage->GetLayoutCount() == 0)
        return false;
    if (m_systemIndex >= m_pPage->GetLayoutCount())
        m_systemIndex = m_pPage->GetLayoutCount() - 1;
    m_pSystem = m_pPage->GetLayout(m_systemIndex);
    const int k = m_pSystem != nullptr ? m_pSystem->GetLineCount() : 0;
    if (m_lineIndex >= k)
        m_lineIndex = k - 1;
    // A system without lines gives index -1 and a null line, so users of m_pLine have to test it.
    m_pLine = m_lineIndex >= 0 && m_lineIndex < k ? m_pSystem->GetLine(m_lineIndex) : nullptr;

    // The page table is emptied first and then filled with the pages of the whole score, not just
    // the current part; the text staff space is computed once they are registered.
    m_drawContext.Reset(m_pScore->GetViewMode());
    for (int i = 0; i < n; ++i)
        m_pScore->GetScorePage(i)->AddToDrawContext(&m_drawContext);
    m_drawContext.ComputeTextStaffSpace();
    // Written only after everything above succeeded: the early false returns leave the stamp
    // alone, so a stale context stays stale and the next query tries again.
    m_layoutStamp = unsigned(m_pScore->GetChangeCounter());
    // The entries were given back and taken again by the layout.
    m_pHotItem = nullptr;
    return true;
}

// The zero stamp differs from any nonzero change counter, which makes the next query register the
// pages again at the new scale. The page images are dropped at once, since their slots are
// refilled for the new size.
void ScoreContext::SetScale(double dScale)
{
    m_drawContext.SetScale(dScale);
    m_layoutStamp = 0;
    RebuildPageImages();
}

void ScoreContext::ClearPageImages()
{
    m_pageImages.clear();
}

// Lays out one empty slot per page, indexed by part and then by page within the part. The slots
// start as null pointers; DrawPageImages passes the table on to the score's drawing.
void ScoreContext::RebuildPageImages()
{
    ClearPageImages();
    if (IsMainPane() || m_pScore == nullptr)
        return;
    m_pageImages.resize(size_t(m_pScore->GetPartCount()));
    for (int i = 0; i < m_pScore->GetPartCount(); ++i)
        m_pageImages[size_t(i)].resize(size_t(m_pScore->GetPart(i)->GetPageCount()));
}

// ---------------------------------------------------------------- queries

int ScoreContext::GetPartIndex()
{
    EnsureSynced();
    return int(m_partIndex);
}

int ScoreContext::GetPartCount() const
{
    return m_pScore != nullptr ? m_pScore->GetPartCount() : 0;
}

int ScoreContext::GetPageNumber()
{
    EnsureSynced();
    return m_pPage != nullptr ? m_pPage->GetPageIndex() : 0;
}

int ScoreContext::GetPageCount()
{
    EnsureSynced();
    return m_pPart != nullptr ? m_pPart->GetPageCount() : 0;
}

void ScoreContext::GetPageSizeText(CString& text)
{
    EnsureSynced();
    text = m_pPage != nullptr ? GetPaperSizeText(m_pPage->GetTemplate()) : CString("?");
}

void ScoreContext::GetPageSize(CPoint& size)
{
    EnsureSynced();
    size = m_pPage != nullptr ? CPoint(m_pPage->GetWidth(), m_pPage->GetHeight()) : CPoint(0, 0);
}

// Calls Sync itself instead of EnsureSynced because it needs the result: when the sync fails the
// position stays (0, 0) and no page is looked up.
void ScoreContext::GetPagePosition(CPoint& position, bool bInPixels)
{
    position = CPoint(0, 0);
    if (IsStale() && !Sync())
        return;
    const int nPage = m_drawContext.GetPageIndex(m_pPage);
    position = bInPixels ? m_drawContext.PageOriginToPixels(nPage) : m_drawContext.GetPageOrigin(nPage);
}

void ScoreContext::GetExtent(int& cx, int& cy)
{
    EnsureSynced();
    cx = m_drawContext.ToPixels(m_drawContext.GetExtentWidth());
    cy = m_drawContext.ToPixels(m_drawContext.GetExtentHeight());
}

// The scale is pixels per 100 layout units, so at scale 50 pixel 75 becomes unit 150. The
// conversion to int cuts towards zero, and a scale of zero or less gives the origin instead of a
// division by zero.
CPoint ScoreContext::ToLayout(CPoint pixel) const
{
    const double dScale = m_drawContext.GetScale();
    if (dScale <= 0.0)
        return CPoint(0, 0);
    return CPoint(int(pixel.x * 100.0 / dScale), int(pixel.y * 100.0 / dScale));
}

// Output shows every line at full strength, whatever the property says; on screen the property
// must be on before lines other than the current one count as inactive.
bool ScoreContext::IsLineActive(const CStaffLine* pLine) const
{
    if (m_renderForOutput)
        return true;
    if (!ApplicationBoolProperty(kScoreContextPropActiveLineOnly, false))
        return true;
    return pLine == m_pLine;
}

// ---------------------------------------------------------------- drawing

void ScoreContext::Draw(CDC* pDC, const CRect* pClip)
{
    EnsureSynced();
    if (m_pScore == nullptr || pDC == nullptr)
        return;
    const bool bOutput = pDC->IsPrinting() != FALSE || m_renderForOutput;
    // Monochrome needs both an output pass and the colour property off; painting on the screen
    // keeps its colours.
    const bool bMonochrome = bOutput && !ApplicationBoolProperty(kScoreContextPropColourOutput, false);
    m_drawContext.Begin(pDC, bMonochrome, bOutput);
    m_drawContext.SetVoiceColors((ApplicationIntProperty(kScoreContextPropVoiceColouring, 0) & 3) != 0);
    // Halving the limits keeps the width of the unbounded clip within an int: 1073741823 minus
    // -1073741824 is exactly 2147483647, where the full limits would overflow.
    const CRect clip = pClip != nullptr ? *pClip : CRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    m_pScore->DrawPages(&m_drawContext, this, clip);
    // The open editor belongs to the screen only, so it is left out when rendering for output.
    if (m_pTextEditor != nullptr && !m_renderForOutput)
        m_pTextEditor->Draw(pDC, true);
    m_drawContext.End();
}

void ScoreContext::DrawPageImages(CDC* pDC, const CRect* pClip)
{
    EnsureSynced();
    if (m_pScore == nullptr || pDC == nullptr)
        return;
    // A changed number of parts means the slot table no longer matches the score, so it is laid
    // out again before it is handed over.
    if (m_pageImages.size() != size_t(m_pScore->GetPartCount()))
        RebuildPageImages();
    m_drawContext.Begin(pDC, false, false);
    const CRect clip = pClip != nullptr ? *pClip : CRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    m_pScore->DrawPageImages(&m_drawContext, clip, &m_pageImages);
    m_drawContext.End();
}

// Without an application object the answer is false, so nothing is painted before it exists or
// after it is gone.
bool ScoreContext::CanPaint()
{
    const QCoreApplication* pApp = QCoreApplication::instance();
    return pApp != nullptr && QThread::currentThread() == pApp->thread();
}

// Each call borrows and returns the view's device context by itself. A null one means there is
// nothing to paint on now, and the item is skipped silently.
void ScoreContext::PaintItem(ChunkGraphicEntry* pItem, int nFlags)
{
    if (pItem == nullptr || pItem->chunk == nullptr || m_pView == nullptr || !CanPaint())
        return;
    CDC* pDC = m_pView->GetViewDC();
    if (pDC == nullptr)
        return;
    m_drawContext.Begin(pDC, false, false);
    const CStaffLine* pActive = ApplicationBoolProperty(kScoreContextPropActiveLineOnly, false) ? m_pLine : nullptr;
    pItem->DrawChunkEntries(&m_drawContext, pActive, nFlags, 0);
    m_drawContext.End();
    m_pView->ReleaseViewDC(pDC);
}

void ScoreContext::HighlightItem(ChunkGraphicEntry* pItem, bool bOn, bool)
{
    if (pItem == nullptr)
        return;
    if (!bOn) {
        // The overlay is drawn afresh by every paint: a repaint without the
        // item takes the highlight away.
        if (m_pView != nullptr && CanPaint())
            m_pView->Repaint(FALSE);
        return;
    }
    PaintItem(pItem, DRAW_SELECTED | DRAW_ACTIVE);
}

void ScoreContext::RedrawHotItem()
{
    if (m_pHotItem != nullptr)
        HighlightItem(m_pHotItem, true, true);
}

void ScoreContext::UpdateInsertCursor(CPoint pixel)
{
    EnsureSynced();
    // Cleared before any test, so each early return below leaves the mark hidden.
    m_pDragFeedback->shown = false;
    if ((GetPaletteMode() & kScoreContextModeInsert) == 0)
        return;
    const int nTool = GetPaletteTool();
    const bool bCluster = nTool == kScoreContextClusterTool;
    if (!bCluster && (nTool < kScoreContextFirstNoteTool || nTool > kScoreContextLastNoteTool))
        return;
    bool bShown = pixel.x >= 0 && pixel.y >= 0;
    CPoint point = ToLayout(pixel);
    if (m_pLine == nullptr)
        return;
    m_drawContext.SetCurrentStaffLine(m_pLine);
    m_drawContext.SetOriginToStaffLine();
    // The origin can be read as the line's left edge only after the two calls above have moved it
    // to the current line.
    const int nLineLeft = m_drawContext.GetOriginX();
    int x = point.x;
    // The entry's right edge is relative to the line: with right 120 and the line's left at 500, x
    // becomes 616. The pixel is recomputed from it so that both forms of the point agree.
    if (m_pHotItem != nullptr) {
        // Behind the object under the pointer.
        x = m_pHotItem->right + nLineLeft - 4;
        pixel.x = m_drawContext.ToPixels(x);
        point.x = x;
    } else if (bCluster) {
        // A cluster needs an object to attach to, so without a hot item its mark stays hidden.
        bShown = false;
        m_pDragFeedback->prevSkip = 1;
    }
    // Both ends count as inside: with the line's left at 500 and a width of 1000, x from 500 to
    // 1500 shows the mark. Without a system the width is 0.
    const int nWidth = m_pSystem != nullptr ? m_pSystem->GetJustifiedWidth() : 0;
    if (x < nLineLeft || x > nLineLeft + nWidth)
        bShown = false;
    if (!bShown)
        return;
    m_pDragFeedback->curPixel = pixel;
    m_pDragFeedback->curPoint = point;
    const bool bTablature = m_pLine->m_pStaff != nullptr && m_pLine->m_pStaff->IsTablature();
    // Shown before it is drawn: the cursor draws (and records the position
    // word a click there takes) only while shown.
    m_pDragFeedback->shown = true;
    if (m_pView != nullptr && CanPaint()) {
        if (CDC* pDC = m_pView->GetViewDC()) {
            m_pDragFeedback->ShowCurrent(pDC, nLineLeft, m_pLine, bTablature);
            m_pView->ReleaseViewDC(pDC);
        }
    }
    // Stored after drawing, so during ShowCurrent these still hold the place of the mark shown
    // before.
    m_pDragFeedback->prevPixel = pixel;
    m_pDragFeedback->prevPoint = point;
}

void ScoreContext::DrawSelection()
{
    if (m_pSelection == nullptr)
        return;
    for (ChunkGraphicEntry* pItem : m_pSelection->GetItems())
        PaintItem(pItem, DRAW_SELECTED | DRAW_ACTIVE);
}

// ---------------------------------------------------------------- input

bool ScoreContext::MakePageCurrentAt(CPoint pixel)
{
    EnsureSynced();
    const int nPage = m_drawContext.FindPage(ToLayout(pixel));
    if (nPage < 0 || nPage == m_drawContext.GetPageIndex(m_pPage))
        return false;
    for (int i = 0; i < m_pScore->GetPageCount(); ++i) {
        if (m_drawContext.GetPageIndex(m_pScore->GetScorePage(i)) == nPage) {
            m_pageIndex = i;
            m_systemIndex = 0;
            m_lineIndex = 0;
            m_layoutStamp = 0;
            Sync();
            return true;
        }
    }
    return false;
}

// The result tells only whether the current line changed; a new hot item alone gives false but has
// already asked for a repaint.
bool ScoreContext::PickAt(const ScorePointerRecord& record, bool bNearest, bool bFilter)
{
    if (!IsMainPane() || m_pScore == nullptr)
        return false;
    EnsureSynced();
    CStaffLine* pPrevLine = m_pLine;
    if (m_pPage == nullptr)
        return false;
    // Lines take x in layout units and y in pixels, both of the desk.
    const CPoint linePoint(record.point.x, record.pixel.y);
    CStaffLine* pLine = nullptr;
    CSystemLayout* pLayout = nullptr;
    const bool bFound = bNearest ? m_pPage->FindNearestLine(linePoint, &m_drawContext, &pLine, &pLayout)
                                 : m_pPage->FindLineAt(linePoint, &m_drawContext, &pLine, &pLayout);
    if (bFound) {
        m_pSystem = pLayout;
        // A lookup that yields -1 is stored as 0, so the index stays usable for the next Sync.
        m_systemIndex = std::max(0, m_pPage->IndexOfLayout(pLayout));
        m_pLine = pLine;
        m_lineIndex = std::max(0, pLayout->IndexOfLine(pLine));
    }
    // A point beside every staff (a note on ledger lines) keeps the current
    // line and picks on it.
    ChunkGraphicEntry* pHit = nullptr;
    if (m_pLine != nullptr) {
        m_drawContext.SetCurrentStaffLine(m_pLine);
        // A position word: the staff position with the current staff's selector.
        const int nPosition = m_drawContext.YToPosition(record.pixel.y, false, POSITION_CURRENT_STAFF);
        pHit = m_pLine->HitTest(linePoint.x, nPosition, GetPaletteMode() & PALETTE_FILTER_MASK_HIDDEN, GetPaletteTool(), bFilter ? 1 : 0);
    }
    // Moving within the same entry does nothing here, which spares a repaint for each pointer
    // move.
    if (pHit != m_pHotItem) {
        if (m_pHotItem != nullptr)
            HighlightItem(m_pHotItem, false, true);
        m_pHotItem = pHit;
        if (m_pView != nullptr)
            m_pView->Repaint(FALSE);
    }
    return m_pLine != pPrevLine;
}

void ScoreContext::ResetSelection(bool bDrop)
{
    EnsureSynced();
    if (m_pSelectionRect != nullptr) {
        // The band's release then takes nothing; its scrolling stops.
        m_pSelectionRect.reset();
        if (m_pView != nullptr) {
            m_pView->StopTimer(kAutoScrollTimer);
            m_pView->Repaint(FALSE);
        }
    }
    if (bDrop && m_pSelection != nullptr && !m_pSelection->IsEmpty()) {
        // Replaced by an empty selection rather than reset to null, so GetSelection still returns
        // an object; pointers to the old one are invalid from here on.
        m_pSelection = std::make_unique<CScoreSelection>();
        if (m_pView != nullptr)
            m_pView->Repaint(FALSE);
    }
}

} // namespace qv
