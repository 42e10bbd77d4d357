// CSystemLayout: one printed line of a part, a run of consecutive measure
// columns (systems) laid side by side and justified to the width its page
// gives it, with one staff line for every staff shown in it. It plans where
// in each column the notes start and how much room the last column keeps for
// courtesy signatures, stacks the staff lines, marks which lines start and
// end the barline, bracket and brace groups, keeps one staff entry per staff
// of the part (hidden ones too), draws brackets, braces and its lines, and
// answers which line lies under a point. The layout pass of the part creates
// the lines, offers each to a page and rebuilds them all on every pass; the
// page owns the lines it accepted.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/Pagging/ColumnEntry.h"

#include <array>
#include <memory>
#include <vector>

namespace qv {

class CDrawContext;
class CScorePage;
class CScoreSelection;
class CStaff;
class CStaffLine;
class CSystem;
class CSystemManager;
class CTransaction;
struct StaffSkyline;
class ILayoutViewState;
class CPoint;
struct CRecordPools;
struct SystemStaffEntry;

inline constexpr int kPartNamesHidden = 5;
// The text style of staff labels, and the room kept between a label and the
// brackets before the staves (and on its left), in layout units.
inline constexpr int kPartNameTextStyle = 4;
inline constexpr int kLabelGap = 457;

class CSystemLayout {
public:
    CSystemLayout();
    // Gives its staff entries back and deletes its lines.
    ~CSystemLayout();
    CSystemLayout(const CSystemLayout&) = delete;
    CSystemLayout& operator=(const CSystemLayout&) = delete;

    // Appends a column. The first column gives the line its layout
    // parameters (vertical margin, both indents, label offset, extra space);
    // a staff is shown in the line when any of its measures there is visible.
    void AddColumn(CSystem* pSystem);
    // Justifies the columns to the width less both indents: every column's
    // displayed width is its stored width scaled by available / total. A
    // line left ragged keeps the columns' stored widths (the page's width is
    // still what it has available).
    void SetWidth(int nWidth, bool bJustified = true);
    // One staff line per shown staff (at least the part's first regular
    // staff), top to bottom, from the staff's measures in the columns; the
    // measures of the lines are marked as laid out, the others not. The
    // records come from the pools given, else from the score's.
    void BuildStaffLines(CRecordPools* pPools = nullptr);
    // Sum over the lines of distance above, staff height and distance below,
    // plus the extra space and twice the vertical margin; cached.
    int GetHeight();
    int ComputeHeight() const;
    // Takes the amount out of the room the lines' distances hold beyond what
    // their contents reach into (half a space a side at least), in
    // proportion; where that room is less than the amount, all of it.
    void Shrink(int nAmount);
    // Shrinks a line taller than the height to it (as far as its distances
    // allow); a fitted line keeps its fit for pages of that height.
    void ShrinkTo(int nHeight);

    // ---- the columns' plan
    // Where the notes start in each column (after the clef, key and time
    // signatures) and what the last column keeps for courtesy signatures;
    // every column's system gets its measure area from it.
    void UpdateColumns();
    void ComputeColumnOffsets();
    void ComputeTrailer();
    // UpdateColumns, then every line places its chunks (full, or only its
    // lyric anchors when quick) and builds its handles.
    void Relayout(bool bQuick);
    // UpdateColumns, then every line places its chunks and grows its
    // distances to hold them, neighbours set by their outlines (the line's
    // height is measured again).
    void FitDistancesToContents();
    // Closes up the distances between neighbouring lines to what their
    // outlines need, never below the distances the lines had before their
    // contents grew them (settings: each line's above and below).
    void SetStavesBySkylines(const std::vector<StaffSkyline>& skylines,
                             const std::vector<std::pair<int, int>>& settings);
    // UpdateColumns, then every line lets go of its placement.
    void ClearPlacement();
    // Justified (or left ragged) to the page width, its lines built and
    // their distances fitted to what they hold; the line remembers the
    // width it was fitted to until its columns or lines change or it is
    // shrunk, and a page of that width takes it as it is (IsFittedTo).
    void FitTo(int nWidth, bool bJustified);
    // Fitted to the width and justification, and not shrunk for a page of
    // another height than the one given.
    bool IsFittedTo(int nWidth, bool bJustified, int nPageHeight) const;
    // How many times FitTo fitted the line.
    int GetFitCount() const { return m_nFitCount; }
    // The same columns with the same layout parameters and shown staves:
    // a line made again for the same columns would come out as this one.
    bool HasSameColumnsAs(const CSystemLayout& other) const;
    const std::vector<ColumnEntry>& GetColumns() const { return m_columns; }

    // ---- drawing and picking
    // Registers the lines as staff entries of the drawing context's current
    // page and rebuilds the staff entries.
    void AddToDrawContext(CDrawContext* pContext);
    // Brackets, braces and staff labels, then the lines with their symbols,
    // lyrics and (in the view) overlays, the barlines once, and the view's
    // handles on its current line.
    void Draw(CDrawContext* pContext, const ILayoutViewState* pState, const void* pClip);
    // The staff names, abbreviations or numbers the document asks for
    // (property 8240), right-aligned before the staves' brackets; the
    // staves of a grand staff that share a name get it once, between them.
    void DrawLabels(CDrawContext* pContext) const;
    // The label a staff shows under the document's setting on the part's
    // first line or another one, and whether it is set small.
    static CString LabelText(const CStaff* pStaff, int nShow, bool bFirstLine, bool* pSmall);
    // The room the brackets, sub-brackets and braces of the group flags
    // take left of the staves, in layout units.
    static int FurnitureWidth(int nFlags);
    // The indent a line needs for the labels of the manager's staves: the
    // widest label with the brackets and a gap either side, and the widest
    // group name with a gap more; 0 when no label is shown (or text cannot
    // be measured, without a GUI application). With pGroupWidth, the widest
    // group name alone.
    static int MeasureLabelRoom(const CSystemManager* pManager, int nShow, bool bFirstLine,
                                int* pGroupWidth = nullptr);
    // The name a group label shows under the document's setting on the
    // part's first line or another one (none with staff numbers).
    static CString GroupLabelText(const CStaff* pStaff, int nShow, bool bFirstLine, bool* pSmall);
    // Property 8240 of the page's document (none without one).
    int GetShowPartNames() const;
    void DrawSystemMarks(CDrawContext* pContext) const;
    void DrawGroupTint(CDrawContext* pContext) const;
    void CollectMeasuresInRect(CScoreSelection* pSelection, CDrawContext* pContext);
    void CollectItemsInRect(CScoreSelection* pSelection, CDrawContext* pContext, int nMode, int nTool, int nFlags);
    // The squared distance from the point (x layout units, y device pixels)
    // to the nearest line and that line; -1 without lines.
    long long DistanceTo(CPoint point, CDrawContext* pContext, CStaffLine** ppLine);
    // The first line whose extent holds the point on or between the lines
    // of a five-line staff; null when none.
    CStaffLine* FindLineAt(CPoint point, CDrawContext* pContext);

    // ---- queries
    int GetColumnCount() const { return int(m_columns.size()); }
    CSystem* GetColumnSystem(int nIndex) const;
    CSystem* GetSystem() const { return GetColumnSystem(0); }
    CSystem* GetLastSystem() const { return GetColumnSystem(GetColumnCount() - 1); }
    // Both indents and the stored widths of the columns: what the line
    // breaker compares with the page's width.
    long long GetUsedWidth() const { return (long long)m_nLeftIndent + m_nRightIndent + m_nTotalWidth; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetAvailableWidth() const { return m_nAvailableWidth; }
    // The width the columns are shown across: the available width, or the
    // stored widths of a ragged line.
    int GetJustifiedWidth() const { return m_bJustified ? m_nAvailableWidth : m_nTotalWidth; }
    int GetLeftIndent() const { return m_nLeftIndent; }
    int GetRightIndent() const { return m_nRightIndent; }
    int GetLabelOffset() const { return m_nLabelOffset; }
    int GetVerticalMargin() const { return m_nVerticalMargin; }
    int GetExtraSpace() const { return m_nExtraSpace; }
    int GetLineCount() const { return int(m_lines.size()); }
    CStaffLine* GetLine(int nIndex) const;
    CStaffLine* GetFirstLine() const { return GetLine(0); }
    CStaffLine* GetLastLine() const { return GetLine(GetLineCount() - 1); }
    int IndexOfLine(const CStaffLine* pLine) const;
    CStaffLine* FindLine(const CStaff* pStaff) const;
    bool HasStaff(const CStaff* pStaff) const { return FindLine(pStaff) != nullptr; }
    CStaffLine* GetFirstVisibleLine() const { return GetVisibleLine(0); }
    // The n-th line of a regular staff.
    CStaffLine* GetVisibleLine(int n) const;
    int CountVisibleLines() const;
    // The staff entries of the regular staves, in staff order.
    int GetStaffEntryCount() const { return int(m_staffEntries.size()); }
    SystemStaffEntry* GetStaffEntry(int nIndex) const;
    SystemStaffEntry* FindStaffEntry(const CStaff* pStaff) const;
    // The entry whose system handle was last drawn over the device point.
    SystemStaffEntry* FindStaffEntryAt(CPoint pixel) const;
    CScorePage* GetPage() const { return m_pPage; }
    void SetPage(CScorePage* pPage) { m_pPage = pPage; }
    // Top of the line on its page, below its extra space, and the y of a
    // staff line's top staff line.
    int GetTop() const;
    int GetContentTop() const { return GetTop() + m_nExtraSpace; }
    int GetLineTop(const CStaffLine* pLine) const;
    // The neighbouring lines across pages, or null.
    CSystemLayout* GetPreviousLayout() const;
    CSystemLayout* GetNextLayout() const;
    bool IsFirstOnPage() const;
    bool IsLastOnPage() const;
    bool IsFirstOfPart() const;

    // ---- voices
    // table[staff x 4 + voice] = 1 for each voice a line's staff (below 100) uses.
    void GetVoiceUsage(std::array<int, 400>* pTable) const;
    // Every voice whose table entry is 0 leaves the staves of the lines
    // (below 100): from the line's first measure to its last, or to the
    // staff's end with bToEnd.
    void RemoveUnusedVoices(CTransaction* pTransaction, const std::array<int, 400>& table, bool bToEnd);

    // ---- edits, through the caller's transaction
    // Every column's system takes its displayed width scaled by
    // (available + amount) / available as its stored width.
    void WidenBy(CTransaction* pTransaction, int nAmount);
    // Every column's system keeps its displayed width as its stored width.
    void FreezeWidths(CTransaction* pTransaction);
    // The indents of the line, on its first column's system. The systems
    // of the other columns first take the layout of the system after the
    // line (or of the first column's), so that they keep it when they open
    // a line of their own.
    void SetLeftIndent(CTransaction* pTransaction, int nValue);
    void SetRightIndent(CTransaction* pTransaction, int nValue);
    void CopyLayoutParameters(CTransaction* pTransaction);
    void SetLabelOffset(CTransaction* pTransaction, int nValue);
    // On the columns' systems, or with bToEnd on every system from the
    // first column to the part's end.
    void SetVerticalMargin(CTransaction* pTransaction, int nValue, bool bToEnd);
    // The first column's extra space, or every column's.
    void SetExtraSpace(CTransaction* pTransaction, int nValue);
    void SetExtraSpaceAll(CTransaction* pTransaction, int nValue);
    // Distances and staff space of the line's staff in the columns (to the
    // staff's end with bToEnd).
    void SetStaffSpacing(CTransaction* pTransaction, int nLineIndex, int nAbove, int nBelow, int nSpace,
                         bool bToEnd);
    void ShowStaff(CTransaction* pTransaction, int nStaffIndex, bool bToEnd);
    // Clears and hides the staff and its ossia staves in the columns (to
    // the part's end with bToEnd).
    void ClearStaffGroup(CTransaction* pTransaction, int nStaffIndex, bool bToEnd);
    // A staff of the kind (regular, ossia above, ossia below) next to the
    // line's staff, before or after it; a staff already there that this
    // line does not show is used again instead. A regular staff is shown
    // in this line's columns. x (from the line's start) tells whether an
    // ossia staff already there has a passage at the point.
    CStaff* InsertStaffNear(CTransaction* pTransaction, const CStaffLine* pLine, bool bAfter, int nKind, int x);
    // Splits the line at x (from the notes' left edge) between pLeftEnd,
    // the last system of the left piece, and pRightStart, the first of the
    // right one: the right piece is indented to x and drawn at this line's
    // height with this line's staff spacing. False when a system is missing.
    bool SplitAt(CTransaction* pTransaction, CSystem* pLeftEnd, CSystem* pRightStart, int x);
    // Every column's system reorders its normal staves' measures (see
    // CSystem::ApplyStaffOrder); false when a column refused the order.
    bool ApplyStaffOrder(const int* pOrder, int nCount, CTransaction* pTransaction, bool bWithOssias);
    // The room each piece of a split line gives up at the split.
    static constexpr int kSplitGap = 1800;

    // ---- merging lines
    // True when the next (previous) line holds as many columns; otherwise
    // the user is told so and the result is false.
    bool CanMergeWithNext() const;
    bool CanMergeWithPrevious() const;
    // The lower of two lines that show different staves of the same bars
    // joins the upper one: column by column, the lower line's shown measures
    // move onto staves after the upper line's (new staves where the part has
    // none) and the lower line's columns go. Stops with false at the first
    // column that refuses (or when the lines differ in columns). The lines
    // are stale afterwards: the caller lays the part out again.
    bool MergeWithNext(CTransaction* pTransaction);
    bool MergeWithPrevious(CTransaction* pTransaction);

    // The last line of the group that line nFirst opens, down to the staff
    // of the id: the last line shown of the staves down to that one.
    size_t GroupEnd(size_t nFirst, DWORD nLastStaffId) const;

private:
    CSystemManager* GetSystemManager() const;
    CRecordPools* GetScorePools() const;
    template <typename Fn>
    void ForColumnsOrToEnd(bool bToEnd, Fn fn) const;
    void ComputeGroupFlags();
    void BuildStaffEntries();
    void ReleaseStaffEntries();

    std::vector<ColumnEntry> m_columns;
    std::vector<std::unique_ptr<CStaffLine>> m_lines;
    std::vector<bool> m_shownStaves;
    std::vector<int> m_staffEntries;
    CRecordPools* m_pPools = nullptr;
    CScorePage* m_pPage = nullptr;
    int m_nHeight = 0;
    int m_nTotalWidth = 0;
    int m_nAvailableWidth = 0;
    bool m_bJustified = true;
    int m_nLeftIndent = 0;
    int m_nRightIndent = 0;
    int m_nLabelOffset = -100;
    int m_nVerticalMargin = 0;
    int m_nExtraSpace = 0;
    // The page width and justification FitTo fitted the line to (-1: none).
    int m_nFittedWidth = -1;
    bool m_bFittedJustified = true;
    int m_nFitCount = 0;
    // The page height ShrinkTo shrank the fitted line to (-1: never).
    int m_nShrunkTo = -1;
};

} // namespace qv
