#include "MIDI/Files/MidiFileWriter.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiIterator.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <queue>

namespace qv {

namespace {

// A note-off due at a time; the earlier due first, then the earlier written.
struct MidiFilePendingOff {
    int nTime = 0;
    int nOrder = 0;
    const CMidiNote* pNote = nullptr;
    bool operator>(const MidiFilePendingOff& other) const
    {
        return nTime != other.nTime ? nTime > other.nTime : nOrder > other.nOrder;
    }
};

bool HasChannelEvents(const CMidiTrack* pTrack)
{
    for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (dynamic_cast<const CMidiEvent*>(pEvent) != nullptr)
                return true;
        }
    }
    return false;
}

} // namespace

CMidiFileWriter::CMidiFileWriter(CMidi* pMidi) : m_pMidi(pMidi) {}

bool CMidiFileWriter::Write(int nMode, const CString& strPath, CFileException* pError)
{
    SetFileName(strPath);
    return Assemble(nMode) && Save(true, pError);
}

bool CMidiFileWriter::Assemble(int nMode)
{
    m_nMode = nMode;
    m_records.clear();
    SetSize(0);
    if (m_pMidi == nullptr)
        return false;
    Reserve(1024);
    SetCursor(0);
    // The 14 header bytes are written last.
    Write(14, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0");
    if (nMode != MIDI_MODE_PERFORMED)
        m_pMidi->SortEvents(nMode);

    bool bWritten = true;
    const std::vector<const CMidiTrack*> tracks = GetWrittenTracks();
    // Each part of a score along its play order, built once for all its
    // tracks: the file sounds as the score is played.
    std::map<const CMidiPart*, std::unique_ptr<CPlayOrder>> playOrders;
    const auto playOrderOf = [&](const CMidiTrack* pTrack) -> const CPlayOrder* {
        const CMidiPart* pPart = pTrack->GetPart();
        auto [it, bNew] = playOrders.try_emplace(pPart);
        if (bNew && pPart != nullptr && pPart->GetScorePart() != nullptr) {
            it->second = std::make_unique<CPlayOrder>();
            BuildPlayOrder(pPart->GetScorePart(), it->second.get());
        }
        return it->second.get();
    };
    if (m_pMidi->GetFileFormat() != 0) {
        for (const CMidiTrack* pTrack : tracks) {
            std::vector<TimedEvent> events;
            int nEndTime = -1;
            CollectEvents(pTrack, playOrderOf(pTrack), &events, &nEndTime);
            if (!WriteChunk(events, nEndTime)) {
                bWritten = false;
                break;
            }
        }
    } else {
        // One chunk: every track's events by time, the earlier track first
        // among equal times; one End of Track after all of them.
        std::vector<TimedEvent> merged;
        int nEndTime = -1;
        for (const CMidiTrack* pTrack : tracks) {
            std::vector<TimedEvent> events;
            int nTrackEnd = -1;
            CollectEvents(pTrack, playOrderOf(pTrack), &events, &nTrackEnd);
            nEndTime = std::max(nEndTime, nTrackEnd);
            if (merged.empty()) {
                // The first track's list is the merge so far: not copied.
                merged = std::move(events);
                continue;
            }
            const size_t nMiddle = merged.size();
            merged.insert(merged.end(), events.begin(), events.end());
            std::inplace_merge(merged.begin(), merged.begin() + long(nMiddle), merged.end(),
                               [](const TimedEvent& a, const TimedEvent& b) { return a.nTime < b.nTime; });
        }
        bWritten = WriteChunk(merged, nEndTime);
    }

    if (nMode != MIDI_MODE_PERFORMED)
        m_pMidi->SortEvents(MIDI_MODE_PERFORMED);
    return bWritten && WriteHeader();
}

std::vector<const CMidiTrack*> CMidiFileWriter::GetWrittenTracks() const
{
    // The first part's control track (the model's tempo and signatures),
    // then every track that is not a control track, part by part. The
    // control track of a later part is written only when it plays: a part
    // read from a format-2 file has its notes there, and leaving it out
    // would lose them.
    std::vector<const CMidiTrack*> tracks;
    const CMidiTrack* pFirst = m_pMidi->GetFirstTrack();
    if (pFirst == nullptr)
        return tracks;
    tracks.push_back(pFirst);
    for (const CMidiTrack* pTrack = m_pMidi->GetNextTrack(pFirst); pTrack != nullptr;
         pTrack = m_pMidi->GetNextTrack(pTrack)) {
        if (!pTrack->IsControlTrack() || HasChannelEvents(pTrack))
            tracks.push_back(pTrack);
    }
    return tracks;
}

void CMidiFileWriter::CollectEvents(const CMidiTrack* pTrack, const CPlayOrder* pPlayOrder,
                                    std::vector<TimedEvent>* pEvents, int* pnEndTime) const
{
    *pnEndTime = -1;
    CMidiTrackIterator iterator(true, const_cast<CMidiTrack*>(pTrack), pPlayOrder, false);
    iterator.Seek(m_nMode, 0);
    // The notes (their places in the list) that may still sound when the
    // play order jumps. Those that have ended stay until the list has
    // doubled since it was last cleared of them: a jump later than their end
    // leaves them as they are, and clearing at every note cost a pass over
    // every sounding note (a bar of thousands held at once took seconds).
    std::vector<size_t> sounding;
    size_t nClearAt = 64;
    const CMidiSystem* pCurrent = nullptr;
    const CMidiSystem* pPrevious = nullptr;
    while (iterator.Next()) {
        if (iterator.GetSystem() != pCurrent) {
            pPrevious = pCurrent;
            pCurrent = iterator.GetSystem();
        }
        const int nTime = iterator.GetTime(m_nMode);
        const CMidiTrackEvent* pEvent = iterator.GetCursor().GetEvent();
        if (pEvent == nullptr) {
            // A repeat, an ending or a jump: the music a note was tied into
            // is not what follows now, so whatever still sounds ends here.
            for (const size_t i : sounding)
                (*pEvents)[i].nEnd = std::min((*pEvents)[i].nEnd, nTime);
            sounding.clear();
            pPrevious = nullptr;
            continue;
        }
        if (dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr) {
            *pnEndTime = std::max(*pnEndTime, nTime);
            continue;
        }
        if (!pEvent->IsWritable(m_nMode))
            continue;
        const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
        if (pNote == nullptr) {
            pEvents->push_back({pEvent, nTime, nTime});
            continue;
        }
        // A tied note goes on sounding the note before it, when that was
        // what played just before; after a jump it sounds anew.
        if (const CMidiNote* pTied = pNote->GetTiePrevious(); pTied != nullptr && pTied->GetMeasure() != nullptr) {
            const CMidiSystem* pTiedSystem = pTied->GetMeasure()->GetSystem();
            if (pTiedSystem == pCurrent || pTiedSystem == pPrevious)
                continue;
        }
        const CMidiNote* pLast = const_cast<CMidiNote*>(pNote)->GetLastTied();
        const int nLength = pLast->GetTimeByMode(m_nMode) + pLast->GetDurationByMode(m_nMode)
                            - pNote->GetTimeByMode(m_nMode);
        if (sounding.size() >= nClearAt) {
            std::erase_if(sounding, [&](size_t i) { return (*pEvents)[i].nEnd <= nTime; });
            nClearAt = std::max<size_t>(64, 2 * sounding.size());
        }
        sounding.push_back(pEvents->size());
        pEvents->push_back({pEvent, nTime, nTime + std::max(0, nLength)});
    }
    // A score's track lasts as long as its part is played.
    if (pPlayOrder != nullptr) {
        long long nLength = 0;
        for (int i = 0; i < int(pPlayOrder->size()); ++i) {
            if (const CMidiSystem* pSystem = MidiSystemAt(*pPlayOrder, i))
                nLength += pSystem->GetLength();
        }
        *pnEndTime = std::max(*pnEndTime, int(std::min<long long>(nLength, INT_MAX)));
    }
    // Measures keep their events in the mode's order; the chunk needs them
    // in time order across measures too.
    // Mostly they are already (a track without repeats): a stable sort would
    // keep them as they are, and its buffer would be another list as large.
    const auto earlier = [](const TimedEvent& a, const TimedEvent& b) { return a.nTime < b.nTime; };
    if (!std::is_sorted(pEvents->begin(), pEvents->end(), earlier))
        std::stable_sort(pEvents->begin(), pEvents->end(), earlier);
    DropOverriddenSettings(pEvents);
}

void CMidiFileWriter::DropOverriddenSettings(std::vector<TimedEvent>* pEvents)
{
    // Of the tempo, time and key signatures at one tick only the last of
    // each kind counts (a score's first bar may carry the model's tempo and
    // its own mark): the ones before it are not written.
    const auto settingKind = [](const TimedEvent& timed) {
        const int nType = timed.pEvent->GetStoredStatus() == 0xFF ? timed.pEvent->GetType() : -1;
        return nType == 0x51 || nType == 0x58 || nType == 0x59 ? nType : -1;
    };
    std::vector<bool> dropped(pEvents->size(), false);
    for (size_t i = 0; i < pEvents->size(); ++i) {
        const int nKind = settingKind((*pEvents)[i]);
        if (nKind < 0)
            continue;
        for (size_t j = i + 1; j < pEvents->size() && (*pEvents)[j].nTime == (*pEvents)[i].nTime; ++j) {
            if (settingKind((*pEvents)[j]) == nKind) {
                dropped[i] = true;
                break;
            }
        }
    }
    size_t nKept = 0;
    for (size_t i = 0; i < pEvents->size(); ++i) {
        if (!dropped[i])
            (*pEvents)[nKept++] = (*pEvents)[i];
    }
    pEvents->resize(nKept);
}

bool CMidiFileWriter::WriteBytes(TrackRecord* pRecord, int nTime, const std::vector<BYTE>& bytes)
{
    const int nStart = GetCursor();
    // An event earlier than the one before it follows it at once.
    if (!WriteVarLen(DWORD(std::max(0, nTime - pRecord->nLastTime)))
        || !Write(int(bytes.size()), bytes.data()))
        return false;
    pRecord->nLastTime = std::max(pRecord->nLastTime, nTime);
    pRecord->nLength += GetCursor() - nStart;
    return true;
}

bool CMidiFileWriter::WriteChunk(const std::vector<TimedEvent>& events, int nEndTime)
{
    TrackRecord record;
    record.nChunkOffset = GetCursor();
    Write(8, "MTrk\0\0\0\0");

    std::priority_queue<MidiFilePendingOff, std::vector<MidiFilePendingOff>, std::greater<>> pending;
    int nOrder = 0;
    std::vector<BYTE> bytes;
    auto flushOffs = [&](int nUntil) {
        while (!pending.empty() && pending.top().nTime <= nUntil) {
            const MidiFilePendingOff off = pending.top();
            pending.pop();
            bytes.clear();
            if (!off.pNote->WriteEnd(&bytes, m_nMode) || !WriteBytes(&record, off.nTime, bytes))
                return false;
        }
        return true;
    };

    for (const TimedEvent& timed : events) {
        // Note-offs due by now go first, so that a note struck again is
        // released before it sounds anew.
        if (!flushOffs(timed.nTime))
            return false;
        bytes.clear();
        if (!timed.pEvent->Write(&bytes, m_nMode) || !WriteBytes(&record, timed.nTime, bytes))
            return false;
        if (const auto* pNote = dynamic_cast<const CMidiNote*>(timed.pEvent))
            pending.push({std::max(timed.nEnd, timed.nTime), nOrder++, pNote});
    }
    // Every note still sounding ends before the chunk does.
    if (!flushOffs(INT_MAX))
        return false;
    static const std::vector<BYTE> kEndOfTrack = {0xFF, 0x2F, 0x00};
    if (!WriteBytes(&record, std::max(nEndTime, record.nLastTime), kEndOfTrack))
        return false;

    const int nEnd = GetCursor();
    SetCursor(record.nChunkOffset + 4);
    WriteBE32(DWORD(record.nLength));
    SetCursor(nEnd);
    m_records.push_back(record);
    return true;
}

bool CMidiFileWriter::WriteHeader()
{
    const int nEnd = GetCursor();
    SetCursor(0);
    const bool bWritten = Write(4, "MThd") && WriteBE32(6) && WriteBE16(m_pMidi->GetFileFormat() != 0 ? 1 : 0)
                          && WriteBE16(int(m_records.size())) && WriteBE16(m_pMidi->GetDivision());
    SetSize(nEnd);
    SetCursor(nEnd);
    return bWritten;
}

} // namespace qv
