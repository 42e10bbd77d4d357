// The MIDI outputs as the rest of the program sees them: the list of output
// ports with their per-port records, and the packing of control messages.
// The start-up that connects the output routing to the platform's MIDI ports
// and to the built-in sound devices is playback's (InitMidiPlayback).
#pragma once

#include "Mac/MacMFC/WinApi/Multimedia.h"

#include <string>
#include <vector>

namespace qv {

class CMidiPortInfo {
public:
    struct ChannelSet {
        DWORD dwCaps = 0; // the capability record's channel mask
        DWORD dwKind = 7;
        WORD wDrumChannels = 512;
    };
    struct ChannelState {
        WORD wChannelSet = 0;
        BYTE nProgram = 255; // none
        int nVolume = 100;
        int nPan = 64;
        BYTE nFlag = 0;
    };

    // -1 for the MIDI mapper, else the output device number.
    explicit CMidiPortInfo(int nIndex);

    int GetIndex() const { return m_nIndex; }
    int GetPortNumber() const { return m_nIndex + 1; }
    DWORD GetPortBit() const;
    bool IsSelectedIn(DWORD dwMask) const;
    bool IsDrumChannel(int nChannel) const;
    const MIDIOUTCAPSA& GetCaps() const { return m_caps; }
    // Port volumes for the playback timer: left, right and their percentage.
    void SendVolume() const;

    WORD m_wLeftVolume = 65535;
    WORD m_wRightVolume = 65535;
    std::vector<ChannelSet> m_channelSets;
    ChannelState m_channels[16];

private:
    int m_nIndex;
    MIDIOUTCAPSA m_caps{};
};

// The MIDI mapper first, then every output device.
std::vector<CMidiPortInfo> BuildPortList();

// Where the chosen output ports are kept: the settings store's section and
// entry, holding each chosen port's name followed by "\n".
inline constexpr const char* kMidiDevicesSection = "Midi Devs";
inline constexpr const char* kOutputDeviceNamesEntry = "OutDevNames";
// The ports chosen when nothing is stored: the first two built-in devices.
std::vector<std::string> GetDefaultOutputDeviceNames();
// The stored choice as a mask over today's port list (bit port index + 1).
// Names that match no port are ignored; when none matches, the last port
// is chosen (0 for an empty list).
DWORD GetSelectedOutputPorts();
DWORD PortBit(int nIndex);
bool IsPortSelected(int nIndex, DWORD dwMask);
int PortChannelIndex(int nPort, int nChannel);
DWORD MakeCommand12(DWORD dwCommand, DWORD a, DWORD b);
DWORD MakeCommand16(DWORD dwCommand, DWORD a, DWORD b);
DWORD MakeCommand24(DWORD dwCommand, DWORD dwValue);
DWORD MakeCommand16x2(DWORD dwCommand, DWORD a, DWORD b, DWORD c);

} // namespace qv
