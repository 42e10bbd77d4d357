#include "Recognition/RecogResults.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Recognition/Lexicon.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"

#include <algorithm>

namespace qv {

CRecogResults::CRecogResults(CScore* pTarget, const Lexicon* pLexicon) : m_pTarget(pTarget), m_pLexicon(pLexicon)
{
}

CRecogResults::~CRecogResults()
{
    // A builder's open step works on its page score: the builder goes first.
    for (Page& page : m_pages)
        page.pBuilder.reset();
}

CScoreBuilder* CRecogResults::NewPageBuilder(bool bStartsNewPart)
{
    Page page;
    page.pScore = std::make_unique<CScore>();
    page.pScore->SetDocument(m_pTarget != nullptr ? m_pTarget->GetDocument() : nullptr);
    page.pBuilder = std::make_unique<CScoreBuilder>(page.pScore.get());
    page.pBuilder->SetLexicon(m_pLexicon);
    page.bStartsNewPart = bStartsNewPart;
    page.nPage = ++m_nStarted;
    m_pages.push_back(std::move(page));
    return m_pages.back().pBuilder.get();
}

bool CRecogResults::DiscardPage(CScoreBuilder* pBuilder)
{
    const auto it = std::find_if(m_pages.begin(), m_pages.end(),
                                 [pBuilder](const Page& page) { return page.pBuilder.get() == pBuilder; });
    if (it != m_pages.end()) {
        it->pBuilder.reset();
        m_pages.erase(it);
    }
    return true;
}

CRecogResults::PageCounts CRecogResults::CountsOf(const CScoreBuilder& builder)
{
    PageCounts counts;
    counts.nSystems = builder.GetSystemsBuilt();
    counts.nPagesEnded = builder.GetPagesEnded();
    int nPage = 0;
    builder.GetSmallestSystem(&counts.nSmallestStaves, &counts.nSmallestCount, &nPage);
    builder.GetLargestSystem(&counts.nLargestStaves, &counts.nLargestCount, &nPage);
    return counts;
}

void CRecogResults::EndPage(CScoreBuilder* pBuilder)
{
    const auto it = std::find_if(m_pages.begin(), m_pages.end(),
                                 [pBuilder](const Page& page) { return page.pBuilder.get() == pBuilder; });
    if (it == m_pages.end())
        return;
    it->counts = CountsOf(*pBuilder);
    // The builder's open step is closed before its page score moves.
    pBuilder->Detach();
    it->pBuilder.reset();
}

bool CRecogResults::MergeIntoScore()
{
    if (m_pages.empty() || m_pTarget == nullptr)
        return false;
    m_summary = Summarize();
    m_bMerged = true;
    for (Page& page : m_pages) {
        // The builder's open step is closed before its objects change score.
        if (page.pBuilder != nullptr)
            EndPage(page.pBuilder.get());
        if (page.pScore->GetPartCount() == 0)
            continue;
        CPart* pPagePart = page.pScore->GetPart(0);
        CPart* pLast = m_pTarget->GetPart(m_pTarget->GetPartCount() - 1);
        if (page.bStartsNewPart || pLast == nullptr) {
            m_pTarget->AddPart(page.pScore->DetachPart(0));
            continue;
        }
        JoinPageToPart(pLast, pPagePart);
    }
    // The pages drew their ids from one counter while the workers raced;
    // numbered again, the score's ids follow its order.
    CScoreObjectList objects;
    m_pTarget->CollectObjects(&objects);
    if (DWORD* pCounter = m_pTarget->GetIdCounter())
        RenumberIds(pCounter, objects);
    return true;
}

void CRecogResults::FinishScore(IProgress* pProgress)
{
    if (m_pTarget == nullptr || m_pTarget->GetPartCount() == 0)
        return;
    m_pTarget->SetParam(CScore::PARAM_RECOGNISED_LAYOUT, 1);
    if (pProgress != nullptr)
        pProgress->BeginRange(1);
    // The lyric lines are corrected against the run's word list, keeping
    // each word's syllables.
    m_pTarget->FinishRecognizedScore(m_pLexicon, pProgress);
    if (pProgress != nullptr) {
        pProgress->Step();
        pProgress->EndRange();
    }
    CTransaction transaction(m_pTarget->GetDocument(), nullptr, m_pTarget->GetIdCounter());
    transaction.SetScoreOverride(m_pTarget);
    transaction.Begin(0);
    m_pTarget->DeleteEmptyOssiaStaves(&transaction);
    transaction.End();
    m_pTarget->RelayoutParts();
}

void CRecogResults::JoinPageToPart(CPart* pPart, CPart* pPagePart)
{
    // The page's images and page templates follow the part's; its staves
    // pair with the part's, a staff the page adds going to the top of the
    // part ("Add new parts to top") or to the bottom.
    pPagePart->GetSystemManager()->ShiftImageIndices(pPart->GetPageImages().GetCount());
    pPart->GetPageImages().AppendFrom(pPagePart->GetPageImages());
    for (const CPageTemplate& pageTemplate : pPagePart->GetPageTemplates().GetPageList())
        pPart->GetPageTemplates().AddRecognizedPage(pageTemplate);
    const bool bNewStavesAtTop = ApplicationIntProperty(PROP_PART_LINKING, 0) == 0;
    pPart->GetSystemManager()->AppendPartSystems(pPagePart->GetSystemManager(), bNewStavesAtTop);
}

RecognitionSummary CRecogResults::Summarize() const
{
    if (m_bMerged)
        return m_summary;
    RecognitionSummary summary;
    for (const Page& page : m_pages) {
        const PageCounts counts = page.pBuilder != nullptr ? CountsOf(*page.pBuilder) : page.counts;
        summary.systems += counts.nSystems;
        summary.pages += counts.nPagesEnded;
        // A page builder builds one page: its page is the page of the run.
        int nStaves = counts.nSmallestStaves, nCount = counts.nSmallestCount;
        if (nStaves < summary.smallestStaves)
            summary.smallestStaves = nStaves, summary.smallestCount = nCount, summary.smallestPage = page.nPage;
        else if (nStaves == summary.smallestStaves && nCount > 0)
            summary.smallestCount += nCount;
        nStaves = counts.nLargestStaves;
        nCount = counts.nLargestCount;
        if (nStaves > summary.largestStaves)
            summary.largestStaves = nStaves, summary.largestCount = nCount, summary.largestPage = page.nPage;
        else if (nStaves == summary.largestStaves && nStaves != 0)
            summary.largestCount += nCount;
    }
    return summary;
}

} // namespace qv
