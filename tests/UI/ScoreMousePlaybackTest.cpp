// Presses in the score pane while its document plays: a press in either
// paste mode pastes nothing; once the playing stops, the same press pastes.
#include "DrivenPlaybackFixture.h"
#include "Ids/CommandIds.h"
#include "ScoreWindowKit.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

// The palette modes and the clipboard belong to the application and outlive a window, so the
// fixture empties them before and after each test. A paste mode or a copied chord left over from
// another test would change what a press does here.
class ScoreMousePlaybackTest : public qv::testing::DrivenPlaybackFixture {
protected:
    void SetUp() override
    {
        DrivenPlaybackFixture::SetUp();
        GetPaletteManager().ResetForTesting();
        CScoreClipboard::ForApplication().Clear();
    }
    void TearDown() override
    {
        GetPaletteManager().ResetForTesting();
        CScoreClipboard::ForApplication().Clear();
        DrivenPlaybackFixture::TearDown();
    }
};

TEST_F(ScoreMousePlaybackTest, APasteClickWhilePlayingPastesNothingAndPastesOnceStopped)
{
    ScoreWindowScene scene{1400, 1000};
    const qv::testing::EditedScorePane pane = qv::testing::OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    ASSERT_NE(pane.pDocument->GetMidi(), nullptr);
    ScoreWindowScene::FrameOf(pane.pView)->SetActiveView(pane.pView);
    pane.pView->Invalidate(FALSE);
    ProcessPendingEvents();
    pane.pContext->EnsureSynced();

    // The leftmost drawn chord, copied.
    ChunkGraphicEntry* pChord = nullptr;
    CGraphicEntryPool& pool = pane.pScore->GetRecordPools()->entries;
    // The pool is walked over its whole capacity, so free slots come by too. A null pool pointer
    // marks such a slot, and it is tested before the chunk is looked at.
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        ChunkGraphicEntry& entry = pool[i];
        if (entry.pool != nullptr && dynamic_cast<CStemChunk*>(entry.chunk) != nullptr &&
            (pChord == nullptr || entry.left < pChord->left))
            pChord = &entry;
    }
    ASSERT_NE(pChord, nullptr);
    pane.pContext->GetSelection()->AddDrawnItem(pChord);
    GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, PM_SELECT);
    pane.pContext->Copy();
    ASSERT_FALSE(CScoreClipboard::ForApplication().IsEmpty());
    // The press goes just right of the chord, on the staff.
    CDrawContext& draw = pane.pContext->GetDrawContext();
    draw.SetCurrentStaffLine(pChord->owner);
    draw.SetOriginToStaffLine();
    const CPoint scroll = pane.pView->GetScrollPosition();
    // The point is worked out in document pixels, then moved into the view by taking off the
    // scroll position and adding the ruler's size. It lies 12 pixels right of the chord's right
    // edge, at half its height.
    const CPoint at(draw.ToPixels(draw.GetOriginX() + pChord->right) + 12 - scroll.x + pane.pView->GetRulerLeft(),
                    draw.FinePositionToY((pChord->top + pChord->bottom) / 2) - scroll.y + pane.pView->GetRulerTop());
    // Each press begins with a move to the same point, so the view has followed the pointer there
    // in the new mode before the button goes down. The undo count is compared after the pending
    // events have run.
    const auto press = [&](DWORD nMode) {
        GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, nMode);
        pane.pView->OnMouseMove(0, at);
        pane.pView->OnLButtonDown(MK_LBUTTON, at);
        pane.pView->OnLButtonUp(0, at);
        ProcessPendingEvents();
    };
    // Counted after the copy, so only the presses can change the number.
    const int nSteps = pane.pDocument->GetHistory().GetUndoCount();

    GetCommandRegistry().FindAction(ID_PLAY_PAUSE)->trigger();
    ASSERT_TRUE(GetMidiPlayback()->IsPlaying());
    ASSERT_TRUE(pane.pContext->IsPlaying());
    for (const DWORD nMode : {PM_PASTE, PM_PASTE_REPLACE}) {
        press(nMode);
        EXPECT_EQ(pane.pDocument->GetHistory().GetUndoCount(), nSteps) << nMode;
    }
    GetCommandRegistry().FindAction(ID_STOP)->trigger();
    ASSERT_FALSE(pane.pContext->IsPlaying());
    // Same point and same clipboard as before: the one new step shows that the earlier presses
    // failed to paste because of the playing, not because the point was a bad one.
    press(PM_PASTE);
    EXPECT_EQ(pane.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
}

} // namespace
} // namespace qv
