// Where the program's and the user's files live, and the parts of a path.
// Paths are UTF-8 with '/' as the separator; a folder comes without a trailing
// '/' unless said otherwise. None of these report errors: a location the
// platform does not know gives an empty folder, a folder that cannot be made
// is left out, and a temporary name that cannot be made is an empty string.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

// The kinds of standard location GetStandardLocation knows; any other value
// means the Documents folder.
enum StandardLocationType : int {
    kLocationDocuments = 0,
    kLocationPictures = 1,
    kLocationMusic = 2,
    kLocationHome = 3,
};

// The user's application-data folder (named after the organisation and the
// application), then "/" and the sub-path when it is not empty. It holds the
// log, the chord library, text styles, templates and the "Pages" folder.
CString GetAppDataPath(const CString& strSubPath = CString());
// The program file's folder with its trailing '/', followed directly by the
// sub-path.
CString GetModuleDirectory(const CString& strSubPath = CString());
// Qt's application folder, then "/" and the sub-path when it is not empty
// (it holds "Samples" and "translations").
CString GetApplicationDirPath(const CString& strSubPath = CString());
// A data folder the program ships ("translations"): beside the program in a
// build tree, else in the installed tree's share/quavermill (the program in
// <prefix>/bin); the first when neither exists. Found from the program's own
// path, so an installed copy works wherever the prefix is.
CString GetProgramDataPath(const CString& strSubPath);
// The same below a given program folder.
CString FindProgramDataPath(const CString& strProgramFolder, const CString& strSubPath);
// The application folder + "/resources" (text-recognition data).
CString GetResourcesPath();
// The first folder of a standard location; empty when the platform lists none.
CString GetStandardLocation(int nType);
CString GetStandardPath(const CString& strSubPath, int nType);

// The part after the last '/'; the whole path when it has none.
CString GetFileNamePart(const CString& strPath);
// The part before the last '/' (with bKeepSeparator: and the '/'); empty
// when that part would be empty or there is no '/'.
CString GetFolderPart(const CString& strPath, bool bKeepSeparator = false);
// From the last '.' on, the '.' included; empty without a '.', and for "."
// and "..".
CString GetExtension(const CString& strPath);
// The file name cut before its first '.': "a.b.c" gives "a".
CString GetFileTitle(const CString& strPath);

// Makes every level of the path ('/' or '\' separate levels); levels that
// exist or cannot be made are passed over.
void CreateDirectoryPath(const CString& strPath);
// Appends the full path of every file under the folder (not "." and "..",
// not folders); with bRecursive descends into sub-folders, depth first, but
// not through links to folders.
void ListFiles(const CString& strFolder, std::vector<CString>& files, int bRecursive);
// A new unique name in the platform's temporary folder that starts with the
// text, followed by "." and the text; empty when none can be made.
CString MakeTempFilePath(const CString& strText);

} // namespace qv
