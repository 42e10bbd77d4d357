// The object kind order: when a run of records has been read into objects
// that are not linked yet (the records of a part copy, a part template or
// the score clipboard), the reader sorts them by kind so that containers come
// before their contents and the objects others point to before those that
// point to them: the score before its parts, staves and columns, barlines and
// measures before their chunks, vertical events before chords, rests and
// notes, a spanner's pieces before its data and markers.
#pragma once

#include "Score/ScoreObject.h"

#include <map>

namespace qv {

class KindOrderTable {
public:
    // The one table of the program, built on first use and never changed.
    static const KindOrderTable& Get();

    // The rank of a record tag; a tag missing from the table ranks after
    // every listed one but the last (its rank is the number of entries).
    int GetRank(DWORD nTag) const;
    int GetEntryCount() const { return int(m_ranks.size()); }

private:
    KindOrderTable();

    std::map<DWORD, int> m_ranks;
};

// Sorts the objects by the rank of their tags; objects of one rank keep the
// order in which they were read. Null entries go last.
void SortByKindOrder(CScoreObjectList* pObjects);

} // namespace qv
