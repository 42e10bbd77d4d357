// The system report after recognition: its text from the statistics, and
// its three ways on with the check box read only by the score's button.
#include "UI/SummaryAfterRecogDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <string>

namespace qv {
namespace {

TEST(SummaryAfterRecogDlg, TheSummaryTellsTheSystemsFound)
{
    // Each row gives systems and pages, then parts, count and page for the largest and for the
    // smallest system. A page is named only when the count is 1: the second case has three
    // smallest systems, so its text says "in 3 systems" and leaves the page out.
    const struct {
        int nSystems, nPages, nLargestParts, nLargestCount, nLargestPage, nSmallestParts, nSmallestCount,
            nSmallestPage;
        const char* pszText;
    } kSummaryCases[] = {
        {1, 1, 2, 1, 1, 2, 1, 1,
         "Number of Systems Found = 1 system(s) found on 1 page(s)\n\n"
         "Largest System Found = 2 part(s) found in 1 system on Page 1\n\n"
         "Smallest System Found = 2 part(s) found in 1 system on Page 1\n\n"},
        {4, 2, 3, 1, 2, 2, 3, 0,
         "Number of Systems Found = 4 system(s) found on 2 page(s)\n\n"
         "Largest System Found = 3 part(s) found in 1 system on Page 2\n\n"
         "Smallest System Found = 2 part(s) found in 3 systems\n\n"},
    };
    for (const auto& entry : kSummaryCases) {
        SCOPED_TRACE(entry.pszText);
        CSummaryAfterRecogDlg dialog;
        dialog.m_nSystems = entry.nSystems;
        dialog.m_nPages = entry.nPages;
        dialog.m_nLargestParts = entry.nLargestParts;
        dialog.m_nLargestCount = entry.nLargestCount;
        dialog.m_nLargestPage = entry.nLargestPage;
        dialog.m_nSmallestParts = entry.nSmallestParts;
        dialog.m_nSmallestCount = entry.nSmallestCount;
        dialog.m_nSmallestPage = entry.nSmallestPage;
        // The statistics are all filled in before this, as the label is checked with no further
        // update.
        ASSERT_TRUE(dialog.Create(CSummaryAfterRecogDlg::IDD));
        dialog.GetSafeHwnd()->show();
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("System Report"));
        EXPECT_EQ(dialog.GetSafeHwnd()->findChild<QLabel*>("summaryLabel")->text().toStdString(),
                  std::string(entry.pszText));
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        // The result of saving is not checked, so a picture that cannot be written does not fail
        // the test.
        dialog.GetSafeHwnd()->grab().save(strFolder + "/SummaryAfterRecogDlg.png");
    }
}

// The box ticked, then the named button clicked; the result and the box's
// state as the dialog gives them back.
std::pair<int, int> SummaryAnswer(const char* pszButton)
{
    CSummaryAfterRecogDlg dialog;
    // Queued before DoModal, which blocks: the shot goes off once the modal event loop runs. The
    // fatal assertion is possible here because the lambda returns nothing, while the function
    // itself returns a pair.
    QTimer::singleShot(0, [pszButton] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        // Ticked before the click, because the click ends the dialog.
        pDialog->findChild<QCheckBox*>("checkBox")->setChecked(true);
        pDialog->findChild<QPushButton*>(pszButton)->click();
    });
    const int nResult = dialog.DoModal();
    return {nResult, dialog.m_bDoNotShowAgain};
}

TEST(SummaryAfterRecogDlg, EachButtonEndsWithItsResultAndOnlyOpenReadsTheBox)
{
    // The box is ticked in all three runs, so the 0 after the other two buttons means that they
    // ignore it, not that it was empty.
    EXPECT_EQ(SummaryAnswer("btnOpenScore"), std::make_pair(1, 1));
    EXPECT_EQ(SummaryAnswer("btnOpenImageEditor"), std::make_pair(3, 0));
    EXPECT_EQ(SummaryAnswer("btnOpenSuperSystem"), std::make_pair(4, 0));
}

} // namespace
} // namespace qv
