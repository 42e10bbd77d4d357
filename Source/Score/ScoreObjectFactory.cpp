#include "Score/ScoreObjectFactory.h"

#include "Base/Logging.h"
#include "Score/RozStream.h"

#include <algorithm>

namespace qv {

CScoreObjectFactory& CScoreObjectFactory::Instance()
{
    static CScoreObjectFactory factory;
    return factory;
}

CScoreObjectFactory::CScoreObjectFactory()
{
    // Every kind of score object that is stored as a record joins here, with
    // the line of its tag; the classes of parts, staves, systems, measures,
    // notation objects and spanner pieces add theirs as they are built.
}

void CScoreObjectFactory::Register(DWORD nTag, Creator create, const char* pszClassName)
{
    if (nTag == MakeTag("scor") || create == nullptr) {
        LOG(ERROR) << "Not a record kind: " << TagToString(nTag);
        return;
    }
    m_kinds[nTag] = Kind{create, pszClassName};
}

void CScoreObjectFactory::Unregister(DWORD nTag)
{
    m_kinds.erase(nTag);
}

const char* CScoreObjectFactory::GetClassName(DWORD nTag) const
{
    const auto found = m_kinds.find(nTag);
    return found == m_kinds.end() ? nullptr : found->second.pszClassName;
}

CScoreObject* CScoreObjectFactory::Create(DWORD nTag, DWORD nId) const
{
    const auto found = m_kinds.find(nTag);
    return found == m_kinds.end() ? nullptr : found->second.create(nTag, nId);
}

bool CreateScoreObjects(CScoreObjectList* pObjects, CRozReader* pReader)
{
    const CScoreObjectFactory& factory = CScoreObjectFactory::Instance();
    const int size = pReader->GetSize();
    while (pReader->GetPosition() < size) {
        const RozRecordFrame frame = pReader->ReadRecordFrame();
        if (frame.length == 0)
            return false;
        // A record shorter than its own frame holds no body: reading one
        // would take the next record's bytes for it.
        if (frame.length >= ROZ_RECORD_HEADER_SIZE) {
            if (CScoreObject* pObject = factory.Create(frame.tag, frame.id)) {
                pObject->Read(pReader);
                pObjects->push_back(pObject);
            }
        }
        if (pReader->GetPosition() != frame.End())
            pReader->SetPosition(std::min(frame.End(), size));
    }
    return true;
}

void BuildIdMap(const CScoreObjectList& objects, CScoreObjectIdMap* pIdMap)
{
    pIdMap->clear();
    for (CScoreObject* pObject : objects) {
        if (pObject != nullptr)
            (*pIdMap)[pObject->GetId()] = pObject;
    }
}

void ResolveAllLinks(const CScoreObjectList& objects, CScoreObjectIdMap& idMap)
{
    for (CScoreObject* pObject : objects) {
        if (pObject != nullptr)
            pObject->ResolveLinks(idMap);
    }
}

void RenumberIds(DWORD* pIdCounter, const CScoreObjectList& objects)
{
    for (CScoreObject* pObject : objects) {
        if (pObject != nullptr)
            pObject->SetId(++*pIdCounter);
    }
}

void DeleteScoreObjects(CScoreObjectList* pObjects)
{
    for (CScoreObject* pObject : *pObjects)
        delete pObject;
    pObjects->clear();
}

} // namespace qv
