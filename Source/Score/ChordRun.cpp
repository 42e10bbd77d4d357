/*
 * Tells how a run of chunks stands to tuplets by comparing the first tuplet of each chunk. The
 * range checks take a start and an end position, not a length, and clamp both to the run. Classify
 * combines them from the narrowest case to the widest.
 */
#include "Score/ChordRun.h"

#include "Score/DurationChunk.h"
#include "Score/Tuplet.h"

#include <algorithm>

namespace qv {

CChordRun CChordRun::FromTuplet(const CTupletChunkData* pTuplet)
{
    return pTuplet != nullptr ? CChordRun(pTuplet->GetMembers()) : CChordRun();
}

CTupletChunkData* CChordRun::TupletOf(const CDurationChunk* pChunk)
{
    return pChunk != nullptr ? pChunk->GetTupletAt(0) : nullptr;
}

bool CChordRun::AnyInTuplet(int nFirst, int nEnd) const
{
    const int first = std::max(nFirst, 0);
    const int end = std::min(nEnd, GetCount());
    for (int i = first; i < end; ++i) {
        if (TupletOf(m_chunks[size_t(i)]) != nullptr)
            return true;
    }
    return false;
}

// Null also comes back when the chunks agree on having no tuplet, so a null result alone doesn't
// tell mixed from none.
CTupletChunkData* CChordRun::CommonTuplet(int nStart, int nCount) const
{
    const int start = std::max(nStart, 0);
    const int end = std::min(nCount, GetCount());
    if (end - start < 2)
        return nullptr;
    CTupletChunkData* pTuplet = TupletOf(m_chunks[size_t(start)]);
    for (int i = start + 1; i < end; ++i) {
        if (TupletOf(m_chunks[size_t(i)]) != pTuplet)
            return nullptr;
    }
    return pTuplet;
}

bool CChordRun::IsWholeTuplet(int nIndex, int nCount) const
{
    const CTupletChunkData* pTuplet = CommonTuplet(nIndex, nCount);
    if (pTuplet == nullptr || pTuplet->GetMembers().empty())
        return false;
    // The tuplet's own first and last members bound the range.
    return pTuplet->GetMembers().front() == m_chunks[size_t(std::max(nIndex, 0))]
           && pTuplet->GetMembers().back() == m_chunks[size_t(std::min(nCount, GetCount()) - 1)];
}

// The order matters, since a whole tuplet would pass the later tests too. A single chunk of a
// tuplet is PARTLY_IN_TUPLETS, because CommonTuplet needs at least two.
CChordRun::Class CChordRun::Classify() const
{
    const int n = GetCount();
    if (IsWholeTuplet(0, n))
        return WHOLE_TUPLET;
    if (CommonTuplet(0, n) != nullptr)
        return INSIDE_ONE_TUPLET;
    if (AnyInTuplet(0, n))
        return PARTLY_IN_TUPLETS;
    return NO_TUPLET;
}

} // namespace qv
