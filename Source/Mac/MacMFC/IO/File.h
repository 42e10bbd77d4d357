// CFile: binary files over C runtime streams, and read access to the
// program's embedded resource bundle (paths beginning with ':'). Failures are
// CFileException objects; a file object belongs to one thread at a time.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Core/TimeValues.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstdio>
#include <memory>

class QDateTime;
class QFile;

namespace qv {

class CFileException;

struct CFileStatus {
    CTime m_ctime;              // metadata-change time
    CTime m_mtime;              // last modification
    CTime m_atime;              // last access
    ULONGLONG m_size;
    BYTE m_attribute;           // FILE_ATTRIBUTE_* bits
    char m_szFullName[MAX_PATH];
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Sharing, inheritance and text mode are accepted and ignored.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000, // only together with modeCreate
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    // The GetBufferPtr command an archive asks with.
    static constexpr UINT bufferCheck = 3;

    CFile();
    // Opens at once; throws the CFileException that Open reports.
    CFile(const char* lpszFileName, UINT nOpenFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes a stream this object opened; a failing close is not reported.
    ~CFile() override;

    virtual ULONGLONG GetPosition() const;
    // The name and title slots answer empty: callers use GetFilePath.
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    // The full path the file was opened with (or that SetFilePath stored).
    virtual CString GetFilePath() const;
    virtual void SetFilePath(const char* lpszNewName);
    // FALSE when the file cannot be opened, with the cause, the Win32 error
    // and lpszFileName in *pError when it is given. A name of MAX_PATH bytes or
    // more, or one whose full path would not fit, is refused as badPath.
    //
    // modeRead opens "r", modeWrite "w", modeReadWrite "a+" (reads anywhere,
    // every write appends, a missing file is created); modeCreate makes the
    // mode "w+", or "a+" with modeNoTruncate; typeBinary adds "b".
    virtual BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // A file object on the same stream or resource file; the last of the
    // objects sharing a stream to let go of it closes it.
    virtual CFile* Duplicate() const;
    // Moves to lOff from the start (begin), the current position (current) or
    // the end (end); returns the new position.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetLength() const;
    // The number of bytes read; fewer than asked at the end of the file. A
    // read that fails throws.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Throws diskFull when not every byte could be written.
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    // Closes without reporting failures.
    virtual void Abort();
    virtual void Flush();
    // Closes the stream and throws when that fails. A resource file stays
    // attached (with its name) until the object is destroyed; closing a file
    // that is not open does nothing.
    virtual void Close();
    // The file offers no direct buffer: 0 for every command.
    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = nullptr, void** ppBufMax = nullptr);
    // Read and Write with the bytes in reverse order.
    virtual UINT ReadReversed(void* lpBuf, UINT nCount);
    virtual void WriteReversed(const void* lpBuf, UINT nCount);

    // The open file's status; TRUE with only the name for a closed file.
    // FALSE when the size cannot be had or the name does not fit.
    BOOL GetStatus(CFileStatus& rStatus) const;
    // The status of the named file (wildcard characters are ordinary
    // characters here); FALSE when it does not exist or the name is too long.
    static BOOL GetStatus(const char* lpszFileName, CFileStatus& rStatus);
    static void Remove(const char* lpszFileName);
    static void Rename(const char* lpszOldName, const char* lpszNewName);

    BOOL m_bCloseOnDelete;

protected:
    // The full path of lpszFileName (a resource path as it is); FALSE with
    // badPath in *pError when the name is null, MAX_PATH bytes or longer, or
    // its full path does not fit.
    static BOOL FullPathOf(const char* lpszFileName, CString& rFullPath, CFileException* pError);
    // The C runtime mode of a set of open flags.
    static CString StreamMode(UINT nOpenFlags);
    // Records a failed operation with errno value nErrno in *pError.
    static void SetOsError(CFileException* pError, int nErrno, const char* lpszFileName);

    // Makes pStream, opened by a derived class, this object's open stream.
    void AttachStream(std::FILE* pStream, const CString& strFileName);
    std::FILE* GetStream() const;
    // Lets go of the stream, closing it when no duplicate still uses it.
    // The errno of a failed close (never 0), or 0.
    int ReleaseStream();

    CString m_strFileName;

private:
    struct CSharedStream;

    // The open stream; throws when the file is not open on one.
    std::FILE* OpenStream() const;
    [[noreturn]] void ThrowLastError() const;

    std::shared_ptr<CSharedStream> m_pSharedStream;
    std::shared_ptr<QFile> m_pResourceFile;
};

// The Win32 error of a failed file operation from its errno value; never 0,
// so that a failure without an errno is still reported as one.
LONG FileErrorFromErrno(int nErrno);

// A file time as a calendar time; no time (0) for an invalid one.
CTime FileTimeToCTime(const QDateTime& fileTime);

} // namespace qv
