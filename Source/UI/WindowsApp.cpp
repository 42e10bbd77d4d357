#include "UI/WindowsApp.h"

#include "Ids/StringIds.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"

namespace qv {

IWindowsApp* GetWindowsApp()
{
    return dynamic_cast<IWindowsApp*>(AfxGetApp());
}

IPropertiesOwner* GetWindowsAppSettings()
{
    return GetWindowsApp() != nullptr ? AfxGetApp()->GetAppProperties() : nullptr;
}

CString& RecognitionPresetFile()
{
    static CString s_strFile;
    return s_strFile;
}

void ReportCommandNotAvailable(UINT nID)
{
    CString strName = GetCommandStrings(nID).second;
    if (strName.IsEmpty()) {
        if (QVQtAction* pAction = GetCommandRegistry().FindAction(int(nID)))
            strName = CString(pAction->text().remove(QLatin1Char('&')).split(QLatin1Char('\t')).first());
    }
    CString strMessage;
    if (strName.IsEmpty())
        strMessage.LoadString(IDS_COMMAND_NOT_AVAILABLE);
    else
        AfxFormatString1(strMessage, IDS_NOT_IMPLEMENTED, strName);
    LOG(INFO) << "Command " << nID << ": " << static_cast<const char*>(strMessage);
    if (IWindowsApp* pApp = GetWindowsApp())
        pApp->ShowStatusMessage(strMessage);
}

} // namespace qv
