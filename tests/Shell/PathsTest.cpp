/*
 * Checks the path helpers and the string, number, table and rectangle helpers against values
 * worked out by hand or asked from Qt. The folder tests build a small tree in a QTemporaryDir,
 * which removes it at the end of the test, so no test depends on what another left behind.
 * Expected paths are compared as text, so a change in separators or in how ".." is kept fails a
 * test even where the path still leads to the same place.
 */
#include "Mac/MacMFC/IO/Paths.h"
#include "Shell/Utilities.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstring>

using namespace qv;

TEST(PathsTest, PartsOfAPath)
{
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* folderWithSeparator;
        const char* extension;
        const char* title;
    };
    // The extension starts at the last dot of the name but the title ends at the first, so
    // "suite.no1.roz" gives ".roz" and "suite". "/bach.roz" and "bach.roz" both have an empty
    // folder part; only the form with the separator tells them apart, "/" against "". The names
    // "." and ".." have neither extension nor title.
    const Case cases[] = {
        {"/music/scores/bach.roz", "bach.roz", "/music/scores", "/music/scores/", ".roz", "bach"},
        {"bach.roz", "bach.roz", "", "", ".roz", "bach"},
        {"/bach.roz", "bach.roz", "", "/", ".roz", "bach"},
        {"scores/suite.no1.roz", "suite.no1.roz", "scores", "scores/", ".roz", "suite"},
        {"scores/readme", "readme", "scores", "scores/", "", "readme"},
        {"..", "..", "", "", "", ""},
        {".", ".", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(GetFileNamePart(c.path), c.name);
        EXPECT_STREQ(GetFolderPart(c.path), c.folder);
        EXPECT_STREQ(GetFolderPart(c.path, true), c.folderWithSeparator);
        EXPECT_STREQ(GetExtension(c.path), c.extension);
        EXPECT_STREQ(GetFileTitle(c.path), c.title);
    }
}

TEST(PathsTest, StandardFoldersFollowQt)
{
    // value(0) yields an empty string if Qt knows no such folder, where indexing would be out of
    // range.
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    EXPECT_EQ(GetStandardLocation(kLocationDocuments).ToQString(), documents);
    // A number that stands for no known location falls back to the documents folder.
    EXPECT_EQ(GetStandardLocation(42).ToQString(), documents);
    EXPECT_EQ(GetStandardPath("Scores", kLocationHome).ToQString(),
              QStandardPaths::standardLocations(QStandardPaths::HomeLocation).value(0) + "/Scores");
    EXPECT_EQ(GetAppDataPath().ToQString(), QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0));
    EXPECT_EQ(GetAppDataPath("Quavermill.log").ToQString(), GetAppDataPath().ToQString() + "/Quavermill.log");
    EXPECT_EQ(GetModuleDirectory("glyphon").ToQString(), QCoreApplication::applicationDirPath() + "/glyphon");
    EXPECT_EQ(GetResourcesPath().ToQString(), QCoreApplication::applicationDirPath() + "/resources");
}

namespace {

// Every file under the folder, sorted, as ListFiles finds them recursively.
std::vector<std::string> SortedRecursiveListing(const CString& strRoot)
{
    std::vector<CString> all;
    ListFiles(strRoot, all, 1);
    std::vector<std::string> names;
    for (const CString& path : all)
        names.push_back(static_cast<const char*>(path));
    // Sorting makes the comparison independent of the order in which the file system hands out its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(PathsTest, CreatesEveryLevelAndListsFilesDepthFirst)
{
    QTemporaryDir root;
    const CString strRoot(root.path());
    // The backslash is an ordinary character here, so this makes three levels: "a", "b\c" and "d".
    CreateDirectoryPath(strRoot + "/a/b\\c/d");
    ASSERT_TRUE(QDir(root.path() + "/a/b\\c/d").exists());
    // Only "a" exists by now; "b" is new, a sibling of "b\c", and two.tif below needs it.
    CreateDirectoryPath(strRoot + "/a/b"); // existing levels are passed over
    for (const char* name : {"/top.roz", "/a/one.tif", "/a/b/two.tif"}) {
        // Opening for writing creates the empty file, and the destructor closes it at the end of
        // each round.
        QFile file(root.path() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::vector<CString> flat;
    ListFiles(strRoot, flat, 0);
    // The folder "a" itself is not listed. The assertion must stop the test here, as the next line
    // reads flat[0].
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0], strRoot + "/top.roz");

    EXPECT_EQ(SortedRecursiveListing(strRoot), (std::vector<std::string>{(strRoot + "/a/b/two.tif").ToStdString(),
                                               (strRoot + "/a/one.tif").ToStdString(),
                                               (strRoot + "/top.roz").ToStdString()}));
}

// A build tree keeps the catalogues beside the program; an installed tree in
// <prefix>/share/quavermill, the program in <prefix>/bin.
TEST(PathsTest, ProgramDataBesideTheProgramOrInTheInstalledShareFolder)
{
    QTemporaryDir root;
    const CString strRoot(root.path());
    CreateDirectoryPath(strRoot + "/prefix/bin");
    CreateDirectoryPath(strRoot + "/prefix/share/quavermill/translations");
    EXPECT_EQ(FindProgramDataPath(strRoot + "/prefix/bin", "translations"),
              strRoot + "/prefix/bin/../share/quavermill/translations");

    // The share folder from above still exists, so this shows that the place beside the program
    // wins when both are there.
    CreateDirectoryPath(strRoot + "/prefix/bin/translations");
    EXPECT_EQ(FindProgramDataPath(strRoot + "/prefix/bin", "translations"), strRoot + "/prefix/bin/translations");

    // Neither: the place beside the program, where a missing catalogue is reported.
    EXPECT_EQ(FindProgramDataPath(strRoot + "/elsewhere", "translations"), strRoot + "/elsewhere/translations");
}

TEST(PathsTest, ListingDoesNotFollowLinksToFolders)
{
    QTemporaryDir root;
    const CString strRoot(root.path());
    CreateDirectoryPath(strRoot + "/a");
    for (const char* name : {"/top.tif", "/a/one.tif"}) {
        QFile file(root.path() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link back to the root would make the listing go round for ever; a
    // link to a file is listed as a file.
    ASSERT_TRUE(QFile::link(root.path(), root.path() + "/a/up"));
    // QFile::link takes the target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(root.path() + "/top.tif", root.path() + "/a/top-link.tif"));

    EXPECT_EQ(SortedRecursiveListing(strRoot), (std::vector<std::string>{(strRoot + "/a/one.tif").ToStdString(),
                                               (strRoot + "/a/top-link.tif").ToStdString(),
                                               (strRoot + "/top.tif").ToStdString()}));
}

TEST(PathsTest, TemporaryNamesAreUniqueAndEndWithTheText)
{
    const CString first = MakeTempFilePath("mp3");
    const CString second = MakeTempFilePath("mp3");
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.ToStdString().ends_with(".mp3"));
    // The text serves twice, as the start of the name and as its extension.
    EXPECT_TRUE(GetFileNamePart(first).ToStdString().starts_with("mp3"));
}

TEST(UtilitiesTest, SplitAndJoin)
{
    // An empty piece between two separators is kept, while a separator at the end adds none; empty
    // text gives no pieces at all.
    EXPECT_EQ(SplitString("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitString("a,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitString("", ','), (std::vector<std::string>{}));
    // The separator goes before each piece, the first included, so joining does not undo
    // SplitString.
    EXPECT_EQ(JoinStrings({"a", "b"}, ';'), ";a;b");
    EXPECT_EQ(JoinStrings({}, ';'), "");
}

TEST(UtilitiesTest, NumbersAndTables)
{
    EXPECT_EQ(LeastCommonMultiple(4, 6), 12);
    EXPECT_EQ(LeastCommonMultiple(3, 5), 15);
    EXPECT_EQ(LeastCommonMultiple(0, 5), 0);
    EXPECT_EQ(LeastCommonMultiple(0, 0), 0); // no division by zero

    // 11811 * 0.0254 = 299.9994, which RoundResolution brings back to a whole 300. The last
    // argument matters only where pixels are involved, hence the 0.
    const double dMetres = ConvertResolution(11811, kUnitInches, kUnitMetres, 0);
    EXPECT_NEAR(dMetres, 299.9994, 1e-9);
    EXPECT_EQ(RoundResolution(dMetres), 300);
    EXPECT_NEAR(ConvertResolution(300, kUnitMetres, kUnitInches, 0), 11811.0236, 1e-3);
    // With pixels the last argument is the pixels per inch: 600 / 300 = 2 inches, and 2 * 300 =
    // 600 back again.
    EXPECT_DOUBLE_EQ(ConvertResolution(600, kUnitPixels, kUnitInches, 300), 2.0);
    EXPECT_DOUBLE_EQ(ConvertResolution(2, kUnitInches, kUnitPixels, 300), 600.0);
    EXPECT_DOUBLE_EQ(ConvertResolution(7, kUnitMetres, kUnitMetres, 0), 7.0);
    // Metres to pixels is not converted: the result is 0 even though a resolution is given.
    EXPECT_DOUBLE_EQ(ConvertResolution(7, kUnitMetres, kUnitPixels, 300), 0.0);

    EXPECT_DOUBLE_EQ(GetPageWidthInches(1), 8.284);
    EXPECT_DOUBLE_EQ(GetPageHeightInches(2), 14.0);
    EXPECT_DOUBLE_EQ(GetPageWidthInches(3), 0.0);

    // Indexed by kind, so the order matters and the loop's bound of 18 must match the number of
    // entries.
    const int velocities[] = {0, 0, 0, 40, 50, 60, 70, 80, 90, 100, 110, 110, 110, 30, 120, 75, 85, 85};
    for (int nKind = 0; nKind < 18; ++nKind)
        EXPECT_EQ(GetDefaultDynamicsVelocity(nKind), velocities[nKind]) << nKind;
    // A kind outside the table gets 85, the same value as kinds 16 and 17.
    EXPECT_EQ(GetDefaultDynamicsVelocity(-1), 85);
}

TEST(UtilitiesTest, RectangleForms)
{
    const XYWH record{10, 20, 30, 40};
    const CRect rect = XYWHToRect(record);
    // Width and height become edges: 10 + 30 = 40 on the right and 20 + 40 = 60 at the bottom.
    EXPECT_EQ(rect, CRect(10, 20, 40, 60));
    const XYWH back = RectToXYWH(rect);
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.height, 40);
    ShortRect shortRect;
    XYWHToShortRect(shortRect, XYWH{70000, 5, 10, 10});
    // 70000 does not fit into 16 bits and wraps to 70000 - 65536 = 4464; it is not clamped to the
    // largest value.
    EXPECT_EQ(shortRect.left, std::int16_t(70000));
    EXPECT_EQ(shortRect.bottom, 15);
}
