// A measure's staff lines on the page: the lines of its staff across its
// width, marked when the whole measure is picked or its voices do not fill
// it, the count of a multi-measure rest, and the ledger lines of the notes.

#include "Ids/PropertyIds.h"
#include "Score/Measure.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"
#include "Score/VisitingEvent.h"

#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/Score.h"

namespace qv {

void CMeasure::DrawStaffLines(CDrawContext* pContext, int nFlags, int nWidth)
{
    const bool bPlain = (nFlags & DRAW_BLACK) != 0;
    const bool bHighlight = !bPlain && (m_bWholePending || m_bWholeMarked);
    const CScore* pScore = GetScore();
    const IPropertiesOwner* pProperties = pScore != nullptr ? pScore->GetDocumentProperties() : nullptr;
    const bool bRhythmMark =
        !bPlain && m_bRhythmError && pProperties != nullptr && pProperties->GetLocalInt(PROP_MARK_RHYTHM_ERRORS) != 0;
    pContext->DrawMeasureBody(m_nLineCount, POSITION_CURRENT_STAFF | (m_nLowestLinePos & 0xFFFF), m_nHiddenLines,
                              nWidth, m_bRepeatLast, bHighlight, bRhythmMark, false);
    if (m_pSystem != nullptr && m_pSystem->GetMultiRest() != 0) {
        pContext->DrawMultiRestCount(m_pSystem->GetLeftX(), m_pSystem->GetRightX() - m_pSystem->GetRightInset(),
                                     m_pSystem->GetMultiRest());
    }
}

void CMeasure::DrawLedgerLines(CDrawContext* pContext) const
{
    for (const CMeasureChunk* pChunk : m_chunks) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            static_cast<const CVerticalEventChunk*>(pChunk)->DrawLedgerLines(pContext, 0);
        else if (pChunk->GetTag() == TAG_VISITING_EVENT)
            static_cast<const CVisitingVe*>(pChunk)->DrawLedgerLines(pContext);
    }
}

} // namespace qv
