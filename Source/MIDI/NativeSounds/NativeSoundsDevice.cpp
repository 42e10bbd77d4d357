/*
 * Presents software synthesizers as MIDI output devices behind a set of procedures in the style of
 * the Windows midiOut calls. NativeSoundsOpen builds the device for a number, puts it into a
 * global list that owns it and gives out its pointer as the handle; the other procedures turn the
 * handle back into the device and translate its answers into result codes. The base class adds
 * defaults for devices that do not record or have no editors, and manages the editor windows by
 * id.
 */
#include "MIDI/NativeSounds/NativeSoundsDevice.h"

#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/Vst/VstDevice.h"
#include "MIDI/Playback/MidiPlayback.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cstring>

namespace qv {

namespace {

constexpr WORD kNativeSoundsTechnology = 7; // software synthesizer

MIDIOUTCAPSA NativeSoundsCapsRecord(const char* pszName, DWORD dwSupport)
{
    MIDIOUTCAPSA caps{};
    // The record starts zeroed and one byte is held back, so a name that is too long is cut but
    // still ends in a zero.
    std::strncpy(caps.szPname, pszName, sizeof caps.szPname - 1);
    caps.wTechnology = kNativeSoundsTechnology;
    caps.dwSupport = dwSupport;
    return caps;
}

const MIDIOUTCAPSA& NativeSoundsCaps(int nDevice)
{
    // Built once, at the first call. The index is not tested here, so callers must pass one below
    // kNativeSoundsDeviceCount.
    static const MIDIOUTCAPSA s_caps[kNativeSoundsDeviceCount] = {
        NativeSoundsCapsRecord("Soundfont A", 5), NativeSoundsCapsRecord("Soundfont B", 5),
        NativeSoundsCapsRecord("Soundfont C", 5), NativeSoundsCapsRecord("Soundfont D", 5),
        NativeSoundsCapsRecord("VST", 0)};
    return s_caps[nDevice];
}

// The device an Open procedure builds for its number.
std::unique_ptr<CNativeSoundsDevice> MakeNativeSoundsDevice(int nDevice)
{
    if (nDevice >= 0 && nDevice < 4)
        return std::make_unique<CFluidSynthDevice>(nDevice, kPropFluidSynthSettings[nDevice],
                                                   kPropFluidSynthSoundfonts[nDevice]);
    if (nDevice == kVstDeviceIndex)
        return std::make_unique<CVstDevice>();
    return nullptr;
}

CNativeSoundsDevice* NativeSoundsDeviceOfHandle(HMIDIOUT hmo)
{
    // The handle is the device pointer that NativeSoundsOpen gave out. The cast tests nothing:
    // callers check for null, and a handle must not be used once its device is closed.
    return static_cast<CNativeSoundsDevice*>(hmo);
}

} // namespace

CNativeSoundsDevice::~CNativeSoundsDevice()
{
    // The map holds plain pointers, so windows still in it are deleted here. The derived part of
    // the device is already gone by now; a window that needs it has to be closed earlier.
    CloseEditorWindows();
}

bool CNativeSoundsDevice::ShortMessage(DWORD dwMessage)
{
    // A note-on goes on with its own velocity. The device once sent the
    // velocity as Expression (controller 11) before each note-on and scaled
    // the velocity down: Expression acts on the whole channel, so every note
    // still sounding there changed loudness with each new note, and a
    // velocity of 1 became 0, a note-off. The MIDI model shapes loudness by
    // velocities alone, so nothing needs the controller.
    return SendShortMessage(dwMessage);
}

void CNativeSoundsDevice::StartRecording(const CString&)
{
}

void CNativeSoundsDevice::StopRecording()
{
}

CAudioFileWriter* CNativeSoundsDevice::GetRecorder()
{
    // The base device does not record: starting and stopping do nothing, and null says there is no
    // writer.
    return nullptr;
}

CWnd* CNativeSoundsDevice::CreateEditorWindow(int)
{
    // Null makes ShowEditorWindow answer false, so a device without editors needs no override.
    return nullptr;
}

bool CNativeSoundsDevice::ShowEditorWindow(int nEditorId, std::optional<int> y)
{
    auto it = m_editorWindows.find(nEditorId);
    if (it == m_editorWindows.end()) {
        CWnd* pWindow = CreateEditorWindow(nEditorId);
        if (pWindow == nullptr || pWindow->GetSafeHwnd() == nullptr) {
            // A window without a widget is not kept, so the next call tries again; deleting null
            // does nothing.
            delete pWindow;
            return false;
        }
        it = m_editorWindows.emplace(nEditorId, pWindow).first;
    }
    QWidget* pWidget = it->second->GetSafeHwnd();
    if (y.has_value()) {
        const QScreen* pScreen = QGuiApplication::primaryScreen();
        const QRect area = pScreen != nullptr ? pScreen->availableGeometry() : QRect();
        // Puts the window against the right edge of the usable area. QRect::right() is the last
        // column inside, hence the + 1: an area 1920 wide from 0 and a window of 400 give 1919 + 1
        // - 400 = 1520.
        pWidget->move(area.right() + 1 - pWidget->frameGeometry().width(), *y);
    }
    pWidget->show();
    return true;
}

bool CNativeSoundsDevice::HideEditorWindow(int nEditorId)
{
    const auto it = m_editorWindows.find(nEditorId);
    if (it == m_editorWindows.end() || it->second->GetSafeHwnd() == nullptr)
        return false;
    // Hidden, not destroyed: the next ShowEditorWindow finds the same window in the map.
    it->second->GetSafeHwnd()->hide();
    return true;
}

bool CNativeSoundsDevice::IsEditorWindowVisible(int nEditorId) const
{
    const auto it = m_editorWindows.find(nEditorId);
    return it != m_editorWindows.end() && it->second->GetSafeHwnd() != nullptr &&
           it->second->GetSafeHwnd()->isVisible();
}

void CNativeSoundsDevice::CloseEditorWindows()
{
    for (auto& [nId, pWindow] : m_editorWindows) {
        pWindow->DestroyWindow();
        delete pWindow;
    }
    // With the map empty, the destructor can run this again after an earlier call.
    m_editorWindows.clear();
}

// ---------------------------------------------------------------- the list

std::vector<std::unique_ptr<CNativeSoundsDevice>>& GetNativeSoundsDeviceList()
{
    // The slots start as null, so GetNativeSoundsDevice answers null for a device not opened as
    // well as for a number out of range.
    static std::vector<std::unique_ptr<CNativeSoundsDevice>> s_devices(kNativeSoundsDeviceCount);
    return s_devices;
}

CNativeSoundsDevice* GetNativeSoundsDevice(int nIndex)
{
    auto& devices = GetNativeSoundsDeviceList();
    return nIndex >= 0 && size_t(nIndex) < devices.size() ? devices[size_t(nIndex)].get() : nullptr;
}

void CloseNativeSoundsDevices()
{
    auto& devices = GetNativeSoundsDeviceList();
    for (auto& pDevice : devices) {
        if (pDevice)
            pDevice->Close();
    }
    // Destroys the devices and leaves no slots at all, so their handles end here and
    // NativeSoundsOpen has to size the list again.
    devices.clear();
}

CString GetNativeSoundsDeviceName(int nIndex)
{
    // The procedures below use these names in the log; NativeSoundsGetDevCaps gives out others,
    // such as "Soundfont A" for device 0.
    switch (nIndex) {
    case 0:
        return "FluidSynth Device";
    case 1:
        return "FluidSynth Device 2";
    case 2:
        return "FluidSynth Device 3";
    case 3:
        return "FluidSynth Device 4";
    case kVstDeviceIndex:
        return "VST Device";
    default:
        return CString();
    }
}

std::vector<CString> GetSoundfontDeviceNames()
{
    return {CString(NativeSoundsCaps(0).szPname), CString(NativeSoundsCaps(1).szPname)};
}

// ---------------------------------------------------------------- procedures

UINT NativeSoundsGetNumDevs()
{
    return kNativeSoundsDeviceCount;
}

MMRESULT NativeSoundsGetDevCaps(UINT_PTR uDeviceID, MIDIOUTCAPSA* pCaps, UINT cbCaps)
{
    if (pCaps == nullptr || cbCaps != sizeof(MIDIOUTCAPSA))
        return MMSYSERR_INVALPARAM;
    if (uDeviceID >= UINT_PTR(kNativeSoundsDeviceCount))
        return kNativeSoundsBadDevice;
    *pCaps = NativeSoundsCaps(int(uDeviceID));
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsOpen(HMIDIOUT* phmo, UINT uDeviceID)
{
    if (uDeviceID >= UINT(kNativeSoundsDeviceCount))
        return kNativeSoundsBadDevice;
    if (phmo == nullptr)
        return MMSYSERR_INVALPARAM;
    const int nDevice = int(uDeviceID);
    const CString strName = GetNativeSoundsDeviceName(nDevice);
    std::unique_ptr<CNativeSoundsDevice> pDevice = MakeNativeSoundsDevice(nDevice);
    // On failure the device is destroyed on return; the list and *phmo stay as they were.
    if (!pDevice || !pDevice->Open()) {
        LOG(ERROR) << strName.GetString() << " initialization failed";
        return kNativeSoundsNoDevice;
    }
    LOG(INFO) << strName.GetString() << " was successfully initialized";
    // A score's model asks whether a device holds its channels.
    InstallModelPlayback();
    *phmo = pDevice.get();
    auto& devices = GetNativeSoundsDeviceList();
    if (devices.size() < size_t(kNativeSoundsDeviceCount))
        devices.resize(kNativeSoundsDeviceCount);
    // *phmo had to be set before this move, which empties pDevice. From here the list owns the
    // device and the handle only points to it.
    devices[size_t(nDevice)] = std::move(pDevice);
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsClose(HMIDIOUT hmo)
{
    CNativeSoundsDevice* pDevice = NativeSoundsDeviceOfHandle(hmo);
    if (pDevice == nullptr) {
        LOG(ERROR) << "Closing attempt of invalid output device handle";
        return kNativeSoundsInvalidHandle;
    }
    // Fetched now because the device is gone by the time the last log line is written.
    const CString strName = GetNativeSoundsDeviceName(pDevice->GetIndex());
    // A device that refuses to close stays in its slot and keeps its handle, so the caller can try
    // again.
    if (!pDevice->Close()) {
        LOG(ERROR) << strName.GetString() << " cannot be finalized";
        return kNativeSoundsStillPlaying;
    }
    auto& devices = GetNativeSoundsDeviceList();
    const size_t nSlot = size_t(pDevice->GetIndex());
    if (nSlot < devices.size() && devices[nSlot].get() == pDevice)
        devices[nSlot].reset();
    else
        delete pDevice; // a handle the list no longer holds (its slot was opened again)
    LOG(INFO) << strName.GetString() << " was successfully closed";
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsReset(HMIDIOUT hmo)
{
    CNativeSoundsDevice* pDevice = NativeSoundsDeviceOfHandle(hmo);
    if (pDevice == nullptr) {
        LOG(ERROR) << "Reset attempt of invalid output device handle";
        return kNativeSoundsInvalidHandle;
    }
    // The result decides only the log line; the caller gets MMSYSERR_NOERROR either way.
    if (pDevice->Reset())
        LOG(INFO) << GetNativeSoundsDeviceName(pDevice->GetIndex()).GetString() << " was successfully reset";
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsShortMsg(HMIDIOUT hmo, DWORD dwMessage)
{
    CNativeSoundsDevice* pDevice = NativeSoundsDeviceOfHandle(hmo);
    if (pDevice == nullptr)
        return kNativeSoundsInvalidHandle;
    return pDevice->ShortMessage(dwMessage) ? MMSYSERR_NOERROR : kNativeSoundsNotReady;
}

MMRESULT NativeSoundsGetVolume(HMIDIOUT hmo, DWORD* pdwVolume)
{
    CNativeSoundsDevice* pDevice = NativeSoundsDeviceOfHandle(hmo);
    if (pDevice == nullptr)
        return kNativeSoundsInvalidHandle;
    // Support is tested before the pointer, so a device without a volume answers
    // MMSYSERR_NOTSUPPORTED even for a null pointer.
    const auto [bSupported, dwVolume] = pDevice->GetVolume();
    if (!bSupported)
        return MMSYSERR_NOTSUPPORTED;
    if (pdwVolume == nullptr)
        return MMSYSERR_INVALPARAM;
    *pdwVolume = dwVolume;
    return MMSYSERR_NOERROR;
}

MMRESULT NativeSoundsSetVolume(HMIDIOUT hmo, DWORD dwVolume)
{
    CNativeSoundsDevice* pDevice = NativeSoundsDeviceOfHandle(hmo);
    if (pDevice == nullptr)
        return kNativeSoundsInvalidHandle;
    return pDevice->SetVolume(dwVolume) ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
}

} // namespace qv
