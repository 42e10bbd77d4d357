// The palette manager: the tool flags a click leaves, the mode word, the
// cursor rules and the last-used symbols.
#include "Ids/ToolIds.h"
#include "UI/Palettes/PaletteManager.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv;

namespace {

// GetPaletteManager hands every test the same object, so selections, mode bits and last-used
// symbols would carry over from one test to the next. Resetting on both sides of a test also
// leaves a fresh state for suites that do not use this fixture.
class PaletteManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GetPaletteManager().ResetForTesting(); }
    void TearDown() override { GetPaletteManager().ResetForTesting(); }

    // Walks the whole tool range, both ends included, instead of asking about the clicked tools
    // alone. A selection left behind on an unrelated tool therefore fails the set comparison too.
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

// Parts left out are 0, which stands for no such part. The mode bits are not set here and keep
// whatever PaletteSymbol starts with.
PaletteSymbol SymbolOf(int nTool, int nBeam = 0, int nDot = 0, int nGrace = 0)
{
    PaletteSymbol symbol;
    symbol.nTool = nTool;
    symbol.nBeam = nBeam;
    symbol.nDot = nDot;
    symbol.nGrace = nGrace;
    return symbol;
}

// Keeps the order of the list, unlike SelectedTools, because the tests of the last-used list are
// about which tool comes first.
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
    // Whole flag bytes are compared rather than single bits, so the low bits that differ from tool
    // to tool are held fixed as well: staccato's 0xC3 and the barline's 0xC1 share 0xC0 and differ
    // only below it.
    const std::pair<int, BYTE> kCases[] = {
        {ID_TOOL_NOTE_BREVE, 0xC0}, {ID_TOOL_NOTE_128TH, 0xC0}, {ID_TOOL_RIGHT_BEAM, 0x00}, {ID_TOOL_GRACE_NOTE, 0x00},
        {ID_TOOL_PARENTHESIS, 0x40}, {ID_TOOL_MULTI_MEASURE_REST, 0xC0},
        {ID_TOOL_STACCATO, 0xC3}, {ID_TOOL_TREBLE_CLEF, 0xC2}, {ID_TOOL_BARLINE, 0xC1},
        {ID_TOOL_REPEAT_LAST_MEASURE, 0xC1}, {ID_TOOL_CUSTOM_TIME, 0xC2}, {ID_TOOL_CUSTOM_TUPLET, 0xC0},
        {ID_TOOL_HAIRPIN_OPENING, 0xC4}, {ID_TOOL_LENTO, 0xC5}, {ID_TOOL_TEXT, 0xC6}, {ID_TOOL_REHEARSAL_MARK_10, 0xC6},
        {ID_TOOL_DECELERANDO, 0xC5}, {ID_TOOL_EXPRESSION, 0xC3},
        {ID_TOOL_HEAD_NORMAL, 0x40}, {ID_TOOL_HEAD_X, 0x40}, {ID_TOOL_ACCIACCATURA, 0x00},
        {ID_TOOL_PROGRAM_CHANGE, 0xC6}, {ID_TOOL_SOPRANO_CLEF, 0xC2},
        // The palette command range reaches one id past the last tool: its
        // update must not read past the table.
        {kLastPaletteTool + 1, 0x00}, {kFirstPaletteTool - 1, 0x00}, {0, 0x00}, {-1, 0x00},
    };
    for (const auto& [nID, nFlags] : kCases)
        EXPECT_EQ(GetToolFlags(nID), nFlags) << nID;
}

TEST_F(PaletteManagerTest, ClicksLeaveTheSelectionTheRulesSay)
{
    // The results hold what SelectTool returned for each click, the set what is selected after the
    // last one. A second click on a quarter returns 1 and leaves nothing selected, while a second
    // click on a sharp returns 0 and leaves it on. So 0 means the click changed nothing, not that
    // the tool is off.
    const struct {
        const char* pszName;
        std::vector<int> clicks;
        std::vector<int> results;
        std::set<int> selected;
    } kCases[] = {
        {"a tool", {ID_TOOL_NOTE_QUARTER}, {1}, {ID_TOOL_NOTE_QUARTER}},
        {"the same tool again", {ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_QUARTER}, {1, 1}, {}},
        {"another main tool", {ID_TOOL_NOTE_QUARTER, ID_TOOL_ALTO_CLEF}, {1, 1}, {ID_TOOL_ALTO_CLEF}},
        {"a second click on sharp", {ID_TOOL_SHARP, ID_TOOL_SHARP}, {1, 0}, {ID_TOOL_SHARP}},
        {"a second click on flat", {ID_TOOL_FLAT, ID_TOOL_FLAT}, {1, 0}, {ID_TOOL_FLAT}},
        {"a second click on double sharp", {ID_TOOL_DOUBLE_SHARP, ID_TOOL_DOUBLE_SHARP}, {1, 1}, {}},
        {"a dot after a note", {ID_TOOL_NOTE_QUARTER, ID_TOOL_DOT}, {1, 1}, {ID_TOOL_NOTE_QUARTER, ID_TOOL_DOT}},
        {"another note drops the dot",
         {ID_TOOL_NOTE_QUARTER, ID_TOOL_DOT, ID_TOOL_NOTE_8TH},
         {1, 1, 1},
         {ID_TOOL_NOTE_8TH}},
        {"the dotted note clicked again keeps its dot",
         {ID_TOOL_NOTE_QUARTER, ID_TOOL_DOT, ID_TOOL_NOTE_QUARTER},
         {1, 1, 1},
         {ID_TOOL_DOT}},
        {"a dot drops the breve", {ID_TOOL_NOTE_BREVE, ID_TOOL_DOT}, {1, 1}, {ID_TOOL_DOT}},
        {"a dot keeps a rest",
         {ID_TOOL_REST_QUARTER, ID_TOOL_DOUBLE_DOT},
         {1, 1},
         {ID_TOOL_REST_QUARTER, ID_TOOL_DOUBLE_DOT}},
        {"beams are a radio group",
         {ID_TOOL_NOTE_8TH, ID_TOOL_RIGHT_BEAM, ID_TOOL_MIDDLE_BEAM},
         {1, 1, 1},
         {ID_TOOL_NOTE_8TH, ID_TOOL_MIDDLE_BEAM}},
        {"a disabled beam stays selected",
         {ID_TOOL_NOTE_8TH, ID_TOOL_RIGHT_BEAM, ID_TOOL_NOTE_QUARTER},
         {1, 1, 1},
         {ID_TOOL_NOTE_QUARTER, ID_TOOL_RIGHT_BEAM}},
        {"no tool", {kLastPaletteTool + 1, kFirstPaletteTool - 1}, {0, 0}, {}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.pszName);
        CPaletteManager& palettes = GetPaletteManager();
        // Selections outlive a row, and a leftover quarter note would turn the first click of the
        // next row into a deselecting second click.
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
    // The flags are checked after the last click only. The last two rows both end on a 64th and
    // differ in the beam: alone it enables the beams but no grace notes, while a right beam chosen
    // earlier with the eighth enables both.
    const struct {
        std::vector<int> clicks;
        bool bBeams;
        bool bGrace;
    } kCases[] = {
        {{ID_TOOL_NOTE_QUARTER}, false, false},        // quarter
        {{ID_TOOL_NOTE_8TH}, true, true},          // eighth
        {{ID_TOOL_NOTE_32ND}, true, true},          // 32nd
        {{ID_TOOL_NOTE_64TH}, true, false},         // 64th without a beam
        {{ID_TOOL_NOTE_8TH, ID_TOOL_RIGHT_BEAM, ID_TOOL_NOTE_64TH}, true, true}, // 64th with a beam selected
    };
    for (const auto& entry : kCases) {
        // A selected beam survives a change of note even when it becomes disabled, so without this
        // reset it could enable grace notes for a 64th in another row.
        palettes.ResetForTesting();
        for (int nID : entry.clicks)
            palettes.SelectTool(nID);
        // Counts through the ids, so the beams must stay consecutive with the right beam lowest
        // and the left beam highest. In another order the loop would miss beams or check nothing.
        for (int nBeam = ID_TOOL_RIGHT_BEAM; nBeam <= ID_TOOL_LEFT_BEAM; ++nBeam)
            EXPECT_EQ(IsEnabled(nBeam), entry.bBeams) << entry.clicks.back();
        // The same holds for the grace notes, from acciaccatura to appoggiatura.
        for (int nGrace = ID_TOOL_ACCIACCATURA; nGrace <= ID_TOOL_APPOGGIATURA; ++nGrace)
            EXPECT_EQ(IsEnabled(nGrace), entry.bGrace) << entry.clicks.back();
    }
    // A note or rest chosen becomes the duration tool.
    palettes.SelectTool(ID_TOOL_REST_8TH);
    // The clef takes over the selection from the rest, but it has no duration, so the duration
    // tool must still be the rest.
    palettes.SelectTool(ID_TOOL_ALTO_CLEF);
    EXPECT_EQ(palettes.GetDurationTool(), ID_TOOL_REST_8TH);
}

TEST_F(PaletteManagerTest, ModeCommandsReplaceOnlyThePaletteBits)
{
    CPaletteManager& palettes = GetPaletteManager();
    EXPECT_EQ(palettes.GetMode(), PM_INSERT);
    // The first argument is the mask of bits to replace, the second their new values. A mask of
    // all ones rewrites the whole word.
    palettes.SetModeFlags(~0u, PM_AUTO_SPACING | PM_AUTO_BEAMING | PM_HIDDEN_SYMBOLS | PM_QUIET | PM_HAND);
    // Only the bits under the palette mask change: PM_HAND goes and PM_DELETE comes in, while
    // spacing, beaming, hidden symbols and quiet stay as the line before set them.
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_DELETE);
    EXPECT_EQ(palettes.GetMode(), PM_AUTO_SPACING | PM_AUTO_BEAMING | PM_HIDDEN_SYMBOLS | PM_QUIET | PM_DELETE);
}

TEST_F(PaletteManagerTest, TheCursorFollowsTheFirstRuleThatApplies)
{
    CPaletteManager& palettes = GetPaletteManager();
    // The rows show which rule wins. Busy beats the mode and the tool, and zoom beats the select
    // bit set beside it. With a tool in hand, deleting adds 512 to its id, a middle beam adds 832
    // and a left beam 896. PM_ALT_NOTE_CURSOR adds 2048 to a half note but nothing to a whole
    // note, and the offsets add up, as in 2048 + 896 for a beamed eighth. A result of 0 means that
    // no rule applied.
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
        {PM_INSERT, ID_TOOL_NOTE_QUARTER, {}, TRUE, FALSE, FALSE, 0x7F00},
        {PM_DELETE, 0, {}, FALSE, FALSE, FALSE, 20602},
        {PM_DELETE, ID_TOOL_NOTE_QUARTER, {}, FALSE, FALSE, FALSE, ID_TOOL_NOTE_QUARTER + 512},
        {PM_ZOOM | PM_SELECT, ID_TOOL_NOTE_QUARTER, {}, FALSE, FALSE, FALSE, 20603},
        {PM_PASTE_REPLACE, ID_TOOL_NOTE_QUARTER, {}, FALSE, FALSE, FALSE, 165},
        {PM_SELECT_VARIANT, 0, {}, FALSE, FALSE, FALSE, 19353},
        {PM_VOICE, ID_TOOL_NOTE_QUARTER, {}, FALSE, FALSE, FALSE, 0x7F00},
        {PM_HAND, 0, {}, FALSE, FALSE, TRUE, 343},
        {PM_HAND, 0, {}, FALSE, FALSE, FALSE, 342},
        {PM_NUDGE, ID_TOOL_NOTE_QUARTER, {}, FALSE, FALSE, FALSE, 212},
        {PM_INSERT, ID_TOOL_NOTE_QUARTER, {}, FALSE, FALSE, FALSE, ID_TOOL_NOTE_QUARTER},
        {PM_INSERT | PM_ALT_NOTE_CURSOR, ID_TOOL_NOTE_HALF, {}, FALSE, FALSE, FALSE, ID_TOOL_NOTE_HALF + 2048},
        {PM_INSERT | PM_ALT_NOTE_CURSOR, ID_TOOL_NOTE_WHOLE, {}, FALSE, FALSE, FALSE, ID_TOOL_NOTE_WHOLE},
        {PM_INSERT, ID_TOOL_NOTE_16TH, {ID_TOOL_MIDDLE_BEAM}, FALSE, FALSE, FALSE, ID_TOOL_NOTE_16TH + 832},
        {PM_INSERT | PM_ALT_NOTE_CURSOR,
         ID_TOOL_NOTE_8TH,
         {ID_TOOL_LEFT_BEAM},
         FALSE,
         FALSE,
         FALSE,
         ID_TOOL_NOTE_8TH + 2048 + 896},
        {PM_INSERT | PM_HIDDEN_SYMBOLS, 0, {}, FALSE, FALSE, FALSE, 20607},
        {PM_INSERT, 0, {}, FALSE, FALSE, FALSE, 0},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nCursor);
        palettes.ResetForTesting();
        // ChooseCursorId takes the tool as an argument but finds the beam in the palette's own
        // selection, so only rows with a beam need clicks. The note goes first because beams are
        // enabled by short notes.
        if (!entry.selectedBeams.empty()) {
            palettes.SelectTool(entry.nTool);
            for (int nBeam : entry.selectedBeams)
                palettes.SelectTool(nBeam);
        }
        // Rewrites the whole word after the clicks, so the row's mode alone decides, and
        // PM_DEFAULT_CURSOR starts clear unless the row sets it.
        palettes.SetModeFlags(~0u, entry.nMode);
        EXPECT_EQ(palettes.ChooseCursorId(entry.nTool, entry.bBusy, entry.bBusyCursor, entry.bGrabbing),
                  entry.nCursor);
        // ChooseCursorId also changes the mode word: it sets PM_DEFAULT_CURSOR for the zoom row
        // and leaves it clear for the others. The mode must therefore be read after the call.
        EXPECT_EQ((palettes.GetMode() & PM_DEFAULT_CURSOR) != 0, (entry.nMode & PM_ZOOM) != 0);
    }
    // Without a rule, or without a picture for the id, the arrow shows.
    palettes.ResetForTesting();
    // In insert mode without a tool ChooseCursorId gives 0, as in the last row above, and leaves
    // the flag clear. SetCurrentTool goes further: it falls back to the arrow and sets
    // PM_DEFAULT_CURSOR.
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
    // An eighth note gives twelve ids: two as a plain tool, one with its stem down, and three for
    // each of the three beams. A whole note gives only the first two.
    for (int nTool = kFirstPaletteTool; nTool <= kLastPaletteTool; ++nTool) {
        ids.insert(ids.end(), {nTool, nTool + 512});
        if (nTool >= ID_TOOL_NOTE_HALF && nTool <= ID_TOOL_NOTE_128TH)
            ids.push_back(nTool + 2048);
        if (nTool >= ID_TOOL_NOTE_8TH && nTool <= ID_TOOL_NOTE_128TH) {
            for (const int nBeam : {768, 832, 896})
                ids.insert(ids.end(), {nTool + nBeam, nTool + nBeam + 512, nTool + nBeam + 2048});
        }
    }
    int nPictures = 0;
    for (const int nID : ids) {
        // An id the cursor map does not name is skipped, not failed, because not every sum made
        // above has a picture. The count at the end keeps the test from passing when the map has
        // lost many of its entries.
        if (FindCursorPath(nID) == nullptr)
            continue;
        SCOPED_TRACE(nID);
        CCursor* pCursor = LoadCursorById(UINT(nID));
        ASSERT_NE(pCursor, nullptr) << FindCursorPath(nID);
        // Qt reports BitmapCursor only for a cursor made from a picture, so a stock shape used in
        // its place would fail here.
        EXPECT_EQ(pCursor->GetQCursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(pCursor->GetQCursor().hotSpot(), QPoint(1, 1));
        ++nPictures;
    }
    EXPECT_GE(nPictures, 370);
}

TEST_F(PaletteManagerTest, TheLastUsedListKeepsSixDifferentToolsMostRecentFirst)
{
    LastUsedSymbols list;
    for (int nTool : {ID_TOOL_NOTE_WHOLE, ID_TOOL_NOTE_HALF, ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_8TH, ID_TOOL_NOTE_16TH,
                      ID_TOOL_NOTE_32ND})
        list.Add(SymbolOf(nTool));
    EXPECT_EQ(ToolsOf(list),
              (std::vector<int> {ID_TOOL_NOTE_32ND, ID_TOOL_NOTE_16TH, ID_TOOL_NOTE_8TH, ID_TOOL_NOTE_QUARTER,
                                 ID_TOOL_NOTE_HALF, ID_TOOL_NOTE_WHOLE}));
    // The seventh tool pushes out the oldest, the whole note.
    list.Add(SymbolOf(ID_TOOL_NOTE_64TH));
    EXPECT_EQ(ToolsOf(list),
              (std::vector<int> {ID_TOOL_NOTE_64TH, ID_TOOL_NOTE_32ND, ID_TOOL_NOTE_16TH, ID_TOOL_NOTE_8TH,
                                 ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_HALF}));
    // The eighth is already in fourth place. Tools are matched by nTool alone, so the beamed
    // eighth replaces the plain one and moves to the front, and the half note keeps the last
    // place.
    list.Add(SymbolOf(ID_TOOL_NOTE_8TH, ID_TOOL_RIGHT_BEAM));
    EXPECT_EQ(ToolsOf(list),
              (std::vector<int> {ID_TOOL_NOTE_8TH, ID_TOOL_NOTE_64TH, ID_TOOL_NOTE_32ND, ID_TOOL_NOTE_16TH,
                                 ID_TOOL_NOTE_QUARTER, ID_TOOL_NOTE_HALF}));
    EXPECT_EQ(list.Symbols().front().nBeam, ID_TOOL_RIGHT_BEAM);

    // The saved form: 8 bytes a symbol; any other length gives an empty list.
    LastUsedSymbols loaded;
    loaded.Load(list.Save());
    // Six symbols of 8 bytes each make 48.
    EXPECT_EQ(list.Save().size(), 48u);
    EXPECT_EQ(ToolsOf(loaded), ToolsOf(list));
    EXPECT_EQ(loaded.Symbols().front().nBeam, ID_TOOL_RIGHT_BEAM);
    // 20 is not a multiple of 8. The list still holds six symbols from the load before, so this
    // also shows that a refused load empties it.
    std::vector<BYTE> damaged(20, 0x40);
    loaded.Load(damaged);
    EXPECT_TRUE(loaded.Symbols().empty());
    // Each number is stored low byte first: 0x90, 0x40 reads back as 0x4090.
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
    palettes.SelectTool(ID_TOOL_NOTE_8TH);
    palettes.SetModeFlags(~0u, PM_DELETE | PM_AUTO_BEAMING);
    palettes.ReapplyLastUsed();
    EXPECT_TRUE(SelectedTools().empty());
    EXPECT_EQ(palettes.GetMode(), PM_DELETE | PM_AUTO_BEAMING);

    palettes.SetModeFlags(~0u, PM_INSERT | PM_AUTO_BEAMING);
    // The note comes before its beam and dot: it enables the beam, and choosing a new note would
    // drop a dot selected earlier.
    palettes.SelectTool(ID_TOOL_NOTE_8TH);
    palettes.SelectTool(ID_TOOL_LEFT_BEAM);
    palettes.SelectTool(ID_TOOL_DOT);
    // The note, beam and dot are stored together as one symbol, so the list has one entry and not
    // three.
    palettes.RememberCurrentSymbol();
    ASSERT_EQ(palettes.GetLastUsed().Symbols().size(), 1u);
    // Of the mode word only the insert bit is stored; PM_AUTO_BEAMING is set at this moment but
    // left out.
    EXPECT_EQ(palettes.GetLastUsed().Symbols()[0].nModeBits, int(PM_INSERT));

    // A temporary nudge clears the tools; the symbol and its mode come back.
    palettes.ClearToolSelection(TRUE);
    palettes.SetModeFlags(PM_PALETTE_MASK, PM_NUDGE | PM_SHIFT_NUDGE);
    // Puts back all three tools from the one symbol and swaps both nudge bits for the stored
    // insert bit. Automatic beaming was never stored, so it survives only because the other mode
    // bits are left alone.
    palettes.ReapplyLastUsed();
    EXPECT_EQ(SelectedTools(), (std::set<int>{ID_TOOL_NOTE_8TH, ID_TOOL_LEFT_BEAM, ID_TOOL_DOT}));
    // (Whether the arrow stands in for a missing cursor picture is the cursor's business.)
    EXPECT_EQ(palettes.GetMode() & ~PM_DEFAULT_CURSOR, PM_INSERT | PM_AUTO_BEAMING);
}
