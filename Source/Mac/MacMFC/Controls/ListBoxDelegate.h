// The item delegate of owner-drawn list boxes: each row is painted by the
// list box's DrawItem on a device context over the view's painter.
// GUI thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QItemDelegate>

class QListWidget;

namespace qv {

class CListBox;

class QVQtListBoxDelegate : public QItemDelegate {
    Q_OBJECT
public:
    // Not parented: the list box owns it.
    explicit QVQtListBoxDelegate(CListBox* pListBox);
    // A view still painting with this delegate gets a plain one back.
    ~QVQtListBoxDelegate() override;

    // Makes this the item delegate of pList.
    void InstallOn(QListWidget* pList);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CListBox* m_pListBox; // not owned
    QPointer<QListWidget> m_pList;
};

} // namespace qv
