// Report lists: a CListCtrl works on a QTableWidget of a dialog form (it
// builds none itself; the control exchange attaches it). A row is an item, a
// column a subitem; the item data of a row lives in its first cell. Texts
// that are whole decimal integers are kept as numbers so that columns sort
// numerically. None of these operations blocks signals.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Controls/OwnerDraw.h"
#include "Mac/MacMFC/Windows/Wnd.h"

class QTableWidget;

namespace qv {

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr int LVNI_SELECTED = 0x0002;
inline constexpr UINT LVFI_STRING = 0x0002;
inline constexpr UINT LVFI_PARTIAL = 0x0008;

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};

struct LVFINDINFO {
    UINT flags = 0;
    LPCSTR psz = nullptr;
    LPARAM lParam = 0;
    POINT pt{};
    UINT vkDirection = 0;
};

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    ~CListCtrl() override;

    // Both fail: a list control builds no widget.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);

    int GetItemCount() const;
    // Inserts a row of empty cells with the text in the first; the row, or -1
    // (also for index -1, which inserts nothing).
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(const LVITEM* pItem);
    BOOL SetItem(const LVITEM* pItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    // Copies the cell text into a buffer of nLen bytes: at most nLen - 1
    // bytes, never a partial character, always terminated. The bytes copied;
    // without a buffer the text's length in bytes; 0 for a missing cell.
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    // The cell text; empty for a missing cell.
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL DeleteItem(int nItem);
    // The row of the first cell, row by row after nStart, whose text equals
    // the record's text (or contains it with LVFI_PARTIAL); -1 when none.
    int FindItem(const LVFINDINFO* pFindInfo, int nStart = -1) const;
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    UINT GetSelectedCount() const;
    // Position row + 1 of the first selected row, null when none.
    POSITION GetFirstSelectedItemPosition() const;
    // The row at pos; pos moves to the next selected row (null after the last).
    int GetNextSelectedItem(POSITION& pos) const;
    // With LVNI_SELECTED: the first selected row after nItem; -1 otherwise.
    int GetNextItem(int nItem, int nFlags) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // Sorting through a compare function is not offered: FALSE.
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);

    void PreSubclassControl() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    using CWnd::Create;
    using CWnd::CreateEx;

protected:
    QTableWidget* GetTableWidget() const;
    // The selected row after nRow (row -1 starts at the top), -1 when none.
    int NextSelectedRow(int nRow) const;
};

} // namespace qv
