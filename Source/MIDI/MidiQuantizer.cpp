/*
 * Rounds the starts, lengths or ends of MIDI events to a grid, and evens out chord lengths, either
 * in a whole model or in chosen tracks. The work on one measure is done on plain MidiQuantizeEvent
 * copies, with times counted from the measure's start. QuantizeTrackEvents makes these copies,
 * lets a step change them, compares them with the state before and only then moves or removes the
 * real events, through a transaction if there is one. Tracks of score staves change the model in a
 * transaction of their own, after which the touched measures are written back into the score
 * within the caller's transaction. Triplets can be recognised first and kept out of the rounding.
 */
#include "Ids/StringIds.h"
#include "MIDI/MidiQuantizer.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiScoreBridge.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Score/Operations/OpMidi.h"
#include "Score/ScoreDocument.h"
#include "Score/Operations/Transaction.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace qv {

// Ticks of a note value scaled by a tuplet ratio. With a division of 480, code 5 gives 1920 >> 3 =
// 240, one dot makes it 360, and a ratio of 2 to 3 makes the plain value 160. An unusable code or
// denominator gives 0, which the rounding methods take as no grid.
int GetMidiGridTicks(int nDivision, int nNumerator, int nDenominator, int nCode, int nDots)
{
    if (nDenominator == 0 || nCode < 1)
        return 0;
    // Code 1 is twice code 2, and each further code halves the value. The shift is capped at 30 so
    // that a large code stays within the width of an int.
    const int value = nCode == 1 ? nDivision * 8 : (nDivision * 4) >> std::min(nCode - 2, 30);
    int total = value;
    int addition = value;
    for (int dot = 0; dot < nDots; ++dot) {
        addition /= 2;
        total += addition;
    }
    return nNumerator * total / nDenominator;
}

// Exactly half way goes down: on a grid of 120, 60 becomes 0 and 61 becomes 120. Without a grid
// the time comes back unchanged. A negative time goes to the grid point above it, as the remainder
// is then negative too: -100 becomes 0.
int CMidiQuantizer::RoundTime(int nTime, int nGrid)
{
    if (nGrid <= 0)
        return nTime;
    const int rest = nTime % nGrid;
    const int base = nTime - rest;
    return rest <= nGrid / 2 ? base : base + nGrid;
}

// The mode picks the direction. A length of 100 on a grid of 120 becomes 120 with Nearest and
// Lengthen, but 0 with the remaining mode, and PlaceNote refuses a length of 0, so the note is
// dropped.
int CMidiQuantizer::RoundDuration(int nLength, int nGrid) const
{
    if (nGrid <= 0)
        return nLength;
    const int rest = nLength % nGrid;
    const int base = nLength - rest;
    switch (mode) {
    case Nearest:
        return RoundTime(nLength, nGrid);
    case Lengthen:
        return rest >= 1 ? base + nGrid : base;
    default:
        return base;
    }
}

bool CMidiQuantizer::OnGrid(int nValue, int nGrid) const
{
    if (nGrid <= 0)
        return false;
    // Brings the remainder of a negative value into 0 to nGrid - 1, so that the distance can be
    // measured to the grid points on both sides.
    const int rest = ((nValue % nGrid) + nGrid) % nGrid;
    return std::min(rest, nGrid - rest) <= tolerance;
}

// Performed and nominal values become the same, so quantising changes the written note as well as
// the played one. chainDuration is cleared because the length passed in already stands for the
// whole tie chain. A length below 1 leaves the note as it was and returns false, which the callers
// turn into a deletion.
bool CMidiQuantizer::PlaceNote(MidiQuantizeEvent& note, int nTime, int nLength)
{
    if (nLength < 1)
        return false;
    note.time = note.nominalTime = nTime;
    note.duration = note.nominalDuration = nLength;
    note.chainDuration = 0;
    return true;
}

// The flags follow the positions before sorting, so the deleted events are filtered out first. The
// sort is stable: events that now share a time keep their earlier order. A dropped event is
// noticed later by its missing source number.
void CMidiQuantizer::SortAndRemoveDeleted(MidiQuantizeMeasure& measure, std::vector<bool>& deleted)
{
    std::vector<MidiQuantizeEvent> kept;
    for (size_t i = 0; i < measure.events.size(); ++i)
        if (!deleted[i])
            kept.push_back(measure.events[i]);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MidiQuantizeEvent& a, const MidiQuantizeEvent& b) { return a.time < b.time; });
    measure.events = std::move(kept);
}

// Asks whether rounding would barely move the note. The second value tested is its end when ends
// are rounded, otherwise its length. A missing grid counts as distance 0, since it would not move
// anything.
bool CMidiQuantizer::SitsOnGrids(const MidiQuantizeEvent& note, int nOnGrid, int nSecondGrid, bool bEnds) const
{
    auto distance = [](int nValue, int nGrid) {
        if (nGrid <= 0)
            return 0;
        const int rest = ((nValue % nGrid) + nGrid) % nGrid;
        return std::min(rest, nGrid - rest);
    };
    // Half the tolerance, so this test is stricter than OnGrid.
    const int slack = tolerance / 2;
    const int second = bEnds ? note.time + note.TotalDuration() : note.TotalDuration();
    return distance(note.time, nOnGrid) <= slack && distance(second, nSecondGrid) <= slack;
}

// Looks for a full triplet in the span from nStart, which must be longer than 0. Several notes may
// share a place, so chords are accepted, but each of the three places needs at least one note.
// When it returns false, pMembers may hold part of a list and must not be used.
bool CMidiQuantizer::MatchExactTriplet(const MidiQuantizeMeasure& measure, int nStart, int nSpan, int nSlack,
                                       std::vector<std::pair<int, int>>* pMembers) const
{
    // Each place is worked out from the start, so the truncation does not add up: a span of 100
    // has its places at 0, 33, 66 and 100. The wider type keeps the product from overflowing.
    auto place = [&](int nNumber) { return nStart + static_cast<int>(static_cast<long long>(nSpan) * nNumber / 3); };
    pMembers->clear();
    bool filled[3] = {false, false, false};
    for (size_t i = 0; i < measure.events.size(); ++i) {
        const MidiQuantizeEvent& event = measure.events[i];
        // The window is moved forward by the slack at both ends, so a note played slightly before
        // the next span belongs to that one and not to this.
        if (event.time < nStart - nSlack || event.time >= place(3) - nSlack)
            continue;
        // Nearest third, with half a span added for rounding: in a span of 480 an event at 165
        // gives (495 + 240) / 480 = 1, whose place is 160. The clamp keeps an event near the end
        // of the span at the last member.
        const int number =
            std::clamp(static_cast<int>((static_cast<long long>(event.time - nStart) * 3 + nSpan / 2) / nSpan), 0, 2);
        const bool atPlace = std::abs(event.time - place(number)) <= nSlack;
        if (!event.note) {
            // A lyric or controller of a member goes with it; anything else
            // is quantised as usual.
            if (atPlace && Touches(event))
                pMembers->emplace_back(static_cast<int>(i), number);
            continue;
        }
        // Anything else that starts within the span (another rhythm in a
        // second voice, a note held on, a tie) leaves the span to the grids.
        const int length = place(number + 1) - place(number);
        if (!atPlace || event.ContinuesTie() || event.chainDuration > 0 || !Touches(event)
            || std::abs(event.duration - length) > nSlack)
            return false;
        filled[number] = true;
        pMembers->emplace_back(static_cast<int>(i), number);
    }
    return filled[0] && filled[1] && filled[2];
}

// Tries spans from each note that is not yet covered, the shortest first, and puts the members of
// a match exactly on their thirds. Events are changed in place and none is added or removed, so
// the loop over them and the indices in pMembers stay valid.
void CMidiQuantizer::PlaceExactTriplets(MidiQuantizeMeasure& measure, int nOnGrid, std::vector<bool>& placed) const
{
    if (nOnGrid <= 0)
        return;
    std::vector<std::pair<int, int>> members;
    int placedUpTo = -1;
    for (const MidiQuantizeEvent& first : measure.events) {
        if (!first.note || first.time < placedUpTo)
            continue;
        const int start = RoundTime(first.time, nOnGrid);
        // Spans of a power of two on-grid steps: their thirds are never on
        // the grid. Only a tick or so off (a file written from notation, not
        // played) counts as a triplet, about a 32nd of its note.
        for (int span = 2 * nOnGrid; span > 0 && start + span <= measure.systemLength; span *= 2) {
            const int slack = std::max(1, span / 96);
            // Goes on instead of giving up, since the slack grows with the span: 4 ticks off is
            // too much for 240, which allows 2, but not for 480, which allows 5.
            if (std::abs(first.time - start) > slack)
                continue;
            if (!MatchExactTriplet(measure, start, span, slack, &members))
                continue;
            for (const auto& [index, number] : members) {
                MidiQuantizeEvent& event = measure.events[size_t(index)];
                const int at = start + static_cast<int>(static_cast<long long>(span) * number / 3);
                // The length runs up to the next place, so the members join without gaps: a span
                // of 100 gives 33, 33 and 34.
                if (event.note)
                    PlaceNote(event, at, start + static_cast<int>(static_cast<long long>(span) * (number + 1) / 3) - at);
                else
                    event.time = event.nominalTime = at;
                placed[size_t(index)] = true;
            }
            // Notes from here on may open another triplet. The slack is taken off because the next
            // first note may come slightly early.
            placedUpTo = start + span - slack;
            break;
        }
    }
}

// Returns the indices of the events still to be rounded. It is not a mere query: exact triplets
// are already put in their places here, before the search for other tuplet groups, which therefore
// sees the corrected times.
std::vector<int> CMidiQuantizer::EventsToQuantize(MidiQuantizeMeasure& measure, int nOnGrid, int nSecondGrid,
                                                  bool bEnds) const
{
    std::vector<bool> protectedNote(measure.events.size(), false);
    if (keepExactTriplets)
        PlaceExactTriplets(measure, nOnGrid, protectedNote);
    if (protectTuplets) {
        // Only what the grids would pull off its place is kept out: a note
        // nearer the grids than a tuplet's place loses nothing by being put
        // exactly on them. On a triplet grid that is every note of a file
        // written a tick off the beat, plain or triplet; left as they were,
        // such notes would be written as dotted values and odd tuplets.
        for (const TupletGroup& group : FindTupletGroups(measure, 2, 3, std::min(nOnGrid, nSecondGrid)))
            for (int index : group.events)
                if (index >= 0 && !SitsOnGrids(measure.events[index], nOnGrid, nSecondGrid, bEnds))
                    protectedNote[index] = true;
    }
    std::vector<int> result;
    for (size_t i = 0; i < measure.events.size(); ++i) {
        const MidiQuantizeEvent& event = measure.events[i];
        // A note that continues a tie is not rounded by itself, because the first note of the
        // chain carries the total length.
        if ((event.note && event.ContinuesTie()) || protectedNote[i] || !Touches(event))
            continue;
        result.push_back(static_cast<int>(i));
    }
    return result;
}

// Start and length are rounded separately, so the end need not lie on the start grid. With 120 for
// both and Nearest, a note at 130 with length 100 comes to 120 with length 120. Events other than
// notes only have their start rounded.
void CMidiQuantizer::QuantizeMeasure(MidiQuantizeMeasure& measure, int nOnGrid, int nLengthGrid) const
{
    std::vector<bool> deleted(measure.events.size(), false);
    for (int index : EventsToQuantize(measure, nOnGrid, nLengthGrid, false)) {
        MidiQuantizeEvent& event = measure.events[index];
        const int start = RoundTime(event.time, nOnGrid);
        if (event.note)
            deleted[index] = !PlaceNote(event, start, RoundDuration(event.TotalDuration(), nLengthGrid));
        else
            event.time = event.nominalTime = start;
    }
    SortAndRemoveDeleted(measure, deleted);
}

// Here the end is rounded in place of the length. With 120 for starts and 60 for ends, a note at
// 70 with length 100 starts at 120 and ends at 180, so it lasts 60. With length 30 both ends meet
// at 120 and the note is deleted.
void CMidiQuantizer::QuantizeMeasureOnOff(MidiQuantizeMeasure& measure, int nOnGrid, int nOffGrid) const
{
    std::vector<bool> deleted(measure.events.size(), false);
    for (int index : EventsToQuantize(measure, nOnGrid, nOffGrid, true)) {
        MidiQuantizeEvent& event = measure.events[index];
        const int start = RoundTime(event.time, nOnGrid);
        if (event.note) {
            const int end = RoundTime(event.time + event.TotalDuration(), nOffGrid);
            deleted[index] = !PlaceNote(event, start, end - start);
        } else {
            event.time = event.nominalTime = start;
        }
    }
    SortAndRemoveDeleted(measure, deleted);
}

// Gathers notes with the same start and settles their lengths when the first later note arrives,
// so the events must come in time order. With bUnify the chord gets one common length; with or
// without it, a chord that would sound into the next onset is cut there.
void CMidiQuantizer::UnifyChordDurationsInMeasure(MidiQuantizeMeasure& measure, bool bUnify) const
{
    std::vector<bool> deleted(measure.events.size(), false);
    std::vector<int> chord;
    auto setChordLength = [&](int nLength) {
        for (int index : chord) {
            MidiQuantizeEvent& note = measure.events[index];
            if (Touches(note))
                deleted[index] = !PlaceNote(note, note.time, nLength);
        }
    };
    for (size_t i = 0; i < measure.events.size(); ++i) {
        const MidiQuantizeEvent& event = measure.events[i];
        // The rest of a tie within the measure is already part of its first note's total length. A
        // note tied over from the measure before does count as a chord member here.
        if (!event.note || event.tieFrom == MidiQuantizeEvent::FromSameMeasure)
            continue;
        if (!chord.empty() && event.time > measure.events[chord.front()].time) {
            int shortest = measure.events[chord.front()].TotalDuration(), longest = shortest;
            long long sum = 0;
            for (int index : chord) {
                const int length = measure.events[index].TotalDuration();
                shortest = std::min(shortest, length);
                longest = std::max(longest, length);
                sum += length;
            }
            int target = longest;
            if (bUnify && chord.size() > 1) {
                // Lengths of 100 and 140 become 140 with Lengthen, their mean 120 with Nearest,
                // and 100 otherwise.
                target = mode == Lengthen ? longest
                         : mode == Nearest ? static_cast<int>(sum / static_cast<long long>(chord.size()))
                                           : shortest;
                setChordLength(target);
            }
            const int chordStart = measure.events[chord.front()].time;
            // If that common length is 120 and the next onset comes 110 after the chord, the
            // touched notes get 110. The length cannot be 0, as the onset lies after the chord's
            // start.
            if (event.time < chordStart + target)
                setChordLength(event.time - chordStart);
            chord.clear();
        }
        chord.push_back(static_cast<int>(i));
    }
    SortAndRemoveDeleted(measure, deleted);
}

std::vector<CMidiQuantizer::TupletGroup> CMidiQuantizer::FindTupletGroups(const MidiQuantizeMeasure& measure,
                                                                          int nNormal, int nActual, int nGrid) const
{
    std::vector<TupletGroup> groups;
    if (nGrid <= 0 || nActual <= 0)
        return groups;
    // The length of one tuplet member: 2 x 120 / 3 = 80 for a triplet on a grid of 120.
    const int unit = nNormal * nGrid / nActual;
    if (unit <= 0)
        return groups;
    std::vector<int> candidates;
    for (size_t i = 0; i < measure.events.size(); ++i) {
        const MidiQuantizeEvent& event = measure.events[i];
        if (event.note && !event.ContinuesTie() && OnGrid(event.TotalDuration(), nGrid))
            candidates.push_back(static_cast<int>(i));
    }
    size_t next = 0;
    while (next < candidates.size()) {
        // The call moves next on by at least one candidate, which is what ends this loop. A group
        // that came to nothing returns without its ratio set and is not kept.
        TupletGroup group = MatchTupletGroup(measure, candidates, &next, nNormal, nActual, nGrid, unit);
        if (group.actual != 0 && !group.events.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

// Builds one group from the candidate at *pNext. The lists events and lengths run in parallel,
// with -1 standing for a rest, and acc is the sum of the lengths so far. The group is complete
// once acc is back on the grid, and only then are normal and actual set.
CMidiQuantizer::TupletGroup CMidiQuantizer::MatchTupletGroup(const MidiQuantizeMeasure& measure,
                                                             const std::vector<int>& candidates, size_t* pNext,
                                                             int nNormal, int nActual, int nGrid, int nUnit) const
{
    const auto& events = measure.events;
    TupletGroup group;
    const int firstIndex = candidates[*pNext];
    const MidiQuantizeEvent& first = events[firstIndex];
    group.events.push_back(firstIndex);
    group.lengths.push_back(RoundDuration(first.TotalDuration(), nUnit));
    group.start = first.time;
    int acc = group.lengths.back();
    ++*pNext;

    auto addRest = [&](int nLength, bool bFront) {
        group.events.insert(bFront ? group.events.begin() : group.events.end(), -1);
        group.lengths.insert(bFront ? group.lengths.begin() : group.lengths.end(), nLength);
        acc += nLength;
    };

    if (!OnGrid(first.time, nGrid)) {
        // A group starting off the grid must follow a rest of whole units.
        int previousEnd = 0;
        for (int i = 0; i < firstIndex; ++i)
            if (events[i].note && events[i].time < first.time)
                previousEnd = std::max(previousEnd, events[i].time + events[i].duration);
        const int gap = first.time - previousEnd;
        // With a unit of 80 and a small tolerance, a note at 320 after one that ends at 240 has a
        // gap of 80: the group then starts at 240 with a rest of that length.
        if (gap < 1 || gap <= tolerance || !OnGrid(gap, nUnit))
            return group;
        const int rest = RoundDuration(gap, nUnit);
        addRest(rest, true);
        group.start -= rest;
    }

    // Each round either takes the candidate or ends the loop, so it cannot run for ever.
    while (!(OnGrid(acc, nGrid) && group.events.size() >= 2) && *pNext < candidates.size()) {
        const MidiQuantizeEvent& candidate = events[candidates[*pNext]];
        // A gap before the next candidate is a rest from where the group has
        // got to up to that note.
        const int expected = group.start + acc;
        if (std::abs(candidate.time - expected) > tolerance) {
            const int rest = RoundDuration(candidate.time - expected, nUnit);
            // A candidate that starts before the expected point gives no positive rest, and an
            // overlap is simply ignored.
            if (rest >= 1)
                addRest(rest, false);
        }
        // Tested again because the rest just added may have completed the group. The candidate is
        // then left for the next group.
        if (!OnGrid(acc, nGrid) || group.events.size() < 2) {
            group.events.push_back(candidates[*pNext]);
            group.lengths.push_back(RoundDuration(candidate.TotalDuration(), nUnit));
            acc += group.lengths.back();
            ++*pNext;
        }
    }

    if (!OnGrid(acc, nGrid)) {
        // A rest from where the group has got to up to the next onset, or to
        // the measure end.
        const int expected = group.start + acc;
        int next = measure.systemLength;
        for (const MidiQuantizeEvent& event : events)
            if (event.note && event.time >= expected)
                next = std::min(next, event.time);
        const int rest = RoundDuration(next - expected, nUnit);
        if (rest < 1)
            return group;
        addRest(rest, false);
    }
    if (OnGrid(acc, nGrid)) {
        group.normal = nNormal;
        group.actual = nActual;
    }
    return group;
}

namespace {

// What quantising one measure decided for one of its events.
struct QuantizedPlacement {
    CMidiTrackEvent* event = nullptr;
    // Counted from the start of the piece: the start of the measure's system plus the offset
    // within the measure.
    int tick = 0;
    // For a tied note, the length of the whole chain.
    int duration = 0;
    // A note that carries on a tie may be re-made or removed as the note
    // before it moves: it is found again by its id in its measure.
    bool continuation = false;
    int id = 0;
    // The measure the event was in when the decision was made; it may have left it since.
    CMidiMeasure* measure = nullptr;
};

// Looks along the chain in both directions, so marking any one link lets the whole tied note be
// quantised.
bool IsChainMarked(const CMidiNote* pNote)
{
    for (const CMidiNote* p = pNote; p != nullptr; p = p->GetTieNext()) {
        if (p->IsMarked() || p->IsSelected())
            return true;
    }
    for (const CMidiNote* p = pNote->GetTiePrevious(); p != nullptr; p = p->GetTiePrevious()) {
        if (p->IsMarked() || p->IsSelected())
            return true;
    }
    return false;
}

// The measures of the note's tie chain from the note on.
void AddChainMeasures(const CMidiNote* pNote, std::vector<CMidiMeasure*>* pMeasures)
{
    // Only measures not yet listed are added, so a chain with two links in one measure adds it
    // once.
    for (const CMidiNote* p = pNote; p != nullptr; p = p->GetTieNext()) {
        CMidiMeasure* pMeasure = p->GetMeasure();
        if (pMeasure != nullptr && std::find(pMeasures->begin(), pMeasures->end(), pMeasure) == pMeasures->end())
            pMeasures->push_back(pMeasure);
    }
}

// Takes the note and the tied notes that carry it on out of the model, the
// last first, so that undo ties each on again to the one before it.
void RemoveNoteChain(CMidiNote* pNote, CTransaction* pChange)
{
    // The chain and the track are collected before anything is removed, because afterwards the
    // links may be cut and the notes gone.
    std::vector<CMidiNote*> chain;
    for (CMidiNote* pLink = pNote; pLink != nullptr; pLink = pLink->GetTieNext())
        chain.push_back(pLink);
    CMidiTrack* pTrack = pNote->GetTrack();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (pChange != nullptr) {
            if ((*it)->GetMeasure() != nullptr)
                pChange->Execute(new COpMidiEventDel(*it));
        } else if ((*it)->GetMeasure() != nullptr) {
            (*it)->GetMeasure()->RemoveEvent(*it, true);
        } else {
            delete *it;
        }
    }
    if (pChange != nullptr && pTrack != nullptr)
        pTrack->UpdateEndOfTrack();
}

// Without a transaction the model is changed directly. With one, an operation is carried out only
// for a value that really differs, so a note that merely gets a new length has no time change in
// the history.
void PlaceEvent(CMidiTrack* pTrack, const QuantizedPlacement& move, CTransaction* pChange)
{
    auto* pNote = dynamic_cast<CMidiNote*>(move.event);
    if (pChange == nullptr) {
        if (pNote != nullptr)
            pTrack->MoveNoteTo(pNote, move.tick, move.duration);
        else
            pTrack->MoveEventTo(move.event, move.tick, false);
        return;
    }
    if (move.event->GetTime() != move.tick)
        pChange->Execute(new COpMidiEventTimeChg(move.event, move.tick, 0));
    if (pNote != nullptr && pNote->GetTotalDuration(MIDI_MODE_PERFORMED) != move.duration)
        pChange->Execute(new COpMidiNoteDurationChg(pNote, move.duration));
}

// A model that plays a score: its events stand for the score's.
bool PlaysScore(const CMidiTrack* pTrack)
{
    return pTrack->GetPart() != nullptr && pTrack->GetPart()->GetScorePart() != nullptr;
}

} // namespace

// Works in fixed phases: decide for all measures, note the touched measures, remove the dropped
// notes, place the notes that start a chain, and last the notes that continue one. Returns true if
// there was anything to move or remove. With pTouched, the measures are collected both before and
// after the moves, so the old place of a note is brought up to date as well as the new one.
template <class Step>
bool CMidiQuantizer::QuantizeTrackEvents(CMidiTrack* pTrack, Step step, CTransaction* pChange,
                                         std::vector<CMidiMeasure*>* pTouched) const
{
    // Only the notes of a score's staves move, and only with a transaction
    // that writes them back into the score.
    const bool bScore = PlaysScore(pTrack);
    if (bScore && (pChange == nullptr || pTrack->GetStaff() == nullptr))
        return false;
    // The whole track is decided before anything moves: a note rounded
    // into the next measure must not be rounded again there.
    std::vector<QuantizedPlacement> moves;
    std::vector<CMidiNote*> removed;
    for (CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext()) {
        if (pMeasure->GetSystem() == nullptr)
            continue;
        std::vector<CMidiTrackEvent*> sources;
        MidiQuantizeMeasure measure;
        measure.systemLength = pMeasure->GetLength();
        for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            // The end of track stays where the track ends.
            if (dynamic_cast<CMidiMetaEOT*>(pEvent) != nullptr)
                continue;
            MidiQuantizeEvent event;
            event.time = pEvent->GetTimeOffset();
            event.nominalTime = pEvent->GetNominalTimeOffset();
            event.note = false;
            event.selected = selectedOnly && (pEvent->IsMarked() || pEvent->IsSelected());
            if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent)) {
                event.note = true;
                event.duration = pNote->GetDuration();
                event.nominalDuration = pNote->GetNominalDuration();
                event.selected = selectedOnly && IsChainMarked(pNote);
                // Only a note that is tied on has a chain length; it covers the links in later
                // measures as well.
                if (pNote->GetTieNext() != nullptr)
                    event.chainDuration = pNote->GetTotalDuration(MIDI_MODE_PERFORMED);
                if (const CMidiNote* pPrevious = pNote->GetTiePrevious())
                    event.tieFrom = pPrevious->GetMeasure() == pMeasure ? MidiQuantizeEvent::FromSameMeasure
                                                                        : MidiQuantizeEvent::FromPreviousMeasure;
            } else if (bScore) {
                continue;
            }
            // The number ties the copy to its event while the step sorts and drops entries. It is
            // also the copy's index in before, since both lists grow together.
            event.source = int(sources.size());
            sources.push_back(pEvent);
            measure.events.push_back(event);
        }
        std::vector<MidiQuantizeEvent> before = measure.events;
        step(measure);
        std::vector<bool> kept(sources.size(), false);
        const int nStart = pMeasure->GetSystem()->GetStart();
        for (const MidiQuantizeEvent& event : measure.events) {
            if (event.source < 0 || event.source >= int(sources.size()))
                continue;
            kept[size_t(event.source)] = true;
            const MidiQuantizeEvent& old = before[size_t(event.source)];
            // Events that came out as they were cause no move, so a track already on the grid
            // reports no change.
            if (event.time != old.time || event.TotalDuration() != old.TotalDuration()) {
                CMidiTrackEvent* pEvent = sources[size_t(event.source)];
                moves.push_back({pEvent, nStart + event.time, event.TotalDuration(), event.ContinuesTie(),
                                 pEvent->GetId(), pMeasure});
            }
        }
        // A copy that did not come back was dropped by the step, and its note has to leave the
        // model.
        for (size_t i = 0; i < sources.size(); ++i) {
            if (!kept[i])
                if (auto* pNote = dynamic_cast<CMidiNote*>(sources[i]))
                    removed.push_back(pNote);
        }
    }
    if (moves.empty() && removed.empty())
        return false;
    if (pTouched != nullptr) {
        for (const QuantizedPlacement& move : moves)
            if (auto* pNote = dynamic_cast<CMidiNote*>(move.event))
                AddChainMeasures(pNote, pTouched);
        for (CMidiNote* pNote : removed)
            AddChainMeasures(pNote, pTouched);
    }
    // The pointers in here are only compared and not followed. A chain may have been dropped at
    // more than one of its links, and the later ones are then already gone.
    std::set<const CMidiNote*> gone;
    for (CMidiNote* pNote : removed) {
        if (gone.count(pNote) != 0)
            continue;
        // The note goes with the tied notes that carry it on.
        for (CMidiNote* pLink = pNote; pLink != nullptr; pLink = pLink->GetTieNext()) {
            gone.insert(pLink);
            // A planned move of a removed link is struck out before the removal, so the phases
            // below do not touch a note that no longer exists.
            std::erase_if(moves, [pLink](const QuantizedPlacement& move) { return move.event == pLink; });
        }
        RemoveNoteChain(pNote, pChange);
    }
    for (const QuantizedPlacement& move : moves) {
        if (!move.continuation)
            PlaceEvent(pTrack, move, pChange);
    }
    for (const QuantizedPlacement& move : moves) {
        if (!move.continuation)
            continue;
        const auto& events = move.measure->GetEvents();
        // The pointer is looked up in the measure before it is followed, as the note may have been
        // deleted when the one before it moved. The id is compared too, because a new note can be
        // given the same address.
        if (std::find(events.begin(), events.end(), move.event) == events.end() || move.event->GetId() != move.id)
            continue;
        if (dynamic_cast<CMidiNote*>(move.event) != nullptr)
            PlaceEvent(pTrack, move, pChange);
    }
    if (pTouched != nullptr) {
        for (const QuantizedPlacement& move : moves) {
            auto* pNote = dynamic_cast<CMidiNote*>(move.event);
            const auto& events = move.measure->GetEvents();
            // A placed note may have moved on from the measure it was in.
            if (pNote != nullptr && pNote->GetMeasure() != nullptr
                && (!move.continuation || std::find(events.begin(), events.end(), move.event) != events.end()))
                AddChainMeasures(pNote, pTouched);
        }
    }
    return true;
}

// Staff tracks share one local transaction, made when the first of them is met, and the other
// tracks use the caller's. The staff tracks should belong to one model, since the document and the
// later layout come from the first. Null tracks are skipped.
template <class Step>
bool CMidiQuantizer::QuantizeTracksWith(const std::vector<CMidiTrack*>& tracks, Step step) const
{
    // A staff's notes change in the model without history; the score takes
    // the change over in the caller's step.
    std::unique_ptr<CTransaction> pStaffChange;
    std::vector<CMidiMeasure*> touched;
    CMidi* pMidi = nullptr;
    for (CMidiTrack* pTrack : tracks) {
        if (pTrack != nullptr && pTrack->GetStaff() != nullptr && transaction != nullptr && pStaffChange == nullptr) {
            pMidi = pTrack->GetMidi();
            IScoreDocument* pDocument = pMidi != nullptr ? pMidi->GetDocument() : nullptr;
            // Returns before any track has been changed.
            if (pDocument == nullptr)
                return false;
            pStaffChange = std::make_unique<CTransaction>(pDocument, nullptr, pDocument->GetIdCounter());
            pStaffChange->Begin(IDS_UNDO_SNAP_NOTES);
        }
    }
    bool bChanged = false;
    for (CMidiTrack* pTrack : tracks) {
        if (pTrack == nullptr)
            continue;
        const bool bStaff = pStaffChange != nullptr && pTrack->GetStaff() != nullptr;
        // The operator |= runs the call for every track, where a short-circuit would stop
        // quantising after the first change.
        bChanged |= QuantizeTrackEvents(pTrack, step, bStaff ? pStaffChange.get() : transaction,
                                        bStaff ? &touched : nullptr);
    }
    if (pStaffChange != nullptr) {
        pStaffChange->End();
        if (!touched.empty()) {
            // In column order, as the score's bars are written.
            std::stable_sort(touched.begin(), touched.end(), [](const CMidiMeasure* a, const CMidiMeasure* b) {
                return a->GetSystem()->GetStart() < b->GetSystem()->GetStart();
            });
            // This step goes into the caller's transaction, so the user's undo covers the score,
            // while the local one only served the model.
            ResyncScoreMeasures(touched, transaction);
            pMidi->RelayoutScore();
        }
    }
    return bChanged;
}

// All tracks of all parts go into one list, so the score is written back and laid out once at
// most.
template <class Step>
void CMidiQuantizer::QuantizeModel(CMidi* pMidi, Step step) const
{
    if (pMidi == nullptr)
        return;
    std::vector<CMidiTrack*> tracks;
    for (int p = 0; p < pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = pMidi->GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(); ++t)
            tracks.push_back(pPart->GetTrack(t));
    }
    QuantizeTracksWith(tracks, step);
}

void CMidiQuantizer::QuantizeMidi(CMidi* pMidi, int nOnGrid, int nLengthGrid) const
{
    QuantizeModel(pMidi, [&](MidiQuantizeMeasure& measure) { QuantizeMeasure(measure, nOnGrid, nLengthGrid); });
}

void CMidiQuantizer::QuantizeMidiOnOff(CMidi* pMidi, int nOnGrid, int nOffGrid) const
{
    QuantizeModel(pMidi, [&](MidiQuantizeMeasure& measure) { QuantizeMeasureOnOff(measure, nOnGrid, nOffGrid); });
}

void CMidiQuantizer::UnifyChordDurations(CMidi* pMidi, bool bUnify) const
{
    QuantizeModel(pMidi, [&](MidiQuantizeMeasure& measure) { UnifyChordDurationsInMeasure(measure, bUnify); });
}

bool CMidiQuantizer::QuantizePart(CMidiPart* pPart, int nOnGrid, int nLengthGrid) const
{
    if (pPart == nullptr)
        return false;
    std::vector<CMidiTrack*> tracks;
    for (int t = 0; t < pPart->GetTrackCount(); ++t)
        tracks.push_back(pPart->GetTrack(t));
    return QuantizeTracks(tracks, nOnGrid, nLengthGrid);
}

// A null track needs no test here, as QuantizeTracksWith passes over it and the result is false.
bool CMidiQuantizer::QuantizeTrack(CMidiTrack* pTrack, int nOnGrid, int nLengthGrid) const
{
    return QuantizeTracks({pTrack}, nOnGrid, nLengthGrid);
}

bool CMidiQuantizer::QuantizeTracks(const std::vector<CMidiTrack*>& tracks, int nOnGrid, int nLengthGrid) const
{
    return QuantizeTracksWith(tracks,
                              [&](MidiQuantizeMeasure& measure) { QuantizeMeasure(measure, nOnGrid, nLengthGrid); });
}

// Snaps the marked or selected notes of the editable tracks to one grid, used for both starts and
// lengths, as a single undo step. The model and its transaction are taken from the first track, so
// that one must not be null; without them, or with a grid below 1, nothing happens and the result
// is false.
bool SnapMarkedMidiNotes(const std::vector<CMidiTrack*>& tracks, int nGrid, int nMode)
{
    CMidi* pMidi = !tracks.empty() && tracks.front() != nullptr ? tracks.front()->GetMidi() : nullptr;
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    if (pTransaction == nullptr || nGrid < 1)
        return false;
    CMidiQuantizer quantizer;
    quantizer.mode = nMode;
    // A third of the grid, 40 for 120, but at least 1 so that very small grids keep some
    // tolerance.
    quantizer.tolerance = std::max(1, nGrid / 3);
    quantizer.selectedOnly = true;
    quantizer.transaction = pTransaction;
    std::vector<CMidiTrack*> editable;
    for (CMidiTrack* pTrack : tracks) {
        if (pTrack != nullptr && pTrack->IsEditable())
            editable.push_back(pTrack);
    }
    pTransaction->Begin(IDS_UNDO_SNAP_NOTES);
    const bool bChanged = quantizer.QuantizeTracks(editable, nGrid, nGrid);
    const bool bStaves = std::any_of(editable.begin(), editable.end(),
                                     [](const CMidiTrack* p) { return p->GetStaff() != nullptr; });
    // Channels are assigned again only after a real change, and only if none of the tracks belongs
    // to a staff. This happens before End, so it falls within the same step.
    if (bChanged && !bStaves)
        if (CMidiInstrumentList* pList = pMidi->GetInstrumentList())
            pList->AssignChannels();
    pTransaction->End();
    return bChanged;
}

} // namespace qv
