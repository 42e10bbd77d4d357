// The playback range window: the range it opens with, what Close, Play and
// Cancel write into the MIDI model, numbers it refuses, the Set Play Range
// command of the score window, and a looped range playing its bar again.
#include "DrivenPlaybackFixture.h"
#include "Ids/CommandIds.h"
#include "ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/PlayHints.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"
#include "UI/MidiPlayRangeDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

// A stand-alone model of one part over six empty bars.
std::unique_ptr<CMidi> MakePlayRangeModel(int nBars = 6)
{
    auto pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = pMidi->InsertNewPart(0);
    pPart->AppendTrack(new CMidiTrack(0, pPart, false));
    // The default of six bars gives measures 1 to 6 in the window and bars 0 to 5 in the model;
    // the tables of the tests below rely on it.
    for (int i = 0; i < nBars; ++i)
        pPart->AppendSystem(true);
    return pMidi;
}

// The message hook is a plain function pointer, so its lambda can capture nothing and cannot reach
// a member of the fixture. It and the tests share this list instead. The list lives as long as the
// program, so it has to be emptied before each use.
std::vector<std::string>& PlayRangeMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Finds a control by object name and type below the dialog's window, so the dialog must be created
// and not yet closed. The check is an EXPECT because a fatal ASSERT cannot stand in a function
// that returns a value; a missing control is reported by name and null is returned.
template <typename T>
T* PlayRangeChild(CMidiPlayRangeDialog& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// Reads the buddy edit of the spin box and not the line edit the user types into. The two can
// differ for a while: with a lone "+" typed, the buddy still holds the last number.
QString PlayRangeText(CMidiPlayRangeDialog& dialog, const char* pszSpin)
{
    return PlayRangeChild<QVQtSpinBox>(dialog, pszSpin)->GetBuddyEdit()->text();
}

// Puts a recorder in place of the framework's message box for the length of each test. A refusal
// then does not wait for somebody to press a button, and a test can check the exact text or that
// there was none.
class MidiPlayRangeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayRangeMessages().clear();
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
            PlayRangeMessages().emplace_back(pszText);
            return 1;
        };
    }
    // The hook belongs to the whole process, so it is taken out again; otherwise tests that run
    // later in the same program would still write into the list.
    void TearDown() override { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
};

// The model counts bars from 0 and the window counts measures from 1, so the kept bars 2 to 4 show
// as "3" and "5". Each end is clipped by itself: of 3 to 9 only the end moves, to "6", while 8 to
// 9 lies wholly past the last bar, 5, and shows "6" twice.
TEST_F(MidiPlayRangeDialogTest, OpensWithTheModelsRangeClippedToItsMeasures)
{
    const struct {
        bool bWhole;
        int nFirstBar, nLastBar;
        bool bLoop;
        const char *pszFrom, *pszTo;
    } kPlayRangeOpenCases[] = {
        {true, 2, 4, false, "1", "6"},  // the whole piece, whatever bars are kept
        {false, 2, 4, true, "3", "5"},
        {false, 3, 9, false, "4", "6"}, // a stored range beyond the last measure
        {false, 8, 9, true, "6", "6"},
    };
    for (const auto& entry : kPlayRangeOpenCases) {
        SCOPED_TRACE(entry.pszFrom + std::string("..") + entry.pszTo);
        auto pMidi = MakePlayRangeModel();
        pMidi->SetPlayRange(entry.nFirstBar, entry.nLastBar, entry.bWhole);
        pMidi->SetLoop(entry.bLoop);
        // Declared after the model it points to, so that it is destroyed first at the end of each
        // turn.
        CMidiPlayRangeDialog dialog(pMidi.get());
        ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
        EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), &dialog);
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Set Playback Range"));
        EXPECT_TRUE(dialog.GetSafeHwnd()->windowFlags().testFlag(Qt::Tool));
        EXPECT_EQ(PlayRangeText(dialog, "scrollBar1"), entry.pszFrom);
        EXPECT_EQ(PlayRangeText(dialog, "scrollBar2"), entry.pszTo);
        // The upper bound of the box is the number of bars, not the end of the kept range, so the
        // user can widen a narrow range again.
        EXPECT_EQ(PlayRangeChild<QSpinBox>(dialog, "scrollBar2")->maximum(), 6);
        EXPECT_EQ(PlayRangeChild<QCheckBox>(dialog, "checkBox1")->isChecked(), entry.bLoop);
    }
    // No button was pressed in the loop: the end of the dialog object alone has to clear the
    // instance, or the next caller would get a pointer to a dialog that is gone.
    EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
}

TEST_F(MidiPlayRangeDialogTest, CloseWritesTheRangeAndLoopIntoTheModel)
{
    // The way back from measures to bars takes one off each end: "3" and "5" become 2 and 4. Only
    // a range touching both ends counts as the whole piece, so "1" to "5" of six measures does
    // not, though it starts at the first.
    const struct {
        const char *pszFrom, *pszTo;
        bool bLoop;
        int nFirstBar, nLastBar;
        bool bWhole;
    } kPlayRangeCloseCases[] = {
        {"3", "5", true, 2, 4, false},
        {"1", "6", false, 0, 5, true}, // first to last measure is the whole piece
        {"1", "5", false, 0, 4, false},
        {"4", "4", true, 3, 3, false},
    };
    for (const auto& entry : kPlayRangeCloseCases) {
        SCOPED_TRACE(entry.pszFrom + std::string("..") + entry.pszTo);
        auto pMidi = MakePlayRangeModel();
        CMidiPlayRangeDialog dialog(pMidi.get());
        ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
        dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_FROM_EDIT, entry.pszFrom);
        dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_TO_EDIT, entry.pszTo);
        PlayRangeChild<QCheckBox>(dialog, "checkBox1")->setChecked(entry.bLoop);
        PlayRangeChild<QPushButton>(dialog, "pushButton3")->click();
        EXPECT_TRUE(PlayRangeMessages().empty());
        EXPECT_EQ(pMidi->GetPlayRangeFirstBar(), entry.nFirstBar);
        EXPECT_EQ(pMidi->GetPlayRangeLastBar(), entry.nLastBar);
        EXPECT_EQ(pMidi->IsWholePiece(), entry.bWhole);
        EXPECT_EQ(pMidi->GetLoop(), entry.bLoop);
        EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr) << "Close closes the window";
        // Close destroys the window while the dialog object lives on here, so from this point no
        // control can be looked up; the results are read from the model.
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
}

TEST_F(MidiPlayRangeDialogTest, RefusedNumbersKeepTheWindowAndTheModel)
{
    // The lower bound in the message is the "from" just entered, not 1. With "4" and "2" the
    // allowed values for "to" are 4 to 6; with "6" only 6 itself is left.
    const struct {
        const char *pszFrom, *pszTo;
        const char* pszMessage;
    } kPlayRangeRefusedCases[] = {
        // "to" below "from": the message names from and the last measure.
        // (Numbers outside 1..6 and letters the spin boxes do not take.)
        {"4", "2", "Please enter an integer between 4 and 6."},
        {"6", "1", "Please enter an integer between 6 and 6."},
        {"2", "", "Please enter an integer between 2 and 6."}, // an empty text is 0
    };
    for (const auto& entry : kPlayRangeRefusedCases) {
        SCOPED_TRACE(entry.pszFrom + std::string("..") + entry.pszTo);
        // SetUp runs once for the whole test and not for each row, so the list is emptied here; a
        // message of the row before would otherwise spoil the comparison.
        PlayRangeMessages().clear();
        auto pMidi = MakePlayRangeModel();
        // Bars 1 and 2 are kept beforehand with the loop off, so that a half-done write would
        // show: "4" and "2" would have left bars 3 and 1.
        pMidi->SetPlayRange(1, 2, false);
        CMidiPlayRangeDialog dialog(pMidi.get());
        ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
        dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_FROM_EDIT, entry.pszFrom);
        dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_TO_EDIT, entry.pszTo);
        // Checked on purpose: the loop must not reach the model either when the numbers are
        // refused.
        PlayRangeChild<QCheckBox>(dialog, "checkBox1")->setChecked(true);
        PlayRangeChild<QPushButton>(dialog, "pushButton3")->click();
        // Comparing the whole list also proves that the message comes once and not once for each
        // edit.
        EXPECT_EQ(PlayRangeMessages(), std::vector<std::string>{entry.pszMessage});
        EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), &dialog) << "the window stays open";
        EXPECT_EQ(pMidi->GetPlayRangeFirstBar(), 1);
        EXPECT_EQ(pMidi->GetPlayRangeLastBar(), 2);
        EXPECT_FALSE(pMidi->IsWholePiece());
        EXPECT_FALSE(pMidi->GetLoop());
    }
}

// The measure boxes take nothing that is no measure of the piece: a letter
// or a number past the last measure typed into them is refused as it is
// typed, and a lone sign left in the box stands for the measure it showed.
// So "Please enter an integer" never comes from what the user can type.
TEST_F(MidiPlayRangeDialogTest, TypedLettersAndMeasuresPastTheEndNeverReachTheRange)
{
    auto pMidi = MakePlayRangeModel();
    pMidi->SetPlayRange(1, 2, false);
    CMidiPlayRangeDialog dialog(pMidi.get());
    ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
    // Opened on bars 1 to 2, so this box starts with measure 2, the text that has to survive the
    // refused keys.
    auto* pSpin = PlayRangeChild<QVQtSpinBox>(dialog, "scrollBar1");
    QLineEdit* pTyped = nullptr;
    // The spin box holds more than one line edit. The buddy only mirrors the accepted value, so
    // the one that is not the buddy is the one that takes the keys.
    for (QLineEdit* pEdit : pSpin->findChildren<QLineEdit*>())
        if (pEdit != pSpin->GetBuddyEdit())
            pTyped = pEdit;
    ASSERT_NE(pTyped, nullptr);
    // The key goes to the spin box, which hands it on to its line edit after its own handling.
    // sendEvent returns only when the event has been dealt with, so the event may live on the
    // stack.
    const auto type = [pSpin](Qt::Key nKey, const char* pszText) {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, pszText);
        QApplication::sendEvent(pSpin, &press);
    };
    // With everything selected an accepted key replaces the whole text. "9" is thus judged as 9,
    // past the last measure 6, and not as "29"; both refused keys leave the "2" standing.
    pTyped->selectAll();
    type(Qt::Key_X, "x");
    type(Qt::Key_9, "9");
    EXPECT_EQ(pTyped->text(), QString("2"));
    // A sign can begin a number, so the box lets it stand as an unfinished text in place of the
    // "2". The range keeps the last complete number, and that is what Close writes: measure 2, bar
    // 1.
    type(Qt::Key_Plus, "+");
    ASSERT_EQ(pTyped->text(), QString("+"));
    EXPECT_EQ(PlayRangeText(dialog, "scrollBar1"), "2");
    PlayRangeChild<QPushButton>(dialog, "pushButton3")->click();
    EXPECT_TRUE(PlayRangeMessages().empty());
    EXPECT_EQ(pMidi->GetPlayRangeFirstBar(), 1);
    EXPECT_EQ(pMidi->GetPlayRangeLastBar(), 2);
}

TEST_F(MidiPlayRangeDialogTest, CancelResetsToTheWholePieceAndTheEndButtonsFillTheEnds)
{
    auto pMidi = MakePlayRangeModel();
    pMidi->SetPlayRange(2, 3, false);
    pMidi->SetLoop(true);
    {
        CMidiPlayRangeDialog dialog(pMidi.get());
        ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
        // Both ends are moved to 5 first, so that each end button has something to change.
        dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_FROM_EDIT, "5");
        dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_TO_EDIT, "5");
        PlayRangeChild<QToolButton>(dialog, "toolButton1")->click();
        PlayRangeChild<QToolButton>(dialog, "toolButton2")->click();
        EXPECT_EQ(PlayRangeText(dialog, "scrollBar1"), "1");
        EXPECT_EQ(PlayRangeText(dialog, "scrollBar2"), "6");
        // The close box leaves the model as it was.
        dialog.GetSafeHwnd()->close();
        // The kept range 2 to 3 and the loop are still there: neither the typed numbers nor the
        // end buttons touch the model before the window is told to write.
        EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
        EXPECT_FALSE(pMidi->IsWholePiece());
        EXPECT_TRUE(pMidi->GetLoop());
    }
    CMidiPlayRangeDialog dialog(pMidi.get());
    ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
    // Whatever this leaves in the edit, Cancel must neither complain about it nor take a number
    // from it.
    dialog.SetDlgItemText(CMidiPlayRangeDialog::IDC_FROM_EDIT, "x");
    PlayRangeChild<QPushButton>(dialog, "pushButton4")->click();
    EXPECT_TRUE(PlayRangeMessages().empty()) << "Cancel reads nothing typed";
    EXPECT_TRUE(pMidi->IsWholePiece());
    // Cancel does more than set the whole-piece flag: the kept bars 2 to 3 are replaced by the
    // first and last, 0 and 5, and the loop set above is cleared.
    EXPECT_EQ(pMidi->GetPlayRangeFirstBar(), 0);
    EXPECT_EQ(pMidi->GetPlayRangeLastBar(), 5);
    EXPECT_FALSE(pMidi->GetLoop());
    EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
}

// Counts which MIDI notes of the document start sounding.
class PlayRangeStrikeCounter : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override
    {
        // A view is told of other changes too; only under this kind is the hint looked at as a
        // highlight.
        if (lHint != CPlayHighlight::kKind)
            return;
        // A highlight can also report a note going off. Counting only those that are on gives one
        // count for each time a note starts.
        auto* pHighlight = dynamic_cast<CPlayHighlight*>(pHint);
        if (pHighlight != nullptr && pHighlight->IsOn())
            ++m_struck[pHighlight->GetEvent()];
    }
    // Keyed by the address of the event, so the entries can be followed only while the document
    // and its model are open.
    std::map<const CMidiTrackEvent*, int> m_struck;
};

class MidiPlayRangeCommandTest : public qv::testing::DrivenPlaybackFixture {
protected:
    // A failed ASSERT leaves only this helper and not the test that called it, so the callers
    // check for the window themselves.
    static void TriggerSetPlayRange()
    {
        QAction* pAction = GetCommandRegistry().FindAction(ID_SET_PLAY_RANGE);
        ASSERT_NE(pAction, nullptr);
        // The enabled state is brought up to date first, since triggering a disabled action does
        // nothing.
        GetCommandRegistry().UpdateAllActions();
        EXPECT_TRUE(pAction->isEnabled());
        pAction->trigger();
        qv::testing::ProcessPendingEvents();
    }
};

// Bar 2 of the score with Loop, started with Play: its notes sound pass
// after pass and nothing of bar 1; Play again while it plays stops it.
TEST_F(MidiPlayRangeCommandTest, PlayWithLoopPlaysTheRangesBarAgainAndAgain)
{
    ScoreWindowScene scene(1000, 700);
    const qv::testing::EditedScorePane pane =
        qv::testing::OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pDocument, nullptr);
    CMidi* pMidi = pane.pDocument->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    // Exactly two bars: bar 2 is the range, and bar 1 is the one that must stay silent.
    ASSERT_EQ(pMidi->GetBarCount(), 2);
    TriggerSetPlayRange();
    CMidiPlayRangeDialog* pDialog = CMidiPlayRangeDialog::GetInstance();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->GetSafeHwnd()->isVisible());
    EXPECT_EQ(pDialog->GetMidi(), pMidi);
    TriggerSetPlayRange();
    EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), pDialog) << "one window only";

    pDialog->SetDlgItemText(CMidiPlayRangeDialog::IDC_FROM_EDIT, "2");
    pDialog->SetDlgItemText(CMidiPlayRangeDialog::IDC_TO_EDIT, "2");
    PlayRangeChild<QCheckBox>(*pDialog, "checkBox1")->setChecked(true);
    qv::testing::KeepWindowShot(pDialog->GetSafeHwnd(), "MidiPlayRangeDialog");
    // The view lives on the stack, and the document holds only a pointer to it. It has to be
    // removed again before the document closes.
    PlayRangeStrikeCounter counter;
    pane.pDocument->AddView(&counter);
    PlayRangeChild<QPushButton>(*pDialog, "pushButtonPlay")->click();
    CMidiPlayback* pPlayback = GetMidiPlayback();
    ASSERT_TRUE(pPlayback->IsPlaying());
    // Play writes the range and the loop into the model just as Close does, but leaves the window
    // open.
    EXPECT_TRUE(pMidi->GetLoop());
    EXPECT_FALSE(pMidi->IsWholePiece());
    GoToTime16(0, nullptr, 0, 1);
    // Set up only after Play, as it is given the playback and the buffer of its player's
    // sequencer.
    SetTimerData16(10, 2000, 500, 0, 0, pPlayback, pPlayback->GetPlayer()->GetSequencer()->GetBuffer(), 0, 0);

    // Bar 2 lasts less than 4 s at any tempo the fixture has: 10 s give it
    // at least twice.
    DriveTo(10000);
    EXPECT_TRUE(pPlayback->IsPlaying()) << "a looped range does not end";
    const CMidiSystem* pSecondBar = pMidi->GetPart(0)->GetSystem(1);
    // Without this check an empty map would let the loop below pass with nothing tested.
    ASSERT_FALSE(counter.m_struck.empty());
    // At under 4 s a pass, 10 s hold two full passes and part of a third, so each note struck must
    // have a count of at least 2.
    for (const auto& [pEvent, nTimes] : counter.m_struck) {
        EXPECT_EQ(pEvent->GetMeasure()->GetSystem(), pSecondBar) << "only the range's bar sounds";
        EXPECT_GE(nTimes, 2);
    }

    PlayRangeChild<QPushButton>(*pDialog, "pushButtonPlay")->click();
    EXPECT_FALSE(pPlayback->IsPlaying()) << "Play while playing stops";
    EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), pDialog);
    // Removed while both still exist: closing the document below must not meet a view it does not
    // own.
    pane.pDocument->RemoveView(&counter);

    // Closing the document takes the window with its model.
    scene.m_pTemplate->CloseAllDocuments(TRUE);
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
}

// The window follows the score window in front: activating another
// document's frame, or one of its panes, shows that document's range.
TEST_F(MidiPlayRangeCommandTest, TheWindowTurnsToTheDocumentInFront)
{
    ScoreWindowScene scene(1000, 700);
    CQuavermill4Doc* pFirst = scene.Open(RozFixture("score-notation"));
    // Opened last, so its window is the one in front when the command is triggered.
    CQuavermill4Doc* pSecond = scene.Open(RozFixture("score-586"));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_NE(pFirst->GetMidi(), nullptr);
    ASSERT_NE(pSecond->GetMidi(), nullptr);
    ASSERT_GE(pSecond->GetMidi()->GetBarCount(), 2);
    // Bar 1 alone shows as "2" to "2", by which the first document's range is recognised after the
    // switch.
    pFirst->GetMidi()->SetPlayRange(1, 1, false);
    TriggerSetPlayRange(); // on the second, the window in front
    CMidiPlayRangeDialog* pDialog = CMidiPlayRangeDialog::GetInstance();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->GetMidi(), pSecond->GetMidi());
    CEMFFrame* pFrame = ScoreWindowScene::FrameOf(ScoreWindowScene::PaneView(pFirst, 1));
    ASSERT_NE(pFrame, nullptr);
    pFrame->ActivateFrame();
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(pDialog->GetMidi(), pFirst->GetMidi());
    EXPECT_EQ(PlayRangeText(*pDialog, "scrollBar1"), "2");
    EXPECT_EQ(PlayRangeText(*pDialog, "scrollBar2"), "2");

    // A pane made active in its frame, without the frame coming to the front.
    pSecond->GetMidi()->SetPlayRange(0, 0, false);
    CQuavermill4View* pOtherPane = ScoreWindowScene::PaneView(pSecond, 1);
    ASSERT_NE(pOtherPane, nullptr);
    CEMFFrame* pSecondFrame = ScoreWindowScene::FrameOf(pOtherPane);
    ASSERT_NE(pSecondFrame, nullptr);
    // Clearing the active view first makes the next call a real change, even if the pane was the
    // active one already. The second document's range, bar 0, then shows as "1" and "1" where the
    // first's "2" stood.
    pSecondFrame->SetActiveView(nullptr);
    pSecondFrame->SetActiveView(pOtherPane);
    qv::testing::ProcessPendingEvents();
    EXPECT_EQ(pDialog->GetMidi(), pSecond->GetMidi());
    EXPECT_EQ(PlayRangeText(*pDialog, "scrollBar1"), "1");
    EXPECT_EQ(PlayRangeText(*pDialog, "scrollBar2"), "1");
}

// The window in German: its title and texts from the form's catalogue.
TEST(MidiPlayRangeDialogGerman, TheFormSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the dialog is created, because the form takes its texts from the catalogue
    // as it is built.
    QCoreApplication::installTranslator(&translator);
    auto pMidi = MakePlayRangeModel();
    {
        // The inner block destroys the dialog before the translator is removed.
        CMidiPlayRangeDialog dialog(pMidi.get());
        ASSERT_TRUE(dialog.Create(CMidiPlayRangeDialog::IDD));
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Wiedergabebereich festlegen"));
        EXPECT_EQ(PlayRangeChild<QCheckBox>(dialog, "checkBox1")->text(), QString("Schleife"));
        EXPECT_EQ(PlayRangeChild<QPushButton>(dialog, "pushButtonPlay")->text(), QString("Wiedergabe"));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
        qv::testing::KeepWindowShot(dialog.GetSafeHwnd(), "MidiPlayRangeDialog_de");
    }
    // The translator works for the whole application; left in, it would turn the English titles
    // and texts that other tests expect into German.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
