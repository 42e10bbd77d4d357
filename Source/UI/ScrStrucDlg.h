// The "Score Structure" editor: a drawn grid of the structure table's four
// columns (documents, score parts, parts, voices) with buttons to add,
// remove, duplicate, reset, arrange, isolate and join items, clicks to
// select them and drags to reorder them. "Apply to New" checks the edited
// table (the validation codes show their messages with the item selected)
// and copies it back into the initial table for the caller. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/ScrStrucTable.h"

namespace Ui {
class CScrStrucDlg;
}

namespace qv {

class CScrStrucDlg;

// The grid: items as boxes on lines 19 pixels high, connected to their
// parents.
class CScrStrucCtrl : public CStatic {
public:
    static constexpr int kLineHeight = 19;
    static constexpr int kGap = 40;

    void OnDraw(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

    CScrStrucTable* m_pTable = nullptr;
    CScrStrucDlg* m_pDialog = nullptr;
    int m_nColumnWidth = 200;
    int m_nOffset = 0;
};

class CScrStrucDlg : public CDialog, public CScrStrucDlgIds {
    Q_OBJECT
public:
    // Application property (bool): show the mixed-voices warning.
    static constexpr int kShowMixedVoicesWarning = 81;

    explicit CScrStrucDlg(CWnd* pParentWnd = nullptr);
    ~CScrStrucDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "Apply to New": sorted, checked (childless score parts and documents
    // dropped when that is all), copied into the initial table.
    void OnOK() override;

    virtual void OnAdd();
    virtual void OnRemove();
    virtual void OnDuplicate();
    virtual void OnReset();
    virtual void OnArrange();
    virtual void OnIsolate();
    virtual void OnJoin();
    virtual void OnShowVoices();
    // The item dialog on the first selected item; its OK renames the item.
    virtual void OnProperties();
    // Grid mouse, in grid coordinates.
    void GridButtonDown(UINT nFlags, CPoint point);
    void GridMouseMove(UINT nFlags, CPoint point);
    void GridButtonUp(UINT nFlags, CPoint point);
    // The right button on an item: the item alone selected in its column and
    // the menu of Insert, Remove, Duplicate and Properties at the point.
    void GridContextMenu(CPoint point);
    // The message of a validation code (with its limit filled in).
    static CString ValidationMessage(int nCode);

    void UpdateButtons();
    void UpdateScrollRange();
    Ui::CScrStrucDlg* Form() const;

    CScrStrucTable m_initial;
    CScrStrucTable m_working;

protected:
    // The grid place of a point: column and line; column -1 off the columns.
    std::pair<int, int> PlaceOf(CPoint point) const;
    void LayoutColumns();
    void RemoveInColumnOfFirst(bool bSelected);
    void Repaint();

    CScrStrucCtrl m_grid;
    ScrStrucPos m_pressed;
    std::pair<int, int> m_lastPlace{-1, -1};
    int m_nDragFlags = 0;
    bool m_bPendingWarning = false;
};

} // namespace qv
