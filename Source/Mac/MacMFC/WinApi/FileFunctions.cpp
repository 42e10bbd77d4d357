/*
 * Implements Win32-style file calls with POSIX, the standard library and Qt. A directory search
 * lists and filters all names at the start, keeps them in a heap record whose address is the
 * handle, and then reports one entry per call until the caller closes it. Functions that fill a
 * caller's text buffer write a path whole or report failure instead of cutting it. Temporary names
 * share one counter for the whole process.
 */
#include "Mac/MacMFC/WinApi/FileFunctions.h"

#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// A search in progress: the folder with its trailing "/", the matching names
// and the next one to report.
struct FindSearch {
    QString strFolder;
    QStringList names;
    // Index into names; FindNextFileA moves it on before it examines an entry, so a vanished entry
    // is not tried again.
    qsizetype nNext = 0;
};

// "*" matches any run of characters, "?" any one character, every other
// character itself.
bool MatchesPattern(std::u32string_view name, std::u32string_view pattern)
{
    // Greedy matching that backs up to the latest star only. For the name "abcbd" and the pattern
    // "a*bd", the star first takes nothing and "b" matches, but "d" fails against "c"; the star
    // then takes "b", then "bc", after which "bd" matches to the end.
    size_t nName = 0;
    size_t nPattern = 0;
    size_t nStarPattern = std::u32string_view::npos; // the last "*" seen
    size_t nStarName = 0;                            // where the name stood at that "*"
    while (nName < name.size()) {
        if (nPattern < pattern.size() && (pattern[nPattern] == U'?' || pattern[nPattern] == name[nName])) {
            ++nName;
            ++nPattern;
        } else if (nPattern < pattern.size() && pattern[nPattern] == U'*') {
            nStarPattern = nPattern++;
            nStarName = nName;
        } else if (nStarPattern != std::u32string_view::npos) {
            // Lets the last star take one more character and retries the pattern behind it. Since
            // nStarName grows each time, the loop ends.
            nPattern = nStarPattern + 1;
            nName = ++nStarName;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern can match only if it is all stars, which
    // may stand for nothing.
    while (nPattern < pattern.size() && pattern[nPattern] == U'*')
        ++nPattern;
    return nPattern == pattern.size();
}

// Copies text with its terminating zero when it fits in nRoom bytes.
bool CopyWhole(char* pOut, std::string_view text, size_t nRoom)
{
    // Equality is refused too, because the terminating zero needs a byte: 259 bytes fit in a room
    // of 260, 260 do not.
    if (pOut == nullptr || text.size() >= nRoom)
        return false;
    std::memcpy(pOut, text.data(), text.size());
    pOut[text.size()] = '\0';
    return true;
}

// Atomic so that threads asking for names at the same time draw different numbers.
std::atomic<int> s_nTempNames = 0;

} // namespace

BOOL CreateDirectoryA(const char* lpPathName, const void*)
{
    if (lpPathName == nullptr)
        return FALSE;
    // The process umask narrows the 0777 mode. A missing parent folder makes the call fail, and
    // errno then holds the reason for GetLastError.
    return ::mkdir(lpPathName, 0777) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileA(const char* lpFileName)
{
    if (lpFileName == nullptr)
        return FALSE;
    return std::filesystem::remove(std::filesystem::path(lpFileName)) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(const char* lpFileName)
{
    if (lpFileName == nullptr || ::access(lpFileName, R_OK) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return ::access(lpFileName, W_OK) != 0 ? FILE_ATTRIBUTE_READONLY : 0;
}

DWORD GetFileSize(std::FILE* pFile, DWORD* lpFileSizeHigh)
{
    if (pFile == nullptr)
        return INVALID_FILE_SIZE;
    // Cleared first so that the failure returns below leave a defined value.
    if (lpFileSizeHigh != nullptr)
        *lpFileSizeHigh = 0;

    // The position is remembered and restored, so measuring does not disturb a caller that is part
    // way through the stream.
    const off_t nPosition = ::ftello(pFile);
    if (nPosition < 0 || ::fseeko(pFile, 0, SEEK_END) != 0)
        return INVALID_FILE_SIZE;
    const off_t nSize = ::ftello(pFile);
    ::fseeko(pFile, nPosition, SEEK_SET);
    if (nSize < 0)
        return INVALID_FILE_SIZE;

    // A file of 5,000,000,000 bytes gives 1 here and 705,032,704 as the return value.
    if (lpFileSizeHigh != nullptr)
        *lpFileSizeHigh = DWORD(std::uint64_t(nSize) >> 32);
    return DWORD(std::uint64_t(nSize));
}

HANDLE FindFirstFileA(const char* lpFileName, WIN32_FIND_DATAA* lpFindFileData)
{
    if (lpFileName == nullptr)
        return INVALID_HANDLE_VALUE;
    const QString strPattern = QString::fromUtf8(lpFileName);
    // Splits "/tmp/a*.mid" into the folder "/tmp/" and the pattern "a*.mid"; wildcards in the
    // folder part are not expanded. Matching runs on UTF-32, so "?" takes one whole code point
    // even where UTF-16 needs two units.
    const qsizetype nSlash = strPattern.lastIndexOf(u'/');
    if (nSlash < 0)
        return INVALID_HANDLE_VALUE;

    auto* pSearch = new FindSearch;
    pSearch->strFolder = strPattern.left(nSlash + 1);
    const std::u32string namePattern = strPattern.mid(nSlash + 1).toStdU32String();
    const QStringList entries = QDir(pSearch->strFolder)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& strName : entries) {
        if (strName != u"." && strName != u".." && MatchesPattern(strName.toStdU32String(), namePattern))
            pSearch->names.append(strName);
    }

    // Reporting the first match through FindNextFileA keeps one place that fills the record. It
    // also fails for a null lpFindFileData, and the search is freed here because the caller gets
    // no handle to close.
    if (!FindNextFileA(pSearch, lpFindFileData)) {
        delete pSearch;
        return INVALID_HANDLE_VALUE;
    }
    return pSearch;
}

BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData)
{
    if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE || lpFindFileData == nullptr)
        return FALSE;
    auto* pSearch = static_cast<FindSearch*>(hFindFile);

    while (pSearch->nNext < pSearch->names.size()) {
        const QString strName = pSearch->names[pSearch->nNext++];
        // Folder and name join directly because strFolder keeps its trailing slash. A link whose
        // target is gone also counts as not existing and is passed over.
        const QFileInfo info(pSearch->strFolder + strName);
        if (!info.exists())
            continue; // removed since the search began

        DWORD dwAttributes = info.isDir() ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (info.isHidden())
            dwAttributes |= FILE_ATTRIBUTE_HIDDEN;
        if (!info.isWritable())
            dwAttributes |= FILE_ATTRIBUTE_READONLY;

        WIN32_FIND_DATAA& data = *lpFindFileData;
        data.dwFileAttributes = dwAttributes;
        data.ftCreationTime = info.metadataChangeTime().toUTC();
        data.ftLastAccessTime = info.lastRead().toUTC();
        data.ftLastWriteTime = info.lastModified().toUTC();
        data.nFileSize = std::uint64_t(info.size());
        data.nReserved = 0;
        // A file name is at most 255 bytes on this platform, so it always fits.
        const QByteArray name = strName.toUtf8();
        const size_t nLength = std::min<size_t>(size_t(name.size()), sizeof data.cFileName - 1);
        std::memcpy(data.cFileName, name.constData(), nLength);
        data.cFileName[nLength] = '\0';
        data.cAlternateFileName[0] = '\0';
        return TRUE;
    }
    return FALSE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<FindSearch*>(hFindFile);
    return TRUE;
}

DWORD GetTempPathA(DWORD nBufferLength, char* lpBuffer)
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::TempLocation);
    if (locations.isEmpty())
        return 0;
    const QString strFolder = locations.first() + QStringLiteral("/") + QCoreApplication::applicationName();
    if (!QDir().mkpath(strFolder))
        return 0;
    // The length is counted in UTF-8 bytes, not characters, for both the room check and the
    // result.
    const QByteArray folder = strFolder.toUtf8();
    if (!CopyWhole(lpBuffer, std::string_view(folder.constData(), size_t(folder.size())), nBufferLength))
        return 0;
    return DWORD(folder.size());
}

UINT GetTempFileNameA(const char* lpPathName, const char* lpPrefixString, UINT uUnique, char* lpTempFileName)
{
    if (lpTempFileName == nullptr)
        return 0;
    const char* pszFolder = lpPathName != nullptr ? lpPathName : "";
    const char* pszPrefix = lpPrefixString != nullptr ? lpPrefixString : "";
    for (;;) {
        // A nonzero uUnique seeds the generator identically on each pass, so nRandom repeats and
        // the counter alone makes the next name different. With 0 the seed is the current second.
        std::mt19937 random(uUnique != 0 ? uUnique : unsigned(std::time(nullptr)));
        // Dropping one bit leaves 31, so the int is not negative and the name gets no minus sign.
        const int nRandom = int(random() >> 1);
        const int nName = ++s_nTempNames;
        char szName[MAX_PATH];
        const int nLength = std::snprintf(szName, sizeof szName, "%s/%s%i_%i", pszFolder, pszPrefix, nName, nRandom);
        if (nLength < 0 || nLength >= MAX_PATH)
            return 0;
        // The caller's buffer is written after the length check, so a name that is too long leaves
        // it untouched; the extra byte is the terminating zero.
        std::memcpy(lpTempFileName, szName, size_t(nLength) + 1);
        if (uUnique == 0 || !QFileInfo::exists(QString::fromUtf8(szName)))
            return 1;
    }
}

DWORD GetModuleFileNameA(const void*, char* lpFilename, DWORD nSize)
{
    if (lpFilename != nullptr && nSize > 0)
        lpFilename[0] = '\0';
    QV_NOT_IMPLEMENTED_HERE();
    return 0;
}

BOOL SHGetPathFromIDListA(const char* pidl, char* pszPath)
{
    if (pidl == nullptr || pszPath == nullptr)
        return FALSE;
    return CopyWhole(pszPath, pidl, MAX_PATH) ? TRUE : FALSE;
}

} // namespace qv
