// CMidiChannelMap: the program-wide table of output ports and their sixteen
// channel states, and which instrument plays on which port and channel.
// It hands out channels to a document's instruments (melodic instruments
// only on melodic channels, percussion only on percussion channels, of the
// selected ports) and registers the instruments that are sounding, whose
// set-up it sends. GUI thread only.
#pragma once

#include "MIDI/MidiOutputPorts.h"

#include <functional>
#include <map>
#include <vector>

namespace qv {

class CMidi;
class CMidiInstrument;

class CMidiChannelMap {
public:
    // Where the map and its instruments send their words: the output
    // routing's message entry unless a caller (a test) installs another.
    using Output = std::function<void(DWORD dwMessage, DWORD dwPortMask)>;

    // The ports of the output layer, the mapper alone selected; the selected
    // ports are enabled.
    CMidiChannelMap();
    ~CMidiChannelMap();
    CMidiChannelMap(const CMidiChannelMap&) = delete;
    CMidiChannelMap& operator=(const CMidiChannelMap&) = delete;

    // Replaces the ports and the selected-port mask and enables those ports.
    bool SetPorts(const std::vector<CMidiPortInfo>& ports, DWORD dwMask);
    // Replaces them without opening anything: the selection channel
    // assignment works with, the ports opening later with EnableSelectedPorts.
    void ChoosePorts(const std::vector<CMidiPortInfo>& ports, DWORD dwMask);
    // Opens the selected ports and closes the others.
    void EnableSelectedPorts();
    const std::vector<CMidiPortInfo>& GetPorts() const { return m_ports; }
    DWORD GetSelectedPorts() const { return m_dwSelected; }
    // The lowest selected port number, -1 when none is selected.
    int GetFirstSelectedPort() const;
    bool IsPercussionChannel(int nPort, int nChannel) const;
    // The state of a port's channel; null outside the list or 0-15.
    const CMidiPortInfo::ChannelState* GetChannelState(int nPort, int nChannel) const;
    // The transposition the channel plays at (0 until an instrument sets one).
    int GetChannelTransposition(int nPort, int nChannel) const;

    // ---- sounding instruments
    bool RegisterInstrument(CMidiInstrument* pInstrument);
    // Every used instrument of the model where it is, sending nothing (the
    // player's, from its start to its stop): no assignment moves them.
    bool RegisterAllInstruments(CMidi* pMidi);
    void UnregisterInstrument(CMidiInstrument* pInstrument);
    void UnregisterAllInstruments(CMidi* pMidi);
    bool IsRegistered(const CMidiInstrument* pInstrument) const;
    // Puts the instrument on the port and channel, stores its values in the
    // channel state and sends its set-up; null frees the channel.
    bool AssignInstrument(int nPort, int nChannel, CMidiInstrument* pInstrument);
    // False for a port outside the list, a channel above 15 or no instrument.
    bool MoveInstrument(CMidiInstrument* pInstrument, int nPort, int nChannel);
    // Every instrument on the channel reloads its values from the state.
    void RefreshChannel(int nPort, int nChannel);
    void SetChannelProgram(int nProgram, CMidiInstrument* pInstrument);
    void SetChannelPan(int nPan, CMidiInstrument* pInstrument);
    void SetChannelVolume(int nVolume, CMidiInstrument* pInstrument);
    void SetChannelTransposition(int nTransposition, CMidiInstrument* pInstrument);

    // Hands out ports and channels to every used instrument of the model, in
    // its list's order (a score's model: its staves' voice instruments in
    // score order); false when there are fewer channels than needed.
    bool AssignChannels(CMidi* pMidi);

    // ---- output
    void Send(DWORD dwMessage, DWORD dwPortMask) const;
    void SetOutput(Output output) { m_output = std::move(output); }

private:
    struct Slot {
        int nPort = 0;
        int nChannel = 0;
    };
    // A port and channel an instrument names, a bad one replaced by the
    // first selected port (the mapper without one) and channel 0.
    Slot CheckedSlot(CMidiInstrument* pInstrument) const;
    // AssignInstrument without the set-up sent.
    bool PlaceInstrument(int nPort, int nChannel, CMidiInstrument* pInstrument);
    CMidiPortInfo::ChannelState* StateOf(const Slot& slot);
    static int SlotKey(const Slot& slot) { return slot.nPort << 4 | slot.nChannel; }

    std::vector<CMidiPortInfo> m_ports;
    DWORD m_dwSelected = 1;
    std::map<CMidiInstrument*, int> m_registered; // instrument -> use count
    std::multimap<int, CMidiInstrument*> m_byChannel;
    std::map<int, int> m_transpositions; // port and channel -> semitones
    Output m_output;
};

// The map, made on first use.
CMidiChannelMap* GetMidiChannelMap();
// At exit, or for a test that wants a fresh one.
void DeleteMidiChannelMap();
// Whether the map exists (asked by code that must not create it).
bool HasMidiChannelMap();
// Once at start-up, after the output layer is up: the map plays through the
// outputs the user chose in Playback Setup (as GetSelectedOutputPorts reads
// them; with nothing stored, the default pair of built-in sound devices)
// instead of the mapper alone.
// Never fails: a chosen port that does not open is logged and left out.
// The two halves of it, for a start-up that opens the outputs (a synthesiser
// loads its sound font and looks for an audio device) only once a score named
// on the command line is shown: the choice first, so that a document opened
// before the outputs already has its channels on the chosen ports.
void ApplyStoredOutputPorts();
void ChooseStoredOutputPorts();
void OpenChosenOutputPorts();

// The next refresh assigns every instrument of the model anew.
void MarkForChannelAssignment(CMidi* pMidi);
// Assigns the model's instruments anew when one of them began or stopped
// being used since the last assignment (or was marked for it); nothing
// while one of them sounds. False when an assignment ran short of channels.
bool RefreshChannelAssignment(CMidi* pMidi);

// The instruments an assignment hands channels to: the model's list, or
// for a score's model (which has no list) the staves' voice instruments
// its tracks play through.
std::vector<CMidiInstrument*> InstrumentsToAssign(CMidi* pMidi);

// Instrument order: instruments of a staff first (by part, staff, voice),
// then free ones by port and channel.
bool CompareInstruments(const CMidiInstrument* pA, const CMidiInstrument* pB);

} // namespace qv
