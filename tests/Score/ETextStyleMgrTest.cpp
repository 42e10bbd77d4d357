/*
 * Checks the table of text styles that a score carries: its six standard records, the lookups by
 * index, name and content, merging, and the trip through a score stream. Tables are read from
 * stored fixtures or from a CRozWriter filled in the test, then compared field by field or byte by
 * byte. The last tests feed damaged heights and counts, which must neither read beyond the data
 * nor leave a table short of its standard records.
 */
#include "Score/ETextStyleMgr.h"

#include "RozFixtures.h"
#include "Score/RozStream.h"
#include "Score/ScoreObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <cstring>
#include <map>

using namespace qv;
using qv::test::FixtureBytes;
using qv::test::FixtureReader;
using qv::test::WrittenBytes;

namespace {

// Returns a std::string so that EXPECT_EQ compares the characters and not two pointers.
std::string Name(const CETextStyleMgr& table, int i)
{
    return table.GetAt(i).name;
}

// The record is zeroed first, so the bytes behind the texts are the same in every style made here
// and comparing whole records is meaningful.
tagETextStyle ETextStyleMgrStyleNamed(const char* pszName, LONG height)
{
    tagETextStyle style = {};
    std::strcpy(style.name, pszName);
    std::strcpy(style.font.lfFaceName, "Arial");
    style.font.lfHeight = height;
    return style;
}

} // namespace

TEST(ETextStyleMgrTest, NewTableHoldsTheSixStandardStyles)
{
    const CETextStyleMgr table;
    ASSERT_EQ(table.GetSize(), 6);
    struct Expected {
        const char* name;
        LONG height;
        LONG weight;
        BYTE italic;
        BYTE charSet;
        COLORREF color;
        DWORD frame;
    };
    // The leading blanks are part of four of the names, and lookups by name need them.
    const Expected expected[] = {
        {"Default", -16, 0, 0, 1, 0, 0},         {"Lyric", -13, 0, 0, 1, 0xFF0000, 0},
        {" Title", -32, 700, 1, 1, 0, 0},        {" Composer", -18, 700, 1, 1, 0, 0},
        {" Part names", -12, 700, 1, 1, 0, 0},   {" Rehearsal Marks", -16, 700, 0, 0, 0, 1},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const tagETextStyle& style = table.GetAt(i);
        EXPECT_EQ(Name(table, i), expected[i].name);
        EXPECT_EQ(style.font.lfHeight, expected[i].height);
        EXPECT_EQ(style.font.lfWeight, expected[i].weight);
        EXPECT_EQ(style.font.lfItalic, expected[i].italic);
        EXPECT_EQ(style.font.lfCharSet, expected[i].charSet);
        EXPECT_EQ(style.color, expected[i].color);
        EXPECT_EQ(style.frameFlags, expected[i].frame);
        EXPECT_STREQ(style.font.lfFaceName, "Times New Roman");
    }
}

TEST(ETextStyleMgrTest, SetDefaultsKeepsFieldsItDoesNotWrite)
{
    CETextStyleMgr table;
    // The standard record 0 has weight 0, and SetDefaults leaves that field alone, so the 700
    // stays. Records behind the sixth are left alone too.
    table.ElementAt(0).font.lfWeight = 700;
    table.Add(ETextStyleMgrStyleNamed("Mine", -20));
    table.SetDefaults();
    EXPECT_EQ(table.GetAt(0).font.lfWeight, 700);
    EXPECT_EQ(Name(table, 6), "Mine");
}

TEST(ETextStyleMgrTest, OutOfRangeIndicesReadRecordZero)
{
    const CETextStyleMgr table;
    // A text may refer to a style the table does not hold. It then gets record 0 and not a null
    // pointer, both below the range and just past its end at 6.
    EXPECT_EQ(table.GetStyle(-1), &table.GetAt(0));
    EXPECT_EQ(table.GetStyle(6), &table.GetAt(0));
    EXPECT_EQ(table.GetStyle(3), &table.GetAt(3));
}

TEST(ETextStyleMgrTest, EqualityIgnoresWeightButNotTheCaseOfTheName)
{
    CETextStyleMgr table;
    tagETextStyle bold = table.GetAt(1);
    bold.font.lfWeight = 700;
    EXPECT_EQ(table.FindEqual(bold), 1);
    tagETextStyle upper = table.GetAt(1);
    // Turns "Lyric" into "lyric", which makes it a different style.
    upper.name[0] = 'l';
    EXPECT_EQ(table.FindEqual(upper), -1);
    EXPECT_EQ(table.FindByName(" Title"), 2);
    EXPECT_EQ(table.FindByName(" title"), -1);
}

TEST(ETextStyleMgrTest, RecognitionStylesComeAfterTheStandardOnes)
{
    CETextStyleMgr table;
    // Record 1 (Lyric) has height 13: never a recognition style.
    EXPECT_EQ(table.FindRecognitionStyle(13, false), -1);
    // Takes the first index behind the standard records and stores the height negated, as the
    // others do. The later lookup compares height and italics: 12 upright is not found.
    const int added = table.AddRecognitionStyle(12, true);
    EXPECT_EQ(added, 6);
    const tagETextStyle& style = table.GetAt(added);
    EXPECT_EQ(Name(table, added), "Recognition 12");
    EXPECT_EQ(style.font.lfHeight, -12);
    EXPECT_EQ(style.font.lfItalic, 1);
    EXPECT_STREQ(style.font.lfFaceName, "Times New Roman");
    EXPECT_EQ(table.FindRecognitionStyle(12, true), 6);
    EXPECT_EQ(table.FindRecognitionStyle(12, false), -1);
}

TEST(ETextStyleMgrTest, MergeMapsEqualStylesAndAppendsTheRest)
{
    CETextStyleMgr target;
    CETextStyleMgr source;
    // The first Verse is appended as 6. The second then equals a style already in the target and
    // maps to 6 as well, so Chorus gets 7 and the target ends with eight styles, not nine.
    source.Add(ETextStyleMgrStyleNamed("Verse", -14));
    source.Add(ETextStyleMgrStyleNamed("Verse", -14));
    source.Add(ETextStyleMgrStyleNamed("Chorus", -15));
    std::map<int, int> map;
    target.MergeStyles(source, &map);
    const std::map<int, int> expected = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 6}, {8, 7}};
    EXPECT_EQ(map, expected);
    EXPECT_EQ(target.GetSize(), 8);
}

TEST(ETextStyleMgrTest, AssignmentCopiesEveryByte)
{
    CETextStyleMgr source;
    source.Add(ETextStyleMgrStyleNamed("Extra", -9));
    CETextStyleMgr copy;
    copy = source;
    ASSERT_EQ(copy.GetSize(), 7);
    // The whole records are compared, including the bytes behind the end of each text, which a
    // copy by strings would miss.
    EXPECT_EQ(std::memcmp(copy.GetData(), source.GetData(), 7 * sizeof(tagETextStyle)), 0);
}

TEST(ETextStyleMgrTest, Version585TablesGainTheRehearsalMarksStyle)
{
    struct Case {
        const char* fixture;
        int expectedCount;
        const char* at6;
    };
    // Tables of version 585 lack the rehearsal marks style. It is put in at index 5, so a table of
    // five grows to six, and in the table of seven the user's two styles move from 5 and 6 to 6
    // and 7.
    for (const Case& c : {Case{"text-styles-585-five", 6, nullptr}, Case{"text-styles-585-seven", 8, "Verse"}}) {
        SCOPED_TRACE(c.fixture);
        auto pReader = FixtureReader(c.fixture, 585);
        ASSERT_NE(pReader, nullptr);
        CETextStyleMgr table;
        table.ReadRoz(pReader.get());
        ASSERT_EQ(table.GetSize(), c.expectedCount);
        EXPECT_EQ(Name(table, 4), " Part names");
        EXPECT_EQ(Name(table, 5), " Rehearsal Marks");
        EXPECT_EQ(table.GetAt(5).frameFlags, 1u);
        EXPECT_EQ(table.GetAt(5).font.lfWeight, 700);
        if (c.at6 != nullptr) {
            EXPECT_EQ(Name(table, 6), c.at6);
            EXPECT_EQ(Name(table, 7), "Chorus");
            EXPECT_STREQ(table.GetAt(6).font.lfFaceName, "Arial");
        }
        // The reader must stop exactly at the end of the table, or whatever follows it in a score
        // would be read from the wrong place.
        EXPECT_EQ(pReader->GetPosition(), pReader->GetSize());
    }
}

TEST(ETextStyleMgrTest, Version586TableReadsAsStoredAndWritesTheSameBytes)
{
    auto pReader = FixtureReader("text-styles-586");
    ASSERT_NE(pReader, nullptr);
    CETextStyleMgr table;
    // A longer face name before the read must leave no trace.
    std::strcpy(table.ElementAt(6 - 1).font.lfFaceName, "A very long face name that is longer than the stored one");
    table.ReadRoz(pReader.get());
    ASSERT_EQ(table.GetSize(), 7);
    EXPECT_STREQ(table.GetAt(5).font.lfFaceName, "Times New Roman");
    EXPECT_EQ(Name(table, 6), "Recognition 12");
    EXPECT_EQ(table.GetAt(6).color, 0x00AA33u);
    EXPECT_EQ(table.GetAt(6).frameFlags, 3u);

    CRozWriter writer;
    table.WriteRoz(&writer);
    // Reading and writing again must give the stored bytes. Remains of the long face name above
    // would show up here.
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("text-styles-586"));
}

TEST(ETextStyleMgrTest, ADamagedCharacterHeightIsHeldToTheLargestAStyleKeeps)
{
    // Found by fuzzing: drawing scales a style's height by the zoom and
    // negates it, which overflowed for heights near the int's limits.
    for (const LONG nStored : {LONG(INT_MAX), LONG(INT_MIN), LONG(-16), LONG(1001)}) {
        // Each height goes out and in again: -16 comes back as it was, and the others are held to
        // the limit of their sign. Negating the smallest int has no valid result, which is why
        // that end is limited too.
        CETextStyleMgr table;
        table.ElementAt(0).font.lfHeight = nStored;
        CRozWriter writer;
        table.WriteRoz(&writer);
        CRozReader reader(writer, nullptr);
        CETextStyleMgr read;
        read.ReadRoz(&reader);
        EXPECT_EQ(read.GetAt(0).font.lfHeight,
                  std::clamp(nStored, -CETextStyleMgr::kMaxFontHeight, CETextStyleMgr::kMaxFontHeight))
            << nStored;
    }
}

TEST(ETextStyleMgrTest, DamagedCountsNeverReadPastTheStream)
{
    // A count of 4 billion with one style's bytes behind it.
    CRozWriter writer;
    // 4294967280 styles could never fit in the stream, so the count must not decide how much is
    // read or allocated.
    const DWORD count = 0xFFFFFFF0;
    writer.WriteRaw(&count, 4);
    const CETextStyleMgr defaults;
    CRozWriter one;
    defaults.WriteRoz(&one);
    writer.WriteBlob(one.GetBuffer(), 4); // some bytes, not a whole style
    CRozReader reader(writer, nullptr);
    CETextStyleMgr table;
    table.ReadRoz(&reader);
    // Too short a table gets the standard records it lacks.
    EXPECT_EQ(table.GetSize(), 6);
    EXPECT_EQ(Name(table, 0), "Default");
}

TEST(ETextStyleMgrTest, DamagedCountsReadNoStylePastTheScoreRecord)
{
    // A score record holding the six standard styles but counting 60000,
    // with records full of style bytes behind it: what was read must fit the
    // record again when it is saved.
    const CETextStyleMgr defaults;
    CRozWriter table;
    defaults.WriteRoz(&table);
    // Skips the table's own count of four bytes, leaving just the style bytes to put behind a
    // false one.
    const BYTE* pStyles = table.GetBuffer() + 4;
    const int stylesLength = table.GetLength() - 4;
    CRozWriter writer;
    writer.BeginRecord(MakeTag("scor"), 0);
    const DWORD count = 60000;
    writer.WriteRaw(&count, 4);
    writer.WriteBytes(pStyles, stylesLength);
    ASSERT_TRUE(writer.EndRecord());
    // These records hold the bytes of 600 more styles, so a reader that watched only the end of
    // the stream would go on into them.
    for (int i = 0; i < 100; ++i) {
        writer.BeginRecord(MakeTag("junk"), 1);
        for (int j = 0; j < 6; ++j)
            writer.WriteBytes(pStyles, stylesLength);
        ASSERT_TRUE(writer.EndRecord());
    }
    CRozReader reader(writer, nullptr);
    // The frame has to be read first: it takes the reader to the record's contents and gives the
    // length that the rewritten record is compared with below.
    const RozRecordFrame frame = reader.ReadRecordFrame();
    CETextStyleMgr read;
    read.ReadRoz(&reader);
    EXPECT_EQ(read.GetSize(), defaults.GetSize());
    EXPECT_EQ(Name(read, 5), Name(defaults, 5));
    CRozWriter again;
    again.BeginRecord(MakeTag("scor"), 0);
    read.WriteRoz(&again);
    ASSERT_TRUE(again.EndRecord());
    EXPECT_EQ(again.GetLength(), int(frame.length));
}
