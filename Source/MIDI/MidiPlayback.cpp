/*
 * Sounds one preview note at a time through the 16-bit MIDI output. PlayNote ends the previous
 * preview, sends the note-on and stores the matching note-off, which StopPreviewEvent sends later,
 * on the timer or on request. A single object, held in a static slot, is created on first request
 * and empties the slot when destroyed.
 */
#include "MIDI/MidiPlayback.h"

#include "MIDI/MidiInstrument.h"
#include "MIDI/Timer/MidiOut16.h"

namespace qv {

namespace {

CMidiPlayback*& MidiPlaybackSlot()
{
    static CMidiPlayback* s_pPlayback = nullptr;
    return s_pPlayback;
}

} // namespace

CMidiPlayback::CMidiPlayback() = default;

CMidiPlayback::~CMidiPlayback()
{
    StopPreviewEvent();
    if (GetNotePreviewPlayer() == this)
        SetNotePreviewPlayer(nullptr);
    if (MidiPlaybackSlot() == this)
        MidiPlaybackSlot() = nullptr;
}

void CMidiPlayback::PlayNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags)
{
    // Comes before the checks, so even a rejected pitch or length silences the previous preview.
    StopPreviewEvent();
    const bool bHold = nFlags != 0;
    if (nTicks <= 0 && !bHold)
        return;
    if (nPitch < 0 || nPitch > 127)
        return;
    int nPort = kDefaultPreviewPort;
    int nChannel = 0;
    if (pInstrument != nullptr) {
        if (pInstrument->GetPort() > 0 && pInstrument->GetPort() < kTimer16PortCount)
            nPort = pInstrument->GetPort();
        nChannel = pInstrument->IsPercussion() ? 9 : pInstrument->GetChannel() & 0x0F;
    }
    // The port fills the top byte and the channel the low four bits; port 1, channel 9, pitch 60
    // gives the note-on 0x01553C99.
    const DWORD dwAddress = DWORD(nPort) << 24 | DWORD(nChannel);
    if (pInstrument != nullptr && pInstrument->HasOwnProgram() && !pInstrument->IsPercussion())
        SendShortMessage(dwAddress | 0xC0 | DWORD(pInstrument->GetProgramByte() & 0x7F) << 8);
    SendShortMessage(dwAddress | 0x90 | DWORD(nPitch) << 8 | DWORD(kPreviewVelocity) << 16);
    m_dwPreviewNoteOff = dwAddress | 0x80 | DWORD(nPitch) << 8;
    if (!bHold) {
        // 60 ticks give 250 ms; the product is 64-bit because 4295 ticks would already overflow an
        // int.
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
    // Cleared before sending, so a nested call cannot send the note-off twice.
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

CMidiPlayback* GetMidiPlayback()
{
    if (MidiPlaybackSlot() == nullptr)
        MidiPlaybackSlot() = new CMidiPlayback;
    return MidiPlaybackSlot();
}

void DeleteMidiPlayback()
{
    delete MidiPlaybackSlot();
}

} // namespace qv
