#include "MIDI/MidiFileWriter.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>
#include <climits>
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
    if (m_pMidi->GetFileFormat() != 0) {
        for (const CMidiTrack* pTrack : tracks) {
            std::vector<TimedEvent> events;
            int nEndTime = -1;
            CollectEvents(pTrack, &events, &nEndTime);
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
            CollectEvents(pTrack, &events, &nTrackEnd);
            nEndTime = std::max(nEndTime, nTrackEnd);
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

void CMidiFileWriter::CollectEvents(const CMidiTrack* pTrack, std::vector<TimedEvent>* pEvents, int* pnEndTime) const
{
    *pnEndTime = -1;
    for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            if (dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr) {
                *pnEndTime = std::max(*pnEndTime, pEvent->GetTimeByMode(m_nMode));
                continue;
            }
            if (!pEvent->IsWritable(m_nMode))
                continue;
            // A tied note goes on sounding: its chain's first note was written.
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent); pNote != nullptr
                && pNote->GetTiePrevious() != nullptr)
                continue;
            pEvents->push_back({pEvent->GetTimeByMode(m_nMode), pEvent});
        }
    }
    // Measures keep their events in the mode's order; the chunk needs them
    // in time order across measures too.
    std::stable_sort(pEvents->begin(), pEvents->end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.nTime < b.nTime; });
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
        if (const auto* pNote = dynamic_cast<const CMidiNote*>(timed.pEvent)) {
            const CMidiNote* pLast = const_cast<CMidiNote*>(pNote)->GetLastTied();
            const int nOff = pLast == pNote ? timed.nTime + pNote->GetDurationByMode(m_nMode)
                                            : pLast->GetTimeByMode(m_nMode) + pLast->GetDurationByMode(m_nMode);
            pending.push({std::max(nOff, timed.nTime), nOrder++, pNote});
        }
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
