// Unifying a part: the dialog's choices and the one step its OK makes,
// which with every option off still takes out key signatures and clefs
// that only repeat the one in force.
#include "ScoreWindowKit.h"

#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/UnifyScoreDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace qv {
namespace {

using qv::testing::ScoreRozBytes;

// Builds the dialog without running it modally and drives it by clicks. Each option's check box
// opens or closes the controls beneath it, so the same three controls are tested before and after
// the clicks.
TEST(UnifyScoreDlg, EachBasisIsOpenOnlyUnderItsOption)
{
    CUnifyScoreDlg dialog;
    // Set before Create, because the matching radio button is expected to be checked as soon as
    // the window exists.
    dialog.m_nKeyBasis = CUnifyScoreDlg::KEYS_FROM_TOPMOST_STAFF;
    ASSERT_TRUE(dialog.Create(CUnifyScoreDlg::IDD));
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_TRUE(pWindow->findChild<QRadioButton*>("topMostStaffLineRadioButton")->isChecked());
    EXPECT_TRUE(pWindow->findChild<QRadioButton*>("firstMeasureRadioButton")->isEnabled());
    EXPECT_FALSE(pWindow->findChild<QCheckBox*>("parseForChangesCheckBox")->isEnabled());
    EXPECT_FALSE(pWindow->findChild<QRadioButton*>("firstSystemRadioButton")->isEnabled());
    // A click toggles, so the result depends on the starting state: keys go from on to off, clefs
    // and systems from off to on. The three checks that follow are therefore the reverse of the
    // three above.
    pWindow->findChild<QCheckBox*>("unifyKeySignaturesCheckBox")->click();
    pWindow->findChild<QCheckBox*>("unifyClefSignsCheckBox")->click();
    pWindow->findChild<QCheckBox*>("unifySystemCheckBox")->click();
    EXPECT_FALSE(pWindow->findChild<QRadioButton*>("firstMeasureRadioButton")->isEnabled());
    EXPECT_TRUE(pWindow->findChild<QCheckBox*>("parseForChangesCheckBox")->isEnabled());
    EXPECT_TRUE(pWindow->findChild<QRadioButton*>("firstSystemRadioButton")->isEnabled());
    // This has to come after the system option is switched on: Qt ignores click() on a disabled
    // button.
    pWindow->findChild<QRadioButton*>("firstSystemRadioButton")->click();
    pWindow->findChild<QCheckBox*>("doNotLaunchCheckBox")->click();
    // UpdateData(TRUE) carries the state of the controls into the dialog's members, so the members
    // are read only after it.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_nSpacingBasis, int(CUnifyScoreDlg::SPACING_FROM_FIRST_SYSTEM));
    EXPECT_EQ(dialog.m_bDoNotLaunch, TRUE);
}

// The dialog is named as the menu command that opens it, and is as large as
// its controls: it used to keep the form's first size, half of it empty.
TEST(UnifyScoreDlg, IsNamedAsItsCommandAndFitsItsControls)
{
    CUnifyScoreDlg dialog;
    ASSERT_TRUE(dialog.Create(CUnifyScoreDlg::IDD));
    QWidget* pWindow = dialog.GetSafeHwnd();
    pWindow->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(pWindow->windowTitle(), "Unify Signatures");
    EXPECT_EQ(pWindow->findChild<QCheckBox*>("doNotLaunchCheckBox")->text(), "Do not unify signatures after recognition");
    // The layout's size hint is the reference, with two pixels of slack. Only the upper bound is
    // tested, so a window smaller than the hint would pass here.
    const QSize needed = pWindow->layout()->sizeHint();
    EXPECT_LE(pWindow->height(), needed.height() + 2) << pWindow->width() << "x" << pWindow->height();
    EXPECT_LE(pWindow->width(), needed.width() + 2) << pWindow->width() << "x" << pWindow->height();
    // The buttons close the dialog below everything they confirm.
    const QWidget* pButtons = pWindow->findChild<QDialogButtonBox*>();
    for (const QWidget* pControl : pWindow->findChildren<QCheckBox*>())
        EXPECT_LT(pControl->geometry().bottom(), pButtons->geometry().top()) << pControl->objectName().toStdString();
    qv::testing::KeepWindowShot(pWindow, "UnifyScoreDlg");
}

// Adds nothing to the fixture; it gives the test below its own suite name.
class UnifyScoreTest : public qv::testing::EditedScoreWindowTest {};

// Runs the command twice on one prepared score, first cancelled and then confirmed, and finally
// undoes it.
TEST_F(UnifyScoreTest, WithEveryOptionOffRepeatedKeysAndClefsStillGoInOneStep)
{
    Open(qv::testing::SuiteFile("01a-Pitches-Pitches.xml"));
    CStaff* pStaff = m_pScore->GetPart(0)->GetSystemManager()->GetStaff(0);
    ASSERT_GE(pStaff->GetMeasureCount(), 4);
    // Measure 2 changes to two sharps and the bass clef; measure 3 says both again.
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_PROPERTIES);
    // Indices count from 0, so these are the second and third measures; the first keeps the key
    // and clef it was opened with.
    for (int i : {1, 2}) {
        CKeySignatureChunk* pKey = pTransaction->InsertKeySignature(pTransaction->NewObjectId(), pStaff->GetMeasure(i));
        ASSERT_NE(pKey, nullptr);
        pKey->ChangeUndoable(pTransaction, 2, CKeySignatureChunk::KIND_SHARPS, true);
        CClefChunk* pClef = pTransaction->InsertClef(pStaff->GetMeasure(i), 0, pTransaction->NewObjectId());
        ASSERT_NE(pClef, nullptr);
        pClef->SetTypeUndoable(pTransaction, 2);
    }
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    // The keys and clefs in force are the measures' own until the unification.
    ASSERT_NE(pStaff->GetMeasure(2)->GetKeySignature(), pStaff->GetMeasure(1)->GetKeySignature());
    // These compare pointers, not values: the two measures agree in key and clef but hold separate
    // objects.
    ASSERT_NE(pStaff->GetMeasure(2)->GetStartClef(), pStaff->GetMeasure(1)->GetStartClef());
    // Taken after the preparation is committed and laid out, so that the bytes and the step count
    // differ later only by what the command does.
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const int nSteps = Steps();
    // Cancel must come first: it expects the count unchanged, which would no longer hold once OK
    // had added its step.
    for (const bool bOk : {false, true}) {
        bool bTopmost = false;
        // Registered before the command that opens the dialog. The lambda writes to bTopmost by
        // reference, so it must run before this pass of the loop ends.
        qv::testing::WhenDialogShows("CUnifyScoreDlg", [&bTopmost, bOk](QWidget* pDialog) {
            bTopmost = pDialog->findChild<QRadioButton*>("topMostStaffLineRadioButton")->isChecked();
            // setChecked rather than click, so the option ends up off whatever state the dialog
            // opened with.
            pDialog->findChild<QCheckBox*>("unifyKeySignaturesCheckBox")->setChecked(false);
            if (bOk)
                qv::testing::KeepWindowShot(pDialog, "UnifyScoreDlg");
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        m_pContext->UnifyScore();
        Repaint();
        // One staff: the keys come from the topmost staff.
        EXPECT_TRUE(bTopmost);
        // With n steps beforehand, the cancelled pass must leave n and the confirmed one n + 1.
        EXPECT_EQ(Steps(), nSteps + (bOk ? 1 : 0));
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_UNIFY_SCORE);
    ASSERT_NE(pStaff->GetMeasure(1)->GetKeySignature(), nullptr);
    EXPECT_EQ(pStaff->GetMeasure(1)->GetKeySignature()->GetAccidentalCount(), 2);
    // The same pointer now, where it differed before: the third measure's own key is gone and the
    // second measure's object is in force there.
    EXPECT_EQ(pStaff->GetMeasure(2)->GetKeySignature(), pStaff->GetMeasure(1)->GetKeySignature());
    ASSERT_NE(pStaff->GetMeasure(1)->GetStartClef(), nullptr);
    EXPECT_EQ(pStaff->GetMeasure(1)->GetStartClef()->GetType(), 2);
    EXPECT_EQ(pStaff->GetMeasure(2)->GetStartClef(), pStaff->GetMeasure(1)->GetStartClef());
    // A single Undo must bring back the removed key and clef together, which shows that both went
    // in one step.
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(ScoreRozBytes(m_pScore), before);
}

} // namespace
} // namespace qv
