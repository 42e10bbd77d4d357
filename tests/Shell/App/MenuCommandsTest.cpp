// The main menus with a score open: every item is a real command, the
// commands a musician reaches every day do their work instead of saying
// they are not there yet, Score Properties... brings up the score's context
// menu, Hidden Symbols shows its state on the ribbon, and MIDI Panic
// silences what sounds.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Ids/ResourceIds.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "Shell/MainFrm.h"
#include "Shell/MenuTables.h"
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
        ID_PAGE_SETUP, // Page Setup...
        ID_SYSTEM_MANAGER, // System Manager...
        ID_SCORE_PROPERTIES, // Score Properties...
        ID_SCORE_STRUCTURE, // Score Structure...
        ID_FORMAT_SCORE, // Format Score...
        ID_STAFF_SPACING, // Staff Spacing...
        ID_TEXT_STYLES, // Text Styles...
        ID_PART_LINKING, // Part Linking...
        ID_BRACKETING, // Bracketing...
        ID_ADD_EMPTY_PAGES,   // Add empty pages...
        ID_UNIFY_SIGNATURES, // Unify Signatures...
        ID_SCORE_HEADER, // Score Header...
        ID_DEFAULT_TEMPO, // Default Tempo...
        ID_AUTOMATIC_DRUM_TRACK, // Automatic Drum Track...
        ID_GUITAR_CHORD_LIBRARY,   // Guitar Chord Library...
        ID_TRANSPOSE, // Transpose...
        ID_DOCUMENT_PREFERENCES, // Document Preferences...
        ID_PROGRAM_PREFERENCES, // Program Preferences...
        ID_GO_TO, // Go To...
        ID_PLAYBACK_SETUP, // Playback Setup...
        ID_MIDI_PANIC, // MIDI Panic
        ID_TASK_WINDOW, // Task Window...
        ID_APP_ABOUT, // About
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
        CommandAction(ID_SCORE_PROPERTIES)->trigger();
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

    CommandAction(ID_MIDI_PANIC)->trigger();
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
        if (CQVToolBtn* pButton = pRibbon->FindButton(nPage, ID_HIDDEN_SYMBOLS))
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

    TriggerAndBackOut(ID_HIDDEN_SYMBOLS); // on
    for (CQVToolBtn* pButton : buttons) {
        EXPECT_EQ(pictures(pButton), pictures(&shown));
        EXPECT_EQ(pButton->GetCommandId(), ID_HIDDEN_SYMBOLS);
    }
    TriggerAndBackOut(ID_HIDDEN_SYMBOLS); // off
    for (CQVToolBtn* pButton : buttons)
        EXPECT_EQ(pictures(pButton), off);
    EXPECT_NE(off, pictures(&shown));
    pProperties->SetLocalBool(kHiddenSymbolsHint, bHint);

    // The velocity curve turns the mode on and off with it.
    TriggerAndBackOut(ID_VELOCITY_CURVE);
    ASSERT_NE(GetPaletteManager().GetMode() & PM_HIDDEN_SYMBOLS, 0u);
    for (CQVToolBtn* pButton : buttons)
        EXPECT_EQ(pictures(pButton), pictures(&shown));
    TriggerAndBackOut(ID_VELOCITY_CURVE);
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
        const CQVToolBtn* pButton = pRibbon->FindButton(2, ID_VOICE_COLOUR);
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
    ASSERT_EQ(buttonsOf(ID_VOICE_COLOUR).size(), 2u); // Note Editor and Tools
    ASSERT_EQ(buttonsOf(ID_VOICE_VISIBILITY).size(), 2u);
    EXPECT_NE(picturesOf(ID_VOICE_COLOUR), picturesOf(647906));
    EXPECT_NE(picturesOf(ID_VOICE_VISIBILITY), picturesOf(647958));

    const struct {
        int nCommand;            // what the user picks
        int nVoicePicture;       // on Voice Color
        int nVisibilityPicture;  // on Voice Visibility
    } kSteps[] = {
        {ID_SET_VOICE_1, ID_VOICE_COLOUR, ID_VOICE_VISIBILITY},  // voice 1, coloured by voice
        {ID_SET_VOICE_2, 647906, ID_VOICE_VISIBILITY},
        {ID_SET_VOICE_3, 647907, ID_VOICE_VISIBILITY},
        {ID_SET_VOICE_4, 647908, ID_VOICE_VISIBILITY},
        {ID_VOICE_COLOURING_BLACK, 647908, 647958},  // Black Voices: the voice stays
        {ID_SET_VOICE_1, ID_VOICE_COLOUR, 647958},
        {ID_VOICE_COLOURING_BY_PART, ID_VOICE_COLOUR, ID_VOICE_VISIBILITY},
    };
    // A new score starts on voice 1, as its button shows (it started on
    // voice 2).
    ASSERT_NE(ActiveScoreView(), nullptr);
    EXPECT_EQ(ActiveScoreView()->GetContext()->GetCurrentVoice(), 1);
    for (const CQVToolBtn* pButton : buttonsOf(ID_VOICE_COLOUR))
        EXPECT_EQ(pictures(pButton), picturesOf(ID_VOICE_COLOUR));
    TriggerAndBackOut(ID_VOICE_COLOURING_BY_VOICE); // Color by Voice
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.nCommand);
        TriggerAndBackOut(step.nCommand);
        for (const CQVToolBtn* pButton : buttonsOf(ID_VOICE_COLOUR)) {
            EXPECT_EQ(pictures(pButton), picturesOf(step.nVoicePicture));
            EXPECT_EQ(pButton->GetCommandId(), ID_VOICE_COLOUR);
        }
        for (const CQVToolBtn* pButton : buttonsOf(ID_VOICE_VISIBILITY))
            EXPECT_EQ(pictures(pButton), picturesOf(step.nVisibilityPicture));
    }

    // Voice Color needs colouring by voice; its menu drops from the button
    // of the current page, and from the pointer where the page has none.
    TriggerAndBackOut(ID_VOICE_COLOURING_BY_VOICE);
    pRibbon->SetCurrentPage(2);
    GetCommandRegistry().UpdateAllActions();
    ASSERT_TRUE(CommandAction(ID_VOICE_COLOUR)->isEnabled());
    const CRect rect = pFrame->GetVoiceButtonRect();
    const QWidget* pButton = pRibbon->FindButton(2, ID_VOICE_COLOUR);
    EXPECT_EQ(QPoint(rect.left, rect.top), pButton->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(rect.Width(), pButton->width());
    CommandAction(ID_VOICE_COLOUR)->trigger();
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
