// Copies of scores left by a run that did not end normally, brought back
// one after the other: each retrieved score, once its window shows, asks to
// be saved under a name of its own before the next copy is offered.
#include "AppTestSupport.h"

#include "Shell/Autosave.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/Quavermill4View.h"

#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <algorithm>
#include <vector>

using namespace qv;
using qv::testing::ModalBoxDriver;
using qv::testing::OpenScoreDocuments;
using qv::testing::RecentFiles;
using qv::testing::ScorePaneOf;
using qv::testing::TheApp;
using qv::testing::WriteTestScore;

namespace {

// A score window ticks its own start-up a second after it opens. These tests
// tick it themselves; on a loaded machine that second could pass while
// posted tasks run, and the window would ask its question before the test,
// with no one there to answer the box. So no timer fires while they run.
void RunRecoveryTasks()
{
    qv::testing::RunPostedTasks(QEventLoop::X11ExcludeTimers);
}

const char kRetrievedQuestion[] = "This is a retrieved file.\nYou should probably save it with a new name and compare "
                                  "it to the original source ROZ file.\nGo ahead and Save?";

// The score documents opened since the ones in `before`.
std::vector<CQuavermill4Doc*> NewScoreDocuments(const std::vector<CDocument*>& before)
{
    std::vector<CQuavermill4Doc*> documents;
    for (CDocument* pDocument : OpenScoreDocuments()) {
        if (std::find(before.begin(), before.end(), pDocument) == before.end())
            documents.push_back(static_cast<CQuavermill4Doc*>(pDocument));
    }
    return documents;
}

// The view's start-up tick, with the box it shows answered; whether a box
// showed, and its text.
QString TickStartup(CQuavermill4View* pView, QMessageBox::StandardButton answer, bool* pbButtonsYesNo = nullptr)
{
    ModalBoxDriver box(answer);
    pView->OnTimer(CQuavermill4View::kStartupTimer);
    if (pbButtonsYesNo != nullptr)
        *pbButtonsYesNo = box.m_buttons == std::vector<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No};
    return box.m_bShown ? box.m_strText : QString();
}

// A recovery copy of a score of nParts empty parts, left in the autosave
// folder the way a run that ended abnormally leaves one: written there by the
// autosave, never saved by the user.
bool PlaceRecoveryCopy(const QString& strName, int nParts)
{
    QTemporaryDir written;
    const QString strWritten = written.path() + "/" + strName;
    return written.isValid() && WriteTestScore(strWritten, nParts) &&
           QFile::rename(strWritten, CAutosave::GetAutosaveFolder().ToQString() + strName);
}

} // namespace

// Answers the message boxes that come up while it lives, the first with the
// first button given, the next with the next (the last again after that),
// and keeps their texts.
class BoxesAnswered {
public:
    explicit BoxesAnswered(std::vector<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr || !pBox->isVisible() || pBox == m_pLast)
                return;
            m_pLast = pBox;
            m_texts.append(pBox->text());
            const size_t nAnswer = std::min(size_t(m_texts.size()), m_answers.size()) - 1;
            if (QAbstractButton* pButton = pBox->button(m_answers[nAnswer]))
                pButton->click();
            else
                pBox->done(0);
        });
        m_timer.start();
    }

    QStringList m_texts;

private:
    std::vector<QMessageBox::StandardButton> m_answers;
    QPointer<QMessageBox> m_pLast;
    QTimer m_timer;
};

TEST(RecoveryOfferTest, EachRetrievedScoreAsksForANameOnceShownBeforeTheNextCopyIsOffered)
{
    const QString strFolder = CAutosave::GetAutosaveFolder().ToQString();
    ASSERT_TRUE(PlaceRecoveryCopy("recover0501.roz", 1));
    ASSERT_TRUE(PlaceRecoveryCopy("recover0502.roz", 2));
    // The recent-file list must never offer the copies.
    const auto offersACopy = [] {
        return !RecentFiles().filter("recover050").isEmpty();
    };
    ASSERT_FALSE(offersACopy());
    const std::vector<CDocument*> before = OpenScoreDocuments();

    {
        ModalBoxDriver box(QMessageBox::Yes);
        CAutosave::OfferRecovery();
        EXPECT_EQ(box.m_strText, "Quavermill 64 ZR Ballader Edition ended abnormally.\n"
                                 "Would you like to retrieve your latest job?");
    }
    RunRecoveryTasks();
    // One copy is back, and kept by its document until that is saved or
    // given up; the other waits until the first has been asked about.
    std::vector<CQuavermill4Doc*> retrieved = NewScoreDocuments(before);
    ASSERT_EQ(retrieved.size(), 1u);
    EXPECT_EQ(QDir(strFolder).entryList({"recover*.roz"}, QDir::Files).size(), 2);
    CQuavermill4Doc* pFirst = retrieved[0];
    EXPECT_TRUE(pFirst->IsRetrieved());
    EXPECT_TRUE(pFirst->IsModified());
    EXPECT_TRUE(pFirst->GetPathName().IsEmpty());
    EXPECT_FALSE(offersACopy());
    CQuavermill4View* pView = ScorePaneOf(pFirst);
    ASSERT_NE(pView, nullptr);

    // While the document is being filled the question waits for it.
    pFirst->SetReady(false);
    EXPECT_EQ(TickStartup(pView, QMessageBox::No), QString());
    pFirst->SetReady(true);
    EXPECT_TRUE(pFirst->IsRetrieved());

    bool bYesNo = false;
    EXPECT_EQ(TickStartup(pView, QMessageBox::No, &bYesNo), QString(kRetrievedQuestion));
    EXPECT_TRUE(bYesNo);
    // No keeps the score as it was: unnamed, modified, asked once only.
    EXPECT_FALSE(pFirst->IsRetrieved());
    EXPECT_TRUE(pFirst->IsModified());
    EXPECT_TRUE(pFirst->GetPathName().IsEmpty());
    EXPECT_EQ(TickStartup(pView, QMessageBox::No), QString());

    // Then the next copy comes back, without the first question again.
    {
        ModalBoxDriver box(QMessageBox::No);
        RunRecoveryTasks();
        EXPECT_FALSE(box.m_bShown);
    }
    retrieved = NewScoreDocuments(before);
    ASSERT_EQ(retrieved.size(), 2u);
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files),
              QStringList({"recover0501.roz", "recover0501.roz.lock", "recover0502.roz", "recover0502.roz.lock"}));
    EXPECT_FALSE(offersACopy());
    CQuavermill4Doc* pSecond = retrieved[0] == pFirst ? retrieved[1] : retrieved[0];
    ASSERT_NE(pSecond->GetScore(), nullptr);
    EXPECT_EQ(pFirst->GetScore()->GetPartCount() + pSecond->GetScore()->GetPartCount(), 3);
    ASSERT_NE(ScorePaneOf(pSecond), nullptr);

    // Yes runs Save As: the score takes the name chosen there.
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    const QString strSaved = target.path() + "/retrieved.roz";
    QString strOffered;
    const FileDialogRunner previous = QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        strOffered = request.startPath;
        request.selectedFilter = FileFilterString(FILE_FILTER_SCORE);
        return QStringList{strSaved};
    });
    EXPECT_EQ(TickStartup(ScorePaneOf(pSecond), QMessageBox::Yes), QString(kRetrievedQuestion));
    QVQtFileDialog::SetRunner(previous);
    EXPECT_FALSE(strOffered.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(strSaved));
    EXPECT_EQ(pSecond->GetPathName(), CString(strSaved));
    EXPECT_FALSE(pSecond->IsModified());
    // The name it was saved under is offered as any saved score is.
    ASSERT_FALSE(RecentFiles().isEmpty());
    EXPECT_EQ(RecentFiles().front(), strSaved);
    EXPECT_FALSE(offersACopy());
    RunRecoveryTasks(); // the offer after the last copy finds none
    EXPECT_EQ(NewScoreDocuments(before).size(), 2u);

    // The first, never saved, is given up at "Save changes?" only once the
    // user has confirmed that its work is lost; the saved one asks once.
    {
        BoxesAnswered boxes({QMessageBox::No, QMessageBox::No});
        EXPECT_FALSE(pFirst->SaveModified());
        ASSERT_EQ(boxes.m_texts.size(), 2);
        EXPECT_TRUE(boxes.m_texts[1].contains("will be lost for good")) << boxes.m_texts[1].toStdString();
    }
    {
        BoxesAnswered boxes({QMessageBox::No, QMessageBox::Yes});
        EXPECT_TRUE(pFirst->SaveModified());
        EXPECT_EQ(boxes.m_texts.size(), 2);
    }
    {
        pSecond->SetModifiedFlag(TRUE);
        BoxesAnswered boxes({QMessageBox::No});
        EXPECT_TRUE(pSecond->SaveModified());
        EXPECT_EQ(boxes.m_texts.size(), 1);
    }

    for (CQuavermill4Doc* pDocument : NewScoreDocuments(before))
        pDocument->OnCloseDocument();
    RunRecoveryTasks();
    // Closed, the documents take their copies with them.
    EXPECT_EQ(QDir(strFolder).entryList(QDir::Files), QStringList());
}

// A score opened the ordinary way is no retrieved one: its window asks
// nothing once it shows.
TEST(RecoveryOfferTest, AnOrdinaryScoreAsksNothingOnceShown)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.path() + "/plain.roz";
    ASSERT_TRUE(WriteTestScore(strPath, 1));
    auto* pDocument = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(strPath.toUtf8().constData()));
    ASSERT_NE(pDocument, nullptr);
    RunRecoveryTasks();
    EXPECT_FALSE(pDocument->IsRetrieved());
    ASSERT_NE(ScorePaneOf(pDocument), nullptr);
    EXPECT_EQ(TickStartup(ScorePaneOf(pDocument), QMessageBox::No), QString());
    pDocument->OnCloseDocument();
    RunRecoveryTasks();
}
