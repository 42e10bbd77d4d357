// The staff dialog: its enabling rules and staff types, and what OK does
// to the score from the context menu ("TAB..."), also with a custom
// tuning: one undo step that undo takes back byte for byte.
#include "ScoreWindowKit.h"

#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/StaffPropDlg.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace qv {
namespace {

using qv::testing::ScoreRozBytes;

TEST(StaffPropDlg, StaffTypesAreFoundByAllFourValues)
{
    // The lookup needs no window; it works on the dialog object before Create. All four arguments
    // have to agree with a row, whose index then goes into m_nStaffType.
    CStaffPropDlg dialog;
    // Two-line percussion is stored as three lines with one hidden.
    EXPECT_TRUE(dialog.SelectStaffType(3, 32770, 2, CStaffPropDlg::KIND_PERCUSSION));
    EXPECT_EQ(dialog.m_nStaffType, 6);
    EXPECT_TRUE(dialog.SelectStaffType(6, 32767, 0, CStaffPropDlg::KIND_TABLATURE));
    EXPECT_EQ(dialog.m_nStaffType, 1);
    // A seven-string tablature matches no row and keeps the type.
    EXPECT_FALSE(dialog.SelectStaffType(7, 32766, 0, CStaffPropDlg::KIND_TABLATURE));
    EXPECT_EQ(dialog.m_nStaffType, 1);
}

TEST(StaffPropDlg, ScopeAndStaffTypeFollowTheRules)
{
    CStaffPropDlg dialog;
    // The members are set before Create, so that they are in place when the window is built.
    dialog.m_nMeasures = 4;
    dialog.m_bShowStaff = FALSE;
    ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
    QWidget* pWindow = dialog.GetSafeHwnd();
    auto* pScope = pWindow->findChild<QComboBox*>("applyto");
    auto* pType = pWindow->findChild<QComboBox*>("combo2");
    auto* pHide = pWindow->findChild<QRadioButton*>("radio1");
    auto* pShow = pWindow->findChild<QRadioButton*>("radio2");
    EXPECT_FALSE(pType->isEnabled());
    EXPECT_FALSE(pWindow->findChild<QCheckBox*>("check2")->isEnabled()) << "no printed line was hit";

    // Every part in every system: nothing can be hidden there.
    pWindow->findChild<QCheckBox*>("check1")->click();
    EXPECT_TRUE(pHide->isEnabled());
    // A change of index made by code stands for the user's choice here: the dialog treats the
    // scope as chosen from now on.
    pScope->setCurrentIndex(CStaffPropDlg::SCOPE_ALL_PARTS);
    EXPECT_FALSE(pHide->isEnabled());
    // Taking hiding away also moves the choice to showing, so no disabled button is left checked.
    EXPECT_TRUE(pShow->isChecked());

    // Once the user has chosen a scope, a staff type leaves it alone.
    pWindow->findChild<QCheckBox*>("check4")->click();
    EXPECT_TRUE(pType->isEnabled());
    // The type box works only while "check4" is ticked, hence the click before it.
    pType->setCurrentIndex(3);
    EXPECT_EQ(pScope->currentIndex(), int(CStaffPropDlg::SCOPE_ALL_PARTS));
}

TEST(StaffPropDlg, AStaffTypeResetsAnUntouchedScopeToTheWholePart)
{
    CStaffPropDlg dialog;
    dialog.m_nMeasures = 4;
    // A scope set before Create is a starting value and not the user's choice, so picking a staff
    // type may still replace it. This is the counterpart of the test above, where the scope was
    // changed in the open window.
    dialog.m_nApplyTo = CStaffPropDlg::SCOPE_LINE;
    ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
    QWidget* pWindow = dialog.GetSafeHwnd();
    pWindow->findChild<QCheckBox*>("check4")->click();
    pWindow->findChild<QComboBox*>("combo2")->setCurrentIndex(5);
    EXPECT_EQ(pWindow->findChild<QComboBox*>("applyto")->currentIndex(), int(CStaffPropDlg::SCOPE_PART));
}

class StaffPropertiesTest : public qv::testing::EditedScoreWindowTest {
protected:
    // A desk pixel on the middle line of the staff line, halfway along.
    CPoint StaffPropsPointOnLine(const CStaffLine* pLine)
    {
        CDrawContext& drawing = m_pContext->GetDrawContext();
        // Has to come first, because the entry asked for next is that of the current staff line.
        drawing.SetCurrentStaffLine(pLine);
        const DrawStaffEntry* pEntry = drawing.GetCurrentStaffEntry();
        if (pEntry == nullptr)
            return CPoint(-1, -1);
        // Only x goes through ToPixels; top and space are used as they stand. Two spaces below the
        // top line is the third line, the middle one of a five-line staff.
        return CPoint(drawing.ToPixels(pEntry->left + pLine->GetTotalWidth() / 2), pEntry->top + 2 * pEntry->space);
    }
};

TEST_F(StaffPropertiesTest, TabOnAMelodyStaffMakesASixStringTablatureInOneStep)
{
    Open(qv::testing::SuiteFile("01a-Pitches-Pitches.xml"));
    CStaff* pStaff = m_pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    // Without this a staff that was a tablature from the start would pass the checks at the end.
    ASSERT_FALSE(pStaff->IsTablature());
    const CStaffLine* pLine = m_pContext->GetCurrentStaffLine();
    ASSERT_NE(pLine, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();
    // Cancel comes first and must add no undo step; OK then adds exactly one to the same count.
    for (const bool bOk : {false, true}) {
        // Declared inside the loop, so each round starts blank and cannot pass on values seen in
        // the round before. The handler fills it while the dialog is open, and it is read once the
        // command has returned.
        struct {
            bool bApplyType = false;
            QString strType;
            QString strScope;
        } seen;
        qv::testing::WhenDialogShows("CStaffPropDlg", [&seen, bOk](QWidget* pDialog) {
            seen.bApplyType = pDialog->findChild<QCheckBox*>("check4")->isChecked();
            seen.strType = pDialog->findChild<QComboBox*>("combo2")->currentText();
            seen.strScope = pDialog->findChild<QComboBox*>("applyto")->currentText();
            if (bOk)
                qv::testing::KeepWindowShot(pDialog, "StaffPropDlg");
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        // The command returns true after Cancel as well, so its result does not tell whether the
        // score was changed.
        EXPECT_TRUE(m_pContext->EditStaffPropertiesAt(StaffPropsPointOnLine(pLine), true));
        Repaint();
        EXPECT_TRUE(seen.bApplyType);
        EXPECT_EQ(seen.strType, QString("6-string Guitar TAB"));
        EXPECT_EQ(seen.strScope, QString("Entire part"));
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0));
        // Fetched again after the command and the repaint, so the next round does not work out its
        // point from a staff line of the earlier layout.
        pLine = m_pContext->GetCurrentStaffLine();
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_STAFF_PROPERTIES);
    ASSERT_TRUE(pStaff->IsTablature());
    // The scope was the entire part, so each measure must have changed, not only the one that was
    // hit.
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        EXPECT_EQ(pStaff->GetMeasure(i)->GetLineCount(), 6) << i;
        EXPECT_EQ(pStaff->GetMeasure(i)->GetStaffSpace(), 914) << i;
    }
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

TEST_F(StaffPropertiesTest, TheCustomRowTakesItsTuningFromTheTablatureDialog)
{
    Open(qv::testing::SuiteFile("01a-Pitches-Pitches.xml"));
    CStaff* pStaff = m_pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    const CStaffLine* pLine = m_pContext->GetCurrentStaffLine();
    ASSERT_NE(pLine, nullptr);
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    bool bOffForSixStrings = false;
    bool bOnForCustom = false;
    QStringList tuningShown;
    qv::testing::WhenDialogShows("CStaffPropDlg", [&](QWidget* pDialog) {
        auto* pButton = pDialog->findChild<QPushButton*>("button5");
        // Read before the row changes: the button is off for the six-string type the dialog opens
        // with and on for the custom row.
        bOffForSixStrings = !pButton->isEnabled();
        pDialog->findChild<QComboBox*>("combo2")->setCurrentIndex(CStaffPropDlg::kCustomTablature);
        bOnForCustom = pButton->isEnabled();
        // The inner handler is set up before the button is clicked, because the click opens the
        // tuning dialog and returns only when that is closed.
        qv::testing::WhenDialogShows("CCustTabDlg", [&](QWidget* pTuning) {
            for (int i = 1; i <= 6; ++i)
                tuningShown << pTuning->findChild<QComboBox*>(QString("cmbString%1").arg(i))->currentText();
            // The count is raised to seven first, so that the seventh string is there when its
            // pitch is chosen.
            pTuning->findChild<QSpinBox*>("numStringsUpdown")->setValue(7);
            // The pitches are listed downwards from 127, so a pitch stands at 127 minus itself: 47
            // is entry 80.
            pTuning->findChild<QComboBox*>("cmbString7")->setCurrentIndex(127 - 47);
            pTuning->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        pButton->click();
        // OK in the tuning dialog only returns to the staff dialog; the score gets the tuning
        // through this second OK.
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(m_pContext->EditStaffPropertiesAt(StaffPropsPointOnLine(pLine), true));
    Repaint();
    EXPECT_TRUE(bOffForSixStrings);
    EXPECT_TRUE(bOnForCustom);
    // The dialog numbers the strings from the highest down, starting with "E-6", which is pitch
    // 76.
    EXPECT_EQ(tuningShown, (QStringList{"E-6", "B-5", "G-5", "D-5", "A-4", "E-4"}));
    ASSERT_TRUE(pStaff->IsTablature());
    EXPECT_EQ(pStaff->GetMeasure(0)->GetLineCount(), 7);
    const CClefChunk* pClef = pStaff->GetMeasure(0)->GetStartClef();
    ASSERT_NE(pClef, nullptr);
    // The clef counts the strings from the lowest.
    EXPECT_EQ(pClef->GetTabStringPitch(0), 47);
    EXPECT_EQ(pClef->GetTabStringPitch(6), 76);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

} // namespace
} // namespace qv
