/*
 * Resolves how an instrument sounds and sends that state out as MIDI messages. Stored values pass
 * through the getters, which fill in whatever follows the staff's template, before they are cloned
 * or sent. Setters and refreshes change the stored values first and then inform the channel map if
 * one exists, while the send methods use the map without that check. Mute and solo are worked out
 * per port and channel through the owning list, and an instrument without a list has just its own
 * mute flag.
 */
#include "MIDI/MidiInstrument.h"

#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"

#include "Score/InstrumentTemplates.h"
#include "Score/Staff.h"

#include <algorithm>

namespace qv {

namespace {

// The staff's instrument template, null without staff or template.
const InstrumentTemplate* InstrumentStaffTemplate(const CStaff* pStaff)
{
    // A template index outside the set, negative ones included, counts as having no template, so
    // the callers fall back on their defaults.
    const CInstrumentTemplateSet* pSet = pStaff != nullptr ? pStaff->GetTemplateSet() : nullptr;
    if (pSet == nullptr || pStaff->GetTemplate() < 0 || pStaff->GetTemplate() >= pSet->GetCount())
        return nullptr;
    return &pSet->GetTemplate(pStaff->GetTemplate());
}

} // namespace

int CMidiInstrument::GetProgram() const
{
    if (HasOwnProgram())
        return m_nProgram;
    const InstrumentTemplate* pTemplate = InstrumentStaffTemplate(m_pStaff);
    return pTemplate != nullptr ? pTemplate->program : 0;
}

int CMidiInstrument::GetTransposition() const
{
    if (HasOwnTransposition())
        return m_nTransposition;
    const InstrumentTemplate* pTemplate = InstrumentStaffTemplate(m_pStaff);
    return pTemplate != nullptr ? pTemplate->transposition : 0;
}

bool CMidiInstrument::IsPercussion() const
{
    const InstrumentTemplate* pTemplate = InstrumentStaffTemplate(m_pStaff);
    // Here the template wins over the own flag, the reverse of program and transposition: a
    // template without percussion gives false even if m_bPercussion is true.
    return pTemplate != nullptr ? pTemplate->percussion != 0 : m_bPercussion;
}

CString CMidiInstrument::GetName() const
{
    return m_pStaff != nullptr ? m_pStaff->GetName() : m_strName;
}

CMidiInstrument* CMidiInstrument::Clone() const
{
    auto* pCopy = new CMidiInstrument;
    pCopy->m_nId = m_nId;
    pCopy->m_nVoice = m_nVoice;
    pCopy->m_nPort = m_nPort;
    pCopy->m_nChannel = m_nChannel;
    pCopy->m_bChannelLocked = m_bChannelLocked;
    // The copy has no staff to follow, so it stores resolved values: a followed template program
    // of 40 is stored as 40, not as 255.
    pCopy->m_nProgram = BYTE(GetProgram());
    pCopy->m_nTransposition = GetTransposition();
    pCopy->m_bPercussion = IsPercussion();
    pCopy->m_strName = GetName();
    return pCopy;
}

void CMidiInstrument::AddEventUse(bool bNote)
{
    // The test sees the count before the increment, so only the step from 0 to 1 marks a change. A
    // note raises both counts.
    if (m_nEventCount++ == 0)
        m_bChanged = true;
    if (bNote && m_nNoteCount++ == 0)
        m_bChanged = true;
}

void CMidiInstrument::ReleaseEventUse(bool bNote)
{
    // A count already at 0 stays there and marks nothing, so the counts cannot go negative.
    if (m_nEventCount > 0 && --m_nEventCount == 0)
        m_bChanged = true;
    if (bNote && m_nNoteCount > 0 && --m_nNoteCount == 0)
        m_bChanged = true;
}

int CMidiInstrument::GetCurrentProgram() const
{
    return m_nCurrentProgram != kFollowProgram ? m_nCurrentProgram : GetProgram();
}

// The channel map learns the values of sounding instruments only; no
// instrument sounds before the map exists, so an edit made before (a score
// being read) does not create it.
void CMidiInstrument::SetCurrentProgram(int nProgram)
{
    m_nCurrentProgram = BYTE(nProgram);
    // The map gets the resolved program: after a call with 255 it is told what GetProgram returns.
    if (HasMidiChannelMap())
        GetMidiChannelMap()->SetChannelProgram(GetCurrentProgram(), this);
}

void CMidiInstrument::SetVolume(int nVolume)
{
    m_nVolume = std::clamp(nVolume, 0, 127);
    m_bVolumeSet = true;
    if (HasMidiChannelMap())
        GetMidiChannelMap()->SetChannelVolume(m_nVolume, this);
}

void CMidiInstrument::SetPan(int nPan)
{
    m_nPan = std::clamp(nPan, 0, 127);
    m_bPanSet = true;
    if (HasMidiChannelMap())
        GetMidiChannelMap()->SetChannelPan(m_nPan, this);
}

void CMidiInstrument::LoadFromChannelState(int nProgram, int nVolume, int nPan, int nTransposition)
{
    m_nCurrentProgram = BYTE(nProgram);
    m_nVolume = nVolume;
    m_nPan = nPan;
    // A transposition equal to the template's is stored as following it, so a later change of
    // template still takes effect. With -2 in both, 100 is stored; without a template, -2 is
    // stored.
    const InstrumentTemplate* pTemplate = InstrumentStaffTemplate(m_pStaff);
    m_nTransposition = pTemplate != nullptr && pTemplate->transposition == nTransposition ? kFollowTransposition
                                                                                            : nTransposition;
}

const CMidiTrackEvent* CMidiInstrument::FindOwnEventBefore(const CMidiTrack* pTrack, int nTick, int nStatus,
                                                           int nType) const
{
    if (pTrack == nullptr)
        return nullptr;
    // The search bound is one past the tick so that an event exactly at the tick counts. The loop
    // then steps back over events that play through other instruments on the same track.
    const CMidiTrackEvent* pEvent = pTrack->FindLastEventBefore(nTick + 1, nStatus, nType);
    for (; pEvent != nullptr; pEvent = pTrack->FindPrevEventOf(pEvent, nStatus, nType)) {
        const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
        if (pChannelEvent != nullptr && pChannelEvent->GetInstrument() == this)
            return pEvent;
    }
    return nullptr;
}

void CMidiInstrument::RefreshProgram(const CMidiTrack* pTrack, int nTick)
{
    // Cleared first, so that finding no change leaves the template or own program in force. The
    // instrument's latest change decides alone: if it follows the instrument, no earlier change is
    // looked for.
    m_nCurrentProgram = kFollowProgram;
    const auto* pChange = dynamic_cast<const CMidiProgramChange*>(FindOwnEventBefore(pTrack, nTick, 0xC0, 0));
    if (pChange != nullptr && !pChange->FollowsInstrument())
        m_nCurrentProgram = BYTE(pChange->GetProgram());
}

void CMidiInstrument::RefreshPan(const CMidiTrack* pTrack, int nTick)
{
    const auto* pPan = dynamic_cast<const CMidiControlEvent*>(FindOwnEventBefore(pTrack, nTick, 0xB0, 10));
    m_nPan = pPan != nullptr ? pPan->GetCoarseValue() : kDefaultPan;
    if (HasMidiChannelMap())
        GetMidiChannelMap()->SetChannelPan(m_nPan, this);
    // The value now comes from the track or the default, so GetFlags stops reporting it as set.
    m_bPanSet = false;
}

void CMidiInstrument::RefreshVolume(const CMidiTrack* pTrack, int nTick)
{
    const auto* pVolume = dynamic_cast<const CMidiControlEvent*>(FindOwnEventBefore(pTrack, nTick, 0xB0, 7));
    m_nVolume = pVolume != nullptr ? pVolume->GetCoarseValue() : kDefaultVolume;
    m_bVolumeSet = false;
    if (HasMidiChannelMap())
        GetMidiChannelMap()->SetChannelVolume(m_nVolume, this);
}

bool CMidiInstrument::IsMuted() const
{
    const CMidiInstrument* pSolo = m_pList != nullptr ? m_pList->GetSolo() : nullptr;
    // While the list has a solo, the stored mute flags are not consulted: a muted instrument on
    // the soloed channel is heard, and an unmuted one elsewhere is silent.
    if (pSolo != nullptr)
        return !IsSameChannel(pSolo);
    return m_bMute;
}

void CMidiInstrument::SetMute(bool bMute)
{
    m_bMute = bMute;
    if (m_pList == nullptr)
        return;
    for (CMidiInstrument* pOther : m_pList->GetInstruments())
        if (IsSameChannel(pOther))
            pOther->m_bMute = bMute;
}

bool CMidiInstrument::IsSoloed() const
{
    const CMidiInstrument* pSolo = m_pList != nullptr ? m_pList->GetSolo() : nullptr;
    // The null test is needed because IsSameChannel answers true for null, which would make every
    // instrument soloed when there is no solo.
    return pSolo != nullptr && IsSameChannel(pSolo);
}

void CMidiInstrument::SetSolo(bool bSolo)
{
    m_bSolo = bSolo;
    if (m_pList == nullptr)
        return;
    // Any instrument on the soloed channel can end the solo; switching it off on another channel
    // leaves the list's solo in place.
    if (bSolo)
        m_pList->SetSolo(this);
    else if (m_pList->GetSolo() != nullptr && IsSameChannel(m_pList->GetSolo()))
        m_pList->SetSolo(nullptr);
}

bool CMidiInstrument::IsSameChannel(const CMidiInstrument* pOther) const
{
    return pOther == nullptr || (pOther->m_nChannel == m_nChannel && pOther->m_nPort == m_nPort);
}

int CMidiInstrument::GetFlags() const
{
    // Uses the effective mute, so a solo on another channel sets 128 too. Pan set and muted
    // together give 4 + 128 = 132.
    return (m_bPanSet ? kFlagPanSet : 0) | (m_bVolumeSet ? kFlagVolumeSet : 0) | (IsMuted() ? kFlagMuted : 0);
}

DWORD CMidiInstrument::MakeOutputWord(DWORD dwKind, int nValue) const
{
    // A negative value keeps its low 12 bits: kind 0x82, port 1, channel 9 and value -2 give
    // 0x82019FFE.
    return dwKind << 24 | (DWORD(m_nPort) & 0x7F) << 16 | (DWORD(m_nChannel) & 0x0F) << 12 | (DWORD(nValue) & 0xFFF);
}

// Channel messages go to the selected ports, addressed as an event of the
// instrument would be: status and channel, the port in bits 24-31.
void CMidiInstrument::SendControl(int nController, int nValue) const
{
    // Port 1, channel 2, controller 7 and value 100 make the word 0x016407B2.
    const DWORD dwStatus = 0xB0 | (DWORD(m_nChannel) & 0x0F) | (DWORD(m_nPort) & 0xFF) << 24;
    CMidiChannelMap* pMap = GetMidiChannelMap();
    pMap->Send(dwStatus | DWORD(nController & 0x7F) << 8 | DWORD(nValue & 0x7F) << 16, pMap->GetSelectedPorts());
}

void CMidiInstrument::SendSetup() const
{
    CMidiChannelMap* pMap = GetMidiChannelMap();
    const DWORD dwAddress = (DWORD(m_nChannel) & 0x0F) | (DWORD(m_nPort) & 0xFF) << 24;
    // Controller 121 resets the channel's controllers, so it must precede the pan and volume sent
    // below.
    SendControl(121, 0);
    pMap->Send(dwAddress | 0xC0 | DWORD(GetCurrentProgram() & 0x7F) << 8, pMap->GetSelectedPorts());
    pMap->Send(MakeOutputWord(kTranspositionWord, GetTransposition()), pMap->GetSelectedPorts());
    SendControl(10, m_nPan);
    SendControl(7, m_nVolume);
    SendFlags();
}

void CMidiInstrument::SendFlags() const
{
    GetMidiChannelMap()->Send(MakeOutputWord(kFlagsWord, GetFlags()), 0);
}

void CMidiInstrument::SendAllNotesOff() const
{
    SendControl(123, 0);
}

void CMidiInstrument::SendSustainOff() const
{
    SendControl(64, 0);
}

void CMidiInstrument::BindStaff(CStaff* pStaff, int nVoice)
{
    m_pStaff = pStaff;
    // An instrument without a staff has voice -1, whatever index is passed.
    m_nVoice = pStaff != nullptr ? nVoice : -1;
}

void CMidiInstrument::SetUpForDrumPatterns()
{
    CString strName;
    strName.LoadString(63037);
    SetOwnName(strName);
    SetPercussion(true);
    // Zero is an own value here, unlike the follow values 255 and 100, so a staff's template would
    // not replace this program or the transposition below.
    SetProgram(0);
    SetTransposition(0);
}

} // namespace qv
