// CKeySignatureChunk: the key of a run of measures along a staff. The first
// measure of its list owns it (writes it, deletes it with itself); the
// following measures that carry the key over point to it as well.
#pragma once

#include "Score/Chunk.h"

#include <vector>

namespace qv {

class CMeasure;

class CKeySignatureChunk : public CChunk {
public:
    explicit CKeySignatureChunk(DWORD nId);
    // The measures that pointed to it let go of it.
    ~CKeySignatureChunk() override;

    // Makes it the measure's key signature (the measure leaves a former one)
    // and appends the measure to the governed measures.
    void AttachToMeasure(CMeasure* pMeasure);
    // Appends the measure to the governed list only (the loader's link step).
    void AddGovernedMeasure(CMeasure* pMeasure);
    // The measure leaves the list and lets go of the key signature; one that
    // governs no measure any more is appended to the removed list and, with
    // bDeleteWhenEmpty, destroyed. True when it was destroyed.
    bool DetachFromMeasure(CMeasure* pMeasure, bool bDeleteWhenEmpty, CScoreObjectList* pRemoved);
    const std::vector<CMeasure*>& GetGovernedMeasures() const { return m_governedMeasures; }
    // The measure that owns it: the first of its list.
    CMeasure* GetOwner() const { return m_governedMeasures.empty() ? nullptr : m_governedMeasures.front(); }

    int GetToolId(CDrawnItem* pItem) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;

private:
    std::vector<CMeasure*> m_governedMeasures;
};

} // namespace qv
