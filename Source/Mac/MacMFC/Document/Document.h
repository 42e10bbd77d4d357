// The base class of every document: title, path, modified state and the views
// that show it; the new, open, save, save-as and close cycle with its prompts
// and failure boxes; frame numbering for captions.
#pragma once

#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Collections/Lists.h"

class QMdiArea;
class QStyle;
class QWidget;

namespace qv {

class CDocTemplate;
class CDocument;
class CException;
class CFile;
class CFileException;
class CFrameWnd;
class CView;
class CWnd;
struct CCreateContext;

// What documents and templates need of views, frames, the main frame and the
// application. The window layer and the application install their hooks when
// they come into being; a missing hook answers as if the service had nothing
// to offer (no frame, not visible, no document area, no prompt).
struct AfxDocViewHooks {
    // Views.
    void (*pfnSetViewDocument)(CView* pView, CDocument* pDocument) = nullptr; // the view's back pointer
    void (*pfnUpdateView)(CView* pView, CView* pSender, LPARAM lHint, CObject* pHint) = nullptr; // its OnUpdate
    CFrameWnd* (*pfnGetParentFrame)(CView* pView) = nullptr;  // the nearest frame around the view
    BOOL (*pfnIsViewVisible)(CView* pView) = nullptr;         // whether the view's widget is visible

    // Frames.
    int (*pfnGetWindowNumber)(CFrameWnd* pFrame) = nullptr;   // the ":n" of its caption
    void (*pfnSetWindowNumber)(CFrameWnd* pFrame, int nWindow) = nullptr;
    void (*pfnUpdateFrameTitle)(CFrameWnd* pFrame, BOOL bAddToTitle) = nullptr;
    void (*pfnDestroyFrame)(CFrameWnd* pFrame) = nullptr;     // its DestroyWindow
    // The frame part of an object made from a frame class record; null when
    // the object is no frame.
    CFrameWnd* (*pfnAsFrame)(CObject* pObject) = nullptr;
    BOOL (*pfnLoadFrame)(CFrameWnd* pFrame, UINT nIDResource, DWORD dwStyle, CWnd* pParent,
                         CCreateContext* pContext) = nullptr;
    void (*pfnInitialUpdateFrame)(CFrameWnd* pFrame, CDocument* pDocument, BOOL bMakeVisible) = nullptr;
    QWidget* (*pfnGetFrameWidget)(CFrameWnd* pFrame) = nullptr;

    // The main frame: its document area, the arrangement of the area's
    // sub-windows by the user's setting, and the style every sub-window gets.
    QMdiArea* (*pfnGetMdiArea)() = nullptr;
    void (*pfnArrangeSubWindows)(QMdiArea* pArea) = nullptr;
    QStyle* (*pfnNewSubWindowStyle)() = nullptr;

    // The application: the file-name prompt and the recent-file list.
    BOOL (*pfnDoPromptFileName)(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate) = nullptr;
    void (*pfnAddToRecentFileList)(const char* lpszPathName) = nullptr;
};
AfxDocViewHooks& AfxGetDocViewHooks();

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    ~CDocument() override = 0;

    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetPathName() const { return m_strPathName; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    virtual void SetTitle(const char* lpszTitle);
    // Stores the absolute path and takes the title from it; throws a
    // CFileException (bad path) for a path of MAX_PATH characters or more or
    // one that cannot be made absolute.
    virtual void SetPathName(const char* lpszPathName, BOOL bAddToMRU = TRUE);
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL bModified = TRUE);
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& rPosition) const;
    virtual void OnChangedViewList();
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* lpszPathName);
    // Writes the file; the base class writes nothing and answers FALSE.
    virtual BOOL OnSaveDocument(const char* lpszPathName);
    virtual void OnCloseDocument();
    virtual void ReportSaveLoadException(const char* lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
    virtual CFile* GetFile(const char* lpszFileName, UINT nOpenFlags, CFileException* pError);
    virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // Asks to save changes: FALSE when the user cancels.
    virtual BOOL SaveModified();
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Saves under lpszPathName, or after asking for a name when it is null.
    virtual BOOL DoSave(const char* lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    virtual void UpdateFrameCounts();
    virtual void* GetDefaultMenu();
    virtual void* GetDefaultAccelerator();
    virtual void OnIdle();
    virtual void OnFinalRelease();
    // The File Close, Save and Save As commands of the active document.
    virtual void OnFileClose();
    virtual void OnFileSave();
    virtual void OnFileSaveAs();

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList{10};
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    CDocument();
};

} // namespace qv
