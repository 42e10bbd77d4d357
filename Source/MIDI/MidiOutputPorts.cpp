/*
 * Lists the MIDI outputs and packs port numbers and values into DWORD control words, which
 * SendVolume sends through MidiMessage16. A port's index is -1 for the mapper, else the device
 * number; index + 1 is its port number and, up to index 30, its bit in a selection mask.
 * GetSelectedOutputPorts turns stored names into such a mask by matching them against a freshly
 * built list.
 */
#include "MIDI/MidiOutputPorts.h"

#include "MIDI/Timer/MidiOut16.h"

#include "Mac/MacMFC/App/WinApp.h"

#include <algorithm>
#include <cstring>

namespace qv {

// ---------------------------------------------------------------- port records

CMidiPortInfo::CMidiPortInfo(int nIndex) : m_nIndex(nIndex)
{
    // The record starts zeroed and the copy stops a byte short, so the name stays terminated. A
    // device whose query fails gets an empty record, and its empty name can match no stored
    // choice.
    if (nIndex < 0)
        std::strncpy(m_caps.szPname, "MIDI Mapper", sizeof m_caps.szPname - 1);
    else if (MidiOutGetDevCapsA16(UINT_PTR(nIndex), &m_caps, sizeof m_caps) != MMSYSERR_NOERROR)
        m_caps = MIDIOUTCAPSA{};
    m_channelSets.push_back(ChannelSet{m_caps.wChannelMask, 7, 512});
}

DWORD CMidiPortInfo::GetPortBit() const
{
    return PortBit(m_nIndex);
}

bool CMidiPortInfo::IsSelectedIn(DWORD dwMask) const
{
    return IsPortSelected(m_nIndex, dwMask);
}

bool CMidiPortInfo::IsDrumChannel(int nChannel) const
{
    if (nChannel < 0 || nChannel > 15)
        return false;
    const size_t nSet = m_channels[nChannel].wChannelSet;
    // 512 has only bit 9 set, so in the default set channel 9 is the drum channel. A set number
    // past the list counts as no drums.
    return nSet < m_channelSets.size() && (m_channelSets[nSet].wDrumChannels >> nChannel & 1) != 0;
}

void CMidiPortInfo::SendVolume() const
{
    // The port goes in bits 16-22: in the command byte it would change the
    // command.
    const DWORD dwPort = DWORD(GetPortNumber());
    // The louder side counts: 32768 and 1000 give 3276800 / 65535 = 50.
    const DWORD dwPercent = DWORD(std::max(m_wLeftVolume, m_wRightVolume)) * 100 / 65535;
    for (const auto& [dwCommand, dwValue] :
         {std::pair<DWORD, DWORD>{0x83, m_wLeftVolume}, {0x84, m_wRightVolume}, {0x85, dwPercent}})
        MidiMessage16(MakeCommand16(dwCommand, dwPort, dwValue), 0);
}

std::vector<CMidiPortInfo> BuildPortList()
{
    std::vector<CMidiPortInfo> ports;
    ports.emplace_back(-1);
    const UINT nDevices = MidiOutGetNumDevs16();
    for (UINT i = 0; i < nDevices; ++i)
        ports.emplace_back(int(i));
    return ports;
}

std::vector<std::string> GetDefaultOutputDeviceNames()
{
    return {"Soundfont A", "Soundfont B"};
}

DWORD GetSelectedOutputPorts()
{
    const std::vector<CMidiPortInfo> ports = BuildPortList();
    CWinApp* pApp = AfxGetApp();
    std::string strNames =
        pApp != nullptr ? std::string(pApp->GetProfileString(kMidiDevicesSection, kOutputDeviceNamesEntry, "").GetString())
                        : std::string();
    if (strNames.empty()) {
        const std::vector<std::string> defaults = GetDefaultOutputDeviceNames();
        for (const CMidiPortInfo& port : ports) {
            if (std::find(defaults.begin(), defaults.end(), port.GetCaps().szPname) != defaults.end())
                strNames += std::string(port.GetCaps().szPname) + "\n";
        }
    }
    DWORD dwMask = 0;
    size_t nStart = 0;
    while (nStart < strNames.size()) {
        // A last name without "\n" ends at the end of the text; nStart then passes the size and
        // the loop stops.
        const size_t nEnd = std::min(strNames.find('\n', nStart), strNames.size());
        const std::string strName = strNames.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strName.empty())
            continue;
        // Ports beyond the mask's 31 have no bit of their own: the mask
        // would wrap them onto the mapper's.
        for (const CMidiPortInfo& port : ports) {
            if (strName == port.GetCaps().szPname) {
                if (port.GetIndex() < 31)
                    dwMask |= port.GetPortBit();
                break;
            }
        }
    }
    if (dwMask != 0 || ports.empty())
        return dwMask;
    // The cap at 30 keeps the fallback on bit 31, the highest; with only the mapper listed, index
    // -1 gives bit 0.
    return PortBit(std::min(ports.back().GetIndex(), 30));
}

DWORD PortBit(int nIndex)
{
    return 1u << ((nIndex + 1) & 31);
}

bool IsPortSelected(int nIndex, DWORD dwMask)
{
    return (dwMask & PortBit(nIndex)) != 0;
}

int PortChannelIndex(int nPort, int nChannel)
{
    // Sixteen slots a port: port 2, channel 9 gives 41. The masks hold the result to 0-2047.
    return ((nPort << 4) & 0x7FF) | (nChannel & 0xF);
}

DWORD MakeCommand12(DWORD dwCommand, DWORD a, DWORD b)
{
    return dwCommand << 24 | ((a << 12) & 0xFFFFFF) | (b & 0xFFF);
}

DWORD MakeCommand16(DWORD dwCommand, DWORD a, DWORD b)
{
    return dwCommand << 24 | ((a << 16) & 0x7FFFFF) | (b & 0xFFFF);
}

DWORD MakeCommand24(DWORD dwCommand, DWORD dwValue)
{
    return dwCommand << 24 | (dwValue & 0xFFFFFF);
}

DWORD MakeCommand16x2(DWORD dwCommand, DWORD a, DWORD b, DWORD c)
{
    // Command 1 with 2, 3 and 4 packs to 0x01023004: a in bits 16-22, b in bits 12-15, c in the
    // low 12.
    return dwCommand << 24 | ((a << 16) & 0x7FFFFF) | (((b << 12) | (c & 0xFFF)) & 0xFFFF);
}

} // namespace qv
