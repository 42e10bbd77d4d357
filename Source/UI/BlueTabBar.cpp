/*
 * Builds the ribbon from its form and turns page bits into page widgets and button rows.
 * PageWidget is the one place where a bit is resolved; the functions that fill, select, show and
 * enable pages all go through it, directly or by way of Row, and do nothing for an unknown bit.
 * Hiding a page removes its tab but keeps its widget and buttons, so the constructor records the
 * tab titles for ShowPage to use when the tab returns.
 */
#include "UI/BlueTabBar.h"

#include "UI/QVToolBtn.h"
#include "UI/Theme.h"

#include "ui_BluePageWidget.h"
#include "ui_BlueTabBar.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpacerItem>

namespace qv {

namespace {

// The loops over all pages use this list, so a new page needs an entry here as well as a case in
// PageWidget.
constexpr int kRibbonPageBits[] = {RIBBON_INPUT_OUTPUT, RIBBON_NOTE_EDITOR, RIBBON_TOOLS,
                                   RIBBON_PLAYBACK,     RIBBON_IMAGE_EDITOR, RIBBON_PRINT_PREVIEW};

// The commands whose icons the scroll buttons show.
constexpr int kRibbonScrollLeftIcon = 647965;
constexpr int kRibbonScrollRightIcon = 647966;
const CSize kRibbonScrollButton(15, 45);

// The buttons of a row, groups searched where they stand.
CQVToolBtn* FindButtonInLayout(const QLayout* pLayout, int nCommandId)
{
    // Searches depth first in the order of the row. An item holding a widget reports no layout of
    // its own, so the inside of a separator is not entered; spacers and other widgets fail the
    // cast and are passed over.
    for (int i = 0; i < pLayout->count(); ++i) {
        QLayoutItem* pItem = pLayout->itemAt(i);
        if (const QLayout* pGroup = pItem->layout()) {
            if (CQVToolBtn* pFound = FindButtonInLayout(pGroup, nCommandId))
                return pFound;
        } else if (auto* pButton = qobject_cast<CQVToolBtn*>(pItem->widget())) {
            if (pButton->GetCommandId() == nCommandId)
                return pButton;
        }
    }
    return nullptr;
}

} // namespace

namespace detail {

// ---------------------------------------------------------------- QVQtBlueTabBar

QVQtBlueTabBar::QVQtBlueTabBar(QWidget* pParent) : QTabBar(pParent) {}

QVQtBlueTabBar::~QVQtBlueTabBar() = default;

QSize QVQtBlueTabBar::tabSizeHint(int nIndex) const
{
    const QSize hint = QTabBar::tabSizeHint(nIndex);
    // If the tabs measure 80, 120 and 100 in turn, the results are 80, 120 and 120, and the first
    // tab gets 120 when it is next measured. The height remains each tab's own.
    if (hint.width() > m_nWidestTab) {
        m_nWidestTab = hint.width();
        m_nWidestTabIndex = nIndex;
    }
    return QSize(m_nWidestTab, hint.height());
}

// ---------------------------------------------------------------- QVQtBlueTabWidget

QVQtBlueTabWidget::QVQtBlueTabWidget(QWidget* pParent) : QTabWidget(pParent)
{
    // The tab bar has to be replaced while the widget has no tabs, hence in the constructor.
    auto* pTabBar = new QVQtBlueTabBar(this);
    // QTabWidget gives its own built-in bar this name, so code that looks the bar up by name finds
    // this one too.
    pTabBar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    pTabBar->setDrawBase(false);
    setTabBar(pTabBar);
}

QVQtBlueTabWidget::~QVQtBlueTabWidget() = default;

// ---------------------------------------------------------------- QVQtBluePageWidget

QVQtBluePageWidget::QVQtBluePageWidget(QWidget* pParent)
    : QWidget(pParent), m_pForm(std::make_unique<Ui::QVQtBluePageWidget>())
{
    m_pForm->setupUi(this);
    // The page's sheet paints its background, also beside the scroll area
    // where the scroll buttons stand.
    setAttribute(Qt::WA_StyledBackground, true);
    CQVToolBtn* pLeft = m_pForm->leftButton;
    CQVToolBtn* pRight = m_pForm->rightButton;
    for (CQVToolBtn* pButton : {pLeft, pRight})
        pButton->setFixedSize(kRibbonScrollButton.cx, kRibbonScrollButton.cy);
    pLeft->SetIcons(kRibbonScrollLeftIcon, false);
    pRight->SetIcons(kRibbonScrollRightIcon, false);
    // Both start hidden and appear only once the scroll range shows that the row does not fit.
    pLeft->hide();
    pRight->hide();

    QScrollArea* pArea = m_pForm->scrollArea;
    pArea->ensureVisible(0, 0);
    // The bars are never drawn, but the horizontal one still keeps the range and position that the
    // arrow buttons work with.
    pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pArea->setFocusPolicy(Qt::NoFocus);

    // The range changes while the page is being laid out; showing the
    // buttons then would leave them outside the layout's reckoning (it ends
    // its pass as if nothing had changed), so they are shown or hidden once
    // that pass is over.
    QScrollBar* pScrollBar = pArea->horizontalScrollBar();
    // With the page as context, a queued call is dropped if the page is destroyed first, so the
    // captured buttons are not touched after their end.
    connect(
        pScrollBar, &QScrollBar::rangeChanged, this,
        [pLeft, pRight](int nMin, int nMax) {
            // A row 900 wide in a view 700 wide gives the range 0 to 200 and shows the buttons;
            // once everything fits, the range is 0 to 0 and they are hidden.
            if (nMin < nMax) {
                pLeft->show();
                pRight->show();
            } else if (nMin == 0 && nMax == 0) {
                pLeft->hide();
                pRight->hide();
            }
        },
        Qt::QueuedConnection);
    // Each click moves the row by one single step, and the scroll bar itself stops at the ends of
    // its range.
    connect(pRight, &QToolButton::clicked, pScrollBar,
            [pScrollBar] { pScrollBar->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    connect(pLeft, &QToolButton::clicked, pScrollBar,
            [pScrollBar] { pScrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub); });
}

QVQtBluePageWidget::~QVQtBluePageWidget() = default;

QHBoxLayout* QVQtBluePageWidget::GetRow() const
{
    return m_pForm->horizontalLayout_2;
}

QWidget* QVQtBluePageWidget::GetScrollContents() const
{
    return m_pForm->scrollAreaWidgetContents;
}

CQVToolBtn* QVQtBluePageWidget::GetLeftButton() const
{
    return m_pForm->leftButton;
}

CQVToolBtn* QVQtBluePageWidget::GetRightButton() const
{
    return m_pForm->rightButton;
}

} // namespace detail

// ---------------------------------------------------------------- CBlueTabBar

CBlueTabBar::CBlueTabBar(QWidget* pParent) : QToolBar(pParent), m_pForm(std::make_unique<Ui::CBlueTabBar>())
{
    // A tool bar lays out only what is added through addWidget, so the form is set up on a widget
    // of its own, which is then added.
    auto* pHost = new QWidget(this);
    m_pForm->setupUi(pHost);
    addWidget(pHost);
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setObjectName(QStringLiteral("CBlueTabBar"));

    // Without a theme the ribbon is built all the same, just without these style sheets.
    if (const CTheme* pTheme = GetTheme()) {
        m_pForm->tabWidget->setStyleSheet(pTheme->BuildRibbonTabsStyleSheet());
        pHost->setStyleSheet(pTheme->BuildRibbonBackgroundStyleSheet());
    }
    for (const int bit : kRibbonPageBits) {
        detail::QVQtBluePageWidget* pPage = PageWidget(bit);
        if (pPage == nullptr)
            continue;
        if (const CTheme* pTheme = GetTheme()) {
            const QString sheet = pTheme->BuildRibbonPageStyleSheet();
            pPage->setStyleSheet(sheet);
            pPage->GetScrollContents()->setStyleSheet(sheet);
        }
        // Read while every page still has its tab; removing a tab loses its text.
        m_tabTitles[bit] = m_pForm->tabWidget->tabText(m_pForm->tabWidget->indexOf(pPage));
    }

    QFont font = m_pForm->tabWidget->font();
    // The size is cut to a whole number: 13 points become 15.6 and then 15.
    font.setPointSize(int(font.pointSizeF() * 1.2));
    font.setBold(true);
    m_pForm->tabWidget->setFont(font);

    // This takes away only the tab; the page widget is not deleted. No page bit leads to it, so
    // ShowPage cannot bring it back.
    m_pForm->tabWidget->removeTab(m_pForm->tabWidget->indexOf(m_pForm->tabSymbolLocator));
}

CBlueTabBar::~CBlueTabBar() = default;

QTabWidget* CBlueTabBar::GetTabWidget() const
{
    return m_pForm->tabWidget;
}

detail::QVQtBluePageWidget* CBlueTabBar::PageWidget(int nPage) const
{
    // The value must match one bit exactly. A mask of two pages, such as 3, names no page here;
    // only EnablePages accepts masks.
    switch (nPage) {
    case RIBBON_INPUT_OUTPUT:
        return m_pForm->tabInputOutput;
    case RIBBON_NOTE_EDITOR:
        return m_pForm->tabNoteEditor;
    case RIBBON_TOOLS:
        return m_pForm->tabTools;
    case RIBBON_PLAYBACK:
        return m_pForm->tabPlayback;
    case RIBBON_IMAGE_EDITOR:
        return m_pForm->tabImageEditor;
    case RIBBON_PRINT_PREVIEW:
        return m_pForm->tabPrintPreview;
    default:
        return nullptr;
    }
}

QHBoxLayout* CBlueTabBar::Row(int nPage) const
{
    const detail::QVQtBluePageWidget* pPage = PageWidget(nPage);
    return pPage != nullptr ? pPage->GetRow() : nullptr;
}

QWidget* CBlueTabBar::GetPage(int nPage) const
{
    return PageWidget(nPage);
}

QWidget* CBlueTabBar::AddButton(int nPage, int nCommandId, const CSize* pSize)
{
    QHBoxLayout* pRow = Row(nPage);
    // A missing size also gives null, and nothing is added.
    if (pRow == nullptr || pSize == nullptr)
        return nullptr;
    auto* pButton = new CQVToolBtn(*pSize, nCommandId, this, 0, true);
    // Adding the button to the row makes the page's contents its parent, which then deletes it.
    pRow->addWidget(pButton);
    return pButton;
}

void CBlueTabBar::AddButtonGroup(int nPage, const std::vector<RibbonButton>& buttons)
{
    QHBoxLayout* pRow = Row(nPage);
    if (pRow == nullptr)
        return;
    // The group is a layout inside the row, not a widget, which is why FindButton can look into
    // it. It has no parent until it joins the row below, and that step also hands its buttons to
    // the page's contents.
    auto* pGroup = new QHBoxLayout;
    pGroup->setSpacing(3);
    pGroup->setContentsMargins(0, 0, 0, 0);
    for (const RibbonButton& button : buttons)
        pGroup->addWidget(new CQVToolBtn(button.size, button.nCommandId, this, 0, true));
    pRow->addLayout(pGroup);
}

void CBlueTabBar::AddSeparator(int nPage)
{
    QHBoxLayout* pRow = Row(nPage);
    if (pRow == nullptr)
        return;
    // The holder gives the line its side margins, 44 / 4 = 11 pixels on either side.
    auto* pHolder = new QWidget;
    auto* pLayout = new QHBoxLayout(pHolder);
    const int nMargin = kRibbonButtonSize / 4;
    pLayout->setContentsMargins(nMargin, 0, nMargin, 0);
    auto* pLine = new QFrame(pHolder);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Plain);
    if (const CTheme* pTheme = GetTheme())
        pLine->setStyleSheet(pTheme->BuildRibbonSeparatorStyleSheet(2, kRibbonButtonSize));
    pLayout->addWidget(pLine);
    pRow->addWidget(pHolder);
}

void CBlueTabBar::AddStretch(int nPage)
{
    // 40 by 20 is only the preferred size; horizontally the spacer grows into whatever is free.
    // The row takes ownership of it.
    if (QHBoxLayout* pRow = Row(nPage))
        pRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// The index counts the items of the row, where a whole group, a separator or a spacer is one item.
// After a group of three buttons and a separator, index 1 lies between the two.
void CBlueTabBar::InsertWidget(int nPage, QWidget* pWidget, int nIndex)
{
    if (QHBoxLayout* pRow = Row(nPage))
        pRow->insertWidget(nIndex, pWidget);
}

CQVToolBtn* CBlueTabBar::FindButton(int nPage, int nCommandId) const
{
    const QHBoxLayout* pRow = Row(nPage);
    return pRow != nullptr ? FindButtonInLayout(pRow, nCommandId) : nullptr;
}

int CBlueTabBar::GetCurrentPage() const
{
    // Null when the tab widget has no tabs left; the loop then matches nothing.
    const QWidget* pCurrent = m_pForm->tabWidget->currentWidget();
    for (const int bit : kRibbonPageBits) {
        if (pCurrent != nullptr && PageWidget(bit) == pCurrent)
            return bit;
    }
    return RIBBON_INPUT_OUTPUT;
}

void CBlueTabBar::SetCurrentPage(int nPage)
{
    QWidget* pPage = PageWidget(nPage);
    // A hidden page has no tab and cannot be selected; ShowPage has to bring it back first.
    if (pPage != nullptr && m_pForm->tabWidget->indexOf(pPage) >= 0)
        m_pForm->tabWidget->setCurrentWidget(pPage);
}

void CBlueTabBar::ShowPage(int nPage, bool bShow)
{
    QWidget* pPage = PageWidget(nPage);
    if (pPage == nullptr)
        return;
    QTabWidget* pTabs = m_pForm->tabWidget;
    if (bShow) {
        // The test keeps a page that is already shown from being added again, which would move it.
        // Since a returning tab goes to the end, the order of calls decides the order of the tabs.
        if (pTabs->indexOf(pPage) < 0)
            pTabs->addTab(pPage, m_tabTitles[nPage]);
        pPage->show();
    } else {
        const int nIndex = pTabs->indexOf(pPage);
        // If this was the current tab, the tab widget makes another one current by itself.
        if (nIndex >= 0)
            pTabs->removeTab(nIndex);
        pPage->hide();
    }
}

void CBlueTabBar::EnablePages(int nMask, bool bEnable)
{
    QTabWidget* pTabs = m_pForm->tabWidget;
    for (const int bit : kRibbonPageBits) {
        // A mask of 5 reaches the pages with bits 1 and 4; the others keep their present state.
        QWidget* pPage = (nMask & bit) != 0 ? PageWidget(bit) : nullptr;
        if (pPage == nullptr)
            continue;
        // The page is switched even while it has no tab; the tab itself can be switched only if it
        // exists.
        pPage->setEnabled(bEnable);
        const int nIndex = pTabs->indexOf(pPage);
        if (nIndex >= 0)
            pTabs->setTabEnabled(nIndex, bEnable);
    }
}

} // namespace qv
