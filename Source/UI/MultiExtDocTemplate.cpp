/*
 * Matches a file path to a template and its open documents, and opens one part of a score as a
 * document of its own. MatchDocType looks for an open document with the same canonical path before
 * it considers the extension, so an open file is found whatever its extension.
 * CreateDocumentFromPart goes from document to frame to copied content, and each step that fails
 * has to undo the ones before it.
 */
#include "UI/MultiExtDocTemplate.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "UI/ScoreWindowDoc.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace qv {

namespace {

constexpr UINT kIdsFailedToCreateDocument = 61700; // "Failed to create an empty document."

// The file a path names: links, "." and ".." resolved when the file exists,
// else the cleaned absolute path. File names are case sensitive here, so two
// paths that differ only in case name two files.
QString CanonicalDocumentPath(const QString& strPath)
{
    // Empty stays empty, which lets MatchDocType pass over documents that have no file yet.
    if (strPath.isEmpty())
        return strPath;
    const QFileInfo info(strPath);
    const QString strCanonical = info.canonicalFilePath();
    return strCanonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : strCanonical;
}

} // namespace

IMPLEMENT_DYNAMIC(CMultiExtDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(CQuavermillMultiDocTemplate, CMultiExtDocTemplate)

CMultiExtDocTemplate::CMultiExtDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                           CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CMultiExtDocTemplate::~CMultiExtDocTemplate() = default;

CDocTemplate::Confidence CMultiExtDocTemplate::MatchDocType(const char* lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    const QString strWanted = CanonicalDocumentPath(QString::fromUtf8(lpszPathName));
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        CDocument* pDoc = GetNextDoc(pos);
        const QString strOpen = CanonicalDocumentPath(pDoc->GetPathName().ToQString());
        if (!strOpen.isEmpty() && strOpen == strWanted) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }

    // The dot is kept in the extension because the filter pieces carry theirs. With ".mid;.midi",
    // "a.MIDI" gives ".MIDI": the piece from 0 to 4 fails, the next starts at 5, ends at 10 and
    // matches.
    const CString strPath(lpszPathName);
    const int nDot = strPath.ReverseFind('.');
    const CString strExtension = nDot >= 0 ? strPath.Mid(nDot) : CString();
    CString strFilter;
    if (GetDocString(strFilter, filterExt) && !strFilter.IsEmpty()) {
        int nStart = 0;
        while (nStart <= strFilter.GetLength()) {
            int nEnd = strFilter.Find(';', nStart);
            if (nEnd < 0)
                nEnd = strFilter.GetLength();
            if (strFilter.Mid(nStart, nEnd - nStart).CompareNoCase(strExtension) == 0)
                return yesAttemptNative;
            nStart = nEnd + 1;
        }
    }
    return yesAttemptForeign;
}

CScoreWindowDoc* CMultiExtDocTemplate::CreateDocumentFromPart(CScoreWindowDoc* pSource, CPart* pPart)
{
    CDocument* pNew = CreateNewDocument();
    auto* pDocument = dynamic_cast<CScoreWindowDoc*>(pNew);
    if (pDocument == nullptr) {
        if (pNew != nullptr) {
            // CreateNewDocument has already entered the document in the template's list, so it is
            // taken out before it is deleted.
            RemoveDocument(pNew);
            delete pNew;
        }
        AfxMessageBox(kIdsFailedToCreateDocument);
        return nullptr;
    }
    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE; // the document must not go while its frame is being made
    CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
        AfxMessageBox(kIdsFailedToCreateDocument);
        RemoveDocument(pDocument);
        delete pDocument;
        return nullptr;
    }
    SetDefaultTitle(pDocument);
    if (!pDocument->InitFromDocument(pSource, pPart)) {
        // The frame goes with its views, the last view closes the document.
        const bool bHasViews = pDocument->GetFirstViewPosition() != nullptr;
        // The views are counted before this call because closing the last one can delete the
        // document, after which pDocument must not be touched.
        pFrame->DestroyWindow();
        if (!bHasViews)
            pDocument->OnCloseDocument();
        return nullptr;
    }
    // Counted only once the copy has succeeded, so a failed attempt does not use up an untitled
    // number.
    ++m_nUntitledCount;
    InitialUpdateFrame(pFrame, pDocument, TRUE);
    return pDocument;
}

} // namespace qv
