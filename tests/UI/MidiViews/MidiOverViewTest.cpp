// The overview as a musician surveys a part: one row per track, one
// column per measure, each cell a miniature piano roll of the notes the
// track plays there, higher notes higher, coloured by channel. The user
// turns to the other parts and double-clicks a track's name to open its
// piano roll, right-clicks it for its properties, clicks it to mark the
// track, and cuts, pastes and deletes marked passages and tracks, each
// one undo step. Screenshots are kept among the test artefacts.
#include "../ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "UI/MidiTrackDialog.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiOverView.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <gtest/gtest.h>

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <tuple>
#include <vector>

namespace qv {
namespace {

using qv::testing::FindDocumentView;
using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;
using qv::testing::WhenDialogShows;

constexpr int kUndoList = 57643;

// The notes a cell of the measure should show, in notated times.
int NotatedNotes(const CMidiMeasure* pMeasure)
{
    int nCount = 0;
    for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
        if (pNote != nullptr && (pEvent->GetStoredStatus() & 0xF0) == 0x90 && pNote->GetDurationByMode(MIDI_MODE_NOMINAL) > 0)
            ++nCount;
    }
    return nCount;
}

class MidiOverViewTest : public ::testing::Test {
protected:
    CMidiOverView* Open(const std::string& path)
    {
        m_pDocument = m_scene.Open(path);
        if (m_pDocument == nullptr || m_pDocument->GetMidi() == nullptr)
            return nullptr;
        m_pDocument->OpenChosenMidiView(CMidiNewView::kOverview, m_pDocument->GetMidi()->GetPart(0)->GetTrack(0));
        CMidiOverView* pView = FindDocumentView<CMidiOverView>(m_pDocument);
        if (pView == nullptr)
            return nullptr;
        pView->GetParentFrame()->GetSafeHwnd()->showMaximized();
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        return pView;
    }

    // The client point on the name of the track's row.
    static CPoint NameOf(CMidiOverView* pView, int nRow)
    {
        const auto& cells = pView->GetLayout()[size_t(nRow)];
        return CPoint(pView->GetLeftColumnWidth() / 2,
                      pView->ModelToClient(CPoint(0, cells.front()->CenterPoint().y)).y);
    }
    static bool Enabled(CMidiOverView* pView, UINT nID)
    {
        CTestCmdUI ui;
        ui.m_nID = nID;
        switch (nID) {
        case ID_EDIT_COPY: pView->OnUpdateCopy(&ui); break;
        case ID_EDIT_PASTE: pView->OnUpdatePaste(&ui); break;
        case ID_DELETE_TRACK: pView->OnUpdateDeleteTrack(&ui); break;
        case ID_VELOCITY_DURATION:
        default: pView->OnUpdateEditMarks(&ui); break;
        }
        return ui.m_bEnabled;
    }
    std::string Dump() const { return DumpMidiModel(*m_pDocument->GetMidi(), "model"); }
    int CountNotes() const
    {
        int nCount = 0;
        const CMidiPart* pPart = m_pDocument->GetMidi()->GetPart(0);
        for (int t = 0; t < pPart->GetTrackCount(); ++t)
            for (const CMidiMeasure* pM = pPart->GetTrack(t)->GetFirstMeasure(); pM != nullptr; pM = pM->GetNext())
                nCount += NotatedNotes(pM);
        return nCount;
    }

    ScoreWindowScene m_scene{1400, 900};
    CQuavermill4Doc* m_pDocument = nullptr;
};

TEST(MidiOverViewScale, ARowSpansTheTracksOctavesAndEveryNoteStaysInIt)
{
    const OverviewRowScale scale = CMidiOverView::ScaleForPitches(60, 72);
    EXPECT_EQ(scale.nLow, 58);
    EXPECT_EQ(scale.nHigh, 86);
    const OverviewRowScale none = CMidiOverView::ScaleForPitches(-1, -1);
    EXPECT_GT(none.dUnitsPerSemitone, 0.0);
    const struct {
        int nLow, nHigh, nPitch;
    } cases[] = {{60, 72, 60}, {60, 72, 72}, {0, 127, 0}, {0, 127, 127}, {0, 127, 64}, {64, 64, 64}};
    for (const auto& c : cases) {
        const OverviewRowScale s = CMidiOverView::ScaleForPitches(c.nLow, c.nHigh);
        const CRect r = CMidiOverView::NoteRect(s, c.nPitch, 10, 20);
        EXPECT_GE(r.top, 0) << c.nPitch;
        EXPECT_LE(r.bottom, CMidiOverView::kRowUnits) << c.nPitch;
        EXPECT_GE(r.Height(), 2 * CMidiOverView::kMinHalfThickness) << c.nPitch;
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 30);
    }
    EXPECT_LT(CMidiOverView::NoteRect(scale, 72, 0, 1).top, CMidiOverView::NoteRect(scale, 60, 0, 1).top);
}

// On the model of a score of five staves every track's row holds, measure
// by measure, one rectangle per note it plays there; the higher of two
// notes stands higher.
TEST_F(MidiOverViewTest, EveryCellShowsTheNotesOfItsTrackAndMeasure)
{
    CMidiOverView* pView = Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pView, nullptr);
    CMidiPart* pPart = pView->GetPart();
    ASSERT_NE(pPart, nullptr);
    EXPECT_FALSE(pView->IsTrack0Shown());
    EXPECT_EQ(pView->GetFirstRow(), 1);
    ASSERT_EQ(pView->GetRowEnd(), pPart->GetTrackCount());
    ASSERT_GE(pPart->GetTrackCount(), 5);
    int nDrawn = 0;
    for (int nRow = 1; nRow < pView->GetRowEnd(); ++nRow) {
        const auto& cells = pView->GetLayout()[size_t(nRow)];
        ASSERT_FALSE(cells.empty()) << nRow;
        for (const auto& pCell : cells) {
            EXPECT_EQ(pCell->Height(), CMidiOverView::kRowUnits);
            if (pCell->GetMeasure() == nullptr)
                continue;
            EXPECT_EQ(pCell->GetMeasure()->GetTrack(), pPart->GetTrack(nRow));
            EXPECT_EQ(int(pCell->GetItems().size()), NotatedNotes(pCell->GetMeasure())) << nRow;
            const CMidiNote* pHighest = nullptr;
            const CMidiRect* pHighestRect = nullptr;
            for (const auto& pItem : pCell->GetItems()) {
                ++nDrawn;
                const auto* pNote = dynamic_cast<const CMidiNote*>(pItem->GetObject());
                ASSERT_NE(pNote, nullptr);
                EXPECT_GE(pItem->top, 0);
                EXPECT_LE(pItem->bottom, CMidiOverView::kRowUnits);
                if (pHighest == nullptr || pNote->GetPitch() > pHighest->GetPitch()) {
                    if (pHighestRect != nullptr) {
                        EXPECT_LT(pItem->top, pHighestRect->top);
                    }
                    pHighest = pNote;
                    pHighestRect = pItem.get();
                }
            }
        }
    }
    EXPECT_GE(nDrawn, 4);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "overview-five-staves");
}

// Previous and Next Page turn the parts of a MIDI file of format 2; a
// double-click on a track's name opens that track's piano roll.
TEST_F(MidiOverViewTest, ThePartsTurnAndATracksNameOpensItsPianoRoll)
{
    CMidiOverView* pView = Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-2.mid");
    ASSERT_NE(pView, nullptr);
    CMidi* pMidi = m_pDocument->GetMidi();
    ASSERT_GE(pMidi->GetPartCount(), 2);
    EXPECT_EQ(pView->GetPart(), pMidi->GetPart(0));
    CTestCmdUI ui;
    ui.m_nID = 32807;
    pView->OnUpdatePreviousPart(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    pView->OnNextPart();
    EXPECT_EQ(pView->GetPart(), pMidi->GetPart(1));
    ASSERT_FALSE(pView->GetLayout().empty());
    pView->OnUpdatePreviousPart(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "overview-second-part");
    pView->OnPreviousPart();
    EXPECT_EQ(pView->GetPart(), pMidi->GetPart(0));

    // Each part of the file keeps its notes in its one track, which shows.
    EXPECT_TRUE(pView->IsTrack0Shown());
    const int nRow = pView->GetFirstRow();
    ASSERT_GT(int(pView->GetLayout().size()), nRow);
    const auto& cells = pView->GetLayout()[size_t(nRow)];
    ASSERT_FALSE(cells.empty());
    const CPoint name(pView->GetLeftColumnWidth() / 2, pView->ModelToClient(CPoint(0, cells.front()->CenterPoint().y)).y);
    pView->OnLButtonDblClk(0, name);
    ProcessPendingEvents();
    CMidiPianoRoll* pRoll = FindDocumentView<CMidiPianoRoll>(m_pDocument);
    ASSERT_NE(pRoll, nullptr);
    EXPECT_EQ(pRoll->GetTrack(), pMidi->GetPart(0)->GetTrack(nRow));
}

// Select All marks the part; Cut takes the notes out as one step and Paste
// puts them back at the edit cursor as one more; Undo gives the model back
// as it was after each. Cut, Delete and Paste are refused among performed
// times, Copy is not.
TEST_F(MidiOverViewTest, CutAndPasteOfThePartAreOneStepEachThatUndoTakesBack)
{
    CMidiOverView* pView = Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    CUndoHistory& history = m_pDocument->GetHistory();
    const std::string original = Dump();
    const int nNotes = CountNotes();
    ASSERT_GT(nNotes, 0);
    EXPECT_FALSE(Enabled(pView, ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(pView, ID_EDIT_CUT));
    pView->OnSelectAll();
    EXPECT_TRUE(Enabled(pView, ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(pView, ID_EDIT_CUT));

    pView->SetTimeMode(CMidiView::kTimeModePerformed);
    EXPECT_TRUE(Enabled(pView, ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(pView, ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(pView, ID_EDIT_DELETE));
    const int nSteps = history.GetUndoCount();
    pView->OnCut();
    pView->OnDelete();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(Dump(), original);
    pView->SetTimeMode(CMidiView::kTimeModeNotated);

    pView->OnCut();
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), IDS_UNDO_MIDI_CUT);
    EXPECT_EQ(CountNotes(), 0);
    EXPECT_TRUE(Enabled(pView, ID_EDIT_PASTE));
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "overview-cut");
    m_pDocument->GetMidi()->SetEditCursor(0);
    pView->OnPaste();
    ASSERT_EQ(history.GetUndoCount(), nSteps + 2);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), IDS_UNDO_PASTE);
    EXPECT_EQ(CountNotes(), nNotes);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(CountNotes(), 0);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), original);

    // Paste Special: the dialog's repetitions, one step; Cancel pastes nothing.
    WhenDialogShows("CMidiPasteDialog", [](QWidget* pDialog) {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    pView->OnPasteSpecial();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    pView->OnSelectAll();
    pView->OnCut();
    m_pDocument->GetMidi()->SetEditCursor(0);
    WhenDialogShows("CMidiPasteDialog", [](QWidget* pDialog) {
        auto* pRepetitions = pDialog->findChild<QLineEdit*>("lineEditRepetitions");
        ASSERT_NE(pRepetitions, nullptr);
        pRepetitions->setText("2");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnPasteSpecial();
    ASSERT_EQ(history.GetUndoCount(), nSteps + 2);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), IDS_UNDO_PASTE);
    EXPECT_EQ(CountNotes(), 2 * nNotes);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), original);

    // Delete takes the marks out without touching the clipboard.
    const CMidi* pClip = GetMidiClipboard().GetContent();
    pView->OnSelectAll();
    pView->OnDelete();
    EXPECT_EQ(CountNotes(), 0);
    EXPECT_EQ(GetMidiClipboard().GetContent(), pClip);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), original);
}

// A notch of the horizontal wheel moves twenty lines; the vertical wheel
// one line as in the other views.
TEST_F(MidiOverViewTest, TheHorizontalWheelMovesTwentyLines)
{
    CMidiOverView* pView = Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pView, nullptr);
    pView->SetHorzZoom(4.0); // room to scroll
    ProcessPendingEvents();
    const int nLine = pView->GetLineSize().cx;
    ASSERT_GT(nLine, 0);
    ASSERT_GT(pView->GetScrollLimit(SB_HORZ), 20 * nLine);
    pView->OnMouseWheel(MK_HWHEEL, -120, CPoint(0, 0));
    EXPECT_EQ(pView->GetScrollPos(SB_HORZ), 20 * nLine);
    EXPECT_EQ(pView->GetLineSize().cx, nLine);
}

// Velocity/Duration scales the marked notes of every track of the part as
// one step; Cancel changes nothing.
TEST_F(MidiOverViewTest, VelocityDurationScalesTheMarkedNotesOfThePartAsOneStep)
{
    CMidiOverView* pView = Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    CUndoHistory& history = m_pDocument->GetHistory();
    const std::string original = Dump();
    const int nSteps = history.GetUndoCount();
    EXPECT_FALSE(Enabled(pView, ID_VELOCITY_DURATION));
    pView->OnSelectAll();
    ASSERT_TRUE(Enabled(pView, ID_VELOCITY_DURATION));
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        WhenDialogShows("CMidiVelocityDurationDialog", [button](QWidget* pDialog) {
            pDialog->findChild<QLineEdit*>("editVelocity")->setText("50");
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
        });
        pView->OnVelocityDuration();
    }
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), IDS_UNDO_SCALE_NOTES); // "Change velocities/durations"
    const auto velocities = [&] {
        std::vector<int> found;
        const CMidiPart* pPart = pView->GetPart();
        for (int t = 0; t < pPart->GetTrackCount(); ++t)
            for (const CMidiMeasure* pM = pPart->GetTrack(t)->GetFirstMeasure(); pM != nullptr; pM = pM->GetNext())
                for (const CMidiTrackEvent* pEvent : pM->GetEvents())
                    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                        found.push_back(pNote->GetVelocity());
        return found;
    };
    ASSERT_EQ(int(velocities().size()), CountNotes());
    // 127 halved, rounded.
    EXPECT_EQ(velocities(), std::vector<int>(size_t(CountNotes()), 64));
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), original);
    EXPECT_EQ(velocities(), std::vector<int>(size_t(CountNotes()), 127));
}

// On a score's part the marked notes of two staves are scaled in one step
// that changes the score (the velocities of its notes, the bars whose
// lengths changed written again); the unmarked notes keep theirs, and Undo
// gives the score back byte for byte.
TEST_F(MidiOverViewTest, VelocityDurationOverAScoresPartChangesTheMarkedNotesOfItsStavesAsOneStep)
{
    CMidiOverView* pView = Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pView, nullptr);
    CScore* pScore = m_pDocument->GetScore();
    CUndoHistory& history = m_pDocument->GetHistory();
    // Per staff's track: (time, notated length, velocity) of its chains.
    using Note = std::tuple<int, int, int>;
    const auto StaffNotes = [&] {
        std::vector<std::vector<Note>> staves;
        const CMidiPart* pPart = pView->GetPart();
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            if (pTrack->GetStaff() == nullptr)
                continue;
            staves.emplace_back();
            for (const CMidiMeasure* pM = pTrack->GetFirstMeasure(); pM != nullptr; pM = pM->GetNext())
                for (const CMidiTrackEvent* pEvent : pM->GetEvents())
                    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent); pNote != nullptr
                                                                                     && pNote->GetTiePrevious() == nullptr)
                        staves.back().emplace_back(pNote->GetTimeByMode(MIDI_MODE_NOMINAL),
                                                   pNote->GetTotalDuration(MIDI_MODE_NOMINAL), pNote->GetVelocity());
        }
        return staves;
    };
    const std::vector<BYTE> original = ScoreRozBytes(pScore);
    const auto before = StaffNotes();
    ASSERT_GE(before.size(), 3u);
    ASSERT_FALSE(before[0].empty());
    ASSERT_FALSE(before[2].empty());

    // The first note of the first and of the third staff, marked.
    int nStaff = 0;
    auto expected = before;
    for (int t = 0; t < pView->GetPart()->GetTrackCount(); ++t) {
        CMidiTrack* pTrack = pView->GetPart()->GetTrack(t);
        if (pTrack->GetStaff() == nullptr)
            continue;
        if (nStaff == 0 || nStaff == 2) {
            const std::vector<CMidiNote*> notes = [&] {
                std::vector<CMidiNote*> found;
                for (CMidiMeasure* pM = pTrack->GetFirstMeasure(); pM != nullptr && found.empty(); pM = pM->GetNext())
                    for (CMidiTrackEvent* pEvent : pM->GetEvents())
                        if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
                            found.push_back(pNote);
                return found;
            }();
            ASSERT_FALSE(notes.empty());
            notes.front()->SetMarked();
            auto& [nTime, nLength, nVelocity] = expected[size_t(nStaff)].front();
            ASSERT_EQ(nTime, notes.front()->GetTimeByMode(MIDI_MODE_NOMINAL));
            nLength = (nLength + 1) / 2;
            nVelocity = (nVelocity + 1) / 2;
        }
        ++nStaff;
    }
    ASSERT_TRUE(Enabled(pView, ID_VELOCITY_DURATION));
    const int nSteps = history.GetUndoCount();
    WhenDialogShows("CMidiVelocityDurationDialog", [](QWidget* pDialog) {
        pDialog->findChild<QLineEdit*>("editVelocity")->setText("50");
        pDialog->findChild<QLineEdit*>("editDuration")->setText("50");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnVelocityDuration();
    EXPECT_TRUE(ScoreWindowMessages().empty()) << ScoreWindowMessages().front();
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), IDS_UNDO_SCALE_NOTES); // "Change velocities/durations"
    EXPECT_EQ(StaffNotes(), expected);
    EXPECT_NE(ScoreRozBytes(pScore), original);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "overview-score-velocity-duration");

    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(ScoreRozBytes(pScore), original);
    EXPECT_EQ(StaffNotes(), before);
}

// A click on a track's name marks the whole track, which Delete Track then
// removes as one step; with no track or two tracks marked it is greyed.
// A right click on a name opens that track's properties.
TEST_F(MidiOverViewTest, AClickedTrackNameMarksTheTrackForDeleteTrackAndARightClickOpensItsProperties)
{
    CMidiOverView* pView = Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    CMidiPart* pPart = pView->GetPart();
    ASSERT_EQ(pPart->GetTrackCount(), 2);
    ASSERT_TRUE(pView->IsTrack0Shown());
    CUndoHistory& history = m_pDocument->GetHistory();
    const std::string original = Dump();
    EXPECT_FALSE(Enabled(pView, ID_DELETE_TRACK));
    pView->OnSelectAll();
    EXPECT_FALSE(Enabled(pView, ID_DELETE_TRACK)); // both tracks marked

    // The control track cannot go; the other can.
    pView->OnLButtonUp(0, NameOf(pView, 0));
    EXPECT_TRUE(pPart->GetTrack(0)->IsMarked());
    EXPECT_FALSE(Enabled(pView, ID_DELETE_TRACK));
    pView->OnLButtonUp(0, NameOf(pView, 1));
    EXPECT_FALSE(pPart->GetTrack(0)->IsMarked());
    EXPECT_TRUE(pPart->GetTrack(1)->IsMarked());
    ASSERT_TRUE(Enabled(pView, ID_DELETE_TRACK));
    const int nSteps = history.GetUndoCount();
    pView->OnDeleteTrack();
    EXPECT_EQ(pPart->GetTrackCount(), 1);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), CMidiTrackDialog::kLabelRemoveTrack);
    EXPECT_EQ(pView->GetRowEnd(), 1);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), original);
    ProcessPendingEvents();

    // The properties of the row's track: renamed there, named in the row.
    WhenDialogShows("CMidiTrackDialog", [](QWidget* pDialog) {
        pDialog->findChild<QLineEdit*>("lineEditName")->setText("Second voice");
        KeepWindowShot(pDialog, "overview-track-properties");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnRButtonUp(0, NameOf(pView, 1));
    EXPECT_EQ(pPart->GetTrack(1)->GetName(), CString("Second voice"));
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), CMidiTrackDialog::kLabelRename);
}

// A note of a MIDI file dragged by its body in the overview: while the
// mouse moves, the note takes the pitch under it at once and an outline
// shows the time it will start at; the release makes it one step "Move
// note pitch/time", which Undo takes back. A press and release without a
// move marks the note and puts the edit cursor on it instead.
TEST_F(MidiOverViewTest, ANoteDraggedByItsBodyMovesInPitchAndTimeAsOneStep)
{
    CMidiViewBase::SetShuttleMode(false);
    struct ShuttleBack {
        ~ShuttleBack() { CMidiViewBase::SetShuttleMode(true); }
    } shuttleBack;
    CMidiOverView* pView = Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    CUndoHistory& history = m_pDocument->GetHistory();
    const int q = m_pDocument->GetMidi()->GetDivision();
    // The second note of the first row that has two.
    CMidiNote* pNote = nullptr;
    int nRow = -1;
    for (int r = pView->GetFirstRow(); r < pView->GetRowEnd() && pNote == nullptr; ++r) {
        std::vector<CMidiNote*> notes;
        for (const auto& pCell : pView->GetLayout()[size_t(r)])
            for (const auto& pItem : pCell->GetItems())
                notes.push_back(dynamic_cast<CMidiNote*>(pItem->GetObject()));
        if (notes.size() >= 2) {
            pNote = notes[1];
            nRow = r;
        }
    }
    ASSERT_NE(pNote, nullptr);
    const std::string original = Dump();
    const int nTime = pNote->GetNominalTime();
    const int nLength = pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
    const int nPitch = pNote->GetPitch();
    const OverviewRowScale scale = pView->GetRowScales()[size_t(nRow)];
    const int nTarget = nPitch + 3 <= scale.nHigh ? nPitch + 3 : nPitch - 3;
    const auto PitchY = [&](int p) {
        const int nBottom = pView->GetLayout()[size_t(nRow)].front()->bottom;
        return pView->ModelToClient(CPoint(0, nBottom - int((p - scale.nLow) * scale.dUnitsPerSemitone))).y;
    };
    const CRect bar = pView->ModelToClientRect(pView->FindItem(pNote)->GetChainBounds());
    const CPoint body(bar.left + bar.Width() / 2, bar.CenterPoint().y);

    // Pressed and let go where it was: marked, the cursor on it, no step.
    const int nSteps = history.GetUndoCount();
    pView->OnMouseMove(0, body);
    pView->OnLButtonDown(MK_LBUTTON, body);
    ASSERT_TRUE(pView->IsDragging());
    EXPECT_TRUE(pView->IsTracking());
    pView->OnLButtonUp(0, body);
    EXPECT_FALSE(pView->IsDragging());
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_TRUE(pNote->IsMarked());
    EXPECT_EQ(m_pDocument->GetMidi()->GetEditCursor(), pView->GetSnappedTime(pNote->GetTime(), 0));

    pView->OnMouseMove(0, body);
    pView->OnLButtonDown(MK_LBUTTON, body);
    ASSERT_EQ(pView->GetDragOperation(), CMidiViewBase::kOpMove);
    const CPoint to(body.x + int(q * pView->GetHorzZoom()) + 1, PitchY(nTarget));
    pView->OnMouseMove(MK_LBUTTON, to);
    EXPECT_EQ(pNote->GetPitch(), nTarget);
    EXPECT_EQ(pNote->GetNominalTime(), nTime);
    EXPECT_EQ(pView->GetDragOutline().left, nTime + q);
    EXPECT_EQ(pView->GetDragOutline().Width(), nLength);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "overview-note-drag");
    pView->OnLButtonUp(0, to);
    EXPECT_FALSE(pView->IsDragging());
    EXPECT_TRUE(pView->GetDragOutline().IsRectNull());
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), CMidiViewBase::kOpMove);
    EXPECT_EQ(pNote->GetPitch(), nTarget);
    EXPECT_EQ(pNote->GetNominalTime(), nTime + q);
    EXPECT_EQ(pNote->GetTotalDuration(MIDI_MODE_NOMINAL), nLength);

    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), original);
}

// Snap To with notes of two tracks marked, each moved a sixteenth off its
// quarter: both go back onto the quarter grid as one step "Snap notes";
// unmarked notes stay, and Undo takes the step back.
TEST_F(MidiOverViewTest, SnapToPutsThePartsMarkedNotesOnTheGridAsOneStep)
{
    CMidiOverView* pView = Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    CMidi* pMidi = m_pDocument->GetMidi();
    CUndoHistory& history = m_pDocument->GetHistory();
    const int q = pMidi->GetDivision();
    // The second note of each row that shows notes.
    std::vector<CMidiNote*> moved;
    for (int r = pView->GetFirstRow(); r < pView->GetRowEnd(); ++r) {
        std::vector<CMidiNote*> notes;
        for (const auto& pCell : pView->GetLayout()[size_t(r)])
            for (const auto& pItem : pCell->GetItems())
                notes.push_back(dynamic_cast<CMidiNote*>(pItem->GetObject()));
        if (notes.size() >= 2)
            moved.push_back(notes[1]);
    }
    ASSERT_GE(moved.size(), 2u);
    std::vector<int> times;
    CTransaction* pTransaction = pMidi->GetTransaction();
    pTransaction->Begin(CMidiViewBase::kOpMove);
    for (CMidiNote* pNote : moved) {
        times.push_back(pNote->GetNominalTime());
        ASSERT_EQ(pNote->GetNominalTime() % q, 0);
        ASSERT_TRUE(pTransaction->Execute(new COpMidiEventTimeChg(pNote, pNote->GetNominalTime() + q / 4, 0)));
    }
    pTransaction->End();
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    const std::string off = Dump();
    pMidi->ClearMarkedAll(true);
    for (CMidiNote* pNote : moved)
        pNote->SetMarked();
    const int nSteps = history.GetUndoCount();

    pView->OnSnapTo(ID_SNAP_QUARTER);
    EXPECT_EQ(pMidi->GetSnapType(), ID_SNAP_QUARTER);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(kUndoList).front(), IDS_UNDO_SNAP_NOTES);
    for (size_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ(moved[i]->GetNominalTime(), times[i]) << i;

    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), off);
    // Without marks there is nothing to snap and no step.
    pMidi->ClearMarkedAll(true);
    pView->OnSnapTo(ID_SNAP_QUARTER);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
}

} // namespace
} // namespace qv
