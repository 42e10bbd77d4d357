// CFluidSynthRenderPlayer: FluidSynth's own MIDI-file player on a
// synthesiser of its own, rendering a Standard MIDI File into an audio file
// as fast as it can, block by block (the audio export drives it from its
// task). One object per rendering.
#pragma once

#include "MIDI/NativeSounds/FluidSynthDevice.h"

#include <string>
#include <utility>

typedef struct _fluid_player_t fluid_player_t;
typedef struct _fluid_file_renderer_t fluid_file_renderer_t;

namespace qv {

class CFluidSynthRenderPlayer {
public:
    // Settings, synthesiser and player; the soundfont loaded and the MIDI
    // file queued. Either may fail: StartFileRender then renders silence or
    // nothing.
    CFluidSynthRenderPlayer(const std::string& strMidiFile, const std::string& strSoundfont);
    CFluidSynthRenderPlayer(const CFluidSynthRenderPlayer&) = delete;
    CFluidSynthRenderPlayer& operator=(const CFluidSynthRenderPlayer&) = delete;
    ~CFluidSynthRenderPlayer();

    // Each sets the setting only when FluidSynth gives it that type; TRUE
    // when it was set.
    bool SetStringSetting(const char* pszName, const char* pszValue);
    bool SetIntSetting(const char* pszName, int nValue);
    bool SetNumSetting(const char* pszName, double dValue);
    int GetSettingType(const char* pszName) const;
    // The settings stored under the property, as a device takes them.
    void ApplyStoredSettings(PropertyId nSettingsProperty);

    // FALSE while the player plays (no setting changes); otherwise the file
    // renderer for the file name and type ("raw", "wav" ...) and the player
    // started: TRUE when both are.
    bool StartFileRender(const std::string& strFileName, const std::string& strFileType);
    // Renders one period into the file.
    bool RenderBlock();
    bool IsPlaying() const;
    // (current tick, total ticks) of the MIDI file.
    std::pair<int, int> GetProgress() const;
    // "audio.period-size": frames a block renders.
    int GetPeriodSize() const;
    void Stop();
    // Waits for the player, then closes the renderer (which completes the file).
    void Finish();

private:
    FluidSettingsPtr m_pSettings;
    FluidSynthPtr m_pSynth;
    fluid_player_t* m_pPlayer = nullptr;
    FluidAudioDriverPtr m_pDriver;
    fluid_file_renderer_t* m_pRenderer = nullptr;
};

} // namespace qv
