// The "MIDI Views" dialog over a score of four staves: each kind's list and
// default track (the piano roll never defaults to a control track, the
// overview lists parts, the karaoke view lists nothing to choose), a change
// of kind that drops the user's row, OK's result, a model without tracks,
// and the dialog in German.
#include "../ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "UI/MidiViews/MidiNewView.h"

#include "ui_MidiNewView.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

#include <functional>

namespace qv {
namespace {

using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

// The dialog run modally with the kind preset; the check runs on it as it
// shows, then OK.
int RunNewView(CMidiNewView& dialog, int nKind, std::function<void(CMidiNewView&)> check)
{
    // The kind has to be set before DoModal, since the check expects the combo box and list to
    // match it already.
    dialog.m_nKind = nKind;
    // A zero timer fires only once an event loop runs, so it is queued before DoModal and goes off
    // inside the modal loop. The dialog can be captured by reference because DoModal blocks until
    // the click on OK ends it; without that click the test would hang.
    QTimer::singleShot(0, [&dialog, check] {
        check(dialog);
        dialog.Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    return dialog.DoModal();
}

// Gives the row count expected of the piano roll's list: every track of the first part, but only
// the non-control tracks of later parts. A first part of three tracks followed by a part with one
// control and one other track gives 3 + 1 = 4.
int TrackRows(const CMidi* pMidi)
{
    int nRows = 0;
    for (int p = 0; p < pMidi->GetPartCount(); ++p)
        for (int t = 0; t < pMidi->GetPart(p)->GetTrackCount(); ++t)
            nRows += p == 0 || !pMidi->GetPart(p)->GetTrack(t)->IsControlTrack() ? 1 : 0;
    return nRows;
}

class MidiNewViewTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use both pointers
    // unchecked. The control track at the very front is what sets the piano roll's default, row 1,
    // apart from the event list's, row 0.
    void SetUp() override
    {
        m_pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
        ASSERT_NE(m_pDocument, nullptr);
        m_pMidi = m_pDocument->GetMidi();
        ASSERT_NE(m_pMidi, nullptr);
        ASSERT_GE(m_pMidi->GetPart(0)->GetTrackCount(), 3);
        ASSERT_TRUE(m_pMidi->GetFirstTrack()->IsControlTrack());
    }
    ScoreWindowScene m_scene;
    // Both pointers are borrowed from what the scene opened; the fixture never deletes them.
    CQuavermill4Doc* m_pDocument = nullptr;
    CMidi* m_pMidi = nullptr;
};

TEST_F(MidiNewViewTest, EachKindListsItsRowsAndPreselectsItsDefault)
{
    CMidiNewView pianoRoll(m_pDocument);
    EXPECT_EQ(RunNewView(pianoRoll, CMidiNewView::kPianoRoll, [this](CMidiNewView& dialog) {
                  QListWidget* pList = dialog.Form()->listWidget;
                  EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("MIDI Views"));
                  EXPECT_EQ(dialog.Form()->comboBox->currentText(), QString("Piano roll"));
                  EXPECT_EQ(pList->count(), TrackRows(m_pMidi));
                  EXPECT_EQ(pList->currentRow(), 1); // the first part's control track comes first
                  EXPECT_TRUE(pList->isEnabled());
                  qv::testing::KeepWindowShot(dialog.GetSafeHwnd(), "MidiNewView");
              }),
              IDOK);
    // Read after DoModal has returned, so the choice must outlast the shown window.
    ASSERT_NE(pianoRoll.GetSelectedTrack(), nullptr);
    EXPECT_FALSE(pianoRoll.GetSelectedTrack()->IsControlTrack());

    CMidiNewView eventList(m_pDocument);
    // Unlike the piano roll, the event list accepts the control track as its default.
    RunNewView(eventList, CMidiNewView::kEventList,
               [](CMidiNewView& dialog) { EXPECT_EQ(dialog.Form()->listWidget->currentRow(), 0); });
    EXPECT_EQ(eventList.GetSelectedTrack(), m_pMidi->GetFirstTrack());

    CMidiNewView overview(m_pDocument);
    RunNewView(overview, CMidiNewView::kOverview, [this](CMidiNewView& dialog) {
        EXPECT_EQ(dialog.Form()->listWidget->count(), m_pMidi->GetPartCount());
        EXPECT_EQ(dialog.Form()->listWidget->item(0)->text(),
                  QString::fromUtf8(m_pMidi->GetPart(0)->GetTitle(false).GetString()));
        // Chosen after the karaoke view, the list is usable again.
        dialog.Form()->comboBox->setCurrentIndex(CMidiNewView::kKaraoke);
        EXPECT_FALSE(dialog.Form()->listWidget->isEnabled());
        dialog.Form()->comboBox->setCurrentIndex(CMidiNewView::kOverview);
        EXPECT_TRUE(dialog.Form()->listWidget->isEnabled());
    });
    EXPECT_EQ(overview.m_nKind, CMidiNewView::kOverview);
    // A part stands for its first track.
    EXPECT_EQ(overview.GetSelectedTrack(), m_pMidi->GetPart(0)->GetTrack(0));
}

TEST_F(MidiNewViewTest, AChangeOfKindDropsTheChosenRowForTheKindsDefault)
{
    CMidiNewView dialog(m_pDocument);
    RunNewView(dialog, CMidiNewView::kEventList, [](CMidiNewView& shown) {
        // Row 3 is neither kind's default, so finding row 1 afterwards shows that the choice was
        // reset rather than kept.
        shown.Form()->listWidget->setCurrentRow(3);
        shown.Form()->comboBox->setCurrentIndex(CMidiNewView::kPianoRoll);
        EXPECT_EQ(shown.Form()->listWidget->currentRow(), 1);
    });
    // The preset was the event list, so this also shows that the kind picked in the combo box
    // reaches m_nKind.
    EXPECT_EQ(dialog.m_nKind, CMidiNewView::kPianoRoll);
    EXPECT_FALSE(dialog.GetSelectedTrack()->IsControlTrack());
}

TEST(MidiNewViewEmpty, AModelWithoutTracksListsNothingAndChoosesNoTrack)
{
    // Declared before the dialog that points to it, and so destroyed after it.
    CQuavermill4Doc document;
    auto* pMidi = new CMidi;
    pMidi->Reset(&document);
    document.TakeMidi(pMidi);
    CMidiNewView dialog(&document);
    RunNewView(dialog, CMidiNewView::kPianoRoll, [](CMidiNewView& shown) {
        EXPECT_EQ(shown.Form()->listWidget->count(), 0);
        // Qt reports -1 when a list has no current row; OK must still close the dialog, leaving a
        // null track.
        EXPECT_EQ(shown.Form()->listWidget->currentRow(), -1);
    });
    EXPECT_EQ(dialog.GetSelectedTrack(), nullptr);
}

TEST(MidiNewViewGerman, TheDialogSpeaksGerman)
{
    QTranslator translator;
    // Asserted before installing, so a failed load leaves no translator behind for later tests.
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        // The inner block destroys the dialog before the translator is removed. The null document
        // means that the dialog has to open and close without any model.
        CMidiNewView dialog(nullptr);
        RunNewView(dialog, CMidiNewView::kOverview, [](CMidiNewView& shown) {
            EXPECT_EQ(shown.GetSafeHwnd()->windowTitle(), QString("MIDI-Ansichten"));
            EXPECT_EQ(shown.Form()->label->text(), QString("Art:"));
            EXPECT_EQ(shown.Form()->comboBox->currentText(), QString("Übersicht"));
            qv::testing::KeepWindowShot(shown.GetSafeHwnd(), "MidiNewView_de");
        });
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
