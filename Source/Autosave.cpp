#include "Autosave.h"

#include "Paths.h"

#include "Mac/MacMFC/IO/FileFind.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QtCore/QByteArray>

namespace qv {

CAutosave::CAutosave(CQuavermill4Doc* pDocument)
    : m_pDoc(pDocument)
{
}

void CAutosave::OnDocumentChanged()
{
    // The interval, the autosave rule and the recovery copy they trigger
    // join here with the application's autosave settings.
    ++m_nActions;
}

CString CAutosave::GetAutosaveFolder()
{
    const QByteArray temp = qgetenv("TEMP");
    const CString strFolder = temp.isEmpty() ? GetAppDataPath("Autosave") : CString(temp.constData()) + "/Autosave";
    CreateDirectoryA(strFolder);
    return strFolder + "/";
}

bool CAutosave::HasRecoveryFiles()
{
    CFileFind finder;
    BOOL bMore = finder.FindFile(GetAutosaveFolder() + "*.*");
    while (bMore) {
        bMore = finder.FindNextFile();
        if (!finder.IsDots() && !finder.IsDirectory())
            return true;
    }
    return false;
}

} // namespace qv
