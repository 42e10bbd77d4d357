// CSystemLayout: one printed line of a part, a run of consecutive measure
// columns (systems) laid side by side and justified to the width its page
// gives it, with one staff line for every staff shown in it. The layout pass
// of the part creates the lines, offers each to a page and rebuilds them all
// on every pass; the page owns the lines it accepted.
#pragma once

#include <memory>
#include <vector>

namespace qv {

class CScorePage;
class CStaffLine;
class CSystem;
class CSystemManager;

class CSystemLayout {
public:
    CSystemLayout();
    ~CSystemLayout();
    CSystemLayout(const CSystemLayout&) = delete;
    CSystemLayout& operator=(const CSystemLayout&) = delete;

    // Appends a column. The first column gives the line its layout
    // parameters (vertical margin, both indents, label offset, extra space);
    // a staff is shown in the line when any of its measures there is visible.
    void AddColumn(CSystem* pSystem);
    // Justifies the columns to the width less both indents: every column's
    // displayed width is its stored width scaled by available / total.
    void SetWidth(int nWidth);
    // One staff line per shown staff (at least the part's first regular
    // staff), top to bottom, from the staff's measures in the columns; the
    // measures of the lines are marked as laid out, the others not.
    void BuildStaffLines();
    // Sum over the lines of distance above, staff height and distance below,
    // plus the extra space and twice the vertical margin; cached.
    int GetHeight();
    // Takes the amount out of the lines' distances, proportionally; nothing
    // changes when the distances sum to less than the amount.
    void Shrink(int nAmount);

    int GetColumnCount() const { return int(m_columns.size()); }
    CSystem* GetColumnSystem(int nIndex) const;
    CSystem* GetSystem() const { return GetColumnSystem(0); }
    CSystem* GetLastSystem() const { return GetColumnSystem(GetColumnCount() - 1); }
    // Both indents and the stored widths of the columns: what the line
    // breaker compares with the page's width.
    long long GetUsedWidth() const { return (long long)m_nLeftIndent + m_nRightIndent + m_nTotalWidth; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetAvailableWidth() const { return m_nAvailableWidth; }
    int GetLeftIndent() const { return m_nLeftIndent; }
    int GetRightIndent() const { return m_nRightIndent; }
    int GetLabelOffset() const { return m_nLabelOffset; }
    int GetVerticalMargin() const { return m_nVerticalMargin; }
    int GetExtraSpace() const { return m_nExtraSpace; }
    int GetLineCount() const { return int(m_lines.size()); }
    CStaffLine* GetLine(int nIndex) const;
    CScorePage* GetPage() const { return m_pPage; }
    void SetPage(CScorePage* pPage) { m_pPage = pPage; }

private:
    int ComputeHeight() const;
    CSystemManager* GetSystemManager() const;

    std::vector<CSystem*> m_columns;
    std::vector<std::unique_ptr<CStaffLine>> m_lines;
    std::vector<bool> m_shownStaves;
    CScorePage* m_pPage = nullptr;
    int m_nHeight = 0;
    int m_nTotalWidth = 0;
    int m_nAvailableWidth = 0;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nLabelOffset = -100;
    int m_nVerticalMargin = 0;
    int m_nExtraSpace = 0;
};

} // namespace qv
