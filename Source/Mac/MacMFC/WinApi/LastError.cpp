/*
 * Translates errno values into Win32 error codes with one switch, so that callers written for
 * Win32 can ask why a C runtime call failed.
 */
#include "Mac/MacMFC/WinApi/LastError.h"

#include <cerrno>

namespace qv {

DWORD Win32ErrorFromErrno(int nErrno)
{
    switch (nErrno) {
    case 0:
        return ERROR_SUCCESS;
    case EPERM:
    case EACCES:
    case EISDIR: // Win32 refuses to open a directory as a file with this code
        return ERROR_ACCESS_DENIED;
    // A missing file and a missing folder on the way to it both arrive as ENOENT, so both give
    // this code; the path code is kept for a path part that is not a directory.
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENFILE:
    case EMFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EIO:
        return ERROR_IO_DEVICE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
        return ERROR_HANDLE_DISK_FULL;
    case EDEADLK:
    case ENOLCK:
        return ERROR_LOCK_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EBUSY:
        return ERROR_BUSY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ESPIPE:
        return ERROR_SEEK;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENOSYS:
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD GetLastError()
{
    // Nothing is stored or cleared here. Successful calls generally leave errno alone, so the
    // answer means something only directly after a failure, before another call can change it.
    return Win32ErrorFromErrno(errno);
}

} // namespace qv
