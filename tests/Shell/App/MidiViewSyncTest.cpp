// "Synchronize" of the MIDI views in the program: while it is checked,
// scrolling the piano roll brings the event list's row of the time at the
// roll's left edge to the top, and scrolling the list moves the roll to the
// top row's time; unchecked, or for another part, nothing follows.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrackEvent.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "UI/MidiViews/MidiEventList.h"
#include "UI/MidiViews/MidiEventListBox.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiPianoRoll.h"
#include "UI/MidiViews/MidiView.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"

#include <gtest/gtest.h>

#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <string>
#include <utility>

namespace qv {
namespace {

using qv::testing::CommandAction;
using qv::testing::RunPostedTasks;
using qv::testing::TheApp;

template <typename TView>
TView* FindView(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr)
        if (auto* pView = dynamic_cast<TView*>(pDocument->GetNextView(pos)))
            return pView;
    return nullptr;
}

class MidiViewSyncTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (IsMidiViewSyncOn())
            ToggleMidiViewSync();
        TheApp().CloseAllDocuments(FALSE);
        RunPostedTasks();
    }
};

TEST_F(MidiViewSyncTest, CheckedThePianoRollAndTheEventListScrollTogether)
{
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite/01a-Pitches-Pitches.xml";
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(path.c_str()));
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetMidi(), nullptr);
    CMidiTrack* pTrack = pDocument->GetMidi()->GetPart(0)->GetTrack(1);
    ASSERT_NE(pTrack, nullptr);
    pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pTrack);
    pDocument->OpenChosenMidiView(CMidiNewView::kPianoRoll, pTrack);
    RunPostedTasks();
    auto* pList = FindView<CMidiEventList>(pDocument);
    auto* pRoll = FindView<CMidiPianoRoll>(pDocument);
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pRoll, nullptr);
    for (CView* pView : {static_cast<CView*>(pList), static_cast<CView*>(pRoll)})
        pView->GetParentFrame()->GetSafeHwnd()->resize(900, 500);
    RunPostedTasks();
    CMidiEventListBox& list = pList->GetList();
    ASSERT_FALSE(IsMidiViewSyncOn());
    const auto scrollRoll = [pRoll](int x) {
        pRoll->OnHScroll(SB_THUMBTRACK, UINT(x), pRoll->GetScrollBarCtrl(SB_HORZ));
        RunPostedTasks();
    };
    int nRow = 0;
    while (nRow < list.GetCount() && list.GetRowEvent(nRow)->GetNominalTime() < 8 * pDocument->GetMidi()->GetDivision())
        ++nRow;
    ASSERT_LT(nRow, list.GetCount());
    const int nTime = list.GetRowEvent(nRow)->GetNominalTime();
    const int x = int(std::ceil(nTime * pRoll->GetHorzZoom()));
    ASSERT_LT(x, pRoll->GetScrollLimit(SB_HORZ));

    scrollRoll(x);
    ASSERT_EQ(pRoll->GetScrollPos(SB_HORZ), x);
    EXPECT_EQ(list.GetTopIndex(), 0) << "not checked";

    // The menu item, as the roll's command.
    QVQtAction* pSync = CommandAction(ID_MIDI_SYNCHRONIZE);
    ASSERT_NE(pSync, nullptr);
    pRoll->OnSynchronize();
    ASSERT_TRUE(IsMidiViewSyncOn());
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(pSync->isChecked());
    scrollRoll(0);
    scrollRoll(x);
    EXPECT_EQ(list.GetTopIndex(), nRow);
    // Hints for another part or a time before the start move nothing.
    for (const auto& [nHintTime, nPart] : {std::pair{0, 7}, std::pair{-1, 0}}) {
        CSynchronizeHint hint(nHintTime, nPart);
        UpdateMidiViews(pDocument, nullptr, kMidiHintSynchronize, &hint);
        EXPECT_EQ(list.GetTopIndex(), nRow);
        EXPECT_EQ(pRoll->GetScrollPos(SB_HORZ), x);
    }

    // The list scrolled back by the user: the roll goes to its top row.
    const int nBack = nRow / 2;
    auto* pListWidget = qobject_cast<QListWidget*>(list.GetSafeHwnd());
    ASSERT_NE(pListWidget, nullptr);
    pListWidget->verticalScrollBar()->setValue(nBack);
    RunPostedTasks();
    ASSERT_EQ(list.GetTopIndex(), nBack);
    EXPECT_EQ(pRoll->GetScrollPos(SB_HORZ), int(list.GetRowEvent(nBack)->GetNominalTime() * pRoll->GetHorzZoom()));

    pList->OnSynchronize();
    EXPECT_FALSE(IsMidiViewSyncOn());
    scrollRoll(0);
    EXPECT_EQ(list.GetTopIndex(), nBack);
}

} // namespace
} // namespace qv
