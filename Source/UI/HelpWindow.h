// The help window: the program's read-me, its manual page and the keyboard
// shortcuts of the main window's menus, read from the files installed with
// the program, with a search through the page shown. At most one exists; it
// stays beside the main window while the user works, and over a modal
// dialog it was opened from (the welcome dialog) it is modal itself, so that
// it can be read and closed.
// GUI thread only.
#pragma once

#include <QtWidgets/QWidget>

class QLineEdit;
class QTabWidget;
class QTextBrowser;

namespace qv {

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { ReadMe, ManualPage, Shortcuts };

    // Shows the window on the page, made when there is none; with bFind the
    // search field has the keyboard focus. The window.
    static CHelpWindow* Open(Page page, bool bFind = false);
    // The window when one exists.
    static CHelpWindow* Instance();

    ~CHelpWindow() override;

    void ShowPage(Page page);
    QTextBrowser* Browser(Page page) const;
    QLineEdit* FindField() const { return m_pFind; }

private:
    explicit CHelpWindow(QWidget* pParent);
    // Fills the read-me and manual pages from the installed files.
    void Load();
    // Fills the shortcuts page from the main window's menus.
    void LoadShortcuts();
    // The next place of the search text on the page shown, from the top
    // again after the last.
    void FindNext();

    QTabWidget* m_pTabs = nullptr;
    QTextBrowser* m_pReadMe = nullptr;
    QTextBrowser* m_pManualPage = nullptr;
    QTextBrowser* m_pShortcuts = nullptr;
    QLineEdit* m_pFind = nullptr;
};

} // namespace qv
