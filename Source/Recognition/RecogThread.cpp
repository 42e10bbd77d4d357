#include "Recognition/RecogThread.h"

#include "Base/HeapSetup.h"
#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Threads/GuiThread.h"
#include "Mac/MacMFC/Threads/Progress.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Recognition/RecogList.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/ApplicationProperty.h"

#include <QtCore/QThread>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace qv {

namespace {

// Holds the job lock for a scope and can give it up early.
class CRecogJobLock {
public:
    explicit CRecogJobLock(CCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CRecogJobLock() { Release(); }
    void Release()
    {
        if (m_bHeld)
            m_lock.Unlock();
        m_bHeld = false;
    }
    void Take()
    {
        if (!m_bHeld)
            m_lock.Lock();
        m_bHeld = true;
    }

private:
    CCriticalSection& m_lock;
    bool m_bHeld = true;
};

} // namespace

// ---------------------------------------------------------------- worker

CRecogThread::CRecogThread(CRecognitionJob* pJob, int nIndex) : m_pJob(pJob), m_nIndex(nIndex) {}

CRecogThread::~CRecogThread()
{
    Join();
}

void CRecogThread::Run()
{
    try {
        m_bResult = m_pJob->RecognitionWorkerLoop(*this);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Recognition worker " << m_nIndex << " stopped: " << e.what();
        m_bResult = false;
    } catch (...) {
        LOG(ERROR) << "Recognition worker " << m_nIndex << " stopped";
        m_bResult = false;
    }
    m_pJob->m_pDone->Unlock();
}

// ---------------------------------------------------------------- job

CRecognitionJob::CRecognitionJob(CScore* pTarget, CRecogList* pList, const Lexicon* pLexicon)
    : m_pList(pList)
    , m_results(pTarget, pLexicon)
    , m_question([](const CString& strText, const CString& strCaption, UINT nType) {
        return MessageBoxOnGuiThread(strText, strCaption, nType);
    })
    , m_recognition([](CPageRecognizer& recognizer, const PageJob& page, CScoreBuilder& builder, IProgress* pRow) {
        recognizer.SetRecognizeTuplets(page.recognizeTuplets);
        recognizer.SetRecognizeTablature(page.recognizeTablature);
        recognizer.SetRecognizeOssias(page.recognizeOssias);
        return recognizer.RecognizePage(page.item->GetBilevel(), page.path, page.pageNumber, page.recognizeText, builder, pRow);
    })
{
}

CRecognitionJob::~CRecognitionJob() = default;

CString CRecognitionJob::PageStatusText(const PageJob& page)
{
    const char* pszPath = page.path.GetString();
    const char* pszSlash = std::strrchr(pszPath, '/');
    CString strText;
    strText.Format("%s, p. %i", pszSlash != nullptr ? pszSlash + 1 : pszPath, page.pageNumber);
    return strText;
}

bool CRecognitionJob::NextPage(PageJob& page, bool bStartsNewPart)
{
    for (;;) {
        page = PageJob();
        page.startsNewPart = bStartsNewPart;
        // On by default, as the program registers it.
        page.recognizeText = ApplicationBoolProperty(PROP_RECOGNIZE_TEXT, true);
        page.recognizeTuplets = ApplicationBoolProperty(PROP_RECOGNIZE_TUPLETS, true);
        page.recognizeTablature = ApplicationBoolProperty(PROP_RECOGNIZE_TABLATURE, false);
        page.recognizeOssias = ApplicationBoolProperty(PROP_RECOGNIZE_OSSIAS, false);
        CRecogPage* pItem = m_pList->Next();
        if (pItem == nullptr)
            return false;
        // A part item, or a page that did not load before the run, is passed
        // over; the next page handed out starts a new part.
        if (pItem->IsPartItem() || pItem->IsUnreadable()) {
            bStartsNewPart = true;
            continue;
        }
        page.item = pItem;
        page.path = pItem->GetPath();
        page.pageNumber = pItem->GetPageNumber();
        return true;
    }
}

bool CRecognitionJob::PreparePageJob(PageJob& page)
{
    CRecogPage* pItem = page.item;
    if (pItem == nullptr || pItem->IsPartItem() || !pItem->Load(true))
        return false;
    page.pageNumber = pItem->GetPageNumber();
    // A page at least 8.5 inches wide at a stated resolution under 200 dpi
    // was scanned finer than it says (a fax header, a program that writes
    // 72): the resolution that makes it a Letter page is taken instead.
    ImageDesc* pImage = pItem->GetBilevel();
    const double dXdpi = pImage->dib->biXPelsPerMeter * 0.0254;
    const double dYdpi = pImage->dib->biYPelsPerMeter * 0.0254;
    const int nDpi = int((dXdpi + dYdpi) * 0.5 + 0.5);
    if (nDpi > 0 && nDpi < 200 && double(pItem->GetWidth()) / nDpi >= 8.5) {
        const double dWidth = double(pItem->GetWidth()) / nDpi;
        const double dHeight = double(pItem->GetHeight()) / nDpi;
        const int nNewDpi = int(nDpi * std::min(dWidth / 8, dHeight / 10.5));
        SetXPelsPerMeter(pImage, LONG(nNewDpi / 0.0254));
        SetYPelsPerMeter(pImage, LONG(nNewDpi / 0.0254));
    }
    page.paperWidth = m_pList->m_dMaxWidthInches;
    page.paperHeight = m_pList->m_dMaxHeightInches;
    page.landscape = page.paperWidth > page.paperHeight;
    const double dLonger = std::max(page.paperWidth, page.paperHeight);
    page.paperKind = dLonger <= 11 ? 0 : dLonger <= 11.7 ? 1 : dLonger <= 14 ? 2 : 3;
    return true;
}

bool CRecognitionJob::ReleasePageImages(PageJob& page)
{
    if (page.item == nullptr || !page.item->IsLoaded())
        return false;
    page.item->ReleaseImages();
    page.item = nullptr;
    return true;
}

void CRecognitionJob::SetRowStatus(int nIndex, const CString& strText)
{
    if (m_pProgress != nullptr && nIndex < m_pProgress->GetWorkerCount())
        m_pProgress->GetWorker(nIndex)->SetStatusText(strText);
}

bool CRecognitionJob::RecognitionWorkerLoop(CRecogThread& worker)
{
    CRecogJobLock lock(m_lock);
    if (m_pProgress != nullptr && worker.m_nIndex < m_pProgress->GetWorkerCount())
        m_pProgress->ResetWorker(worker.m_nIndex);
    for (;;) {
        // The page and its builder are taken together under the lock, so
        // the builders stand in the list's order whichever worker is faster.
        if (!NextPage(worker.m_page, false))
            return worker.m_bResult;
        worker.m_pBuilder = m_results.NewPageBuilder(worker.m_page.startsNewPart);
        worker.m_pBuilder->StartPart();
        const CString strStatus = PageStatusText(worker.m_page);
        SetRowStatus(worker.m_nIndex, strStatus);

        lock.Release();
        // The page is read here, beside the other workers' pages, and let go
        // once recognised: a run holds only the pages being recognised. A
        // page that does not read, a locator's index exception, a classifier
        // file that does not read, memory that runs out: whatever leaves the
        // page's recognition fails that page, which is asked about as any
        // failed page, and the other workers go on.
        IProgress* pRow = m_pProgress != nullptr && worker.m_nIndex < m_pProgress->GetWorkerCount()
                                 ? m_pProgress->GetWorker(worker.m_nIndex)
                                 : nullptr;
        const bool bRecognized = PreparePageJob(worker.m_page)
                                 && CPageRecognizer::RunPagePasses(worker.m_page.pageNumber, [&] {
                                        return m_recognition(worker.m_recognizer, worker.m_page, *worker.m_pBuilder,
                                                             pRow);
                                    });
        ReleasePageImages(worker.m_page);
        lock.Take();

        if (bRecognized) {
            if (m_pProgress != nullptr)
                m_pProgress->CountUnitDone();
            m_results.EndPage(worker.m_pBuilder);
            worker.m_pBuilder = nullptr;
            continue;
        }
        LOG(ERROR) << "Recognition of page " << worker.m_page.pageNumber << " failed.";
        worker.m_pBuilder->Detach();
        m_results.DiscardPage(worker.m_pBuilder);
        worker.m_pBuilder = nullptr;
        // A run the user cancelled stops without asking; otherwise OK goes
        // on with the next page and Cancel (or closing the box) stops all.
        bool bCancel = m_pProgress != nullptr && m_pProgress->IsCancelled();
        if (!bCancel) {
            CString strText, strCaption;
            strText.LoadString(IDS_RECOGNITION_PAGE_FAILED);
            strText += strStatus;
            strCaption.LoadString(IDS_RECOGNITION_WARNING);
            bCancel = m_question(strText, strCaption, MB_OKCANCEL) != IDOK;
        }
        if (bCancel) {
            if (m_pProgress != nullptr)
                m_pProgress->CancelAll();
            return false;
        }
    }
}

bool CRecognitionJob::StartRecognitionThreads(IWorkerProgress* pProgress)
{
    if (m_pList == nullptr)
        return false;
    m_pProgress = pProgress;
    m_pList->Rewind();
    if (pProgress != nullptr)
        pProgress->SetStatusText(IDS_RECOGNITION_RUNNING);
    const int nWorkers = pProgress != nullptr ? std::max(1, pProgress->GetWorkerCount())
                                            : std::max(1, QThread::idealThreadCount());
    // Every worker allocates all the time: each from a heap of its own.
    base::AllowThreadHeaps(nWorkers);
    CSemaphore done(0, nWorkers);
    m_pDone = &done;
    std::vector<std::unique_ptr<CRecogThread>> workers;
    for (int i = 0; i < nWorkers; ++i) {
        workers.push_back(std::make_unique<CRecogThread>(this, i));
        workers.back()->Start();
    }
    for (int i = 0; i < nWorkers; ++i)
        done.Lock();
    bool bAllGood = true;
    for (std::unique_ptr<CRecogThread>& pWorker : workers) {
        pWorker->Join();
        bAllGood = bAllGood && pWorker->GetResult();
    }
    workers.clear();
    m_pDone = nullptr;
    // A cancelled run merges nothing.
    if (!bAllGood || !m_results.MergeIntoScore())
        return false;
    // The finishing pass is one more unit of work, shown on the first row.
    IProgress* pRow = nullptr;
    if (pProgress != nullptr) {
        pProgress->BeginPhase(1);
        pProgress->ResetWorker(0);
        pProgress->SetStatusText(IDS_RECOGNITION_POSTPROCESSING);
        pRow = pProgress->GetWorker(0);
    }
    m_results.FinishScore(pRow);
    return true;
}

} // namespace qv
