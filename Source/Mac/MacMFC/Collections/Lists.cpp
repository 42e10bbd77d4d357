#include "Mac/MacMFC/Collections/Lists.h"

#include "Mac/MacMFC/IO/Archive.h"

namespace qv {

IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)

CPtrList::~CPtrList() = default;
CObList::~CObList() = default;

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (CNode* node = m_pNodeHead; node != nullptr; node = node->pNext)
            ar << node->data;
        return;
    }
    for (DWORD_PTR nCount = ar.ReadCount(); nCount > 0; --nCount) {
        CObject* pObject = nullptr;
        ar >> pObject;
        AddTail(pObject);
    }
}

} // namespace qv
