// Settings of a whole MIDI model: the snap grid, channel locks and new
// channel instruments, the split of a format-0 file into channel tracks,
// the automatic drum track, and the playback styles handed down to tracks.
#include "Ids/CommandIds.h"
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MidiScoreDocument.h"
#include "Score/MidiChunk.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// A format-0 file at 120 ticks a quarter: a tempo and a text, programs on
// channels 0 and 2, a half note on channel 9 and one on channel 0.
std::vector<BYTE> FormatZeroFile()
{
    const std::vector<BYTE> track = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo
        0x00, 0xFF, 0x01, 0x03, 'a',  'b',  'c',  // text
        0x00, 0xC0, 0x05,                         // program, channel 0
        0x00, 0xC2, 0x07,                         // program, channel 2
        0x00, 0x99, 0x24, 0x64,                   // drum on
        0x00, 0x90, 0x3C, 0x64,                   // C on
        0x83, 0x60, 0x89, 0x24, 0x00,             // 480 later, both off
        0x00, 0x80, 0x3C, 0x00,                   //
        0x00, 0xFF, 0x2F, 0x00};
    std::vector<BYTE> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 'M', 'T', 'r', 'k', 0, 0, 0,
                               BYTE(track.size())};
    bytes.insert(bytes.end(), track.begin(), track.end());
    return bytes;
}

struct FormatZeroModel {
    CMidiInstrumentList instruments;
    CMidi midi;

    FormatZeroModel()
    {
        midi.SetOwnInstrumentList(&instruments);
        const std::vector<BYTE> bytes = FormatZeroFile();
        CMidiFileReader reader(int(bytes.size()), bytes.data());
        EXPECT_TRUE(reader.Read(&midi));
    }
    CMidiPart* Part() const { return midi.GetPart(0); }
    // Each track's events but its end, in the model's order: "status/channel"
    // of channel events, "meta type" of the others.
    std::vector<std::string> Tracks() const
    {
        std::vector<std::string> tracks;
        for (int t = 0; t < Part()->GetTrackCount(); ++t) {
            std::string text;
            for (CMidiMeasure* pMeasure = Part()->GetTrack(t)->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext())
                for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                    if (pEvent->GetStoredStatus() == 0xFF && pEvent->GetType() == 0x2F)
                        continue;
                    char szItem[32];
                    if (const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent))
                        std::snprintf(szItem, sizeof szItem, "%X/%d ", unsigned(pEvent->GetStoredStatus()),
                                      pChannelEvent->GetChannel());
                    else
                        std::snprintf(szItem, sizeof szItem, "meta %X ", unsigned(pEvent->GetType()));
                    text += szItem;
                }
            tracks.push_back(text);
        }
        return tracks;
    }
    // The instrument the channel's events play through.
    CMidiInstrument* OnChannel(int nChannel) const
    {
        for (CMidiInstrument* pInstrument : instruments.GetInstruments())
            if (pInstrument->GetChannel() == nChannel && pInstrument->GetEventCount() > 0)
                return pInstrument;
        return nullptr;
    }
};

} // namespace

TEST(MidiModelSettingsTest, AnUnknownSnapCommandSnapsToTheFinestGrid)
{
    CMidi midi;
    midi.SetSnapType(ID_SNAP_EIGHTH_TRIPLET);
    EXPECT_EQ(midi.GetSnapGrid(), 40); // an eighth triplet at 120
    midi.SetSnapType(5);
    EXPECT_EQ(midi.GetSnapType(), 5);
    EXPECT_EQ(midi.GetSnapGrid(), 3); // a 128th
}

TEST(MidiModelSettingsTest, ChannelLocksReachTheInstrumentsThatPlayNotes)
{
    FormatZeroModel model;
    // The reader locks every channel it reads.
    for (int nChannel : {0, 2, 9})
        ASSERT_TRUE(model.OnChannel(nChannel) != nullptr && model.OnChannel(nChannel)->IsChannelLocked()) << nChannel;
    // As a score's model, whose voice instruments no list of it holds: the
    // instruments that play notes are reached through the tracks; channel 2
    // has a program change and no note.
    model.midi.SetOwnInstrumentList(nullptr);
    model.midi.SetAllChannelsLocked(false);
    EXPECT_FALSE(model.midi.AreChannelsLocked());
    EXPECT_FALSE(model.OnChannel(0)->IsChannelLocked());
    EXPECT_FALSE(model.OnChannel(9)->IsChannelLocked());
    EXPECT_TRUE(model.OnChannel(2)->IsChannelLocked());
    // With its own list every instrument of the list follows.
    model.midi.SetOwnInstrumentList(&model.instruments);
    model.midi.SetAllChannelsLocked(false);
    EXPECT_FALSE(model.OnChannel(2)->IsChannelLocked());
    model.midi.SetAllChannelsLocked(true);
    for (CMidiInstrument* pInstrument : model.instruments.GetInstruments())
        EXPECT_TRUE(pInstrument->IsChannelLocked());
}

TEST(MidiModelSettingsTest, ANewChannelInstrumentIsLockedOnTheFirstSelectedPort)
{
    CMidi alone;
    EXPECT_EQ(alone.NewChannelInstrument(3), nullptr); // no list to hold it

    FormatZeroModel model;
    const CMidiChannelMap* pMap = GetMidiChannelMap();
    for (int nChannel : {4, 9}) {
        CMidiInstrument* pInstrument = model.midi.NewChannelInstrument(nChannel);
        ASSERT_NE(pInstrument, nullptr);
        EXPECT_EQ(pInstrument->GetChannel(), nChannel);
        EXPECT_EQ(pInstrument->GetPort(), std::max(0, pMap->GetFirstSelectedPort()));
        EXPECT_EQ(pInstrument->GetProgram(), 0);
        EXPECT_EQ(pInstrument->GetTransposition(), 0);
        EXPECT_TRUE(pInstrument->IsChannelLocked());
        EXPECT_EQ(pInstrument->IsPercussion(), pMap->IsPercussionChannel(pInstrument->GetPort(), nChannel));
        EXPECT_EQ(model.instruments.GetInstruments().back(), pInstrument);
    }
    // The list's percussion instrument is made once.
    CMidiInstrument* pPercussion = model.instruments.GetPercussionInstrument();
    EXPECT_EQ(model.instruments.GetPercussionInstrument(), pPercussion);
    EXPECT_STREQ(pPercussion->GetName().GetString(), "Percussion");
    EXPECT_TRUE(pPercussion->IsPercussion());
}

TEST(MidiModelSettingsTest, FormatOneGivesEveryChannelItsTrack)
{
    {
        FormatZeroModel model;
        ASSERT_EQ(model.midi.GetFileFormat(), 0);
        model.midi.ConvertToFormat1(true);
        EXPECT_EQ(model.midi.GetFileFormat(), 1);
        // Control track, then channels 0, 2 and 9 in order; the text goes
        // with the first channel track, the tempo stays.
        const std::vector<std::string> expected = {"meta 51 ", "C0/0 meta 1 90/0 ", "C0/2 ", "90/9 "};
        EXPECT_EQ(model.Tracks(), expected);
        for (int t = 0; t < 4; ++t) {
            const CMidiMetaEOT* pEnd = model.Part()->GetTrack(t)->GetEndOfTrack();
            ASSERT_NE(pEnd, nullptr) << t;
            EXPECT_EQ(pEnd->GetTime(), 480) << t;
        }
        // Already format 1: nothing moves again.
        const std::string before = DumpMidiModel(model.midi, "split");
        model.midi.ConvertToFormat1(false);
        EXPECT_EQ(DumpMidiModel(model.midi, "split"), before);
    }
    FormatZeroModel model;
    model.midi.ConvertToFormat1(false);
    const std::vector<std::string> expected = {"meta 51 ", "C0/0 C0/2 meta 1 90/9 90/0 "};
    EXPECT_EQ(model.Tracks(), expected);
}

TEST(MidiModelSettingsTest, OnePartAtATimeHasTheAutomaticDrumTrack)
{
    CMidi midi;
    CMidiPart* parts[2] = {midi.InsertNewPart(0), midi.InsertNewPart(1)};
    for (CMidiPart* pPart : parts) {
        pPart->AppendTrack(new CMidiTrack(0, pPart, false));
        pPart->AppendSystem(true);
        pPart->AppendSystem(true);
    }
    midi.SetDrumTrackPart(parts[0]);
    CMidiTrack* pDrums = parts[0]->GetDrumTrack();
    ASSERT_NE(pDrums, nullptr);
    EXPECT_EQ(parts[0]->IndexOfTrack(pDrums), 2);
    EXPECT_TRUE(pDrums->IsDrumTrack());
    EXPECT_FALSE(pDrums->IsEditable());
    EXPECT_FALSE(pDrums->IsControlTrack());
    EXPECT_STREQ(pDrums->GetName().GetString(), "Automatic drum track");
    EXPECT_EQ(pDrums->GetMeasureCount(), 2);
    EXPECT_EQ(parts[0]->GetSystem(1)->GetTrackMeasure(pDrums), pDrums->GetMeasure(1));
    EXPECT_EQ(parts[0]->UpdateDrumTrack(), pDrums); // kept, not made twice
    EXPECT_EQ(parts[0]->GetTrackCount(), 3);

    midi.SetDrumTrackPart(parts[1]);
    EXPECT_EQ(parts[0]->GetDrumTrack(), nullptr);
    EXPECT_EQ(parts[0]->GetTrackCount(), 2);
    ASSERT_NE(parts[1]->GetDrumTrack(), nullptr);

    // Taking the track out by hand forgets it too.
    parts[1]->RemoveTrack(parts[1]->GetDrumTrack(), true);
    EXPECT_EQ(parts[1]->GetDrumTrack(), nullptr);
    midi.SetDrumTrackPart(parts[1]);
    midi.SetDrumTrackPart(nullptr);
    EXPECT_EQ(parts[0]->GetDrumTrack(), nullptr);
    EXPECT_EQ(parts[1]->GetDrumTrack(), nullptr);
    EXPECT_EQ(parts[1]->GetTrackCount(), 2);
}

} // namespace qv

namespace qv {
namespace {

// A swing that says when it goes.
class CountedSwing : public CStyleSwing {
public:
    explicit CountedSwing(bool* pDeleted) : m_pDeleted(pDeleted) {}
    ~CountedSwing() override { *m_pDeleted = true; }

private:
    bool* m_pDeleted;
};

std::vector<int> StyleKinds(const CMidiStylesGroup& group)
{
    std::vector<int> kinds;
    for (const CMidiStyle* pStyle : group.GetStyles())
        kinds.push_back(int(pStyle->GetKind()));
    return kinds;
}

} // namespace

TEST(MidiPlaybackStylesGroupTest, StylesReachEveryOrdinaryTrackOnceEachAndGoWithTheLastHolder)
{
    bool bSwingDeleted = false;
    {
        CMidi midi;
        CMidiPart* pPart = midi.InsertNewPart(0);
        pPart->AppendTrack(new CMidiTrack(0, pPart, false));
        pPart->AppendTrack(new CMidiTrack(0, pPart, false));
        pPart->AppendSystem(true);
        midi.SetDrumTrackPart(pPart);
        ASSERT_EQ(pPart->GetTrackCount(), 4);

        // The randomiser first: swing still plays before it.
        auto* pRandom = new CMidiRandomStyle(5, 15);
        midi.AddStyle(pRandom);
        midi.AddStyle(new CountedSwing(&bSwingDeleted));
        midi.AddStyle(nullptr);
        const std::vector<int> both = {CMidiStyle::kSwing, CMidiStyle::kRandom};
        EXPECT_EQ(StyleKinds(midi.GetStylesGroup()), both);
        EXPECT_EQ(StyleKinds(pPart->GetStylesGroup()), both);
        EXPECT_EQ(StyleKinds(pPart->GetTrack(1)->GetStylesGroup()), both);
        EXPECT_EQ(StyleKinds(pPart->GetTrack(2)->GetStylesGroup()), both);
        EXPECT_TRUE(pPart->GetTrack(0)->GetStylesGroup().IsEmpty()); // control
        EXPECT_TRUE(pPart->GetDrumTrack()->GetStylesGroup().IsEmpty());
        // Model, part and two tracks.
        EXPECT_EQ(pRandom->GetReferenceCount(), 4);
        const MidiPlaybackStyles settings = midi.GetPlaybackStyles();
        EXPECT_TRUE(settings.bSwing && settings.bRandom);

        // A track made later takes its part's styles.
        pPart->AppendTrack(new CMidiTrack(0, pPart, false));
        EXPECT_EQ(StyleKinds(pPart->GetTrack(4)->GetStylesGroup()), both);
        EXPECT_EQ(pRandom->GetReferenceCount(), 5);

        midi.RemoveStyle(CMidiStyle::kSwing);
        EXPECT_TRUE(bSwingDeleted);
        const std::vector<int> random = {CMidiStyle::kRandom};
        EXPECT_EQ(StyleKinds(pPart->GetTrack(4)->GetStylesGroup()), random);
        midi.RemoveStyle(CMidiStyle::kSwing); // none left: nothing

        // Settings add and remove styles; ranges go into the randomiser.
        MidiPlaybackStyles asked;
        asked.bSwing = true;
        asked.bRandom = true;
        asked.nTimeAmount = 9;
        asked.nVelocityAmount = 30;
        midi.SetPlaybackStyles(asked);
        EXPECT_EQ(midi.GetPlaybackStyles(), asked);
        EXPECT_EQ(pRandom->GetTimeRange(), 9);
        EXPECT_EQ(pRandom->GetVelocityRange(), 30);
        EXPECT_EQ(StyleKinds(pPart->GetTrack(1)->GetStylesGroup()), both);
    }
    // The styles went with the model's last groups (the leak check of a
    // sanitiser build reports one left).
}

TEST(MidiPlaybackStylesGroupTest, ACopyKeepsTheOrderAndAReferenceOfItsOwn)
{
    bool bDeleted = false;
    CMidiStylesGroup source;
    auto* pSwing = new CountedSwing(&bDeleted);
    source.AddStyle(pSwing);
    source.AddStyle(pSwing); // held twice
    EXPECT_EQ(pSwing->GetReferenceCount(), 2);
    {
        CMidiStylesGroup copy;
        copy.CopyFrom(source);
        EXPECT_EQ(copy.GetStyles().size(), 2u);
        EXPECT_EQ(pSwing->GetReferenceCount(), 4);
        source.ReleaseAll();
        EXPECT_FALSE(bDeleted);
        EXPECT_EQ(copy.FindStyle(CMidiStyle::kSwing), pSwing);
        copy.RemoveStyle(CMidiStyle::kRandom); // absent: nothing
        copy.RemoveStyle(CMidiStyle::kSwing);
        EXPECT_EQ(pSwing->GetReferenceCount(), 1);
    }
    EXPECT_TRUE(bDeleted);
}

} // namespace qv

namespace qv {

// Meta events kept as values go in as one step each with what they hold,
// copy themselves, and leave again on Undo.
TEST(MidiMetaInsertTest, DataNumbersAndSmpteOffsetsAreInsertedAsOneStepEach)
{
    CQuavermill4Doc document;
    document.CreateTransaction();
    auto* pMidi = new CMidi;
    pMidi->Reset(&document);
    pMidi->MakeOwnInstrumentList();
    document.TakeMidi(pMidi);
    CMidiPart* pPart = pMidi->InsertNewPart(0);
    pPart->AppendSystem(true);
    pPart->AppendSystem(true);
    CMidiMeasure* pMeasure = pPart->GetSystem(1)->GetFirstMeasure();
    CTransaction* pTransaction = document.GetTransaction();
    CUndoHistory& history = document.GetHistory();
    const auto fileBytes = [pMidi] {
        CMidiFileWriter writer(pMidi);
        EXPECT_TRUE(writer.Assemble(MIDI_MODE_PERFORMED));
        return std::string(reinterpret_cast<const char*>(writer.GetData()), size_t(writer.GetSize()));
    };
    const std::string before = fileBytes();

    CMidiMetaData* pData = pTransaction->InsertMidiMetaData(0x7F, pMeasure, 60, {0x43, 0x7B, 0x01});
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->GetTime(), 480 + 60);
    CMidiMetaNumber* pNumber = pTransaction->InsertMidiMetaNumber(0x00, pMeasure, 0, 258);
    ASSERT_NE(pNumber, nullptr);
    CMidiMetaSMPTE* pOffset = pTransaction->InsertMidiSMPTE(pMeasure, 0, {1, 2, 3, 4, 5});
    ASSERT_NE(pOffset, nullptr);
    EXPECT_EQ(history.GetUndoCount(), 3);
    const std::string inserted = fileBytes();
    for (const std::string& bytes : {std::string("\xFF\x7F\x03\x43\x7B\x01", 6), std::string("\xFF\x00\x02\x01\x02", 5),
                                     std::string("\xFF\x54\x05\x01\x02\x03\x04\x05", 8)})
        EXPECT_NE(inserted.find(bytes), std::string::npos);

    // Copies carry the values into another column.
    CMidiMeasure* pFirst = pPart->GetFirstSystem()->GetFirstMeasure();
    for (CMidiTrackEvent* pSource : std::initializer_list<CMidiTrackEvent*>{pData, pNumber, pOffset}) {
        CMidiTrackEvent* pCopy = pSource->InsertCopy(pTransaction, pFirst, 10);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->GetTime(), 10);
        EXPECT_EQ(static_cast<CMidiMetaEvent*>(pCopy)->GetData(), static_cast<CMidiMetaEvent*>(pSource)->GetData());
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(history.Undo());
    EXPECT_EQ(fileBytes(), inserted);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(history.Undo());
    EXPECT_EQ(fileBytes(), before);
    // Redo makes them whole again, not empty events of their kinds.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(history.Redo());
    EXPECT_EQ(fileBytes(), inserted);
}

} // namespace qv

namespace qv {

// In a score's model the score keeps the event: a meta mark of its bytes in
// the score measure, which the model plays; Undo takes the mark away.
TEST(MidiMetaInsertTest, AMetaEventInsertedIntoAScoresModelIsAMarkOfTheScore)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMidiTrack* pTrack = document.GetMidi()->GetPart(0)->GetTrack(1);
    ASSERT_NE(pTrack, nullptr);
    const int nSteps = document.GetHistory().GetUndoCount();
    const auto dataEvents = [&document] {
        int nCount = 0;
        CMidiTrack* pStaffTrack = document.GetMidi()->GetPart(0)->GetTrack(1);
        for (CMidiMeasure* pMeasure = pStaffTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext())
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                nCount += pEvent->GetStoredStatus() == 0xFF && pEvent->GetType() == 0x7F ? 1 : 0;
        return nCount;
    };

    CMidiMetaData* pData =
        document.GetTransaction()->InsertMidiMetaData(0x7F, pTrack->GetMeasure(1), 0, {0x43, 0x7B, 0x01});
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->GetData(), (std::vector<BYTE>{0x43, 0x7B, 0x01}));
    EXPECT_NE(dynamic_cast<CMetaEvChunk*>(pData->GetScorePartner()), nullptr);
    EXPECT_EQ(document.GetHistory().GetUndoCount(), nSteps + 1);
    EXPECT_EQ(dataEvents(), 1);
    ASSERT_TRUE(document.GetHistory().Undo());
    EXPECT_EQ(dataEvents(), 0);
}

} // namespace qv
