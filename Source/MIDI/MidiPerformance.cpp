/*
 * Fits the MIDI copy of a score to its written marks: planning functions work out lengths,
 * velocities, pitches and tempos as plain numbers, and two classes apply those plans to the model.
 * ApplyMidiPerformance runs the playback styles and then one pass over a single measure, reshaping
 * its notes and adding generated ones. ApplyMidiColumnTempo and ApplyMidiPartTempo rebuild the
 * generated tempo events in the control measure of one system, or of the part's systems in order.
 * The note pass depends on its order of steps: later steps read the durations that earlier ones
 * set, and the first ornament to claim a note keeps it.
 */
#include "MIDI/MidiPerformance.h"

#include "Ids/PropertyIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiNoteGroup.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPlaybackStyles.h"
#include "MIDI/MidiScoreSync.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/Accelerando.h"
#include "Score/ApplicationProperty.h"
#include "Score/Arpeggio.h"
#include "Score/ArticulationSet.h"
#include "Score/CoveringLine.h"
#include "Score/DurationChunk.h"
#include "Score/DynamicsSpanner.h"
#include "Score/Glissando.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Note.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TempoSpanner.h"
#include "Score/Tremolo.h"
#include "Score/Trill.h"
#include "Score/VerticalEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace qv {

// ================================================================ planners

int PerformStaccatoLength(int nLength, int nPercent)
{
    // The percentage is what remains of the note: 480 ticks at 50 give 240. The floor of 1 keeps a
    // very short note, or a percentage of 0, from producing a note of no length.
    return std::max(nLength * nPercent / 100, 1);
}

// Unlike staccato, the percentage is added to the full length: 480 ticks at 10 give 528.
int PerformTenutoLength(int nLength, int nPercent)
{
    return std::max(nLength + nLength * nPercent / 100, 1);
}

// Raises the velocity by a share of itself and holds it in the MIDI range: 80 at 30 percent gives
// 104, while 110 would reach 143 and is held at 127.
int PerformAccentVelocity(int nVelocity, int nPercent)
{
    return std::clamp(nVelocity + nVelocity * nPercent / 100, 0, 127);
}

int PerformSlurLength(int nLength, int nPercent, int nStart, int nEnd)
{
    // A negative percentage means the extension is switched off; the length then stays as it is,
    // but the limit below still applies.
    const int g = nPercent >= 0 ? nLength + nLength * nPercent / 100 : nLength;
    // No note of the slur outlasts the slur's end. With 25 percent, a 480 tick note at 0 grows to
    // 600, but one at 1440 in a slur that ends at 1920 stays at 480.
    return std::min(g, nEnd - nStart);
}

// Alternates the main note (step 0) with the upper neighbour (step 1) in slots of equal length. At
// rate 8, division 480 and length 480 there are 4 pairs, so 8 notes of 60 ticks. When the note is
// too short for a slot of one tick, or the division is not positive, the plan is the plain note
// alone.
std::vector<MidiOrnamentNote> PlanMidiTrill(int nRate, int nLength, int nDivision)
{
    // A rate of 0 would make no pair fit and divide by zero below.
    const int nUsedRate = nRate > 0 ? nRate : kDefaultMidiTrillRate;
    const int b = std::max(nLength, 1);
    if (nDivision <= 0)
        return {MidiOrnamentNote{0, nLength, 0}};
    // Rounding the pairs up makes the slots a little shorter rather than leaving a long gap: 475
    // ticks at rate 8 and division 480 ask for 3.96 pairs, get 4, and each slot is 475 / 8 = 59
    // ticks.
    const int nPairs = int(std::ceil(nUsedRate * (double(b) / nDivision) * 0.5));
    const int c = nPairs > 0 ? b / (2 * nPairs) : 0;
    if (c <= 0 || c >= b)
        return {MidiOrnamentNote{0, nLength, 0}};
    std::vector<MidiOrnamentNote> notes{{0, c, 0}};
    // The number of notes planned so far picks the step, so the second note is the upper one, the
    // third the main one, and so on.
    for (int t = c; t + c <= b; t += c)
        notes.push_back({t, c, notes.size() % 2 == 1 ? 1 : 0});
    // Integer slots can leave ticks over, and the last note takes them. With 475 ticks the eighth
    // note starts at 413 and gets 62 ticks instead of 59.
    MidiOrnamentNote& last = notes.back();
    if (last.nStart + last.nLength < b)
        last.nLength = b - last.nStart;
    return notes;
}

std::vector<MidiOrnamentNote> PlanMidiMordent(int nLength, bool bInverted)
{
    // The main note and its neighbour take an eighth of the length each and the return to the main
    // note takes the rest, remainder included: 480 ticks become 60, 60 and 360. Below 8 ticks
    // there is no room and the note stays plain.
    const int d = nLength / 8;
    if (d <= 0)
        return {MidiOrnamentNote{0, nLength, 0}};
    return {{0, d, 0}, {d, d, bInverted ? -1 : 1}, {2 * d, nLength - 2 * d, 0}};
}

std::vector<MidiOrnamentNote> PlanMidiTurn(int nLength)
{
    // Five equal notes: main, lower, main, upper, main. The division drops up to 4 ticks, which
    // stay silent at the end: 483 ticks give five notes of 96, ending at 480.
    const int d = nLength / 5;
    if (d <= 0)
        return {MidiOrnamentNote{0, nLength, 0}};
    return {{0, d, 0}, {d, d, -1}, {2 * d, d, 0}, {3 * d, d, 1}, {4 * d, d, 0}};
}

namespace {

// The slot of one tremolo stroke in ticks, division / 2^strokes, and the
// part of it that sounds, two thirds rounded.
double TremoloSlot(int nStrokes, int nDivision)
{
    // Three strokes at division 480 give a slot of 60 ticks. The result stays a double because
    // more strokes give fractions, 7.5 ticks for six, and the planners add slots up before they
    // round.
    return std::ldexp(double(nDivision), -std::clamp(nStrokes, -30, 30));
}

int TremoloSounding(double s)
{
    // A 60 tick slot sounds for 40, which leaves a gap so that repeated notes of one pitch are
    // heard apart. Slots well under one tick round to 0, which both tremolo planners refuse.
    return int(s - s / 3 + 0.5);
}

} // namespace

std::vector<MidiOrnamentNote> PlanMidiTremolo(int nLength, int nStrokes, int nDivision)
{
    // A note of 480 ticks with three strokes at division 480 becomes 8 notes, 60 ticks apart and
    // 40 long. A note no longer than one slot is left plain.
    const double s = TremoloSlot(nStrokes, nDivision);
    const int nSounding = TremoloSounding(s);
    // A stroke count a file can hold but no dialog makes would otherwise
    // repeat notes of no length millions of times.
    if (!(s > 0) || nLength <= s || nSounding < 1)
        return {MidiOrnamentNote{0, nLength, 0}};
    std::vector<MidiOrnamentNote> notes{{0, nSounding, 0}};
    // Only whole slots are filled, so 500 ticks with slots of 60 still give 8 strokes. Each start
    // is rounded from the exact sum, so slots of 7.5 start at 0, 8, 15, 23 and 30 without
    // drifting.
    for (double t = s; t <= nLength - s; t += s)
        notes.push_back({int(t + 0.5), nSounding, 0});
    return notes;
}

// Plans strokes over the joined length of both notes, step 0 for the first note and 1 for the
// second. An empty plan means the pair stays as written; any other plan has at least two entries,
// which the caller relies on when it gives the first and last strokes to the written notes.
std::vector<MidiOrnamentNote> PlanMidiTwoNoteTremolo(int nFirstLength, int nSecondLength, int nStrokes,
                                                     int nDivision)
{
    const double s = TremoloSlot(nStrokes, nDivision);
    const int nSounding = TremoloSounding(s);
    const int nEnd = nFirstLength + nSecondLength;
    if (!(s > 0) || s >= nEnd || nSounding < 1)
        return {};
    std::vector<MidiOrnamentNote> notes{{0, nSounding, 0}};
    double t = s;
    // Two notes of 240 with slots of 60 give strokes at 0, 60 and so on up to 360 here, and the
    // closing one at 420 below.
    for (int nStep = 1; t < nEnd - s; t += s, nStep = 1 - nStep)
        notes.push_back({int(t + 0.5), nSounding, nStep});
    // The closing stroke belongs to the second note whatever the count before it, so that the
    // written second note has a stroke to play.
    notes.push_back({int(t + 0.5), nSounding, 1});
    return notes;
}

// Fills the span before the end note with one step per semitone, the start pitch included and the
// end pitch left out. From 60 to 64 over 480 ticks, the steps are 60, 61, 62 and 63 with 120 ticks
// each. Neighbouring or equal pitches have nothing between them and give an empty plan.
std::vector<MidiGlissandoStep> PlanMidiGlissando(int nStartPitch, int nEndPitch, int nStartVelocity,
                                                 int nEndVelocity, int nSpan)
{
    const int h = std::abs(nEndPitch - nStartPitch);
    if (h <= 1 || nSpan <= 0)
        return {};
    const double l = double(nSpan) / h;
    const double dv = double(nEndVelocity - nStartVelocity) / h;
    const int nDirection = nEndPitch > nStartPitch ? 1 : -1;
    int o = int(std::ceil(l));
    std::vector<MidiGlissandoStep> steps{{0, o, nStartPitch, nStartVelocity}};
    // x is the unrounded end of the step being planned and o the rounded start. Keeping the
    // fraction in x stops the rounding errors of single steps from adding up.
    double x = o + l;
    double w = nStartVelocity;
    for (int p = nStartPitch + nDirection; p != nEndPitch; p += nDirection) {
        const int a = int(x + 0.5);
        // With fewer ticks than semitones some steps round to no length; those pitches are passed
        // over while x and the velocity still move on.
        if (a != o) {
            // The velocity is raised only after a step is stored, so the first added pitch repeats
            // the start velocity: from 60 to 100 over four semitones, the steps play 60, 60, 70
            // and 80.
            steps.push_back({o, a - o, p, std::clamp(int(w + 0.5), 0, 127)});
            o = a;
        }
        x += l;
        w += dv;
    }
    return steps;
}

// Returns the start offset of each note in the given order. Equal pitches must stand side by side,
// as the caller's sorting ensures, because only a change from the previous entry counts as a new
// pitch.
std::vector<int> PlanMidiArpeggio(const std::vector<int>& pitches, int nCommonLength, int nSpread)
{
    if (pitches.empty() || nCommonLength <= 0)
        return {};
    // The spread is in 128ths of the time the notes share: 480 ticks at 64 spread over 240. With
    // three different pitches that gives starts of 0, 80 and 160, the last still a slot short of
    // the spread's end.
    const int c = nCommonLength * nSpread / 128;
    int g = 1;
    for (size_t i = 1; i < pitches.size(); ++i)
        g += pitches[i] != pitches[i - 1] ? 1 : 0;
    if (pitches.front() == pitches.back() || c <= 0)
        return {};
    std::vector<int> starts;
    double x = 0;
    for (size_t i = 0; i < pitches.size(); ++i) {
        // A unison keeps the start of the note before it, so doubled pitches are struck together.
        if (i > 0 && pitches[i] != pitches[i - 1])
            x += double(c) / g;
        starts.push_back(int(x + 0.5));
    }
    return starts;
}

// Plans the part of a tempo ramp from a to b that falls into one column. The ramp has a grid of
// tenths counted from its own start, so columns planned separately still agree. From 0 to 1920 at
// 120 bpm, going from 100 to 150 percent, points lie 192 apart: 126 bpm at 192, 133 at 384 and 180
// at 1728. The point at 1920 is marked to restore the base tempo.
std::vector<MidiTempoStep> PlanMidiAccelerando(int a, int b, int nBaseBpm, int nStartPercent, int nEndPercent,
                                               int nColumnStart, int nColumnEnd)
{
    if (a >= b)
        return {};
    const int nStartBpm = nBaseBpm * nStartPercent / 100;
    const int nEndBpm = nBaseBpm * nEndPercent / 100;
    const int nDelta = nEndBpm - nStartBpm;
    // A ramp shorter than 10 ticks has no grid and is not played.
    const int nStep = (b - a) / 10;
    if (nStep <= 0 || nDelta == 0)
        return {};
    int g = a;
    // Goes to the last grid point at or before the column's start; the step added below then lands
    // after it. For a ramp from 0 with steps of 192 and a column from 1000, this gives 960 and
    // then 1152. A point exactly on a bar line therefore belongs to the column that ends there and
    // is not made twice.
    if (a < nColumnStart)
        g = a + (nColumnStart - a) / nStep * nStep;
    g += nStep;
    // One step less than the ramp, so that the end tempo is reached at the ninth point and the
    // tenth is free to restore.
    const long long nSpan = (b - a) - nStep;
    std::vector<MidiTempoStep> steps;
    for (; g <= nColumnEnd && g <= b; g += nStep)
        steps.push_back({g, int(nStartBpm + (g - a) * static_cast<long long>(nDelta) / nSpan), false});
    if (!steps.empty() && nColumnEnd >= b)
        steps.back().bRestore = true;
    return steps;
}

int PerformFermataTempo(int nBpm, int nPercent)
{
    // Rounds to the nearest whole tempo, so 120 at 50 percent gives 60. The minimum of 1 matters
    // to the caller, which divides by the result.
    return std::max(1, int(nBpm * nPercent / 100.0 + 0.5));
}

// Straight line between the two ends: from 60 at tick 0 to 100 at tick 960, tick 480 gets 80. A
// spanner without extent gives the start velocity instead of dividing by zero.
int PerformCrescendoVelocity(int nStartVelocity, int nEndVelocity, int t, int t0, int t1)
{
    const int nSpan = t1 - t0;
    const int v = nSpan > 0 ? nStartVelocity + (t - t0) * (nEndVelocity - nStartVelocity) / nSpan : nStartVelocity;
    return std::clamp(v, 0, 127);
}

int PerformModulationValue(const std::vector<int>& velocities)
{
    // -1 tells a chord without notes from one with velocity 0, whose value is a valid 0.
    if (velocities.empty())
        return -1;
    long long nSum = 0;
    for (int v : velocities)
        nSum += std::clamp(v, 0, 127);
    // The average is cut to a whole number before it is scaled to the 14 bit range: 64 gives 8191
    // and 127 gives 16255.
    return int(nSum / static_cast<long long>(velocities.size())) * 16383 / 128;
}

int MidiTempoBpm(int nMicroseconds)
{
    // Whole beats only: 500000 gives 120, but 700000 gives 85 and not 85.7. Code that must bring a
    // tempo back exactly therefore keeps the microseconds.
    return nMicroseconds > 0 ? 60000000 / nMicroseconds : 0;
}

// ============================================================ in the model

namespace {

constexpr int kModulationWheel = 1;

CMidiNote* PerformanceMidiNote(const CNoteBaseChunk* pNote)
{
    return pNote != nullptr ? dynamic_cast<CMidiNote*>(pNote->GetMidiPartner()) : nullptr;
}

// The note of the chunk when it stands in the measure being performed.
CMidiNote* PerformanceNoteIn(const CNoteBaseChunk* pNote, const CMidiMeasure* pMidiMeasure)
{
    CMidiNote* pMidiNote = PerformanceMidiNote(pNote);
    return pMidiNote != nullptr && pMidiNote->GetMeasure() == pMidiMeasure ? pMidiNote : nullptr;
}

// A playback amount byte: the high bit switches the modifier off, the low
// seven bits are its percentage. -1 when switched off.
int PerformanceAmount(signed char nByte)
{
    // Read as unsigned so that the switch bit can be tested: 0x32 gives 50, and 0xB2 gives -1
    // although its low bits still hold 50.
    const BYTE nValue = BYTE(nByte);
    return (nValue & 0x80) != 0 ? -1 : int(nValue & 0x7F);
}

// The chords of the measure, in the order of its events and voice slots.
std::vector<CStemChunk*> PerformanceStems(CMeasure* pMeasure)
{
    std::vector<CStemChunk*> stems;
    for (CVerticalEventChunk* pEvent = pMeasure->FindNextMainEvent(nullptr); pEvent != nullptr;
         pEvent = pMeasure->FindNextMainEvent(pEvent)) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot)))
                stems.push_back(pStem);
        }
    }
    return stems;
}

// The absolute tick where a chord starts, from its score measure's MIDI
// partner (every measure of a track exists before any is filled).
bool PerformanceStemTick(const CStemChunk* pStem, int* pnTick)
{
    // Returns false, leaving *pnTick untouched, when the chord has no event, no MIDI measure or no
    // system to give it a place in time.
    const CMeasure* pMeasure = pStem != nullptr ? pStem->GetMeasure() : nullptr;
    const auto* pMidiMeasure = pMeasure != nullptr ? dynamic_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()) : nullptr;
    const CVerticalEventChunk* pEvent = pStem != nullptr ? pStem->GetVerticalEvent() : nullptr;
    if (pMidiMeasure == nullptr || pMidiMeasure->GetSystem() == nullptr || pEvent == nullptr)
        return false;
    *pnTick = pMidiMeasure->GetSystem()->GetStart() + pMidiMeasure->ScoreToMidiTicks(pEvent->GetEventTime());
    return true;
}

// The sounding pitch of a neighbour step of a note head: the written
// interval to the step above or below (with the ornament's accidental, 0
// the one in force) added to the performed pitch.
int PerformanceNeighbourPitch(const CNoteChunk* pHead, int nPitch, int nStep, int nAccidental)
{
    if (pHead == nullptr || nStep == 0)
        return nPitch;
    const DWORD nWord = pHead->GetPitchWord();
    // Adding a step of -1 as a DWORD wraps around, and the mask then keeps only the position bits,
    // so the same line moves both up and down.
    const DWORD nPosition = (PitchWordPosition(nWord) + DWORD(nStep)) & PITCH_WORD_POSITION_MASK;
    const int nWritten = pHead->ComputeMidiPitch(nWord, 0);
    const int nNeighbour = pHead->ComputeMidiPitch(PitchWordStaff(nWord) | nPosition, nAccidental);
    // Only the distance between the two written pitches is used, so whatever separates the
    // performed pitch from the written one is kept. A head written as 64 and performed as 66, with
    // a neighbour written as 65, gives 67.
    return std::clamp(nPitch + nNeighbour - nWritten, 0, 127);
}

// One pass over one measure: construct it with the score measure and its MIDI partner and call Run
// once. The chords are gathered at construction and serve as the list of what belongs to this
// measure. Notes added by an earlier run are not taken away here, so the measure is expected to be
// freshly filled.
class CMidiMeasurePerformer {
public:
    CMidiMeasurePerformer(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
        : m_pMeasure(pMeasure)
        , m_pMidiMeasure(pMidiMeasure)
        , m_stems(PerformanceStems(pMeasure))
    {
        CMidi* pMidi = pMidiMeasure->GetTrack() != nullptr ? pMidiMeasure->GetTrack()->GetMidi() : nullptr;
        m_pMidi = pMidi;
        m_nDivision = pMidi != nullptr ? pMidi->GetDivision() : CMidi::kDefaultDivision;
    }

    // First collects the spanners that touch the measure, then applies loudness, lengths, spread
    // starts and finally the steps that split notes. Changing this order changes the result,
    // because the length and ornament steps begin from the duration the note has at that moment.
    void Run()
    {
        // The spanners are found from the measure's chords and notes, each
        // once, so that a measure's cost does not grow with the staff.
        std::vector<CDynamicCommonChunkData*> dynamics;
        std::vector<CTrillChunkData*> trills;
        std::vector<CGlissChunkData*> glissandi;
        std::vector<CSlurChunkData*> slurs;
        std::vector<CLongTremoloChunkData*> tremolos;
        for (CStemChunk* pStem : m_stems) {
            for (CSlurChunkData* pData : pStem->GetSlurs())
                AddOnce(&slurs, pData);
            for (CDynamicCommonChunkData* pData : pStem->GetDynamics())
                AddOnce(&dynamics, pData);
            for (CTrillChunkData* pData : pStem->GetTrills())
                AddOnce(&trills, pData);
            if (auto* pData = dynamic_cast<CLongTremoloChunkData*>(pStem->GetTremolo()))
                AddOnce(&tremolos, pData);
            // A glissando is asked for at the note it leaves from, so one that only arrives in
            // this measure is not collected.
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                if (auto* pData = dynamic_cast<CGlissChunkData*>(pHead->GetGlissando(1)))
                    AddOnce(&glissandi, pData);
            }
        }
        // Most chords carry no mark; only those that do are looked at again.
        std::vector<CStemChunk*> marked;
        for (CStemChunk* pStem : m_stems) {
            if (!pStem->GetMidiArticulations().empty())
                marked.push_back(pStem);
        }
        // The loudness as the styles left it, before accents and crescendos.
        if (ApplicationBoolProperty(PROP_VELOCITY_AS_MODULATION, false)) {
            for (CStemChunk* pStem : m_stems)
                ApplyVelocityAsModulation(pStem);
        }
        // Crescendos come before accents because they set the performed and the nominal velocity
        // alike and would wipe out an accent made earlier.
        for (CDynamicCommonChunkData* pData : dynamics)
            ApplyCrescendo(pData);
        for (CStemChunk* pStem : marked)
            ApplyAccents(pStem);
        // Must precede the slurs, which extend the durations left by staccato and tenuto.
        for (CStemChunk* pStem : marked)
            ApplyStaccatoTenuto(pStem);
        for (CSlurChunkData* pData : slurs)
            ApplySlur(pData);
        for (CVerticalEventChunk* pEvent = m_pMeasure->FindNextMainEvent(nullptr); pEvent != nullptr;
             pEvent = m_pMeasure->FindNextMainEvent(pEvent))
            ApplyArpeggio(pEvent->GetArpeggio());
        for (CGlissChunkData* pData : glissandi)
            ApplyGlissando(pData);
        // From here on the steps compete for notes through Claim, and this order is their
        // priority: trill, mordent, inverted mordent, tremolo, two-note tremolo, turn. A chord
        // note with both a trill and a turn plays the trill.
        for (CTrillChunkData* pData : trills)
            ApplyTrill(pData);
        for (int nKind : {NOTE_GROUP_MORDENT, NOTE_GROUP_INVERTED_MORDENT, NOTE_GROUP_TREMOLO}) {
            for (CStemChunk* pStem : marked)
                ApplyStemOrnament(pStem, NoteGroupKind(nKind));
        }
        for (CLongTremoloChunkData* pData : tremolos)
            ApplyTwoNoteTremolo(pData);
        for (CStemChunk* pStem : marked)
            ApplyStemOrnament(pStem, NOTE_GROUP_TURN);
    }

private:
    // A spanner is met once for every chord it covers. Applying it once per meeting would compound
    // its effect, for example by extending a slurred note again on top of its extended length.
    template <class Data>
    static void AddOnce(std::vector<Data*>* pList, Data* pData)
    {
        if (std::find(pList->begin(), pList->end(), pData) == pList->end())
            pList->push_back(pData);
    }

    bool Holds(const CStemChunk* pStem) const
    {
        return std::find(m_stems.begin(), m_stems.end(), pStem) != m_stems.end();
    }

    // A modulation-wheel controller at the chord's start with the average
    // velocity of its notes; heads without a note here are left out.
    void ApplyVelocityAsModulation(const CStemChunk* pStem)
    {
        std::vector<int> velocities;
        const CMidiNote* pFirst = nullptr;
        for (CNoteChunk* pHead : pStem->GetNotes()) {
            if (const CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure)) {
                pFirst = pFirst != nullptr ? pFirst : pNote;
                velocities.push_back(pNote->GetVelocity());
            }
        }
        // With no note of the chord in this measure the value is -1 and the return below is taken,
        // which also keeps pFirst from being used while null.
        const int nValue = PerformModulationValue(velocities);
        const CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
        if (nValue < 0 || pEvent == nullptr)
            return;
        const int nOffset = std::clamp(m_pMidiMeasure->ScoreToMidiTicks(pEvent->GetEventTime()), 0,
                                       m_pMidiMeasure->GetLength());
        auto* pControl = new CMidiControlEvent(m_pMidi != nullptr ? m_pMidi->NewObjectId() : 0);
        pControl->SetController(kModulationWheel);
        pControl->SetControlValue(nValue);
        pControl->SetTimes(nOffset, nOffset);
        pControl->SetGeneratingGroup(CMidiNoteGroup::GetPerformanceGroup(NOTE_GROUP_VELOCITY_AS_MOD));
        m_pMidiMeasure->AddEvent(pControl);
        pControl->SetInstrument(pFirst->GetInstrument());
    }

    // Only the chords of this measure are changed, but the line is drawn between the first and
    // last chord of the whole spanner. Measures filled separately therefore join up. Equal end
    // velocities leave the notes as they are.
    void ApplyCrescendo(CDynamicCommonChunkData* pData)
    {
        const int vs = pData->GetBeginVelocity();
        const int ve = pData->GetEndVelocity();
        const std::vector<CStemChunk*> chords = pData->GetChords();
        int t0 = 0;
        int t1 = 0;
        if (vs == ve || chords.empty() || !PerformanceStemTick(chords.front(), &t0)
            || !PerformanceStemTick(chords.back(), &t1))
            return;
        for (CStemChunk* pStem : chords) {
            int t = 0;
            if (!Holds(pStem) || !PerformanceStemTick(pStem, &t))
                continue;
            const int v = PerformCrescendoVelocity(vs, ve, t, t0, t1);
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                if (CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure)) {
                    pNote->SetOnVelocities(v, v, false);
                    pNote->SetOffVelocities(v, v, false);
                }
            }
        }
    }

    void ApplyAccents(CStemChunk* pStem)
    {
        const ArticulationSet& set = pStem->GetArticulations();
        // The base is the head's velocity in the score, not the note's present one, so two accent
        // marks on a chord do not add up; the later one decides. The nominal velocity is kept.
        for (const CStemChunk::MidiArticulation& mark : pStem->GetMidiArticulations()) {
            if (mark.kind != CStemChunk::MidiArticulation::ACCENT)
                continue;
            // Only the two kinds tested below have an amount of their own in the articulation set,
            // and only they can be switched off; other accents use this fixed 30 percent.
            int nPercent = 30;
            if (mark.value == NOTE_GROUP_ACCENT || mark.value == NOTE_GROUP_SOFT_ACCENT) {
                nPercent = PerformanceAmount(set[ArticulationSet::AMOUNT_12]);
                if (nPercent < 0)
                    continue;
            }
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure);
                if (pNote == nullptr)
                    continue;
                const int v = PerformAccentVelocity(std::clamp(pHead->GetEffectiveVelocity(), 0, 127), nPercent);
                pNote->SetOnVelocities(v, pNote->GetNominalVelocity(), false);
            }
        }
    }

    void ApplyStaccatoTenuto(CStemChunk* pStem)
    {
        const ArticulationSet& set = pStem->GetArticulations();
        // Staccato (value 1) before tenuto (value 0), as their kinds go.
        for (int nValue : {1, 0}) {
            const std::vector<CStemChunk::MidiArticulation> marks = pStem->GetMidiArticulations();
            if (std::find(marks.begin(), marks.end(),
                          CStemChunk::MidiArticulation{CStemChunk::MidiArticulation::STACCATO_TENUTO, nValue})
                == marks.end())
                continue;
            const int nPercent = PerformanceAmount(set[nValue == 1 ? ArticulationSet::AMOUNT_10
                                                                   : ArticulationSet::AMOUNT_11]);
            if (nPercent < 0)
                continue;
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                // The score's tie, not the model's: the note tied on may
                // not be filled yet.
                CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure);
                // A note that is tied on must reach its continuation, so neither mark changes its
                // length; only the last note of a tie chain is shaped.
                if (pNote == nullptr || pNote->GetTieNext() != nullptr || pHead->GetTiedNextNote() != nullptr)
                    continue;
                int d = nValue == 1 ? PerformStaccatoLength(pNote->GetDuration(), nPercent)
                                    : PerformTenutoLength(pNote->GetDuration(), nPercent);
                // A note does not sound past its bar line: a continuation
                // note made here would go when the next measure is filled.
                d = std::min(d, m_pMidiMeasure->GetLength() - pNote->GetTimeOffset());
                if (d > 0)
                    pNote->SetDurations(d, pNote->GetDurationByMode(MIDI_MODE_NOMINAL));
            }
        }
    }

    // Legato: the slur's notes of this measure overlap their successors,
    // after staccato and tenuto have set their lengths.
    void ApplySlur(const CSlurChunkData* pData)
    {
        const int nPercent = pData->IsLegatoExtensionOff() ? -1 : pData->GetLegatoExtension();
        // Chord ticks are absolute while note offsets and nEnd count from the bar line; this start
        // is used only to tell chords after the measure from those before it.
        const int nMeasureStart = m_pMidiMeasure->GetSystem() != nullptr ? m_pMidiMeasure->GetSystem()->GetStart() : 0;
        // Where the slur's last note stops. Its notes of other measures end
        // at their bar lines (as below), so only a chord after this measure
        // matters: then nothing here is held back but by the bar line.
        int nEnd = 0;
        // The end is found in a pass of its own, before any length changes, so that extending one
        // note cannot push back the limit for the next.
        for (const CStemChunk* pStem : pData->GetStems()) {
            int nTick = 0;
            if (!Holds(pStem)) {
                if (PerformanceStemTick(pStem, &nTick) && nTick >= nMeasureStart)
                    nEnd = std::numeric_limits<int>::max();
                continue;
            }
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                if (const CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure))
                    nEnd = std::max(nEnd, pNote->GetTimeOffset() + pNote->GetDuration());
            }
        }
        for (const CStemChunk* pStem : pData->GetStems()) {
            if (!Holds(pStem))
                continue;
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure);
                if (pNote == nullptr || pNote->GetTieNext() != nullptr || pHead->GetTiedNextNote() != nullptr)
                    continue;
                // Like tenuto, a slurred note does not sound past its bar line.
                const int nStart = pNote->GetTimeOffset();
                // Two limits apply, the slur's end and the bar line. When the slur goes on into a
                // later measure nEnd is the largest int, and the bar line alone decides.
                const int g = std::min(PerformSlurLength(pNote->GetDuration(), nPercent, nStart, nEnd),
                                       m_pMidiMeasure->GetLength() - nStart);
                if (g > 0)
                    pNote->SetDurations(g, pNote->GetDurationByMode(MIDI_MODE_NOMINAL));
            }
        }
    }

    void ApplyArpeggio(const CArpeggioChunk* pArpeggio)
    {
        // A chain across staves would move notes of measures that are not
        // filled again with this one; each arpeggio spreads its own notes.
        if (pArpeggio == nullptr)
            return;
        std::vector<CMidiNote*> notes;
        for (CNoteChunk* pHead : pArpeggio->GetCoveredNotes()) {
            if (CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure))
                notes.push_back(pNote);
        }
        if (notes.size() < 2)
            return;
        // a is the common start and b the earliest end, so the spread is measured on the time
        // during which all the notes sound. If one note starts elsewhere the whole arpeggio is
        // left as it is.
        const int a = notes.front()->GetTimeOffset();
        int b = a + notes.front()->GetDuration();
        for (const CMidiNote* pNote : notes) {
            if (pNote->GetTimeOffset() != a)
                return;
            b = std::min(b, a + pNote->GetDuration());
        }
        // Sorting by pitch puts unisons side by side, as the planner needs; kind 1 then turns the
        // order round, so that the roll starts at the top.
        std::stable_sort(notes.begin(), notes.end(),
                         [](const CMidiNote* p, const CMidiNote* q) { return p->GetPitch() < q->GetPitch(); });
        if (pArpeggio->GetKind() == 1)
            std::reverse(notes.begin(), notes.end());
        std::vector<int> pitches;
        for (const CMidiNote* pNote : notes)
            pitches.push_back(pNote->GetPitch());
        const std::vector<int> starts = PlanMidiArpeggio(pitches, b - a, pArpeggio->GetPlaybackSpread());
        for (size_t i = 0; i < starts.size(); ++i) {
            CMidiNote* pNote = notes[i];
            // The end stays where it was and only the start moves. Three notes of 480 with starts
            // 0, 80 and 160 last 480, 400 and 320 ticks.
            const int nEnd = pNote->GetTimeOffset() + pNote->GetDuration();
            const int n = a + starts[i];
            // A note held over from before is already sounding and is not struck again, though it
            // still takes its place in the spread.
            if (pNote->GetTiePrevious() != nullptr || nEnd - n <= 0)
                continue;
            pNote->SetTimes(n, pNote->GetNominalTimeOffset());
            pNote->SetDurations(nEnd - n, pNote->GetDurationByMode(MIDI_MODE_NOMINAL));
        }
        // The starts were changed on events already in the measure, so their order has to be
        // restored.
        m_pMidiMeasure->SortEvents();
    }

    void ApplyGlissando(CGlissChunkData* pData)
    {
        // Both ends in this measure: steps made into the next measure would
        // go when that one is filled alone.
        CMidiNote* pStart = PerformanceNoteIn(pData->GetStartNote(), m_pMidiMeasure);
        CMidiNote* pEnd = PerformanceNoteIn(pData->GetEndNote(), m_pMidiMeasure);
        // A tie from the start note or into the end note rules the glissando out, as the pitch is
        // then held where the run would leave or arrive.
        if (pStart == nullptr || pEnd == nullptr || pStart->GetTieNext() != nullptr
            || pEnd->GetTiePrevious() != nullptr)
            return;
        int nEnd = pEnd->GetTimeOffset();
        // A glissando that goes on from the end note leaves it half its length.
        if (pData->GetEndNote()->GetGlissando(1) != nullptr)
            nEnd -= pEnd->GetDuration() / 2;
        const std::vector<MidiGlissandoStep> steps =
            PlanMidiGlissando(pStart->GetPitch(), pEnd->GetPitch(), pStart->GetVelocity(), pEnd->GetVelocity(),
                              nEnd - pStart->GetTimeOffset());
        if (steps.empty())
            return;
        const int nStart = pStart->GetTimeOffset();
        // The written start note is cut to the first step and the loop adds the rest from index 1.
        // The end note is not part of the plan and keeps its own place and length.
        pStart->SetDurations(steps.front().nLength, pStart->GetDurationByMode(MIDI_MODE_NOMINAL));
        for (size_t i = 1; i < steps.size(); ++i) {
            CMidiNote* pStep = AddNote(pStart, NOTE_GROUP_GLISSANDO, nStart + steps[i].nStart, steps[i].nLength,
                                       steps[i].nPitch);
            pStep->SetOnVelocities(steps[i].nVelocity, steps[i].nVelocity, false);
        }
    }

    // Each head of a trilled chord gets a trill of its own, whereas the stem ornaments below act
    // on a single head. Only chords of this measure are handled; the rest of the trill is played
    // when their measures are.
    void ApplyTrill(CTrillChunkData* pData)
    {
        for (CStemChunk* pStem : pData->GetStems()) {
            if (!Holds(pStem))
                continue;
            for (CNoteChunk* pHead : pStem->GetNotes()) {
                CMidiNote* pNote = PerformanceNoteIn(pHead, m_pMidiMeasure);
                if (pNote != nullptr && Claim(pNote))
                    Ornament(pNote, pHead, NOTE_GROUP_TRILL,
                             PlanMidiTrill(pData->GetSpeed(), pNote->GetDuration(), m_nDivision),
                             pData->GetAccidental(), pData->GetAccidental());
            }
        }
    }

    void ApplyStemOrnament(CStemChunk* pStem, NoteGroupKind nKind)
    {
        const std::vector<CStemChunk::MidiArticulation> marks = pStem->GetMidiArticulations();
        const auto has = [&marks](CStemChunk::MidiArticulation::Kind kind, int nValue) {
            return std::find(marks.begin(), marks.end(), CStemChunk::MidiArticulation{kind, nValue}) != marks.end();
        };
        const bool bAsked = (nKind == NOTE_GROUP_MORDENT && has(CStemChunk::MidiArticulation::MORDENT, 0))
                            || (nKind == NOTE_GROUP_INVERTED_MORDENT && has(CStemChunk::MidiArticulation::MORDENT, 1))
                            || (nKind == NOTE_GROUP_TREMOLO && has(CStemChunk::MidiArticulation::TREMOLO, 0))
                            || (nKind == NOTE_GROUP_TURN && has(CStemChunk::MidiArticulation::TURN, 0));
        auto* pHead = dynamic_cast<CNoteChunk*>(pStem->GetLastNote());
        // Without the matching mark the note stays null, so the test below returns before Claim
        // and the note remains free for a later ornament.
        CMidiNote* pNote = bAsked ? PerformanceNoteIn(pHead, m_pMidiMeasure) : nullptr;
        // The claim holds even if the note turns out too short for the ornament and stays plain; a
        // later kind does not get it then.
        if (pNote == nullptr || !Claim(pNote))
            return;
        const ArticulationSet& set = pStem->GetArticulations();
        // The bytes are widened as unsigned values, so that a high bit does not turn an accidental
        // negative.
        const int nAbove = BYTE(set[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE]);
        const int nBelow = BYTE(set[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW]);
        const int nLength = pNote->GetDuration();
        std::vector<MidiOrnamentNote> plan;
        if (nKind == NOTE_GROUP_TREMOLO)
            plan = PlanMidiTremolo(nLength, set[ArticulationSet::TREMOLO_STROKES], m_nDivision);
        else if (nKind == NOTE_GROUP_TURN)
            plan = PlanMidiTurn(nLength);
        else
            plan = PlanMidiMordent(nLength, nKind == NOTE_GROUP_INVERTED_MORDENT);
        Ornament(pNote, pHead, nKind, plan, nAbove, nBelow);
    }

    // The heads of the two chords alternate pairwise (first head with first
    // head ...). Both chords lie in this measure: strokes made into the next
    // measure would go when that one is filled alone.
    void ApplyTwoNoteTremolo(const CLongTremoloChunkData* pData)
    {
        const CStemChunk* pFirst = pData->GetFirstStem();
        const CStemChunk* pSecond = pData->GetSecondStem();
        if (pFirst == nullptr || pSecond == nullptr || !Holds(pFirst) || !Holds(pSecond))
            return;
        const std::vector<CNoteChunk*> firstHeads = pFirst->GetNotes();
        const std::vector<CNoteChunk*> secondHeads = pSecond->GetNotes();
        bool bMoved = false;
        // When the chords differ in size, the surplus heads of the larger one keep their plain
        // notes.
        for (size_t i = 0; i < std::min(firstHeads.size(), secondHeads.size()); ++i) {
            CMidiNote* pNote1 = PerformanceNoteIn(firstHeads[i], m_pMidiMeasure);
            CMidiNote* pNote2 = PerformanceNoteIn(secondHeads[i], m_pMidiMeasure);
            // The plan runs over both lengths as one stretch, so the second note must begin
            // exactly where the first stops. Both notes are checked for earlier ornaments before
            // either is claimed, so a refused pair leaves no claim behind.
            if (pNote1 == nullptr || pNote2 == nullptr || pNote1->GetTieNext() != nullptr
                || pNote2->GetTiePrevious() != nullptr
                || pNote2->GetTimeOffset() != pNote1->GetTimeOffset() + pNote1->GetDuration()
                || m_ornamented.count(pNote1) != 0 || m_ornamented.count(pNote2) != 0)
                continue;
            const std::vector<MidiOrnamentNote> plan =
                PlanMidiTwoNoteTremolo(pNote1->GetDuration(), pNote2->GetDuration(), pData->GetStrokes(), m_nDivision);
            if (plan.empty())
                continue;
            Claim(pNote1);
            Claim(pNote2);
            const int nStart = pNote1->GetTimeOffset();
            pNote1->SetDurations(plan.front().nLength, pNote1->GetDurationByMode(MIDI_MODE_NOMINAL));
            // The first and last strokes are played by the written notes, so only those between
            // are added. Two notes of 240 with slots of 60 have eight strokes: six are new, and
            // the second note moves from 240 to 420.
            for (size_t j = 1; j + 1 < plan.size(); ++j) {
                CMidiNote* pModel = plan[j].nStep != 0 ? pNote2 : pNote1;
                AddNote(pModel, NOTE_GROUP_TWO_NOTE_TREMOLO, nStart + plan[j].nStart, plan[j].nLength,
                        pModel->GetPitch());
            }
            // The second note plays the last stroke; its written place stays.
            pNote2->SetTimes(nStart + plan.back().nStart, pNote2->GetNominalTimeOffset());
            pNote2->SetDurations(plan.back().nLength, pNote2->GetDurationByMode(MIDI_MODE_NOMINAL));
            bMoved = true;
        }
        if (bMoved)
            m_pMidiMeasure->SortEvents();
    }

    // The first ornament that reaches a note plays it; the others leave it.
    bool Claim(CMidiNote* pNote) { return m_ornamented.insert(pNote).second; }

    // Makes a generated note that takes its velocities and instrument from the model note. Its
    // nominal time and length equal the performed ones, since it has no written place of its own.
    // The group marks which kind of performance step made it.
    CMidiNote* AddNote(CMidiNote* pModel, NoteGroupKind nKind, int nOffset, int nLength, int nPitch)
    {
        auto* pNote = new CMidiNote(m_pMidi != nullptr ? m_pMidi->NewObjectId() : 0, nPitch, pModel->GetVelocity());
        pNote->SetOnVelocities(pModel->GetVelocity(), pModel->GetNominalVelocity(), false);
        pNote->SetOffVelocities(pModel->GetOffVelocity(), pModel->GetNominalOffVelocity(), false);
        pNote->SetTimes(nOffset, nOffset);
        pNote->SetDurations(nLength, nLength);
        pNote->SetGeneratingGroup(CMidiNoteGroup::GetPerformanceGroup(nKind));
        m_pMidiMeasure->AddEvent(pNote);
        pNote->SetInstrument(pModel->GetInstrument());
        return pNote;
    }

    // The written note plays the plan's first note; the others are added.
    // A note tied on goes on from the last one when it continues it.
    void Ornament(CMidiNote* pNote, const CNoteChunk* pHead, NoteGroupKind nKind,
                  const std::vector<MidiOrnamentNote>& plan, int nAbove, int nBelow)
    {
        // One entry means that the ornament did not fit; the note keeps its tie and no notes are
        // added.
        if (plan.size() < 2) {
            if (!plan.empty() && plan.front().nLength != pNote->GetDuration())
                pNote->SetDurations(plan.front().nLength, pNote->GetDurationByMode(MIDI_MODE_NOMINAL));
            return;
        }
        // The tie is cut before the note is shortened, because the shortened note no longer
        // reaches the one tied on.
        CMidiNote* pTied = pNote->GetTieNext();
        if (pTied != nullptr)
            pTied->SetTiePrevious(nullptr);
        const int nStart = pNote->GetTimeOffset();
        const int nPitch = pNote->GetPitch();
        // A mordent on a 480 tick note at offset 960 leaves the written note 960 to 1020, then
        // adds the neighbour at 1020 and the main pitch at 1080 for 360 ticks.
        pNote->SetDurations(plan.front().nLength, pNote->GetDurationByMode(MIDI_MODE_NOMINAL));
        CMidiNote* pLast = pNote;
        for (size_t i = 1; i < plan.size(); ++i) {
            const int nStepPitch = PerformanceNeighbourPitch(pHead, nPitch, plan[i].nStep,
                                                             plan[i].nStep > 0 ? nAbove : nBelow);
            pLast = AddNote(pNote, nKind, nStart + plan[i].nStart, plan[i].nLength, nStepPitch);
        }
        // The tie is joined again only if the last note has the same pitch and leads into the next
        // one. A trill that ends on the upper neighbour leaves the following note to be struck
        // anew.
        if (pTied != nullptr && pTied->GetPitch() == pLast->GetPitch() && IsTieContinuation(pLast, pTied))
            pTied->SetTiePrevious(pLast);
    }

    CMeasure* m_pMeasure;
    CMidiMeasure* m_pMidiMeasure;
    CMidi* m_pMidi = nullptr;
    int m_nDivision = CMidi::kDefaultDivision;
    std::vector<CStemChunk*> m_stems;
    // Written notes already taken by an ornament in this run. Glissandi and arpeggios do not enter
    // theirs, so a glissando's start note can still be ornamented within its first step.
    std::set<CMidiNote*> m_ornamented;
};

// Recognises the tempo events that a column pass makes itself and may therefore delete and make
// again; other tempo events are left alone.
bool IsPerformanceTempo(const CMidiTrackEvent* pEvent)
{
    const int nKind = GetGeneratingKind(pEvent);
    return nKind == NOTE_GROUP_ACCELERANDO || nKind == NOTE_GROUP_FERMATA;
}

// The tempo in force at the tick that no fermata made (the model's initial
// tempo when none stands before it).
const CMidiTempo* PerformanceBaseTempo(const CMidiTrack* pTrack, int nTick, CMidi* pMidi)
{
    // The search is for events before nTick + 1, so a tempo standing exactly on the tick counts.
    // 0xFF with 0x51 is the tempo meta event of MIDI files.
    for (CMidiTrackEvent* pEvent = pTrack->FindLastEventBefore(nTick + 1, 0xFF, 0x51); pEvent != nullptr;
         pEvent = pTrack->FindPrevEventOf(pEvent, 0xFF, 0x51)) {
        // Accelerando points are accepted here, so a fermata inside a ramp slows the tempo the
        // ramp has reached.
        if (GetGeneratingKind(pEvent) != NOTE_GROUP_FERMATA)
            return dynamic_cast<const CMidiTempo*>(pEvent);
    }
    return pMidi != nullptr ? pMidi->GetTempoEvent() : nullptr;
}

// The accelerandos of the part's staves.
std::vector<const CAccelerandoChunkData*> PerformanceRamps(const CMidiPart* pPart)
{
    std::vector<const CAccelerandoChunkData*> ramps;
    for (int i = 0; pPart != nullptr && i < pPart->GetTrackCount(); ++i) {
        const CStaff* pStaff = pPart->GetTrack(i)->GetStaff();
        for (CLongChunkData* pData : pStaff != nullptr ? pStaff->GetLongChunks() : std::vector<CLongChunkData*>()) {
            if (pData->GetTag() == TAG_ACCELERANDO) {
                if (auto* pRamp = dynamic_cast<const CAccelerandoChunkData*>(pData))
                    ramps.push_back(pRamp);
            }
        }
    }
    return ramps;
}

// Rebuilds the generated tempo events of one system, called a column here, in its control measure.
// It can be run again at will, since it first removes the events of its previous run.
class CMidiColumnTempoPerformer {
public:
    CMidiColumnTempoPerformer(CMidiSystem* pSystem, const std::vector<const CAccelerandoChunkData*>& ramps)
        : m_pSystem(pSystem)
        , m_pControl(pSystem->GetMeasure(0))
        , m_ramps(ramps)
    {
        m_pTrack = m_pControl != nullptr ? m_pControl->GetTrack() : nullptr;
        m_pMidi = m_pTrack != nullptr ? m_pTrack->GetMidi() : nullptr;
    }

    void Run()
    {
        if (m_pTrack == nullptr)
            return;
        // Works on a copy of the list, because RemoveEvent changes the measure's own list during
        // the loop. All generated tempos must go before new ones are made, or the searches for a
        // base tempo would find old ones.
        const std::list<CMidiTrackEvent*> events = m_pControl->GetEvents();
        for (CMidiTrackEvent* pEvent : events) {
            if (IsPerformanceTempo(pEvent))
                m_pControl->RemoveEvent(pEvent, true);
        }
        CMidiPart* pPart = m_pSystem->GetPart();
        std::vector<CMeasure*> measures;
        for (int i = 0; pPart != nullptr && i < pPart->GetTrackCount(); ++i) {
            const CMidiMeasure* pMidiMeasure = m_pSystem->GetTrackMeasure(pPart->GetTrack(i));
            if (CMeasure* pMeasure = pMidiMeasure != nullptr ? pMidiMeasure->GetScoreMeasure() : nullptr)
                measures.push_back(pMeasure);
        }
        // Ramps come before fermatas, because a fermata reads the tempo in force at its start and
        // end, ramp points included.
        for (const CAccelerandoChunkData* pRamp : m_ramps)
            ApplyAccelerando(pRamp);
        for (CMeasure* pMeasure : measures) {
            // A rest's fermata holds the tempo as a chord's does.
            for (CVerticalEventChunk* pEvent = pMeasure->FindNextMainEvent(nullptr); pEvent != nullptr;
                 pEvent = pMeasure->FindNextMainEvent(pEvent)) {
                for (int nSlot = 0; nSlot < CVerticalEventChunk::kVoiceSlots; ++nSlot) {
                    if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                        ApplyFermata(pVoice, static_cast<CMidiMeasure*>(pMeasure->GetMidiPartner()));
                }
            }
        }
    }

private:
    CMidiTempo* NewTempo(NoteGroupKind nKind, int nTick)
    {
        auto* pTempo = new CMidiTempo(m_pMidi != nullptr ? m_pMidi->NewObjectId() : 0);
        pTempo->SetGeneratingGroup(CMidiNoteGroup::GetPerformanceGroup(nKind));
        // The tick is absolute and events store offsets within the measure. The event is added
        // without a tempo; callers set the microseconds on the returned event.
        const int nOffset = nTick - m_pSystem->GetStart();
        pTempo->SetTimes(nOffset, nOffset);
        m_pControl->AddEvent(pTempo);
        return pTempo;
    }

    void ApplyAccelerando(const CAccelerandoChunkData* pRamp)
    {
        const int a = pRamp->GetStartTick();
        const int b = pRamp->GetEndTick();
        const int nColumnStart = m_pSystem->GetStart();
        const int nColumnEnd = nColumnStart + m_pSystem->GetLength();
        // A ramp that only touches the column at either edge is let through; the planner then
        // decides whether a grid point falls inside.
        if (b < nColumnStart || a > nColumnEnd)
            return;
        // The base is looked up at the ramp's own start, not the column's, so every column the
        // ramp crosses scales the same tempo.
        const CMidiTempo* pBase = PerformanceBaseTempo(m_pTrack, a, m_pMidi);
        // Grid points of an earlier column are not this one's base.
        while (pBase != nullptr && GetGeneratingKind(pBase) == NOTE_GROUP_ACCELERANDO)
            pBase = dynamic_cast<const CMidiTempo*>(m_pTrack->FindPrevEventOf(pBase, 0xFF, 0x51));
        if (pBase == nullptr)
            pBase = m_pMidi != nullptr ? m_pMidi->GetTempoEvent() : nullptr;
        const int nBaseMicroseconds = pBase != nullptr ? pBase->GetMicrosecondsPerQuarter()
                                                       : CMidiTempo::kDefaultMicroseconds;
        for (const MidiTempoStep& step : PlanMidiAccelerando(a, b, MidiTempoBpm(nBaseMicroseconds),
                                                             pRamp->GetBeginValue(), pRamp->GetEndValue(),
                                                             nColumnStart, nColumnEnd)) {
            CMidiTempo* pTempo = NewTempo(NOTE_GROUP_ACCELERANDO, step.nTick);
            // The restoring point writes the original microseconds, not the whole-number tempo
            // turned back: 700000 would become 85 bpm and return as 705882. A tempo of 0 is kept
            // out of the division.
            pTempo->SetMicrosecondsPerQuarter(step.bRestore ? nBaseMicroseconds
                                                            : step.nBpm > 0 ? 60000000 / step.nBpm : 0);
        }
    }

    // The fermata's tempo event at the tick: one a fermata already placed
    // there is shared.
    CMidiTempo* PlaceFermataTempo(int nTick)
    {
        // Sharing keeps two fermata events from standing on one tick; the caller that sets the
        // tempo last decides its value.
        for (CMidiTrackEvent* pEvent : m_pControl->GetEvents()) {
            if (GetGeneratingKind(pEvent) == NOTE_GROUP_FERMATA && pEvent->GetTime() == nTick)
                return static_cast<CMidiTempo*>(pEvent);
        }
        return NewTempo(NOTE_GROUP_FERMATA, nTick);
    }

    void ApplyFermata(const CDurationChunk* pVoice, const CMidiMeasure* pMidiMeasure)
    {
        // Read as signed, so a value with the high bit set is negative and, like 0, leaves the
        // tempo alone.
        const int nPercent = static_cast<signed char>(pVoice->GetFermataValue());
        const CVerticalEventChunk* pEvent = pVoice->GetVerticalEvent();
        if (pVoice->GetFermata() == 0 || nPercent <= 0 || pMidiMeasure == nullptr || pEvent == nullptr)
            return;
        const int nOffset = pMidiMeasure->ScoreToMidiTicks(pEvent->GetEventTime());
        // The hold covers the written duration of the chord or rest but stops at the bar line, so
        // both tempo events lie in this system.
        const int nLength = std::min(pMidiMeasure->ScoreToMidiTicks(pVoice->GetTicks(false)),
                                     pMidiMeasure->GetLength() - nOffset);
        if (nLength <= 0)
            return;
        const int nStart = m_pSystem->GetStart() + nOffset;
        const int nEnd = nStart + nLength;
        const CMidiTempo* pBase = PerformanceBaseTempo(m_pTrack, nStart, m_pMidi);
        // The tempo after the hold is looked up at its end, so a tempo change written under the
        // fermata is in force afterwards instead of the one from before.
        const CMidiTempo* pEndBase = PerformanceBaseTempo(m_pTrack, nEnd, m_pMidi);
        const int nBaseMicroseconds = pBase != nullptr ? pBase->GetMicrosecondsPerQuarter()
                                                       : CMidiTempo::kDefaultMicroseconds;
        const int nRestore = pEndBase != nullptr ? pEndBase->GetMicrosecondsPerQuarter() : nBaseMicroseconds;
        const int nTempo = PerformFermataTempo(MidiTempoBpm(nBaseMicroseconds), nPercent);
        // At 500000 microseconds and 50 percent, 120 bpm becomes 60 and the event gets 1000000.
        // When a second fermata in the measure starts where the first ends, they share that event
        // and the second one's slower or faster tempo replaces the restored one.
        PlaceFermataTempo(nStart)->SetMicrosecondsPerQuarter(60000000 / nTempo);
        PlaceFermataTempo(nEnd)->SetMicrosecondsPerQuarter(nRestore);
    }

    CMidiSystem* m_pSystem;
    CMidiMeasure* m_pControl;
    // Held by reference, so the caller's list must outlive the performer.
    const std::vector<const CAccelerandoChunkData*>& m_ramps;
    CMidiTrack* m_pTrack = nullptr;
    CMidi* m_pMidi = nullptr;
};

} // namespace

// Does nothing without both measures or while score synchronisation is off. The other measures of
// the track need to exist already, since crescendos and slurs take chord times from them.
void ApplyMidiPerformance(CMeasure* pMeasure, CMidiMeasure* pMidiMeasure)
{
    if (pMeasure == nullptr || pMidiMeasure == nullptr || !IsScoreSyncEnabled())
        return;
    // The playback styles act on the written notes, before the marks do.
    ApplyMidiPlaybackStyles(pMeasure, pMidiMeasure);
    CMidiMeasurePerformer(pMeasure, pMidiMeasure).Run();
}

void ApplyMidiColumnTempo(CMidiSystem* pSystem)
{
    if (pSystem == nullptr || !IsScoreSyncEnabled())
        return;
    // The temporary list of ramps lives to the end of this full expression, and so through Run,
    // although the performer only refers to it.
    CMidiColumnTempoPerformer(pSystem, PerformanceRamps(pSystem->GetPart())).Run();
}

void ApplyMidiPartTempo(CMidiPart* pPart)
{
    if (pPart == nullptr || !IsScoreSyncEnabled())
        return;
    // The ramps are gathered once for the whole part instead of once per system. Going from the
    // first system to the last lets each column's search for a base tempo look back on columns
    // that are already rebuilt.
    const std::vector<const CAccelerandoChunkData*> ramps = PerformanceRamps(pPart);
    for (CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext())
        CMidiColumnTempoPerformer(pSystem, ramps).Run();
}

} // namespace qv
