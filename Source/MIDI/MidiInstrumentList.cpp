/*
 * Owns a document's instruments as raw pointers: taking one in sets its back pointer to this list,
 * while removal and destruction clear that pointer and delete the object. The solo and percussion
 * pointers are borrowed from the same list, so removal resets them too. FindOrCreate brings the
 * channels up to date, searches by channel, and inserts through the transaction when nothing
 * matches. Channel assignment is driven by the changed flags on the instruments: it sorts the list
 * and then hands the model to the channel map.
 */
#include "MIDI/MidiInstrumentList.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/Transaction.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qv {

CMidiInstrumentList::CMidiInstrumentList(IScoreDocument* pDocument) : m_pDocument(pDocument) {}

CMidiInstrumentList::~CMidiInstrumentList()
{
    // The back pointer is cleared first, so an instrument being destroyed no longer points at the
    // list this loop is walking.
    for (CMidiInstrument* pInstrument : m_instruments) {
        pInstrument->m_pList = nullptr;
        delete pInstrument;
    }
}

void CMidiInstrumentList::Add(CMidiInstrument* pInstrument)
{
    // A pointer listed twice would be deleted twice by the destructor, hence the search before
    // adding.
    if (pInstrument == nullptr || std::find(m_instruments.begin(), m_instruments.end(), pInstrument) != m_instruments.end())
        return;
    pInstrument->m_pList = this;
    m_instruments.push_back(pInstrument);
}

CMidiInstrument* CMidiInstrumentList::CreateInstrument()
{
    auto* pInstrument = new CMidiInstrument;
    // Undo steps name an instrument by its id.
    if (CMidi* pMidi = GetModel())
        pInstrument->SetId(pMidi->NewObjectId());
    Add(pInstrument);
    return pInstrument;
}

CMidiInstrument* CMidiInstrumentList::GetPercussionInstrument()
{
    if (m_pPercussion != nullptr)
        return m_pPercussion;
    // Later calls return this same object until Remove deletes it and resets the pointer; the next
    // call then creates a new one.
    m_pPercussion = CreateInstrument();
    m_pPercussion->SetUpForDrumPatterns();
    return m_pPercussion;
}

void CMidiInstrumentList::Remove(CMidiInstrument* pInstrument)
{
    // The search compares addresses without reading through the pointer, so an instrument that is
    // not listed is left untouched.
    auto it = std::find(m_instruments.begin(), m_instruments.end(), pInstrument);
    if (it == m_instruments.end())
        return;
    m_instruments.erase(it);
    // Both borrowed pointers must be reset before the delete, or they would dangle.
    if (m_pSolo == pInstrument)
        m_pSolo = nullptr;
    if (m_pPercussion == pInstrument)
        m_pPercussion = nullptr;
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
    // The mask turns 0x103 into 3 and -1 into 255. When instruments share a channel, the one
    // earlier in list order wins.
    for (CMidiInstrument* pInstrument : m_instruments)
        if (pInstrument->GetChannel() == (nChannel & 0xFF))
            return pInstrument;
    return nullptr;
}

CMidiInstrument* CMidiInstrumentList::FindOrCreate(CTransaction* pTransaction, CMidiTrack* pTrack, int n, int nProgram,
                                                   bool bPercussion)
{
    // A staff keeps an instrument for each voice, so the program, the percussion flag and the
    // transaction go unused here. Voice 7 is taken as 3.
    if (CStaff* pStaff = pTrack != nullptr ? pTrack->GetStaff() : nullptr)
        return pStaff->GetVoiceInstrument(std::clamp(n, 0, 3));
    const int nChannel = std::clamp(n, 0, 15);
    // The channels an assignment gives are the ones to look at.
    if (m_pDocument != nullptr)
        AssignChannels();
    if (CMidiInstrument* pInstrument = FindByChannel(nChannel))
        return pInstrument;
    // Without a transaction the call is a plain lookup that may end in null.
    if (pTransaction == nullptr || GetModel() == nullptr)
        return nullptr;
    CMidiInstrument* pInstrument =
        pTransaction->InsertInstrument(GetModel(), nProgram, NewInstrumentPort(), nChannel, true, bPercussion);
    if (pInstrument != nullptr)
        pInstrument->SetTransposition(0);
    return pInstrument;
}

int CMidiInstrumentList::NewInstrumentPort()
{
    // Without a selected port it takes a new instrument's.
    const int nPort = GetMidiChannelMap()->GetFirstSelectedPort();
    // Port 0 counts as selected; a negative number means there is none. The temporary instrument
    // exists just to be asked for its default port.
    return nPort >= 0 ? nPort : CMidiInstrument().GetPort();
}

bool CMidiInstrumentList::IsNewInstrumentPercussion(int nChannel) const
{
    // Uses the same port and the same clamp to 0-15 as FindOrCreate, so the answer fits the
    // instrument that call would insert.
    return GetMidiChannelMap()->IsPercussionChannel(NewInstrumentPort(), std::clamp(nChannel, 0, 15));
}

void CMidiInstrumentList::DeleteUnused(CTransaction* pTransaction)
{
    CMidi* pMidi = GetModel();
    if (pTransaction == nullptr || pMidi == nullptr)
        return;
    // The null checks come before Begin, so each Begin here is matched by the End below.
    pTransaction->Begin(0);
    // Over a copy: each deletion takes an instrument out of the list.
    const std::vector<CMidiInstrument*> instruments(m_instruments.begin(), m_instruments.end());
    for (CMidiInstrument* pInstrument : instruments)
        if (pInstrument->GetEventCount() == 0 && pInstrument != m_pPercussion && pInstrument->GetStaff() == nullptr)
            pTransaction->Execute(new COpMidiInstrumentDel(pMidi, pInstrument));
    pTransaction->End();
}

int CMidiInstrumentList::BankKindOf(const IScoreDocument* pDocument)
{
    // Only a score the document owns says which bank its instruments are of.
    const CScore* pScore = pDocument != nullptr ? pDocument->GetScore() : nullptr;
    // The score must also point back to this document; one that names another document yields 0,
    // just like no score.
    if (pScore == nullptr || pScore->GetDocument() != pDocument)
        return 0;
    return pScore->GetInstrumentTemplates().GetMelodicBank();
}

void CMidiInstrumentList::SetSolo(CMidiInstrument* pInstrument)
{
    // Null clears the solo. An instrument whose back pointer names another list is ignored and the
    // present solo stays.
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
        // The flag is read before it is cleared, and the pass runs to the end even after a change
        // was found, so no stale flag triggers another assignment.
        bChanged = bChanged || pInstrument->IsChanged();
        pInstrument->SetChanged(false);
    }
    if (!bChanged)
        return true;
    // The sort relinks list nodes and leaves the instrument objects where they are, so pointers
    // held elsewhere stay good. It has to precede the channel map's turn.
    m_instruments.sort(CompareInstruments);
    return GetModel() != nullptr ? pMap->AssignChannels(GetModel()) : true;
}

void CMidiInstrumentList::MarkAllForAssignment()
{
    // Raises the flags AssignChannels tests, so its next run sorts and assigns even if no
    // instrument changed by itself.
    for (CMidiInstrument* pInstrument : m_instruments)
        pInstrument->SetChanged(true);
}

void CMidiInstrumentList::RefreshFromTracks(int nTick)
{
    std::map<const CMidiInstrument*, const CMidiTrack*> trackOf;
    if (const CMidi* pMidi = GetModel()) {
        for (int nPart = 0; nPart < pMidi->GetPartCount(); ++nPart) {
            const CMidiPart* pPart = pMidi->GetPart(nPart);
            for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
                const CMidiTrack* pTrack = pPart->GetTrack(nTrack);
                // Either a use count or a note count above zero ties the instrument to the track.
                for (const CMidiInstrument* pInstrument : m_instruments)
                    if (pTrack->GetInstrumentUseCount(const_cast<CMidiInstrument*>(pInstrument)) > 0 ||
                        pTrack->GetNoteCount(const_cast<CMidiInstrument*>(pInstrument)) > 0)
                        trackOf[pInstrument] = pTrack; // a later track replaces an earlier one
            }
        }
    }
    for (CMidiInstrument* pInstrument : m_instruments) {
        if (pInstrument->GetEventCount() == 0)
            continue;
        auto it = trackOf.find(pInstrument);
        // An instrument with events but no matching track, as when there is no model, is still
        // refreshed, with a null track.
        const CMidiTrack* pTrack = it != trackOf.end() ? it->second : nullptr;
        pInstrument->RefreshPan(pTrack, nTick);
        pInstrument->RefreshVolume(pTrack, nTick);
        pInstrument->RefreshProgram(pTrack, nTick);
    }
}

void CMidiInstrumentList::SendSetupAll() const
{
    for (const CMidiInstrument* pInstrument : m_instruments)
        if (pInstrument->GetEventCount() > 0)
            pInstrument->SendSetup();
}

void CMidiInstrumentList::SendSustainOffAll() const
{
    // Unlike SendSetupAll this does not test for events, so unused instruments are told as well.
    for (const CMidiInstrument* pInstrument : m_instruments)
        pInstrument->SendSustainOff();
}

} // namespace qv
