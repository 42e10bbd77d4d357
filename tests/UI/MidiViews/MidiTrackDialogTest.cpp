// Track Properties on a MIDI file's tracks: which actions a track offers
// (the control track, the automatic drum track, a file of format 0), the
// name as the file gives it, and each action as the user meets it: a
// rename, Delete Track and New Track are one undo step each that Undo
// takes back to the model as it was, OK with the name unchanged adds no
// step, and Event List opens the list and keeps the edited name. On a
// score's model the track's staff is renamed, deleted or added, and Undo
// gives the ROZ bytes back. The form in German. Screenshots are kept among
// the test artefacts.
#include "../ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/MidiTrackDialog.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/MidiViews/MidiEventList.h"

#include <gtest/gtest.h>

#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace qv {
namespace {

using qv::testing::FindDocumentView;
using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

// Each test gets its own scene with the two-track file freshly opened. The document comes from the
// scene and the part from the document's model, so the fixture deletes neither. The tests go on
// using the part, and in the rename test the track too, after undo and redo, which change this
// model in place.
class MidiTrackDialogTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests use m_pPart and the tracks
    // at index 0 and 1 without checking again.
    void SetUp() override
    {
        m_pDocument = m_scene.Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
        ASSERT_NE(m_pDocument, nullptr);
        ASSERT_NE(m_pDocument->GetMidi(), nullptr);
        m_pPart = m_pDocument->GetMidi()->GetPart(0);
        ASSERT_NE(m_pPart, nullptr);
        ASSERT_EQ(m_pPart->GetTrackCount(), 2);
    }
    // The dialog opened on the track, shown.
    std::unique_ptr<CMidiTrackDialog> Open(CMidiTrack* pTrack)
    {
        auto pDialog = std::make_unique<CMidiTrackDialog>();
        // The track has to be set before Create, since the tests read its name and the button
        // states from the form straight after it opens.
        pDialog->m_pTrack = pTrack;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(pDialog->Create(CMidiTrackDialog::IDD));
        pDialog->GetSafeHwnd()->show();
        ProcessPendingEvents();
        return pDialog;
    }
    static QPushButton* Button(const CMidiTrackDialog& dialog, const char* pszName)
    {
        auto* pButton = dialog.GetSafeHwnd()->findChild<QPushButton*>(pszName);
        // A wrong object name is reported here with its text; the callers use the pointer at once.
        EXPECT_NE(pButton, nullptr) << pszName;
        return pButton;
    }
    static QLineEdit* NameEdit(const CMidiTrackDialog& dialog)
    {
        return dialog.GetSafeHwnd()->findChild<QLineEdit*>("lineEditName");
    }
    // The model as text, so that two states can be compared as a whole: undo must give the same
    // string as before the action, and redo the same string as after it.
    std::string Dump() const { return DumpMidiModel(*m_pDocument->GetMidi(), "model"); }
    CUndoHistory& History() { return m_pDocument->GetHistory(); }

    ScoreWindowScene m_scene{1200, 800};
    CQuavermill4Doc* m_pDocument = nullptr;
    CMidiPart* m_pPart = nullptr;
};

TEST_F(MidiTrackDialogTest, ATrackOffersWhatItAllowsAndShowsTheNameTheFileGivesIt)
{
    CMidiTrack* pControl = m_pPart->GetTrack(0);
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    ASSERT_TRUE(pControl->IsControlTrack());
    // The file names its first track; the second has no name.
    EXPECT_EQ(pControl->GetName(), CString("Standard MIDI file type 1"));
    EXPECT_TRUE(pTrack->GetName().IsEmpty());
    // The state a track is put into and the buttons it should then offer. Event List has no column
    // because it is enabled in all four rows.
    struct Case {
        const char* pszWhat;
        CMidiTrack* pTrack;
        bool bDrum;
        int nFormat;
        bool bPianoRoll, bDelete, bNew;
    };
    // The last three rows use the same track and differ only in its state. Not editable, it loses
    // Delete but keeps Piano Roll and New; in format 0 it keeps Delete and loses New.
    const Case cases[] = {
        {"control track", pControl, false, 1, false, false, true},
        {"ordinary track", pTrack, false, 1, true, true, true},
        {"automatic drum track", pTrack, true, 1, true, false, true},
        {"format 0", pTrack, false, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Both settings are written for each row, because they stay on the model from one row to
        // the next. The drum row leaves the track not editable, and without this the format 0 row
        // would find Delete disabled.
        c.pTrack->SetEditable(!c.bDrum);
        m_pDocument->GetMidi()->SetFileFormat(c.nFormat);
        auto pDialog = Open(c.pTrack);
        EXPECT_EQ(pDialog->GetSafeHwnd()->windowTitle(), QString("Track Properties"));
        EXPECT_EQ(Button(*pDialog, "btnPianoRoll")->isEnabled(), c.bPianoRoll);
        EXPECT_EQ(Button(*pDialog, "btnDelete")->isEnabled(), c.bDelete);
        EXPECT_EQ(Button(*pDialog, "btnNew")->isEnabled(), c.bNew);
        EXPECT_TRUE(Button(*pDialog, "btnEventList")->isEnabled());
        EXPECT_EQ(NameEdit(*pDialog)->text(), QString(c.pTrack->GetName().GetString()));
        // Only the first row has the control track, so the picture is taken once.
        if (c.pTrack == pControl)
            KeepWindowShot(pDialog->GetSafeHwnd(), "MidiTrackDialog");
        pDialog->OnCancel();
    }
    pTrack->SetEditable(true);
    // The last row leaves the model at format 0; this puts it back to 1.
    m_pDocument->GetMidi()->SetFileFormat(1);
}

TEST_F(MidiTrackDialogTest, ARenameIsOneStepThatUndoTakesBackAndAnUnchangedNameAddsNone)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    const std::string before = Dump();
    const int nSteps = History().GetUndoCount();
    {
        // The name field is confirmed as it opened, here empty, so the track must not get an empty
        // track-name event or an undo step.
        auto pDialog = Open(pTrack);
        pDialog->OnOK();
    }
    EXPECT_EQ(History().GetUndoCount(), nSteps);

    // A track without a name gets a track-name event; one that has one
    // keeps it with the new text.
    for (const char* pszName : {"Bass", "Bass line"}) {
        auto pDialog = Open(pTrack);
        NameEdit(*pDialog)->setText(pszName);
        pDialog->OnOK();
        EXPECT_EQ(pTrack->GetName(), CString(pszName));
    }
    // Two steps from three confirmed dialogs: the unchanged one adds none, "Bass" and "Bass line"
    // add one each.
    ASSERT_EQ(History().GetUndoCount(), nSteps + 2);
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).front(), CMidiTrackDialog::kLabelRename);
    const std::string renamed = Dump();
    // False replays one step back, true one step forward. The first undo therefore goes from "Bass
    // line" to "Bass", and the second to no name at all, where the dump must equal the one taken
    // at the start.
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(pTrack->GetName(), CString("Bass"));
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_TRUE(pTrack->GetName().IsEmpty());
    EXPECT_EQ(Dump(), before);
    // Two steps were undone, so it takes two redos before the dump can match the renamed state.
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, true));
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, true));
    EXPECT_EQ(Dump(), renamed);

    // Cancel drops an edited name.
    auto pDialog = Open(pTrack);
    NameEdit(*pDialog)->setText("Dropped");
    pDialog->OnCancel();
    EXPECT_EQ(pTrack->GetName(), CString("Bass line"));
    EXPECT_EQ(History().GetUndoCount(), nSteps + 2);
}

TEST_F(MidiTrackDialogTest, DeleteTrackIsOneStepAndUndoBringsTheTrackBackWhole)
{
    const std::string before = Dump();
    const int nSteps = History().GetUndoCount();
    {
        auto pDialog = Open(m_pPart->GetTrack(1));
        // The click goes through the button's own connection, so the wiring is tested along with
        // the action.
        Button(*pDialog, "btnDelete")->click();
        ProcessPendingEvents();
        EXPECT_FALSE(pDialog->GetSafeHwnd()->isVisible());
        // The dialog object outlives the deletion, so it must let go of the track that has left
        // the part.
        EXPECT_EQ(pDialog->m_pTrack, nullptr);
    }
    EXPECT_EQ(m_pPart->GetTrackCount(), 1);
    ASSERT_EQ(History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).front(), CMidiTrackDialog::kLabelRemoveTrack);
    const std::string removed = Dump();
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(m_pPart->GetTrackCount(), 2);
    EXPECT_EQ(Dump(), before);
    // Redo and a second undo show that the track can leave and return more than once with the same
    // content.
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, true));
    EXPECT_EQ(Dump(), removed);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), before);
}

TEST_F(MidiTrackDialogTest, NewTrackAppendsATrackWithTheEditedNameAsOneStep)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    const std::string before = Dump();
    const int nSteps = History().GetUndoCount();
    {
        auto pDialog = Open(pTrack);
        // The edited name belongs to the new track. The track the dialog was opened on stays
        // nameless, which is checked below.
        NameEdit(*pDialog)->setText("Strings");
        Button(*pDialog, "btnNew")->click();
        ProcessPendingEvents();
        EXPECT_FALSE(pDialog->GetSafeHwnd()->isVisible());
    }
    ASSERT_EQ(m_pPart->GetTrackCount(), 3);
    CMidiTrack* pNew = m_pPart->GetTrack(2);
    EXPECT_EQ(pNew->GetName(), CString("Strings"));
    EXPECT_TRUE(pTrack->GetName().IsEmpty());
    // A track needs one measure for each column of the part, so the new one must be filled up to
    // the part's column count.
    EXPECT_EQ(pNew->GetMeasureCount(), m_pPart->GetSystemCount());
    // Adding the track and naming it count as one step together, so a single undo removes both.
    ASSERT_EQ(History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).front(), CMidiTrackDialog::kLabelAddTrack);
    const std::string added = Dump();
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, false));
    EXPECT_EQ(Dump(), before);
    ASSERT_TRUE(ReplayMidiDocumentHistory(m_pDocument, true));
    EXPECT_EQ(Dump(), added);
}

TEST_F(MidiTrackDialogTest, EventListOpensTheTracksListAndKeepsTheEditedName)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    auto pDialog = Open(pTrack);
    NameEdit(*pDialog)->setText("Melody");
    // Leaving by Event List keeps the name as OK does, while Cancel drops it.
    Button(*pDialog, "btnEventList")->click();
    ProcessPendingEvents();
    EXPECT_FALSE(pDialog->GetSafeHwnd()->isVisible());
    EXPECT_EQ(pTrack->GetName(), CString("Melody"));
    auto* pList = FindDocumentView<CMidiEventList>(m_pDocument);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetTrack(), pTrack);
}

// A score's track is its staff: each action is one step of the score,
// which Undo takes back to the bytes it had.
TEST(MidiTrackDialogScore, AStaffsTrackRenamesDeletesAndAddsStavesAsOneStepEach)
{
    ScoreWindowScene scene{1200, 800};
    CQuavermill4Doc* pDocument = scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CScore* pScore = pDocument->GetScore();
    // The track is looked up anew at each use, because a score's model can be made again from the
    // score and a kept pointer would then belong to the old one. The score and its system manager
    // are held throughout.
    const auto track = [&] { return pDocument->GetMidi()->GetPart(0)->GetTrack(1); };
    ASSERT_NE(track()->GetStaff(), nullptr);
    CSystemManager* pManager = track()->GetStaff()->GetSystemManager();
    const int nStaves = pManager->GetStaffCount();
    // With at least two staves, one is left after Delete Track.
    ASSERT_GE(nStaves, 2);
    const std::vector<BYTE> original = ScoreRozBytes(pScore);
    const int nSteps = pDocument->GetHistory().GetUndoCount();
    // The button to press and the staff count expected after it. With four staves the rounds would
    // expect 4, 3 and 5, each counted from the original score because the round before was undone.
    const struct {
        const char* pszButton; // null: OK
        int nStaves;
    } actions[] = {{nullptr, nStaves}, {"btnDelete", nStaves - 1}, {"btnNew", nStaves + 1}};
    for (const auto& action : actions) {
        SCOPED_TRACE(action.pszButton != nullptr ? action.pszButton : "OK");
        {
            CMidiTrackDialog dialog;
            dialog.m_pTrack = track();
            ASSERT_TRUE(dialog.Create(CMidiTrackDialog::IDD));
            QWidget* pWindow = dialog.GetSafeHwnd();
            pWindow->show();
            ProcessPendingEvents();
            // Qt ignores click() on a disabled button, so a disabled one is caught here and not as
            // a wrong staff count later.
            ASSERT_TRUE(pWindow->findChild<QPushButton*>("btnDelete")->isEnabled());
            ASSERT_TRUE(pWindow->findChild<QPushButton*>("btnNew")->isEnabled());
            // The name is edited in the delete and new rounds as well, and still only one step may
            // result.
            pWindow->findChild<QLineEdit*>("lineEditName")->setText("Renamed");
            if (action.pszButton != nullptr)
                pWindow->findChild<QPushButton*>(action.pszButton)->click();
            else
                dialog.OnOK();
            ProcessPendingEvents();
        }
        EXPECT_EQ(pManager->GetStaffCount(), action.nStaves);
        if (action.pszButton == nullptr)
            EXPECT_EQ(track()->GetName(), CString("Renamed"));
        // Staff indexes start at 0, so the old staves end at nStaves - 1 and the added one stands
        // at nStaves.
        if (action.nStaves > nStaves)
            EXPECT_EQ(pManager->GetStaff(nStaves)->GetName(), CString("Renamed"));
        // nSteps is read once before the loop and fits each round, since the undo below takes the
        // count back to it.
        EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nSteps + 1);
        ASSERT_TRUE(ReplayMidiDocumentHistory(pDocument, false));
        EXPECT_EQ(ScoreRozBytes(pScore), original);
    }
}

TEST_F(MidiTrackDialogTest, TheFormSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // The translator goes in before the dialog is created, so that the form takes its texts from
    // it.
    QCoreApplication::installTranslator(&translator);
    {
        auto pDialog = Open(m_pPart->GetTrack(1));
        EXPECT_EQ(pDialog->GetSafeHwnd()->windowTitle(), QString("Spureigenschaften"));
        EXPECT_EQ(Button(*pDialog, "btnDelete")->text(), QString("Spur löschen"));
        EXPECT_EQ(Button(*pDialog, "btnNew")->text(), QString("Neue Spur"));
        KeepWindowShot(pDialog->GetSafeHwnd(), "MidiTrackDialog_de");
        pDialog->OnCancel();
    }
    // The translator is installed for the whole application, so it is removed to let later tests
    // in this process see the English texts.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
