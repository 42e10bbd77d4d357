// A score page: one printed page of one part as the layout pass produced it,
// a copy of its page template with the printed lines stacked on it from the
// top and, on a part's first page, the bands of the title and composer lines.
// Pages are rebuilt by every layout pass and never stored; the drawing
// context indexes its page entries by page.
#pragma once

#include "Score/Pagging/PageTemplates.h"

#include <memory>
#include <vector>

namespace qv {

class CBitmap;
class CDrawContext;
class CRect;
class CPart;
class CPoint;
class CScoreSelection;
class CStaff;
class CStaffLine;
class CSystem;
class CSystemLayout;
class CTransaction;
class ILayoutViewState;

class CScorePage {
public:
    // A page of the default template.
    explicit CScorePage(int nPageIndex, CPart* pPart = nullptr);
    CScorePage(const CPageTemplate& pageTemplate, int nPageIndex, CPart* pPart);
    ~CScorePage();
    CScorePage(const CScorePage&) = delete;
    CScorePage& operator=(const CScorePage&) = delete;

    int GetPageIndex() const { return m_nPageIndex; }
    CPart* GetPart() const { return m_pPart; }
    const CPageTemplate& GetTemplate() const { return m_template; }
    int GetWidth() const { return m_template.width; }
    int GetHeight() const { return m_template.height; }
    // Size less the margins (worked out wide: a damaged file's template may
    // hold any numbers).
    int GetPrintableWidth() const;
    int GetPrintableHeight() const;

    // Places the line below those already on the page and takes it over:
    // the line is justified to the printable width and builds its staff
    // lines. A page that holds a line refuses one that no longer fits below
    // the bands and the lines, or whose first column must begin a page
    // (false, nothing changed); a first line is always taken, shrunk where
    // its distances allow when it is taller than the page. A line already
    // fitted to this page's printable width (one the page before refused,
    // or one kept from the part's former pages) is not fitted again.
    bool AddSystem(CSystemLayout* pLayout);
    // The page gives up its lines (to a new build of the part's pages).
    std::vector<std::unique_ptr<CSystemLayout>> TakeLayouts();
    // The page becomes as high as its bands, margins and first line.
    void FitHeightToFirstSystem();
    // A page that the next one follows is filled to its bottom margin, as
    // engravers fill a page: the room below its last line is shared out
    // between its lines, though no gap grows by more than six staff spaces.
    // A page of one line keeps it at the top.
    void FillToBottom();
    // The room each line after the first stands lower for it.
    int GetSpread() const { return m_nSpread; }

    int GetLayoutCount() const { return int(m_layouts.size()); }
    CSystemLayout* GetLayout(int nIndex) const;
    // Top margin, bands and the heights of the lines above it.
    int GetLayoutTop(const CSystemLayout* pLayout) const;
    int IndexOfLayout(const CSystemLayout* pLayout) const;
    bool IsFirstLayout(const CSystemLayout* pLayout) const;
    bool IsLastLayout(const CSystemLayout* pLayout) const;
    bool IsFirstPage() const { return m_nPageIndex == 0; }
    // The part's next and previous page, or null.
    CScorePage* GetNextPage() const;
    CScorePage* GetPreviousPage() const;
    // The line after (before) the layout; null gives the first (last) line
    // of the page; across pages the next (previous) page continues.
    CSystemLayout* GetNextLayout(const CSystemLayout* pLayout, bool bAcrossPages) const;
    CSystemLayout* GetPreviousLayout(const CSystemLayout* pLayout, bool bAcrossPages) const;
    // The line whose columns span the column index, the measure number, or
    // hold the system; null when none does.
    CSystemLayout* FindLayoutBySystemIndex(int nIndex) const;
    CSystemLayout* FindLayoutByMeasureNumber(int nNumber) const;
    CSystemLayout* FindLayoutOfSystem(const CSystem* pSystem) const;

    // ---- edits, through the caller's transaction
    // The staff's line deletes its staff (CStaffLine::DeleteStaff) in every
    // line whose first column has at least the index.
    void DeleteStaffLines(CTransaction* pTransaction, const CStaff* pStaff, int nFirstSystemIndex);
    // Every line copies its layout parameters (CSystemLayout::CopyLayoutParameters).
    void CopyLayoutParameters(CTransaction* pTransaction);

    // ---- layout and drawing
    // Every line places its chunks again, top to bottom.
    void RelayoutSystems();
    // Registers the page and its lines with the drawing context.
    void AddToDrawContext(CDrawContext* pContext);
    // Lets every staff line take its positions from the drawing context.
    void UpdateLinePositions(CDrawContext* pContext);
    // The page (in the view: its paper and margin frame), its number by the
    // document's settings and its lines. The clip is in device pixels.
    // The part's first page also draws the title line (the score's title,
    // with " - " and the part's name when the score has several parts and
    // the part a name) and the composer line in their bands.
    void Draw(CDrawContext* pContext, const ILayoutViewState* pState, const void* pClip);
    // The paper behind a scanned page: the page image when there is one,
    // else the text (a message where the image is missing).
    void DrawBackground(CDrawContext* pContext, const CBitmap* pImage, const CRect& clip, const CString& text);
    // The part's page image of this page's index: its file and page in it.
    bool GetImageInfo(CString* pPath, int* pImagePage) const;
    CString GetTitleLine() const;
    // The score's document property, or the default without a document.
    int GetDocumentInt(int nProperty, int nDefault) const;
    void CollectMeasuresInRect(CScoreSelection* pSelection, CDrawContext* pContext);
    void CollectItemsInRect(CScoreSelection* pSelection, CDrawContext* pContext, int nMode, int nTool, int nFlags);
    // The nearest staff line to the point (x layout units, y pixels) over
    // all lines, earlier ones winning ties; false on a page without lines.
    bool FindNearestLine(CPoint point, CDrawContext* pContext, CStaffLine** ppLine, CSystemLayout** ppLayout);
    bool FindLineAt(CPoint point, CDrawContext* pContext, CStaffLine** ppLine, CSystemLayout** ppLayout);

    int m_nUsedHeight = 0;        // sum of the heights of the placed lines
    int m_nScorePageIndex = -1;   // index among all pages of the score, once that list is rebuilt
    int m_nTitleBand = 0;         // height reserved for the title line
    int m_nComposerBand = 0;      // height reserved for the composer line
    int m_nSpread = 0;            // the room FillToBottom put between lines

private:
    CPageTemplate m_template;
    std::vector<std::unique_ptr<CSystemLayout>> m_layouts;
    int m_nPageIndex;
    CPart* m_pPart;
};

} // namespace qv
