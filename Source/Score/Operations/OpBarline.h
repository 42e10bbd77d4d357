// Atoms of barlines: one parameter (style, visibility, layout break, repeat
// count), and the endings that start or stop there, whose changes renumber
// the part's measures. A barline is named by a system it borders (its left
// system, the right one for a part's opening barline) and its own id.
#pragma once

#include "Score/Operations/OpStructure.h"

namespace qv {

class CBarlineChunk;

// Names the barline in the path: part, bordering system, the id at the chunk level.
void SetPathFromBarline(CScoreAtomOperation* pAtom, CScoreTargetPath* pPath, CBarlineChunk* pBarline);
// The barline of the resolved path, or null.
CBarlineChunk* TargetBarline(const CScoreTargetPath& path);

class COpBarlineParam : public CScoreValueAtom<COpBarlineParam, int> {
public:
    COpBarlineParam(CBarlineChunk* pBarline, int nParam, int nValue);
    bool Store(int nValue);

private:
    friend class CScoreValueAtom<COpBarlineParam, int>;
    COpBarlineParam() = default;
};

class COpBarlineAltRepeatEnd : public CScoreValueAtom<COpBarlineAltRepeatEnd, int> {
public:
    COpBarlineAltRepeatEnd(CBarlineChunk* pBarline, bool bStops);
    bool Store(int nStops);

private:
    friend class CScoreValueAtom<COpBarlineAltRepeatEnd, int>;
    COpBarlineAltRepeatEnd() = default;
};

class COpBarlineAltRepeatNum : public CScoreValueAtom<COpBarlineAltRepeatNum, int> {
public:
    COpBarlineAltRepeatNum(CBarlineChunk* pBarline, int nNumbers);
    bool Store(int nNumbers);

private:
    friend class CScoreValueAtom<COpBarlineAltRepeatNum, int>;
    COpBarlineAltRepeatNum() = default;
};

} // namespace qv
