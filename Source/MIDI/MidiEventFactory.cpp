/*
 * Maps status bytes and meta types to newly allocated event objects, and channel statuses to their
 * data length. A status of 0xFF is passed on to the meta switch, where the type decides. The
 * caller receives the only pointer to the new event.
 */
#include "MIDI/MidiEventFactory.h"

#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiValueEvents.h"

namespace qv {

CMidiTrackEvent* CreateMidiEvent(int nId, int nStatus, int nType)
{
    if (nStatus == 0xFF)
        return CreateMidiMetaEvent(nId, nType);
    if (nStatus == 0xF0)
        return new CMidiSysExEvent(nId);
    if (nStatus == 0xF7)
        return new CMidiSysCommon(nId, nType);
    // The exact system statuses are handled above because the mask merges them: 0x93 becomes 0x90
    // and makes a note, while 0xF8 becomes 0xF0 and gives null.
    switch (nStatus & 0xF0) {
    case 0x80: {
        auto* pNote = new CMidiNote(nId, 0, 0);
        pNote->MakeNoteOff();
        return pNote;
    }
    case 0x90: return new CMidiNote(nId, 0, 0);
    case 0xA0: return new CMidiKeyPressure(nId);
    case 0xB0: return new CMidiControlEvent(nId);
    case 0xC0: return new CMidiProgramChange(nId);
    case 0xD0: return new CMidiChannelPressure(nId);
    case 0xE0: return new CMidiPitchBend(nId);
    default: return nullptr;
    }
}

CMidiTrackEvent* CreateMidiMetaEvent(int nId, int nType)
{
    switch (nType) {
    case 0x00:
    case 0x20:
    case 0x21: return new CMidiMetaNumber(nId, 0, nType);
    case 0x05: return new CMidiLyricText(nId);
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09: return new CMidiMetaText(nId, nType);
    case 0x2F: return new CMidiMetaEOT(nId);
    case 0x51: return new CMidiTempo(nId);
    case 0x54: return new CMidiMetaSMPTE(nId);
    case 0x58: return new CMidiTimeSignature(nId);
    case 0x59: return new CMidiMetaKeySignature(nId);
    // An unlisted type still yields an event, so this function has no null result.
    default: return new CMidiMetaData(nId, nType);
    }
}

int GetMidiChannelDataLength(int nStatus)
{
    // Masking drops the channel: 0xC5 becomes 0xC0 and gives 1.
    switch (nStatus & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: return 2;
    default: return 0;
    }
}

} // namespace qv
