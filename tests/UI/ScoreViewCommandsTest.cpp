// The score view's commands as the user reaches them: every id of the
// view's table is in the command registry with its row, update rule and
// default key; the palette keys and modes; the print preview and the way
// back; edits that undo to the very bytes of the score; and the input that
// must leave the score alone, also while the score plays.
#include "DrivenPlaybackFixture.h"
#include "Ids/CommandIds.h"
#include "ScoreWindowKit.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"

#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Score/GuitarChord.h"
#include "Score/Measure.h"
#include "Score/Operations/OpGuitarChord.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoRubato.h"
#include "Score/VerticalEvent.h"
#include "UI/MainWindow.h"
#include "UI/Palettes/PaletteBar.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/QVToolBtn.h"
#include "UI/ScoreViewOperations.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QShortcut>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <algorithm>
#include <set>
#include <vector>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::RozFixture;
using qv::testing::ScoreWindowMessages;
using qv::testing::ScoreWindowScene;

// The ids of the view's table, with whether the row carries an update rule.
struct ViewCommandRange {
    int nFirst;
    int nLast;
    bool bUpdate;
};

constexpr ViewCommandRange kViewCommandTable[] = {
    // File, print and export.
    {ID_FILE_SAVE, ID_FILE_SAVE_AS, true}, {ID_EXPORT_AUDIO, ID_EXPORT_AUDIO, true},
    {ID_EXPORT_MUSICXML, ID_EXPORT_MUSICXML, true}, {ID_EXPORT_PDF, ID_EXPORT_PDF, true},
    {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, true}, {ID_PRINT_PREVIEW, ID_PRINT_PREVIEW, true},
    {ID_MAIN_VIEW, ID_MAIN_VIEW, false},
    // Edit.
    {ID_EDIT_UNDO, ID_EDIT_REDO, true}, {ID_UNDO_LIST, ID_REDO_LIST, true}, {ID_EDIT_DELETE, ID_EDIT_DELETE, false},
    {ID_EDIT_COPY, ID_EDIT_CUT, false}, {ID_EDIT_PASTE, ID_EDIT_PASTE, false},
    {ID_EDIT_PASTE_REPLACE, ID_EDIT_PASTE_REPLACE, false}, {ID_EDIT_SELECT_ALL, ID_EDIT_SELECT_ALL, false},
    // Palette modes and input aids.
    {ID_MODE_INSERT, ID_MODE_INSERT, true}, {ID_MODE_INSERT_KEY, ID_MODE_INSERT_KEY, false},
    {ID_MODE_DELETE_BY_GROUP, ID_MODE_DELETE_BY_GROUP, true}, {ID_MODE_DELETE_KEY, ID_MODE_DELETE_KEY, false},
    {ID_MODE_SELECT, ID_MODE_SELECT, true}, {ID_MODE_NUDGE, ID_MODE_NUDGE, true}, {ID_ZOOM_TOOL, ID_ZOOM_TOOL, true},
    {ID_MODE_PROPERTIES, ID_MODE_PROPERTIES, true}, {IDCANCEL, IDCANCEL, false}, {ID_MODE_HAND, ID_MODE_HAND, true},
    {ID_HIDDEN_SYMBOLS, ID_HIDDEN_SYMBOLS, true}, {ID_AUTO_SPACING, ID_AUTO_BEAMING, true},
    {ID_VOICE_COLOUR, ID_VOICE_COLOUR, true}, {ID_VOICE_VISIBILITY, ID_VOICE_VISIBILITY, true},
    {ID_VOICE_COLOURING_BLACK, ID_VOICE_COLOURING_BY_PART, true}, {ID_SET_VOICE_1, ID_SET_VOICE_LAST, false},
    // Palette tools and bars.
    {kFirstPaletteTool, kLastPaletteTool + 1, true}, {ID_PROGRAM_CHANGE, ID_PROGRAM_CHANGE, true},
    {ID_BEAM_TOOL_KEY, ID_BEAM_TOOL_KEY, false},
    {ID_DOT_TOOL_KEY, ID_MULTIPLE_TIE_TOOL_KEY, false}, {ID_CLUSTER_TOOL_KEY, ID_CLUSTER_TOOL_KEY, false},
    {ID_SYMBOL_SELECTION, ID_SYMBOL_SELECTION, true}, {ID_LAST_USED_SYMBOLS, ID_LAST_USED_SYMBOLS, true},
    {ID_PALETTE_PAGE_FIRST, ID_PALETTE_PAGE_LAST, false},
    // Notation editing.
    {ID_BEAM_NOTES, ID_BEAM_NOTES, false}, {ID_FLIP_STEM, ID_FLIP_STEM, false},
    {ID_DELETE_ARTICULATIONS, ID_DELETE_ARTICULATIONS, false}, {ID_SPLIT_VOICES, ID_SPLIT_VOICES, false},
    {ID_VERTICAL_ALIGNMENT, ID_VERTICAL_ALIGNMENT, false}, {ID_SWAP_STEMS, ID_SWAP_STEMS, false},
    {ID_HALF_BEAM_DIRECTION, ID_HALF_BEAM_DIRECTION, false}, {ID_APPLY_AUTO_SPACING, ID_APPLY_AUTO_BEAMING, false},
    {ID_CHORDS_ALIGN, ID_CHORDS_ALIGN, true}, {ID_RESTORE_DEFAULT_VOICES, ID_RESTORE_DEFAULT_VOICES, true},
    {ID_UNIFY_SIGNATURES, ID_UNIFY_SIGNATURES, false}, {ID_TRANSPOSE, ID_TRANSPOSE, false},
    // Score structure.
    {ID_INSERT_SYSTEM_ABOVE, ID_INSERT_SYSTEM_ABOVE, false}, {ID_INSERT_SYSTEM_BELOW, ID_INSERT_SYSTEM_BELOW, false},
    {ID_REMOVE_SYSTEM, ID_REMOVE_SYSTEM, false}, {ID_INSERT_STAFF, ID_INSERT_STAFF, true},
    {ID_REMOVE_STAFF, ID_REMOVE_STAFF, true}, {ID_INSERT_PART_BEFORE, ID_INSERT_PART_AFTER, false},
    {ID_REMOVE_PART, ID_REMOVE_PART, true}, {ID_INSERT_OSSIA_ABOVE, ID_INSERT_OSSIA_BELOW, false},
    {ID_REMOVE_OSSIA, ID_REMOVE_OSSIA, true}, {ID_ADD_EMPTY_PAGES, ID_ADD_EMPTY_PAGES, false},
    {ID_SYSTEM_MANAGER, ID_SYSTEM_MANAGER, false}, {ID_STAFF_SPACING, ID_STAFF_SPACING, false},
    {ID_STAFF_PROPERTIES, ID_STAFF_PROPERTIES, false}, {ID_TAB_STAFF, ID_TAB_STAFF, false},
    {ID_PART_LINKING, ID_PART_LINKING, false}, {ID_BRACKETING, ID_BRACKETING, false},
    {ID_FORMAT_SCORE, ID_FORMAT_SCORE, false}, {ID_PAGE_SETUP, ID_PAGE_SETUP, false},
    {ID_SCORE_HEADER, ID_SCORE_HEADER, false}, {ID_TEXT_STYLES, ID_TEXT_STYLES, false},
    {ID_AUTOMATIC_DRUM_TRACK, ID_AUTOMATIC_DRUM_TRACK, false}, {ID_PERCUSSION_MAP, ID_PERCUSSION_MAP, true},
    {ID_GUITAR_CHORD_LIBRARY, ID_GUITAR_CHORD_LIBRARY, false},
    {ID_DOCUMENT_PREFERENCES, ID_DOCUMENT_PREFERENCES, false}, {ID_SCORE_PROPERTIES, ID_SCORE_PROPERTIES, false},
    {ID_GO_TO, ID_GO_TO, false}, {ID_SCORE_VIEW_NO_OP, ID_SCORE_VIEW_NO_OP, false},
    // View.
    {ID_PREV_PAGE, ID_NEXT_PAGE, true}, {ID_PAGE_VIEW_LONG, ID_PAGE_VIEW_VERTICAL, true},
    {ID_SCAN_VIEW_ZOOM_NORMAL, ID_SCAN_VIEW_SHOW, true}, {ID_SCAN_VIEW_IMAGE, ID_SCAN_VIEW_SCORE, true},
    {ID_ACTIVE_STAFF, ID_ACTIVE_STAFF, true}, {ID_MARGINS, ID_MARGINS, true},
    {ID_ERROR_MEASURES, ID_ERROR_MEASURES, true}, {ID_MEASURE_NUMBERS, ID_CHORDS_NAME_ONLY, true},
    {ID_CHORDS_HIDDEN, ID_CHORDS_HIDDEN, true}, {ID_PART_NAMES_AND_SHORT, ID_PART_SHORT_NAMES_FIRST_SYSTEM, true},
    {ID_LYRICS_SHOWN, ID_LYRICS_HIDDEN, true}, {ID_PLAY_AS_WRITTEN, ID_PLAY_AS_WRITTEN, true},
    {ID_ASSOCIATE_IMAGES, ID_ASSOCIATE_IMAGES, false}, {ID_IMAGE_INFO, ID_IMAGE_INFO, true},
    // Graphical controllers.
    {ID_CONTROLLER_VIEW_HIDDEN, ID_CONTROLLER_VIEW_LINES, true}, {ID_VELOCITY_CURVE, ID_RUBATO_CURVE, true},
    {ID_RESET_VELOCITY, ID_RESET_RUBATO, false}, {ID_NORMALIZE_VELOCITY_20, ID_NORMALIZE_TEMPO_80, false},
};

// The commands that change the score: disabled while the document plays,
// and their handlers refuse then.
constexpr int kPlaybackGuardedCommands[] = {
    // edit
    ID_EDIT_UNDO, ID_EDIT_REDO, ID_UNDO_LIST, ID_REDO_LIST, ID_EDIT_DELETE, ID_EDIT_CUT, ID_EDIT_PASTE,
    ID_EDIT_PASTE_REPLACE,
    // notation
    ID_BEAM_NOTES, ID_FLIP_STEM, ID_DELETE_ARTICULATIONS, ID_VERTICAL_ALIGNMENT, ID_SWAP_STEMS, ID_HALF_BEAM_DIRECTION,
    ID_SPLIT_VOICES, ID_APPLY_AUTO_SPACING, ID_APPLY_AUTO_BEAMING, ID_CHORDS_ALIGN, ID_RESTORE_DEFAULT_VOICES,
    // structure
    ID_UNIFY_SIGNATURES, ID_TRANSPOSE, ID_ADD_EMPTY_PAGES, ID_TEXT_STYLES, ID_STAFF_PROPERTIES, ID_TAB_STAFF,
    ID_STAFF_SPACING, ID_PART_LINKING, ID_SYSTEM_MANAGER, ID_INSERT_OSSIA_ABOVE, ID_INSERT_OSSIA_BELOW, ID_REMOVE_OSSIA,
    ID_SCORE_HEADER, ID_AUTOMATIC_DRUM_TRACK, ID_PAGE_SETUP, ID_BRACKETING, ID_INSERT_SYSTEM_ABOVE,
    ID_INSERT_SYSTEM_BELOW, ID_REMOVE_SYSTEM, ID_GO_TO, ID_INSERT_PART_BEFORE, ID_INSERT_PART_AFTER,
    ID_DOCUMENT_PREFERENCES, ID_INSERT_STAFF, ID_REMOVE_STAFF, ID_REMOVE_PART, ID_PERCUSSION_MAP, ID_FORMAT_SCORE,
    // controllers
    ID_RESET_VELOCITY, ID_RESET_RUBATO, ID_NORMALIZE_VELOCITY_20, ID_NORMALIZE_VELOCITY_40, ID_NORMALIZE_VELOCITY_60,
    ID_NORMALIZE_VELOCITY_80, ID_NORMALIZE_TEMPO_20, ID_NORMALIZE_TEMPO_40, ID_NORMALIZE_TEMPO_60,
    ID_NORMALIZE_TEMPO_80};

bool IsPlaybackGuarded(int nID)
{
    return std::find(std::begin(kPlaybackGuardedCommands), std::end(kPlaybackGuardedCommands), nID) !=
           std::end(kPlaybackGuardedCommands);
}

// The view-level row of a command that applies to the view, or null.
const CommandEntry* ViewRowOf(int nID, CQuavermill4View* pView)
{
    QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
    if (pAction == nullptr)
        return nullptr;
    for (const CommandEntry& row : pAction->GetRows()) {
        if (row.nLevel == kCommandLevelView && row.check && row.check(pView))
            return &row;
    }
    return nullptr;
}

// The command of the view's table that a key reaches: the action whose
// shortcut it is, or the action an application shortcut of that key
// triggers (which runs the command).
int CommandOfKey(const QKeySequence& key)
{
    std::vector<QVQtAction*> actions;
    for (const ViewCommandRange& range : kViewCommandTable) {
        for (int nID = range.nFirst; nID <= range.nLast; ++nID) {
            if (QVQtAction* pAction = GetCommandRegistry().FindAction(nID)) {
                if (pAction->shortcuts().contains(key))
                    return nID;
                actions.push_back(pAction);
            }
        }
    }
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        for (QShortcut* pShortcut : pTop->findChildren<QShortcut*>()) {
            if (pShortcut->key() != key)
                continue;
            int nTriggered = 0;
            std::vector<QMetaObject::Connection> spies;
            for (QVQtAction* pAction : actions) {
                spies.push_back(QObject::connect(pAction, &QAction::triggered, [&nTriggered, pAction] {
                    nTriggered = pAction->GetCommandID();
                }));
            }
            emit pShortcut->activated();
            for (const QMetaObject::Connection& spy : spies)
                QObject::disconnect(spy);
            if (nTriggered != 0)
                return nTriggered;
        }
    }
    return 0;
}

std::vector<BYTE> ScoreViewRozBytes(CScore* pScore)
{
    CRozWriter writer;
    EXPECT_TRUE(pScore->Write(&writer, false));
    return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
}

void TriggerViewCommand(int nID)
{
    QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
    ASSERT_NE(pAction, nullptr) << nID;
    pAction->trigger();
    ProcessPendingEvents();
}

// A score opened into its window, the score pane active and the palette as
// a new program has it.
class ScoreViewCommandsTest : public ::testing::Test {
protected:
    void Open(const char* pszFixture)
    {
        GetPaletteManager().ResetForTesting();
        m_pDocument = m_scene.Open(RozFixture(pszFixture));
        ASSERT_NE(m_pDocument, nullptr);
        m_pView = ScoreWindowScene::PaneView(m_pDocument, 1);
        ASSERT_NE(m_pView, nullptr);
        if (CEMFFrame* pFrame = ScoreWindowScene::FrameOf(m_pView)) {
            pFrame->GetSafeHwnd()->showMaximized();
            pFrame->SetActiveView(m_pView);
        }
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
        ASSERT_EQ(QVQtAction::ResolveTarget(kCommandLevelView), static_cast<CObject*>(m_pView));
    }
    void TearDown() override { GetPaletteManager().ResetForTesting(); }

    ScoreWindowScene m_scene;
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
};

TEST_F(ScoreViewCommandsTest, EveryIdOfTheTableHasItsViewRowUpdateRuleAndDefaultKey)
{
    Open("score-notation");
    std::set<int> ids;
    for (const ViewCommandRange& range : kViewCommandTable) {
        for (int nID = range.nFirst; nID <= range.nLast; ++nID) {
            EXPECT_TRUE(ids.insert(nID).second) << "listed twice: " << nID;
            const CommandEntry* pRow = ViewRowOf(nID, m_pView);
            ASSERT_NE(pRow, nullptr) << nID;
            // A row registered without an update rule gets the registry's
            // shared one, which only enables; the rows of edits have one
            // that disables them while the score plays.
            const bool bOwnRule = pRow->update.target_type() != NoCommandFunction().target_type();
            EXPECT_EQ(bOwnRule, range.bUpdate || IsPlaybackGuarded(nID)) << nID;
            // The row is the one a trigger on this view runs: rows before it
            // can only be view rows of other view classes (the MIDI views
            // share ids such as Undo) that decline this view.
            for (const CommandEntry& row : GetCommandRegistry().FindAction(nID)->GetRows()) {
                if (&row == pRow)
                    break;
                EXPECT_EQ(row.nLevel, kCommandLevelView) << nID;
                EXPECT_FALSE(row.check && row.check(m_pView)) << nID;
            }
        }
    }
    EXPECT_EQ(ids.size(), 332u);

    struct KeyCase {
        const char* pszKey;
        int nCommand;
    };
    const KeyCase keys[] = {{"B", ID_BEAM_NOTES}, {"Shift+A", ID_APPLY_AUTO_SPACING}, {"F2", ID_PALETTE_PAGE_FIRST},
                            {"1", ID_TOOL_NOTE_WHOLE}, {"2", ID_TOOL_NOTE_HALF}, {"3", ID_TOOL_NOTE_QUARTER},
                            {"4", ID_TOOL_NOTE_8TH}, {"5", ID_TOOL_NOTE_16TH}, {"6", ID_TOOL_NOTE_32ND},
                            {"7", ID_TOOL_NOTE_64TH}, {"8", ID_TOOL_NOTE_128TH}, {"9", ID_TOOL_NOTE_BREVE},
                            {"D", ID_DOT_TOOL_KEY}, {"X", ID_MODE_DELETE_KEY},
                            {"F12", 64761}};
    for (const KeyCase& key : keys)
        EXPECT_EQ(CommandOfKey(QKeySequence(key.pszKey)), key.nCommand) << key.pszKey;

    // Esc is the view's own key: Properties mode with no tool selected.
    TriggerViewCommand(ID_TOOL_NOTE_QUARTER);
    ASSERT_NE(GetPaletteManager().GetSelectedTool(), 0);
    m_pView->OnKeyDown(27, 1, 0);
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_PROPERTIES);
    EXPECT_EQ(GetPaletteManager().GetSelectedTool(), 0);
}

// The palette bars on a window of their own, built once: the manager keeps
// them and their custom dialogs for the life of the process.
class PaletteBarsWindow final : public IMainWindow {
public:
    PaletteBarsWindow()
    {
        m_window.resize(240, 600);
        // The custom dialogs, built without a parent, go to the main window:
        // the process's one, not the scene's that closes with the test.
        test::CMainWindowScope shared(test::SharedMainWindow());
        GetPaletteManager().CreatePaletteBars(this);
        m_window.show();
    }
    QMainWindow* GetMainWidget() override { return &m_window; }
    CMDIFrameWnd* GetFrameWnd() override { return nullptr; }
    CBlueTabBar* GetRibbon() const override { return nullptr; }
    void ShowUndoRedoList(UINT, CView*) override {}
    void SetVoiceButtonIcons(int, bool) override {}
    CRect GetVoiceButtonRect() const override { return CRect(); }
    CPaletteSelectorDlg* GetPaletteSelector() const override { return nullptr; }
    void ShowPaletteSelector(BOOL) override {}
    CZoomWnd* GetZoomWnd() const override { return nullptr; }
    CToolSearchModel* GetToolSearchModel() override { return nullptr; }
    CStatusBarMac* GetShownStatusBar() const override { return nullptr; }
    QWidget* GetLineWidthButton() const override { return nullptr; }

    static PaletteBarsWindow& Shared()
    {
        static auto* s_pWindow = new PaletteBarsWindow;
        return *s_pWindow;
    }

private:
    QMainWindow m_window;
};

// The commands of the last-used bar's six slots (bar actions 2 to 7).
std::vector<int> LastUsedSlots()
{
    std::vector<int> commands;
    for (int nIndex = 2; nIndex < 8; ++nIndex) {
        CQVToolBtn* pButton = GetToolButton(GetPaletteManager().GetBar(2), nIndex);
        commands.push_back(pButton != nullptr ? pButton->GetCommandId() : 0);
    }
    return commands;
}

void ClickButton(QWidget* pButton, bool bReleaseOutside = false)
{
    const QPointF at = QRectF(pButton->rect()).center();
    const QPointF releasedAt = bReleaseOutside ? QPointF(-20, -20) : at;
    QMouseEvent press(QEvent::MouseButtonPress, at, pButton->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pButton, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, releasedAt, pButton->mapToGlobal(releasedAt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pButton, &release);
    ProcessPendingEvents();
}

TEST_F(ScoreViewCommandsTest, ASymbolClickedInTheLastUsedBarKeepsItsSlotAndOneChosenElsewhereGoesFirst)
{
    Open("score-notation");
    PaletteBarsWindow::Shared();
    CPaletteManager& palette = GetPaletteManager();
    // Six tools chosen by their commands, as a key or the selection window
    // chooses them: each enters the bar at its front.
    const int kChosen[] = {ID_TOOL_NOTE_WHOLE, ID_TOOL_NOTE_HALF, ID_TOOL_NOTE_QUARTER,
                           ID_TOOL_REST_QUARTER, ID_TOOL_TREBLE_CLEF, ID_TOOL_BARLINE};
    for (const int nTool : kChosen)
        TriggerViewCommand(nTool);
    const std::vector<int> shown = {ID_TOOL_BARLINE,    ID_TOOL_TREBLE_CLEF, ID_TOOL_REST_QUARTER,
                                    ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_HALF, ID_TOOL_NOTE_WHOLE};
    ASSERT_EQ(LastUsedSlots(), shown);

    // Clicked in the bar, a symbol is chosen where it stands; the bar also
    // holds still at a second click on it and at a press dragged off a slot.
    CPaletteBar* pBar = palette.GetBar(2);
    for (const int nIndex : {5, 7, 2}) {
        SCOPED_TRACE(nIndex);
        CQVToolBtn* pSlot = GetToolButton(pBar, nIndex);
        ASSERT_NE(pSlot, nullptr);
        ClickButton(pSlot);
        EXPECT_EQ(palette.GetSelectedTool(), shown[std::size_t(nIndex - 2)]);
        EXPECT_EQ(LastUsedSlots(), shown);
    }
    ClickButton(GetToolButton(pBar, 2));
    EXPECT_EQ(LastUsedSlots(), shown);
    TriggerViewCommand(ID_TOOL_BARLINE);
    ClickButton(GetToolButton(pBar, 3), true);
    EXPECT_EQ(palette.GetSelectedTool(), ID_TOOL_BARLINE);
    EXPECT_EQ(LastUsedSlots(), shown);

    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pBar->grab().save(strFolder + "/palette-last-used-bar-held.png");

    // Chosen elsewhere, a tool goes first again and the others move down;
    // one already in the bar leaves its old slot.
    TriggerViewCommand(ID_TOOL_STACCATO);
    EXPECT_EQ(LastUsedSlots(), (std::vector<int>{ID_TOOL_STACCATO, ID_TOOL_BARLINE, ID_TOOL_TREBLE_CLEF,
                                                 ID_TOOL_REST_QUARTER, ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_HALF}));
    TriggerViewCommand(ID_TOOL_REST_QUARTER);
    EXPECT_EQ(LastUsedSlots(), (std::vector<int>{ID_TOOL_REST_QUARTER, ID_TOOL_STACCATO, ID_TOOL_BARLINE,
                                                 ID_TOOL_TREBLE_CLEF, ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_HALF}));
}

TEST_F(ScoreViewCommandsTest, PaletteKeysChooseToolsAndModes)
{
    Open("score-notation");
    CPaletteManager& palette = GetPaletteManager();
    // D chooses the dot tool in Insert mode; pressed again it flips Insert
    // and Delete, and back.
    TriggerViewCommand(ID_DOT_TOOL_KEY);
    EXPECT_NE(GetToolFlags(ID_TOOL_DOT) & TOOL_SELECTED, 0);
    EXPECT_EQ(palette.GetMode() & (PM_INSERT | PM_DELETE), PM_INSERT);
    TriggerViewCommand(ID_DOT_TOOL_KEY);
    EXPECT_EQ(palette.GetMode() & (PM_INSERT | PM_DELETE), PM_DELETE);
    TriggerViewCommand(ID_DOT_TOOL_KEY);
    EXPECT_EQ(palette.GetMode() & (PM_INSERT | PM_DELETE), PM_INSERT);

    // A with no duration tool 4 to 8 selected does nothing; with one it
    // cycles the beam tools.
    palette.ClearToolSelection(TRUE);
    TriggerViewCommand(ID_BEAM_TOOL_KEY);
    EXPECT_EQ(palette.FindSelectedTool(ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM), 0);
    TriggerViewCommand(ID_TOOL_NOTE_8TH);
    TriggerViewCommand(ID_BEAM_TOOL_KEY);
    EXPECT_EQ(palette.FindSelectedTool(ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM), ID_TOOL_RIGHT_BEAM);
    TriggerViewCommand(ID_BEAM_TOOL_KEY);
    EXPECT_EQ(palette.FindSelectedTool(ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM), ID_TOOL_MIDDLE_BEAM);

    // Select toggles: the second press restores the mode it replaced.
    palette.SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    TriggerViewCommand(ID_MODE_SELECT);
    EXPECT_EQ(palette.GetMode() & PM_PALETTE_MASK, PM_SELECT);
    TriggerViewCommand(ID_MODE_SELECT);
    EXPECT_EQ(palette.GetMode() & PM_PALETTE_MASK & ~PM_INSERT, PM_DELETE & ~PM_INSERT);

    // Measure Numbers off and on again gives back the numbering in use.
    IPropertiesOwner* pProperties = m_pDocument->GetDocumentProperties();
    pProperties->SetLocalInt(PROP_MEASURE_NUMBERS, 1);
    TriggerViewCommand(ID_MEASURE_NUMBERS);
    EXPECT_EQ(pProperties->GetLocalInt(PROP_MEASURE_NUMBERS), 0);
    TriggerViewCommand(ID_MEASURE_NUMBERS);
    EXPECT_EQ(pProperties->GetLocalInt(PROP_MEASURE_NUMBERS), 1);
}

TEST_F(ScoreViewCommandsTest, PrintPreviewShowsHandModeAtHalfSizeAndMainViewPutsEverythingBack)
{
    Open("score-notation");
    CPaletteManager& palette = GetPaletteManager();
    // A mode word with bits outside what the mode commands replace. The
    // cursor-state bit is the cursor choice's own, worked out afresh with
    // every cursor.
    const DWORD nMode = PM_DELETE | PM_VOICE | PM_HIDDEN_SYMBOLS | PM_AUTO_BEAMING | 0x2;
    const auto modeWord = [&palette] { return palette.GetMode() & ~PM_DEFAULT_CURSOR; };
    palette.SetModeFlags(0xFFFFFFFF, nMode);
    m_pView->OnZoomCommand(ID_ZOOM_FIRST + 9); // 67 %
    const double dZoom = m_pView->GetZoom();
    const int nViewMode = m_pDocument->GetScore()->GetViewMode();

    TriggerViewCommand(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(modeWord(), PM_HAND);
    EXPECT_EQ(m_pView->GetZoomPercentRoundedUp(), 50);
    EXPECT_EQ(m_pDocument->GetScore()->GetViewMode(), 0);
    ASSERT_NE(m_pView->GetPreviewState(), nullptr);
    // While the preview is shown it cannot be entered again, nor tools chosen.
    QVQtAction* pPreview = GetCommandRegistry().FindAction(ID_FILE_PRINT_PREVIEW);
    pPreview->UpdateState();
    EXPECT_FALSE(pPreview->isEnabled());
    QVQtAction* pTool = GetCommandRegistry().FindAction(ID_TOOL_NOTE_WHOLE);
    pTool->UpdateState();
    EXPECT_FALSE(pTool->isEnabled());

    TriggerViewCommand(ID_MAIN_VIEW);
    EXPECT_EQ(modeWord(), nMode);
    EXPECT_DOUBLE_EQ(m_pView->GetZoom(), dZoom);
    EXPECT_EQ(m_pDocument->GetScore()->GetViewMode(), nViewMode);
    EXPECT_EQ(m_pView->GetPreviewState(), nullptr);
    pPreview->UpdateState();
    EXPECT_TRUE(pPreview->isEnabled());
}

// Edits run as one step under their label, and Undo gives back the score's
// very bytes.
struct ScoreViewEditCase {
    const char* name;
    const char* fixture;
    int nCommand;
    int nLabel;
    // Puts in what the fixture lacks for the edit, as steps of its own.
    void (*pfnPrepare)(CScore* pScore, CTransaction* pTransaction) = nullptr;
};

// A second voice beside the first chord of the first staff, so that an event
// holds two chunks to swap.
void StackRestOnFirstChord(CScore* pScore, CTransaction* pTransaction)
{
    CMeasure* pMeasure = pScore->GetPart(0)->GetSystemManager()->GetStaff(0)->GetMeasure(0);
    ASSERT_NE(pMeasure, nullptr);
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        if (dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) == nullptr)
            continue;
        constexpr int kQuarterCode = 4;
        constexpr int kInsertRestLabel = IDS_UNDO_INSERT_REST;
        pTransaction->Begin(kInsertRestLabel);
        const CRestChunk* pRest = pTransaction->InsertRest(pEvent, -1, kQuarterCode);
        pTransaction->End();
        ASSERT_NE(pRest, nullptr);
        return;
    }
    FAIL() << "no chord in the first measure";
}

class ScoreViewEditTest : public ScoreViewCommandsTest,
                          public ::testing::WithParamInterface<ScoreViewEditCase> {};

TEST_P(ScoreViewEditTest, TheEditIsOneStepUnderItsLabelAndUndoRestoresTheBytes)
{
    const ScoreViewEditCase& edit = GetParam();
    Open(edit.fixture);
    CScore* pScore = m_pDocument->GetScore();
    CUndoHistory& history = m_pDocument->GetHistory();
    if (edit.pfnPrepare != nullptr)
        edit.pfnPrepare(pScore, m_pDocument->GetTransaction());
    const int nSteps = history.GetUndoCount();
    const std::vector<BYTE> before = ScoreViewRozBytes(pScore);
    TriggerViewCommand(ID_EDIT_SELECT_ALL); // Select All
    TriggerViewCommand(edit.nCommand);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(ID_EDIT_UNDO).front(), edit.nLabel);
    EXPECT_NE(ScoreViewRozBytes(pScore), before);
    EXPECT_TRUE(ScoreWindowMessages().empty());

    TriggerViewCommand(ID_EDIT_UNDO);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
    EXPECT_EQ(ScoreViewRozBytes(pScore), before);
}

// The first chord of the first staff kept in voice 2 whatever its stem says.
void FixVoiceOfFirstChord(CScore* pScore, CTransaction* pTransaction)
{
    CMeasure* pMeasure = pScore->GetPart(0)->GetSystemManager()->GetStaff(0)->GetMeasure(0);
    ASSERT_NE(pMeasure, nullptr);
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0))) {
            constexpr int kVoiceLabel = IDS_UNDO_DEFAULT_VOICES;
            pTransaction->Begin(kVoiceLabel);
            pChord->SetPermanentVoiceUndoable(pTransaction, 1);
            pTransaction->End();
            return;
        }
    }
    FAIL() << "no chord in the first measure";
}

// The first measure of the first staff that holds two events of notes.
CMeasure* FirstMeasureOf(CScore* pScore)
{
    const CStaff* pStaff = pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pStaff->GetMeasure(i);
        const std::vector<CVerticalEventChunk*> events = pMeasure != nullptr ? pMeasure->CollectEvents()
                                                                              : std::vector<CVerticalEventChunk*>();
        if (std::count_if(events.begin(), events.end(), [](const CVerticalEventChunk* pEvent) {
                return pEvent->CountNotes() > 0;
            }) >= 2)
            return pMeasure;
    }
    ADD_FAILURE() << "no measure with two events of notes";
    return pStaff->GetMeasure(0);
}

// The first two events of notes of the first measure played at 40 and 100,
// the others at the default: a spread the velocity commands can narrow.
void PrepareVelocities(CScore* pScore, CTransaction* pTransaction)
{
    std::vector<CVerticalEventChunk*> events;
    for (CVerticalEventChunk* pEvent : FirstMeasureOf(pScore)->CollectEvents()) {
        if (pEvent->CountNotes() > 0 && events.size() < 2)
            events.push_back(pEvent);
    }
    EXPECT_EQ(events.size(), 2u);
    constexpr int kVelocityLabel = IDS_UNDO_CHANGE_VELOCITY;
    pTransaction->Begin(kVelocityLabel);
    const int velocities[] = {40, 100};
    for (size_t i = 0; i < events.size(); ++i)
        events[i]->SetVelocityUndoable(pTransaction, velocities[i]);
    pTransaction->End();
}

// Two metronome marks of the first measure at 60 and 120 to the quarter.
void PrepareTempoMarks(CScore* pScore, CTransaction* pTransaction)
{
    CMeasure* pMeasure = FirstMeasureOf(pScore);
    constexpr int kTempoLabel = IDS_UNDO_EDIT_TEMPO;
    pTransaction->Begin(kTempoLabel);
    const int places[] = {2000, 20000};
    const int tempos[] = {60, 120};
    for (int i = 0; i < 2; ++i) {
        CTempoMarkChunk* pMark = pTransaction->InsertTempoMark(pMeasure, places[i], pTransaction->NewObjectId());
        EXPECT_NE(pMark, nullptr);
        if (pMark == nullptr)
            break;
        pMark->SetQuarterTempoUndoable(pTransaction, tempos[i]);
    }
    pTransaction->End();
}

// A rubato mark drawn on the tempo curve of the first measure.
void PrepareRubato(CScore* pScore, CTransaction* pTransaction)
{
    constexpr int kTempoLabel = IDS_UNDO_EDIT_TEMPO;
    pTransaction->Begin(kTempoLabel);
    EXPECT_NE(pTransaction->InsertTempoRubato(FirstMeasureOf(pScore), 8000, pTransaction->NewObjectId(), 1.25),
              nullptr);
    pTransaction->End();
}

// Guitar chords over the first two measures at two heights.
void PrepareGuitarChords(CScore* pScore, CTransaction* pTransaction)
{
    CStaff* pStaff = pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    constexpr int kGuitarChordLabel = IDS_UNDO_INSERT_GUITAR_CHORD;
    pTransaction->Begin(kGuitarChordLabel);
    const int heights[] = {0x08801400, 0x08801C00};
    for (int i = 0; i < 2; ++i) {
        CMeasure* pMeasure = pStaff->GetMeasure(i);
        ASSERT_NE(pMeasure, nullptr);
        const DWORD nId = pTransaction->NewObjectId();
        pTransaction->Execute(new COpGuitarChordChunkIns(pMeasure, nId, 4000));
        auto* pChord = dynamic_cast<CGuitarChordChunk*>(pMeasure->FindFirstChunk(TAG_GUITAR_CHORD));
        ASSERT_NE(pChord, nullptr);
        pChord->SetPitchPosUndoable(pTransaction, heights[i]);
    }
    pTransaction->End();
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ScoreViewEditTest,
    ::testing::Values(
        ScoreViewEditCase {"FlipStems", "score-notation", ID_FLIP_STEM, IDS_UNDO_FLIP_SELECTED_STEMS},
        ScoreViewEditCase {"AutoSpacing", "score-notation", ID_APPLY_AUTO_SPACING, IDS_UNDO_APPLY_AUTO_SPACE},
        ScoreViewEditCase {"AutoBeaming", "old-299-notation", ID_APPLY_AUTO_BEAMING, IDS_UNDO_APPLY_AUTO_BEAMS},
        ScoreViewEditCase {"Erase", "score-notation", ID_EDIT_DELETE, IDS_UNDO_DELETE_SELECTION},
        ScoreViewEditCase {"Cut", "score-notation", ID_EDIT_CUT, IDS_UNDO_DELETE_SELECTION},
        ScoreViewEditCase {"DeleteArticulations", "old-299-notation", ID_DELETE_ARTICULATIONS,
                           IDS_UNDO_DELETE_SELECTED_ARTICULATIONS},
        ScoreViewEditCase {"SwapStems", "score-notation", ID_SWAP_STEMS, IDS_UNDO_SWAP_STEMS, StackRestOnFirstChord},
        ScoreViewEditCase {"VerticalAlignmentMerges", "score-notation", ID_VERTICAL_ALIGNMENT,
                           IDS_UNDO_VERTICAL_ALIGNMENT},
        ScoreViewEditCase {"HalfBeamDirection", "score-notation", ID_HALF_BEAM_DIRECTION, IDS_UNDO_HALF_BEAM_DIRECTION},
        ScoreViewEditCase {"BeamNotes", "old-299-notation", ID_BEAM_NOTES, IDS_UNDO_BEAM_NOTES},
        ScoreViewEditCase {"SplitVoices", "score-notation", ID_SPLIT_VOICES, IDS_UNDO_SPLIT_VOICES},
        ScoreViewEditCase {"DefaultVoices", "score-notation", ID_RESTORE_DEFAULT_VOICES, IDS_UNDO_DEFAULT_VOICES,
                           FixVoiceOfFirstChord},
        ScoreViewEditCase {"NormaliseVelocityBy20", "old-299-notation", ID_NORMALIZE_VELOCITY_20,
                           IDS_UNDO_CHANGE_VELOCITY, PrepareVelocities},
        ScoreViewEditCase {"NormaliseVelocityBy80", "old-299-notation", ID_NORMALIZE_VELOCITY_80,
                           IDS_UNDO_CHANGE_VELOCITY, PrepareVelocities},
        ScoreViewEditCase {"NormaliseTempoBy20", "old-299-notation", ID_NORMALIZE_TEMPO_20, IDS_UNDO_EDIT_TEMPO,
                           PrepareTempoMarks},
        ScoreViewEditCase {"NormaliseTempoBy80", "old-299-notation", ID_NORMALIZE_TEMPO_80, IDS_UNDO_EDIT_TEMPO,
                           PrepareTempoMarks},
        ScoreViewEditCase {"ResetVelocity", "old-299-notation", ID_RESET_VELOCITY, IDS_UNDO_CHANGE_VELOCITY,
                           PrepareVelocities},
        ScoreViewEditCase {"ResetRubato", "old-299-notation", ID_RESET_RUBATO, IDS_UNDO_EDIT_TEMPO, PrepareRubato},
        ScoreViewEditCase {"AlignToSelected", "score-notation", ID_CHORDS_ALIGN, 41745, PrepareGuitarChords}),
    [](const ::testing::TestParamInfo<ScoreViewEditCase>& info) { return std::string(info.param.name); });

// The velocities of the first measure's events of notes, and the tempos of
// its metronome marks, in their order.
std::vector<int> FirstMeasureValues(CScore* pScore, bool bTempo)
{
    std::vector<int> values;
    const CMeasure* pMeasure = FirstMeasureOf(pScore);
    if (bTempo) {
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            if (const auto* pMark = dynamic_cast<const CTempoMarkChunk*>(pChunk))
                values.push_back(pMark->GetQuarterTempo());
        }
        return values;
    }
    for (const CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        if (pEvent->CountNotes() > 0)
            values.push_back(pEvent->GetAverageVelocity());
    }
    values.resize(std::min<size_t>(values.size(), 2));
    return values;
}

// Normalising by n per cent moves each velocity or tempo of a measure n per
// cent of the way to the middle of the measure's highest and lowest (40 and
// 100, or 60 and 120, meet at 70 and 90); Reset Velocity plays every note at
// the default again.
TEST_F(ScoreViewCommandsTest, NormalisingNarrowsTheSpreadOfEachMeasureAndResetPlaysTheDefault)
{
    Open("old-299-notation");
    CScore* pScore = m_pDocument->GetScore();
    PrepareVelocities(pScore, m_pDocument->GetTransaction());
    PrepareTempoMarks(pScore, m_pDocument->GetTransaction());
    ASSERT_EQ(FirstMeasureValues(pScore, false), (std::vector<int>{40, 100}));
    ASSERT_EQ(FirstMeasureValues(pScore, true), (std::vector<int>{60, 120}));
    struct NormaliseCase {
        int nCommand;
        std::vector<int> values;
    };
    const NormaliseCase cases[] = {{ID_NORMALIZE_VELOCITY_20, {46, 95}}, {ID_NORMALIZE_VELOCITY_40, {52, 89}},
                                   {ID_NORMALIZE_VELOCITY_60, {58, 83}}, {ID_NORMALIZE_VELOCITY_80, {64, 77}},
                                   {ID_NORMALIZE_TEMPO_20, {66, 115}}, {ID_NORMALIZE_TEMPO_40, {72, 109}},
                                   {ID_NORMALIZE_TEMPO_60, {78, 103}}, {ID_NORMALIZE_TEMPO_80, {84, 97}}};
    TriggerViewCommand(ID_EDIT_SELECT_ALL);
    for (const NormaliseCase& c : cases) {
        SCOPED_TRACE(c.nCommand);
        const bool bTempo = c.nCommand >= ID_NORMALIZE_TEMPO_20;
        TriggerViewCommand(c.nCommand);
        EXPECT_EQ(FirstMeasureValues(pScore, bTempo), c.values);
        TriggerViewCommand(ID_EDIT_UNDO);
        EXPECT_EQ(FirstMeasureValues(pScore, bTempo), bTempo ? (std::vector<int>{60, 120}) : (std::vector<int>{40, 100}));
    }
    TriggerViewCommand(ID_RESET_VELOCITY);
    EXPECT_EQ(FirstMeasureValues(pScore, false), (std::vector<int>{85, 85}));
    // Nothing left to reset: no step.
    const int nSteps = m_pDocument->GetHistory().GetUndoCount();
    TriggerViewCommand(ID_RESET_VELOCITY);
    EXPECT_EQ(m_pDocument->GetHistory().GetUndoCount(), nSteps);
}

TEST_F(ScoreViewCommandsTest, InputThatMustLeaveTheScoreAlone)
{
    Open("score-notation");
    CScore* pScore = m_pDocument->GetScore();
    CUndoHistory& history = m_pDocument->GetHistory();
    const std::vector<BYTE> before = ScoreViewRozBytes(pScore);

    // Auto-spacing and auto-beaming without a selection ask for one.
    for (int nID : {ID_APPLY_AUTO_SPACING, ID_APPLY_AUTO_BEAMING}) {
        ScoreWindowMessages().clear();
        TriggerViewCommand(nID);
        ASSERT_EQ(ScoreWindowMessages().size(), 1u) << nID;
        EXPECT_EQ(ScoreWindowMessages().front(), "Please use EDIT > Select All. Then apply.");
    }
    // Flip Stem with nothing selected switches the stem direction of notes
    // still to be entered, not the score.
    const DWORD nMode = GetPaletteManager().GetMode() & ~PM_DEFAULT_CURSOR;
    TriggerViewCommand(ID_FLIP_STEM);
    EXPECT_EQ(GetPaletteManager().GetMode() & ~PM_DEFAULT_CURSOR, nMode ^ 0x3);
    EXPECT_EQ(history.GetUndoCount(), 0);

    // While the document is busy (a task works on it) no edit reaches it.
    TriggerViewCommand(ID_EDIT_SELECT_ALL);
    m_pDocument->SetReady(false);
    for (int nID : {ID_FLIP_STEM, ID_APPLY_AUTO_SPACING, ID_APPLY_AUTO_BEAMING, ID_CHORDS_ALIGN, ID_RESET_VELOCITY,
                    ID_NORMALIZE_VELOCITY_20, ID_NORMALIZE_TEMPO_80, ID_EDIT_UNDO, ID_DELETE_ARTICULATIONS,
                    ID_SWAP_STEMS, ID_VERTICAL_ALIGNMENT, ID_HALF_BEAM_DIRECTION, ID_BEAM_NOTES,
                    ID_RESTORE_DEFAULT_VOICES, ID_SPLIT_VOICES})
        TriggerViewCommand(nID);
    m_pDocument->SetReady(true);
    EXPECT_EQ(history.GetUndoCount(), 0);
    EXPECT_EQ(ScoreViewRozBytes(pScore), before);

    // Associate Image Files left with Cancel leaves the score.
    auto* pTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer] {
        QWidget* pWindow = QApplication::activeModalWidget();
        if (pWindow == nullptr || !pWindow->isVisible() || pWindow->objectName() != "CAssociateDlg")
            return;
        pTimer->stop();
        pTimer->deleteLater();
        pWindow->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    pTimer->start(10);
    TriggerViewCommand(ID_ASSOCIATE_IMAGES);
    EXPECT_EQ(history.GetUndoCount(), 0);
    EXPECT_FALSE(m_pDocument->IsModified());
    EXPECT_EQ(ScoreViewRozBytes(pScore), before);
}

TEST(ScoreViewCommandsNoPage, WithoutACurrentLineTheEditsDoNothing)
{
    ScoreWindowScene scene;
    GetPaletteManager().ResetForTesting();
    CQuavermill4Doc source;
    source.SetScore(new CScore);
    source.CreateTransaction();
    CScoreWindowDoc* pDocument = scene.m_pTemplate->CreateDocumentFromPart(&source, nullptr);
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ScoreWindowScene::PaneView(pDocument, 1);
    ASSERT_NE(pView, nullptr);
    ScoreWindowScene::FrameOf(pView)->SetActiveView(pView);
    ProcessPendingEvents();
    // The structure commands too: without a line there is no system, staff,
    // part or measure to act on.
    for (int nID : {ID_EDIT_SELECT_ALL, ID_FLIP_STEM, ID_APPLY_AUTO_SPACING, ID_APPLY_AUTO_BEAMING, ID_PREV_PAGE,
                    ID_NEXT_PAGE, ID_RESET_VELOCITY, ID_NORMALIZE_VELOCITY_20, ID_DELETE_ARTICULATIONS, ID_SWAP_STEMS,
                    ID_VERTICAL_ALIGNMENT, ID_HALF_BEAM_DIRECTION, ID_BEAM_NOTES, ID_RESTORE_DEFAULT_VOICES,
                    ID_SPLIT_VOICES, ID_INSERT_SYSTEM_ABOVE, ID_INSERT_SYSTEM_BELOW, ID_REMOVE_SYSTEM, ID_REMOVE_STAFF,
                    ID_REMOVE_PART, ID_INSERT_OSSIA_ABOVE, ID_INSERT_OSSIA_BELOW, ID_REMOVE_OSSIA, ID_CHORDS_ALIGN,
                    ID_RESET_RUBATO, ID_NORMALIZE_TEMPO_80})
        TriggerViewCommand(nID);
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), 0);
    EXPECT_EQ(pView->GetContext()->GetSelection()->IsEmpty(), true);
    GetPaletteManager().ResetForTesting();
}

// A score that plays with its timer driven by hand (it never fires).
class ScoreViewPlaybackGuardTest : public qv::testing::DrivenPlaybackFixture {
protected:
    void TearDown() override
    {
        GetPaletteManager().ResetForTesting();
        DrivenPlaybackFixture::TearDown();
    }
};

TEST_F(ScoreViewPlaybackGuardTest, WhileTheScorePlaysNoCommandChangesItAndTheViewCommandsStillWork)
{
    ScoreWindowScene scene;
    GetPaletteManager().ResetForTesting();
    const qv::testing::EditedScorePane pane = qv::testing::OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    ASSERT_NE(pane.pDocument->GetMidi(), nullptr);
    ScoreWindowScene::FrameOf(pane.pView)->SetActiveView(pane.pView);
    ProcessPendingEvents();
    ASSERT_EQ(QVQtAction::ResolveTarget(kCommandLevelView), static_cast<CObject*>(pane.pView));
    CUndoHistory& history = pane.pDocument->GetHistory();
    // Everything selected, and a step to undo.
    TriggerViewCommand(ID_EDIT_SELECT_ALL);
    TriggerViewCommand(ID_FLIP_STEM);
    ASSERT_EQ(history.GetUndoCount(), 1);
    const std::vector<BYTE> before = ScoreViewRozBytes(pane.pScore);

    TriggerViewCommand(ID_PLAY_PAUSE); // Play
    ASSERT_TRUE(pane.pView->IsDocumentPlaying());
    // The edits that open no dialog are also run through their handlers,
    // as a command posted or triggered before the menus were refreshed
    // would reach them: they refuse.
    const std::set<int> direct = {ID_EDIT_UNDO, ID_EDIT_DELETE, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_PASTE_REPLACE,
                                  ID_BEAM_NOTES, ID_FLIP_STEM, ID_DELETE_ARTICULATIONS, ID_VERTICAL_ALIGNMENT,
                                  ID_SWAP_STEMS, ID_HALF_BEAM_DIRECTION, ID_SPLIT_VOICES, ID_APPLY_AUTO_SPACING,
                                  ID_APPLY_AUTO_BEAMING, ID_CHORDS_ALIGN, ID_RESTORE_DEFAULT_VOICES, ID_RESET_VELOCITY,
                                  ID_RESET_RUBATO, ID_NORMALIZE_VELOCITY_20, ID_NORMALIZE_VELOCITY_40,
                                  ID_NORMALIZE_VELOCITY_60, ID_NORMALIZE_VELOCITY_80, ID_NORMALIZE_TEMPO_20,
                                  ID_NORMALIZE_TEMPO_40, ID_NORMALIZE_TEMPO_60, ID_NORMALIZE_TEMPO_80};
    for (int nID : kPlaybackGuardedCommands) {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        pAction->UpdateState();
        EXPECT_FALSE(pAction->isEnabled()) << nID;
        const CommandEntry* pRow = ViewRowOf(nID, pane.pView);
        ASSERT_NE(pRow, nullptr) << nID;
        if (direct.count(nID) != 0)
            pRow->handler(pane.pView);
        ProcessPendingEvents();
    }
    EXPECT_EQ(history.GetUndoCount(), 1);
    EXPECT_EQ(ScoreViewRozBytes(pane.pScore), before);
    EXPECT_EQ(GetPaletteManager().GetMode() & (PM_PASTE | PM_PASTE_REPLACE), 0u);
    // Saving as PDF waits for the end of the music.
    QVQtAction* pPdf = GetCommandRegistry().FindAction(ID_EXPORT_PDF);
    pPdf->UpdateState();
    EXPECT_FALSE(pPdf->isEnabled());

    // What only changes the look still works while it plays.
    TriggerViewCommand(ID_PAGE_VIEW_VERTICAL); // vertical pages
    EXPECT_EQ(pane.pScore->GetViewMode(), 1);
    TriggerViewCommand(ID_MODE_HAND); // Hand
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_HAND);
    ASSERT_TRUE(pane.pView->IsDocumentPlaying());

    // Stopped, the edits are there again.
    GetMidiPlayback()->Stop();
    ProcessPendingEvents();
    ASSERT_FALSE(pane.pView->IsDocumentPlaying());
    for (int nID : {ID_FLIP_STEM, ID_EDIT_UNDO, ID_EXPORT_PDF}) {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        pAction->UpdateState();
        EXPECT_TRUE(pAction->isEnabled()) << nID;
    }
    TriggerViewCommand(ID_EDIT_UNDO);
    EXPECT_EQ(history.GetUndoCount(), 0);
}

TEST_F(ScoreViewCommandsTest, TheScoreWindowAfterAFewCommands)
{
    Open("score-notation");
    TriggerViewCommand(ID_PAGE_VIEW_VERTICAL);   // vertical pages
    TriggerViewCommand(ID_EDIT_SELECT_ALL); // Select All
    TriggerViewCommand(ID_FLIP_STEM); // Flip Stem
    TriggerViewCommand(ID_MODE_HAND); // Hand
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    QWidget* pFrame = ScoreWindowScene::FrameOf(m_pView)->GetSafeHwnd();
    EXPECT_TRUE(pFrame->grab().toImage().save(strFolder + "/score_view_commands.png"));
    EXPECT_EQ(m_pDocument->GetScore()->GetViewMode(), 1);
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_HAND);
}

} // namespace
} // namespace qv
