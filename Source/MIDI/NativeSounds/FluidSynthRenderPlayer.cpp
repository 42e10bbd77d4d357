/*
 * Renders a MIDI file into an audio file with a private FluidSynth synthesiser and player. The
 * constructor builds the chain of settings, synthesiser and player, and loads the inputs. The
 * caller then may change settings, calls StartFileRender, repeats RenderBlock while IsPlaying, and
 * ends with Finish. The player follows the sample clock, so it advances only as blocks are
 * rendered.
 */
#include "MIDI/NativeSounds/FluidSynthRenderPlayer.h"

#include "Base/Logging.h"

#include <fluidsynth.h>

namespace qv {

namespace {

// The player reads its clock when it is made: set afterwards, a sample clock
// would be ignored and the file rendered faster than real time would take
// its notes from the wall clock.
void PrepareFluidRenderSettings(fluid_settings_t* pSettings)
{
    fluid_settings_setstr(pSettings, "player.timing-source", "sample");
    fluid_settings_setint(pSettings, "synth.lock-memory", 0);
}

} // namespace

CFluidSynthRenderPlayer::CFluidSynthRenderPlayer(const std::string& strMidiFile, const std::string& strSoundfont)
{
    RouteFluidSynthLog();
    m_pSettings.reset(new_fluid_settings());
    // An early return leaves the later pointers null; the other methods test them, and
    // StartFileRender then returns false.
    if (!m_pSettings)
        return;
    PrepareFluidRenderSettings(m_pSettings.get());
    m_pSynth.reset(new_fluid_synth(m_pSettings.get()));
    if (!m_pSynth)
        return;
    m_pPlayer = new_fluid_player(m_pSynth.get());
    // The 1 makes FluidSynth reassign the channels' presets, so that they use the new soundfont.
    if (fluid_synth_sfload(m_pSynth.get(), strSoundfont.c_str(), 1) == FLUID_FAILED)
        LOG(WARNING) << "Rendering without soundfont, it does not load: " << strSoundfont;
    if (m_pPlayer != nullptr && fluid_player_add(m_pPlayer, strMidiFile.c_str()) == FLUID_FAILED)
        LOG(WARNING) << "MIDI file not rendered, FluidSynth does not read it: " << strMidiFile;
}

CFluidSynthRenderPlayer::~CFluidSynthRenderPlayer()
{
    if (m_pPlayer != nullptr) {
        // Stopping first keeps the join from waiting for the rest of the piece.
        fluid_player_stop(m_pPlayer);
        fluid_player_join(m_pPlayer);
    }
    m_pDriver.reset();
    // Renderer and player both use the synthesiser, so they are deleted here, before the member
    // destructors free the synthesiser and then the settings.
    if (m_pRenderer != nullptr)
        delete_fluid_file_renderer(m_pRenderer);
    if (m_pPlayer != nullptr)
        delete_fluid_player(m_pPlayer);
}

bool CFluidSynthRenderPlayer::SetStringSetting(const char* pszName, const char* pszValue)
{
    // Without a settings object GetSettingType returns FLUID_NO_TYPE, so the null pointer never
    // reaches the setter. The two setters below rely on this too.
    return GetSettingType(pszName) == FLUID_STR_TYPE &&
           fluid_settings_setstr(m_pSettings.get(), pszName, pszValue) != FLUID_FAILED;
}

bool CFluidSynthRenderPlayer::SetIntSetting(const char* pszName, int nValue)
{
    return GetSettingType(pszName) == FLUID_INT_TYPE &&
           fluid_settings_setint(m_pSettings.get(), pszName, nValue) != FLUID_FAILED;
}

bool CFluidSynthRenderPlayer::SetNumSetting(const char* pszName, double dValue)
{
    return GetSettingType(pszName) == FLUID_NUM_TYPE &&
           fluid_settings_setnum(m_pSettings.get(), pszName, dValue) != FLUID_FAILED;
}

void CFluidSynthRenderPlayer::ApplyStoredSettings(PropertyId nSettingsProperty)
{
    if (m_pSettings)
        ApplyFluidSynthSettings(m_pSettings.get(), nSettingsProperty);
}

int CFluidSynthRenderPlayer::GetSettingType(const char* pszName) const
{
    return m_pSettings ? fluid_settings_get_type(m_pSettings.get(), pszName) : FLUID_NO_TYPE;
}

bool CFluidSynthRenderPlayer::StartFileRender(const std::string& strFileName, const std::string& strFileType)
{
    if (!m_pSynth || m_pPlayer == nullptr || IsPlaying())
        return false;
    // The file renderer reads name and type when it is created, so they have to be set before
    // that.
    SetStringSetting("audio.driver", "file");
    SetStringSetting("audio.file.name", strFileName.c_str());
    SetStringSetting("audio.file.type", strFileType.c_str());
    PrepareFluidRenderSettings(m_pSettings.get());
    // Deleting the earlier renderer closes its file before a new one is opened.
    if (m_pRenderer != nullptr)
        delete_fluid_file_renderer(m_pRenderer);
    m_pRenderer = new_fluid_file_renderer(m_pSynth.get());
    // Starting the player produces no sound data yet; that happens in RenderBlock. If the start
    // fails, the renderer stays until Finish or the destructor deletes it.
    return m_pRenderer != nullptr && fluid_player_play(m_pPlayer) != FLUID_FAILED;
}

bool CFluidSynthRenderPlayer::RenderBlock()
{
    // The player's state is not consulted, so blocks rendered after its end still go into the
    // file, for instance to let notes die away.
    return m_pRenderer != nullptr && fluid_file_renderer_process_block(m_pRenderer) == FLUID_OK;
}

bool CFluidSynthRenderPlayer::IsPlaying() const
{
    return m_pPlayer != nullptr && fluid_player_get_status(m_pPlayer) == FLUID_PLAYER_PLAYING;
}

std::pair<int, int> CFluidSynthRenderPlayer::GetProgress() const
{
    // The total can be 0, so a caller working out a percentage has to test it before dividing.
    if (m_pPlayer == nullptr)
        return {0, 0};
    return {fluid_player_get_current_tick(m_pPlayer), fluid_player_get_total_ticks(m_pPlayer)};
}

int CFluidSynthRenderPlayer::GetPeriodSize() const
{
    int nFrames = 0;
    if (m_pSettings && fluid_settings_getint(m_pSettings.get(), "audio.period-size", &nFrames) == FLUID_FAILED)
        nFrames = 0;
    return nFrames;
}

void CFluidSynthRenderPlayer::Stop()
{
    if (m_pPlayer != nullptr)
        fluid_player_stop(m_pPlayer);
}

void CFluidSynthRenderPlayer::Finish()
{
    // Nothing renders during this wait, so the player must have reached its end or been stopped by
    // Stop before Finish is called.
    if (m_pPlayer != nullptr)
        fluid_player_join(m_pPlayer);
    m_pDriver.reset();
    if (m_pRenderer != nullptr)
        delete_fluid_file_renderer(m_pRenderer);
    // The null keeps the destructor from deleting the renderer again and makes later RenderBlock
    // calls return false.
    m_pRenderer = nullptr;
}

} // namespace qv
