#include "Quavermill4Doc.h"

#include "Score/Operations/Transaction.h"
#include "Score/Score.h"

namespace qv {

IMPLEMENT_DYNCREATE(CQuavermill4Doc, CDocument)

CQuavermill4Doc::CQuavermill4Doc()
    : m_history(this)
    , m_autosave(this)
{
}

CQuavermill4Doc::~CQuavermill4Doc()
{
    // The transaction goes before the score its open step may name.
    m_pTransaction.reset();
    if (OwnsScore())
        delete m_pScore;
    m_pScore = nullptr;
}

void CQuavermill4Doc::SetScore(CScore* pScore)
{
    if (pScore == m_pScore)
        return;
    if (OwnsScore())
        delete m_pScore;
    m_pScore = pScore;
    if (m_pScore != nullptr)
        m_pScore->SetDocument(this);
}

bool CQuavermill4Doc::OwnsScore() const
{
    return m_pScore != nullptr && m_pScore->GetDocument() == this;
}

CTransaction* CQuavermill4Doc::CreateTransaction()
{
    m_pTransaction = std::make_unique<CTransaction>(this, &m_history, &m_idCounter);
    return m_pTransaction.get();
}

} // namespace qv
