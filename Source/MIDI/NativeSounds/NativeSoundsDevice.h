// The built-in sound devices: four FluidSynth synthesisers (device numbers 0
// to 3) and the instrument plug-in device (4). They live in one program-wide
// list of five slots and reach MIDI output as eight plain procedures with the
// shapes of the Windows MIDI-out calls, which the output routing numbers
// before the platform's MIDI ports. A device handle is the device object.
//
// Results are Windows multimedia codes: 0 success, 2 bad device, 5 invalid
// handle, 8 not supported, 11 invalid parameter, 65 still playing (the device
// would not close), 67 not ready (a message not delivered), 68 no device.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

class CAudioFileWriter;
class CWnd;

inline constexpr int kNativeSoundsDeviceCount = 5;
inline constexpr int kVstDeviceIndex = 4;

inline constexpr MMRESULT kNativeSoundsBadDevice = 2;
inline constexpr MMRESULT kNativeSoundsInvalidHandle = 5;
inline constexpr MMRESULT kNativeSoundsStillPlaying = 65;
inline constexpr MMRESULT kNativeSoundsNotReady = 67;
inline constexpr MMRESULT kNativeSoundsNoDevice = 68;

class CNativeSoundsDevice {
public:
    explicit CNativeSoundsDevice(int nIndex) : m_nIndex(nIndex) {}
    CNativeSoundsDevice(const CNativeSoundsDevice&) = delete;
    CNativeSoundsDevice& operator=(const CNativeSoundsDevice&) = delete;
    virtual ~CNativeSoundsDevice();

    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool Reset() = 0;
    // (supported, volume).
    virtual std::pair<bool, DWORD> GetVolume() = 0;
    virtual bool SetVolume(DWORD dwVolume) = 0;
    // A packed short message (status bits 0-7, data bits 8-15 and 16-23, the
    // output port bits 24-31) through SendShortMessage.
    virtual bool ShortMessage(DWORD dwMessage);
    virtual void StartRecording(const CString& strPath);
    virtual void StopRecording();
    virtual CAudioFileWriter* GetRecorder();
    // The device's raw send.
    virtual bool SendShortMessage(DWORD dwMessage) = 0;
    // A new editor window for the id, or null (the base makes none).
    virtual CWnd* CreateEditorWindow(int nEditorId);

    int GetIndex() const { return m_nIndex; }

    // Shows the id's editor window, made first when there is none; with y its
    // right edge meets the right of the first screen's available area and its
    // top is y. FALSE when no window could be made.
    bool ShowEditorWindow(int nEditorId, std::optional<int> y = std::nullopt);
    bool HideEditorWindow(int nEditorId);
    bool IsEditorWindowVisible(int nEditorId) const;
    // Destroys every editor window.
    void CloseEditorWindows();

private:
    int m_nIndex;
    std::map<int, CWnd*> m_editorWindows;
};

// The eight MIDI-out procedures of the built-in devices.
UINT NativeSoundsGetNumDevs();
MMRESULT NativeSoundsGetDevCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps);
MMRESULT NativeSoundsOpen(HMIDIOUT* phmo, UINT uDeviceID);
MMRESULT NativeSoundsClose(HMIDIOUT hmo);
MMRESULT NativeSoundsReset(HMIDIOUT hmo);
MMRESULT NativeSoundsShortMsg(HMIDIOUT hmo, DWORD dwMessage);
MMRESULT NativeSoundsGetVolume(HMIDIOUT hmo, DWORD* pdwVolume);
MMRESULT NativeSoundsSetVolume(HMIDIOUT hmo, DWORD dwVolume);

// The five slots; a slot holds the device its Open procedure made.
std::vector<std::unique_ptr<CNativeSoundsDevice>>& GetNativeSoundsDeviceList();
// The open device of a slot, or null.
CNativeSoundsDevice* GetNativeSoundsDevice(int nIndex);
// At exit: Close on every device, then the list is emptied.
void CloseNativeSoundsDevices();
// "FluidSynth Device", "FluidSynth Device 2" ... "VST Device"; empty for
// other numbers.
CString GetNativeSoundsDeviceName(int nIndex);
// The port names of the first two soundfont devices.
std::vector<CString> GetSoundfontDeviceNames();

} // namespace qv
