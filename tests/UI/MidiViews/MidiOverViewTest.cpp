// The overview as a musician surveys a part: one row per track, one
// column per measure, each cell a miniature piano roll of the notes the
// track plays there, higher notes higher, coloured by channel. The user
// turns to the other parts and double-clicks a track's name to open its
// piano roll. Screenshots are kept among the test artefacts.
#include "../ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiOverView.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::FindDocumentView;
using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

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

} // namespace
} // namespace qv
