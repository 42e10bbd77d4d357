/*
 * Replaces the whole text of a mark and keeps full copies of both versions, so undo needs nothing
 * from the mark but its place.
 */
#include "Score/Operations/OpText.h"

#include "Score/Text.h"

namespace qv {

COpTextChangeData::COpTextChangeData(CTextChunk* pChunk, const CTextLines& text)
    : m_newText(text)
    , m_oldText(pChunk->GetText())
{
    SetPathFromChunk(pChunk->GetMeasure(), pChunk);
}

COperation* COpTextChangeData::CreateInverse()
{
    auto* pInverse = new COpTextChangeData();
    CopyTargetTo(pInverse);
    pInverse->m_newText = m_oldText;
    pInverse->m_oldText = m_newText;
    return pInverse;
}

bool COpTextChangeData::Apply()
{
    if (!EnsureResolved())
        return false;
    // A chunk of another class gives null here, and Apply then reports that nothing changed.
    auto* pChunk = dynamic_cast<CTextChunk*>(m_target.objects[TARGET_CHUNK]);
    if (pChunk == nullptr)
        return false;
    pChunk->SetTextData(m_newText);
    return true;
}

} // namespace qv
