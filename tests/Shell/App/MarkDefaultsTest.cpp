// The playback dialog of a mark keeps its values as the default of new marks
// of the kind when "Apply these settings for all future files?" is ticked,
// and "Reset Defaults" alone makes the default the kind's own again; both
// reach the application's settings only on OK.
#include "AppTestSupport.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/DynamicsSpanner.h"
#include "Score/LongChunk.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/SpannerTools.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <functional>

namespace qv {
namespace {

constexpr int kMezzoForteDefault = 1031 + 7;

// A new score's window with a mezzo forte and a crescendo in its first
// measure, laid out and painted.
struct MarkScene {
    MarkScene()
    {
        testing::NewScoreDocument();
        const std::vector<CDocument*> documents = testing::OpenScoreDocuments();
        pDocument = documents.empty() ? nullptr : dynamic_cast<CQuavermill4Doc*>(documents.back());
        pView = pDocument != nullptr ? testing::ScorePaneOf(pDocument) : nullptr;
        pContext = pView != nullptr ? pView->GetContext() : nullptr;
        if (pContext == nullptr)
            return;
        CScore* pScore = pDocument->GetScore();
        CMeasure* pMeasure = pScore->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
        CTransaction* pTransaction = pDocument->GetTransaction();
        pTransaction->Begin(IDS_UNDO_INSERT_RITARDANDO);
        pTransaction->InsertDynamicsSymbol(pMeasure, 7, 0x2000)->SetPitchPosUndoable(pTransaction, 0x87FFA00);
        pContext->Spanners().CreateSpanner(TAG_CRESCENDO, MakeTag("cre["), MakeTag("cre]"), pMeasure, 0x4000, pMeasure, 0x6000,
                                1)
            ->SetPitchesUndoable(pTransaction, 0x87FFA00);
        pTransaction->End();
        pScore->RelayoutParts();
        Repaint();
    }
    // The layout places its entries when the pages are painted.
    void Repaint()
    {
        pContext->EnsureSynced();
        pView->Invalidate(FALSE);
        testing::RunPostedTasks();
    }
    ~MarkScene()
    {
        GetPaletteManager().ResetForTesting();
        if (pDocument == nullptr)
            return;
        pDocument->SetModifiedFlag(FALSE);
        pDocument->OnCloseDocument();
        testing::RunPostedTasks();
    }
    ChunkGraphicEntry* Entry(DWORD nTag) const
    {
        CGraphicEntryPool& pool = pDocument->GetScore()->GetRecordPools()->entries;
        for (int i = 0; i < pool.GetCapacity(); ++i) {
            if (pool[i].pool != nullptr && pool[i].chunk != nullptr && pool[i].chunk->GetTag() == nTag)
                return &pool[i];
        }
        return nullptr;
    }
    // The Properties tool on the mark, its dialog answered by the user.
    bool Edit(DWORD nTag, const std::function<void(QWidget*)>& user)
    {
        Repaint();
        ChunkGraphicEntry* pEntry = Entry(nTag);
        if (pEntry == nullptr)
            return false;
        CPaletteManager& palette = GetPaletteManager();
        palette.ClearToolSelection(TRUE);
        palette.SetModeFlags(PM_PALETTE_MASK, PM_PROPERTIES);
        pContext->MakeItemCurrent(pEntry);
        bool bShown = false;
        QTimer::singleShot(0, [&user, &bShown] {
            QWidget* pDialog = QApplication::activeModalWidget();
            if (pDialog == nullptr || pDialog->objectName() != "CDynaChunkPropDlg")
                return;
            bShown = true;
            user(pDialog);
        });
        pContext->EditPropertiesAt(ScorePointerRecord{});
        return bShown;
    }
    CQuavermill4Doc* pDocument = nullptr;
    CQuavermill4View* pView = nullptr;
    ScoreContext* pContext = nullptr;
};

void PressOk(QWidget* pDialog)
{
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
}

TEST(MarkDefaults, FutureFilesKeepTheShownValuesAndResetDefaultsTheKindsOwn)
{
    MarkScene scene;
    ASSERT_NE(scene.pContext, nullptr);
    ASSERT_NE(scene.Entry(MakeTag("dyns")), nullptr);

    // Reset Defaults alone: the shown value stays; on OK the default is the
    // kind's own (80 for mf).
    SetApplicationIntProperty(kMezzoForteDefault, 66);
    int nShown = 0;
    ASSERT_TRUE(scene.Edit(MakeTag("dyns"), [&nShown](QWidget* pDialog) {
        auto* pVolume = pDialog->findChild<QSlider*>("slider2");
        const int nBefore = pVolume->value();
        pDialog->findChild<QPushButton*>("btnResetDefaults")->click();
        nShown = pVolume->value() == nBefore ? nBefore : -1;
        EXPECT_EQ(ApplicationIntProperty(kMezzoForteDefault, -1), 66) << "stored before OK";
        PressOk(pDialog);
    }));
    EXPECT_GT(nShown, 0) << "Reset Defaults changed the shown value";
    EXPECT_EQ(ApplicationIntProperty(kMezzoForteDefault, -1), 80);

    // The future-files box: the shown velocity becomes the default.
    ASSERT_TRUE(scene.Edit(MakeTag("dyns"), [](QWidget* pDialog) {
        pDialog->findChild<QSlider*>("slider2")->setValue(95);
        pDialog->findChild<QCheckBox*>("applyToLib")->setChecked(true);
        PressOk(pDialog);
    }));
    EXPECT_EQ(ApplicationIntProperty(kMezzoForteDefault, -1), 95);

    // A crescendo showing 60 and 140 with the box: a new crescendo starts so.
    scene.Repaint();
    ASSERT_NE(scene.Entry(MakeTag("cre~")), nullptr);
    ASSERT_TRUE(scene.Edit(MakeTag("cre~"), [](QWidget* pDialog) {
        pDialog->findChild<QSlider*>("slider1")->setValue(60);
        pDialog->findChild<QSlider*>("slider2")->setValue(140);
        pDialog->findChild<QCheckBox*>("applyToLib")->setChecked(true);
        PressOk(pDialog);
    }));
    EXPECT_EQ(ApplicationIntProperty(PROP_CRESCENDO_BEGIN_PERCENT, -1), 60);
    EXPECT_EQ(ApplicationIntProperty(PROP_CRESCENDO_END_PERCENT, -1), 140);
    CTransaction* pTransaction = scene.pDocument->GetTransaction();
    CMeasure* pMeasure = scene.pDocument->GetScore()->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    pTransaction->Begin(IDS_UNDO_INSERT_RITARDANDO);
    auto* pNew = dynamic_cast<CRelativeDynamicChunkData*>(scene.pContext->Spanners().CreateSpanner(
        TAG_CRESCENDO, MakeTag("cre["), MakeTag("cre]"), pMeasure, 0x7000, pMeasure, 0x7800, 1));
    pTransaction->End();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetBeginPermill(), 600);
    EXPECT_EQ(pNew->GetEndPermill(), 1400);

    SetApplicationIntProperty(kMezzoForteDefault, 80);
    SetApplicationIntProperty(PROP_CRESCENDO_BEGIN_PERCENT, 70);
    SetApplicationIntProperty(PROP_CRESCENDO_END_PERCENT, 130);
}

} // namespace
} // namespace qv
