// The Standard MIDI File byte buffer and writer: bytes checked against the
// format's tables, and files read back by the reader.
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Core/Exceptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <vector>

namespace qv {
namespace {

using WrittenBytes = std::vector<BYTE>;

WrittenBytes BufferBytes(const CMidiFileBuffer& buffer)
{
    return WrittenBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

TEST(MidiFileBuffer, VariableLengthQuantities)
{
    struct Case {
        DWORD dwValue;
        WrittenBytes bytes;
    };
    const std::vector<Case> cases = {{0, {0x00}},
                                     {127, {0x7F}},
                                     {128, {0x81, 0x00}},
                                     {0x3FFF, {0xFF, 0x7F}},
                                     {0x4000, {0x81, 0x80, 0x00}},
                                     {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwValue);
        CMidiFileBuffer buffer;
        ASSERT_TRUE(buffer.WriteVarLen(c.dwValue));
        EXPECT_EQ(BufferBytes(buffer), c.bytes);
        buffer.SetCursor(0);
        int nRead = -1;
        ASSERT_TRUE(buffer.ReadVarLen(&nRead));
        EXPECT_EQ(DWORD(nRead), c.dwValue);
    }

    // A quantity that runs past the end or past four bytes is refused, the
    // cursor where it was.
    for (const WrittenBytes& bytes : {WrittenBytes{0x81, 0x80}, WrittenBytes{0x81, 0x80, 0x80, 0x80, 0x00}}) {
        CMidiFileBuffer buffer(int(bytes.size()), bytes.data());
        int nRead = 0;
        EXPECT_FALSE(buffer.ReadVarLen(&nRead));
        EXPECT_EQ(buffer.GetCursor(), 0);
    }
}

TEST(MidiFileBuffer, ReadsStayInsideTheBufferAndTheReadEnd)
{
    const WrittenBytes bytes = {'M', 'T', 'r', 'k', 0, 0, 0, 2, 0x90, 0x40};
    CMidiFileBuffer buffer(int(bytes.size()), bytes.data());
    DWORD dwLength = 0;
    EXPECT_FALSE(buffer.ReadChunkHeader(CMidiFileBuffer::MakeTag("MThd"), &dwLength));
    EXPECT_EQ(buffer.GetCursor(), 0);
    ASSERT_TRUE(buffer.ReadChunkHeader(CMidiFileBuffer::MakeTag("MTrk"), &dwLength));
    EXPECT_EQ(dwLength, 2u);
    buffer.SetReadEnd(9);
    BYTE two[2];
    EXPECT_FALSE(buffer.Read(2, two)) << "the read end stops a read the buffer could give";
    EXPECT_EQ(buffer.GetCursor(), 8);
    EXPECT_EQ(buffer.ReadLE32(), 0);
    EXPECT_TRUE(buffer.ReadString(2).IsEmpty());
    buffer.SetReadEnd(-1);
    EXPECT_TRUE(buffer.Read(2, two));
    EXPECT_EQ(buffer.GetRemaining(), 0);

    // Growth doubles the block; a size below half of it shrinks it.
    CMidiFileBuffer growing;
    growing.SetSize(100);
    growing.SetSize(101);
    EXPECT_EQ(growing.GetCapacity(), 200);
    growing.SetSize(99);
    EXPECT_EQ(growing.GetCapacity(), 99);
    growing.SetSize(0);
    EXPECT_EQ(growing.GetData(), nullptr);
}

// A stand-alone model of one part: its control track and one track, 4/4
// bars of 480 ticks (division 120).
struct WriterModel {
    CMidiInstrumentList instruments;
    CMidi midi;
    CMidiPart* pPart = nullptr;
    CMidiTrack* pTrack = nullptr;

    explicit WriterModel(int nBars = 2)
    {
        midi.SetOwnInstrumentList(&instruments);
        pPart = midi.InsertNewPart(0);
        pTrack = new CMidiTrack(0, pPart, false);
        pPart->AppendTrack(pTrack);
        for (int i = 0; i < nBars; ++i)
            pPart->AppendSystem(true);
    }
    CMidiNote* AddNote(int nTick, int nDuration, int nPitch)
    {
        auto* pNote = new CMidiNote(0, nPitch, 90);
        pTrack->MoveNoteTo(pNote, nTick, nDuration);
        return pNote;
    }
    WrittenBytes Write(int nFormat, int nMode = MIDI_MODE_PERFORMED)
    {
        midi.SetFileFormat(nFormat);
        CMidiFileWriter writer(&midi);
        EXPECT_TRUE(writer.Assemble(nMode));
        return BufferBytes(writer);
    }
};

// The data of the track chunk after the first (format 1) or of the only
// chunk (format 0).
WrittenBytes ChunkData(const WrittenBytes& file, int nChunk)
{
    size_t nAt = 14;
    for (int i = 0;; ++i) {
        const size_t nLength = size_t(file[nAt + 4]) << 24 | size_t(file[nAt + 5]) << 16 | size_t(file[nAt + 6]) << 8
                               | file[nAt + 7];
        if (i == nChunk)
            return WrittenBytes(file.begin() + long(nAt + 8), file.begin() + long(nAt + 8 + nLength));
        nAt += 8 + nLength;
    }
}

TEST(MidiFileWriter, EmptyModels)
{
    CMidi midi;
    midi.SetFileFormat(1);
    CMidiFileWriter writer(&midi);
    ASSERT_TRUE(writer.Assemble(MIDI_MODE_PERFORMED));
    EXPECT_EQ(BufferBytes(writer), (WrittenBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 120}));

    WriterModel model(0);
    const WrittenBytes file = model.Write(0);
    EXPECT_EQ(WrittenBytes(file.begin(), file.begin() + 14),
              (WrittenBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120}));
    // The one chunk holds its End of Track, which every chunk ends with.
    EXPECT_EQ(ChunkData(file, 0), (WrittenBytes{0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiFileWriter, NotesTiesAndTheEndOfTheChunk)
{
    // A note tied over the bar line is one note-on and one note-off; a note
    // that outlasts every bar still gets its note-off before the End of
    // Track, which never comes before the chunk's last event.
    WriterModel model;
    model.AddNote(360, 240, 60);  // 360-600, tied at 480
    model.AddNote(900, 300, 64);  // ends at 1200, past both bars (960)
    const WrittenBytes file = model.Write(1);
    EXPECT_EQ(file[11], 2) << "the control track and the track";
    EXPECT_EQ(ChunkData(file, 1), (WrittenBytes{
                                      0x82, 0x68, 0x90, 60, 90,  // 360
                                      0x81, 0x70, 0x80, 60, 90,  // 600
                                      0x82, 0x2C, 0x90, 64, 90,  // 900
                                      0x82, 0x2C, 0x80, 64, 90,  // 1200
                                      0x00, 0xFF, 0x2F, 0x00,
                                  }));

    // Read back: the same notes at the same times.
    CMidiInstrumentList instruments;
    CMidi midi;
    midi.SetOwnInstrumentList(&instruments);
    CMidiFileReader reader(int(file.size()), file.data());
    ASSERT_TRUE(reader.Read(&midi));
    std::vector<std::pair<int, int>> notes;
    for (CMidiMeasure* pMeasure = midi.GetPart(0)->GetTrack(1)->GetFirstMeasure(); pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && pNote->GetTiePrevious() == nullptr)
                notes.emplace_back(pNote->GetTime(), pNote->GetTotalDuration(MIDI_MODE_PERFORMED));
        }
    }
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{360, 240}, {900, 300}}));
}

TEST(MidiFileWriter, FormatZeroMergesTracksAndTempoIsHeldToThreeBytes)
{
    WriterModel model;
    auto* pTempo = new CMidiTempo(0);
    pTempo->SetMicrosecondsPerQuarter(0x1234567); // more than three bytes hold
    model.pPart->GetTrack(0)->MoveEventTo(pTempo, 120, false);
    model.AddNote(0, 120, 60);
    model.AddNote(240, 120, 62);
    const WrittenBytes file = model.Write(0);
    EXPECT_EQ(file[11], 1);
    EXPECT_EQ(ChunkData(file, 0), (WrittenBytes{
                                      0x00, 0x90, 60, 90,
                                      0x78, 0x80, 60, 90,                    // 120: the note-off first
                                      0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, // the tempo, clamped
                                      0x78, 0x90, 62, 90,
                                      0x78, 0x80, 62, 90,
                                      0x00, 0xFF, 0x2F, 0x00,
                                  }));
    // A save for notation programs leaves the performed order: a save for
    // playback afterwards gives the same bytes as before.
    model.Write(0, MIDI_MODE_NOMINAL);
    EXPECT_EQ(model.Write(0), file);
}

// Two tracks of one channel whose notes of one pitch overlap, with a text
// where the first ends: every note-off goes with the note of its own
// chunk, so that what was read is written back byte for byte, on every
// save (a note-off closing the latest note of any track moved the notes
// between the tracks, and the bytes changed from save to save).
TEST(MidiFileWriter, TracksSharingAChannelAreWrittenAsRead)
{
    const WrittenBytes file = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0, 96,
        'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00,
        'M', 'T', 'r', 'k', 0, 0, 0, 18,
        0x00, 0x90, 60, 100,
        0x81, 0x40, 0x80, 60, 100,      // 192
        0x00, 0xFF, 0x01, 0x01, 'x',    // a text at the note-off's tick
        0x00, 0xFF, 0x2F, 0x00,
        'M', 'T', 'r', 'k', 0, 0, 0, 13,
        0x60, 0x90, 60, 50,             // 96
        0x81, 0x40, 0x80, 60, 50,       // 288
        0x00, 0xFF, 0x2F, 0x00,
    };
    WrittenBytes bytes = file;
    for (int nSave = 1; nSave <= 2; ++nSave) {
        SCOPED_TRACE(nSave);
        CMidiInstrumentList instruments;
        CMidi midi;
        midi.SetOwnInstrumentList(&instruments);
        CMidiFileReader reader(int(bytes.size()), bytes.data());
        ASSERT_TRUE(reader.Read(&midi));
        CMidiFileWriter writer(&midi);
        ASSERT_TRUE(writer.Assemble(MIDI_MODE_PERFORMED));
        bytes = BufferBytes(writer);
        EXPECT_EQ(bytes, file);
    }
}

TEST(MidiFileWriter, FailedSaveIsReportedAndLeavesTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WriterModel model;
    model.AddNote(0, 120, 60);
    model.midi.SetFileFormat(1);
    const std::string strPath = folder.filePath("song.mid").toStdString();
    CMidiFileWriter writer(&model.midi);
    ASSERT_TRUE(writer.Write(MIDI_MODE_PERFORMED, CString(strPath.c_str())));
    std::ifstream stream(strPath, std::ios::binary);
    const WrittenBytes onDisk{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    EXPECT_EQ(onDisk, BufferBytes(writer));

    const std::string strMissing = folder.filePath("missing/song.mid").toStdString();
    CFileException error;
    CMidiFileWriter failing(&model.midi);
    EXPECT_FALSE(failing.Write(MIDI_MODE_PERFORMED, CString(strMissing.c_str()), &error));
    EXPECT_NE(error.m_cause, CFileException::none);
}

} // namespace
} // namespace qv
