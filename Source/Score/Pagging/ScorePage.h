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

class CPart;
class CSystemLayout;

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
    // its distances allow when it is taller than the page.
    bool AddSystem(CSystemLayout* pLayout);
    // The page becomes as high as its bands, margins and first line.
    void FitHeightToFirstSystem();

    int GetLayoutCount() const { return int(m_layouts.size()); }
    CSystemLayout* GetLayout(int nIndex) const;
    // Top margin, bands and the heights of the lines above it.
    int GetLayoutTop(const CSystemLayout* pLayout) const;

    int m_nUsedHeight = 0;        // sum of the heights of the placed lines
    int m_nScorePageIndex = -1;   // index among all pages of the score, once that list is rebuilt
    int m_nTitleBand = 0;         // height reserved for the title line
    int m_nComposerBand = 0;      // height reserved for the composer line

private:
    CPageTemplate m_template;
    std::vector<std::unique_ptr<CSystemLayout>> m_layouts;
    int m_nPageIndex;
    CPart* m_pPart;
};

} // namespace qv
