/*
 * Checks the ribbon's pages, tabs, buttons, scroll arrows and tab widths inside a real main
 * window. The fixture builds the theme, window and ribbon anew for each test, and the tests
 * address pages by one-bit values and buttons by page and command id. Titles and tab counts are
 * read from the tab widget, so they cover only the pages shown at that moment. The tests that
 * measure geometry first show or resize the window and let Qt process its events, because layout
 * is settled only then.
 */
#include "UI/BlueTabBar.h"

#include "Ids/CommandIds.h"
#include "UI/ProxyStyles.h"
#include "UI/QVToolBtn.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

namespace qv {
namespace {

// The ribbon in a main window as the program fills it, in the program's theme.
class RibbonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The palette belongs to the whole application. It is saved before the theme is created
        // and put back in TearDown, so that other tests don't inherit this one's colours.
        m_savedPalette = QApplication::palette();
        m_pTheme = CreateApplicationTheme();
        m_pWindow = std::make_unique<QMainWindow>();
        // The window is the ribbon's parent and deletes it, so m_pRibbon is a plain pointer that
        // is valid until TearDown resets the window.
        m_pRibbon = new CBlueTabBar(m_pWindow.get());
        m_pWindow->addToolBar(Qt::TopToolBarArea, m_pRibbon);
    }
    void TearDown() override
    {
        // The window goes first so that the theme outlives the widgets that were created under it.
        // The palette is restored last, when neither can change it any more.
        m_pWindow.reset();
        m_pTheme.reset();
        QApplication::setPalette(m_savedPalette);
    }

    QStringList TabTitles() const
    {
        // Goes by tab position. A hidden page has no tab and is missing from the result.
        QStringList titles;
        for (int i = 0; i < m_pRibbon->GetTabWidget()->count(); ++i)
            titles << m_pRibbon->GetTabWidget()->tabText(i);
        return titles;
    }

    // The Note Editor page as the main window fills it, up to the undo groups.
    void FillNoteEditorPage()
    {
        const CSize* pButton = &kRibbonButton;
        m_pRibbon->AddButton(RIBBON_NOTE_EDITOR, ID_FILE_OPEN, pButton);
        m_pRibbon->AddButton(RIBBON_NOTE_EDITOR, ID_FILE_SAVE, pButton);
        m_pRibbon->AddSeparator(RIBBON_NOTE_EDITOR);
        // A group holds two buttons side by side, the command and its list. Buttons added this way
        // sit one level deeper in the page than those from AddButton.
        m_pRibbon->AddButtonGroup(RIBBON_NOTE_EDITOR,
                                  {{ID_EDIT_UNDO, kRibbonUndoButton}, {ID_UNDO_LIST, kRibbonUndoListButton}});
        m_pRibbon->AddButtonGroup(RIBBON_NOTE_EDITOR,
                                  {{ID_EDIT_REDO, kRibbonUndoButton}, {ID_REDO_LIST, kRibbonUndoListButton}});
        m_pRibbon->AddButton(RIBBON_NOTE_EDITOR, ID_ZOOM_TOOL, pButton);
        m_pRibbon->AddStretch(RIBBON_NOTE_EDITOR);
    }

    QPalette m_savedPalette;
    std::unique_ptr<CTheme> m_pTheme;
    std::unique_ptr<QMainWindow> m_pWindow;
    CBlueTabBar* m_pRibbon = nullptr;
};

TEST_F(RibbonFixture, SixTabsInOrderWithoutTheSymbolLocator)
{
    EXPECT_EQ(TabTitles(), QStringList({"Input/Output", "Note Editor", "Tools", "Playback", "Image Editor",
                                        "Print Preview"}));
    EXPECT_EQ(m_pRibbon->objectName(), "CBlueTabBar");
    EXPECT_FALSE(m_pRibbon->isMovable());
    EXPECT_FALSE(m_pRibbon->isFloatable());
    EXPECT_EQ(m_pRibbon->contextMenuPolicy(), Qt::PreventContextMenu);
    const char* names[] = {"tabInputOutput", "tabNoteEditor", "tabTools", "tabPlayback", "tabImageEditor",
                           "tabPrintPreview"};
    // Page values are single bits in tab order: 1 << 0 is 1 for the first page and 1 << 5 is 32
    // for the sixth.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_pRibbon->GetPage(1 << i)->objectName(), names[i]);
    // None of these names exactly one page: 0 has no bit, 3 has two, 64 lies above the last page,
    // and -1 has all bits set. Each gives null.
    for (const int value : {0, 3, 64, -1})
        EXPECT_EQ(m_pRibbon->GetPage(value), nullptr) << value;
    EXPECT_EQ(m_pRibbon->GetTabWidget()->tabBar()->objectName(), "qt_tabwidget_tabbar");
    EXPECT_TRUE(m_pRibbon->GetTabWidget()->styleSheet().contains("QTabBar::tab:selected { background: #ececec;"));
    EXPECT_EQ(m_pRibbon->GetPage(RIBBON_TOOLS)->styleSheet(), "QWidget {background: #ececec;}");
    EXPECT_TRUE(m_pRibbon->GetTabWidget()->font().bold());
}

TEST_F(RibbonFixture, PagesShownHiddenSelectedAndEnabled)
{
    m_pRibbon->ShowPage(RIBBON_PRINT_PREVIEW, false);
    EXPECT_EQ(m_pRibbon->GetTabWidget()->count(), 5);
    // Hiding a page that is already hidden changes nothing, so the count stays at 5.
    m_pRibbon->ShowPage(RIBBON_PRINT_PREVIEW, false);
    EXPECT_EQ(m_pRibbon->GetTabWidget()->count(), 5);
    m_pRibbon->ShowPage(RIBBON_TOOLS, false);
    m_pRibbon->ShowPage(RIBBON_PRINT_PREVIEW, true);
    EXPECT_EQ(TabTitles(), QStringList({"Input/Output", "Note Editor", "Playback", "Image Editor", "Print Preview"}));
    // A page shown again is added at the end and does not return to its old place. Tools was third
    // and is now last, so tab positions can't be used to identify pages after this.
    m_pRibbon->ShowPage(RIBBON_TOOLS, true);
    EXPECT_EQ(TabTitles().back(), "Tools");

    m_pRibbon->SetCurrentPage(RIBBON_IMAGE_EDITOR);
    EXPECT_EQ(m_pRibbon->GetCurrentPage(), RIBBON_IMAGE_EDITOR);
    // 64 is no page and 5 is two pages at once (1 and 4). Both are ignored and the current page
    // stays.
    m_pRibbon->SetCurrentPage(64);
    m_pRibbon->SetCurrentPage(5);
    EXPECT_EQ(m_pRibbon->GetCurrentPage(), RIBBON_IMAGE_EDITOR);

    // Unlike ShowPage and SetCurrentPage, this takes a mask of several pages. The bits 64 and 128
    // match no page and are passed over without harm to the others.
    m_pRibbon->EnablePages(kRibbonAllPages | 64 | 128, false);
    for (int i = 0; i < m_pRibbon->GetTabWidget()->count(); ++i)
        EXPECT_FALSE(m_pRibbon->GetTabWidget()->isTabEnabled(i)) << i;
    // Only the pages in the mask change. Note Editor, disabled by the call before, stays disabled.
    m_pRibbon->EnablePages(RIBBON_INPUT_OUTPUT | RIBBON_PLAYBACK, true);
    EXPECT_TRUE(m_pRibbon->GetPage(RIBBON_PLAYBACK)->isEnabled());
    EXPECT_FALSE(m_pRibbon->GetPage(RIBBON_NOTE_EDITOR)->isEnabled());
    EXPECT_TRUE(m_pRibbon->GetTabWidget()->isTabEnabled(0));

    // With every tab gone there is no current page to report, and GetCurrentPage falls back to the
    // first page's value.
    for (const int bit : {1, 2, 4, 8, 16, 32})
        m_pRibbon->ShowPage(bit, false);
    EXPECT_EQ(m_pRibbon->GetTabWidget()->count(), 0);
    EXPECT_EQ(m_pRibbon->GetCurrentPage(), RIBBON_INPUT_OUTPUT) << "no tab of the six is current";
}

TEST_F(RibbonFixture, ButtonsAreFoundInsideTheirGroups)
{
    FillNoteEditorPage();
    CQVToolBtn* pUndo = m_pRibbon->FindButton(RIBBON_NOTE_EDITOR, ID_EDIT_UNDO);
    ASSERT_NE(pUndo, nullptr);
    // The two halves of the group have their own sizes, 33 and 15 wide at a height of 45, while a
    // single button measures 44 x 44.
    EXPECT_EQ(pUndo->size(), QSize(33, 45));
    CQVToolBtn* pUndoList = m_pRibbon->FindButton(RIBBON_NOTE_EDITOR, ID_UNDO_LIST);
    ASSERT_NE(pUndoList, nullptr);
    EXPECT_EQ(pUndoList->size(), QSize(15, 45));
    CQVToolBtn* pZoom = m_pRibbon->FindButton(RIBBON_NOTE_EDITOR, ID_ZOOM_TOOL);
    ASSERT_NE(pZoom, nullptr);
    EXPECT_EQ(pZoom->size(), QSize(44, 44));
    // The search covers only the given page, so the zoom button of the Note Editor page isn't
    // found on Tools. An unknown page and a command that was never added give null as well.
    EXPECT_EQ(m_pRibbon->FindButton(RIBBON_TOOLS, ID_ZOOM_TOOL), nullptr);
    EXPECT_EQ(m_pRibbon->FindButton(64, ID_EDIT_UNDO), nullptr);
    EXPECT_EQ(m_pRibbon->FindButton(RIBBON_NOTE_EDITOR, ID_MODE_SELECT), nullptr);
    EXPECT_EQ(m_pRibbon->AddButton(64, ID_ZOOM_TOOL, &kRibbonButton), nullptr);

    // The button shows its command's pictures in the light theme.
    ASSERT_NE(pUndo->GetIconStyle(), nullptr);
    EXPECT_EQ(pUndo->GetIconStyle()->GetPictures(), (std::array<int, 4>{565, 565, 564, 566}));
}

TEST_F(RibbonFixture, ScrollButtonsFollowTheWidth)
{
    // Twenty buttons of 44 pixels need at least 880 pixels. That fits into the 1600-pixel window
    // and not into the 500-pixel one, which is what makes the arrows come and go.
    for (int i = 0; i < 20; ++i)
        m_pRibbon->AddButton(RIBBON_TOOLS, ID_ZOOM_TOOL, &kRibbonButton);
    m_pRibbon->AddStretch(RIBBON_TOOLS);
    m_pRibbon->SetCurrentPage(RIBBON_TOOLS);
    auto* pPage = static_cast<detail::QVQtBluePageWidget*>(m_pRibbon->GetPage(RIBBON_TOOLS));
    m_pWindow->resize(1600, 200);
    m_pWindow->show();
    QApplication::processEvents();
    EXPECT_FALSE(pPage->GetLeftButton()->isVisible());
    EXPECT_FALSE(pPage->GetRightButton()->isVisible());

    m_pWindow->resize(500, 200);
    // Handling the resize can post further layout events, and the second pass takes care of those
    // before the arrows are checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(pPage->GetLeftButton()->isVisible());
    EXPECT_TRUE(pPage->GetRightButton()->isVisible());
    // Both arrows stand side by side at the right end, inside the page.
    const QRect left = pPage->GetLeftButton()->geometry();
    const QRect right = pPage->GetRightButton()->geometry();
    // QRect::right() is the last column inside the rectangle, left + width - 1. Neighbours without
    // a gap therefore differ by exactly 1.
    EXPECT_EQ(left.right() + 1, right.left());
    EXPECT_LT(right.right(), pPage->width());
    EXPECT_GT(right.right(), pPage->width() - 20);

    QScrollBar* pBar = pPage->findChild<QScrollArea*>("scrollArea")->horizontalScrollBar();
    // One click to the right and one to the left must cancel out, so the starting value is kept
    // for the comparison.
    const int before = pBar->value();
    pPage->GetRightButton()->click();
    EXPECT_GT(pBar->value(), before);
    pPage->GetLeftButton()->click();
    EXPECT_EQ(pBar->value(), before);

    m_pWindow->resize(1600, 200);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(pPage->GetLeftButton()->isVisible());
    EXPECT_FALSE(pPage->GetRightButton()->isVisible());
}

TEST_F(RibbonFixture, EveryTabTakesTheWidestWidthAndKeepsIt)
{
    QTabBar* pTabs = m_pRibbon->GetTabWidget()->tabBar();
    m_pWindow->resize(1600, 200);
    m_pWindow->show();
    QApplication::processEvents();
    // All tabs share the width of the widest title, so the first one can stand for the others.
    const int nFirstWidth = pTabs->tabRect(0).width();
    for (int i = 1; i < pTabs->count(); ++i)
        EXPECT_EQ(pTabs->tabRect(i).width(), nFirstWidth) << i;
    // One longer title has to widen every tab, not only its own.
    pTabs->setTabText(2, "A much longer translated title of the tools");
    QApplication::processEvents();
    const int nWideWidth = pTabs->tabRect(2).width();
    EXPECT_GT(nWideWidth, nFirstWidth);
    for (int i = 0; i < pTabs->count(); ++i)
        EXPECT_EQ(pTabs->tabRect(i).width(), nWideWidth) << i;
    pTabs->setTabText(2, "Tools");
    QApplication::processEvents();
    // The width never shrinks back: with the short title restored, the tab keeps the width that
    // the long one needed.
    EXPECT_EQ(pTabs->tabRect(2).width(), nWideWidth);
}

} // namespace
} // namespace qv
