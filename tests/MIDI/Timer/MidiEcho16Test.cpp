// Echo of MIDI input (MIDI thru): with no input devices on this platform it
// only opens and closes the output ports that would receive the echo.
#include "MIDI/Timer/MidiOut16.h"
#include "MIDI/Timer/Timer16.h"
#include "Timer/Timer16CaptureDevice.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class MidiEcho16Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timer16CaptureDevice::Install();
        InitializeDll16(nullptr);
    }
    void TearDown() override
    {
        StopEcho16();
        DisableSound16();
        Timer16CaptureDevice::Uninstall();
    }
};

TEST_F(MidiEcho16Test, StartOpensTheClosedPortsOfItsMaskAndAnswersOne)
{
    ASSERT_EQ(GetOpenPort16(1), nullptr);
    EXPECT_EQ(StartEcho16(0, 0x2), 1);
    EXPECT_NE(GetOpenPort16(1), nullptr);
    EXPECT_EQ(GetEchoMask16(), 0x2u);
    // Started again over an open port: nothing to open, still 1.
    EXPECT_EQ(StartEcho16(0, 0x2), 1);
}

TEST_F(MidiEcho16Test, APortThatDoesNotOpenAnswersZeroAndKeepsThoseOpenedBefore)
{
    // Port 1 opens; port 9 names no device.
    EXPECT_EQ(StartEcho16(0, 0x2 | 1u << 9), 0);
    EXPECT_NE(GetOpenPort16(1), nullptr);
    EXPECT_EQ(GetOpenPort16(9), nullptr);
}

TEST_F(MidiEcho16Test, StopClosesEveryOutputPortAlsoThoseThatPlaybackOpened)
{
    EnableSound16(0x2);
    ASSERT_NE(GetOpenPort16(1), nullptr);
    MidiMessage16(0x01000090u | 60u << 8 | 100u << 16, 0);
    Timer16CaptureDevice::Take();
    EXPECT_EQ(StopEcho16(), 1);
    EXPECT_EQ(GetOpenPort16(1), nullptr);
    EXPECT_EQ(GetEchoMask16(), 0u);
    // Closed as it is: the sounding key gets no note-off from here.
    EXPECT_TRUE(Timer16CaptureDevice::TakeMessages().empty());
}

} // namespace
} // namespace qv
