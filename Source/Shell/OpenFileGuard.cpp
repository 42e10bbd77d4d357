#include "Shell/OpenFileGuard.h"

#include "Base/Logging.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// The folder of the lock files inside the runtime folder.
constexpr char kLockFolder[] = "quavermill-open-files";

// The owner's process id as its lock file tells it; 0 when it does not.
long ReadOwner(int fd)
{
    char buffer[32] = {};
    const ssize_t nRead = ::pread(fd, buffer, sizeof buffer - 1, 0);
    return nRead > 0 ? std::strtol(buffer, nullptr, 10) : 0;
}

} // namespace

COpenFileGuard::~COpenFileGuard()
{
    Unlock();
}

CString COpenFileGuard::LockPathOf(const CString& strPath)
{
    const QString strRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (strRuntime.isEmpty())
        return CString();
    // One name per real file, however it was reached (a link, "..").
    const QFileInfo info(strPath.ToQString());
    QString strReal = info.canonicalFilePath();
    if (strReal.isEmpty())
        strReal = info.absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(strReal), QCryptographicHash::Sha1).toHex();
    return CString(QFile::encodeName(strRuntime + "/" + kLockFolder + "/" + QString::fromLatin1(hash) + ".lock")
                       .constData());
}

bool COpenFileGuard::Lock(const CString& strPath, long* pnOwner)
{
    Unlock();
    if (pnOwner != nullptr)
        *pnOwner = 0;
    const CString strLock = LockPathOf(strPath);
    if (strLock.IsEmpty() || !QDir().mkpath(QFileInfo(strLock.ToQString()).path()))
        return true;
    for (int nAttempt = 0; nAttempt < 8; ++nAttempt) {
        const int fd = ::open(strLock, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            LOG(WARNING) << "No lock file for " << strPath.GetString() << ": " << std::strerror(errno);
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool bHeld = errno == EWOULDBLOCK;
            if (bHeld && pnOwner != nullptr)
                *pnOwner = ReadOwner(fd);
            ::close(fd);
            return !bHeld;
        }
        // An owner that let go removes the file while it still holds the
        // lock: a lock taken on a file no longer in the folder guards nothing,
        // and is taken again on the new one.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::stat(strLock, &named) != 0 || opened.st_ino != named.st_ino
            || opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string strOwner = std::to_string(long(::getpid())) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, strOwner.data(), strOwner.size(), 0) < 0)
            LOG(WARNING) << "Lock file of " << strPath.GetString() << " does not name its owner";
        m_nLockFd = fd;
        m_strLockPath = strLock;
        return true;
    }
    return true;
}

void COpenFileGuard::Unlock()
{
    if (m_nLockFd < 0)
        return;
    // Removed while still held, so that no one takes a lock on it in between.
    ::unlink(m_strLockPath);
    ::close(m_nLockFd);
    m_nLockFd = -1;
    m_strLockPath.Empty();
}

bool COpenFileGuard::StampOf(const CString& strPath, Stamp* pStamp)
{
    struct stat status {};
    if (::stat(strPath, &status) != 0)
        return false;
    pStamp->nDevice = status.st_dev;
    pStamp->nInode = status.st_ino;
    pStamp->nSize = status.st_size;
    pStamp->modified = status.st_mtim;
    return true;
}

void COpenFileGuard::Remember(const CString& strPath)
{
    m_bKnown = StampOf(strPath, &m_stamp);
    m_strStampPath = strPath;
}

bool COpenFileGuard::ChangedOnDisk(const CString& strPath) const
{
    Stamp now;
    if (!m_bKnown || strPath != m_strStampPath || !StampOf(strPath, &now))
        return false;
    return now.nDevice != m_stamp.nDevice || now.nInode != m_stamp.nInode || now.nSize != m_stamp.nSize
           || now.modified.tv_sec != m_stamp.modified.tv_sec || now.modified.tv_nsec != m_stamp.modified.tv_nsec;
}

} // namespace qv
