// CFluidSynthDevice: a built-in sound device that plays MIDI through the
// FluidSynth software synthesiser. Opening it builds FluidSynth settings from
// the device's settings property, a synthesiser with the soundfonts of its
// soundfont-list property, and an audio driver, so that messages sound at
// once. Reset opens it again, which is how changed settings take effect.
//
// Messages may come from the playback timer's thread while FluidSynth renders
// on its driver's thread; FluidSynth's synthesiser takes events from any
// thread. Open, Close, Reset and recording run on the GUI thread.
#pragma once

#include "MIDI/NativeSounds/NativeSoundsDevice.h"

#include "Mac/MacMFC/Properties/Properties.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;
typedef struct _fluid_midi_event_t fluid_midi_event_t;

namespace qv {

// Owning holders of FluidSynth objects, each freed by its delete call.
struct FluidSettingsDeleter {
    void operator()(fluid_settings_t* pSettings) const;
};
struct FluidSynthDeleter {
    void operator()(fluid_synth_t* pSynth) const;
};
struct FluidAudioDriverDeleter {
    void operator()(fluid_audio_driver_t* pDriver) const;
};
using FluidSettingsPtr = std::unique_ptr<fluid_settings_t, FluidSettingsDeleter>;
using FluidSynthPtr = std::unique_ptr<fluid_synth_t, FluidSynthDeleter>;
using FluidAudioDriverPtr = std::unique_ptr<fluid_audio_driver_t, FluidAudioDriverDeleter>;

class CFluidSynthDevice : public CNativeSoundsDevice {
public:
    CFluidSynthDevice(int nIndex, PropertyId nSettingsProperty, PropertyId nSoundfontsProperty);
    ~CFluidSynthDevice() override;

    // Close, then settings, synthesiser, soundfonts and driver afresh; TRUE
    // when settings, synthesiser and driver all exist. Settings FluidSynth
    // does not know and soundfonts that do not load are skipped and logged.
    bool Open() override;
    // Frees the driver, the synthesiser and the settings; always TRUE.
    bool Close() override;
    bool Reset() override;
    // The device has no volume of its own: its loudness is "synth.gain".
    std::pair<bool, DWORD> GetVolume() override;
    bool SetVolume(DWORD dwVolume) override;
    // The audio export's recorder: a FluidSynth file writer with the
    // device's settings and soundfonts for the path (replacing one made
    // before); StopRecording deletes it.
    void StartRecording(const CString& strPath) override;
    void StopRecording() override;
    CAudioFileWriter* GetRecorder() override;
    bool SendShortMessage(DWORD dwMessage) override;

    PropertyId GetSettingsProperty() const { return m_nSettingsProperty; }
    PropertyId GetSoundfontsProperty() const { return m_nSoundfontsProperty; }
    // (FluidSynth's soundfont id, path), one entry per id.
    const std::vector<std::pair<int, std::string>>& GetLoadedSoundfonts() const { return m_soundfonts; }
    fluid_synth_t* GetSynth() const { return m_pSynth.get(); }
    fluid_settings_t* GetSettings() const { return m_pSettings.get(); }

private:
    PropertyId m_nSettingsProperty;
    PropertyId m_nSoundfontsProperty;
    std::vector<std::pair<int, std::string>> m_soundfonts;
    FluidSettingsPtr m_pSettings;
    FluidSynthPtr m_pSynth;
    FluidAudioDriverPtr m_pDriver;
    std::unique_ptr<CAudioFileWriter> m_pRecorder;
};

// Fills a FluidSynth event from a packed short message; FALSE when the status
// starts no message FluidSynth takes this way (the event stays as it was).
bool FillFluidMidiEvent(fluid_midi_event_t* pEvent, DWORD dwMessage);

// Applies stored "name:value" settings by the type FluidSynth gives each
// name; a name it does not know is skipped and logged.
void ApplyFluidSynthSettings(fluid_settings_t* pSettings, PropertyId nSettingsProperty);

// FluidSynth's own errors and warnings go to the program's log, so that the
// reason a device did not start (no audio driver, an unreadable soundfont)
// stands beside the device's own line.
void RouteFluidSynthLog();

// The audio drivers this FluidSynth offers, in its order.
std::vector<std::string> GetFluidSynthAudioDrivers();

} // namespace qv
