/*
 * Turns a list of page images into a score inside an existing document. RecognizeToNewDocument
 * drives the run: the dialog fills a page list, the pages are loaded once for their measurements,
 * and a multi-worker progress dialog calls RecognitionThreadProc. That function receives only the
 * document, so the list must be attached to the document before the job starts and stays there
 * until the job has ended. The list belongs to the driver, which deletes it after taking the
 * score's name from it.
 */
#include "Shell/Quavermill4DocRecognition.h"

#include "Base/Logging.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Document/View.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"
#include "Score/Score.h"
#include "UI/PageImages/RecognitionDlg.h"
#include "UI/ProgressDlg.h"

#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv {

namespace {

// Lists this long are loaded behind a progress dialog.
constexpr int kRecognitionPreloadWithProgress = 6;
// The requests a run that ends before the job clears: recognition, a
// score from MIDI, the structure and their companions.
constexpr unsigned kRecognitionRequestMask = 0xA033;

} // namespace

int RecognitionThreadCount()
{
    // The floor of one means the progress dialog is never asked for zero workers.
    return std::max(1, QThread::idealThreadCount());
}

bool PreloadPages(CQuavermill4Doc*, CRecogList* pList, CProgressDlg* pProgress)
{
    if (pProgress != nullptr) {
        pProgress->SetStatusText(CString("Pre-processing image"));
        pProgress->BeginRange(2);
        pProgress->Step(1);
        // The inner range advances once per list item, including part items and pages that did not
        // load, so it still reaches its end.
        pProgress->BeginRange(pList->Count());
    }
    for (int i = 0; i < pList->Count(); ++i) {
        CRecogPage* pItem = pList->GetAt(i);
        if (!pItem->IsPartItem() && pItem->Load(true)) {
            const int nXdpi = pItem->GetXDpi();
            const int nYdpi = pItem->GetYDpi();
            // A page of an implausible resolution says nothing of its paper.
            if (nXdpi >= 200 && nXdpi <= 1200 && nYdpi >= 200 && nYdpi <= 1200) {
                // Width and height are kept as separate maxima and may come from different pages.
                // A page 1700 pixels wide at 200 dpi counts as 8.5 inches; the cast to double
                // keeps the fraction.
                pList->m_dMaxWidthInches = std::max(pList->m_dMaxWidthInches, double(pItem->GetWidth()) / nXdpi);
                pList->m_dMaxHeightInches = std::max(pList->m_dMaxHeightInches, double(pItem->GetHeight()) / nYdpi);
            }
            // The workers read it again: a long run keeps no page it is not
            // recognising.
            pItem->ReleaseImages();
        }
        if (pProgress != nullptr) {
            pProgress->Step(1);
            if (pProgress->IsCancelled())
                return false;
        }
    }
    if (pProgress != nullptr) {
        pProgress->EndRange();
        pProgress->Step(1);
        pProgress->EndRange();
    }
    return true;
}

bool PreloadPagesTask(CProgressDlg* pProgress, void* pDocument)
{
    // The void pointer must be a CQuavermill4Doc, and m_pTaskData must hold the list before the
    // dialog runs.
    return PreloadPages(static_cast<CQuavermill4Doc*>(pDocument), static_cast<CRecogList*>(pProgress->m_pTaskData),
                        pProgress);
}

CRecogList* RunRecognitionDialog(CQuavermill4Doc* pDocument)
{
    auto pList = std::make_unique<CRecogList>();
    CWinApp* pApp = AfxGetApp();
    CRecognitionDlg dialog(pApp != nullptr ? pApp->m_pMainWnd : nullptr, pList.get());
    if (dialog.DoModal() != IDOK)
        return nullptr;
    bool bLoaded;
    // Five items load directly and cannot be cancelled, since no dialog is passed; six or more go
    // through the progress dialog.
    if (pList->Count() < kRecognitionPreloadWithProgress) {
        bLoaded = PreloadPages(pDocument, pList.get(), nullptr);
    } else {
        CProgressDlg progress([pDocument](CProgressDlg* pProgress) { return PreloadPagesTask(pProgress, pDocument); });
        progress.m_pTaskData = pList.get();
        bLoaded = progress.Run();
    }
    // On success the caller takes ownership of the list; on every other path the unique_ptr frees
    // it.
    return bLoaded ? pList.release() : nullptr;
}

bool RecognitionThreadProc(CMultithreadProgressDlg* pDialog, void* pData)
{
    auto* pDocument = static_cast<CQuavermill4Doc*>(pData);
    auto* pScore = new CScore;
    pDocument->SetScore(pScore);
    CRecognitionJob job(pScore, pDocument->GetRecogList(), static_cast<const Lexicon*>(pDialog->m_pLexicon));
    const bool bResult = job.StartRecognitionThreads(pDialog);
    if (bResult) {
        const RecognitionSummary summary = job.PageStatistics();
        // The order of these eight values is the layout of the document's statistics array, which
        // must have room for all of them. A failed run leaves the array untouched.
        const int values[8] = {summary.systems,        summary.pages,         summary.largestStaves,
                               summary.largestCount,   summary.largestPage,   summary.smallestStaves,
                               summary.smallestCount,  summary.smallestPage};
        std::copy(std::begin(values), std::end(values), pDocument->GetRecogStats());
    }
    return bResult;
}

BOOL RecognizeToNewDocument(CQuavermill4Doc* pDocument)
{
    auto* pApp = dynamic_cast<CQuavermill4App*>(AfxGetApp());
    CRecogList* pList = RunRecognitionDialog(pDocument);
    pDocument->SetRecogList(pList);
    if (pList == nullptr) {
        // Withdraws the pending requests, so that a cancelled dialog does not leave them set in
        // the application.
        if (pApp != nullptr)
            pApp->m_nFlags &= ~kRecognitionRequestMask;
        return FALSE;
    }
    const int nThreads = RecognitionThreadCount();
    pDocument->BeginWaitCursor();
    IPropertiesOwner* pOptions = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    const Lexicon* pLexicon = pApp != nullptr && pOptions != nullptr
        ? pApp->GetLexicon(pOptions->GetInt(PROP_RECOGNITION_DICTIONARY))
        : nullptr;

    // One list item is left out of the page total: a list of five gives 4, and a list of one still
    // gives 1.
    CMultithreadProgressDlg progress(nThreads, std::max(1, pList->Count() - 1), RecognitionThreadProc, pDocument);
    progress.m_pLexicon = const_cast<Lexicon*>(pLexicon);
    BOOL bResult = progress.RunJob() ? TRUE : FALSE;

    // The score is named after the first item: the part's name, or the
    // first page's file.
    const CRecogPage* pFirst = pList->GetAt(0);
    // The name is built before the list is deleted, because pFirst points into it.
    const CString strName = (pFirst != nullptr ? pFirst->GetPath() : CString()) + ".roz";
    delete pList;
    // Cleared so that the document keeps no pointer to the deleted list.
    pDocument->SetRecogList(nullptr);

    if (bResult) {
        // A recognised score still counts as a failure when the document has no view.
        POSITION pos = pDocument->GetFirstViewPosition();
        if (pos == nullptr || pDocument->GetScore() == nullptr) {
            bResult = FALSE;
        } else {
            pDocument->GetScore()->RelayoutParts();
            CString strFolder = pOptions != nullptr ? pOptions->GetString(PROP_SCORE_FOLDER) : CString();
            // Adds the separator only where it is missing; with no folder set, the name stands
            // alone.
            if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != '/')
                strFolder += "/";
            pDocument->SetPathName((strFolder + strName).GetString(), FALSE);
        }
    }
    LOG(INFO) << "Recognition " << (bResult ? "filled" : "did not fill") << " the new score " << strName.GetString();
    pDocument->EndWaitCursor();
    return bResult;
}

} // namespace qv
