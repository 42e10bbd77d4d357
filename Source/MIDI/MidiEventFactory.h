// Making events from what a file or an undo record holds: the status byte
// (and for meta events the meta type) chooses the kind.
#pragma once

namespace qv {

class CMidiTrackEvent;

// A new detached event of the kind with the id: 0x80 and 0x90 a note (0x80
// one with note-off status), 0xA0 key pressure, 0xB0 control change, 0xC0
// program change, 0xD0 channel pressure, 0xE0 pitch bend (the channel bits
// of the status are ignored), 0xF0 system exclusive, 0xF7 an escaped system
// message of the type (a file's data give the type when read), 0xFF the
// meta kind of the type. Null for any other status.
CMidiTrackEvent* CreateMidiEvent(int nId, int nStatus, int nType);
// The meta kind of a type (texts 0x01-0x09, the lyric its own); a type
// without a kind of its own keeps its bytes.
CMidiTrackEvent* CreateMidiMetaEvent(int nId, int nType);
// How many data bytes follow a channel status byte: 1 for program change
// and channel pressure, 2 for the other channel kinds, 0 for the rest.
int GetMidiChannelDataLength(int nStatus);

} // namespace qv
