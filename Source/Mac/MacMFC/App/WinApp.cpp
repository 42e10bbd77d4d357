/*
 * Ties the library's hook tables to one application object and forwards document, recent-file and
 * settings requests to the objects that serve them. The constructor publishes the object through
 * the module state and installs the hooks; the destructor undoes both. In between, InitApplication
 * adopts a manager built during static construction, InitInstance installs the file-open filter,
 * Run enters the Qt event loop and ExitInstance saves the settings. Settings calls build a
 * CMacPreferences store from two names copied at construction. Recent-file commands go from the
 * command table to OnOpenRecentFile, which opens the path and drops the entry on failure.
 */
#include "Mac/MacMFC/App/WinApp.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/ClipboardAccess.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Properties/MacPreferences.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/App/RecentFileList.h"

#include <QFileOpenEvent>
#include <QIcon>
#include <QStyle>
#include <QWidget>

#include <cstring>

namespace qv {

namespace {

constexpr char kRecentFileSection[] = "Recent File List";
constexpr char kRecentFileEntry[] = "File%d";
constexpr char kWinAppSettingsSection[] = "Settings";
constexpr char kPreviewPagesEntry[] = "PreviewPages";
constexpr int kRecentFileDisplayLength = 30;
constexpr DWORD kPrintSetupFlags = 0x14000C;

// Returns a new[] copy with its terminator, or null for null; the caller frees it with delete[],
// as the destructor does for the three names.
char* CopyOf(const char* lpsz)
{
    if (lpsz == nullptr)
        return nullptr;
    const size_t nLength = std::strlen(lpsz);
    char* pCopy = new char[nLength + 1];
    std::memcpy(pCopy, lpsz, nLength + 1);
    return pCopy;
}

void AppCommandTable(CommandRegistry& registry)
{
    registry.AddCommand<CWinApp>(ID_APP_EXIT, kCommandLevelApplication, &CWinApp::OnAppExit);
    // Only the first ID has an update handler, because UpdateMenu rebuilds the items for all
    // entries in that one call. The range below adds just the command handler for the remaining
    // IDs.
    registry.AddCommand<CWinApp>(ID_FILE_MRU_FILE1, kCommandLevelApplication, &CWinApp::OnRecentFileCommand,
                                 &CWinApp::OnUpdateRecentFileMenu);
    registry.AddCommandRange<CWinApp>(ID_FILE_MRU_FILE1 + 1, ID_FILE_MRU_LAST, kCommandLevelApplication,
                                      &CWinApp::OnRecentFileCommand);
}

// Initialising this constant registers the table during static initialisation; the comma
// expression makes the result true whatever the call returns.
const bool s_bAppCommandTableAnnounced = (RegisterCommandTable(CommandTableOwner::WinApp, AppCommandTable), true);

// What the library asks of the application, for as long as it exists.
void InstallAppHooks()
{
    // The lambdas capture nothing, so they convert to plain function pointers, and each looks up
    // AfxGetApp when called. Apart from those that return the application itself, they use the
    // result without a null test, so the hooks must not outlive the current application;
    // RemoveAppHooks clears them.
    AfxFrameworkHooks& framework = AfxGetFrameworkHooks();
    framework.pfnGetAppThread = []() -> CWinThread* { return AfxGetApp(); };
    framework.pfnAppDoMessageBox = [](const char* lpszText, UINT nType, UINT nIDHelp) {
        return AfxGetApp()->DoMessageBox(lpszText, nType, nIDHelp);
    };
    framework.pfnAppDoWaitCursor = [](int nCode) { AfxGetApp()->DoWaitCursor(nCode); };

    AfxDocViewHooks& docView = AfxGetDocViewHooks();
    docView.pfnDoPromptFileName = [](CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpen,
                                     CDocTemplate* pTemplate) {
        return AfxGetApp()->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpen, pTemplate);
    };
    docView.pfnAddToRecentFileList = [](const char* lpszPathName) { AfxGetApp()->AddToRecentFileList(lpszPathName); };

    AfxProfileHooks& profile = AfxGetProfileHooks();
    profile.pfnGetProfileString = [](const char* lpszSection, const char* lpszEntry, const char* lpszDefault) {
        return AfxGetApp()->GetProfileString(lpszSection, lpszEntry, lpszDefault);
    };
    profile.pfnWriteProfileString = [](const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
        return AfxGetApp()->WriteProfileString(lpszSection, lpszEntry, lpszValue);
    };

    GetCommandTargetHooks().pfnGetApp = []() -> CObject* { return AfxGetApp(); };

    // The Win32 clipboard calls reach the system clipboard once there is an
    // application to own it.
    if (GetClipboardAccess() == nullptr)
        SetClipboardAccess(&QtClipboardAccess());

    AppPropertyHooks& properties = GetAppPropertyHooks();
    // Without a property store integers read as -1 and boolean writes are dropped; that is the
    // case until a derived class overrides GetAppProperties.
    properties.pfnGetInt = [](UINT nPropertyId) {
        IPropertiesOwner* pOwner = AfxGetApp()->GetAppProperties();
        return pOwner != nullptr ? pOwner->GetInt(nPropertyId) : -1;
    };
    properties.pfnSetBool = [](UINT nPropertyId, bool bValue) {
        if (IPropertiesOwner* pOwner = AfxGetApp()->GetAppProperties())
            pOwner->SetBool(nPropertyId, bValue ? TRUE : FALSE);
    };
}

void RemoveAppHooks()
{
    AfxFrameworkHooks& framework = AfxGetFrameworkHooks();
    framework.pfnGetAppThread = nullptr;
    framework.pfnAppDoMessageBox = nullptr;
    framework.pfnAppDoWaitCursor = nullptr;
    AfxDocViewHooks& docView = AfxGetDocViewHooks();
    docView.pfnDoPromptFileName = nullptr;
    docView.pfnAddToRecentFileList = nullptr;
    AfxGetProfileHooks() = AfxProfileHooks{};
    GetCommandTargetHooks().pfnGetApp = nullptr;
    GetAppPropertyHooks() = AppPropertyHooks{};
    // Only the access object installed by default is withdrawn; one set by other code stays.
    if (GetClipboardAccess() == &QtClipboardAccess())
        SetClipboardAccess(nullptr);
}

} // namespace

CWinApp* AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(const char* lpszAppName, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_pszAppName(CopyOf(lpszAppName))
    , m_pszRegistryKey(CopyOf(QCoreApplication::organizationName().toUtf8().constData()))
    , m_pszProfileName(CopyOf(lpszAppName))
{
    // The pointer must be set before anything calls a hook, since the hooks reach the object
    // through it. The names are already copied at this point, as member initialisers run before
    // the body.
    AfxGetModuleState()->m_pCurrentWinApp = this;
    InstallAppHooks();
    // Posted tasks run through this filter.
    installEventFilter(new GlobalEventFilter(this));
}

CWinApp::~CWinApp()
{
    // The manager and the list go first, while the hooks are still installed and the names still
    // exist. Deleting the list does not save it; ExitInstance has to run earlier for that.
    delete m_pDocManager;
    m_pDocManager = nullptr;
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    delete CDocManager::pStaticList;
    CDocManager::pStaticList = nullptr;
    // InitApplication clears this pointer when it adopts or deletes the static manager, so the
    // same manager is not deleted twice.
    delete CDocManager::pStaticDocManager;
    CDocManager::pStaticDocManager = nullptr;

    if (AfxGetModuleState()->m_pCurrentWinApp == this) {
        AfxGetModuleState()->m_pCurrentWinApp = nullptr;
        RemoveAppHooks();
    }
    delete[] m_pszAppName;
    delete[] m_pszRegistryKey;
    delete[] m_pszProfileName;
    FreeCursorCache();
}

// ---------------------------------------------------------------- start and end

BOOL CWinApp::InitApplication()
{
    // An application that already has a manager keeps it and the static one is deleted; otherwise
    // ownership of the static one passes to this object. Either way the static pointer is cleared,
    // so one owner remains.
    if (CDocManager::pStaticDocManager != nullptr) {
        if (m_pDocManager == nullptr)
            m_pDocManager = CDocManager::pStaticDocManager;
        else
            delete CDocManager::pStaticDocManager;
        CDocManager::pStaticDocManager = nullptr;
    }
    if (m_pDocManager != nullptr)
        m_pDocManager->AddDocTemplate(nullptr); // the parked templates move in
    else
        CDocManager::bStaticInit = FALSE;
    LoadSysPolicies();
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    InstallEventFilters();
    return AfxWinThreadStartup();
}

void CWinApp::InstallEventFilters()
{
    if (m_pFileOpenFilter != nullptr)
        return;
    m_pFileOpenFilter = new LambdaEventFilter(this);
    m_pFileOpenFilter->SetHandler(QEvent::FileOpen, [](QObject*, QEvent* pEvent) {
        // The path is copied out of the event because the event may be gone by the time the posted
        // task runs. Opening from the task keeps the document work out of the event handler, and
        // the null test covers an application that has ended meanwhile.
        const CString strPath(static_cast<QFileOpenEvent*>(pEvent)->file());
        PostTask([strPath] {
            if (CWinApp* pApp = AfxGetApp())
                pApp->OpenDocumentFile(strPath);
        });
        pEvent->accept();
        return true;
    });
    installEventFilter(m_pFileOpenFilter);
}

int CWinApp::Run()
{
    if (m_pMainWnd == nullptr)
        return 0;
    // exec blocks until the event loop ends; its exit code is dropped, so 1 says only that the
    // loop ran.
    QApplication::exec();
    return 1;
}

// Idle work comes in two rounds: count 0 runs the base step and each template's OnIdle and returns
// TRUE to ask for another round, count 1 runs the base step alone and returns FALSE. Higher counts
// do nothing and return FALSE.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos != nullptr)
            GetNextDocTemplate(pos)->OnIdle();
    } else if (lCount == 1) {
        CWinThread::OnIdle(lCount);
    }
    return lCount <= 0 ? TRUE : FALSE;
}

int CWinApp::ExitInstance()
{
    // WriteList reaches WriteProfileString through the profile hooks, so this must run before the
    // destructor removes them.
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->WriteList();
    // A count of 0 is not written, so an earlier stored value stays.
    if (m_nNumPreviewPages != 0 && HasStoreNames())
        WriteProfileInt(kWinAppSettingsSection, kPreviewPagesEntry, m_nNumPreviewPages);
    return 0;
}

BOOL CWinApp::LoadSysPolicies()
{
    return TRUE;
}

// ---------------------------------------------------------------- documents

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (m_pDocManager == nullptr)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager != nullptr ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return m_pDocManager != nullptr ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName)
{
    return m_pDocManager != nullptr ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(const char* lpszPathName)
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::SaveAllModified()
{
    return m_pDocManager != nullptr ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager != nullptr)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

void CWinApp::HideApplication()
{
    if (CWnd* pMainWnd = m_pMainWnd)
        pMainWnd->ShowWindow(0);
}

BOOL CWinApp::OnDDECommand(char* lpszCommand)
{
    return m_pDocManager != nullptr ? m_pDocManager->OnDDECommand(lpszCommand) : FALSE;
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    if (m_pDocManager == nullptr)
        return FALSE;
    return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::OnFileNew() {}

void CWinApp::OnFileOpen() {}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dialog(TRUE, kPrintSetupFlags);
}

// ---------------------------------------------------------------- commands

void CWinApp::OnAppExit()
{
    // The application and its main window are looked up when the task runs, as either may be gone
    // by then.
    PostTask([] {
        CWinApp* pApp = AfxGetApp();
        CWnd* pMainWnd = pApp != nullptr ? pApp->m_pMainWnd : nullptr;
        if (pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
            pMainWnd->GetSafeHwnd()->close();
    });
}

void CWinApp::OnRecentFileCommand(UINT nID)
{
    OnOpenRecentFile(nID);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    // IDs map to slots by their offset: ID_FILE_MRU_FILE1 + 2 gives index 2, the third entry. The
    // list size is set at run time and can be smaller than the ID range, hence the upper check.
    const int nIndex = int(nID) - ID_FILE_MRU_FILE1;
    if (m_pRecentFileList == nullptr || nIndex < 0 || nIndex >= m_pRecentFileList->GetSize())
        return TRUE;
    // This is a copy because opening can lead to AddToRecentFileList, which shifts the entries and
    // would change the text behind a reference.
    const CString strPath = (*m_pRecentFileList)[nIndex];
    if (OpenDocumentFile(strPath) == nullptr)
        m_pRecentFileList->Remove(nIndex);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

BOOL CWinApp::CloseModalFontDialog()
{
    return AfxCloseModalFontDialog();
}

// ---------------------------------------------------------------- message boxes and help

int CWinApp::DoMessageBox(const char* lpszPrompt, UINT nType, UINT)
{
    return AfxDoMessageBox(lpszPrompt, nType, m_pszAppName != nullptr ? m_pszAppName : "");
}

void CWinApp::DoWaitCursor(int) {}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

void CWinApp::HtmlHelp(DWORD_PTR, UINT) {}

void CWinApp::WinHelpInternal(DWORD_PTR, UINT) {}

QIcon* CWinApp::GetMessageBoxIcon(UINT nType)
{
    QStyle::StandardPixmap nIcon = QStyle::SP_MessageBoxWarning;
    // Only the icon bits count: 0x24 & 0xF0 gives 0x20, the question icon. Values without a case,
    // such as 0 or 0x30, keep the warning icon.
    switch (nType & 0xF0) {
    case 0x10:
        nIcon = QStyle::SP_MessageBoxCritical;
        break;
    case 0x20:
        nIcon = QStyle::SP_MessageBoxQuestion;
        break;
    case 0x40:
        nIcon = QStyle::SP_MessageBoxInformation;
        break;
    default:
        break;
    }
    return new QIcon(QApplication::style()->standardIcon(nIcon));
}

// ---------------------------------------------------------------- settings

BOOL CWinApp::HasStoreNames() const
{
    return m_pszRegistryKey != nullptr && m_pszAppName != nullptr ? TRUE : FALSE;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // A maximum of 0 leaves an existing list as it is; any other value replaces it with a new one
    // read from the settings.
    if (nMaxMRU != 0) {
        delete m_pRecentFileList;
        m_pRecentFileList = new CRecentFileList(0, kRecentFileSection, kRecentFileEntry, int(nMaxMRU),
                                                kRecentFileDisplayLength);
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = HasStoreNames() ? int(GetProfileInt(kWinAppSettingsSection, kPreviewPagesEntry, 0)) : 0;
}

// Negative values come back as their unsigned bit pattern: -1 is returned as 4294967295, and a
// cast to int, as in LoadStdProfileSettings, restores it.
UINT CWinApp::GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault)
{
    if (!HasStoreNames())
        return UINT(nDefault);
    CMacPreferences store(m_pszRegistryKey, m_pszAppName);
    return UINT(store.GetInt(lpszSection, lpszEntry, nDefault));
}

CString CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault)
{
    if (!HasStoreNames())
        return CString(lpszDefault);
    CMacPreferences store(m_pszRegistryKey, m_pszAppName);
    return store.GetString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::GetProfileBinary(const char* lpszSection, const char* lpszEntry, BYTE** ppData, UINT* pBytes)
{
    if (!HasStoreNames())
        return FALSE;
    CMacPreferences store(m_pszRegistryKey, m_pszAppName);
    return store.GetBinary(lpszSection, lpszEntry, ppData, pBytes);
}

BOOL CWinApp::WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue)
{
    if (!HasStoreNames())
        return FALSE;
    CMacPreferences store(m_pszRegistryKey, m_pszAppName);
    return store.WriteInt(lpszSection, lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue)
{
    if (!HasStoreNames())
        return FALSE;
    CMacPreferences store(m_pszRegistryKey, m_pszAppName);
    // The tests go from value to entry, so a null pair, which WriteList passes first, falls
    // through to deleting the section.
    if (lpszValue != nullptr)
        return store.WriteString(lpszSection, lpszEntry, lpszValue);
    if (lpszEntry != nullptr)
        return store.DeleteEntry(lpszSection, lpszEntry);
    return store.DeleteSection(lpszSection);
}

BOOL CWinApp::WriteProfileBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData, UINT nBytes)
{
    if (!HasStoreNames())
        return FALSE;
    CMacPreferences store(m_pszRegistryKey, m_pszAppName);
    return store.WriteBinary(lpszSection, lpszEntry, pData, nBytes);
}

IPropertiesOwner* CWinApp::GetAppProperties()
{
    return nullptr;
}

} // namespace qv
