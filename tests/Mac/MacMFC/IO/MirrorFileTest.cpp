#include "Mac/MacMFC/IO/MirrorFile.h"

#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/IO/FullDiskSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

constexpr UINT kSaveFlags = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive;

QByteArray MirrorReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void MirrorWriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs body in a child process and returns its exit code (-1 when it did not
// exit normally). The child leaves with _exit: nothing of the test program
// runs down in it.
int RunInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exit codes of a save run in a child process.
constexpr int kSaved = 0;
constexpr int kOpenFailed = 100;
constexpr int kWriteFailedBase = 10; // + the cause
constexpr int kCloseFailedBase = 40; // + the cause

// Saves bytes to path through a mirror file, the way a document does.
int SaveReportingHow(const std::string& path, const QByteArray& bytes)
{
    CMirrorFile file;
    CFileException error;
    if (!file.Open(path.c_str(), kSaveFlags, &error))
        return kOpenFailed + error.m_cause;
    try {
        file.Write(bytes.constData(), UINT(bytes.size()));
    } catch (CFileException* e) {
        const int code = kWriteFailedBase + e->m_cause;
        e->Delete();
        file.Abort();
        return code;
    }
    try {
        file.Close();
    } catch (CFileException* e) {
        const int code = kCloseFailedBase + e->m_cause;
        e->Delete();
        return code;
    }
    return kSaved;
}

class MirrorFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        MirrorWriteAll(QPath("score.roz"), "the user's score");
    }

    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QString QPath(const char* name) const { return m_dir.path() + "/" + name; }
    QStringList Entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList Mirrors() const { return Entries().filter(".mirror-"); }

    QTemporaryDir m_dir;
};

TEST_F(MirrorFileTest, CloseSwapsTheMirrorIn)
{
    ::chmod(Path("score.roz").c_str(), 0640);
    CMirrorFile file;
    ASSERT_TRUE(file.Open(Path("score.roz").c_str(), kSaveFlags));
    EXPECT_STREQ(file.GetFilePath(), Path("score.roz").c_str());
    ASSERT_FALSE(file.GetMirrorName().IsEmpty());
    EXPECT_EQ(QFileInfo(file.GetMirrorName().ToQString()).absolutePath(), m_dir.path());

    file.Write("new contents", 12);
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "the user's score"); // untouched while writing
    file.Close();

    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "new contents");
    EXPECT_EQ(Entries(), QStringList{"score.roz"});
    struct stat status {};
    ASSERT_EQ(::stat(Path("score.roz").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(MirrorFileTest, AbortAndDestructionLeaveTheTarget)
{
    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(Path("score.roz").c_str(), kSaveFlags));
        file.Write("half", 4);
        file.Abort();
    }
    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(Path("score.roz").c_str(), kSaveFlags));
        file.Write("half", 4);
    } // neither closed nor aborted
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "the user's score");
    EXPECT_EQ(Entries(), QStringList{"score.roz"});
}

TEST_F(MirrorFileTest, ANewFileAppearsOnlyWhenItsSaveCloses)
{
    for (const bool bAbort : {true, false}) {
        SCOPED_TRACE(bAbort ? "aborted" : "closed");
        CMirrorFile created;
        ASSERT_TRUE(created.Open(Path("new.roz").c_str(), kSaveFlags));
        EXPECT_STREQ(created.GetFilePath(), Path("new.roz").c_str());
        EXPECT_FALSE(created.GetMirrorName().IsEmpty());
        created.Write("fresh", 5);
        created.Flush();
        // What a crash or a full disk would leave now: no file under the name.
        EXPECT_FALSE(QFileInfo::exists(QPath("new.roz")));
        if (bAbort)
            created.Abort();
        else
            created.Close();
    }
    EXPECT_EQ(MirrorReadAll(QPath("new.roz")), "fresh");
    EXPECT_EQ(Entries(), (QStringList{"new.roz", "score.roz"}));
    // A new file has the permissions any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(Path("new.roz").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u & ~mask);

    CMirrorFile read;
    ASSERT_TRUE(read.Open(Path("score.roz").c_str(), CFile::modeRead));
    EXPECT_TRUE(read.GetMirrorName().IsEmpty());
}

TEST_F(MirrorFileTest, RelativeNamesLinksAndNoTruncate)
{
    // A name without a folder is still saved through a mirror.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    {
        CMirrorFile file;
        const bool opened = file.Open("score.roz", kSaveFlags);
        QDir::setCurrent(previous);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(file.GetMirrorName().IsEmpty());
        file.Write("relative", 8);
        file.Close();
    }
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "relative");

    // A link keeps pointing at the file, which gets the new contents.
    ASSERT_TRUE(QFile::link(QPath("score.roz"), QPath("link.roz")));
    {
        CMirrorFile file;
        ASSERT_TRUE(file.Open(Path("link.roz").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::modeNoTruncate));
        file.Write("+kept", 5);
        file.Close();
    }
    EXPECT_TRUE(QFileInfo(QPath("link.roz")).isSymLink());
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "relative+kept");
}

TEST_F(MirrorFileTest, AFailedRenameIsReportedAndLeavesNoMirror)
{
    CMirrorFile file;
    ASSERT_TRUE(file.Open(Path("score.roz").c_str(), kSaveFlags));
    file.Write("new", 3);
    // The target turns into a folder that holds something: nothing can replace it.
    ASSERT_TRUE(QFile::remove(QPath("score.roz")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("score.roz/inside"));
    try {
        file.Close();
        ADD_FAILURE() << "close reported success";
    } catch (CFileException* e) {
        EXPECT_NE(e->m_cause, CFileException::none);
        EXPECT_STREQ(e->m_strFileName, Path("score.roz").c_str());
        e->Delete();
    }
    EXPECT_TRUE(QFileInfo(QPath("score.roz/inside")).isDir());
    EXPECT_TRUE(Mirrors().isEmpty());
}

TEST_F(MirrorFileTest, AReadOnlyFolderRefusesTheSaveAndKeepsTheFile)
{
    // The file may be written, its folder not: rewriting the file in place is
    // exactly what must not happen.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("locked"));
    MirrorWriteAll(QPath("locked/score.roz"), "the user's score");
    ::chmod(Path("locked/score.roz").c_str(), 0666);
    ::chmod(Path("locked").c_str(), 0555);
    ::chmod(m_dir.path().toUtf8().constData(), 0755);
    const std::string target = Path("locked/score.roz");

    const int result = RunInChild([&] {
        // The superuser writes anywhere: the save runs as an ordinary user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 99;
        return SaveReportingHow(target, "replacement");
    });
    ::chmod(Path("locked").c_str(), 0755);

    EXPECT_EQ(result, kOpenFailed + CFileException::accessDenied);
    EXPECT_EQ(MirrorReadAll(QPath("locked/score.roz")), "the user's score");
    EXPECT_EQ(QDir(QPath("locked")).entryList(QDir::Files | QDir::Hidden), QStringList{"score.roz"});
}

TEST_F(MirrorFileTest, AWriteThatFailsPartWayKeepsTheFile)
{
    const std::string target = Path("score.roz");
    struct Case {
        rlim_t limit;
        int size;
        int expected;
    };
    const Case cases[] = {
        // Stays in the stream's buffer until the close writes it out.
        {1000, 3000, kCloseFailedBase + CFileException::genericException},
        // Runs out while being written.
        {10000, 200000, kWriteFailedBase + CFileException::diskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const int result = RunInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN); // a file-size limit fails the write instead of ending the process
            const rlimit limit{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return SaveReportingHow(target, QByteArray(c.size, 'x'));
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "the user's score");
        EXPECT_EQ(Entries(), QStringList{"score.roz"});
    }
}

TEST_F(MirrorFileTest, ASaveThatRunsOutOfRoomKeepsTheOldFileOrLeavesNone)
{
    // The saves happen in a folder of their own that has room for a few pages.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("full"));
    const std::string folder = Path("full");
    const std::string target = folder + "/score.roz";
    constexpr int kDamaged = 150;
    for (const bool bExisting : {true, false}) {
        SCOPED_TRACE(bExisting ? "existing file" : "new file");
        const int result = testing::RunWithLittleRoom(folder, 64 * 1024, [&](testing::LittleRoom) {
            const QByteArray original = "the user's score";
            if (bExisting) {
                QFile file(QString::fromStdString(target));
                if (!file.open(QIODevice::WriteOnly) || file.write(original) != original.size())
                    return 97;
            }
            const int saved = SaveReportingHow(target, QByteArray(200000, 'x'));
            const QStringList left = QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
            const bool bIntact = bExisting ? MirrorReadAll(QString::fromStdString(target)) == original
                                                 && left == QStringList{"score.roz"}
                                           : left.isEmpty();
            return bIntact ? saved : kDamaged;
        });
        EXPECT_EQ(result, kWriteFailedBase + CFileException::diskFull);
        QFile::remove(QString::fromStdString(target));
    }
}

TEST_F(MirrorFileTest, AReadOnlyFileIsRefusedLikeAWriteToIt)
{
    // The user's own file, made read-only, in a folder the user may write.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("shared"));
    const std::string target = Path("shared/score.roz");
    MirrorWriteAll(QPath("shared/score.roz"), "the user's score");
    ::chmod(Path("shared").c_str(), 0777);
    ::chmod(m_dir.path().toUtf8().constData(), 0755);
    const bool bSuperuser = ::geteuid() == 0;
    if (bSuperuser) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    ::chmod(target.c_str(), 0444);

    for (const UINT nFlags : {kSaveFlags, kSaveFlags | CFile::modeNoTruncate}) {
        SCOPED_TRACE(nFlags);
        const int result = RunInChild([&] {
            // The superuser writes anything: the save runs as the file's owner.
            if (bSuperuser && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 99;
            CMirrorFile file;
            CFileException error;
            return file.Open(target.c_str(), nFlags, &error) ? kSaved : kOpenFailed + error.m_cause;
        });
        EXPECT_EQ(result, kOpenFailed + CFileException::accessDenied);
    }
    EXPECT_EQ(MirrorReadAll(QPath("shared/score.roz")), "the user's score");
    EXPECT_EQ(QDir(QPath("shared")).entryList(QDir::Files | QDir::Hidden), QStringList{"score.roz"});
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
}

TEST_F(MirrorFileTest, TheSavedFileKeepsItsOwnerAndGroup)
{
    // Another user's file in a shared folder, saved by the superuser (only
    // the superuser may give a file away; ordinary users keep their own).
    const std::string target = Path("score.roz");
    const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? 65534 : ::getegid();
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    ::chmod(target.c_str(), 0664);

    ASSERT_EQ(SaveReportingHow(target, "saved by another"), kSaved);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(status.st_mode & 0777, 0664u);
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "saved by another");
}

TEST_F(MirrorFileTest, ASaveKilledMidWayKeepsTheFileAndItsMirrorIsClearedNextTime)
{
    const std::string target = Path("score.roz");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
        CMirrorFile file;
        if (file.Open(target.c_str(), kSaveFlags)) {
            file.Write("half of a new", 13);
            file.Flush();
        }
        const char byte = 1;
        (void)::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(Mirrors().size(), 1);

    // A save running at the same time leaves the other save's mirror alone.
    EXPECT_EQ(SaveReportingHow(target, "saved meanwhile"), kSaved);
    EXPECT_EQ(Mirrors().size(), 1);

    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "saved meanwhile");
    EXPECT_EQ(Mirrors().size(), 1); // left behind by the killed save

    CMirrorFile next;
    ASSERT_TRUE(next.Open(target.c_str(), kSaveFlags));
    EXPECT_EQ(Mirrors(), QStringList{QFileInfo(next.GetMirrorName().ToQString()).fileName()});
    next.Write("next", 4);
    next.Close();
    EXPECT_EQ(Entries(), QStringList{"score.roz"});
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "next");
}

TEST_F(MirrorFileTest, StaleMirrorsBelongToTheirTargetByExactName)
{
    MirrorWriteAll(QPath("Score.roz"), "another score");
    MirrorWriteAll(QPath(".Score.roz.mirror-abc123"), "stale");

    EXPECT_EQ(SaveReportingHow(Path("score.roz"), "lower"), kSaved);
    EXPECT_EQ(Mirrors(), QStringList{".Score.roz.mirror-abc123"});

    EXPECT_EQ(SaveReportingHow(Path("Score.roz"), "upper"), kSaved);
    EXPECT_TRUE(Mirrors().isEmpty());
    EXPECT_EQ(MirrorReadAll(QPath("score.roz")), "lower");
    EXPECT_EQ(MirrorReadAll(QPath("Score.roz")), "upper");
}

} // namespace
} // namespace qv
