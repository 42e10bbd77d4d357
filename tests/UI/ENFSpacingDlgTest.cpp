// The spacing dialog on a score window: every change shows in the score at
// once, OK keeps the system's changes as one step "Change spacing" and
// Cancel gives back the score as it was, byte for byte.
#include "ScoreWindowKit.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "UI/ENFSpacingDlg.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreRozBytes;
using qv::testing::ScoreWindowScene;

void OpenSpacing(CENFSpacingDlg& dialog, ScoreContext* pContext)
{
    dialog.m_pContext = pContext;
    ASSERT_TRUE(dialog.Create(CENFSpacingDlg::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

template <typename T>
T* SpacingChild(CENFSpacingDlg& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

const CSystemLayout* SpacingLayout(ScoreContext* pContext)
{
    pContext->EnsureSynced();
    return pContext->GetCurrentLayout();
}

// The line list paints with the colours of the program's theme.
class ENFSpacingDlg : public ::testing::Test {
protected:
    std::unique_ptr<CTheme> m_pTheme = CreateApplicationTheme(false);
};

TEST_F(ENFSpacingDlg, TypedValuesShowAtOnceAndCancelGivesTheScoreBack)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();

    CENFSpacingDlg dialog;
    OpenSpacing(dialog, pane.pContext);
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Spacing"));
    QListWidget* pList = SpacingChild<QListWidget>(dialog, "listWidget");
    ASSERT_EQ(pList->count(), 1);
    EXPECT_TRUE(pList->item(0)->text().startsWith("1.\tPiano\t"));
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    dialog.GetSafeHwnd()->grab().save(strFolder + "/ENFSpacingDlg.png");
    // The header reads "Part Name & Abbr  Top distance  Bottom distance
    // Line distance": at least a space between the texts, none cut short.
    QLabel* pPrevious = nullptr;
    for (const char* pszLabel : {"labelPartName", "labelAnd", "labelAbbr", "labelTopDistance", "labelBottomDistance",
                                 "labelLineDistance"}) {
        QLabel* pLabel = SpacingChild<QLabel>(dialog, pszLabel);
        ASSERT_NE(pLabel, nullptr);
        EXPECT_GE(pLabel->width(), pLabel->fontMetrics().horizontalAdvance(pLabel->text())) << pszLabel;
        if (pPrevious != nullptr)
            EXPECT_GE(pLabel->x() - (pPrevious->x() + pPrevious->fontMetrics().horizontalAdvance(pPrevious->text())),
                      pLabel->fontMetrics().horizontalAdvance(' '))
                << pPrevious->objectName().toStdString() << " runs into " << pszLabel;
        pPrevious = pLabel;
    }

    // Tenths of an inch: 20 is 18288 layout units.
    SpacingChild<QLineEdit>(dialog, "lineEditSpacing")->setText("20.0");
    EXPECT_EQ(SpacingLayout(pane.pContext)->GetVerticalMargin(), 18288);
    EXPECT_EQ(SpacingChild<QSpinBox>(dialog, "spinBoxSpacing")->value(), 100); // at most 10.0
    // A cell of the staff line: its top distance.
    ASSERT_FALSE(dialog.BeginCellEdit(0, 1));
    ASSERT_TRUE(dialog.BeginCellEdit(0, 3));
    SpacingChild<QLineEdit>(dialog, "lineEditTopDistance")->setText("5.0");
    EXPECT_EQ(SpacingLayout(pane.pContext)->GetLine(0)->m_nDistAbove, 4572);
    // The system spacing typed before is still applied.
    EXPECT_EQ(SpacingLayout(pane.pContext)->GetVerticalMargin(), 18288);

    dialog.OnCancel();
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
    EXPECT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps);
}

TEST_F(ENFSpacingDlg, OkKeepsTheChangesAsOneStep)
{
    ScoreWindowScene scene;
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(pane.pScore);
    const int nSteps = pane.pDocument->GetHistory().GetStepCount();
    {
        CENFSpacingDlg dialog;
        OpenSpacing(dialog, pane.pContext);
        SpacingChild<QLineEdit>(dialog, "lineEditTopOffset")->setText("3");
        dialog.OnOK();
    }
    EXPECT_EQ(SpacingLayout(pane.pContext)->GetExtraSpace(), 2743); // 3 tenths of an inch
    ASSERT_EQ(pane.pDocument->GetHistory().GetStepCount(), nSteps + 1);
    EXPECT_EQ(pane.pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).front(),
              IDS_UNDO_CHANGE_SPACING);
    ASSERT_TRUE(pane.pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(pane.pScore), before);
}

} // namespace
} // namespace qv
