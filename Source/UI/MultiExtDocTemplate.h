// Document templates whose filter-extension string may list several
// extensions (".mid;.midi;.rmi"), and the class of the score template, which
// tells the score template apart from the others.
#pragma once

#include "Mac/MacMFC/Document/DocTemplate.h"

namespace qv {

class CPart;
class CScoreWindowDoc;

class CMultiExtDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CMultiExtDocTemplate)
public:
    CMultiExtDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                         CRuntimeClass* pViewClass);
    ~CMultiExtDocTemplate() override;

    // yesAlreadyOpen with the document when one of the template's documents
    // is the file the path names (equal canonical paths, case counts);
    // yesAttemptNative when the path's extension is one of the ';'-separated
    // filter extensions (case ignored); yesAttemptForeign otherwise.
    Confidence MatchDocType(const char* lpszPathName, CDocument*& rpDocMatch) override;

    // A new document of this template, in a frame of its own, holding a copy
    // of the source document's score reduced to the part; null after
    // message 61700 when the document or its frame cannot be made, and
    // without a message when the copy fails (nothing stays open then).
    CScoreWindowDoc* CreateDocumentFromPart(CScoreWindowDoc* pSource, CPart* pPart);
};

class CQuavermillMultiDocTemplate : public CMultiExtDocTemplate {
    DECLARE_DYNAMIC(CQuavermillMultiDocTemplate)
public:
    using CMultiExtDocTemplate::CMultiExtDocTemplate;
};

} // namespace qv
