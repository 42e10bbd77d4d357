// "Select": what it opens with, the voice rows of a MIDI file's model and of
// a score's, "To" moved before "From", refused time texts, and the marks OK
// leaves in the model: the chosen tracks over the span in the chosen voices
// (first and third voice row: the mask 5), the old marks cleared; the "All"
// button marks everything.
#include "ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "UI/MidiSelectionDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <string>
#include <vector>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

std::string SelectSuiteFile(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/midi-suite/" + pszName;
}

// The dialog must have its window when this is called. A name that does not match is reported and
// null comes back, since a function with a return value can hold no fatal ASSERT.
template <typename T>
T* SelectChild(CMidiSelectionDialog& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The window is really shown, because a child's isVisible is true only when its window is visible
// too, and the tests ask that of the voice list. A failed ASSERT ends only this helper.
void OpenSelectDialog(CMidiSelectionDialog& dialog)
{
    ASSERT_TRUE(dialog.Create(CMidiSelectionDialog::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

// Null starts the walk and each track leads to the next until null comes back. The order matters:
// the tests expect row i of the dialog's track list to be track i here.
std::vector<CMidiTrack*> SelectTracks(CMidi* pMidi)
{
    std::vector<CMidiTrack*> tracks;
    for (CMidiTrack* pTrack = pMidi->GetNextTrack(nullptr); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack))
        tracks.push_back(pTrack);
    return tracks;
}

// Leaves the edit as the user does: the text typed, then the focus gone.
void TypeTime(CMidiSelectionDialog& dialog, const char* pszEdit, const QString& strText)
{
    // Setting the text runs the check made while typing; the value is taken over only when the
    // focus goes. The handler for that is called directly, so the result does not hang on which
    // window the desktop has made active.
    auto* pEdit = SelectChild<QLineEdit>(dialog, pszEdit);
    pEdit->setText(strText);
    if (std::string(pszEdit) == "lineEditTimeFrom")
        dialog.OnTimeFromKillFocus();
    else
        dialog.OnTimeToKillFocus();
}

class MidiSelectionDialogTest : public ::testing::Test {
protected:
    // Returns null when the file does not open. The model belongs to the document, so it may be
    // used only while the scene, a member of the fixture, is there.
    CMidi* OpenModel(const std::string& path)
    {
        CQuavermill4Doc* pDocument = m_scene.Open(path);
        return pDocument != nullptr ? pDocument->GetMidi() : nullptr;
    }

    ScoreWindowScene m_scene{1200, 800};
};

TEST_F(MidiSelectionDialogTest, OpensOnTheMarkedTracksWithAllVoicesAndNoTime)
{
    CMidi* pMidi = OpenModel(SelectSuiteFile("test-2-tracks-type-1.mid"));
    ASSERT_NE(pMidi, nullptr);
    const std::vector<CMidiTrack*> tracks = SelectTracks(pMidi);
    ASSERT_GE(tracks.size(), 2u);
    // Marks are set before the dialog is made, since it chooses its rows from them on opening. All
    // old marks go first, so that track 1 is the only one it can find.
    pMidi->ClearMarkedAll(true);
    tracks[1]->MarkAll(true);
    CMidiSelectionDialog dialog(pMidi, nullptr);
    OpenSelectDialog(dialog);
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Select"));
    auto* pTracks = SelectChild<QListWidget>(dialog, "listWidgetTracks");
    ASSERT_EQ(pTracks->count(), int(tracks.size()));
    for (int i = 0; i < pTracks->count(); ++i)
        EXPECT_EQ(pTracks->item(i)->isSelected(), i == 1) << i;
    EXPECT_TRUE(SelectChild<QLineEdit>(dialog, "lineEditTimeFrom")->text().isEmpty());
    EXPECT_TRUE(SelectChild<QLineEdit>(dialog, "lineEditTimeTo")->text().isEmpty());
    EXPECT_FALSE(SelectChild<QCheckBox>(dialog, "checkBoxFullTime")->isChecked());
    EXPECT_TRUE(SelectChild<QCheckBox>(dialog, "checkBoxVoicesAll")->isChecked());
    auto* pVoices = SelectChild<QListWidget>(dialog, "listWidgetVoices");
    // The voice list is filled even while it is hidden: with "All" checked the user just does not
    // see it.
    EXPECT_FALSE(pVoices->isVisible());
    // A MIDI file's voices are its sixteen channels.
    EXPECT_EQ(pVoices->count(), 16);
    // The numbers are padded to three characters, so 16 has one blank before it and 1 has two.
    EXPECT_EQ(pVoices->item(15)->text(), QString(" 16"));
    // Clearing "All" shows the voices with the first chosen; choosing none
    // checks "All" again.
    SelectChild<QCheckBox>(dialog, "checkBoxVoicesAll")->setChecked(false);
    EXPECT_TRUE(pVoices->isVisible());
    EXPECT_TRUE(pVoices->item(0)->isSelected());
    EXPECT_EQ(pVoices->selectedItems().size(), 1);
    // An empty choice of voices would select nothing, so the dialog falls back to "All" and hides
    // the list again.
    pVoices->clearSelection();
    EXPECT_TRUE(SelectChild<QCheckBox>(dialog, "checkBoxVoicesAll")->isChecked());
    EXPECT_FALSE(pVoices->isVisible());
    KeepWindowShot(dialog.GetSafeHwnd(), "MidiSelectionDialog");
}

TEST_F(MidiSelectionDialogTest, AScoresVoicesAreItsFourVoices)
{
    CMidi* pMidi = OpenModel(SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(pMidi, nullptr);
    // The score behind the model is what makes the difference: with it the list has four rows,
    // without it sixteen.
    ASSERT_NE(pMidi->GetScore(), nullptr);
    CMidiSelectionDialog dialog(pMidi, nullptr);
    OpenSelectDialog(dialog);
    auto* pVoices = SelectChild<QListWidget>(dialog, "listWidgetVoices");
    ASSERT_EQ(pVoices->count(), 4);
    EXPECT_EQ(pVoices->item(0)->text(), QString("  1"));
}

TEST_F(MidiSelectionDialogTest, TimesAreKeptInOrderAndWithinTheLength)
{
    CMidi* pMidi = OpenModel(SelectSuiteFile("test-2-tracks-type-1.mid"));
    ASSERT_NE(pMidi, nullptr);
    const int q = pMidi->GetDivision();
    const int nLength = pMidi->GetEndTime();
    // The piece must be longer than the latest time typed below, 8 quarters, or that time would be
    // cut to the length and the checks would compare the wrong values.
    ASSERT_GT(nLength, 8 * q);
    CMidiSelectionDialog dialog(pMidi, nullptr);
    OpenSelectDialog(dialog);
    auto* pTracks = SelectChild<QListWidget>(dialog, "listWidgetTracks");
    // Starts with no track chosen, so that any track selected later was chosen by the dialog
    // itself.
    pTracks->clearSelection();
    // The model formats the time, so the test holds no fixed notation and the field gets a text it
    // can read back.
    TypeTime(dialog, "lineEditTimeFrom", pMidi->FormatTime(4 * q).ToQString());
    EXPECT_EQ(dialog.m_nFrom, 4 * q);
    TypeTime(dialog, "lineEditTimeTo", pMidi->FormatTime(8 * q).ToQString());
    EXPECT_EQ(dialog.m_nTo, 8 * q);
    // A span chooses tracks when none was chosen.
    EXPECT_EQ(pTracks->selectedItems().size(), pTracks->count());
    // "To" before "From" pulls "From" with it, and the empty span chooses
    // no track.
    TypeTime(dialog, "lineEditTimeTo", pMidi->FormatTime(2 * q).ToQString());
    EXPECT_EQ(dialog.m_nTo, 2 * q);
    // From stood at 4 quarters and To was moved to 2. The edit just left wins and the other
    // follows, so From never lies after To; its text has to change along with the value.
    EXPECT_EQ(dialog.m_nFrom, 2 * q);
    EXPECT_EQ(SelectChild<QLineEdit>(dialog, "lineEditTimeFrom")->text(), pMidi->FormatTime(2 * q).ToQString());
    EXPECT_TRUE(pTracks->selectedItems().isEmpty());
    // Beyond the length the length is kept.
    TypeTime(dialog, "lineEditTimeTo", pMidi->FormatTime(nLength + 40 * q).ToQString());
    EXPECT_EQ(dialog.m_nTo, nLength);
    // A text that is no time is taken back as it is typed.
    auto* pFrom = SelectChild<QLineEdit>(dialog, "lineEditTimeFrom");
    const QString strFrom = pFrom->text();
    // Only the text is set here, with no loss of focus: the refusal comes from the change of text
    // itself.
    pFrom->setText("abc");
    EXPECT_EQ(pFrom->text(), strFrom);
    // The down arrow stops at 0.
    for (int i = 0; i < 4; ++i)
        dialog.OnVScroll(SB_LINEDOWN, 0, &dialog.m_scrollFrom);
    // From stood at 2 quarters. With steps of a quarter two presses reach 0, and the other two
    // must not take it below.
    EXPECT_EQ(dialog.m_nFrom, 0);
}

// OK marks the chosen tracks' events in the span whose voice (a file's
// channel) is among the chosen rows; events without a voice always.
TEST_F(MidiSelectionDialogTest, OkMarksTheSpanInTheChosenVoicesOfTheChosenTracks)
{
    CMidi* pMidi = OpenModel(SelectSuiteFile("test-2-tracks-type-0.mid"));
    ASSERT_NE(pMidi, nullptr);
    const std::vector<CMidiTrack*> tracks = SelectTracks(pMidi);
    ASSERT_FALSE(tracks.empty());
    const int q = pMidi->GetDivision();
    // Two quarters are left out at each end, so that events outside the span can show that they
    // stay unmarked.
    const int nFrom = 2 * q;
    const int nTo = pMidi->GetEndTime() - 2 * q;
    ASSERT_LT(nFrom, nTo);
    // An old mark outside the span goes.
    CMidiTrackEvent* pOld = tracks.front()->GetFirstMeasure()->GetEvents().front();
    pOld->SetMarked();
    CMidiSelectionDialog dialog(pMidi, nullptr);
    OpenSelectDialog(dialog);
    // No track is chosen by hand: typing the span chooses them all, which is why the loop below
    // expects marks in every track.
    SelectChild<QListWidget>(dialog, "listWidgetTracks")->clearSelection();
    TypeTime(dialog, "lineEditTimeFrom", pMidi->FormatTime(nFrom).ToQString());
    TypeTime(dialog, "lineEditTimeTo", pMidi->FormatTime(nTo).ToQString());
    SelectChild<QCheckBox>(dialog, "checkBoxVoicesAll")->setChecked(false);
    auto* pVoices = SelectChild<QListWidget>(dialog, "listWidgetVoices");
    // Clearing "All" has already chosen the first row. The third is added to it and does not
    // replace it.
    ASSERT_TRUE(pVoices->item(0)->isSelected());
    pVoices->item(2)->setSelected(true);
    SelectChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // Row n sets bit n of the mask: rows 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(dialog.m_dwVoiceMask, DWORD(5));
    int nMarked = 0;
    int nLeftByVoice = 0;
    for (CMidiTrack* pTrack : tracks) {
        for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                const int nTime = pEvent->GetTime();
                // A negative voice stands for an event that has none; such an event is marked
                // whatever rows are chosen.
                const int nVoice = CMidiMeasure::GetRangeVoice(pEvent);
                // Both ends belong to the span: an event exactly at From or To is marked.
                const bool bInSpan = nTime >= nFrom && nTime <= nTo;
                const bool bVoice = nVoice < 0 || nVoice == 0 || nVoice == 2;
                // Compared for equality, so an event marked too many fails just as one that was
                // missed, and an old mark outside the span is caught as well.
                EXPECT_EQ(pEvent->IsMarked(), bInSpan && bVoice) << "time " << nTime << " voice " << nVoice;
                nMarked += pEvent->IsMarked() ? 1 : 0;
                nLeftByVoice += bInSpan && !bVoice ? 1 : 0;
            }
        }
    }
    EXPECT_GT(nMarked, 0);
    // At least one event in the span must have been left out for its voice alone. Otherwise a
    // dialog that ignored the mask would pass too.
    EXPECT_GT(nLeftByVoice, 0);
    EXPECT_FALSE(pOld->GetTime() >= nFrom && pOld->IsMarked());
}

TEST_F(MidiSelectionDialogTest, TheAllButtonMarksEveryTrackWhole)
{
    CMidi* pMidi = OpenModel(SelectSuiteFile("test-2-tracks-type-1.mid"));
    ASSERT_NE(pMidi, nullptr);
    pMidi->ClearMarkedAll(true);
    CMidiSelectionDialog dialog(pMidi, nullptr);
    OpenSelectDialog(dialog);
    SelectChild<QCheckBox>(dialog, "checkBoxVoicesAll")->setChecked(false); // voice 1 only: ignored
    SelectChild<QPushButton>(dialog, "btnAll")->click();
    for (CMidiTrack* pTrack : SelectTracks(pMidi)) {
        // The track carries a mark of its own beside those of its events, and both are checked.
        EXPECT_TRUE(pTrack->IsMarked());
        for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                EXPECT_TRUE(pEvent->IsMarked());
        }
    }
}

TEST(MidiSelectionDialogGerman, TheDialogSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        // Scene and dialog live in the inner block, so both are gone before the translator is
        // removed. The dialog is declared last and so goes before the model it works on.
        ScoreWindowScene scene{1200, 800};
        CQuavermill4Doc* pDocument = scene.Open(SelectSuiteFile("test-2-tracks-type-1.mid"));
        ASSERT_NE(pDocument, nullptr);
        CMidiSelectionDialog dialog(pDocument->GetMidi(), nullptr);
        OpenSelectDialog(dialog);
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Auswählen"));
        EXPECT_EQ(SelectChild<QCheckBox>(dialog, "checkBoxFullTime")->text(), QString("Ganz"));
        // Clearing "All" brings up the voice list, so that the picture shows the whole form.
        SelectChild<QCheckBox>(dialog, "checkBoxVoicesAll")->setChecked(false);
        KeepWindowShot(dialog.GetSafeHwnd(), "MidiSelectionDialog_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
