/*
 * Turns a MIDI model into a score in two stages. PrepareMidiForScore quantises the notes in place
 * and moves channel events out of the control tracks. It has to run first, because the converter
 * makes no staff for a control track. Run then carries out ConvertMidiToScoreJob behind a progress
 * dialog, which works down through ConvertMidiPart (columns, tempo, spacing) to ConvertMidiTrack
 * (clefs, voices, notes), all within one transaction. The written notes collect in m_written so
 * that ties can be joined once both ends exist, while the voice limit and the measures per line
 * are static and shared by all converters.
 */
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "MIDI/Files/MidiToScoreConverter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiVoiceSeparation.h"
#include "MIDI/PitchSpelling.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/DrumSetMap.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace qv {

namespace {

// Set by the constructor and cleared by the destructor. It does not own the converter it points
// to.
CMidiToScoreConverter* s_pCurrentMidiConverter = nullptr;

// Layout of the converted columns: line spacing, the first line's indent
// and the indent of every other, the offset of a new line.
constexpr int kConvertedLineSpacing = 304;
constexpr int kConvertedFirstIndent = 6705;
constexpr int kConvertedOtherIndent = 2133;
constexpr int kConvertedLineOffset = -1524;
// The MIDI channel of drums (the tenth).
constexpr int kConvertedDrumChannel = 9;

void ConversionBeginRange(IProgress* pProgress, int nSteps)
{
    // A range has at least one step, so a part or track with nothing to count still opens a valid
    // one.
    if (pProgress != nullptr)
        pProgress->BeginRange(std::max(nSteps, 1));
}

void ConversionStep(IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->Step(1);
}

void ConversionEndRange(IProgress* pProgress)
{
    if (pProgress != nullptr)
        pProgress->EndRange();
}

bool ConversionCancelled(const IProgress* pProgress)
{
    return pProgress != nullptr && pProgress->IsCancelled();
}

// A MIDI note that the score writes: one a performance modifier did not add.
const CMidiNote* WrittenMidiNote(const CMidiTrackEvent* pEvent)
{
    // The cast gives null for an event that is not a note, so callers filter and convert in one
    // test. Clefs, the drum map and the voices all go through here, which keeps generated notes
    // from influencing them.
    const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
    return pNote != nullptr && pNote->GetGeneratingGroup() == nullptr ? pNote : nullptr;
}

// The place (0 .. 0x8000 of the column's width) of a time in a system, on
// the notation's grid.
int ConvertedPlaceOf(const CMidiSystem* pSystem, int nTicks)
{
    // Ticks per beat and length are raised to at least 1 because both are used as divisors below.
    const int nBeat = std::max(pSystem->GetTicksPerBeat(), 1);
    const int nLength = std::max(pSystem->GetLength(), 1);
    const int nUnitsPerBeat = 512 / std::clamp(pSystem->GetMetrum().denominator, 1, 512);
    // The integer division snaps the time down to a grid of 512 units per whole note. In 4/4 with
    // 480 ticks per beat a beat has 128 units, so tick 961 gives 256 units, the same as tick 960.
    // With a length of 1920 that is 480/1920 * 256/128 = 0.5, or place 16384. The product is
    // formed in 64 bits so that large tick counts do not overflow.
    const double units = double(int64_t(nTicks) * nUnitsPerBeat / nBeat);
    const double fraction = double(nBeat) / nLength * (units / nUnitsPerBeat);
    // A time at or past the end of the system is held at 0x7FFF, just inside the column.
    return std::clamp(int(fraction * 32768), 0, 0x7FFF);
}

// The systems up to the last that holds anything but the end of a track:
// a track's end a little after the last bar (as some writers leave it)
// makes no empty measure at the end of the score.
int CountWrittenSystems(const CMidiPart* pPart)
{
    // Starts at 1, so a part without events still gets one column.
    int nCount = 1;
    for (const CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext())
        for (int t = 0; t < pSystem->GetMeasureCount(); ++t) {
            const CMidiMeasure* pMeasure = pSystem->GetMeasure(t);
            if (pMeasure == nullptr)
                continue;
            // Every track counts, the control track included: a lone tempo event in a late system
            // keeps all the columns up to it.
            for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                if (dynamic_cast<const CMidiMetaEOT*>(pEvent) == nullptr)
                    nCount = std::max(nCount, pSystem->GetIndex() + 1);
        }
    return nCount;
}

} // namespace

int FindInstrumentTemplate(const CInstrumentTemplateSet& templates, int nProgram, const CString& strName)
{
    // Program and name must both match. A track that has the right program but a name of its own
    // finds no template, and the caller then uses the track's name and program directly.
    for (int i = 0; i < templates.GetCount(); ++i) {
        const InstrumentTemplate& entry = templates.GetTemplate(i);
        if (entry.program == nProgram && strName.CompareNoCase(entry.name) == 0)
            return i;
    }
    return -1;
}

// The initial values agree with the defaults of MidiToScoreChoices, so a conversion started
// without UseChoices behaves like one with the default choices.
int CMidiToScoreConverter::s_nMaxVoice = 0;
int CMidiToScoreConverter::s_nMeasuresPerSystem = 3;

void CMidiToScoreConverter::UseChoices(const MidiToScoreChoices& choices)
{
    // The statics are held in range here; code that assigns them directly bypasses these limits.
    s_nMaxVoice = std::clamp(choices.nMaxVoice, 0, 3);
    s_nMeasuresPerSystem = std::clamp(choices.nMeasuresPerSystem, 0, 6);
}

int MidiToScoreGridTicks(int nIndex, int nDivision)
{
    // Note-value code (2 a whole ... 9 a 128th) and whether it is a triplet
    // value, by grid index.
    struct Grid {
        int code;
        bool triplet;
    };
    // The position in the table is the grid index, so the order must agree with IsMidiTripletGrid,
    // which names 5, 7 and 9 as the triplets.
    static constexpr Grid kGrids[kMidiGridCount] = {{9, false}, {2, false}, {3, false}, {4, false}, {5, false},
                                                    {5, true},  {6, false}, {6, true},  {7, false}, {7, true}};
    const Grid& grid = kGrids[nIndex >= 1 && nIndex < kMidiGridCount ? nIndex : kMidiGrid128th];
    // A triplet value takes 2/3 of the straight one: with 480 ticks per quarter, index 6 (a
    // sixteenth) is 120 ticks and index 7 (its triplet) is 80.
    return GetMidiGridTicks(nDivision, grid.triplet ? 2 : 1, grid.triplet ? 3 : 1, grid.code, 0);
}

MidiToScoreChoices MidiToScoreChoices::DefaultsFor(const CMidi* pMidi)
{
    MidiToScoreChoices choices;
    choices.bByChannel = pMidi != nullptr && pMidi->GetFileFormat() == 0;
    return choices;
}

void PrepareMidiForScore(CMidi* pMidi, const MidiToScoreChoices& choices)
{
    if (pMidi == nullptr)
        return;
    const int nOnGrid = MidiToScoreGridTicks(choices.nNoteOnGrid, pMidi->GetDivision());
    const int nSecondGrid = MidiToScoreGridTicks(choices.nSecondGrid, pMidi->GetDivision());
    CMidiQuantizer quantizer;
    quantizer.mode = std::clamp(choices.nDurationMode, 0, 2);
    // A third of the finer grid, and at least one tick: grids of 120 and 80 ticks give a tolerance
    // of 26.
    quantizer.tolerance = std::max(1, std::min(nOnGrid, nSecondGrid) / 3);
    quantizer.protectTuplets = choices.bInterpretTuplets;
    // A straight grid cannot hold a triplet; one written exactly (as files
    // made from notation have them) is still meant as one.
    quantizer.keepExactTriplets = !IsMidiTripletGrid(choices.nNoteOnGrid);
    // Only mode 1 quantises lengths; every other value falls to note-on and note-off.
    if (choices.nQuantizeMode == 1)
        quantizer.QuantizeMidi(pMidi, nOnGrid, nSecondGrid);
    else
        quantizer.QuantizeMidiOnOff(pMidi, nOnGrid, nSecondGrid);
    // With a single voice per staff, notes that start together cannot be put in different voices
    // because of their lengths, so the chord durations are unified after quantising.
    if (choices.nMaxVoice < 1)
        quantizer.UnifyChordDurations(pMidi, true);
    PrepareMidiTracksForNotation(pMidi, choices.bByChannel);
    // The channel events now have tracks apart from the control track. If the format stayed 0,
    // writing the model to a file would merge them all into one chunk again.
    if (pMidi->GetFileFormat() == 0)
        pMidi->SetFileFormat(1);
}

int ChooseMidiClef(double dAverage, int nCurrent, bool bDrum)
{
    if (bDrum)
        return MIDI_CLEF_PERCUSSION;
    // An average of 0 stands for a measure without notes, so a staff that begins with rests starts
    // in treble.
    if (nCurrent == 0)
        return dAverage >= 60 || dAverage == 0 ? MIDI_CLEF_TREBLE : MIDI_CLEF_BASS;
    // A measure without notes gives no reason to change, so the clef carries over.
    if (dAverage <= 0)
        return nCurrent;
    // The threshold depends on the clef in force. An average of 65 leaves a bass staff in bass
    // (below 70) and a treble staff in treble (at least 50); only 70 and up, or below 50, causes a
    // change.
    const double dThreshold = nCurrent == MIDI_CLEF_BASS ? 70 : 50;
    return dAverage >= dThreshold ? MIDI_CLEF_TREBLE : MIDI_CLEF_BASS;
}

bool PrepareMidiTracksForNotation(CMidi* pMidi, bool bByChannel)
{
    if (pMidi == nullptr)
        return false;
    bool bMoved = false;
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = pMidi->GetPart(p);
        CMidiTrack* pControl = pPart->GetFirstTrack();
        if (pControl == nullptr)
            continue;
        // The events are gathered before any is moved, because moving them changes the very lists
        // this loop walks.
        std::vector<CMidiEvent*> channelEvents;
        for (CMidiMeasure* pMeasure = pControl->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext())
            for (CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                if (auto* pChannelEvent = dynamic_cast<CMidiEvent*>(pEvent))
                    channelEvents.push_back(pChannelEvent);
        if (channelEvents.empty())
            continue;
        // Tracks in the order of their channels, each with a measure in
        // every system.
        std::map<int, CMidiTrack*> tracks;
        // This pass only creates the keys; the tracks follow below. The map sorts by channel,
        // which fixes the order of the tracks and so of the staves. A negative channel is treated
        // as channel 0.
        for (CMidiEvent* pEvent : channelEvents)
            tracks[bByChannel ? std::max(pEvent->GetChannel(), 0) : 0] = nullptr;
        for (auto& [nChannel, pTrack] : tracks) {
            pTrack = new CMidiTrack(pMidi->NewObjectId(), pPart, false);
            if (!pPart->AppendTrack(pTrack)) {
                // A track the part did not accept still belongs to this function. Parts handled
                // earlier keep their moved events, which is what the result reports.
                delete pTrack;
                return bMoved;
            }
            // Each new track gets an empty measure in every system, so that GetTrackMeasure below
            // finds a place for an event wherever it lies.
            for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext())
                pTrack->AppendMeasure(new CMidiMeasure(pMidi->NewObjectId()), pSystem);
        }
        for (CMidiEvent* pEvent : channelEvents) {
            // The key must be formed exactly as in the pass that created the tracks; a different
            // one would add a null entry here.
            CMidiTrack* pTarget = tracks[bByChannel ? std::max(pEvent->GetChannel(), 0) : 0];
            CMidiMeasure* pFrom = pEvent->GetMeasure();
            CMidiMeasure* pTo = pFrom->GetSystem()->GetTrackMeasure(pTarget);
            // Without a target measure the event stays in the control track and is not counted as
            // moved.
            if (pTo == nullptr)
                continue;
            // The event is detached and then handed to the other measure, so the removal must
            // leave the object alive.
            pFrom->RemoveEvent(pEvent, false);
            pTo->AddEvent(pEvent);
            bMoved = true;
        }
    }
    return bMoved;
}

CMidiToScoreConverter::CMidiToScoreConverter(CMidi* pMidi) : m_pMidi(pMidi)
{
    // The converter created last is the current one; an earlier one is not restored when it goes.
    s_pCurrentMidiConverter = this;
}

CMidiToScoreConverter::~CMidiToScoreConverter()
{
    // The check matters when lifetimes overlap: an older converter destroyed after a newer one was
    // created must not clear the newer one's registration.
    if (s_pCurrentMidiConverter == this)
        s_pCurrentMidiConverter = nullptr;
}

CMidiToScoreConverter* CMidiToScoreConverter::GetCurrent()
{
    return s_pCurrentMidiConverter;
}

int CMidiToScoreConverter::Run(CScore* pScore)
{
    if (pScore == nullptr || m_pMidi == nullptr)
        return 0;
    pScore->SetTitle(CString());
    const bool bDone = RunWithProgress([this, pScore](IProgress* pProgress) {
        pProgress->SetStatusText(IDS_MIDI_TO_SCORE_CONVERTING);
        return ConvertMidiToScoreJob(pProgress, m_pMidi, pScore) == 1;
    });
    // Layout and page collection also run after a cancel or failure, since the score keeps what
    // was built until then.
    pScore->RelayoutParts();
    pScore->CollectPages();
    return bDone ? 1 : 0;
}

int CMidiToScoreConverter::ConvertMidiToScoreJob(IProgress* pProgress, CMidi* pMidi, CScore* pScore)
{
    if (pMidi == nullptr || pScore == nullptr || pMidi->GetPartCount() == 0)
        return 0;
    // Entries left from an earlier run would refer to another score's notes and could be taken for
    // tie ends.
    m_written.clear();
    ConversionBeginRange(pProgress, pMidi->GetPartCount());
    CTransaction transaction(pScore->GetDocument(), nullptr, pScore->GetIdCounter());
    transaction.SetScoreOverride(pScore);
    transaction.Begin(0);
    // The score is built from the model; the model is not rebuilt from it
    // while that goes on.
    const bool bSync = IsScoreSyncEnabled();
    SetScoreSyncEnabled(false);
    int nResult = 1;
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        // The first id is the part's own; the other five go to AttachWithIds.
        DWORD ids[6];
        for (DWORD& id : ids)
            id = transaction.NewObjectId();
        auto* pPart = new CPart(ids[0]);
        pPart->AttachWithIds(pScore, ids[1], ids[2], ids[3], ids[4], ids[5]);
        // While the part is being built its system manager draws ids from the transaction's
        // counter, the same source as NewObjectId, so the two cannot hand out the same id. The
        // score's counter is put back below before the result is tested, and thus after a failure
        // too.
        pPart->GetSystemManager()->SetIdCounter(transaction.GetIdCounter());
        pScore->AddPart(pPart);
        const CPart* pDone = ConvertMidiPart(pMidi->GetPart(p), pPart, &transaction, pProgress);
        pPart->GetSystemManager()->SetIdCounter(pScore->GetIdCounter());
        // A failed part leaves the loop by break, not by return, so that the transaction is still
        // ended and score sync goes back to its former setting.
        if (pDone == nullptr) {
            nResult = 0;
            break;
        }
        // With 0 measures per line the line breaks are left to the layout.
        if (s_nMeasuresPerSystem > 0)
            pPart->DistributeSystems(&transaction, 0, pPart->GetSystemManager()->GetSystemCount() - 1,
                                     s_nMeasuresPerSystem);
        ConversionStep(pProgress);
    }
    transaction.End();
    SetScoreSyncEnabled(bSync);
    ConversionEndRange(pProgress);
    return nResult;
}

CPart* CMidiToScoreConverter::ConvertMidiPart(CMidiPart* pMidiPart, CPart* pPart, CTransaction* pTransaction,
                                              IProgress* pProgress)
{
    if (pMidiPart == nullptr || pPart == nullptr || pTransaction == nullptr)
        return nullptr;
    CScore* pScore = pPart->GetScore();
    CSystemManager* pManager = pPart->GetSystemManager();
    ConversionBeginRange(pProgress, pMidiPart->GetTrackCount());

    // One column per MIDI system, each with the time signature it changes to.
    MidiMetrum previous{0, 0, 0, 0};
    const int nSystems = CountWrittenSystems(pMidiPart);
    for (CMidiSystem* pMidiSystem = pMidiPart->GetFirstSystem();
         pMidiSystem != nullptr && pMidiSystem->GetIndex() < nSystems; pMidiSystem = pMidiSystem->GetNext()) {
        const int nIndex = pMidiSystem->GetIndex();
        // Creates columns only up to the index needed, so columns the part already has are reused.
        while (pManager->GetSystemCount() <= nIndex) {
            CSystem* pNew = pManager->CreateSystem(pTransaction->NewObjectId(), pTransaction->NewObjectId(),
                                                   pManager->GetSystemCount(), false);
            if (pNew == nullptr)
                return nullptr;
            pNew->CreateMissingMeasures();
        }
        CSystem* pSystem = pManager->GetSystem(nIndex);
        pSystem->SetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT,
                                nIndex == 0 ? kConvertedFirstIndent : kConvertedOtherIndent);
        pSystem->SetLayoutParam(CSystem::PARAM_LINE_OFFSET, kConvertedLineOffset);
        pSystem->SetLayoutParam(CSystem::PARAM_LINE_SPACING, kConvertedLineSpacing);
        const MidiMetrum& metrum = pMidiSystem->GetMetrum();
        // The zeros in previous make the first valid metre count as a change. An invalid metre is
        // skipped without being remembered: 4/4, an invalid one, then 4/4 again yields a single
        // time signature.
        if ((metrum.numerator != previous.numerator || metrum.denominator != previous.denominator)
            && CTimeSignatureChunk::IsValidMeter(metrum.numerator, metrum.denominator)) {
            if (CTimeSignatureChunk* pTime = pTransaction->InsertTimeSignature(pSystem, pTransaction->NewObjectId()))
                pTime->Set(metrum.numerator, metrum.denominator, true);
            previous = metrum;
        }
    }

    // The piece ends with a final barline.
    if (CSystem* pLast = pManager->GetSystem(pManager->GetSystemCount() - 1))
        if (CBarlineChunk* pEnd = pLast->GetRightBarline())
            pEnd->SetParamUndoable(pTransaction, CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_FINAL);

    // The tempo at the start is the score's default tempo, in beats of the
    // first column's time signature.
    const CMidiTrack* pControl = pMidiPart->GetFirstTrack();
    // Only the first MIDI part sets the default tempo, so later parts cannot overwrite it.
    if (pScore != nullptr && pControl != nullptr && pControl->GetFirstMeasure() != nullptr
        && pMidiPart->GetPartIndex() == 0) {
        for (const CMidiTrackEvent* pEvent : pControl->GetFirstMeasure()->GetEvents()) {
            const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent);
            if (pTempo == nullptr || pTempo->GetTimeOffset() != 0 || pTempo->GetMicrosecondsPerQuarter() <= 0)
                continue;
            const int nDenominator = std::max(pMidiPart->GetFirstSystem()->GetMetrum().denominator, 1);
            // Note-value codes start at 2 for a whole note and rise by one with each halving.
            // Denominator 4 has two trailing zero bits and gives code 4, a quarter; denominator 8
            // gives code 5, an eighth.
            const int nCode = std::clamp(2 + std::countr_zero(unsigned(nDenominator)), 1, 9);
            // Microseconds per quarter become quarters per minute, rounded down: 500000 gives 120.
            const int nQuarters = 60000000 / pTempo->GetMicrosecondsPerQuarter();
            pScore->SetDefaultTempo(nCode, 0, FromQuarterNoteTempo(nQuarters, nCode, 0));
            break;
        }
    }

    // A staff per track, the control track excepted.
    bool bFirstStaff = true;
    int nStaffIndex = 0;
    for (int t = 0; t < pMidiPart->GetTrackCount(); ++t) {
        CMidiTrack* pTrack = pMidiPart->GetTrack(t);
        if (pTrack->IsControlTrack()) {
            // The progress range counts every track, so a skipped control track takes its step as
            // well.
            ConversionStep(pProgress);
            continue;
        }
        CStaff* pStaff = nullptr;
        if (bFirstStaff) {
            // The first track uses the staff the part already has; each later track gets a new
            // staff directly below the one before it.
            pStaff = pManager->GetStaff(0);
            bFirstStaff = false;
        } else {
            pStaff = pPart->InsertStaff(nStaffIndex, pTransaction->NewObjectId(), CStaff::KIND_NORMAL);
            // The columns exist already, so an inserted staff needs its measures made before
            // ConvertMidiTrack looks them up by index.
            if (pStaff != nullptr)
                pManager->CreateMissingStaffMeasures(pStaff->GetIndex(), pTransaction);
        }
        // A cancel inside the track arrives here as null and abandons the part before its tempo
        // marks and spacing are done.
        if (pStaff == nullptr || ConvertMidiTrack(pTrack, pStaff, pTransaction, pProgress) == nullptr) {
            ConversionEndRange(pProgress);
            return nullptr;
        }
        nStaffIndex = pStaff->GetIndex() + 1;
        ConversionStep(pProgress);
    }

    // Tempo marks of the control track's tempo events, in the first staff
    // (or the first shown staff below it).
    if (pControl != nullptr) {
        // This has to follow the tracks: ConvertMidiTrack decides at its end whether a staff's
        // measures are shown, and the search below relies on that to avoid hidden staves.
        for (const CMidiMeasure* pMidiMeasure = pControl->GetFirstMeasure(); pMidiMeasure != nullptr;
             pMidiMeasure = pMidiMeasure->GetNext()) {
            const CMidiSystem* pMidiSystem = pMidiMeasure->GetSystem();
            if (pMidiSystem == nullptr)
                continue;
            CMeasure* pTarget = nullptr;
            for (int s = 0; s < pManager->GetStaffCount() && pTarget == nullptr; ++s) {
                CMeasure* pMeasure = pManager->GetStaff(s)->GetMeasure(pMidiSystem->GetIndex());
                if (pMeasure != nullptr && pMeasure->IsVisible())
                    pTarget = pMeasure;
            }
            // When no staff shows this column, its tempo marks are left out.
            if (pTarget == nullptr)
                continue;
            for (const CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents()) {
                const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent);
                if (pTempo == nullptr || pTempo->GetMicrosecondsPerQuarter() <= 0)
                    continue;
                CTempoMarkChunk* pMark = pTransaction->InsertTempoMark(
                    pTarget, ConvertedPlaceOf(pMidiSystem, pTempo->GetNominalTimeOffset()),
                    pTransaction->NewObjectId());
                // Unlike the default tempo, the marks are in quarters whatever the time signature.
                // The division rounds down, so 700000 microseconds give 85.
                if (pMark != nullptr)
                    pMark->Set(4, 0, 60000000 / pTempo->GetMicrosecondsPerQuarter(), true);
            }
        }
    }

    // The columns are laid out and spaced by their music, with a quarter
    // more room than the tightest spacing.
    pManager->RenumberSystems();
    // The time signatures are relinked after the columns have their final numbers.
    pManager->RelinkTimeSignatures();
    if (pScore != nullptr) {
        pScore->RelayoutParts(pPart);
        pScore->CollectPages();
    }
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        CSystem* pSystem = pManager->GetSystem(i);
        // Each failed attempt widens the column by a quarter, at most eight times, which is close
        // to six times the first width. A column of 1000 that fits at 1250 is then given its extra
        // room, 1562, and spaced once more at that width.
        for (int tries = 0; !pSystem->RespaceUndoable(pTransaction) && tries < 8; ++tries)
            pSystem->SetWidth(int(int64_t(pSystem->GetWidth()) * 125 / 100));
        pSystem->SetWidth(int(int64_t(pSystem->GetWidth()) * 125 / 100));
        pSystem->RespaceUndoable(pTransaction);
    }
    if (pScore != nullptr)
        pScore->RelayoutParts(pPart);
    ConversionEndRange(pProgress);
    return pPart;
}

CStaff* CMidiToScoreConverter::ConvertMidiTrack(CMidiTrack* pTrack, CStaff* pStaff, CTransaction* pTransaction,
                                                IProgress* pProgress)
{
    if (pTrack == nullptr || pStaff == nullptr || pTransaction == nullptr)
        return nullptr;
    ConversionBeginRange(pProgress, pTrack->GetMeasureCount());
    // Stays 0 unless a template is found; the clef averages and the note conversion both use it.
    int nTransposition = 0;

    // The instrument of the track's first note names the staff's sound.
    CMidiInstrument* pInstrument = nullptr;
    // The inner break leaves only one measure; the test on pInstrument ends the outer loop.
    for (CMidiMeasure* p = pTrack->GetFirstMeasure(); p != nullptr && pInstrument == nullptr; p = p->GetNext())
        for (CMidiTrackEvent* pEvent : p->GetEvents())
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr && pNote->GetInstrument()) {
                pInstrument = pNote->GetInstrument();
                break;
            }
    // Whether the staff is a drum staff depends only on the channel of this first instrument
    // found.
    const bool bDrum = pInstrument != nullptr && pInstrument->GetChannel() == kConvertedDrumChannel;
    if (pInstrument != nullptr) {
        const CString strName = pTrack->GetName();
        const CInstrumentTemplateSet* pTemplates = pStaff->GetTemplateSet();
        const int nTemplate = pTemplates != nullptr
                                  ? FindInstrumentTemplate(*pTemplates, pInstrument->GetProgramByte(), strName)
                                  : -1;
        // A template the track names (a clarinet in B flat, say) gives the
        // staff its names, program and transposition: the notes are
        // written at the pitch that instrument reads.
        if (nTemplate >= 0) {
            pStaff->SetTemplateUndoable(pTransaction, nTemplate);
            nTransposition = pTemplates->GetTemplate(nTemplate).transposition;
            // This changes the MIDI model as well, so that its instrument agrees with the staff.
            pInstrument->SetTransposition(nTransposition);
        }
        // Each voice slot gets an instrument object of its own rather than the track's. With a
        // template the program is not set here, because the template supplies it.
        for (int slot = 0; slot < CStaff::kVoices; ++slot) {
            auto* pVoice = new CMidiInstrument;
            pVoice->SetChannel(pInstrument->GetChannel());
            if (nTemplate < 0)
                pVoice->SetProgram(pInstrument->GetProgramByte());
            pVoice->SetChannelLocked(bDrum);
            pStaff->SetVoiceInstrument(pVoice, slot);
        }
        if (nTemplate < 0 && !strName.IsEmpty())
            pStaff->SetNames(strName, strName);
    }

    // Clefs from the pitches of each measure.
    pStaff->SuspendDynamicsTracking();
    // 0 means that no clef has been chosen yet, which ChooseMidiClef takes as the first measure.
    int nClef = 0;
    int nIndex = 0;
    for (const CMidiMeasure* pMidiMeasure = pTrack->GetFirstMeasure(); pMidiMeasure != nullptr;
         pMidiMeasure = pMidiMeasure->GetNext(), ++nIndex) {
        CMeasure* pMeasure = pStaff->GetMeasure(nIndex);
        // A track can have more measures than there are columns, since trailing systems holding
        // only track ends were not created.
        if (pMeasure == nullptr)
            break;
        int64_t nSum = 0;
        int nCount = 0;
        for (const CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents())
            if (const CMidiNote* pNote = WrittenMidiNote(pEvent)) {
                nSum += pNote->GetPitch();
                ++nCount;
            }
        // The average is taken at written pitch. Pitches 60 and 62 with a transposition of -2 give
        // (122 + 4) / 2 = 63.
        const double dAverage = nCount > 0 ? double(nSum - int64_t(nCount) * nTransposition) / nCount : 0;
        const int nNew = ChooseMidiClef(dAverage, nClef, bDrum);
        if (nNew == nClef)
            continue;
        // The first measure may already have a clef at its start, which is then retyped so that no
        // second one is put beside it.
        CClefChunk* pClef = nIndex == 0 ? pMeasure->GetClefAt(0) : nullptr;
        if (pClef == nullptr)
            pClef = pTransaction->InsertClef(pMeasure, 0, pTransaction->NewObjectId());
        if (pClef != nullptr)
            pClef->SetType(nNew);
        nClef = nNew;
    }
    pStaff->ResumeDynamicsTracking();

    // A drum staff shows the drums the track plays on as few lines as
    // hold them; its notes find their places in the map fitted here.
    int nDrumLines = 0;
    if (bDrum) {
        std::array<bool, 256> used{};
        for (const CMidiMeasure* p = pTrack->GetFirstMeasure(); p != nullptr; p = p->GetNext())
            for (const CMidiTrackEvent* pEvent : p->GetEvents())
                if (const CMidiNote* pNote = WrittenMidiNote(pEvent))
                    used[size_t(std::clamp(pNote->GetPitch(), 0, 127))] = true;
        // A copy of the staff's map is fitted and then stored through the transaction, so that the
        // change can be undone with the rest.
        CDrumSetMap map = pStaff->GetDrumSetMap();
        nDrumLines = map.AdaptToNotes(used);
        pStaff->SetDrumSetUndoable(pTransaction, map);
    }

    // Voices: notes that start and end together share one.
    std::vector<MidiSeparationMeasure> separation;
    // Runs parallel to separation: the same measure and note index name the same note in both,
    // which is how the voices are read back afterwards.
    std::vector<std::vector<const CMidiNote*>> separated;
    for (const CMidiMeasure* pMidiMeasure = pTrack->GetFirstMeasure(); pMidiMeasure != nullptr;
         pMidiMeasure = pMidiMeasure->GetNext()) {
        MidiSeparationMeasure& measure = separation.emplace_back();
        std::vector<const CMidiNote*>& notes = separated.emplace_back();
        for (const CMidiTrackEvent* pEvent : pMidiMeasure->GetEvents())
            if (const CMidiNote* pNote = WrittenMidiNote(pEvent)) {
                const CMidiNote* pNext = pNote->GetTieNext();
                // The fourth value is false only for a note tied into another measure. The -1
                // marks a voice not yet assigned.
                measure.notes.push_back({pNote->GetTimeOffset(), pNote->GetDuration(), pNote->GetPitch(),
                                         pNext == nullptr || pNext->GetMeasure() == pMidiMeasure, -1});
                notes.push_back(pNote);
            }
        // The separation reads the notes in time order.
        std::vector<size_t> order(notes.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Indexes are sorted instead of notes, so that both lists can be put in the same order.
        // The stable sort keeps notes that start together in the order the model has them.
        std::stable_sort(order.begin(), order.end(),
                         [&measure](size_t a, size_t b) { return measure.notes[a].time < measure.notes[b].time; });
        MidiSeparationMeasure sorted;
        std::vector<const CMidiNote*> sortedNotes;
        for (size_t i : order) {
            sorted.notes.push_back(measure.notes[i]);
            sortedNotes.push_back(notes[i]);
        }
        measure = std::move(sorted);
        notes = std::move(sortedNotes);
    }
    SeparateVoices(separation, std::clamp(s_nMaxVoice, 0, MIDI_VOICE_COUNT - 1));
    std::unordered_map<const CMidiNote*, int> voices;
    for (size_t m = 0; m < separation.size(); ++m)
        for (size_t i = 0; i < separation[m].notes.size(); ++i)
            voices[separated[m][i]] = std::max(separation[m].notes[i].voice, 0);

    MidiMeasureConversion options;
    options.transposition = nTransposition;
    options.normaliseVoices = true;
    options.flipStems = true;
    options.autoBeam = true;
    // The options hold only the addresses of voices, m_written and the lyrics, so these must live
    // until the last measure is converted.
    options.voices = &voices;
    options.written = &m_written;
    const auto karaoke = CollectKaraokeLyrics(pTrack);
    options.lyricTexts = &karaoke;
    MidiTiePairs tiePairs;
    bool bAnyShown = false;
    std::vector<CMeasure*> measures;
    nIndex = 0;
    for (CMidiMeasure* pMidiMeasure = pTrack->GetFirstMeasure(); pMidiMeasure != nullptr;
         pMidiMeasure = pMidiMeasure->GetNext(), ++nIndex) {
        // A measure without a column is passed over but still takes its progress step, since the
        // range counts all the track's measures.
        if (CMeasure* pMeasure = pStaff->GetMeasure(nIndex)) {
            if (nDrumLines > 0)
                pMeasure->SetLineCount(nDrumLines);
            // The conversion stands to the left of the ||; the other way round, every measure
            // after the first shown one would be skipped.
            bAnyShown = ConvertMidiMeasure(pMidiMeasure, pMeasure, pTransaction, options, &tiePairs) || bAnyShown;
            measures.push_back(pMeasure);
        }
        ConversionStep(pProgress);
        // Checked after each measure. The null travels up through ConvertMidiPart and makes the
        // job return 0; the ties and visibility of this staff are then not settled.
        if (ConversionCancelled(pProgress)) {
            ConversionEndRange(pProgress);
            return nullptr;
        }
    }
    // A tie may end in a later measure than it starts in, so the pairs are joined only when all
    // measures have their notes.
    LinkTiesAcrossMeasures(pTransaction, &tiePairs, m_written);
    // A staff with notes shows every measure; one without any stays hidden.
    for (CMeasure* pMeasure : measures)
        pMeasure->SetVisible(bAnyShown);
    ConversionEndRange(pProgress);
    return pStaff;
}

} // namespace qv
