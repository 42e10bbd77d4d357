#include "Mac/MacMFC/IO/MirrorFile.h"

#include "Mac/MacMFC/Core/Exceptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMirrorMarker = ".mirror-";
constexpr size_t kUniqueLength = 6; // random letters after the prefix

// ".<target name>.mirror-", with the target name cut so that the whole
// mirror name still fits in a folder entry.
std::string MirrorPrefix(const std::string& strTargetName)
{
    const size_t nRoom = NAME_MAX - 1 - kMirrorMarker.size() - kUniqueLength;
    return "." + strTargetName.substr(0, nRoom) + std::string(kMirrorMarker);
}

// Removes the mirrors with this prefix in the folder that no save holds
// locked any more: those of a save that was killed or crashed. A mirror a save
// is still writing, in this process or another, stays.
void RemoveStaleMirrors(const std::string& strFolder, const std::string& strPrefix)
{
    const int nFolder = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return;
    DIR* pFolder = ::fdopendir(nFolder);
    if (pFolder == nullptr) {
        ::close(nFolder);
        return;
    }
    while (const dirent* pEntry = ::readdir(pFolder)) {
        const std::string_view name = pEntry->d_name;
        if (name.size() != strPrefix.size() + kUniqueLength || !name.starts_with(strPrefix))
            continue;
        const int nMirror = ::openat(nFolder, pEntry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (nMirror < 0)
            continue;
        struct stat status {};
        if (::fstat(nMirror, &status) == 0 && S_ISREG(status.st_mode) && ::flock(nMirror, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(nFolder, pEntry->d_name, 0);
        ::close(nMirror);
    }
    ::closedir(pFolder);
}

// A name for a mirror that no file in the folder is likely to have: the
// prefix and kUniqueLength letters or digits drawn at random.
std::string MirrorName(const std::string& strFolder, const std::string& strPrefix)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string strPath = strFolder + "/" + strPrefix;
    for (size_t i = 0; i < kUniqueLength; ++i)
        strPath += kLetters[pick(random)];
    return strPath;
}

// A new mirror in the folder, created exclusively with nCreateMode (less the
// user's file-creation mask) and locked: its descriptor, and its path in
// rMirrorPath; -1 with errno when none can be made.
int CreateMirror(const std::string& strFolder, const std::string& strPrefix, mode_t nCreateMode,
                 std::string& rMirrorPath)
{
    for (int nAttempt = 0; nAttempt < 64; ++nAttempt) {
        std::string strPath = MirrorName(strFolder, strPrefix);
        const int nMirror = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nCreateMode);
        if (nMirror < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Where locks are not supported the mirror is simply never taken for
        // a stale one.
        ::flock(nMirror, LOCK_EX);
        // Another save clearing stale mirrors may have taken this one in the
        // instant before it was locked: then it is gone, and a new one is made.
        struct stat status {};
        if (::fstat(nMirror, &status) == 0 && status.st_nlink == 0) {
            ::close(nMirror);
            continue;
        }
        rMirrorPath = std::move(strPath);
        return nMirror;
    }
    errno = EEXIST;
    return -1;
}

// Gives the mirror the target's owner, group and permissions, so that the
// saved file keeps them. Only the superuser may give a file away: a saver
// who may not keep the owner keeps at least the group where that is one of
// theirs, and otherwise the file becomes theirs, as any new file would.
void TakeOwnerAndMode(int nMirror, const struct stat& target)
{
    if (::fchown(nMirror, target.st_uid, target.st_gid) != 0)
        (void)::fchown(nMirror, uid_t(-1), target.st_gid);
    // After the change of owner, which clears the set-id bits.
    ::fchmod(nMirror, target.st_mode & 07777);
}

// Copies the file's bytes to the descriptor; false with errno when that fails.
bool CopyInto(const char* pszSource, int nTarget)
{
    const int nSource = ::open(pszSource, O_RDONLY | O_CLOEXEC);
    if (nSource < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t nRead = ::read(nSource, buffer, sizeof buffer);
        if (nRead == 0)
            break;
        if (nRead < 0) {
            const int nErrno = errno;
            ::close(nSource);
            errno = nErrno;
            return false;
        }
        for (ssize_t nWritten = 0; nWritten < nRead;) {
            const ssize_t n = ::write(nTarget, buffer + nWritten, size_t(nRead - nWritten));
            if (n < 0) {
                const int nErrno = errno;
                ::close(nSource);
                errno = nErrno;
                return false;
            }
            nWritten += n;
        }
    }
    ::close(nSource);
    return true;
}

// Makes a rename in the folder durable; where the file system cannot sync a
// folder, the rename stands as it is.
void SyncFolder(const fs::path& folder)
{
    const int nFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return;
    ::fsync(nFolder);
    ::close(nFolder);
}

enum class TargetKind { existingFile, newFile, other };

// Where a save to fullPath really goes. An existing regular file (a link is
// followed to the file it names) gives its real path and status; a name that
// does not exist yet, in a folder that does, gives its path in the real
// folder and a status of all zeros. Anything else (a folder, a device, a link
// that leads nowhere, a missing folder) is opened as it is, and so fails or
// is written the way it always is.
TargetKind ResolveTarget(const fs::path& fullPath, fs::path& rTarget, struct stat& rStatus)
{
    std::error_code error;
    struct stat linkStatus {};
    if (::lstat(fullPath.c_str(), &linkStatus) != 0) {
        if (errno != ENOENT)
            return TargetKind::other;
        const fs::path folder = fs::canonical(fullPath.parent_path(), error);
        if (error || !fullPath.has_filename())
            return TargetKind::other;
        rTarget = folder / fullPath.filename();
        rStatus = {};
        return TargetKind::newFile;
    }
    rTarget = fs::canonical(fullPath, error);
    if (error || ::stat(rTarget.c_str(), &rStatus) != 0 || !S_ISREG(rStatus.st_mode))
        return TargetKind::other;
    return TargetKind::existingFile;
}

} // namespace

void CMirrorFile::RemoveStaleMirrorsOf(const char* lpszFileName)
{
    if (lpszFileName == nullptr || lpszFileName[0] == '\0' || lpszFileName[0] == ':')
        return;
    std::error_code error;
    const fs::path fullPath = fs::absolute(fs::path(lpszFileName), error);
    fs::path target;
    struct stat targetStatus {};
    if (error || ResolveTarget(fullPath, target, targetStatus) == TargetKind::other)
        return;
    RemoveStaleMirrors(target.parent_path().string(), MirrorPrefix(target.filename().string()));
}

CMirrorFile::~CMirrorFile()
{
    DiscardMirror();
}

BOOL CMirrorFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    DiscardMirror();
    if (!(nOpenFlags & modeCreate) || lpszFileName == nullptr || lpszFileName[0] == ':')
        return CFile::Open(lpszFileName, nOpenFlags, pError);

    CString strFullPath;
    if (!FullPathOf(lpszFileName, strFullPath, pError))
        return FALSE;

    fs::path target;
    struct stat targetStatus {};
    const TargetKind kind = ResolveTarget(fs::path(strFullPath.GetString()), target, targetStatus);
    if (kind == TargetKind::other)
        return CFile::Open(lpszFileName, nOpenFlags, pError);
    const bool bExisting = kind == TargetKind::existingFile;
    // A file the user may not write is refused as writing to it would be,
    // rather than replaced behind its back by the rename.
    if (bExisting && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        SetOsError(pError, errno, lpszFileName);
        return FALSE;
    }

    const std::string strFolder = target.parent_path().string();
    const std::string strPrefix = MirrorPrefix(target.filename().string());
    RemoveStaleMirrors(strFolder, strPrefix);

    // A new file gets the permissions any new file gets; the mirror of an
    // existing one is private until it has the target's owner and permissions.
    std::string strMirror;
    const int nMirror = CreateMirror(strFolder, strPrefix, bExisting ? 0600 : 0666, strMirror);
    if (nMirror < 0) {
        SetOsError(pError, errno, lpszFileName);
        return FALSE;
    }
    if (bExisting)
        TakeOwnerAndMode(nMirror, targetStatus);

    std::FILE* pStream = nullptr;
    int nErrno = 0;
    if (bExisting && (nOpenFlags & modeNoTruncate) && !CopyInto(target.c_str(), nMirror))
        nErrno = errno;
    else if ((pStream = ::fdopen(nMirror, StreamMode(nOpenFlags))) == nullptr)
        nErrno = errno;
    if (pStream == nullptr) {
        ::unlink(strMirror.c_str());
        ::close(nMirror);
        SetOsError(pError, nErrno, lpszFileName);
        return FALSE;
    }

    std::rewind(pStream);
    AttachStream(pStream, strFullPath);
    m_strMirrorName = strMirror.c_str();
    m_strMirrorTarget = target.c_str();
    return TRUE;
}

void CMirrorFile::DiscardMirror()
{
    if (m_strMirrorName.IsEmpty())
        return;
    // Removed while still locked, so that no other save takes the name for a
    // stale mirror in between.
    ::unlink(m_strMirrorName);
    m_strMirrorName.Empty();
    m_strMirrorTarget.Empty();
    CFile::Abort();
}

void CMirrorFile::Abort()
{
    if (!m_strMirrorName.IsEmpty())
        DiscardMirror();
    else
        CFile::Abort();
}

void CMirrorFile::Close()
{
    if (m_strMirrorName.IsEmpty()) {
        CFile::Close();
        return;
    }

    // Every byte reaches the disk before the mirror takes the target's place:
    // a crash at any moment leaves either the old file or the whole new one.
    std::FILE* pStream = GetStream();
    int nErrno = 0;
    errno = 0;
    if (pStream == nullptr)
        nErrno = EBADF;
    else if (std::fflush(pStream) != 0)
        nErrno = errno != 0 ? errno : EIO;
    else if (::fsync(::fileno(pStream)) != 0 && errno != EINVAL && errno != ENOTSUP)
        nErrno = errno;
    else if (std::rename(m_strMirrorName, m_strMirrorTarget) != 0)
        nErrno = errno != 0 ? errno : EIO;

    if (nErrno != 0) {
        const CString strFileName = m_strFileName;
        DiscardMirror();
        m_strFileName.Empty();
        CFileException::ThrowOsError(FileErrorFromErrno(nErrno), strFileName);
    }

    SyncFolder(fs::path(m_strMirrorTarget.GetString()).parent_path());
    m_strMirrorName.Empty();
    m_strMirrorTarget.Empty();
    CFile::Close();
}

} // namespace qv
