/*
 * Matches class records by identity or by stored name and creates objects from them. Records chain
 * through their own m_pNextClass field, so linking one allocates nothing and can run during static
 * construction. Load reads a name from an archive and searches that chain; a caller can then use
 * the CreateObject of the record it gets.
 */
#include "Mac/MacMFC/Core/RuntimeClass.h"

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/Archive.h"

#include <cstring>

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

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
    WORD wSchema = 0;
    ar >> wSchema;
    // Stored before the name is read, so the caller gets the schema even when the result is null.
    if (pwSchemaNum != nullptr)
        *pwSchemaNum = wSchema;

    WORD nLength = 0;
    ar >> nLength;
    char szClassName[64];
    // A length of 63 is the longest that leaves index 63 for the terminator. The length test has
    // to come first, because it keeps Read inside the buffer.
    if (nLength >= sizeof szClassName || ar.Read(szClassName, nLength) != nLength)
        return nullptr;
    szClassName[nLength] = '\0';

    // Only the classes that can be stored are looked up by name.
    static const bool bLibraryClasses = (AfxRegisterLibraryClasses(), true);
    (void)bLibraryClasses;
    for (CRuntimeClass* pClass = s_pFirstSerialClass; pClass != nullptr; pClass = pClass->m_pNextClass) {
        if (std::strcmp(pClass->m_lpszClassName, szClassName) == 0)
            return pClass;
    }
    return nullptr;
}

CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* pClassRefRequested)
{
    return ar.ReadObject(pClassRefRequested);
}

void AfxClassInit(CRuntimeClass* pNewClass)
{
    // A record can arrive twice, from its static AFX_CLASSINIT and from AfxRegisterLibraryClasses.
    // Linking the head again would make it its own successor, and a search for an unknown name
    // would never end.
    for (const CRuntimeClass* pClass = s_pFirstSerialClass; pClass != nullptr; pClass = pClass->m_pNextClass) {
        if (pClass == pNewClass)
            return;
    }
    pNewClass->m_pNextClass = s_pFirstSerialClass;
    s_pFirstSerialClass = pNewClass;
}

} // namespace qv
