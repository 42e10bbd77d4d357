/*
 * Supplies run-time class data and destructors for the list classes.
 */
#include "Mac/MacMFC/Lists.h"

namespace qv {

IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)

CPtrList::~CPtrList() = default;
CObList::~CObList() = default;

} // namespace qv
