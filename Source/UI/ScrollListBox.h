// Owner-drawn lists whose rows are split into columns at tab stops: the
// staff lists of the layout dialogs, the part relinking list and the MIDI
// port list. Each row and each column keeps a small record (text colour,
// enabled, a value for the owner); rows are painted through the list box's
// DrawItem with the colour theme's colours, cells greyed out where the row
// or the column is disabled, one column optionally drawn as a bullet.
// CCheckScrollListBox adds a check box per row, kept in the Qt item; only
// the user's own toggling makes the item model emit dataChanged.
// Scrolling, keys, a change of the current row and left clicks are handed
// on to the parent window (its OnVScroll and OnLButtonDown) a moment later,
// once the list has handled them itself.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ListBox.h"

#include <QtCore/QPointer>
#include <QtWidgets/QListWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

class CDC;

// A row's or a column's attributes.
struct ScrollListItemData {
    COLORREF crColor = 0; // text colour, taken from the theme when made
    int nEnabled = 1;     // 0 greys the cell out
    std::int64_t nUserData = 0;
};

// List style bits.
inline constexpr WORD SLS_ITEM_COLOR = 0x01;       // text colour from the row's record
inline constexpr WORD SLS_ENABLED_EITHER = 0x02;   // a cell is enabled when row OR column is
inline constexpr WORD SLS_NO_DISABLED_SEL = 0x04;  // a disabled row is never painted selected
inline constexpr WORD SLS_KEEP_TEXT_COLOR = 0x08;  // a selected row keeps its text colour
inline constexpr WORD SLS_ELLIPSIS = 0x10;         // texts cut to their column end in "..."
// SetListStyle: store the flags without repainting.
inline constexpr DWORD SLS_NO_REPAINT = 0x10000;

class CScrollListBox : public CListBox, public CScrollListBoxIds {
    DECLARE_DYNAMIC(CScrollListBox)
public:
    CScrollListBox();
    ~CScrollListBox() override;

    // CListBox::Create with owner-drawn rows of text.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
    // Every row is one line of the list's font high.
    void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    // The parent dialog's control 1168 for the vertical bar.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;

    // Each lets the list act, then hands the parent the scroll code (a
    // key's code from ScrollCodeOfKey, 0 for a new current row) or the
    // click in the parent's coordinates.
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    virtual void OnSelChange();
    // Page Up/Down, End, Home and Down give their scroll codes; every other
    // key SB_LINEUP.
    static UINT ScrollCodeOfKey(UINT nKey);

    // Stores the low 16 bits; repaints unless SLS_NO_REPAINT is given.
    void SetListStyle(DWORD dwFlags);
    WORD GetListStyle() const { return m_wStyle; }
    // The system colour index the background is erased with.
    void SetBkColorIndex(int nIndex);
    // The strip cleared before each column; a negative gap gives -1, else
    // the previous gap.
    int SetColumnGap(int nGap);
    // -1 for a row without a record; else the row.
    int SetItemEnabled(int nRow, int nEnabled);
    int IsItemEnabled(int nRow) const;
    // Columns 0 to the tab-stop count; -1 for a larger one. A column keeps
    // its state when the tab stops are set again, as far as it still exists.
    int SetColumnEnabled(int nColumn, int nEnabled);
    int IsColumnEnabled(int nColumn) const;
    std::int64_t GetItemUserData(int nRow) const;
    int SetItemUserData(int nRow, std::int64_t nValue);
    // Replaces a row's text in place, keeping its record and the selection.
    int SetItemText(int nRow, const char* lpszText);
    void InvalidateItem(int nRow);

    // The row's record; null for a row without one.
    ScrollListItemData* GetItemRecord(int nRow) const;
    // The colour a cell's text is drawn in.
    COLORREF GetItemTextColor(const ScrollListItemData& item, int nColumn, bool bSelected) const;
    // The text cut to fit nWidth with "..." at its end (whole characters).
    static CString CutTextToWidth(const CDC& dc, const CString& strText, int nWidth);

    // The column drawn as a bullet instead of its text; -1 for none.
    int m_nBulletColumn = -1;

protected:
    BOOL OnSetTabStops(int nTabStops, const int* rgTabStops) override;
    int OnItemInserted(int nIndex, int nReserved) override;
    int OnDeletingItem(int nIndex, int nReserved) override;
    int OnResettingContent(int nReserved1, int nReserved2) override;

private:
    void DrawCell(CDC& dc, const CRect& rect, const CString& strText, const ScrollListItemData& item, int nColumn,
                  bool bSelected, COLORREF crBack);
    void Repaint();
    // Once the list has its widget: its keys, presses, scroll bar and
    // current row reach the handlers above.
    void ListenToInput();
    // Calls the parent from the event loop, unless it is gone by then.
    void PostToParent(std::function<void(CWnd&)> call);

    QPointer<QListWidget> m_pListened; // the widget ListenToInput listens to

    std::vector<int> m_stops; // in pixels of the list
    int m_nTabCount = 0;
    std::vector<ScrollListItemData> m_columns{ScrollListItemData{}};
    WORD m_wStyle = 0;
    int m_nBkColorIndex = 5; // COLOR_WINDOW
    int m_nColumnGap = 0;
    // The rows' records, which the rows' item data point at.
    std::vector<std::unique_ptr<ScrollListItemData>> m_records;
};

class CCheckScrollListBox : public QObject, public CScrollListBox {
    DECLARE_DYNAMIC(CCheckScrollListBox)
public:
    CCheckScrollListBox();
    ~CCheckScrollListBox() override;

    bool GetCheck(int nRow) const;
    int GetCheckedCount() const;
    // Neither emits the model's dataChanged: only the user's toggling does.
    void SetCheck(int nRow, bool bChecked);
    void SetCheckable(int nRow, bool bCheckable);

protected:
    // Every new row shows an empty check box.
    int OnItemInserted(int nIndex, int nReserved) override;

private:
    void SetItemFlag(int nFlags, int nRow, bool bOn);
};

} // namespace qv
