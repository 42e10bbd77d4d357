// The score view's commands as the user reaches them: every id of the
// view's table is in the command registry with its row, update rule and
// default key; the palette keys and modes; the print preview and the way
// back; edits that undo to the very bytes of the score; and the input that
// must leave the score alone, also while the score plays.
#include "DrivenPlaybackFixture.h"
#include "ScoreWindowKit.h"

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
#include "UI/Palettes/PaletteManager.h"
#include "UI/ScoreViewOperations.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>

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
    {57603, 57604, true}, {64719, 64719, true}, {32925, 32925, true}, {34106, 34106, true}, {57607, 57609, true},
    {34109, 34109, true}, {33199, 33199, false},
    // Edit.
    {57643, 57644, true}, {34110, 34111, true}, {57632, 57632, false}, {57634, 57635, false}, {57637, 57637, false},
    {57639, 57639, false}, {57642, 57642, false},
    // Palette modes and input aids.
    {32834, 32834, true}, {32845, 32845, false}, {32836, 32836, true}, {32878, 32878, false}, {32855, 32855, true},
    {32957, 32957, true}, {375, 375, true}, {33186, 33186, true}, {2, 2, false}, {33207, 33207, true},
    {33159, 33159, true}, {63505, 63506, true}, {32839, 32839, true}, {33189, 33189, true}, {115, 117, true},
    {64754, 64758, false},
    // Palette tools and bars.
    {16400, 16579, true}, {22464, 22464, true}, {32850, 32850, false}, {32848, 32849, false}, {32879, 32879, false},
    {64349, 64349, true}, {64703, 64703, true}, {64759, 64772, false},
    // Notation editing.
    {32776, 32776, false}, {32837, 32837, false}, {32900, 32900, false}, {32936, 32936, false}, {32901, 32901, false},
    {63502, 63502, false}, {63547, 63547, false}, {63545, 63546, false}, {63594, 63594, true}, {32892, 32892, true},
    {32853, 32853, false}, {32851, 32851, false},
    // Score structure.
    {32827, 32827, false}, {32830, 32830, false}, {32833, 32833, false}, {32917, 32917, true}, {32921, 32921, true},
    {32828, 32829, false}, {32831, 32831, true}, {33213, 33214, false}, {33215, 33215, true}, {906, 906, false},
    {32819, 32819, false}, {35025, 35025, false}, {35027, 35027, false}, {33225, 33225, false}, {32939, 32939, false},
    {32945, 32945, false}, {32947, 32947, false}, {32818, 32818, false}, {32888, 32888, false}, {33212, 33212, false},
    {33174, 33174, false}, {22446, 22446, true}, {149, 149, false}, {35024, 35024, false}, {32821, 32821, false},
    {32876, 32876, false}, {32933, 32933, false},
    // View.
    {32807, 32808, true}, {902, 905, true}, {285, 288, true}, {64776, 64777, true}, {32918, 32918, true},
    {64310, 64310, true}, {32960, 32960, true}, {63591, 63593, true}, {63595, 63595, true}, {63580, 63585, true},
    {63543, 63544, true}, {32770, 32770, true}, {32814, 32814, false}, {32815, 32815, true},
    // Graphical controllers.
    {32980, 32983, true}, {32988, 32989, true}, {32991, 32992, false}, {33140, 33147, false},
};

// The commands that change the score: disabled while the document plays,
// and their handlers refuse then.
constexpr int kPlaybackGuardedCommands[] = {
    57643, 57644, 34110, 34111, 57632, 57635, 57637, 57639,                      // edit
    32776, 32837, 32900, 32901, 63502, 63547, 32936, 63545, 63546, 63594, 32892, // notation
    32853, 32851, 906,   33212, 35027, 33225, 35025, 32939, 32819, 33213, 33214, 33215,
    32888, 33174, 32818, 32945, 32827, 32830, 32833, 32876, 32828, 32829, 35024, 32917,
    32921, 32831, 22446, 32947,                                                  // structure
    32991, 32992, 33140, 33141, 33142, 33143, 33144, 33145, 33146, 33147};       // controllers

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
    const KeyCase keys[] = {{"B", 32776}, {"Shift+A", 63545}, {"F2", 64759}, {"1", 16401}, {"2", 16402},
                            {"3", 16403}, {"4", 16404},       {"5", 16405},  {"6", 16406}, {"7", 16407},
                            {"8", 16408}, {"9", 16400},       {"D", 32848},  {"X", 32878}, {"F12", 64761}};
    for (const KeyCase& key : keys)
        EXPECT_EQ(CommandOfKey(QKeySequence(key.pszKey)), key.nCommand) << key.pszKey;

    // Esc is the view's own key: Properties mode with no tool selected.
    TriggerViewCommand(16403);
    ASSERT_NE(GetPaletteManager().GetSelectedTool(), 0);
    m_pView->OnKeyDown(27, 1, 0);
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_PROPERTIES);
    EXPECT_EQ(GetPaletteManager().GetSelectedTool(), 0);
}

TEST_F(ScoreViewCommandsTest, PaletteKeysChooseToolsAndModes)
{
    Open("score-notation");
    CPaletteManager& palette = GetPaletteManager();
    // D chooses the dot tool in Insert mode; pressed again it flips Insert
    // and Delete, and back.
    TriggerViewCommand(32848);
    EXPECT_NE(GetToolFlags(16432) & TOOL_SELECTED, 0);
    EXPECT_EQ(palette.GetMode() & (PM_INSERT | PM_DELETE), PM_INSERT);
    TriggerViewCommand(32848);
    EXPECT_EQ(palette.GetMode() & (PM_INSERT | PM_DELETE), PM_DELETE);
    TriggerViewCommand(32848);
    EXPECT_EQ(palette.GetMode() & (PM_INSERT | PM_DELETE), PM_INSERT);

    // A with no duration tool 4 to 8 selected does nothing; with one it
    // cycles the beam tools.
    palette.ClearToolSelection(TRUE);
    TriggerViewCommand(32850);
    EXPECT_EQ(palette.FindSelectedTool(16410, 16412), 0);
    TriggerViewCommand(16404);
    TriggerViewCommand(32850);
    EXPECT_EQ(palette.FindSelectedTool(16410, 16412), 16410);
    TriggerViewCommand(32850);
    EXPECT_EQ(palette.FindSelectedTool(16410, 16412), 16411);

    // Select toggles: the second press restores the mode it replaced.
    palette.SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    TriggerViewCommand(32855);
    EXPECT_EQ(palette.GetMode() & PM_PALETTE_MASK, PM_SELECT);
    TriggerViewCommand(32855);
    EXPECT_EQ(palette.GetMode() & PM_PALETTE_MASK & ~PM_INSERT, PM_DELETE & ~PM_INSERT);

    // Measure Numbers off and on again gives back the numbering in use.
    IPropertiesOwner* pProperties = m_pDocument->GetDocumentProperties();
    pProperties->SetLocalInt(8243, 1);
    TriggerViewCommand(63591);
    EXPECT_EQ(pProperties->GetLocalInt(8243), 0);
    TriggerViewCommand(63591);
    EXPECT_EQ(pProperties->GetLocalInt(8243), 1);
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

    TriggerViewCommand(57609);
    EXPECT_EQ(modeWord(), PM_HAND);
    EXPECT_EQ(m_pView->GetZoomPercentRoundedUp(), 50);
    EXPECT_EQ(m_pDocument->GetScore()->GetViewMode(), 0);
    ASSERT_NE(m_pView->GetPreviewState(), nullptr);
    // While the preview is shown it cannot be entered again, nor tools chosen.
    QVQtAction* pPreview = GetCommandRegistry().FindAction(57609);
    pPreview->UpdateState();
    EXPECT_FALSE(pPreview->isEnabled());
    QVQtAction* pTool = GetCommandRegistry().FindAction(16401);
    pTool->UpdateState();
    EXPECT_FALSE(pTool->isEnabled());

    TriggerViewCommand(33199);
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
        constexpr int kInsertRestLabel = 44013;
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
    TriggerViewCommand(57642); // Select All
    TriggerViewCommand(edit.nCommand);
    ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetListLabels(57643).front(), edit.nLabel);
    EXPECT_NE(ScoreViewRozBytes(pScore), before);
    EXPECT_TRUE(ScoreWindowMessages().empty());

    TriggerViewCommand(57643);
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
            constexpr int kVoiceLabel = 44100;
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
    constexpr int kVelocityLabel = 44130;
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
    constexpr int kTempoLabel = 63503;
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
    constexpr int kTempoLabel = 63503;
    pTransaction->Begin(kTempoLabel);
    EXPECT_NE(pTransaction->InsertTempoRubato(FirstMeasureOf(pScore), 8000, pTransaction->NewObjectId(), 1.25),
              nullptr);
    pTransaction->End();
}

// Guitar chords over the first two measures at two heights.
void PrepareGuitarChords(CScore* pScore, CTransaction* pTransaction)
{
    CStaff* pStaff = pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    constexpr int kGuitarChordLabel = 44066;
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
    ::testing::Values(ScoreViewEditCase{"FlipStems", "score-notation", 32837, 44092},
                      ScoreViewEditCase{"AutoSpacing", "score-notation", 63545, 44195},
                      ScoreViewEditCase{"AutoBeaming", "old-299-notation", 63546, 44194},
                      ScoreViewEditCase{"Erase", "score-notation", 57632, 44043},
                      ScoreViewEditCase{"Cut", "score-notation", 57635, 44043},
                      ScoreViewEditCase{"DeleteArticulations", "old-299-notation", 32900, 44199},
                      ScoreViewEditCase{"SwapStems", "score-notation", 63502, 44155, StackRestOnFirstChord},
                      ScoreViewEditCase{"VerticalAlignmentMerges", "score-notation", 32901, 44136},
                      ScoreViewEditCase{"HalfBeamDirection", "score-notation", 63547, 44197},
                      ScoreViewEditCase{"BeamNotes", "old-299-notation", 32776, 44016},
                      ScoreViewEditCase{"SplitVoices", "score-notation", 32936, 44099},
                      ScoreViewEditCase{"DefaultVoices", "score-notation", 32892, 44100, FixVoiceOfFirstChord},
                      ScoreViewEditCase{"NormaliseVelocityBy20", "old-299-notation", 33140, 44130, PrepareVelocities},
                      ScoreViewEditCase{"NormaliseVelocityBy80", "old-299-notation", 33143, 44130, PrepareVelocities},
                      ScoreViewEditCase{"NormaliseTempoBy20", "old-299-notation", 33144, 63503, PrepareTempoMarks},
                      ScoreViewEditCase{"NormaliseTempoBy80", "old-299-notation", 33147, 63503, PrepareTempoMarks},
                      ScoreViewEditCase{"ResetVelocity", "old-299-notation", 32991, 44130, PrepareVelocities},
                      ScoreViewEditCase{"ResetRubato", "old-299-notation", 32992, 63503, PrepareRubato},
                      ScoreViewEditCase{"AlignToSelected", "score-notation", 63594, 41745, PrepareGuitarChords}),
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
    const NormaliseCase cases[] = {{33140, {46, 95}}, {33141, {52, 89}},  {33142, {58, 83}},  {33143, {64, 77}},
                                   {33144, {66, 115}}, {33145, {72, 109}}, {33146, {78, 103}}, {33147, {84, 97}}};
    TriggerViewCommand(57642);
    for (const NormaliseCase& c : cases) {
        SCOPED_TRACE(c.nCommand);
        const bool bTempo = c.nCommand >= 33144;
        TriggerViewCommand(c.nCommand);
        EXPECT_EQ(FirstMeasureValues(pScore, bTempo), c.values);
        TriggerViewCommand(57643);
        EXPECT_EQ(FirstMeasureValues(pScore, bTempo), bTempo ? (std::vector<int>{60, 120}) : (std::vector<int>{40, 100}));
    }
    TriggerViewCommand(32991);
    EXPECT_EQ(FirstMeasureValues(pScore, false), (std::vector<int>{85, 85}));
    // Nothing left to reset: no step.
    const int nSteps = m_pDocument->GetHistory().GetUndoCount();
    TriggerViewCommand(32991);
    EXPECT_EQ(m_pDocument->GetHistory().GetUndoCount(), nSteps);
}

TEST_F(ScoreViewCommandsTest, InputThatMustLeaveTheScoreAlone)
{
    Open("score-notation");
    CScore* pScore = m_pDocument->GetScore();
    CUndoHistory& history = m_pDocument->GetHistory();
    const std::vector<BYTE> before = ScoreViewRozBytes(pScore);

    // Auto-spacing and auto-beaming without a selection ask for one.
    for (int nID : {63545, 63546}) {
        ScoreWindowMessages().clear();
        TriggerViewCommand(nID);
        ASSERT_EQ(ScoreWindowMessages().size(), 1u) << nID;
        EXPECT_EQ(ScoreWindowMessages().front(), "Please use EDIT > Select All. Then apply.");
    }
    // Flip Stem with nothing selected switches the stem direction of notes
    // still to be entered, not the score.
    const DWORD nMode = GetPaletteManager().GetMode() & ~PM_DEFAULT_CURSOR;
    TriggerViewCommand(32837);
    EXPECT_EQ(GetPaletteManager().GetMode() & ~PM_DEFAULT_CURSOR, nMode ^ 0x3);
    EXPECT_EQ(history.GetUndoCount(), 0);

    // While the document is busy (a task works on it) no edit reaches it.
    TriggerViewCommand(57642);
    m_pDocument->SetReady(false);
    for (int nID :
         {32837, 63545, 63546, 63594, 32991, 33140, 33147, 57643, 32900, 63502, 32901, 63547, 32776, 32892, 32936})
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
    TriggerViewCommand(32814);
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
    CQuavermill4Doc* pDocument = scene.m_pTemplate->CreateDocumentFromPart(&source, nullptr);
    ASSERT_NE(pDocument, nullptr);
    CQuavermill4View* pView = ScoreWindowScene::PaneView(pDocument, 1);
    ASSERT_NE(pView, nullptr);
    ScoreWindowScene::FrameOf(pView)->SetActiveView(pView);
    ProcessPendingEvents();
    // The structure commands too: without a line there is no system, staff,
    // part or measure to act on.
    for (int nID : {57642, 32837, 63545, 63546, 32807, 32808, 32991, 33140, 32900, 63502, 32901, 63547, 32776,
                    32892, 32936, 32827, 32830, 32833, 32921, 32831, 33213, 33214, 33215, 63594, 32992, 33147})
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
    TriggerViewCommand(57642);
    TriggerViewCommand(32837);
    ASSERT_EQ(history.GetUndoCount(), 1);
    const std::vector<BYTE> before = ScoreViewRozBytes(pane.pScore);

    TriggerViewCommand(32869); // Play
    ASSERT_TRUE(pane.pView->IsDocumentPlaying());
    // The edits that open no dialog are also run through their handlers,
    // as a command posted or triggered before the menus were refreshed
    // would reach them: they refuse.
    const std::set<int> direct = {57643, 57632, 57635, 57637, 57639, 32776, 32837, 32900, 32901,
                                  63502, 63547, 32936, 63545, 63546, 63594, 32892, 32991, 32992, 33140,
                                  33141, 33142, 33143, 33144, 33145, 33146, 33147};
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
    QVQtAction* pPdf = GetCommandRegistry().FindAction(34106);
    pPdf->UpdateState();
    EXPECT_FALSE(pPdf->isEnabled());

    // What only changes the look still works while it plays.
    TriggerViewCommand(905); // vertical pages
    EXPECT_EQ(pane.pScore->GetViewMode(), 1);
    TriggerViewCommand(33207); // Hand
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_HAND);
    ASSERT_TRUE(pane.pView->IsDocumentPlaying());

    // Stopped, the edits are there again.
    GetMidiPlayback()->Stop();
    ProcessPendingEvents();
    ASSERT_FALSE(pane.pView->IsDocumentPlaying());
    for (int nID : {32837, 57643, 34106}) {
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        pAction->UpdateState();
        EXPECT_TRUE(pAction->isEnabled()) << nID;
    }
    TriggerViewCommand(57643);
    EXPECT_EQ(history.GetUndoCount(), 0);
}

TEST_F(ScoreViewCommandsTest, TheScoreWindowAfterAFewCommands)
{
    Open("score-notation");
    TriggerViewCommand(905);   // vertical pages
    TriggerViewCommand(57642); // Select All
    TriggerViewCommand(32837); // Flip Stem
    TriggerViewCommand(33207); // Hand
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    QWidget* pFrame = ScoreWindowScene::FrameOf(m_pView)->GetSafeHwnd();
    EXPECT_TRUE(pFrame->grab().toImage().save(strFolder + "/score_view_commands.png"));
    EXPECT_EQ(m_pDocument->GetScore()->GetViewMode(), 1);
    EXPECT_EQ(GetPaletteManager().GetMode() & PM_PALETTE_MASK, PM_HAND);
}

} // namespace
} // namespace qv
