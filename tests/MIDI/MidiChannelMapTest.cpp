// Handing out channels to a model's instruments, registering sounding
// instruments, moving them, and what the output hears of their set-up.
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace qv;

namespace {

// A model with an instrument list and the channel map with the mapper alone
// selected, whose output is recorded.
class ChannelMapBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The map is reached through a global accessor, so one left by an earlier test would bring
        // its registrations and solo state along; dropping it first gives each test a fresh map.
        DeleteMidiChannelMap();
        m_pMap = GetMidiChannelMap();
        // One port means 0 is the only valid port index, which the fallback and refusal tests
        // depend on.
        m_pMap->SetPorts({CMidiPortInfo(-1)}, 1);
        m_pMap->SetOutput([this](DWORD dwMessage, DWORD dwMask) { m_sent.emplace_back(dwMessage, dwMask); });
        // The link runs both ways because the tests enter from either end: the list's
        // AssignChannels takes no model, while the map's AssignChannels is given the model and has
        // to find the instruments through it.
        m_list.SetOwnerModel(&m_midi);
        m_midi.SetOwnInstrumentList(&m_list);
    }
    void TearDown() override
    {
        m_midi.RemoveAllParts(); // the events let go of their instruments first
        // m_list is declared after m_midi and so is destroyed first; without this the model would
        // be left pointing at a dead list.
        m_midi.SetOwnInstrumentList(nullptr);
        // The map's output function captures this fixture, so the map must not outlive it.
        DeleteMidiChannelMap();
    }

    // An instrument of the list used by events, of which nNotes are notes.
    CMidiInstrument* AddUsed(int nEvents, int nNotes, int nProgram = 0, bool bPercussion = false)
    {
        // An instrument made with nEvents of 0 stays in the list but counts as unused, and such an
        // instrument is passed over when channels are handed out. No test deletes what it gets
        // from here.
        auto* pInstrument = new CMidiInstrument;
        pInstrument->SetProgram(nProgram);
        pInstrument->SetPercussion(bPercussion);
        // The first nNotes uses are counted as notes and the rest as other events: AddUsed(2, 1)
        // gives one of each, AddUsed(1, 0) an instrument that never plays a note.
        for (int i = 0; i < nEvents; ++i)
            pInstrument->AddEventUse(i < nNotes);
        m_list.Add(pInstrument);
        return pInstrument;
    }
    std::vector<int> Channels(const std::vector<CMidiInstrument*>& instruments) const
    {
        std::vector<int> channels;
        for (const CMidiInstrument* pInstrument : instruments)
            channels.push_back(pInstrument->GetChannel());
        return channels;
    }

    CMidi m_midi;
    CMidiInstrumentList m_list;
    CMidiChannelMap* m_pMap = nullptr;
    std::vector<std::pair<DWORD, DWORD>> m_sent;
};

} // namespace

TEST_F(ChannelMapBench, MapperAloneGivesMelodicChannelsAroundNineAndPercussionNine)
{
    std::vector<CMidiInstrument*> melodic;
    // Fifteen is exactly the sixteen channels less channel 9, so each melodic instrument can still
    // have one of its own.
    for (int i = 0; i < 15; ++i)
        melodic.push_back(AddUsed(1, 1, i));
    CMidiInstrument* pDrums = AddUsed(1, 1, 0, true);
    CMidiInstrument* pUnused = AddUsed(0, 0);
    // Channel 4 is also what melodic[4] will get; the clash is allowed because nothing uses this
    // instrument.
    pUnused->SetChannel(4);

    EXPECT_TRUE(m_list.AssignChannels());
    // The tenth instrument, index 9, skips to channel 10, and everything after it is shifted by
    // one.
    EXPECT_EQ(Channels(melodic), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(pDrums->GetChannel(), 9);
    EXPECT_EQ(pUnused->GetChannel(), 4); // an instrument nothing uses keeps its place
    for (const CMidiInstrument* pInstrument : m_list.GetInstruments())
        EXPECT_EQ(pInstrument->GetPort(), 0);

    // Nothing changed since: the list leaves the channels alone.
    melodic[0]->SetChannel(3);
    // True here does not mean that channels were handed out: a fresh assignment would have put
    // melodic[0] back on 0, but the 3 set by hand stays.
    EXPECT_TRUE(m_list.AssignChannels());
    EXPECT_EQ(melodic[0]->GetChannel(), 3);
}

TEST_F(ChannelMapBench, TooManyInstrumentsShareChannels)
{
    // Priority first: the instruments without notes share one channel after
    // the note-playing ones.
    std::vector<CMidiInstrument*> playing;
    // Seventeen instruments compete for fifteen channels. The fourteen with notes take 0 to 8 and
    // 10 to 14, which leaves only 15 for the three without.
    for (int i = 0; i < 14; ++i)
        playing.push_back(AddUsed(2, 1, i));
    std::vector<CMidiInstrument*> controllers = {AddUsed(1, 0), AddUsed(1, 0), AddUsed(1, 0)};
    EXPECT_TRUE(m_pMap->AssignChannels(&m_midi));
    EXPECT_EQ(Channels(playing), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Channels(controllers), (std::vector<int>{15, 15, 15}));
}

TEST_F(ChannelMapBench, GroupingPutsTheSameProgramOnOneChannelAndFailsWhenKeysRemainTooMany)
{
    std::vector<CMidiInstrument*> instruments;
    // Programs 0 to 14 already fill all fifteen melodic channels, so the sixteenth instrument fits
    // only by joining one that has the same program.
    for (int i = 0; i < 15; ++i)
        instruments.push_back(AddUsed(1, 1, i));
    instruments.push_back(AddUsed(1, 1, 3)); // a second instrument of program 3
    EXPECT_TRUE(m_pMap->AssignChannels(&m_midi));
    EXPECT_EQ(instruments[15]->GetChannel(), instruments[3]->GetChannel());
    std::vector<int> channels = Channels(instruments);
    // std::unique drops only neighbouring duplicates, so the channels have to be sorted before the
    // distinct ones can be counted: sixteen entries, fifteen different values.
    std::sort(channels.begin(), channels.end());
    EXPECT_EQ(std::unique(channels.begin(), channels.end()) - channels.begin(), 15);
    EXPECT_EQ(std::count(channels.begin(), channels.end(), 9), 0);

    // No two programs match any more, and all sixteen instruments play notes, so none can be put
    // on a shared channel as the controllers-only ones are in the test above.
    instruments[15]->SetProgram(40); // sixteen programs for fifteen channels
    EXPECT_FALSE(m_pMap->AssignChannels(&m_midi));
}

TEST_F(ChannelMapBench, SetupReachesTheOutputWithItsFlags)
{
    CMidiInstrument* pInstrument = AddUsed(1, 1, 19);
    pInstrument->SetTransposition(-2);
    pInstrument->SetPan(30);
    pInstrument->SetVolume(90);
    pInstrument->SetMute(true);
    ASSERT_TRUE(m_pMap->AssignInstrument(0, 3, pInstrument));

    // The comparison covers order as well as content. MIDI messages hold the status in the low
    // byte, then the data bytes: 0x0013C3 is C3, program change on channel 3, with 0x13 = 19. The
    // words with a top byte of 0x81 or 0x82 carry the channel from bit 12 up and a value in the
    // low twelve bits, where -2 is 0x1000 - 2 = 0xFFE.
    const std::vector<std::pair<DWORD, DWORD>> expected = {
        {0x0079B3, 1},                                  // reset all controllers
        {0x0013C3, 1},                                  // program 19
        {0x82u << 24 | 3 << 12 | 0xFFE, 1},             // transposition -2
        {0x1E0AB3, 1},                                  // pan 30
        {0x5A07B3, 1},                                  // volume 90
        {0x81u << 24 | 3 << 12 | 134, 0},               // pan set, volume set, muted
    };
    EXPECT_EQ(m_sent, expected);
    EXPECT_TRUE(m_pMap->IsRegistered(pInstrument));
    EXPECT_EQ(m_pMap->GetChannelState(0, 3)->nProgram, 19);
    EXPECT_EQ(m_pMap->GetChannelTransposition(0, 3), -2);

    // While it sounds the list reassigns nothing.
    pInstrument->SetChanged(true);
    // The instrument is still registered, so even a list marked as changed is refused and channel
    // 3 stays. Once it is unregistered, the same call succeeds and moves it to 0, the first
    // melodic channel.
    EXPECT_FALSE(m_list.AssignChannels());
    EXPECT_EQ(pInstrument->GetChannel(), 3);
    m_pMap->UnregisterInstrument(pInstrument);
    EXPECT_TRUE(m_list.AssignChannels());
    EXPECT_EQ(pInstrument->GetChannel(), 0);
}

TEST_F(ChannelMapBench, BadPortsAndChannelsFallBackOrAreRefused)
{
    // A staff's file may name a device that has gone and any channel byte.
    CMidiInstrument* pLocked = AddUsed(1, 1, 5);
    // The lock does not protect values that are out of range: port 40 and channel 200 both become
    // 0, and registering still succeeds.
    pLocked->SetChannelLocked(true);
    pLocked->SetPort(40);
    pLocked->SetChannel(200);
    ASSERT_TRUE(m_pMap->RegisterInstrument(pLocked));
    EXPECT_EQ(pLocked->GetPort(), 0);
    EXPECT_EQ(pLocked->GetChannel(), 0);
    EXPECT_EQ(m_pMap->GetChannelState(0, 0)->nProgram, 5);
    m_pMap->UnregisterInstrument(pLocked);
    // 255 marks a channel with no registered instrument; it cannot be mistaken for a program,
    // since those end at 127.
    EXPECT_EQ(m_pMap->GetChannelState(0, 0)->nProgram, 255);

    CMidiInstrument* pFree = AddUsed(1, 1);
    pFree->SetPort(-3);
    EXPECT_TRUE(m_pMap->RegisterAllInstruments(&m_midi));
    EXPECT_EQ(pFree->GetPort(), 0);
    m_pMap->UnregisterAllInstruments(&m_midi);

    // Registering repairs bad values, but a move refuses them. The pairs lie just outside each
    // limit: ports -1 and 1 around the only port 0, channels -1 and 16 around 0 to 15.
    for (auto [nPort, nChannel] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, 16}, std::pair{0, -1}})
        EXPECT_FALSE(m_pMap->MoveInstrument(pFree, nPort, nChannel)) << nPort << "/" << nChannel;
    EXPECT_FALSE(m_pMap->MoveInstrument(nullptr, 0, 0));
    EXPECT_EQ(m_pMap->GetChannelState(2, 0), nullptr);
}

TEST_F(ChannelMapBench, MovingASoundingInstrumentToChannelNineMakesItPercussion)
{
    CMidiInstrument* pInstrument = AddUsed(1, 1);
    ASSERT_TRUE(m_pMap->AssignInstrument(0, 2, pInstrument));
    // Drops the set-up words sent for channel 2, so that index 0 below is the first word of the
    // move.
    m_sent.clear();
    ASSERT_TRUE(m_pMap->MoveInstrument(pInstrument, 0, 9));
    EXPECT_TRUE(pInstrument->IsPercussion());
    EXPECT_EQ(pInstrument->GetChannel(), 9);
    // This has to be an ASSERT, because the lines below index into m_sent and would read past its
    // end if too little was sent.
    ASSERT_GE(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[0].first, 0x9Cu << 24 | 2u << 12 | 9u); // moved from (0, 2) to (0, 9)
    // 0x7B is controller 123 and B2 addresses channel 2: notes still sounding there are ended on
    // the channel they were started on.
    EXPECT_EQ(m_sent[1].first, 0x007BB2u);                     // all notes off on the old channel
    EXPECT_EQ(m_sent.back().first >> 24, 0x81u);                // and the set-up on the new one
}

TEST_F(ChannelMapBench, SharedChannelIsFreedWithItsLastInstrumentAndMuteActsOnChannels)
{
    CMidiInstrument* pFirst = AddUsed(1, 1);
    CMidiInstrument* pSecond = AddUsed(1, 1);
    CMidiInstrument* pOther = AddUsed(1, 1);
    m_pMap->AssignInstrument(0, 4, pFirst);
    m_pMap->AssignInstrument(0, 4, pSecond);
    m_pMap->AssignInstrument(0, 5, pOther);
    m_pMap->UnregisterInstrument(pFirst);
    // pSecond still holds channel 4, so its state must survive the first unregistration.
    EXPECT_NE(m_pMap->GetChannelState(0, 4)->nProgram, 255);
    m_pMap->UnregisterInstrument(pSecond);
    EXPECT_EQ(m_pMap->GetChannelState(0, 4)->nProgram, 255);

    // Both instruments are unregistered by now, yet muting one still mutes the other, because they
    // carry the same channel number.
    pFirst->SetMute(true);
    EXPECT_TRUE(pSecond->IsMuted());
    EXPECT_FALSE(pOther->IsMuted());
    pFirst->SetMute(false);

    // A solo on channel 5 silences the other channels without their own mute being set, so ending
    // it is enough to bring pFirst back.
    pOther->SetSolo(true);
    EXPECT_TRUE(pFirst->IsMuted());
    EXPECT_FALSE(pOther->IsMuted());
    EXPECT_TRUE(pOther->IsSoloed());
    pSecond->SetSolo(false); // another channel: the solo stays
    EXPECT_TRUE(pFirst->IsMuted());
    pOther->SetSolo(false);
    EXPECT_FALSE(pFirst->IsMuted());
}

TEST_F(ChannelMapBench, AnEventTakingAnInstrumentGetsItAChannel)
{
    CMidiPart* pPart = m_midi.InsertNewPart(0);
    pPart->AppendSystem(true);
    auto* pNote = new CMidiNote(1, 38, 90);
    pPart->GetTrack(0)->GetMeasure(0)->AddEvent(pNote);
    CMidiInstrument* pMelodic = AddUsed(1, 1);
    CMidiInstrument* pDrums = AddUsed(0, 0, 0, true);
    ASSERT_TRUE(m_list.AssignChannels());
    // A melodic channel is set on purpose, so that the 9 found below can only come from the note
    // taking the instrument.
    pDrums->SetChannel(2);

    pNote->SetInstrument(pDrums);
    EXPECT_EQ(pDrums->GetChannel(), 9);
    EXPECT_EQ(pMelodic->GetChannel(), 0);
    pPart->GetTrack(0)->GetMeasure(0)->RemoveEvent(pNote, true);
}

TEST_F(ChannelMapBench, PlayingFromATickTakesPanVolumeAndProgramFromTheTrack)
{
    CMidiPart* pPart = m_midi.InsertNewPart(0);
    pPart->AppendSystem(true);
    CMidiMeasure* pMeasure = pPart->GetTrack(0)->GetMeasure(0);
    // Created with no uses; the events added below supply them when they take the instrument.
    CMidiInstrument* pInstrument = AddUsed(0, 0, 5);
    CMidiInstrument* pOther = AddUsed(0, 0);
    const auto add = [pMeasure](CMidiEvent* pEvent, int nOffset, CMidiInstrument* pPlayer) {
        pEvent->SetTimes(nOffset, nOffset);
        pMeasure->AddEvent(pEvent);
        pEvent->SetInstrument(pPlayer);
    };
    const auto control = [](int nId, int nController) {
        auto* pEvent = new CMidiControlEvent(nId);
        pEvent->SetController(nController);
        return pEvent;
    };
    CMidiControlEvent* pPan = control(1, 10);
    // The full controller value has fourteen bits and the instrument keeps the upper seven: 0x2000
    // = 8192, and 8192 / 128 = 64, the pan expected below.
    pPan->SetControlValue(0x2000);
    add(pPan, 10, pInstrument);
    CMidiControlEvent* pVolume = control(2, 7);
    pVolume->SetCoarseValue(90);
    add(pVolume, 20, pInstrument);
    auto* pProgram = new CMidiProgramChange(3);
    pProgram->SetProgram(33);
    add(pProgram, 30, pInstrument);
    CMidiControlEvent* pOtherPan = control(4, 10);
    pOtherPan->SetCoarseValue(3);
    add(pOtherPan, 40, pOther);
    pInstrument->SetPan(20);

    // Tick 100 lies after all four events, so each one counts. The pan of 20 set by hand gives way
    // to the track's 64 and no longer counts as set.
    m_list.RefreshFromTracks(100);
    EXPECT_EQ(pInstrument->GetPan(), 64);
    EXPECT_FALSE(pInstrument->IsPanSet());
    EXPECT_EQ(pInstrument->GetVolume(), 90);
    EXPECT_EQ(pInstrument->GetCurrentProgram(), 33);
    EXPECT_EQ(pOther->GetPan(), 3);

    // Going back must undo what the later refresh took over. Only the pan at tick 10 has passed,
    // so the volume returns to 100 instead of staying at 90, and the program to the instrument's
    // own 5.
    m_list.RefreshFromTracks(15); // before the volume and the program change
    EXPECT_EQ(pInstrument->GetVolume(), 100);
    EXPECT_EQ(pInstrument->GetCurrentProgram(), 5);

    m_sent.clear();
    m_list.SendSetupAll();
    EXPECT_EQ(m_sent.size(), 12u); // six words for each of the two used instruments
}
