// The own engine's text lines: characters whose identity depends on their
// place in the line (capitals without a measuring capital, marks above the
// x-height, commas and underscores on and below the base line), the word
// rules for digits, and the components a page is cut into.
#include "Image/Image.h"
#include "Recognition/ocr/OcrContext.h"
#include "Recognition/ocr/TextComponents.h"
#include "Recognition/ocr/TextLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qv::test {
namespace {

OcrSymbol Sym(const char* text, int left, int top, int right, int bottom, int group = 1)
{
    OcrSymbol s;
    s.Recognized = text;
    s.Rect = CRect(left, top, right, bottom);
    s.Group = group;
    return s;
}

// Letters of x-height 20 (top 100, base line 120) and ascenders of 30, one
// every 22 pixels from x.
std::vector<OcrSymbol> Letters(const char* text, int x)
{
    std::vector<OcrSymbol> out;
    for (const char* p = text; *p; ++p, x += 22) {
        const bool bTall = std::string("bdfhklt").find(*p) != std::string::npos || (*p >= 'A' && *p <= 'Z');
        out.push_back(Sym(std::string(1, *p).c_str(), x, bTall ? 90 : 100, x + 18, 120));
    }
    return out;
}

std::vector<std::string> Words(OcrContext& context, const std::vector<OcrSymbol>& symbols)
{
    context.results = OcrResults();
    for (const OcrSymbol& s : symbols)
        context.results.symbols.push_back(s);
    TextLinePostProcessor lines(context);
    lines.PostProcessText();
    std::vector<std::string> words;
    for (const OcrSymbol& w : context.results.words)
        words.push_back(w.Recognized.GetString());
    if (std::getenv("QV_TEXTLINE_TRACE"))
        for (const OcrSymbol& s : context.results.symbols)
            std::fprintf(stderr, "%s\n", s.ToText(0, false).GetString());
    return words;
}

void Append(std::vector<OcrSymbol>& to, const std::vector<OcrSymbol>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

TEST(TextLineTest, LettersAlikeInBothCasesAreCapitalsOnlyWhereNoLetterSaysOtherwise)
{
    OcrContext context;
    // The classifier reads S and O as its shared classes s and o; nothing on
    // the line measures an x-height or shows a lower-case letter.
    std::vector<OcrSymbol> sos;
    for (int i = 0; i < 3; ++i)
        sos.push_back(Sym(i == 1 ? "o" : "s", 100 + 24 * i, 100, 120 + 24 * i, 130));
    EXPECT_EQ(Words(context, sos), std::vector<std::string>{"SOS"});

    // Beside an x-height of 20 and ascenders of 30, letters 30 high are
    // capitals and letters 20 high stay small.
    std::vector<OcrSymbol> mixed = Letters("nodes", 100);
    mixed.push_back(Sym("s", 300, 90, 318, 120));
    Append(mixed, Letters("ond", 322));
    EXPECT_EQ(Words(context, mixed), (std::vector<std::string>{"nodes", "Sond"}));

    // A small letter raised to its capital's height in a line of capitals.
    std::vector<OcrSymbol> caps;
    const char* word = "SALZBURG";
    for (int i = 0; word[i]; ++i) {
        const char c = word[i];
        const char* read = c == 'S' ? "s" : c == 'Z' ? "z" : c == 'U' ? "u" : nullptr;
        const std::string text = read ? read : std::string(1, c);
        caps.push_back(Sym(text.c_str(), 100 + 24 * i, 100, 120 + 24 * i, 130));
    }
    EXPECT_EQ(Words(context, caps), std::vector<std::string>{"SALZBURG"});

    // A line of chord symbols as a page gave it (the C read as its shared
    // class c): its one measuring capital, the M of Maj7, stands well above
    // the small letters and says the C's are capitals, though the line's
    // digits, descenders and the j leave its height clusters no help.
    const std::vector<OcrSymbol> chordLine = {
        Sym("c", 449, 127, 468, 150),    Sym("c", 588, 127, 608, 150),    Sym("m", 611, 134, 635, 150),
        Sym("c", 728, 127, 748, 150),    Sym("a", 751, 134, 764, 150),    Sym("u", 766, 135, 780, 150),
        Sym("g", 781, 134, 796, 157),    Sym("c", 959, 127, 979, 150),    Sym("d", 981, 127, 996, 150),
        Sym("i", 998, 127, 1005, 150),   Sym("m", 1007, 134, 1032, 150),  Sym("c", 1197, 127, 1217, 150),
        Sym("7", 1220, 128, 1233, 150),  Sym("c", 1402, 127, 1422, 150),  Sym("M", 1424, 128, 1452, 150),
        Sym("a", 1454, 134, 1468, 150),  Sym("j", 1465, 127, 1474, 157),  Sym("7", 1478, 128, 1491, 150),
        Sym("c", 1705, 127, 1725, 150),  Sym("m", 1728, 134, 1752, 150),  Sym("7", 1754, 128, 1768, 150)};
    EXPECT_EQ(Words(context, chordLine),
              (std::vector<std::string>{"C", "Cm", "Caug", "Cdim", "C7", "CMaj7", "Cm7"}));
}

TEST(TextLineTest, MarksAreDecidedByWhereTheyStandInTheLine)
{
    OcrContext context;
    // Two apostrophes side by side above the x-height are a double quote.
    std::vector<OcrSymbol> quoted;
    quoted.push_back(Sym("'", 100, 88, 104, 98));
    quoted.push_back(Sym("'", 107, 88, 111, 98));
    Append(quoted, Letters("ah", 116));
    EXPECT_EQ(Words(context, quoted), std::vector<std::string>{"\"ah"});

    // A hyphen on the base line is an underscore; one at the x-height's
    // middle stays a hyphen.
    std::vector<OcrSymbol> dashes = Letters("an", 100);
    dashes.push_back(Sym("-", 160, 116, 176, 119));
    Append(dashes, Letters("en", 200));
    dashes.push_back(Sym("-", 260, 108, 276, 111));
    Append(dashes, Letters("ne", 300));
    EXPECT_EQ(Words(context, dashes), (std::vector<std::string>{"an", "_", "en", "-", "ne"}));

    // A mark read as l hanging below the base line after a word is its comma.
    std::vector<OcrSymbol> comma = Letters("and", 100);
    comma.push_back(Sym("l", 168, 114, 173, 129));
    Append(comma, Letters("so", 210));
    EXPECT_EQ(Words(context, comma), (std::vector<std::string>{"and,", "so"}));
    // So is an apostrophe there, the same shape.
    std::vector<OcrSymbol> low = Letters("and", 100);
    low.push_back(Sym("'", 168, 114, 173, 129));
    Append(low, Letters("so", 210));
    EXPECT_EQ(Words(context, low), (std::vector<std::string>{"and,", "so"}));

    // A raised digit or letter of a chord symbol (as a LilyPond chord name
    // sets C5 and Clyd) keeps its reading; a small stroke read as l above
    // the x-height is still an apostrophe.
    std::vector<OcrSymbol> chords = {Sym("C", 423, 88, 446, 116), Sym("5", 450, 79, 462, 99),
                                     Sym("C", 483, 88, 505, 116), Sym("l", 509, 78, 512, 99),
                                     Sym("y", 515, 84, 529, 104),  Sym("d", 532, 78, 545, 99)};
    EXPECT_EQ(Words(context, chords), (std::vector<std::string>{"C5", "Clyd"}));
    std::vector<OcrSymbol> apostrophe = Letters("don", 100);
    apostrophe.push_back(Sym("l", 166, 92, 170, 104));
    Append(apostrophe, Letters("t", 176));
    EXPECT_EQ(Words(context, apostrophe), std::vector<std::string>{"don't"});

    // A measure number alone on its line is kept.
    std::vector<OcrSymbol> numbered = Letters("den", 100);
    numbered.push_back(Sym("5", 300, 200, 314, 222));
    Append(numbered, Letters("an", 100));
    for (std::size_t i = numbered.size() - 2; i < numbered.size(); ++i)
        numbered[i].Rect.OffsetRect(0, 200);
    EXPECT_EQ(Words(context, numbered), (std::vector<std::string>{"den", "5", "an"}));
}

TEST(TextLineTest, ASmallMarkLeaningRightOnTheWayDownIsABacktick)
{
    OcrContext context;
    CImage page(300, 200);
    page.Fill(0);
    // A stroke from top left to bottom right, and an upright one, each just
    // before its word.
    for (int i = 0; i < 10; ++i)
        for (int t = 0; t < 3; ++t) {
            page.SetPixel(110 + i / 2 + t, 88 + i, 1);
            page.SetPixel(201 + t, 88 + i, 1);
        }
    context.SetPageImage(&page, 0, 0);
    std::vector<OcrSymbol> marks;
    marks.push_back(Sym("'", 110, 88, 118, 98));
    Append(marks, Letters("ah", 121));
    marks.push_back(Sym("'", 201, 88, 204, 98));
    Append(marks, Letters("s", 207));
    EXPECT_EQ(Words(context, marks), (std::vector<std::string>{"`ah", "'s"}));
}

TEST(TextLineTest, WordsTakeDigitsOrLettersByWhatStandsAroundThem)
{
    OcrContext context;
    struct Case {
        const char* read;
        const char* word;
    } cases[] = {
        {"l0", "10"},     {"ll", "ll"},   {"lt", "lt"}, {"l", "I"}, {"O5", "05"},
        // The upright 1 of some faces is an l among letters, not in numbers
        // or ordinals.
        {"ge1d", "geld"}, {"1st", "1st"}, {"11", "11"}, {"heIl", "hell"}, {"In", "In"}, {"Iie", "lie"}, {"1e", "le"}, {"GIocken", "Glocken"}, {"KIRCHE", "KIRCHE"},
        // Measure numbers: the classifier has no class for 0.
        {"1o", "10"},     {"2O", "20"},   {"la", "la"},
        // A chord's 11 read as strokes; the words that look alike stay words.
        {"Cll", "C11"},   {"CMajII", "CMaj11"}, {"Cmll", "Cm11"}, {"Bb1l/D", "Bb11/D"},
        {"All", "All"},   {"Bill", "Bill"},     {"Dmllo", "Dmllo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(context, Letters(c.read, 100)), std::vector<std::string>{c.word}) << c.read;
}

TEST(TextLineTest, TheOnesOfANumberSetInDigitWidthsStayInTheirWord)
{
    // A 1's stroke stands in the middle of a digit's width: after tightly
    // set letters its gaps look like spaces between words (71f by Verovio
    // printed CMaj I I).
    OcrContext context;
    auto tight = [](std::vector<const char*> texts, std::vector<std::pair<int, int>> columns) {
        std::vector<OcrSymbol> out;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const bool bTall = std::string("CMIljth3PT2").find(texts[i][0]) != std::string::npos;
            out.push_back(Sym(texts[i], columns[i].first, bTall ? 90 : 100, columns[i].second, 120));
        }
        return out;
    };
    EXPECT_EQ(Words(context, tight({"C", "M", "a", "j", "I", "I"},
                                   {{100, 118}, {119, 137}, {138, 152}, {153, 159}, {167, 172}, {181, 186}})),
              std::vector<std::string>{"CMaj11"});
    // After a 1 before a digit, and between the 1s of an ordinal.
    EXPECT_EQ(Words(context, tight({"C", "M", "a", "j", "I", "3"},
                                   {{100, 118}, {119, 137}, {138, 152}, {153, 159}, {167, 172}, {180, 194}})),
              std::vector<std::string>{"CMaj13"});
    EXPECT_EQ(Words(context, tight({"t", "h", "e", "l", "l", "t", "h"},
                                   {{100, 110}, {111, 127}, {128, 142}, {154, 159}, {168, 173}, {174, 184}, {185, 201}})),
              (std::vector<std::string>{"the", "11th"}));
    // A space after a word's last l before a number, and between a word and
    // two strokes set as close as letters, stay.
    EXPECT_EQ(Words(context, tight({"T", "e", "i", "l", "2"}, {{100, 118}, {119, 133}, {134, 139}, {140, 145}, {153, 167}})),
              (std::vector<std::string>{"Teil", "2"}));
    EXPECT_EQ(Words(context, tight({"P", "a", "r", "t", "I", "I"},
                                   {{100, 116}, {117, 131}, {132, 142}, {143, 152}, {160, 166}, {168, 174}})),
              (std::vector<std::string>{"Part", "II"}));
    // Spaces before an I and an l that begin words stay.
    EXPECT_EQ(Words(context, tight({"a", "n", "d", "I", "l", "o", "v", "e"},
                                   {{100, 114}, {115, 129}, {130, 144}, {152, 158}, {166, 170}, {171, 185},
                                    {186, 200}, {201, 215}})),
              (std::vector<std::string>{"and", "I", "love"}));
}

TEST(TextComponentsTest, SpecksAndRulesGoAndDotsJoinTheirLetters)
{
    CImage image(600, 200);
    image.Fill(0);
    auto box = [&](int x, int y, int w, int h) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                image.SetPixel(x + i, y + j, 1);
    };
    box(20, 60, 5, 20);  // the stem of an i
    box(20, 52, 5, 5);   // its dot, 3 pixels above
    box(60, 56, 4, 4);   // the two dots of an umlaut
    box(68, 56, 4, 4);
    box(57, 63, 18, 17); // the letter below them
    box(100, 60, 1, 1);  // a speck
    box(120, 60, 6, 6);  // two diagonal neighbours: one component
    box(126, 66, 6, 6);
    box(10, 150, 400, 3); // a rule too long for a letter
    auto set = std::make_unique<TextComponentSet>();
    set->SetImage(std::make_unique<CImage>(std::move(image)));
    set->Run();
    const std::vector<TextComponent>& c = set->Components();
    ASSERT_EQ(c.size(), 4u);
    std::vector<std::string> seen;
    for (const TextComponent& k : c)
        seen.push_back(std::to_string(k.x) + "," + std::to_string(k.y) + " " + std::to_string(k.width) + "x"
                       + std::to_string(k.height) + " u" + std::to_string(k.umlaut));
    EXPECT_EQ(seen, (std::vector<std::string>{"20,52 5x28 u-1", "60,56 12x4 u0", "120,60 12x12 u-1",
                                              "57,63 18x17 u7"}));
    ASSERT_EQ(set->Lines().size(), 1u);
}

} // namespace
} // namespace qv::test
