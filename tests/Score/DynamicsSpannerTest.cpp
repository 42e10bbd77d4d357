// Crescendos and hairpins: the chords they cover, the velocities their
// per-mille factors give, their records of every version gate, deletion
// with undo, the hairpin's handles and the paste of both.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Crescendo.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// One staff of three measures, enough for a spanner that crosses a barline and for a paste that is
// carried into the last measure. The helpers wrap each insertion in an operation of its own.
class DynamicsSpannerTest : public ::testing::Test {
protected:
    DynamicsSpannerTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStaff* Staff() { return M(0)->GetStaff(); }
    // Enters a chord of one note with the given velocity. A chord at a place that already has an
    // event joins that event, so two voices can sound together at one x, as the test of covered
    // voices needs.
    CStemChunk* Chord(int nSystem, int x, int nVoice = 0, int nVelocity = 85)
    {
        CVerticalEventChunk* pEvent = M(nSystem)->FindEventAtX(x, false, false);
        if (pEvent == nullptr)
            pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, 4);
        if (CNoteChunk* pNote = pStem != nullptr ? T()->InsertNote(pStem, 0x88004) : nullptr)
            pNote->SetVelocityUndoable(T(), nVelocity);
        T()->End();
        return pStem;
    }
    // Creates a spanner between two places and casts it to the type asked for. The result is null
    // when creation fails or when the tag does not belong to Data, so the tests assert it before
    // use.
    template <class Data>
    Data* Spanner(DWORD nTag, int nSubtype, int nFirst, int x1, int nLast, int x2)
    {
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CLongChunkData* pData = T()->CreateDynamicsSpannerUndoable(M(nFirst), x1, M(nLast), x2, nTag, nSubtype);
        T()->End();
        return dynamic_cast<Data*>(pData);
    }
    CCrescendoChunkData* Crescendo(int nSubtype, int nFirst, int x1, int nLast, int x2)
    {
        return Spanner<CCrescendoChunkData>(TAG_CRESCENDO, nSubtype, nFirst, x1, nLast, x2);
    }
    CHairpinChunkData* Hairpin(int nSubtype, int nFirst, int x1, int nLast, int x2)
    {
        return Spanner<CHairpinChunkData>(TAG_HAIRPIN, nSubtype, nFirst, x1, nLast, x2);
    }
    // A spanner hands out its ends as plain chunks. Position, x and measure belong to
    // CMeasureChunk, hence the cast.
    static CMeasureChunk* Marker(CChunk* pChunk) { return dynamic_cast<CMeasureChunk*>(pChunk); }
    // Only meaningful right after the operation under test, since each later one becomes the
    // current operation.
    int LastLabel() { return m_grid.History().GetCurrentOperation()->GetLabelId(); }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(DynamicsSpannerTest, NewSpannersTakeTheApplicationsPercentagesTimesTen)
{
    CCrescendoChunkData* pCrescendo = Crescendo(DYNAMICS_LOUDER, 0, 1000, 0, 20000);
    CHairpinChunkData* pDecrescendo = Hairpin(DYNAMICS_SOFTER, 1, 1000, 1, 20000);
    ASSERT_NE(pCrescendo, nullptr);
    ASSERT_NE(pDecrescendo, nullptr);
    // Louder runs from 70 to 130 per cent, stored per mille as 700 and 1300. Softer takes the same
    // two values the other way round.
    EXPECT_EQ(pCrescendo->GetBeginPermill(), 700);
    EXPECT_EQ(pCrescendo->GetEndPermill(), 1300);
    EXPECT_EQ(pDecrescendo->GetBeginPermill(), 1300);
    EXPECT_EQ(pDecrescendo->GetEndPermill(), 700);
    // The default height differs by kind: the written word and the wedge do not start from the
    // same value. It is the height that SetPitchesUndoable changes in the tests below.
    EXPECT_EQ(pCrescendo->GetValue(), 0x08801000);
    EXPECT_EQ(pDecrescendo->GetValue(), 0x08801300);
    EXPECT_EQ(pDecrescendo->GetProperty0(), 512);
}

TEST_F(DynamicsSpannerTest, VelocitiesArePerMilleOfTheFirstCoveredNoteLimitedTo127)
{
    CCrescendoChunkData* pEmpty = Crescendo(DYNAMICS_LOUDER, 1, 1000, 1, 20000);
    ASSERT_NE(pEmpty, nullptr);
    // No chord: the reference is 85.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // With the reference 85, 1000 per mille gives 85, and 1500 gives 127.5, which is held to 127,
    // the highest velocity.
    ASSERT_TRUE(pEmpty->SetBeginEndUndoable(T(), 1000, 1500));
    T()->End();
    EXPECT_EQ(pEmpty->GetBeginVelocity(), 85);
    EXPECT_EQ(pEmpty->GetEndVelocity(), 127);

    // The first covered chord has 100 and the second 40. Only the first counts: 700 per mille of
    // 100 is 70, while 1300 would be 130.
    Chord(0, 2000, 0, 100);
    Chord(0, 9000, 0, 40);
    CCrescendoChunkData* pCrescendo = Crescendo(DYNAMICS_LOUDER, 0, 1000, 0, 20000);
    ASSERT_NE(pCrescendo, nullptr);
    ASSERT_EQ(pCrescendo->GetChords().size(), 2u);
    EXPECT_EQ(pCrescendo->GetBeginVelocity(), 70);
    EXPECT_EQ(pCrescendo->GetEndVelocity(), 127); // 130 limited
    // The reference follows the first note when it changes.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The velocities are derived from the note and not stored at creation: with 50 the same
    // factors give 35 and 65.
    pCrescendo->GetChords().front()->GetNotes().front()->SetVelocityUndoable(T(), 50);
    T()->End();
    EXPECT_EQ(pCrescendo->GetBeginVelocity(), 35);
    EXPECT_EQ(pCrescendo->GetEndVelocity(), 65);
    // No direct path: without a transaction nothing changes.
    EXPECT_FALSE(pCrescendo->SetBeginEndUndoable(nullptr, 1, 2));
    EXPECT_EQ(pCrescendo->GetBeginPermill(), 700);
}

TEST_F(DynamicsSpannerTest, ASpannerCoversTheChordsOfItsVoiceBetweenItsMarkers)
{
    // The spanner will run from 1000 to 20000, so the chords at 500 and 25000 lie just outside on
    // either side. The two at 2000 share an event in voices 0 and 1.
    CStemChunk* pBefore = Chord(0, 500);
    CStemChunk* pFirst = Chord(0, 2000);
    CStemChunk* pSecond = Chord(0, 2000, 1);
    CStemChunk* pThird = Chord(0, 9000, 1);
    CStemChunk* pAfter = Chord(0, 25000);
    CHairpinChunkData* pHairpin = Hairpin(DYNAMICS_LOUDER, 0, 1000, 0, 20000);
    ASSERT_NE(pHairpin, nullptr);
    EXPECT_EQ(pHairpin->GetPieces().size(), 1u);
    // A new spanner covers every voice. The chords come in order of place, and within one event in
    // order of voice.
    EXPECT_EQ(pHairpin->GetChords(), (std::vector<CStemChunk*>{pFirst, pSecond, pThird}));
    EXPECT_TRUE(pBefore->GetDynamics().empty());
    EXPECT_TRUE(pAfter->GetDynamics().empty());
    ASSERT_EQ(pSecond->GetDynamics().size(), 1u);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pHairpin->SetVoiceUndoable(T(), 1));
    T()->End();
    // The link is kept on both sides: a chord that is no longer covered drops out of the spanner's
    // list, and the spanner drops out of the chord's.
    EXPECT_EQ(pHairpin->GetChords(), (std::vector<CStemChunk*>{pSecond, pThird}));
    EXPECT_TRUE(pFirst->GetDynamics().empty());
    // A voice only a damaged file holds covers nothing.
    pHairpin->SetVoice(7);
    pHairpin->Recalc();
    EXPECT_TRUE(pHairpin->GetChords().empty());
    // -1 stands for every voice, so the three chords are covered again before one is deleted below
    // and two remain.
    pHairpin->SetVoice(-1);
    pHairpin->Recalc();
    // A chord that goes leaves the spanner; the spanner that goes leaves its chords.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pThird->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(pHairpin->GetChords().size(), 2u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_TRUE(pHairpin->DeleteUndoable(T(), 0));
    T()->End();
    EXPECT_TRUE(pFirst->GetDynamics().empty());
}

TEST_F(DynamicsSpannerTest, DeletedCrescendoComesBackWithTheUsersValues)
{
    Chord(0, 3000);
    // The ends lie in measures 0 and 1, and a spanner has one piece in each measure it touches,
    // hence the two pieces expected here and after the undo.
    CCrescendoChunkData* pCrescendo = Crescendo(DYNAMICS_LOUDER, 0, 2000, 1, 5000);
    ASSERT_NE(pCrescendo, nullptr);
    const DWORD id = pCrescendo->GetId();
    EXPECT_EQ(pCrescendo->GetPieces().size(), 2u);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // None of these values is what a new crescendo gets (700, 1300, every voice, no text, shown),
    // so a deletion that forgot to save one would show up after the undo.
    pCrescendo->SetBeginEndUndoable(T(), 500, 1800);
    pCrescendo->SetVoiceUndoable(T(), 0);
    pCrescendo->SetPitchesUndoable(T(), 0x08801500);
    pCrescendo->SetUncommonNameUndoable(T(), "cresc. molto");
    pCrescendo->SetHiddenUndoable(T(), true);
    T()->End();

    EXPECT_TRUE(pCrescendo->DeleteUndoable(T(), 0));
    EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_CRESCENDO);
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    // The piece in the second measure must go with the spanner; one left behind would belong to
    // data that no longer exists.
    EXPECT_EQ(M(1)->FindFirstChunk(MakeTag("cre~")), nullptr);
    // One undo restores the data, both ends, the pieces and the settings. The object is looked up
    // again by its id, and the covered chord is found anew.
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CCrescendoChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetSubtype(), DYNAMICS_LOUDER);
    EXPECT_EQ(pBack->GetBeginPermill(), 500);
    EXPECT_EQ(pBack->GetEndPermill(), 1800);
    EXPECT_EQ(pBack->GetVoice(), 0);
    EXPECT_EQ(pBack->GetValue(), 0x08801500);
    EXPECT_EQ(pBack->GetUncommonName(), CString("cresc. molto"));
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_EQ(pBack->GetPieces().size(), 2u);
    EXPECT_EQ(pBack->GetChords().size(), 1u);
}

TEST_F(DynamicsSpannerTest, DeletedHairpinComesBackWithItsOpening)
{
    CHairpinChunkData* pHairpin = Hairpin(DYNAMICS_SOFTER, 0, 2000, 0, 9000);
    ASSERT_NE(pHairpin, nullptr);
    const DWORD id = pHairpin->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The opening 900 replaces the default 512. Only the hairpin uses this property for its wedge,
    // so the crescendo test does not cover it.
    pHairpin->SetProperty0Undoable(T(), 900);
    pHairpin->SetPitchesUndoable(T(), 0x08800400);
    pHairpin->SetBeginEndUndoable(T(), 1100, 900);
    T()->End();
    EXPECT_TRUE(pHairpin->DeleteUndoable(T(), 0));
    EXPECT_EQ(LastLabel(), IDS_UNDO_DELETE_DECRESCENDO);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CHairpinChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetSubtype(), DYNAMICS_SOFTER);
    EXPECT_EQ(pBack->GetProperty0(), 900);
    EXPECT_EQ(pBack->GetValue(), 0x08800400);
    EXPECT_EQ(pBack->GetBeginPermill(), 1100);
    EXPECT_EQ(pBack->GetEndPermill(), 900);
    // Redo must find the hairpin that the undo brought back, which works only if that one carries
    // the same id.
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
}

TEST_F(DynamicsSpannerTest, SubtypesGiveToolsAndLabels)
{
    // Any subtype but 1 is a decrescendo for tools and labels.
    struct Case {
        DWORD tag;
        int subtype;
        int tool;
        int label;
    };
    const Case cases[] = {
        {TAG_CRESCENDO, 1, ID_TOOL_CRESCENDO, IDS_UNDO_DELETE_CRESCENDO},
        {TAG_CRESCENDO, 5, ID_TOOL_DECRESCENDO, IDS_UNDO_DELETE_DECRESCENDO},
        {TAG_HAIRPIN, 1, ID_TOOL_HAIRPIN_OPENING, IDS_UNDO_DELETE_CRESCENDO},
        {TAG_HAIRPIN, 2, ID_TOOL_HAIRPIN_CLOSING, IDS_UNDO_DELETE_DECRESCENDO},
    };
    for (const Case& c : cases) {
        // The common base type serves for both tags, as only what crescendos and hairpins share is
        // asked for.
        auto* pData = Spanner<CDynamicCommonChunkData>(c.tag, c.subtype, 0, 1000, 0, 9000);
        ASSERT_NE(pData, nullptr);
        ASSERT_NE(pData->GetFirstChunk(), nullptr);
        EXPECT_EQ(pData->GetFirstChunk()->GetToolId(nullptr), c.tool) << c.subtype;
        // The filter takes every dynamics spanner as one group: the hairpin tool matches a written
        // crescendo too, whereas the legato tool matches neither.
        EXPECT_TRUE(pData->GetFirstChunk()->MatchesFilter(nullptr, 0x40, ID_TOOL_HAIRPIN_OPENING, 0));
        EXPECT_FALSE(pData->GetFirstChunk()->MatchesFilter(nullptr, 0x40, ID_TOOL_LEGATO, 0));
        // Deleting inside the loop puts the label under test on top of the history and leaves the
        // staff empty for the next case.
        EXPECT_TRUE(pData->DeleteUndoable(T(), 0));
        EXPECT_EQ(LastLabel(), c.label) << c.subtype;
    }
}

TEST_F(DynamicsSpannerTest, HairpinHandlesShapeTheWedge)
{
    CHairpinChunkData* pHairpin = Hairpin(DYNAMICS_LOUDER, 0, 2000, 0, 20000);
    ASSERT_NE(pHairpin, nullptr);
    CLongChunk* pPiece = pHairpin->GetFirstChunk();
    ASSERT_NE(pPiece, nullptr);
    const int s = 600;
    CGraphicEntryPool entries;
    std::vector<int> placed;
    pPiece->Place(&entries, 0, s, &placed, 0);
    ASSERT_EQ(placed.size(), 1u);
    const ChunkGraphicEntry& entry = entries[placed[0]];
    // The opening is measured from the middle line to one arm, so the open end is twice as high:
    // 1024 for the default 512.
    EXPECT_EQ(entry.top - entry.bottom, 2 * 512);
    // The entry reaches past the end marker by nine eighths of the scale, here 675.
    EXPECT_EQ(entry.right, Marker(pHairpin->GetEnd())->GetX() + s * 9 / 8);
    CHandlePool handles;
    std::vector<int> indices;
    pPiece->AddHitItems(&handles, &indices, &entries[placed[0]]);
    // The closed start, then the open end above and below the line.
    ASSERT_EQ(indices.size(), 3u);
    EXPECT_EQ(handles[indices[0]].handleKind, 5u);
    EXPECT_EQ(handles[indices[1]].handleKind, 26u);
    EXPECT_EQ(handles[indices[2]].handleKind, 42u);
    // Handle 42 is the lower arm: its height is the line's value less the opening. Handle 26
    // belongs to the arm above.
    EXPECT_EQ(int(handles[indices[2]].anchorY), 0x08801300 - 512);

    // Handle 42 dragged 300 below the line: opening 300, the end moves.
    CDrawnItem lower = handles[indices[2]];
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // spare[0] is added to x because DragTo takes it off again, so the end marker lands exactly on
    // 10000.
    pPiece->DragTo(&lower, 10000 + lower.spare[0], 0x08801300 - 300, T());
    T()->End();
    EXPECT_EQ(pHairpin->GetProperty0(), 300);
    EXPECT_EQ(Marker(pHairpin->GetEnd())->GetPosition(), 10000);
    // An opening never closes below 128.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The lower arm is pulled 20 above the line, which would turn the wedge inside out. The
    // opening is held at 128 instead.
    pPiece->DragTo(&lower, 10000 + lower.spare[0], 0x08801300 + 20, T());
    T()->End();
    EXPECT_EQ(pHairpin->GetProperty0(), 128);
    // The loop runs over a copy because unregistering changes the piece's own list. The handle and
    // entry pools are locals and end before the piece does, so the piece must let go of both here.
    for (int index : std::vector<int>(pPiece->GetHitItems()))
        pPiece->UnregisterHitItem(index, false);
    pPiece->ClearDrawnItems();
}

TEST_F(DynamicsSpannerTest, APasteCarriesMarkersIntoTheFollowingMeasures)
{
    // With the shift of 40000 the start comes to 48192, which is one measure width of 32768 and
    // 15424 more.
    CCrescendoChunkData* pCrescendo = Crescendo(DYNAMICS_SOFTER, 0, 8192, 0, 9000);
    ASSERT_NE(pCrescendo, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pCrescendo->SetUncommonNameUndoable(T(), "dim.");
    pCrescendo->SetBeginEndUndoable(T(), 1234, 567);
    T()->End();
    struct Case {
        int target;
        int measure;
    };
    // Into the next measure; at the staff's last measure the place still
    // drops by one measure width.
    for (const Case c : {Case{1, 2}, Case{2, 2}}) {
        CPasteAssociationsMap map;
        // Tells the paste which measure takes the place of the source measure. Both ends lie in
        // measure 0, so a single association is enough.
        map.AssociateMeasure(M(0)->GetId(), 0, M(c.target));
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        auto* pCopy = dynamic_cast<CCrescendoChunkData*>(pCrescendo->CreateEndsUndoable(Staff(), T(), &map, 0, 40000));
        T()->End();
        ASSERT_NE(pCopy, nullptr);
        // From target 1 the marker moves on to measure 2. From target 2 there is no following
        // measure, so it stays there, but its position is reduced to 15424 all the same.
        EXPECT_EQ(Marker(pCopy->GetStart())->GetMeasure(), M(c.measure));
        EXPECT_EQ(Marker(pCopy->GetStart())->GetPosition(), 15424);
        EXPECT_EQ(pCopy->GetSubtype(), DYNAMICS_SOFTER);
        EXPECT_EQ(pCopy->GetUncommonName(), CString("dim."));
        EXPECT_EQ(pCopy->GetBeginPermill(), 1234);
        EXPECT_EQ(pCopy->GetEndPermill(), 567);
    }
    // A marker's measure missing from the map: nothing is pasted.
    CPasteAssociationsMap empty;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(pCrescendo->CreateEndsUndoable(Staff(), T(), &empty, 0, 0), nullptr);
    T()->End();
}

class DynamicsRecordsTest : public LoadedRecordsTest {};

TEST_F(DynamicsRecordsTest, OlderRecordsLoadWithTheirVersionsDefaults)
{
    // One fixture from before the voice and the text were stored, and one with both. The velocity
    // is the one at the start of the spanner, worked out from its first covered note.
    struct Case {
        const char* fixture;
        int voice;
        size_t chords;
        const char* text;
        int velocity;
    };
    // Before 524 every voice; before 586 velocity bytes 64 and 100 are per
    // mille of 85 (752 and 1176); before 577 no text.
    for (const Case& c : {Case{"crescendo-part-523", -1, 3, "", 75}, Case{"crescendo-part-577", 1, 1, "cresc. poco", 64}}) {
        // Both fixtures use the same ids, so the first one's records have to go before the next
        // load, or Find could return the old crescendo.
        DeleteRecordTrees(&m_objects);
        Load(c.fixture, ROZ_CURRENT_VERSION, true);
        auto* pData = Find<CCrescendoChunkData>(40);
        ASSERT_NE(pData, nullptr) << c.fixture;
        EXPECT_EQ(pData->GetVoice(), c.voice);
        EXPECT_EQ(pData->GetSubtype(), DYNAMICS_LOUDER);
        // The old byte is divided by 85 and cut off: 64 * 1000 / 85 is 752.9 and gives 752, and
        // 100 gives 1176. The velocity below is rounded instead: 752 per mille of 85 is 63.92 and
        // gives 64.
        EXPECT_EQ(pData->GetBeginPermill(), 752);
        EXPECT_EQ(pData->GetEndPermill(), 1176);
        EXPECT_EQ(pData->GetChords().size(), c.chords);
        EXPECT_EQ(pData->GetUncommonName(), CString(c.text));
        // 752 per mille of the first covered note's 100 (voice 0) or 85.
        EXPECT_EQ(pData->GetBeginVelocity(), c.velocity);
    }
}
