// "Paste Special": the texts its fields refuse, the arrows' bounds, a late
// focus notice after the dialog has gone, the piano roll's command, and the
// form in German. The paste itself, as the event list runs it, is tested
// with the list.
#include "ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/Operations/UndoHistory.h"
#include "UI/MidiFileDialog.h"
#include "UI/MidiPasteDialog.h"
#include "UI/MidiSelectionDialog.h"
#include "UI/MidiSystemDialog.h"
#include "UI/MidiVelocityDurationDialog.h"
#include "UI/MidiViews/MidiNewView.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <functional>
#include <memory>
#include <string>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;

// A stand-alone model of one part with one track over four empty bars.
std::unique_ptr<CMidi> MakePasteModel()
{
    auto pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = pMidi->InsertNewPart(0);
    pPart->AppendTrack(new CMidiTrack(0, pPart, false));
    for (int i = 0; i < 4; ++i)
        pPart->AppendSystem(true);
    return pMidi;
}

template <typename T>
T* PasteChild(QWidget* pWindow, const char* pszName)
{
    T* pChild = pWindow->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

void OpenPasteDialog(CMidiPasteDialog& dialog)
{
    ASSERT_TRUE(dialog.Create(CMidiPasteDialog::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

TEST(MidiPasteDialog, RefusedTextsComeBackWithTheLastAcceptedOne)
{
    auto pMidi = MakePasteModel();
    CMidiPasteDialog dialog(pMidi->GetPart(0), nullptr);
    OpenPasteDialog(dialog);
    auto* pRepetitions = PasteChild<QLineEdit>(dialog.GetSafeHwnd(), "lineEditRepetitions");
    auto* pTime = PasteChild<QLineEdit>(dialog.GetSafeHwnd(), "lineEditStartTime");
    EXPECT_EQ(pRepetitions->text(), QString("1"));
    const QString strStart = pTime->text();
    EXPECT_EQ(pMidi->GetPart(0)->ParseTime(strStart.toLatin1().constData()), 0);
    const struct {
        QLineEdit* pEdit;
        const char* pszTyped;
        const char* pszShown; // null: the text typed stays
    } kTyped[] = {
        {pRepetitions, "0", "1"}, {pRepetitions, "", "1"},   {pRepetitions, "2x", "1"},
        {pRepetitions, "-3", "1"}, {pRepetitions, "05", nullptr}, {pTime, "x", nullptr},
        {pTime, "-1", nullptr},
    };
    for (const auto& entry : kTyped) {
        SCOPED_TRACE(entry.pszTyped);
        const QString strBefore = entry.pEdit == pRepetitions ? QString("1") : strStart;
        entry.pEdit->setText(strBefore);
        entry.pEdit->setText(entry.pszTyped);
        if (entry.pszShown != nullptr)
            EXPECT_EQ(entry.pEdit->text(), QString(entry.pszShown));
        else if (entry.pEdit == pRepetitions)
            EXPECT_EQ(entry.pEdit->text(), QString(entry.pszTyped));
        else // no time at all
            EXPECT_EQ(entry.pEdit->text(), strBefore);
    }
}

TEST(MidiPasteDialog, TheArrowsStopAtTheirBounds)
{
    auto pMidi = MakePasteModel();
    CMidiPasteDialog dialog(pMidi->GetPart(0), nullptr);
    OpenPasteDialog(dialog);
    auto* pRepetitions = PasteChild<QLineEdit>(dialog.GetSafeHwnd(), "lineEditRepetitions");
    auto* pTime = PasteChild<QLineEdit>(dialog.GetSafeHwnd(), "lineEditStartTime");
    dialog.OnVScroll(SB_LINEDOWN, 0, &dialog.m_scrollRepetitions);
    EXPECT_EQ(pRepetitions->text(), QString("1"));
    pRepetitions->setText("99");
    for (int i = 0; i < 3; ++i)
        dialog.OnVScroll(SB_LINEUP, 0, &dialog.m_scrollRepetitions);
    EXPECT_EQ(pRepetitions->text(), QString("100"));
    // Without a MIDI view behind it the time steps by a quarter.
    dialog.OnVScroll(SB_LINEDOWN, 0, &dialog.m_scrollStartTime);
    EXPECT_EQ(dialog.m_nStartTime, 0);
    dialog.OnVScroll(SB_LINEUP, 0, &dialog.m_scrollStartTime);
    dialog.OnVScroll(SB_LINEUP, 0, &dialog.m_scrollStartTime);
    EXPECT_EQ(dialog.m_nStartTime, 2 * pMidi->GetDivision());
    EXPECT_EQ(pTime->text(), pMidi->GetPart(0)->FormatTime(2 * pMidi->GetDivision()).ToQString());
}

// The focus leaves the time edit as the form goes, after the dialog: the
// notice must not reach the dialog that is gone.
TEST(MidiPasteDialog, AFocusNoticeAfterTheDialogIsIgnored)
{
    auto pMidi = MakePasteModel();
    auto pDialog = std::make_unique<CMidiPasteDialog>(pMidi->GetPart(0), nullptr);
    OpenPasteDialog(*pDialog);
    QWidget* pWindow = pDialog->GetSafeHwnd();
    pWindow->activateWindow();
    PasteChild<QLineEdit>(pWindow, "lineEditStartTime")->setFocus();
    QCoreApplication::processEvents();
    pDialog.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

// The same for every MIDI dialog whose edits tell it of focus: the edit
// focused as the dialog goes sends its focus-out while the form is torn
// down, and the tempo field's focus-in has posted a task that runs after
// the dialog is gone. Neither may reach the dialog.
TEST(MidiDialogs, FocusNoticesAndPostedTasksAfterTheDialogAreIgnored)
{
    // Posted tasks run as in the program.
    GlobalEventFilter tasks;
    qApp->installEventFilter(&tasks);
    auto pMidi = MakePasteModel();
    CMidiPart* pPart = pMidi->GetPart(0);
    const struct {
        const char* pszName;
        std::function<std::unique_ptr<CDialog>()> make;
        UINT nIDD;
        const char* pszEdit;
    } dialogs[] = {
        {"paste", [&] { return std::make_unique<CMidiPasteDialog>(pPart, nullptr); }, CMidiPasteDialog::IDD,
         "lineEditRepetitions"},
        {"selection", [&] { return std::make_unique<CMidiSelectionDialog>(pMidi.get(), nullptr); },
         CMidiSelectionDialog::IDD, "lineEditTimeTo"},
        {"velocity and duration", [] { return std::make_unique<CMidiVelocityDurationDialog>(); },
         CMidiVelocityDurationDialog::IDD, "editDuration"},
        {"measure settings", [&] { return std::make_unique<CMidiSystemDialog>(pPart->GetFirstSystem()); },
         CMidiSystemDialog::IDD, "lineEdit"},
        {"file settings", [&] { return std::make_unique<CMidiFileDialog>(pPart); }, CMidiFileDialog::IDD,
         "lineEdit"},
    };
    for (const auto& entry : dialogs) {
        SCOPED_TRACE(entry.pszName);
        std::unique_ptr<CDialog> pDialog = entry.make();
        ASSERT_TRUE(pDialog->Create(entry.nIDD));
        QWidget* pWindow = pDialog->GetSafeHwnd();
        pWindow->show();
        pWindow->activateWindow();
        QCoreApplication::processEvents();
        auto* pEdit = PasteChild<QLineEdit>(pWindow, entry.pszEdit);
        ASSERT_NE(pEdit, nullptr);
        pEdit->setFocus();
        ASSERT_TRUE(pEdit->hasFocus());
        pDialog.reset();
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&tasks);
}

int CountNotes(const CMidiTrack* pTrack)
{
    int nNotes = 0;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            nNotes += pNote != nullptr && pNote->GetTiePrevious() == nullptr ? 1 : 0;
        }
    }
    return nNotes;
}

// Paste Special of the piano roll pastes at the edit cursor, here twice
// past the music's end: one step "Paste" with two copies of the note.
TEST(MidiPasteSpecialInThePianoRoll, PastesAtTheEditCursorAsOneStep)
{
    qv::testing::ScoreWindowScene scene{1400, 900};
    CQuavermill4Doc* pDocument =
        scene.Open(std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid");
    ASSERT_NE(pDocument, nullptr);
    CMidi* pMidi = pDocument->GetMidi();
    CMidiTrack* pTrack = pMidi->GetPart(0)->GetTrack(1);
    ASSERT_NE(pTrack, nullptr);
    pDocument->OpenChosenMidiView(CMidiNewView::kPianoRoll, pTrack);
    auto* pView = qv::testing::FindDocumentView<CMidiPianoRoll>(pDocument);
    ASSERT_NE(pView, nullptr);
    qv::testing::ProcessPendingEvents();
    CMidiNote* pFirst = nullptr;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr && pFirst == nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if ((pFirst = dynamic_cast<CMidiNote*>(pEvent)) != nullptr)
                break;
        }
    }
    ASSERT_NE(pFirst, nullptr);
    pMidi->ClearMarkedAll(true);
    pFirst->SetMarked();
    ASSERT_TRUE(GetMidiClipboard().CopyTrack(pTrack));
    const int nNotes = CountNotes(pTrack);
    pMidi->SetEditCursor(pTrack->GetPart()->GetEndTime());
    CUndoHistory& history = pDocument->GetHistory();
    const int nSteps = history.GetUndoCount();
    bool bShown = false;
    qv::testing::WhenDialogShows("CMidiPasteDialog", [&](QWidget* pDialog) {
        bShown = true;
        PasteChild<QLineEdit>(pDialog, "lineEditRepetitions")->setText("2");
        PasteChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pView->OnPasteSpecial();
    ASSERT_TRUE(bShown);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(CountNotes(pView->GetTrack()), nNotes + 2);
}

TEST(MidiPasteDialogGerman, TheDialogSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        auto pMidi = MakePasteModel();
        CMidiPasteDialog dialog(pMidi->GetPart(0), nullptr);
        OpenPasteDialog(dialog);
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Inhalte einfügen"));
        EXPECT_EQ(PasteChild<QRadioButton>(dialog.GetSafeHwnd(), "radioButtonMove")->text(),
                  QString("Verschieben, um Platz zu schaffen"));
        KeepWindowShot(dialog.GetSafeHwnd(), "MidiPasteDialog_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
