// CRecogResults: the recognised pages of one recognition run. Every page is
// built by a score builder of its own into a page score of its own, which
// draws its object ids from the target document's counter; a failed page is
// forgotten; once every worker has ended, the page scores are moved into the
// target score in the order their pages were started.
#pragma once

#include <memory>
#include <vector>

namespace qv {

class CPart;
class IProgress;
class CScore;
class CScoreBuilder;
class Lexicon;

// What the document shows after a recognition: systems found, pages, the
// largest system (staves, systems with that many, page of the first), the
// smallest system (the same three).
struct RecognitionSummary {
    int systems = 0;
    int pages = 0;
    int largestStaves = 0;
    int largestCount = 0;
    int largestPage = 0;
    int smallestStaves = 2147483647;
    int smallestCount = 0;
    int smallestPage = 0;
};

class CRecogResults {
public:
    CRecogResults(CScore* pTarget, const Lexicon* pLexicon);
    ~CRecogResults();
    CRecogResults(const CRecogResults&) = delete;
    CRecogResults& operator=(const CRecogResults&) = delete;

    // A builder on a new page score of the target's document, listed after
    // the builders made before it; the page joins the previous page's part
    // unless it starts a new one (the first page always does).
    CScoreBuilder* NewPageBuilder(bool bStartsNewPart);
    // Forgets a page that failed, with its page score.
    bool DiscardPage(CScoreBuilder* pBuilder);
    // A page recognised whole: its counts are kept and its builder goes,
    // with the step that recorded every object it made, so that a long run
    // holds only the page scores; the page score waits for the merge.
    void EndPage(CScoreBuilder* pBuilder);
    int GetPageCount() const { return int(m_pages.size()); }
    // Moves every page score's part into the target score in list order: a
    // page that starts a new part (the first always does) as a new part,
    // any other appended to the last part; then every object of the score
    // gets a new id in score order from the document's counter. False when
    // no page was recognised.
    bool MergeIntoScore();
    // The whole-score pass over the merged score (progress may be null):
    // marks it as recognised, finishes its parts (staff kinds, instruments,
    // voices, ties, redundant clefs, cut-time tempo), deletes the ossia
    // staves left empty and lays every part out again. None of it is undone.
    void FinishScore(IProgress* pProgress);
    // Sums the counts of the pages recognised (kept through the merge).
    RecognitionSummary Summarize() const;

private:
    // The page's columns, images and page templates appended to the part.
    static void JoinPageToPart(CPart* pPart, CPart* pPagePart);

    // What a page's builder counted, kept once the builder is gone.
    struct PageCounts {
        int nSystems = 0;
        int nPagesEnded = 0;
        int nSmallestStaves = 0;
        int nSmallestCount = 0;
        int nLargestStaves = 0;
        int nLargestCount = 0;
    };
    struct Page {
        std::unique_ptr<CScore> pScore;
        // Until the page is ended (or merged).
        std::unique_ptr<CScoreBuilder> pBuilder;
        PageCounts counts;
        bool bStartsNewPart = false;
        int nPage = 0; // the run's page ordinal, from 1
    };
    static PageCounts CountsOf(const CScoreBuilder& builder);
    CScore* m_pTarget;
    const Lexicon* m_pLexicon;
    std::vector<Page> m_pages;
    int m_nStarted = 0;
    bool m_bMerged = false;
    RecognitionSummary m_summary;
};

} // namespace qv
