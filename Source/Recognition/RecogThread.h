// The recognition job: one worker thread (CRecogThread) per logical
// processor takes the next page of the run's page list, recognises it into
// a page score of its own and, when a page fails, asks the user whether to
// go on. When every worker has ended, the recognised pages are merged in
// list order into the target score.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Threads/MacThread.h"
#include "Mac/MacMFC/Threads/SyncObjects.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogResults.h"

#include <functional>

namespace qv {

class IWorkerProgress;
class IProgress;
class CRecogList;
class CRecogPage;
class CRecognitionJob;
class CScore;
class CScoreBuilder;
class Lexicon;

// The work order of one page, handed from the job to a worker.
struct PageJob {
    CString path;
    int pageNumber = 0;
    CRecogPage* item = nullptr;
    // Paper of the run: 0 Letter, 1 A4, 2 Legal, 3 larger; landscape when
    // the largest page is wider than high; the largest page in inches.
    int paperKind = 0;
    bool landscape = false;
    double paperWidth = 0;
    double paperHeight = 0;
    // The options at hand-out (properties 515, 517, 531 and 529).
    bool recognizeText = false;
    bool recognizeTuplets = false;
    bool recognizeTablature = false;
    bool recognizeOssias = false;
    // The page starts a new score part: an item was passed over before it.
    bool startsNewPart = false;
};

class CRecogThread : public CMacThread {
public:
    CRecogThread(CRecognitionJob* pJob, int nIndex);
    // Joins the thread.
    ~CRecogThread() override;
    bool GetResult() const { return m_bResult; }

protected:
    void Run() override;

private:
    friend class CRecognitionJob;
    CRecognitionJob* m_pJob;
    int m_nIndex;
    bool m_bResult = true;
    CPageRecognizer m_recognizer;
    PageJob m_page;
    CScoreBuilder* m_pBuilder = nullptr;
};

class CRecognitionJob {
public:
    // The question asked when a page fails: text, caption and box type in,
    // IDOK or IDCANCEL out. By default a box on the GUI thread.
    using Question = std::function<int(const CString& strText, const CString& strCaption, UINT nType)>;
    // Recognises one page into its builder; by default the worker's page
    // recogniser. Whatever it throws fails that page alone.
    using PageRecognition = std::function<bool(CPageRecognizer& recognizer, const PageJob& page,
                                               CScoreBuilder& builder, IProgress* pRow)>;

    CRecognitionJob(CScore* pTarget, CRecogList* pList, const Lexicon* pLexicon);
    ~CRecognitionJob();
    CRecognitionJob(const CRecognitionJob&) = delete;
    CRecognitionJob& operator=(const CRecognitionJob&) = delete;

    // Runs the workers (one for each worker progress of the job's progress)
    // until the list is done or the run is cancelled, then merges the
    // recognised pages. True when the target score received a page; false for a
    // cancelled run and for a run in which no page was recognised.
    bool StartRecognitionThreads(IWorkerProgress* pProgress);
    void SetQuestion(Question question) { m_question = std::move(question); }
    void SetPageRecognition(PageRecognition recognition) { m_recognition = std::move(recognition); }
    RecognitionSummary PageStatistics() const { return m_results.Summarize(); }

    // The next page of the list into the order (the job lock held), passing
    // over part items and pages that did not load; false at the end of the
    // list. The page is not read yet.
    bool NextPage(PageJob& page, bool bStartsNewPart);
    // Loads the page when it is not loaded yet (by the worker, the job lock
    // not held), corrects a resolution that cannot be the page's and works
    // out the paper; false when the page does not load.
    bool PreparePageJob(PageJob& page);
    // Frees the images of a recognised page.
    bool ReleasePageImages(PageJob& page);

    // "%s, p. %i" of the file name and the page.
    static CString PageStatusText(const PageJob& page);

private:
    friend class CRecogThread;
    bool RecognitionWorkerLoop(CRecogThread& worker);
    void SetRowStatus(int nIndex, const CString& strText);

    CRecogList* m_pList;
    CRecogResults m_results;
    IWorkerProgress* m_pProgress = nullptr;
    CCriticalSection m_lock;
    CSemaphore* m_pDone = nullptr;
    Question m_question;
    PageRecognition m_recognition;
};

} // namespace qv
