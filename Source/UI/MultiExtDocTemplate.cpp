#include "UI/MultiExtDocTemplate.h"

#include "Mac/MacMFC/Document/Document.h"

namespace qv {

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
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        CDocument* pDoc = GetNextDoc(pos);
        if (pDoc->GetPathName().CompareNoCase(lpszPathName) == 0) {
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
