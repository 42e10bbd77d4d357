// The new document of the score-structure editor.
#include "Shell/Quavermill4Doc.h"

#include "Score/Operations/Transaction.h"
#include "Score/Score.h"
#include "UI/ScoreStructure.h"

namespace qv {

BOOL CQuavermill4Doc::FillFromScoreStructure()
{
    CScoreStructure4* pStructure = CScoreStructure4::GetCurrent();
    if (pStructure == nullptr)
        return FALSE;
    SetScore(new CScore);
    CreateTransaction();
    if (pStructure->FillDocument(this) == 0) {
        m_pTransaction.reset();
        SetScore(nullptr);
        return FALSE;
    }
    // Twice: the first pass places the pasted columns, the second the
    // pages that follow from them.
    for (int nPass = 0; nPass < 2; ++nPass) {
        m_pScore->RelayoutParts();
        m_pScore->CollectPages();
    }
    AttachMidiToScore();
    return TRUE;
}

} // namespace qv
