/*
 * Pins down the word list that corrects recognized text, from single lookups up to whole lines.
 * Most tests build a small list in memory and check lookup, repair of misread letters, lyric
 * lines, running text and the token helpers; the last loads the program's own dictionaries. Words
 * carry bars between syllables, and results are list indices, so the order in which words are
 * added matters to the expected values.
 */
#include "Recognition/Lexicon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

Lexicon MakeLexicon(const std::vector<const char*>& words)
{
    Lexicon lexicon;
    for (const char* word : words)
        lexicon.AddWord(CString(word));
    return lexicon;
}

TEST(Lexicon, WordsAreFoundByTheirLettersAndSyllableCount)
{
    const Lexicon lexicon = MakeLexicon({"Hel|lo", "world", "ball", "bell"});
    // One bar makes two syllables, so counts 1 and 3 are refused although the letters agree; a
    // count of 0 accepts any number. Letter case is ignored.
    EXPECT_EQ(lexicon.FindWord("hello", 2, false), 0);
    EXPECT_EQ(lexicon.FindWord("HELLO", 0, false), 0);
    EXPECT_EQ(lexicon.FindWord("hello", 3, false), -1);
    EXPECT_EQ(lexicon.FindWord("hello", 1, false), -1);
    EXPECT_EQ(lexicon.FindWord("hellos", 0, false), -1);
    // An empty token gives 4, the size of this list, and not -1. A result of 0 or more is
    // therefore not always a valid index.
    EXPECT_EQ(lexicon.FindWord("", 0, false), 4);
    EXPECT_EQ(lexicon.GetWord(0), CString("Hel|lo"));
    EXPECT_EQ(lexicon.GetPlainWord(0), CString("Hello"));

    // Class signs only when allowed; both ball and bell fit b@ll.
    EXPECT_EQ(lexicon.FindWord("b@ll", 0, false), -1);
    std::vector<int> candidates;
    EXPECT_EQ(lexicon.FindWord("b@ll", 0, true, &candidates), Lexicon::kWildcardMatches);
    EXPECT_EQ(candidates, (std::vector<int>{2, 3}));
    // A token of signs alone finds nothing even with wildcards allowed, though the list has words
    // of four letters.
    EXPECT_EQ(lexicon.FindWord("*@**", 0, true), -1);
}

TEST(Lexicon, MatchWordFillsDropsAndUnconfusesLetters)
{
    const Lexicon lexicon =
        MakeLexicon({"ball", "bell", "cat", "cart", "cast", "man", "Tochter", "abcdefgh", "ab", "abc", "mug"});
    struct Case {
        const char* token;
        const char* matched; // null: no match, the token unchanged
    };
    // "abcdefgh" and "abc" are both in the list, so their cases fail on the share of signs alone:
    // 3/8 and 1/3 are too many, 1/4 is accepted.
    const Case cases[] = {
        {"b@ll", "ball"},     // the apostrophe first, then a
        {"ca*t", "cat"},      // the sign dropped comes before any filled letter
        {"lnan", "man"},      // "ln" read for "m"
        {"rnan", nullptr},    // "rn" is what "m" may become, not a group
        {"Tochtcr", "Tochter"},
        {"a*c*e*gh", nullptr}, // 3 signs in 8 letters: not looked up
        {"a*c", nullptr},      // 1 sign in 3 letters: not looked up
        {"ca*t", "cat"},
        {"*ug", nullptr},
        {"m*ug", "mug"},       // 1 sign in 4 letters is looked up
    };
    for (const Case& c : cases) {
        // MatchWord rewrites its argument, so each case works on its own copy.
        std::string token = c.token;
        const int r = lexicon.MatchWord(token, 0);
        if (c.matched == nullptr) {
            EXPECT_EQ(r, -1) << c.token;
            EXPECT_EQ(token, c.token);
        } else {
            // Must stop the test on failure, since r is used as a word index next.
            ASSERT_GE(r, 0) << c.token;
            EXPECT_EQ(lexicon.GetPlainWord(r), CString(c.matched)) << c.token;
            EXPECT_EQ(token, c.matched) << c.token;
        }
    }
}

TEST(Lexicon, LyricLinesKeepTheirSyllablesAndTakeTheListsDivision)
{
    const Lexicon lexicon = MakeLexicon({"hap|py", "hap", "Freu|de", "schö|ner", "Göt|ter|fun|ken", "mo|ther"});
    std::string line = "hap|py Freu|dc, schö|ner Göt|ter|fun|kcn";
    lexicon.CorrectLyricLine(line, nullptr);
    EXPECT_EQ(line, "hap|py Freu|de, schö|ner Göt|ter|fun|ken");
    // A word of one syllable does not become mo|ther; one of two takes the
    // list's division.
    line = "mothcr";
    lexicon.CorrectLyricLine(line, nullptr);
    EXPECT_EQ(line, "mothcr");
    // The bar moves from after the third letter to after the second, while the c is corrected to
    // e.
    line = "mot|hcr";
    lexicon.CorrectLyricLine(line, nullptr);
    EXPECT_EQ(line, "mo|ther");
    // The score's lyric sweep goes through the same correction.
    EXPECT_EQ(lexicon.Hyphenate(CString("hap|p@ day")), CString("hap|py day"));
}

TEST(Lexicon, TextsTakeTheMatchedFormAndKeepNumbers)
{
    const Lexicon lexicon = MakeLexicon({"the", "Alle|gro", "moderato"});
    std::string text = "Tne A1legro 12 ''moderato'' (tne) x@y";
    // The capital of "Tne" survives although the list holds "the", the list's bar is left out of
    // "Allegro", and two apostrophes become one quotation mark.
    lexicon.CorrectText(text);
    EXPECT_EQ(text, "The Allegro 12 \"moderato\" (the) x@y");
}

TEST(Lexicon, TokensEndAtSeparatorsAndWildcardsAreStripped)
{
    struct Case {
        const char* text;
        int start;
        int end;
    };
    // The end is the separator's own index, or -1 when the token runs to the end of the text. A
    // parenthesis inside a word does not end it: "a)b c" ends at 3, the space.
    const Case ends[] = {
        {"one two", 0, 3}, {"one,two", 0, 3}, {"a-b", 0, 1},     {"ab", 0, -1},  {"(ab", 0, 0},
        {"x (ab", 2, 2},   {"x(ab", 0, -1},   {"ab) cd", 0, 2},  {"ab)", 0, 2},  {"a)b c", 0, 3},
        {"one two", 4, -1}, {"a_b", 0, 1},    {"a\"b", 0, 1},
    };
    for (const Case& c : ends)
        EXPECT_EQ(Lexicon::NextTokenEnd(c.text, c.start), c.end) << c.text << " from " << c.start;

    // Each syllable's start, then the text's length: the bar at 3 and the space at 6 give starts 4
    // and 7.
    EXPECT_EQ(Lexicon::SyllableBoundaries("hap|py day"), (std::vector<int>{0, 4, 7, 10}));

    struct Strip {
        const char* text;
        bool toSpaces;
        const char* result;
    };
    // A whole run of signs becomes a single space, or vanishes when toSpaces is false; the $ is
    // kept either way.
    const Strip strips[] = {
        {"a**b", true, "a b"},   {"a$b", false, "a$b"},     {"a~@^*b", false, "ab"},
        {"a~@^b", true, "a b"},  {"a******b", true, "a b"}, {"a$b", true, "a$b"},
    };
    for (const Strip& s : strips) {
        std::string text = s.text;
        Lexicon::StripWildcards(text, s.toSpaces);
        EXPECT_EQ(text, s.result) << s.text;
    }
}

TEST(Lexicon, TheProgramsWordListsLoadAndCorrect)
{
    Lexicon english;
    english.LoadLexicon(":/dictionaries/en.dic");
    ASSERT_TRUE(english.IsLoaded());
    EXPECT_GT(english.GetWordCount(), 70000);
    EXPECT_GE(english.FindWord("hello", 2, false), 0);
    std::string text = "Tne glory";
    english.CorrectText(text);
    EXPECT_EQ(text, "The glory");

    Lexicon german;
    german.LoadLexicon(":/dictionaries/ger.dic");
    EXPECT_GT(german.GetWordCount(), 300000);
    std::string line = "Freu|de, schö|ner Him|mcl, Toch|tcr";
    german.CorrectLyricLine(line, nullptr);
    EXPECT_EQ(line, "Freu|de, schö|ner Him|mel, Toch|ter");

    Lexicon missing;
    missing.LoadLexicon(":/dictionaries/none.dic");
    // IsLoaded is true even when no words were read, so only the word count tells an empty list
    // from a filled one.
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.GetWordCount(), 0);
    EXPECT_EQ(missing.FindWord("hello", 0, false), -1);
}

} // namespace
} // namespace qv
