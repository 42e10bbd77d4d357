// Edits that act on every part of a score at once.
#include "Score/Score.h"

#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/ProgressDlg.h"

namespace qv {

void CScore::ApplyPageTemplates(CTransaction* pTransaction, const CPageTemplates& templates, CProgressDlg* pProgress)
{
    if (pProgress != nullptr)
        pProgress->BeginRange(GetPartCount());
    for (CPart* pPart : m_parts) {
        // The part's own pages stay; the set's format comes from the new one.
        CPageTemplates merged = pPart->GetPageTemplates();
        merged.SetMode(templates.GetMode());
        merged.SetPaperKind(templates.GetPaperKind());
        merged.SetOrientation(templates.GetOrientation());
        for (int slot = 0; slot < CPageTemplates::kVariantCount; ++slot)
            merged.SetVariant(slot, templates.GetTemplate(slot));
        pPart->SetPageTemplatesUndoable(pTransaction, merged, nullptr);
        if (pProgress != nullptr)
            pProgress->Step();
    }
    if (pProgress != nullptr)
        pProgress->EndRange();
}

void CScore::CheckStaffContexts()
{
    for (CPart* pPart : m_parts) {
        for (CStaff* pStaff : pPart->GetSystemManager()->GetStaves()) {
            pStaff->RelinkKeySignatures();
            pStaff->UpdateClefContexts();
        }
    }
}

void CScore::RenumberMeasures()
{
    for (CPart* pPart : m_parts)
        pPart->GetSystemManager()->RenumberSystems();
}

} // namespace qv
