/*
 * Gives CFile objects byte access to two kinds of file: a C stream on disk, or a QFile for a path
 * beginning with ':'. Open decides which one, and the reading, writing and positioning methods
 * then test m_pResourceFile first and otherwise go to the stream. The stream sits in a
 * reference-counted holder, so duplicates share one position and one buffer, and closing takes
 * place only when the last holder lets go. The failing C calls leave their cause in errno, which
 * is turned into a Win32 error and thrown, or stored in the caller's exception object while
 * opening.
 */
#include "Mac/MacMFC/IO/File.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/WinApi/LastError.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <unistd.h>

namespace qv {

// One open stream, shared by a file object and its duplicates. The last holder
// to let go closes it, so the stream is closed exactly once.
struct CFile::CSharedStream {
    // Null once ReleaseStream has closed the stream itself, which tells the destructor that
    // nothing is left to close.
    std::FILE* pStream;

    explicit CSharedStream(std::FILE* pOpened) : pStream(pOpened) {}
    // A copy would hold the same FILE pointer, and two destructors would then close it twice.
    CSharedStream(const CSharedStream&) = delete;
    CSharedStream& operator=(const CSharedStream&) = delete;
    // Closes on the paths that bypass ReleaseStream, such as destroying a CFile or attaching
    // another stream over this one. The result of fclose is dropped here because a destructor has
    // no way to report it.
    ~CSharedStream()
    {
        if (pStream != nullptr)
            std::fclose(pStream);
    }
};

namespace {

// Qt's open modes for the two low bits of the open flags.
QIODevice::OpenMode ResourceOpenMode(UINT nOpenFlags)
{
    // A value of 3 in the low bits names no access mode. It gives NotOpen, with which QFile::open
    // fails, so Open reports an error for it.
    switch (nOpenFlags & 3) {
    case CFile::modeRead:
        return QIODevice::ReadOnly;
    case CFile::modeWrite:
        return QIODevice::WriteOnly;
    case CFile::modeReadWrite:
        return QIODevice::ReadWrite;
    default:
        return QIODevice::NotOpen;
    }
}

// Builds the FILE_ATTRIBUTE_* bits from what Qt reports: a hidden directory without write
// permission gives 0x10 | 0x02 | 0x01 = 0x13. A plain writable file gives 0, not
// FILE_ATTRIBUTE_NORMAL.
BYTE FileAttributes(const QFileInfo& info)
{
    BYTE attributes = info.isDir() ? BYTE(FILE_ATTRIBUTE_DIRECTORY) : 0;
    if (info.isHidden())
        attributes |= BYTE(FILE_ATTRIBUTE_HIDDEN);
    if (!info.isWritable())
        attributes |= BYTE(FILE_ATTRIBUTE_READONLY);
    return attributes;
}

// Copies strName into the status; FALSE, with an empty name, when it does not fit.
BOOL SetStatusName(CFileStatus& rStatus, const CString& strName)
{
    // The longest name that fits has MAX_PATH - 1 bytes, because the copy below takes one byte
    // more than the length for the terminating zero.
    if (strName.GetLength() >= MAX_PATH) {
        rStatus.m_szFullName[0] = '\0';
        return FALSE;
    }
    std::memcpy(rStatus.m_szFullName, strName.GetString(), size_t(strName.GetLength()) + 1);
    return TRUE;
}

} // namespace

LONG FileErrorFromErrno(int nErrno)
{
    // Callers clear errno before the C call, so 0 here means that the call failed without giving a
    // reason.
    if (nErrno == 0)
        return LONG(ERROR_INVALID_FUNCTION);
    return LONG(Win32ErrorFromErrno(nErrno));
}

CTime FileTimeToCTime(const QDateTime& fileTime)
{
    return fileTime.isValid() ? CTime(fileTime.toSecsSinceEpoch()) : CTime();
}

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile()
    : m_bCloseOnDelete(FALSE)
{
}

CFile::CFile(const char* lpszFileName, UINT nOpenFlags)
    : CFile()
{
    // The delegated constructor has already completed the object, so a throw from here runs
    // ~CFile. Open is called while CFile is still the dynamic type, so an override in a derived
    // class is not reached.
    CFileException error(CFileException::none, -1, nullptr);
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

// Destroying m_pSharedStream is what closes the stream, provided that no duplicate still holds it.
// m_bCloseOnDelete is not consulted.
CFile::~CFile() = default;

// ------------------------------------------------------------------ opening

BOOL CFile::FullPathOf(const char* lpszFileName, CString& rFullPath, CFileException* pError)
{
    char szFullPath[MAX_PATH];
    // The order of the tests matters: null is ruled out before strlen reads the name, and
    // AfxFullPath runs only for names that are not resource paths. For a resource path szFullPath
    // stays uninitialised, which is why the assignment below picks its source by the same ':'
    // test.
    if (lpszFileName == nullptr || std::strlen(lpszFileName) >= size_t(MAX_PATH)
        || (lpszFileName[0] != ':' && !AfxFullPath(szFullPath, lpszFileName))) {
        if (pError != nullptr) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = LONG(ERROR_FILENAME_EXCED_RANGE);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    rFullPath = lpszFileName[0] == ':' ? lpszFileName : szFullPath;
    return TRUE;
}

CString CFile::StreamMode(UINT nOpenFlags)
{
    CString strMode;
    switch (nOpenFlags & 3) {
    case modeRead:
        strMode = "r";
        break;
    case modeWrite:
        strMode = "w";
        break;
    case modeReadWrite:
        strMode = "a+";
        break;
    default:
        break;
    }
    // modeCreate replaces the mode chosen from the low bits, so access is then both read and
    // write. For example modeCreate | modeWrite | typeBinary (0x9001) first gives "w", then "w+",
    // and ends as "w+b". Without modeCreate, modeNoTruncate has no effect.
    if (nOpenFlags & modeCreate)
        strMode = (nOpenFlags & modeNoTruncate) ? "a+" : "w+";
    if (nOpenFlags & typeBinary)
        strMode += 'b';
    return strMode;
}

void CFile::SetOsError(CFileException* pError, int nErrno, const char* lpszFileName)
{
    if (pError == nullptr)
        return;
    pError->m_lOsError = FileErrorFromErrno(nErrno);
    pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
    pError->m_strFileName = lpszFileName;
}

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A file opened before is let go of first rather than leaked.
    ReleaseStream();
    // The methods look at m_pResourceFile first, so a resource left from an earlier Open would
    // hide a newly attached stream.
    m_pResourceFile.reset();
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();

    CString strFullPath;
    if (!FullPathOf(lpszFileName, strFullPath, pError))
        return FALSE;

    // Reading the first character needs no null test, since FullPathOf has refused a null name.
    if (lpszFileName[0] == ':') {
        // A resource path names a place in the bundle, not in the current folder.
        m_strFileName = lpszFileName;
        auto pResource = std::make_shared<QFile>(QString::fromUtf8(lpszFileName));
        if (!pResource->open(ResourceOpenMode(nOpenFlags))) {
            // QFile leaves no errno to rely on, so every failure to open a resource is reported as
            // a missing file.
            SetOsError(pError, ENOENT, lpszFileName);
            return FALSE;
        }
        m_pResourceFile = std::move(pResource);
        return TRUE;
    }

    // Cleared so that a value left by some earlier call cannot be reported as the cause of this
    // failure.
    errno = 0;
    std::FILE* pStream = std::fopen(strFullPath, StreamMode(nOpenFlags));
    if (pStream == nullptr) {
        SetOsError(pError, errno, lpszFileName);
        return FALSE;
    }
    AttachStream(pStream, strFullPath);
    // Where an append stream ("a+") first stands is up to the C library. Rewinding makes reading
    // start at byte 0 in every mode, while appended writes still go to the end.
    std::rewind(pStream);
    return TRUE;
}

void CFile::AttachStream(std::FILE* pStream, const CString& strFileName)
{
    // Replacing the holder lets go of any stream held before; if this object was its last holder,
    // that stream is closed without a report.
    m_pSharedStream = std::make_shared<CSharedStream>(pStream);
    m_bCloseOnDelete = TRUE;
    m_strFileName = strFileName;
}

std::FILE* CFile::GetStream() const
{
    return m_pSharedStream ? m_pSharedStream->pStream : nullptr;
}

int CFile::ReleaseStream()
{
    // Moving the pointer out leaves this object without a stream whatever happens next. The count
    // then includes this local pointer, so a value above 1 means that a duplicate still uses the
    // stream and it must stay open.
    std::shared_ptr<CSharedStream> pShared = std::move(m_pSharedStream);
    if (!pShared || pShared.use_count() > 1 || pShared->pStream == nullptr)
        return 0;
    // The holder's pointer is cleared before fclose, because ~CSharedStream runs when this
    // function returns and would otherwise close the stream again. A stream is gone after fclose
    // even when that fails, so there is no retry.
    std::FILE* pStream = std::exchange(pShared->pStream, nullptr);
    errno = 0;
    // fclose writes out what is still buffered, so a full disk may first show up here. EIO stands
    // in when errno was not set, because 0 would read as success.
    if (std::fclose(pStream) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

std::FILE* CFile::OpenStream() const
{
    std::FILE* pStream = GetStream();
    if (pStream == nullptr)
        AfxThrowFileException(CFileException::OsErrorToException(LONG(ERROR_INVALID_HANDLE)),
                              LONG(ERROR_INVALID_HANDLE), m_strFileName);
    return pStream;
}

// Call this straight after the failing C call, before anything else can change errno.
void CFile::ThrowLastError() const
{
    CFileException::ThrowOsError(FileErrorFromErrno(errno), m_strFileName);
    // ThrowOsError never returns for a code that is not 0.
    AfxThrowFileException(CFileException::genericException, -1, m_strFileName);
}

// The caller owns the new object. Seeking or reading through either object moves the position of
// both. The path is not copied, so GetFilePath on the duplicate answers empty until SetFilePath is
// called.
CFile* CFile::Duplicate() const
{
    auto* pFile = new CFile;
    pFile->m_pSharedStream = m_pSharedStream;
    pFile->m_pResourceFile = m_pResourceFile;
    pFile->m_bCloseOnDelete = m_bCloseOnDelete;
    return pFile;
}

// ----------------------------------------------------------------- names

CString CFile::GetFileName() const
{
    return CString();
}

CString CFile::GetFileTitle() const
{
    return CString();
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

void CFile::SetFilePath(const char* lpszNewName)
{
    if (lpszNewName != nullptr)
        m_strFileName = lpszNewName;
}

// ------------------------------------------------------- position and length

ULONGLONG CFile::GetPosition() const
{
    if (m_pResourceFile)
        return ULONGLONG(m_pResourceFile->pos());
    std::FILE* pStream = GetStream();
    // A file that is not open answers 0 here and in GetLength, whereas Seek, Read and Write go
    // through OpenStream and throw.
    if (pStream == nullptr)
        return 0;
    errno = 0;
    const off_t nPosition = ::ftello(pStream);
    if (nPosition < 0)
        ThrowLastError();
    return ULONGLONG(nPosition);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_pResourceFile) {
        LONGLONG nBase = 0;
        if (nFrom == current)
            nBase = LONGLONG(GetPosition());
        else if (nFrom == end)
            nBase = LONGLONG(GetLength());
        // QFile takes absolute offsets only, so the base is added first: with a length of 100,
        // Seek(-10, end) moves to 90. The position returned shows where the file really stands.
        m_pResourceFile->seek(nBase + lOff);
        return GetPosition();
    }
    std::FILE* pStream = OpenStream();
    const int nWhence = nFrom == begin ? SEEK_SET : nFrom == end ? SEEK_END : SEEK_CUR;
    errno = 0;
    if (::fseeko(pStream, off_t(lOff), nWhence) != 0)
        ThrowLastError();
    return GetPosition();
}

ULONGLONG CFile::GetLength() const
{
    if (m_pResourceFile)
        return ULONGLONG(m_pResourceFile->size());
    std::FILE* pStream = GetStream();
    if (pStream == nullptr)
        return 0;
    errno = 0;
    // The length is found by going to the end and back, so the position must be saved first and
    // restored afterwards. The shared position does move in between, although the method is const.
    // Seeking also writes out buffered data, so bytes written but not yet flushed are counted.
    const off_t nPosition = ::ftello(pStream);
    if (nPosition < 0 || ::fseeko(pStream, 0, SEEK_END) != 0)
        ThrowLastError();
    const off_t nLength = ::ftello(pStream);
    if (nLength < 0 || ::fseeko(pStream, nPosition, SEEK_SET) != 0)
        ThrowLastError();
    return ULONGLONG(nLength);
}

void CFile::SetLength(ULONGLONG)
{
    DoNothing();
}

void CFile::LockRange(ULONGLONG, ULONGLONG)
{
    DoNothing();
}

void CFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    DoNothing();
}

UINT CFile::GetBufferPtr(UINT, UINT, void**, void**)
{
    return UINT(ReturnZero());
}

// ------------------------------------------------------------ reading, writing

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_pResourceFile) {
        const qint64 nRead = m_pResourceFile->read(static_cast<char*>(lpBuf), qint64(nCount));
        // QFile::read gives -1 on failure. It is turned into 0 here, as casting it to UINT would
        // report a huge count.
        return nRead > 0 ? UINT(nRead) : 0;
    }
    // Asking for no bytes succeeds even on a file that is not open, because OpenStream is not
    // reached.
    if (nCount == 0)
        return 0;
    std::FILE* pStream = OpenStream();
    errno = 0;
    const size_t nRead = std::fread(lpBuf, 1, nCount, pStream);
    // A short count is the end of the file; a failing read (a directory, a
    // device error) is not, and must not pass for one.
    if (nRead < nCount && std::ferror(pStream))
        ThrowLastError();
    return UINT(nRead);
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_pResourceFile) {
        m_pResourceFile->write(static_cast<const char*>(lpBuf), qint64(nCount));
        return;
    }
    if (nCount == 0)
        return;
    // fwrite may only fill the stream's buffer, so success here does not prove that the bytes are
    // on disk. A later Flush or Close can still throw for them.
    if (std::fwrite(lpBuf, 1, nCount, OpenStream()) != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

UINT CFile::ReadReversed(void* lpBuf, UINT nCount)
{
    std::vector<BYTE> bytes(nCount);
    const UINT nRead = Read(bytes.data(), nCount);
    // Only the bytes actually read are stored, at the end of the buffer, so
    // that a short read leaves the rest of the caller's buffer untouched.
    auto* pOut = static_cast<BYTE*>(lpBuf);
    // The first byte read goes to the last place. With nCount 4 and only AA BB left in the file,
    // pOut[3] becomes AA and pOut[2] becomes BB, while pOut[0] and pOut[1] keep their values.
    for (UINT i = 0; i < nRead; ++i)
        pOut[nCount - 1 - i] = bytes[i];
    return nRead;
}

void CFile::WriteReversed(const void* lpBuf, UINT nCount)
{
    const auto* pIn = static_cast<const BYTE*>(lpBuf);
    // The caller's bytes are const, so the reversal works on a copy: 01 02 03 04 is written as 04
    // 03 02 01.
    std::vector<BYTE> bytes(pIn, pIn + nCount);
    std::reverse(bytes.begin(), bytes.end());
    Write(bytes.data(), nCount);
}

// ------------------------------------------------------ flushing and closing

void CFile::Flush()
{
    if (m_pResourceFile) {
        m_pResourceFile->flush();
        return;
    }
    std::FILE* pStream = GetStream();
    if (pStream == nullptr)
        return;
    errno = 0;
    if (std::fflush(pStream) != 0)
        ThrowLastError();
}

void CFile::Close()
{
    if (m_pResourceFile) {
        m_pResourceFile->close();
        return;
    }
    if (!m_pSharedStream)
        return;
    // The object is brought fully into the closed state before anything is thrown, so a second
    // Close after a failure does nothing. The path is copied before it is emptied because the
    // exception has to name the file. While a duplicate still holds the stream, the result is 0
    // and nothing is thrown.
    const int nErrno = ReleaseStream();
    m_bCloseOnDelete = FALSE;
    const CString strFileName = m_strFileName;
    m_strFileName.Empty();
    if (nErrno != 0)
        CFileException::ThrowOsError(FileErrorFromErrno(nErrno), strFileName);
}

void CFile::Abort()
{
    if (m_pResourceFile) {
        m_pResourceFile->close();
        return;
    }
    // The errno of a failed close is dropped on purpose; callers who need to learn of it use
    // Close.
    ReleaseStream();
    m_strFileName.Empty();
}

// ------------------------------------------------------------------ status

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus{};
    if (!SetStatusName(rStatus, m_strFileName))
        return FALSE;
    if (!m_pSharedStream && !m_pResourceFile)
        return TRUE;

    QDateTime creation;
    QDateTime access;
    QDateTime modification;
    if (!GetFileTime(m_strFileName, &creation, &access, &modification))
        return FALSE;

    if (m_pResourceFile) {
        rStatus.m_size = ULONGLONG(QFileInfo(*m_pResourceFile).size());
    } else {
        DWORD dwSizeHigh = 0;
        const DWORD dwSizeLow = GetFileSize(GetStream(), &dwSizeHigh);
        // INVALID_FILE_SIZE in the low half means failure only together with a high half of 0.
        // Otherwise it belongs to the size, which is joined from both halves: high 1 and low 5
        // give 4294967301.
        if (dwSizeLow == INVALID_FILE_SIZE && dwSizeHigh == 0)
            return FALSE;
        rStatus.m_size = (ULONGLONG(dwSizeHigh) << 32) | dwSizeLow;
    }

    if (!m_strFileName.IsEmpty()) {
        const DWORD dwAttributes = GetFileAttributesA(m_strFileName);
        rStatus.m_attribute = dwAttributes == INVALID_FILE_ATTRIBUTES ? 0 : BYTE(dwAttributes);
    }

    rStatus.m_mtime = FileTimeToCTime(modification);
    rStatus.m_ctime = FileTimeToCTime(creation);
    rStatus.m_atime = FileTimeToCTime(access);
    // A time of 0 means that none was available, so the modification time stands in for it. This
    // has to follow the assignment of m_mtime.
    if (rStatus.m_ctime.GetTime() == 0)
        rStatus.m_ctime = rStatus.m_mtime;
    if (rStatus.m_atime.GetTime() == 0)
        rStatus.m_atime = rStatus.m_mtime;
    return TRUE;
}

BOOL CFile::GetStatus(const char* lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus{};
    CString strFullPath;
    if (!FullPathOf(lpszFileName, strFullPath, nullptr))
        return FALSE;
    // The result needs no check: FullPathOf has already limited the path to what fits in MAX_PATH
    // bytes.
    SetStatusName(rStatus, strFullPath);

    // The name is looked up as it is: '*' and '?' are ordinary characters in
    // a file name here, not a pattern.
    const QFileInfo info(strFullPath.ToQString());
    if (!info.exists())
        return FALSE;
    rStatus.m_attribute = FileAttributes(info);
    rStatus.m_size = info.isDir() ? 0 : ULONGLONG(info.size());
    rStatus.m_mtime = FileTimeToCTime(info.lastModified());
    rStatus.m_ctime = FileTimeToCTime(info.metadataChangeTime());
    rStatus.m_atime = FileTimeToCTime(info.lastRead());
    return TRUE;
}

// --------------------------------------------------------- remove and rename

void CFile::Remove(const char* lpszFileName)
{
    errno = 0;
    // The name goes to unlink as given, without FullPathOf, so a leading ':' has no special
    // meaning here. A null name is never passed on and counts as EINVAL.
    if (lpszFileName == nullptr || ::unlink(lpszFileName) != 0)
        CFileException::ThrowOsError(FileErrorFromErrno(lpszFileName == nullptr ? EINVAL : errno), lpszFileName);
}

void CFile::Rename(const char* lpszOldName, const char* lpszNewName)
{
    errno = 0;
    // rename replaces an existing file of the new name without asking, so a caller who must keep
    // that file has to check beforehand. The exception names the old path, even when the new one
    // caused the failure.
    if (lpszOldName == nullptr || lpszNewName == nullptr || std::rename(lpszOldName, lpszNewName) != 0)
        CFileException::ThrowOsError(FileErrorFromErrno(lpszOldName == nullptr || lpszNewName == nullptr ? EINVAL : errno),
                                     lpszOldName);
}

} // namespace qv
