// The document manager: owns the application's document templates, walks
// them to save, close and count documents, and runs the file dialog with a
// filter built from the templates.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Collections/Lists.h"

namespace qv {

class CDocTemplate;
class CDocument;

class CDocManager : public CObject {
    DECLARE_DYNAMIC(CDocManager)
public:
    CDocManager();
    // Deletes the templates that belong to the manager (m_bAutoDelete set).
    ~CDocManager() override;

    // Adds the template; a null template moves in every template parked
    // during static construction and ends the static phase.
    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const;
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual void RegisterShellFileTypes(BOOL bCompat);
    // Null: the application chooses the template itself.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual int GetOpenDocumentCount();
    // Asks for a file name in a save dialog whose filter lists pTemplate, or
    // every template when it is null; the proposal comes in fileName and the
    // choice goes out in it. FALSE, with fileName empty, when cancelled.
    // The title, flags and dialog kind are not used.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual BOOL OnDDECommand(char* lpszCommand);
    virtual void OnFileNew();
    virtual void OnFileOpen();

    CPtrList m_templateList{10};

    // Static construction: templates built while bStaticInit is set park in
    // pStaticList, and pStaticDocManager waits for the application to adopt it.
    static BOOL bStaticInit;
    static CPtrList* pStaticList;
    static CDocManager* pStaticDocManager;
};

} // namespace qv
