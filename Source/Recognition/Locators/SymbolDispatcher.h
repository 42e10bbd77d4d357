// SymbolDispatcher: what is left of a page's ink once its staves, barlines,
// notes, beams and signatures are located (and erased) is cut into candidate
// rectangles, band by band: column profiles find where ink rises and falls,
// row and column profiles cut those blocks into pieces, and touching pieces
// merge. Each candidate is then offered to a row of recognisers (rests,
// whole notes, arpeggio segments, dynamics, measure repeats); one that takes
// it stores what it found and the candidate is consumed. Pairs of left-over
// candidates are tried together, the whole notes found drop the candidates
// under them, and a last round offers the rest to the rests, the trill test
// and the fingering digits. What no recogniser took can be handed back.
//
// The recognisers are given by the caller, so one dispatcher serves the
// page's passes and the symbol stage's dynamics run alike; each is asked
// only when it is set and its flag is on. One dispatcher serves one run on
// the thread that owns the page.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class CRunImage;
struct StaffTable;

// Which bands are cut and which recognisers are asked.
namespace dispatch {
inline constexpr int kStaffBands = 0x1;     // the bands over the staves
inline constexpr int kGapBands = 0x2;       // above the first staff, between staves, below the last
inline constexpr int kRests = 0x4;          // rests; the last round of rests, trills and fingerings
inline constexpr int kWholeNotes = 0x8;     // whole notes, and the candidates they cover dropped
inline constexpr int kArpeggios = 0x10;     // arpeggio segments
inline constexpr int kDynamics = 0x40;      // dynamic marks
inline constexpr int kMeasureRepeats = 0x80;
inline constexpr int kPairPass = 0x4000;    // pairs of left-over candidates tried together
// The page's passes: everything but the dynamics, which the symbol stage
// runs on its own with kSymbolStage.
inline constexpr int kPagePasses = ~0x60;
inline constexpr int kSymbolStage = 0xC042;
} // namespace dispatch

// Areas are page rectangles with right and bottom exclusive; staff is the
// page staff the dispatcher found nearest the area.
struct DispatchRecognizers {
    // A rest in the area: its box and duration value (5, 6, 7 for the
    // eighth, sixteenth and thirty-second rests, which may have been cut
    // into pieces) and its symbol code.
    std::function<bool(const IntRect& area, int staff, IntRect* pRest, int* pValue, int* pCode)> rest;
    // Stores a rest the recogniser found; may throw a CLocExc, which drops
    // that rest and leaves its candidate taken.
    std::function<void(int staff, const IntRect& rest, int value, int code)> storeRest;
    // A whole note in the area, handed on to the note groups; a CLocExc
    // from there drops the note, and the candidate still counts as taken.
    std::function<bool(const IntRect& area, int staff)> wholeNote;
    std::function<bool(const IntRect& area, int staff)> arpeggio;
    std::function<bool(const IntRect& area, int staff)> dynamics;
    std::function<bool(const IntRect& area, int staff)> measureRepeat;
    // The whole notes among all candidates, once the single and pair tries
    // are done: their boxes (the candidates under them are dropped).
    std::function<std::vector<IntRect>(const std::vector<IntRect>& candidates)> wholeNotes;
    // The last round over the candidates left: a trill sign, a fingering
    // digit (unset when text recognition is off).
    std::function<bool(const IntRect& area, int staff)> trill;
    std::function<bool(const IntRect& area, int staff)> fingering;
    // Called before the last round and after it: the page the last round
    // sees is the page before the erasing.
    std::function<void()> swapPage;
};

class SymbolDispatcher {
public:
    // A candidate: edges inclusive; a consumed one keeps its left edge as
    // -left - 1 until the next compaction.
    struct Candidate {
        int16_t left = 0;
        int16_t top = 0;
        int16_t right = 0;
        int16_t bottom = 0;
    };

    SymbolDispatcher(const CRunImage& runs, const StaffTable& table, DispatchRecognizers recognizers,
                     int flags = dispatch::kPagePasses);

    // Cuts the page's bands into candidates.
    void SegmentBands();
    // One band (right and bottom exclusive) into candidates; a rise of ink
    // is followed at most reach columns.
    void SplitBand(const ShortRect& band, int reach);
    // Appends r (edges inclusive), first uniting it with every candidate
    // that has a corner inside it or inside which it has a corner.
    void PushMerged(Candidate r);

    // Offers the candidates, in the steps the flags ask for. cancelled, when
    // set, is asked after the single tries: a cancelled run tries no pairs
    // and stops there. step is called twice.
    void Run(const std::function<bool()>& cancelled = {}, const std::function<void()>& step = {});

    // The staff whose middle line is nearest r's centre (distance to the
    // nearer end of that line outside its columns); the upper of two as
    // near. -1 without staves.
    int StaffOfRect(const Candidate& r) const;
    // Offers one area to the recognisers in their order; r may become the
    // rest found (grown over the pieces above it). True when one took it.
    bool TryCandidate(Candidate& r);
    // Every pair of left-over candidates whose union is at most 4 s square
    // and neither holds the other; true when a pair was taken.
    bool PairPass(int s, const std::function<bool()>& cancelled = {});

    // The candidates left, as x, y, width, height (width and height counting
    // both edges).
    std::vector<SizeRect> ExportCandidates() const;
    const std::vector<Candidate>& Candidates() const { return m_candidates; }
    int Flags() const { return m_flags; }

    static bool IsConsumed(const Candidate& c) { return c.left < 0; }

private:
    void SplitRows(const ShortRect& block);
    void SplitColumns(const ShortRect& block);
    void SplitPieceRows(const ShortRect& piece);
    // Runs of rows with ink in r (from a row with more than one black pixel
    // to the first empty one), each handed on.
    void RowRuns(const ShortRect& r, bool stopShortAtEnd, const std::function<void(const ShortRect&)>& each);
    IntRect Area(const Candidate& c) const;
    void Consume(int i);
    void Compact();
    // Candidate i out, the last one into its place.
    void RemoveAt(int i);
    void StoreRest(int staff, const IntRect& rest, int value, int code);

    const CRunImage& m_runs;
    const StaffTable& m_table;
    DispatchRecognizers m_rec;
    int m_flags;
    std::vector<Candidate> m_candidates;
    std::vector<int16_t> m_profile;
};

} // namespace qv
