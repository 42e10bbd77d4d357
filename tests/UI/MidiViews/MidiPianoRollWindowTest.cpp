// The piano roll as a person sees it: opened on a score's MIDI model, it
// shows the second track of the first part (the first is the control
// track) with a bar for every note at its pitch and time, an ascending
// scale rising to the right; the header numbers the measures, repeats
// unrolled and on past the end; the play position scrolls the view. A
// screenshot of the window is kept among the test artefacts.
#include "../ScoreWindowKit.h"
#include "Ids/CommandIds.h"
#include "NotePreviewRecorder.h"
#include "Ids/StringIds.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "Score/Note.h"
#include "Score/Operations/OpMidiTrack.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/UndoHistory.h"
#include "UI/MidiViews/MidiEventEditing.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiPianoRoll.h"
#include "UI/Palettes/PaletteManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <tuple>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace qv {

// A piano roll that remembers the numbers its header drew.
class MidiPianoRollHeaderProbe : public CMidiPianoRoll {
    DECLARE_DYNCREATE(MidiPianoRollHeaderProbe)
public:
    void DrawHeaderCell(CDC* pDC, CMidiSystem* pSystem, int x0, int x1, int nNumber) override
    {
        m_numbers.push_back(nNumber);
        CMidiPianoRoll::DrawHeaderCell(pDC, pSystem, x0, x1, nNumber);
    }
    std::vector<int> m_numbers;
};

IMPLEMENT_DYNCREATE(MidiPianoRollHeaderProbe, CMidiPianoRoll)

namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;
using qv::testing::ScoreRozBytes;

void KeepPianoRollShot(const QImage& image, const QString& strName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(image.save(strFolder + "/" + strName + ".png")) << strName.toStdString();
}

MidiPianoRollHeaderProbe* FindPianoRoll(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pView = dynamic_cast<MidiPianoRollHeaderProbe*>(pDocument->GetNextView(pos)))
            return pView;
    }
    return nullptr;
}

// The score opened in the scene with a piano roll beside it, maximised.
struct MidiPianoRollWindow {
    CQuavermill4Doc* pDocument = nullptr;
    MidiPianoRollHeaderProbe* pView = nullptr;
};

MidiPianoRollWindow OpenPianoRollWindow(ScoreWindowScene& scene, CDocTemplate* pTemplate, const std::string& path)
{
    MidiPianoRollWindow window;
    window.pDocument = scene.Open(path);
    if (window.pDocument == nullptr)
        return window;
    CFrameWnd* pFrame = OpenPianoRoll(window.pDocument, pTemplate);
    if (pFrame == nullptr)
        return window;
    pFrame->GetSafeHwnd()->showMaximized();
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    window.pView = FindPianoRoll(window.pDocument);
    if (window.pView != nullptr) {
        // Fitted again to the maximised height.
        CMidiTrack* pTrack = window.pView->GetTrack();
        window.pView->SetTrack(nullptr);
        window.pView->SetTrack(pTrack);
        ProcessPendingEvents();
    }
    return window;
}

QImage GrabPianoRoll(CMidiPianoRoll* pView)
{
    return pView->GetSafeHwnd()->grab().toImage();
}

std::vector<CMidiNote*> PianoRollTrackNotes(const CMidiTrack* pTrack)
{
    std::vector<CMidiNote*> notes;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && pNote->GetTiePrevious() == nullptr)
                notes.push_back(pNote);
        }
    }
    return notes;
}

QColor PianoRollQColor(COLORREF cr)
{
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

class MidiPianoRollWindowTest : public ::testing::Test {
protected:
    void SetUp() override { CMidiViewBase::SetShuttleMode(false); }
    void TearDown() override { CMidiViewBase::SetShuttleMode(true); }

    // The piano roll of a Standard MIDI file: its track plays no staff.
    MidiPianoRollWindow OpenMidiFilePianoRoll()
    {
        const std::string path = std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
        MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, path);
        if (window.pView != nullptr && (window.pView->GetTrack() == nullptr || window.pView->GetTrack()->GetStaff() != nullptr))
            window.pView = nullptr;
        return window;
    }

    // The piano roll of a score's scale of quarters, four to the bar: its
    // track plays a staff.
    MidiPianoRollWindow OpenStaffPianoRoll()
    {
        MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
        if (window.pView != nullptr && (window.pView->GetTrack() == nullptr || window.pView->GetTrack()->GetStaff() == nullptr))
            window.pView = nullptr;
        return window;
    }

    ScoreWindowScene m_scene{1400, 1000};
    CMultiDocTemplate m_template{20753, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CMidiFrame),
                                 RUNTIME_CLASS(MidiPianoRollHeaderProbe)};
};

TEST_F(MidiPianoRollWindowTest, AScalesNotesShowAsBarsRisingAtTheirPitchesAndTimes)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiTrack* pTrack = window.pView->GetTrack();
    ASSERT_NE(pTrack, nullptr);
    EXPECT_EQ(pTrack->GetIndex(), 1); // the control track is not shown

    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pTrack);
    ASSERT_GE(notes.size(), 8u);
    size_t nBars = 0;
    for (const auto& pCell : window.pView->GetLayout().front())
        nBars += pCell->GetItems().size();
    EXPECT_EQ(nBars, notes.size());

    const QImage image = GrabPianoRoll(window.pView);
    KeepPianoRollShot(image, "MidiPianoRollWindowTest_Pitches");
    const CRect content = window.pView->GetContentRect();
    int nPrevY = -1;
    for (size_t i = 0; i < 8; ++i) {
        CMidiRect* pBar = window.pView->FindItem(notes[i]);
        ASSERT_NE(pBar, nullptr) << i;
        const CRect bar = window.pView->ModelToClientRect(pBar->GetChainBounds());
        const CPoint centre = bar.CenterPoint();
        ASSERT_TRUE(content.PtInRect(centre)) << "note " << i << " at " << centre.x << "," << centre.y;
        EXPECT_EQ(QColor(image.pixel(centre.x, centre.y)), PianoRollQColor(pBar->m_crFill)) << "note " << i;
        // Later notes start further right; a higher one stands higher.
        if (i > 0) {
            EXPECT_GT(bar.left, window.pView->ModelToClientRect(window.pView->FindItem(notes[i - 1])->GetChainBounds()).left);
            if (notes[i]->GetPitch() > notes[i - 1]->GetPitch()) {
                EXPECT_LT(centre.y, nPrevY) << "note " << i;
            }
        }
        nPrevY = centre.y;
    }
}

TEST_F(MidiPianoRollWindowTest, TheHeaderNumbersRepeatedMeasuresAndGoesOnPastTheEnd)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPart* pPart = window.pView->GetPart();
    ASSERT_NE(pPart, nullptr);
    CMidiSystem* pFirst = pPart->GetFirstSystem();
    ASSERT_NE(pFirst, nullptr);
    const int nPass = pFirst->GetBarLength();
    const int nSystems = pPart->GetSystemCount();
    pFirst->SetBarCount(2);
    window.pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);

    const auto& row = window.pView->GetLayout().front();
    ASSERT_EQ(int(row.size()), nSystems + 1);
    EXPECT_EQ(row[0]->left, 0);
    EXPECT_EQ(row[1]->left, nPass);
    EXPECT_EQ(row[2]->left, 2 * nPass);
    EXPECT_EQ(row[0]->GetMeasure(), row[1]->GetMeasure());

    // Zoomed out until the part is narrower than the window, with room left
    // for every bar's number (the shot is read by eye).
    window.pView->SetZoom(36.0 / nPass, window.pView->GetVertZoom());
    ASSERT_LT(int(window.pView->GetContentLength() * window.pView->GetHorzZoom()),
              window.pView->GetContentRect().Width());
    window.pView->m_numbers.clear();
    const QImage image = GrabPianoRoll(window.pView);
    KeepPianoRollShot(image, "MidiPianoRollWindowTest_Header");
    ASSERT_FALSE(window.pView->m_numbers.empty());
    for (size_t i = 0; i < window.pView->m_numbers.size(); ++i)
        EXPECT_EQ(window.pView->m_numbers[i], int(i) + 1);
    EXPECT_GT(window.pView->m_numbers.back(), nSystems + 1);
}

TEST_F(MidiPianoRollWindowTest, ThePlayPositionScrollsTheViewAndDrawsTheCursor)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    pView->SetZoom(1.0, pView->GetVertZoom());
    ProcessPendingEvents();
    const int nTime = pView->GetContentLength() / 2;
    ASSERT_GT(int(nTime * 1.0), pView->GetContentRect().Width()); // off screen to the right
    pView->MovePlayCursor(nTime, true, 1);
    ProcessPendingEvents();
    EXPECT_EQ(pView->GetPlayCursorTime(), nTime);
    EXPECT_EQ(pView->GetScrollPos(SB_HORZ), nTime); // the cursor at the content's left edge
    const int x = pView->ModelToClient(CPoint(nTime, 0)).x;
    EXPECT_EQ(x, pView->GetLeftColumnWidth());
    // At the left edge exactly the cursor is not drawn; one tick on it is.
    pView->MovePlayCursor(nTime + 10, true, 1);
    const QImage image = GrabPianoRoll(pView);
    KeepPianoRollShot(image, "MidiPianoRollWindowTest_PlayCursor");
    const int xDrawn = pView->ModelToClient(CPoint(nTime + 10, 0)).x;
    // The pen's pixel column may fall beside the line's coordinate.
    bool bCursorDrawn = false;
    for (int x = xDrawn - 1; x <= xDrawn + 1; ++x)
        bCursorDrawn = bCursorDrawn || QColor(image.pixel(x, pView->GetHeaderHeight() + 40)) == PianoRollQColor(0x80A000);
    EXPECT_TRUE(bCursorDrawn) << xDrawn;

    // Stopped playback takes the cursor away.
    pView->OnPlaybackStopped();
    EXPECT_EQ(pView->GetPlayCursorTime(), -1);
}

TEST_F(MidiPianoRollWindowTest, ABandMarksTheNotesItTouchesDrawnEitherWayAndMovesTheEditCursor)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    const CRect second = pView->ModelToClientRect(pView->FindItem(notes[1])->GetChainBounds());
    const CRect third = pView->ModelToClientRect(pView->FindItem(notes[2])->GetChainBounds());
    // From inside the second bar to inside the third, in both directions.
    for (const bool bLeftToRight : {true, false}) {
        const CPoint a(second.left + 2, second.CenterPoint().y);
        const CPoint b(third.left + 2, third.CenterPoint().y);
        const CPoint from = bLeftToRight ? a : b;
        const CPoint to = bLeftToRight ? b : a;
        // Just below the lower bar and just above the higher one: empty space.
        const CPoint start(from.x, from.y + (bLeftToRight ? 12 : -12));
        const CPoint end(to.x, to.y + (bLeftToRight ? -12 : 12));
        pView->OnLButtonDown(MK_LBUTTON, start);
        pView->OnMouseMove(MK_LBUTTON, end);
        pView->OnLButtonUp(0, end);
        EXPECT_FALSE(notes[0]->IsMarked()) << bLeftToRight;
        EXPECT_TRUE(notes[1]->IsMarked()) << bLeftToRight;
        EXPECT_TRUE(notes[2]->IsMarked()) << bLeftToRight;
        EXPECT_FALSE(notes[3]->IsMarked()) << bLeftToRight;
        EXPECT_EQ(window.pDocument->GetMidi()->GetEditCursor(), notes[1]->GetNominalTime()) << bLeftToRight;
    }
    // A click in empty space clears the marks.
    pView->OnLButtonDown(MK_LBUTTON, CPoint(third.left + 2, third.top - 100));
    pView->OnLButtonUp(0, CPoint(third.left + 2, third.top - 100));
    EXPECT_FALSE(notes[1]->IsMarked());
}

TEST_F(MidiPianoRollWindowTest, SelectAllAndCopyPutTheTracksNotesOnTheClipboard)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    EXPECT_FALSE(pView->CopyTrack()); // nothing marked
    pView->OnSelectAll();
    ASSERT_TRUE(pView->CopyTrack());
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    const CMidiClipboard& clipboard = GetMidiClipboard();
    ASSERT_FALSE(clipboard.IsEmpty());
    const CMidiTrack* pCopied = clipboard.GetContent()->GetPart(0)->GetTrack(1);
    ASSERT_NE(pCopied, nullptr);
    std::vector<int> copiedPitches;
    for (CMidiMeasure* pMeasure = pCopied->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                copiedPitches.push_back(pNote->GetPitch());
        }
    }
    std::vector<int> pitches;
    for (const CMidiNote* pNote : notes)
        pitches.push_back(pNote->GetPitch());
    EXPECT_EQ(copiedPitches, pitches);
    EXPECT_EQ(clipboard.GetStart(), notes.front()->GetNominalTime());
}

// The frame's status bar shows the time under the mouse as bar, beat and
// tick.
TEST_F(MidiPianoRollWindowTest, TheStatusBarShowsTheTimeUnderTheMouse)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CStatusBarMac* pBar = pView->GetParentFrame()->GetExistingStatusBar();
    ASSERT_NE(pBar, nullptr);
    const int q = window.pDocument->GetMidi()->GetDivision();
    const int nTick = 5 * q + q / 2; // bar 2, beat 2, half a beat on
    const CPoint point(pView->ModelToClient(CPoint(nTick, 0)).x + 1, pView->GetContentRect().CenterPoint().y);
    pView->OnMouseMove(0, point);
    const int nUnder = pView->ClientToModel(point).x;
    EXPECT_EQ(pBar->GetPaneText(3), pView->GetPart()->FormatTime(nUnder));
    EXPECT_EQ(pBar->GetPaneText(3).Left(5), CString("2:2:0"));
}

// Zoom mode (the zoom tool): a click in the notes zooms both ways by half
// again, one in the header only along time, one on the keyboard only
// across the keys, the right button zooms out; a band fills the view, one
// of 5 x 20 pixels counts as a click. No note is moved meanwhile.
TEST_F(MidiPianoRollWindowTest, InZoomModeClicksAndABandZoomTheViewAndEditNothing)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidi* pMidi = window.pDocument->GetMidi();
    const std::string before = DumpMidiModel(*pMidi, "model");
    ASSERT_FALSE(CMidiViewBase::IsZoomMode());
    const DWORD nMode = GetPaletteManager().GetMode() & PM_PALETTE_MASK;
    pView->OnZoomMode();
    ASSERT_TRUE(CMidiViewBase::IsZoomMode());
    const CRect content = pView->GetContentRect();
    const CPoint inside = content.CenterPoint();
    struct ZoomClick {
        const char* pszWhere;
        CPoint point;
        bool bRight;
        double dHorz;
        double dVert;
    };
    for (const ZoomClick& c :
         {ZoomClick{"notes", inside, false, 1.5, 1.5}, ZoomClick{"header", CPoint(inside.x, 5), false, 1.5, 1},
          ZoomClick{"keyboard", CPoint(5, inside.y), false, 1, 1.5},
          ZoomClick{"right button", inside, true, 1 / 1.5, 1 / 1.5}}) {
        SCOPED_TRACE(c.pszWhere);
        const double dHorz = pView->GetHorzZoom();
        const double dVert = pView->GetVertZoom();
        pView->OnMouseMove(0, c.point);
        if (c.bRight) {
            pView->OnRButtonDown(MK_RBUTTON, c.point);
            pView->OnRButtonUp(0, c.point);
        } else {
            pView->OnLButtonDown(MK_LBUTTON, c.point);
            pView->OnLButtonUp(0, c.point);
        }
        EXPECT_DOUBLE_EQ(pView->GetHorzZoom(), dHorz * c.dHorz);
        EXPECT_DOUBLE_EQ(pView->GetVertZoom(), dVert * c.dVert);
    }
    const auto drag = [pView](CPoint from, CPoint to) {
        pView->OnMouseMove(0, from);
        pView->OnLButtonDown(MK_LBUTTON, from);
        pView->OnMouseMove(MK_LBUTTON, to);
        pView->OnLButtonUp(0, to);
    };
    // 5 x 20 pixels: a click.
    double dHorz = pView->GetHorzZoom();
    drag(inside, CPoint(inside.x + 5, inside.y + 20));
    EXPECT_DOUBLE_EQ(pView->GetHorzZoom(), dHorz * 1.5);
    // A band of a quarter of the view's width and height: four times the
    // zoom, give or take the ticks a pixel holds.
    dHorz = pView->GetHorzZoom();
    const double dVert = pView->GetVertZoom();
    const CPoint from(content.left + 40, content.top + 40);
    drag(from, CPoint(from.x + content.Width() / 4, from.y + content.Height() / 4));
    EXPECT_NEAR(pView->GetHorzZoom() / dHorz, 4.0, 0.2);
    EXPECT_NEAR(pView->GetVertZoom() / dVert, 4.0, 0.2);
    EXPECT_EQ(DumpMidiModel(*pMidi, "model"), before) << "nothing edited";
    pView->OnZoomMode();
    EXPECT_FALSE(CMidiViewBase::IsZoomMode());
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, nMode) << "the tool before the zoom is back";
}

// In shuttle mode a press plays from the time under the mouse, a drag
// plays what it passes and the release stops where the drag ended; no band
// is drawn and no edit cursor moves. Shuttle off takes the play cursor away.
TEST_F(MidiPianoRollWindowTest, InShuttleModeAPressScrubsPlaybackAndTheReleaseStopsThere)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidi* pMidi = window.pDocument->GetMidi();
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
    const int q = pMidi->GetDivision();
    pMidi->SetEditCursor(0);
    // The positions reach the player through posted tasks.
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    CMidiViewBase::SetShuttleMode(true);
    // Between the rows of the notes: no note under the mouse.
    const int y = pView->GetHeaderHeight() + 3;
    const auto at = [&](int nTick) { return CPoint(pView->ModelToClient(CPoint(nTick, 0)).x, y); };
    pView->OnMouseMove(0, at(2 * q));
    pView->OnLButtonDown(MK_LBUTTON, at(2 * q));
    EXPECT_TRUE(pMidi->IsScrubbing());
    EXPECT_TRUE(pView->IsTracking());
    EXPECT_NEAR(pPlayer->GetPosition(), 2 * q, 2);
    for (const int nTick : {5 * q, 3 * q}) {
        pView->OnMouseMove(MK_LBUTTON, at(nTick));
        ProcessPendingEvents();
        EXPECT_NEAR(pPlayer->GetPosition(), nTick, 2) << nTick;
        EXPECT_TRUE(pMidi->IsScrubbing());
    }
    pView->OnLButtonUp(0, at(3 * q));
    ProcessPendingEvents();
    EXPECT_FALSE(pMidi->IsScrubbing());
    EXPECT_FALSE(pMidi->IsPlaying());
    EXPECT_FALSE(pPlayer->IsScrubMode()) << "the next Play plays on the timer";
    EXPECT_NEAR(pPlayer->GetPosition(), 3 * q, 2);
    EXPECT_FALSE(pView->IsTracking());
    EXPECT_EQ(pMidi->GetEditCursor(), 0);
    // A press before the range that plays starts the scrub at the range.
    pMidi->SetPlayRange(1, 2, false);
    pView->OnLButtonDown(MK_LBUTTON, at(q));
    ProcessPendingEvents();
    EXPECT_NEAR(pPlayer->GetPosition(), pMidi->BarBeatTickToTime(1, 0, 0), 2);
    pView->OnLButtonUp(0, at(q));
    ProcessPendingEvents();
    pMidi->SetPlayRange(0, pMidi->GetBarCount() - 1, true);
    // Shuttle turned off takes the play cursor away.
    pView->MovePlayCursor(3 * q, true, 0);
    ASSERT_EQ(pView->GetPlayCursorTime(), 3 * q);
    pView->OnShuttle();
    EXPECT_FALSE(CMidiViewBase::IsShuttleMode());
    EXPECT_EQ(pView->GetPlayCursorTime(), -1);
    if (CMidiPlayback* pPlayback = FindMidiPlayback())
        pPlayback->SetPlayer(nullptr);
    QCoreApplication::instance()->removeEventFilter(&tasks);
}

// A double click on a note opens it in the event dialog: OK with a new
// velocity is one step, Cancel none; a double click where no note is opens
// nothing, nor does one in performed times.
TEST_F(MidiPianoRollWindowTest, ADoubleClickOnANoteOpensItInTheEventDialog)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CUndoHistory& history = window.pDocument->GetHistory();
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    ASSERT_GE(notes.size(), 2u);
    CMidiNote* pNote = notes[1];
    const int nVelocity = pNote->GetNominalVelocity();
    const int nNew = nVelocity == 40 ? 41 : 40;
    const CPoint body = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds()).CenterPoint();
    const CPoint empty(body.x, pView->GetHeaderHeight() + 2);
    const auto doubleClick = [pView](CPoint point) {
        pView->OnMouseMove(0, point);
        pView->OnLButtonDblClk(MK_LBUTTON, point);
        pView->OnLButtonUp(0, point);
        ProcessPendingEvents();
    };
    struct Click {
        const char* pszWhat;
        CPoint point;
        bool bPerformed;
        QDialogButtonBox::StandardButton answer;
        bool bShown;
        int nSteps;
    };
    const int nSteps = history.GetUndoCount();
    for (const Click& c : {Click{"Cancel", body, false, QDialogButtonBox::Cancel, true, 0},
                           Click{"no note there", empty, false, QDialogButtonBox::Ok, false, 0},
                           Click{"performed times", body, true, QDialogButtonBox::Ok, false, 0},
                           Click{"OK", body, false, QDialogButtonBox::Ok, true, 1}}) {
        SCOPED_TRACE(c.pszWhat);
        pView->SetTimeMode(c.bPerformed ? CMidiView::kTimeModePerformed : CMidiView::kTimeModeNotated);
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        // Answers the dialog when one shows; stops with this case.
        bool bShown = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* pDialog = QApplication::activeModalWidget();
            if (pDialog == nullptr || !pDialog->isVisible() || pDialog->objectName() != "CMidiEventDialog")
                return;
            answer.stop();
            bShown = true;
            pDialog->findChild<QFrame*>("frameP2")->findChild<QLineEdit*>()->setText(QString::number(nNew));
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(c.answer)->click();
        });
        answer.start(10);
        doubleClick(c.point);
        EXPECT_EQ(bShown, c.bShown);
        EXPECT_EQ(history.GetUndoCount(), nSteps + c.nSteps);
    }
    EXPECT_EQ(pNote->GetNominalVelocity(), nNew);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(pNote->GetNominalVelocity(), nVelocity);
}

// A karaoke file keeps its words in the track after the control track:
// the piano roll opens on the first track that has notes.
TEST_F(MidiPianoRollWindowTest, AMidiFileOpensOnItsFirstTrackWithNotes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.filePath("karaoke.mid");
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("MThd\0\0\0\x06\0\x01\0\x03\0\x60"
                          "MTrk\0\0\0\x04\0\xFF\x2F\0"
                          "MTrk\0\0\0\x10\0\xFF\x05\x02La\x60\xFF\x05\x02la\0\xFF\x2F\0"
                          "MTrk\0\0\0\x0C\0\x90\x3C\x40\x60\x80\x3C\0\0\xFF\x2F\0",
                          14 + 12 + 24 + 20));
    file.close();
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, strPath.toStdString());
    ASSERT_NE(window.pView, nullptr);
    ASSERT_NE(window.pView->GetTrack(), nullptr);
    EXPECT_EQ(window.pView->GetTrack()->GetIndex(), 2);
    EXPECT_EQ(PianoRollTrackNotes(window.pView->GetTrack()).size(), 1u);
}

TEST_F(MidiPianoRollWindowTest, MovingANoteOfAMidiFileIsOneStepThatUndoTakesBack)
{
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, path);
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    ASSERT_NE(pView->GetTrack(), nullptr);
    EXPECT_EQ(pView->GetTrack()->GetStaff(), nullptr);
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    ASSERT_GE(notes.size(), 3u);
    CMidiNote* pNote = notes[1];
    const int nId = pNote->GetId();
    const int nTime = pNote->GetNominalTime();
    const int nDivision = window.pDocument->GetMidi()->GetDivision();
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();

    // A quarter to the right, in pixels at the view's zoom.
    const CPoint body = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds()).CenterPoint();
    const CPoint target(body.x + int(nDivision * pView->GetHorzZoom()) + 1, body.y);
    pView->OnMouseMove(0, body);
    pView->OnLButtonDown(MK_LBUTTON, body);
    ASSERT_TRUE(pView->IsDragging());
    pView->OnMouseMove(MK_LBUTTON, target);
    pView->OnLButtonUp(0, target);

    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    CMidiTrackEvent* pMoved = nullptr;
    for (CMidiMeasure* pMeasure = pView->GetTrack()->GetFirstMeasure(); pMeasure != nullptr && pMoved == nullptr;
         pMeasure = pMeasure->GetNext())
        pMoved = pMeasure->FindEventById(nId);
    ASSERT_NE(pMoved, nullptr);
    EXPECT_EQ(pMoved->GetNominalTime(), nTime + nDivision);
    // The view shows the note where it went.
    ASSERT_NE(pView->FindItem(pMoved), nullptr);
    EXPECT_EQ(pView->FindItem(pMoved)->GetChainBounds().left, nTime + nDivision);

    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    EXPECT_EQ(pMoved->GetNominalTime(), nTime);
}

TEST_F(MidiPianoRollWindowTest, DraggingANotesBottomEdgeChangesItsVelocityWithinLimitsAsOneStep)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    ASSERT_GE(notes.size(), 2u);
    CMidiNote* pNote = notes[1];
    const int nVelocity = pNote->GetNominalVelocity();
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    // Rows tall enough for a bar to have edges apart from its body.
    pView->ZoomAt(pView->GetHorzZoom(), 1.0,
                  pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds()).CenterPoint());
    // Units of velocity for a distance in pixels at the view's zoom.
    const double dZoom = pView->GetVertZoom();
    const auto UnitsFor = [dZoom](int nPixels) { return int(nPixels / dZoom); };
    const int nPixels = std::max(1, int(6 * dZoom + 0.999));
    ASSERT_GE(UnitsFor(nPixels), 6);
    ASSERT_GT(nVelocity, 2 * UnitsFor(nPixels));

    // The bar is as thick as its velocity: its bottom edge is found by
    // going down from its middle.
    const CRect bar = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds());
    CPoint bottom = bar.CenterPoint();
    unsigned nZone = 0;
    for (; bottom.y <= bar.bottom; ++bottom.y) {
        if (pView->HitItem(bottom, &nZone) != nullptr && nZone == unsigned(kMidiZoneBottom))
            break;
    }
    ASSERT_EQ(nZone, unsigned(kMidiZoneBottom));
    pView->OnLButtonDown(MK_LBUTTON, bottom);
    ASSERT_TRUE(pView->IsDragging());
    ASSERT_EQ(pView->GetDragOperation(), CMidiPianoRoll::kOpChangeVelocity);

    // Each row: how far the pointer is below the press in pixels and the
    // velocity the note has then. The bottom edge raised thins the bar.
    struct VelocityDragStep {
        int nDown;
        int nExpected;
    };
    const VelocityDragStep steps[] = {
        {-nPixels, nVelocity - UnitsFor(nPixels)},
        // Far down: held at 127; the reference stays where the last
        // unlimited change left it.
        {400, 127},
        // Back above that reference lowers it from the limit at once.
        {-2 * nPixels, 127 - UnitsFor(nPixels)},
    };
    CPoint last = bottom;
    for (const VelocityDragStep& step : steps) {
        last = CPoint(bottom.x, bottom.y + step.nDown);
        pView->OnMouseMove(MK_LBUTTON, last);
        EXPECT_EQ(pNote->GetNominalVelocity(), step.nExpected) << step.nDown;
        EXPECT_EQ(pNote->GetVelocity(), step.nExpected) << step.nDown;
    }
    pView->OnLButtonUp(0, last);
    EXPECT_FALSE(pView->IsDragging());
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    KeepPianoRollShot(GrabPianoRoll(pView), "MidiPianoRollWindowTest_VelocityDragged");

    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    const std::vector<CMidiNote*> after = PianoRollTrackNotes(pView->GetTrack());
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1]->GetNominalVelocity(), nVelocity);
    EXPECT_EQ(after[1]->GetVelocity(), nVelocity);
}

TEST_F(MidiPianoRollWindowTest, DraggingANotesEdgesChangesItsStartOrLengthAsOneStepEach)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const int q = window.pDocument->GetMidi()->GetDivision();
    const int nQuarterPixels = int(q * pView->GetHorzZoom()) + 1;

    // Each row: which edge is grabbed, how many quarters it is dragged to
    // the right, and the start and whole length the note then has,
    // relative to its own.
    struct NoteEdgeDrag {
        bool bLeft;
        int nQuarters;
        int nOperation;
        int nStartDelta;
        int nLengthDelta;
    };
    const NoteEdgeDrag drags[] = {
        {false, 1, CMidiPianoRoll::kOpChangeDuration, 0, q},
        // Lengthened over the next bar line: tied on, one note in the view.
        {false, 5, CMidiPianoRoll::kOpChangeDuration, 0, 5 * q},
        {true, -1, CMidiPianoRoll::kOpChangeStart, -q, q},
        // Past the note's end the start stays where it was.
        {true, 40, CMidiPianoRoll::kOpChangeStart, 0, 0},
    };
    for (const NoteEdgeDrag& drag : drags) {
        SCOPED_TRACE(drag.nQuarters);
        std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
        ASSERT_GE(notes.size(), 3u);
        CMidiNote* pNote = notes[1];
        const int nId = pNote->GetId();
        const int nTime = pNote->GetNominalTime();
        const int nLength = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
        ASSERT_GE(nTime, q);
        const int nSteps = window.pDocument->GetHistory().GetUndoCount();

        const CRect bar = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds());
        const CPoint edge(drag.bLeft ? bar.left + 1 : bar.right - 1, bar.CenterPoint().y);
        pView->OnMouseMove(0, edge);
        pView->OnLButtonDown(MK_LBUTTON, edge);
        ASSERT_TRUE(pView->IsDragging());
        ASSERT_EQ(pView->GetDragOperation(), drag.nOperation);
        const CPoint to(edge.x + drag.nQuarters * nQuarterPixels, edge.y);
        pView->OnMouseMove(MK_LBUTTON, to);
        pView->OnLButtonUp(0, to);
        const bool bChanged = drag.nStartDelta != 0 || drag.nLengthDelta != 0;
        EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + (bChanged ? 1 : 0));

        notes = PianoRollTrackNotes(pView->GetTrack());
        const auto it = std::find_if(notes.begin(), notes.end(), [nId](CMidiNote* p) { return p->GetId() == nId; });
        ASSERT_NE(it, notes.end());
        EXPECT_EQ((*it)->GetNominalTime(), nTime + drag.nStartDelta);
        EXPECT_EQ((*it)->GetTotalDuration(MIDI_MODE_NOMINAL), nLength + drag.nLengthDelta);
        ASSERT_NE(pView->FindItem(*it), nullptr);
        EXPECT_EQ(pView->FindItem(*it)->GetChainBounds().Width(), nLength + drag.nLengthDelta);

        if (bChanged) {
            ASSERT_TRUE(window.pDocument->GetHistory().Undo());
            pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
            EXPECT_EQ((*it)->GetNominalTime(), nTime);
            EXPECT_EQ((*it)->GetTotalDuration(MIDI_MODE_NOMINAL), nLength);
        }
    }
}

// The notes of a track as (start, whole length, pitch), in track order.
std::vector<std::tuple<int, int, int>> PianoRollNoteTable(const CMidiTrack* pTrack)
{
    std::vector<std::tuple<int, int, int>> table;
    for (const CMidiNote* pNote : PianoRollTrackNotes(pTrack))
        table.emplace_back(pNote->GetNominalTime(), pNote->GetTotalDuration(MIDI_MODE_NOMINAL), pNote->GetPitch());
    return table;
}

// Drags the note's body row by row to the pitch, sideways by the pixels
// with the last row.
void DragPianoRollNoteBody(CMidiPianoRoll* pView, CMidiNote* pNote, int nPitch, int nPixels)
{
    ASSERT_NE(pNote, nullptr);
    const CPoint body = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds()).CenterPoint();
    const auto RowY = [pView](int nRowPitch) {
        return pView->ModelToClient(CPoint(0, (127 - nRowPitch) * CMidiPianoRoll::kRowUnits + 128)).y;
    };
    pView->OnMouseMove(0, body);
    pView->OnLButtonDown(MK_LBUTTON, body);
    ASSERT_EQ(pView->GetDragOperation(), CMidiPianoRoll::kOpMove);
    const int nFrom = pNote->GetPitch();
    CPoint to = body;
    for (int p = nFrom; p != nPitch;) {
        p += nPitch > p ? 1 : -1;
        to = CPoint(p == nPitch ? body.x + nPixels : body.x, RowY(p));
        pView->OnMouseMove(MK_LBUTTON, to);
    }
    if (nPitch == nFrom) {
        to.x += nPixels;
        pView->OnMouseMove(MK_LBUTTON, to);
    }
    pView->OnLButtonUp(0, to);
    EXPECT_FALSE(pView->IsDragging());
}

// A note of a MIDI file dragged by its body to other rows takes each
// pitch it passes and sounds it at once (half its length, not held, in the
// preview's ticks whatever the file's division); the
// drag is one step "Move note pitch/time" with the time it ends at, and
// undo gives pitch and time back.
TEST_F(MidiPianoRollWindowTest, DraggingANotesBodyMovesItsPitchAndTimeAsOneStepSoundingEachPitch)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CUndoHistory& history = window.pDocument->GetHistory();
    const int q = window.pDocument->GetMidi()->GetDivision();
    const int nQuarterPixels = int(q * pView->GetHorzZoom()) + 1;
    struct PitchDrag {
        int nSemitones;
        int nQuarters;
    };
    const PitchDrag drags[] = {{2, 0}, {-3, 1}};
    for (const PitchDrag& drag : drags) {
        SCOPED_TRACE(drag.nSemitones);
        const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
        ASSERT_GE(notes.size(), 2u);
        CMidiNote* pNote = notes[1];
        const int nId = pNote->GetId();
        const int nTime = pNote->GetNominalTime();
        const int nPitch = pNote->GetPitch();
        const int nLength = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
        const auto before = PianoRollNoteTable(pView->GetTrack());
        const int nSteps = history.GetUndoCount();
        NotePreviewRecorder preview;

        DragPianoRollNoteBody(pView, pNote, nPitch + drag.nSemitones, drag.nQuarters * nQuarterPixels);

        ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), CMidiPianoRoll::kOpMove);
        std::vector<std::array<int, 3>> sounded;
        for (int i = 1; i <= std::abs(drag.nSemitones); ++i)
            sounded.push_back({nPitch + (drag.nSemitones > 0 ? i : -i), nLength * kNotePreviewTicksPerQuarter / q / 2, 0});
        EXPECT_EQ(preview.m_notes, sounded);
        CMidiNote* pMoved = nullptr;
        for (CMidiNote* pAfter : PianoRollTrackNotes(pView->GetTrack()))
            pMoved = pAfter->GetId() == nId ? pAfter : pMoved;
        ASSERT_NE(pMoved, nullptr);
        EXPECT_EQ(pMoved->GetPitch(), nPitch + drag.nSemitones);
        EXPECT_EQ(pMoved->GetNominalTime(), nTime + drag.nQuarters * q);
        EXPECT_EQ(pMoved->GetTotalDuration(MIDI_MODE_NOMINAL), nLength);
        ASSERT_NE(pView->FindItem(pMoved), nullptr);
        EXPECT_EQ(pView->FindItem(pMoved)->GetChainBounds().CenterPoint().y,
                  32640 - CMidiPianoRoll::kRowUnits * (nPitch + drag.nSemitones));

        ASSERT_TRUE(history.Undo());
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        EXPECT_EQ(PianoRollNoteTable(pView->GetTrack()), before);
    }
}

TEST_F(MidiPianoRollWindowTest, ARightDragDrawsANoteAsOneStepThatUndoTakesAway)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidiTrack* pTrack = pView->GetTrack();
    const int q = window.pDocument->GetMidi()->GetDivision();
    const auto before = PianoRollNoteTable(pTrack);
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    // The lowest note's row from bar 2 on is empty.
    const int nPitch = std::get<2>(before.front());
    const auto At = [&](int nTick) {
        return pView->ModelToClient(CPoint(nTick, (127 - nPitch) * CMidiPianoRoll::kRowUnits + 128));
    };

    // A click without a drag draws nothing and leaves no step.
    pView->OnRButtonDown(MK_RBUTTON, At(4 * q));
    ASSERT_TRUE(pView->IsDragging());
    pView->OnRButtonUp(0, At(4 * q));
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps);
    EXPECT_EQ(PianoRollNoteTable(pTrack), before);

    pView->OnRButtonDown(MK_RBUTTON, At(4 * q));
    pView->OnMouseMove(MK_RBUTTON, At(6 * q));
    pView->OnRButtonUp(0, At(6 * q));
    EXPECT_FALSE(pView->IsDragging());
    ASSERT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(window.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), CMidiPianoRoll::kOpAddNote);
    CMidiNote* pNew = nullptr;
    for (CMidiNote* pNote : PianoRollTrackNotes(pTrack)) {
        if (pNote->GetNominalTime() == 4 * q && pNote->GetPitch() == nPitch)
            pNew = pNote;
    }
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetTotalDuration(MIDI_MODE_NOMINAL), 2 * q);
    EXPECT_EQ(pNew->GetNominalVelocity(), 85);
    EXPECT_EQ(pNew->GetVelocity(), 85);
    EXPECT_TRUE(pNew->IsMarked());
    // It plays through the track's instrument, on the track's channel.
    EXPECT_EQ(pNew->GetInstrument(), pTrack->GetInstrumentAt(4 * q - 1));
    ASSERT_NE(pView->FindItem(pNew), nullptr);
    KeepPianoRollShot(GrabPianoRoll(pView), "MidiPianoRollWindowTest_NoteDrawn");

    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    EXPECT_EQ(PianoRollNoteTable(pTrack), before);
}

TEST_F(MidiPianoRollWindowTest, DeleteCutAndPasteOfMarkedNotesAreOneStepEach)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidiTrack* pTrack = pView->GetTrack();
    CUndoHistory& history = window.pDocument->GetHistory();
    const int q = window.pDocument->GetMidi()->GetDivision();
    const auto before = PianoRollNoteTable(pTrack);
    ASSERT_GE(before.size(), 4u);
    const auto MarkSecondAndThird = [&] {
        const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pTrack);
        notes[1]->SetMarked();
        notes[2]->SetMarked();
    };
    auto without = before;
    without.erase(without.begin() + 1, without.begin() + 3);

    // Delete and Cut each take the marked notes out as one step "Cut".
    for (void (CMidiPianoRoll::*pCommand)() : {&CMidiPianoRoll::OnEditDelete, &CMidiPianoRoll::OnEditCut}) {
        MarkSecondAndThird();
        const int nSteps = history.GetUndoCount();
        (pView->*pCommand)();
        EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_MIDI_CUT);
        EXPECT_EQ(PianoRollNoteTable(pTrack), without);
        if (pCommand == &CMidiPianoRoll::OnEditCut)
            break;
        ASSERT_TRUE(history.Undo());
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        EXPECT_EQ(PianoRollNoteTable(pTrack), before);
    }

    // Pasted at the edit cursor, two bars on, the notes keep their spacing.
    const int nCursor = 8 * q;
    window.pDocument->GetMidi()->SetEditCursor(nCursor);
    const int nSteps = history.GetUndoCount();
    pView->OnEditPaste();
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_PASTE);
    auto pasted = without;
    for (int i : {1, 2})
        pasted.emplace_back(nCursor + std::get<0>(before[size_t(i)]) - std::get<0>(before[1]),
                            std::get<1>(before[size_t(i)]), std::get<2>(before[size_t(i)]));
    auto after = PianoRollNoteTable(pTrack);
    std::sort(after.begin(), after.end());
    std::sort(pasted.begin(), pasted.end());
    EXPECT_EQ(after, pasted);
    KeepPianoRollShot(GrabPianoRoll(pView), "MidiPianoRollWindowTest_Pasted");

    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    EXPECT_EQ(PianoRollNoteTable(pTrack), before);
}

using PianoRollNotes = std::vector<std::tuple<int, int, int>>;

PianoRollNotes SortedPianoRollNotes(const CMidiTrack* pTrack)
{
    PianoRollNotes table = PianoRollNoteTable(pTrack);
    std::sort(table.begin(), table.end());
    return table;
}

// An edit of a staff's notes in the piano roll and the notes it leaves,
// sorted.
struct StaffEdit {
    const char* pszName;
    int nLabel;
    std::function<void()> edit;
    PianoRollNotes expected;
};

// The track's note that starts at the time, or null.
CMidiNote* PianoRollNoteAt(const CMidiTrack* pTrack, int nTime)
{
    for (CMidiNote* pNote : PianoRollTrackNotes(pTrack)) {
        if (pNote->GetNominalTime() == nTime)
            return pNote;
    }
    return nullptr;
}

// Drags the note's left or right edge sideways by the pixels.
void DragPianoRollNoteEdge(CMidiPianoRoll* pView, CMidiNote* pNote, bool bLeft, int nPixels)
{
    ASSERT_NE(pNote, nullptr);
    const CRect bar = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds());
    const CPoint edge(bLeft ? bar.left + 1 : bar.right - 1, bar.CenterPoint().y);
    pView->OnMouseMove(0, edge);
    pView->OnLButtonDown(MK_LBUTTON, edge);
    ASSERT_TRUE(pView->IsDragging());
    const CPoint to(edge.x + nPixels, edge.y);
    pView->OnMouseMove(MK_LBUTTON, to);
    pView->OnLButtonUp(0, to);
}

// Drags the note's top edge, which sets its velocity, up by the pixels.
void DragPianoRollNoteTop(CMidiPianoRoll* pView, CMidiNote* pNote, int nUp)
{
    ASSERT_NE(pNote, nullptr);
    const CRect bar = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds());
    CPoint top = bar.CenterPoint();
    unsigned nZone = 0;
    for (; top.y >= bar.top; --top.y) {
        if (pView->HitItem(top, &nZone) != nullptr && nZone == unsigned(kMidiZoneTop))
            break;
    }
    ASSERT_EQ(nZone, unsigned(kMidiZoneTop));
    pView->OnMouseMove(0, top);
    pView->OnLButtonDown(MK_LBUTTON, top);
    ASSERT_EQ(pView->GetDragOperation(), CMidiPianoRoll::kOpChangeVelocity);
    const CPoint to(top.x, top.y - nUp);
    pView->OnMouseMove(MK_LBUTTON, to);
    pView->OnLButtonUp(0, to);
    EXPECT_FALSE(pView->IsDragging());
}

// Each edit in turn must be one step with its label that changes the score
// and leaves the expected notes, every one standing for a note of the
// score; the window is kept as a screenshot; then undo, one step at a
// time, must give back the score's very bytes from before each edit.
void RunStaffEditsThenUndo(CQuavermill4Doc* pDocument, CMidiPianoRoll* pView, const std::vector<StaffEdit>& edits,
                           const QString& strShot)
{
    CUndoHistory& history = pDocument->GetHistory();
    CScore* pScore = pDocument->GetScore();
    std::vector<std::vector<BYTE>> before;
    for (const StaffEdit& edit : edits) {
        SCOPED_TRACE(edit.pszName);
        before.push_back(ScoreRozBytes(pScore));
        const int nSteps = history.GetUndoCount();
        edit.edit();
        ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), edit.nLabel);
        EXPECT_EQ(SortedPianoRollNotes(pView->GetTrack()), edit.expected);
        EXPECT_NE(ScoreRozBytes(pScore), before.back());
        for (CMidiNote* pNote : PianoRollTrackNotes(pView->GetTrack()))
            EXPECT_NE(pNote->GetScorePartner(), nullptr) << pNote->GetNominalTime();
    }
    KeepPianoRollShot(GrabPianoRoll(pView), strShot);
    for (size_t i = before.size(); i-- > 0;) {
        SCOPED_TRACE(edits[i].pszName);
        ASSERT_TRUE(history.Undo());
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        EXPECT_EQ(ScoreRozBytes(pScore), before[i]);
    }
}

// The notes of a staff's track are written into the score: the model,
// which follows the score, shows each edit, every note of it stands for a
// note of the score, and each edit is one step that undo takes back to the
// score's very bytes.
TEST_F(MidiPianoRollWindowTest, EditsOfAStaffsNotesAreWrittenIntoTheScoreAsOneStepEach)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const int q = window.pDocument->GetMidi()->GetDivision();
    const int nQuarterPixels = int(q * pView->GetHorzZoom()) + 1;
    // A scale of quarters, four to the bar: the third and fourth are edited.
    const auto start = PianoRollNoteTable(pView->GetTrack());
    ASSERT_GE(start.size(), 8u);
    const int T = std::get<0>(start[2]);
    ASSERT_EQ(std::get<0>(start[3]), T + q);
    const int nPitch = std::get<2>(start[2]);
    const auto NoteAt = [&](int nTime) { return PianoRollNoteAt(pView->GetTrack(), nTime); };
    const auto DragEdge = [&](int nTime, bool bLeft, int nQuarters) {
        DragPianoRollNoteEdge(pView, NoteAt(nTime), bLeft, nQuarters * nQuarterPixels);
    };
    using NoteTable = PianoRollNotes;
    const auto Changed = [&](NoteTable table, int nTime, int nNewTime, int nLength) {
        for (auto& note : table) {
            if (std::get<0>(note) == nTime)
                note = {nNewTime, nLength, std::get<2>(note)};
        }
        std::sort(table.begin(), table.end());
        return table;
    };
    auto without = start;
    without.erase(without.begin() + 3);

    const NoteTable lengthened = Changed(without, T, T, 2 * q);
    const NoteTable startedLater = Changed(without, T, T + q, q);
    NoteTable added = startedLater;
    added.emplace_back(T, q, nPitch - 5);
    std::sort(added.begin(), added.end());
    const std::vector<StaffEdit> edits = {
        {"delete the fourth note", IDS_UNDO_MIDI_CUT,
         [&] {
             NoteAt(T + q)->SetMarked();
             pView->OnEditDelete();
         },
         without},
        {"its right edge a quarter on", CMidiPianoRoll::kOpChangeDuration, [&] { DragEdge(T, false, 1); }, lengthened},
        {"its left edge a quarter on", CMidiPianoRoll::kOpChangeStart, [&] { DragEdge(T, true, 1); }, startedLater},
        {"a new note drawn before it", CMidiPianoRoll::kOpAddNote,
         [&] {
             const auto At = [&](int nTick) {
                 return pView->ModelToClient(CPoint(nTick, (127 - (nPitch - 5)) * CMidiPianoRoll::kRowUnits + 128));
             };
             pView->OnRButtonDown(MK_RBUTTON, At(T));
             pView->OnMouseMove(MK_RBUTTON, At(T + q));
             pView->OnRButtonUp(0, At(T + q));
         },
         added},
    };
    RunStaffEditsThenUndo(window.pDocument, pView, edits, "MidiPianoRollWindowTest_StaffEdits");
    EXPECT_EQ(PianoRollNoteTable(pView->GetTrack()), start);
}

// Dragging the edge of a staff's note changes the velocity the score keeps
// for it: the drag is one step with its label, the model plays the score
// note at the velocity dragged to, and undo gives the score's very bytes
// back.
TEST_F(MidiPianoRollWindowTest, AVelocityDragOnAStaffsNoteIsWrittenIntoTheScoreAsOneStep)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const auto start = SortedPianoRollNotes(pView->GetTrack());
    ASSERT_GE(start.size(), 3u);
    const int T = std::get<0>(start[2]);
    const auto NoteAt = [&](int nTime) { return PianoRollNoteAt(pView->GetTrack(), nTime); };
    const int nVelocity = NoteAt(T)->GetVelocity();
    // Rows tall enough for a bar to have edges apart from its body.
    pView->ZoomAt(pView->GetHorzZoom(), 1.0,
                  pView->ModelToClientRect(pView->FindItem(NoteAt(T))->GetChainBounds()).CenterPoint());
    const double dZoom = pView->GetVertZoom();
    const int nPixels = std::max(1, int(6 * dZoom + 0.999));
    const int nUnits = int(nPixels / dZoom);
    ASSERT_GE(nUnits, 6);
    // Each row: pixels the top edge is dragged up, the velocity the note
    // then plays at (above the 127 of MIDI it stays there).
    struct VelocityDrag {
        int nUp;
        int nExpected;
    };
    const VelocityDrag drags[] = {{nPixels, nVelocity + nUnits}, {1000, 127}};
    std::vector<StaffEdit> edits;
    for (const VelocityDrag& drag : drags) {
        edits.push_back({drag.nUp == nPixels ? "a little up" : "far up", CMidiPianoRoll::kOpChangeVelocity,
                         [&, drag] {
                             DragPianoRollNoteTop(pView, NoteAt(T), drag.nUp);
                             EXPECT_EQ(NoteAt(T)->GetVelocity(), drag.nExpected);
                             EXPECT_EQ(NoteAt(T)->GetNominalVelocity(), drag.nExpected);
                         },
                         start});
    }
    RunStaffEditsThenUndo(window.pDocument, pView, edits, "MidiPianoRollWindowTest_StaffVelocity");
    EXPECT_EQ(NoteAt(T)->GetVelocity(), nVelocity);
}

// A staff edit writes its bar into the score again: the other notes of
// the bar keep the velocities they were given.
TEST_F(MidiPianoRollWindowTest, AStaffEditKeepsTheVelocitiesOfTheBarItRewrites)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const int q = window.pDocument->GetMidi()->GetDivision();
    // A scale of quarters, four to the bar: the second gets a velocity,
    // then the fourth goes and the third is lengthened into its place.
    const auto start = SortedPianoRollNotes(pView->GetTrack());
    ASSERT_GE(start.size(), 8u);
    const int T = std::get<0>(start[2]);
    const auto NoteAt = [&](int nTime) { return PianoRollNoteAt(pView->GetTrack(), nTime); };
    // The velocity is dragged with rows tall enough for a bar's top edge.
    const double dVertZoom = pView->GetVertZoom();
    const auto ZoomRowsTo = [&](double dZoom) {
        pView->ZoomAt(pView->GetHorzZoom(), dZoom,
                      pView->ModelToClientRect(pView->FindItem(NoteAt(T - q))->GetChainBounds()).CenterPoint());
    };
    ZoomRowsTo(1.0);
    const int nDefault = NoteAt(T - q)->GetVelocity();
    DragPianoRollNoteTop(pView, NoteAt(T - q), 1000);
    ASSERT_EQ(NoteAt(T - q)->GetVelocity(), 127);
    ASSERT_NE(nDefault, 127);
    ZoomRowsTo(dVertZoom);

    NoteAt(T + q)->SetMarked();
    pView->OnEditDelete();
    EXPECT_EQ(NoteAt(T + q), nullptr);
    ASSERT_NE(NoteAt(T - q), nullptr);
    EXPECT_EQ(NoteAt(T - q)->GetVelocity(), 127) << "after the delete";
    DragPianoRollNoteEdge(pView, NoteAt(T), false, int(q * pView->GetHorzZoom()) + 1);
    ASSERT_NE(NoteAt(T), nullptr);
    EXPECT_EQ(NoteAt(T)->GetNominalDuration(), 2 * q);
    ASSERT_NE(NoteAt(T - q), nullptr);
    EXPECT_EQ(NoteAt(T - q)->GetVelocity(), 127) << "after the edge drag";
    EXPECT_EQ(NoteAt(T)->GetVelocity(), nDefault);
}

// Notes cut from a staff's track and pasted back into it are written into
// the score: Cut and each Paste are one step with their label, the pasted
// notes stand for notes of the score, and undo gives the score's very bytes
// back. A paste that cannot be written fails whole.
TEST_F(MidiPianoRollWindowTest, CutAndPasteIntoAStaffsTrackAreWrittenIntoTheScoreAsOneStepEach)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidiTrack* pTrack = pView->GetTrack();
    const int q = window.pDocument->GetMidi()->GetDivision();
    // A scale of quarters, four to the bar: the third and fourth are cut.
    const auto start = SortedPianoRollNotes(pTrack);
    ASSERT_GE(start.size(), 8u);
    const int T = std::get<0>(start[2]);
    ASSERT_EQ(std::get<0>(start[3]), T + q);
    for (CMidiNote* pNote : PianoRollTrackNotes(pTrack)) {
        if (pNote->GetNominalTime() == T || pNote->GetNominalTime() == T + q)
            pNote->SetMarked();
    }
    auto without = start;
    without.erase(without.begin() + 2, without.begin() + 4);
    // Back where they were, and again a bar later beside that bar's notes.
    auto twice = start;
    twice.emplace_back(T + 4 * q, q, std::get<2>(start[2]));
    twice.emplace_back(T + 5 * q, q, std::get<2>(start[3]));
    std::sort(twice.begin(), twice.end());

    const auto PasteAt = [&](int nTime) {
        window.pDocument->GetMidi()->SetEditCursor(nTime);
        pView->OnEditPaste();
    };
    const std::vector<StaffEdit> edits = {
        {"cut", IDS_UNDO_MIDI_CUT, [&] { pView->OnEditCut(); }, without},
        {"pasted back", IDS_UNDO_PASTE, [&] { PasteAt(T); }, start},
        {"pasted a bar later", IDS_UNDO_PASTE, [&] { PasteAt(T + 4 * q); }, twice},
    };
    RunStaffEditsThenUndo(window.pDocument, pView, edits, "MidiPianoRollWindowTest_StaffPaste");
    EXPECT_EQ(SortedPianoRollNotes(pView->GetTrack()), start);

    // The two notes pasted so that the second would sound past the score's
    // last bar: the paste fails whole, with no step and nothing pasted.
    const std::vector<BYTE> bytes = ScoreRozBytes(window.pDocument->GetScore());
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    PasteAt(pView->GetTrack()->GetPart()->GetEndTime() - q);
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps);
    EXPECT_EQ(ScoreRozBytes(window.pDocument->GetScore()), bytes);
    EXPECT_EQ(SortedPianoRollNotes(pView->GetTrack()), start);
}

// A staff's note dragged to another pitch, and to another pitch and
// time across a bar line, is spelled in the score: one step "Move note
// pitch/time" each, the score notes behind the model sound the new pitch,
// and undo gives the score's very bytes back.
TEST_F(MidiPianoRollWindowTest, APitchDragOnAStaffsNoteIsWrittenIntoTheScoreAsOneStep)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const int q = window.pDocument->GetMidi()->GetDivision();
    // A rising scale of quarters, four to the bar: the third goes a tone
    // up, the fourth a semitone down onto the next bar's first beat.
    const auto start = SortedPianoRollNotes(pView->GetTrack());
    ASSERT_GE(start.size(), 8u);
    const int T = std::get<0>(start[2]);
    ASSERT_EQ(std::get<0>(start[3]), T + q);
    ASSERT_EQ(std::get<0>(start[4]), T + 2 * q);
    const int nThird = std::get<2>(start[2]);
    const int nFourth = std::get<2>(start[3]);
    const auto NoteAt = [&](int nTime) { return PianoRollNoteAt(pView->GetTrack(), nTime); };
    // The pitches the score notes behind the model's notes at the time sound.
    const auto ScorePitchesAt = [&](int nTime) {
        std::vector<int> pitches;
        for (CMidiNote* pNote : PianoRollTrackNotes(pView->GetTrack())) {
            const auto* pScoreNote = dynamic_cast<const CNoteBaseChunk*>(pNote->GetScorePartner());
            if (pNote->GetNominalTime() == nTime && pScoreNote != nullptr)
                pitches.push_back(pScoreNote->GetSoundingPitch(false));
        }
        std::sort(pitches.begin(), pitches.end());
        return pitches;
    };
    auto raised = start;
    std::get<2>(raised[2]) = nThird + 2;
    auto moved = raised;
    moved.erase(moved.begin() + 3);
    moved.emplace_back(T + 2 * q, q, nFourth - 1);
    std::sort(moved.begin(), moved.end());
    const std::vector<int> beat = {nFourth - 1, std::get<2>(start[4])};
    const std::vector<StaffEdit> edits = {
        {"the third a tone up", CMidiPianoRoll::kOpMove,
         [&] {
             DragPianoRollNoteBody(pView, NoteAt(T), nThird + 2, 0);
             EXPECT_EQ(ScorePitchesAt(T), std::vector<int>{nThird + 2});
         },
         raised},
        {"the fourth a semitone down and a quarter on", CMidiPianoRoll::kOpMove,
         [&] {
             DragPianoRollNoteBody(pView, NoteAt(T + q), nFourth - 1, int(q * pView->GetHorzZoom()) + 1);
             EXPECT_EQ(ScorePitchesAt(T + 2 * q), beat);
         },
         moved},
    };
    RunStaffEditsThenUndo(window.pDocument, pView, edits, "MidiPianoRollWindowTest_StaffPitch");
    EXPECT_EQ(SortedPianoRollNotes(pView->GetTrack()), start);
}

// Snap To with a staff's note marked that lies off the grid (a sixteenth
// late, an eighth long, in place of the scale's second quarter): one step
// "Snap notes" puts it on the quarter grid with its length rounded up, so
// the score shows the scale again, and undo gives back the score's bytes.
// A snap to "Nothing" moves nothing and makes no step.
TEST_F(MidiPianoRollWindowTest, SnapToPutsAStaffsMarkedNoteOnTheGridAsOneStep)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidi* pMidi = window.pDocument->GetMidi();
    const int q = pMidi->GetDivision();
    const auto start = SortedPianoRollNotes(pView->GetTrack());
    ASSERT_GE(start.size(), 4u);
    const auto [T, nLength, nPitch] = start[1];
    ASSERT_EQ(nLength, q);
    const auto NoteAt = [&](int nTime) { return PianoRollNoteAt(pView->GetTrack(), nTime); };
    const auto MarkOnly = [&](int nTime) {
        pMidi->ClearMarkedAll(true);
        ASSERT_NE(NoteAt(nTime), nullptr) << nTime;
        NoteAt(nTime)->SetMarked();
    };
    MarkOnly(T);
    pView->OnEditDelete();
    ASSERT_TRUE(pView->AddNote(T + q / 4, T + q / 4 + q / 2, nPitch));
    ASSERT_NE(NoteAt(T + q / 4), nullptr);
    ASSERT_EQ(NoteAt(T + q / 4)->GetTotalDuration(MIDI_MODE_NOMINAL), q / 2);

    MarkOnly(T + q / 4);
    const std::vector<BYTE> late = ScoreRozBytes(window.pDocument->GetScore());
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    pView->OnSnapTo(ID_SNAP_NOTHING);
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps);
    EXPECT_EQ(ScoreRozBytes(window.pDocument->GetScore()), late);

    const std::vector<StaffEdit> edits = {
        {"snapped to quarters", IDS_UNDO_SNAP_NOTES,
         [&] {
             MarkOnly(T + q / 4);
             pView->OnSnapTo(ID_SNAP_QUARTER);
             EXPECT_EQ(pMidi->GetSnapType(), ID_SNAP_QUARTER);
         },
         start},
    };
    RunStaffEditsThenUndo(window.pDocument, pView, edits, "MidiPianoRollWindowTest_StaffSnap");
}

// The track's program change at the notated time (the first one for -1),
// or null.
CMidiProgramChange* PianoRollProgramChangeAt(const CMidiTrack* pTrack, int nTime)
{
    for (CMidiMeasure* m = pTrack->GetFirstMeasure(); m != nullptr; m = m->GetNext())
        for (CMidiTrackEvent* pEvent : m->GetEvents())
            if (auto* pChange = dynamic_cast<CMidiProgramChange*>(pEvent);
                pChange != nullptr && (nTime < 0 || pChange->GetNominalTime() == nTime))
                return pChange;
    return nullptr;
}

// The y of a key row's middle in the view.
int PianoRollRowY(const CMidiPianoRoll* pView, int nPitch)
{
    return pView->ModelToClient(CPoint(0, (127 - nPitch) * CMidiPianoRoll::kRowUnits + 128)).y;
}

// Pressed on the keyboard, a key sounds held; moving over the keys sounds
// each new key once, staying on one repeats nothing; the release stops
// the sound.
TEST_F(MidiPianoRollWindowTest, TheKeyboardSoundsEachKeyHeldUntilTheRelease)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const int x = pView->GetLeftColumnWidth() / 4;
    const auto Key = [&](int nPitch) { return CPoint(x, PianoRollRowY(pView, nPitch)); };
    ASSERT_GT(Key(62).y, pView->GetHeaderHeight());
    NotePreviewRecorder preview;
    pView->OnLButtonDown(MK_LBUTTON, Key(60));
    pView->OnMouseMove(MK_LBUTTON, CPoint(x, Key(60).y + 1));
    pView->OnMouseMove(MK_LBUTTON, Key(62));
    EXPECT_EQ(preview.m_nStops, 0);
    pView->OnLButtonUp(0, Key(62));
    ASSERT_EQ(preview.m_notes.size(), 2u);
    EXPECT_EQ(preview.m_notes[0][0], 60);
    EXPECT_EQ(preview.m_notes[1][0], 62);
    EXPECT_NE(preview.m_notes[1][2], 0); // held
    EXPECT_EQ(preview.m_nStops, 1);
    // A move after the release sounds nothing.
    pView->OnMouseMove(0, Key(64));
    EXPECT_EQ(preview.m_notes.size(), 2u);
}

// A program change of a MIDI file's track sits as a triangle in the
// header: the pointer over it makes it the hot item with the move cursor's
// zone; dragged a quarter to the right it moves there as one step "Change
// note start time" that undo takes back; a click without a move only
// marks it and makes no step.
TEST_F(MidiPianoRollWindowTest, AProgramChangesTriangleIsDraggedAlongTheHeaderAsOneStep)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CUndoHistory& history = window.pDocument->GetHistory();
    const int q = window.pDocument->GetMidi()->GetDivision();
    ASSERT_TRUE(InsertNewMidiEvent(pView->GetTrack(), q, 0xC0, 0, nullptr));
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    const auto ProgramChange = [&]() -> CMidiTrackEvent* { return PianoRollProgramChangeAt(pView->GetTrack(), -1); };
    ASSERT_NE(ProgramChange(), nullptr);
    // Just below the tip's top, at its time.
    const auto Tip = [&] {
        return CPoint(pView->ModelToClient(CPoint(ProgramChange()->GetNominalTime(), 0)).x,
                      pView->GetHeaderHeight() / 2 + 1);
    };
    ASSERT_NE(pView->ProgramChangeAt(Tip()), nullptr);
    EXPECT_EQ(pView->ProgramChangeAt(CPoint(Tip().x, pView->GetHeaderHeight() + 2)), nullptr);
    pView->OnMouseMove(0, Tip());
    pView->OnSetCursor(pView, HTCLIENT, WM_MOUSEMOVE);
    ASSERT_NE(pView->GetHotItem(), nullptr);
    EXPECT_EQ(pView->GetHotItem()->GetObject(), ProgramChange());
    EXPECT_EQ(pView->GetHotZone(), unsigned(kMidiZoneBody));
    // The triangle tells what it is, and the tip stays while the mouse
    // rests on it; elsewhere it goes.
    EXPECT_FALSE(pView->GetShownItemTip().IsEmpty());
    EXPECT_EQ(pView->GetShownItemTip(), ProgramChange()->GetDescription());
    pView->OnMouseMove(0, CPoint(Tip().x + 1, Tip().y));
    pView->OnSetCursor(pView, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(pView->GetShownItemTip(), ProgramChange()->GetDescription());
    pView->OnMouseMove(0, CPoint(Tip().x, 2));
    pView->OnSetCursor(pView, HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(pView->GetHotItem(), nullptr);
    EXPECT_TRUE(pView->GetShownItemTip().IsEmpty());
    pView->OnMouseMove(0, Tip());
    pView->OnSetCursor(pView, HTCLIENT, WM_MOUSEMOVE);

    const int nSteps = history.GetUndoCount();
    pView->OnLButtonDown(MK_LBUTTON, Tip());
    ASSERT_TRUE(pView->IsDragging());
    pView->OnLButtonUp(0, Tip());
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_TRUE(ProgramChange()->IsMarked());

    const CPoint from = Tip();
    const CPoint to(from.x + int(q * pView->GetHorzZoom()) + 1, from.y);
    pView->OnMouseMove(0, from);
    pView->OnLButtonDown(MK_LBUTTON, from);
    pView->OnMouseMove(MK_LBUTTON, to);
    KeepPianoRollShot(GrabPianoRoll(pView), "MidiPianoRollWindowTest_ProgramChangeDrag");
    pView->OnLButtonUp(0, to);
    EXPECT_FALSE(pView->IsDragging());
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_CHANGE_NOTE_START_TIME);
    EXPECT_EQ(ProgramChange()->GetNominalTime(), 2 * q);
    ASSERT_TRUE(history.Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    EXPECT_EQ(ProgramChange()->GetNominalTime(), q);
}

// A program change dragged to another time governs the notes after it
// on its channel: moved earlier, the note it now precedes plays through its
// instrument; moved later, the note it passed takes the instrument of the
// program change before it. Each drag is one step, and undo gives every
// note the instrument it had.
TEST_F(MidiPianoRollWindowTest, ADraggedProgramChangeGovernsTheNotesAfterItsNewTime)
{
    // Division 96; on channel 1 program 0 at 0 and program 40 at bar 1
    // beat 3, notes between the beats.
    const std::vector<unsigned char> bytes = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0,
        'M', 'T', 'r', 'k', 0, 0, 0, 46,
        0, 0xC0, 0, 0x30, 0x90, 60, 80, 0x18, 0x80, 60, 64, 0x48, 0x90, 62, 80, 0x18, 0x80, 62, 64,
        0x18, 0xC0, 40, 0x30, 0x90, 64, 80, 0x18, 0x80, 64, 64, 0x48, 0x90, 65, 80, 0x18, 0x80, 65, 64,
        0, 0xFF, 0x2F, 0};
    QTemporaryDir dir;
    const QString path = dir.filePath("programs.mid");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    file.close();
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, path.toStdString());
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidiTrack* pTrack = pView->GetTrack();
    ASSERT_NE(pTrack, nullptr);
    ASSERT_EQ(pTrack->GetStaff(), nullptr);
    CUndoHistory& history = window.pDocument->GetHistory();
    const int q = window.pDocument->GetMidi()->GetDivision();
    ASSERT_EQ(q, 96);
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pTrack);
    ASSERT_EQ(notes.size(), 4u);
    CMidiProgramChange* pFirst = PianoRollProgramChangeAt(pTrack, 0);
    CMidiProgramChange* pSecond = PianoRollProgramChangeAt(pTrack, 2 * q);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    CMidiInstrument* pA = pFirst->GetInstrument();
    CMidiInstrument* pB = pSecond->GetInstrument();
    ASSERT_NE(pA, pB);
    const std::vector<CMidiInstrument*> before = {pA, pA, pB, pB};
    const auto Instruments = [&] {
        std::vector<CMidiInstrument*> now;
        for (const CMidiNote* pNote : PianoRollTrackNotes(pTrack))
            now.push_back(pNote->GetInstrument());
        return now;
    };
    ASSERT_EQ(Instruments(), before);

    const struct {
        int nTo;
        std::vector<CMidiInstrument*> after;
    } drags[] = {
        {q, {pA, pB, pB, pB}},
        {3 * q, {pA, pA, pA, pB}},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.nTo);
        const int nHeaderY = pView->GetHeaderHeight() / 2 + 1;
        const CPoint from(pView->ModelToClient(CPoint(2 * q, 0)).x, nHeaderY);
        const CPoint to(pView->ModelToClient(CPoint(drag.nTo, 0)).x + 1, nHeaderY);
        ASSERT_NE(pView->ProgramChangeAt(from), nullptr);
        ASSERT_EQ(pView->ProgramChangeAt(from)->GetObject(), pSecond);
        const int nSteps = history.GetUndoCount();
        pView->OnMouseMove(0, from);
        pView->OnLButtonDown(MK_LBUTTON, from);
        pView->OnMouseMove(MK_LBUTTON, to);
        pView->OnLButtonUp(0, to);
        ASSERT_EQ(pSecond->GetNominalTime(), drag.nTo);
        EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_CHANGE_NOTE_START_TIME);
        EXPECT_EQ(Instruments(), drag.after);
        EXPECT_EQ(pSecond->GetInstrument(), pB);
        ASSERT_TRUE(history.Undo());
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
        EXPECT_EQ(pSecond->GetNominalTime(), 2 * q);
        EXPECT_EQ(Instruments(), before);
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(Instruments(), drag.after);
        ASSERT_TRUE(history.Undo());
        pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    }
}

// The edges that resize show the resizing cursor: the header's bottom
// edge, the keyboard's right edge, a bar's end in the header and the edges
// of the key rows; on the keyboard's right quarter, where the white keys
// are whole, an edge beside a black key is none but a black key's middle
// is. Dragged, each edge follows the mouse.
TEST_F(MidiPianoRollWindowTest, EdgesShowTheResizingCursorAndFollowTheMouseWhenDragged)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    QWidget* pViewport = pView->GetScrollArea()->viewport();
    const int left = pView->GetLeftColumnWidth();
    const int header = pView->GetHeaderHeight();
    const double dKey = CMidiPianoRoll::kRowUnits * pView->GetVertZoom();
    const int nBottom = pView->GetContentRect().bottom;
    const auto RowTop = [&](double dRow) {
        return header - pView->GetScrollPos(SB_VERT) + int(dRow * CMidiPianoRoll::kRowUnits * pView->GetVertZoom());
    };
    // In sight: a black key, and two white keys one above the other.
    const auto IsBlack = [](int nRow) {
        const int nStep = (127 - nRow) % 12;
        return nStep == 1 || nStep == 3 || nStep == 6 || nStep == 8 || nStep == 10;
    };
    const auto InSight = [&](int nRow) { return RowTop(nRow) > header + 5 && RowTop(nRow + 1) < nBottom - 5; };
    int nSharpRow = -1;
    int nFRow = -1; // the upper of the two white keys
    for (int r = 0; r + 1 < 128; ++r) {
        if (nSharpRow < 0 && IsBlack(r) && InSight(r))
            nSharpRow = r;
        if (nFRow < 0 && !IsBlack(r) && !IsBlack(r + 1) && InSight(r) && InSight(r + 1))
            nFRow = r;
    }
    ASSERT_GE(nSharpRow, 0);
    ASSERT_GE(nFRow, 0);
    const int nCellEnd = pView->GetLayout()[0][0]->right;
    const int nBarX = left - pView->GetScrollPos(SB_HORZ) + int(nCellEnd * pView->GetHorzZoom());
    const int xLeftQuarter = left / 4;
    const int xRightQuarter = left * 7 / 8;
    struct Case {
        const char* pszWhere;
        CPoint point;
        int nRow, nColumn;
        Qt::CursorShape shape;
    };
    const Case kCases[] = {
        {"the header's bottom edge", {left / 2, header}, 0, -1, Qt::SizeVerCursor},
        {"the keyboard's right edge", {left - 1, RowTop(nFRow + 1.5)}, -1, 0, Qt::SizeHorCursor},
        {"the first bar's end", {nBarX, 2}, -1, 1, Qt::SizeHorCursor},
        {"white over white, left", {xLeftQuarter, RowTop(nFRow + 1)}, nFRow + 1, -1, Qt::SizeVerCursor},
        {"white over white, right", {xRightQuarter, RowTop(nFRow + 1)}, nFRow + 1, -1, Qt::SizeVerCursor},
        {"black over white, left", {xLeftQuarter, RowTop(nSharpRow + 1)}, nSharpRow + 1, -1, Qt::SizeVerCursor},
        {"black over white, right", {xRightQuarter, RowTop(nSharpRow + 1)}, -1, -1, Qt::ArrowCursor},
        {"a black key's middle, right", {xRightQuarter, RowTop(nSharpRow + 0.5)}, nSharpRow + 1, -1, Qt::SizeVerCursor},
        {"a black key's middle, left", {xLeftQuarter, RowTop(nSharpRow + 0.5)}, -1, -1, Qt::ArrowCursor},
        {"inside a white key", {xRightQuarter, RowTop(nFRow + 1.5)}, -1, -1, Qt::ArrowCursor},
    };
    for (const Case& entry : kCases) {
        SCOPED_TRACE(entry.pszWhere);
        pView->OnMouseMove(0, entry.point);
        pView->OnSetCursor(pView, HTCLIENT, WM_MOUSEMOVE);
        EXPECT_EQ(pView->GetRowSeparator(), entry.nRow);
        EXPECT_EQ(pView->GetColumnSeparator(), entry.nColumn);
        EXPECT_EQ(pViewport->cursor().shape(), entry.shape);
    }

    const auto Drag = [&](CPoint from, CPoint to, const char* pszShot) {
        pView->OnMouseMove(0, from);
        pView->OnSetCursor(pView, HTCLIENT, WM_MOUSEMOVE);
        ASSERT_TRUE(pView->IsSeparatorHot());
        pView->OnLButtonDown(MK_LBUTTON, from);
        EXPECT_TRUE(pView->IsDraggingSeparator());
        pView->OnMouseMove(MK_LBUTTON, to);
        if (pszShot != nullptr)
            KeepPianoRollShot(GrabPianoRoll(pView), pszShot);
        pView->OnLButtonUp(0, to);
        EXPECT_FALSE(pView->IsDraggingSeparator());
        EXPECT_FALSE(pView->IsTracking());
    };
    // A key row's edge pressed on the keyboard resizes; no key sounds.
    const double dZoom = pView->GetVertZoom();
    const int yEdge = RowTop(nFRow + 1);
    Drag({xRightQuarter, yEdge}, {xRightQuarter, yEdge + int(dKey)}, "MidiPianoRollWindowTest_KeyRowEdgeDrag");
    EXPECT_GT(pView->GetVertZoom(), dZoom);
    EXPECT_NEAR(RowTop(nFRow + 1), yEdge + int(dKey), 1);
    // The first bar's end moves 50 pixels to the right.
    Drag({nBarX, 2}, {nBarX + 50, 2}, "MidiPianoRollWindowTest_BarEdgeDrag");
    EXPECT_NEAR(left - pView->GetScrollPos(SB_HORZ) + int(nCellEnd * pView->GetHorzZoom()), nBarX + 50, 1);
    Drag({left - 1, RowTop(nFRow + 1.5)}, {left + 29, RowTop(nFRow + 1.5)}, nullptr);
    EXPECT_EQ(pView->GetLeftColumnWidth(), left + 30);
    // The header keeps at least 5 pixels.
    Drag({left / 2, header}, {left / 2, 2}, nullptr);
    EXPECT_EQ(pView->GetHeaderHeight(), 5);
}

// Record makes the piano roll the document's record target and takes it
// back; the command stays greyed (recording is not offered) and is
// checked while the view is the target, which it stops being when it
// closes.
TEST_F(MidiPianoRollWindowTest, RecordMakesTheViewTheRecordTargetUntilItCloses)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CQuavermill4Doc* pDocument = window.pDocument;
    QAction action;
    action.setCheckable(true);
    CCmdUI ui;
    ui.m_pAction = &action;
    const auto Checked = [&] {
        pView->OnUpdateRecordTarget(&ui);
        EXPECT_FALSE(action.isEnabled());
        return action.isChecked();
    };
    EXPECT_FALSE(Checked());
    pView->OnRecordTarget();
    EXPECT_EQ(pDocument->GetRecordTarget(0), pView);
    EXPECT_TRUE(Checked());
    pView->OnRecordTarget();
    EXPECT_EQ(pDocument->GetRecordTarget(0), nullptr);
    EXPECT_FALSE(Checked());
    // The view in the second slot is the target too: Record clears it, and
    // the second slot is always cleared.
    pDocument->SetRecordTarget(1, pView);
    EXPECT_TRUE(Checked());
    pView->OnRecordTarget();
    EXPECT_EQ(pDocument->GetRecordTarget(0), nullptr);
    EXPECT_EQ(pDocument->GetRecordTarget(1), nullptr);
    pView->OnRecordTarget();
    ASSERT_EQ(pDocument->GetRecordTarget(0), pView);
    pView->GetParentFrame()->GetSafeHwnd()->close();
    for (int i = 0; i < 3; ++i)
        ProcessPendingEvents();
    ASSERT_EQ(FindPianoRoll(pDocument), nullptr);
    EXPECT_EQ(pDocument->GetRecordTarget(0), nullptr);
}

// Delete Track takes a MIDI file's track out as one step "Remove midi
// track" and closes the piano roll's frame; undo brings the track back.
// The only staff of a score may not go.
TEST_F(MidiPianoRollWindowTest, DeleteTrackIsOneStepThatClosesTheView)
{
    QAction action;
    CCmdUI ui;
    ui.m_pAction = &action;
    {
        MidiPianoRollWindow window = OpenStaffPianoRoll();
        ASSERT_NE(window.pView, nullptr);
        window.pView->OnUpdateDeleteTrack(&ui);
        EXPECT_FALSE(action.isEnabled());
    }
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    pView->OnUpdateDeleteTrack(&ui);
    EXPECT_TRUE(action.isEnabled());
    CMidiPart* pPart = pView->GetTrack()->GetPart();
    const int nTracks = pPart->GetTrackCount();
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    pView->OnDeleteTrack();
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(window.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_REMOVE_MIDI_TRACK);
    EXPECT_EQ(pPart->GetTrackCount(), nTracks - 1);
    for (int i = 0; i < 3; ++i)
        ProcessPendingEvents();
    EXPECT_EQ(FindPianoRoll(window.pDocument), nullptr);
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    EXPECT_EQ(window.pDocument->GetMidi()->GetPart(0)->GetTrackCount(), nTracks);
}

// Program Change... at the edit cursor of a MIDI file's track: a new
// program change there, whose instrument the event dialog chooses, as one
// step "Insert midi event"; cancelled, nothing is left and no step made.
TEST_F(MidiPianoRollWindowTest, ProgramChangeMakesOneAtTheEditCursorThroughTheEventDialog)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CUndoHistory& history = window.pDocument->GetHistory();
    CMidi* pMidi = window.pDocument->GetMidi();
    const int q = pMidi->GetDivision();
    const auto ProgramChangeAtTime = [&](int nTime) { return PianoRollProgramChangeAt(pView->GetTrack(), nTime); };
    const int nSteps = history.GetUndoCount();
    for (const bool bOk : {false, true}) {
        pMidi->SetEditCursor(2 * q);
        qv::testing::WhenDialogShows("CMidiEventDialog", [bOk](QWidget* pDialog) {
            pDialog->findChild<QFrame*>("frameP2")->findChild<QComboBox*>()->setCurrentIndex(40);
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        pView->OnProgramChange();
        EXPECT_EQ(history.GetUndoCount(), nSteps + (bOk ? 1 : 0)) << bOk;
        EXPECT_EQ(ProgramChangeAtTime(2 * q) != nullptr, bOk);
    }
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_INSERT_MIDI_EVENT);
    ASSERT_NE(ProgramChangeAtTime(2 * q), nullptr);
    EXPECT_EQ(ProgramChangeAtTime(2 * q)->GetProgram(), 40);
    ASSERT_TRUE(history.Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    EXPECT_EQ(ProgramChangeAtTime(2 * q), nullptr);
}

// On a staff's track Program Change... makes a program change mark of the
// score at the edit cursor, one step with the instrument the dialog chose;
// undo gives back the score's bytes.
TEST_F(MidiPianoRollWindowTest, ProgramChangeOnAStaffsTrackIsAMarkOfTheScore)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidi* pMidi = window.pDocument->GetMidi();
    const int q = pMidi->GetDivision();
    const std::vector<BYTE> before = ScoreRozBytes(window.pDocument->GetScore());
    const int nSteps = window.pDocument->GetHistory().GetUndoCount();
    pMidi->SetEditCursor(q);
    qv::testing::WhenDialogShows("CMidiEventDialog", [](QWidget* pDialog) {
        pDialog->findChild<QFrame*>("frameP2")->findChild<QComboBox*>()->setCurrentIndex(40);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnProgramChange();
    EXPECT_EQ(window.pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    EXPECT_NE(ScoreRozBytes(window.pDocument->GetScore()), before);
    const CMidiProgramChange* pFound = PianoRollProgramChangeAt(pView->GetTrack(), q);
    ASSERT_NE(pFound, nullptr);
    EXPECT_EQ(pFound->GetProgram(), 40);
    ASSERT_TRUE(window.pDocument->GetHistory().Undo());
    EXPECT_EQ(ScoreRozBytes(window.pDocument->GetScore()), before);
}

// The dialog that is open now gets the velocity and duration percents and
// is closed with the button.
void AnswerVelocityDuration(const char* pszVelocity, QDialogButtonBox::StandardButton button,
                            const char* pszDuration = "100")
{
    QTimer::singleShot(0, [pszVelocity, button, pszDuration] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QString("Velocity and Duration"));
        pDialog->findChild<QLineEdit*>("editVelocity")->setText(pszVelocity);
        pDialog->findChild<QLineEdit*>("editDuration")->setText(pszDuration);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    });
}

TEST_F(MidiPianoRollWindowTest, VelocityDurationScalesTheMarkedNotesAsOneStep)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CUndoHistory& history = window.pDocument->GetHistory();
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    ASSERT_GE(notes.size(), 3u);
    for (CMidiNote* pNote : notes)
        pNote->SetOnVelocities(101, 101, true);
    notes[0]->SetMarked();
    notes[1]->SetMarked();
    const int nSteps = history.GetUndoCount();

    // Cancel, and OK at 100 percent, change nothing.
    AnswerVelocityDuration("50", QDialogButtonBox::Cancel);
    pView->OnVelocityDuration();
    AnswerVelocityDuration("100", QDialogButtonBox::Ok);
    pView->OnVelocityDuration();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(notes[0]->GetNominalVelocity(), 101);

    AnswerVelocityDuration("50", QDialogButtonBox::Ok);
    pView->OnVelocityDuration();
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_SCALE_NOTES);
    EXPECT_EQ(notes[0]->GetNominalVelocity(), 51);
    EXPECT_EQ(notes[1]->GetNominalVelocity(), 51);
    EXPECT_EQ(notes[2]->GetNominalVelocity(), 101);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(notes[0]->GetNominalVelocity(), 101);
}

// Velocity/Duration on a staff's track changes the score: the marked
// note's velocity goes to its score note and its bar is written again with
// the new length, one step "Change velocities/durations" each, which undo
// takes back to the score's very bytes; unmarked notes keep theirs.
TEST_F(MidiPianoRollWindowTest, VelocityDurationOnAStaffsTrackIsWrittenIntoTheScoreAsOneStep)
{
    MidiPianoRollWindow window = OpenStaffPianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    const int q = window.pDocument->GetMidi()->GetDivision();
    const auto start = SortedPianoRollNotes(pView->GetTrack());
    ASSERT_GE(start.size(), 8u);
    const int T = std::get<0>(start[2]);
    const auto NoteAt = [&](int nTime) { return PianoRollNoteAt(pView->GetTrack(), nTime); };
    const int nVelocity = NoteAt(T)->GetVelocity();
    const auto ScaleNoteAt = [&](int nTime, const char* pszVelocity, const char* pszDuration) {
        window.pDocument->GetMidi()->ClearMarkedAll(true);
        NoteAt(nTime)->SetMarked();
        AnswerVelocityDuration(pszVelocity, QDialogButtonBox::Ok, pszDuration);
        pView->OnVelocityDuration();
    };
    auto halved = start;
    std::get<1>(halved[2]) = q / 2;
    const std::vector<StaffEdit> edits = {
        {"the third at half velocity and length", IDS_UNDO_SCALE_NOTES,
         [&] {
             ScaleNoteAt(T, "50", "50");
             EXPECT_EQ(NoteAt(T)->GetVelocity(), int(nVelocity * 0.5 + 0.5));
             EXPECT_EQ(NoteAt(T + q)->GetVelocity(), nVelocity);
         },
         halved},
        {"the fourth louder", IDS_UNDO_SCALE_NOTES,
         [&] {
             ScaleNoteAt(T + q, "200", "100");
             EXPECT_EQ(NoteAt(T + q)->GetVelocity(), std::min(127, 2 * nVelocity));
             EXPECT_EQ(NoteAt(T)->GetVelocity(), int(nVelocity * 0.5 + 0.5));
         },
         halved},
    };
    RunStaffEditsThenUndo(window.pDocument, pView, edits, "MidiPianoRollWindowTest_StaffVelocityDuration");
    EXPECT_EQ(NoteAt(T)->GetVelocity(), nVelocity);
    EXPECT_EQ(NoteAt(T)->GetTotalDuration(MIDI_MODE_NOMINAL), q);
}

TEST_F(MidiPianoRollWindowTest, AModelBuiltAgainFromTheScoreIsFollowedByTheOpenView)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidi* pMidi = window.pDocument->GetMidi();
    const CMidiPart* pOldPart = pView->GetPart();
    // A structural edit builds new parts, tracks and events; the view held
    // the old ones (the sanitizer sees any use of them).
    ASSERT_TRUE(BuildMidiFromScore(window.pDocument->GetScore(), pMidi));
    ASSERT_NE(pMidi->GetPart(0), pOldPart);
    window.pDocument->UpdateAllViews(nullptr, kMidiHintPlayState, nullptr);
    EXPECT_EQ(pView->GetPart(), pMidi->GetPart(0));
    ASSERT_NE(pView->GetTrack(), nullptr);
    EXPECT_EQ(pView->GetTrack(), pMidi->GetPart(0)->GetTrack(1));
    const std::vector<CMidiNote*> notes = PianoRollTrackNotes(pView->GetTrack());
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(pView->FindItem(notes.front()), nullptr);
    GrabPianoRoll(pView); // paints the new layout
}

// The model tells its views of a track about to leave: the piano roll on
// that track moves to the model's next track, else the one before, and
// paints nothing of the removed one.
TEST_F(MidiPianoRollWindowTest, AViewWhoseTrackLeavesTheModelMovesToAnotherTrack)
{
    MidiPianoRollWindow window = OpenPianoRollWindow(m_scene, &m_template, SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidiPart* pPart = window.pDocument->GetMidi()->GetPart(0);
    ASSERT_EQ(pPart->GetTrackCount(), 2);
    ASSERT_EQ(pView->GetTrack(), pPart->GetTrack(1));
    ASSERT_TRUE(pPart->RemoveTrack(pPart->GetTrack(1), true));
    EXPECT_EQ(pView->GetTrack(), pPart->GetTrack(0)); // no track after it: the one before
    EXPECT_EQ(pView->GetPart(), pPart);
    GrabPianoRoll(pView); // the sanitizer sees any use of the removed track
}

TEST_F(MidiPianoRollWindowTest, NoDocumentOrModelOpensNothing)
{
    EXPECT_EQ(OpenPianoRoll(nullptr, &m_template), nullptr);
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(OpenPianoRoll(pDocument, nullptr), nullptr);
}

// A view left without a part (its part gone from the model) takes the mouse,
// the edit commands and every hint without changing the model, adding a
// step or opening anything.
TEST_F(MidiPianoRollWindowTest, AViewWithoutAPartChangesNothing)
{
    MidiPianoRollWindow window = OpenMidiFilePianoRoll();
    ASSERT_NE(window.pView, nullptr);
    CMidiPianoRoll* pView = window.pView;
    CMidi* pMidi = window.pDocument->GetMidi();
    CUndoHistory& history = window.pDocument->GetHistory();
    // Something to paste, had the view a track.
    ASSERT_NE(pView->GetTrack(), nullptr);
    pView->OnSelectAll();
    pView->OnEditCopy();
    pMidi->ClearMarkedAll(true);
    pView->SetPart(nullptr);
    ASSERT_EQ(pView->GetPart(), nullptr);
    ASSERT_EQ(pView->GetTrack(), nullptr);
    const std::string before = DumpMidiModel(*pMidi, "model");
    const int nSteps = history.GetUndoCount();

    for (LPARAM lHint = 0; lHint <= 14; ++lHint)
        pView->OnUpdate(nullptr, lHint, nullptr);
    const CPoint inside = pView->GetContentRect().CenterPoint();
    const CPoint header(inside.x, pView->GetHeaderHeight() / 2);
    for (const CPoint& point : {inside, header, CPoint(2, 2), CPoint(2, inside.y)}) {
        pView->OnMouseMove(0, point);
        pView->OnLButtonDown(MK_LBUTTON, point);
        pView->OnMouseMove(MK_LBUTTON, CPoint(point.x + 40, point.y + 20));
        pView->OnLButtonUp(0, CPoint(point.x + 40, point.y + 20));
        pView->OnRButtonDown(MK_RBUTTON, point);
        pView->OnMouseMove(MK_RBUTTON, CPoint(point.x + 60, point.y));
        pView->OnRButtonUp(0, CPoint(point.x + 60, point.y));
        pView->OnLButtonDblClk(MK_LBUTTON, point);
    }
    pView->OnSelectAll();
    pView->OnEditCopy();
    pView->OnEditPaste();
    pView->OnEditCut();
    pView->OnEditDelete();
    pView->OnPasteSpecial();
    pView->OnVelocityDuration();
    pView->OnSnapTo(ID_SNAP_QUARTER);
    pView->OnProgramChange();
    pView->OnDeleteTrack();
    pView->OnNextTrack();
    pView->OnPreviousTrack();
    pView->MovePlayCursor(480, true, 1);
    EXPECT_FALSE(GrabPianoRoll(pView).isNull());
    ProcessPendingEvents();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(DumpMidiModel(*pMidi, "model"), before);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace qv
