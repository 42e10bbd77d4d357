// CChordRun: an ordered run of duration chunks (chords and rests) as the
// tuplet commands see it before they act on it: exactly one existing
// tuplet, all inside one tuplet, partly in tuplets, or in none.
#pragma once

#include <vector>

namespace qv {

class CDurationChunk;
class CTupletChunkData;

class CChordRun {
public:
    // How a whole run stands to the tuplets.
    enum Class { WHOLE_TUPLET = 0, INSIDE_ONE_TUPLET = 1, PARTLY_IN_TUPLETS = 2, NO_TUPLET = 3 };

    CChordRun() = default;
    explicit CChordRun(std::vector<CDurationChunk*> chunks)
        : m_chunks(std::move(chunks))
    {
    }

    // The members of the tuplet in their order.
    static CChordRun FromTuplet(const CTupletChunkData* pTuplet);

    const std::vector<CDurationChunk*>& GetChunks() const { return m_chunks; }
    int GetCount() const { return int(m_chunks.size()); }
    // Some chunk of positions nFirst .. nEnd - 1 belongs to a tuplet.
    bool AnyInTuplet(int nFirst, int nEnd) const;
    // The tuplet all chunks of positions nStart .. nCount - 1 share; null
    // when two neighbours differ or the range holds fewer than two chunks.
    CTupletChunkData* CommonTuplet(int nStart, int nCount) const;
    // Whether positions nIndex .. nCount - 1 are exactly one tuplet, its
    // first member first and its last member last.
    bool IsWholeTuplet(int nIndex, int nCount) const;
    // The class of the whole run.
    Class Classify() const;

private:
    // The tuplet a chunk belongs to (its first one), or null.
    static CTupletChunkData* TupletOf(const CDurationChunk* pChunk);

    std::vector<CDurationChunk*> m_chunks;
};

} // namespace qv
