/*
 * Plays MIDI through a FluidSynth synthesiser and offers a file writer for audio export. Open
 * builds a chain of settings, synthesiser, soundfonts and audio driver, each step needing the ones
 * before, and Close takes it down in reverse. Short messages are unpacked into FluidSynth events
 * and handed to the open synthesiser. Recording is separate from that chain: it only creates a
 * writer with the same stored properties, which renders with a player of its own.
 */
#include "MIDI/NativeSounds/FluidSynthDevice.h"

#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"

#include "Base/Logging.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <mutex>

namespace qv {

namespace {

// The number of bytes of a short message by its status; 0 for none.
int FluidMessageLength(int nStatus)
{
    // Tested before the wider range below, which would otherwise give program changes and channel
    // pressure three bytes.
    if (nStatus >= 0xC0 && nStatus <= 0xDF)
        return 2;
    if (nStatus >= 0x80 && nStatus <= 0xEF)
        return 3;
    if (nStatus == 0xF2)
        return 3;
    if (nStatus == 0xF1 || nStatus == 0xF3)
        return 2;
    if (nStatus >= 0xF6)
        return 1;
    // Left over are data bytes below 0x80 and the statuses 0xF0, 0xF4 and 0xF5, none of which
    // starts a short message of fixed length.
    return 0;
}

void FluidLogToProgramLog(int nLevel, const char* pszMessage, void*)
{
    if (pszMessage == nullptr)
        return;
    if (nLevel == FLUID_PANIC || nLevel == FLUID_ERR)
        LOG(ERROR) << "FluidSynth: " << pszMessage;
    else
        LOG(WARNING) << "FluidSynth: " << pszMessage;
}

// Called by FluidSynth once per option; pData is the vector that GetFluidSynthAudioDrivers passes
// in, and the text is copied into it.
void CollectFluidOption(void* pData, const char*, const char* pszOption)
{
    static_cast<std::vector<std::string>*>(pData)->push_back(pszOption);
}

} // namespace

void FluidSettingsDeleter::operator()(fluid_settings_t* pSettings) const
{
    delete_fluid_settings(pSettings);
}

void FluidSynthDeleter::operator()(fluid_synth_t* pSynth) const
{
    delete_fluid_synth(pSynth);
}

void FluidAudioDriverDeleter::operator()(fluid_audio_driver_t* pDriver) const
{
    delete_fluid_audio_driver(pDriver);
}

// FluidSynth's log handlers are shared by the whole process, so they are set once, however many
// devices open.
void RouteFluidSynthLog()
{
    static std::once_flag s_routed;
    std::call_once(s_routed, [] {
        for (int nLevel : {FLUID_PANIC, FLUID_ERR, FLUID_WARN})
            fluid_set_log_function(nLevel, &FluidLogToProgramLog, nullptr);
        // Information and debugging lines would fill the log at every note.
        for (int nLevel : {FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(nLevel, nullptr, nullptr);
    });
}

// Needs no open device: a throwaway settings object is enough to ask for the options. The list is
// empty if that object cannot be made.
std::vector<std::string> GetFluidSynthAudioDrivers()
{
    std::vector<std::string> drivers;
    if (fluid_settings_t* pSettings = new_fluid_settings()) {
        fluid_settings_foreach_option(pSettings, "audio.driver", &drivers, &CollectFluidOption);
        delete_fluid_settings(pSettings);
    }
    return drivers;
}

// Settings are stored as text, and FluidSynth's own type for each name decides the conversion:
// "256" becomes the integer 256 for an integer setting. Text that is not a number gives 0. Call it
// before the synthesiser is made, which reads many settings only at creation.
void ApplyFluidSynthSettings(fluid_settings_t* pSettings, PropertyId nSettingsProperty)
{
    CFluidSynthSettingsManager stored(nSettingsProperty);
    stored.Load();
    for (const auto& [strName, strValue] : stored.GetSettings()) {
        const char* pszName = strName.c_str();
        switch (fluid_settings_get_type(pSettings, pszName)) {
        case FLUID_NUM_TYPE:
            fluid_settings_setnum(pSettings, pszName, std::strtod(strValue.c_str(), nullptr));
            break;
        case FLUID_INT_TYPE:
            fluid_settings_setint(pSettings, pszName, int(std::strtol(strValue.c_str(), nullptr, 10)));
            break;
        case FLUID_STR_TYPE:
            fluid_settings_setstr(pSettings, pszName, strValue.c_str());
            break;
        default:
            LOG(WARNING) << "FluidSynth setting skipped, FluidSynth does not know it: " << strName;
            break;
        }
    }
}

// The status is in the lowest byte, with the data bytes above it: 0x00643C90 is a note-on on
// channel 0 with key 60 and velocity 100. False means that the event was not filled in.
bool FillFluidMidiEvent(fluid_midi_event_t* pEvent, DWORD dwMessage)
{
    const int nStatus = int(dwMessage & 0xFF);
    const int d1 = int((dwMessage >> 8) & 0xFF);
    const int d2 = int((dwMessage >> 16) & 0xFF);
    if (pEvent == nullptr || FluidMessageLength(nStatus) == 0)
        return false;
    if (nStatus >= 0xF0) {
        // Of the system messages only the real-time ones pass: 0xF8 to 0xFC, 0xFE and 0xFF. They
        // carry no data, so the type is all that is set.
        if (nStatus <= 0xF7 || nStatus == 0xFD)
            return false;
        fluid_midi_event_set_type(pEvent, nStatus);
        return true;
    }
    // A channel status holds two values: 0x93 splits into type 0x90 and channel 3.
    const int nType = nStatus & 0xF0;
    fluid_midi_event_set_type(pEvent, nType);
    fluid_midi_event_set_channel(pEvent, nStatus & 0x0F);
    switch (nType) {
    case 0x80:
    case 0x90:
        fluid_midi_event_set_key(pEvent, d1);
        fluid_midi_event_set_velocity(pEvent, d2);
        break;
    case 0xA0:
        fluid_midi_event_set_key(pEvent, d1);
        fluid_midi_event_set_value(pEvent, d2);
        break;
    case 0xB0:
        fluid_midi_event_set_control(pEvent, d1);
        fluid_midi_event_set_value(pEvent, d2);
        break;
    case 0xC0:
    case 0xD0:
        // FluidSynth reads the channel pressure from the program field.
        fluid_midi_event_set_program(pEvent, d1);
        break;
    default: // 0xE0
        // Two 7-bit halves, low one first, make a 14-bit value: 0 and 64 give the centre, 8192,
        // and 127 and 127 the maximum, 16383.
        fluid_midi_event_set_pitch(pEvent, d1 + d2 * 128);
        break;
    }
    return true;
}

// ---------------------------------------------------------------- device

CFluidSynthDevice::CFluidSynthDevice(int nIndex, PropertyId nSettingsProperty, PropertyId nSoundfontsProperty)
    : CNativeSoundsDevice(nIndex), m_nSettingsProperty(nSettingsProperty), m_nSoundfontsProperty(nSoundfontsProperty)
{
}

CFluidSynthDevice::~CFluidSynthDevice()
{
    StopRecording();
    Close();
}

// Starts from a closed state, so a second call rebuilds everything. True needs settings,
// synthesiser and driver; a soundfont that fails to load is only logged, and even an empty list
// does not make the call fail. After a failure the parts already made stay until Close or the next
// Open.
bool CFluidSynthDevice::Open()
{
    Close();
    RouteFluidSynthLog();
    m_pSettings.reset(new_fluid_settings());
    if (m_pSettings) {
        ApplyFluidSynthSettings(m_pSettings.get(), m_nSettingsProperty);
        m_pSynth.reset(new_fluid_synth(m_pSettings.get()));
    }
    CFluidSynthSoundfontsManager soundfonts(m_nSoundfontsProperty);
    soundfonts.Load();
    for (int i = 0; m_pSynth && i < soundfonts.GetCount(); ++i) {
        const std::string strPath = CFluidSynthSoundfontsManager::ResolveSoundfontFile(soundfonts.GetPath(i));
        // The last argument makes the channels choose their presets again with the new soundfont
        // available.
        const int nId = fluid_synth_sfload(m_pSynth.get(), strPath.c_str(), 1);
        if (nId == FLUID_FAILED) {
            LOG(WARNING) << GetNativeSoundsDeviceName(GetIndex()).GetString()
                         << ": soundfont skipped, it does not load: " << strPath;
            continue;
        }
        // Each soundfont ID is recorded once, with the path that first gave it.
        bool bKnown = false;
        for (const auto& loaded : m_soundfonts)
            bKnown = bKnown || loaded.first == nId;
        if (!bKnown)
            m_soundfonts.emplace_back(nId, strPath);
    }
    // Made last because the driver starts drawing audio from the synthesiser as soon as it exists.
    if (m_pSynth)
        m_pDriver.reset(new_fluid_audio_driver(m_pSettings.get(), m_pSynth.get()));
    return m_pSettings && m_pSynth && m_pDriver;
}

bool CFluidSynthDevice::Close()
{
    // The driver first: it renders from the synthesiser until it is gone.
    m_pDriver.reset();
    // The synthesiser goes before the settings it was created from. The soundfont IDs cleared
    // below mean nothing without it. Calling Close on a closed device does no harm.
    m_pSynth.reset();
    m_pSettings.reset();
    m_soundfonts.clear();
    return true;
}

// A full reopening, so changes to the stored settings and soundfont list take effect here.
bool CFluidSynthDevice::Reset()
{
    return Open();
}

// Volume is not supported: the false says so, and the number beside it is no reading. SetVolume
// refuses likewise.
std::pair<bool, DWORD> CFluidSynthDevice::GetVolume()
{
    return {false, 0xFFFFFFFF};
}

bool CFluidSynthDevice::SetVolume(DWORD)
{
    return false;
}

// Replaces any earlier recorder and renders nothing yet; that waits for the writer's Prepare and
// Write.
void CFluidSynthDevice::StartRecording(const CString& strPath)
{
    m_pRecorder = std::make_unique<CFluidSynthFileWriter>(m_nSettingsProperty, m_nSoundfontsProperty, strPath);
}

// Destroys the writer along with its temporary MIDI file, so a pointer obtained from GetRecorder
// must not be used afterwards.
void CFluidSynthDevice::StopRecording()
{
    m_pRecorder.reset();
}

CAudioFileWriter* CFluidSynthDevice::GetRecorder()
{
    return m_pRecorder.get();
}

// Fails when no synthesiser exists, as before Open or after Close. It does not check for a driver,
// so a synthesiser left without one still takes messages.
bool CFluidSynthDevice::SendShortMessage(DWORD dwMessage)
{
    if (!m_pSynth)
        return false;
    fluid_midi_event_t* pEvent = new_fluid_midi_event();
    if (pEvent == nullptr)
        return false;
    FillFluidMidiEvent(pEvent, dwMessage);
    const bool bSent = fluid_synth_handle_midi_event(m_pSynth.get(), pEvent) != FLUID_FAILED;
    // The event serves this one message and is freed whether or not the synthesiser accepted it.
    delete_fluid_midi_event(pEvent);
    return bSent;
}

} // namespace qv
