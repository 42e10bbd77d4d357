// The play order of a part: its systems (measure columns) in the order they
// are performed, with repeated sections and their endings, da capo, dal
// segno, coda and fine unrolled from the barlines and their jump symbols.
// Playback walks a part in this order, and the lookups below turn a time
// into an entry and back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class CBarlineChunk;
class CMidiSystem;
class CPart;
class CSystem;

// One performed system.
struct CPlayOrderEntry {
    // Index of the system in its part.
    int nIndex = 0;
    CSystem* pSystem = nullptr;
    // How often the system had been played before this entry (0 the first time).
    int nPass = 0;
};

using CPlayOrder = std::vector<CPlayOrderEntry>;

// The length of one entry in MIDI ticks: the playback side measures the
// system (0 for a system it has nothing for).
using PlayOrderEntryLength = std::function<std::int64_t(const CSystem*)>;

// Fills the order (cleared first) from the part's barlines and jumps. Every
// jump is taken at most once, so that the order is finite whatever the
// barlines say. Once a D.C. or D.S. has sent playing back, repeated
// sections are played once, with their last ending, as players do.
void BuildPlayOrder(const CPart* pPart, CPlayOrder* pOrder);

// The barline that holds the pass count of a repeated section ending at
// the right of pLast, as the play order reads it: the section's
// begin-repeat barline, or without one the end of the section before it,
// or the first system's opening barline. Null for a null system.
CBarlineChunk* SectionOpeningBarline(const CSystem* pLast);

// Index of the first entry of the system. Without one, the search walks
// from the system to its following systems (bForward) and to its preceding
// ones (bBackward), one step each way in turn, and answers the first entry
// of a system it reaches; -1 when there is none.
int FindEntryOfSystem(const CPlayOrder& order, const CSystem* pSystem, bool bForward, bool bBackward);

// The MIDI column of entry i's system; null for an index outside the order
// or a system without one.
CMidiSystem* MidiSystemAt(const CPlayOrder& order, int i);

// The entry that plays at time t (the last one that starts at or before t;
// the last entry for a time past the end; -1 for an empty order).
int IndexAtTime(const CPlayOrder& order, std::int64_t t, const PlayOrderEntryLength& lengthOf);
// The sum of the lengths of the first n entries (0 when n <= 0).
std::int64_t StartTimeOf(const CPlayOrder& order, int n, const PlayOrderEntryLength& lengthOf);
std::int64_t TotalLength(const CPlayOrder& order, const PlayOrderEntryLength& lengthOf);
inline bool IsOrderEmpty(const CPlayOrder& order)
{
    return order.empty();
}

} // namespace qv
