// The Transpose command of the score window: its dialog on a C-major scale,
// key mode up to D major as one step "Transpose", clef mode, the key names
// of the scroll bar and the measure range refused outside the part.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"
#include "UI/TransposeDlg.h"
#include "UI/TransposeJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::KeepWindowShot;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::ScoreWindowScene;
using qv::testing::WhenDialogShows;

// Two measures of quarter notes, C4 up to C5, in C major; with bTopB the
// last note is B8 instead, the highest step the engine's tables hold.
std::string WriteTransposeScale(const QTemporaryDir& dir, bool bTopB = false)
{
    const std::string path = dir.filePath("scale.xml").toStdString();
    // The stream is closed by its destructor as the function returns, so the file is complete on
    // disk before the caller opens the path.
    std::ofstream xml(path);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<score-partwise version=\"3.1\"><part-list><score-part id=\"P1\"><part-name>Flute</part-name>"
           "</score-part></part-list><part id=\"P1\">";
    // Index 7 is the second C, which is why the octave below switches from 4 to 5 there.
    const char* steps = "CDEFGABC";
    for (int m = 0; m < 2; ++m) {
        xml << "<measure number=\"" << m + 1 << "\">";
        // Divisions, key, time and clef are written once, since MusicXML carries them on into the
        // second measure.
        if (m == 0)
            xml << "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                   "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
        for (int i = 0; i < 4; ++i) {
            // Running index over both measures: measure 1, note 3 gives 1 * 4 + 3 = 7, the last of
            // the eight notes.
            const int n = m * 4 + i;
            const bool bTop = bTopB && n == 7;
            // bTop is tested before n == 7, so the replaced last note gets octave 8 and not 5.
            // Both step operands are char, which makes the stream write a letter and not a number.
            xml << "<note><pitch><step>" << (bTop ? 'B' : steps[n]) << "</step><octave>"
                << (bTop ? 8 : n == 7 ? 5 : 4)
                << "</octave></pitch><duration>1</duration><type>quarter</type></note>";
        }
        xml << "</measure>";
    }
    xml << "</part></score-partwise>\n";
    return path;
}

// Collects the first part's notes in score order, reading measure 0 of each system and only voice
// 0. The order is stable, so index i names the same scale note before and after a command: 0 is
// C4, 2 is E4, 6 is B4.
std::vector<CNoteChunk*> TransposeScaleNotes(CScore* pScore)
{
    std::vector<CNoteChunk*> notes;
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    for (const CSystem* pSystem : pManager->GetSystems()) {
        for (CMeasureChunk* pChunk : pSystem->GetMeasure(0)->GetChunks()) {
            // A measure also holds chunks that are not vertical events, and for those the cast
            // gives null. A null from the voice lookup passes through the second cast as null too,
            // so either case adds no notes.
            auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
            auto* pStem = pEvent != nullptr ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) : nullptr;
            if (pStem != nullptr)
                notes.insert(notes.end(), pStem->GetNotes().begin(), pStem->GetNotes().end());
        }
    }
    return notes;
}

// A score window opened on the scale, with the pitch words as they were before any command.
// Members are destroyed in reverse order, so the temporary directory and its file are still there
// while the pane goes away, and the scene goes last.
struct TransposeWindow {
    ScoreWindowScene scene;
    QTemporaryDir dir;
    EditedScorePane pane;
    std::vector<DWORD> wordsBefore;

    explicit TransposeWindow(bool bTopB = false)
    {
        pane = OpenMaximisedScorePane(scene, WriteTransposeScale(dir, bTopB));
        // A constructor cannot use the fatal ASSERT macros, so a score that failed to open just
        // leaves wordsBefore empty. The tests check pContext before they go further.
        if (pane.pScore != nullptr) {
            for (CNoteChunk* pNote : TransposeScaleNotes(pane.pScore))
                wordsBefore.push_back(pNote->GetPitchWord());
        }
    }
    // Runs the command as the menu would. The dialog callback has to be registered with
    // WhenDialogShows before this call, because the dialog is answered while the trigger is
    // running.
    void Trigger()
    {
        QVQtAction* pAction = GetCommandRegistry().FindAction(ID_TRANSPOSE);
        // A fatal assertion in a helper returns from the helper only; the calling test goes on and
        // fails at its own checks.
        ASSERT_NE(pAction, nullptr);
        pAction->trigger();
        qv::testing::ProcessPendingEvents();
    }
};

// Follows the command from dialog to undo. The dialog's state is checked inside the callback, the
// score only after Trigger has returned.
TEST(TransposeCommand, KeyModeTakesACMajorScaleToDMajorAsOneStep)
{
    TransposeWindow window;
    ASSERT_NE(window.pane.pContext, nullptr);
    ASSERT_EQ(window.wordsBefore.size(), 8u);
    // Taken as a baseline because the test only cares about the difference the command makes, not
    // about what the history holds after opening.
    const int nStepsBefore = window.pane.pDocument->GetHistory().GetStepCount();

    // Without this flag a dialog that did not appear would skip all the expectations in the
    // callback unnoticed.
    bool bShown = false;
    WhenDialogShows("CTransposeDlg", [&bShown](QWidget* pDialog) {
        bShown = true;
        EXPECT_EQ(pDialog->windowTitle(), "Transpose");
        // The dialog opens in Key mode on the scale's key.
        EXPECT_TRUE(pDialog->findChild<QRadioButton*>("radioButtonChangeKey")->isChecked());
        auto* pBar = pDialog->findChild<QScrollBar*>("scrollBar");
        // The bar holds the key negated, so that sharps lie towards its top: value -2 is two
        // sharps, D major, and value 7 is seven flats, C flat major.
        EXPECT_EQ(pBar->minimum(), -CTransposeDlg::kMaxKeyFifths);
        EXPECT_EQ(pBar->maximum(), CTransposeDlg::kMaxKeyFifths);
        EXPECT_EQ(pBar->value(), 0);
        EXPECT_EQ(pDialog->findChild<QLabel*>("labelMajor")->text(), "C Major");
        // A fresh profile keeps the interval: letter names move by its number.
        EXPECT_EQ(pDialog->findChild<QComboBox*>("comboBoxStrategy")->currentText(), "Keep Line-Space");
        EXPECT_EQ(pDialog->findChild<QCheckBox*>("checkBoxEnharmonic")->text(), "Enharmonically");
        // The top shows seven sharps, the bottom seven flats.
        pBar->setValue(-7);
        EXPECT_EQ(pDialog->findChild<QLabel*>("labelMajor")->text(), "C# Major");
        EXPECT_EQ(pDialog->findChild<QLabel*>("labelMinor")->text(), "A# Minor");
        pBar->setValue(7);
        EXPECT_EQ(pDialog->findChild<QLabel*>("labelMajor")->text(), "Cb Major");
        pBar->setValue(-2); // D major
        // The box is checked before a direction is chosen, since click() does nothing on a
        // disabled button.
        auto* pMoveNotes = pDialog->findChild<QCheckBox*>("checkBoxMoveNotes");
        pMoveNotes->setChecked(true);
        pDialog->findChild<QRadioButton*>("radioButtonMoveUp")->click();
        EXPECT_TRUE(pDialog->findChild<QRadioButton*>("radioButtonMoveDown")->isEnabled());
        KeepWindowShot(pDialog, "TransposeDialogKeyMode");
        pDialog->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
        KeepWindowShot(pDialog, "TransposeDialogLimits");
        // Nothing in the score was selected, so the choice to limit the command to the selection
        // is not on offer.
        EXPECT_FALSE(pDialog->findChild<QRadioButton*>("radioButtonSelected")->isEnabled());
        // Ok comes last: it closes the dialog and lets the transposition run with the settings
        // made above.
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    window.Trigger();
    ASSERT_TRUE(bShown);

    // The notes are looked up again, so the checks do not depend on the note objects from before
    // the command.
    const std::vector<CNoteChunk*> notes = TransposeScaleNotes(window.pane.pScore);
    ASSERT_EQ(notes.size(), 8u);
    for (size_t i = 0; i < notes.size(); ++i) {
        // One staff step up for each note. E4 becomes F sharp and B4 becomes C sharp, and both
        // sharps come from the new signature, so no note carries an accidental of its own.
        EXPECT_EQ(notes[i]->GetPitchWord(), window.wordsBefore[i] + 1) << i;
        EXPECT_EQ(notes[i]->GetAccidental(), 0) << i;
    }
    const CMeasure* pFirst = window.pane.pScore->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pFirst->GetKeySignature(), nullptr);
    EXPECT_EQ(pFirst->GetKeySignature()->GetFifths(), 2);
    // The range it took is not left highlighted.
    EXPECT_FALSE(window.pane.pContext->HasSelectedObjects());
    CUndoHistory& history = window.pane.pDocument->GetHistory();
    EXPECT_EQ(history.GetStepCount(), nStepsBefore + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_TRANSPOSE);
    ASSERT_TRUE(window.pane.pContext->Undo());
    const std::vector<CNoteChunk*> undone = TransposeScaleNotes(window.pane.pScore);
    for (size_t i = 0; i < undone.size(); ++i)
        EXPECT_EQ(undone[i]->GetPitchWord(), window.wordsBefore[i]) << i;
}

// Beyond seven sharps: C major up an augmented fifth is G sharp major, eight
// sharps, which the bar offers and names with the key it is written as, A
// flat major; the notes move a minor sixth (the same sound) into it. The
// names follow the bar both ways past seven.
TEST(TransposeCommand, AKeyBeyondSevenSharpsIsChosenOnTheBarAndWrittenAsItsEnharmonicKey)
{
    TransposeWindow window;
    ASSERT_NE(window.pane.pContext, nullptr);
    ASSERT_EQ(window.wordsBefore.size(), 8u);
    WhenDialogShows("CTransposeDlg", [](QWidget* pDialog) {
        auto* pBar = pDialog->findChild<QScrollBar*>("scrollBar");
        auto* pMajor = pDialog->findChild<QLabel*>("labelMajor");
        auto* pMinor = pDialog->findChild<QLabel*>("labelMinor");
        // The second name is the key twelve fifths away: 9 sharps give 9 - 12 = -3, E flat major,
        // and 8 flats give -8 + 12 = 4, E major. At 14 sharps the result is 2, D major.
        const struct {
            int nKey;
            const char* pszMajor;
            const char* pszMinor;
        } names[] = {{9, "D# Major\n= Eb Major", "B# Minor\n= C Minor"},
                     {-8, "Fb Major\n= E Major", "Db Minor\n= C# Minor"},
                     {14, "C## Major\n= D Major", "A## Minor\n= B Minor"},
                     {-14, "Cbb Major\n= Bb Major", "Abb Minor\n= G Minor"},
                     {8, "G# Major\n= Ab Major", "E# Minor\n= F Minor"}};
        // The order of the table matters: its last entry leaves the bar at eight sharps, and that
        // is the key the rest of the test transposes to.
        for (const auto& name : names) {
            pBar->setValue(-name.nKey);
            EXPECT_EQ(pMajor->text(), name.pszMajor);
            EXPECT_EQ(pMinor->text(), name.pszMinor);
        }
        pDialog->findChild<QCheckBox*>("checkBoxMoveNotes")->setChecked(true);
        pDialog->findChild<QRadioButton*>("radioButtonMoveUp")->click();
        // Leaving key mode and coming back keeps the key chosen.
        pDialog->findChild<QRadioButton*>("radioButtonChangeClef")->click();
        // Clef mode uses the same bar with a minimum of 0, where the value -8 has no place, so the
        // key has to survive the switch apart from the bar.
        pDialog->findChild<QRadioButton*>("radioButtonChangeKey")->click();
        EXPECT_EQ(pMajor->text(), "G# Major\n= Ab Major");
        KeepWindowShot(pDialog, "TransposeDialogBeyondSevenSharps");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    window.Trigger();
    const std::vector<CNoteChunk*> notes = TransposeScaleNotes(window.pane.pScore);
    ASSERT_EQ(notes.size(), 8u);
    for (size_t i = 0; i < notes.size(); ++i) {
        // C to A is five staff steps, and the flat comes from the signature.
        EXPECT_EQ(notes[i]->GetPitchWord(), window.wordsBefore[i] + 5) << i; // C -> A flat
        EXPECT_EQ(notes[i]->GetAccidental(), 0) << i;
    }
    const CMeasure* pFirst = window.pane.pScore->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pFirst->GetKeySignature(), nullptr);
    // Flats count as negative fifths: 8 - 12 = -4.
    EXPECT_EQ(pFirst->GetKeySignature()->GetFifths(), -4);
}

// Pitch mode up a semitone: the interval spells E sharp and B sharp on their
// own steps; "Enharmonically" writes F and C instead, the others unchanged.
TEST(TransposeCommand, PitchModeEnharmonicallyWritesTheSpellingWithFewestAccidentals)
{
    for (const bool bEnharmonic : {false, true}) {
        // Each pass opens its own window, so the second starts from the untouched scale and not
        // from the result of the first.
        TransposeWindow window;
        ASSERT_NE(window.pane.pContext, nullptr);
        WhenDialogShows("CTransposeDlg", [bEnharmonic](QWidget* pDialog) {
            pDialog->findChild<QRadioButton*>("radioButtonChangePitch")->click();
            pDialog->findChild<QSpinBox*>("spinBoxNSteps")->setValue(1);
            auto* pEnharmonic = pDialog->findChild<QCheckBox*>("checkBoxEnharmonic");
            EXPECT_TRUE(pEnharmonic->isEnabled());
            // Set in both passes, so the outcome does not hang on the state the dialog opens with.
            pEnharmonic->setChecked(bEnharmonic);
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        window.Trigger();
        const std::vector<CNoteChunk*> notes = TransposeScaleNotes(window.pane.pScore);
        ASSERT_EQ(notes.size(), 8u);
        for (const size_t i : {size_t(2), size_t(6)}) { // E4 and B4
            // E4 up a semitone is either E sharp, with the pitch word unchanged and a sharp, or F,
            // one step higher with no sign. B4 goes the same way to B sharp or C.
            const DWORD nStep = bEnharmonic ? 1 : 0;
            EXPECT_EQ(notes[i]->GetPitchWord(), window.wordsBefore[i] + nStep) << i << " " << bEnharmonic;
            EXPECT_EQ(notes[i]->GetAccidental(), bEnharmonic ? 0 : TRANSPOSE_ACC_SHARP) << i << " " << bEnharmonic;
        }
        // C4 becomes C sharp either way: D flat has no fewer accidentals.
        EXPECT_EQ(notes[0]->GetPitchWord(), window.wordsBefore[0]);
        EXPECT_EQ(notes[0]->GetAccidental(), TRANSPOSE_ACC_SHARP);
    }
}

// Runs the dialog twice on one window, first cancelled and then accepted. Both history checks use
// the same baseline, so the final count of one step also shows that Cancel added none.
TEST(TransposeCommand, ClefModeToBassRaisesEveryNoteTwelveStepsAndCancelChangesNothing)
{
    TransposeWindow window;
    ASSERT_NE(window.pane.pContext, nullptr);
    const int nStepsBefore = window.pane.pDocument->GetHistory().GetStepCount();

    WhenDialogShows("CTransposeDlg", [](QWidget* pDialog) {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    window.Trigger();
    EXPECT_EQ(window.pane.pDocument->GetHistory().GetStepCount(), nStepsBefore);

    // The second dialog gets its own callback, again registered before the trigger.
    WhenDialogShows("CTransposeDlg", [](QWidget* pDialog) {
        pDialog->findChild<QRadioButton*>("radioButtonChangeClef")->click();
        auto* pBar = pDialog->findChild<QScrollBar*>("scrollBar");
        EXPECT_EQ(pBar->minimum(), 0);
        pBar->setValue(1); // the bass clef
        // In clef mode the change of clef itself decides how far the notes move, so there is
        // nothing to choose here.
        EXPECT_FALSE(pDialog->findChild<QCheckBox*>("checkBoxMoveNotes")->isEnabled());
        KeepWindowShot(pDialog, "TransposeDialogClefMode");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    window.Trigger();
    const std::vector<CNoteChunk*> notes = TransposeScaleNotes(window.pane.pScore);
    ASSERT_EQ(notes.size(), 8u);
    // The sound stays and the place on the staff moves. Middle C lies 2 steps below the treble
    // staff's bottom line E4 but 10 steps above the bass staff's G2, and 10 - (-2) = 12.
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i]->GetPitchWord(), window.wordsBefore[i] + 12) << i;
    const CSystemManager* pManager = window.pane.pScore->GetPart(0)->GetSystemManager();
    ASSERT_NE(pManager->GetSystem(0)->GetMeasure(0)->GetStartClef(), nullptr);
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(0)->GetStartClef()->GetType(), CClefChunk::TYPE_BASS);
    EXPECT_EQ(window.pane.pDocument->GetHistory().GetStepCount(), nStepsBefore + 1);
}

// Compares the whole saved score byte by byte, so anything that undo leaves different shows up,
// not just note pitches. It opens a stored score in place of the small scale.
TEST(TransposeCommand, AScoreOfEveryKindTransposedAndUndoneSavesAsBefore)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, qv::testing::RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = qv::testing::ScoreRozBytes(pane.pScore);
    WhenDialogShows("CTransposeDlg", [](QWidget* pDialog) {
        // Three sharps, A major, with notes moved down and rests moved as well, to involve more of
        // the score in the step.
        pDialog->findChild<QScrollBar*>("scrollBar")->setValue(-3);
        pDialog->findChild<QCheckBox*>("checkBoxMoveNotes")->setChecked(true);
        pDialog->findChild<QRadioButton*>("radioButtonMoveDown")->click();
        pDialog->findChild<QCheckBox*>("checkBoxMoveRests")->setChecked(true);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_TRANSPOSE);
    ASSERT_NE(pAction, nullptr);
    pAction->trigger();
    qv::testing::ProcessPendingEvents();
    // Guards the last comparison: a command that did nothing would also leave the bytes equal
    // after undo.
    EXPECT_NE(qv::testing::ScoreRozBytes(pane.pScore), before);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_TRANSPOSE);
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(qv::testing::ScoreRozBytes(pane.pScore), before);
}

// The last note is B8, and a whole tone up from it is C sharp, one step past the top of the
// tables. The command reports this but does not roll back the rest.
TEST(TransposeCommand, ANoteBeyondTheTablesReportsTheFailureAfterTheStep)
{
    TransposeWindow window(true);
    ASSERT_NE(window.pane.pContext, nullptr);
    WhenDialogShows("CTransposeDlg", [](QWidget* pDialog) {
        pDialog->findChild<QScrollBar*>("scrollBar")->setValue(-2);
        pDialog->findChild<QCheckBox*>("checkBoxMoveNotes")->setChecked(true);
        pDialog->findChild<QRadioButton*>("radioButtonMoveUp")->click();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    // Cleared just before the command, so the count of one below cannot include a message from
    // opening the window.
    qv::testing::ScoreWindowMessages().clear();
    window.Trigger();
    ASSERT_EQ(qv::testing::ScoreWindowMessages().size(), 1u);
    EXPECT_EQ(qv::testing::ScoreWindowMessages().front(),
              "Transposition failed. Try to unify signatures first and then try again.");
    // What was done stays, as one step.
    EXPECT_EQ(window.pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_TRANSPOSE);
    // C4 did move up to D4, which shows that the failure on the last note left the others
    // transposed.
    EXPECT_EQ(TransposeScaleNotes(window.pane.pScore)[0]->GetPitchWord(), window.wordsBefore[0] + 1);
}

// The part has two measures, so a range through measure 9 must be refused without touching the
// score.
TEST(TransposeCommand, AMeasureRangeOutsideThePartKeepsTheDialogOpen)
{
    TransposeWindow window;
    ASSERT_NE(window.pane.pContext, nullptr);
    const int nStepsBefore = window.pane.pDocument->GetHistory().GetStepCount();
    // Starts false, so the test also fails if the dialog does not appear at all.
    bool bStayed = false;
    WhenDialogShows("CTransposeDlg", [&bStayed](QWidget* pDialog) {
        pDialog->findChild<QRadioButton*>("radioButtonMeasure")->click();
        auto* pThrough = pDialog->findChild<QVQtSpinBox*>("spinBoxMeasureThrough");
        // The number goes in through the edit field, as if typed.
        pThrough->GetBuddyEdit()->setText("9");
        // The range message box is answered as it shows.
        QTimer::singleShot(50, [] {
            // The timer is set before Ok is clicked because that click does not return while the
            // message box is open. This runs from the box's own event loop, where the active modal
            // widget is the box on top of the dialog.
            if (QWidget* pBox = QApplication::activeModalWidget())
                pBox->close();
        });
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        // Read between the two clicks: after the refused Ok the dialog must still be showing, and
        // the Cancel that follows is what ends it and lets Trigger return.
        bStayed = pDialog->isVisible();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    window.Trigger();
    EXPECT_TRUE(bStayed);
    EXPECT_EQ(window.pane.pDocument->GetHistory().GetStepCount(), nStepsBefore);
}

} // namespace
} // namespace qv
