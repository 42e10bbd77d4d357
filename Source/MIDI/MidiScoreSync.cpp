#include "MIDI/MidiScoreSync.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPerformance.h"
#include "MIDI/MidiSignatureEvents.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/ControlChunk.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignature.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/ScoreAtomOperation.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <functional>
#include <set>
#include <typeinfo>

namespace qv {

namespace {

bool s_bScoreSyncEnabled = false;

constexpr DWORD kScoreSyncTagVert = MakeTag("vert");
constexpr DWORD kScoreSyncTagTempoMark = MakeTag("temk");
constexpr DWORD kScoreSyncTagTempoRubato = MakeTag("temr");
constexpr DWORD kScoreSyncTagTempoSymbol = MakeTag("temp");
constexpr int kScoreSyncMetaTempo = 0x51;

bool IsScoreSyncTempoTag(DWORD nTag)
{
    return nTag == kScoreSyncTagTempoMark || nTag == kScoreSyncTagTempoRubato || nTag == kScoreSyncTagTempoSymbol;
}

CMidiNote* MidiNoteOf(const CNoteBaseChunk* pNote)
{
    return pNote != nullptr ? dynamic_cast<CMidiNote*>(pNote->GetMidiPartner()) : nullptr;
}

// The note heads of a voice chunk in their order (a rest has none).
template <class Fn>
void ForEachNoteHead(CDurationChunk* pVoice, Fn fn)
{
    if (auto* pStem = dynamic_cast<CStemChunk*>(pVoice)) {
        for (CNoteChunk* pNote : pStem->GetNotes())
            fn(pNote);
    } else if (auto* pTabStem = dynamic_cast<CTabulatureStemChunk*>(pVoice)) {
        for (CTabulatureNoteChunk* pNote : pTabStem->GetNotes())
            fn(pNote);
    }
}

// A performed start and length cut at the end of a measure of length L: a
// note that starts at or after the end keeps L and 0.
void CutToMeasure(int nLength, int* pStart, int* pDuration)
{
    if (*pStart + *pDuration > nLength) {
        *pDuration = nLength - *pStart;
        if (*pDuration <= 0) {
            *pStart = nLength;
            *pDuration = 0;
        }
    }
}

// The control track's measure of the column: tempo events live there.
CMidiMeasure* ScoreSyncTempoMeasure(const CMidiMeasure* pMeasure)
{
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    return pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr;
}

} // namespace

bool IsScoreSyncEnabled()
{
    return s_bScoreSyncEnabled;
}

void SetScoreSyncEnabled(bool bEnabled)
{
    s_bScoreSyncEnabled = bEnabled;
}

int GetNoteValueUnits(int nCode, int nDots)
{
    int nLength = 16384;
    if (nCode == 1)
        nLength = 131072;
    else if (nCode == 2)
        nLength = 65536;
    else if (nCode == 3)
        nLength = 32768;
    else if (nCode >= 5)
        nLength = nCode - 4 < 31 ? 16384 >> (nCode - 4) : 0;
    int nTotal = nLength;
    for (int i = 1; i <= nDots && i < 31; ++i)
        nTotal += nLength >> i;
    return nTotal;
}

int ToQuarterNoteTempo(int nCode, int nDots, int nRate)
{
    return int(static_cast<long long>(nRate) * GetNoteValueUnits(nCode, nDots) / 16384);
}

int FromQuarterNoteTempo(int nQuarterRate, int nCode, int nDots)
{
    const int nUnits = GetNoteValueUnits(nCode, nDots);
    return nUnits > 0 ? int(static_cast<long long>(nQuarterRate) * 16384 / nUnits) : 0;
}

bool BuildMidiFromScore(CScore* pScore, CMidi* pMidi)
{
    if (pMidi == nullptr)
        return false;
    pMidi->RemoveAllParts();
    if (pScore != nullptr && pMidi->GetTempoEvent() != nullptr)
        pMidi->GetTempoEvent()->SetQuarterTempo(pScore->GetDefaultTempoValue());
    if (pScore == nullptr || pScore->GetPartCount() == 0) {
        pMidi->RemoveAllParts();
        return false;
    }
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        CPart* pScorePart = pScore->GetPart(i);
        auto* pPart = new CMidiPart(int(pScorePart->GetId()), pMidi);
        pMidi->InsertPart(i, pPart);
        if (!FillMidiPart(pScorePart, pPart)) {
            pMidi->RemoveAllParts();
            return false;
        }
    }
    pMidi->UpdateScoreDrumTrack();
    pMidi->EnsureTempoEvent();
    // The initial tempo heads the events at the start (a model built anew
    // keeps it where it was, one built for the first time adds it last), so
    // that every build lists them alike.
    if (CMidiMeasure* pStart = pMidi->GetTempoEvent() != nullptr ? pMidi->GetTempoEvent()->GetMeasure() : nullptr)
        pStart->InsertEventInOrder(pMidi->GetTempoEvent(), nullptr);
    return true;
}

bool FillMidiPart(CPart* pScorePart, CMidiPart* pPart)
{
    if (pScorePart == nullptr || pPart == nullptr)
        return false;
    pPart->Reset();
    pPart->LinkScoreObject(pScorePart);
    const CSystemManager* pManager = pScorePart->GetSystemManager();
    if (pManager == nullptr)
        return false;
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        CSystem* pSystem = pManager->GetSystem(i);
        CMidiSystem* pMidiSystem = pPart->InsertSystem(int(pSystem->GetId()), i, false);
        pMidiSystem->LinkScoreObject(pSystem);
        UpdateMidiSystem(pSystem, pMidiSystem);
    }
    for (int i = 0; i < pManager->GetStaffCount(); ++i) {
        CStaff* pStaff = pManager->GetStaff(i);
        if (pStaff == nullptr || pStaff->GetOssiaKind() != 0)
            continue;
        auto* pTrack = new CMidiTrack(int(pStaff->GetId()), pPart, false);
        pPart->AppendTrack(pTrack);
        if (!FillMidiTrack(pStaff, pTrack))
            return false;
    }
    for (int i = 0; i < pPart->GetTrackCount(); ++i)
        pPart->GetTrack(i)->UpdateEndOfTrack();
    // Fermatas and accelerandos of every staff place their tempo events once
    // all tracks stand.
    ApplyMidiPartTempo(pPart);
    return true;
}

bool FillMidiTrack(CStaff* pStaff, CMidiTrack* pTrack)
{
    if (pStaff == nullptr || pTrack == nullptr)
        return false;
    pTrack->LinkScoreObject(pStaff);
    CMidiPart* pPart = pTrack->GetPart();
    // The staff's measures stand one per column; each MIDI measure takes the
    // column of its score measure.
    CMidiSystem* pMidiSystem = pPart != nullptr ? pPart->GetFirstSystem() : nullptr;
    std::vector<std::pair<CMeasure*, CMidiMeasure*>> pairs;
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        CMeasure* pMeasure = pStaff->GetMeasure(i);
        if (pMeasure == nullptr)
            continue;
        const int nIndex = pMeasure->GetSystemIndex();
        while (pMidiSystem != nullptr && pMidiSystem->GetIndex() < nIndex)
            pMidiSystem = pMidiSystem->GetNext();
        if (pMidiSystem == nullptr || pMidiSystem->GetIndex() != nIndex)
            return false;
        auto* pMidiMeasure = new CMidiMeasure(int(pMeasure->GetId()));
        if (!pTrack->AppendMeasure(pMidiMeasure, pMidiSystem)) {
            delete pMidiMeasure;
            return false;
        }
        pMidiMeasure->LinkScoreObject(pMeasure);
        pairs.emplace_back(pMeasure, pMidiMeasure);
        pMidiSystem = pMidiSystem->GetNext();
    }
    // Columns after the staff's last measure get empty measures of their own.
    if (!pairs.empty()) {
        for (; pMidiSystem != nullptr; pMidiSystem = pMidiSystem->GetNext()) {
            auto* pEmpty = new CMidiMeasure(pTrack->GetMidi() != nullptr ? pTrack->GetMidi()->NewObjectId() : 0);
            if (!pTrack->AppendMeasure(pEmpty, pMidiSystem)) {
                delete pEmpty;
                return false;
            }
        }
    }
    for (const auto& [pMeasure, pMidiMeasure] : pairs) {
        if (!FillMidiMeasure(pMeasure, pMidiMeasure))
            return false;
    }
    pTrack->UpdateEndOfTrack();
    return true;
}

namespace {

MidiMetrum ScoreSyncMetrumOf(const CSystem* pSystem)
{
    int nNumerator = 4;
    int nDenominator = 4;
    if (const CTimeSignatureChunk* pTime = pSystem->GetTimeSignature()) {
        pTime->GetFraction(&nNumerator, &nDenominator);
        if (nDenominator < 1)
            nDenominator = nNumerator;
    }
    return MidiMetrum{nNumerator, nDenominator, 120, 8};
}

// The column's time signature lives in its first measure (the control
// track's, as the tempo events), where the metrum begins or changes: the first column, or one whose metrum differs from the
// column before.
void ScoreSyncTimeSignature(CMidiMeasure* pMidiMeasure)
{
    CMidiSystem* pSystem = pMidiMeasure->GetSystem();
    if (pSystem == nullptr || pSystem->GetMeasure(0) != pMidiMeasure)
        return;
    const CMidiSystem* pPrevious = pSystem->GetPrev();
    const bool bNeeded = pPrevious == nullptr || !(pPrevious->GetMetrum() == pSystem->GetMetrum());
    CMidiTrackEvent* pOwn = pMidiMeasure->FindNextEvent(nullptr, 0xFF, 0x58);
    if (bNeeded && pOwn == nullptr) {
        CMidi* pMidi = pMidiMeasure->GetTrack() != nullptr ? pMidiMeasure->GetTrack()->GetMidi() : nullptr;
        pOwn = new CMidiTimeSignature(pMidi != nullptr ? pMidi->NewObjectId() : 0);
        pOwn->SetTimes(0, 0);
        pMidiMeasure->AddEvent(pOwn);
    } else if (!bNeeded && pOwn != nullptr) {
        pMidiMeasure->RemoveEvent(pOwn, true);
    }
}

// A measure that owns its key signature carries it as a key event at its
// start, unless the key only repeats the one before it; the mode is major
// (a score key has none). Key events made before from a key go first.
void ScoreSyncKeySignature(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    const std::list<CMidiTrackEvent*> events = pMidiMeasure->GetEvents();
    for (CMidiTrackEvent* pEvent : events) {
        if (pEvent->GetStoredStatus() == 0xFF && pEvent->GetType() == 0x59
            && dynamic_cast<const CKeySignatureChunk*>(pEvent->GetScorePartner()) != nullptr)
            pMidiMeasure->RemoveEvent(pEvent, true);
    }
    CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
    if (pKey == nullptr || !pMeasure->OwnsKeySignature())
        return;
    if (pKey->GetPrevious() != nullptr && pKey->GetPrevious()->GetFifths() == pKey->GetFifths())
        return;
    CMidi* pMidi = pMidiMeasure->GetTrack() != nullptr ? pMidiMeasure->GetTrack()->GetMidi() : nullptr;
    auto* pEvent = new CMidiMetaKeySignature(pMidi != nullptr ? pMidi->NewObjectId() : 0);
    pEvent->SetSharpsFlats(pKey->GetFifths());
    pEvent->SetTimes(0, 0);
    pMidiMeasure->AddEvent(pEvent);
    pEvent->LinkScoreObject(pKey);
}

} // namespace

void UpdateMidiSystem(const CSystem* pSystem, CMidiSystem* pMidiSystem)
{
    if (pSystem == nullptr || pMidiSystem == nullptr)
        return;
    const MidiMetrum metrum = ScoreSyncMetrumOf(pSystem);
    if (!(pMidiSystem->GetMetrum() == metrum)) {
        pMidiSystem->SetMetrumRecord(metrum);
        // The metrum runs on into the later columns; those that follow a
        // score column take that column's own again.
        for (CMidiSystem* pNext = pMidiSystem->GetNext(); pNext != nullptr; pNext = pNext->GetNext()) {
            if (const CSystem* pScoreSystem = pNext->GetScoreSystem()) {
                const MidiMetrum own = ScoreSyncMetrumOf(pScoreSystem);
                if (!(pNext->GetMetrum() == own))
                    pNext->SetMetrumRecord(own);
            }
        }
    }
    const int nBars = std::max(1, pSystem->GetMultiRest());
    if (pMidiSystem->GetBarCount() != nBars)
        pMidiSystem->SetBarCount(nBars);
    pMidiSystem->SetFixedLength(pSystem->IsLockedToTimeSignature());
}

bool FillMidiMeasure(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    if (pMeasure == nullptr || pMidiMeasure == nullptr)
        return false;
    UpdateMidiSystem(pMeasure->GetSystem(), pMidiMeasure->GetSystem());
    if (CMidiMeasure* pFirst = ScoreSyncTempoMeasure(pMidiMeasure))
        ScoreSyncTimeSignature(pFirst);
    ScoreSyncKeySignature(pMeasure, pMidiMeasure);
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        const DWORD nTag = pChunk->GetTag();
        if (nTag == kScoreSyncTagVert) {
            auto* pEvent = static_cast<CVerticalEventChunk*>(pChunk);
            for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
                ForEachNoteHead(pEvent->GetVoiceChunk(nSlot), [pMidiMeasure](CNoteBaseChunk* pNote) {
                    SyncMidiNote(pNote, pMidiMeasure, MidiNoteOf(pNote));
                });
            }
            // Only the first lyric line plays as lyric events.
            SyncLyric(pEvent, 0, pMidiMeasure, dynamic_cast<CMidiLyricText*>(pEvent->GetMidiPartner()));
        } else if (IsScoreSyncTempoTag(nTag)) {
            if (auto* pTempo = dynamic_cast<ITempoChange*>(pChunk))
                SyncMidiTempo(pTempo, pChunk, pMidiMeasure);
        } else if (nTag == TAG_PROGRAM_CHANGE) {
            SyncMidiProgramChange(static_cast<CProgramChangeChunk*>(pChunk), pMidiMeasure);
        } else if (IsControlSourceTag(nTag)) {
            SyncMidiControlEvents(dynamic_cast<IControlChange*>(pChunk), pMidiMeasure);
        } else if (auto* pMark = dynamic_cast<CMidiChunk*>(pChunk)) {
            SyncMidiMarkEvent(pMark, pMidiMeasure);
        }
    }
    ApplyMidiPerformance(pMeasure, pMidiMeasure);
    return true;
}

bool IsTieContinuation(const CMidiNote* pA, const CMidiNote* pB)
{
    if (pA == nullptr || pB == nullptr)
        return false;
    const CMidiMeasure* pMeasureA = pA->GetMeasure();
    const CMidiMeasure* pMeasureB = pB->GetMeasure();
    if (pMeasureA == nullptr || pMeasureB == nullptr)
        return false;
    const int nEndA = pA->GetTimeOffset() + pA->GetDuration();
    if (pMeasureA == pMeasureB)
        return pB->GetTimeOffset() == nEndA;
    return pMeasureA->GetNext() == pMeasureB && nEndA >= pMeasureA->GetLength() && pB->GetTimeOffset() == 0;
}

CMidiNote* SyncMidiNote(CNoteBaseChunk* pNote, CMidiMeasure* pMeasure, CMidiNote* pMidiNote)
{
    if (!IsScoreSyncEnabled())
        return pMidiNote;
    if (pNote == nullptr || pMeasure == nullptr)
        return nullptr;
    const CVerticalEventChunk* pEvent = pNote->GetVerticalEvent();
    const CDurationChunk* pStem = pNote->GetStem();
    if (pEvent == nullptr || pStem == nullptr)
        return pMidiNote;
    const int nPitch = std::clamp(pNote->GetSoundingPitch(false), 0, 127);
    const int nVelocity = std::clamp(pNote->GetEffectiveVelocity(), 0, 127);

    const int nLength = pMeasure->GetLength();
    int nStart = pMeasure->ScoreToMidiTicks(pEvent->GetEventTime());
    int nDuration = pMeasure->ScoreToMidiTicks(pStem->GetTicks(false));
    CutToMeasure(nLength, &nStart, &nDuration);
    // The notated start lies the event's time shift before the performed one.
    const int nShift = pMeasure->ScoreToMidiTicks(pEvent->GetTimeShift());
    int nNominalStart = nStart - nShift;
    int nNominalDuration = nDuration + nShift;
    CutToMeasure(nLength, &nNominalStart, &nNominalDuration);

    if (pMidiNote != nullptr && pMidiNote->GetMeasure() != pMeasure)
        pMidiNote = nullptr;
    if (pMidiNote == nullptr) {
        CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
        pMidiNote = new CMidiNote(pMidi != nullptr ? pMidi->NewObjectId() : 0, nPitch, nVelocity);
        pMidiNote->SetTimes(nStart, nNominalStart);
        pMidiNote->SetDurations(nDuration, nNominalDuration);
        pMeasure->AddEvent(pMidiNote);
    } else {
        pMidiNote->SetPitch(nPitch);
        pMidiNote->SetVelocity(nVelocity);
        pMidiNote->SetTimes(nStart, nNominalStart);
        pMidiNote->SetDurations(nDuration, nNominalDuration);
        pMeasure->InsertEventInOrder(pMidiNote, nullptr);
    }
    if (CMeasure* pScoreMeasure = pNote->GetMeasure()) {
        if (CStaff* pStaff = pScoreMeasure->GetStaff())
            pMidiNote->SetInstrument(pStaff->GetVoiceInstrument(pNote->GetVoice()));
    }
    pMidiNote->LinkScoreObject(pNote);

    // Ties: a tied note head counts only when it sounds on where this one
    // stops, at the same pitch.
    const auto* pHead = dynamic_cast<const CNoteChunk*>(pNote);
    CMidiNote* pNext = pHead != nullptr ? MidiNoteOf(pHead->GetTiedNextNote()) : nullptr;
    if (pNext != nullptr && (pNext->GetPitch() != nPitch || !IsTieContinuation(pMidiNote, pNext)))
        pNext = nullptr;
    if (pNext != nullptr)
        pNext->SetTiePrevious(pMidiNote);
    else if (pMidiNote->GetTieNext() != nullptr)
        pMidiNote->GetTieNext()->SetTiePrevious(nullptr);
    CMidiNote* pPrevious = pHead != nullptr ? MidiNoteOf(pHead->GetTiedPrevNote()) : nullptr;
    if (pPrevious != nullptr && (pPrevious->GetPitch() != nPitch || !IsTieContinuation(pPrevious, pMidiNote)))
        pPrevious = nullptr;
    pMidiNote->SetTiePrevious(pPrevious);
    return pMidiNote;
}

CMidiLyricText* SyncLyric(CVerticalEventChunk* pEvent, int nLine, CMidiMeasure* pMeasure, CMidiLyricText* pLyric)
{
    if (pEvent == nullptr || pMeasure == nullptr)
        return pLyric;
    const LyricSyllable syllable = pEvent->GetLyricLine(nLine);
    if (syllable.IsEmpty) {
        if (pLyric != nullptr) {
            if (pLyric->GetMeasure() != nullptr)
                pLyric->GetMeasure()->RemoveEvent(pLyric, true);
            else
                delete pLyric;
        }
        return nullptr;
    }
    const int nTime = pMeasure->ScoreToMidiTicks(pEvent->GetEventTime());
    if (pLyric == nullptr) {
        CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
        pLyric = new CMidiLyricText(pMidi != nullptr ? pMidi->NewObjectId() : 0);
        pLyric->SetTimes(nTime, nTime);
        pMeasure->AddEvent(pLyric);
    }
    pLyric->LinkScoreObject(pEvent);
    pLyric->SetTimes(nTime, nTime);
    pLyric->SetText(syllable.GetMidiText());
    return pLyric;
}

namespace {

// The chunk's event of the kind in the target measure at the time: its
// partner moved there (one in another measure goes), or a new one; linked
// with the chunk.
// pIsKind tells an event of the kind, pMake makes one with an id; null
// when none can be made.
CMidiTrackEvent* PlaceSyncedEvent(CMeasureChunk* pChunk, CMidiMeasure* pTarget, int nTime,
                                  const std::function<bool(const CMidiTrackEvent*)>& isKind,
                                  const std::function<CMidiTrackEvent*(int)>& make)
{
    auto* pEvent = dynamic_cast<CMidiTrackEvent*>(pChunk->GetMidiPartner());
    if (pEvent != nullptr && (pEvent->GetMeasure() != pTarget || !isKind(pEvent))) {
        if (pEvent->GetMeasure() != nullptr)
            pEvent->GetMeasure()->RemoveEvent(pEvent, true);
        else
            pEvent->LinkScoreObject(nullptr);
        pEvent = nullptr;
    }
    if (pEvent == nullptr) {
        CMidi* pMidi = pTarget->GetTrack() != nullptr ? pTarget->GetTrack()->GetMidi() : nullptr;
        pEvent = make(pMidi != nullptr ? pMidi->NewObjectId() : 0);
        if (pEvent == nullptr)
            return nullptr;
        pEvent->SetTimes(nTime, nTime);
        pTarget->AddEvent(pEvent);
    } else {
        pEvent->SetTimes(nTime, nTime);
        pTarget->InsertEventInOrder(pEvent, nullptr);
    }
    pEvent->LinkScoreObject(pChunk);
    return pEvent;
}

template <class TEvent>
TEvent* PlaceSyncedEvent(CMeasureChunk* pChunk, CMidiMeasure* pTarget, int nTime)
{
    return static_cast<TEvent*>(PlaceSyncedEvent(
        pChunk, pTarget, nTime, [](const CMidiTrackEvent* pEvent) { return typeid(*pEvent) == typeid(TEvent); },
        [](int nId) -> CMidiTrackEvent* { return new TEvent(nId); }));
}

// A channel event of a mark plays through the staff's instrument of the
// mark's voice (none for another voice).
void SyncMarkInstrument(const CMidiChunk* pChunk, CMidiMeasure* pMeasure, CMidiEvent* pEvent)
{
    const int nVoice = pChunk->GetVoice();
    CStaff* pStaff = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetStaff() : nullptr;
    if (pStaff != nullptr && nVoice >= 0 && nVoice <= 3)
        pEvent->SetInstrument(pStaff->GetVoiceInstrument(nVoice));
}

// Meta types a mark does not play: the column, its tempo events and the
// score's own signatures keep these.
bool IsFrameMetaType(int nType)
{
    return nType == 0x2F || nType == kScoreSyncMetaTempo || nType == 0x58 || nType == 0x59;
}

} // namespace

CMidiTempo* SyncMidiTempo(ITempoChange* pTempo, CMeasureChunk* pChunk, CMidiMeasure* pMeasure)
{
    CMidiMeasure* pTarget = ScoreSyncTempoMeasure(pMeasure);
    if (pTempo == nullptr || pChunk == nullptr || pTarget == nullptr)
        return nullptr;
    auto* pEvent = PlaceSyncedEvent<CMidiTempo>(pChunk, pTarget, pMeasure->ScoreToMidiTicks(pTempo->GetTime()));
    pEvent->SetQuarterTempo(pTempo->GetQuarterTempo());
    return pEvent;
}

CMidiProgramChange* SyncMidiProgramChange(CProgramChangeChunk* pChunk, CMidiMeasure* pMeasure)
{
    if (pChunk == nullptr || pMeasure == nullptr || !IsScoreSyncEnabled())
        return nullptr;
    auto* pEvent =
        PlaceSyncedEvent<CMidiProgramChange>(pChunk, pMeasure, pMeasure->ScoreToMidiTicks(pChunk->GetEventTime()));
    pEvent->SetFollowInstrument(false);
    pEvent->SetProgram(pChunk->GetProgram() & 0x7F);
    SyncMarkInstrument(pChunk, pMeasure, pEvent);
    return pEvent;
}

CMidiTrackEvent* SyncMidiMarkEvent(CMidiChunk* pChunk, CMidiMeasure* pMeasure)
{
    if (pChunk == nullptr || pMeasure == nullptr || !IsScoreSyncEnabled())
        return nullptr;
    const int nTime = pMeasure->ScoreToMidiTicks(pChunk->GetEventTime());
    const MidiChunkEvent words = pChunk->GetEvent();
    switch (pChunk->GetTag()) {
    case TAG_CHANNEL_PRESSURE: {
        auto* pEvent = PlaceSyncedEvent<CMidiChannelPressure>(pChunk, pMeasure, nTime);
        pEvent->SetPressure(ClampTo7Bit(words.data3));
        SyncMarkInstrument(pChunk, pMeasure, pEvent);
        return pEvent;
    }
    case TAG_KEY_PRESSURE: {
        auto* pEvent = PlaceSyncedEvent<CMidiKeyPressure>(pChunk, pMeasure, nTime);
        pEvent->SetKey(words.data2);
        pEvent->SetPressure(ClampTo7Bit(words.data3));
        SyncMarkInstrument(pChunk, pMeasure, pEvent);
        return pEvent;
    }
    case TAG_PITCH_BEND: {
        auto* pEvent = PlaceSyncedEvent<CMidiPitchBend>(pChunk, pMeasure, nTime);
        pEvent->SetBendValue(std::clamp(words.data2, int(CMidiPitchBend::kMinBend), int(CMidiPitchBend::kMaxBend)));
        SyncMarkInstrument(pChunk, pMeasure, pEvent);
        return pEvent;
    }
    case TAG_META_EVENT: {
        const int nType = words.data1 & 0x7F;
        if (IsFrameMetaType(nType))
            return nullptr;
        auto* pEvent = static_cast<CMidiMetaEvent*>(PlaceSyncedEvent(
            pChunk, pMeasure, nTime,
            [nType](const CMidiTrackEvent* pOld) { return pOld->GetStoredStatus() == 0xFF && pOld->GetType() == nType; },
            [nType](int nId) { return CreateMidiEvent(nId, 0xFF, nType); }));
        if (pEvent != nullptr)
            pEvent->SetData(words.bytes);
        return pEvent;
    }
    case TAG_SYSEX_EVENT: {
        // A stored status of 0xF0 is an exclusive message, any other an
        // escaped one of that type.
        const int nStatus = words.data1 == 0xF0 ? 0xF0 : 0xF7;
        const int nType = words.data1 & 0xFF;
        auto* pEvent = static_cast<CMidiSysExEvent*>(PlaceSyncedEvent(
            pChunk, pMeasure, nTime,
            [nStatus, nType](const CMidiTrackEvent* pOld) {
                return pOld->GetStoredStatus() == nStatus && (nStatus == 0xF0 || pOld->GetType() == nType);
            },
            [nStatus, nType](int nId) { return CreateMidiEvent(nId, nStatus, nType); }));
        if (pEvent != nullptr)
            pEvent->SetData(words.bytes);
        return pEvent;
    }
    default:
        return nullptr;
    }
}

CMeasureChunk* GetControlSymbol(IControlChange* pSource)
{
    if (auto* pCopy = dynamic_cast<CVisitingPedalChunk*>(pSource))
        return pCopy->GetOwner();
    if (auto* pCopy = dynamic_cast<CLongPedalStepVisitingChunk*>(pSource))
        return pCopy->GetOwner();
    return dynamic_cast<CMeasureChunk*>(pSource);
}

bool IsControlSourceTag(DWORD nTag)
{
    return nTag == TAG_CONTROL_EVENT || nTag == TAG_PEDAL_MARK || nTag == TAG_PEDAL_MARK_VISITOR
           || nTag == TAG_PEDAL_STEP || nTag == TAG_PEDAL_STEP_VISITOR;
}

namespace {

// Event nIndex of the source as the controller event plays it in the measure.
void ApplyControlChange(IControlChange* pSource, int nIndex, CMidiMeasure* pMeasure, CMidiControlEvent* pEvent)
{
    const int nTime = pMeasure->ScoreToMidiTicks(pSource->GetControlTime(nIndex));
    pEvent->SetTimes(nTime, nTime);
    const int nVoice = pSource->GetControlVoice(nIndex);
    CStaff* pStaff = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetStaff() : nullptr;
    if (pStaff != nullptr && nVoice >= 0 && nVoice <= 3)
        pEvent->SetInstrument(pStaff->GetVoiceInstrument(nVoice));
    pEvent->SetControlSource(pSource, nIndex);
    // The controller first: it decides how many bits the value keeps.
    pEvent->SetController(ClampTo7Bit(pSource->GetController(nIndex)));
    pEvent->SetControlValue(pSource->GetValue(nIndex));
}

} // namespace

CMidiControlEvent* SyncMidiControlEvents(IControlChange* pSource, CMidiMeasure* pMeasure)
{
    if (pSource == nullptr || !IsScoreSyncEnabled())
        return nullptr;
    // Made anew rather than matched up: a pedal step that changes its role
    // sends another number of events.
    pSource->DetachControlEvents(true);
    if (pMeasure == nullptr)
        return nullptr;
    CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
    CMidiControlEvent* pLast = nullptr;
    for (int i = 0; i < pSource->GetEventCount(); ++i) {
        pLast = new CMidiControlEvent(pMidi != nullptr ? pMidi->NewObjectId() : 0);
        ApplyControlChange(pSource, i, pMeasure, pLast);
        pMeasure->AddEvent(pLast);
    }
    return pLast;
}

void SyncMidiControlEvent(CMidiControlEvent* pEvent)
{
    if (pEvent == nullptr || !IsScoreSyncEnabled())
        return;
    IControlChange* pSource = pEvent->GetControlSource();
    CMidiMeasure* pMeasure = pEvent->GetMeasure();
    const int nIndex = pEvent->GetSourceIndex();
    if (pSource == nullptr || pMeasure == nullptr || nIndex < 0 || nIndex >= pSource->GetEventCount())
        return;
    ApplyControlChange(pSource, nIndex, pMeasure, pEvent);
    pMeasure->InsertEventInOrder(pEvent, nullptr);
}

void ResyncMidiMeasure(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    if (pMeasure == nullptr || pMidiMeasure == nullptr || !IsScoreSyncEnabled())
        return;
    CMidiTrack* pTrack = pMidiMeasure->GetTrack();
    CMidi* pMidi = pTrack != nullptr ? pTrack->GetMidi() : nullptr;
    // What the score measure made goes: its notes here, and in the column's
    // tempo measure the tempo events of its marks and those whose mark is
    // gone (the model's initial tempo and the end of track stay).
    const std::list<CMidiTrackEvent*> events = pMidiMeasure->GetEvents();
    for (CMidiTrackEvent* pEvent : events) {
        if (pTrack != nullptr && pEvent == static_cast<CMidiTrackEvent*>(pTrack->GetEndOfTrack()))
            continue;
        if (pMidi != nullptr && pEvent == pMidi->GetTempoEvent())
            continue;
        pMidiMeasure->RemoveEvent(pEvent, true);
    }
    if (CMidiMeasure* pTempoMeasure = ScoreSyncTempoMeasure(pMidiMeasure); pTempoMeasure != pMidiMeasure) {
        const std::list<CMidiTrackEvent*> tempos = pTempoMeasure != nullptr ? pTempoMeasure->GetEvents()
                                                                            : std::list<CMidiTrackEvent*>();
        for (CMidiTrackEvent* pEvent : tempos) {
            if (pEvent->GetStoredStatus() != 0xFF || pEvent->GetType() != kScoreSyncMetaTempo
                || (pMidi != nullptr && pEvent == pMidi->GetTempoEvent()))
                continue;
            auto* pPartner = dynamic_cast<CMeasureChunk*>(pEvent->GetScorePartner());
            if (pPartner == nullptr || pPartner->GetMeasure() == pMeasure) {
                pTempoMeasure->RemoveEvent(pEvent, true);
                continue;
            }
            // A mark that went to another column (the undo of a move names
            // only the measure it left) takes its event there.
            CMeasure* pHome = pPartner->GetMeasure();
            auto* pHomeMidi = pHome != nullptr ? dynamic_cast<CMidiMeasure*>(pHome->GetMidiPartner()) : nullptr;
            auto* pTempo = dynamic_cast<ITempoChange*>(pPartner);
            if (pHomeMidi != nullptr && pTempo != nullptr && pHomeMidi->GetSystem() != pTempoMeasure->GetSystem())
                SyncMidiTempo(pTempo, pPartner, pHomeMidi);
        }
    }
    FillMidiMeasure(pMeasure, pMidiMeasure);
    // The next key along the staff may now repeat this one, or no longer.
    if (const CKeySignatureChunk* pKey = pMeasure->GetKeySignature(); pKey != nullptr && pKey->GetNext() != nullptr) {
        CMeasure* pNextOwner = pKey->GetNext()->GetOwner();
        if (auto* pNextMidi = pNextOwner != nullptr ? dynamic_cast<CMidiMeasure*>(pNextOwner->GetMidiPartner()) : nullptr)
            ScoreSyncKeySignature(pNextOwner, pNextMidi);
    }
    ApplyMidiColumnTempo(pMidiMeasure->GetSystem());
    if (pTrack != nullptr)
        pTrack->UpdateEndOfTrack();
}

void ReleaseStaffInstruments(CStaff* pStaff, CMidiInstrument* const* ppInstruments, int nCount)
{
    auto* pTrack = pStaff != nullptr ? dynamic_cast<CMidiTrack*>(pStaff->GetMidiPartner()) : nullptr;
    if (pTrack == nullptr || nCount <= 0)
        return;
    CMidiInstrument* const* ppEnd = ppInstruments + nCount;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            auto* pChannelEvent = dynamic_cast<CMidiEvent*>(pEvent);
            if (pChannelEvent != nullptr && pChannelEvent->GetInstrument() != nullptr
                && std::find(ppInstruments, ppEnd, pChannelEvent->GetInstrument()) != ppEnd)
                pChannelEvent->SetInstrument(nullptr);
        }
    }
}

namespace {

// Measures asked to be filled again at the end of the present step, with
// the model they belong to.
std::vector<std::pair<const CMidi*, const CMeasure*>> s_requestedResyncs;

// Moves the requests for the model into the list (each measure once), or
// only drops them without a list. A request for a measure that left the
// score during the step is dropped: it is only compared, never followed.
void TakeRequestedResyncs(const CMidi* pMidi, CScore* pScore, std::vector<CMeasure*>* pMeasures)
{
    std::vector<const CMeasure*> requested;
    std::erase_if(s_requestedResyncs, [&](const auto& request) {
        if (request.first != pMidi)
            return false;
        requested.push_back(request.second);
        return true;
    });
    if (requested.empty() || pMeasures == nullptr)
        return;
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        const CSystemManager* pManager = pScore->GetPart(i)->GetSystemManager();
        for (int j = 0; pManager != nullptr && j < pManager->GetStaffCount(); ++j) {
            const CStaff* pStaff = pManager->GetStaff(j);
            for (int k = 0; pStaff != nullptr && k < pStaff->GetMeasureCount(); ++k) {
                CMeasure* pMeasure = pStaff->GetMeasure(k);
                if (pMeasure != nullptr && std::find(requested.begin(), requested.end(), pMeasure) != requested.end()
                    && dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()) != nullptr
                    && std::find(pMeasures->begin(), pMeasures->end(), pMeasure) == pMeasures->end())
                    pMeasures->push_back(pMeasure);
            }
        }
    }
}

} // namespace

void RequestMidiMeasureResync(CMeasure* pMeasure)
{
    const auto* pMidiMeasure = pMeasure != nullptr ? dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()) : nullptr;
    const CMidiTrack* pTrack = pMidiMeasure != nullptr ? pMidiMeasure->GetTrack() : nullptr;
    if (pTrack == nullptr || pTrack->GetMidi() == nullptr || !IsScoreSyncEnabled())
        return;
    const std::pair<const CMidi*, const CMeasure*> request(pTrack->GetMidi(), pMeasure);
    if (std::find(s_requestedResyncs.begin(), s_requestedResyncs.end(), request) == s_requestedResyncs.end())
        s_requestedResyncs.push_back(request);
}

void SyncMidiAfterStep(CMidi* pMidi, const CMultiOperation* pStep)
{
    if (pMidi == nullptr || pStep == nullptr || !IsScoreSyncEnabled())
        return;
    CScore* pScore = pMidi->GetScore();
    if (pScore == nullptr)
        return;
    bool bRebuild = false;
    std::vector<CMeasure*> measures;
    for (int i = 0; i < pStep->GetAtomCount() && !bRebuild; ++i) {
        const auto* pAtom = dynamic_cast<const CScoreAtomOperation*>(pStep->GetAtom(i));
        if (pAtom == nullptr)
            continue;
        CScoreTargetPath path = pAtom->GetTarget();
        if (path.ids[TARGET_MEASURE] == 0) {
            // A change of the score, a part, a column or a staff as a whole.
            bRebuild = true;
            break;
        }
        // Only down to the measure: the chunk may be gone after the step.
        std::fill(path.ids + TARGET_CHUNK, path.ids + TARGET_LEVELS, 0);
        if (!pAtom->ResolveTarget(pScore, &path)) {
            bRebuild = true;
            break;
        }
        auto* pMeasure = static_cast<CMeasure*>(path.objects[TARGET_MEASURE]);
        if (dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()) == nullptr) {
            bRebuild = true;
            break;
        }
        if (std::find(measures.begin(), measures.end(), pMeasure) == measures.end())
            measures.push_back(pMeasure);
    }
    if (bRebuild) {
        TakeRequestedResyncs(pMidi, pScore, nullptr);
        BuildMidiFromScore(pScore, pMidi);
        return;
    }
    TakeRequestedResyncs(pMidi, pScore, &measures);
    // A controller symbol that went to another measure (the undo of a move
    // names only the measure it left) is filled again there too, and a pedal
    // symbol's companions with it: its copies in the other staves of its
    // group, a long pedal's other steps. Each measure is filled as a whole,
    // so that its events stand in the order a fill gives them.
    for (size_t i = 0; i < measures.size(); ++i) {
        CMeasure* pMeasure = measures[i];
        std::vector<CMeasure*> found;
        for (const CMidiTrackEvent* pEvent : static_cast<CMidiMeasure*>(pMeasure->GetMidiPartner())->GetEvents()) {
            const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent);
            const auto* pSymbol =
                pControl != nullptr ? dynamic_cast<const CMeasureChunk*>(pControl->GetControlSource()) : nullptr;
            if (pSymbol != nullptr && pSymbol->GetMeasure() != nullptr)
                found.push_back(pSymbol->GetMeasure());
        }
        for (CMeasureChunk* pChunk : pMeasure->GetChunks())
            CollectPedalMeasures(pChunk, &found);
        for (CMeasure* pFound : found) {
            if (dynamic_cast<CMidiMeasure*>(pFound->GetMidiPartner()) != nullptr
                && std::find(measures.begin(), measures.end(), pFound) == measures.end())
                measures.push_back(pFound);
        }
    }
    for (CMeasure* pMeasure : measures)
        ResyncMidiMeasure(pMeasure, static_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()));
}

} // namespace qv
