// Moving recorded or imported MIDI notes onto note values: starts onto one
// grid, lengths (or ends) onto another, optionally leaving triplet-like
// groups alone, and giving the notes of a chord one length.
#pragma once

#include <utility>
#include <vector>

namespace qv {

class CMidi;
class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CTransaction;

// One event of a MIDI measure as the quantiser sees it; times are performed
// ticks from the system start.
struct MidiQuantizeEvent {
    enum TieFrom { NotTied, FromPreviousMeasure, FromSameMeasure };

    bool note = true;
    int time = 0;
    int duration = 0;
    // The length of the tie chain from this note on; 0 when it is not tied on.
    int chainDuration = 0;
    TieFrom tieFrom = NotTied;
    bool selected = false;
    int nominalTime = 0;
    int nominalDuration = 0;
    // Where the event came from (an index of the caller's); it goes with
    // the event through sorting and removal.
    int source = -1;

    bool ContinuesTie() const { return tieFrom != NotTied; }
    int TotalDuration() const { return chainDuration > 0 ? chainDuration : duration; }
};

struct MidiQuantizeMeasure {
    int systemLength = 1920;
    // In time order.
    std::vector<MidiQuantizeEvent> events;
};

// Ticks of a grid value: duration code c (1 a breve, 2 a whole ...) with its
// dots, scaled by numerator / denominator (2 / 3 for a triplet grid).
int GetMidiGridTicks(int nDivision, int nNumerator, int nDenominator, int nCode, int nDots);

class CMidiQuantizer {
public:
    enum Mode { Shorten = 0, Lengthen = 1, Nearest = 2 };

    // A run of notes (null entries are rests, index -1) that fills a whole
    // number of grid steps as a tuplet.
    struct TupletGroup {
        std::vector<int> events;
        std::vector<int> lengths;
        int start = 0;
        int normal = 0;
        int actual = 0;
    };

    int mode = Nearest;
    // Ticks within which a value counts as lying on a grid.
    int tolerance = 0;
    bool protectTuplets = false;
    // Three notes of one length at the places of a triplet whose span is
    // two, four, eight ... on-grid steps, each within a tick or so of its
    // place, go exactly onto those places instead of onto the grids (for a
    // straight grid, which can hold none of them).
    bool keepExactTriplets = false;
    // Only events that are marked or selected; a note counts when any piece
    // of its tie chain is.
    bool selectedOnly = false;
    // When set, every change of the model operations below is an undo atom
    // of this transaction (the caller opens and ends the step); when null
    // the model changes directly and nothing can be undone. A model that
    // plays a score keeps its notes in the score: with a transaction, the
    // notes of a staff's track change in the model without history and the
    // bars they left and reached are written back into the score in the
    // transaction, which then lays the score out again; the other events of
    // such a model stand for score symbols and stay where they are.
    CTransaction* transaction = nullptr;

    // Starts: to the nearest multiple, halves going down.
    static int RoundTime(int nTime, int nGrid);
    // Lengths: by the mode.
    int RoundDuration(int nLength, int nGrid) const;

    // Starts onto nOnGrid, lengths onto nLengthGrid; a note whose length
    // rounds to nothing is removed.
    void QuantizeMeasure(MidiQuantizeMeasure& measure, int nOnGrid, int nLengthGrid) const;
    // Starts onto nOnGrid and ends onto nOffGrid.
    void QuantizeMeasureOnOff(MidiQuantizeMeasure& measure, int nOnGrid, int nOffGrid) const;
    // Every chord gets one length (with bUnify) and no chord sounds into the
    // next onset.
    void UnifyChordDurationsInMeasure(MidiQuantizeMeasure& measure, bool bUnify) const;

    // The same over every measure of a MIDI model, in place and without
    // undo: a note's tie chain moves and is split at bar lines again as a
    // whole, a note whose length rounds to nothing goes with its chain, and
    // an event rounded onto the bar line moves into the next measure.
    void QuantizeMidi(CMidi* pMidi, int nOnGrid, int nLengthGrid) const;
    void QuantizeMidiOnOff(CMidi* pMidi, int nOnGrid, int nOffGrid) const;
    void UnifyChordDurations(CMidi* pMidi, bool bUnify) const;
    // Starts and lengths of one part's tracks, or of one track. True when
    // something changed.
    bool QuantizePart(CMidiPart* pPart, int nOnGrid, int nLengthGrid) const;
    bool QuantizeTrack(CMidiTrack* pTrack, int nOnGrid, int nLengthGrid) const;
    bool QuantizeTracks(const std::vector<CMidiTrack*>& tracks, int nOnGrid, int nLengthGrid) const;

    std::vector<TupletGroup> FindTupletGroups(const MidiQuantizeMeasure& measure, int nNormal, int nActual,
                                              int nGrid) const;

private:
    template <class Step>
    void QuantizeModel(CMidi* pMidi, Step step) const;
    template <class Step>
    bool QuantizeTracksWith(const std::vector<CMidiTrack*>& tracks, Step step) const;
    // Decides the whole track, then moves and removes through pChange (null:
    // directly); the measures of the chains that changed, before and after,
    // go to pTouched when it is given.
    template <class Step>
    bool QuantizeTrackEvents(CMidiTrack* pTrack, Step step, CTransaction* pChange,
                             std::vector<CMidiMeasure*>* pTouched) const;
    bool OnGrid(int nValue, int nGrid) const;
    bool Touches(const MidiQuantizeEvent& event) const { return !selectedOnly || event.selected; }
    // Whether a note's start lies on nOnGrid, and its length (its end with
    // bEnds) on nSecondGrid, within half the tolerance.
    bool SitsOnGrids(const MidiQuantizeEvent& note, int nOnGrid, int nSecondGrid, bool bEnds) const;
    // The events quantisation moves: no end events here, no tie
    // continuations, no protected tuplet notes (nSecondGrid is for lengths,
    // or for ends with bEnds). Exact triplets are placed first and are not
    // among them.
    std::vector<int> EventsToQuantize(MidiQuantizeMeasure& measure, int nOnGrid, int nSecondGrid, bool bEnds) const;
    // Puts the notes of exact triplets (and the events at their places) on
    // their places and marks them in placed.
    void PlaceExactTriplets(MidiQuantizeMeasure& measure, int nOnGrid, std::vector<bool>& placed) const;
    // The triplet spanning nSpan ticks from nStart, when every event that
    // starts within it is one: (event, place number 0..2) of each.
    bool MatchExactTriplet(const MidiQuantizeMeasure& measure, int nStart, int nSpan, int nSlack,
                           std::vector<std::pair<int, int>>* pMembers) const;
    TupletGroup MatchTupletGroup(const MidiQuantizeMeasure& measure, const std::vector<int>& candidates, size_t* pNext,
                                 int nNormal, int nActual, int nGrid, int nUnit) const;
    // Places a note or removes it (false) when its length is below one tick.
    static bool PlaceNote(MidiQuantizeEvent& note, int nTime, int nLength);
    static void SortAndRemoveDeleted(MidiQuantizeMeasure& measure, std::vector<bool>& deleted);
};

// "Snap notes": the marked notes of the tracks (all of one model) onto the
// grid in ticks, starts to the nearest grid point and lengths up to the next
// one (nMode: CMidiQuantizer::Lengthen, or another rounding of lengths),
// with a tolerance of a third of the grid, as one step "Snap notes" of the
// model's document. Tracks that cannot be edited are left alone; a model of
// its own gives its instruments channels again. False, with no step, when
// nothing moved or there is no document transaction. The caller rebuilds
// the views.
bool SnapMarkedMidiNotes(const std::vector<CMidiTrack*>& tracks, int nGrid, int nMode);

} // namespace qv
