// The editing state between one pane of the score view and the score: the
// current part, page, system and staff line, the drawing context through
// which the score's pages are placed and painted at the pane's scale, the
// graphic entry under the mouse and the selection. Pixel points of the view
// (scroll position and rulers already taken off) become layout units here.
//
// The context keeps a copy of the score's change counter: whenever the two
// differ, the next query or paint takes the pages again (Sync). Feedback
// that is painted over the score (the highlighted entry, the selection) is
// drawn on the device context the view hands out during its paint, so it
// is never painted outside a paint event. GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/LayoutViewState.h"

#include <memory>
#include <vector>

namespace qv {

class CBitmap;
class CDC;
class CPart;
class CQuavermill4View;
class CScore;
class CScorePage;
class CScoreSelection;
class CStaffLine;
class CSystemLayout;
class CTransaction;
struct ChunkGraphicEntry;

// A point as the view passes it: in pixels of the desk and in layout units.
struct ScorePointerRecord {
    CPoint pixel{};
    CPoint point{};
};

class ScoreContext : public ILayoutViewState {
public:
    ScoreContext(CScore* pScore, CTransaction* pTransaction, CQuavermill4View* pView);
    ~ScoreContext() override;
    ScoreContext(const ScoreContext&) = delete;
    ScoreContext& operator=(const ScoreContext&) = delete;

    // ---------------------------------------------------------- state
    // Takes the current page (clamped to the last), its part, system and
    // line, and registers every page with the drawing context; false when
    // the score has no page or the page no system.
    bool Sync();
    // Sync when the score's change counter moved since the last one.
    void EnsureSynced();
    bool IsStale() const;
    void SetScale(double dScale);
    double GetScale() const { return m_drawContext.GetScale(); }
    CDrawContext& GetDrawContext() { return m_drawContext; }
    CScore* GetScore() const { return m_pScore; }

    // ---------------------------------------------------------- queries
    int GetPartIndex();
    int GetPartCount() const;
    int GetPageNumber();
    int GetPageCount();
    // The paper of the current page; "?" without one.
    void GetPageSizeText(CString& text);
    void GetPageSize(CPoint& size);
    void GetPagePosition(CPoint& position, bool bInPixels);
    // The right-most and bottom-most page edges of the desk, in pixels.
    void GetExtent(int& cx, int& cy);
    CScorePage* GetCurrentPageObject() { return m_pPage; }
    CStaffLine* GetCurrentStaffLine() const { return m_pLine; }
    ChunkGraphicEntry* GetHotItem() const { return m_pHotItem; }
    CScoreSelection* GetSelection() const { return m_pSelection.get(); }

    // Pixel point of the view to layout units and back (truncated).
    CPoint ToLayout(CPoint pixel) const;
    int ToPixels(int nUnits) const { return m_drawContext.ToPixels(nUnits); }

    // ---------------------------------------------------------- drawing
    // The score's pages that meet the clip (main pane).
    void Draw(CDC* pDC, const CRect* pClip);
    // The pages with their scanned images (the image pane).
    void DrawPageImages(CDC* pDC, const CRect* pClip);
    void ClearPageImages();
    void RebuildPageImages();
    // Paints the entry's object highlighted on the device context the view
    // hands out (only while it paints); off asks for a repaint without it.
    void HighlightItem(ChunkGraphicEntry* pItem, bool bOn, bool bWithLine);
    void RedrawHotItem();
    // The selection's entries painted selected.
    void DrawSelection();

    // ---------------------------------------------------------- input
    // Makes the line under the point current and the entry there the hot
    // item; whether the current line changed.
    bool PickAt(const ScorePointerRecord& record, bool bNearest, bool bFilter);
    // A click: the page under it becomes current; the entry under it is
    // picked and becomes the selection (none: the selection is emptied).
    // Whether anything changed that the views must show.
    bool OnLButtonDown(CPoint pixel, UINT nFlags);
    bool OnLButtonUp(CPoint pixel, UINT nFlags);
    bool OnRButtonDown(CPoint pixel, UINT nFlags);
    bool OnRButtonUp(CPoint pixel, UINT nFlags);
    // Hover: the entry under the pointer is highlighted.
    bool OnMouseMove(CPoint pixel, UINT nFlags);
    void OnMouseLeave();
    // Keys and characters the context takes (text editing); none yet.
    bool OnKeyDown(UINT nChar, UINT nFlags);
    bool OnChar(UINT nChar, UINT nFlags);
    bool IsEditingText() const { return false; }
    // Drops the selection (and its marks) when bDrop; always the rubber band.
    void ResetSelection(bool bDrop);

    // ---------------------------------------------------------- ILayoutViewState
    // Until the palettes exist the view is in Properties mode: a click picks
    // any object.
    int GetPaletteMode() const override { return PALETTE_MODE_PROPERTIES; }
    bool IsLineActive(const CStaffLine* pLine) const override;
    const CStaffLine* GetCurrentLine() const override { return m_pLine; }
    const CSystemLayout* GetCurrentLayout() const override { return m_pSystem; }
    const CScorePage* GetCurrentPage() const override { return m_pPage; }
    void SyncWithScore() const override;

private:
    bool IsMainPane() const;
    // Paints the entry's chunk with the flags on the context's device.
    void PaintItem(ChunkGraphicEntry* pItem, int nFlags);
    // Makes the page under a desk pixel point current; whether it changed.
    bool MakePageCurrentAt(CPoint pixel);

    CScore* m_pScore;
    CTransaction* m_pTransaction;
    CQuavermill4View* m_pView;
    CPart* m_pPart = nullptr;
    CScorePage* m_pPage = nullptr;
    CSystemLayout* m_pSystem = nullptr;
    CStaffLine* m_pLine = nullptr;
    ChunkGraphicEntry* m_pHotItem = nullptr;
    std::vector<std::vector<std::unique_ptr<CBitmap>>> m_pageImages;
    CDrawContext m_drawContext;
    unsigned m_partIndex = 0;
    int m_pageIndex = 0;
    int m_systemIndex = 0;
    int m_lineIndex = 0;
    int m_voice = 2;
    unsigned m_layoutStamp = 0;
    std::unique_ptr<CScoreSelection> m_pSelection;
    CPoint m_pressDevPoint{};
    CPoint m_pressPoint{};
};

} // namespace qv
