// The score document's commands as the registry runs them for the active
// score window: while nothing plays or shows the score's MIDI model,
// playback, the MIDI views, conversion and the playback styles are disabled
// and do nothing; recording is never enabled.
#include "ScoreWindowKit.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

QVQtAction* ScoreDocumentAction(int nID)
{
    QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
    EXPECT_NE(pAction, nullptr) << nID;
    return pAction;
}

TEST(ScoreDocumentCommands, WithoutAPlayerPlaybackAndMidiCommandsAreDisabledAndDoNothing)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    // The opened score has its model, which nothing plays yet.
    ASSERT_NE(pDocument->GetMidi(), nullptr);
    GetCommandRegistry().UpdateAllActions();
    for (int nID : {32869, 32870, 32871, 32881, 32872, 32890, 33133, 33134, 33131, 33132, 22466, 32800, 32794,
                    22442, 33176, 22459}) {
        EXPECT_FALSE(ScoreDocumentAction(nID)->isEnabled()) << nID;
        EXPECT_FALSE(ScoreDocumentAction(nID)->isChecked()) << nID;
    }
    // Space (32922 has no update rule) reaches the document and changes nothing.
    const int nCounter = pDocument->GetScore()->GetChangeCounter();
    ScoreDocumentAction(32922)->trigger();
    ScoreDocumentAction(22411)->trigger();
    EXPECT_EQ(pDocument->GetScore()->GetChangeCounter(), nCounter);
    EXPECT_FALSE(pDocument->IsModified());
}

} // namespace
} // namespace qv
