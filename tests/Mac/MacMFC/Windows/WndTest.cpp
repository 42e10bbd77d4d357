/*
 * Tests the CWnd layer that maps window objects to Qt widgets, from handle lookup and control ids
 * through creation and destruction to capture. Most tests build real widgets, tie them to window
 * objects with Create, CreateEx, Attach, SubclassDlgItem or GetDlgItem, and then check both
 * directions of the link: m_hWnd on the object and FromHandle on the widget. Widgets given up by a
 * window are deleted through deleteLater, so a test that wants to see the deletion calls
 * FlushDeferredDeletes first and watches the widget through a QPointer. The control id travels as
 * the "WPID" property of the widget, while the parent window keeps its own map from id to child
 * object, and several tests check that the two stay in step.
 */
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::CTestWidgetWnd;
using test::FlushDeferredDeletes;

// Builds a handle from a bare number such as 0, 1, -1 or -2. No widget lies behind it, so it may
// be compared and passed on but must not be dereferenced.
HWND Marker(std::intptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

// Records the creation steps it goes through; OnCreate answers nCreateResult.
class CRecordingWnd : public CTestWidgetWnd<QLineEdit> {
public:
    // A kind other than 0 makes the base class store the line edit as a control widget rather than
    // as a window widget.
    explicit CRecordingWnd(DWORD nKind) : CTestWidgetWnd<QLineEdit>(nKind) {}

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override
    {
        // The size comes from the create structure, not the widget, so the step shows what
        // OnCreate was told.
        m_steps.push_back("create " + std::to_string(lpCreateStruct->cx) + "x" + std::to_string(lpCreateStruct->cy));
        return m_nCreateResult;
    }
    void OnSize(UINT, int cx, int cy) override { m_steps.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }

    // The tests set -1 to make creation fail and 0 to let it succeed.
    int m_nCreateResult = 0;
    std::vector<std::string> m_steps;
};

class CTestFrame : public CTestWidgetWnd<QWidget> {
public:
    // This answer is what lets the parent frame searches stop at this window; a plain
    // CTestWidgetWnd in its place would be passed over.
    BOOL IsFrameWnd() const override { return TRUE; }
};

// Adds nothing to CWnd; its distinct type lets a dynamic_cast prove that the registered factory
// made the wrapper.
class CTestGroupBox : public CWnd {};

class WndTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so deletions scheduled by their destructors
    // are carried out here and do not leak into the next test.
    void TearDown() override { FlushDeferredDeletes(); }
};

TEST_F(WndTest, HandlesOfWidgetsWithoutWindowObjectsOrMarkersGiveNoWindow)
{
    QWidget plain;
    // The last handle is a live widget, but no window object was attached to it, so it must give
    // null just like the markers.
    for (HWND hWnd : {Marker(0), Marker(1), Marker(-1), Marker(-2), static_cast<HWND>(&plain)})
        EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);

    // The plain widget is left out of this loop because IsWindow is true for it.
    for (HWND hMarker : {Marker(0), Marker(1), Marker(-1), Marker(-2)}) {
        EXPECT_FALSE(IsWindow(hMarker));
        EXPECT_FALSE(HasControlID(hMarker));
        EXPECT_EQ(GetParent(hMarker), nullptr);
        EXPECT_EQ(GetWindowLongA(hMarker, GWL_STYLE), 0);
    }
    EXPECT_EQ(CWnd::wndTop.m_hWnd, Marker(0));
    EXPECT_EQ(CWnd::wndBottom.m_hWnd, Marker(1));
    EXPECT_EQ(CWnd::wndTopMost.m_hWnd, Marker(-1));
    EXPECT_EQ(CWnd::wndNoTopMost.m_hWnd, Marker(-2));
    // These calls start from a handle that is no widget, so they have to answer null or 0 without
    // touching it.
    EXPECT_EQ(CWnd::wndTopMost.GetDlgItem(3), nullptr);
    EXPECT_EQ(CWnd::wndBottom.GetDlgCtrlID(), 0);
}

TEST_F(WndTest, ControlIDMakesAControlAndViewsStayWindowLike)
{
    QWidget plain;
    EXPECT_TRUE(IsWindowLike(&plain));
    EXPECT_TRUE(IsWindow(&plain));
    EXPECT_FALSE(HasControlID(&plain));

    QLineEdit edit;
    // Tagging the widget turns it from a window into a control: it stops being window-like but is
    // still a window to IsWindow.
    SetControlIDProperty(&edit, ControlID{3, kKindEdit});
    ControlID read;
    ASSERT_TRUE(GetControlID(&edit, &read));
    EXPECT_EQ(read, (ControlID{3, kKindEdit}));
    EXPECT_FALSE(IsWindowLike(&edit));
    EXPECT_TRUE(IsWindow(&edit));
    // Comparing with a QByteArray compares the characters, not two pointers. The property must
    // hold this very type, because other tests read it back with value<ControlID>().
    EXPECT_EQ(edit.property("WPID").metaType().name(), QByteArray("qv::ControlID"));

    QWidget view;
    // The view kind is the exception: the widget carries a ControlID and remains window-like.
    SetControlIDProperty(&view, ControlID{1, kKindView});
    EXPECT_TRUE(IsWindowLike(&view));
    EXPECT_TRUE(HasControlID(&view));

    // A plain window's id is an int, not a ControlID.
    plain.setProperty("WPID", 12);
    // The property is present but holds an int, so the check must look at the stored type and not
    // just at whether "WPID" exists.
    EXPECT_FALSE(HasControlID(&plain));
    // The first character lands in the highest byte: B is 42, t is 74, o is 6F and n is 6E.
    EXPECT_EQ(MakeControlKind("Bton"), 0x42746F6Eu);
}

// Each row pairs a widget class with the kind and style expected after SetControlID is called with
// kind 0. All the classes are also QWidgets, so the more specific match has to win over
// kKindWidget.
TEST_F(WndTest, SetControlIDDetectsTheKindFromTheQtClass)
{
    struct Case {
        // Returning QObject* lets lambdas that make different classes share one type, and each
        // widget is built in its own pass of the loop.
        std::function<QObject*()> make;
        DWORD nKind;
        LONG lStyle;
    };
    const Case cases[] = {
        {[] { return new QVQtEditComboBox; }, kKindEditComboBox, 0x200},
        {[] { return new QComboBox; }, kKindComboBox, 0x200},
        {[] { return new QListWidget; }, kKindListBox, 0x40},
        {[] { return new QDoubleSpinBox; }, kKindDoubleSpin, LONG(WS_CHILD)},
        {[] { return new QSpinBox; }, kKindSpin, LONG(WS_CHILD)},
        {[] { return new QWidget; }, kKindWidget, LONG(WS_CHILD)},
        {[] { return new QLineEdit; }, kKindEdit, LONG(WS_CHILD)},
        {[] { return new QLabel; }, kKindStatic, LONG(WS_CHILD)},
        {[] { return new QVQtStaticColor; }, kKindStaticColor, LONG(WS_CHILD)},
        {[] { return new QVQtPaintFrame; }, kKindStatic, LONG(WS_CHILD)},
        {[] { return new QVQtRadioButtonG; }, kKindGroupRadioButton, LONG(WS_CHILD)},
        {[] { return new QRadioButton; }, kKindRadioButton, LONG(WS_CHILD)},
        {[] { return new QCheckBox; }, kKindCheckBox, LONG(WS_CHILD)},
        {[] { return new QPushButton; }, kKindButton, LONG(WS_CHILD)},
        {[] { return new QProgressBar; }, kKindProgressBar, LONG(WS_CHILD)},
        {[] { return new QTableWidget; }, kKindListCtrl, LONG(WS_CHILD)},
        {[] { return new QVQtScrollBar; }, kKindScrollBar, LONG(WS_CHILD)},
        {[] { return new QGroupBox; }, kKindGroupBox, LONG(WS_CHILD)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QObject> pObject(c.make());
        CWnd::SetControlID(pObject.get(), 7, 0);
        // The cast is valid because every factory in the table makes a widget.
        auto* pWidget = static_cast<QWidget*>(pObject.get());
        ControlID read;
        // The class name is printed because all rows share these lines and a failure would not
        // otherwise tell which one broke.
        ASSERT_TRUE(GetControlID(pWidget, &read)) << pObject->metaObject()->className();
        EXPECT_EQ(read, (ControlID{7, c.nKind})) << pObject->metaObject()->className();
        EXPECT_EQ(GetWindowLongA(pWidget, GWL_STYLE), c.lStyle) << pObject->metaObject()->className();
    }

    // A given kind is kept; an object that is no widget keeps kind 0.
    QCheckBox box;
    // Detection would give kKindCheckBox here, so reading back kKindButton shows that the given
    // kind wins.
    CWnd::SetControlID(&box, 4, kKindButton);
    EXPECT_EQ(box.property("WPID").value<ControlID>(), (ControlID{4, kKindButton}));
    QObject notAWidget;
    CWnd::SetControlID(&notAWidget, 5, 0);
    EXPECT_EQ(notAWidget.property("WPID").value<ControlID>(), (ControlID{5, 0}));
}

TEST_F(WndTest, CreatedControlIsTaggedVisibleAndEnteredInItsParent)
{
    CTestWidgetWnd<> parent;
    // The parent has to be shown first, since Qt reports a child as visible only when its
    // ancestors are visible too.
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, 0));
    EXPECT_TRUE(parent.m_hWnd->isVisible());
    EXPECT_EQ(CWnd::FromHandle(parent.m_hWnd), &parent);

    CRecordingWnd child(kKindEdit);
    // The rectangle is given by its edges: 110 - 10 makes a width of 100 and 45 - 20 a height of
    // 25, the numbers expected in the recorded steps.
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(10, 20, 110, 45), &parent, 7));
    EXPECT_EQ(CWnd::FromHandle(child.m_hWnd), &child);
    EXPECT_EQ(child.m_hWnd->parentWidget(), parent.m_hWnd);
    EXPECT_EQ(child.m_hWnd->property("WPID").value<ControlID>(), (ControlID{7, kKindEdit}));
    // WS_CHILD was not passed to Create, yet it reads back along with WS_VISIBLE.
    EXPECT_EQ(DWORD(GetWindowLongA(child.m_hWnd, GWL_STYLE)), WS_VISIBLE | WS_CHILD);
    EXPECT_EQ(child.GetDlgCtrlID(), 7);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetDlgItem(7), &child);
    EXPECT_TRUE(child.m_hWnd->isVisible());
    // Exactly one of each, with OnCreate before OnSize, so a window can set itself up before it is
    // first told its size.
    EXPECT_EQ(child.m_steps, (std::vector<std::string>{"create 100x25", "size 100x25"}));
    EXPECT_TRUE(child.OwnsWidget());
}

TEST_F(WndTest, CreateWithoutVisibleStyleHidesAndFailedOnCreateLeavesNoWidget)
{
    CTestWidgetWnd<> parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", 0, 0, 0, 300, 200, nullptr, 0));
    EXPECT_FALSE(parent.m_hWnd->isVisible());
    // isVisible can also be false because of a hidden ancestor; isHidden speaks of the widget
    // itself.
    EXPECT_TRUE(parent.m_hWnd->isHidden());

    CRecordingWnd child(kKindEdit);
    child.m_nCreateResult = -1;
    EXPECT_FALSE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 9));
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(parent.GetDlgItemFromMap(9), nullptr);
    // The widget made before OnCreate refused still hangs under the parent, because its deletion
    // is merely scheduled. The link to the window object is already cut at this point.
    ASSERT_EQ(parent.m_hWnd->findChildren<QLineEdit*>().size(), 1);
    QPointer<QWidget> pCreated = parent.m_hWnd->findChildren<QLineEdit*>().first();
    EXPECT_EQ(CWnd::FromHandle(pCreated), nullptr);
    FlushDeferredDeletes();
    EXPECT_TRUE(pCreated.isNull());

    // The object can be created again.
    child.m_nCreateResult = 0;
    EXPECT_TRUE(child.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &parent, 9));
    EXPECT_EQ(parent.GetDlgItemFromMap(9), &child);
}

TEST_F(WndTest, DestroyWindowDeletesOnlyWidgetsItCreated)
{
    QPointer<QWidget> pBorrowed = new QWidget;
    CWnd attached;
    ASSERT_TRUE(attached.Attach(pBorrowed));
    EXPECT_EQ(CWnd::FromHandle(pBorrowed), &attached);
    // FALSE means no widget was destroyed, but the call still detaches the object and clears
    // m_hWnd.
    EXPECT_FALSE(attached.DestroyWindow());
    EXPECT_EQ(attached.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(pBorrowed), nullptr);
    // Flushed before the check so that a wrongly scheduled deletion would show up.
    FlushDeferredDeletes();
    ASSERT_FALSE(pBorrowed.isNull()); // it was only attached
    delete pBorrowed.data();

    CTestWidgetWnd<> created;
    ASSERT_TRUE(created.CreateEx(0, "", "", 0, 0, 0, 10, 10, nullptr, 0));
    QPointer<QWidget> pWidget = created.m_hWnd;
    EXPECT_TRUE(created.DestroyWindow());
    EXPECT_EQ(created.m_hWnd, nullptr);
    EXPECT_FALSE(created.DestroyWindow()); // nothing left to destroy
    FlushDeferredDeletes();
    EXPECT_TRUE(pWidget.isNull());

    // The destructor of a window that still has its widget deletes it too.
    QPointer<QWidget> pOwned;
    {
        CTestWidgetWnd<> scoped;
        ASSERT_TRUE(scoped.CreateEx(0, "", "", 0, 0, 0, 10, 10, nullptr, 0));
        pOwned = scoped.m_hWnd;
    }
    FlushDeferredDeletes();
    EXPECT_TRUE(pOwned.isNull());
}

TEST_F(WndTest, GetDlgItemWrapsFormControlsOnceAndDropsTheWrappersWithItsChildren)
{
    QWidget form;
    auto* pPlain = new QWidget(&form);
    auto* pGroup = new QGroupBox(&form);
    auto* pProgress = new QProgressBar(&form);
    auto* pTable = new QTableWidget(&form);
    // Kind 0 leaves detection to the class, giving a plain widget, a group box, a progress bar and
    // a list control.
    CWnd::SetControlID(pPlain, 10, 0);
    CWnd::SetControlID(pGroup, 6, 0);
    CWnd::SetControlID(pProgress, 8, 0);
    CWnd::SetControlID(pTable, 9, 0);

    // Registered before the first lookup of id 6, since a wrapper is made once and then reused.
    // The previous factory is kept to be put back at the end, so that other tests do not get
    // CTestGroupBox wrappers.
    const ControlWrapperFactory pfnPrevious =
        AfxRegisterControlWrapper(kKindGroupBox, []() -> CWnd* { return new CTestGroupBox; });
    CWnd dialog;
    ASSERT_TRUE(dialog.Attach(&form));

    CWnd* pWrapper = dialog.GetDlgItem(10);
    ASSERT_NE(pWrapper, nullptr);
    EXPECT_EQ(dialog.GetDlgItem(10), pWrapper);
    EXPECT_TRUE(pWrapper->IsTemporary());
    EXPECT_EQ(pWrapper->GetControlKind(), kKindWidget);
    EXPECT_EQ(CWnd::FromHandle(pPlain), pWrapper);
    EXPECT_EQ(pWrapper->GetDlgCtrlID(), 10);

    CWnd* pGroupWrapper = dialog.GetDlgItem(6);
    ASSERT_NE(dynamic_cast<CTestGroupBox*>(pGroupWrapper), nullptr);
    EXPECT_EQ(pGroupWrapper->GetControlKind(), kKindGroupBox);

    EXPECT_EQ(dialog.GetDlgItem(8), nullptr); // progress bars are not found by id
    EXPECT_EQ(dialog.GetDlgItem(9), nullptr); // nor are list controls
    EXPECT_EQ(dialog.GetDlgItem(99), nullptr);
    // Starts as a non-null marker so that the null afterwards proves the failed lookup wrote to
    // it.
    HWND hFound = Marker(1);
    dialog.GetDlgItem(99, &hFound);
    EXPECT_EQ(hFound, nullptr);

    // The wrappers go, but the widgets stay alive as children of form, so their handles can still
    // be looked up.
    dialog.DestroyChildWindows();
    EXPECT_EQ(CWnd::FromHandle(pPlain), nullptr);
    EXPECT_EQ(CWnd::FromHandle(pGroup), nullptr);
    EXPECT_EQ(dialog.GetDlgItemFromMap(10), nullptr);
    AfxRegisterControlWrapper(kKindGroupBox, pfnPrevious);
}

// Several controls under one id: the dialog item is the one whose kind comes
// first in the kinds a dialog addresses (an edit before a button before a
// plain widget), the first in the tree among those of that kind, however
// deep; a control of another kind is no dialog item.
TEST_F(WndTest, ADialogItemIsTheControlOfTheFirstKindThenTheFirstInTheTree)
{
    // Walked depth first, the tree reads pBox, pWidget, pButton, pInner, pDeepEdit, pLaterEdit,
    // pOther. pDeepEdit lies four levels down and pLaterEdit one, so finding pDeepEdit first rules
    // out a search level by level.
    QWidget form;
    auto* pBox = new QWidget(&form);
    auto* pWidget = new QWidget(pBox);
    auto* pButton = new QPushButton(pBox);
    auto* pInner = new QWidget(pButton);
    auto* pDeepEdit = new QLineEdit(pInner);
    auto* pLaterEdit = new QLineEdit(&form);
    auto* pOther = new QLabel(&form);
    CWnd::SetControlID(pWidget, 7, kKindWidget);
    CWnd::SetControlID(pButton, 7, kKindButton);
    CWnd::SetControlID(pDeepEdit, 7, kKindEdit);
    CWnd::SetControlID(pLaterEdit, 7, kKindEdit);
    CWnd::SetControlID(pOther, 8, MakeControlKind("Othr"));
    EXPECT_EQ(FindDlgItem(&form, 7), pDeepEdit);
    // A direct delete takes the widget out of its parent at once, so the next lookup falls to the
    // next candidate without a flush.
    delete pDeepEdit;
    EXPECT_EQ(FindDlgItem(&form, 7), pLaterEdit);
    delete pLaterEdit;
    EXPECT_EQ(FindDlgItem(&form, 7), pButton);
    delete pButton;
    // pWidget comes before the button and both edits in the tree but is found last, because kind
    // outranks position.
    EXPECT_EQ(FindDlgItem(&form, 7), pWidget);
    EXPECT_EQ(FindDlgItem(&form, 8), nullptr);
    EXPECT_EQ(FindDlgItem(&form, 9), nullptr);
}

TEST_F(WndTest, SubclassedControlsArePermanentChildrenThatOutliveTheirParentsMap)
{
    QWidget form;
    auto* pEdit = new QLineEdit(&form);
    CWnd::SetControlID(pEdit, 3, 0);
    CWnd dialog;
    ASSERT_TRUE(dialog.Attach(&form));

    CWnd edit;
    // No control of the form has id 4, so nothing is attached and edit stays free for the next
    // call.
    EXPECT_FALSE(edit.SubclassDlgItem(4, &dialog));
    ASSERT_TRUE(edit.SubclassDlgItem(3, &dialog));
    EXPECT_EQ(edit.m_hWnd, pEdit);
    EXPECT_EQ(dialog.GetDlgItem(3), &edit);
    EXPECT_EQ(dialog.GetChildWindowId(&edit), 3);
    EXPECT_EQ(dialog.GetDescendantWindow(3, TRUE), &edit);

    // Returns the previous id, and the dialog's map must follow to 5 or lookups by the new id
    // would miss the object.
    EXPECT_EQ(edit.SetDlgCtrlID(5), 3);
    EXPECT_EQ(edit.GetDlgCtrlID(), 5);
    EXPECT_EQ(dialog.GetDlgItemFromMap(5), &edit);

    dialog.DestroyChildWindows();
    EXPECT_EQ(edit.m_hWnd, nullptr); // detached, not deleted
    EXPECT_EQ(CWnd::FromHandle(pEdit), nullptr);
}

TEST_F(WndTest, ControlIdsMoveInTheParentMapAndPlainWindowsKeepAnInt)
{
    CTestWidgetWnd<> parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", 0, 0, 0, 100, 100, nullptr, 0));
    CTestWidgetWnd<QLineEdit> child(kKindEdit);
    ASSERT_TRUE(child.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &parent, 3));

    EXPECT_EQ(child.SetDlgCtrlID(11), 3);
    EXPECT_EQ(child.GetDlgCtrlID(), 11);
    EXPECT_EQ(parent.GetDlgItemFromMap(3), nullptr);
    EXPECT_EQ(parent.GetDlgItemFromMap(11), &child);

    EXPECT_EQ(parent.GetDlgCtrlID(), 0);
    // A window without control kind has id 0 until one is set, and each call returns the id it
    // replaces: 0, then 42.
    EXPECT_EQ(parent.SetDlgCtrlID(42), 0);
    EXPECT_EQ(parent.SetDlgCtrlID(43), 42);
    EXPECT_EQ(parent.GetDlgCtrlID(), 43);
    // The id went in as an int, so numbering a plain window does not turn it into a control.
    EXPECT_FALSE(HasControlID(parent.m_hWnd));
}

TEST_F(WndTest, ParentFrameIsTheNearestFrameAboveAndDestroyedParentsReleaseChildren)
{
    // The windows nest as outer, inner, control, so the nearest frame and the topmost frame above
    // control differ.
    CTestFrame outer;
    ASSERT_TRUE(outer.CreateEx(0, "", "", 0, 0, 0, 100, 100, nullptr, 0));
    CTestFrame inner;
    ASSERT_TRUE(inner.Create(nullptr, "", 0, CRect(0, 0, 50, 50), &outer, 1));
    CTestWidgetWnd<QLineEdit> control(kKindEdit);
    ASSERT_TRUE(control.Create(nullptr, "", 0, CRect(0, 0, 10, 10), &inner, 2));

    EXPECT_EQ(control.GetParentFrame<CTestFrame>(), &inner);
    EXPECT_EQ(control.GetTopLevelFrame<CTestFrame>(), &outer);
    EXPECT_EQ(control.GetTopLevelParent(), &outer);
    // The search starts above the window itself, so outer does not find itself although it is a
    // frame.
    EXPECT_EQ(outer.GetParentFrame<CTestFrame>(), nullptr);

    EXPECT_TRUE(inner.DestroyWindow());
    EXPECT_EQ(control.GetParent(), nullptr); // a permanent child only loses its parent
    // The line edit was a child of inner's widget and goes with it, so the surviving object must
    // not keep the handle.
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_EQ(control.GetParentFrame<CTestFrame>(), nullptr);
}

TEST_F(WndTest, CaptureIsOneWindowAndIsReleasedWithIt)
{
    // Held by pointer so that it can be destroyed in the middle of the test. Neither window has a
    // widget; capture is tracked by window object.
    auto pFirst = std::make_unique<CWnd>();
    CWnd second;
    EXPECT_EQ(pFirst->SetCapture(), nullptr);
    // SetCapture returns the window that held the capture before, or null if there was none.
    EXPECT_EQ(second.SetCapture(), pFirst.get());
    EXPECT_EQ(CWnd::GetCapture(), &second);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    pFirst->SetCapture();
    // The destructor must give up the capture, otherwise GetCapture would return a dangling
    // pointer.
    pFirst.reset();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

} // namespace
} // namespace qv
