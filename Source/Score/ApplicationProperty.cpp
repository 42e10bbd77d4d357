#include "Score/ApplicationProperty.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"

namespace qv {

int ApplicationIntProperty(int nProperty, int nDefault)
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    const int value = pProperties != nullptr ? pProperties->GetInt(PropertyId(nProperty)) : -1;
    return value < 0 ? nDefault : value;
}

bool ApplicationBoolProperty(int nProperty, bool bDefault)
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    const CPropertySet* pSet = pProperties != nullptr ? pProperties->GetOwnerSet() : nullptr;
    if (pSet == nullptr || pSet->FindTyped<CPropertyItem_bool>(PropertyId(nProperty)) == nullptr)
        return bDefault;
    return pProperties->GetBool(PropertyId(nProperty)) != FALSE;
}

} // namespace qv
