// The palette's Symbol Selection as a user meets it: the click that chooses
// a tool on a palette bar only chooses it; a click on the tool already
// chosen shows the selection beside the palette bars, not over the staves;
// where the user puts it, it comes back.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Shell/MainFrm.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Shell/Quavermill4.h"
#include "UI/Palettes/PaletteBar.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Palettes/PaletteSelectorDlg.h"
#include "UI/QVToolBtn.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace qv {
namespace {

constexpr UINT kSelectorPlaceProperty = 8378;

bool SelectorShown(CMainFrame* pFrame)
{
    CPaletteSelectorDlg* pSelector = pFrame->GetPaletteSelector();
    return pSelector != nullptr && pSelector->GetSafeHwnd() != nullptr && pSelector->IsWindowVisible();
}

TEST(PaletteSelectorPlaceTest, ChoosingAToolOnlyChoosesItAndTheSelectionOpensBesideThePalette)
{
    testing::NewScoreDocument();
    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    IPropertiesOwner* pProperties = testing::TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    pProperties->SetLocalBool(PROP_NO_SELECTOR_ON_TOOL_CLICK, FALSE);
    pProperties->SetBinary(kSelectorPlaceProperty, {}); // a first start: no place kept
    pFrame->ShowPaletteSelector(FALSE);
    CPaletteManager& palette = GetPaletteManager();
    palette.ClearToolSelection(TRUE);

    // A tool of the notes' bar, and the bars' extent on the screen.
    CQVToolBtn* pTool = nullptr;
    QRect bars;
    for (CPaletteBar* pBar : pFrame->findChildren<CPaletteBar*>()) {
        if (!pBar->isVisible())
            continue;
        bars |= QRect(pBar->mapToGlobal(QPoint(0, 0)), pBar->size());
        for (CQVToolBtn* pButton : pBar->findChildren<CQVToolBtn*>()) {
            const int nTool = pButton->GetCommandId();
            if (pTool == nullptr && nTool > 0 && nTool != ID_SYMBOL_SELECTION && nTool != ID_LAST_USED_SYMBOLS &&
                pButton->isEnabled())
                pTool = pButton;
        }
    }
    ASSERT_NE(pTool, nullptr);
    ASSERT_FALSE(bars.isEmpty());

    pTool->click();
    testing::RunPostedTasks();
    EXPECT_NE(GetToolFlags(pTool->GetCommandId()) & TOOL_SELECTED, 0) << "the click chose the tool";
    EXPECT_FALSE(SelectorShown(pFrame)) << "the click that chose the tool opened the selection over the staff";

    pTool->click();
    testing::RunPostedTasks();
    ASSERT_TRUE(SelectorShown(pFrame)) << "a click on the chosen tool asks for the whole selection";
    QWidget* pSelector = pFrame->GetPaletteSelector()->GetSafeHwnd();
    EXPECT_EQ(pSelector->frameGeometry().left(), bars.right() + 1) << "beside the palette bars";
    EXPECT_EQ(pSelector->frameGeometry().top(), bars.top());
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pSelector->grab().save(strFolder + "/PaletteSelector.png");

    // Where the user puts it, it comes back, also after the next start's
    // first showing (the place is kept at once).
    const QPoint moved = pSelector->pos() + QPoint(60, 40);
    pSelector->move(moved);
    testing::RunPostedTasks();
    EXPECT_FALSE(pProperties->GetBinary(kSelectorPlaceProperty).empty());
    pFrame->ShowPaletteSelector(FALSE);
    pFrame->ShowPaletteSelector(TRUE);
    EXPECT_EQ(pFrame->GetPaletteSelector()->GetSafeHwnd()->pos(), moved);

    pFrame->ShowPaletteSelector(FALSE);
    palette.ClearToolSelection(TRUE);
    testing::TheApp().CloseAllDocuments(FALSE);
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
