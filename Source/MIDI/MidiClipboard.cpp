#include "MIDI/MidiClipboard.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// What a copy leaves out: events a note group made, the continuations of
// tied notes (their head carries the chain), note-offs and ends of track.
bool IsClipboardCopyable(const CMidiTrackEvent* pEvent)
{
    if (pEvent == nullptr || !pEvent->IsMarked() || pEvent->GetGeneratingGroup() != nullptr)
        return false;
    if (dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr || (pEvent->GetStoredStatus() & 0xF0) == 0x80)
        return false;
    const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
    return pNote == nullptr || pNote->GetTiePrevious() == nullptr;
}

bool ClipboardMeasureHasMark(const CMidiMeasure* pMeasure)
{
    return pMeasure != nullptr
           && std::any_of(pMeasure->GetEvents().begin(), pMeasure->GetEvents().end(),
                          [](const CMidiTrackEvent* pEvent) { return pEvent->IsMarked(); });
}

} // namespace

CMidiClipboard::CMidiClipboard() = default;

CMidiClipboard::~CMidiClipboard()
{
    // The events release their instruments as the model goes.
    m_pMidi.reset();
    m_pInstruments.reset();
}

CMidiClipboard& GetMidiClipboard()
{
    static CMidiClipboard* const s_pMidiClipboard = new CMidiClipboard;
    return *s_pMidiClipboard;
}

bool CMidiClipboard::IsEmpty() const
{
    const CMidiPart* pPart = m_pMidi != nullptr ? m_pMidi->GetPart(0) : nullptr;
    return pPart == nullptr || pPart->GetFirstSystem() == nullptr;
}

bool CMidiClipboard::CopyPart(CMidiPart* pPart)
{
    if (pPart == nullptr)
        return false;
    int nFirstSystem = -1;
    int nLastSystem = -1;
    int nFirstTrack = INT_MAX;
    int nLastTrack = -1;
    int nIndex = 0;
    for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext(), ++nIndex) {
        for (int nTrack = 0; nTrack < pSystem->GetMeasureCount(); ++nTrack) {
            if (!ClipboardMeasureHasMark(pSystem->GetMeasure(nTrack)))
                continue;
            if (nFirstSystem < 0)
                nFirstSystem = nIndex;
            nLastSystem = nIndex;
            nFirstTrack = std::min(nFirstTrack, nTrack);
            nLastTrack = std::max(nLastTrack, nTrack);
        }
    }
    if (nFirstSystem < 0)
        return false;
    // The model goes before its instruments.
    std::unique_ptr<CMidiInstrumentList> pInstruments;
    std::unique_ptr<CMidi> pMidi;
    CopyRange(pPart, nFirstTrack, nLastTrack, nFirstSystem, nLastSystem, &pMidi, &pInstruments);
    // A part copy stands even when only uncopyable events were marked.
    TakeContent(std::move(pMidi), std::move(pInstruments), nFirstTrack);
    return true;
}

bool CMidiClipboard::CopyTrack(CMidiTrack* pTrack)
{
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pPart == nullptr)
        return false;
    int nFirstSystem = -1;
    int nLastSystem = -1;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        if (!ClipboardMeasureHasMark(pMeasure) || pMeasure->GetSystem() == nullptr)
            continue;
        const int nIndex = pPart->IndexOfSystem(pMeasure->GetSystem());
        if (nFirstSystem < 0)
            nFirstSystem = nIndex;
        nLastSystem = nIndex;
    }
    if (nFirstSystem < 0)
        return false;
    // The model goes before its instruments.
    std::unique_ptr<CMidiInstrumentList> pInstruments;
    std::unique_ptr<CMidi> pMidi;
    const int nTrack = pTrack->GetIndex();
    if (CopyRange(pPart, nTrack, nTrack, nFirstSystem, nLastSystem, &pMidi, &pInstruments) == 0)
        return false;
    TakeContent(std::move(pMidi), std::move(pInstruments), nTrack);
    return true;
}

int CMidiClipboard::CopyRange(CMidiPart* pPart, int nFirst, int nLast, int nFirstSystem, int nLastSystem,
                              std::unique_ptr<CMidi>* ppMidi, std::unique_ptr<CMidiInstrumentList>* ppInstruments)
{
    // The clipboard counts in the source's ticks, so that offsets copy as
    // they are.
    auto pMidi = std::make_unique<CMidi>();
    auto pInstruments = std::make_unique<CMidiInstrumentList>();
    pInstruments->SetOwnerModel(pMidi.get());
    pMidi->SetOwnInstrumentList(pInstruments.get());
    if (const CMidi* pSource = pPart->GetMidi())
        pMidi->SetDivision(pSource->GetDivision());
    m_pCopyInstruments = pInstruments.get();
    m_instrumentMap.clear();

    CMidiPart* pCopy = pMidi->InsertNewPart(0);
    pCopy->SetId(pPart->GetId());
    // The control track comes with the part; a copied control track is it.
    std::vector<std::pair<CMidiTrack*, CMidiTrack*>> tracks; // source -> copy
    for (int nTrack = nFirst; nTrack <= nLast; ++nTrack) {
        CMidiTrack* pSource = pPart->GetTrack(nTrack);
        if (pSource == nullptr)
            continue;
        if (pSource->IsControlTrack()) {
            tracks.emplace_back(pSource, pCopy->GetTrack(0));
            continue;
        }
        auto* pTrack = new CMidiTrack(pSource->GetId(), pCopy, false);
        pCopy->AppendTrack(pTrack);
        tracks.emplace_back(pSource, pTrack);
    }
    int nCopied = 0;
    for (int nSystem = nFirstSystem; nSystem <= nLastSystem; ++nSystem) {
        const CMidiSystem* pSourceSystem = pPart->GetSystem(nSystem);
        CMidiSystem* pSystem = pCopy->AppendSystem(true);
        if (pSourceSystem == nullptr || pSystem == nullptr)
            continue;
        pSystem->SetMetrumRecord(pSourceSystem->GetMetrum());
        for (const auto& [pSourceTrack, pTrack] : tracks) {
            const CMidiMeasure* pSourceMeasure = pSourceSystem->GetTrackMeasure(pSourceTrack);
            CMidiMeasure* pMeasure = pSystem->GetTrackMeasure(pTrack);
            if (pSourceMeasure == nullptr || pMeasure == nullptr)
                continue;
            pMeasure->SetId(pSourceMeasure->GetId());
            for (const CMidiTrackEvent* pEvent : pSourceMeasure->GetEvents())
                nCopied += CopyEvent(pEvent, pMeasure) ? 1 : 0;
        }
    }
    m_pCopyInstruments = nullptr;
    m_instrumentMap.clear();
    *ppMidi = std::move(pMidi);
    *ppInstruments = std::move(pInstruments);
    return nCopied;
}

bool CMidiClipboard::CopyEvent(const CMidiTrackEvent* pEvent, CMidiMeasure* pTarget)
{
    if (!IsClipboardCopyable(pEvent))
        return false;
    CMidiTrackEvent* pClone = pEvent->Clone();
    if (pClone == nullptr)
        return false;
    // The notated time is what is copied.
    pClone->SetTimes(pEvent->GetNominalTimeOffset(), pEvent->GetNominalTimeOffset());
    if (auto* pChannelEvent = dynamic_cast<CMidiEvent*>(pClone)) {
        if (const CMidiInstrument* pSource = pChannelEvent->GetInstrument()) {
            CMidiInstrument*& pCopy = m_instrumentMap[pSource];
            if (pCopy == nullptr) {
                pCopy = new CMidiInstrument;
                pCopy->SetId(pSource->GetId());
                pCopy->SetPort(pSource->GetPort());
                pCopy->SetChannel(pSource->GetChannel());
                pCopy->SetChannelLocked(true);
                pCopy->SetPercussion(pSource->IsPercussion());
                pCopy->SetProgram(pSource->GetProgramByte());
                pCopy->SetTransposition(pSource->GetTranspositionValue());
                m_pCopyInstruments->Add(pCopy);
            }
            pChannelEvent->SetInstrument(pCopy);
        }
    }
    if (auto* pNote = dynamic_cast<CMidiNote*>(pClone)) {
        const auto* pSourceNote = static_cast<const CMidiNote*>(pEvent);
        const int nLength = pSourceNote->GetTotalDuration(MIDI_MODE_NOMINAL);
        pNote->SetDurations(nLength, nLength);
    }
    if (!pTarget->AddEvent(pClone)) {
        delete pClone;
        return false;
    }
    return true;
}

void CMidiClipboard::TakeContent(std::unique_ptr<CMidi> pMidi, std::unique_ptr<CMidiInstrumentList> pInstruments,
                                 int nFirst)
{
    m_pMidi = std::move(pMidi);
    m_pInstruments = std::move(pInstruments);
    m_nFirstTrackIndex = nFirst;
    MeasureExtent();
}

void CMidiClipboard::MeasureExtent()
{
    m_nStart = 0;
    m_nLength = 0;
    const CMidiPart* pPart = m_pMidi != nullptr ? m_pMidi->GetPart(0) : nullptr;
    if (pPart == nullptr)
        return;
    int nStart = INT_MAX;
    int nEnd = INT_MIN;
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
        const CMidiTrack* pTrack = pPart->GetTrack(nTrack);
        for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                if (dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr)
                    continue;
                const int nTime = pEvent->GetNominalTime();
                const auto* pDuration = dynamic_cast<const CMidiDurationEvent*>(pEvent);
                nStart = std::min(nStart, nTime);
                nEnd = std::max(nEnd, nTime + (pDuration != nullptr ? pDuration->GetNominalDuration() : 0));
            }
        }
    }
    if (nStart <= nEnd) {
        m_nStart = nStart;
        m_nLength = nEnd - nStart;
    }
}

} // namespace qv
