// Score files older than version 512, made by the fixture builder from the
// old format's tables: their symbol records, text pools, whole files that
// open and save in the current form, and damaged files.

#include "Score/Accelerando.h"
#include "Score/Arpeggio.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Breath.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/ETextStyleMgr.h"
#include "Score/GuitarChord.h"
#include "Score/Jump.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/OldChunkRecord.h"
#include "Score/Ottava.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/RozFixtures.h"
#include "Score/ScoreFileFixture.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/Tie.h"
#include "Score/Trill.h"
#include "Score/Tuplet.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::Bytes;
using test::FixtureReader;

class OldRozTest : public test::ScoreFileFixture {};

// The measure's chunks of the class.
template <class Chunk>
std::vector<Chunk*> ChunksOf(const CMeasure* pMeasure)
{
    std::vector<Chunk*> found;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (auto* pTyped = dynamic_cast<Chunk*>(pChunk))
            found.push_back(pTyped);
    }
    return found;
}

std::vector<COldChunkRecord> ReadRecords(const std::string& name, WORD version)
{
    std::vector<COldChunkRecord> records;
    auto pReader = FixtureReader(name, version);
    EXPECT_NE(pReader, nullptr);
    while (pReader != nullptr && pReader->GetPosition() < pReader->GetSize()) {
        COldChunkRecord record(pReader.get());
        record.Read(9144);
        records.push_back(record);
    }
    return records;
}

TEST(OldChunkRecordTest, RecordsGiveTheirDerivedValues)
{
    const auto records = ReadRecords("old-records-299", 299);
    ASSERT_EQ(records.size(), 10u);
    // A key whose counted byte is 16 is one of sharps (128), else flats (32).
    EXPECT_EQ(records[0].GetTrillOrValue(), 128);
    EXPECT_EQ(records[0].GetPairFirst(), 3);
    EXPECT_EQ(records[1].GetTrillOrValue(), 32);
    EXPECT_EQ(records[2].GetPitchValue(), 0x8000); // pitch word 0x800000
    EXPECT_STREQ(records[3].GetTupletText().GetString(), "3");
    EXPECT_STREQ(records[4].GetTupletText().GetString(), "3:4");
    EXPECT_EQ(records[5].GetBarlineCode(), 4);
    EXPECT_EQ(records[5].GetBitRun(), 12u); // bits 2 and 3
    EXPECT_EQ(records[6].GetBarlineCode(), 1);
    EXPECT_EQ(records[6].GetBitRun(), 0u);
    EXPECT_EQ(records[7].GetTag(), OldTag("ped~"));
    EXPECT_EQ(records[7].GetArgumentA(), 300);
    EXPECT_EQ(records[7].GetArgumentB(), 2);
    EXPECT_EQ(records[7].GetKind(), 16);
    // 'send' has its header and box only.
    EXPECT_EQ(records[8].GetTag(), OldTag("send"));
    EXPECT_EQ(records[8].GetBottom(), 4);
    // A guitar chord: root and bass, the three texts of its name, layout and
    // first fret, and a word for each of the six strings the layout counts.
    const CGuitarChunkData& chord = records[9].GetChord();
    EXPECT_EQ(chord.bytes[0], 0x45);
    EXPECT_STREQ(reinterpret_cast<const char*>(&chord.bytes[2]), "maj");
    EXPECT_STREQ(reinterpret_cast<const char*>(&chord.bytes[6]), "7");
    EXPECT_STREQ(reinterpret_cast<const char*>(&chord.bytes[12]), "sus4");
    EXPECT_EQ(chord.StringCount(), 6);
    EXPECT_EQ(chord.FretLineCount(), 5);
    EXPECT_EQ(chord.FirstFret(), 3);
    EXPECT_EQ(chord.StringWord(0), 0x20);
    EXPECT_EQ(chord.StringWord(5), 0x10);
    EXPECT_EQ(chord.StringWord(6), 0);

    // Up to 274 a 'ped~' is a 'ped^' with single-byte step and kind, its
    // offset last, and the header's x is one unscaled byte.
    const auto old = ReadRecords("old-records-274", 274);
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].GetTag(), OldTag("ped^"));
    EXPECT_EQ(old[0].GetX(), 7);
    EXPECT_EQ(old[0].GetSpanNumber(), 9);
    EXPECT_EQ(old[0].GetArgumentB(), 2);
    EXPECT_EQ(old[0].GetKind(), 16);
    EXPECT_EQ(old[0].GetArgumentA(), 300);
    EXPECT_EQ(old[1].GetTag(), OldTag("send"));

    EXPECT_EQ(OldBarlineCode(136), 4);
    EXPECT_EQ(OldBarlineCode(141), 1);
}

// A pool of the bytes, read as a block reads it.
COldTextPool Pool(const Bytes& bytes)
{
    CRozWriter writer;
    writer.WriteBytes(bytes.data(), int(bytes.size()));
    CRozReader reader(writer, nullptr);
    COldTextPool pool;
    pool.Read(&reader, int(bytes.size()));
    return pool;
}

TEST(OldTextPoolTest, SyllablesTextsAndOffsetsOutsideThePool)
{
    // An item (six header bytes, the sixth the first syllable's kind 12;
    // "al", 4, kind 0, "le", NUL) and its index entry: back distance 13,
    // style 2, four bytes before the pool's end.
    const Bytes bytes = {0, 0, 0, 0, 0, 12, 'a', 'l', 4, 0, 'l', 'e', 0, 13, 0, 2, 0};
    const COldTextPool pool = Pool(bytes);
    std::vector<CString> texts;
    std::vector<CString> separators;
    ASSERT_TRUE(pool.Syllables(4, &texts, &separators));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_STREQ(texts[0].GetString(), "al");
    EXPECT_STREQ(separators[0].GetString(), "-");
    EXPECT_STREQ(texts[1].GetString(), "le");
    EXPECT_STREQ(separators[1].GetString(), " ");

    CString text;
    int style = 0;
    ASSERT_TRUE(pool.TextAt(297, 4, &text, &style));
    EXPECT_STREQ(text.GetString(), "al\x04");
    EXPECT_EQ(style, 5); // before 298 a style above 1 moves up by three
    ASSERT_TRUE(pool.TextAt(298, 4, &text, &style));
    EXPECT_EQ(style, 2);

    // Offsets and back distances the pool cannot hold yield nothing.
    for (int offset : {0, -3, 2, 18, 5000}) {
        SCOPED_TRACE(offset);
        EXPECT_FALSE(pool.TextAt(298, offset, &text, &style));
        EXPECT_FALSE(pool.Syllables(offset, &texts, &separators));
    }
    Bytes far = bytes;
    far[13] = 0x40; // the item would start before the pool
    EXPECT_FALSE(Pool(far).TextAt(298, 4, &text, &style));
    Bytes beyond = bytes;
    beyond[13] = 0xFE;
    beyond[14] = 0xFF; // a negative distance: the item would lie past the entry
    EXPECT_FALSE(Pool(beyond).TextAt(298, 4, &text, &style));
}

TEST_F(OldRozTest, StylesOfVersion297KeepTheStandardOnesBetweenTheStoredOnes)
{
    CScore score;
    ASSERT_TRUE(Open("old-297-styles", &score));
    const CETextStyleMgr& styles = score.GetTextStyles();
    ASSERT_EQ(styles.GetSize(), 7);
    const CETextStyleMgr defaults;
    EXPECT_STREQ(styles.GetStyle(0)->name, "Default");
    EXPECT_STREQ(styles.GetStyle(1)->name, "Lyric");
    for (int i = 2; i <= 4; ++i)
        EXPECT_STREQ(styles.GetStyle(i)->name, defaults.GetStyle(i)->name);
    EXPECT_STREQ(styles.GetStyle(5)->name, "C");
    EXPECT_STREQ(styles.GetStyle(6)->name, "D");
    EXPECT_STREQ(styles.GetStyle(6)->font.lfFaceName, "Times");
    for (int i = 0; i < styles.GetSize(); ++i) {
        EXPECT_LE(styles.GetStyle(i)->font.lfHeight, 0);
        EXPECT_EQ(styles.GetStyle(i)->font.lfWidth, 0);
    }
    EXPECT_STREQ(score.GetTitle().GetString(), "Alte Weise");
}

TEST_F(OldRozTest, LineOfTwoBarlinesMakesTwoSystemsAndSavesAsACurrentFile)
{
    for (const char* name :
         {"old-299-two-measures", "old-270-two-measures", "old-297-styles", "old-299-guitar-chord"}) {
        SCOPED_TRACE(name);
        CScore score;
        ASSERT_TRUE(Open(name, &score));
        EXPECT_TRUE(Messages().empty());
        ASSERT_EQ(score.GetPartCount(), 1);
        // Without a document the loader counted ids of its own, which end
        // with it: the part must not keep them.
        EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetIdCounter(), score.GetIdCounter());
        // A guitar chord stands at the middle of its box with its record; the
        // rest after it is read where it stands.
        const CMeasure* pSecondMeasure = score.GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
        EXPECT_EQ(ChunksOf<CVerticalEventChunk>(pSecondMeasure).size(), 1u);
        const auto chords = ChunksOf<CGuitarChordChunk>(pSecondMeasure);
        if (std::string(name) == "old-299-guitar-chord") {
            ASSERT_EQ(chords.size(), 1u);
            EXPECT_EQ(chords[0]->GetPosition(), 14745); // 4500 of 10000
            EXPECT_EQ(chords[0]->GetPitchPos(), 0x8800600);
            EXPECT_EQ(chords[0]->GetChordData().StringWord(1), 0x13);
        } else {
            EXPECT_TRUE(chords.empty());
        }
        CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
        ASSERT_EQ(pManager->GetStaffCount(), 1);
        EXPECT_STREQ(pManager->GetStaff(0)->GetOwnName().GetString(), "Staff 0");
        ASSERT_EQ(pManager->GetSystemCount(), 2);
        CSystem* pFirst = pManager->GetSystem(0);
        CSystem* pSecond = pManager->GetSystem(1);
        EXPECT_EQ(pFirst->GetWidth(), 10000);
        EXPECT_EQ(pSecond->GetWidth(), 10000); // closed by the block's box
        EXPECT_EQ(pFirst->GetRightBarline(), pSecond->GetLeftBarline());
        EXPECT_EQ(pSecond->GetRightBarline()->GetType(), CBarlineChunk::TYPE_FINAL);
        CMeasure* pMeasure = pSecond->GetMeasure(0);
        EXPECT_TRUE(pMeasure->IsVisible());
        EXPECT_EQ(pMeasure->GetParam(CMeasure::PARAM_STAFF_SPACE), 800); // a staff size of 3200 is four spaces
        EXPECT_EQ(pMeasure->GetParam(CMeasure::PARAM_SPACE_BELOW), 1000);

        const Bytes saved = Saved(&score);
        EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));
    }
}

TEST_F(OldRozTest, SymbolsArePlacedInTheirMeasures)
{
    CScore score;
    ASSERT_TRUE(Open("old-299-symbols", &score));
    CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    const CMeasure* pFirst = pManager->GetSystem(0)->GetMeasure(0);
    const CMeasure* pSecond = pManager->GetSystem(1)->GetMeasure(0);

    // A clef of kind 1 starts its measure and widens its margin to 900: the
    // event at 5450 lies half-way through the rest of the measure.
    const auto firstClefs = ChunksOf<CClefChunk>(pFirst);
    ASSERT_EQ(firstClefs.size(), 1u);
    EXPECT_EQ(firstClefs[0]->GetPosition(), 0);
    EXPECT_EQ(firstClefs[0]->GetType(), CClefChunk::TYPE_TREBLE);
    const auto firstEvents = ChunksOf<CVerticalEventChunk>(pFirst);
    ASSERT_EQ(firstEvents.size(), 1u);
    EXPECT_EQ(firstEvents[0]->GetPosition(), 16384);
    auto* pStem = dynamic_cast<CStemChunk*>(firstEvents[0]->GetVoiceChunk(1));
    ASSERT_NE(pStem, nullptr);
    EXPECT_EQ(pStem->GetDurationCode(), 4);
    EXPECT_EQ(pStem->GetDots(), 1);
    ASSERT_EQ(pStem->GetNotes().size(), 1u);
    EXPECT_EQ(pStem->GetNotes()[0]->GetPitchWord(), 0x87F84u);

    // A clef of kind 0x81 keeps its own place (5000 after the barline).
    const auto secondClefs = ChunksOf<CClefChunk>(pSecond);
    ASSERT_EQ(secondClefs.size(), 1u);
    EXPECT_EQ(secondClefs[0]->GetPosition(), 16384);
    EXPECT_EQ(secondClefs[0]->GetType(), CClefChunk::TYPE_TREBLE);
    // A plain stem of 12 is the column's multi-measure rest, and no rest.
    EXPECT_EQ(pManager->GetSystem(1)->GetMultiRest(), 12);
    const auto events = ChunksOf<CVerticalEventChunk>(pSecond);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetVoiceChunk(0), nullptr);
    // Rest places: 32773 becomes 32772; 32776 stays.
    const DWORD places[] = {32772 | 0x80000, 32776 | 0x80000};
    for (int i = 0; i < 2; ++i) {
        auto* pRest = dynamic_cast<CRestChunk*>(events[size_t(i) + 1]->GetVoiceChunk(0));
        ASSERT_NE(pRest, nullptr);
        EXPECT_EQ(pRest->GetDurationCode(), 3);
        EXPECT_EQ(pRest->GetBasePitch(), places[i]);
    }

    const Bytes saved = Saved(&score);
    EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));
}

// The staff's spanner of the data tag (null when it has none or several).
template <class Data>
Data* SpannerOf(const CStaff* pStaff, const char (&tag)[5])
{
    Data* pFound = nullptr;
    for (CLongChunkData* pData : pStaff->GetLongChunks()) {
        if (pData->GetTag() != MakeTag(tag))
            continue;
        if (pFound != nullptr)
            return nullptr;
        pFound = dynamic_cast<Data*>(pData);
    }
    return pFound;
}

// The measure of a marker and its place in it.
std::pair<const CMeasure*, int> MarkerPlace(const CChunk* pMarker)
{
    const auto* pChunk = dynamic_cast<const CMeasureChunk*>(pMarker);
    return pChunk != nullptr ? std::make_pair(static_cast<const CMeasure*>(pChunk->GetMeasure()), pChunk->GetPosition())
                             : std::make_pair(static_cast<const CMeasure*>(nullptr), -1);
}

TEST_F(OldRozTest, NotationOfOldFilesBecomesTheCurrentKinds)
{
    CScore score;
    ASSERT_TRUE(Open("old-299-notation", &score));
    CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    CStaff* pStaff = pManager->GetStaff(0);
    const CMeasure* pFirst = pManager->GetSystem(0)->GetMeasure(0);
    const CMeasure* pSecond = pManager->GetSystem(1)->GetMeasure(0);

    // Lines with markers: the box's left and right are the places (10000
    // units to a measure), the box's bottom the height (800 units to a
    // staff space, 0x800800 at the top).
    struct LineCase {
        char tag[5];
        int nth; // of the staff's spanners of the tag
        int subtype;
        DWORD value;
        int voice;
        int start;
        int end;
    };
    const LineCase lines[] = {
        {"cre-", 0, 1, 0x87FFE00, 1, 9830, 29491},   {"dyn-", 0, 2, 0x87FFE00, 2, 9830, 29491},
        {"tri-", 0, 0, 0x8800400, 0, 13107, 22937},  {"al8-", 0, 5, 0x8800600, 1, 13107, 29491},
        {"acc-", 0, 3, 0x8800600, -1, 6553, 16384}, {"acc-", 1, 9, 0x8800600, -1, 19660, 29491},
    };
    for (const LineCase& line : lines) {
        SCOPED_TRACE(line.tag);
        std::vector<CLongChunkData*> ofTag;
        for (CLongChunkData* p : pStaff->GetLongChunks()) {
            if (p->GetTag() == MakeTag(line.tag))
                ofTag.push_back(p);
        }
        ASSERT_GT(int(ofTag.size()), line.nth);
        CLongChunkData* pData = ofTag[size_t(line.nth)];
        EXPECT_EQ(pData->GetCreationParameter(), line.subtype);
        EXPECT_EQ(DWORD(pData->GetValue()), line.value);
        EXPECT_EQ(pData->GetVoice(), line.voice);
        EXPECT_EQ(MarkerPlace(pData->GetStart()), std::make_pair(pFirst, line.start));
        EXPECT_EQ(MarkerPlace(pData->GetEnd()), std::make_pair(pFirst, line.end));
    }
    auto* pTrill = SpannerOf<CTrillChunkData>(pStaff, "tri-");
    ASSERT_NE(pTrill, nullptr);
    EXPECT_EQ(pTrill->GetAccidental(), TRILL_SHARP);

    // A slur starts a staff space before its box and ends just after the
    // last chord it covers; its inner points become offsets from the nearer
    // end (the last point's x is the layout's).
    auto* pSlur = SpannerOf<CSlurChunkData>(pStaff, "slu-");
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(MarkerPlace(pSlur->GetStart()), std::make_pair(pFirst, 10485));
    EXPECT_EQ(MarkerPlace(pSlur->GetEnd()), std::make_pair(pFirst, 22938));
    EXPECT_EQ(pSlur->GetStems().size(), 2u);
    EXPECT_EQ(pSlur->GetPoint(0), (ArcPoint{4000, 0x8800600}));
    EXPECT_EQ(pSlur->GetPoint(1), (ArcPoint{1000, 512}));
    EXPECT_EQ(pSlur->GetPoint(2), (ArcPoint{1000, 512}));
    EXPECT_EQ(pSlur->GetPoint(3).y, 0x8800600);

    // The beamed pair: the first stem up with a staccato above, the second
    // down; the beam meets the first stem's top and the second's bottom.
    const auto events = ChunksOf<CVerticalEventChunk>(pFirst);
    ASSERT_EQ(events.size(), 3u);
    auto* pUp = dynamic_cast<CStemChunk*>(events[0]->GetVoiceChunk(0));
    auto* pDown = dynamic_cast<CStemChunk*>(events[1]->GetVoiceChunk(0));
    auto* pGrace = dynamic_cast<CStemChunk*>(events[2]->GetVoiceChunk(0));
    ASSERT_TRUE(pUp != nullptr && pDown != nullptr && pGrace != nullptr);
    EXPECT_EQ(pUp->GetStemHeight(), CStemChunk::kDefaultStemHeight);
    EXPECT_EQ(pDown->GetStemHeight(), -CStemChunk::kDefaultStemHeight);
    EXPECT_EQ(pGrace->GetStemHeight(), -CStemChunk::kDefaultStemHeight * 3 / 4);
    EXPECT_EQ(pUp->GetArticulations()[ArticulationSet::STACCATO], -1);
    EXPECT_EQ(pDown->GetArticulations()[ArticulationSet::STACCATO], 0);
    auto* pBeam = dynamic_cast<CBeamChunkData*>(pUp->GetBeam());
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(pBeam->GetStems(), (std::vector<CDurationChunk*>{pUp, pDown}));
    EXPECT_EQ(pBeam->GetStartPitch(), 0x8800700u);
    EXPECT_EQ(pBeam->GetEndPitch(), 0x8800080u);

    // The lyric lines of the first event.
    ASSERT_EQ(events[0]->GetLyrics().size(), 2u);
    EXPECT_STREQ(events[0]->GetLyricLine(0).Text.GetString(), "al");
    EXPECT_EQ(events[0]->GetLyricLine(0).Separator, '-');
    EXPECT_STREQ(events[0]->GetLyricLine(1).Text.GetString(), "le");
    EXPECT_EQ(events[0]->GetLyricLine(1).Separator, ' ');

    // The first note is tied, bent below, into the first chord of the
    // second measure.
    const auto secondEvents = ChunksOf<CVerticalEventChunk>(pSecond);
    ASSERT_EQ(secondEvents.size(), 3u);
    auto* pTied = dynamic_cast<CStemChunk*>(secondEvents[0]->GetVoiceChunk(0));
    ASSERT_NE(pTied, nullptr);
    auto* pTie = dynamic_cast<CTieChunkData*>(pUp->GetNotes()[0]->GetTie(1));
    ASSERT_NE(pTie, nullptr);
    EXPECT_EQ(pTie->GetEndNote(), pTied->GetNotes()[0]);
    EXPECT_TRUE(pTie->IsBelow());

    // The triplet runs from its first chord to the one of its continuation.
    auto* pTuplet = SpannerOf<CTupletChunkData>(pStaff, "tup-");
    ASSERT_NE(pTuplet, nullptr);
    EXPECT_EQ(pTuplet->GetActualNotes(), 3);
    EXPECT_EQ(pTuplet->GetNormalNotes(), 2);
    EXPECT_STREQ(pTuplet->GetText().GetString(), "3");
    // The file puts the bracket at 0x8800780, inside the staff; opening
    // refits it above its chords, no lower than fourteen steps up.
    EXPECT_EQ(pTuplet->GetBracketPitch(0), 0x8800E00u);
    EXPECT_EQ(pTuplet->GetBracketPitch(1), 0x8800E00u);
    EXPECT_EQ(MarkerPlace(pTuplet->GetEnd()), std::make_pair(pSecond, 19661));
    EXPECT_EQ(pTuplet->GetMembers().size(), 3u);

    // Symbols at one place.
    const auto texts = ChunksOf<CTextChunk>(pFirst);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetPosition(), 3276);
    EXPECT_EQ(texts[0]->GetPitchPos(), 0x8800700);
    EXPECT_EQ(texts[0]->GetText().GetStyle(), 2);
    ASSERT_EQ(texts[0]->GetText().GetLineCount(), 2);
    EXPECT_EQ(texts[0]->GetText().GetLine(0), U"Dolce");
    EXPECT_EQ(texts[0]->GetText().GetLine(1), U"con moto");
    const auto dynamics = ChunksOf<CDynaSymbolChunk>(pFirst);
    ASSERT_EQ(dynamics.size(), 1u);
    EXPECT_EQ(dynamics[0]->GetLevel(), 5);
    EXPECT_EQ(dynamics[0]->GetPosition(), 6553);
    EXPECT_EQ(dynamics[0]->GetPitchPos(), 0x87FFE00);
    ASSERT_EQ(ChunksOf<CBreathChunk>(pFirst).size(), 1u);
    EXPECT_EQ(ChunksOf<CBreathChunk>(pFirst)[0]->GetPosition(), 29491);
    const auto marks = ChunksOf<CTempoMarkChunk>(pSecond);
    ASSERT_EQ(marks.size(), 1u);
    int beat = 0, dots = 0, bpm = 0;
    marks[0]->GetData(&beat, &dots, &bpm);
    EXPECT_EQ(std::make_tuple(beat, dots, bpm), std::make_tuple(4, 1, 60));
    const auto words = ChunksOf<CTempoSymbolChunk>(pSecond);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0]->GetWord(), 2);
    const auto rehearsal = ChunksOf<CRehearsalChunk>(pSecond);
    ASSERT_EQ(rehearsal.size(), 1u);
    EXPECT_EQ(rehearsal[0]->GetText().GetLine(0), U"3");
    EXPECT_TRUE(rehearsal[0]->IsHidden());

    // A segno at the first barline, the second measure repeats the first;
    // the middle barline's code, endings and ending flag.
    CBarlineChunk* pStart = pManager->GetSystem(0)->GetLeftBarline();
    ASSERT_EQ(pStart->GetJumps().size(), 1u);
    EXPECT_EQ(pStart->GetJumps()[0]->GetType(), CJumpChunk::TYPE_SEGNO);
    EXPECT_FALSE(pFirst->GetRepeatLast());
    EXPECT_TRUE(pSecond->GetRepeatLast());
    CBarlineChunk* pMiddle = pManager->GetSystem(0)->GetRightBarline();
    EXPECT_EQ(pMiddle->GetType(), 4);
    EXPECT_EQ(pMiddle->GetEndingNumbers(), 1);
    EXPECT_TRUE(pMiddle->GetEndingStops());

    const Bytes saved = Saved(&score);
    EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));
}

TEST_F(OldRozTest, NotationBeforeTheExtraWordsTakesEveryVoice)
{
    CScore score;
    ASSERT_TRUE(Open("old-289-notation", &score));
    CStaff* pStaff = score.GetPart(0)->GetSystemManager()->GetStaff(0);
    int lines = 0;
    for (CLongChunkData* pData : pStaff->GetLongChunks()) {
        if (pData->GetTag() == MakeTag("cre-") || pData->GetTag() == MakeTag("al8-")
            || pData->GetTag() == MakeTag("dyn-") || pData->GetTag() == MakeTag("tri-")) {
            ++lines;
            EXPECT_EQ(pData->GetVoice(), -1);
        }
    }
    EXPECT_EQ(lines, 4);
    EXPECT_NE(SpannerOf<CTieChunkData>(pStaff, "tie-"), nullptr);
    const Bytes saved = Saved(&score);
    EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));
}

TEST_F(OldRozTest, PedalsAndArpeggiosOfOldFilesBecomeTheCurrentKinds)
{
    CScore score;
    ASSERT_TRUE(Open("old-299-pedals", &score));
    EXPECT_TRUE(Messages().empty());
    CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    const CMeasure* pUpper[] = {pManager->GetSystem(0)->GetMeasure(0), pManager->GetSystem(1)->GetMeasure(0)};
    const CMeasure* pLower[] = {pManager->GetSystem(0)->GetMeasure(1), pManager->GetSystem(1)->GetMeasure(1)};

    // Pedal marks at x + left (10000 units to a measure), their height from
    // the box's bottom (800 units to a staff space, 0x800800 at the top).
    const auto down = ChunksOf<CPedalChunk>(pUpper[0]);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_TRUE(down[0]->IsPedalDown());
    EXPECT_EQ(down[0]->GetPosition(), 6553);
    EXPECT_EQ(down[0]->GetPitchPos(), 0x87FFC00u);
    const auto up = ChunksOf<CPedalChunk>(pLower[1]);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(up[0]->IsPedalDown());
    EXPECT_EQ(up[0]->GetPosition(), 26214);

    // The pedal line: its ends at the box's left and right, the further
    // steps at the pedal's start plus their offsets; steps numbered past
    // its count, more steps than it counts and steps of no pedal are not
    // made. The line lies at the box's bottom, the hooks reach its top.
    std::vector<CLongPedalChunkData*> pedals;
    for (CLongChunkData* pData : pManager->GetStaff(1)->GetLongChunks()) {
        if (auto* pPedal = dynamic_cast<CLongPedalChunkData*>(pData))
            pedals.push_back(pPedal);
    }
    EXPECT_EQ(SpannerOf<CLongChunkData>(pManager->GetStaff(0), "ped-"), nullptr);
    ASSERT_EQ(pedals.size(), 2u);
    CLongPedalChunkData* pLine = pedals[0]->GetKind() == LONG_PEDAL_LINE ? pedals[0] : pedals[1];
    CLongPedalChunkData* pBracket = pedals[0] == pLine ? pedals[1] : pedals[0];
    EXPECT_EQ(pBracket->GetKind(), LONG_PEDAL_BRACKET);
    EXPECT_FALSE(pBracket->IsHidden());
    EXPECT_TRUE(pLine->IsHidden());
    EXPECT_EQ(DWORD(pLine->GetValue()), 0x87FFE00u);
    EXPECT_EQ(pLine->GetHeight(), 512);
    const std::vector<std::pair<const CMeasure*, int>> steps = {
        {pLower[0], 6553}, {pLower[0], 26214}, {pLower[1], 13107}, {pLower[1], 19660}};
    std::vector<std::pair<const CMeasure*, int>> found;
    for (const CLongPedalStepChunk* pStep : pLine->GetSteps())
        found.push_back(MarkerPlace(pStep));
    EXPECT_EQ(found, steps);

    // Arpeggios: none before the part's first chord; the upper one with its
    // arrowhead over the staff, continued by the lower staff's arpeggio of
    // its span in the same column; a later one of that span in the next
    // column starts a chain of its own. Ranges in half staff spaces of the
    // own staff (0x8000 the bottom line).
    const auto upperEvents = ChunksOf<CVerticalEventChunk>(pUpper[0]);
    const auto lowerEvents = ChunksOf<CVerticalEventChunk>(pLower[0]);
    const auto laterEvents = ChunksOf<CVerticalEventChunk>(pLower[1]);
    ASSERT_TRUE(upperEvents.size() == 1 && lowerEvents.size() == 1 && laterEvents.size() == 1);
    CArpeggioChunk* pTop = upperEvents[0]->GetArpeggio();
    CArpeggioChunk* pBelow = lowerEvents[0]->GetArpeggio();
    CArpeggioChunk* pLater = laterEvents[0]->GetArpeggio();
    ASSERT_TRUE(pTop != nullptr && pBelow != nullptr && pLater != nullptr);
    EXPECT_EQ(ChunksOf<CVerticalEventChunk>(pUpper[1])[0]->GetArpeggio(), nullptr);
    EXPECT_EQ(pTop->GetKind(), ARPEGGIO_ARROW);
    EXPECT_EQ(pBelow->GetKind(), ARPEGGIO_PLAIN);
    EXPECT_EQ(std::make_pair(pTop->GetTopPosition(), pTop->GetBottomPosition()), std::make_pair(0x88008, 0x88000));
    EXPECT_EQ(std::make_pair(pBelow->GetTopPosition(), pBelow->GetBottomPosition()), std::make_pair(0x88006, 0x88002));
    EXPECT_EQ(pTop->GetPlaybackSpread(), 64);
    EXPECT_EQ(pTop->GetUpper(), nullptr);
    EXPECT_EQ(pTop->GetLower(), pBelow);
    EXPECT_EQ(pBelow->GetUpper(), pTop);
    EXPECT_EQ(pLater->GetUpper(), nullptr);
    EXPECT_EQ(pBelow->GetLower(), nullptr);

    const Bytes saved = Saved(&score);
    EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));

    // Before 299 the file stores no spread: the program's own holds.
    CScore older;
    ASSERT_TRUE(Open("old-289-pedals", &older));
    const CMeasure* pOlder = older.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    ASSERT_EQ(ChunksOf<CVerticalEventChunk>(pOlder).size(), 1u);
    CArpeggioChunk* pOlderTop = ChunksOf<CVerticalEventChunk>(pOlder)[0]->GetArpeggio();
    ASSERT_NE(pOlderTop, nullptr);
    EXPECT_EQ(pOlderTop->GetPlaybackSpread(), CArpeggioChunk::kDefaultSpread);
    ASSERT_NE(pOlderTop->GetLower(), nullptr);
    const Bytes olderSaved = Saved(&older);
    EXPECT_EQ(Reloaded(olderSaved), Reloaded(Reloaded(olderSaved)));
}

TEST_F(OldRozTest, PagesKeepTheirTemplatesAndScannedImages)
{
    CScore score;
    ASSERT_TRUE(Open("old-299-pages", &score));
    const CPart* pPart = score.GetPart(0);
    const CPageTemplates& templates = pPart->GetPageTemplates();
    EXPECT_EQ(templates.GetMode(), CPageTemplates::MODE_PAGE_LIST);
    ASSERT_EQ(templates.GetPageTemplateCount(), 2);
    const CPageTemplate& first = templates.GetPageListEntry(0);
    // 8500 by 11000 at half the layout's units per inch.
    EXPECT_EQ(first.width, 17000);
    EXPECT_EQ(first.height, 22000);
    EXPECT_EQ(first.leftMargin, 1000);
    EXPECT_EQ(first.orientation, 1);
    // Only a path with a folder names a scanned image.
    CString path;
    int page = -1;
    ASSERT_TRUE(pPart->GetPageImages().GetEntryInfo(0, &path, &page));
    EXPECT_STREQ(path.GetString(), "scans/weise.tif");
    EXPECT_EQ(page, 2);
    EXPECT_FALSE(pPart->GetPageImages().GetEntryInfo(1, &path, &page));
    EXPECT_EQ(pPart->GetSystemManager()->GetSystemCount(), 4);

    const Bytes saved = Saved(&score);
    EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));
}

TEST_F(OldRozTest, DamagedOldFilesFailAsCorrupted)
{
    for (const char* name : {"old-damaged-staff-sizes", "old-damaged-size-index", "old-damaged-truncated",
                             "old-damaged-no-end", "old-damaged-no-staves", "old-damaged-zero-units"}) {
        SCOPED_TRACE(name);
        Messages().clear();
        CScore score;
        EXPECT_FALSE(Open(name, &score));
        EXPECT_EQ(score.GetPartCount(), 0);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "File corrupted");
    }
}

TEST_F(OldRozTest, LineEntryOfAStaffThePartLacksIsSkipped)
{
    CScore score;
    ASSERT_TRUE(Open("old-staff-index-above", &score));
    CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 1);
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    // Only the first block's symbols: one event, no multi-measure rest.
    EXPECT_EQ(ChunksOf<CVerticalEventChunk>(pManager->GetSystem(1)->GetMeasure(0)).size(), 1u);
    EXPECT_EQ(pManager->GetSystem(1)->GetMultiRest(), 0);
}

TEST_F(OldRozTest, StaffSizeWithoutAStaffSpaceKeepsTheLineAndSkipsItsSymbols)
{
    CScore score;
    ASSERT_TRUE(Open("old-zero-staff-space", &score));
    CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CMeasure* pMeasure = pManager->GetSystem(i)->GetMeasure(0);
        EXPECT_TRUE(pMeasure->GetChunks().empty());
        EXPECT_FALSE(pMeasure->IsVisible());
    }
    const Bytes saved = Saved(&score);
    EXPECT_EQ(Reloaded(saved), Reloaded(Reloaded(saved)));
}

} // namespace
} // namespace qv
