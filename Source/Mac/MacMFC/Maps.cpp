/*
 * Supplies run-time class data and the destructor for CMapPtrToPtr.
 */
#include "Mac/MacMFC/Maps.h"

namespace qv {

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::~CMapPtrToPtr() = default;

} // namespace qv
