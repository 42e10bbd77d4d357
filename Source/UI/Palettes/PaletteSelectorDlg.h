// The palette selector ("Symbol Selection"): a modeless tool window with a
// list of 14 pages and, on each, a grid of tool buttons that together hold
// every palette tool. The main window makes it once and keeps it; it shows
// the page of the tool chosen last and keeps its place between runs.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace Ui {
class CPaletteSelectorDlg;
class QVQtPaletteSelectorPage;
} // namespace Ui

namespace qv {

class CQVToolBtn;

namespace detail {

// One page of the selector: tool buttons in a grid of 31 x 31 cells, eight
// columns wide, filled row by row.
class QVQtPageWidget : public QWidget {
    Q_OBJECT
public:
    explicit QVQtPageWidget(QWidget* pParent = nullptr);
    ~QVQtPageWidget() override;

    // Adds a button of the size per command (-1 leaves its cells empty),
    // each spanning as many cells as its size needs.
    void AddTools(const std::vector<int>& commandIds, const CSize& size);
    // The grid's buttons in the order they were added.
    std::vector<CQVToolBtn*> Buttons() const;
    // The cell of a button (row, column); (-1, -1) for none.
    std::pair<int, int> CellOf(const QWidget* pButton) const;

private:
    std::unique_ptr<Ui::QVQtPaletteSelectorPage> m_pForm;
    int m_nCellWidth = 31;
    int m_nCellHeight = 31;
    int m_nColumns = 8;
    int m_nNextColumn = 0;
    int m_nNextRow = 0;
};

} // namespace detail

class CPaletteSelectorDlg : public CDialog, public CPaletteSelectorDlgIds {
    Q_OBJECT
public:
    static constexpr int kPageCount = 14;

    explicit CPaletteSelectorDlg(CWnd* pParent = nullptr);
    ~CPaletteSelectorDlg() override;

    BOOL OnInitDialog() override;
    // Restores the window's place when shown, keeps it when hidden and
    // whenever the user moves it.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    // Whether a place of the window is kept from an earlier showing.
    bool HasStoredPlace() const;

    int GetCurrentPage() const;
    void SetCurrentPage(int nRow);
    // Shows the first page (in row order) with a button of the command; no
    // such page changes nothing.
    void ShowPageOfTool(int nCommandId);
    void AddPageTools(int nRow, const std::vector<int>& commandIds, const CSize& size);
    detail::QVQtPageWidget* GetPage(int nRow) const;

private:
    Ui::CPaletteSelectorDlg* Form() const;
    void StorePlace();

    bool m_bPlaced = false; // shown, its place restored: moves are kept
};

} // namespace qv
