/*
 * Keeps a document's path, title, modified flag and views, and carries it through loading, saving
 * and closing. Opening reads a file through an archive into Serialize; the save commands meet in
 * DoSave, which asks for a name when needed and calls OnSaveDocument. The view list governs
 * lifetime: when the last view leaves and m_bAutoDelete is set, OnChangedViewList closes the
 * document, which then deletes itself. Views, frames and the file dialog are reached through one
 * shared hook table, and a hook that is null makes its step do nothing or fail quietly.
 */
#include "Mac/MacMFC/Document/Document.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <filesystem>
#include <system_error>

namespace qv {

namespace {

// The one table for documents and templates alike: AfxGetDocViewHooks hands it out by reference,
// so an entry set there takes effect here at once.
AfxDocViewHooks s_docViewHooks;

// The commands of the active document.
constexpr int kDocumentIdFileClose = 57602;
constexpr int kIdFileSave = 57603;
constexpr int kIdFileSaveAs = 57604;

void DocumentCommandTable(CommandRegistry& registry)
{
    registry.AddCommand<CDocument>(kDocumentIdFileClose, kCommandLevelDocument, &CDocument::OnFileClose);
    registry.AddCommand<CDocument>(kIdFileSave, kCommandLevelDocument, &CDocument::OnFileSave);
    registry.AddCommand<CDocument>(kIdFileSaveAs, kCommandLevelDocument, &CDocument::OnFileSaveAs);
}

// The comma expression runs the registration as a side effect of initialising this constant; the
// true merely gives it a value.
const bool s_bDocumentCommandTableAnnounced =
    (RegisterCommandTable(CommandTableOwner::Document, DocumentCommandTable), true);

// String ids of the document's prompts and failure boxes.
constexpr UINT kIdUntitledName = 61443;         // "untitled"
constexpr UINT kIdSaveAsTitle = 61441;      // caption of the Save As dialog
constexpr UINT kIdSaveCopyAsTitle = 61444;  // caption of the Save Copy As dialog
constexpr UINT kIdFailedToOpen = 61697;     // "%1 was not found."
constexpr UINT kIdSaveChanges = 61699;      // "Save changes to %1?"
constexpr UINT kIdInvalidFormat = 61728;    // "Unexpected file format in %1."
constexpr UINT kIdFileNotFound = 61729;
constexpr UINT kIdDiskFull = 61730;
constexpr UINT kIdAccessReading = 61731;
constexpr UINT kIdAccessWriting = 61732;

// Flags of the save prompt: hide the read-only box, the path must exist.
constexpr DWORD kSavePromptFlags = 0x0004 | 0x0800;
// Characters at which a title stops being usable as a file name.
constexpr const char* kFileNameStops = ":/\\";

CFrameWnd* ParentFrame(CView* pView)
{
    return s_docViewHooks.pfnGetParentFrame != nullptr ? s_docViewHooks.pfnGetParentFrame(pView) : nullptr;
}

// Positive numbers mark one of several shown frames, 0 a sole frame, and -1 a frame that
// UpdateFrameCounts has yet to number.
int WindowNumber(CFrameWnd* pFrame)
{
    return s_docViewHooks.pfnGetWindowNumber != nullptr ? s_docViewHooks.pfnGetWindowNumber(pFrame) : 0;
}

void SetWindowNumber(CFrameWnd* pFrame, int nWindow)
{
    if (s_docViewHooks.pfnSetWindowNumber != nullptr)
        s_docViewHooks.pfnSetWindowNumber(pFrame, nWindow);
}

// Gives an empty string when no title can be formed, which SaveModified answers with the
// "untitled" text.
CString FileTitle(const char* lpszPathName)
{
    char szTitle[MAX_PATH];
    if (AfxGetFileTitle(lpszPathName, szTitle) != 0)
        return CString();
    return CString(szTitle);
}

bool FileExists(const char* lpszPathName)
{
    // The error_code form makes a failed lookup return false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(lpszPathName), error);
}

} // namespace

AfxDocViewHooks& AfxGetDocViewHooks()
{
    return s_docViewHooks;
}

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views may outlive the document, so their pointers to it are cleared first; the template then
    // drops it from its list, which would otherwise keep a dangling entry.
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = GetNextView(pos);
        if (s_docViewHooks.pfnSetViewDocument != nullptr)
            s_docViewHooks.pfnSetViewDocument(pView, nullptr);
    }
    m_viewList.RemoveAll();
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_pDocTemplate != nullptr)
        return m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

void CDocument::SetTitle(const char* lpszTitle)
{
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

// A path that is too long or cannot be made absolute throws before any member changes, so the old
// path and title survive. MAX_PATH counts the terminator, hence the refusal of a length equal to
// it.
void CDocument::SetPathName(const char* lpszPathName, BOOL bAddToMRU)
{
    char szFullPath[MAX_PATH];
    const CString strPath = lpszPathName;
    if (strPath.GetLength() >= MAX_PATH || !AfxFullPath(szFullPath, strPath))
        AfxThrowFileException(CFileException::badPath, -1, nullptr);

    m_strPathName = szFullPath;
    m_bEmbedded = FALSE;
    SetTitle(FileTitle(szFullPath));

    if (bAddToMRU && s_docViewHooks.pfnAddToRecentFileList != nullptr)
        s_docViewHooks.pfnAddToRecentFileList(m_strPathName);
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    if (rPosition == nullptr)
        return nullptr;
    return static_cast<CView*>(const_cast<CPtrList&>(m_viewList).GetNext(rPosition));
}

// The view learns its document before OnChangedViewList runs, because that call renumbers the
// frames and updates their titles.
void CDocument::AddView(CView* pView)
{
    m_viewList.AddTail(pView);
    if (s_docViewHooks.pfnSetViewDocument != nullptr)
        s_docViewHooks.pfnSetViewDocument(pView, this);
    OnChangedViewList();
}

// Removing the last view can delete this document through OnChangedViewList. That call therefore
// comes last, and a caller must not use the document afterwards unless it has cleared
// m_bAutoDelete.
void CDocument::RemoveView(CView* pView)
{
    if (POSITION pos = m_viewList.Find(pView))
        m_viewList.RemoveAt(pos);
    if (s_docViewHooks.pfnSetViewDocument != nullptr)
        s_docViewHooks.pfnSetViewDocument(pView, nullptr);
    OnChangedViewList();
}

// pSender is skipped because it made the change; a null pSender reaches every view.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = GetNextView(pos);
        if (pView != pSender && s_docViewHooks.pfnUpdateView != nullptr)
            s_docViewHooks.pfnUpdateView(pView, pSender, lHint, pHint);
    }
}

void CDocument::OnChangedViewList()
{
    // m_bAutoDelete also guards against re-entry: OnCloseDocument clears it while it removes
    // views, so the emptied list does not start a second close. The return is needed because the
    // object may be gone by then.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// Called before a new or loaded document is filled, after a failed load and on closing, so an
// override must cope with a document that is already empty.
void CDocument::DeleteContents() {}

// The empty path is what later sends a save to the file dialog. The title is left alone, as the
// template has set it beforehand.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Opens the file before touching the contents, so a missing file leaves the document as it was.
// The path is not stored here; the template does that after success.
BOOL CDocument::OnOpenDocument(const char* lpszPathName)
{
    CFileException fileError(CFileException::none, -1, nullptr);
    CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fileError);
    if (pFile == nullptr) {
        ReportSaveLoadException(lpszPathName, &fileError, FALSE, kIdFailedToOpen);
        return FALSE;
    }

    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while it is being read

    BOOL bLoaded = FALSE;
    BeginWaitCursor();
    // A file of length 0 skips Serialize and loads as an empty document. The archive is closed
    // before its file is released, and pFile is then cleared so that the handler knows nothing is
    // left to abort.
    TRY {
        CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
        loadArchive.m_pDocument = this;
        if (pFile->GetLength() != 0)
            Serialize(loadArchive);
        loadArchive.Close();
        ReleaseFile(pFile, FALSE);
        pFile = nullptr;
        bLoaded = TRUE;
    }
    CATCH(CException, e) {
        if (pFile != nullptr)
            ReleaseFile(pFile, TRUE);
        // Drops whatever part was read before the failure; the modified flag stays set on this
        // path.
        DeleteContents();
        TRY {
            ReportSaveLoadException(lpszPathName, e, FALSE, kIdFailedToOpen);
        }
        CATCH(CException, eReport) {
            // A failure to report is dropped: the load has failed either way.
        }
        END_CATCH
    }
    END_CATCH
    EndWaitCursor();

    if (!bLoaded)
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Writes nothing and reports failure, so DoSave takes its failure branch for a class that does not
// replace this.
BOOL CDocument::OnSaveDocument(const char*)
{
    return FALSE;
}

// Asks nothing about unsaved changes; callers run SaveModified first where that matters. With
// m_bAutoDelete set the object is deleted at the end, so the caller must not touch it again.
void CDocument::OnCloseDocument()
{
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // keep this object alive while its frames go

    // The head is read afresh on each turn because destroying one frame can remove several views
    // at once, which would leave a stored position invalid.
    while (!m_viewList.IsEmpty()) {
        CView* pView = static_cast<CView*>(m_viewList.GetHead());
        if (CFrameWnd* pFrame = ParentFrame(pView)) {
            PreCloseFrame(pFrame);
            if (s_docViewHooks.pfnDestroyFrame != nullptr)
                s_docViewHooks.pfnDestroyFrame(pFrame);
        }
        // A view that outlives its frame, or has none, is let go here so that
        // closing always ends.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView)
            RemoveView(pView);
    }

    // The caller's setting comes back before the decision to delete: a caller that cleared the
    // flag, as OpenDocumentFile does during the fill, keeps a closed but living object.
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

// The text comes from the file exception's own message if it has one, else from a string chosen by
// cause, else from nIDPDefault, which also serves a null e.
void CDocument::ReportSaveLoadException(const char* lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    UINT nIDP = nIDPDefault;
    UINT nHelpContext = nIDPDefault;
    CString strPrompt;

    if (e != nullptr) {
        if (e->IsKindOf(RUNTIME_CLASS(CUserException)))
            return; // the user has already been told

        if (e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
            auto* pArchiveException = static_cast<CArchiveException*>(e);
            switch (pArchiveException->m_cause) {
            case CArchiveException::endOfFile:
            case CArchiveException::badIndex:
            case CArchiveException::badClass:
            case CArchiveException::badSchema:
                nIDP = kIdInvalidFormat;
                break;
            default:
                break;
            }
        } else if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
            auto* pFileException = static_cast<CFileException*>(e);
            // Filled in before the message is built, since that message can name the file; a name
            // already recorded by the thrower is kept.
            if (pFileException->m_strFileName.IsEmpty())
                pFileException->m_strFileName = lpszPathName;

            char szMessage[256];
            if (pFileException->GetErrorMessage(szMessage, sizeof szMessage, &nHelpContext)) {
                strPrompt = szMessage;
            } else {
                // Reached only when the exception gave no text. For example, accessDenied picks
                // 61732 when saving and 61731 when loading; other causes keep the default.
                switch (pFileException->m_cause) {
                case CFileException::fileNotFound:
                case CFileException::badPath:
                    nIDP = kIdFileNotFound;
                    break;
                case CFileException::diskFull:
                    nIDP = kIdDiskFull;
                    break;
                case CFileException::accessDenied:
                    nIDP = bSaving ? kIdAccessWriting : kIdAccessReading;
                    break;
                default:
                    break;
                }
            }
        }
    }

    if (strPrompt.IsEmpty())
        AfxFormatString1(strPrompt, nIDP, FileTitle(lpszPathName));
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, nHelpContext);
}

// The caller owns the returned file and gives it back through ReleaseFile. On null, the reason is
// in pError.
CFile* CDocument::GetFile(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto* pFile = new CMirrorFile;
    if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
        delete pFile;
        return nullptr;
    }
    return pFile;
}

// If Close throws, the delete is not reached and the file still belongs to the caller;
// OnOpenDocument then releases it again with bAbort set.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

// Relies on the numbers from UpdateFrameCounts: with two shown frames they are 1 and 2, so either
// may close without a prompt, while a sole frame has 0 and leads to SaveModified.
BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CFrameWnd* pFrame = ParentFrame(GetNextView(pos));
        if (pFrame != nullptr && WindowNumber(pFrame) > 0)
            return TRUE; // another frame still shows the document
    }
    return SaveModified();
}

// TRUE means that the caller may go on and close, not that anything was saved.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;

    CString strName;
    if (!m_strPathName.IsEmpty())
        strName = FileTitle(m_strPathName);
    else
        strName = m_strTitle;
    if (strName.IsEmpty())
        strName.LoadString(kIdUntitledName);

    CString strPrompt;
    AfxFormatString1(strPrompt, kIdSaveChanges, strName);
    // Yes returns the result of the save, so cancelling the file dialog or failing to write also
    // stops the close.
    switch (AfxMessageBox(strPrompt, MB_YESNOCANCEL, kIdSaveChanges)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE; // No: leave the document unsaved
    }
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

// A null or empty path asks for a name. bReplace makes the document adopt the new file; without it
// a copy is written and the path and title stay.
BOOL CDocument::DoSave(const char* lpszPathName, BOOL bReplace)
{
    CString strNewName = lpszPathName;
    if (strNewName.IsEmpty()) {
        strNewName = m_strPathName;
        // Builds a proposal for a document that was never saved: "ROZ1" with extensions
        // ".roz;.txt" becomes "ROZ1.roz", and a title "a/b" is cut to "a" before the extension is
        // added.
        if (bReplace && strNewName.IsEmpty()) {
            strNewName = m_strTitle;
            const int nStop = strNewName.FindOneOf(kFileNameStops);
            if (nStop != -1)
                strNewName = strNewName.Left(nStop);

            CString strExtensions;
            if (m_pDocTemplate != nullptr && m_pDocTemplate->GetDocString(strExtensions, CDocTemplate::filterExt)
                && !strExtensions.IsEmpty()) {
                CString strFirst;
                AfxExtractSubString(strFirst, strExtensions, 0, ';');
                strNewName += strFirst;
            }
        }

        if (s_docViewHooks.pfnDoPromptFileName == nullptr
            || !s_docViewHooks.pfnDoPromptFileName(strNewName, bReplace ? kIdSaveAsTitle : kIdSaveCopyAsTitle,
                                                   kSavePromptFlags, FALSE, m_pDocTemplate))
            return FALSE;
    }

    // A file that already exists was chosen to be overwritten: a failed save
    // must leave it where it is. Only a file this save brought into being is
    // removed again.
    const bool bExistedBefore = FileExists(strNewName);

    BeginWaitCursor();
    const BOOL bSaved = OnSaveDocument(strNewName);
    EndWaitCursor();

    if (!bSaved) {
        // A null lpszPathName means that the name came from the dialog; a save to the document's
        // known path never removes the file.
        if (lpszPathName == nullptr && !bExistedBefore) {
            TRY {
                CFile::Remove(strNewName);
            }
            CATCH(CException, e) {
                // Nothing was left behind, or it cannot be removed: the save
                // has failed either way.
            }
            END_CATCH
        }
        return FALSE;
    }

    if (bReplace)
        SetPathName(strNewName, TRUE);
    return TRUE;
}

// A failed GetFileAttributesA returns 0xFFFFFFFF, which has the read-only bit set, so a missing
// file and an empty path take the dialog route like a read-only file. Attributes of 0x20 lack that
// bit and save directly.
BOOL CDocument::DoFileSave()
{
    const DWORD dwAttributes = GetFileAttributesA(m_strPathName);
    if ((dwAttributes & FILE_ATTRIBUTE_READONLY) == 0)
        return DoSave(m_strPathName, TRUE) ? TRUE : FALSE;

    // The file is gone or cannot be written: propose its bare name in the save
    // dialog. The path itself is kept unless a new one is saved.
    const CString strOldPath = m_strPathName;
    // For "docs/a.roz" the slash is at 4 and Mid(5) leaves "a.roz", which DoSave picks up from
    // m_strPathName as its proposal.
    const int nSlash = m_strPathName.ReverseFind('/');
    if (nSlash != -1)
        m_strPathName = m_strPathName.Mid(nSlash + 1);
    const BOOL bSaved = DoSave(nullptr, TRUE);
    // After success SetPathName has already stored the new path, so only a failed or cancelled
    // save restores the old one.
    if (!bSaved)
        m_strPathName = strOldPath;
    return bSaved ? TRUE : FALSE;
}

// Numbers the shown frames in view order and refreshes their captions, in three passes because a
// frame can hold several views. With two views in frame F and one in G, all are marked -1, then F
// gets 1 and G gets 2, and the last pass updates each caption once.
void CDocument::UpdateFrameCounts()
{
    auto forEachShownFrame = [this](auto&& visit) {
        POSITION pos = GetFirstViewPosition();
        while (pos != nullptr) {
            CView* pView = GetNextView(pos);
            if (s_docViewHooks.pfnIsViewVisible == nullptr || !s_docViewHooks.pfnIsViewVisible(pView))
                continue;
            if (CFrameWnd* pFrame = ParentFrame(pView))
                visit(pFrame);
        }
    };

    forEachShownFrame([](CFrameWnd* pFrame) { SetWindowNumber(pFrame, -1); });

    int nFrames = 0;
    forEachShownFrame([&nFrames](CFrameWnd* pFrame) {
        if (WindowNumber(pFrame) == -1)
            SetWindowNumber(pFrame, ++nFrames);
    });

    int nNext = 1;
    forEachShownFrame([&nNext, nFrames](CFrameWnd* pFrame) {
        // A further view of a frame already handled no longer matches nNext, which has moved on;
        // this also holds for the sole frame, whose number is now 0 while nNext is 2.
        if (WindowNumber(pFrame) != nNext)
            return;
        if (nFrames == 1)
            SetWindowNumber(pFrame, 0); // the only frame: no ":n" in its caption
        if (s_docViewHooks.pfnUpdateFrameTitle != nullptr)
            s_docViewHooks.pfnUpdateFrameTitle(pFrame, TRUE);
        ++nNext;
    });
}

void* CDocument::GetDefaultMenu()
{
    return nullptr;
}

void* CDocument::GetDefaultAccelerator()
{
    return nullptr;
}

void CDocument::OnIdle() {}

// Closes without a prompt, unlike OnFileClose.
void CDocument::OnFinalRelease()
{
    OnCloseDocument();
}

// Cancel or a failed save leaves the document open; otherwise the object may be deleted when this
// returns.
void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

// The null path forces the dialog even for a document that has a file, and TRUE moves the document
// to the chosen one.
void CDocument::OnFileSaveAs()
{
    DoSave(nullptr, TRUE);
}

} // namespace qv
