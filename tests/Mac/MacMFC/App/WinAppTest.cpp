// The application object is the Qt application, and the test program already
// has one. Each scenario therefore runs in a child process of its own (a
// death test that exits with the number of failed checks): it takes down the
// test program's application, builds the application object under test and
// drives it, the event loop included.
//
// With QV_WINAPP_SCREENSHOT set to a file name, the MDI scenario also shows
// its main window and saves a picture of the screen there (run it under a
// real display, e.g. Xvfb with QT_QPA_PLATFORM=xcb).
#include "MDITestKit.h"
#include "ModalBoxDriver.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/App/RecentFileList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace qv::testing {
namespace {

constexpr char kAppName[] = "QuavermillWinAppTest";

int g_nFailures = 0;

#define CHILD_CHECK(condition)                                                                         \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            ++g_nFailures;                                                                             \
            std::fprintf(stderr, "check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);     \
        }                                                                                              \
    } while (0)

#define CHILD_CHECK_EQ(actual, expected)                                                               \
    do {                                                                                               \
        const auto& actualValue = (actual);                                                            \
        const auto& expectedValue = (expected);                                                        \
        if (!(actualValue == expectedValue)) {                                                         \
            ++g_nFailures;                                                                             \
            std::fprintf(stderr, "check failed at %s:%d: %s == %s\n", __FILE__, __LINE__, #actual,     \
                         #expected);                                                                   \
        }                                                                                              \
    } while (0)

// An application with the test template, the property store of the document
// area's settings and a main frame with a document area.
class TestApp : public CWinApp {
public:
    TestApp(int& argc, char** argv) : CWinApp(kAppName, argc, argv) {}

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        LoadStdProfileSettings(4);
        m_properties.CreateOwnerSet(TRUE);
        m_properties.RegisterInt(PROP_MDI_ARRANGEMENT, TRUE, 2);
        m_properties.RegisterBool(PROP_MDI_TABBED_VIEW, TRUE, FALSE);
        AddDocTemplate(new CMultiDocTemplate(kTestTemplateResource, RUNTIME_CLASS(TestDoc),
                                             RUNTIME_CLASS(MdiTestChild), RUNTIME_CLASS(MdiTestView)));
        m_pMainFrame = new MdiTestMainFrame;
        m_pMainFrame->LoadFrame(kMainFrameResource);
        m_pMainFrame->resize(1200, 900);
        return TRUE;
    }

    // The template that suits the file best opens it.
    CDocument* OpenDocumentFile(const char* lpszFileName) override
    {
        CDocTemplate* pBest = nullptr;
        CDocTemplate::Confidence best = CDocTemplate::noAttempt;
        CDocument* pOpen = nullptr;
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos != nullptr) {
            CDocTemplate* pTemplate = GetNextDocTemplate(pos);
            CDocument* pMatch = nullptr;
            const CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pMatch);
            if (match > best) {
                best = match;
                pBest = pTemplate;
                pOpen = pMatch;
            }
        }
        if (best == CDocTemplate::yesAlreadyOpen)
            return pOpen;
        return pBest != nullptr ? pBest->OpenDocumentFile(lpszFileName) : nullptr;
    }

    IPropertiesOwner* GetAppProperties() override { return &m_properties; }

    IPropertiesOwner m_properties;
    MdiTestMainFrame* m_pMainFrame = nullptr;
};

// Takes down the test program's application, runs the scenario with fresh
// settings and ends the process with the number of failed checks.
[[noreturn]] void RunInChild(void (*pfnScenario)())
{
    static_cast<QApplication*>(QCoreApplication::instance())->~QApplication();
    QCoreApplication::setApplicationName(kAppName);
    CMacPreferences(QCoreApplication::organizationName().toUtf8().constData(), kAppName).Clear();
    pfnScenario();
    std::fflush(stderr);
    std::_Exit(g_nFailures > 255 ? 255 : g_nFailures);
}

char* ChildArguments()
{
    static char s_arg0[] = "test_macmfc";
    return s_arg0;
}

struct WinAppWindowCommandState {
    bool bEnabled;
    bool bChecked;
};

WinAppWindowCommandState WinAppUpdateWindowCommand(CMDIFrameWnd& frame, UINT nID)
{
    QAction action;
    CCmdUI cmdUI;
    cmdUI.m_nID = nID;
    cmdUI.m_pAction = &action;
    frame.OnUpdateMDIWindowCmd(&cmdUI);
    return {action.isEnabled(), action.isChecked()};
}

bool Checked(CMDIFrameWnd& frame, UINT nID)
{
    return WinAppUpdateWindowCommand(frame, nID).bChecked;
}

void SaveScreenshot(QWidget* pWindow)
{
    const QByteArray path = qgetenv("QV_WINAPP_SCREENSHOT");
    if (path.isEmpty())
        return;
    pWindow->move(0, 0);
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen != nullptr)
        pScreen->grabWindow(0).save(QString::fromLocal8Bit(path));
}

// ------------------------------------------------------------ scenarios

void ApplicationWithoutMainWindow()
{
    static int s_argc = 1;
    static char* s_argv[] = {ChildArguments(), nullptr};
    auto* pApp = new CWinApp(kAppName, s_argc, s_argv);
    CHILD_CHECK(AfxGetApp() == pApp);
    CHILD_CHECK(AfxGetThread() == pApp);
    CHILD_CHECK(pApp->InitApplication());

    // No main window: Run returns 0 without entering the loop.
    static bool s_bLoopRan = false;
    PostTask([] {
        s_bLoopRan = true;
        QCoreApplication::quit();
    });
    CHILD_CHECK_EQ(pApp->Run(), 0);
    CHILD_CHECK(!s_bLoopRan);

    // Message boxes: the application's name as title, the exclamation icon
    // only for button sets that have no icon of their own.
    struct BoxCase {
        UINT nType;
        QMessageBox::Icon icon;
    };
    for (const BoxCase& c : {BoxCase{4, QMessageBox::Warning}, BoxCase{0x24, QMessageBox::Question},
                             BoxCase{2, QMessageBox::NoIcon}}) {
        ModalBoxDriver driver(QMessageBox::NoButton);
        AfxMessageBox("Proceed?", c.nType);
        CHILD_CHECK(driver.m_bShown);
        CHILD_CHECK(driver.m_icon == c.icon);
        CHILD_CHECK(driver.m_strTitle == kAppName);
    }

    // Profile functions and the standard settings without recent files.
    CHILD_CHECK(pApp->WriteProfileString("Scratch", "A", "1"));
    CHILD_CHECK(pApp->WriteProfileInt("Scratch", "B", 2));
    CHILD_CHECK_EQ(pApp->GetProfileInt("Scratch", "A", 0), 1U);
    pApp->WriteProfileString("Scratch", "A", nullptr);
    CHILD_CHECK(pApp->GetProfileString("Scratch", "A", "gone") == CString("gone"));
    CHILD_CHECK_EQ(pApp->GetProfileInt("Scratch", "B", 0), 2U);
    pApp->WriteProfileString("Scratch", nullptr, nullptr);
    CHILD_CHECK_EQ(pApp->GetProfileInt("Scratch", "B", 9), 9U);

    pApp->LoadStdProfileSettings(0);
    CHILD_CHECK(pApp->GetRecentFileList() == nullptr);
    pApp->AddToRecentFileList("/tmp/whatever.qvt");
    QAction action;
    CCmdUI cmdUI;
    cmdUI.m_nID = ID_FILE_MRU_FILE1;
    cmdUI.m_pAction = &action;
    pApp->OnUpdateRecentFileMenu(&cmdUI);
    CHILD_CHECK(!action.isEnabled());
    CHILD_CHECK_EQ(pApp->ExitInstance(), 0);
    CHILD_CHECK_EQ(int(pApp->GetProfileInt("Settings", "PreviewPages", -7)), -7);

    // Without organisation name nothing is stored and reads give defaults.
    char* pszKey = pApp->m_pszRegistryKey;
    pApp->m_pszRegistryKey = nullptr;
    CHILD_CHECK(!pApp->WriteProfileInt("Scratch", "C", 3));
    CHILD_CHECK_EQ(pApp->GetProfileInt("Scratch", "C", 4), 4U);
    pApp->m_pszRegistryKey = pszKey;

    delete pApp;
    CHILD_CHECK(AfxGetApp() == nullptr);
    CHILD_CHECK(AfxGetThread() == nullptr);
}

void MdiProgram()
{
    QTemporaryDir dir;
    const QString strName = dir.filePath("Name.qvt");
    const QString strOther = dir.filePath("Other.qvt");
    for (const QString& strPath : {strName, strOther}) {
        QFile file(strPath);
        CHILD_CHECK(file.open(QIODevice::WriteOnly)); // an empty file is an empty document
    }

    static int s_argc = 1;
    static char* s_argv[] = {ChildArguments(), nullptr};
    auto* pApp = new TestApp(s_argc, s_argv);
    CHILD_CHECK(pApp->InitApplication());
    CHILD_CHECK(pApp->InitInstance());
    MdiTestMainFrame* pMain = pApp->m_pMainFrame;
    QMdiArea* pArea = pMain->m_pArea;

    PostTask([pApp, pMain, pArea, strName, strOther] {
        // Two views of one document, then a second document.
        CDocument* pName = pApp->OpenDocumentFile(CString(strName));
        CHILD_CHECK(pName != nullptr);
        CHILD_CHECK(CaptionsOfArea(pArea) == QStringList{"Name"});
        pMain->OnWindowNew();
        CHILD_CHECK(CaptionsOfArea(pArea) == (QStringList{"Name:1", "Name:2"}));
        CDocument* pOther = pApp->OpenDocumentFile(CString(strOther));
        CHILD_CHECK(pOther != nullptr);
        CHILD_CHECK_EQ(pArea->subWindowList().size(), 3);
        CHILD_CHECK(pApp->OpenDocumentFile(pName->GetPathName()) == pName); // already open

        // The arrangement commands, their check marks and the tab mode.
        CHILD_CHECK(pMain->OnMDIWindowCmd(ID_WINDOW_ARRANGE));
        CHILD_CHECK_EQ(pApp->m_properties.GetInt(PROP_MDI_ARRANGEMENT), 2);
        CHILD_CHECK(Checked(*pMain, ID_WINDOW_ARRANGE));
        CHILD_CHECK(!Checked(*pMain, ID_WINDOW_CASCADE));
        CHILD_CHECK(WinAppUpdateWindowCommand(*pMain, ID_WINDOW_NEW).bEnabled);
        SaveScreenshot(pMain);
        CHILD_CHECK(pMain->OnMDIWindowCmd(ID_WINDOW_CASCADE));
        CHILD_CHECK_EQ(pApp->m_properties.GetInt(PROP_MDI_ARRANGEMENT), 3);
        CHILD_CHECK(Checked(*pMain, ID_WINDOW_CASCADE));
        for (UINT nID : {ID_WINDOW_ARRANGE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WINDOW_NEW})
            CHILD_CHECK(!Checked(*pMain, nID));
        SetTabbedView(pArea, true);
        CHILD_CHECK(pApp->m_properties.GetBool(PROP_MDI_TABBED_VIEW));
        CHILD_CHECK(!Checked(*pMain, ID_WINDOW_CASCADE));
        CHILD_CHECK(pMain->OnMDIWindowCmd(ID_WINDOW_TILE_HORZ));
        CHILD_CHECK(!IsTabbedView(pArea));
        CHILD_CHECK(!pApp->m_properties.GetBool(PROP_MDI_TABBED_VIEW));
        CHILD_CHECK(Checked(*pMain, ID_WINDOW_TILE_HORZ));

        // Prompts in the status bar the main window shows.
        CStatusBarMac* pBar = pMain->GetStatusBar();
        pMain->ShowStatusBar(pBar);
        pMain->OnSetMessageString(57601, 0);
        CHILD_CHECK(pBar->GetPaneText(0) == CString("Open an existing document"));

        // Closing the last frame of a modified document asks to save.
        pOther->SetModifiedFlag(TRUE);
        CFrameWnd* pOtherFrame = FramesOfArea(pArea).back();
        {
            ModalBoxDriver driver(QMessageBox::No);
            pOtherFrame->GetSafeHwnd()->close();
            ProcessPendingEvents();
            CHILD_CHECK(driver.m_bShown);
            CHILD_CHECK(driver.m_strText == "Save changes to Other?");
        }
        CHILD_CHECK_EQ(pArea->subWindowList().size(), 2);

        // The recent files: Other, then Name. A file that no longer opens is
        // reported and leaves the list.
        CRecentFileList* pList = pApp->GetRecentFileList();
        CHILD_CHECK(pList != nullptr);
        CHILD_CHECK((*pList)[0].ToQString().endsWith("Other.qvt"));
        CHILD_CHECK((*pList)[1].ToQString().endsWith("Name.qvt"));
        pName->OnCloseDocument();
        ProcessPendingEvents();
        QFile::remove((*pList)[1].ToQString());
        {
            ModalBoxDriver driver(QMessageBox::Ok);
            pApp->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1);
            ProcessPendingEvents();
            CHILD_CHECK(driver.m_bShown);
            CHILD_CHECK(driver.m_strText.contains("was not found"));
        }
        CHILD_CHECK((*pList)[0].ToQString().endsWith("Other.qvt"));
        CHILD_CHECK((*pList)[1].IsEmpty());
        CHILD_CHECK(pArea->subWindowList().isEmpty());

        // The last entry opens again through its command.
        pApp->OnOpenRecentFile(ID_FILE_MRU_FILE1);
        CHILD_CHECK(CaptionsOfArea(pArea) == QStringList{"Other"});

        // The platform's file-open request opens the file after the event.
        CHILD_CHECK(QFile::copy(strOther, QFileInfo(strOther).dir().filePath("Third.qvt")));
        QFileOpenEvent openEvent(QFileInfo(strOther).dir().filePath("Third.qvt"));
        QCoreApplication::sendEvent(pApp, &openEvent);
        CHILD_CHECK_EQ(pArea->subWindowList().size(), 1);
        ProcessPendingEvents();
        CHILD_CHECK(CaptionsOfArea(pArea) == (QStringList{"Other", "Third"}));

        pApp->OnAppExit();
    });
    pMain->show();
    CHILD_CHECK_EQ(pApp->Run(), 1);

    // Shutting down closed the documents and stored the recent files.
    CHILD_CHECK(pApp->GetDocManager()->GetOpenDocumentCount() == 0);
    CHILD_CHECK(pApp->GetProfileString("Recent File List", "File1", "").ToQString().endsWith("Third.qvt"));
    CHILD_CHECK(pApp->GetProfileString("Recent File List", "File2", "").ToQString().endsWith("Other.qvt"));
    CHILD_CHECK(pApp->GetProfileString("Recent File List", "File3", "none") == CString("none"));

    delete pMain;
    delete pApp;
}

TEST(WinAppTest, WithoutAMainWindowRunReturnsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunInChild(ApplicationWithoutMainWindow), ::testing::ExitedWithCode(0), "");
}

TEST(WinAppTest, AnMdiProgramOpensArrangesAndClosesDocuments)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunInChild(MdiProgram), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qv::testing
