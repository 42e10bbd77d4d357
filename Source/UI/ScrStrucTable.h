// The table that the score-structure editor edits: four columns of items
// (documents, score parts, parts that are main staves, voices), each item
// naming its parent in the previous column by key and standing on numbered
// grid lines, one line per source it covers in time. The dialog draws and
// edits it; the structure model fills one from the open scores and turns
// the edited one into new scores.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <utility>
#include <vector>

namespace qv {

// One item of a column.
struct CScrStrucItem {
    static constexpr short kSelected = 0x1;
    static constexpr short kMarked = 0x2; // transient, used while arranging

    short m_nKey = -1;
    // One per line: the key of an item of the initial table, -1 for a
    // placeholder line.
    std::vector<short> m_sourceKeys;
    short m_nParentKey = -1;
    short m_nLine = 0;
    short m_nFlags = 0;
    DWORD m_nColour = 0; // 0x00BBGGRR
    // One per line: the text shown; "---" marks a placeholder.
    std::vector<CString> m_names;

    int GetSpan() const { return int(m_names.size()); }
    bool IsSelected() const { return (m_nFlags & kSelected) != 0; }
    void SetSelected(bool bSelected)
    {
        m_nFlags = short(bSelected ? (m_nFlags | kSelected) : (m_nFlags & ~kSelected));
    }
    bool Covers(int nLine) const { return nLine >= m_nLine && nLine < m_nLine + GetSpan(); }
    // The names joined with " / ".
    CString GetJoinedName() const;
};

// A place in the table: a column and an index in the column's item list;
// (-1, -1) for none.
struct ScrStrucPos {
    int nColumn = -1;
    int nIndex = -1;
    bool IsValid() const { return nColumn >= 0 && nIndex >= 0; }
    bool operator==(const ScrStrucPos&) const = default;
};

class CScrStrucTable {
public:
    static constexpr int kColumns = 4;
    enum Column { COLUMN_DOCUMENTS = 0, COLUMN_SCORE_PARTS = 1, COLUMN_PARTS = 2, COLUMN_VOICES = 3 };
    static constexpr int kMaxLine = 0x3fff;
    // Limits of the validation: score parts per document, parts per score
    // part, voices per part.
    static constexpr int kMaxScoreParts = 32;
    static constexpr int kMaxParts = 3;
    static constexpr int kMaxVoices = 4;
    // Validation results.
    enum ValidationCode {
        VALID = 0,
        NO_PARENT = 1,
        NO_CHILD = 2,
        TOO_MANY_SCORE_PARTS = 3,
        TOO_MANY_PARTS = 4,
        TOO_MANY_VOICES = 5,
        MIXED_VOICE_SOURCES = 6,
    };

    struct ColumnItems {
        std::vector<CScrStrucItem> items;
        int nKeyCounter = 0;
    };

    CScrStrucTable() = default;
    // Copies the four columns with their key counters only.
    CScrStrucTable(const CScrStrucTable& other);
    CScrStrucTable& operator=(const CScrStrucTable& other);

    // ---- access
    std::vector<CScrStrucItem>& Items(int nColumn) { return m_columns[nColumn].items; }
    const std::vector<CScrStrucItem>& Items(int nColumn) const { return m_columns[nColumn].items; }
    int GetKeyCounter(int nColumn) const { return m_columns[nColumn].nKeyCounter; }
    // The item at a place; null outside the table.
    CScrStrucItem* GetItem(const ScrStrucPos& pos);
    const CScrStrucItem* GetItem(const ScrStrucPos& pos) const;
    // Appends an item with the column's next key; its index.
    int AppendItem(int nColumn, const CScrStrucItem& item);
    int GetVisibleColumns() const { return m_nVisibleColumns; }
    void SetVisibleColumns(int nColumns) { m_nVisibleColumns = nColumns == 4 ? 4 : 3; }
    int GetLineCount() const { return m_nLineCount; }

    // ---- selection and lookup
    ScrStrucPos FirstSelected() const;
    ScrStrucPos NextSelected(const ScrStrucPos& from) const;
    ScrStrucPos NextUnselected(const ScrStrucPos& from) const;
    int SelectedCount() const;
    // Clears the selection in every column but the one kept (-1: all).
    void ClearSelection(int nKeepColumn);
    bool SelectRange(const ScrStrucPos& a, const ScrStrucPos& b);
    ScrStrucPos HitTest(int nColumn, int nLine, bool bSpans) const;
    std::pair<int, int> GetPlace(const ScrStrucPos& pos) const;
    ScrStrucPos FindParent(const ScrStrucPos& pos) const;
    bool HasChildren(const ScrStrucPos& pos) const;
    // The last item of the column with the key.
    ScrStrucPos FindByKey(int nColumn, int nKey) const;

    // ---- editing
    int InsertItem(int nColumn, int nLine);
    int DuplicateItem(const ScrStrucPos& source, int nColumn, int nLine);
    int RemoveItem(const ScrStrucPos& pos);
    bool MoveSelected(int nColumn, int nDelta);
    // Merges the selected score parts into the first selected one.
    void Join();
    // Merges X into the matching child of T (or a copy under T); the
    // position of the result, invalid when none.
    ScrStrucPos JoinChild(const ScrStrucPos& x, const ScrStrucPos& t, int nLine, int nSpan, int nLevel);
    // Children of T shorter than the span get placeholder lines, and
    // theirs in turn.
    void PadChildren(const ScrStrucPos& t, int nSpan);
    void Arrange();
    void SortColumn(int nColumn);
    int SortAll();
    void UpdateLineCount();

    // ---- checks
    // The first failure (1..5) with its item selected alone, else 0.
    int Validate(ScrStrucPos* pOffender);
    // 6 when a part's voices come from more than one source staff of the
    // initial table (the part is selected alone), else 0.
    int CheckVoiceSources(const CScrStrucTable& initial, ScrStrucPos* pOffender);
    void RemoveChildlessScoreParts();
    void RemoveChildlessDocuments();

private:
    std::vector<int> ChildIndexes(const ScrStrucPos& pos) const;
    int CountChildren(int nColumn, short nKey) const;
    void SelectAlone(const ScrStrucPos& pos);
    // The first item of the column that starts on the line; -1 for none.
    int FindStartingOn(int nColumn, int nLine) const;
    void StackColumns(int nParent, int nChild);
    void CentreColumn(int nColumn);
    void RemoveChildless(int nColumn);

    std::vector<std::pair<CString, int>> m_nameCounter;
    int m_nVisibleColumns = 3;
    int m_nLineCount = 0;
    ColumnItems m_columns[kColumns];
};

} // namespace qv
