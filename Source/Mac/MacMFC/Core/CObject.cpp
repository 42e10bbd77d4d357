/*
 * Supplies the root class's defaults and the kind test, which the cast helper and derived classes
 * build on.
 */
#include "Mac/MacMFC/Core/CObject.h"

namespace qv {

CRuntimeClass CObject::classCObject = {
    "CObject", int(sizeof(CObject)), kNoSchema, nullptr, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

CObject::~CObject() = default;

void CObject::Serialize(CArchive&)
{
    DoNothing();
}

BOOL CObject::IsView() const
{
    return ReturnZero();
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    // GetRuntimeClass is virtual, so the search starts at the object's most derived record,
    // whatever pointer type the caller holds.
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject)
{
    if (pObject != nullptr && pObject->IsKindOf(pClass))
        return pObject;
    return nullptr;
}

void AfxTrace(const char*, ...) {}

void DoNothing() {}

int ReturnZero()
{
    return 0;
}

BOOL ReturnTrue()
{
    return TRUE;
}

BOOL ReturnFalse()
{
    return FALSE;
}

} // namespace qv
