// The Standard MIDI File reader: files built here byte by byte from the
// format's tables, and every file of the public MIDI test suite.
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "MIDI/Playback/MidiPlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

using SmfBytes = std::vector<BYTE>;

void AppendSmfWord(SmfBytes* pBytes, DWORD dwValue, int nSize)
{
    for (int i = nSize - 1; i >= 0; --i)
        pBytes->push_back(BYTE(dwValue >> (8 * i)));
}

SmfBytes SmfChunk(const char* pszTag, const SmfBytes& data)
{
    SmfBytes bytes(pszTag, pszTag + 4);
    AppendSmfWord(&bytes, DWORD(data.size()), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A file of the format with the track chunks' data as given.
SmfBytes SmfFile(int nFormat, int nDivision, const std::vector<SmfBytes>& tracks)
{
    SmfBytes header;
    AppendSmfWord(&header, DWORD(nFormat), 2);
    AppendSmfWord(&header, DWORD(tracks.size()), 2);
    AppendSmfWord(&header, DWORD(nDivision), 2);
    SmfBytes bytes = SmfChunk("MThd", header);
    for (const SmfBytes& track : tracks) {
        const SmfBytes chunk = SmfChunk("MTrk", track);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

// A model without document, with the list its instruments go to (which
// outlives it).
struct SmfReadModel {
    CMidiInstrumentList instruments;
    CMidi midi;
    CString strError;
    int nPosition = 0;

    SmfReadModel() { midi.SetOwnInstrumentList(&instruments); }
    bool Read(const SmfBytes& bytes)
    {
        CMidiFileReader reader(int(bytes.size()), bytes.data());
        const bool bRead = reader.Read(&midi);
        strError = reader.GetError();
        nPosition = reader.GetCursor();
        return bRead;
    }
    CMidiTrack* Track(int nPart, int nTrack) const { return midi.GetPart(nPart)->GetTrack(nTrack); }
    // The track's events of a kind, in play order.
    template <class T> std::vector<T*> Events(const CMidiTrack* pTrack) const
    {
        std::vector<T*> events;
        for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                if (auto* p = dynamic_cast<T*>(pEvent))
                    events.push_back(p);
            }
        }
        return events;
    }
};

const SmfBytes kSmfEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

SmfBytes Concat(std::initializer_list<SmfBytes> pieces)
{
    SmfBytes bytes;
    for (const SmfBytes& piece : pieces)
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

TEST(MidiFileReader, RefusesBadFilesWithTheirMessages)
{
    const SmfBytes note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
    struct Case {
        const char* pszName;
        SmfBytes bytes;
        const char* pszError;
    };
    SmfBytes wrongTrack = SmfFile(0, 96, {kSmfEndOfTrack});
    wrongTrack[17] = 'X';
    SmfBytes shortHeader = SmfFile(0, 96, {kSmfEndOfTrack});
    shortHeader[7] = 5;
    SmfBytes truncated = SmfFile(0, 96, {Concat({note, kSmfEndOfTrack})});
    truncated.resize(truncated.size() - 7); // the file ends inside the note-off
    SmfBytes metaPastChunk = SmfFile(0, 96, {{0x00, 0xFF, 0x01, 0x40, 'a', 'b'}});
    // A format-2 header claiming 65535 tracks before one real one (each
    // track a part: making them all took minutes).
    SmfBytes manyTracks = SmfFile(2, 96, {kSmfEndOfTrack});
    manyTracks[10] = 0xFF;
    manyTracks[11] = 0xFF;
    // Cut right after the track chunk's header, which claims 451 bytes
    // (fuzz/midi_files/corpus/midi-cut-after-track-header.mid).
    SmfBytes cutAfterTrackHeader = SmfFile(0, 96, {SmfBytes(451, 0)});
    cutAfterTrackHeader.resize(22);
    SmfBytes noChunk = SmfFile(0, 96, {kSmfEndOfTrack});
    noChunk[14] = 0x00; // no letters where a chunk type must stand
    const std::vector<Case> cases = {
        {"empty", SmfBytes{}, "Unexpected end of MIDI file"},
        {"seven bytes", SmfBytes{'M', 'T', 'h', 'd', 0, 0, 0}, "Unexpected end of MIDI file"},
        {"cut after the track header", cutAfterTrackHeader, "Unexpected end of MIDI file"},
        {"no header", SmfBytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', 0, 0}, "This is not MIDI file"},
        {"header below 6", shortHeader, "This is not MIDI file"},
        {"division 0", SmfFile(1, 0, {kSmfEndOfTrack}), "This is not MIDI file"},
        // A chunk of another type is passed over; the track never comes.
        {"other chunk only", wrongTrack, "Unexpected end of MIDI file"},
        {"no chunk", noChunk, "Wrong MIDI track header"},
        {"65535 tracks", manyTracks, "Unexpected end of MIDI file"},
        {"data byte first", SmfFile(0, 96, {{0x00, 60, 100}}), "Wrong MIDI status byte"},
        // Undefined status bytes stay errors.
        {"undefined 0xF4", SmfFile(0, 96, {{0x00, 0xF4, 0x00}}), "Wrong MIDI status byte"},
        {"undefined 0xFD", SmfFile(0, 96, {Concat({note, {0x00, 0xFD}, kSmfEndOfTrack})}), "Wrong MIDI status byte"},
        {"song position cut", SmfFile(0, 96, {{0x00, 0xF2, 0x00}}), "Unexpected end of MIDI file"},
        {"truncated", truncated, "Unexpected end of MIDI file"},
        {"meta past chunk", metaPastChunk, "Unexpected end of MIDI file"},
        {"sysex past chunk", SmfFile(0, 96, {{0x00, 0xF0, 0x10, 0x7E}}), "Unexpected end of MIDI file"},
        {"delta runs out", SmfFile(0, 96, {{0x00, 0xFF, 0x01, 0x81}}), "Unexpected end of MIDI file"},
        // A time signature without beats would leave later times outside
        // every bar: refused, and the caller's text is shown.
        {"numerator 0", SmfFile(0, 96, {{0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8, 0x60, 0x90, 60, 100}}), ""},
        {"meta too short", SmfFile(0, 96, {{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SmfReadModel model;
        EXPECT_FALSE(model.Read(c.bytes));
        EXPECT_STREQ(model.strError.GetString(), c.pszError);
        EXPECT_EQ(model.midi.GetPartCount(), 0) << "a failed read leaves no parts";
    }

    CMidiInstrumentList instruments;
    CMidi midi;
    midi.SetOwnInstrumentList(&instruments);
    CMidiFileReader missing(CString("/nonexistent/song.mid"));
    EXPECT_FALSE(missing.Read(&midi));
    EXPECT_STREQ(missing.GetError().GetString(), "MIDI File does not exist.");
}

// Inputs whose model is large for their size read in time that grows with
// the model: a note held over bar lines becomes a tie chain of one note a
// bar (at most 40,000 bar lines for the notes of a file), and a bar may hold
// tens of thousands of events.
TEST(MidiFileReader, NotesHeldOverThousandsOfBarsAndCrowdedBars)
{
    // Found by the fuzzer (fuzz/midi_files/corpus/note-held-for-thousands-of-bars-129.mid):
    // format 0, division 632, delta times reaching bar 16974 (under the
    // reader's cap), notes left open until the End of Track at 42908580.
    const SmfBytes held = {
        0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x02, 0x78, 0x4d, 0x54, 0x72,
        0x6b, 0x00, 0x28, 0xa1, 0x77, 0x00, 0x90, 0x3c, 0x64, 0x4e, 0x32, 0x71, 0x76, 0x31, 0x35, 0x43, 0x4d,
        0xc7, 0xcd, 0x47, 0x03, 0x00, 0x00, 0x00, 0x00, 0x72, 0x69, 0x64, 0x69, 0x54, 0x72, 0x61, 0x63, 0x6b,
        0x45, 0x76, 0x65, 0x6e, 0x74, 0x45, 0x60, 0x3c, 0xcc, 0x01, 0x0f, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02,
        0x00, 0x3f, 0x00, 0x64, 0x4e, 0x32, 0x71, 0x76, 0x31, 0x35, 0x43, 0x4d, 0x69, 0x64, 0x69, 0x54, 0x72,
        0x61, 0x9d, 0x94, 0xba, 0x87, 0x39, 0xb2, 0xab, 0x8e, 0x76, 0x31, 0x35, 0x43, 0x72, 0x6b, 0x00, 0x28,
        0xa1, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0x7c, 0xff, 0x2f, 0x00, 0x7c, 0x7c, 0x08, 0x00, 0x90,
        0x3c, 0x64, 0x60, 0x3c, 0x54, 0x72, 0x61, 0xff, 0x2f, 0x00};
    SmfReadModel model;
    ASSERT_TRUE(model.Read(held)) << model.strError.GetString();
    ASSERT_EQ(model.midi.GetPartCount(), 1);
    const CMidiPart* pPart = model.midi.GetPart(0);
    EXPECT_EQ(pPart->GetTrackCount(), 1);
    EXPECT_EQ(pPart->GetSystemCount(), 16974);
    EXPECT_EQ(pPart->GetEndTime(), 42910272);
    EXPECT_STREQ(pPart->FormatTime(42908580, MIDI_TIME_BAR_BEAT_TICK).GetString(), "16974:2:0204");
    int nChains = 0;
    int nWhole = 0;
    int nHeldBarLines = 0;
    for (const CMidiNote* pHead : model.Events<CMidiNote>(pPart->GetTrack(0))) {
        if (pHead->GetTiePrevious() != nullptr)
            continue;
        ++nChains;
        // Every link starts where the one before ends; the last ends with
        // the track, or, once the file's bar lines are spent, at a bar line.
        const CMidiNote* pLink = pHead;
        while (pLink->GetTieNext() != nullptr) {
            ASSERT_EQ(pLink->GetTieNext()->GetTime(), pLink->GetTime() + pLink->GetDuration());
            pLink = pLink->GetTieNext();
            ++nHeldBarLines;
        }
        const int nEnd = pLink->GetTime() + pLink->GetDuration();
        if (nEnd == 42908580)
            ++nWhole;
        else
            EXPECT_EQ(nEnd, pLink->GetMeasure()->GetSystem()->GetEndTime()) << "pitch " << pHead->GetPitch();
    }
    EXPECT_EQ(nChains, 17);
    // The first two closed (16,973 bar lines each) are whole; the other 15
    // share the 6,054 bar lines left.
    EXPECT_EQ(nWhole, 2);
    EXPECT_EQ(nHeldBarLines, CMidiFileReader::kMaxHeldBarLines);

    // 20000 volume changes at one tick stay in the file's order.
    SmfBytes crowded;
    for (int i = 0; i < 20000; ++i)
        crowded.insert(crowded.end(), {0x00, 0xB0, 0x07, BYTE(i % 128)});
    SmfReadModel many;
    ASSERT_TRUE(many.Read(SmfFile(0, 96, {Concat({crowded, kSmfEndOfTrack})})));
    const std::vector<CMidiControlEvent*> volumes = many.Events<CMidiControlEvent>(many.Track(0, 0));
    ASSERT_EQ(volumes.size(), 20000u);
    int nOutOfOrder = 0;
    for (size_t i = 0; i < volumes.size(); ++i)
        nOutOfOrder += volumes[i]->GetControlValue() != int(i % 128) << 7 ? 1 : 0;
    EXPECT_EQ(nOutOfOrder, 0);
}

TEST(MidiFileReader, RiffWrapper)
{
    const SmfBytes smf = SmfFile(0, 96, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}});
    auto riff = [](const char* pszForm, const SmfBytes& chunks) {
        SmfBytes bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
        bytes.insert(bytes.end(), pszForm, pszForm + 4);
        bytes.insert(bytes.end(), chunks.begin(), chunks.end());
        return bytes;
    };
    auto chunkLE = [](const char* pszTag, const SmfBytes& data, DWORD dwSize) {
        SmfBytes bytes(pszTag, pszTag + 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(dwSize >> (8 * i)));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    };
    {
        // A LIST chunk before the data is skipped by its size.
        SmfReadModel model;
        ASSERT_TRUE(model.Read(
            riff("RMID", Concat({chunkLE("LIST", {'I', 'N', 'F', 'O', 1, 2}, 6), chunkLE("data", smf, DWORD(smf.size()))}))));
        EXPECT_EQ(model.Events<CMidiNote>(model.Track(0, 0)).size(), 1u);
    }
    {
        // Another RIFF form is not refused with a text of its own, and the
        // model keeps what it had.
        SmfReadModel model;
        model.midi.InsertNewPart(0);
        EXPECT_FALSE(model.Read(riff("WAVE", chunkLE("data", smf, DWORD(smf.size())))));
        EXPECT_TRUE(model.strError.IsEmpty());
        EXPECT_EQ(model.midi.GetPartCount(), 1);
    }
    {
        // A chunk size beyond the file ends the search without a read outside.
        SmfReadModel model;
        EXPECT_FALSE(model.Read(riff("RMID", chunkLE("LIST", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0xFFFFFFF0u))));
        // A data size beyond the file is held to it.
        EXPECT_TRUE(model.Read(riff("RMID", chunkLE("data", smf, 0x7FFFFFFFu))));
    }
}

TEST(MidiFileReader, HeaderAndChunkLengths)
{
    // A header of 10 bytes: the four extra ones are skipped.
    SmfBytes bytes = SmfFile(0, 96, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}});
    bytes[7] = 10;
    bytes.insert(bytes.begin() + 14, {0xDE, 0xAD, 0xBE, 0xEF});
    SmfReadModel model;
    ASSERT_TRUE(model.Read(bytes));
    EXPECT_EQ(model.midi.GetFileFormat(), 0);
    EXPECT_EQ(model.midi.GetDivision(), 96);
    ASSERT_EQ(model.Events<CMidiNote>(model.Track(0, 0)).size(), 1u);
    EXPECT_EQ(model.Events<CMidiNote>(model.Track(0, 0))[0]->GetDuration(), 96);

    // A track chunk that claims more than the file holds ends with the file
    // (a file that ends before the End of Track is truncated: see above).
    SmfBytes longChunk = SmfFile(1, 96, {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}});
    longChunk[18] = 0x7F;
    SmfReadModel model2;
    EXPECT_TRUE(model2.Read(longChunk));
    EXPECT_EQ(model2.Events<CMidiNote>(model2.Track(0, 0)).size(), 1u);
}

TEST(MidiFileReader, NotesAndRunningStatus)
{
    // Running status goes on after a meta and a system-exclusive event;
    // velocity 0 closes the latest open note of its pitch with off velocity
    // 64, so overlapping notes of one pitch close last first; a note over
    // the bar line (4/4 at 96: 384 ticks) becomes a tied pair.
    const SmfBytes track = {
        0x00, 0x90, 60, 100,                    // A at 0
        0x00, 0xFF, 0x01, 0x01, 't',            // text
        0x30, 62, 90,                           // 62 at 48 by running status
        0x00, 0xF0, 0x02, 0x7E, 0xF7,           // system exclusive
        0x30, 60, 80,                           // B: 60 again at 96
        0x30, 60, 0,                            // 144: closes B
        0x30, 0x80, 60, 33,                     // 192: closes A, off velocity 33
        0x00, 0x90, 64, 70,                     // 64 at 192
        0x83, 0x60, 64, 0,                      // 672: closes 64 over the bar line
        0x00, 0xFF, 0x2F, 0x00,                 // end: closes 62
        0x00, 0x90, 70, 70,                     // after the end: ignored
    };
    SmfReadModel model;
    ASSERT_TRUE(model.Read(SmfFile(0, 96, {track})));
    std::vector<CMidiNote*> heads;
    for (CMidiNote* pNote : model.Events<CMidiNote>(model.Track(0, 0))) {
        if (pNote->GetTiePrevious() == nullptr)
            heads.push_back(pNote);
    }
    struct Expected {
        int nTime, nPitch, nVelocity, nDuration, nOffVelocity;
    };
    const std::vector<Expected> expected = {
        {0, 60, 100, 192, 33}, {48, 62, 90, 624, 90}, {96, 60, 80, 48, 64}, {192, 64, 70, 480, 64}};
    ASSERT_EQ(heads.size(), expected.size());
    for (size_t i = 0; i < heads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heads[i]->GetTime(), expected[i].nTime);
        EXPECT_EQ(heads[i]->GetPitch(), expected[i].nPitch);
        EXPECT_EQ(heads[i]->GetVelocity(), expected[i].nVelocity);
        EXPECT_EQ(heads[i]->GetTotalDuration(0), expected[i].nDuration);
        EXPECT_EQ(heads[i]->GetLastTied()->GetOffVelocity(), expected[i].nOffVelocity);
    }
    // Over the bar line: one note in each bar.
    ASSERT_NE(heads[3]->GetTieNext(), nullptr);
    EXPECT_EQ(heads[3]->GetDuration(), 192);
    EXPECT_EQ(heads[3]->GetTieNext()->GetTime(), 384);
    EXPECT_EQ(model.Track(0, 0)->GetEndOfTrack()->GetTime(), 672);
}

// Chunks sharing a channel and a pitch: a note-off ends the latest note of
// its own chunk, also one that others' notes began after; one in a chunk
// with none open ends the latest note of another chunk, which that chunk's
// next note-off then no longer finds; the end of a chunk ends only its own.
TEST(MidiFileReader, ANoteOffEndsItsOwnChunksLatestNoteElseTheLatestOfAnother)
{
    const SmfBytes a = {
        0x00, 0x90, 60, 100, // A1 at 0
        0x14, 60, 101,       // A2 at 20
        0x1E, 0x80, 60, 1,   // 50: ends A1 (A2 was ended by C)
        0x1E, 0x90, 60, 102, // A3 at 80
        0x81, 0x48, 0xFF, 0x2F, 0x00, // end at 280
    };
    const SmfBytes b = {
        0x0A, 0x90, 60, 110, // B1 at 10
        0x14, 60, 0,         // 30: ends B1, below A2
        0x28, 60, 111,       // B3 at 70
        0x14, 0xFF, 0x2F, 0x00, // end at 90: ends B3 (off velocity its own), not A3
    };
    const SmfBytes c = {
        0x28, 0x80, 60, 11,  // 40: none of C's own: ends the latest, A2
        0x14, 60, 12,        // 60: none open
        0x28, 60, 13,        // 100: ends A3
        0x00, 0xFF, 0x2F, 0x00,
    };
    SmfReadModel model;
    ASSERT_TRUE(model.Read(SmfFile(1, 96, {a, b, c})));
    struct Expected {
        int nTrack, nTime, nVelocity, nDuration, nOffVelocity;
    };
    const std::vector<Expected> expected = {
        {0, 0, 100, 50, 1}, {0, 20, 101, 20, 11}, {0, 80, 102, 20, 13}, {1, 10, 110, 20, 64}, {1, 70, 111, 20, 111}};
    std::vector<Expected> read;
    for (int nTrack = 0; nTrack < 3; ++nTrack) {
        for (CMidiNote* pNote : model.Events<CMidiNote>(model.Track(0, nTrack))) {
            read.push_back({nTrack, pNote->GetTime(), pNote->GetVelocity(), pNote->GetTotalDuration(0),
                            pNote->GetLastTied()->GetOffVelocity()});
        }
    }
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].nTrack, expected[i].nTrack);
        EXPECT_EQ(read[i].nTime, expected[i].nTime);
        EXPECT_EQ(read[i].nVelocity, expected[i].nVelocity);
        EXPECT_EQ(read[i].nDuration, expected[i].nDuration);
        EXPECT_EQ(read[i].nOffVelocity, expected[i].nOffVelocity);
    }
}

// A file without a tempo event plays at 120 quarters a minute, as the
// format says (a new model's own tempo is 100); one with a tempo plays it.
TEST(MidiFileReader, AFileWithoutTempoPlaysAtTheFormatsTempo)
{
    const SmfBytes note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    const SmfBytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}; // 1,000,000 us a quarter
    for (const auto& [bytes, nMsAQuarter] : {std::pair{SmfFile(0, 96, {note}), 500},
                                             std::pair{SmfFile(0, 96, {Concat({tempo, note})}), 1000}}) {
        SmfReadModel model;
        ASSERT_TRUE(model.Read(bytes)) << model.strError.GetString();
        EXPECT_EQ(CMidiPlayer::ForModel(&model.midi)->TicksToMs(96), nMsAQuarter);
    }
}

// Three notes held for 15,000 bars of 4/4: the first two keep their length
// (14,999 bar lines each), the third is held only over the bar lines left
// of the file's 40,000 and ends with the bar the last of them closes; the
// read says so. (Found by fuzzing: files of a few hundred bytes whose notes
// were held for thousands of bars took seconds and half a gigabyte.)
TEST(MidiFileReader, NotesHeldOverTooManyBarLinesAreCutShort)
{
    constexpr int kBar = 480; // at division 120
    const SmfBytes notes = {
        0x00, 0x90, 60, 100, 0x00, 62, 100, 0x00, 64, 100, // three notes at 0
        0x83, 0xB7, 0xBA, 0x00, 0x80, 60, 0,                // 7,200,000 ticks later: 15,000 bars
        0x00, 62, 0, 0x00, 64, 0, 0x00, 0xFF, 0x2F, 0x00,
    };
    const SmfBytes bytes = SmfFile(0, 120, {notes});
    CMidiFileReader reader(int(bytes.size()), bytes.data());
    CMidiInstrumentList instruments;
    CMidi midi;
    midi.SetOwnInstrumentList(&instruments);
    ASSERT_TRUE(reader.Read(&midi)) << reader.GetError().GetString();
    EXPECT_EQ(CMidiFileReader::kMaxHeldBarLines, 40000);
    EXPECT_STREQ(reader.GetSkipped().GetString(), "notes cut short, held over more than 40000 bar lines in all: 1");
    std::map<int, int> ends; // pitch: end of its tie chain
    for (int nTrack = 0; nTrack < midi.GetPart(0)->GetTrackCount(); ++nTrack) {
        for (CMidiTrackEvent* pEvent : midi.GetPart(0)->GetTrack(nTrack)->GetFirstMeasure()->GetEvents()) {
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
                const CMidiNote* pLast = pNote->GetLastTied();
                ends[pNote->GetPitch()] = pLast->GetTime() + pLast->GetDuration();
            }
        }
    }
    const int nLeft = 40000 - 2 * 14999;
    EXPECT_EQ(ends, (std::map<int, int>{{60, 15000 * kBar}, {62, 15000 * kBar}, {64, (nLeft + 1) * kBar}}));
}

// What other programs leave in their files is passed over: a chunk of a
// type the format does not know between two tracks, and the messages of a
// live stream (song position, clock, start, tune request) inside a track,
// after which running status goes on.
TEST(MidiFileReader, UnknownChunksAndStreamMessagesArePassedOver)
{
    const SmfBytes control = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
    const SmfBytes notes = {
        0x00, 0x90, 60, 100,        // 60 at 0
        0x00, 0xF8,                 // clock
        0x00, 0xFA,                 // start
        0x10, 0xF2, 0x10, 0x20,     // song position
        0x20, 62, 90,               // 62 at 48 by running status
        0x00, 0xF6,                 // tune request
        0x30, 60, 0,                // 96: ends 60
        0x30, 0x80, 62, 0,          // 144: ends 62
        0x00, 0xFF, 0x2F, 0x00,
    };
    SmfBytes bytes = SmfFile(1, 96, {control});
    const SmfBytes unknown = SmfChunk("XFIH", {1, 2, 3});
    bytes.insert(bytes.end(), unknown.begin(), unknown.end());
    const SmfBytes track = SmfChunk("MTrk", notes);
    bytes.insert(bytes.end(), track.begin(), track.end());
    bytes[11] = 2; // two tracks

    CMidiFileReader reader(int(bytes.size()), bytes.data());
    CMidiInstrumentList instruments;
    CMidi midi;
    midi.SetOwnInstrumentList(&instruments);
    ASSERT_TRUE(reader.Read(&midi)) << reader.GetError().GetString();
    EXPECT_STREQ(reader.GetSkipped().GetString(),
                 "chunks of unknown type: 1, system common or real-time messages: 4");
    std::vector<std::array<int, 3>> read;
    for (CMidiMeasure* pMeasure = midi.GetPart(0)->GetTrack(1)->GetFirstMeasure(); pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
                read.push_back({pNote->GetTime(), pNote->GetPitch(), pNote->GetDuration()});
        }
    }
    EXPECT_EQ(read, (std::vector<std::array<int, 3>>{{0, 60, 96}, {48, 62, 96}}));
    EXPECT_EQ(midi.GetPart(0)->GetTrackCount(), 2);
}

TEST(MidiFileReader, ChannelEventsAndInstruments)
{
    const SmfBytes track = {
        0x00, 0xB0, 7, 100,      // volume: 100 << 7
        0x00, 0xB0, 10, 64,      // pan at the same time
        0x00, 0xB0, 39, 5,       // the fine volume joins the coarse one
        0x10, 0xB0, 42, 9,       // fine pan at another time: an event of its own
        0x00, 0xE0, 0x00, 0x40,  // pitch bend centre
        0x00, 0xC0, 0,           // program 0: the channel's instrument keeps it
        0x00, 0x90, 60, 90,
        0x10, 0xC0, 41,          // another program: a new instrument
        0x00, 60,                // and another by running status
        0x00, 0xFF, 0x2F, 0x00,
    };
    const SmfBytes bytes = track;
    SmfReadModel model;
    ASSERT_TRUE(model.Read(SmfFile(0, 96, {bytes})));
    const CMidiTrack* pTrack = model.Track(0, 0);
    const std::vector<CMidiControlEvent*> controls = model.Events<CMidiControlEvent>(pTrack);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0]->GetController(), 7);
    EXPECT_EQ(controls[0]->GetControlValue(), 12805);
    EXPECT_EQ(controls[1]->GetController(), 10);
    EXPECT_EQ(controls[1]->GetControlValue(), 64 << 7);
    EXPECT_EQ(controls[2]->GetController(), 42);
    EXPECT_EQ(controls[2]->GetControlValue(), 9);
    ASSERT_EQ(model.Events<CMidiPitchBend>(pTrack).size(), 1u);
    EXPECT_EQ(model.Events<CMidiPitchBend>(pTrack)[0]->GetBendValue(), 0);

    const std::vector<CMidiProgramChange*> programs = model.Events<CMidiProgramChange>(pTrack);
    ASSERT_EQ(programs.size(), 3u);
    const std::vector<CMidiNote*> notes = model.Events<CMidiNote>(pTrack);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(programs[0]->GetInstrument(), notes[0]->GetInstrument());
    EXPECT_EQ(notes[0]->GetInstrument()->GetProgramByte(), 0);
    EXPECT_NE(programs[1]->GetInstrument(), notes[0]->GetInstrument());
    EXPECT_EQ(programs[1]->GetInstrument()->GetChannel(), 0);
    EXPECT_EQ(programs[2]->GetInstrument()->GetProgramByte(), 60);
    EXPECT_TRUE(programs[2]->FollowsInstrument());
    EXPECT_EQ(model.instruments.GetInstruments().size(), 3u);
}

TEST(MidiFileReader, TimeSignaturePlacement)
{
    // At division 120 a 4/4 bar is 480 ticks: a signature at 240 stays in
    // its bar, one at 241 starts the next; either stands at its bar's start.
    for (const int nOffset : {240, 241}) {
        SCOPED_TRACE(nOffset);
        const SmfBytes track = {BYTE(0x80 | (nOffset >> 7)), BYTE(nOffset & 0x7F), 0xFF, 0x58, 0x04, 3, 2, 24, 8,
                                0x84, 0x00, 0xFF, 0x2F, 0x00};
        SmfReadModel model;
        ASSERT_TRUE(model.Read(SmfFile(0, 120, {track})));
        const CMidiPart* pPart = model.midi.GetPart(0);
        const CMidiSystem* pFirst = pPart->GetFirstSystem();
        const std::vector<CMidiMetaEvent*> metas = model.Events<CMidiMetaEvent>(model.Track(0, 0));
        ASSERT_GE(metas.size(), 1u);
        if (nOffset == 240) {
            EXPECT_EQ(pFirst->GetMetrum().numerator, 3);
            EXPECT_EQ(metas[0]->GetTime(), 0);
        } else {
            EXPECT_EQ(pFirst->GetMetrum().numerator, 4);
            EXPECT_EQ(pFirst->GetNext()->GetMetrum().numerator, 3);
            EXPECT_EQ(metas[0]->GetTime(), 480);
        }
    }
}

TEST(MidiFileReader, FormatTwoPartsAndDroppedTracks)
{
    const SmfBytes named[3] = {{0x00, 0xFF, 0x03, 0x01, 'A', 0x00, 0xFF, 0x2F, 0x00},
                               {0x00, 0xFF, 0x03, 0x01, 'B', 0x00, 0xFF, 0x2F, 0x00},
                               {0x00, 0xFF, 0x03, 0x01, 'C', 0x00, 0xFF, 0x2F, 0x00}};
    SmfReadModel model;
    ASSERT_TRUE(model.Read(SmfFile(2, 96, {named[0], named[1], named[2]})));
    ASSERT_EQ(model.midi.GetPartCount(), 3);
    // The parts of file tracks 1 and 2, then the part of file track 0.
    const char expected[] = {'B', 'C', 'A'};
    for (int p = 0; p < 3; ++p) {
        const std::vector<CMidiMetaEvent*> metas = model.Events<CMidiMetaEvent>(model.Track(p, 0));
        ASSERT_FALSE(metas.empty());
        EXPECT_EQ(metas[0]->GetData(), std::vector<BYTE>{BYTE(expected[p])}) << p;
    }

    // A track whose time passes the int range is dropped with its message;
    // the other track is read.
    const SmfBytes far = {0x00, 0x90, 60, 90, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0,
                          0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0,
                          0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0,
                          0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0,
                          0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0};
    const SmfBytes near = {0x00, 0x90, 62, 90, 0x60, 0x80, 62, 0, 0x00, 0xFF, 0x2F, 0x00};
    SmfReadModel dropped;
    // Division 0x7FFF: 131068 ticks a bar, so the time passes the int range
    // before the song's bar limit.
    EXPECT_TRUE(dropped.Read(SmfFile(1, 0x7FFF, {near, far})));
    EXPECT_STREQ(dropped.strError.GetString(), "Event delta-time too big, track dropped");
    EXPECT_EQ(dropped.Events<CMidiNote>(dropped.Track(0, 0)).size(), 1u);

    // At division 96 the same times would need millions of bars: refused.
    SmfReadModel tooLong;
    EXPECT_FALSE(tooLong.Read(SmfFile(1, 96, {near, far})));
    EXPECT_STREQ(tooLong.strError.GetString(), "The MIDI file lasts longer than 20000 bars; it is not read.");
    EXPECT_EQ(tooLong.midi.GetPartCount(), 0);
}

} // namespace
} // namespace qv
