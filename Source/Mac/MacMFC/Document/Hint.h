// CHint: the object an update hint carries to the views of a document
// (CDocument::UpdateAllViews). Its kind tells a view which class it holds
// without a cast that might guess wrong.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"

namespace qv {

class CHint : public CObject {
public:
    explicit CHint(int nKind) : m_nKind(nKind) {}
    int GetKind() const { return m_nKind; }

private:
    int m_nKind;
};

} // namespace qv
