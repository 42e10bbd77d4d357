/*
 * Turns a template's runtime classes and string-table text into open documents. OpenDocumentFile
 * of the multi-document template drives the work: CreateNewDocument, CreateNewFrame, the fill
 * through OnOpenDocument or OnNewDocument, and then InitialUpdateFrame, so the frame joins the
 * document area after a successful fill. AddDocument and RemoveDocument keep the template's list
 * and the document's back pointer in step, and saving, closing, matching and idle work walk that
 * list. Frames and the Qt document area are reached through the table from AfxGetDocViewHooks,
 * whose entries are tested for null before use.
 */
#include "Mac/MacMFC/Document/DocTemplate.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/Document.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace qv {

namespace {

constexpr UINT kIdUntitled = 61443;          // "untitled"
constexpr UINT kIdFailedToCreateDoc = 61700; // "Failed to create an empty document."

// Overlapped window whose caption shows the document's title.
constexpr DWORD kFrameStyle = 0x00CF0000 | 0x00008000;

constexpr const char* kSubWindowIcon = ":/icons/sub_window/QV64_logo.png";

void DestroyFrame(CFrameWnd* pFrame)
{
    if (AfxGetDocViewHooks().pfnDestroyFrame != nullptr)
        AfxGetDocViewHooks().pfnDestroyFrame(pFrame);
}

// Gets rid of a document whose opening or initialisation failed, with its
// frame. Destroying the frame destroys the views, and the last view going
// closes the document; a document that never got a view is closed here.
void DiscardDocument(CDocument* pDocument, CFrameWnd* pFrame)
{
    // Read before the frame goes: when there are views, destroying them can delete the document,
    // so pDocument must not be touched after DestroyFrame in that case.
    const bool bHasViews = pDocument->GetFirstViewPosition() != nullptr;
    DestroyFrame(pFrame);
    if (!bHasViews)
        pDocument->OnCloseDocument();
}

} // namespace

// ---------------------------------------------------------------- CDocTemplate

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_bAutoDelete(TRUE)
    , m_nIDResource(nIDResource)
    , m_pDocClass(pDocClass)
    , m_pFrameClass(pFrameClass)
    , m_pViewClass(pViewClass)
{
    // A parked template returns before the string table is read and gets its text later from
    // LoadTemplate. m_bAutoDelete is cleared because the manager deletes the templates that have
    // it set, and a static object must not be deleted.
    if (CDocManager::bStaticInit) {
        // Built with the program's static objects: parked until the
        // application takes the templates over.
        m_bAutoDelete = FALSE;
        // Both objects are made on first use, since C++ fixes no order between the static
        // constructors of different source files.
        if (CDocManager::pStaticList == nullptr)
            CDocManager::pStaticList = new CPtrList(10);
        if (CDocManager::pStaticDocManager == nullptr)
            CDocManager::pStaticDocManager = new CDocManager;
        CDocManager::pStaticList->AddTail(this);
        return;
    }
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

// Pure virtual in the class, yet a body is required because derived destructors call it.
CDocTemplate::~CDocTemplate() = default;

// CDocument::OnCmdMsg passes on the commands it did not handle, so a template can answer for its
// documents.
BOOL CDocTemplate::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Supplies the text that the constructor skipped for a parked template. Calling it again is
// harmless, since text already loaded is kept.
void CDocTemplate::LoadTemplate()
{
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

// Also runs from CDocument's destructor, when the members of a derived document are already gone,
// so nothing beyond the CDocument part may be used here.
void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = nullptr;
}

// Fields count from 0 and end at '\n': with "Main\nROZ\nRoz file", docName (1) gives "ROZ".
BOOL CDocTemplate::GetDocString(CString& rString, int nIndex) const
{
    return AfxExtractSubString(rString, m_strDocStrings, nIndex);
}

// An open document outranks any extension match, so the list is searched first. rpDocMatch stays
// null for the other results.
CDocTemplate::Confidence CDocTemplate::MatchDocType(const char* lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        CDocument* pDoc = GetNextDoc(pos);
        // File names differ by case on this platform.
        if (AfxComparePath(pDoc->GetPathName(), lpszPathName)) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }

    // An empty extension field is ruled out before the comparison, so that it cannot match a path
    // that has no extension.
    CString strFilterExt;
    if (GetDocString(strFilterExt, filterExt) && !strFilterExt.IsEmpty()
        && strFilterExt.CompareNoCase(AfxFindExtension(lpszPathName)) == 0)
        return yesAttemptNative;
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == nullptr)
        return nullptr;
    CObject* pObject = m_pDocClass->CreateObject();
    auto* pDocument = static_cast<CDocument*>(AfxDynamicDownCast(RUNTIME_CLASS(CDocument), pObject));
    // The cast gives null both when nothing was created and when the object is no CDocument;
    // deleting a null pObject does nothing.
    if (pDocument == nullptr) {
        delete pObject;
        AfxTrace("Warning: Dynamic create of document type %hs failed.\n", m_pDocClass->m_lpszClassName);
        return nullptr;
    }
    AddDocument(pDocument);
    return pDocument;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // The context lives on the stack, so the frame and view may use it only until pfnLoadFrame
    // returns.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    context.m_pLastView = nullptr;
    context.m_pCurrentFrame = pOther;

    if (m_pFrameClass == nullptr)
        return nullptr;
    const AfxDocViewHooks& hooks = AfxGetDocViewHooks();
    CObject* pObject = m_pFrameClass->CreateObject();
    CFrameWnd* pFrame = pObject != nullptr && hooks.pfnAsFrame != nullptr ? hooks.pfnAsFrame(pObject) : nullptr;
    // An object that pfnAsFrame does not accept still belongs to this method and is deleted
    // through its CObject base.
    if (pFrame == nullptr) {
        delete pObject;
        AfxTrace("Warning: Dynamic create of frame %hs failed.\n", m_pFrameClass->m_lpszClassName);
        return nullptr;
    }

    // A frame that fails to load destroys itself.
    if (hooks.pfnLoadFrame == nullptr || !hooks.pfnLoadFrame(pFrame, m_nIDResource, kFrameStyle, nullptr, &context))
        return nullptr;
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    const AfxDocViewHooks& hooks = AfxGetDocViewHooks();
    QMdiArea* pArea = hooks.pfnGetMdiArea != nullptr ? hooks.pfnGetMdiArea() : nullptr;
    QMdiSubWindow* pSubWindow = nullptr;
    if (pArea != nullptr && hooks.pfnGetFrameWidget != nullptr)
        pSubWindow = qobject_cast<QMdiSubWindow*>(hooks.pfnGetFrameWidget(pFrame));

    // Without a document area, or with a frame that is no QMdiSubWindow, the Qt steps are skipped
    // and only the hook's own update runs.
    if (pSubWindow != nullptr) {
        pArea->addSubWindow(pSubWindow);
        if (pArea->viewMode() != QMdiArea::TabbedView)
            pSubWindow->adjustSize();
        if (hooks.pfnNewSubWindowStyle != nullptr) {
            // QWidget::setStyle takes no ownership, hence the explicit parent; without it the
            // style would never be freed.
            if (QStyle* pStyle = hooks.pfnNewSubWindowStyle()) {
                pStyle->setParent(pSubWindow); // the style lives as long as its window
                pSubWindow->setStyle(pStyle);
            }
        }
    }

    if (hooks.pfnInitialUpdateFrame != nullptr)
        hooks.pfnInitialUpdateFrame(pFrame, pDoc, bMakeVisible);

    if (pSubWindow != nullptr) {
        pSubWindow->setWindowIcon(QIcon(kSubWindowIcon));
        if (hooks.pfnArrangeSubWindows != nullptr)
            hooks.pfnArrangeSubWindows(pArea);
    }
}

// Stops at the first document that refuses, for example on Cancel; documents saved before it stay
// saved.
BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    }
    return TRUE;
}

// Closes without asking about unsaved changes, so a caller that cares runs SaveAllModified first.
void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        CDocument* pDoc = GetNextDoc(pos); // moves on first: the document may delete itself
        pDoc->OnCloseDocument();
    }
}

void CDocTemplate::OnIdle()
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr)
        GetNextDoc(pos)->OnIdle();
}

// ----------------------------------------------------------- CMultiDocTemplate

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CMultiDocTemplate::~CMultiDocTemplate() = default;

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
    return m_docList.GetHeadPosition();
}

// Moves rPos to the following entry, or to null after the last one, before the caller sees the
// document.
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
    if (rPos == nullptr)
        return nullptr;
    return static_cast<CDocument*>(const_cast<CPtrList&>(m_docList).GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // A document that is not in the list is tolerated: Find gives null and nothing is removed.
    if (POSITION pos = m_docList.Find(pDoc))
        m_docList.RemoveAt(pos);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = CreateNewDocument();
    if (pDocument == nullptr) {
        AfxMessageBox(kIdFailedToCreateDoc);
        return nullptr;
    }

    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    // If frame creation fails after a view was attached, losing that view would otherwise close
    // and delete the document, and the delete below would free it twice.
    pDocument->m_bAutoDelete = FALSE; // the document must not go while its frame is being made
    CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
        AfxMessageBox(kIdFailedToCreateDoc);
        delete pDocument;
        return nullptr;
    }

    // Filling the document may run an event loop (a message box of the
    // loader, a progress dialog), in which the main window's close can close
    // every document. The document is kept alive until the fill returns; one
    // whose windows went meanwhile is given up then.
    const bool bHadViews = pDocument->GetFirstViewPosition() != nullptr;
    pDocument->m_bAutoDelete = FALSE;
    BOOL bFilled = FALSE;
    if (lpszPathName != nullptr) {
        pDocument->BeginWaitCursor();
        bFilled = pDocument->OnOpenDocument(lpszPathName);
        pDocument->EndWaitCursor();
    } else {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        bFilled = pDocument->OnNewDocument();
    }
    pDocument->m_bAutoDelete = bAutoDelete;
    // With m_bAutoDelete cleared, a close during the fill emptied the view list but left the
    // object alive. The flag is restored by now, so the second close deletes it, whatever bFilled
    // says.
    if (bHadViews && pDocument->GetFirstViewPosition() == nullptr) {
        // Closed while it was filled: its frame is gone, and closing it again
        // lets it go now.
        pDocument->OnCloseDocument();
        return nullptr;
    }
    if (!bFilled) {
        DiscardDocument(pDocument, pFrame); // the document has reported why
        return nullptr;
    }
    // The path is set only after a successful fill, and it replaces the title too. The untitled
    // count also waits for success, so a failed new document leaves its number free.
    if (lpszPathName != nullptr)
        pDocument->SetPathName(lpszPathName, TRUE);
    else
        ++m_nUntitledCount;

    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

// With m_nUntitledCount at 2 and the name "ROZ" the title is "ROZ3"; the count itself is raised
// later, by OpenDocumentFile.
void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString strTitle;
    if (GetDocString(strTitle, docName) && !strTitle.IsEmpty()) {
        CString strNumber;
        strNumber.Format("%d", m_nUntitledCount + 1);
        strTitle += strNumber;
    } else {
        strTitle.LoadString(kIdUntitled);
    }
    pDocument->SetTitle(strTitle);
}

} // namespace qv
