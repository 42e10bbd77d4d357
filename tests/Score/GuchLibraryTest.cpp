// The guitar-chord record's label and order, and the chord library: the
// built-in library, searching, primary variants, sorting and library files
// of every version, good and bad.
#include "Score/GuchLibrary.h"

#include "ChordRecords.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/IO/WholeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QtCore/qglobal.h>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace qv;

// The program's data resources taken out and put back: the built-in chord
// library is one of them. Outside any namespace, as Qt's resource functions
// are.
static void TakeOutDataResources()
{
    // Qt unregisters the compiled-in resource here, so a read of the built-in library's path fails
    // until the resource is registered again.
    Q_CLEANUP_RESOURCE(qv_resources_data);
}

static void PutBackDataResources()
{
    Q_INIT_RESOURCE(qv_resources_data);
}

namespace {

// A root is a note number with the accidental as a flag above it: G | SHARP is 0x45 and B | FLAT
// is 0x87. The same coding serves for the bass.
constexpr BYTE C = 1, D = 2, F = 4, G = 5, B = 7, SHARP = 0x40, FLAT = 0x80;

// A bass of 0 means no bass note, so Chord(C) is labelled "C" without a slash.
CGuitarChunkData Chord(BYTE nRoot, const char* pszTonality = "", const char* pszExtension = "",
                       const char* pszAugmentation = "", BYTE nBass = 0)
{
    return test::ChordRecord(nRoot, pszTonality, pszExtension, pszAugmentation, nBass);
}

// The chord comes in by value, so the caller's record stays as it was and calls can be nested to
// set several strings.
CGuitarChunkData WithWord(CGuitarChunkData chord, int nString, WORD nWord)
{
    chord.SetStringWord(nString, nWord);
    return chord;
}

// Captures the ids of the messages the library shows.
class MessageLog {
public:
    // The list is shared by all logs, so a new log starts by emptying it, also for a log that is
    // still alive.
    MessageLog()
    {
        s_messages.clear();
        // The hook is a plain function pointer, which a lambda can become only without captures.
        // That is why it writes to a static list and not to a member.
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT, UINT nIDHelp) {
            s_messages.push_back(int(nIDHelp));
            return 1;
        };
    }
    // The hook is set to null, not to its former value. Once an inner log ends, an outer one
    // records nothing more.
    ~MessageLog() { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
    const std::vector<int>& Ids() const { return s_messages; }

private:
    static inline std::vector<int> s_messages;
};

// Writes the low byte first whatever the machine's byte order: 3 becomes 03 00 00 00.
void Append32(std::string* pOut, DWORD nValue)
{
    for (int shift = 0; shift < 32; shift += 8)
        pOut->push_back(char(BYTE(nValue >> shift)));
}

// A library file: header, then the body as given.
std::string LibraryFile(const char* pszTag, DWORD nVersion, DWORD nCount, const std::string& body)
{
    // Exactly four characters are taken and no terminator, which makes the header 4 + 4 + 4 = 12
    // bytes.
    std::string file(pszTag, 4);
    Append32(&file, nVersion);
    Append32(&file, nCount);
    return file + body;
}

std::string RecordBytes(const CGuitarChunkData& chord)
{
    return std::string(reinterpret_cast<const char*>(chord.bytes.data()), CGuitarChunkData::kSize);
}

// An old 70-byte record: 14 bytes of its own, then the chord.
std::string OldRecordBytes(const CGuitarChunkData& chord)
{
    // The filler is not zero, so a loader that failed to skip these 14 bytes would show wrong
    // roots and texts.
    return std::string(14, 'x') + RecordBytes(chord);
}

class GuchLibraryFileTest : public ::testing::Test {
protected:
    // Returns the path so that the call can stand inside Load(). The check is an EXPECT because
    // gtest's ASSERT macros need a function that returns void.
    CString Write(const char* pszName, const std::string& content)
    {
        const CString path(m_dir.filePath(pszName).toUtf8().constData());
        EXPECT_TRUE(WriteWholeFile(path.GetString(), content.data(), content.size()));
        return path;
    }
    // The chords stay in the order given, unsorted; the tests count on these indices.
    static CGuchLibrary LibraryOf(const std::vector<CGuitarChunkData>& chords)
    {
        CGuchLibrary library;
        for (const CGuitarChunkData& chord : chords)
            library.Add(chord);
        return library;
    }

    QTemporaryDir m_dir;
    MessageLog m_messages;
};

} // namespace

// ------------------------------------------------------------------ labels

TEST(GuitarChordLabelTest, LabelsInBothTonalityForms)
{
    CGuitarChunkData chord = Chord(C, "maj", "7");
    EXPECT_EQ(GetChordLabel(chord, true), "Cmaj7");
    EXPECT_EQ(GetChordLabel(chord, false), "CM7");
    // "ma" and "maj" share the short form "M", so the label stays the same although the stored
    // text differs.
    chord.SetTonality("ma");
    EXPECT_EQ(GetChordLabel(chord, false), "CM7");
    EXPECT_EQ(GetChordLabel(Chord(G | SHARP, "mi", "", "(b5)"), false), "G#m(b5)");
    EXPECT_EQ(GetChordLabel(Chord(B | FLAT, "dim", "", "", D | SHARP), true), "Bbdim/D#");
    // Texts are cut to their field less the terminator.
    chord.SetAugmentation("(add9)(b13)");
    // Nine characters of the eleven remain, as the field holds ten with the terminator.
    EXPECT_EQ(chord.Augmentation(), "(add9)(b1");
    // The setter returns whether the record changed; this text equals what the cut left behind.
    EXPECT_FALSE(chord.SetAugmentation("(add9)(b1"));
    EXPECT_TRUE(chord.SetAugmentation(""));
    // A damaged record without terminator ends its text at the field's end.
    std::memset(chord.bytes.data() + CGuitarChunkData::kTonality, 'M', CGuitarChunkData::kTonalityWidth);
    EXPECT_EQ(chord.Tonality(), "MMMM");
}

TEST(GuitarChordLabelTest, SameLabelAndLibraryOrder)
{
    struct Pair {
        CGuitarChunkData a;
        CGuitarChunkData b;
        int order;
    };
    // Root bytes compare as numbers: B (7) comes before C# (0x41), and that before Db (0x82).
    // Further down, tonality outweighs extension, extension outweighs augmentation, and
    // augmentation outweighs the bass.
    const Pair pairs[] = {
        {Chord(C), Chord(C, "maj"), 0},
        {Chord(C, "M"), Chord(C, "ma"), 0},
        {Chord(C, "m"), Chord(C, "min"), 0},
        {Chord(C, "mi"), Chord(C, "m"), 0},
        // "maj" equals an empty tonality only on a bare triad.
        {Chord(C, "", "7"), Chord(C, "maj", "7"), -1},
        {Chord(C, "", "", "(b5)"), Chord(C, "", "", "(B5)"), 0},
        {Chord(C, "", "7"), Chord(C, "", " 7"), 1},
        {Chord(C), Chord(C, "", "", "", D), -1},
        {Chord(C, "", "", "", D), Chord(C, "", "", "(add9)"), -1},
        {Chord(C, "", "", "(add9)"), Chord(C, "", "11"), -1},
        {Chord(C, "", "11"), Chord(C, "m"), -1},
        {Chord(B), Chord(C | SHARP), -1},
        {Chord(C | SHARP), Chord(D | FLAT), -1},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(GetChordLabel(pair.a, true) + " vs " + GetChordLabel(pair.b, true));
        const int order = CompareChordLabels(pair.a, pair.b);
        // The comparison promises a sign and no particular size, so the result is reduced to -1, 0
        // or 1.
        EXPECT_EQ((order > 0) - (order < 0), pair.order);
        // Swapped arguments must give the opposite sign, or a sort using this comparison would
        // have no defined order.
        const int reverse = CompareChordLabels(pair.b, pair.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -pair.order);
    }
}

TEST(GuitarChordLabelTest, LayoutsComparePrimaryFlagAside)
{
    CGuitarChunkData four = Chord(C);
    // The high digit of the grid is the number of strings and the low one the number of fret
    // lines: 0x45 has four strings, 0x65 has six with four frets.
    four.SetGrid(0x45);
    // Word 5 of a four-string chord is no part of its layout.
    EXPECT_EQ(CompareChordLayouts(four, WithWord(four, 5, 0x13)), 0);
    EXPECT_LT(CompareChordLayouts(four, WithWord(four, 3, 0x13)), 0);
    CGuitarChunkData primary = Chord(C);
    primary.SetPrimary(true);
    EXPECT_EQ(CompareChordLayouts(primary, Chord(C)), 0);
    // Among equal labels the primary variant sorts first, whatever its layout.
    EXPECT_LT(CompareChordsForSort(WithWord(primary, 0, 0x13), Chord(C)), 0);
    CGuitarChunkData higher = Chord(C);
    // With equal labels and neither chord primary, the layout decides, and the higher first fret
    // sorts later.
    higher.SetFirstFretByte(3);
    EXPECT_LT(CompareChordsForSort(Chord(C), higher), 0);
}

TEST(GuitarChordLabelTest, FingeringCopyAndClear)
{
    // Read by digits, 0x5393 is a mark at row 3 (0x13), the barre flag 0x80, the barre's row 3 and
    // its last string 5.
    CGuitarChunkData source = WithWord(Chord(G, "", "7"), 0, 0x5393);
    source.SetFirstFretByte(0x83);
    CGuitarChunkData target = Chord(D, "m");
    // String words and the first-fret byte are taken over, while root and texts remain the
    // target's own.
    target.CopyFingeringFrom(source);
    EXPECT_EQ(GetChordLabel(target, true), "Dmin");
    EXPECT_EQ(target.StringWord(0), 0x5393);
    EXPECT_EQ(target.FirstFretByte(), 0x83);
    target.ClearFingering();
    EXPECT_EQ(target.StringWord(0), 0);
    // Clearing empties the string words but leaves the grid and the first-fret byte.
    EXPECT_EQ(target.Grid(), 0x65);
    EXPECT_EQ(target.FirstFretByte(), 0x83);
}

// ---------------------------------------------------------------- library

TEST_F(GuchLibraryFileTest, BuiltInLibraryIsInLibraryOrder)
{
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(CGuchLibrary::kBuiltInPath, &bytes));
    // The 12-byte header and 757 records of 56 bytes: 12 + 757 * 56 = 42404.
    EXPECT_EQ(bytes.size(), 42404u);
    CGuchLibrary library;
    ASSERT_EQ(library.LoadDefault(), 757);
    EXPECT_TRUE(m_messages.Ids().empty());
    EXPECT_EQ(GetChordLabel(library[0], true), "C");
    EXPECT_EQ(GetChordLabel(library[756], true), "G7sus4");
    int primaries = 0;
    int sixStringsFourFrets = 0;
    for (int i = 0; i < library.GetSize(); ++i) {
        const CGuitarChunkData& chord = library[i];
        primaries += chord.IsPrimary() ? 1 : 0;
        sixStringsFourFrets += chord.Grid() == 0x65 ? 1 : 0;
        // Every diagram keeps its marks and barres inside its grid.
        const int strings = chord.StoredStringCount();
        const int rows = chord.StoredFretLineCount();
        // An ASSERT, since the loops below rely on a sensible string count.
        ASSERT_GE(strings, 4);
        ASSERT_LE(chord.FirstFret(), 5);
        for (int s = 0; s < strings; ++s) {
            const WORD word = chord.StringWord(s);
            SCOPED_TRACE(GetChordLabel(chord, true) + " string " + std::to_string(s));
            // Row 0 is allowed, so a grid of five fret lines takes rows 0 to 4.
            EXPECT_LT(word & 0x0F, rows);
            if ((word & 0x80) != 0) {
                EXPECT_LT((word >> 8) & 0x0F, rows);
                // A barre runs from its own string to a higher one inside the grid. 0x4191 on
                // string 1, for example, reaches string 4.
                EXPECT_GT(word >> 12, s);
                EXPECT_LT(word >> 12, strings);
            }
        }
        // Words beyond the last string must be zero, so a four-string chord leaves words 4 and 5
        // empty.
        for (int s = strings; s < CGuitarChunkData::kMaxStrings; ++s)
            EXPECT_EQ(chord.StringWord(s), 0);
    }
    EXPECT_EQ(primaries, 138);
    EXPECT_EQ(sixStringsFourFrets, 683);
    // In library order but for one swapped pair of G7 variants and G7sus4
    // after the flat chords.
    std::vector<std::string> outOfOrder;
    // Comparing neighbours is enough: a list is sorted exactly when no record sorts after the one
    // following it.
    for (int i = 0; i + 1 < library.GetSize(); ++i) {
        if (CompareChordsForSort(library[i], library[i + 1]) > 0)
            outOfOrder.push_back(GetChordLabel(library[i], true) + ">" + GetChordLabel(library[i + 1], true));
    }
    EXPECT_EQ(outOfOrder, (std::vector<std::string>{"G7>G7", "Bbmin9>G7sus4"}));
    EXPECT_EQ(library.Sort(), 757);
    // The index is looked up again because sorting moved the record from the end of the list;
    // "sus" sorts before its extension "sus4".
    const int g7sus4 = library.FindLabel(Chord(G, "", "7", "sus4"), 0);
    EXPECT_EQ(GetChordLabel(library[g7sus4 - 1], true), "G7sus");
}

TEST_F(GuchLibraryFileTest, FindCountAndPrimaryVariants)
{
    const CGuitarChunkData g7 = Chord(G, "", "7");
    // C stands at 0 and the three G7 variants at 1 to 3, with their layouts in falling order.
    CGuchLibrary library = LibraryOf({Chord(C), WithWord(g7, 0, 0x13), WithWord(g7, 0, 0x12), WithWord(g7, 0, 0x11)});
    int selection = 3;
    // The selection goes in as an index into the library and comes out as a place among the
    // variants: 3 becomes 2, the third G7.
    EXPECT_EQ(library.CountEqual(&selection), 3);
    EXPECT_EQ(selection, 2);
    selection = -1;
    EXPECT_EQ(library.CountEqual(&selection), 0);
    EXPECT_EQ(selection, -1);
    // 4 is one past the last chord. A bad index gives a count of 0 and a selection of -1.
    selection = 4;
    EXPECT_EQ(library.CountEqual(&selection), 0);
    EXPECT_EQ(selection, -1);

    EXPECT_EQ(library.FindLabel(g7, 0), 1);
    // The search begins at the given index itself, so starting on a match returns that match.
    EXPECT_EQ(library.FindLabel(g7, 2), 2);
    EXPECT_EQ(library.FindLabel(g7, 4), -1);
    EXPECT_EQ(library.Find(WithWord(g7, 0, 0x11)), 3);
    // Find wants the layout to match as well as the label, so a G7 with an unknown fingering is
    // not found.
    EXPECT_EQ(library.Find(WithWord(g7, 0, 0x14)), -1);

    // The third variant becomes the primary one and the first after sorting;
    // the primary flag does not hide it from Find.
    library.SetPrimary(1);
    // Returns the number of variants and takes the flag from the former primary one, so a label
    // has one primary at a time.
    EXPECT_EQ(library.SetPrimary(3), 3);
    EXPECT_FALSE(library[1].IsPrimary());
    EXPECT_TRUE(library[3].IsPrimary());
    // An index out of range returns 0, as no variant is concerned.
    EXPECT_EQ(library.SetPrimary(7), 0);
    EXPECT_EQ(library.Find(WithWord(g7, 0, 0x11)), 3);
    library.Sort();
    EXPECT_EQ(library[1].StringWord(0), 0x11);
    EXPECT_EQ(library[2].StringWord(0), 0x12);

    CGuitarChunkData copy;
    EXPECT_EQ(library.GetAt(0, &copy), 0);
    EXPECT_EQ(GetChordLabel(copy, true), "C");
    EXPECT_EQ(library.GetAt(4, &copy), -1);
    // SetAt does not append: the index just past the end is refused.
    EXPECT_EQ(library.SetAt(4, copy), -1);
    library.RemoveAt(0);
    EXPECT_EQ(library.GetSize(), 3);
    EXPECT_EQ(library.FindLabel(Chord(C), 0), -1);
}

TEST_F(GuchLibraryFileTest, ArrayGrowth)
{
    CGuchLibrary library;
    library.SetSize(1);
    EXPECT_EQ(library.GetCapacity(), 4); // grow-by 0: an eighth of the size, at least 4
    library.SetSize(5, 10);
    // The old capacity 4 grows by the 10 asked for, more than the 5 needed.
    EXPECT_EQ(library.GetCapacity(), 14);
    EXPECT_EQ(library[4], CGuitarChunkData());
    library.SetSize(2);
    // Shrinking keeps the memory; it is released when the size becomes 0.
    EXPECT_EQ(library.GetCapacity(), 14);
    library.SetSize(0);
    EXPECT_EQ(library.GetCapacity(), 0);
}

TEST_F(GuchLibraryFileTest, ExportThenImportRoundTrips)
{
    CGuchLibrary original;
    ASSERT_EQ(original.LoadDefault(), 757);
    original.SetPrimary(5);
    const CString path = CString(m_dir.filePath("export.gcl").toUtf8().constData());
    EXPECT_EQ(original.Save(path), 0);
    // The library starts with a chord of its own, so a Load that appended would return or hold
    // 758.
    CGuchLibrary imported = LibraryOf({Chord(D)});
    ASSERT_EQ(imported.Load(path), 757);
    for (int i = 0; i < 757; ++i)
        ASSERT_EQ(imported[i], original[i]) << i;

    // An empty library is a 12-byte file of no records.
    const CString empty = CString(m_dir.filePath("empty.gcl").toUtf8().constData());
    CGuchLibrary().Save(empty);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(empty.GetString(), &bytes));
    // Saving writes version 3 and, with a count of 0, nothing after the header.
    EXPECT_EQ(bytes, LibraryFile("glib", 3, 0, ""));
    // 0 is a successful load of no chords, and the former 757 are gone; failure would be -1.
    EXPECT_EQ(imported.Load(empty), 0);
    EXPECT_EQ(imported.GetSize(), 0);
    EXPECT_TRUE(m_messages.Ids().empty());
}

TEST_F(GuchLibraryFileTest, OlderVersionsDropTheirPrefixAndLowerBarreRows)
{
    // String 0 has a barre at row 2 reaching string 5. String 2 has the barre flag and row but no
    // end string, and its row must be lowered too.
    const CGuitarChunkData barre = WithWord(WithWord(Chord(F, "m"), 0, 0x5293), 2, 0x0293);
    const CGuitarChunkData nutBarre = WithWord(Chord(C), 1, 0x4093);
    const std::string body = OldRecordBytes(barre) + OldRecordBytes(nutBarre);

    CGuchLibrary library;
    ASSERT_EQ(library.Load(Write("v1.gcl", LibraryFile("glib", 1, 2, body))), 2);
    // The barre's row goes from 2 to 1, while the mark's row in the lowest digit stays 3.
    EXPECT_EQ(library[0].StringWord(0), 0x5193);
    EXPECT_EQ(library[0].StringWord(2), 0x0193);
    EXPECT_EQ(library[1].StringWord(1), 0x4093); // a barre at the nut stays
    EXPECT_EQ(GetChordLabel(library[0], true), "Fmin");

    // Version 2 still has the 14-byte prefix, but its barre rows are already right and stay at 2.
    ASSERT_EQ(library.Load(Write("v2.gcl", LibraryFile("glib", 2, 2, body))), 2);
    EXPECT_EQ(library[0].StringWord(0), 0x5293);

    // A file that ends inside record 1 keeps record 0.
    ASSERT_EQ(library.Load(Write("v0cut.gcl", LibraryFile("glib", 0, 2, body.substr(0, 100)))), 1);
    EXPECT_EQ(library[0].StringWord(0), 0x5193);
    EXPECT_TRUE(m_messages.Ids().empty());
}

TEST_F(GuchLibraryFileTest, BadFilesLeaveTheLibraryOrEmptyIt)
{
    const std::string one = RecordBytes(Chord(C));
    struct Case {
        const char* pszName;
        std::string content; // empty: the file does not exist
        int result;
        int size;            // after the load; 1 = unchanged
        int message;         // 0: none
    };
    // A file refused for its header leaves the G chord, but a negative count empties the library
    // although it also returns -1. A version 3 body that is too short yields no chord at all,
    // while older files keep the records read whole: in the last case the one chord left is the D
    // from the file.
    const Case cases[] = {
        {"missing.gcl", "", -1, 1, 0},
        {"short.gcl", std::string("glib\3\0\0\0\1\0\0", 11), -1, 1, 0},
        {"foreign.gcl", LibraryFile("GLIB", 3, 1, one), -1, 1, IDS_NOT_A_CHORD_LIBRARY},
        {"future.gcl", LibraryFile("glib", 4, 1, one), -1, 1, IDS_NOT_A_CHORD_LIBRARY},
        {"negative.gcl", LibraryFile("glib", 3, DWORD(-2), one), -1, 0, 0},
        {"cut.gcl", LibraryFile("glib", 3, 2, one), 0, 0, 0},
        // A damaged count asks for no memory the body cannot fill.
        {"huge.gcl", LibraryFile("glib", 3, 0x7FFFFFFF, one), 0, 0, 0},
        {"huge-old.gcl", LibraryFile("glib", 1, 0x7FFFFFFF, OldRecordBytes(Chord(D))), 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh log empties the shared list, so messages of one case do not count in the next.
        MessageLog messages;
        CGuchLibrary library = LibraryOf({Chord(G)});
        const CString path =
            c.content.empty() ? CString(m_dir.filePath(c.pszName).toUtf8().constData()) : Write(c.pszName, c.content);
        // The steady clock does not jump when the system time is set. The limit would catch a loop
        // that runs through the damaged count of two billion records.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(library.Load(path), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(library.GetSize(), c.size);
        EXPECT_EQ(messages.Ids(), c.message != 0 ? std::vector<int>{c.message} : std::vector<int>{});
    }
}

TEST_F(GuchLibraryFileTest, ABuiltInLibraryThatCannotBeLoadedSaysSoAndKeepsTheChords)
{
    CGuchLibrary library = LibraryOf({Chord(G)});
    TakeOutDataResources();
    // The result is kept and checked after the resource is back, so later loads find the library
    // again whatever the checks say.
    const int result = library.LoadDefault();
    PutBackDataResources();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(library.GetSize(), 1);
    EXPECT_EQ(m_messages.Ids(), std::vector<int>{IDS_CANT_LOAD_RESOURCE});
    // With the resource back the same object loads normally and adds no second message.
    EXPECT_EQ(library.LoadDefault(), 757);
    EXPECT_EQ(m_messages.Ids().size(), 1u);
}

TEST_F(GuchLibraryFileTest, TheUserFileComesFirstAndABadOneGivesWayToTheBuiltInLibrary)
{
    CString userPath;
    ASSERT_GT(CGuchLibrary::GetDefaultPath(userPath), 0);
    EXPECT_TRUE(userPath.ToStdString().ends_with("/Quavermill.GCL"));
    // Drops the file name, the last part after a slash, and creates the folder, which may not
    // exist yet.
    QDir().mkpath(QString::fromUtf8(userPath.GetString()).section('/', 0, -2));
    CGuchLibrary library;

    // 13 bytes are more than a header, so the wrong tag is noticed and reported; a file shorter
    // than 12 bytes would fail without a message.
    ASSERT_TRUE(WriteWholeFile(userPath.GetString(), "not a library", 13));
    EXPECT_EQ(library.LoadLibrary(), 757);
    EXPECT_EQ(m_messages.Ids(), std::vector<int>{IDS_NOT_A_CHORD_LIBRARY});

    LibraryOf({Chord(D), Chord(G)}).Save(userPath);
    EXPECT_EQ(library.LoadLibrary(), 2);
    // A cut user file counts as loaded: the library stays empty.
    ASSERT_TRUE(WriteWholeFile(userPath.GetString(), LibraryFile("glib", 3, 3, "").data(), 12));
    // The header promises three records and none follow. Load returns 0 rather than -1, so the
    // built-in library does not step in.
    EXPECT_EQ(library.LoadLibrary(), 0);
    QFile::remove(QString::fromUtf8(userPath.GetString()));
    EXPECT_EQ(library.LoadLibrary(), 757);
    // A missing user file is no error: the built-in library is loaded silently and the one message
    // is still that of the bad file.
    EXPECT_EQ(m_messages.Ids().size(), 1u);
}
