// The text engines' common interface: the factory's choice by the engine
// option, the null engine, the result records' operations and the dump.
#include "Base/Logging.h"
#include "Recognition/ocr/DummyOcr.h"
#include "Recognition/ocr/QVOcr.h"
#include "Recognition/ocr/TesseractOcr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// A function-local static gives one list for the whole test program. The log handler is a plain
// function with no object to carry state, so it, LogCapture and the tests all reach the same lines
// through this reference.
std::vector<std::string>& CapturedLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// Stores a message as "file:line text". LogMentions searches that form, so a test can ask for the
// place of a message as well as its wording. The unnamed first argument is dropped.
bool CaptureLog(int, const char* file, int line, const std::string& text)
{
    CapturedLog().push_back(std::string(file) + ":" + std::to_string(line) + " " + text);
    return true;
}

// Collects log lines for as long as it lives. Captures must not overlap: a second one empties the
// shared list when it starts and removes the handler when it ends, which leaves the first one
// deaf. The lines themselves stay in the list until the next capture begins.
class LogCapture {
public:
    LogCapture()
    {
        CapturedLog().clear();
        logging::SetLogMessageHandler(&CaptureLog);
    }
    ~LogCapture() { logging::SetLogMessageHandler(nullptr); }
};

// Looks for the text as a case-sensitive part of a single captured line; text spread over two
// messages is not found.
bool LogMentions(const std::string& text)
{
    for (const std::string& line : CapturedLog())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(TextOcrFactoryTest, TheEngineOptionChoosesTheEngineAndAnUnknownValueTakesTheOwnOne)
{
    struct Case {
        int option;
        const char* engine;
        const char* warning;
    } cases[] = {
        {0, "own", nullptr},
        // Debian's language data holds only the LSTM models: the legacy
        // engine falls back to them and says so.
        {1, "tesseract-legacy", "Tesseract's legacy engine cannot start"},
        {2, "tesseract-default", nullptr},
        {3, "none", nullptr},
        {7, "own", "unknown OCR engine option: 7"},
        {-1, "own", "unknown OCR engine option: -1"},
    };
    for (const Case& c : cases) {
        // Made anew in each round, so a warning from one option cannot satisfy or spoil the check
        // of the next.
        LogCapture log;
        const std::unique_ptr<CTextOcr> ocr = CreateTextOcrForOption(c.option, nullptr, nullptr);
        std::string engine = "?";
        // The engine is told by its dynamic type. Both Tesseract options give the same class, so
        // the mode separates them. A null pointer or another type fails every cast and leaves "?",
        // which matches no case.
        if (dynamic_cast<CQVOcr*>(ocr.get()))
            engine = "own";
        else if (auto* pTesseract = dynamic_cast<CTesseractOcr*>(ocr.get()))
            engine = pTesseract->GetMode() == CTesseractOcr::Mode::Legacy ? "tesseract-legacy" : "tesseract-default";
        else if (dynamic_cast<DummyOcr*>(ocr.get()))
            engine = "none";
        EXPECT_EQ(engine, c.engine) << c.option;
        if (c.warning) {
            if (c.option != 1)
                EXPECT_TRUE(LogMentions("Source\\Recognition\\ocr\\TextOcr:162 ")) << c.option;
            EXPECT_TRUE(LogMentions(c.warning)) << c.option;
        } else {
            // Without an expected warning the log must be wholly empty, so a message of another
            // kind fails the case too.
            EXPECT_TRUE(CapturedLog().empty()) << c.option;
        }
    }
    // Without an application the option is not registered: it reads as
    // the program's default, the own engine, and nothing is logged.
    LogCapture log;
    EXPECT_NE(dynamic_cast<CQVOcr*>(CreateTextOcr(nullptr, nullptr).get()), nullptr);
    // front() is evaluated only when the check fails, that is when the list holds a line, so it is
    // not called on an empty list.
    EXPECT_TRUE(CapturedLog().empty()) << CapturedLog().front();
}

TEST(TextOcrFactoryTest, TheNullEngineReadsNothingAndDumpsThreeEmptyLists)
{
    const std::unique_ptr<CTextOcr> ocr = CreateTextOcrForOption(3, nullptr, nullptr);
    const PageImages page;
    ocr->RecognizeArea(page, CRect(0, 0, 10, 10));
    ocr->RecognizeRect(page, CRect(0, 0, 10, 10));
    EXPECT_EQ(ocr->RecognizeChar(page, CRect(0, 0, 10, 10)), -1);
    EXPECT_TRUE(ocr->Symbols().empty());
    EXPECT_TRUE(ocr->Lines().empty());
    EXPECT_TRUE(ocr->LinesInfo().empty());
    EXPECT_EQ(ocr->GetOwner(), nullptr);
    // Empty lists still print their headings with a count of 0, and a blank line closes the dump.
    EXPECT_STREQ(ocr->Dump(), "Lines info[0]:\nLines results[0]:\nSymbols results[0]:\n\n");
}

TEST(TextOcrResultsTest, TheDumpWritesEveryRecordOnOneLine)
{
    DummyOcr ocr;
    OcrSymbol a;
    a.Rect = CRect(10, 20, 15, 32);
    a.Recognized = "a";
    a.Group = 1;
    OcrSymbol b;
    b.Rect = CRect(16, 18, 22, 32);
    b.Recognized = "b";
    b.Alternative = "h";
    b.iItalic = 1;
    b.bInserted = true;
    ocr.Symbols().push_back(a);
    ocr.Lines().push_back({a, b});
    // LinesInfo() hands out a read-only list; the cast lets the test put a record straight into
    // the one that Dump() prints.
    auto& infos = const_cast<std::list<OcrLineInfo>&>(ocr.LinesInfo());
    OcrLineInfo info;
    info.rcLine = CRect(10, 18, 22, 32);
    info.nChar = 2;
    infos.push_back(info);

    // Rectangles are printed as left, top, width and height: a's corners 10,20 to 15,32 become [10
    // 20 5 12]. The line result has no rectangle of its own and prints the one around its symbols:
    // a and b together span 10,18 to 22,32, hence [10 18 12 14]. The fields not set above show
    // their defaults, such as -1 for Group and Umlaut.
    const char* expected =
        "Lines info[1]:\n"
        "  linfo: nLine: 0 rcLine: [10 18 12 14] nChar: 2 group: -1 lineHeight: 0 AnchorPoint: [-1 -1] \n"
        "Lines results[1]:\n"
        "  0 lres: Rect: [10 18 12 14]\n"
        "\tRect: [10 20 5 12] \tRecognized: a \tAlternative:  \tGroup: 1 \tLine: 0 \tsLine: 0 \tiItalic: 0 "
        "\tcountBlack: -1 \tUmlaut: -1 \tbInserted: false \n"
        "\tRect: [16 18 6 14] \tRecognized: b \tAlternative: h \tGroup: -1 \tLine: 0 \tsLine: 0 \tiItalic: 1 "
        "\tcountBlack: -1 \tUmlaut: -1 \tbInserted: true \n"
        "Symbols results[1]:\n"
        "  symb: Rect: [10 20 5 12] Recognized: a Alternative:  Group: 1 Line: 0 sLine: 0 iItalic: 0 countBlack: -1 "
        "Umlaut: -1 bInserted: false \n"
        "\n";
    EXPECT_STREQ(ocr.Dump(), expected);
}

TEST(TextOcrResultsTest, SymbolsSplitJoinAndMergeByTheirText)
{
    OcrSymbol word;
    word.Rect = CRect(100, 5, 110, 25);
    word.Recognized = "abc";
    word.Group = 2;
    word.Line = 4;
    word.iItalic = 3;
    // 10 pixels over 3 characters: 3 each, the last column belongs to none.
    const int lefts[] = {100, 103, 106};
    // Each part keeps the word's top, bottom, Group and Line, but its italic count starts again at
    // 0 instead of taking the word's 3.
    for (int i = 0; i < 3; ++i) {
        const OcrSymbol part = word.SubSymbol(i, 1);
        EXPECT_EQ(part.Rect, CRect(lefts[i], 5, lefts[i] + 3, 25));
        EXPECT_STREQ(part.Recognized, CString(word.Recognized[i], 1));
        EXPECT_EQ(part.Group, 2);
        EXPECT_EQ(part.Line, 4);
        EXPECT_EQ(part.iItalic, 0);
    }

    OcrSymbol label;
    label.Rect = CRect(0, 0, 50, 10);
    label.Recognized = "ab-cd-";
    std::vector<std::string> parts;
    // The separators come back as symbols of their own, and the one at the end is not followed by
    // an empty part.
    for (const OcrSymbol& part : label.SplitAt("-"))
        parts.emplace_back(part.Recognized.GetString());
    EXPECT_EQ(parts, (std::vector<std::string>{"ab", "-", "cd", "-"}));
    parts.clear();
    // A start before the text counts as 0, and the 4 ends the range after "ab-c", which cuts the
    // second piece to "c".
    for (const OcrSymbol& part : label.SplitAt("-", -3, 4))
        parts.emplace_back(part.Recognized.GetString());
    EXPECT_EQ(parts, (std::vector<std::string>{"ab", "-", "c"}));

    OcrSymbol first;
    first.Rect = CRect(0, 10, 8, 20);
    first.Recognized = "A";
    first.Alternative = "x";
    first.Group = 1;
    first.iItalic = 1;
    OcrSymbol next;
    next.Rect = CRect(9, 6, 15, 22);
    next.Recognized = "b";
    next.Alternative = "y";
    next.Group = 3;
    next.iItalic = 1;
    // Merging takes the rectangle around both (top 6 and bottom 22 come from the second), appends
    // both texts in order and adds the italic counts, 1 + 1 = 2.
    first.Merge(next);
    EXPECT_EQ(first.Rect, CRect(0, 6, 15, 22));
    EXPECT_STREQ(first.Recognized, "Ab");
    EXPECT_STREQ(first.Alternative, "xy");
    EXPECT_EQ(first.Group, 3);
    EXPECT_EQ(first.iItalic, 2);
    EXPECT_TRUE(IsMostlyItalic({first}));
    // JoinWordTexts puts a space after every word, the last included; ConcatTexts puts none.
    EXPECT_STREQ(JoinWordTexts({first, next}), "Ab b ");
    EXPECT_STREQ(ConcatTexts({first, next}), "Abb");
    EXPECT_EQ(BoundingRectOfList({}), CRect(0, 0, 0, 0));
}

TEST(TextOcrResultsTest, ANewLineRecordAnchorsAtItsTopLeft)
{
    OcrLineInfo info;
    info.rcLine = CRect(40, 70, 90, 85);
    info.lineHeight = 12;
    // No anchor has been set yet, so the line's top left corner stands in for it; once set, the
    // anchor wins over the rectangle.
    EXPECT_EQ(info.GetAnchorPoint(), CPoint(40, 70));
    info.AnchorPoint = CPoint(44, 80);
    EXPECT_EQ(info.GetAnchorPoint(), CPoint(44, 80));
    // Reset drops the anchor and the rectangle's corner, so the anchor reads 0,0, but the line
    // height of 12 outlives it.
    info.Reset();
    EXPECT_EQ(info.GetAnchorPoint(), CPoint(0, 0));
    EXPECT_EQ(info.lineHeight, 12);
    EXPECT_EQ(info.WithHeight(9).lineHeight, 9);
}

} // namespace
} // namespace qv::test
