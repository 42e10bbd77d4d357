// The score pane while its document plays, on a real score: the notes that
// sound are the drawn notes of the measure that holds the play position,
// their place moves right within a staff line as the music goes on, a note
// that starts sounding outside the visible part brings the pane to it, and
// the stop takes every highlight away. The timer is driven with explicit
// times; a picture of the playing window is kept among the artefacts.
#include "DrivenPlaybackFixture.h"
#include "Ids/CommandIds.h"
#include "ScoreWindowKit.h"
#include "Ids/ToolIds.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/PlayHints.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "MIDI/MidiTrack.h"
#include "Score/Barline.h"
#include "Score/Chunk.h"
#include "Score/System.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/StaffLine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

// Counts the playback hints a view of the document would see.
class PlayTimeHintCounter : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        m_nFullUpdates += lHint == 0 ? 1 : 0;
        m_nStateResets += lHint == CMidiPlayer::kPlayStateHint ? 1 : 0;
        if (lHint == CPlayTimeHint::kKind) {
            auto* pTime = dynamic_cast<CPlayTimeHint*>(pHint);
            ASSERT_NE(pTime, nullptr);
            (pTime->IsPlaying() ? m_nPlaying : m_nStopped) += 1;
            m_nLastPosition = pTime->GetPartPosition(0);
        }
        if (lHint == CPlayHighlight::kKind) {
            auto* pHighlight = dynamic_cast<CPlayHighlight*>(pHint);
            ASSERT_NE(pHighlight, nullptr);
            if (pHighlight->IsOn())
                m_struck.push_back(pHighlight->GetScoreChunk());
        }
    }
    std::vector<CChunk*> m_struck;
    int m_nPlaying = 0;
    int m_nStopped = 0;
    int m_nFullUpdates = 0;
    int m_nStateResets = 0;
    int m_nLastPosition = -1;
};

class ScorePanePlaybackTest : public qv::testing::DrivenPlaybackFixture {
protected:
    // The first part's column (from 0) that holds the MIDI note.
    static int ColumnOf(const CMidiTrackEvent* pEvent)
    {
        const CMidiSystem* pSystem = pEvent->GetMeasure()->GetSystem();
        return pSystem->GetPart()->IndexOfSystem(pSystem);
    }

    // The score of two bars, its window maximised.
    static qv::testing::EditedScorePane OpenPlayedScore(ScoreWindowScene& scene)
    {
        qv::testing::EditedScorePane pane = qv::testing::OpenMaximisedScorePane(scene, RozFixture("score-notation"));
        if (pane.pDocument == nullptr || pane.pDocument->GetMidi() == nullptr)
            pane.pContext = nullptr;
        return pane;
    }
    // Play-Pause of the active window, the time base counting from 0 for
    // DriveTo; null when playback did not start.
    static CMidiPlayback* StartDrivenPlay()
    {
        GetCommandRegistry().FindAction(ID_PLAY_PAUSE)->trigger();
        CMidiPlayback* pPlayback = GetMidiPlayback();
        if (!pPlayback->IsPlaying())
            return nullptr;
        GoToTime16(0, nullptr, 0, 1);
        SetTimerData16(10, 2000, 500, 0, 0, pPlayback, pPlayback->GetPlayer()->GetSequencer()->GetBuffer(), 0, 0);
        return pPlayback;
    }
};

TEST_F(ScorePanePlaybackTest, SoundingNotesAreDrawnWhereThePositionIsAndThePaneFollows)
{
    ScoreWindowScene scene(1000, 700);
    const qv::testing::EditedScorePane pane = OpenPlayedScore(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CMidi* pMidi = pane.pDocument->GetMidi();
    pane.pView->SetZoom(4.0); // the score larger than the pane: it has to follow
    pane.pView->ScrollToPoint(CPoint(0, 0), 2, TRUE);
    PlayTimeHintCounter counter;
    pane.pDocument->AddView(&counter);

    CMidiPlayback* pPlayback = StartDrivenPlay();
    ASSERT_NE(pPlayback, nullptr);
    EXPECT_EQ(counter.m_nFullUpdates, 1) << "the start updates the views";
    // While it plays, presses in the pane edit nothing.
    EXPECT_TRUE(pane.pContext->IsPlaying());
    CMidiPlayer* pPlayer = pPlayback->GetPlayer();

    int nChecked = 0;
    int nLastColumn = -1;
    int nLastX = -1;
    bool bScrolled = false;
    const CPoint startScroll = pane.pView->GetScrollPosition();
    for (int nStep = 0; nStep < 60 && pPlayback->IsPlaying(); ++nStep) {
        DriveTo(m_nMs + 250);
        const std::vector<CMidiTrackEvent*>& sounding = pPlayer->GetSequencer()->GetSoundingNotes();
        const std::vector<ChunkGraphicEntry*> items = pane.pView->GetPlayHighlightItems();
        if (sounding.empty())
            continue;
        ASSERT_FALSE(items.empty()) << m_nMs;
        // Each highlighted entry is the drawn note of a sounding note, in
        // the measure the sounding note's column stands for.
        const auto* pFirst = static_cast<const CMidiNote*>(sounding.front());
        EXPECT_EQ(items.front()->chunk, dynamic_cast<CChunk*>(pFirst->GetScorePartner())) << m_nMs;
        const int nColumn = ColumnOf(pFirst);
        const CMidiSystem* pColumn = pMidi->GetPart(0)->GetSystem(nColumn);
        // The position lies in the sounding note's column (or at its end).
        EXPECT_GE(pPlayer->GetPosition(), pColumn->GetStart()) << m_nMs;
        EXPECT_LE(pPlayer->GetPosition(), pColumn->GetEndTime()) << m_nMs;
        CPoint point;
        ASSERT_TRUE(pane.pView->GetEntryDeskPoint(items.front(), point));
        // Later music on the same staff line lies further right.
        if (nColumn == nLastColumn)
            EXPECT_GE(point.x, nLastX) << m_nMs;
        nLastColumn = nColumn;
        nLastX = point.x;
        // The note is in the visible part of the pane.
        const CPoint scroll = pane.pView->GetScrollPosition();
        CRect client;
        pane.pView->GetClientRect(&client);
        EXPECT_TRUE(CRect(scroll.x, scroll.y, scroll.x + client.right, scroll.y + client.bottom).PtInRect(point))
            << m_nMs << ": " << point.x << "," << point.y << " scroll " << scroll.x << "," << scroll.y;
        bScrolled = bScrolled || scroll != startScroll;
        if (++nChecked == 3) {
            pane.pView->Invalidate(FALSE);
            qv::testing::ProcessPendingEvents();
            qv::testing::KeepWindowShot(ScoreWindowScene::FrameOf(pane.pView)->GetSafeHwnd(), "ScoreWindowPlaying");
            // Presses on the sounding note change nothing while it plays:
            // neither the quarter-note tool, the Delete tool nor a Nudge
            // drag of the first event's handle.
            const CPoint at(point.x - scroll.x + pane.pView->GetRulerLeft(), point.y - scroll.y + pane.pView->GetRulerTop());
            const int nSteps = pane.pDocument->GetHistory().GetUndoCount();
            for (const DWORD nMode : {PM_INSERT, PM_DELETE, PM_NUDGE}) {
                GetPaletteManager().ClearToolSelection(TRUE);
                GetPaletteManager().SetModeFlags(PM_PALETTE_MASK, nMode);
                if (nMode == PM_INSERT)
                    GetPaletteManager().SelectTool(ID_TOOL_NOTE_QUARTER);
                pane.pView->OnMouseMove(0, at);
                pane.pView->OnLButtonDown(MK_LBUTTON, at);
                pane.pView->OnLButtonUp(0, at);
            }
            pane.pView->Invalidate(FALSE);
            qv::testing::ProcessPendingEvents();
            CStaffLine* pLine = pane.pContext->GetCurrentStaffLine();
            ASSERT_NE(pLine, nullptr);
            const CDrawnItem* pHandle = pLine->FindHandleAt(1, 0);
            ASSERT_NE(pHandle, nullptr) << "the line shows its handles in Nudge mode";
            const CPoint grip(pHandle->pixelX - scroll.x + pane.pView->GetRulerLeft(),
                              pHandle->pixelY - scroll.y + pane.pView->GetRulerTop());
            pane.pView->OnLButtonDown(MK_LBUTTON, grip);
            for (int dx = 4; dx <= 40; dx += 4)
                pane.pView->OnMouseMove(MK_LBUTTON, CPoint(grip.x + dx, grip.y));
            pane.pView->OnLButtonUp(0, CPoint(grip.x + 40, grip.y));
            EXPECT_EQ(pane.pDocument->GetHistory().GetUndoCount(), nSteps);
            GetPaletteManager().ResetForTesting();
        }
    }
    EXPECT_GE(nChecked, 3);
    EXPECT_TRUE(bScrolled) << "the pane followed the music";
    EXPECT_GT(counter.m_nPlaying, 0);

    // Stop: nothing sounds, nothing is highlighted, the views hear of it.
    GetCommandRegistry().FindAction(ID_STOP)->trigger();
    EXPECT_FALSE(pPlayback->IsPlaying());
    EXPECT_FALSE(pane.pContext->IsPlaying());
    EXPECT_TRUE(pane.pView->GetPlayHighlightItems().empty());
    EXPECT_EQ(counter.m_nStopped, 1);
    EXPECT_GE(counter.m_nStateResets, 1) << "the rewind resets the views' play state";
    pane.pDocument->RemoveView(&counter);
}

// The first bar repeated, three passes: playback walks the performance, so
// the first bar's notes are struck three times, each time shown at their
// one place in the score, the second bar's note once, and the piece ends
// after it.
TEST_F(ScorePanePlaybackTest, RepeatsArePlayedAsOftenAsTheBarlineSays)
{
    ScoreWindowScene scene(1000, 700);
    const qv::testing::EditedScorePane pane = OpenPlayedScore(scene);
    ASSERT_NE(pane.pContext, nullptr);
    CMidi* pMidi = pane.pDocument->GetMidi();
    CMidiPart* pMidiPart = pMidi->GetPart(0);
    ASSERT_EQ(pMidiPart->GetSystemCount(), 2);
    auto* pFirstBar = dynamic_cast<CSystem*>(pMidiPart->GetSystem(0)->GetScorePartner());
    ASSERT_NE(pFirstBar, nullptr);
    ASSERT_NE(pFirstBar->GetRightBarline(), nullptr);
    pFirstBar->GetRightBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_END);
    // The count belongs to the barline that opens the section, here the
    // piece's first.
    ASSERT_NE(pFirstBar->GetLeftBarline(), nullptr);
    pFirstBar->GetLeftBarline()->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, 3);
    int nFirstBarNotes = 0;
    for (int nTrack = 0; nTrack < pMidiPart->GetTrackCount(); ++nTrack) {
        for (const CMidiTrackEvent* pEvent : pMidiPart->GetTrack(nTrack)->GetMeasure(0)->GetEvents())
            nFirstBarNotes += dynamic_cast<const CMidiNote*>(pEvent) != nullptr ? 1 : 0;
    }
    ASSERT_GT(nFirstBarNotes, 0);

    PlayTimeHintCounter counter;
    pane.pDocument->AddView(&counter);
    CMidiPlayback* pPlayback = StartDrivenPlay();
    ASSERT_NE(pPlayback, nullptr);
    CMidiPlayer* pPlayer = pPlayback->GetPlayer();
    const int nBar = pMidiPart->GetSystem(0)->GetLength();
    int nLastPerformed = 0;
    int nMaxPosition = 0;
    for (int nStep = 0; nStep < 100 && pPlayback->IsPlaying(); ++nStep) {
        DriveTo(m_nMs + 200);
        nLastPerformed = std::max(nLastPerformed, pPlayer->GetCurrentTick());
        nMaxPosition = std::max(nMaxPosition, pPlayer->GetPosition());
    }
    EXPECT_FALSE(pPlayback->IsPlaying()) << "the performance came to its end";
    const std::vector<CChunk*>& struck = counter.m_struck;
    ASSERT_EQ(struck.size(), size_t(3 * nFirstBarNotes + 1));
    for (size_t i = size_t(nFirstBarNotes); i < struck.size() - 1; ++i)
        EXPECT_EQ(struck[i], struck[i % size_t(nFirstBarNotes)]) << i;
    EXPECT_EQ(std::count(struck.begin(), struck.end(), struck.back()), 1);
    // Four bars were performed; the position shown never left the score.
    EXPECT_GE(nLastPerformed, 3 * nBar);
    EXPECT_LE(nMaxPosition, pMidiPart->GetEndTime() + 1);
    pane.pDocument->RemoveView(&counter);
}

// How much of what the highlight changes lies on the score's own ink: the
// pixels where the playing picture differs from the still one, and of those
// the ones within two pixels of ink in the still picture.
struct HighlightOverlap {
    int nChanged = 0;
    int nOnInk = 0;
};

HighlightOverlap OverlapOfChanges(const QImage& playing, const QImage& still)
{
    const auto isInk = [&still](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < still.width() && py < still.height()
                    && qGray(still.pixel(px, py)) < 160)
                    return true;
            }
        return false;
    };
    HighlightOverlap overlap;
    for (int y = 0; y < playing.height(); ++y)
        for (int x = 0; x < playing.width(); ++x) {
            if (playing.pixel(x, y) == still.pixel(x, y))
                continue;
            ++overlap.nChanged;
            overlap.nOnInk += isInk(x, y) ? 1 : 0;
        }
    return overlap;
}

// The sounding notes are painted over their own heads wherever they stand:
// in a line's first measure behind its clef, key and time, after a key
// change in the middle of a line, on later lines, at 100 % and at 200 %.
// The picture of the pane while it plays differs from the still pane at
// the same scroll position only on the heads' ink.
TEST_F(ScorePanePlaybackTest, TheHighlightCoversTheSoundingHeadsBehindClefKeyAndTime)
{
    for (const double dZoom : {1.0, 2.0}) {
        ScoreWindowScene scene(1000, 700);
        qv::testing::EditedScorePane pane =
            qv::testing::OpenMaximisedScorePane(scene, qv::testing::SuiteFile("13a-KeySignatures.xml"));
        ASSERT_NE(pane.pContext, nullptr);
        pane.pView->SetZoom(dZoom);
        QWidget* pWidget = pane.pView->GetSafeHwnd();
        m_nMs = 0;
        CMidiPlayback* pPlayback = StartDrivenPlay();
        ASSERT_NE(pPlayback, nullptr);
        struct Shot {
            QImage image;
            CPoint scroll;
        };
        std::vector<Shot> shots;
        for (int nStep = 0; nStep < 400 && pPlayback->IsPlaying() && shots.size() < 6; ++nStep) {
            DriveTo(m_nMs + 1000);
            if (pane.pView->GetPlayHighlightItems().empty() || nStep % 5 != 0)
                continue;
            qv::testing::ProcessPendingEvents();
            shots.push_back({pWidget->grab().toImage(), pane.pView->GetScrollPosition()});
            if (shots.size() == 1 || shots.size() == 5)
                qv::testing::KeepWindowShot(pWidget, QString("ScorePaneHighlight_%1_%2").arg(int(dZoom * 100)).arg(shots.size()));
        }
        GetCommandRegistry().FindAction(ID_STOP)->trigger();
        ASSERT_GE(shots.size(), 3u) << dZoom << ": played to " << m_nMs << " ms";
        for (size_t i = 0; i < shots.size(); ++i) {
            pane.pView->ScrollToPoint(shots[i].scroll, 2, FALSE);
            qv::testing::ProcessPendingEvents();
            ASSERT_EQ(pane.pView->GetScrollPosition(), shots[i].scroll);
            const HighlightOverlap overlap = OverlapOfChanges(shots[i].image, pWidget->grab().toImage());
            EXPECT_GT(overlap.nChanged, 0) << dZoom << " shot " << i;
            EXPECT_GE(overlap.nOnInk, overlap.nChanged * 95 / 100) << dZoom << " shot " << i;
        }
    }
}

} // namespace
} // namespace qv
