// save_pdf_run SCORE OUT.pdf: opens a score (ROZ or MusicXML) into a score
// window as the program does, offscreen, and saves it as PDF through the
// score view's Save as PDF (every page, no dialog); prints
// "save-pdf: N ms (P pages, open O ms)". Run by save_pdf_yardstick.sh from a
// Release build; not run by CTest.
#include "Mac/MacMFC/MDITestKit.h"

#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Score.h"
#include "UI/EmfFrm.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/ProgressDlg.h"
#include "UI/Quavermill4View.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

using namespace qv;

// Set up first, then two timed stages: the application-wide hooks go in before any window exists,
// the template opens the score, and its score pane does the save. The exit status is 2 for missing
// arguments, 1 when no score pane opens or no PDF is found, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: save_pdf_run SCORE OUT.pdf\n");
        return 2;
    }
    // Qt picks its platform plugin while the application object is constructed, so the default has
    // to be set before that; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterMusicFont();
    // A message box would wait for a click that never comes offscreen, so its text goes to stderr
    // and the answer is 1, the value of IDOK.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        std::fprintf(stderr, "%s\n", pszText);
        return 1;
    };
    CProgressDlg::SetWindowlessTasks(true);
    const QString strOutput = QString::fromLocal8Bit(argv[2]);
    // Answers each file dialog request with the output path, held by value in the lambda.
    QVQtFileDialog::SetRunner([strOutput](FileDialogRequest&) { return QStringList{strOutput}; });

    CDocManager::bStaticInit = FALSE;
    auto pTemplate = std::make_unique<CQuavermillMultiDocTemplate>(
        129, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame), RUNTIME_CLASS(CQuavermill4View));
    auto pMainFrame = std::make_unique<qv::testing::MdiTestMainFrame>();
    pMainFrame->LoadFrame(qv::testing::kMainFrameResource);
    pMainFrame->resize(1400, 1000);
    pMainFrame->show();
    // Handles the main frame's own show and resize events before the clock starts, keeping them
    // out of the open time.
    qv::testing::ProcessPendingEvents();

    QElapsedTimer timer;
    timer.start();
    auto* pDocument = static_cast<CQuavermill4Doc*>(pTemplate->OpenDocumentFile(argv[1]));
    CQuavermill4View* pView = nullptr;
    // A null document gives a null position, so a failed open skips the loop and ends in the error
    // below.
    for (POSITION pos = pDocument != nullptr ? pDocument->GetFirstViewPosition() : nullptr; pos != nullptr;) {
        auto* pCandidate = dynamic_cast<CQuavermill4View*>(pDocument->GetNextView(pos));
        if (pCandidate != nullptr && pCandidate->IsScorePane())
            pView = pCandidate;
    }
    if (pView == nullptr) {
        std::fprintf(stderr, "save_pdf_run: %s does not open\n", argv[1]);
        return 1;
    }
    // Work queued by the opening counts towards the open time, not the save.
    qv::testing::ProcessPendingEvents();
    const qint64 nOpenMs = timer.elapsed();

    timer.restart();
    pView->SavePdf();
    const qint64 nSaveMs = timer.elapsed();
    if (!QFileInfo(strOutput).isFile()) {
        std::fprintf(stderr, "save_pdf_run: no PDF written\n");
        return 1;
    }
    std::printf("save-pdf: %lld ms (%d pages, open %lld ms)\n", nSaveMs, pView->GetScore()->GetPageCount(), nOpenMs);
    std::fflush(stdout);
    pTemplate->CloseAllDocuments(TRUE);
    qv::testing::ProcessPendingEvents();
    return 0;
}
