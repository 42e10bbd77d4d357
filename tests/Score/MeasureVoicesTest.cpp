// Automatic beaming by beat groups, spreading and merging selected voices,
// and pasting a measure into another.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Score/Beam.h"
#include "Score/Breath.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Rest.h"
#include "Score/Stem.h"
#include "Score/TempoRubato.h"
#include "Score/Text.h"
#include "Score/TimeSignature.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv;
using namespace qv::test;

namespace {

// Exercises edits that work on a whole measure: beaming by beat groups, spreading and merging
// voices, pasting, committing a selection and bulk changes to lyrics, layers, texts and rubatos.
// The fixture holds a small score whose measures follow one another in one staff, and its helpers
// fill them with chords, meters or stacks of rests. Edits marked undoable run between Begin and
// End of the grid's transaction, and a closed transaction is what one Undo takes back. Selection
// tests first set pending marks on voices or measures, which the edit or the commit then reads.
constexpr int kMeasureVoicesQuarter = 4;
constexpr int kMeasureVoicesEighth = 5;

class MeasureVoicesTest : public ::testing::Test {
protected:
    // One staff with three measures, one per system, so M(0), M(1) and M(2) are neighbours along
    // the staff. The paste tests depend on that to see content run on into the next measure or
    // past the last one.
    MeasureVoicesTest()
        : m_grid(1, 3)
    {
    }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CTransaction* T() { return m_grid.Transaction(); }
    // Adds the meter to the first system in a transaction of its own. Call it outside an open
    // Begin/End pair and before AutoBeam, because the meter decides the beam groups.
    void Meter(int nNumerator, int nDenominator)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CTimeSignatureChunk* pTime = T()->InsertTimeSignature(m_grid.System(0), m_grid.NewId());
        pTime->ChangeUndoable(T(), nNumerator, nDenominator, false);
        T()->End();
    }
    // Chords of one note each, one after the other in the slot.
    std::vector<CStemChunk*> Chords(CMeasure* pMeasure, const std::vector<int>& codes, int nSlot = 0,
                                    bool bGrace = false)
    {
        // Handles are returned in insertion order, which is also time order, so tests can address
        // chords by index and BeamSizes can report beams from left to right.
        std::vector<CStemChunk*> chords;
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        // After the events there are.
        int x = 500 + 3000 * int(pMeasure->CountEvents());
        for (int code : codes) {
            CVerticalEventChunk* pEvent = T()->InsertVerticalEvent(pMeasure, x);
            if (bGrace)
                pEvent->SetGraceKindUndoable(T(), GRACE_ACCIACCATURA);
            CStemChunk* pChord = T()->InsertStem(pEvent, nSlot, code);
            T()->InsertNote(pChord, 0x88004);
            chords.push_back(pChord);
            x += 3000;
        }
        T()->End();
        return chords;
    }
    // The stem counts of the beams over the chords, in chord order.
    static std::vector<int> BeamSizes(const std::vector<CStemChunk*>& chords)
    {
        // Unbeamed chords add nothing, so an empty result means that none of the chords has a
        // beam.
        std::vector<int> sizes;
        // Chords under one beam share the same object, so remembering the pointers counts each
        // beam once. Eight eighths in pairs give four entries, not eight. The size comes from the
        // beam itself and would also include stems missing from the list.
        std::set<const CLongChunkData*> seen;
        for (const CStemChunk* pChord : chords) {
            const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
            if (pBeam != nullptr && seen.insert(pBeam).second)
                sizes.push_back(pBeam->GetStemCount());
        }
        return sizes;
    }
    // The whole pass is one transaction, so a single Undo removes all the beams it made.
    void AutoBeam(CMeasure* pMeasure)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pMeasure->AutoBeamUndoable(T());
        T()->End();
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(MeasureVoicesTest, FourFourEighthsAreBeamedInPairs)
{
    Meter(4, 4);
    // Eight eighths fill the 4/4 measure. A group is a quarter long and holds two of them, hence
    // four beams of two.
    const std::vector<CStemChunk*> chords = Chords(M(0), std::vector<int>(8, kMeasureVoicesEighth));
    AutoBeam(M(0));
    EXPECT_EQ(BeamSizes(chords), (std::vector<int>{2, 2, 2, 2}));
    // Takes back only the beaming step; the chords were inserted in an earlier one, so their
    // pointers can still be read.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_TRUE(BeamSizes(chords).empty());
}

TEST_F(MeasureVoicesTest, SixEightEighthsAreBeamedInThrees)
{
    Meter(6, 8);
    // In 6/8 the group is three eighths long, so six eighths give two beams of three rather than
    // three pairs.
    const std::vector<CStemChunk*> chords = Chords(M(0), std::vector<int>(6, kMeasureVoicesEighth));
    AutoBeam(M(0));
    EXPECT_EQ(BeamSizes(chords), (std::vector<int>{3, 3}));
}

TEST_F(MeasureVoicesTest, QuartersSplitRunsAndBeamedOrLonelyChordsStayAsTheyAre)
{
    Meter(2, 2); // groups of a half note
    // First half: an eighth, a quarter, an eighth; second half: a beamed
    // pair, then two eighths.
    const std::vector<CStemChunk*> chords =
        Chords(M(0), {kMeasureVoicesEighth, kMeasureVoicesQuarter, kMeasureVoicesEighth, kMeasureVoicesEighth, kMeasureVoicesEighth, kMeasureVoicesEighth, kMeasureVoicesEighth});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // A beam made by hand over the first two eighths of the second half. Automatic beaming has to
    // leave it alone and must not draw the following eighths into it.
    CBeamChunkData* pOwn = CreateBeamUndoable(T(), M(0)->GetStaff());
    pOwn->AssociateUndoable(T(), chords[3]);
    pOwn->AssociateUndoable(T(), chords[4]);
    T()->End();
    AutoBeam(M(0));
    // Chord 0 is cut off by the quarter, which can't be beamed itself. Chord 2 ends the first half
    // (1/8 + 1/4 + 1/8 = 1/2), so the group boundary keeps it from the chords after it. A run of
    // one gets no beam.
    for (int i : {0, 1, 2})
        EXPECT_EQ(chords[size_t(i)]->GetBeam(), nullptr) << i;
    EXPECT_EQ(chords[3]->GetBeam(), pOwn);
    EXPECT_EQ(pOwn->GetStemCount(), 2);
    ASSERT_NE(chords[5]->GetBeam(), nullptr);
    EXPECT_NE(chords[5]->GetBeam(), pOwn);
    // The two sizes are the beam made by hand and the new one over chords 5 and 6.
    EXPECT_EQ(BeamSizes(chords), (std::vector<int>{2, 2}));
}

TEST_F(MeasureVoicesTest, GraceEighthsStartARunOfTheirOwn)
{
    Meter(4, 4);
    // The grace pair goes in first and stands directly before the main pair in the same slot, so
    // only the change of kind can separate the two runs.
    const std::vector<CStemChunk*> grace = Chords(M(0), {kMeasureVoicesEighth, kMeasureVoicesEighth}, 0, true);
    const std::vector<CStemChunk*> main = Chords(M(0), {kMeasureVoicesEighth, kMeasureVoicesEighth});
    AutoBeam(M(0));
    ASSERT_NE(grace[0]->GetBeam(), nullptr);
    EXPECT_EQ(grace[0]->GetBeam(), grace[1]->GetBeam());
    ASSERT_NE(main[0]->GetBeam(), nullptr);
    EXPECT_EQ(main[0]->GetBeam(), main[1]->GetBeam());
    EXPECT_NE(grace[0]->GetBeam(), main[0]->GetBeam());
}

TEST_F(MeasureVoicesTest, RebeamingReplacesABeamLeftWithOneChord)
{
    Meter(4, 4);
    const std::vector<CStemChunk*> chords = Chords(M(0), {kMeasureVoicesEighth, kMeasureVoicesEighth});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Sets up a beam with a single stem. Chord 0 therefore already has a beam when rebeaming
    // starts, and the pass must replace it to join both chords.
    CBeamChunkData* pLonely = CreateBeamUndoable(T(), M(0)->GetStaff());
    pLonely->AssociateUndoable(T(), chords[0]);
    T()->End();
    ASSERT_EQ(chords[0]->GetBeam(), pLonely);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(0)->RebeamUndoable(T());
    T()->End();
    ASSERT_NE(chords[0]->GetBeam(), nullptr);
    EXPECT_EQ(chords[0]->GetBeam(), chords[1]->GetBeam());
    EXPECT_EQ(BeamSizes(chords), (std::vector<int>{2}));
}

// A meter no one can count with (0/0 or a beat shorter than a tick), as a
// damaged file holds it before the load drops it, groups by quarters
// instead of dividing by zero.
TEST(BeamGroupTest, ADamagedMeterGroupsByQuarters)
{
    auto pReader = FixtureReader("time-signatures-damaged");
    ASSERT_NE(pReader, nullptr);
    CScoreObjectList objects;
    ASSERT_TRUE(CreateScoreObjects(&objects, pReader.get()));
    int damaged = 0;
    for (CScoreObject* pObject : objects) {
        auto* pTime = dynamic_cast<CTimeSignatureChunk*>(pObject);
        // Skips everything but meters that can't be counted with. A zero numerator is enough to
        // qualify, so the beat length is asked for only when the numerator is not zero.
        if (pTime == nullptr || (pTime->GetNumerator() != 0 && pTime->GetBeatLength() != 0))
            continue;
        ++damaged;
        EXPECT_EQ(CMeasure::GetBeamGroupLength(pTime), 43008) << pTime->GetId();
    }
    // Guards against a loop that finds nothing and passes unnoticed. In the second meter 0x2A001
    // is 172033, one more than the 172032 ticks of four quarters (4 * 43008), so its beat comes to
    // less than one tick.
    EXPECT_EQ(damaged, 2); // 0/0 and 4/0x2A001
    // No meter at all falls back to the same quarter length.
    EXPECT_EQ(CMeasure::GetBeamGroupLength(nullptr), 43008);
    DeleteRecordTrees(&objects);
}

// ------------------------------------------------------------- spreading

namespace {

// An event with rests in the given slots, the ones listed as selected pending.
CVerticalEventChunk* Stack(ScoreGrid& grid, CMeasure* pMeasure, int x, std::vector<int> filled,
                           std::vector<int> selected)
{
    // Each call is an undo step of its own. An empty slot list leaves an event without voices,
    // which the spreading test needs.
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CVerticalEventChunk* pEvent = grid.Transaction()->InsertVerticalEvent(pMeasure, x);
    for (int slot : filled) {
        CRestChunk* pRest = grid.Transaction()->InsertRest(pEvent, slot, kMeasureVoicesQuarter);
        if (std::find(selected.begin(), selected.end(), slot) != selected.end())
            pRest->SetPendingSelected();
    }
    grid.Transaction()->End();
    return pEvent;
}

// One number per event in the order the measure collects them, so a list such as {1, 2, 0} shows
// both how many events there are and how the voices are spread over them.
std::vector<int> VoiceCounts(const CMeasure* pMeasure)
{
    std::vector<int> counts;
    for (CVerticalEventChunk* pEvent : pMeasure->CollectEvents())
        counts.push_back(pEvent->CountVoices(false));
    return counts;
}

} // namespace

TEST_F(MeasureVoicesTest, SpreadingPullsSelectedStackedVoicesApartInOneStep)
{
    // Nothing at all, then events that stay: one voice selected alone, two
    // voices none selected.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Spreading in an empty measure must neither fail nor create an event.
    M(1)->SpreadSelectedVoicesUndoable(T());
    T()->End();
    EXPECT_TRUE(M(1)->GetChunks().empty());

    Stack(m_grid, M(0), 0, {0}, {0});
    Stack(m_grid, M(0), 300, {0, 1}, {1});
    Stack(m_grid, M(0), 600, {0, 1}, {});
    Stack(m_grid, M(0), 900, {0, 1}, {0, 1});
    Stack(m_grid, M(0), 1200, {}, {});
    // Read after the setup, since every Stack call adds a step; the difference then counts the
    // spreading alone.
    const int steps = m_grid.History().GetStepCount();
    T()->Begin(IDS_UNDO_VERTICAL_ALIGNMENT);
    M(0)->SpreadSelectedVoicesUndoable(T());
    T()->End();
    EXPECT_EQ(m_grid.History().GetStepCount(), steps + 1);
    // 300 keeps voice 0 and gives voice 1 an event of its own; 900 gives
    // both away and goes; the empty event goes.
    EXPECT_EQ(VoiceCounts(M(0)), (std::vector<int>{1, 1, 1, 2, 1, 1}));
    // One Undo restores the split stacks and also the event without voices, seen as the final 0.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(VoiceCounts(M(0)), (std::vector<int>{1, 2, 2, 2, 0}));
}

TEST_F(MeasureVoicesTest, SelectedSingleVoiceEventsMergeIntoTheFirst)
{
    // All the rests sit in slot 0, so the merge has to find separate places for them in the first
    // event. A count of 3 shows that none was overwritten. The unselected event at 400 stays
    // apart.
    Stack(m_grid, M(0), 100, {0}, {0});
    Stack(m_grid, M(0), 200, {0}, {0});
    Stack(m_grid, M(0), 300, {0}, {0});
    Stack(m_grid, M(0), 400, {0}, {});
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(0)->MergeSelectedEventsUndoable(T());
    T()->End();
    EXPECT_EQ(VoiceCounts(M(0)), (std::vector<int>{3, 1}));
}

// ----------------------------------------------------------------- paste

TEST_F(MeasureVoicesTest, APasteAMeasureOrMoreOnLandsInTheFollowingMeasure)
{
    ScoreGrid clipboard(1, 1);
    CMeasure* pSource = clipboard.Measure(0, 0);
    clipboard.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    clipboard.Transaction()->InsertSimpleMeasureChunk(pSource, TAG_BREATH, 0, 0);
    clipboard.Transaction()->End();
    // The repeat sign and the space of 999 are set on the source only to prove further down that
    // this kind of paste leaves them behind.
    pSource->SetRepeatFlag(true);
    pSource->SetParam(CMeasure::PARAM_SPACE_ABOVE, 999);
    CPasteAssociationsMap map;
    const BYTE options[8] = {1, 0, 0, 0, 0, 0, 0, 0}; // merged, at a place inside
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // A measure spans 32768 positions, so 40000 from the start of M(0) is 40000 - 32768 = 7232 in
    // M(1).
    pSource->PasteInto(M(0), T(), &map, options, 40000);
    T()->End();
    ASSERT_EQ(M(1)->GetChunks().size(), 1U);
    EXPECT_EQ(M(1)->GetChunks().front()->GetPosition(), 7232);
    EXPECT_TRUE(M(0)->GetChunks().empty());
    EXPECT_FALSE(M(1)->GetRepeatLast()); // only a paste at the measure start copies the sign
    EXPECT_EQ(M(1)->GetSpaceAbove(), CMeasure::kDefaultSpace); // no staff settings with these options
    // The map is asked with a position in the source. Position 0 went to 7232 in M(1); position
    // 25536 would reach 7232 + 25536 = 32768, the end of M(1), and so belongs to M(2).
    EXPECT_EQ(map.FindMeasure(pSource->GetId(), 0), M(1));
    EXPECT_EQ(map.FindMeasure(pSource->GetId(), 32768 - 7232), M(2));
    EXPECT_EQ(map.FindStaff(pSource->GetStaff()->GetId()), M(1)->GetStaff());

    // Past the staff's end nothing is pasted.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // An offset of one full measure from the last of the three measures leaves no target.
    pSource->PasteInto(M(2), T(), &map, options, 32768);
    T()->End();
    EXPECT_TRUE(M(2)->GetChunks().empty());
}

TEST_F(MeasureVoicesTest, AWholeMeasurePasteBringsKeyFirstClefAndGeometry)
{
    // The staff's only clef stands in its last measure.
    m_grid.InsertClef(M(2), 0, CClefChunk::TYPE_BASS);
    ScoreGrid clipboard(1, 1);
    CMeasure* pSource = clipboard.Measure(0, 0);
    clipboard.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSource->SetKeySignatureUndoable(clipboard.Transaction(), 2, CKeySignatureChunk::KIND_FLATS, false);
    clipboard.Transaction()->End();
    pSource->SetRepeatFlag(true);
    pSource->SetParam(CMeasure::PARAM_STAFF_SPACE, 700);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // With no options and offset 0 the measure is pasted as a whole, and the repeat sign, the
    // staff space and the key come along. The map is optional and may be null.
    pSource->PasteInto(M(0), T(), nullptr, nullptr, 0);
    T()->End();
    EXPECT_TRUE(M(0)->GetRepeatLast());
    EXPECT_EQ(M(0)->GetStaffSpace(), 700);
    ASSERT_TRUE(M(0)->OwnsKeySignature());
    EXPECT_EQ(M(0)->GetKeySignature()->GetAccidentalCount(), 2);
    // The source was given no clef. The one found here is the staff's own bass clef, moved from
    // M(2) to the start of the pasted measure, which is why M(2) has none afterwards.
    auto* pClef = dynamic_cast<CClefChunk*>(M(0)->FindFirstChunk(TAG_CLEF));
    ASSERT_NE(pClef, nullptr);
    EXPECT_EQ(pClef->GetPosition(), 0);
    EXPECT_EQ(pClef->GetType(), CClefChunk::TYPE_BASS);
    EXPECT_EQ(M(2)->FindFirstChunk(TAG_CLEF), nullptr);
    // The moved clef and the new key belong to the same step as the paste, so one Undo reverts
    // both.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_NE(M(2)->FindFirstChunk(TAG_CLEF), nullptr);
    EXPECT_FALSE(M(0)->OwnsKeySignature());
}

TEST_F(MeasureVoicesTest, AMeasurePendingAsAWholeCommitsEveryChunkAndItsKey)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CSimpleMeasureChunk* pBreath = T()->InsertSimpleMeasureChunk(M(1), TAG_BREATH, 0, 100);
    M(1)->SetKeySignatureUndoable(T(), 1, CKeySignatureChunk::KIND_SHARPS, false);
    T()->End();
    // Marks only the measure; the breath and the key signature get no mark of their own, yet the
    // commit must select both.
    M(1)->SetWholePending();
    EXPECT_TRUE(M(1)->CommitSelection());
    EXPECT_TRUE(pBreath->IsSelected());
    EXPECT_TRUE(M(1)->GetKeySignature()->IsSelected());
    M(1)->ClearWholePending();
    // Commit works the selection out afresh from the pending marks. With the mark gone it
    // deselects what it had selected before and returns false because nothing is left.
    EXPECT_FALSE(M(1)->CommitSelection());
    EXPECT_FALSE(pBreath->IsSelected());
    // A chunk pending on its own selects the measure too.
    pBreath->SetPendingSelected();
    EXPECT_TRUE(M(1)->CommitSelection());
    EXPECT_FALSE(M(1)->GetKeySignature()->IsSelected());
}

// The view's selection takes the voices of the events and the other
// chunks; a measure picked as a whole comes along itself.
TEST_F(MeasureVoicesTest, TheSelectionTakesVoicesChunksAndWholeMeasures)
{
    Meter(3, 4);
    CStemChunk* pChord = Chords(M(0), {kMeasureVoicesQuarter}).front();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(pChord->GetVerticalEvent(), 1, kMeasureVoicesQuarter);
    T()->End();
    CClefChunk* pClef = m_grid.InsertClef(M(0), 20000, 3);
    CTimeSignatureChunk* pTime = M(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);

    CScoreSelection all;
    M(0)->AddAllToSelection(&all);
    // The order counts as well: the meter, then the event's voices by slot, then the clef at
    // 20000. The event itself is not listed, only its voices.
    EXPECT_EQ(std::vector<CChunk*>(all.GetChunks().begin(), all.GetChunks().end()),
              (std::vector<CChunk*>{pTime, pChord, pRest, pClef}));
    EXPECT_EQ(all.GetMeasures().size(), 1u);

    pRest->SetPendingSelected();
    CScoreSelection picked;
    M(0)->AddSelectedToSelection(&picked);
    EXPECT_EQ(std::vector<CChunk*>(picked.GetChunks().begin(), picked.GetChunks().end()),
              (std::vector<CChunk*>{pRest}));
    // A single picked voice does not bring its measure along.
    EXPECT_TRUE(picked.GetMeasures().empty());

    M(0)->SetWholePending();
    CScoreSelection whole;
    M(0)->AddSelectedToSelection(&whole);
    // The rest still has its own pending mark from above, but it is taken once, so the total stays
    // at four.
    EXPECT_EQ(whole.GetChunks().size(), 4u);
    EXPECT_EQ(whole.GetMeasures().size(), 1u);
}

// The measure-wide edits reach every event, text or mark of their kind.
TEST_F(MeasureVoicesTest, BulkEditsOfLyricLinesLayersTextsAndRubatos)
{
    std::vector<CStemChunk*> chords = Chords(M(0), {kMeasureVoicesQuarter, kMeasureVoicesQuarter});
    LyricSyllable syllable;
    syllable.Text = "la";
    syllable.IsEmpty = false;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    for (CStemChunk* pChord : chords)
        pChord->GetVerticalEvent()->SetLyricUndoable(T(), 0, syllable);
    M(0)->InsertLyricLineUndoable(T(), 0);
    T()->End();
    for (CStemChunk* pChord : chords)
        EXPECT_EQ(pChord->GetVerticalEvent()->GetLyricLine(1).Text, "la");
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(0)->DeleteLyricLineUndoable(T(), 0);
    T()->End();
    EXPECT_EQ(chords[1]->GetVerticalEvent()->GetLyricLine(0).Text, "la");

    // Two stacked voices, both selected, exchange their layers.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CRestChunk* pRest = T()->InsertRest(chords[0]->GetVerticalEvent(), 1, kMeasureVoicesQuarter);
    pRest->SetLayerUndoable(T(), 5);
    T()->End();
    chords[0]->SetPendingSelected();
    pRest->SetPendingSelected();
    chords[0]->GetVerticalEvent()->SetPendingSelected();
    // Remembered before the swap, because afterwards the chord no longer has this layer.
    const int chordLayer = chords[0]->GetLayer();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    M(0)->SwapSelectedLayersUndoable(T());
    T()->End();
    EXPECT_EQ(pRest->GetLayer(), chordLayer);
    EXPECT_EQ(chords[0]->GetLayer(), 5);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CTextChunk* pKept = T()->InsertText(M(0), 100);
    CTextChunk* pStyled = T()->InsertText(M(0), 200);
    pStyled->SetStyleUndoable(T(), 3);
    T()->InsertTempoRubato(M(0), 300, T()->NewObjectId(), 50.0);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The map is read as old style to new style. The text with style 0 has no entry and keeps its
    // style.
    M(0)->RemapTextStylesUndoable(T(), {{3, 4}});
    T()->End();
    EXPECT_EQ(pStyled->GetText().GetStyle(), 4);
    EXPECT_EQ(pKept->GetText().GetStyle(), 0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // After the remap only pStyled has style 4, so the reset returns just that text to 0. pKept is
    // the only text with a pending mark and alone receives style 2.
    M(0)->ResetTextStyleUndoable(T(), 4);
    pKept->SetPendingSelected();
    M(0)->SetSelectedTextStyleUndoable(T(), 2);
    EXPECT_TRUE(M(0)->DeleteTempoRubatosUndoable(T()));
    // The result tells whether anything was deleted: the single rubato went with the first call,
    // so the second finds none, even within the same open transaction.
    EXPECT_FALSE(M(0)->DeleteTempoRubatosUndoable(T()));
    T()->End();
    EXPECT_EQ(pStyled->GetText().GetStyle(), 0);
    EXPECT_EQ(pKept->GetText().GetStyle(), 2);
}
