// The Win32 waveOut functions that the instrument plug-in engine plays its
// audio through. One output device exists; what stands behind it is chosen
// by a setting (SetWaveOutBackEnd, or the environment variable
// QV_AUDIO_OUTPUT read on first use: "null", "file:PATH" or "alsa"):
// - null: every written buffer takes its playing time in real time and is
//   then returned done, so that an engine runs as it would with a sound card;
// - file: as null, and every buffer's bytes are appended to the file (a PCM
//   dump that tests read back);
// - alsa: the buffers play on ALSA's "default" PCM device.
// Without a setting the output is ALSA when its default device opens, else
// null. Buffers come back through the callback given at open (MM_WOM_DONE,
// with the header), called on the device's own thread, from which the
// waveOut functions may be called again.
#pragma once

#include "Mac/MacMFC/WinApi/Multimedia.h"

#include <string>

namespace qv {

using HWAVEOUT = void*;

inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr UINT WAVE_MAPPER = UINT(-1);
inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
inline constexpr DWORD CALLBACK_NULL = 0x00000000;
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

inline constexpr UINT MM_WOM_OPEN = 955;
inline constexpr UINT MM_WOM_CLOSE = 956;
inline constexpr UINT MM_WOM_DONE = 957;

inline constexpr DWORD WHDR_DONE = 0x01;
inline constexpr DWORD WHDR_PREPARED = 0x02;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

inline constexpr UINT TIME_MS = 0x0001;
inline constexpr UINT TIME_SAMPLES = 0x0002;
inline constexpr UINT TIME_BYTES = 0x0004;

#pragma pack(push, 1)
// 18 bytes, as Win32 packs it.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
static_assert(sizeof(WAVEHDR) == 48);

struct WAVEOUTCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};
static_assert(sizeof(WAVEOUTCAPSA) == 52);

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
        DWORD ticks;
    } u;
    DWORD pad; // the SMPTE form's size
};
static_assert(sizeof(MMTIME) == 12);

// Called with (device, message, instance, parameter 1, parameter 2).
using LPWAVECALLBACK = void (*)(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                DWORD_PTR dwParam2);

// What plays the written buffers.
enum class WaveOutBackEnd { automatic, null, file, alsa };
// Chooses the back end for devices opened from now on; the path is the
// file back end's dump (created or truncated at each open).
void SetWaveOutBackEnd(WaveOutBackEnd backEnd, const std::string& strDumpPath = std::string());
// The back end devices open with: a chosen one, else the environment's, else
// ALSA when its default device opens and null otherwise.
WaveOutBackEnd GetWaveOutBackEnd();

// 1: the one output device (0 when the ALSA back end finds no device).
UINT waveOutGetNumDevs();
// Device 0 or WAVE_MAPPER, 16-bit or 8-bit PCM of 1 to 8 channels; only
// CALLBACK_FUNCTION and CALLBACK_NULL. MM_WOM_OPEN reaches the callback
// before the call returns.
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
// Buffers still queued are returned done first (where Win32 would answer
// that the device still plays); then MM_WOM_CLOSE.
MMRESULT waveOutClose(HWAVEOUT hwo);
// Stops playing and returns every queued buffer done.
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
// WAVERR_STILLPLAYING (33) while the buffer is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
// Queues a prepared buffer of dwBufferLength bytes.
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID);
// The device's capabilities; the identifier may be a device number or an
// open device.
MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, WAVEOUTCAPSA* pwoc, UINT cbwoc);
// No driver messages are known: MMSYSERR_NOTSUPPORTED.
MMRESULT waveOutMessage(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2);
// What has played so far, in bytes, samples or milliseconds (bytes for
// other kinds, which the record's type then says).
MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* pmmt, UINT cbmmt);
MMRESULT waveOutGetErrorTextA(MMRESULT mmrError, char* pszText, UINT cchText);

inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;

} // namespace qv
