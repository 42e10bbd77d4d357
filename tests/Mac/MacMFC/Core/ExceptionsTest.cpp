/*
 * Exercises the exception classes and the TRY macros: message texts, the mapping from OS error
 * numbers to causes, the throw functions, and the chain of link records behind the TRY blocks.
 * Exceptions travel as heap pointers. A plain catch therefore has to call Delete itself, while a
 * TRY block deletes what it caught when the block ends, unless the handler throws it on. Each
 * thread has its own chain of open records, and the ownership tests watch it through LinkTop while
 * a counting exception reports its own destruction. Several tests expect the chain to be empty at
 * their end, so a record left open by one would upset the next.
 */
#include "Mac/MacMFC/Core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace qv {
namespace {

// Counts destructions so tests can see who deletes an exception, and when.
class CCountedException : public CException {
public:
    // The counter is borrowed, not owned: the destructor writes through the pointer, so the int
    // must outlive the exception.
    explicit CCountedException(int* pnDestroyed)
        : m_pnDestroyed(pnDestroyed)
    {
    }
    ~CCountedException() override { ++*m_pnDestroyed; }

private:
    int* m_pnDestroyed;
};

// Gives the innermost open record of the calling thread, or null when no block is open. The
// records in these tests live on the stack, so the pointer is good only while its block is open.
AFX_EXCEPTION_LINK* LinkTop()
{
    return AfxGetExceptionContext()->m_pLinkTop;
}

// ---------------------------------------------------------------- messages

TEST(FileException, MessageIsTheCauseTextWithItsHelpContext)
{
    struct Case {
        int cause;
        const char* fileName;
        const char* message;
    };
    // Empty, null and real file names are mixed in to show that the name has no influence on the
    // text.
    const Case cases[] = {
        {CFileException::fileNotFound, "", "File was not found"},
        {CFileException::none, nullptr, "No error"},
        {CFileException::accessDenied, "/tmp/score.roz", "Access denied"},
        {CFileException::endOfFile, "part.mid", "The end of file occurred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        CFileException e(c.cause, -1, c.fileName);
        char buffer[100];
        // The fill makes a missing terminator show up, which leftover zero bytes could hide.
        std::memset(buffer, 'x', sizeof buffer);
        UINT nHelpContext = 7;
        EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &nHelpContext));
        EXPECT_STREQ(buffer, c.message);
        // The help context is a fixed base plus the cause, so a cause of 2 would give 61858.
        EXPECT_EQ(nHelpContext, 61856u + UINT(c.cause));
    }
}

TEST(FileException, MessageIsCutToTheBuffer)
{
    CFileException e(CFileException::fileNotFound);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);

    // The size includes the terminator: 5 leaves room for the four characters of "File", and the
    // byte at index 5 keeps its fill.
    EXPECT_TRUE(e.GetErrorMessage(buffer, 5));
    EXPECT_STREQ(buffer, "File");
    EXPECT_EQ(buffer[5], 'x');

    // A size of 1 holds the terminator alone. Index 1 still has the 'i' of the previous call,
    // which proves that nothing was written past the limit.
    EXPECT_TRUE(e.GetErrorMessage(buffer, 1));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'i');

    UINT nHelpContext = 7;
    // With no room or no buffer the call fails before it sets the help context, so the 7 survives.
    EXPECT_FALSE(e.GetErrorMessage(buffer, 0, &nHelpContext));
    EXPECT_FALSE(e.GetErrorMessage(nullptr, 8, &nHelpContext));
    EXPECT_EQ(nHelpContext, 7u);
}

TEST(Exception, OtherKindsCarryNoMessage)
{
    CException base;
    CUserException user;
    // The cast gives both list elements the same type, which the braced list needs for its type to
    // be deduced.
    for (CException* pException : {&base, static_cast<CException*>(&user)}) {
        char buffer[4] = "abc";
        UINT nHelpContext = 7;
        // These kinds return FALSE but still write: the buffer becomes an empty string and the
        // help context 0.
        EXPECT_FALSE(pException->GetErrorMessage(buffer, sizeof buffer, &nHelpContext));
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(nHelpContext, 0u);
        EXPECT_EQ(pException->ReportError(), 0);
        EXPECT_FALSE(pException->GetErrorMessage(nullptr, 4, nullptr));
    }

    CArchiveException archive(CArchiveException::badClass, "a.roz");
    char buffer[4] = "abc";
    UINT nHelpContext = 7;
    // An archive exception also returns FALSE but leaves both outputs alone, so a caller can't
    // rely on an empty string after a failure.
    EXPECT_FALSE(archive.GetErrorMessage(buffer, sizeof buffer, &nHelpContext));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(nHelpContext, 7u);
}

// -------------------------------------------------------- OS error mapping

TEST(FileException, OsErrorsMapToCauses)
{
    struct Case {
        LONG lOsError;
        int cause;
    };
    // Several OS numbers share one cause. Numbers without a cause of their own, such as 87, 1117
    // and the negative -1, end up as genericException, while 0 alone means none.
    const Case cases[] = {
        {0, CFileException::none},
        {2, CFileException::fileNotFound},        {107, CFileException::fileNotFound},
        {3, CFileException::badPath},             {267, CFileException::badPath},
        {4, CFileException::tooManyOpenFiles},    {113, CFileException::tooManyOpenFiles},
        {5, CFileException::accessDenied},        {999, CFileException::accessDenied},
        {11, CFileException::invalidFile},        {193, CFileException::invalidFile},
        {16, CFileException::removeCurrentDir},   {145, CFileException::removeCurrentDir},
        {62, CFileException::directoryFull},
        {24, CFileException::badSeek},            {132, CFileException::badSeek},
        {20, CFileException::hardIO},             {997, CFileException::hardIO},
        {32, CFileException::sharingViolation},
        {33, CFileException::lockViolation},      {167, CFileException::lockViolation},
        {39, CFileException::diskFull},           {112, CFileException::diskFull},
        {38, CFileException::endOfFile},
        {1, CFileException::genericException},    {87, CFileException::genericException},
        {1117, CFileException::genericException}, {-1, CFileException::genericException},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(c.lOsError), c.cause) << "OS error " << c.lOsError;
}

TEST(FileException, ThrowOsErrorThrowsOnlyForAnError)
{
    EXPECT_NO_THROW(CFileException::ThrowOsError(0, "a.roz"));

    struct Case {
        LONG lOsError;
        int cause;
    };
    for (const Case& c : {Case{2, CFileException::fileNotFound}, Case{87, CFileException::genericException}}) {
        try {
            CFileException::ThrowOsError(c.lOsError, "a.roz");
            // Reached only if the call returned; without it a missing throw would pass unnoticed.
            ADD_FAILURE() << "nothing thrown for " << c.lOsError;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, c.cause);
            // The OS number is kept beside the cause because the mapping loses it: 1 and 87 both
            // become genericException.
            EXPECT_EQ(e->m_lOsError, c.lOsError);
            EXPECT_STREQ(e->m_strFileName, "a.roz");
            e->Delete();
        }
    }
}

// --------------------------------------------------------- throw functions

TEST(Exception, ThrowFunctionsThrowHeapObjectsOfTheirKind)
{
    try {
        AfxThrowFileException(CFileException::diskFull);
    } catch (CException* e) {
        // The catch is by base pointer, so the kind is checked before the static_cast below relies
        // on it.
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        auto* pFileException = static_cast<CFileException*>(e);
        EXPECT_EQ(pFileException->m_cause, CFileException::diskFull);
        // Left-out arguments show up as OS error -1 and an empty file name.
        EXPECT_EQ(pFileException->m_lOsError, -1);
        EXPECT_TRUE(pFileException->m_strFileName.IsEmpty());
        e->Delete();
    }

    try {
        AfxThrowArchiveException(CArchiveException::badIndex, "b.roz");
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
        EXPECT_STREQ(e->m_strFileName, "b.roz");
        e->Delete();
    }

    try {
        AfxThrowUserException();
    } catch (CException* e) {
        // Comparing the records pins the exact class; IsKindOf on the next line would accept a
        // derived class too.
        EXPECT_EQ(e->GetRuntimeClass(), RUNTIME_CLASS(CUserException));
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CSimpleException)));
        EXPECT_TRUE(e->m_bAutoDelete);
        e->Delete();
    }
}

TEST(Exception, DeleteHonoursTheAutoDeleteFlag)
{
    int nDestroyed = 0;
    auto* pException = new CCountedException(&nDestroyed);
    // With the flag off, Delete leaves the object alive, so the pointer may still be used and the
    // flag switched back on.
    pException->m_bAutoDelete = FALSE;
    pException->Delete();
    EXPECT_EQ(nDestroyed, 0);
    pException->m_bAutoDelete = TRUE;
    pException->Delete();
    EXPECT_EQ(nDestroyed, 1);
}

// -------------------------------------------------------------- TRY blocks

TEST(TryBlock, HandlerOwnsTheExceptionUntilTheBlockEnds)
{
    int nDestroyed = 0;
    int nHandled = 0;
    TRY
    {
        THROW(new CCountedException(&nDestroyed));
    }
    // Handlers are tried in order by kind. The counting exception derives straight from
    // CException, so this one is passed over and AND_CATCH takes it.
    CATCH(CFileException, e)
    {
        ADD_FAILURE() << "wrong handler";
    }
    AND_CATCH(CException, e)
    {
        ++nHandled;
        EXPECT_EQ(nDestroyed, 0);
        // The record stays on top during the handler and holds the exception, which ties the
        // object's lifetime to the block.
        EXPECT_EQ(LinkTop()->m_pException, e);
    }
    END_CATCH
    EXPECT_EQ(nHandled, 1);
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(LinkTop(), nullptr);
}

// The inner record points back to the outer one. Closing the inner block must put the outer record
// on top again, or the chain would lead to a record that no longer exists.
TEST(TryBlock, NestedBlocksRestoreTheEnclosingRecord)
{
    AFX_EXCEPTION_LINK* pOuter = nullptr;
    TRY
    {
        pOuter = LinkTop();
        ASSERT_NE(pOuter, nullptr);
        TRY
        {
            EXPECT_EQ(LinkTop()->m_pLinkPrev, pOuter);
            AfxThrowUserException();
        }
        CATCH(CUserException, e)
        {
        }
        END_CATCH
        EXPECT_EQ(LinkTop(), pOuter);
    }
    CATCH(CException, e)
    {
        ADD_FAILURE() << "the inner block let its exception out";
    }
    END_CATCH
    EXPECT_EQ(LinkTop(), nullptr);
}

// No inner handler fits, so the exception passes through. The inner block has to drop its record
// on the way out but must not delete the exception, which the outer handler still uses.
TEST(TryBlock, UncaughtExceptionLeavesTheBlockAndPopsItsRecord)
{
    int nDestroyed = 0;
    TRY
    {
        TRY
        {
            THROW(new CCountedException(&nDestroyed));
        }
        CATCH(CFileException, e)
        {
            ADD_FAILURE() << "wrong handler";
        }
        END_CATCH
        ADD_FAILURE() << "the exception did not leave the inner block";
    }
    CATCH(CException, e)
    {
        // A null predecessor means that the outer record is alone on the chain, so the inner one
        // is already gone.
        EXPECT_EQ(LinkTop()->m_pLinkPrev, nullptr);
        EXPECT_EQ(nDestroyed, 0);
    }
    END_CATCH
    EXPECT_EQ(nDestroyed, 1);
}

TEST(TryBlock, RethrownExceptionSurvivesForTheOuterHandler)
{
    // Rethrowing from a handler, either way, hands the exception on alive;
    // the sanitised build reports a use after free otherwise.
    for (bool bThrowLast : {true, false}) {
        int nDestroyed = 0;
        CException* pOuterCaught = nullptr;
        TRY
        {
            TRY
            {
                THROW(new CCountedException(&nDestroyed));
            }
            CATCH(CException, e)
            {
                // THROW_LAST and THROW(e) must behave alike: the inner block closes without
                // deleting the object it is passing on.
                if (bThrowLast)
                    THROW_LAST();
                THROW(e);
            }
            END_CATCH
        }
        CATCH(CException, e)
        {
            pOuterCaught = e;
            EXPECT_EQ(nDestroyed, 0);
            // The flag has to be on here, or the outer block would never delete the exception and
            // the count below would stay 0.
            EXPECT_EQ(e->m_bAutoDelete, TRUE);
        }
        // The exception is gone after this, so the saved pointer is only compared with null and
        // never followed.
        END_CATCH
        EXPECT_NE(pOuterCaught, nullptr);
        EXPECT_EQ(nDestroyed, 1);
        EXPECT_EQ(LinkTop(), nullptr);
    }
}

TEST(TryBlock, ExplicitCleanupIsNotRepeatedByTheRecord)
{
    // Records are used here without the macros: constructing one is enough to link it on top of
    // the chain.
    AFX_EXCEPTION_LINK outer;
    {
        AFX_EXCEPTION_LINK inner;
        EXPECT_EQ(LinkTop(), &inner);
        AfxTryCleanup();
        EXPECT_EQ(LinkTop(), &outer);
    }
    // The destructor of inner has run by now. Had it popped a second time after the explicit
    // cleanup, outer would be missing from the chain.
    EXPECT_EQ(LinkTop(), &outer);
    AfxTryCleanup();
    EXPECT_EQ(LinkTop(), nullptr);
    AfxTryCleanup(); // nothing open: no effect
    EXPECT_EQ(LinkTop(), nullptr);
}

TEST(TryBlock, EachThreadKeepsItsOwnChain)
{
    TRY
    {
        AFX_EXCEPTION_LINK* pMainTop = LinkTop();
        AFX_EXCEPTION_LINK* pWorkerTopBefore = pMainTop;
        AFX_EXCEPTION_LINK* pWorkerTopAfter = pMainTop;
        bool bWorkerCaught = false;
        std::thread worker([&] {
            // The variable starts as the main thread's non-null top, so a null afterwards proves
            // both that the worker wrote it and that its chain began empty.
            pWorkerTopBefore = LinkTop();
            TRY
            {
                AfxThrowFileException(CFileException::hardIO);
            }
            CATCH(CFileException, e)
            {
                // The worker's record has no predecessor although the main thread has a block open
                // at the same time.
                bWorkerCaught = LinkTop()->m_pLinkPrev == nullptr;
            }
            END_CATCH
            pWorkerTopAfter = LinkTop();
        });
        worker.join();
        EXPECT_EQ(pWorkerTopBefore, nullptr);
        EXPECT_TRUE(bWorkerCaught);
        EXPECT_EQ(pWorkerTopAfter, nullptr);
        EXPECT_EQ(LinkTop(), pMainTop);
    }
    CATCH(CException, e)
    {
        ADD_FAILURE() << "the worker's exception reached the main thread";
    }
    END_CATCH
}

} // namespace
} // namespace qv
