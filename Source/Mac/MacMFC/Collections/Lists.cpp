#include "Mac/MacMFC/Collections/Lists.h"

#include "Mac/MacMFC/IO/Archive.h"

#include <unordered_set>
#include <vector>

namespace qv {

IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)

CPtrList::~CPtrList() = default;
CObList::~CObList() = default;

namespace {

// Deletes pElement when it is in rLoaded (the objects of a failed load,
// which nobody else has), with the elements of a list among them, each once.
// An object read before the failed load belongs elsewhere and stays.
void DeleteLoaded(CObject* pElement, std::unordered_set<CObject*>& rLoaded)
{
    if (rLoaded.erase(pElement) == 0)
        return;
    if (pElement->IsKindOf(RUNTIME_CLASS(CObList))) {
        auto& list = *static_cast<CObList*>(pElement);
        for (POSITION position = list.GetHeadPosition(); position != nullptr;)
            DeleteLoaded(list.GetNext(position), rLoaded);
    }
    delete pElement;
}

} // namespace

void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetCount()));
        for (CNode* node = m_pNodeHead; node != nullptr; node = node->pNext)
            ar << node->data;
        return;
    }

    // A list does not own its elements, so those a failed load created would
    // be lost: they are deleted here, and the list is left as it was.
    const DWORD nMark = ar.GetLoadMark();
    const INT_PTR nCountBefore = GetCount();
    try {
        for (DWORD_PTR nCount = ar.ReadCount(); nCount > 0; --nCount) {
            CObject* pObject = nullptr;
            ar >> pObject;
            AddTail(pObject);
        }
    } catch (...) {
        const std::vector<CObject*> loaded = ar.TakeObjectsLoadedSince(nMark);
        std::unordered_set<CObject*> pending(loaded.begin(), loaded.end());
        while (GetCount() > nCountBefore)
            DeleteLoaded(RemoveTail(), pending);
        throw;
    }
}

} // namespace qv
