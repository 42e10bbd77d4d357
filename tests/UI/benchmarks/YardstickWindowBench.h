// The yardstick score saved once as a score file, and a shown main window
// with the score template to open it in: what the window benchmarks share.
#pragma once

#include "YardstickScore.h"

#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/MDITestKit.h"
#include "Shell/Quavermill4Doc.h"
#include "UI/EmfFrm.h"
#include "UI/MultiExtDocTemplate.h"
#include "UI/ProgressDlg.h"
#include "UI/Quavermill4View.h"

#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace qv::testing {

class YardstickWindowBench {
public:
    YardstickWindowBench()
    {
        CProgressDlg::SetWindowlessTasks(true);
        CQuavermill4Doc document;
        BuildYardstickScore(&document);
        m_path = (m_folder.path() + "/yardstick.roz").toStdString();
        if (!document.OnSaveDocument(m_path.c_str()))
            std::fprintf(stderr, "the yardstick score cannot be saved\n");
        CDocManager::bStaticInit = FALSE;
        m_pTemplate = std::make_unique<CQuavermillMultiDocTemplate>(
            129, RUNTIME_CLASS(CQuavermill4Doc), RUNTIME_CLASS(CEMFFrame), RUNTIME_CLASS(CQuavermill4View));
        m_pMainFrame = std::make_unique<MdiTestMainFrame>();
        m_pMainFrame->LoadFrame(kMainFrameResource);
        m_pMainFrame->resize(1400, 1000);
        m_pMainFrame->show();
        ProcessPendingEvents();
    }
    // The saved yardstick opened through the score template; null when it
    // does not open.
    CQuavermill4Doc* OpenYardstick() { return OpenFile(m_path); }
    // A score file opened through the score template; null when it does not
    // open.
    CQuavermill4Doc* OpenFile(const std::string& path)
    {
        return static_cast<CQuavermill4Doc*>(m_pTemplate->OpenDocumentFile(path.c_str()));
    }
    void CloseAll()
    {
        m_pTemplate->CloseAllDocuments(TRUE);
        ProcessPendingEvents();
    }

private:
    QTemporaryDir m_folder;
    std::string m_path;
    std::unique_ptr<CQuavermillMultiDocTemplate> m_pTemplate;
    std::unique_ptr<MdiTestMainFrame> m_pMainFrame;
};

} // namespace qv::testing
