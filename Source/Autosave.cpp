#include "Autosave.h"

namespace qv {

CAutosave::CAutosave(CQuavermill4Doc* pDocument)
    : m_pDoc(pDocument)
{
}

void CAutosave::OnDocumentChanged()
{
    // The interval, the autosave rule and the recovery copy they trigger
    // join here with the application's autosave settings.
    ++m_nActions;
}

} // namespace qv
