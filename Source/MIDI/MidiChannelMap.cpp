/*
 * Keeps one channel map for the program and answers two separate questions with it: which port and
 * channel an instrument should have, and which instruments are sounding there now. AssignChannels
 * plans the first on the instruments alone, taking channels from two ChannelAssigner objects, and
 * leaves the registration tables as they are. RegisterInstrument and RegisterAllInstruments do the
 * second through PlaceInstrument, which fills the use counts, the instruments by channel and the
 * channel states together. The setters write a value to the channel first, then RefreshChannel
 * carries it to the instruments sharing that channel. Ports have to be chosen before an
 * assignment, which reads the selection mask, but need not be open yet.
 */
#include "MIDI/MidiChannelMap.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/Timer/MidiOut16.h"
#include "Score/Part.h"
#include "Score/Staff.h"

#include "Base/Logging.h"

#include <algorithm>
#include <climits>
#include <set>

namespace qv {

namespace {

// Returns a reference to the pointer itself, so that the constructor and destructor can overwrite
// it. The static sits inside a function and is therefore ready whenever the first caller arrives.
CMidiChannelMap*& ChannelMapSlot()
{
    static CMidiChannelMap* s_pMap = nullptr;
    return s_pMap;
}

// The part's place in its score, -1 when it is in none.
int ChannelMapPartIndex(const CStaff* pStaff)
{
    const CPart* pPart = pStaff->GetPart();
    return pPart != nullptr ? pPart->GetIndex() : -1;
}

} // namespace

CMidiChannelMap* GetMidiChannelMap()
{
    // The result is read back from the slot, so a map constructed elsewhere is found here too and
    // no second one is made.
    if (ChannelMapSlot() == nullptr)
        new CMidiChannelMap; // the constructor takes the slot
    return ChannelMapSlot();
}

void DeleteMidiChannelMap()
{
    // Deleting null does nothing, so a call without a map is harmless. The destructor empties the
    // slot, and the next GetMidiChannelMap starts over with a new map.
    delete ChannelMapSlot();
}

bool HasMidiChannelMap()
{
    return ChannelMapSlot() != nullptr;
}

void ApplyStoredOutputPorts()
{
    // The choice has to come first: opening works on the mask stored in the map, which is 1 after
    // construction.
    ChooseStoredOutputPorts();
    OpenChosenOutputPorts();
}

void ChooseStoredOutputPorts()
{
    // With nothing stored this is the built-in sound devices' default pair,
    // the choice Playback Setup shows: the mapper alone sounds nothing here.
    const DWORD dwChosen = GetSelectedOutputPorts();
    // A mask of 0 leaves the map's ports and selection as they are, and no map is made here for
    // it.
    if (dwChosen != 0)
        GetMidiChannelMap()->ChoosePorts(BuildPortList(), dwChosen);
}

void OpenChosenOutputPorts()
{
    CMidiChannelMap* pMap = GetMidiChannelMap();
    // Done before the loop below, which finds out by GetOpenPort16 which of the chosen ports
    // really opened.
    pMap->EnableSelectedPorts();
    // A device that is gone or busy must not keep the program from starting:
    // it is named in the log and the others play.
    const DWORD dwChosen = pMap->GetSelectedPorts();
    for (const CMidiPortInfo& port : pMap->GetPorts()) {
        if (!port.IsSelectedIn(dwChosen))
            continue;
        // EnableSelectedPorts returns nothing, so asking for the open port is how a failure is
        // noticed. It is only logged, and the loop goes on to the next port.
        if (GetOpenPort16(port.GetPortNumber()) != nullptr)
            LOG(INFO) << "MIDI output chosen: " << port.GetCaps().szPname;
        else
            LOG(WARNING) << "MIDI output chosen but not opened: " << port.GetCaps().szPname;
    }
}

CMidiChannelMap::CMidiChannelMap()
{
    // The slot is taken before the ports are built and enabled, so a call to GetMidiChannelMap
    // from within those steps gets this object instead of constructing another.
    ChannelMapSlot() = this;
    m_ports = BuildPortList();
    m_dwSelected = 1; // the mapper alone until the device settings choose others
    EnableSound16(m_dwSelected);
}

CMidiChannelMap::~CMidiChannelMap()
{
    // A second map overwrites the slot when it is constructed. Destroying the first one then must
    // not clear the slot, which belongs to the newer map.
    if (ChannelMapSlot() == this)
        ChannelMapSlot() = nullptr;
}

// The result is true in every case: whether a port opened is not reported here, and GetOpenPort16
// has to be asked for that.
bool CMidiChannelMap::SetPorts(const std::vector<CMidiPortInfo>& ports, DWORD dwMask)
{
    ChoosePorts(ports, dwMask);
    EnableSelectedPorts();
    return true;
}

void CMidiChannelMap::ChoosePorts(const std::vector<CMidiPortInfo>& ports, DWORD dwMask)
{
    // A caller may pass this map's own list to change the mask alone, in which case the channel
    // states stay as they are. Another list brings its own channel states along and replaces the
    // present ones.
    if (&ports != &m_ports)
        m_ports = ports;
    m_dwSelected = dwMask;
}

void CMidiChannelMap::EnableSelectedPorts()
{
    EnableSound16(m_dwSelected);
}

int CMidiChannelMap::GetFirstSelectedPort() const
{
    // Bit n of the mask stands for port n, tested from the lowest up. With a mask of 0x0C bits 0
    // and 1 are clear, so the answer is 2.
    for (int i = 0; i < 32; ++i)
        if ((m_dwSelected >> i & 1) != 0)
            return i;
    return -1;
}

bool CMidiChannelMap::IsPercussionChannel(int nPort, int nChannel) const
{
    // A port outside the list gives false, so code comparing kinds treats it as melodic. The
    // channel itself is passed on without a range check.
    return nPort >= 0 && nPort < int(m_ports.size()) && m_ports[size_t(nPort)].IsDrumChannel(nChannel);
}

const CMidiPortInfo::ChannelState* CMidiChannelMap::GetChannelState(int nPort, int nChannel) const
{
    if (nPort < 0 || nPort >= int(m_ports.size()) || nChannel < 0 || nChannel > 15)
        return nullptr;
    // Points into m_ports, so the pointer must not be kept across SetPorts or ChoosePorts, which
    // can replace the list.
    return &m_ports[size_t(nPort)].m_channels[nChannel];
}

// Repairs are written back to the instrument, so that it and the map name the same place
// afterwards. With five ports, mask 0x04 and an instrument on port 7, channel 20, the result is
// port 2, channel 0. The two values are checked separately, so a good channel survives a bad port.
CMidiChannelMap::Slot CMidiChannelMap::CheckedSlot(CMidiInstrument* pInstrument) const
{
    // Port and channel come from the staff's file or a device that has gone;
    // they index the port list and the channel states only once checked.
    Slot slot{pInstrument->GetPort(), pInstrument->GetChannel()};
    if (slot.nPort < 0 || slot.nPort >= int(m_ports.size())) {
        // GetFirstSelectedPort gives -1 for an empty mask, which max turns into 0. A mask can also
        // name a port beyond the list, and the next test brings that back to 0.
        slot.nPort = std::max(0, GetFirstSelectedPort());
        if (slot.nPort >= int(m_ports.size()))
            slot.nPort = 0;
        pInstrument->SetPort(slot.nPort);
    }
    if (slot.nChannel < 0 || slot.nChannel > 15) {
        slot.nChannel = 0;
        pInstrument->SetChannel(0);
    }
    return slot;
}

CMidiPortInfo::ChannelState* CMidiChannelMap::StateOf(const Slot& slot)
{
    if (slot.nPort < 0 || slot.nPort >= int(m_ports.size()))
        return nullptr; // no ports at all
    // The mask keeps the index within the sixteen states even when the channel was not checked
    // before: 18 becomes 2.
    return &m_ports[size_t(slot.nPort)].m_channels[slot.nChannel & 0x0F];
}

// ---- sounding instruments

bool CMidiChannelMap::IsRegistered(const CMidiInstrument* pInstrument) const
{
    // The map's keys are pointers to non-const, so the lookup needs the cast; nothing is changed
    // through the pointer.
    return pInstrument != nullptr && m_registered.count(const_cast<CMidiInstrument*>(pInstrument)) != 0;
}

// Tries in turn: a registered instrument only gains a use, a locked one goes to the place it
// names, and any other takes the first free channel of its kind on a selected port. Each
// successful call needs its own UnregisterInstrument, as the uses are counted.
bool CMidiChannelMap::RegisterInstrument(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return false;
    if (auto it = m_registered.find(pInstrument); it != m_registered.end()) {
        // A further use moves nothing and sends no set-up again, so the channel keeps the values
        // it is playing with.
        ++it->second;
        return true;
    }
    if (pInstrument->IsChannelLocked()) {
        const Slot slot = CheckedSlot(pInstrument);
        return AssignInstrument(slot.nPort, slot.nChannel, pInstrument);
    }
    for (int nPort = 0; nPort < int(m_ports.size()); ++nPort) {
        if (!m_ports[size_t(nPort)].IsSelectedIn(m_dwSelected))
            continue;
        // Program 255 marks a channel as free: PlaceInstrument overwrites it and
        // UnregisterInstrument puts it back. The kinds have to match as well, so a melodic
        // instrument passes over a free drum channel.
        for (int nChannel = 0; nChannel < 16; ++nChannel)
            if (m_ports[size_t(nPort)].m_channels[nChannel].nProgram == 255 &&
                IsPercussionChannel(nPort, nChannel) == pInstrument->IsPercussion())
                return AssignInstrument(nPort, nChannel, pInstrument);
    }
    // With no free channel of the kind left, port 0, channel 0 is used. It may be occupied
    // already; m_byChannel is a multimap and holds several instruments for one key.
    return AssignInstrument(0, 0, pInstrument);
}

bool CMidiChannelMap::RegisterAllInstruments(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return false;
    CMidiInstrumentList* pList = pMidi->GetInstrumentList();
    // The list's own assignment runs before the loop reads ports and channels, so the instruments
    // are registered where it leaves them. A model without a list is not assigned here and starts
    // out with true.
    bool bOk = pList == nullptr || pList->AssignChannels();
    for (CMidiInstrument* pInstrument : InstrumentsToAssign(pMidi)) {
        // Unused instruments get no entry, and one that is already registered is passed over
        // without its use count rising.
        if (pInstrument->GetEventCount() == 0 || IsRegistered(pInstrument))
            continue;
        // Where it is (an instrument on no real channel stays unregistered),
        // without a word sent: the tracks' own program changes and
        // controllers set the channel up as they play.
        bOk = PlaceInstrument(pInstrument->GetPort(), pInstrument->GetChannel(), pInstrument) && bOk;
    }
    // False once the list's assignment or one placement failed. PlaceInstrument stands before bOk
    // in the condition above, so an earlier failure does not keep later instruments from being
    // registered.
    return bOk;
}

// Uses the pointer only as a key to compare and never reads through it, which is why an instrument
// that has been destroyed can still be taken out. Unknown pointers, null included, are ignored.
void CMidiChannelMap::UnregisterInstrument(CMidiInstrument* pInstrument)
{
    auto it = m_registered.find(pInstrument);
    if (it == m_registered.end())
        return;
    // Other uses remain. From a count of 3 the first two calls end here and the third one frees
    // the channel.
    if (--it->second > 0)
        return;
    m_registered.erase(it);
    // Found by the channel it was put on, not by asking the instrument: it
    // may have moved since, or be gone with its staff.
    auto entry = std::find_if(m_byChannel.begin(), m_byChannel.end(),
                              [pInstrument](const auto& item) { return item.second == pInstrument; });
    if (entry == m_byChannel.end())
        return;
    // The key holds the port above the lowest four bits and the channel within them: port 2,
    // channel 9 is 41, and 41 >> 4 and 41 & 0x0F give 2 and 9 again.
    const int nKey = entry->first;
    m_byChannel.erase(entry);
    // The channel is marked free only when its last instrument leaves. Marking it earlier would
    // let RegisterInstrument hand it out while another instrument still plays there.
    if (m_byChannel.count(nKey) == 0)
        if (CMidiPortInfo::ChannelState* pState = StateOf({nKey >> 4, nKey & 0x0F}))
            pState->nProgram = 255;
}

void CMidiChannelMap::UnregisterAllInstruments(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return;
    // No test for registration is needed, as UnregisterInstrument returns at once for an
    // instrument it does not know. One with several uses loses a single use here.
    for (CMidiInstrument* pInstrument : InstrumentsToAssign(pMidi))
        UnregisterInstrument(pInstrument);
}

bool CMidiChannelMap::AssignInstrument(int nPort, int nChannel, CMidiInstrument* pInstrument)
{
    if (!PlaceInstrument(nPort, nChannel, pInstrument))
        return false;
    // The set-up goes out only after placing, when the instrument already has its new port and
    // channel. Null just frees the channel, so there is nobody to send for.
    if (pInstrument != nullptr)
        pInstrument->SendSetup();
    return true;
}

// Checks the port and channel before changing anything, so a false result leaves the instrument,
// the channel state and the tables as they were.
bool CMidiChannelMap::PlaceInstrument(int nPort, int nChannel, CMidiInstrument* pInstrument)
{
    if (nPort < 0 || nPort >= int(m_ports.size()) || nChannel < 0 || nChannel > 15)
        return false;
    CMidiPortInfo::ChannelState& state = m_ports[size_t(nPort)].m_channels[nChannel];
    if (pInstrument == nullptr) {
        // Only the state is marked free; the use counts and m_byChannel are not touched.
        state.nProgram = 255;
        return true;
    }
    pInstrument->SetPort(nPort);
    pInstrument->SetChannel(nChannel);
    // This byte is also what marks the channel as taken: while it differs from 255,
    // RegisterInstrument looks elsewhere.
    state.nProgram = BYTE(pInstrument->GetProgram());
    state.nPan = pInstrument->GetPan();
    state.nVolume = pInstrument->GetVolume();
    // Narrowed to the range -128 to 127 before it is stored as an int, so -12 stays -12.
    m_transpositions[SlotKey({nPort, nChannel})] = static_cast<signed char>(pInstrument->GetTransposition());
    // The count starts at 1 for this placement, and further RegisterInstrument calls raise it.
    m_registered[pInstrument] = 1;
    m_byChannel.emplace(SlotKey({nPort, nChannel}), pInstrument);
    return true;
}

bool CMidiChannelMap::MoveInstrument(CMidiInstrument* pInstrument, int nPort, int nChannel)
{
    if (pInstrument == nullptr || nPort < 0 || nPort >= int(m_ports.size()) || nChannel < 0 || nChannel > 15)
        return false;
    // An instrument that is not registered only gets its new kind, port and channel below: no
    // message is sent and no table changes.
    const bool bRegistered = IsRegistered(pInstrument);
    if (bRegistered) {
        const Slot old = CheckedSlot(pInstrument);
        // Both ids go into one word: 0x9C in the top byte, the old id in bits 12 to 23 and the new
        // id in bits 0 to 11. Old id 3 and new id 18 give 0x9C003012. Equal ids send nothing.
        const int nOldId = PortChannelIndex(old.nPort, old.nChannel);
        const int nNewId = PortChannelIndex(nPort, nChannel);
        if (nOldId != nNewId)
            Send(DWORD(0x9C) << 24 | DWORD(nOldId & 0xFFF) << 12 | DWORD(nNewId & 0xFFF), m_dwSelected);
        // Has to come before SetPort and SetChannel below, while the instrument still names the
        // place it is leaving.
        pInstrument->SendAllNotesOff();
        // Several instruments can share the old key, so the range is searched for this one's entry
        // and the others stay.
        auto [first, last] = m_byChannel.equal_range(SlotKey(old));
        for (auto entry = first; entry != last; ++entry)
            if (entry->second == pInstrument) {
                // Erasing makes the iterator invalid, so the loop must not step on from it.
                m_byChannel.erase(entry);
                break;
            }
        m_byChannel.emplace(SlotKey({nPort, nChannel}), pInstrument);
    }
    // The kind follows the channel: moved onto a drum channel, a melodic instrument becomes a
    // percussion one.
    pInstrument->SetPercussion(IsPercussionChannel(nPort, nChannel));
    pInstrument->SetPort(nPort);
    pInstrument->SetChannel(nChannel);
    if (bRegistered)
        pInstrument->SendSetup();
    return true;
}

void CMidiChannelMap::RefreshChannel(int nPort, int nChannel)
{
    const CMidiPortInfo::ChannelState* pState = GetChannelState(nPort, nChannel);
    if (pState == nullptr)
        return;
    // Only registered instruments are in m_byChannel. One that merely names this port and channel
    // after an assignment is not reloaded.
    auto [first, last] = m_byChannel.equal_range(SlotKey({nPort, nChannel}));
    for (auto entry = first; entry != last; ++entry)
        entry->second->LoadFromChannelState(pState->nProgram, pState->nVolume, pState->nPan,
                                            GetChannelTransposition(nPort, nChannel));
}

void CMidiChannelMap::SetChannelProgram(int nProgram, CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr)
        return;
    // Without registration the number passed in is not stored anywhere here. The instrument's
    // list, if it has one, is asked to assign again, since the program is one of the keys by which
    // AssignChannels lets melodic instruments share.
    if (!IsRegistered(pInstrument)) {
        if (CMidiInstrumentList* pList = pInstrument->GetList())
            pList->AssignChannels();
        return;
    }
    const Slot slot = CheckedSlot(pInstrument);
    // The value belongs to the channel and not to one instrument, so the refresh gives it to the
    // others playing there as well.
    StateOf(slot)->nProgram = BYTE(nProgram);
    RefreshChannel(slot.nPort, slot.nChannel);
}

void CMidiChannelMap::SetChannelPan(int nPan, CMidiInstrument* pInstrument)
{
    // A pan for an instrument that is null or not sounding is dropped. For a sounding one it takes
    // the same way as the program, through the channel to all that share it.
    if (!IsRegistered(pInstrument))
        return;
    const Slot slot = CheckedSlot(pInstrument);
    StateOf(slot)->nPan = nPan;
    RefreshChannel(slot.nPort, slot.nChannel);
}

void CMidiChannelMap::SetChannelVolume(int nVolume, CMidiInstrument* pInstrument)
{
    if (!IsRegistered(pInstrument))
        return;
    const Slot slot = CheckedSlot(pInstrument);
    // Stored before the refresh, which reads the volume back from the state and not from the
    // argument.
    StateOf(slot)->nVolume = nVolume;
    RefreshChannel(slot.nPort, slot.nChannel);
}

void CMidiChannelMap::SetChannelTransposition(int nTransposition, CMidiInstrument* pInstrument)
{
    if (!IsRegistered(pInstrument))
        return;
    const Slot slot = CheckedSlot(pInstrument);
    // Kept in a table of its own by port and channel, from which RefreshChannel fetches it through
    // GetChannelTransposition.
    m_transpositions[SlotKey(slot)] = static_cast<signed char>(nTransposition);
    RefreshChannel(slot.nPort, slot.nChannel);
}

int CMidiChannelMap::GetChannelTransposition(int nPort, int nChannel) const
{
    // Looked up with find, so that asking about a channel adds no entry. The port and channel need
    // no check, as an unknown key simply gives 0.
    auto it = m_transpositions.find(SlotKey({nPort, nChannel}));
    return it != m_transpositions.end() ? it->second : 0;
}

void CMidiChannelMap::Send(DWORD dwMessage, DWORD dwPortMask) const
{
    // Calling an empty std::function throws, so without an installed output the word goes to the
    // routing directly.
    if (m_output)
        m_output(dwMessage, dwPortMask);
    else
        MidiMessage16(dwMessage, dwPortMask);
}

// ---- channel assignment

namespace {

// Hands out the channels of one kind, walking the selected ports in order with a cursor and
// remembering what is occupied. Locked instruments go first through PlaceLocked, then Start sets
// the cursor, then Take and MoveOn alternate. Take does not advance, so repeated calls without
// MoveOn put several instruments on one channel. It changes the instruments and never the map.
class ChannelAssigner {
public:
    ChannelAssigner(const CMidiChannelMap& map, bool bPercussion) : m_map(map), m_bPercussion(bPercussion) {}

    bool IsKind(int nPort, int nChannel) const { return m_map.IsPercussionChannel(nPort, nChannel) == m_bPercussion; }
    bool IsSelected(int nPort) const
    {
        // The range test comes first because the port may be an instrument's own and index nothing
        // in the list.
        return nPort >= 0 && nPort < int(m_map.GetPorts().size()) &&
               m_map.GetPorts()[size_t(nPort)].IsSelectedIn(m_map.GetSelectedPorts());
    }
    int CountChannels() const
    {
        int nCount = 0;
        // Occupied channels count too, so callers have to allow for locked instruments themselves.
        // With two selected ports whose only drum channel is 9, the count is 30 for melodic and 2
        // for percussion.
        for (int p = 0; p < int(m_map.GetPorts().size()); ++p)
            for (int c = 0; IsSelected(p) && c < 16; ++c)
                nCount += IsKind(p, c) ? 1 : 0;
        return nCount;
    }
    void Occupy(int nPort, int nChannel) { m_occupied.insert(nPort << 4 | nChannel); }
    bool IsOccupied(int nPort, int nChannel) const { return m_occupied.count(nPort << 4 | nChannel) != 0; }

    // Keeps a locked instrument where it is, on a selected port and a
    // channel 0-15.
    void PlaceLocked(CMidiInstrument* pInstrument)
    {
        if (!IsSelected(pInstrument->GetPort()))
            pInstrument->SetPort(std::max(0, m_map.GetFirstSelectedPort()));
        // A channel above 15 is no real one, so the first channel of the kind on that port is
        // taken. The starting value, 9 or 0, remains when the port has none.
        if (pInstrument->GetChannel() > 15) {
            int nChannel = m_bPercussion ? 9 : 0;
            for (int c = 0; c < 16; ++c)
                if (IsKind(pInstrument->GetPort(), c)) {
                    nChannel = c;
                    break;
                }
            pInstrument->SetChannel(nChannel);
        }
        // Entered before Start runs, so the cursor steps past this channel. Two instruments locked
        // to the same channel leave one entry in the set.
        Occupy(pInstrument->GetPort(), pInstrument->GetChannel());
    }

    // The first channel of the kind on the selected ports, the next free one
    // when it is taken; (0, 0) without any.
    void Start()
    {
        for (int p = 0; p < int(m_map.GetPorts().size()); ++p)
            for (int c = 0; IsSelected(p) && c < 16; ++c)
                if (IsKind(p, c)) {
                    // The cursor is set even on an occupied channel, because MoveOn searches from
                    // the place after it.
                    m_nPort = p;
                    m_nChannel = c;
                    if (IsOccupied(p, c))
                        MoveOn();
                    return;
                }
        m_nPort = m_nChannel = 0;
    }
    // Searches forward only and never returns to channels before the cursor. From port 0, channel
    // 8 a melodic search with drums on 9 stops at 10, and after channel 15 it goes on with the
    // next selected port. With nothing left it returns false and resets the cursor to (0, 0),
    // where a later Take would put its instrument.
    bool MoveOn()
    {
        for (int p = m_nPort; p < int(m_map.GetPorts().size()); ++p) {
            const int nFrom = p == m_nPort ? m_nChannel + 1 : 0;
            for (int c = nFrom; IsSelected(p) && c < 16; ++c)
                if (IsKind(p, c) && !IsOccupied(p, c)) {
                    m_nPort = p;
                    m_nChannel = c;
                    return true;
                }
        }
        m_nPort = m_nChannel = 0;
        return false;
    }
    void Take(CMidiInstrument* pInstrument)
    {
        pInstrument->SetPort(m_nPort);
        pInstrument->SetChannel(m_nChannel);
        Occupy(m_nPort, m_nChannel);
    }

private:
    // Held by reference, so the map has to outlive the assigner.
    const CMidiChannelMap& m_map;
    bool m_bPercussion;
    std::set<int> m_occupied;
    // The cursor, the place the next Take hands out; it means something only after Start.
    int m_nPort = 0;
    int m_nChannel = 0;
};

// The melodic instruments that have notes grouped by a key; the first
// grouping with no more keys than free channels is used.
using ChannelGrouping = std::multimap<std::pair<int, int>, CMidiInstrument*>;

size_t CountGroupingKeys(const ChannelGrouping& grouping)
{
    // The size of the multimap would count instruments. Entries with the keys (0, 1), (0, 1) and
    // (1, 1) need only two channels.
    std::set<std::pair<int, int>> keys;
    for (const auto& entry : grouping)
        keys.insert(entry.first);
    return keys.size();
}

} // namespace

// A score's model has no list: its instruments are the staves' voice
// instruments that its tracks play through, in the list's order.
static std::vector<CMidiInstrument*> ScoreModelInstruments(CMidi* pMidi)
{
    std::vector<CMidiInstrument*> instruments;
    for (CMidiTrack* pTrack = pMidi->GetFirstTrack(); pTrack != nullptr; pTrack = pMidi->GetNextTrack(pTrack))
        for (const auto& [pInstrument, nUses] : pTrack->GetUseCounts())
            if (nUses > 0 && std::find(instruments.begin(), instruments.end(), pInstrument) == instruments.end())
                instruments.push_back(pInstrument);
    // An instrument used by several tracks was added once above. Instruments that compare equal
    // keep the order in which the tracks named them.
    std::stable_sort(instruments.begin(), instruments.end(), CompareInstruments);
    return instruments;
}

std::vector<CMidiInstrument*> InstrumentsToAssign(CMidi* pMidi)
{
    // The list's instruments are copied into a vector, so the caller's loop runs over a snapshot
    // of its own.
    if (CMidiInstrumentList* pList = pMidi->GetInstrumentList())
        return {pList->GetInstruments().begin(), pList->GetInstruments().end()};
    return ScoreModelInstruments(pMidi);
}

void MarkForChannelAssignment(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return;
    if (CMidiInstrumentList* pList = pMidi->GetInstrumentList()) {
        pList->MarkAllForAssignment();
        return;
    }
    // The flag set here is the one RefreshChannelAssignment looks for and clears.
    for (CMidiInstrument* pInstrument : ScoreModelInstruments(pMidi))
        pInstrument->SetChanged(true);
}

bool RefreshChannelAssignment(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return true;
    if (CMidiInstrumentList* pList = pMidi->GetInstrumentList())
        return pList->AssignChannels();
    CMidiChannelMap* pMap = GetMidiChannelMap();
    const std::vector<CMidiInstrument*> instruments = ScoreModelInstruments(pMidi);
    bool bChanged = false;
    for (CMidiInstrument* pInstrument : instruments) {
        // A single sounding instrument stops the refresh before a flag is cleared, so the change
        // is still pending for a later call.
        if (pMap->IsRegistered(pInstrument))
            return false;
        bChanged = bChanged || pInstrument->IsChanged();
    }
    if (!bChanged)
        return true;
    // Cleared before assigning and whatever the assignment returns, so the next refresh without a
    // new change does nothing.
    for (CMidiInstrument* pInstrument : instruments)
        pInstrument->SetChanged(false);
    return pMap->AssignChannels(pMidi);
}

// Treats melodic and percussion instruments separately, each in up to three steps: a channel each
// if they all fit; else a channel for each one with notes and a single one shared by the rest;
// else closer sharing, by staff or program for melodic instruments and on one channel for
// percussion. Only ports and channels of instruments are written; nothing is sent or registered.
bool CMidiChannelMap::AssignChannels(CMidi* pMidi)
{
    if (pMidi == nullptr)
        return true;
    const std::vector<CMidiInstrument*> instruments = InstrumentsToAssign(pMidi);
    std::vector<CMidiInstrument*> melodic;
    std::vector<CMidiInstrument*> percussion;
    ChannelAssigner melodicChannels(*this, false);
    ChannelAssigner percussionChannels(*this, true);
    // Locked instruments are placed during this pass, before either Start below, so the others are
    // given channels around them. Instruments without events are skipped and keep the place they
    // had.
    for (CMidiInstrument* pInstrument : instruments) {
        if (pInstrument->GetEventCount() == 0)
            continue;
        ChannelAssigner& channels = pInstrument->IsPercussion() ? percussionChannels : melodicChannels;
        if (pInstrument->IsChannelLocked())
            channels.PlaceLocked(pInstrument);
        else
            (pInstrument->IsPercussion() ? percussion : melodic).push_back(pInstrument);
    }
    // Counts the instruments with notes. Those having only other events can share a channel when
    // space is short.
    const auto countPriority = [](const std::vector<CMidiInstrument*>& group) {
        return int(std::count_if(group.begin(), group.end(),
                                 [](const CMidiInstrument* p) { return p->GetNoteCount() > 0; }));
    };

    // Melodic instruments.
    bool bMelodic = true;
    const int nMelodicChannels = melodicChannels.CountChannels();
    const int nLockedMelodic = int(std::count_if(instruments.begin(), instruments.end(),
                                                 [](const CMidiInstrument* p) {
                                                     return p->GetEventCount() > 0 && p->IsChannelLocked() &&
                                                            !p->IsPercussion();
                                                 }));
    // Locked instruments are counted in because CountChannels includes the channels they sit on.
    // With 15 channels, 13 free instruments and 2 locked ones just fit.
    const int nUsedMelodic = int(melodic.size()) + nLockedMelodic;
    const int nPriorityMelodic = countPriority(melodic);
    melodicChannels.Start();
    if (nUsedMelodic <= nMelodicChannels) {
        for (CMidiInstrument* pInstrument : melodic) {
            melodicChannels.Take(pInstrument);
            melodicChannels.MoveOn();
        }
    } else if (nPriorityMelodic + (nPriorityMelodic < nUsedMelodic ? 1 : 0) <= nMelodicChannels) {
        // The condition kept one channel more for the instruments without notes. Of 16 unlocked
        // instruments with 14 having notes, 14 + 1 fits into 15 channels.
        for (CMidiInstrument* pInstrument : melodic)
            if (pInstrument->GetNoteCount() > 0) {
                melodicChannels.Take(pInstrument);
                melodicChannels.MoveOn();
            }
        // There is no MoveOn in this loop, so all instruments without notes share the channel the
        // cursor stopped at.
        for (CMidiInstrument* pInstrument : melodic)
            if (pInstrument->GetNoteCount() == 0)
                melodicChannels.Take(pInstrument);
    } else {
        const int nAvailable = nMelodicChannels - nLockedMelodic;
        std::set<int> programs;
        // Candidates in order of preference: by staff and program, by staff modulo nK and program,
        // by staff alone, by program and transposition, by program alone.
        ChannelGrouping groupings[5];
        for (CMidiInstrument* pInstrument : melodic)
            if (pInstrument->GetNoteCount() > 0)
                programs.insert(pInstrument->GetProgram());
        // How many channels each program could have: 12 channels and 5 programs give 2. The inner
        // max prevents a division by zero when no instrument has notes, the outer one a modulo by
        // zero below.
        const int nK = std::max(1, nAvailable / std::max(1, int(programs.size())));
        for (CMidiInstrument* pInstrument : melodic) {
            if (pInstrument->GetNoteCount() == 0)
                continue;
            const CStaff* pStaff = pInstrument->GetStaff();
            const int nStaffIndex = pStaff != nullptr ? pStaff->GetIndexInPart() : -1;
            const int g = pInstrument->GetProgram();
            // An instrument without a usable staff index is keyed by its negated program instead,
            // so that those of one program stay together: program 40 gives -40.
            const int s = pStaff != nullptr && nStaffIndex >= 0 && nStaffIndex != INT_MAX ? nStaffIndex : -g;
            const int t = pInstrument->GetTransposition();
            groupings[0].emplace(std::make_pair(s, g), pInstrument);
            groupings[2].emplace(std::make_pair(s, 0), pInstrument);
            groupings[3].emplace(std::make_pair(g, t), pInstrument);
            groupings[4].emplace(std::make_pair(g, 0), pInstrument);
        }
        // Folds the staff numbers so that fewer keys remain: with nK 2 the staves 0, 1, 2, 3
        // become 0, 1, 0, 1, and staves of equal remainder and program share.
        for (const auto& entry : groupings[0])
            groupings[1].emplace(std::make_pair(entry.first.first % nK, entry.first.second), entry.second);
        // Stays chosen if no grouping fits. The channels then run out in the loop below, MoveOn
        // returns false and the remaining instruments keep the places they had.
        const ChannelGrouping* pChosen = &groupings[0];
        for (const ChannelGrouping& grouping : groupings)
            if (int(CountGroupingKeys(grouping)) <= nAvailable) {
                pChosen = &grouping;
                break;
            }
        // The multimap is sorted by key, so instruments of one group follow each other. The cursor
        // moves only where the key changes, and not after the last entry.
        for (auto it = pChosen->begin(); it != pChosen->end() && bMelodic; ++it) {
            melodicChannels.Take(it->second);
            auto next = std::next(it);
            if (next != pChosen->end() && next->first != it->first)
                bMelodic = melodicChannels.MoveOn();
        }
        if (bMelodic) {
            // The instruments without notes share the next free channel. If there is none, MoveOn
            // has set the cursor to (0, 0) and they go there, without the result turning false.
            melodicChannels.MoveOn();
            for (CMidiInstrument* pInstrument : melodic)
                if (pInstrument->GetNoteCount() == 0)
                    melodicChannels.Take(pInstrument);
        }
    }

    // Percussion instruments.
    bool bPercussion = true;
    const int nPercussionChannels = percussionChannels.CountChannels();
    // Locked percussion instruments are counted in, as they are for the melodic channels, since
    // nPercussionChannels includes theirs.
    const int nUsedPercussion = int(percussion.size()) + int(std::count_if(
        instruments.begin(), instruments.end(), [](const CMidiInstrument* p) {
            return p->GetEventCount() > 0 && p->IsChannelLocked() && p->IsPercussion();
        }));
    const int nPriorityPercussion = countPriority(percussion);
    percussionChannels.Start();
    if (nUsedPercussion <= nPercussionChannels) {
        for (CMidiInstrument* pInstrument : percussion) {
            percussionChannels.Take(pInstrument);
            percussionChannels.MoveOn();
        }
    } else if (nPriorityPercussion + (nPriorityPercussion < nUsedPercussion ? 1 : 0) <= nPercussionChannels) {
        for (CMidiInstrument* pInstrument : percussion)
            if (pInstrument->GetNoteCount() > 0) {
                percussionChannels.Take(pInstrument);
                percussionChannels.MoveOn();
            }
        // As with the melodic ones, the instruments without notes stay together on the one channel
        // kept for them.
        for (CMidiInstrument* pInstrument : percussion)
            if (pInstrument->GetNoteCount() == 0)
                percussionChannels.Take(pInstrument);
    } else {
        // One shared channel: a locked percussion instrument's, else the first.
        const CMidiInstrument* pLocked = nullptr;
        // The first locked percussion instrument in the order of the list decides the shared
        // channel.
        for (const CMidiInstrument* pInstrument : instruments)
            if (pInstrument->GetEventCount() > 0 && pInstrument->IsChannelLocked() && pInstrument->IsPercussion()) {
                pLocked = pInstrument;
                break;
            }
        // Fails only when there is neither a locked percussion instrument nor a drum channel on
        // the selected ports. The percussion instruments are then left where they were.
        bPercussion = pLocked != nullptr || nPercussionChannels > 0;
        for (CMidiInstrument* pInstrument : percussion) {
            if (!bPercussion)
                break;
            if (pLocked != nullptr) {
                pInstrument->SetPort(pLocked->GetPort());
                pInstrument->SetChannel(pLocked->GetChannel());
            } else
                percussionChannels.Take(pInstrument);
        }
    }
    // False tells that one kind ran short; the places already given stay in force.
    return bMelodic && bPercussion;
}

bool CompareInstruments(const CMidiInstrument* pA, const CMidiInstrument* pB)
{
    const CStaff* pStaffA = pA->GetStaff();
    const CStaff* pStaffB = pB->GetStaff();
    // The two tests differ only when exactly one instrument has a staff, and that one goes first.
    // Past this point either both have a staff or neither has.
    if ((pStaffA != nullptr) != (pStaffB != nullptr))
        return pStaffA != nullptr;
    if (pStaffA == nullptr) {
        if (pA->GetPort() != pB->GetPort())
            return pA->GetPort() < pB->GetPort();
        return pA->GetChannel() < pB->GetChannel();
    }
    if (pStaffA == pStaffB)
        return pA->GetVoice() < pB->GetVoice();
    // Two staves without a part also count as the same part here and are ordered by their index.
    if (pStaffA->GetPart() == pStaffB->GetPart())
        return pStaffA->GetIndexInPart() < pStaffB->GetIndexInPart();
    // A staff without a part counts as -1 and so comes before the staves of parts in a score.
    return ChannelMapPartIndex(pStaffA) < ChannelMapPartIndex(pStaffB);
}

} // namespace qv
