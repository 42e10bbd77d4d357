// Guitar chords in a score: their records in ROZ files, names and diagram
// edits, placement, undoable insertion, change, deletion and paste, and the
// library look-ups of recognition and transposition.
#include "Score/GuitarChord.h"

#include "ChordRecords.h"
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Score/GuchLibrary.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qv;
using namespace qv::test;

namespace {

class GuitarChordRecordsTest : public LoadedRecordsTest {
protected:
    static Bytes Saved()
    {
        const Bytes bytes = FixtureBytes("guitar-chords-586");
        return Bytes(bytes.begin() + 6, bytes.end());
    }
};

class GuitarChordEditTest : public ::testing::Test {
protected:
    GuitarChordEditTest()
        : m_grid(1, 2)
    {
    }
    ~GuitarChordEditTest() override { SetGuitarChordDialog(nullptr); }

    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CGuitarChordChunk* Insert(const CGuitarChunkData& data, int nAppearance = 0, int x = 4000)
    {
        T()->Begin(IDS_UNDO_INSERT_GUITAR_CHORD);
        CGuitarChordChunk* pChord = CGuitarChordChunk::InsertUndoable(T(), M(0), x, data, nAppearance);
        T()->End();
        return pChord;
    }
    CGuitarChordChunk* Find(DWORD nId, int nSystem = 0)
    {
        return dynamic_cast<CGuitarChordChunk*>(M(nSystem)->FindChunkById(nId));
    }

    ScoreGrid m_grid;
};

} // namespace

// ------------------------------------------------------------- ROZ records

TEST_F(GuitarChordRecordsTest, CurrentRecordsLoadAndSaveByteForByte)
{
    Load("guitar-chords-586", ROZ_CURRENT_VERSION, true);
    auto* pBarre = Find<CGuitarChordChunk>(8);
    auto* pFour = Find<CGuitarChordChunk>(9);
    ASSERT_NE(pBarre, nullptr);
    ASSERT_NE(pFour, nullptr);
    EXPECT_EQ(pBarre->GetChordName(true), "C#min7(b5)/E");
    EXPECT_EQ(pBarre->GetChordName(false), "C#m7(b5)/E");
    EXPECT_TRUE(pBarre->GetChordData().IsPrimary());
    EXPECT_EQ(pBarre->GetChordData().FirstFret(), 4);
    EXPECT_EQ(pBarre->GetChordData().StringWord(1), 0x4191);
    EXPECT_EQ(pBarre->GetAppearanceOverride(), 3);
    EXPECT_EQ(pBarre->GetAppearance(), CGuitarChordChunk::APPEARANCE_NAME);
    EXPECT_TRUE(pBarre->IsHidden());
    EXPECT_EQ(pBarre->GetPitchPos(), 0x08801200);
    // Four strings: the fifth word of the fixture is not part of the record.
    EXPECT_EQ(pFour->GetChordName(false), "BbM9");
    EXPECT_EQ(pFour->GetChordData().StringWord(3), 0x14);
    EXPECT_EQ(pFour->GetChordData().StringWord(4), 0);
    EXPECT_EQ(pFour->GetAppearance(), CGuitarChordChunk::APPEARANCE_NAME_AND_DIAGRAM);
    // The texts are written at their full widths, bytes after the terminator included.
    EXPECT_EQ(WriteRoots(), Saved());
}

TEST_F(GuitarChordRecordsTest, OlderRecordsHaveNoAppearanceAndLatinTexts)
{
    Load("guitar-chords-514", 514, true);
    auto* pBarre = Find<CGuitarChordChunk>(8);
    auto* pFour = Find<CGuitarChordChunk>(9);
    ASSERT_NE(pBarre, nullptr);
    ASSERT_NE(pFour, nullptr);
    EXPECT_EQ(pBarre->GetAppearanceOverride(), 0);
    EXPECT_FALSE(pBarre->IsHidden());
    EXPECT_EQ(pBarre->GetChordName(true), "C#min7(b5)/E");
    EXPECT_EQ(pBarre->GetChordData().StringWord(5), 0x11);
    EXPECT_EQ(pFour->GetChordName(true), "Bbmaj9");
    EXPECT_EQ(pFour->GetChordData().FirstFret(), 5);
}

// ---------------------------------------------------------- name, diagram

TEST(GuitarChordTest, NamesAndAppearance)
{
    CGuitarChordChunk chord(1);
    EXPECT_EQ(chord.GetChordData().Grid(), 0x65);
    EXPECT_EQ(chord.GetPitchPos(), 0x08800C00);
    EXPECT_TRUE(chord.SetName(1, 0, "M", "7", nullptr));
    EXPECT_EQ(chord.GetChordData().Tonality(), "maj"); // stored in the long form
    EXPECT_EQ(chord.GetChordName(false), "CM7");
    EXPECT_EQ(chord.GetChordNameForScore(), "Cmaj7"); // long names without settings
    EXPECT_FALSE(chord.SetName(1, 0, "maj", "7", ""));
    EXPECT_TRUE(chord.SetName(1, 0, nullptr, "9", "(add13)long"));
    EXPECT_EQ(chord.GetChordName(true), "Cmaj9(add13)lo");
    chord.SetName(0x45, 0, "", "", "");
    EXPECT_EQ(chord.GetChordName(true), "G#");
    EXPECT_TRUE(chord.SetDefaultRoot());
    EXPECT_FALSE(chord.SetDefaultRoot());

    chord.SetAppearanceOverride(4);
    EXPECT_EQ(chord.GetAppearance(), CGuitarChordChunk::APPEARANCE_NONE);
    chord.SetAppearanceOverride(200);
    EXPECT_EQ(chord.GetAppearance(), CGuitarChordChunk::APPEARANCE_NONE);
    chord.SetAppearanceOverride(0);
    EXPECT_EQ(chord.GetAppearance(), CGuitarChordChunk::APPEARANCE_NAME_AND_DIAGRAM);
    // The palette's filter: tool ID_TOOL_GUITAR_CHORD inserts and removes chords.
    struct Filter {
        int mode;
        int tool;
        int option;
        bool matches;
    };
    const Filter filters[] = {{0, 5, 1, true},           {0x40, ID_TOOL_GUITAR_CHORD, 0, true},   {0x40, 0, 0, true},
                              {0x40, 5, 0, false},       {0x100, 5, 0, true},      {0x100000, 5, 0, true},
                              {0x10, ID_TOOL_GUITAR_CHORD, 0, true},    {0x10, 0, 0, false},      {0x10010, 0, 0, true},
                              {0x10000, 0, 0, false},    {0, ID_TOOL_GUITAR_CHORD, 0, false}};
    for (const Filter& f : filters)
        EXPECT_EQ(chord.MatchesFilter(nullptr, f.mode, f.tool, f.option), f.matches) << f.mode << " " << f.tool;
    EXPECT_EQ(chord.GetToolId(nullptr), ID_TOOL_GUITAR_CHORD);

    chord.SetDialogPercent(250);
    EXPECT_EQ(chord.GetDialogPercent(), 100);
    chord.SetDialogFlags(0x10, 0x10);
    chord.SetDialogFlags(0x01, 0x01);
    EXPECT_EQ(chord.GetDialogFlags(), 0x11);
}

TEST(GuitarChordTest, DiagramEditsStayInsideTheGrid)
{
    CGuitarChordChunk chord(1);
    int row = 0;
    int marks = 0;
    EXPECT_THROW(chord.GetString(6, &row, &marks), std::out_of_range);
    try {
        chord.GetString(6, &row, &marks);
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "string index out of bounds");
    }
    // A fret beyond the diagram goes to the last row; a string beyond the
    // grid to the last string.
    chord.SetStringFret(9, 12, 0x10);
    chord.GetString(5, &row, &marks);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(marks, 0x10);
    chord.SetBarre(5, 3);       // starts at string 4 at most
    chord.SetBarreEnd(4, 9);    // ends at string 5 at most
    EXPECT_EQ(chord.GetChordData().StringWord(4), 0x5380);
    chord.SetBarreEnd(4, 2);    // an end below the start clears it
    EXPECT_EQ(chord.GetChordData().StringWord(4), 0x0380);
    chord.SetStringFret(4, 3, 0x10); // keeps the barre bits
    EXPECT_EQ(chord.GetChordData().StringWord(4), 0x0393);
    chord.DropOpenBarres();
    EXPECT_EQ(chord.GetChordData().StringWord(4), 0x0013);
    chord.ClearString(7); // beyond the grid: the last string but one
    EXPECT_EQ(chord.GetChordData().StringWord(4), 0);
    EXPECT_EQ(chord.GetChordData().StringWord(5), 0x14);

    // Before any dialog chose a chord, the last chord says so.
    EXPECT_EQ(LastGuitarChord().GetChordData().Augmentation(), kNothingChosenYet);
    EXPECT_EQ(LastGuitarChord().GetId(), 0u);
    EXPECT_EQ(ChordFingeringClipboard().GetId(), DWORD(-1));

    EXPECT_EQ(ClearFingering(&chord), 1);
    EXPECT_EQ(chord.GetChordData().StringWord(5), 0);
    EXPECT_EQ(ClearFingering(nullptr), 0);
    CGuchClipboard& clipboard = ChordFingeringClipboard();
    CGuitarChordChunk source(2);
    source.GetChordData().SetStringWord(0, 0x5393);
    EXPECT_EQ(CopyFingering(&clipboard, &source), 1);
    EXPECT_EQ(CopyFingering(&chord, &clipboard), 1);
    EXPECT_EQ(chord.GetChordData().StringWord(0), 0x5393);
    EXPECT_EQ(CopyFingering(&chord, nullptr), 0);
}

TEST(GuitarChordTest, ShapesAndNamesFromTheLibrary)
{
    // An A-shape barre chord: the same shape two frets higher is another chord.
    const CGuitarChunkData bFlat = ChordDiagram(7 | 0x80, "", "", {0x20, 0x11, 0x13, 0x13, 0x13, 0x11}, 1);
    const CGuitarChunkData aSharp = ChordDiagram(6 | 0x40, "", "", {0x20, 0x11, 0x13, 0x13, 0x13, 0x11}, 1);
    const CGuitarChunkData c = ChordDiagram(1, "", "", {0x20, 0x11, 0x13, 0x13, 0x13, 0x11}, 3);
    const CGuitarChunkData cm = ChordDiagram(1, "m", "", {0x20, 0x11, 0x13, 0x13, 0x12, 0x11}, 3);
    CGuchLibrary library;
    for (const CGuitarChunkData& record : {bFlat, aSharp, cm, c})
        library.Add(record);

    // Recognised at the third fret, drawn from the nut up: C, not Bb.
    CGuitarChordChunk seen(1);
    seen.SetChordData(ChordDiagram(0, "", "", {0x20, 0x13, 0x15, 0x15, 0x15, 0x13}, 1));
    seen.GetChordData().SetGrid(0x66);
    CGuitarChordChunk other(2);
    other.SetChordData(c);
    EXPECT_TRUE(seen.SameShape(other));
    other.SetChordData(bFlat); // the shape at the nut stands below the seen one
    EXPECT_FALSE(seen.SameShape(other));
    other.GetChordData().SetGrid(0x45);
    EXPECT_FALSE(seen.SameShape(other));
    ASSERT_TRUE(seen.NameFromLibraryByText(library, CString("C")));
    EXPECT_EQ(seen.GetChordName(true), "C");
    EXPECT_EQ(seen.GetChordData().Grid(), 0x66); // the grid stays
    EXPECT_EQ(seen.GetChordData().FirstFret(), 3);

    // By shape: the first candidate, or the first of the preferred spelling.
    CGuitarChordChunk shape(3);
    shape.SetChordData(ChordDiagram(0, "", "", {0x20, 0x11, 0x13, 0x13, 0x13, 0x11}, 1));
    EXPECT_TRUE(shape.NameFromLibraryByShape(library, false, false));
    EXPECT_EQ(shape.GetChordName(true), "Bb");
    shape.SetChordData(ChordDiagram(0, "", "", {0x20, 0x11, 0x13, 0x13, 0x13, 0x11}, 1));
    EXPECT_TRUE(shape.NameFromLibraryByShape(library, true, false));
    EXPECT_EQ(shape.GetChordName(true), "A#");
    // No candidate of the preferred spelling: not found, the first candidate stays.
    shape.SetChordData(ChordDiagram(0, "", "", {0x20, 0x11, 0x13, 0x13, 0x12, 0x11}, 1));
    EXPECT_FALSE(shape.NameFromLibraryByShape(library, false, true));
    EXPECT_EQ(shape.GetChordName(true), "Cmin");
    // Text that shares nothing with any name of the shape finds nothing.
    shape.SetChordData(ChordDiagram(0, "", "", {0x20, 0x11, 0x13, 0x13, 0x13, 0x11}, 1));
    EXPECT_FALSE(shape.NameFromLibraryByText(library, CString("E")));
    EXPECT_EQ(shape.GetChordData().Root(), 0);
}

TEST(GuitarChordTest, PlacementOfADiagramWithoutName)
{
    CGraphicEntryPool pool; // outlives the chord, which gives its entry back
    CGuitarChordChunk chord(1);
    chord.SetAppearanceOverride(2); // diagram only
    std::vector<int> indices;
    chord.Place(&pool, 10000, 609, &indices, 0);
    ASSERT_EQ(indices.size(), 1u);
    const ChunkGraphicEntry& entry = pool[indices[0]];
    // Six strings at scale 100: width 2040, shift -1020, margin 408, reach
    // 2449; four frets rise 7 steps, plus one and the two steps above.
    EXPECT_EQ(entry.anchor, 10000);
    EXPECT_EQ(entry.left, 10000 - 1020 - 408);
    EXPECT_EQ(entry.right, 10000 - 1020 + 2449);
    EXPECT_EQ(entry.bottom, 0x08800C00);
    EXPECT_EQ(entry.top, 0x08800C00 + 10 * 256);
}

// ------------------------------------------------------------------ edits

TEST_F(GuitarChordEditTest, DeletingAndUndoingRestoresTheChord)
{
    const CGuitarChunkData data = ChordDiagram(5, "", "7", {0x13, 0x12, 0x10, 0x10, 0x10, 0x11});
    CGuitarChordChunk* pChord = Insert(data, 3);
    ASSERT_NE(pChord, nullptr);
    const DWORD id = pChord->GetId();
    EXPECT_EQ(pChord->GetChordData(), data);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->SetPitchPosUndoable(T(), 0x08801400);
    pChord->SetHiddenUndoable(T(), true);
    T()->End();

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pChord->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(Find(id), nullptr);

    ASSERT_TRUE(m_grid.History().Undo());
    CGuitarChordChunk* pBack = Find(id);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetChordData(), data);
    EXPECT_EQ(pBack->GetAppearanceOverride(), 3);
    EXPECT_EQ(pBack->GetPosition(), 4000);
    EXPECT_EQ(pBack->GetPitchPos(), 0x08801400);
    EXPECT_TRUE(pBack->IsHidden());
    ASSERT_TRUE(m_grid.History().Redo());
    EXPECT_EQ(Find(id), nullptr);
    // Back to before the insertion: no chord at all.
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(Find(id), nullptr);
    ASSERT_TRUE(m_grid.History().Redo());
    ASSERT_NE(Find(id), nullptr);
    EXPECT_EQ(Find(id)->GetChordData(), data);
}

// Two chords given for one place (alternative names of one harmony) stand
// one above the other; a chord at another place stays on its own height.
// The reach the column spacing reserves is the placed width.
TEST_F(GuitarChordEditTest, ChordsOfOnePlaceStandOneAboveTheOther)
{
    const CGuitarChunkData data = ChordDiagram(5, "", "7", {0x13, 0x12, 0x10, 0x10, 0x10, 0x11});
    CGuitarChordChunk* pFirst = Insert(data, 3, 4000);
    CGuitarChordChunk* pSecond = Insert(data, 3, 4000);
    CGuitarChordChunk* pOther = Insert(data, 3, 12000);
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr && pOther != nullptr);
    CGraphicEntryPool pool;
    std::vector<int> indices;
    for (CGuitarChordChunk* pChord : {pFirst, pSecond, pOther})
        pChord->Place(&pool, 0, 609, &indices, 0);
    ASSERT_EQ(indices.size(), 3u);
    const ChunkGraphicEntry& first = pool[indices[0]];
    const ChunkGraphicEntry& second = pool[indices[1]];
    const ChunkGraphicEntry& other = pool[indices[2]];
    EXPECT_GT(second.bottom, first.top);
    EXPECT_LE(second.bottom, first.top + 256) << "at most a step between them";
    EXPECT_EQ(second.top - second.bottom, first.top - first.bottom);
    EXPECT_EQ(other.bottom, first.bottom);
    int left = 0;
    int right = 0;
    pOther->GetHorizontalReach(609, &left, &right);
    EXPECT_EQ(other.left, other.anchor - left);
    EXPECT_EQ(other.right, other.anchor + right);
    for (CGuitarChordChunk* pChord : {pFirst, pSecond, pOther})
        pChord->RemoveFromMeasure(M(0), true, nullptr);
}

TEST_F(GuitarChordEditTest, PastedChordKeepsRecordAppearanceAndHeight)
{
    const CGuitarChunkData data = ChordDiagram(2, "m", "", {0x20, 0x20, 0x10, 0x12, 0x13, 0x11});
    CGuitarChordChunk* pChord = Insert(data, 2, 30000);
    ASSERT_NE(pChord, nullptr);
    pChord->SetPitchPos(0x08801000);
    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->InsertCopyUndoable(M(1), T(), &map, nullptr, 5000);
    T()->End();
    auto* pCopy = dynamic_cast<CGuitarChordChunk*>(map.Find(pChord->GetId()));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetMeasure(), M(1));
    EXPECT_EQ(pCopy->GetPosition(), 35000); // not wrapped into a following measure
    EXPECT_EQ(pCopy->GetChordData(), data);
    EXPECT_EQ(pCopy->GetAppearanceOverride(), 2);
    EXPECT_EQ(pCopy->GetPitchPos(), 0x08801000);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_TRUE(M(1)->GetChunks().empty());
}

TEST_F(GuitarChordEditTest, ACancelledOrMissingChordDialogChangesNothing)
{
    // A G7 fingering the library does not have.
    const CGuitarChunkData odd = ChordDiagram(5, "", "7", {0x20, 0x20, 0x13, 0x14, 0x13, 0x14}, 5);
    CGuitarChordChunk* pChord = Insert(odd);
    ASSERT_NE(pChord, nullptr);
    const int steps = m_grid.History().GetStepCount();

    // No dialog yet: asking is cancelling.
    EXPECT_GE(pChord->RefreshFromLibrary(T(), CGuitarChordChunk::REFRESH_ASK), 0);
    EXPECT_EQ(pChord->GetChordData(), odd);
    EXPECT_FALSE(pChord->EditWithDialogUndoable(T()));
    EXPECT_EQ(m_grid.History().GetStepCount(), steps);

    // A label the library lacks: the dialog is asked, cancelled, nothing changes.
    static bool s_bAsked = false;
    SetGuitarChordDialog([](CGuitarChordChunk*, CGuchLibrary*, int*) {
        s_bAsked = true;
        return IDCANCEL;
    });
    CGuitarChordChunk* pUnknown = Insert(ChordDiagram(5, "", "7", {}, 1));
    pUnknown->GetChordData().SetAugmentation("(b13)");
    const CGuitarChunkData unknown = pUnknown->GetChordData();
    EXPECT_EQ(pUnknown->RefreshFromLibrary(T(), CGuitarChordChunk::REFRESH_ASK_WHEN_UNKNOWN), -1);
    EXPECT_TRUE(s_bAsked);
    EXPECT_EQ(pUnknown->GetChordData(), unknown);
    EXPECT_EQ(m_grid.History().GetStepCount(), steps + 1); // its insertion only
}

TEST_F(GuitarChordEditTest, TransposedChordTakesTheLibrarysVariantOrTheDialogsChoice)
{
    CGuchLibrary library;
    ASSERT_EQ(library.LoadLibrary(), 757);
    const CGuitarChunkData odd = ChordDiagram(5, "", "7", {0x20, 0x20, 0x13, 0x14, 0x13, 0x14}, 5);
    CGuitarChordChunk* pChord = Insert(odd);
    ASSERT_NE(pChord, nullptr);

    // Quietly: the first G7 of the library.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    const int first = pChord->RefreshFromLibrary(T(), CGuitarChordChunk::REFRESH_QUIET);
    T()->End();
    ASSERT_GE(first, 0);
    EXPECT_EQ(first, library.FindLabel(odd, 0));
    EXPECT_EQ(pChord->GetChordData(), library[first]);
    // Found exactly now: nothing more to change.
    const int steps = m_grid.History().GetStepCount();
    EXPECT_EQ(pChord->RefreshFromLibrary(T(), CGuitarChordChunk::REFRESH_QUIET), first);
    EXPECT_EQ(m_grid.History().GetStepCount(), steps);

    // Asked: the dialog's choice (the third G7) replaces it.
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pChord->GetChordData(), odd);
    SetGuitarChordDialog([](CGuitarChordChunk* pWorking, CGuchLibrary* pLibrary, int* pIndex) {
        *pIndex += 2;
        pLibrary->GetAt(*pIndex, &pWorking->GetChordData());
        pWorking->SetAppearanceOverride(2);
        return IDOK;
    });
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_EQ(pChord->RefreshFromLibrary(T(), CGuitarChordChunk::REFRESH_ASK), first + 2);
    T()->End();
    EXPECT_EQ(pChord->GetChordData(), library[first + 2]);
    EXPECT_EQ(pChord->GetAppearanceOverride(), 2);

    // Editing in the dialog is one step "Insert guitar chord".
    SetGuitarChordDialog([](CGuitarChordChunk* pWorking, CGuchLibrary*, int*) {
        pWorking->SetAppearanceOverride(4);
        pWorking->SetHidden(true);
        return IDOK;
    });
    EXPECT_TRUE(pChord->EditWithDialogUndoable(T()));
    EXPECT_EQ(pChord->GetAppearanceOverride(), 4);
    EXPECT_TRUE(pChord->IsHidden());
    EXPECT_EQ(pChord->GetChordData(), library[first + 2]);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pChord->GetAppearanceOverride(), 2);
    EXPECT_FALSE(pChord->IsHidden());
}
