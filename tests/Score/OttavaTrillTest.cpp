// Ottava and trill lines: the chords they cover by voice, the octave an
// ottava gives its chords, the trill record's version gates and speed,
// accidentals, and deletion that undo restores.
#include "LoadedRecords.h"
#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpLongChunk.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Ottava.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Trill.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The order of the chords is kept, so comparing the result with a list of ids checks their
// sequence as well as their membership.
std::vector<DWORD> Ids(const std::vector<CStemChunk*>& stems)
{
    std::vector<DWORD> ids;
    for (const CStemChunk* pStem : stems)
        ids.push_back(pStem->GetId());
    return ids;
}

Bytes WithoutHeader(const std::string& name)
{
    // The first 6 bytes are cut because WriteRoots gives the records without them: 100 bytes
    // become 94. Shorter input comes back whole, so the range never starts past its end.
    const Bytes bytes = FixtureBytes(name);
    return bytes.size() < 6 ? bytes : Bytes(bytes.begin() + 6, bytes.end());
}

class LineRecordsTest : public LoadedRecordsTest {};

// A grid with a chord in each given voice slot of events along the
// measures, and lines made through the creation atoms as the editor does.
class LineEditingTest : public ::testing::Test {
protected:
    LineEditingTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    CStaff* Staff() { return M(0)->GetStaff(); }
    // Returns null when no stem could be inserted; the note is then skipped, but the transaction
    // is still ended. All chords carry the same pitch, so differences in sound come from the
    // lines.
    CStemChunk* Chord(int nSystem, int x, int nVoice = 0)
    {
        CVerticalEventChunk* pEvent = m_grid.InsertEvent(M(nSystem), x);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        CStemChunk* pStem = T()->InsertStem(pEvent, nVoice, 4);
        if (pStem != nullptr)
            T()->InsertNote(pStem, 0x88004);
        T()->End();
        return pStem;
    }
    // nFirst and nLast are systems, x1 and x2 positions within their measures. The result is null
    // if the staff holds no line of class Kind under the new id, and then no ends are made.
    template <class Kind>
    Kind* Line(DWORD nTag, int nKind, int nFirst, int x1, int nLast, int x2)
    {
        const DWORD id = T()->NewObjectId();
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        T()->Execute(new COpLongChunkCreate(Staff(), nTag, id, nKind));
        auto* pData = dynamic_cast<Kind*>(Staff()->FindLongChunkData(id));
        if (pData != nullptr) {
            // The start and end markers are created in the same transaction as the line, each
            // under an id of its own.
            T()->Execute(new COpLongChunkEndCreate(pData, M(nFirst), pData->GetStartTag(), T()->NewObjectId(), x1));
            T()->Execute(new COpLongChunkEndCreate(pData, M(nLast), pData->GetEndTag(), T()->NewObjectId(), x2));
        }
        T()->End();
        return pData;
    }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(LineRecordsTest, LinesCoverTheChordsOfTheirVoiceBetweenTheirMarkers)
{
    Load("ottava-trill-part", ROZ_CURRENT_VERSION, true);
    auto* pOttava = Find<CAll8ChunkData>(40);
    auto* pTrill = Find<CTrillChunkData>(50);
    ASSERT_NE(pOttava, nullptr);
    ASSERT_NE(pTrill, nullptr);
    EXPECT_EQ(pOttava->GetKind(), OTTAVA_ALTA);
    EXPECT_EQ(pOttava->GetVoice(), 1);
    EXPECT_EQ(pOttava->GetValue(), 0x08801200);
    // Voice 1 only, up to (not including) the end marker.
    EXPECT_EQ(Ids(pOttava->GetStems()), (std::vector<DWORD>{104, 107, 201}));
    // The trill's voice is -1, which filters nothing out, so it takes the ottava's three chords
    // and also 101 and 204.
    EXPECT_EQ(Ids(pTrill->GetStems()), (std::vector<DWORD>{101, 104, 107, 201, 204}));
    EXPECT_EQ(pTrill->GetAccidental(), TRILL_FLAT);
    EXPECT_EQ(pTrill->GetVoice(), -1);

    // The covered chord sounds an octave above the same note outside.
    auto* pCovered = Find<CNoteChunk>(105);
    auto* pOutside = Find<CNoteChunk>(102);
    ASSERT_NE(pCovered, nullptr);
    ASSERT_NE(pOutside, nullptr);
    EXPECT_EQ(Find<CStemChunk>(104)->GetOttavaShift(), 1);
    EXPECT_EQ(Find<CStemChunk>(101)->GetOttavaShift(), 0);
    // The same written note gains 12 semitones from a shift of 1.
    EXPECT_EQ(pCovered->GetSoundingPitch(false), pOutside->GetSoundingPitch(false) + 12);
    EXPECT_TRUE(pOttava->IsFirstStemIn(Find<CStemChunk>(104)->GetVerticalEvent()));
    EXPECT_TRUE(pOttava->IsLastStemIn(Find<CStemChunk>(201)->GetVerticalEvent()));

    // Writing the loaded records must give back the fixture byte for byte, so a field lost or
    // changed in reading shows here.
    EXPECT_EQ(WriteRoots(), WithoutHeader("ottava-trill-part"));
}

TEST_F(LineRecordsTest, TwoOctaveLinesShiftTheirChordsTwoOctavesAndKeepTheirField)
{
    Load("ottava-two-octaves-part", ROZ_CURRENT_VERSION, true);
    auto* pOttava = Find<CAll8ChunkData>(40);
    ASSERT_NE(pOttava, nullptr);
    EXPECT_EQ(pOttava->GetKind(), OTTAVA_BASSA);
    EXPECT_EQ(pOttava->GetOctaves(), 2);
    // The kind and the octave count travel in one creation parameter, the octaves as a flag
    // combined with the kind.
    EXPECT_EQ(pOttava->GetCreationParameter(), OTTAVA_BASSA | OTTAVA_TWO_OCTAVES);
    // The sign comes from the kind and the size from the octaves: bassa over two octaves gives -2,
    // and so 71 - 24 = 47 for note 105. Chord 204 lies outside the line and keeps 71.
    EXPECT_EQ(Find<CStemChunk>(104)->GetOttavaShift(), -2);
    EXPECT_EQ(Find<CStemChunk>(201)->GetOttavaShift(), -2);
    EXPECT_EQ(Find<CStemChunk>(204)->GetOttavaShift(), 0);
    EXPECT_EQ(Find<CNoteChunk>(105)->GetSoundingPitch(false), 71 - 24);
    EXPECT_EQ(Find<CNoteChunk>(205)->GetSoundingPitch(false), 71);
    EXPECT_EQ(WriteRoots(), WithoutHeader("ottava-two-octaves-part"));
}

TEST_F(LineRecordsTest, TrillVersionGates)
{
    // The two versions lie on either side of a gate: the 519 record ends up with no accidental,
    // the 520 record with a sharp. Voice and position come out the same for both.
    struct Case {
        const char* name;
        WORD version;
        int speed;
        int accidental;
    } const cases[] = {{"trill-519", 519, 12, 0}, {"trill-520", 520, 12, TRILL_SHARP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fixtures use id 50, so the first case's objects are deleted before the second is
        // loaded; otherwise Find could return the earlier trill.
        DeleteRecordTrees(&m_objects);
        Load(c.name, c.version);
        auto* pTrill = Find<CTrillChunkData>(50);
        ASSERT_NE(pTrill, nullptr);
        EXPECT_EQ(pTrill->GetVoice(), 0);
        EXPECT_EQ(pTrill->GetValue(), int(CTrillChunkData::kDefaultPosition));
        EXPECT_EQ(pTrill->GetSpeed(), c.speed);
        EXPECT_EQ(pTrill->GetAccidental(), c.accidental);
        // Old records are written in a newer form than they were read in, so the expected bytes
        // come from a second fixture.
        EXPECT_EQ(WriteRoots(), FixtureBytes(std::string(c.name) + "-as-586"));
    }
}

TEST_F(LineRecordsTest, ATrillWithoutSpeedIsDroppedAsDamaged)
{
    Load("trill-speed-0");
    EXPECT_EQ(Find<CTrillChunkData>(50), nullptr);
    // The rejected trill must be destroyed, not merely left out of the lookup, and nothing else
    // from the load may stay alive.
    EXPECT_EQ(Alive(), 0);
}

// A plan of one note is the fallback: for speed 0, for durations of 1 and 0, and for speed 64,
// whose notes would last only 43008 / 64 = 672.
TEST(TrillPlanTest, NotesOfATrill)
{
    // Speed 8 over a quarter: eight 32nds, the written note first.
    const std::vector<TrillNote> quarter = PlanTrill(8, 43008, 43008);
    // 43008 / 8 = 5376, so the starts run 0, 5376, 10752 and so on, with the upper note at the odd
    // positions.
    ASSERT_EQ(quarter.size(), 8u);
    for (size_t i = 0; i < quarter.size(); ++i) {
        EXPECT_EQ(quarter[i].start, int(i) * 5376);
        EXPECT_EQ(quarter[i].length, 5376);
        EXPECT_EQ(quarter[i].upper, i % 2 == 1);
    }
    // An uneven division: the count rounds up to even, the last note ends
    // with the written one.
    const std::vector<TrillNote> odd = PlanTrill(3, 43008, 43008);
    // Speed 3 over one quarter would give three notes; rounding up to four completes the second
    // pair of written and upper note.
    ASSERT_EQ(odd.size(), 4u);
    EXPECT_EQ(odd.back().start + odd.back().length, 43008);
    // No alternation fits: the note as written (a speed of 0 never divides).
    for (const auto& [speed, duration] : {std::pair{0, 43008}, std::pair{8, 1}, std::pair{8, 0}, std::pair{64, 43008}})
        EXPECT_EQ(PlanTrill(speed, duration, 43008).size(), 1u) << speed << " " << duration;
}

TEST_F(LineEditingTest, OttavaKindsPositionsAndShifts)
{
    // The kind alone sets the starting position, even for a line on no staff. An unknown kind such
    // as 9 gets the position above.
    EXPECT_EQ(CAll8ChunkData(1, OTTAVA_BASSA).GetValue(), int(CAll8ChunkData::kBelowPosition));
    EXPECT_EQ(CAll8ChunkData(1, OTTAVA_ALTA).GetValue(), int(CAll8ChunkData::kAbovePosition));
    EXPECT_EQ(CAll8ChunkData(1, 9).GetValue(), int(CAll8ChunkData::kAbovePosition));

    CStemChunk* pChord = Chord(0, 10000);
    ASSERT_NE(pChord, nullptr);
    // Taken before any line exists, as the base for the comparisons below.
    const int pitch = pChord->GetNotes().front()->GetSoundingPitch(false);
    // The chord at 10000 lies under both lines. Only the alta runs on into the next system, which
    // gives it the two pieces checked later.
    auto* pAlta = Line<CAll8ChunkData>(TAG_OTTAVA, OTTAVA_ALTA, 0, 5000, 1, 5000);
    auto* pBassa = Line<CAll8ChunkData>(TAG_OTTAVA, OTTAVA_BASSA, 0, 5000, 0, 20000);
    ASSERT_NE(pAlta, nullptr);
    ASSERT_NE(pBassa, nullptr);
    // One up and one down cancel.
    EXPECT_EQ(pChord->GetOttavas().size(), 2u);
    // Shifts add up, 1 + -1 = 0; neither line replaces the other, and both stay in the chord's
    // list.
    EXPECT_EQ(pChord->GetOttavaShift(), 0);
    EXPECT_EQ(pChord->GetNotes().front()->GetSoundingPitch(false), pitch);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pBassa->DeleteUndoable(T(), 0);
    T()->End();
    EXPECT_EQ(pChord->GetOttavaShift(), 1);
    EXPECT_EQ(pChord->GetNotes().front()->GetSoundingPitch(false), pitch + 12);
    // Deleting a line must also refresh the note's stored pitch, not just the one worked out on
    // request.
    EXPECT_EQ(pChord->GetNotes().front()->GetCachedSoundingPitch(), pitch + 12);
    EXPECT_EQ(pAlta->GetPieces().size(), 2u);
    auto* pPiece = dynamic_cast<CAll8Chunk*>(pAlta->GetFirstChunk());
    ASSERT_NE(pPiece, nullptr);
    EXPECT_EQ(pPiece->GetToolId(nullptr), ID_TOOL_OTTAVA_ALTA);

    // A deleted chord leaves the ottava's list.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pChord->DeleteUndoable(T());
    T()->End();
    // The list holds plain pointers to chords, so an entry left behind would point at a chord no
    // longer in the score.
    EXPECT_TRUE(pAlta->GetStems().empty());
}

TEST_F(LineEditingTest, DeletedOttavaComesBackWithVoiceHiddenFlagAndPosition)
{
    // This chord in voice 0 lies under the line too, so the voice change below has something to
    // drop.
    Chord(0, 10000, 0);
    CStemChunk* pVoice2 = Chord(0, 12000, 2);
    auto* pOttava = Line<CAll8ChunkData>(TAG_OTTAVA, OTTAVA_BASSA, 0, 5000, 0, 20000);
    ASSERT_NE(pOttava, nullptr);
    // Undo may bring the line back as another object, so it is found again by id and the old
    // pointer is not used after the deletion.
    const DWORD id = pOttava->GetId();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pOttava->SetVoiceUndoable(T(), 2);
    pOttava->SetPitchesUndoable(T(), 0x087FF800);
    pOttava->SetHiddenUndoable(T(), true);
    T()->End();
    // Changing the voice collects the chords anew at once, leaving only the one in voice 2.
    EXPECT_EQ(Ids(pOttava->GetStems()), std::vector<DWORD>{pVoice2->GetId()});

    // Called outside Begin and End, the deletion forms an undo step of its own. One Undo therefore
    // restores the line but keeps the voice, position and hidden flag set in the step before.
    pOttava->DeleteUndoable(T(), 0);
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_EQ(pVoice2->GetOttavaShift(), 0);
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_OTTAVA_BASSA);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CAll8ChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetKind(), OTTAVA_BASSA);
    EXPECT_EQ(pBack->GetVoice(), 2);
    EXPECT_EQ(pBack->GetValue(), 0x087FF800);
    EXPECT_TRUE(pBack->IsHidden());
    EXPECT_NE(pBack->GetStart(), nullptr);
    EXPECT_EQ(pVoice2->GetOttavaShift(), -1);

    // A 15ma line comes back with its two octaves.
    auto* pTwo = Line<CAll8ChunkData>(TAG_OTTAVA, OTTAVA_ALTA | OTTAVA_TWO_OCTAVES, 0, 5000, 0, 20000);
    ASSERT_NE(pTwo, nullptr);
    const DWORD twoId = pTwo->GetId();
    // The restored bassa still covers this chord, so the sum is -1 + 2 = 1. If undo brought back
    // only one octave, the last check would find 0.
    EXPECT_EQ(pVoice2->GetOttavaShift(), 1);
    pTwo->DeleteUndoable(T(), 0);
    EXPECT_EQ(pVoice2->GetOttavaShift(), -1);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pTwoBack = dynamic_cast<CAll8ChunkData*>(Staff()->FindLongChunkData(twoId));
    ASSERT_NE(pTwoBack, nullptr);
    EXPECT_EQ(pTwoBack->GetOctaves(), 2);
    EXPECT_EQ(pVoice2->GetOttavaShift(), 1);
}

TEST_F(LineEditingTest, TrillAccidentalSpeedAndDeletion)
{
    CStemChunk* pFirst = Chord(0, 10000, 0);
    Chord(0, 12000, 1);
    auto* pTrill = Line<CTrillChunkData>(TAG_TRILL, 0, 0, 5000, 1, 100);
    ASSERT_NE(pTrill, nullptr);
    // A new trill takes voice 0 and the application's speed.
    EXPECT_EQ(pTrill->GetVoice(), 0);
    EXPECT_EQ(pTrill->GetSpeed(), 8);
    // The second chord lies within the line as well but is in voice 1, so the new trill leaves it
    // out.
    EXPECT_EQ(Ids(pTrill->GetStems()), std::vector<DWORD>{pFirst->GetId()});
    EXPECT_EQ(pFirst->GetTrills().size(), 1u);

    // The flat tool sets the accidental in one step of its own.
    auto* pPiece = dynamic_cast<CTrillChunk*>(pTrill->GetFirstChunk());
    ASSERT_NE(pPiece, nullptr);
    EXPECT_TRUE(pPiece->MatchesFilter(nullptr, 0x10, ID_TOOL_FLAT, 0));
    // The accidental is set through a piece and read from the line's data, which its pieces share.
    pPiece->SetAccidentalUndoable(T(), CTrillChunkData::AccidentalOfTool(ID_TOOL_FLAT));
    EXPECT_EQ(pTrill->GetAccidental(), TRILL_FLAT);
    EXPECT_EQ(m_grid.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_CHANGE_TRILL_ACCIDENTAL);
    // A speed of 0 is refused and leaves the trill as it was; a record with that speed would be
    // dropped on loading.
    EXPECT_FALSE(pTrill->SetSpeedUndoable(T(), 0));
    // The word holds more than the speed: 0x4C is 0x40 + 12, and GetSpeed gives only the 12.
    // GetSpeedWord returns the whole word, which has to survive the deletion and undo below.
    EXPECT_TRUE(pTrill->SetSpeedUndoable(T(), 0x4C));
    EXPECT_EQ(pTrill->GetSpeed(), 12);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pTrill->SetVoiceUndoable(T(), -1);
    pTrill->SetPitchesUndoable(T(), 0x08801600);
    T()->End();
    // Voice -1 lets the chord of voice 1 in beside that of voice 0.
    EXPECT_EQ(pTrill->GetStems().size(), 2u);

    const DWORD id = pTrill->GetId();
    pTrill->DeleteUndoable(T(), 0);
    EXPECT_EQ(Staff()->FindLongChunkData(id), nullptr);
    EXPECT_TRUE(pFirst->GetTrills().empty());
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CTrillChunkData*>(Staff()->FindLongChunkData(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetAccidental(), TRILL_FLAT);
    EXPECT_EQ(pBack->GetVoice(), -1);
    EXPECT_EQ(pBack->GetValue(), 0x08801600);
    EXPECT_EQ(pBack->GetSpeedWord(), 0x4C);
    // The chord list has to be filled again for the restored line, with the restored voice of -1;
    // voice 0 would give one chord.
    EXPECT_EQ(pBack->GetStems().size(), 2u);
}
