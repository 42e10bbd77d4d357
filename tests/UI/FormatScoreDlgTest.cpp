// The Format Score dialog: "Find Optimal" puts the scale that fits the
// score's largest printable area, the groups are enabled by their boxes,
// and the dialog gives back the choices the caller applies.
#include "ScoreWindowKit.h"

#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "UI/FormatScoreDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace qv {
namespace {

using qv::testing::EditedScorePane;
using qv::testing::OpenMaximisedScorePane;
using qv::testing::RozFixture;
using qv::testing::ScoreWindowScene;

// Tests the Format Score dialog from the choices put in to the choices read out. Choices go in
// through SetChoices before Create, the tests work the widgets by object name, and OnOK comes
// before GetChoices. One test follows a real score through the optimal scale; the other enters bad
// text and checks that OnOK reports it and leaves the window up.
template <typename T>
T* FormatScoreChild(CFormatScoreDlg& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

TEST(FormatScoreDlg, FindOptimalOnLetterWithHalfInchMarginsGives99)
{
    ScoreWindowScene scene;
    // Letter with half-inch margins: 68580 x 91440 units to print on.
    EditedScorePane pane = OpenMaximisedScorePane(scene, RozFixture("score-notation"));
    ASSERT_NE(pane.pContext, nullptr);
    FormatScoreChoices choices;
    // The context supplies the choices of the opened score, and the optimal scale is worked out
    // from them, so they must reach the dialog before the button is clicked.
    pane.pContext->FillFormatScoreChoices(choices);
    CFormatScoreDlg dialog;
    dialog.SetChoices(choices);
    ASSERT_TRUE(dialog.Create(CFormatScoreDlg::IDD));
    dialog.GetSafeHwnd()->show();
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Format Score"));
    EXPECT_EQ(FormatScoreChild<QLabel>(dialog, "labelUnitIndent")->text(), QString("inches"));
    auto* pFind = FormatScoreChild<QPushButton>(dialog, "btnFingOptimal");
    EXPECT_FALSE(pFind->isEnabled());
    // The button belongs to the scaling group and stays disabled until this box is checked.
    FormatScoreChild<QCheckBox>(dialog, "checkBoxScaleScore")->click();
    ASSERT_TRUE(pFind->isEnabled());
    pFind->click();
    EXPECT_EQ(FormatScoreChild<QSpinBox>(dialog, "spinBoxScale")->value(), 99);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    // Saving an image doesn't create folders, so the path is made first; mkpath also succeeds when
    // it exists.
    QDir().mkpath(strFolder);
    dialog.GetSafeHwnd()->grab().save(strFolder + "/FormatScoreDlg.png");

    dialog.OnOK();
    FormatScoreChoices chosen;
    dialog.GetChoices(chosen);
    EXPECT_TRUE(chosen.bScaleScore);
    // The indents box was never clicked, so that group must come back as not chosen.
    EXPECT_FALSE(chosen.bSetupIndents);
    EXPECT_EQ(chosen.nScalePercent, 99);
}

TEST(FormatScoreDlg, TextThatIsNoNumberKeepsTheDialogOpen)
{
    ScoreWindowScene scene;
    CFormatScoreDlg dialog;
    ASSERT_TRUE(dialog.Create(CFormatScoreDlg::IDD));
    dialog.GetSafeHwnd()->show();
    FormatScoreChild<QCheckBox>(dialog, "checkBoxSetupIndents")->click();
    // The trailing letter is what makes this text no number.
    FormatScoreChild<QLineEdit>(dialog, "lineEditIndent")->setText("1,5x");
    // Emptied just before OnOK, so the single message counted below can only come from that call.
    qv::testing::ScoreWindowMessages().clear();
    dialog.OnOK();
    ASSERT_EQ(qv::testing::ScoreWindowMessages().size(), 1U);
    EXPECT_EQ(qv::testing::ScoreWindowMessages().front(), "Please enter an real value");
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
}

} // namespace
} // namespace qv
