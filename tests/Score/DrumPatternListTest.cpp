/*
 * Checks how a list of drum styles over measure ranges is normalised, edited, walked and stored,
 * and how a style's steps are loaded from its own file. The list tests build their input with
 * ListOf, act on it and compare the flattened result of Ranges. Measures count from 0, range ends
 * are inclusive, an empty name stands for silence and INT_MAX for an open end. The loading tests
 * first put a file into the user's style folder through WriteUserStyleFile and then call
 * CDrumData::Load with the matching name. Those files are not removed afterwards, so their names
 * are state the tests share.
 */
#include "Score/DrumPatternList.h"

#include "Mac/MacMFC/IO/Paths.h"
#include "RozFixtures.h"
#include "Score/RozStream.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

using namespace qv;
using qv::test::FixtureBytes;
using qv::test::FixtureReader;
using qv::test::WrittenBytes;
using Range = std::tuple<int, int, std::string>;

namespace {

// Flattens the entries to tuples of start, end and name, so that a whole list can be compared in
// one expectation.
std::vector<Range> Ranges(const CDrumPatternList& list)
{
    std::vector<Range> ranges;
    for (const CDrumData& entry : list.GetEntries())
        ranges.emplace_back(entry.GetStartMeasure(), entry.GetEndMeasure(), entry.GetName().GetString());
    return ranges;
}

// Appends the ranges as given and does not call Normalize, so a test can start from overlaps, gaps
// or equal neighbours.
CDrumPatternList ListOf(const std::vector<Range>& ranges)
{
    CDrumPatternList list;
    for (const auto& [start, end, name] : ranges) {
        CDrumData entry;
        entry.SetName(name.c_str());
        entry.SetStartMeasure(start);
        entry.SetEndMeasure(end);
        list.Append(entry);
    }
    return list;
}

// A style file in the user's style folder, little-endian as the format says.
// A style file as the generation dialog writes one: magic, version, genre 3,
// 4 beats, the measures, the step count and the steps.
struct StyleFile {
    // Each step is six numbers in file order. The first three are measure, beat and offset, the
    // offset in thousandths of a beat; the fifth is the length.
    std::vector<std::array<int, 6>> steps;
    QByteArray magic = "QVDP";
    unsigned nVersion = 1;
    unsigned nMeasures = 1;
    // Kept apart from the steps so that a header can claim more steps than the file holds.
    int nCount = -1; // -1: the steps' number
    int nCut = 0;    // bytes taken off the end
};

// Creates the folder if needed and replaces a file of the same name. The header takes 4 + 2 + 1 +
// 2 + 2 + 4 = 15 bytes and a step 2 + 1 + 2 + 1 + 2 + 1 = 9. The order and widths of the put calls
// are the file format, so they can't be rearranged.
void WriteUserStyleFile(const char* pszName, const StyleFile& style)
{
    const QString folder = QString::fromUtf8(CDrumData::GetFolder(CDrumData::PLACE_USER).GetString());
    QDir().mkpath(folder);
    QByteArray bytes(style.magic);
    // Appends the lowest byte first: the value 4 at width 2 becomes 04 00.
    auto put = [&bytes](unsigned value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(style.nVersion, 2);
    put(3, 1); // genre
    put(4, 2); // beats
    put(style.nMeasures, 2);
    put(unsigned(style.nCount >= 0 ? style.nCount : int(style.steps.size())), 4);
    for (const auto& step : style.steps) {
        put(unsigned(step[0]), 2);
        put(unsigned(step[1]), 1);
        put(unsigned(step[2]), 2);
        put(unsigned(step[3]), 1);
        put(unsigned(step[4]), 2);
        put(unsigned(step[5]), 1);
    }
    // Cutting comes after the header is written, so the step count still includes the step that
    // has lost its end.
    bytes.chop(style.nCut);
    // The QFile closes when the function returns, which flushes it, so a Load right after the call
    // finds the complete file.
    QFile file(folder + "/" + pszName + ".qvd");
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// The cut takes 3 of the last step's 9 bytes: a file with one step shrinks from 24 bytes to 21 and
// its step is incomplete.
void WriteUserStyle(const char* pszName, const std::vector<std::array<int, 6>>& steps, bool bCutShort = false)
{
    StyleFile style;
    style.steps = steps;
    style.nCut = bCutShort ? 3 : 0;
    WriteUserStyleFile(pszName, style);
}

} // namespace

// After normalising, the ranges cover measure 0 to INT_MAX without a hole or an overlap. With {0,
// 5} and {3, 10} the later start wins, so the first range ends at 3 - 1 = 2, and silence follows
// from 11.
TEST(DrumPatternListTest, NormalisingMergesTrimsAndFills)
{
    struct Case {
        const char* what;
        std::vector<Range> input;
        std::vector<Range> expected;
    };
    const Case cases[] = {
        {"equal neighbours merge", {{0, 3, "Swing"}, {4, 7, "Swing"}},
         {{0, 7, "Swing"}, {8, INT_MAX, ""}}},
        {"the earlier of two overlapping ranges is trimmed", {{0, 5, "Swing"}, {3, 10, "Mambo"}},
         {{0, 2, "Swing"}, {3, 10, "Mambo"}, {11, INT_MAX, ""}}},
        {"gaps fill with silence", {{2, 3, "Swing"}, {6, 7, "Mambo"}},
         {{0, 1, ""}, {2, 3, "Swing"}, {4, 5, ""}, {6, 7, "Mambo"}, {8, INT_MAX, ""}}},
        {"nothing left is one silent range", {}, {{0, INT_MAX, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDrumPatternList list = ListOf(c.input);
        list.Normalize(true);
        EXPECT_EQ(Ranges(list), c.expected);
    }
}

// Deleting leaves no hole, because the remaining neighbour takes over the measures. Without the
// silent entry Swing runs on to INT_MAX; without Swing the silence starts at 0 and the selection
// stays at index 0.
TEST(DrumPatternListTest, DeletingAnEntry)
{
    CDrumPatternList list = ListOf({{0, 3, "Swing"}, {4, INT_MAX, ""}});
    list.SetCurrent(1);
    list.DeleteCurrent();
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, INT_MAX, "Swing"}}));

    list = ListOf({{0, 3, "Swing"}, {4, INT_MAX, ""}});
    list.SetCurrent(0);
    list.DeleteCurrent();
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, INT_MAX, ""}}));
    EXPECT_EQ(list.GetCurrentIndex(), 0);
}

// The bounds say how far the current entry may grow into its neighbours, which need not be the
// entry directly beside it.
TEST(DrumPatternListTest, DialogBoundsAndMoves)
{
    CDrumPatternList list = ListOf({{0, 3, "Swing"}, {4, 9, "Mambo"}, {10, INT_MAX, ""}});
    list.SetCurrent(1);
    EXPECT_EQ(list.GetMinStart(), 0);
    EXPECT_EQ(list.GetMaxEnd(), 998);
    EXPECT_FALSE(list.IsCurrentFirst());
    EXPECT_FALSE(list.IsCurrentLast());
    EXPECT_EQ(list.GetNextOfCurrent()->GetStartMeasure(), 10);

    // C lies behind a silent range, 4 to 5, which does not hold it back: its start may go down to
    // 3, leaving B measure 2. Its end may go up to 11, leaving D measure 12.
    CDrumPatternList four = ListOf({{0, 1, "A"}, {2, 3, "B"}, {4, 5, ""}, {6, 8, "C"}, {9, 12, "D"}, {13, INT_MAX, ""}});
    four.SetCurrent(3);
    EXPECT_EQ(four.GetMinStart(), 3); // B keeps its first measure
    EXPECT_EQ(four.GetMaxEnd(), 11);  // D keeps its last measure
    // An index past the end selects the last entry, here 5 of the six.
    four.SetCurrent(99);
    EXPECT_TRUE(four.IsCurrentLast());
    EXPECT_EQ(four.GetCurrentIndex(), 5);

    // Moving down exchanges the styles; the ranges stay where they were.
    four.SetCurrent(0);
    ASSERT_TRUE(four.MoveCurrentDown());
    EXPECT_EQ(Ranges(four)[0], (Range{0, 1, "B"}));
    EXPECT_EQ(Ranges(four)[1], (Range{2, 3, "A"}));
    EXPECT_EQ(four.GetCurrent()->GetName(), "A");
    // The selection moved along with A to index 1, so it has to be set back before the refusal at
    // the top can be checked.
    four.SetCurrent(0);
    EXPECT_FALSE(four.MoveCurrentUp());
}

// SeekMeasure places the walk on the entry that contains the measure, so the next call of Next
// returns that entry: 5 lies in 4 to 9, hence Mambo. At the end Next returns false and also clears
// the pointer. The range text counts measures from 1 and shows an open end as dots.
TEST(DrumPatternListTest, WalkAndSeek)
{
    CDrumPatternList list = ListOf({{0, 3, "Swing"}, {4, 9, "Mambo"}, {10, INT_MAX, ""}});
    list.SeekMeasure(5);
    const CDrumData* pEntry = nullptr;
    ASSERT_TRUE(list.Next(&pEntry));
    EXPECT_EQ(pEntry->GetName(), "Mambo");
    ASSERT_TRUE(list.Next(&pEntry));
    EXPECT_FALSE(list.Next(&pEntry));
    EXPECT_EQ(pEntry, nullptr);
    list.SeekMeasure(100000);
    ASSERT_TRUE(list.Next(&pEntry));
    EXPECT_TRUE(pEntry->GetName().IsEmpty());
    EXPECT_EQ(list.GetEntries().front().GetRangeText(), "  1 - 4  \tSwing");
    EXPECT_EQ(list.GetEntries().back().GetRangeText(), " 11 - ...\t");
}

TEST(DrumPatternListTest, ScoreFileFormBothWays)
{
    auto pReader = FixtureReader("drum-pattern-list");
    ASSERT_NE(pReader, nullptr);
    CDrumPatternList list;
    list.Read(pReader.get());
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 7, "Swing"}, {8, INT_MAX, "Mambo"}}));

    CRozWriter writer;
    // Swing goes in as two adjacent entries, yet the bytes must equal those of the fixture that
    // reads back as a single range 0 to 7.
    ListOf({{0, 3, "Swing"}, {4, 7, "Swing"}, {8, INT_MAX, "Mambo"}}).Write(&writer);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("drum-pattern-list"));

    // An empty list reads as one silent range and writes a count of 0.
    CRozWriter empty;
    const WORD zero = 0;
    // The two zero bytes are the whole stored form of an empty list, a 16-bit count.
    empty.WriteRaw(&zero, 2);
    CRozReader emptyReader(empty, nullptr);
    list.Read(&emptyReader);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, INT_MAX, ""}}));
    CRozWriter rewritten;
    list.Write(&rewritten);
    EXPECT_EQ(WrittenBytes(rewritten), WrittenBytes(empty));
}

TEST(DrumPatternListTest, OldFilesNameOneStyleFromTheSecondMeasure)
{
    // Before version 583 a string has no encoding byte: u16 length, bytes.
    CRozWriter writer;
    writer.WriteBlob("Swing", 5);
    CRozReader reader(writer, nullptr);
    // The version must be set before Read, since it decides which layout is expected. The old form
    // holds just a name, so measure 0 comes out silent and the style starts at 1.
    reader.SetVersion(294);
    CDrumPatternList list;
    list.Read(&reader);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, 0, ""}, {1, INT_MAX, "Swing"}}));
}

TEST(DrumPatternListTest, StylesLoadTheirStepsFromTheUserFolder)
{
    // The second step lies outside the header's 1 measure of 4 beats on purpose, to show that
    // loading widens both.
    WriteUserStyle("Test Beat", {{0, 0, 0, 36, 1000, 100}, {1, 5, 500, 38, 0, 90}});
    CDrumData style;
    style.SetNameFromFileName("Test Beat.qvd");
    EXPECT_EQ(style.GetName(), "Test Beat");
    ASSERT_TRUE(style.Load(true));
    ASSERT_EQ(style.GetSteps().size(), 2u);
    EXPECT_EQ(style.GetStyle(), 3);
    EXPECT_EQ(style.GetMeasures(), 2); // raised by the step in measure 1
    EXPECT_EQ(style.GetBeats(), 6);    // and by the step on beat 5
    // A beat is 480 / 4 = 120 long, so beat 5 plus 500 thousandths gives 5 * 120 + 60 = 660. The
    // stored length 0 comes out as 1, so a note never vanishes.
    EXPECT_EQ(style.GetSteps()[1].GetOffset(480, 4), 660);
    EXPECT_EQ(style.GetSteps()[1].GetLength(480, 4), 1);

    // Loading without steps drops those held before and brings back the header's 4 beats, undoing
    // the widening to 6.
    ASSERT_TRUE(style.Load(false));
    EXPECT_FALSE(style.HasSteps());
    EXPECT_EQ(style.GetBeats(), 4);

    WriteUserStyle("Cut Beat", {{0, 0, 0, 36, 1000, 100}}, true);
    CDrumData cut;
    cut.SetName("Cut Beat");
    EXPECT_FALSE(cut.Load(true));
    EXPECT_FALSE(cut.HasSteps());

    // A style without a file counts as loaded but has no steps, unlike a damaged file, which
    // fails. No test may write a file of this name.
    CDrumData missing;
    missing.SetName("No Such Beat");
    EXPECT_TRUE(missing.Load(true));
    EXPECT_FALSE(missing.HasSteps());

    // HasSteps stops at the first entry with steps.
    CDrumPatternList list = ListOf({{0, 3, "Test Beat"}, {4, INT_MAX, "No Such Beat"}});
    EXPECT_TRUE(list.HasSteps());
}

// A file that is no style, of a later version or shorter than its step
// count loads no steps and leaves the header as it was, so it plays as
// silence (a count the file cannot hold is read no further than the
// header); a header of 0 measures plays as one measure.
TEST(DrumPatternListTest, ABadStyleFileLoadsNoStepsAndZeroMeasuresPlayAsOne)
{
    const std::array<int, 6> kick{0, 0, 0, 36, 1000, 100};
    StyleFile foreign;
    foreign.steps = {kick};
    foreign.magic = "QVDX";
    StyleFile later;
    later.steps = {kick};
    later.nVersion = 2;
    StyleFile tooMany;
    tooMany.steps = {kick};
    tooMany.nCount = 0x7FFFFFFF;
    StyleFile noMeasures;
    noMeasures.steps = {kick};
    noMeasures.nMeasures = 0;
    const struct {
        const char* pszName;
        const StyleFile* pFile;
        bool bLoaded;
        size_t nSteps;
        int nBeats; // 7 as before the load, or the file's 4
    } kCases[] = {
        {"Foreign Beat", &foreign, false, 0, 7},
        {"Later Beat", &later, false, 0, 7},
        {"Counted Beat", &tooMany, false, 0, 4},
        {"Measureless Beat", &noMeasures, true, 1, 4},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.pszName);
        WriteUserStyleFile(test.pszName, *test.pFile);
        CDrumData style;
        style.SetName(test.pszName);
        // 7 differs from the 4 in the files, so the beats afterwards tell whether the header was
        // taken over before the load failed.
        style.SetBeats(7);
        EXPECT_EQ(style.Load(true), test.bLoaded);
        EXPECT_EQ(style.GetSteps().size(), test.nSteps);
        EXPECT_EQ(style.GetBeats(), test.nBeats);
        if (test.bLoaded)
            EXPECT_EQ(style.GetMeasures(), 1);
    }
}

// The program's own styles: 104 of them, each a whole file whose steps come
// in playback order, the rows the documentation names as it names them, and
// a built-in name found before a user file of the same name.
TEST(DrumPatternListTest, TheBuiltInStylesLoadWholeAndComeFirst)
{
    const QStringList files = QDir(CDrumData::GetFolder(CDrumData::PLACE_BUILT_IN).ToQString()).entryList({"*.qvd"});
    // Stops the test here if the folder is missing or incomplete; with an empty list the loop
    // below would check nothing.
    ASSERT_EQ(files.size(), 104);
    for (const QString& strFile : files) {
        CDrumData style;
        style.SetNameFromFileName(CString(strFile));
        ASSERT_TRUE(style.Load(true)) << strFile.toStdString();
        EXPECT_TRUE(style.HasSteps()) << strFile.toStdString();
        const std::vector<DrumStep>& steps = style.GetSteps();
        // Steps at the same position are allowed, since only a step that comes before its
        // predecessor breaks the order.
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(), [](const DrumStep& a, const DrumStep& b) {
            return std::tie(a.measure, a.beat, a.offset) < std::tie(b.measure, b.beat, b.offset);
        })) << strFile.toStdString();
        QFile file(CDrumData::GetFolder(CDrumData::PLACE_BUILT_IN).ToQString() + "/" + strFile);
        // The size ties the loaded steps to the file: 4 steps need 15 + 36 = 51 bytes, so a
        // dropped step or trailing bytes would show.
        EXPECT_EQ(file.size(), 15 + 9 * qint64(steps.size())) << strFile.toStdString();
    }
    const struct {
        const char* pszName;
        const char* pszGenre;
        int nBeats, nMeasures;
        size_t nSteps;
    } kNamed[] = {{"Click 4_4", "Rock", 4, 1, 4},          {"Click 6_8 (in 2)", "Rock", 6, 1, 2},
                  {"12 Bar w closeout", "Rock", 12, 4, 67}, {"Five on the Floor", "Contemp Jazz", 5, 4, 107},
                  {"Jazz Waltz", "Contemp Jazz", 3, 12, 79}, {"Sweet 16 Cha-cha", "Ballroom Latin", 4, 16, 494},
                  {"Walzin'", "Waltz", 3, 4, 22}};
    for (const auto& named : kNamed) {
        CDrumData style;
        style.SetName(named.pszName);
        ASSERT_TRUE(style.Load(true)) << named.pszName;
        EXPECT_EQ(CDrumData::GetGenreName(style.GetStyle()), named.pszGenre) << named.pszName;
        EXPECT_EQ(style.GetBeats(), named.nBeats) << named.pszName;
        EXPECT_EQ(style.GetMeasures(), named.nMeasures) << named.pszName;
        EXPECT_EQ(style.GetSteps().size(), named.nSteps) << named.pszName;
    }
    CDrumData click;
    click.SetName("Click 6_8 (in 2)");
    ASSERT_TRUE(click.Load(true));
    // Beats count from 0, so the second of the two clicks falls halfway through the six beats.
    EXPECT_EQ(click.GetSteps()[1].beat, 3);
    EXPECT_EQ(click.GetSteps()[1].length, 3000);

    // A user file named like a built-in style is never loaded.
    WriteUserStyle("Click 4_4", {{0, 0, 0, 36, 1000, 100}});
    CDrumData shadowed;
    shadowed.SetName("Click 4_4");
    ASSERT_TRUE(shadowed.Load(true));
    // The user file has one step with key 36, so both the count and the key tell which of the two
    // files was loaded.
    ASSERT_EQ(shadowed.GetSteps().size(), 4u);
    EXPECT_EQ(shadowed.GetSteps()[0].key, 77);
}
