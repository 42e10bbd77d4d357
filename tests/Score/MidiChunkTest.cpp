// MIDI event chunks and the controller and pressure kinds: their records,
// the limit of a record's data bytes, paste across measures and undo.
#include "LoadedRecords.h"
#include "ScoreGrid.h"
#include "Ids/StringIds.h"
#include "Score/ControlChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Operations/PasteAssociationsMap.h"
#include "Score/Operations/UndoHistory.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// An empty subclass gives the test that reads a fixture file a suite name of its own, apart from
// the tests that build their chunks in a grid.
class MidiChunkRecordsTest : public LoadedRecordsTest {};

// The grid has one staff of three measures, so M takes 0 to 2. The paste test depends on this
// size: its second paste must run off the end of the staff.
class MidiChunkTest : public ::testing::Test {
protected:
    MidiChunkTest()
        : m_grid(1, 3)
    {
    }
    CTransaction* T() { return m_grid.Transaction(); }
    CMeasure* M(int nSystem) { return m_grid.Measure(0, nSystem); }
    // A count taken before and after a call shows whether the call recorded an undo step.
    int Steps() { return m_grid.History().GetUndoCount(); }

    ScoreGrid m_grid;
};

} // namespace

TEST_F(MidiChunkRecordsTest, EveryKindReadsItsWordsAndSavesByteForByte)
{
    Load("midi-chunks", ROZ_CURRENT_VERSION, true);
    auto* pMeta = Find<CMetaEvChunk>(8);
    ASSERT_NE(pMeta, nullptr);
    EXPECT_EQ(pMeta->GetMidiEventKind(), META_TRACK_NAME);
    // The two escapes are the UTF-8 bytes of one letter, ö. The t after them is no hex digit, so
    // it ends the second escape.
    EXPECT_STREQ(pMeta->GetText().GetString(), "Fl\xc3\xb6te");
    EXPECT_EQ(pMeta->GetVoice(), -1);
    auto* pSysEx = Find<CSysExEvChunk>(9);
    ASSERT_NE(pSysEx, nullptr);
    EXPECT_EQ(pSysEx->GetMidiEventKind(), 0xF0);
    // The status 0xF0 is kept as the kind and is not repeated here, while the closing 0xF7 does
    // count among the data bytes.
    EXPECT_EQ(pSysEx->GetBytes(), (std::vector<BYTE>{0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    auto* pBend = Find<CPitchBendChunk>(10);
    ASSERT_NE(pBend, nullptr);
    EXPECT_EQ(pBend->GetValue(), -200);
    EXPECT_EQ(pBend->GetVoice(), -1); // the byte 0xFF
    auto* pProgram = Find<CProgramChangeChunk>(11);
    ASSERT_NE(pProgram, nullptr);
    EXPECT_EQ(pProgram->GetProgram(), 40);
    EXPECT_EQ(pProgram->GetVoice(), 3);
    EXPECT_EQ(Find<CChanPressureChunk>(12)->GetPressure(), 90);
    auto* pKey = Find<CKeyPressureChunk>(13);
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetPressure(), 70);
    EXPECT_EQ(pKey->GetKey(), 61);
    auto* pControl = Find<CControlEvChunk>(14);
    ASSERT_NE(pControl, nullptr);
    const IControlChange* pChange = pControl;
    EXPECT_EQ(pChange->GetEventCount(), 1);
    EXPECT_EQ(pChange->GetController(0), 7);
    EXPECT_EQ(pChange->GetValue(0), 100);
    EXPECT_EQ(pChange->GetControlVoice(0), 2);
    EXPECT_EQ(pChange->GetControlTime(0), 157500);

    // The first six bytes of the file stand before the records. WriteRoots gives the records
    // alone, so the comparison starts after them.
    const Bytes file = FixtureBytes("midi-chunks");
    EXPECT_EQ(WriteRoots(), Bytes(file.begin() + 6, file.end()));
}

TEST_F(MidiChunkTest, DataBytesStopWhereARecordCanHoldThem)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    const std::vector<BYTE> most(MIDI_CHUNK_MAX_BYTES, 0x55);
    // The pointer is checked only after End. A failed ASSERT returns from the test at once and
    // would leave the transaction open.
    CSysExEvChunk* pSysEx = T()->InsertSysEx(M(0), T()->NewObjectId(), 0xF0, 0, most);
    // One byte more would wrap the record's length: the chunk is refused.
    const std::vector<BYTE> tooMany(MIDI_CHUNK_MAX_BYTES + 1, 0x55);
    EXPECT_EQ(T()->InsertSysEx(M(0), T()->NewObjectId(), 0xF0, 0, tooMany), nullptr);
    EXPECT_EQ(T()->InsertMetaEvent(M(0), T()->NewObjectId(), 1, 0, std::vector<BYTE>(0xFFFF)), nullptr);
    T()->End();
    ASSERT_NE(pSysEx, nullptr);
    // Only the accepted chunk is in the measure; the two refused ones left nothing behind.
    EXPECT_EQ(M(0)->GetChunks().size(), 1u);

    // The largest record is written and read back unchanged.
    CRozWriter writer;
    pSysEx->Write(&writer, false);
    ASSERT_FALSE(writer.HasFailed());
    CRozReader reader(writer, nullptr);
    // The stream holds just this one record, so the version is set by hand before any object is
    // made from it.
    reader.SetVersion(ROZ_CURRENT_VERSION);
    CScoreObjectList objects;
    ASSERT_TRUE(CreateScoreObjects(&objects, &reader));
    ASSERT_EQ(objects.size(), 1u);
    auto* pRead = dynamic_cast<CSysExEvChunk*>(objects[0]);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetBytes(), most);
    // The test deletes the objects it had made. pRead is one of them and must not be used after
    // this.
    DeleteScoreObjects(&objects);

    // Changing the bytes beyond the limit is refused and changes nothing.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_FALSE(pSysEx->SetBytesUndoable(T(), tooMany));
    T()->End();
    EXPECT_EQ(pSysEx->GetBytes(), most);
    // SetEvent, which takes no transaction, keeps the same limit. The lambda copies the current
    // event and changes only its bytes, so nothing but their number can cause the refusal.
    EXPECT_FALSE(pSysEx->SetEvent([&] {
        MidiChunkEvent event = pSysEx->GetEvent();
        event.bytes = tooMany;
        return event;
    }()));
}

TEST_F(MidiChunkTest, PasteCarriesTheOffsetIntoFollowingMeasures)
{
    // The source chunk stands alone on the stack, in no measure. The paste makes a new chunk from
    // it, and the map files that copy under the source's id, 500.
    CPitchBendChunk bend(500);
    MidiChunkEvent event = bend.GetEvent();
    event.voice = 1;
    // For a pitch bend the value is held in data2, so the copy must report 300.
    event.data2 = 300;
    bend.SetEvent(event);
    bend.SetPosition(30000);
    CPasteAssociationsMap map;
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    bend.InsertCopyUndoable(M(0), T(), &map, nullptr, 40000);
    T()->End();
    // n = 70000: two measures on, at 70000 - 2 x 32768.
    ASSERT_EQ(M(2)->GetChunks().size(), 1u);
    auto* pCopy = dynamic_cast<CPitchBendChunk*>(M(2)->GetChunks().front());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetPosition(), 4464);
    // A position counts 32768 to a measure whatever its length, so the time is that share of the
    // length, rounded down. In a measure of 1920 ticks, 4464 would give 261.
    EXPECT_EQ(pCopy->GetEventTime(), int(4464LL * M(2)->GetMeasureLength() / 32768));
    EXPECT_EQ(pCopy->GetValue(), 300);
    EXPECT_EQ(pCopy->GetVoice(), 1);
    EXPECT_EQ(map.Find(500), pCopy);

    // From the second measure the staff ends first: nothing is pasted; a
    // track name is never copied.
    CMetaEvChunk name(501, META_TRACK_NAME);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    // The same sum of 70000 again leads two measures on, which from M(1) would be a fourth
    // measure.
    bend.InsertCopyUndoable(M(1), T(), &map, nullptr, 40000);
    name.InsertCopyUndoable(M(0), T(), &map, nullptr, 0);
    T()->End();
    EXPECT_TRUE(M(0)->GetChunks().empty());
    // The one chunk here is still the copy from the first paste.
    EXPECT_EQ(M(2)->GetChunks().size(), 1u);
}

TEST_F(MidiChunkTest, ChangesRecordOnlyRealChangesAndDeletionRestoresEveryWord)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CProgramChangeChunk* pProgram = T()->InsertProgramChange(M(0), T()->NewObjectId(), 0, 2, 19);
    CControlEvChunk* pControl = T()->InsertControlEvent(M(0), T()->NewObjectId(), 100, 3, 64, 127);
    CSysExEvChunk* pSysEx = T()->InsertSysEx(M(0), T()->NewObjectId(), 0xF7, 10, {1, 2, 3});
    T()->End();
    ASSERT_NE(pProgram, nullptr);
    ASSERT_NE(pControl, nullptr);
    ASSERT_NE(pSysEx, nullptr);

    const int steps = Steps();
    // Each setter is given the value its chunk already holds, and no transaction is open. The step
    // count stays the same only if the setters compare before they record.
    pProgram->SetProgramUndoable(T(), 19);
    pControl->SetValueUndoable(T(), 0, 127);
    pControl->SetVoiceUndoable(T(), 3);
    EXPECT_EQ(Steps(), steps);

    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pControl->SetValueUndoable(T(), 0, 0);
    T()->End();
    EXPECT_EQ(pControl->GetValue(0), 0);
    ASSERT_TRUE(m_grid.History().Undo());
    EXPECT_EQ(pControl->GetValue(0), 127);

    // The id and a copy of the event are taken before the deletion. Afterwards the chunk is looked
    // up by its id, and pSysEx is not used again.
    const DWORD id = pSysEx->GetId();
    const MidiChunkEvent before = pSysEx->GetEvent();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(pSysEx->DeleteUndoable(T()));
    T()->End();
    EXPECT_EQ(M(0)->FindChunkById(id), nullptr);
    ASSERT_TRUE(m_grid.History().Undo());
    auto* pBack = dynamic_cast<CSysExEvChunk*>(M(0)->FindChunkById(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetEvent(), before);
}
