/*
 * Copies marked MIDI events into a small model of the clipboard's own and puts them back, once or
 * repeatedly, as undoable edits. A copy is built by CopyRange and handed to TakeContent, which
 * also measures the start and length that later place each paste. Edits run between BeginEdit and
 * EndEdit, which open and close one or two transactions. Within an edit the helpers share members:
 * the transactions, the track and instrument maps and the list of changed measures, so one edit
 * has to end before another begins. Paste maps tracks first, then makes room, then maps
 * instruments and only then inserts events.
 */
#include "MIDI/MidiClipboard.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/Operations/OpMidi.h"
#include "Score/Operations/OpMidiTrack.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Operations/Transaction.h"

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
    // The upper four bits of a status byte give the kind of message and the lower four the
    // channel, so 0x80 to 0x8F are note-offs on any channel.
    if (dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr || (pEvent->GetStoredStatus() & 0xF0) == 0x80)
        return false;
    const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
    return pNote == nullptr || pNote->GetTiePrevious() == nullptr;
}

bool ClipboardMeasureHasMark(const CMidiMeasure* pMeasure)
{
    // Looks at the marks alone, so a measure also counts when its marked events are ones a copy
    // leaves out. A range can therefore be found although nothing in it gets copied.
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
    // Resetting both here fixes the order, which would otherwise depend on how the members are
    // declared.
    m_pInstruments.reset();
}

CMidiClipboard& GetMidiClipboard()
{
    // The object is never deleted, so its destructor does not run while the program shuts down.
    static CMidiClipboard* const s_pMidiClipboard = new CMidiClipboard;
    return *s_pMidiClipboard;
}

bool CMidiClipboard::IsEmpty() const
{
    // One system is enough to count as content, even if it holds no event.
    const CMidiPart* pPart = m_pMidi != nullptr ? m_pMidi->GetPart(0) : nullptr;
    return pPart == nullptr || pPart->GetFirstSystem() == nullptr;
}

void CMidiClipboard::Clear()
{
    // The model is released before the instruments its events refer to. The voices go as well,
    // since their keys point to those instruments.
    m_pMidi.reset();
    m_pInstruments.reset();
    m_voices.clear();
    m_nFirstTrackIndex = m_nStart = m_nLength = 0;
}

// Finds the smallest block of systems and tracks that encloses the marked measures and copies it.
// Marks in system 2, track 3 and in system 5, track 1 give systems 2 to 5 and tracks 1 to 3.
// Unmarked events inside the block are sorted out later by CopyEvent.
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
            // Systems are visited in rising order, so the first hit is the lowest and the latest
            // the highest. Tracks are met in any order and need min and max.
            if (nFirstSystem < 0)
                nFirstSystem = nIndex;
            nLastSystem = nIndex;
            nFirstTrack = std::min(nFirstTrack, nTrack);
            nLastTrack = std::max(nLastTrack, nTrack);
        }
    }
    // Without a mark the clipboard keeps what it held before.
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

// Works like CopyPart with the one track as both bounds, finding the systems through the track's
// own measures.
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
    // Unlike a part copy, a track copy that yields no event fails. It returns before TakeContent,
    // so the earlier content stays in place.
    if (CopyRange(pPart, nTrack, nTrack, nFirstSystem, nLastSystem, &pMidi, &pInstruments) == 0)
        return false;
    TakeContent(std::move(pMidi), std::move(pInstruments), nTrack);
    return true;
}

// Builds the copy in local objects and hands them over at the end, returning how many events went
// in. While it runs, CopyEvent works through m_pCopyInstruments, m_instrumentMap and m_copyVoices,
// so these have to be set up before the first event.
int CMidiClipboard::CopyRange(CMidiPart* pPart, int nFirst, int nLast, int nFirstSystem, int nLastSystem,
                              std::unique_ptr<CMidi>* ppMidi, std::unique_ptr<CMidiInstrumentList>* ppInstruments)
{
    // The clipboard counts in the source's ticks, so that offsets copy as
    // they are.
    auto pMidi = std::make_unique<CMidi>();
    auto pInstruments = std::make_unique<CMidiInstrumentList>();
    // Model and list are made known to each other before the first event arrives.
    pInstruments->SetOwnerModel(pMidi.get());
    pMidi->SetOwnInstrumentList(pInstruments.get());
    if (const CMidi* pSource = pPart->GetMidi())
        pMidi->SetDivision(pSource->GetDivision());
    m_pCopyInstruments = pInstruments.get();
    m_instrumentMap.clear();
    m_copyVoices.clear();

    CMidiPart* pCopy = pMidi->InsertNewPart(0);
    pCopy->SetId(pPart->GetId());
    // The control track comes with the part; a copied control track is it.
    std::vector<std::pair<CMidiTrack*, CMidiTrack*>> tracks; // source -> copy
    for (int nTrack = nFirst; nTrack <= nLast; ++nTrack) {
        CMidiTrack* pSource = pPart->GetTrack(nTrack);
        if (pSource == nullptr)
            continue;
        if (pSource->IsControlTrack()) {
            // Track 0 of the copy is thus its control track whether or not the source's was in the
            // range, which MapTracks relies on when it starts with track 1.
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
        // Appended before the source system is checked, so each system of the range has its
        // counterpart and a bar without marked events still takes its place in time.
        CMidiSystem* pSystem = pCopy->AppendSystem(true);
        if (pSourceSystem == nullptr || pSystem == nullptr)
            continue;
        // The metre is taken over before the events, whose copied times are offsets within the
        // bar.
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
    // The list is about to pass to the caller, so the raw pointer to it must not stay behind.
    // m_copyVoices is left for TakeContent to pick up.
    m_pCopyInstruments = nullptr;
    m_instrumentMap.clear();
    *ppMidi = std::move(pMidi);
    *ppInstruments = std::move(pInstruments);
    return nCopied;
}

// Copies one event into the target measure together with its instrument. False means that nothing
// was added, which covers events a copy leaves out as well as a refused insertion.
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
            // The reference points at the map's own entry, so filling it below also stores it. The
            // first event of an instrument makes the copy and later ones find it, which keeps
            // events of one source instrument together.
            CMidiInstrument*& pCopy = m_instrumentMap[pSource];
            if (pCopy == nullptr) {
                // Resolved from the staff's template: a copy pasted where
                // no staff is still sounds its program.
                pCopy = pSource->Clone();
                // The lock travels along: MapInstruments passes it on when it has to insert an
                // instrument into the target model.
                pCopy->SetChannelLocked(true);
                m_pCopyInstruments->Add(pCopy);
                // Only instruments of a staff have their voice remembered. StaffInstrumentFor uses
                // it to choose the same voice on the target staff and takes voice 0 where none is
                // recorded.
                if (pSource->GetStaff() != nullptr)
                    m_copyVoices[pCopy] = pSource->GetVoice();
            }
            pChannelEvent->SetInstrument(pCopy);
        }
    }
    if (auto* pNote = dynamic_cast<CMidiNote*>(pClone)) {
        const auto* pSourceNote = static_cast<const CMidiNote*>(pEvent);
        // The continuations of a tied note are not copied, so the head receives the length of the
        // whole chain: 480 ticks tied to 240 become a single note of 720.
        const int nLength = pSourceNote->GetTotalDuration(MIDI_MODE_NOMINAL);
        pNote->SetDurations(nLength, nLength);
    }
    if (!pTarget->AddEvent(pClone)) {
        // A refused event has no owner, so it is deleted here. Its instrument copy stays in the
        // list for other events.
        delete pClone;
        return false;
    }
    return true;
}

void CMidiClipboard::TakeContent(std::unique_ptr<CMidi> pMidi, std::unique_ptr<CMidiInstrumentList> pInstruments,
                                 int nFirst)
{
    // Assigning the model first destroys the old one while its instruments still exist; its events
    // release them as they go.
    m_pMidi = std::move(pMidi);
    m_pInstruments = std::move(pInstruments);
    m_voices = std::move(m_copyVoices);
    // A moved-from map has no guaranteed content, so it is emptied explicitly for the next copy.
    m_copyVoices.clear();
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
    // Start values that any event replaces. With events at 960 and a note at 1440 lasting 480, the
    // start becomes 960 and the length 960.
    int nStart = INT_MAX;
    int nEnd = INT_MIN;
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
        const CMidiTrack* pTrack = pPart->GetTrack(nTrack);
        for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                // An end of track marks the end of the bars and not of the music, and would
                // stretch the length that separates repeated pastes.
                if (dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr)
                    continue;
                const int nTime = pEvent->GetNominalTime();
                const auto* pDuration = dynamic_cast<const CMidiDurationEvent*>(pEvent);
                nStart = std::min(nStart, nTime);
                // Only events with a duration reach beyond their own time; the others end where
                // they start.
                nEnd = std::max(nEnd, nTime + (pDuration != nullptr ? pDuration->GetNominalDuration() : 0));
            }
        }
    }
    // Without events the start is still above the end, and the zeros set at the top remain.
    // Subtracting the start values would overflow.
    if (nStart <= nEnd) {
        m_nStart = nStart;
        m_nLength = nEnd - nStart;
    }
}

// ---------------------------------------------------------------- editing

namespace {

bool IsClipboardTieContinuation(const CMidiTrackEvent* pEvent)
{
    const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
    return pNote != nullptr && pNote->GetTiePrevious() != nullptr;
}

bool IsClipboardNoteOff(const CMidiTrackEvent* pEvent)
{
    return (pEvent->GetStoredStatus() & 0xF0) == 0x80;
}

// A program change that only repeats its instrument's program stays: the
// instrument would otherwise start without it.
bool IsClipboardFollowingProgram(const CMidiTrackEvent* pEvent)
{
    const auto* pProgram = dynamic_cast<const CMidiProgramChange*>(pEvent);
    return pProgram != nullptr && pProgram->FollowsInstrument();
}

// Tempo and time- and key-signature events: they frame the music rather
// than play in it, and each kind inserts its copies in its own way.
bool IsClipboardFrameEvent(const CMidiTrackEvent* pEvent)
{
    return dynamic_cast<const CMidiTempo*>(pEvent) != nullptr || dynamic_cast<const CMidiTimeSignature*>(pEvent) != nullptr
           || dynamic_cast<const CMidiMetaKeySignature*>(pEvent) != nullptr;
}

bool ClipboardMeasurePlaysScore(const CMidiMeasure* pMeasure)
{
    // A system that is tied to a score system is how a measure playing a score is recognised here.
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    return pSystem != nullptr && pSystem->GetScoreSystem() != nullptr;
}

// Deletes the event; false when that failed. In a model that plays a
// score a frame event is the score's: its delete takes the score's object
// away, and the event goes only when the step ends, so it is still there.
bool DeleteClipboardEvent(CMidiTrackEvent* pEvent, CTransaction* pTransaction)
{
    // The measure and id are read before the deletion, since the event may be gone afterwards.
    // Success is then judged by looking for the id in the measure.
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    const int nId = pEvent->GetId();
    const bool bLeavesWithTheStep = IsClipboardFrameEvent(pEvent) && ClipboardMeasurePlaysScore(pMeasure);
    pEvent->Delete(pTransaction);
    return bLeavesWithTheStep || pMeasure->FindEventById(nId) == nullptr;
}

CMidiInstrument* ClipboardInstrumentOf(const CMidiTrackEvent* pEvent)
{
    const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
    return pChannelEvent != nullptr ? pChannelEvent->GetInstrument() : nullptr;
}

// An event of a range edit with its time and, for a note, its whole
// chain's notated length.
struct ClipboardRangeEvent {
    CMidiTrackEvent* pEvent = nullptr;
    // The times as they were when collected; edits move events later without changing these. For
    // anything but a note the end equals the start.
    int nStart = 0;
    int nEnd = 0;
};

// The track's events a range edit may touch from the measure holding
// nFrom on (notes as the heads of their chains), latest first.
std::vector<ClipboardRangeEvent> CollectClipboardRangeEvents(CMidiTrack* pTrack, int nFrom)
{
    std::vector<ClipboardRangeEvent> events;
    // Starts with the whole measure, so events before nFrom can be in the result. The callers
    // compare the times themselves.
    CMidiMeasure* pMeasure = pTrack->GetMeasureAt(std::max(0, nFrom), false);
    for (; pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            // Program changes are left out too, so clearing or shifting a range does not move or
            // delete them.
            if (pEvent->GetGeneratingGroup() != nullptr || dynamic_cast<CMidiMetaEOT*>(pEvent) != nullptr
                || dynamic_cast<CMidiProgramChange*>(pEvent) != nullptr || IsClipboardNoteOff(pEvent)
                || IsClipboardTieContinuation(pEvent))
                continue;
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            const int nStart = pEvent->GetNominalTime();
            events.push_back({pEvent, nStart, nStart + (pNote != nullptr ? pNote->GetTotalDuration(MIDI_MODE_NOMINAL) : 0)});
        }
    }
    // A note begun in an earlier bar reaches into the range too.
    if (CMidiMeasure* pFirst = pTrack->GetMeasureAt(std::max(0, nFrom), false)) {
        // Goes back to the first measure, because a note can last over any number of bars. Only
        // chain heads that end after nFrom are added; other kinds of event have no length that
        // could reach into the range.
        for (CMidiMeasure* p = pFirst->GetPrev(); p != nullptr; p = p->GetPrev()) {
            for (CMidiTrackEvent* pEvent : p->GetEvents()) {
                auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
                if (pNote == nullptr || pNote->GetTiePrevious() != nullptr || pNote->GetGeneratingGroup() != nullptr)
                    continue;
                const int nStart = pNote->GetNominalTime();
                const int nEnd = nStart + pNote->GetTotalDuration(MIDI_MODE_NOMINAL);
                if (nEnd > nFrom)
                    events.push_back({pNote, nStart, nEnd});
            }
        }
    }
    // Sorted by falling start, so 0, 480, 960 are handled as 960, 480, 0. Events that start
    // together keep the order in which they were collected.
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipboardRangeEvent& a, const ClipboardRangeEvent& b) { return a.nStart > b.nStart; });
    return events;
}

} // namespace

// Opens the transactions for an edit and must be paired with EndEdit. On false nothing has been
// begun, so callers return without calling EndEdit.
bool CMidiClipboard::BeginEdit(CMidiPart* pPart, int nLabel)
{
    CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
    m_pDocumentTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (m_pDocumentTransaction == nullptr)
        return false;
    m_pDocumentTransaction->Begin(nLabel);
    // Notes go through the active transaction and other events through the document's. The two are
    // the same object unless the part plays a score.
    m_pActiveTransaction = m_pDocumentTransaction;
    m_pStandAlone.reset();
    // The notes of a part that plays a score are notated again from the
    // MIDI side afterwards; their own changes keep no history.
    if (IScoreDocument* pDocument = pMidi->GetDocument(); pDocument != nullptr && pPart->GetScorePart() != nullptr) {
        m_pStandAlone = std::make_unique<CTransaction>(pDocument, nullptr, pDocument->GetIdCounter());
        m_pStandAlone->Begin(nLabel);
        // From here on note changes are recorded apart from the document's history, while its
        // transaction stays open for everything else.
        m_pActiveTransaction = m_pStandAlone.get();
    }
    // Emptied at the start and not at a successful end, so the measures can still be read once the
    // edit is done.
    m_changedMeasures.clear();
    return true;
}

// Ends or rolls back both transactions together, the stand-alone one first, and forgets the maps
// of this edit. It returns its argument, which lets callers write the failure as a single return.
bool CMidiClipboard::EndEdit(bool bDone)
{
    if (m_pStandAlone != nullptr) {
        if (bDone)
            m_pStandAlone->End();
        else
            m_pStandAlone->Rollback();
    }
    if (m_pDocumentTransaction != nullptr) {
        if (bDone)
            m_pDocumentTransaction->End();
        else
            m_pDocumentTransaction->Rollback();
    }
    // After a rollback there are no changes to report.
    if (!bDone)
        m_changedMeasures.clear();
    m_pStandAlone.reset();
    m_pDocumentTransaction = m_pActiveTransaction = nullptr;
    m_trackMap.clear();
    m_instrumentMap.clear();
    return bDone;
}

void CMidiClipboard::NoteChanged(CMidiMeasure* pMeasure)
{
    // Keeps each measure once, in the order of its first change, as several events of one measure
    // are usually edited in a row.
    if (pMeasure != nullptr && std::find(m_changedMeasures.begin(), m_changedMeasures.end(), pMeasure) == m_changedMeasures.end())
        m_changedMeasures.push_back(pMeasure);
}

bool CMidiClipboard::CutPart(CMidiPart* pPart)
{
    // Copied first, while the marked events still exist. The result is not asked for, so the
    // deletion follows in either case.
    CopyPart(pPart);
    return DeletePartSelection(pPart);
}

bool CMidiClipboard::CutTrack(CMidiTrack* pTrack)
{
    CopyTrack(pTrack);
    return DeleteTrackSelection(pTrack);
}

bool CMidiClipboard::DeletePartSelection(CMidiPart* pPart)
{
    return DeleteSelections(pPart, nullptr);
}

bool CMidiClipboard::DeleteTrackSelection(CMidiTrack* pTrack)
{
    return pTrack != nullptr && DeleteSelections(pTrack->GetPart(), pTrack);
}

// With pOnly null every track is treated, otherwise that track alone. The first failure ends the
// loop, and EndEdit then rolls back what earlier tracks lost.
bool CMidiClipboard::DeleteSelections(CMidiPart* pPart, CMidiTrack* pOnly)
{
    if (!BeginEdit(pPart, IDS_UNDO_MIDI_CUT))
        return false;
    bool bDone = true;
    for (int nTrack = 0; bDone && nTrack < pPart->GetTrackCount(); ++nTrack) {
        CMidiTrack* pTrack = pPart->GetTrack(nTrack);
        if (pOnly == nullptr || pTrack == pOnly)
            bDone = DeleteSelectedEvents(pTrack);
    }
    if (bDone) {
        // Column by column, the later tracks of a column first.
        std::stable_sort(m_changedMeasures.begin(), m_changedMeasures.end(), [](CMidiMeasure* a, CMidiMeasure* b) {
            // A measure without a system counts as column -1 and so sorts to the front.
            const int sa = a->GetSystem() != nullptr ? a->GetSystem()->GetIndex() : -1;
            const int sb = b->GetSystem() != nullptr ? b->GetSystem()->GetIndex() : -1;
            if (sa != sb)
                return sa < sb;
            // Within a column the higher track comes first. Measures given as (system 1, track 2),
            // (0, 1), (0, 3) end up as (0, 3), (0, 1), (1, 2).
            return a->GetTrack()->GetIndex() > b->GetTrack()->GetIndex();
        });
    }
    return EndEdit(bDone);
}

bool CMidiClipboard::DeleteSelectedEvents(CMidiTrack* pTrack)
{
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        // Ids are collected first, since deleting changes the list this loop is running over and
        // can take more than one event away.
        std::vector<int> doomed;
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            // What a note group made is made again by the next fill.
            if (!pEvent->IsMarked() || pEvent->GetGeneratingGroup() != nullptr || IsClipboardNoteOff(pEvent)
                || IsClipboardTieContinuation(pEvent) || dynamic_cast<CMidiMetaEOT*>(pEvent) != nullptr
                || IsClipboardFollowingProgram(pEvent))
                continue;
            doomed.push_back(pEvent->GetId());
        }
        for (const int nId : doomed) {
            // A score symbol's event takes the symbol's other events with it.
            CMidiTrackEvent* pEvent = pMeasure->FindEventById(nId);
            if (pEvent == nullptr)
                continue;
            // The kind is determined before the deletion, because it decides which transaction
            // records it.
            const bool bNote = dynamic_cast<CMidiNote*>(pEvent) != nullptr;
            if (!DeleteClipboardEvent(pEvent, bNote ? m_pActiveTransaction : m_pDocumentTransaction))
                return false;
        }
        if (!doomed.empty())
            NoteChanged(pMeasure);
    }
    return true;
}

bool CMidiClipboard::Paste(CMidiPart* pPart, int nCount, int nTime, int nTrackIndex, int nMode, bool bAllToOneTrack,
                           bool bNewTracks)
{
    // BeginEdit comes last in the condition, so the other checks can fail without a transaction
    // being left open.
    if (IsEmpty() || pPart == nullptr || nCount < 1 || nTime < 0 || !BeginEdit(pPart, IDS_UNDO_PASTE))
        return false;
    // The order matters: MakeRoom clears the tracks that MapTracks found, and MapInstruments looks
    // through the same pairs for the staves. Each step runs only if the one before succeeded, and
    // a failure undoes them all.
    if (!MapTracks(pPart, nTrackIndex, bAllToOneTrack, bNewTracks) || !MakeRoom(pPart, nCount, nTime, nMode)
        || !MapInstruments(pPart->GetMidi()))
        return EndEdit(false);
    // Each repeat starts where the one before ended: a length of 960 pasted three times at 1000
    // goes to 1000, 1960 and 2920.
    for (int i = 0; i < nCount; ++i, nTime += m_nLength) {
        if (!PasteOnce(nTime))
            return EndEdit(false);
    }
    return EndEdit(true);
}

bool CMidiClipboard::MapTracks(CMidiPart* pPart, int nTrackIndex, bool bAllToOneTrack, bool bNewTracks)
{
    m_trackMap.clear();
    const CMidiPart* pContent = m_pMidi->GetPart(0);
    // New tracks start behind the last existing one; otherwise the given index is the first
    // target, with a negative one raised to 0.
    int i = bNewTracks ? pPart->GetTrackCount() : std::max(0, nTrackIndex);
    // Track 0 of the content is the control track and is paired separately below.
    for (int j = 1; j < pContent->GetTrackCount(); ++j) {
        CMidiTrack* pTarget = pPart->GetTrack(i);
        // Asked for, a new track takes what finds none (a score's part gets
        // no staff here: the paste fails rather than putting nothing in);
        // otherwise it stays out.
        if (pTarget == nullptr && bNewTracks) {
            pTarget = InsertMidiTrackUndoable(m_pDocumentTransaction, pPart, i, CString());
            if (pTarget == nullptr)
                return false;
        }
        // The remaining tracks are left out, since the index does not go back and they would find
        // no target either.
        if (pTarget == nullptr)
            break;
        m_trackMap.emplace_back(pContent->GetTrack(j), pTarget);
        // Left unchanged, the index sends all content tracks to one target. With new tracks
        // requested the first round inserts it and the later ones find it there.
        if (!bAllToOneTrack)
            ++i;
    }
    // Control events go to the part's own control track, whichever tracks the others were sent to.
    if (pPart->GetTrack(0) != nullptr)
        m_trackMap.emplace_back(pContent->GetTrack(0), pPart->GetTrack(0));
    return true;
}

bool CMidiClipboard::MakeRoom(CMidiPart* pPart, int nCount, int nTime, int nMode)
{
    // Computed in 64 bits, as count times length can exceed an int before the limit below is
    // tested.
    const long long nTotal = static_cast<long long>(nCount) * m_nLength;
    // When room is made, the whole part grows by the pasted length: an end at 7680 and 2 times 960
    // give 9600. Otherwise only the pasted stretch has to fit, so the same paste at 1920 needs
    // bars up to 3840.
    const long long nEnd = (nMode == MIDI_PASTE_MAKE_ROOM ? pPart->GetEndTime() : nTime) + nTotal;
    // A part that plays a score gets its bars from the score alone: bars
    // the model gained on its own would have nothing to be written into.
    if (nEnd > INT_MAX / 2 || (pPart->GetScorePart() != nullptr && nEnd > pPart->GetEndTime())
        || !m_pDocumentTransaction->AppendMidiSystemsUpTo(pPart, int(nEnd)))
        return false;
    const int L = int(nTotal);
    if (nMode == MIDI_PASTE_REPLACE) {
        // Only tracks that receive something are cleared; the others keep their events in that
        // stretch.
        for (const auto& [pSource, pTarget] : m_trackMap) {
            if (!ClearRange(nTime, L, pTarget))
                return false;
        }
    } else if (nMode == MIDI_PASTE_MAKE_ROOM) {
        // All tracks are shifted, also those that receive nothing, so that the part stays in step.
        for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
            if (!ShiftRange(nTime, L, pPart->GetTrack(nTrack)))
                return false;
        }
    } else {
        // The remaining mode adds to what is there and moves nothing. The measures the paste
        // covers are only noted as changed.
        for (const auto& [pSource, pTarget] : m_trackMap) {
            for (CMidiMeasure* p = pTarget->GetMeasureAt(nTime, false); p != nullptr; p = p->GetNext()) {
                if (p->GetSystem() == nullptr || p->GetSystem()->GetStart() > nTime + L)
                    break;
                NoteChanged(p);
            }
        }
    }
    return true;
}

bool CMidiClipboard::MapInstruments(CMidi* pTarget)
{
    // The map served the copy with source instruments as keys; now its keys are the clipboard's
    // instruments and its values those of the target model.
    m_instrumentMap.clear();
    // A model that plays a score has no instrument list: the score's
    // instruments are its staves' voices.
    const bool bScore = pTarget != nullptr && pTarget->GetScore() != nullptr;
    CMidiInstrumentList* pTargetList = pTarget != nullptr ? pTarget->GetInstrumentList() : nullptr;
    if (pTargetList == nullptr && !bScore)
        return false;
    if (m_pInstruments == nullptr)
        return true;
    for (CMidiInstrument* pInstrument : m_pInstruments->GetInstruments()) {
        // Into a score, a note plays through the voice instrument of the
        // staff it lands on; an instrument no staff takes is not made up.
        if (bScore) {
            // An instrument without a voice to play through gets no entry, and PasteEvent then
            // passes null for it.
            if (CMidiInstrument* pMapped = StaffInstrumentFor(pInstrument))
                m_instrumentMap[pInstrument] = pMapped;
            continue;
        }
        // An instrument already on the channel is used as it is; only a channel without one gets a
        // new instrument with the copied values.
        CMidiInstrument* pMapped = pTargetList->FindByChannel(pInstrument->GetChannel());
        if (pMapped == nullptr) {
            // Inserted through the document's transaction, so undoing the paste takes the new
            // instrument away again.
            pMapped = m_pDocumentTransaction->InsertInstrument(pTarget, pInstrument->GetProgramByte(),
                                                               pInstrument->GetPort(), pInstrument->GetChannel(),
                                                               pInstrument->IsChannelLocked(),
                                                               pInstrument->IsPercussion());
            if (pMapped == nullptr)
                return false;
        }
        m_instrumentMap[pInstrument] = pMapped;
    }
    return true;
}

// Takes the first pair of tracks whose target has a staff and whose source holds an event of this
// instrument, and picks the voice on that staff. Null when there is no such pair.
CMidiInstrument* CMidiClipboard::StaffInstrumentFor(const CMidiInstrument* pInstrument) const
{
    for (const auto& [pSource, pTarget] : m_trackMap) {
        CStaff* pStaff = pTarget->GetStaff();
        if (pStaff == nullptr)
            continue;
        for (CMidiMeasure* pMeasure = pSource->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
            for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                if (ClipboardInstrumentOf(pEvent) == pInstrument) {
                    // An instrument copied from outside a staff has no voice recorded and goes to
                    // voice 0.
                    const auto it = m_voices.find(pInstrument);
                    return pStaff->GetVoiceInstrument(it != m_voices.end() ? it->second : 0);
                }
            }
        }
    }
    return nullptr;
}

CMidiMeasure* CMidiClipboard::MeasureHolding(const CMidiTrack* pTrack, int nTick)
{
    CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, false);
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    // The measure returned is checked again, with the end excluded: a bar from 0 to 1920 holds
    // tick 1919 but not 1920.
    if (pSystem == nullptr || nTick < pSystem->GetStart() || nTick >= pSystem->GetEndTime())
        return nullptr;
    return pMeasure;
}

bool CMidiClipboard::PasteOnce(int nTime)
{
    for (const auto& [pSource, pTarget] : m_trackMap) {
        // A track that cannot be edited is passed over and does not make the paste fail.
        if (!pTarget->IsEditable())
            continue;
        CMidiMeasure* pMeasure = nullptr;
        for (CMidiMeasure* pFrom = pSource->GetFirstMeasure(); pFrom != nullptr; pFrom = pFrom->GetNext()) {
            for (CMidiTrackEvent* pEvent : pFrom->GetEvents()) {
                // Moves the content's first event onto nTime. With content starting at 960 and
                // pasted at 3840, an event at 1440 lands on 4320.
                const int t = pEvent->GetNominalTime() + nTime - m_nStart;
                if (t < 0)
                    continue;
                // The measure found last is kept while events still fall into it and looked up
                // again only past its end. This depends on the events of a track coming in rising
                // time order.
                if (pMeasure == nullptr || t >= pMeasure->GetSystem()->GetEndTime())
                    pMeasure = MeasureHolding(pTarget, t);
                // An event beyond the part's bars ends this source measure without counting as an
                // error.
                if (pMeasure == nullptr)
                    break;
                if (!PasteEvent(t - pMeasure->GetSystem()->GetStart(), pEvent, pMeasure))
                    return false;
            }
        }
    }
    return true;
}

// Inserts one event at an offset from the start of the measure. True is also returned for events
// that are left out on purpose, so that only a real failure stops the paste.
bool CMidiClipboard::PasteEvent(int nOffset, CMidiTrackEvent* pEvent, CMidiMeasure* pTarget)
{
    if (IsClipboardTieContinuation(pEvent) || IsClipboardNoteOff(pEvent) || dynamic_cast<const CMidiMetaEOT*>(pEvent) != nullptr
        || dynamic_cast<const CMidiTimeSignature*>(pEvent) != nullptr)
        return true;
    // In a measure of a score the voice's instrument decides the sound, so a program change is
    // dropped there.
    if (dynamic_cast<const CMidiProgramChange*>(pEvent) != nullptr && pTarget->GetScoreMeasure() != nullptr)
        return true;
    if (IsClipboardFrameEvent(pEvent)) {
        // A tempo or key goes where the model keeps it: a tempo into the
        // column's first track, and in a model that plays a score into the
        // score (a tempo mark, the bar's key). The model makes that event
        // only when the step ends, so no event here is no failure there.
        CMidiTrackEvent* pCopy = pEvent->InsertCopy(m_pDocumentTransaction, pTarget, nOffset);
        if (pCopy == nullptr && !ClipboardMeasurePlaysScore(pTarget))
            return false;
        // The copy may have been put into another track's measure, so the one it is in is noted,
        // and the target only when there is no copy yet.
        NoteChanged(pCopy != nullptr ? pCopy->GetMeasure() : pTarget);
        return true;
    }
    CMidiInstrument* pInstrument = nullptr;
    if (CMidiInstrument* pOwn = ClipboardInstrumentOf(pEvent)) {
        // Uses find, so an instrument without a counterpart gives null and no empty entry is added
        // to the map.
        const auto it = m_instrumentMap.find(pOwn);
        pInstrument = it != m_instrumentMap.end() ? it->second : nullptr;
    }
    const bool bNote = dynamic_cast<const CMidiNote*>(pEvent) != nullptr;
    CTransaction* pTransaction = bNote ? m_pActiveTransaction : m_pDocumentTransaction;
    if (pTransaction->InsertMidiEventCopy(pTarget, nOffset, pEvent, pInstrument) == nullptr)
        return false;
    NoteChanged(pTarget);
    return true;
}

// Inserts a copy with a length of its own in place of the event's. The range edits use it for the
// rear piece of a note they split.
bool CMidiClipboard::InsertCopyAt(const CMidiTrackEvent* pEvent, CMidiTrack* pTrack, int nTick, int nLength,
                                  CMidiInstrument* pInstrument)
{
    CMidiMeasure* pMeasure = MeasureHolding(pTrack, nTick);
    if (pMeasure == nullptr)
        return false;
    NoteChanged(pMeasure);
    return m_pActiveTransaction->InsertMidiEventCopy(pMeasure, nTick - pMeasure->GetSystem()->GetStart(), pEvent,
                                                     pInstrument, nLength)
           != nullptr;
}

// Empties the range on one track without losing what notes have outside it: a note reaching over
// an edge is cut there, one reaching over both becomes two, and one lying within is deleted.
bool CMidiClipboard::ClearRange(int nFrom, int nLength, CMidiTrack* pTrack)
{
    const int nTo = nFrom + nLength;
    for (const ClipboardRangeEvent& range : CollectClipboardRangeEvents(pTrack, nFrom)) {
        if (range.nStart > nTo || range.nEnd < nFrom)
            continue;
        CMidiTrackEvent* pEvent = range.pEvent;
        // Noted before the change, because the event may be deleted or moved to another measure
        // below.
        NoteChanged(pEvent->GetMeasure());
        auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
        if (pNote == nullptr) {
            if (!DeleteClipboardEvent(pEvent, m_pDocumentTransaction))
                return false;
        } else if (range.nStart < nFrom) {
            // The piece behind the range is inserted before the note is shortened. For a range of
            // 960 to 1920 and a note from 480 to 2400, a copy of 480 starts at 1920 and the
            // original is cut to 480.
            if (range.nEnd > nTo && !InsertCopyAt(pNote, pTrack, nTo, range.nEnd - nTo, pNote->GetInstrument()))
                return false;
            if (!m_pActiveTransaction->Execute(new COpMidiNoteDurationChg(pNote, nFrom - range.nStart)))
                return false;
        } else if (range.nEnd > nTo) {
            // The note starts inside and ends behind the range, so its start moves to the end of
            // the range and its end stays: 1440 to 2400 becomes 1920 to 2400.
            if (!m_pActiveTransaction->Execute(new COpMidiEventTimeChg(pNote, nTo, 0))
                || !m_pActiveTransaction->Execute(new COpMidiNoteDurationChg(pNote, range.nEnd - nTo)))
                return false;
            // With its new start the note may be in another measure than the one noted above.
            NoteChanged(pNote->GetMeasure());
        } else if (!DeleteClipboardEvent(pNote, m_pActiveTransaction)) {
            return false;
        }
    }
    return true;
}

// Moves everything from nFrom on back by nLength. A note sounding across nFrom is split there, so
// its first part stays and the rest moves with the music.
bool CMidiClipboard::ShiftRange(int nFrom, int nLength, CMidiTrack* pTrack)
{
    if (nLength <= 0)
        return true;
    // The latest first, so that nothing moves onto what is still to move.
    for (const ClipboardRangeEvent& range : CollectClipboardRangeEvents(pTrack, nFrom)) {
        if (range.nEnd < nFrom)
            continue;
        CMidiTrackEvent* pEvent = range.pEvent;
        NoteChanged(pEvent->GetMeasure());
        auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
        if (pNote != nullptr && range.nStart < nFrom) {
            // With nFrom 960 and a shift of 480, a note from 480 to 1440 keeps 480 to 960 and a
            // copy lasting 480 starts at 1440. A note that ends exactly at nFrom stays whole.
            if (range.nEnd > nFrom
                && (!InsertCopyAt(pNote, pTrack, nFrom + nLength, range.nEnd - nFrom, pNote->GetInstrument())
                    || !m_pActiveTransaction->Execute(new COpMidiNoteDurationChg(pNote, nFrom - range.nStart))))
                return false;
            continue;
        }
        // Events of the first measure that come before nFrom were collected as well and stay where
        // they are.
        if (range.nStart < nFrom)
            continue;
        CTransaction* pTransaction = pNote != nullptr ? m_pActiveTransaction : m_pDocumentTransaction;
        // The new time is worked out from the start that was collected, and an operation that
        // fails ends the shift so that the whole edit is rolled back.
        if (!pTransaction->Execute(new COpMidiEventTimeChg(pEvent, range.nStart + nLength, 0)))
            return false;
        // Both the measure left and the one entered count as changed; the first was noted before
        // the move.
        NoteChanged(pEvent->GetMeasure());
    }
    return true;
}

} // namespace qv
