// COpenFileGuard: what a document window knows of the file it has open, so
// that two instances of the program on one file do not silently drop each
// other's work.
//
// The lock: a file in the user's runtime folder, named after the document
// file's real path, holding the owner's process id. Its owner keeps an
// exclusive lock on it for as long as it has the document open; the system
// drops that lock however the process ends, so a lock file left by a killed
// or crashed instance is recognised as stale by the lock alone (a process id
// can be reused; the kernel's lock cannot outlive its process).
//
// The stamp: the file's identity, size and modification time when it was
// opened or last saved; a save over a file whose stamp has changed since
// would replace someone else's version.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <sys/types.h>

#include <ctime>

namespace qv {

class COpenFileGuard {
public:
    COpenFileGuard() = default;
    // Lets go of the lock (and removes its file).
    ~COpenFileGuard();
    COpenFileGuard(const COpenFileGuard&) = delete;
    COpenFileGuard& operator=(const COpenFileGuard&) = delete;

    // Takes the lock of the file in place of any other this guard held.
    // False when another live process holds it: *pnOwner is then its process
    // id (0 when its lock file does not tell). When no lock can be made at all
    // (no runtime folder) the answer is true: the stamp still guards saves.
    bool Lock(const CString& strPath, long* pnOwner = nullptr);
    void Unlock();
    bool IsLocked() const { return m_nLockFd >= 0; }
    // The lock file held, or empty.
    const CString& GetLockPath() const { return m_strLockPath; }

    // Remembers the file's stamp as it is now (after an open or a save).
    void Remember(const CString& strPath);
    void Forget() { m_bKnown = false; }
    // Whether the file is another than the one remembered, or has been
    // written since: false for a file never remembered, and for one that is
    // gone (a save then loses nothing).
    bool ChangedOnDisk(const CString& strPath) const;

    // The lock file of a document file (for tests and messages).
    static CString LockPathOf(const CString& strPath);

private:
    struct Stamp {
        dev_t nDevice = 0;
        ino_t nInode = 0;
        off_t nSize = 0;
        timespec modified{};
    };
    static bool StampOf(const CString& strPath, Stamp* pStamp);

    int m_nLockFd = -1;
    CString m_strLockPath;
    bool m_bKnown = false;
    CString m_strStampPath;
    Stamp m_stamp;
};

} // namespace qv
