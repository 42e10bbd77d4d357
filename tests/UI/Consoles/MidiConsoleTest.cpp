// The MIDI console over a score's model and over a MIDI file's: one strip
// per instrument of each track, the mute and solo rules, the master volume
// and transposition as the output timer applies them to a note, Escape and
// a second console command closing it, and the conversion offered when the
// console of a MIDI file's document closes. Nothing breaks without a
// console, a model or a player.
#include "../ScoreWindowKit.h"

#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/ControlChunk.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Timer/Timer16CaptureDevice.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/Consoles/TrackStrip.h"
#include "UI/MidiViews/MidiFrame.h"

#include "ui_MidiConsole.h"
#include "ui_MidiConsoleChannels.h"
#include "ui_TrackStrip.h"

#include <gtest/gtest.h>

#include <set>

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

std::string ConsoleMidiFile(const char* pszName)
{
    return std::string(QV_SHARED_DATA_DIR) + "/midi-suite/" + pszName;
}

// A note-on of key 60 at velocity 100 for the capture device's port, taken
// from a buffer as playback takes its events: what the device receives.
DWORD SoundedNote()
{
    const uint64_t hBuffer = AllocCircularBuffer16(16);
    Timer16Event note;
    // The low byte is the note-on status on channel 0, then come key and velocity, and the top
    // byte carries the port. Shifts bind tighter than the bars, so the value is 0x01643C90.
    note.dwForward = 0x01000090u | 60u << 8 | 100u << 16;
    PutEvent16(hBuffer, &note);
    // Empties the device of what it caught before, so the search below can't return an older note.
    Timer16CaptureDevice::Take();
    GoToTime16(0, nullptr, hBuffer, 0);
    FreeCircularBuffer16(hBuffer);
    // Other messages may come along with the note. The mask drops the channel, so the first
    // note-on of whatever channel is returned, with its key in bits 8 to 14 and its velocity in
    // bits 16 to 22.
    for (DWORD dwMessage : Timer16CaptureDevice::TakeMessages())
        if ((dwMessage & 0xF0) == 0x90)
            return dwMessage;
    // No note arrived. Key and velocity then both read as 0, which fails the callers' comparisons.
    return 0;
}

// Gives each test a fresh channel map and a capture device as output, and closes a console the
// test left open.
class MidiConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The filter is a member of the fixture, so TearDown has to take it off the application
        // again before the fixture is destroyed.
        QCoreApplication::instance()->installEventFilter(&m_tasks);
        Timer16CaptureDevice::Install();
        InitializeDll16(nullptr);
        // Drops the map left by an earlier test, so its settings don't carry over into this one.
        DeleteMidiChannelMap();
        // The capture device (port 1) is the one output chosen.
        CMidiChannelMap* pMap = GetMidiChannelMap();
        // The first argument hands back the ports already set; the second replaces the choice with
        // one bit. PortBit counts from 0, so port 1 is bit 0.
        pMap->SetPorts(pMap->GetPorts(), PortBit(0));
    }
    void TearDown() override
    {
        // Reached with a console still open when a test ends early on a failed ASSERT or doesn't
        // close it itself.
        if (CMidiConsole* pConsole = CMidiConsole::GetOpen()) {
            // Must come before Close: the console of a MIDI file would otherwise offer the
            // conversion in a modal dialog that nobody here answers.
            pConsole->SetNotifyDocumentOnClose(false);
            pConsole->Close();
        }
        // Lets work queued by the close run while the channel map and the capture device still
        // exist.
        ProcessPendingEvents();
        DeleteMidiChannelMap();
        InitializeDll16(nullptr);
        Timer16CaptureDevice::Uninstall();
        QCoreApplication::instance()->removeEventFilter(&m_tasks);
    }

    // The command is a toggle, so this must be called with no console open: with one open it would
    // close it and return null.
    CMidiConsole* OpenConsole(CQuavermill4Doc* pDocument)
    {
        pDocument->OnPlaybackConsole();
        ProcessPendingEvents();
        return CMidiConsole::GetOpen();
    }
    // The strips' rows as shown, top to bottom.
    static std::vector<CTrPlayCtrls*> Strips(CMidiConsole* pConsole) { return pConsole->GetStrips().GetStrips(); }

    GlobalEventFilter m_tasks;
    // Built before SetUp runs and destroyed after TearDown, so the documents outlive the console
    // that shows them.
    ScoreWindowScene m_scene{1400, 1000};
};

// Counts pairs of track and instrument, as the console makes its strips: an instrument used on two
// tracks counts twice, and one with no uses left on a track isn't counted there. Uses of {3, 0} on
// one track and {1} on another give 2.
int InstrumentsOfTracks(const CMidi* pMidi)
{
    int nCount = 0;
    for (const CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack))
        for (const auto& [pInstrument, nUses] : pTrack->GetUseCounts())
            nCount += nUses > 0 ? 1 : 0;
    return nCount;
}

// Checks the strips against the model's own count, then what a score's console shows and hides,
// and last that the command which opened the console closes it.
TEST_F(MidiConsoleTest, OneStripPerInstrumentOfEachTrackAndTheCommandAgainCloses)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    QWidget* pWindow = pConsole->GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Midi Console"));
    EXPECT_TRUE(pWindow->isVisible());
    const std::vector<CTrPlayCtrls*> strips = Strips(pConsole);
    // A lower bound that keeps the next comparison from passing with two empty sides.
    EXPECT_GE(strips.size(), 4u);
    EXPECT_EQ(int(strips.size()), InstrumentsOfTracks(pDocument->GetMidi()));
    EXPECT_EQ(pConsole->Form()->channelsWidget->GetRowCount(), int(strips.size()));
    // Each instrument on a channel of its own (the file names none).
    std::set<int> channels;
    for (CTrPlayCtrls* pStrip : strips)
        channels.insert(pStrip->GetInstrument()->GetChannel());
    EXPECT_EQ(channels.size(), strips.size());
    // The box numbers channels from 1, the instrument from 0.
    EXPECT_EQ(strips.back()->Form()->cbChan->currentText().trimmed(),
              QString::number(strips.back()->GetInstrument()->GetChannel() + 1));
    // A score's model: names from a list of the score's staves, locks shown.
    EXPECT_FALSE(strips[0]->Form()->cbPartName->isHidden());
    // isHidden tells whether the widget itself was hidden, whatever the state of the windows
    // around it.
    EXPECT_TRUE(strips[0]->Form()->lineEditPartName->isHidden());
    EXPECT_FALSE(pConsole->Form()->channelsWidget->Form()->frameLock->isHidden());
    EXPECT_EQ(strips[0]->Form()->cbTransp->count(), 49);
    EXPECT_EQ(pConsole->Form()->comboBoxTransposition->currentText(), QString("0"));
    qv::testing::KeepWindowShot(pWindow, "MidiConsole");
    // Voice colours change only in the Part/Color colour mode.
    strips[0]->Form()->btnVoice->click();
    // Guards the back() below, which must not be called on an empty list.
    ASSERT_FALSE(qv::testing::ScoreWindowMessages().empty());
    EXPECT_EQ(qv::testing::ScoreWindowMessages().back(),
              "Changing of voice color is available only when current color mode is Part/Color.");

    // The strips and the console pointer are not to be used after this.
    pDocument->OnPlaybackConsole();
    ProcessPendingEvents();
    EXPECT_EQ(CMidiConsole::GetOpen(), nullptr);
}

// With strips A, B and C and A playing solo, B and C show as muted. A click on B's mute box must
// leave A and B audible, C muted and no strip solo.
TEST_F(MidiConsoleTest, AMuteWhileOneInstrumentPlaysSoloTurnsTheSoloIntoMutes)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    const std::vector<CTrPlayCtrls*> strips = Strips(pConsole);
    ASSERT_GE(strips.size(), 3u);
    // Each strip on a channel of its own, chosen in its channel box.
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i]->Form()->cbChan->setCurrentIndex(int(i));
    CTrPlayCtrls* pSolo = strips[0];
    CTrPlayCtrls* pClicked = strips[1];
    // Shows that the channel box took effect: index 1 is channel 1, counted from 0.
    ASSERT_EQ(pClicked->GetInstrument()->GetChannel(), 1);
    // Solo and mute go by channel, so the two strips must differ in it for the rest to mean
    // anything.
    ASSERT_FALSE(pSolo->GetInstrument()->IsSameChannel(pClicked->GetInstrument()));

    pSolo->Form()->checkBoxSolo->click();
    for (CTrPlayCtrls* pStrip : strips) {
        // A strip that shares the solo strip's channel counts as solo too, hence the comparison by
        // channel and not by strip.
        const bool bSoloChannel = pStrip->GetInstrument()->IsSameChannel(pSolo->GetInstrument());
        EXPECT_EQ(pStrip->Form()->checkBoxMute->isChecked(), !bSoloChannel);
        EXPECT_EQ(pStrip->Form()->checkBoxSolo->isChecked(), bSoloChannel);
    }

    // The clicked strip showed muted: the click unmutes it, and the solo
    // becomes explicit mutes of all the others.
    ASSERT_TRUE(pClicked->Form()->checkBoxMute->isChecked());
    pClicked->Form()->checkBoxMute->click();
    for (CTrPlayCtrls* pStrip : strips) {
        CMidiInstrument* pInstrument = pStrip->GetInstrument();
        const bool bAudible =
            pInstrument->IsSameChannel(pSolo->GetInstrument()) || pInstrument->IsSameChannel(pClicked->GetInstrument());
        // The instrument's own flag is checked here as well as the box, since the mutes are now
        // real ones and not just the look of a solo.
        EXPECT_EQ(pInstrument->IsMuted(), !bAudible);
        EXPECT_EQ(pStrip->Form()->checkBoxMute->isChecked(), !bAudible);
        EXPECT_FALSE(pStrip->Form()->checkBoxSolo->isChecked());
    }
}

// The sounded note has velocity 100 and key 60, so the master volume can be read straight from the
// velocity and the transposition from the distance to 60.
TEST_F(MidiConsoleTest, MasterVolumeAndTranspositionReachTheNotesThatSound)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    Ui::CMidiConsole& ui = *pConsole->Form();
    EXPECT_EQ(ui.labelVolValue->text(), QString("100%"));

    // A page step lowers the volume by 10, a line step by 1.
    ui.sliderVol->triggerAction(QAbstractSlider::SliderPageStepSub);
    ui.sliderVol->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(ui.labelVolValue->text(), QString("89%"));
    // The shift binds before the mask, which leaves the velocity byte: 89 percent of 100 is 89.
    EXPECT_EQ(SoundedNote() >> 16 & 0x7F, 89u);
    ui.sliderVol->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(ui.labelVolValue->text(), QString("100%"));
    EXPECT_EQ(SoundedNote() >> 16 & 0x7F, 100u);

    ui.comboBoxTransposition->setCurrentText("5");
    ProcessPendingEvents();
    EXPECT_EQ(pDocument->GetMidi()->GetTransposition(), 5);
    // 60 + 5 = 65.
    EXPECT_EQ(SoundedNote() >> 8 & 0x7F, 65u);
    ui.comboBoxTransposition->setCurrentText("-3");
    ProcessPendingEvents();
    // The new transposition replaces the old one and doesn't add to it: 60 - 3 = 57, where a sum
    // would give 62.
    EXPECT_EQ(SoundedNote() >> 8 & 0x7F, 57u);
}

// The coarse value of the instrument's controller at tick 0 of the track, -1
// when the track does not start with one: what playback from the start sends.
int StartController(const CMidiTrack* pTrack, const CMidiInstrument* pInstrument, int nController)
{
    // A missing track and a track without measures both count as having no controller at the
    // start.
    const CMidiMeasure* pFirst = pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr;
    if (pFirst == nullptr)
        return -1;
    // Goes through the whole first measure, so it doesn't rely on the events being sorted by time.
    // The first match wins.
    for (const CMidiTrackEvent* pEvent : pFirst->GetEvents()) {
        // Null for events of other kinds, which the condition below then passes over.
        const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent);
        // A null instrument accepts the controller of whichever instrument. Values are held in 14
        // bits, so 90 is stored as 90 * 128 = 11520 and the shift gives 90 back.
        if (pEvent->GetNominalTimeOffset() == 0 && pControl != nullptr && pControl->GetController() == nController &&
            (pInstrument == nullptr || pControl->GetInstrument() == pInstrument))
            return pControl->GetControlValue() >> 7;
    }
    return -1;
}

// Moves a strip's sliders and follows the values into the track's first events, through undo and
// redo, and into a saved file that is opened again. Controller 7 is volume and 10 is pan.
TEST_F(MidiConsoleTest, AStripsVolumeAndPanStartTheTracksAndTheSavedFile)
{
    CQuavermill4Doc* pDocument = m_scene.Open(ConsoleMidiFile("test-2-tracks-type-1.mid"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    // The document has no score, so closing its console would otherwise bring up the conversion
    // dialog.
    pConsole->SetNotifyDocumentOnClose(false);
    const std::vector<CTrPlayCtrls*> strips = Strips(pConsole);
    ASSERT_FALSE(strips.empty());
    CTrPlayCtrls* pStrip = strips.back();
    CMidiInstrument* pInstrument = pStrip->GetInstrument();
    ASSERT_NE(pInstrument, nullptr);
    // May be -1 when the track starts without a volume; the checks after the last undo allow for
    // both cases.
    const int nOldVolume = StartController(pStrip->GetTrack(), pInstrument, 7);
    const int nSteps = pDocument->GetHistory().GetUndoCount();

    pStrip->Form()->sliderVolume->setValue(90);
    pStrip->Form()->sliderPan->setValue(30);
    EXPECT_EQ(pStrip->Form()->labelVolume->text(), QString("90"));
    // The label shows pan as a distance from the centre, 64: 30 - 64 = -34.
    EXPECT_EQ(pStrip->Form()->labelPan->text(), QString("-34"));
    EXPECT_EQ(pInstrument->GetVolume(), 90);
    EXPECT_EQ(StartController(pStrip->GetTrack(), pInstrument, 7), 90);
    EXPECT_EQ(StartController(pStrip->GetTrack(), pInstrument, 10), 30);
    // A second move changes the event the first one wrote.
    pStrip->Form()->sliderVolume->setValue(80);
    EXPECT_EQ(StartController(pStrip->GetTrack(), pInstrument, 7), 80);
    // Volume 90, pan 30 and volume 80 are three steps. The second volume move reuses the event but
    // still gets an undo step of its own.
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nSteps + 3);
    EXPECT_TRUE(pDocument->IsModified());

    // The file keeps what the strip set (read back once the console is done).
    QTemporaryDir dir;
    const QString strPath = dir.filePath("mixed.mid");
    // Has to be written before the undos below, while the track still starts with volume 80 and
    // pan 30.
    ASSERT_TRUE(CMidiFileWriter(pDocument->GetMidi()).Write(0, CString(strPath.toStdString().c_str())));

    // Undo gives the track its start back, step by step, and the strip
    // shows it at once.
    ASSERT_TRUE(pDocument->GetHistory().Undo());
    // The first undo takes back 80 and leaves the event with its earlier value; it doesn't remove
    // it.
    EXPECT_EQ(StartController(pStrip->GetTrack(), pInstrument, 7), 90);
    EXPECT_EQ(pStrip->Form()->labelVolume->text(), QString("90"));
    EXPECT_EQ(pStrip->Form()->sliderVolume->value(), 90);
    ASSERT_TRUE(pDocument->GetHistory().Undo());
    // The second undo took back the pan, and this one the first volume move.
    ASSERT_TRUE(pDocument->GetHistory().Undo());
    EXPECT_EQ(StartController(pStrip->GetTrack(), pInstrument, 7), nOldVolume);
    // The file had no pan at its start, so the event is gone and not just set to the centre.
    EXPECT_EQ(StartController(pStrip->GetTrack(), pInstrument, 10), -1);
    // Without a volume event the strip and the instrument fall back to the default.
    const int nShownVolume = nOldVolume >= 0 ? nOldVolume : CMidiInstrument::kDefaultVolume;
    EXPECT_EQ(pStrip->Form()->labelVolume->text(), QString::number(nShownVolume));
    EXPECT_EQ(pInstrument->GetVolume(), nShownVolume);
    EXPECT_EQ(pStrip->Form()->labelPan->text(), QString("0"));
    // Redo shows the step's value again.
    ASSERT_TRUE(pDocument->GetHistory().Redo());
    // Redo goes forward by one step from the start, so it brings 90 and not the last value, 80.
    EXPECT_EQ(pStrip->Form()->labelVolume->text(), QString("90"));

    // The console follows the document opened now: no strip of it is used.
    CQuavermill4Doc* pReread = m_scene.Open(strPath.toStdString());
    ASSERT_NE(pReread, nullptr);
    CMidi* pRereadMidi = pReread->GetMidi();
    bool bFound = false;
    for (const CMidiTrack* pTrack = pRereadMidi->GetFirstTrack(); pTrack != nullptr;
         pTrack = pRereadMidi->GetNextTrack(pTrack))
        bFound = bFound || (StartController(pTrack, nullptr, 7) == 80 && StartController(pTrack, nullptr, 10) == 30);
    EXPECT_TRUE(bFound);
}

TEST_F(MidiConsoleTest, AScoreStripsVolumeIsAControllerMarkAtTheStartOfItsStaff)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    CTrPlayCtrls* pStrip = Strips(pConsole).front();
    CMidiInstrument* pInstrument = pStrip->GetInstrument();
    ASSERT_NE(pInstrument, nullptr);
    ASSERT_NE(pInstrument->GetStaff(), nullptr);
    // Marks are looked for in measure 0 of the instrument's staff, where the strip writes them.
    CMeasure* pFirst = pInstrument->GetStaff()->GetMeasure(0);
    ASSERT_NE(pFirst, nullptr);
    // Reads the chunks anew at each call, so the one lambda serves before, after and once undone.
    // It looks at entry 0 of each control chunk and gives the coarse value.
    const auto marks = [pFirst] {
        std::vector<std::pair<int, int>> found; // controller, value
        for (CMeasureChunk* pChunk : pFirst->GetChunks())
            if (auto* pMark = dynamic_cast<CControlEvChunk*>(pChunk))
                found.emplace_back(pMark->GetController(0), pMark->GetValue(0) >> 7);
        return found;
    };
    const auto before = marks();
    const QString strVolumeBefore = pStrip->Form()->labelVolume->text();

    pStrip->Form()->sliderVolume->setValue(70);
    pStrip->Form()->sliderVolume->setValue(75);
    std::vector<std::pair<int, int>> expected = before;
    // Two moves leave one mark with the later value, placed after those that were there.
    expected.emplace_back(7, 75);
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(pInstrument->GetVolume(), 75);
    // The MIDI model must follow the change to the score, or playback would keep the old volume.
    EXPECT_EQ(StartController(pStrip->GetTrack(), nullptr, 7), 75);

    ASSERT_TRUE(pDocument->GetHistory().Undo());
    EXPECT_EQ(pStrip->Form()->labelVolume->text(), QString("70"));
    // The second undo takes the mark itself away, since the first move had created it.
    ASSERT_TRUE(pDocument->GetHistory().Undo());
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(pStrip->Form()->labelVolume->text(), strVolumeBefore);
}

TEST_F(MidiConsoleTest, APianoRollBroughtToTheFrontTurnsTheConsolesToItsDocument)
{
    CQuavermill4Doc* pScore = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pScore, nullptr);
    CMidiConsole* pConsole = OpenConsole(pScore);
    ASSERT_NE(pConsole, nullptr);
    pConsole->SetNotifyDocumentOnClose(false);
    CQuavermill4Doc* pOther = m_scene.Open(ConsoleMidiFile("test-2-tracks-type-1.mid"));
    ASSERT_NE(pOther, nullptr);
    ProcessPendingEvents();
    // Opening a document already turns the console to it, so the console must be brought back from
    // there by the roll alone.
    ASSERT_EQ(pConsole->GetMidi(), pOther->GetMidi());

    CFrameWnd* pRoll = OpenPianoRoll(pScore, GetPianoRollTemplate());
    ASSERT_NE(pRoll, nullptr);
    pRoll->ActivateFrame(SW_SHOWNORMAL);
    ProcessPendingEvents();
    // The same console object is turned to the other model and not closed and opened again.
    EXPECT_EQ(CMidiConsole::GetOpen(), pConsole);
    EXPECT_EQ(pConsole->GetMidi(), pScore->GetMidi());
    // The strips are made anew for the model shown now.
    EXPECT_EQ(Strips(pConsole).size(), size_t(InstrumentsOfTracks(pScore->GetMidi())));
}

TEST_F(MidiConsoleTest, EscapeClosesTheConsole)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack. It goes straight
    // to the window and needs no keyboard focus.
    QCoreApplication::sendEvent(pConsole->GetSafeHwnd(), &escape);
    ProcessPendingEvents();
    EXPECT_EQ(CMidiConsole::GetOpen(), nullptr);
}

TEST_F(MidiConsoleTest, ClosingTheConsoleOfAMidiFileOffersItsConversion)
{
    CQuavermill4Doc* pDocument = m_scene.Open(ConsoleMidiFile("test-2-tracks-type-1.mid"));
    ASSERT_NE(pDocument, nullptr);
    // The conversion is offered for a document with a MIDI model and no score.
    ASSERT_EQ(pDocument->GetScore(), nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    const std::vector<CTrPlayCtrls*> strips = Strips(pConsole);
    ASSERT_FALSE(strips.empty());
    // No score: names are typed, and there is nothing to lock.
    EXPECT_FALSE(strips[0]->Form()->lineEditPartName->isHidden());
    EXPECT_TRUE(strips[0]->Form()->checkBoxLock->isHidden());
    EXPECT_TRUE(pConsole->Form()->channelsWidget->Form()->frameLock->isHidden());
    EXPECT_TRUE(pConsole->Form()->channelsWidget->Form()->btnPartName->isHidden());

    QString strOffered;
    // Must be set up before Close, because a modal dialog holds the calling code until it ends.
    // The timer fires inside the dialog's own event loop and closes it.
    QTimer::singleShot(0, [&strOffered] {
        // With no dialog open the title stays empty, and the comparison at the end fails.
        if (QWidget* pDialog = QApplication::activeModalWidget()) {
            strOffered = pDialog->windowTitle();
            pDialog->close();
        }
    });
    pConsole->Close();
    ProcessPendingEvents();
    EXPECT_EQ(CMidiConsole::GetOpen(), nullptr);
    EXPECT_EQ(strOffered, QString("MIDI To ROZ"));
}

TEST_F(MidiConsoleTest, TheConsoleSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    // Installed before the console is created, so that its texts are translated as they are set.
    QCoreApplication::installTranslator(&translator);
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    EXPECT_EQ(pConsole->GetSafeHwnd()->windowTitle(), QString("MIDI-Konsole"));
    EXPECT_EQ(pConsole->Form()->labelVol->text(), QString("Gesamtlautstärke"));
    EXPECT_EQ(pConsole->Form()->channelsWidget->Form()->labelVolume->text(), QString("Lautstärke"));
    qv::testing::KeepWindowShot(pConsole->GetSafeHwnd(), "MidiConsole_de");
    // The console is closed while the translator, a local of this test, is still installed.
    pConsole->SetNotifyDocumentOnClose(false);
    pConsole->Close();
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(MidiConsoleTest, NoConsoleModelOrPlayerIsTolerated)
{
    // No console is open at this point, so the three calls have nothing to act on and must simply
    // return.
    UpdateMidiConsole(nullptr, CMidiConsole::kHintPlayState, nullptr);
    UpdateMidiConsolePosition(nullptr);
    CMidiConsole::ForgetModel(nullptr);
    CQuavermill4Doc orphan;
    CMidiConsole::Toggle(&orphan); // no model: nothing opens
    EXPECT_EQ(CMidiConsole::GetOpen(), nullptr);

    // Built directly because Toggle opens nothing without a model; this way the handlers below run
    // with neither model nor player.
    auto* pConsole = new CMidiConsole(nullptr);
    ASSERT_TRUE(pConsole->Create(CMidiConsole::IDD, nullptr));
    // Hint codes sent with no document and no data, to a console that has no strips.
    for (int nCode : {0, 5, 13, 14, 15, 16, 17, 18, 12})
        UpdateMidiConsole(nullptr, nCode, nullptr);
    pConsole->OnPlay();
    pConsole->OnStop();
    pConsole->OnRestoreDefaults();
    // Steps the position slider though there is nothing to play.
    pConsole->Form()->sliderFastFrwd->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_TRUE(pConsole->GetStrips().GetStrips().empty());
    pConsole->Close();
    ProcessPendingEvents();
    EXPECT_EQ(CMidiConsole::GetOpen(), nullptr);
}

// A name picked in a strip's box is matched without regard to case. A template's name gives the
// staff that template, and another staff's name gives it that staff's programs.
TEST_F(MidiConsoleTest, APartNameChosenInTheBoxBringsItsTemplatesOrItsStaffsSound)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidiConsole* pConsole = OpenConsole(pDocument);
    ASSERT_NE(pConsole, nullptr);
    const std::vector<CTrPlayCtrls*> strips = Strips(pConsole);
    ASSERT_GE(strips.size(), 2u);
    CTrPlayCtrls* pStrip = strips.back();
    CStaff* pStaff = pStrip->GetInstrument()->GetStaff();
    CStaff* pFirstStaff = strips.front()->GetInstrument()->GetStaff();
    // With one and the same staff the second half would compare it with itself.
    ASSERT_TRUE(pStaff != nullptr && pFirstStaff != nullptr && pStaff != pFirstStaff);
    // The program of each voice of a staff in order, so that two staves can be compared as a
    // whole.
    const auto programs = [](CStaff* pOf) {
        std::vector<int> found;
        for (int nVoice = 0; nVoice < CStaff::kVoices; ++nVoice)
            found.push_back(pOf->GetVoiceInstrument(nVoice)->GetProgram());
        return found;
    };
    const CString strOldName = pStaff->GetName();
    const int nOldTemplate = pStaff->GetTemplate();
    const std::vector<int> oldPrograms = programs(pStaff);
    const int nSteps = pDocument->GetHistory().GetUndoCount();

    // A template's name in other letters: the staff takes the template,
    // its spelling and its program, in one step.
    const CInstrumentTemplateSet& templates = pDocument->GetScore()->GetInstrumentTemplates();
    // Takes the first template that isn't percussion and whose program differs from the one voice
    // 0 has now; otherwise the change couldn't be seen in the programs. -1 means none was found.
    int nTemplate = -1;
    for (int i = 0; i < templates.GetCount() && nTemplate < 0; ++i)
        if (templates.GetTemplate(i).percussion == 0 && templates.GetTemplate(i).program != oldPrograms[0])
            nTemplate = i;
    ASSERT_GE(nTemplate, 0);
    const InstrumentTemplate& chosen = templates.GetTemplate(nTemplate);
    // Typed in capitals, while the staff must end up with the template's own spelling.
    pStrip->Form()->cbPartName->setCurrentText(QString::fromUtf8(chosen.name).toUpper());
    EXPECT_EQ(pStaff->GetTemplate(), nTemplate);
    EXPECT_STREQ(pStaff->GetName().GetString(), chosen.name);
    // Round brackets make this kVoices copies of the program; all voices of the staff take it.
    EXPECT_EQ(programs(pStaff), std::vector<int>(CStaff::kVoices, chosen.program));
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), nSteps + 1);
    // One undo must bring back template, name and programs together.
    ASSERT_TRUE(pDocument->GetHistory().Undo());
    EXPECT_EQ(pStaff->GetTemplate(), nOldTemplate);
    EXPECT_STREQ(pStaff->GetName().GetString(), strOldName.GetString());
    EXPECT_EQ(programs(pStaff), oldPrograms);

    // Another staff's name: the staff plays as that one does.
    ASSERT_FALSE(pFirstStaff->GetName().IsEmpty());
    // Changes voice 0 alone, so the first staff's sound is sure to come from its voices and not
    // from a template name.
    pFirstStaff->SetVoiceInstrumentUndoable(nullptr, 0, 40);
    const std::vector<int> firstPrograms = programs(pFirstStaff);
    ASSERT_NE(firstPrograms, oldPrograms);
    pStrip->Form()->cbPartName->setCurrentText(QString::fromUtf8(pFirstStaff->GetName().GetString()).toLower());
    EXPECT_EQ(programs(pStaff), firstPrograms);
    // The sound is taken over from the other staff, but the template isn't.
    EXPECT_EQ(pStaff->GetTemplate(), nOldTemplate);
}

TEST(MidiConsolePlacement, TheConsoleIsKeptInsideTheWorkArea)
{
    // A work area of 1600 x 1000, or one below a panel 30 high.
    const QRect screen(0, 0, 1600, 1000), belowPanel(0, 30, 1600, 970);
    // A frame, the area it must fit and the rectangle expected, each as position and size. The
    // text names the case when it fails.
    struct Case {
        const char* what;
        QRect frame, area, expected;
    };
    for (const Case& c : {
             // A frame that fits keeps its size and moves no further than needed: the right edge
             // allows x up to 1600 - 990 = 610, the bottom y up to 1000 - 154 = 846. A frame too
             // large is cut to the area, and an empty area leaves the frame as it is.
             Case{"inside: unchanged", {100, 100, 990, 154}, screen, {100, 100, 990, 154}},
             Case{"past the right edge: moved in whole", {5000, 100, 990, 154}, screen, {610, 100, 990, 154}},
             Case{"left of and below the area", {-300, 2000, 990, 154}, screen, {0, 846, 990, 154}},
             Case{"under the panel", {100, 0, 990, 154}, belowPanel, {100, 30, 990, 154}},
             Case{"larger than the area: made as large", {50, 50, 2000, 1200}, screen, {0, 0, 1600, 1000}},
             Case{"no work area: unchanged", {5000, 100, 990, 154}, QRect(), {5000, 100, 990, 154}},
         })
        EXPECT_EQ(KeepInsideWorkArea(c.frame, c.area), c.expected) << c.what;
}

} // namespace
} // namespace qv
