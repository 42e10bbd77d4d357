// Finding a palette tool by name: the fixed table of search keys (each a
// phrase and the tool's command id), the item model built from it (one row
// a key, showing the command's prompt and icon, greyed while the command's
// action is disabled) and the delegate that gives the popup's rows their
// height. The search field that completes over the model is
// CToolSearchWidget. GUI thread only, apart from the table.
#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QStyledItemDelegate>

#include <vector>

namespace qv {

struct ToolSearchEntry {
    QString strKey;
    int nCommand = 0;
};

// The 167 entries (the palette tools, then MIDI to ROZ) in the order the
// popup lists matches, their keys
// translated; built once on first use.
const std::vector<ToolSearchEntry>& GetToolSearchEntries();

// The command's icon of the current theme: the normal button picture for
// the normal mode and the grey one for the disabled mode.
QIcon GetToolSearchIcon(int nCommand);

class CToolSearchItem : public QStandardItem {
public:
    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kCommandRole = Qt::UserRole + 1;

    CToolSearchItem(const QIcon& icon, const QString& strText);
    ~CToolSearchItem() override;
    CToolSearchItem(const CToolSearchItem&) = delete;
    CToolSearchItem& operator=(const CToolSearchItem&) = delete;

    // Follows the enabled state of the command's action from its next change.
    void FollowAction(QAction* pAction);

private:
    QMetaObject::Connection m_connection;
};

class CToolSearchModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit CToolSearchModel(QObject* pParent = nullptr);
};

// Popup rows 40 pixels high.
class QVQtActionItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qv
