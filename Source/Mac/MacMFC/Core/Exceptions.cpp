/*
 * Builds and throws the library's exceptions and keeps track of which TRY block owns a caught one.
 * Win32 error codes are turned into causes through a table, and a cause in turn selects the
 * message text. Exceptions are allocated with new and thrown by pointer; the CATCH macro stores
 * the pointer in the block's link, and popping that link deletes it. The links form a chain per
 * thread, so a rethrow must first take the exception out of its link, or unwinding would delete an
 * object still in flight.
 */
#include "Mac/MacMFC/Core/Exceptions.h"

#include "Mac/MacMFC/App/AppState.h"

#include <cstring>

namespace qv {

namespace {

// The first of the fifteen file-exception messages; cause n has id + n.
constexpr UINT kFileExceptionMessageBase = 61856;
// "The file is unnamed"
constexpr UINT kUnnamedFileText = 61446;

// The text of nIDS with %1 filled by lpsz1; rString is left as it is when the
// id has no text.
struct OsErrorCause {
    LONG lOsError;
    int cause;
};

// Searched from the top, and the first match wins, so a code entered twice would take its earlier
// cause. Order otherwise has no meaning; the rows are grouped by cause.
constexpr OsErrorCause kOsErrorCauses[] = {
    {0, CFileException::none},
    {2, CFileException::fileNotFound}, {6, CFileException::fileNotFound},
    {18, CFileException::fileNotFound}, {107, CFileException::fileNotFound},
    {3, CFileException::badPath}, {15, CFileException::badPath}, {17, CFileException::badPath},
    {34, CFileException::badPath}, {52, CFileException::badPath}, {53, CFileException::badPath},
    {55, CFileException::badPath}, {67, CFileException::badPath}, {70, CFileException::badPath},
    {85, CFileException::badPath}, {111, CFileException::badPath}, {123, CFileException::badPath},
    {124, CFileException::badPath}, {125, CFileException::badPath}, {144, CFileException::badPath},
    {154, CFileException::badPath}, {161, CFileException::badPath}, {206, CFileException::badPath},
    {208, CFileException::badPath}, {267, CFileException::badPath},
    {4, CFileException::tooManyOpenFiles}, {36, CFileException::tooManyOpenFiles},
    {68, CFileException::tooManyOpenFiles}, {113, CFileException::tooManyOpenFiles},
    {5, CFileException::accessDenied}, {12, CFileException::accessDenied},
    {19, CFileException::accessDenied}, {29, CFileException::accessDenied},
    {54, CFileException::accessDenied}, {58, CFileException::accessDenied},
    {64, CFileException::accessDenied}, {65, CFileException::accessDenied},
    {71, CFileException::accessDenied}, {80, CFileException::accessDenied},
    {82, CFileException::accessDenied}, {86, CFileException::accessDenied},
    {170, CFileException::accessDenied}, {183, CFileException::accessDenied},
    {999, CFileException::accessDenied},
    {11, CFileException::invalidFile}, {26, CFileException::invalidFile},
    {60, CFileException::invalidFile}, {66, CFileException::invalidFile},
    {114, CFileException::invalidFile}, {182, CFileException::invalidFile},
    {191, CFileException::invalidFile}, {193, CFileException::invalidFile},
    {16, CFileException::removeCurrentDir}, {145, CFileException::removeCurrentDir},
    {62, CFileException::directoryFull},
    {24, CFileException::badSeek}, {25, CFileException::badSeek}, {27, CFileException::badSeek},
    {30, CFileException::badSeek}, {131, CFileException::badSeek}, {132, CFileException::badSeek},
    {20, CFileException::hardIO}, {21, CFileException::hardIO}, {22, CFileException::hardIO},
    {23, CFileException::hardIO}, {57, CFileException::hardIO}, {59, CFileException::hardIO},
    {88, CFileException::hardIO}, {117, CFileException::hardIO}, {995, CFileException::hardIO},
    {996, CFileException::hardIO}, {997, CFileException::hardIO},
    {32, CFileException::sharingViolation},
    {33, CFileException::lockViolation}, {108, CFileException::lockViolation},
    {167, CFileException::lockViolation},
    {39, CFileException::diskFull}, {112, CFileException::diskFull},
    {38, CFileException::endOfFile},
};

// Points at link records that live on this thread's stack, so the chain is meaningless to another
// thread.
thread_local AFX_EXCEPTION_CONTEXT t_exceptionContext;

} // namespace

// ---------------------------------------------------------------- CException

IMPLEMENT_DYNAMIC(CException, CObject)

CException::CException()
    : m_bAutoDelete(TRUE)
{
}

CException::~CException() = default;

BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext != nullptr)
        *pnHelpContext = 0;
    // The buffer is emptied even though the result is FALSE, so a caller that shows it without
    // checking the result prints nothing instead of stale bytes.
    if (nMaxError != 0 && lpszError != nullptr)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT, UINT)
{
    return 0;
}

void CException::Delete()
{
    // The object must have come from new when the flag is set, and nobody may touch it after this
    // call. A flag of zero or below leaves the object to its owner.
    if (m_bAutoDelete > 0)
        delete this;
}

// ------------------------------------------------------------ CFileException

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, const char* lpszFileName)
    : m_cause(cause)
    , m_lOsError(lOsError)
    , m_strFileName(lpszFileName)
{
}

int CFileException::OsErrorToException(LONG lOsError)
{
    for (const OsErrorCause& entry : kOsErrorCauses) {
        if (entry.lOsError == lOsError)
            return entry.cause;
    }
    // Code 0 is in the table as none, so only codes that are not listed get here.
    return genericException;
}

void CFileException::ThrowOsError(LONG lOsError, const char* lpszFileName)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    // Without a usable buffer the help context is left unwritten too, unlike in the base version,
    // which sets it to 0.
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;

    // The message ids follow the order of the cause enum, so the two must change together.
    // Example: error 32 maps to sharingViolation, which is 11, giving id 61856 + 11 = 61867. The
    // same number serves as the help context.
    const UINT nMessageID = kFileExceptionMessageBase + UINT(m_cause);
    if (pnHelpContext != nullptr)
        *pnHelpContext = nMessageID;

    // Works on a copy, so the substitute text for an unnamed file never ends up in the exception's
    // own m_strFileName.
    CString strFileName = m_strFileName;
    if (strFileName.IsEmpty())
        strFileName.LoadString(kUnnamedFileText);

    CString strMessage;
    AfxFormatString1(strMessage, nMessageID, strFileName);
    // strncpy writes no terminating zero when the text fills the whole count, so the last byte is
    // set separately. With nMaxError 10, at most 9 bytes are copied and index 9 gets the zero;
    // longer messages are cut.
    std::strncpy(lpszError, strMessage, nMaxError - 1);
    lpszError[nMaxError - 1] = '\0';
    return TRUE;
}

// --------------------------------------------------------- CArchiveException

IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, const char* lpszArchiveName)
    : m_cause(cause)
    , m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(char*, UINT, UINT*) const
{
    return FALSE;
}

// ------------------------------------------- CSimpleException, CUserException

IMPLEMENT_DYNAMIC(CSimpleException, CException)

CSimpleException::CSimpleException()
    : m_bInitialized(FALSE)
    , m_bLoaded(FALSE)
    , m_szMessage{}
{
}

IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

// ---------------------------------------------------------- throw functions

void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName)
{
    // Allocated with new because Delete ends in delete this, and thrown as a pointer because the
    // CATCH macro catches class_name *.
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, const char* lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrowUserException()
{
    throw new CUserException;
}

// ----------------------------------------------------------- TRY-block links

AFX_EXCEPTION_CONTEXT* AfxGetExceptionContext()
{
    return &t_exceptionContext;
}

AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK()
    : m_pLinkPrev(t_exceptionContext.m_pLinkTop)
    , m_pException(nullptr)
{
    // The previous top was saved in m_pLinkPrev before this line replaces it. Links have to end in
    // the reverse order of their construction, which block scope gives them.
    t_exceptionContext.m_pLinkTop = this;
}

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK()
{
    // A block that already called AfxTryCleanup is off the chain; popping again
    // would take the enclosing block's record with it.
    if (t_exceptionContext.m_pLinkTop == this)
        AfxTryCleanup();
}

void AfxTryCleanup()
{
    AFX_EXCEPTION_LINK* pLinkTop = t_exceptionContext.m_pLinkTop;
    if (pLinkTop == nullptr)
        return;
    if (pLinkTop->m_pException != nullptr) {
        // Goes through Delete and not a plain delete, so an exception with its auto-delete flag
        // cleared survives the block.
        pLinkTop->m_pException->Delete();
        pLinkTop->m_pException = nullptr;
    }
    // Only unlinks the record, whose storage belongs to the TRY block. Each further call would pop
    // the next enclosing block, which is why the link's destructor first checks that it is still
    // on top.
    t_exceptionContext.m_pLinkTop = pLinkTop->m_pLinkPrev;
}

void AfxThrowLastCleanup()
{
    // The link itself stays on the chain; its destructor pops it during the unwinding and, finding
    // no exception, deletes nothing. This has to run before the throw.
    if (t_exceptionContext.m_pLinkTop != nullptr)
        t_exceptionContext.m_pLinkTop->m_pException = nullptr;
}

void AfxReleaseException(CException* pException)
{
    // Walks the whole chain, since an exception rethrown inside a handler and caught by a nested
    // TRY is held by two links at once. Clearing only the top one would let the outer link delete
    // it as well.
    for (AFX_EXCEPTION_LINK* pLink = t_exceptionContext.m_pLinkTop; pLink != nullptr; pLink = pLink->m_pLinkPrev) {
        if (pLink->m_pException == pException)
            pLink->m_pException = nullptr;
    }
}

} // namespace qv
