// The channels a score plays on from its first Play, with no console ever
// opened: a MusicXML file that names no MIDI channels has each staff on a
// channel of its own, a channel the user locked stays where it is, and no
// channel moves while the score plays. What the capture device (the one
// output chosen) hears is what counts.
#include "DrivenPlaybackFixture.h"
#include "Ids/CommandIds.h"
#include "ScoreWindowKit.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Shell/Quavermill4Doc.h"
#include "Timer/Timer16CaptureDevice.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qv {
namespace {

using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

class ScorePlaybackChannelsTest : public qv::testing::DrivenPlaybackFixture {
protected:
    void SetUp() override
    {
        DrivenPlaybackFixture::SetUp();
        Timer16CaptureDevice::Install();
        InitializeDll16(nullptr);
        DeleteMidiChannelMap();
        CMidiChannelMap* pMap = GetMidiChannelMap();
        pMap->SetPorts(pMap->GetPorts(), PortBit(0));
    }
    void TearDown() override
    {
        DrivenPlaybackFixture::TearDown();
        DeleteMidiChannelMap();
        InitializeDll16(nullptr);
        Timer16CaptureDevice::Uninstall();
    }

    // 41a (four parts, no MIDI channels named) in a window: the instruments
    // its tracks play through, in track order; none when it did not open.
    std::vector<CMidiInstrument*> OpenFourParts()
    {
        std::vector<CMidiInstrument*> instruments;
        CQuavermill4Doc* pDocument = m_scene.Open(SuiteFile("41a-MultiParts-Partorder.xml"));
        CMidi* pMidi = pDocument != nullptr ? pDocument->GetMidi() : nullptr;
        if (pMidi == nullptr)
            return instruments;
        for (CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack))
            for (const auto& [pInstrument, nUses] : pTrack->GetUseCounts())
                if (nUses > 0)
                    instruments.push_back(pInstrument);
        return instruments;
    }

    // Play-Pause of the active window, driven to its end: the channels of
    // the note-ons the device heard.
    std::set<int> PlayToTheEnd()
    {
        Timer16CaptureDevice::Take();
        GetCommandRegistry().FindAction(ID_PLAY_PAUSE)->trigger();
        CMidiPlayback* pPlayback = GetMidiPlayback();
        EXPECT_TRUE(pPlayback->IsPlaying());
        if (!pPlayback->IsPlaying())
            return {};
        GoToTime16(0, nullptr, 0, 1);
        SetTimerData16(10, 2000, 500, 0, 0, pPlayback, pPlayback->GetPlayer()->GetSequencer()->GetBuffer(), 0,
                       PortBit(0));
        std::set<int> channels;
        for (int nMs = 0; nMs <= 60000 && pPlayback->IsPlaying(); nMs += 1000) {
            DriveTo(nMs);
            for (const DWORD dwMessage : Timer16CaptureDevice::TakeMessages())
                if ((dwMessage & 0xF0) == 0x90 && (dwMessage >> 16 & 0x7F) != 0)
                    channels.insert(int(dwMessage & 0x0F));
        }
        EXPECT_FALSE(pPlayback->IsPlaying()) << "the piece ends by itself";
        return channels;
    }

    ScoreWindowScene m_scene{1000, 700};
};

TEST_F(ScorePlaybackChannelsTest, EachStaffPlaysOnItsOwnChannelFromTheFirstPlay)
{
    const std::vector<CMidiInstrument*> instruments = OpenFourParts();
    ASSERT_EQ(instruments.size(), 4u);

    const std::set<int> heard = PlayToTheEnd();
    EXPECT_EQ(heard.size(), 4u);
    std::set<int> assigned;
    for (const CMidiInstrument* pInstrument : instruments)
        assigned.insert(pInstrument->GetChannel());
    EXPECT_EQ(heard, assigned);
}

// A channel the user chose and locked is kept; the others go around it.
TEST_F(ScorePlaybackChannelsTest, ALockedChannelStaysAndTheOthersGoAroundIt)
{
    const std::vector<CMidiInstrument*> instruments = OpenFourParts();
    ASSERT_EQ(instruments.size(), 4u);
    instruments[2]->SetPort(1);
    instruments[2]->SetChannel(5);
    instruments[2]->SetChannelLocked(true);

    const std::set<int> heard = PlayToTheEnd();
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.count(5), 1u);
    EXPECT_EQ(instruments[2]->GetChannel(), 5);
    EXPECT_EQ(instruments[2]->GetPort(), 1);
}

// While the score plays its instruments are registered with the channel
// map: an assignment asked for meanwhile (the output devices changed, the
// console opening) moves no channel that sounds; after the stop it runs.
TEST_F(ScorePlaybackChannelsTest, NoAssignmentMovesAChannelWhileTheScorePlays)
{
    const std::vector<CMidiInstrument*> instruments = OpenFourParts();
    ASSERT_EQ(instruments.size(), 4u);
    GetCommandRegistry().FindAction(ID_PLAY_PAUSE)->trigger();
    CMidiPlayback* pPlayback = GetMidiPlayback();
    ASSERT_TRUE(pPlayback->IsPlaying());
    CMidi* pMidi = pPlayback->GetMidi();
    ASSERT_NE(pMidi, nullptr);
    CMidiChannelMap* pMap = GetMidiChannelMap();
    for (const CMidiInstrument* pInstrument : instruments)
        EXPECT_TRUE(pMap->IsRegistered(pInstrument));
    const int nChannel = instruments[0]->GetChannel();
    instruments[0]->SetChannel(12);
    MarkForChannelAssignment(pMidi);
    EXPECT_FALSE(RefreshChannelAssignment(pMidi));
    EXPECT_EQ(instruments[0]->GetChannel(), 12);

    pPlayback->Stop();
    for (const CMidiInstrument* pInstrument : instruments)
        EXPECT_FALSE(pMap->IsRegistered(pInstrument));
    EXPECT_TRUE(RefreshChannelAssignment(pMidi));
    EXPECT_EQ(instruments[0]->GetChannel(), nChannel);
}

} // namespace
} // namespace qv
