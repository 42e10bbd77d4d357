// Document templates whose filter-extension string may list several
// extensions (".mid;.midi;.rmi"), and the class of the score template, which
// tells the score template apart from the others.
#pragma once

#include "Mac/MacMFC/Document/DocTemplate.h"

namespace qv {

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
};

class CQuavermillMultiDocTemplate : public CMultiExtDocTemplate {
    DECLARE_DYNAMIC(CQuavermillMultiDocTemplate)
public:
    using CMultiExtDocTemplate::CMultiExtDocTemplate;
};

} // namespace qv
