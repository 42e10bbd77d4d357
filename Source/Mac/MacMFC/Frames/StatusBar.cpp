/*
 * A frame's status bar is built here as a row of buttons whose index in m_panes is the pane number
 * callers use. Create makes all eleven panes, lays out the first m_nCount of them and hides the
 * rest, then ConnectPanes ties clicks to registry commands. The text and width methods check
 * against m_nCount, so they ignore hidden panes. The hooks for the search field and command
 * buttons are read during Create and must be filled before it; the go-to selector hook is read at
 * each click.
 */
#include "Mac/MacMFC/Frames/StatusBar.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/Menu.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSpacerItem>
#include <QToolButton>

#include <map>

namespace qv {

namespace {

constexpr UINT kZoomMenu = 63577;
constexpr int kSearchMaxWidth = 250;
constexpr int kTextPaneMinWidth = 50;
constexpr QSize kCommandButtonSize(30, 20);

constexpr char kTextPaneStyle[] = "QToolButton { border: none; }";
constexpr char kDropDownStyle[] =
    "QToolButton { border: none; padding-right: 5px;}"
    "QToolButton::menu-indicator {image: url(:icons/midiconsole/arrow_up.svg);width: 6px; height: 5px;"
    "subcontrol-origin: padding;right: 1px}"
    "QToolButton::menu-indicator:hover {image: url(:icons/midiconsole/arrow_over.svg);}"
    "QToolButton::menu-indicator:pressed, QToolButton::menu-indicator:open "
    "{image: url(:icons/midiconsole/arrow_down.svg);}"
    "QToolButton::menu-indicator:disabled {image: url(:icons/midiconsole/arrow_grey.svg);}";

// The command of each command button.
const std::map<int, int>& CommandOfPane()
{
    // Keys are pane numbers, and Create relies on the map walking them in ascending order from 5
    // to 9.
    static const std::map<int, int> s_commands{{5, ID_ADD_EMPTY_PAGES}, {6, ID_PAGE_VIEW_HORIZONTAL},
                                               {7, ID_PAGE_VIEW_VERTICAL}, {8, ID_PAGE_VIEW_FACING},
                                               {9, ID_PAGE_VIEW_LONG}};
    return s_commands;
}

QAbstractButton* CreateCommandButton(QWidget* pBar, int nID)
{
    if (auto pfnCreate = GetStatusBarHooks().pfnCreateCommandButton)
        return pfnCreate(pBar, nID);
    auto* pButton = new QToolButton(pBar);
    pButton->setFixedSize(kCommandButtonSize);
    // The action is looked up at the click, so a command registered after the bar was built still
    // works, and one without an action does nothing.
    QObject::connect(pButton, &QToolButton::clicked, pButton, [nID] {
        if (QVQtAction* pAction = GetCommandRegistry().FindAction(nID))
            pAction->trigger();
    });
    return pButton;
}

QWidget* CreateSearchField(QWidget* pBar, QLineEdit** ppLineEdit)
{
    if (auto pfnCreate = GetStatusBarHooks().pfnCreateSearchField) {
        // The provider's field is used only when it also supplies the inner line edit, because the
        // search text methods work on that edit. In the fallback one plain line edit plays both
        // parts.
        if (QWidget* pField = pfnCreate(pBar, ppLineEdit); pField != nullptr && *ppLineEdit != nullptr)
            return pField;
    }
    *ppLineEdit = new QLineEdit(pBar);
    return *ppLineEdit;
}

} // namespace

// The static is built on first call, so a provider can fill in its hook at any time, even during
// static initialisation.
StatusBarHooks& GetStatusBarHooks()
{
    static StatusBarHooks s_hooks;
    return s_hooks;
}

IMPLEMENT_DYNAMIC(CStatusBarMac, CWnd)

CStatusBarMac::CStatusBarMac() = default;

CStatusBarMac::~CStatusBarMac()
{
    Detach();
}

BOOL CStatusBarMac::Create(CFrameWnd* pFrame, int nPanes)
{
    // The bar is both the QWidget and the CWnd, so it serves as its own handle and control widget.
    m_hWnd = this;
    m_pControlWidget = this;
    m_pWindowWidget = pFrame != nullptr ? pFrame->GetSafeHwnd() : nullptr;
    SetHandleProperty();
    if (pFrame != nullptr) {
        setParent(pFrame->GetSafeHwnd());
        m_pParentWnd = pFrame;
        AddChildWindow(pFrame, int(kStatusBarID), this);
    }
    SetControlIDProperty(this, ControlID{int(kStatusBarID), kKindGroupBox});

    m_nCount = nPanes;
    setObjectName("CStatusBarMac");

    // The order of the pushes fixes the pane numbers: five text panes (0 to 4), five command
    // buttons (5 to 9), then the zoom drop-down (10). Adding a pane in between would renumber
    // those after it.
    for (int nPane = 0; nPane <= 4; ++nPane) {
        auto* pButton = new QToolButton(this);
        pButton->setStyleSheet(kTextPaneStyle);
        m_panes.push_back(pButton);
    }
    for (const auto& [nPane, nCommand] : CommandOfPane())
        m_panes.push_back(CreateCommandButton(this, nCommand));
    auto* pZoom = new QToolButton(this);
    pZoom->setPopupMode(QToolButton::InstantPopup);
    pZoom->setStyleSheet(kDropDownStyle);
    m_panes.push_back(pZoom);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pSearchField = CreateSearchField(this, &m_pSearch);
    m_pSearchField->setMaximumWidth(kSearchMaxWidth);
    pLayout->addWidget(m_pSearchField);
    m_panes[0]->setMinimumWidth(kTextPaneMinWidth);
    pLayout->addWidget(m_panes[0]);
    // The stretching spacer pushes panes 1 and up to the right end. With nPanes 5 the row is
    // search field, pane 0, gap, panes 1 to 4, while 5 to 10 are hidden.
    pLayout->addItem(new QSpacerItem(1, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (int nPane = 1; nPane < int(m_panes.size()); ++nPane) {
        if (nPane < m_nCount)
            pLayout->addWidget(m_panes[size_t(nPane)]);
        else
            m_panes[size_t(nPane)]->hide(); // made, but not part of this bar
    }

    // This has to come last, since it indexes m_panes and tests m_nCount.
    ConnectPanes();
    return TRUE;
}

void CStatusBarMac::ConnectPanes()
{
    CommandRegistry& registry = GetCommandRegistry();
    const auto connectGoTo = [this, &registry](int nPane, int nSelector) {
        // Here the action is looked up once, while connecting, so ID_GO_TO must be registered
        // before Create. The QPointer turns null if the action is destroyed, and the click then
        // does nothing.
        QPointer<QVQtAction> pAction(registry.FindAction(ID_GO_TO));
        connect(m_panes[size_t(nPane)], &QAbstractButton::clicked, this, [pAction, nSelector] {
            if (pAction == nullptr)
                return;
            // The selector goes first because trigger runs the command at once, and the dialog
            // needs to know its starting field by then.
            if (auto pfnSetSelector = GetStatusBarHooks().pfnSetGoToSelector)
                pfnSetSelector(nSelector);
            pAction->trigger();
        });
    };
    if (m_nCount > 1)
        connectGoTo(1, 1);
    // Panes 2 and 3 need no count check: they exist in every bar, and a hidden one receives no
    // clicks.
    connectGoTo(2, 2);
    connectGoTo(3, 3);

    QPointer<QVQtAction> pPageSetup(registry.FindAction(ID_PAGE_SETUP));
    connect(m_panes[4], &QAbstractButton::clicked, this, [pPageSetup] {
        if (pPageSetup != nullptr)
            pPageSetup->trigger();
    });

    if (m_nCount > 10) {
        // The cast holds because Create makes pane 10 itself as a QToolButton; panes 5 to 9 may
        // come from a hook as another button type.
        auto* pZoom = static_cast<QToolButton*>(m_panes[10]);
        auto* pMenu = new CMenu(pZoom);
        // The menu table must be installed by now, or the zoom button stays without a menu.
        // setMenu takes no ownership, so the menu belongs to pZoom as its Qt parent.
        if (pMenu->LoadMenu(kZoomMenu))
            pZoom->setMenu(pMenu);
        else
            delete pMenu;
    }
}

QAbstractButton* CStatusBarMac::GetPane(int nIndex) const
{
    // The bound is the number of panes made, not shown: in a five-pane bar GetPane(7) gives a
    // hidden button, while GetPaneText(7) gives an empty string.
    return nIndex >= 0 && nIndex < int(m_panes.size()) ? m_panes[size_t(nIndex)] : nullptr;
}

void CStatusBarMac::SetPaneText(int nIndex, const char* lpszText, BOOL bRedraw)
{
    if (nIndex >= 0 && nIndex < m_nCount)
        m_panes[size_t(nIndex)]->setText(QString::fromUtf8(lpszText != nullptr ? lpszText : ""));
    if (bRedraw) {
        InvalidateRect(nullptr);
        RedrawWindow(nullptr, nullptr, 1);
    }
}

CString CStatusBarMac::GetPaneText(int nIndex) const
{
    QAbstractButton* pPane = nIndex >= 0 && nIndex < m_nCount ? m_panes[size_t(nIndex)] : nullptr;
    return pPane != nullptr ? CString(pPane->text()) : CString();
}

void CStatusBarMac::SetPaneWidth(int nIndex, int nWidth)
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return;
    QAbstractButton* pPane = m_panes[size_t(nIndex)];
    // This is a lower limit, not a fixed width, so the layout may still make the pane wider.
    pPane->setMinimumWidth(nWidth);
    if (nWidth <= 0)
        pPane->hide();
}

// Flag i goes to pane 5 + i, so b7 sets pane 7. There is no bounds check: Create must have run,
// but the panes may be hidden.
void CStatusBarMac::EnablePaneButtons(BOOL b5, BOOL b6, BOOL b7, BOOL b8, BOOL b9)
{
    const BOOL flags[] = {b5, b6, b7, b8, b9};
    for (int i = 0; i < 5; ++i)
        m_panes[size_t(5 + i)]->setEnabled(flags[i] != FALSE);
}

CString CStatusBarMac::GetSearchText() const
{
    // m_pSearch is null until Create has run, and the search text then reads as empty.
    return m_pSearch != nullptr ? CString(m_pSearch->text()) : CString();
}

void CStatusBarMac::SetSearchText(const char* lpszText)
{
    if (m_pSearch != nullptr)
        m_pSearch->setText(QString::fromUtf8(lpszText != nullptr ? lpszText : ""));
}

void CStatusBarMac::FocusSearch()
{
    if (m_pSearch == nullptr)
        return;
    m_pSearch->setFocus();
    // With the old text selected, the next typing replaces it.
    m_pSearch->selectAll();
}

} // namespace qv
