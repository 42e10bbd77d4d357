/*
 * Runs CFileFind over a temporary folder with four files and one subfolder and checks which
 * entries a pattern finds and what is reported about them. A search takes two steps: FindFile
 * starts it, and FindNextFile then makes the next match current and tells whether another one
 * follows. The details of a match are therefore available after the first FindNextFile, even if
 * that call returns FALSE. One finder can run several searches in turn.
 */
#include "Mac/MacMFC/IO/FileFind.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace qv {
namespace {

class FileFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Two names share an extension, and "noext" has none, which separates "*.*" from a literal
        // match on a dot.
        for (const char* name : {"a.roz", "b.roz", "c.txt", "noext"}) {
            QFile file(m_dir.path() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    }

    std::string Pattern(const char* names) const { return (m_dir.path() + "/" + names).toStdString(); }

    // Every match of the pattern with the number of times it was visited, the
    // way callers loop: FindNextFile first, the last match after FALSE.
    std::map<std::string, int> Visit(const std::string& pattern)
    {
        std::map<std::string, int> visits;
        CFileFind finder;
        BOOL bMore = finder.FindFile(pattern.c_str());
        while (bMore) {
            // With two matches, FindFile and the first call here return TRUE and the second
            // returns FALSE with the last match current. The name must be counted after the call
            // whatever it returned.
            bMore = finder.FindNextFile();
            // The map sorts by name, so the comparison does not depend on the order in which the
            // folder lists its entries.
            ++visits[finder.GetFileName().ToStdString()];
        }
        return visits;
    }

    QTemporaryDir m_dir;
};

TEST_F(FileFindTest, VisitsEveryMatchOnce)
{
    using Visits = std::map<std::string, int>;
    EXPECT_EQ(Visit(Pattern("*.roz")), (Visits{{"a.roz", 1}, {"b.roz", 1}}));
    EXPECT_EQ(Visit(Pattern("?.txt")), (Visits{{"c.txt", 1}}));
    // "*.*" is every entry, with an extension or without.
    EXPECT_EQ(Visit(Pattern("*.*")),
              (Visits{{"a.roz", 1}, {"b.roz", 1}, {"c.txt", 1}, {"noext", 1}, {"sub", 1}}));
    // Names compare case-sensitively.
    EXPECT_TRUE(Visit(Pattern("*.ROZ")).empty());
    EXPECT_TRUE(Visit(Pattern("*.mid")).empty());
}

TEST_F(FileFindTest, DescribesTheMatch)
{
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(Pattern("c.*").c_str()));
    const std::string root = (m_dir.path() + "/").toStdString();
    EXPECT_STREQ(finder.GetRoot(), root.c_str());
    EXPECT_TRUE(finder.GetFileName().IsEmpty()); // nothing read yet
    EXPECT_FALSE(finder.MatchesMask(FILE_ATTRIBUTE_NORMAL));

    EXPECT_FALSE(finder.FindNextFile()); // the only match
    EXPECT_STREQ(finder.GetFileName(), "c.txt");
    EXPECT_STREQ(finder.GetFilePath(), (root + "c.txt").c_str());
    // The root begins with a slash, so the URL has three slashes after the colon.
    EXPECT_STREQ(finder.GetFileURL(), ("file://" + root + "c.txt").c_str());
    EXPECT_TRUE(finder.MatchesMask(FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(finder.IsDirectory());
    EXPECT_FALSE(finder.IsDots());

    const QFileInfo info(m_dir.path() + "/c.txt");
    QDateTime written;
    ASSERT_TRUE(finder.GetLastWriteTime(&written));
    // This overload keeps the full precision of the file time, in UTC. The one below gives whole
    // seconds since 1970.
    EXPECT_EQ(written, info.lastModified().toUTC());
    ULONGLONG seconds = 0;
    ASSERT_TRUE(finder.GetLastWriteTime(&seconds));
    EXPECT_EQ(seconds, ULONGLONG(info.lastModified().toSecsSinceEpoch()));

    // Asking again after the end keeps the last match.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_STREQ(finder.GetFileName(), "c.txt");

    // A new search may start on the same finder without closing the old one.
    ASSERT_TRUE(finder.FindFile(Pattern("s*").c_str()));
    finder.FindNextFile();
    EXPECT_TRUE(finder.IsDirectory());
    EXPECT_TRUE(finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY));

    finder.Close();
    // Closing drops the last match too, unlike merely reaching the end of a search.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_FALSE(finder.GetLastWriteTime(&seconds));
}

TEST_F(FileFindTest, PatternsWithoutAFolderSearchTheCurrentOne)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    CFileFind finder;
    const BOOL bFound = finder.FindFile("a.*");
    finder.FindNextFile();
    // The match has a relative path, so its attributes are asked for while the folder is still the
    // current one.
    const bool bDirectory = finder.IsDirectory();
    // The current directory belongs to the whole process and has to be put back for the tests that
    // follow.
    QDir::setCurrent(previous);

    EXPECT_TRUE(bFound);
    EXPECT_STREQ(finder.GetFilePath(), "a.roz");
    EXPECT_FALSE(bDirectory);
}

TEST_F(FileFindTest, RefusesWhatCannotBeSearched)
{
    CFileFind finder;
    EXPECT_FALSE(finder.FindFile(Pattern("missing/*").c_str()));
    EXPECT_FALSE(finder.FindFile(std::string(MAX_PATH, 'p').c_str()));
    // After a refused search the finder must be harmless to use: no next match and an empty name.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_TRUE(finder.GetFileName().IsEmpty());
}

} // namespace
} // namespace qv
