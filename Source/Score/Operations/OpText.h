// The lines and style of a text or rehearsal mark.
#pragma once

#include "Score/Operations/ScoreAtomOperation.h"
#include "Score/TextLines.h"

namespace qv {

class CTextChunk;

class COpTextChangeData : public CScoreAtomOperation {
public:
    COpTextChangeData(CTextChunk* pChunk, const CTextLines& text);
    COperation* CreateInverse() override;
    bool Apply() override;

private:
    COpTextChangeData() = default;
    CTextLines m_newText;
    CTextLines m_oldText;
};

} // namespace qv
