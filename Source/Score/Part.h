// CPart: one part of a score (one instrument group with its staves and
// measure columns). The part knows its score and its place in the score's
// list of parts; its staves, systems, pages and record come with its system
// manager.
#pragma once

#include "Score/ScoreObject.h"
#include "Score/SystemManager.h"

namespace qv {

class CScore;

class CPart : public CScoreObject {
public:
    explicit CPart(DWORD nId);
    ~CPart() override;

    CScore* GetScore() const { return m_pScore; }
    void SetScore(CScore* pScore) { m_pScore = pScore; }
    // The part's position in its score's list of parts.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    // The grid of the part's staves and systems.
    CSystemManager* GetSystemManager() { return &m_systemManager; }
    const CSystemManager* GetSystemManager() const { return &m_systemManager; }

private:
    CScore* m_pScore = nullptr;
    int m_nIndex = 0;
    CSystemManager m_systemManager;
};

} // namespace qv
