// "Bracketing Options": how the staves of one part are grouped on every
// system, edited on a working table the caller applies after OK. Staves are
// selected in the list and joined by a square bracket, a curly brace or
// running barlines, or taken out of them; a correction pass can mend broken
// groups, and OK refuses groups that are still broken (message 118, Retry
// or Cancel). GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <vector>

class QPainter;
class QRect;

namespace qv {

class CBracketTable;

class CBracketDlg : public CDialog, public CBracketDlgIds {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 24;

    explicit CBracketDlg(CBracketTable* pTable, CWnd* pParentWnd = nullptr);
    ~CBracketDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Closes with OK only when every group is sound; otherwise the first
    // broken row is selected and named, and the user retries or cancels.
    void OnOK() override;

    virtual void OnGrandStaffSet();
    virtual void OnBraceSet();
    virtual void OnBarlineSet();
    virtual void OnClearSelectedParts();
    // Mends the square-bracket and brace groups, walking from the top.
    virtual void CorrectGroups();
    virtual void OnBreakByBrackets();
    // Every staff its own barline group.
    virtual void OnBreakByStaff();
    virtual void OnSelChange();
    virtual void OnBarlineClear();
    virtual void OnBraceClear();
    virtual void OnGrandStaffClear();

    // One row of the list: its group marks, number and staff name.
    void PaintRow(QPainter* pPainter, const QRect& row, int nRow, bool bSelected) const;

    // Selects exactly these rows of the list.
    void SelectRows(const std::vector<int>& rows);

private:
    void UpdateButtons();
    // The common work of the group buttons: kind 0x1, 0x10 or 0x100, or 0
    // for "Clear Selected Parts".
    void ApplyToSelection(int nKind, bool bSet);
    std::vector<int> SelectedRows() const;
    void NormaliseBarlines();
    void BreakBarlinesByBrackets();
    bool IsChecked(int nID) const;
    void Repaint();

    CBracketTable* m_pTable;
    CListBox m_list;
};

} // namespace qv
