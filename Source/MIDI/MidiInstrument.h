// CMidiInstrument: how one voice of a staff sounds: output port and
// channel, program and transposition (each may follow the staff's
// instrument template), volume and pan (each remembered only once set), and
// the mute and solo state of the mixer. An instrument knows the staff and
// voice that play through it; the staff keeps the other side of that link.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CMidiInstrumentList;
class CMidiTrack;
class CMidiTrackEvent;
class CStaff;

class CMidiInstrument {
public:
    // Program and transposition values that mean "as the staff's template".
    static constexpr int kFollowProgram = 255;
    static constexpr int kFollowTransposition = 100;
    static constexpr int kDefaultVolume = 100;
    static constexpr int kDefaultPan = 64;

    // Private output words: the transposition and the flags.
    static constexpr DWORD kTranspositionWord = 0x82;
    static constexpr DWORD kFlagsWord = 0x81;
    static constexpr int kFlagPanSet = 4;
    static constexpr int kFlagVolumeSet = 2;
    static constexpr int kFlagMuted = 128;

    CMidiInstrument() = default;

    // The object id by which undo steps name the instrument (0: none yet).
    int GetId() const { return m_nId; }
    void SetId(int nId) { m_nId = nId; }

    int GetPort() const { return m_nPort; }
    void SetPort(int nPort) { m_nPort = nPort; }
    int GetChannel() const { return m_nChannel; }
    void SetChannel(int nChannel) { m_nChannel = BYTE(nChannel); }
    bool IsChannelLocked() const { return m_bChannelLocked; }
    void SetChannelLocked(bool bLocked) { m_bChannelLocked = bLocked; }
    // With a staff, the percussion flag of its instrument template; without
    // (or without a template), the own flag.
    bool IsPercussion() const;
    bool IsOwnPercussion() const { return m_bPercussion; }
    void SetPercussion(bool bPercussion) { m_bPercussion = bPercussion; }
    // The set-up drum patterns play with: named "Percussion", a percussion
    // instrument of program and transposition 0.
    void SetUpForDrumPatterns();

    // The program that sounds: the own one, else the staff template's, else 0.
    int GetProgram() const;
    // The transposition that sounds: the own one, else the staff
    // template's, else 0.
    int GetTransposition() const;

    // How many channel events (notes included) and how many notes play
    // through the instrument; the events keep them. A count that leaves or
    // reaches 0 marks the instrument for the next channel assignment.
    void AddEventUse(bool bNote);
    void ReleaseEventUse(bool bNote);
    int GetEventCount() const { return m_nEventCount; }
    int GetNoteCount() const { return m_nNoteCount; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool bChanged) { m_bChanged = bChanged; }

    // The stored program byte: kFollowProgram when the voice plays the
    // template's program.
    int GetProgramByte() const { return m_nProgram; }
    void SetProgram(int nProgram) { m_nProgram = BYTE(nProgram); }
    bool HasOwnProgram() const { return m_nProgram != kFollowProgram; }
    // The stored transposition: kFollowTransposition when it follows the template.
    int GetTranspositionValue() const { return m_nTransposition; }
    void SetTransposition(int nSemitones) { m_nTransposition = nSemitones; }
    bool HasOwnTransposition() const { return m_nTransposition != kFollowTransposition; }

    // The program in force at the playback position (255 none); the current
    // program answers GetProgram while there is none.
    int GetCurrentProgram() const;
    void SetCurrentProgram(int nProgram);

    // 0 to 127; setting marks the value as the instrument's own and, for a
    // sounding instrument, the state of its channel.
    int GetVolume() const { return m_nVolume; }
    void SetVolume(int nVolume);
    bool IsVolumeSet() const { return m_bVolumeSet; }
    int GetPan() const { return m_nPan; }
    void SetPan(int nPan);
    bool IsPanSet() const { return m_bPanSet; }
    // Takes program, volume, pan and transposition from the state of its
    // channel (the set flags stay).
    void LoadFromChannelState(int nProgram, int nVolume, int nPan, int nTransposition);

    // What the track's events of this instrument at or before the tick
    // set: the program of the last program change that does not follow its
    // instrument (none: 255), the coarse value of the last pan (64) and
    // volume (100) controller. Pan and volume reach a sounding channel and
    // are no longer the instrument's own. The track may be null.
    void RefreshProgram(const CMidiTrack* pTrack, int nTick);
    void RefreshPan(const CMidiTrack* pTrack, int nTick);
    void RefreshVolume(const CMidiTrack* pTrack, int nTick);

    // Mute and solo act on channels: while the list has a solo instrument,
    // every instrument on another port or channel is muted; muting mutes
    // every instrument of the list on the same port and channel.
    bool IsMuted() const;
    void SetMute(bool bMute);
    bool IsSoloed() const;
    // The stored flags as the staff's file keeps them.
    bool IsOwnMuted() const { return m_bMute; }
    bool IsSolo() const { return m_bSolo; }
    void SetSolo(bool bSolo);
    // True for null or an instrument on the same port and channel.
    bool IsSameChannel(const CMidiInstrument* pOther) const;

    // With a staff, the staff's name; without, the own name.
    CString GetName() const;
    const CString& GetOwnName() const { return m_strName; }
    void SetOwnName(const CString& strName) { m_strName = strName; }

    // ---- output (through the channel map's output, to its selected ports)
    // Reset controllers, program, transposition word, pan, volume, flags word.
    void SendSetup() const;
    void SendFlags() const;
    void SendAllNotesOff() const;
    void SendSustainOff() const;
    // 4 pan set, 2 volume set, 128 muted.
    int GetFlags() const;
    // kind << 24 | port << 16 | channel << 12 | the value's low 12 bits.
    DWORD MakeOutputWord(DWORD dwKind, int nValue) const;

    // A free instrument (no list, no staff) that sounds as this one does:
    // same id, voice index, port, channel and lock, and the program,
    // transposition, percussion flag and name resolved from the staff's
    // template; pan, volume and the mixer state as a new instrument's.
    CMidiInstrument* Clone() const;

    // The list that owns the instrument, null for one its staff owns.
    CMidiInstrumentList* GetList() const { return m_pList; }

    // The staff and voice that play through the instrument (null and -1
    // when it is free). Only the staff's voice setter calls BindStaff, so
    // that both sides always agree.
    CStaff* GetStaff() const { return m_pStaff; }
    int GetVoice() const { return m_nVoice; }
    void BindStaff(CStaff* pStaff, int nVoice);

    // Whether an instrument list owns the instrument; a staff destroys a
    // free instrument it leaves.
    bool IsInList() const { return m_pList != nullptr; }

private:
    friend class CMidiInstrumentList;
    void SendControl(int nController, int nValue) const;
    // The last event of the track at or before the tick with the status and
    // type that plays through this instrument.
    const CMidiTrackEvent* FindOwnEventBefore(const CMidiTrack* pTrack, int nTick, int nStatus, int nType) const;

    CMidiInstrumentList* m_pList = nullptr;
    CString m_strName;
    BYTE m_nCurrentProgram = kFollowProgram;
    int m_nId = 0;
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
    int m_nEventCount = 0;
    int m_nNoteCount = 0;
    bool m_bChanged = false;
    CStaff* m_pStaff = nullptr;
    int m_nVoice = -1;
};

} // namespace qv
