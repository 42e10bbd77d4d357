// The palette manager: the tool flags a click leaves, the mode word, the
// cursor rules and the last-used symbols.
#include "UI/Palettes/PaletteManager.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv;

namespace {

class PaletteManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GetPaletteManager().ResetForTesting(); }
    void TearDown() override { GetPaletteManager().ResetForTesting(); }

    static std::set<int> SelectedTools()
    {
        std::set<int> tools;
        for (int nID = kFirstPaletteTool; nID <= kLastPaletteTool; ++nID) {
            if ((GetToolFlags(nID) & TOOL_SELECTED) != 0)
                tools.insert(nID);
        }
        return tools;
    }

    static bool IsEnabled(int nID) { return (GetToolFlags(nID) & TOOL_ENABLED) != 0; }
};

PaletteSymbol SymbolOf(int nTool, int nBeam = 0, int nDot = 0, int nGrace = 0)
{
    PaletteSymbol symbol;
    symbol.nTool = nTool;
    symbol.nBeam = nBeam;
    symbol.nDot = nDot;
    symbol.nGrace = nGrace;
    return symbol;
}

std::vector<int> ToolsOf(const LastUsedSymbols& list)
{
    std::vector<int> tools;
    for (const PaletteSymbol& symbol : list.Symbols())
        tools.push_back(symbol.nTool);
    return tools;
}

} // namespace

TEST_F(PaletteManagerTest, ToolsStartWithTheirFlagsAndIdsOutsideTheRangeHaveNone)
{
    const std::pair<int, BYTE> kCases[] = {
        {16400, 0xC0}, {16408, 0xC0}, {16410, 0x00}, {16413, 0x00}, {16421, 0x40}, {16431, 0xC0},
        {16434, 0xC3}, {16447, 0xC2}, {16456, 0xC1}, {16473, 0xC1}, {16497, 0xC2}, {16503, 0xC0},
        {16504, 0xC4}, {16518, 0xC5}, {16529, 0xC6}, {16545, 0xC6}, {16552, 0xC5}, {16563, 0xC3},
        {16568, 0x40}, {16573, 0x40}, {16574, 0x00}, {16576, 0xC6}, {16578, 0xC2},
        // The palette command range reaches 16579: its update must not read
        // past the table.
        {16579, 0x00}, {16399, 0x00}, {0, 0x00}, {-1, 0x00},
    };
    for (const auto& [nID, nFlags] : kCases)
        EXPECT_EQ(GetToolFlags(nID), nFlags) << nID;
}

TEST_F(PaletteManagerTest, ClicksLeaveTheSelectionTheRulesSay)
{
    const struct {
        const char* pszName;
        std::vector<int> clicks;
        std::vector<int> results;
        std::set<int> selected;
    } kCases[] = {
        {"a tool", {16403}, {1}, {16403}},
        {"the same tool again", {16403, 16403}, {1, 1}, {}},
        {"another main tool", {16403, 16450}, {1, 1}, {16450}},
        {"a second click on sharp", {16416, 16416}, {1, 0}, {16416}},
        {"a second click on flat", {16418, 16418}, {1, 0}, {16418}},
        {"a second click on double sharp", {16417, 16417}, {1, 1}, {}},
        {"a dot after a note", {16403, 16432}, {1, 1}, {16403, 16432}},
        {"another note drops the dot", {16403, 16432, 16404}, {1, 1, 1}, {16404}},
        {"the dotted note clicked again keeps its dot", {16403, 16432, 16403}, {1, 1, 1}, {16432}},
        {"a dot drops the breve", {16400, 16432}, {1, 1}, {16432}},
        {"a dot keeps a rest", {16425, 16433}, {1, 1}, {16425, 16433}},
        {"beams are a radio group", {16404, 16410, 16411}, {1, 1, 1}, {16404, 16411}},
        {"a disabled beam stays selected", {16404, 16410, 16403}, {1, 1, 1}, {16403, 16410}},
        {"no tool", {16579, 16399}, {0, 0}, {}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.pszName);
        CPaletteManager& palettes = GetPaletteManager();
        palettes.ResetForTesting();
        std::vector<int> results;
        for (int nID : entry.clicks)
            results.push_back(palettes.SelectTool(nID));
        EXPECT_EQ(results, entry.results);
        EXPECT_EQ(SelectedTools(), entry.selected);
    }
}

TEST_F(PaletteManagerTest, BeamsAndGraceNotesAreEnabledOnlyWithShortNotes)
{
    CPaletteManager& palettes = GetPaletteManager();
    const struct {
        std::vector<int> clicks;
        bool bBeams;
        bool bGrace;
    } kCases[] = {
        {{16403}, false, false},        // quarter
        {{16404}, true, true},          // eighth
        {{16406}, true, true},          // 32nd
        {{16407}, true, false},         // 64th without a beam
        {{16404, 16410, 16407}, true, true}, // 64th with a beam selected
    };
    for (const auto& entry : kCases) {
        palettes.ResetForTesting();
        for (int nID : entry.clicks)
            palettes.SelectTool(nID);
        for (int nBeam = 16410; nBeam <= 16412; ++nBeam)
            EXPECT_EQ(IsEnabled(nBeam), entry.bBeams) << entry.clicks.back();
        for (int nGrace = 16574; nGrace <= 16575; ++nGrace)
            EXPECT_EQ(IsEnabled(nGrace), entry.bGrace) << entry.clicks.back();
    }
    // A note or rest chosen becomes the duration tool.
    palettes.SelectTool(16426);
    palettes.SelectTool(16450);
    EXPECT_EQ(palettes.GetDurationTool(), 16426);
}

TEST_F(PaletteManagerTest, ModeCommandsReplaceOnlyThePaletteBits)
{
    CPaletteManager& palettes = GetPaletteManager();
    EXPECT_EQ(palettes.GetMode(), PM_INSERT);
    palettes.SetModeFlags(~0u, PM_AUTO_SPACING | PM_AUTO_BEAMING | PM_HIDDEN_SYMBOLS | PM_QUIET | PM_HAND);
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    EXPECT_EQ(palettes.GetMode(), PM_AUTO_SPACING | PM_AUTO_BEAMING | PM_HIDDEN_SYMBOLS | PM_QUIET | PM_DELETE);
}

TEST_F(PaletteManagerTest, TheCursorFollowsTheFirstRuleThatApplies)
{
    CPaletteManager& palettes = GetPaletteManager();
    const struct {
        DWORD nMode;
        int nTool;
        std::vector<int> selectedBeams;
        BOOL bBusy;
        BOOL bBusyCursor;
        BOOL bGrabbing;
        int nCursor;
    } kCases[] = {
        {PM_INSERT, 0, {}, TRUE, TRUE, FALSE, 221},
        {PM_INSERT, 16403, {}, TRUE, FALSE, FALSE, 0x7F00},
        {PM_DELETE, 0, {}, FALSE, FALSE, FALSE, 20602},
        {PM_DELETE, 16403, {}, FALSE, FALSE, FALSE, 16403 + 512},
        {PM_ZOOM | PM_SELECT, 16403, {}, FALSE, FALSE, FALSE, 20603},
        {PM_PASTE_REPLACE, 16403, {}, FALSE, FALSE, FALSE, 165},
        {PM_SELECT_VARIANT, 0, {}, FALSE, FALSE, FALSE, 19353},
        {PM_VOICE, 16403, {}, FALSE, FALSE, FALSE, 0x7F00},
        {PM_HAND, 0, {}, FALSE, FALSE, TRUE, 343},
        {PM_HAND, 0, {}, FALSE, FALSE, FALSE, 342},
        {PM_NUDGE, 16403, {}, FALSE, FALSE, FALSE, 212},
        {PM_INSERT, 16403, {}, FALSE, FALSE, FALSE, 16403},
        {PM_INSERT | PM_ALT_NOTE_CURSOR, 16402, {}, FALSE, FALSE, FALSE, 16402 + 2048},
        {PM_INSERT | PM_ALT_NOTE_CURSOR, 16401, {}, FALSE, FALSE, FALSE, 16401},
        {PM_INSERT, 16405, {16411}, FALSE, FALSE, FALSE, 16405 + 832},
        {PM_INSERT | PM_ALT_NOTE_CURSOR, 16404, {16412}, FALSE, FALSE, FALSE, 16404 + 2048 + 896},
        {PM_INSERT | PM_HIDDEN_SYMBOLS, 0, {}, FALSE, FALSE, FALSE, 20607},
        {PM_INSERT, 0, {}, FALSE, FALSE, FALSE, 0},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nCursor);
        palettes.ResetForTesting();
        if (!entry.selectedBeams.empty()) {
            palettes.SelectTool(entry.nTool);
            for (int nBeam : entry.selectedBeams)
                palettes.SelectTool(nBeam);
        }
        palettes.SetModeFlags(~0u, entry.nMode);
        EXPECT_EQ(palettes.ChooseCursorId(entry.nTool, entry.bBusy, entry.bBusyCursor, entry.bGrabbing),
                  entry.nCursor);
        EXPECT_EQ((palettes.GetMode() & PM_DEFAULT_CURSOR) != 0, (entry.nMode & PM_ZOOM) != 0);
    }
    // Without a rule, or without a picture for the id, the arrow shows.
    palettes.ResetForTesting();
    palettes.SetCurrentTool(0, FALSE, FALSE, FALSE);
    EXPECT_EQ(palettes.GetCursorId(), 0x7F00);
    EXPECT_NE(palettes.GetMode() & PM_DEFAULT_CURSOR, 0u);
}

TEST_F(PaletteManagerTest, EveryToolCursorTheRulesCanGiveHasItsPicture)
{
    // The ids the rules make of a tool: inserting and deleting, a note with
    // its stem down and a note under each of the three beams. Every one the
    // cursor map names is a picture whose hot spot is its arrow's tip.
    std::vector<int> ids;
    for (int nTool = kFirstPaletteTool; nTool <= kLastPaletteTool; ++nTool) {
        ids.insert(ids.end(), {nTool, nTool + 512});
        if (nTool >= 16402 && nTool <= 16408)
            ids.push_back(nTool + 2048);
        if (nTool >= 16404 && nTool <= 16408) {
            for (const int nBeam : {768, 832, 896})
                ids.insert(ids.end(), {nTool + nBeam, nTool + nBeam + 512, nTool + nBeam + 2048});
        }
    }
    int nPictures = 0;
    for (const int nID : ids) {
        if (FindCursorPath(nID) == nullptr)
            continue;
        SCOPED_TRACE(nID);
        CCursor* pCursor = LoadCursorById(UINT(nID));
        ASSERT_NE(pCursor, nullptr) << FindCursorPath(nID);
        EXPECT_EQ(pCursor->GetQCursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(pCursor->GetQCursor().hotSpot(), QPoint(1, 1));
        ++nPictures;
    }
    EXPECT_GE(nPictures, 370);
}

TEST_F(PaletteManagerTest, TheLastUsedListKeepsSixDifferentToolsMostRecentFirst)
{
    LastUsedSymbols list;
    for (int nTool : {16401, 16402, 16403, 16404, 16405, 16406})
        list.Add(SymbolOf(nTool));
    EXPECT_EQ(ToolsOf(list), (std::vector<int>{16406, 16405, 16404, 16403, 16402, 16401}));
    list.Add(SymbolOf(16407));
    EXPECT_EQ(ToolsOf(list), (std::vector<int>{16407, 16406, 16405, 16404, 16403, 16402}));
    list.Add(SymbolOf(16404, 16410));
    EXPECT_EQ(ToolsOf(list), (std::vector<int>{16404, 16407, 16406, 16405, 16403, 16402}));
    EXPECT_EQ(list.Symbols().front().nBeam, 16410);

    // The saved form: 8 bytes a symbol; any other length gives an empty list.
    LastUsedSymbols loaded;
    loaded.Load(list.Save());
    EXPECT_EQ(list.Save().size(), 48u);
    EXPECT_EQ(ToolsOf(loaded), ToolsOf(list));
    EXPECT_EQ(loaded.Symbols().front().nBeam, 16410);
    std::vector<BYTE> damaged(20, 0x40);
    loaded.Load(damaged);
    EXPECT_TRUE(loaded.Symbols().empty());
    const std::vector<BYTE> one = {0x90, 0x40, 0x1A, 0x40, 0x30, 0x40, 0, 0};
    loaded.Load(one);
    ASSERT_EQ(loaded.Symbols().size(), 1u);
    EXPECT_EQ(loaded.Symbols()[0].nTool, 0x4090);
    EXPECT_EQ(loaded.Symbols()[0].nBeam, 0x401A);
    EXPECT_EQ(loaded.Symbols()[0].nDot, 0x4030);
    EXPECT_EQ(loaded.Symbols()[0].nModeBits, 0);
}

TEST_F(PaletteManagerTest, TheLastSymbolComesBackWithItsModeAfterATemporaryMode)
{
    CPaletteManager& palettes = GetPaletteManager();
    // An empty list: every selection goes, the mode stays.
    palettes.SelectTool(16404);
    palettes.SetModeFlags(~0u, PM_DELETE | PM_AUTO_BEAMING);
    palettes.ReapplyLastUsed();
    EXPECT_TRUE(SelectedTools().empty());
    EXPECT_EQ(palettes.GetMode(), PM_DELETE | PM_AUTO_BEAMING);

    palettes.SetModeFlags(~0u, PM_INSERT | PM_AUTO_BEAMING);
    palettes.SelectTool(16404);
    palettes.SelectTool(16412);
    palettes.SelectTool(16432);
    palettes.RememberCurrentSymbol();
    ASSERT_EQ(palettes.GetLastUsed().Symbols().size(), 1u);
    EXPECT_EQ(palettes.GetLastUsed().Symbols()[0].nModeBits, int(PM_INSERT));

    // A temporary nudge clears the tools; the symbol and its mode come back.
    palettes.ClearToolSelection(TRUE);
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_NUDGE | PM_SHIFT_NUDGE);
    palettes.ReapplyLastUsed();
    EXPECT_EQ(SelectedTools(), (std::set<int>{16404, 16412, 16432}));
    // (Whether the arrow stands in for a missing cursor picture is the cursor's business.)
    EXPECT_EQ(palettes.GetMode() & ~PM_DEFAULT_CURSOR, PM_INSERT | PM_AUTO_BEAMING);
}
