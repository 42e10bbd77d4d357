/*
 * Checks tables and objects that must be in place before any window is created. The first test
 * walks from each class's message map through pBaseMap towards the root map, counting the entries
 * of each table up to its end mark on the way. Both loops are bounded, so a broken chain or table
 * gives a failed check and not a hang. The second test reads the fixed handles and the default
 * rectangle that are static members of the window classes.
 */
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Controls/SplitterWnd.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Document/ScrollView.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qv;

namespace {

// Reaches a class's own map without an object of the class.
template <typename T>
struct StartupTablesMapOf : T {
    // The call is qualified with T, so the result is the map of T itself. Nothing is ever
    // constructed, which lets the test cover window classes without creating a window.
    static const AFX_MSGMAP* Get() { return T::GetThisMessageMap(); }
};

struct RootTarget : CCmdTarget {
    static const AFX_MSGMAP* Root() { return CCmdTarget::GetThisMessageMap(); }
};

struct NamedMap {
    const char* name;
    const AFX_MSGMAP* pMap;
};

} // namespace

// Every window class of the library routes, in the end, through the root
// map, which handles nothing; an unterminated array or a loop in the chain
// would send dispatch past the tables.
TEST(StartupTablesTest, EveryMessageMapChainEndsAtTheRoot)
{
    const AFX_MSGMAP* pRoot = RootTarget::Root();
    ASSERT_EQ(pRoot->pBaseMap, nullptr);
    // The walk below stops on reaching the root and does not scan its entries, so the end mark of
    // the root table is checked here.
    EXPECT_EQ(pRoot->lpEntries[0].nSig, UINT_PTR(AfxSig_end));

    const NamedMap maps[] = {
        {"CWnd", StartupTablesMapOf<CWnd>::Get()},
        {"CFrameWnd", StartupTablesMapOf<CFrameWnd>::Get()},
        {"CMDIFrameWnd", StartupTablesMapOf<CMDIFrameWnd>::Get()},
        {"CMDIChildWnd", StartupTablesMapOf<CMDIChildWnd>::Get()},
        {"CView", StartupTablesMapOf<CView>::Get()},
        {"CScrollView", StartupTablesMapOf<CScrollView>::Get()},
        {"CFormView", StartupTablesMapOf<CFormView>::Get()},
        {"CDialog", StartupTablesMapOf<CDialog>::Get()},
        {"CCommonDialog", StartupTablesMapOf<CCommonDialog>::Get()},
        {"CPrintDialog", StartupTablesMapOf<CPrintDialog>::Get()},
        {"CSliderCtrl", StartupTablesMapOf<CSliderCtrl>::Get()},
        {"CSpinButtonCtrl", StartupTablesMapOf<CSpinButtonCtrl>::Get()},
        {"CStatic", StartupTablesMapOf<CStatic>::Get()},
        {"CTabCtrl", StartupTablesMapOf<CTabCtrl>::Get()},
        {"CTreeCtrl", StartupTablesMapOf<CTreeCtrl>::Get()},
        {"CSplitterWnd", StartupTablesMapOf<CSplitterWnd>::Get()},
    };
    for (const NamedMap& map : maps) {
        const AFX_MSGMAP* pMap = map.pMap;
        int nDepth = 0;
        // A chain with a loop never reaches a null pBaseMap. It leaves after 16 steps on a map
        // other than the root, and the comparison after the loop fails. A class nested deeper than
        // that would need a larger limit.
        for (; pMap->pBaseMap != nullptr && nDepth < 16; pMap = pMap->pBaseMap, ++nDepth) {
            int nEntries = 0;
            // A table passes with at most 63 entries before its end mark, so a longer one needs
            // both 64s raised.
            while (pMap->lpEntries[nEntries].nSig != UINT_PTR(AfxSig_end) && nEntries < 64)
                ++nEntries;
            EXPECT_LT(nEntries, 64) << map.name << " at depth " << nDepth;
        }
        EXPECT_EQ(pMap, pRoot) << map.name;
    }
    // The window maps hang below the window class's map.
    EXPECT_EQ(StartupTablesMapOf<CDialog>::Get()->pBaseMap, StartupTablesMapOf<CWnd>::Get());
    // Together with the line above this fixes the exact chain for a dialog: CDialog, CWnd, root.
    EXPECT_EQ(StartupTablesMapOf<CWnd>::Get()->pBaseMap, pRoot);
}

TEST(StartupTablesTest, ProcessWideWindowObjectsHoldTheirValues)
{
    // These handles are marker values for the stacking order and not real windows. The cast to a
    // signed integer lets -1 and -2 be compared as numbers.
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndTop.GetSafeHwnd()), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndBottom.GetSafeHwnd()), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndTopMost.GetSafeHwnd()), -1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CWnd::wndNoTopMost.GetSafeHwnd()), -2);
    EXPECT_EQ(CFrameWnd::rectDefault, CRect(400, 400, 800, 800));
}
