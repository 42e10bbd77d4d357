/*
 * Carries report-list calls over to a QTableWidget, with rows as items and columns as subitems.
 * Cells must exist before text can be written, so InsertItem fills a new row with empty ones.
 * Selection queries all build on NextSelectedRow, which judges a row by its first cell and scans
 * the live table, so nothing is cached between calls.
 */
#include "Mac/MacMFC/Controls/ListCtrl.h"

#include "Mac/MacMFC/Controls/ControlHelpers.h"

#include <QtWidgets/QTableWidget>

namespace qv {

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::CListCtrl()
{
    m_nControlKind = kKindListCtrl;
}

CListCtrl::~CListCtrl()
{
    // Done here rather than left to the base destructor, so that virtual calls during the teardown
    // still reach this class.
    DestroyWindow();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysListView32", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControlEx(*this, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

void CListCtrl::DrawItem(DRAWITEMSTRUCT* /*lpDrawItemStruct*/) {}

QTableWidget* CListCtrl::GetTableWidget() const
{
    return qobject_cast<QTableWidget*>(m_hWnd);
}

int CListCtrl::GetItemCount() const
{
    QTableWidget* pTable = GetTableWidget();
    return pTable != nullptr ? pTable->rowCount() : 0;
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr || nItem < -1 || nItem > pTable->rowCount() || nItem == -1)
        return -1;
    pTable->insertRow(nItem);
    // SetItemText refuses missing cells and SetItemState skips them, so each column gets a cell
    // now.
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
        pTable->setItem(nItem, nColumn, new QTableWidgetItem());
    SetItemText(nItem, 0, lpszItem);
    return nItem;
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    return pItem != nullptr ? InsertItem(pItem->iItem, pItem->pszText) : -1;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    // Only the indexes and the text are used; mask, state and the other fields are not consulted.
    // A null text empties the cell, and the answer is TRUE whether or not the cell existed.
    if (pItem != nullptr)
        SetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText);
    return TRUE;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    QTableWidgetItem* pCell = pTable->item(nItem, nSubItem);
    if (pCell == nullptr)
        return FALSE;
    const QString text = QString::fromUtf8(lpszText != nullptr ? lpszText : "");
    bool bNumber = false;
    // Stored as numbers, 9 sorts before 10; as texts, "10" would come first. The text read back is
    // the number's plain form, so "007" returns as "7". "12.5" or a value too large for int stays
    // text.
    const int nNumber = text.toInt(&bNumber, 10);
    if (bNumber)
        pCell->setData(Qt::DisplayRole, nNumber);
    else
        pCell->setText(text);
    return TRUE;
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const
{
    QTableWidget* pTable = GetTableWidget();
    const QTableWidgetItem* pCell = pTable != nullptr ? pTable->item(nItem, nSubItem) : nullptr;
    if (pCell == nullptr)
        return 0;
    const CString text(pCell->text());
    if (lpszText == nullptr)
        return text.GetLength();
    // A negative result from the copy is reported as 0 bytes.
    return std::max(CopyTextToBuffer(text, lpszText, nLen), 0);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    QTableWidget* pTable = GetTableWidget();
    const QTableWidgetItem* pCell = pTable != nullptr ? pTable->item(nItem, nSubItem) : nullptr;
    return pCell != nullptr ? CString(pCell->text()) : CString();
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    // The table deletes the row's cells, and later rows move up by one, so delete several rows
    // from the bottom.
    pTable->removeRow(nItem);
    return TRUE;
}

int CListCtrl::FindItem(const LVFINDINFO* pFindInfo, int nStart) const
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr || pFindInfo == nullptr || pFindInfo->psz == nullptr)
        return -1;
    const QString wanted = QString::fromUtf8(pFindInfo->psz);
    const bool bPartial = (pFindInfo->flags & LVFI_PARTIAL) != 0;
    // The search starts after nStart, so passing the last hit continues from there, and -1 begins
    // at row 0.
    for (int nRow = std::max(nStart + 1, 0); nRow < pTable->rowCount(); ++nRow) {
        for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
            const QTableWidgetItem* pCell = pTable->item(nRow, nColumn);
            if (pCell == nullptr)
                continue;
            const QString text = pCell->text();
            // The comparison is case-sensitive. A partial match may lie anywhere in the text, not
            // just at its start.
            if (bPartial ? text.contains(wanted) : text == wanted)
                return nRow;
        }
    }
    return -1;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    QTableWidget* pTable = GetTableWidget();
    // A bad row and a row without data both answer 0.
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return 0;
    const QTableWidgetItem* pCell = pTable->item(nItem, 0);
    const QVariant data = pCell != nullptr ? pCell->data(Qt::UserRole) : QVariant();
    return data.canConvert<void*>() ? reinterpret_cast<DWORD_PTR>(data.value<void*>()) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    QTableWidgetItem* pCell = pTable->item(nItem, 0);
    // A row may lack its first cell if it was not added through InsertItem; one is created to hold
    // the data.
    if (pCell == nullptr) {
        pCell = new QTableWidgetItem();
        pTable->setItem(nItem, 0, pCell);
    }
    pCell->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<void*>(dwData)));
    return TRUE;
}

int CListCtrl::NextSelectedRow(int nRow) const
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr)
        return -1;
    for (int i = std::max(nRow + 1, 0); i < pTable->rowCount(); ++i) {
        const QTableWidgetItem* pCell = pTable->item(i, 0);
        if (pCell != nullptr && pCell->isSelected())
            return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    UINT nCount = 0;
    for (int nRow = NextSelectedRow(-1); nRow >= 0; nRow = NextSelectedRow(nRow))
        ++nCount;
    return nCount;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // Adding 1 keeps row 0 distinct from the null position, and turns the -1 of an empty selection
    // into null.
    return reinterpret_cast<POSITION>(DWORD_PTR(NextSelectedRow(-1) + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int nRow = int(reinterpret_cast<DWORD_PTR>(pos)) - 1;
    if (nRow < 0)
        return -1;
    // With rows 0 and 3 selected, the positions run 1, 4, null and the rows returned are 0 and 3.
    // The next row is looked up now, so deselecting it before the following call does not skip it.
    pos = reinterpret_cast<POSITION>(DWORD_PTR(NextSelectedRow(nRow) + 1));
    return nRow;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    // The flags must equal LVNI_SELECTED exactly; combined with another flag they give -1.
    return nFlags == LVNI_SELECTED ? NextSelectedRow(nItem) : -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    QTableWidget* pTable = GetTableWidget();
    if (pTable == nullptr || nItem < 0 || nItem >= pTable->rowCount())
        return FALSE;
    // The mask says which state bits to change. Mask 2 with state 0 deselects the row; a mask
    // without the selection bit changes nothing and still succeeds.
    if ((nMask & LVIS_SELECTED) == 0)
        return TRUE;
    // The whole row is changed, which keeps the first cell, the one NextSelectedRow tests, in step
    // with the others.
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
        if (QTableWidgetItem* pCell = pTable->item(nItem, nColumn))
            pCell->setSelected((nState & LVIS_SELECTED) != 0);
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE /*pfnCompare*/, DWORD_PTR /*dwData*/)
{
    return FALSE;
}

void CListCtrl::PreSubclassControl() {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Draw requests go straight to the virtual DrawItem, so a derived list only overrides that;
    // pResult is left untouched.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

} // namespace qv
