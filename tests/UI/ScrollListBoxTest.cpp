// Owner-drawn column lists: rows cut into columns at the tab stops, cells
// greyed by row or column, selected rows, texts cut with "...", the bullet
// column, and the check boxes that only the user's click reports.
#include "UI/ScrollListBox.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <memory>
#include <utility>
#include <vector>

namespace qv {
namespace {

// The widget is given this id and SubclassDlgItem then looks for it under the parent, so both must
// use the same value.
constexpr int kListId = 1120;

// A COLORREF keeps red in its lowest byte, then green, then blue: RGB(200, 0, 0) is 0xC8 and gives
// a red of 200.
QColor ScrollListQColor(COLORREF cr)
{
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// The parent the list hands its scrolling and clicks to.
class ScrollListParent : public CWnd {
public:
    void OnVScroll(UINT nSBCode, UINT, CScrollBar*) override { m_scrolls.push_back(int(nSBCode)); }
    void OnLButtonDown(UINT nFlags, CPoint point) override { m_clicks.emplace_back(nFlags, point); }

    // Codes are kept in the order of arrival. Tests clear the list before an action so that it
    // holds that action's codes alone.
    std::vector<int> m_scrolls;
    std::vector<std::pair<UINT, CPoint>> m_clicks;
};

class ScrollListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pTheme = CreateApplicationTheme(false);
        m_root.resize(300, 200);
        m_pWidget = new QListWidget(&m_root);
        m_pWidget->setGeometry(0, 0, 300, 200);
        // Without a frame the viewport begins at the widget's own corner, which keeps row
        // coordinates simple.
        m_pWidget->setFrameShape(QFrame::NoFrame);
        // The id has to be set, and the parent attached to the root widget, before Attach can find
        // the list under that parent.
        CWnd::SetControlID(m_pWidget, kListId, 0);
        m_parent.Attach(&m_root);
        Attach(m_list);
    }
    void TearDown() override
    {
        // Both wrappers are detached whichever of them the test used. They let go before the
        // parent does, and the parent is detached last because m_root belongs to the fixture and
        // not to it.
        m_list.Detach();
        m_checks.Detach();
        m_parent.DestroyChildWindows();
        m_parent.Detach();
    }
    void Attach(CScrollListBox& list)
    {
        // ASSERT_TRUE returns from the enclosing function when it fails, so this helper has to be
        // void, and owner drawing is then not switched on.
        ASSERT_TRUE(list.SubclassDlgItem(kListId, &m_parent));
        list.EnableOwnerDraw();
    }

    // Draws row nRow of the list into an image of the rectangle's size, as
    // the delegate hands it over, on the colour given (the theme's base by
    // default: the device context fills from pixel centres, so the first
    // row and column of pixels keep what the view painted).
    QImage DrawRow(CScrollListBox& list, int nRow, const RECT& rcItem, bool bSelected, QColor ground = QColor())
    {
        // The image is one pixel larger than the rectangle's right and bottom, so a row of {0, 0,
        // 299, 19} gives 300 by 20 pixels.
        QImage image(rcItem.right + 1, rcItem.bottom + 1, QImage::Format_RGB32);
        image.fill(ground.isValid() ? ground : ScrollListQColor(GetThemeColor(TCR_BASE)));
        QPainter painter(&image);
        CDC dc(nullptr, &painter, nullptr);
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_LISTBOX;
        item.itemID = UINT(nRow);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = bSelected ? ODS_SELECTED : 0;
        item.hDC = dc.m_hDC;
        item.rcItem = rcItem;
        // DrawItem receives the row's stored item data just as it stands, so a row whose data was
        // overwritten can be drawn here as well.
        item.itemData = list.GetItemData(nRow);
        list.DrawItem(&item);
        // The device context lets go of the painter before it ends, and the painter ends before
        // the image is returned.
        dc.Detach();
        painter.end();
        return image;
    }
    // Whether any pixel of columns [x0, x1) differs from the colour.
    static bool HasInk(const QImage& image, int x0, int x1, QColor background)
    {
        // The comparison is exact, so even the faint edge pixels of a smoothed letter count as
        // ink. The range is also cut off at the image's width.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = x0; x < x1 && x < image.width(); ++x) {
                if (image.pixelColor(x, y) != background)
                    return true;
            }
        }
        return false;
    }

    // Members are destroyed in reverse order: the wrappers go first, then the root widget with its
    // child list, and the theme last.
    std::unique_ptr<CTheme> m_pTheme;
    QWidget m_root;
    QListWidget* m_pWidget = nullptr;
    ScrollListParent m_parent;
    CScrollListBox m_list;
    CCheckScrollListBox m_checks;
};

TEST_F(ScrollListBoxTest, RowsAreCutIntoColumnsAtTheTabStops)
{
    const QColor base = ScrollListQColor(GetThemeColor(TCR_BASE));
    const RECT rcItem{0, 0, 299, 19};
    const int stop[] = {100};
    // One stop makes two columns, 0 to 100 and from 100 to the right edge, so the third field of
    // the first row has no column.
    m_list.SetTabStops(1, stop);
    m_list.AddString("A\tB\tC");
    m_list.AddString("A\tB");
    const QImage three = DrawRow(m_list, 0, rcItem, false);
    EXPECT_TRUE(HasInk(three, 0, 100, base)) << "A";
    EXPECT_TRUE(HasInk(three, 100, 300, base)) << "B";
    // Comparing the whole images also rules out that C is drawn on top of B or appended to it.
    EXPECT_EQ(three, DrawRow(m_list, 1, rcItem, false)) << "C after the last column is not shown";

    // A row with fewer fields leaves its later columns as background.
    const int stops[] = {100, 200};
    // Two stops now make three columns. The row "A" fills just the first, so nothing may differ
    // from the background from 100 onwards.
    m_list.SetTabStops(2, stops);
    m_list.AddString("A");
    const QImage one = DrawRow(m_list, 2, rcItem, false);
    EXPECT_TRUE(HasInk(one, 0, 100, base));
    EXPECT_FALSE(HasInk(one, 100, 300, base));
}

TEST_F(ScrollListBoxTest, ACellsTextColourFollowsTheStyleTheRowAndTheColumn)
{
    const COLORREF crText = GetThemeColor(TCR_TEXT);
    const COLORREF crHighlighted = GetThemeColor(TCR_HIGHLIGHTED_TEXT);
    const COLORREF crDisabled = GetThemeColor(TCR_DISABLED_TEXT);
    const COLORREF crRed = RGB(200, 0, 0);
    const int stop[] = {100};
    m_list.SetTabStops(1, stop);
    m_list.AddString("x\ty");
    // The record is changed directly through this reference in the loop below, which works as long
    // as row 0 is not deleted.
    ScrollListItemData& item = *m_list.GetItemRecord(0);
    EXPECT_EQ(item.crColor, crText);

    // Column 1 keeps the theme's text colour throughout, so crRed is a colour that differs from
    // its column's. Under style 0 the record's red is ignored and the result is crText; under
    // SLS_ITEM_COLOR the red wins even over the highlight of a selected row.
    struct Case {
        WORD wStyle;
        COLORREF crItem;
        int nItemEnabled, nColumnEnabled;
        bool bSelected;
        COLORREF crExpected;
    } const cases[] = {
        {0, crText, 1, 1, false, crText},
        {0, crText, 1, 1, true, crHighlighted},
        {SLS_KEEP_TEXT_COLOR, crText, 1, 1, true, crText},
        {SLS_ITEM_COLOR, crText, 1, 1, true, crHighlighted},  // same as its column
        {SLS_ITEM_COLOR, crRed, 1, 1, true, crRed},          // its own colour wins
        {0, crRed, 1, 1, false, crText},                     // the column's colour
        {0, crText, 0, 1, false, crDisabled},                 // row AND column
        {0, crText, 1, 0, false, crDisabled},
        {SLS_ENABLED_EITHER, crText, 0, 1, false, crText},    // row OR column
        {SLS_ENABLED_EITHER, crText, 0, 0, false, crDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.wStyle << ", item " << c.nItemEnabled << ", column "
                                        << c.nColumnEnabled << ", selected " << c.bSelected);
        // The style, colour and both enabled flags are set again on each pass, so no case inherits
        // anything from the one before.
        m_list.SetListStyle(c.wStyle);
        item.crColor = c.crItem;
        item.nEnabled = c.nItemEnabled;
        m_list.SetColumnEnabled(1, c.nColumnEnabled);
        EXPECT_EQ(m_list.GetItemTextColor(item, 1, c.bSelected), c.crExpected);
    }
    // A disabled list greys everything.
    item = ScrollListItemData{crRed, 1, 0};
    m_list.SetListStyle(SLS_ITEM_COLOR);
    // Disabling the parent widget disables the list inside it, since Qt passes the state on to
    // children.
    m_root.setEnabled(false);
    // Column 0 is asked because the last case left column 1 disabled, which would grey the cell by
    // itself. The record is enabled and red, so the grey can come only from the disabled list.
    EXPECT_EQ(m_list.GetItemTextColor(item, 0, false), crDisabled);
}

TEST_F(ScrollListBoxTest, ADisabledRowIsPaintedSelectedOnlyWithoutStyle4)
{
    const RECT rcItem{0, 0, 299, 19};
    m_list.SetTabStops(0, nullptr);
    m_list.AddString("row");
    m_list.SetItemEnabled(0, 0);
    const QColor highlight = ScrollListQColor(GetThemeColor(TCR_HIGHLIGHT));
    const QColor base = ScrollListQColor(GetThemeColor(TCR_BASE));
    // The pixel at 250 lies far to the right of the short text and therefore shows the row's
    // background.
    EXPECT_EQ(DrawRow(m_list, 0, rcItem, true).pixelColor(250, 10), highlight);
    m_list.SetListStyle(SLS_NO_DISABLED_SEL);
    EXPECT_EQ(DrawRow(m_list, 0, rcItem, true).pixelColor(250, 10), base);
    // Once the row is enabled again it is highlighted although the style is still set: the style
    // concerns disabled rows only.
    m_list.SetItemEnabled(0, 1);
    EXPECT_EQ(DrawRow(m_list, 0, rcItem, true).pixelColor(250, 10), highlight);
}

TEST_F(ScrollListBoxTest, TextsWiderThanTheirColumnEndInDots)
{
    // The image merely gives the painter something to work on while texts are measured. Nothing is
    // drawn, so its size does not matter.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    CDC dc(nullptr, &painter, nullptr);
    const CString strLong("Violoncello and double bass");
    // Widths are measured on the same device context that does the cutting, so the test does not
    // depend on the font.
    const int nDots = dc.GetTextExtent(CString("...")).cx;
    const int nWhole = dc.GetTextExtent(strLong).cx;
    // A text that fits exactly is returned uncut.
    EXPECT_EQ(CScrollListBox::CutTextToWidth(dc, strLong, nWhole), strLong);
    const CString strCut = CScrollListBox::CutTextToWidth(dc, strLong, nWhole / 2);
    EXPECT_EQ(strCut.Right(3), CString("..."));
    EXPECT_LE(dc.GetTextExtent(strCut).cx, nWhole / 2);
    EXPECT_GT(strCut.GetLength(), 3);
    // Narrower than the first letter and the dots: only the dots.
    EXPECT_EQ(CScrollListBox::CutTextToWidth(dc, strLong, nDots + 1), CString("..."));
    // With no width at all not even the dots remain.
    EXPECT_EQ(CScrollListBox::CutTextToWidth(dc, strLong, 0), CString());
    // Whole characters only: never a lone byte of an umlaut.
    const CString strUmlauts("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC");
    // Each umlaut takes two bytes, so the length less the three dots must be even: three umlauts
    // and the dots are 9 bytes, which leaves 6. The loop stops short of the full width, where the
    // uncut 18 bytes without dots would make the sum odd.
    for (int nWidth = nDots; nWidth < dc.GetTextExtent(strUmlauts).cx; ++nWidth) {
        const CString strShown = CScrollListBox::CutTextToWidth(dc, strUmlauts, nWidth);
        EXPECT_EQ((strShown.GetLength() - 3) % 2, 0) << nWidth;
    }
    dc.Detach();
}

TEST_F(ScrollListBoxTest, TheBulletColumnDrawsACircleInsteadOfItsText)
{
    const QColor base = ScrollListQColor(GetThemeColor(TCR_BASE));
    const QColor ink = ScrollListQColor(GetThemeColor(TCR_TEXT));
    const int stops[] = {20, 60};
    m_list.SetTabStops(2, stops);
    m_list.m_nBulletColumn = 0;
    m_list.AddString("bullet text\tname");
    // Column 0 is 20 wide and 14 high: a 10 by 10 circle at its left.
    const QImage image = DrawRow(m_list, 0, RECT{0, 0, 299, 14}, false);
    // The circle covers the middle pixel at 7, while 1 and 14 lie to its left and right, still
    // inside the column that ends at 20.
    EXPECT_EQ(image.pixelColor(7, 7), ink);
    EXPECT_EQ(image.pixelColor(1, 7), base);
    EXPECT_EQ(image.pixelColor(14, 7), base);
    // The copied strip covers pixels 13 to 19, the rest of column 0 beside the circle, where the
    // field's text would show if it were drawn.
    EXPECT_FALSE(HasInk(image.copy(13, 0, 7, 15), 0, 7, base)) << "no text right of the circle";
}

TEST_F(ScrollListBoxTest, RecordsFollowTheirRowsAndBadRowsAnswerMinusOne)
{
    const int stops[] = {50, 100};
    m_list.SetTabStops(2, stops);
    m_list.AddString("a");
    m_list.AddString("b");
    // The insertion pushes "b" from row 1 to row 2, and the checks below follow its record there.
    m_list.InsertString(1, "between");
    // Successful calls answer differently: SetItemEnabled gives back the row, SetItemUserData
    // gives 0. A row that does not exist gives -1 in both.
    EXPECT_EQ(m_list.SetItemEnabled(2, 0), 2);
    EXPECT_EQ(m_list.SetItemUserData(2, 77), 0);
    EXPECT_EQ(m_list.IsItemEnabled(2), 0);
    EXPECT_EQ(m_list.IsItemEnabled(1), 1);
    EXPECT_EQ(m_list.IsItemEnabled(3), -1);
    EXPECT_EQ(m_list.SetItemEnabled(-1, 0), -1);
    EXPECT_EQ(m_list.GetItemUserData(3), -1);
    EXPECT_EQ(m_list.SetItemUserData(5, 1), -1);
    // Two stops make columns 0 to 2, so 2 is the last valid column and 3 is refused.
    EXPECT_EQ(m_list.SetColumnEnabled(2, 0), 2);
    EXPECT_EQ(m_list.SetColumnEnabled(3, 0), -1);
    EXPECT_EQ(m_list.IsColumnEnabled(3), -1);
    // Moving the stops keeps a greyed column greyed, as far as it exists.
    const int moved[] = {70, 140};
    m_list.SetTabStops(2, moved);
    EXPECT_EQ(m_list.IsColumnEnabled(2), 0);
    EXPECT_EQ(m_list.IsColumnEnabled(1), 1);
    // One stop leaves columns 0 and 1. Column 2 vanishes with its greyed state, and when a second
    // stop brings it back it starts enabled.
    m_list.SetTabStops(1, moved);
    EXPECT_EQ(m_list.IsColumnEnabled(2), -1);
    m_list.SetTabStops(2, stops);
    EXPECT_EQ(m_list.IsColumnEnabled(2), 1);
    EXPECT_EQ(m_list.SetColumnGap(-1), -1);
    // The answer is the gap that held before: first 0, then the 4 set here. A negative gap is
    // refused with -1.
    EXPECT_EQ(m_list.SetColumnGap(4), 0);
    EXPECT_EQ(m_list.SetColumnGap(0), 4);

    // A new text keeps the row's record and the selection.
    m_list.SetCurSel(2);
    EXPECT_EQ(m_list.SetItemText(2, "b2"), 2);
    EXPECT_EQ(m_list.SetItemText(3, "none"), -1);
    CString strText;
    m_list.GetText(2, strText);
    EXPECT_EQ(strText, CString("b2"));
    EXPECT_EQ(m_list.GetItemUserData(2), 77);
    EXPECT_EQ(m_list.GetCurSel(), 2);

    // Deleting a row takes its record; the rows after it keep theirs.
    EXPECT_EQ(m_list.DeleteString(0), 2);
    // "b" has moved up from row 2 to row 1 and still answers the 77 given to it earlier.
    EXPECT_EQ(m_list.GetItemUserData(1), 77);
    // A row whose data is not a record of the list is not drawn.
    m_list.SetItemData(0, 0);
    EXPECT_EQ(m_list.IsItemEnabled(0), -1);
    // On magenta even a plain background fill would be noticed; on the default ground, which is
    // the base colour itself, it would go unseen.
    const QImage untouched = DrawRow(m_list, 0, RECT{0, 0, 99, 9}, false, Qt::magenta);
    EXPECT_FALSE(HasInk(untouched, 0, 100, QColor(Qt::magenta)));
    m_list.ResetContent();
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_EQ(m_list.IsItemEnabled(0), -1);
}

TEST_F(ScrollListBoxTest, OnlyTheUsersClickOnACheckBoxIsReported)
{
    // Both wrappers look for the same id, so m_list gives up the widget before m_checks takes it
    // over.
    m_list.Detach();
    Attach(m_checks);
    const int stop[] = {86};
    m_checks.SetTabStops(1, stop);
    for (const char* pszRow : {"Violin\tVl.", "Viola\tVla.", "Cello\tVc."})
        m_checks.AddString(pszRow);
    m_root.show();
    // The rows must be laid out before visualItemRect can tell where to click.
    m_pWidget->doItemsLayout();
    int nChanges = 0;
    QObject::connect(m_pWidget->model(), &QAbstractItemModel::dataChanged,
                     [&nChanges](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         // A report is a dataChanged signal that names the check state role.
                         // Changes to a row's other data are not counted.
                         nChanges += roles.contains(Qt::CheckStateRole) ? 1 : 0;
                     });
    // New rows show an empty box.
    EXPECT_EQ(m_pWidget->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(m_checks.GetCheckedCount(), 0);
    m_checks.SetCheck(1, true);
    // Row 7 does not exist: setting it does nothing, and reading it answers false.
    m_checks.SetCheck(7, true);
    EXPECT_TRUE(m_checks.GetCheck(1));
    EXPECT_FALSE(m_checks.GetCheck(7));
    EXPECT_EQ(nChanges, 0) << "the owner's own ticks are not reported";

    auto click = [this](int nRow) {
        const QRect rect = m_pWidget->visualItemRect(m_pWidget->item(nRow));
        // Nine pixels from the row's left edge lie within the check box. A click on the text would
        // not toggle the tick.
        const QPoint point(rect.left() + 9, rect.center().y());
        // The click needs both halves, with the left button held during the press and no button
        // held at the release. The events go to the viewport, where an item view receives its
        // mouse input.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, m_pWidget->viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(m_pWidget->viewport(), &event);
        }
    };
    m_checks.SetCheckable(0, true);
    click(0);
    EXPECT_TRUE(m_checks.GetCheck(0));
    EXPECT_EQ(nChanges, 1);
    // Row 0 was ticked by the click and row 1 by SetCheck, which makes two ticks but only one
    // report.
    EXPECT_EQ(m_checks.GetCheckedCount(), 2);

    // A row made uncheckable keeps its tick, and the click changes nothing.
    m_checks.SetCheckable(1, false);
    click(1);
    EXPECT_TRUE(m_checks.GetCheck(1));
    EXPECT_EQ(nChanges, 1);
}

TEST_F(ScrollListBoxTest, KeysScrollingTheCurrentRowAndClicksReachTheParentOnceTheListHasActed)
{
    GlobalEventFilter tasks;
    qApp->installEventFilter(&tasks);
    const int stop[] = {100};
    m_list.SetTabStops(1, stop);
    // Forty rows are far more than 120 pixels can show, so the page keys and the scroll bar have
    // somewhere to go.
    for (int i = 0; i < 40; ++i)
        m_list.AddString(QString("Staff %1\tx").arg(i).toUtf8().constData());
    // The list is set off from the root's corner so that the viewport's and the parent's
    // coordinates differ; otherwise the click at the end could not prove the conversion.
    m_pWidget->setGeometry(10, 20, 280, 120);
    m_root.show();
    m_pWidget->doItemsLayout();
    m_pWidget->setCurrentRow(5);
    // Selecting row 5 is itself reported. That report is delivered and thrown away here, so the
    // first key starts with an empty record.
    QCoreApplication::processEvents();
    m_parent.m_scrolls.clear();

    // A key goes to the list first, then its scroll code to the parent (a
    // key that moves the current row also reports the new row, as code 0).
    const struct {
        int nQtKey;
        int nCode;
    } keys[] = {{Qt::Key_Up, SB_LINEUP},       {Qt::Key_A, SB_LINEUP},       {Qt::Key_Down, SB_LINEDOWN},
                {Qt::Key_PageUp, SB_PAGEUP}, {Qt::Key_PageDown, SB_PAGEDOWN}, {Qt::Key_Home, SB_TOP},
                {Qt::Key_End, SB_BOTTOM}};
    for (const auto& key : keys) {
        m_parent.m_scrolls.clear();
        const int nRowBefore = m_pWidget->currentRow();
        QKeyEvent press(QEvent::KeyPress, key.nQtKey, Qt::NoModifier, key.nQtKey == Qt::Key_A ? "a" : "");
        QApplication::sendEvent(m_pWidget, &press);
        // Nothing may arrive while the key is still being handled: the codes are delivered once
        // events are processed.
        EXPECT_TRUE(m_parent.m_scrolls.empty()) << "handed on at once, key " << key.nQtKey;
        QCoreApplication::processEvents();
        // Stops the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(m_parent.m_scrolls.empty()) << "key " << key.nQtKey;
        EXPECT_EQ(m_parent.m_scrolls.front(), key.nCode) << "key " << key.nQtKey;
        const bool bMoved = m_pWidget->currentRow() != nRowBefore;
        // Up goes from row 5 to 4 and yields two codes, the key's own and the one for the new row.
        // The letter "a" matches no row that begins with "Staff", so the current row stays and a
        // single code arrives.
        EXPECT_EQ(m_parent.m_scrolls.size(), bMoved ? 2u : 1u) << "key " << key.nQtKey;
    }
    EXPECT_EQ(m_pWidget->currentRow(), 39) << "End took the list to its last row";

    // The list's own scroll bar.
    m_parent.m_scrolls.clear();
    // The End key left the list scrolled down, so going to the minimum is a real movement. The
    // current row stays at 39, and SB_TOP therefore arrives alone.
    m_pWidget->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_parent.m_scrolls, std::vector<int>{SB_TOP});

    // A click selects the row and reaches the parent in its coordinates.
    m_parent.m_scrolls.clear();
    const QRect rect = m_pWidget->visualItemRect(m_pWidget->item(2));
    const QPoint point(rect.left() + 30, rect.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, point, m_pWidget->viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pWidget->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, m_pWidget->viewport()->mapToGlobal(point),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_pWidget->viewport(), &release);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pWidget->currentRow(), 2);
    ASSERT_EQ(m_parent.m_clicks.size(), 1u);
    EXPECT_EQ(m_parent.m_clicks[0].first, UINT(MK_LBUTTON));
    // The expected point is worked out by Qt from the viewport to the root, which the parent is
    // attached to.
    const QPoint inRoot = m_pWidget->viewport()->mapTo(&m_root, point);
    EXPECT_EQ(m_parent.m_clicks[0].second, CPoint(inRoot));
    EXPECT_EQ(m_parent.m_scrolls, std::vector<int>{SB_LINEUP}) << "the new row";

    // A parent gone before the list's turn comes is not called.
    QWidget holder;
    auto* pOther = new QListWidget(&holder);
    CWnd::SetControlID(pOther, kListId, 0);
    // Held by pointer so that the parent can be destroyed in the middle of the test, while the
    // widget it was attached to lives on.
    auto pGone = std::make_unique<ScrollListParent>();
    pGone->Attach(&holder);
    CScrollListBox other;
    ASSERT_TRUE(other.SubclassDlgItem(kListId, pGone.get()));
    other.EnableOwnerDraw();
    other.SetTabStops(0, nullptr);
    other.AddString("a");
    other.AddString("b");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(pOther, &down);
    // The key has been handled, but events have not been processed since. List and parent let go
    // and the parent is deleted first, so the processing that follows must get by without calling
    // it.
    other.Detach();
    pGone->Detach();
    pGone.reset();
    QCoreApplication::processEvents();
    // The application outlives this test, so the local filter is taken off it again.
    qApp->removeEventFilter(&tasks);
}

} // namespace
} // namespace qv
