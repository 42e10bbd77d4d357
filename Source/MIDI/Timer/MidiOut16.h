// Timer16's MIDI-out routing: a table of 32 output ports, each either one of
// the platform's MIDI ports or a custom device reached through registered
// procedures (the built-in sound devices), numbered before the platform's
// ports. Port number = device number + 1; port 0 is the MIDI mapper, which
// sends nothing. MidiMessage16 sends one channel message at once, opening its
// port first when needed. The event buffers and the playback timer build on
// this table.
//
// Results are Windows multimedia codes: 0 success, 1 error, 2 bad device,
// 5 invalid handle, 7 no memory. Every function takes the one Timer16 lock.
#pragma once

#include "Mac/MacMFC/WinApi/Multimedia.h"

namespace qv {

class CWnd;

inline constexpr int kTimer16PortCount = 32;
inline constexpr UINT kMidiMapperDevice = 0xFFFFFFFF;

// An open output port: kind 0 the mapper (nothing), 1 a platform MIDI port,
// 2 a custom device; the handle is the platform's port or the device's own.
struct MidiOutPort16 {
    int nKind = 0;
    void* hDevice = nullptr;
};

using CustomMidiOutGetNumDevsProc = UINT (*)();
using CustomMidiOutGetDevCapsAProc = MMRESULT (*)(UINT_PTR uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps);
using CustomMidiOutOpenProc = MMRESULT (*)(HMIDIOUT* phmo, UINT uDeviceID);
using CustomMidiOutCloseProc = MMRESULT (*)(HMIDIOUT hmo);
using CustomMidiOutResetProc = MMRESULT (*)(HMIDIOUT hmo);
using CustomMidiOutShortMsgProc = MMRESULT (*)(HMIDIOUT hmo, DWORD dwMessage);
using CustomMidiOutGetVolumeProc = MMRESULT (*)(HMIDIOUT hmo, DWORD* pdwVolume);
using CustomMidiOutSetVolumeProc = MMRESULT (*)(HMIDIOUT hmo, DWORD dwVolume);

void RegisterCustomMidiOutGetNumDevsProc16(CustomMidiOutGetNumDevsProc pfn);
void RegisterCustomMidiOutGetDevCapsAProc16(CustomMidiOutGetDevCapsAProc pfn);
void RegisterCustomMidiOutOpenProc16(CustomMidiOutOpenProc pfn);
void RegisterCustomMidiOutCloseProc16(CustomMidiOutCloseProc pfn);
void RegisterCustomMidiOutResetProc16(CustomMidiOutResetProc pfn);
void RegisterCustomMidiOutShortMsgProc16(CustomMidiOutShortMsgProc pfn);
void RegisterCustomMidiOutGetVolumeProc16(CustomMidiOutGetVolumeProc pfn);
void RegisterCustomMidiOutSetVolumeProc16(CustomMidiOutSetVolumeProc pfn);

// Custom devices (the GetNumDevs procedure's count), then platform ports.
UINT MidiOutGetNumDevs16();
UINT MidiOutGetDevCapsA16(UINT_PTR uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps);
UINT MidiOutOpen16(MidiOutPort16** ppPort, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance,
                   DWORD fdwOpen);
// Frees the record whatever the device answers.
UINT MidiOutClose16(MidiOutPort16* pPort);
UINT MidiOutShortMsg16(MidiOutPort16* pPort, DWORD dwMessage);
UINT MidiOutReset16(MidiOutPort16* pPort);
UINT MidiOutGetVolume16(MidiOutPort16* pPort, DWORD* pdwVolume);
UINT MidiOutSetVolume16(MidiOutPort16* pPort, DWORD dwVolume);

// Closes every port, resets the output state and keeps the notification
// window; 1.
int InitializeDll16(CWnd* pWindow);
// Opens the ports whose bits (port numbers) the mask sets and closes the
// others; a port that does not open stays closed. An opened port takes its
// requested volume.
void EnableSound16(DWORD dwPortMask);
// Closes every port (each silenced first); the enabled mask becomes 0.
void DisableSound16();
// Sends a channel message (port number in bits 24-31) to its port, enabling
// the port first; a port number above 31 sends to every open port. A control
// message (bit 31) changes the output state, the time base or the metronome;
// the argument is then a time (tempo) or a port mask (port commands).
void MidiMessage16(DWORD dwMessage, DWORD dwPortMask);
// Per channel of an open port: sustain off, a note-off for every sounding
// key, all sound off, all notes off.
void SilencePort16(int nPort);
// The enabled port mask and the open port of a number (null when closed).
DWORD GetEnabledPorts16();
MidiOutPort16* GetOpenPort16(int nPort);
// The result of the last message sent.
UINT GetLastMidiOutResult16();

// ---- input side: echo (MIDI thru). The platform reports no MIDI inputs,
// so echo only manages the output ports that would receive it.
// Opens every closed output port of the mask (port 0 the mapper); 0 at the
// first that does not open (those opened before stay open), else 1. The
// echo mask becomes the output mask.
int StartEcho16(DWORD dwInputMask, DWORD dwOutputMask);
// While recording only forgets the saved masks; otherwise closes every open
// output port, without silencing, and clears the echo mask. 1.
int StopEcho16();
DWORD GetEchoMask16();

} // namespace qv
