// Atoms of jump symbols: insertion and deletion under a given id on a
// barline, the place (consecutive drags of one jump merge into one step)
// and the visibility. A jump is named by its barline's path and its own id
// at the child level.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"

namespace qv {

class CBarlineChunk;
class CJumpChunk;

inline constexpr int MERGE_KEY_JUMP_POSITION = 9;

class COpJumpSymbolIns : public CScoreAtomOperation {
public:
    COpJumpSymbolIns(CBarlineChunk* pBarline, DWORD nId, int nType);
    COperation* CreateInverse() override;
    bool Apply() override;

    static bool ApplyTo(CBarlineChunk* pBarline, DWORD nId, int nType);

private:
    friend class COpJumpSymbolDel;
    COpJumpSymbolIns() = default;
    int m_nType = 0;
};

class COpJumpSymbolDel : public CScoreAtomOperation {
public:
    explicit COpJumpSymbolDel(CJumpChunk* pJump);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    friend class COpJumpSymbolIns;
    COpJumpSymbolDel() = default;
    int m_nType = 0;
};

class COpJumpSymbolPos : public CScoreAtomOperation {
public:
    COpJumpSymbolPos(CJumpChunk* pJump, int nYPosition, int nXOffset);
    COperation* CreateInverse() override;
    bool Apply() override;
    bool CanMerge(CAtomOperation* pLater) override;
    bool Merge(CAtomOperation* pLater) override;

private:
    COpJumpSymbolPos() = default;
    int m_nNewY = 0, m_nNewX = 0, m_nOldY = 0, m_nOldX = 0;
};

class COpHideJumpSymbol : public CScoreAtomOperation {
public:
    COpHideJumpSymbol(CJumpChunk* pJump, bool bHidden);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpHideJumpSymbol() = default;
    bool m_bNewHidden = false;
    bool m_bOldHidden = false;
};

} // namespace qv
