// The Go To dialog: the preselected kind and its range, numbers kept within
// the range, each kind keeping its own typed number, the new-view choice,
// and the kind chosen last carried to the next dialog.
#include "UI/GotoDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace qv {
namespace {

// A score of 3 parts, 10 pages and measures 1 to 120.
void FillGoToRanges(CGotoDlg& dialog)
{
    // The kind is the index into these arrays: score part 0, page 1, measure 2.
    const int nMax[3] = {3, 10, 120};
    for (int i = 0; i < 3; ++i) {
        dialog.m_nMin[i] = 1;
        dialog.m_nMax[i] = nMax[i];
    }
}

// Returns the child as a plain QWidget. Callers cast it with static_cast, which checks nothing, so
// the name they pass must belong to a widget of the type they cast to.
QWidget* GoToChild(CGotoDlg& dialog, const char* pszName)
{
    QWidget* pChild = dialog.GetSafeHwnd()->findChild<QWidget*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

QString GoToRangeText(CGotoDlg& dialog)
{
    return static_cast<QLabel*>(GoToChild(dialog, "label2"))->text();
}

// The number field is a spin box, although its object name says scroll bar.
QSpinBox* GoToNumber(CGotoDlg& dialog)
{
    return static_cast<QSpinBox*>(GoToChild(dialog, "scrollBar1"));
}

void ClickGoToKind(CGotoDlg& dialog, const char* pszButton)
{
    static_cast<QRadioButton*>(GoToChild(dialog, pszButton))->click();
}

TEST(GotoDlg, AMeasureOutsideTheRangeComesBackAsTheLastMeasure)
{
    // The selected kind lives outside the dialog and survives it, so a test that depends on the
    // opening kind sets it before Create.
    SetGoToSelectedKind(kGoToMeasure);
    CGotoDlg dialog(nullptr);
    FillGoToRanges(dialog);
    // With a range of 1 to 120, 500 is brought down to 120, and OnOK writes that back into the
    // same array element.
    dialog.m_nValue[kGoToMeasure] = 500;
    ASSERT_TRUE(dialog.Create(CGotoDlg::IDD));
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Go To ..."));
    EXPECT_TRUE(static_cast<QRadioButton*>(GoToChild(dialog, "radioButton3"))->isChecked());
    EXPECT_EQ(GoToRangeText(dialog), QString("1 ... 120"));
    EXPECT_EQ(GoToNumber(dialog)->maximum(), 120);
    EXPECT_EQ(dialog.m_connector.m_nKind, kGoToMeasure);

    QWidget* pWindow = dialog.GetSafeHwnd();
    pWindow->show();
    QCoreApplication::processEvents();
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWindow->grab().save(strFolder + "/GotoDlg.png");

    dialog.OnOK();
    EXPECT_EQ(dialog.m_nValue[kGoToMeasure], 120);
    EXPECT_EQ(dialog.m_nNewView, 0) << "the box was not checked";
    EXPECT_EQ(GetGoToSelectedKind(), kGoToMeasure);
}

TEST(GotoDlg, AnEmptiedNumberGivesTheKindsFirstNumber)
{
    SetGoToSelectedKind(kGoToPage);
    CGotoDlg dialog(nullptr);
    FillGoToRanges(dialog);
    // A first page of 2 tells the expected result apart from both the usual minimum of 1 and the
    // starting value of 5.
    dialog.m_nMin[kGoToPage] = 2;
    dialog.m_nValue[kGoToPage] = 5;
    ASSERT_TRUE(dialog.Create(CGotoDlg::IDD));
    dialog.SetDlgItemText(CGotoDlg::IDC_NUMBER_EDIT, "");
    dialog.OnOK();
    EXPECT_EQ(dialog.m_nValue[kGoToPage], 2);
}

TEST(GotoDlg, EachKindKeepsItsTypedNumberAndCancelKeepsTheLastKind)
{
    SetGoToSelectedKind(kGoToScorePart);
    CGotoDlg dialog(nullptr);
    FillGoToRanges(dialog);
    dialog.m_nValue[kGoToPage] = 3;
    dialog.m_nValue[kGoToMeasure] = 40;
    ASSERT_TRUE(dialog.Create(CGotoDlg::IDD));
    EXPECT_EQ(GoToRangeText(dialog), QString("1 ... 3"));

    ClickGoToKind(dialog, "radioButton2");
    EXPECT_EQ(GoToRangeText(dialog), QString("1 ... 10"));
    EXPECT_EQ(GoToNumber(dialog)->value(), 3);
    EXPECT_EQ(dialog.m_connector.m_nKind, kGoToPage);
    // Page started at 3 and is now 7. Going to measures and back must show 7, so the number is
    // stored when its kind is left and not only on OK.
    GoToNumber(dialog)->setValue(7);
    ClickGoToKind(dialog, "radioButton3");
    EXPECT_EQ(GoToRangeText(dialog), QString("1 ... 120"));
    EXPECT_EQ(GoToNumber(dialog)->value(), 40);
    ClickGoToKind(dialog, "radioButton2");
    EXPECT_EQ(GoToNumber(dialog)->value(), 7);

    // Cancel moves nowhere, but the next dialog opens on the kind clicked.
    dialog.OnCancel();
    EXPECT_EQ(GetGoToSelectedKind(), kGoToPage);
    CGotoDlg next(nullptr);
    FillGoToRanges(next);
    // The new dialog is given no kind; it takes page from the selection that survived the
    // cancelled one.
    ASSERT_TRUE(next.Create(CGotoDlg::IDD));
    EXPECT_TRUE(static_cast<QRadioButton*>(GoToChild(next, "radioButton2"))->isChecked());
    next.OnCancel();
}

TEST(GotoDlg, WithoutANewViewTheBoxIsDisabledAndTheAnswerIsNo)
{
    // m_nNewView carries two meanings. Before Create it says whether a new view can be offered,
    // and after OnOK it holds the answer. With 0 the box is disabled and the answer stays 0; with
    // 1 the box is enabled and, once checked, gives 1.
    for (int nNewView : {0, 1}) {
        CGotoDlg dialog(nullptr);
        FillGoToRanges(dialog);
        dialog.m_nNewView = nNewView;
        ASSERT_TRUE(dialog.Create(CGotoDlg::IDD));
        auto* pCheck = static_cast<QCheckBox*>(GoToChild(dialog, "checkBox1"));
        EXPECT_EQ(pCheck->isEnabled(), nNewView != 0);
        EXPECT_EQ(pCheck->text(), QString("Open target in new view"));
        if (nNewView != 0)
            pCheck->setChecked(true);
        dialog.OnOK();
        EXPECT_EQ(dialog.m_nNewView, nNewView);
    }
}

} // namespace
} // namespace qv
