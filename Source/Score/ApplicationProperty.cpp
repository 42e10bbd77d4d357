#include "Score/ApplicationProperty.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"

namespace qv {

CPropertySet* PropertySetDeclaring(const IPropertiesOwner* pOwner, int nProperty)
{
    if (pOwner == nullptr)
        return nullptr;
    for (CPropertySet* pSet : {pOwner->GetLocalSet(), pOwner->GetOwnerSet()}) {
        if (pSet != nullptr && pSet->FindItem(PropertyId(nProperty)) != nullptr)
            return pSet;
    }
    return nullptr;
}

namespace {

// The preferences pages declare their items in the application's local set,
// its other settings live in the owner set; a property is read and written
// in the set that declares it, the local one first.
CPropertySet* ApplicationSetDeclaring(int nProperty)
{
    CWinApp* pApp = AfxGetApp();
    return PropertySetDeclaring(pApp != nullptr ? pApp->GetAppProperties() : nullptr, nProperty);
}

} // namespace

int ApplicationIntProperty(int nProperty, int nDefault)
{
    const CPropertySet* pSet = ApplicationSetDeclaring(nProperty);
    if (pSet == nullptr)
        return nDefault;
    const PropertyId nId = PropertyId(nProperty);
    // Some integer settings are declared as unsigned words.
    const int value = pSet->FindTyped<CPropertyItem_dword>(nId) != nullptr ? int(pSet->GetDword(nId)) : pSet->GetInt(nId);
    return value < 0 ? nDefault : value;
}

bool ApplicationBoolProperty(int nProperty, bool bDefault)
{
    const CPropertySet* pSet = ApplicationSetDeclaring(nProperty);
    if (pSet == nullptr || pSet->FindTyped<CPropertyItem_bool>(PropertyId(nProperty)) == nullptr)
        return bDefault;
    return pSet->GetBool(PropertyId(nProperty)) != FALSE;
}

void SetApplicationIntProperty(int nProperty, int nValue)
{
    CPropertySet* pSet = ApplicationSetDeclaring(nProperty);
    if (pSet == nullptr)
        return;
    const PropertyId nId = PropertyId(nProperty);
    if (pSet->FindTyped<CPropertyItem_dword>(nId) != nullptr)
        pSet->SetDword(nId, DWORD(nValue));
    else
        pSet->SetInt(nId, nValue);
}

void SetApplicationBoolProperty(int nProperty, bool bValue)
{
    CPropertySet* pSet = ApplicationSetDeclaring(nProperty);
    if (pSet != nullptr && pSet->FindTyped<CPropertyItem_bool>(PropertyId(nProperty)) != nullptr)
        pSet->SetBool(PropertyId(nProperty), bValue ? TRUE : FALSE);
}

} // namespace qv
