// A Ctrl press on an object of the score takes the object's tool, and the
// main window then shows the palette on it, as after a click on a tool
// button, unless the user turned that off in the preferences.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/MainFrm.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Chunk.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Score.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Palettes/PaletteSelectorDlg.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv {
namespace {

// The view's client point at the middle of the first drawn object that has a
// palette tool, and that tool; no tool when the score draws none.
std::pair<CPoint, int> PickableObjectOf(CQuavermill4View* pView, CScore* pScore)
{
    // The context is synced before the pool is read, because the loop below takes positions out of
    // its entries.
    ScoreContext* pContext = pView->GetContext();
    pContext->EnsureSynced();
    CGraphicEntryPool& pool = pScore->GetRecordPools()->entries;
    // The loop runs over the pool's capacity, not over a count of entries in use, so it can meet
    // slots that hold no object.
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        ChunkGraphicEntry& entry = pool[i];
        // An entry without a chunk or an owner has to be passed over here: both are used below,
        // the chunk to ask for its tool and the owner as the staff line.
        if (entry.pool == nullptr || entry.chunk == nullptr || entry.owner == nullptr)
            continue;
        // The hit is put together by hand from the entry, so the object can be asked for its tool
        // without a mouse position to find it by.
        CDrawnItem hit;
        hit.chunk = entry.chunk;
        hit.owner = entry.owner;
        hit.flags = unsigned(entry.entryFlags);
        const int nTool = entry.chunk->GetToolId(&hit);
        if (nTool == 0)
            continue;
        CDrawContext& draw = pContext->GetDrawContext();
        // The staff line is set first, then the origin is moved to it, and only then is GetOriginX
        // read for the result.
        draw.SetCurrentStaffLine(entry.owner);
        draw.SetOriginToStaffLine();
        const CPoint scroll = pView->GetScrollPosition();
        // The entry's middle, in pixels, less the scroll, plus the ruler. With left 100 and right
        // 300, 200 is added to the origin; a pixel of 400 under a scroll of 50 and a ruler of 20
        // comes out at 370.
        return {CPoint(draw.ToPixels(draw.GetOriginX() + (entry.left + entry.right) / 2) - scroll.x + pView->GetRulerLeft(),
                       draw.FinePositionToY((entry.top + entry.bottom) / 2) - scroll.y + pView->GetRulerTop()),
                nTool};
    }
    // Tool 0 tells the caller that nothing was found; the point means nothing then.
    return {CPoint(), 0};
}

// The dialog object may not exist, may have no window yet, or may be hidden; the three checks run
// in that order so that none touches a null pointer.
bool PaletteShown(CMainFrame* pFrame)
{
    CPaletteSelectorDlg* pSelector = pFrame->GetPaletteSelector();
    return pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr && pSelector->IsWindowVisible();
}

TEST(PaletteToolPickTest, ACtrlPickShowsThePaletteUnlessTheUserTurnedThatOff)
{
    testing::NewScoreDocument();
    ASSERT_FALSE(testing::OpenScoreDocuments().empty());
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(testing::OpenScoreDocuments().back());
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = testing::ScorePaneOf(pDocument);
    ASSERT_NE(pView, nullptr);
    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    IPropertiesOwner* pProperties = testing::TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    // Found once and used by both passes, so a pass must neither scroll the view nor change the
    // score.
    const auto [at, nTool] = PickableObjectOf(pView, pDocument->GetScore());
    ASSERT_NE(nTool, 0) << "a new score draws its clef";

    for (const bool bTurnedOff : {true, false}) {
        SCOPED_TRACE(bTurnedOff);
        pProperties->SetLocalBool(PROP_NO_SELECTOR_ON_TOOL_CLICK, bTurnedOff ? TRUE : FALSE);
        pFrame->ShowPaletteSelector(FALSE);
        CPaletteManager& palette = GetPaletteManager();
        palette.ClearToolSelection(TRUE);
        // Each pass starts in delete mode with no tool chosen, so the insert mode and the selected
        // flag checked below must come from the pick itself.
        palette.SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
        ASSERT_FALSE(PaletteShown(pFrame));

        pView->OnMouseMove(0, at);
        // Control is held at the press, which is what makes this a pick; the move before it puts
        // the mouse on the object first.
        pView->OnLButtonDown(MK_LBUTTON | MK_CONTROL, at);
        pView->OnLButtonUp(0, at);
        testing::RunPostedTasks();
        EXPECT_NE(GetToolFlags(nTool) & TOOL_SELECTED, 0) << nTool;
        EXPECT_EQ(palette.GetMode() & PM_PALETTE_MASK, PM_INSERT);
        // The tool and the mode change in both passes; the preference decides about the palette
        // alone.
        EXPECT_EQ(PaletteShown(pFrame), !bTurnedOff);
    }
    // Two picks leave nothing to undo: taking a tool must not edit the score.
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), 0);
    pFrame->ShowPaletteSelector(FALSE);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
