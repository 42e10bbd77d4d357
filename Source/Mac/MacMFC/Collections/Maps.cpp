/*
 * Defines the pointer map's run-time class data and its destructor.
 */
#include "Mac/MacMFC/Collections/Maps.h"

namespace qv {

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::~CMapPtrToPtr() = default;

} // namespace qv
