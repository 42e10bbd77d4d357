// The mini console bound to a score's model: the measure box and the
// position slider move playback to the start of a measure while stopped
// and leave it alone while it plays; a console without model does nothing.
// And the console and the floating mini console as real X windows, their
// pictures kept to be looked at.
#include "../DrivenPlaybackFixture.h"
#include "../ScoreWindowKit.h"
#include "Ids/PropertyIds.h"

#include "MIDI/Midi.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "Score/ApplicationProperty.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/Consoles/MiniConsole.h"
#include "UI/Theme.h"

#include "ui_MiniConsole.h"
#include "ui_MiniConsoleWidget.h"

#include "XvfbRerun.h"

#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSpinBox>

#include <memory>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

class MiniConsoleTest : public qv::testing::DrivenPlaybackFixture {
protected:
    ScoreWindowScene m_scene{1400, 1000};
};

TEST_F(MiniConsoleTest, TheMeasureBoxSeeksToItsMeasureOnlyWhileStopped)
{
    CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("45a-SimpleRepeat.xml"));
    ASSERT_NE(pDocument, nullptr);
    CMidi* pMidi = pDocument->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    CQVMiniConsole console(nullptr);
    ASSERT_TRUE(console.Create(CQVMiniConsole::IDD, nullptr));
    CQVMiniConsoleWidget* pPanel = console.CreateWidget(nullptr);
    CQVMiniConsole::SetMidi(pMidi);
    ASSERT_EQ(CQVMiniConsole::GetBoundMidi(), pMidi);
    EXPECT_EQ(pPanel->Form()->spinBox->minimum(), 1);
    EXPECT_GE(pPanel->Form()->spinBox->maximum(), 2);

    const int nSecond = pMidi->BarBeatTickToTime(1, 0, 0);
    pPanel->Form()->spinBox->setValue(2);
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
    EXPECT_EQ(pPlayer->GetPosition(), nSecond);
    EXPECT_EQ(console.GetCurrentMeasure(), 1);
    // Every panel shows it, the floating window's too.
    EXPECT_EQ(pPanel->Form()->sliderMeasure->GetValue(), nSecond);
    EXPECT_EQ(console.GetFloatingWidget()->Form()->spinBox->value(), 2);

    // A position inside the first measure seeks to its start.
    pPanel->Form()->sliderMeasure->SetValue(pMidi->GetDivision(), false);
    EXPECT_EQ(pPlayer->GetPosition(), 0);
    EXPECT_EQ(pPanel->Form()->spinBox->value(), 1);

    pDocument->OnPlayPause();
    ASSERT_TRUE(pMidi->IsPlaying());
    pPanel->Form()->spinBox->setValue(2);
    EXPECT_EQ(pPlayer->GetPosition(), 0);
    pDocument->OnStop();
    delete pPanel;
    CQVMiniConsole::SetMidi(nullptr);
}

TEST_F(MiniConsoleTest, WithoutAModelNothingMoves)
{
    CQVMiniConsole console(nullptr);
    ASSERT_TRUE(console.Create(CQVMiniConsole::IDD, nullptr));
    CQVMiniConsole::SetMidi(nullptr);
    console.SetPosition(480);
    console.OnMeasureNumberChanged(3);
    console.OnPlayPosition(nullptr);
    console.OnPlay();
    EXPECT_EQ(console.GetCurrentMeasure(), 0);
    EXPECT_EQ(console.GetFloatingWidget()->Form()->spinBox->value(), 0);
}

// 41a in a window and the console command run on it; null when it did not open.
CQuavermill4Doc* OpenWithConsole(ScoreWindowScene& scene)
{
    CQuavermill4Doc* pDocument = scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
    if (pDocument == nullptr)
        return nullptr;
    pDocument->OnPlaybackConsole();
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    return pDocument;
}

// Under a virtual X server (test_ui_xvfb): the windows as the user sees them.
TEST(MidiConsoleXvfbTest, TheConsoleAndTheMiniConsoleOnScreen)
{
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    // In the program's light theme, as the user sees them; the palette it
    // sets comes back afterwards.
    const QPalette palette = QApplication::palette();
    std::unique_ptr<CTheme> pTheme = CreateApplicationTheme(false);
    {
        ScoreWindowScene scene(1400, 1000);
        CQuavermill4Doc* pDocument = OpenWithConsole(scene);
        ASSERT_NE(pDocument, nullptr);
        CMidiConsole* pConsole = CMidiConsole::GetOpen();
        ASSERT_NE(pConsole, nullptr);
        qv::testing::KeepWindowShot(pConsole->GetSafeHwnd(), "MidiConsole.xvfb");

        CQVMiniConsole mini(nullptr);
        ASSERT_TRUE(mini.Create(CQVMiniConsole::IDD, nullptr));
        CQVMiniConsole::SetMidi(pDocument->GetMidi());
        mini.SetShown(true);
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        EXPECT_TRUE(mini.GetSafeHwnd()->isVisible());
        qv::testing::KeepWindowShot(mini.GetSafeHwnd(), "MiniConsole.xvfb");
        mini.SetShown(false);
        CQVMiniConsole::SetMidi(nullptr);
        pConsole->SetNotifyDocumentOnClose(false);
        pConsole->Close();
        ProcessPendingEvents();
    }
    pTheme.reset();
    QApplication::setPalette(palette);
    QCoreApplication::instance()->removeEventFilter(&tasks);
}

// Under a virtual X server: a position saved on a larger screen would leave
// the console out of sight; it opens inside the screen's work area.
TEST(MidiConsoleXvfbTest, AConsoleSavedOffTheScreenOpensOnIt)
{
    QV_NEEDS_X_SERVER();
    GlobalEventFilter tasks;
    QCoreApplication::instance()->installEventFilter(&tasks);
    const int nSavedX = ApplicationIntProperty(PROP_PLAYBACK_CONSOLE_X, 100),
    nSavedY = ApplicationIntProperty(PROP_PLAYBACK_CONSOLE_Y, 100);
    SetApplicationIntProperty(1280, 5000);
    SetApplicationIntProperty(1281, 3000);
    {
        ScoreWindowScene scene(1400, 1000);
        CQuavermill4Doc* pDocument = OpenWithConsole(scene);
        ASSERT_NE(pDocument, nullptr);
        CMidiConsole* pConsole = CMidiConsole::GetOpen();
        ASSERT_NE(pConsole, nullptr);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = pConsole->GetSafeHwnd()->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " in " << area.width() << "x" << area.height();
        pConsole->SetNotifyDocumentOnClose(false);
        pConsole->Close();
        ProcessPendingEvents();
    }
    SetApplicationIntProperty(1280, nSavedX);
    SetApplicationIntProperty(1281, nSavedY);
    QCoreApplication::instance()->removeEventFilter(&tasks);
}

} // namespace
} // namespace qv
