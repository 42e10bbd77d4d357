// List boxes: a CListBox works on a QListWidget of a dialog form (it builds
// none itself). Items are texts, or, for an owner-drawn list whose owner
// cleared m_bHasStrings, 64-bit values kept as item data. After
// EnableOwnerDraw an item delegate paints every row through DrawItem.
// Changes made through it block the widget's Qt signals where noted; bad
// indexes give LB_ERR.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Controls/OwnerDraw.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <vector>

class QListWidget;
class QListWidgetItem;

namespace qv {

class QVQtListBoxDelegate;

inline constexpr int LB_ERR = -1;
// The item data answer for a bad index.
inline constexpr DWORD_PTR kListNoItemData = 0xFFFFFFFF;
// List-box styles.
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox();
    ~CListBox() override;

    // Fails: a plain list box builds no widget.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Hands the item to the owner: OnDrawItem of the window the list box
    // belongs to (for a dialog's list box, the dialog).
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);
    virtual int CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct);
    virtual void DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct);
    virtual int VKeyToItem(UINT nKey, UINT nIndex, LPARAM lParam);
    virtual int CharToItem(UINT nKey, UINT nIndex, LPARAM lParam);
    // Hooks of derived list boxes; their results are not used except
    // OnSetTabStops's, which SetTabStops returns.
    virtual BOOL OnSetTabStops(int nTabStops, const int* rgTabStops);
    virtual int OnItemInserted(int nIndex, int nReserved);
    virtual int OnDeletingItem(int nIndex, int nReserved);
    virtual int OnResettingContent(int nReserved1, int nReserved2);

    int GetCount() const;
    // Sorted by text bytes with LBS_SORT (equal texts stay before the new
    // one), else appended.
    int AddString(LPCSTR lpszItem);
    // The item data form, for lists without strings.
    int AddString(DWORD_PTR dwItemValue);
    // Index -1 appends. The row, or LB_ERR for an index outside -1..count.
    int InsertString(int nIndex, LPCSTR lpszItem);
    int InsertString(int nIndex, DWORD_PTR dwItemValue);
    // The new count, or LB_ERR for an index past the last row.
    int DeleteString(UINT nIndex);
    void ResetContent();
    // The current row when exactly one row is selected, else LB_ERR.
    int GetCurSel() const;
    // LB_ERR for an empty list; otherwise the row becomes current (-1 clears
    // it) and the answer is 0.
    int SetCurSel(int nSelect);
    int GetCaretIndex() const;
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
    int GetSel(int nIndex) const;
    // Index -1 acts on every row.
    int SetSel(int nIndex, BOOL bSelect = TRUE);
    // The requested span (nLastItem - nFirstItem + 1), even where rows
    // outside the list were skipped; 0 when nLastItem < nFirstItem.
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    int GetSelCount() const;
    // At most nMaxItems selected rows in increasing order; how many were written.
    int GetSelItems(int nMaxItems, int* rgIndex) const;
    // Leaves rString unchanged for a bad index.
    void GetText(int nIndex, CString& rString) const;
    // The first row from nStart (included) whose text has exactly these
    // bytes; LB_ERR when none (no wrap-around).
    int FindStringExact(int nStart, LPCSTR lpszFind) const;
    DWORD_PTR GetItemData(int nIndex) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int GetItemHeight(int nIndex) const;
    int SetItemHeight(int nIndex, UINT cyItemHeight);
    // Right and bottom inclusive; (0, 0, -1, -1) for a bad index.
    int GetItemRect(int nIndex, LPRECT lpRect) const;
    int ItemFromPoint(CPoint pt, BOOL& bOutside) const;
    int GetTopIndex() const;
    int SetTopIndex(int nIndex);
    // Only stored (the list draws no tabs); OnSetTabStops answers.
    BOOL SetTabStops(int nTabStops, const int* rgTabStops);
    int GetTabStopCount() const;
    void CopyTabStops(int nTabStops, int* rgTabStops) const;
    // Rows are painted through DrawItem from now on.
    void EnableOwnerDraw();

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    using CWnd::Create;

    bool m_bHasStrings = true;   // FALSE: inserted values are item data, and items have no text
    std::vector<int> m_tabStops; // as given to SetTabStops

protected:
    QListWidget* GetListWidget() const;
    int InsertItemValue(int nIndex, LPCSTR lpszItem, DWORD_PTR dwItemValue);
    int SortedPosition(LPCSTR lpszItem) const;

    QVQtListBoxDelegate* m_pDelegate = nullptr; // owned
};

} // namespace qv
