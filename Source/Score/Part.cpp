#include "Score/Part.h"

namespace qv {

CPart::CPart(DWORD nId)
    : CScoreObject(MakeTag("part"), nId)
{
}

CPart::~CPart() = default;

} // namespace qv
