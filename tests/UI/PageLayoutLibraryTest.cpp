// The page-layout library file: the built-in layouts when it is missing or
// not recognised, its bytes, a save that loads back unchanged, a damaged
// file, and a save that cannot be written.
#include "UI/PageLayoutLibrary.h"

#include "Mac/MacMFC/IO/Paths.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <string>

namespace qv {
namespace {

// Checks how page layouts travel to disk and back: SavePageLayouts writes a list, and
// LoadPageLayouts reads it or falls back to the 24 built-in layouts when the file is missing or
// its header is not recognised. The tests share the one file at the path given here, so those that
// use it begin by removing or rewriting it. Damaged files are made by saving a good library,
// reading its bytes back and cutting or changing them. The offsets used rest on a 10-byte header,
// one count byte and records of 46 bytes plus the name.
QString PageLibraryFilePath()
{
    return GetPageLayoutsPath(true).ToQString();
}

// The path may hold a file or, in the test of the failing save, a folder. The first call clears a
// folder and the second a file; having nothing to remove is no error.
void RemovePageLibraryFile()
{
    const QString strPath = PageLibraryFilePath();
    QDir(strPath).removeRecursively();
    QFile::remove(strPath);
}

// Removing first makes room even if a folder stands at the path. A failed assertion returns from
// this helper only, not from the calling test.
void WritePageLibraryFile(const QByteArray& bytes)
{
    RemovePageLibraryFile();
    QFile file(PageLibraryFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray ReadPageLibraryFile()
{
    QFile file(PageLibraryFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A library that is not the built-in one, so that a load of the built-in
// layouts cannot pass for it.
PageLayoutList TwoCustomPageLayouts()
{
    CPageTemplate choir;
    choir.paperKind = PAPER_CUSTOM;
    choir.orientation = ORIENTATION_PORTRAIT;
    choir.width = 77724;
    choir.height = 100584;
    choir.name = "Choir";
    choir.variant = 2;
    // A negative value, so that a sign lost on the way to the file and back would be noticed.
    choir.topAdjust = -12;
    choir.rightAdjust = 700;
    CPageTemplate wide;
    wide.SetBuiltIn(13);
    wide.name = "Wide \xC3\xBC"; // a name beyond ASCII
    wide.leftMargin = 9000;
    return {choir, wide};
}

void ExpectSamePageLayouts(const PageLayoutList& actual, const PageLayoutList& expected)
{
    // Must stop here on a difference, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i].Equals(expected[i])) << i << " " << actual[i].GetDisplayName(false).GetString();
        EXPECT_EQ(actual[i].variant, expected[i].variant) << i;
    }
}

TEST(PageLayoutLibrary, WithoutAFileTheBuiltInLayoutsLoadInTableOrder)
{
    RemovePageLibraryFile();
    // Starts with one layout in the list, so the 24 below also prove that loading replaces the
    // content and does not append to it.
    PageLayoutList layouts{CPageTemplate()};
    LoadPageLayouts(layouts);
    ASSERT_EQ(layouts.size(), 24u);
    EXPECT_TRUE(GetPageLayoutsPath(false).ToQString().endsWith("/Pages/pages.qvp"));
    EXPECT_TRUE(QDir(GetAppDataPath("Pages").ToQString()).exists()) << "loading makes the folder";
    // Lengths are in units of 360 to the millimetre, or 9144 to the inch: A4 is 210 x 360 = 75600
    // wide, Letter 8.5 x 9144 = 77724, and a margin of 6858 is 0.75 inch. The landscape rows have
    // width and height exchanged.
    const struct {
        int nIndex, nPaper, nOrientation, nWidth, nHeight, nTop, nBottom, nLeft, nRight;
        const char* pszName;
    } kBuiltInRows[] = {
        {0, PAPER_A4, 0, 75600, 106920, 22860, 6858, 6858, 6858, "Default Header Page"},
        {2, PAPER_A4, 0, 75600, 106920, 6858, 6858, 6858, 13716, "Default Left"},
        {5, PAPER_LETTER, 0, 77724, 100584, 6858, 6858, 6858, 6858, "Default Centered"},
        {10, PAPER_LEGAL, 0, 77724, 128016, 6858, 6858, 13716, 6858, "Default Left"},
        {11, PAPER_LEGAL, 0, 77724, 128016, 6858, 6858, 6858, 13716, "Default Right"},
        {19, PAPER_LETTER, 1, 100584, 77724, 6858, 6858, 13716, 6858, "Default Right"},
        {23, PAPER_LEGAL, 1, 128016, 77724, 6858, 6858, 6858, 13716, "Default Right"},
    };
    for (const auto& row : kBuiltInRows) {
        const CPageTemplate& layout = layouts[size_t(row.nIndex)];
        SCOPED_TRACE(row.nIndex);
        EXPECT_EQ(layout.paperKind, row.nPaper);
        EXPECT_EQ(layout.orientation, row.nOrientation);
        EXPECT_EQ(std::make_pair(layout.width, layout.height), std::make_pair(row.nWidth, row.nHeight));
        EXPECT_EQ(layout.topMargin, row.nTop);
        EXPECT_EQ(layout.bottomMargin, row.nBottom);
        EXPECT_EQ(layout.leftMargin, row.nLeft);
        EXPECT_EQ(layout.rightMargin, row.nRight);
        EXPECT_STREQ(layout.name.GetString(), row.pszName);
        EXPECT_EQ(layout.variant, PAGE_VARIANT_NONE);
        EXPECT_EQ(layout.topAdjust + layout.bottomAdjust + layout.leftAdjust + layout.rightAdjust, 0);
    }
    EXPECT_STREQ(layouts[5].GetDisplayName(false).GetString(), "Default Centered (Letter, Portrait)");
    EXPECT_EQ(FindPageLayout(layouts, "Default Left (Legal, Landscape)"), 22);
    // The whole display name has to match: without the closing bracket nothing is found and the
    // result is -1.
    EXPECT_EQ(FindPageLayout(layouts, "Default Left (Legal, Landscape"), -1);
}

TEST(PageLayoutLibrary, TheFileHoldsTheHeaderTheCountAndOneRecordPerLayout)
{
    RemovePageLibraryFile();
    PageLayoutList layouts;
    LoadDefaultPageLayouts(layouts);
    ASSERT_TRUE(SavePageLayouts(layouts));
    const QByteArray bytes = ReadPageLibraryFile();
    // A byte 3, the length 7 in two bytes with the high one first, the seven letters VER 008, and
    // the count 0x18 = 24.
    EXPECT_EQ(bytes.left(11), QByteArray("\x03\x00\x07VER 008\x18", 11));
    // Starts from the 11 bytes of header and count; each layout then adds 46 fixed bytes and the
    // length of its name.
    int nExpected = 11;
    for (const CPageTemplate& layout : layouts)
        nExpected += 46 + layout.name.GetLength();
    EXPECT_EQ(bytes.size(), nExpected) << "nothing follows the last record";
    // The first record: width 75600 (0x00012750) big-endian, then the height 106920 (0x0001A1A8).
    EXPECT_EQ(bytes.mid(11, 8), QByteArray("\x00\x01\x27\x50\x00\x01\xA1\xA8", 8));
    // Its paper kind A4, portrait, the name's encoding 3 and length 19.
    EXPECT_EQ(bytes.mid(35, 5), QByteArray("\x01\x00\x03\x00\x13", 5));
}

TEST(PageLayoutLibrary, ASavedLibraryLoadsBackWithNamesPageRolesAndAdjustments)
{
    RemovePageLibraryFile();
    const PageLayoutList saved = TwoCustomPageLayouts();
    ASSERT_TRUE(SavePageLayouts(saved));
    PageLayoutList loaded;
    LoadPageLayouts(loaded);
    ExpectSamePageLayouts(loaded, saved);

    // An empty library stays empty: it is not the built-in one.
    ASSERT_TRUE(SavePageLayouts({}));
    EXPECT_EQ(ReadPageLibraryFile(), QByteArray("\x03\x00\x07VER 008\x00", 11));
    // The list still holds the two layouts loaded above, so loading an empty library has to clear
    // it.
    LoadPageLayouts(loaded);
    EXPECT_TRUE(loaded.empty());
}

TEST(PageLayoutLibrary, AFileWithAnotherHeaderGivesTheBuiltInLayoutsAndLatinOneIsAccepted)
{
    const PageLayoutList custom = TwoCustomPageLayouts();
    ASSERT_TRUE(SavePageLayouts(custom));
    // Skips the 10 header bytes and keeps the count and the records, ready to be put behind
    // another header.
    const QByteArray records = ReadPageLibraryFile().mid(10);
    // The two headers of another length state it correctly, 8 and 6 letters, so they stand for
    // other version texts and not for damaged lengths.
    const struct {
        QByteArray header;
        bool bAccepted;
    } kHeaderCases[] = {
        {QByteArray("\x03\x00\x07VER 008", 10), true},
        {QByteArray("\x01\x00\x07VER 008", 10), true},
        {QByteArray("\x03\x00\x07VER 009", 10), false},
        {QByteArray("\x03\x00\x08VER 0081", 11), false},
        {QByteArray("\x03\x00\x06VER 00", 9), false},
    };
    for (const auto& entry : kHeaderCases) {
        SCOPED_TRACE(entry.header.toStdString());
        WritePageLibraryFile(entry.header + records);
        PageLayoutList loaded;
        LoadPageLayouts(loaded);
        if (entry.bAccepted) {
            // The name beyond ASCII survives the header that starts with 1 as well, since each
            // record states the encoding of its own name.
            ExpectSamePageLayouts(loaded, custom);
        } else {
            ASSERT_EQ(loaded.size(), 24u);
            EXPECT_STREQ(loaded[0].name.GetString(), "Default Header Page");
        }
    }
    // Nothing but rubbish, and an empty file.
    for (const QByteArray& bytes : {QByteArray("ROZ \x02\x4A", 6), QByteArray()}) {
        WritePageLibraryFile(bytes);
        PageLayoutList loaded;
        LoadPageLayouts(loaded);
        EXPECT_EQ(loaded.size(), 24u);
    }
}

TEST(PageLayoutLibrary, AFileEndingInsideARecordKeepsTheLayoutsBeforeIt)
{
    const PageLayoutList custom = TwoCustomPageLayouts();
    ASSERT_TRUE(SavePageLayouts(custom));
    const QByteArray whole = ReadPageLibraryFile();
    // The end of the first record: 11 + 46 + 5 letters of Choir = 62.
    const int nFirstEnd = 11 + 46 + custom[0].name.GetLength();
    // The cuts fall right after the first record, 20 bytes into the second and one byte before its
    // end. The count byte still says 2 each time, and the incomplete record is dropped whole.
    for (int nCut : {nFirstEnd, nFirstEnd + 20, int(whole.size()) - 1}) {
        SCOPED_TRACE(nCut);
        WritePageLibraryFile(whole.left(nCut));
        PageLayoutList loaded;
        LoadPageLayouts(loaded);
        ExpectSamePageLayouts(loaded, {custom[0]});
    }
    // A count larger than the records: the records there are.
    QByteArray counted = whole;
    // Byte 10 is the count, which now claims 200 records where two follow.
    counted[10] = char(200);
    WritePageLibraryFile(counted);
    PageLayoutList loaded;
    LoadPageLayouts(loaded);
    ExpectSamePageLayouts(loaded, custom);
}

TEST(PageLayoutLibrary, ASaveThatCannotWriteSaysWhyAndKeepsTheFile)
{
    // A folder where the file belongs cannot be replaced by a file.
    RemovePageLibraryFile();
    // Makes a folder under the very name of the library file.
    ASSERT_TRUE(QDir().mkpath(PageLibraryFilePath()));
    CString strCause;
    EXPECT_FALSE(SavePageLayouts(TwoCustomPageLayouts(), &strCause));
    EXPECT_FALSE(strCause.IsEmpty());
    EXPECT_TRUE(QDir(PageLibraryFilePath()).exists());
    // Takes the folder away again, so that later tests can write their file.
    RemovePageLibraryFile();
}

TEST(PageLayoutLibrary, OnlyTheFirst255LayoutsFitTheFile)
{
    // The count is a single byte, so 255 is the largest number it can state.
    PageLayoutList many(300, CPageTemplate());
    for (size_t i = 0; i < many.size(); ++i)
        many[i].name.Format("L%d", int(i));
    ASSERT_TRUE(SavePageLayouts(many));
    PageLayoutList loaded;
    LoadPageLayouts(loaded);
    ASSERT_EQ(loaded.size(), 255u);
    // The names run from L0, so the 255th layout is L254: the first ones are kept and the last 45
    // are left out.
    EXPECT_STREQ(loaded.back().name.GetString(), "L254");
    RemovePageLibraryFile();
}

TEST(PageLayoutLibrary, CustomLayoutsAreDescribedWithTheirSizeInTheDisplayUnit)
{
    CPageTemplate a4Size;
    a4Size.paperKind = PAPER_CUSTOM;
    a4Size.orientation = ORIENTATION_PORTRAIT;
    a4Size.width = 75600;
    a4Size.height = 106920;
    a4Size.name = "";
    // The metric form: 75600 / 360 = 210 and 106920 / 360 = 297. The empty name leaves only the
    // blank in front of the bracket.
    EXPECT_STREQ(a4Size.GetDisplayName(true).GetString(), " (210 x 297 mm, Portrait)");
    // In inches 75600 / 9144 = 8.27 and 106920 / 9144 = 11.69, each rounded to a tenth.
    EXPECT_STREQ(a4Size.GetDisplayName(false).GetString(), " (8.3 x 11.7 in., Portrait)");
    const CPageTemplate choir = TwoCustomPageLayouts()[0];
    // The size is that of Letter, but the custom paper kind makes the text give measurements and
    // not a paper name.
    EXPECT_STREQ(choir.GetDisplayName(false).GetString(), "Choir (8.5 x 11.0 in., Portrait)");
}

} // namespace
} // namespace qv
