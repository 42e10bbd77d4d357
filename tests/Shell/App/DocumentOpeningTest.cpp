// From a file name to an open document, as the user reaches it: files
// dropped on the main window, File Open, the recent-file list, a file asked
// for again while it is open, and the start-up names that run a command.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Shell/MainFrm.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Score.h"
#include "UI/MidiViews/MidiOverView.h"
#include "UI/MidiViews/MidiPianoRoll.h"
#include "UI/Quavermill4View.h"

#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

using namespace qv;
using qv::testing::ModalBoxDriver;
using qv::testing::OpenScoreDocuments;
using qv::testing::RecentFiles;
using qv::testing::RunPostedTasks;
using qv::testing::TestHome;
using qv::testing::TheApp;
using qv::testing::WriteTestScore;

namespace {

// Each test writes its files into a folder of its own, opens them in one of the ways a user has,
// and reads the outcome from the open documents, the recent list and the boxes shown. File dialogs
// are answered by a runner set on QVQtFileDialog, message boxes by a ModalBoxDriver and other
// dialogs by timers. Each answer must be in place before the step that opens the dialog, as that
// step waits for it. Work the program posts for later runs in RunPostedTasks, so checks before and
// after it tell an immediate effect from a deferred one.
QStringList OpenScorePaths()
{
    QStringList paths;
    for (CDocument* pDocument : OpenScoreDocuments())
        paths.append(pDocument->GetPathName().ToQString());
    return paths;
}

// Gives each test its own folder and leaves no document and no dialog runner behind. The
// recent-file list is not reset between tests, so tests compare only its front, look for one path,
// or compare it with a copy taken earlier.
class DocumentOpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = TestHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A fatal failure in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(QDir().mkpath(m_strFolder));
    }
    void TearDown() override
    {
        TheApp().CloseAllDocuments(FALSE);
        RunPostedTasks();
        // The runners capture locals of the test body by reference, so none may stay installed
        // once the test is over.
        QVQtFileDialog::SetRunner({});
    }

    // Returns the path even when writing failed; the failure is recorded and the test goes on.
    QString Score(const QString& strName, int nParts = 1)
    {
        const QString strPath = m_strFolder + "/" + strName;
        EXPECT_TRUE(WriteTestScore(strPath, nParts)) << strPath.toStdString();
        return strPath;
    }

    // Sends a drag over the main window and then the drop; whether each was accepted.
    std::pair<bool, bool> Drop(QMimeData* pData, Qt::DropAction action)
    {
        CMainFrame* pFrame = TheApp().GetMainFrame();
        QDragEnterEvent enter(QPoint(100, 100), action, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pFrame, &enter);
        QDropEvent drop(QPointF(100, 100), action, pData, Qt::LeftButton, Qt::NoModifier);
        // Starts as not accepted, so that a true result can only come from the window's handling
        // of the drop.
        drop.setAccepted(false);
        QApplication::sendEvent(pFrame, &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

    QString m_strFolder;
};

} // namespace

TEST_F(DocumentOpeningTest, ThreeDroppedFilesOpenLaterInTheOrderOfTheDrop)
{
    // The order is neither alphabetical nor its reverse, so a list sorted by name (alto, bass,
    // cello) would fail the comparison.
    const QStringList paths = {Score("cello.roz"), Score("alto.roz"), Score("bass.roz")};
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])});
    const auto [bEnterAccepted, bDropAccepted] = Drop(&data, Qt::CopyAction);
    EXPECT_TRUE(bEnterAccepted);
    EXPECT_TRUE(bDropAccepted);
    EXPECT_TRUE(OpenScorePaths().isEmpty()) << "the drop handler opened a file itself";
    RunPostedTasks();
    EXPECT_EQ(OpenScorePaths(), paths);
}

TEST_F(DocumentOpeningTest, FilesDroppedBehindOneThatShowsItsProgressWaitForItAndFollowInOrder)
{
    // The yardstick's import shows its progress window, whose event loop
    // used to open the files dropped behind it first, inside it.
    const QString strLarge = QStringLiteral(QV_SHARED_DATA_DIR "/yardstick/yardstick-8x100.musicxml");
    // Without it the open would stop on its "not readable" message box, which
    // no one here answers: the test would wait for ever instead of failing.
    ASSERT_TRUE(QFile::exists(strLarge)) << "missing test file " << strLarge.toStdString();
    const QStringList paths = {strLarge, Score("alto.roz"), Score("bass.roz")};
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])});
    ASSERT_TRUE(Drop(&data, Qt::CopyAction).second);
    RunPostedTasks();
    // Open documents are only counted here. The order in which the opens finished is read from the
    // recent list, newest first: bass, alto, then the yardstick.
    ASSERT_EQ(OpenScorePaths().size(), 3);
    // Each file joins the recent list when its open is done: the last one first.
    EXPECT_EQ(RecentFiles().mid(0, 3), (QStringList{paths[2], paths[1], paths[0]}));
    CView* pActive = TheApp().GetActiveView();
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetDocument()->GetPathName().ToQString(), paths[2]) << "the last file dropped is not in front";
}

TEST_F(DocumentOpeningTest, ADropThatIsNoCopyOrHasNoFilesIsIgnored)
{
    const QString strPath = Score("ignored.roz");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(strPath)});
    QMimeData text;
    text.setText(strPath);
    // Each pair is wrong in one way only: the first two carry a real file list with an action
    // other than copy, the third has the right action but holds the path as plain text, without
    // URLs.
    for (const auto& [pData, action] : {std::pair<QMimeData*, Qt::DropAction>{&files, Qt::MoveAction},
                                        std::pair<QMimeData*, Qt::DropAction>{&files, Qt::LinkAction},
                                        std::pair<QMimeData*, Qt::DropAction>{&text, Qt::CopyAction}}) {
        SCOPED_TRACE(int(action));
        const auto [bEnterAccepted, bDropAccepted] = Drop(pData, action);
        EXPECT_FALSE(bEnterAccepted);
        EXPECT_FALSE(bDropAccepted);
    }
    // An open that was merely posted would show only after this, so the list is checked
    // afterwards.
    RunPostedTasks();
    EXPECT_TRUE(OpenScorePaths().isEmpty());
}

TEST_F(DocumentOpeningTest, FileOpenOffersTheLastKindOfFileAndOpensEveryChosenFileInOrder)
{
    const QStringList paths = {Score("second.roz"), Score("first.roz")};
    TheApp().SetString(PROP_SCORE_FOLDER, CString(m_strFolder));
    struct Case {
        int nFilterProperty;
        QString selected;
    };
    // The stored number is not a position in the filter list: 1 to 3 name the first three entries,
    // but 6 names the fourth. 0 names no kind and falls back to all files.
    const Case kCases[] = {
        {1, "Quavermill Files (*.roz)"},
        {2, "MIDI Files (*.rmi *.mid)"},
        {3, "Image Files (*.tif *.tiff *.pdf *.bmp)"},
        {6, "All Files (*.*, *)"},
        {0, "All Files (*.*, *)"},
    };
    for (const Case& entry : kCases) {
        SCOPED_TRACE(entry.nFilterProperty);
        TheApp().SetInt(PROP_OPEN_FILTER, entry.nFilterProperty);
        FileDialogRequest seen;
        // Keeps a copy of the request for the checks after OnFileOpen has returned. The empty list
        // it answers with stands for a cancelled dialog.
        QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
            seen = request;
            return QStringList{};
        });
        TheApp().OnFileOpen();
        EXPECT_EQ(seen.kind, FileDialogRequest::OpenMany);
        EXPECT_EQ(seen.title, "Select one or more files to open");
        EXPECT_EQ(seen.startPath, m_strFolder);
        EXPECT_EQ(seen.filter, "Quavermill Files (*.roz);;MIDI Files (*.rmi *.mid);;"
                               "Image Files (*.tif *.tiff *.pdf *.bmp);;All Files (*.*, *)");
        EXPECT_EQ(seen.selectedFilter, entry.selected);
    }
    EXPECT_TRUE(OpenScorePaths().isEmpty()) << "a cancelled dialog opened something";

    QVQtFileDialog::SetRunner([&](FileDialogRequest&) { return paths; });
    // The task window's "Image Editor" entry preselects images and keeps that choice.
    GetCommandRegistry().FindAction(ID_TASK_IMAGE_EDITOR)->trigger();
    // The loop above ended with 0 stored, so the 3 for images can only come from the command.
    EXPECT_EQ(TheApp().GetInt(PROP_OPEN_FILTER), 3);
    // Read without RunPostedTasks in between: files chosen in the dialog are open when the command
    // returns, unlike dropped ones.
    EXPECT_EQ(OpenScorePaths(), paths);
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagOpenFromTaskWindow, 0u);
}

// "Import MIDI File" of the task window opens the file with its overview,
// which offers the conversion into a score; the request is used once, so
// a MIDI file opened afterwards through File Open is only opened. A
// cancelled import leaves no request behind either.
TEST_F(DocumentOpeningTest, AMidiFileImportedFromTheTaskWindowIsOfferedItsConversion)
{
    // The notice of a MIDI file's window (MidiFileNoticeTest) stays away.
    SetApplicationBoolProperty(8345, false);
    // Turns the notice back on in its destructor, so that this also happens when a failed ASSERT
    // leaves the test early.
    struct NoticeBack {
        ~NoticeBack() { SetApplicationBoolProperty(8345, true); }
    } noticeBack;
    const QString strMidiFolder = QString(QV_SHARED_DATA_DIR) + "/midi-suite/";
    QStringList chosen;
    // Captures the list by reference, so this one runner serves all three opens below, each with
    // what chosen holds at that moment.
    QVQtFileDialog::SetRunner([&](FileDialogRequest&) { return chosen; });
    QStringList offered;
    QTimer watcher;
    // Stands in for the user at whatever modal dialog comes up: it notes the title and cancels. It
    // runs from the dialog's own event loop, without which the open would never return.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        offered.append(pDialog->windowTitle());
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    watcher.start(5);
    const auto ShowsOverview = [](CDocument* pDocument) {
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos != nullptr)
            if (dynamic_cast<CMidiOverView*>(pDocument->GetNextView(pos)) != nullptr)
                return true;
        return false;
    };
    const auto OpenedDocument = [](const QString& strPath) -> CDocument* {
        for (CDocument* pDocument : OpenScoreDocuments())
            if (pDocument->GetPathName().ToQString() == strPath)
                return pDocument;
        return nullptr;
    };

    // An empty choice cancels the file dialog. No document opens that could use up the import
    // request, yet the flag must be cleared.
    chosen = {};
    GetCommandRegistry().FindAction(ID_TASK_IMPORT_MIDI)->trigger();
    RunPostedTasks();
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagMidiImport, 0u);
    EXPECT_TRUE(offered.isEmpty());

    chosen = {strMidiFolder + "test-2-tracks-type-1.mid"};
    GetCommandRegistry().FindAction(ID_TASK_IMPORT_MIDI)->trigger();
    EXPECT_EQ(TheApp().GetInt(PROP_OPEN_FILTER), 2);
    // The offer comes from posted work and may need several rounds. The loop stops at the first
    // offer and gives up after 20 rounds, so a missing one fails the check below instead of
    // hanging.
    for (int i = 0; i < 20 && offered.isEmpty(); ++i)
        RunPostedTasks();
    EXPECT_EQ(offered, QStringList{"MIDI To ROZ"});
    CDocument* pImported = OpenedDocument(chosen.front());
    ASSERT_NE(pImported, nullptr);
    EXPECT_TRUE(ShowsOverview(pImported));
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagMidiImport, 0u);

    offered.clear();
    chosen = {strMidiFolder + "test-2-tracks-type-0.mid"};
    TheApp().OnFileOpen();
    // A dialog that must not come cannot be waited for, so five rounds give it the chance to
    // appear.
    for (int i = 0; i < 5; ++i)
        RunPostedTasks();
    EXPECT_TRUE(offered.isEmpty());
    CDocument* pOpened = OpenedDocument(chosen.front());
    ASSERT_NE(pOpened, nullptr);
    EXPECT_FALSE(ShowsOverview(pOpened));
    // Opened as it is, a MIDI file shows in the piano roll, in no empty
    // score window.
    int nPianoRolls = 0;
    int nScoreViews = 0;
    POSITION pos = pOpened->GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = pOpened->GetNextView(pos);
        nPianoRolls += dynamic_cast<CMidiPianoRoll*>(pView) != nullptr ? 1 : 0;
        nScoreViews += dynamic_cast<CQuavermill4View*>(pView) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(nPianoRolls, 1);
    EXPECT_EQ(nScoreViews, 0);
    EXPECT_EQ(OpenedDocument(chosen.front()), pOpened) << "the document stays open";
}

TEST_F(DocumentOpeningTest, AnOpenFileIsShownAgainOrReloadedWhenModifiedAndTheUserSaysYes)
{
    const QString strPath = Score("etude.roz");
    CDocument* pFirst = TheApp().OpenDocumentFile(strPath.toUtf8().constData());
    ASSERT_NE(pFirst, nullptr);

    {
        ModalBoxDriver box(QMessageBox::Ok);
        // Null here means that no document was newly opened; the one already open stays as it is,
        // and the caller gets no pointer to it.
        EXPECT_EQ(TheApp().OpenDocumentFile(strPath.toUtf8().constData()), nullptr);
        ASSERT_TRUE(box.m_bShown);
        EXPECT_EQ(box.m_strText, "Document " + strPath + " is already open.");
        EXPECT_EQ(box.m_icon, QMessageBox::Warning);
    }
    // The same file by another way of writing its path.
    const QString strRoundabout = m_strFolder + "/../" + QFileInfo(m_strFolder).fileName() + "/./etude.roz";
    {
        ModalBoxDriver box(QMessageBox::Ok);
        EXPECT_EQ(TheApp().OpenDocumentFile(strRoundabout.toUtf8().constData()), nullptr);
        EXPECT_TRUE(box.m_bShown);
    }
    ASSERT_EQ(OpenScoreDocuments().size(), 1u);

    // The flag alone turns the notice into the question whether to reload; nothing in the score
    // has to change.
    pFirst->SetModifiedFlag(TRUE);
    {
        ModalBoxDriver box(QMessageBox::No);
        // "No" keeps the same document object with its modified flag still set, as the checks
        // after this block show.
        EXPECT_EQ(TheApp().OpenDocumentFile(strPath.toUtf8().constData()), nullptr);
        ASSERT_TRUE(box.m_bShown);
        EXPECT_EQ(box.m_strText, "Document " + strPath + " has been modified since last saving.\nReload ?");
        EXPECT_TRUE(box.HasButton(QMessageBox::Yes));
        EXPECT_TRUE(box.HasButton(QMessageBox::No));
    }
    EXPECT_EQ(OpenScoreDocuments(), std::vector<CDocument*>{pFirst});
    EXPECT_TRUE(pFirst->IsModified());
    {
        ModalBoxDriver box(QMessageBox::Yes);
        // After "Yes" only the returned pointer is used, since pFirst need not survive the reload.
        CDocument* pReloaded = TheApp().OpenDocumentFile(strPath.toUtf8().constData());
        EXPECT_TRUE(box.m_bShown);
        ASSERT_NE(pReloaded, nullptr);
        EXPECT_FALSE(pReloaded->IsModified());
        EXPECT_EQ(OpenScoreDocuments(), std::vector<CDocument*>{pReloaded});
    }
}

TEST_F(DocumentOpeningTest, PathsThatDifferOnlyInCaseAreTwoFiles)
{
    // File names are case sensitive here: Etude.roz is not etude.roz.
    const QString strUpper = Score("Etude.roz", 1);
    // One part against two shows whose content was loaded, which the path alone would not prove.
    const QString strLower = Score("etude.roz", 2);
    ASSERT_NE(TheApp().OpenDocumentFile(strUpper.toUtf8().constData()), nullptr);
    // No box is expected. The driver is here so that a wrong "already open" notice is answered and
    // reported instead of blocking the test.
    ModalBoxDriver box(QMessageBox::Ok);
    auto* pLower = dynamic_cast<CQuavermill4Doc*>(TheApp().OpenDocumentFile(strLower.toUtf8().constData()));
    EXPECT_FALSE(box.m_bShown) << box.m_strText.toStdString();
    ASSERT_NE(pLower, nullptr);
    ASSERT_NE(pLower->GetScore(), nullptr);
    EXPECT_EQ(pLower->GetScore()->GetPartCount(), 2);
    EXPECT_EQ(OpenScorePaths(), (QStringList{strUpper, strLower}));
}

TEST_F(DocumentOpeningTest, RecentFilesOpenAgainAndOneThatIsGoneLeavesTheList)
{
    const QString strKept = Score("kept.roz");
    const QString strGone = Score("gone.roz");
    // Opened in this order, gone.roz is the newest entry and so the one that the first recent-file
    // command takes.
    for (const QString& strPath : {strKept, strGone})
        ASSERT_NE(TheApp().OpenDocumentFile(strPath.toUtf8().constData()), nullptr);
    // Closed first, because choosing a file that is still open would bring the "already open"
    // notice instead of opening it.
    TheApp().CloseAllDocuments(FALSE);
    ASSERT_GE(RecentFiles().size(), 2);
    EXPECT_EQ(RecentFiles().mid(0, 2), (QStringList{strGone, strKept}));

    ASSERT_TRUE(QFile::remove(strGone));
    {
        ModalBoxDriver box(QMessageBox::Ok);
        GetCommandRegistry().FindAction(ID_FILE_MRU_FILE1)->trigger();
        EXPECT_TRUE(box.m_bShown) << "the missing file was not reported";
    }
    EXPECT_FALSE(RecentFiles().contains(strGone));
    EXPECT_TRUE(OpenScorePaths().isEmpty());

    // With gone.roz off the list, kept.roz has moved up to first place, so the same command now
    // reaches it.
    ASSERT_EQ(RecentFiles().front(), strKept);
    GetCommandRegistry().FindAction(ID_FILE_MRU_FILE1)->trigger();
    EXPECT_EQ(OpenScorePaths(), QStringList{strKept});
}

TEST_F(DocumentOpeningTest, AStartUpNameRunsItsCommandAndOpensNoDocument)
{
    QAction* pRecognition = GetCommandRegistry().FindAction(ID_RECOGNITION);
    ASSERT_NE(pRecognition, nullptr);
    int nTriggered = 0;
    // Counts runs of the command through its action, which tells a run inside the open from one
    // posted for later.
    const auto connection = QObject::connect(pRecognition, &QAction::triggered, [&] { ++nTriggered; });
    const QString strRequest = m_strFolder + "/.startrecognition";
    EXPECT_EQ(TheApp().OpenDocumentFile(strRequest.toUtf8().constData()), nullptr);
    EXPECT_EQ(nTriggered, 0) << "the command ran inside the open";
    // The command's recognition dialog is cancelled: no document.
    QTimer::singleShot(0, [] {
        // Runs from an event loop inside RunPostedTasks and must find the command's dialog already
        // open. An ASSERT that fails here leaves only this function, not the test.
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->windowTitle(), QString("Begin Recognition"));
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    RunPostedTasks();
    EXPECT_EQ(nTriggered, 1);
    EXPECT_FALSE(OpenScorePaths().contains(strRequest));
    // Cleared by hand, so that the tests that follow do not start with the flag set.
    TheApp().m_nFlags &= ~unsigned(kAppFlagRecognition);

    // Only the exact name counts: any other file is opened as a file.
    const QString strOther = m_strFolder + "/x.startrecognition";
    {
        // The name belongs to no existing file. The driver answers the message this may bring, and
        // the test asks only that the command does not run a second time.
        ModalBoxDriver box(QMessageBox::Ok);
        TheApp().OpenDocumentFile(strOther.toUtf8().constData());
    }
    RunPostedTasks();
    // The action outlives this test, while the connected function counts in a local of it.
    QObject::disconnect(connection);
    EXPECT_EQ(nTriggered, 1);
}

TEST_F(DocumentOpeningTest, AScanIsListedAndRecognisedOnlyWhenItsFileWasWritten)
{
    ImageDesc* pPage = NewBilevelImage(64, 64);
    ASSERT_NE(pPage, nullptr);
    // Both pages are the same image, which stays the test's own: it is passed to two saves and
    // deleted once at the end.
    const std::vector<const ImageDesc*> pages = {pPage, pPage};
    const QStringList recentBefore = RecentFiles();
    // Preset file and flag start out empty, so what the checks find afterwards was set by the
    // calls in this test.
    RecognitionPresetFile().Empty();
    TheApp().m_nFlags &= ~unsigned(kAppFlagRecognition);

    // A folder that does not exist: nothing can be written there.
    QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        request.selectedFilter = "Tiff CCITT G4 (*.tif *.tiff)";
        return QStringList{m_strFolder + "/missing/scan.png"};
    });
    EXPECT_FALSE(TheApp().SaveScanAndRecognize(pages, TRUE));
    // A failed save must leave no trace: no recent entry, no preset file, no flag, and no open
    // posted for later.
    EXPECT_EQ(RecentFiles(), recentBefore);
    EXPECT_TRUE(RecognitionPresetFile().IsEmpty());
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagRecognition, 0u);
    RunPostedTasks();
    EXPECT_TRUE(OpenScorePaths().isEmpty());

    QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        request.selectedFilter = "Tiff Uncompressed (*.tif *.tiff)";
        return QStringList{m_strFolder + "/scan.png"};
    });
    EXPECT_TRUE(TheApp().SaveScanAndRecognize(pages, FALSE));
    // The chosen filter decides the ending and not the typed name: scan.png with the TIFF filter
    // is written as scan.tif, and that is the path listed and preset.
    const QString strWritten = m_strFolder + "/scan.tif";
    EXPECT_TRUE(QFile::exists(strWritten));
    EXPECT_EQ(RecentFiles().front(), strWritten);
    EXPECT_EQ(RecognitionPresetFile().ToQString(), strWritten);
    EXPECT_EQ(TheApp().GetString(PROP_IMAGE_FOLDER).ToQString(), m_strFolder);
    DeleteImage(pPage);
}
