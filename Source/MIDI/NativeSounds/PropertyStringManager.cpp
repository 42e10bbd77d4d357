/*
 * Keeps an object's content in one string property: loading parses the property's text, while
 * saving serialises the object first and stores the result.
 */
#include "MIDI/NativeSounds/PropertyStringManager.h"

namespace qv {

void CPropertyStringManager::Load()
{
    const IPropertiesOwner* pOwner = GetAppPointerSlot();
    Parse(pOwner != nullptr ? pOwner->GetString(m_nPropertyId).ToStdString() : std::string());
}

void CPropertyStringManager::Save() const
{
    std::string strText;
    Serialise(strText);
    if (IPropertiesOwner* pOwner = GetAppPointerSlot())
        pOwner->SetString(m_nPropertyId, CString(strText));
}

} // namespace qv
