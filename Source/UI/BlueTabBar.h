// The ribbon: the strip of command buttons under the main window's menu bar.
// One tool bar holds a tab widget with one page per area of work; each page
// is a single row of command buttons that scrolls sideways, with two arrow
// buttons at its right end, when the window is too narrow for it.
//
// The ribbon knows no commands: the main window fills the pages once and
// afterwards shows, selects and enables them as the active view changes.
// Pages are addressed by one bit each (RibbonPage); a value that is not one
// of the six bits names no page. GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>

#include <map>
#include <memory>
#include <vector>

class QLayout;
class QHBoxLayout;

namespace Ui {
class CBlueTabBar;
class QVQtBluePageWidget;
} // namespace Ui

namespace qv {

class CQVToolBtn;

// The ribbon's pages, one bit each; a set of pages is a mask of these bits.
enum RibbonPage : int {
    RIBBON_INPUT_OUTPUT = 1,
    RIBBON_NOTE_EDITOR = 2,
    RIBBON_TOOLS = 4,
    RIBBON_PLAYBACK = 8,
    RIBBON_IMAGE_EDITOR = 16,
    RIBBON_PRINT_PREVIEW = 32,
};
inline constexpr int kRibbonAllPages = 63;

// One button of a button group: its command and its size in pixels.
struct RibbonButton {
    int nCommandId;
    CSize size;
};

// The standard ribbon button, and the two buttons of an undo or redo group.
inline constexpr int kRibbonButtonSize = 44;
inline const CSize kRibbonButton(44, 44);
inline const CSize kRibbonUndoButton(33, 45);
inline const CSize kRibbonUndoListButton(15, 45);

namespace detail {

class QVQtBlueTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit QVQtBlueTabBar(QWidget* pParent = nullptr);
    ~QVQtBlueTabBar() override;

protected:
    // Every tab takes the width of the widest tab measured so far; the
    // width never shrinks.
    QSize tabSizeHint(int nIndex) const override;

private:
    mutable int m_nWidestTab = 0;
    mutable int m_nWidestTabIndex = 0;
};

class QVQtBlueTabWidget : public QTabWidget {
    Q_OBJECT
public:
    // Carries a QVQtBlueTabBar named "qt_tabwidget_tabbar".
    explicit QVQtBlueTabWidget(QWidget* pParent = nullptr);
    ~QVQtBlueTabWidget() override;
};

class QVQtBluePageWidget : public QWidget {
    Q_OBJECT
public:
    explicit QVQtBluePageWidget(QWidget* pParent = nullptr);
    ~QVQtBluePageWidget() override;

    // The row of buttons, the widget that holds it, and the scroll buttons.
    QHBoxLayout* GetRow() const;
    QWidget* GetScrollContents() const;
    CQVToolBtn* GetLeftButton() const;
    CQVToolBtn* GetRightButton() const;

private:
    std::unique_ptr<Ui::QVQtBluePageWidget> m_pForm;
};

} // namespace detail

class CBlueTabBar : public QToolBar {
    Q_OBJECT
public:
    // Builds the ribbon with its six pages (the seventh page of the form,
    // the symbol locator, is removed) in the theme's colours.
    explicit CBlueTabBar(QWidget* pParent);
    ~CBlueTabBar() override;

    // The page of a bit; null for any other value.
    QWidget* GetPage(int nPage) const;
    // Appends a command button of that size to the page's row; null for a
    // value that is not a page bit.
    QWidget* AddButton(int nPage, int nCommandId, const CSize* pSize);
    // Appends the buttons, in order, as one group (spacing 3).
    void AddButtonGroup(int nPage, const std::vector<RibbonButton>& buttons);
    // Appends a vertical line between groups.
    void AddSeparator(int nPage);
    // Appends a spacer that takes the room left at the end of the row.
    void AddStretch(int nPage);
    // Inserts a widget into the page's row at the index (-1 appends).
    void InsertWidget(int nPage, QWidget* pWidget, int nIndex);
    // The first button on the page bound to the command, searching groups
    // but not inside other widgets; null when none.
    CQVToolBtn* FindButton(int nPage, int nCommandId) const;

    // The bit of the current tab; 1 when the current tab is none of the six.
    int GetCurrentPage() const;
    // Makes the page the current tab; other values change nothing.
    void SetCurrentPage(int nPage);
    // Shows the page (adding its tab back at the end with its recorded
    // title when it has none) or hides it (removing its tab).
    void ShowPage(int nPage, bool bShow);
    // Enables or disables the pages of the bits set in the mask and their tabs.
    void EnablePages(int nMask, bool bEnable);

    // The tab widget of the ribbon.
    QTabWidget* GetTabWidget() const;

private:
    detail::QVQtBluePageWidget* PageWidget(int nPage) const;
    QHBoxLayout* Row(int nPage) const;

    std::unique_ptr<Ui::CBlueTabBar> m_pForm;
    std::map<int, QString> m_tabTitles;
};

} // namespace qv
