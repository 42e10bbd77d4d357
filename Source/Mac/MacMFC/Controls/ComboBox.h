// Combo boxes: a CComboBox builds a non-editable QComboBox (Create) or wraps
// a combo box of a dialog form, plain ('Comb') or editable ('ComE'). Changes
// made through it block the widget's Qt signals; owners connect the widget's
// signals themselves. Bad indexes give CB_ERR.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Controls/OwnerDraw.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <map>

class QComboBox;

namespace qv {

inline constexpr int CB_ERR = -1;
// The item data answer for "no data".
inline constexpr DWORD_PTR kComboNoItemData = 0xFFFFFFFF;
// Combo-box styles. An owner-drawn combo box without CBS_HASSTRINGS takes
// item objects that put themselves into it; every other combo box holds
// texts, whether or not its style names CBS_HASSTRINGS (a form's combo box
// attached without a control id has no style at all).
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;

// An item of an owner-drawn combo box without CBS_HASSTRINGS, passed to
// InsertString in place of a text: it inserts itself and becomes the item's
// data.
class CComboBoxItem {
public:
    virtual ~CComboBoxItem();
    virtual void InsertInto(QComboBox* pComboBox, int nIndex) = 0;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    ~CComboBox() override;

    // A non-editable combo box; the height is at most 20 pixels and the style
    // gains CBS_HASSTRINGS. FALSE without a parent.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);
    virtual int CompareItem(COMPAREITEMSTRUCT* lpCompareItemStruct);
    virtual void DeleteItem(DELETEITEMSTRUCT* lpDeleteItemStruct);

    int GetCount() const;
    // The current index (-1 when none). An editable combo box ('ComE')
    // answers its stored selection, which stays -1: its content is its text.
    int GetCurSel() const;
    // CB_ERR for an index below -1 or past the last item; -1 clears the
    // selection (and is returned).
    int SetCurSel(int nSelect);
    int AddString(LPCSTR lpszString);
    // The index, or CB_ERR for an index outside 0..count.
    int InsertString(int nIndex, LPCSTR lpszString);
    // The new count, or CB_ERR for an index past the last item. Item data
    // stays keyed by the old indexes.
    int DeleteString(UINT nIndex);
    // The first item after nStartAfter whose text has exactly these bytes;
    // CB_ERR when none (no wrap-around).
    int FindStringExact(int nStartAfter, LPCSTR lpszString) const;
    // Selects the first item after nStartAfter, wrapping around, whose text
    // equals lpszString; its index, or CB_ERR (selection unchanged).
    int SelectString(int nStartAfter, LPCSTR lpszString);
    // Copies the item's text into a buffer of nBufferSize bytes: at most
    // nBufferSize - 1 bytes, never a partial character, always terminated.
    // The number of bytes copied, or CB_ERR for a bad index or no room.
    int GetLBText(int nIndex, LPSTR lpszText, int nBufferSize) const;
    // The item's text; empty for a bad index.
    void GetLBText(int nIndex, CString& rString) const;
    // kComboNoItemData for a bad index or an item without data.
    DWORD_PTR GetItemData(int nIndex) const;
    // 1, or CB_ERR for an index outside 0..count (count itself is accepted:
    // the data waits for the next item added there).
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    int SetItemDataPtr(int nIndex, void* pData);
    void ResetContent();
    // FALSE when the combo box has no line edit.
    BOOL LimitText(int nMaxChars);
    BOOL GetDroppedState() const;
    void SetItemEnabled(int nIndex, BOOL bEnable);
    // Only for index -1: makes the whole control taller by nHeight pixels; 0.
    // CB_ERR for any other index.
    int SetItemHeight(int nIndex, UINT nHeight);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;

protected:
    QComboBox* GetComboWidget() const;
    BOOL IsComboKind() const;

    int m_nStoredSelection = -1;                // GetCurSel of an editable combo box
    std::map<int, DWORD_PTR> m_itemData;        // by item index
};

} // namespace qv
