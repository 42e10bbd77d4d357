// Atoms of jump symbols: insertion and deletion under a given id on a
// barline, the place (consecutive drags of one jump merge into one step)
// and the visibility. A jump is named by its barline's path and its own id
// at the child level.
#pragma once

#include "Score/Operations/ScoreValueAtom.h"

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

// Where a jump symbol stands: its height and its offset from the barline.
struct JumpPlace {
    int y = 0;
    int x = 0;
    bool operator==(const JumpPlace&) const = default;
};

class COpJumpSymbolPos : public CScoreValueAtom<COpJumpSymbolPos, JumpPlace> {
public:
    COpJumpSymbolPos(CJumpChunk* pJump, int nYPosition, int nXOffset);
    bool Store(const JumpPlace& place);

private:
    friend class CScoreValueAtom<COpJumpSymbolPos, JumpPlace>;
    COpJumpSymbolPos() = default;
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
