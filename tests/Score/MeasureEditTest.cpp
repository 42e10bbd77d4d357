// Edits of whole measures: staff lines and geometry, the repeat sign,
// deleting contents and measures (the key and a clef change carrying on),
// splitting and merging.
#include "Ids/StringIds.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Note.h"
#include "Score/Ottava.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/OpMeasure.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TempoMark.h"
#include "Score/Tie.h"
#include "Score/Trill.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

// A kind that cannot be deleted on its own: its delete either refuses or
// answers yes and still leaves it in its measure.
class CStubbornChunk : public CMeasureChunk {
public:
    // The counter belongs to the caller: the chunk keeps the bare pointer and does not free it, so
    // the int must stay alive for as long as DeleteUndoable can be called.
    CStubbornChunk(DWORD nId, bool bAnswer, int* pAsked)
        : CMeasureChunk(MakeTag("stub"), nId)
        , m_bAnswer(bAnswer)
        , m_pAsked(pAsked)
    {
    }
    // Leaves the chunk in its measure whatever it answers. A caller that takes true to mean
    // "gone", or that keeps asking until the chunk disappears, would go on forever.
    bool DeleteUndoable(CTransaction*) override
    {
        // Counted before the answer is given, so refusals and false successes both show up in the
        // tally.
        ++*m_pAsked;
        return m_bAnswer;
    }
    void Place(CGraphicEntryPool*, int, int, std::vector<int>*, int) override {}
    void Draw(CDrawContext*, ChunkGraphicEntry*, int, int) override {}
    int GetToolId(CDrawnItem*) override { return 0; }

private:
    bool m_bAnswer;
    int* m_pAsked;
};

// Each test starts with a fresh grid of one staff and three systems, one measure of that staff in
// each. Edits go through the grid's own transaction, so a step closed with End can be taken back
// through History().
class MeasureEditTest : public ::testing::Test {
protected:
    MeasureEditTest()
        : m_grid(1, 3)
    {
    }
    // Looks the measure up on each call instead of keeping a pointer. After a measure is deleted
    // this gives null, and after an undo it gives the measure that is back in place, which need
    // not be the old object.
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CTransaction* T() { return m_grid.Transaction(); }
    CClefChunk* Clef(int nSystem, int x, int nType) { return m_grid.InsertClef(M(nSystem), x, nType); }
    // Lists the chunks of any kind in the measure's own order. Comparing the whole vector
    // therefore also catches a leftover or extra chunk and a wrong order, not just a wrong x.
    std::vector<int> Places(CMeasure* pMeasure)
    {
        std::vector<int> places;
        for (CMeasureChunk* pChunk : pMeasure->GetChunks())
            places.push_back(pChunk->GetPosition());
        return places;
    }

    ScoreGrid m_grid;
};

} // namespace

// Lines stand two positions apart, and 0x8000 is the lowest of a five-line staff. The lowest
// position is 0x8000 + (5 - count), so the middle line stays at 32772: three lines start at 32770
// and the middle is 2 higher, while a single line stands at 32772 itself.
TEST(MeasureLinesTest, LineCountsKeepTheMiddleLineInPlace)
{
    struct Case {
        int lines, count, hidden, lowest;
    };
    // Two lines are stored as three with the middle one hidden: the mask 2 is bit 1, the second
    // line. That is why asking for 2 reads back as a count of 3.
    for (const Case& c : {Case{2, 3, 2, 32770}, Case{1, 1, 0, 32772}, Case{5, 5, 0, 0x8000}, Case{3, 3, 0, 32770}}) {
        CMeasure measure(1);
        // Starts from a mask with three bits set, so the expected 0 for one, three and five lines
        // shows that SetLineCount replaces the old mask instead of adding to it.
        measure.SetParam(CMeasure::PARAM_HIDDEN_LINES, 7);
        measure.SetLineCount(c.lines);
        EXPECT_EQ(measure.GetLineCount(), c.count) << c.lines;
        EXPECT_EQ(measure.GetHiddenLines(), DWORD(c.hidden)) << c.lines;
        EXPECT_EQ(measure.GetLowestLinePos(), c.lowest) << c.lines;
    }
}

TEST_F(MeasureEditTest, ParametersCopiedToAnOssiaStaffAreScaledAndNeedAStaff)
{
    // The fixture has a single staff, so this test builds its own grid with two staves and turns
    // the second one into the ossia.
    ScoreGrid grid(2, 1);
    grid.Measure(1, 0)->GetStaff()->SetOssiaKind(1);
    CMeasure* pSource = grid.Measure(0, 0);
    CMeasure* pOssia = grid.Measure(1, 0);
    pSource->SetLineCount(1);
    pSource->SetVisible(false);
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Going to the ossia, the staff space shrinks to three quarters (608 * 3 / 4 = 456) and the
    // spaces above and below to a quarter. The source's single line is not taken over, but its
    // hidden state is.
    EXPECT_TRUE(pSource->CopyParamsTo(pOssia, grid.Transaction(), true, true));
    grid.Transaction()->End();
    EXPECT_EQ(pOssia->GetStaffSpace(), 456);
    EXPECT_EQ(pOssia->GetSpaceAbove(), 571);
    EXPECT_EQ(pOssia->GetSpaceBelow(), 571);
    EXPECT_EQ(pOssia->GetLineCount(), 5); // kept
    EXPECT_FALSE(pOssia->IsVisible());
    // Back to a normal staff: four times the spaces, 4/3 of the staff space.
    CMeasure* pNormal = grid.Measure(0, 0);
    // The target is the same measure that was the source before. Without a transaction the values
    // are written directly. 456 * 4 / 3 gives 608 and 571 * 4 gives 2284; its line count goes from
    // 1 to 5, so in this call the count is carried along.
    EXPECT_TRUE(pOssia->CopyParamsTo(pNormal, nullptr, false, false));
    EXPECT_EQ(pNormal->GetStaffSpace(), 608);
    EXPECT_EQ(pNormal->GetSpaceAbove(), 2284);
    EXPECT_EQ(pNormal->GetLineCount(), 5);

    // A measure that was not put on a staff: the copy is refused and the target keeps its default
    // staff space.
    CMeasure loose(grid.NewId());
    EXPECT_FALSE(pSource->CopyParamsTo(&loose, nullptr, true, false));
    EXPECT_EQ(loose.GetStaffSpace(), CMeasure::kDefaultStaffSpace);
}

TEST_F(MeasureEditTest, TheRepeatSignEmptiesAndShowsTheMeasureInOneStep)
{
    m_grid.InsertEvent(M(1), 1000);
    M(1)->SetVisible(false);
    // The count is taken after the event was inserted, so the difference below comes from the
    // repeat sign alone.
    const int steps = m_grid.History().GetStepCount();
    // Called without Begin and End around it, because the method opens and closes its own step.
    // Emptying, showing and setting the flag share that step, so the single Undo below brings back
    // the event, the hidden state and the cleared flag together.
    M(1)->InsertRepeatLastUndoable(T());
    EXPECT_EQ(m_grid.History().GetStepCount(), steps + 1);
    EXPECT_TRUE(M(1)->GetRepeatLast());
    EXPECT_TRUE(M(1)->IsVisible());
    EXPECT_TRUE(M(1)->GetChunks().empty());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_FALSE(M(1)->GetRepeatLast());
    EXPECT_FALSE(M(1)->IsVisible());
    EXPECT_EQ(M(1)->CountEvents(), 1);
}

// A chunk whose kind cannot be deleted never makes the deletion loop: it is
// asked once and stays (with history) or is taken out directly (without).
TEST_F(MeasureEditTest, DeletingContentsEndsWhateverAKindAnswers)
{
    for (bool bAnswer : {false, true}) {
        for (bool bHistory : {true, false}) {
            ScoreGrid grid(1, 1);
            CMeasure* pMeasure = grid.Measure(0, 0);
            grid.InsertEvent(pMeasure, 100);
            int asked = 0;
            auto* pStubborn = new CStubbornChunk(grid.NewId(), bAnswer, &asked);
            // Its x lies before both events, at 100 and 9000. A deletion that gave up at the first
            // chunk it cannot remove would leave events behind, and CountEvents would not reach 0.
            pStubborn->SetPosition(50);
            pStubborn->SetMeasure(pMeasure);
            grid.InsertEvent(pMeasure, 9000);
            pMeasure->SetRepeatFlag(true);
            // A transaction built from three null pointers keeps no history, which selects the
            // branch where chunks are taken out directly.
            CTransaction plain(nullptr, nullptr, nullptr);
            CTransaction* pTransaction = bHistory ? grid.Transaction() : &plain;
            pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            // The flag set above has to be cleared along with the contents, and the argument true
            // also hides the measure, as the last two checks in the loop expect.
            pMeasure->DeleteContentsUndoable(pTransaction, true);
            pTransaction->End();
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(pMeasure->CountEvents(), 0);
            // With history the stubborn chunk is the one that stays; without history the measure
            // ends up empty. The answer it gave makes no difference in either case.
            EXPECT_EQ(pMeasure->GetChunks().size(), bHistory ? 1U : 0U) << bAnswer;
            EXPECT_FALSE(pMeasure->GetRepeatLast());
            EXPECT_FALSE(pMeasure->IsVisible());
        }
    }
}

TEST_F(MeasureEditTest, ClearingAMeasureKeepsTheSpannersThatRunThroughIt)
{
    // An ottava and a trill from the first measure to the third: the middle
    // one holds a piece of each. Clearing it (a replacing paste) leaves the
    // spanners whole; deleting a piece would delete its spanner everywhere.
    std::vector<CLongChunkData*> spanners;
    for (const auto& [tag, kind] : {std::pair{TAG_OTTAVA, OTTAVA_ALTA}, std::pair{TAG_TRILL, 0}}) {
        const DWORD id = T()->NewObjectId();
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        // The id is reserved first because the create operation hands back no pointer: the spanner
        // is then found on the staff by this id, and both end markers need that object.
        T()->Execute(new COpLongChunkCreate(M(0)->GetStaff(), tag, id, kind));
        CLongChunkData* pData = M(0)->GetStaff()->FindLongChunkData(id);
        ASSERT_NE(pData, nullptr);
        T()->Execute(new COpLongChunkEndCreate(pData, M(0), pData->GetStartTag(), T()->NewObjectId(), 5000));
        T()->Execute(new COpLongChunkEndCreate(pData, M(2), pData->GetEndTag(), T()->NewObjectId(), 5000));
        T()->End();
        // One piece for each of the three measures, counting the middle one that holds neither
        // end.
        ASSERT_EQ(pData->GetPieces().size(), 3u);
        spanners.push_back(pData);
    }
    // An ordinary event next to the two spanner pieces, so that clearing has something to remove
    // and an operation that did nothing would fail.
    m_grid.InsertEvent(M(1), 12000);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The range from 0 to MEASURE_X_END takes in the whole measure, including the event at 12000.
    M(1)->DeleteChunksUndoable(T(), 0, 0, MEASURE_X_END, false, false);
    T()->End();
    EXPECT_EQ(M(1)->CountEvents(), 0);
    for (CLongChunkData* pData : spanners) {
        SCOPED_TRACE(pData->GetTag());
        // Looked up by id and compared with the old pointer: the spanner must still be the same
        // object on the staff, not one built again.
        EXPECT_EQ(M(0)->GetStaff()->FindLongChunkData(pData->GetId()), pData);
        EXPECT_EQ(pData->GetPieces().size(), 3u);
    }
}

TEST_F(MeasureEditTest, DeletingAMeasureCarriesItsKeyAndItsClefChangeToTheNext)
{
    Clef(0, 0, CClefChunk::TYPE_TREBLE);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(1)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_SHARPS, false);
    T()->End();
    Clef(1, 16000, CClefChunk::TYPE_BASS);
    // These values differ from what a new measure would hold, so the checks after the undo can
    // tell a restored measure from one that was merely created again.
    M(1)->SetRecogRect(2, 10, 20, 30, 40);
    M(1)->SetParam(CMeasure::PARAM_SPACE_ABOVE, 1234);
    ASSERT_FALSE(M(2)->OwnsKeySignature());
    // Before the deletion the third measure has no clef of its own and takes the bass clef from
    // the second. A clef at its x 0 afterwards must therefore come from the deletion.
    ASSERT_EQ(M(2)->GetStartClef()->GetMeasure(), M(1));
    // Kept because the measure may not be touched once deleted; after the undo it is recognised by
    // its id instead of its address.
    const DWORD id = M(1)->GetId();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(1)->DeleteMeasureUndoable(T());
    T()->End();
    // The place of the deleted measure stays empty. The third measure does not move up, so M(2)
    // still names the same one below.
    EXPECT_EQ(M(1), nullptr);
    ASSERT_TRUE(M(2)->OwnsKeySignature());
    EXPECT_EQ(M(2)->GetKeySignature()->GetAccidentalCount(), 3);
    EXPECT_EQ(M(2)->GetKeySignature()->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS);
    ASSERT_NE(M(2)->GetStartClef(), nullptr);
    EXPECT_EQ(M(2)->GetStartClef()->GetMeasure(), M(2));
    EXPECT_EQ(M(2)->GetStartClef()->GetPosition(), 0);
    // The bass clef stood at 16000, but what the next measure inherits is the clef in force at the
    // end, so it is set at the start there. The treble clef of the first measure would be in force
    // otherwise.
    EXPECT_EQ(M(2)->GetStartClef()->GetType(), CClefChunk::TYPE_BASS);

    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_NE(M(1), nullptr);
    EXPECT_EQ(M(1)->GetId(), id);
    EXPECT_TRUE(M(1)->OwnsKeySignature());
    EXPECT_EQ(M(1)->GetEndClef()->GetType(), CClefChunk::TYPE_BASS);
    EXPECT_EQ(M(1)->GetRecogPage(), 2);
    EXPECT_EQ(M(1)->GetRecogRect()[2], 30);
    EXPECT_EQ(M(1)->GetSpaceAbove(), 1234);
    EXPECT_TRUE(M(1)->IsVisible());
    EXPECT_FALSE(M(2)->OwnsKeySignature());
    // The undo also takes away the key and clef given to the third measure, which goes back to
    // inheriting from the second.
    EXPECT_EQ(M(2)->GetStartClef()->GetMeasure(), M(1));
}

TEST_F(MeasureEditTest, SplittingSpreadsBothHalvesAndRefusesTheEdges)
{
    m_grid.InsertEvent(M(0), 8192);
    m_grid.InsertEvent(M(0), 24576);
    M(0)->SetRecogRect(0, 100, 0, 900, 50);
    // With the system 32768 wide, a page x equals a position inside the measure, so a split at
    // 16384 falls exactly in the middle.
    m_grid.System(0)->SetWidth(32768);
    // The measure spans page x 0..32768; the edges and beyond are refused.
    for (int x : {0, 32768, -5, 40000}) {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        // A refused split returns false and moves nothing, so the events stay where they were
        // after all four attempts.
        EXPECT_FALSE(M(0)->SplitAtUndoable(x, M(1), T())) << x;
        T()->End();
    }
    EXPECT_EQ(Places(M(0)), (std::vector<int>{8192, 24576}));

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The second half goes into a measure that exists already and is empty here. Each half is
    // stretched to the full width: 8192 becomes 8192 * 2 = 16384, and 24576 becomes (24576 -
    // 16384) * 2 = 16384.
    EXPECT_TRUE(M(0)->SplitAtUndoable(16384, M(1), T()));
    T()->End();
    EXPECT_EQ(Places(M(0)), (std::vector<int>{16384}));
    EXPECT_EQ(Places(M(1)), (std::vector<int>{16384}));
    // The recognition rectangle is cut in the same proportion: half of 100 to 900 is 500, which
    // ends the first part and starts the second.
    EXPECT_EQ(M(0)->GetRecogRect()[2], 500);
    EXPECT_EQ(M(1)->GetRecogRect()[0], 500);
    EXPECT_EQ(M(1)->GetRecogRect()[2], 900);

    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Places(M(0)), (std::vector<int>{8192, 24576}));
    EXPECT_TRUE(M(1)->GetChunks().empty());
    EXPECT_EQ(M(0)->GetRecogRect()[2], 900);
}

TEST_F(MeasureEditTest, MergingSqueezesBothMeasuresByTheirWidths)
{
    m_grid.InsertEvent(M(0), 16384);
    m_grid.InsertEvent(M(1), 16384);
    M(1)->SetRepeatFlag(true);
    M(0)->SetRecogRect(1, 100, 10, 200, 50);
    M(1)->SetRecogRect(1, 200, 5, 300, 40);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Both measures are equally wide, so each gets half of the result: 16384 / 2 = 8192 for the
    // first event and 16384 + 16384 / 2 = 24576 for the second. The emptied measure is not
    // deleted, and its repeat flag does not pass to the merged one.
    M(0)->MergeWithUndoable(M(1), T(), false);
    T()->End();
    EXPECT_EQ(Places(M(0)), (std::vector<int>{8192, 24576}));
    EXPECT_TRUE(M(1)->GetChunks().empty());
    EXPECT_FALSE(M(0)->GetRepeatLast());
    // The merged rectangle encloses both: the smaller left and top (100 and 5) and the larger
    // right and bottom (300 and 50).
    const MeasureRecogRecord record = M(0)->GetRecogRecord();
    EXPECT_EQ(record.page, 1);
    EXPECT_EQ(record.rect[0], 100);
    EXPECT_EQ(record.rect[1], 5);
    EXPECT_EQ(record.rect[2], 300);
    EXPECT_EQ(record.rect[3], 50);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Places(M(0)), (std::vector<int>{16384}));
    EXPECT_EQ(Places(M(1)), (std::vector<int>{16384}));
    EXPECT_TRUE(M(1)->GetRepeatLast());
}

TEST_F(MeasureEditTest, DeletingAVoiceTakesTheEventsItLeavesEmpty)
{
    CVerticalEventChunk* pShared = m_grid.InsertEvent(M(0), 1000);
    CVerticalEventChunk* pAlone = m_grid.InsertEvent(M(0), 9000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    T()->InsertRest(pShared, 0, 4);
    T()->InsertRest(pShared, 1, 4);
    T()->InsertRest(pAlone, 1, 4);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The shared event keeps its rest in voice 0 and stays. The other event held voice 1 alone, so
    // it goes with its rest, and its pointer must not be used afterwards.
    M(0)->DeleteVoiceUndoable(T(), 1);
    T()->End();
    EXPECT_EQ(M(0)->CountEvents(), 1);
    EXPECT_NE(pShared->GetVoiceChunk(0), nullptr);
    EXPECT_EQ(pShared->GetVoiceChunk(1), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(M(0)->CountEvents(), 2);
}

namespace {

// A chord at x 0 of the first measure tied to one in the second: the tie's
// piece in the first measure stands after the chord, at the same x.
// Deleting the chord rebuilds the tie, which destroys that piece.
CVerticalEventChunk* TiedOverTheBarline(ScoreGrid& grid)
{
    CTransaction* pTransaction = grid.Transaction();
    // Both notes must exist before the tie is made, since it is associated with each of them in
    // turn.
    CNoteChunk* notes[2] = {};
    CVerticalEventChunk* pFirst = nullptr;
    for (int i = 0; i < 2; ++i) {
        CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, i), i == 0 ? 0 : 1000);
        // Keeps the event of the first pass, the chord whose deletion disturbs the tie.
        pFirst = pFirst != nullptr ? pFirst : pEvent;
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        notes[i] = pTransaction->InsertNote(pTransaction->InsertStem(pEvent, 0, 4), 0x88004);
        pTransaction->End();
    }
    CStaff* pStaff = grid.Measure(0, 0)->GetStaff();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    const DWORD id = pTransaction->NewObjectId();
    pTransaction->Execute(new COpLongChunkCreate(pStaff, MakeTag("tie-"), id, 0));
    CLongChunkData* pTie = pStaff->FindLongChunkData(id);
    pTransaction->Execute(new COpLongChunkAssociate(pTie, notes[0]));
    pTransaction->Execute(new COpLongChunkAssociate(pTie, notes[1]));
    pTransaction->End();
    return pFirst;
}

} // namespace

// Walks over a measure that delete chunks must not touch what a deletion
// destroyed along the way (run under the address sanitizer).
TEST_F(MeasureEditTest, DeletingATiedChordDoesNotTripTheWalkOverItsMeasure)
{
    using Deletion = std::function<void(CMeasure*, CTransaction*)>;
    // Each entry is a different walk over the chunks, run on the same tied chord. The last one
    // ignores the transaction and destroys the measure directly, so its destructor does the
    // walking.
    const std::pair<const char*, Deletion> deletions[] = {
        {"voice", [](CMeasure* pMeasure, CTransaction* pTransaction) { pMeasure->DeleteVoiceUndoable(pTransaction, 0); }},
        {"events", [](CMeasure* pMeasure, CTransaction* pTransaction) { pMeasure->DeleteVerticalEventsUndoable(pTransaction); }},
        {"all but clefs", [](CMeasure* pMeasure, CTransaction* pTransaction) {
             pMeasure->DeleteChunksExceptUndoable(pTransaction, {TAG_CLEF});
         }},
        {"chunks of any tag", [](CMeasure* pMeasure, CTransaction* pTransaction) {
             pMeasure->DeleteChunksOfTagUndoable(pTransaction, 0, false);
         }},
        {"contents", [](CMeasure* pMeasure, CTransaction* pTransaction) { pMeasure->DeleteContentsUndoable(pTransaction, false); }},
        {"the measure itself", [](CMeasure* pMeasure, CTransaction*) { delete pMeasure; }},
    };
    for (const auto& [name, deletion] : deletions) {
        for (const bool bUndo : {false, true}) {
            SCOPED_TRACE(std::string(name) + (bUndo ? " with undo" : " without undo"));
            // A new grid for each combination, as the deletion before it used up the chord and
            // perhaps the measure.
            ScoreGrid grid(1, 2);
            TiedOverTheBarline(grid);
            CMeasure* pMeasure = grid.Measure(0, 0);
            // Makes sure the dangerous setup is really there: the chord and the tie's piece behind
            // it. With the chord alone, the walk would have no neighbour that could vanish.
            ASSERT_EQ(pMeasure->GetChunks().size(), 2u);
            // Without undo the methods get a null transaction, not one that lacks a history, and
            // no step is opened or closed.
            CTransaction* pTransaction = bUndo ? grid.Transaction() : nullptr;
            if (pTransaction != nullptr)
                pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            deletion(pMeasure, pTransaction);
            if (pTransaction != nullptr)
                pTransaction->End();
            // Compares addresses without reading the old measure, because one entry deletes it;
            // the events are counted if it still stands in the grid.
            if (bUndo && grid.Measure(0, 0) == pMeasure)
                EXPECT_EQ(pMeasure->CountEvents(), 0);
            // The other end of the tie must survive: losing the tie does not take the chord in the
            // second measure with it.
            EXPECT_EQ(grid.Measure(0, 1)->CountEvents(), 1);
        }
    }
}

namespace {

// An ottava line between two markers, as one step.
CLongChunkData* OttavaLine(ScoreGrid& grid, CMeasure* pFirst, int x1, CMeasure* pLast, int x2)
{
    CTransaction* pTransaction = grid.Transaction();
    CStaff* pStaff = pFirst->GetStaff();
    // Creates the spanner first, fetches it by its id, and then gives it a start and an end
    // marker, which take their tags from it.
    const DWORD id = pTransaction->NewObjectId();
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTransaction->Execute(new COpLongChunkCreate(pStaff, MakeTag("al8-"), id, 5));
    CLongChunkData* pData = pStaff->FindLongChunkData(id);
    pTransaction->Execute(
        new COpLongChunkEndCreate(pData, pFirst, pData->GetStartTag(), pTransaction->NewObjectId(), x1));
    pTransaction->Execute(new COpLongChunkEndCreate(pData, pLast, pData->GetEndTag(), pTransaction->NewObjectId(), x2));
    pTransaction->End();
    return pData;
}

CVerticalEventChunk* NoteEvent(ScoreGrid& grid, CMeasure* pMeasure, int x, int nVelocity = 85)
{
    CTransaction* pTransaction = grid.Transaction();
    // The event, its note and the velocity form one step, so a single Undo would remove the note
    // as a whole.
    pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = pTransaction->InsertVerticalEvent(pMeasure, x);
    CNoteChunk* pNote = pTransaction->InsertNote(pTransaction->InsertStem(pEvent, 0, 4), 0x88004);
    pNote->SetVelocityUndoable(pTransaction, nVelocity);
    pTransaction->End();
    return pEvent;
}

} // namespace

// After notes were deleted, markers standing where no note is move next to
// the notes; a spanner that would be empty or reversed goes.
TEST_F(MeasureEditTest, StrayMarkersMoveToTheNotesOrTheirSpannerGoes)
{
    NoteEvent(m_grid, M(0), 10000);
    CLongChunkData* pAcross = OttavaLine(m_grid, M(0), 2000, M(1), 5000);
    CLongChunkData* pEmpty = OttavaLine(m_grid, M(0), 3000, M(0), 4000);
    // Read while the spanner exists. Later it is searched for by id, and its pointer is merely
    // compared with the entries of the removed list.
    const DWORD emptyId = pEmpty->GetId();
    // The start stands in a measure without notes and the end lies behind the note at 8000 in the
    // third measure, so the start has to move forward across the barline.
    CLongChunkData* pDrifted = OttavaLine(m_grid, M(1), 1000, M(2), 20000);
    NoteEvent(m_grid, M(2), 8000);

    CScoreObjectList removed;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Both measures are tidied in one step, so one Undo restores the markers and the removed
    // spanner. The list collects the spanners that were deleted.
    M(0)->TidyLeadingMarkersUndoable(T(), &removed);
    M(1)->TidyLeadingMarkersUndoable(T(), &removed);
    T()->End();
    // One unit before the note at 10000, so the spanner still starts ahead of it.
    EXPECT_EQ(static_cast<CMeasureChunk*>(pAcross->GetStart())->GetPosition(), 9999);
    // Its end stood in a measure without notes: it comes back after the
    // last note before it.
    auto* pAcrossEnd = static_cast<CMeasureChunk*>(pAcross->GetEnd());
    EXPECT_EQ(pAcrossEnd->GetMeasure(), M(0));
    // One unit behind the same note. The line now covers exactly that note, from 9999 to 10001,
    // and so it is neither empty nor reversed.
    EXPECT_EQ(pAcrossEnd->GetPosition(), 10001);
    // Its markers at 3000 and 4000 both lie before the note at 10000 and enclose none.
    EXPECT_EQ(M(0)->GetStaff()->FindLongChunkData(emptyId), nullptr);
    EXPECT_NE(std::find(removed.begin(), removed.end(), pEmpty), removed.end());
    auto* pMoved = static_cast<CMeasureChunk*>(pDrifted->GetStart());
    EXPECT_EQ(pMoved->GetMeasure(), M(2));
    EXPECT_EQ(pMoved->GetPosition(), 7999);

    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(static_cast<CMeasureChunk*>(pAcross->GetStart())->GetPosition(), 2000);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pDrifted->GetStart())->GetMeasure(), M(1));
    // Found again by id, as the undo need not bring back the same object.
    CLongChunkData* pBack = M(0)->GetStaff()->FindLongChunkData(emptyId);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pBack->GetEnd())->GetPosition(), 4000);
}

TEST_F(MeasureEditTest, TempiAndVelocitiesAreCompressedTowardsTheMiddle)
{
    const auto mark = [this](int x, int nBpm) {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTempoMarkChunk* pMark = T()->InsertTempoMark(M(0), x, T()->NewObjectId());
        pMark->SetDataUndoable(T(), 4, 0, nBpm);
        T()->End();
        return pMark;
    };
    CTempoMarkChunk* pSlow = mark(1000, 60);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // One mark spans no range.
    EXPECT_FALSE(M(0)->CompressTempoMarksUndoable(T(), 0.5));
    T()->End();
    // With a second mark there is a range to compress, but a factor of 1.0 would leave it as it is
    // and so also answers false.
    CTempoMarkChunk* pFast = mark(9000, 120);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_FALSE(M(0)->CompressTempoMarksUndoable(T(), 1.0));
    EXPECT_TRUE(M(0)->CompressTempoMarksUndoable(T(), 0.5));
    T()->End();
    // The middle of 60 and 120 is 90, and half the distance gives 75 and 105. The upper value is
    // expected one higher, at 106; the velocities below follow the same pattern, with 55 and 86
    // around 70.
    EXPECT_EQ(pSlow->GetQuarterTempo(), 75);
    EXPECT_EQ(pFast->GetQuarterTempo(), 106);

    CVerticalEventChunk* pSoft = NoteEvent(m_grid, M(1), 1000, 40);
    CVerticalEventChunk* pLoud = NoteEvent(m_grid, M(1), 9000, 100);
    // A rest has no velocity to pull the range down.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Counted as velocity 0, the rest would widen the range to 0 to 100 with its middle at 50, and
    // the soft note would land near 45 instead of 55.
    T()->InsertRest(T()->InsertVerticalEvent(M(1), 20000), 0, 4);
    EXPECT_TRUE(M(1)->CompressVelocitiesUndoable(T(), 0.5));
    T()->End();
    EXPECT_EQ(pSoft->GetAverageVelocity(), 55);
    EXPECT_EQ(pLoud->GetAverageVelocity(), 86);
    // Takes back the last step, which holds both the rest and the compression, while the notes
    // from the earlier steps stay.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pSoft->GetAverageVelocity(), 40);
}
