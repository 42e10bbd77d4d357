// The main menus with a score open: every item is a real command, the
// commands a musician reaches every day do their work instead of saying
// they are not there yet, Score Properties... brings up the score's context
// menu, Hidden Symbols shows its state on the ribbon, and MIDI Panic
// silences what sounds.
#include "AppTestSupport.h"

#include "Shell/MainFrm.h"
#include "Shell/MenuTables.h"
#include "MIDI/MidiPlayback.h"
#include "MIDI/Timer/Timer16.h"
#include "Shell/Quavermill4.h"
#include "Score/Pagging/ScoreContext.h"
#include "UI/BlueTabBar.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/ProxyStyles.h"
#include "UI/QVToolBtn.h"
#include "UI/Quavermill4View.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>

using namespace qv;
using qv::testing::RunPostedTasks;
using qv::testing::CommandAction;
using qv::testing::TheApp;

namespace {

void CollectItemTexts(QMenu* pMenu, QStringList& texts)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->menu() != nullptr)
            CollectItemTexts(pAction->menu(), texts);
        else if (!pAction->isSeparator())
            texts.append(pAction->text());
    }
}

// Runs the command and answers whatever it opens as a user backing out
// would; the texts of the message boxes that came up.
QStringList TriggerAndBackOut(int nID)
{
    QStringList boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || !pModal->isVisible())
            return;
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            boxes.append(pBox->text());
            QAbstractButton* pButton = pBox->escapeButton();
            if (pButton == nullptr && !pBox->buttons().isEmpty())
                pButton = pBox->buttons().last();
            if (pButton != nullptr)
                pButton->click();
            return;
        }
        pModal->close();
    });
    closer.start(10);
    CommandAction(nID)->trigger();
    RunPostedTasks();
    closer.stop();
    if (QWidget* pPopup = QApplication::activePopupWidget())
        pPopup->close();
    return boxes;
}

class MenuCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::testing::NewScoreDocument();
        ASSERT_EQ(TheApp().CountDocuments(1), 1u);
    }
    void TearDown() override
    {
        TheApp().CloseAllDocuments(FALSE);
        RunPostedTasks();
    }
    static CQuavermill4View* ActiveScoreView()
    {
        return dynamic_cast<CQuavermill4View*>(QVQtAction::ResolveTarget(kCommandLevelView));
    }
};

TEST_F(MenuCommandsTest, EveryItemOfTheMainMenusIsACommand)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    // The image editor's and the MIDI windows' bars too: each item has its command.
    for (UINT nBar : {IDR_MENU_NO_DOCUMENT, IDR_MENU_SCORE, IDR_MENU_IMAGE, IDR_MENU_MIDI, IDR_MENU_KARAOKE}) {
        SCOPED_TRACE(nBar);
        QStringList texts;
        for (QMenu* pMenu : pFrame->GetMenusForId(nBar))
            CollectItemTexts(pMenu, texts);
        EXPECT_GT(texts.size(), 10);
        EXPECT_FALSE(texts.contains("NotImpl"));
    }
}

TEST_F(MenuCommandsTest, TheEverydayMenuCommandsDoTheirWorkInsteadOfSayingTheyAreMissing)
{
    // File, Edit, View, Playback, Window and Help items of the score window
    // that open their dialog or act (a dialog is backed out of at once).
    const int kCommands[] = {
        32818, // Page Setup...
        32819, // System Manager...
        32821, // Score Properties...
        32820, // Score Structure...
        32947, // Format Score...
        35025, // Staff Spacing...
        33212, // Text Styles...
        32939, // Part Linking...
        32945, // Bracketing...
        906,   // Add empty pages...
        32853, // Unify Signatures...
        32888, // Score Header...
        32889, // Default Tempo...
        33174, // Automatic Drum Track...
        149,   // Guitar Chord Library...
        32851, // Transpose...
        35024, // Document Preferences...
        35023, // Program Preferences...
        32876, // Go To...
        22433, // Playback Setup...
        22444, // MIDI Panic
        32899, // Task Window...
        57664, // About
    };
    CMainFrame* pFrame = TheApp().GetMainFrame();
    for (int nID : kCommands) {
        SCOPED_TRACE(nID);
        GetCommandRegistry().UpdateAllActions();
        ASSERT_TRUE(CommandAction(nID)->isEnabled());
        pFrame->statusBar()->clearMessage();
        const QStringList boxes = TriggerAndBackOut(nID);
        const QString strMessage = pFrame->statusBar()->currentMessage();
        EXPECT_FALSE(strMessage.endsWith(" not implemented.")) << strMessage.toStdString();
        EXPECT_NE(strMessage, "This command is not available.");
        EXPECT_FALSE(boxes.contains("Not implemented yet. ")) << nID;
        ASSERT_EQ(TheApp().CountDocuments(1), 1u);
    }
}

TEST_F(MenuCommandsTest, ScorePropertiesShowsTheScoreContextMenuWhereThePointerIsOrInsideTheView)
{
    CQuavermill4View* pView = ActiveScoreView();
    ASSERT_NE(pView, nullptr);
    QWidget* pWidget = pView->GetSafeHwnd();
    const QRect viewOnScreen(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size());
    ASSERT_FALSE(viewOnScreen.isEmpty());

    const struct {
        QPoint pointer;
        QPoint expected; // where the menu's corner goes
    } kCases[] = {
        {viewOnScreen.center(), viewOnScreen.center()},
        {viewOnScreen.topLeft() - QPoint(300, 300), viewOnScreen.topLeft()}, // over the menu bar, say
    };
    for (const auto& entry : kCases) {
        QCursor::setPos(entry.pointer);
        CommandAction(32821)->trigger();
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(pMenu->pos(), entry.expected);
        ASSERT_NE(pMenu->findChild<QLabel*>(), nullptr);
        EXPECT_EQ(pMenu->findChild<QLabel*>()->text(), "Score Properties");
        QStringList texts;
        CollectItemTexts(pMenu, texts);
        for (const char* pszItem : {"Line/Staff Spacing...", "Add empty pages...", "Insert above", "Go To..."})
            EXPECT_TRUE(texts.contains(pszItem)) << pszItem;
        pMenu->close();
        RunPostedTasks();
    }
}

TEST_F(MenuCommandsTest, MidiPanicSilencesAHeldNote)
{
    CMidiPlayback* pPlayback = GetMidiPlayback();
    constexpr int kMiddleC = 60;
    pPlayback->PlayNote(kMiddleC, 0, nullptr, 1); // held, as while a note is dragged
    ASSERT_TRUE(pPlayback->IsPreviewSounding());
    const bool bKeyTracked = IsKeySounding16(CMidiPlayback::kDefaultPreviewPort, 0, kMiddleC);

    CommandAction(22444)->trigger();
    EXPECT_FALSE(pPlayback->IsPreviewSounding());
    EXPECT_FALSE(pPlayback->IsPlaying());
    if (bKeyTracked) {
        EXPECT_FALSE(IsKeySounding16(CMidiPlayback::kDefaultPreviewPort, 0, kMiddleC));
    }
    EXPECT_TRUE(TheApp().GetMainFrame()->statusBar()->currentMessage().isEmpty());
}

TEST_F(MenuCommandsTest, HiddenSymbolsShowsOnEveryRibbonButtonWhetherItIsOn)
{
    CBlueTabBar* pRibbon = TheApp().GetMainFrame()->GetRibbon();
    std::vector<CQVToolBtn*> buttons;
    for (int nPage = 1; nPage <= 32; nPage <<= 1) {
        if (CQVToolBtn* pButton = pRibbon->FindButton(nPage, 33159))
            buttons.push_back(pButton);
    }
    ASSERT_EQ(buttons.size(), 2u); // Note Editor and Tools
    const auto pictures = [](const CQVToolBtn* pButton) { return pButton->GetIconStyle()->GetPictures(); };
    const auto off = pictures(buttons.front());
    // A button showing the hidden objects' picture, for comparison.
    CQVToolBtn shown(CSize(buttons.front()->width(), buttons.front()->height()), 33162, nullptr, 0, false);

    // The hint box that explains the mode has only OK, which a test cannot
    // back out of; it has its own test in the ribbon tests.
    IPropertiesOwner* pProperties = TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    constexpr PropertyId kHiddenSymbolsHint = 1061;
    const BOOL bHint = pProperties->GetLocalBool(kHiddenSymbolsHint);
    pProperties->SetLocalBool(kHiddenSymbolsHint, FALSE);

    TriggerAndBackOut(33159); // on
    for (CQVToolBtn* pButton : buttons) {
        EXPECT_EQ(pictures(pButton), pictures(&shown));
        EXPECT_EQ(pButton->GetCommandId(), 33159);
    }
    TriggerAndBackOut(33159); // off
    for (CQVToolBtn* pButton : buttons)
        EXPECT_EQ(pictures(pButton), off);
    EXPECT_NE(off, pictures(&shown));
    pProperties->SetLocalBool(kHiddenSymbolsHint, bHint);

    // The velocity curve turns the mode on and off with it.
    TriggerAndBackOut(32988);
    ASSERT_NE(GetPaletteManager().GetMode() & PM_HIDDEN_SYMBOLS, 0u);
    for (CQVToolBtn* pButton : buttons)
        EXPECT_EQ(pictures(pButton), pictures(&shown));
    TriggerAndBackOut(32988);
    ASSERT_EQ(GetPaletteManager().GetMode() & PM_HIDDEN_SYMBOLS, 0u);
    for (CQVToolBtn* pButton : buttons)
        EXPECT_EQ(pictures(pButton), off);
}

TEST_F(MenuCommandsTest, TheVoiceButtonsShowTheCurrentVoiceAndTheVoiceMenuOpensUnderTheirButton)
{
    CMainFrame* pFrame = TheApp().GetMainFrame();
    CBlueTabBar* pRibbon = pFrame->GetRibbon();
    const auto pictures = [](const CQVToolBtn* pButton) { return pButton->GetIconStyle()->GetPictures(); };
    // The pictures of a ribbon button showing the command's own icons.
    const auto picturesOf = [&](int nCommand) {
        const CQVToolBtn* pButton = pRibbon->FindButton(2, 32839);
        CQVToolBtn shown(CSize(pButton->width(), pButton->height()), nCommand, nullptr, 0, false);
        return pictures(&shown);
    };
    const auto buttonsOf = [&](int nCommand) {
        std::vector<CQVToolBtn*> buttons;
        for (int nPage = 1; nPage <= 32; nPage <<= 1) {
            if (CQVToolBtn* pButton = pRibbon->FindButton(nPage, nCommand))
                buttons.push_back(pButton);
        }
        return buttons;
    };
    IPropertiesOwner* pProperties = TheApp().GetAppProperties();
    constexpr PropertyId kVoiceColouring = 160;
    const DWORD nColouring = pProperties->GetDword(kVoiceColouring);
    ASSERT_EQ(buttonsOf(32839).size(), 2u); // Note Editor and Tools
    ASSERT_EQ(buttonsOf(33189).size(), 2u);
    EXPECT_NE(picturesOf(32839), picturesOf(647906));
    EXPECT_NE(picturesOf(33189), picturesOf(647958));

    const struct {
        int nCommand;            // what the user picks
        int nVoicePicture;       // on Voice Color
        int nVisibilityPicture;  // on Voice Visibility
    } kSteps[] = {
        {64754, 32839, 33189},  // voice 1, coloured by voice
        {64755, 647906, 33189}, {64756, 647907, 33189}, {64757, 647908, 33189},
        {115, 647908, 647958},  // Black Voices: the voice stays
        {64754, 32839, 647958}, {117, 32839, 33189},
    };
    // A new score starts on voice 1, as its button shows (it started on
    // voice 2).
    ASSERT_NE(ActiveScoreView(), nullptr);
    EXPECT_EQ(ActiveScoreView()->GetContext()->GetCurrentVoice(), 1);
    for (const CQVToolBtn* pButton : buttonsOf(32839))
        EXPECT_EQ(pictures(pButton), picturesOf(32839));
    TriggerAndBackOut(116); // Color by Voice
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.nCommand);
        TriggerAndBackOut(step.nCommand);
        for (const CQVToolBtn* pButton : buttonsOf(32839)) {
            EXPECT_EQ(pictures(pButton), picturesOf(step.nVoicePicture));
            EXPECT_EQ(pButton->GetCommandId(), 32839);
        }
        for (const CQVToolBtn* pButton : buttonsOf(33189))
            EXPECT_EQ(pictures(pButton), picturesOf(step.nVisibilityPicture));
    }

    // Voice Color needs colouring by voice; its menu drops from the button
    // of the current page, and from the pointer where the page has none.
    TriggerAndBackOut(116);
    pRibbon->SetCurrentPage(2);
    GetCommandRegistry().UpdateAllActions();
    ASSERT_TRUE(CommandAction(32839)->isEnabled());
    const CRect rect = pFrame->GetVoiceButtonRect();
    const QWidget* pButton = pRibbon->FindButton(2, 32839);
    EXPECT_EQ(QPoint(rect.left, rect.top), pButton->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(rect.Width(), pButton->width());
    CommandAction(32839)->trigger();
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->pos(), QPoint(rect.left, rect.bottom));
    pMenu->close();
    pRibbon->SetCurrentPage(1);
    EXPECT_TRUE(pFrame->GetVoiceButtonRect().IsRectEmpty());
    RunPostedTasks();
    GetPaletteManager().SetModeFlags(PM_VOICE, 0);
    pProperties->SetDword(kVoiceColouring, nColouring);
}

} // namespace
