// CMidiInstrument: how one voice of a staff sounds: output port and
// channel, program and transposition (each may follow the staff's
// instrument template), volume and pan (each remembered only once set), and
// the mute and solo state of the mixer. An instrument knows the staff and
// voice that play through it; the staff keeps the other side of that link.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CStaff;

class CMidiInstrument {
public:
    // Program and transposition values that mean "as the staff's template".
    static constexpr int kFollowProgram = 255;
    static constexpr int kFollowTransposition = 100;
    static constexpr int kDefaultVolume = 100;
    static constexpr int kDefaultPan = 64;

    CMidiInstrument() = default;

    int GetPort() const { return m_nPort; }
    void SetPort(int nPort) { m_nPort = nPort; }
    int GetChannel() const { return m_nChannel; }
    void SetChannel(int nChannel) { m_nChannel = BYTE(nChannel); }
    bool IsChannelLocked() const { return m_bChannelLocked; }
    void SetChannelLocked(bool bLocked) { m_bChannelLocked = bLocked; }
    bool IsPercussion() const { return m_bPercussion; }
    void SetPercussion(bool bPercussion) { m_bPercussion = bPercussion; }

    // The stored program byte: kFollowProgram when the voice plays the
    // template's program.
    int GetProgramByte() const { return m_nProgram; }
    void SetProgram(int nProgram) { m_nProgram = BYTE(nProgram); }
    bool HasOwnProgram() const { return m_nProgram != kFollowProgram; }
    // The stored transposition: kFollowTransposition when it follows the template.
    int GetTranspositionValue() const { return m_nTransposition; }
    void SetTransposition(int nSemitones) { m_nTransposition = nSemitones; }
    bool HasOwnTransposition() const { return m_nTransposition != kFollowTransposition; }

    // 0 to 127; setting marks the value as the instrument's own.
    int GetVolume() const { return m_nVolume; }
    void SetVolume(int nVolume);
    bool IsVolumeSet() const { return m_bVolumeSet; }
    int GetPan() const { return m_nPan; }
    void SetPan(int nPan);
    bool IsPanSet() const { return m_bPanSet; }

    // Without an instrument list the mixer state is the instrument's own.
    bool IsMuted() const { return m_bMute; }
    void SetMute(bool bMute) { m_bMute = bMute; }
    bool IsSolo() const { return m_bSolo; }
    void SetSolo(bool bSolo) { m_bSolo = bSolo; }

    // The staff and voice that play through the instrument (null and -1
    // when it is free). Only the staff's voice setter calls BindStaff, so
    // that both sides always agree.
    CStaff* GetStaff() const { return m_pStaff; }
    int GetVoice() const { return m_nVoice; }
    void BindStaff(CStaff* pStaff, int nVoice);

    // Whether an instrument list owns the instrument; a staff destroys a
    // free instrument it leaves.
    bool IsInList() const { return m_bInList; }

private:
    int m_nPort = 0;
    BYTE m_nChannel = 0;
    bool m_bChannelLocked = false;
    bool m_bPercussion = false;
    BYTE m_nProgram = kFollowProgram;
    int m_nTransposition = kFollowTransposition;
    int m_nVolume = kDefaultVolume;
    int m_nPan = kDefaultPan;
    bool m_bVolumeSet = false;
    bool m_bPanSet = false;
    bool m_bMute = false;
    bool m_bSolo = false;
    bool m_bInList = false;
    CStaff* m_pStaff = nullptr;
    int m_nVoice = -1;
};

} // namespace qv
