// Slurs: the chords of a voice between the markers, the end marker that
// snaps to the last covered event, the curve shared by the pieces, handle
// drags, the legato extension, deletion with and without undo history, and
// the record's bare heights and voice byte.
#include "LoadedRecords.h"
#include "RozFixtures.h"
#include "Ids/StringIds.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Rest.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class SlurTest : public ::testing::Test {
protected:
    SlurTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStaff* Staff() { return M(0)->GetStaff(); }
    CStemChunk* Chord(int nSystem, int x, int nVoice = 0, CVerticalEventChunk* pEvent = nullptr)
    {
        if (pEvent == nullptr)
            pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, 5);
        if (pStem != nullptr)
            T()->InsertNote(pStem, 0x88004);
        T()->End();
        return pStem;
    }
    CSlurChunkData* Slur(int nFirst, int x1, int nLast, int x2)
    {
        T()->Begin(IDS_UNDO_INSERT_SLUR);
        CSlurChunkData* pSlur = CreateSlurUndoable(T(), M(nFirst), x1, M(nLast), x2);
        T()->End();
        return pSlur;
    }
    static CMeasureChunk* Marker(CChunk* pChunk) { return dynamic_cast<CMeasureChunk*>(pChunk); }
    Bytes Saved()
    {
        CRozWriter writer;
        EXPECT_TRUE(m_grid.Score()->Write(&writer, false));
        return WrittenBytes(writer);
    }
    int CountEndMarkers() const
    {
        int count = 0;
        for (int system = 0; system < 3; ++system) {
            for (CMeasureChunk* pChunk : m_grid.Measure(0, system)->GetChunks())
                count += pChunk->GetTag() == MakeTag("slu]") ? 1 : 0;
        }
        return count;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(SlurTest, ASlurCoversTheChordsOfItsVoiceAndItsEndSnapsToTheLast)
{
    CStemChunk* pChords[] = {Chord(0, 1000), Chord(0, 6000), Chord(0, 11000)};
    CStemChunk* pOther = Chord(0, 6000, 1, pChords[1]->GetVerticalEvent());
    CVerticalEventChunk* pRestEvent = m_grid.InsertEvent(M(0), 14000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(T()->InsertRest(pRestEvent, 0, 5), nullptr);
    T()->End();
    CSlurChunkData* pSlur = Slur(0, 999, 0, 30000);
    ASSERT_NE(pSlur, nullptr);
    // All four voices, chords only; the end marker one unit after the last.
    EXPECT_EQ(pSlur->GetStems().size(), 4u);
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 11001);
    EXPECT_EQ(pSlur->CountCoveredEvents(), 3);
    EXPECT_TRUE(pSlur->IsFirstCoveredEvent(pChords[0]->GetVerticalEvent()));
    EXPECT_TRUE(pSlur->IsLastCoveredEvent(pChords[2]->GetVerticalEvent()));
    EXPECT_EQ(pChords[1]->GetSlurs().size(), 1u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pSlur->SetVoiceUndoable(T(), 0));
    T()->End();
    EXPECT_EQ(pSlur->GetStems().size(), 3u);
    EXPECT_TRUE(pOther->GetSlurs().empty());
    // A covered chord that goes leaves the slur.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pChords[2]->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(pSlur->GetStems().size(), 2u);
}

TEST_F(SlurTest, ASlurAcrossABarlineIsOneCurveInTwoPieces)
{
    Chord(0, 30000);
    Chord(1, 2000);
    CSlurChunkData* pSlur = Slur(0, 29999, 1, 8000);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(pSlur->GetPieces().size(), 2u);
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 2001);
    const int s = M(0)->GetStaffSpace();
    CGraphicEntryPool pool;
    std::vector<int> entries;
    for (CLongChunk* pPiece : pSlur->GetPieces())
        pPiece->Place(&pool, 0, s, &entries, 0);
    ASSERT_EQ(entries.size(), 2u);
    const ChunkGraphicEntry& first = pool[entries[0]];
    const ChunkGraphicEntry& second = pool[entries[1]];
    // The first starts 9/16 of a space right of the start marker, the last
    // ends three quarters of a head beyond the end marker.
    EXPECT_EQ(first.left, Marker(pSlur->GetStart())->GetX() + s * 9 / 16);
    EXPECT_EQ(second.right, Marker(pSlur->GetEnd())->GetX() + s * 9 / 8 * 3 / 4);
    ArcPoint curves[2][4];
    pSlur->ComputeCurve(pSlur->GetPieces()[0], first.left, first.right, s, true, curves[0]);
    pSlur->ComputeCurve(pSlur->GetPieces()[1], second.left, second.right, s, true, curves[1]);
    // Both pieces compute the same whole curve, each from its own line.
    EXPECT_EQ(curves[0][0].x, first.left);
    EXPECT_EQ(curves[0][3].x - curves[0][0].x, curves[1][3].x - curves[1][0].x);
    EXPECT_EQ(curves[1][3].x, second.right);
    // The pool goes before the pieces.
    for (CLongChunk* pPiece : pSlur->GetPieces())
        pPiece->ClearDrawnItems();
}

TEST_F(SlurTest, HandlesKeepTheirDistanceFromTheEnds)
{
    CSlurChunkData* pSlur = Slur(0, 1000, 0, 20000);
    ASSERT_NE(pSlur, nullptr);
    const int p0 = pSlur->GetPoint(0).y;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSlur->DragHandle(SLUR_HANDLE_FIRST_INNER, 5000, p0 + 100, 5000, 0, T());
    T()->End();
    EXPECT_EQ(pSlur->GetPoint(1), (ArcPoint{600, 256}));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSlur->DragHandle(SLUR_HANDLE_FIRST_INNER, 5000, p0 + 300, 5000, 0, T());
    pSlur->DragHandle(SLUR_HANDLE_FIRST_INNER, 0, p0 - 10, 5000, 0, T());
    T()->End();
    EXPECT_EQ(pSlur->GetPoint(1), (ArcPoint{0, -256}));
    // An end handle takes its marker along, which stops before its partner.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSlur->DragHandle(SLUR_HANDLE_END, 500, 0x08800000, 0, 0, T());
    T()->End();
    EXPECT_EQ(pSlur->GetPoint(3).y, 0x08800000);
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 1001);
}

TEST_F(SlurTest, APieceThatIsFirstAndLastHasFourLinkedHandles)
{
    CSlurChunkData* pSlur = Slur(0, 1000, 0, 20000);
    ASSERT_NE(pSlur, nullptr);
    CLongChunk* pPiece = pSlur->GetFirstChunk();
    CGraphicEntryPool entries;
    std::vector<int> placed;
    pPiece->Place(&entries, 0, 600, &placed, 0);
    CHandlePool handles;
    std::vector<int> indices;
    pPiece->AddHitItems(&handles, &indices, &entries[placed[0]]);
    ASSERT_EQ(indices.size(), 4u);
    for (unsigned kind = 0; kind < 4; ++kind)
        EXPECT_EQ(handles[indices[kind]].handleKind, kind);
    EXPECT_EQ(handles[indices[0]].partner, indices[1]);
    EXPECT_EQ(handles[indices[3]].partner, indices[2]);
    // The start handle sits at the curve's start height.
    EXPECT_EQ(int(handles[indices[0]].anchorY), pSlur->GetPoint(0).y);
    for (int index : std::vector<int>(pPiece->GetHitItems()))
        pPiece->UnregisterHitItem(index, false);
    pPiece->ClearDrawnItems();
}

TEST_F(SlurTest, LegatoExtensionIsAPercentWithAnOffBit)
{
    CSlurChunkData* pSlur = Slur(0, 1000, 0, 20000);
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(pSlur->GetLegatoExtension(), 25);
    EXPECT_TRUE(pSlur->SetLegatoExtensionUndoable(T(), 30, false));
    EXPECT_EQ(pSlur->GetLegatoExtensionByte(), 0x9E);
    EXPECT_EQ(pSlur->GetLegatoExtension(), 30);
    EXPECT_TRUE(pSlur->IsLegatoExtensionOff());
    CSlurChunkData* pCopy = Slur(1, 1000, 1, 20000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pCopy->CopyPropertiesUndoable(T(), pSlur);
    T()->End();
    EXPECT_TRUE(pCopy->IsLegatoExtensionOff());
    EXPECT_EQ(pCopy->GetLegatoExtension(), 30);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_FALSE(pCopy->IsLegatoExtensionOff());
}

TEST_F(SlurTest, DeletedSlurComesBackWithPointsVoiceAndExtension)
{
    Chord(0, 3000);
    CSlurChunkData* pSlur = Slur(0, 2000, 1, 5000);
    ASSERT_NE(pSlur, nullptr);
    const DWORD id = pSlur->GetId();
    const DWORD endId = pSlur->GetEnd()->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSlur->SetPointUndoable(T(), 1, {700, -900});
    pSlur->SetPointUndoable(T(), 3, {0, 0x08801200});
    pSlur->SetVoiceUndoable(T(), 0);
    pSlur->SetHiddenUndoable(T(), true);
    pSlur->SetLegatoExtensionUndoable(T(), 40, false);
    T()->End();
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetMeasure(), M(0));

    EXPECT_FALSE(pSlur->DeleteUndoable(nullptr, 0));
    EXPECT_TRUE(pSlur->DeleteUndoable(T(), 0));
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CSlurChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetPoint(1), (ArcPoint{700, -900}));
    EXPECT_EQ(pBack->GetPoint(3).y, 0x08801200);
    EXPECT_EQ(pBack->GetVoice(), 0);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(pBack->GetLegatoExtension(), 40);
    EXPECT_TRUE(pBack->IsLegatoExtensionOff());
    EXPECT_EQ(pBack->GetEnd(), M(0)->FindChunkById(endId));
    EXPECT_EQ(pBack->GetStems().size(), 1u);
}

TEST_F(SlurTest, DeletingWithoutHistoryReportsSuccess)
{
    Chord(0, 3000);
    CSlurChunkData* pSlur = Slur(0, 2000, 0, 5000);
    ASSERT_NE(pSlur, nullptr);
    const DWORD id = pSlur->GetId();
    CTransaction standalone(nullptr, nullptr, nullptr);
    standalone.SetScoreOverride(m_grid.Score());
    EXPECT_TRUE(pSlur->DeleteUndoable(&standalone, 0));
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_EQ(M(0)->FindFirstChunk(MakeTag("slu[")), nullptr);
    EXPECT_EQ(M(0)->FindFirstChunk(MakeTag("slu~")), nullptr);
}

TEST_F(SlurTest, AMissingMarkerLeavesNoPiecesAndTheRefreshDeletesTheSlur)
{
    Chord(0, 3000);
    CSlurChunkData* pSlur = Slur(0, 2000, 1, 5000);
    ASSERT_NE(pSlur, nullptr);
    const DWORD id = pSlur->GetId();
    auto* pStart = Marker(pSlur->GetStart());
    pStart->RemoveFromMeasure(pStart->GetMeasure(), true, nullptr);
    pSlur->Recalc();
    EXPECT_TRUE(pSlur->GetPieces().empty());
    EXPECT_TRUE(pSlur->GetStems().empty());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Staff()->RecalcAndPurgeLongChunks(T());
    T()->End();
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    // The end marker had snapped to the chord in the first measure.
    EXPECT_EQ(M(0)->FindFirstChunk(MakeTag("slu]")), nullptr);
    // Undo brings the incomplete slur back as it was.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_NE(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_NE(M(0)->FindFirstChunk(MakeTag("slu]")), nullptr);
}

TEST_F(SlurTest, UndoingASlurWhoseEndSnappedIntoTheMeasureBeforeGivesBackTheScore)
{
    Chord(0, 20000);
    Chord(0, 28000);
    CStemChunk* pFirst = Chord(1, 0);
    Chord(1, 8000);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pFirst->DeleteUndoable(T()));
    T()->End();
    const Bytes before = Saved();
    // Nothing in the second measure before the end: the last covered chord
    // is the first measure's, and the end marker goes there.
    CSlurChunkData* pSlur = Slur(0, 27000, 1, 4000);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(Marker(pSlur->GetEnd())->GetMeasure(), M(0));
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 28001);
    const Bytes after = Saved();
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(CountEndMarkers(), 0);
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(CountEndMarkers(), 1);
    EXPECT_EQ(Saved(), after);
}

TEST_F(SlurTest, AnEndMovedByCoverageComesBackOnUndo)
{
    // Voices 0, 0 and 1: the slur of all voices ends after the third chord,
    // the slur of voice 0 after the second.
    Chord(0, 1000);
    Chord(0, 6000);
    Chord(0, 11000, 1);
    CSlurChunkData* pSlur = Slur(0, 999, 0, 30000);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 11001);
    const Bytes before = Saved();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSlur->SetVoiceUndoable(T(), 0);
    T()->End();
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 6001);
    const Bytes after = Saved();
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 11001);
    EXPECT_EQ(Saved(), before);
    // Covering again keeps the place: the third chord is under the slur.
    Staff()->RecalcLongChunks();
    EXPECT_EQ(pSlur->GetStems().size(), 3u);
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 11001);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Saved(), after);
}

// The layout snaps the end marker whenever it runs; the step that deleted
// the last covered chord must have moved the marker itself, or the move
// happens outside any step and undo gives the slur back short.
TEST_F(SlurTest, DeletingTheLastCoveredChordMovesTheEndWithinItsStep)
{
    Chord(0, 1000);
    Chord(0, 6000);
    CStemChunk* pLast = Chord(0, 11000);
    CSlurChunkData* pSlur = Slur(0, 999, 0, 11001);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 11001);
    const Bytes before = Saved();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CSystemManager::DeleteChunkUndoable(pLast->GetVerticalEvent(), T());
    T()->End();
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 6001);
    Staff()->RecalcLongChunks(); // as the layout does
    const Bytes after = Saved();
    ASSERT_TRUE(m_grid.History().Undo());
    Staff()->RecalcLongChunks();
    EXPECT_EQ(Marker(pSlur->GetEnd())->GetPosition(), 11001);
    EXPECT_EQ(pSlur->GetStems().size(), 3u);
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(m_grid.History().Redo());
    Staff()->RecalcLongChunks();
    EXPECT_EQ(Saved(), after);
}

// Two slurs end at one x, the slur of voice 0 after the one of voice 1;
// deleting voice 0's last chord moves its end away, and undo must put it
// back after the other marker (their order is saved), not before it.
TEST_F(SlurTest, AnEndMovedBackByUndoKeepsItsPlaceAmongTheMarkersAtItsX)
{
    CStemChunk* pFirst = Chord(0, 1000);
    Chord(0, 6000);
    CStemChunk* pLast = Chord(0, 11000);
    Chord(0, 1000, 1, pFirst->GetVerticalEvent());
    Chord(0, 11000, 1, pLast->GetVerticalEvent());
    CSlurChunkData* pUpper = Slur(0, 999, 0, 11001);
    CSlurChunkData* pLower = Slur(0, 999, 0, 11001);
    ASSERT_NE(pUpper, nullptr);
    ASSERT_NE(pLower, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pUpper->SetVoiceUndoable(T(), 1);
    pLower->SetVoiceUndoable(T(), 0);
    T()->End();
    ASSERT_EQ(Marker(pUpper->GetEnd())->GetPosition(), 11001);
    ASSERT_EQ(Marker(pLower->GetEnd())->GetPosition(), 11001);
    ASSERT_EQ(M(0)->GetRankAtPosition(Marker(pLower->GetEnd())), 1);
    const Bytes before = Saved();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pLast->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(Marker(pLower->GetEnd())->GetPosition(), 6001);
    EXPECT_EQ(Marker(pUpper->GetEnd())->GetPosition(), 11001);
    const Bytes after = Saved();
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(M(0)->GetRankAtPosition(Marker(pLower->GetEnd())), 1);
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Saved(), after);
}

// A slur from E5 over the barline to G5, and the measure it ends in
// deleted (whole or its contents) and given back.
class SlurEndMeasureTest : public SlurTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlurEndMeasureTest, UndoingTheDeletionGivesTheSlurBackWhole)
{
    Chord(0, 20000);
    Chord(0, 28000);
    Chord(1, 4000);
    CSlurChunkData* pSlur = Slur(0, 19999, 1, 30000);
    ASSERT_NE(pSlur, nullptr);
    ASSERT_EQ(Marker(pSlur->GetEnd())->GetMeasure(), M(1));
    const DWORD id = pSlur->GetId();
    const Bytes before = Saved();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    if (GetParam())
        M(1)->DeleteMeasureUndoable(T());
    else
        M(1)->DeleteContentsUndoable(T(), false);
    T()->End();
    const Bytes after = Saved();
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CSlurChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(Marker(pBack->GetEnd())->GetMeasure(), M(1));
    EXPECT_EQ(Marker(pBack->GetEnd())->GetPosition(), 4001);
    EXPECT_EQ(Saved(), before);
    Staff()->RecalcLongChunks();
    EXPECT_EQ(pBack->GetStems().size(), 3u);
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Saved(), after);
}

INSTANTIATE_TEST_SUITE_P(ContentsOrMeasure, SlurEndMeasureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DeleteMeasure" : "DeleteContents";
                         });

TEST_F(SlurTest, AnEndMarkerOfNoSlurIsDroppedWhenTheFileOpens)
{
    Chord(0, 3000);
    ASSERT_NE(Slur(0, 2000, 0, 5000), nullptr);
    // What undo used to leave behind: a marker whose slur had gone.
    auto* pStray = new CLongChunkEnd(MakeTag("slu]"), m_grid.NewId());
    pStray->SetPosition(9000);
    pStray->SetMeasure(M(1));
    CRozWriter writer;
    ASSERT_TRUE(m_grid.Score()->Write(&writer, false));
    CRozReader reader(writer, nullptr);
    CScore score;
    ASSERT_TRUE(score.OpenRoz(nullptr, &reader));
    const CStaff* pStaff = score.GetPart(0)->GetSystemManager()->GetStaff(0);
    std::vector<int> markers;
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        for (const CMeasureChunk* pChunk : pStaff->GetMeasure(i)->GetChunks()) {
            if (pChunk->IsLongChunkEnd())
                markers.push_back(i);
        }
    }
    // The sound slur keeps both its markers in the first measure.
    EXPECT_EQ(markers, (std::vector<int>{0, 0}));
}

class SlurRecordsTest : public LoadedRecordsTest {};

TEST_F(SlurRecordsTest, BareHeightsReferToTheOwnStaffAndVoice255IsEveryVoice)
{
    Load("slur-bare-heights");
    auto* pSlur = Find<CSlurChunkData>(1);
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(pSlur->GetPoint(0).y, 0x08800A00);
    EXPECT_EQ(pSlur->GetPoint(3).y, 0x01800400);
    EXPECT_EQ(pSlur->GetPoint(1), (ArcPoint{600, -375}));
    EXPECT_EQ(pSlur->GetVoice(), -1);
    EXPECT_EQ(pSlur->GetLegatoExtension(), 30);
    EXPECT_TRUE(pSlur->IsLegatoExtensionOff());
    EXPECT_TRUE(pSlur->GetSlurFlag());
    // Written again with the staff bits it was given and the flag as 1.
    CRozWriter writer;
    pSlur->Write(&writer);
    const Bytes bytes = WrittenBytes(writer);
    Bytes expected = FixtureBytes("slur-bare-heights");
    ASSERT_EQ(expected.size(), 10u + 13 + 32 + 3);
    expected[10 + 13 + 4] = 0x08;
    expected.back() = 1;
    EXPECT_EQ(bytes, expected);
}

// A dashed or dotted slur keeps its line in one byte after the record's
// fields, which a solid slur leaves out (so that older files, whose slurs
// are all solid, save as they were read: the test above).
TEST_F(SlurRecordsTest, ADashedOrDottedSlurKeepsItsLineInOneTrailingByte)
{
    Load("slur-bare-heights");
    auto* pSlur = Find<CSlurChunkData>(1);
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(pSlur->GetLineType(), CSlurChunkData::LINE_SOLID);
    CRozWriter solid;
    pSlur->Write(&solid);
    for (const auto type : {CSlurChunkData::LINE_DASHED, CSlurChunkData::LINE_DOTTED}) {
        pSlur->SetLineType(type);
        CRozWriter writer;
        pSlur->Write(&writer);
        const Bytes bytes = WrittenBytes(writer);
        ASSERT_EQ(bytes.size(), WrittenBytes(solid).size() + 1);
        EXPECT_EQ(bytes.back(), BYTE(type));
        CRozReader reader(writer, nullptr);
        CScoreObjectList objects;
        ASSERT_TRUE(CreateScoreObjects(&objects, &reader));
        const auto found = std::find_if(objects.begin(), objects.end(), [](CScoreObject* pObject) {
            return dynamic_cast<CSlurChunkData*>(pObject) != nullptr;
        });
        ASSERT_NE(found, objects.end());
        EXPECT_EQ(static_cast<CSlurChunkData*>(*found)->GetLineType(), type);
        DeleteRecordTrees(&objects);
    }
}
