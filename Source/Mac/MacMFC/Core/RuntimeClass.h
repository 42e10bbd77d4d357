// Class records: one static CRuntimeClass per class of the object hierarchy,
// linking the class to its base, and the macros that declare and define them.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <new>

namespace qv {

class CArchive;
class CObject;

// Schema of a class that cannot be stored in an archive.
inline constexpr UINT kNoSchema = 0xFFFF;

struct CRuntimeClass {
    const char* m_lpszClassName;         // the class's own name, without namespace
    int m_nObjectSize;                   // size of one instance
    UINT m_wSchema;                      // kNoSchema, or the schema of a serialisable class
    CObject* (*m_pfnCreateObject)();     // null for classes that cannot be created by name
    CRuntimeClass* m_pBaseClass;         // null only for CObject
    CRuntimeClass* m_pNextClass;         // link of the start-up list of serialisable classes
    const void* m_pClassInit;            // companion of that link; unused

    // A new instance made by the creation function, or null when the class has
    // none or when its construction throws an exception of the CException family.
    CObject* CreateObject();
    // TRUE when pBaseClass is this record or one of its bases (compared by identity).
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Reads a class record (u16 schema into *pwSchemaNum, u16 name length, the
    // name) from a loading archive and returns the serialisable class of that
    // name; null for an unknown name, a name of 64 bytes or more (nothing after
    // the length is read then) or a short name.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// The archive's ReadObject, for the readers that IMPLEMENT_SERIAL defines.
CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* pClassRefRequested);

// Links a serialisable class's record into the start-up list, newest first;
// a record already in the list stays where it is.
void AfxClassInit(CRuntimeClass* pNewClass);

// Links the serialisable classes of the class library itself. Their records
// link themselves at start-up only where the program happens to contain
// their object files, which the linker keeps only when something names the
// class; an archive names them only by their stored names. So the first
// lookup of a stored name calls this, whatever the linker kept.
void AfxRegisterLibraryClasses();

// A static instance of this links its class record while static objects are built.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass) { AfxClassInit(pNewClass); }
};

} // namespace qv

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                \
public:                                                                            \
    static ::qv::CRuntimeClass class##class_name;                                  \
    ::qv::CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                              \
    DECLARE_DYNAMIC(class_name)                                                    \
    static ::qv::CObject* CreateObject();

// A serialisable class can also be read from an archive as a pointer of its
// own type: "ar >> pObject" (a CArchiveException when the next object is of
// another kind).
#define DECLARE_SERIAL(class_name)                                                 \
    DECLARE_DYNCREATE(class_name)                                                  \
    friend ::qv::CArchive& operator>>(::qv::CArchive& ar, class_name*& pOb);

#define QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)    \
    ::qv::CRuntimeClass class_name::class##class_name = {                          \
        #class_name, int(sizeof(class_name)), (schema), (pfnNew),                  \
        RUNTIME_CLASS(base_class_name), nullptr, nullptr};                         \
    ::qv::CRuntimeClass* class_name::GetRuntimeClass() const                       \
    {                                                                              \
        return RUNTIME_CLASS(class_name);                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                             \
    QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, ::qv::kNoSchema, nullptr)

// The creation function allocates with the global allocator and yields null,
// rather than throwing, when memory runs out.
#define QV_IMPLEMENT_CREATEOBJECT(class_name)                                      \
    ::qv::CObject* class_name::CreateObject()                                      \
    {                                                                              \
        return ::new (std::nothrow) class_name;                                    \
    }

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                           \
    QV_IMPLEMENT_CREATEOBJECT(class_name)                                          \
    QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, ::qv::kNoSchema,        \
                              class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                     \
    QV_IMPLEMENT_CREATEOBJECT(class_name)                                          \
    QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, (wSchema),              \
                              class_name::CreateObject)                            \
    static const ::qv::AFX_CLASSINIT qvClassInit##class_name(RUNTIME_CLASS(class_name)); \
    [[maybe_unused]] ::qv::CArchive& operator>>(::qv::CArchive& ar, class_name*& pOb) \
    {                                                                              \
        pOb = static_cast<class_name*>(::qv::AfxReadObject(ar, RUNTIME_CLASS(class_name))); \
        return ar;                                                                 \
    }
