// Templates whose filter names several extensions answer for each of them,
// in any case; an open document is found by its file; a part taken into a
// new document opens in a score window of its own, or the user is told that
// none could be made.
#include "ScoreWindowKit.h"

#include "Score/Part.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

// Checks document templates from matching a path to opening a window. MatchDocType is first asked
// on two templates built on their own, without a main frame; the later tests use a scene that
// opens a score fixture and then match, or take a part, through the scene's template. Creation is
// judged by the returned document, the number of subwindows and the collected messages. Pending
// events are processed after a creation, before windows are compared or messages read.
TEST(MultiExtDocTemplateTest, EveryExtensionOfTheFilterMatchesInAnyCase)
{
    // In MFC a template constructed during static initialisation loads its resource string later.
    // With the flag cleared the constructor loads it at once, and the filter extensions matched
    // below come from that string.
    CDocManager::bStaticInit = FALSE;
    // The MIDI views' template (".mid;.midi;.rmi") and the score template (".roz").
    CMultiExtDocTemplate midi(20753, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame),
                              RUNTIME_CLASS(CQuavermill4View));
    CQuavermillMultiDocTemplate score(129, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame),
                                      RUNTIME_CLASS(CQuavermill4View));
    // The last extension counts, and it counts whole: .mid2 and .mi miss the MIDI filter, and
    // a.mid.roz belongs to the score template. A path that matches nothing still gets
    // yesAttemptForeign, so that answer does not mean the extension is known.
    const struct {
        const char* path;
        CDocTemplate::Confidence midi;
        CDocTemplate::Confidence score;
    } cases[] = {
        {"/music/song.mid", CDocTemplate::yesAttemptNative, CDocTemplate::yesAttemptForeign},
        {"/music/song.MIDI", CDocTemplate::yesAttemptNative, CDocTemplate::yesAttemptForeign},
        {"/music/song.rmi", CDocTemplate::yesAttemptNative, CDocTemplate::yesAttemptForeign},
        {"/music/song.mid2", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"/music/song.mi", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"/music/song", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptForeign},
        {"/music/Etude.ROZ", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptNative},
        {"/music/a.mid.roz", CDocTemplate::yesAttemptForeign, CDocTemplate::yesAttemptNative},
    };
    // The out pointer starts at a real document, so finding it null afterwards shows that
    // MatchDocType clears it when no open document matches.
    CQuavermill4Doc stale;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CDocument* pMatch = &stale;
        EXPECT_EQ(midi.MatchDocType(c.path, pMatch), c.midi);
        EXPECT_EQ(pMatch, nullptr);
        EXPECT_EQ(score.MatchDocType(c.path, pMatch), c.score);
    }
}

TEST(MultiExtDocTemplateTest, AnOpenScoreIsFoundByItsFile)
{
    ScoreWindowScene scene;
    const std::string path = RozFixture("score-notation");
    CQuavermill4Doc* pDocument = scene.Open(path);
    ASSERT_NE(pDocument, nullptr);
    CDocument* pMatch = nullptr;
    EXPECT_EQ(scene.m_pTemplate->MatchDocType(path.c_str(), pMatch), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(pMatch, pDocument);
    // The same file through another way of writing its path.
    const std::string other = std::string(QV_ROZ_FIXTURE_DIR) + "/../roz/./score-notation.roz";
    EXPECT_EQ(scene.m_pTemplate->MatchDocType(other.c_str(), pMatch), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(pMatch, pDocument);
}

TEST(MultiExtDocTemplateTest, APartTakenIntoANewDocumentOpensInAScoreWindow)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pSource = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pSource, nullptr);
    CScore* pScore = pSource->GetScore();
    // The part goes in at index 1, behind the fixture's single part. Its own name lets the copy be
    // told from part 0.
    pScore->InsertPartUndoable(pSource->GetTransaction(), 1);
    pScore->GetPart(1)->SetName("Second");
    ASSERT_EQ(pScore->GetPartCount(), 2);

    CScoreWindowDoc* pNew = scene.m_pTemplate->CreateDocumentFromPart(pSource, pScore->GetPart(1));
    qv::testing::ProcessPendingEvents();
    ASSERT_NE(pNew, nullptr);
    ASSERT_NE(pNew->GetScore(), nullptr);
    // The taken part arrives alone, so index 1 in the source becomes index 0 in the new score.
    ASSERT_EQ(pNew->GetScore()->GetPartCount(), 1);
    EXPECT_STREQ(pNew->GetScore()->GetPart(0)->GetName().GetString(), "Second");
    // The new document has no file yet and does not count as changed, although it already holds a
    // part.
    EXPECT_TRUE(pNew->GetPathName().IsEmpty());
    EXPECT_FALSE(pNew->IsModified());
    CQuavermill4View* pView = ScoreWindowScene::PaneView(pNew, 1);
    ASSERT_NE(pView, nullptr);
    EXPECT_NE(ScoreWindowScene::FrameOf(pView), nullptr);
    EXPECT_NE(pView->GetContext(), nullptr);
    // The part was copied, not moved: the source still has both.
    EXPECT_EQ(pScore->GetPartCount(), 2);

    // A source without a score opens nothing and leaves no window.
    const int nWindows = int(scene.m_pMainFrame->m_pArea->subWindowList().size());
    CQuavermill4Doc empty;
    EXPECT_EQ(scene.m_pTemplate->CreateDocumentFromPart(&empty, nullptr), nullptr);
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(int(scene.m_pMainFrame->m_pArea->subWindowList().size()), nWindows);
    // This refusal is silent, unlike the failures in the next test, which are reported to the
    // user.
    EXPECT_TRUE(qv::testing::ScoreWindowMessages().empty());
}

TEST(MultiExtDocTemplateTest, ANewDocumentOrWindowThatCannotBeMadeSaysSoAndLeavesNothingOpen)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pSource = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pSource, nullptr);
    const int nWindows = int(scene.m_pMainFrame->m_pArea->subWindowList().size());
    // A template whose documents are no scores, and one without a frame.
    const struct {
        CRuntimeClass* pDocClass;
        CRuntimeClass* pFrameClass;
        const char* pszCase;
    } cases[] = {{RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CEMFFrame), "no score document"},
                 {RUNTIME_CLASS(CQuavermill4Doc), nullptr, "no frame"}};
    for (const auto& c : cases) {
        // The message list is shared by the whole program; without clearing it the second pass
        // would also see the first pass's message.
        qv::testing::ScoreWindowMessages().clear();
        CQuavermillMultiDocTemplate broken(129, c.pDocClass, c.pFrameClass, RUNTIME_CLASS(CQuavermill4View));
        EXPECT_EQ(broken.CreateDocumentFromPart(pSource, pSource->GetScore()->GetPart(0)), nullptr) << c.pszCase;
        qv::testing::ProcessPendingEvents();
        EXPECT_EQ(qv::testing::ScoreWindowMessages(),
                  std::vector<std::string>{"Failed to create an empty document."}) << c.pszCase;
        // A null position means the template's document list is empty, so a document made before
        // the failure must have been taken off it again.
        EXPECT_EQ(broken.GetFirstDocPosition(), nullptr) << c.pszCase;
        EXPECT_EQ(int(scene.m_pMainFrame->m_pArea->subWindowList().size()), nWindows) << c.pszCase;
    }
}

} // namespace
} // namespace qv
