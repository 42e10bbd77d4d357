// The tool search field: a line edit whose completer lists, as the user
// types, every search key that contains the text (any case) with the tool's
// icon and prompt, the first match preselected. Choosing a match triggers
// the tool's command as its palette button does. GUI thread only.
#pragma once

#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Strings/CString.h"

class QAbstractItemModel;
class QCompleter;
class QLineEdit;

namespace Ui {
class CToolSearchWidget;
}

namespace qv {

class CToolSearchWidget : public QVQtFormWidget {
    Q_OBJECT
public:
    explicit CToolSearchWidget(QWidget* pParent = nullptr);
    ~CToolSearchWidget() override;

    // The search field of a frame's status bar, completing over the main
    // frame's model (none without a main frame); its line edit in
    // *ppLineEdit. The status bar makes it through its hook.
    static QWidget* CreateForStatusBar(QWidget* pBar, QLineEdit** ppLineEdit);

    // The first call makes the completer; later calls only change its model.
    void SetModel(QAbstractItemModel* pModel);
    CString GetText() const;
    void SetText(const CString& strText);
    void SelectAll();
    QLineEdit* GetLineEdit() const { return m_pLineEdit; }
    QCompleter* GetCompleter() const { return m_pCompleter; }

    // The matches of the field's text, shown when the field is visible.
    void UpdateCompletion();
    // Triggers the command of the chosen match, then lets the focus go.
    void OnCompleterActivated(const QModelIndex& index);

signals:
    void Activated();

protected:
    // A focus-in of the field lists the matches again; nothing is consumed.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QLineEdit* m_pLineEdit = nullptr;
    QCompleter* m_pCompleter = nullptr;
};

} // namespace qv
