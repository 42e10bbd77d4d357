/*
 * Paints list rows by turning each Qt paint request into a DRAWITEMSTRUCT and calling the list
 * box's DrawItem with it. The structure and its device context live only for that call, so a
 * DrawItem override must not keep either.
 */
#include "Mac/MacMFC/Controls/ListBoxDelegate.h"

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"

#include <QtGui/QPainter>
#include <QtWidgets/QListWidget>

namespace qv {

QVQtListBoxDelegate::QVQtListBoxDelegate(CListBox* pListBox) : m_pListBox(pListBox) {}

QVQtListBoxDelegate::~QVQtListBoxDelegate()
{
    // A view does not own its delegate, so the plain replacement is parented to the list and dies
    // with it. Nothing is replaced if the list is gone or already uses another delegate.
    if (m_pList != nullptr && m_pList->itemDelegate() == this)
        m_pList->setItemDelegate(new QItemDelegate(m_pList));
}

void QVQtListBoxDelegate::InstallOn(QListWidget* pList)
{
    m_pList = pList;
    pList->setItemDelegate(this);
}

void QVQtListBoxDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    if (m_pListBox == nullptr || pPainter == nullptr)
        return;
    QRect rectCheck;
    const QVariant checkState = index.data(Qt::CheckStateRole);
    if (checkState.isValid()) {
        rectCheck = doCheck(option, option.rect, checkState);
        drawCheck(pPainter, option, rectCheck, Qt::CheckState(checkState.toInt()));
    }

    DRAWITEMSTRUCT drawItem;
    drawItem.CtlType = ODT_LISTBOX;
    drawItem.CtlID = UINT(m_pListBox->GetDlgCtrlID());
    drawItem.itemID = UINT(index.row());
    drawItem.itemAction = ODA_DRAWENTIRE;
    drawItem.itemState = (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0;
    drawItem.hwndItem = nullptr;
    const QRect& rect = option.rect;
    drawItem.rcItem = RECT{rect.left(), rect.top(), rect.right(), rect.bottom()};
    // The check box is already painted, so the owner's area starts after it: with left 0 and a
    // check 16 wide, it starts at 16.
    if (!rectCheck.isEmpty())
        drawItem.rcItem.left += rectCheck.width();
    drawItem.itemData = m_pListBox->GetItemData(index.row());

    // The DC borrows the view's painter for the call and gives it back.
    const COLORREF crText = ToCOLORREF(pPainter->pen().color());
    const COLORREF crBack = ToCOLORREF(pPainter->brush().color());
    pPainter->save();
    {
        CDC dc(nullptr, pPainter, nullptr);
        dc.SetTextColor(crText);
        dc.SetBkColor(crBack);
        drawItem.hDC = dc.m_hDC;
        m_pListBox->DrawItem(&drawItem);
        dc.Detach();
    }
    // Undoes pen, brush or clip changes made while drawing, so they do not leak into the next row.
    pPainter->restore();
}

} // namespace qv
