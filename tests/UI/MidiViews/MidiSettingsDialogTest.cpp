// The file settings and measure properties of the MIDI views: what the
// dialogs open with (6/8, three flats minor, a part without columns, a
// metre they do not offer), the tempo field's refusals and its widening
// bar, a time base that is no number, and OK as one undo step that undo
// takes back, for a MIDI file's model and for a score's; the measure
// properties open by a double click in the ruler. Both forms in German.
// A score's model made again under an open piano roll (undo and redo from
// it, the score's default tempo) leaves it on a track of the new model.
#include "../ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "UI/MidiFileDialog.h"
#include "UI/MidiSystemDialog.h"
#include "UI/MidiViews/MidiFrame.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

#include <functional>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

template <typename T>
T* SettingsChild(QWidget* pDialog, const char* pszName)
{
    T* pChild = pDialog->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// A model standing alone: one part of four 4/4 columns with its control
// track and one more track.
class MidiSettingsModel {
public:
    MidiSettingsModel()
    {
        m_document.CreateTransaction();
        auto* pMidi = new CMidi;
        pMidi->Reset(&m_document);
        pMidi->MakeOwnInstrumentList();
        m_document.TakeMidi(pMidi);
        m_pPart = pMidi->InsertNewPart(0);
        m_pPart->AppendTrack(new CMidiTrack(int(m_document.GetTransaction()->NewObjectId()), m_pPart, false));
        for (int i = 0; i < 4; ++i)
            m_pPart->AppendSystem(true);
    }
    // A key signature in the control track's measure of the first column.
    void AddKey(int nSharpsFlats, int nMode)
    {
        auto* pKey = new CMidiMetaKeySignature(int(m_document.GetTransaction()->NewObjectId()));
        pKey->SetSharpsFlats(nSharpsFlats);
        pKey->SetMode(nMode);
        m_pPart->GetFirstSystem()->GetMeasure(0)->AddEvent(pKey);
    }
    CMidiPart* Part() const { return m_pPart; }

private:
    CQuavermill4Doc m_document;
    CMidiPart* m_pPart = nullptr;
};

void OpenSettingsDialog(CDialog& dialog, UINT nIDD)
{
    ASSERT_TRUE(dialog.Create(nIDD));
    dialog.GetSafeHwnd()->show();
    ProcessPendingEvents();
}

TEST(MidiFileDialog, OpensWithTheFirstColumnsMetreKeyTempoAndTimeBase)
{
    MidiSettingsModel model;
    model.Part()->GetFirstSystem()->SetMetrum(6, 8, 120, 8);
    model.AddKey(-3, 1);
    CMidiFileDialog dialog(model.Part());
    OpenSettingsDialog(dialog, CMidiFileDialog::IDD);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("File Settings"));
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxTimeSignNum")->currentText(), QString("6"));
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxTimeSignNum")->count(), 32);
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxTimeSignDen")->currentText(), QString("8"));
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxTimeSignDen")->count(), 7);
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxKeySign")->currentText(), QString("3 flats"));
    EXPECT_TRUE(SettingsChild<QRadioButton>(pWindow, "radioButtonMinor")->isChecked());
    // The model's opening tempo.
    const CMidiTempo* pTempo = model.Part()->GetMidi()->GetTempoEvent();
    const int nTempo = pTempo != nullptr ? pTempo->GetBPM() : 120;
    EXPECT_EQ(SettingsChild<QLineEdit>(pWindow, "lineEdit")->text(), QString::number(nTempo));
    EXPECT_EQ(SettingsChild<QScrollBar>(pWindow, "scrollBar")->minimum(), 20);
    EXPECT_EQ(SettingsChild<QScrollBar>(pWindow, "scrollBar")->maximum(), 300);
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxTimeBase")->currentText(), QString("120"));
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxIdSystem")->count(), 7);
    EXPECT_EQ(SettingsChild<QComboBox>(pWindow, "comboBoxIdSystem")->currentIndex(), 0);
    qv::testing::KeepWindowShot(pWindow, "MidiFileDialog");

    dialog.OnOK();
    EXPECT_EQ(dialog.GetNumerator(), 6);
    EXPECT_EQ(dialog.GetDenominator(), 8);
    EXPECT_TRUE(dialog.HasKey());
    EXPECT_EQ(dialog.GetKey(), -3);
    EXPECT_EQ(dialog.GetMode(), 1);
    EXPECT_EQ(dialog.GetTempo(), nTempo);
    EXPECT_EQ(dialog.GetTimeBase(), 120);
}

TEST(MidiFileDialog, WhatItCannotShowItLeavesUnchosenAndGivesBackNothing)
{
    // A part without columns: no metre, key or mode.
    MidiSettingsModel empty;
    while (CMidiSystem* pLast = empty.Part()->GetLastSystem()) {
        empty.Part()->RemoveSystem(pLast, true);
        delete pLast;
    }
    // A metre the combos do not offer.
    MidiSettingsModel odd;
    odd.Part()->GetFirstSystem()->SetMetrum(33, 128, 120, 8);
    for (CMidiPart* pPart : {empty.Part(), odd.Part()}) {
        CMidiFileDialog dialog(pPart);
        OpenSettingsDialog(dialog, CMidiFileDialog::IDD);
        EXPECT_EQ(SettingsChild<QComboBox>(dialog.GetSafeHwnd(), "comboBoxTimeSignNum")->currentIndex(), -1);
        EXPECT_EQ(SettingsChild<QComboBox>(dialog.GetSafeHwnd(), "comboBoxTimeSignDen")->currentIndex(), -1);
        dialog.OnOK();
        EXPECT_EQ(dialog.GetNumerator(), 0);
        EXPECT_EQ(dialog.GetDenominator(), 0);
        EXPECT_EQ(dialog.HasKey(), pPart == odd.Part());
    }
    // A model without any tempo event plays at 120: the field offers it.
    CMidi bare;
    CMidiPart* pBare = bare.InsertNewPart(0);
    pBare->AppendTrack(new CMidiTrack(0, pBare, false));
    pBare->AppendSystem(true);
    ASSERT_EQ(bare.GetTempoEvent(), nullptr);
    CMidiFileDialog dialog(pBare);
    OpenSettingsDialog(dialog, CMidiFileDialog::IDD);
    EXPECT_EQ(SettingsChild<QLineEdit>(dialog.GetSafeHwnd(), "lineEdit")->text(), QString("120"));
    dialog.OnOK();
    EXPECT_EQ(dialog.GetTempo(), 120);
}

TEST(MidiFileDialog, ATimeBaseThatIsNoNumberKeepsTheDialogOpen)
{
    const struct {
        const char* pszTyped;
        int nTimeBase; // 0: refused
    } kTimeBases[] = {{"0", 0}, {"abc", 0}, {"-48", 0}, {"", 0}, {" 240", 240}, {"96x", 96}};
    MidiSettingsModel model;
    for (const auto& entry : kTimeBases) {
        SCOPED_TRACE(entry.pszTyped);
        CMidiFileDialog dialog(model.Part());
        OpenSettingsDialog(dialog, CMidiFileDialog::IDD);
        SettingsChild<QComboBox>(dialog.GetSafeHwnd(), "comboBoxTimeBase")->setEditText(entry.pszTyped);
        dialog.OnOK();
        EXPECT_EQ(dialog.GetSafeHwnd()->isVisible(), entry.nTimeBase == 0);
        if (entry.nTimeBase > 0) {
            EXPECT_EQ(dialog.GetTimeBase(), entry.nTimeBase);
        }
    }
}

TEST(MidiSystemDialog, TheTempoFieldRefusesWhatIsNoTempoAndWidensItsBar)
{
    MidiSettingsModel model;
    CMidiSystemDialog dialog(model.Part()->GetSystem(1));
    OpenSettingsDialog(dialog, CMidiSystemDialog::IDD);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Measure Properties"));
    auto* pEdit = SettingsChild<QLineEdit>(pWindow, "lineEdit");
    auto* pBar = SettingsChild<QScrollBar>(pWindow, "scrollBar");
    // Typed: a letter or zeros only come back as the last tempo.
    const QString strOpening = pEdit->text();
    for (const char* pszTyped : {"12a", "00", "-5"}) {
        pEdit->setText(pszTyped);
        emit pEdit->textEdited(pszTyped); // as typing tells
        EXPECT_EQ(pEdit->text(), strOpening) << pszTyped;
    }
    pEdit->setText("250");
    dialog.OnTempoKillFocus();
    EXPECT_EQ(pBar->value(), 250);
    pEdit->setText("400");
    dialog.OnTempoKillFocus();
    EXPECT_EQ(pBar->maximum(), 400);
    EXPECT_EQ(dialog.GetTempo(), 400);
    // Paging stops at the bar's ends.
    pEdit->setText("25");
    dialog.OnTempoKillFocus();
    dialog.OnHScroll(SB_PAGEUP, 0, &dialog.m_scrollTempo);
    EXPECT_EQ(dialog.GetTempo(), 20);
    // Emptied and confirmed: the dialog stays open with the tempo back.
    pEdit->setText("");
    dialog.OnOK();
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_EQ(pEdit->text(), QString("20"));
    // "No Key Signature" with Major gives key 0 and major.
    dialog.OnOK();
    EXPECT_TRUE(dialog.HasKey());
    EXPECT_EQ(dialog.GetKey(), 0);
    EXPECT_EQ(dialog.GetMode(), 0);
    EXPECT_EQ(dialog.GetNumerator(), 4);
    EXPECT_EQ(dialog.GetDenominator(), 4);
    qv::testing::KeepWindowShot(pWindow, "MidiSystemDialog");
}

TEST(MidiSettingsDialogsGerman, BothFormsSpeakGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        MidiSettingsModel model;
        CMidiFileDialog file(model.Part());
        OpenSettingsDialog(file, CMidiFileDialog::IDD);
        EXPECT_EQ(file.GetSafeHwnd()->windowTitle(), QString("Dateieinstellungen"));
        EXPECT_EQ(SettingsChild<QLabel>(file.GetSafeHwnd(), "label_8")->text(), QString("Zeitbasis:"));
        EXPECT_EQ(SettingsChild<QComboBox>(file.GetSafeHwnd(), "comboBoxKeySign")->currentText(), QString("Keine Vorzeichen"));
        qv::testing::KeepWindowShot(file.GetSafeHwnd(), "MidiFileDialog_de");
        CMidiSystemDialog measure(model.Part()->GetFirstSystem());
        OpenSettingsDialog(measure, CMidiSystemDialog::IDD);
        EXPECT_EQ(measure.GetSafeHwnd()->windowTitle(), QString("Takteigenschaften"));
        EXPECT_EQ(SettingsChild<QRadioButton>(measure.GetSafeHwnd(), "radioButtonMinor")->text(), QString("Moll"));
        qv::testing::KeepWindowShot(measure.GetSafeHwnd(), "MidiSystemDialog_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

// ------------------------------------------------------ in the MIDI views

CMidiPianoRoll* FindSettingsPianoRoll(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
        if (auto* pView = dynamic_cast<CMidiPianoRoll*>(pDocument->GetNextView(pos)))
            return pView;
    }
    return nullptr;
}

// The dialog open now is filled in and closed with the button.
void AnswerSettings(std::function<void(QDialog*)> fill, QDialogButtonBox::StandardButton button)
{
    QTimer::singleShot(0, [fill, button] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        fill(pDialog);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    });
}

// 6/8, three flats minor, tempo 90 and the time base.
void FillSixEight(QDialog* pDialog, const char* pszTimeBase)
{
    pDialog->findChild<QComboBox*>("comboBoxTimeSignNum")->setCurrentIndex(5);
    pDialog->findChild<QComboBox*>("comboBoxTimeSignDen")->setCurrentIndex(3);
    pDialog->findChild<QComboBox*>("comboBoxKeySign")->setCurrentIndex(4);
    pDialog->findChild<QRadioButton*>("radioButtonMinor")->setChecked(true);
    pDialog->findChild<QLineEdit*>("lineEdit")->setText("90");
    if (auto* pTimeBase = pDialog->findChild<QComboBox*>("comboBoxTimeBase"))
        pTimeBase->setEditText(pszTimeBase);
}

class MidiSettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { CMidiViewBase::SetShuttleMode(false); }
    void TearDown() override { CMidiViewBase::SetShuttleMode(true); }

    CMidiPianoRoll* OpenPianoRoll(const std::string& path)
    {
        m_pDocument = m_scene.Open(path);
        if (m_pDocument == nullptr || qv::OpenPianoRoll(m_pDocument, &m_template) == nullptr)
            return nullptr;
        for (int i = 0; i < 3; ++i)
            ProcessPendingEvents();
        return FindSettingsPianoRoll(m_pDocument);
    }
    // The piano roll of a score in 4/4, whose file settings are then set to
    // 6/8 and tempo 90; the score's first column and its metre before.
    CMidiPianoRoll* SetScoreToSixEight()
    {
        CMidiPianoRoll* pView = OpenPianoRoll(SuiteFile("01a-Pitches-Pitches.xml"));
        if (pView == nullptr)
            return nullptr;
        m_pScoreFirst = m_pDocument->GetScore()->GetPart(0)->GetSystemManager()->GetFirstSystem();
        if (m_pScoreFirst == nullptr || m_pScoreFirst->GetTimeSignature() == nullptr)
            return nullptr;
        m_nScoreNumerator = m_pScoreFirst->GetTimeSignature()->GetNumerator();
        if (m_nScoreNumerator == 6)
            return nullptr;
        AnswerSettings([](QDialog* p) { FillSixEight(p, "120"); }, QDialogButtonBox::Ok);
        pView->OnFileSettings();
        return pView;
    }
    CUndoHistory& History() { return m_pDocument->GetHistory(); }
    CMidi* Midi() { return m_pDocument->GetMidi(); }

    ScoreWindowScene m_scene{1400, 1000};
    CMultiDocTemplate m_template{20753, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CMidiFrame),
                                 RUNTIME_CLASS(CMidiPianoRoll)};
    CQuavermill4Doc* m_pDocument = nullptr;
    CSystem* m_pScoreFirst = nullptr;
    int m_nScoreNumerator = 0;
};

TEST_F(MidiSettingsWindowTest, FileSettingsOfAMidiFileAreOneStepThatUndoTakesBack)
{
    CMidiPianoRoll* pView = OpenPianoRoll(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    const int nSteps = History().GetUndoCount();
    const MidiMetrum metrum = Midi()->GetPart(0)->GetFirstSystem()->GetMetrum();
    const int nDivision = Midi()->GetDivision();

    // Cancel changes nothing.
    AnswerSettings([](QDialog* p) { FillSixEight(p, "240"); }, QDialogButtonBox::Cancel);
    pView->OnFileSettings();
    EXPECT_EQ(History().GetUndoCount(), nSteps);

    AnswerSettings([](QDialog* p) { FillSixEight(p, "240"); }, QDialogButtonBox::Ok);
    pView->OnFileSettings();
    ASSERT_EQ(History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_FILE_SETTINGS);
    const CMidiSystem* pFirst = Midi()->GetPart(0)->GetFirstSystem();
    EXPECT_EQ(pFirst->GetMetrum().numerator, 6);
    EXPECT_EQ(pFirst->GetMetrum().denominator, 8);
    ASSERT_NE(pFirst->FindKeySignature(), nullptr);
    EXPECT_EQ(pFirst->FindKeySignature()->GetSharpsFlats(), -3);
    EXPECT_EQ(pFirst->FindKeySignature()->GetMode(), 1);
    ASSERT_NE(Midi()->GetTempoEventAt(1), nullptr);
    EXPECT_EQ(Midi()->GetTempoEventAt(1)->GetBPM(), 90);
    EXPECT_EQ(Midi()->GetDivision(), 240);

    // Opened again it shows what was set.
    AnswerSettings(
        [](QDialog* p) {
            EXPECT_EQ(p->findChild<QComboBox*>("comboBoxTimeSignNum")->currentText(), QString("6"));
            EXPECT_EQ(p->findChild<QComboBox*>("comboBoxTimeSignDen")->currentText(), QString("8"));
            EXPECT_EQ(p->findChild<QComboBox*>("comboBoxKeySign")->currentText(), QString("3 flats"));
            EXPECT_EQ(p->findChild<QLineEdit*>("lineEdit")->text(), QString("90"));
            EXPECT_EQ(p->findChild<QComboBox*>("comboBoxTimeBase")->currentText(), QString("240"));
        },
        QDialogButtonBox::Cancel);
    pView->OnFileSettings();

    ASSERT_TRUE(History().Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr); // as the undo command does
    pFirst = Midi()->GetPart(0)->GetFirstSystem();
    EXPECT_EQ(pFirst->GetMetrum(), metrum);
    EXPECT_EQ(pFirst->FindKeySignature() != nullptr ? pFirst->FindKeySignature()->GetSharpsFlats() : 0, 0);
    EXPECT_EQ(Midi()->GetDivision(), nDivision);
}

TEST_F(MidiSettingsWindowTest, ADoubleClickOnAMeasureInTheRulerSetsThatColumnAsOneStep)
{
    CMidiPianoRoll* pView = OpenPianoRoll(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pView, nullptr);
    CMidiPart* pPart = Midi()->GetPart(0);
    ASSERT_GE(pPart->GetSystemCount(), 3);
    const int nSteps = History().GetUndoCount();
    // The middle of the second measure's header cell.
    const int nSecond = pPart->GetSystem(1)->GetStart() + pPart->GetSystem(1)->GetLength() / 2;
    const CPoint point(pView->ModelToClient(CPoint(nSecond, 0)).x, pView->GetHeaderHeight() / 2);
    ASSERT_EQ(pView->GetHeaderSystemAt(point.x), pPart->GetSystem(1));

    AnswerSettings(
        [](QDialog* p) {
            EXPECT_EQ(p->windowTitle(), QString("Measure Properties"));
            p->findChild<QComboBox*>("comboBoxTimeSignNum")->setCurrentIndex(2);
            p->findChild<QComboBox*>("comboBoxKeySign")->setCurrentIndex(9);
        },
        QDialogButtonBox::Ok);
    pView->OnLButtonDblClk(0, point);
    ASSERT_EQ(History().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_CHANGE_KEY_SIGNATURE);
    EXPECT_EQ(pPart->GetFirstSystem()->GetMetrum().numerator, 4);
    EXPECT_EQ(pPart->GetSystem(1)->GetMetrum().numerator, 3);
    ASSERT_NE(pPart->GetSystem(1)->FindKeySignature(), nullptr);
    EXPECT_EQ(pPart->GetSystem(1)->FindKeySignature()->GetSharpsFlats(), 2);

    ASSERT_TRUE(History().Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr); // as the undo command does
    EXPECT_EQ(pPart->GetSystem(1)->GetMetrum().numerator, 4);
    EXPECT_EQ(pPart->GetSystem(1)->FindKeySignature(), nullptr);
}

TEST_F(MidiSettingsWindowTest, FileSettingsOfAScoreChangeTheScoreAndUndoTakesThemBack)
{
    CMidiPianoRoll* pView = SetScoreToSixEight();
    ASSERT_NE(pView, nullptr);
    CSystem* pFirst = m_pScoreFirst;
    const int nNumerator = m_nScoreNumerator;
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).front(), IDS_UNDO_FILE_SETTINGS);
    EXPECT_EQ(pFirst->GetTimeSignature()->GetNumerator(), 6);
    EXPECT_EQ(pFirst->GetTimeSignature()->GetDenominator(), 8);
    // The model follows the score.
    EXPECT_EQ(Midi()->GetPart(0)->GetFirstSystem()->GetMetrum().numerator, 6);
    EXPECT_EQ(m_pDocument->GetScore()->GetDefaultTempoValue(), 90);

    ASSERT_TRUE(History().Undo());
    pView->OnUpdate(nullptr, kMidiHintRebuild, nullptr); // as the undo command does
    EXPECT_EQ(pFirst->GetTimeSignature()->GetNumerator(), nNumerator);
    EXPECT_EQ(Midi()->GetPart(0)->GetFirstSystem()->GetMetrum().numerator, nNumerator);
}

// Undo and Redo given in the piano roll of a score make the model again
// from the score; the piano roll then shows a track of the new model, and
// the menus and the paint that follow ask it about that track.
TEST_F(MidiSettingsWindowTest, UndoAndRedoInThePianoRollOfAScoreShowTheRebuiltModel)
{
    CMidiPianoRoll* pView = SetScoreToSixEight();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(Midi()->GetPart(0)->GetFirstSystem()->GetMetrum().numerator, 6);

    const auto expectShown = [&](int nShown) {
        EXPECT_EQ(m_pScoreFirst->GetTimeSignature()->GetNumerator(), nShown);
        EXPECT_EQ(Midi()->GetPart(0)->GetFirstSystem()->GetMetrum().numerator, nShown);
        ASSERT_NE(pView->GetTrack(), nullptr);
        EXPECT_GE(Midi()->GetPart(0)->IndexOfTrack(pView->GetTrack()), 0);
    };
    pView->OnUndo();
    ProcessPendingEvents();
    expectShown(m_nScoreNumerator);
    EXPECT_EQ(History().GetRedoCount(), 1);
    pView->OnRedo();
    ProcessPendingEvents();
    expectShown(6);
    pView->GetSafeHwnd()->repaint();
    qv::testing::KeepWindowShot(pView->GetParentFrame()->GetSafeHwnd(), "MidiPianoRollRedoOfAScore");
}

// The score's default tempo set while its piano roll is open: the model is
// made again, and the menus refreshed after the command and the next paint
// ask the piano roll about its track.
TEST_F(MidiSettingsWindowTest, TheDefaultTempoOfAScoreReachesItsOpenPianoRoll)
{
    CMidiPianoRoll* pView = OpenPianoRoll(SuiteFile("01a-Pitches-Pitches.xml"));
    ASSERT_NE(pView, nullptr);
    AnswerSettings([](QDialog* p) { p->findChild<QComboBox*>("comboBox")->setCurrentText("half"); },
                   QDialogButtonBox::Ok);
    m_pDocument->OnDefaultTempo();
    GetCommandRegistry().UpdateAllActions();
    pView->GetSafeHwnd()->repaint();
    int nUnit = 0;
    int nDots = 0;
    int nRate = 0;
    m_pDocument->GetScore()->GetDefaultTempo(&nUnit, &nDots, &nRate);
    ASSERT_EQ(nUnit, 3);
    ASSERT_NE(Midi()->GetTempoEvent(), nullptr);
    EXPECT_EQ(Midi()->GetTempoEvent()->GetBPM(), nRate * 2);
    ASSERT_NE(pView->GetTrack(), nullptr);
    EXPECT_GE(Midi()->GetPart(0)->IndexOfTrack(pView->GetTrack()), 0);
}

} // namespace
} // namespace qv
