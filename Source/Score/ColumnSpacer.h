// CColumnSpacer: spaces one measure column (CSystem) across all its staves
// at once. The time points that fall on the same musical time in different
// staves get one common x; the free width is shared out by the time that
// passes between them (a longer time more room, though less than in
// proportion), every time point keeps the room its symbols
// need, grace time points and clefs go just before the time point that
// follows them, and every other object of a measure moves along with its
// neighbours. When the symbols leave too little free width and widening is
// allowed, the column is made wider first.
//
// A spacer lives for one run; every move and the widening go through its
// transaction, so the whole run is one undoable step of the caller.
#pragma once

#include <climits>
#include <unordered_map>
#include <vector>

namespace qv {

class CMeasure;
class CMeasureChunk;
class CSystem;
class CTransaction;
class CVerticalEventChunk;

// One musical time of the column.
struct CColumnSpacingEntry {
    // The old place of a staff that has no time point at this key.
    static constexpr int kNoPlace = int(0x80000000);

    int key = 0;        // the time point's time less its offset, in ticks
    long long left = 0;  // room before the time point, in x units
    long long right = 0; // room after it
    // The part of left (the accidentals) that may stand in the free room
    // the time before the time point earns, when that room holds it.
    long long absorbable = 0;
    // Whether any of its notes stands on ledger lines above (1) or below
    // (2) its staff: those of neighbouring notes must not run into one.
    int ledgers = 0;
    int x = 0;          // the common place the run computed
    std::vector<int> oldPlaces; // per staff of the part
    // The room before and after the time point on each staff that has it
    // (where oldPlaces holds a place): symbols of one staff keep clear only
    // of the symbols of that staff.
    std::vector<long long> staffLeft;
    std::vector<long long> staffRight;
};

// Marks written for time points (tempo words, metronome and pedal marks)
// that stand in a row: the room from one time point to the next mark's (or
// to the column's end) that they need.
struct CColumnSpacingRod {
    static constexpr int kToEnd = INT_MAX;

    int fromKey = 0;
    int toKey = kToEnd;
    long long need = 0; // in x units
};

// The room one staff's symbols need across the gaps first..last (gap i is
// the room before entry i, the gap after the last entry the room to the
// column's end): between two of its time points that time points of other
// staves stand between, or from the column's start or to its end.
struct CColumnStaffRod {
    size_t first = 0;
    size_t last = 0;
    long long need = 0; // in x units
    bool bLeastGap = false; // the least gap between neighbours comes on top
};

class CColumnSpacer {
public:
    // The measures of staves nFirstStaff..nLastStaff are moved.
    CColumnSpacer(CSystem* pSystem, CTransaction* pTransaction, int nFirstStaff, int nLastStaff, bool bWidenAllowed);

    // Spaces the column; false when it is left unchanged (its symbols do not
    // fit, or it has no duration).
    bool Run();

    // The entries of the last collection, in key order.
    const std::vector<CColumnSpacingEntry>& GetEntries() const { return m_entries; }
    const std::vector<CColumnSpacingRod>& GetRods() const { return m_rods; }
    long long GetNeeded() const { return m_nNeeded; }

    // The unit of the spacing rules for a measure: 9/8 of its line spacing as
    // a fraction of its column's width.
    static int UnitOf(const CMeasure* pMeasure);

    // The width, in layout units, at which the symbols have their room and
    // the free width gives the column's shortest time between time points
    // about the given units (a little more the longer that time is; longer
    // times get more as the spacing weighs them): what the column's music
    // needs, however wide it is now. The column's present width when it has
    // no time to share out. Moves nothing.
    int NaturalWidth(double dUnitsForShortest);

private:
    // The time the column lasts (its time signature's when it holds to one
    // and that is longer), in ticks.
    long long ColumnDuration() const;
    // The sum of the weights of the times between the entries' keys and
    // from the last to the column's end.
    double TimeWeights(long long nDuration) const;
    // The factor of the free room per weight that gives the shortest time
    // between the entries (and to the column's end nDuration) its room.
    double ShortestTimeScale(long long nDuration) const;
    // The shortest time between the entries and to the column's end.
    long long ShortestTime(long long nDuration) const;
    // The weight of a time in this column (see kPowerReach).
    double TimeWeight(long long nTicks) const;
    void CollectEntries();
    void AddEntry(int nKey, long long nLeft, long long nRight, long long nAbsorbable, int nLedgers, int nStaff, int x);
    // The rods of the marks of one measure, whose entries are collected.
    void CollectRods(const CMeasure* pMeasure, long long nUnit);
    // The staves' own rods over the entries of all staves, once collected.
    void CollectStaffRods();
    // The room the symbols of entries i - 1 and i need between them on
    // the staves that hold both; false when no staff holds both.
    bool SharedRoom(size_t i, long long* pRoom) const;
    // The width of each gap (before each entry, then from the last entry
    // to the column's end) when the free room gives each unit of time
    // weight dScale x units; their sum.
    double GapWidths(double dScale, long long nDuration, std::vector<double>* pGaps) const;
    // The sum of the gaps at the free room where no gap needs more than
    // its time's share: the room the symbols and marks need.
    long long NeededRoom(long long nDuration) const;
    bool ComputePlaces();
    void ApplyPlaces();
    // Places the grace time points and clefs of one measure (the clefs by
    // their places before the run); whether anything moved.
    bool PlaceGraceEventsAndClefs(CMeasure* pMeasure, int nStaff,
                                  const std::unordered_map<const CMeasureChunk*, int>& clefPlaces);
    // The place of the grace time point at index i of a measure's chunks
    // that stands before the next time point pNext.
    static int LeadingGracePlace(const std::vector<CMeasureChunk*>& chunks, size_t i, long long unit,
                                 const CVerticalEventChunk* pPrev, const CVerticalEventChunk* pNext);
    void MoveOtherObjects(CMeasure* pMeasure, int nStaff);
    const CColumnSpacingEntry* FindEntry(int nKey) const;
    bool IsSpaced(const CMeasure* pMeasure) const;

    CSystem* m_pSystem;
    CTransaction* m_pTransaction;
    int m_nFirstStaff;
    int m_nLastStaff;
    bool m_bWidenAllowed;
    std::vector<CColumnSpacingEntry> m_entries;
    // The shortest time of the column, set by CollectEntries.
    long long m_nShortest = 0;
    std::vector<CColumnSpacingRod> m_rods;
    std::vector<CColumnStaffRod> m_staffRods;
    // The least free room between the symbols of neighbouring time points:
    // three quarters of the largest unit, where the column holds it.
    long long LeastGap() const { return m_bLeastGap ? m_nAccidentalGap * 3 / 2 : 0; }
    bool m_bLeastGap = true;

    // What an accidental standing in the room before its time point keeps
    // from the symbols of the time point before: half the largest unit.
    long long m_nAccidentalGap = 0;
    long long m_nNeeded = 0;
};

} // namespace qv
