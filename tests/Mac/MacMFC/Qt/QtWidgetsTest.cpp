/*
 * Checks helpers and widgets that add window behaviour to Qt: colour conversion, splitters,
 * arranging MDI windows, radio groups, list editing and painting. The tests build real widgets,
 * call a helper and read the result back from Qt, mostly as exact sizes and positions that follow
 * from a fixed widget size. Painting is triggered with grab(), which draws at once and needs no
 * event loop. The tabbed view test replaces the application's global property hooks and has to put
 * them back at its end.
 */
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {
namespace {

TEST(ColourTest, ColourReferencesKeepRedInTheLowByteAndTransparencyOnTop)
{
    EXPECT_EQ(ToCOLORREF(QColor(255, 0, 0)), 0x000000FFu);
    // A top byte of 0 means opaque, so a plain colour without that byte gets alpha 255.
    EXPECT_EQ(FromCOLORREF(0x00FF0000), QColor(0, 0, 255, 255));
    // The top byte is transparency, the reverse of Qt's alpha: 0xFF - 0x40 = 0xBF. Below it come
    // blue, green and red, which gives 0xBF563412.
    EXPECT_EQ(ToCOLORREF(QColor(0x12, 0x34, 0x56, 0x40)), 0xBF563412u);
    EXPECT_EQ(FromCOLORREF(0xBF563412), QColor(0x12, 0x34, 0x56, 0x40));
    EXPECT_EQ(FromCOLORREF(0xFF000000).alpha(), 0);
}

TEST(SplitterTest, RatioIsTheFirstPaneShareAndLayoutSwapsPanes)
{
    QSplitter splitter(Qt::Horizontal);
    auto* pLeft = new QLabel("left", &splitter);
    auto* pRight = new QLabel("right", &splitter);
    // With no handle the panes fill the whole width, so 300 of 400 is exactly 0.75.
    splitter.setHandleWidth(0);
    splitter.resize(400, 100);
    splitter.show();
    splitter.setSizes({300, 100});
    EXPECT_FLOAT_EQ(GetSplitterRatio(&splitter), 0.75f);

    splitter.resize(401, 100);
    SetSplitterRatio(&splitter, 0.75f);
    // 401 * 0.75 is 300.75: the first pane gets the whole part, 300, and the second the remaining
    // 101.
    EXPECT_EQ(splitter.sizes(), (QList<int>{300, 101}));

    SetSplitterLayout(&splitter, 2); // already side by side
    EXPECT_EQ(splitter.widget(0), pLeft);
    // Layout 1 puts the panes on top of each other and exchanges them, while layout 2 above left a
    // splitter that was side by side as it was.
    SetSplitterLayout(&splitter, 1);
    EXPECT_EQ(splitter.orientation(), Qt::Vertical);
    EXPECT_EQ(splitter.widget(0), pRight); // the former right pane is on top

    // Without panes there is nothing to divide, and the ratio is 1.
    QSplitter empty;
    EXPECT_FLOAT_EQ(GetSplitterRatio(&empty), 1.0f);
}

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The positions expected in the tests below are worked out from this size.
        m_area.resize(1000, 700);
        m_area.show();
    }
    // Wraps a new label in a subwindow and shows it. The area owns both, so callers delete
    // nothing.
    QMdiSubWindow* AddWindow()
    {
        QMdiSubWindow* pWindow = m_area.addSubWindow(new QLabel("page"));
        pWindow->show();
        return pWindow;
    }
    QMdiArea m_area;
};

TEST_F(MdiTest, StackingGivesEachVisibleWindowAnEqualRow)
{
    std::vector<QMdiSubWindow*> windows = {AddWindow(), AddWindow(), AddWindow()};
    // A hidden fourth window must not take up a share, so the space is divided by 3 and not by 4.
    AddWindow()->hide();
    const QSize viewport = m_area.viewport()->size();
    // The numbers below hold only if no frame or scroll bar narrows the viewport.
    ASSERT_EQ(viewport, QSize(1000, 700));
    // 700 / 3 gives rows of 233, starting at 0, 233 and 466; the last pixel stays unused. Side by
    // side, 1000 / 3 gives columns of 333 in the same way.
    StackSubWindows(&m_area);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(windows[i]->geometry(), QRect(0, 233 * i, 1000, 233)) << i;

    SideBySideSubWindows(&m_area);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(windows[i]->geometry(), QRect(333 * i, 0, 333, 700)) << i;
    EXPECT_EQ(VisibleSubWindows(&m_area).size(), 3);
}

TEST_F(MdiTest, TabbedViewIsStoredAndStopsArranging)
{
    // Static because the hooks are plain function pointers, and a lambda that converts to one
    // cannot capture locals. The list is cleared below, since it keeps its contents if the test
    // runs again in the same process.
    static std::vector<std::pair<UINT, bool>> s_stored;
    static int s_nArrangement = 1;
    s_stored.clear();
    AppPropertyHooks& hooks = GetAppPropertyHooks();
    const AppPropertyHooks saved = hooks;
    hooks.pfnSetBool = [](UINT nId, bool bValue) { s_stored.emplace_back(nId, bValue); };
    hooks.pfnGetInt = [](UINT nId) { return nId == PROP_MDI_ARRANGEMENT ? s_nArrangement : -1; };

    QMdiSubWindow* pFirst = AddWindow();
    QMdiSubWindow* pSecond = AddWindow();
    SetTabbedView(&m_area, true);
    EXPECT_TRUE(IsTabbedView(&m_area));
    EXPECT_TRUE(m_area.tabsClosable());
    EXPECT_FALSE(HasArrangeableSubWindows(&m_area));
    const QRect before = pFirst->geometry();
    // In tabbed view stacking has to leave the windows alone, so the geometry stays the same.
    StackSubWindows(&m_area);
    EXPECT_EQ(pFirst->geometry(), before);

    SetTabbedView(&m_area, false);
    EXPECT_FALSE(IsTabbedView(&m_area));
    ArrangeSubWindows(&m_area); // the stored arrangement: stacked
    // The hook returns arrangement 1, and two stacked windows get 700 / 2 = 350 each.
    EXPECT_EQ(pFirst->geometry(), QRect(0, 0, 1000, 350));
    EXPECT_EQ(pSecond->geometry(), QRect(0, 350, 1000, 350));
    // One entry for each SetTabbedView call, in order; arranging the windows stores nothing.
    EXPECT_EQ(s_stored, (std::vector<std::pair<UINT, bool>>{{8350, true}, {8350, false}}));
    hooks = saved;
}

TEST(MdiWidgetTest, SizeHintAsksForAShareOfTheMdiArea)
{
    QMdiArea area;
    area.resize(1000, 600);
    auto* pWidget = new QVQtMdiWidget;
    EXPECT_EQ(pWidget->sizeHint(), pWidget->QWidget::sizeHint()); // outside an MDI area
    area.addSubWindow(pWidget);
    // The fractions start at 0.8 each way: 1000 * 0.8 = 800 and 600 * 0.8 = 480. With 0.5 and 0.25
    // the hint becomes 500 by 150.
    EXPECT_EQ(pWidget->sizeHint(), QSize(800, 480));
    pWidget->SetFractions(0.5, 0.25);
    EXPECT_EQ(pWidget->sizeHint(), QSize(500, 150));
}

TEST(RadioGroupTest, GroupedButtonsShareTheirEnabledStateAndAnswerByPosition)
{
    QWidget form;
    QButtonGroup group;
    std::vector<QVQtRadioButtonG*> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(new QVQtRadioButtonG(&form));
        group.addButton(buttons.back());
    }
    EXPECT_TRUE(buttons[0]->text().isEmpty());
    // Changing one button changes the whole group, and any member can be used for it: button 1
    // disables the group and button 2 enables it again.
    buttons[1]->setEnabled(false);
    for (QVQtRadioButtonG* pButton : buttons)
        EXPECT_FALSE(pButton->isEnabled());
    buttons[2]->setEnabled(true);
    for (QVQtRadioButtonG* pButton : buttons)
        EXPECT_TRUE(pButton->isEnabled());

    // Any button can stand for its group. The answer is the position of the checked one, or -1 if
    // none is checked.
    EXPECT_EQ(GetCheckedRadioIndex(buttons[0]), -1);
    SetCheckedRadioIndex(buttons[0], 2);
    EXPECT_EQ(GetCheckedRadioIndex(buttons[1]), 2);
    SetCheckedRadioIndex(buttons[0], 3); // outside the group
    EXPECT_EQ(GetCheckedRadioIndex(buttons[1]), 2);
    // A button outside a group has no position and gives -1 as well.
    QVQtRadioButtonG loose;
    EXPECT_EQ(GetCheckedRadioIndex(&loose), -1);
}

TEST(ListEditingTest, CurrentRowMovesAndGoes)
{
    QListWidget list;
    list.addItems({"a", "b", "c"});
    MoveCurrentRowDown(&list); // no current row
    EXPECT_EQ(list.item(0)->text(), "a");
    // Moving down turns a, b, c into b, a, c, and the current row follows the moved item to 1.
    // Moving up restores the order.
    list.setCurrentRow(0);
    MoveCurrentRowDown(&list);
    EXPECT_EQ(list.item(1)->text(), "a");
    EXPECT_EQ(list.currentRow(), 1);
    MoveCurrentRowUp(&list);
    MoveCurrentRowUp(&list); // already at the top
    EXPECT_EQ(list.item(0)->text(), "a");
    list.setCurrentRow(2);
    // The row stays at the end, so the removal takes c and leaves a and b.
    MoveCurrentRowDown(&list); // already at the bottom
    RemoveCurrentRow(&list);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), "b");
}

TEST(ImagePainterTest, PaintsIntoTheCallersBuffer)
{
    std::vector<std::uint32_t> pixels(4 * 3, 0);
    // The buffer has 4 by 3 pixels of 32 bits, row after row. The filled rectangle begins at
    // column 1 of row 1 and is 2 wide, which covers the indexes 1 * 4 + 1 = 5 and 6.
    ImagePainter* pPainter = BeginImagePainter(reinterpret_cast<uchar*>(pixels.data()), 4, 3);
    pPainter->Painter().fillRect(QRect(1, 1, 2, 1), QColor(255, 0, 0));
    // Painting has to be ended before the pixels are read, as the painter works on the buffer
    // until then.
    EndImagePainter(pPainter);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[5], 0xFFFF0000u);
    EXPECT_EQ(pixels[6], 0xFFFF0000u);
    EXPECT_EQ(pixels[7], 0u);
}

// Records the DCs its OnDraw gets.
class CDrawingWnd : public CWnd {
public:
    void OnDraw(CDC* pDC) override
    {
        ++m_nDraws;
        // Tests from the outside in, so a missing DC or painter is recorded as false and not
        // dereferenced.
        m_bHadPainter = pDC != nullptr && pDC->m_hDC != nullptr && pDC->m_hDC->isActive();
    }
    int m_nDraws = 0;
    bool m_bHadPainter = false;
};

TEST(PaintWidgetTest, PaintFramesAndScrollAreasDrawThroughTheirWindow)
{
    CDrawingWnd owner;
    QVQtPaintFrame frame;
    frame.resize(40, 30);
    frame.grab();
    EXPECT_EQ(owner.m_nDraws, 0); // no owner yet
    frame.SetOwner(&owner);
    frame.grab();
    EXPECT_EQ(owner.m_nDraws, 1);
    EXPECT_TRUE(owner.m_bHadPainter);

    CDrawingWnd view;
    QVQtScrollArea area(nullptr, &view);
    area.resize(60, 40);
    EXPECT_TRUE(area.hasMouseTracking());
    EXPECT_TRUE(area.testAttribute(Qt::WA_InputMethodEnabled));
    area.grab();
    EXPECT_EQ(view.m_nDraws, 1);
    // Once the view is cleared, the area can still be painted, but the count stays at 1.
    area.ClearView();
    area.grab();
    EXPECT_EQ(view.m_nDraws, 1);
    QVQtScrollArea::InstallScrollBars(&area, nullptr); // without view: nothing to install
}

// A dialog's member window goes before the dialog's widgets, and a view's
// scroll area is deleted only when the event loop next runs: a paint that
// reaches them then must not call into the destroyed window.
TEST(PaintWidgetTest, WidgetsStopDrawingAWindowThatIsDestroyedBeforeThem)
{
    // Held by pointer so that the windows can be destroyed while the widgets that refer to them
    // live on.
    auto pOwner = std::make_unique<CDrawingWnd>();
    auto pView = std::make_unique<CDrawingWnd>();
    QVQtPaintFrame frame;
    frame.resize(40, 30);
    frame.SetOwner(pOwner.get());
    QVQtScrollArea area(nullptr, pView.get());
    area.resize(60, 40);
    frame.grab();
    area.grab();
    ASSERT_EQ(pOwner->m_nDraws, 1);
    ASSERT_EQ(pView->m_nDraws, 1);

    pOwner.reset();
    pView.reset();
    // The widgets' pointers have to be null by now, since the windows went away without the test
    // calling SetOwner or ClearView.
    EXPECT_EQ(frame.GetOwner(), nullptr);
    EXPECT_EQ(area.GetView(), nullptr);
    frame.grab(); // drew into freed memory before
    area.grab();
    QVQtScrollArea::InstallScrollBars(&area, nullptr);

    // Given a new owner, the frame draws again.
    CDrawingWnd other;
    frame.SetOwner(&other);
    frame.grab();
    EXPECT_EQ(other.m_nDraws, 1);
}

TEST(FormWidgetTest, EditComboBoxIsEditableAndCanBeMadeTransparent)
{
    QVQtEditComboBox combo;
    EXPECT_TRUE(combo.isEditable());
    MakeComboEditTransparent(&combo);
    EXPECT_EQ(combo.lineEdit()->styleSheet(), QString("QLineEdit { background: transparent; }"));
    // Qt gives a combo box that is not editable no line edit, so lineEdit() is null here and the
    // call must cope with that.
    QComboBox fixed;
    MakeComboEditTransparent(&fixed); // not editable: nothing to do
}

} // namespace
} // namespace qv
