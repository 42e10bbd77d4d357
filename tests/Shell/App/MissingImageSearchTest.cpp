// Opening a score whose page image is not where the score says asks what
// to do: Ignore opens the score as it is, without looking; Search finds the
// image below the home folder, or says that it did not; the association
// choice hands over to View > Associate Image Files.
#include "AppTestSupport.h"

#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>

namespace qv {
namespace {

using qv::testing::TheApp;

// A one-part score whose page image was moved away.
QString ScoreWithMissingImage()
{
    // Saved to disk instead of being handed over in memory, so that opening it goes through the
    // real loading path. The document used to write it is gone when the function returns.
    const QString path = testing::TestHome() + "/missing-image.roz";
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CPart* pPart = pScore->InsertPartUndoable(document.CreateTransaction(), 0);
    // Entry 0 names a file in a folder that is not expected to exist; the searches below look for
    // the same file name elsewhere.
    pPart->GetPageImages().SetEntry(0, "/gone/moved-page.tif", 0);
    EXPECT_TRUE(document.OnSaveDocument(path.toUtf8().constData()));
    return path;
}

// What the dialogs said: the question's window title and the text of the last message box.
// OpenAnswering does not clear message, so a reused object keeps an older text; an empty one means
// that no box has come up so far.
struct Answers {
    QString question;
    QString message;
};

// Opens the score, picks the choice in the missing-image question and
// answers any message box that follows with OK.
CQuavermill4Doc* OpenAnswering(const QString& path, const char* pszChoice, Answers* pAnswers)
{
    // Queued before the open call, which does not return until the question is answered. The shot
    // fires inside the question's own event loop.
    QTimer::singleShot(0, [pszChoice, pAnswers] {
        QWidget* pDialog = QApplication::activeModalWidget();
        // A failing ASSERT leaves only this lambda, not the test; the failure is still recorded.
        ASSERT_NE(pDialog, nullptr);
        pAnswers->question = pDialog->windowTitle();
        const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(artefacts);
        pDialog->grab().save(artefacts + "/MissingImageQuestion.png");
        // pszChoice is the object name of a radio button, such as "radioButtonIgnore", and not its
        // caption.
        pDialog->findChild<QRadioButton*>(pszChoice)->click();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    // A repeating timer, since a box may follow the question after any delay or not at all. The
    // cast to QMessageBox lets other dialogs pass untouched.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [pAnswers] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            pAnswers->message = pBox->text();
            pBox->button(QMessageBox::Ok)->click();
        }
    });
    boxes.start(20);
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(path.toUtf8().constData()));
    // Runs while the timer is still alive, so a box raised by a posted task is answered as well.
    testing::RunPostedTasks();
    return pDocument;
}

void CloseScore(CQuavermill4Doc* pDocument)
{
    // Marked as unchanged first, so that nothing is left to save. Callers must not use the pointer
    // after this function, as closing may delete the document.
    pDocument->SetModifiedFlag(FALSE);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

// The entry belongs to the open document: ask for it again after each reopening and do not keep it
// past CloseScore.
const CPageImageEntry* FirstImage(CQuavermill4Doc* pDocument)
{
    return pDocument->GetScore()->GetPart(0)->GetPageImages().GetEntry(0);
}

TEST(MissingImageSearch, AFailedSearchSaysSoAndTheScoreOpensWithoutItsImage)
{
    const QString path = ScoreWithMissingImage();
    Answers answers;
    // Relies on no moved-page.tif lying below the test home; the test that puts one there removes
    // it at its end.
    CQuavermill4Doc* pDocument = OpenAnswering(path, "radioButtonSearch", &answers);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(answers.question, QString("Associated Image File"));
    EXPECT_TRUE(answers.message.startsWith("Searching failed.\nThe TIF image associated with this file was not "
                                           "found in home directory."))
        << answers.message.toStdString();
    EXPECT_FALSE(FirstImage(pDocument)->found);
    CloseScore(pDocument);
}

TEST(MissingImageSearch, IgnoreDoesNotSearchAndSearchFindsTheImageBelowHome)
{
    const QString path = ScoreWithMissingImage();
    // Same file name as the stored path but another folder: /gone/moved-page.tif against
    // scans/moved-page.tif below the home.
    const QString found = testing::TestHome() + "/scans/moved-page.tif";
    QDir().mkpath(QFileInfo(found).absolutePath());
    // QFile::copy does not overwrite, so a copy left behind by an earlier run fails here.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(GOLDEN_PAGES_DIR) + "/s00104-verovio-p1-400dpi-g4.tif",
                            found));

    Answers answers;
    CQuavermill4Doc* pDocument = OpenAnswering(path, "radioButtonIgnore", &answers);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(answers.question, QString("Associated Image File"));
    // The image is already in place below the home at this point, so an entry that is still not
    // found, with its old path, shows that Ignore did not look.
    EXPECT_FALSE(FirstImage(pDocument)->found);
    EXPECT_EQ(QString(FirstImage(pDocument)->path.GetString()), QString("/gone/moved-page.tif"));
    EXPECT_TRUE(answers.message.isEmpty());
    CloseScore(pDocument);

    // The first round closed without saving, so the file still names the old path and the question
    // comes again.
    pDocument = OpenAnswering(path, "radioButtonSearch", &answers);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_TRUE(FirstImage(pDocument)->found);
    // A successful search also replaces the entry's path: /gone/moved-page.tif becomes the copy's
    // path.
    EXPECT_EQ(QString(FirstImage(pDocument)->path.GetString()), found);
    EXPECT_TRUE(answers.message.isEmpty()) << answers.message.toStdString();
    CloseScore(pDocument);
    // Left in place, it would make the failing search succeed and the next copy fail.
    QFile::remove(found);
}

TEST(MissingImageSearch, SpaceAndEnterOnTheQuestionAsItOpensKeepIgnore)
{
    // Confirming with the keyboard: Space on the control that has the focus,
    // then Enter. The focus used to start on "Search", which Space checked.
    const QString path = ScoreWithMissingImage();
    QString focused, message;
    QTimer::singleShot(0, [&focused] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        // focusWidget() gives the dialog's own focus child even when the window is not the active
        // one, which a test run cannot count on.
        QWidget* pFocus = pDialog->focusWidget();
        ASSERT_NE(pFocus, nullptr);
        focused = pFocus->objectName();
        // Order matters: Space acts on the focused control first, then Return confirms whatever is
        // checked by then. Return is not used by a radio button and passes up to the dialog, which
        // presses its default button.
        for (const int nKey : {int(Qt::Key_Space), int(Qt::Key_Return)}) {
            QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, nKey == Qt::Key_Space ? " " : "\r");
            QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, nKey == Qt::Key_Space ? " " : "\r");
            QApplication::sendEvent(pFocus, &press);
            QApplication::sendEvent(pFocus, &release);
        }
    });
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&message] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = pBox->text();
            pBox->button(QMessageBox::Ok)->click();
        }
    });
    boxes.start(20);
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(path.toUtf8().constData()));
    testing::RunPostedTasks();
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(focused, QString("radioButtonIgnore"));
    // Either outcome that a search reports through a box would leave a text here, so an empty one
    // backs up the focus check.
    EXPECT_TRUE(message.isEmpty()) << "searched: " << message.toStdString();
    CloseScore(pDocument);
}

TEST(MissingImageSearch, TheAssociationChoiceRunsAssociateImageFilesAndSearchesNothing)
{
    const QString path = ScoreWithMissingImage();
    // The association dialog comes up over the score's window; Cancel.
    QStringList associated;
    // Two dialogs come one after the other. OpenAnswering's single shot deals with the question,
    // and this timer waits for the association dialog, told apart by its object name.
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, [&associated] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr || !pDialog->isVisible() || pDialog->objectName() != "CAssociateDlg")
            return;
        auto* pTable = pDialog->findChild<QTableWidget*>("tableWidget1");
        // Column 1 is read before Cancel, since the table goes away with the dialog.
        for (int i = 0; i < pTable->rowCount(); ++i)
            associated << pTable->item(i, 1)->text();
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    dialogs.start(20);
    Answers answers;
    CQuavermill4Doc* pDocument = OpenAnswering(path, "radioButtonOpen", &answers);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(answers.question, QString("Associated Image File"));
    EXPECT_TRUE(answers.message.isEmpty()) << answers.message.toStdString();
    EXPECT_FALSE(FirstImage(pDocument)->found);
    // The missing image is still named on its page.
    ASSERT_FALSE(associated.isEmpty());
    EXPECT_FALSE(associated.front().isEmpty());
    // Cancelling the association must not count as an edit of the score.
    EXPECT_FALSE(pDocument->IsModified());
    CloseScore(pDocument);
}

} // namespace
} // namespace qv
