// The mini console of the main window: its panels in the ribbon, the
// spring-loaded tempo slider's scale words while it is dragged and after it
// is let go, the toggle between the floating window and the panels, and
// transport buttons that wait for a score.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "MIDI/MidiChannelMap.h"
#include "Shell/MainFrm.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Shell/Quavermill4.h"
#include "UI/Consoles/MiniConsole.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <vector>

namespace qv {
namespace {

using qv::testing::RunPostedTasks;
using qv::testing::TheApp;

void MiniConsoleMouse(QWidget* pWidget, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPointF point(x, pWidget->height() / 2);
    QMouseEvent event(type, point, pWidget->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &event);
}

TEST(MiniConsole, TheRibbonsTempoSliderScalesTheTempoWhileHeldAndSpringsBackOnRelease)
{
    CQVMiniConsole* pConsole = TheApp().GetMainFrame()->GetMiniConsole();
    ASSERT_NE(pConsole, nullptr);
    ASSERT_FALSE(pConsole->GetWidgets().empty());
    auto* pTempo = pConsole->GetWidgets().front()->findChild<CQVMiniConsoleSlider*>("sliderTempo");
    ASSERT_NE(pTempo, nullptr);
    ASSERT_EQ(pTempo->GetValue(), 50);

    std::vector<DWORD> words;
    GetMidiChannelMap()->SetOutput([&words](DWORD dwMessage, DWORD) { words.push_back(dwMessage); });
    MiniConsoleMouse(pTempo, QEvent::MouseButtonPress, 60, Qt::LeftButton);
    EXPECT_TRUE(words.empty()); // a press alone moves nothing
    MiniConsoleMouse(pTempo, QEvent::MouseMove, -40, Qt::LeftButton);
    ASSERT_FALSE(words.empty());
    // Code 0x9D, denominator 100, numerator 300.
    EXPECT_EQ(words.back(), 0x9D000000u | 100u << 12 | 300u);
    EXPECT_EQ(pTempo->GetValue(), 0);
    MiniConsoleMouse(pTempo, QEvent::MouseButtonRelease, -40, Qt::NoButton);
    EXPECT_EQ(words.back(), 0x9D064064u);
    EXPECT_EQ(pTempo->GetValue(), 50);
    GetMidiChannelMap()->SetOutput(nullptr);

    EXPECT_EQ(CQVMiniConsole::TempoScaleWord(100), 0x9D000000u | 300u << 12 | 100u);
    EXPECT_EQ(CQVMiniConsole::TempoScaleWord(75), 0x9D000000u | 200u << 12 | 100u);
}

TEST(MiniConsole, TheToggleShowsTheFloatingWindowInPlaceOfTheRibbonPanels)
{
    CQVMiniConsole* pConsole = TheApp().GetMainFrame()->GetMiniConsole();
    ASSERT_NE(pConsole, nullptr);
    QVQtAction* pToggle = GetCommandRegistry().FindAction(ID_MINI_CONSOLE);
    ASSERT_NE(pToggle, nullptr);
    pConsole->SetShown(false);
    pToggle->trigger();
    RunPostedTasks();
    EXPECT_TRUE(pConsole->IsShown());
    EXPECT_TRUE(pConsole->GetSafeHwnd()->isVisible());
    EXPECT_EQ(pConsole->GetSafeHwnd()->windowTitle(), QString("Mini Console"));
    for (CQVMiniConsoleWidget* pPanel : pConsole->GetWidgets())
        EXPECT_TRUE(pPanel->isHidden());
    // Its close box hides it and brings the panels back.
    pConsole->GetSafeHwnd()->close();
    RunPostedTasks();
    EXPECT_FALSE(pConsole->IsShown());
    for (CQVMiniConsoleWidget* pPanel : pConsole->GetWidgets())
        EXPECT_FALSE(pPanel->isHidden());
}

TEST(MiniConsole, WithoutAScoreWindowTheTransportButtonsAreDisabled)
{
    GetCommandRegistry().UpdateAllActions();
    for (int nID : {ID_TRANSPORT_REWIND, ID_TRANSPORT_STOP, ID_TRANSPORT_PLAY}) {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        EXPECT_FALSE(pAction->isEnabled()) << nID;
    }
}

} // namespace
} // namespace qv
