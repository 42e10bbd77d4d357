// The in-place text editor without a view: its key table, selections over
// line ends, typed and inserted text (UTF-8 in, UTF-8 out) and the caret's
// blink.
#include "Score/Pagging/TextEditor.h"

#include "Mac/MacMFC/Strings/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// An editor holding the lines, the caret at (column, line).
std::unique_ptr<CTextEditor> TextEditorWith(const std::vector<std::string>& lines, int nColumn, int nLine)
{
    // The box starts at (10, 20), which the click test at the end relies on.
    auto pEditor = std::make_unique<CTextEditor>(10, 20, 1.0, nullptr);
    CTextLines text;
    // Clearing first makes the text hold just the given lines.
    text.RemoveAll();
    for (const std::string& line : lines)
        text.AppendLine(CString(line.c_str()));
    // The text goes in before the caret, whose column and line refer to these lines.
    pEditor->SetText(text);
    pEditor->SetCaret(nColumn, nLine);
    return pEditor;
}

std::vector<std::string> TextEditorLines(const CTextEditor& editor)
{
    std::vector<std::string> lines;
    // The editor keeps its lines as UTF-32, one element for each character; they are compared as
    // UTF-8, the form in which the tests are written.
    for (int i = 0; i < editor.GetText().GetLineCount(); ++i)
        lines.push_back(Utf32ToUtf8(editor.GetText().GetLine(i)));
    return lines;
}

// One row of the key table: the text and caret before, the keys pressed in turn, and the text and
// caret after.
struct TextEditorKeyCase {
    const char* name;
    std::vector<std::string> lines;
    int column;
    int line;
    std::vector<UINT> keys; // pressed without Shift
    std::vector<std::string> expectedLines;
    int expectedColumn;
    int expectedLine;
};

class TextEditorKeyTest : public ::testing::TestWithParam<TextEditorKeyCase> {};

TEST_P(TextEditorKeyTest, KeysEditAndMoveTheCaret)
{
    const TextEditorKeyCase& c = GetParam();
    auto pEditor = TextEditorWith(c.lines, c.column, c.line);
    // The editor reports each key as taken, even those that change nothing, such as 65 and 112 in
    // the last row.
    for (UINT nKey : c.keys)
        EXPECT_TRUE(pEditor->OnKeyDown(nKey, false));
    EXPECT_EQ(TextEditorLines(*pEditor), c.expectedLines);
    EXPECT_EQ(pEditor->GetCaretColumn(), c.expectedColumn);
    EXPECT_EQ(pEditor->GetCaretLine(), c.expectedLine);
    EXPECT_FALSE(pEditor->HasSelection());
}

// The keys are Windows virtual key codes: 8 Backspace, 13 Enter, 34 Page Down, 35 End, 36 Home, 37
// to 40 left, up, right and down, 46 Delete. When Backspace joins two lines the caret lands at the
// old end of the upper one, column 2 for "de" and "fg". Moving up from column 12 to a line of five
// characters stops at 5.
INSTANTIATE_TEST_SUITE_P(
    TextEditor, TextEditorKeyTest,
    ::testing::Values(
        TextEditorKeyCase{"BackspaceAtLineStartJoins", {"abc", "de", "fg"}, 0, 2, {8}, {"abc", "defg"}, 2, 1},
        TextEditorKeyCase{"BackspaceInsideDeletes", {"abc"}, 2, 0, {8}, {"ac"}, 1, 0},
        TextEditorKeyCase{"BackspaceAtTheStartDoesNothing", {"abc"}, 0, 0, {8}, {"abc"}, 0, 0},
        TextEditorKeyCase{"DeleteAtTheEndOfTheLastLineDoesNothing", {"ab", "cd"}, 2, 1, {46}, {"ab", "cd"}, 2, 1},
        TextEditorKeyCase{"DeleteAtALineEndJoins", {"ab", "cd"}, 2, 0, {46}, {"abcd"}, 2, 0},
        TextEditorKeyCase{"DeleteInsideDeletes", {"abc"}, 0, 0, {46}, {"bc"}, 0, 0},
        TextEditorKeyCase{"EnterBreaksTheLine", {"abcd"}, 2, 0, {13}, {"ab", "cd"}, 0, 1},
        TextEditorKeyCase{"LeftAtColumn0GoesToThePreviousEnd", {"abc", "de"}, 0, 1, {37}, {"abc", "de"}, 3, 0},
        TextEditorKeyCase{"LeftAtTheStartStays", {"abc"}, 0, 0, {37}, {"abc"}, 0, 0},
        TextEditorKeyCase{"RightAtALineEndGoesToTheNextLine", {"abc", "de"}, 3, 0, {39}, {"abc", "de"}, 0, 1},
        TextEditorKeyCase{"RightAtTheEndStays", {"abc", "de"}, 2, 1, {39}, {"abc", "de"}, 2, 1},
        TextEditorKeyCase{"UpToAShortLineTakesItsEnd", {"hello", "a long line here"}, 12, 1, {38}, {"hello", "a long line here"}, 5, 0},
        TextEditorKeyCase{"DownKeepsTheColumn", {"abcdef", "ghijkl"}, 3, 0, {40}, {"abcdef", "ghijkl"}, 3, 1},
        TextEditorKeyCase{"HomeAndEnd", {"abcdef"}, 3, 0, {36, 35}, {"abcdef"}, 6, 0},
        TextEditorKeyCase{"PageUpAndPageDown", {"ab", "cd", "efgh"}, 1, 1, {34}, {"ab", "cd", "efgh"}, 1, 2},
        TextEditorKeyCase{"OtherKeysChangeNothing", {"ab"}, 1, 0, {65, 112}, {"ab"}, 1, 0}),
    [](const ::testing::TestParamInfo<TextEditorKeyCase>& info) { return std::string(info.param.name); });

TEST(TextEditorSelection, ShiftArrowsSelectAndAPlainArrowClears)
{
    auto pEditor = TextEditorWith({"abcdefgh"}, 2, 0);
    for (int i = 0; i < 3; ++i)
        pEditor->OnKeyDown(CTextEditor::VK_EDIT_RIGHT, true);
    EXPECT_TRUE(pEditor->HasSelection());
    // The anchor stays where the first Shift arrow began and only the end moves, so columns 2 up
    // to but not including 5 are selected.
    EXPECT_EQ(pEditor->GetAnchorColumn(), 2);
    EXPECT_EQ(pEditor->GetEndColumn(), 5);
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "cde");
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_RIGHT, false);
    EXPECT_FALSE(pEditor->HasSelection());
    // The plain arrow clears the selection and still moves, from the selection's end at 5 on to 6.
    EXPECT_EQ(pEditor->GetCaretColumn(), 6);
    // Backwards, the selection still reads in text order.
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_LEFT, true);
    // From column 6 the end moves back to 4 and thus lies before the anchor; the text read is
    // still "ef" and not reversed.
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_LEFT, true);
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "ef");
}

TEST(TextEditorSelection, ASelectionOverTwoLinesReadsWithCrLfAndATypedCharacterReplacesIt)
{
    auto pEditor = TextEditorWith({"first line", "second"}, 3, 0);
    // The end goes down to column 3 of the second line, Home takes it to 0 and two steps right to
    // 2, all with the anchor left at column 3 of the first line.
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_DOWN, true);
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_HOME, true);
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_RIGHT, true);
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_RIGHT, true);
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "st line\r\nse");
    // The selection is removed before the character goes in, so "fir" and "cond" join around the X
    // and the caret stands after it, at column 4.
    EXPECT_TRUE(pEditor->OnChar(U'X', false));
    EXPECT_EQ(TextEditorLines(*pEditor), (std::vector<std::string>{"firXcond"}));
    EXPECT_EQ(pEditor->GetCaretColumn(), 4);
    EXPECT_TRUE(pEditor->IsModified());
}

TEST(TextEditorSelection, BackspaceAndDeleteTakeTheSelectionAtBothEnds)
{
    // Backspace and Delete over a selection that starts at the very start
    // and one that ends at the very end.
    for (UINT nKey : {UINT(CTextEditor::VK_EDIT_BACK), UINT(CTextEditor::VK_EDIT_DELETE)}) {
        auto pStart = TextEditorWith({"abc", "def"}, 0, 0);
        // Down from the start selects the first line together with its line end, which is why a
        // single line remains and not an empty one before it.
        pStart->OnKeyDown(CTextEditor::VK_EDIT_DOWN, true);
        pStart->OnKeyDown(nKey, false);
        EXPECT_EQ(TextEditorLines(*pStart), (std::vector<std::string>{"def"})) << nKey;
        EXPECT_TRUE(pStart->IsAtStart());

        auto pEnd = TextEditorWith({"abc", "def"}, 1, 0);
        // Page Down reaches the last line and End its last column, so everything after the "a"
        // goes.
        pEnd->OnKeyDown(CTextEditor::VK_EDIT_NEXT, true);
        pEnd->OnKeyDown(CTextEditor::VK_EDIT_END, true);
        pEnd->OnKeyDown(nKey, false);
        EXPECT_EQ(TextEditorLines(*pEnd), (std::vector<std::string>{"a"})) << nKey;
        EXPECT_TRUE(pEnd->IsAtEnd());
    }
}

TEST(TextEditorSelection, ShiftBackspaceAtTheStartOfTheLastLineLeavesTheAnchorInTheText)
{
    auto pEditor = TextEditorWith({"abc", "def", ""}, 0, 2);
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_BACK, true);
    ASSERT_EQ(pEditor->GetText().GetLineCount(), 2);
    EXPECT_LT(pEditor->GetAnchorLine(), 2);
    EXPECT_LE(pEditor->GetAnchorColumn(), 3);
    // The next reads and deletions of the selection stay within the text.
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "");
    // That "f" is selected shows that the anchor moved with the caret to the end of "def".
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_LEFT, true);
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "f");
    pEditor->DeleteSelection();
    EXPECT_EQ(TextEditorLines(*pEditor), (std::vector<std::string>{"abc", "de"}));
    // At the end of a line the deleted character's column goes too.
    auto pLine = TextEditorWith({"abc"}, 3, 0);
    // The text shrinks to two characters, so an anchor left at column 3 would lie beyond the line
    // and seem to select something.
    pLine->OnKeyDown(CTextEditor::VK_EDIT_BACK, true);
    EXPECT_FALSE(pLine->HasSelection());
    EXPECT_STREQ(pLine->GetSelectedText().GetString(), "");
}

TEST(TextEditorInput, ControlCharactersAreRefusedAndUtf8GoesInAndOut)
{
    auto pEditor = TextEditorWith({""}, 0, 0);
    // The second argument says whether a tab may be typed. Without it the tab is refused like the
    // other controls, and a refusal must not mark the text as modified.
    for (char32_t nControl : {U'\t', U'\r', U'\x1b', U'\x7f'})
        EXPECT_FALSE(pEditor->OnChar(nControl, false));
    EXPECT_FALSE(pEditor->IsModified());
    EXPECT_TRUE(pEditor->OnChar(U'\t', true));
    // Takes the accepted tab out again, so that the columns below count only the three characters
    // that follow.
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_BACK, false);
    for (char32_t nCharacter : {U'\u00e9', U'\u266d', U'\U0001D11E'})
        EXPECT_TRUE(pEditor->OnChar(nCharacter, false));
    // The caret counts characters, not bytes or UTF-16 units: the three take two, three and four
    // bytes in UTF-8, and the last would need a surrogate pair, yet each is one column.
    EXPECT_EQ(pEditor->GetCaretColumn(), 3);
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_HOME, true);
    EXPECT_STREQ(pEditor->GetSelectedText().GetString(), "\xC3\xA9\xE2\x99\xAD\xF0\x9D\x84\x9E");
}

TEST(TextEditorInput, InsertedTextBreaksAtLineFeedsAndDropsOtherControls)
{
    auto pEditor = TextEditorWith({"xy"}, 1, 0);
    // Goes in between x and y. The line feed breaks the line, the carriage return and the tab are
    // dropped, and the y ends up after the inserted text, with the caret before it at column 2.
    pEditor->InsertText(CString("a\r\nb\t\xC3\xBC"));
    EXPECT_EQ(TextEditorLines(*pEditor), (std::vector<std::string>{"xa", "b\xC3\xBCy"}));
    EXPECT_EQ(pEditor->GetCaretLine(), 1);
    EXPECT_EQ(pEditor->GetCaretColumn(), 2);
    // Bytes that are not UTF-8 insert nothing.
    pEditor->InsertText(CString("\xFF\xFE"));
    EXPECT_EQ(TextEditorLines(*pEditor), (std::vector<std::string>{"xa", "b\xC3\xBCy"}));
}

TEST(TextEditorCaret, ShowsForHalfASecondAfterAKeyThenBlinks)
{
    auto pEditor = TextEditorWith({"ab"}, 0, 0);
    pEditor->OnKeyDown(CTextEditor::VK_EDIT_RIGHT, false);
    // Times are taken relative to the moment of the key press, so the test needs no waiting.
    const int64_t nStart = pEditor->GetBlinkStart();
    // A millisecond in the clock's nanoseconds.
    const int64_t nMs = 1000000;
    EXPECT_TRUE(pEditor->IsCaretVisibleAt(nStart + 499 * nMs));
    // Each half second takes in its first moment but not its last: the caret is hidden from
    // exactly 500 up to 999 ms and shows again at 1000.
    EXPECT_FALSE(pEditor->IsCaretVisibleAt(nStart + 500 * nMs));
    EXPECT_FALSE(pEditor->IsCaretVisibleAt(nStart + 999 * nMs));
    EXPECT_TRUE(pEditor->IsCaretVisibleAt(nStart + 1000 * nMs));
    // A typed character does not restart the blink.
    pEditor->OnChar(U'c', false);
    EXPECT_EQ(pEditor->GetBlinkStart(), nStart);
}

TEST(TextEditorCaret, AClickOutsideTheBoxIsNotTaken)
{
    auto pEditor = TextEditorWith({"ab"}, 1, 0);
    // The point lies left of and above the box at (10, 20); the call returns false and the caret
    // keeps its column.
    EXPECT_FALSE(pEditor->SetCaretFromPoint(CPoint(5, 5), true));
    EXPECT_EQ(pEditor->GetCaretColumn(), 1);
    // A point on the box's left edge already counts as inside and puts the caret before the first
    // character.
    EXPECT_TRUE(pEditor->SetCaretFromPoint(CPoint(10, 21), true));
    EXPECT_EQ(pEditor->GetCaretColumn(), 0);
}

} // namespace
} // namespace qv
