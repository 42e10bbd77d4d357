#include "Score/Part.h"

namespace qv {

CPart::CPart(DWORD nId)
    : CScoreObject(MakeTag("part"), nId)
{
    m_systemManager.SetOwner(this);
}

CPart::~CPart() = default;

} // namespace qv
