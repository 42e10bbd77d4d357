/*
 * Tests the life of a document: creating, saving, loading, closing, and what the user is shown
 * when one of these fails. The fixture holds one template, through which most documents are made,
 * so that they get a frame and a view; a few tests create a bare document from its class record
 * and delete it themselves. Files go into a temporary folder, while queues answer the file dialogs
 * and message boxes and record them for the checks. Once a document is closed its pointer is dead,
 * so the tests open the file again to see what was written.
 */
#include "DocViewTestKit.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv::testing {

// These define the class records behind RUNTIME_CLASS for both test files, so they may appear only
// once in the program. They stand outside the unnamed namespace because the classes belong to
// qv::testing.
IMPLEMENT_DYNCREATE(TestView, CObject)
IMPLEMENT_DYNCREATE(TestFrame, CObject)
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

namespace {

constexpr UINT kIdDocumentRozTemplate = 129; // "\nROZ\nROZ\nROZ Files (*.roz)\n.roz\n..."

// A file that is missing or cannot be read gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, so the file is closed and its bytes are written by the end of
    // this statement. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder in which the save dialog is expected to start; value(0) gives an empty string if the
// system names none.
QString DocumentsFolder()
{
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

// A file exception that has no message of its own, so that the box falls
// back on the text of its cause.
class SilentFileException : public CFileException {
public:
    using CFileException::CFileException;
    BOOL GetErrorMessage(char*, UINT, UINT*) const override { return FALSE; }
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        m_pTemplate = new CMultiDocTemplate(kIdDocumentRozTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                            RUNTIME_CLASS(TestView));
        m_manager.AddDocTemplate(m_pTemplate);
    }

    // Closes what a test left open while the hooks and the template are still there to do it.
    void TearDown() override { m_manager.CloseAllDocuments(FALSE); }

    std::string PathOf(const char* lpszName) const { return (m_dir.path() + "/" + lpszName).toStdString(); }

    // A null path asks the template for a new, untitled document. The result is null if it could
    // not be made.
    TestDoc* NewDocument() { return static_cast<TestDoc*>(m_pTemplate->OpenDocumentFile(nullptr)); }

    TestDoc* OpenDocument(const std::string& path)
    {
        return static_cast<TestDoc*>(m_pTemplate->OpenDocumentFile(path.c_str()));
    }

    // A file holding the text and the number, written by a document.
    void WriteDocumentFile(const std::string& path, const char* lpszText, DWORD nValue)
    {
        // This document takes the next untitled number, and closing it destroys a frame, so a
        // caller has to compare such counters with their value after this call.
        TestDoc* pDoc = NewDocument();
        pDoc->m_strText = lpszText;
        pDoc->m_nValue = nValue;
        // With FALSE the document does not take on the path, and the recent-file list stays as it
        // was. A failing ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pDoc->DoSave(path.c_str(), FALSE));
        pDoc->OnCloseDocument();
    }

    CDocManager m_manager;
    // Declared after the manager it points to, so that it is destroyed first.
    DocViewTestHooks m_hooks{&m_manager};
    CMultiDocTemplate* m_pTemplate = nullptr;
    QTemporaryDir m_dir;
};

TEST_F(DocumentTest, NewSaveAsCloseOpenSaveAndSaveUnderANewName)
{
    MessageBoxLog boxes;
    TestDoc* pDoc = NewDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_STREQ(pDoc->GetTitle(), "ROZ1");
    EXPECT_FALSE(pDoc->IsModified());
    ASSERT_EQ(m_hooks.m_area.subWindowList().size(), 1);
    EXPECT_EQ(pDoc->FirstView()->m_pFrame->m_strCaption, "ROZ1");

    pDoc->m_strText = "Allegro";
    pDoc->m_nValue = 120;
    pDoc->SetModifiedFlag();
    const std::string suite = PathOf("Suite.roz");
    {
        FileDialogAnswers dialog({QString::fromStdString(suite)});
        pDoc->OnFileSaveAs();
        ASSERT_EQ(dialog.m_requests.size(), 1u);
        // A document without a path is proposed under its title and the template's extension, in
        // the documents folder.
        EXPECT_EQ(dialog.m_requests[0].startPath, DocumentsFolder() + "/ROZ1.roz");
        EXPECT_EQ(dialog.m_requests[0].filter, "ROZ Files (*.roz)");
    }
    EXPECT_STREQ(pDoc->GetPathName(), suite.c_str());
    EXPECT_STREQ(pDoc->GetTitle(), "Suite");
    EXPECT_EQ(pDoc->FirstView()->m_pFrame->m_strCaption, "Suite");
    EXPECT_FALSE(pDoc->IsModified());
    // Saving under a new name put the path into the recent-file list exactly once.
    EXPECT_EQ(m_hooks.m_recentFiles, std::vector<std::string>{suite});

    pDoc->OnFileClose();
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0);
    EXPECT_TRUE(m_hooks.m_area.subWindowList().isEmpty());

    // OnFileClose deleted the old document, so the pointer is replaced before it is used again.
    pDoc = OpenDocument(suite);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_STREQ(pDoc->m_strText, "Allegro");
    EXPECT_EQ(pDoc->m_nValue, 120u);
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_STREQ(pDoc->GetTitle(), "Suite");

    // The value 96 is saved to the old path first and to the copy after it, so both files must
    // hold it in the loop below.
    pDoc->m_nValue = 96;
    pDoc->SetModifiedFlag();
    const std::string copy = PathOf("Copy.roz");
    {
        FileDialogAnswers dialog({QString::fromStdString(copy)});
        pDoc->OnFileSave(); // the file is there and writable: no dialog
        EXPECT_TRUE(dialog.m_requests.empty());
        pDoc->OnFileSaveAs();
        EXPECT_EQ(dialog.m_requests.size(), 1u);
    }
    EXPECT_STREQ(pDoc->GetPathName(), copy.c_str());
    pDoc->OnFileClose();

    for (const std::string& path : {suite, copy}) {
        pDoc = OpenDocument(path);
        ASSERT_NE(pDoc, nullptr) << path;
        EXPECT_EQ(pDoc->m_nValue, 96u) << path;
        pDoc->OnFileClose();
    }
    // Each close came after a save or without a change, so no box asked to save.
    EXPECT_TRUE(boxes.m_texts.empty());
}

TEST_F(DocumentTest, TheActiveDocumentTakesFileCloseSaveAndSaveAs)
{
    // The document rows of the command registry, run on a document as the
    // registry does for the active one.
    auto runDocumentRow = [](int nID, CDocument* pDoc) {
        // The ASSERT leaves only the lambda, not the test, so a missing action is reported and the
        // test carries on.
        QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        for (const CommandEntry& row : pAction->GetRows()) {
            // Rows of other levels may share the action; the first document row whose check
            // accepts the document is run, and no further one.
            if (row.nLevel == kCommandLevelDocument && row.check(pDoc)) {
                row.handler(pDoc);
                return;
            }
        }
        ADD_FAILURE() << "no document row for " << nID;
    };

    TestDoc* pDoc = NewDocument();
    pDoc->m_strText = "Menuet";
    const std::string path = PathOf("Menuet.roz");
    // There is one answer for the whole test. Should the plain Save ask as well, it would be
    // cancelled and the request count below would be 2.
    FileDialogAnswers dialog({QString::fromStdString(path)});
    runDocumentRow(ID_FILE_SAVE_AS, pDoc); // Save As
    EXPECT_STREQ(pDoc->GetPathName(), path.c_str());
    // The changed text tells the second save apart from the first: the file must hold Trio and not
    // Menuet at the end.
    pDoc->m_strText = "Trio";
    pDoc->SetModifiedFlag();
    runDocumentRow(ID_FILE_SAVE, pDoc); // Save
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(dialog.m_requests.size(), 1u);
    runDocumentRow(ID_FILE_CLOSE, pDoc); // Close
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0);

    pDoc = OpenDocument(path);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_STREQ(pDoc->m_strText, "Trio");
}

TEST_F(DocumentTest, SaveModifiedAsksByFileTitleOrUntitledAndFollowsTheAnswer)
{
    struct Case {
        const char* lpszFile; // null: never saved, empty title
        QMessageBox::StandardButton answer;
        const char* lpszPrompt;
        BOOL bResult;
        bool bStillModified;
    };
    // No returns TRUE, since closing may go on, but the flag stays set because nothing was saved.
    // Only Yes clears it, and Cancel returns FALSE.
    const Case cases[] = {
        {nullptr, QMessageBox::Cancel, "Save changes to untitled?", FALSE, true},
        {nullptr, QMessageBox::No, "Save changes to untitled?", TRUE, true},
        {"Suite.roz", QMessageBox::Cancel, "Save changes to Suite?", FALSE, true},
        {"Suite.roz", QMessageBox::Yes, "Save changes to Suite?", TRUE, false},
    };
    // The file must exist, or Yes would lead to the file dialog. It starts empty, so that bytes in
    // it at the end prove that the save took place.
    WriteBytes(PathOf("Suite.roz"), "");
    FileDialogAnswers noDialog({});
    for (const Case& c : cases) {
        // Made without a template, so it has no title until it gets a path, and no one else
        // deletes it.
        auto* pDoc = static_cast<TestDoc*>(RUNTIME_CLASS(TestDoc)->CreateObject());
        // FALSE keeps the path out of the recent-file list.
        if (c.lpszFile != nullptr)
            pDoc->SetPathName(PathOf(c.lpszFile).c_str(), FALSE);
        pDoc->SetModifiedFlag();

        MessageBoxLog boxes({c.answer});
        EXPECT_EQ(pDoc->SaveModified(), c.bResult) << c.lpszPrompt;
        ASSERT_EQ(boxes.m_texts.size(), 1u);
        EXPECT_EQ(boxes.m_texts[0], c.lpszPrompt);
        EXPECT_EQ(boxes.m_icons[0], QMessageBox::Warning);
        EXPECT_EQ(pDoc->IsModified() != FALSE, c.bStillModified) << c.lpszPrompt;
        delete pDoc;
    }
    EXPECT_TRUE(noDialog.m_requests.empty());
    EXPECT_FALSE(ReadBytes(PathOf("Suite.roz")).empty());
}

TEST_F(DocumentTest, UnreadableOrTruncatedFilesShowTheLoadFailureAndLeaveNoDocument)
{
    const std::string truncated = PathOf("Truncated.roz");
    WriteDocumentFile(truncated, "Allegro", 120);
    // Allegro alone has seven characters, so five bytes end inside the stored text and the archive
    // runs out while reading.
    std::filesystem::resize_file(truncated, 5);
    const std::string folder = PathOf("Folder.roz");
    std::filesystem::create_directory(folder);

    struct Case {
        std::string path;
        const char* lpszBox;
    };
    const Case cases[] = {
        {PathOf("Missing.roz"), "File was not found"},
        {truncated, "Unexpected file format in Truncated."},
        {folder, "Access denied"}, // a folder cannot be read as a file
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because writing the truncated file and the cases before have
        // already destroyed frames.
        const int nDestroyed = TestFrame::s_nDestroyed;
        MessageBoxLog boxes;
        EXPECT_EQ(OpenDocument(c.path), nullptr) << c.path;
        ASSERT_EQ(boxes.m_texts.size(), 1u) << c.path;
        EXPECT_EQ(boxes.m_texts[0], c.lpszBox);
        EXPECT_EQ(boxes.m_icons[0], QMessageBox::Warning);
        EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0) << c.path;
        // The frame is made before the file is read, so each failed open has exactly one to take
        // down again.
        EXPECT_EQ(TestFrame::s_nDestroyed, nDestroyed + 1) << c.path;
        EXPECT_TRUE(m_hooks.m_area.subWindowList().isEmpty()) << c.path;
    }
    // Neither the failed opens nor the helper's save with FALSE may leave a path in the list.
    EXPECT_TRUE(m_hooks.m_recentFiles.empty());
}

TEST_F(DocumentTest, AReadFailureEmptiesTheDocumentItWasReadInto)
{
    const std::string truncated = PathOf("Truncated.roz");
    WriteDocumentFile(truncated, "Allegro", 120);
    std::filesystem::resize_file(truncated, 5);

    TestDoc* pDoc = NewDocument();
    pDoc->m_strText = "Largo";
    MessageBoxLog boxes;
    // Called on the document itself, past the template, so that the document survives the failure
    // and its contents can be looked at.
    EXPECT_FALSE(pDoc->OnOpenDocument(truncated.c_str()));
    EXPECT_EQ(boxes.m_texts.size(), 1u);
    // Neither Largo nor a part of the text being read may remain: the contents are deleted after
    // the failure.
    EXPECT_TRUE(pDoc->m_strText.IsEmpty());
}

TEST_F(DocumentTest, AnEmptyFileOpensWithoutBeingRead)
{
    const std::string empty = PathOf("Empty.roz");
    // Written directly and not by a document, whose save would have raised s_nSerialized and
    // spoilt the zero expected below.
    WriteBytes(empty, "");
    MessageBoxLog boxes;
    TestDoc* pDoc = OpenDocument(empty);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(TestDoc::s_nSerialized, 0);
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_STREQ(pDoc->GetTitle(), "Empty");
    EXPECT_TRUE(boxes.m_texts.empty());
}

TEST_F(DocumentTest, AFailedSaveAsRemovesOnlyAFileItCreated)
{
    const std::string precious = PathOf("Precious.roz");
    WriteBytes(precious, "precious bytes");
    const std::string fresh = PathOf("Fresh.roz");

    struct Case {
        std::string path;
        bool bExisted;
    };
    // The same failure runs once over an existing file and once on a path where nothing was.
    for (const Case& c : {Case{precious, true}, Case{fresh, false}}) {
        TestDoc* pDoc = NewDocument();
        const CString strTitle = pDoc->GetTitle();
        pDoc->m_strText = "Adagio";
        // Serialize throws only after it has put its data into the archive, so the file is already
        // open for writing when the save fails.
        TestDoc::s_bFailWriting = true;
        MessageBoxLog boxes;
        FileDialogAnswers dialog({QString::fromStdString(c.path)});
        EXPECT_FALSE(pDoc->DoSave(nullptr, TRUE)) << c.path;
        TestDoc::s_bFailWriting = false;

        ASSERT_EQ(boxes.m_texts.size(), 1u);
        EXPECT_EQ(boxes.m_texts[0], "The disk is full");
        EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
        EXPECT_STREQ(pDoc->GetTitle(), strTitle);
        if (c.bExisted) {
            // The file was opened with modeCreate, yet its old bytes are still there: releasing it
            // with the abort flag gives up the new contents and not the old file.
            EXPECT_EQ(ReadBytes(c.path), "precious bytes");
        } else {
            // Nothing stood here before, so the file begun by the failed save has to be gone.
            EXPECT_FALSE(std::filesystem::exists(c.path));
        }
        pDoc->OnCloseDocument();
    }
}

TEST_F(DocumentTest, SavingAFileThatWentAwayProposesItsBareNameAndKeepsThePathUntilSaved)
{
    std::filesystem::create_directory(PathOf("Old"));
    const std::string gone = PathOf("Old/Suite.roz");
    WriteDocumentFile(gone, "Presto", 1);
    TestDoc* pDoc = OpenDocument(gone);
    ASSERT_NE(pDoc, nullptr);
    // Removed after the document has read it, so the document keeps a path to which no file
    // belongs.
    std::filesystem::remove(gone);
    pDoc->SetModifiedFlag();

    const std::string chosen = PathOf("Suite.roz");
    // The first answer cancels and the second chooses a file, one for each DoFileSave below.
    FileDialogAnswers dialog({QString(), QString::fromStdString(chosen)});
    EXPECT_FALSE(pDoc->DoFileSave()); // cancelled
    ASSERT_EQ(dialog.m_requests.size(), 1u);
    // The proposal drops the folder Old and joins the bare name to the documents folder.
    EXPECT_EQ(dialog.m_requests[0].startPath, DocumentsFolder() + "/Suite.roz");
    // A cancelled dialog must not cost the document its path, even though the file is gone.
    EXPECT_STREQ(pDoc->GetPathName(), gone.c_str());

    EXPECT_TRUE(pDoc->DoFileSave());
    EXPECT_STREQ(pDoc->GetPathName(), chosen.c_str());
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_FALSE(ReadBytes(chosen).empty());
}

TEST_F(DocumentTest, FailureBoxesTakeTheCatalogueTextOfTheirCause)
{
    // Needs no template or frame, as only the reporting is called; the path is used for its name,
    // and no such file has to exist.
    auto* pDoc = static_cast<TestDoc*>(RUNTIME_CLASS(TestDoc)->CreateObject());
    const std::string path = "/scores/Suite.roz";
    struct Case {
        CException* pException;
        BOOL bSaving;
        const char* lpszBox; // null: no box
    };
    // An exception with a message of its own shows that message, as the plain accessDenied does.
    // The silent ones fall back on a text chosen by cause, and for accessDenied also by direction:
    // reading and writing name different reasons. A user exception shows no box, since it stands
    // for something the user has already been told or has cancelled.
    const Case cases[] = {
        {new CArchiveException(CArchiveException::endOfFile), FALSE, "Unexpected file format in Suite."},
        {new CArchiveException(CArchiveException::badIndex), FALSE, "Unexpected file format in Suite."},
        {new CArchiveException(CArchiveException::badClass), FALSE, "Unexpected file format in Suite."},
        {new CArchiveException(CArchiveException::badSchema), FALSE, "Unexpected file format in Suite."},
        {new CArchiveException(CArchiveException::genericException), FALSE, "Suite was not found."},
        {new SilentFileException(CFileException::fileNotFound), FALSE,
         "Suite was not found.\nPlease check the path and the file name."},
        {new SilentFileException(CFileException::badPath), FALSE,
         "Suite was not found.\nPlease check the path and the file name."},
        {new SilentFileException(CFileException::diskFull), TRUE, "Failed to save Suite: the disk is full."},
        {new SilentFileException(CFileException::accessDenied), FALSE,
         "Unable to read Suite: access denied or the file is in use."},
        {new SilentFileException(CFileException::accessDenied), TRUE,
         "Unable to write Suite: the file is read-only or in use."},
        {new CFileException(CFileException::accessDenied), FALSE, "Access denied"},
        {new CUserException, FALSE, nullptr},
    };
    for (const Case& c : cases) {
        MessageBoxLog boxes;
        pDoc->ReportSaveLoadException(path.c_str(), c.pException, c.bSaving, 61697);
        // Reporting does not free the exception, so each one is deleted here, also in the case
        // without a box.
        c.pException->Delete();
        if (c.lpszBox == nullptr) {
            EXPECT_TRUE(boxes.m_texts.empty());
            continue;
        }
        ASSERT_EQ(boxes.m_texts.size(), 1u) << c.lpszBox;
        EXPECT_EQ(boxes.m_texts[0], c.lpszBox);
    }
    delete pDoc;
}

TEST_F(DocumentTest, FramesAreNumberedAndOnlyTheLastFrameAsksToSave)
{
    TestDoc* pDoc = NewDocument();
    TestFrame* pFirst = pDoc->FirstView()->m_pFrame;
    // Zero means that the frame is the only one, and its caption then carries no number.
    EXPECT_EQ(pFirst->m_nWindow, 0);

    CFrameWnd* pSecond = m_pTemplate->CreateNewFrame(pDoc, AsFrame(pFirst));
    ASSERT_NE(pSecond, nullptr);
    // CreateNewFrame alone gives no numbers. The initial update makes the new view visible and
    // then has the document count its frames, which turns the captions into ROZ1:1 and ROZ1:2.
    m_pTemplate->InitialUpdateFrame(pSecond, pDoc);
    EXPECT_EQ(pFirst->m_strCaption, "ROZ1:1");
    EXPECT_EQ(ToTestFrame(pSecond)->m_strCaption, "ROZ1:2");

    pDoc->SetModifiedFlag();
    MessageBoxLog boxes({QMessageBox::No});
    // The first frame still shows the document, so closing the second loses nothing and the queued
    // No stays unused.
    EXPECT_TRUE(pDoc->CanCloseFrame(pSecond));
    EXPECT_TRUE(boxes.m_texts.empty());
    // Deleting the frame deletes its view, which leaves the document; the document then counts
    // again and the remaining frame goes back to number 0. pSecond must not be used after this.
    ToTestFrame(pSecond)->Destroy();
    EXPECT_EQ(pFirst->m_nWindow, 0);
    EXPECT_EQ(pFirst->m_strCaption, "ROZ1");

    EXPECT_TRUE(pDoc->CanCloseFrame(AsFrame(pFirst)));
    ASSERT_EQ(boxes.m_texts.size(), 1u);
    EXPECT_EQ(boxes.m_texts[0], "Save changes to ROZ1?");
}

TEST_F(DocumentTest, UpdateAllViewsSkipsTheSender)
{
    TestDoc* pDoc = NewDocument();
    TestView* pFirst = pDoc->FirstView();
    // The second view sits in the same frame; views are told apart by object and not by window.
    TestView* pSecond = pFirst->m_pFrame->AddView(pDoc);

    // Hint 7 names the first view as its sender and so reaches only the second. Hint 8 has no
    // sender and reaches both, in the order sent.
    pDoc->UpdateAllViews(AsView(pFirst), 7);
    pDoc->UpdateAllViews(nullptr, 8);
    EXPECT_EQ(pFirst->m_updateHints, std::vector<LPARAM>{8});
    EXPECT_EQ(pSecond->m_updateHints, (std::vector<LPARAM>{7, 8}));
}

TEST_F(DocumentTest, ClosingWithoutAutoDeleteKeepsTheDocumentButNotItsFramesOrContents)
{
    TestDoc* pDoc = NewDocument();
    pDoc->m_strText = "Rondo";
    // Without this flag OnCloseDocument takes down the frames and contents but does not delete the
    // document.
    pDoc->m_bAutoDelete = FALSE;
    pDoc->OnCloseDocument();
    EXPECT_EQ(TestFrame::s_nDestroyed, 1);
    EXPECT_EQ(pDoc->GetFirstViewPosition(), nullptr);
    EXPECT_TRUE(pDoc->m_strText.IsEmpty());
    // The kept document is still listed by its template; its destructor takes it off the list,
    // which brings the count to 0.
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 1);
    delete pDoc;
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0);
}

TEST_F(DocumentTest, APathTooLongForTheSystemIsRefused)
{
    auto* pDoc = static_cast<TestDoc*>(RUNTIME_CLASS(TestDoc)->CreateObject());
    // The slash and MAX_PATH letters make MAX_PATH + 1 characters, one more than the limit itself.
    const std::string tooLong = "/" + std::string(MAX_PATH, 'a');
    // Starts as none, so the check below also fails if nothing is thrown.
    int nCause = CFileException::none;
    try {
        pDoc->SetPathName(tooLong.c_str());
    } catch (CFileException* e) {
        // The exception is caught by pointer, so its cause is copied out before Delete frees it.
        nCause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(nCause, CFileException::badPath);
    // The refusal comes before anything is changed: the document has no path and the recent-file
    // list no entry.
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_TRUE(m_hooks.m_recentFiles.empty());
    delete pDoc;
}

} // namespace
} // namespace qv::testing
