// What the user picked in the score view: the graphic entries picked by
// clicks or by the rubber band, the notation objects behind them and the
// measures they cover (CScoreSelection), and the rubber band itself
// (CSelectionRect). Nothing here is owned: entries live in the score's
// pools, chunks and measures in the score tree.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

#include <list>
#include <optional>

namespace qv {

class CChunk;
class CMeasure;
class CSystemManager;
struct ChunkGraphicEntry;

// How the view paints a picked entry or measure highlighted or plain again
// (the score editing context answers it).
class ISelectionPainter {
public:
    virtual ~ISelectionPainter() = default;
    virtual void HighlightItem(ChunkGraphicEntry* pItem, bool bOn, int nMode) = 0;
    virtual void PaintItemHighlight(CMeasure* pMeasure, bool bOn) = 0;
};

// A point of the rubber band in device pixels and in layout units.
struct SelectionPoint {
    CPoint pixel{};
    CPoint point{};
    int extra = 0;
};

class CSelectionRect {
public:
    CSelectionRect() = default;
    virtual ~CSelectionRect() = default;

    // Anchor, corner and previous corner all become the point.
    void Start(CPoint pixel, CPoint point);
    // The previous corner takes the corner's value, the corner the point.
    void MoveTo(CPoint pixel, CPoint point);
    SelectionPoint GetAnchor() const { return m_anchor; }
    SelectionPoint GetCorner() const { return m_corner; }
    // More than 40 pixels between anchor and corner on either axis.
    bool IsDrag() const;
    void UpdateDirection() { m_bUpward = m_corner.pixel.y < m_anchor.pixel.y; }
    bool IsUpward() const { return m_bUpward; }
    // The band from the anchor to the corner, the band as it was before the
    // last move (none on the first call), and the given rectangle moved by
    // the change of the scroll offset since the previous call.
    void GetUpdateRects(std::optional<CRect>* pOld, CRect* pNew, const CRect& rect, CRect* pMoved, CPoint scroll);

private:
    SelectionPoint m_anchor;
    SelectionPoint m_corner;
    SelectionPoint m_previous;
    CPoint m_scroll{};
    CPoint m_previousScroll{};
    bool m_bFirstDraw = true;
    bool m_bUpward = false;
    bool m_bFlag = false;
};

class CScoreSelection {
public:
    CScoreSelection() = default;

    bool IsEmpty() const { return m_items.empty() && m_chunks.empty() && m_measures.empty(); }
    // Smallest and largest measure column index of the picked measures;
    // INT_MAX and -1 without measures.
    int GetFirstSystemIndex() const;
    int GetLastSystemIndex() const;
    // Among the measures of the staff (every staff for -1), the one of the
    // smallest staff index, then of the smallest column index; null for none.
    CMeasure* GetFirstMeasure(int nStaffIndex) const;
    // The voice all picked chunks share: -2 without chunks, -1 when they differ.
    int GetCommonVoice() const;
    // The chunks of the picked entries that pass the palette's filter, in
    // order (one chunk twice when two of its entries are picked).
    void CollectChunksFromItems(int nPaletteMode, int nTool);
    // The measures of the picked measure chunks and chords, each once; the
    // former list stays when there is none.
    void CollectMeasuresFromChunks();
    // The whole block of staves by columns the picked measures span, staff
    // by staff, each marked.
    void ExpandMeasureBlock(const CSystemManager* pManager);
    // Every picked entry and measure painted highlighted (or plain).
    void Highlight(ISelectionPainter* pPainter, bool bOn) const;
    // Every picked chunk becomes selected-to-be, every picked measure too.
    void CommitSelection();
    void SetRect(CSelectionRect* pRect);
    CSelectionRect* GetRect() const { return m_pRect; }
    // The picked entries and measures of this selection the other lacks.
    CScoreSelection Difference(const CScoreSelection& other) const;

    int GetState() const { return m_nState; }
    void SetState(int nState) { m_nState = nState; }
    // The list operations keep duplicates and own none of the items.
    void AddDrawnItem(ChunkGraphicEntry* pItem) { m_items.push_back(pItem); }
    void AddObject(CChunk* pChunk) { m_chunks.push_back(pChunk); }
    void AddMeasure(CMeasure* pMeasure) { m_measures.push_back(pMeasure); }
    void ClearDrawnItems() { m_items.clear(); }
    void ClearObjects() { m_chunks.clear(); }
    const std::list<ChunkGraphicEntry*>& GetItems() const { return m_items; }
    const std::list<CChunk*>& GetChunks() const { return m_chunks; }
    const std::list<CMeasure*>& GetMeasures() const { return m_measures; }

private:
    int m_nState = 0; // 2 once the editing context is ending the selection
    std::list<ChunkGraphicEntry*> m_items;
    std::list<CChunk*> m_chunks;
    std::list<CMeasure*> m_measures;
    CSelectionRect* m_pRect = nullptr;
    CPoint m_anchorPixel{};
    CPoint m_cornerPixel{};
};

} // namespace qv
