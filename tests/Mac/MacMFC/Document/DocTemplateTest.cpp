/*
 * Tests how document templates and their manager pick, open, name, count and close documents. Most
 * tests add heap-made templates to the fixture's manager and open documents through them, and the
 * kit's hooks turn each frame or view call into work on test objects. The templates rate a path,
 * the best rating decides who opens it, and the manager then saves or closes across all of them.
 * The hooks share static state, such as the current hook object and the failure switches, so they
 * have to be alive whenever a document is opened or closed.
 */
#include "DocViewTestKit.h"

#include <gtest/gtest.h>

#include <QProxyStyle>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace qv::testing {
namespace {

constexpr UINT kIdRozTemplate = 129; // "\nROZ\nROZ\nROZ Files (*.roz)\n.roz\n..."
// The fields are separated by line feeds and the leading one leaves the first field empty. The
// fourth field is the filter name and the fifth the extension, which here lists three at once.
constexpr const char* kMidiStrings = "\nMIDI\nMIDI\nMIDI Files (*.mid)\n.mid;.midi;.rmi\nmidfile\nMIDI File";
constexpr const char* kImageStrings = "\nImage\nImage\nImage Files\n.tif;.tiff\nimgfile\nImage File";

class DocTemplateTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, while the hooks are still installed, because closing
    // a document destroys its frames through them.
    void TearDown() override { m_manager.CloseAllDocuments(FALSE); }

    // A template of test documents known to the manager; doc strings from the
    // string table, or the given ones.
    CMultiDocTemplate* AddTemplate(const char* lpszDocStrings = nullptr)
    {
        // Made on the heap because the manager deletes the templates that have m_bAutoDelete set.
        auto* pTemplate = new CMultiDocTemplate(kIdRozTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                                RUNTIME_CLASS(TestView));
        if (lpszDocStrings != nullptr)
            pTemplate->m_strDocStrings = lpszDocStrings;
        m_manager.AddDocTemplate(pTemplate);
        return pTemplate;
    }

    // What the application does with a file: every template rates it and the
    // best one opens it, unless it is open already.
    CDocument* OpenWithBestTemplate(const char* lpszPath)
    {
        // Starting at noAttempt means that a template must rate higher than that to be chosen; if
        // none does, the result is null.
        CDocTemplate* pBest = nullptr;
        CDocTemplate::Confidence best = CDocTemplate::noAttempt;
        POSITION pos = m_manager.GetFirstDocTemplatePosition();
        while (pos != nullptr) {
            CDocTemplate* pTemplate = m_manager.GetNextDocTemplate(pos);
            CDocument* pOpen = nullptr;
            const CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszPath, pOpen);
            // An open document ends the search at once, whatever the earlier templates rated.
            if (match == CDocTemplate::yesAlreadyOpen)
                return pOpen;
            // The strict comparison keeps the earlier template on a tie. For a .roz path a MIDI
            // template rates yesAttemptForeign and the ROZ template yesAttemptNative, so ROZ wins
            // even when it was added second.
            if (match > best) {
                best = match;
                pBest = pTemplate;
            }
        }
        return pBest != nullptr ? pBest->OpenDocumentFile(lpszPath) : nullptr;
    }

    // Declared before the hooks, which keep a pointer to it: members are destroyed in reverse
    // order, so the hooks go first.
    CDocManager m_manager;
    DocViewTestHooks m_hooks{&m_manager};
};

TEST_F(DocTemplateTest, TheSaveDialogListsTheFilterNamesOfTheTemplates)
{
    struct Case {
        std::vector<const char*> docStrings;
        QString filter;
    };
    // Filter names are joined by two semicolons in the order of the templates. A template counts
    // only if it has both a filter name and an extension: in the second case A lacks the name and
    // B the extension, so only the MIDI filter is left.
    const Case cases[] = {
        {{nullptr, kImageStrings}, "ROZ Files (*.roz);;Image Files"},
        {{"\nA\nA\n\n.a\n", "\nB\nB\nB Files\n\n", kMidiStrings}, "MIDI Files (*.mid)"},
        {{"\nA\nA\n\n.a\n"}, ""},
        {{}, ""},
    };
    const QString strStart =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) + "/Suite.roz";
    for (const Case& c : cases) {
        // Each case needs its own manager, or the filters of earlier cases would be listed too.
        // The local hooks replace those of the fixture for the length of one pass.
        CDocManager manager;
        DocViewTestHooks hooks(&manager);
        for (const char* lpszDocStrings : c.docStrings) {
            auto* pTemplate = new CMultiDocTemplate(kIdRozTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                                    RUNTIME_CLASS(TestView));
            if (lpszDocStrings != nullptr)
                pTemplate->m_strDocStrings = lpszDocStrings;
            manager.AddDocTemplate(pTemplate);
        }

        // The one queued answer is an empty path, which cancels the dialog.
        FileDialogAnswers dialog({QString()});
        CString strName = "Suite.roz";
        // No template is given, so the filters of all of them are offered. Cancelling returns
        // FALSE and leaves the name empty, although it went in as Suite.roz.
        EXPECT_FALSE(manager.DoPromptFileName(strName, 0, 0, TRUE, nullptr));
        EXPECT_TRUE(strName.IsEmpty());
        ASSERT_EQ(dialog.m_requests.size(), 1u);
        const FileDialogRequest& request = dialog.m_requests[0];
        EXPECT_EQ(request.filter, c.filter);
        EXPECT_EQ(request.kind, FileDialogRequest::Save); // also when an open dialog was asked for
        EXPECT_TRUE(request.title.isEmpty());
        EXPECT_EQ(request.startPath, strStart);
    }
}

TEST_F(DocTemplateTest, TheSaveDialogOfOneTemplateOffersItsFilterAndReturnsTheChoice)
{
    AddTemplate();
    // The ROZ template is there as well, to show that its filter stays out when another template
    // is passed in.
    CMultiDocTemplate* pMidi = AddTemplate(kMidiStrings);
    FileDialogAnswers dialog({"/scores/Song.mid"});
    CString strName;
    EXPECT_TRUE(m_manager.DoPromptFileName(strName, 0, 0, FALSE, pMidi));
    EXPECT_STREQ(strName, "/scores/Song.mid");
    ASSERT_EQ(dialog.m_requests.size(), 1u);
    EXPECT_EQ(dialog.m_requests[0].filter, "MIDI Files (*.mid)");
}

TEST_F(DocTemplateTest, EachTemplateRatesAFileByItsExtension)
{
    struct Case {
        const char* lpszDocStrings;
        const char* lpszPath;
        CDocTemplate::Confidence expected;
    };
    // The first two rows show that case does not matter. A missing or different extension still
    // rates yesAttemptForeign, never noAttempt, and so does a template whose extension field is
    // empty.
    const Case cases[] = {
        {nullptr, "/scores/SONG.ROZ", CDocTemplate::yesAttemptNative},
        {nullptr, "/scores/song.roz", CDocTemplate::yesAttemptNative},
        {nullptr, "/scores/song", CDocTemplate::yesAttemptForeign},
        {nullptr, "/scores/song.mid", CDocTemplate::yesAttemptForeign},
        {kMidiStrings, "/scores/song.mid", CDocTemplate::yesAttemptForeign}, // several extensions never match
        {"\nA\nA\nA Files\n\n", "/scores/a.roz", CDocTemplate::yesAttemptForeign},
    };
    for (const Case& c : cases) {
        // Templates pile up in the manager from case to case, but each is asked directly, so the
        // earlier ones have no influence on the rating.
        CMultiDocTemplate* pTemplate = AddTemplate(c.lpszDocStrings);
        CDocument* pMatch = nullptr;
        EXPECT_EQ(pTemplate->MatchDocType(c.lpszPath, pMatch), c.expected) << c.lpszPath;
        EXPECT_EQ(pMatch, nullptr);
    }
}

TEST_F(DocTemplateTest, AnOpenFileIsFoundAgainOnlyUnderItsExactName)
{
    CMultiDocTemplate* pTemplate = AddTemplate();
    CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
    // The file need not exist: the match compares the path with those of the open documents and
    // reads nothing from disk.
    pDoc->SetPathName("/scores/Suite.roz");

    CDocument* pMatch = nullptr;
    EXPECT_EQ(pTemplate->MatchDocType("/scores/Suite.roz", pMatch), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(pMatch, pDoc);
    // Another file on this platform, though the names differ only by case.
    EXPECT_EQ(pTemplate->MatchDocType("/scores/SUITE.roz", pMatch), CDocTemplate::yesAttemptNative);
    // pMatch still held pDoc from the call before, so null here shows that MatchDocType clears it
    // when no open document matches.
    EXPECT_EQ(pMatch, nullptr);
}

TEST_F(DocTemplateTest, TheBestRatedTemplateOpensTheFileAndAnOpenFileIsNotOpenedTwice)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Song.roz").toStdString();
    // Added first, so that ROZ can win only by its rating and not by its place in the list.
    CMultiDocTemplate* pMidi = AddTemplate(kMidiStrings);
    CMultiDocTemplate* pRoz = AddTemplate();
    {
        // Writes the file through a document and closes that document again; left open, it could
        // stand in for the one the test wants to see loaded.
        TestDoc* pDoc = static_cast<TestDoc*>(pRoz->OpenDocumentFile(nullptr));
        pDoc->m_strText = "Gigue";
        ASSERT_TRUE(pDoc->DoSave(path.c_str(), FALSE));
        pDoc->OnCloseDocument();
    }

    CDocument* pDoc = OpenWithBestTemplate(path.c_str());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetDocTemplate(), pRoz);
    EXPECT_STREQ(static_cast<TestDoc*>(pDoc)->m_strText, "Gigue");
    EXPECT_EQ(pMidi->GetFirstDocPosition(), nullptr);

    // The same pointer comes back by way of yesAlreadyOpen, and the count of one shows that no
    // second document was made.
    EXPECT_EQ(OpenWithBestTemplate(path.c_str()), pDoc);
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 1);
}

// A document whose opening closes every document, as the main window's close
// does when it is handled in the event loop of a message box the open shows.
class OpenInterruptedDoc : public TestDoc {
    DECLARE_DYNCREATE(OpenInterruptedDoc)
public:
    BOOL OnOpenDocument(const char*) override
    {
        // This deletes the object whose method is running. After it only static members may be
        // touched, which is why the result comes from s_bOpens.
        s_pManager->CloseAllDocuments(FALSE);
        return s_bOpens;
    }
    BOOL OnNewDocument() override
    {
        s_pManager->CloseAllDocuments(FALSE);
        return s_bOpens;
    }
    // Counts deletions, so that a document that leaks or is deleted twice shows up as a wrong
    // number.
    ~OpenInterruptedDoc() override { ++s_nDeleted; }

    static inline CDocManager* s_pManager = nullptr;
    static inline BOOL s_bOpens = FALSE;
    static inline int s_nDeleted = 0;
};
IMPLEMENT_DYNCREATE(OpenInterruptedDoc, TestDoc)

TEST_F(DocTemplateTest, ADocumentClosedWhileItOpensIsGivenUpAfterTheOpenReturns)
{
    CMultiDocTemplate* pTemplate = AddTemplate();
    // Swaps the class record after construction, so the template makes the interrupted document
    // while its frame and view classes stay the same.
    pTemplate->m_pDocClass = RUNTIME_CLASS(OpenInterruptedDoc);
    OpenInterruptedDoc::s_pManager = &m_manager;
    OpenInterruptedDoc::s_nDeleted = 0;
    // Whether the open failed or succeeded, and for a new document too, the
    // template no longer reads the document freed under it (the sanitizer
    // catches the use) and leaves no document and no window.
    int nCase = 0;
    // Two results times two paths make four runs, the null path taking the OnNewDocument route.
    // nCase is raised before the open, so it equals the deletions expected so far: 1 after the
    // first run, 4 after the last.
    for (const BOOL bOpens : {FALSE, TRUE}) {
        for (const char* lpszPath : {"/scores/Suite.roz", static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(nCase++);
            OpenInterruptedDoc::s_bOpens = bOpens;
            EXPECT_EQ(pTemplate->OpenDocumentFile(lpszPath), nullptr);
            EXPECT_EQ(pTemplate->GetFirstDocPosition(), nullptr);
            EXPECT_EQ(OpenInterruptedDoc::s_nDeleted, nCase);
            EXPECT_TRUE(m_hooks.m_area.subWindowList().isEmpty());
        }
    }
}

TEST_F(DocTemplateTest, UntitledDocumentsKeepCountingAfterOthersClose)
{
    CMultiDocTemplate* pTemplate = AddTemplate();
    // Each document is closed before the next is made, so a number taken from the count of open
    // documents would give ROZ1 twice.
    for (const char* lpszTitle : {"ROZ1", "ROZ2"}) {
        CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
        EXPECT_STREQ(pDoc->GetTitle(), lpszTitle);
        pDoc->OnCloseDocument();
    }
    EXPECT_STREQ(pTemplate->OpenDocumentFile(nullptr)->GetTitle(), "ROZ3");

    // With all fields empty there is no name to put a number to, and the title falls back on a
    // fixed text.
    CMultiDocTemplate* pNameless = AddTemplate("\n\n\n\n\n\n");
    EXPECT_STREQ(pNameless->OpenDocumentFile(nullptr)->GetTitle(), "untitled");
}

TEST_F(DocTemplateTest, ADocumentOrFrameThatCannotBeMadeShowsTheBoxAndLeavesNothing)
{
    CMultiDocTemplate* pAbstract = AddTemplate();
    pAbstract->m_pDocClass = RUNTIME_CLASS(CDocument); // cannot be created
    CMultiDocTemplate* pTemplate = AddTemplate();

    MessageBoxLog boxes;
    // Fails at the document, before there is a frame.
    EXPECT_EQ(pAbstract->OpenDocumentFile(nullptr), nullptr);
    // Now the document can be made but its frame deletes itself in LoadFrame, so the template has
    // to dispose of the document it already has.
    TestFrame::s_bFailLoad = true;
    EXPECT_EQ(pTemplate->OpenDocumentFile(nullptr), nullptr);
    TestFrame::s_bFailLoad = false;

    EXPECT_EQ(boxes.m_texts, (std::vector<QString>{"Failed to create an empty document.",
                                                   "Failed to create an empty document."}));
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0);
    EXPECT_TRUE(m_hooks.m_area.subWindowList().isEmpty());
    // No number was used up either.
    EXPECT_STREQ(pTemplate->OpenDocumentFile(nullptr)->GetTitle(), "ROZ1");
}

TEST_F(DocTemplateTest, ANewDocumentGetsItsFrameInTheDocumentArea)
{
    // Set on top of the fixture's hooks; their destructor puts back the whole saved set, so these
    // two need no reset.
    AfxGetDocViewHooks().pfnNewSubWindowStyle = []() -> QStyle* { return new QProxyStyle; };
    int nArranged = 0;
    static int* s_pnArranged = &nArranged;
    AfxGetDocViewHooks().pfnArrangeSubWindows = [](QMdiArea*) { ++*s_pnArranged; };

    CMultiDocTemplate* pTemplate = AddTemplate();
    auto* pDoc = static_cast<TestDoc*>(pTemplate->OpenDocumentFile(nullptr));
    // The frame made its view in LoadFrame and the view joined the document, which is the way from
    // the document to its frame.
    TestFrame* pFrame = pDoc->FirstView()->m_pFrame;
    EXPECT_TRUE(pFrame->m_bInitialUpdate);
    EXPECT_EQ(pFrame->m_nIDResource, kIdRozTemplate);
    ASSERT_EQ(m_hooks.m_area.subWindowList().size(), 1);
    EXPECT_EQ(m_hooks.m_area.subWindowList().first(), pFrame->m_pWidget);
    EXPECT_NE(qobject_cast<QProxyStyle*>(pFrame->m_pWidget->style()), nullptr);
    EXPECT_EQ(nArranged, 1);

    // A document made invisible is marked as embedded.
    EXPECT_TRUE(pTemplate->OpenDocumentFile(nullptr, FALSE)->m_bEmbedded);
}

TEST_F(DocTemplateTest, TheManagerSavesClosesAndCountsOverAllTemplates)
{
    CMultiDocTemplate* pRoz = AddTemplate();
    CMultiDocTemplate* pMidi = AddTemplate(kMidiStrings);
    // Leaves ROZ1 and MIDI1 modified with the unmodified ROZ2 between them, which must not be
    // asked about.
    pRoz->OpenDocumentFile(nullptr)->SetModifiedFlag();
    pRoz->OpenDocumentFile(nullptr);
    pMidi->OpenDocumentFile(nullptr)->SetModifiedFlag();
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 3);
    // The manager's own open call yields null for a path; choosing a template is left to the
    // caller, as OpenWithBestTemplate does.
    EXPECT_EQ(m_manager.OpenDocumentFile("/scores/Suite.roz"), nullptr);

    {
        // No lets the round go on to the next document, while Cancel at MIDI1 stops it and makes
        // the result FALSE.
        MessageBoxLog boxes({QMessageBox::No, QMessageBox::Cancel});
        EXPECT_FALSE(m_manager.SaveAllModified());
        EXPECT_EQ(boxes.m_texts, (std::vector<QString>{"Save changes to ROZ1?", "Save changes to MIDI1?"}));
    }
    {
        // Answering No did not clear the modified flag of ROZ1, so both documents ask again.
        MessageBoxLog boxes({QMessageBox::No, QMessageBox::No});
        EXPECT_TRUE(m_manager.SaveAllModified());
        EXPECT_EQ(boxes.m_texts.size(), 2u);
    }

    m_manager.CloseAllDocuments(FALSE);
    EXPECT_EQ(m_manager.GetOpenDocumentCount(), 0);
    EXPECT_EQ(TestFrame::s_nDestroyed, 3);
}

TEST_F(DocTemplateTest, TemplatesBuiltWithTheStaticObjectsWaitForTheManager)
{
    // The hooks' constructor set this to FALSE; TRUE puts the template constructor back into the
    // phase of static objects, where it parks the template instead of loading its strings.
    CDocManager::bStaticInit = TRUE;
    auto* pParked = new CMultiDocTemplate(kIdRozTemplate, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                          RUNTIME_CLASS(TestView));
    EXPECT_FALSE(pParked->m_bAutoDelete);
    EXPECT_TRUE(pParked->m_strDocStrings.IsEmpty()); // loaded when the manager takes it
    ASSERT_NE(CDocManager::pStaticList, nullptr);
    ASSERT_NE(CDocManager::pStaticDocManager, nullptr);
    EXPECT_EQ(CDocManager::pStaticList->GetCount(), 1);
    // Takes over the manager made during the static phase, so that it is freed at the end of the
    // test, and clears the global pointer to it.
    std::unique_ptr<CDocManager> pStaticManager(CDocManager::pStaticDocManager);
    CDocManager::pStaticDocManager = nullptr;

    {
        CDocManager manager;
        // A null template adds nothing itself but ends the static phase: the parked templates move
        // into this manager and the static list is gone.
        manager.AddDocTemplate(nullptr);
        EXPECT_FALSE(CDocManager::bStaticInit);
        EXPECT_EQ(CDocManager::pStaticList, nullptr);
        // Built after the static phase, so it belongs to the manager, which deletes it at the end
        // of this block.
        manager.AddDocTemplate(new CMultiDocTemplate(kIdRozTemplate, nullptr, nullptr, nullptr));
        ASSERT_EQ(manager.m_templateList.GetCount(), 2);
        POSITION pos = manager.GetFirstDocTemplatePosition();
        EXPECT_EQ(manager.GetNextDocTemplate(pos), pParked);
        EXPECT_TRUE(manager.GetNextDocTemplate(pos)->m_bAutoDelete);
    }
    // The manager deleted only what belongs to it: the parked templates stay
    // with whoever made them.
    EXPECT_STREQ(pParked->m_strDocStrings, "\nROZ\nROZ\nROZ Files (*.roz)\n.roz\nrozfile\nQuavermill Score File");
    // m_bAutoDelete is FALSE for this one, so the test has to delete it, and only after the
    // manager that listed it is gone.
    delete pParked;
}

} // namespace
} // namespace qv::testing
