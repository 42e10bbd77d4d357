// Clefs and key signatures: the clef table and pitches, damaged records,
// pasting and dragging clefs, the naturals of a key change, and the
// accidental context that vertical events keep.
#include "LoadedRecords.h"
#include "NoteFixtures.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// A pitch word on the own staff.
constexpr DWORD Own(int nPosition)
{
    // Positions count diatonic steps from 32768, the bottom line, so 32776 is the top line and
    // 32767 the space below the staff.
    return PITCH_WORD_OWN_STAFF | DWORD(nPosition);
}

// Insertion and type change share one transaction, so a single undo takes back both. The caller
// gets null when the insertion is refused.
CClefChunk* InsertClef(ScoreGrid& grid, CMeasure* pMeasure, int x, int nType)
{
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pClef = grid.Transaction()->InsertClef(pMeasure, x, grid.NewId());
    // The helper returns a value, so it cannot use ASSERT, which needs a void function. It skips
    // the type change on null and still closes the transaction.
    if (pClef != nullptr)
        pClef->SetTypeUndoable(grid.Transaction(), nType);
    grid.Transaction()->End();
    return pClef;
}

// Works like InsertClef: the new key and its signature form one undo step, with null passed on to
// the caller. The last argument of ChangeUndoable turns the courtesy display on.
CKeySignatureChunk* InsertKey(ScoreGrid& grid, CMeasure* pMeasure, int nCount, int nKind)
{
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CKeySignatureChunk* pKey = grid.Transaction()->InsertKeySignature(grid.NewId(), pMeasure);
    if (pKey != nullptr)
        pKey->ChangeUndoable(grid.Transaction(), nCount, nKind, true);
    grid.Transaction()->End();
    return pKey;
}

} // namespace

TEST(ClefTest, TypesMapStepsToPlacesAndRefuseValuesOutsideTheirTable)
{
    struct Case {
        int type, middleC, glyph, tool;
    };
    // Several types share a glyph and differ just in where middle C lies: types 2, 13 and 14 all
    // draw glyph 2, at 32778, 32776 and 32780. Types 10 and 11 have 0 as their middle C, and the
    // conversions below must still agree with it.
    const Case cases[] = {
        {1, 32766, 1, ID_TOOL_TREBLE_CLEF},  {2, 32778, 2, ID_TOOL_BASS_CLEF},  {4, 32772, 4, ID_TOOL_ALTO_CLEF},
        {6, 32759, 6, ID_TOOL_TREBLE_CLEF_8VA},
        {9, 32785, 9, ID_TOOL_BASS_CLEF_8VB},  {10, 0, 10, ID_TOOL_PERCUSSION_CLEF},
           {11, 0, 11, ID_TOOL_TREBLE_CLEF},    {12, 32768, 4, ID_TOOL_SOPRANO_CLEF},
        // F clefs on the third and fifth line, G on the first, C on the fifth.
        {13, 32776, 2, ID_TOOL_BASS_CLEF},     {14, 32780, 2, ID_TOOL_BASS_CLEF},
        {15, 32764, 1, ID_TOOL_TREBLE_CLEF},   {16, 32776, 4, ID_TOOL_TENOR_CLEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CClefChunk clef(1);
        ASSERT_TRUE(clef.SetType(c.type));
        EXPECT_EQ(clef.GetMiddleCPosition(), c.middleC);
        EXPECT_EQ(clef.GetGlyph(), c.glyph);
        EXPECT_EQ(clef.GetToolId(nullptr), c.tool);
        // Middle C is step 35; the step of a place maps back to the place.
        EXPECT_EQ(clef.DiatonicFromStaffPosition(c.middleC), 35);
        // The arguments are the letter within the octave and then the octave row: row 6, letter 4
        // is step 6 * 7 + 4 = 46, which lies 11 above middle C's 35.
        EXPECT_EQ(clef.StaffPositionFromDiatonic(4, 6), c.middleC + 11);
    }
    CClefChunk clef(1);
    clef.SetType(CClefChunk::TYPE_BASS);
    // 0 and 17 lie just past the two ends of the types 1 to 16.
    for (int type : {0, 17, -1, 255}) {
        EXPECT_FALSE(clef.SetType(type)) << type;
        // The null transaction is part of the check: a bad type must be refused before the
        // transaction is touched.
        EXPECT_FALSE(clef.SetTypeUndoable(nullptr, type)) << type;
    }
    EXPECT_EQ(clef.GetType(), CClefChunk::TYPE_BASS);

    // The second argument chooses flats over sharps, and index 0 is the first sign of the
    // signature, index 6 the seventh.
    EXPECT_EQ(ClefKeySignaturePositions(1, false)[0], 32776); // F# on the top line
    EXPECT_EQ(ClefKeySignaturePositions(8, true)[6], 32767);  // Fb below the F clef's staff
    EXPECT_EQ(ClefKeySignaturePositions(10, true), (std::array<int, 7>{32768, 32768, 32768, 32768, 32768, 32768, 32768}));
    // A type without a row in the table falls back to the treble clef's positions instead of
    // reading past the end.
    EXPECT_EQ(ClefKeySignaturePositions(99, false), ClefKeySignaturePositions(1, false));
}

TEST(ClefTest, BassClefMiddleCSoundsMiddleC)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    InsertClef(grid, pMeasure, 0, CClefChunk::TYPE_BASS);
    CNoteChunk* pMiddleC = AddNote(grid, pMeasure, 1000, Own(32778), ACCIDENTAL_NONE);
    CNoteChunk* pLowG = AddNote(grid, pMeasure, 2000, Own(32768), ACCIDENTAL_NONE);
    EXPECT_EQ(pMiddleC->GetSoundingPitch(false), 60);
    // 32768 lies ten steps below this clef's middle C at 32778: seven steps down to the C an
    // octave lower and three more to G, which is pitch 43.
    EXPECT_EQ(pLowG->GetSoundingPitch(false), 43);
}

using ClefRecordsTest = LoadedRecordsTest;

TEST_F(ClefRecordsTest, ClefsOf584HaveNoTuningAndDamagedTypesAreDropped)
{
    Load("clefs-584", 584);
    auto* pMeasure = Find<CMeasure>(1);
    ASSERT_NE(pMeasure, nullptr);
    // Types 0 and 13 are no clefs: they leave the measure.
    ASSERT_EQ(pMeasure->GetChunks().size(), 2u);
    // The measure and two clefs are left, so the dropped clefs were destroyed and not merely taken
    // out of the measure.
    EXPECT_EQ(Alive(), 3);
    auto* pBass = Find<CClefChunk>(2);
    auto* pTab = Find<CClefChunk>(5);
    EXPECT_EQ(pBass->GetType(), CClefChunk::TYPE_BASS);
    EXPECT_EQ(pTab->GetType(), CClefChunk::TYPE_TABLATURE);
    EXPECT_TRUE(pTab->IsHidden());
    // Records of this version carry no string pitches, so the tablature clef loads with an empty
    // list.
    EXPECT_TRUE(pTab->GetTabStringPitches().empty());
    // Saved in the current version every clef writes a string count of 0.
    EXPECT_EQ(WriteRoots(), FixtureBytes("clefs-584-as-586"));
}

TEST_F(ClefRecordsTest, TwoOctaveClefsKeepTheirFigureInTheirOwnFieldAndSoundTwoOctavesOff)
{
    Load("two-octave-clefs");
    auto* pTrebleAbove = Find<CClefChunk>(2);
    auto* pBassBelow = Find<CClefChunk>(3);
    auto* pTrebleBelow = Find<CClefChunk>(4);
    ASSERT_NE(pTrebleAbove, nullptr);
    ASSERT_NE(pBassBelow, nullptr);
    ASSERT_NE(pTrebleBelow, nullptr);
    EXPECT_EQ(pTrebleAbove->GetType(), CClefChunk::TYPE_TREBLE_15_ABOVE);
    EXPECT_EQ(pBassBelow->GetType(), CClefChunk::TYPE_BASS_15_BELOW);
    // The third clef is shifted by a single octave. It shares the file with the other two so that
    // the byte comparison below also covers a clef that writes no figure.
    EXPECT_EQ(pTrebleBelow->GetType(), CClefChunk::TYPE_TREBLE_8_BELOW);
    // Middle C two octaves below the treble clef's (a space under the
    // bottom line) and two above the bass clef's (a space over the top).
    EXPECT_EQ(pTrebleAbove->GetMiddleCPosition(), 32766 - 14);
    // Two octaves are 14 diatonic steps. A clef sounding lower puts middle C higher on the staff,
    // so the offset is added here and subtracted for the clef sounding higher.
    EXPECT_EQ(pBassBelow->GetMiddleCPosition(), 32778 + 14);
    // The result is signed and counted in octaves, positive for clefs that sound above their plain
    // form.
    EXPECT_EQ(CClefChunk::OctaveChange(pTrebleAbove->GetType()), 2);
    EXPECT_EQ(CClefChunk::OctaveChange(pBassBelow->GetType()), -2);
    EXPECT_EQ(CClefChunk::OctaveChange(pTrebleBelow->GetType()), -1);
    // Drawn, keyed and picked as their octave clefs.
    EXPECT_EQ(pTrebleAbove->GetGlyph(), 6);
    EXPECT_EQ(pTrebleAbove->GetToolId(nullptr), ID_TOOL_TREBLE_CLEF_8VA);
    EXPECT_EQ(ClefKeySignaturePositions(CClefChunk::TYPE_BASS_15_BELOW, false),
              ClefKeySignaturePositions(CClefChunk::TYPE_BASS, false));
    // The figure is only written for the clefs that have it.
    EXPECT_EQ(WriteRoots(), FixtureBytes("two-octave-clefs"));

    // Only octave clefs take two octaves.
    CClefChunk clef(1);
    // The two-octave flag is refused on the plain treble clef and on type 10, which have no octave
    // to double.
    for (int type : {CClefChunk::TWO_OCTAVES | CClefChunk::TYPE_TREBLE, CClefChunk::TWO_OCTAVES | 10, 0x105, 0x10A})
        EXPECT_FALSE(clef.SetType(type)) << type;
    EXPECT_TRUE(clef.SetType(CClefChunk::TYPE_BASS_15_ABOVE));
}

// Changes the types of loaded clefs, writes them, and reads the bytes into a second set of
// objects, so the types compared below have passed through the file format and not just through
// memory.
TEST_F(ClefRecordsTest, ClefsOnOtherLinesStoreTheirSignsClefAndTheirOwnTypeInTheTrailingField)
{
    Load("two-octave-clefs");
    const struct {
        DWORD id;
        int type;
        // The table type that shares this clef's sign, for instance 2 for an F clef on the third
        // line.
        BYTE stored;
    } kClefs[] = {{2, CClefChunk::TYPE_F_LINE_3, 2}, {3, CClefChunk::TYPE_G_LINE_1, 1}, {4, CClefChunk::TYPE_C_LINE_5, 5}};
    for (const auto& c : kClefs)
        ASSERT_TRUE(Find<CClefChunk>(c.id)->SetType(c.type));
    const Bytes written = WriteRoots();
    QTemporaryDir dir;
    // The reader takes a path, so the written bytes have to go through a real file. The temporary
    // directory removes it when the test ends.
    const QString path = dir.filePath("clefs.roz");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(written.data()), qint64(written.size()));
    // Closing flushes the bytes; the reader opens the same path next and could otherwise find a
    // short file.
    file.close();
    CRozReader reader(CString(path.toStdString().c_str()), nullptr);
    ASSERT_TRUE(reader.Load());
    // The version decides how records are laid out, so it is set before any object is created from
    // them.
    reader.SetVersion(ROZ_CURRENT_VERSION);
    CScoreObjectList objects;
    ASSERT_TRUE(CreateScoreObjects(&objects, &reader));
    // Links are made in a second pass, once all the objects exist.
    LinkLoadedObjects(&objects);
    for (const auto& c : kClefs) {
        SCOPED_TRACE(c.type);
        // The list can hold null places, so the pointer is tested before its id is read.
        const auto it = std::find_if(objects.begin(), objects.end(), [&](auto* p) { return p && p->GetId() == c.id; });
        ASSERT_NE(it, objects.end());
        const auto* pClef = dynamic_cast<CClefChunk*>(*it);
        ASSERT_NE(pClef, nullptr);
        EXPECT_EQ(pClef->GetType(), c.type);
        // A reader without the trailing field sees the table's clef of the sign.
        CClefChunk stored(1);
        ASSERT_TRUE(stored.SetType(c.stored));
        EXPECT_EQ(stored.GetGlyph(), pClef->GetGlyph());
    }
    // The list holds plain pointers to a second set of objects, apart from those the fixture
    // loaded, so the test deletes them itself.
    DeleteRecordTrees(&objects);
}

// The target is the source's position plus the offset, counted from the measure passed in and
// carried on over the measures of the staff, each 32768 long.
TEST(ClefTest, PastingMovesOnAlongTheStaffAndStopsAtItsEnd)
{
    ScoreGrid grid(1, 3);
    CClefChunk* pSource = InsertClef(grid, grid.Measure(0, 0), 20000, CClefChunk::TYPE_BASS);
    ASSERT_NE(pSource, nullptr);
    CTransaction* pT = grid.Transaction();
    CPasteAssociationsMap map;
    const BYTE merge[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    // Differs from merge just in the second byte, which is what lets the clef be pasted again.
    const BYTE insertBars[8] = {1, 1, 0, 1, 0, 0, 0, 0};
    struct Case {
        const BYTE* options;
        int offset;
        int measure; // -1: nothing pasted
        int x;
    };
    // 20000 + 20000 = 40000 lies 7232 into measure 1. An offset of 100000 gives 120000, past the 3
    // * 32768 = 98304 units of the staff.
    const Case cases[] = {
        {nullptr, 20000, 1, 7232},   // 40000 lies in the next measure
        {insertBars, 0, 0, 20000},   // whole bars inserted at a barline
        {merge, 0, -1, 0},           // merging into existing bars takes no clef
        {nullptr, 100000, -1, 0},    // beyond the last measure of the staff
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Counted anew for each case, because clefs pasted by earlier cases stay in the grid.
        std::vector<size_t> before;
        for (int m = 0; m < 3; ++m)
            before.push_back(grid.Measure(0, m)->GetChunks().size());
        pT->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pSource->InsertCopyUndoable(grid.Measure(0, 0), pT, &map, c.options, c.offset);
        pT->End();
        for (int m = 0; m < 3; ++m) {
            const auto& chunks = grid.Measure(0, m)->GetChunks();
            // All three measures are compared, so a copy that lands in the wrong one fails as well
            // as a missing copy.
            EXPECT_EQ(chunks.size(), before[size_t(m)] + (m == c.measure ? 1 : 0)) << m;
            if (m == c.measure) {
                auto* pCopy = dynamic_cast<CClefChunk*>(map.Find(pSource->GetId()));
                ASSERT_NE(pCopy, nullptr);
                EXPECT_EQ(pCopy->GetMeasure(), grid.Measure(0, m));
                EXPECT_EQ(pCopy->GetPosition(), c.x);
                EXPECT_EQ(pCopy->GetType(), CClefChunk::TYPE_BASS);
                // The map links the source's id to its copy. Removing the link keeps the next case
                // from finding this copy and passing by mistake.
                map.Remove(pSource->GetId());
            }
        }
    }
}

// The clef starts at 10000 between a clef at 4000 and an event at 16000. AdjustPosition answers
// whether a place is free and, if not, proposes the nearest one that keeps the margin.
TEST(ClefTest, DraggingStopsAMarginFromTheNeighboursAndNeverReachesTheStart)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    InsertClef(grid, pMeasure, 4000, CClefChunk::TYPE_BASS);
    CClefChunk* pClef = InsertClef(grid, pMeasure, 10000, CClefChunk::TYPE_TREBLE);
    grid.InsertEvent(pMeasure, 16000);
    const int unit = pMeasure->GetSpacingUnit();
    const int margin = unit + unit / 4;
    // With a margin of zero the limits below would be the neighbours' own positions and would
    // prove nothing about the distance.
    ASSERT_GT(margin, 0);
    int proposed = 0;
    EXPECT_TRUE(pClef->AdjustPosition(12000, &proposed, 0));
    EXPECT_FALSE(pClef->AdjustPosition(16000, &proposed, 0));
    EXPECT_EQ(proposed, 16000 - margin);
    // 4100 is still right of the neighbour at 4000 but closer than the margin, so the proposal
    // pushes the clef back to the right.
    EXPECT_FALSE(pClef->AdjustPosition(4100, &proposed, 0));
    EXPECT_EQ(proposed, 4000 + margin);

    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pClef->SetPositionUndoable(grid.Transaction(), -50));
    grid.Transaction()->End();
    // The undoable setter clamps -50 to 1 and reports success. It does not look at neighbours: the
    // clef now stands left of the one at 4000.
    EXPECT_EQ(pClef->GetPosition(), 1);
}

TEST(KeySignatureTest, AChangeShowsTheNaturalsOfWhatItCancels)
{
    struct Case {
        int fromCount, fromKind, toCount, toKind;
        std::vector<int> naturals; // positions in a treble clef
        int width;                 // with the change, staff space 100
    };
    constexpr int S = CKeySignatureChunk::KIND_SHARPS, F = CKeySignatureChunk::KIND_FLATS;
    // Each sign, natural or not, takes one staff space, plus half a space once: 3 sharps to 1
    // gives (2 + 1) * 100 + 50 = 350. Cancelling follows the order of the signs: going down to one
    // sharp keeps F and cancels C and G.
    const Case cases[] = {
        {3, S, 1, S, {32773, 32777}, 350},                // the 2nd and 3rd sharp
        {2, S, 3, F, {32776, 32773}, 550},                // the sharps, then three flats
        {0, CKeySignatureChunk::KIND_NONE, 2, F, {}, 250},
        {4, F, 4, F, {}, 0},                              // the same key takes no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromCount << " to " << c.toCount);
        CGraphicEntryPool pool; // outlives the key, which gives its entries back
        ScoreGrid grid(1, 3);
        InsertKey(grid, grid.Measure(0, 0), c.fromCount, c.fromKind);
        CKeySignatureChunk* pKey = InsertKey(grid, grid.Measure(0, 1), c.toCount, c.toKind);
        ASSERT_NE(pKey, nullptr);
        // The third measure has no key of its own and takes over the one before it.
        EXPECT_EQ(grid.Measure(0, 2)->GetKeySignature(), pKey);
        // The naturals are worked out from the previous key in the chain, so without this link
        // there would be nothing to cancel.
        ASSERT_NE(pKey->GetPrevious(), nullptr);
        EXPECT_EQ(pKey->NaturalsToCancel(), int(c.naturals.size()));
        EXPECT_EQ(pKey->GetNaturalPositions(CClefChunk::TYPE_TREBLE), c.naturals);
        EXPECT_EQ(pKey->GetWidth(100, true), c.width);

        std::vector<int> entries;
        pKey->Place(&pool, 500, 100, &entries, 0, CClefChunk::TYPE_TREBLE);
        // A change without width places no entry at all, not an empty one.
        ASSERT_EQ(entries.size(), c.width == 0 ? 0u : 1u);
        if (!entries.empty())
            EXPECT_EQ(pool[entries[0]].right, 500 + c.width);
        // At a line start the key stands alone, without naturals.
        entries.clear();
        pKey->Place(&pool, 500, 100, &entries, 1, CClefChunk::TYPE_TREBLE);
        ASSERT_EQ(entries.size(), 1u);
        // The repeated key of four flats, which took no room as a change, is 450 wide here: a line
        // start shows the full signature whatever came before.
        EXPECT_EQ(pool[entries[0]].right, 500 + 100 * c.toCount + 50);
    }
}

TEST(KeySignatureTest, CountsAndKindsOutsideTheirTablesAreRefused)
{
    CKeySignatureChunk key(1);
    // A valid key comes first, so the checks after the loop can tell that refused values left it
    // as it was.
    ASSERT_TRUE(key.Set(7, CKeySignatureChunk::KIND_FLATS, false));
    EXPECT_EQ(key.GetToolId(nullptr), ID_TOOL_KEY_7_FLATS);
    // The first three pairs have a count outside 0 to 7, the last two a kind outside the table;
    // 0xA0 is the two kinds of the earlier pairs combined.
    for (const auto& [count, kind] : {std::pair{8, 0x80}, {255, 0x20}, {-1, 0x80}, {2, 0x40}, {1, 0xA0}}) {
        EXPECT_FALSE(key.Set(count, kind, true)) << count << " " << kind;
        EXPECT_FALSE(key.ChangeUndoable(nullptr, count, kind, true)) << count << " " << kind;
    }
    // Flats count as negative fifths, so seven flats give -7.
    EXPECT_EQ(key.GetFifths(), -7);
    // The refused calls passed true for the courtesy display; that argument must not get through
    // either.
    EXPECT_FALSE(key.GetShowCourtesy());
    // C major sets no accidental context.
    key.Set(0, CKeySignatureChunk::KIND_NONE, false);
    AccidentalContext table{};
    key.FillAccidentalContext(&table);
    // The table started as zeros, and a key without signs adds none.
    EXPECT_EQ(table, AccidentalContext{});
    EXPECT_EQ(key.GetToolId(nullptr), ID_TOOL_KEY_C_MAJOR);
}

TEST(KeySignatureTest, RelinkingAroundAKeyLeavesItNoLinkToItsFormerNeighbours)
{
    // A staff relinks its chain as the staff does: the middle key, taken
    // out, must not keep pointing to neighbours that may be destroyed first.
    auto* pFirst = new CKeySignatureChunk(1);
    auto* pMiddle = new CKeySignatureChunk(2);
    auto* pLast = new CKeySignatureChunk(3);
    pFirst->SetNext(pMiddle);
    pMiddle->SetPrevious(pFirst);
    pMiddle->SetNext(pLast);
    pLast->SetPrevious(pMiddle);

    // Just the outer keys are told about each other. Replacing a link has to clear the matching
    // link on the key that is let go, here both links of the middle one.
    pFirst->SetNext(pLast);
    pLast->SetPrevious(pFirst);
    EXPECT_EQ(pFirst->GetNext(), pLast);
    EXPECT_EQ(pLast->GetPrevious(), pFirst);
    EXPECT_EQ(pMiddle->GetPrevious(), nullptr);
    EXPECT_EQ(pMiddle->GetNext(), nullptr);

    delete pFirst;
    // The destructor also unlinks: the key after it loses its pointer back before that could
    // dangle.
    EXPECT_EQ(pLast->GetPrevious(), nullptr);
    delete pLast;
    delete pMiddle; // read the destroyed neighbours through stale links before
}

TEST_F(ClefRecordsTest, DamagedKeySignaturesAreDroppedOnLoad)
{
    Load("key-signatures-damaged");
    EXPECT_EQ(Find<CKeySignatureChunk>(11), nullptr);
    EXPECT_EQ(Find<CKeySignatureChunk>(12), nullptr);
    // The measures must lose their pointers along with the dropped keys, or they would refer to
    // destroyed chunks.
    EXPECT_EQ(Find<CMeasure>(1)->GetKeySignature(), nullptr);
    EXPECT_EQ(Find<CMeasure>(2)->GetKeySignature(), nullptr);
    auto* pKept = Find<CKeySignatureChunk>(13);
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(Find<CMeasure>(3)->GetKeySignature(), pKept);
    EXPECT_EQ(pKept->GetFifths(), -7);
}

TEST_F(ClefRecordsTest, ANamedModeKeepsItsOwnFieldAndAKeyWithoutOneWritesNone)
{
    Load("key-signature-modes");
    ASSERT_NE(Find<CKeySignatureChunk>(11), nullptr);
    EXPECT_EQ(Find<CKeySignatureChunk>(11)->GetMode(), CKeySignatureChunk::MODE_MINOR);
    EXPECT_EQ(Find<CKeySignatureChunk>(12)->GetMode(), CKeySignatureChunk::MODE_DORIAN);
    EXPECT_EQ(Find<CKeySignatureChunk>(13)->GetMode(), CKeySignatureChunk::MODE_UNNAMED);
    // Comparing bytes shows that the key with the unnamed mode writes no mode field, since the
    // fixture has none for it.
    EXPECT_EQ(WriteRoots(), FixtureBytes("key-signature-modes"));
    CKeySignatureChunk key(1);
    // The count is one past the last mode, so the value is not taken over.
    key.SetMode(CKeySignatureChunk::kModeCount);
    EXPECT_EQ(key.GetMode(), CKeySignatureChunk::MODE_UNNAMED);
}

// An accidental context is a table of octave rows and seven letter columns, C first. Each event
// keeps one for before and one for after itself, and a note without a sign sounds as the table
// says.
TEST(AccidentalContextTest, AnAccidentalHoldsForTheRestOfTheMeasureOnItsStepAndOctave)
{
    ScoreGrid grid(1, 2);
    CMeasure* pMeasure = grid.Measure(0, 0);
    InsertClef(grid, pMeasure, 0, CClefChunk::TYPE_TREBLE);
    InsertKey(grid, pMeasure, 2, CKeySignatureChunk::KIND_SHARPS);
    // F5 (the top line) with a natural, then F5, F4 and C5 without accidentals.
    CNoteChunk* pNatural = AddNote(grid, pMeasure, 1000, Own(32776), ACCIDENTAL_NATURAL);
    CNoteChunk* pUpperF = AddNote(grid, pMeasure, 2000, Own(32776), ACCIDENTAL_NONE);
    CNoteChunk* pLowerF = AddNote(grid, pMeasure, 3000, Own(32769), ACCIDENTAL_NONE);
    CNoteChunk* pC = AddNote(grid, pMeasure, 4000, Own(32773), ACCIDENTAL_NONE);
    // A sign in parentheses changes nothing.
    CNoteChunk* pCourtesy = AddNote(grid, pMeasure, 5000, Own(32773), ACCIDENTAL_FLAT | ACCIDENTAL_PARENTHESIS);
    pMeasure->RefreshClefContext();

    const CVerticalEventChunk* pFirst = pNatural->GetVerticalEvent();
    // Two sharps set F, column 3, and C, column 0, to 1 in each octave row; G in column 4 stays 0.
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(pFirst->GetContextBefore()[size_t(row)][3], 1) << row;
        EXPECT_EQ(pFirst->GetContextBefore()[size_t(row)][0], 1) << row;
        EXPECT_EQ(pFirst->GetContextBefore()[size_t(row)][4], 0) << row;
    }
    // Only row 6, column 3 (step 45) changes, and only after the event.
    AccidentalContext expected = pFirst->GetContextBefore();
    // F5 at 32776 is ten steps above the treble middle C at 32766, so its step is 35 + 10 = 45 = 6
    // * 7 + 3. The natural puts 0 there.
    expected[6][3] = 0;
    EXPECT_EQ(pFirst->GetContextAfter(), expected);

    EXPECT_EQ(pNatural->GetSoundingPitch(false), 77);
    // No sign of its own, yet 77 and not the key's 78: the natural before it still holds.
    EXPECT_EQ(pUpperF->GetSoundingPitch(false), 77);
    // The natural belongs to the octave above, so F4 keeps the sharp of the key and sounds 66.
    EXPECT_EQ(pLowerF->GetSoundingPitch(false), 66);
    EXPECT_EQ(pC->GetSoundingPitch(false), 73);
    // The flat in parentheses is ignored even for its own note, which sounds C sharp as the key
    // asks.
    EXPECT_EQ(pCourtesy->GetSoundingPitch(false), 73);
    EXPECT_EQ(pCourtesy->GetVerticalEvent()->GetContextAfter(), expected);

    // The next measure starts again from the key.
    CNoteChunk* pNext = AddNote(grid, grid.Measure(0, 1), 1000, Own(32776), ACCIDENTAL_NONE);
    grid.Measure(0, 1)->RefreshClefContext();
    EXPECT_EQ(pNext->GetSoundingPitch(false), 78);
}

TEST(AccidentalContextTest, AKeyAddedInsideTheStaffRetunesOnlyTheMeasuresItGoverns)
{
    // Two sharps from the first measure, a key without accidentals added
    // at the second, two flats at the fourth: the F of each measure.
    ScoreGrid grid(1, 5);
    for (int i = 0; i < 5; ++i)
        InsertClef(grid, grid.Measure(0, i), 0, CClefChunk::TYPE_TREBLE);
    InsertKey(grid, grid.Measure(0, 0), 2, CKeySignatureChunk::KIND_SHARPS);
    InsertKey(grid, grid.Measure(0, 3), 2, CKeySignatureChunk::KIND_FLATS);
    std::vector<CNoteChunk*> fs;
    for (int i = 0; i < 5; ++i) {
        fs.push_back(AddNote(grid, grid.Measure(0, i), 1000, Own(32776), ACCIDENTAL_NONE));
        grid.Measure(0, i)->RefreshClefContext();
    }
    // Reads the pitches afresh on each call, so the same notes can be compared before the change,
    // after it and after the undo.
    const auto sounding = [&fs] {
        std::vector<int> pitches;
        for (const CNoteChunk* pNote : fs)
            pitches.push_back(pNote->GetSoundingPitch(false));
        return pitches;
    };
    ASSERT_EQ(sounding(), (std::vector<int>{78, 78, 78, 77, 77}));
    grid.Transaction()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // A newly inserted key has no signs. No measure is refreshed by hand here, so the insertion
    // itself must bring the contexts up to date.
    ASSERT_NE(grid.Transaction()->InsertKeySignature(grid.NewId(), grid.Measure(0, 1)), nullptr);
    grid.Transaction()->End();
    // Measures 1 and 2 lose the F sharp. Measure 3 has its own key, where the new one stops, and
    // two flats leave F alone, so 77 stays.
    EXPECT_EQ(sounding(), (std::vector<int>{78, 77, 77, 77, 77}));
    ASSERT_TRUE(grid.History().Undo());
    EXPECT_EQ(sounding(), (std::vector<int>{78, 78, 78, 77, 77}));
}

TEST(AccidentalContextTest, APercussionStaffKeepsTheContextOfItsKey)
{
    ScoreGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    InsertClef(grid, pMeasure, 0, CClefChunk::TYPE_PERCUSSION);
    InsertKey(grid, pMeasure, 1, CKeySignatureChunk::KIND_FLATS);
    CNoteChunk* pNote = AddNote(grid, pMeasure, 1000, Own(32772), ACCIDENTAL_SHARP);
    pMeasure->RefreshClefContext();
    AccidentalContext key{};
    // One flat lowers B, column 6, in every octave row.
    for (auto& row : key)
        row[6] = -1;
    // The note carries a sharp, yet the context after it is still the key's: on a percussion
    // staff, signs do not carry on.
    EXPECT_EQ(pNote->GetVerticalEvent()->GetContextAfter(), key);
}
