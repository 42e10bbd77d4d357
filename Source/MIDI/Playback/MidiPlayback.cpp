/*
 * Runs playback for the current player and sounds preview notes. Play lets the player prepare and
 * fill its sequencer, then StartPlaying sends the port volumes and hands the sequencer's buffer to
 * the timer, whose notices come back here and go on to the player. A stop first halts the timer
 * and tells the listeners, then tells the player. Previews share the output routing but end by a
 * window timer of their own. The single playback object sits in a slot that its destructor clears;
 * the functions at the end set the system up and take it down.
 */
#include "MIDI/Playback/MidiPlayback.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiModelPlayback.h"
#include "MIDI/MidiOutputPorts.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/NativeSounds/FluidSynthDevice.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/Timer/MidiOut16.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/WinApi/MidiPorts.h"
#include "Mac/MacMFC/Windows/Timers.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qv {

namespace {

// Returns a reference so that GetMidiPlayback can fill the slot and the destructor can empty it.
CMidiPlayback*& MidiPlaybackSlot()
{
    static CMidiPlayback* s_pPlayback = nullptr;
    return s_pPlayback;
}

// What the models ask of playback: the players, the playback object and the
// built-in sound devices as they are.
class CModelPlayback : public IMidiModelPlayback {
public:
    void StopModel(CMidi* pMidi) override { OnMidiModelDestroyed(pMidi); }
    void ForgetEvent(const CMidiTrackEvent* pEvent) override { OnMidiEventRemoved(pEvent); }
    bool IsPlaying(const CMidi* pMidi) const override
    {
        const CMidiPlayback* pPlayback = FindMidiPlayback();
        return pPlayback != nullptr && pPlayback->IsPlaying() && pPlayback->GetMidi() == pMidi;
    }
    bool IsScrubbing(const CMidi* pMidi) const override
    {
        const CMidiPlayback* pPlayback = FindMidiPlayback();
        // IsPlaying comes first: it is false without a playback object, so the pointer is used
        // only when it is not null.
        return IsPlaying(pMidi) && pPlayback->GetPlayer() != nullptr && pPlayback->GetPlayer()->IsScrubMode();
    }
    bool OutputKeepsChannels() const override { return GetNativeSoundsDevice(kVstDeviceIndex) != nullptr; }
};

// Stays empty when the platform's ports did not open. ExitMidiPlayback empties it explicitly
// instead of leaving that to the destruction of statics.
std::unique_ptr<MidiPortSet>& PlatformMidiPorts()
{
    static std::unique_ptr<MidiPortSet> s_pPorts;
    return s_pPorts;
}

void RegisterNativeSoundsDevices()
{
    RegisterCustomMidiOutGetNumDevsProc16(&NativeSoundsGetNumDevs);
    RegisterCustomMidiOutGetDevCapsAProc16(&NativeSoundsGetDevCaps);
    RegisterCustomMidiOutOpenProc16(&NativeSoundsOpen);
    RegisterCustomMidiOutCloseProc16(&NativeSoundsClose);
    RegisterCustomMidiOutResetProc16(&NativeSoundsReset);
    RegisterCustomMidiOutShortMsgProc16(&NativeSoundsShortMsg);
    RegisterCustomMidiOutGetVolumeProc16(&NativeSoundsGetVolume);
    RegisterCustomMidiOutSetVolumeProc16(&NativeSoundsSetVolume);
}

// The entries "1 A" and "2 B" become "1 A, 2 B"; an empty list becomes "none".
std::string JoinedOutputNames(const std::vector<std::string>& names)
{
    std::string strText;
    for (const std::string& strName : names)
        strText += (strText.empty() ? "" : ", ") + strName;
    return strText.empty() ? std::string("none") : strText;
}

} // namespace

CMidiPlayback::CMidiPlayback() = default;

CMidiPlayback::~CMidiPlayback()
{
    Stop();
    ForgetTimer16Window(this);
    // A player whose model is gone has no other owner. One whose model lives stays in the map of
    // players and is deleted when that model goes.
    if (m_pPlayer != nullptr && m_pPlayer->GetMidi() == nullptr)
        delete m_pPlayer;
    m_pPlayer = nullptr;
    StopPreviewEvent();
    if (GetNotePreviewPlayer() == this)
        SetNotePreviewPlayer(nullptr);
    if (MidiPlaybackSlot() == this)
        MidiPlaybackSlot() = nullptr;
}

void CMidiPlayback::PlayNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags)
{
    // The old preview ends even when the checks below return without sounding a new one.
    StopPreviewEvent();
    const bool bHold = nFlags != 0;
    if (nTicks <= 0 && !bHold)
        return;
    if (nPitch < 0 || nPitch > 127)
        return;
    int nPort = kDefaultPreviewPort;
    int nChannel = 0;
    if (pInstrument != nullptr) {
        // A port of 0 or out of range keeps the default port.
        if (pInstrument->GetPort() > 0 && pInstrument->GetPort() < kTimer16PortCount)
            nPort = pInstrument->GetPort();
        // Channels count from 0 here, so 9 is the percussion channel that General MIDI numbers 10.
        nChannel = pInstrument->IsPercussion() ? 9 : pInstrument->GetChannel() & 0x0F;
    }
    // The port is in the top byte, status and channel in the lowest, the data bytes between. Pitch
    // 60 on port 1, channel 0 gives the note-on 0x01553C90 and the note-off 0x01003C80.
    const DWORD dwAddress = DWORD(nPort) << 24 | DWORD(nChannel);
    // The program change goes out before the note-on so that the note already sounds with it.
    if (pInstrument != nullptr && pInstrument->HasOwnProgram() && !pInstrument->IsPercussion())
        SendShortMessage(dwAddress | 0xC0 | DWORD(pInstrument->GetProgramByte() & 0x7F) << 8);
    SendShortMessage(dwAddress | 0x90 | DWORD(nPitch) << 8 | DWORD(kPreviewVelocity) << 16);
    // The status bit 0x80 keeps this word from being 0, which is why 0 can mean that no preview
    // sounds.
    m_dwPreviewNoteOff = dwAddress | 0x80 | DWORD(nPitch) << 8;
    if (!bHold) {
        // 120 ticks give 120 * 500000 / 120 / 1000 = 500 ms. The product is 64-bit because 5000
        // ticks would already overflow an int, and the timer gets at least 1 ms.
        const long long nMs = (long long)nTicks * kPreviewMicrosecondsPerQuarter / kPreviewTicksPerQuarter / 1000;
        SetTimer(kPreviewTimer, UINT(std::max(1LL, nMs)), nullptr);
    }
}

void CMidiPlayback::StopPreviewEvent()
{
    KillTimer(kPreviewTimer);
    if (m_dwPreviewNoteOff == 0)
        return;
    const DWORD dwNoteOff = m_dwPreviewNoteOff;
    // Cleared before the send, so a second call finds nothing left to end.
    m_dwPreviewNoteOff = 0;
    SendShortMessage(dwNoteOff);
}

void CMidiPlayback::SendShortMessage(DWORD dwMessage)
{
    MidiMessage16(dwMessage, GetEnabledPorts16());
}

void CMidiPlayback::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kPreviewTimer) {
        StopPreviewEvent();
        return;
    }
    CWnd::OnTimer(nIDEvent);
}

// ------------------------------------------------------------- transport

void CMidiPlayback::Play()
{
    if (m_pPlayer == nullptr || m_pPlayer->GetMidi() == nullptr)
        return;
    StopPreviewEvent();
    // Set before PrepareStart because Stop and the player's IsPlaying depend on it: otherwise an
    // end reached during the first fill would be ignored.
    m_bPlaying = true;
    m_pPlayer->PrepareStart();
    if (!m_bPlaying)
        return; // the fill found nothing and playback already ended
    // The timer starts one tick before the position but not below 0: position 480 starts at 479,
    // position 0 at 0.
    const int nTick = std::max(m_pPlayer->GetCurrentTick() - 1, 0);
    if (!(m_pPlayer->IsScrubMode() ? StartScrub(nTick) : Start(nTick))) {
        // StartPlaying has already called StopPlaying, so Stop would return at once here; the
        // player is told directly.
        m_pPlayer->OnStopped();
        m_pPlayer->Rewind();
    }
}

bool CMidiPlayback::Start(int nTick)
{
    return StartPlaying(nTick, false);
}

bool CMidiPlayback::StartScrub(int nTick)
{
    return StartPlaying(nTick, true);
}

bool CMidiPlayback::StartPlaying(int nTick, bool bScrub)
{
    CMidiSequencer* pSequencer = m_pPlayer != nullptr ? m_pPlayer->GetSequencer() : nullptr;
    CMidi* pMidi = GetMidi();
    if (pSequencer == nullptr || pMidi == nullptr) {
        // Clears the playing flag that Play has set and lets the listeners hear of a stop.
        StopPlaying();
        return false;
    }
    const DWORD dwMask = pSequencer->GetPortMask();
    EnableSound16(dwMask);
    for (int nPort = 1; nPort < kTimer16PortCount; ++nPort) {
        // Bit n of the mask stands for port n, so a mask of 6 selects ports 1 and 2. The model
        // counts its port volumes from 0, hence nPort - 1 below.
        if ((dwMask >> nPort & 1) == 0)
            continue;
        const DWORD dwLeft = DWORD(pMidi->GetPortVolumeLeft(nPort - 1));
        const DWORD dwRight = DWORD(pMidi->GetPortVolumeRight(nPort - 1));
        MidiMessage16(MakeCommand16(0x83, DWORD(nPort), dwLeft), 0);
        MidiMessage16(MakeCommand16(0x84, DWORD(nPort), dwRight), 0);
        // The louder side as a percentage: left 32768 and right 16384 give 32768 * 100 / 65535 =
        // 50.
        MidiMessage16(MakeCommand16(0x85, DWORD(nPort), std::max(dwLeft, dwRight) * 100 / 65535), 0);
    }
    // Taken from the first system of the first part at the starting tempo; both stay 0 when there
    // is no such system.
    int nMeasureMs = 0;
    int nBeatMs = 0;
    if (const CMidiPart* pPart = pMidi->GetPart(0); pPart != nullptr && pPart->GetFirstSystem() != nullptr) {
        const CMidiSystem* pSystem = pPart->GetFirstSystem();
        nMeasureMs = m_pPlayer->TicksToMs(pSystem->GetLength());
        nBeatMs = m_pPlayer->TicksToMs(pSystem->GetTicksPerBeat());
    }
    const auto start = bScrub ? &SetTimerData16 : &StartTimer16;
    m_bPlaying = start(1, nMeasureMs, nBeatMs, kTimer16NoTime, nTick, this, pSequencer->GetBuffer(), 0, dwMask) != 0;
    if (!bScrub) {
        // The loop runs over a copy, so a listener may add or remove entries during the call.
        // After a failed start the listeners hear OnPlaybackStarted with false and then
        // OnPlaybackStopped.
        for (CMidiPlaybackListener* pListener : std::vector(m_listeners))
            pListener->OnPlaybackStarted(m_bPlaying);
    }
    if (!m_bPlaying)
        StopPlaying();
    return m_bPlaying;
}

void CMidiPlayback::StopPlaying()
{
    StopTimer16();
    AllNotesOff16();
    // Cleared before the listeners are told, so one that asks IsPlaying gets false. The player is
    // not told here; that is left to the callers.
    m_bPlaying = false;
    for (CMidiPlaybackListener* pListener : std::vector(m_listeners))
        pListener->OnPlaybackStopped();
}

void CMidiPlayback::Stop()
{
    if (!m_bPlaying)
        return;
    // The timer must stop before OnStopped resets the sequencer, whose buffer the timer was given.
    StopPlaying();
    if (m_pPlayer != nullptr)
        m_pPlayer->OnStopped();
}

void CMidiPlayback::SetPlayer(CMidiPlayer* pPlayer)
{
    // Setting the current player again neither stops nor attaches it, and must not reach the
    // delete below.
    if (pPlayer == m_pPlayer)
        return;
    if (m_bPlaying) {
        StopPlaying();
        if (m_pPlayer != nullptr)
            m_pPlayer->OnStopped();
    }
    if (m_pPlayer != nullptr && m_pPlayer->GetMidi() == nullptr)
        delete m_pPlayer;
    m_pPlayer = pPlayer;
    if (m_pPlayer != nullptr)
        m_pPlayer->Attach();
}

CMidi* CMidiPlayback::GetMidi() const
{
    return m_pPlayer != nullptr ? m_pPlayer->GetMidi() : nullptr;
}

void CMidiPlayback::GoToTime(int nTick)
{
    if (m_bPlaying && m_pPlayer != nullptr && m_pPlayer->GetSequencer() != nullptr)
        GoToTime16(nTick, this, m_pPlayer->GetSequencer()->GetBuffer(), 0);
}

void CMidiPlayback::AddListener(CMidiPlaybackListener* pListener)
{
    // Duplicates are not filtered: a listener added twice is told twice, and RemoveListener takes
    // out both entries.
    m_listeners.push_back(pListener);
}

void CMidiPlayback::RemoveListener(CMidiPlaybackListener* pListener)
{
    std::erase(m_listeners, pListener);
}

void CMidiPlayback::NotifyPosition(CMidiPlayer* pPlayer)
{
    for (CMidiPlaybackListener* pListener : std::vector(m_listeners))
        pListener->OnPlaybackPosition(pPlayer);
}

BOOL CMidiPlayback::OnPeriod(int nTick)
{
    if (m_pPlayer != nullptr)
        m_pPlayer->OnPeriod(nTick);
    return TRUE;
}

BOOL CMidiPlayback::OnTakenEvent(int nTick, void* pData)
{
    if (m_pPlayer != nullptr)
        m_pPlayer->OnTakenEvent(nTick, pData);
    return TRUE;
}

BOOL CMidiPlayback::OnBufferEmpty()
{
    // The player decides whether to refill or to end; without one nothing can refill the buffer,
    // so playback stops.
    if (m_pPlayer != nullptr)
        m_pPlayer->OnBufferEmpty();
    else if (m_bPlaying)
        StopPlaying();
    return TRUE;
}

CMidiPlayback* FindMidiPlayback()
{
    return MidiPlaybackSlot();
}

CMidiPlayback* GetMidiPlayback()
{
    if (MidiPlaybackSlot() == nullptr) {
        InstallModelPlayback();
        MidiPlaybackSlot() = new CMidiPlayback;
    }
    return MidiPlaybackSlot();
}

void DeleteMidiPlayback()
{
    // The slot still holds the object while its destructor stops playback, and is empty
    // afterwards, so a second call does nothing.
    delete MidiPlaybackSlot();
}

void StartScrubbing(CMidi* pMidi)
{
    CMidiPlayer* pPlayer = CMidiPlayer::ForModel(pMidi);
    CMidiPlayback* pPlayback = GetMidiPlayback();
    pPlayback->SetPlayer(pPlayer);
    // Must follow SetPlayer and precede Play: stopping a player clears its scrub mode, and Play
    // chooses the kind of start by it. The model must not be null, as ForModel would then give no
    // player.
    pPlayer->SetScrubMode(true);
    pPlayback->Play();
}

void InstallModelPlayback()
{
    // Never destroyed: a model that outlives the statics at exit still asks.
    static CModelPlayback* const s_pModelPlayback = new CModelPlayback;
    SetMidiModelPlayback(s_pModelPlayback);
}

void InitMidiPlayback(CWnd* pWindow)
{
    auto pPorts = std::make_unique<MidiPortSet>();
    if (pPorts->CreatePorts()) {
        PlatformMidiPorts() = std::move(pPorts);
    } else {
        // The back end has logged why (no sequencer device, as on a machine
        // without sound hardware).
        LOG(WARNING) << "No platform MIDI ports: the MIDI system did not open";
    }
    RegisterNativeSoundsDevices();
    // The playback timer runs on the window layer's multimedia timer.
    InstallMultimediaTimerHooks();
    InitializeDll16(pWindow);
    RouteFluidSynthLog();

    std::vector<std::string> outputs;
    for (const CMidiPortInfo& port : BuildPortList())
        outputs.push_back(std::to_string(port.GetPortNumber()) + " " + port.GetCaps().szPname);
    LOG(INFO) << "MIDI output ports: " << JoinedOutputNames(outputs);
    LOG(INFO) << "FluidSynth audio drivers: " << JoinedOutputNames(GetFluidSynthAudioDrivers());
    SetNotePreviewPlayer(GetMidiPlayback());
}

void ExitMidiPlayback()
{
    // The playback object goes first, since its destructor still sends a stop and a note-off to
    // the outputs; the ports and devices it uses are closed after it.
    DeleteMidiPlayback();
    DisableSound16();
    CloseNativeSoundsDevices();
    PlatformMidiPorts().reset();
}

} // namespace qv
