// A page recognised by the recognition job into a document's score, as the
// program runs it, with the options the test sets on the page recogniser.
#pragma once

#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Shell/Quavermill4Doc.h"
#include "Shell/Quavermill4DocRecognition.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"
#include "Score/Score.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qv::omrdev_test {

inline void RecognisePage(CQuavermill4Doc& document, const std::string& path,
                          const std::function<void(CPageRecognizer&)>& options)
{
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CRecogList list;
    list.AddTail(new CRecogPage("Page", 0, new CRecogList));
    list.AddTail(new CRecogPage(CString(path.c_str()), 1));
    ASSERT_TRUE(PreloadPages(&document, &list, nullptr));
    CRecognitionJob job(pScore, &list, nullptr);
    job.SetPageRecognition([&options](CPageRecognizer& recognizer, const PageJob& page, CScoreBuilder& builder,
                                      IProgress* pRow) {
        options(recognizer);
        return recognizer.RecognizePage(page.item->GetBilevel(), page.path, page.pageNumber, page.recognizeText,
                                        builder, pRow);
    });
    // A page that fails is this test's failure; the job's own question would
    // wait for a user.
    job.SetQuestion([](const CString& strText, const CString&, UINT) {
        ADD_FAILURE() << strText.GetString();
        return IDCANCEL;
    });
    CMultithreadProgressDlg progress(1, 1, nullptr, nullptr);
    ASSERT_TRUE(job.StartRecognitionThreads(&progress)) << path;
}

} // namespace qv::omrdev_test
