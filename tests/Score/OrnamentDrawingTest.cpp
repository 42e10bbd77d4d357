// What the kinds hand to the drawing context: pedal marks, breath marks,
// program changes and texts at their placements; ottava and trill lines
// with their sign on the first piece only; two-chord tremolo bars,
// glissando lines and long pedals between their ends.
#include "Ids/StringIds.h"
#include "Pagging/StaffDesk.h"
#include "Score/Breath.h"
#include "Score/Glissando.h"
#include "Score/LongPedal.h"
#include "Score/MidiChunk.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Ottava.h"
#include "Score/PedalMark.h"
#include "Score/Stem.h"
#include "Score/Text.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

using test::InkRunsDownColumn;
using test::InkRunsInRow;
using test::ScoreGrid;
using test::StaffDesk;

// Places the chunk at origin 0 and draws its first entry on a fresh desk.
template <class Check>
void PlaceAndDraw(CMeasureChunk* pChunk, Check check)
{
    // Place appends to entries the positions of the items it adds to the pool, so the drawn item
    // is pool[entries[0]].
    CGraphicEntryPool pool;
    std::vector<int> entries;
    pChunk->Place(&pool, 0, 500, &entries, 0);
    // A failed assertion returns from this helper only: check never runs, and the calling test
    // carries on with its next step.
    ASSERT_FALSE(entries.empty());
    StaffDesk desk;
    pChunk->Draw(&desk.dc, &pool[entries[0]], DRAW_ACTIVE, 0);
    check(desk, pool[entries[0]]);
    // The chunk outlives this call while the pool and desk are locals, so its drawn items are
    // cleared while both still exist.
    pChunk->ClearDrawnItems();
}

// The ink of a desk's image between two device x values.
QRect InkBetween(const QImage& image, int x1, int x2)
{
    // Uniting with a null QRect gives the other rectangle, so the first run sets the bounds. With
    // no ink the result stays null, which callers test with isNull.
    QRect ink;
    // The range is clipped to the image and x2 itself is left out. A run is a top and a length:
    // (12, 5) in column 40 adds a 1 by 5 rectangle whose last row is 16.
    for (int x = std::max(0, x1); x < std::min(image.width(), x2); ++x)
        for (const auto& run : InkRunsDownColumn(image, x))
            ink = ink.united(QRect(x, run.first, 1, run.second));
    return ink;
}

TEST(OrnamentDraw, SymbolsDrawTheirGlyphsAndTexts)
{
    ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CPedalChunk* pDown = pTransaction->InsertPedalMark(grid.Measure(0, 0), PEDAL_MARK_DOWN, 1000);
    CPedalChunk* pUp = pTransaction->InsertPedalMark(grid.Measure(0, 0), PEDAL_MARK_UP, 3000);
    // A pedal mark of kind 7 is expected to draw the same glyph as the up mark.
    CPedalChunk* pOdd = pTransaction->InsertPedalMark(grid.Measure(0, 0), 7, 5000);
    auto* pBreath = dynamic_cast<CBreathChunk*>(pTransaction->InsertSimpleMeasureChunk(grid.Measure(0, 0), TAG_BREATH, 0, 7000));
    // Apart from their ids, the two program changes differ only in the 0 or 2, which decides
    // between the above and the below glyph.
    CProgramChangeChunk* pAbove = pTransaction->InsertProgramChange(grid.Measure(0, 0), grid.NewId(), 0, 0, 12);
    CProgramChangeChunk* pBelow = pTransaction->InsertProgramChange(grid.Measure(0, 0), grid.NewId(), 0, 2, 12);
    pTransaction->End();
    // The down mark's glyph has no name of its own here; it is the code just before
    // GLYPH_PEDAL_UP.
    struct Case {
        CMeasureChunk* chunk;
        int glyph;
    } const cases[] = {{pDown, GLYPH_PEDAL_UP - 1}, {pUp, GLYPH_PEDAL_UP},     {pOdd, GLYPH_PEDAL_UP},
                       {pBreath, GLYPH_BREATH},     {pAbove, GLYPH_PROGRAM_CHANGE_ABOVE},
                       {pBelow, GLYPH_PROGRAM_CHANGE_BELOW}};
    for (const Case& c : cases) {
        // This also catches a breath chunk of the wrong class, for which the dynamic_cast above
        // gives null.
        ASSERT_NE(c.chunk, nullptr);
        SCOPED_TRACE(c.chunk->GetTagText());
        // Each chunk gets its own desk, so a count of one glyph cannot be met by a neighbour's
        // symbol. The size assertion leaves the lambda before glyphs[0] could be read from an
        // empty list.
        PlaceAndDraw(c.chunk, [&](StaffDesk& desk, const ChunkGraphicEntry& entry) {
            const auto glyphs = desk.Glyphs(c.glyph);
            ASSERT_EQ(glyphs.size(), 1u);
            EXPECT_NEAR(glyphs[0].x, desk.X(entry.anchor), 60);
        });
    }

    // A text writes its lines, but not while the in-place editor has it.
    CTextChunk text(grid.NewId());
    // The text is a local object attached to the measure by hand, not one inserted by the
    // transaction.
    text.SetTextData(CTextLines(CString("Dolce"), 0));
    text.SetMeasure(grid.Measure(0, 0));
    PlaceAndDraw(&text, [](StaffDesk& desk, const ChunkGraphicEntry&) { EXPECT_EQ(desk.CountWritten("Dolce"), 1); });
    // PlaceAndDraw still demands an entry, so a text being edited keeps its placement and only its
    // words are held back.
    text.SetEditing(true);
    PlaceAndDraw(&text, [](StaffDesk& desk, const ChunkGraphicEntry&) { EXPECT_EQ(desk.CountWritten("Dolce"), 0); });
    text.RemoveFromMeasure(grid.Measure(0, 0), false, nullptr);
}

TEST(OrnamentDraw, LinesWriteTheirSignOnTheFirstPieceOnly)
{
    // Line ends in the two measures of this grid make a line of two pieces, one for each measure.
    ScoreGrid grid(1, 2);
    CTransaction* pTransaction = grid.Transaction();
    CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
    // The order matters: the line must exist on the staff before its ends can be made, because
    // both end operations take the line's data and its marker tags.
    auto line = [&](DWORD nTag, int nKind) {
        // The id is drawn beforehand so that the line can be looked up on the staff once the
        // create operation has run.
        const DWORD id = pTransaction->NewObjectId();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pTransaction->Execute(new COpLongChunkCreate(pStaff, nTag, id, nKind));
        CLongChunkData* pData = pStaff->FindLongChunkData(id);
        pTransaction->Execute(new COpLongChunkEndCreate(pData, grid.Measure(0, 0), pData->GetStartTag(),
                                                        pTransaction->NewObjectId(), 2000));
        pTransaction->Execute(new COpLongChunkEndCreate(pData, grid.Measure(0, 1), pData->GetEndTag(),
                                                        pTransaction->NewObjectId(), 9000));
        pTransaction->End();
        return pData;
    };
    CLongChunkData* pOttava = line(TAG_OTTAVA, OTTAVA_BASSA);
    auto* pTrill = dynamic_cast<CTrillChunkData*>(line(TAG_TRILL, 0));
    ASSERT_NE(pTrill, nullptr);
    pTrill->SetAccidental(TRILL_FLAT);
    struct Case {
        CLongChunkData* data;
        // The signs are counted in different ways: the ottava writes its sign as text, the trill
        // draws a glyph.
        std::function<int(StaffDesk&)> signs;
    } const cases[] = {{pOttava, [](StaffDesk& desk) { return desk.CountWritten("8vb"); }},
                       {pTrill, [](StaffDesk& desk) { return int(desk.Glyphs(GLYPH_TRILL_FLAT).size()); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data->GetTag());
        ASSERT_EQ(c.data->GetPieces().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            CLongChunk* pPiece = c.data->GetPieces()[size_t(i)];
            CGraphicEntryPool pool;
            std::vector<int> entries;
            pPiece->Place(&pool, 0, 500, &entries, 0);
            ASSERT_EQ(entries.size(), 1u);
            StaffDesk desk;
            pPiece->Draw(&desk.dc, &pool[entries[0]], DRAW_ACTIVE, 0);
            EXPECT_EQ(c.signs(desk), i == 0 ? 1 : 0);
            // The line itself shows on both pieces.
            const QImage& image = desk.Finish();
            // On the second piece this shows that the count of 0 signs comes from leaving out the
            // sign, not from drawing nothing.
            EXPECT_FALSE(InkBetween(image, desk.X(pool[entries[0]].left), desk.X(pool[entries[0]].right)).isNull());
            pPiece->ClearDrawnItems();
        }
    }
}

// Two chords of a voice in one measure and what lies between them.
class BetweenChordsDraw : public ::testing::Test {
protected:
    // The chords stand at 6000 and 20000 with different pitches, so a spanner between them has a
    // clear width and a glissando has a slope.
    BetweenChordsDraw()
        : m_grid(1, 1, 15000)
    {
        for (int i = 0; i < 2; ++i) {
            CVerticalEventChunk* pEvent = m_grid.InsertEvent(m_grid.Measure(0, 0), i == 0 ? 6000 : 20000);
            T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            m_chords[i] = T()->InsertStem(pEvent, 0, 3);
            T()->InsertNote(m_chords[i], i == 0 ? 0x88002 : 0x88008);
            T()->End();
        }
    }
    CTransaction* T() { return m_grid.Transaction(); }
    // Places the spanner's one piece and draws it; the ink between the chords.
    QRect DrawPiece(CLongChunkData* pData, int* pLeft = nullptr, int* pRight = nullptr)
    {
        // Without a piece the result is a null rectangle and the two out values stay untouched;
        // the tests assert on the ink before they use them.
        CLongChunk* pPiece = pData->GetFirstChunk();
        if (pPiece == nullptr)
            return {};
        CGraphicEntryPool pool;
        std::vector<int> entries;
        pPiece->Place(&pool, 0, 500, &entries, 0);
        StaffDesk desk;
        // The entry is given a line of the desk as its owner before it draws, so the desk has to
        // be built first.
        pool[entries[0]].SetOwner(desk.lines.front().get());
        pPiece->Draw(&desk.dc, &pool[entries[0]], DRAW_ACTIVE, 0);
        const int left = desk.X(pool[entries[0]].left);
        const int right = desk.X(pool[entries[0]].right);
        if (pLeft != nullptr)
            *pLeft = left;
        if (pRight != nullptr)
            *pRight = right;
        // The ink is taken from 0 to 800 rather than from left to right, so that a stroke running
        // past a chord widens the rectangle and fails the bounds in the tests.
        const QRect ink = InkBetween(desk.Finish(), 0, 800);
        pPiece->ClearDrawnItems();
        return ink;
    }

    ScoreGrid m_grid;
    CStemChunk* m_chords[2] = {};
};

TEST_F(BetweenChordsDraw, TremoloBarsRunFromChordToChord)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CLongTremoloChunkData* pTremolo = T()->CreateLongTremolo(m_chords[0], m_chords[1]);
    pTremolo->SetPropertyUndoable(T(), CLongTremoloChunkData::kPropertyStrokes, 3);
    T()->End();
    ASSERT_NE(pTremolo, nullptr);
    pTremolo->AfterChange();
    int left = 0;
    int right = 0;
    const QRect ink = DrawPiece(pTremolo, &left, &right);
    ASSERT_FALSE(ink.isNull());
    // With chords at 100 and 300 the ink must stay within 98 to 302 and be wider than 100 pixels,
    // so a short stub at one stem does not pass.
    EXPECT_GE(ink.left(), left - 2);
    EXPECT_LE(ink.right(), right + 2);
    EXPECT_GT(ink.width(), (right - left) / 2);
}

TEST_F(BetweenChordsDraw, AGlissandoIsALineBelowItsNotes)
{
    CGlissChunkData* pGliss = nullptr;
    m_chords[0]->GetNotes().front()->CreateGlissandoUndoable(T());
    pGliss = dynamic_cast<CGlissChunkData*>(m_chords[0]->GetNotes().front()->GetGlissando(1));
    ASSERT_NE(pGliss, nullptr);
    int left = 0;
    int right = 0;
    const QRect ink = DrawPiece(pGliss, &left, &right);
    ASSERT_FALSE(ink.isNull());
    // Inset from both chords, rising to the higher note.
    EXPECT_GT(ink.left(), left);
    EXPECT_LT(ink.right(), right);
    // A level line would pass the two checks above; the height shows that it slopes.
    EXPECT_GT(ink.height(), 20);
}

TEST_F(BetweenChordsDraw, ALongPedalNotchesAtItsMiddleStep)
{
    for (int kind : {LONG_PEDAL_LINE, LONG_PEDAL_BRACKET}) {
        SCOPED_TRACE(kind);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CLongPedalChunkData* pPedal = T()->CreateLongPedal(kind, m_grid.Measure(0, 0), 2000, m_grid.Measure(0, 0), 30000);
        // 16000 is halfway between the ends at 2000 and 30000, so the added step becomes number 1
        // of the three, with spans of equal length on both sides.
        T()->InsertPedalStep(m_grid.Measure(0, 0), 16000, pPedal);
        T()->End();
        ASSERT_NE(pPedal, nullptr);
        CLongChunk* pPiece = pPedal->GetFirstChunk();
        CGraphicEntryPool pool;
        std::vector<int> entries;
        pPiece->Place(&pool, 0, 500, &entries, 0);
        StaffDesk desk;
        pPiece->Draw(&desk.dc, &pool[entries[0]], DRAW_ACTIVE, 0);
        const int first = desk.X(pPedal->GetSteps()[0]->GetX());
        const int middle = desk.X(pPedal->GetSteps()[1]->GetX());
        const int last = desk.X(pPedal->GetSteps()[2]->GetX());
        const QImage& image = desk.Finish();
        // Rows count downwards, so a smaller result is higher on the page. A column without ink
        // gives -1, which the two assertions below rule out for the sampled spans.
        auto topInk = [&image](int x) {
            const auto runs = InkRunsDownColumn(image, x);
            return runs.empty() ? -1 : runs.front().first;
        };
        // The samples lie midway between steps, clear of the hooks at the ends and the notch in
        // the middle.
        const int quarter = first + (middle - first) / 2;
        const int threeQuarters = middle + (last - middle) / 2;
        ASSERT_GE(topInk(quarter), 0);
        ASSERT_GE(topInk(threeQuarters), 0);
        if (kind == LONG_PEDAL_LINE) {
            // Level on both sides, with a notch rising at the middle step.
            EXPECT_NEAR(topInk(quarter), topInk(threeQuarters), 1);
            EXPECT_LT(topInk(middle), topInk(quarter) - 10);
        } else {
            // One line rising from the first hook's foot to the last's top.
            EXPECT_LT(topInk(threeQuarters), topInk(quarter) - 10);
        }
        pPiece->ClearDrawnItems();
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        // Both kinds use the same measure, so the first pedal is deleted before the second is
        // made.
        pPedal->DeleteUndoable(T(), 0);
        T()->End();
    }
}

} // namespace
} // namespace qv
