/*
 * Gives a score a document of its own: SetScore takes ownership and deletes the score before,
 * while passing the same pointer again changes nothing.
 */
#include "Score/Operations/ScratchDocument.h"

#include "Score/DocumentProperties.h"
#include "Score/Score.h"

namespace qv {

CScratchDocument::CScratchDocument()
    : m_history(this)
{
    CreateDocumentPropertySets(*this);
}

CScratchDocument::~CScratchDocument()
{
    delete m_pScore;
}

void CScratchDocument::SetScore(CScore* pScore)
{
    if (pScore == m_pScore)
        return;
    delete m_pScore;
    m_pScore = pScore;
    if (m_pScore != nullptr)
        m_pScore->SetDocument(this);
}

} // namespace qv
