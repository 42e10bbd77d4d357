/*
 * Builds locations from what Qt reports, takes paths apart as plain text, and creates or lists
 * folders on disk. The location functions join folder and sub-path through WithSubPath, except
 * GetModuleDirectory, whose folder already ends in '/'. Splitting a path never touches the disk.
 * ListFiles drives a CFileFind and calls itself for sub-folders, adding to one shared list.
 */
#include "Mac/MacMFC/IO/Paths.h"

#include "Mac/MacMFC/IO/FileFind.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>

#include <sys/stat.h>

namespace qv {

namespace {

CString FirstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList folders = QStandardPaths::standardLocations(location);
    // The list may be empty, and first() must not be called on an empty list.
    return folders.isEmpty() ? CString() : CString(folders.first());
}

bool IsExistingDirectory(const CString& strPath)
{
    struct stat status {};
    // stat follows links, so a link to a folder passes; a path that cannot be examined counts as
    // no folder.
    return ::stat(strPath, &status) == 0 && S_ISDIR(status.st_mode);
}

CString WithSubPath(const CString& strFolder, const CString& strSubPath)
{
    // Without a sub-path the folder comes back unchanged, with no '/' added.
    if (strSubPath.IsEmpty())
        return strFolder;
    return strFolder + "/" + strSubPath;
}

} // namespace

CString GetAppDataPath(const CString& strSubPath)
{
    return WithSubPath(FirstLocation(QStandardPaths::AppDataLocation), strSubPath);
}

CString GetModuleDirectory(const CString& strSubPath)
{
    // The class library reports no module file name on this platform, so the
    // program file comes from Qt; without an application object there is none.
    const CString strProgram = QCoreApplication::instance() != nullptr
                                   ? CString(QCoreApplication::applicationFilePath())
                                   : CString();
    const int nSlash = strProgram.ReverseFind('/');
    // The '/' is kept, so the sub-path can follow directly: "/opt/bin/app" with "x" gives
    // "/opt/bin/x". Without a program path the result is just the sub-path.
    const CString strFolder = nSlash >= 0 ? strProgram.Left(nSlash + 1) : CString();
    return strFolder + strSubPath;
}

CString GetApplicationDirPath(const CString& strSubPath)
{
    return WithSubPath(CString(QCoreApplication::applicationDirPath()), strSubPath);
}

CString FindProgramDataPath(const CString& strProgramFolder, const CString& strSubPath)
{
    const CString strBeside = WithSubPath(strProgramFolder, strSubPath);
    if (IsExistingDirectory(strBeside))
        return strBeside;
    // From "/opt/bin" this is "/opt/bin/../share/quavermill/" plus the sub-path; the ".." stays in
    // the returned text and is resolved when the path is used.
    const CString strInstalled = WithSubPath(strProgramFolder, "../share/quavermill/" + strSubPath);
    // Falling back to strBeside means the caller gets a path even when neither folder exists, so a
    // result is no proof of existence.
    return IsExistingDirectory(strInstalled) ? strInstalled : strBeside;
}

CString GetProgramDataPath(const CString& strSubPath)
{
    return FindProgramDataPath(GetApplicationDirPath(), strSubPath);
}

CString GetResourcesPath()
{
    return GetApplicationDirPath("resources");
}

CString GetStandardLocation(int nType)
{
    switch (nType) {
    case kLocationPictures:
        return FirstLocation(QStandardPaths::PicturesLocation);
    case kLocationMusic:
        return FirstLocation(QStandardPaths::MusicLocation);
    case kLocationHome:
        return FirstLocation(QStandardPaths::HomeLocation);
    // kLocationDocuments has no case of its own and is answered here with the unknown values.
    default:
        return FirstLocation(QStandardPaths::DocumentsLocation);
    }
}

CString GetStandardPath(const CString& strSubPath, int nType)
{
    return WithSubPath(GetStandardLocation(nType), strSubPath);
}

CString GetFileNamePart(const CString& strPath)
{
    const int nSlash = strPath.ReverseFind('/');
    return nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
}

CString GetFolderPart(const CString& strPath, bool bKeepSeparator)
{
    const int nSlash = strPath.ReverseFind('/');
    if (nSlash < 0)
        return CString();
    // For "/a" nSlash is 0, so the result is empty without the separator and "/" with it.
    return strPath.Left(bKeepSeparator ? nSlash + 1 : nSlash);
}

CString GetExtension(const CString& strPath)
{
    if (strPath == "." || strPath == "..")
        return CString();
    const int nDot = strPath.ReverseFind('.');
    return nDot >= 0 ? strPath.Mid(nDot) : CString();
}

CString GetFileTitle(const CString& strPath)
{
    // The folder is cut off first so that dots in folder names do not count: "v1.2/a.b" gives "a".
    const CString strName = GetFileNamePart(strPath);
    const int nDot = strName.Find('.');
    return nDot >= 0 ? strName.Left(nDot) : strName;
}

void CreateDirectoryPath(const CString& strPath)
{
    // Parents must be made before their children. "/a/b" skips the empty level at index 0, makes
    // "/a" at index 2, and the call after the loop makes "/a/b" itself. Results are ignored, so a
    // level that already exists does not stop the rest.
    for (int i = 0; i < strPath.GetLength(); ++i) {
        if (strPath[i] == '/' || strPath[i] == '\\') {
            const CString strLevel = strPath.Left(i);
            if (!strLevel.IsEmpty())
                CreateDirectoryA(strLevel);
        }
    }
    if (!strPath.IsEmpty())
        CreateDirectoryA(strPath);
}

namespace {

bool ListedPathIsSymbolicLink(const CString& strPath)
{
    // lstat examines the link itself, where stat would report the folder it leads to.
    struct stat status {};
    return ::lstat(strPath, &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

// Existing items in files are kept, which lets the recursive calls share the vector. Only the
// value 1 for bRecursive descends.
void ListFiles(const CString& strFolder, std::vector<CString>& files, int bRecursive)
{
    CFileFind finder;
    BOOL bMore = finder.FindFile(strFolder + "/*.*");
    while (bMore) {
        // Must come before the entry is read. On the last match bMore is already FALSE, but the
        // rest of the body still handles that entry.
        bMore = finder.FindNextFile();
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory()) {
            // The finder follows links: a link to a folder is not descended
            // into, since a link to a folder above would recurse for ever.
            if (bRecursive == 1 && !ListedPathIsSymbolicLink(finder.GetFilePath()))
                ListFiles(finder.GetFilePath(), files, bRecursive);
            // Reached for every folder, descended into or not, so a link to a folder is not listed
            // as a file either.
            continue;
        }
        files.push_back(finder.GetFilePath());
    }
}

CString MakeTempFilePath(const CString& strText)
{
    char szFolder[MAX_PATH] = {};
    if (GetTempPathA(MAX_PATH, szFolder) == 0)
        return CString();
    // The folder is made if needed before a name in it is requested.
    CreateDirectoryPath(szFolder);
    char szName[MAX_PATH] = {};
    if (GetTempFileNameA(szFolder, strText, 0, szName) == 0)
        return CString();
    return CString(szName) + "." + strText;
}

} // namespace qv
