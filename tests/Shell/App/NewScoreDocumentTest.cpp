// File > New: the new score dialog opens on the system type chosen last,
// its OK makes a new score document of that type and its Cancel none;
// "Custom" and its settings are remembered for the next time. A score whose
// template is missing makes no document. The score's default tempo is set
// through the tempo dialog as one undo step.
#include "AppTestSupport.h"

#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/SystemManager.h"
#include "UI/NewEmfDlg.h"

#include "Mac/MacMFC/Document/DocTemplate.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <set>

namespace qv {
namespace {

using qv::testing::TheApp;

// The open documents of every template, not only the score template's.
std::set<CDocument*> OpenDocumentsOfEveryKind()
{
    // Used to compare identities before and after a command. The pointers in an older set may be
    // stale and are not to be dereferenced.
    std::set<CDocument*> documents;
    // Both loops use the MFC iteration pattern: each GetNext call returns the current item and
    // moves the position on, which becomes null after the last one.
    POSITION templates = TheApp().GetFirstDocTemplatePosition();
    while (templates != nullptr) {
        CDocTemplate* pTemplate = TheApp().GetNextDocTemplate(templates);
        POSITION pos = pTemplate->GetFirstDocPosition();
        while (pos != nullptr)
            documents.insert(pTemplate->GetNextDoc(pos));
    }
    return documents;
}

// Runs the new score dialog's answer once it shows, then File > New;
// returns the new document or null.
CQuavermill4Doc* FileNewAnswered(const std::function<void(QDialog*)>& answer)
{
    // Taken before the command, so that a new document can be told from those left open by other
    // tests.
    const std::set<CDocument*> before = OpenDocumentsOfEveryKind();
    // Queued first because OnFileNew does not return while its dialog is open. The answer is
    // copied into the lambda, and it has to close the dialog, or the test would stay in it.
    QTimer::singleShot(0, [answer] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        answer(pDialog);
    });
    TheApp().OnFileNew();
    testing::RunPostedTasks();
    for (CDocument* pDocument : OpenDocumentsOfEveryKind()) {
        // Whatever was not there before is the new document. The cast gives null for one of
        // another class, so a null result alone does not prove that nothing was made; the Cancel
        // test counts the documents for that.
        if (before.count(pDocument) == 0)
            return dynamic_cast<CQuavermill4Doc*>(pDocument);
    }
    return nullptr;
}

void PressNewScoreButton(QDialog* pDialog, QDialogButtonBox::StandardButton button)
{
    // The tests use this for the new score, recognition and tempo dialogs, which all name their
    // button box "buttonBox". Neither the box nor the button is checked for null.
    pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

void CloseNewScore(CQuavermill4Doc* pDocument)
{
    pDocument->SetModifiedFlag(FALSE);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

TEST(NewScoreDocument, FileNewOpensOnSoloPartAndOkMakesTheScore)
{
    // Property 224 holds the index of the system type chosen last; 0 is "Solo / Part". It is set
    // here so that the result does not depend on earlier tests.
    TheApp().SetInt(224, 0);
    QString strType;
    int nSystems = 0;
    // Capturing by reference is fine, as the dialog has been answered before FileNewAnswered
    // returns. The values are read before OK, while the widgets still exist.
    CQuavermill4Doc* pDocument = FileNewAnswered([&](QDialog* pDialog) {
        strType = pDialog->findChild<QComboBox*>("systemTypeComboBox")->currentText();
        nSystems = pDialog->findChild<QSpinBox*>("numOfSystemsSpinBox")->value();
        pDialog->findChild<QLineEdit*>("titleLineEdit")->setText("Etude");
        PressNewScoreButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(strType, QString("Solo / Part"));
    EXPECT_EQ(nSystems, 8);
    ASSERT_NE(pDocument, nullptr);
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    EXPECT_STREQ(pScore->GetTitle().GetString(), "Etude");
    ASSERT_EQ(pScore->GetPartCount(), 1);
    EXPECT_EQ(pScore->GetPart(0)->GetSystemManager()->GetStaffCount(), 1);
    EXPECT_GT(pScore->GetPageCount(), 0);
    EXPECT_NE(pDocument->GetTransaction(), nullptr);
    CloseNewScore(pDocument);
}

TEST(NewScoreDocument, CancelMakesNoDocument)
{
    // Counts the documents of every template, so a stray one of another kind would be noticed too.
    const size_t nBefore = OpenDocumentsOfEveryKind().size();
    CQuavermill4Doc* pDocument =
        FileNewAnswered([](QDialog* pDialog) { PressNewScoreButton(pDialog, QDialogButtonBox::Cancel); });
    EXPECT_EQ(pDocument, nullptr);
    EXPECT_EQ(OpenDocumentsOfEveryKind().size(), nBefore);
}

TEST(NewScoreDocument, CustomAndItsSettingsAreRememberedForTheNextNewScore)
{
    TheApp().SetInt(224, 0);
    CQuavermill4Doc* pDocument = FileNewAnswered([](QDialog* pDialog) {
        // 3 staves and 5 systems differ from the 2 and 3 put back at the end of the test, so
        // defaults could not pass for the remembered values.
        pDialog->findChild<QComboBox*>("systemTypeComboBox")->setCurrentText("Custom");
        pDialog->findChild<QSpinBox*>("stavesPerSystemSpinBox")->setValue(3);
        pDialog->findChild<QSpinBox*>("numOfSystemsSpinBox")->setValue(5);
        PressNewScoreButton(pDialog, QDialogButtonBox::Ok);
    });
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetScore(), nullptr);
    ASSERT_EQ(pDocument->GetScore()->GetPartCount(), 1);
    EXPECT_EQ(pDocument->GetScore()->GetPart(0)->GetSystemManager()->GetStaffCount(), 3);
    CloseNewScore(pDocument);
    // Stored by OK: 224 is the type, with 10 as the index of "Custom", 225 the staves per system
    // and 226 the number of systems.
    EXPECT_EQ(TheApp().GetInt(224), 10);
    EXPECT_EQ(TheApp().GetInt(225), 3);
    EXPECT_EQ(TheApp().GetInt(226), 5);

    QString strType;
    int nStaves = 0;
    bool bEnabled = false;
    // The second dialog is only looked at and then cancelled. The staves box must be enabled as
    // well as filled in, since "Custom" lets the user change it.
    pDocument = FileNewAnswered([&](QDialog* pDialog) {
        strType = pDialog->findChild<QComboBox*>("systemTypeComboBox")->currentText();
        auto* pStaves = pDialog->findChild<QSpinBox*>("stavesPerSystemSpinBox");
        nStaves = pStaves->value();
        bEnabled = pStaves->isEnabled();
        PressNewScoreButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(pDocument, nullptr);
    EXPECT_EQ(strType, QString("Custom"));
    EXPECT_EQ(nStaves, 3);
    EXPECT_TRUE(bEnabled);
    // Puts back 0 for 224, 2 for 225 and 3 for 226, so that later tests do not open on "Custom".
    for (int nID : {224, 225, 226})
        TheApp().SetInt(PropertyId(nID), nID == 224 ? 0 : nID == 225 ? 2 : 3);
}

// A stored system type past the templates (edited by hand, or from a
// version with more of them) opens on the ninth; one below 0 on the first.
TEST(NewScoreDocument, AStoredSystemTypeOutsideTheListOpensOnAListedOne)
{
    // Stored value and the list index expected for it: 11 and 250 both come down to 8, -3 goes up
    // to 0, and 10 stays, being the index of "Custom" and not out of range.
    const struct {
        int nStored;
        int nShown;
    } kCases[] = {{11, 8}, {250, 8}, {-3, 0}, {10, 10}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.nStored);
        TheApp().SetInt(224, test.nStored);
        // -1 is none of the expected indexes, so a dialog that was never answered fails the
        // comparison.
        int nShown = -1;
        CQuavermill4Doc* pDocument = FileNewAnswered([&nShown](QDialog* pDialog) {
            nShown = pDialog->findChild<QComboBox*>("systemTypeComboBox")->currentIndex();
            PressNewScoreButton(pDialog, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(pDocument, nullptr);
        EXPECT_EQ(nShown, test.nShown);
    }
    TheApp().SetInt(224, 0);
}

TEST(NewScoreDocument, AnotherKindOfNewDocumentIsServedOnceWithoutTheDialog)
{
    // A new document for recognition shows the recognition dialog, not the
    // new score dialog, and the request is used up: the next File > New asks
    // for a new score again.
    TheApp().m_nFlags |= kAppFlagRecognition;
    // This test goes without FileNewAnswered for the first command, because it has to close any
    // document that comes up, even though the dialog is cancelled.
    const std::set<CDocument*> before = OpenDocumentsOfEveryKind();
    QString strAsked;
    QTimer::singleShot(0, [&strAsked] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        strAsked = pDialog->windowTitle();
        PressNewScoreButton(pDialog, QDialogButtonBox::Cancel);
    });
    TheApp().OnFileNew();
    testing::RunPostedTasks();
    EXPECT_EQ(strAsked, QString("Begin Recognition"));
    // The flag must be cleared even on Cancel; if it stayed set, the next File > New would be
    // taken for a recognition request again.
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagRecognition, 0u);
    for (CDocument* pDocument : OpenDocumentsOfEveryKind()) {
        // The cast is unchecked and takes it that a document made by this command is a
        // CQuavermill4Doc.
        if (before.count(pDocument) == 0)
            CloseNewScore(static_cast<CQuavermill4Doc*>(pDocument));
    }
    bool bAsked = false;
    CQuavermill4Doc* pDocument = FileNewAnswered([&bAsked](QDialog* pDialog) {
        bAsked = true;
        PressNewScoreButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(pDocument, nullptr);
}

TEST(NewScoreDocument, AMissingTemplateMakesNoScore)
{
    CNewEmfDlg dialog;
    // A copy, so the broken file name stays out of dialog.m_templates, which the second build
    // needs intact. Entry 0 is the one changed because the dialog's initial settings build from
    // it.
    SystemTemplateTable table = dialog.m_templates;
    table.templates[0].file = "no-such-template.tpl";
    CQuavermill4Doc document;
    EXPECT_FALSE(document.BuildNewScore(dialog.m_pageTemplate, dialog.m_settings, dialog.m_system,
                                        dialog.m_pageTemplates, table));
    // A failed build leaves the document without a score, and the same document can then be built
    // again.
    EXPECT_EQ(document.GetScore(), nullptr);
    // The same settings with the real table build the score.
    EXPECT_TRUE(document.BuildNewScore(dialog.m_pageTemplate, dialog.m_settings, dialog.m_system,
                                       dialog.m_pageTemplates, dialog.m_templates));
    EXPECT_NE(document.GetScore(), nullptr);
}

TEST(NewScoreDocument, TheDefaultTempoIsSetThroughTheTempoDialogAsOneStep)
{
    // The dialog is never shown; it only supplies its initial settings and the template tables.
    CNewEmfDlg dialog;
    CQuavermill4Doc document;
    ASSERT_TRUE(document.BuildNewScore(dialog.m_pageTemplate, dialog.m_settings, dialog.m_system,
                                       dialog.m_pageTemplates, dialog.m_templates));
    CScore* pScore = document.GetScore();
    // Unit 5, no dots, rate 120: the state that Cancel must keep and that Undo must bring back.
    pScore->SetDefaultTempo(5, 0, 120);
    // Cancel runs first, so its check sees the untouched tempo; the accepted change comes second
    // and is the one undone below.
    for (bool bAccept : {false, true}) {
        QTimer::singleShot(0, [bAccept] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            EXPECT_EQ(pDialog->windowTitle(), QString("Tempo"));
            pDialog->findChild<QComboBox*>("comboBox")->setCurrentText("half");
            PressNewScoreButton(pDialog, bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        document.OnDefaultTempo();
        int nUnit = 0;
        int nDots = 0;
        int nRate = 0;
        pScore->GetDefaultTempo(&nUnit, &nDots, &nRate);
        // Choosing "half" moves the unit from 5 to 3 and the rate follows, so that the speed stays
        // the same: the new unit is four times as long, and 120 / 4 = 30.
        EXPECT_EQ(nUnit, bAccept ? 3 : 5);
        EXPECT_EQ(nRate, bAccept ? 30 : 120);
    }
    // A single Undo has to bring back both unit and rate. Were they recorded as two steps, one of
    // them would still hold its new value.
    ASSERT_TRUE(document.GetHistory().Undo());
    int nUnit = 0;
    int nDots = 0;
    int nRate = 0;
    pScore->GetDefaultTempo(&nUnit, &nDots, &nRate);
    EXPECT_EQ(std::make_pair(nUnit, nRate), std::make_pair(5, 120));
}

} // namespace
} // namespace qv
