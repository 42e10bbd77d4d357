#include "MIDI/Files/MidiFileReader.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"

#include "Base/Logging.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <utility>

namespace qv {

namespace {

constexpr DWORD kMidiFileTagRiff = CMidiFileBuffer::MakeTag("RIFF");
constexpr DWORD kMidiFileTagRmid = CMidiFileBuffer::MakeTag("RMID");
constexpr DWORD kMidiFileTagData = CMidiFileBuffer::MakeTag("data");
constexpr DWORD kMidiFileTagHeader = CMidiFileBuffer::MakeTag("MThd");
constexpr DWORD kMidiFileTagTrack = CMidiFileBuffer::MakeTag("MTrk");

// The data bytes of a system common or real-time message that a file may
// hold by mistake; -1 for the other status bytes (the undefined 0xF4,
// 0xF5, 0xF9 and 0xFD among them, which stay errors).
int GetMidiSystemDataLength(BYTE byStatus)
{
    switch (byStatus) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
        return 0;
    default:
        return -1;
    }
}

} // namespace

CMidiFileReader::CMidiFileReader(const CString& strPath) : CMidiFileBuffer(strPath) {}

CMidiFileReader::CMidiFileReader(int nLength, const BYTE* pBytes) : CMidiFileBuffer(nLength, pBytes), m_bPreloaded(true)
{
}

CMidiFileReader::~CMidiFileReader() = default;

void CMidiFileReader::Fail()
{
    if (m_pMidi != nullptr)
        m_pMidi->RemoveAllParts();
}

bool CMidiFileReader::Read(CMidi* pMidi)
{
    ClearError();
    SetReadEnd(-1);
    m_nDataEnd = -1;
    m_skipped = {};
    m_nHeldBarLinesLeft = kMaxHeldBarLines;
    if (!m_bPreloaded && !Load()) {
        SetError(IDS_MIDI_FILE_MISSING);
        return false;
    }
    if (GetSize() < 8) {
        // The file is there; it ends before a chunk header could.
        SetError(IDS_MIDI_UNEXPECTED_END);
        return false;
    }
    SetCursor(0);
    bool bRiff = false;
    if (!ReadRiffWrapper(&bRiff))
        return false;

    m_pMidi = pMidi;
    m_pInstruments = pMidi->GetInstrumentList();
    if (m_pInstruments == nullptr)
        return false; // a model with nowhere to keep its instruments
    m_pMidi->RemoveAllParts();
    m_fileTracks.clear();
    m_states.clear();
    m_channels = {};

    DWORD dwHeaderLength = 0;
    if (!ReadChunkHeader(kMidiFileTagHeader, &dwHeaderLength) || dwHeaderLength < 6) {
        SetError(IDS_MIDI_NOT_MIDI);
        Fail();
        return false;
    }
    const int nHeaderData = GetCursor();
    int nFormat = 0;
    int nCount = 0;
    int nDivision = 0;
    if (!ReadBE16(&nFormat) || !ReadBE16(&nCount) || !ReadBE16(&nDivision) || nDivision == 0) {
        // A division of 0 would give bars of no length, which no later time
        // could ever lie in.
        SetError(IDS_MIDI_NOT_MIDI);
        Fail();
        return false;
    }
    m_pMidi->SetDivision(nDivision);
    if (nCount == 0)
        return true;
    // Each track chunk takes at least its 8 header bytes: a count beyond
    // what the rest of the file holds fails at the first missing header
    // anyway, so no more tracks are made than could be read (65535 of them
    // took minutes to make and throw away).
    const int nTrackData = int(std::min<long long>(static_cast<long long>(nHeaderData) + dwHeaderLength, GetSize()));
    const long long nReadable = std::max<long long>(0, static_cast<long long>(GetReadEnd()) - nTrackData) / 8 + 1;
    if (!CreateTracks(nFormat, int(std::min<long long>(nCount, nReadable)))) {
        Fail();
        return false;
    }
    SetCursor(nTrackData);
    if (!ReadTrackHeaders() || !ReadTracks()) {
        Fail();
        return false;
    }
    LogSkipped();
    // Until the file's first tempo event, and in a file without one, the
    // music goes at 120 quarters a minute, as the format says and every
    // player plays it: the model's own tempo is that, not a new model's.
    if (CMidiTempo* pTempo = m_pMidi->GetTempoEvent())
        pTempo->SetMicrosecondsPerQuarter(CMidiTempo::kDefaultMicroseconds);
    return true;
}

CString CMidiFileReader::GetSkipped() const
{
    QStringList parts;
    if (m_skipped.nChunks > 0)
        parts << QCoreApplication::translate("QObject", "chunks of unknown type: %1").arg(m_skipped.nChunks);
    if (m_skipped.nSystemMessages > 0)
        parts << QCoreApplication::translate("QObject", "system common or real-time messages: %1")
                     .arg(m_skipped.nSystemMessages);
    if (m_skipped.nShortenedNotes > 0)
        parts << QCoreApplication::translate("QObject", "notes cut short, held over more than %1 bar lines in all: %2")
                     .arg(kMaxHeldBarLines)
                     .arg(m_skipped.nShortenedNotes);
    return CString(parts.join(", "));
}

void CMidiFileReader::LogSkipped() const
{
    const CString strSkipped = GetSkipped();
    if (!strSkipped.IsEmpty())
        LOG(INFO) << "Standard MIDI file " << GetFileName().GetString() << ": skipped " << strSkipped.GetString();
}

bool CMidiFileReader::ReadRiffWrapper(bool* pHandled)
{
    DWORD dwTag = 0;
    ReadBE32(&dwTag);
    if (dwTag != kMidiFileTagRiff) {
        SetCursor(GetCursor() - 4);
        *pHandled = false;
        return true;
    }
    *pHandled = true;
    ReadLE32(); // the RIFF size, which the chunks make up anyway
    DWORD dwForm = 0;
    if (!ReadBE32(&dwForm) || dwForm != kMidiFileTagRmid)
        return false;
    // The chunks of the form, skipped exactly by their sizes, until "data".
    DWORD dwCurrent = dwForm;
    long long nSkip = 0;
    while (dwCurrent != kMidiFileTagData && GetRemaining() >= 8) {
        if (nSkip > GetRemaining())
            return false;
        SetCursor(GetCursor() + int(nSkip));
        if (GetRemaining() < 8)
            break;
        ReadBE32(&dwCurrent);
        nSkip = static_cast<long long>(DWORD(ReadLE32()));
    }
    if (dwCurrent != kMidiFileTagData)
        return false;
    // The MIDI data end where the data chunk says, or with the file.
    SetReadEnd(int(std::min<long long>(GetCursor() + nSkip, GetSize())));
    m_nDataEnd = GetReadEnd();
    return true;
}

bool CMidiFileReader::CreateTracks(int nFormat, int nCount)
{
    CMidiPart* pFirst = m_pMidi->InsertNewPart(0);
    m_fileTracks.push_back(pFirst->GetFirstTrack());
    for (int i = 1; i < nCount; ++i) {
        if (nFormat <= 1) {
            auto* pTrack = new CMidiTrack(m_pMidi->NewObjectId(), pFirst, false);
            if (!pFirst->AppendTrack(pTrack)) {
                delete pTrack;
                return false;
            }
            m_fileTracks.push_back(pTrack);
        } else {
            // Format 2: every file track a part of its own, file track 0's
            // part last.
            CMidiPart* pPart = m_pMidi->InsertNewPart(i - 1);
            m_fileTracks.push_back(pPart->GetFirstTrack());
        }
    }
    if (nFormat == 0)
        m_pMidi->SetFileFormat(0);
    return true;
}

bool CMidiFileReader::ReadTrackHeaders()
{
    m_states.reserve(m_fileTracks.size());
    for (CMidiTrack* pTrack : m_fileTracks) {
        DWORD dwLength = 0;
        if (!ReadTrackChunkHeader(&dwLength))
            return false;
        TrackReadState state;
        state.pTrack = pTrack;
        state.nPosition = GetCursor();
        // A chunk that claims more than the file holds ends with the file.
        const long long nDeclaredEnd = static_cast<long long>(state.nPosition) + dwLength;
        state.nEnd = int(std::min<long long>(nDeclaredEnd, GetReadEnd()));
        state.bCut = nDeclaredEnd > state.nEnd;
        if (state.bCut && state.nEnd <= state.nPosition) {
            // Cut right after the chunk header: not one of its bytes is left.
            SetError(IDS_MIDI_UNEXPECTED_END);
            return false;
        }
        SetCursor(state.nEnd);
        m_states.push_back(state);
    }
    // The first delta time of every chunk, read inside the chunk.
    const int nAfter = GetCursor();
    for (TrackReadState& state : m_states) {
        if (state.nEnd <= state.nPosition)
            continue;
        SetCursor(state.nPosition);
        SetReadEnd(state.nEnd);
        int nDelta = 0;
        if (!ReadVarLen(&nDelta)) {
            SetError(IDS_MIDI_UNEXPECTED_END);
            return false;
        }
        state.nTime = nDelta;
        state.nPosition = GetCursor();
    }
    SetReadEnd(m_nDataEnd);
    SetCursor(nAfter);
    return true;
}

bool CMidiFileReader::ReadTrackChunkHeader(DWORD* pLength)
{
    // Chunks of types the reader does not know are skipped, as the format
    // asks; a chunk type is four letters, so other bytes are no chunk.
    for (;;) {
        if (GetRemaining() < 8) {
            SetError(IDS_MIDI_UNEXPECTED_END);
            return false;
        }
        const int nStart = GetCursor();
        DWORD dwTag = 0;
        ReadBE32(&dwTag);
        ReadBE32(pLength);
        if (dwTag == kMidiFileTagTrack)
            return true;
        for (int nShift = 24; nShift >= 0; nShift -= 8) {
            const BYTE byLetter = BYTE(dwTag >> nShift);
            if (byLetter < 0x20 || byLetter > 0x7E) {
                SetCursor(nStart);
                SetError(IDS_MIDI_WRONG_TRACK_HEADER);
                return false;
            }
        }
        if (static_cast<long long>(GetCursor()) + *pLength > GetReadEnd()) {
            SetError(IDS_MIDI_UNEXPECTED_END);
            return false;
        }
        SetCursor(GetCursor() + int(*pLength));
        ++m_skipped.nChunks;
    }
}

bool CMidiFileReader::ReadTracks()
{
    // The chunks still to read, earliest first; among equal times the chunk
    // read last goes first, then file order. A heap: a file of thousands of
    // chunks spent seconds moving the rest of a sorted list for every event.
    struct Pending {
        long long nTime;
        long long nOrder;
        TrackReadState* pState;
    };
    const auto later = [](const Pending& a, const Pending& b) {
        return a.nTime != b.nTime ? a.nTime > b.nTime : a.nOrder > b.nOrder;
    };
    std::vector<Pending> active;
    for (TrackReadState& state : m_states) {
        if (state.nPosition < state.nEnd)
            active.push_back({state.nTime, static_cast<long long>(active.size()), &state});
    }
    std::make_heap(active.begin(), active.end(), later);
    long long nReadLast = 0;
    while (!active.empty()) {
        TrackReadState* pState = active.front().pState;
        std::pop_heap(active.begin(), active.end(), later);
        active.pop_back();
        if (pState->nTime > INT_MAX) {
            // Reading goes on with the other tracks; the text stays.
            SetError(IDS_MIDI_DELTA_TOO_BIG);
            continue;
        }
        SetCursor(pState->nPosition);
        SetReadEnd(pState->nEnd);
        const bool bRead = ReadEvent(pState);
        pState->nPosition = GetCursor();
        if (!bRead) {
            SetReadEnd(m_nDataEnd);
            return false;
        }
        bool bGoesOn = false;
        if (!pState->bEnded && pState->nPosition < pState->nEnd) {
            int nDelta = 0;
            if (!ReadVarLen(&nDelta)) {
                SetError(IDS_MIDI_UNEXPECTED_END);
                SetReadEnd(m_nDataEnd);
                return false;
            }
            pState->nTime += nDelta;
            pState->nPosition = GetCursor();
            bGoesOn = pState->nPosition < pState->nEnd;
        }
        if (!bGoesOn && !pState->bEnded && pState->bCut) {
            // The file ends inside the chunk, before its End of Track.
            SetError(IDS_MIDI_UNEXPECTED_END);
            SetReadEnd(m_nDataEnd);
            return false;
        }
        if (bGoesOn) {
            // Behind every chunk of an earlier time, ahead of those of the same.
            active.push_back({pState->nTime, --nReadLast, pState});
            std::push_heap(active.begin(), active.end(), later);
        }
    }
    SetReadEnd(m_nDataEnd);
    return true;
}

bool CMidiFileReader::ReadEvent(TrackReadState* pState)
{
    BYTE byStatus = 0;
    if (!ReadByte(&byStatus)) {
        SetError(IDS_MIDI_UNEXPECTED_END);
        return false;
    }
    if (byStatus < 0x80) {
        if (pState->byRunningStatus == 0) {
            SetCursor(GetCursor() - 1);
            SetError(IDS_MIDI_WRONG_STATUS);
            return false;
        }
        SetCursor(GetCursor() - 1);
        byStatus = pState->byRunningStatus;
    } else if (byStatus < 0xF0) {
        pState->byRunningStatus = byStatus;
    }
    if (byStatus < 0xF0) {
        if (!ReadChannelEvent(pState, byStatus))
            return false;
        pState->byChannelPrefix = BYTE(byStatus & 0x0F);
        return true;
    }
    if (byStatus == 0xF0 || byStatus == 0xF7)
        return ReadSysExEvent(pState, byStatus);
    if (const int nData = GetMidiSystemDataLength(byStatus); nData >= 0) {
        // Song position, song select, tune request, MIDI time code and the
        // real-time messages belong to a live stream, not to a file; players
        // pass over them, and so does the reader (the running status stays).
        if (GetRemaining() < nData) {
            SetError(IDS_MIDI_UNEXPECTED_END);
            return false;
        }
        SetCursor(GetCursor() + nData);
        ++m_skipped.nSystemMessages;
        return true;
    }
    if (byStatus == 0xFF) {
        BYTE byType = 0;
        if (!ReadByte(&byType)) {
            SetError(IDS_MIDI_UNEXPECTED_END);
            return false;
        }
        return ReadMetaEvent(pState, byType);
    }
    SetCursor(GetCursor() - 1);
    SetError(IDS_MIDI_WRONG_STATUS);
    return false;
}

bool CMidiFileReader::SkipTo(const TrackReadState* pState, long long nEnd)
{
    if (nEnd > pState->nEnd) {
        SetError(IDS_MIDI_UNEXPECTED_END);
        return false;
    }
    SetCursor(int(nEnd));
    return true;
}

bool CMidiFileReader::ReadChannelEvent(TrackReadState* pState, BYTE byStatus)
{
    const int nChannel = byStatus & 0x0F;
    const int nKind = byStatus & 0xF0;
    const int nLength = GetMidiChannelDataLength(byStatus);
    const int nDataStart = GetCursor();
    if (GetRemaining() < nLength) {
        SetError(IDS_MIDI_UNEXPECTED_END);
        return false;
    }
    CMidiInstrument* pInstrument = GetChannelInstrument(nChannel);
    if (!pInstrument->HasOwnProgram())
        pInstrument->SetProgram(0);

    if (nKind == 0x80) {
        // A note-off only closes the latest note of its pitch; it is no event
        // of the model.
        const std::span<const BYTE> bytes = GetRemainingBytes();
        const int nPitch = std::min<int>(bytes[0], 127);
        const int nVelocity = std::min<int>(bytes[1], 127);
        SetCursor(nDataStart + nLength);
        CMidiNote* pNote = TakeOpenNote(pState, nChannel, nPitch);
        if (pNote == nullptr)
            return true;
        return CloseNote(pNote, int(pState->nTime - pNote->GetTime()), nVelocity, pState);
    }

    auto* pEvent = static_cast<CMidiEvent*>(CreateMidiEvent(m_pMidi->NewObjectId(), nKind, 0));
    pEvent->SetInstrument(pInstrument);
    const bool bRead = pEvent->ReadData(nLength, GetRemainingBytes());
    SetCursor(nDataStart + nLength);
    if (!bRead) {
        delete pEvent;
        return false;
    }
    if (nKind == 0x90) {
        auto* pNote = static_cast<CMidiNote*>(pEvent);
        if (pNote->GetStoredStatus() == 0x80) {
            // Velocity 0: the note-off of the latest note of the pitch.
            const int nPitch = pNote->GetPitch();
            delete pNote;
            CMidiNote* pOpen = TakeOpenNote(pState, nChannel, nPitch);
            if (pOpen == nullptr)
                return true;
            return CloseNote(pOpen, int(pState->nTime - pOpen->GetTime()), 64, pState);
        }
        if (!PlaceEvent(pState, pNote))
            return false;
        PushOpenNote(pState, nChannel, pNote);
        return true;
    }
    return PlaceChannelEvent(pState, nChannel, pEvent);
}

bool CMidiFileReader::PlaceChannelEvent(TrackReadState* pState, int nChannel, CMidiEvent* pEvent)
{
    ChannelReadState& channel = m_channels[size_t(nChannel)];
    const int nKind = pEvent->GetStoredStatus() & 0xF0;
    if (nKind == 0xC0) {
        auto* pProgram = static_cast<CMidiProgramChange*>(pEvent);
        const int nProgram = pProgram->GetProgram();
        CMidiInstrument* pInstrument = pEvent->GetInstrument();
        if (pInstrument->HasOwnProgram() && pInstrument->GetProgramByte() != nProgram) {
            // Another program: the channel's later events play through a new
            // instrument.
            channel.pInstrument = nullptr;
            pInstrument = GetChannelInstrument(nChannel);
            pEvent->SetInstrument(pInstrument);
        }
        pInstrument->SetProgram(nProgram);
        pProgram->SetFollowInstrument(true);
    } else if (nKind == 0xB0) {
        auto* pControl = static_cast<CMidiControlEvent*>(pEvent);
        const int nController = pControl->GetController();
        if (nController >= 0 && nController <= 31) {
            channel.coarse[size_t(nController)] = pControl;
        } else if (nController >= 32 && nController <= 63) {
            // The fine part of a coarse value given at the same time joins it.
            CMidiControlEvent*& pCoarse = channel.coarse[size_t(nController - 32)];
            if (pCoarse != nullptr && pCoarse->GetMeasure() != nullptr && pCoarse->GetTime() == pState->nTime) {
                pCoarse->SetFineValue(pControl->GetControlValue());
                pCoarse = nullptr;
                delete pEvent;
                return true;
            }
        }
    }
    return PlaceEvent(pState, pEvent);
}

bool CMidiFileReader::ReadDataLength(const TrackReadState* pState, int* pnLength)
{
    if (ReadVarLen(pnLength) && static_cast<long long>(GetCursor()) + *pnLength <= pState->nEnd)
        return true;
    SetError(IDS_MIDI_UNEXPECTED_END);
    return false;
}

bool CMidiFileReader::ReadSysExEvent(TrackReadState* pState, BYTE byStatus)
{
    int nLength = 0;
    if (!ReadDataLength(pState, &nLength))
        return false;
    const long long nEnd = static_cast<long long>(GetCursor()) + nLength;
    CMidiTrackEvent* pEvent = CreateMidiEvent(m_pMidi->NewObjectId(), byStatus, 0);
    if (pEvent != nullptr) {
        // The data first: an event that cannot take them is never placed.
        if (!pEvent->ReadData(nLength, GetRemainingBytes().first(size_t(nLength)))) {
            delete pEvent;
            return false;
        }
        if (!PlaceEvent(pState, pEvent))
            return false;
    }
    return SkipTo(pState, nEnd);
}

bool CMidiFileReader::ReadMetaEvent(TrackReadState* pState, BYTE byType)
{
    int nLength = 0;
    if (!ReadDataLength(pState, &nLength))
        return false;
    const long long nEnd = static_cast<long long>(GetCursor()) + nLength;
    const std::span<const BYTE> data = GetRemainingBytes().first(size_t(nLength));
    if (byType == 0x2F) {
        if (!CloseOpenNotes(pState))
            return false;
        if (GetMeasureAt(pState->nTime, pState) == nullptr)
            return false;
        pState->pTrack->SetEndTime(int(pState->nTime));
        pState->bEnded = true;
        return SkipTo(pState, nEnd);
    }
    if (byType == 0x58) {
        // A bar without beats, or beats of no length, would leave every later
        // time outside the bars: such a signature is refused.
        if (nLength < 4 || data[0] == 0 || data[1] > 30)
            return false;
        const int nDenominator = 1 << data[1];
        if (static_cast<long long>(m_pMidi->GetDivision()) * 4 * data[0] / nDenominator <= 0)
            return false;
    }
    CMidiTrackEvent* pEvent = CreateMidiMetaEvent(m_pMidi->NewObjectId(), byType);
    if (nLength > 0 && !pEvent->ReadData(nLength, data)) {
        delete pEvent;
        return false;
    }
    if (!PlaceEvent(pState, pEvent))
        return false;
    if (byType == 0x20 && nLength >= 1)
        pState->byChannelPrefix = data[0];
    if (byType == 0x58) {
        CMidiSystem* pSystem = pEvent->GetMeasure()->GetSystem();
        // A signature late in its bar starts the next one (the event itself
        // stands at its bar's start whatever time it was read at).
        if ((pState->nTime - pSystem->GetStart()) * 2 > pSystem->GetLength()) {
            CMidiMeasure* pMeasure = GetMeasureAt(pSystem->GetStart() + static_cast<long long>(pSystem->GetLength()),
                                                  pState);
            if (pMeasure == nullptr)
                return false;
            pEvent->GetMeasure()->RemoveEvent(pEvent, false);
            pEvent->SetTimes(0, 0);
            pMeasure->AddEvent(pEvent);
            pSystem = pMeasure->GetSystem();
        }
        pSystem->SetMetrum(data[0], 1 << data[1], data[2], data[3]);
    }
    return SkipTo(pState, nEnd);
}

bool CMidiFileReader::PlaceEvent(TrackReadState* pState, CMidiTrackEvent* pEvent)
{
    CMidiMeasure* pMeasure = GetMeasureAt(pState->nTime, pState);
    if (pMeasure == nullptr) {
        delete pEvent;
        return false;
    }
    const int nOffset = int(pState->nTime - pMeasure->GetSystem()->GetStart());
    pEvent->SetTimes(nOffset, nOffset);
    if (!pMeasure->AddEvent(pEvent)) {
        delete pEvent;
        return false;
    }
    return true;
}

CMidiMeasure* CMidiFileReader::GetMeasureAt(long long nTime, TrackReadState* pState)
{
    CMidiPart* pPart = pState->pTrack->GetPart();
    CMidiSystem* pSystem = pState->pCachedSystem;
    if (pSystem == nullptr) {
        pSystem = pPart->GetFirstSystem();
        if (pSystem == nullptr)
            pSystem = pPart->AppendSystem(true);
    }
    while (nTime >= static_cast<long long>(pSystem->GetStart()) + pSystem->GetLength()) {
        if (pSystem->GetLength() <= 0)
            return nullptr;
        if (pSystem->GetNext() == nullptr) {
            if (pPart->GetSystemCount() >= kMaxSystems) {
                SetErrorText(CString(QCoreApplication::translate(
                    "QObject", "The MIDI file lasts longer than %1 bars; it is not read.")
                                         .arg(kMaxSystems)));
                return nullptr;
            }
            const MidiMetrum metrum = pSystem->GetMetrum();
            CMidiSystem* pAppended = pPart->AppendSystem(true);
            if (!(pAppended->GetMetrum() == metrum))
                pAppended->SetMetrumRecord(metrum);
        }
        pSystem = pSystem->GetNext();
    }
    pState->pCachedSystem = pSystem;
    return pSystem->GetTrackMeasure(pState->pTrack);
}

CMidiInstrument* CMidiFileReader::GetChannelInstrument(int nChannel)
{
    if (nChannel < 0 || nChannel > 15)
        return nullptr;
    ChannelReadState& channel = m_channels[size_t(nChannel)];
    if (channel.pInstrument == nullptr) {
        auto* pInstrument = new CMidiInstrument;
        // Undo steps name an instrument by its id.
        pInstrument->SetId(m_pMidi->NewObjectId());
        m_pInstruments->Add(pInstrument);
        pInstrument->SetPort(0);
        pInstrument->SetChannel(nChannel);
        pInstrument->SetTransposition(0);
        pInstrument->SetChannelLocked(true);
        pInstrument->SetPercussion(nChannel == 9);
        channel.pInstrument = pInstrument;
    }
    return channel.pInstrument;
}

void CMidiFileReader::PushOpenNote(TrackReadState* pState, int nChannel, CMidiNote* pNote)
{
    std::vector<OpenNote>& stack = m_channels[size_t(nChannel)].openNotes[size_t(pNote->GetPitch())];
    pState->openNotes[nChannel * 128 + pNote->GetPitch()].push_back(stack.size());
    stack.push_back({pNote, pState});
}

CMidiNote* CMidiFileReader::TakeOpenNote(TrackReadState* pState, int nChannel, int nPitch)
{
    std::vector<OpenNote>& stack = m_channels[size_t(nChannel)].openNotes[size_t(nPitch)];
    if (stack.empty())
        return nullptr;
    // The latest note of the pitch that this chunk began, so that a file
    // whose tracks share a channel reads back as it was written (each
    // note's note-off in its own chunk); only a note-off with none in its
    // chunk ends the latest of another, which is its own chunk's latest.
    const int nKey = nChannel * 128 + nPitch;
    TrackReadState* pOwner = pState->openNotes.contains(nKey) ? pState : stack.back().pState;
    const auto own = pOwner->openNotes.find(nKey);
    const size_t nTaken = own->second.back();
    own->second.pop_back();
    if (own->second.empty())
        pOwner->openNotes.erase(own);
    CMidiNote* pNote = std::exchange(stack[nTaken], OpenNote{}).pNote;
    while (!stack.empty() && stack.back().pNote == nullptr)
        stack.pop_back();
    return pNote;
}

bool CMidiFileReader::CloseNote(CMidiNote* pNote, int nDuration, int nOffVelocity, TrackReadState* pState)
{
    nDuration = std::max(0, nDuration);
    const CMidiMeasure* pEnd = GetMeasureAt(static_cast<long long>(pNote->GetTime()) + nDuration, pState);
    if (pEnd == nullptr)
        return false;
    const CMidiSystem* pStart = pNote->GetMeasure() != nullptr ? pNote->GetMeasure()->GetSystem() : nullptr;
    if (pStart != nullptr && pEnd->GetSystem() != nullptr) {
        // A note that ends on a bar line is not held over it.
        const long long nEndTime = static_cast<long long>(pNote->GetTime()) + nDuration;
        const bool bEndsOnBarLine = nDuration > 0 && pEnd->GetSystem()->GetStart() >= nEndTime;
        const int nBarLines = std::max(0, pEnd->GetSystem()->GetIndex() - pStart->GetIndex() - (bEndsOnBarLine ? 1 : 0));
        if (nBarLines > m_nHeldBarLinesLeft) {
            // Held to the end of the last bar the lines left reach.
            const CMidiSystem* pLast = pStart;
            for (int i = 0; i < m_nHeldBarLinesLeft && pLast->GetNext() != nullptr; ++i)
                pLast = pLast->GetNext();
            nDuration = std::min(nDuration, pLast->GetEndTime() - pNote->GetTime());
            ++m_skipped.nShortenedNotes;
        }
        m_nHeldBarLinesLeft -= std::min(nBarLines, m_nHeldBarLinesLeft);
    }
    pState->pTrack->SetNoteDuration(pNote, nDuration);
    pNote->SetOffVelocities(nOffVelocity, nOffVelocity, true);
    return true;
}

bool CMidiFileReader::CloseOpenNotes(TrackReadState* pState)
{
    // By channel and pitch, each pitch's earliest first.
    std::map<int, std::vector<size_t>> open = std::exchange(pState->openNotes, {});
    for (const auto& [nKey, positions] : open) {
        std::vector<OpenNote>& stack = m_channels[size_t(nKey / 128)].openNotes[size_t(nKey % 128)];
        for (const size_t nPosition : positions) {
            CMidiNote* pNote = std::exchange(stack[nPosition], OpenNote{}).pNote;
            if (!CloseNote(pNote, int(pState->nTime - pNote->GetTime()), pNote->GetVelocity(), pState))
                return false;
        }
        while (!stack.empty() && stack.back().pNote == nullptr)
            stack.pop_back();
    }
    return true;
}

} // namespace qv
