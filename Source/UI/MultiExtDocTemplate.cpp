#include "UI/MultiExtDocTemplate.h"

#include "Mac/MacMFC/Document/Document.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace qv {

namespace {

// The file a path names: links, "." and ".." resolved when the file exists,
// else the cleaned absolute path. File names are case sensitive here, so two
// paths that differ only in case name two files.
QString CanonicalDocumentPath(const QString& strPath)
{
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

} // namespace qv
