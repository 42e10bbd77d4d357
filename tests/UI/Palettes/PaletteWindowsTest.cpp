// The palette windows: the selector's pages and page lookup, the bar
// functions, and the custom dialogs that size the rest, time signature and
// rhythmic group.
#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "UI/Palettes/PalCustomDlgs.h"
#include "UI/Palettes/PaletteBar.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Palettes/PaletteSelectorDlg.h"
#include "UI/QVToolBtn.h"

#include <gtest/gtest.h>

#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>

using namespace qv;

namespace {

// The selector as the main window makes it.
struct SelectorUnderTest {
    // The window exists from construction, so a test can ask for pages at once. The destructor
    // closes it before the dialog member itself is destroyed, even when an ASSERT leaves the test
    // early.
    SelectorUnderTest() { dialog.Create(CPaletteSelectorDlg::IDD, nullptr); }
    ~SelectorUnderTest() { dialog.DestroyWindow(); }
    CPaletteSelectorDlg dialog;
};

std::vector<int> CommandsOf(const detail::QVQtPageWidget* pPage)
{
    std::vector<int> ids;
    for (const CQVToolBtn* pButton : pPage->Buttons())
        ids.push_back(pButton->GetCommandId());
    return ids;
}

} // namespace

TEST(PaletteSelector, EveryToolButOneHasAPlaceAndKeySignaturesKeepTheirBands)
{
    SelectorUnderTest selector;
    // A set, because a tool may sit on several pages, as the sharp does. A count of 1 below thus
    // means that the tool is on some page, not on exactly one.
    std::set<int> shown;
    int nButtons = 0;
    for (int nRow = 0; nRow < CPaletteSelectorDlg::kPageCount; ++nRow) {
        ASSERT_NE(selector.dialog.GetPage(nRow), nullptr) << nRow;
        for (int nID : CommandsOf(selector.dialog.GetPage(nRow))) {
            shown.insert(nID);
            ++nButtons;
        }
    }
    // Tools no page holds.
    for (int nID : {ID_TOOL_GRACE_NOTE, ID_TOOL_REHEARSAL_MARK_1, ID_TOOL_REHEARSAL_MARK_10, ID_TOOL_PERCUSSION_CLEF,
                    ID_TOOL_HEAD_NORMAL, ID_TOOL_HEAD_X, ID_TOOL_PROGRAM_CHANGE})
        EXPECT_EQ(shown.count(nID), 0u) << nID;
    for (int nID : {ID_TOOL_NOTE_BREVE, ID_TOOL_MULTI_MEASURE_REST, ID_TOOL_CUSTOM_TIME, ID_TOOL_CUSTOM_TUPLET,
                    ID_TOOL_OTTAVA_ALTA, ID_TOOL_SOPRANO_CLEF, ID_MODE_NUDGE})
        EXPECT_EQ(shown.count(nID), 1u) << nID;

    detail::QVQtPageWidget* pKeys = selector.dialog.GetPage(6);
    EXPECT_EQ(pKeys->objectName(), "pageKeySignatures");
    const std::vector<CQVToolBtn*> keys = pKeys->Buttons();
    // Eight keys from C to C sharp major fill the first band, and seven flat keys the second.
    // CellOf gives row, then column. The second band leaves column 0 empty, so that each flat key
    // stands under the sharp key with as many accidentals.
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(pKeys->CellOf(keys[0]), std::make_pair(0, 0));   // C major
    EXPECT_EQ(pKeys->CellOf(keys[1]), std::make_pair(0, 1));   // G major
    EXPECT_EQ(pKeys->CellOf(keys[7]), std::make_pair(0, 7));   // C# major
    EXPECT_EQ(keys[8]->GetCommandId(), ID_TOOL_KEY_1_FLAT);                 // F major, after the empty cell
    EXPECT_EQ(pKeys->CellOf(keys[8]), std::make_pair(2, 1));   // under G major
    // Wide buttons take two columns: the barline page goes on after its tall row.
    detail::QVQtPageWidget* pBarlines = selector.dialog.GetPage(2);
    const std::vector<CQVToolBtn*> barlines = pBarlines->Buttons();
    // Button 8 starts at column 0 and button 9 at column 2, so each takes two of the eight
    // columns. Four of them fill row 2, and button 12 opens row 3.
    ASSERT_EQ(barlines.size(), 20u);
    EXPECT_EQ(pBarlines->CellOf(barlines[8]), std::make_pair(2, 0));
    EXPECT_EQ(pBarlines->CellOf(barlines[9]), std::make_pair(2, 2));
    EXPECT_EQ(pBarlines->CellOf(barlines[12]), std::make_pair(3, 0));
}

TEST(PaletteSelector, ChoosingAToolShowsTheFirstPageThatHoldsIt)
{
    SelectorUnderTest selector;
    // The rows share one dialog and depend on their order: the last two expect page 11 only
    // because the nudge row before them went there.
    const std::pair<int, int> kCases[] = {
        {ID_TOOL_DOT, 7}, // the dot is only on "Notes"
        {ID_TOOL_SHARP, 0}, // the sharp is on "Accidentals" before "Notes"
        {ID_TOOL_METRONOME_MARK, 10},
        {ID_MODE_NUDGE, 11},
        {ID_TOOL_PERCUSSION_CLEF, 11}, // on no page: the page stays
        {4711, 11},
    };
    for (const auto& [nID, nRow] : kCases) {
        selector.dialog.ShowPageOfTool(nID);
        EXPECT_EQ(selector.dialog.GetCurrentPage(), nRow) << nID;
    }
}

TEST(PaletteBars, ButtonsAreFoundByPlaceAndAnIndexBeyondTheLastIsNone)
{
    CPaletteBar bar(nullptr);
    AddToolButtons(&bar, {ID_TOOL_REST_BREVE, ID_TOOL_REST_WHOLE}, CSize(30, 30));
    // An id of -1 still adds a button that takes up an index, so the bar has three and index 3 is
    // the first one beyond the end.
    AddToolButton(&bar, -1, CSize(30, 30));
    ASSERT_NE(GetToolButton(&bar, 0), nullptr);
    EXPECT_EQ(GetToolButton(&bar, 1)->GetCommandId(), ID_TOOL_REST_WHOLE);
    EXPECT_EQ(GetToolButton(&bar, 2)->size(), QSize(30, 30));
    EXPECT_EQ(GetToolButton(&bar, 3), nullptr);
    EXPECT_EQ(GetToolButton(&bar, -1), nullptr);
    EXPECT_TRUE(bar.allowedAreas() == Qt::LeftToolBarArea);
    EXPECT_FALSE(bar.isMovable());
    EXPECT_FALSE(bar.isFloatable());
}

TEST(PaletteCustomDialogs, TheDenominatorStepsOverOddValues)
{
    GetPaletteManager().ResetForTesting();
    CPalCustomTimeSignatureDlg dialog;
    // The values are set before Create, which copies them into the spin boxes.
    dialog.m_nNumerator = 3;
    dialog.m_nDenominator = 4;
    ASSERT_TRUE(dialog.Create(CPalCustomTimeSignatureDlg::IDD, nullptr));
    auto* pDenominator = dialog.GetSafeHwnd()->findChild<QSpinBox*>("scrollBar2");
    ASSERT_NE(pDenominator, nullptr);
    EXPECT_EQ(pDenominator->value(), 4);
    EXPECT_EQ(pDenominator->minimum(), 1);
    EXPECT_EQ(pDenominator->maximum(), 64);
    // The steps run on from each other, starting at 4. Up from 4 skips 5 and gives 6; down from 4
    // skips 3 and gives 2. The minimum of 1 is the one odd value that can be reached, and a step
    // up from it gives 2.
    const struct {
        int nStep;
        int nExpected;
    } kSteps[] = {{+1, 6}, {-1, 4}, {-1, 2}, {-1, 1}, {+1, 2}};
    for (const auto& step : kSteps) {
        pDenominator->stepBy(step.nStep);
        EXPECT_EQ(pDenominator->value(), step.nExpected);
        // Each step must reach both the dialog's member and the global value.
        EXPECT_EQ(dialog.m_nDenominator, step.nExpected);
        EXPECT_EQ(g_nCustomTimeDenominator, step.nExpected);
    }
    EXPECT_EQ(g_nCustomTimeNumerator, 3);

    // While the palette is quiet the custom values stay.
    GetPaletteManager().SetModeFlags(PM_QUIET, PM_QUIET);
    // The box goes from 2 to 4 and the dialog's member follows, but the global value stays at 2.
    pDenominator->stepBy(1);
    EXPECT_EQ(dialog.m_nDenominator, 4);
    EXPECT_EQ(g_nCustomTimeDenominator, 2);
    // These tests have no fixture to reset the shared manager, so quiet mode would otherwise last
    // into later tests.
    GetPaletteManager().ResetForTesting();
    dialog.DestroyWindow();
}

TEST(PaletteCustomDialogs, TheRhythmicGroupWritesItsValuesAsTheySpin)
{
    CPaletteManager& palettes = GetPaletteManager();
    palettes.ResetForTesting();
    CPalCustomRhytmicGroupDlg group;
    group.m_nDivisions = 5;
    group.m_nValue = 2;
    ASSERT_TRUE(group.Create(CPalCustomRhytmicGroupDlg::IDD, nullptr));
    auto* pDivisions = group.GetSafeHwnd()->findChild<QSpinBox*>("scrollBar1");
    ASSERT_NE(pDivisions, nullptr);
    // Only the divisions are changed, from 5 to 7. The global value must still be the 2 given to
    // the dialog before Create.
    pDivisions->setValue(7);
    EXPECT_EQ(g_nCustomGroupDivisions, 7);
    EXPECT_EQ(g_nCustomGroupValue, 2);
    group.DestroyWindow();
}
