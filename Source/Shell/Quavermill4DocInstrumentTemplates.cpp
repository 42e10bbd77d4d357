// Edit > Instrument Templates: the score's instrument templates edited in
// their dialog, taken back as one step that Undo reverses.
#include "Shell/Quavermill4Doc.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Score/Operations/Transaction.h"
#include "UI/InstrumentTemplatesDialog.h"

namespace qv {

void CQuavermill4Doc::OnInstrumentTemplates()
{
    if (m_pScore == nullptr)
        return;
    if (EditScoreInstrumentTemplates(m_pScore, m_pTransaction.get(), AfxGetMainWnd()))
        UpdateAllViews(nullptr, 0, nullptr);
}

} // namespace qv
