/*
 * Tests how CSplitterWnd creates, numbers, hits, tracks, scrolls, splits and deletes its panes,
 * using real Qt widgets. SplitterWndTest hosts a splitter in a bare sub-window, so creation,
 * geometry and scrolling can be checked without a document. SplitterFrameTest opens documents
 * through a template, where views, the active pane and the frame take part. Both use TestSplitter,
 * whose layout only counts calls, so column and row sizes stay as a test sets them and must be set
 * before hit tests, tracking or column splits. SplitterPaneView records the scroll requests it
 * gets, and tests compare these records. Several settings are static members that outlive a test,
 * so they are set or restored around each use.
 */
#include "MDITestKit.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/SplitterWnd.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <vector>

namespace qv::testing {
namespace {

constexpr int kBarRoom = 15; // room the test splitter keeps for its scroll bars

// A pane that records how it is asked to scroll. Its OnVScroll moves the bar
// it is given by 10, as a view sharing that bar would.
class SplitterPaneView : public CScrollView {
    DECLARE_DYNCREATE(SplitterPaneView)
public:
    void OnInitialUpdate() override { ++m_nInitialUpdates; }
    BOOL OnScroll(UINT nScrollCode, UINT, BOOL) override
    {
        // The code is kept whole, both bytes, so a test can see which direction was masked out for
        // this pane.
        m_scrollCodes.push_back(nScrollCode);
        return TRUE;
    }
    BOOL OnScrollBy(CSize sizeScroll, BOOL) override
    {
        m_scrolledBy.push_back(sizeScroll);
        return TRUE;
    }
    void OnVScroll(UINT, UINT, CScrollBar* pScrollBar) override
    {
        // A call without a bar leaves no record, so m_barStarts holds only scrolls that came with
        // a real bar.
        if (pScrollBar == nullptr)
            return;
        // The position is recorded before the move. Two panes sharing one bar can then show
        // whether the second started from the original position or from the first one's result.
        m_barStarts.push_back(pScrollBar->GetScrollPos());
        pScrollBar->SetScrollPos(pScrollBar->GetScrollPos() + 10);
    }

    int m_nInitialUpdates = 0;
    std::vector<UINT> m_scrollCodes;
    std::vector<CSize> m_scrolledBy;
    std::vector<int> m_barStarts;
};
IMPLEMENT_DYNCREATE(SplitterPaneView, CScrollView)

// A pane class of which only s_nAllowed objects can be made.
class ScarcePaneView : public SplitterPaneView {
    DECLARE_DYNCREATE(ScarcePaneView)
public:
    ScarcePaneView()
    {
        // The count goes up before the check, so a refused object is counted too: with s_nAllowed
        // at 1, the second construction leaves s_nMade at 2 and throws.
        if (++s_nMade > s_nAllowed)
            AfxThrowUserException();
    }
    static inline int s_nMade = 0;
    static inline int s_nAllowed = 0;
};
IMPLEMENT_DYNCREATE(ScarcePaneView, SplitterPaneView)

// A splitter as the program's splitters make it: the scroll style comes from
// the window style, and the inside rectangle is the client area less the
// borders and the scroll bars. It counts its layouts.
class TestSplitter : public CSplitterWnd {
    DECLARE_DYNAMIC(TestSplitter)
public:
    void SetScrollStyle(DWORD dwStyle) override
    {
        // Throwing here lets a test make creation fail partway through, at the point where the
        // splitter asks for its scroll style.
        if (s_bRefuseStyle)
            AfxThrowUserException();
        m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
        m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
    }
    void GetInsideRect(CRect& rect) const override
    {
        // Example with a border of 2: a 400 x 300 client area gives (2, 2, 398, 298) without
        // scroll bars, and (2, 2, 383, 283) with both.
        GetClientRect(&rect);
        rect.DeflateRect(m_cxBorder, m_cyBorder);
        if (m_bHasVScroll)
            rect.right -= kBarRoom;
        if (m_bHasHScroll)
            rect.bottom -= kBarRoom;
    }
    // Nothing is measured or moved here. Current sizes stay at whatever creation or
    // SetCurrentSizes left, which the hit test and tracking numbers below depend on.
    void RecalcLayout() override { ++m_nLayouts; }

    // Gives null before creation and after a failed one, so callers that may meet either must
    // check it.
    QSplitter* Widget() const { return qobject_cast<QSplitter*>(GetSafeHwnd()); }
    void SetCurrentSizes(int cxColumn, int cyRow)
    {
        // Runs to the maximum, not the present count, so the records of columns and rows still to
        // be split off are filled as well.
        for (int col = 0; col < m_nMaxCols; ++col)
            m_pColInfo[col].nCurSize = cxColumn;
        for (int row = 0; row < m_nMaxRows; ++row)
            m_pRowInfo[row].nCurSize = cyRow;
    }

    int m_nLayouts = 0;
    static inline bool s_bRefuseStyle = false;
};

IMPLEMENT_DYNAMIC(TestSplitter, CSplitterWnd)

// A document frame split as a test asks: a dynamic splitter, or a static one
// of s_nRows by s_nCols panes.
class SplitterTestFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(SplitterTestFrame)
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        // The style has WS_VSCROLL but not WS_HSCROLL on purpose: SplitColumn refuses to work
        // while the splitter has horizontal scroll bars, and a test below splits a column in this
        // frame.
        if (s_nRows == 0)
            return m_wndSplitter.Create(this, 2, 2, CSize(10, 20), pContext, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
        // CreateStatic makes no panes, so each cell is filled by its own CreateView. The first
        // failure makes the whole client area fail.
        if (!m_wndSplitter.CreateStatic(this, s_nRows, s_nCols))
            return FALSE;
        for (int row = 0; row < s_nRows; ++row) {
            for (int col = 0; col < s_nCols; ++col) {
                if (!m_wndSplitter.CreateView(row, col, pContext->m_pNewViewClass, CSize(0, 0), pContext))
                    return FALSE;
            }
        }
        return TRUE;
    }

    TestSplitter m_wndSplitter;
    // Static because the template creates the frame through its runtime class and can pass no
    // arguments. They must be set before the document is opened; 0 rows selects the dynamic
    // splitter.
    static inline int s_nRows = 0;
    static inline int s_nCols = 1;
};
IMPLEMENT_DYNCREATE(SplitterTestFrame, CMDIChildWnd)

SplitterPaneView* PaneAt(const CSplitterWnd& splitter, int row, int col)
{
    // Null both for a cell without a pane and for a pane of another class, so callers assert on
    // the result before using it.
    return dynamic_cast<SplitterPaneView*>(splitter.GetPane(row, col));
}

int ViewCount(const CDocument& doc)
{
    int nViews = 0;
    // GetNextView moves pos on by itself; its returned view is not needed for the count.
    for (POSITION pos = doc.GetFirstViewPosition(); pos != nullptr; doc.GetNextView(pos))
        ++nViews;
    return nViews;
}

// ---------------------------------------------------------------- a splitter without a frame

// A window whose widget is a sub-window with a content layout, where a
// splitter can live without a document or frame around it.
class SplitterWndTest : public ::testing::Test {
protected:
    SplitterWndTest()
    {
        // The content widget gets a layout because the splitter's widget is placed into it: one
        // test expects it at index 0, another expects the layout empty after a failed creation.
        auto* pContent = new QWidget;
        new QVBoxLayout(pContent);
        m_subWindow.setWidget(pContent);
        m_host.Attach(&m_subWindow);
        m_context.m_pNewViewClass = RUNTIME_CLASS(SplitterPaneView);
    }
    ~SplitterWndTest() override
    {
        // The order matters. The splitter goes while its parent m_host is still attached, then
        // m_host lets go of the sub-window, which is a member of the fixture and is destroyed with
        // it. Deferred deletes are flushed last, while the sub-window still exists.
        m_pSplitter.reset();
        m_host.Detach();
        test::FlushDeferredDeletes();
    }

    // A static splitter of panes without document, its widget sized w x h.
    TestSplitter& Static(int nRows, int nCols, int w = 400, int h = 300)
    {
        // A second call in one test destroys the earlier splitter before the new one is created on
        // the same host. References returned by earlier calls are dead from then on.
        m_pSplitter = std::make_unique<TestSplitter>();
        EXPECT_TRUE(m_pSplitter->CreateStatic(&m_host, nRows, nCols));
        for (int row = 0; row < nRows; ++row) {
            for (int col = 0; col < nCols; ++col)
                EXPECT_TRUE(m_pSplitter->CreateView(row, col, m_context.m_pNewViewClass, CSize(0, 0), &m_context));
        }
        // The expectations above do not stop the function, so after a failed creation there may be
        // no widget to resize.
        if (QSplitter* pWidget = m_pSplitter->Widget())
            pWidget->resize(w, h);
        return *m_pSplitter;
    }

    QLayout* ContentLayout() { return m_subWindow.widget()->layout(); }

    QMdiSubWindow m_subWindow;
    CWnd m_host;
    CCreateContext m_context;
    std::unique_ptr<TestSplitter> m_pSplitter;
};

TEST_F(SplitterWndTest, PanesAreNumberedByRowAndColumnAndTheMapHasItsEntries)
{
    // The ID is 0xE900 plus 16 times the row plus the column: row 1, column 2 gives 0xE900 + 0x10
    // + 2 = 0xE912. One hex digit for each allows rows and columns 0 to 15, ending at 0xE9FF.
    const struct {
        int row, col, id;
    } cases[] = {{0, 0, 0xE900}, {1, 2, 0xE912}, {3, 0, 0xE930}, {15, 15, 0xE9FF}};
    for (const auto& c : cases)
        EXPECT_EQ(CSplitterWnd::IdFromRowCol(c.row, c.col), c.id) << c.row << "," << c.col;

    TestSplitter& splitter = Static(2, 3);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            SplitterPaneView* pPane = PaneAt(splitter, row, col);
            ASSERT_NE(pPane, nullptr) << row << "," << col;
            EXPECT_EQ(pPane->GetDlgCtrlID(), CSplitterWnd::IdFromRowCol(row, col));
            EXPECT_EQ(CView::GetParentSplitter(pPane, TRUE), &splitter) << "a splitter of the program's own class";
        }
    }
    // The panes are the sections of the vertical Qt splitter, in creation order.
    ASSERT_EQ(splitter.Widget()->count(), 6);
    EXPECT_EQ(splitter.Widget()->orientation(), Qt::Vertical);
    // Panes are created row by row, so with three columns the pane at row 1, column 1 is section 1
    // * 3 + 1 = 4.
    EXPECT_EQ(splitter.Widget()->widget(4), PaneAt(splitter, 1, 1)->GetSafeHwnd());
    // The splitter takes the first pane ID in its parent's map, the place a single view would
    // have. Its own panes are looked up in the splitter's map, so the pane at 0,0 can have the
    // same ID without a clash.
    EXPECT_EQ(m_host.GetDlgItemFromMap(AFX_IDW_PANE_FIRST), &splitter);
    EXPECT_EQ(ContentLayout()->indexOf(splitter.Widget()), 0);

    EXPECT_STREQ(RUNTIME_CLASS(CSplitterWnd)->m_lpszClassName, "CSplitterWnd");
    // The class is declared dynamic but not creatable at run time, so its runtime class has no
    // create function.
    EXPECT_EQ(RUNTIME_CLASS(CSplitterWnd)->m_pfnCreateObject, nullptr);
    // TestSplitter declares no message map of its own, so the virtual call returns the map of
    // CSplitterWnd itself.
    const AFX_MSGMAP* pMap = static_cast<const CCmdTarget&>(splitter).GetMessageMap();
    int nEntries = 0;
    // The map is closed by an entry with the signature AfxSig_end, which is not part of the 17.
    while (pMap->lpEntries[nEntries].nSig != AfxSig_end)
        ++nEntries;
    EXPECT_EQ(nEntries, 17);
    const CWnd plain;
    // The base map must be that of CWnd, so messages the splitter has no entry for go on to the
    // plain window handling.
    EXPECT_EQ(pMap->pBaseMap, static_cast<const CCmdTarget&>(plain).GetMessageMap());
}

TEST_F(SplitterWndTest, MessagesReachTheHandlersAndCommandsEndAtTheSplitter)
{
    TestSplitter& splitter = Static(1, 1);
    const struct {
        UINT message;
        // For WM_SIZE this is the kind of resize, and lParam packs the width in the low word and
        // the height in the high word. A width of 0 must cause no layout, even with a height of
        // 50.
        WPARAM wParam;
        LPARAM lParam;
        int nLayouts; // layouts it causes
    } cases[] = {
        {WM_SIZE, 0, LPARAM(MAKELONG(100, 50)), 1},
        {WM_SIZE, 1, LPARAM(MAKELONG(100, 50)), 0}, // minimised
        {WM_SIZE, 0, LPARAM(MAKELONG(0, 50)), 0},
        {WM_DISPLAYCHANGE, 0, 0, 1},
        {WM_SETTINGCHANGE, 0, 0, 1},
    };
    for (const auto& c : cases) {
        // The counter is never reset, so each case is judged by the difference it makes.
        const int nBefore = splitter.m_nLayouts;
        splitter.WindowProc(c.message, c.wParam, c.lParam);
        EXPECT_EQ(splitter.m_nLayouts - nBefore, c.nLayouts) << std::hex << c.message << " " << c.wParam;
    }
    // A hidden splitter ignores the settings change. The total of 3 comes from the three
    // laying-out cases above (1 + 0 + 0 + 1 + 1), which also shows that creating the splitter
    // caused no layout.
    splitter.Widget()->hide();
    splitter.WindowProc(WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(splitter.m_nLayouts, 3);

    // The splitter reports even a command it has no use for as handled, so it does not travel
    // further up from here.
    EXPECT_TRUE(splitter.OnCommand(ID_FILE_NEW, 0));
    NMHDR header{nullptr, 0, 12};
    // Preset to a value other than 0, so the check below proves that OnNotify wrote the result.
    LRESULT lResult = 99;
    EXPECT_TRUE(splitter.OnNotify(0, reinterpret_cast<LPARAM>(&header), &lResult));
    EXPECT_EQ(lResult, 0);
}

TEST_F(SplitterWndTest, CreationRefusesImpossibleShapesAndLeavesNothingBehind)
{
    CWnd plain;
    // A bare widget, not a sub-window with a content layout, so it cannot take a splitter.
    plain.Attach(new QWidget);
    const struct {
        const char* what;
        std::function<BOOL(TestSplitter&)> create;
    } cases[] = {
        {"one row for two panes", [&](TestSplitter& s) { return s.Create(&m_host, 1, 1, CSize(0, 0), &m_context); }},
        {"17 rows", [&](TestSplitter& s) { return s.Create(&m_host, 17, 1, CSize(0, 0), &m_context); }},
        {"no column", [&](TestSplitter& s) { return s.CreateStatic(&m_host, 1, 0); }},
        {"17 columns", [&](TestSplitter& s) { return s.CreateStatic(&m_host, 1, 17); }},
        {"no document frame", [&](TestSplitter& s) { return s.CreateStatic(&plain, 1, 1); }},
        {"no parent", [&](TestSplitter& s) { return s.CreateStatic(nullptr, 1, 1); }},
        {"no view class", [&](TestSplitter& s) { return s.Create(&m_host, 2, 1, CSize(0, 0), nullptr); }},
        {"a scroll style it refuses", [&](TestSplitter& s) {
             // SetScrollStyle now throws inside CreateStatic, which must turn the exception into
             // FALSE. If it escaped, the flag would stay set and later creations would fail too.
             TestSplitter::s_bRefuseStyle = true;
             const BOOL bCreated = s.CreateStatic(&m_host, 1, 1);
             TestSplitter::s_bRefuseStyle = false;
             return bCreated;
         }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh splitter, so the checks after it see only what that one
        // failed creation left.
        TestSplitter splitter;
        EXPECT_FALSE(c.create(splitter)) << c.what;
        EXPECT_EQ(splitter.GetSafeHwnd(), nullptr) << c.what;
        EXPECT_EQ(m_host.GetDlgItemFromMap(AFX_IDW_PANE_FIRST), nullptr) << c.what;
        EXPECT_EQ(splitter.GetRowCount(), 0) << c.what;
        // HitTest must also cope with a splitter that has no widget and no rows or columns.
        EXPECT_EQ(splitter.HitTest(CPoint(5, 5)), CSplitterWnd::noHit) << c.what;
        // Deletes still pending would keep a discarded widget in the layout, so they are carried
        // out before the layout is counted.
        test::FlushDeferredDeletes();
        EXPECT_EQ(ContentLayout()->count(), 0) << c.what;
    }
    // Detach returns the widget, which was made with new and has no parent, so it is deleted by
    // hand.
    delete plain.Detach();
}

TEST_F(SplitterWndTest, AFailedSecondPaneTakesTheFirstOutOfItsDocument)
{
    TestDoc doc;
    // The document lives on the stack, so it must not delete itself when its last view leaves. It
    // is declared before the splitter and therefore outlives it.
    doc.m_bAutoDelete = FALSE;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(ScarcePaneView);
    context.m_pCurrentDoc = &doc;
    // The counters are static and keep their values between tests, so both are set here.
    ScarcePaneView::s_nMade = 0;
    ScarcePaneView::s_nAllowed = 1;

    TestSplitter splitter;
    EXPECT_FALSE(splitter.Create(&m_host, 2, 1, CSize(10, 10), &context));
    // The count of 2 shows that creation got as far as the second pane. The first pane had
    // therefore been made and had to be undone, which the empty document confirms.
    EXPECT_EQ(ScarcePaneView::s_nMade, 2);
    EXPECT_EQ(ViewCount(doc), 0);
    EXPECT_EQ(splitter.GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_host.GetDlgItemFromMap(AFX_IDW_PANE_FIRST), nullptr);
}

TEST_F(SplitterWndTest, ADynamicSplitterStartsWithTwoRowsAndAnEmptyFirstPane)
{
    m_pSplitter = std::make_unique<TestSplitter>();
    TestSplitter& splitter = *m_pSplitter;
    // The minimum pane size is 10 wide and 20 high: the width goes to the column records and the
    // height to the row records, as the checks below read them.
    ASSERT_TRUE(splitter.Create(&m_host, 2, 1, CSize(10, 20), &m_context));

    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    ASSERT_NE(PaneAt(splitter, 0, 0), nullptr);
    ASSERT_NE(PaneAt(splitter, 1, 0), nullptr);
    EXPECT_EQ(PaneAt(splitter, 1, 0)->GetDlgCtrlID(), 0xE910);
    EXPECT_EQ(splitter.m_pDynamicViewClass, RUNTIME_CLASS(SplitterPaneView));
    EXPECT_EQ(splitter.GetFirstPaneSize(), 0);
    // No style is passed to Create, so this checks that its default style asks for both scroll
    // bars.
    EXPECT_TRUE(splitter.m_bHasHScroll && splitter.m_bHasVScroll);
    int cyCur = 0;
    int cyMin = 0;
    splitter.GetRowInfo(0, cyCur, cyMin);
    EXPECT_EQ(cyCur, -1); // no layout of the library measures the rows
    EXPECT_EQ(cyMin, 20);
    EXPECT_EQ(splitter.m_pRowInfo[0].nIdealSize, 20);
    EXPECT_EQ(splitter.m_pColInfo[0].nIdealSize, 10);

    // The first pane's share of the height, at most 95 percent (tall enough
    // for the second pane's minimum to fit in the rest).
    splitter.Widget()->resize(300, 2000);
    const struct {
        // A pixel position measured against the height of 2000: 500 / 2000 gives 0.25. 5000 is
        // beyond the end and is cut to 0.95, and -50 is cut to 0.
        int pos;
        float share;
    } cases[] = {{500, 0.25f}, {1000, 0.5f}, {5000, 0.95f}, {-50, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_TRUE(splitter.SplitRow(c.pos));
        // The tolerance of 0.02 is 40 pixels at this height, which leaves room for the splitter
        // handle and rounding.
        EXPECT_NEAR(GetSplitterRatio(splitter.Widget()), c.share, 0.02) << c.pos;
    }
    splitter.CollapseFirstPane();
    EXPECT_EQ(splitter.GetFirstPaneSize(), 0);
}

TEST_F(SplitterWndTest, SplittingAColumnNeedsRoomAndAFreeColumn)
{
    m_pSplitter = std::make_unique<TestSplitter>();
    TestSplitter& splitter = *m_pSplitter;
    // The style is given without scroll bars, because horizontal ones would refuse every column
    // split before the sizes are looked at.
    ASSERT_TRUE(splitter.Create(&m_host, 2, 2, CSize(10, 10), &m_context, WS_CHILD | WS_VISIBLE));
    const struct {
        const char* what;
        int cxCurrent;
        // The left column gets this position less the border of 2, and the new one the rest less
        // the 7 pixel bar. At 11 the left column gets 9; at 290 it gets 288 and the new one 300 -
        // 7 - 288 = 5. Both are below the minimum of 10.
        int cxBefore;
    } refused[] = {
        {"columns not measured", -1, 100},
        {"left column below its minimum", 300, 11},
        {"new column below its minimum", 300, 290},
    };
    for (const auto& c : refused) {
        splitter.m_pColInfo[0].nCurSize = c.cxCurrent;
        EXPECT_FALSE(splitter.SplitColumn(c.cxBefore)) << c.what;
        // A refused split must leave neither a higher column count nor a half-made pane.
        EXPECT_EQ(splitter.GetColumnCount(), 1) << c.what;
        EXPECT_EQ(splitter.GetPane(0, 1), nullptr) << c.what;
    }

    // With horizontal scroll bars the column would need one the library cannot make.
    splitter.m_bHasHScroll = TRUE;
    EXPECT_FALSE(splitter.SplitColumn(100));
    splitter.m_bHasHScroll = FALSE;

    ASSERT_TRUE(splitter.SplitColumn(100));
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    // One split fills the new column in both rows, so the lower row has its pane as well.
    ASSERT_NE(PaneAt(splitter, 1, 1), nullptr);
    EXPECT_EQ(PaneAt(splitter, 1, 1)->GetDlgCtrlID(), 0xE911);
    EXPECT_EQ(splitter.m_pColInfo[0].nIdealSize, 98);
    EXPECT_EQ(splitter.m_pColInfo[1].nIdealSize, 300 - 7 - 98);
    // The records hold two columns: a third is refused.
    splitter.m_pColInfo[1].nCurSize = 300;
    EXPECT_FALSE(splitter.SplitColumn(100));
    EXPECT_EQ(splitter.GetColumnCount(), 2);
}

TEST_F(SplitterWndTest, HitTestFindsBoxesBarsAndTheirCrossings)
{
    // With a single pane and no scroll bars there is no bar or box to hit, so a grid of points
    // over the whole widget must find nothing.
    TestSplitter& single = Static(1, 1);
    for (int x = 0; x < 400; x += 20) {
        for (int y = 0; y < 300; y += 20)
            EXPECT_EQ(single.HitTest(CPoint(x, y)), CSplitterWnd::noHit) << x << "," << y;
    }

    // Columns of 100 and rows of 50 pixels inside a border of 2: the bar
    // right of column 0 covers x 102 to 108, the bar below row 0 y 52 to 58.
    TestSplitter& grid = Static(2, 2);
    grid.SetCurrentSizes(100, 50);
    const struct {
        // Codes 101 and 201 are the bar below row 0 and the bar right of column 0; 301 is their
        // crossing. Both edges of a bar count as hits: 102 and 108 do, 109 does not. Bars run the
        // full inside length, so y 200 still hits although the rows end sooner.
        int x, y, hit;
    } cases[] = {
        {50, 20, CSplitterWnd::noHit}, {102, 20, 201},  {108, 200, 201},
        {109, 20, CSplitterWnd::noHit}, {50, 52, 101},  {300, 58, 101},
        {105, 55, 301},                {1, 1, CSplitterWnd::noHit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.HitTest(CPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;

    // A dynamic splitter with room for more rows and columns shows its boxes
    // where the scroll bars begin.
    m_pSplitter = std::make_unique<TestSplitter>();
    TestSplitter& dynamic = *m_pSplitter;
    // It starts with two rows and one column out of at most three and two, so both directions can
    // still be split and both boxes are shown.
    ASSERT_TRUE(dynamic.Create(&m_host, 3, 2, CSize(10, 10), &m_context));
    dynamic.Widget()->resize(400, 300);
    dynamic.SetCurrentSizes(100, 50);
    // With both scroll bars the inside rectangle ends at x 383 and y 283. The point at x 390 is in
    // the strip of the vertical bar, where the box takes only the top: y 5 hits it and y 20 is
    // already below.
    EXPECT_EQ(dynamic.HitTest(CPoint(390, 5)), CSplitterWnd::vSplitterBox);
    EXPECT_EQ(dynamic.HitTest(CPoint(5, 290)), CSplitterWnd::hSplitterBox);
    EXPECT_EQ(dynamic.HitTest(CPoint(390, 20)), CSplitterWnd::noHit);
}

TEST_F(SplitterWndTest, DraggingABarMovesItsTrackerWithinTheLimits)
{
    TestSplitter& splitter = Static(2, 2);
    splitter.SetCurrentSizes(100, 50);

    // The press is at y 55, on the bar covering 52 to 58. The tracker is one pixel smaller at the
    // top, from 53 to 57, so the offset from mouse to tracker is 53 - 55 = -2.
    splitter.WindowProc(WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(50, 55)));
    EXPECT_TRUE(splitter.m_bTracking);
    EXPECT_FALSE(splitter.m_bTracking2);
    EXPECT_EQ(splitter.m_htTrack, 101);
    EXPECT_EQ(CWnd::GetCapture(), &splitter);
    EXPECT_EQ(splitter.m_rectTracker, CRect(2, 53, 398, 57));
    EXPECT_EQ(splitter.m_ptTrackOffset, CPoint(0, -2));

    const struct {
        // The top follows the mouse with the offset of -2: 120 gives 118. It is held within the
        // inside rectangle: the lowest top is 298 less the tracker's height of 4, or 294, and the
        // highest is 2.
        int y, top;
    } moves[] = {{120, 118}, {5000, 294}, {-40, 2}};
    for (const auto& m : moves) {
        // The cast keeps -40 as a signed 16-bit pattern in the high word, as a mouse message
        // carries it above the window. The changed x must not move a row tracker sideways.
        splitter.WindowProc(WM_MOUSEMOVE, 0, LPARAM(MAKELONG(70, WORD(short(m.y)))));
        EXPECT_EQ(splitter.m_rectTracker.top, m.top) << m.y;
        EXPECT_EQ(splitter.m_rectTracker.left, 2) << m.y;
    }

    // A second press while the bar is tracked starts nothing new.
    splitter.WindowProc(WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(105, 20)));
    EXPECT_EQ(splitter.m_htTrack, 101);
    // The capture is shared by all windows, so it is given back before the splitter is destroyed.
    ReleaseCapture();
}

TEST_F(SplitterWndTest, KeyboardSplitTracksTheBarsThereAre)
{
    const struct {
        int rows, cols;
        BOOL bResult;
        int hit;
        // The second tracker is used only for a crossing, where a row bar and a column bar move
        // together.
        BOOL bTwoTrackers;
    } cases[] = {
        {1, 1, FALSE, CSplitterWnd::noHit, FALSE},
        {2, 1, TRUE, 101, FALSE},
        {1, 2, TRUE, 201, FALSE},
        {2, 2, TRUE, 301, TRUE},
    };
    for (const auto& c : cases) {
        TestSplitter& splitter = Static(c.rows, c.cols);
        splitter.SetCurrentSizes(100, 50);
        EXPECT_EQ(splitter.DoKeyboardSplit(), c.bResult) << c.rows << "x" << c.cols;
        EXPECT_EQ(splitter.m_htTrack, c.hit) << c.rows << "x" << c.cols;
        EXPECT_EQ(splitter.m_bTracking, c.bResult) << c.rows << "x" << c.cols;
        EXPECT_EQ(splitter.m_bTracking2, c.bTwoTrackers) << c.rows << "x" << c.cols;
        // The next pass replaces the splitter, so it must not still hold the capture.
        ReleaseCapture();
    }
}

TEST_F(SplitterWndTest, BadRowsAndColumnsChangeNothing)
{
    TestSplitter& splitter = Static(2, 2);
    splitter.SetCurrentSizes(100, 50);
    // Odd starting values: GetRowInfo with a bad row must leave both outputs as they are, which is
    // checked after the loop.
    int cyCur = 123;
    int cyMin = 456;
    CRect rect(1, 2, 3, 4);
    const auto createView = [&](int row, int col, CRuntimeClass* pClass) {
        return splitter.CreateView(row, col, pClass, CSize(0, 0), &m_context);
    };
    CRuntimeClass* pPaneClass = RUNTIME_CLASS(SplitterPaneView);
    const struct {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"DeleteRow(-1)", [&] { splitter.DeleteRow(-1); }},
        {"DeleteRow(2)", [&] { splitter.DeleteRow(2); }},
        {"DeleteColumn(5)", [&] { splitter.DeleteColumn(5); }},
        {"CreateView(16, 0)", [&] { EXPECT_FALSE(createView(16, 0, pPaneClass)); }},
        {"CreateView(0, -1)", [&] { EXPECT_FALSE(createView(0, -1, pPaneClass)); }},
        {"CreateView without class", [&] { EXPECT_FALSE(createView(0, 0, nullptr)); }},
        {"CreateView of a document", [&] { EXPECT_FALSE(createView(0, 0, RUNTIME_CLASS(TestDoc))); }},
        {"GetRowInfo(7)", [&] { splitter.GetRowInfo(7, cyCur, cyMin); }},
        {"SetRowInfo(-1)", [&] { splitter.SetRowInfo(-1, 10, 10); }},
        {"SetActivePane(9, 9)", [&] { splitter.SetActivePane(9, 9); }},
        {"TrackRowSize(10, 4)", [&] { splitter.TrackRowSize(10, 4); }},
        {"TrackColumnSize(10, -1)", [&] { splitter.TrackColumnSize(10, -1); }},
        {"GetHitRect(106)", [&] { splitter.GetHitRect(106, rect); }},
        {"SplitColumn when full", [&] { EXPECT_FALSE(splitter.SplitColumn(120)); }},
        {"creating it again", [&] { EXPECT_FALSE(splitter.CreateStatic(&m_host, 3, 3)); }},
        {"creating it again dynamically",
         [&] { EXPECT_FALSE(splitter.Create(&m_host, 4, 4, CSize(0, 0), &m_context)); }},
        {"a scroll bar that is no splitter bar", [&] { splitter.OnVScroll(SB_LINEDOWN, 0, nullptr); }},
    };
    for (const auto& c : cases) {
        // The calls share one splitter and run in turn. Checking the shape and the pane IDs after
        // each one lets the message name the call that changed something.
        c.call();
        EXPECT_EQ(splitter.GetRowCount(), 2) << c.what;
        EXPECT_EQ(splitter.GetColumnCount(), 2) << c.what;
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                ASSERT_NE(PaneAt(splitter, row, col), nullptr) << c.what;
                EXPECT_EQ(PaneAt(splitter, row, col)->GetDlgCtrlID(), CSplitterWnd::IdFromRowCol(row, col)) << c.what;
            }
        }
    }
    EXPECT_EQ(cyCur, 123);
    EXPECT_EQ(cyMin, 456);

    // The last row and the last column stay.
    TestSplitter& single = Static(1, 1);
    single.DeleteRow(0);
    single.DeleteColumn(0);
    EXPECT_EQ(single.GetRowCount(), 1);
    EXPECT_NE(single.GetPane(0, 0), nullptr);
}

TEST_F(SplitterWndTest, TrackingARowSizeSetsItsIdealSizeOrDropsItBelowTheMinimum)
{
    TestSplitter& splitter = Static(2, 1);
    // Ideal height 0 and minimum 20. Tracking to 30 is stored as the ideal size, while 5 is below
    // the minimum and is stored as 0.
    splitter.SetRowInfo(0, 0, 20);
    splitter.TrackRowSize(30, 0);
    EXPECT_EQ(splitter.m_pRowInfo[0].nIdealSize, 30);
    splitter.TrackRowSize(5, 0);
    EXPECT_EQ(splitter.m_pRowInfo[0].nIdealSize, 0);
    // The splitter's widget does not carry the dynamic-split style: the row stays.
    EXPECT_EQ(splitter.GetRowCount(), 2);
}

TEST_F(SplitterWndTest, PanesScrollTogetherWithTheirRowAndColumn)
{
    TestSplitter& splitter = Static(2, 2);
    SplitterPaneView* p00 = PaneAt(splitter, 0, 0);
    SplitterPaneView* p01 = PaneAt(splitter, 0, 1);
    SplitterPaneView* p10 = PaneAt(splitter, 1, 0);
    SplitterPaneView* p11 = PaneAt(splitter, 1, 1);
    ASSERT_TRUE(p00 && p01 && p10 && p11);

    // Panes of a row share the vertical scrolling, panes of a column the horizontal.
    EXPECT_TRUE(splitter.DoScrollBy(p00, CSize(5, 7)));
    EXPECT_EQ(p00->m_scrolledBy, std::vector<CSize>{CSize(5, 7)});
    EXPECT_EQ(p01->m_scrolledBy, std::vector<CSize>{CSize(0, 7)});
    EXPECT_EQ(p10->m_scrolledBy, std::vector<CSize>{CSize(5, 0)});
    EXPECT_TRUE(p11->m_scrolledBy.empty());

    // The low byte is the horizontal code and the high byte the vertical one; 0xFF in a byte means
    // no scrolling that way. The pane in the same row keeps the high byte, the pane in the same
    // column the low byte, and the diagonal pane gets no call.
    const UINT nCode = (SB_PAGEUP << 8) | SB_LINEDOWN; // down a line and up a page
    EXPECT_TRUE(splitter.DoScroll(p11, nCode));
    EXPECT_EQ(p11->m_scrollCodes, std::vector<UINT>{nCode});
    EXPECT_EQ(p10->m_scrollCodes, std::vector<UINT>{(SB_PAGEUP << 8) | 0xFF});
    EXPECT_EQ(p01->m_scrollCodes, std::vector<UINT>{0xFF00 | SB_LINEDOWN});
    EXPECT_TRUE(p00->m_scrollCodes.empty());

    // A view of another splitter is no pane of this one.
    QMdiSubWindow otherWindow;
    auto* pContent = new QWidget;
    new QVBoxLayout(pContent);
    otherWindow.setWidget(pContent);
    CWnd otherHost;
    otherHost.Attach(&otherWindow);
    TestSplitter other;
    ASSERT_TRUE(other.CreateStatic(&otherHost, 1, 1));
    ASSERT_TRUE(other.CreateView(0, 0, RUNTIME_CLASS(SplitterPaneView), CSize(0, 0), &m_context));
    EXPECT_FALSE(splitter.DoScrollBy(PaneAt(other, 0, 0), CSize(1, 1)));
    EXPECT_FALSE(splitter.DoScroll(nullptr, SB_LINEDOWN));
    // Still the one scroll from the beginning of the test, so the refused calls reached no pane of
    // this splitter.
    EXPECT_EQ(p00->m_scrolledBy.size(), 1U);
    EXPECT_TRUE(PaneAt(other, 0, 0)->m_scrolledBy.empty());

    // The vertical bar of row 1: each pane of the row scrolls from where the
    // bar stood, and the bar keeps the last pane's move.
    CScrollBar bar;
    // The ID ties the bar to its row: the first vertical scroll bar ID plus 1 stands for row 1.
    ASSERT_TRUE(bar.Create(SBS_VERT, CRect(0, 0, 10, 100), &splitter, AFX_IDW_VSCROLL_FIRST + 1));
    bar.SetScrollRange(0, 100);
    bar.SetScrollPos(40);
    // The left pane moves the bar from 40 to 50. It must stand at 40 again when the right pane is
    // asked, which moves it to 50 once more. Without that the right pane would start at 50 and the
    // bar would end at 60.
    splitter.OnVScroll(SB_LINEDOWN, 0, &bar);
    EXPECT_EQ(p10->m_barStarts, std::vector<int>{40});
    EXPECT_EQ(p11->m_barStarts, std::vector<int>{40});
    EXPECT_TRUE(p00->m_barStarts.empty());
    EXPECT_EQ(bar.GetScrollPos(), 50);

    // The wheel scrolls every pane that has a bar the same way.
    splitter.OnMouseWheel(0, -120, CPoint(0, 0));
    EXPECT_EQ(p10->m_barStarts, (std::vector<int>{40, 50}));
    EXPECT_EQ(p11->m_barStarts, (std::vector<int>{40, 50}));
    EXPECT_TRUE(p01->m_barStarts.empty());
    EXPECT_EQ(bar.GetScrollPos(), 60);
}

// ---------------------------------------------------------------- splitters in document frames

class SplitterFrameTest : public ::testing::Test {
protected:
    ~SplitterFrameTest() override
    {
        // The documents are closed and the events this leaves behind are handled while template
        // and scene still exist. The static shape then goes back to its default, so the next test
        // does not inherit it.
        m_template.CloseAllDocuments(TRUE);
        ProcessPendingEvents();
        SplitterTestFrame::s_nRows = 0;
        SplitterTestFrame::s_nCols = 1;
    }

    // A new document in a frame with a dynamic splitter (no rows given) or a
    // static one.
    SplitterTestFrame* OpenFrame(int nRows = 0, int nCols = 1)
    {
        // The shape has to be stored first, because the frame creates its splitter inside
        // OpenDocumentFile.
        SplitterTestFrame::s_nRows = nRows;
        SplitterTestFrame::s_nCols = nCols;
        m_pDoc = static_cast<TestDoc*>(m_template.OpenDocumentFile(nullptr));
        if (m_pDoc == nullptr)
            return nullptr;
        // The frame is reached through the first view. The view's parent is the splitter, so
        // GetOwningFrame is used to get to the frame above it. Null means that some step failed,
        // and callers must assert on it.
        POSITION pos = m_pDoc->GetFirstViewPosition();
        auto* pView = dynamic_cast<CView*>(m_pDoc->GetNextView(pos));
        return pView != nullptr ? dynamic_cast<SplitterTestFrame*>(pView->GetOwningFrame()) : nullptr;
    }

    // Declared before the template, so it is destroyed after it.
    MdiScene m_scene;
    CMultiDocTemplate m_template{kTestTemplateResource, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(SplitterTestFrame),
                                 RUNTIME_CLASS(SplitterPaneView)};
    TestDoc* m_pDoc = nullptr;
};

TEST_F(SplitterFrameTest, DeletingARowRenumbersThePanesBelowAndTheViewLeavesItsDocument)
{
    SplitterTestFrame* pFrame = OpenFrame(3);
    ASSERT_NE(pFrame, nullptr);
    TestSplitter& splitter = pFrame->m_wndSplitter;
    SplitterPaneView* p1 = PaneAt(splitter, 1, 0);
    SplitterPaneView* p2 = PaneAt(splitter, 2, 0);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(ViewCount(*m_pDoc), 3);
    EXPECT_EQ(p1->m_nInitialUpdates, 1);

    // Makes the pane that is about to be deleted the active one, so the deletion has to find a
    // successor.
    splitter.SetActivePane(0, 0);
    const int nLayouts = splitter.m_nLayouts;
    splitter.DeleteRow(0);

    EXPECT_EQ(splitter.GetRowCount(), 2);
    // Both remaining panes move up a row: p1 goes to row 0, and p2 to row 1 with the ID 0xE910.
    // The old last ID, 0xE920, must then have no window in the map.
    EXPECT_EQ(splitter.GetPane(0, 0), p1);
    EXPECT_EQ(splitter.GetPane(1, 0), p2);
    EXPECT_EQ(p2->GetDlgCtrlID(), 0xE910);
    EXPECT_EQ(splitter.GetDlgItemFromMap(0xE920), nullptr);
    EXPECT_EQ(ViewCount(*m_pDoc), 2);
    // One deletion causes exactly one layout, even though two panes are renumbered.
    EXPECT_EQ(splitter.m_nLayouts, nLayouts + 1);
    // The active pane was in the deleted row: the next row's pane took over.
    EXPECT_EQ(pFrame->GetActiveView(), p1);

    // Deletes the last row, so there is nothing below to renumber and its ID simply leaves the
    // map.
    splitter.DeleteRow(1);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetDlgItemFromMap(0xE910), nullptr);
    EXPECT_EQ(ViewCount(*m_pDoc), 1);
}

TEST_F(SplitterFrameTest, TheActivePaneComesFromTheFrameOrTheFocusAndActivationWrapsAround)
{
    SplitterTestFrame* pFrame = OpenFrame(2, 2);
    ASSERT_NE(pFrame, nullptr);
    TestSplitter& splitter = pFrame->m_wndSplitter;
    // The frame's active view and the keyboard focus are both cleared, since either can supply the
    // active pane.
    pFrame->SetActiveView(nullptr);
    if (QWidget* pFocus = QApplication::focusWidget())
        pFocus->clearFocus();

    // Starting values that are no valid position here. With no focus at all they must stay as they
    // are, while a focus outside the panes sets both to -1.
    int row = 7;
    int col = 7;
    EXPECT_EQ(splitter.GetActivePane(&row, &col), nullptr);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 7);
    EXPECT_FALSE(splitter.CanActivateNext());

    // The focus is in a window that is no pane.
    QWidget window;
    auto* pEdit = new QLineEdit(&window);
    CWnd editWnd;
    // The line edit gets a CWnd, so the focus belongs to a window the library knows, yet not to a
    // pane.
    editWnd.Attach(pEdit);
    window.show();
    QApplication::setActiveWindow(&window);
    pEdit->setFocus();
    // Some platforms do not give a test window the focus, so this part runs only when it has
    // arrived.
    if (QApplication::focusWidget() == pEdit) {
        EXPECT_EQ(splitter.GetActivePane(&row, &col), nullptr);
        EXPECT_EQ(row, -1);
        EXPECT_EQ(col, -1);
    }
    // The widget belongs to the window and is deleted with it, so the CWnd lets go of it first.
    editWnd.Detach();
    window.hide();

    splitter.SetActivePane(1, 0);
    EXPECT_EQ(pFrame->GetActiveView(), splitter.GetPane(1, 0));
    EXPECT_EQ(splitter.GetActivePane(&row, &col), splitter.GetPane(1, 0));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    EXPECT_TRUE(splitter.CanActivateNext());

    const struct {
        int row, col;
        BOOL bPrev;
        // Activation goes row by row: after 0,1 comes 1,0, and after 1,1 it wraps to 0,0. Going
        // back runs the same order in reverse, from 0,0 to 1,1.
        int rowNext, colNext;
    } steps[] = {
        {0, 0, FALSE, 0, 1}, {0, 1, FALSE, 1, 0}, {1, 1, FALSE, 0, 0},
        {0, 0, TRUE, 1, 1},  {1, 0, TRUE, 0, 1},
    };
    for (const auto& s : steps) {
        // Each step sets its own starting pane, so one wrong step does not mislead the next.
        splitter.SetActivePane(s.row, s.col);
        splitter.ActivateNext(s.bPrev);
        EXPECT_EQ(pFrame->GetActiveView(), splitter.GetPane(s.rowNext, s.colNext))
            << s.row << "," << s.col << (s.bPrev ? " back" : " on");
    }
}

TEST_F(SplitterFrameTest, ADynamicSplitterShowsItsDocumentAndNewColumnsJoinIt)
{
    SplitterTestFrame* pFrame = OpenFrame();
    ASSERT_NE(pFrame, nullptr);
    TestSplitter& splitter = pFrame->m_wndSplitter;
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    EXPECT_EQ(ViewCount(*m_pDoc), 2);
    EXPECT_EQ(PaneAt(splitter, 0, 0)->GetDocument(), m_pDoc);
    EXPECT_EQ(pFrame->GetDlgItemFromMap(AFX_IDW_PANE_FIRST), &splitter);
    EXPECT_TRUE(pFrame->GetSafeHwnd()->isAncestorOf(splitter.GetSafeHwnd()));

    splitter.SetActivePane(0, 0);
    // The counting layout measures no columns, and SplitColumn refuses an unmeasured one. With 300
    // the split at 100 gives columns of 98 and 195, both above the minimum of 10.
    splitter.m_pColInfo[0].nCurSize = 300;
    ASSERT_TRUE(splitter.SplitColumn(100));
    for (int row = 0; row < 2; ++row) {
        SplitterPaneView* pPane = PaneAt(splitter, row, 1);
        ASSERT_NE(pPane, nullptr) << row;
        EXPECT_EQ(pPane->GetDocument(), m_pDoc) << row;
        // The frame had already been set up when these panes were made, yet they must get their
        // initial update, and get it once.
        EXPECT_EQ(pPane->m_nInitialUpdates, 1) << row;
    }
    EXPECT_EQ(ViewCount(*m_pDoc), 4);

    // Removes the pane of that column in both rows, so the document goes from four views back to
    // two.
    splitter.DeleteColumn(1);
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    EXPECT_EQ(splitter.GetDlgItemFromMap(0xE901), nullptr);
    EXPECT_EQ(ViewCount(*m_pDoc), 2);
}

} // namespace
} // namespace qv::testing
