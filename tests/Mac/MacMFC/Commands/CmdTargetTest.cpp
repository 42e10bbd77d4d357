/*
 * Checks how a command target finds and calls the handler for an id and code. The recording
 * targets declare message maps, requests go in through OnCmdMsg, and each handler logs a line, so
 * the log shows which handler ran and in what order while the return value shows whether the
 * request was taken. Lookup starts in the map of the object's class and follows the base maps
 * until one matches. Cursor refreshes and wait cursors leave through global function hooks, so a
 * test that installs a hook must set it back to null before it ends.
 */
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdTarget.h"

#include <gtest/gtest.h>

#include <QObject>

#include <string>
#include <vector>

namespace qv {
namespace {

constexpr UINT kIdOpen = 100;
constexpr UINT kIdShared = 200;
constexpr UINT kIdVirtual = 300;
constexpr UINT kIdUpdateOnly = 400;
constexpr UINT kIdOddSignature = 500;
constexpr UINT kIdExtra = 600;
constexpr UINT kIdExtraEx = 601;
constexpr UINT kIdDeclines = 700;
constexpr UINT kIdRangeFirst = 1000;
constexpr UINT kIdRangeLast = 1010;
// After this command and the next one, a handled request leaves the cursor alone, unlike the other
// commands tested.
constexpr UINT kIdCloseDocument = 0xE102;
constexpr UINT kIdKeepCursor = 0x51FF;
constexpr UINT kIdList = 3000;
// Notification codes can be negative. Routing compares their low 16 bits, so -2 is matched as
// 0xFFFE.
constexpr int kNmClick = -2;
constexpr int kNmDblClk = -3;
constexpr int kEnChange = 0x0300;

// Every handler records what it was called with.
class CRecordingTarget : public CCmdTarget {
public:
    // Holds the calls in the order they were made; tests compare the whole list, so an extra or
    // missing call fails too.
    std::vector<std::string> m_calls;
    void Record(const std::string& call) { m_calls.push_back(call); }
};

// Offers one handler for each signature under test. A void handler counts as having taken the
// request, except an update handler that asks for routing to continue; a BOOL handler decides
// through its return value.
class CBaseTarget : public CRecordingTarget {
public:
    void OnOpen() { Record("base open"); }
    void OnShared() { Record("base shared"); }
    virtual void OnVirtual() { Record("base virtual"); }
    void OnRange(UINT nID) { Record("range " + std::to_string(nID)); }
    void OnUpdateShared(CCmdUI* pCmdUI) { Record("update shared " + std::to_string(pCmdUI->m_nID)); }
    void OnUpdateOnly(CCmdUI*) { Record("update only"); }
    // Continuing the routing makes the dispatch report FALSE although this handler has run.
    void OnUpdatePassOn(CCmdUI* pCmdUI)
    {
        Record("update pass on");
        pCmdUI->ContinueRouting();
    }
    BOOL OnDeclines(UINT) { Record("declines"); return FALSE; }
    // Reads the extra argument as text, so the sender must pass a null-terminated character array.
    void OnExtra(void* pExtra) { Record(static_cast<const char*>(pExtra)); }
    BOOL OnExtraEx(void* pExtra) { Record(static_cast<const char*>(pExtra)); return FALSE; }
    // The value written through pResult reaches the sender by way of the AFX_NOTIFY it passed in.
    void OnListClick(NMHDR* pHeader, LRESULT* pResult)
    {
        Record("click from " + std::to_string(pHeader->idFrom));
        *pResult = 42;
    }
    BOOL OnListDblClk(UINT nID, NMHDR*, LRESULT*) { Record("double click " + std::to_string(nID)); return FALSE; }
    void OnEditChange() { Record("edit change"); }
    void OnReflectedChange() { Record("reflected change"); }

    DECLARE_MESSAGE_MAP()
};

// One id may have several entries, told apart by message and code: kIdShared has a command and an
// update entry, while kIdUpdateOnly has no command entry. The reflected entry names no id and is
// matched with id 0. The last entry, written by hand, pairs signature 99 with a null handler, so
// dispatch must refuse it and not call through it.
BEGIN_MESSAGE_MAP(CBaseTarget, CRecordingTarget)
    ON_COMMAND(kIdOpen, OnOpen)
    ON_COMMAND(kIdShared, OnShared)
    ON_COMMAND(kIdVirtual, OnVirtual)
    ON_COMMAND_RANGE(kIdRangeFirst, kIdRangeLast, OnRange)
    ON_UPDATE_COMMAND_UI(kIdShared, OnUpdateShared)
    ON_UPDATE_COMMAND_UI(kIdUpdateOnly, OnUpdateOnly)
    ON_UPDATE_COMMAND_UI(kIdOpen, OnUpdatePassOn)
    ON_COMMAND_EX(kIdDeclines, OnDeclines)
    ON_COMMAND_EXTRA(kIdExtra, OnExtra)
    ON_COMMAND_EXTRA_EX(kIdExtraEx, OnExtraEx)
    ON_NOTIFY(kNmClick, kIdList, OnListClick)
    ON_NOTIFY_EX(kNmDblClk, kIdList, OnListDblClk)
    ON_CONTROL(kEnChange, kIdList, OnEditChange)
    ON_CONTROL_REFLECT(kEnChange, OnReflectedChange)
    {WM_COMMAND, 0, kIdOddSignature, kIdOddSignature, 99, nullptr},
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
    // Has its own name and overrides nothing, so it wins over OnShared purely because the derived
    // map is searched first.
    void OnSharedHere() { Record("derived shared"); }
    // Has no entry in the derived map. The base entry stores a pointer to a virtual member, and
    // calling through that reaches this override.
    void OnVirtual() override { Record("derived virtual"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(kIdShared, OnSharedHere)
END_MESSAGE_MAP()

// Adds no map: its object routes through the maps of its bases.
class CPlainDerivedTarget : public CDerivedTarget {};

// Declares a map of its own with no entries.
class CEmptyMapTarget : public CBaseTarget {
    DECLARE_MESSAGE_MAP()
};

// With no entries between the two macros, the map holds just its end marker and the link to the
// base map.
BEGIN_MESSAGE_MAP(CEmptyMapTarget, CBaseTarget)
END_MESSAGE_MAP()

// The command-target part is not at the start of the object, as in dialogs
// whose first base is a Qt object.
class CQtFirstTarget : public QObject, public CCmdTarget {
public:
    // Read through this in OnProbe; a wrongly adjusted object pointer would not find the 7 here.
    int m_nValue = 7;
    const void* m_pSeenThis = nullptr;
    int m_nSeenValue = 0;
    void OnProbe()
    {
        m_pSeenThis = this;
        m_nSeenValue = m_nValue;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQtFirstTarget, CCmdTarget)
    ON_COMMAND(kIdOpen, OnProbe)
END_MESSAGE_MAP()

BOOL CmdTargetCommand(CCmdTarget& target, UINT nID)
{
    // With neither extra argument nor handler info, OnCmdMsg runs the handler it finds.
    return target.OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

BOOL Update(CCmdTarget& target, CCmdUI& ui)
{
    // The update object travels as the extra argument, and the id is taken from it so that the two
    // cannot disagree.
    return target.OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
}

using Calls = std::vector<std::string>;

TEST(CmdTargetTest, RangeEntryTakesItsBoundsAndNothingOutside)
{
    CBaseTarget target;
    // Tries 999, 1000, 1010 and 1011: both bounds belong to the range and their outer neighbours
    // do not.
    for (UINT nID : {kIdRangeFirst - 1, kIdRangeFirst, kIdRangeLast, kIdRangeLast + 1})
        EXPECT_EQ(CmdTargetCommand(target, nID), nID >= kIdRangeFirst && nID <= kIdRangeLast) << nID;
    EXPECT_EQ(target.m_calls, (Calls{"range 1000", "range 1010"}));
}

TEST(CmdTargetTest, DerivedMapWinsAndBaseMapsStillAnswerTheRest)
{
    // This class has no map, so its lookup starts in CDerivedTarget's and goes on to
    // CBaseTarget's. The unknown id 12345 runs through the whole chain and ends with FALSE.
    CPlainDerivedTarget target;
    EXPECT_TRUE(CmdTargetCommand(target, kIdShared));
    EXPECT_TRUE(CmdTargetCommand(target, kIdOpen));
    EXPECT_TRUE(CmdTargetCommand(target, kIdVirtual)); // bound in the base, overridden below it
    EXPECT_FALSE(CmdTargetCommand(target, 12345));
    EXPECT_EQ(target.m_calls, (Calls{"derived shared", "base open", "derived virtual"}));

    // The same two ids on a plain base object show that the derived entries and overrides do not
    // leak into the base.
    CBaseTarget base;
    CmdTargetCommand(base, kIdShared);
    CmdTargetCommand(base, kIdVirtual);
    EXPECT_EQ(base.m_calls, (Calls{"base shared", "base virtual"}));
}

TEST(CmdTargetTest, EmptyOwnMapDispatchesExactlyAsItsBase)
{
    CBaseTarget base;
    CEmptyMapTarget target;
    // The first entry is already the end marker, so each lookup has to move on to the base map.
    EXPECT_EQ(static_cast<CCmdTarget&>(target).GetMessageMap()->lpEntries->nSig, UINT_PTR(AfxSig_end));
    // Sends the same ids to both objects, including a declining handler and an unknown id, so that
    // results and logs can be compared side by side.
    for (UINT nID : {kIdOpen, kIdShared, kIdVirtual, kIdRangeFirst, kIdDeclines, UINT(12345)})
        EXPECT_EQ(CmdTargetCommand(target, nID), CmdTargetCommand(base, nID)) << nID;
    EXPECT_EQ(target.m_calls, base.m_calls);
}

TEST(CmdTargetTest, RootMapHandlesNothing)
{
    class CBareTarget : public CCmdTarget {} target;
    // A null base map is what ends the walk up the chain.
    EXPECT_EQ(target.GetMessageMap()->pBaseMap, nullptr);
    EXPECT_EQ(target.GetMessageMap()->lpEntries->nSig, UINT_PTR(AfxSig_end));
    EXPECT_FALSE(CmdTargetCommand(target, kIdOpen));
}

TEST(CmdTargetTest, UpdateRequestsAndCommandsUseTheirOwnEntries)
{
    CBaseTarget target;
    CCmdUI ui;
    ui.m_nID = kIdUpdateOnly;
    EXPECT_TRUE(Update(target, ui));
    // The id exists, but only for updates, so as a command it finds no entry.
    EXPECT_FALSE(CmdTargetCommand(target, kIdUpdateOnly));

    ui.m_nID = kIdShared;
    EXPECT_TRUE(Update(target, ui));
    EXPECT_EQ(target.m_calls, (Calls{"update only", "update shared 200"}));

    // An update request without an update object has nothing to update.
    EXPECT_TRUE(target.OnCmdMsg(kIdShared, CN_UPDATE_COMMAND_UI, nullptr, nullptr));
    // The request above was reported as handled, yet no handler ran: the log still has its two
    // earlier calls.
    EXPECT_EQ(target.m_calls.size(), 2u);
}

TEST(CmdTargetTest, UpdateHandlerThatContinuesRoutingDeclinesAndFlagIsCleared)
{
    CBaseTarget target;
    CCmdUI ui;
    ui.m_nID = kIdOpen;
    EXPECT_FALSE(Update(target, ui));
    // The flag is cleared after it has been read, so the same update object can be used for the
    // next request.
    EXPECT_FALSE(ui.m_bContinueRouting);
    EXPECT_EQ(target.m_calls, (Calls{"update pass on"}));
}

TEST(CmdTargetTest, ProbeFillsHandlerInfoAndRunsNothing)
{
    int nRefreshes = 0;
    // The hook is a plain function pointer, so its lambda can capture nothing. It reaches the
    // local counter through this static pointer.
    static int* s_pRefreshes = nullptr;
    s_pRefreshes = &nRefreshes;
    AfxGetFrameworkHooks().pfnRefreshCursorAfterCommand = [](CCmdTarget*) { ++*s_pRefreshes; };

    CDerivedTarget target;
    // Passing a handler info turns the dispatch into a question: it reports the target and handler
    // it would have used.
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(target.OnCmdMsg(kIdShared, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    // Handlers are stored as members of CCmdTarget, so the expected one is cast the same way
    // before the comparison.
    EXPECT_TRUE(info.pmf == AfxStoreHandler(static_cast<void (CCmdTarget::*)()>(&CDerivedTarget::OnSharedHere)));

    AFX_CMDHANDLERINFO missing{};
    EXPECT_FALSE(target.OnCmdMsg(12345, CN_COMMAND, nullptr, &missing));
    EXPECT_EQ(missing.pTarget, nullptr);

    EXPECT_TRUE(target.m_calls.empty());
    EXPECT_EQ(nRefreshes, 0);
    // The hook outlives the test. Left in place, it would count through a pointer to a local
    // variable that no longer exists.
    AfxGetFrameworkHooks().pfnRefreshCursorAfterCommand = nullptr;
}

TEST(CmdTargetTest, HandlersAreCalledOnTheirOwnObjectWhenTheTargetPartIsNotFirst)
{
    CQtFirstTarget target;
    CCmdTarget* pTarget = &target;
    // As void pointers the two addresses are compared unadjusted. If they were equal, the checks
    // below would pass without testing the adjustment.
    ASSERT_NE(static_cast<void*>(pTarget), static_cast<void*>(&target)) << "the layout this test is about";
    EXPECT_TRUE(CmdTargetCommand(*pTarget, kIdOpen));
    // The call starts from the CCmdTarget part, so the handler sees the full object only if this
    // is moved back to its start.
    EXPECT_EQ(target.m_pSeenThis, &target);
    EXPECT_EQ(target.m_nSeenValue, 7);
}

TEST(CmdTargetTest, HandlerResultsAndExtraArgumentsPassThrough)
{
    CBaseTarget target;
    EXPECT_FALSE(CmdTargetCommand(target, kIdDeclines)); // the handler lets the next target try

    // A modifiable array is used because the extra argument is a void pointer, which a string
    // literal does not convert to.
    char text[] = "extra";
    EXPECT_TRUE(target.OnCmdMsg(kIdExtra, CN_COMMAND, text, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(kIdExtraEx, CN_COMMAND, text, nullptr));

    EXPECT_FALSE(CmdTargetCommand(target, kIdOddSignature)); // an unknown signature calls nothing
    EXPECT_EQ(target.m_calls, (Calls{"declines", "extra", "extra"}));
}

TEST(CmdTargetTest, NotificationsRouteByMessageAndLow16BitsOfTheirCode)
{
    CBaseTarget target;
    NMHDR header{nullptr, kIdList, UINT(kNmClick)};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    // Packs the message into the upper 16 bits and the code into the lower. WM_NOTIFY, 0x4E, with
    // -2 gives 0x4EFFFE; without the mask, the sign bits of the code would overwrite the message.
    auto notifyCode = [](UINT nMsg, int nCode) { return int((nMsg << 16) | (UINT(nCode) & 0xFFFF)); };

    EXPECT_TRUE(target.OnCmdMsg(kIdList, notifyCode(WM_NOTIFY, kNmClick), &notify, nullptr));
    EXPECT_EQ(result, 42);
    // The handler runs and is logged but returns FALSE. The next request also gives FALSE, but
    // there id 3001 matches no entry and nothing is logged.
    EXPECT_FALSE(target.OnCmdMsg(kIdList, notifyCode(WM_NOTIFY, kNmDblClk), &notify, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(kIdList + 1, notifyCode(WM_NOTIFY, kNmClick), &notify, nullptr));

    // A control notification sent as a command, and the same reflected to the control.
    EXPECT_TRUE(target.OnCmdMsg(kIdList, kEnChange, nullptr, nullptr));
    // A reflected request must carry id 0 to match its entry; the same code with the control's id
    // is refused below.
    EXPECT_TRUE(target.OnCmdMsg(0, notifyCode(WM_REFLECT_BASE + WM_COMMAND, kEnChange), nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(kIdList, notifyCode(WM_REFLECT_BASE + WM_COMMAND, kEnChange), nullptr, nullptr));

    EXPECT_EQ(target.m_calls, (Calls{"click from 3000", "double click 3000", "edit change", "reflected change"}));
}

class CmdTargetCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is static and survives from test to test, so it is emptied before the hook is
        // installed.
        s_refreshed.clear();
        AfxGetFrameworkHooks().pfnRefreshCursorAfterCommand = [](CCmdTarget* pTarget) {
            s_refreshed.push_back(pTarget);
        };
    }
    void TearDown() override { AfxGetFrameworkHooks().pfnRefreshCursorAfterCommand = nullptr; }

    // Static so that the hook's lambda, which cannot capture, is able to reach it.
    static inline std::vector<CCmdTarget*> s_refreshed;
};

TEST_F(CmdTargetCursorTest, CommandsRefreshTheTargetsCursorExceptClosingAndNotifications)
{
    CBaseTarget target;
    CmdTargetCommand(target, kIdOpen);
    CmdTargetCommand(target, kIdDeclines);
    // Two entries are expected: the cursor is refreshed even after the handler that declined.
    EXPECT_EQ(s_refreshed, (std::vector<CCmdTarget*>{&target, &target}));

    s_refreshed.clear();
    CCmdUI ui;
    ui.m_nID = kIdShared;
    // Both this update and the notification below run a handler, so an empty list shows that it is
    // the kind of request that prevents the refresh.
    Update(target, ui);
    NMHDR header{nullptr, kIdList, UINT(kNmClick)};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    target.OnCmdMsg(kIdList, int((WM_NOTIFY << 16) | (UINT(kNmClick) & 0xFFFF)), &notify, nullptr);
    EXPECT_TRUE(s_refreshed.empty());
}

class CClosingTarget : public CCmdTarget {
public:
    // Counts the runs, to tell a handler that ran without a refresh from one that was not called.
    int m_nRuns = 0;
    void OnRun() { ++m_nRuns; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClosingTarget, CCmdTarget)
    ON_COMMAND(kIdCloseDocument, OnRun)
    ON_COMMAND(kIdKeepCursor, OnRun)
END_MESSAGE_MAP()

TEST_F(CmdTargetCursorTest, ClosingTheDocumentAndTheKeepCursorCommandLeaveTheCursor)
{
    CClosingTarget target;
    EXPECT_TRUE(CmdTargetCommand(target, kIdCloseDocument));
    EXPECT_TRUE(CmdTargetCommand(target, kIdKeepCursor));
    EXPECT_EQ(target.m_nRuns, 2);
    EXPECT_TRUE(s_refreshed.empty());
}

TEST(CmdTargetTest, WaitCursorGoesToTheApplicationWhenThereIsOne)
{
    CBaseTarget target;
    // Needs the wait cursor hook to be null at this point, which is why tests that set a hook
    // clear it again.
    target.BeginWaitCursor(); // no application: nothing happens
    target.EndWaitCursor();

    // Static storage can be used by the lambda without a capture; it is cleared first in case the
    // test is repeated in one process.
    static std::vector<int> s_codes;
    s_codes.clear();
    AfxGetFrameworkHooks().pfnAppDoWaitCursor = [](int nCode) { s_codes.push_back(nCode); };
    target.BeginWaitCursor();
    target.EndWaitCursor();
    AfxGetFrameworkHooks().pfnAppDoWaitCursor = nullptr;
    // Beginning sends 1 and ending sends -1, so a matched pair adds up to zero.
    EXPECT_EQ(s_codes, (std::vector<int>{1, -1}));
}

} // namespace
} // namespace qv
