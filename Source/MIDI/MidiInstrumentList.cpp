#include "MIDI/MidiInstrumentList.h"

#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"

#include <algorithm>

namespace qv {

CMidiInstrumentList::CMidiInstrumentList(CQuavermill4Doc* pDocument) : m_pDocument(pDocument) {}

CMidiInstrumentList::~CMidiInstrumentList()
{
    for (CMidiInstrument* pInstrument : m_instruments) {
        pInstrument->m_pList = nullptr;
        delete pInstrument;
    }
}

void CMidiInstrumentList::Add(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr || std::find(m_instruments.begin(), m_instruments.end(), pInstrument) != m_instruments.end())
        return;
    pInstrument->m_pList = this;
    m_instruments.push_back(pInstrument);
}

void CMidiInstrumentList::Remove(CMidiInstrument* pInstrument)
{
    auto it = std::find(m_instruments.begin(), m_instruments.end(), pInstrument);
    if (it == m_instruments.end())
        return;
    m_instruments.erase(it);
    if (m_pSolo == pInstrument)
        m_pSolo = nullptr;
    pInstrument->m_pList = nullptr;
    delete pInstrument;
}

CMidiInstrument* CMidiInstrumentList::FindById(int nId) const
{
    if (nId == 0)
        return nullptr;
    for (CMidiInstrument* pInstrument : m_instruments) {
        if (pInstrument->GetId() == nId)
            return pInstrument;
    }
    return nullptr;
}

CMidiInstrument* CMidiInstrumentList::FindByChannel(int nChannel) const
{
    for (CMidiInstrument* pInstrument : m_instruments)
        if (pInstrument->GetChannel() == (nChannel & 0xFF))
            return pInstrument;
    return nullptr;
}

void CMidiInstrumentList::SetSolo(CMidiInstrument* pInstrument)
{
    if (pInstrument == nullptr || pInstrument->m_pList == this)
        m_pSolo = pInstrument;
}

bool CMidiInstrumentList::AssignChannels()
{
    CMidiChannelMap* pMap = GetMidiChannelMap();
    for (const CMidiInstrument* pInstrument : m_instruments)
        if (pMap->IsRegistered(pInstrument))
            return false;
    bool bChanged = false;
    for (CMidiInstrument* pInstrument : m_instruments) {
        bChanged = bChanged || pInstrument->IsChanged();
        pInstrument->SetChanged(false);
    }
    if (!bChanged)
        return true;
    m_instruments.sort(CompareInstruments);
    return GetModel() != nullptr ? pMap->AssignChannels(GetModel()) : true;
}

void CMidiInstrumentList::MarkAllForAssignment()
{
    for (CMidiInstrument* pInstrument : m_instruments)
        pInstrument->SetChanged(true);
}

} // namespace qv
