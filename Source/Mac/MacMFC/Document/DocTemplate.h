// Document templates: one kind of document tied to the classes of its frame
// and first view and to the string-table text that describes it (dialog
// filter, extensions, untitled name). A multi-document template keeps any
// number of open documents, each in a frame of the main window's document area.
#pragma once

#include "Mac/MacMFC/Commands/CmdTarget.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Collections/Lists.h"

namespace qv {

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

// What a template hands to a new frame and its first view.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The '\n'-separated fields of the doc strings.
    enum DocStringIndex {
        windowTitle,     // title of the main window
        docName,         // base of untitled names, e.g. "ROZ"
        fileNewName,     // name in the File New list
        filterName,      // the dialog's filter entry, e.g. "ROZ Files (*.roz)"
        filterExt,       // extensions with their dots, ';'-separated, e.g. ".roz"
        regFileTypeId,
        regFileTypeName,
    };

    // How well a template suits a file; larger is better.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    ~CDocTemplate() override = 0;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Loads the doc strings from the string table when they are still empty.
    virtual void LoadTemplate();
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    // The field nIndex of the doc strings; FALSE with an empty rString when
    // there are fewer fields.
    virtual BOOL GetDocString(CString& rString, int nIndex) const;
    // How well the template suits the file: yesAlreadyOpen with the document
    // when one of its documents has this path, yesAttemptNative when the
    // file's extension is the template's, else yesAttemptForeign.
    virtual Confidence MatchDocType(const char* lpszPathName, CDocument*& rpDocMatch);
    // A new document of the template's class, attached to the template; null
    // when the class cannot be created.
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // Puts the frame into the main window's document area and shows it.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;
    virtual void OnIdle();

    BOOL m_bAutoDelete;
    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);
    ~CMultiDocTemplate() override;

    void LoadTemplate() override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // Opens the file in a new document with its own frame, or makes a new
    // untitled document when lpszPathName is null. Null on failure: the
    // failure has been reported and nothing of the document is left.
    CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) override;
    // The document name of the doc strings with the next untitled number
    // (ROZ1, ROZ2, ...), or "untitled" when the template has no name.
    void SetDefaultTitle(CDocument* pDocument) override;

    CPtrList m_docList{10};
    int m_nUntitledCount = 0; // only grows: closing an untitled document keeps its number used
};

} // namespace qv
