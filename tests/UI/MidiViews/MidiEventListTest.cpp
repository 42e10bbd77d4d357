// The event list as a musician uses it: opened on a score's MIDI model it
// lists the events of a track in order, one row per note (a tied note
// once), with kind, voice, time, length, pitch and velocity; the filter
// boxes hide kinds. Selecting a note opens editors over its row, and
// Apply changes the note in one step that Undo takes back to the score's
// very bytes; Cancel and a refused value change nothing. New makes the
// event chosen in its dialog, and Paste Special pastes the clipboard as
// many times as asked, each one step. Screenshots in English and German
// are kept among the test artefacts.
#include "../ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "MIDI/PlayHints.h"
#include "Mac/MacMFC/WinApi/ClipboardAccess.h"
#include "Score/InstrumentNames.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/UndoHistory.h"
#include "UI/MidiViews/MidiEventEditing.h"
#include "UI/MidiViews/MidiEventList.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiNewView.h"

#include "ui_MidiEventList.h"

#include <gtest/gtest.h>

#include <QtCore/QTranslator>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace qv {
namespace {

using qv::testing::FindDocumentView;
using qv::testing::KeepWindowShot;
using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;
using qv::testing::WhenDialogShows;

// The events a row stands for, in the track's order: every event but the
// later pieces of tied notes, of the kinds the filter lets through.
std::vector<CMidiTrackEvent*> ListedEvents(const CMidiTrack* pTrack, WORD wFilter)
{
    std::vector<CMidiTrackEvent*> events;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            if ((pNote == nullptr || pNote->GetTiePrevious() == nullptr) && MidiEventPassesFilter(pEvent, wFilter))
                events.push_back(pEvent);
        }
    }
    return events;
}

std::vector<CMidiTrackEvent*> RowEvents(CMidiEventListBox& list)
{
    std::vector<CMidiTrackEvent*> events;
    for (int i = 0; i < list.GetCount(); ++i)
        events.push_back(list.GetRowEvent(i));
    return events;
}

class MidiEventListTest : public ::testing::Test {
protected:
    // The system clipboard as the application reaches it.
    void SetUp() override { SetClipboardAccess(&QtClipboardAccess()); }
    void TearDown() override { SetClipboardAccess(nullptr); }

    // The event list of the file's model, maximised, on the part's track.
    CMidiEventList* Open(const std::string& path, int nTrack)
    {
        m_pDocument = m_scene.Open(path);
        if (m_pDocument == nullptr || m_pDocument->GetMidi() == nullptr)
            return nullptr;
        CMidiPart* pPart = m_pDocument->GetMidi()->GetPart(0);
        if (pPart == nullptr || pPart->GetTrackCount() <= nTrack)
            return nullptr;
        m_pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pPart->GetTrack(nTrack));
        CMidiEventList* pView = FindDocumentView<CMidiEventList>(m_pDocument);
        if (pView == nullptr)
            return nullptr;
        pView->GetParentFrame()->GetSafeHwnd()->showMaximized();
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        return pView;
    }

    // Selects the row alone, as a click does.
    static void SelectRow(CMidiEventList* pView, int nRow)
    {
        QListWidget* pList = pView->Form()->listWidget;
        pList->setCurrentRow(nRow, QItemSelectionModel::ClearAndSelect);
        ProcessPendingEvents();
    }

    static QLineEdit* EditorOf(CMidiEventList* pView, int nColumn)
    {
        CWnd* pEditor = pView->GetList().GetEditor(nColumn);
        return pEditor != nullptr ? qobject_cast<QLineEdit*>(pEditor->GetSafeHwnd()) : nullptr;
    }

    // The row of the first note that starts at or after the time.
    static int NoteRowAt(CMidiEventListBox& list, int nTime)
    {
        for (int i = 0; i < list.GetCount(); ++i) {
            if (dynamic_cast<CMidiNote*>(list.GetRowEvent(i)) != nullptr && list.GetRowEvent(i)->GetNominalTime() >= nTime)
                return i;
        }
        return -1;
    }

    ScoreWindowScene m_scene{1400, 900};
    CQuavermill4Doc* m_pDocument = nullptr;
};

TEST_F(MidiEventListTest, ListsTheTracksEventsInOrderAndTheFilterHidesKinds)
{
    CMidiEventList* pView = Open(SuiteFile("01a-Pitches-Pitches.xml"), 1);
    ASSERT_NE(pView, nullptr);
    CMidiEventListBox& list = pView->GetList();
    CMidiTrack* pTrack = pView->GetTrack();
    ASSERT_NE(pTrack, nullptr);
    ASSERT_NE(pTrack->GetStaff(), nullptr);
    const std::vector<CMidiTrackEvent*> listed = ListedEvents(pTrack, kMidiFilterDefault);
    ASSERT_GT(listed.size(), 8u);
    EXPECT_EQ(RowEvents(list), listed);
    EXPECT_EQ(list.GetSelCount(), 0);

    // A note's row: kind, voice, bar:beat:tick, length, pitch and velocity.
    const int nRow = NoteRowAt(list, 0);
    ASSERT_GE(nRow, 0);
    const auto* pNote = dynamic_cast<const CMidiNote*>(list.GetRowEvent(nRow));
    EXPECT_FALSE(pNote->GetParamText(2, 1).IsEmpty());
    EXPECT_EQ(pNote->GetParamText(4, 1), CMidiNote::GetNoteName(pNote->GetPitch()));
    CString strVelocity;
    strVelocity.Format("%d", pNote->GetNominalVelocity());
    EXPECT_EQ(pNote->GetParamText(5, 1), strVelocity);
    qv::testing::KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "MidiEventList");

    // Only notes with Control and Meta unticked; everything again after.
    pView->Form()->checkBoxControl->setChecked(false);
    pView->Form()->checkBoxMeta->setChecked(false);
    EXPECT_EQ(RowEvents(list), ListedEvents(pTrack, kMidiFilterNoteOn | kMidiFilterSysEx));
    for (CMidiTrackEvent* pEvent : RowEvents(list))
        EXPECT_NE(dynamic_cast<CMidiNote*>(pEvent), nullptr);
    pView->Form()->checkBoxControl->setChecked(true);
    pView->Form()->checkBoxMeta->setChecked(true);
    EXPECT_EQ(RowEvents(list), listed);

    // Copy of two rows: the headings, then ten cells a row, tab-separated,
    // each line ended by a carriage return alone.
    QGuiApplication::clipboard()->clear();
    SelectRow(pView, nRow);
    pView->Form()->listWidget->item(nRow + 1)->setSelected(true);
    ProcessPendingEvents();
    ASSERT_EQ(list.GetSelCount(), 2);
    EXPECT_EQ(list.GetEditedEvent(), nullptr) << "two rows open no editors";
    pView->OnEditCopy();
    const QString strText = QGuiApplication::clipboard()->text();
    EXPECT_FALSE(strText.contains('\n'));
    const QStringList lines = strText.split('\r');
    ASSERT_EQ(lines.size(), 4) << strText.toStdString();
    EXPECT_EQ(lines[0], QString("Type\tVoice\tTime\tDuration\tPitch\tVelocity"));
    for (int i = 1; i <= 2; ++i) {
        const QStringList cells = lines[i].split('\t');
        ASSERT_EQ(cells.size(), 10);
        EXPECT_EQ(cells[4], list.GetRowEvent(nRow + i - 1)->GetParamText(4, 1).ToQString());
    }
    EXPECT_TRUE(lines[3].isEmpty());
}

// With "Scroll when playing" ticked the row at the play position comes to
// the top; unticked the list stays where it is.
TEST_F(MidiEventListTest, ScrollWhenPlayingKeepsThePlayPositionsRowOnTop)
{
    CMidiEventList* pView = Open(SuiteFile("01a-Pitches-Pitches.xml"), 1);
    ASSERT_NE(pView, nullptr);
    CMidiEventListBox& list = pView->GetList();
    CMidi* pMidi = m_pDocument->GetMidi();
    const int nRow = NoteRowAt(list, 20 * pMidi->GetDivision());
    ASSERT_GT(nRow, 0);
    const auto Play = [&](int nTick) {
        CPlayTimeHint hint(pMidi, {nTick}, nTick, true, false, true);
        m_pDocument->UpdateAllViews(nullptr, CPlayTimeHint::kKind, &hint);
        ProcessPendingEvents();
    };
    const int nTime = list.GetRowEvent(nRow)->GetNominalTime();
    Play(nTime);
    EXPECT_EQ(list.GetTopIndex(), 0);
    pView->Form()->checkBoxScroll->setChecked(true);
    Play(nTime);
    EXPECT_EQ(list.GetTopIndex(), nRow);
    Play(0);
    EXPECT_EQ(list.GetTopIndex(), 0);
}

// On a staff's track the new velocity and length are the score's: one
// labelled step each, after which the list shows the note changed; Undo
// gives the score's bytes back. Cancel and a refused value change nothing.
TEST_F(MidiEventListTest, EditingAStaffsNoteIsOneStepThatUndoTakesBack)
{
    CMidiEventList* pView = Open(SuiteFile("01a-Pitches-Pitches.xml"), 1);
    ASSERT_NE(pView, nullptr);
    CMidiEventListBox& list = pView->GetList();
    CUndoHistory& history = m_pDocument->GetHistory();
    CScore* pScore = m_pDocument->GetScore();
    const int q = m_pDocument->GetMidi()->GetDivision();
    const int T = 2 * q; // the third quarter of the first bar
    const int nRow = NoteRowAt(list, T);
    ASSERT_GE(nRow, 0);
    ASSERT_EQ(list.GetRowEvent(nRow)->GetNominalTime(), T);
    const std::vector<BYTE> original = ScoreRozBytes(pScore);
    const int nSteps = history.GetUndoCount();

    // Cancel: the typed velocity is dropped, the row shows the note's own.
    SelectRow(pView, nRow);
    ASSERT_EQ(list.GetEditedEvent(), list.GetRowEvent(nRow));
    QLineEdit* pVelocity = EditorOf(pView, 5);
    ASSERT_NE(pVelocity, nullptr);
    const QString strOld = pVelocity->text();
    pVelocity->setText("100");
    pView->Form()->btnCancel->click();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    ASSERT_NE(EditorOf(pView, 5), nullptr);
    EXPECT_EQ(EditorOf(pView, 5)->text(), strOld);

    // A velocity the editor refuses: no step, the row stays open.
    EditorOf(pView, 5)->setText("x");
    pView->Form()->btnApply->click();
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_NE(list.GetEditedEvent(), nullptr);
    EXPECT_EQ(ScoreRozBytes(pScore), original);

    struct Edit {
        const char* pszName;
        int nColumn;
        QString strValue;
        int nVelocity;
        int nLength;
    };
    const int nVelocity = dynamic_cast<CMidiNote*>(list.GetRowEvent(nRow))->GetNominalVelocity();
    const Edit edits[] = {{"velocity 100", 5, "100", 100, q}, {"a half note", 3, "0:2:0000", 100, 2 * q}};
    std::vector<std::vector<BYTE>> before;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.pszName);
        const int nNow = NoteRowAt(list, T);
        SelectRow(pView, nNow);
        QLineEdit* pEditor = EditorOf(pView, edit.nColumn);
        ASSERT_NE(pEditor, nullptr);
        pEditor->setText(edit.strValue);
        before.push_back(ScoreRozBytes(pScore));
        const int nCount = history.GetUndoCount();
        pView->Form()->btnApply->click();
        ProcessPendingEvents();
        ASSERT_EQ(history.GetUndoCount(), nCount + 1);
        EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_MOVE_NOTE_PITCH_TIME);
        EXPECT_NE(ScoreRozBytes(pScore), before.back());
        // The list shows the model made again from the score.
        auto* pNote = dynamic_cast<CMidiNote*>(list.GetRowEvent(NoteRowAt(list, T)));
        ASSERT_NE(pNote, nullptr);
        EXPECT_EQ(pNote->GetNominalTime(), T);
        EXPECT_EQ(pNote->GetNominalVelocity(), edit.nVelocity);
        EXPECT_EQ(pNote->GetTotalDuration(1), edit.nLength);
        EXPECT_NE(pNote->GetScorePartner(), nullptr);
        EXPECT_EQ(RowEvents(list), ListedEvents(pView->GetTrack(), kMidiFilterDefault));
    }
    qv::testing::KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "MidiEventList_Edited");
    for (size_t i = before.size(); i-- > 0;) {
        SCOPED_TRACE(edits[i].pszName);
        pView->OnUndo();
        EXPECT_EQ(ScoreRozBytes(pScore), before[i]);
    }
    EXPECT_EQ(ScoreRozBytes(pScore), original);
    auto* pNote = dynamic_cast<CMidiNote*>(list.GetRowEvent(NoteRowAt(list, T)));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetNominalVelocity(), nVelocity);
}

// A MIDI file's track keeps its values in the model: a velocity typed in
// the list is one step "Change midi event", and Undo gives the old one.
TEST_F(MidiEventListTest, AVelocityOfAMidiFilesNoteIsOneStep)
{
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
    CMidiEventList* pView = Open(path, 1);
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->GetTrack()->GetStaff(), nullptr);
    CMidiEventListBox& list = pView->GetList();
    const int nRow = NoteRowAt(list, 0);
    ASSERT_GE(nRow, 0);
    auto* pNote = dynamic_cast<CMidiNote*>(list.GetRowEvent(nRow));
    const int nVelocity = pNote->GetNominalVelocity();
    const int nNew = nVelocity == 33 ? 34 : 33;
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    SelectRow(pView, nRow);
    ASSERT_NE(EditorOf(pView, 5), nullptr);
    // A text that is no number is refused: no step, the row stays open
    // with its editor.
    EditorOf(pView, 5)->setText("x7");
    EXPECT_FALSE(list.EndEdit(true));
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(list.GetEditedEvent(), pNote);
    EXPECT_EQ(pNote->GetNominalVelocity(), nVelocity);
    ASSERT_NE(EditorOf(pView, 5), nullptr);
    EditorOf(pView, 5)->setText(QString::number(nNew));
    pView->Form()->btnApply->click();
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_CHANGE_MIDI_EVENT);
    EXPECT_EQ(pNote->GetNominalVelocity(), nNew);
    EXPECT_EQ(pNote->GetVelocity(), nNew);
    EXPECT_EQ(list.GetRowEvent(nRow), pNote);
    pView->OnUndo();
    EXPECT_EQ(pNote->GetNominalVelocity(), nVelocity);
    // In performed times no row opens for editing.
    list.EndEdit(false);
    list.SetTimeMode(CMidiView::kTimeModePerformed);
    EXPECT_FALSE(list.BeginEdit(nRow));
    list.SetTimeMode(CMidiView::kTimeModeNotated);
    EXPECT_TRUE(list.BeginEdit(nRow));
}

// The channel column of a MIDI file's note: picking channel 10 in its list
// and applying is one step; the note then plays through a new instrument
// locked to that channel, and Undo puts it back on its own channel and takes
// the new instrument away.
TEST_F(MidiEventListTest, AMidiFilesNoteIsMovedToAnotherChannelInOneStep)
{
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
    CMidiEventList* pView = Open(path, 1);
    ASSERT_NE(pView, nullptr);
    CMidiEventListBox& list = pView->GetList();
    const int nRow = NoteRowAt(list, 0);
    ASSERT_GE(nRow, 0);
    auto* pNote = dynamic_cast<CMidiNote*>(list.GetRowEvent(nRow));
    CMidiInstrument* pOld = pNote->GetInstrument();
    ASSERT_NE(pOld, nullptr);
    const int nOldChannel = pNote->GetChannel();
    ASSERT_NE(nOldChannel, 9);
    const size_t nInstruments = m_pDocument->GetMidi()->GetInstrumentList()->GetInstruments().size();
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    SelectRow(pView, nRow);
    CWnd* pEditor = list.GetEditor(1);
    ASSERT_NE(pEditor, nullptr);
    auto* pChannels = qobject_cast<QComboBox*>(pEditor->GetSafeHwnd());
    ASSERT_NE(pChannels, nullptr);
    ASSERT_EQ(pChannels->count(), 16);
    EXPECT_EQ(pChannels->currentIndex(), nOldChannel);
    pChannels->setCurrentIndex(9);
    KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "MidiEventList_ChannelColumn");
    pView->Form()->btnApply->click();
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(pNote->GetChannel(), 9);
    EXPECT_STREQ(pNote->GetParamText(1, 1).GetString(), "10");
    EXPECT_TRUE(pNote->GetInstrument()->IsChannelLocked());
    EXPECT_EQ(m_pDocument->GetMidi()->GetInstrumentList()->GetInstruments().size(), nInstruments + 1);
    pView->OnUndo();
    EXPECT_EQ(pNote->GetInstrument(), pOld);
    EXPECT_EQ(pNote->GetChannel(), nOldChannel);
    EXPECT_EQ(m_pDocument->GetMidi()->GetInstrumentList()->GetInstruments().size(), nInstruments);
}

// A list in the open row commits with Enter, without Apply: the pitch picked
// is one step at once and the row opens again on the changed note.
// A pick that was not committed goes with Cancel.
TEST_F(MidiEventListTest, EnterInAListColumnChangesTheNoteAtOnce)
{
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid";
    CMidiEventList* pView = Open(path, 1);
    ASSERT_NE(pView, nullptr);
    CMidiEventListBox& list = pView->GetList();
    const int nRow = NoteRowAt(list, 0);
    ASSERT_GE(nRow, 0);
    auto* pNote = dynamic_cast<CMidiNote*>(list.GetRowEvent(nRow));
    const int nPitch = pNote->GetPitch();
    ASSERT_LT(nPitch, 120);
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    const auto pitchList = [&list] {
        CWnd* pEditor = list.GetEditor(4);
        return pEditor != nullptr ? qobject_cast<QComboBox*>(pEditor->GetSafeHwnd()) : nullptr;
    };
    const auto press = [](QWidget* pWidget, int nKey) {
        QKeyEvent key(QEvent::KeyPress, nKey, Qt::NoModifier);
        QApplication::sendEvent(pWidget, &key);
        ProcessPendingEvents();
    };
    SelectRow(pView, nRow);
    ASSERT_NE(pitchList(), nullptr);
    // The list runs from the highest pitch down.
    pitchList()->setCurrentIndex(127 - (nPitch + 2));
    press(pitchList(), Qt::Key_Return);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(pNote->GetPitch(), nPitch + 2);
    EXPECT_EQ(list.GetEditedEvent(), pNote) << "the row is open again";
    ASSERT_NE(pitchList(), nullptr);
    EXPECT_EQ(pitchList()->currentIndex(), 127 - (nPitch + 2));

    // A pick left without Enter goes with Cancel.
    pitchList()->setCurrentIndex(127 - (nPitch + 5));
    pView->Form()->btnCancel->click();
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(pNote->GetPitch(), nPitch + 2);
    pView->OnUndo();
    EXPECT_EQ(pNote->GetPitch(), nPitch);
}

std::string MidiFile(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/midi-suite/" + pszName;
}

template <typename T>
T* ListChild(QWidget* pWindow, const char* pszName)
{
    T* pChild = pWindow->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The notes of the track as (notated time, pitch, notated length), a tied
// chain once.
using NoteRow = std::tuple<int, int, int>;
std::vector<NoteRow> TrackNotes(const CMidiTrack* pTrack)
{
    std::vector<NoteRow> notes;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            if (pNote != nullptr && pNote->GetTiePrevious() == nullptr)
                notes.emplace_back(pNote->GetNominalTime(), pNote->GetPitch(), pNote->GetNominalDuration());
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Three notes copied, pasted three times from a bar past the music's end:
// three copies one after the other, one step "Paste"; Undo gives the track
// back as it was.
TEST_F(MidiEventListTest, ThreeRepetitionsAreThreeCopiesInARowAsOneStep)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    CMidiTrack* pTrack = pView->GetTrack();
    CMidiPart* pPart = pTrack->GetPart();
    const std::vector<NoteRow> before = TrackNotes(pTrack);
    ASSERT_GE(before.size(), 3u);
    std::vector<CMidiNote*> copied;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr && copied.size() < 3;
         pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
            if (pNote != nullptr && pNote->GetTiePrevious() == nullptr && copied.size() < 3) {
                pNote->SetMarked();
                copied.push_back(pNote);
            }
        }
    }
    std::vector<NoteRow> copiedRows;
    for (const CMidiNote* pNote : copied)
        copiedRows.emplace_back(pNote->GetNominalTime(), pNote->GetPitch(), pNote->GetNominalDuration());
    ASSERT_TRUE(GetMidiClipboard().CopyTrack(pTrack));
    const int L = GetMidiClipboard().GetLength();
    const int nStart = GetMidiClipboard().GetStart();
    ASSERT_GT(L, 0);
    const int T = pPart->GetEndTime();
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    bool bShown = false;
    WhenDialogShows("CMidiPasteDialog", [&](QWidget* pDialog) {
        bShown = true;
        // From a track's view everything goes into that track.
        EXPECT_TRUE(ListChild<QRadioButton>(pDialog, "radioButtonAllToTrack")->isChecked());
        EXPECT_FALSE(ListChild<QRadioButton>(pDialog, "radioButtonStartFrom")->isEnabled());
        EXPECT_FALSE(ListChild<QComboBox>(pDialog, "comboBoxTrack")->isEnabled());
        EXPECT_TRUE(ListChild<QRadioButton>(pDialog, "radioButtonAdd")->isChecked());
        ListChild<QLineEdit>(pDialog, "lineEditRepetitions")->setText("3");
        ListChild<QLineEdit>(pDialog, "lineEditStartTime")->setText(pPart->FormatTime(T).ToQString());
        qv::testing::KeepWindowShot(pDialog, "MidiPasteDialog");
        ListChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnPasteSpecial();
    ASSERT_TRUE(bShown);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_PASTE);
    pTrack = pView->GetTrack();
    std::vector<NoteRow> expected = before;
    for (int k = 0; k < 3; ++k) {
        for (const NoteRow& row : copiedRows)
            expected.emplace_back(std::get<0>(row) - nStart + T + k * L, std::get<1>(row), std::get<2>(row));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TrackNotes(pTrack), expected);
    pView->OnUndo();
    EXPECT_EQ(TrackNotes(pView->GetTrack()), before);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
}

// "Create New Track and Paste" puts the copy into a new track after the
// last, in the same step; Undo takes the track away again.
TEST_F(MidiEventListTest, PasteSpecialIntoANewTrackAddsTheTrackInTheSameStep)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    CMidiTrack* pTrack = pView->GetTrack();
    CMidiPart* pPart = pTrack->GetPart();
    m_pDocument->GetMidi()->ClearMarkedAll(true);
    pTrack->MarkAll(true);
    ASSERT_TRUE(GetMidiClipboard().CopyTrack(pTrack));
    const std::vector<NoteRow> copied = TrackNotes(pTrack);
    const int nTracks = pPart->GetTrackCount();
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    WhenDialogShows("CMidiPasteDialog", [&](QWidget* pDialog) {
        ListChild<QRadioButton>(pDialog, "radioButtonNew")->setChecked(true);
        ListChild<QLineEdit>(pDialog, "lineEditStartTime")->setText(pPart->FormatTime(GetMidiClipboard().GetStart()).ToQString());
        ListChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnPasteSpecial();
    pPart = pView->GetTrack()->GetPart();
    ASSERT_EQ(pPart->GetTrackCount(), nTracks + 1);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(TrackNotes(pPart->GetTrack(nTracks)), copied);
    pView->OnUndo();
    EXPECT_EQ(pView->GetTrack()->GetPart()->GetTrackCount(), nTracks);
}

// OK with nothing on the clipboard pastes nothing and leaves no step.
TEST_F(MidiEventListTest, AnEmptyClipboardPastesNothingAndLeavesNoStep)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    GetMidiClipboard().Clear();
    ASSERT_TRUE(GetMidiClipboard().IsEmpty());
    const std::vector<NoteRow> before = TrackNotes(pView->GetTrack());
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    bool bShown = false;
    WhenDialogShows("CMidiPasteDialog", [&](QWidget* pDialog) {
        bShown = true;
        ListChild<QLineEdit>(pDialog, "lineEditRepetitions")->setText("3");
        ListChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnPasteSpecial();
    ASSERT_TRUE(bShown);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(TrackNotes(pView->GetTrack()), before);
}

std::vector<const CMidiControlEvent*> Controllers(const CMidiTrack* pTrack, int nController)
{
    std::vector<const CMidiControlEvent*> found;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent);
            if (pControl != nullptr && pControl->GetController() == nController)
                found.push_back(pControl);
        }
    }
    return found;
}

// New in the event list of a MIDI file: a "Modulation" controller at the
// caret row's time, one step that Undo takes back.
TEST_F(MidiEventListTest, NewMakesTheChosenControllerAtTheCaretRowAsOneStep)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    CQuavermill4Doc* pDocument = m_pDocument;
    CMidiEventListBox& list = pView->GetList();
    ASSERT_GT(list.GetCount(), 3);
    const int nRow = 2;
    pView->Form()->listWidget->setCurrentRow(nRow, QItemSelectionModel::ClearAndSelect);
    ProcessPendingEvents();
    const int nTime = list.GetRowEvent(nRow)->GetNominalTime();
    const int nController = 1;
    ASSERT_TRUE(Controllers(pView->GetTrack(), nController).empty());
    CUndoHistory& history = pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    const int nRows = list.GetCount();
    ASSERT_TRUE(pView->Form()->btnNew->isEnabled());
    bool bShown = false;
    WhenDialogShows("CNewEventDialog", [&](QWidget* pDialog) {
        bShown = true;
        ListChild<QComboBox>(pDialog, "comboBoxEventType")->setCurrentIndex(1); // Control Change
        auto* pSubtypes = ListChild<QComboBox>(pDialog, "comboBoxEventSubtype");
        pSubtypes->setCurrentIndex(nController); // 0, 1, 2 are the first offered
        ListChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->Form()->btnNew->click();
    ASSERT_TRUE(bShown);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_INSERT_MIDI_EVENT);
    const std::vector<const CMidiControlEvent*> made = Controllers(pView->GetTrack(), nController);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->GetNominalTime(), nTime);
    EXPECT_EQ(list.GetCount(), nRows + 1);
    EXPECT_GE(list.FindRow(made.front()), 0);
    pView->OnUndo();
    EXPECT_TRUE(Controllers(pView->GetTrack(), nController).empty());
    EXPECT_EQ(list.GetCount(), nRows);
}

// New "Note" makes middle C at velocity 85, one beat of its bar long: in
// 2/2 a half note, not a quarter.
TEST_F(MidiEventListTest, ANewNoteIsMiddleCOneBeatOfItsBarLong)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    CMidiEventListBox& list = pView->GetList();
    ASSERT_GT(list.GetCount(), 3);
    const int nRow = 2;
    const int nTime = list.GetRowEvent(nRow)->GetNominalTime();
    // The bar of the caret row in 2/2 (the same length as its 4/4).
    CMidiSystem* pSystem = pView->GetTrack()->GetPart()->FindSystemAt(nTime, false);
    ASSERT_NE(pSystem, nullptr);
    const MidiMetrum metrum = pSystem->GetMetrum();
    ASSERT_EQ(metrum.numerator, 4);
    ASSERT_EQ(metrum.denominator, 4);
    pSystem->SetMetrum(2, 2, metrum.clocks, metrum.thirtySeconds);
    pView->Form()->listWidget->setCurrentRow(nRow, QItemSelectionModel::ClearAndSelect);
    ProcessPendingEvents();
    const auto Notes = [&] {
        std::vector<const CMidiNote*> notes;
        for (CMidiMeasure* pMeasure = pView->GetTrack()->GetFirstMeasure(); pMeasure != nullptr;
             pMeasure = pMeasure->GetNext())
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                if (auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                    notes.push_back(pNote);
        return notes;
    };
    const std::vector<const CMidiNote*> before = Notes();
    WhenDialogShows("CNewEventDialog", [&](QWidget* pDialog) {
        ListChild<QComboBox>(pDialog, "comboBoxEventType")->setCurrentIndex(0); // Note
        ListChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->Form()->btnNew->click();
    std::vector<const CMidiNote*> made;
    for (const CMidiNote* pNote : Notes())
        if (std::find(before.begin(), before.end(), pNote) == before.end())
            made.push_back(pNote);
    pSystem->SetMetrum(metrum.numerator, metrum.denominator, metrum.clocks, metrum.thirtySeconds);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->GetNominalTime(), nTime);
    EXPECT_EQ(made.front()->GetPitch(), 60);
    EXPECT_EQ(made.front()->GetNominalVelocity(), 85);
    EXPECT_EQ(made.front()->GetTotalDuration(MIDI_MODE_NOMINAL), 2 * m_pDocument->GetMidi()->GetDivision());
}

// A new tempo keeps the opening tempo; a bar with a time signature takes
// no second one (nothing made, no step); an end of track is never made.
TEST_F(MidiEventListTest, NewMetaEventsKeepTheTempoAndOneTimeSignatureABar)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 0);
    ASSERT_NE(pView, nullptr);
    CMidi* pMidi = m_pDocument->GetMidi();
    CMidiTrack* pTrack = pView->GetTrack();
    ASSERT_NE(pMidi->GetTempoEvent(), nullptr);
    const int nOpening = pMidi->GetTempoEvent()->GetMicrosecondsPerQuarter();
    pMidi->GetTempoEvent()->SetMicrosecondsPerQuarter(nOpening + 1000); // not the default
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    const int q = pMidi->GetDivision();
    const int nBar2 = pTrack->GetFirstMeasure()->GetSystem()->GetEndTime();
    EXPECT_FALSE(InsertNewMidiEvent(pTrack, q, 0xFF, 0x2F, nullptr));
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    ASSERT_TRUE(InsertNewMidiEvent(pTrack, nBar2 + q, 0xFF, 0x58, nullptr));
    EXPECT_FALSE(InsertNewMidiEvent(pTrack, nBar2 + 2 * q, 0xFF, 0x58, nullptr));
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    ASSERT_TRUE(InsertNewMidiEvent(pTrack, q, 0xFF, 0x51, nullptr));
    EXPECT_EQ(history.GetUndoCount(), nSteps + 2);
    const CMidiTempo* pMade = pMidi->GetTempoEventAt(q + 1); // the last before the tick
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(pMade, pMidi->GetTempoEvent());
    EXPECT_EQ(pMade->GetMicrosecondsPerQuarter(), nOpening + 1000);
}

TEST(MidiEventListGerman, TheListSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        ScoreWindowScene scene{1400, 900};
        CQuavermill4Doc* pDocument = scene.Open(SuiteFile("01a-Pitches-Pitches.xml"));
        ASSERT_NE(pDocument, nullptr);
        pDocument->OpenChosenMidiView(CMidiNewView::kEventList, pDocument->GetMidi()->GetPart(0)->GetTrack(1));
        CMidiEventList* pView = FindDocumentView<CMidiEventList>(pDocument);
        ASSERT_NE(pView, nullptr);
        pView->GetParentFrame()->GetSafeHwnd()->showMaximized();
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        const Ui::CMidiEventList& ui = *pView->Form();
        EXPECT_EQ(ui.btnApply->text(), QString("Anwenden"));
        EXPECT_EQ(ui.labelPitch->text(), QString("Tonhöhe"));
        EXPECT_EQ(ui.labelP1->text(), QString("Anschlagstärke"));
        EXPECT_EQ(ui.checkBoxScroll->text(), QString("Beim Abspielen mitlaufen"));
        pView->Form()->listWidget->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        ProcessPendingEvents();
        qv::testing::KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "MidiEventList_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

// A new program change on a MIDI file's track starts an instrument of its
// own: program 0, locked to the channel of the caret row's instrument, so
// that it changes the sound there and survives the channel assignment;
// the step is one, and Undo takes event and instrument away.
TEST_F(MidiEventListTest, ANewProgramChangePlaysThroughANewLockedInstrumentOnTheCaretsChannel)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    CMidi* pMidi = m_pDocument->GetMidi();
    CMidiTrack* pTrack = pView->GetTrack();
    const CMidiNote* pNear = nullptr;
    for (const CMidiMeasure* pM = pTrack->GetFirstMeasure(); pM != nullptr && pNear == nullptr; pM = pM->GetNext())
        for (const CMidiTrackEvent* pEvent : pM->GetEvents())
            if (pNear == nullptr && dynamic_cast<const CMidiNote*>(pEvent) != nullptr)
                pNear = static_cast<const CMidiNote*>(pEvent);
    ASSERT_NE(pNear, nullptr);
    ASSERT_NE(pNear->GetInstrument(), nullptr);
    CMidiInstrument* pOld = pNear->GetInstrument();
    const int nChannel = pOld->GetChannel();
    const int nTime = pNear->GetNominalTime();
    const auto Programs = [pTrack] {
        std::vector<CMidiProgramChange*> programs;
        for (CMidiMeasure* pM = pTrack->GetFirstMeasure(); pM != nullptr; pM = pM->GetNext())
            for (CMidiTrackEvent* pEvent : pM->GetEvents())
                if (auto* pProgram = dynamic_cast<CMidiProgramChange*>(pEvent))
                    programs.push_back(pProgram);
        return programs;
    };
    const std::vector<CMidiProgramChange*> before = Programs();
    CUndoHistory& history = m_pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    const std::string original = DumpMidiModel(*pMidi, "model");

    ASSERT_TRUE(InsertNewMidiEvent(pTrack, nTime, 0xC0, 0, pNear));
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    CMidiProgramChange* pMade = nullptr;
    for (CMidiProgramChange* pProgram : Programs())
        if (std::find(before.begin(), before.end(), pProgram) == before.end())
            pMade = pProgram;
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetNominalTime(), nTime);
    CMidiInstrument* pNew = pMade->GetInstrument();
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew, pOld);
    EXPECT_TRUE(pNew->IsChannelLocked());
    EXPECT_EQ(pNew->GetChannel(), nChannel);
    EXPECT_EQ(pMade->GetProgram(), 0);
    // The notes around it stay on the channel it changes.
    EXPECT_EQ(pOld->GetChannel(), nChannel);

    pView->OnUndo();
    EXPECT_EQ(Programs(), before);
    EXPECT_EQ(DumpMidiModel(*pMidi, "model"), original);
}

// A new instrument name names the instrument the caret row plays through;
// a new port prefix is followed by a tempo that repeats the tempo in force
// there, in the same step, so that playback keeps its pace.
TEST_F(MidiEventListTest, NewInstrumentNameAndPortPrefixCarryWhatPlaysThere)
{
    CMidiEventList* pView = Open(MidiFile("test-2-tracks-type-1.mid"), 1);
    ASSERT_NE(pView, nullptr);
    CMidi* pMidi = m_pDocument->GetMidi();
    CMidiTrack* pTrack = pView->GetTrack();
    const int q = pMidi->GetDivision();
    CUndoHistory& history = m_pDocument->GetHistory();
    const auto MetaAt = [pTrack](int nTick, int nType) {
        std::vector<const CMidiTrackEvent*> found;
        for (const CMidiMeasure* pM = pTrack->GetFirstMeasure(); pM != nullptr; pM = pM->GetNext())
            for (const CMidiTrackEvent* pEvent : pM->GetEvents()) {
                const auto* pMeta = dynamic_cast<const CMidiMetaEvent*>(pEvent);
                if (pMeta != nullptr && pMeta->GetType() == nType && pEvent->GetNominalTime() == nTick)
                    found.push_back(pEvent);
            }
        return found;
    };

    const CMidiInstrument* pPlaying = pTrack->GetInstrumentAt(q);
    ASSERT_NE(pPlaying, nullptr);
    // A file's instrument without a name of its own goes by its program's.
    ASSERT_TRUE(pPlaying->GetName().IsEmpty());
    ASSERT_TRUE(InsertNewMidiEvent(pTrack, q, 0xFF, 0x04, nullptr));
    const auto names = MetaAt(q, 0x04);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(static_cast<const CMidiMetaText*>(names.front())->GetText(),
              GetInstrumentName(pPlaying->GetProgram(), BANK_GENERAL_MIDI));
    EXPECT_FALSE(static_cast<const CMidiMetaText*>(names.front())->GetText().IsEmpty());

    // A tempo of its own from the second quarter on: the prefix's tempo
    // repeats it, not the opening one.
    ASSERT_TRUE(InsertNewMidiEvent(pMidi->GetFirstTrack(), q, 0xFF, 0x51, nullptr));
    CMidiTempo* pFaster = pMidi->GetTempoEventAt(q + 1);
    ASSERT_NE(pFaster, nullptr);
    pFaster->SetMicrosecondsPerQuarter(pMidi->GetTempoEvent()->GetMicrosecondsPerQuarter() / 2);
    const int nSteps = history.GetUndoCount();
    ASSERT_TRUE(InsertNewMidiEvent(pTrack, 2 * q, 0xFF, 0x21, nullptr));
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    ASSERT_EQ(MetaAt(2 * q, 0x21).size(), 1u);
    const auto tempos = MetaAt(2 * q, 0x51);
    ASSERT_EQ(tempos.size(), 1u);
    EXPECT_EQ(static_cast<const CMidiTempo*>(tempos.front())->GetMicrosecondsPerQuarter(),
              pFaster->GetMicrosecondsPerQuarter());
    pView->OnUndo();
    EXPECT_TRUE(MetaAt(2 * q, 0x21).empty());
    EXPECT_TRUE(MetaAt(2 * q, 0x51).empty());
}

} // namespace
} // namespace qv
