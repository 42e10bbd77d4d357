// Tempo symbols: beat lengths, metronome marks, tempo words and rubato
// marks as the MIDI side reads and sets their tempo, their deletion and
// paste with undo; accelerando lines, the events they cover and their
// deletion.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Accelerando.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/TempoMark.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Drives tempo marks, tempo words, rubato marks and accelerando lines on a small score and checks
// the tempo they report, the undo label of each change and what an undo restores. The fixture's
// helpers insert a symbol as one closed undo step and return it; the tests then change it through
// its undoable setters and read the history. GoogleTest builds a new fixture for each TEST_F, so
// default tempos and history steps do not carry over. Pointers are looked up again by id after a
// deletion has been undone.
class TempoTest : public ::testing::Test {
protected:
    // Two staves of three measures each: the tests need a second staff for tempo changes across
    // staves, and a third measure as paste target.
    TempoTest()
        : m_grid(2, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    // Takes the measure column first and the staff second, the reverse of the grid's own order, so
    // M(1) is the second measure of the top staff and M(2, 1) the third measure of the other one.
    CMeasure* M(int nSystem, int nStaff = 0) { return m_grid.Measure(nStaff, nSystem); }
    // Label of the step the history stands at. The helpers close their steps under labels of their
    // own, so a properties or delete label found here can only come from the call under test.
    int LastLabel() { return m_grid.History().GetCurrentOperation()->GetLabelId(); }
    // Insertion and data share one transaction, so a single undo would take back both. The values
    // are set only if the insert gave a mark, and the transaction is closed either way, so a
    // failed insert reaches the caller as null without leaving a step open.
    CTempoMarkChunk* Mark(CMeasure* pMeasure, int x, int nBeat, int nDots, int nBpm)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTempoMarkChunk* pMark = T()->InsertTempoMark(pMeasure, x, T()->NewObjectId());
        if (pMark != nullptr)
            pMark->SetDataUndoable(T(), nBeat, nDots, nBpm);
        T()->End();
        return pMark;
    }
    CTempoSymbolChunk* Word(CMeasure* pMeasure, int x, int nWord)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTempoSymbolChunk* pWord = T()->InsertTempoWord(pMeasure, nWord, x, T()->NewObjectId());
        T()->End();
        return pWord;
    }
    CTempoRubatoChunk* Rubato(CMeasure* pMeasure, int x, double dValue)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTempoRubatoChunk* pRubato = T()->InsertTempoRubato(pMeasure, x, T()->NewObjectId(), dValue);
        T()->End();
        return pRubato;
    }
    // Builds a line in the order its parts depend on: first the data object on the staff, then the
    // start marker, then the end marker, each marker created against that data. A null pLast skips
    // the end marker and leaves the line open, in which case x2 is unused.
    CAccelerandoChunkData* Accelerando(int nSubtype, CMeasure* pFirst, int x1, CMeasure* pLast, int x2)
    {
        CStaff* pStaff = pFirst->GetStaff();
        const DWORD id = T()->NewObjectId();
        T()->Begin(IDS_UNDO_INSERT_ACCELERANDO);
        T()->Execute(new COpLongChunkCreate(pStaff, TAG_ACCELERANDO, id, nSubtype));
        // The create operation returns no object, so the data is fetched by the id reserved before
        // the transaction. This works only once the operation has been executed.
        auto* pData = dynamic_cast<CAccelerandoChunkData*>(pStaff->FindLongChunkData(id));
        if (pData != nullptr) {
            T()->Execute(new COpLongChunkEndCreate(pData, pFirst, MakeTag("acc["), T()->NewObjectId(), x1));
            if (pLast != nullptr)
                T()->Execute(new COpLongChunkEndCreate(pData, pLast, MakeTag("acc]"), T()->NewObjectId(), x2));
        }
        T()->End();
        return pData;
    }
    // The line hands out its start and end as plain chunks; position and moving need the measure
    // chunk type. The result is null for any other kind of chunk.
    static CMeasureChunk* Marker(CChunk* pChunk) { return dynamic_cast<CMeasureChunk*>(pChunk); }

    ScoreGrid m_grid;
};

} // namespace

// A quarter is 0x4000 and each higher code halves the length, so code 18 is 0x4000 shifted right
// by 14, which is 1, and code 19 falls to 0. Each dot adds half of what was added before: two dots
// on a quarter give 0x4000 + 0x2000 + 0x1000 = 0x7000.
TEST(DottedBeatLengthTest, CodesAndDots)
{
    struct Case {
        int code;
        int dots;
        int length;
    };
    // Codes 0, 4 and negative count as a quarter; 19 and beyond have no length.
    const Case cases[] = {{4, 0, 0x4000}, {4, 1, 0x6000}, {4, 2, 0x7000}, {3, 0, 0x8000}, {1, 0, 0x20000},
                          {5, 1, 0x3000}, {0, 0, 0x4000}, {-2, 0, 0x4000}, {18, 0, 1}, {19, 0, 0}, {40, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DottedBeatLength(c.code, c.dots), c.length) << c.code << " " << c.dots;
}

TEST_F(TempoTest, AMetronomeMarkSetsTheTempoOfItsBeat)
{
    CTempoMarkChunk* pMark = Mark(M(0), 1000, 4, 1, 60);
    ASSERT_NE(pMark, nullptr);
    // 60 dotted quarters a minute, each 0x6000 long against 0x4000 for a quarter, make 60 * 1.5 =
    // 90 quarters.
    EXPECT_EQ(pMark->GetQuarterTempo(), 90);
    // Called without an open transaction, the setter records its own step. It converts back to the
    // mark's beat, 120 / 1.5 = 80, and changes only the number; beat code and dots stay.
    pMark->SetQuarterTempoUndoable(T(), 120);
    EXPECT_EQ(LastLabel(), IDS_UNDO_TEMPO_MARK_PROPERTIES);
    int beat = 0;
    int dots = 0;
    int bpm = 0;
    pMark->GetData(&beat, &dots, &bpm);
    EXPECT_EQ(bpm, 80);
    EXPECT_EQ(beat, 4);
    EXPECT_EQ(dots, 1);
    CTempoMarkChunk* pHalf = Mark(M(1), 1000, 3, 0, 60);
    ASSERT_NE(pHalf, nullptr);
    EXPECT_EQ(pHalf->GetQuarterTempo(), 120);
    // A beat code only a damaged file holds has no length: tempo 0, and
    // setting a tempo leaves the mark as it is instead of dividing by 0.
    pHalf->Set(19, 0, 60, true);
    EXPECT_EQ(pHalf->GetQuarterTempo(), 0);
    const int steps = m_grid.History().GetStepCount();
    // The step count is compared as well as the value, since a refused change must not leave an
    // empty step for the user to undo.
    pHalf->SetQuarterTempoUndoable(T(), 100);
    pHalf->GetData(&beat, &dots, &bpm);
    EXPECT_EQ(bpm, 60);
    EXPECT_EQ(m_grid.History().GetStepCount(), steps);
}

TEST_F(TempoTest, AHiddenMetronomeMarkIsNotPlacedAndComesBackFromDeletion)
{
    CTempoMarkChunk* pMark = Mark(M(0), 1000, 5, 0, 144);
    ASSERT_NE(pMark, nullptr);
    const DWORD id = pMark->GetId();
    CGraphicEntryPool pool;
    std::vector<int> entries;
    pMark->Place(&pool, 0, 100, &entries, 0);
    EXPECT_EQ(entries.size(), 1u);
    // The drawn items of the first placing are dropped before the second, so that the empty list
    // below can only result from the changed flag.
    pMark->ClearDrawnItems();
    // The last argument decides whether the mark is drawn. It does not touch the tempo: 144
    // eighths a minute are still 72 quarters.
    pMark->Set(5, 0, 144, false);
    entries.clear();
    pMark->Place(&pool, 0, 100, &entries, 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(pMark->GetQuarterTempo(), 72); // still plays

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pMark->SetHiddenUndoable(T(), true);
    T()->End();
    EXPECT_TRUE(pMark->DeleteUndoable(T()));
    EXPECT_EQ(LastLabel(), IDS_UNDO_REMOVE_TEMPO_MARK);
    EXPECT_EQ(M(0)->FindChunkById(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    // Deletion and undo are followed by a new lookup under the old id, because the pointer from
    // before the deletion need not be the restored object.
    auto* pBack = dynamic_cast<CTempoMarkChunk*>(M(0)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    int beat = 0;
    int dots = 0;
    int bpm = 0;
    pBack->GetData(&beat, &dots, &bpm);
    EXPECT_EQ(beat, 5);
    EXPECT_EQ(bpm, 144);
    EXPECT_TRUE(pBack->IsHidden());
}

TEST_F(TempoTest, TempoWordsAreLimitedAndFollowTheScoresDefault)
{
    // Words outside the list are pulled to its nearest end: 12 becomes the last word, a tempo, and
    // 0 the first, Lento. Neither chunk is in a measure, so this part works without a score.
    CTempoSymbolChunk high(1, 12);
    CTempoSymbolChunk low(2, 0);
    EXPECT_EQ(high.GetWord(), TEMPO_A_TEMPO);
    EXPECT_EQ(high.GetToolId(nullptr), ID_TOOL_A_TEMPO);
    EXPECT_EQ(low.GetWord(), TEMPO_LENTO);
    // Five letters at 1.5 give 7.5, rounded up to 8. The custom name then replaces the word in the
    // measure: eleven characters, the blank included, give 16.5 and so 17.
    EXPECT_EQ(low.GetTempo(), 60);
    // A space and a half a letter, as the tempo font prints them.
    EXPECT_EQ(low.GetWidthFactor(), 8);
    low.SetUncommonName("Lento assai");
    EXPECT_EQ(low.GetWidthFactor(), 17);
    EXPECT_TRUE(low.HasText());

    CTempoSymbolChunk* pATempo = Word(M(0), 1000, TEMPO_A_TEMPO);
    ASSERT_NE(pATempo, nullptr);
    // A stored tempo of 0 means the word has none of its own, and GetQuarterTempo then falls back
    // to the score's default.
    EXPECT_EQ(pATempo->GetTempo(), 0);
    EXPECT_EQ(pATempo->GetQuarterTempo(), 100);
    // 50 half notes a minute equal 100 quarters, so the result stays at 100 although the default
    // was set anew; the next default, 132 quarters, shows that the word reads it at each call.
    m_grid.Score()->SetDefaultTempo(3, 0, 50);
    EXPECT_EQ(pATempo->GetQuarterTempo(), 100);
    m_grid.Score()->SetDefaultTempo(4, 0, 132);
    EXPECT_EQ(pATempo->GetQuarterTempo(), 132);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Once the word has a tempo of its own, the score's default of 132 no longer applies.
    pATempo->SetQuarterTempoUndoable(T(), 76);
    T()->End();
    EXPECT_EQ(pATempo->GetQuarterTempo(), 76);
}

TEST_F(TempoTest, TempoWordsComeBackFromDeletionAndPasteWithTheirTempo)
{
    CTempoSymbolChunk* pWord = Word(M(0), 1000, 4);
    ASSERT_NE(pWord, nullptr);
    const DWORD id = pWord->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pWord->SetTempoUndoable(T(), 92);
    pWord->SetUncommonNameUndoable(T(), "Andante con moto");
    pWord->SetPitchPosUndoable(T(), 0x08801000);
    T()->End();
    EXPECT_TRUE(pWord->DeleteUndoable(T()));
    EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_SYMBOL);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CTempoSymbolChunk*>(M(0)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetTempo(), 92);
    EXPECT_EQ(pBack->GetUncommonName(), CString("Andante con moto"));
    EXPECT_EQ(pBack->GetPitchPos(), 0x08801000);
    // The width follows the restored name, not the word: sixteen characters times 1.5 are 24.
    EXPECT_EQ(pBack->GetWidthFactor(), 24);

    // Pasting copies tempo words; metronome and rubato marks stay behind.
    CTempoMarkChunk* pMark = Mark(M(0), 2000, 4, 0, 90);
    CTempoRubatoChunk* pRubato = Rubato(M(0), 3000, 20);
    ASSERT_NE(pMark, nullptr);
    ASSERT_NE(pRubato, nullptr);
    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The loop runs over a copy of the chunk list, so inserting chunks cannot disturb the
    // iteration. Three symbols go in and one copy is expected in the target measure.
    for (CMeasureChunk* pChunk : std::vector<CMeasureChunk*>(M(0)->GetChunks()))
        pChunk->InsertCopyUndoable(M(2), T(), &map, nullptr, 0);
    T()->End();
    ASSERT_EQ(M(2)->GetChunks().size(), 1u);
    auto* pCopy = dynamic_cast<CTempoSymbolChunk*>(M(2)->GetChunks().front());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetTempo(), 92);
    EXPECT_EQ(pCopy->GetUncommonName(), CString("Andante con moto"));
}

TEST_F(TempoTest, RubatoBendsThePrevailingTempo)
{
    m_grid.Score()->SetDefaultTempo(4, 0, 100);
    CTempoRubatoChunk* pRubato = Rubato(M(1), 5000, 50.9);
    ASSERT_NE(pRubato, nullptr);
    EXPECT_EQ(pRubato->GetRubato(), 50);
    EXPECT_EQ(pRubato->GetPrevailingTempo(), 100);
    // The amount acts as an exponent in thousandths: 100 * exp(0.050) is 105.1, giving 105, and
    // the fraction of 50.9 was already cut off. At -150 the result is 100 * exp(-0.150) = 86.07,
    // hence 86, where a linear rule would give 85.
    EXPECT_EQ(pRubato->GetQuarterTempo(), 105);
    pRubato->SetRubato(-150);
    EXPECT_EQ(pRubato->GetQuarterTempo(), 86);

    struct Case {
        int tempo;
        int rubato;
    };
    // The way back is a logarithm: 1000 * ln(110 / 100) = 95.3 gives 95. Doubling the tempo would
    // need 693 and a tempo of 10 far less than -150, so both end at the limits of the range.
    for (const Case c : {Case{110, 95}, Case{200, 150}, Case{10, -150}}) {
        pRubato->SetQuarterTempoUndoable(T(), c.tempo);
        EXPECT_EQ(pRubato->GetRubato(), c.rubato) << c.tempo;
        EXPECT_EQ(LastLabel(), IDS_UNDO_TEMPO_RUBATO_PROPERTIES);
    }
    // The tempo it already sets opens no step.
    const int steps = m_grid.History().GetStepCount();
    // The amount is now -150 and the tempo 86. Since no step is added, the undo below takes back
    // the change to -150 and returns to 150.
    pRubato->SetQuarterTempoUndoable(T(), pRubato->GetQuarterTempo());
    EXPECT_EQ(m_grid.History().GetStepCount(), steps);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pRubato->GetRubato(), 150);

    // Under a metronome mark of 0 beats per minute nothing divides by 0.
    Mark(M(0), 1000, 4, 0, 0);
    EXPECT_EQ(pRubato->GetPrevailingTempo(), 0);
    // With a prevailing tempo of 0 there is no ratio to take a logarithm of, so the amount stays
    // at 150.
    pRubato->SetQuarterTempoUndoable(T(), 90);
    EXPECT_EQ(pRubato->GetRubato(), 150);

    // The view's amounts are kept to the range, a non-number is 0.
    CTempoRubatoChunk* pWild = Rubato(M(2), 100, 1e12);
    ASSERT_NE(pWild, nullptr);
    EXPECT_EQ(pWild->GetRubato(), 150);
    // A non-number fails every comparison, so a range limit alone would not catch it; it needs its
    // own case.
    CTempoRubatoChunk* pNan = Rubato(M(2), 200, std::nan(""));
    ASSERT_NE(pNan, nullptr);
    EXPECT_EQ(pNan->GetRubato(), 0);
    // A mark that sits in no measure has no earlier tempo to search for and no score default, so a
    // fixed constant is returned.
    CTempoRubatoChunk loose(99);
    EXPECT_EQ(loose.GetPrevailingTempo(), CTempoRubatoChunk::kTempoOutsideScore);
}

TEST_F(TempoTest, ThePrevailingTempoIsTheNearestEarlierTempoChangeOfAnyStaff)
{
    // A word at 1000 on staff 0 and a mark at 3000 on staff 1 of column 1.
    CTempoSymbolChunk* pWord = Word(M(1, 0), 1000, 2);
    ASSERT_NE(pWord, nullptr);
    ASSERT_NE(Mark(M(1, 1), 3000, 4, 0, 150), nullptr);
    CTempoRubatoChunk* pBetween = Rubato(M(1, 0), 2000, 0);
    CTempoRubatoChunk* pLevel = Rubato(M(1, 0), 3000, 0);
    CTempoRubatoChunk* pAfter = Rubato(M(1, 0), 4000, 0);
    // Lies on the other staff and in the next measure, so the search has to go back over the
    // measure border to find the mark of 150.
    CTempoRubatoChunk* pNext = Rubato(M(2, 1), 100, 0);
    // Other rubato marks and chunks in between do not count.
    m_grid.InsertEvent(M(1, 0), 3500);
    EXPECT_EQ(pBetween->GetPrevailingTempo(), 70);
    EXPECT_EQ(pLevel->GetPrevailingTempo(), 70); // the mark is not earlier
    EXPECT_EQ(pAfter->GetPrevailingTempo(), 150);
    EXPECT_EQ(pNext->GetPrevailingTempo(), 150);
    // Earlier than each tempo change in the score. Later ones are not considered, which leaves the
    // score's default.
    CTempoRubatoChunk* pFirst = Rubato(M(0, 1), 100, 0);
    EXPECT_EQ(pFirst->GetPrevailingTempo(), m_grid.Score()->GetDefaultTempoValue());
}

// The middle is 0x800400 and the limits lie 0xB00 to either side. A step of 0x100 gives 256 * 150
// / 2816 = 13.6, cut to 13. Positions and amounts beyond the limits are held at them in both
// directions.
TEST(RubatoPositionTest, AmountsAndHeightsMapLinearly)
{
    struct Case {
        int position;
        int rubato;
    };
    for (const Case c : {Case{0x800400, 0}, Case{0x7FF900, -150}, Case{0x800F00, 150}, Case{0x900000, 150},
                         Case{0, -150}, Case{0x800500, 13}}) {
        EXPECT_EQ(RubatoFromPosition(c.position), c.rubato) << std::hex << c.position;
    }
    EXPECT_EQ(PositionFromRubato(0), 0x800400);
    EXPECT_EQ(PositionFromRubato(-400), 0x7FF900);
    EXPECT_EQ(PositionFromRubato(150), 0x800F00);
}

TEST_F(TempoTest, NewAccelerandoLinesTakeTheirKindsValues)
{
    struct Case {
        int subtype;
        int kept;
        int begin;
        int end;
        int tool;
        int label;
    };
    // A kind outside 3, 4 and 9 becomes an accelerando; a ritardando's
    // deletion is named as such.
    const Case cases[] = {
        {ACCEL_ACCELERANDO, 3, 100, 150, ID_TOOL_ACCELERANDO, IDS_UNDO_DELETE_ACCELERANDO},
        {ACCEL_DECELERANDO, 4, 100, 35, ID_TOOL_DECELERANDO, IDS_UNDO_DELETE_DECELERANDO},
        {ACCEL_RITARDANDO, 9, 100, 50, ID_TOOL_RITARDANDO, IDS_UNDO_DELETE_RITARDANDO},
        {5, 3, 100, 150, ID_TOOL_ACCELERANDO, IDS_UNDO_DELETE_ACCELERANDO},
    };
    for (const Case& c : cases) {
        CAccelerandoChunkData* pData = Accelerando(c.subtype, M(0), 1000, M(0), 9000);
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(pData->GetSubtype(), c.kept) << c.subtype;
        EXPECT_EQ(pData->GetBeginValue(), c.begin) << c.subtype;
        EXPECT_EQ(pData->GetEndValue(), c.end) << c.subtype;
        ASSERT_NE(pData->GetFirstChunk(), nullptr);
        EXPECT_EQ(pData->GetFirstChunk()->GetToolId(nullptr), c.tool) << c.subtype;
        // Each line is deleted before the next is made, so the same two places in the first
        // measure can be used for all kinds.
        EXPECT_TRUE(pData->DeleteUndoable(T(), 0));
        EXPECT_EQ(LastLabel(), c.label) << c.subtype;
    }
}

TEST_F(TempoTest, AnAccelerandoCoversTheEventsUpToItsEndMarker)
{
    CVerticalEventChunk* pBefore = m_grid.InsertEvent(M(0), 500);
    CVerticalEventChunk* pFirst = m_grid.InsertEvent(M(0), 2000);
    CVerticalEventChunk* pSecond = m_grid.InsertEvent(M(1), 7000);
    CAccelerandoChunkData* pData = Accelerando(ACCEL_ACCELERANDO, M(0), 1000, M(1), 8000);
    ASSERT_NE(pData, nullptr);
    // One at the end marker's place but after it in the staff's order.
    CVerticalEventChunk* pAtEnd = m_grid.InsertEvent(M(1), 8000);
    pData->Recalc();
    // One piece for each measure the line runs through, here two.
    EXPECT_EQ(pData->GetPieces().size(), 2u);
    EXPECT_EQ(pData->GetEvents(), (std::vector<CVerticalEventChunk*>{pFirst, pSecond}));
    // The link is kept on both sides: the line lists its events and each covered event lists the
    // line. Recalc has to update both, as the check on pSecond after the end marker's move shows.
    EXPECT_EQ(pSecond->GetTempoSpanners().size(), 1u);
    EXPECT_TRUE(pBefore->GetTempoSpanners().empty());
    EXPECT_TRUE(pAtEnd->GetTempoSpanners().empty());
    EXPECT_EQ(pData->GetStartTick(), 0); // no MIDI peers yet
    // An event that is not covered leaves the list alone.
    pData->RemoveEvent(pBefore);
    EXPECT_EQ(pData->GetEvents().size(), 2u);
    // The end marker moved into the first measure: one piece, one event.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Marker(pData->GetEnd())->MoveToMeasureUndoable(T(), M(0), 3000);
    T()->End();
    pData->Recalc();
    EXPECT_EQ(pData->GetPieces().size(), 1u);
    // The continuation piece of the second measure must go when the line no longer reaches it.
    EXPECT_EQ(M(1)->FindFirstChunk(MakeTag("acc~")), nullptr);
    EXPECT_EQ(pData->GetEvents(), (std::vector<CVerticalEventChunk*>{pFirst}));
    EXPECT_TRUE(pSecond->GetTempoSpanners().empty());
    // Without its end marker it covers everything to the staff's end;
    // without a start, nothing.
    CAccelerandoChunkData* pOpen = Accelerando(ACCEL_DECELERANDO, M(1), 100, nullptr, 0);
    ASSERT_NE(pOpen, nullptr);
    // Read without a Recalc by the test: creating the start marker was enough to collect the
    // events at 7000 and 8000.
    EXPECT_EQ(pOpen->GetEvents(), (std::vector<CVerticalEventChunk*>{pSecond, pAtEnd}));
}

// Moving an event takes the markers of the tempo lines that start or end
// at it along; a line over that event alone only makes room.
TEST_F(TempoTest, MovingAnEventTakesTheTempoLineMarkersAlong)
{
    CVerticalEventChunk* pFirst = m_grid.InsertEvent(M(0), 2000);
    CVerticalEventChunk* pLast = m_grid.InsertEvent(M(0), 6000);
    CAccelerandoChunkData* pLine = Accelerando(ACCEL_ACCELERANDO, M(0), 1000, M(0), 7000);
    ASSERT_NE(pLine, nullptr);
    // Makes the line's event list current before the move; the markers to be taken along depend on
    // which event is first and which last.
    pLine->Recalc();
    ASSERT_EQ(pLine->GetEvents().size(), 2u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pFirst->SetPositionUndoable(T(), 3000);
    pLast->SetPositionUndoable(T(), 5000);
    T()->End();
    // The markers end up one unit outside their events, 3000 - 1 and 5000 + 1, so both events stay
    // covered.
    EXPECT_EQ(Marker(pLine->GetStart())->GetPosition(), 2999);
    EXPECT_EQ(Marker(pLine->GetEnd())->GetPosition(), 5001);

    CVerticalEventChunk* pAlone = m_grid.InsertEvent(M(1), 4000);
    CAccelerandoChunkData* pShort = Accelerando(ACCEL_DECELERANDO, M(1), 1000, M(1), 6000);
    pShort->Recalc();
    ASSERT_EQ(pShort->GetEvents(), (std::vector<CVerticalEventChunk*>{pAlone}));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pAlone->SetPositionUndoable(T(), 5000);
    T()->End();
    EXPECT_EQ(Marker(pShort->GetStart())->GetPosition(), 1000);
    EXPECT_EQ(Marker(pShort->GetEnd())->GetPosition(), 6000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // 7000 lies past the end marker at 6000, so the marker gives way to 7001. The earlier move to
    // 5000 stayed between the markers and left both alone.
    pAlone->SetPositionUndoable(T(), 7000);
    T()->End();
    EXPECT_EQ(Marker(pShort->GetEnd())->GetPosition(), 7001);
    // The marker's shift belongs to the same step as the event's move, so one undo takes back
    // both.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Marker(pShort->GetEnd())->GetPosition(), 6000);
}

TEST_F(TempoTest, ADeletedAccelerandoComesBackWhole)
{
    CAccelerandoChunkData* pData = Accelerando(ACCEL_RITARDANDO, M(0), 1000, M(1), 9000);
    ASSERT_NE(pData, nullptr);
    const DWORD id = pData->GetId();
    const DWORD startId = pData->GetStart()->GetId();
    const DWORD endId = pData->GetEnd()->GetId();
    ASSERT_TRUE(pData->SetBeginEndValuesUndoable(T(), 90, 40));
    EXPECT_EQ(LastLabel(), IDS_UNDO_ACCELERANDO_PROPERTIES);
    // Without a transaction the call is refused; the values read after the undo are still 90 and
    // 40, not 1 and 2.
    EXPECT_FALSE(pData->SetBeginEndValuesUndoable(nullptr, 1, 2));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pData->SetPitchesUndoable(T(), 0x08801400);
    pData->SetUncommonNameUndoable(T(), "allarg.");
    T()->End();
    CStaff* pStaff = M(0)->GetStaff();
    EXPECT_TRUE(pData->DeleteUndoable(T(), 0));
    EXPECT_EQ(pStaff->FindLongChunkData(id), nullptr);
    EXPECT_EQ(M(1)->FindFirstChunk(MakeTag("acc~")), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CAccelerandoChunkData*>(pStaff->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetSubtype(), ACCEL_RITARDANDO);
    EXPECT_EQ(pBack->GetBeginValue(), 90);
    EXPECT_EQ(pBack->GetEndValue(), 40);
    EXPECT_EQ(pBack->GetValue(), 0x08801400);
    EXPECT_EQ(pBack->GetUncommonName(), CString("allarg."));
    // Start and end must be the very chunks found in the measures under their old ids, which shows
    // that the restored line is linked to its markers again and not just holding equal values.
    EXPECT_EQ(pBack->GetStart(), M(0)->FindChunkById(startId));
    EXPECT_EQ(pBack->GetEnd(), M(1)->FindChunkById(endId));
    EXPECT_EQ(pBack->GetPieces().size(), 2u);
}

class TempoRecordsTest : public LoadedRecordsTest {};

// Loading keeps a kind that creation would turn into an accelerando, as it does with 5, so a
// stored score does not change by being read. Only the tool falls back to the accelerando's.
TEST_F(TempoRecordsTest, AStoredKindIsKept)
{
    Load("accelerando-subtype-7", ROZ_CURRENT_VERSION, true);
    auto* pData = Find<CAccelerandoChunkData>(40);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->GetSubtype(), 7);
    EXPECT_EQ(pData->GetBeginValue(), 100);
    EXPECT_EQ(pData->GetEndValue(), 60);
    CAccelerandoChunk piece(1, pData);
    EXPECT_EQ(piece.GetToolId(nullptr), ID_TOOL_ACCELERANDO);
}
