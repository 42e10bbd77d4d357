// Spanners on a score grid: pieces rebuilt along the staff, markers that
// move and stop at their partner, selection through the ends, deletion with
// undo and redo, and the tuplet as the model of a marker kind.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/ChordRun.h"
#include "Score/LongChunk.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Slur.h"
#include "Score/Rest.h"
#include "Score/RozStream.h"
#include "Score/Tuplet.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class SpannerTest : public ::testing::Test {
protected:
    SpannerTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStaff* Staff() { return M(0)->GetStaff(); }
    CTupletChunkData* Tuplet(int nFirst, int x1, int nLast, int x2)
    {
        T()->Begin(IDS_UNDO_INSERT_TUPLET);
        CTupletChunkData* pTuplet = CreateTupletUndoable(T(), M(nFirst), x1, M(nLast), x2);
        T()->End();
        return pTuplet;
    }
    // A rest of the code in a new event of voice 0 at x.
    CRestChunk* Rest(int nSystem, int x, int nCode, int nVoice = 0)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CRestChunk* pRest = T()->InsertRest(pEvent, nVoice, nCode);
        T()->End();
        return pRest;
    }
    static CLongChunkEnd* Marker(CChunk* pChunk) { return dynamic_cast<CLongChunkEnd*>(pChunk); }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(SpannerTest, PiecesFollowTheMeasuresBetweenTheMarkers)
{
    // From the end of the first system into the second: one piece each.
    CTupletChunkData* pTuplet = Tuplet(0, 30000, 1, 2000);
    ASSERT_NE(pTuplet, nullptr);
    ASSERT_EQ(pTuplet->GetPieces().size(), 2u);
    EXPECT_EQ(pTuplet->GetPieces()[0]->GetMeasure(), M(0));
    EXPECT_EQ(pTuplet->GetPieces()[1]->GetMeasure(), M(1));
    EXPECT_EQ(pTuplet->GetFirstChunk()->GetTag(), MakeTag("tup~"));
    // The first piece starts at the start marker; lengths add up.
    EXPECT_EQ(pTuplet->GetPieces()[0]->GetPieceLeft(), M(0)->GetLeft() + M(0)->GetWidth() * 30000 / 32768);
    EXPECT_EQ(pTuplet->GetPieces()[1]->GetLengthBeforeRaw(),
              pTuplet->GetPieces()[0]->GetPieceRight() - pTuplet->GetPieces()[0]->GetPieceLeft());

    // The end marker moved back into the first measure leaves one piece.
    CChunk* pOldSecond = pTuplet->GetPieces()[1];
    const DWORD oldId = pOldSecond->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Marker(pTuplet->GetEnd())->MoveMarker(-1000, T());
    T()->End();
    EXPECT_EQ(static_cast<CMeasureChunk*>(pTuplet->GetEnd())->GetMeasure(), M(0));
    EXPECT_EQ(static_cast<CMeasureChunk*>(pTuplet->GetEnd())->GetPosition(), 31768);
    ASSERT_EQ(pTuplet->GetPieces().size(), 1u);
    EXPECT_EQ(M(1)->FindChunkById(oldId), nullptr);
    // Pieces are never stored: the measure writes no id of them.
    CRozWriter writer;
    M(0)->Write(&writer, false);
    const std::vector<BYTE> bytes(writer.GetBuffer(), writer.GetBuffer() + writer.GetLength());
    const DWORD pieceId = pTuplet->GetFirstChunk()->GetId();
    const BYTE idBytes[] = {BYTE(pieceId >> 24), BYTE(pieceId >> 16), BYTE(pieceId >> 8), BYTE(pieceId)};
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin(idBytes), std::end(idBytes)), bytes.end());

    // Undo brings the end marker and the second piece back.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(static_cast<CMeasureChunk*>(pTuplet->GetEnd())->GetMeasure(), M(1));
    EXPECT_EQ(pTuplet->GetPieces().size(), 2u);
}

TEST_F(SpannerTest, AMarkerStopsOneUnitBeforeItsPartner)
{
    CTupletChunkData* pTuplet = Tuplet(0, 1000, 0, 5000);
    ASSERT_NE(pTuplet, nullptr);
    auto* pStart = Marker(pTuplet->GetStart());
    auto* pEnd = Marker(pTuplet->GetEnd());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStart->MoveMarker(9000, T());
    T()->End();
    EXPECT_EQ(pStart->GetPosition(), 4999);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEnd->MoveMarker(10, T());
    T()->End();
    EXPECT_EQ(pEnd->GetPosition(), 5000);
    EXPECT_TRUE(pStart->IsStartMarker());
    EXPECT_TRUE(pEnd->IsEndMarker());
    // Beyond its measure a marker passes into the next one of the staff.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pEnd->MoveMarker(5000, T());
    pEnd->MoveMarker(40000, T());
    T()->End();
    EXPECT_EQ(pEnd->GetMeasure(), M(1));
}

TEST_F(SpannerTest, HandlesOfAFlatBracketMoveBothEndsAndTheirMarker)
{
    CTupletChunkData* pTuplet = Tuplet(0, 1000, 0, 9000);
    ASSERT_NE(pTuplet, nullptr);
    CLongChunk* pPiece = pTuplet->GetFirstChunk();
    CGraphicEntryPool entries;
    std::vector<int> placed;
    pPiece->Place(&entries, 0, 600, &placed, 0);
    ASSERT_EQ(placed.size(), 1u);
    CHandlePool handles;
    std::vector<int> indices;
    pPiece->AddHitItems(&handles, &indices, &entries[placed[0]]);
    // One piece is first and last: the start and the end handle.
    ASSERT_EQ(indices.size(), 2u);
    CDrawnItem& end = handles[indices[1]];
    EXPECT_EQ(end.handleKind, 2u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pPiece->DragTo(&end, 20000 + end.spare[0], 0x08800600, T());
    T()->End();
    // The flat style keeps both ends at one height.
    EXPECT_EQ(pTuplet->GetBracketPitch(0), 0x08800600u);
    EXPECT_EQ(pTuplet->GetBracketPitch(1), 0x08800600u);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pTuplet->GetEnd())->GetPosition(), 20000);
    // The pools go before the piece.
    for (int index : std::vector<int>(pPiece->GetHitItems()))
        pPiece->UnregisterHitItem(index, false);
    pPiece->ClearDrawnItems();
}

TEST_F(SpannerTest, SelectingOneMarkerSelectsTheSpannerAndTheOtherMarker)
{
    CTupletChunkData* pTuplet = Tuplet(0, 1000, 1, 5000);
    ASSERT_NE(pTuplet, nullptr);
    pTuplet->GetStart()->SetSelected(true);
    EXPECT_TRUE(pTuplet->CommitSelection());
    EXPECT_TRUE(pTuplet->GetEnd()->IsSelected());
    pTuplet->SetSelected(false);
    EXPECT_FALSE(pTuplet->GetStart()->IsSelected());
    // A measure pending as a whole selects what has an end in it.
    M(1)->SetWholePending();
    EXPECT_TRUE(pTuplet->CommitSelection());
    EXPECT_EQ(pTuplet->GetProperty(1), 0);
}

TEST_F(SpannerTest, TripletMembersLastTwoThirdsAndFollowTheVoice)
{
    CRestChunk* pRests[] = {Rest(0, 1000, 5), Rest(0, 6000, 5), Rest(0, 11000, 5)};
    CRestChunk* pOther = Rest(0, 16000, 5, 1);
    for (CRestChunk* pRest : pRests)
        ASSERT_NE(pRest, nullptr);
    CTupletChunkData* pTuplet = Tuplet(0, 999, 0, 16001);
    ASSERT_NE(pTuplet, nullptr);
    // Voice -1: every voice between the markers.
    EXPECT_EQ(pTuplet->GetMembers().size(), 4u);
    EXPECT_EQ(pRests[0]->GetTicks(true), 0x3800);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pTuplet->SetVoiceUndoable(T(), 0));
    T()->End();
    EXPECT_EQ(pTuplet->GetMembers().size(), 3u);
    EXPECT_EQ(pOther->GetTicks(true), 0x5400);
    // The second event starts a triplet eighth after the first.
    EXPECT_EQ(pRests[1]->GetTime() - pRests[0]->GetTime(), 0x3800);
    EXPECT_EQ(pTuplet->GetNextMember(pRests[0]), pRests[1]);
    EXPECT_EQ(pTuplet->GetNextMember(pRests[2]), nullptr);
    int code = 0;
    int dots = 0;
    ASSERT_TRUE(pTuplet->GetUnitValue(480, &code, &dots));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(dots, 0);
}

TEST_F(SpannerTest, ChordRunsAreClassedByTheirTuplets)
{
    CRestChunk* pRests[] = {Rest(0, 1000, 5), Rest(0, 6000, 5), Rest(0, 11000, 5), Rest(0, 16000, 5)};
    CTupletChunkData* pTuplet = Tuplet(0, 999, 0, 11001);
    ASSERT_NE(pTuplet, nullptr);
    const CChordRun triplet = CChordRun::FromTuplet(pTuplet);
    ASSERT_EQ(triplet.GetCount(), 3);
    EXPECT_EQ(triplet.Classify(), CChordRun::WHOLE_TUPLET);
    EXPECT_EQ(CChordRun({pRests[0], pRests[1]}).Classify(), CChordRun::INSIDE_ONE_TUPLET);
    EXPECT_EQ(CChordRun({pRests[2], pRests[3]}).Classify(), CChordRun::PARTLY_IN_TUPLETS);
    EXPECT_EQ(CChordRun({pRests[3]}).Classify(), CChordRun::NO_TUPLET);
    // One chunk is never a whole tuplet and has no common tuplet.
    EXPECT_EQ(CChordRun({pRests[1]}).Classify(), CChordRun::PARTLY_IN_TUPLETS);
    EXPECT_EQ(CChordRun({pRests[1]}).CommonTuplet(0, 1), nullptr);
}

TEST_F(SpannerTest, PastedSpannersGoWhereTheMapSendsTheirMeasures)
{
    CTupletChunkData* pTuplet = Tuplet(0, 1000, 0, 5000);
    ASSERT_NE(pTuplet, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTuplet->SetRatioUndoable(T(), 5, 4, CString("5"));
    T()->End();
    const size_t before = Staff()->GetLongChunks().size();
    // Measures missing from the map: nothing is created.
    CPasteAssociationsMap empty;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(pTuplet->CreateEndsUndoable(Staff(), T(), &empty, 0, 0), nullptr);
    T()->End();
    EXPECT_EQ(Staff()->GetLongChunks().size(), before);

    // Shifted by 30000 the end passes into the next measure.
    CPasteAssociationsMap map;
    map.AssociateMeasure(M(0)->GetId(), 0, M(1));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    auto* pCopy = dynamic_cast<CTupletChunkData*>(pTuplet->CreateEndsUndoable(Staff(), T(), &map, 0, 30000));
    T()->End();
    ASSERT_NE(pCopy, nullptr);
    auto* pStart = static_cast<CMeasureChunk*>(pCopy->GetStart());
    auto* pEnd = static_cast<CMeasureChunk*>(pCopy->GetEnd());
    EXPECT_EQ(pStart->GetMeasure(), M(1));
    EXPECT_EQ(pStart->GetPosition(), 31000);
    EXPECT_EQ(pEnd->GetMeasure(), M(2));
    EXPECT_EQ(pEnd->GetPosition(), 35000 - 0x8000);
    EXPECT_EQ(pCopy->GetActualNotes(), 5);
    EXPECT_EQ(pCopy->GetText(), CString("5"));
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Staff()->GetLongChunks().size(), before);

    // A slur whose end would come before its start is not pasted.
    T()->Begin(IDS_UNDO_INSERT_SLUR);
    CSlurChunkData* pSlur = CreateSlurUndoable(T(), M(0), 1000, M(1), 2000);
    T()->End();
    ASSERT_NE(pSlur, nullptr);
    CPasteAssociationsMap crossed;
    crossed.AssociateMeasure(M(0)->GetId(), 0, M(2));
    crossed.AssociateMeasure(M(1)->GetId(), 0, M(1));
    const size_t withSlur = Staff()->GetLongChunks().size();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(pSlur->CreateEndsUndoable(Staff(), T(), &crossed, 0, 0), nullptr);
    T()->End();
    EXPECT_EQ(Staff()->GetLongChunks().size(), withSlur);
}

TEST_F(SpannerTest, DeletedTupletComesBackWithItsValuesAndIds)
{
    CRestChunk* pRest = Rest(1, 3000, 5);
    CTupletChunkData* pTuplet = Tuplet(0, 2000, 1, 4000);
    ASSERT_NE(pTuplet, nullptr);
    const DWORD id = pTuplet->GetId();
    const DWORD startId = pTuplet->GetStart()->GetId();
    const DWORD endId = pTuplet->GetEnd()->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTuplet->SetRatioUndoable(T(), 5, 4, CString("5"));
    pTuplet->SetVoiceUndoable(T(), 0);
    pTuplet->SetBracketPitchUndoable(T(), 1, 0x08800200);
    pTuplet->SetHiddenUndoable(T(), true);
    T()->End();

    EXPECT_TRUE(Marker(pTuplet->GetEnd())->DeleteUndoable(T()));
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_EQ(M(0)->FindChunkById(startId), nullptr);
    EXPECT_TRUE(pRest->GetTuplets().empty());

    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CTupletChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetStart(), M(0)->FindChunkById(startId));
    EXPECT_EQ(pBack->GetEnd(), M(1)->FindChunkById(endId));
    EXPECT_EQ(pBack->GetActualNotes(), 5);
    EXPECT_EQ(pBack->GetNormalNotes(), 4);
    EXPECT_EQ(pBack->GetText(), CString("5"));
    EXPECT_EQ(pBack->GetVoice(), 0);
    EXPECT_EQ(pBack->GetBracketPitch(1), 0x08800200u);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(pBack->GetPieces().size(), 2u);
    EXPECT_EQ(pRest->GetTuplets().size(), 1u);

    // Undo of the creation and redo: the same ids, so that a later atom of
    // the history binds again.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    ASSERT_TRUE(m_grid.History().Redo());
    ASSERT_TRUE(m_grid.History().Redo());
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_NE(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_NE(M(1)->FindChunkById(endId), nullptr);
}

TEST_F(SpannerTest, DeletionNeedsATransactionAndAtomsNeedTheirData)
{
    CTupletChunkData* pTuplet = Tuplet(0, 1000, 0, 3000);
    ASSERT_NE(pTuplet, nullptr);
    EXPECT_FALSE(pTuplet->DeleteUndoable(nullptr, 0));
    EXPECT_FALSE(Marker(pTuplet->GetStart())->DeleteUndoable(nullptr));
    // Setters without a direct path change nothing outside an open step.
    EXPECT_FALSE(pTuplet->SetVoiceUndoable(T(), 2));
    EXPECT_EQ(pTuplet->GetVoice(), -1);
    // A data that is gone: value atoms fail, deletion counts as done.
    COpLongChunkProperty property(pTuplet, 1, 5);
    COpLongChunkDel deletion(pTuplet);
    property.AttachDocument(nullptr);
    property.SetScore(m_grid.Score());
    deletion.SetScore(m_grid.Score());
    Staff()->RemoveLongChunkData(pTuplet);
    property.ResetTarget();
    deletion.ResetTarget();
    EXPECT_FALSE(property.Apply());
    EXPECT_TRUE(deletion.Apply());
    Staff()->AttachLongChunkData(pTuplet);
    // Two property changes of different indices stay two atoms.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pTuplet->SetPropertyUndoable(T(), 0, 1));
    EXPECT_TRUE(pTuplet->SetPropertyUndoable(T(), 1, 1));
    T()->End();
    // A kind of no spanner is not created.
    EXPECT_FALSE(COpLongChunkCreate::CreateData(Staff(), MakeTag("xyz-"), 900, 0));
}

TEST_F(SpannerTest, IncompleteMarkerSpannerGetsNoPiecesAndTheRefreshKeepsATuplet)
{
    CTupletChunkData* pTuplet = Tuplet(0, 1000, 1, 3000);
    ASSERT_NE(pTuplet, nullptr);
    const DWORD id = pTuplet->GetId();
    auto* pEnd = Marker(pTuplet->GetEnd());
    pEnd->RemoveFromMeasure(pEnd->GetMeasure(), true, nullptr);
    EXPECT_EQ(pTuplet->GetEnd(), nullptr);
    Staff()->RecalcAndPurgeLongChunks(nullptr);
    // A tuplet counts as complete without markers: it stays, with no piece.
    ASSERT_EQ(Staff()->FindLongChunkData(id), pTuplet);
    EXPECT_TRUE(pTuplet->GetPieces().empty());
}

TEST(TupletTextTest, TextsAndToolsOfRatios)
{
    struct Case {
        int actual;
        int normal;
        const char* text;
        int tool;
    };
    const Case cases[] = {{3, 2, "3", ID_TOOL_TRIPLET}, {2, 3, "2", ID_TOOL_DUPLET},   {7, 4, "7", ID_TOOL_SEPTUPLET},
                          {7, 2, "7:2", ID_TOOL_CUSTOM_TUPLET}, {5, 3, "5:3", ID_TOOL_CUSTOM_TUPLET}};
    for (const Case& c : cases) {
        CTupletChunkData tuplet(1);
        ASSERT_TRUE(tuplet.SetRatio(c.actual, c.normal, FormatTupletText(c.normal, c.actual)));
        EXPECT_EQ(tuplet.GetText(), CString(c.text)) << c.actual << ":" << c.normal;
        EXPECT_EQ(tuplet.GetToolIdOfRatio(), c.tool) << c.actual << ":" << c.normal;
    }
    CTupletChunkData recognised(1);
    recognised.SetFromRecognisedNumber(9);
    EXPECT_EQ(recognised.GetNormalNotes(), 12);
    EXPECT_EQ(recognised.GetText(), CString("9"));
    recognised.SetFromRecognisedNumber(11);
    EXPECT_EQ(recognised.GetActualNotes(), 9);
    EXPECT_EQ(ScaleByRatio(GetStandardRatios()[0], 8), 12);
}

class TupletRecordsTest : public LoadedRecordsTest {};

TEST_F(TupletRecordsTest, VersionGatesOfTheTupletRecord)
{
    struct Case {
        WORD version;
        DWORD startBracket;
        DWORD endBracket;
    };
    // Before 514 no bracket words; before 524 no voice byte.
    const Case cases[] = {{513, CTupletChunkData::kDefaultBracketPitch, CTupletChunkData::kDefaultBracketPitch},
                          {523, 0x08801200, 0x08801400},
                          {586, 0x08801200, 0x08801400}};
    for (const Case& c : cases) {
        Load("tuplet-part-" + std::to_string(c.version), c.version, true);
        auto* pTuplet = Find<CTupletChunkData>(40);
        ASSERT_NE(pTuplet, nullptr) << c.version;
        EXPECT_EQ(pTuplet->GetBracketPitch(0), c.startBracket) << c.version;
        EXPECT_EQ(pTuplet->GetBracketPitch(1), c.endBracket) << c.version;
        EXPECT_EQ(pTuplet->GetVoice(), -1) << c.version;
        EXPECT_EQ(pTuplet->GetText(), CString("3")) << c.version;
        ASSERT_EQ(pTuplet->GetMembers().size(), 3u) << c.version;
        EXPECT_EQ(pTuplet->GetMembers()[1]->GetTicks(true), 0x3800) << c.version;
        EXPECT_EQ(pTuplet->GetMembers()[2]->GetTime(), 2 * 0x3800) << c.version;
        EXPECT_EQ(pTuplet->GetStart(), Find<CChunk>(41)) << c.version;
        // Records linked without a document reach no id counter: no pieces.
        EXPECT_TRUE(pTuplet->GetPieces().empty()) << c.version;
        DeleteRecordTrees(&m_objects);
    }
}

// A deleted spanner comes back at its place in the staff's list, the order
// the file keeps, and its markers at their places among the chunks at their
// x (the pieces are laid out again).
TEST_F(SpannerTest, UndoneDeletionKeepsTheSpannersPlaceInTheStaffAndItsMarkersPlaces)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Tuplet(0, 1000, 1, 2000), nullptr);
    m_grid.InsertEvent(M(0), 1000);
    const auto ChunkIds = [this] {
        std::vector<DWORD> ids;
        for (const CMeasure* pMeasure : {M(0), M(1)})
            for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
                if (dynamic_cast<const CLongChunk*>(pChunk) == nullptr)
                    ids.push_back(pChunk->GetId());
        return ids;
    };
    std::vector<DWORD> spanners;
    for (const CLongChunkData* pData : Staff()->GetLongChunks())
        spanners.push_back(pData->GetId());
    const std::vector<DWORD> chunks = ChunkIds();
    ASSERT_EQ(spanners.size(), 3u);
    for (size_t i = 0; i < spanners.size(); ++i) {
        SCOPED_TRACE(i);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        ASSERT_TRUE(Staff()->GetLongChunks()[i]->DeleteUndoable(T(), 0));
        T()->End();
        ASSERT_TRUE(m_grid.History().Undo());
        std::vector<DWORD> after;
        for (const CLongChunkData* pData : Staff()->GetLongChunks())
            after.push_back(pData->GetId());
        EXPECT_EQ(after, spanners);
        EXPECT_EQ(ChunkIds(), chunks);
    }
}
