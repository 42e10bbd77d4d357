// The serialisable classes of the class library, linked into the list that
// archives look stored class names up in.
#include "Mac/MacMFC/Collections/Arrays.h"
#include "Mac/MacMFC/Collections/Lists.h"
#include "Mac/MacMFC/Core/RuntimeClass.h"
#include "Mac/MacMFC/Threads/WinThread.h"

namespace qv {

void AfxRegisterLibraryClasses()
{
    for (CRuntimeClass* pClass : {RUNTIME_CLASS(CObList), RUNTIME_CLASS(CStringArray), RUNTIME_CLASS(CDockState)})
        AfxClassInit(pClass);
}

} // namespace qv
