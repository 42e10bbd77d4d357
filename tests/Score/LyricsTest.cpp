// Lyrics of vertical events: lines set, inserted and deleted with their
// verses renumbered and undone, the MIDI text of a syllable, the hyphens and
// extenders the syllables draw, and the measure's compacting and collecting
// of lyric lines.
#include "Ids/StringIds.h"
#include "Score/DurationChunk.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/RozStream.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Edits lyrics on vertical events in a grid of one staff and two measures, then reads the results
// back as text, as drawn marks or as collected line texts. Events come from the grid, and lyric
// edits go through its transaction into its history, so the tests can undo them. Syllables sit in
// a list indexed by line, and each carries a verse number that has to follow the index. The hyphen
// test works on a staff line and entry pool of its own, because the neighbouring entries decide
// which marks a syllable draws.
class LyricsTest : public ::testing::Test {
protected:
    LyricsTest()
        : m_grid(1, 2)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem = 0) { return m_grid.Measure(0, nSystem); }
    // Each syllable reads as text, slash, verse, so a list with the right texts but wrong verse
    // numbers still fails. An empty line shows as "/0", which keeps gaps visible.
    static std::vector<std::string> Texts(const CVerticalEventChunk* pEvent)
    {
        std::vector<std::string> texts;
        for (const LyricSyllable& syllable : pEvent->GetLyrics())
            texts.push_back(std::string(syllable.IsEmpty ? "" : syllable.Text.GetString()) + "/"
                            + std::to_string(syllable.Verse));
        return texts;
    }
    CVerticalEventChunk* EventWith(int x, const std::vector<std::pair<int, const char*>>& lines, int nSystem = 0)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        for (const auto& [line, text] : lines)
            pEvent->SetLyricTextUndoable(T(), line, CString(text), ' ');
        return pEvent;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(LyricsTest, SettingLinesGrowsAndTrimsTheList)
{
    CVerticalEventChunk* pEvent = EventWith(4000, {{0, "la"}, {1, "lu"}, {2, "li"}});
    EXPECT_EQ(M()->GetLyricLineCount(), 3);
    // An empty syllable beyond the list changes nothing.
    pEvent->SetLyricUndoable(T(), 5, LyricSyllable());
    EXPECT_EQ(pEvent->GetLyrics().size(), 3u);
    // An empty line in the middle stays; an empty last line goes.
    pEvent->SetLyricUndoable(T(), 1, LyricSyllable());
    EXPECT_EQ(pEvent->GetLyrics().size(), 3u);
    pEvent->SetLyricUndoable(T(), 2, LyricSyllable());
    EXPECT_EQ(pEvent->GetLyrics().size(), 1u);
    EXPECT_EQ(M()->GetLyricLineCount(), 1);
}

TEST_F(LyricsTest, InsertAndDeleteRenumberTheVersesAndUndoBringsThemBack)
{
    CVerticalEventChunk* pEvent = EventWith(4000, {{0, "la"}, {1, "lu"}});
    // The count is noted because the test does not assume how many history steps one lyric edit
    // records. The loops below undo until the count is back here.
    const int steps = m_grid.History().GetUndoCount();
    pEvent->InsertLyricLineUndoable(T(), 0);
    // The new empty line takes verse 0, and la and lu move from verses 0 and 1 to 1 and 2.
    EXPECT_EQ(Texts(pEvent), (std::vector<std::string>{"/0", "la/1", "lu/2"}));
    while (m_grid.History().GetUndoCount() > steps)
        ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Texts(pEvent), (std::vector<std::string>{"la/0", "lu/1"}));

    pEvent->DeleteLyricLineUndoable(T(), 0);
    EXPECT_EQ(Texts(pEvent), (std::vector<std::string>{"lu/0"}));
    // A line beyond the list deletes nothing.
    pEvent->DeleteLyricLineUndoable(T(), 3);
    EXPECT_EQ(Texts(pEvent), (std::vector<std::string>{"lu/0"}));
    while (m_grid.History().GetUndoCount() > steps)
        ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Texts(pEvent), (std::vector<std::string>{"la/0", "lu/1"}));
}

TEST_F(LyricsTest, DeletedEventComesBackWithItsSyllablesAndGraceKind)
{
    CVerticalEventChunk* pEvent = EventWith(4000, {{0, "a"}, {1, "b"}, {2, "c"}});
    // The grace kind is set in a step of its own, so the single undo further down takes back only
    // the deletion, and the grace kind has to come back with the event.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEvent->SetGraceKindUndoable(T(), GRACE_ACCIACCATURA);
    T()->End();
    // The id is read before the deletion. Afterwards the event is reached by id alone, and the old
    // pointer is not used again.
    const DWORD id = pEvent->GetId();
    EXPECT_TRUE(pEvent->DeleteUndoable(T()));
    EXPECT_EQ(M()->FindChunkById(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CVerticalEventChunk*>(M()->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(Texts(pBack), (std::vector<std::string>{"a/0", "b/1", "c/2"}));
    EXPECT_EQ(pBack->GetGraceKind(), GRACE_ACCIACCATURA);
}

TEST(LyricSyllableTest, MidiTextAndRecord)
{
    // Only a syllable ended by a space sends a space after its text. One ended by a hyphen or an
    // underscore sends the bare text, and a lone "_" sends nothing.
    EXPECT_EQ(LyricSyllable(CString("la"), ' ', 0).GetMidiText(), CString("la "));
    EXPECT_EQ(LyricSyllable(CString("la"), '-', 0).GetMidiText(), CString("la"));
    EXPECT_EQ(LyricSyllable(CString("la"), '_', 0).GetMidiText(), CString("la"));
    EXPECT_EQ(LyricSyllable(CString("_"), ' ', 0).GetMidiText(), CString());
    LyricSyllable extender(CString("_"), ' ', 0);
    // Starting from 99 shows that measuring really resets the width of an extender to 0.
    extender.Width = 99;
    extender.Measure(nullptr, nullptr);
    EXPECT_EQ(extender.Width, 0);
}

TEST_F(LyricsTest, HyphensAndExtenders)
{
    CVerticalEventChunk* pLa = m_grid.InsertEvent(M(), 4000);
    CVerticalEventChunk* pLu = m_grid.InsertEvent(M(), 12000);
    CVerticalEventChunk* pHold = m_grid.InsertEvent(M(), 20000);
    pLa->SetLyricUndoable(T(), 0, LyricSyllable(CString("la"), '-', 0));
    pLu->SetLyricUndoable(T(), 0, LyricSyllable(CString("lu"), '_', 0));
    pHold->SetLyricUndoable(T(), 0, LyricSyllable(CString("_"), ' ', 0));
    // The entries are made to point at this line as their owner, so it is declared before the pool
    // and outlives it.
    CStaffLine line;
    line.m_nEndX = 40000;
    CGraphicEntryPool pool;
    std::vector<int> entries;
    for (CVerticalEventChunk* pEvent : {pLa, pLu, pHold})
        pEvent->PlaceLyricEntry(&pool, 0, 0, &entries);
    for (int index : entries)
        pool[index].owner = &line;
    // Widths as measured: la 200, lu 300.
    LyricSyllable la = pLa->GetLyricLine(0);
    // The syllable is a local copy, so the width takes effect only once SetLyricLine stores it
    // again. Widths are set by hand because nothing is measured here.
    la.Width = 200;
    pLa->SetLyricLine(la, 0);
    LyricSyllable lu = pLu->GetLyricLine(0);
    lu.Width = 300;
    pLu->SetLyricLine(lu, 0);
    const int xLa = pool[entries[0]].anchor;
    const int xLu = pool[entries[1]].anchor;
    const int xHold = pool[entries[2]].anchor;

    using Mark = CVerticalEventChunk::LyricMark;
    // The last two arguments are the entries before and after this one. A syllable is centred on
    // its anchor, so la ends 100 right of its own and lu starts 150 left of its own.
    const std::vector<Mark> first = pLa->LayoutLyrics(pool[entries[0]], nullptr, &pool[entries[1]]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].kind, Mark::SYLLABLE);
    EXPECT_EQ(first[1].kind, Mark::HYPHEN);
    // Halfway between the end of la and the start of lu.
    EXPECT_EQ(first[1].x, (xLa + 100 + xLu - 150) / 2);
    // The held syllable draws its extender from the end of lu.
    const std::vector<Mark> third = pHold->LayoutLyrics(pool[entries[2]], &pool[entries[1]], nullptr);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].kind, Mark::EXTENDER);
    EXPECT_EQ(third[0].x, xLu + 150);
    // The extender stops at the anchor of the held event, as a lone "_" has no width of its own.
    EXPECT_EQ(third[0].xEnd, xHold);
    // No hyphen before a "-" syllable, and the edited line is not drawn.
    pLu->SetLyricUndoable(T(), 0, LyricSyllable(CString("-"), ' ', 0));
    EXPECT_EQ(pLa->LayoutLyrics(pool[entries[0]], nullptr, &pool[entries[1]]).size(), 1u);
    pLa->SetEditedLyricLine(0);
    EXPECT_TRUE(pLa->LayoutLyrics(pool[entries[0]], nullptr, &pool[entries[1]]).empty());
    // The events belong to the grid and outlive the local pool and line, so their drawn items are
    // dropped before those two go out of scope.
    for (CVerticalEventChunk* pEvent : {pLa, pLu, pHold})
        pEvent->ClearDrawnItems();
}

TEST_F(LyricsTest, CompactingMovesLoneSyllablesToTheFirstLine)
{
    CVerticalEventChunk* pA = EventWith(4000, {{2, "a"}});
    CVerticalEventChunk* pB = EventWith(8000, {{2, "b"}});
    M()->CompactLyricLines();
    EXPECT_EQ(Texts(pA), (std::vector<std::string>{"a/0"}));
    EXPECT_EQ(Texts(pB), (std::vector<std::string>{"b/0"}));
    EXPECT_EQ(M()->GetLyricLineCount(), 1);

    // Lines 0 and 3 in use, 1 and 2 not: they close up, and with two
    // syllables on one event nothing more moves.
    CVerticalEventChunk* pC = EventWith(4000, {{0, "x"}, {3, "y"}}, 1);
    CVerticalEventChunk* pD = EventWith(8000, {{3, "z"}}, 1);
    M(1)->CompactLyricLines();
    EXPECT_EQ(Texts(pC), (std::vector<std::string>{"x/0", "y/1"}));
    EXPECT_EQ(Texts(pD), (std::vector<std::string>{"/0", "z/1"}));
}

TEST_F(LyricsTest, CollectedLineTextsJoinSyllablesOfAWord)
{
    CVerticalEventChunk* pA = m_grid.InsertEvent(M(), 4000);
    CVerticalEventChunk* pB = m_grid.InsertEvent(M(), 8000);
    CVerticalEventChunk* pC = m_grid.InsertEvent(M(), 12000);
    pA->SetLyricTextUndoable(T(), 0, CString("Hal"), '-');
    // The space inside this syllable is removed when the texts are collected: "le lu" becomes
    // "lelu".
    pB->SetLyricTextUndoable(T(), 0, CString("le lu"), ' ');
    pC->SetLyricTextUndoable(T(), 0, CString("_"), ' ');
    pC->SetLyricTextUndoable(T(), 1, CString("ja"), '_');
    std::vector<CMeasure::LyricLineText> lines;
    M()->CollectLyricTexts(&lines);
    // Two lines are in use, yet three come back: the last has no events.
    ASSERT_EQ(lines.size(), 3u);
    // The hyphen after Hal turns into "|" between syllables of one word, while the closing space
    // ends the word. The lone "_" on the third event adds neither text nor an event.
    EXPECT_EQ(lines[0].text, CString("Hal|lelu "));
    EXPECT_EQ(lines[0].events, (std::vector<CVerticalEventChunk*>{pA, pB}));
    // An underscore ends the word just as a space does, so ja is followed by a space.
    EXPECT_EQ(lines[1].text, CString("ja "));
    EXPECT_TRUE(lines[2].events.empty());
}
