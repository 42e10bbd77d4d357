/*
 * Exercises CFile against real files in a temporary folder, a resource embedded in the program and
 * the /dev/full device. What CFile writes is read back through Qt's QFile, and prepared input is
 * written through it too, so a fault in CFile can't hide itself by being on both sides. Failures
 * are checked in two forms, a filled CFileException after a FALSE return and a thrown pointer that
 * the catcher frees with Delete. In the throwing tests, ADD_FAILURE right after the call catches
 * the case where nothing was thrown.
 */
#include "Mac/MacMFC/IO/File.h"

#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/WinApi/LastError.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <string>

namespace qv {
namespace {

// Gives a marker instead of an empty array when the file can't be opened, so a missing file and an
// empty one compare differently.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed assertion here leaves only this helper, and the calling test goes on. The QFile closes
// on return, so the bytes are on file before a CFile opens the same path.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test gets a fresh folder of its own, deleted with the fixture. When the folder could not be
// made, the assertion in SetUp keeps the test body from running.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Returns a temporary string: Path("x").c_str() is valid only within the full expression that
    // uses it, so tests that need the name for longer keep a copy.
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QString QPath(const char* name) const { return m_dir.path() + "/" + name; }

    QTemporaryDir m_dir;
};

// Opens the stream modes to the test.
class CModeFile : public CFile {
public:
    using CFile::StreamMode;
};

TEST(FileModes, OpenFlagsGiveTheirStreamModes)
{
    struct Case {
        UINT flags;
        const char* mode;
    };
    // Read-write gives "a+" both without modeCreate and with modeCreate plus modeNoTruncate, so
    // existing contents survive. Share flags add nothing to the mode, and the value 3 gives an
    // empty string.
    const Case cases[] = {
        {CFile::modeRead, "r"},
        {CFile::modeWrite, "w"},
        {CFile::modeReadWrite, "a+"},
        {CFile::modeWrite | CFile::modeCreate | CFile::typeBinary, "w+b"},
        {CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate, "a+"},
        {CFile::modeRead | CFile::shareDenyWrite | CFile::typeText, "r"},
        {3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_STREQ(CModeFile::StreamMode(c.flags), c.mode);
    }
}

TEST_F(FileTest, WritesReadsAndSeeksAStream)
{
    const std::string path = Path("ten.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        EXPECT_STREQ(file.GetFilePath(), path.c_str());
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetPosition(), 10u);
        file.Close();
        EXPECT_TRUE(file.GetFilePath().IsEmpty());
    }

    CFile file(path.c_str(), CFile::modeRead | CFile::typeBinary);
    EXPECT_EQ(file.GetLength(), 10u);
    // Four back from the end of ten bytes is position 6, which leaves "6789" to read.
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    // Zeroed and longer than the four bytes that arrive, so the text is terminated for the string
    // comparison below.
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 4u); // a short read at the end is no error
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.Seek(2, CFile::begin), 2u);
    // Relative to the position 2 just set: 2 + 3 = 5, where the digit is '5'.
    EXPECT_EQ(file.Seek(3, CFile::current), 5u);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '5');
}

TEST_F(FileTest, ModesKeepOrReplaceWhatIsThere)
{
    WriteAll(QPath("keep"), "old");
    // No seek is made before the write, yet "+new" must land behind "old".
    CFile keep(Path("keep").c_str(), CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
    keep.Write("+new", 4);
    keep.Close();
    EXPECT_EQ(ReadAll(QPath("keep")), "old+new");

    WriteAll(QPath("replace"), "old contents");
    // Without modeNoTruncate the twelve old bytes go at once, so no tail of them may follow "new".
    CFile replace(Path("replace").c_str(), CFile::modeWrite | CFile::modeCreate);
    replace.Write("new", 3);
    replace.Close();
    EXPECT_EQ(ReadAll(QPath("replace")), "new");

    // Reading and writing without modeCreate appends, and makes a missing file.
    CFile append(Path("made").c_str(), CFile::modeReadWrite);
    append.Write("ab", 2);
    // In append mode a seek doesn't move where writes go: "cd" still lands behind "ab" instead of
    // over it.
    append.Seek(0, CFile::begin);
    append.Write("cd", 2);
    append.Close();
    EXPECT_EQ(ReadAll(QPath("made")), "abcd");
}

TEST_F(FileTest, ReversedReadAndWrite)
{
    const std::string path = Path("rev");
    const unsigned char forward[] = {1, 2, 3, 4};
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    out.WriteReversed(forward, 4);
    // Writing the same array again in plain order shows that the reversal left the caller's bytes
    // alone.
    out.Write(forward, 4);
    out.Close();
    EXPECT_EQ(ReadAll(QString::fromStdString(path)), QByteArray("\x04\x03\x02\x01\x01\x02\x03\x04", 8));

    CFile in(path.c_str(), CFile::modeRead);
    unsigned char bytes[4] = {};
    // Skips the reversed half. The bytes from offset 4 are 1 2 3 4, so reading them reversed gives
    // 4 first and 1 last.
    in.Seek(4, CFile::begin);
    EXPECT_EQ(in.ReadReversed(bytes, 4), 4u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[3], 1);
}

TEST(FileResource, ReadsTheEmbeddedBundle)
{
    // The ":/" prefix names a Qt resource, which has no file on disk behind it.
    const char* name = ":/test/translations/macmfc_test_de.qm";
    QFile reference(name);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    const QByteArray expected = reference.readAll();
    ASSERT_GT(expected.size(), 8);

    CFile file;
    ASSERT_TRUE(file.Open(name, CFile::modeRead));
    EXPECT_EQ(file.GetLength(), ULONGLONG(expected.size()));
    EXPECT_EQ(file.Seek(-4, CFile::end), ULONGLONG(expected.size() - 4));
    char tail[4];
    EXPECT_EQ(file.Read(tail, 4), 4u);
    // The tail has no terminator, so it is compared by its length of four.
    EXPECT_EQ(QByteArray(tail, 4), expected.right(4));
    EXPECT_EQ(file.GetPosition(), ULONGLONG(expected.size()));

    EXPECT_STREQ(file.GetFilePath(), name);
    file.Close();
    EXPECT_STREQ(file.GetFilePath(), name); // a resource keeps its name
    EXPECT_FALSE(file.Open(":/test/no-such-resource", CFile::modeRead));
}

TEST_F(FileTest, OpenFailuresCarryTheirCause)
{
    WriteAll(QPath("plain"), "x");
    const std::string longName(MAX_PATH, 'n');
    // Short enough itself, but too long once the folder is put in front.
    const std::string longRelative(MAX_PATH - 2, 'r');
    struct Case {
        std::string name;
        UINT flags;
        int cause;
        LONG osError;
    };
    // The last column holds Windows error numbers: 2 file not found, 3 path not found, 5 access
    // denied, 206 name too long. "plain/below" gives 3 and not 2 because a file stands where a
    // folder is needed.
    const Case cases[] = {
        {Path("missing"), CFile::modeRead, CFileException::fileNotFound, 2},
        {Path("plain") + "/below", CFile::modeRead, CFileException::badPath, 3},
        {m_dir.path().toStdString(), CFile::modeWrite | CFile::modeCreate, CFileException::accessDenied, 5},
        {longName, CFile::modeRead, CFileException::badPath, 206},
        {longRelative, CFile::modeRead, CFileException::badPath, 206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 80));
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.name.c_str(), c.flags, &error));
        EXPECT_EQ(error.m_cause, c.cause);
        EXPECT_EQ(error.m_lOsError, c.osError);
        // The error carries the name as the caller passed it, also for the relative name whose
        // full path was too long.
        EXPECT_STREQ(error.m_strFileName, c.name.c_str());

        try {
            // The same failure through the constructor, which has no return value and must throw.
            CFile thrown(c.name.c_str(), c.flags);
            ADD_FAILURE() << "no exception";
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, c.cause);
            e->Delete();
        }
    }
}

TEST_F(FileTest, ReadingAFolderFailsInsteadOfLookingEmpty)
{
    // Opening the folder succeeds; only the read fails. The constructor stands outside the try
    // block, so a throw from it would fail the test.
    CFile folder(m_dir.path().toUtf8().constData(), CFile::modeRead);
    char buffer[4];
    try {
        folder.Read(buffer, sizeof buffer);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::accessDenied);
        e->Delete();
    }
}

TEST(FileErrors, EveryErrnoIsAFailure)
{
    // Starts at 0, so even a failure that left errno unset must not turn into "no error".
    for (int nErrno = 0; nErrno < 134; ++nErrno) {
        SCOPED_TRACE(nErrno);
        const LONG lOsError = FileErrorFromErrno(nErrno);
        EXPECT_NE(lOsError, 0);
        EXPECT_NE(CFileException::OsErrorToException(lOsError), CFileException::none);
    }
    EXPECT_EQ(CFileException::OsErrorToException(FileErrorFromErrno(ENOSPC)), CFileException::diskFull);
}

TEST(FileErrors, FailedFlushAndCloseThrow)
{
    // Every write to this device fails with "no space left".
    CFile flushed("/dev/full", CFile::modeWrite);
    flushed.Write("buffered", 8); // still in the stream's buffer
    try {
        flushed.Flush();
        ADD_FAILURE() << "flush reported success";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        e->Delete();
    }
    flushed.Abort();

    CFile closed("/dev/full", CFile::modeWrite);
    closed.Write("buffered", 8);
    try {
        // The eight bytes are still buffered, so closing is the first moment the full device can
        // be noticed.
        closed.Close();
        ADD_FAILURE() << "close reported success";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        EXPECT_STREQ(e->m_strFileName, "/dev/full");
        e->Delete();
    }
    closed.Close(); // closing again has nothing left to do
}

TEST_F(FileTest, DuplicatesShareOneStreamClosedOnce)
{
    const std::string path = Path("dup");
    auto original = std::make_unique<CFile>(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    // Duplicate hands back an object the caller owns.
    std::unique_ptr<CFile> duplicate(original->Duplicate());
    original->Write("ab", 2);
    original->Close(); // the duplicate still writes through the stream
    duplicate->Write("cd", 2);
    // Destroying the closed original must not touch the shared stream, which the duplicate has yet
    // to close.
    original.reset();
    duplicate->Close();
    EXPECT_EQ(ReadAll(QString::fromStdString(path)), "abcd");
}

TEST_F(FileTest, StatusOfOpenAndNamedFiles)
{
    WriteAll(QPath("abc"), "12345");
    const std::string path = Path("abc");

    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_STREQ(status.m_szFullName, path.c_str());
    EXPECT_EQ(status.m_attribute, 0);
    EXPECT_NE(status.m_mtime.GetTime(), 0);

    // Wildcard characters and case are taken literally.
    EXPECT_FALSE(CFile::GetStatus(Path("a?c").c_str(), status));
    // Holds only where the file system tells upper from lower case, since "abc" exists.
    EXPECT_FALSE(CFile::GetStatus(Path("ABC").c_str(), status));
    EXPECT_FALSE(CFile::GetStatus(std::string(MAX_PATH, 'n').c_str(), status));

    CFile file(path.c_str(), CFile::modeRead);
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_STREQ(status.m_szFullName, path.c_str());
    EXPECT_NE(status.m_ctime.GetTime(), 0);
}

TEST_F(FileTest, RemoveAndRenameReportFailures)
{
    WriteAll(QPath("from"), "x");
    CFile::Rename(Path("from").c_str(), Path("to").c_str());
    EXPECT_EQ(ReadAll(QPath("to")), "x");
    CFile::Remove(Path("to").c_str());
    EXPECT_FALSE(QFile::exists(QPath("to")));

    try {
        CFile::Remove(Path("to").c_str());
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_STREQ(e->m_strFileName, Path("to").c_str());
        e->Delete();
    }
    try {
        // "to" was removed above, so the source is missing, and the error names the source rather
        // than the new name.
        CFile::Rename(Path("to").c_str(), Path("from").c_str());
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_STREQ(e->m_strFileName, Path("to").c_str());
        e->Delete();
    }
}

} // namespace
} // namespace qv
