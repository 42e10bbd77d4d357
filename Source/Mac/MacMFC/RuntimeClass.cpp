#include "Mac/MacMFC/RuntimeClass.h"

#include "Mac/MacMFC/CObject.h"
#include "Mac/MacMFC/Exceptions.h"

namespace qv {

namespace {

// Head of the start-up list of serialisable classes. Constant-initialised, so
// it is null before the first class links itself, whatever the order of
// static construction.
CRuntimeClass* s_pFirstSerialClass = nullptr;

} // namespace

CObject* CRuntimeClass::CreateObject()
{
    if (m_pfnCreateObject == nullptr) {
        AfxTrace("CreateObject: class %s cannot be created by name\n", m_lpszClassName);
        return nullptr;
    }

    CObject* pObject = nullptr;
    TRY
    {
        pObject = (*m_pfnCreateObject)();
    }
    CATCH(CException, e)
    {
        pObject = nullptr;
    }
    END_CATCH
    return pObject;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (pBaseClass == nullptr)
        return FALSE;
    for (const CRuntimeClass* pClass = this; pClass != nullptr; pClass = pClass->m_pBaseClass) {
        if (pClass == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

void AfxClassInit(CRuntimeClass* pNewClass)
{
    pNewClass->m_pNextClass = s_pFirstSerialClass;
    s_pFirstSerialClass = pNewClass;
}

} // namespace qv
