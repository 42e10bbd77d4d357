/*
 * Keeps the rubber band's corners and scroll offset between mouse moves, and turns a pick into
 * lists of entries, chunks and measures. Picked entries are the source: their chunks are collected
 * from them, the measures come from those chunks, and the measures can then be widened to a full
 * block of staves by columns. Each step reads the list the step before it left, so they have to
 * run in that order. The lists hold plain pointers and are compared by address, so they are of use
 * only as long as the objects they point to live.
 */
#include "Score/Pagging/ScoreSelection.h"

#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/LayoutViewState.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

// ------------------------------------------------------------ rubber band

void CSelectionRect::Start(CPoint pixel, CPoint point)
{
    m_anchor.pixel = pixel;
    m_anchor.point = point;
    m_corner = m_previous = m_anchor;
}

void CSelectionRect::MoveTo(CPoint pixel, CPoint point)
{
    // Saved before the corner is overwritten, because GetUpdateRects builds the old band from it.
    m_previous = m_corner;
    m_corner.pixel = pixel;
    m_corner.point = point;
}

bool CSelectionRect::IsDrag() const
{
    // Measured from the anchor to the present corner, not along the path, so a pointer that comes
    // back near its start is no drag again. Exactly 40 pixels is still no drag.
    return std::abs(m_corner.pixel.x - m_anchor.pixel.x) > 40 || std::abs(m_corner.pixel.y - m_anchor.pixel.y) > 40;
}

namespace {

// Orders the corners so that the band may be drawn in any direction: (50, 10) and (20, 30) give
// left 20, top 10, right 50, bottom 30.
CRect Span(CPoint a, CPoint b)
{
    CRect rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    return rect;
}

} // namespace

void CSelectionRect::GetUpdateRects(std::optional<CRect>* pOld, CRect* pNew, const CRect& rect, CRect* pMoved,
                                    CPoint scroll)
{
    *pNew = Span(m_anchor.pixel, m_corner.pixel);
    // With no earlier scroll offset to compare with, the first call takes the given one as the
    // former too, so the differences below are 0 and the moved rectangle equals the given one.
    if (m_bFirstDraw) {
        pOld->reset();
        m_bFirstDraw = false;
        m_previousScroll = m_scroll = scroll;
    } else {
        *pOld = Span(m_anchor.pixel, m_previous.pixel);
    }
    // Former offset less new one, as content moves against the scroll: going from 100 to 130 gives
    // -30 and shifts the rectangle 30 to the left.
    const int dx = m_scroll.x - scroll.x;
    const int dy = m_scroll.y - scroll.y;
    *pMoved = CRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
    m_previousScroll = m_scroll;
    m_scroll = scroll;
}

// ------------------------------------------------------------ selection

namespace {

int StaffIndexOf(const CMeasure* pMeasure)
{
    // A measure without a staff sorts behind every real staff index; ExpandMeasureBlock tests for
    // this value to leave it out.
    return pMeasure->GetStaff() != nullptr ? pMeasure->GetStaff()->GetIndexInPart() : INT_MAX;
}

} // namespace

int CScoreSelection::GetFirstSystemIndex() const
{
    int first = INT_MAX;
    for (const CMeasure* pMeasure : m_measures)
        first = std::min(first, pMeasure->GetSystemIndex());
    return first;
}

int CScoreSelection::GetLastSystemIndex() const
{
    int last = -1;
    for (const CMeasure* pMeasure : m_measures)
        last = std::max(last, pMeasure->GetSystemIndex());
    return last;
}

CMeasure* CScoreSelection::GetFirstMeasure(int nStaffIndex) const
{
    CMeasure* pBest = nullptr;
    for (CMeasure* pMeasure : m_measures) {
        const int staff = StaffIndexOf(pMeasure);
        if (nStaffIndex != -1 && staff != nStaffIndex)
            continue;
        // Both comparisons are strict, so of two equal measures the one earlier in the list stays.
        // With -1 a measure without a staff wins only when no picked measure has one.
        if (pBest == nullptr || staff < StaffIndexOf(pBest) ||
            (staff == StaffIndexOf(pBest) && pMeasure->GetSystemIndex() < pBest->GetSystemIndex()))
            pBest = pMeasure;
    }
    return pBest;
}

int CScoreSelection::GetCommonVoice() const
{
    if (m_chunks.empty())
        return -2;
    const int voice = m_chunks.front()->GetVoice();
    for (const CChunk* pChunk : m_chunks) {
        if (pChunk->GetVoice() != voice)
            return -1;
    }
    return voice;
}

void CScoreSelection::CollectChunksFromItems(int nPaletteMode, int nTool)
{
    m_chunks.clear();
    for (ChunkGraphicEntry* pItem : m_items) {
        // Only the mode bits under the filter mask reach the chunk's test; the palette's other
        // mode bits are dropped.
        if (pItem != nullptr && pItem->chunk != nullptr &&
            pItem->chunk->MatchesFilter(pItem, nPaletteMode & PALETTE_FILTER_MASK, nTool, 0))
            m_chunks.push_back(pItem->chunk);
    }
}

void CScoreSelection::CollectMeasuresFromChunks()
{
    std::list<CMeasure*> kept;
    // The former list is set aside, so the duplicate search below sees only measures found in this
    // run and the old ones can still be put back at the end.
    kept.swap(m_measures);
    for (CChunk* pChunk : m_chunks) {
        CMeasure* pMeasure = nullptr;
        // The casts are unchecked and rest on these two tests; a chunk of another kind adds no
        // measure.
        if (pChunk->IsMeasureChunk())
            pMeasure = static_cast<CMeasureChunk*>(pChunk)->GetMeasure();
        else if (pChunk->GetTag() == TAG_CHORD)
            pMeasure = static_cast<CDurationChunk*>(pChunk)->GetMeasure();
        if (pMeasure != nullptr && std::find(m_measures.begin(), m_measures.end(), pMeasure) == m_measures.end())
            m_measures.push_back(pMeasure);
    }
    if (m_measures.empty())
        m_measures.swap(kept);
}

void CScoreSelection::ExpandMeasureBlock(const CSystemManager* pManager)
{
    int firstSystem = INT_MAX;
    int lastSystem = -1;
    int firstStaff = INT_MAX;
    int lastStaff = -1;
    for (const CMeasure* pMeasure : m_measures) {
        firstSystem = std::min(firstSystem, pMeasure->GetSystemIndex());
        lastSystem = std::max(lastSystem, pMeasure->GetSystemIndex());
        const int staff = StaffIndexOf(pMeasure);
        // A measure without a staff still widens the column range but not the staff range. When no
        // measure has a staff, lastStaff stays -1 and the selection ends up empty.
        if (staff != INT_MAX) {
            firstStaff = std::min(firstStaff, staff);
            lastStaff = std::max(lastStaff, staff);
        }
    }
    // Cleared only after the bounds are taken, and before the checks, so a null manager leaves no
    // measures picked.
    m_measures.clear();
    if (pManager == nullptr || lastSystem < 0 || lastStaff < 0)
        return;
    // Measures at staff 0, column 2 and staff 2, column 5 span staves 0 to 2 and columns 2 to 5,
    // up to 12 measures. Missing staves or measures leave gaps.
    for (int staff = firstStaff; staff <= lastStaff; ++staff) {
        const CStaff* pStaff = pManager->GetStaff(staff);
        if (pStaff == nullptr)
            continue;
        for (int system = firstSystem; system <= lastSystem; ++system) {
            CMeasure* pMeasure = pStaff->GetMeasure(system);
            if (pMeasure == nullptr)
                continue;
            m_measures.push_back(pMeasure);
            pMeasure->SetWholeMarked();
        }
    }
}

void CScoreSelection::Highlight(ISelectionPainter* pPainter, bool bOn) const
{
    if (pPainter == nullptr)
        return;
    for (ChunkGraphicEntry* pItem : m_items)
        pPainter->HighlightItem(pItem, bOn, 1);
    for (CMeasure* pMeasure : m_measures)
        pPainter->PaintItemHighlight(pMeasure, bOn);
}

void CScoreSelection::CommitSelection()
{
    for (CChunk* pChunk : m_chunks)
        pChunk->SetPendingSelected();
    for (CMeasure* pMeasure : m_measures)
        pMeasure->SetWholePending();
}

void CScoreSelection::SetRect(CSelectionRect* pRect)
{
    m_pRect = pRect;
    // The corners are copied, so later moves of the band do not change them, and passing null
    // keeps the last copies.
    if (pRect != nullptr) {
        m_anchorPixel = pRect->GetAnchor().pixel;
        m_cornerPixel = pRect->GetCorner().pixel;
    }
}

// One-sided: what only the other selection holds is not reported, so finding both the added and
// the dropped picks takes a call each way. The result carries no chunks, state or band.
CScoreSelection CScoreSelection::Difference(const CScoreSelection& other) const
{
    CScoreSelection result;
    for (ChunkGraphicEntry* pItem : m_items) {
        if (std::find(other.m_items.begin(), other.m_items.end(), pItem) == other.m_items.end())
            result.m_items.push_back(pItem);
    }
    for (CMeasure* pMeasure : m_measures) {
        if (std::find(other.m_measures.begin(), other.m_measures.end(), pMeasure) == other.m_measures.end())
            result.m_measures.push_back(pMeasure);
    }
    return result;
}

} // namespace qv
