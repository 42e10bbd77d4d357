// What tempo symbols draw for their placements, and which piece of a
// spanner writes its word.
#include "Ids/StringIds.h"
#include "Pagging/StaffDesk.h"
#include "Score/Accelerando.h"
#include "Score/Crescendo.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/TempoRubato.h"
#include "Score/TempoSymbol.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv {
namespace {

using test::ScoreGrid;
using test::StaffDesk;

TEST(DynamicsTempoDraw, SymbolsWriteTheirWordsOrTheirTexts)
{
    // These chunks belong to no measure; placing and drawing them needs only a pool and a desk.
    // The first has no text and writes the word of its level, while the second has the same level
    // and a text that replaces the word.
    auto word = std::make_unique<CTempoSymbolChunk>(4, 5);
    auto wordText = std::make_unique<CTempoSymbolChunk>(5, 5);
    wordText->SetUncommonName("Allegro vivace");
    auto rubato = std::make_unique<CTempoRubatoChunk>(6);
    rubato->SetRubato(50);
    struct Case {
        CMeasureChunk* chunk;
        const char* text;
    };
    // The three bytes after R=50 are the per mille sign in UTF-8.
    const Case cases[] = {{word.get(), "Allegro"}, {wordText.get(), "Allegro vivace"},
                          {rubato.get(), "R=50\xE2\x80\xB0"}};
    for (const Case& c : cases) {
        CGraphicEntryPool pool;
        std::vector<int> entries;
        c.chunk->Place(&pool, 0, 500, &entries, 0);
        ASSERT_EQ(entries.size(), 1u) << c.text;
        // The desk records the strings written to its device context, so a test can count them
        // without looking at pixels.
        StaffDesk desk;
        c.chunk->Draw(&desk.dc, &pool[entries[0]], DRAW_ACTIVE, 0);
        EXPECT_EQ(desk.CountWritten(c.text), 1) << c.text;
        // The pool ends with this round while the chunk lives on, so the chunk must forget its
        // entry first.
        c.chunk->ClearDrawnItems();
    }
}

TEST(DynamicsTempoDraw, SpannersWriteTheirWordOnlyWhereTheyBegin)
{
    ScoreGrid grid(1, 2);
    CTransaction* pTransaction = grid.Transaction();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Both spanners run from measure 0 into measure 1, which gives each of them two pieces.
    CLongChunkData* pCrescendo =
        pTransaction->CreateCrescendoUndoable(grid.Measure(0, 0), 1000, grid.Measure(0, 1), 9000, DYNAMICS_SOFTER);
    const DWORD id = pTransaction->NewObjectId();
    CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
    // The ritardando is built from the single operations: first the data under a new id, then a
    // marker for each end. The data must exist on the staff before the markers can be attached, so
    // it is looked up in between.
    pTransaction->Execute(new COpLongChunkCreate(pStaff, TAG_ACCELERANDO, id, ACCEL_RITARDANDO));
    CLongChunkData* pRitardando = pStaff->FindLongChunkData(id);
    ASSERT_NE(pRitardando, nullptr);
    pTransaction->Execute(new COpLongChunkEndCreate(pRitardando, grid.Measure(0, 0), MakeTag("acc["),
                                                    pTransaction->NewObjectId(), 2000));
    pTransaction->Execute(new COpLongChunkEndCreate(pRitardando, grid.Measure(0, 1), MakeTag("acc]"),
                                                    pTransaction->NewObjectId(), 5000));
    pTransaction->End();
    ASSERT_NE(pCrescendo, nullptr);
    for (auto [pData, word] : {std::pair<CLongChunkData*, const char*>{pCrescendo, "decrescendo"},
                               std::pair<CLongChunkData*, const char*>{pRitardando, "rit."}}) {
        ASSERT_EQ(pData->GetPieces().size(), 2u);
        int written[2] = {};
        // Each piece gets a pool and a desk of its own, so a word written by the first cannot be
        // counted for the second.
        for (int i = 0; i < 2; ++i) {
            CLongChunk* pPiece = pData->GetPieces()[size_t(i)];
            CGraphicEntryPool pool;
            std::vector<int> entries;
            pPiece->Place(&pool, 0, 500, &entries, 0);
            ASSERT_EQ(entries.size(), 1u);
            StaffDesk desk;
            pPiece->Draw(&desk.dc, &pool[entries[0]], DRAW_ACTIVE, 0);
            written[i] = desk.CountWritten(word);
            pPiece->ClearDrawnItems();
        }
        // Repeating the word in the second measure would read as a new instruction to the player.
        EXPECT_EQ(written[0], 1) << word;
        EXPECT_EQ(written[1], 0) << word;
    }
}

} // namespace
} // namespace qv
