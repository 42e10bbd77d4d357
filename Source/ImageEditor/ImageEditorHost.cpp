/*
 * Reaches the application object by a run-time cast, so both functions give null when it is no
 * host.
 */
#include "ImageEditor/ImageEditorHost.h"

#include "Mac/MacMFC/App/WinApp.h"

namespace qv {

IImageEditorHost* GetImageEditorHost()
{
    return dynamic_cast<IImageEditorHost*>(AfxGetApp());
}

IPropertiesOwner* GetImageEditorSettings()
{
    return GetImageEditorHost() != nullptr ? AfxGetApp()->GetAppProperties() : nullptr;
}

} // namespace qv
