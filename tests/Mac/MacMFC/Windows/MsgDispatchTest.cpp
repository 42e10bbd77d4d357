/*
 * Sends messages through WindowProc and OnWndMsg and checks which handler runs, with what
 * arguments and what answer. CDispatchWnd writes its handler calls down as text and counts default
 * handling, which separates handled, declined and unhandled messages. OnWndMsg reports whether a
 * message was taken; WindowProc turns to DefWindowProc when it was not. The dispatch cache and the
 * layer hooks are shared by all windows, so one test peeks at the cache after its own sends and
 * another puts back the hook it replaces.
 */
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr UINT kUserMessage = WM_USER + 1;
constexpr UINT kExclusiveMessage = WM_USER + 2;
// No message map here has an entry for this one, which makes it the sure miss for the cache test.
constexpr UINT kUnhandledMessage = WM_USER + 50;
constexpr UINT kMenuCommand = 100;
constexpr UINT kEditId = 5;
constexpr int kChangeCode = 0x0300;
constexpr int kNotifyCode = 0x0123;
// Differs from the answers the handlers give, so seeing 77 proves that default handling produced
// the result.
constexpr LRESULT kDefaultAnswer = 77;

// Registered ids become known at run time, so the map entry is given a variable and not a
// constant. 0xC123 lies in the range 0xC000 to 0xFFFF that Windows reserves for them.
UINT s_nRegisteredMessage = 0xC123;

// Joins a name and its numbers with blanks: Text({2, 3}, "user") gives "user 2 3". The tests
// compare these strings whole, so a changed format must be changed in the expectations too.
std::string Text(std::initializer_list<std::intptr_t> values, const char* pszName)
{
    std::string text = pszName;
    for (std::intptr_t value : values)
        text += " " + std::to_string(value);
    return text;
}

// A recording window. Handlers append to m_calls, and the two answer fields let a test make a
// handler accept or decline its message.
class CDispatchWnd : public CWnd {
public:
    LRESULT OnUserMessage(WPARAM wParam, LPARAM lParam)
    {
        m_calls.push_back(Text({std::intptr_t(wParam), lParam}, "user"));
        return LRESULT(wParam) + lParam;
    }
    void OnSize(UINT nType, int cx, int cy) override { m_calls.push_back(Text({nType, cx, cy}, "size")); }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override
    {
        m_calls.push_back(Text({nChar, nRepCnt, nFlags}, "keydown"));
    }
    void OnLButtonDown(UINT nFlags, CPoint point) override
    {
        m_calls.push_back(Text({nFlags, point.x, point.y}, "lbuttondown"));
    }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override
    {
        m_calls.push_back(Text({nFlags, zDelta, pt.x, pt.y}, "wheel"));
        // FALSE means the wheel message was not handled, and WindowProc then goes on to default
        // handling.
        return m_bWheelAnswer;
    }
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override
    {
        m_calls.push_back(Text({nSBCode, nPos, pScrollBar != nullptr}, "hscroll"));
    }
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT*) override { m_calls.push_back(Text({nIDCtl}, "drawitem")); }
    LRESULT OnExclusive()
    {
        m_calls.push_back("exclusive");
        // Here 0 keeps the message and any other value gives it up, the reverse of the wheel
        // handler.
        return m_lExclusiveAnswer;
    }
    // Doubling shows that wParam arrived: 21 comes back as 42.
    LRESULT OnRegistered(WPARAM wParam, LPARAM) { return LRESULT(wParam) * 2; }
    void OnMenuCommand() { m_calls.push_back("menu"); }
    void OnEditChange() { m_calls.push_back("parent change"); }
    void OnEditNotify(NMHDR* pHeader, LRESULT* pResult)
    {
        m_calls.push_back(Text({std::intptr_t(pHeader->code)}, "notify"));
        *pResult = 9;
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        ++m_nOnNotify;
        // The base call carries on to the map search that finds OnEditNotify; without it the count
        // would rise but no handler would run.
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    LRESULT DefWindowProc(UINT, WPARAM, LPARAM) override
    {
        // Replaces the real default handling, so the count tells how many messages no handler
        // kept.
        ++m_nDefault;
        return kDefaultAnswer;
    }

    std::vector<std::string> m_calls;
    BOOL m_bWheelAnswer = TRUE;
    LRESULT m_lExclusiveAnswer = 0;
    int m_nDefault = 0;
    int m_nOnNotify = 0;

    DECLARE_MESSAGE_MAP()
};

// Connects messages to handlers, with CWnd's map as the next one to search. The QV_WNDMSG_ENTRY
// line spells out the signature code and the handler type, which must agree with the method: the
// code decides how the arguments are unpacked and how the stored pointer is called.
BEGIN_MESSAGE_MAP(CDispatchWnd, CWnd)
    ON_MESSAGE(kUserMessage, OnUserMessage)
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_HSCROLL()
    ON_WM_DRAWITEM()
    QV_WNDMSG_ENTRY(kExclusiveMessage, AfxSig_l_v_EX, LRESULT (CCmdTarget::*)(), OnExclusive)
    ON_REGISTERED_MESSAGE(s_nRegisteredMessage, OnRegistered)
    ON_COMMAND(kMenuCommand, OnMenuCommand)
    ON_CONTROL(kChangeCode, kEditId, OnEditChange)
    ON_NOTIFY(kNotifyCode, kEditId, OnEditNotify)
END_MESSAGE_MAP()

// A class whose map handles none of the user messages.
class CQuietWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
};

// The class needs a map of its own because the cache test relies on two different map addresses.
BEGIN_MESSAGE_MAP(CQuietWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A control that handles its own change notification.
class CReflectingEdit : public CWnd {
public:
    void OnReflectedChange() { ++m_nReflected; }
    int m_nReflected = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingEdit, CWnd)
    ON_CONTROL_REFLECT(kChangeCode, OnReflectedChange)
END_MESSAGE_MAP()

const AFX_MSGMAP* MsgDispatchMapOf(const CCmdTarget& target)
{
    // The call is virtual, so it yields the map of the object's actual class, the one cache
    // entries are looked up by.
    return target.GetMessageMap();
}

TEST(MsgDispatchTest, MessagesAreUnpackedForTheirHandlersBySignatureCode)
{
    CDispatchWnd wnd;
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT lExpected;
        const char* pszCall;
    };
    // Worked values: the key message packs 3 in the low half and 0x1E in the high half, giving
    // repeat count 3 and flags 30. WORD(-5) is 65531 and must come back as -5, so button points
    // are signed. The scroll message has lParam 0, meaning no scroll bar, hence the final 0. Void
    // handlers answer 0.
    const Case cases[] = {
        {kUserMessage, 2, 3, 5, "user 2 3"},
        {WM_SIZE, 0, LPARAM(MAKELONG(640, 480)), 0, "size 0 640 480"},
        {WM_KEYDOWN, 0x41, LPARAM(MAKELONG(3, 0x1E)), 0, "keydown 65 3 30"},
        {WM_LBUTTONDOWN, 1, LPARAM(MAKELONG(WORD(-5), 7)), 0, "lbuttondown 1 -5 7"},
        {WM_HSCROLL, WPARAM(MAKELONG(5, 300)), 0, 0, "hscroll 5 300 0"},
        {WM_DRAWITEM, 4, 0, 1, "drawitem 4"}, // owner-draw messages always answer 1
        // The wheel delta is signed, the wheel point's halves are not.
        {WM_MOUSEWHEEL, WPARAM(MAKELONG(8, WORD(-120))), LPARAM(MAKELONG(0xFFFF, 10)), 1, "wheel 8 -120 65535 10"},
    };
    for (const Case& c : cases) {
        wnd.m_calls.clear();
        EXPECT_EQ(wnd.WindowProc(c.message, c.wParam, c.lParam), c.lExpected) << c.pszCall;
        EXPECT_EQ(wnd.m_calls, (std::vector<std::string>{c.pszCall}));
    }
    // None of the cases may have leaked into default handling.
    EXPECT_EQ(wnd.m_nDefault, 0);
    EXPECT_EQ(wnd.WindowProc(s_nRegisteredMessage, 21, 0), 42);
}

TEST(MsgDispatchTest, HandlersThatDeclineFallThroughToDefaultHandling)
{
    CDispatchWnd wnd;
    wnd.m_bWheelAnswer = FALSE;
    EXPECT_EQ(wnd.WindowProc(WM_MOUSEWHEEL, WPARAM(MAKELONG(0, 120)), 0), kDefaultAnswer);
    EXPECT_EQ(wnd.m_nDefault, 1);

    // A code-65 handler keeps the message only by answering 0.
    EXPECT_EQ(wnd.WindowProc(kExclusiveMessage, 0, 0), 0);
    EXPECT_EQ(wnd.m_nDefault, 1);
    wnd.m_lExclusiveAnswer = 5;
    // A start value no handler returns, so a write to the result would show.
    LRESULT lResult = -1;
    EXPECT_FALSE(wnd.OnWndMsg(kExclusiveMessage, 0, 0, &lResult));
    EXPECT_EQ(lResult, -1); // not stored
    // Through WindowProc the declined message ends in default handling, so the handler's 5 never
    // reaches the sender.
    EXPECT_EQ(wnd.WindowProc(kExclusiveMessage, 0, 0), kDefaultAnswer);

    CWnd plain;
    // A bare CWnd with no widget attached answers 0 from its own default handling.
    EXPECT_EQ(plain.WindowProc(kUnhandledMessage, 1, 2), 0);
}

TEST(MsgDispatchTest, UnhandledMessageIsRememberedAsUnhandled)
{
    CDispatchWnd wnd;
    EXPECT_EQ(wnd.WindowProc(kUnhandledMessage, 0, 0), kDefaultAnswer);
    // A non-null marker that is never dereferenced. It lets the check below tell a remembered
    // miss, stored as null, from a peek that wrote nothing.
    const AFX_MSGMAP_ENTRY* pEntry = reinterpret_cast<const AFX_MSGMAP_ENTRY*>(1);
    ASSERT_TRUE(AfxPeekDispatchCache(kUnhandledMessage, MsgDispatchMapOf(wnd), &pEntry));
    EXPECT_EQ(pEntry, nullptr);
    // The second send meets the remembered miss and must still reach default handling, which
    // brings the count to 2.
    EXPECT_EQ(wnd.WindowProc(kUnhandledMessage, 0, 0), kDefaultAnswer);
    EXPECT_EQ(wnd.m_nDefault, 2);

    wnd.WindowProc(kUserMessage, 1, 1);
    ASSERT_TRUE(AfxPeekDispatchCache(kUserMessage, MsgDispatchMapOf(wnd), &pEntry));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->nMessage, kUserMessage);
}

TEST(MsgDispatchTest, TwoClassesSharingACacheSlotStillDispatchCorrectly)
{
    CDispatchWnd handling;
    CQuietWnd quiet;
    // The slot comes from the low nine bits of map address xor message. Flipping in the message
    // the bits where the two addresses differ makes both pairs collide. With low bits 0x040 and
    // 0x0C0 the difference is 0x080, so 0x401 becomes 0x481, and both pairs give 0x041. The result
    // stays between 0x400 and 0x5FF, clear of the quiet class's paint message.
    const auto nBitsA = UINT(reinterpret_cast<std::uintptr_t>(MsgDispatchMapOf(handling)));
    const auto nBitsB = UINT(reinterpret_cast<std::uintptr_t>(MsgDispatchMapOf(quiet)));
    // A message of the quiet class that falls into the same slot.
    const UINT nQuietMessage = kUserMessage ^ ((nBitsA ^ nBitsB) & 0x1FF);

    // The second round starts with the slot held by the quiet class, so the handling window has to
    // notice the foreign entry and search its map again.
    for (int nRound = 0; nRound < 2; ++nRound) {
        handling.m_calls.clear();
        EXPECT_EQ(handling.WindowProc(kUserMessage, 4, 5), 9);
        EXPECT_EQ(handling.m_calls.size(), 1u);
        EXPECT_TRUE(AfxPeekDispatchCache(kUserMessage, MsgDispatchMapOf(handling), nullptr));

        EXPECT_FALSE(quiet.OnWndMsg(nQuietMessage, 0, 0, nullptr));
        EXPECT_TRUE(AfxPeekDispatchCache(nQuietMessage, MsgDispatchMapOf(quiet), nullptr));
        // The quiet class's miss has pushed out the earlier entry, which proves that the two
        // really share a slot.
        EXPECT_FALSE(AfxPeekDispatchCache(kUserMessage, MsgDispatchMapOf(handling), nullptr));
    }
}

TEST(MsgDispatchTest, CommandsWithoutControlNeedAnIdAndAnEnabledState)
{
    CDispatchWnd wnd;
    // Command id 0 with no control names nothing to run, so it is refused.
    EXPECT_FALSE(wnd.OnWndMsg(WM_COMMAND, 0, 0, nullptr));

    LRESULT lResult = 0;
    EXPECT_TRUE(wnd.OnWndMsg(WM_COMMAND, kMenuCommand, 0, &lResult));
    EXPECT_EQ(lResult, 1);
    EXPECT_EQ(wnd.m_calls, (std::vector<std::string>{"menu"}));

    // A command its update handler disables is swallowed without running.
    WndLayerHooks& hooks = AfxGetWndLayerHooks();
    // The hooks are global, so the old pointer is kept and put back at the end. The checks in
    // between are EXPECT and not ASSERT, so a failure cannot skip the restore.
    const auto pfnPrevious = hooks.pfnIsCommandEnabled;
    hooks.pfnIsCommandEnabled = [](CCmdTarget*, UINT nID) { return nID == kMenuCommand ? FALSE : TRUE; };
    wnd.m_calls.clear();
    // Still reported as handled, so a disabled command does not go on to default handling.
    EXPECT_TRUE(wnd.OnWndMsg(WM_COMMAND, kMenuCommand, 0, nullptr));
    EXPECT_TRUE(wnd.m_calls.empty());
    hooks.pfnIsCommandEnabled = pfnPrevious;

    EXPECT_FALSE(wnd.OnWndMsg(WM_COMMAND, kMenuCommand + 1, 0, nullptr)); // nobody handles it
}

// A dialog over a form with one edit control.
class MsgDispatchFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pEdit = new QLineEdit(&m_form);
        CWnd::SetControlID(m_pEdit, kEditId, 0);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on an
        // attached dialog.
        ASSERT_TRUE(m_dialog.Attach(&m_form));
    }

    // Declared before m_dialog and therefore destroyed after it: the dialog object goes first,
    // then the form together with the edit it owns.
    QWidget m_form;
    QLineEdit* m_pEdit = nullptr;
    CDispatchWnd m_dialog;
};

TEST_F(MsgDispatchFormTest, ControlNotificationsGoToTheControlFirst)
{
    // The id goes in the low half and the code in the high half: 5 and 0x0300 make 0x03000005.
    const WPARAM wParam = MAKELONG(kEditId, kChangeCode);
    // The cast to QWidget* comes first because the number is turned back into a QWidget*, and a
    // base class pointer need not equal the derived one.
    const auto lParam = reinterpret_cast<LPARAM>(static_cast<QWidget*>(m_pEdit));

    // A control without window object cannot send a command.
    EXPECT_FALSE(m_dialog.OnWndMsg(WM_COMMAND, wParam, lParam, nullptr));

    {
        // The inner scope ends this window object before plainEdit takes over the same control.
        CReflectingEdit edit;
        ASSERT_TRUE(edit.SubclassDlgItem(kEditId, &m_dialog));
        EXPECT_EQ(m_dialog.WindowProc(WM_COMMAND, wParam, lParam), 1);
        EXPECT_EQ(edit.m_nReflected, 1);
        EXPECT_TRUE(m_dialog.m_calls.empty()); // the parent never saw it
    }

    // A plain CWnd has no entry for the reflected code, so the same message now goes on to the
    // parent's ON_CONTROL handler.
    CWnd plainEdit;
    ASSERT_TRUE(plainEdit.SubclassDlgItem(kEditId, &m_dialog));
    EXPECT_EQ(m_dialog.WindowProc(WM_COMMAND, wParam, lParam), 1);
    EXPECT_EQ(m_dialog.m_calls, (std::vector<std::string>{"parent change"}));
    m_dialog.DestroyChildWindows();
}

TEST_F(MsgDispatchFormTest, NotificationsNeedASourceControl)
{
    NMHDR header{nullptr, kEditId, UINT(kNotifyCode)};
    // With no source control the message is turned down before OnNotify is called, so the counter
    // stays 0.
    EXPECT_FALSE(m_dialog.OnWndMsg(WM_NOTIFY, kEditId, reinterpret_cast<LPARAM>(&header), nullptr));
    EXPECT_EQ(m_dialog.m_nOnNotify, 0);

    // The id comes from the control, not from the header.
    header = NMHDR{m_pEdit, 999, UINT(kNotifyCode)};
    LRESULT lResult = 0;
    // The handler is mapped to id 5, so it runs in spite of the 999 in the header. The code 0x0123
    // is recorded as "notify 291", and the 9 comes through the handler's result pointer.
    EXPECT_TRUE(m_dialog.OnWndMsg(WM_NOTIFY, kEditId, reinterpret_cast<LPARAM>(&header), &lResult));
    EXPECT_EQ(m_dialog.m_nOnNotify, 1);
    EXPECT_EQ(lResult, 9);
    EXPECT_EQ(m_dialog.m_calls, (std::vector<std::string>{Text({kNotifyCode}, "notify")}));
}

TEST(MsgDispatchTest, SendingToDescendantsReachesEveryMappedChild)
{
    test::CTestWidgetWnd<> parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", 0, 0, 0, 100, 100, nullptr, 0));
    CDispatchWnd first;
    CDispatchWnd second;
    // Second is entered under both parent and first, so a deep send has two paths to it.
    CWnd::AddChildWindow(&parent, 1, &first);
    CWnd::AddChildWindow(&parent, 2, &second);
    CWnd::AddChildWindow(&first, 3, &second); // reached again through the first child when deep

    parent.SendMessageToDescendants(kUserMessage, 1, 2, FALSE);
    EXPECT_EQ(first.m_calls.size(), 1u);
    EXPECT_EQ(second.m_calls.size(), 1u);
    // The deep send does not weed out duplicates: first gains one call, while second gains two,
    // one from parent's list and one from first's, going from 1 to 3.
    parent.SendMessageToDescendants(kUserMessage, 1, 2, TRUE);
    EXPECT_EQ(first.m_calls.size(), 2u);
    EXPECT_EQ(second.m_calls.size(), 3u);

    // The windows are locals and second is destroyed before first and parent, so both lists must
    // drop their entries while the objects are alive.
    parent.RemoveChildWindow(&first);
    parent.RemoveChildWindow(&second);
    first.RemoveChildWindow(&second);
    test::FlushDeferredDeletes();
}

} // namespace
} // namespace qv
