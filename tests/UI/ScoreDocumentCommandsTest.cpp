// The score document's commands as the registry runs them for the active
// score window: Play-Pause, Stop and Rewind play the score's MIDI model;
// while nothing shows the model, the MIDI views, conversion and the
// playback styles are disabled and do nothing; recording is never enabled;
// while the jukebox plays, the score's playback commands are greyed out and
// do nothing.
#include "ScoreWindowKit.h"

#include "DrivenPlaybackFixture.h"
#include "Ids/CommandIds.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "Shell/Jukebox.h"
#include "MIDI/Midi.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "Score/Score.h"
#include "UI/MidiViews/MidiKaraokeView.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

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

TEST(ScoreDocumentCommands, PlaybackCommandsPlayTheModelAndTheOthersAreDisabled)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetMidi(), nullptr);
    GetCommandRegistry().UpdateAllActions();
    for (int nID : {ID_PLAY_PAUSE, ID_STOP, ID_REWIND, ID_SET_PLAY_RANGE, ID_PIANO_ROLL, ID_EVENT_LIST,
                    ID_MIDI_OVERVIEW, ID_KARAOKE_VIEW, ID_PLAYBACK_CONSOLE, ID_RANDOMIZER, ID_SWING})
        EXPECT_TRUE(ScoreDocumentAction(nID)->isEnabled()) << nID;
    for (int nID :
         {ID_CONVERT_MIDI_TO_ROZ, ID_DRUM_TRACK_PATTERN, ID_RECORD, ID_RECORD_NEW_TRACK, ID_RECORD_STEP_TIME}) {
        EXPECT_FALSE(ScoreDocumentAction(nID)->isEnabled()) << nID;
        EXPECT_FALSE(ScoreDocumentAction(nID)->isChecked()) << nID;
    }

    // Play-Pause plays, again pauses where it stands; Stop goes back to the
    // start. Nothing of this changes the score.
    InstallMultimediaTimerHooks();
    const int nCounter = pDocument->GetScore()->GetChangeCounter();
    ScoreDocumentAction(ID_PLAY_PAUSE)->trigger();
    CMidiPlayback* pPlayback = GetMidiPlayback();
    EXPECT_TRUE(pPlayback->IsPlaying());
    EXPECT_TRUE(IsTimerRunning16());
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pDocument->GetMidi());
    EXPECT_EQ(pPlayback->GetPlayer(), pPlayer);
    ScoreDocumentAction(ID_PLAY_PAUSE_ALSO)->trigger();
    EXPECT_FALSE(pPlayback->IsPlaying());
    EXPECT_FALSE(IsTimerRunning16());
    EXPECT_FALSE(pPlayer->IsAtStart());
    ScoreDocumentAction(ID_STOP)->trigger();
    EXPECT_TRUE(pPlayer->IsAtStart());
    EXPECT_EQ(pDocument->GetScore()->GetChangeCounter(), nCounter);
    EXPECT_FALSE(pDocument->IsModified());
}

TEST(ScoreDocumentCommands, TheMidiViewsDialogClosedChangesNothing)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    const int nCounter = pDocument->GetScore()->GetChangeCounter();
    QString strTitle;
    QTimer::singleShot(0, [&strTitle] {
        if (QWidget* pDialog = QApplication::activeModalWidget()) {
            strTitle = pDialog->windowTitle();
            pDialog->close();
        }
    });
    ScoreDocumentAction(ID_MIDI_VIEWS)->trigger();
    EXPECT_EQ(strTitle, QString("MIDI Views"));
    EXPECT_EQ(pDocument->GetScore()->GetChangeCounter(), nCounter);
    EXPECT_FALSE(pDocument->IsModified());
}

TEST(ScoreDocumentCommands, PianoRollOpensAWindowOnTheScoresModel)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    ScoreDocumentAction(ID_PIANO_ROLL)->trigger();
    qv::testing::ProcessPendingEvents();
    CMidiPianoRoll* pRoll = nullptr;
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr && pRoll == nullptr)
        pRoll = dynamic_cast<CMidiPianoRoll*>(pDocument->GetNextView(pos));
    ASSERT_NE(pRoll, nullptr);
    EXPECT_EQ(pRoll->GetPart(), pDocument->GetMidi()->GetPart(0));
    ASSERT_NE(pRoll->GetTrack(), nullptr);
    EXPECT_FALSE(pRoll->GetLayout().front().empty());
    EXPECT_FALSE(pDocument->IsModified());
}

// View > Karaoke View carries a check mark exactly while the document has a
// karaoke window open.
TEST(ScoreDocumentCommands, KaraokeViewIsCheckedWhileItsWindowIsOpen)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    QVQtAction* pKaraoke = ScoreDocumentAction(ID_KARAOKE_VIEW);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(pKaraoke->isEnabled());
    EXPECT_FALSE(pKaraoke->isChecked());

    pDocument->OpenChosenMidiView(CMidiNewView::kKaraoke, nullptr);
    qv::testing::ProcessPendingEvents();
    CMidiKaraokeView* pView = pDocument->FindKaraokeView();
    ASSERT_NE(pView, nullptr);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(pKaraoke->isEnabled());
    EXPECT_TRUE(pKaraoke->isChecked());

    CFrameWnd* pFrame = pView->GetParentFrame();
    ASSERT_NE(pFrame, nullptr);
    pFrame->OnClose();
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(pDocument->FindKaraokeView(), nullptr);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_FALSE(pKaraoke->isChecked());
    EXPECT_TRUE(pKaraoke->isEnabled());
}

QMdiSubWindow* SubWindowOfFrame(QMdiArea* pArea, const CFrameWnd* pFrame)
{
    for (QMdiSubWindow* pWindow : pArea->subWindowList())
        if (CMDIFrameWnd::FindFrameOfWidget(pWindow) == pFrame)
            return pWindow;
    return nullptr;
}

// The MDI window that holds the document's score pane.
QMdiSubWindow* ScoreSubWindow(QMdiArea* pArea, CQuavermill4Doc* pDocument)
{
    return SubWindowOfFrame(pArea, ScoreWindowScene::FrameOf(ScoreWindowScene::PaneView(pDocument, 1)));
}

// Karaoke View asks for nothing (the karaoke view shows every track): the
// first time it opens the document's karaoke window, the next time it brings
// that window to the front instead of opening another. The score window at
// the area's left edge gives up the lower third of the area for it.
TEST(ScoreDocumentCommands, KaraokeViewOpensOnceAndThenComesToTheFront)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    QMdiArea* pArea = scene.m_pMainFrame->GetMdiArea();
    QMdiSubWindow* pScoreWindow = ScoreSubWindow(pArea, pDocument);
    ASSERT_NE(pScoreWindow, nullptr);
    pScoreWindow->showNormal();
    pScoreWindow->setGeometry(0, 0, 500, 600);
    int nDialogs = 0;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&nDialogs] {
        if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++nDialogs;
            pDialog->reject();
        }
    });
    dialogWatch.start(20);
    const auto countKaraokeViews = [pDocument] {
        int nCount = 0;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr)
            nCount += dynamic_cast<CMidiKaraokeView*>(pDocument->GetNextView(pos)) != nullptr ? 1 : 0;
        return nCount;
    };

    ScoreDocumentAction(ID_KARAOKE_VIEW)->trigger();
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(nDialogs, 0);
    CMidiKaraokeView* pKaraoke = pDocument->FindKaraokeView();
    ASSERT_NE(pKaraoke, nullptr);
    const QSize area = pArea->viewport()->size();
    EXPECT_EQ(pScoreWindow->geometry(), QRect(0, 0, area.width(), area.height() * 2 / 3));

    pArea->setActiveSubWindow(pScoreWindow);
    qv::testing::ProcessPendingEvents();
    ASSERT_EQ(pArea->activeSubWindow(), pScoreWindow);
    ScoreDocumentAction(ID_KARAOKE_VIEW)->trigger();
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(nDialogs, 0);
    EXPECT_EQ(countKaraokeViews(), 1);
    EXPECT_EQ(pDocument->FindKaraokeView(), pKaraoke);
    EXPECT_EQ(pArea->activeSubWindow(), SubWindowOfFrame(pArea, pKaraoke->GetParentFrame()));
}

// ROZ View brings the score window back to the front from a MIDI view of
// the same document, without opening another window.
TEST(ScoreDocumentCommands, RozViewBringsTheScoreWindowBackToTheFront)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    QMdiArea* pArea = scene.m_pMainFrame->GetMdiArea();
    QMdiSubWindow* pScoreWindow = ScoreSubWindow(pArea, pDocument);
    ASSERT_NE(pScoreWindow, nullptr);
    ScoreDocumentAction(ID_PIANO_ROLL)->trigger();
    qv::testing::ProcessPendingEvents();
    const int nWindows = int(pArea->subWindowList().size());
    ASSERT_NE(pArea->activeSubWindow(), pScoreWindow);

    ScoreDocumentAction(ID_ROZ_VIEW)->trigger();
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(pArea->activeSubWindow(), pScoreWindow);
    EXPECT_EQ(int(pArea->subWindowList().size()), nWindows);
}

using ScoreDocumentJukeboxTest = qv::testing::DrivenPlaybackFixture;

// While the jukebox plays a file, the score's own playback commands are
// greyed out, and Space or "," (application-wide keys that reach the
// handlers whatever the menus show) leave the jukebox's music playing.
TEST_F(ScoreDocumentJukeboxTest, WhileTheJukeboxPlaysTheScoresPlaybackCommandsDoNothing)
{
    ScoreWindowScene scene;
    CQuavermill4Doc* pDocument = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pDocument, nullptr);
    CJukebox* pJukebox = GetJukebox(true);
    pJukebox->m_playList = {std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid"};
    pJukebox->Play();
    ASSERT_TRUE(IsJukeboxPlaying());
    CQuavermill4Doc* pPlaying = pJukebox->GetCurrentDocument();
    ASSERT_NE(pPlaying, nullptr);

    GetCommandRegistry().UpdateAllActions();
    for (int nID : {ID_PLAY_PAUSE, ID_STOP, ID_REWIND, ID_SET_PLAY_RANGE, ID_PLAYBACK_CONSOLE, ID_PIANO_ROLL,
                    ID_EVENT_LIST, ID_MIDI_OVERVIEW, ID_KARAOKE_VIEW})
        EXPECT_FALSE(ScoreDocumentAction(nID)->isEnabled()) << nID;
    pDocument->OnPlayPause();
    pDocument->OnRewind();
    EXPECT_TRUE(IsJukeboxPlaying());
    EXPECT_EQ(GetMidiPlayback()->GetPlayer(), CMidiPlayer::ForModel(pPlaying->GetMidi()));
    EXPECT_FALSE(CMidiPlayer::ForModel(pDocument->GetMidi())->IsPlaying());

    // Once the jukebox stops, the score plays again.
    DeleteJukebox();
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(ScoreDocumentAction(ID_PLAY_PAUSE)->isEnabled());
    pDocument->OnPlayPause();
    EXPECT_TRUE(CMidiPlayer::ForModel(pDocument->GetMidi())->IsPlaying());
    pDocument->OnStop();
}

} // namespace
} // namespace qv
