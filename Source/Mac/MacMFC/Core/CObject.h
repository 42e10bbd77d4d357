// The root of the class library's object hierarchy, the kind tests, and the
// shared bodies of operations that have nothing to do on this platform.
#pragma once

#include "Mac/MacMFC/Core/RuntimeClass.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CArchive;

class CObject {
public:
    static CRuntimeClass classCObject;

    // The record of the object's most derived class.
    virtual CRuntimeClass* GetRuntimeClass() const;
    // Every class defines its own destructor; at this level it does nothing.
    virtual ~CObject() = 0;
    // Reads or writes the object; nothing to store at this level.
    virtual void Serialize(CArchive& ar);
    // TRUE for view classes, FALSE for everything else.
    virtual BOOL IsView() const;

    // FALSE for a null record; otherwise whether the object's class is pClass
    // or derives from it.
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// pObject when it is not null and of the kind pClass, else null.
CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject);

// Diagnostic trace: takes a printf-style format and its arguments and prints nothing.
void AfxTrace(const char* lpszFormat, ...);

// The shared bodies of operations without behaviour of their own: virtual
// defaults and exported entry points call them for their result.
void DoNothing();
int ReturnZero();
BOOL ReturnTrue();
BOOL ReturnFalse();

} // namespace qv
