// The questions before OK hides a staff's music. The system manager's
// (message 47): "OK-New" leaves the score as it was and opens the changes in
// a new document, "OK" applies them, "Cancel" keeps the dialog open. The
// staff dialog's (52037): Yes hides the staff, No keeps the dialog open.
// A ticked box stops the question for the next time, through the setting it
// is kept in.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qv {
namespace {

// Each test plays a table of answers, each on a fresh score of two staves: it opens the document,
// sets up a driver that acts as the user, triggers the command and compares the score, its history
// and the stored setting with the row. The driver has to exist before the command is triggered,
// because it works from a timer that fires while the dialog is open. The rows depend on their
// order: the setting is turned on only before the loop, so a box ticked in one row is what
// silences the question in the next.
constexpr int kShowDataLossQuestion = 770;
constexpr int kShowStaffHideQuestion = 1063;

// A score window of one part of two staves.
CQuavermill4Doc* OpenScoreOfTwoStaves()
{
    // The source is a local in which the part is built and is gone when this function returns. The
    // tests work only on the document that CreateDocumentFromPart opens from that part.
    CQuavermill4Doc source;
    auto* pScore = new CScore;
    source.SetScore(pScore);
    CTransaction* pTransaction = source.CreateTransaction();
    pScore->InsertPartUndoable(pTransaction, 0);
    // A new part already has one staff, so this single insertion makes the two that the tests
    // count.
    pScore->GetPart(0)->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, 1);
    CQuavermill4Doc* pDocument = testing::TheApp().CreateDocumentFromPart(&source, pScore->GetPart(0));
    testing::RunPostedTasks();
    return pDocument;
}

// Asks the first part's system manager, where a staff hidden through the system manager's dialog
// no longer counts: 2 before, 1 once the change is applied.
int StaffCount(CQuavermill4Doc* pDocument)
{
    return pDocument->GetScore()->GetPart(0)->GetSystemManager()->GetStaffCount();
}

// Drives a dialog while it lives: the first time it shows, its staff is
// set to be hidden and OK pressed; the question is answered by the given
// button (the box's first, second or third) with the box ticked or not; a
// dialog still open after that is cancelled.
class DataLossAnswers {
public:
    // The arguments are copied into the timer's slot, which runs long after the constructor has
    // returned. Of pszDialog only the pointer is copied, so the text must outlive this object, as
    // a string literal does.
    DataLossAnswers(const char* pszDialog, std::function<void(QWidget*)> hide, int nButton, bool bTick)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, pszDialog, hide, nButton, bTick] {
            QWidget* pModal = QApplication::activeModalWidget();
            // A tick can come before the dialog is up or after it has gone; it then does nothing
            // and leaves the work to the next one.
            if (pModal == nullptr || !pModal->isVisible())
                return;
            // The question lies over the dialog and is the active modal widget while it is open,
            // so it is looked for first.
            if (pModal->objectName() == "CCheckedMessageBox") {
                m_questions.push_back(pModal->findChild<QLabel*>("label2")->text());
                pModal->findChild<QCheckBox*>("checkBox1")->setChecked(bTick);
                auto* pBox = pModal->findChild<QDialogButtonBox*>("buttonBox");
                // The standard buttons serve only as positions. In the system manager's question
                // the Ok button reads "OK-New", the Cancel button "OK" and pushButton1 "Cancel";
                // in the staff dialog's, Ok reads "Yes" and Cancel "No".
                QPushButton* pButton = nButton == 1   ? pBox->button(QDialogButtonBox::Ok)
                                       : nButton == 2 ? pBox->button(QDialogButtonBox::Cancel)
                                                      : pModal->findChild<QPushButton*>("pushButton1");
                // Read before the click, which ends the box.
                m_buttons.push_back(pButton->text());
                pButton->click();
                return;
            }
            if (pModal->objectName() != pszDialog)
                return;
            // Meeting the dialog again after its OK was pressed means that OK did not close it. It
            // is closed here, as its event loop would otherwise hold the test.
            if (m_bPressed) {
                m_bStayedOpen = true;
                pModal->close();
                return;
            }
            m_bPressed = true;
            hide(pModal);
            // Pressed after this tick, so that the question's own loop finds
            // the timer free.
            QPushButton* pOk = pModal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
            QTimer::singleShot(0, pOk, &QPushButton::click);
        });
        // The timer repeats every 10 ms, since one object has to deal with the dialog, then the
        // question, then perhaps the dialog again.
        m_timer.start(10);
    }
    // One text for each question shown, so an empty list means that nothing was asked.
    std::vector<QString> m_questions;
    std::vector<QString> m_buttons;
    bool m_bStayedOpen = false;

private:
    QTimer m_timer;
    bool m_bPressed = false;
};

// The second staff unticked and Visibility applied.
void HideInSystemManager(QWidget* pDialog)
{
    pDialog->findChild<QListWidget*>("listWidget")->item(1)->setCheckState(Qt::Unchecked);
    pDialog->findChild<QCheckBox*>("checkBoxVisibility")->click();
}

TEST(SystemManagerDataLoss, TheQuestionsAnswersAndItsBox)
{
    IPropertiesOwner* pProperties = testing::TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    const struct {
        const char* pszButton;
        bool bTick;
        // Equals bAskedNextTime of the row before, and is true in the first row because the
        // setting is turned on ahead of the loop.
        bool bAskedBefore;
        int nStavesAfter;     // in the score
        bool bNewDocument;    // with one staff
        bool bStaysOpen;
        bool bAskedNextTime;
    } kAnswers[] = {
        {"OK-New", false, true, 2, true, false, true},
        {"Cancel", false, true, 2, false, true, true},
        {"OK", true, true, 1, false, false, false},
        // Asked no more: OK applies at once.
        {"OK", false, false, 1, false, false, false},
    };
    pProperties->SetLocalBool(kShowDataLossQuestion, TRUE);
    for (const auto& answer : kAnswers) {
        SCOPED_TRACE(std::string(answer.pszButton) + (answer.bTick ? " ticked" : "")
                     + (answer.bAskedBefore ? "" : " not asked"));
        CQuavermill4Doc* pDocument = OpenScoreOfTwoStaves();
        ASSERT_NE(pDocument, nullptr);
        // Taken after this row's own score is open, so that only a document opened by the answer
        // counts as added.
        const std::vector<CDocument*> before = testing::OpenScoreDocuments();
        const std::string strButton = answer.pszButton;
        DataLossAnswers answers("CEMFSystemDlg", HideInSystemManager,
                                strButton == "OK-New" ? 1 : strButton == "OK" ? 2 : 3, answer.bTick);
        testing::CommandAction(ID_SYSTEM_MANAGER)->trigger();
        testing::RunPostedTasks();

        // Fatal on a mismatch, because the first question and button are read by index below.
        ASSERT_EQ(answers.m_questions.size(), answer.bAskedBefore ? 1u : 0u);
        if (answer.bAskedBefore) {
            EXPECT_TRUE(answers.m_questions[0].startsWith("You have selected an option that may result in some loss "
                                                          "of note data."))
                << answers.m_questions[0].toStdString();
            EXPECT_EQ(answers.m_buttons[0], QString(answer.pszButton));
        }
        EXPECT_EQ(StaffCount(pDocument), answer.nStavesAfter);
        // Applying the change is one step in this score's history. "OK-New" makes none here, as
        // its change goes into the other document.
        EXPECT_EQ(pDocument->GetHistory().GetStepCount(), answer.nStavesAfter == 1 ? 1 : 0);
        EXPECT_EQ(answers.m_bStayedOpen, answer.bStaysOpen);
        EXPECT_EQ(bool(pProperties->GetLocalBool(kShowDataLossQuestion)), answer.bAskedNextTime);
        std::vector<CDocument*> added;
        for (CDocument* pOpen : testing::OpenScoreDocuments()) {
            if (std::find(before.begin(), before.end(), pOpen) == before.end())
                added.push_back(pOpen);
        }
        ASSERT_EQ(added.size(), answer.bNewDocument ? 1u : 0u);
        if (answer.bNewDocument) {
            auto* pNew = dynamic_cast<CQuavermill4Doc*>(added[0]);
            ASSERT_NE(pNew, nullptr);
            EXPECT_EQ(StaffCount(pNew), 1);
            pNew->SetModifiedFlag(FALSE);
            pNew->OnCloseDocument();
        }
        pDocument->SetModifiedFlag(FALSE);
        pDocument->OnCloseDocument();
        testing::RunPostedTasks();
    }
    // Later tests find the question turned on again. A failed ASSERT leaves before this line,
    // which is why the setting is also written at the start.
    pProperties->SetLocalBool(kShowDataLossQuestion, TRUE);
}

TEST(StaffHideQuestion, NoKeepsTheDialogYesHidesAndATickedBoxAsksNoMore)
{
    IPropertiesOwner* pProperties = testing::TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    const struct {
        // With 0 the driver would choose its third button, but that row shows no question to press
        // it in.
        int nButton; // 1 Yes, 2 No, 0 not asked
        bool bTick;
        bool bHidden;
        bool bAskedNextTime;
    } kAnswers[] = {
        {2, false, false, true},
        {1, true, true, false},
        {0, false, true, false},
    };
    pProperties->SetLocalBool(kShowStaffHideQuestion, TRUE);
    for (const auto& answer : kAnswers) {
        SCOPED_TRACE(answer.nButton);
        CQuavermill4Doc* pDocument = OpenScoreOfTwoStaves();
        ASSERT_NE(pDocument, nullptr);
        // Fetched before the command and read again after it: this dialog hides the staff's
        // measures and leaves the staff itself in the score, so visibility is checked and not the
        // staff count.
        const CStaff* pStaff = pDocument->GetScore()->GetPart(0)->GetSystemManager()->GetStaff(0);
        DataLossAnswers answers(
            "CStaffPropDlg",
            [](QWidget* pDialog) {
                pDialog->findChild<QCheckBox*>("check1")->click();
                pDialog->findChild<QRadioButton*>("radio1")->click();
            },
            answer.nButton, answer.bTick);
        testing::CommandAction(ID_STAFF_PROPERTIES)->trigger();
        testing::RunPostedTasks();

        ASSERT_EQ(answers.m_questions.size(), answer.nButton != 0 ? 1u : 0u);
        if (answer.nButton != 0) {
            EXPECT_EQ(answers.m_questions[0].toStdString(),
                      "Removing visibility of a staff will result in loss of notation information.\n"
                      "Do you want to remove visibility of this staff?");
            EXPECT_EQ(answers.m_buttons[0], answer.nButton == 1 ? QString("Yes") : QString("No"));
        }
        EXPECT_EQ(answers.m_bStayedOpen, !answer.bHidden);
        EXPECT_EQ(pStaff->GetMeasure(0)->IsVisible(), !answer.bHidden);
        EXPECT_EQ(pDocument->GetHistory().GetStepCount(), answer.bHidden ? 1 : 0);
        EXPECT_EQ(bool(pProperties->GetLocalBool(kShowStaffHideQuestion)), answer.bAskedNextTime);
        pDocument->SetModifiedFlag(FALSE);
        pDocument->OnCloseDocument();
        testing::RunPostedTasks();
    }
    pProperties->SetLocalBool(kShowStaffHideQuestion, TRUE);
}

} // namespace
} // namespace qv
