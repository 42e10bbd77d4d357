// Beams: the stems they join, the beam lines each stem shares with its
// neighbours and the hooks of the extra lines, stem ends on one straight
// line across a barline, heights that keep their staff bits together,
// automatic placement, deletion with undo, and a file's beam over a barline.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Pagging/StaffDesk.h"
#include "RozFixtures.h"
#include "Score/Beam.h"
#include "Score/Note.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/Tuplet.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

class BeamTest : public ::testing::Test {
protected:
    BeamTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStaff* Staff() { return M(0)->GetStaff(); }
    CStemChunk* Chord(int nSystem, int x, int nCode, int nDots = 0, DWORD nWord = 0x88004)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, 0, nCode);
        if (pStem != nullptr) {
            T()->InsertNote(pStem, nWord);
            pStem->SetDots(nDots);
        }
        T()->End();
        return pStem;
    }
    CBeamChunkData* Beam(std::initializer_list<CStemChunk*> stems)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CBeamChunkData* pBeam = CreateBeamUndoable(T(), Staff());
        for (CStemChunk* pStem : stems)
            T()->Execute(new COpLongChunkAssociate(pBeam, pStem));
        T()->End();
        return pBeam;
    }
    static CBeamChunk* Piece(CBeamChunkData* pBeam, size_t nIndex)
    {
        return static_cast<CBeamChunk*>(pBeam->GetPieces()[nIndex]);
    }

    ScoreGrid m_grid;
};

// The beam line's height at the stem, from its stored stem length.
int BeamedEnd(const CDurationChunk* pChunk)
{
    const auto* pStem = dynamic_cast<const CStemChunk*>(pChunk);
    if (pStem == nullptr)
        return CStemChunk::kNoBeamedStemEnd;
    return pStem->GetBeamedStemEnd() + int(pStem->IsStemDown() ? pStem->GetBottomPitch() : pStem->GetTopPitch()) * 256;
}

} // namespace

TEST_F(BeamTest, TwoEighthsShareOneLine)
{
    CStemChunk* pFirst = Chord(0, 2000, 5);
    CStemChunk* pSecond = Chord(0, 9000, 5);
    CBeamChunkData* pBeam = Beam({pSecond, pFirst});
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(pBeam->GetStems().front(), pFirst);
    EXPECT_EQ(pFirst->GetBeam(), pBeam);
    EXPECT_EQ(pBeam->GetNextStem(pFirst), pSecond);
    EXPECT_EQ(pBeam->GetPrevStem(pFirst), nullptr);
    EXPECT_TRUE(pBeam->IsValid());
    ASSERT_EQ(pBeam->GetPieces().size(), 1u);
    EXPECT_EQ(pFirst->GetBeamPiece(), pBeam->GetPieces()[0]);
    const auto& records = Piece(pBeam, 0)->GetStemRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].Levels, 1);
    EXPECT_EQ(records[1].RightLevels, 1);
    EXPECT_EQ(records[2].LeftLevels, 1);
    EXPECT_EQ(records[0].RightLevels, 0);
    EXPECT_EQ(records[3].LeftLevels, 0);
    EXPECT_EQ(pBeam->GetTotalWidth(), pSecond->GetStemX(-1) - pFirst->GetStemX(-1));
}

TEST_F(BeamTest, ExtraLinesHookToTheSideTheyBelong)
{
    struct Case {
        std::vector<std::pair<int, int>> stems; // code, dots
        int hookRight;                           // of the stem looked at
        size_t index;                            // record index of that stem
        int left;
        int right;
    };
    const Case cases[] = {
        {{{5, 0}, {6, 0}, {5, 0}}, 1, 2, 1, 2}, // hook right
        {{{5, 0}, {6, 0}, {5, 0}}, 0, 2, 2, 1}, // hook left
        {{{5, 1}, {6, 0}}, 1, 2, 2, 0},         // last stem: left
        {{{6, 0}, {5, 1}}, 0, 1, 0, 2},         // first stem: right
    };
    for (const Case& c : cases) {
        ScoreGrid grid(1, 1);
        CTransaction* pTransaction = grid.Transaction();
        std::vector<CStemChunk*> stems;
        int x = 1000;
        for (const auto& [code, dots] : c.stems) {
            CVerticalEventChunk* pEvent = grid.InsertEvent(grid.Measure(0, 0), x);
            pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            stems.push_back(pTransaction->InsertStem(pEvent, 0, code));
            pTransaction->InsertNote(stems.back(), 0x88004);
            pTransaction->End();
            stems.back()->SetDots(dots);
            x += 6000;
        }
        stems[c.index - 1]->SetParam(PARAM_HOOK_RIGHT, c.hookRight);
        CBeamChunkData* pBeam = CreateBeamUndoable(nullptr, grid.Measure(0, 0)->GetStaff());
        ASSERT_NE(pBeam, nullptr);
        for (CStemChunk* pStem : stems)
            pBeam->AddStem(pStem);
        const BeamStemRecord& record = Piece(pBeam, 0)->GetStemRecords()[c.index];
        EXPECT_EQ(record.LeftLevels, c.left) << c.stems.size() << " " << c.hookRight;
        EXPECT_EQ(record.RightLevels, c.right) << c.stems.size() << " " << c.hookRight;
    }
}

TEST_F(BeamTest, StemEndsAcrossABarlineLieOnOneLine)
{
    CStemChunk* pStems[] = {Chord(0, 28000, 5), Chord(1, 3000, 5, 0, 0x88005), Chord(1, 9000, 6, 0, 0x88006)};
    CBeamChunkData* pBeam = Beam({pStems[0], pStems[1], pStems[2]});
    ASSERT_NE(pBeam, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBeam->SetStartPitchUndoable(T(), 0x08801200);
    pBeam->SetEndPitchUndoable(T(), 0x08801600);
    T()->End();
    ASSERT_EQ(pBeam->GetPieces().size(), 2u);
    EXPECT_EQ(pBeam->GetPieces()[0]->GetTag(), MakeTag("bea~"));
    const int first = pBeam->GetPieces()[0]->GetPieceRight() - pBeam->GetPieces()[0]->GetPieceLeft();
    const int second = pBeam->GetPieces()[1]->GetPieceRight() - pBeam->GetPieces()[1]->GetPieceLeft();
    EXPECT_EQ(pBeam->GetTotalWidth(), first + second);
    // Every stem ends on the line from the start height to the end height.
    const int span = 0x600 - 0x200;
    const int along[] = {0, first + pStems[1]->GetStemX(-1), first + pStems[2]->GetStemX(-1)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BeamedEnd(pStems[i]), 0x08801200 + int(double(along[i]) * span / (first + second))) << i;
    EXPECT_EQ(BeamedEnd(pStems[2]), 0x08801600);
    // The first measure's piece sees the next stem; the second the previous.
    EXPECT_EQ(Piece(pBeam, 0)->GetStemRecords().back().LeftLevels, 1);
    EXPECT_EQ(Piece(pBeam, 1)->GetStemRecords().front().RightLevels, 1);
}

TEST_F(BeamTest, HeightsKeepTheirStaffBitsTogether)
{
    CBeamChunkData beam(1);
    EXPECT_EQ(beam.SetStartPitch(0x01800400), PITCH_POS_OWN_STAFF);
    EXPECT_EQ(beam.GetEndPitch(), 0x01801000u);
    EXPECT_EQ(beam.SetEndPitch(0x20800200), PITCH_POS_STAFF_BELOW);
    EXPECT_EQ(beam.GetStartPitch(), 0x20800400u);
    // Without stems the beam is hidden and invalid.
    EXPECT_TRUE(beam.IsHidden());
    EXPECT_FALSE(beam.IsValid());
    EXPECT_EQ(beam.GetVoice(), -1);
}

TEST_F(BeamTest, TotalWidthIsOneWhenAllStemsShareOnePlace)
{
    // The beam is measured between the stems as they are drawn, and two
    // chords of one event never share that x (an upward stem stands a head
    // right of a downward one, and voices pointing the same way step
    // apart): a beam left with one stem (as a damaged file or an edit under
    // way leaves it) is the case where all stems stand at one place. Its
    // stem then ends at the start height, not at a quotient by zero.
    CStemChunk* pOnly = Chord(0, 4000, 5);
    CBeamChunkData* pBeam = Beam({pOnly});
    ASSERT_NE(pBeam, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBeam->SetStartPitchUndoable(T(), 0x08801200);
    pBeam->SetEndPitchUndoable(T(), 0x08801600);
    T()->End();
    EXPECT_EQ(pBeam->GetTotalWidth(), 1);
    EXPECT_EQ(BeamedEnd(pOnly), 0x08801200);
}

// Two events at one x (an event moved onto another's place): their chords
// stand in the beam in the measure's order, not in the order they joined
// it, so that undo, which joins them again in another order, gives back the
// same beam.
TEST_F(BeamTest, ChordsOfTwoEventsAtOnePlaceFollowTheMeasuresOrder)
{
    CStemChunk* pFirst = Chord(0, 4000, 5);
    CStemChunk* pSecond = Chord(0, 4000, 5);
    const std::vector<CMeasureChunk*>& chunks = M(0)->GetChunks();
    const auto place = [&chunks](const CStemChunk* pStem) {
        return std::find(chunks.begin(), chunks.end(), pStem->GetVerticalEvent()) - chunks.begin();
    };
    ASSERT_NE(pFirst->GetVerticalEvent(), pSecond->GetVerticalEvent());
    if (place(pSecond) < place(pFirst))
        std::swap(pFirst, pSecond);
    CBeamChunkData* pBeam = Beam({pSecond, pFirst});
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*>{pFirst, pSecond}));
}

TEST_F(BeamTest, DamagedHeightsStopTheStemEndsInRange)
{
    // Heights 2^31 apart, as a damaged file gives them (the same staff bits).
    CStemChunk* pFirst = Chord(0, 2000, 5);
    CStemChunk* pLast = Chord(0, 9000, 5);
    CBeamChunkData* pBeam = Beam({pFirst, pLast});
    ASSERT_NE(pBeam, nullptr);
    pBeam->SetStartPitch(0x28FFFFFF);
    pBeam->SetEndPitch(0xA8000000);
    pBeam->AfterChange();
    EXPECT_EQ(BeamedEnd(pFirst), 0x28FFFFFF);
    // The far end stops at 2^30 below (less the few steps a stem against
    // the beam's direction adds).
    EXPECT_LE(BeamedEnd(pLast), -(1 << 30));
    EXPECT_GE(BeamedEnd(pLast), -(1 << 30) - 4096);
}

TEST_F(BeamTest, FittedBeamClearsEveryNote)
{
    const DWORD high = 0x8800C;
    CBeamChunkData* pBeam = Beam({Chord(0, 1000, 5), Chord(0, 6000, 5, 0, high), Chord(0, 11000, 5)});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBeam->FitPitchesUndoable(T());
    T()->End();
    const DWORD least = DWORD((int(high) + 5) * 256);
    EXPECT_GE(pBeam->GetStartPitch(), least);
    EXPECT_GE(pBeam->GetEndPitch(), least);
    EXPECT_EQ(pBeam->GetStartPitch() & PITCH_POS_STAFF_MASK, PITCH_POS_OWN_STAFF);
}

TEST_F(BeamTest, DraggingAnEndRecordsOneStepAndUndoRestoresIt)
{
    CBeamChunkData* pBeam = Beam({Chord(0, 1000, 5), Chord(0, 6000, 5)});
    const DWORD before = pBeam->GetStartPitch();
    const int steps = m_grid.History().GetUndoCount();
    CDrawnItem handle;
    handle.handleKind = 0;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (DWORD word : {0x08801100u, 0x08801300u, 0x08801500u})
        pBeam->GetPieces()[0]->DragTo(&handle, 0, int(word), T());
    T()->End();
    EXPECT_EQ(pBeam->GetStartPitch(), 0x08801500u);
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pBeam->GetStartPitch(), before);
}

TEST_F(BeamTest, DeletedBeamComesBackWithItsStemsAndHeights)
{
    CStemChunk* pFirst = Chord(0, 1000, 5);
    CStemChunk* pSecond = Chord(1, 6000, 5);
    CBeamChunkData* pBeam = Beam({pFirst, pSecond});
    const DWORD id = pBeam->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBeam->SetEndPitchUndoable(T(), 0x08801700);
    EXPECT_FALSE(pBeam->DeleteUndoable(nullptr, 0));
    EXPECT_TRUE(pBeam->DeleteUndoable(T(), 0));
    T()->End();
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_EQ(pFirst->GetBeam(), nullptr);
    EXPECT_EQ(pSecond->GetBeamPiece(), nullptr);
    EXPECT_EQ(M(1)->FindFirstChunk(MakeTag("bea~")), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Redo());
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CBeamChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    ASSERT_EQ(pBack->GetStemCount(), 2);
    EXPECT_EQ(pFirst->GetBeam(), pBack);
    EXPECT_EQ(pBack->GetStartPitch(), CBeamChunkData::kDefaultPitch);
    EXPECT_EQ(pBack->GetPieces().size(), 2u);
}

TEST_F(BeamTest, ADeletedChordLeavesTheBeamAndOnlyBeamsBindStems)
{
    CStemChunk* pStems[] = {Chord(0, 1000, 5), Chord(0, 6000, 5), Chord(0, 11000, 5)};
    CBeamChunkData* pBeam = Beam({pStems[0], pStems[1], pStems[2]});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pStems[1]->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(pBeam->GetStemCount(), 2);
    // A slur does not bind stems: the atom fails and records nothing.
    CSlurChunkData slur(500);
    Staff()->AttachLongChunkData(&slur);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_FALSE(T()->Execute(new COpLongChunkAssociate(&slur, pStems[0])));
    T()->End();
    Staff()->RemoveLongChunkData(&slur);
    // Splitting after the first stem moves the rest to a new beam.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBeam->SplitAfterUndoable(T(), pStems[0]);
    T()->End();
    EXPECT_EQ(pBeam->GetStemCount(), 1);
    auto* pOther = dynamic_cast<CBeamChunkData*>(pStems[2]->GetBeam());
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pOther, pBeam);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBeam->AbsorbUndoable(T(), pOther);
    T()->End();
    EXPECT_EQ(pBeam->GetStemCount(), 2);
    EXPECT_EQ(pStems[2]->GetBeam(), pBeam);
}

TEST_F(BeamTest, APastedBeamJoinsTheChordsTheMapGivesAtTheirHeight)
{
    CStemChunk* pSources[] = {Chord(0, 1000, 5), Chord(0, 6000, 5)};
    CStemChunk* pTargets[] = {Chord(1, 1000, 5, 0, 0x88006), Chord(1, 6000, 5, 0, 0x88006)};
    CBeamChunkData* pBeam = Beam({pSources[0], pSources[1]});
    CPasteAssociationsMap map;
    map.Associate(pSources[0]->GetId(), pTargets[0]);
    map.Associate(pSources[1]->GetId(), pTargets[1]);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    auto* pCopy = dynamic_cast<CBeamChunkData*>(pBeam->CreateEndsUndoable(Staff(), T(), &map, 0, 0));
    T()->End();
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetStemCount(), 2);
    EXPECT_EQ(pTargets[0]->GetBeam(), pCopy);
    // Two steps higher notes: the heights follow by two steps.
    EXPECT_EQ(pCopy->GetStartPitch(), pBeam->GetStartPitch() + 512);
    EXPECT_EQ(pCopy->GetEndPitch(), pBeam->GetEndPitch() + 512);
}

TEST_F(BeamTest, TupletsAlignWithTheBeamsTheyCover)
{
    struct Case {
        int beamed;       // chords under one beam
        int covered;      // chords the tuplet covers at first
        const char* text;
        size_t members;   // after normalising
    };
    // Most of a beam becomes the whole beam, unless the group is a plain
    // triplet of three.
    const Case cases[] = {{3, 2, "3", 3}, {4, 3, "3", 3}, {4, 3, "5", 4}};
    for (const Case& c : cases) {
        ScoreGrid grid(1, 1);
        CTransaction* pTransaction = grid.Transaction();
        CMeasure* pMeasure = grid.Measure(0, 0);
        std::vector<CStemChunk*> stems;
        for (int i = 0; i < c.beamed; ++i) {
            CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, 1000 + 5000 * i);
            pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            stems.push_back(pTransaction->InsertStem(pEvent, 0, 5));
            pTransaction->InsertNote(stems.back(), 0x88004);
            pTransaction->End();
        }
        CBeamChunkData* pBeam = CreateBeamUndoable(nullptr, pMeasure->GetStaff());
        for (CStemChunk* pStem : stems)
            pBeam->AddStem(pStem);
        CTupletChunkData* pTuplet = CreateTupletUndoable(nullptr, pMeasure, 999, pMeasure, 1001 + 5000 * (c.covered - 1));
        ASSERT_NE(pTuplet, nullptr);
        ASSERT_TRUE(pTuplet->SetRatio(3, 2, CString(c.text)));
        ASSERT_EQ(pTuplet->GetMembers().size(), size_t(c.covered));
        pTuplet->NormalizeToBeams();
        EXPECT_EQ(pTuplet->GetMembers().size(), c.members) << c.beamed << " " << c.covered << " " << c.text;
        EXPECT_EQ(pTuplet->GetVoice(), 0);
        EXPECT_EQ(pTuplet->GetMembers().back(), stems[c.members - 1]);
    }
}

TEST_F(BeamTest, ATupletTakesTheDocumentsBracketStyle)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    for (int i = 0; i < 3; ++i) {
        CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, 1000 + 5000 * i);
        grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        grid.Transaction()->InsertNote(grid.Transaction()->InsertStem(pEvent, 0, 5), 0x88004);
        grid.Transaction()->End();
    }
    CTupletChunkData* pTuplet = CreateTupletUndoable(nullptr, pMeasure, 999, pMeasure, 11001);
    ASSERT_NE(pTuplet, nullptr);
    const auto* pChunk = static_cast<const CTupletChunk*>(pTuplet->GetFirstChunk());
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetBracketStyle(), 0);
    // The Score symbols page keeps "Triplet Angle" in the document's own set.
    grid.Score()->GetDocumentProperties()->SetLocalInt(PROP_TRIPLET_ANGLE, 2);
    EXPECT_EQ(pChunk->GetBracketStyle(), 2);
}

// A group whose chords are one beam is read by its beam and shows its number
// alone; a group the beam runs past, or that only part of it covers, or
// that has no beam, keeps its bracket.
TEST_F(BeamTest, ATupletThatIsOneBeamShowsItsNumberWithoutABracket)
{
    struct Case {
        int chords;    // eighths in the measure
        int beamFrom;  // first and last beamed chord, -1 none
        int beamTo;
        int covered;   // chords the tuplet covers from the first
        bool oneBeam;
    };
    const Case cases[] = {{3, 0, 2, 3, true}, {4, 0, 3, 3, false}, {3, 0, 1, 3, false},
                          {3, -1, -1, 3, false}, {4, 1, 3, 3, false}};
    for (const Case& c : cases) {
        CGraphicEntryPool pool; // outlives the chunks, which give their entries back
        ScoreGrid grid(1, 1);
        CMeasure* pMeasure = grid.Measure(0, 0);
        std::vector<CStemChunk*> stems;
        for (int i = 0; i < c.chords; ++i) {
            CVerticalEventChunk* pEvent = grid.InsertEvent(pMeasure, 1000 + 5000 * i);
            grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
            stems.push_back(grid.Transaction()->InsertStem(pEvent, 0, 5));
            grid.Transaction()->InsertNote(stems.back(), 0x88004);
            grid.Transaction()->End();
        }
        if (c.beamFrom >= 0) {
            CBeamChunkData* pBeam = CreateBeamUndoable(nullptr, pMeasure->GetStaff());
            for (int i = c.beamFrom; i <= c.beamTo; ++i)
                pBeam->AddStem(stems[size_t(i)]);
        }
        CTupletChunkData* pTuplet =
            CreateTupletUndoable(nullptr, pMeasure, 999, pMeasure, 1001 + 5000 * (c.covered - 1));
        ASSERT_NE(pTuplet, nullptr);
        ASSERT_EQ(pTuplet->GetMembers().size(), size_t(c.covered));
        const std::string label = std::to_string(c.chords) + " chords, beam " + std::to_string(c.beamFrom) + "-"
                                  + std::to_string(c.beamTo);
        EXPECT_EQ(pTuplet->IsOneBeam(), c.oneBeam) << label;

        // Drawn: the number, and the bracket's level line only without one beam.
        pTuplet->SetBracketPitch(0, DWORD(FinePos(0x800E)));
        pTuplet->SetBracketPitch(1, DWORD(FinePos(0x800E)));
        auto* pChunk = static_cast<CTupletChunk*>(pTuplet->GetFirstChunk());
        ASSERT_NE(pChunk, nullptr);
        const int index = TakeGraphicEntry(&pool);
        pool[index].Set(pChunk, 2000, 0x8800000, 5000, 0x8801000, 2000);
        StaffDesk desk;
        pChunk->Draw(&desk.dc, &pool[index], DRAW_ACTIVE, 0);
        EXPECT_EQ(desk.CountWritten("3"), 1) << label;
        const QImage& image = desk.Finish();
        const int y = desk.dc.FinePositionToY(FinePos(0x800E));
        EXPECT_EQ(InkRunsInRow(image, y + 1, desk.X(2100), desk.X(2900)).empty(), c.oneBeam) << label;
    }
}

TEST(BeamFileTest, ABeamOverABarlineLoadsAsTwoPiecesWithCollinearStemEnds)
{
    std::vector<Bytes> saved;
    for (const char* pszName : {"score-beam-across-barline", "score-beam-unsorted"}) {
        CQuavermill4Doc document;
        document.SetScore(new CScore);
        document.CreateTransaction();
        const Bytes bytes = FixtureBytes(pszName);
        CRozWriter source;
        source.WriteBytes(bytes.data(), int(bytes.size()));
        CRozReader reader(source, &document);
        ASSERT_TRUE(document.GetScore()->OpenRoz(&document, &reader)) << pszName;
        CStaff* pStaff = document.GetScore()->GetPart(0)->GetSystemManager()->GetStaff(0);
        ASSERT_EQ(pStaff->GetLongChunks().size(), 1u);
        auto* pBeam = dynamic_cast<CBeamChunkData*>(pStaff->GetLongChunks()[0]);
        ASSERT_NE(pBeam, nullptr);
        ASSERT_EQ(pBeam->GetStemCount(), 3) << pszName;
        ASSERT_EQ(pBeam->GetPieces().size(), 2u) << pszName;
        for (CLongChunk* pPiece : pBeam->GetPieces())
            EXPECT_EQ(pPiece->GetTag(), MakeTag("bea~"));
        EXPECT_NE(pBeam->GetPieces()[0]->GetMeasure(), pBeam->GetPieces()[1]->GetMeasure());
        // One straight line from the first stem's end to the last's.
        const int width = pBeam->GetTotalWidth();
        const int first = pBeam->GetPieces()[0]->GetPieceRight() - pBeam->GetPieces()[0]->GetPieceLeft();
        const auto* pMiddle = dynamic_cast<const CStemChunk*>(pBeam->GetStems()[1]);
        ASSERT_NE(pMiddle, nullptr) << pszName;
        EXPECT_EQ(BeamedEnd(pBeam->GetStems()[0]), 0x08801200);
        EXPECT_EQ(BeamedEnd(pBeam->GetStems()[2]), 0x08801600);
        EXPECT_EQ(BeamedEnd(pMiddle), 0x08801200 + int(double(first + pMiddle->GetStemX(-1)) * 0x400 / width));
        CRozWriter writer;
        ASSERT_TRUE(document.GetScore()->Write(&writer, false));
        saved.push_back(WrittenBytes(writer));
        // Pieces are never stored.
        const BYTE pieceTag[] = {'b', 'e', 'a', '~'};
        EXPECT_EQ(std::search(saved.back().begin(), saved.back().end(), std::begin(pieceTag), std::end(pieceTag)),
                  saved.back().end());
    }
    // The stems are saved in their order along the staff.
    EXPECT_EQ(saved[0], saved[1]);
}
