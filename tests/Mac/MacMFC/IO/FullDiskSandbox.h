// Runs a piece of a test in a child process where a folder runs out of room,
// the way a save meets a full disk.
//
// Where the machine lets the test mount a file system (as the superuser, or
// in a user namespace of its own), a tiny one is mounted over the folder in
// the child's own mount namespace: writes then fail with "no space left",
// exactly as on a full disk, and nothing of it is seen outside the child.
// Elsewhere the child runs under a file-size limit of the same room, which
// fails the same writes. Either way the folder the child sees starts empty
// only on the tiny file system, so the body creates what it needs itself and
// checks the outcome itself: its exit code is the result.
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::testing {

namespace detail {

inline bool WriteWholeFile(const char* pszPath, const std::string& text)
{
    const int nFile = ::open(pszPath, O_WRONLY | O_CLOEXEC);
    if (nFile < 0)
        return false;
    const bool bWritten = ::write(nFile, text.data(), text.size()) == ssize_t(text.size());
    ::close(nFile);
    return bWritten;
}

// A mount namespace of the child's own, entered as the superuser or, failing
// that, as the superuser of a new user namespace mapped onto the caller.
inline bool EnterOwnMountNamespace()
{
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    const uid_t nUser = ::geteuid();
    const gid_t nGroup = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    return WriteWholeFile("/proc/self/setgroups", "deny")
        && WriteWholeFile("/proc/self/uid_map", "0 " + std::to_string(nUser) + " 1")
        && WriteWholeFile("/proc/self/gid_map", "0 " + std::to_string(nGroup) + " 1");
}

// Mounts a file system of nRoom bytes (whole pages) over strFolder.
inline bool MountTinyFileSystem(const std::string& strFolder, size_t nRoom)
{
    if (!EnterOwnMountNamespace())
        return false;
    // Nothing mounted here may reach the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string options = "size=" + std::to_string(nRoom) + ",mode=0777";
    return ::mount("tmpfs", strFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

} // namespace detail

// How the child came to have little room.
enum class LittleRoom { tinyFileSystem, fileSizeLimit };

// Runs body(how) in a child process in which strFolder holds about nRoom
// bytes; its exit code, or -1 when it did not exit normally. The child
// leaves with _exit: nothing of the test program runs down in it.
inline int RunWithLittleRoom(const std::string& strFolder, size_t nRoom,
                             const std::function<int(LittleRoom)>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        LittleRoom how = LittleRoom::tinyFileSystem;
        if (!detail::MountTinyFileSystem(strFolder, nRoom)) {
            how = LittleRoom::fileSizeLimit;
            // The limit fails the write instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(nRoom), rlim_t(nRoom)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(98);
        }
        ::_exit(body(how));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace qv::testing
