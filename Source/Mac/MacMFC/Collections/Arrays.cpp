/*
 * Gives both arrays their run-time class data; the string array's Serialize bypasses CArray's
 * count handling.
 */
#include "Mac/MacMFC/Collections/Arrays.h"

namespace qv {

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)

CPtrArray::~CPtrArray() = default;
CStringArray::~CStringArray() = default;

void CStringArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
}

} // namespace qv
