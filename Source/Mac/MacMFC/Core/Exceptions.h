// The class library's exception family, thrown by pointer and deleted by the
// code that catches it, and the TRY-block links that delete a caught
// exception when its block ends.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException();
    ~CException() override;

    // Writes the failure's message into lpszError (at most nMaxError bytes with
    // the terminating zero) and its help context; FALSE when there is none.
    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Exceptions show nothing themselves: the catcher reports the failure.
    virtual int ReportError(UINT nType = 0, UINT nMessageID = 0);

    // Deletes the exception unless its auto-delete flag is cleared.
    void Delete();

    BOOL m_bAutoDelete;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, const char* lpszFileName = nullptr);

    // The cause for a Win32 error code; genericException for codes it does not know.
    static int OsErrorToException(LONG lOsError);
    // Throws the file exception for lOsError; returns quietly when lOsError is 0.
    static void ThrowOsError(LONG lOsError, const char* lpszFileName = nullptr);

    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    LONG m_lOsError;      // -1 when no operating-system error led to the cause
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = none, const char* lpszArchiveName = nullptr);

    // Archive failures carry no message: the buffer is left as it is.
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

// An exception with a fixed message buffer; nothing fills it, so the message is empty.
class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    CSimpleException();

    BOOL m_bInitialized;
    BOOL m_bLoaded;
    char m_szMessage[128];
};

// The operation was abandoned and the user has already been told.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, const char* lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* lpszArchiveName = nullptr);
[[noreturn]] void AfxThrowUserException();

// The record of one open TRY block. Constructing it pushes it on the calling
// thread's chain; it leaves the chain, deleting its pending exception, when
// AfxTryCleanup pops it or, at the latest, when it is destroyed.
struct AFX_EXCEPTION_LINK {
    AFX_EXCEPTION_LINK* m_pLinkPrev; // the enclosing block's record, or null
    CException* m_pException;        // the exception caught in this block, or null

    AFX_EXCEPTION_LINK();
    ~AFX_EXCEPTION_LINK();
    AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
    AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;
};

// The chain of open TRY blocks of one thread: worker threads open TRY blocks
// of their own, so every thread keeps a separate chain.
struct AFX_EXCEPTION_CONTEXT {
    AFX_EXCEPTION_LINK* m_pLinkTop = nullptr;
};

AFX_EXCEPTION_CONTEXT* AfxGetExceptionContext();

// Pops the top record of the calling thread's chain and deletes its pending
// exception; does nothing when no TRY block is open.
void AfxTryCleanup();
// Hands the top record's pending exception back to the code that rethrows it.
void AfxThrowLastCleanup();
// Takes pException out of every open record that holds it, so that throwing it
// again does not delete it on the way out.
void AfxReleaseException(CException* pException);

template <class TException>
[[noreturn]] void AfxThrow(TException* pException)
{
    AfxReleaseException(pException);
    throw pException;
}

} // namespace qv

// TRY { ... } CATCH(CFileException, e) { ... } AND_CATCH(CException, e) { ... } END_CATCH
// A handler owns the caught exception through the block's record, which deletes
// it when the block ends: handlers neither delete it nor keep it beyond the block.
// THROW_LAST() rethrows the caught exception instead.
#define TRY                                                                        \
    {                                                                              \
        ::qv::AFX_EXCEPTION_LINK _afxExceptionLink;                                \
        try {

#define CATCH(class_name, e)                                                       \
        }                                                                          \
        catch (class_name * e)                                                     \
        {                                                                          \
            _afxExceptionLink.m_pException = e;

#define AND_CATCH(class_name, e) CATCH(class_name, e)

#define END_CATCH                                                                  \
        }                                                                          \
    }

#define THROW(e) ::qv::AfxThrow(e)

#define THROW_LAST()                                                               \
    do {                                                                           \
        ::qv::AfxThrowLastCleanup();                                               \
        throw;                                                                     \
    } while (false)
