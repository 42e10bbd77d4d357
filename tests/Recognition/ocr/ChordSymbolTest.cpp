/*
 * Reads words as chord names and compares the fields written to the chord data with a table of
 * expected values. The table covers clean names, misreadings the parser forgives and words it must
 * refuse. A second test fills other fields of the chord data first, to show that parsing leaves
 * them alone and that a label can be built from the result.
 */
#include "Recognition/ocr/ChordSymbol.h"

#include "Score/GuitarChunkData.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Flags added to the note's number, which counts from C = 1 to B = 7: F# is 4 | 0x40 = 0x44 and Bb
// is 7 | 0x80 = 0x87.
constexpr int kSharp = 0x40;
constexpr int kFlat = 0x80;

TEST(ChordSymbol, WordsReadAsChordNamesWithTheTolerancesOfTheReader)
{
    struct Case {
        const char* word;
        bool chord;
        int root;
        const char* quality;
        const char* extension;
        const char* alteration;
        // Numbered like the root, with 0 for a name without a bass.
        int bass;
    };
    const Case cases[] = {
        {"C7", true, 1, "", "7", "", 0},
        {"Cmaj7", true, 1, "M", "7", "", 0},
        {"F#m", true, 4 | kSharp, "m", "", "", 0},
        {"Bb7", true, 7 | kFlat, "", "7", "", 0},
        {"Ebm", true, 3 | kFlat, "m", "", "", 0},
        {"C/E", true, 1, "", "", "", 3},
        {"D/F#", true, 2, "", "", "", 4 | kSharp},
        {"Dsus4", true, 2, "", "", "sus4", 0},
        {"Dsus", true, 2, "", "", "sus", 0},
        {"G(add9", true, 5, "", "", "(add9)", 0},
        {"Gadd9)", true, 5, "", "", "(add9)", 0},
        {"C7(b9)", true, 1, "", "7", "(b9)", 0},
        {"C7b9)", true, 1, "", "7", "(b9)", 0},
        {"Am7b5", true, 6, "m", "7", "b5", 0},
        {"Am7b5/G", true, 6, "m", "7", "b5", 5},
        {"C7#9", true, 1, "", "7", "#9", 0},
        {"G+", true, 5, "aug", "", "", 0},
        {"Co", true, 1, "dim", "", "", 0},
        {"c", true, 1, "", "", "", 0},
        {"Al", true, 6, "", "", "", 0},     // A1: one tolerated character
        {"Cl3", true, 1, "", "13", "", 0},  // l read for 1
        {"C%", true, 1 | kFlat, "", "", "", 0},
        {"AIn7", true, 6, "m", "7", "", 0},  // In reads as 1n: minor
        {"Dmin7", true, 2, "m", "7", "", 0},
        {"E In", true, 3, "m", "", "", 0},  // blanks go; In reads as 1n, minor
        {"C7-9/G", true, 1, "", "7", "-9", 5},
        {"F(maj7", true, 4, "", "", "(maj7)", 0},
        // Not chords.
        {"Gadd9", false, 0, "", "", "", 0}, // three characters left over
        {"Cm7b5x", false, 0, "", "", "", 0},
        {"H7", false, 0, "", "", "", 0},
        {"7", false, 0, "", "", "", 0},
        {"d", false, 0, "", "", "", 0},
        {"All", false, 0, "", "", "", 0},
        {"DA", false, 0, "", "", "", 0},
        {"", false, 0, "", "", "", 0},
        {"   ", false, 0, "", "", "", 0},
        {"Fine", false, 0, "", "", "", 0},
    };
    for (const Case& c : cases) {
        // A fresh object for each word, so that no field can be left over from the word before.
        CGuitarChunkData chord;
        const bool read = ParseChordSymbol(CString(c.word), &chord);
        EXPECT_EQ(read, c.chord) << c.word;
        // For a refused word only the result is checked; what the parser may have written by then
        // is left open.
        if (!c.chord || !read)
            continue;
        EXPECT_EQ(chord.Root(), c.root) << c.word;
        EXPECT_EQ(chord.Tonality(), c.quality) << c.word;
        EXPECT_EQ(chord.Extension(), c.extension) << c.word;
        EXPECT_EQ(chord.Augmentation(), c.alteration) << c.word;
        EXPECT_EQ(chord.Bass(), c.bass) << c.word;
    }
}

TEST(ChordSymbol, OnlyTheNameFieldsAreWritten)
{
    CGuitarChunkData chord;
    // The values are arbitrary but not 0, so that a parser clearing the whole object would be
    // noticed.
    chord.SetGrid(0x65);
    chord.SetStringWord(0, 0x11);
    ASSERT_TRUE(ParseChordSymbol(CString("Am7b5"), &chord));
    EXPECT_EQ(chord.Grid(), 0x65);
    EXPECT_EQ(chord.StringWord(0), 0x11);
    EXPECT_EQ(GetChordLabel(chord, false), "Am7b5");
}

} // namespace
} // namespace qv
