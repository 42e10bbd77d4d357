// Staff editing and walks: deleting a staff with its ossia staves as one
// step, ossia staves made on request and shown where an ossia range runs,
// kind conversions that refuse what is already done, walks across
// barlines, beaming the selection, and the part-wide passes.
#include "Ids/StringIds.h"
#include "Score/Barline.h"
#include "Score/BracketTable.h"
#include "Score/Beam.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Ossia.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Slur.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TempoSymbol.h"
#include "Score/TempoRubato.h"
#include "Score/TimeSignature.h"
#include "LoadedRecords.h"
#include "RozFixtures.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <list>
#include <set>

using namespace qv;
using namespace qv::test;

namespace {

// The ids of the part's stored objects (spanner pieces are made afresh).
std::multiset<DWORD> StaffEditingTreeIds(CPart* pPart)
{
    // The part fills the list itself, and spanner pieces are passed over because undo and redo
    // rebuild them, so their ids need not match a snapshot taken earlier.
    CScoreObjectList objects;
    pPart->CollectObjects(&objects);
    // A multiset keeps count of repeated ids, so an object that undo brings back twice changes the
    // result, where a plain set would hide it.
    std::multiset<DWORD> ids;
    for (CScoreObject* pObject : objects) {
        if (dynamic_cast<CLongChunk*>(pObject) == nullptr)
            ids.insert(pObject->GetId());
    }
    return ids;
}

// Gives the part in its written form. Two equal results mean that undo restored whatever gets
// stored, order included, which the id snapshot alone cannot show.
Bytes StaffEditingWritten(CPart* pPart)
{
    CRozWriter writer;
    pPart->Write(&writer, false);
    return WrittenBytes(writer);
}

// Fixture over a fresh grid of two staves and three columns for each test. Its helpers edit
// through the grid's one transaction, so what they do lands in the history that the tests count
// and undo.
class StaffEditingTest : public ::testing::Test {
protected:
    StaffEditingTest()
        : m_grid(2, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CSystemManager* Manager() { return m_grid.System(0)->GetSystemManager(); }
    // Looks the staff up by its present index on each call. After an insertion or deletion above
    // it the same number means another staff, so tests that change the staves hold on to the
    // pointer instead.
    CStaff* Staff(int n) { return Manager()->GetStaff(n); }
    CPart* Part() { return Manager()->GetOwner(); }
    // Puts a one-note chord at x and returns its stem, or null when the stem is refused. It
    // records steps of its own, so a test must read the undo count after its last call here. In
    // these tests nCode 4 gives a chord that beaming leaves out and 5 one that it takes.
    CStemChunk* Chord(CMeasure* pMeasure, int x, int nCode, int nVoice = 0)
    {
        // The search may answer with an event that does not stand exactly at x, so its position is
        // checked as well. Two voices given the same x thus share one event, while a near miss
        // gets a new one.
        CVerticalEventChunk* pEvent = pMeasure->FindEventAtX(x, false, false);
        if (pEvent == nullptr || pEvent->GetPosition() != x)
            pEvent = m_grid.InsertEvent(pMeasure, x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, nCode);
        if (pStem != nullptr)
            T()->InsertNote(pStem, 0x88004);
        T()->End();
        return pStem;
    }
    // Asks for ossia number n above or below the staff, as one bracketed step. The same call makes
    // the staff or returns the one already there, and gives null when the number is refused; the
    // step is closed in that case too.
    CStaff* NewOssia(CStaff* pStaff, bool bAbove, int n)
    {
        T()->Begin(bAbove ? IDS_UNDO_INSERT_OSSIA_ABOVE : IDS_UNDO_INSERT_OSSIA_BELOW);
        CStaff* pOssia = bAbove ? pStaff->GetOrCreateOssiaAboveUndoable(T(), n, pStaff)
                                : pStaff->GetOrCreateOssiaBelowUndoable(T(), n, pStaff);
        T()->End();
        return pOssia;
    }

    ScoreGrid m_grid;
};

} // namespace

// ------------------------------------------------------------ ossia staves

// Spanners are sought by id on every spanner edit; the staff keeps them by id
// through attaching, removing and a renumbering of ids.
TEST(StaffSpannerIdsTest, SpannersAreFoundByIdThroughAttachRemoveAndRenumbering)
{
    CStaff staff(1);
    auto* pFirst = new CSlurChunkData(10);
    auto* pOther = new CSlurChunkData(11);
    // Carries the id of pFirst on purpose, to fix which of two spanners with one id the lookup
    // returns and that the second takes over once the first is removed.
    auto* pSameId = new CSlurChunkData(10);
    staff.AttachLongChunkData(pFirst);
    EXPECT_EQ(staff.FindLongChunkData(10), pFirst);
    staff.AttachLongChunkData(pOther);
    staff.AttachLongChunkData(pSameId);
    EXPECT_EQ(staff.FindLongChunkData(11), pOther);
    // Of two listed under one id, the first listed is found.
    EXPECT_EQ(staff.FindLongChunkData(10), pFirst);
    staff.RemoveLongChunkData(pFirst);
    EXPECT_EQ(staff.FindLongChunkData(10), pSameId);
    staff.RemoveLongChunkData(pSameId);
    EXPECT_EQ(staff.FindLongChunkData(10), nullptr);
    // The object gets its new id first and the static IdsRenumbered call then announces it. The
    // lookups come after that call: 11 must find nothing and 20 must find the same object.
    pOther->SetId(20);
    CScoreObject::IdsRenumbered();
    EXPECT_EQ(staff.FindLongChunkData(11), nullptr);
    EXPECT_EQ(staff.FindLongChunkData(20), pOther);
    EXPECT_EQ(staff.GetLongChunks(), std::vector<CLongChunkData*>{pOther});
    // Removing a spanner does not delete it, so the two removed ones are freed here. pOther is
    // still listed by the staff and is left alone.
    delete pFirst;
    delete pSameId;
}

// Numbers run without gaps: a number below the count returns the existing ossia, the count itself
// makes the next one, and anything higher is refused. Asking for 3 therefore fails both with no
// ossia below and with two.
TEST_F(StaffEditingTest, OssiaStavesAreMadeNextToTheirStaffAndNumberedOutward)
{
    CStaff* pStaff = Staff(1);
    ASSERT_EQ(NewOssia(pStaff, false, 3), nullptr); // beyond the count
    CStaff* pBelow0 = NewOssia(pStaff, false, 0);
    ASSERT_NE(pBelow0, nullptr);
    // The staff stands at index 1, so its first ossia below takes index 2 and the second takes 3,
    // further out.
    EXPECT_EQ(pBelow0->GetIndex(), 2);
    EXPECT_EQ(pBelow0->GetOssiaKind(), CStaff::KIND_OSSIA_BELOW);
    CStaff* pBelow1 = NewOssia(pStaff, false, 1);
    ASSERT_NE(pBelow1, nullptr);
    EXPECT_EQ(pBelow1->GetIndex(), 3);
    EXPECT_EQ(NewOssia(pStaff, false, 0), pBelow0);
    EXPECT_EQ(NewOssia(pStaff, false, 3), nullptr);
    // Above, the new one stands directly over the staff and becomes the last number.
    CStaff* pAbove0 = NewOssia(pStaff, true, 0);
    // The first ossia above took index 1 and pushed the staff to 2. This one goes in at 2, between
    // the first and the staff, which moves on to 3. From the top the order is now staff 0, above
    // 0, above 1, the staff, below 0, below 1.
    CStaff* pAbove1 = NewOssia(pStaff, true, 1);
    ASSERT_NE(pAbove1, nullptr);
    EXPECT_EQ(pAbove0->GetIndex(), 1);
    EXPECT_EQ(pAbove1->GetIndex(), 2);
    EXPECT_EQ(pStaff->GetIndex(), 3);
    EXPECT_EQ(NewOssia(pStaff, true, 0), pAbove0);
    // An ossia staff has no ossia staves of its own.
    EXPECT_EQ(NewOssia(pAbove0, false, 0), nullptr);
    // Every new staff has a measure in every system, spaced like its staff.
    for (CStaff* pOssia : {pAbove0, pAbove1, pBelow0, pBelow1}) {
        // The count of 3 is the grid's number of columns. A staff made later must have a measure
        // in each of them, since measures are reached by column index.
        ASSERT_EQ(pOssia->GetMeasureCount(), 3);
        EXPECT_EQ(pOssia->GetMeasure(2)->GetStaffSpace(), pStaff->GetMeasure(0)->GetStaffSpace());
    }
}

TEST_F(StaffEditingTest, DeletingAStaffWithThreeOssiasIsOneStepThatUndoRestores)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CStaff* pStaff = Manager()->InsertStaffUndoable(T(), CStaff::KIND_NORMAL, 1);
    T()->End();
    ASSERT_NE(pStaff, nullptr);
    // The insertion at index 1 pushed the grid's second staff to index 2, so this removes that one
    // and leaves staff 0 and the new staff. The deletion is called with no step open around it.
    Staff(2)->DeleteUndoable(T());
    CStaff* pAbove = NewOssia(pStaff, true, 0);
    // Two ossias above and one below make 5 staves: staff 0, the two above at 1 and 2, pStaff at 3
    // and the one below at 4. The checks after undo use these indices.
    NewOssia(pStaff, true, 1);
    CStaff* pBelow = NewOssia(pStaff, false, 0);
    ASSERT_NE(pBelow, nullptr);
    ASSERT_EQ(Manager()->GetStaffCount(), 5);
    // Content, names and a grouping that the deletion must give back.
    Chord(pStaff->GetMeasure(1), 5000, 4);
    T()->Begin(IDS_UNDO_INSERT_OSSIA_ABOVE);
    ASSERT_NE(T()->CreateOssia(pAbove->GetMeasure(1), 0, pAbove->GetMeasure(1), 0x8000), nullptr);
    pStaff->SetNamesUndoable(T(), "Viola", "Vla.");
    // Going by the bracket table test further down, 0x50 marks the last staff of a group and 0x30
    // the first. Staff 0 and this staff therefore form one group, and deleting this staff takes
    // away the group's end.
    pStaff->SetFlagsUndoable(T(), 0x57);
    Staff(0)->SetFlagsUndoable(T(), 0x37);
    T()->End();
    const std::multiset<DWORD> ids = StaffEditingTreeIds(Part());
    const Bytes bytes = StaffEditingWritten(Part());
    // Read after the setup is finished, so that the difference of one below counts the deletion
    // alone, with its three ossias, the range and the bracket change.
    const int steps = m_grid.History().GetUndoCount();

    pStaff->DeleteUndoable(T());
    // The deletion takes the three ossia staves along: 5 staves less 4 leaves staff 0.
    EXPECT_EQ(Manager()->GetStaffCount(), 1);
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_STAFF);
    // The staff left alone ends the bracket group it shared.
    EXPECT_EQ(Staff(0)->GetFlags(), 0x37 | CStaff::FLAG_BRACKET_LAST);

    // The second round undoes what Redo did rather than the first deletion, so a redo that records
    // or restores less than the original call shows up here.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m_grid.History().Undo());
        EXPECT_EQ(Manager()->GetStaffCount(), 5);
        EXPECT_EQ(StaffEditingTreeIds(Part()), ids);
        EXPECT_EQ(StaffEditingWritten(Part()), bytes);
        // Staves are fetched by index after the undo instead of through the earlier pointers.
        // Index 3 is the named staff and index 1 the outer ossia above, which must have its range
        // back.
        EXPECT_EQ(Manager()->GetStaff(3)->GetName(), CString("Viola"));
        EXPECT_EQ(Manager()->GetStaff(1)->GetLongChunks().size(), 1u);
        ASSERT_TRUE(m_grid.History().Redo());
        EXPECT_EQ(Manager()->GetStaffCount(), 1);
    }
}

// The reverse case of deleting a staff with its ossias: only the ossia goes, and the staff it
// belonged to then counts none below.
TEST_F(StaffEditingTest, DeletingAnOssiaStaffLeavesItsStaff)
{
    CStaff* pBelow = NewOssia(Staff(0), false, 0);
    ASSERT_NE(pBelow, nullptr);
    pBelow->DeleteUndoable(T());
    EXPECT_EQ(Manager()->GetStaffCount(), 2);
    EXPECT_EQ(Staff(0)->CountOssiaBelow(), 0);
}

TEST_F(StaffEditingTest, OssiaVisibilityShowsTheRangesAndEmptiesTheRest)
{
    CStaff* pOssia = NewOssia(Staff(0), false, 0);
    ASSERT_NE(pOssia, nullptr);
    EXPECT_TRUE(Staff(0)->UpdateOssiaVisibility(T()));
    // Content in a measure that no range covers. The update must empty the measure as well as hide
    // it, which the event count of 0 below checks.
    Chord(pOssia->GetMeasure(0), 4000, 4);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // With no range on the ossia staff the answer is false and the three measures are hidden.
    // Staff 0, which is not an ossia, answered true above.
    EXPECT_FALSE(pOssia->UpdateOssiaVisibility(T()));
    T()->End();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(pOssia->GetMeasure(i)->IsVisible());
        EXPECT_EQ(pOssia->GetMeasure(i)->CountEvents(), 0);
    }
    T()->Begin(IDS_UNDO_INSERT_OSSIA_BELOW);
    // The range starts and ends in measure 1, so only that measure is to be shown. Creating it and
    // updating the visibility share one step, and a single undo takes back both.
    ASSERT_NE(T()->CreateOssia(pOssia->GetMeasure(1), 0, pOssia->GetMeasure(1), 0x8000), nullptr);
    EXPECT_TRUE(pOssia->UpdateOssiaVisibility(T()));
    T()->End();
    EXPECT_FALSE(pOssia->GetMeasure(0)->IsVisible());
    EXPECT_TRUE(pOssia->GetMeasure(1)->IsVisible());
    ASSERT_TRUE(m_grid.History().Undo());
    // The undone step is the one that made the range. The earlier step that hid the measures still
    // stands, so measure 1 is hidden again rather than shown as it was at first.
    EXPECT_FALSE(pOssia->GetMeasure(1)->IsVisible());
    EXPECT_TRUE(pOssia->GetLongChunks().empty());
}

TEST_F(StaffEditingTest, OssiaMarkersSnapToTheEdgesAndKeepTheirOrder)
{
    CStaff* pOssia = NewOssia(Staff(0), true, 0);
    ASSERT_NE(pOssia, nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    COssiaChunkData* pRange = T()->CreateOssia(pOssia->GetMeasure(0), 1000, pOssia->GetMeasure(1), 32000);
    T()->End();
    ASSERT_NE(pRange, nullptr);
    // The range runs over two columns and has one piece in each.
    EXPECT_EQ(pRange->GetPieces().size(), 2u);
    EXPECT_EQ(pRange->GetValue(), 0x08800400);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Called after the markers have moved, inside an open step. It pulls the start from 1000 to
    // the left edge 0 and the end from 32000 to the right edge 0x7FFF, which is 32767.
    pRange->AfterEndsMovedUndoable(T());
    T()->End();
    EXPECT_EQ(static_cast<CMeasureChunk*>(pRange->GetStart())->GetPosition(), 0);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pRange->GetEnd())->GetPosition(), 0x7FFF);
    // Snapped to the edges, the range covers its columns from edge to edge.
    pRange->Recalc();
    // Still two pieces after Recalc: the first begins at 0 and the last reaches the right side of
    // measure 1, so the pieces follow the snapped markers.
    ASSERT_EQ(pRange->GetPieces().size(), 2u);
    EXPECT_EQ(pRange->GetPieces().front()->GetPieceLeft(), 0);
    EXPECT_EQ(pRange->GetPieces().back()->GetPieceRight(), pOssia->GetMeasure(1)->GetRight());
    EXPECT_EQ(pRange->GetPieces().back()->GetValue(), COssiaChunkData::kValue);
    // A start dragged past its end in one measure changes places with it.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // Made with the start at 20000 and the end at 9000 in the same measure, so the markers stand
    // in the wrong order until the next call.
    COssiaChunkData* pCrossed = T()->CreateOssia(pOssia->GetMeasure(2), 20000, pOssia->GetMeasure(2), 9000);
    pCrossed->AfterEndsMovedUndoable(T());
    T()->End();
    // Each marker takes the other's place and lands one unit beyond it: the start at 9000 - 1 =
    // 8999 and the end at 20000 + 1 = 20001. Neither is pulled to an edge here.
    EXPECT_EQ(static_cast<CMeasureChunk*>(pCrossed->GetStart())->GetPosition(), 8999);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pCrossed->GetEnd())->GetPosition(), 20001);
    // An ossia piece answers only a selection for ossias.
    CLongChunk* pPiece = pRange->GetFirstChunk();
    // The piece matches bit 0x100 with a last argument of 0, but not with 1, and bit 0x40 does not
    // reach it at all.
    EXPECT_TRUE(pPiece->MatchesFilter(nullptr, 0x100, 0, 0));
    EXPECT_FALSE(pPiece->MatchesFilter(nullptr, 0x100, 0, 1));
    EXPECT_FALSE(pPiece->MatchesFilter(nullptr, 0x40, 0, 0));
}

// ------------------------------------------------------------ conversions

TEST_F(StaffEditingTest, PercussionConversionRunsOnceAndUndoes)
{
    CStaff* pStaff = Staff(0);
    m_grid.InsertClef(pStaff->GetMeasure(0), 0, CClefChunk::TYPE_BASS);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The key is set in measure 1 and also governs measure 2. The test looks at measure 2
    // afterwards: it must neither own a key nor take one over from an earlier measure.
    pStaff->GetMeasure(1)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    T()->End();
    const Bytes before = StaffEditingWritten(Part());
    const int steps = m_grid.History().GetUndoCount();

    // No step is open around the call, so the conversion opens its own, which the history must
    // show as exactly one step under the clef label.
    pStaff->ConvertToPercussionUndoable(T(), nullptr);
    EXPECT_TRUE(pStaff->IsPercussion());
    EXPECT_FALSE(pStaff->GetMeasure(2)->OwnsKeySignature());
    EXPECT_EQ(pStaff->GetMeasure(2)->GetKeySignature(), nullptr);
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_INSERT_CLEF);

    // Percussion to percussion opens no level at all.
    pStaff->ConvertToPercussionUndoable(T(), nullptr);
    // The count is unchanged from the first conversion, so repeating the command leaves no empty
    // step that a user would have to undo.
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1);

    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_FALSE(pStaff->IsPercussion());
    EXPECT_EQ(StaffEditingWritten(Part()), before);
}

TEST_F(StaffEditingTest, NormalConversionKeepsWhatTheNotesSound)
{
    CStaff* pStaff = Staff(0);
    m_grid.InsertClef(pStaff->GetMeasure(0), 0, CClefChunk::TYPE_BASS);
    CStemChunk* pChord = Chord(pStaff->GetMeasure(1), 8000, 4);
    ASSERT_NE(pChord, nullptr);
    // Taken under the bass clef, before the conversion. The sound is the fixed quantity and the
    // written pitch is what may change with the clef.
    const int sounding = pChord->GetNotes().front()->GetSoundingPitch(false);
    pStaff->ConvertToNormalUndoable(T(), nullptr);
    EXPECT_EQ(pStaff->GetMeasure(0)->GetStartClef()->GetType(), CClefChunk::TYPE_TREBLE);
    EXPECT_EQ(pChord->GetNotes().front()->GetSoundingPitch(false), sounding);
    // Under the treble clef the same sound is written differently, so the pitch word can no longer
    // be the one the chord was made with. An unchanged word would mean the notes were left
    // standing and now sounded different.
    EXPECT_NE(pChord->GetNotes().front()->GetPitchWord(), 0x88004u);
}

TEST_F(StaffEditingTest, TablatureConversionSpreadsTheStaffAndKeepsWhatTheNotesSound)
{
    // One row for each string count. With no tuning passed, the count alone decides the spacing,
    // the lowest line, the template and the name that replaces the staff's own.
    struct Case {
        int strings;
        int spacing;
        int lowestLine;
        int templateIndex;
        const char* name;
    };
    // The spacing keeps the height of a five-line staff, which is four spaces, and divides it by
    // the gaps between the strings. From 609, six strings give 609 * 4 / 5 = 487, rounded down,
    // and four strings give 609 * 4 / 3 = 812.
    const Case cases[] = {
        {6, 487, 32767, 9, "Nylon Guitar"},
        {4, 812, 32769, 13, "Fingered Bass"},
    };
    CStaff* pStaff = Staff(0);
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i)
        pStaff->GetMeasure(i)->SetParam(CMeasure::PARAM_STAFF_SPACE, 609);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pNote = pStaff->GetMeasure(1)->InsertNoteAt(T(), 57, 8000, 0, 0);
    pStaff->GetMeasure(1)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    pStaff->SetNamesUndoable(T(), "Viola", "Vla.");
    T()->End();
    ASSERT_NE(pNote, nullptr);
    CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    // Done before the snapshot is taken, so anything the cache changes in the event is already
    // part of the bytes that undo is compared with.
    pEvent->CacheSoundingPitches();
    const Bytes before = StaffEditingWritten(Part());
    const int steps = m_grid.History().GetUndoCount();

    // Each case ends with an undo that is checked against the same bytes, so the next one starts
    // from the same staff and steps + 1 holds for both.
    for (const Case& c : cases) {
        pStaff->ConvertToTablatureUndoable(T(), c.strings, nullptr, false, nullptr);
        EXPECT_EQ(m_grid.History().GetUndoCount(), steps + 1) << c.strings;
        EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_INSERT_CLEF);
        EXPECT_TRUE(pStaff->IsTablature());
        for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
            const CMeasure* pMeasure = pStaff->GetMeasure(i);
            EXPECT_EQ(pMeasure->GetStaffSpace(), c.spacing) << c.strings << " " << i;
            EXPECT_EQ(pMeasure->GetLineCount(), c.strings);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::PARAM_LOWEST_LINE_POS), c.lowestLine);
            EXPECT_EQ(pMeasure->GetKeySignature(), nullptr);
        }
        EXPECT_EQ(pStaff->GetTemplate(), c.templateIndex);
        EXPECT_EQ(pStaff->GetName(), CString(c.name));
        // The chord is a tablature chord sounding the same pitch.
        CDurationChunk* pChord = pEvent->GetVoiceChunk(0);
        // The conversion puts another chord object in the voice, so the chord is read again from
        // its event. The old note pointer is not used after the conversion.
        ASSERT_NE(pChord, nullptr);
        EXPECT_EQ(pChord->GetTag(), MakeTag("tstm"));
        ASSERT_NE(pChord->GetFirstNote(), nullptr);
        EXPECT_EQ(static_cast<const CNoteBaseChunk*>(pChord->GetFirstNote())->GetSoundingPitch(false), 57);
        ASSERT_TRUE(m_grid.History().Undo());
        EXPECT_EQ(StaffEditingWritten(Part()), before) << c.strings;
        // The name is checked along with the bytes because the conversion replaced it: undo must
        // bring back Viola in place of the template's name.
        EXPECT_EQ(pStaff->GetName(), CString("Viola"));
    }

    // One string has no spacing to spread: nothing happens, no step opens.
    pStaff->ConvertToTablatureUndoable(T(), 1, nullptr, false, nullptr);
    // The count equals steps and not steps + 1, because the loop's last conversion was undone and
    // the refused call recorded nothing.
    EXPECT_EQ(m_grid.History().GetUndoCount(), steps);
    EXPECT_FALSE(pStaff->IsTablature());
}

TEST_F(StaffEditingTest, TablatureConversionTakesItsTuningAndGoesBackToNotation)
{
    CStaff* pStaff = Staff(0);
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i)
        pStaff->GetMeasure(i)->SetParam(CMeasure::PARAM_STAFF_SPACE, 600);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CNoteChunk* pNote = pStaff->GetMeasure(0)->InsertNoteAt(T(), 50, 8000, 0, 0);
    T()->End();
    ASSERT_NE(pNote, nullptr);
    CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    // Listed from the highest string: drop D on a bass of four strings.
    const std::vector<int> tuning = {43, 38, 33, 26};
    // A tuning is passed this time. It is listed from the highest string down, while the clef
    // numbers its strings from the lowest up, so string 0 has the list's last value, 26, and
    // string 3 its first, 43.
    pStaff->ConvertToTablatureUndoable(T(), 4, &tuning, false, nullptr);
    const CClefChunk* pClef = pStaff->GetMeasure(0)->GetStartClef();
    ASSERT_NE(pClef, nullptr);
    EXPECT_EQ(pClef->GetType(), CClefChunk::TYPE_TABLATURE);
    EXPECT_EQ(pClef->GetTabStringPitch(0), 26);
    EXPECT_EQ(pClef->GetTabStringPitch(3), 43);
    const auto* pTab = dynamic_cast<const CTabulatureStemChunk*>(pEvent->GetVoiceChunk(0));
    ASSERT_NE(pTab, nullptr);
    ASSERT_EQ(pTab->GetNotes().size(), 1u);
    EXPECT_EQ(pTab->GetNotes().front()->GetSoundingPitch(false), 50);
    // Three gaps take the height of four: 600 * 4 / 3 = 800.
    EXPECT_EQ(pStaff->GetMeasure(0)->GetStaffSpace(), 800);

    // Back to notation: four lines give a bass clef, the height is kept and
    // the tablature chord is a chord of the same pitch again.
    pStaff->ConvertToNormalUndoable(T(), nullptr);
    EXPECT_EQ(pStaff->GetMeasure(0)->GetStartClef()->GetType(), CClefChunk::TYPE_BASS);
    // The inverse of the spread: three gaps of 800 become four spaces of 600, the spacing the
    // staff started with.
    EXPECT_EQ(pStaff->GetMeasure(0)->GetStaffSpace(), 3 * 800 / 4);
    EXPECT_EQ(pStaff->GetMeasure(0)->GetLineCount(), 5);
    CDurationChunk* pChord = pEvent->GetVoiceChunk(0);
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(pChord->GetTag(), TAG_CHORD);
    EXPECT_EQ(static_cast<const CNoteBaseChunk*>(pChord->GetFirstNote())->GetSoundingPitch(false), 50);
}

// ------------------------------------------------------------------- walks

TEST_F(StaffEditingTest, WalksCrossBarlinesAndStopAtTheStaffsEnds)
{
    CStaff* pStaff = Staff(0);
    CStemChunk* a = Chord(pStaff->GetMeasure(0), 3000, 4);
    // In voice 1, while the chords at the two ends are in voice 0. That lets the voice walks show
    // that an event lacking the wanted voice is passed over.
    CStemChunk* b = Chord(pStaff->GetMeasure(0), 20000, 4, 1);
    CStemChunk* c = Chord(pStaff->GetMeasure(2), 1000, 4);
    CVerticalEventChunk* pA = a->GetVerticalEvent();
    CVerticalEventChunk* pB = b->GetVerticalEvent();
    CVerticalEventChunk* pC = c->GetVerticalEvent();

    // A forward walk without a start begins at the staff's first event.
    EXPECT_EQ(pStaff->FindNextVerticalEvent(nullptr), pA);
    EXPECT_EQ(pStaff->FindNextVerticalEvent(pB), pC); // over an empty measure
    EXPECT_EQ(pStaff->FindNextVerticalEvent(pC), nullptr);
    EXPECT_EQ(pStaff->FindPrevVerticalEvent(pC), pB);
    EXPECT_EQ(pStaff->FindPrevMainEvent(pA), nullptr);
    // A backward walk without a start looks at the first measure only.
    EXPECT_EQ(pStaff->FindPrevVerticalEvent(nullptr), pB);
    // Voice walks skip events without the voice, from a chord or its event.
    EXPECT_EQ(pStaff->FindNextVoiceChunk(a, 0), c);
    // The start may be an event as well as a chord: from pA the walk for voice 1 reaches the chord
    // at 20000 in the same measure.
    EXPECT_EQ(pStaff->FindNextVoiceChunk(pA, 1), b);
    EXPECT_EQ(pStaff->FindPrevVoiceChunk(c, 0), a);
    EXPECT_EQ(pStaff->FindPrevVoiceChunk(c, 1), b);
    EXPECT_EQ(pStaff->FindNextChunkOfTag(pA, TAG_VERTICAL_EVENT), pB);
    // Tag 0 asks for no particular kind of chunk, and the one before pC is the event at 20000,
    // found across the empty measure.
    EXPECT_EQ(pStaff->FindPrevChunkOfTag(pC, 0), pB);

    // A chunk of another staff's measure: that measure, then this staff
    // from its first measure forward; backward, that measure only.
    CStemChunk* pOther = Chord(Staff(1)->GetMeasure(1), 4000, 4);
    // Nothing follows pOther in its own measure, so the walk goes on with this staff from column 0
    // and finds pA, although pC would be the next by column.
    EXPECT_EQ(pStaff->FindNextVerticalEvent(pOther), pA);
    EXPECT_EQ(pStaff->FindPrevVerticalEvent(pOther), nullptr);
}

TEST_F(StaffEditingTest, QueriesOverTheMeasures)
{
    CStaff* pStaff = Staff(0);
    // With no chunk of the tag on the staff there is no lowest position, and INT_MAX says so. A
    // caller that takes the minimum over several staves can use the answer as it is.
    EXPECT_EQ(pStaff->GetLowestPitchPosition(MakeTag("temr"), false), INT_MAX);
    Chord(pStaff->GetMeasure(2), 1000, 4, 2);
    EXPECT_TRUE(pStaff->UsesVoice(2));
    EXPECT_FALSE(pStaff->UsesVoice(1));
    // One byte for each pitch, zeroed by the caller. The staff sets the entry of a sounding pitch
    // to 1, so a single note leaves a single mark, at the index of its sounding pitch.
    BYTE used[256] = {};
    pStaff->MarkUsedPitches(used);
    EXPECT_EQ(std::count(std::begin(used), std::end(used), 1), 1);
    // The cast holds because the only chunk in voice 2 is the chord made above.
    const CNoteChunk* pNote = static_cast<CStemChunk*>(pStaff->FindNextVoiceChunk(nullptr, 2))->GetNotes().front();
    EXPECT_EQ(used[pNote->GetSoundingPitch(false)], 1);
    pStaff->HideAllMeasuresUndoable(T());
    EXPECT_FALSE(pStaff->HasShownMeasure());
    pStaff->ShowMeasuresUndoable(T(), 1, 9, false);
    // The range asked for was 1 to 9 on a staff whose last measure is 2, so an end past the last
    // measure is accepted. Measure 0 lies before the range and stays hidden.
    EXPECT_EQ(pStaff->GetFirstShownMeasure(), pStaff->GetMeasure(1));
}

// ---------------------------------------------------------------- beaming

TEST_F(StaffEditingTest, AutoBeamBeamsASelectionAndUnbeamsOneBeam)
{
    CStaff* pStaff = Staff(0);
    // Three chords of code 5 with a chord of code 4 between them, spread over two measures. The
    // chord on the other staff is not selected and must stay as it is.
    CStemChunk* a = Chord(pStaff->GetMeasure(0), 20000, 5);
    CStemChunk* b = Chord(pStaff->GetMeasure(1), 2000, 5); // across the barline
    CStemChunk* quarter = Chord(pStaff->GetMeasure(1), 9000, 4);
    CStemChunk* c = Chord(pStaff->GetMeasure(1), 16000, 5);
    CStemChunk* alone = Chord(Staff(1)->GetMeasure(0), 2000, 5);
    for (CStemChunk* pStem : {a, b, quarter, c})
        pStem->SetPendingSelected();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->AutoBeamSelected(T());
    T()->End();
    // One beam joins the three across the barline and passes over the chord of code 4 without
    // breaking there. A single spanner on the staff confirms that no second beam was made.
    ASSERT_NE(a->GetBeam(), nullptr);
    EXPECT_EQ(a->GetBeam(), b->GetBeam());
    EXPECT_EQ(a->GetBeam(), c->GetBeam());
    EXPECT_EQ(quarter->GetBeam(), nullptr);
    EXPECT_EQ(alone->GetBeam(), nullptr);
    EXPECT_EQ(pStaff->GetLongChunks().size(), 1u);
    EXPECT_TRUE(Staff(1)->GetLongChunks().empty());

    // The selection is now exactly that beam: the same command removes it.
    quarter->ClearPendingSelected();
    // The marks on a, b and c were not set again, so the command leaves the selection in place.
    // With the chord of code 4 unmarked, the selection and the beam's stems are the same three
    // chords, which turns the command into removal.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->AutoBeamSelected(T());
    T()->End();
    EXPECT_EQ(a->GetBeam(), nullptr);
    EXPECT_EQ(c->GetBeam(), nullptr);
    EXPECT_TRUE(pStaff->GetLongChunks().empty());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_NE(b->GetBeam(), nullptr);
    // The beam is asked for again through the stem after the undo, and must hold all of its 3
    // stems, not only the one it was reached by.
    EXPECT_EQ(static_cast<CBeamChunkData*>(b->GetBeam())->GetStemCount(), 3);
}

TEST_F(StaffEditingTest, AutoBeamMakesOneBeamPerVoiceAndDirection)
{
    CStaff* pStaff = Staff(0);
    CMeasure* pMeasure = pStaff->GetMeasure(0);
    CStemChunk* up1 = Chord(pMeasure, 2000, 5, 0);
    CStemChunk* up2 = Chord(pMeasure, 6000, 5, 0);
    CStemChunk* down1 = Chord(pMeasure, 10000, 5, 0);
    CStemChunk* down2 = Chord(pMeasure, 14000, 5, 0);
    // Shares the event at 2000 with up1, since the helper reuses an event at exactly that place.
    // The two must still be kept apart by voice.
    CStemChunk* other = Chord(pMeasure, 2000, 5, 1);
    CStemChunk* lone = Chord(pMeasure, 6000, 5, 1);
    // The sign of the height gives the direction and a new chord points up, so these are turned
    // before beaming. Voice 0 then has two chords up and two down, voice 1 one of each.
    down1->SetStemHeight(-CStemChunk::kDefaultStemHeight);
    down2->SetStemHeight(-CStemChunk::kDefaultStemHeight);
    lone->SetStemHeight(-CStemChunk::kDefaultStemHeight);
    for (CStemChunk* pStem : {up1, up2, down1, down2, other, lone})
        pStem->SetPendingSelected();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->AutoBeamSelected(T());
    T()->End();
    ASSERT_NE(up1->GetBeam(), nullptr);
    EXPECT_EQ(up1->GetBeam(), up2->GetBeam());
    ASSERT_NE(down1->GetBeam(), nullptr);
    EXPECT_EQ(down1->GetBeam(), down2->GetBeam());
    EXPECT_NE(up1->GetBeam(), down1->GetBeam());
    // Voice 1 has one chord per direction: no beam is left for either.
    EXPECT_EQ(other->GetBeam(), nullptr);
    EXPECT_EQ(lone->GetBeam(), nullptr);
    // Four groups by voice and direction, of which only the two with two chords give a beam.
    EXPECT_EQ(pStaff->GetLongChunks().size(), 2u);
}

// ----------------------------------------------------------------- passes

TEST_F(StaffEditingTest, BooleanPassesCallEveryStaff)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CStaff* pThird = Manager()->InsertStaffUndoable(T(), CStaff::KIND_NORMAL, 2);
    // Marks on staves 1 and 2 and none on staff 0. A pass that stopped at the first staff to
    // answer true would leave the mark on the third staff behind.
    ASSERT_NE(T()->InsertTempoRubato(Staff(1)->GetMeasure(0), 3000, T()->NewObjectId(), 20.0), nullptr);
    ASSERT_NE(T()->InsertTempoRubato(pThird->GetMeasure(2), 3000, T()->NewObjectId(), 20.0), nullptr);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(Manager()->DeleteRubatoMarksUndoable(T()));
    T()->End();
    EXPECT_FALSE(Staff(1)->GetMeasure(0)->HasChunkOfTag(TAG_TEMPO_RUBATO));
    EXPECT_FALSE(pThird->GetMeasure(2)->HasChunkOfTag(TAG_TEMPO_RUBATO));
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The second run finds no mark and answers false, so the result tells whether something was
    // deleted, not whether the pass ran.
    EXPECT_FALSE(Manager()->DeleteRubatoMarksUndoable(T()));
    T()->End();
}

TEST_F(StaffEditingTest, SystemPassesScaleAndUnify)
{
    m_grid.System(0)->SetWidth(1001);
    m_grid.System(1)->SetWidth(3);
    // The argument is a percentage and the result is rounded down: 1001 * 50 / 100 gives 500, and
    // 3 gives 1.
    Manager()->ScaleSystemWidths(50);
    EXPECT_EQ(m_grid.System(0)->GetWidth(), 500);
    EXPECT_EQ(m_grid.System(1)->GetWidth(), 1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->UnifyTimeSignaturesUndoable(T());
    T()->End();
    ASSERT_NE(m_grid.System(0)->GetTimeSignature(), nullptr);
    // The first column owns the signature, and column 2 returns the very same object instead of a
    // copy of its own.
    EXPECT_TRUE(m_grid.System(0)->OwnsTimeSignature());
    EXPECT_EQ(m_grid.System(2)->GetTimeSignature(), m_grid.System(0)->GetTimeSignature());
    EXPECT_EQ(m_grid.System(0)->GetTimeSignature()->GetNumerator(), 4);
    EXPECT_EQ(Manager()->GetLowestPitchPosition(MakeTag("vert"), false), INT_MAX);
}

TEST_F(StaffEditingTest, DeletingTheSelectionDropsEmptiedColumnsAndStripsTheLastOne)
{
    // The grid's columns start without barlines, as the repair test below shows. Repairing first
    // gives the columns their shared ones before another column is added.
    Manager()->RepairAfterLoad();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->InsertSystemUndoable(T(), 3, false);
    T()->End();
    ASSERT_EQ(Manager()->GetSystemCount(), 4);
    CStemChunk* pKept = Chord(Staff(0)->GetMeasure(0), 4000, 4);
    CStemChunk* pGone = Chord(Staff(1)->GetMeasure(0), 4000, 4);
    Chord(Staff(0)->GetMeasure(1), 4000, 4);
    ASSERT_NE(pKept, nullptr);
    // Ids are noted instead of pointers, because the deletion may remove the objects they belong
    // to.
    const DWORD keptEvent = pKept->GetVerticalEvent()->GetId();
    const DWORD goneEvent = pGone->GetVerticalEvent()->GetId();
    pGone->SetPendingSelected();
    // Column 1 selected as a whole goes; column 0 loses the selected chord.
    for (int i = 0; i < 2; ++i)
        m_grid.System(1)->GetMeasure(i)->SetWholePending();
    // With both of its measures marked, column 1 is to go entirely and take staff 0's unselected
    // chord in it along. Its id is read now, as the column can no longer be asked once it is
    // deleted.
    const DWORD goneSystem = m_grid.System(1)->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->DeleteSelectionUndoable(T());
    T()->End();
    ASSERT_EQ(Manager()->GetSystemCount(), 3);
    EXPECT_EQ(Manager()->FindSystemById(goneSystem), nullptr);
    const auto* pKeptEvent = dynamic_cast<CVerticalEventChunk*>(Staff(0)->GetMeasure(0)->FindChunkById(keptEvent));
    ASSERT_NE(pKeptEvent, nullptr);
    EXPECT_NE(pKeptEvent->GetVoiceChunk(0), nullptr);
    const auto* pGoneEvent = dynamic_cast<CVerticalEventChunk*>(Staff(1)->GetMeasure(0)->FindChunkById(goneEvent));
    // Either outcome is accepted: the event is gone with its chord, or it remains with nothing in
    // voice 0. The chord at the same place on staff 0 must survive.
    EXPECT_TRUE(pGoneEvent == nullptr || pGoneEvent->GetVoiceChunk(0) == nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Manager()->GetSystemCount(), 4);

    // With every measure of the only column selected, the part is stripped
    // to one staff and one empty column.
    ScoreGrid single(2, 1);
    // A second score with its own manager and history, so its steps do not mix with the fixture's.
    CSystemManager* pManager = single.System(0)->GetSystemManager();
    pManager->RepairAfterLoad();
    single.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(single.Measure(1, 0)->InsertNoteAt(single.Transaction(), 60, 4000, 0, 0), nullptr);
    single.Transaction()->End();
    for (int i = 0; i < 2; ++i)
        single.Measure(i, 0)->SetWholePending();
    single.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->DeleteSelectionUndoable(single.Transaction());
    single.Transaction()->End();
    EXPECT_EQ(pManager->GetStaffCount(), 1);
    ASSERT_EQ(pManager->GetSystemCount(), 1);
    ASSERT_NE(single.Measure(0, 0), nullptr);
    // The remaining measure has no event and its mark is cleared, so a second deletion does not
    // start from a stale selection.
    EXPECT_EQ(single.Measure(0, 0)->FindNextEvent(nullptr), nullptr);
    EXPECT_FALSE(single.Measure(0, 0)->IsWholePending());
    ASSERT_TRUE(single.History().Undo());
    EXPECT_EQ(pManager->GetStaffCount(), 2);
    // The measure is looked up anew, as its staff was taken out and put back by the undo. The note
    // on the second staff must have returned with it.
    ASSERT_NE(single.Measure(1, 0), nullptr);
    EXPECT_NE(single.Measure(1, 0)->FindNextEvent(nullptr), nullptr);
}

TEST_F(StaffEditingTest, ColumnPassesClearCollectAndUnify)
{
    // Emptying the measures selected as a whole answers whether there was one.
    Chord(Staff(1)->GetMeasure(2), 4000, 4);
    // Asked before any measure is marked, the pass answers false and must leave the chord in
    // place; only after the mark is set does it empty the measure.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_FALSE(Manager()->ClearSelectedMeasuresUndoable(T()));
    Staff(1)->GetMeasure(2)->SetWholePending();
    EXPECT_TRUE(Manager()->ClearSelectedMeasuresUndoable(T()));
    T()->End();
    EXPECT_EQ(Staff(1)->GetMeasure(2)->FindNextEvent(nullptr), nullptr);
    Manager()->ClearPendingDeep();
    EXPECT_FALSE(Staff(1)->GetMeasure(2)->IsWholePending());

    // Collecting over a range of columns, one staff or all.
    CScoreSelection selection;
    // The arguments are the first column, the last column and the staff, and -1 leaves one open.
    // Here columns 1 to the end of staff 0 are taken; the second call takes the columns up to 0 on
    // both staves, from the top down.
    Manager()->CollectMeasures(&selection, 1, -1, 0);
    EXPECT_EQ(selection.GetMeasures(), (std::list<CMeasure*>{Staff(0)->GetMeasure(1), Staff(0)->GetMeasure(2)}));
    CScoreSelection all;
    Manager()->CollectMeasures(&all, -1, 0, -1);
    EXPECT_EQ(all.GetMeasures(), (std::list<CMeasure*>{Staff(0)->GetMeasure(0), Staff(1)->GetMeasure(0)}));

    // Keys alike in every column, after the top staff's.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The staves disagree in two ways: the top one has a key from column 1 on and none in column
    // 0, the lower one has three flats from column 0. The pass must both remove a key and add one.
    Staff(0)->GetMeasure(1)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    CKeySignatureChunk* pLower = T()->InsertKeySignature(T()->NewObjectId(), Staff(1)->GetMeasure(0));
    ASSERT_NE(pLower, nullptr);
    pLower->ChangeUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false);
    T()->End();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->UnifyKeySignaturesUndoable(T());
    T()->End();
    EXPECT_FALSE(Staff(1)->GetMeasure(0)->OwnsKeySignature());
    ASSERT_TRUE(Staff(1)->GetMeasure(1)->OwnsKeySignature());
    EXPECT_EQ(Staff(1)->GetMeasure(1)->GetKeySignature()->GetAccidentalCount(), 2);
    // Column 2 gets no key of its own, since the one placed in column 1 carries on into it.
    EXPECT_EQ(Staff(1)->GetMeasure(2)->GetKeySignature(), Staff(1)->GetMeasure(1)->GetKeySignature());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_TRUE(Staff(1)->GetMeasure(0)->OwnsKeySignature());
    EXPECT_FALSE(Staff(1)->GetMeasure(1)->OwnsKeySignature());
}

TEST_F(StaffEditingTest, RemovingDuplicateKeySignaturesKeepsTheFirst)
{
    CStaff* pStaff = Staff(0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStaff->GetMeasure(0)->SetKeySignatureUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    // A repeated key, as recognition makes them.
    CKeySignatureChunk* pRepeat = T()->InsertKeySignature(T()->NewObjectId(), pStaff->GetMeasure(2));
    // This key states again what measure 0 already gives, so removing it changes nothing in what
    // governs measure 2: that measure then takes over the key object of measure 0.
    ASSERT_NE(pRepeat, nullptr);
    pRepeat->ChangeUndoable(T(), 2, CKeySignatureChunk::KIND_SHARPS, false);
    T()->End();
    ASSERT_TRUE(pStaff->GetMeasure(2)->OwnsKeySignature());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStaff->RemoveDuplicateKeySignaturesUndoable(T());
    T()->End();
    EXPECT_FALSE(pStaff->GetMeasure(2)->OwnsKeySignature());
    EXPECT_EQ(pStaff->GetMeasure(2)->GetKeySignature(), pStaff->GetMeasure(0)->GetKeySignature());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Staff(1)->ReplaceKeySignaturesUndoable(T());
    T()->End();
    // Staff 1 had no key at all. Replacing gives its first measure a signature with no
    // accidentals, so the result is an object that can be queried and not null.
    ASSERT_NE(Staff(1)->GetMeasure(0)->GetKeySignature(), nullptr);
    EXPECT_EQ(Staff(1)->GetMeasure(0)->GetKeySignature()->GetAccidentalCount(), 0);
}

TEST_F(StaffEditingTest, LeadingClefAndKeyMoveIntoAHiddenFirstMeasure)
{
    CStaff* pStaff = Staff(0);
    CClefChunk* pClef = m_grid.InsertClef(pStaff->GetMeasure(1), 0, CClefChunk::TYPE_BASS);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pStaff->GetMeasure(1)->SetKeySignatureUndoable(T(), 3, CKeySignatureChunk::KIND_FLATS, false);
    pStaff->GetMeasure(0)->SetVisibleUndoable(T(), false);
    T()->End();
    // The hidden first measure has no clef yet, because the bass clef stands in measure 1 and does
    // not reach backward.
    ASSERT_EQ(pStaff->GetMeasure(0)->GetStartClef(), nullptr);
    const Bytes before = StaffEditingWritten(Part());
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->MoveLeadingClefAndKeyUndoable(T());
    T()->End();
    // The clef object itself moves and is not copied. Measure 1 then takes it over as its start
    // clef, so nothing changes there; the key likewise now begins in measure 0 and runs on.
    EXPECT_EQ(pClef->GetMeasure(), pStaff->GetMeasure(0));
    EXPECT_EQ(pStaff->GetMeasure(1)->GetStartClef(), pClef);
    ASSERT_TRUE(pStaff->GetMeasure(0)->OwnsKeySignature());
    EXPECT_EQ(pStaff->GetMeasure(0)->GetKeySignature()->GetAccidentalCount(), 3);
    EXPECT_FALSE(pStaff->GetMeasure(1)->OwnsKeySignature());
    EXPECT_EQ(pStaff->GetMeasure(2)->GetKeySignature(), pStaff->GetMeasure(0)->GetKeySignature());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(StaffEditingWritten(Part()), before);
    // A shown first measure keeps what it has.
    Staff(1)->MoveLeadingClefAndKeyUndoable(T());
    // The undone step still waits to be redone, which makes the undo count one less than the
    // number of steps. The call on staff 1 recorded nothing that would alter this.
    EXPECT_EQ(m_grid.History().GetUndoCount(), m_grid.History().GetStepCount() - 1);
}

TEST_F(StaffEditingTest, PastingAStaffMakesTheSystemsItNeeds)
{
    Manager()->RepairAfterLoad();
    // The clipboard's private score: one staff of two measures.
    ScoreGrid clipboard(1, 2);
    CStaff* pSource = clipboard.Measure(0, 0)->GetStaff();
    clipboard.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    ASSERT_NE(clipboard.Transaction()->InsertTempoWord(pSource->GetMeasure(1), 3, 4000, clipboard.NewId()), nullptr);
    pSource->SetNamesUndoable(clipboard.Transaction(), "Cello", "Vc.");
    clipboard.Transaction()->End();
    clipboard.System(1)->SetWidth(7000);
    // The repair has to come before the next two lines: it gives the columns the barlines whose
    // types are then set.
    clipboard.System(0)->GetSystemManager()->RepairAfterLoad();
    clipboard.System(0)->GetLeftBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_START);
    clipboard.System(1)->GetRightBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_FINAL);
    CStaff* pTarget = Staff(0);
    // Records which target object stands for a source id. Both pastes use the same map, and the
    // staff itself is entered too, so the source's id leads to pTarget.
    CPasteAssociationsMap map;

    // Spanners only: the system at the index is made, no measure or name changes.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The index 2 is an existing column, so the count stays at 3.
    pSource->PasteInto(pTarget, T(), &map, nullptr, nullptr, 2, 0, true);
    T()->End();
    EXPECT_EQ(Manager()->GetSystemCount(), 3);
    EXPECT_TRUE(pTarget->GetOwnName().IsEmpty());
    EXPECT_EQ(map.Find(pSource->GetId()), pTarget);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pSource->PasteInto(pTarget, T(), &map, nullptr, nullptr, 2, 0, false);
    T()->End();
    // Systems 2 and 3 hold the pasted measures; 3 was made like the source's.
    ASSERT_EQ(Manager()->GetSystemCount(), 4);
    // Pasting at column 2 puts the two source measures into 2 and 3. Column 3 does not exist yet,
    // so it is made and takes its width of 7000 from the source's second column.
    EXPECT_EQ(m_grid.System(3)->GetWidth(), 7000);
    EXPECT_TRUE(pTarget->GetMeasure(3)->HasChunkOfTag(TAG_TEMPO_WORD));
    EXPECT_FALSE(pTarget->GetMeasure(2)->HasChunkOfTag(TAG_TEMPO_WORD));
    EXPECT_EQ(pTarget->GetName(), CString("Cello"));
    // The barlines around the pasted music come along.
    EXPECT_EQ(m_grid.System(2)->GetLeftBarline()->GetType(), CBarlineChunk::TYPE_REPEAT_START);
    // The source's outer barlines go to the outer sides of the pasted stretch. The seam between
    // columns 2 and 3 stays a single barline, as it was between the source's two columns.
    EXPECT_EQ(m_grid.System(3)->GetRightBarline()->GetType(), CBarlineChunk::TYPE_FINAL);
    EXPECT_EQ(m_grid.System(2)->GetRightBarline()->GetType(), CBarlineChunk::TYPE_SINGLE);
    ASSERT_TRUE(m_grid.History().Undo());
    // Undo also resets the left barline of column 2, which existed before the paste, besides
    // removing the column that was made for it.
    EXPECT_EQ(m_grid.System(2)->GetLeftBarline()->GetType(), CBarlineChunk::TYPE_SINGLE);
    EXPECT_EQ(Manager()->GetSystemCount(), 3);
    EXPECT_TRUE(pTarget->GetOwnName().IsEmpty());
}

TEST(SystemManagerRepairTest, ColumnsWithoutBarlinesShareOneAtEachSeam)
{
    // Columns made without barlines, as a damaged file leaves them.
    ScoreGrid grid(1, 3);
    CSystemManager* pManager = grid.System(0)->GetSystemManager();
    pManager->RepairAfterLoad();
    // Barlines are gathered by pointer, so one shared by two neighbours counts once. Three columns
    // put in six entries and leave 3 + 1 = 4.
    std::set<const CBarlineChunk*> barlines;
    for (int i = 0; i < 3; ++i) {
        const CSystem* pSystem = grid.System(i);
        ASSERT_NE(pSystem->GetLeftBarline(), nullptr) << i;
        ASSERT_NE(pSystem->GetRightBarline(), nullptr) << i;
        barlines.insert(pSystem->GetLeftBarline());
        barlines.insert(pSystem->GetRightBarline());
        if (i > 0) {
            EXPECT_EQ(grid.System(i - 1)->GetRightBarline(), pSystem->GetLeftBarline()) << i;
        }
    }
    EXPECT_EQ(barlines.size(), 4u);
    // Each seam's barline carries its running measure number.
    EXPECT_EQ(grid.System(1)->GetRightBarline()->GetMeasureNumber(),
              grid.System(0)->GetRightBarline()->GetMeasureNumber() + 1);
}

// ---------------------------------------------------------- bracket flags

TEST(BracketTableTest, CompletesGroupEndsAndJoinsAnInsertedStaff)
{
    ScoreGrid grid(4, 1);
    CSystemManager* pManager = grid.System(0)->GetSystemManager();
    // Three neighbours with the same group bit and one staff in a group of another kind, with no
    // marks yet for where a group begins or ends.
    const int flags[] = {0x10, 0x10, 0x10, 0x1};
    for (int i = 0; i < 4; ++i)
        pManager->GetStaff(i)->SetFlags(flags[i]);
    CBracketTable table;
    table.Build(pManager->GetOwner());
    // The first staff of a run gains its start bit and the last its end bit: 0x10 becomes 0x30 at
    // the top and 0x50 at the bottom, with the middle unchanged. A run of one staff gets both, so
    // 0x1 becomes 0x7.
    table.CompleteEnds();
    const auto& entries = table.GetEntries();
    EXPECT_EQ(entries[0].nFlags, 0x30);
    EXPECT_EQ(entries[1].nFlags, 0x10);
    EXPECT_EQ(entries[2].nFlags, 0x50);
    EXPECT_EQ(entries[3].nFlags, 0x7);

    // A staff inserted above the group's first takes over its first bit.
    table.Commit(grid.Transaction());
    // Lives on the stack and is never given to the manager; only the table learns of it.
    CStaff newStaff(grid.NewId());
    newStaff.SetFlags(0);
    table.InsertStaff(0, &newStaff, pManager->GetStaff(0));
    EXPECT_EQ(table.GetEntries()[0].nFlags, 0x30);
    EXPECT_EQ(table.GetEntries()[1].nFlags, 0x10);
    // The table already lists this staff with 0x10, yet the staff keeps the 0x30 from the earlier
    // commit. Changes in the table reach the staves only through Commit.
    EXPECT_EQ(pManager->GetStaff(0)->GetFlags(), 0x30);
    // Committing a table that changes nothing leaves no step.
    const int steps = grid.History().GetUndoCount();
    CBracketTable same;
    // Built from the staves as they now stand, so its entries equal what they hold and Commit has
    // nothing to record.
    same.Build(pManager->GetOwner());
    same.Commit(grid.Transaction());
    EXPECT_EQ(grid.History().GetUndoCount(), steps);
}

// ---------------------------------------------------------- ossia records

class OssiaRecordTest : public LoadedRecordsTest {};

// Loads a stored part, checks the range that was read and writes it back. Equal bytes show that
// the range adds nothing of its own to the fields that spanners store.
TEST_F(OssiaRecordTest, ARangeStoresTheSpannerFieldsAloneAndCoversWholeColumns)
{
    Load("ossia-part", ROZ_CURRENT_VERSION, true);
    auto* pRange = Find<COssiaChunkData>(40);
    ASSERT_NE(pRange, nullptr);
    EXPECT_TRUE(pRange->IsComplete());
    ASSERT_NE(pRange->GetStart(), nullptr);
    ASSERT_NE(pRange->GetEnd(), nullptr);
    // The end marker stands at the right edge of its measure, the same value that snapping gives a
    // range made by hand.
    EXPECT_EQ(static_cast<CMeasureChunk*>(pRange->GetEnd())->GetPosition(), 0x7FFF);
    EXPECT_EQ(pRange->GetValue(), COssiaChunkData::kValue);
    const Bytes bytes = FixtureBytes("ossia-part");
    // The fixture's first six bytes are not part of what WriteRoots gives back, so the comparison
    // starts after them; from there on the written bytes must match the loaded ones exactly.
    EXPECT_EQ(WriteRoots(), Bytes(bytes.begin() + 6, bytes.end()));
}
