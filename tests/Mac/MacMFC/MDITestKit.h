// What the frame, view, MDI, printing and application tests stand on: a main
// window that is a QMainWindow and an MDI frame with a document area, a
// document frame, a scrolling view that draws and prints numbered pages, and
// a template that ties them to the test document of DocViewTestKit.h. The
// class records are defined in MDITest.cpp.
#pragma once

#include "DocViewTestKit.h"
#include "WndTestSupport.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/ScrollView.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/App/WinApp.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <memory>
#include <vector>

namespace qv::testing {

// String id of the main window's title ("Quavermill"-like product title).
inline constexpr UINT kMainFrameResource = 128;
// A template resource without doc strings: untitled documents are "untitled".
inline constexpr UINT kTestTemplateResource = 20990;

// A view that draws its document's text and prints numbered pages.
class MdiTestView : public CScrollView {
    DECLARE_DYNCREATE(MdiTestView)
public:
    void OnInitialUpdate() override
    {
        ++m_nInitialUpdates;
        SetScrollSizes(MM_TEXT, CSize(1000, 2000));
        CScrollView::OnInitialUpdate();
    }

    void OnDraw(CDC* pDC) override { DrawLine(pDC, 10, 10, "view"); }

    // Printing: the page range is set before the dialog, the print file
    // decides whether one is shown.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->m_dialog.setMinMax(1, int(m_nPrintPages));
        return DoPreparePrinting(pInfo);
    }
    BOOL IsPrintingToFile() override { return TRUE; }
    CString GetPrintFileName() override { return m_strPrintFile; }
    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override { m_rectFirstDraw = pInfo->m_rectDraw; }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_printedPages.push_back(pInfo->m_nCurPage);
        CString strText;
        strText.Format("Page %u", pInfo->m_nCurPage);
        DrawLine(pDC, 100, 100, strText);
    }
    void OnEndPrinting(CDC* pDC, CPrintInfo*) override
    {
        ++m_nEndPrinting;
        m_bEndedWithoutDC = pDC == nullptr;
    }

    UINT m_nPrintPages = 1;
    CString m_strPrintFile;
    std::vector<UINT> m_printedPages;
    CRect m_rectFirstDraw;
    int m_nEndPrinting = 0;
    bool m_bEndedWithoutDC = false;
    int m_nInitialUpdates = 0;

private:
    static void DrawLine(CDC* pDC, int x, int y, const CString& strText)
    {
        CFont font;
        font.CreateFont(24, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        CFont* pOld = pDC->SelectObject(&font);
        pDC->TextOut(x, y, strText);
        pDC->SelectObject(pOld);
    }
};

// A document frame.
class MdiTestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(MdiTestChild)
};

// The main window: a QMainWindow whose central widget is the document area.
// It shows a frame's status bar in its own status bar and records the menu
// bars it was asked for.
class MdiTestMainFrame : public QMainWindow, public CMDIFrameWnd {
public:
    MdiTestMainFrame() : m_pArea(new QMdiArea(this))
    {
        setCentralWidget(m_pArea);
        Attach(this);
        m_pParentWnd = nullptr;
        AfxGetModuleState()->m_pMainWnd = this;
        if (CWinApp* pApp = AfxGetApp())
            pApp->m_pMainWnd = this;
    }
    ~MdiTestMainFrame() override
    {
        if (AfxGetModuleState()->m_pMainWnd == this)
            AfxGetModuleState()->m_pMainWnd = nullptr;
        if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == this)
            pApp->m_pMainWnd = nullptr;
    }

    QMdiArea* GetMdiClient() override { return GetMdiArea(); }
    QMdiArea* GetMdiArea() override { return m_pArea; }
    void RebuildMenuBar(UINT nIDResource) override { m_menuBars.push_back(nIDResource); }
    void ShowStatusBar(CStatusBarMac* pStatusBar) override
    {
        // A frame activated again keeps its bar: a second addWidget would
        // leave the status bar an item of its own that outlives the bar.
        if (m_pShownBar != pStatusBar) {
            if (m_pShownBar != nullptr)
                statusBar()->removeWidget(m_pShownBar);
            statusBar()->addWidget(pStatusBar, 1);
            m_pShownBar = pStatusBar;
        }
        pStatusBar->show();
    }

    QMdiArea* m_pArea;
    std::vector<UINT> m_menuBars;
    QPointer<QWidget> m_pShownBar;
};

// The frames of an area's sub-windows, in the area's creation order.
inline std::vector<CFrameWnd*> FramesOfArea(QMdiArea* pArea)
{
    std::vector<CFrameWnd*> frames;
    for (QMdiSubWindow* pWindow : pArea->subWindowList(QMdiArea::CreationOrder))
        frames.push_back(CMDIFrameWnd::FindFrameOfWidget(pWindow));
    return frames;
}

inline QStringList CaptionsOfArea(QMdiArea* pArea)
{
    QStringList captions;
    for (QMdiSubWindow* pWindow : pArea->subWindowList(QMdiArea::CreationOrder))
        captions << pWindow->windowTitle();
    return captions;
}

// Lets pending posted tasks and deferred deletions run.
inline void ProcessPendingEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A main window with the test template, for a test's lifetime. The command
// registry keeps the process's shared main window as the parent of its
// actions, so closing this one takes no action with it.
class MdiScene {
public:
    MdiScene()
    {
        {
            test::CMainWindowScope shared(test::SharedMainWindow());
            GetCommandRegistry();
        }
        CDocManager::bStaticInit = FALSE;
        m_pTemplate = std::make_unique<CMultiDocTemplate>(kTestTemplateResource, RUNTIME_CLASS(TestDoc),
                                                          RUNTIME_CLASS(MdiTestChild), RUNTIME_CLASS(MdiTestView));
        m_pMainFrame = std::make_unique<MdiTestMainFrame>();
        m_pMainFrame->LoadFrame(kMainFrameResource);
        m_pMainFrame->resize(1200, 900);
    }
    ~MdiScene()
    {
        m_pTemplate->CloseAllDocuments(TRUE);
        ProcessPendingEvents();
        m_pMainFrame.reset();
        ProcessPendingEvents();
    }
    MdiScene(const MdiScene&) = delete;
    MdiScene& operator=(const MdiScene&) = delete;

    // A new untitled document, retitled.
    TestDoc* NewDocument(const char* lpszTitle)
    {
        auto* pDoc = static_cast<TestDoc*>(m_pTemplate->OpenDocumentFile(nullptr));
        if (pDoc != nullptr && lpszTitle != nullptr)
            pDoc->SetTitle(lpszTitle);
        return pDoc;
    }
    QMdiArea* Area() const { return m_pMainFrame->m_pArea; }

    std::unique_ptr<CMultiDocTemplate> m_pTemplate;
    std::unique_ptr<MdiTestMainFrame> m_pMainFrame;
};

// The first view of a document.
inline MdiTestView* FirstViewOf(CDocument* pDoc)
{
    POSITION pos = pDoc->GetFirstViewPosition();
    return dynamic_cast<MdiTestView*>(pDoc->GetNextView(pos));
}

} // namespace qv::testing
