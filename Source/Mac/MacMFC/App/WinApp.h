// The application object: at once the Qt application, the GUI thread object
// and a command target. It owns the document manager with the templates and
// the recent-file list, keeps the names under which settings are stored,
// runs the start-up and shut-down steps of the document model, turns the
// platform's file-open requests into document opens and shows every message
// box of the library. The program's application class derives from it.
// GUI thread only; other threads reach it through posted tasks.
#pragma once

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/Threads/WinThread.h"

#include <QtWidgets/QApplication>

class QIcon;

namespace qv {

class CDocManager;
class CDocTemplate;
class CDocument;
class CRecentFileList;
class IPropertiesOwner;
class LambdaEventFilter;

// The application's commands.

class CWinApp : public QApplication, public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Constructs the Qt application with the arguments; the name titles
    // every message box. The organisation name must be set before.
    CWinApp(const char* lpszAppName, int& argc, char** argv);
    ~CWinApp() override;

    // ---------------------------------------------------------- virtual operations
    // The manager's answer, which is null: the program's application picks
    // the template itself.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    virtual void AddToRecentFileList(const char* lpszPathName);
    // Takes over the document templates built with the static objects. TRUE.
    virtual BOOL InitApplication();
    virtual BOOL SaveAllModified();
    // The library's message box titled with the application name; the
    // pressed button.
    virtual int DoMessageBox(const char* lpszPrompt, UINT nType, UINT nIDPrompt);
    virtual void DoWaitCursor(int nCode);
    virtual BOOL OnDDECommand(char* lpszCommand);
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 1);
    virtual void HtmlHelp(DWORD_PTR dwData, UINT nCmd = 0);
    virtual void WinHelpInternal(DWORD_PTR dwData, UINT nCmd = 1);
    virtual void OnFilePrintSetup();
    virtual void OnFileNew();
    virtual void OnFileOpen();
    // Closes the main window after the current event.
    virtual void OnAppExit();
    virtual void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    // Opens entry nID - ID_FILE_MRU_FILE1; an entry that does not open any
    // more leaves the list. TRUE.
    virtual BOOL OnOpenRecentFile(UINT nID);
    virtual BOOL LoadSysPolicies();
    virtual BOOL CloseModalFontDialog();
    // The application's property store (the window arrangement and tabbed
    // view of the document area live there); none here.
    virtual IPropertiesOwner* GetAppProperties();

    // ---------------------------------------------------------- thread part
    // Installs the file-open filter (once).
    void InstallEventFilters() override;
    BOOL InitInstance() override;
    // 0 at once without a main window; else the event loop, then 1.
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    // Saves the recent-file list and the preview page count. 0.
    int ExitInstance() override;

    // ---------------------------------------------------------- documents
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    void CloseAllDocuments(BOOL bEndSession);
    void HideApplication();
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList; }
    CDocManager* GetDocManager() const { return m_pDocManager; }

    // ---------------------------------------------------------- settings
    // The recent-file list ("Recent File List", entries "File1".. "File<n>")
    // when nMaxMRU is not 0, and the preview page count.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // Without registry key or application name reads give their defaults and
    // writes report FALSE.
    UINT GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault);
    CString GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault = nullptr);
    BOOL GetProfileBinary(const char* lpszSection, const char* lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue);
    // A null value deletes the entry; a null entry and value the whole section.
    BOOL WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);
    BOOL WriteProfileBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData, UINT nBytes);

    // The style's standard icon for a message-box type; the caller owns it.
    static QIcon* GetMessageBoxIcon(UINT nType);

    // The registry's way into the recent-file entries.
    void OnRecentFileCommand(UINT nID);

    int m_nCmdShow = -1;
    char* m_pszAppName = nullptr;
    char* m_pszRegistryKey = nullptr;
    CDocManager* m_pDocManager = nullptr;
    char* m_pszProfileName = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;
    int m_nNumPreviewPages = 0;
    UINT m_nSafetyPoolSize = 512;

private:
    BOOL HasStoreNames() const;

    LambdaEventFilter* m_pFileOpenFilter = nullptr; // a child of the application
};

// The application object, null while there is none.
CWinApp* AfxGetApp();

} // namespace qv
