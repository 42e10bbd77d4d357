// Score files older than version 512, made by the fixture builder from the
// old format's tables: their symbol records, text pools, whole files that
// open and save in the current form, and damaged files.

#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/OldChunkRecord.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/RozFixtures.h"
#include "Score/ScoreFileFixture.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::Bytes;
using test::FixtureReader;

class OldRozTest : public test::ScoreFileFixture {};

std::vector<COldChunkRecord> ReadRecords(const std::string& name, WORD version)
{
    std::vector<COldChunkRecord> records;
    auto pReader = FixtureReader(name, version);
    EXPECT_NE(pReader, nullptr);
    while (pReader != nullptr && pReader->GetPosition() < pReader->GetSize()) {
        COldChunkRecord record(pReader.get());
        bool bKnown = false;
        record.Read(9144, &bKnown);
        EXPECT_TRUE(bKnown);
        records.push_back(record);
    }
    return records;
}

TEST(OldChunkRecordTest, RecordsGiveTheirDerivedValues)
{
    const auto records = ReadRecords("old-records-299", 299);
    ASSERT_EQ(records.size(), 9u);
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
    for (const char* name : {"old-299-two-measures", "old-270-two-measures", "old-297-styles"}) {
        SCOPED_TRACE(name);
        CScore score;
        ASSERT_TRUE(Open(name, &score));
        EXPECT_TRUE(Messages().empty());
        ASSERT_EQ(score.GetPartCount(), 1);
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

TEST_F(OldRozTest, DamagedOldFilesFailAsCorrupted)
{
    for (const char* name : {"old-damaged-staff-sizes", "old-damaged-size-index", "old-damaged-truncated",
                             "old-damaged-guitar-chord", "old-damaged-no-end", "old-damaged-zero-units"}) {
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

} // namespace
} // namespace qv
