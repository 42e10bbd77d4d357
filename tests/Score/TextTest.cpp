// Texts and rehearsal marks: their records across the style shift of
// version 586, the line editing of CTextLines, and their undoable changes.
#include "LoadedRecords.h"
#include "ScoreGrid.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Measure.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qv;
using namespace qv::test;

namespace {

// Exercises text chunks and rehearsal marks at three levels: records loaded from fixture files and
// written back, CTextLines edited directly, and chunks changed through a transaction with an undo
// history. The record tests find chunks by id after loading and compare the written records with
// the fixture in the current form. The line tests need no score. The undo tests build a
// one-measure ScoreGrid, where calls between Begin and End form one step, and read the chunk again
// after Undo.
std::u32string U(const char32_t* text)
{
    return std::u32string(text);
}

// RemoveAll comes first so that the result holds exactly the given lines, whatever a new
// CTextLines starts with. The lines are passed on as bytes, which lets a test hand in invalid
// UTF-8.
CTextLines TextLines(std::initializer_list<const char*> lines, int nStyle = 0)
{
    CTextLines text;
    text.RemoveAll();
    for (const char* line : lines)
        text.AppendLine(CString(line));
    text.SetStyle(nStyle);
    return text;
}

class TextRecordsTest : public LoadedRecordsTest {
protected:
    // The records of the current form, after its header.
    static Bytes Saved()
    {
        const Bytes bytes = FixtureBytes("texts-585-as-586");
        // WriteRoots is compared without a header, so the first 6 bytes of the fixture are left
        // out; the fixture must be at least that long.
        return Bytes(bytes.begin() + 6, bytes.end());
    }
};

} // namespace

TEST_F(TextRecordsTest, StylesOfOlderFilesShiftPastTheRehearsalStyle)
{
    Load("texts-585", 585, true);
    auto* pShifted = Find<CTextChunk>(8);
    auto* pKept = Find<CTextChunk>(9);
    auto* pMark = Find<CRehearsalChunk>(10);
    ASSERT_NE(pShifted, nullptr);
    ASSERT_NE(pKept, nullptr);
    ASSERT_NE(pMark, nullptr);
    // Text 8 stands for the styles that move and text 9 for those that keep their number, so
    // shifting all of them, or none, would fail one of the two checks.
    EXPECT_EQ(pShifted->GetText().GetStyle(), 6);
    EXPECT_EQ(pShifted->GetText().GetLine(1), U(U"con moto \u00e9"));
    EXPECT_EQ(pShifted->GetPitchPos(), 0x08801400);
    EXPECT_EQ(pKept->GetText().GetStyle(), 4);
    // Number 2 is the mark "3" in the rehearsal style; the trailing byte hides it.
    EXPECT_EQ(pMark->GetText().GetLineCount(), 1);
    EXPECT_EQ(pMark->GetText().GetLine(0), U(U"3"));
    EXPECT_EQ(pMark->GetText().GetStyle(), TEXT_STYLE_REHEARSAL_MARK);
    EXPECT_TRUE(pMark->IsHidden());
    // Saved, the loaded values are written in the current form.
    EXPECT_EQ(WriteRoots(), Saved());
}

TEST_F(TextRecordsTest, CurrentRecordsSaveByteForByte)
{
    // This fixture already has the current form, so style 6 must come through unshifted; a second
    // shift would change both the number and the saved bytes.
    Load("texts-585-as-586", ROZ_CURRENT_VERSION, true);
    EXPECT_EQ(Find<CTextChunk>(8)->GetText().GetStyle(), 6);
    EXPECT_EQ(WriteRoots(), Saved());
}

TEST(TextLinesTest, LineEditing)
{
    CTextLines text = TextLines({"ab", "cd"});
    // An index outside the lines is clamped when reading: 7 gives the last line and -1 the first.
    EXPECT_EQ(text.GetLine(7), U(U"cd"));
    EXPECT_EQ(text.GetLine(-1), U(U"ab"));

    text.SplitLine(0, 0); // "", "ab", "cd"
    ASSERT_EQ(text.GetLineCount(), 3);
    EXPECT_EQ(text.GetLine(0), U(U""));
    EXPECT_EQ(text.GetLine(1), U(U"ab"));
    text.SplitLine(2, 1); // "", "ab", "", "cd"
    ASSERT_EQ(text.GetLineCount(), 4);
    EXPECT_EQ(text.GetLine(2), U(U""));

    CTextLines three = TextLines({"do", "re", "mi"});
    three.JoinWithNext(0);
    ASSERT_EQ(three.GetLineCount(), 2);
    EXPECT_EQ(three.GetLine(0), U(U"dore"));
    EXPECT_EQ(three.GetLine(1), U(U"mi"));

    three.InsertChar(99, 1, U'!');   // clamped to the end
    three.InsertChar(-4, 1, U'\u00a1'); // clamped to the start
    EXPECT_EQ(three.GetLine(1), U(U"\u00a1mi!"));
    // Erasing clamps only at the start: -1 counts as 0 and removes the first character, 3 is the
    // length of "mi!" and does nothing, and 4 throws where an insertion would have been clamped.
    three.EraseChar(-1, 1);
    three.EraseChar(3, 1); // at the end: nothing
    EXPECT_EQ(three.GetLine(1), U(U"mi!"));
    EXPECT_THROW(three.EraseChar(4, 1), std::out_of_range);
    // The exception is caught by hand because its message is checked too, which EXPECT_THROW can't
    // do.
    try {
        three.SplitLine(4, 1);
        FAIL() << "a split beyond the line was accepted";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid string position");
    }
    // The refused split must leave both lines as they were.
    EXPECT_EQ(three.GetLineCount(), 2);
}

TEST(TextLinesTest, EmptinessAndInvalidUtf8)
{
    CTextLines none;
    none.RemoveAll();
    EXPECT_TRUE(none.IsEmpty());
    // With no lines there is nothing to clamp to, so the result is an empty string.
    EXPECT_EQ(none.GetLine(3), U(U""));
    // C3 opens a two-byte UTF-8 sequence and 28 can't continue it. The line then reads as empty,
    // and IsEmpty counts it so although it holds two bytes.
    CTextLines bad = TextLines({"", "\xC3\x28"});
    EXPECT_EQ(bad.GetLine(1), U(U""));
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_FALSE(TextLines({"", "x"}).IsEmpty());
}

TEST(RehearsalMarkTest, KeepsItsStyleWhateverItIsGiven)
{
    // The number given counts from 0 and the text shown from 1, so 8 gives "9".
    CRehearsalChunk mark(1, 8);
    EXPECT_EQ(mark.GetText().GetLine(0), U(U"9"));
    // The lines are taken over but their style 2 is not.
    mark.SetTextData(TextLines({"A"}, 2));
    EXPECT_EQ(mark.GetText().GetStyle(), TEXT_STYLE_REHEARSAL_MARK);
    EXPECT_EQ(mark.GetText().GetLine(0), U(U"A"));
    EXPECT_EQ(mark.GetToolId(nullptr), ID_TOOL_REHEARSAL_MARK);
    CTextChunk text(2);
    EXPECT_EQ(text.GetToolId(nullptr), ID_TOOL_TEXT);
    EXPECT_EQ(text.GetPitchPos(), 0x08801000);
    // The filter: the tool of each kind selects only that kind.
    EXPECT_TRUE(text.MatchesFilter(nullptr, 0x10, ID_TOOL_TEXT, 0));
    EXPECT_FALSE(text.MatchesFilter(nullptr, 0x10, ID_TOOL_REHEARSAL_MARK, 0));
    // A tool of 0 doesn't narrow the filter, whereas the text tool shuts the mark out even with
    // the same 0x40.
    EXPECT_TRUE(mark.MatchesFilter(nullptr, 0x40, 0, 0));
    EXPECT_FALSE(mark.MatchesFilter(nullptr, 0x40, ID_TOOL_TEXT, 0));
}

TEST(TextChunkTest, DeletedTextComesBackWithItsLinesStylePlaceAndFlag)
{
    ScoreGrid grid(1, 1);
    CTransaction* T = grid.Transaction();
    CMeasure* pMeasure = grid.Measure(0, 0);
    // The insertion and the three changes after it share this step, so the last Undo of the test
    // can remove the text in one go.
    T->Begin(IDS_UNDO_INSERT_TEXT);
    CTextChunk* pText = T->InsertText(pMeasure, 5000);
    ASSERT_NE(pText, nullptr);
    pText->SetTextUndoable(T, TextLines({"rit.", "poco"}, 3));
    pText->SetPitchPosUndoable(T, 0x08801800);
    pText->SetHiddenUndoable(T, true);
    T->End();
    // The id outlasts the chunk: pText isn't used after the deletion, and the restored text is
    // found by this id.
    const DWORD id = pText->GetId();

    // The deletion is a step of its own.
    EXPECT_TRUE(pText->DeleteUndoable(T));
    EXPECT_EQ(pMeasure->FindChunkById(id), nullptr);
    ASSERT_NE(grid.History().GetCurrentOperation(), nullptr);
    EXPECT_EQ(grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_TEXT);

    ASSERT_TRUE(grid.History().Undo());
    auto* pBack = dynamic_cast<CTextChunk*>(pMeasure->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetText(), TextLines({"rit.", "poco"}, 3));
    EXPECT_EQ(pBack->GetPitchPos(), 0x08801800);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(pBack->GetPosition(), 5000);

    // Undoing the insertion step takes the whole text away again.
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(pMeasure->FindChunkById(id), nullptr);
}

TEST(TextChunkTest, StyleChangesAndResets)
{
    ScoreGrid grid(1, 1);
    CTransaction* T = grid.Transaction();
    T->Begin(IDS_UNDO_INSERT_REHEARSAL_MARK);
    CTextChunk* pMark = T->InsertRehearsalMark(grid.Measure(0, 0), 100);
    CTextChunk* pText = T->InsertText(grid.Measure(0, 0), 200);
    T->End();
    ASSERT_NE(pMark, nullptr);
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pMark->GetTag(), TAG_REHEARSAL_MARK);
    EXPECT_EQ(pMark->GetText().GetStyle(), TEXT_STYLE_REHEARSAL_MARK);

    // Counted after the insertion, so that a call which changes nothing but still adds a step
    // would show up.
    const int steps = grid.History().GetUndoCount();
    pText->SetStyleUndoable(T, 0); // already 0: nothing
    EXPECT_EQ(grid.History().GetUndoCount(), steps);
    pText->SetStyleUndoable(T, 7);
    EXPECT_EQ(pText->GetText().GetStyle(), 7);
    pText->ResetStyleUndoable(T, 6); // another style: nothing
    EXPECT_EQ(pText->GetText().GetStyle(), 7);
    // The reset acts only when the text has the given style, so 7 now becomes 0. No step is open
    // around these calls, so each change is a step of its own and one Undo brings back 7.
    pText->ResetStyleUndoable(T, 7);
    EXPECT_EQ(pText->GetText().GetStyle(), 0);
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(pText->GetText().GetStyle(), 7);

    // An index outside the score's table draws with style 0, and is kept.
    grid.Score()->GetTextStyles().SetDefaults();
    // A null transaction still applies the new lines, as the style 999 read back below shows.
    pText->SetTextUndoable(nullptr, TextLines({"x"}, 999));
    EXPECT_EQ(pText->GetStyleRecord(), grid.Score()->GetTextStyles().GetStyle(0));
    EXPECT_EQ(pText->GetText().GetStyle(), 999);
}
